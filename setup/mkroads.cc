// The synthesis method "make-roads": roads between the sites of units that
// call for them, from units to the edge, from edge to edge and as spurs to
// the nearest road.  Every road is a walk of the area's path walker,
// steered by three callbacks: which directions a road may take, in which
// order to try two of them, and whether the next piece is laid.
//
// Unit-to-unit roads consider every ordered pair of units in play.  Pairs
// whose types have no road chance draw nothing and cannot be laid, so they
// are left out before anything else by grouping the units by type; the
// pairs that remain are still visited one by one.
#include "setup/mkroads.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/limits.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/read.h"
#include "setup/init.h"
#include "setup/mkterr.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

constexpr int connection_subtype = 2;

// The road type being laid; -1 when none.
int road_type = -1;
// Per unit type: 1 when the type calls for roads.  Made on the first run
// and kept.
std::vector<char> road_flags;
// The goal of the road being laid.
int goal_x = 0, goal_y = 0;
// The candidates of the step being ordered: neighbour cells and terrain.
int cand_x[2], cand_y[2], cand_t[2];

int terrain_or_zero(int x, int y)
{
    return in_area(x, y) && area.terrain != nullptr ? terrain_at(x, y) : 0;
}

// The "subtype-x" that marks road types: the value of the symbol road-x.
int road_subtype_x()
{
    int x = -1;
    return symbol_number(keyword_name(K_ROAD_X), &x) ? x : -1;
}

int find_road_type()
{
    const int x = road_subtype_x();
    for (int t = 0; t < numttypes; ++t)
        if (t_subtype(t) == connection_subtype && t_subtype_x(t) == x && !aux_terrain_defined(t))
            return t;
    return -1;
}

bool flagged_type(int u) { return u >= 0 && u < static_cast<int>(road_flags.size()) && road_flags[u]; }

// Any unit of the cell's stack is of a type that calls for roads.
bool holds_road_unit(int x, int y)
{
    if (area.units == nullptr)
        return false;
    for (a_unit *unit = unit_at(x, y); unit != nullptr; unit = unit->nexthere)
        if (flagged_type(unit->type))
            return true;
    return false;
}

int score_candidate(int i)
{
    const int nx = cand_x[i], ny = cand_y[i], nt = cand_t[i];
    int64_t score = tt_road_into_chance(tmpttype, nt);
    const int dist = distance(nx, ny, goal_x, goal_y);
    for (int d = 0; d < NUMDIRS; ++d) {
        int mx, my;
        if (!interior_point_in_dir(nx, ny, d, &mx, &my))
            continue;
        const int mdist = distance(mx, my, goal_x, goal_y);
        if (mdist > dist)
            continue;
        const int64_t chance = tt_road_into_chance(nt, terrain_at(mx, my));
        score += mdist < dist ? 3 * chance : chance;
    }
    return saturated<int>(score);
}

int step_callback(int x, int y, int dir, int, int) { return lay_road_step(x, y, dir); }

// The units in play, in the order of the unit list.
std::vector<a_unit *> units_in_play()
{
    std::vector<a_unit *> out;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        if (in_play(unit))
            out.push_back(unit);
    return out;
}

bool pair_knows(a_unit *u, a_unit *v)
{
    return g_see_all() || u->side == v->side || (unit_site_known(u, v) && unit_site_known(v, u));
}

}  // namespace

void reset_roads()
{
    road_type = -1;
    road_flags.clear();
    road_flags.shrink_to_fit();
    goal_x = goal_y = 0;
}

int unit_site_known(a_unit *u, a_unit *v)
{
    a_side *side = u->side;
    if (side == nullptr || side == indepside || unit_view_at(side, v->x, v->y) != nullptr)
        return 1;
    if (side->terrain_view != nullptr && side_knows_terrain(side, v->x, v->y)
        && (u_see_always(v->type) || already_seen_chance(side, v) > 99))
        return 1;
    if (area.people_sides != nullptr)
        return people_side_at(v->x, v->y) == side_number(side);
    return 0;
}

int cell_has_road(int x, int y)
{
    return in_area(x, y) && aux_terrain_defined(road_type) && aux_terrain_at(x, y, road_type) != 0;
}

int inset_edge_point(int x, int y, int *ox, int *oy)
{
    for (int d = 0; d < NUMDIRS; ++d) {
        int nx, ny;
        if (interior_point_in_dir(x, y, d, &nx, &ny)) {
            *ox = nx;
            *oy = ny;
            return 1;
        }
    }
    return 0;
}

void lay_road(int x0, int y0, int x1, int y1)
{
    goal_x = x1;
    goal_y = y1;
    apply_to_path(x0, y0, x1, y1, road_dir_allowed, order_road_dirs, step_callback, 0);
}

int road_dir_allowed(int x, int y, int dir)
{
    int nx, ny;
    if (!point_in_dir(x, y, dir, &nx, &ny))
        return 0;
    return tt_road_into_chance(terrain_or_zero(x, y), terrain_or_zero(nx, ny)) > 0;
}

int order_road_dirs(int x, int y, int *dirs, int count)
{
    if (count != 2)
        return count;
    for (int i = 0; i < 2; ++i) {
        point_in_dir(x, y, dirs[i], &cand_x[i], &cand_y[i]);
        cand_t[i] = terrain_or_zero(cand_x[i], cand_y[i]);
    }
    tmpttype = static_cast<int16_t>(terrain_or_zero(x, y));
    const int r = compare_road_dirs(0, 1);
    bool swap = r > 0;
    if (r == 0)
        swap = (xrandom(257) & 1) != 0;
    if (swap)
        std::swap(dirs[0], dirs[1]);
    return count;
}

int compare_road_dirs(int a, int b)
{
    const bool road_a = cell_has_road(cand_x[a], cand_y[a]);
    const bool road_b = cell_has_road(cand_x[b], cand_y[b]);
    if (road_a != road_b)
        return road_a ? -1 : 1;
    const bool unit_a = holds_road_unit(cand_x[a], cand_y[a]);
    const bool unit_b = holds_road_unit(cand_x[b], cand_y[b]);
    if (unit_a != unit_b)
        return unit_a ? -1 : 1;
    return score_candidate(b) - score_candidate(a);
}

int lay_road_step(int x, int y, int dir)
{
    int nx, ny;
    if (!interior_point_in_dir(x, y, dir, &nx, &ny))
        return 0;
    const bool had_road = cell_has_road(nx, ny);
    const bool road_unit = holds_road_unit(nx, ny);
    const int chance = tt_road_into_chance(terrain_or_zero(x, y), terrain_at(nx, ny));
    if (chance <= 0)
        return 0;
    // The chance is drawn first; a road or a road-building unit there
    // takes the piece whatever the draw.
    const bool drawn = probability(chance) != 0;
    if (!drawn && !had_road && !road_unit)
        return 0;
    set_connection_at(x, y, dir, road_type, 1);
    return had_road ? -1 : 1;
}

int begin_roads()
{
    road_type = find_road_type();
    if (road_type < 0)
        return 0;
    road_flags.assign(static_cast<size_t>(std::max<int>(numutypes, 0)), 0);
    bool any_flag = false;
    for (int u = 0; u < numutypes; ++u) {
        bool flag = u_road_to_edge_chance(u) > 0;
        for (int u2 = 0; u2 < numutypes && !flag; ++u2)
            flag = uu_road_chance(u, u2) > 0;
        road_flags[u] = flag ? 1 : 0;
        any_flag = any_flag || flag;
    }
    if (g_edge_road_density() <= 0 && !any_flag)
        return 0;
    allocate_area_aux_terrain(road_type);
    return aux_terrain_defined(road_type) ? 1 : 0;
}

void lay_unit_to_unit_roads()
{
    const std::vector<a_unit *> units = units_in_play();
    // The positions in units of each type's units, in list order.
    std::vector<std::vector<int>> of_type(static_cast<size_t>(std::max<int>(numutypes, 0)));
    for (size_t i = 0; i < units.size(); ++i)
        of_type[units[i]->type].push_back(static_cast<int>(i));
    // Per type of u, the positions of the units it may have a road to.
    std::vector<std::vector<int>> targets(of_type.size());
    std::vector<char> targets_made(of_type.size(), 0);
    for (a_unit *u : units) {
        const int ut = u->type;
        if (!flagged_type(ut))
            continue;
        if (!targets_made[ut]) {
            targets_made[ut] = 1;
            for (int vt = 0; vt < numutypes; ++vt)
                if (uu_road_chance(ut, vt) > 0)
                    targets[ut].insert(targets[ut].end(), of_type[vt].begin(), of_type[vt].end());
            std::sort(targets[ut].begin(), targets[ut].end());
        }
        for (int j : targets[ut]) {
            a_unit *v = units[j];
            if (v == u || !pair_knows(u, v))
                continue;
            if (probability(uu_road_chance(ut, v->type)))
                lay_road(u->x, u->y, v->x, v->y);
        }
    }
}

int make_roads(int, int)
{
    if (!begin_roads())
        return 0;
    announce_lengthy_process("Laying down roads");
    lay_unit_to_unit_roads();
    for (a_unit *unit : units_in_play()) {
        if (!flagged_type(unit->type) || !probability(u_road_to_edge_chance(unit->type)))
            continue;
        int ex = 0, ey = 0;
        random_edge_point(&ex, &ey);
        lay_road(unit->x, unit->y, ex, ey);
    }
    if (g_edge_road_density() > 0) {
        int64_t count = 2 * (int64_t{area.width} + area.height) * g_edge_road_density() / 10000;
        count = std::max<int64_t>(count, 1);
        if (count > max_edge_roads) {
            init_warning("%lld roads from edge to edge asked for, %lld laid",
                         static_cast<long long>(count), static_cast<long long>(max_edge_roads));
            count = max_edge_roads;
        }
        for (int64_t i = 0; i < count; ++i) {
            int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            random_edge_point(&x1, &y1);
            random_edge_point(&x2, &y2);
            int ix1, iy1, ix2, iy2;
            // An edge cell without an interior neighbour gets no road.
            if (!inset_edge_point(x1, y1, &ix1, &iy1) || !inset_edge_point(x2, y2, &ix2, &iy2))
                continue;
            lay_road(ix1, iy1, ix2, iy2);
        }
    }
    for (a_unit *unit : units_in_play()) {
        const int u = unit->type;
        if (cell_has_road(unit->x, unit->y) || u_spur_chance(u) <= 0 || u_spur_range(u) <= 0
            || !probability(u_spur_chance(u)))
            continue;
        int rx, ry;
        if (search_around(unit->x, unit->y, u_spur_range(u), cell_has_road, &rx, &ry, 1))
            lay_road(unit->x, unit->y, rx, ry);
    }
    finish_lengthy_process();
    return 1;
}
