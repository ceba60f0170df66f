// The table of action types, made from the rows of action.def.
#include "rules/actions.h"

const a_actiondefn actiondefns[NUMACTIONTYPES + 1] = {
#define DEF_ACTION(code, name, argtypes) {code, name, argtypes},
#include "rules/action.def"
#undef DEF_ACTION
    {-1, nullptr, nullptr},
};
