// Plan type names from the rows of plan.def, and plan records.
#include "plans/plan.h"

#include "core/util.h"

const char *const plantypenames[NUMPLANTYPES + 1] = {
#define DEF_PLAN(code, name) name,
#include "plans/plan.def"
#undef DEF_PLAN
    nullptr,
};

a_plan *allocate_plan()
{
    return static_cast<a_plan *>(xmalloc(sizeof(a_plan)));
}
