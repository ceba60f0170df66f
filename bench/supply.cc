// Supply benchmark: on a wrapping area (360 x 180 by default), 8 sides in
// four pairs of allies and 20,000 units drawn with a fixed seed (a tenth of
// them depots, a tenth raiders that interdict other sides' supply, the rest
// consumers), 3 materials in 2 classes, control of cells by longitude with
// some cells of nobody, swamps and an east-west road every tenth row.
// Runs 20 supply passes; between passes the consumers use up some of
// their stocks, so that every pass has something to balance.
//
// Prints the passes per second, the cells taken into zones and the zones
// per pass, the zone entries (unit and material) balanced per second, the
// peak memory (the largest resident size of the process) and the final
// state of the game's generator.
//
// Usage: bench_supply [width] [height] [units] [passes]
//        (default 360 180 20000 20)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <random>
#include <vector>

#include "bench/support.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "headless/frontend.h"
#include "rules/supply.h"
#include "setup/init.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

using bench::peak_resident_kb;
using bench::seconds_since;

constexpr int SIDES = 8;

using bench::new_mtype;
using bench::new_utype;
using bench::set_table;

int new_ttype(const char *name, int subtype) { return bench::new_ttype(name, subtype, 100); }

}  // namespace

int main(int argc, char **argv)
{
    bench::start_program();
    int width = argc > 1 ? atoi(argv[1]) : 360;
    int height = argc > 2 ? atoi(argv[2]) : 180;
    int count = argc > 3 ? atoi(argv[3]) : 20000;
    int passes = argc > 4 ? atoi(argv[4]) : 20;
    if (width < 10 || width > 4000)
        width = 360;
    if (height < 10 || height > 2000)
        height = 180;
    if (count <= 0 || count > 1000000)
        count = 20000;
    if (passes <= 0)
        passes = 20;

    bench::start_engine(4711);
    int plain = new_ttype("plain", 0);
    int swamp = new_ttype("swamp", 0);
    int road = new_ttype("road", 2);
    int depot = new_utype("depot");
    int soldier = new_utype("soldier");
    int raider = new_utype("raider");
    int fuel = new_mtype("fuel");
    int ammo = new_mtype("ammo");
    int food = new_mtype("food");
    count_terrain_subtypes();
    disallow_more_unit_types();
    disallow_more_terrain_types();
    canaddmtype = 0;
    canaddatype = 0;

    for (int m : {fuel, ammo, food}) {
        for (int u : {depot, soldier, raider})
            set_table("unit-storage-x", u, m, 200);
        set_table("supply-potential", depot, m, m == food ? 30 : 40);
        set_table("supply-deterioration", plain, m, 2);
        set_table("supply-deterioration", swamp, m, m == food ? 9 : 6);
        set_table("supply-deterioration", road, m, 1);
        set_table("supply-enemy-interdiction", plain, m, 8);
        set_table("supply-neutral-interdiction", plain, m, 3);
        set_table("supply-out-threshold", depot, m, 50);
        set_table("supply-in-threshold", soldier, m, 40);
        set_table("supply-in-threshold", raider, m, 20);
        set_table("supply-in-max", soldier, m, 15);
        set_table("supply-starve-weight", soldier, m, 5);
        set_table("supply-capacity-threshold", soldier, m, 20);
        set_table("supply-capacity-deterioration", soldier, m, 30);
    }
    set_table("supply-importance", soldier, fuel, 2);
    set_table("supply-importance", soldier, ammo, 1);
    set_table("supply-importance", soldier, food, 1);
    for (int t : {plain, swamp}) {
        set_table("supply-interdiction-at", raider, t, 25);
        set_table("supply-interdiction-adjacent", raider, t, 10);
    }

    set_world_circumference(width);
    if (!set_area_shape(width, height, 1) || !area.xwrap) {
        fprintf(stderr, "cannot make the area\n");
        return 1;
    }
    std::mt19937 rng(20261214);
    allocate_area_terrain();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            set_terrain_at(x, y, rng() % 5 == 0 ? swamp : plain);
    for (int y = 5; y < height - 1; y += 10)
        for (int x = 0; x < width; ++x)
            set_connection_at(x, y, 1, road, 1);
    init_sides();
    std::vector<a_side *> sides;
    for (int i = 0; i <= SIDES; ++i)
        sides.push_back(create_side());
    for (int i = 1; i + 1 <= SIDES; i += 2) {
        set_trust(sides[i], sides[i + 1], 1);
        set_trust(sides[i + 1], sides[i], 1);
    }
    allocate_area_control_sides();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            set_control_side_at(x, y, rng() % 20 == 0 ? NOSIDE_CELL : 1 + x * SIDES / width);
    init_units();

    auto setup_start = std::chrono::steady_clock::now();
    std::vector<a_unit *> consumers;
    int placed = 0;
    for (int i = 0; i < count; ++i) {
        int kind = i % 10;
        int type = kind == 0 ? depot : kind == 1 ? raider : soldier;
        a_unit *unit = create_unit(type, 0);
        if (unit == nullptr)
            break;
        // Most units stand in their own side's longitudes.
        int s = 1 + i % SIDES;
        int x0 = (s - 1) * width / SIDES;
        int x = rng() % 4 == 0 ? static_cast<int>(rng() % width)
                                : x0 + static_cast<int>(rng() % (width / SIDES));
        int y = 1 + static_cast<int>(rng() % (height - 2));
        set_unit_side(unit, sides[s]);
        for (int m = 0; m < nummtypes; ++m)
            unit->supply[m] = static_cast<int16_t>(type == depot ? 150 : rng() % 40);
        if (enter_cell(unit, x, y)) {
            ++placed;
            if (type != depot)
                consumers.push_back(unit);
        }
        headless::clear();
    }
    double setup_secs = seconds_since(setup_start);

    double secs = 0;
    for (int pass = 0; pass < passes; ++pass) {
        auto start = std::chrono::steady_clock::now();
        run_supply();
        secs += seconds_since(start);
        // Consumers use some of what they hold before the next pass; the
        // depots' stocks last the whole run.
        for (a_unit *unit : consumers)
            for (int m = 0; m < nummtypes; ++m)
                unit->supply[m] = static_cast<int16_t>(std::max(0, unit->supply[m] - 6));
    }
    if (secs <= 0)
        secs = 1e-9;
    const a_supply_counts &counts = supply_counts();
    printf("area %d x %d wrapping, %d sides, %d units placed in %.3f s\n", width, height, SIDES,
           placed, setup_secs);
    printf("%d passes in %.3f s: %.2f passes/s, %.1f ms per pass\n", passes, secs, passes / secs,
           1000 * secs / passes);
    printf("per pass: %.0f cells in zones, %.0f zones\n",
           static_cast<double>(counts.cells) / passes, static_cast<double>(counts.zones) / passes);
    printf("zone entries balanced: %lld in all, %.0f per s\n",
           static_cast<long long>(counts.entries), counts.entries / secs);
    printf("peak memory (max resident size): %.1f MB\n", peak_resident_kb() / 1024.0);
    printf("final randstate: %d\n", static_cast<int>(randstate));
    return 0;
}
