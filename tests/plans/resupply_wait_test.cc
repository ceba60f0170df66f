// A unit that seeks supply or repair from a unit in its own cell but
// cannot board it yet (no material to move, no action points left, no
// room inside) waits in reserve for the next turn instead of preparing an
// action that fails at once, over and over.
#include <string>

#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "rules/actions.h"
#include "tests/plans/plans_support.h"
#include "tests/rules/rules_fixture.h"
#include "turns/run.h"
#include "world/side.h"
#include "world/unit.h"

namespace resupplywait {
namespace {

using planstest::next_action;

class ResupplyWaitTest : public movetest::RulesTest {
  public:
    void SetUp() override
    {
        RulesTest::SetUp();
        load("resupply-wait");
        reds = side_n(1);
        fuel = mtype("fuel");
        depot = place(utype("depot"), reds, 3, 2);
        depot->supply[fuel] = 20;
        // The jeep stands in the depot's cell, outside it.
        jeep = place(utype("jeep"), reds, 3, 2);
        init_unit_plan(jeep);
        ASSERT_EQ(jeep->transport, nullptr);
    }
    static bool reserved(const a_unit *unit) { return unit->plan->reserve != 0; }
    static int count_bad_action_warnings()
    {
        int n = 0;
        for (const std::string &text : warning_texts())
            n += text.find("trying multiple bad actions") != std::string::npos;
        return n;
    }

    a_side *reds = nullptr;
    int fuel = -1;
    a_unit *depot = nullptr, *jeep = nullptr;
};

// Boarding the supplier at hand waits for what the next turn brings; with
// fuel and action points the jeep boards.
TEST_F(ResupplyWaitTest, BoardsTheSupplierAtHandOnlyWhenItCan)
{
    struct Case {
        const char *what;
        int fuel, acp;
        a_taskoutcome outcome;
        bool boards;
    };
    const Case cases[] = {
        {"empty tank", 0, 4, TASK_IS_INCOMPLETE, false},
        {"no action points left", 3, 0, TASK_IS_INCOMPLETE, false},
        {"fuel and points", 1, 4, TASK_PREPPED_ACTION, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        jeep->supply[fuel] = c.fuel;
        set_acp(jeep, c.acp);
        jeep->plan->reserve = 0;
        jeep->act->nextaction = a_action{};
        a_task *task = create_task(TASK_RESUPPLY);
        task->args[0] = -1;
        int draws = 0;
        EXPECT_EQ(planstest::run_counted(jeep, task, &draws), c.outcome);
        EXPECT_EQ(draws, 0);
        EXPECT_EQ(reserved(jeep), !c.boards);
        EXPECT_EQ(next_action(jeep), c.boards ? "enter " + std::to_string(depot->id) : "none");
        free_task(task);
    }
}

// The same for a repair in the depot: a jeep that cannot get in waits in
// the depot's cell, where the depot mends it all the same.
TEST_F(ResupplyWaitTest, BoardsTheRepairerAtHandOnlyWhenItCan)
{
    struct Case {
        const char *what;
        int fuel, inside;
        a_taskoutcome outcome;
        bool boards;
    };
    const Case cases[] = {
        {"empty tank", 0, 0, TASK_IS_INCOMPLETE, false},
        {"depot full", 6, 2, TASK_IS_INCOMPLETE, false},
        {"fuel and room", 6, 1, TASK_PREPPED_ACTION, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        while (depot->occupant != nullptr)
            kill_unit(depot->occupant, H_UNIT_DISBANDED);
        for (int i = 0; i < c.inside; ++i)
            planstest::carried(utype("jeep"), reds, depot);
        jeep->hp = 1;
        jeep->supply[fuel] = c.fuel;
        jeep->plan->reserve = 0;
        jeep->act->nextaction = a_action{};
        a_task *task = create_task(TASK_REPAIR);
        int draws = 0;
        EXPECT_EQ(planstest::run_counted(jeep, task, &draws), c.outcome);
        EXPECT_EQ(reserved(jeep), !c.boards);
        EXPECT_EQ(next_action(jeep), c.boards ? "enter " + std::to_string(depot->id) : "none");
        free_task(task);
    }
}

// The case as play meets it: a jeep run dry beside its depot, told to go
// for fuel, keeps its task through the turn without a failed action; once
// fuel has reached it, it boards on its next turn.
TEST_F(ResupplyWaitTest, ARunDryUnitWaitsWithoutFailingActions)
{
    jeep->supply[fuel] = 0;
    set_resupply_task(jeep, -1);
    headless::clear();
    act_with_unit(jeep, 10);
    EXPECT_EQ(count_bad_action_warnings(), 0);
    EXPECT_EQ(acp(jeep), 4);
    EXPECT_EQ(jeep->transport, nullptr);
    ASSERT_NE(jeep->plan->tasks, nullptr);
    EXPECT_EQ(jeep->plan->tasks->type, TASK_RESUPPLY);
    EXPECT_TRUE(reserved(jeep));
    EXPECT_FALSE(unit_wants_to_act(jeep));

    // The next turn: reserve lifted, and the supply has come.
    jeep->plan->reserve = 0;
    jeep->supply[fuel] = 2;
    act_with_unit(jeep, 10);
    EXPECT_EQ(count_bad_action_warnings(), 0);
    EXPECT_EQ(jeep->transport, depot);
}

}  // namespace
}  // namespace resupplywait
