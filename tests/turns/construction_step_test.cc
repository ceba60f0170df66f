// The construction step of builders that need no action points, played
// through the run pass: every run is used up whatever the task answers, a
// run that comes to nothing ends the step and keeps the stock whole, and
// a game with no material types builds as any other.
#include "tests/turns/turns_fixture.h"

#include <unistd.h>

#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"

namespace turnstest {
namespace {

class ConstructionStepTest : public TurnsTest {
  protected:
    // Loads the module and lets the sides build; the units' plans and
    // stocks are set by the case before the first turn starts.
    void start(const char *module)
    {
        load(module);
        soldier = utype("soldier");
        red = unit("red-town");
        blue = unit("blue-town");
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            update_canbuild_vector(side);
        // No machine player weighs the types here; the machine-run town
        // may choose soldiers all the same.
        utypes[soldier].zz_rw = 5;
    }

    // Runs the passes of the current turn's movement until the next turn
    // begins (at most 20), counting the task executions of the turn's
    // passes and keeping whether each town was done building after the
    // last of them.  A construction step that never ends stops the program
    // rather than hanging the suite.
    void play_turn()
    {
        const int turn = g_turn();
        execs = 0;
        alarm(20);
        for (int i = 0; i < 20; ++i) {
            run_game(10);
            if (g_turn() != turn)
                break;
            execs += taskexecs;
            red_done = red->buildingdone;
            blue_done = blue->buildingdone;
        }
        alarm(0);
    }

    int soldiers_of(const a_side *side) const
    {
        int n = 0;
        for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next)
            n += alive(u) && u->type == soldier && u->side == side;
        return n;
    }

    int soldier = -1;
    int execs = 0, red_done = 0, blue_done = 0;
    a_unit *red = nullptr, *blue = nullptr;
};

TEST_F(ConstructionStepTest, ARunThatMakesNothingEndsTheStepAndGivesBackItsMaterial)
{
    struct Case {
        const char *what;
        int on_creation, stock;
        int want_stock, want_soldiers;
    };
    const Case cases[] = {
        // Short of the 20 ore to have at hand: no action, one run, the
        // step ends with nothing taken.
        {"3 ore used on creation", 3, 10, 10, 0},
        {"all the stock on creation", 10, 10, 10, 0},
        // Enough at hand: the run takes 3 and the creation 3 more.
        {"enough to start one", 3, 30, 24, 1},
        // Nothing taken either way: a step that went on while its runs
        // made nothing would never end.
        {"nothing used on creation", 0, 10, 10, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        start("construction");
        pelko_test::set_table("consumption-on-creation", soldier, mtype("ore"), c.on_creation);
        // The Reds' town is ordered to build; the Blues' chooses for itself.
        set_build_task(red, soldier, 1, 0, 0);
        for (a_unit *t : {red, blue})
            t->supply[0] = static_cast<int16_t>(c.stock);
        start_first_turn();
        play_turn();
        EXPECT_EQ(g_turn(), 2);
        EXPECT_EQ(execs, 2);
        EXPECT_EQ(red_done, 1);
        EXPECT_EQ(blue_done, 1);
        for (a_unit *t : {red, blue}) {
            EXPECT_EQ(t->supply[0], c.want_stock);
            EXPECT_EQ(soldiers_of(t->side), c.want_soldiers);
            ASSERT_NE(t->plan->tasks, nullptr);
            EXPECT_EQ(t->plan->tasks->type, TASK_BUILD);
            EXPECT_EQ(t->plan->tasks->args[0], soldier);
        }
    }
}

TEST_F(ConstructionStepTest, ABuilderMakesAtMostSizeRunsATurn)
{
    struct Case {
        const char *what;
        int per_cp, size;
    };
    const Case cases[] = {
        {"no consumption per cp", 0, 3},
        {"one ore per cp", 1, 3},
        {"size 1", 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        start("construction");
        pelko_test::set_table("unit-consumption-per-cp", soldier, mtype("ore"), c.per_cp);
        for (a_unit *t : {red, blue}) {
            t->size = static_cast<int16_t>(c.size);
            t->supply[0] = 50;
        }
        set_build_task(red, soldier, 5, 0, 0);
        start_first_turn();
        play_turn();
        // Each town: one run starts a soldier, the others build on it.
        EXPECT_EQ(execs, 2 * c.size);
        EXPECT_EQ(red_done, 1);
        EXPECT_EQ(blue_done, 1);
        EXPECT_EQ(soldiers_of(side_n(1)), 1);
        EXPECT_EQ(soldiers_of(side_n(2)), 1);
    }
}

TEST_F(ConstructionStepTest, WithoutMaterialTypesBuildersWaitOrChoose)
{
    start("nomaterials");
    ASSERT_EQ(nummtypes, 0);
    ASSERT_EQ(red->supply, nullptr);
    start_first_turn();
    play_turn();
    // Played at a display with nothing ordered: it waits for tasks.
    ASSERT_NE(red->plan, nullptr);
    EXPECT_EQ(red->plan->waitingfortasks, 1);
    EXPECT_EQ(red->plan->tasks, nullptr);
    // Played by the machine: it chooses a plan and a type and starts one.
    ASSERT_NE(blue->plan, nullptr);
    EXPECT_NE(blue->plan->type, PLAN_PASSIVE);
    ASSERT_NE(blue->plan->tasks, nullptr);
    EXPECT_EQ(blue->plan->tasks->type, TASK_BUILD);
    EXPECT_EQ(blue->plan->tasks->args[0], soldier);
    EXPECT_EQ(soldiers_of(side_n(2)), 1);
    // The step itself marks the game changed and shows the points.
    blue->buildingdone = 0;
    gamestatesafe = 1;
    headless::clear();
    run_construction(blue);
    EXPECT_EQ(gamestatesafe, 0);
    EXPECT_EQ(count_calls("update_unit_acp_display"), 1);
}

}  // namespace
}  // namespace turnstest
