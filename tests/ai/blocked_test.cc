// Blocked movement: whether the way toward a cell is closed terrain, could
// be crossed by a carrier, is held by enemies in every direction or can be
// opened by hitting the first enemy; and which carriers would speed a type
// up, with the cache that answers it once for the game.
#include <string>

#include "ai/ai.h"
#include "core/util.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "tests/rules/rules_fixture.h"

namespace blockedtest {
namespace {

using pelko_test::debug_output;
using pelko_test::set_table;

class BlockedTest : public movetest::RulesTest {
  protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        load("blocked-field");
        reds = side_n(1);
        blues = side_n(2);
        greens = side_n(3);
        walker = utype("walker");
        golem = utype("golem");
        raft = utype("raft");
        skiff = utype("skiff");
        glider = utype("glider");
        post = utype("post");
        plain = ttype("plain");
        peak = ttype("peak");
        sea = ttype("sea");
        mover = unit("mover");
        ASSERT_EQ(mover->x, 3);
        ASSERT_EQ(mover->y, 3);
    }

    // The terrain of the mover's six neighbours, by direction NE, E, SE,
    // SW, W, NW: '+' plain, '^' peak, '.' sea; every other cell plain.
    void around(const std::string &terrain)
    {
        ASSERT_EQ(terrain.size(), 6u);
        for (int x = 0; x < area.width; ++x)
            for (int y = 0; y < area.height; ++y)
                set_terrain_at(x, y, plain);
        for (int dir = 0; dir < NUMDIRS; ++dir) {
            const char c = terrain[static_cast<size_t>(dir)];
            set_terrain_at(cell(dir).x, cell(dir).y, c == '^' ? peak : c == '.' ? sea : plain);
        }
    }
    // Units in the mover's neighbours, by direction: '-' none, 'b' a blue
    // walker, 'g' a green walker, 'r' a red walker, 'p' a blue post.
    void neighbours(const std::string &units)
    {
        ASSERT_EQ(units.size(), 6u);
        for (int dir = 0; dir < NUMDIRS; ++dir) {
            const char c = units[static_cast<size_t>(dir)];
            if (c == '-')
                continue;
            a_side *side = c == 'g' ? greens : c == 'r' ? reds : blues;
            place(c == 'p' ? post : walker, side, cell(dir).x, cell(dir).y);
        }
    }
    movetest::Cell cell(int dir) const
    {
        int nx = 0, ny = 0;
        EXPECT_TRUE(point_in_dir(mover->x, mover->y, dir, &nx, &ny));
        return {nx, ny};
    }
    // Takes the given mobile carriers' room for walkers away.
    void no_room_in(std::initializer_list<int> carriers)
    {
        for (int c : carriers)
            set_table("unit-capacity-x", c, walker, 0);
    }

    a_side *reds = nullptr, *blues = nullptr, *greens = nullptr;
    int walker = -1, golem = -1, raft = -1, skiff = -1, glider = -1, post = -1;
    int plain = -1, peak = -1, sea = -1;
    a_unit *mover = nullptr;
};

// Toward (6, 5) the strict directions are NE and E; toward (6, 3) only E,
// with NE and SE flanking it.
TEST_F(BlockedTest, DesiredDirectionImpassable)
{
    struct Case {
        const char *what;
        const char *terrain;
        int x, y, want;
    };
    const Case cases[] = {
        {"peaks both ways", "^^++++", 6, 5, 1},
        {"sea and peak", ".^++++", 6, 5, 1},
        {"one way open", "^+++++", 6, 5, 0},
        {"the other way open", "+^++++", 6, 5, 0},
        {"straight east into a peak", "+^++++", 6, 3, 1},
        {"flanks do not count", "^+^^^^", 6, 3, 0},
        {"standing on the goal", "^^^^^^", 3, 3, 0},
        {"west, open", "^^^^+^", 0, 3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        around(c.terrain);
        EXPECT_EQ(desired_direction_impassable(mover, c.x, c.y), c.want);
    }
    EXPECT_EQ(desired_direction_impassable(nullptr, 6, 5), 0);
}

// Any direction toward the goal, flanks included when it is farther than
// one cell, where some mobile carrier of the unit's type could go.
TEST_F(BlockedTest, CouldBeFerried)
{
    struct Case {
        const char *what;
        const char *terrain;
        bool raft_and_skiff_only;  // the glider takes no walkers
        bool no_mobile_carrier;    // only the post takes walkers
        int x, y, want;
    };
    const Case cases[] = {
        {"the glider goes over plain", "++++++", false, false, 6, 5, 1},
        {"boats cannot land", "++++++", true, false, 6, 5, 0},
        {"boats reach the sea on the flank", "+++++.", true, false, 6, 5, 1},
        {"sea straight ahead", ".+++++", true, false, 6, 5, 1},
        {"sea behind does not help", "++++.+", true, false, 6, 5, 0},
        {"no flanks next door", "++.+++", true, false, 4, 3, 0},
        {"flanks one further", "++.+++", true, false, 5, 3, 1},
        {"only a post carries, whatever the terrain", "......", false, true, 6, 5, 0},
        {"standing on the goal", "......", false, false, 3, 3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        around(c.terrain);
        set_table("unit-capacity-x", glider, walker, c.raft_and_skiff_only || c.no_mobile_carrier ? 0 : 1);
        set_table("unit-capacity-x", raft, walker, c.no_mobile_carrier ? 0 : 1);
        set_table("unit-capacity-x", skiff, walker, c.no_mobile_carrier ? 0 : 1);
        EXPECT_EQ(could_be_ferried(mover, c.x, c.y), c.want);
    }
    // Nobody carries golems at all, even over the sea.
    around("......");
    set_table("unit-capacity-x", glider, walker, 1);
    a_unit *g = place(golem, reds, 8, 4);
    EXPECT_EQ(could_be_ferried(g, 8, 6), 0);
}

TEST_F(BlockedTest, BlockedByEnemy)
{
    struct Case {
        const char *what;
        const char *terrain;
        const char *units;
        int strict, want;
    };
    // Toward (6, 5): strict NE and E; otherwise also NW and SE.
    const Case cases[] = {
        {"enemies both ways", "++++++", "bb----", 1, 1},
        {"one way free", "++++++", "b-----", 1, 0},
        {"an ally in the way", "++++++", "bg----", 1, 0},
        {"our own in the way", "++++++", "rb----", 1, 0},
        {"an enemy post counts", "++++++", "bp----", 1, 1},
        {"the peak is no way", "+^++++", "b-----", 1, 1},
        {"no way at all", "^^++++", "------", 1, 0},
        {"flanks free", "++++++", "bb----", 0, 0},
        {"flanks held too", "++++++", "bbb--b", 0, 1},
        {"behind does not matter", "++++++", "bb-gg-", 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        around(c.terrain);
        neighbours(c.units);
        EXPECT_EQ(blocked_by_enemy(mover, 6, 5, c.strict), c.want);
    }
    EXPECT_EQ(blocked_by_enemy(mover, 3, 3, 0), 0);
}

// Only the top unit of a cell blocks: an enemy inside a friendly post does
// not.
TEST_F(BlockedTest, BlockedByEnemyLooksAtTheTopUnitOnly)
{
    around("++++++");
    neighbours("b-----");
    a_unit *shelter = place(post, greens, cell(1).x, cell(1).y);
    set_table("unit-capacity-x", post, walker, 1);
    a_unit *inside = create_unit(walker, 1);
    set_unit_side(inside, blues);
    enter_transport(inside, shelter);
    ASSERT_EQ(inside->transport, shelter);
    EXPECT_EQ(blocked_by_enemy(mover, 6, 5, 1), 0);
}

TEST_F(BlockedTest, AttackBlockage)
{
    struct Case {
        const char *what;
        const char *units;
        int strict;
        int dir;  // where the hit goes, -1 none
    };
    const Case cases[] = {
        {"the first enemy", "bb----", 1, 0},
        {"past a post it cannot hurt", "pb----", 1, 1},
        {"past an ally", "gb----", 1, 1},
        {"nobody", "------", 1, -1},
        {"only allies and posts", "gp----", 1, -1},
        {"a flank when not strict", "-----b", 0, 5},
        {"no flank when strict", "-----b", 1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();  // a fresh field for each case
        set_table("zz-basic-hit-worth", walker, walker, 5);
        set_table("zz-basic-hit-worth", walker, post, -9999);
        around("++++++");
        neighbours(c.units);
        net_set_move_to_task(mover, 6, 5, 0);
        const std::string who = unit_desig(mover);
        int got = -1;
        std::string debug = debug_output(dmfp, DebugM, [&] { got = attack_blockage(reds, mover, 6, 5, c.strict); });
        ASSERT_NE(mover->plan->tasks, nullptr);
        if (c.dir < 0) {
            EXPECT_EQ(got, 0);
            EXPECT_EQ(debug, "");
            EXPECT_EQ(mover->plan->tasks->type, TASK_MOVE_TO);
            continue;
        }
        EXPECT_EQ(got, 1);
        const movetest::Cell at = cell(c.dir);
        a_unit *enemy = unit_at(at.x, at.y);
        const std::string line = who + " blocked, hitting enemy " + unit_desig(enemy) + ".";
        EXPECT_EQ(debug.substr(0, line.size()), line);
        const a_task *hit = mover->plan->tasks;
        EXPECT_EQ(hit->type, TASK_HIT_UNIT);
        EXPECT_EQ(hit->args[0], at.x);
        EXPECT_EQ(hit->args[1], at.y);
        EXPECT_EQ(hit->args[2], walker);
        EXPECT_EQ(hit->args[3], 2);
        ASSERT_NE(hit->next, nullptr);
        EXPECT_EQ(hit->next->type, TASK_MOVE_TO);
    }
}

// Moves per turn: walkers and rafts 200, skiffs and gliders 600.
TEST_F(BlockedTest, Accelerator)
{
    struct Case {
        const char *what;
        int c, t, want;
    };
    const Case cases[] = {
        {"a raft no faster, though it cannot land", raft, walker, 1},
        {"a faster skiff that cannot land", skiff, walker, 0},
        {"a faster glider that goes anywhere", glider, walker, 1},
        {"a post never moves", post, walker, 0},
        {"no room for golems", glider, golem, 0},
        {"a walker carries nobody", walker, walker, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(accelerator(c.c, c.t), c.want);
    }
    // A skiff as slow as a walker counts after all.
    utypes[skiff].speed = 100;
    EXPECT_EQ(accelerator(skiff, walker), 1);
    // Shared room that a golem fits also carries.
    utypes[glider].capacity = 1;
    EXPECT_EQ(accelerator(glider, golem), 1);
    EXPECT_EQ(accelerator(-1, walker), 0);
}

TEST_F(BlockedTest, AccelerableIsAnsweredFromOneFilling)
{
    struct Case {
        int t, want;
    };
    for (const Case &c : {Case{walker, 1}, Case{golem, 0}, Case{raft, 0}, Case{glider, 0}})
        EXPECT_EQ(accelerable(c.t), c.want) << u_type_name(c.t);
    EXPECT_EQ(accelerable(-1), 0);
    EXPECT_EQ(accelerable(numutypes), 0);

    // Room for golems in the glider changes the pair but not the cache;
    // the reset empties it and the next question fills it anew.
    set_table("unit-capacity-x", glider, golem, 1);
    ASSERT_EQ(accelerator(glider, golem), 1);
    EXPECT_EQ(accelerable(golem), 0);
    reset_blocked();
    EXPECT_EQ(accelerable(golem), 1);
    EXPECT_EQ(accelerable(walker), 1);
}

}  // namespace
}  // namespace blockedtest
