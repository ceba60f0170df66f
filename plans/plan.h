// Unit plans: the plan record and the plan types.  The types are the rows
// of plan.def; their codes, names and count are made from the rows.
#pragma once

#include <cstdint>

#include "plans/task.h"
#include "rules/actions.h"

struct a_goal;
struct a_side;
struct a_unit;

// Plan types, one per row of plan.def; positions in plantypenames.
enum a_plantype {
#define DEF_PLAN(code, name) code,
#include "plans/plan.def"
#undef DEF_PLAN
};

// Number of plan types, one per row.
constexpr int NUMPLANTYPES = 0
#define DEF_PLAN(code, name) +1
#include "plans/plan.def"
#undef DEF_PLAN
    ;

// The plan type names by plan type, then a null entry.
extern const char *const plantypenames[NUMPLANTYPES + 1];

// How a unit that can act behaves when nobody commands it.
struct a_plan {
    int32_t type;               // a_plantype
    int16_t creation_turn;
    int16_t initial_turn;
    int16_t final_turn;
    int16_t asleep;
    int16_t reserve;
    int16_t delayed;
    int16_t waitingfortasks;
    int16_t aicontrol;
    int16_t supply_alarm;
    int16_t supply_is_low;
    int16_t wait_transport;
    a_goal *goal;               // main goal
    a_goal *formation;          // keep-formation goal
    a_task *tasks;              // the agenda; the first task is current
    a_unit *leader;             // unit this one keeps formation with
    a_action last_action;
    int16_t last_action_result;
    a_task last_task;
    int32_t last_task_outcome;  // a_taskoutcome
    int16_t execs_this_turn;
};

// A new zero-filled plan record.  Records are held until release_plan gives
// one back, or release_all_plans (the plans' reset) every one still held,
// each with the goals it holds.
a_plan *allocate_plan();
void release_plan(a_plan *plan);
void release_all_plans();

// The setters.  Each acts for a side, whose display alone is refreshed (a
// null side refreshes nothing).  The flag setters change a plan only when
// the flag differs, and with recurse go on to every occupant, at any depth
// and whether or not the unit itself has a plan.  (set_unit_reserve and
// set_unit_plan_type are in plans/plans.h.)
void set_unit_asleep(a_side *side, a_unit *unit, int flag, int recurse);
// Whether those setters would change anything: the plan type, or the flag
// of the unit or (with recurse) of an occupant at any depth.
bool plan_type_would_change(const a_unit *unit, int type);
bool plan_flag_would_change(int16_t a_plan::*field, const a_unit *unit, int flag, int recurse);
void set_unit_ai_control(a_side *side, a_unit *unit, int flag, int recurse);
// The plan's main goal, or its waiting-for-transport flag; no refresh.  The
// goal the plan held before is released.
void set_unit_main_goal(a_side *side, a_unit *unit, a_goal *goal);
void set_unit_waiting_for_transport(a_side *side, a_unit *unit, int flag);
// Fields of the unit itself, written always, refreshing nothing.
void set_unit_curadvance(a_side *side, a_unit *unit, int advance);
void set_unit_autoplan(a_side *side, a_unit *unit, int flag);
void set_unit_autoresearch(a_side *side, a_unit *unit, int flag);
void set_unit_autobuild(a_side *side, a_unit *unit, int flag);
void set_unit_buildingdone(a_side *side, a_unit *unit, int count);

// Marks an in-play unit with a plan to act after the others this turn; the
// value is not read.
void delay_unit(a_unit *unit, int value);
// Wakes every unit directly in the stacks within radius of (x, y) that the
// side controls (occupants only through wakeocc).
void wake_area(a_side *side, int x, int y, int radius, int wakeocc);

// Puts the unit into formation with the leader at offset (x, y), straying
// at most dist, with the flexibility flex; a null leader ends the
// formation.
void set_formation(a_unit *unit, a_unit *leader, int x, int y, int dist, int flex);

// The agenda.  pop_task gives the current task back to the pool;
// task_is_in_agenda answers 1 when some task of the agenda matches, and
// tasks_match compares types and the six arguments, not the counters.
void pop_task(a_plan *plan);
int task_is_in_agenda(a_plan *plan, a_task *task);
int tasks_match(a_task *task1, a_task *task2);

// Back to a Passive plan with no agenda, goals, leader or flags, and the
// machine players asked to plan again.
void force_replan(a_unit *unit);

// Every plan record and the plan text's buffer as at process start.
void reset_plan_records();

// Looking after supplies, ammunition and damage.  A stock at or below the
// doctrine's share of the storage is low (resupply 50, rearm 20 and repair
// 35 percent without a doctrine).  low_on_supplies_one and low_on_ammo_one
// answer the lowest material that the unit's type consumes (respectively
// fires) and can store and that is low, or -1.
constexpr int default_resupply_percent = 50;
constexpr int default_rearm_percent = 20;
constexpr int default_repair_percent = 35;
int low_on_supplies_one(a_unit *unit);
int low_on_ammo_one(a_unit *unit);
// Some unit in play and complete, in unitlist order, trusts the unit, holds
// some of m, stands where the unit gets directly, within its operating
// range, and could take it as an occupant.
int can_be_resupplied(a_unit *unit, int m);
// A unit of the stack at (x, y) (not its occupants), other than the unit,
// trusts it, holds some of m and may hand m out.
int supplier_at(a_unit *unit, int x, int y, int m);
// The first unit of unitlist that repairs the unit's type within reach
// decides whether the unit can get to it; 0 before it is known which types
// are repaired.
int repair_source_reachable(a_unit *unit);
// A unit at (x, y), at any depth, other than the unit, trusts it and
// repairs its type.
int repairer_at(a_unit *unit, int x, int y);
// The plan step's pre-checks: 1 when they ran a task that did not fail
// (the step is taken), 0 when the step goes on.  A failed task leaves the
// agenda empty and the outcome cleared.
int check_low_supplies(a_unit *unit);
int check_low_ammo(a_unit *unit);
int check_repair_needed(a_unit *unit);

// The victim search.  The searching unit is tmpunit; the best candidate of
// the current search is kept below (victim_rating above 0: one was found).
// victim_flags: bit 1 capturable, bit 2 its occupants can be shaken out,
// bit 4 its type has an encounter result.  victim_dmgtypes: bit 1 attack,
// bit 2 fire.
extern int victim_x, victim_y, victim_rating, victim_utype, victim_sidenum;
extern int victim_occstatus, victim_flags, victim_dmgtypes;
enum { VICTIM_CAPTURABLE = 1, VICTIM_SHAKEABLE = 2, VICTIM_ENCOUNTER = 4 };
// The victim globals as at process start.
void reset_victims();
struct a_unit_view;
// The cell test of the search: rates the side's views at (x, y) and keeps
// the best; counts each improvement in *counter.  Always answers 0.
int ai_victim_here(int x, int y, int *counter);
// The ring search around (x0, y0) for tmpunit's victims:
// limited_search_around(x0, y0, dist, ai_victim_here, ..., 1, limit),
// with the same visits of cells holding views, in the same order, and the
// same draws, but finding those cells by the side's marks instead of
// asking at every cell of the rings.  The plain search serves where the
// marks cannot tell.
void victim_ring_search(int x0, int y0, int dist, int limit);
int rate_victim(a_unit_view *view, int occ, int flags);
// 1 attack, 2 fire, 0 neither.
int choose_damage_method(int ut, int vt);
int occupants_rating(a_unit_view *view, int occ, int flags, int methods);
int worth_shaking_occupants(a_unit *unit, a_unit_view *view, int occ);
int threat_ratio(a_unit *unit, int vt);
int best_capture_chance(int vt, a_side *vs);
// 1 with the cell in (*x, *y) when the hit task's target is seen nearby.
int find_alternate_hit_target(a_unit *unit, a_task *task, int *x, int *y);
int alternate_target_here(int x, int y);

// Exploration, colony sites and builders' support.
int search_for_exploration_cell(a_unit *unit, int range);
int exploration_cell_here(int x, int y);
// The search of search_for_exploration_cell, without its task: 1 and the
// cell when found.  Sets tmpunit and tmpside to the unit.
int find_exploration_cell(a_unit *unit, int range, int *x, int *y);
int seen_passable_neighbour(int x, int y, a_side *side, int u);
void walk_randomly(a_unit *unit);
int follow_occupant_wishes(a_unit *transport);
// The first type the unit's type can create that would be complete at once
// (and the side may build) or that it can build on; -1 for none.
int type_to_build_for_self(a_unit *unit, a_side *side);
int build_base_for_self(a_unit *unit);
void plan_offense(a_unit *unit);
void plan_colonize(a_unit *unit);
void plan_explorer(a_unit *unit);
int good_colony_site(int x, int y);
// Turns for the unit to build one of the type, -1 when it cannot.
int est_completion_time(a_unit *unit, int u);
int build_turns(int builder_type, int u);
// The colony-site test's scratch sums as at process start.
void reset_explore();

// One step of each plan type.
void execute_passive_plan(a_unit *unit);
void execute_defensive_plan(a_unit *unit);
void execute_exploratory_plan(a_unit *unit);
void execute_offensive_plan(a_unit *unit);
void execute_colonizing_plan(a_unit *unit);
void execute_improving_plan(a_unit *unit);
void execute_random_plan(a_unit *unit);
// One random value per argument letter from letters[first], at most ten
// letters and never past the n entries of args.
void make_plausible_random_args(const char *letters, int first, int32_t *args, int n,
                                a_unit *unit);
