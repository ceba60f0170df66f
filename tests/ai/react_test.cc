// The machine players' answers to a move-to or resupply task that keeps
// failing: looking elsewhere, waiting for a carrier, sitting still with a
// load, stepping aside, hitting what blocks the way and building a depot;
// each branch reached with the draws it makes counted.
#include <string>
#include <vector>

#include "ai/iplayer.h"
#include "tests/ai/react_fixture.h"

namespace reacttest {
namespace {

using pelko_test::debug_output;

class FailedTaskTest : public ReactTest {
  protected:
    // A copy of the unit's first task, as the task runner records it,
    // with the retries counted before its latest failure.
    static a_task recorded(const a_unit *u, int retries)
    {
        a_task t = *u->plan->tasks;
        t.retrynum = static_cast<int16_t>(retries);
        t.next = nullptr;
        return t;
    }
    // The player's reaction to the failed task, with its debug text; the
    // draws it made go to draws.
    std::string react(a_unit *u, a_task task, bool general, int outcome = TASK_FAILED)
    {
        const uint64_t before = random_draws;
        std::string text = debug_output(dmfp, DebugM, [&] {
            if (general)
                mplayer_react_to_task_result(u->side, u, &task, outcome);
            else
                iplayer_react_to_task_result(u->side, u, &task, outcome);
        });
        draws = static_cast<int>(random_draws - before);
        return text;
    }
    static bool has(const std::string &text, const std::string &part)
    {
        return text.find(part) != std::string::npos;
    }
    int draws = -1;
};

// The unit at (10, 6) fails to reach (16, 6) behind a ring of sea (which a
// barge could cross) or of peaks (which nobody crosses).  Its theater is
// the one-cell theater th1 at (14, 2), the first of a ring with th2 at
// (20, 2) beside it on one side and th3 at (26, 2) on the other; the cell
// it stands on is theater th4's.
TEST_F(FailedTaskTest, BlockedByTerrain)
{
    enum Branch { within, theaters, wait, sit, left, right, stay };
    struct Case {
        const char *what;
        bool general;
        char ground;  // '.' sea, '^' peaks
        int plantype;
        bool loaded;  // a truck with a sleeping trooper aboard
        std::vector<Want> wants;
        int draws;
        Branch branch;
    };
    const int exp = PLAN_EXPLORATORY, off = PLAN_OFFENSIVE;
    const Case cases[] = {
        {"a ferried explorer looks elsewhere in its theater", true, '.', exp, false, {odd, even}, 2 + 4, within},
        {"a ferried explorer changes theaters", true, '.', exp, false, {odd, odd}, 2 + 2 + 4, theaters},
        {"an explorer's even draw is followed by a fresh one", true, '.', exp, false, {even, odd}, 2, wait},
        {"a fighter draws once, then waits", true, '.', off, false, {odd, even}, 1, wait},
        {"a fighter's even draw sends it aside", true, '.', off, false, {even, yes80, odd}, 3, left},
        {"an explorer's two even draws send it aside", true, '.', exp, false, {even, even, yes80, even}, 4, right},
        {"a loaded truck sits without a draw", true, '^', exp, true, {}, 0, sit},
        {"an unferried explorer changes theaters", true, '^', exp, false, {odd}, 1 + 2 + 4, theaters},
        {"an unferried explorer's even draw sends it aside", true, '^', exp, false, {even, yes80, odd}, 3, left},
        {"an unferried fighter goes aside", true, '^', off, false, {yes80, even}, 2, right},
        {"one time in five it stays", true, '^', off, false, {no80}, 1, stay},
        {"the chance is drawn before the side",
         true, '^', off, false, {both(yes80, even), both(odd, no80)}, 2, left},
        {"the independents neither wait nor explore", false, '.', exp, false, {yes80, odd}, 2, left},
        {"nor change theaters", false, '^', exp, false, {yes80, even}, 2, right},
        {"their loaded truck sits", false, '^', off, true, {}, 0, sit},
        {"and they too may stay", false, '^', off, false, {no80}, 1, stay},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        a_unit *u = put(c.loaded ? truck : trooper, reds, 10, 6, c.plantype);
        a_unit *occ = c.loaded ? put_in(trooper, u) : nullptr;
        if (occ != nullptr)
            occ->plan->asleep = 1;
        ring(u, c.ground == '.' ? sea : peak);
        a_theater *home = theater_of(reds, 14, 2);
        a_theater *one_way = theater_of(reds, 20, 2);
        a_theater *other_way = theater_of(reds, 26, 2);
        a_theater *here = theater_of(reds, 10, 6);
        strategy->perimeters[0] = home;
        strategy->perimeters[1] = one_way;
        strategy->perimeters[5] = other_way;
        u->theater = home;
        home->units_assigned[u->type] = 1;
        net_set_move_to_task(u, 16, 6, 0);
        const std::string before = agenda(u);
        const std::string who = unit_desig(u);

        randstate = state_for(c.wants);
        const std::string text = react(u, recorded(u, 3), c.general);
        EXPECT_EQ(draws, c.draws);

        const bool waits = c.branch == wait;
        EXPECT_EQ(u->plan->wait_transport, waits ? 1 : 0);
        EXPECT_EQ(here->units_waiting[u->type], waits ? 1 : 0);
        EXPECT_EQ(home->units_waiting[u->type], 0);
        EXPECT_EQ(u->plan->reserve, waits || c.branch == sit ? 1 : 0);
        EXPECT_EQ(has(text, who + " blocked, will wait for transport\n"), waits);
        if (occ != nullptr) {
            EXPECT_EQ(occ->plan->asleep, 0);
        }
        EXPECT_EQ(has(text, who + " blocked while transporting, will sit briefly\n"), c.branch == sit);

        // A look elsewhere gives the explorer a spot to find out about, in
        // its own theater or in one beside it.
        if (c.branch == theaters) {
            ASSERT_TRUE(u->theater == one_way || u->theater == other_way);
        } else {
            ASSERT_EQ(u->theater, home);
        }
        if (c.branch == within || c.branch == theaters) {
            ASSERT_NE(u->plan->goal, nullptr);
            EXPECT_EQ(u->plan->goal->type, GOAL_VICINITY_IS_KNOWN);
            EXPECT_EQ(u->plan->goal->args[0], u->theater->x);
            EXPECT_EQ(u->plan->goal->args[1], u->theater->y);
        } else {
            EXPECT_EQ(u->plan->goal, nullptr);
        }
        EXPECT_EQ(has(text, who + " blocked while exploring, changing goal within theater\n"),
                  c.branch == within);
        EXPECT_EQ(has(text, who + " blocked while exploring, changing theaters\n"), c.branch == theaters);

        // Aside: half the way to (16, 6), to the left (north) or the right.
        if (c.branch == left || c.branch == right) {
            const int y = c.branch == left ? 9 : 3;
            EXPECT_EQ(agenda(u), "move-to 10 " + std::to_string(y) + " 0 1 0;" + before);
            const std::string line = who + " blocked, moving sideways to (10, " + std::to_string(y) + ").";
            EXPECT_EQ(has(text, line), c.general);
        } else {
            EXPECT_EQ(agenda(u), before);
            EXPECT_FALSE(has(text, "sideways"));
        }
    }
}

// Where the side-step goes: the unit leans half the displacement to the
// left (k = 50, on an odd draw) or to the right, each product cut toward
// zero, and only into the interior.  The unit is boxed in by peaks.
TEST_F(FailedTaskTest, SidestepPoint)
{
    struct Case {
        int ux, uy, x, y;
        bool odd_side;
        const char *want;  // the pushed move-to's cell, or "" for none
    };
    const Case cases[] = {
        {10, 6, 16, 6, true, "10 9"},
        {10, 6, 16, 6, false, "10 3"},
        {10, 6, 7, 6, true, "10 5"},     // -150 / 100 is -1
        {10, 6, 7, 6, false, "10 7"},
        {10, 6, 10, 3, true, "11 6"},
        {10, 6, 10, 3, false, "9 6"},
        {10, 6, 13, 3, true, "11 7"},
        {10, 6, 21, 6, false, "10 1"},   // -550 / 100 is -5: the last interior row
        {10, 6, 22, 6, false, ""},       // row 0 is in the area, not the interior
        {10, 6, 22, 6, true, ""},        // row 12 is not in the area
        {1, 6, 1, 10, true, "39 6"},     // across the seam of the wrapping world
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.ux) + "," + std::to_string(c.uy) + " to " + std::to_string(c.x)
                     + "," + std::to_string(c.y) + (c.odd_side ? " odd" : " even"));
        SetUp();
        a_unit *u = put(trooper, reds, c.ux, c.uy);
        ring(u, peak);
        net_set_move_to_task(u, c.x, c.y, 0);
        const std::string before = agenda(u);
        randstate = state_for({yes80, c.odd_side ? odd : even});
        const std::string text = react(u, recorded(u, 3), true);
        EXPECT_EQ(draws, 2);
        EXPECT_EQ(warning_texts().size(), 0u);
        if (c.want[0] == '\0') {
            EXPECT_EQ(agenda(u), before);
            EXPECT_FALSE(has(text, "sideways"));
        } else {
            EXPECT_EQ(agenda(u), std::string("move-to ") + c.want + " 0 1 0;" + before);
            std::string cell = c.want;
            cell.replace(cell.find(' '), 1, ", ");
            EXPECT_TRUE(has(text, " blocked, moving sideways to (" + cell + ")."));
        }
    }
}

// Enemies in every way toward (16, 6): the cell east of (10, 6) is the way,
// north-east and south-east beside it.  A unit hits the first enemy it can
// hurt in the way; failing that, one beside the way when enemies (or posts
// it cannot hurt) hold every cell around the way too.
TEST_F(FailedTaskTest, BlockedByEnemies)
{
    struct Case {
        const char *what;
        const char *units;  // east, north-east, south-east: 't' a Blue trooper,
                            // 'p' a Blue post, 'r' a Red trooper, '-' none
        bool blocked;
        int hit;            // where the hit goes, -1 none
    };
    const Case cases[] = {
        {"an enemy in the way is hit", "t--", true, 1},
        {"a post in the way, enemies beside it: one beside is hit", "ptp", true, 0},
        {"a post in the way, a free cell beside it: no hit", "pt-", true, -1},
        {"our own in the way", "r--", false, -1},
        {"nobody in the way", "-tt", false, -1},
    };
    const int dirs[] = {1, 0, 2};
    for (bool general : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (general ? " (general)" : " (independents)"));
            SetUp();
            a_unit *u = put(trooper, reds, 10, 6);
            for (int i = 0; i < 3; ++i) {
                int nx = 0, ny = 0;
                ASSERT_TRUE(point_in_dir(10, 6, dirs[i], &nx, &ny));
                const char k = c.units[i];
                if (k != '-')
                    put(k == 'p' ? post : trooper, k == 'r' ? reds : blues, nx, ny);
            }
            net_set_move_to_task(u, 16, 6, 0);
            const std::string before = agenda(u);
            const std::string who = unit_desig(u);
            const std::string text = react(u, recorded(u, 3), general);
            EXPECT_EQ(draws, 0);
            EXPECT_EQ(has(text, who + " blocked by enemy, unable to move to (16, 6)."), general && c.blocked);
            EXPECT_EQ(has(text, who + " blocked by enemy\n"), !general && c.blocked);
            if (c.hit < 0) {
                EXPECT_EQ(agenda(u), before);
                continue;
            }
            int hx = 0, hy = 0;
            ASSERT_TRUE(point_in_dir(10, 6, c.hit, &hx, &hy));
            EXPECT_EQ(agenda(u), "hit-unit " + std::to_string(hx) + " " + std::to_string(hy) + " "
                                     + std::to_string(trooper) + " 2;" + before);
        }
    }
}

// A resupply that keeps failing: out of reserve, and a depot to draw on.
TEST_F(FailedTaskTest, DepotAfterFailedResupply)
{
    for (bool general : {true, false}) {
        SCOPED_TRACE(general ? "general" : "independents");
        SetUp();
        a_unit *u = put(trooper, reds, 10, 6);
        a_unit *g = put(golem, reds, 12, 6);
        for (a_unit *unit : {u, g}) {
            set_resupply_task(unit, 0);
            unit->plan->reserve = 1;
        }
        const std::string who = unit_desig(u);
        const std::string text = react(u, recorded(u, 3), general);
        EXPECT_EQ(draws, 0);
        EXPECT_EQ(u->plan->reserve, 0);
        ASSERT_NE(u->plan->tasks, nullptr);
        EXPECT_EQ(u->plan->tasks->type, TASK_BUILD);
        EXPECT_EQ(u->plan->tasks->args[0], depot);
        EXPECT_TRUE(has(text, who + " building depot as a depot for itself\n"));
        // A golem builds nothing, but leaves the reserve all the same.
        react(g, recorded(g, 3), general);
        EXPECT_EQ(g->plan->reserve, 0);
        EXPECT_EQ(agenda(g), "resupply 0 0;");
    }
}

// Only a failed move-to or resupply with more than two retries counted
// before its latest failure is answered; the count is the recorded copy's,
// whatever the agenda's task says by now.
TEST_F(FailedTaskTest, OnlyTasksFailingOftenAreAnswered)
{
    struct Case {
        const char *what;
        int copy_retries, agenda_retries, outcome;
        bool resupply;
        bool answered;
    };
    const Case cases[] = {
        {"three before the last failure", 3, 4, TASK_FAILED, true, true},
        {"two before it, three since", 2, 3, TASK_FAILED, true, false},
        {"the copy counts, not the agenda", 3, 0, TASK_FAILED, true, true},
        {"not failed", 5, 5, TASK_IS_INCOMPLETE, true, false},
        {"a move-to too", 3, 4, TASK_FAILED, false, true},
        {"a move-to two before", 2, 3, TASK_FAILED, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        a_unit *u = put(trooper, reds, 10, 6);
        ring(u, peak);
        if (c.resupply)
            set_resupply_task(u, 0);
        else
            net_set_move_to_task(u, 16, 6, 0);
        u->plan->reserve = 1;
        a_task copy = recorded(u, c.copy_retries);
        u->plan->tasks->retrynum = static_cast<int16_t>(c.agenda_retries);
        const std::string before = agenda(u);
        randstate = state_for({yes80, odd});
        react(u, copy, true, c.outcome);
        EXPECT_EQ(agenda(u) != before, c.answered);
        if (c.resupply) {
            EXPECT_EQ(u->plan->reserve, c.answered ? 0 : 1);
        }
        EXPECT_EQ(draws, c.answered && !c.resupply ? 2 : 0);
    }
    // A task of another type is never answered.
    SetUp();
    a_unit *u = put(trooper, reds, 10, 6);
    ring(u, peak);
    set_sentry_task(u, 3);
    const std::string before = agenda(u);
    react(u, recorded(u, 9), true);
    EXPECT_EQ(agenda(u), before);
    EXPECT_EQ(draws, 0);
}

}  // namespace
}  // namespace reacttest
