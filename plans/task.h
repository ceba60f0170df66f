// Tasks: the task record, the task outcomes and the table of task types.
// The types are the rows of task.def; their codes and count are made from
// the rows.
#pragma once

#include <cstdint>

struct a_unit;

// One entry of a unit's agenda.
struct a_task {
    int32_t type;       // row of taskdefns
    int32_t args[6];    // in the order of the type's argument letters
    int16_t execnum;    // times executed
    int16_t retrynum;   // times failed
    a_task *next;       // next task of the agenda or of the free list
};

// Result of a task executor.
enum a_taskoutcome {
    TASK_UNKNOWN = 0,
    TASK_FAILED = 1,
    TASK_IS_INCOMPLETE = 2,
    TASK_PREPPED_ACTION = 3,
    TASK_IS_COMPLETE = 4,
};

// Task types, one per row of task.def.
enum a_tasktype {
#define DEF_TASK(code, name, display_name, argtypes, exec) code,
#include "plans/task.def"
#undef DEF_TASK
};

// One row of taskdefns; a task type is its row's position.
struct a_taskdefn {
    const char *name;           // keyword in saved games and standing orders
    const char *display_name;
    const char *argtypes;       // one letter per argument, at most six
    a_taskoutcome (*exec)(a_unit *unit, a_task *task);
};

// Number of task types, one per row; the table has one more row, all null.
constexpr int NUMTASKTYPES = 0
#define DEF_TASK(code, name, display_name, argtypes, exec) +1
#include "plans/task.def"
#undef DEF_TASK
    ;

extern const a_taskdefn taskdefns[NUMTASKTYPES + 1];

struct a_side;

// The pool.  Records come in blocks of 100 and never go back to the heap;
// free records are linked through next from freetasks, the last one freed
// first.  create_task (plans/plans.h) takes the first free record.
constexpr int TASK_BLOCK_SIZE = 100;
extern a_task *freetasks;
void init_tasks();
// A new block becomes the front of the free list.
void refill_task_pool();
// A new task of the same type and arguments; its counters start at 0.
a_task *clone_task(a_task *task);
// Back to the free list; nothing is cleared.
void free_task(a_task *task);
// Puts the task in front of the unit's agenda: position 0 keeps the rest,
// 99 frees it first; any other position is refused with a run error.  The
// unit wakes either way (asleep, reserve and waiting cleared).  A unit not
// in play, or complete and without a plan, is refused with a warning.
void add_task(a_unit *unit, int position, a_task *task);

// The constructors.  A create form makes the task, a set form makes it the
// whole agenda, a push form puts it in front.
a_task *create_build_task(a_unit *unit, int u, int run, int x, int y);
void push_build_task(a_unit *unit, int u, int run, int x, int y);
a_task *create_capture_task(a_unit *unit, int x, int y, int u, int s);
void set_capture_task(a_unit *unit, int x, int y, int u, int s);
a_task *create_collect_task(a_unit *unit, int m, int x, int y);
void set_collect_task(a_unit *unit, int m, int x, int y);
a_task *create_disband_task(a_unit *unit);
a_task *create_hit_unit_task(a_unit *unit, int x, int y, int u, int s);
void set_hit_unit_task(a_unit *unit, int x, int y, int u, int s);
void push_hit_unit_task(a_unit *unit, int x, int y, int u, int s);
a_task *create_move_dir_task(a_unit *unit, int dir, int n);
void set_move_dir_task(a_unit *unit, int dir, int n);
a_task *create_move_to_task(a_unit *unit, int x, int y, int dist);
void set_move_to_task(a_unit *unit, int x, int y, int dist);
void push_move_to_task(a_unit *unit, int x, int y, int dist);
a_task *create_occupy_task(a_unit *unit, a_unit *transport);
void set_occupy_task(a_unit *unit, a_unit *transport);
void push_occupy_task(a_unit *unit, a_unit *transport);
a_task *create_pickup_task(a_unit *unit, a_unit *occ);
void push_pickup_task(a_unit *unit, a_unit *occ);
a_task *create_produce_task(a_unit *unit, int m, int n);
void push_produce_task(a_unit *unit, int m, int n);
a_task *create_repair_task(a_unit *unit);
void set_repair_task(a_unit *unit);
a_task *create_develop_task(a_unit *unit, int u, int techgoal);
void push_develop_task(a_unit *unit, int u, int techgoal);
a_task *create_resupply_task(a_unit *unit, int m);
void set_resupply_task(a_unit *unit, int m);
a_task *create_sentry_task(a_unit *unit, int n);
void set_sentry_task(a_unit *unit, int n);
void push_sentry_task(a_unit *unit, int n);
// set_build_task, resume_build_task and set_disband_task are in
// plans/plans.h.  The build forms keep a current build task whose
// unfinished unit is of the type asked for; for another type the unfinished
// unit may be disbanded first (disband-unfinished-units), its cp or
// materials going back to the builder.  A move-to destination outside the
// area is replaced by the centre of the area, with a warning.

// The text forms of tasks (task_desig is in plans/plans.h).  parse_location
// reads "x,y" or the name of a unit (1 and the cell, or 0 after telling the
// side); parse_unit finds a living unit by name, the side's own first, then
// those of other sides whose side it knows.
int parse_location(a_side *side, const char *text, int *x, int *y);
a_unit *parse_unit(a_side *side, const char *name);
// The designator's buffer as at process start (part of reset_plans).
void reset_task_text();

// Counts the execution and runs the executor of the task's type: a dead
// unit or no task gives unknown, a type without an executor fails.
a_taskoutcome run_task(a_unit *unit, a_task *task);

// Executors, one per task type that moves, builds or fights.
a_taskoutcome do_build_task(a_unit *unit, a_task *task);
a_taskoutcome do_develop_task(a_unit *unit, a_task *task);
a_taskoutcome do_capture_task(a_unit *unit, a_task *task);
a_taskoutcome do_hit_position_task(a_unit *unit, a_task *task);
a_taskoutcome do_hit_unit_task(a_unit *unit, a_task *task);
a_taskoutcome do_move_dir_task(a_unit *unit, a_task *task);
a_taskoutcome do_move_to_task(a_unit *unit, a_task *task);
a_taskoutcome do_occupy_task(a_unit *unit, a_task *task);
a_taskoutcome do_pickup_task(a_unit *unit, a_task *task);

// The incomplete unit of the build task's type that the builder should
// work on, or null.
a_unit *find_unit_to_complete(a_unit *unit, a_task *task);
// 1 when an attack, or fire, by attacker on defender could do something.
int attack_can_damage_or_capture(a_unit *attacker, a_unit *defender);
int fire_can_damage_or_capture(a_unit *attacker, a_unit *target);
int fire_can_damage(a_unit *attacker, a_unit *target);
// The capture chance in percent after the defender's protections.
int real_capture_chance(a_unit *attacker, a_unit *defender);
// 1 when the unit's side sees an untrusted unit of the task's type (any
// for -1) at the task's cell.
int target_visible(a_unit *unit, a_task *task);
// One step toward (x, y), remembering the right/left state in *state.
a_taskoutcome move_stepwise(a_unit *unit, a_task *task, int x, int y, int *state);

// Executors of the tasks that supply, service or wait.
a_taskoutcome do_none_task(a_unit *unit, a_task *task);
a_taskoutcome do_disband_task(a_unit *unit, a_task *task);
a_taskoutcome do_produce_task(a_unit *unit, a_task *task);
a_taskoutcome do_collect_task(a_unit *unit, a_task *task);
a_taskoutcome do_repair_task(a_unit *unit, a_task *task);
a_taskoutcome do_resupply_task(a_unit *unit, a_task *task);
a_taskoutcome do_sentry_task(a_unit *unit, a_task *task);
// 1 when tmpunit could reach (x, y) without crossing into another land or
// water region: always in the air, within its land on the ground, and on
// water when its sea touches the cell or a cell next to it.  A cell without
// a region (the outer ring, or no region layer) matches none.
int direct_access_to(int x, int y);
// The searches' scratch state as at process start.
void reset_service_tasks();
// The arguments a saved task holds: one per argument letter, and for the
// repair task the way it chose and its repairer's cell all the same.
int task_saved_arg_count(int type);
