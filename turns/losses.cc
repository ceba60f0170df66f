// The processes that take things away between turns: the units of sides
// that have lost the game, accidental detonations, the report of unspent
// action points, the materials that people and cells use up, the base
// consumption of units, and starvation.
//
// Chances here are in hundredths of a percent, rolled as xrandom(10000)
// below the chance; units are visited in the order of the unit list and
// cells column by column, so that every copy of a game draws the same
// numbers.  Amounts are worked out in 64 bits and stored within their
// 16-bit (stocks, cell amounts) or 32-bit (treasuries) fields.
#include "turns/losses.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/frontend.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "rules/capture.h"
#include "rules/combat.h"
#include "rules/create.h"
#include "rules/material.h"
#include "rules/rules.h"
#include "turns/hazards.h"
#include "turns/run.h"
#include "turns/run2.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

short any_lost_vanish = -1;
short any_lost_wreck = -1;
short any_lost_surrender = -1;
short any_lost_revolt = -1;
short any_detonation_accidents = -1;
short any_people_consumption = -1;
short any_cell_consumption = -1;
short any_unit_base_consumption = -1;
short any_unit_starvation = -1;

namespace {

// Per unit type, 1 when some "lost-surrender-chance" entry of the type is
// above 0; made with any_lost_surrender.
std::vector<unsigned char> surrendering_types;

bool chance_in_10000(int chance)
{
    return xrandom(10000) < chance;
}

bool side_has_lost(const a_side *side)
{
    return side != nullptr && !side->ingame && side->status < 0;
}

// A lazy flag's value, written to the debug output when a line is given.
short flag_of(bool any, const char *line)
{
    short flag = any ? 1 : 0;
    if (line != nullptr && Debug)
        debug_printf(line, flag);
    return flag;
}

template <typename Pred> bool any_unit_type(Pred pred)
{
    for (int u = 0; u < numutypes; ++u)
        if (pred(u))
            return true;
    return false;
}

template <typename Pred> bool any_pair(int n1, int n2, Pred pred)
{
    for (int i = 0; i < n1; ++i)
        for (int j = 0; j < n2; ++j)
            if (pred(i, j))
                return true;
    return false;
}

void compute_lost_flags()
{
    if (any_lost_vanish >= 0)
        return;
    any_lost_vanish = flag_of(any_unit_type([](int u) { return u_lost_vanish(u) > 0; }), nullptr);
    any_lost_wreck = flag_of(any_unit_type([](int u) { return u_lost_wreck(u) > 0; }), nullptr);
    any_lost_revolt = flag_of(any_unit_type([](int u) { return u_lost_revolt(u) > 0; }), nullptr);
    surrendering_types.assign(static_cast<size_t>(std::max<int>(numutypes, 0)), 0);
    bool any = false;
    for (int u = 0; u < numutypes; ++u) {
        for (int u2 = 0; u2 < numutypes; ++u2) {
            if (uu_lost_surrender(u, u2) > 0) {
                surrendering_types[static_cast<size_t>(u)] = 1;
                any = true;
                break;
            }
        }
    }
    any_lost_surrender = flag_of(any, nullptr);
}

bool cell_layers_exist()
{
    for (int m = 0; m < nummtypes; ++m)
        if (cell_material_defined(m))
            return true;
    return false;
}

// A unit the lost unit may surrender to: in play, of another side, with a
// chance above 0, and seen.
bool surrender_candidate(a_unit *unit, a_unit *other)
{
    return in_play(other) && other->side != unit->side
           && uu_lost_surrender(unit->type, other->type) > 0 && surrender_visible(unit, other);
}

}  // namespace

// ---- Units of sides that have lost ----

void maybe_lost_surrender_to(a_unit *unit, a_unit *other)
{
    if (chance_in_10000(uu_lost_surrender(unit->type, other->type)))
        capture_unit(other, unit, H_UNIT_SURRENDERED);
}

void try_lost_surrender(a_unit *unit)
{
    a_side *const side = unit->side;
    // Once the unit has gone over (or is gone) it is no longer a lost
    // unit, and a later candidate could be one of its old side's.
    auto still_lost = [unit, side] { return unit->side == side && in_play(unit); };
    auto try_stack = [&](int x, int y) {
        for (a_unit *other = unit_at(x, y); other != nullptr && still_lost();) {
            a_unit *next = other->nexthere;
            if (surrender_candidate(unit, other))
                maybe_lost_surrender_to(unit, other);
            other = next;
        }
    };
    const int x = unit->x, y = unit->y;
    try_stack(x, y);
    for (int dir = 0; dir < NUMDIRS && still_lost(); ++dir) {
        int nx = 0, ny = 0;
        if (interior_point_in_dir(x, y, dir, &nx, &ny))
            try_stack(nx, ny);
    }
}

void run_lost_units()
{
    compute_lost_flags();
    if (!any_lost_vanish && !any_lost_wreck && !any_lost_surrender && !any_lost_revolt)
        return;
    bool any_lost = false;
    for (a_side *side = sidelist; side != nullptr && !any_lost; side = side->next)
        any_lost = side_has_lost(side);
    if (!any_lost)
        return;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        a_side *const side = unit->side;
        if (!side_has_lost(side))
            continue;
        if (in_play(unit) && any_lost_wreck && chance_in_10000(u_lost_wreck(unit->type)))
            wreck_unit(unit, H_UNIT_WRECKED, WRECK_SIDE_LOST, -1, nullptr);
        if (in_play(unit) && any_lost_vanish && chance_in_10000(u_lost_vanish(unit->type)))
            kill_unit(unit, H_UNIT_VANISHED);
        if (!in_play(unit))
            continue;
        if (any_lost_surrender && surrendering_types[static_cast<size_t>(unit->type)])
            try_lost_surrender(unit);
        if (any_lost_revolt && in_play(unit) && unit->side == side
            && chance_in_10000(u_lost_revolt(unit->type)))
            unit_revolt(unit, 1);
    }
}

// ---- Detonation accidents ----

void run_detonation_accidents()
{
    if (any_detonation_accidents < 0)
        any_detonation_accidents =
            flag_of(any_pair(numutypes, numttypes,
                             [](int u, int t) { return ut_detonation_accident(u, t) > 0; }),
                    "Any detonation accidents: %d\n");
    if (!any_detonation_accidents)
        return;
    if (Debug)
        debug_printf("Running detonation accidents\n");
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (!in_play(unit) || !completed(unit))
            continue;
        const int x = unit->x, y = unit->y;
        if (!chance_in_10000(ut_detonation_accident(unit->type, terrain_at(x, y))))
            continue;
        // The damage of detonations this one sets off in turn is committed
        // too, as after a detonate action.
        const int mark = detonation_mark(), depth = detonation_depth();
        detonate_unit(unit, x, y, unit->z);
        reckon_damage_around(x, y, max_u_detonate_effect_range);
        commit_detonations_since(mark, depth);
    }
}

// ---- Unspent action points ----

void run_acp_forfeit()
{
    if (Debug) {
        for (a_side *side = sidelist; side != nullptr; side = side->next) {
            if (side->unithead == nullptr)
                continue;
            int64_t sum = 0;
            for (a_unit *unit = side->unithead->next; unit != nullptr && unit != side->unithead;
                 unit = unit->next)
                if (in_play(unit) && completed(unit) && unit->act != nullptr && unit->act->acp > 0)
                    sum += unit->act->acp;
            if (sum > 0)
                debug_printf("%s forfeited %d acp overall.\n", side_desig(side),
                             saturated<int32_t>(sum));
        }
    }
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        update_side_display_all_sides(side, 1);
}

// ---- Consumption by people and cells ----

void run_people_consumption()
{
    if (any_people_consumption < 0)
        any_people_consumption =
            flag_of(any_pair(nummtypes, nummtypes,
                             [](int p, int m) { return mm_people_consumption(p, m) > 0; }),
                    "Any consumption by people: %d\n");
    if (!any_people_consumption || !cell_layers_exist())
        return;
    if (Debug)
        debug_printf("Running people consumption\n");
    for (int p = 0; p < nummtypes; ++p) {
        if (!cell_material_defined(p))
            continue;
        for (int m = 0; m < nummtypes; ++m) {
            const int use = mm_people_consumption(p, m);
            if (!cell_material_defined(m) || use <= 0)
                continue;
            for (int x = 0; x < area.width; ++x) {
                for (int y = 0; y < area.height; ++y) {
                    if (!in_area(x, y))
                        continue;
                    const int have = material_at(x, y, m);
                    if (have >= use) {
                        set_material_at(x, y, m, have - use);
                        continue;
                    }
                    set_material_at(x, y, m, 0);
                    // Each exhausted pair may change the terrain again.
                    const int newt = roll_exhaustion_type(terrain_at(x, y), m);
                    if (newt != -1)
                        change_terrain_type(x, y, newt);
                }
            }
        }
    }
}

void run_cell_consumption()
{
    if (any_cell_consumption < 0)
        any_cell_consumption =
            flag_of(any_pair(numttypes, nummtypes,
                             [](int t, int m) { return tm_consumption(t, m) > 0; }),
                    "Any consumption by cells: %d\n");
    if (!any_cell_consumption || !cell_layers_exist())
        return;
    if (Debug)
        debug_printf("Running cell consumption\n");
    for (int x = 0; x < area.width; ++x) {
        for (int y = 0; y < area.height; ++y) {
            if (!in_area(x, y))
                continue;
            const int t = terrain_at(x, y);
            // At most one change of terrain per cell and turn: the first
            // exhausted material whose roll succeeds chooses it.
            int chosen = -1;
            for (int m = 0; m < nummtypes; ++m) {
                if (!cell_material_defined(m))
                    continue;
                const int64_t left = int64_t{material_at(x, y, m)} - tm_consumption(t, m);
                if (left >= 0) {
                    set_material_at(x, y, m, static_cast<int>(left));
                    continue;
                }
                set_material_at(x, y, m, 0);
                if (chosen == -1)
                    chosen = roll_exhaustion_type(t, m);
            }
            if (chosen != -1)
                change_terrain_type(x, y, chosen);
        }
    }
}

// ---- Base consumption of units ----

namespace {

// What the unit pays of material m at turn end, before the moves it made
// this turn offset it: its base consumption, reduced inside a transport;
// -1 when it pays nothing at all.
int64_t base_consumption_of(const a_unit *unit, int m)
{
    const int u = unit->type;
    const int base = um_base_consumption(u, m);
    if (base <= 0)
        return -1;
    if (unit->transport == nullptr)
        return base;
    const int as_occupant = um_consumption_as_occupant(u, m);
    if (as_occupant == 0)
        return -1;
    return int64_t{base} * as_occupant / 100;
}

void pay_base_consumption(a_unit *unit, int m)
{
    const int64_t base = base_consumption_of(unit, m);
    if (base < 0)
        return;
    // Only material actually used up by moves offsets the base; a negative
    // entry (which moves never take) offsets nothing.
    const int per_move = std::max(0, static_cast<int>(um_consumption_per_move(unit->type, m)));
    const int64_t moved = unit->act != nullptr ? int64_t{per_move} * unit->act->actualmoves : 0;
    if (moved < base) {
        const int64_t owed = base - moved;
        if (treasury_only(unit, m) && unit->side->treasury[m] >= owed)
            unit->side->treasury[m] = static_cast<int32_t>(unit->side->treasury[m] - owed);
        else
            unit->supply[m] = saturated<int16_t>(int64_t{unit->supply[m]} - owed);
    }
    if (unit->supply[m] < 0)
        unit->supply[m] = 0;
}

}  // namespace

void run_unit_base_consumption()
{
    if (any_unit_base_consumption < 0)
        any_unit_base_consumption =
            flag_of(any_pair(numutypes, nummtypes,
                             [](int u, int m) { return um_base_consumption(u, m) > 0; }),
                    "Any unit base consumption: %d\n");
    if (!any_unit_base_consumption)
        return;
    if (Debug)
        debug_printf("Running unit base consumption\n");
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (!in_play(unit) || !completed(unit) || unit->supply == nullptr)
            continue;
        for (int m = 0; m < nummtypes; ++m)
            pay_base_consumption(unit, m);
        if (alive(unit) && unit->plan != nullptr && !unit->plan->supply_is_low
            && past_halfway_point(unit)) {
            unit->plan->supply_is_low = 1;
            update_unit_display(unit->side, unit, 1);
        }
    }
}

// ---- Starvation ----

bool transport_has_material(const a_unit *unit, int m)
{
    const a_unit *transport = unit->transport;
    return transport != nullptr && transport->supply != nullptr && m >= 0 && m < nummtypes
           && transport->supply[m] > 0;
}

void maybe_starve(a_unit *unit, int partial)
{
    if (unit == nullptr || unit->supply == nullptr || unit->type < 0 || unit->type >= numutypes)
        return;
    int loss = 0;
    for (int m = 0; m < nummtypes; ++m) {
        if (unit->supply[m] > 0 || transport_has_material(unit, m))
            continue;
        const int per_starve = um_hp_per_starve(unit->type, m);
        if (per_starve > 0)
            loss = std::max(loss, prob_fraction(per_starve));
    }
    // After a move (partial 0) only a fatal loss is taken.
    if (loss > 0 && (loss >= unit->hp || partial != 0)) {
        lower_pending_hp(unit, loss);
        damage_unit(unit, DAMAGE_STARVATION, nullptr);
    }
}

void run_unit_starvation()
{
    if (any_unit_starvation < 0)
        any_unit_starvation =
            flag_of(any_pair(numutypes, nummtypes,
                             [](int u, int m) { return um_hp_per_starve(u, m) > 0; }),
                    "Any unit starvation: %d\n");
    if (!any_unit_starvation)
        return;
    if (Debug)
        debug_printf("Running unit starvation\n");
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        if (in_play(unit) && completed(unit))
            maybe_starve(unit, 1);
}

void reset_losses()
{
    any_lost_vanish = -1;
    any_lost_wreck = -1;
    any_lost_surrender = -1;
    any_lost_revolt = -1;
    any_detonation_accidents = -1;
    any_people_consumption = -1;
    any_cell_consumption = -1;
    any_unit_base_consumption = -1;
    any_unit_starvation = -1;
    surrendering_types.clear();
    surrendering_types.shrink_to_fit();
}
