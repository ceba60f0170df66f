// Stand-ins for the plans and tasks, behind plans/plans.h.
#include "plans/plans.h"

#include "plans/plan.h"
#include "plans/task.h"
#include "world/unit.h"

// Replaced by the plan code's execute_plan: for now one run of the current
// task when there is one.
int execute_plan(a_unit *unit)
{
    if (unit == nullptr || unit->plan == nullptr || unit->plan->tasks == nullptr)
        return 0;
    execute_task(unit);
    return 1;
}

