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
