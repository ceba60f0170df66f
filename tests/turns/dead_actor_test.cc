// A unit that its own action kills is not taken for one trying bad actions
// again: no warning names a unit at (-1,-1), and the dead unit's plan is
// left as it was.
#include "tests/turns/turns_fixture.h"

#include <string>

#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "rules/actions.h"

namespace turnstest {
namespace {

int bad_action_warnings()
{
    int n = 0;
    for (const headless::Report &report : headless::reports())
        n += report.text.find("trying multiple bad actions") != std::string::npos;
    return n;
}

// The soldier's first action fails without costing a point, and its plan's
// task then has it disband itself, which kills it before any point is
// paid: two actions, the points as they were, and the unit dead.
TEST_F(TurnsTest, AUnitKilledByItsOwnActionIsNotWarnedAbout)
{
    load("disbanding");
    start_first_turn();
    a_unit *soldier = unit("red-soldier");
    ASSERT_NE(soldier->plan, nullptr);
    set_unit_plan_type(soldier->side, soldier, PLAN_OFFENSIVE);
    const int plan_type = soldier->plan->type;
    ASSERT_EQ(plan_type, PLAN_OFFENSIVE);
    add_task(soldier, 0, create_disband_task(soldier));
    prepare_move(soldier, 9, 5);
    const int acp = soldier->act->acp;
    headless::clear();
    EXPECT_EQ(act_with_unit(soldier, 10), 2);
    EXPECT_FALSE(alive(soldier));
    ASSERT_NE(soldier->act, nullptr);
    EXPECT_EQ(soldier->act->acp, acp);
    EXPECT_EQ(bad_action_warnings(), 0);
    if (soldier->plan != nullptr) {
        EXPECT_EQ(soldier->plan->type, plan_type);
    }
    for (const headless::Report &report : headless::reports())
        EXPECT_EQ(report.text.find("(-1,-1)"), std::string::npos) << report.text;
}

}  // namespace
}  // namespace turnstest
