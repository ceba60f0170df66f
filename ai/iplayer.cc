// The player for independent units.
#include "ai/iplayer.h"

#include "ai/mplayer_internal.h"
#include "plans/plan.h"
#include "world/unit.h"

void iplayer_decide_plan(a_side *side, a_unit *unit)
{
    if (unit == nullptr || unit->plan == nullptr)
        return;
    if (unit->plan->type == PLAN_NONE || unit->plan->type == PLAN_PASSIVE)
        decide_unit_role(side, unit, false);
}

int iplayer_adjust_plan(a_side *side, a_unit *unit) { return adjust_unit_plan(side, unit, false); }

void iplayer_react_to_task_result(a_side *side, a_unit *unit, a_task *task, int outcome)
{
    react_to_failed_task(side, unit, task, outcome, false);
}
