// The run pass: the game-start test, the turn start in a pass of its own,
// the budget of each side, the priority levels, the real-time limits, the
// game-end tests and the pass's result and serial number.
#include "tests/turns/turns_fixture.h"

#include <filesystem>

#include "ai/ai.h"
#include "core/generic.h"
#include "net/net.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "rules/actions.h"
#include "tests/support/tempdir.h"
#include "world/history.h"

namespace turnstest {
namespace {

using pelko_test::notice_texts;

// ---- The game-start test ----

TEST_F(TurnsTest, GameWithoutDisplaySidesNeverStartsAndWarnsEveryPass)
{
    load("twosides", false);
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_EQ(run_game(10), 0);
    EXPECT_EQ(beforestart, 1);
    EXPECT_EQ(g_turn(), 0);
    int warnings = 0;
    for (const auto &r : headless::reports())
        warnings += r.kind == headless::ReportKind::InitWarning && r.text == "No sides have a display";
    EXPECT_EQ(warnings, 3);
}

TEST_F(TurnsTest, DisplaySideWithoutUnitsWaitsOnlyForADesigner)
{
    load("twosides", false);
    // The display side's units are all gone.
    for (a_unit *u : pelko_test::side_units(side_n(1)))
        kill_unit(u, -1);
    flush_dead_units();
    pelko_test::give_display(side_n(1));
    // A designer may still place some: the game waits silently.
    become_designer(side_n(1));
    EXPECT_EQ(run_game(10), 0);
    EXPECT_EQ(run_game(10), 0);
    EXPECT_EQ(beforestart, 1);
    EXPECT_TRUE(headless::reports().empty());
    // Without one it could never start: it ends at once, saying why.
    become_nondesigner(side_n(1));
    headless::throw_init_errors(true);
    std::string error;
    try {
        run_game(10);
    } catch (const headless::init_error_end &end) {
        error = end.text;
    }
    EXPECT_EQ(error, std::string("The game cannot start: ") + side_desig(side_n(1))
                         + " has a display but no units in play, and no designer is present "
                           "to place any");
    EXPECT_EQ(beforestart, 1);
    // The other side with units gets a display: play starts.
    pelko_test::give_display(side_n(2));
    run_game(10);
    EXPECT_EQ(beforestart, 0);
    EXPECT_EQ(g_turn(), 1);
}

TEST_F(TurnsTest, StartRecordsGameStartedAndCountsTimeFromZero)
{
    load();
    set_g_elapsed_time(500);
    clock_now = 2000000;
    run_game(10);
    EXPECT_EQ(beforestart, 0);
    EXPECT_EQ(g_elapsed_time(), 0);
    EXPECT_EQ(game_start_in_real_time, 2000000);
    bool started = false;
    for (a_histevent *e = history->next; e != history; e = e->next)
        started |= e->type == H_GAME_STARTED;
    EXPECT_TRUE(started);
}

TEST_F(TurnsTest, RestoredGameRecordsRestartAndKeepsItsElapsedTime)
{
    load();
    midturnrestore = 1;
    set_g_turn(5);
    set_g_elapsed_time(500);
    a_unit *soldier = unit("red-soldier");
    soldier->act->acp = 1;
    clock_now = 2000000;
    run_game(10);
    EXPECT_EQ(game_start_in_real_time, 2000000 - 500);
    bool restarted = false, started = false;
    for (a_histevent *e = history->next; e != history; e = e->next) {
        restarted |= e->type == H_GAME_RESTARTED;
        started |= e->type == H_GAME_STARTED;
    }
    EXPECT_TRUE(restarted);
    EXPECT_FALSE(started);
    // The restored turn start keeps the turn and the points as saved.
    EXPECT_EQ(g_turn(), 5);
    EXPECT_EQ(midturnrestore, 0);
    EXPECT_EQ(soldier->act->acp, 1);
    EXPECT_EQ(g_elapsed_time(), 500);
}

// ---- Turn start and movement ----

TEST_F(TurnsTest, TurnStartRunsInAPassOfItsOwnAndUnitsMoveInTheNext)
{
    load();
    a_unit *soldier = unit("red-soldier");
    prepare_move(soldier, 2, 3);
    EXPECT_GT(run_game(10), 0);
    EXPECT_EQ(g_turn(), 1);
    EXPECT_EQ(need_ai_init_turn, 1);
    EXPECT_EQ(need_ai_planning, 1);
    EXPECT_EQ(soldier->x, 3);
    EXPECT_EQ(soldier->act->nextaction.type, ACTION_MOVE);
}

TEST_F(TurnsTest, PreparedMoveRunsInTheFirstMovementPass)
{
    load();
    start_first_turn();
    a_unit *soldier = unit("red-soldier");
    prepare_move(soldier, 2, 3);
    gamestatesafe = 1;
    EXPECT_GE(run_game(10), 1);
    EXPECT_EQ(soldier->x, 2);
    EXPECT_EQ(soldier->y, 3);
    EXPECT_EQ(soldier->act->nextaction.type, ACTION_NONE);
    EXPECT_EQ(gamestatesafe, 0);
    EXPECT_EQ(need_ai_action_reaction, 1);
    EXPECT_EQ(latest_action.type, ACTION_MOVE);
    EXPECT_EQ(latest_action_x, 3);
    EXPECT_EQ(latest_action_y, 2);
}

// With two sides and a budget of 1 each side executes one action per pass,
// and the next sweep starts at the unit that used the budget.
TEST_F(TurnsTest, BudgetAppliesToEachSide)
{
    load();
    pelko_test::give_display(side_n(2));
    start_first_turn();
    a_unit *rs = unit("red-soldier"), *rc = unit("red-scout");
    a_unit *bs = unit("blue-soldier"), *bc = unit("blue-scout");
    prepare_move(rs, 2, 3);
    prepare_move(rc, 5, 1);
    prepare_move(bs, 4, 4);
    prepare_move(bc, 7, 3);
    // Two actions, and the independents (who may build, so were not
    // finished at the turn start) finish, having neither display nor AI.
    EXPECT_EQ(run_game(1), 3);
    EXPECT_EQ(indepside->finishedturn, 1);
    EXPECT_EQ(rs->x, 2);
    EXPECT_EQ(bs->y, 4);
    EXPECT_EQ(rc->x, 4) << "the scout waits for the next pass";
    EXPECT_EQ(bc->x, 6);
    EXPECT_EQ(side_n(1)->last_unit, rs);
    EXPECT_EQ(side_n(1)->last_unit_index, 0);
    // The scouts' two actions, and a plan step each for the soldiers, who
    // have action points left and nothing to do, so wait for tasks.
    EXPECT_EQ(run_game(1), 4);
    EXPECT_EQ(rc->x, 5);
    EXPECT_EQ(bc->x, 7);
    EXPECT_EQ(rs->plan->waitingfortasks, 1);
    EXPECT_EQ(bs->plan->waitingfortasks, 1);
}

TEST_F(TurnsTest, SweepResumesAtTheRememberedUnitExceptInANetworkedGame)
{
    for (int remotes : {0, 1}) {
        SCOPED_TRACE(remotes);
        reload();
        start_first_turn();
        a_side *reds = side_n(1);
        a_unit *soldier = unit("red-soldier"), *scout = unit("red-scout");
        soldier->plan->asleep = 1;
        prepare_move(scout, 5, 1);
        EXPECT_EQ(move_units_of_side(reds, 1), 1);
        EXPECT_EQ(reds->last_unit_index, 1);
        soldier->plan->asleep = 0;
        prepare_move(soldier, 2, 3);
        prepare_move(scout, 6, 1);
        numremotes = remotes;
        EXPECT_EQ(move_units_of_side(reds, 1), 1);
        numremotes = 0;
        if (remotes == 0) {
            EXPECT_EQ(scout->x, 6);
            EXPECT_EQ(soldier->x, 3);
        } else {
            EXPECT_EQ(scout->x, 5);
            EXPECT_EQ(soldier->x, 2);
        }
    }
}

TEST_F(TurnsTest, OnlyDelayedUnitsAreUndelayedAndActInTheSamePass)
{
    load();
    start_first_turn();
    a_unit *soldier = unit("red-soldier"), *scout = unit("red-scout");
    for (a_unit *u : pelko_test::side_units(side_n(1)))
        u->plan->delayed = 1;
    prepare_move(soldier, 2, 3);
    EXPECT_EQ(move_units_of_side(side_n(1), 10), 1);
    EXPECT_EQ(soldier->x, 2);
    EXPECT_EQ(scout->plan->delayed, 0);
}

// A unit that can act but has nothing to do (asleep or in reserve, with
// no action prepared), or that has no points left, does not count as
// acting: the delayed units are let go and act in the same pass.  An
// awake unit with a plan counts, and they wait.
TEST_F(TurnsTest, DelayedUnitsWaitOnlyForUnitsThatWantToAct)
{
    struct Case {
        const char *what;
        bool asleep, reserve, no_points;
        bool delayed_act;
    };
    const Case cases[] = {
        {"asleep", true, false, false, true},
        {"in reserve", false, true, false, true},
        {"without points", false, false, true, true},
        {"awake with a plan", false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reload();
        start_first_turn();
        a_unit *soldier = unit("red-soldier"), *scout = unit("red-scout");
        // The side's other units sleep.
        for (a_unit *u : pelko_test::side_units(side_n(1)))
            u->plan->asleep = 1;
        soldier->plan->asleep = c.asleep ? 1 : 0;
        scout->plan->asleep = 0;
        soldier->plan->reserve = c.reserve ? 1 : 0;
        if (c.no_points)
            soldier->act->acp = 0;
        scout->plan->delayed = 1;
        const int x = scout->x;
        prepare_move(scout, x + 1, scout->y);
        move_units_of_side(side_n(1), 10);
        EXPECT_EQ(scout->x, c.delayed_act ? x + 1 : x);
        EXPECT_EQ(scout->plan->delayed, c.delayed_act ? 0 : 1);
    }
}

TEST_F(TurnsTest, AsleepUnitWithAPreparedActionStillExecutesIt)
{
    load();
    start_first_turn();
    a_unit *soldier = unit("red-soldier");
    soldier->plan->asleep = 1;
    EXPECT_FALSE(unit_wants_to_act(soldier));
    prepare_move(soldier, 2, 3);
    EXPECT_TRUE(unit_has_prepared_action(soldier));
    EXPECT_EQ(move_units_of_side(side_n(1), 10), 1);
    EXPECT_EQ(soldier->x, 2);
}

// A unit of a side with a machine player whose last task outcome the
// player has not answered yet waits.
TEST_F(TurnsTest, UnansweredTaskOutcomeStopsTheUnit)
{
    struct row {
        int outcome;
        bool moves;
    };
    for (row r : {row{TASK_UNKNOWN, true}, row{TASK_FAILED, false},
                  row{TASK_PREPPED_ACTION, true}, row{TASK_IS_COMPLETE, false}}) {
        SCOPED_TRACE(r.outcome);
        reload();
        start_first_turn();
        static a_remote_ai remote{3};
        side_n(1)->remote_ai = &remote;
        a_unit *soldier = unit("red-soldier");
        soldier->plan->aicontrol = 1;
        soldier->plan->last_task_outcome = r.outcome;
        prepare_move(soldier, 2, 3);
        act_with_unit(soldier, 10);
        EXPECT_EQ(soldier->x == 2, r.moves);
    }
}

// A pass lets go of the outcomes held for machine players when the pass
// before it, on this copy, ran a task: not after a pass that ran none, nor
// after passes this copy never ran (a client replaying only the master's
// passes that did something).  In a networked game letting go counts as
// something done, so that the master sends the pass to the other copies;
// alone it counts for nothing.
TEST_F(TurnsTest, HeldOutcomesAreLetGoAfterThisCopysPassThatRanATask)
{
    struct row {
        const char *what;
        bool task_before;
        bool passes_unseen;
        bool let_go;
    };
    const row rows[] = {
        {"after a pass that ran a task", true, false, true},
        {"after a pass that ran none", false, false, false},
        {"after passes this copy never ran", true, true, false},
    };
    for (const row &r : rows) {
        int results[2] = {0, 0};
        for (int networked = 0; networked < 2; ++networked) {
            SCOPED_TRACE(std::string(r.what) + (networked ? ", networked" : ", alone"));
            reload();
            start_first_turn();
            static a_remote_ai remote{3};
            side_n(1)->remote_ai = &remote;
            a_unit *soldier = unit("red-soldier");
            soldier->plan->type = PLAN_DEFENSIVE;
            soldier->plan->aicontrol = 1;
            if (r.task_before) {
                // A one-pass sentry puts the soldier in reserve and is held.
                push_sentry_task(soldier, 1);
                run_game(10);
                ASSERT_EQ(soldier->plan->last_task_outcome, TASK_IS_INCOMPLETE);
            } else {
                soldier->plan->reserve = 1;
                soldier->plan->last_task_outcome = TASK_FAILED;
            }
            if (r.passes_unseen)
                set_g_run_serial_number(g_run_serial_number() + 3);
            const int held = soldier->plan->last_task_outcome;
            numremotes = networked ? 2 : 0;
            results[networked] = run_game(10);
            numremotes = 0;
            EXPECT_EQ(soldier->plan->last_task_outcome, r.let_go ? TASK_UNKNOWN : held);
        }
        EXPECT_EQ(results[1] - results[0], r.let_go ? 1 : 0) << r.what;
    }
}

TEST_F(TurnsTest, PlanStepClearsTheSavedFlag)
{
    load();
    start_first_turn();
    a_unit *soldier = unit("red-soldier");
    ASSERT_NE(soldier->plan, nullptr);
    gamestatesafe = 1;
    // No prepared action: the unit runs its plan until the budget of
    // attempts runs out, executing no action.
    EXPECT_EQ(act_with_unit(soldier, 3), 0);
    EXPECT_EQ(gamestatesafe, 0);
    // A unit without plan and action does nothing and keeps the flag.
    gamestatesafe = 1;
    a_unit *scout = unit("red-scout");
    free_plan(scout);
    scout->plan = nullptr;
    EXPECT_EQ(act_with_unit(scout, 3), 0);
    EXPECT_EQ(gamestatesafe, 1);
}

TEST_F(TurnsTest, UnitWithoutPointsAtTurnStartDoesNotAct)
{
    load();
    start_first_turn();
    a_unit *soldier = unit("red-soldier");
    soldier->act->initacp = 0;
    prepare_move(soldier, 2, 3);
    EXPECT_EQ(act_with_unit(soldier, 10), 0);
    EXPECT_EQ(soldier->x, 3);
}

// ---- The machine players' reaction ----

TEST_F(TurnsTest, ReactionTableCoversEveryActionTypeAndResult)
{
    static_assert(H_ACTION_OK == 36 && H_ACTION_DONE == 45 && H_OVERRUN_SUCCEEDED == 55
                  && H_CAPTURE_SUCCEEDED == 60 && H_BUILD_COMPLETED == 61);
    const std::vector<int> when_done = {ACTION_MOVE, ACTION_ENTER, ACTION_DISBAND,
                                        ACTION_CHANGE_TYPE, ACTION_CHANGE_SIDE};
    const std::vector<int> when_deadly = {ACTION_ATTACK, ACTION_FIRE_AT, ACTION_FIRE_INTO,
                                          ACTION_DETONATE};
    init_history();
    for (int newest : {int{H_UNIT_KILLED}, int{H_UNIT_CAPTURED}, int{H_UNIT_DAMAGED}, -1}) {
        init_history();
        start_history();
        if (newest >= 0)
            record_event(newest, ALLSIDES, {});
        for (int type = 0; type < NUMACTIONTYPES; ++type) {
            for (int result = 36; result <= 62; ++result) {
                bool done = result == H_ACTION_DONE;
                bool in = [&](const std::vector<int> &v) {
                    return std::find(v.begin(), v.end(), type) != v.end();
                }(when_done);
                bool deadly = std::find(when_deadly.begin(), when_deadly.end(), type)
                              != when_deadly.end();
                bool expected = result == H_OVERRUN_SUCCEEDED || result == H_CAPTURE_SUCCEEDED
                                || result == H_BUILD_COMPLETED || (done && in)
                                || (done && deadly
                                    && (newest == H_UNIT_KILLED || newest == H_UNIT_CAPTURED));
                EXPECT_EQ(action_needs_ai_reaction(type, result), expected)
                    << actiondefns[type].name << " result " << result << " newest " << newest;
            }
        }
    }
}

// ---- Priority levels ----

TEST_F(TurnsTest, EmptyPriorityLevelsTakeOnePassEach)
{
    load();
    a_unit *scout = unit("red-scout");
    init_unit_extras(scout);
    scout->extras->priority = 5;
    init_run();
    EXPECT_EQ(highest_unit_priority, 0);
    EXPECT_EQ(lowest_unit_priority, 5);
    start_first_turn();
    // Level 0: the units without a plan run out of things to do.
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        for (a_unit *u : pelko_test::side_units(side))
            if (u->plan != nullptr) {
                free_plan(u);
                u->plan = nullptr;
            }
    prepare_move(unit("red-soldier"), 2, 3);
    EXPECT_EQ(run_game(10), 1 + 1) << "one action and the step to level 1";
    EXPECT_EQ(cur_unit_priority, 1);
    for (int level = 2; level <= 5; ++level) {
        EXPECT_EQ(run_game(10), 1);
        EXPECT_EQ(cur_unit_priority, level);
    }
    EXPECT_EQ(side_n(1)->actionvector->numunits, 1);
    EXPECT_EQ(side_n(1)->actionvector->units[0].unit, scout);
}

// ---- Auto-finishing at the last level ----

TEST_F(TurnsTest, AutoFinishNeedsAnIdleSideOrOneWithNeitherDisplayNorAi)
{
    struct row {
        const char *what;
        bool display, can_act, autofinish, finished;
    };
    const row rows[] = {
        {"display side that can act", true, true, true, false},
        {"display side that cannot act", true, false, true, true},
        {"display side that cannot act, no autofinish", true, false, false, false},
        {"side without display or ai that can act", false, true, false, true},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        reload();
        if (r.display)
            pelko_test::give_display(side_n(2));
        start_first_turn();
        a_side *blues = side_n(2);
        blues->autofinish = r.autofinish ? 1 : 0;
        for (a_unit *u : pelko_test::side_units(blues)) {
            if (r.can_act) {
                prepare_move(u, u->x, u->y + 1);
            } else if (u->plan != nullptr) {
                free_plan(u);
                u->plan = nullptr;
            }
        }
        run_game(1);
        EXPECT_EQ(blues->finishedturn != 0, r.finished);
    }
}

// ---- Turn end ----

TEST_F(TurnsTest, TurnEndsWhenEverySideFinished)
{
    load();
    start_first_turn();
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        finish_turn(side);
    EXPECT_GE(run_game(10), 1);
    EXPECT_EQ(at_turn_start, 1);
    EXPECT_EQ(need_ai_finish_movement, 1);
    run_game(10);
    EXPECT_EQ(g_turn(), 2);
}

// ---- Real-time limits under a stepped clock ----

TEST_F(TurnsTest, TurnTimeLimitEndsTheTurnWithSidesUnfinished)
{
    load();
    set_g_rt_per_turn(10);
    start_first_turn();
    EXPECT_EQ(count_calls("update_clock_display"), 0);
    clock_now += 10;
    run_game(10);
    EXPECT_EQ(at_turn_start, 0) << "ten seconds do not exceed ten";
    EXPECT_GE(count_calls("update_clock_display"), 1);
    clock_now += 1;
    run_game(10);
    EXPECT_EQ(at_turn_start, 1);
    EXPECT_EQ(side_n(1)->finishedturn, 0);
}

TEST_F(TurnsTest, SideOverItsTimeLeavesTheGame)
{
    struct Case {
        int seconds;  // the turn's time, after 25 used of 30
        bool stays;
    };
    const Case cases[] = {{6, false}, {5, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " seconds more");
        load();
        set_g_rt_per_side(30);
        pelko_test::give_display(side_n(2));
        start_first_turn();
        a_side *blues = side_n(2);
        blues->total_time_used = 25;
        clock_now += c.seconds;
        finish_turn(blues);
        EXPECT_EQ(blues->total_time_used, 25 + c.seconds);
        run_game(10);
        EXPECT_EQ(blues->ingame, c.stays ? 1 : 0);
        EXPECT_EQ(side_n(1)->ingame, 1);
    }
}

TEST_F(TurnsTest, GameTimeLimitEndsTheGame)
{
    load();
    set_g_rt_for_game(60);
    start_first_turn();
    clock_now += 61;
    run_game(10);
    EXPECT_EQ(endofgame, 1);
    EXPECT_TRUE(has_notice("Time has run out!"));
}

// A side's used time no longer fits 16 bits after nine hours.
TEST_F(TurnsTest, UsedTimeCountsPastSixteenBits)
{
    load();
    start_first_turn();
    a_side *reds = side_n(1);
    reds->total_time_used = 32000;
    clock_now += 1000;
    finish_turn(reds);
    EXPECT_EQ(reds->total_time_used, 33000);
}

// ---- The game-end test ----

TEST_F(TurnsTest, AllSidesWillingToDrawEndTheGame)
{
    load();
    start_first_turn();
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side != indepside)
            side->willingtodraw = 1;
    EXPECT_FALSE(all_others_willing_to_quit(nullptr)) << "the independents are not willing";
    EXPECT_TRUE(all_others_willing_to_quit(indepside));
    run_game(10);
    EXPECT_EQ(endofgame, 0);
    indepside->willingtodraw = 1;
    run_game(10);
    EXPECT_EQ(endofgame, 1);
    EXPECT_TRUE(has_notice("All sides have agreed to declare a draw."));
}

TEST_F(TurnsTest, GameEndsWhenNoDisplaySideIsLeft)
{
    load();
    start_first_turn();
    remove_side_from_game(side_n(1));
    run_game(10);
    EXPECT_EQ(endofgame, 1);
    EXPECT_EQ(ok_to_exit, 1);
}

TEST_F(TurnsTest, AfterTheEndEveryPassDoesNothingButCount)
{
    load();
    start_first_turn();
    end_the_game();
    a_unit *soldier = unit("red-soldier");
    prepare_move(soldier, 2, 3);
    int serial = g_run_serial_number();
    int turn = g_turn();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(run_game(10), 0);
    EXPECT_EQ(g_run_serial_number(), serial + 3);
    EXPECT_EQ(g_turn(), turn);
    EXPECT_EQ(soldier->x, 3);
}

TEST_F(TurnsTest, SerialNumberRisesOnEveryPass)
{
    load("twosides", false);
    int serial = g_run_serial_number();
    EXPECT_EQ(run_game(10), 0);
    EXPECT_EQ(g_run_serial_number(), serial + 1);
}

TEST_F(TurnsTest, DebugReportNamesThePassAndItsWork)
{
    load();
    start_first_turn();
    prepare_move(unit("red-soldier"), 2, 3);
    std::string out = debug_of([] { run_game(10); });
    EXPECT_NE(out.find("run_game #"), std::string::npos) << out;
    EXPECT_NE(out.find(": 1/10 actions"), std::string::npos) << out;
    EXPECT_NE(out.find("  Moving "), std::string::npos) << out;
}

}  // namespace
}  // namespace turnstest

namespace turnstest {
namespace {

// ---- Side priorities, play rates, resignation and the end ----

TEST_F(TurnsTest, SidePrioritiesRiseAsSidesFinish)
{
    load();
    set_g_use_side_priority(1);
    set_g_indepside_can_build(0);
    pelko_test::give_display(side_n(2));
    a_side *third = create_side();
    ASSERT_NE(third, nullptr);
    pelko_test::give_display(third);
    indepside->priority = 0;
    side_n(1)->priority = 1;
    side_n(2)->priority = 1;
    third->priority = 2;
    start_first_turn();
    EXPECT_EQ(indepside->finishedturn, 1);
    EXPECT_EQ(curpriority, 1);
    finish_turn(side_n(1));
    EXPECT_EQ(curpriority, 1);
    finish_turn(side_n(2));
    EXPECT_EQ(curpriority, 2);
    // Displays of every pair of sides.
    EXPECT_EQ(count_calls("update_side_display"), 2 * numtotsides * numtotsides);
    finish_turn(third);
    EXPECT_EQ(curpriority, 9999);
    // It never goes down; a side left behind is reported.
    side_n(1)->finishedturn = 0;
    side_n(1)->priority = 1;
    finish_turn(side_n(2));
    EXPECT_EQ(curpriority, 9999);
    EXPECT_TRUE(has_report(std::string(side_desig(side_n(1))) + " not finished, but priority is 1, less than current 9999"))
        << ::testing::PrintToString(pelko_test::report_texts());
}

TEST_F(TurnsTest, OnlySidesOfTheCurrentPriorityMove)
{
    load();
    set_g_use_side_priority(1);
    set_g_indepside_can_build(0);
    pelko_test::give_display(side_n(2));
    side_n(1)->priority = 2;
    side_n(2)->priority = 1;
    start_first_turn();
    EXPECT_EQ(curpriority, 1);
    a_unit *red = unit("red-soldier"), *blue = unit("blue-soldier");
    prepare_move(red, 2, 3);
    prepare_move(blue, 4, 4);
    run_game(10);
    EXPECT_EQ(red->x, 3);
    EXPECT_EQ(blue->y, 4);
    finish_turn(side_n(2));
    run_game(10);
    EXPECT_EQ(red->x, 2);
}

TEST_F(TurnsTest, PlayRatesAreCheckedBeforeTheyAreKept)
{
    struct row {
        int slow, fast;
        bool kept;
    };
    for (row r : {row{5, 3, false}, row{0, 0, true}, row{-1, 5, false}, row{3, -1, false},
                  row{2, 9, true}}) {
        headless::clear();
        slow_play_rate = 240;
        fast_play_rate = 0;
        set_play_rate(r.slow, r.fast);
        EXPECT_EQ(slow_play_rate, r.kept ? r.slow : 240) << r.slow << " " << r.fast;
        EXPECT_EQ(fast_play_rate, r.kept ? r.fast : 0);
        EXPECT_EQ(headless::reports().empty(), r.kept);
        if (!r.kept) {
            EXPECT_TRUE(has_report("Bad play rates slow=" + std::to_string(r.slow) +
                                   " fast=" + std::to_string(r.fast) + ", ignoring"));
        }
    }
}

TEST_F(TurnsTest, ResigningTakesTheSideOutOnce)
{
    load();
    pelko_test::give_display(side_n(2));
    start_first_turn();
    a_side *blues = side_n(2);
    resign_game(blues, side_n(1));
    EXPECT_EQ(blues->ingame, 0);
    EXPECT_EQ(unit("blue-soldier")->side, side_n(1));
    size_t notices = headless::notices().size();
    ASSERT_GT(notices, 0u);
    resign_game(blues, nullptr);
    EXPECT_EQ(headless::notices().size(), notices) << "a side out of the game cannot resign";
}

class GameEnd : public TurnsTest {
  protected:
    pelko_test::TempDir home;
    pelko_test::ProcessSettingsKept kept;
    void SetUp() override
    {
        TurnsTest::SetUp();
        setenv("PELKO_HOME", home.path().c_str(), 1);
    }
};

TEST_F(GameEnd, EndTellsRecordsAndShowsEverything)
{
    load();
    start_first_turn();
    statistics_wanted = 1;
    side_n(2)->see_all = 1;
    end_the_game();
    EXPECT_EQ(pelko_test::undated_notice_texts(), std::vector<std::string>{"END OF THE GAME!"});
    // The event, then the end of the log.
    ASSERT_NE(history->prev, history);
    EXPECT_EQ(history->prev->type, H_LOG_ENDED);
    EXPECT_EQ(history->prev->prev->type, H_GAME_ENDED);
    EXPECT_EQ(endofgame, 1);
    // One score record and the statistics in the home directory.
    int files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(home.path()))
        files += entry.file_size() > 0;
    EXPECT_EQ(files, 2);
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        EXPECT_EQ(side->show_all, 1);
        EXPECT_EQ(side->may_set_show_all, side->see_all ? 0 : 1);
    }
    // Only the display side's turn and side displays are redrawn.
    std::vector<std::string> shown;
    for (const auto &c : headless::calls())
        if (c.name == "update_turn_display" || c.name == "update_side_display")
            shown.push_back(c.name + " " + std::to_string(side_number(c.side)) +
                            (c.other ? " " + std::to_string(side_number(c.other)) : ""));
    EXPECT_EQ(shown, (std::vector<std::string>{"update_turn_display 1",
                                               "update_side_display 1 1"}));
    EXPECT_EQ(ok_to_exit, 1);
    // Final: the next pass does nothing.
    EXPECT_EQ(run_game(10), 0);
}

}  // namespace
}  // namespace turnstest

namespace turnstest {
namespace {

// A builder that needs no points runs a construction step and counts no
// action; once its building is done for the turn it wants nothing more.
TEST_F(TurnsTest, AcpIndependentBuilderRunsItsConstructionStep)
{
    start_with_independent_builders();
    a_unit *camp = unit("red-camp");
    ASSERT_TRUE(can_build(camp));
    camp->act->acp = 0;
    camp->buildingdone = 0;
    EXPECT_TRUE(unit_wants_to_act(camp));
    EXPECT_TRUE(unit_has_prepared_action(camp));
    gamestatesafe = 1;
    EXPECT_EQ(act_with_unit(camp, 10), 0);
    EXPECT_EQ(gamestatesafe, 0);
    // Played by hand with nothing ordered, it waits for tasks.
    EXPECT_EQ(camp->plan->waitingfortasks, 1);
    camp->plan->waitingfortasks = 0;
    camp->buildingdone = 1;
    EXPECT_FALSE(unit_wants_to_act(camp));
    camp->plan->waitingfortasks = 1;
    EXPECT_TRUE(unit_wants_to_act(camp)) << "a plan waiting for tasks keeps it acting";
}

}  // namespace
}  // namespace turnstest
