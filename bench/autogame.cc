// Plays games of machine players for a number of turns, as the main loop
// would (the players think, then a pass of budget 10), and reports what a
// unit-turn costs.
//
//   bench_autogame [-size 1|2] [-seed N] [-turns N] [-o outdir] [-g module] [-L libdir]
//   bench_autogame [-M wid[xhgt][Wcircumf]] seed [size [sides [turns [outdir [types]]]]]
//
// The first form (and no arguments at all) plays the module, the standard
// game of the source tree's lib unless "-g" and "-L" name another,
// synthesised at two sizes:
//
//   size 1: a 90 x 45 world that wraps, 4,050 cells, 5 sides, 100 turns;
//   size 2: a 240 x 120 world that wraps, 28,800 cells, 10 sides, 100 turns.
//
// Units grow with the cities the sides hold, and the standard game allows 10
// sides, so the second size needs about seven times the cells to have three
// times the units of the first.
//
// Each size is played by this program started again with "-size", so that
// each has a process, and a peak memory, of its own; then the ratio of the
// two sizes' ms per unit-turn is printed, which stays near 1 while the cost
// of a unit-turn does not grow with the units.  "-size" plays that size
// alone, "-turns" changes the turns of both.  Size N saves its final game
// as "autogame-N.plk" in outdir.
//
// The second form plays one game.  With "-M" the game is synthesised whole
// for that world size by the types module, which is then the game itself
// (size is not used); without it the game is generated with its area and
// units for the size.  types names the module of bench/lib whose types the
// game uses: "autogame" (the default) or "autoecon", whose towns, advances,
// treasuries and materials give the economy work; the final game is saved
// as "autogame.plk" in outdir.  An outdir that does not exist or cannot be
// written ends the program with status 1 and the system's reason before any
// game is loaded.
//
// Side 1 is watched, as "bench,mplayer@headless"; every other side is
// played by ",mplayer".  For each game the program prints the cells and
// sides; the units in play (the mean over the turn starts and the final
// count) and the unit-turns; milliseconds per unit-turn (the seconds of
// play over the unit-turns), split into turn start, movement and turn end;
// the machine players' share of it, spent in their thinking before the
// passes; the turns of machine players' sides that the driver had to end;
// the set-up seconds (start-up, synthesis, final initialisation) apart
// from play; the peak resident memory; the idle share, the part of the
// turns of mobile units of machine-played sides in which the unit neither
// moved nor spent an action point (units with no action points in a turn
// not counted), over the game and over each quarter of its turns; the run
// warnings, and of them the units cleared for trying bad actions again and
// again; the turns series, the milliseconds per unit-turn in each window
// of 20 turns, in processor time (a turn's runs from the end of the turn
// before, so the first window has turns 2 to 20; a last window of fewer
// than 10 turns is left out) with the last window's ratio to the first;
// and the FNV-1a digest of the saved game.  bench/lib's "longgame" is the standard game
// with 1,000 turns for the second form, run from the source directory.  Two runs with the same arguments print the same digests and save
// the same bytes.
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support.h"
#include "core/types.h"
#include "headless/autogame.h"
#include "headless/frontend.h"
#include "turns/run.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

// The two sizes of the first form.
struct game_size {
    const char *world;
    int sides;
    int turns;
};
constexpr game_size kSizes[] = {{"90x45W90", 5, 100}, {"240x120W240", 10, 100}};
constexpr int kNumSizes = static_cast<int>(sizeof kSizes / sizeof kSizes[0]);

bool plain_name(const std::string &name)
{
    return !name.empty() && name.size() <= 64
           && name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") == std::string::npos;
}

// The turns of mobile machine-played units, and of them the idle ones,
// in each quarter of the game; and the clock and the units alive at the
// end of each turn, for the series.
struct idle_count {
    int turns = 1;
    int64_t unit_turns[4] = {};
    int64_t idle[4] = {};
    std::vector<double> ended;     // processor seconds of the process, by turn
    std::vector<int64_t> alive;    // units alive, by turn
};

// The processor time of this process: unlike the clock, it does not count
// the time other programs take the processor away, which matters for
// windows of a few seconds on a shared machine.
double processor_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Counts the turn about to end.
void count_idle(void *context)
{
    idle_count *c = static_cast<idle_count *>(context);
    c->ended.push_back(processor_seconds());
    int64_t alive_now = 0;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        if (alive(unit))
            ++alive_now;
    c->alive.push_back(alive_now);
    int quarter = std::clamp((g_turn() - 1) * 4 / std::max(c->turns, 1), 0, 3);
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (!side->ingame || !side_has_ai(side))
            continue;
        for_side_units(side, [&](a_unit *unit) {
            if (!in_play(unit) || !completed(unit) || u_speed(unit->type) <= 0
                || unit->act == nullptr || unit->act->initacp <= 0)
                return;
            ++c->unit_turns[quarter];
            if (unit->act->actualmoves == 0 && unit->act->acp >= unit->act->initacp)
                ++c->idle[quarter];
        });
    }
}

// Turns in a window of the series.
constexpr int kWindow = 20;

// Milliseconds per unit-turn in windows of kWindow turns: a turn's time is
// the processor time from the end of the turn before to its own end, so
// the first turn, whose start is not seen, is left out of the first
// window; a last window shorter than half of kWindow is left out.
std::vector<double> turn_series(const idle_count &c)
{
    std::vector<double> series;
    const size_t turns = c.ended.size();
    for (size_t window = 0; window * kWindow < turns; ++window) {
        const size_t first = std::max<size_t>(1, window * kWindow);
        const size_t last = std::min(turns, (window + 1) * kWindow);
        if (last < first + kWindow / 2)
            break;
        int64_t units = 0;
        for (size_t t = first; t < last; ++t)
            units += c.alive[t];
        const double seconds = c.ended[last - 1] - c.ended[first - 1];
        series.push_back(units > 0 ? 1000.0 * seconds / static_cast<double>(units) : 0.0);
    }
    return series;
}

double percent(int64_t part, int64_t whole)
{
    return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

// Plays the game and prints its figures; answers the exit status.
int play_and_print(headless::autogame_options o, const std::string &label)
{
    idle_count idle;
    idle.turns = o.turns;
    o.turn_end = count_idle;
    o.turn_end_context = &idle;
    auto started = std::chrono::steady_clock::now();
    headless::autogame_figures f = headless::play_autogame(o);
    double wall = bench::seconds_since(started);
    if (!f.ok) {
        fprintf(stderr, "autogame: %s\n", f.error.c_str());
        return 1;
    }
    double play = f.start_seconds + f.move_seconds + f.end_seconds;
    double per = f.unit_turns > 0 ? 1000.0 / static_cast<double>(f.unit_turns) : 0;
    double mean_units = f.turn_starts > 0 ? static_cast<double>(f.unit_turns)
                                                / static_cast<double>(f.turn_starts)
                                          : 0;
    std::string world = o.world.empty() ? "size " + std::to_string(o.size) : "world " + o.world;
    printf("%s: %s, seed %d, %s, %d sides, %d turns, %lld passes, %lld unit-turns\n",
           label.c_str(), o.types.c_str(), o.seed, world.c_str(), o.sides, f.turns_played,
           static_cast<long long>(f.passes), static_cast<long long>(f.unit_turns));
    printf("cells %d, sides %d; units in play: mean %.1f, final %lld\n", f.cells, f.sides,
           mean_units, static_cast<long long>(f.final_units));
    printf("set-up seconds: %.3f (start-up %.3f, synthesis %.3f, final initialisation %.3f)\n",
           f.startup_seconds + f.synthesis_seconds + f.final_init_seconds, f.startup_seconds,
           f.synthesis_seconds, f.final_init_seconds);
    printf("ms per unit-turn: %.4f (turn start %.4f, movement %.4f, turn end %.4f)\n",
           play * per, f.start_seconds * per, f.move_seconds * per, f.end_seconds * per);
    printf("machine players: %.4f ms per unit-turn (%.1f%% of play)\n", f.ai_seconds * per,
           play > 0 ? 100.0 * f.ai_seconds / play : 0.0);
    printf("forced finishes: %lld\n", static_cast<long long>(f.forced_finishes));
    int64_t unit_turns = 0, idle_turns = 0;
    for (int q = 0; q < 4; ++q) {
        unit_turns += idle.unit_turns[q];
        idle_turns += idle.idle[q];
    }
    printf("idle share of mobile unit-turns: %.1f%% of %lld (by quarter %.1f%%, %.1f%%, %.1f%%, "
           "%.1f%%)\n",
           percent(idle_turns, unit_turns), static_cast<long long>(unit_turns),
           percent(idle.idle[0], idle.unit_turns[0]), percent(idle.idle[1], idle.unit_turns[1]),
           percent(idle.idle[2], idle.unit_turns[2]), percent(idle.idle[3], idle.unit_turns[3]));
    long long warnings = 0, bad_actions = 0;
    for (const headless::Report &report : headless::reports()) {
        if (report.kind != headless::ReportKind::RunWarning)
            continue;
        ++warnings;
        if (report.text.find("trying multiple bad actions") != std::string::npos)
            ++bad_actions;
    }
    printf("run warnings: %lld, of them units trying bad actions again: %lld\n", warnings,
           bad_actions);
    const std::vector<double> series = turn_series(idle);
    printf("turns series, ms per unit-turn by %d turns:", kWindow);
    for (double ms : series)
        printf(" %.4f", ms);
    if (series.size() >= 2 && series.front() > 0)
        printf(" (last to first %.2f)", series.back() / series.front());
    printf("\n");
    printf("whole run %.3f s; peak memory (max resident size): %.1f MiB\n", wall,
           bench::peak_resident_kb() / 1024.0);
    printf("save %s digest %016llx\n", f.save_path.c_str(),
           static_cast<unsigned long long>(f.digest));
    fflush(stdout);
    return 0;
}

// The first number after prefix on a line that starts with it.
bool number_after(const std::string &line, const char *prefix, double *value)
{
    size_t n = strlen(prefix);
    if (line.compare(0, n, prefix) != 0)
        return false;
    *value = strtod(line.c_str() + n, nullptr);
    return true;
}

// What the parent keeps of one size's run.
struct size_run {
    bool ok = false;
    double ms_per_unit_turn = 0;
    double mean_units = 0;
};

// Starts this program again on args, passes its output through and picks
// the figures the ratio needs out of it.
size_run run_child(const char *program, std::vector<std::string> args)
{
    size_run run;
    int fds[2];
    if (pipe(fds) != 0) {
        perror("pipe");
        return run;
    }
    fflush(stdout);
    pid_t pid = fork();
    if (pid < 0) {
        perror("fork");
        close(fds[0]);
        close(fds[1]);
        return run;
    }
    if (pid == 0) {
        close(fds[0]);
        if (dup2(fds[1], 1) < 0)
            _exit(127);
        close(fds[1]);
        std::vector<char *> argv;
        for (std::string &arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        execv(program, argv.data());
        perror("exec");
        _exit(127);
    }
    close(fds[1]);
    FILE *in = fdopen(fds[0], "r");
    if (in == nullptr) {
        close(fds[0]);
    } else {
        char *line = nullptr;
        size_t room = 0;
        while (getline(&line, &room, in) >= 0) {
            fputs(line, stdout);
            std::string text(line);
            number_after(text, "ms per unit-turn: ", &run.ms_per_unit_turn);
            size_t at = text.find("units in play: mean ");
            if (at != std::string::npos)
                number_after(text.substr(at), "units in play: mean ", &run.mean_units);
        }
        free(line);
        fclose(in);
    }
    fflush(stdout);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return run;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

int usage(const char *program)
{
    fprintf(stderr,
            "usage: %s [-size 1|2] [-seed N] [-turns N] [-o outdir] [-g module] [-L libdir]\n"
            "       %s [-M wid[xhgt][Wcircumf]] seed [size 8..2000 [sides 1..15 [turns "
            "[outdir [types]]]]]\n",
            program, program);
    return 2;
}

// The first form: both sizes in processes of their own, or one alone here.
int play_sizes(const char *program, int argc, char **argv)
{
    int only = 0, seed = 1, turns = 0;
    std::string outdir = ".", module = "standard";
    std::string libdir = std::string(PELKO_SOURCE_DIR) + "/lib";
    for (int i = 1; i < argc; i += 2) {
        std::string option = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (value == nullptr)
            return usage(program);
        if (option == "-size")
            only = bench::positive_option("-size", value);
        else if (option == "-seed")
            seed = atoi(value);
        else if (option == "-turns")
            turns = bench::positive_option("-turns", value);
        else if (option == "-o")
            outdir = value;
        else if (option == "-g")
            module = value;
        else if (option == "-L")
            libdir = value;
        else
            return usage(program);
    }
    if (only > kNumSizes || !plain_name(module))
        return usage(program);
    if (only > 0) {
        const game_size &size = kSizes[only - 1];
        headless::autogame_options o;
        o.world = size.world;
        o.sides = size.sides;
        o.turns = turns > 0 ? turns : size.turns;
        o.seed = seed;
        o.types = module;
        o.libdir = libdir;
        o.outdir = outdir;
        o.save_name = "autogame-" + std::to_string(only) + ".plk";
        return play_and_print(o, "size " + std::to_string(only));
    }
    size_run runs[kNumSizes];
    for (int n = 1; n <= kNumSizes; ++n) {
        std::vector<std::string> args = {program,     "-size", std::to_string(n),
                                         "-seed",     std::to_string(seed),
                                         "-o",        outdir,
                                         "-g",        module,
                                         "-L",        libdir};
        if (turns > 0) {
            args.push_back("-turns");
            args.push_back(std::to_string(turns));
        }
        runs[n - 1] = run_child(program, args);
        if (!runs[n - 1].ok) {
            fprintf(stderr, "autogame: size %d failed\n", n);
            return 1;
        }
    }
    double first = runs[0].ms_per_unit_turn, second = runs[1].ms_per_unit_turn;
    printf("ratio of ms per unit-turn, size 2 to size 1: %.3f (units in play %.2f times)\n",
           first > 0 ? second / first : 0.0,
           runs[0].mean_units > 0 ? runs[1].mean_units / runs[0].mean_units : 0.0);
    return 0;
}

// The second form: one game of the given arguments.
int play_one(const char *program, int argc, char **argv)
{
    headless::autogame_options o;
    if (argc > 2 && std::string(argv[1]) == "-M") {
        o.world = argv[2];
        argv += 2;
        argc -= 2;
    }
    o.seed = argc > 1 ? atoi(argv[1]) : 1;
    o.size = argc > 2 ? atoi(argv[2]) : 40;
    o.sides = argc > 3 ? atoi(argv[3]) : 2;
    o.turns = argc > 4 ? atoi(argv[4]) : 20;
    o.outdir = argc > 5 ? argv[5] : ".";
    if (argc > 6)
        o.types = argv[6];
    o.libdir = std::string(PELKO_SOURCE_DIR) + "/bench/lib";
    if (!plain_name(o.types) || o.size < 8 || o.size > 2000 || o.sides < 1 || o.sides > 15
        || o.turns < 1)
        return usage(program);
    return play_and_print(o, "autogame");
}

}  // namespace

int main(int argc, char **argv)
{
    bench::start_program();
    // A first argument that is an option other than "-M" starts the first
    // form, as does no argument.
    if (argc == 1 || (argv[1][0] == '-' && std::string(argv[1]) != "-M"))
        return play_sizes(argv[0], argc, argv);
    return play_one(argv[0], argc, argv);
}
