// Coverage benchmark: on a wrapping area (360 x 180 by default), 8 sides
// that trust nobody and 5,000 units on interior cells drawn with a fixed
// seed, with
// vision ranges 1 to 4, every unit moves one step in a drawn direction,
// ten times over, through change_cell with the real coverage and looking.
// Prints the moves per second, the peak memory (the largest resident size
// of the process), the final random state and a checksum of the units'
// positions and the coverage, so that two runs can be compared.
//
// Usage: bench_coverage [units] [rounds] [width] [height]
//        (default 5000 10 360 180)

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/support.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "headless/frontend.h"
#include "setup/init.h"
#include "turns/run.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

using bench::peak_resident_kb;
using bench::seconds_since;

constexpr int SIDES = 8;

}  // namespace

int main(int argc, char **argv)
{
    int count = argc > 1 ? atoi(argv[1]) : 5000;
    int rounds = argc > 2 ? atoi(argv[2]) : 10;
    const int WIDTH = argc > 3 ? atoi(argv[3]) : 360;
    const int HEIGHT = argc > 4 ? atoi(argv[4]) : 180;
    if (count <= 0)
        count = 5000;
    if (rounds <= 0)
        rounds = 10;
    if (WIDTH < 3 || WIDTH > 4000 || HEIGHT < 3 || HEIGHT > 4000) {
        fprintf(stderr, "width and height go from 3 to 4000\n");
        return 2;
    }

    bench::start_program();
    bench::start_engine(4711);
    int plain = bench::new_ttype("plain", 0, 100);
    for (int r = 1; r <= 4; ++r) {
        char name[16];
        snprintf(name, sizeof name, "seer%d", r);
        int u = bench::new_utype(name);
        utypes[u].vision_range = static_cast<int16_t>(r);
    }
    count_terrain_subtypes();
    disallow_more_unit_types();
    disallow_more_terrain_types();
    canaddmtype = 0;
    set_world_circumference(WIDTH);
    if (!set_area_shape(WIDTH, HEIGHT, 1) || !area.xwrap) {
        fprintf(stderr, "cannot make the area\n");
        return 1;
    }
    allocate_area_terrain();
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            set_terrain_at(x, y, plain);
    init_sides();
    std::vector<a_side *> sides;
    for (int i = 0; i <= SIDES; ++i)
        sides.push_back(create_side());
    init_units();
    for (a_side *side : sides) {
        init_view(side);
        calc_coverage(side);
    }

    // Units on interior cells from a fixed seed, sides and ranges in turn.
    std::mt19937 rng(20261214);
    auto setup_start = std::chrono::steady_clock::now();
    std::vector<a_unit *> units;
    for (int i = 0; i < count; ++i) {
        a_unit *unit = create_unit(i % 4, 0);
        if (unit == nullptr)
            break;
        a_side *side = sides[1 + i % SIDES];
        unlink_unit(unit);
        insert_unit_after(side->unithead, unit);
        unit->side = side;
        int x = static_cast<int>(rng() % WIDTH);
        int y = 1 + static_cast<int>(rng() % (HEIGHT - 2));
        if (enter_cell(unit, x, y))
            units.push_back(unit);
        headless::clear();
    }
    double setup_secs = seconds_since(setup_start);
    gameinited = 1;

    long moves = 0;
    auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) {
        for (a_unit *unit : units) {
            int dir = static_cast<int>(rng() % NUMDIRS);
            for (int k = 0; k < NUMDIRS; ++k) {
                int nx, ny;
                if (interior_point_in_dir(unit->x, unit->y, (dir + k) % NUMDIRS, &nx, &ny)) {
                    if (change_cell(unit, nx, ny))
                        ++moves;
                    break;
                }
            }
        }
        headless::clear();
    }
    double secs = seconds_since(start);
    if (secs <= 0)
        secs = 1e-9;

    long covered = 0;
    for (a_side *side : sides)
        for (int i = 0; i < WIDTH * HEIGHT; ++i)
            covered += side->coverage[i] > 0;
    printf("area %d x %d wrapping, %d sides, %zu units placed in %.3f s\n", WIDTH, HEIGHT,
           SIDES, units.size(), setup_secs);
    printf("%ld moves in %.3f s: %.0f moves/s\n", moves, secs, moves / secs);
    printf("covered cells over all sides at the end: %ld\n", covered);
    printf("peak memory (max resident size): %.1f MB\n", peak_resident_kb() / 1024.0);
    uint64_t checksum = 1469598103934665603ull;
    auto mix = [&checksum](int32_t v) {
        checksum ^= static_cast<uint32_t>(v);
        checksum *= 1099511628211ull;
    };
    for (a_unit *unit : units)
        for (int32_t v : {unit->id, static_cast<int32_t>(unit->x), static_cast<int32_t>(unit->y)})
            mix(v);
    for (a_side *side : sides)
        for (int i = 0; i < WIDTH * HEIGHT; ++i)
            mix(side->coverage[i]);
    printf("final randstate %ld, checksum %016llx\n", static_cast<long>(randstate),
           static_cast<unsigned long long>(checksum));
    return 0;
}
