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

// Replaced by exploration, colony sites and the builders' support: nothing
// is ever given yet.
int search_for_exploration_cell(a_unit *, int) { return 0; }
int exploration_cell_here(int, int) { return 0; }
int seen_passable_neighbour(int, int, a_side *, int) { return 0; }
void walk_randomly(a_unit *) {}
int follow_occupant_wishes(a_unit *) { return 0; }
int build_base_for_self(a_unit *) { return 0; }
void plan_offense(a_unit *) {}
void plan_colonize(a_unit *) {}
void plan_explorer(a_unit *) {}
int good_colony_site(int, int) { return 0; }
int est_completion_time(a_unit *, int) { return -1; }
int build_turns(int, int) { return -1; }
