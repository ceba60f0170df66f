// Plan steps: which units are refused, the cap on steps per turn, and for
// each plan type the order in which a step looks after the unit, runs the
// agenda, follows the main goal, hunts victims and lost targets, founds a
// colony or builds a base, and gives up to a replan.
#include <string>
#include <vector>

#include "ai/ai.h"
#include "core/generic.h"
#include "core/util.h"
#include "gdl/module.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "gdl/write.h"
#include "headless/driver.h"
#include "tests/plans/plans_support.h"
#include "tests/rules/rules_fixture.h"
#include "tests/support/child.h"
#include "tests/support/tempdir.h"
#include "core/timestuff.h"
#include "turns/run.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace movetest {
namespace {

using planstest::next_action;

// Loads a small field world and drives single plan steps in it. A test places a unit with put(),
// gives it a goal or tasks, calls step(), and then reads the agenda, the last task and the caught
// log. Every unit placed stays in the world until it is killed, so a test that runs a table of
// cases in one cell has to kill its units at the end of each case.
class ExecuteTest : public RulesTest {
  public:
    void SetUp() override { RulesTest::SetUp(); }

    // Kept out of SetUp so that a test which needs another world can load that one instead. The
    // side pointers are looked up after the load because they belong to the world just loaded, so
    // nothing may use ones or twos before this call.
    void load_field()
    {
        load("execute-field");
        ones = side_n(1);
        twos = side_n(2);
    }
    // Creates a plan only when placing the unit left it without one. The plan type is then written
    // straight into the plan, so the step under test starts from exactly this type, and any goal
    // or task has to be added by the caller.
    a_unit *put(const char *type, a_side *side, int x, int y, int plantype)
    {
        a_unit *u = place(utype(type), side, x, y);
        if (u->plan == nullptr)
            init_unit_plan(u);
        u->plan->type = plantype;
        return u;
    }
    // Copies only the arguments given; the rest stay as create_goal left them. There is no bounds
    // check, so a caller must not pass more values than a goal has room for.
    static a_goal *goal(a_side *side, int type, std::vector<int> args)
    {
        a_goal *g = create_goal(type, side, 1);
        for (size_t i = 0; i < args.size(); ++i)
            g->args[i] = args[i];
        return g;
    }
    // Answers -1 for an empty agenda, which is the value the tables use for "no task".
    static int first_type(const a_unit *u) { return u->plan->tasks != nullptr ? u->plan->tasks->type : -1; }
    static int agenda_count(const a_unit *u, int type)
    {
        int n = 0;
        for (a_task *t = u->plan->tasks; t != nullptr; t = t->next)
            n += t->type == type ? 1 : 0;
        return n;
    }
    // One plan step with the machine players' debug lines caught.
    static std::string step(a_unit *u, int *answer = nullptr)
    {
        // Starts at -1, an answer no test expects, so a step that never ran cannot pass for a
        // refusal, which answers 0.
        int result = -1;
        // The log is the return value, so the step's own answer has to leave the lambda through a
        // captured local and the optional pointer.
        std::string log = pelko_test::debug_output(dmfp, DebugM, [&] { result = execute_plan(u); });
        if (answer != nullptr)
            *answer = result;
        return log;
    }
    static bool has(const std::string &log, const std::string &line) { return log.find(line) != std::string::npos; }
    static std::string desig(const a_unit *u) { return unit_desig(u); }
    // The agenda as "type a0 a1 a2 a3;" per task, first to last.
    static std::string agenda(const a_unit *u)
    {
        std::string out;
        for (const a_task *t = u->plan->tasks; t != nullptr; t = t->next) {
            out += taskdefns[t->type].name;
            // Only the first four arguments are written, and task_text() writes four as well, so
            // the two strings can be compared whole. A difference in a later argument does not
            // show here.
            for (int i = 0; i < 4; ++i)
                out += " " + std::to_string(t->args[i]);
            out += ";";
        }
        return out;
    }
    static std::string task_text(int type, std::vector<int> args)
    {
        std::string out = taskdefns[type].name;
        // Pads a short list with zeros and cuts a long one to four, to match agenda(). For example
        // {5, 9} becomes 5 9 0 0, so a test may leave out trailing zeros but no other argument.
        args.resize(4, 0);
        for (int a : args)
            out += " " + std::to_string(a);
        return out + ";";
    }

    // Null until load_field(), or the SetUp of a derived class, has loaded a world.
    a_side *ones = nullptr, *twos = nullptr;
};

// ---- Refusals and the count of steps ----

TEST_F(ExecuteTest, UnitsNotReadyAreRefusedAndEveryOtherStepIsCounted)
{
    load_field();
    // prepare spoils one condition of an otherwise ready unit. counted is what the step should add
    // to the unit's count of steps, and line is a piece of the log that shows how far the step got
    // before it stopped.
    struct Case {
        const char *what;
        void (*prepare)(a_unit *);
        int answer;
        int counted;
        const char *line;
    };
    // The first four are refused: the answer is 0 and the count stays as it was. The last two are
    // not refusals even though there is nothing to carry out, so they answer 1 and count.
    // Incomplete and dead units stop with a complaint, while sleeping and reserve units get as far
    // as the "using plan" line.
    const Case cases[] = {
        {"incomplete", [](a_unit *u) { u->cp = 0; }, 0, 0, "shouldn't be planning yet"},
        {"dead", [](a_unit *u) { u->hp = 0; }, 0, 0, "shouldn't be planning yet"},
        {"asleep", [](a_unit *u) { u->plan->asleep = 1; }, 0, 0, "using plan"},
        {"in reserve", [](a_unit *u) { u->plan->reserve = 1; }, 0, 0, "using plan"},
        {"plan type None", [](a_unit *u) { u->plan->type = PLAN_NONE; }, 1, 1, "using plan"},
        {"unknown plan type", [](a_unit *u) { u->plan->type = 42; }, 1, 1, "using plan"},
    };
    // The units are not killed between cases, so each one gets a column of its own.
    int x = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        a_unit *u = put("soldier", ones, x++, 5, PLAN_NONE);
        // A count that does not start at zero shows that the step adds to it: 7 becomes 8 for a
        // counted step and stays 7 for a refused one. With 0 here, a refusal that reset the count
        // would go unseen.
        u->plan->execs_this_turn = 7;
        c.prepare(u);
        headless::clear();
        int answer = -1;
        const std::string log = step(u, &answer);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(u->plan->execs_this_turn, 7 + c.counted);
        EXPECT_TRUE(has(log, c.line)) << log;
        EXPECT_EQ(u->plan->tasks, nullptr);
    }
    // An unknown plan type answers 1 just as None does, so the warning that names the number is
    // what tells the two apart.
    bool panicked = false;
    for (const std::string &w : warning_texts())
        panicked |= w.find("plan type 42") != std::string::npos;
    EXPECT_TRUE(panicked);
}

TEST_F(ExecuteTest, TheThousandAndSecondStepOfATurnPutsTheUnitIntoReserve)
{
    load_field();
    a_unit *u = put("soldier", ones, 5, 5, PLAN_NONE);
    // The limit is tested before the step is counted, and it is passed only when the count is
    // above 1000. Step 1001 finds 1000, runs and leaves 1001; step 1002 finds 1001 and sends the
    // unit into reserve without counting.
    for (int i = 1; i <= 1001; ++i) {
        // An assertion that stops the test, so a break early in the loop gives one message with
        // its step number and not a thousand.
        ASSERT_EQ(execute_plan(u), 1) << i;
        ASSERT_EQ(u->plan->reserve, 0) << i;
    }
    EXPECT_EQ(u->plan->execs_this_turn, 1001);
    int answer = -1;
    const std::string log = step(u, &answer);
    // The step that puts the unit into reserve still answers 1. Only the step after it meets the
    // reserve flag and is refused with 0, as the last line of the test checks.
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(u->plan->reserve, 1);
    EXPECT_EQ(u->plan->execs_this_turn, 1001);
    EXPECT_TRUE(has(log, desig(u) + " executed plan 1000 times this turn, going into reserve\n")) << log;
    EXPECT_EQ(execute_plan(u), 0);
}

// ---- Passive ----

TEST_F(ExecuteTest, PassiveWaitsForTasksUnlessAMachinePlayerControlsIt)
{
    load_field();
    a_unit *u = put("soldier", ones, 5, 5, PLAN_PASSIVE);
    step(u);
    EXPECT_EQ(u->plan->waitingfortasks, 1);
    EXPECT_EQ(u->plan->type, PLAN_PASSIVE);

    // Under machine control but with no machine player: it only waits.
    u->plan->waitingfortasks = 0;
    u->plan->aicontrol = 1;
    // Cleared together with waitingfortasks, so the values read after the step can only come from
    // this step and not from the one before.
    need_ai_planning = 0;
    step(u);
    EXPECT_EQ(u->plan->waitingfortasks, 1);
    EXPECT_EQ(need_ai_planning, 0);

    // A machine player on another copy asks for a new plan at once.
    a_remote_ai remote{};
    // The side now points at a local variable, so the pointer has to be taken back before the test
    // returns. That is done right after the step, ahead of the checks.
    ones->remote_ai = &remote;
    // Gives the unit something to lose. The forced replan has to drop this task without running
    // it, which is why the agenda ends up empty and the last task is still TASK_NONE.
    set_sentry_task(u, 3);
    const std::string log = step(u);
    ones->remote_ai = nullptr;
    EXPECT_TRUE(has(log, "Forced replan: " + desig(u) + " is ai-controlled & passive.\n")) << log;
    EXPECT_EQ(need_ai_planning, 1);
    EXPECT_EQ(u->plan->tasks, nullptr);
    EXPECT_EQ(u->plan->last_task.type, TASK_NONE);
}

TEST_F(ExecuteTest, PassiveRunsTheAgendaThenStandingOrders)
{
    load_field();
    a_unit *u = put("soldier", ones, 5, 5, PLAN_PASSIVE);
    // The order covers all units at 5,5, so it applies to this soldier and also to the second one
    // placed there below. A parse result of 0 means the order was accepted.
    ASSERT_EQ(parse_standing_order(ones, "all at 5,5 move-to 9,5"), 0);
    step(u);
    EXPECT_EQ(u->plan->last_task.type, TASK_MOVE_TO);
    EXPECT_EQ(u->plan->last_task.args[0], 9);
    // The task taken from the order is not just noted: the same step ran it and left a move as the
    // unit's next action.
    EXPECT_EQ(next_action(u).rfind("move ", 0), 0u) << next_action(u);
    EXPECT_EQ(u->plan->waitingfortasks, 0);

    // Its own agenda comes before the order.
    a_unit *v = put("soldier", ones, 5, 5, PLAN_PASSIVE);
    // The order would send this unit to 9,5 and its own task sends it to 5,9. The second argument
    // therefore tells which one ran: 9 for the agenda, 5 for the order.
    set_move_to_task(v, 5, 9, 0);
    step(v);
    EXPECT_EQ(v->plan->last_task.type, TASK_MOVE_TO);
    EXPECT_EQ(v->plan->last_task.args[1], 9);
}

TEST_F(ExecuteTest, PassiveSupplyAlarmKeepsOnlyATripForSupplies)
{
    load_field();
    // agenda lists task types from first to last. kept says whether the agenda survives the alarm,
    // which it does when a resupply task is first, or second behind a move-to.
    struct Case {
        const char *what;
        std::vector<int> agenda;
        bool kept;
    };
    const Case cases[] = {
        {"resupply first", {TASK_RESUPPLY}, true},
        {"move-to then resupply", {TASK_MOVE_TO, TASK_RESUPPLY}, true},
        {"move-to alone", {TASK_MOVE_TO}, false},
        {"sentry then resupply", {TASK_SENTRY, TASK_RESUPPLY}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        a_unit *u = put("soldier", ones, 5, 5, PLAN_PASSIVE);
        // add_task with position 0 puts a task in front, so the list is walked backwards to end up
        // in the order written in the table.
        for (auto it = c.agenda.rbegin(); it != c.agenda.rend(); ++it) {
            a_task *t = create_task(*it);
            if (*it == TASK_MOVE_TO) {
                t->args[0] = 9;
                t->args[1] = 5;
            }
            add_task(u, 0, t);
        }
        u->plan->supply_is_low = 1;
        u->plan->supply_alarm = 1;
        // No task has type -1, so finding it unchanged after the step proves that nothing ran.
        u->plan->last_task.type = -1;
        step(u);
        // The alarm is used up by the step whether or not the agenda was kept. Were it left set,
        // it would be weighed again at the next step.
        EXPECT_EQ(u->plan->supply_alarm, 0);
        if (c.kept) {
            EXPECT_EQ(u->plan->last_task.type, c.agenda.front());
            EXPECT_EQ(u->plan->waitingfortasks, 0);
        } else {
            EXPECT_EQ(u->plan->last_task.type, -1);
            EXPECT_EQ(u->plan->tasks, nullptr);
            EXPECT_EQ(u->plan->waitingfortasks, 1);
        }
        // The next case puts its unit in the same cell and should find it empty.
        kill_unit(u, -1);
    }
}

// ---- The introductory game ----

TEST_F(ExecuteTest, AnIntroductoryTownPushesABuildTaskAtEveryPassiveStepOfTheFirstTurn)
{
    // Builds the world by hand and does not call load_field(), because the test needs the module
    // itself in order to change its name between cases.
    modtest::init_engine();
    warnings_logged = 0;
    a_module *m = modtest::load_main_file(modtest::fixture_lib() + "/execute-intro.g");
    ASSERT_TRUE(m->loaded);
    ASSERT_STREQ(m->name, "intro");
    // The same order as in the whole-game test below: the game is checked and its globals worked
    // out before anything uses them. The units and their plans are looked up only after
    // place_units().
    check_game_validity();
    calculate_globals();
    place_units();
    a_unit *town = unit("hometown"), *fort = unit("outpost");
    ASSERT_NE(town->plan, nullptr);
    ASSERT_NE(fort->plan, nullptr);
    // The task that gets pushed names unit type 0 by number, so the test holds only if soldier is
    // the first type in this module. The assertion says so at once if the module is changed.
    const int soldier = utype("soldier");
    ASSERT_EQ(soldier, 0);

    // name and original are what the loaded module is made to claim for the case. pushed is 1 when
    // the town should receive a build task and 0 when its agenda should stay free of them.
    struct Case {
        const char *what;
        int turn;
        const char *name;
        const char *original;
        int pushed;
    };
    // A push needs both a turn of 0 or 1 and "intro" as either the module's name or its original
    // module. Turn 2 fails the first condition, and "plain" without an original fails the second.
    const Case cases[] = {
        {"turn 0", 0, "intro", nullptr, 1},
        {"turn 1", 1, "intro", nullptr, 1},
        {"turn 2", 2, "intro", nullptr, 0},
        {"another game", 1, "plain", nullptr, 0},
        {"made from the introduction", 1, "plain", "intro", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        set_g_turn(c.turn);
        m->name = copy_game_text(c.name);
        // Set in every case, to null as well, or a value from an earlier case would still mark the
        // game as made from the introduction.
        m->original_module = c.original != nullptr ? copy_game_text(c.original) : nullptr;
        // Build tasks left by the case before would otherwise be counted in this one.
        clear_task_agenda(town);
        clear_task_agenda(fort);
        // Two steps per case, to show that the push happens at each step and not only at the
        // first. The fort takes the same steps as a control and must never get a build task.
        for (int steps = 1; steps <= 2; ++steps) {
            // A passive step that finds nothing to do sets this flag, so it is cleared to let
            // every step start alike.
            town->plan->waitingfortasks = 0;
            execute_plan(town);
            execute_plan(fort);
            EXPECT_EQ(agenda_count(fort, TASK_BUILD), 0);
            if (c.pushed == 0) {
                EXPECT_EQ(agenda_count(town, TASK_BUILD), 0);
                continue;
            }
            // Each step puts another one in front: unit type 0, 99 of them.
            EXPECT_EQ(town->plan->last_task.type, TASK_BUILD);
            EXPECT_EQ(town->plan->last_task.args[0], soldier);
            EXPECT_EQ(town->plan->last_task.args[3], 99);
            // A count of 1 shows that the task just run was a new one. Had the second step run the
            // first step's task again, the count would be 2.
            EXPECT_EQ(town->plan->last_task.execnum, 1);
            EXPECT_GE(agenda_count(town, TASK_BUILD), 1);
        }
    }
}

// ---- The order of checks ----

class CareOrderTest : public RulesTest {
  public:
    // Loads a world about supplies and damage, and looks up the types and materials by name once,
    // so that the tests below can refer to them by number.
    void SetUp() override
    {
        RulesTest::SetUp();
        load("care-world");
        ones = side_n(1);
        init_doctrine(ones);
        truck = utype("truck");
        depot = utype("depot");
        fuel = mtype("fuel");
        shells = mtype("shells");
    }
    a_unit *put(int type, int x, int y)
    {
        // Every supply is filled to what the unit type can store, so the only shortages in a test
        // are those that it makes itself.
        a_unit *u = place(type, ones, x, y);
        for (int m = 0; m < nummtypes; ++m)
            u->supply[m] = static_cast<int16_t>(um_storage_x(type, m));
        if (u->plan == nullptr)
            init_unit_plan(u);
        return u;
    }
    a_side *ones = nullptr;
    int truck = -1, depot = -1, fuel = -1, shells = -1;
};

TEST_F(CareOrderTest, EachPlanTypeLooksAfterItselfInItsOwnOrderBeforeItsAgenda)
{
    // What ran at the step: R fuel is resupply of fuel, R shells of shells,
    // P repair, S the agenda's sentry task.
    enum Ran { FUEL, SHELLS, REPAIR, AGENDA };
    // The three flags are the troubles the unit has at once, and ran is the one that the step
    // should deal with. With several troubles set, the result shows which of them the plan type
    // puts first.
    struct Case {
        int plan;
        bool low_fuel, low_shells, damaged;
        Ran ran;
    };
    // Within a plan type each row takes away the trouble that won in the row before. Offensive and
    // Defensive look at fuel, then shells, then damage. Colonizing and Exploratory pass over the
    // shells, so low shells alone leave them with the agenda. Passive and Improving go to the
    // agenda even with all three troubles.
    const Case cases[] = {
        {PLAN_OFFENSIVE, true, true, true, FUEL},    {PLAN_OFFENSIVE, false, true, true, SHELLS},
        {PLAN_OFFENSIVE, false, false, true, REPAIR}, {PLAN_OFFENSIVE, false, false, false, AGENDA},
        {PLAN_DEFENSIVE, true, true, true, FUEL},    {PLAN_DEFENSIVE, false, true, true, SHELLS},
        {PLAN_DEFENSIVE, false, false, true, REPAIR}, {PLAN_DEFENSIVE, false, false, false, AGENDA},
        {PLAN_COLONIZING, true, true, true, FUEL},   {PLAN_COLONIZING, false, true, true, REPAIR},
        {PLAN_COLONIZING, false, true, false, AGENDA},
        {PLAN_EXPLORATORY, true, true, true, FUEL},  {PLAN_EXPLORATORY, false, true, true, REPAIR},
        {PLAN_EXPLORATORY, false, true, false, AGENDA},
        {PLAN_PASSIVE, true, true, true, AGENDA},    {PLAN_IMPROVING, true, true, true, AGENDA},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(plantypenames[c.plan]) + (c.low_fuel ? " fuel" : "")
                     + (c.low_shells ? " shells" : "") + (c.damaged ? " damaged" : ""));
        a_unit *d = put(depot, 6, 4);
        a_unit *u = put(truck, 5, 4);
        u->plan->type = c.plan;
        // Every unit has this task waiting, so a sentry task as the last task run means that no
        // care came before the agenda.
        set_sentry_task(u, 3);
        if (c.low_fuel)
            u->supply[fuel] = 10;
        if (c.low_shells)
            u->supply[shells] = 1;
        if (c.damaged)
            u->hp = 20;
        EXPECT_EQ(execute_plan(u), 1);
        // The care task runs in the same step that creates it, so it can be read from last_task
        // without looking through the agenda.
        const a_task &ran = u->plan->last_task;
        switch (c.ran) {
        case FUEL:
            EXPECT_EQ(ran.type, TASK_RESUPPLY);
            EXPECT_EQ(ran.args[0], fuel);
            break;
        case SHELLS:
            EXPECT_EQ(ran.type, TASK_RESUPPLY);
            EXPECT_EQ(ran.args[0], shells);
            break;
        case REPAIR:
            EXPECT_EQ(ran.type, TASK_REPAIR);
            break;
        case AGENDA:
            EXPECT_EQ(ran.type, TASK_SENTRY);
            break;
        }
        kill_unit(u, -1);
        kill_unit(d, -1);
    }
}

// ---- Goals and giving up ----

TEST_F(ExecuteTest, GoalsOfEachPlanTypeAndWhenTheyAreRunOrLeftForTheNextStep)
{
    load_field();
    // Each row is one unit at 5,5 with one goal and an empty agenda. plan_after is Passive where
    // the step gave up and handed the unit back for a replan; otherwise it equals plan.
    struct Case {
        const char *what;
        const char *type;
        int plan;
        int goaltype;
        std::vector<int> args;
        int task;          // first task afterwards, -1 none
        bool ran;          // the task ran in the same step
        int plan_after;
    };
    // An Offensive or Colonizing step runs the move it has just made, while a Defensive step
    // leaves it in the agenda, so the same goal at 9,5 gives ran true for one and false for the
    // other. The vicinity at 5,6 is one cell away and counts as near, so no move is made; the one
    // at 12,9 is far.
    const Case cases[] = {
        {"offensive cell goal", "soldier", PLAN_OFFENSIVE, GOAL_CELL_IS_OCCUPIED, {9, 5}, TASK_MOVE_TO, true, PLAN_OFFENSIVE},
        {"offensive at the goal's cell", "soldier", PLAN_OFFENSIVE, GOAL_CELL_IS_OCCUPIED, {5, 5}, -1, false, PLAN_PASSIVE},
        {"defensive cell goal waits a step", "soldier", PLAN_DEFENSIVE, GOAL_CELL_IS_OCCUPIED, {9, 5}, TASK_MOVE_TO, false, PLAN_DEFENSIVE},
        {"defensive far vicinity", "soldier", PLAN_DEFENSIVE, GOAL_VICINITY_IS_HELD, {12, 9, 2, 2}, TASK_MOVE_TO, false, PLAN_DEFENSIVE},
        {"defensive near vicinity, all seen", "soldier", PLAN_DEFENSIVE, GOAL_VICINITY_IS_HELD, {5, 6, 2, 2}, -1, false, PLAN_DEFENSIVE},
        {"defensive other goal", "soldier", PLAN_DEFENSIVE, GOAL_WORLD_IS_KNOWN, {}, -1, false, PLAN_DEFENSIVE},
        {"offensive far vicinity", "soldier", PLAN_OFFENSIVE, GOAL_VICINITY_IS_HELD, {12, 9, 2, 2}, TASK_MOVE_TO, true, PLAN_OFFENSIVE},
        {"offensive other goal replans", "soldier", PLAN_OFFENSIVE, GOAL_WORLD_IS_KNOWN, {}, -1, false, PLAN_PASSIVE},
        {"fort ignores its offensive goal", "fort", PLAN_OFFENSIVE, GOAL_CELL_IS_OCCUPIED, {9, 5}, -1, false, PLAN_PASSIVE},
        {"colonizer's cell goal", "scout", PLAN_COLONIZING, GOAL_CELL_IS_OCCUPIED, {9, 5}, TASK_MOVE_TO, true, PLAN_COLONIZING},
        {"colonizer's weird goal", "scout", PLAN_COLONIZING, GOAL_WORLD_IS_KNOWN, {}, -1, false, PLAN_PASSIVE},
        {"improving does nothing", "scout", PLAN_IMPROVING, GOAL_CELL_IS_OCCUPIED, {9, 5}, -1, false, PLAN_IMPROVING},
        {"exploring under see-all replans", "scout", PLAN_EXPLORATORY, GOAL_CELL_IS_OCCUPIED, {9, 5}, -1, false, PLAN_PASSIVE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        a_unit *u = put(c.type, ones, 5, 5, c.plan);
        set_unit_main_goal(ones, u, goal(ones, c.goaltype, c.args));
        // taskexecs is a running total, so the tests compare its value before and after the step
        // and never look at the number itself.
        const int execs = taskexecs;
        step(u);
        EXPECT_EQ(first_type(u), c.task);
        EXPECT_EQ(taskexecs - execs, c.ran ? 1 : 0);
        EXPECT_EQ(u->plan->type, c.plan_after);
        if (c.task == TASK_MOVE_TO && c.goaltype == GOAL_CELL_IS_OCCUPIED) {
            EXPECT_EQ(u->plan->tasks->args[0], 9);
            EXPECT_EQ(u->plan->tasks->args[1], 5);
        }
        if (c.goaltype == GOAL_VICINITY_IS_HELD && c.task == TASK_MOVE_TO) {
            // Somewhere within w/2 of the goal's centre, to within m/2.
            EXPECT_LE(distance(u->plan->tasks->args[0], u->plan->tasks->args[1], 12, 9), 1);
            EXPECT_EQ(u->plan->tasks->args[3], 1);
        }
        kill_unit(u, -1);
    }
}

TEST_F(ExecuteTest, AFarVicinityTakesTheTransportAlongAndTheOccupyGoalSkipsTheOwnTransport)
{
    load_field();
    a_unit *boat = put("boat", ones, 5, 5, PLAN_PASSIVE);
    a_unit *u = put("soldier", ones, 5, 5, PLAN_OFFENSIVE);
    // The soldier rides in the boat, so a far goal concerns both units: the step must give the
    // carrier a matching move as well as the passenger.
    planstest::board(u, boat);
    set_unit_main_goal(ones, u, goal(ones, GOAL_VICINITY_IS_HELD, {12, 9, 0, 4}));
    const std::string log = step(u);
    ASSERT_EQ(first_type(u), TASK_MOVE_TO);
    ASSERT_EQ(first_type(boat), TASK_MOVE_TO);
    // w is 0, so the centre itself; the distance allowed is m / 2.
    for (a_unit *who : {u, boat}) {
        EXPECT_EQ(who->plan->tasks->args[0], 12);
        EXPECT_EQ(who->plan->tasks->args[1], 9);
        EXPECT_EQ(who->plan->tasks->args[3], 2);
    }
    EXPECT_TRUE(has(log, desig(u) + " to go on offensive to 12,9\n")) << log;

    // Occupy: never its own transport; another unit in play gets a task.
    a_unit *other = put("boat", ones, 8, 5, PLAN_PASSIVE);
    // The boat comes first, while the soldier is still aboard it. The empty agenda expected there
    // is what shows that the goal was skipped, and the second target shows that the same goal does
    // work for another unit.
    for (a_unit *target : {boat, other}) {
        clear_task_agenda(u);
        // A Defensive step does not run the task it makes for a goal, so the occupy task is still
        // first in the agenda when the test looks at it.
        u->plan->type = PLAN_DEFENSIVE;
        set_unit_main_goal(ones, u, goal(ones, GOAL_OCCUPY, {target->id}));
        step(u);
        if (target == boat) {
            EXPECT_EQ(first_type(u), -1);
        } else {
            ASSERT_EQ(first_type(u), TASK_OCCUPY);
            EXPECT_EQ(u->plan->tasks->args[0], other->id);
        }
    }
}

TEST_F(ExecuteTest, AnOffensiveUnitLooksForAHitTargetThatIsNoLongerSeen)
{
    load_field();
    const int soldier = utype("soldier");
    // type_arg is the unit type named in the hit task. With -1 no type is named, and the step does
    // not go looking for the lost target.
    struct Case {
        int type_arg;
        bool searched;
    };
    for (const Case &c : {Case{soldier, true}, Case{-1, false}}) {
        SCOPED_TRACE(c.type_arg);
        a_unit *u = put("soldier", ones, 5, 5, PLAN_OFFENSIVE);
        // Nobody stands at the target's cell any more.
        set_hit_unit_task(u, 7, 5, c.type_arg, 2);
        const std::string log = step(u);
        // The search follows a hit task that failed, so the test stops here if the task ended in
        // some other way, as the log lines below would then mean nothing.
        ASSERT_EQ(u->plan->last_task_outcome, TASK_FAILED);
        EXPECT_EQ(has(log, desig(u) + " hit target has disappeared, looking for it; "), c.searched) << log;
        EXPECT_EQ(has(log, " not found\n"), c.searched) << log;
        // Losing the target does not end the plan, whether or not a search was made.
        EXPECT_EQ(u->plan->type, PLAN_OFFENSIVE);
        kill_unit(u, -1);
    }
}

TEST_F(ExecuteTest, StepsThatFindNothingWriteTheirFinishLineAndHandTheUnitBack)
{
    load_field();
    struct Case {
        const char *type;
        int plan;
        const char *line;
    };
    const Case cases[] = {
        {"fort", PLAN_OFFENSIVE, "found nothing to do offensively, replanning.\n"},
        {"soldier", PLAN_OFFENSIVE, "found nothing to do offensively, replanning.\n"},
        {"fort", PLAN_DEFENSIVE, "found nothing to do defensively, replanning.\n"},
        {"fort", PLAN_COLONIZING, "found nothing to do colonizing, replanning.\n"},
        {"scout", PLAN_COLONIZING, "found nothing to do colonizing, replanning.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + plantypenames[c.plan]);
        a_unit *u = put(c.type, ones, 5, 5, c.plan);
        // Cleared so that the 1 expected below is the request made by this step and not one left
        // over from the case before.
        need_ai_planning = 0;
        const std::string log = step(u);
        EXPECT_TRUE(has(log, desig(u) + " " + c.line)) << log;
        EXPECT_EQ(u->plan->type, PLAN_PASSIVE);
        EXPECT_EQ(need_ai_planning, 1);
        kill_unit(u, -1);
    }
    // A colonizer without a goal also reports that, in a line of its own.
    a_unit *scout = put("scout", ones, 5, 5, PLAN_COLONIZING);
    EXPECT_TRUE(has(step(scout), "Colonizer " + desig(scout) + " has no goal\n"));
}

TEST_F(ExecuteTest, WithoutSeeAllTheStepsExploreInsteadAndWalkWhenNoCellIsFound)
{
    load_field();
    // Has to come after the load. With see-all on there is nothing to explore, and an Exploratory
    // step replans at once, as the goal table above shows.
    set_g_see_all(0);
    // A goaltype of -1 means that the unit gets no main goal. line is the message that shows by
    // which way the step came to explore or walk.
    struct Case {
        int plan;
        int goaltype;
        std::vector<int> args;
        const char *line;
    };
    const Case cases[] = {
        {PLAN_OFFENSIVE, -1, {}, " will explore instead\n"},
        {PLAN_OFFENSIVE, GOAL_VICINITY_IS_HELD, {5, 6, 2, 2}, " will explore instead\n"},
        {PLAN_DEFENSIVE, GOAL_VICINITY_IS_HELD, {5, 6, 2, 2}, " will explore instead\n"},
        {PLAN_EXPLORATORY, -1, {}, " to walk randomly\n"},
        {PLAN_EXPLORATORY, GOAL_WORLD_IS_KNOWN, {}, " to walk randomly\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(plantypenames[c.plan]) + " " + std::to_string(c.goaltype));
        a_unit *u = put("soldier", ones, 5, 5, c.plan);
        if (c.goaltype >= 0)
            set_unit_main_goal(ones, u, goal(ones, c.goaltype, c.args));
        const std::string log = step(u);
        EXPECT_TRUE(has(log, desig(u) + c.line)) << log;
        // Exploring found no cell, so the unit walks: the walk's move runs
        // at once and the plan stays.
        EXPECT_TRUE(has(log, desig(u) + " to walk randomly\n")) << log;
        // The random walk counts as something found to do, so the step must not go on to give the
        // unit back.
        EXPECT_FALSE(has(log, "found nothing to do")) << log;
        EXPECT_EQ(u->plan->last_task.type, TASK_MOVE_TO);
        EXPECT_EQ(u->plan->type, c.plan);
        kill_unit(u, -1);
    }
    // Far from an explored vicinity: a move toward it.
    a_unit *u = put("scout", ones, 8, 3, PLAN_EXPLORATORY);
    // The centre of this vicinity is six rows from the scout and its size is only 1 by 1, so the
    // scout is well outside it. The step then has a place to head for and need not walk at random.
    set_unit_main_goal(ones, u, goal(ones, GOAL_VICINITY_IS_KNOWN, {8, 9, 1, 1}));
    const std::string log = step(u);
    EXPECT_TRUE(has(log, desig(u) + " to explore towards 8,9\n")) << log;
    EXPECT_EQ(u->plan->last_task.type, TASK_MOVE_TO);
}

TEST_F(ExecuteTest, AColonizingMoveDirDrawsTheStepsBeforeTheDirection)
{
    load_field();
    a_unit *u = put("scout", ones, 5, 5, PLAN_COLONIZING);
    set_unit_main_goal(ones, u, goal(ones, GOAL_FIND_SPOT_TO_BUILD, {0}));
    // Keeps the generator's state so that the test can draw the same numbers again after the step.
    const int32_t state = randstate;
    const uint64_t before = random_draws;
    step(u);
    EXPECT_EQ(u->plan->last_task.type, TASK_MOVE_DIR);
    const int32_t dir = u->plan->last_task.args[0];
    const int32_t steps = u->plan->last_task.args[1];
    // Rewinds to the state from before the step and draws in the order that the step must use:
    // first the number of steps out of 20, then the direction out of 6. Drawing them the other way
    // round would give other values from the same state, and a saved seed would no longer lead to
    // the same game.
    randstate = state;
    const int want_steps = xrandom(20);
    const int want_dir = xrandom(6);
    // The step ran the task, whose executor counted one step off.
    EXPECT_EQ(steps, want_steps - 1);
    EXPECT_EQ(dir, want_dir);
    EXPECT_GE(random_draws - before, 2u);
}


// ---- Lost targets and victims ----

TEST_F(ExecuteTest, ALostHitTargetSeenNearbyGetsANewHitTaskInFront)
{
    load_field();
    ones->see_all = 1;  // the units of the other side are seen as they are
    const int soldier = utype("soldier"), scout = utype("scout");
    // The chances in this test are set to 0 or 100, so that what happens to a failed task does not
    // hang on a random draw.
    set_g_ai_badtask_reserve_chance(0);
    // The target has gone from 7,5 to 9,5; next to its old cell stand an
    // enemy of another type and a unit of another side, neither of which
    // is the target.
    put("soldier", twos, 9, 5, PLAN_NONE);
    put("scout", twos, 7, 6, PLAN_NONE);
    put("soldier", ones, 8, 5, PLAN_NONE);
    // The replacement task: the old type and side, but the cell where the target was found, 9,5 in
    // place of 7,5.
    const std::string hit = task_text(TASK_HIT_UNIT, {9, 5, soldier, 2});
    // Describes what lies behind the failing task and what the agenda should be when the step is
    // over. args may hold more than four values, but the agenda text shows only the first four.
    struct Case {
        const char *what;
        int remove_chance;           // that the failed task leaves the agenda
        int behind;                  // type of the task behind it, -1 none
        std::vector<int> args;       // and its arguments
        std::string agenda;          // afterwards
    };
    // The failed task is hit-unit 7,5 soldier 2. When it has left the agenda, a next task that
    // equals it in type and first four arguments goes too, or the unit would chase the same lost
    // target again. The later rows change one of those values at a time, and each change is enough
    // to keep the next task.
    const Case cases[] = {
        {"kept for a retry, then replaced", 0, -1, {}, hit},
        {"dropped; the next task stays", 100, TASK_MOVE_TO, {3, 3, 0, 0}, hit + task_text(TASK_MOVE_TO, {3, 3, 0, 0})},
        {"dropped; an equal next task goes too", 100, TASK_HIT_UNIT, {7, 5, soldier, 2}, hit},
        {"equal in the first four arguments", 100, TASK_HIT_UNIT, {7, 5, soldier, 2, 3, 1}, hit},
        {"another column", 100, TASK_HIT_UNIT, {8, 5, soldier, 2}, hit + task_text(TASK_HIT_UNIT, {8, 5, soldier, 2})},
        {"another row", 100, TASK_HIT_UNIT, {7, 6, soldier, 2}, hit + task_text(TASK_HIT_UNIT, {7, 6, soldier, 2})},
        {"another unit type", 100, TASK_HIT_UNIT, {7, 5, scout, 2}, hit + task_text(TASK_HIT_UNIT, {7, 5, scout, 2})},
        {"another side", 100, TASK_HIT_UNIT, {7, 5, soldier, 1}, hit + task_text(TASK_HIT_UNIT, {7, 5, soldier, 1})},
        {"another task type", 100, TASK_CAPTURE, {7, 5, soldier, 2}, hit + task_text(TASK_CAPTURE, {7, 5, soldier, 2})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        set_g_ai_badtask_removel_chance(c.remove_chance);
        a_unit *u = put("soldier", ones, 5, 5, PLAN_OFFENSIVE);
        // The task that should stand behind goes in first; the failing one is then pushed in front
        // of it.
        if (c.behind >= 0) {
            a_task *t = create_task(c.behind);
            for (size_t i = 0; i < c.args.size(); ++i)
                t->args[i] = c.args[i];
            add_task(u, 0, t);
        }
        push_hit_unit_task(u, 7, 5, soldier, 2);
        const int execs = taskexecs;
        const std::string log = step(u);
        ASSERT_EQ(u->plan->last_task_outcome, TASK_FAILED);
        EXPECT_EQ(agenda(u), c.agenda);
        // The new hit task is only put in place. The one execution counted below was that of the
        // task that failed, so the new one waits for the next step.
        EXPECT_EQ(u->plan->tasks->execnum, 0);
        EXPECT_EQ(taskexecs - execs, 1);
        const size_t looking = log.find(desig(u) + " hit target has disappeared, looking for it; ");
        ASSERT_NE(looking, std::string::npos) << log;
        // The search starts from the place of the "looking" line, so the "found" line has to come
        // after it.
        EXPECT_NE(log.find(" found at 9,5\n", looking), std::string::npos) << log;
        EXPECT_FALSE(has(log, " not found\n")) << log;
        EXPECT_EQ(u->plan->type, PLAN_OFFENSIVE);
        kill_unit(u, -1);
    }
}

TEST_F(ExecuteTest, AnOffensiveUnitHuntsWithinARadiusThatAHalfChanceCuts)
{
    load_field();
    ones->see_all = 1;  // the units of the other side are seen as they are
    const int soldier = utype("soldier");
    // Ten cells east: within three times the tactical range (12) but not
    // within twice the action points (8).
    put("soldier", twos, 13, 5, PLAN_NONE);
    // cut means that the draw with a chance of 50 succeeds, which takes the radius from 12 down to
    // 8. The victim is ten cells off, so 12 reaches it and 8 does not.
    for (bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "whole");
        a_unit *u = put("soldier", ones, 3, 5, PLAN_OFFENSIVE);
        need_ai_planning = 0;
        // Looks for a generator state from which the next probability(50) comes out as the case
        // needs. This works only because that draw is the first one the step makes; a new draw
        // ahead of it would upset the test.
        const int32_t s = planstest::state_where([&] { return (probability(50) != 0) == cut; });
        // Trying out states moves the generator on, so it is put back to the one chosen just
        // before the step.
        randstate = s;
        const int execs = taskexecs;
        const std::string log = step(u);
        EXPECT_TRUE(has(log, std::string(" seeking victim within radius ") + (cut ? "8" : "12") + "... "))
            << log;
        if (cut) {
            EXPECT_TRUE(has(log, "...and could not find one.\n")) << log;
            EXPECT_TRUE(has(log, desig(u) + " found nothing to do offensively, replanning.\n")) << log;
            EXPECT_EQ(u->plan->type, PLAN_PASSIVE);
            EXPECT_EQ(need_ai_planning, 1);
        } else {
            // On its way to the victim, the move run at once.
            EXPECT_EQ(agenda(u), task_text(TASK_MOVE_TO, {13, 5, 0, 1}) + task_text(TASK_HIT_UNIT, {13, 5, soldier, 2}));
            EXPECT_EQ(u->plan->last_task.type, TASK_MOVE_TO);
            // One execution: the move ran, and the hit task behind it is left for when the unit
            // has come close enough.
            EXPECT_EQ(taskexecs - execs, 1);
            EXPECT_EQ(u->plan->type, PLAN_OFFENSIVE);
        }
        kill_unit(u, -1);
    }
}

TEST_F(ExecuteTest, ADefensiveUnitAttacksAVictimAndShiftsOnlyWhenItFindsNoneAndCanMove)
{
    load_field();
    ones->see_all = 1;  // the units of the other side are seen as they are
    const int soldier = utype("soldier");
    // searched and chance say which random draws the step should reach, and lucky says how the
    // draw after the search comes out, even where the step should not take it.
    struct Case {
        const char *what;
        const char *type;
        bool victim;        // an enemy soldier two cells east
        bool searched;      // within the tactical range, 4
        bool chance;        // probability(10) is drawn after the search
        bool lucky;         // the draw after the search succeeds
        const char *after;  // "hit", "shift" or "replan"
    };
    // Where the chance is not drawn the next draw would succeed, so a step
    // that drew it anyway would shift.
    const Case cases[] = {
        {"soldier with a victim", "soldier", true, true, false, true, "hit"},
        {"soldier without, shifting", "soldier", false, true, true, true, "shift"},
        {"soldier without, staying", "soldier", false, true, true, false, "replan"},
        {"gun with a victim", "gun", true, true, false, true, "hit"},
        {"gun without: cannot shift", "gun", false, true, false, true, "replan"},
        {"fort: cannot fight", "fort", true, false, false, true, "replan"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        a_unit *u = put(c.type, ones, 5, 5, PLAN_DEFENSIVE);
        a_unit *enemy = c.victim ? put("soldier", twos, 7, 5, PLAN_NONE) : nullptr;
        // The search's own draws, then the draw the chance would take.
        auto replay = [&] {
            // The real search is called so that it uses up the same draws as in the step. It may
            // also put tasks in the agenda, which is why the agenda is cleared before the lambda
            // returns.
            if (c.searched)
                ai_go_after_victim(u, 4, 0);
            const int32_t at = randstate;
            const bool lucky = probability(10) != 0;
            // Where the step should not draw the chance, the generator goes back to where it stood
            // before the look ahead. For the fort there is neither search nor chance, so the
            // replay ends in the state it started from.
            if (!c.chance)
                randstate = at;
            clear_task_agenda(u);
            return lucky;
        };
        const int32_t s = planstest::state_where([&] { return replay() == c.lucky; });
        randstate = s;
        // Played once more from the chosen state just to learn where the generator should stand
        // after the step. It is then rewound, so that the step starts from the same state.
        replay();
        const int32_t want = randstate;
        randstate = s;
        const int execs = taskexecs;
        const std::string log = step(u);
        EXPECT_EQ(has(log, "seeking victim within radius 4... "), c.searched) << log;
        const std::string after = c.after;
        if (after == "hit") {
            // The soldier must close in first; the gun fires from where it is.
            const std::string hit = task_text(TASK_HIT_UNIT, {7, 5, soldier, 2});
            EXPECT_EQ(agenda(u), std::string(c.type) == "gun" ? hit : task_text(TASK_MOVE_TO, {7, 5, 0, 1}) + hit);
            EXPECT_EQ(taskexecs - execs, 1);
            EXPECT_FALSE(has(log, "to shift defensive position")) << log;
            EXPECT_EQ(u->plan->type, PLAN_DEFENSIVE);
        } else if (after == "shift") {
            EXPECT_TRUE(has(log, desig(u) + " to shift defensive position to ")) << log;
            EXPECT_EQ(u->plan->last_task.type, TASK_MOVE_TO);
            // The new position lies within the tactical range, 4, of the cell the unit held.
            EXPECT_LE(distance(5, 5, u->plan->last_task.args[0], u->plan->last_task.args[1]), 4);
            EXPECT_EQ(taskexecs - execs, 1);
        } else {
            // Nothing else was drawn before the step gave up.
            EXPECT_EQ(randstate, want);
            EXPECT_TRUE(has(log, desig(u) + " found nothing to do defensively, replanning.\n")) << log;
            EXPECT_EQ(u->plan->type, PLAN_PASSIVE);
            EXPECT_EQ(taskexecs, execs);
        }
        kill_unit(u, -1);
        // Not every case has an enemy. One that was placed must go, or it would be a victim in the
        // next case.
        if (enemy != nullptr)
            kill_unit(enemy, -1);
    }
}

TEST_F(ExecuteTest, AnExplorerLooksForAVictimBeforeItsAgendaUnlessAlreadyHunting)
{
    load_field();
    // The side sees every unit, but the game does not see all, so the
    // step neither replans at once nor walks instead of hunting.
    ones->see_all = 1;
    set_g_see_all(0);
    const int soldier = utype("soldier");
    // An empty after means that the agenda was not replaced. ran is 0 where a hunt was begun,
    // because the new tasks go in front and wait for the next step.
    struct Case {
        const char *what;
        std::vector<int> agenda;  // task types; hit-unit and capture aim at 9,5
        bool victim;              // an enemy soldier at 7,5
        bool searched;
        std::string after;        // "" for the agenda as it was
        int ran;                  // tasks run in the step
    };
    // What a successful search leaves in front: a move to within one cell of the victim, then the
    // attack. In those cases the old tasks are gone from the agenda.
    const std::string hunt =
        task_text(TASK_MOVE_TO, {7, 5, 0, 1}) + task_text(TASK_HIT_UNIT, {7, 5, soldier, 2});
    const Case cases[] = {
        {"sentry, victim near", {TASK_SENTRY}, true, true, hunt, 0},
        {"sentry, nobody near", {TASK_SENTRY}, false, true, "", 1},
        {"move-to then sentry", {TASK_MOVE_TO, TASK_SENTRY}, true, true, hunt, 0},
        {"hit-unit first", {TASK_HIT_UNIT}, true, false, "", 1},
        {"capture first", {TASK_CAPTURE}, true, false, "", 1},
        {"capture second", {TASK_MOVE_TO, TASK_CAPTURE}, true, false, "", 1},
        {"hit-unit second", {TASK_SENTRY, TASK_HIT_UNIT}, true, false, "", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        a_unit *u = put("soldier", ones, 5, 5, PLAN_EXPLORATORY);
        a_unit *enemy = c.victim ? put("soldier", twos, 7, 5, PLAN_NONE) : nullptr;
        // Pushed from last to first, since each push puts its task in front.
        for (auto it = c.agenda.rbegin(); it != c.agenda.rend(); ++it) {
            // The hit and capture tasks aim at 9,5 while the victim stands at 7,5, so a search
            // made by mistake would show up as a task with another target.
            if (*it == TASK_SENTRY)
                push_sentry_task(u, 3);
            else if (*it == TASK_MOVE_TO)
                push_move_to_task(u, 5, 8, 0);
            else if (*it == TASK_HIT_UNIT)
                push_hit_unit_task(u, 9, 5, soldier, 2);
            else
                add_task(u, 0, create_capture_task(u, 9, 5, soldier, 2));
        }
        const int execs = taskexecs;
        const std::string log = step(u);
        EXPECT_EQ(has(log, "seeking victim within radius 4... "), c.searched) << log;
        if (!c.after.empty()) {
            EXPECT_EQ(agenda(u), c.after);
        } else {
            // Only the type of the task that ran is checked, as running it may itself change the
            // agenda.
            EXPECT_EQ(u->plan->last_task.type, c.agenda.front());
        }
        EXPECT_EQ(taskexecs - execs, c.ran);
        EXPECT_EQ(u->plan->type, PLAN_EXPLORATORY);
        kill_unit(u, -1);
        if (enemy != nullptr)
            kill_unit(enemy, -1);
    }
}

// ---- An area to hold and a colony to found ----

class ColonyTest : public ExecuteTest {
  public:
    // Loads the colony world and takes both sides from it, so tests of this class must not call
    // load_field(), which would replace the world. see_all is set on the new side because it does
    // not carry over from any other load.
    void SetUp() override
    {
        ExecuteTest::SetUp();
        load("execute-colony");
        ones = side_n(1);
        twos = side_n(2);
        village = utype("village");
        ones->see_all = 1;
    }
    int village = -1;
};

TEST_F(ColonyTest, AnAreaHeldNearbyTriesTheOccupantsThenAVictimThenABaseInThatOrder)
{
    const int soldier = utype("soldier");
    // The flags follow the order of the step: the occupants' wish, the search for a victim, and
    // the draw for a base. A case that is settled early has the later ones false, and the test
    // checks that their random numbers were not drawn.
    struct Case {
        const char *what;
        const char *type;     // of the unit holding 5,6 (w and h 2)
        int plan;
        bool wish;            // an occupant wants to go four cells west
        int victim_x;         // an enemy soldier at victim_x,6; 0 none
        bool doubled;         // probability(50): the radius doubles
        bool reaches_base;    // probability(20) is drawn
        bool base;            // and succeeds
        bool searched;
        std::string first;    // first task afterwards, "" none
    };
    const std::string near_hit = task_text(TASK_HIT_UNIT, {6, 6, soldier, 2});
    // The area's radius is 2, or 4 when doubled. An enemy at 8,6 is three cells from 5,6, so it is
    // found with 4 and not with 2. In the row where it is not found, the holder is a soldier, and
    // even a successful draw for a base gives it no task.
    const Case cases[] = {
        {"an occupant's wish comes first", "raft", PLAN_DEFENSIVE, true, 6, false, false, false, false,
         task_text(TASK_MOVE_TO, {1, 6, 0, 1})},
        {"then a victim", "raft", PLAN_DEFENSIVE, false, 6, false, false, false, true, near_hit},
        {"a victim next to it", "soldier", PLAN_DEFENSIVE, false, 6, true, false, false, true, near_hit},
        {"three away, within the doubled radius", "soldier", PLAN_DEFENSIVE, false, 8, true, false, false, true,
         task_text(TASK_MOVE_TO, {8, 6, 0, 1}) + task_text(TASK_HIT_UNIT, {8, 6, soldier, 2})},
        {"three away, radius not doubled", "soldier", PLAN_DEFENSIVE, false, 8, false, true, true, true, ""},
        {"a base on the lucky draw", "settler", PLAN_DEFENSIVE, false, 0, false, true, true, true,
         task_text(TASK_BUILD, {village, 0, 0, 1})},
        {"no base on the unlucky one", "settler", PLAN_DEFENSIVE, false, 0, true, true, false, true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        a_unit *u = put(c.type, ones, 5, 6, c.plan);
        // The rider has a move of its own to 1,6 but is inside the unit that holds the area. The
        // step should turn that wish into a move for the carrier.
        if (c.wish) {
            a_unit *rider = put("soldier", ones, 5, 6, PLAN_OFFENSIVE);
            planstest::board(rider, u);
            set_move_to_task(rider, 1, 6, 0);
        }
        a_unit *enemy = c.victim_x > 0 ? put("soldier", twos, c.victim_x, 6, PLAN_NONE) : nullptr;
        set_unit_main_goal(ones, u, goal(ones, GOAL_VICINITY_IS_HELD, {5, 6, 2, 2}));
        // What the step should draw: the radius's chance, the search, and
        // the base's chance only when neither the occupants nor a victim
        // gave a task.
        auto replay = [&] {
            // Drawn in every case, even when an occupant's wish settles the step and the radius is
            // never used. Leaving it out of the replay would shift all later draws.
            const bool doubled = probability(50) != 0;
            bool pass = doubled == c.doubled;
            if (c.searched)
                ai_go_after_victim(u, doubled ? 4 : 2, 0);
            // If the first draw was already wrong, the second is skipped, which does no harm
            // because that state is rejected anyway. In a state that is accepted both have been
            // drawn, in the order of the step.
            if (c.reaches_base)
                pass = pass && (probability(20) != 0) == c.base;
            clear_task_agenda(u);
            return pass;
        };
        const int32_t s = planstest::state_where(replay);
        randstate = s;
        // Taken before the replay so that the difference gives the number of draws expected. It is
        // taken again before the step, since the count only grows.
        uint64_t before = random_draws;
        replay();
        const int32_t want_state = randstate;
        const uint64_t want_draws = random_draws - before;
        randstate = s;
        before = random_draws;
        const int execs = taskexecs;
        const std::string log = step(u);
        // Checks the number of draws and also the state they end in, so an extra draw is noticed
        // even in a case where it would not change the resulting tasks.
        EXPECT_EQ(random_draws - before, want_draws);
        EXPECT_EQ(randstate, want_state);
        EXPECT_EQ(has(log, "seeking victim within radius "), c.searched) << log;
        if (c.searched) {
            EXPECT_TRUE(has(log, " seeking victim within radius " + std::string(c.doubled ? "4" : "2") + "... "))
                << log;
        }
        EXPECT_EQ(agenda(u), c.first);
        // rfind with position 0 only tests the start of the text, so the base message is expected
        // exactly when the first task is a build task.
        EXPECT_EQ(has(log, " as a base for itself\n"), c.first.rfind("build", 0) == 0) << log;
        // A Defensive step leaves the new task for the next step.
        EXPECT_EQ(taskexecs, execs);
        EXPECT_EQ(u->plan->type, PLAN_DEFENSIVE);
        // The rider goes first, while its carrier is still there.
        if (u->occupant != nullptr)
            kill_unit(u->occupant, -1);
        kill_unit(u, -1);
        if (enemy != nullptr)
            kill_unit(enemy, -1);
    }
}

TEST_F(ColonyTest, AnOffensiveUnitHoldingAnAreaBuildsItsBaseOrElseWalks)
{
    for (bool base : {true, false}) {
        SCOPED_TRACE(base ? "base" : "walk");
        a_unit *u = put("settler", ones, 5, 6, PLAN_OFFENSIVE);
        set_unit_main_goal(ones, u, goal(ones, GOAL_VICINITY_IS_HELD, {5, 6, 2, 2}));
        // Repeats the draws of the step up to the one for the base: the chance to double the
        // radius, the search with that radius, then probability(20). The search has to be called
        // with the right radius so that the last draw starts from the right state.
        randstate = planstest::state_where([&] {
            const int r = probability(50) != 0 ? 4 : 2;
            ai_go_after_victim(u, r, 0);  // nobody to find
            return (probability(20) != 0) == base;
        });
        const int execs = taskexecs;
        const std::string log = step(u);
        EXPECT_EQ(has(log, desig(u) + " building village as a base for itself\n"), base) << log;
        EXPECT_EQ(has(log, desig(u) + " to walk randomly\n"), !base) << log;
        // Either way the step finishes by running the new task.
        EXPECT_EQ(u->plan->last_task.type, base ? TASK_BUILD : TASK_MOVE_TO);
        EXPECT_EQ(taskexecs - execs, 1);
        EXPECT_EQ(u->plan->type, PLAN_OFFENSIVE);
        kill_unit(u, -1);
    }
}

TEST_F(ColonyTest, ASettlerFoundsAVillageOnlyOnAGoodSiteAndLastInItsStack)
{
    // before and after name a soldier placed around the settler, so they decide whether the
    // settler is last in its cell or in the raft. Only a unit that comes after it should stop it
    // from building.
    struct Case {
        const char *what;
        int x, y;
        int village_y;        // another village at 5,village_y; 0 none
        const char *before;   // a soldier placed in the cell before the settler
        const char *after;    // and one after it
        bool aboard;          // the settler and the others ride a raft
        bool builds;
    };
    // The rows change the site first and the stack second. A village at 5,9 is two cells from a
    // settler at 5,7, which is too close, and three from one at 5,6, which is far enough.
    const Case cases[] = {
        {"good land, alone", 5, 6, 0, nullptr, nullptr, false, true},
        {"sand feeds no village", 12, 5, 0, nullptr, nullptr, false, false},
        {"two cells from a village", 5, 7, 9, nullptr, nullptr, false, false},
        {"three cells from a village", 5, 6, 9, nullptr, nullptr, false, true},
        {"another unit after it", 5, 6, 0, nullptr, "soldier", false, false},
        {"another unit before it", 5, 6, 0, "soldier", nullptr, false, true},
        {"aboard, another occupant after it", 5, 6, 0, nullptr, "soldier", true, false},
        {"aboard, the last occupant", 5, 6, 0, "soldier", nullptr, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Holds the units in the order they were placed, so that they can be removed in the
        // opposite order at the end.
        std::vector<a_unit *> made;
        if (c.village_y > 0)
            made.push_back(put("village", twos, 5, c.village_y, PLAN_NONE));
        a_unit *raft = nullptr;
        if (c.aboard)
            made.push_back(raft = put("raft", ones, c.x, c.y, PLAN_NONE));
        // Places a unit in the case's cell and, if there is a raft, puts it aboard at once. The
        // order of the calls is therefore the order in the stack.
        auto add = [&](const char *type, int plan) {
            a_unit *v = put(type, ones, c.x, c.y, plan);
            if (raft != nullptr)
                planstest::board(v, raft);
            made.push_back(v);
            return v;
        };
        if (c.before != nullptr)
            add(c.before, PLAN_NONE);
        a_unit *u = add("settler", PLAN_COLONIZING);
        if (c.after != nullptr)
            add(c.after, PLAN_NONE);
        // The case depends on the settler's place in the stack, so this is checked before the
        // step. A null nexthere means that nothing comes after it.
        ASSERT_EQ(u->nexthere == nullptr, c.after == nullptr);
        set_unit_main_goal(ones, u, goal(ones, GOAL_FIND_SPOT_TO_BUILD, {village}));
        const std::string log = step(u);
        EXPECT_EQ(has(log, desig(u) + " colonizing by building village\n"), c.builds) << log;
        if (c.builds) {
            EXPECT_EQ(u->plan->last_task.type, TASK_BUILD);
            EXPECT_EQ(u->plan->last_task.args[0], village);
            EXPECT_EQ(u->plan->last_task.args[3], 1);
        } else {
            // It moves off in a random direction to look further.
            EXPECT_EQ(u->plan->last_task.type, TASK_MOVE_DIR);
        }
        EXPECT_EQ(u->plan->type, PLAN_COLONIZING);
        // Backwards, so that the passengers go before the raft, which was placed ahead of them.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            kill_unit(*it, -1);
    }
}

// ---- A whole game ----

int64_t fixed_clock() { return 5000000; }

// Plays the plan game for twenty turns in a process of its own, each unit
// under the plan type its name gives, and answers the saved game.
std::string play_plans_in_child()
{
    // Made by the parent, so the directory outlives the child that writes into it and the saved
    // game can still be read after the child has ended.
    pelko_test::TempDir out;
    const std::string path = out.path() + "/plans.plk";
    // A separate process for each game, so the second cannot inherit any engine state from the
    // first.
    pelko_test::ChildRun run = pelko_test::run_in_child([&] {
        reset_engine();
        modtest::init_engine();
        // A clock that stands still, so real time cannot make the two games differ.
        wall_clock = fixed_clock;
        warnings_logged = 0;
        a_module *m = modtest::load_main_module("execute-game");
        if (!m->loaded)
            std::exit(3);
        check_game_validity();
        calculate_globals();
        // The same seed in each process, set after loading and before the game starts, so both
        // games draw the same numbers from there on.
        init_xrandom(31);
        pelko_test::give_display(side_n(1));
        headless::start_loaded_game();
        // Pairs the last part of a unit's name with its plan type. Joined with the prefixes below,
        // this gives names such as one-offensive and two-fort.
        const struct {
            const char *suffix;
            int plan;
        } roles[] = {{"offensive", PLAN_OFFENSIVE}, {"defensive", PLAN_DEFENSIVE},
                     {"explorer", PLAN_EXPLORATORY}, {"colonizer", PLAN_COLONIZING},
                     {"random", PLAN_RANDOM},       {"gun", PLAN_OFFENSIVE},
                     {"fort", PLAN_DEFENSIVE}};
        for (const char *side : {"one-", "two-"})
            for (const auto &r : roles) {
                a_unit *u = find_unit_by_symbol(intern_symbol((std::string(side) + r.suffix).c_str()));
                // Not every side need have a unit for each role; names that find nothing are
                // passed over.
                if (u != nullptr && u->plan != nullptr)
                    set_unit_plan_type(u->side, u, r.plan);
            }
        headless::drive_options options;
        options.until_turn = 20;
        // A limit in case the game stops moving on. Reaching it shows up as "capped 1", which the
        // parent rejects.
        options.max_passes = 200000;
        const headless::drive_result result = headless::drive_game(options);
        printf("turn %d capped %d draws %llu\n", g_turn(), result.capped ? 1 : 0,
               static_cast<unsigned long long>(random_draws));
        if (!write_entire_game_state(path.c_str()))
            std::exit(4);
    });
    // A status of 3 means that the module did not load and 4 that the game could not be saved; the
    // child's error output is added to the message.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("turn 20 capped 0"), std::string::npos) << run.out;
    return out.read("plans.plk");
}

TEST(ExecuteGameTest, UnitsUnderEveryPlanTypePlayTheSameGameInTwoProcesses)
{
    const std::string first = play_plans_in_child();
    const std::string second = play_plans_in_child();
    // Two empty results would be equal, so the comparison means something only if the first game
    // was really saved.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    // The game moved on: the mobile units are no longer all where they
    // started.
    const char *const starts[] = {"(soldier 6 4 1", "(soldier 7 5 1", "(scout 8 4 1",
                                  "(scout 6 6 1",   "(soldier 7 6 1", "(soldier 13 6 2",
                                  "(soldier 12 7 2", "(scout 14 5 2", "(scout 13 8 2",
                                  "(soldier 12 6 2"};
    // Counts the starting entries that can still be found in the saved text. With ten entries
    // listed, a count below 10 means that at least one of these units is no longer recorded at its
    // start.
    int still = 0;
    for (const char *start : starts)
        still += first.find(start) != std::string::npos ? 1 : 0;
    EXPECT_LT(still, 10) << first;
}

}  // namespace
}  // namespace movetest
