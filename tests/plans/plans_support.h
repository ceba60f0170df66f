// Helpers shared by the task and self-care tests.
#ifndef PELKO_TESTS_PLANS_PLANS_SUPPORT_H
#define PELKO_TESTS_PLANS_PLANS_SUPPORT_H

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/read.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "rules/actions.h"
#include "world/unit.h"
#include "world/world.h"

namespace planstest {

// The prepared action as "name arg,arg,...", "none" for none.
inline std::string next_action(const a_unit *unit)
{
    const a_action &a = unit->act->nextaction;
    if (a.type == ACTION_NONE)
        return "none";
    std::string out = actiondefns[a.type].name;
    const char *letters = actiondefns[a.type].argtypes;
    for (int i = 0; letters[i] != '\0'; ++i)
        out += (i == 0 ? " " : ",") + std::to_string(a.args[i]);
    return out;
}

// The unit leaves its cell and boards the transport.
inline void board(a_unit *unit, a_unit *transport)
{
    leave_cell(unit);
    enter_transport(unit, transport);
    ASSERT_EQ(unit->transport, transport);
}

// A complete unit of the type and side made inside the transport, with its
// action points and a plan.
inline a_unit *carried(int type, a_side *side, a_unit *transport)
{
    a_unit *u = create_unit(type, 1);
    EXPECT_NE(u, nullptr);
    if (u == nullptr)
        return nullptr;
    set_unit_side(u, side);
    enter_transport(u, transport);
    EXPECT_EQ(u->transport, transport);
    if (u->act != nullptr)
        u->act->acp = u->act->initacp = static_cast<int16_t>(u_acp(u->type));
    if (u->plan == nullptr)
        init_unit_plan(u);
    return u;
}

// One execution through the task table, counted as the task runner counts
// it; the draws it made go to *draws.
inline a_taskoutcome run_counted(a_unit *unit, a_task *task, int *draws)
{
    ++task->execnum;
    uint64_t before = random_draws;
    a_taskoutcome outcome = taskdefns[task->type].exec(unit, task);
    *draws = static_cast<int>(random_draws - before);
    return outcome;
}

// Reads one form of the definition language in the middle of a game, as
// the interface's command for it does: a form may change the type tables.
inline void read_in_play(const char *text)
{
    interp_form(nullptr,
                read_form_from_string(text, nullptr, nullptr, static_cast<const char **>(nullptr)));
}

// The first generator state from start on whose draws pass the test,
// which replays them.
inline int32_t state_where(const std::function<bool()> &test, int32_t start = 1)
{
    for (int32_t s = start; s < start + 200000; ++s) {
        randstate = s;
        if (test())
            return s;
    }
    ADD_FAILURE() << "no generator state found";
    return start;
}

}  // namespace planstest

#endif
