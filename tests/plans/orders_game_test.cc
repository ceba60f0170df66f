// Standing orders and formations played through the turn loop: a side's
// order moves the units that stand where it says and no others, and a unit
// in formation follows its leader turn after turn.
#include <string>
#include <vector>

#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "tests/turns/turns_fixture.h"
#include "world/world.h"

namespace ordersgame {
namespace {

using turnstest::TurnsTest;

class OrdersGameTest : public TurnsTest {
  public:
    void SetUp() override
    {
        TurnsTest::SetUp();
        load("formation-march");
        ones = side_n(1);
    }
    // Whether a plan step runs the unit's current task on this tree: the
    // turn loop moves units on their tasks only through it.
    bool plans_run_tasks()
    {
        a_unit *probe = unit("faraway");
        set_move_to_task(probe, 16, 2, 0);
        const bool runs = execute_plan(probe) > 0;
        SetUp();
        return runs;
    }
    // Plays passes until the end of the turn.
    static void play_until(int turn)
    {
        headless::drive_options options;
        options.until_turn = turn;
        options.max_passes = 5000;
        const headless::drive_result r = headless::drive_game(options);
        ASSERT_FALSE(r.capped);
        ASSERT_FALSE(r.ended);
    }
    struct Cell {
        int x, y;
        bool operator==(const Cell &o) const { return x == o.x && y == o.y; }
    };
    static Cell at(const a_unit *u) { return {u->x, u->y}; }
    a_side *ones = nullptr;
};

TEST_F(OrdersGameTest, AStandingOrderMovesTheUnitsStandingWhereItSays)
{
    if (!plans_run_tasks())
        GTEST_SKIP() << "plan steps do not run tasks on this tree yet";
    ASSERT_EQ(parse_standing_order(ones, "all at 10,12 move-to 14,12"), 0);
    a_unit *first = unit("first"), *second = unit("second"), *bystander = unit("bystander");

    play_until(2);
    // Under way: off the cell of the order, which no longer applies.
    EXPECT_GT(first->x, 10);
    EXPECT_GT(second->x, 10);
    play_until(5);

    EXPECT_EQ(at(first), (Cell{14, 12}));
    EXPECT_EQ(at(second), (Cell{14, 12}));
    EXPECT_EQ(at(bystander), (Cell{9, 12}));
    EXPECT_EQ(bystander->plan->tasks, nullptr);
}

TEST_F(OrdersGameTest, AFormationFollowsItsLeaderAcrossTurns)
{
    if (!plans_run_tasks())
        GTEST_SKIP() << "plan steps do not run tasks on this tree yet";
    a_unit *captain = unit("captain"), *cadet = unit("cadet");
    set_formation(cadet, captain, -1, 1, 1, 0);
    set_move_to_task(captain, 12, 8, 0);

    // The captain walks two cells a turn; the cadet, which may act before
    // the captain in a turn, stays within the captain's walk and its
    // distance of its place, west and north of the captain, and goes east
    // with it.
    std::vector<Cell> cadet_path;
    for (int turn = 2; turn <= 6; ++turn) {
        play_until(turn);
        const Cell place{captain->x - 1, captain->y + 1};
        EXPECT_LE(distance(cadet->x, cadet->y, place.x, place.y), 3) << "turn " << turn;
        cadet_path.push_back(at(cadet));
    }
    EXPECT_EQ(at(captain), (Cell{12, 8}));
    EXPECT_LE(distance(cadet->x, cadet->y, 11, 9), 1);
    for (int i = 1; i < 3; ++i)
        EXPECT_GT(cadet_path[i].x, cadet_path[i - 1].x) << "turn " << i + 2;
    EXPECT_EQ(cadet->plan->leader, captain);
    EXPECT_NE(cadet->plan->formation, nullptr);
}

}  // namespace
}  // namespace ordersgame
