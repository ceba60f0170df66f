// Division of an area into regions, as the final set-up and the naming of
// features do it: a sea dotted with one-cell islands (each cell land with
// the chance given), so that the sea has one neighbour for every island.
// Prints the seconds of the land/sea and the terrain division, the regions
// made and the longest neighbour list.
//
// Usage: bench_regions [width [height [land-percent]]]   (default 1024 1024 10)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/support.h"
#include "world/world.h"

int main(int argc, char **argv)
{
    const int width = argc > 1 ? atoi(argv[1]) : 1024;
    const int height = argc > 2 ? atoi(argv[2]) : 1024;
    const int land_percent = argc > 3 ? atoi(argv[3]) : 10;
    bench::start_engine(1);
    const int sea = bench::new_ttype("sea", 0, 4);
    const int land = bench::new_ttype("land", 0, 4);
    ttypes[sea].liquid = 1;
    if (!set_area_shape(width, height, 1)) {
        fprintf(stderr, "bad area %dx%d\n", width, height);
        return 2;
    }
    allocate_area_terrain();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (in_area(x, y))
                set_terrain_at(x, y, xrandom(100) < land_percent ? land : sea);
    for (int mode : {1, 0}) {
        std::vector<a_region *> layer(static_cast<size_t>(width) * height, nullptr);
        auto start = std::chrono::steady_clock::now();
        divide_into_regions(area.terrain, layer.data(), mode);
        double seconds = bench::seconds_since(start);
        a_region *list = mode == 0 ? terrain_region_list : landsea_region_list;
        int regions = 0;
        long longest = 0;
        for (a_region *r = list; r != nullptr; r = r->next) {
            ++regions;
            long n = 0;
            for (a_region_link *l = r->neighbors; l != nullptr; l = l->next)
                ++n;
            if (n > longest)
                longest = n;
        }
        printf("%s regions of %dx%d: %.3f s, %d regions, longest neighbour list %ld\n",
               mode == 1 ? "land/sea" : "terrain", width, height, seconds, regions, longest);
    }
    return 0;
}
