// Terrain synthesis benchmark: runs a terrain method of the module
// bench/lib/synth.g on areas of several sizes, each in a process of its
// own so that its peak memory is its own, and prints per run the cell
// count, the seconds of the method and of each stage, the random draws,
// the seconds per cell and per cell squared, the peak resident size and
// the digest of the terrain, elevation and scratch layers.
//
// Usage: bench_synth [-s seed] [-m method[,method...]] [-a size[,size...]] [-e]
//   method: fractal, random, earthlike, maze; the default is all four
//   size:   WIDTHxHEIGHT for a hexagon, WIDTHxHEIGHTw for a wrapping area;
//           the default is 60x30,200x100,360x180,1000x500,360x180w
//   -e:     the earth-like method also on areas of more than
//           earthlike_cells_unasked cells (1000 x 500: about 5.5 x 10^9
//           draws).  It never runs on a wrapping area, which is its whole
//           world and so always fails its scale test.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support.h"
#include "bench/terrain_digest.h"
#include "gdl/module.h"
#include "setup/init.h"
#include "setup/mkterr.h"
#include "world/world.h"

namespace {

struct a_method {
    const char *name;
    int (*run)(int, int);
};

// The largest area the earth-like method runs on without -e.
constexpr double earthlike_cells_unasked = 100000;

const a_method methods[] = {
    {"fractal", make_fractal_terrain},
    {"random", make_random_terrain},
    {"earthlike", make_earthlike_terrain},
    {"maze", make_maze_terrain},
};

struct a_size {
    int width, height;
    bool wrap;
};

bool parse_size(const std::string &text, a_size *size)
{
    char tail[4] = "";
    int n = sscanf(text.c_str(), "%dx%d%3s", &size->width, &size->height, tail);
    if (n < 2 || size->width < 3 || size->height < 3 || size->width > MAX_AREA_DIM
        || size->height > MAX_AREA_DIM)
        return false;
    size->wrap = strcmp(tail, "w") == 0;
    return n == 2 || size->wrap;
}

std::vector<std::string> split(const char *text)
{
    std::vector<std::string> out;
    std::string item;
    for (const char *p = text;; ++p) {
        if (*p == ',' || *p == '\0') {
            if (!item.empty())
                out.push_back(item);
            item.clear();
            if (*p == '\0')
                break;
        } else {
            item += *p;
        }
    }
    return out;
}

// One run, in the process that prints it.
int run_one(const a_method &method, const a_size &size, int seed)
{
    bench::start_engine(seed);
    add_library_path((std::string(PELKO_SOURCE_DIR) + "/bench/lib").c_str());
    load_game_module(get_game_module("synth"), 1);
    check_game_validity();
    if (size.wrap)
        set_world_circumference(size.width);
    if (!set_area_shape(size.width, size.height, 1)) {
        fprintf(stderr, "cannot make a %d x %d area\n", size.width, size.height);
        return 1;
    }
    calculate_world_globals();
    init_xrandom(seed);
    uint64_t draws_before = random_draws;
    auto start = std::chrono::steady_clock::now();
    int made = method.run(0, 1);
    double secs = bench::seconds_since(start);
    uint64_t draws = random_draws - draws_before;
    const double cells = area.numcells;
    const a_terrain_timing &t = terrain_timing;
    printf("%s %dx%d%s: %s, %.0f cells\n", method.name, size.width, size.height,
           size.wrap ? " wrapping" : "", made ? "made" : "nothing made", cells);
    printf("  seconds: method %.4f; blobs %.4f, smoothing %.4f, percentiles %.4f, "
           "assignment %.4f, density %.4f, adjacency %.4f, edge %.4f, liquids %.4f\n",
           secs, t.blobs, t.smoothing, t.percentiles, t.assignment, t.density, t.adjacency, t.edge,
           t.liquids);
    const bool earthlike = method.run == make_earthlike_terrain;
    const int alt_density = earthlike ? el_alt_blob_density : g_alt_blob_density();
    const int alt_size = earthlike ? el_alt_blob_size : g_alt_blob_size();
    const int wet_density = earthlike ? el_wet_blob_density : g_wet_blob_density();
    const int wet_size = earthlike ? el_wet_blob_size : g_wet_blob_size();
    if (earthlike || method.run == make_fractal_terrain)
        printf("  blobs: altitude %d of radius %d, wetness %d of radius %d\n",
               blob_count(alt_density, area.numcells), blob_radius(alt_size, area.numcells),
               blob_count(wet_density, area.numcells), blob_radius(wet_size, area.numcells));
    printf("  passes: adjacency %d, liquids raising %d, lowering %d (height %d)\n",
           t.adjacency_passes, t.raising_passes, t.lowering_passes, size.height);
    printf("  random draws %llu (%.1f per cell)\n", static_cast<unsigned long long>(draws),
           draws / cells);
    printf("  seconds per cell %.3e, per cell squared %.3e\n", secs / cells,
           secs / (cells * cells));
    printf("  peak resident %.1f MB\n", bench::peak_resident_kb() / 1024.0);
    printf("  layer digest %016llx\n",
           static_cast<unsigned long long>(bench::terrain_layers_digest()));
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    bench::start_program();
    int seed = 1;
    std::vector<std::string> method_names = {"fractal", "random", "earthlike", "maze"};
    bool earthlike_large = false;
    std::vector<std::string> size_names = {"60x30", "200x100", "360x180", "1000x500", "360x180w"};
    for (int i = 1; i < argc; ++i) {
        if (i + 1 < argc && strcmp(argv[i], "-s") == 0) {
            seed = bench::positive_option("-s", argv[++i]);
        } else if (i + 1 < argc && strcmp(argv[i], "-m") == 0) {
            method_names = split(argv[++i]);
        } else if (i + 1 < argc && strcmp(argv[i], "-a") == 0) {
            size_names = split(argv[++i]);
        } else if (strcmp(argv[i], "-e") == 0) {
            earthlike_large = true;
        } else {
            fprintf(stderr, "usage: %s [-s seed] [-m method,...] [-a WxH[w],...] [-e]\n",
                    argv[0]);
            return 2;
        }
    }
    std::vector<const a_method *> chosen;
    for (const std::string &name : method_names) {
        const a_method *found = nullptr;
        for (const a_method &m : methods)
            if (name == m.name)
                found = &m;
        if (found == nullptr) {
            fprintf(stderr, "no method %s\n", name.c_str());
            return 2;
        }
        chosen.push_back(found);
    }
    std::vector<a_size> sizes;
    for (const std::string &name : size_names) {
        a_size size{};
        if (!parse_size(name, &size)) {
            fprintf(stderr, "bad size %s\n", name.c_str());
            return 2;
        }
        sizes.push_back(size);
    }
    int status = 0;
    for (const a_method *method : chosen) {
        for (const a_size &size : sizes) {
            if (method->run == make_earthlike_terrain
                && (size.wrap
                    || (!earthlike_large
                        && static_cast<double>(size.width) * size.height * 3 / 4
                               > earthlike_cells_unasked))) {
                printf("%s %dx%d%s: skipped%s\n", method->name, size.width, size.height,
                       size.wrap ? " wrapping" : "", size.wrap ? "" : " (-e runs it)");
                continue;
            }
            fflush(stdout);
            pid_t pid = fork();
            if (pid < 0) {
                perror("fork");
                return 1;
            }
            if (pid == 0) {
                int rc = run_one(*method, size, seed);
                fflush(stdout);
                _exit(rc);
            }
            int wstatus = 0;
            if (waitpid(pid, &wstatus, 0) < 0 || !WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0)
                status = 1;
        }
    }
    return status;
}
