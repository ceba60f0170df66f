// Advanced units: the production of cells, occupants and advances in its
// order, the conversion of materials, storage and the spill into the
// treasury, growth and starvation with their notices, the treasury moves,
// the construction step's branches, and cities growing and starving
// through the run pass.
#include "tests/turns/cities_fixture.h"

#include <fstream>
#include <sstream>

#include "gdl/write.h"
#include "rules/create.h"
#include "tests/support/tempdir.h"
#include "world/history.h"

namespace turnstest {
namespace {

using pelko_test::notice_texts_of;

// ---- Production of a cell ----

TEST_F(CitiesTest, ProductionOfACell)
{
    table("terrain-production", PLAINS, FOOD, 2);
    table("terrain-production", SEA, FOOD, 1);
    table("terrain-production", ROAD, GOLD, 3);
    table("terrain-production", ROAD, FOOD, -1);
    set_terrain_at(6, 3, SEA);
    set_connection_at(5, 4, 1, ROAD, 1);
    struct Case {
        int x, y, m, want;
    } cases[] = {
        {5, 3, FOOD, 2},   // plains
        {6, 3, FOOD, 1},   // sea
        {5, 4, GOLD, 3},   // a road adds its own production
        {5, 4, FOOD, 2},   // but never takes any away
        {6, 4, GOLD, 3},   // the road's other end
        {5, 3, GOLD, 0},
        {-3, 0, FOOD, 2},  // outside the area the terrain counts as type 0
        {5, 3, -1, 0},     // no such material
        {5, 3, 3, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(production_at(c.x, c.y, c.m), c.want) << c.x << "," << c.y << " m" << c.m;
}

// ---- The cells within reach ----

TEST(CellsWithin, EachCellOnceColumnByColumnAlsoWhenTheReachPassesHalfTheWrap)
{
    pelko_test::start_bare_engine();
    world.circumference = 6;
    ASSERT_EQ(set_area_shape(6, 5, 0), 1);
    ASSERT_EQ(area.xwrap, 1);
    struct Case {
        int x, y, r;
        std::vector<std::pair<int, int>> want;
    } cases[] = {
        // Reach 1 from (2, 2): columns 1, 2, 3, each south to north.
        {2, 2, 1, {{1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}}},
        // Reach 1 across the seam: columns 5, 0, 1.
        {0, 2, 1, {{5, 2}, {5, 3}, {0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 2}}},
        // Reach 4 covers the width: six columns from x - 4, each once.
        {2, 2, 4, {{4, 1}, {4, 2}, {4, 3}, {5, 1}, {5, 2}, {5, 3}, {0, 1}, {0, 2}, {0, 3},
                   {1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}}},
        {2, 2, -1, {}},
    };
    for (const Case &c : cases) {
        std::vector<std::pair<int, int>> got;
        for_each_cell_within(c.x, c.y, c.r, [&](int x, int y) { got.emplace_back(x, y); });
        EXPECT_EQ(got, c.want) << c.x << "," << c.y << " r" << c.r;
    }
}

// ---- Production of a city ----

TEST_F(CitiesTest, WorkedCellsWithinReachProduce)
{
    table("terrain-production", PLAINS, FOOD, 2);
    table("terrain-production", ROAD, GOLD, 1);
    table("unit-consumption-to-grow", CITY, FOOD, 1000);
    table("gives-to-treasury", CITY, GOLD, 0);
    set_connection_at(5, 4, 0, ROAD, 1);
    allocate_area_users();
    set_user_at(5, 4, red->id);   // in reach, with a road
    set_user_at(6, 3, red->id);   // in reach
    set_user_at(7, 3, red->id);   // out of reach (2)
    set_user_at(4, 3, blue->id);  // worked by another
    red->supply[FOOD] = 10;
    run_advanced_units();
    EXPECT_EQ(red->production[FOOD], 4);
    EXPECT_EQ(red->production[GOLD], 1);
    // Stored, less the upkeep of size 1.
    EXPECT_EQ(red->supply[FOOD], 13);
    EXPECT_EQ(red->supply[GOLD], 1);
}

TEST_F(CitiesTest, OccupantsAndAdvancesAddThenMultiplyInOrder)
{
    // The sum 5 is multiplied by 150 then by 30 percent, each truncated: 2.
    // The other order would give 1.
    table("occupant-add-production", FARM, ORE, 3);
    table("advance-add-production", POTTERY, ORE, 2);
    table("occupant-multiply-production", FARM, ORE, 150);
    table("advance-multiply-production", POTTERY, ORE, 30);
    table("advance-add-production", MASONRY, ORE, 100);  // not known: no effect
    occupant(FARM, reds, red);
    // An incomplete farm counts for nothing.
    a_unit *unfinished = occupant(FARM, reds, red);
    unfinished->cp = 1;
    reds->advances_done[POTTERY] = -2;
    reds->advances_done[MASONRY] = 4;
    run_advanced_units();
    EXPECT_EQ(red->production[ORE], 2);
    EXPECT_EQ(red->production[FOOD], 3);  // the farm's food
}

TEST_F(CitiesTest, ConversionSharesProductionByTheRates)
{
    // Food converts into ore and gold at rates 1 and 3.
    table("conversion", FOOD, ORE, 1);
    table("conversion", FOOD, GOLD, 1);
    table("gives-to-treasury", CITY, GOLD, 0);
    table("unit-consumption-per-size", CITY, FOOD, 0);
    table("unit-consumption-to-grow", CITY, FOOD, 1000);
    reds->c_rates[ORE] = 1;
    reds->c_rates[GOLD] = 3;
    struct Case {
        int made, food, ore, gold;
    } cases[] = {
        {8, 0, 2, 6},
        {10, 0, 2, 8},   // two whole cycles, then two rounds more
        {1, 0, 0, 1},
        {3, 0, 1, 2},
        {0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        table("occupant-add-production", FARM, FOOD, c.made);
        if (red->occupant == nullptr)
            occupant(FARM, reds, red);
        run_advanced_units();
        EXPECT_EQ(red->production[FOOD], c.food) << c.made;
        EXPECT_EQ(red->production[ORE], c.ore) << c.made;
        EXPECT_EQ(red->production[GOLD], c.gold) << c.made;
    }
}

TEST_F(CitiesTest, ConvertedMaterialIsConvertedAgainLaterButNotEarlier)
{
    reds->c_rates[FOOD] = 1;
    reds->c_rates[ORE] = 1;
    reds->c_rates[GOLD] = 1;
    // food -> ore -> gold: converted on at ore's turn.
    table("conversion", FOOD, ORE, 1);
    table("conversion", ORE, GOLD, 1);
    std::vector<int64_t> prod = {4, 0, 0};
    for (int m = 0; m < 3; ++m)
        convert_production(reds, prod.data(), m);
    EXPECT_EQ(prod, (std::vector<int64_t>{0, 0, 4}));
    // gold -> food comes after food's turn: food stays.
    table("conversion", GOLD, FOOD, 1);
    prod = {4, 0, 0};
    for (int m = 0; m < 3; ++m)
        convert_production(reds, prod.data(), m);
    EXPECT_EQ(prod, (std::vector<int64_t>{4, 0, 0}));
    // Without rates the side converts nothing.
    prod = {4, 1, 0};
    free(blues->c_rates);
    blues->c_rates = nullptr;
    for (int m = 0; m < 3; ++m)
        convert_production(blues, prod.data(), m);
    EXPECT_EQ(prod, (std::vector<int64_t>{4, 1, 0}));
}

TEST_F(CitiesTest, ConversionOfAHugeProductionIsExactAndQuick)
{
    table("conversion", FOOD, ORE, 1);
    table("conversion", FOOD, GOLD, 1);
    reds->c_rates[ORE] = 2;
    reds->c_rates[GOLD] = 5;
    // Rounds of 3 units, rates 2 and 5 (total 7): gold passes 7 in the
    // second and third rounds, ore in the fourth.
    std::vector<int64_t> step = {3, 0, 0};
    convert_production(reds, step.data(), FOOD);
    EXPECT_EQ(step, (std::vector<int64_t>{0, 1, 2}));
    // 10^9 whole cycles of 7 first, then the same rounds.
    std::vector<int64_t> prod = {int64_t{7} * 1000000000 + 3, 0, 0};
    convert_production(reds, prod.data(), FOOD);
    EXPECT_EQ(prod, (std::vector<int64_t>{0, int64_t{2} * 1000000000 + 1,
                                          int64_t{5} * 1000000000 + 2}));
}

TEST_F(CitiesTest, MaterialConvertingIntoItselfIsIgnoredWithOneWarning)
{
    table("conversion", FOOD, FOOD, 1);
    reds->c_rates[FOOD] = 5;
    // Alone, the entry converts nothing (and the turn does not hang).
    std::vector<int64_t> prod = {8, 0, 0};
    convert_production(reds, prod.data(), FOOD);
    EXPECT_EQ(prod, (std::vector<int64_t>{8, 0, 0}));
    // Beside another target, as if the entry were absent.
    table("conversion", FOOD, ORE, 1);
    reds->c_rates[ORE] = 1;
    prod = {8, 0, 0};
    convert_production(reds, prod.data(), FOOD);
    EXPECT_EQ(prod, (std::vector<int64_t>{0, 8, 0}));
    int warned = 0;
    for (const std::string &r : pelko_test::report_texts())
        warned += r == "Material food converts into itself, ignoring that";
    EXPECT_EQ(warned, 1);
    // Through the turn as well, without a second warning.
    occupant(FARM, reds, red);
    headless::clear();
    run_advanced_units();
    EXPECT_EQ(red->production[ORE], 3);
    for (const std::string &r : pelko_test::report_texts())
        EXPECT_EQ(r.find("converts into itself"), std::string::npos) << r;
}

// ---- Storage and the treasury ----

TEST_F(CitiesTest, ProductionBeyondStorageSpillsIntoTheTreasuryUpToItsSize)
{
    table("unit-consumption-per-size", CITY, FOOD, 0);
    table("unit-consumption-to-grow", CITY, FOOD, 1000);
    table("takes-from-treasury", CITY, GOLD, 0);
    table("occupant-add-production", FARM, FOOD, 8);
    table("occupant-add-production", FARM, GOLD, 10);
    occupant(FARM, reds, red);
    struct Case {
        const char *what;
        int size, treasury, gives, food, gold, want_food, want_gold, want_treasury;
    } cases[] = {
        // 2 fits, 8 spill; treasury full at 100: 5 in, 3 lost.  Food has
        // no treasury: 3 lost.
        {"capped", 100, 95, 1, 45, 18, 50, 20, 100},
        // Room for all: 8 spill, then the stock of 20 is given too.
        {"room", 1000, 0, 1, 0, 18, 8, 0, 28},
        // Already above its size: nothing goes in, nothing comes out.
        {"above size", 100, 150, 1, 0, 18, 8, 20, 150},
        // A type that does not give: all is lost.
        {"no giving", 1000, 0, 0, 0, 18, 8, 20, 0},
    };
    for (const Case &c : cases) {
        set_g_treasury_size(c.size);
        reds->treasury[GOLD] = c.treasury;
        table("gives-to-treasury", CITY, GOLD, c.gives);
        red->supply[FOOD] = static_cast<int16_t>(c.food);
        red->supply[GOLD] = static_cast<int16_t>(c.gold);
        run_advanced_units();
        EXPECT_EQ(red->supply[FOOD], c.want_food) << c.what;
        EXPECT_EQ(red->supply[GOLD], c.want_gold) << c.what;
        EXPECT_EQ(reds->treasury[GOLD], c.want_treasury) << c.what;
    }
}

TEST_F(CitiesTest, IndependentsSpillOnlyWithATreasury)
{
    table("unit-consumption-per-size", CITY, FOOD, 0);
    table("occupant-add-production", FARM, GOLD, 30);
    a_unit *town = place(CITY, indepside, 4, 5);
    occupant(FARM, indepside, town);
    ASSERT_NE(indepside->treasury, nullptr);
    run_advanced_units();
    EXPECT_EQ(town->supply[GOLD], 20);
    EXPECT_EQ(indepside->treasury[GOLD], 0);
    set_g_indepside_has_treasury(1);
    town->supply[GOLD] = 0;
    run_advanced_units();
    EXPECT_EQ(town->supply[GOLD], 0);
    EXPECT_EQ(indepside->treasury[GOLD], 30);
}

TEST_F(CitiesTest, TreasuryMovesBothWays)
{
    set_g_treasury_size(50);
    struct Case {
        const char *what;
        bool take;
        int treasury, stock, want_treasury, want_stock;
    } cases[] = {
        {"take to storage", true, 100, 5, 85, 20},
        {"take what there is", true, 7, 5, 0, 12},
        {"take into a full stock", true, 100, 20, 100, 20},
        {"take into a stock above storage", true, 100, 25, 100, 25},
        {"give to the size", false, 45, 20, 50, 15},
        {"give all", false, 0, 20, 20, 0},
        {"give into a treasury above its size", false, 60, 20, 60, 20},
    };
    for (const Case &c : cases) {
        reds->treasury[GOLD] = c.treasury;
        red->supply[GOLD] = static_cast<int16_t>(c.stock);
        if (c.take)
            take_from_treasury(red);
        else
            give_to_treasury(red);
        EXPECT_EQ(reds->treasury[GOLD], c.want_treasury) << c.what;
        EXPECT_EQ(red->supply[GOLD], c.want_stock) << c.what;
    }
    // Materials without a treasury, and types that neither take nor give.
    red->supply[FOOD] = 3;
    reds->treasury[GOLD] = 10;
    red->supply[GOLD] = 0;
    table("takes-from-treasury", CITY, GOLD, 0);
    take_from_treasury(red);
    EXPECT_EQ(red->supply[GOLD], 0);
    EXPECT_EQ(red->supply[FOOD], 3);
    EXPECT_EQ(reds->treasury[FOOD], 0);
}

TEST_F(CitiesTest, TreasuryAmountsAreComputedInSixtyFourBits)
{
    set_g_treasury_size(2000000000);
    reds->treasury[GOLD] = 1999999990;
    red->supply[GOLD] = 20;
    give_to_treasury(red);
    EXPECT_EQ(reds->treasury[GOLD], 2000000000);
    EXPECT_EQ(red->supply[GOLD], 10);
    // A treasury far below zero (as a saved game may hold) takes nothing.
    reds->treasury[GOLD] = INT32_MIN;
    red->supply[GOLD] = 0;
    take_from_treasury(red);
    EXPECT_EQ(reds->treasury[GOLD], INT32_MIN);
    EXPECT_EQ(red->supply[GOLD], 0);
}

// ---- Growth and starvation ----

TEST_F(CitiesTest, SizeZeroCountsAsOne)
{
    table("unit-consumption-to-grow", CITY, FOOD, 1000);
    red->size = 0;
    red->supply[FOOD] = 5;
    run_advanced_units();
    EXPECT_EQ(red->size, 1);
    EXPECT_EQ(red->supply[FOOD], 4);
}

TEST_F(CitiesTest, GrowthAndStarvationNotices)
{
    struct Case {
        const char *what;
        int size, food, limit_adv, limit_occ, with_farm;
        int want_size, want_food;
        std::string notice;
    } cases[] = {
        // Upkeep 2, then growth takes 2 x the old size 2.
        {"prospers", 2, 10, 32767, 32767, 0, 3, 4, " prospers and reaches size 3."},
        {"not enough to grow", 2, 5, 32767, 32767, 0, 2, 3, ""},
        // At the advance's limit nothing is consumed.
        {"needs advance", 2, 10, 2, 32767, 0, 2, 10, " needs pottery advance to grow in size."},
        {"below the advance's limit", 2, 10, 3, 32767, 0, 3, 4, " prospers and reaches size 3."},
        {"needs occupant", 2, 10, 32767, 2, 0, 2, 10, " needs a farm to grow in size."},
        {"has the occupant", 2, 10, 32767, 2, 1, 3, 4, " prospers and reaches size 3."},
        {"starving", 3, 2, 32767, 32767, 0, 2, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        table("size-limit-without-advance", CITY, POTTERY, c.limit_adv);
        table("size-limit-without-occupant", CITY, FARM, c.limit_occ);
        table("occupant-add-production", FARM, FOOD, 0);
        if (c.with_farm && red->occupant == nullptr)
            occupant(FARM, reds, red);
        red->size = static_cast<int16_t>(c.size);
        red->supply[FOOD] = static_cast<int16_t>(c.food);
        headless::clear();
        run_unit_growth(red);
        EXPECT_EQ(red->size, c.want_size);
        EXPECT_EQ(red->supply[FOOD], c.want_food);
        if (!c.notice.empty())
            EXPECT_TRUE(got_notice(reds, red, c.notice)) << ::testing::PrintToString(notice_texts_of(reds));
        else if (c.want_size < c.size)
            EXPECT_EQ(notice_texts_of(reds).size(), 1u);
        else
            EXPECT_TRUE(notice_texts_of(reds).empty());
    }
    // The starving notice names the city's people.
    red->size = 2;
    red->supply[FOOD] = 0;
    headless::clear();
    run_unit_growth(red);
    auto n = notice_texts_of(reds);
    ASSERT_EQ(n.size(), 1u);
    std::string want = std::string("The people in ") + unit_handle(reds, red) + " are starving!";
    EXPECT_EQ(n[0], want);
}

TEST_F(CitiesTest, StarvingToDeathGivesToTheTreasuryFirst)
{
    red->size = 1;
    red->supply[FOOD] = 0;
    red->supply[GOLD] = 12;
    table("takes-from-treasury", CITY, GOLD, 0);
    std::string handle = unit_handle(reds, red);
    int id = red->id;
    run_unit_growth(red);
    EXPECT_FALSE(alive(red));
    EXPECT_EQ(find_unit(id), nullptr);
    EXPECT_EQ(reds->treasury[GOLD], 12);
    auto n = notice_texts_of(reds);
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].substr(1), (handle + " is no more. The people starved to death.").substr(1));
    ASSERT_NE(history->prev, history);
    EXPECT_EQ(history->prev->type, H_UNIT_STARVED);
}

TEST_F(CitiesTest, UpkeepTakesFromTheTreasuryFirst)
{
    // Gold is eaten too; the treasury fills the stock before the upkeep.
    table("unit-consumption-per-size", CITY, GOLD, 4);
    table("unit-consumption-to-grow", CITY, FOOD, 1000);
    red->supply[FOOD] = 5;
    red->supply[GOLD] = 0;
    reds->treasury[GOLD] = 30;
    run_unit_growth(red);
    // 20 taken, 4 eaten, 4 taken again, then all 20 given back.
    EXPECT_EQ(red->size, 1);
    EXPECT_EQ(red->supply[GOLD], 0);
    EXPECT_EQ(reds->treasury[GOLD], 26);
}

TEST_F(CitiesTest, SizeChangeShowsTheCellAgain)
{
    auto shown_at = [](int x, int y) {
        int n = 0;
        for (const auto &c : headless::calls())
            n += c.name == "update_cell_display" && c.args.size() >= 2 && c.args[0] == x
                 && c.args[1] == y;
        return n;
    };
    reds->see_all = 1;
    table("unit-consumption-to-grow", CITY, FOOD, 1000);
    blue->supply[FOOD] = 10;
    red->size = 2;
    red->supply[FOOD] = 0;
    headless::clear();
    run_advanced_units();
    EXPECT_EQ(red->size, 1);
    EXPECT_GE(shown_at(red->x, red->y), 1);
    // No change in size, nothing shown.
    EXPECT_EQ(blue->size, 1);
    EXPECT_EQ(shown_at(blue->x, blue->y), 0);
}

TEST_F(CitiesTest, OnlyCompleteLivingCitiesInTheAreaRun)
{
    table("unit-consumption-to-grow", CITY, FOOD, 1000);
    red->supply[FOOD] = 5;
    red->cp = 0;  // incomplete
    blue->supply[FOOD] = 5;
    run_advanced_units();
    EXPECT_EQ(red->supply[FOOD], 5);
    EXPECT_EQ(blue->supply[FOOD], 4);
}

// ---- The construction step ----

class ConstructionTest : public CitiesTest {
  protected:
    void SetUp() override
    {
        CitiesTest::SetUp();
        clear_worths();
        utypes[WARRIOR].zz_rw = 5;
        blues->see_all = 1;
        reds->see_all = 1;
        // A warrior needs tooling the city cannot do, so each run's build
        // task fails once it is executed, and stays on the agenda.
        table("tp-to-build", CITY, WARRIOR, 1);
        table("tp-max", CITY, WARRIOR, 1);
        set_g_ai_badtask_removel_chance(0);
    }
    static a_task *first_task(a_unit *unit)
    {
        return unit->plan != nullptr ? unit->plan->tasks : nullptr;
    }
    template <typename Fn> static std::string debugm_of(Fn fn)
    {
        return pelko_test::debug_output(dmfp, DebugM, fn);
    }
};

TEST_F(ConstructionTest, IndependentsDoNothingWithoutLeaveToBuild)
{
    a_unit *town = place(CITY, indepside, 4, 5);
    set_g_indepside_can_build(0);
    gamestatesafe = 1;
    int execs = taskexecs;
    run_construction(town);
    EXPECT_EQ(taskexecs, execs);
    EXPECT_EQ(gamestatesafe, 1);
    EXPECT_EQ(count_calls("update_unit_acp_display"), 0);
    set_g_indepside_can_build(1);
    run_construction(town);
    EXPECT_EQ(taskexecs, execs + 1);
    EXPECT_EQ(gamestatesafe, 0);
}

TEST_F(ConstructionTest, MachineRunBuilderPicksAPlanAndATypeThenTheTaskFails)
{
    ASSERT_NE(blue->plan, nullptr);
    ASSERT_EQ(blue->plan->type, PLAN_PASSIVE);
    int execs = taskexecs;
    std::string out = debug_of([&] { run_construction(blue); });
    EXPECT_EQ(blue->plan->type, PLAN_RANDOM);
    a_task *task = first_task(blue);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->type, TASK_BUILD);
    EXPECT_EQ(task->args[0], WARRIOR);
    EXPECT_EQ(task->args[3], 1);
    EXPECT_EQ(taskexecs, execs + 1);
    EXPECT_NE(out.find(std::string("Task ") + task_desig(task) + " failed for "
                       + unit_desig(blue) + "!\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(blue->buildingdone, 1);
    EXPECT_EQ(gamestatesafe, 0);
    EXPECT_EQ(count_calls("update_unit_acp_display"), 1);
}

TEST_F(ConstructionTest, HumanPlayedBuilderKeepsItsPlanAndWaitsForTasks)
{
    ASSERT_EQ(red->plan->type, PLAN_PASSIVE);
    set_build_task(red, WARRIOR, 1, 0, 0);
    red->plan->tasks->args[2] = 1;  // its one unit is built
    int execs = taskexecs;
    run_construction(red);
    EXPECT_EQ(red->plan->type, PLAN_PASSIVE);
    EXPECT_EQ(first_task(red), nullptr);
    EXPECT_EQ(red->plan->waitingfortasks, 1);
    EXPECT_EQ(red->buildingdone, 0);
    EXPECT_EQ(taskexecs, execs);
    EXPECT_EQ(count_calls("update_unit_acp_display"), 1);
    // With automatic planning and building it chooses for itself.
    red->autoplan = 1;
    red->autobuild = 1;
    run_construction(red);
    EXPECT_EQ(red->plan->type, PLAN_RANDOM);
    ASSERT_NE(first_task(red), nullptr);
    EXPECT_EQ(first_task(red)->args[0], WARRIOR);
    EXPECT_EQ(taskexecs, execs + 1);
}

TEST_F(ConstructionTest, HumanPlayedPlanUnderItsMachinePlayerCountsAsMachineRun)
{
    // A display, but the plan is run by the side's machine player.
    reds->remote_ai = static_cast<a_remote_ai *>(xmalloc(sizeof(a_remote_ai)));
    red->plan->aicontrol = 1;
    run_construction(red);
    EXPECT_EQ(red->plan->type, PLAN_RANDOM);
    EXPECT_EQ(red->plan->waitingfortasks, 0);
    free(reds->remote_ai);
    reds->remote_ai = nullptr;
}

TEST_F(ConstructionTest, ResumesAnIncompleteUnitOfItsSide)
{
    a_unit *warrior = occupant(WARRIOR, blues, blue);
    warrior->cp = 1;
    std::string out = debugm_of([&] { run_construction(blue); });
    a_task *task = first_task(blue);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->type, TASK_BUILD);
    EXPECT_EQ(task->args[0], WARRIOR);
    EXPECT_EQ(task->args[1], warrior->id);
    std::string want = "run_construction: ";
    want += unit_desig(blue);
    want += " resumes building ";
    want += unit_desig(warrior);
    want += ".\n";
    EXPECT_NE(out.find(want), std::string::npos) << out;
    EXPECT_EQ(blue->buildingdone, 1);
}

TEST_F(ConstructionTest, MaterialsForCreatingAndForEachCp)
{
    // Creating a warrior takes 5 food; each cp of one in work 2 food.
    table("consumption-on-creation", WARRIOR, FOOD, 5);
    table("unit-consumption-per-cp", WARRIOR, FOOD, 2);
    struct Case {
        const char *what;
        bool incomplete;
        int food, want_food, execs;
    } cases[] = {
        {"cannot create", false, 4, 4, 0},
        {"creates", false, 7, 2, 1},
        {"cannot add a cp", true, 1, 1, 0},
        {"adds a cp", true, 3, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clear_task_agenda(blue);
        a_unit *warrior = nullptr;
        if (c.incomplete) {
            warrior = occupant(WARRIOR, blues, blue);
            warrior->cp = 1;
        }
        blue->supply[FOOD] = static_cast<int16_t>(c.food);
        blue->buildingdone = 0;
        int execs = taskexecs;
        run_construction(blue);
        EXPECT_EQ(blue->supply[FOOD], c.want_food);
        EXPECT_EQ(taskexecs - execs, c.execs);
        EXPECT_EQ(blue->buildingdone, 1);
        if (warrior != nullptr)
            kill_unit(warrior, -1);
    }
}

TEST_F(ConstructionTest, TreasuryFillsTheStockBeforeAndTakesTheRestAfter)
{
    table("consumption-on-creation", WARRIOR, GOLD, 5);
    blues->treasury[GOLD] = 30;
    blue->supply[GOLD] = 0;
    run_construction(blue);
    EXPECT_EQ(blue->supply[GOLD], 0);
    EXPECT_EQ(blues->treasury[GOLD], 25);
}

TEST_F(ConstructionTest, NothingToChooseEndsTheStep)
{
    clear_worths();
    gamestatesafe = 1;
    int execs = taskexecs;
    run_construction(blue);
    EXPECT_EQ(taskexecs, execs);
    EXPECT_EQ(blue->plan->reserve, 1);
    EXPECT_EQ(blue->buildingdone, 0);
    EXPECT_EQ(gamestatesafe, 0);
}

// ---- Through the run pass ----

// Plays the cities game from the start for the turns given, the Blues' city
// starting at size 3 with nothing to eat, the Reds' fed by a farm.
void play_cities(int turns)
{
    a_unit *red = find_unit_by_symbol(intern_symbol("red-city"));
    a_unit *blue = find_unit_by_symbol(intern_symbol("blue-city"));
    ASSERT_NE(red, nullptr);
    ASSERT_NE(blue, nullptr);
    a_unit *farm = create_unit(4, 1);
    set_unit_side(farm, red->side);
    set_unit_origside(farm, red->side);
    enter_transport(farm, red);
    blue->size = 3;
    utypes[2].zz_rw = 3;
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        update_canbuild_vector(side);
    headless::drive_options o;
    o.until_turn = turns;
    headless::drive_result r = headless::drive_game(o);
    EXPECT_FALSE(r.capped);
}

TEST_F(CitiesTest, CitiesGrowAndStarveThroughTheRunPass)
{
    std::string handle_red = unit_handle(reds, red);
    play_cities(6);
    // Size 1 grows at once (3 made, 1 eaten, 2 to grow); size 2 saves for
    // three turns; size 3 eats what it makes.
    EXPECT_EQ(red->size, 3);
    EXPECT_TRUE(alive(red));
    // The Blues' city shrinks to 2 and 1 and is gone in the third turn.
    EXPECT_FALSE(alive(blue));
    auto n = notice_texts_of(reds);
    int prospered = 0;
    for (const std::string &text : n)
        prospered += text.find("prospers and reaches size") != std::string::npos;
    EXPECT_EQ(prospered, 2);
    EXPECT_TRUE(got_notice(reds, red, " prospers and reaches size 2."));
    EXPECT_TRUE(got_notice(reds, red, " prospers and reaches size 3."));
    // The human-played city waits for tasks.
    EXPECT_EQ(red->plan->waitingfortasks, 1);
}

TEST_F(CitiesTest, SameSeedWritesTheSameSavedGame)
{
    pelko_test::TempDir one, two;
    auto run = [&](const pelko_test::TempDir &dir) {
        reset_engine();
        load("cities");
        init_xrandom(31);
        play_cities(6);
        std::string path = dir.path() + "/cities.plk";
        EXPECT_EQ(write_entire_game_state(path.c_str()), 1);
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    std::string first = run(one);
    std::string second = run(two);
    ASSERT_FALSE(first.empty());
    size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at])
        ++at;
    EXPECT_TRUE(first == second) << "the saves differ at " << at << ": "
                                 << first.substr(at > 80 ? at - 80 : 0, 160) << "\n----\n"
                                 << second.substr(at > 80 ? at - 80 : 0, 160);
    EXPECT_NE(first.find("(set turn 6)"), std::string::npos);
}

}  // namespace
}  // namespace turnstest
