// A unit looking after itself before its plan does anything else: low
// stocks of what it consumes, low ammunition and heavy damage, fixed where
// it stands or by setting out for a unit that supplies or repairs it.  The
// thresholds come from the doctrine of the unit's side for its type.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/nearby.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/supplier_index.h"
#include "plans/task.h"
#include "rules/rules.h"
#include "setup/init.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

// The doctrine the unit's side holds for its type, or null.
const a_doctrine *doctrine_of(const a_unit *unit) { return doctrine_for(unit->side, unit->type); }

int percent_of(const a_unit *unit, int16_t a_doctrine::*field, int fallback)
{
    const a_doctrine *doctrine = doctrine_of(unit);
    return doctrine != nullptr ? doctrine->*field : fallback;
}

int stock(const a_unit *unit, int m) { return unit->supply != nullptr ? unit->supply[m] : 0; }

// The part of the storage at or below which a stock is low.  The factors
// are 16-bit, so the product fits an int.
int threshold(int u, int m, int percent) { return um_storage_x(u, m) * percent / 100; }

bool consumes(int u, int m) { return um_base_consumption(u, m) > 0 || um_consumption_per_move(u, m) > 0; }

bool is_ammo(int u, int m) { return um_consumption_per_attack(u, m) > 0; }

// The lowest material of the kind that the unit can store and holds at or
// below the doctrine's share of its storage; -1 for none.
int first_low(a_unit *unit, bool (*kind)(int, int), int16_t a_doctrine::*field, int fallback)
{
    if (unit == nullptr || !is_unit_type(unit->type))
        return -1;
    const int u = unit->type;
    const int percent = percent_of(unit, field, fallback);
    for (int m = 0; m < nummtypes; ++m)
        if (kind(u, m) && um_storage_x(u, m) > 0 && stock(unit, m) <= threshold(u, m, percent))
            return m;
    return -1;
}

bool can_act_on_own(a_unit *unit) { return unit != nullptr && unit->plan != nullptr && is_unit_type(unit->type); }

// The end of every pre-check that ran a task: a failure empties the agenda
// and lets the plan step go on.
int took_step(a_unit *unit, int outcome)
{
    if (outcome == TASK_FAILED) {
        clear_task_agenda(unit);
        clear_task_outcome(unit);
        return 0;
    }
    return 1;
}

int run_first_task(a_unit *unit) { return took_step(unit, execute_task(unit)); }

// The low-stock pre-check for the material that low_one finds.
int check_low(a_unit *unit, int (*low_one)(a_unit *))
{
    if (!can_act_on_own(unit))
        return 0;
    const int m = low_one(unit);
    if (m < 0)
        return 0;
    if (check_extract_action(unit, unit, unit->x, unit->y, m, 1) == H_ACTION_OK) {
        set_resupply_task(unit, m);
        return run_first_task(unit);
    }
    if (u_speed(unit->type) <= 0)
        return 0;
    const a_task *task = unit->plan->tasks;
    const bool on_its_way =
        task != nullptr
        && ((task->type == TASK_MOVE_TO && supplier_at(unit, task->args[0], task->args[1], m))
            || (task->type == TASK_RESUPPLY && task->args[0] == m));
    if (on_its_way)
        return run_first_task(unit);
    if (!can_be_resupplied(unit, m))
        return 0;
    if (debugm_on())
        debugm_printf("%s low on %s, looking for source\n", unit_desig(unit), m_type_name(m));
    set_resupply_task(unit, m);
    return run_first_task(unit);
}

// What the first repairing candidate in reach says, for a unit of type t at
// (x, y); the candidate repairs within range cells of itself.
int candidate_reachable(int t, a_unit *repairer, int range)
{
    const int rt = repairer->type, rx = repairer->x, ry = repairer->y;
    const bool enters = type_can_occupy_empty_type(t, rt) != 0;
    if (range < 0 && !enters)
        return 0;
    if (range == 0 && !(type_survives_in_cell(t, rx, ry) && type_can_occupy_cell(t, rx, ry)) && !enters)
        return 0;
    if (range > 0) {
        int fx = 0, fy = 0;
        return search_around(rx, ry, range, direct_access_to, &fx, &fy, 1) ? 1 : 0;
    }
    return direct_access_to(rx, ry) ? 1 : 0;
}

}  // namespace

int low_on_supplies_one(a_unit *unit)
{
    return first_low(unit, consumes, &a_doctrine::resupply_percent, default_resupply_percent);
}

int low_on_ammo_one(a_unit *unit)
{
    return first_low(unit, is_ammo, &a_doctrine::rearm_percent, default_rearm_percent);
}

int past_halfway_point(a_unit *unit)
{
    if (unit == nullptr || !is_unit_type(unit->type) || unit->transport != nullptr)
        return 0;
    const int u = unit->type;
    const int percent = percent_of(unit, &a_doctrine::resupply_percent, default_resupply_percent);
    for (int m = 0; m < nummtypes; ++m)
        if (consumes(u, m) && stock(unit, m) <= threshold(u, m, percent))
            return 1;
    return 0;
}

int can_be_resupplied(a_unit *unit, int m)
{
    if (unit == nullptr || !is_unit_type(unit->type) || m < 0 || m >= nummtypes)
        return 0;
    const int r = real_operating_range_best(unit);
    tmpunit = unit;
    // Every test is a plain reading, so which supplier is met first does
    // not matter: they are found from the index of the units that could
    // take the unit aboard, or from the cells around where those hold
    // fewer units.  Whether the unit's type fits in an empty unit of the
    // supplier's type is asked first: few types can take it.  The other
    // tests go cheapest first.
    const int u = unit->type;
    auto supplies = [&](a_unit *supplier) {
        return is_unit_type(supplier->type) && fits_in_empty_type(u, supplier->type)
               && stock(supplier, m) > 0
               && distance(unit->x, unit->y, supplier->x, supplier->y) <= r
               && in_play(supplier) && completed(supplier) && unit_trusts_unit(supplier, unit)
               && direct_access_to(supplier->x, supplier->y);
    };
    const a_supplier_groups &near = possible_supplier_groups(unit);
    if (near.units < box_cell_count(unit->x, unit->y, r)) {
        for (const std::vector<a_unit *> *group : near.groups)
            for (a_unit *supplier : *group)
                if (supplies(supplier))
                    return 1;
        return 0;
    }
    if (box_walk_pays(unit->x, unit->y, r))
        return walk_units_in_box(unit->x, unit->y, r, [&](a_unit *it) { return !supplies(it); })
                   ? 0
                   : 1;
    for (a_unit *supplier = unitlist; supplier != nullptr; supplier = supplier->unitlist_next)
        if (supplies(supplier))
            return 1;
    return 0;
}

int supplier_at(a_unit *unit, int x, int y, int m)
{
    if (unit == nullptr || !in_area(x, y) || m < 0 || m >= nummtypes)
        return 0;
    for (a_unit *it = unit_at(x, y); it != nullptr; it = it->nexthere) {
        if (it != unit && unit_trusts_unit(it, unit) && stock(it, m) > 0
            && um_outlength(it->type, m) >= 0)
            return 1;
    }
    return 0;
}

int repair_source_reachable(a_unit *unit)
{
    if (unit == nullptr || !is_unit_type(unit->type))
        return 0;
    const int t = unit->type;
    if (will_be_auto_repaired == nullptr || will_be_auto_repaired[t] == 0)
        return 0;
    const int r = real_operating_range_best(unit);
    tmpunit = unit;
    // Every test of a candidate only reads, the cheapest first.
    auto candidate = [unit, t, r](a_unit *repairer, int *range) {
        if (!is_unit_type(repairer->type) || uu_auto_repair(repairer->type, t) <= 0)
            return false;
        *range = uu_auto_repair_range(repairer->type, t);
        return distance(unit->x, unit->y, repairer->x, repairer->y)
                   <= int64_t{r} + std::max(*range, 0)
               && in_play(repairer) && completed(repairer) && unit_trusts_unit(repairer, unit);
    };
    a_unit *first = nullptr;
    int first_range = 0, range = 0;
    const int64_t q = int64_t{r} + widest_repair_range(t);
    if (box_walk_pays(unit->x, unit->y, q)) {
        // Every candidate stands in the box; the newest comes first in
        // unitlist.
        uint64_t first_place = 0;
        walk_units_in_box(unit->x, unit->y, q, [&](a_unit *repairer) {
            if (candidate(repairer, &range)) {
                const uint64_t place = unit_list_place(repairer);
                if (first == nullptr || place > first_place) {
                    first = repairer;
                    first_place = place;
                    first_range = range;
                }
            }
            return true;
        });
    } else {
        for (a_unit *repairer = unitlist; repairer != nullptr && first == nullptr;
             repairer = repairer->unitlist_next)
            if (candidate(repairer, &range)) {
                first = repairer;
                first_range = range;
            }
    }
    return first != nullptr ? candidate_reachable(t, first, first_range) : 0;
}

int repairer_at(a_unit *unit, int x, int y)
{
    if (unit == nullptr || !is_unit_type(unit->type) || !in_area(x, y))
        return 0;
    const int t = unit->type;
    bool found = false;
    for (a_unit *top = unit_at(x, y); top != nullptr && !found; top = top->nexthere)
        walk_unit_and_occupants(top, [&](a_unit *it) {
            if (!found && it != unit && unit_trusts_unit(it, unit) && uu_auto_repair(it->type, t) > 0)
                found = true;
        });
    return found ? 1 : 0;
}

int check_low_supplies(a_unit *unit) { return check_low(unit, low_on_supplies_one); }

int check_low_ammo(a_unit *unit) { return check_low(unit, low_on_ammo_one); }

int check_repair_needed(a_unit *unit)
{
    if (!can_act_on_own(unit))
        return 0;
    const int u = unit->type;
    const int percent = percent_of(unit, &a_doctrine::repair_percent, default_repair_percent);
    if (unit->hp >= u_hp_max(u) * percent / 100)
        return 0;
    if (check_repair_action(unit, unit, unit) == H_ACTION_OK) {
        set_repair_task(unit);
        return run_first_task(unit);
    }
    if (u_speed(u) <= 0)
        return 0;
    if (u_hp_recovery(u) > 0) {
        set_repair_task(unit);
        return run_first_task(unit);
    }
    if (!repair_source_reachable(unit))
        return 0;
    const a_task *task = unit->plan->tasks;
    const bool on_its_way =
        task != nullptr
        && (task->type == TASK_REPAIR
            || (task->type == TASK_MOVE_TO && repairer_at(unit, task->args[0], task->args[1])));
    if (!on_its_way) {
        if (debugm_on())
            debugm_printf("%s badly damaged, looking for repairs\n", unit_desig(unit));
        set_repair_task(unit);
    }
    return run_first_task(unit);
}
