// The movement tasks: steps in one direction, a trip to a cell with its
// stepwise approach that follows an obstacle on one side, boarding a
// transport and taking a unit aboard.  Each execution prepares at most one
// action; the tests read the outcome, the prepared action, the agenda, the
// notices, the debug lines and the random draws.
#include <cctype>
#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "tests/plans/plans_support.h"
#include "tests/rules/rules_fixture.h"
#include "text/nlang.h"
#include "world/view.h"

namespace movetest {
namespace {

using planstest::board;

const int NE = 0, E = 1, SE = 2, SW = 3, W = 4, NW = 5;

class MoveTaskTest : public RulesTest {
  public:
    void SetUp() override
    {
        RulesTest::SetUp();
        load("move-world");
        ones = side_n(1);
        twos = side_n(2);
        // Both sides see everything, as the game's start makes them.
        ones->see_all = twos->see_all = 1;
        hiker = unit("hiker");
        ASSERT_NE(hiker, nullptr);
        ASSERT_EQ(hiker->x, 5);
        ASSERT_EQ(hiker->y, 4);
    }
    // A complete unit of the named type with full action points and a plan.
    a_unit *put(const char *type, a_side *side, int x, int y)
    {
        a_unit *u = place(utype(type), side, x, y);
        if (u->plan == nullptr)
            init_unit_plan(u);
        return u;
    }
    static a_task *task(int type, std::vector<int> args, int execnum = 0)
    {
        a_task *t = create_task(type);
        for (size_t i = 0; i < args.size(); ++i)
            t->args[i] = args[i];
        t->execnum = static_cast<int16_t>(execnum);
        return t;
    }
    void terrain(int x, int y, const char *name) { set_terrain_at(x, y, ttype(name)); }
    // The neighbour of the hiker's cell in the direction.
    Cell beside(int dir, const a_unit *of = nullptr)
    {
        const a_unit *u = of != nullptr ? of : hiker;
        Cell c{0, 0};
        point_in_dir(u->x, u->y, dir, &c.x, &c.y);
        return c;
    }
    // The unit's prepared action as "name args" with " by #id" for another
    // performer, "none" without one; the record is cleared after.
    static std::string take_action(a_unit *unit)
    {
        if (unit->act == nullptr || unit->act->nextaction.type == 0)
            return "none";
        a_action &a = unit->act->nextaction;
        std::string out = actiondefns[a.type].name;
        const char *letters = actiondefns[a.type].argtypes;
        for (int i = 0; letters[i] != '\0' && i < 4; ++i)
            out += " " + std::to_string(a.args[i]);
        if (a.actee != 0 && a.actee != unit->id)
            out += " by #" + std::to_string(a.actee);
        a = a_action{};
        return out;
    }
    static std::string move_to(Cell c) { return "move " + std::to_string(c.x) + " " + std::to_string(c.y) + " 0"; }
    static std::string enter(const a_unit *u) { return "enter " + std::to_string(u->id); }
    // The notice the side gets when the unit rests.
    static std::string resting(a_unit *unit)
    {
        std::string text = std::string(unit_handle(unit->side, unit)) + " is resting until next turn.";
        text[0] = static_cast<char>(toupper(static_cast<unsigned char>(text[0])));
        return text;
    }
    // The outcome of fn, the draws it made counted.
    template <class Fn> a_taskoutcome counted(Fn fn, uint64_t *draws)
    {
        uint64_t before = random_draws;
        a_taskoutcome outcome = fn();
        *draws = random_draws - before;
        return outcome;
    }
    // A seed under which the next xrandom(257) is odd, or even.
    static void seed_coin(bool odd)
    {
        for (int seed = 1; seed < 1000; ++seed) {
            init_xrandom(seed);
            if ((xrandom(257) % 2 == 1) == odd) {
                init_xrandom(seed);
                return;
            }
        }
        FAIL() << "no seed";
    }
    a_side *ones = nullptr, *twos = nullptr;
    a_unit *hiker = nullptr;
};

// The count goes down before it is tested: two steps prepare two moves and
// the third execution completes, leaving -1.  Nothing is drawn.
TEST_F(MoveTaskTest, MoveDirCountsDownThenCompletes)
{
    a_task *t = create_move_dir_task(hiker, E, 2);
    uint64_t draws = 0;
    EXPECT_EQ(counted([&] { return do_move_dir_task(hiker, t); }, &draws), TASK_PREPPED_ACTION);
    EXPECT_EQ(take_action(hiker), move_to(beside(E)));
    EXPECT_EQ(t->args[1], 1);
    EXPECT_EQ(do_move_dir_task(hiker, t), TASK_PREPPED_ACTION);
    EXPECT_EQ(take_action(hiker), move_to(beside(E)));
    EXPECT_EQ(t->args[1], 0);
    EXPECT_EQ(do_move_dir_task(hiker, t), TASK_IS_COMPLETE);
    EXPECT_EQ(take_action(hiker), "none");
    EXPECT_EQ(t->args[1], -1);
    EXPECT_EQ(draws, 0u);
    // No steps left: complete before the direction is even looked at; the
    // lowest count stays put rather than wrap.
    struct Case {
        int dir, steps, left;
    };
    for (const Case &c : {Case{E, 0, -1}, Case{99, -1, -2}, Case{-5, INT_MIN, INT_MIN}}) {
        a_task *done = task(TASK_MOVE_DIR, {c.dir, c.steps});
        EXPECT_EQ(do_move_dir_task(hiker, done), TASK_IS_COMPLETE) << c.steps;
        EXPECT_EQ(done->args[1], c.left) << c.steps;
    }
}

// Directions that cannot be taken fail: no such direction, a cell the side
// thinks cannot hold the unit, or one it could hold but the move refuses
// with nobody there to board.
TEST_F(MoveTaskTest, MoveDirFailsWhereItCannotGo)
{
    terrain(beside(NE).x, beside(NE).y, "cramped");
    terrain(beside(SE).x, beside(SE).y, "water");
    struct Case {
        const char *what;
        int dir;
    };
    const Case cases[] = {
        {"direction -1", -1}, {"direction 6", 6}, {"direction far out", INT_MAX},
        {"cramped cell", NE}, {"water, nobody to board", SE},
    };
    for (const Case &c : cases) {
        a_task *t = task(TASK_MOVE_DIR, {c.dir, 3});
        EXPECT_EQ(do_move_dir_task(hiker, t), TASK_FAILED) << c.what;
        EXPECT_EQ(t->args[1], 2) << c.what;
        EXPECT_EQ(take_action(hiker), "none") << c.what;
        EXPECT_EQ(hiker->plan->reserve, 0) << c.what;
    }
    EXPECT_TRUE(warning_texts().empty());
}

// Where the move is refused, a trusted unit seen there is boarded: action
// points short but affordable some day, or movement points short while
// the unit could have more, and the unit waits in reserve; else it fails.
TEST_F(MoveTaskTest, MoveDirBoardsWhatItSeesThere)
{
    const Cell water = beside(E);
    terrain(water.x, water.y, "water");
    a_unit *boat = put("boat", ones, water.x, water.y);
    const int walker = utype("walker"), boat_type = utype("boat");
    struct Case {
        const char *what;
        int acp, mp_to_enter;
        a_side *boat_side;
        a_taskoutcome want;
        bool action, reserve;
    };
    const Case cases[] = {
        {"enter checks out", 4, 0, ones, TASK_PREPPED_ACTION, true, false},
        {"no action points now (code 40)", 0, 0, ones, TASK_IS_INCOMPLETE, false, true},
        {"movement points short (code 46), more later", 2, 3, ones, TASK_IS_INCOMPLETE, false,
         true},
        {"movement points short, never more", 4, 5, ones, TASK_FAILED, false, false},
        {"untrusted boat", 4, 0, twos, TASK_FAILED, false, false},
        {"boat not seen", 4, 0, ones, TASK_FAILED, false, false},
    };
    for (const Case &c : cases) {
        set_acp(hiker, c.acp);
        hiker->plan->reserve = 0;
        pelko_test::set_table("mp-to-enter-unit", walker, boat_type, c.mp_to_enter);
        set_unit_side(boat, c.boat_side);
        ones->see_all = std::string(c.what) != "boat not seen";
        a_task *t = task(TASK_MOVE_DIR, {E, 1});
        uint64_t draws = 0;
        EXPECT_EQ(counted([&] { return do_move_dir_task(hiker, t); }, &draws), c.want) << c.what;
        EXPECT_EQ(take_action(hiker), c.action ? enter(boat) : "none") << c.what;
        EXPECT_EQ(hiker->plan->reserve, c.reserve ? 1 : 0) << c.what;
        EXPECT_EQ(draws, 0u) << c.what;
    }
}

// Move-to near its end: within the arrival distance it is done without
// acting; one cell away it boards a unit there or one of its occupants,
// else moves, rests when out of movement points, or fails with a debug
// line naming the refusal.
TEST_F(MoveTaskTest, MoveToArrivalAndTheLastStep)
{
    const Cell e = beside(E);
    struct Case {
        const char *what;
        std::function<void(MoveTaskTest &)> setup;
        int x, y, dist;
        a_taskoutcome want;
        std::string action;  // "boat" and "occupant" name the units made
        bool reserve;
        std::string notice, debug;
    };
    a_unit *made = nullptr;
    const Case cases[] = {
        {"within the arrival distance", nullptr, 7, 4, 2, TASK_IS_COMPLETE, "none", false, "", ""},
        {"at the arrival distance 0", nullptr, 5, 4, 0, TASK_IS_COMPLETE, "none", false, "", ""},
        {"already there, distance below 0", nullptr, 5, 4, -1, TASK_IS_COMPLETE, "none", false, "",
         ""},
        {"next cell", nullptr, e.x, e.y, 0, TASK_PREPPED_ACTION, move_to(e), false, "", ""},
        {"next cell holds a boat",
         [&](MoveTaskTest &t) { made = t.put("boat", t.ones, e.x, e.y); }, e.x, e.y, 0,
         TASK_PREPPED_ACTION, "boat", false, "", ""},
        {"next cell holds a depot with a boat in it",
         [&](MoveTaskTest &t) {
             a_unit *depot = t.put("depot", t.ones, e.x, e.y);
             made = t.put("boat", t.ones, e.x + 1, e.y);
             board(made, depot);
         },
         e.x, e.y, 0, TASK_PREPPED_ACTION, "boat", false, "", ""},
        {"next cell is marsh, two action points left",
         [&](MoveTaskTest &t) {
             t.terrain(e.x, e.y, "marsh");
             set_acp(t.hiker, 2);
         },
         e.x, e.y, 0, TASK_IS_INCOMPLETE, "none", true, "resting", ""},
        {"next cell is cramped", [&](MoveTaskTest &t) { t.terrain(e.x, e.y, "cramped"); }, e.x, e.y,
         0, TASK_FAILED, "none", false, "", "move action fails check, result is destination-full"},
    };
    for (const Case &c : cases) {
        SetUp();
        show(ones);
        made = nullptr;
        if (c.setup)
            c.setup(*this);
        headless::clear();
        a_task *t = task(TASK_MOVE_TO, {c.x, c.y, 0, c.dist, 0});
        a_taskoutcome got = TASK_UNKNOWN;
        uint64_t draws = 0;
        std::string debug = pelko_test::debug_output(
            dmfp, DebugM, [&] { got = counted([&] { return do_move_to_task(hiker, t); }, &draws); });
        EXPECT_EQ(got, c.want) << c.what;
        EXPECT_EQ(take_action(hiker), c.action == "boat" ? enter(made) : c.action) << c.what;
        EXPECT_EQ(hiker->plan->reserve, c.reserve ? 1 : 0) << c.what;
        std::vector<std::string> notices;
        if (!c.notice.empty())
            notices.push_back(resting(hiker));
        EXPECT_EQ(notice_texts(), notices) << c.what;
        EXPECT_EQ(debug, c.debug.empty() ? "" : std::string(unit_desig(hiker)) + " " + c.debug + "\n")
            << c.what;
        EXPECT_EQ(draws, 0u) << c.what;
    }
}

// Farther away: a move straight to the cell when it lies within the move
// range and checks out, else a step toward it.
TEST_F(MoveTaskTest, MoveToJumpsWithinRangeElseSteps)
{
    a_unit *runner = put("runner", ones, 5, 6);
    struct Case {
        const char *what;
        a_unit *unit;
        int x, y;
        std::string action;
    };
    const Case cases[] = {
        {"walker two cells east steps", hiker, 7, 4, move_to(beside(E))},
        {"runner two cells east jumps", runner, 7, 6, "move 7 6 0"},
        {"runner three cells east jumps", runner, 8, 6, "move 8 6 0"},
        {"runner four cells east steps", runner, 9, 6, move_to(beside(E, runner))},
    };
    for (const Case &c : cases) {
        a_task *t = task(TASK_MOVE_TO, {c.x, c.y, 0, 0, 0});
        EXPECT_EQ(do_move_to_task(c.unit, t), TASK_PREPPED_ACTION) << c.what;
        EXPECT_EQ(take_action(c.unit), c.action) << c.what;
    }
}

// Two cells away along a ridge the move checks out even for a unit of
// move range 1, and goes straight there; without the ridge it steps.
TEST_F(MoveTaskTest, MoveToTwoCellsAlongARidgeGoesStraight)
{
    const Cell e = beside(E);
    a_task *t = task(TASK_MOVE_TO, {6, 5, 0, 0, 0});
    EXPECT_EQ(do_move_to_task(hiker, t), TASK_PREPPED_ACTION);
    const std::string stepped = take_action(hiker);
    EXPECT_TRUE(stepped == move_to(e) || stepped == move_to(beside(NE))) << stepped;
    set_border_at(e.x, e.y, NW, ttype("ridge"), 1);
    EXPECT_EQ(do_move_to_task(hiker, t), TASK_PREPPED_ACTION);
    EXPECT_EQ(take_action(hiker), "move 6 5 0");
}

// A resupply task behind the move-to goes with it once the unit holds the
// full storage of its material (all materials for -1); more than the
// storage is not full.
TEST_F(MoveTaskTest, MoveToDropsTheResupplyWhenFull)
{
    const int fuel = mtype("fuel"), ration = mtype("water-ration");
    struct Case {
        int m, fuel, ration;
        bool dropped;
    };
    const Case cases[] = {
        {fuel, 5, 0, true},  {fuel, 4, 2, false}, {fuel, 6, 2, false}, {-1, 5, 2, true},
        {-1, 5, 1, false},   {ration, 0, 2, true}, {-1, 6, 2, false},
    };
    for (const Case &c : cases) {
        hiker->supply[fuel] = static_cast<int16_t>(c.fuel);
        hiker->supply[ration] = static_cast<int16_t>(c.ration);
        a_task *sentry = task(TASK_SENTRY, {3});
        a_task *resupply = task(TASK_RESUPPLY, {c.m, 0});
        a_task *t = task(TASK_MOVE_TO, {9, 4, 0, 0, 0});
        t->next = resupply;
        resupply->next = sentry;
        hiker->plan->tasks = t;
        std::string what = std::to_string(c.m) + ": " + std::to_string(c.fuel) + " " + std::to_string(c.ration);
        if (c.dropped) {
            EXPECT_EQ(do_move_to_task(hiker, t), TASK_IS_COMPLETE) << what;
            EXPECT_EQ(t->next, sentry) << what;
            EXPECT_EQ(take_action(hiker), "none") << what;
        } else {
            EXPECT_EQ(do_move_to_task(hiker, t), TASK_PREPPED_ACTION) << what;
            EXPECT_EQ(t->next, resupply) << what;
            EXPECT_EQ(take_action(hiker), move_to(beside(E))) << what;
        }
    }
    // Only the task right behind counts.
    hiker->supply[fuel] = 5;
    a_task *t = task(TASK_MOVE_TO, {9, 4, 0, 0, 0});
    t->next = task(TASK_SENTRY, {3});
    t->next->next = task(TASK_RESUPPLY, {fuel, 0});
    EXPECT_EQ(do_move_to_task(hiker, t), TASK_PREPPED_ACTION);
    EXPECT_TRUE(warning_texts().empty());
}

// The flank table.  Target straight east behind a cramped cell: the direct
// direction is plausible but refused, so the flanks NE (first) and SE
// (second) decide by their plausibility (plains and cramped plausible,
// water not) and the state; the state changes as the table says.
TEST_F(MoveTaskTest, FlanksFollowTheRightLeftState)
{
    const Cell ne = beside(NE), se = beside(SE), e = beside(E);
    struct Case {
        int state;
        const char *first, *second;  // terrain of the NE and SE cells
        a_taskoutcome want;
        int state_after;
        int moved;  // direction moved, -1 none
        bool weird;
    };
    const Case cases[] = {
        {0, "plains", "plains", TASK_PREPPED_ACTION, 3, NE, false},
        {0, "plains", "water", TASK_PREPPED_ACTION, 3, NE, false},
        {0, "water", "plains", TASK_PREPPED_ACTION, 4, SE, false},
        {0, "water", "water", TASK_FAILED, 4, -1, false},
        {0, "cramped", "plains", TASK_FAILED, 3, -1, false},
        {3, "plains", "plains", TASK_PREPPED_ACTION, 3, NE, false},
        {3, "plains", "water", TASK_PREPPED_ACTION, 3, NE, false},
        {3, "water", "plains", TASK_FAILED, 3, -1, false},
        {3, "cramped", "plains", TASK_FAILED, 3, -1, false},
        {4, "plains", "plains", TASK_PREPPED_ACTION, 4, SE, false},
        {4, "water", "plains", TASK_PREPPED_ACTION, 4, SE, false},
        {4, "plains", "water", TASK_FAILED, 4, -1, false},
        {4, "plains", "cramped", TASK_FAILED, 4, -1, false},
        {7, "plains", "plains", TASK_PREPPED_ACTION, 3, NE, true},
        {7, "water", "plains", TASK_FAILED, 3, -1, true},
        {-1, "plains", "water", TASK_PREPPED_ACTION, 3, NE, true},
        {1, "cramped", "plains", TASK_FAILED, 3, -1, true},
    };
    terrain(e.x, e.y, "cramped");
    for (const Case &c : cases) {
        terrain(ne.x, ne.y, c.first);
        terrain(se.x, se.y, c.second);
        headless::clear();
        a_task *t = task(TASK_MOVE_TO, {11, 4, 0, 0, c.state});
        std::string what = std::to_string(c.state) + " " + c.first + " " + c.second;
        uint64_t draws = 0;
        EXPECT_EQ(counted([&] { return do_move_to_task(hiker, t); }, &draws), c.want) << what;
        EXPECT_EQ(t->args[4], c.state_after) << what;
        EXPECT_EQ(take_action(hiker), c.moved < 0 ? "none" : move_to(beside(c.moved))) << what;
        std::vector<std::string> warnings;
        if (c.weird)
            warnings.push_back("Weird right/left state " + std::to_string(c.state));
        EXPECT_EQ(warning_texts(), warnings) << what;
        EXPECT_EQ(draws, 0u) << what;
    }
}

// Once on a flank, the unit keeps to it while the first flank stays
// plausible, and fails when it no longer is; a free direct step resets
// the state.
TEST_F(MoveTaskTest, FlankChosenOnceIsKept)
{
    const Cell ne = beside(NE), e = beside(E), se = beside(SE);
    terrain(e.x, e.y, "cramped");
    terrain(se.x, se.y, "water");
    a_task *t = task(TASK_MOVE_TO, {11, 4, 0, 0, 0});
    EXPECT_EQ(do_move_to_task(hiker, t), TASK_PREPPED_ACTION);
    EXPECT_EQ(take_action(hiker), move_to(ne));
    EXPECT_EQ(t->args[4], 3);
    terrain(ne.x, ne.y, "water");
    terrain(se.x, se.y, "plains");
    EXPECT_EQ(do_move_to_task(hiker, t), TASK_FAILED);
    EXPECT_EQ(take_action(hiker), "none");
    EXPECT_EQ(t->args[4], 3);
    terrain(e.x, e.y, "plains");
    EXPECT_EQ(do_move_to_task(hiker, t), TASK_PREPPED_ACTION);
    EXPECT_EQ(take_action(hiker), move_to(e));
    EXPECT_EQ(t->args[4], 0);
}

// A flank whose move lacks movement points: the side is told the unit
// rests, and it waits in reserve.
TEST_F(MoveTaskTest, FlankOutOfMovementPointsRests)
{
    show(ones);
    const Cell ne = beside(NE), e = beside(E);
    terrain(e.x, e.y, "cramped");
    terrain(ne.x, ne.y, "marsh");
    set_acp(hiker, 2);
    a_task *t = task(TASK_MOVE_TO, {11, 4, 0, 0, 0});
    EXPECT_EQ(do_move_to_task(hiker, t), TASK_IS_INCOMPLETE);
    EXPECT_EQ(t->args[4], 3);
    EXPECT_EQ(take_action(hiker), "none");
    EXPECT_EQ(hiker->plan->reserve, 1);
    EXPECT_EQ(notice_texts(), std::vector<std::string>{resting(hiker)});
}

// The direct phase: a unit there that it may board is entered (the state
// back to 0); an untrusted unit it may not board stops a unit that carries
// nothing, while a carrier goes on to the move.  A pair of equal
// directions costs one coin flip.
TEST_F(MoveTaskTest, DirectStepBoardsOrIsStopped)
{
    const Cell e = beside(E);
    {
        a_unit *boat = put("boat", ones, e.x, e.y);
        a_task *t = task(TASK_MOVE_TO, {11, 4, 0, 0, 4});
        EXPECT_EQ(do_move_to_task(hiker, t), TASK_PREPPED_ACTION);
        EXPECT_EQ(take_action(hiker), enter(boat));
        EXPECT_EQ(t->args[4], 0);
        kill_unit(boat, H_UNIT_DISBANDED);
        flush_dead_units();
    }
    a_unit *post = put("post", twos, e.x, e.y);
    (void)post;
    a_task *t = task(TASK_MOVE_TO, {11, 4, 0, 0, 3});
    EXPECT_EQ(do_move_to_task(hiker, t), TASK_FAILED);
    EXPECT_EQ(take_action(hiker), "none");
    EXPECT_EQ(t->args[4], 3);
    // Carrying something, the walker is not stopped by the post: the move
    // into the post's cell is refused, so it takes the first flank.
    a_unit *cargo = put("post", ones, 5, 3);
    board(cargo, hiker);
    t->args[4] = 0;
    EXPECT_EQ(do_move_to_task(hiker, t), TASK_PREPPED_ACTION);
    EXPECT_EQ(take_action(hiker), move_to(beside(NE)));
    EXPECT_EQ(t->args[4], 3);
    // Toward (11, 6) the directions NE and E tie: one draw orders them,
    // and whichever comes first the step goes NE, E being refused.
    for (bool odd : {true, false}) {
        seed_coin(odd);
        uint64_t draws = 0;
        a_task *pair = task(TASK_MOVE_TO, {11, 6, 0, 0, 3});
        EXPECT_EQ(counted([&] { return do_move_to_task(hiker, pair); }, &draws),
                  TASK_PREPPED_ACTION);
        EXPECT_EQ(take_action(hiker), move_to(beside(NE)));
        EXPECT_EQ(pair->args[4], 0);
        EXPECT_EQ(draws, 1u);
    }
}

// In a transport that moves, the unit waits for it on an odd coin (one
// draw); in one that stays there is no draw.
TEST_F(MoveTaskTest, TransportWait)
{
    a_unit *boat = put("boat", ones, 6, 5);
    board(hiker, boat);
    a_unit *depot = put("depot", ones, 8, 2);
    a_unit *runner = put("runner", ones, 8, 3);
    board(runner, depot);
    for (bool odd : {true, false}) {
        seed_coin(odd);
        hiker->plan->reserve = 0;
        uint64_t draws = 0;
        a_task *t = task(TASK_MOVE_TO, {12, 5, 0, 0, 0});
        a_taskoutcome got = counted([&] { return move_stepwise(hiker, t, 12, 5, &t->args[4]); }, &draws);
        EXPECT_EQ(draws, 1u) << odd;
        EXPECT_EQ(got, odd ? TASK_IS_INCOMPLETE : TASK_PREPPED_ACTION) << odd;
        EXPECT_EQ(hiker->plan->reserve, odd ? 1 : 0) << odd;
        EXPECT_EQ(take_action(hiker), odd ? "none" : move_to(beside(E, boat))) << odd;
    }
    for (bool odd : {true, false}) {
        seed_coin(odd);
        uint64_t draws = 0;
        a_task *t = task(TASK_MOVE_TO, {12, 2, 0, 0, 0});
        EXPECT_EQ(counted([&] { return do_move_to_task(runner, t); }, &draws), TASK_PREPPED_ACTION)
            << odd;
        EXPECT_EQ(draws, 0u) << odd;
        EXPECT_EQ(runner->plan->reserve, 0) << odd;
    }
}

// Occupy: the transport looked up among the living and the dead; a
// missing or out-of-play one fails with its debug line.
TEST_F(MoveTaskTest, OccupyTask)
{
    a_unit *boat = put("boat", ones, 6, 4);
    a_unit *far = put("boat", ones, 5, 8);
    a_unit *sunk = put("boat", ones, 5, 6);
    kill_unit(sunk, H_UNIT_DISBANDED);
    a_unit *foreign = put("boat", twos, 4, 5);
    a_unit *rider = put("walker", ones, 7, 5);
    a_unit *carrier = put("boat", ones, 7, 6);
    board(rider, carrier);
    const std::string me = unit_desig(hiker);
    struct Case {
        const char *what;
        a_unit *unit;
        int id, execnum;
        a_taskoutcome want;
        std::string action, debug;
    };
    const Case cases[] = {
        {"adjacent, enter checks out", hiker, boat->id, 1, TASK_PREPPED_ACTION, enter(boat), ""},
        {"farther than one", hiker, far->id, 1, TASK_PREPPED_ACTION, move_to(beside(NE)), ""},
        {"already aboard", rider, carrier->id, 1, TASK_IS_COMPLETE, "none", ""},
        {"untrusted, second try", hiker, foreign->id, 2, TASK_IS_INCOMPLETE, "none", ""},
        {"untrusted, third try", hiker, foreign->id, 3, TASK_FAILED, "none", ""},
        {"sunk", hiker, sunk->id, 1, TASK_FAILED, "none",
         me + " attempted to enter out-of-play transport " + unit_desig(sunk) + ".\n"},
        {"no such id", hiker, 9999, 1, TASK_FAILED, "none",
         me + " attempted to enter a bogus transport with id 9999.\n"},
        {"id 0", hiker, 0, 1, TASK_FAILED, "none", me + " attempted to enter a bogus transport with id 0.\n"},
        {"negative id", hiker, INT_MIN, 1, TASK_FAILED, "none",
         me + " attempted to enter a bogus transport with id " + std::to_string(INT_MIN) + ".\n"},
    };
    for (const Case &c : cases) {
        a_task *t = task(TASK_OCCUPY, {c.id, 0}, c.execnum);
        if (c.id == far->id) {
            free_task(t);
            t = create_occupy_task(hiker, far);
            t->execnum = static_cast<int16_t>(c.execnum);
        }
        a_taskoutcome got = TASK_UNKNOWN;
        uint64_t draws = 0;
        std::string debug = pelko_test::debug_output(
            dmfp, DebugM, [&] { got = counted([&] { return do_occupy_task(c.unit, t); }, &draws); });
        EXPECT_EQ(got, c.want) << c.what;
        EXPECT_EQ(take_action(c.unit), c.action) << c.what;
        EXPECT_EQ(debug, c.debug) << c.what;
        EXPECT_EQ(draws, 0u) << c.what;
    }
}

// Pickup: the passenger is woken, boards by itself when it can, else the
// unit takes it aboard; after ten executions it gives up.
TEST_F(MoveTaskTest, PickupTask)
{
    a_unit *boat = put("boat", ones, 6, 4);
    const std::string me = unit_desig(boat);
    a_unit *walker = hiker;  // beside the boat
    a_unit *far = put("walker", ones, 10, 4);
    a_unit *gone = put("walker", ones, 6, 6);
    kill_unit(gone, H_UNIT_DISBANDED);
    a_unit *foreign = put("walker", twos, 7, 3);
    struct Case {
        const char *what;
        std::function<void()> setup;
        a_unit *passenger;
        int id, execnum;
        a_taskoutcome want;
        std::string boat_action, passenger_action, debug;
    };
    const Case cases[] = {
        {"passenger boards by itself", nullptr, walker, walker->id, 1, TASK_PREPPED_ACTION, "none",
         enter(boat), ""},
        {"passenger without action points is taken aboard", [&] { set_acp(walker, 0); }, walker,
         walker->id, 1, TASK_PREPPED_ACTION, "enter " + std::to_string(boat->id) + " by #" + std::to_string(walker->id),
         "none", ""},
        {"eleventh execution", nullptr, walker, walker->id, 11, TASK_FAILED, "none", "none", ""},
        {"tenth execution", nullptr, walker, walker->id, 10, TASK_PREPPED_ACTION, "none",
         enter(boat), ""},
        {"farther than one", nullptr, far, far->id, 1, TASK_PREPPED_ACTION, move_to(beside(E, boat)),
         "none", ""},
        {"untrusted, fourth try", nullptr, foreign, foreign->id, 4, TASK_IS_INCOMPLETE, "none", "none",
         ""},
        {"untrusted, fifth try", nullptr, foreign, foreign->id, 5, TASK_FAILED, "none", "none", ""},
        {"gone", nullptr, nullptr, gone->id, 1, TASK_FAILED, "none", "none",
         me + " attempted to pickup out-of-play unit " + unit_desig(gone) + ".\n"},
        {"no such id", nullptr, nullptr, -4, 1, TASK_FAILED, "none", "none",
         me + " attempted to pickup a bogus unit with id -4.\n"},
    };
    for (const Case &c : cases) {
        set_acp(walker, 4);
        if (c.setup)
            c.setup();
        if (c.passenger != nullptr)
            c.passenger->plan->asleep = 1;
        a_task *t = task(TASK_PICKUP, {c.id, 0}, c.execnum);
        a_taskoutcome got = TASK_UNKNOWN;
        uint64_t draws = 0;
        std::string debug = pelko_test::debug_output(
            dmfp, DebugM, [&] { got = counted([&] { return do_pickup_task(boat, t); }, &draws); });
        EXPECT_EQ(got, c.want) << c.what;
        EXPECT_EQ(take_action(boat), c.boat_action) << c.what;
        if (c.passenger != nullptr) {
            EXPECT_EQ(take_action(c.passenger), c.passenger_action) << c.what;
            EXPECT_EQ(c.passenger->plan->asleep, 0) << c.what;
        }
        EXPECT_EQ(debug, c.debug) << c.what;
        EXPECT_EQ(draws, 0u) << c.what;
    }
    // Aboard already: complete.
    board(walker, boat);
    a_task *t = task(TASK_PICKUP, {walker->id, 0}, 1);
    EXPECT_EQ(do_pickup_task(boat, t), TASK_IS_COMPLETE);
}

// Each executor is reached through its row of the task table.
TEST_F(MoveTaskTest, TableRowsNameTheExecutors)
{
    EXPECT_EQ(taskdefns[TASK_MOVE_DIR].exec, &do_move_dir_task);
    EXPECT_EQ(taskdefns[TASK_MOVE_TO].exec, &do_move_to_task);
    EXPECT_EQ(taskdefns[TASK_OCCUPY].exec, &do_occupy_task);
    EXPECT_EQ(taskdefns[TASK_PICKUP].exec, &do_pickup_task);
}

// Tasks read from a saved game with a bad direction, cells far outside the
// area and ids of no unit fail, or step toward the cell, and read nothing
// outside the area.
TEST_F(MoveTaskTest, SavedTasksWithBadArgumentsFailOrActCleanly)
{
    a_unit *loader = unit("loader");
    ASSERT_NE(loader, nullptr);
    ASSERT_NE(loader->plan, nullptr);
    std::vector<a_task *> tasks;
    for (a_task *t = loader->plan->tasks; t != nullptr; t = t->next)
        tasks.push_back(t);
    ASSERT_EQ(tasks.size(), 8u);
    const a_taskoutcome wants[] = {TASK_FAILED,         TASK_FAILED, TASK_PREPPED_ACTION,
                                   TASK_PREPPED_ACTION, TASK_FAILED, TASK_FAILED,
                                   TASK_FAILED,         TASK_FAILED};
    for (size_t i = 0; i < tasks.size(); ++i) {
        a_task *t = tasks[i];
        std::string what = task_desig(t);
        EXPECT_EQ(taskdefns[t->type].exec(loader, t), wants[i]) << what;
        std::string action = take_action(loader);
        if (wants[i] == TASK_PREPPED_ACTION) {
            // One step to a neighbouring cell of the area.
            int x = 0, y = 0;
            ASSERT_EQ(sscanf(action.c_str(), "move %d %d 0", &x, &y), 2) << what << action;
            EXPECT_TRUE(in_area(x, y)) << what;
            EXPECT_EQ(distance(loader->x, loader->y, x, y), 1) << what;
        } else {
            EXPECT_EQ(action, "none") << what;
        }
    }
    // Made directly, outside the area on every side.
    for (Cell c : {Cell{-5, 3}, Cell{1000, 1000}, Cell{INT_MIN, INT_MAX}, Cell{0, -1}, Cell{16, 10}}) {
        a_task *t = task(TASK_MOVE_TO, {c.x, c.y, 0, 0, 0});
        a_taskoutcome got = do_move_to_task(hiker, t);
        EXPECT_TRUE(got == TASK_PREPPED_ACTION || got == TASK_FAILED) << c.x << "," << c.y;
        std::string action = take_action(hiker);
        if (got == TASK_PREPPED_ACTION) {
            int x = 0, y = 0;
            ASSERT_EQ(sscanf(action.c_str(), "move %d %d 0", &x, &y), 2) << action;
            EXPECT_EQ(distance(hiker->x, hiker->y, x, y), 1) << c.x << "," << c.y;
        }
    }
}

}  // namespace
}  // namespace movetest
