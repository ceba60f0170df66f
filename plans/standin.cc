// Stand-ins for the plans and tasks, behind plans/plans.h.
#include "plans/plans.h"

#include <cctype>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "core/frontend.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/util.h"
#include "gdl/read.h"
#include "plans/plan.h"
#include "plans/task.h"
#include "text/nlang.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

// Replaced by the plan code's init_unit_plan.  The unit keeps one plan
// record, cleared each time.
void init_unit_plan(a_unit *unit)
{
    a_plan *plan = unit->plan != nullptr ? unit->plan : allocate_plan();
    release_goal(plan->goal);
    release_goal(plan->formation);
    *plan = a_plan{};
    unit->plan = plan;
    plan->type = PLAN_PASSIVE;
    plan->creation_turn = static_cast<int16_t>(g_turn());
    plan->aicontrol = 1;
    plan->supply_alarm = 1;
}

// Replaced by the plan code's free_plan.
void free_plan(a_unit *unit)
{
    release_plan(unit->plan);
    unit->plan = nullptr;
}

// Replaced by the supply planning's own: for now never.
int past_halfway_point(a_unit *) { return 0; }

// Replaced by the plan code's wake_unit: the plan's sleep and reserve end,
// and the occupants' too when asked.
void wake_unit(a_side *side, a_unit *unit, int wakeocc)
{
    if (unit == nullptr || !in_play(unit)) {
        run_warning("Attempted to wake an invalid unit.");
        return;
    }
    if (unit->plan != nullptr) {
        unit->plan->asleep = 0;
        unit->plan->reserve = 0;
        update_unit_display(side, unit, 1);
    }
    if (wakeocc)
        for (a_unit *occ = unit->occupant; occ != nullptr; occ = occ->nexthere)
            wake_unit(side, occ, wakeocc);
}

// Replaced by the plan code's selectively_wake_unit: an occupant wakes only
// when its transport lets it.
void selectively_wake_unit(a_side *, a_unit *unit, int, int wakeocc)
{
    if (unit == nullptr || !in_play(unit)) {
        run_warning("Attempted to wake an invalid unit.");
        return;
    }
    if (unit->transport == nullptr
        || uu_can_recursively_wake(unit->transport->type, unit->type) != 0)
        wake_unit(unit->side, unit, wakeocc);
}

int taskexecs = 0;

// Replaced by the plan code's execute_plan.
int execute_plan(a_unit *) { return 0; }

// Replaced by the standing orders' own.
int execute_standing_order(a_unit *, int) { return 0; }

// Replaced by the formation code's own.
int move_into_formation(a_unit *) { return 0; }

// Replaced by the plan code's set_waiting_for_tasks.
void set_waiting_for_tasks(a_unit *unit, int flag)
{
    if (unit != nullptr && unit->plan != nullptr)
        unit->plan->waitingfortasks = static_cast<int16_t>(flag != 0);
}

// Replaced by the plan code's clear_task_outcome.
void clear_task_outcome(a_unit *unit)
{
    if (unit != nullptr && unit->plan != nullptr)
        unit->plan->last_task_outcome = TASK_UNKNOWN;
}

// Replaced by the plan code's set_unit_plan_type.
void set_unit_plan_type(a_unit *unit, int type)
{
    if (unit != nullptr && unit->plan != nullptr && type >= 0 && type < NUMPLANTYPES)
        unit->plan->type = type;
}

// Replaced by the task execution: for now no task gets done.
int execute_task(a_unit *)
{
    ++taskexecs;
    return TASK_UNKNOWN;
}

// Replaced by the plan code's clear_task_agenda: the tasks go back to the
// free list.
void clear_task_agenda(a_unit *unit)
{
    if (unit == nullptr || unit->plan == nullptr)
        return;
    a_task *task = unit->plan->tasks;
    while (task != nullptr) {
        a_task *next = task->next;
        task->next = freetasks;
        freetasks = task;
        task = next;
    }
    unit->plan->tasks = nullptr;
}

// Replaced by the plan code's set_unit_reserve: for now the unit's own
// flag only.
void set_unit_reserve(a_side *, a_unit *unit, int flag, int)
{
    if (unit != nullptr && unit->plan != nullptr)
        unit->plan->reserve = static_cast<int16_t>(flag != 0);
}

// Replaced by the plan code's plan_desig.
const char *plan_desig(a_plan *plan)
{
    return plan != nullptr ? "<plan>" : "no plan";
}
