// A generated game played through the game driver, timed by phase.
#include "headless/autogame.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/timestuff.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "gdl/write.h"
#include "headless/digest.h"
#include "headless/driver.h"
#include "headless/frontend.h"
#include "headless/startup.h"
#include "setup/init.h"
#include "turns/run.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace headless {
namespace {

using clock_type = std::chrono::steady_clock;

// The pinned wall clock: the first second of 2000.
int64_t pinned_clock() { return 946684800; }

// A small generator of our own for the layout, apart from the game's.
struct layout_random {
    uint32_t state;
    uint32_t next(uint32_t n)
    {
        state = state * 1103515245u + 12345u;
        return ((state >> 16) & 0x7fff) % n;
    }
};

bool interior(int x, int y, int w, int h)
{
    int half = h / 2;
    return y >= 1 && y <= h - 2 && x >= 1 && x <= w - 2 && x + y >= half + 1
           && x + y <= w + half - 2;
}

struct timing {
    autogame_figures *figures;
    const autogame_options *options;
    clock_type::time_point started;
    int phase;  // 0 start, 1 movement, 2 end
    int turn;
    int64_t units;
};

void before_pass(void *context)
{
    timing *t = static_cast<timing *>(context);
    t->turn = g_turn();
    t->units = numliveunits;
    if (beforestart || at_turn_start) {
        t->phase = 0;
    } else {
        bool all_done = true;
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            if (side->ingame && !side->finishedturn)
                all_done = false;
        t->phase = all_done ? 2 : 1;
        if (all_done && t->options->turn_end != nullptr)
            t->options->turn_end(t->options->turn_end_context);
    }
    t->started = clock_type::now();
}

// Why the directory cannot take the files of the game (the system's
// reason), or empty when it can.
std::string unwritable_reason(const std::string &dir)
{
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0)
        return strerror(errno);
    if (!S_ISDIR(st.st_mode))
        return strerror(ENOTDIR);
    if (access(dir.c_str(), W_OK | X_OK) != 0)
        return strerror(errno);
    return "";
}

void after_pass(void *context, int)
{
    timing *t = static_cast<timing *>(context);
    double s = std::chrono::duration<double>(clock_type::now() - t->started).count();
    double *bucket[] = {&t->figures->start_seconds, &t->figures->move_seconds,
                        &t->figures->end_seconds};
    *bucket[t->phase] += s;
    if (g_turn() != t->turn) {
        t->figures->unit_turns += t->units;
        ++t->figures->turn_starts;
    }
}

}  // namespace

std::string autogame_module_text(const autogame_options &o)
{
    int w = std::max(o.size, 8), h = std::max(o.size / 2, 6);
    int sides = std::clamp(o.sides, 1, 15);
    layout_random r{static_cast<uint32_t>(o.seed) * 2654435761u + 1};
    std::ostringstream t;
    t << "(game-module \"autogame-game\" (title \"Autogame\"))\n";
    t << "(include \"" << o.types << "\")\n";
    t << "(set sides-max " << sides << ")\n";
    t << "(area " << w << " " << h << "\n  (terrain (by-name \"abc\" plains forest hills)\n";
    const char letters[] = {'a', 'b', 'c'};
    for (int y = 0; y < h; ++y) {
        // Runs of one terrain, written as count and letter.
        t << "    \"";
        int x = 0;
        while (x < w) {
            int run = 1 + static_cast<int>(r.next(6));
            run = std::min(run, w - x);
            char c = letters[r.next(3)];
            if (run > 1)
                t << run;
            t << c;
            x += run;
        }
        t << "\"\n";
    }
    t << "))\n";
    for (int s = 1; s <= sides; ++s)
        t << "(side " << s << " (name \"Side " << s << "\") (adjective \"side-" << s << "\"))\n";
    // Each side's units in a band of rows of its own.
    const char *types[] = {"soldier", "rider", "soldier", "town"};
    for (int s = 1; s <= sides; ++s) {
        int placed = 0;
        for (int tries = 0; placed < o.size && tries < o.size * 50; ++tries) {
            int x = static_cast<int>(r.next(static_cast<uint32_t>(w)));
            int y = static_cast<int>(r.next(static_cast<uint32_t>(h)));
            if (!interior(x, y, w, h))
                continue;
            t << "(" << types[placed % 4] << " " << x << " " << y << " " << s << ")\n";
            ++placed;
        }
    }
    return t.str();
}

autogame_figures play_autogame(const autogame_options &o)
{
    autogame_figures figures;
    // The game is saved there at the end, after all its play: a directory
    // that cannot take it is refused first.
    const std::string unwritable = unwritable_reason(o.outdir);
    if (!unwritable.empty()) {
        figures.error = "cannot save the game in the directory \""
                        + console_text(o.outdir.c_str()) + "\": " + unwritable;
        return figures;
    }
    reset_engine();
    wall_clock = pinned_clock;
    set_counting_only(true);
    warnings_logged = 0;
    const bool synthesised = !o.world.empty();
    std::vector<std::string> words = {"autogame"};
    if (synthesised) {
        // The types module is the game, and the world size its variant.
        for (const std::string &word : {std::string("-g"), o.types, std::string("-M"), o.world})
            words.push_back(word);
    } else {
        // The game goes through the reader as a module of the output
        // directory.
        std::string game_path = o.outdir + "/autogame-game.g";
        FILE *fp = fopen(game_path.c_str(), "w");
        std::string text = autogame_module_text(o);
        if (fp == nullptr || fwrite(text.data(), 1, text.size(), fp) != text.size()) {
            if (fp != nullptr)
                fclose(fp);
            figures.error = "could not write " + game_path;
            return figures;
        }
        fclose(fp);
        for (const char *word : {"-g", "autogame-game", "-L"})
            words.push_back(word);
        words.push_back(o.outdir);
    }
    // The command line of a game started from the shell: the module, the
    // libraries, the seed, no default player, then one side shown and
    // the others played by machine players.
    if (!o.libdir.empty()) {
        words.push_back("-L");
        words.push_back(o.libdir);
    }
    for (std::string word : {std::string("-R"), std::to_string(o.seed), std::string("-r"),
                             std::string("bench,mplayer@headless")})
        words.push_back(word);
    for (int s = 2; s <= std::clamp(o.sides, 1, 15); ++s)
        words.push_back(",mplayer");
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    clock_type::time_point begun = clock_type::now();
    start_up(static_cast<int>(words.size()), argv.data());
    figures.startup_seconds = std::chrono::duration<double>(clock_type::now() - begun).count();
    if (mainmodule == nullptr || !mainmodule->loaded || numutypes == 0) {
        figures.error = "the game did not load";
        for (const Report &report : reports())
            figures.error += "\n  " + report.text;
        return figures;
    }
    // The launch's pass starts the first turn: it is timed as a turn start
    // and its units counted like those of the turns the driver starts.
    timing t{&figures, &o, clock_type::now(), 0, 0, 0};
    launch_seconds set_up;
    before_pass(&t);
    const clock_type::time_point launched = t.started;
    if (!launch_game(&set_up)) {
        figures.error = "the game has no side to show";
        return figures;
    }
    // The launch's own synthesis and final initialisation are set-up, not
    // play.
    figures.synthesis_seconds = set_up.synthesis;
    figures.final_init_seconds = set_up.final_init;
    t.started = launched + std::chrono::duration_cast<clock_type::duration>(
                               std::chrono::duration<double>(set_up.synthesis + set_up.final_init));
    // The first turn's units are those the synthesis made and the launch's
    // pass started.
    t.units = numliveunits;
    after_pass(&t, 0);

    drive_options d;
    d.budget = 10;
    d.until_turn = o.turns;
    d.max_passes = static_cast<int64_t>(o.turns + 1) * 1000;
    d.before_pass = before_pass;
    d.after_pass = after_pass;
    d.context = &t;
    drive_result r = drive_game(d);
    figures.passes = r.passes;
    figures.turns_played = g_turn();
    figures.ai_seconds = r.ai_seconds;
    figures.forced_finishes = r.forced_finishes;
    figures.final_units = numliveunits;
    figures.sides = numsides;
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            figures.cells += in_area(x, y);
    if (r.capped) {
        figures.error = "the game driver reached its cap on passes";
        return figures;
    }
    figures.save_path = o.outdir + "/" + o.save_name;
    if (!write_entire_game_state(figures.save_path.c_str())
        || !fnv1a_file(figures.save_path.c_str(), &figures.digest)) {
        figures.error = "could not write " + figures.save_path;
        return figures;
    }
    figures.ok = true;
    return figures;
}

}  // namespace headless
