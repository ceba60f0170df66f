// Detonations: the detonate action, a unit going off with its damage to
// the units and the terrain around it, and the damaged terrain types.
//
// Each detonation keeps its centre, its detonator and the detonator's type
// in the call itself, so that a unit it hits may go off in turn inside its
// walk while the outer detonation carries on with its own.  The damage to
// units stays pending; the terrain changes at once.  Detonations are logged
// (combat.cc) so that the operation that set them off commits their damage.
#include "rules/combat.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "rules/actions.h"
#include "rules/rules.h"
#include "rules/walk.h"
#include "text/nlang.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace combat_detail {
// Spreads a detonation outwards from its centre: first the cell itself, then its neighbours, then
// the cells beyond, out to the longest range in the tables. do_detonate_action notes its place in
// the log, lets detonate_unit record the hits and change the terrain, and then reckons the pending
// damage and commits what was logged since. Code that calls detonate_unit directly has to see to
// that commitment itself. The two longest ranges are shared state, filled on first use and kept
// until reset_detonation.
bool detonation_may_nest();
void begin_detonation(int x, int y);
void end_detonation();
}  // namespace combat_detail

// -1 stands for not yet worked out, while 0 is a real answer meaning that nothing reaches past the
// centre.
int max_u_detonate_effect_range = -1;
int max_t_detonate_effect_range = -1;

// Has to be called when the types or their range tables change, or later detonations go on using
// the old maxima.
void reset_detonation()
{
    max_u_detonate_effect_range = -1;
    max_t_detonate_effect_range = -1;
}

namespace {

constexpr int SUBTYPE_CELL = 0;
constexpr int SUBTYPE_BORDER = 1;
constexpr int SUBTYPE_CONNECTION = 2;

// Takes the maximum over all pairs of types, so it is an outer limit for the walk and not the
// reach of a given detonator.
void compute_detonation_ranges()
{
    if (max_u_detonate_effect_range < 0) {
        for (int u1 = 0; u1 < numutypes; ++u1)
            for (int u2 = 0; u2 < numutypes; ++u2)
                max_u_detonate_effect_range =
                    std::max(max_u_detonate_effect_range, uu_detonation_range(u1, u2));
    }
    if (max_t_detonate_effect_range < 0) {
        for (int u = 0; u < numutypes; ++u)
            for (int t = 0; t < numttypes; ++t)
                max_t_detonate_effect_range =
                    std::max(max_t_detonate_effect_range, ut_detonation_range(u, t));
    }
}

// Goes by the type's name, in lower case, and does no more than add a movie.
bool is_nuclear(int u)
{
    const char *name = u_type_name(u);
    return name != nullptr && (strstr(name, "nuclear") != nullptr || strstr(name, "nuke") != nullptr);
}

// Returns a copy of the stack, so a hit that sets off another unit cannot upset the caller's loop.
// A unit in the list may be dead by its turn, which is why the loops test alive.
std::vector<a_unit *> stack_of(int x, int y)
{
    std::vector<a_unit *> out;
    movewalk::stack_units(x, y, [&](a_unit *unit) { out.push_back(unit); });
    return out;
}

void add_with_occupants(a_unit *unit, std::vector<a_unit *> &out)
{
    walk_unit_and_occupants(unit, [&](a_unit *u) { out.push_back(u); });
}

// The bits of every border or connection type of the cell, read before any
// of them changes.
struct edge_bits {
    int type;
    // Bit dir is set when the type lies in that direction: a value of 5 means directions 0 and 2.
    int bits;
};

std::vector<edge_bits> edges_of(int subtype, int x, int y)
{
    std::vector<edge_bits> out;
    for (int t = 0; t < numttypes; ++t)
        if (t_subtype(t) == subtype && aux_terrain_defined(t))
            out.push_back({t, aux_terrain_at(x, y, t)});
    return out;
}

// Rolls for each edge separately. As the bits were read beforehand, an edge that turns into
// another type here is not rolled for again under its new type.
void damage_edges(int u, int x, int y, const std::vector<edge_bits> &edges, bool border)
{
    for (const edge_bits &e : edges) {
        for (int dir = 0; dir < NUMDIRS; ++dir) {
            if ((e.bits & (1 << dir)) == 0)
                continue;
            if (!probability(ut_detonation_damage(u, e.type)))
                continue;
            // The same type leaves the edge alone, and -1 removes it with nothing in its place.
            int n = damaged_terrain_type(e.type);
            if (n == e.type)
                continue;
            if (border)
                set_border_at(x, y, dir, e.type, 0);
            else
                set_connection_at(x, y, dir, e.type, 0);
            if (n >= 0) {
                if (border)
                    set_border_at(x, y, dir, n, 1);
                else
                    set_connection_at(x, y, dir, n, 1);
            }
        }
    }
}

}  // namespace

// Picks a type of the same subtype, weighted by the damage table, or -1 for none. For borders and
// connections the weights of other subtypes count as the chance of none: with 30 for a border type
// and 10 for a cell type, a roll of 0 to 29 out of 40 gives the border and 30 to 39 gives -1. For
// cell terrain those weights are left out.
int damaged_terrain_type(int t)
{
    const int sub = t_subtype(t);
    int64_t same = 0, other = 0;
    for (int u = 0; u < numttypes; ++u) {
        if (t_subtype(u) == sub)
            same += tt_damaged_type(t, u);
        else if (sub != SUBTYPE_CELL)
            other += tt_damaged_type(t, u);
    }
    // Summed in 64 bits and capped, because xrandom takes an int.
    const int64_t total = std::min<int64_t>(same + other, INT32_MAX);
    if (total <= 0)
        return -1;
    const int r = xrandom(static_cast<int>(total));
    int64_t sum = 0;
    for (int u = 0; u < numttypes; ++u) {
        if (t_subtype(u) != sub)
            continue;
        sum += tt_damaged_type(t, u);
        if (sum > r) {
            if (t_subtype(u) != sub) {
                run_error("badness in damaged_terrain_type");
                return -1;
            }
            return u;
        }
    }
    return -1;
}

void damage_terrain_at(int u, int x, int y)
{
    if (!in_area(x, y))
        return;
    // Both lists are read before the cell's terrain changes, so the rolls go by the edges that
    // were there when the blast came.
    const std::vector<edge_bits> borders = edges_of(SUBTYPE_BORDER, x, y);
    const std::vector<edge_bits> connections = edges_of(SUBTYPE_CONNECTION, x, y);
    const int t = terrain_at(x, y);
    if (probability(ut_detonation_damage(u, t))) {
        int n = damaged_terrain_type(t);
        // A cell cannot be left without terrain as an edge can, so -1 is reported and the edges
        // are left untouched too.
        if (n == -1) {
            run_warning("Possibly invalid damaged terrain type from undamaged terrain type '%s'.",
                        t_type_name(t));
            return;
        }
        if (n != t)
            change_terrain_type(x, y, n);
    }
    damage_edges(u, x, y, borders, true);
    damage_edges(u, x, y, connections, false);
}

// The movie is named from this one hit against the committed hp: two hits of 6 on a unit with 10
// both show as a hit, though together they leave hp2 below 1.
void detonation_hit_unit(a_unit *unit, int damage, a_unit *detonator)
{
    record_hit(unit, damage, detonator);
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (!active_display(side) || (side != unit->side && !g_see_all()))
            continue;
        const char *name = damage >= unit->hp ? "death" : damage <= 0 ? "miss" : "hit";
        schedule_movie(side, name, unit->id);
    }
}

// Answers 0 when nesting is refused and 1 otherwise, a null unit included. A refusal comes before
// the report, the movies and the flag, so it leaves no trace of them.
int detonate_unit(a_unit *unit, int x, int y, int)
{
    if (unit == nullptr)
        return 1;
    if (!combat_detail::detonation_may_nest())
        return 0;
    compute_detonation_ranges();
    const int T = unit->type;
    report_combat(unit, nullptr, "detonate");
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (!active_display(side))
            continue;
        if (!side_sees_unit(side, unit) && !side->see_all
            && side_coverage_at(side, unit->x, unit->y) < 1)
            continue;
        schedule_movie(side, "flash", unit->x, unit->y);
        if (is_nuclear(T))
            schedule_movie(side, "nuke", x, y);
    }
    // The same bit that damage_unit clears once the unit has hit points left. It is set ahead of
    // the first hit, so it already stands while other units go off in turn.
    unit->flags |= 1;
    combat_detail::begin_detonation(x, y);
    // The detonator pays its own cost here, with no detonator named, and the loop over the centre
    // then skips it.
    detonation_hit_unit(unit, u_hp_per_detonation(T), nullptr);
    for (a_unit *victim : stack_of(x, y))
        if (victim != unit && alive(victim))
            detonation_hit_unit(victim, uu_detonation_damage_at(T, victim->type), unit);
    damage_terrain_at(T, x, y);
    if (max_u_detonate_effect_range > 0) {
        for (int dir = 0; dir < NUMDIRS; ++dir) {
            int nx = 0, ny = 0;
            if (!interior_point_in_dir(x, y, dir, &nx, &ny))
                continue;
            for (a_unit *victim : stack_of(nx, ny))
                if (alive(victim))
                    detonation_hit_unit(victim, uu_detonation_damage_adj(T, victim->type), unit);
        }
    }
    // Terrain uses point_in_dir where the units above use interior_point_in_dir; damage_terrain_at
    // itself drops a point outside the area.
    if (max_t_detonate_effect_range > 0) {
        for (int dir = 0; dir < NUMDIRS; ++dir) {
            int nx = 0, ny = 0;
            if (point_in_dir(x, y, dir, &nx, &ny))
                damage_terrain_at(T, nx, ny);
        }
    }
    // One walk serves both ranges, so each part tests its own limit again. Distances 0 and 1 are
    // skipped, having been dealt with above.
    const int r = std::max(max_u_detonate_effect_range, max_t_detonate_effect_range);
    if (r > 1) {
        movewalk::cells_within(x, y, r, [&](int cx, int cy) {
            const int d = distance(x, y, cx, cy);
            if (d >= 2 && max_u_detonate_effect_range >= d) {
                std::vector<a_unit *> here;
                movewalk::stack_units(cx, cy, [&](a_unit *v) { add_with_occupants(v, here); });
                for (a_unit *victim : here) {
                    if (!alive(victim) || uu_detonation_range(T, victim->type) < d)
                        continue;
                    // Damage falls with the square of the distance and is kept in hundredths, so
                    // that the division does not lose the fraction: an adjacent damage of 10 at
                    // distance 3 gives 1000 / 9 = 111, which prob_fraction turns into whole
                    // points.
                    int share = uu_detonation_damage_adj(T, victim->type) * 100 / (d * d);
                    int damage = prob_fraction(share);
                    detonation_hit_unit(victim, damage, unit);
                }
            }
            if (d >= 2 && max_t_detonate_effect_range >= d)
                damage_terrain_at(T, cx, cy);
            return true;
        });
    }
    play_movies(-1);
    // Pairs with begin_detonation, so a new return added between the two has to call it as well.
    combat_detail::end_detonation();
    return 1;
}

int prep_detonate_action(a_unit *unit, a_unit *unit2, int x, int y, int z)
{
    return prepare_action(unit, unit2, ACTION_DETONATE, {x, y, z});
}

// Here unit pays the action points and unit2 goes off; the two may differ. The cost comes from
// unit2's type, and one of 0 or less means that the type cannot be detonated by an action.
int check_detonate_action(a_unit *unit, a_unit *unit2, int x, int y, int)
{
    if (unit == nullptr || unit2 == nullptr || !in_play(unit) || !in_play(unit2)
        || !inside_area(x, y))
        return H_ACTION_ERROR;
    const int acp = u_acp_to_detonate(unit2->type);
    if (acp <= 0)
        return H_CANNOT_DO;
    if (distance(unit2->x, unit2->y, x, y) > 1)
        return H_TOO_FAR;
    if (!has_enough_acp(unit, acp))
        return H_INSUFFICIENT_ACP;
    return H_ACTION_OK;
}

// Relies on check_detonate_action having passed, since neither unit is tested for null here.
int do_detonate_action(a_unit *unit, a_unit *unit2, int x, int y, int z)
{
    // Read before the blast, which may leave unit2 wrecked as another type.
    const int acp = u_acp_to_detonate(unit2->type);
    // Taken before anything goes off, so that the commitment below covers just what this action
    // sets off.
    const int mark = detonation_mark(), depth = detonation_depth();
    detonate_unit(unit2, x, y, z);
    // The range is filled in by detonate_unit, so it has to be read after that call.
    reckon_damage_around(x, y, max_u_detonate_effect_range);
    // With a range of 0 the line above covers the target cell alone, while unit2 may stand one
    // cell away with its own cost still pending.
    if (alive(unit2))
        reckon_damage_around(unit2->x, unit2->y, 0);
    commit_detonations_since(mark, depth);
    use_up_acp(unit, acp);
    return H_ACTION_DONE;
}
