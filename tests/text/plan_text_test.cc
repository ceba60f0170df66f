// Plans, tasks and goals in words: every task type and goal type with each
// of its argument letters, missing units and sides, invalid types and
// materials, and the flags, goals and task count of a plan line.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/plan.h"
#include "plans/task.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "text/nlang.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

// Checks the exact wording that task_desc, goal_desc and plan_desc write into a caller's buffer.
// The fixture builds a 10 by 10 world with one Roman side, an acting tank, a named and an unnamed
// town, and an unfinished tank. Small helpers make zeroed tasks and goals from argument lists, and
// the text() overloads render them to strings. Arguments refer to the fixture's units by id or
// position, so moving or renaming a unit there changes the expected strings. The two table tests
// also count the distinct types they cover, and the last test joins tasks and goals into whole
// plan lines.
class PlanTextTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        pelko_test::start_bare_engine();
        tank = pelko_test::new_utype("tank");
        // The total in the build texts: with the site's cp of 2 below, a tank reads "2/6 done".
        utypes[tank].cp = 6;
        utypes[tank].acp_per_turn = 1;
        town = pelko_test::new_utype("town");
        fuel = pelko_test::new_mtype("fuel");
        int plains = pelko_test::new_ttype("plains");
        ttypes[plains].capacity = 20;
        pelko_test::close_types();
        init_sides();
        init_units();
        roman = create_side();
        ASSERT_NE(roman, nullptr);
        roman->adjective = "Roman";
        ASSERT_TRUE(set_area_shape(10, 10, 0));
        pelko_test::fill_terrain(plains);
        self = pelko_test::place_acting(tank, roman, 4, 4, 0);
        rome = pelko_test::place_acting(town, roman, 3, 4, 0);
        // One town is named and the other is not, so that both forms are covered: "town Rome
        // (3,4)" against "town at 6,5".
        rome->name = copy_game_text("Rome");
        camp = pelko_test::place_acting(town, roman, 6, 5, 0);
        // Stands in the same cell as self. The build tasks find it by its id, not by its position.
        site = pelko_test::place_acting(tank, roman, 4, 4, 0);
        site->cp = 2;
    }
    void TearDown() override
    {
        // Debug is global and one test sets it. Resetting it here, which happens even after a
        // failed assertion, keeps the counts out of the texts of later tests.
        Debug = 0;
        reset_engine();
    }

    // Arguments not given stay 0, as do the execution and retry counts and the link to the next
    // task. Values beyond the sixth are dropped.
    static a_task task(int type, std::vector<int32_t> args)
    {
        a_task t{};
        t.type = type;
        for (size_t i = 0; i < args.size() && i < 6; ++i)
            t.args[i] = args[i];
        return t;
    }
    // The task comes by value, so a table row can be passed directly and task_desc gets the
    // address of a local copy. The result is copied to a string before the buffer goes out of
    // scope.
    static std::string text(a_side *side, a_unit *unit, a_task t)
    {
        char buf[BUFSIZE];
        task_desc(buf, sizeof buf, side, unit, &t);
        return buf;
    }
    // A tf of 0 negates the goal: GOAL_LOST_GAME then reads "not Lost game".
    static a_goal goal(int type, int tf, std::vector<int32_t> args)
    {
        a_goal g{};
        g.type = type;
        g.tf = static_cast<int16_t>(tf);
        for (size_t i = 0; i < args.size() && i < 6; ++i)
            g.args[i] = args[i];
        return g;
    }
    static std::string text(a_goal g)
    {
        char buf[BUFSIZE];
        // goal_desc must return the very buffer it was given. This is an EXPECT because a fatal
        // ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(goal_desc(buf, sizeof buf, &g), buf);
        return buf;
    }

    int tank = 0, town = 0, fuel = 0;
    a_side *roman = nullptr;
    a_unit *self = nullptr, *rome = nullptr, *camp = nullptr, *site = nullptr;
};

TEST_F(PlanTextTest, EveryTaskType)
{
    // Taking the handles from the engine leaves their own wording to other tests; this one checks
    // where they stand in the sentence. They are copied to strings at once, since a later handle
    // may overwrite the shared buffer.
    const std::string rome_handle = medium_long_unit_handle(rome);
    const std::string camp_handle = medium_long_unit_handle(camp);
    const std::string camp_short = short_unit_handle(camp);
    const int r = roman->id;
    // Gives the town a tooling total of 8, seen as "tooling up: 0/8" when the task names no
    // existing unit under construction. The tank has no such entry and reads just "Build tank".
    pelko_test::set_table("tp-to-build", tank, town, 8);
    ASSERT_NE(roman->tech, nullptr);
    // The first number in "Develop tech for tank: 3/10". Without a side, the same task reads 0/10.
    roman->tech[tank] = 3;
    // Side and unit may be null, and the text then rests on the task alone: a move to 4,4 reads
    // "here" for self, which stands there, but "4,4" without a unit.
    struct Case {
        a_task task;
        a_side *side;
        a_unit *unit;
        std::string want;
    };
    // The build arguments are the type, the id of the unit being built, the index in the run and
    // its length. The index counts from 0, so {tank, site->id, 1, 4} gives "2nd of 4", and a run
    // of 1 prints no ordinal. Id 999 belongs to no unit. Numbers that name no type or side are
    // printed with a mark, as "u99?", "m5?" and "(#9)", instead of being looked up. For a hit, the
    // type word comes from the task and the name from the unit in the cell, hence "Roman tank
    // Rome".
    const std::vector<Case> cases = {
        {task(TASK_BUILD, {tank, site->id, 1, 4}), roman, self, "Build tank: 2/6 done (2nd of 4)"},
        {task(TASK_BUILD, {tank, site->id, 0, 1}), roman, self, "Build tank: 2/6 done"},
        {task(TASK_BUILD, {town, 999, 10, 12}), roman, self,
         "Build town (tooling up: 0/8) (11th of 12)"},
        {task(TASK_BUILD, {town, 0, 0, 0}), nullptr, nullptr, "Build town"},
        {task(TASK_BUILD, {tank, 0, 0, 0}), roman, self, "Build tank"},
        {task(TASK_BUILD, {99, 0, 0, 2}), roman, self, "Build u99? (1st of 2)"},
        {task(TASK_CAPTURE, {3, 4, town, r}), roman, self, "Capture Roman town Rome (3,4)"},
        {task(TASK_CAPTURE, {6, 5, town, r}), roman, self, "Capture Roman town at 6,5"},
        {task(TASK_CAPTURE, {3, 4, -1, -1}), roman, self, "Capture any unit at 3,4"},
        {task(TASK_CAPTURE, {3, 4, 99, 9}), roman, self, "Capture (#9) u99? at 3,4"},
        {task(TASK_HIT_UNIT, {3, 4, tank, r}), roman, self, "Hit Roman tank Rome (3,4)"},
        {task(TASK_HIT_UNIT, {7, 7, tank, r}), roman, self, "Hit Roman tank at 7,7"},
        {task(TASK_COLLECT, {fuel, 3, 4}), roman, self, "Collect fuel around 3,4"},
        {task(TASK_COLLECT, {5, 3, 4}), roman, self, "Collect m5? around 3,4"},
        {task(TASK_DEVELOP, {tank, 10}), roman, self, "Develop tech for tank: 3/10"},
        {task(TASK_DEVELOP, {tank, 10}), nullptr, nullptr, "Develop tech for tank: 0/10"},
        {task(TASK_DEVELOP, {-3, 10}), roman, self, "Develop tech for u-3?: 0/10"},
        {task(TASK_DISBAND, {}), roman, self, "Disband raw"},
        {task(TASK_HIT_POS, {3, 4, 1}), roman, self, "Hit position at 3,4"},
        {task(TASK_MOVE_DIR, {0, 3}), roman, self, "Move dir NE, 3 times"},
        {task(TASK_MOVE_DIR, {5, 1}), roman, self, "Move dir NW, 1 times"},
        {task(TASK_MOVE_DIR, {7, 1}), roman, self, "Move dir ?, 1 times"},
        {task(TASK_MOVE_TO, {5, 6, 0, 0}), roman, self, "Move to 5,6"},
        {task(TASK_MOVE_TO, {5, 6, 0, 1}), roman, self, "Move to adj 5,6"},
        {task(TASK_MOVE_TO, {5, 6, 0, 3}), roman, self, "Move to within 3 of 5,6"},
        {task(TASK_MOVE_TO, {4, 4, 0, 3}), roman, self, "Move to here"},
        {task(TASK_MOVE_TO, {4, 4, 0, 0}), nullptr, nullptr, "Move to 4,4"},
        {task(TASK_NONE, {}), roman, self, "None raw"},
        {task(TASK_OCCUPY, {rome->id, 0}), roman, self, "Occupy " + rome_handle + " (3,4)"},
        {task(TASK_OCCUPY, {camp->id, 0}), roman, self, "Occupy " + camp_handle + " at 6,5"},
        {task(TASK_OCCUPY, {999, 0}), roman, self, "Occupy unknown unit #999"},
        {task(TASK_PICKUP, {camp->id, 0}), roman, self, "Pickup " + camp_handle},
        {task(TASK_PICKUP, {999, 0}), roman, self, "Pickup unknown unit #999"},
        {task(TASK_PRODUCE, {fuel, 5, 2}), roman, self, "Produce fuel (2/5)"},
        {task(TASK_PRODUCE, {-1, 5, 2}), roman, self, "Produce m-1? (2/5)"},
        {task(TASK_REPAIR, {1}), roman, self, "Repair by active self-repair"},
        {task(TASK_REPAIR, {2}), roman, self, "Repair by passive recovery"},
        {task(TASK_REPAIR, {3, 4, 5}), roman, self, "Repair by auto-repair at 4,5"},
        {task(TASK_REPAIR, {0}), roman, self, "Repair "},
        {task(TASK_RESUPPLY, {-1, 0}), roman, self, "Resupply all"},
        {task(TASK_RESUPPLY, {fuel, camp->id}), roman, self, "Resupply fuel at " + camp_short},
        {task(TASK_RESUPPLY, {fuel, 999}), roman, self, "Resupply fuel"},
        {task(TASK_SENTRY, {4}), roman, self, "Sentry for 4 turns"},
    };
    // Collects the types used in the table, so that the count after the loop fails when a new task
    // type is added without a row here.
    std::set<int> types;
    for (const Case &c : cases) {
        EXPECT_EQ(text(c.side, c.unit, c.task), c.want);
        types.insert(c.task.type);
    }
    EXPECT_EQ(types.size(), static_cast<size_t>(NUMTASKTYPES));
    // No task, or a type that names none.
    char buf[BUFSIZE] = "x";
    // The buffer starts as "x", so an empty result proves that task_desc wrote to it even without
    // a task.
    task_desc(buf, sizeof buf, roman, self, nullptr);
    EXPECT_STREQ(buf, "");
    // The first value past the last type, and in the next check the value just below the first
    // one: both ends of the range.
    EXPECT_EQ(text(roman, self, task(NUMTASKTYPES, {})), "");
    EXPECT_EQ(text(roman, self, task(-1, {})), "");
}

TEST_F(PlanTextTest, CountsOnlyWhenDebugging)
{
    a_task t = task(TASK_SENTRY, {4});
    // Set before Debug is, so the first check shows that a count above zero stays hidden in normal
    // play.
    t.execnum = 2;
    EXPECT_EQ(text(roman, self, t), "Sentry for 4 turns");
    Debug = 1;
    EXPECT_EQ(text(roman, self, t), "Sentry for 4 turns x 2");
    // Until now the retry count was 0, and a count of zero prints nothing, not even when
    // debugging.
    t.retrynum = 1;
    EXPECT_EQ(text(roman, self, t), "Sentry for 4 turns x 2 fail 1");
}

TEST_F(PlanTextTest, EveryGoalType)
{
    const std::string rome_handle = medium_long_unit_handle(rome);
    const std::string camp_handle = medium_long_unit_handle(camp);
    // A formation names its leader as seen by no side in particular, so the handle uses the
    // owner's adjective and not "your". It differs from the longer handle used by the hold goals.
    const std::string leader = unit_handle(nullptr, rome);
    const std::string title = short_side_title(roman);
    const int r = roman->id;
    struct Case {
        a_goal goal;
        std::string want;
    };
    // Both vicinity goals take a position and then a size, but print them in different order: {10,
    // 12, 5, 3} gives "10,12 5x3" when known and "5x3 area around 10,12" when held. The formation
    // goal has no words of its own in front, so its text begins with a space.
    const std::vector<Case> cases = {
        {goal(GOAL_NO_GOAL, 1, {}), "No goal"},
        {goal(GOAL_WON_GAME, 1, {}), "Won game"},
        {goal(GOAL_LOST_GAME, 0, {}), "not Lost game"},
        {goal(GOAL_WORLD_IS_KNOWN, 1, {}), "World is known"},
        {goal(GOAL_VICINITY_IS_KNOWN, 1, {10, 12, 5, 3}), "Vicinity is known 10,12 5x3"},
        {goal(GOAL_POSITIONS_KNOWN, 1, {r}), "Positions known " + title},
        {goal(GOAL_POSITIONS_KNOWN, 1, {9}), "Positions known (#9)"},
        {goal(GOAL_CELL_IS_OCCUPIED, 0, {3, 4}), "not Cell is occupied 3,4"},
        {goal(GOAL_OCCUPY, 1, {rome->id}), "Hold " + rome_handle + " (3,4)"},
        {goal(GOAL_OCCUPY, 1, {camp->id}), "Hold " + camp_handle + " at 6,5"},
        {goal(GOAL_OCCUPY, 1, {999}), "Hold unknown unit #999"},
        {goal(GOAL_FIND_SPOT_TO_BUILD, 1, {town}), "Find spot to build town"},
        {goal(GOAL_FIND_SPOT_TO_BUILD, 1, {99}), "Find spot to build u99?"},
        {goal(GOAL_VICINITY_IS_HELD, 1, {10, 12, 5, 3}), "Hold 5x3 area around 10,12"},
        {goal(GOAL_HAS_UNIT_TYPE, 1, {tank, 2}), "Has unit type tank 2"},
        {goal(GOAL_HAS_UNIT_TYPE_NEAR, 1, {tank, 2, 3, 4, 5}), "Has unit type near tank 2 3,4 5"},
        {goal(GOAL_HAS_MATERIAL_TYPE, 1, {fuel, 7}), "Has material type fuel 7"},
        {goal(GOAL_HAS_MATERIAL_TYPE, 0, {4, 7}), "not Has material type m4? 7"},
        {goal(GOAL_KEEP_FORMATION, 1, {rome->id, 1, 2, 3}), " 1,2 from " + leader + " (var 3)"},
    };
    std::set<int> types;
    for (const Case &c : cases) {
        EXPECT_EQ(text(c.goal), c.want);
        types.insert(c.goal.type);
    }
    // As for tasks, a new goal type fails here until it has a row in the table.
    EXPECT_EQ(types.size(), static_cast<size_t>(NUMGOALTYPES));
    char buf[BUFSIZE];
    // A null goal and a type out of range, checked next, give the same words.
    EXPECT_STREQ(goal_desc(buf, sizeof buf, nullptr), "null goal");
    EXPECT_EQ(text(goal(NUMGOALTYPES, 1, {})), "null goal");
}

TEST_F(PlanTextTest, PlanLines)
{
    auto line = [](a_unit *unit) {
        char buf[BUFSIZE];
        plan_desc(buf, sizeof buf, unit);
        return std::string(buf);
    };
    // A zeroed unit outside the world is enough, as the plan is reached through the unit. Without
    // a plan the line is empty, just as for a null unit.
    a_unit bare{};
    EXPECT_EQ(line(&bare), "");
    EXPECT_EQ(line(nullptr), "");
    // Plan and tasks live on the stack and are linked by hand, so nothing here is created or freed
    // by the engine.
    a_plan plan{};
    a_task tasks[3] = {task(TASK_SENTRY, {1}), task(TASK_SENTRY, {2}), task(TASK_SENTRY, {3})};
    tasks[0].next = &tasks[1];
    tasks[1].next = &tasks[2];
    bare.plan = &plan;
    plan.type = PLAN_PASSIVE;
    // This flag prints when it is off: left at 0, the line would contain "NoAI", as it does
    // further down.
    plan.aicontrol = 1;
    EXPECT_EQ(line(&bare), "Plan: Passive.");
    plan.asleep = 1;
    tasks[2].next = nullptr;
    // Starting at the last task gives a list of one, which checks the singular "1 task."
    plan.tasks = &tasks[2];
    EXPECT_EQ(line(&bare), "Plan: Passive Asleep. 1 task.");
    // Every flag, in order, with a goal, a formation and three tasks.
    plan.type = PLAN_OFFENSIVE;
    // The asleep flag is still set from the step before, which is why "Asleep" appears among these
    // in the expected line.
    plan.waitingfortasks = plan.reserve = plan.delayed = 1;
    plan.aicontrol = 0;
    plan.supply_is_low = plan.wait_transport = 1;
    a_goal main = goal(GOAL_VICINITY_IS_HELD, 1, {10, 12, 5, 3});
    a_goal formation = goal(GOAL_KEEP_FORMATION, 1, {rome->id, 1, 2, 3});
    plan.goal = &main;
    plan.formation = &formation;
    // Now the list starts at the first task and is followed through next to the third, giving "3
    // tasks."
    plan.tasks = &tasks[0];
    tasks[1].next = &tasks[2];
    const std::string leader = unit_handle(nullptr, rome);
    // The two spaces after "Formation:" are intended: one separates the label, the other is the
    // leading space of the formation goal's own text.
    EXPECT_EQ(line(&bare), "Plan: Offensive Waiting Asleep Reserve Delay NoAI SupplyLow "
                           "WaitingForTransport. Goal: Hold 5x3 area around 10,12. Formation:  "
                           "1,2 from " + leader + " (var 3). 3 tasks.");
    // Goal and formation are separate parts of the line: dropping the first removes its label too
    // and leaves the rest as it was.
    plan.goal = nullptr;
    EXPECT_EQ(line(&bare), "Plan: Offensive Waiting Asleep Reserve Delay NoAI SupplyLow "
                           "WaitingForTransport. Formation:  1,2 from " + leader + " (var 3). 3 tasks.");
}

}  // namespace
