// What an advanced builder run by the machine, or building automatically,
// does next: its plan type from what it sees around it, and the unit type
// drawn by the worth that the plan type calls for.
#include <vector>

#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "rules/capture.h"
#include "text/nlang.h"
#include "turns/advanced.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

// What the builder's side sees within the builder's tactical range.
struct a_survey {
    int own = 0;
    int own_advanced = 0;
    int own_colonizers = 0;
    int enemies = 0;
    int unexplored = 0;
};

// Units that are neither the side's own nor an enemy's are counted nowhere. A negative tactical
// range visits no cell, so all counts stay zero and the choice of plan moves on to the colonizing
// test.
a_survey survey_around(a_unit *unit)
{
    a_side *side = unit->side;
    a_survey s;
    for_each_cell_within(unit->x, unit->y, u_ai_tactical_range(unit->type), [&](int x, int y) {
        // With see_all set the unexplored count stays zero, which rules out the exploratory plan.
        if (!side->see_all && !side_knows_terrain(side, x, y))
            ++s.unexplored;
        for (a_unit *top = unit_at(x, y); top != nullptr; top = top->nexthere) {
            walk_unit_and_occupants(top, [&](a_unit *u) {
                if (!in_play(u) || !completed(u) || !side_sees_image(side, u))
                    return;
                if (u->side == side) {
                    ++s.own;
                    // An advanced type that also has colonizer worth is counted once, as advanced,
                    // so the sum tested in choose_plan_type does not hold it twice.
                    if (u_advanced(u->type))
                        ++s.own_advanced;
                    else if (u_colonizer_worth(u->type) != 0)
                        ++s.own_colonizers;
                } else if (enemy_side(side, u->side)) {
                    ++s.enemies;
                }
            });
        }
    });
    return s;
}

// Facilities among the unit's occupants at every depth.
int facilities_inside(a_unit *unit)
{
    int n = 0;
    walk_unit_and_occupants(unit, [&](a_unit *u) {
        if (u != unit && u_facility(u->type))
            ++n;
    });
    return n;
}

// The first test that holds decides, so the order is the priority: defence, then visible enemies,
// unexplored cells, expansion, and last a draw between attack and facilities. Each step also asks
// whether the side can build units for that plan. The side is used unchecked, so the caller must
// have ruled out null.
int choose_plan_type(a_unit *unit)
{
    a_side *side = unit->side;
    const int t = unit->type;
    const int facilities = facilities_inside(unit);
    if (!defended_by_occupants(unit) && can_build_defenders(side, t))
        return PLAN_DEFENSIVE;
    a_survey s = survey_around(unit);
    if (s.enemies > 0 && can_build_attackers(side, t))
        return PLAN_OFFENSIVE;
    if (s.unexplored > 0 && can_build_explorers(side, t))
        return PLAN_EXPLORATORY;
    // Four advanced units and two colonizers make 6 and still call for colonizing; five and two
    // make 7 and go on to the draw.
    if (s.own_advanced + s.own_colonizers < 7 && can_build_colonizers(side, t))
        return PLAN_COLONIZING;
    int r = xrandom(257);
    // Facilities are built only on an odd draw with room left for them: a maximum of 4 with 4
    // already inside fails the test, and the builder turns to attack, or to the random plan if it
    // has no attackers to build.
    if (r % 2 == 0 || u_facility_total_max(t) <= facilities || !can_build_facilities(side, t))
        return can_build_attackers(side, t) ? PLAN_OFFENSIVE : PLAN_RANDOM;
    return PLAN_IMPROVING;
}

bool liquid_cell(int x, int y)
{
    // The tests run in this order because terrain_at may be asked only once the terrain layer
    // exists and the cell lies in the area.
    return area.terrain != nullptr && in_area(x, y) && t_liquid(terrain_at(x, y));
}

bool has_liquid_neighbour(int x, int y)
{
    for (int dir = 0; dir < NUMDIRS; ++dir) {
        int nx = 0, ny = 0;
        if (point_in_dir(x, y, dir, &nx, &ny) && liquid_cell(nx, ny))
            return true;
    }
    return false;
}

// The weight of an eligible type for the builder's plan type.  Near an
// enemy the offensive plan draws a 50 percent chance for every type and
// takes the siege worth whichever way it falls.
int plan_weight(int plan, int i, int builder, bool enemy)
{
    switch (plan) {
    case PLAN_DEFENSIVE:
        // A type that cannot defend the builder from inside weighs nothing here, however high its
        // defensive worth.
        return u_defensive_worth(i) * (occ_can_defend_transport(i, builder) ? 1 : 0);
    case PLAN_EXPLORATORY:
        return u_explorer_worth(i);
    case PLAN_OFFENSIVE:
        if (enemy) {
            probability(50);
            return u_siege_worth(i);
        }
        return u_offensive_worth(i);
    case PLAN_COLONIZING:
        return u_colonizer_worth(i);
    case PLAN_IMPROVING:
        return u_facility_worth(i);
    case PLAN_RANDOM:
        return u_random_worth(i);
    default:
        return 0;
    }
}

}  // namespace

// A lone liquid cell ringed by land does not count, since a ship built there could go nowhere; two
// adjoining liquid cells are enough.
bool has_water_access(const a_unit *unit)
{
    if (liquid_cell(unit->x, unit->y) && has_liquid_neighbour(unit->x, unit->y))
        return true;
    for (int dir = 0; dir < NUMDIRS; ++dir) {
        int nx = 0, ny = 0;
        if (point_in_dir(unit->x, unit->y, dir, &nx, &ny) && liquid_cell(nx, ny)
            && has_liquid_neighbour(nx, ny))
            return true;
    }
    return false;
}

// The test is wider than the survey's: it takes sides that are merely not trusted, and units not
// yet completed. Once one is found the remaining cells are still visited, but the flag makes each
// visit end at once.
bool enemy_near(a_unit *unit)
{
    a_side *side = unit->side;
    bool found = false;
    for_each_cell_within(unit->x, unit->y, u_ai_tactical_range(unit->type), [&](int x, int y) {
        for (a_unit *top = unit_at(x, y); top != nullptr && !found; top = top->nexthere) {
            walk_unit_and_occupants(top, [&](a_unit *u) {
                if (!found && alive(u) && u_advanced(u->type) && !trusted_side(side, u->side)
                    && side_sees_image(side, u))
                    found = true;
            });
        }
    });
    return found;
}

bool eligible_build_type(a_unit *unit, int u, bool water)
{
    a_side *side = unit->side;
    // A side without a canbuild table has no limit of its own on types.
    if (side != nullptr && side->canbuild != nullptr && !side->canbuild[u])
        return false;
    if (uu_acp_to_create(unit->type, u) <= 0)
        return false;
    // A type that cannot move must fit inside the builder.
    if (u_speed(u) <= 0 && !type_can_occupy(u, unit))
        return false;
    // Only a type that moves by water alone depends on the water flag; one that also flies or goes
    // by land passes without it.
    return !u_naval_mobile(u) || water || u_air_mobile(u) || u_ground_mobile(u);
}

void pick_advanced_unit_plan(a_unit *unit)
{
    if (unit == nullptr || unit->side == nullptr || unit->type < 0 || unit->type >= numutypes)
        return;
    if (unit->plan == nullptr)
        init_unit_plan(unit);
    set_unit_plan_type(unit->side, unit, choose_plan_type(unit));
}

int choose_type_to_build(a_unit *unit)
{
    if (unit == nullptr || unit->side == nullptr || unit->type < 0 || unit->type >= numutypes)
        return -1;
    a_side *side = unit->side;
    std::vector<int> weights(numutypes, 0);
    // This comes before the plan is read below, because it may create the plan and sets the type
    // that the weights depend on.
    pick_advanced_unit_plan(unit);
    const bool water = has_water_access(unit);
    const bool enemy = enemy_near(unit);
    // Without a plan, PLAN_NONE gives each type weight 0 and the choice falls back to random
    // worth.
    const int plan = unit->plan != nullptr ? unit->plan->type : PLAN_NONE;
    std::vector<bool> eligible(numutypes, false);
    bool any = false;
    for (int i = 0; i < numutypes; ++i) {
        // Eligibility is kept apart from the weight so that the fallback can draw among types the
        // plan gave no weight.
        eligible[i] = eligible_build_type(unit, i, water);
        if (!eligible[i])
            continue;
        int w = plan_weight(plan, i, unit->type, enemy);
        weights[i] = w < 1 ? 0 : w;
        any = any || weights[i] > 0;
    }
    if (!any)
        for (int i = 0; i < numutypes; ++i)
            if (eligible[i])
                weights[i] = u_random_worth(i) < 1 ? 0 : u_random_worth(i);
    int type = select_by_weight(weights.data(), numutypes);
    // An index outside the type table means that no type was drawn; the builder then waits in
    // reserve.
    if (type >= 0 && type < numutypes) {
        set_build_task(unit, type, 1, 0, 0);
        return type;
    }
    set_unit_reserve(side, unit, 1, 0);
    notify(side, "%s unable to pick build task, waiting one turn.", unit_handle(side, unit));
    return -1;
}
