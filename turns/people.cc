// Self-builds, temperature damage, the people's side and the people limit.
#include "turns/people.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/frontend.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "rules/create.h"
#include "rules/rules.h"
#include "text/nlang.h"
#include "turns/run.h"
#include "turns/run2.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

// Runs four processes of the turn: units that add to their own construction, damage by
// temperature, cells whose people go over to the side of units present, and the cut of people
// above a terrain's limit. Each scans the type tables once to set its flag, then returns if the
// rules or the map layers leave it nothing to do. The first two walk unitlist, the other two the
// cells of the area. A change of the people's side also adjusts the coverage counts of the sides
// concerned, so the two must stay in step.
short any_self_builds = -1;
short any_environment_effects = -1;
short any_people_max = -1;
int any_people_side_changes = -1;
short *any_people_surrenders = nullptr;

namespace {

// A table entry without a list may be a null pointer or lispnil, and both count as absent.
bool has_list(a_obj *list) { return list != nullptr && list != lispnil; }

bool valid_type(const a_unit *unit) { return unit->type >= 0 && unit->type < numutypes; }

// Calls fn(x, y) for every cell of the area, column by column.
template <typename Fn> void for_each_area_cell(Fn fn)
{
    // Callers that draw chances depend on this fixed order of cells to get the same results from
    // the same generator state.
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y)
            if (in_area(x, y))
                fn(x, y);
}

// Moves the side's count of watchers of the cell by delta.
void add_coverage(a_side *side, int x, int y, int delta)
{
    // Sides without a coverage layer are passed over, so callers may loop over the whole sidelist.
    if (side->coverage == nullptr || !in_area(x, y))
        return;
    int16_t &count = side->coverage[cell_index(x, y)];
    // The sum is made in 64 bits and held within the 16-bit field, so a count at 32767 stays there
    // instead of wrapping to a negative one.
    count = saturated<int16_t>(int64_t{count} + delta);
}

}  // namespace

// ---- Self-builds ----

void run_self_builds()
{
    if (any_self_builds < 0) {
        any_self_builds = 0;
        for (int u = 0; u < numutypes; ++u)
            if (u_cp_per_self_build(u) > 0)
                any_self_builds = 1;
        if (Debug)
            debug_printf("Any self builds: %d\n", any_self_builds);
    }
    if (!any_self_builds)
        return;
    if (Debug)
        debug_printf("Running self builds\n");
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (!in_play(unit))
            continue;
        const int u = unit->type;
        const int step = u_cp_per_self_build(u);
        // A unit builds itself only once it has reached the self-build threshold and while it is
        // short of its full cp.
        if (unit->cp >= u_cp(u) || step <= 0 || unit->cp < u_cp_to_self_build(u))
            continue;
        // Read before cp is raised, since afterwards it could not be told whether this step
        // completed the unit.
        const bool was_complete = completed(unit);
        // The last step is cut to what is missing: 18 cp with a step of 5 and a full count of 20
        // gives 20, not 23.
        unit->cp = static_cast<int16_t>(std::min(unit->cp + step, static_cast<int>(u_cp(u))));
        // A unit complete already (one of several parts) is not completed
        // a second time: that would give it its vision again.
        if (completed(unit) && !was_complete)
            make_unit_complete(unit);
        else
            update_unit_display(unit->side, unit, 1);
    }
}

// ---- The temperature ----

void run_environment_effects()
{
    if (any_environment_effects < 0) {
        any_environment_effects = 0;
        for (int u = 0; u < numutypes; ++u)
            if (has_list(u_temp_attrition(u)))
                any_environment_effects = 1;
        if (Debug)
            debug_printf("Any environment effects: %d\n", any_environment_effects);
    }
    if (!any_environment_effects || area.temperatures == nullptr)
        return;
    if (Debug)
        debug_printf("Running environmental effects\n");
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (!in_play(unit) || !completed(unit))
            continue;
        a_obj *list = u_temp_attrition(unit->type);
        if (!has_list(list))
            continue;
        // Only the transport directly around the unit can protect it; one further out is not
        // consulted.
        if (unit->transport != nullptr && valid_type(unit->transport)
            && uu_temp_protect(unit->transport->type, unit->type) != 0)
            continue;
        int value = 0;
        // A nonzero result means that the list gave no value for this temperature, which then
        // counts as harmless.
        if (interpolate_in_list(temperature_at(unit->x, unit->y), list, &value) != 0)
            value = 0;
        temperature_damage(unit, value);
    }
}

void temperature_damage(a_unit *unit, int value)
{
    const int loss = prob_fraction(value);
    // The loss is rolled before it is compared, so the same value may kill a weak unit on one turn
    // and spare it on another.
    if (loss < unit->hp) {
        if (loss < 1)
            return;
        notify(unit->side, "%s loses %d HP due to the temperature", unit_handle(unit->side, unit),
               loss);
        // Both counts fall by the same loss, so damage already pending in hp2 is kept: hp 10 and
        // hp2 7 with a loss of 3 become 7 and 4.
        unit->hp = static_cast<int16_t>(unit->hp - loss);
        unit->hp2 = saturated<int16_t>(int64_t{unit->hp2} - loss);
        update_unit_display(unit->side, unit, 1);
    } else {
        // The occupants must be seen to while their transport still exists, so this comes before
        // the kill.
        rescue_occupants(unit);
        kill_unit(unit, H_UNIT_DIED_FROM_TEMPERATURE);
    }
}

// ---- The people's side ----

void run_people_side_changes()
{
    if (any_people_side_changes < 0) {
        any_people_side_changes = 0;
        for (int u = 0; u < numutypes; ++u)
            for (int t = 0; t < numttypes; ++t)
                if (ut_people_surrender(u, t) > 0)
                    any_people_side_changes = 1;
        if (Debug)
            debug_printf("Any people side changes: %d\n", any_people_side_changes);
    }
    if (!any_people_side_changes || area.people_sides == nullptr)
        return;
    // The per-type table is made apart from the flag, the first time the map has a layer of
    // people's sides. If the allocation fails the pointer stays null, and the next run tries
    // again.
    if (any_people_surrenders == nullptr) {
        // At least one element is asked for, because calloc of size 0 may return null and would
        // look like a failure.
        const size_t n = static_cast<size_t>(std::max<int>(1, numutypes));
        any_people_surrenders = static_cast<short *>(calloc(n, sizeof(short)));
        if (any_people_surrenders == nullptr)
            return;
        for (int u = 0; u < numutypes; ++u)
            for (int t = 0; t < numttypes; ++t)
                if (ut_people_surrender(u, t) > 0)
                    any_people_surrenders[u] = 1;
    }
    if (Debug)
        debug_printf("Running people side changes\n");
    for_each_area_cell([](int x, int y) {
        // Every unit of the stack gets its own roll, so the people may change sides more than once
        // in a turn, and the last successful change stands. Occupants are not in the nexthere
        // chain and have no influence.
        for (a_unit *unit = unit_at(x, y); unit != nullptr; unit = unit->nexthere) {
            if (!valid_type(unit) || any_people_surrenders[unit->type] != 1)
                continue;
            if (probability(people_surrender_chance(unit->type, x, y)))
                change_people_side_around(x, y, unit->type, unit->side);
        }
    });
}

int people_surrender_chance(int u, int x, int y)
{
    int64_t chance = ut_people_surrender(u, terrain_at(x, y));
    if (area.material != nullptr) {
        // Each kind of people present scales the chance by its percentage, whatever its amount. A
        // terrain chance of 50 with kinds at 80 and 50 gives 40, then 20; fractions are dropped at
        // every step.
        for (int m = 0; m < nummtypes; ++m)
            if (m_people(m) > 0 && cell_material_defined(m) && material_at(x, y, m) > 0)
                chance = chance * um_people_surrender(u, m) / 100;
    }
    return static_cast<int>(std::clamp<int64_t>(chance, INT32_MIN, INT32_MAX));
}

void change_people_side_around(int x, int y, int, a_side *side)
{
    if (side == nullptr || area.people_sides == nullptr)
        return;
    const int p = people_side_at(x, y);
    // A cell that belongs to no side stays that way, and one already held by this side needs no
    // work.
    if (p == NOSIDE_CELL || p == side_number(side))
        return;
    // The old side is looked up before the cell is overwritten, as it is needed again for the
    // coverage below.
    a_side *old = side_n(p);
    // People are not taken from a side that the new one trusts.
    if (trusted_side(side, old))
        return;
    set_people_side_at(x, y, side_number(side));
    // The new watchers are counted before the redraw, so the display is updated with their
    // coverage already in place.
    for (a_side *s = sidelist; s != nullptr; s = s->next)
        if (trusted_side(side, s))
            add_coverage(s, x, y, 1);
    update_cell_display_all_sides(x, y, UPDATE_CELL_CONTENTS | UPDATE_CELL_NEIGHBOURS);
    for (a_side *s = sidelist; s != nullptr; s = s->next) {
        if (trusted_side(side, s) || !(s == old || trusted_side(old, s)))
            continue;
        add_coverage(s, x, y, -1);
        update_cell_display(s, x, y, UPDATE_CELL_COVERAGE);
    }
}

void update_cell_display_all_sides(int x, int y, int flags)
{
    // A side that neither sees everything nor knows the terrain gets no redraw, which would
    // concern a cell it has not discovered.
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side->ingame && (side->see_all || side_knows_terrain(side, x, y)))
            update_cell_display(side, x, y, flags);
}

// ---- The people limit ----

void run_people_limits()
{
    if (any_people_max < 0) {
        any_people_max = 0;
        // A limit of 0 is a real limit that allows no people; only negative values mean unlimited.
        for (int t = 0; t < numttypes; ++t)
            if (t_people_max(t) >= 0)
                any_people_max = 1;
        if (Debug)
            debug_printf("Any people max: %d\n", any_people_max);
    }
    if (!any_people_max || area.material == nullptr)
        return;
    if (Debug)
        debug_printf("Running people limits\n");
    for_each_area_cell([](int x, int y) {
        const int64_t most = t_people_max(terrain_at(x, y));
        if (most < 0)
            return;
        // The count in full width: many kinds of people may pass what an
        // int holds.
        int64_t n = 0;
        for (int m = 0; m < nummtypes; ++m)
            if (cell_material_defined(m))
                n += int64_t{material_at(x, y, m)} * m_people(m);
        if (n <= most)
            return;
        // All kinds shrink by one whole percentage, rounded down so that the result never passes
        // the limit. With a limit of 500 and 1200 people, r is 41, and a single kind of 1200
        // counting one each falls to 492. The divisor is above 0 here, since n exceeds a limit
        // that is not negative.
        const int64_t r = most * 100 / n;
        for (int m = 0; m < nummtypes; ++m) {
            if (m_people(m) <= 0 || !cell_material_defined(m))
                continue;
            const int amount = material_at(x, y, m);
            if (amount > 0)
                set_material_at(x, y, m, static_cast<int>(r * amount / 100));
        }
    });
}

void reset_people()
{
    any_self_builds = -1;
    any_environment_effects = -1;
    any_people_max = -1;
    any_people_side_changes = -1;
    // The table's length follows numutypes, so it is dropped and made anew for the types then in
    // force. Freeing a null pointer does nothing, so a reset before the first run works too.
    free(any_people_surrenders);
    any_people_surrenders = nullptr;
}
