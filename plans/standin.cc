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

// Replaced by the victim search: nothing is ever found yet.
int ai_victim_here(int, int, int *) { return 0; }
int rate_victim(a_unit_view *, int, int) { return 0; }
int choose_damage_method(int, int) { return 0; }
int occupants_rating(a_unit_view *, int, int, int) { return 0; }
int worth_shaking_occupants(a_unit *, a_unit_view *, int) { return 0; }
int threat_ratio(a_unit *, int) { return 0; }
int best_capture_chance(int, a_side *) { return 0; }
int find_alternate_hit_target(a_unit *, a_task *, int *, int *) { return 0; }
int alternate_target_here(int, int) { return 0; }
int victim_x = 0;
int victim_y = 0;
int victim_rating = 0;
int victim_utype = 0;
int victim_sidenum = 0;
int victim_occstatus = 0;
int victim_flags = 0;
int victim_dmgtypes = 0;
