// Stand-ins for the plans and tasks, behind plans/plans.h.
#include "plans/plans.h"

#include "plans/task.h"
#include "world/world.h"

// Replaced by the service tasks' own: for now every cell of the area.
int direct_access_to(int x, int y) { return in_area(x, y) ? 1 : 0; }

int taskexecs = 0;

// Replaced by the plan code's execute_plan.
int execute_plan(a_unit *) { return 0; }

// Replaced by the standing orders' own.
int execute_standing_order(a_unit *, int) { return 0; }

// Replaced by the formation code's own.
int move_into_formation(a_unit *) { return 0; }

// Replaced by the task execution: for now no task gets done.
int execute_task(a_unit *)
{
    ++taskexecs;
    return TASK_UNKNOWN;
}
