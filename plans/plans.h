// Plan and task services that the rest of the engine calls.
#pragma once

#include <cstdint>

struct a_plan;
struct a_side;
struct a_task;
struct a_unit;

// Hit-unit and capture tasks made or put on an agenda: a unit gains such
// a task only as this count grows.
extern uint64_t strike_tasks_made;
// Takes a record from the free list (refilled 100 at a time), sets its type
// and clears the rest.
a_task *create_task(int type);
// "{NAME ARGS x EXEC fail RETRY}" in a 255-byte buffer, "no task" for none.
const char *task_desig(a_task *task);
// Gives a unit that can act (acp per turn, or acp-independent) a fresh
// Passive plan, its old plan's agenda and goals given back; a unit that
// cannot act loses its plan.
void init_unit_plan(a_unit *unit);
// Gives back the unit's agenda and plan record; the caller clears the
// unit's plan field.
void free_plan(a_unit *unit);
// The first of the unit's plausible, ranked directions toward (x, y) whose
// next cell its side believes it can be put into; -1 for none.  The last
// number is not used.
int choose_move_direction(a_unit *unit, int x, int y, int range);
// The one or two directions leading from the unit toward (x, y) (with
// their two flanking directions when strict is 0 and the cell is farther
// than 1), kept when test accepts them and ordered by order; either may be
// null.  Answers the count written to dirs (room for four), or -1 when the
// unit stands at (x, y).
typedef int (*move_dir_test_fn)(a_unit *unit, int dir);
typedef void (*move_dir_order_fn)(a_unit *unit, int *dirs, int n);
int choose_move_dirs(a_unit *unit, int x, int y, int strict, move_dir_test_fn test,
                     move_dir_order_fn order, int *dirs);
// 1 when moving the unit that way is worth trying.
int plausible_move_dir(a_unit *unit, int dir);
// Orders a list of directions, best first: a stable sort by
// compare_directions, then a coin flip between the first two when they
// compare equal.  Touches no shared scratch state.
void sort_directions(a_unit *unit, int *dirs, int n);
// Negative when the unit's step in direction first is better than one in
// direction second, positive when worse, 0 when neither: the cheaper move,
// then the more productive, costlier to leave, riskier and more visible
// terrain, then people of another side who would surrender, then control
// by another side.
int compare_directions(a_unit *unit, int first, int second);
// The unit, outside any transport, holds at most its resupply share of some
// material it uses.
int past_halfway_point(a_unit *unit);
// Gives the unit a disband task.
void set_disband_task(a_unit *unit);
// Reads a task from a typed text into a new record: "nil" or "nothing" give
// no task; otherwise a task keyword and its arguments.  Answers the rest of
// the text, or null (after telling the side) for what it cannot read.
const char *parse_task(a_side *side, const char *text, a_task **task);
// Wakes a unit and maybe its occupants.
void wake_unit(a_side *side, a_unit *unit, int wakeocc);
void selectively_wake_unit(a_side *side, a_unit *unit, int flag, int wakeocc);

// Task executions in the current run pass: the pass clears it, task
// execution counts it, the machine players read it.
extern int taskexecs;
// One step of the unit's plan by its plan type; answers 1 when a step ran
// (or the unit went into reserve for running too often that turn), 0 for a
// unit not in play or incomplete, asleep or in reserve.
int execute_plan(a_unit *unit);
// With add 0, 1 when a standing order of the unit's side matches the unit;
// with add 1 the order's task also goes to the front of its agenda.  The
// first matching order decides: 0 when its task is already on the agenda.
int execute_standing_order(a_unit *unit, int add);
// 1 when the unit got a task that takes it toward its formation; a leader
// gone cancels the formation with a notice to the unit's side.
int move_into_formation(a_unit *unit);
// Marks the plan as waiting (flag 1) or not waiting for tasks.
void set_waiting_for_tasks(a_unit *unit, int flag);
// Forgets the outcome of the plan's last task.
void clear_task_outcome(a_unit *unit);
// The outcome of the plan's last task is one a machine player has to let go
// before the unit goes on: any but unknown and a prepared action.
bool task_outcome_holds(const a_plan *plan);
// Gives the unit's plan the type, with an empty agenda; None is a forced
// replan to Passive.  The side's display is refreshed.
void set_unit_plan_type(a_side *side, a_unit *unit, int type);
// Executes the first task of the unit's agenda and answers its outcome (an
// a_taskoutcome); counted in taskexecs.  The plan records a copy of the
// task and the outcome; a complete task leaves the agenda, a failed one
// may be dropped (and the unit go into reserve).  A machine-controlled unit
// gets its last outcome back until its machine player has cleared it.
int execute_task(a_unit *unit);
// The agenda becomes one build task: count units of type u, to be started
// at (x, y).
void set_build_task(a_unit *unit, int u, int count, int x, int y);
// A build task that goes on with the incomplete unit.
void resume_build_task(a_unit *unit, a_unit *incomplete, int count, int x, int y);
// Empties the unit's agenda, first task to last; answers how many tasks
// went back to the pool.
int clear_task_agenda(a_unit *unit);
// Sets (flag 1) or clears the plan's reserve flag; recursive asks for the
// occupants' too.
void set_unit_reserve(a_side *side, a_unit *unit, int flag, int recursive);
// The plan in a few words, in a buffer the next call overwrites.
const char *plan_desig(a_plan *plan);

// The task pool, the designator buffer and the counter above as at process
// start.
void reset_plans();
// The build tasks' search scratch as at process start.
void reset_build_tasks();
