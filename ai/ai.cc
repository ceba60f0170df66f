// The table of goal types, made from the rows of goal.def.
#include "ai/ai.h"

const a_goaldefn goaldefns[NUMGOALTYPES + 1] = {
#define DEF_GOAL(code, name, display_name, argtypes) {name, display_name, argtypes},
#include "ai/goal.def"
#undef DEF_GOAL
    {nullptr, nullptr, nullptr},
};
