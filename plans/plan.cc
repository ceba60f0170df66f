#include "plans/plan.h"

#include "core/util.h"

const char *const plantypenames[NUMPLANTYPES + 1] = {
    "None", "Passive", "Defensive", "Exploratory", "Offensive",
    "Colonizing", "Improving", "Random", nullptr,
};

a_plan *allocate_plan()
{
    return static_cast<a_plan *>(xmalloc(sizeof(a_plan)));
}
