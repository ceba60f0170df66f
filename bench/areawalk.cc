// Area walk benchmark: on a 360 x 180 wrapping area and a 240 x 160
// hexagonal area, runs apply_to_area and a search_around whose test never
// passes at radii 1, 4, 16 and maxdim, from 1,000 centres drawn with a fixed
// seed, and reports walks per second and cells handed to the callback per
// second for each area and radius.
//
// Usage: bench_areawalk [centres]   (default 1000)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/support.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "world/world.h"

namespace {

long long cells_seen = 0;

void count_cell(int, int) { ++cells_seen; }

int never_passes(int, int)
{
    ++cells_seen;
    return 0;
}

struct Shape {
    const char *name;
    int width, height;
    bool wrap;
};

using bench::seconds_since;

void report(const char *area_name, const char *walk, int radius, int walks, double secs)
{
    if (secs <= 0)
        secs = 1e-9;
    printf("%-10s %-14s radius %4d: %12.0f walks/s %14.0f cells/s (%lld cells in %.3f s)\n",
           area_name, walk, radius, walks / secs, cells_seen / secs, cells_seen, secs);
}

}  // namespace

int main(int argc, char **argv)
{
    bench::start_program();
    int centres = argc > 1 ? atoi(argv[1]) : 1000;
    if (centres <= 0)
        centres = 1000;
    headless::set_counting_only(true);
    init_lisp();
    init_types();
    const Shape shapes[] = {{"wrapping", 360, 180, true}, {"hexagon", 240, 160, false}};
    for (const Shape &shape : shapes) {
        reset_world();
        init_world();
        if (shape.wrap)
            set_world_circumference(shape.width);
        if (!set_area_shape(shape.width, shape.height, 1)) {
            fprintf(stderr, "cannot make the %s area\n", shape.name);
            return 1;
        }
        // Centres from a fixed seed, the same for every radius.
        init_xrandom(4711);
        std::vector<int> xs(centres), ys(centres);
        for (int i = 0; i < centres; ++i) {
            if (!random_point(&xs[i], &ys[i])) {
                xs[i] = area.width / 2;
                ys[i] = area.height / 2;
            }
        }
        const int radii[] = {1, 4, 16, area.maxdim};
        for (int radius : radii) {
            cells_seen = 0;
            auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < centres; ++i)
                apply_to_area(xs[i], ys[i], radius, count_cell);
            report(shape.name, "apply_to_area", radius, centres, seconds_since(start));

            cells_seen = 0;
            init_xrandom(815);
            start = std::chrono::steady_clock::now();
            int x, y;
            for (int i = 0; i < centres; ++i)
                search_around(xs[i], ys[i], radius, never_passes, &x, &y, 1);
            report(shape.name, "search_around", radius, centres, seconds_since(start));
        }
    }
    return 0;
}
