// The commands every front end shares, run from the command table through
// the network command layer on a game that is not networked, so that their
// effect shows in the game state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ai.h"
#include "core/util.h"
#include "plans/task.h"
#include "rules/actions.h"
#include "tests/ui/ui_fixture.h"
#include "turns/run.h"
#include "world/side.h"

namespace {

using uitest::UiTest;

// The unit's prepared action, as "type arg arg ...", or "none".
std::string next_action(const a_unit *u)
{
    if (u->act == nullptr || u->act->nextaction.type == ACTION_NONE)
        return "none";
    std::string s = actiondefns[u->act->nextaction.type].name;
    for (int i = 0; i < 4; ++i)
        s += " " + std::to_string(u->act->nextaction.args[i]);
    return s;
}

// The unit's tasks in order.
std::string tasks(const a_unit *u)
{
    std::string s;
    if (u->plan == nullptr)
        return s;
    for (a_task *t = u->plan->tasks; t != nullptr; t = t->next)
        s += std::string(s.empty() ? "" : "; ") + task_desig(t);
    return s;
}

TEST_F(UiTest, PlanCommandsOfTheSelectedUnit)
{
    a_unit *t = unit("trooper");
    a_plan *plan = t->plan;
    ASSERT_NE(plan, nullptr);
    key(' ', t);
    EXPECT_EQ(plan->reserve, 1);
    key('s', t);
    EXPECT_EQ(plan->asleep, 1);
    key('w', t);
    EXPECT_EQ(plan->asleep, 0);
    key('d', t);
    EXPECT_EQ(plan->delayed, 1);
    // Clearing the plan leaves a passive one without tasks.
    plan->type = PLAN_OFFENSIVE;
    key('r', t);
    EXPECT_NE(tasks(t), "");
    key('C', t);
    EXPECT_EQ(plan->type, PLAN_PASSIVE);
    EXPECT_EQ(tasks(t), "");
    // Ctrl-A toggles the machine's control, or sets it to the prefix.
    int before = plan->aicontrol;
    key(1, t);
    EXPECT_EQ(plan->aicontrol, !before);
    key(1, t, 0);
    EXPECT_EQ(plan->aicontrol, 0);
    key(1, t, 1);
    EXPECT_EQ(plan->aicontrol, 1);
    // idle without a prefix sentries for 9999 turns and keeps 9999.
    key('I', t);
    EXPECT_EQ(ones->prefixarg, 9999);
    EXPECT_NE(tasks(t).find("sentry 9999"), std::string::npos) << tasks(t);
    key('I', t, 5);
    EXPECT_EQ(ones->prefixarg, 5);
    key('r', t);
    EXPECT_NE(tasks(t).find("resupply -1"), std::string::npos) << tasks(t);
    EXPECT_TRUE(errors().empty());
}

// wake with a prefix wakes the side's units within that many cells too;
// wakeall wakes occupants as well.
TEST_F(UiTest, WakeNearbyUnits)
{
    a_unit *t = unit("trooper"), *marine = unit("marine"), *flattop = unit("flattop");
    for (a_unit *u : {t, marine, flattop, unit("cutter")})
        u->plan->asleep = 1;
    key('w', t);
    EXPECT_EQ(t->plan->asleep, 0);
    EXPECT_EQ(flattop->plan->asleep, 1);
    t->plan->asleep = 1;
    key('w', t, 1);
    EXPECT_EQ(flattop->plan->asleep, 1);
    key('w', t, 2);
    EXPECT_EQ(flattop->plan->asleep, 0);
    EXPECT_EQ(marine->plan->asleep, 1);
    flattop->plan->asleep = 1;
    key('W', flattop);
    EXPECT_EQ(flattop->plan->asleep, 0);
    EXPECT_EQ(marine->plan->asleep, 0);
}

// The filters of the selection: only living units in the interior that
// the side commands.
TEST_F(UiTest, SelectionFilters)
{
    a_unit *t = unit("trooper"), *ally = unit("ally"), *enemy = unit("enemy");
    a_unit *dead = place(utype("soldier"), ones, 3, 3);
    dead->hp = 0;
    // A unit in no cell is outside the interior.
    a_unit *edge = place(utype("soldier"), ones, 3, 2);
    leave_cell(edge);
    headless::select_units({t, ally, enemy, dead, edge, nullptr});
    ones->prefixarg = -1;
    execute_command(ones, 's');
    EXPECT_EQ(t->plan->asleep, 1);
    EXPECT_EQ(ally->plan->asleep, 0);
    EXPECT_EQ(enemy->plan->asleep, 0);
    EXPECT_EQ(dead->plan != nullptr && dead->plan->asleep, false);
    EXPECT_EQ(edge->plan != nullptr && edge->plan->asleep, false);
    // A handler that fails for one unit does not stop the others.
    a_unit *t2 = place(utype("soldier"), ones, 3, 4);
    a_plan *keep = t->plan;
    t->plan = nullptr;
    headless::select_units({t, t2});
    ones->prefixarg = -1;
    execute_command(ones, 'd');
    t->plan = keep;
    EXPECT_EQ(t2->plan->delayed, 1);
}

}  // namespace
