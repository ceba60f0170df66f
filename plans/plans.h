// Plan and task services that the rest of the engine calls.  Until the plans
// and tasks are built they are stand-ins in plans/standin.cc.
#pragma once

struct a_side;
struct a_task;
struct a_unit;

// Takes a record from the free list (refilled 100 at a time), sets its type
// and clears the rest.
a_task *create_task(int type);
// "{NAME ARGS x EXEC fail RETRY}" in a 255-byte buffer, "no task" for none.
const char *task_desig(a_task *task);
// Makes a fresh Passive plan; attaching it to the unit comes with the unit
// record.
void init_unit_plan(a_unit *unit);
// Releases a unit's plan.
void free_plan(a_unit *unit);
// The direction to move in, -1 for none.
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
// Orders a list of directions, best first.
void sort_directions(a_unit *unit, int *dirs, int n);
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

// The task pool and the designator buffer as at process start.
void reset_plans();
