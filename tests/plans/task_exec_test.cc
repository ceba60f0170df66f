// Running a unit's current task: the count of executions, the copy and the
// outcome the plan keeps, complete tasks leaving the agenda, failed ones
// retried or dropped by chance or by count (with the unit sometimes going
// into reserve), the outcome a machine player has not yet looked at, bad
// task types, dead units, the debug lines and the counters at their top.
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "tests/rules/rules_fixture.h"

namespace exectest {
namespace {

// Only ever compared with null.
char local_ai_token;

class TaskExecTest : public movetest::RulesTest {
  public:
    void SetUp() override
    {
        RulesTest::SetUp();
        load("exec-field");
        ones = side_n(1);
        ones->see_all = 1;
        hiker = unit("hiker");
        stake = unit("stake");
        motor = unit("motor");
        ASSERT_NE(hiker, nullptr);
        ASSERT_NE(stake, nullptr);
        ASSERT_NE(motor, nullptr);
        ASSERT_NE(hiker->plan, nullptr);
        ASSERT_NE(motor->plan, nullptr);
        taskexecs = 0;
    }
    void TearDown() override
    {
        for (a_side *side = sidelist; side != nullptr; side = side->next) {
            side->ai = nullptr;
            side->remote_ai = nullptr;
        }
        RulesTest::TearDown();
    }

    // Tasks whose executors answer the same way every time here.
    // Developing no unit type fails.
    static a_task *failing() { return create_task_with(TASK_DEVELOP, {-1, 0}); }
    // A trip to the cell the unit stands on is complete at once.
    static a_task *done_at(const a_unit *u) { return create_task_with(TASK_MOVE_TO, {u->x, u->y, 0, 0, 0}); }
    // One step east onto open plains prepares a move.
    static a_task *step_east(const a_unit *u)
    {
        return create_task_with(TASK_MOVE_TO, {u->x + 1, u->y, 0, 0, 0});
    }
    // Boarding the post next door, which holds nothing, stays incomplete
    // for its first two tries.
    a_task *boarding() { return create_task_with(TASK_OCCUPY, {stake->id, 0}); }

    static a_task *create_task_with(int type, std::vector<int> args)
    {
        a_task *t = create_task(type);
        for (size_t i = 0; i < args.size(); ++i)
            t->args[i] = args[i];
        return t;
    }
    static void give(a_unit *u, a_task *task)
    {
        task->next = u->plan->tasks;
        u->plan->tasks = task;
    }
    static int agenda_length(const a_unit *u)
    {
        int n = 0;
        for (const a_task *t = u->plan->tasks; t != nullptr; t = t->next)
            ++n;
        return n;
    }
    static void chances(int remove, int retries, int reserve)
    {
        set_g_ai_badtask_removel_chance(remove);
        set_g_ai_badtask_max_retries(retries);
        set_g_ai_badtask_reserve_chance(reserve);
    }
    // The outcome of one execution and the draws it made.
    static int counted(a_unit *u, uint64_t *draws)
    {
        const uint64_t before = random_draws;
        const int outcome = execute_task(u);
        *draws = random_draws - before;
        return outcome;
    }
    // The machine-player debug text of one execution.
    static std::string debug_of(a_unit *u, int *outcome = nullptr)
    {
        int got = 0;
        std::string out = pelko_test::debug_output(dmfp, DebugM, [&] { got = execute_task(u); });
        if (outcome != nullptr)
            *outcome = got;
        return out;
    }
    static bool has(const std::string &text, const std::string &piece)
    {
        return text.find(piece) != std::string::npos;
    }

    a_side *ones = nullptr;
    a_unit *hiker = nullptr, *stake = nullptr, *motor = nullptr;
};

// The fixture's tasks answer as they say, and complete and prepared ones
// are recorded: a complete task leaves the agenda, the others stay.
TEST_F(TaskExecTest, EachOutcomeIsRecordedAndOnlyCompleteAndFailedTasksMayLeave)
{
    chances(0, 6, 0);
    std::vector<std::pair<a_task *, int>> cases = {
        {done_at(hiker), TASK_IS_COMPLETE},
        {step_east(hiker), TASK_PREPPED_ACTION},
        {boarding(), TASK_IS_INCOMPLETE},
        {failing(), TASK_FAILED},
    };
    int execs = 0;
    for (auto &[task, want] : cases) {
        SCOPED_TRACE(want);
        hiker->act->nextaction = a_action{};
        clear_task_agenda(hiker);
        give(hiker, task);
        ASSERT_EQ(execute_task(hiker), want);
        EXPECT_EQ(taskexecs, ++execs);
        EXPECT_EQ(hiker->plan->last_task_outcome, want);
        EXPECT_EQ(hiker->plan->last_task.type, task->type);
        EXPECT_EQ(hiker->plan->last_task.execnum, 1);
        EXPECT_EQ(hiker->plan->last_task.next, nullptr);
        EXPECT_EQ(agenda_length(hiker), want == TASK_IS_COMPLETE ? 0 : 1);
        if (want != TASK_IS_COMPLETE) {
            EXPECT_EQ(hiker->plan->tasks, task);
            EXPECT_EQ(task->execnum, 1);
            EXPECT_EQ(task->retrynum, want == TASK_FAILED ? 1 : 0);
        }
    }
}

// A task that always fails, never dropped by chance, is run six times and
// dropped at the sixth failure; the plan's copy was made before the last
// failure was counted.
TEST_F(TaskExecTest, AlwaysFailingTaskIsDroppedAtTheMaximumOfRetries)
{
    chances(0, 6, 0);
    give(hiker, failing());
    for (int i = 1; i <= 5; ++i) {
        ASSERT_EQ(execute_task(hiker), TASK_FAILED) << i;
        ASSERT_EQ(agenda_length(hiker), 1) << i;
        EXPECT_EQ(hiker->plan->tasks->retrynum, i);
    }
    EXPECT_EQ(execute_task(hiker), TASK_FAILED);
    EXPECT_EQ(agenda_length(hiker), 0);
    EXPECT_EQ(taskexecs, 6);
    EXPECT_EQ(hiker->plan->last_task.type, TASK_DEVELOP);
    EXPECT_EQ(hiker->plan->last_task.execnum, 6);
    EXPECT_EQ(hiker->plan->last_task.retrynum, 5);
    EXPECT_EQ(hiker->plan->reserve, 0);
    // Nothing left to run.
    EXPECT_EQ(execute_task(hiker), TASK_UNKNOWN);
    EXPECT_EQ(taskexecs, 6);
}

// A sure removal drops the task at its first failure; the reserve chance
// then decides the reserve flag.  A task kept gives no reserve.
TEST_F(TaskExecTest, RemovalAndReserveChancesAtTheirEnds)
{
    struct Case {
        int remove, retries, reserve;
        int left, in_reserve;
    };
    const Case cases[] = {
        {100, 6, 0, 0, 0},
        {100, 6, 100, 0, 1},
        {0, 6, 100, 1, 0},
        {0, 1, 100, 0, 1},
        {0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.remove) + " " + std::to_string(c.retries) + " "
                     + std::to_string(c.reserve));
        chances(c.remove, c.retries, c.reserve);
        hiker->plan->reserve = 0;
        clear_task_agenda(hiker);
        give(hiker, failing());
        EXPECT_EQ(execute_task(hiker), TASK_FAILED);
        EXPECT_EQ(agenda_length(hiker), c.left);
        EXPECT_EQ(hiker->plan->reserve, c.in_reserve);
    }
}

// The removal chance is drawn on every failure, even when the count alone
// drops the task, and the reserve chance only after a removal: a kept task
// costs one draw, a dropped one two.  Other outcomes draw nothing here.
TEST_F(TaskExecTest, FailureDrawsRemovalFirstAndReserveOnlyAfterRemoval)
{
    chances(50, 4, 50);
    init_xrandom(11);
    int kept = 0, dropped = 0;
    for (int round = 0; round < 40; ++round) {
        if (hiker->plan->tasks == nullptr)
            give(hiker, failing());
        const int retry_before = hiker->plan->tasks->retrynum;
        uint64_t draws = 0;
        ASSERT_EQ(counted(hiker, &draws), TASK_FAILED);
        if (hiker->plan->tasks == nullptr) {
            ++dropped;
            EXPECT_EQ(draws, 2u) << round;
        } else {
            ++kept;
            EXPECT_EQ(draws, 1u) << round;
            EXPECT_EQ(hiker->plan->tasks->retrynum, retry_before + 1);
        }
        hiker->plan->reserve = 0;
    }
    // Both paths were taken.
    EXPECT_GT(kept, 0);
    EXPECT_GT(dropped, 0);

    // At the fourth failure the count drops the task, yet the removal
    // chance is still drawn first and the reserve follows the second draw.
    for (int seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        init_xrandom(seed);
        probability(50);
        const int second = probability(50);
        clear_task_agenda(hiker);
        hiker->plan->reserve = 0;
        a_task *task = failing();
        task->retrynum = 3;
        give(hiker, task);
        init_xrandom(seed);
        uint64_t draws = 0;
        EXPECT_EQ(counted(hiker, &draws), TASK_FAILED);
        EXPECT_EQ(draws, 2u);
        EXPECT_EQ(agenda_length(hiker), 0);
        EXPECT_EQ(hiker->plan->reserve, second);
    }

    uint64_t draws = 0;
    give(hiker, done_at(hiker));
    EXPECT_EQ(counted(hiker, &draws), TASK_IS_COMPLETE);
    EXPECT_EQ(draws, 0u);
    give(hiker, boarding());
    EXPECT_EQ(counted(hiker, &draws), TASK_IS_INCOMPLETE);
    EXPECT_EQ(draws, 0u);
}

// The outcome hold against its conditions: a held outcome comes back
// without running anything; otherwise the (complete-at-once) task runs.
TEST_F(TaskExecTest, MachineControlledUnitsHoldTheirLastOutcome)
{
    a_remote_ai remote{7};
    enum Ai { NONE, LOCAL, REMOTE };
    struct Case {
        int aicontrol;
        Ai ai;
        int last;
        bool independent;
        bool held;
    };
    const Case cases[] = {
        {1, LOCAL, TASK_IS_INCOMPLETE, false, true},
        {1, REMOTE, TASK_IS_INCOMPLETE, false, true},
        {1, LOCAL, TASK_FAILED, false, true},
        {1, REMOTE, TASK_FAILED, false, true},
        {1, LOCAL, TASK_IS_COMPLETE, false, true},
        {1, LOCAL, TASK_UNKNOWN, false, false},
        {1, REMOTE, TASK_UNKNOWN, false, false},
        {1, LOCAL, TASK_PREPPED_ACTION, false, false},
        {1, REMOTE, TASK_PREPPED_ACTION, false, false},
        {0, LOCAL, TASK_IS_INCOMPLETE, false, false},
        {0, REMOTE, TASK_FAILED, false, false},
        {1, NONE, TASK_IS_INCOMPLETE, false, false},
        {1, NONE, TASK_IS_COMPLETE, false, false},
        {1, LOCAL, TASK_IS_INCOMPLETE, true, false},
        {1, REMOTE, TASK_FAILED, true, false},
        {1, LOCAL, TASK_IS_COMPLETE, true, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE("row " + std::to_string(n++));
        a_unit *u = c.independent ? motor : hiker;
        ones->ai = c.ai == LOCAL ? reinterpret_cast<a_ai *>(&local_ai_token) : nullptr;
        ones->remote_ai = c.ai == REMOTE ? &remote : nullptr;
        u->plan->aicontrol = static_cast<int16_t>(c.aicontrol);
        u->plan->last_task_outcome = c.last;
        clear_task_agenda(u);
        a_task *task = done_at(u);
        give(u, task);
        const int before = taskexecs;
        const int got = execute_task(u);
        if (c.held) {
            EXPECT_EQ(got, c.last);
            EXPECT_EQ(taskexecs, before);
            EXPECT_EQ(u->plan->tasks, task);
            EXPECT_EQ(task->execnum, 0);
            EXPECT_EQ(u->plan->last_task_outcome, c.last);
        } else {
            EXPECT_EQ(got, TASK_IS_COMPLETE);
            EXPECT_EQ(taskexecs, before + 1);
            EXPECT_EQ(u->plan->tasks, nullptr);
            EXPECT_EQ(u->plan->last_task_outcome, TASK_IS_COMPLETE);
        }
    }
}

// A held incomplete outcome stays until it is cleared; a prepared action
// never holds the next run.
TEST_F(TaskExecTest, HoldLastsUntilTheOutcomeIsCleared)
{
    ones->ai = reinterpret_cast<a_ai *>(&local_ai_token);
    hiker->plan->aicontrol = 1;
    a_task *task = boarding();
    give(hiker, task);
    EXPECT_EQ(execute_task(hiker), TASK_IS_INCOMPLETE);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(execute_task(hiker), TASK_IS_INCOMPLETE);
    EXPECT_EQ(taskexecs, 1);
    EXPECT_EQ(task->execnum, 1);
    clear_task_outcome(hiker);
    EXPECT_EQ(execute_task(hiker), TASK_IS_INCOMPLETE);
    EXPECT_EQ(taskexecs, 2);
    EXPECT_EQ(task->execnum, 2);

    clear_task_agenda(hiker);
    clear_task_outcome(hiker);
    give(hiker, step_east(hiker));
    EXPECT_EQ(execute_task(hiker), TASK_PREPPED_ACTION);
    EXPECT_EQ(execute_task(hiker), TASK_PREPPED_ACTION);
    EXPECT_EQ(taskexecs, 4);
    EXPECT_EQ(hiker->plan->tasks->execnum, 2);
}

// Task types outside the table fail with a warning and are not counted as
// executed; the failure is handled as any other.
TEST_F(TaskExecTest, UnknownTaskTypesFailWithAWarning)
{
    chances(0, 6, 0);
    for (int type : {NUMTASKTYPES, -1, INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE(type);
        headless::clear();
        clear_task_agenda(hiker);
        a_task *task = create_task(type);
        give(hiker, task);
        EXPECT_EQ(execute_task(hiker), TASK_FAILED);
        EXPECT_EQ(task->execnum, 0);
        EXPECT_EQ(task->retrynum, 1);
        EXPECT_EQ(hiker->plan->tasks, task);
        EXPECT_EQ(warning_texts(), std::vector<std::string>{"Unknown task type " + std::to_string(type)});
    }
}

// A dead unit gets unknown and its task is not counted; so does a null
// task.  A unit without a plan is an error, and an empty agenda answers
// unknown; neither counts an execution.
TEST_F(TaskExecTest, DeadUnitsNullTasksMissingPlansAndEmptyAgendas)
{
    a_task *task = done_at(hiker);
    give(hiker, task);
    hiker->hp = 0;
    EXPECT_EQ(execute_task(hiker), TASK_UNKNOWN);
    EXPECT_EQ(task->execnum, 0);
    EXPECT_EQ(hiker->plan->tasks, task);
    EXPECT_EQ(hiker->plan->last_task_outcome, TASK_UNKNOWN);
    EXPECT_EQ(run_task(hiker, task), TASK_UNKNOWN);
    EXPECT_EQ(task->execnum, 0);
    hiker->hp = 2;
    EXPECT_EQ(run_task(hiker, nullptr), TASK_UNKNOWN);
    EXPECT_EQ(run_task(hiker, task), TASK_IS_COMPLETE);
    EXPECT_EQ(task->execnum, 1);

    clear_task_agenda(hiker);
    const int before = taskexecs;
    EXPECT_EQ(execute_task(hiker), TASK_UNKNOWN);
    EXPECT_EQ(taskexecs, before);

    headless::clear();
    EXPECT_EQ(execute_task(stake), TASK_UNKNOWN);
    EXPECT_EQ(stake->plan, nullptr);
    EXPECT_EQ(warning_texts(), std::vector<std::string>{"???"});
    EXPECT_EQ(taskexecs, before);
}

// The debug pieces of each path.
TEST_F(TaskExecTest, DebugLinesTellWhatHappened)
{
    chances(0, 6, 0);
    give(hiker, done_at(hiker));
    std::string out = debug_of(hiker);
    EXPECT_TRUE(has(out, " doing task ")) << out;
    EXPECT_TRUE(has(out, " did task ")) << out;
    EXPECT_TRUE(has(out, "completed after 1 executions\n")) << out;

    give(hiker, failing());
    out = debug_of(hiker);
    EXPECT_TRUE(has(out, "failed try 1, will retry\n")) << out;
    out = debug_of(hiker);
    EXPECT_TRUE(has(out, "failed try 2, will retry\n")) << out;

    chances(100, 6, 0);
    out = debug_of(hiker);
    EXPECT_TRUE(has(out, "failed try 3, removed it\n")) << out;

    chances(100, 6, 100);
    give(hiker, failing());
    out = debug_of(hiker);
    EXPECT_TRUE(has(out, "failed try 1, removed it and went into reserve\n")) << out;

    give(hiker, boarding());
    out = debug_of(hiker);
    EXPECT_TRUE(has(out, "incomplete\n")) << out;

    clear_task_agenda(hiker);
    give(hiker, step_east(hiker));
    out = debug_of(hiker);
    const std::string action = action_desig(&hiker->act->nextaction);
    EXPECT_NE(action, "[]");
    EXPECT_TRUE(has(out, "prepped action " + action + "\n")) << out;

    // With the switch on and no file the run goes on as ever.
    FILE *saved = dmfp;
    const int saved_flag = DebugM;
    dmfp = nullptr;
    DebugM = 1;
    give(hiker, done_at(hiker));
    EXPECT_EQ(execute_task(hiker), TASK_IS_COMPLETE);
    dmfp = saved;
    DebugM = saved_flag;
}

// The counters stop at 32767: a task run that often still completes after
// 32767 executions and a failing one keeps its counts at the top.
TEST_F(TaskExecTest, CountersStopAtTheirSixteenBitTop)
{
    chances(0, 2000000000, 0);
    a_task *task = failing();
    task->execnum = 32766;
    task->retrynum = 32766;
    give(hiker, task);
    EXPECT_EQ(execute_task(hiker), TASK_FAILED);
    EXPECT_EQ(task->execnum, 32767);
    EXPECT_EQ(task->retrynum, 32767);
    EXPECT_EQ(execute_task(hiker), TASK_FAILED);
    EXPECT_EQ(task->execnum, 32767);
    EXPECT_EQ(task->retrynum, 32767);
    EXPECT_EQ(hiker->plan->last_task.execnum, 32767);
    EXPECT_EQ(hiker->plan->tasks, task);

    // A limit above the top can never be reached by the count.
    chances(0, 40000, 0);
    EXPECT_EQ(execute_task(hiker), TASK_FAILED);
    EXPECT_EQ(hiker->plan->tasks, task);
    chances(0, 32767, 0);
    EXPECT_EQ(execute_task(hiker), TASK_FAILED);
    EXPECT_EQ(hiker->plan->tasks, nullptr);

    a_task *old = done_at(hiker);
    old->execnum = 32767;
    give(hiker, old);
    const std::string out = debug_of(hiker);
    EXPECT_TRUE(has(out, "completed after 32767 executions")) << out;
    EXPECT_EQ(hiker->plan->last_task.execnum, 32767);
}

// A Passive plan step runs the current task once; with nothing to do it
// runs no task and leaves the plan waiting for tasks.  A unit without a
// plan is refused.
TEST_F(TaskExecTest, PlanStepRunsTheCurrentTaskOnce)
{
    ASSERT_EQ(hiker->plan->type, PLAN_PASSIVE);
    EXPECT_EQ(execute_plan(hiker), 1);
    EXPECT_EQ(taskexecs, 0);
    EXPECT_EQ(hiker->plan->waitingfortasks, 1);
    a_task *task = boarding();
    give(hiker, task);
    EXPECT_EQ(execute_plan(hiker), 1);
    EXPECT_EQ(taskexecs, 1);
    EXPECT_EQ(task->execnum, 1);
    EXPECT_EQ(hiker->plan->last_task_outcome, TASK_IS_INCOMPLETE);
    EXPECT_EQ(execute_plan(stake), 0);
}

}  // namespace
}  // namespace exectest
