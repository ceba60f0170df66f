// Plays a generated game for a number of turns, as the main loop would
// (passes of budget 10), and reports what a unit-turn costs.
//
//   bench_autogame [seed [size [sides [turns [outdir [types]]]]]]
//
// Prints milliseconds per unit-turn (the seconds of play over the units
// alive at each turn start, summed), split into turn start, movement and
// turn end; the peak resident size; and the FNV-1a digest of the saved
// game "autogame.plk" in outdir.  types names the module of bench/lib
// whose types the game uses: "autogame" (the default) or "autoecon", whose
// towns, advances, treasuries and materials give the economy work.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support.h"
#include "headless/autogame.h"

int main(int argc, char **argv)
{
    install_engine_hooks();
    headless::autogame_options o;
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
        fprintf(stderr, "usage: %s [seed [size 8..2000 [sides 1..15 [turns [outdir [types]]]]]]\n",
                argv[0]);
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
    printf("autogame: seed %d, size %d, %d sides, %d turns, %lld passes, %lld unit-turns\n",
           o.seed, o.size, o.sides, f.turns_played, static_cast<long long>(f.passes),
           static_cast<long long>(f.unit_turns));
    printf("ms per unit-turn: %.4f (turn start %.4f, movement %.4f, turn end %.4f)\n",
           play * per, f.start_seconds * per, f.move_seconds * per, f.end_seconds * per);
    printf("whole run %.3f s; peak memory (max resident size): %.1f MB\n", wall,
           bench::peak_resident_kb() / 1024.0);
    printf("save %s digest %016llx\n", f.save_path.c_str(),
           static_cast<unsigned long long>(f.digest));
    return 0;
}
