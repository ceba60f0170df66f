// Movement benchmark: on a wrapping area (360 x 180 by default) with
// terrain, river borders, roads and snow drawn from a fixed seed, 8 sides
// that trust nobody and 20,000 units whose zones of control reach up to 2
// cells, it times
//   - step costs: unit_speed and total_move_cost over 1,000,000 drawn
//     unit-and-direction pairs;
//   - move checks: check_move_action (zones of control included) over
//     the same kind of pairs;
//   - moves: every unit in turn steps in a drawn direction, its move
//     prepared and performed through execute_action as the unit loop does,
//     the units' points given anew each round as a turn would;
// and prints the peak memory, the final random state and a checksum of the
// units' positions, so that two runs can be compared.
//
// Usage: bench_moves [width] [height] [sides] [units] [rounds]
//        (default 360 180 8 20000 5)

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/support.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/rows.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "headless/digest.h"
#include "headless/frontend.h"
#include "rules/actions.h"
#include "rules/move.h"
#include "setup/init.h"
#include "turns/run.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

using bench::peak_resident_kb;
using bench::seconds_since;
using bench::set_table;

int arg_or(int argc, char **argv, int i, int dflt, int lo, int hi)
{
    if (argc <= i)
        return dflt;
    long v = strtol(argv[i], nullptr, 10);
    if (v < lo || v > hi) {
        fprintf(stderr, "argument %d out of range %d..%d, using %d\n", i, lo, hi, dflt);
        return dflt;
    }
    return static_cast<int>(v);
}

int make_ttype(const char *name, int subtype) { return bench::new_ttype(name, subtype, 16); }

int make_utype(const char *name, int acp, int speed)
{
    int u = bench::new_utype(name);
    utypes[u].acp_per_turn = static_cast<int16_t>(acp);
    utypes[u].speed = static_cast<int16_t>(speed);
    utypes[u].vision_range = 1;
    return u;
}

}  // namespace

int main(int argc, char **argv)
{
    const int width = arg_or(argc, argv, 1, 360, 3, 4000);
    const int height = arg_or(argc, argv, 2, 180, 3, 4000);
    const int numsides_wanted = arg_or(argc, argv, 3, 8, 1, MAXSIDES);
    const int count = arg_or(argc, argv, 4, 20000, 1, 10000000);
    const int rounds = arg_or(argc, argv, 5, 5, 1, 1000);

    bench::start_program();
    bench::start_engine(4711);

    // Terrain: three cell terrains of different costs, a border, a
    // connection and a coating.
    int plains = make_ttype("plains", 0), hills = make_ttype("hills", 0);
    int swamp = make_ttype("swamp", 0);
    int river = make_ttype("river", 1), road = make_ttype("road", 2);
    int snow = make_ttype("snow", 3);
    // Units: infantry with zones of range 1, tanks with range 2 against
    // infantry, scouts with none; a damage list on the tanks.
    int inf = make_utype("infantry", 6, 100);
    int tank = make_utype("tank", 8, 150);
    int scout = make_utype("scout", 10, 200);
    utypes[tank].hp_max = 6;
    utypes[tank].speed_damage_effect =
        read_form_from_string("((1 50) (6 100))", nullptr, nullptr,
                              static_cast<const char **>(nullptr));
    count_terrain_subtypes();
    disallow_more_unit_types();
    disallow_more_terrain_types();
    canaddmtype = 0;
    canaddatype = 0;
    for (int u : {inf, tank, scout}) {
        set_table("mp-to-enter-terrain", u, hills, 2);
        set_table("mp-to-enter-terrain", u, swamp, 3);
        set_table("mp-to-leave-terrain", u, hills, 1);
        set_table("mp-to-enter-terrain", u, river, 2);
        set_table("mp-to-enter-terrain", u, road, 0);
        set_table("mp-to-traverse", u, road, 0);
        set_table("mp-to-enter-terrain", u, snow, 1);
        set_table("zoc-range", inf, u, 1);
        set_table("mp-to-enter-own", u, inf, 0);
        set_table("mp-to-enter-own", u, scout, 0);
        set_table("mp-to-leave-zoc", u, inf, 1);
        set_table("mp-to-traverse-zoc", u, inf, 2);
        set_table("mp-to-enter-zoc", u, inf, 1);
        set_table("mp-to-enter-zoc", u, tank, 2);
        set_table("mp-to-traverse-zoc", u, tank, 2);
        set_table("control-range", u, plains, 0);
    }
    set_table("zoc-range", tank, inf, 2);
    set_table("zoc-range", tank, scout, 1);
    // Tanks may not enter an infantry's zone at all.
    set_table("mp-to-enter-zoc", tank, inf, -1);
    check_game_validity();
    calculate_globals();

    set_world_circumference(width);
    if (!set_area_shape(width, height, 1) || !area.xwrap) {
        fprintf(stderr, "cannot make a wrapping %d x %d area\n", width, height);
        return 1;
    }
    std::mt19937 rng(20261214);
    allocate_area_terrain();
    for (int t : {river, road, snow})
        allocate_area_aux_terrain(t);
    allocate_area_control_sides();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t r = rng() % 100;
            set_terrain_at(x, y, r < 60 ? plains : r < 85 ? hills : swamp);
            if (rng() % 10 == 0)
                set_aux_terrain_at(x, y, snow, 1);
        }
    }
    for (int y = 1; y < height - 1; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t r = rng() % 100;
            int dir = static_cast<int>(rng() % NUMDIRS);
            if (r < 5)
                set_border_at(x, y, dir, river, 1);
            else if (r < 10)
                set_connection_at(x, y, dir, road, 1);
        }
    }

    init_sides();
    std::vector<a_side *> sides;
    for (int i = 0; i < numsides_wanted; ++i)
        sides.push_back(create_side());
    init_units();
    for (a_side *side : sides) {
        init_view(side);
        calc_coverage(side);
    }
    auto setup_start = std::chrono::steady_clock::now();
    std::vector<a_unit *> units;
    const int types[3] = {inf, tank, scout};
    for (int i = 0; i < count; ++i) {
        a_unit *unit = create_unit(types[i % 3], 1);
        if (unit == nullptr)
            break;
        set_unit_side(unit, sides[static_cast<size_t>(i) % sides.size()]);
        int x = static_cast<int>(rng() % static_cast<uint32_t>(width));
        int y = 1 + static_cast<int>(rng() % static_cast<uint32_t>(height - 2));
        if (enter_cell(unit, x, y)) {
            if (unit->act != nullptr)
                unit->act->acp = static_cast<int16_t>(u_acp(unit->type));
            if (unit->type == tank && rng() % 4 == 0)
                unit->hp = unit->hp2 = 3;
            units.push_back(unit);
        }
        headless::clear();
    }
    double setup_secs = seconds_since(setup_start);
    if (units.empty()) {
        fprintf(stderr, "no units placed\n");
        return 1;
    }
    gameinited = 1;
    printf("area %d x %d wrapping, %zu sides, %zu units placed in %.3f s, zone range %d\n",
           width, height, sides.size(), units.size(), setup_secs, max_zoc_range);

    // Step costs.
    const int pairs = 1000000;
    std::vector<std::pair<a_unit *, int>> drawn;
    drawn.reserve(pairs);
    for (int i = 0; i < pairs; ++i)
        drawn.emplace_back(units[rng() % units.size()], static_cast<int>(rng() % NUMDIRS));
    int64_t total = 0;
    auto start = std::chrono::steady_clock::now();
    for (const auto &[unit, dir] : drawn) {
        int nx, ny;
        point_in_dir(unit->x, unit->y, dir, &nx, &ny);
        total += unit_speed(unit, nx, ny);
        total += total_move_cost(unit->type, -1, unit->x, unit->y, unit->z, nx, ny, unit->z);
    }
    double secs = seconds_since(start);
    printf("step costs: %d pairs in %.3f s: %.0f pairs/s (sum %lld)\n", pairs, secs, pairs / secs,
           static_cast<long long>(total));

    // Move checks, zones of control included.
    int ok = 0;
    start = std::chrono::steady_clock::now();
    for (const auto &[unit, dir] : drawn) {
        int nx, ny;
        point_in_dir(unit->x, unit->y, dir, &nx, &ny);
        ok += check_move_action(unit, unit, nx, ny, 0) == 36;
    }
    secs = seconds_since(start);
    printf("move checks: %d in %.3f s: %.0f checks/s (%d passed)\n", pairs, secs, pairs / secs, ok);

    // Moves: each unit prepares a step in a drawn direction and the
    // executor performs it, as the unit loop copies, executes and clears a
    // prepared action.
    long moves = 0, refused = 0;
    start = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) {
        for (a_unit *unit : units)
            if (alive(unit) && unit->act != nullptr)
                unit->act->acp = static_cast<int16_t>(u_acp(unit->type));
        for (a_unit *unit : units) {
            if (!alive(unit) || unit->act == nullptr)
                continue;
            int dir = static_cast<int>(rng() % NUMDIRS);
            int nx, ny;
            if (!interior_point_in_dir(unit->x, unit->y, dir, &nx, &ny)) {
                ++refused;
                continue;
            }
            prep_move_action(unit, unit, nx, ny, 0);
            a_action action = unit->act->nextaction;
            latest_action = action;
            int result = execute_action(unit, &action);
            if (unit->act != nullptr)
                unit->act->nextaction.type = ACTION_NONE;
            if (result == 45)
                ++moves;
            else
                ++refused;
        }
        headless::clear();
    }
    secs = seconds_since(start);
    printf("moves: %ld done, %ld refused in %.3f s: %.0f moves/s\n", moves, refused, secs,
           moves / secs);

    headless::fnv1a digest;
    for (a_unit *unit : units)
        for (int v : {unit->id, static_cast<int32_t>(unit->x), static_cast<int32_t>(unit->y),
                      static_cast<int32_t>(unit->hp)})
            digest.add(v);
    uint64_t checksum = digest.value;
    printf("peak memory (max resident size): %.1f MB\n", peak_resident_kb() / 1024.0);
    printf("final randstate %ld, position checksum %016llx\n", static_cast<long>(randstate),
           static_cast<unsigned long long>(checksum));
    return 0;
}
