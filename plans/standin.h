// Plan and task services used before the plans and tasks are built.
#pragma once

struct a_side;
struct a_task;
struct a_unit;

// Replaced by the task pool: takes a record from the free list (refilled
// 100 at a time), sets its type and clears the rest.
a_task *create_task(int type);
// Replaced by the task texts: "{NAME ARGS x EXEC fail RETRY}" in a
// 255-byte buffer, "no task" for none.
const char *task_desig(a_task *task);
// Replaced by the plan code: makes a fresh Passive plan; attaching it to
// the unit comes with the unit record.
void init_unit_plan(a_unit *unit);
// Replaced by the plan code: releases a unit's plan.
void free_plan(a_unit *unit);
// Replaced by the movement choice: no direction is found (-1).
int choose_move_direction(a_unit *unit, int x, int y, int range);
// Replaced by the task constructors: gives the unit a disband task.
void set_disband_task(a_unit *unit);
// Replaced by the task texts: recognises nothing, stores no task and
// answers null.
const char *parse_task(a_side *side, const char *text, a_task **task);
// Replaced by the plan code: wakes a unit and maybe its occupants.
void wake_unit(a_side *side, a_unit *unit, int wakeocc);
void selectively_wake_unit(a_side *side, a_unit *unit, int flag, int wakeocc);
