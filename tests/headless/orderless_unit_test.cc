// A unit that nobody can order does not hold its side's turn open: a side
// played by a machine player without a display, holding a unit that waits
// for tasks under a plan the machine player does not control, ends its
// turns, and the game goes on.  A side with a display still waits for its
// player to order such a unit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ai.h"
#include "core/generic.h"
#include "core/timestuff.h"
#include "core/util.h"
#include "gdl/module.h"
#include "headless/driver.h"
#include "headless/startup.h"
#include "plans/plan.h"
#include "setup/init.h"
#include "tests/support/engine.h"
#include "tests/support/headless_start.h"
#include "tests/support/tempdir.h"
#include "tests/support/world_build.h"
#include "turns/run.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

int64_t pinned_clock() { return 946684800; }

class OrderlessUnit : public pelko_test::EngineTest {
  protected:
    pelko_test::ProcessSettingsKept kept;
    pelko_test::TempDir home;

    void SetUp() override
    {
        EngineTest::SetUp();
        setenv("PELKO_HOME", home.path().c_str(), 1);
    }

    // Starts the game of the fixture module on the command line's player
    // specs and launches it.
    bool start(std::vector<std::string> players)
    {
        std::vector<std::string> words = {"pelko", "-g", "orderless", "-L",
                                          std::string(PELKO_TEST_DATA_DIR) + "/lib",
                                          "-R", "5", "-r"};
        words.insert(words.end(), players.begin(), players.end());
        pelko_test::start_up_headless(words);
        wall_clock = pinned_clock;
        if (mainmodule == nullptr || !mainmodule->loaded)
            return false;
        return headless::launch_game() == 1;
    }
};

TEST_F(OrderlessUnit, AMachineSideWithoutADisplayEndsItsTurnsAndTheGameGoesOn)
{
    ASSERT_TRUE(start({"watch,mplayer@headless", ",mplayer"}));
    a_side *blues = side_n(2);
    ASSERT_TRUE(side_has_ai(blues));
    ASSERT_FALSE(side_has_display(blues));
    a_unit *waiting = pelko_test::unit_by_symbol("waiting-blue");
    ASSERT_NE(waiting, nullptr);
    ASSERT_NE(waiting->plan, nullptr);
    headless::drive_options options;
    options.until_turn = 25;
    options.max_passes = 5000;
    headless::drive_result r = headless::drive_game(options);
    EXPECT_FALSE(r.capped) << "stuck at turn " << g_turn();
    EXPECT_EQ(g_turn(), 25);
    EXPECT_EQ(r.forced_finishes, 0);
    // The case held all along: the machine player never took the unit over.
    EXPECT_EQ(waiting->plan->aicontrol, 0);
    EXPECT_EQ(waiting->plan->type, PLAN_PASSIVE);
    EXPECT_EQ(waiting->plan->waitingfortasks, 1);
}

TEST_F(OrderlessUnit, ASideWithADisplayWaitsForItsPlayerToOrderTheUnit)
{
    // The blues are watched now: their player may still order the soldier.
    ASSERT_TRUE(start({",mplayer", "watch,mplayer@headless"}));
    a_side *reds = side_n(1), *blues = side_n(2);
    ASSERT_TRUE(side_has_display(blues));
    ASSERT_TRUE(side_has_ai(blues));
    a_unit *waiting = pelko_test::unit_by_symbol("waiting-blue");
    ASSERT_NE(waiting, nullptr);
    const int turn = g_turn();
    for (int pass = 0; pass < 40; ++pass) {
        run_local_ai(1, 20);
        run_game(10);
    }
    EXPECT_EQ(g_turn(), turn);
    EXPECT_EQ(reds->finishedturn, 1);
    EXPECT_EQ(blues->finishedturn, 0);
    EXPECT_TRUE(unit_wants_to_act(waiting));
    // Its player gives it nothing and ends the turn: the game goes on.
    finish_turn(blues);
    for (int pass = 0; pass < 5 && g_turn() == turn; ++pass)
        run_game(10);
    EXPECT_EQ(g_turn(), turn + 1);
}

}  // namespace
