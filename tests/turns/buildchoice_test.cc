// The build choice of advanced units: the plan type's branches in their
// order, water access, the enemy-near test, the eligible types and their
// weights, the fallback to the random worth, the wait of a builder with
// nothing to build, and the draws each makes.
#include "tests/turns/cities_fixture.h"

namespace turnstest {
namespace {

using pelko_test::notice_texts_of;

class BuildChoiceTest : public CitiesTest {
  protected:
    void SetUp() override
    {
        CitiesTest::SetUp();
        clear_worths();
        reds->see_all = 1;
        blues->see_all = 1;
        // A city wants one defender in peace: without one it is
        // undefended.
        utypes[CITY].ai_peace_garrison = 1;
    }

    // The side's terrain view (made when the game has none), every cell
    // seen but those given.
    static void terrain_seen_but(a_side *side, std::vector<std::pair<int, int>> unseen)
    {
        if (side->terrain_view == nullptr)
            side->terrain_view = static_cast<uint8_t *>(
                xmalloc(static_cast<size_t>(area.width) * area.height));
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                if (in_area(x, y))
                    side->terrain_view[cell_index(x, y)] = PLAINS + 1;
        for (auto [x, y] : unseen)
            side->terrain_view[cell_index(x, y)] = 0;
    }

    // Seeds the generator so that the next xrandom(257) comes out odd or
    // even.
    static void seed_for_coin(bool odd)
    {
        for (int seed = 1;; ++seed) {
            init_xrandom(seed);
            if ((xrandom(257) % 2 == 1) == odd) {
                init_xrandom(seed);
                return;
            }
        }
    }

    // Every cell plains again (the layer itself stays, with the units).
    static void all_plains()
    {
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                set_terrain_at(x, y, PLAINS);
    }

    // The plan type picked for the unit and the draws it took.
    static std::pair<int, uint64_t> picked(a_unit *unit)
    {
        uint64_t before = random_draws;
        pick_advanced_unit_plan(unit);
        return {unit->plan->type, random_draws - before};
    }
};

TEST_F(BuildChoiceTest, PlanBranchesInOrder)
{
    // Every branch can be taken; each step removes what the one before
    // needed.
    utypes[WARRIOR].zz_dw = 5;
    utypes[WARRIOR].zz_ow = 5;
    utypes[SETTLER].zz_ew = 5;
    utypes[SETTLER].zz_cw = 5;
    utypes[FARM].zz_fw = 5;
    utypes[CITY].facility_total_max = 1;
    a_unit *enemy = place(WARRIOR, blues, 6, 3);
    // Undefended, and defenders can be built.
    EXPECT_EQ(picked(red), std::make_pair(int{PLAN_DEFENSIVE}, uint64_t{0}));
    // An enemy in range and attackers.
    utypes[WARRIOR].zz_dw = 0;
    EXPECT_EQ(picked(red), std::make_pair(int{PLAN_OFFENSIVE}, uint64_t{0}));
    // An unexplored cell in range and explorers.
    kill_unit(enemy, -1);
    reds->see_all = 0;
    terrain_seen_but(reds, {{7, 4}});
    EXPECT_EQ(picked(red), std::make_pair(int{PLAN_EXPLORATORY}, uint64_t{0}));
    // A cell out of range does not count.
    terrain_seen_but(reds, {{10, 3}});
    // Fewer than 7 own cities and colonizers, and colonizers.
    EXPECT_EQ(picked(red), std::make_pair(int{PLAN_COLONIZING}, uint64_t{0}));
    // The draw: odd improves when facilities can be built below their most.
    reds->see_all = 1;
    utypes[SETTLER].zz_cw = 0;
    seed_for_coin(true);
    EXPECT_EQ(picked(red), std::make_pair(int{PLAN_IMPROVING}, uint64_t{1}));
    // Even attacks when attackers can be built, else goes at random.
    seed_for_coin(false);
    EXPECT_EQ(picked(red), std::make_pair(int{PLAN_OFFENSIVE}, uint64_t{1}));
    utypes[WARRIOR].zz_ow = 0;
    seed_for_coin(false);
    EXPECT_EQ(picked(red), std::make_pair(int{PLAN_RANDOM}, uint64_t{1}));
    // Odd, but the city holds its most facilities already.
    occupant(FARM, reds, red);
    seed_for_coin(true);
    EXPECT_EQ(picked(red), std::make_pair(int{PLAN_RANDOM}, uint64_t{1}));
}

TEST_F(BuildChoiceTest, SevenOwnCitiesAndColonizersStopColonizing)
{
    utypes[SETTLER].zz_cw = 5;
    // The city itself counts as one; six settlers around make seven.
    const int cells[][2] = {{6, 3}, {4, 3}, {5, 4}, {6, 2}, {5, 2}, {4, 4}};
    for (int i = 0; i < 5; ++i)
        place(SETTLER, reds, cells[i][0], cells[i][1]);
    EXPECT_EQ(picked(red).first, PLAN_COLONIZING);
    // An incomplete settler does not count; a complete one does.
    a_unit *last = place(SETTLER, reds, cells[5][0], cells[5][1]);
    last->cp = 1;
    EXPECT_EQ(picked(red).first, PLAN_COLONIZING);
    last->cp = 4;
    EXPECT_EQ(picked(red), std::make_pair(int{PLAN_RANDOM}, uint64_t{1}));
}

TEST_F(BuildChoiceTest, WaterAccess)
{
    struct Case {
        const char *what;
        std::vector<std::pair<int, int>> sea;
        bool want;
    } cases[] = {
        {"dry", {}, false},
        {"one-cell lake beside", {{6, 3}}, false},
        {"two-cell lake beside", {{6, 3}, {7, 3}}, true},
        {"lake one cell away", {{7, 3}, {8, 3}}, false},
        {"own cell and a neighbour", {{5, 3}, {4, 3}}, true},
        {"own cell alone", {{5, 3}}, false},
    };
    for (const Case &c : cases) {
        all_plains();
        for (auto [x, y] : c.sea)
            set_terrain_at(x, y, SEA);
        EXPECT_EQ(has_water_access(red), c.want) << c.what;
        EXPECT_EQ(eligible_build_type(red, SHIP, has_water_access(red)), c.want) << c.what;
    }
    // A ship that can also go on land needs no water.
    all_plains();
    set_terrain_at(6, 3, SEA);
    utypes[SHIP].ground = 1;
    EXPECT_TRUE(eligible_build_type(red, SHIP, false));
}

TEST_F(BuildChoiceTest, EligibleTypes)
{
    EXPECT_TRUE(eligible_build_type(red, WARRIOR, false));
    EXPECT_TRUE(eligible_build_type(red, FARM, false));  // cannot move, fits inside
    EXPECT_FALSE(eligible_build_type(red, CITY, false));  // cannot create
    // A type the side may not build.
    reds->canbuild[WARRIOR] = 0;
    EXPECT_FALSE(eligible_build_type(red, WARRIOR, false));
    // A type that cannot move and does not fit.
    table("unit-capacity-x", CITY, FARM, 0);
    utypes[CITY].capacity = 0;
    EXPECT_FALSE(eligible_build_type(red, FARM, false));
}

TEST_F(BuildChoiceTest, EnemyNear)
{
    a_unit *enemy = place(CITY, blues, 7, 3);
    EXPECT_TRUE(enemy_near(red));
    // A side the Reds trust is no enemy.
    set_trust(reds, blues, 1);
    EXPECT_FALSE(enemy_near(red));
    set_trust(reds, blues, 0);
    // Out of the builder's tactical range.
    utypes[CITY].ai_tactical_range = 1;
    EXPECT_FALSE(enemy_near(red));
    utypes[CITY].ai_tactical_range = 2;
    EXPECT_TRUE(enemy_near(red));
    // Only advanced units count.
    kill_unit(enemy, -1);
    place(WARRIOR, blues, 6, 3);
    EXPECT_FALSE(enemy_near(red));
    // The independents are not trusted either.
    a_unit *town = place(CITY, indepside, 4, 4);
    EXPECT_TRUE(enemy_near(red));
    // A unit whose side the Reds do not know is not counted.
    reds->see_all = 0;
    EXPECT_FALSE(side_sees_image(reds, town));
    EXPECT_FALSE(enemy_near(red));
}

TEST_F(BuildChoiceTest, OffensiveWeighsSiegeWorthWithAnEnemyNearDrawingForEachType)
{
    utypes[WARRIOR].zz_ow = 5;
    utypes[SETTLER].zz_sw = 4;
    place(CITY, blues, 7, 3);
    uint64_t before = random_draws;
    EXPECT_EQ(choose_type_to_build(red), SETTLER);
    EXPECT_EQ(red->plan->type, PLAN_OFFENSIVE);
    // One chance for each of settler, warrior and farm, one weighted draw.
    EXPECT_EQ(random_draws - before, 4u);
    a_task *task = red->plan->tasks;
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->type, TASK_BUILD);
    EXPECT_EQ(task->args[0], SETTLER);
    EXPECT_EQ(task->args[3], 1);
    EXPECT_EQ(task->next, nullptr);
}

TEST_F(BuildChoiceTest, OffensiveWeighsOffensiveWorthWithoutAnEnemyCity)
{
    utypes[WARRIOR].zz_ow = 5;
    utypes[SETTLER].zz_sw = 4;
    place(WARRIOR, blues, 6, 3);
    uint64_t before = random_draws;
    EXPECT_EQ(choose_type_to_build(red), WARRIOR);
    EXPECT_EQ(red->plan->type, PLAN_OFFENSIVE);
    EXPECT_EQ(random_draws - before, 1u);
}

TEST_F(BuildChoiceTest, WeightsByPlanType)
{
    // Each plan type draws by its own worth: the wanted type has it, the
    // warrior has the others (where they do not change the plan).
    table("protection", WARRIOR, CITY, 50);
    struct Case {
        const char *what;
        int plan;
        void (*setup)(a_side *reds);
        int want;
    } cases[] = {
        {"defensive, by defenders of the city", PLAN_DEFENSIVE,
         [](a_side *) {
             utypes[WARRIOR].zz_dw = 5;
             utypes[SETTLER].zz_dw = 50;  // does not defend: weight 0
             utypes[SETTLER].zz_rw = 7;
         },
         WARRIOR},
        {"exploratory", PLAN_EXPLORATORY,
         [](a_side *reds) {
             utypes[SETTLER].zz_ew = 5;
             utypes[WARRIOR].zz_cw = utypes[WARRIOR].zz_fw = utypes[WARRIOR].zz_rw = 7;
             reds->see_all = 0;
             terrain_seen_but(reds, {{6, 3}});
         },
         SETTLER},
        {"colonizing", PLAN_COLONIZING,
         [](a_side *) {
             utypes[SETTLER].zz_cw = 5;
             utypes[WARRIOR].zz_ew = utypes[WARRIOR].zz_fw = utypes[WARRIOR].zz_rw = 7;
         },
         SETTLER},
        {"improving", PLAN_IMPROVING,
         [](a_side *) {
             utypes[FARM].zz_fw = 5;
             utypes[CITY].facility_total_max = 1;
             utypes[WARRIOR].zz_ew = utypes[WARRIOR].zz_rw = 7;
         },
         FARM},
        {"random", PLAN_RANDOM,
         [](a_side *) {
             utypes[FARM].zz_rw = 5;
             utypes[WARRIOR].zz_ew = 7;
         },
         FARM},
    };
    for (const Case &c : cases) {
        for (int round = 0; round < 6; ++round) {
            clear_worths();
            reds->see_all = 1;
            utypes[CITY].facility_total_max = -1;
            c.setup(reds);
            // The improving plan needs the coin odd; the others draw as
            // they come.
            if (c.plan == PLAN_IMPROVING)
                seed_for_coin(true);
            else
                init_xrandom(round + 1);
            EXPECT_EQ(choose_type_to_build(red), c.want) << c.what;
            EXPECT_EQ(red->plan->type, c.plan) << c.what;
        }
    }
}

TEST_F(BuildChoiceTest, WeightsBelowOneCountAsNothing)
{
    utypes[WARRIOR].zz_rw = -3;
    utypes[SETTLER].zz_rw = 2;
    for (int seed = 1; seed <= 8; ++seed) {
        init_xrandom(seed);
        EXPECT_EQ(choose_type_to_build(red), SETTLER);
    }
}

TEST_F(BuildChoiceTest, FallsBackToTheRandomWorth)
{
    // Defensive, but the only defender worth belongs to a type that does
    // not defend the city: every weight is 0, so the random worth decides.
    utypes[SETTLER].zz_dw = 5;
    utypes[WARRIOR].zz_rw = 3;
    uint64_t before = random_draws;
    EXPECT_EQ(choose_type_to_build(red), WARRIOR);
    EXPECT_EQ(red->plan->type, PLAN_DEFENSIVE);
    EXPECT_EQ(random_draws - before, 1u);
}

TEST_F(BuildChoiceTest, NothingToBuildWaitsOneTurn)
{
    // Already of the plan type the coin gives, so that the agenda stays.
    red->plan->type = PLAN_RANDOM;
    set_build_task(red, WARRIOR, 1, 0, 0);
    uint64_t before = random_draws;
    EXPECT_EQ(choose_type_to_build(red), -1);
    // The plan's coin, and no weighted draw over nothing.
    EXPECT_EQ(random_draws - before, 1u);
    EXPECT_EQ(red->plan->type, PLAN_RANDOM);
    EXPECT_EQ(red->plan->reserve, 1);
    EXPECT_TRUE(got_notice(reds, red, " unable to pick build task, waiting one turn."))
        << ::testing::PrintToString(notice_texts_of(reds));
    // Nothing built: the agenda keeps what it had.
    ASSERT_NE(red->plan->tasks, nullptr);
    EXPECT_EQ(red->plan->tasks->args[0], WARRIOR);
}

TEST_F(BuildChoiceTest, BuilderWithoutAPlanGetsOne)
{
    free_plan(red);
    red->plan = nullptr;
    utypes[WARRIOR].zz_rw = 3;
    pick_advanced_unit_plan(red);
    ASSERT_NE(red->plan, nullptr);
    EXPECT_EQ(red->plan->type, PLAN_RANDOM);
}

}  // namespace
}  // namespace turnstest
