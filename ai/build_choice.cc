// What a machine player's builder should build: the weights of the unit
// types by the builder's plan type, what the side knows of its enemies,
// the explored frontier and the units waiting for transport; the depot a
// unit builds for itself; and development in games where tech is raised
// type by type.
#include "ai/ai.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ai/mplayer.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "net/net.h"
#include "plans/plan.h"
#include "rules/move.h"
#include "rules/rules.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

// The scratch of the choice, sized from the current counts on each call
// and kept between calls: a weight per unit type, frontier cells per
// terrain type, enemy units per unit type and units waiting for transport
// per unit type.
std::vector<int> weights;
std::vector<int64_t> frontier;
std::vector<int64_t> enemies;
std::vector<int64_t> waiting;

// A weight is held below this so that the sum over all types stays within
// 32 bits.
int64_t weight_cap() { return INT32_MAX / std::max<int>(numutypes, 1); }

int capped_weight(int64_t w) { return static_cast<int>(std::clamp<int64_t>(w, 0, weight_cap())); }

bool mobile(int t) { return u_speed(t) > 0; }

// The builder can create the type, could say when it would be done, and
// its side may build it now.
bool eligible(a_side *side, a_unit *builder, int t)
{
    return uu_acp_to_create(builder->type, t) > 0 && est_completion_time(builder, t) >= 0
           && side_may_build(side, t);
}

bool side_has_seen(const a_side *side, int x, int y)
{
    if (!in_area(x, y))
        return false;
    return side->terrain_view == nullptr || side->terrain_view[cell_index(x, y)] != 0;
}

// The cells the side has seen that have an unseen neighbour, by terrain,
// walking the whole area.
void survey_frontier_plainly(const a_side *side)
{
    frontier.assign(static_cast<size_t>(std::max<int>(numttypes, 0)), 0);
    for (int x = 0; x < area.width; ++x) {
        for (int y = 0; y < area.height; ++y) {
            if (!side_has_seen(side, x, y))
                continue;
            bool edge = false;
            for (int dir = 0; dir < NUMDIRS && !edge; ++dir) {
                int nx = 0, ny = 0;
                edge = !point_in_dir(x, y, dir, &nx, &ny) || !side_has_seen(side, nx, ny);
            }
            const int t = terrain_at(x, y);
            if (edge && t >= 0 && t < numttypes)
                ++frontier[static_cast<size_t>(t)];
        }
    }
}

// What the last survey was taken from and what it found.  The frontier is
// a function of the side's seen layer, the terrain layer and the area's
// shape alone, so a survey from the same layers and shape (of any side)
// finds the same counts: builders choosing one after another between
// moves take the counts of the first instead of walking the area again.
// Comparing the layers costs a small part of the walk.
struct a_frontier_memo {
    bool valid = false;
    bool sees_all = false;  // the side kept no seen layer
    int width = 0, height = 0, xwrap = 0, halfheight = 0, types = 0;
    std::vector<uint8_t> seen;
    std::vector<int16_t> terrain;
    std::vector<int64_t> counts;
};
a_frontier_memo frontier_memo;

// The cells the side has seen that have an unseen neighbour, by terrain.
void survey_frontier(const a_side *side)
{
    a_frontier_memo &m = frontier_memo;
    const size_t cells = area.width > 0 && area.height > 0
                             ? static_cast<size_t>(area.width) * static_cast<size_t>(area.height)
                             : 0;
    const bool sees_all = side->terrain_view == nullptr;
    if (cells == 0 || area.terrain == nullptr) {
        m.valid = false;
        survey_frontier_plainly(side);
        return;
    }
    if (m.valid && m.sees_all == sees_all && m.width == area.width && m.height == area.height
        && m.xwrap == area.xwrap && m.halfheight == area.halfheight && m.types == numttypes
        && std::equal(m.terrain.begin(), m.terrain.end(), area.terrain)
        && (sees_all || std::equal(m.seen.begin(), m.seen.end(), side->terrain_view))) {
        frontier = m.counts;
        return;
    }
    survey_frontier_plainly(side);
    m.valid = true;
    m.sees_all = sees_all;
    m.width = area.width;
    m.height = area.height;
    m.xwrap = area.xwrap;
    m.halfheight = area.halfheight;
    m.types = numttypes;
    m.terrain.assign(area.terrain, area.terrain + cells);
    if (sees_all)
        m.seen.clear();
    else
        m.seen.assign(side->terrain_view, side->terrain_view + cells);
    m.counts = frontier;
}

void count_enemy(a_side *side, a_side *other, int type)
{
    if (is_unit_type(type) && !trusted_side(side, other))
        ++enemies[static_cast<size_t>(type)];
}

// The units of untrusted sides in the interior, by type: the side's views
// of them, or the real units with their occupants for a side that sees
// all.  Only counts are kept, so the views are visited in any order: at
// the cells that hold any when the side's table can tell them.
void survey_enemies(a_side *side, bool walk_every_cell)
{
    enemies.assign(static_cast<size_t>(numutypes), 0);
    auto count_views_at = [&](int x, int y) {
        for (a_unit_view *v = unit_view_at(side, x, y); v != nullptr;
             v = unit_view_next(side, x, y, v))
            count_enemy(side, side_n(v->siden), v->type);
    };
    if (!walk_every_cell && for_cells_holding_views(side, [&](int x, int y) {
            if (y >= 1 && y <= area.height - 2 && inside_area(x, y))
                count_views_at(x, y);
        }))
        return;
    for (int x = 0; x < area.width; ++x) {
        for (int y = 1; y <= area.height - 2; ++y) {
            if (!inside_area(x, y))
                continue;
            if (side->see_all) {
                for (a_unit *top = unit_at(x, y); top != nullptr; top = top->nexthere)
                    walk_unit_and_occupants(top, [&](a_unit *u) { count_enemy(side, u->side, u->type); });
            } else {
                count_views_at(x, y);
            }
        }
    }
}

// Some interior neighbour of the builder takes a new unit of the type: it
// survives there, fits the empty cell and could afford the step from the
// builder's cell.
bool neighbour_takes(const a_unit *builder, int t)
{
    for (int dir = 0; dir < NUMDIRS; ++dir) {
        int nx = 0, ny = 0;
        if (!interior_point_in_dir(builder->x, builder->y, dir, &nx, &ny))
            continue;
        if (type_survives_in_cell(t, nx, ny) && type_can_occupy_empty_cell(t, nx, ny)
            && type_can_have_enough_mp(
                t, total_move_cost(t, -1, builder->x, builder->y, 0, nx, ny, 0)))
            return true;
    }
    return false;
}

// Some interior neighbour of the builder is water of a body at least the
// builder's type's smallest sea for docks.
bool next_to_sea(const a_unit *builder)
{
    const int need = u_minimal_sea_for_docks(builder->type);
    for (int dir = 0; dir < NUMDIRS; ++dir) {
        int nx = 0, ny = 0;
        if (!interior_point_in_dir(builder->x, builder->y, dir, &nx, &ny))
            continue;
        if (!t_liquid(terrain_at(nx, ny)))
            continue;
        const a_region *region =
            area.landsea_regions != nullptr ? landsea_region_at(nx, ny) : nullptr;
        if ((region != nullptr ? region->size : 0) >= need)
            return true;
    }
    return false;
}

bool can_be_placed(const a_unit *builder, int t)
{
    if (!neighbour_takes(builder, t))
        return false;
    return u_air_mobile(t) || u_ground_mobile(t) || (u_naval_mobile(t) && next_to_sea(builder));
}

// Mobile types that have a weight lose it where they cannot be put down;
// answers whether any weight is left.
bool drop_unplaceable(const a_unit *builder)
{
    bool left = false;
    for (int t = 0; t < numutypes; ++t) {
        int &w = weights[static_cast<size_t>(t)];
        if (w > 0 && mobile(t) && !can_be_placed(builder, t))
            w = 0;
        left = left || w > 0;
    }
    return left;
}

// Some theater holds units waiting for transport of a type that none of
// the mobile types assigned there could carry.
bool transport_lacking(const a_strategy *strategy)
{
    for (const a_theater *th = strategy->theaters; th != nullptr; th = th->next) {
        if (th->units_waiting == nullptr)
            continue;
        for (int w = 0; w < numutypes; ++w) {
            if (th->units_waiting[w] <= 0)
                continue;
            bool carried = false;
            for (int m = 0; m < numutypes && !carried; ++m)
                carried = mobile(m) && th->units_assigned != nullptr
                          && th->units_assigned[m] > 0 && type_could_carry(m, w);
            if (!carried)
                return true;
        }
    }
    return false;
}

// Weights for carrying the waiting units; true when these decide the
// choice.
bool weigh_transport_need(a_side *side, a_unit *builder)
{
    const a_strategy *strategy = side_strategy(side);
    if (strategy == nullptr || !transport_lacking(strategy))
        return false;
    waiting.assign(static_cast<size_t>(numutypes), 0);
    for (const a_theater *th = strategy->theaters; th != nullptr; th = th->next)
        if (th->units_waiting != nullptr)
            for (int w = 0; w < numutypes; ++w)
                waiting[static_cast<size_t>(w)] += th->units_waiting[w];
    bool any = false;
    for (int t = 0; t < numutypes; ++t) {
        if (!mobile(t) || !eligible(side, builder, t))
            continue;
        int64_t sum = 0;
        for (int w = 0; w < numutypes; ++w)
            if (type_could_carry(t, w))
                sum += waiting[static_cast<size_t>(w)];
        weights[static_cast<size_t>(t)] = capped_weight(sum);
        any = any || sum > 0;
    }
    return any && drop_unplaceable(builder);
}

int64_t frontier_total(int t)
{
    int64_t total = 0;
    for (int k = 0; k < numttypes; ++k)
        if (t < 0 || !terrain_always_impassable(t, k))
            total += frontier[static_cast<size_t>(k)];
    return total;
}

// What the known enemies make the type worth against them.
int64_t combat_sum(int t)
{
    int64_t sum = 0;
    for (int x = 0; x < numutypes; ++x) {
        const int64_t count = enemies[static_cast<size_t>(x)];
        if (count <= 0)
            continue;
        const int64_t bhw = uu_zz_bhw(t, x), bcw = uu_zz_bcw(t, x);
        if (bhw > 0)
            sum += (bhw * 100 / divisor_of(bhw_max)) * count;
        if (bcw > 0)
            sum += bcw * count;
    }
    return sum;
}

// The weight of an eligible type for the plan type; -1 for a type the plan
// type rules out.
int64_t plan_weight(int plantype, int t, int64_t q)
{
    switch (plantype) {
    case PLAN_EXPLORATORY: {
        int64_t total = frontier_total(-1), reach = frontier_total(t);
        if (total < 1)
            total = reach = 1;
        return (reach * 20 / total) / q;
    }
    case PLAN_COLONIZING:
        if (u_colonizer_worth(t) < 1)
            return -1;
        return combat_sum(t) / q;
    case PLAN_IMPROVING:
        return mobile(t) ? -1 : 1;
    default:
        return combat_sum(t) / q;
    }
}

void weigh_by_plan(a_side *side, a_unit *builder, int plantype)
{
    for (int t = 0; t < numutypes; ++t) {
        int &w = weights[static_cast<size_t>(t)];
        w = 0;
        if (!eligible(side, builder, t))
            continue;
        const int64_t q = std::max(est_completion_time(builder, t) / 8, 1);
        const int64_t pw = plan_weight(plantype, t, q);
        if (pw >= 0)
            w = capped_weight(std::max<int64_t>(pw, 1));
    }
    if (plantype != PLAN_DEFENSIVE)
        drop_unplaceable(builder);
}

// An unfinished occupant of a type with weight is finished, on a coin flip
// per occupant; -1 when none is taken.
int incomplete_occupant_type(a_unit *builder)
{
    for (a_unit *occ = builder->occupant; occ != nullptr; occ = occ->nexthere) {
        if (!in_play(occ) || completed(occ) || weights[static_cast<size_t>(occ->type)] <= 0)
            continue;
        if (xrandom(257) % 2 == 1) {
            if (debugm_on())
                debugm_printf("%s (incomplete occupant)\n", u_type_name(occ->type));
            return occ->type;
        }
    }
    return -1;
}

}  // namespace

const std::vector<int64_t> &enemy_survey(a_side *side, bool walk_every_cell)
{
    survey_enemies(side, walk_every_cell);
    return enemies;
}

const std::vector<int64_t> &frontier_survey(const a_side *side, bool plainly)
{
    if (plainly)
        survey_frontier_plainly(side);
    else
        survey_frontier(side);
    return frontier;
}

int preferred_build_type(a_side *side, a_unit *builder, int plantype)
{
    if (side == nullptr || builder == nullptr || !is_unit_type(builder->type) || numutypes <= 0)
        return -1;
    weights.assign(static_cast<size_t>(numutypes), 0);
    if (plantype == PLAN_EXPLORATORY)
        survey_frontier(side);
    else
        survey_enemies(side, false);
    if (!weigh_transport_need(side, builder))
        weigh_by_plan(side, builder, plantype);
    if (debugm_on())
        debugm_printf("%s preferred build type is ", unit_desig(builder));
    const int occupant_type = incomplete_occupant_type(builder);
    if (occupant_type >= 0)
        return occupant_type;
    for (int &w : weights)
        w = std::max(w, 0);
    int choice = select_by_weight(weights.data(), numutypes);
    if (!is_unit_type(choice))
        choice = -1;
    if (!debugm_on())
        return choice;
    if (choice < 0) {
        debugm_printf("nothing (no choices)");
    } else {
        debugm_printf("%s (choices were", u_type_name(choice));
        for (int t = 0; t < numutypes; ++t)
            if (weights[static_cast<size_t>(t)] > 0)
                debugm_printf(" %s,%d", u_type_name(t), weights[static_cast<size_t>(t)]);
        debugm_printf(")");
    }
    debugm_printf("\n");
    return choice;
}

int build_depot_for_self(a_side *side, a_unit *unit)
{
    const int t = type_to_build_for_self(unit, side);
    if (t < 0)
        return 0;
    if (debugm_on())
        debugm_printf("%s building %s as a depot for itself\n", unit_desig(unit), u_type_name(t));
    net_set_build_task(unit, t, 1, 0, 0);
    return 1;
}

int can_develop_on(int u, int t)
{
    if (!is_unit_type(u) || !is_unit_type(t))
        return 0;
    const int acp = uu_acp_to_develop(u, t);
    return acp > 0 && acp <= u_acp(u);
}

int needs_develop(a_side *side, int t)
{
    if (game_class != gc_time || side == nullptr || !is_unit_type(t))
        return 0;
    const int level = side->tech != nullptr ? side->tech[t] : 0;
    if (level >= u_tech_to_build(t) || u_tech_to_build(t) < u_tech_max(t))
        return 0;
    int creatable = 0;
    for (int x = 0; x < numutypes; ++x)
        if (uu_acp_to_create(t, x) > 0)
            ++creatable;
    return creatable > 1;
}

int assign_to_develop_on(a_side *side, a_unit *unit, int t)
{
    if (unit == nullptr || !is_unit_type(t))
        return 0;
    const int level = u_tech_to_build(t);
    if (!can_develop_on(unit->type, t)) {
        if (debugm_on())
            debugm_printf("%s cannot develop on %s!\n", unit_desig(unit), u_type_name(t));
        return 0;
    }
    if (debugm_on())
        debugm_printf("%s will develop for %s on %s (to level %d)\n", unit_desig(unit),
                      side_desig(side), u_type_name(t), level);
    net_set_unit_plan_type(side, unit, PLAN_IMPROVING);
    net_push_develop_task(unit, t, level);
    return 1;
}

void reset_build_choice()
{
    frontier_memo = a_frontier_memo{};
    std::vector<int>().swap(weights);
    std::vector<int64_t>().swap(frontier);
    std::vector<int64_t>().swap(enemies);
    std::vector<int64_t>().swap(waiting);
}
