// Plan type names from the rows of plan.def, and plan records.
#include "plans/plan.h"

#include <cstdlib>
#include <unordered_set>

#include "ai/ai.h"
#include "core/util.h"

const char *const plantypenames[NUMPLANTYPES + 1] = {
#define DEF_PLAN(code, name) name,
#include "plans/plan.def"
#undef DEF_PLAN
    nullptr,
};

namespace {

// Every plan record handed out and not yet given back.
std::unordered_set<a_plan *> plans_held;

// A plan owns its main and formation goals: they go with it.
void free_held_plan(a_plan *plan)
{
    release_goal(plan->goal);
    release_goal(plan->formation);
    free(plan);
}

}  // namespace

a_plan *allocate_plan()
{
    auto *plan = static_cast<a_plan *>(xmalloc(sizeof(a_plan)));
    if (plan != nullptr)
        plans_held.insert(plan);
    return plan;
}

void release_plan(a_plan *plan)
{
    if (plans_held.erase(plan) != 0)
        free_held_plan(plan);
}

void release_all_plans()
{
    for (a_plan *plan : plans_held)
        free_held_plan(plan);
    std::unordered_set<a_plan *>().swap(plans_held);
}
