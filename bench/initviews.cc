// First-views benchmark: the time of init_all_views on a non-wrapping area
// with two sides that trust nobody and units placed from a fixed seed.
// Units with a first-view radius of at least the area's larger dimension
// view every cell once each, so the time grows with units times cells.
//
// Usage: bench_initviews [units] [width] [height] [radius]
//        (default 100 60 40 100; a radius below the larger dimension views
//        only the hexagon around each unit)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "bench/support.h"
#include "core/generic.h"
#include "core/types.h"
#include "core/util.h"
#include "headless/frontend.h"
#include "setup/init.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

int main(int argc, char **argv)
{
    int count = argc > 1 ? bench::positive_option("units", argv[1]) : 100;
    int width = argc > 2 ? bench::positive_option("width", argv[2]) : 60;
    int height = argc > 3 ? bench::positive_option("height", argv[3]) : 40;
    int radius = argc > 4 ? atoi(argv[4]) : 100;
    if (width < 3 || width > 4000 || height < 3 || height > 4000 || radius < 0 || radius > 32767) {
        fprintf(stderr, "width and height go from 3 to 4000, radius from 0 to 32767\n");
        return 2;
    }
    bench::start_program();
    bench::start_engine(4711);
    int plain = bench::new_ttype("plain", 0, 100);
    int u = bench::new_utype("seer");
    utypes[u].initial_seen_radius = static_cast<int16_t>(radius);
    utypes[u].already_seen = 50;
    count_terrain_subtypes();
    disallow_more_unit_types();
    disallow_more_terrain_types();
    canaddmtype = 0;
    if (!set_area_shape(width, height, 0)) {
        fprintf(stderr, "cannot make the area\n");
        return 1;
    }
    allocate_area_terrain();
    int cells = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (in_area(x, y)) {
                set_terrain_at(x, y, plain);
                ++cells;
            }
    init_sides();
    a_side *sides[2] = {create_side(), create_side()};
    init_units();
    std::mt19937 rng(20261215);
    int placed = 0;
    for (int i = 0; i < count; ++i) {
        a_unit *unit = create_unit(u, 0);
        if (unit == nullptr)
            break;
        a_side *side = sides[i % 2];
        unlink_unit(unit);
        insert_unit_after(side->unithead, unit);
        unit->side = side;
        int x, y;
        do {
            x = static_cast<int>(rng() % width);
            y = static_cast<int>(rng() % height);
        } while (!inside_area(x, y));
        placed += enter_cell(unit, x, y) ? 1 : 0;
        headless::clear();
    }
    calculate_globals();
    auto start = std::chrono::steady_clock::now();
    init_all_views();
    double secs = bench::seconds_since(start);
    printf("area %d x %d (%d cells), %d units, first-view radius %d\n", width, height, cells,
           placed, radius);
    printf("init_all_views: %.4f s, %.1f ns per unit x cell, %lu draws\n", secs,
           secs * 1e9 / (static_cast<double>(placed > 0 ? placed : 1) * cells),
           static_cast<unsigned long>(random_draws));
    return 0;
}
