// Advanced units at turn start (production, conversion, storage, growth and
// starvation), the treasury moves they make, and the construction step of
// builders that need no action points.
#include "turns/advanced.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "rules/actions.h"
#include "rules/create.h"
#include "text/nlang.h"
#include "turns/run.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

// The materials whose conversion into themselves was warned about.
std::vector<bool> self_conversion_warned;



// Run by the machine: its side has no display, or its plan is under the
// control of the side's machine player.
bool machine_run(const a_unit *unit)
{
    if (!side_has_display(unit->side))
        return true;
    return unit->plan != nullptr && unit->plan->aicontrol && side_has_ai(unit->side);
}

// Alive, in the interior and complete: an occupant that counts.
bool counts(const a_unit *unit)
{
    return in_play(unit) && completed(unit);
}

int16_t stock16(int64_t value) { return saturated<int16_t>(value); }

void add_to_treasury(a_side *side, int m, int64_t amount)
{
    side->treasury[m] = saturated<int32_t>(int64_t{side->treasury[m]} + amount);
}

// Step 3 to 4 of the turn: the unit's production of every material, summed
// in 64 bits, before it is stored.
void compute_production(a_unit *unit, std::vector<int64_t> &prod)
{
    const int id = unit->id;
    if (area.user != nullptr)
        for_each_cell_within(unit->x, unit->y, unit->reach, [&](int x, int y) {
            if (user_at(x, y) != id)
                return;
            for (int m = 0; m < nummtypes; ++m)
                prod[m] += production_at(x, y, m);
        });
    a_side *side = unit->side;
    const int16_t *known = side != nullptr ? side->advances_done : nullptr;
    for (int m = 0; m < nummtypes; ++m) {
        for (a_unit *occ = unit->occupant; occ != nullptr; occ = occ->nexthere)
            if (counts(occ))
                prod[m] += um_occ_add_production(occ->type, m);
        if (known != nullptr)
            for (int a = 0; a < numatypes; ++a)
                if (known[a] == -2)
                    prod[m] += am_adv_add_production(a, m);
        for (a_unit *occ = unit->occupant; occ != nullptr; occ = occ->nexthere)
            if (counts(occ))
                prod[m] = um_occ_mult_production(occ->type, m) * prod[m] / 100;
        if (known != nullptr)
            for (int a = 0; a < numatypes; ++a)
                if (known[a] == -2)
                    prod[m] = am_adv_mult_production(a, m) * prod[m] / 100;
        convert_production(side, prod.data(), m);
    }
}

// Step 5: production into the stocks, the excess into the treasury as far
// as "treasury-size" allows; the rest is lost.
void store_production(a_unit *unit)
{
    a_side *side = unit->side;
    for (int m = 0; m < nummtypes; ++m) {
        int64_t storage = um_storage_x(unit->type, m);
        int64_t stock = unit->supply[m];
        int64_t made = unit->production[m];
        if (made > storage - stock) {
            int64_t excess = made - (storage - stock);
            unit->supply[m] = stock16(storage);
            if (side_has_treasury(side, m) && um_gives_to_treasury(unit->type, m)) {
                int64_t room = int64_t{g_treasury_size()} - side->treasury[m];
                int64_t spill = std::max<int64_t>(0, std::min(excess, room));
                add_to_treasury(side, m, spill);
            }
        } else {
            unit->supply[m] = stock16(stock + made);
        }
    }
}

// Step 7: every side looks again at the cell of a unit whose size changed.
void show_size_change(a_unit *unit)
{
    const int x = unit->x, y = unit->y;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (side->see_all) {
            if (side_has_display(side))
                update_cell_display(side, x, y, 1);
        } else if (side_sees_unit(side, unit)
                   || (unit->tracking & side_bit(side_number(side))) != 0
                   || side_coverage_at(side, x, y) > 0) {
            see_cell(side, x, y);
        }
    }
}

void run_advanced_unit(a_unit *unit)
{
    if (unit->size <= 0)
        unit->size = 1;
    const int old_size = unit->size;
    if (nummtypes == 0)
        return;
    allocate_used_cells(unit);
    if (!alive(unit) || unit->production == nullptr || unit->supply == nullptr)
        return;
    std::vector<int64_t> prod(nummtypes, 0);
    compute_production(unit, prod);
    for (int m = 0; m < nummtypes; ++m)
        unit->production[m] = stock16(prod[m]);
    store_production(unit);
    run_unit_growth(unit);
    if (in_play(unit) && unit->size != old_size) {
        allocate_used_cells(unit);
        show_size_change(unit);
    }
}

// Whether the unit's occupants hold a complete living one of type t.
bool has_occupant_of_type(const a_unit *unit, int t)
{
    for (const a_unit *occ = unit->occupant; occ != nullptr; occ = occ->nexthere)
        if (occ->type == t && counts(occ))
            return true;
    return false;
}

// Steps 1 and 2 of growth: a missing advance or occupant caps the size.
bool growth_blocked(a_unit *unit)
{
    a_side *side = unit->side;
    const int u = unit->type;
    if (side != nullptr && side->advances_done != nullptr) {
        for (int a = 0; a < numatypes; ++a) {
            if (side->advances_done[a] != -2 && ua_size_limit_without_adv(u, a) <= unit->size) {
                notify(side, "%s needs %s advance to grow in size.", unit_handle(side, unit),
                       a_type_name(a));
                return true;
            }
        }
    }
    for (int t = 0; t < numutypes; ++t) {
        if (uu_size_limit_without_occ(u, t) <= unit->size && !has_occupant_of_type(unit, t)) {
            notify(side, "%s needs a %s to grow in size.", unit_handle(side, unit),
                   u_type_name(t));
            return true;
        }
    }
    return false;
}

// The treasury moves: the amount of m the unit takes (positive) or gives.
int64_t treasury_take_amount(const a_unit *unit, int m)
{
    int64_t room = int64_t{um_storage_x(unit->type, m)} - unit->supply[m];
    return std::max<int64_t>(0, std::min<int64_t>(unit->side->treasury[m], room));
}

int64_t treasury_give_amount(const a_unit *unit, int m)
{
    int64_t room = int64_t{g_treasury_size()} - unit->side->treasury[m];
    return std::max<int64_t>(0, std::min<int64_t>(unit->supply[m], room));
}

// Human-played: its side has a display and its plan is not run by the
// side's machine player.
bool human_played(const a_unit *unit) { return !machine_run(unit); }

// A unit's stock of m; a unit without stocks holds none.
int64_t stock_of(const a_unit *unit, int m)
{
    return unit->supply != nullptr ? unit->supply[m] : 0;
}

// Step 3 of the construction step: answers false (and sets buildingdone)
// when the stocks do not cover what this run uses.  What it takes is
// recorded in paid, one entry per material, so that a run that comes to
// nothing can give it back.  With no materials there is nothing to cover.
bool pay_for_run(a_unit *unit, a_unit *building, int type, std::vector<int> &paid)
{
    std::fill(paid.begin(), paid.end(), 0);
    const bool creating = building == nullptr || completed(building);
    if (!creating) {
        bool per_cp = false;
        for (int m = 0; m < nummtypes; ++m)
            per_cp = per_cp || um_consumption_per_cp(type, m) > 0;
        if (!per_cp)
            return true;
    }
    auto need = [&](int m) {
        return creating ? um_consumption_on_creation(type, m) : um_consumption_per_cp(type, m);
    };
    for (int m = 0; m < nummtypes; ++m) {
        if (stock_of(unit, m) < need(m)) {
            unit->buildingdone = 1;
            return false;
        }
    }
    if (unit->supply == nullptr)
        return true;
    for (int m = 0; m < nummtypes; ++m) {
        const int16_t before = unit->supply[m];
        unit->supply[m] = stock16(int64_t{before} - need(m));
        paid[m] = before - unit->supply[m];
    }
    return true;
}

// Gives back what pay_for_run took in the run.
void refund_run(a_unit *unit, const std::vector<int> &paid)
{
    if (unit->supply == nullptr)
        return;
    for (int m = 0; m < nummtypes; ++m)
        unit->supply[m] = stock16(int64_t{unit->supply[m]} + paid[m]);
}

// Step 5: the action the task prepared; false when it failed and ended the
// step.
bool execute_prepared_action(a_unit *unit)
{
    a_action action = unit->act->nextaction;
    unit->act->nextaction.type = ACTION_NONE;
    int result = execute_action(unit, &action);
    if (result != H_ACTION_ERROR)
        return true;
    if (Debug)
        debug_printf("Action %s failed for %s. Clearing the task agenda.\n",
                     action_desig(&action), unit_desig(unit));
    clear_task_agenda(unit);
    if (human_played(unit) && !unit->autobuild)
        set_waiting_for_tasks(unit, 1);
    unit->buildingdone = 1;
    return false;
}

// The runs of the construction step, until one ends it.  Every run is
// used up whatever its task answers, so a builder makes at most size runs
// a turn; a run whose task neither prepared an action nor made a unit
// ends the step and takes nothing.
void construction_runs(a_unit *unit)
{
    int runs = unit->size;
    std::vector<int> paid(static_cast<size_t>(nummtypes), 0);
    while (runs > 0 && alive(unit)) {
        a_task *task = unit->plan != nullptr ? unit->plan->tasks : nullptr;
        a_unit *building = nullptr;
        int type = -1;
        if (task != nullptr) {
            building = find_unit(task->args[1]);
            type = task->args[0];
        }
        if (task == nullptr || task->type != TASK_BUILD || task->args[2] >= task->args[3]) {
            a_unit *target = incomplete_build_target(unit);
            if (target != nullptr) {
                resume_build_task(unit, target, 1, 0, 0);
                if (DebugM)
                    debugm_printf("run_construction: %s resumes building %s.\n",
                                  unit_desig(unit), unit_desig(target));
                building = target;
                type = target->type;
            } else if (human_played(unit) && !unit->autobuild) {
                clear_task_agenda(unit);
                set_waiting_for_tasks(unit, 1);
                return;
            } else {
                type = choose_type_to_build(unit);
                building = nullptr;
            }
        }
        if (type < 0 || type >= numutypes)
            return;
        if (--runs <= 0)
            unit->buildingdone = 1;
        if (!pay_for_run(unit, building, type, paid))
            return;
        const int32_t ids_before = nextid;
        int outcome = execute_task(unit);
        if (outcome == TASK_FAILED || outcome == TASK_UNKNOWN) {
            if (Debug)
                debug_printf("Task %s failed for %s!\n",
                             task_desig(unit->plan != nullptr ? unit->plan->tasks : nullptr),
                             unit_desig(unit));
            unit->buildingdone = 1;
            return;
        }
        const bool prepared = unit->act != nullptr && unit->act->nextaction.type != ACTION_NONE;
        if (!prepared && nextid == ids_before) {
            refund_run(unit, paid);
            unit->buildingdone = 1;
            return;
        }
        if (prepared && outcome != TASK_IS_COMPLETE && !execute_prepared_action(unit))
            return;
    }
    // A task may have set a new build order in the last run; the runs of
    // this turn are spent all the same.
    if (runs <= 0)
        unit->buildingdone = 1;
}

}  // namespace

void convert_production(a_side *side, int64_t *prod, int m)
{
    if (side == nullptr || side->c_rates == nullptr || prod[m] <= 0)
        return;
    std::vector<int> targets;
    int64_t total = 0;
    for (int k = 0; k < nummtypes; ++k) {
        if (mm_conversion(m, k) <= 0 || side->c_rates[k] <= 0)
            continue;
        if (k == m) {
            if (self_conversion_warned.size() < static_cast<size_t>(nummtypes))
                self_conversion_warned.resize(nummtypes, false);
            if (!self_conversion_warned[m]) {
                self_conversion_warned[m] = true;
                run_warning("Material %s converts into itself, ignoring that", m_type_name(m));
            }
            continue;
        }
        targets.push_back(k);
        total += side->c_rates[k];
    }
    if (targets.empty())
        return;
    // Each round adds every target's rate to its accumulator and turns one
    // unit into each target whose accumulator reached the total; after
    // total rounds the accumulators are back at 0 with rate units turned
    // into each target.  Whole cycles are taken at once while the
    // production lasts through them; the rest goes round by round.
    int64_t cycles = prod[m] / total;
    if (cycles > 0) {
        for (int k : targets)
            prod[k] += cycles * side->c_rates[k];
        prod[m] -= cycles * total;
    }
    std::vector<int64_t> acc(nummtypes, 0);
    while (prod[m] > 0) {
        for (int k : targets)
            acc[k] += side->c_rates[k];
        for (int k = 0; k < nummtypes && prod[m] > 0; ++k) {
            if (acc[k] >= total) {
                acc[k] -= total;
                ++prod[k];
                --prod[m];
            }
        }
    }
}

void run_advanced_units()
{
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (unit->type < 0 || unit->type >= numutypes || !u_advanced(unit->type))
            continue;
        if (!counts(unit))
            continue;
        run_advanced_unit(unit);
    }
}

void run_unit_growth(a_unit *unit)
{
    if (unit == nullptr || unit->supply == nullptr)
        return;
    a_side *side = unit->side;
    if (growth_blocked(unit))
        return;
    take_from_treasury(unit);
    bool starving = false;
    for (int m = 0; m < nummtypes; ++m) {
        int64_t left = int64_t{unit->supply[m]}
                       - int64_t{um_consumption_per_size(unit->type, m)} * unit->size;
        if (left < 0) {
            left = 0;
            starving = true;
        }
        unit->supply[m] = stock16(left);
    }
    if (starving) {
        --unit->size;
        if (unit->size <= 0) {
            give_to_treasury(unit);
            notify(side, "%s is no more. The people starved to death.", unit_handle(side, unit));
            kill_unit(unit, H_UNIT_STARVED);
        } else {
            notify(side, "The people in %s are starving!", unit_handle(side, unit));
        }
        return;
    }
    take_from_treasury(unit);
    bool enough = true;
    for (int m = 0; m < nummtypes; ++m)
        if (unit->supply[m] < int64_t{um_consumption_to_grow(unit->type, m)} * unit->size)
            enough = false;
    if (enough) {
        for (int m = 0; m < nummtypes; ++m)
            unit->supply[m] = stock16(int64_t{unit->supply[m]}
                                      - int64_t{um_consumption_to_grow(unit->type, m)} * unit->size);
        unit->size = saturated<int16_t>(int64_t{unit->size} + 1);
        notify(side, "%s prospers and reaches size %d.", unit_handle(side, unit), unit->size);
    }
    give_to_treasury(unit);
}

void take_from_treasury(a_unit *unit)
{
    if (unit == nullptr || unit->side == nullptr || unit->supply == nullptr)
        return;
    for (int m = 0; m < nummtypes; ++m) {
        if (!side_has_treasury(unit->side, m) || !um_takes_from_treasury(unit->type, m))
            continue;
        int64_t amount = treasury_take_amount(unit, m);
        add_to_treasury(unit->side, m, -amount);
        unit->supply[m] = stock16(unit->supply[m] + amount);
    }
}

void give_to_treasury(a_unit *unit)
{
    if (unit == nullptr || unit->side == nullptr || unit->supply == nullptr)
        return;
    for (int m = 0; m < nummtypes; ++m) {
        if (!side_has_treasury(unit->side, m) || !um_gives_to_treasury(unit->type, m))
            continue;
        int64_t amount = treasury_give_amount(unit, m);
        unit->supply[m] = stock16(unit->supply[m] - amount);
        add_to_treasury(unit->side, m, amount);
    }
}

void run_construction(a_unit *unit)
{
    if (unit == nullptr || unit->type < 0 || unit->type >= numutypes)
        return;
    a_side *side = unit->side;
    if (side == indepside && !g_indepside_can_build())
        return;
    if (machine_run(unit) || unit->autoplan) {
        int type = unit->plan != nullptr ? unit->plan->type : PLAN_NONE;
        if (type == PLAN_NONE || type == PLAN_PASSIVE)
            pick_advanced_unit_plan(unit);
    }
    take_from_treasury(unit);
    construction_runs(unit);
    give_to_treasury(unit);
    update_unit_acp_display(side, unit, 1);
    gamestatesafe = 0;
}

void run_people() {}

void reset_advanced()
{
    std::vector<bool>().swap(self_conversion_warned);
}
