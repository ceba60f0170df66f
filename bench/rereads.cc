// Reading one saved game again and again in one process.  A child process
// builds a game (a varied area, named units of several sides) and saves it;
// the program then resets the engine and reads that save the given number
// of times, as a player loading game after game would, and prints after
// each reading the seconds, the resident size, the peak resident size so
// far, and a checksum of the game read.  Every reading must give the same
// game, and the peak after the last reading should stay where the first one
// left it: what a reading builds goes back when the engine is reset.
//
// Usage: bench_rereads [--times N] [--units N] [--width W] [--height H]
//                      [--save FILE]
//   (defaults 20 readings of a game of 60000 units on 500 x 250, about
//   10 MB; with --save the given saved game is read instead)

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/support.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "gdl/write.h"
#include "headless/frontend.h"
#include "setup/init.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

struct options {
    int times = 20;
    int units = 60000;
    int width = 500;
    int height = 250;
    std::string save;
};

// The engine of a freshly started process, started as a game starts it.
void fresh_engine()
{
    reset_engine();
    headless::set_counting_only(true);
    warnings_suppressed = 1;
    init_xrandom(1);
    init_lisp();
    init_world();
    init_types();
    init_globals();
    init_sides();
    clear_game_modules();
    init_write();
    actually_read_lisp = 1;
    curmodule = nullptr;
}

// A mixing hash of a cell and a salt.
uint32_t mix(uint32_t a, uint32_t b)
{
    uint32_t h = a * 0x9e3779b1u + b * 0x85ebca77u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    return h;
}

std::string module_text(const options &o)
{
    std::string t =
        "(game-module \"rereads\" (title \"Reading again\"))\n"
        "(unit-type infantry (hp-max 3) (acp-per-turn 2))\n"
        "(unit-type armor (hp-max 5) (acp-per-turn 3))\n"
        "(unit-type base (hp-max 10) (acp-per-turn 1))\n"
        "(material-type food)\n(material-type ammo)\n"
        "(terrain-type sea (liquid 1) (capacity 16) (elevation-min -200) (elevation-max 0))\n"
        "(terrain-type plains (capacity 16) (elevation-max 800))\n"
        "(terrain-type hills (capacity 16) (elevation-max 2000))\n"
        "(table unit-storage-x (u* food 8) (u* ammo 4))\n"
        "(table terrain-storage-x (t* m* 50))\n"
        "(set see-terrain-always 0)\n(set sides-max 10)\n";
    t += "(world " + std::to_string(o.width) + ")\n";
    t += "(area " + std::to_string(o.width) + " " + std::to_string(o.height) + ")\n";
    for (int s = 1; s <= 6; ++s)
        t += "(side " + std::to_string(s) + " (name \"Side " + std::to_string(s) + "\"))\n";
    return t;
}

// The child: builds the game and saves it; 0 when the save was written.
int build_and_save(const options &o, const std::string &path)
{
    fresh_engine();
    a_module *module = get_game_module("rereads");
    module->contents = copy_string(module_text(o).c_str());
    if (open_module(module, 1)) {
        read_forms(module);
        close_module(module);
    }
    mainmodule = module;
    check_game_validity();
    calculate_world_globals();
    allocate_area_terrain();
    allocate_area_elevations();
    for (int m = 0; m < nummtypes; ++m)
        allocate_area_material(m);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            uint32_t h = mix(static_cast<uint32_t>(x / 3), static_cast<uint32_t>(y));
            set_terrain_at(x, y, static_cast<int>(h % 3));
            set_elev_at(x, y, static_cast<int>(h % 2000) - 200);
            for (int m = 0; m < nummtypes; ++m)
                set_material_at(x, y, m, static_cast<int>(mix(h, m) % 50));
        }
    int made = 0;
    for (uint32_t n = 0; made < o.units && n < 100u * static_cast<uint32_t>(o.units); ++n) {
        int x = static_cast<int>(mix(n, 1) % static_cast<uint32_t>(area.width));
        int y = 1 + static_cast<int>(mix(n, 2) % static_cast<uint32_t>(area.height - 2));
        if (!inside_area(x, y) || terrain_at(x, y) == 0 || unit_at(x, y) != nullptr)
            continue;
        a_unit *unit = create_unit(static_cast<int>(n % 3), 1);
        if (unit == nullptr)
            break;
        a_side *side = side_n(1 + static_cast<int>(n % 6));
        set_unit_side(unit, side);
        set_unit_origside(unit, side);
        assign_unit_number(unit);
        if (n % 2 == 0) {
            std::string name = "Unit " + std::to_string(n);
            set_unit_name(side, unit, name.c_str());
        }
        enter_cell(unit, x, y);
        ++made;
    }
    if (made < o.units) {
        fprintf(stderr, "only %d of %d units found room on %d x %d\n", made, o.units,
                o.width, o.height);
        return 1;
    }
    return write_entire_game_state(path.c_str()) ? 0 : 1;
}

// Reads the save into a fresh engine; answers a checksum of the game read.
uint64_t read_save(const std::string &path)
{
    fresh_engine();
    a_module *module = create_game_module(nullptr);
    module->filename = copy_string(path.c_str());
    mainmodule = module;
    load_game_module(module, 1);
    check_game_validity();
    calculate_world_globals();
    uint64_t h = 1469598103934665603ull;
    auto add = [&h](int64_t v) { h = (h ^ static_cast<uint64_t>(v)) * 1099511628211ull; };
    add(numunits);
    add(numsides);
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        add(unit->id);
        add(unit->type);
        add(unit->x * 65536 + unit->y);
        add(unit->side != nullptr ? unit->side->id : -1);
        for (const char *p = unit->name != nullptr ? unit->name : ""; *p != '\0'; ++p)
            add(*p);
    }
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            if (area.terrain != nullptr)
                add(terrain_at(x, y));
    return h;
}

long resident_kb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

int main(int argc, char **argv)
{
    bench::start_program();
    options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--times")
            o.times = bench::positive_option("--times", value);
        else if (arg == "--units")
            o.units = bench::positive_option("--units", value);
        else if (arg == "--width")
            o.width = bench::positive_option("--width", value);
        else if (arg == "--height")
            o.height = bench::positive_option("--height", value);
        else if (arg == "--save" && value != nullptr)
            o.save = value;
        else {
            fprintf(stderr,
                    "usage: %s [--times N] [--units N] [--width W] [--height H] [--save FILE]\n",
                    argv[0]);
            return 2;
        }
        ++i;
    }

    std::string dir;
    if (o.save.empty()) {
        char pattern[] = "/tmp/pelko-bench-rereads-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            perror("mkdtemp");
            return 1;
        }
        dir = pattern;
        o.save = dir + "/rereads.g";
        // Built in a child, so that building leaves nothing in this process.
        pid_t pid = fork();
        if (pid == 0)
            _exit(build_and_save(o, o.save));
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)
            || WEXITSTATUS(status) != 0) {
            fprintf(stderr, "building the saved game failed\n");
            return 1;
        }
    }
    std::ifstream file(o.save, std::ios::binary | std::ios::ate);
    if (!file) {
        fprintf(stderr, "cannot open %s\n", o.save.c_str());
        return 1;
    }
    double mbytes = static_cast<double>(file.tellg()) / 1e6;

    fresh_engine();
    long idle_kb = resident_kb();
    printf("save %.2f MB; resident before reading %.1f MiB\n", mbytes, idle_kb / 1024.0);
    printf("%5s %9s %12s %12s %18s\n", "read", "seconds", "RSS MiB", "peak MiB", "checksum");
    uint64_t first_sum = 0;
    long first_peak_kb = 0, last_peak_kb = 0;
    int fault = 0;
    for (int n = 1; n <= o.times; ++n) {
        auto t0 = std::chrono::steady_clock::now();
        uint64_t sum = read_save(o.save);
        double secs = bench::seconds_since(t0);
        last_peak_kb = bench::peak_resident_kb();
        if (n == 1) {
            first_sum = sum;
            first_peak_kb = last_peak_kb;
        } else if (sum != first_sum) {
            fault = 1;
        }
        printf("%5d %9.3f %12.1f %12.1f   %016llx\n", n, secs, resident_kb() / 1024.0,
               last_peak_kb / 1024.0, static_cast<unsigned long long>(sum));
        fflush(stdout);
    }
    double bytes = mbytes * 1e6;
    printf("peak after read 1: %.1f MiB (%.1f x the save; %.1f x above the idle engine)\n",
           first_peak_kb / 1024.0, first_peak_kb * 1024.0 / bytes,
           (first_peak_kb - idle_kb) * 1024.0 / bytes);
    printf("peak after read %d: %.1f MiB (%+.1f %% of the first)\n", o.times,
           last_peak_kb / 1024.0, 100.0 * (last_peak_kb - first_peak_kb) / first_peak_kb);
    if (fault)
        fprintf(stderr, "FAILED: a reading gave another game\n");
    if (!dir.empty()) {
        remove(o.save.c_str());
        rmdir(dir.c_str());
    }
    return fault;
}
