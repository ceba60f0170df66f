// The Random plan: the random arguments of actions, the task it draws at
// each step and the action it prepares, in the order the game's generator
// is drawn.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "core/util.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "rules/actions.h"
#include "tests/plans/plans_support.h"
#include "tests/rules/rules_fixture.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace movetest {
namespace {

// Fixture for driving execute_random_plan directly on a placed unit. Most tests work by replay:
// they set randstate to a chosen state, run the code, set the same state again and repeat the
// expected draws by hand with coin() and xrandom(). The results agree when both sides draw the
// same things in the same order, so a change in the order or number of draws in the plan has to be
// mirrored in the replays here.
class RandomPlanTest : public RulesTest {
  public:
    // Loads the module and looks up side 1 again. Tests that call reset_engine() inside a loop
    // must call this afterwards, before put(), because ones would otherwise still point at the
    // side of the previous game.
    void start(const char *module)
    {
        load(module);
        ones = side_n(1);
    }
    // Places a unit of side 1 and turns its plan into the random one. The plan is created first
    // when the unit has none, since the type is written through that pointer.
    a_unit *put(const char *type, int x, int y)
    {
        a_unit *u = place(utype(type), ones, x, y);
        if (u->plan == nullptr)
            init_unit_plan(u);
        u->plan->type = PLAN_RANDOM;
        return u;
    }
    // Hides the shared helper behind the fixture's own name. The search leaves the generator just
    // after the matching draws, so callers set randstate to the returned value before they run the
    // plan.
    static int32_t state_where(const std::function<bool()> &test, int32_t start = 1)
    {
        return planstest::state_where(test, start);
    }
    // One draw from 0 to 256, heads when it is odd: 128 of the 257 values are heads. It has to use
    // the same range and bit as the plan's own flip, or the replays drift apart.
    static bool coin() { return (xrandom(257) & 1) != 0; }
    // Gives -1 for an empty agenda, which keeps it apart from TASK_NONE, a type that a task on the
    // agenda can really have.
    static int first_type(const a_unit *u) { return u->plan->tasks != nullptr ? u->plan->tasks->type : -1; }

    a_side *ones = nullptr;
};

// ---- Arguments ----

TEST_F(RandomPlanTest, EachLetterGivesItsRangeOneStepPastTheValidValuesWithItsDraws)
{
    start("execute-field");
    a_unit *u = put("soldier", 5, 5);
    // One letter with the lowest and highest value it must give and the exact set of draw counts
    // seen over all the states tried.
    struct Case {
        const char *letters;
        bool with_unit;
        int lo, hi;
        std::set<int> draws;
    };
    // Read after the module is loaded, because the expected ranges of x and y depend on the size
    // of its area.
    const int w = area.width, h = area.height;
    // The draw counts come from the coin flips. A number takes one coin and a value, or two coins
    // and a value, hence 2 or 3. A position takes one draw without a unit, and a coin plus a value
    // with one. For z, heads gives 0 after the coin alone, while tails draws a second time.
    const Case cases[] = {
        {"S", false, -1, numsides + 1, {1}},
        {"a", false, -1, numatypes, {1}},
        {"d", false, 0, 5, {1}},
        {"m", false, -1, nummtypes, {1}},
        {"n", false, -10000, 9999, {2, 3}},
        {"t", false, -1, numttypes, {1}},
        {"u", false, -1, numutypes, {1}},
        {"x", false, -2, w + 1, {1}},
        {"y", false, -2, h + 1, {1}},
        {"x", true, -2, w + 1, {2}},
        {"y", true, -2, h + 1, {2}},
        {"z", false, 0, 9, {1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.letters) + (c.with_unit ? " with a unit" : ""));
        int lo = 1 << 30, hi = -(1 << 30);
        std::set<int> draws;
        for (int32_t s = 1; s <= 3000; ++s) {
            randstate = s;
            int32_t args[4] = {77, 77, 77, 77};
            const uint64_t before = random_draws;
            make_plausible_random_args(c.letters, 0, args, 4, c.with_unit ? u : nullptr);
            draws.insert(static_cast<int>(random_draws - before));
            lo = std::min(lo, args[0]);
            hi = std::max(hi, args[0]);
            // One letter fills one entry, so the neighbour must keep its marker of 77.
            EXPECT_EQ(args[1], 77);
        }
        // Numbers span too wide a range to reach both ends here.
        if (c.letters[0] == 'n') {
            EXPECT_GE(lo, c.lo);
            // About a quarter of the states reach the wide branch, from -10000 to 9999, and about
            // one in twenty of those falls below -9000, so 3000 states give ample chances for this
            // bound and its mirror at the top.
            EXPECT_LT(lo, -9000);
            EXPECT_LE(hi, c.hi);
            EXPECT_GT(hi, 9000);
        } else {
            EXPECT_EQ(lo, c.lo);
            EXPECT_EQ(hi, c.hi);
        }
        // Comparing whole sets fails on a count that should not occur as well as on an expected
        // one that was not seen.
        EXPECT_EQ(draws, c.draws);
    }
}

TEST_F(RandomPlanTest, NumbersAndPositionsFollowTheirCoinFlips)
{
    start("execute-field");
    a_unit *u = put("soldier", 5, 5);
    for (int32_t s = 1; s <= 500; ++s) {
        SCOPED_TRACE(s);
        randstate = s;
        int32_t args[4] = {};
        make_plausible_random_args("nxyz", 0, args, 4, u);
        // Back to the state the call started from, so that the lines below draw the same values
        // again.
        randstate = s;
        int32_t want[4];
        // Half the states give 0 to 9, a quarter 0 to 99 and a quarter -10000 to 9999. The second
        // coin is drawn just when the first is tails, which shifts all later draws by one.
        if (coin())
            want[0] = xrandom(10);
        else if (coin())
            want[0] = xrandom(100);
        else
            want[0] = xrandom(20000) - 10000;
        // Heads stays within two cells of the unit, 3 to 7 for a unit at 5. Tails covers the whole
        // width and two cells beyond either side, from -2 to width + 1.
        want[1] = coin() ? u->x + xrandom(5) - 2 : xrandom(area.width + 4) - 2;
        want[2] = coin() ? u->y + xrandom(5) - 2 : xrandom(area.height + 4) - 2;
        want[3] = coin() ? 0 : xrandom(10);
        ASSERT_EQ(std::vector<int32_t>(args, args + 4), std::vector<int32_t>(want, want + 4));
    }
}

TEST_F(RandomPlanTest, AUnitIdIsRedrawnUntilItNamesALivingUnitOrTheChanceRunsOut)
{
    start("execute-field");
    a_unit *u = put("soldier", 5, 5);
    a_unit *gone = put("soldier", 6, 5);
    // The dead unit's id no longer finds a unit, which the next line confirms before the loop
    // relies on misses.
    kill_unit(gone, -1);
    ASSERT_EQ(find_unit(gone->id), nullptr);
    int living = 0;
    for (int32_t s = 1; s <= 400; ++s) {
        randstate = s;
        int32_t args[4] = {};
        // The check at the end of the round expects exactly one warning, so those of earlier
        // rounds must be gone first.
        headless::clear();
        // Each draw a source of warnings of its own, so that the log's cap
        // on repeats hides none of them.
        warning_source_scope fresh;
        make_plausible_random_args("Uq", 0, args, 4, u);
        // Replay: an id, then a 98 percent chance after each miss.
        randstate = s;
        int32_t id = 0;
        // The chance is drawn only after a miss, because a hit ends the test early. When the 98
        // percent chance fails, the last id drawn is kept although it names no living unit, so the
        // argument can be a dead id.
        for (;;) {
            id = xrandom(numunits) + 1;
            if (find_unit(id) != nullptr || !probability(98))
                break;
        }
        ASSERT_EQ(args[0], id) << s;
        living += find_unit(args[0]) != nullptr;
        EXPECT_EQ(args[1], 0);
        EXPECT_EQ(warning_texts(), std::vector<std::string>{"Garbled action arg type 'q'\n"});
    }
    // Guards against a run in which each id was a miss, where the comparison above would say
    // nothing about hits.
    EXPECT_GT(living, 0);
}

TEST_F(RandomPlanTest, ArgumentsStayInsideTheArrayAndTheFirstTenLetters)
{
    start("execute-field");
    // The first index counts in both the letters and the array: "dddd" from 2 with room for 4
    // fills entries 2 and 3. Writing ends at the end of the letters, at n entries or after ten
    // letters, whichever comes first, and a first index beyond the letters writes nothing.
    struct Case {
        const char *letters;
        int first, n;
        std::vector<bool> written;  // per entry of a twelve-entry array
    };
    const Case cases[] = {
        {"dddd", 0, 4, {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"dddd", 2, 4, {0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"dddddd", 0, 4, {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"dddddddddddd", 0, 12, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0}},
        {"dd", 5, 12, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"", 0, 12, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.letters) + " from " + std::to_string(c.first));
        int32_t args[12];
        // The letter d gives 0 to 5, so an entry that is still -99 was not written.
        std::fill(args, args + 12, -99);
        const uint64_t before = random_draws;
        make_plausible_random_args(c.letters, c.first, args, c.n, nullptr);
        int written = 0;
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(args[i] != -99, c.written[i]) << i;
            written += c.written[i];
        }
        // Each d costs one draw, so equal counts show that letters without an entry were skipped
        // before drawing, not drawn and thrown away.
        EXPECT_EQ(random_draws - before, static_cast<uint64_t>(written));
    }
}

// ---- The task half ----

TEST_F(RandomPlanTest, AUnitWithTasksWorksOnThemOnHalfItsStepsAndOtherwiseDoesNothing)
{
    start("execute-field");
    a_unit *u = put("soldier", 5, 5);
    int worked = 0, idle = 0;
    for (int32_t s = 1; s <= 60; ++s) {
        // Each round starts from one fresh sentry task, since the task run in an earlier round may
        // have changed the agenda.
        clear_task_agenda(u);
        set_sentry_task(u, 4);
        u->act->nextaction.type = ACTION_NONE;
        randstate = s;
        // Looks at the coin ahead of time; the state is then set back so that the plan flips the
        // same one.
        const bool heads = coin();
        randstate = s;
        const int execs = taskexecs;
        const uint64_t before = random_draws;
        execute_random_plan(u);
        EXPECT_EQ(taskexecs - execs, heads ? 1 : 0) << s;
        EXPECT_EQ(u->act->nextaction.type, ACTION_NONE);
        if (!heads) {
            // Tails with tasks on the agenda costs the coin alone: no action type or argument is
            // drawn. The heads case has no such check, as the task that runs may draw for itself.
            EXPECT_EQ(random_draws - before, 1u);
        }
        (heads ? worked : idle) += 1;
    }
    EXPECT_GT(worked, 0);
    EXPECT_GT(idle, 0);
}

TEST_F(RandomPlanTest, EveryDrawnTaskTypeGivesItsTaskWithoutRunningIt)
{
    // Here k is the second draw, the task type out of 16. The task that results can differ with
    // the module: 3, 12 and 14 end as a sentry task in execute-field, but as collect, produce and
    // resupply in care-world.
    struct Case {
        const char *module;
        int k;
        int task;      // first task afterwards; -1 none
        bool reserve;  // the unit went into reserve
    };
    const Case cases[] = {
        {"execute-field", 0, TASK_NONE, false},     {"execute-field", 1, TASK_BUILD, false},
        {"execute-field", 2, -1, true},             {"execute-field", 3, TASK_SENTRY, false},
        {"care-world", 3, TASK_COLLECT, false},     {"execute-field", 4, TASK_DEVELOP, false},
        {"execute-field", 5, TASK_DISBAND, false},  {"execute-field", 6, TASK_HIT_POS, false},
        {"execute-field", 7, -1, true},             {"execute-field", 8, TASK_MOVE_DIR, false},
        {"execute-field", 9, TASK_MOVE_TO, false},  {"execute-field", 10, TASK_OCCUPY, false},
        {"execute-field", 11, TASK_PICKUP, false},  {"execute-field", 12, TASK_SENTRY, false},
        {"care-world", 12, TASK_PRODUCE, false},    {"execute-field", 13, TASK_REPAIR, false},
        {"execute-field", 14, TASK_SENTRY, false},  {"care-world", 14, TASK_RESUPPLY, false},
        {"execute-field", 15, TASK_SENTRY, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.module) + " k " + std::to_string(c.k));
        // Ends the previous row's game, so the unit and side pointers from it must not be used
        // again; the next two lines make new ones.
        reset_engine();
        start(c.module);
        a_unit *u = put(c.module[0] == 'c' ? "truck" : "soldier", 5, 5);
        set_sentry_task(u, 2);  // the old agenda, which a new task may replace
        clear_task_agenda(u);
        // The order inside the test matters: the coin is drawn first and the type only on heads,
        // as in the plan. About one state in 32 matches.
        const int32_t s = state_where([&] { return coin() && xrandom(16) == c.k; });
        randstate = s;
        const int execs = taskexecs;
        std::string log = pelko_test::debug_output(dmfp, DebugM, [&] { execute_random_plan(u); });
        // The new task is only put on the agenda in this step; an unchanged counter shows that it
        // was not run as well.
        EXPECT_EQ(taskexecs, execs);
        EXPECT_EQ(first_type(u), c.task);
        if (c.task >= 0) {
            EXPECT_EQ(u->plan->tasks->next, nullptr);
            EXPECT_EQ(u->act->nextaction.type, ACTION_NONE);
        }
        EXPECT_EQ(u->plan->reserve, c.reserve ? 1 : 0);
        // No victim: the reserve, then a random action in the same step.
        if (c.reserve) {
            EXPECT_NE(log.find(" will randomly try "), std::string::npos) << log;
        }
        if (c.task == TASK_SENTRY) {
            EXPECT_GE(u->plan->tasks->args[0], 0);
            EXPECT_LE(u->plan->tasks->args[0], 4);
        }
    }
}

TEST_F(RandomPlanTest, TaskArgumentsAreDrawnInTheirOrder)
{
    // Replays each row's draws after the coin flip and the task type.
    struct Case {
        const char *module;
        int k;
        // Returns the expected values in the order of arg_index, which need not be the order in
        // which they are drawn.
        std::function<std::vector<int>(a_unit *)> replay;
        std::vector<int> arg_index;
    };
    const Case cases[] = {
        {"execute-field", 1,
         [](a_unit *u) {
             // For a build task the place is drawn first, then the run, then the type, although
             // the task stores the type first, in entry 0, and the place last, in entries 4 and 5.
             int x = u->x, y = u->y;
             if (coin())
                 random_point_near(u->x, u->y, 4, &x, &y);
             else
                 random_point(&x, &y);
             const int run = xrandom(99);
             const int type = xrandom(numutypes);
             return std::vector<int>{type, run, x, y};
         },
         {0, 3, 4, 5}},
        {"execute-field", 8,
         [](a_unit *) {
             const int dir = xrandom(6);
             const int n = xrandom(10);
             return std::vector<int>{dir, n};
         },
         {0, 1}},
        {"care-world", 12,
         [](a_unit *) {
             const int m = xrandom(nummtypes);
             const int n = xrandom(100);
             return std::vector<int>{m, n};
         },
         {0, 1}},
        {"care-world", 3,
         [](a_unit *u) {
             // Collecting goes the other way round from building: the material is drawn before the
             // place, and the place is near the unit without a coin to decide it.
             const int m = xrandom(nummtypes);
             int x = u->x, y = u->y;
             random_point_near(u->x, u->y, 4, &x, &y);
             return std::vector<int>{m, x, y};
         },
         {0, 1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.module) + " k " + std::to_string(c.k));
        reset_engine();
        start(c.module);
        a_unit *u = put(c.module[0] == 'c' ? "truck" : "soldier", 5, 5);
        // Four searches, starting at 1, 1001, 2001 and 3001, so that a row is not judged by a
        // single lucky state.
        for (int32_t from = 1; from < 4000; from += 1000) {
            const int32_t s = state_where([&] { return coin() && xrandom(16) == c.k; }, from);
            // The task of the previous round must go: with a task on the agenda, heads would run
            // it instead of drawing a new one.
            clear_task_agenda(u);
            randstate = s;
            execute_random_plan(u);
            ASSERT_NE(u->plan->tasks, nullptr);
            randstate = s;
            coin();
            xrandom(16);
            const std::vector<int> want = c.replay(u);
            for (size_t i = 0; i < want.size(); ++i)
                EXPECT_EQ(u->plan->tasks->args[c.arg_index[i]], want[i]) << i;
        }
    }
}

TEST_F(RandomPlanTest, ACaptureOrHitUnitDrawWithAVictimNearGivesTheHuntAndNoAction)
{
    start("execute-field");
    ones->see_all = 1;  // the enemy is seen where it stands
    a_side *twos = side_n(2);
    const int soldier = utype("soldier");
    struct Case {
        int k;
        int victim_x;              // an enemy soldier at victim_x,5
        std::vector<int> first;    // the first task's type and x
    };
    // With the soldier at 5,5, a victim at 6 is next to it and the hunt comes first on the agenda.
    // A victim at 8 is three cells off, so a move to its cell is put in front of the hunt.
    const Case cases[] = {
        {TASK_CAPTURE, 6, {TASK_HIT_UNIT, 6}},
        {TASK_HIT_UNIT, 6, {TASK_HIT_UNIT, 6}},
        {TASK_HIT_UNIT, 8, {TASK_MOVE_TO, 8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.k) + " at " + std::to_string(c.victim_x));
        a_unit *u = put("soldier", 5, 5);
        a_unit *enemy = place(soldier, twos, c.victim_x, 5);
        const int32_t s = state_where([&] { return coin() && xrandom(16) == c.k; });
        // The coin, the task type and the search's own draws, and nothing
        // after them.
        randstate = s;
        uint64_t before = random_draws;
        coin();
        xrandom(16);
        // A rehearsal of the search, run to learn how many draws it takes and where it leaves the
        // generator. It also fills the agenda, which is why the agenda is cleared before the plan
        // itself runs.
        ASSERT_EQ(ai_go_after_victim(u, 4, 0), 1);
        clear_task_agenda(u);
        const int32_t want_state = randstate;
        const uint64_t want_draws = random_draws - before;
        randstate = s;
        before = random_draws;
        const int execs = taskexecs;
        std::string log = pelko_test::debug_output(dmfp, DebugM, [&] { execute_random_plan(u); });
        EXPECT_EQ(randstate, want_state);
        EXPECT_EQ(random_draws - before, want_draws);
        EXPECT_NE(log.find("seeking victim within radius 4... "), std::string::npos) << log;
        ASSERT_NE(u->plan->tasks, nullptr);
        EXPECT_EQ(u->plan->tasks->type, c.first[0]);
        EXPECT_EQ(u->plan->tasks->args[0], c.first[1]);
        EXPECT_EQ(u->plan->tasks->args[1], 5);
        // The hunt is the last task: the victim's cell, type and side.
        const a_task *last = u->plan->tasks;
        while (last->next != nullptr)
            last = last->next;
        EXPECT_EQ(last->type, TASK_HIT_UNIT);
        EXPECT_EQ(std::vector<int>(last->args, last->args + 4), (std::vector<int>{c.victim_x, 5, soldier, 2}));
        // No reserve and no action: the task runs at a later step.
        EXPECT_EQ(u->plan->reserve, 0);
        EXPECT_EQ(u->act->nextaction.type, ACTION_NONE);
        EXPECT_EQ(log.find(" will randomly try "), std::string::npos) << log;
        EXPECT_EQ(taskexecs, execs);
        // Both units go before the next row, so that its search finds the one enemy placed for it
        // and not this one.
        kill_unit(u, -1);
        kill_unit(enemy, -1);
    }
}

TEST_F(RandomPlanTest, AMoveToOffTheAreaPutsTheUnitIntoReserve)
{
    start("execute-field");
    // A cell of the area with a neighbour outside it: only the edge has
    // one, where no unit stays, so the unit is stood there by hand.
    int cx = -1, cy = -1, dir = -1;
    // The test on dir in all three loops ends the whole scan at the first cell and direction that
    // lead out of the area.
    for (int y = 0; y < area.height && dir < 0; ++y)
        for (int x = 0; x < area.width && dir < 0; ++x)
            for (int d = 0; d < NUMDIRS && dir < 0; ++d) {
                int nx = 0, ny = 0;
                if (in_area(x, y) && !point_in_dir(x, y, d, &nx, &ny)) {
                    cx = x;
                    cy = y;
                    dir = d;
                }
            }
    ASSERT_GE(dir, 0);
    a_unit *u = put("soldier", 5, 5);
    // For a move-to, the third draw is the direction, 0 to 5. The state must therefore give heads,
    // this task type and the direction that was found.
    const int32_t s = state_where([&] { return coin() && xrandom(16) == TASK_MOVE_TO && xrandom(6) == dir; });
    const int keep_x = u->x, keep_y = u->y;
    // Only the coordinates are changed, not the cell the unit is registered in, so they are put
    // back right after the step, before other code looks the unit up by place.
    u->x = static_cast<int16_t>(cx);
    u->y = static_cast<int16_t>(cy);
    randstate = s;
    execute_random_plan(u);
    u->x = static_cast<int16_t>(keep_x);
    u->y = static_cast<int16_t>(keep_y);
    EXPECT_EQ(u->plan->reserve, 1);
    EXPECT_EQ(u->plan->tasks, nullptr);

    // Toward a cell of the area: a move-to task there, at distance 0.
    clear_task_agenda(u);
    set_unit_reserve(ones, u, 0, 0);
    // Direction 1 leads from 5,5 to 6,5, the cell expected below.
    const int32_t t = state_where([&] { return coin() && xrandom(16) == TASK_MOVE_TO && xrandom(6) == 1; });
    randstate = t;
    execute_random_plan(u);
    EXPECT_EQ(u->plan->reserve, 0);
    ASSERT_EQ(first_type(u), TASK_MOVE_TO);
    EXPECT_EQ(u->plan->tasks->args[0], 6);
    EXPECT_EQ(u->plan->tasks->args[1], 5);
    EXPECT_EQ(u->plan->tasks->args[3], 0);
}

// ---- The action half ----

TEST_F(RandomPlanTest, TheActionHalfDrawsTypeArgumentsAndActeeInTurn)
{
    start("execute-field");
    a_unit *u = put("soldier", 5, 5);
    put("scout", 7, 5);  // another living unit to name
    struct Case {
        int type;
        bool own_actee;
    };
    const Case cases[] = {
        {ACTION_NONE, true}, {ACTION_NONE, false}, {ACTION_OVERRUN, true}, {ACTION_MOVE, false},
        {ACTION_CHANGE_SIDE, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(actiondefns[c.type].name) + (c.own_actee ? " own" : " other"));
        const int nargs = static_cast<int>(std::string(actiondefns[c.type].argtypes).size());
        // Tails on a unit without tasks leads to the action half. The arguments are drawn into a
        // scratch array because their number of draws varies, and the coin for the actee can be
        // reached only by going through them.
        const int32_t s = state_where([&] {
            if (coin() || xrandom(25) != c.type)
                return false;
            int32_t scratch[4] = {};
            make_plausible_random_args(actiondefns[c.type].argtypes, 0, scratch, 4, u);
            return coin() == c.own_actee;
        });
        randstate = s;
        const uint64_t before = random_draws;
        std::string log = pelko_test::debug_output(dmfp, DebugM, [&] { execute_random_plan(u); });
        const uint64_t used = random_draws - before;
        const int32_t after = randstate;
        const a_action &a = u->act->nextaction;
        EXPECT_EQ(a.type, c.type);
        // The replay: coin, type, the arguments, the actee.
        randstate = s;
        const uint64_t replay_from = random_draws;
        coin();
        xrandom(25);
        int32_t want[4] = {};
        make_plausible_random_args(actiondefns[c.type].argtypes, 0, want, 4, u);
        // Entries beyond the action's letters must be 0, so that nothing from an earlier action is
        // left in them.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(a.args[i], i < nargs ? want[i] : 0) << i;
        // Heads names the unit itself as the actee. The search already fixed the outcome, so this
        // flip only moves the generator on.
        coin();
        if (c.own_actee) {
            EXPECT_EQ(a.actee, u->id);
        } else {
            int32_t id = 0;
            // The same redraw as for a unit id argument: another id while the last one names no
            // living unit and the 98 percent chance holds.
            do {
                id = xrandom(numunits) + 1;
            } while (find_unit(id) == nullptr && probability(98));
            EXPECT_EQ(a.actee, id);
        }
        // The step drew exactly what the replay drew.
        EXPECT_EQ(random_draws - replay_from, used);
        EXPECT_EQ(randstate, after);
        EXPECT_NE(log.find(std::string(unit_desig(u)) + " will randomly try "), std::string::npos) << log;
        // The unit is shared by all rows, so the prepared action is taken back before the next
        // one. This must stay below the checks, as a refers to the same field.
        u->act->nextaction.type = ACTION_NONE;
    }
}

}  // namespace
}  // namespace movetest
