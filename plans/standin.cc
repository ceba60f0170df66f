// Stand-ins for the plans and tasks, behind plans/plans.h.
#include "plans/plans.h"

#include "plans/task.h"

// Replaced by the supply planning's own: for now never.
int past_halfway_point(a_unit *) { return 0; }

int taskexecs = 0;

// Replaced by the plan code's execute_plan.
int execute_plan(a_unit *) { return 0; }

// Replaced by the task execution: for now no task gets done.
int execute_task(a_unit *)
{
    ++taskexecs;
    return TASK_UNKNOWN;
}
