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
