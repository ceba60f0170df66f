// Plays a game for a number of turns, as the main loop would (passes of
// budget 10), and reports what a unit-turn costs.
//
//   bench_autogame [-M wid[xhgt][Wcircumf]] [seed [size [sides [turns [outdir [types]]]]]]
//
// With "-M" the game is synthesised whole for that world size by the types
// module, which is then the game itself (size is not used); without it the
// game is generated with its area and units for the size.
//
// Prints milliseconds per unit-turn (the seconds of play over the units
// alive at each turn start, summed), split into turn start, movement and
// turn end; the peak resident size; and the FNV-1a digest of the saved
// game "autogame.plk" in outdir.  types names the module of bench/lib
// whose types the game uses: "autogame" (the default) or "autoecon", whose
// towns, advances, treasuries and materials give the economy work.  The
// set-up seconds (start-up, synthesis, final initialisation) are printed
// apart from play.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support.h"
#include "headless/autogame.h"

int main(int argc, char **argv)
{
    install_engine_hooks();
    const char *program = argv[0];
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
    bool plain_name = !o.types.empty() && o.types.size() <= 64
                      && o.types.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-")
                             == std::string::npos;
    if (!plain_name || o.size < 8 || o.size > 2000 || o.sides < 1 || o.sides > 15 || o.turns < 1) {
        fprintf(stderr,
                "usage: %s [-M wid[xhgt][Wcircumf]] [seed [size 8..2000 [sides 1..15 [turns "
                "[outdir [types]]]]]]\n",
                program);
        return 2;
    }
    auto started = std::chrono::steady_clock::now();
    headless::autogame_figures f = headless::play_autogame(o);
    double wall = bench::seconds_since(started);
    if (!f.ok) {
        fprintf(stderr, "autogame: %s\n", f.error.c_str());
        return 1;
    }
    double play = f.start_seconds + f.move_seconds + f.end_seconds;
    double per = f.unit_turns > 0 ? 1000.0 / static_cast<double>(f.unit_turns) : 0;
    std::string world = o.world.empty() ? "size " + std::to_string(o.size) : "world " + o.world;
    printf("autogame: seed %d, %s, %d sides, %d turns, %lld passes, %lld unit-turns\n", o.seed,
           world.c_str(), o.sides, f.turns_played, static_cast<long long>(f.passes),
           static_cast<long long>(f.unit_turns));
    printf("set-up seconds: %.3f (start-up %.3f, synthesis %.3f, final initialisation %.3f)\n",
           f.startup_seconds + f.synthesis_seconds + f.final_init_seconds, f.startup_seconds,
           f.synthesis_seconds, f.final_init_seconds);
    printf("ms per unit-turn: %.4f (turn start %.4f, movement %.4f, turn end %.4f)\n",
           play * per, f.start_seconds * per, f.move_seconds * per, f.end_seconds * per);
    printf("whole run %.3f s; peak memory (max resident size): %.1f MB\n", wall,
           bench::peak_resident_kb() / 1024.0);
    printf("save %s digest %016llx\n", f.save_path.c_str(),
           static_cast<unsigned long long>(f.digest));
    return 0;
}
