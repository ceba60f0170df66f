// The table of task types, made from the rows of task.def.
#include "plans/task.h"

const a_taskdefn taskdefns[NUMTASKTYPES + 1] = {
#define DEF_TASK(code, name, display_name, argtypes, exec) {name, display_name, argtypes, exec},
#include "plans/task.def"
#undef DEF_TASK
    {nullptr, nullptr, nullptr, nullptr},
};
