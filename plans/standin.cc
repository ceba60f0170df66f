// Stand-ins for the plans and tasks, behind plans/plans.h.
#include "plans/plans.h"

#include "plans/plan.h"
#include "plans/task.h"
#include "world/unit.h"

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
