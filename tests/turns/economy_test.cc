// The economy of a turn: production in cells and units, surplus pushed to
// units of the same side or into the treasury, stocks cut to capacity,
// needs filled from trusting units, the supply alarm, the debugging totals,
// the order of the steps with their draws, and the sharing rule.
#include "tests/turns/market_fixture.h"

#include <climits>

#include "plans/plan.h"
#include "turns/economy.h"
#include "turns/run.h"
#include "turns/run2.h"

namespace markettest {
namespace {

class Economy : public MarketTest {};

TEST(EconomyWithoutMaterials, ReturnsAtOnce)
{
    pelko_test::start_bare_engine();
    pelko_test::new_utype("u");
    pelko_test::new_ttype("t");
    pelko_test::close_types();
    const uint64_t draws = random_draws;
    std::string out = pelko_test::debug_output(dfp, Debug, [] { run_economy(); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(any_unit_production, -1);
    EXPECT_EQ(any_terrain_production, -1);
    EXPECT_EQ(any_people_production, -1);
    EXPECT_EQ(random_draws, draws);
}

// The sharing rule between a giver and a receiver one cell apart.
TEST_F(Economy, SharingRuleTable)
{
    struct Case {
        const char *what;
        int give, take;      // stocks of food
        bool complete;       // the receiver
        void (*tables)();    // table entries beyond the module's
        int moved;
    };
    const Case cases[] = {
        {"beyond the receiver's in-length", 300, 0, true,
         [] { pelko_test::set_table("in-length", TAKER, FOOD, 0); }, 0},
        {"incomplete receiver, giver at its capacity", 100, 0, false, nullptr, 0},
        {"incomplete receiver takes the giver's surplus", 130, 0, false, nullptr, 30},
        {"incomplete receiver takes no more than its room", 130, 490, false, nullptr, 10},
        {"incomplete receiver that is full", 130, 500, false, nullptr, 0},
        {"complete receiver that is full", 300, 500, true, nullptr, 0},
        // Two turns of supply left: generous.
        {"few turns left, giver of 30: the whole room", 30, 490, true,
         [] { pelko_test::set_table("base-consumption", TAKER, FOOD, 200); }, 10},
        {"few turns left, giver of 15: half the room", 15, 490, true,
         [] { pelko_test::set_table("base-consumption", TAKER, FOOD, 200); }, 5},
        {"few turns left, giver of 3 without surplus: nothing", 3, 490, true,
         [] { pelko_test::set_table("base-consumption", TAKER, FOOD, 200); }, 0},
        {"few turns left, giver of 3 above a capacity of 1: the surplus", 3, 490, true,
         [] {
             pelko_test::set_table("base-consumption", TAKER, FOOD, 200);
             pelko_test::set_table("unit-storage-x", GIVER, FOOD, 1);
         },
         2},
        // 490 / 163: exactly three turns of supply, not generous.
        {"exactly three turns left: not generous, fewer moves: nothing", 30, 490, true,
         [] { pelko_test::set_table("base-consumption", TAKER, FOOD, 163); }, 0},
        {"giver makes more than it uses: generous", 30, 490, true,
         [] { pelko_test::set_table("base-production", GIVER, FOOD, 5); }, 10},
        {"giver's capacity a quarter of the receiver's: generous", 30, 490, true,
         [] { pelko_test::set_table("unit-storage-x", GIVER, FOOD, 125); }, 10},
        {"giver's capacity below a quarter, fewer moves: nothing", 30, 490, true,
         [] { pelko_test::set_table("unit-storage-x", GIVER, FOOD, 124); }, 0},
        // Not generous: min(room, min(20 + 8, 100) / 9).
        {"not generous, more moves on the giver: a ninth", 20, 10, true, nullptr, 3},
        {"not generous, the giver's moves counted per 300", 20, 10, true,
         [] { pelko_test::set_table("consumption-per-move", GIVER, FOOD, 1); }, 0},
        {"not generous, the receiver's moves counted per 300", 20, 10, true,
         [] { pelko_test::set_table("consumption-per-move", TAKER, FOOD, 1); }, 3},
        {"not generous, a ninth of the capacity at most", 300, 10, true, nullptr, 11},
        {"the transfer may move less", 20, 10, true,
         [] { pelko_test::set_table("unload-max", GIVER, FOOD, 2); }, 2},
    };
    for (const Case &c : cases) {
        restart();
        if (c.tables != nullptr)
            c.tables();
        a_unit *giver = place(GIVER, sides[1], 5, 4);
        a_unit *taker = place(TAKER, sides[1], 6, 4);
        giver->supply[FOOD] = static_cast<int16_t>(c.give);
        taker->supply[FOOD] = static_cast<int16_t>(c.take);
        if (!c.complete)
            taker->cp = 0;
        ASSERT_EQ(completed(taker), c.complete) << c.what;
        const uint64_t draws = random_draws;
        try_sharing(giver, taker, FOOD);
        EXPECT_EQ(taker->supply[FOOD], c.take + c.moved) << c.what;
        EXPECT_EQ(giver->supply[FOOD], c.give - c.moved) << c.what;
        EXPECT_EQ(random_draws, draws) << c.what;
    }
}

TEST_F(Economy, SharingWithItselfMovesNothing)
{
    a_unit *giver = place(GIVER, sides[1]);
    giver->supply[FOOD] = 300;
    try_sharing(giver, giver, FOOD);
    EXPECT_EQ(giver->supply[FOOD], 300);
    EXPECT_TRUE(calls_of("update_unit_display").empty());
}

TEST_F(Economy, TurnsOfSupplyAndWhatCanBeSpared)
{
    set_table("base-consumption", TAKER, FOOD, 10);
    set_table("base-consumption", TAKER, GOLD, 3);
    set_table("base-production", TAKER, GOLD, 4);
    set_table("productivity", TAKER, HILL, 50);
    a_unit *taker = place(TAKER, sides[1], 5, 4);
    taker->supply[FOOD] = 95;
    taker->supply[GOLD] = 5;
    // Food: 95 / 10.  Gold: 3 - 100 x 4 / 100 = -1, no candidate.
    EXPECT_EQ(supply_turns_left(taker), 9);
    // On the hill, gold nets 3 - 50 x 4 / 100 = 1: 5 turns.
    set_terrain_at(5, 4, HILL);
    EXPECT_EQ(supply_turns_left(taker), 5);
    set_table("base-consumption", TAKER, FOOD, 0);
    set_table("base-consumption", TAKER, GOLD, 0);
    EXPECT_EQ(supply_turns_left(taker), 99999);
    // Below half the stock, the half truncated.
    taker->supply[FOOD] = 21;
    EXPECT_TRUE(can_spare(taker, FOOD, 9));
    EXPECT_FALSE(can_spare(taker, FOOD, 10));
    taker->supply[FOOD] = -3;
    EXPECT_FALSE(can_spare(taker, FOOD, -1));
    EXPECT_TRUE(can_spare(taker, FOOD, -2));
}

// Unit production, by independents so that nothing is pushed or drawn.
TEST_F(Economy, UnitProductionTable)
{
    struct Case {
        const char *what;
        void (*tables)();
        bool hill_beside, carried, complete;
        int start, made;
    };
    const Case cases[] = {
        {"own cell only", nullptr, false, false, true, 0, 15},
        {"the best neighbour adds its percentage", nullptr, true, false, true, 0, 18},
        {"productivity-max holds the own percentage", [] {
             pelko_test::set_table("productivity-max", TAKER, FOOD, 120);
         }, true, false, true, 0, 15},
        {"productivity-min raises the neighbours' percentage", [] {
             pelko_test::set_table("productivity-min", TAKER, FOOD, 40);
         }, false, false, true, 0, 19},
        {"carried, the occupant's production replaces the base", [] {
             pelko_test::set_table("occupant-base-production", TAKER, FOOD, 2);
         }, false, true, true, 0, 3},
        {"carried without an occupant's production", nullptr, false, true, true, 0, 15},
        {"carried with an occupant's production of 0", [] {
             pelko_test::set_table("occupant-base-production", TAKER, FOOD, 0);
         }, false, true, true, 0, 0},
        {"incomplete units make nothing", nullptr, false, false, false, 0, 0},
        {"the stock stops at 32767", [] {
             pelko_test::set_table("unit-storage-x", TAKER, FOOD, 32767);
         }, false, false, true, 32760, 7},
    };
    for (const Case &c : cases) {
        restart();
        set_table("base-production", TAKER, FOOD, 10);
        set_table("productivity", TAKER, PLAIN, 150);
        set_table("productivity-adjacent", TAKER, HILL, 30);
        if (c.tables != nullptr)
            c.tables();
        if (c.hill_beside)
            set_terrain_at(6, 4, HILL);
        a_unit *taker;
        if (c.carried) {
            a_unit *giver = place(GIVER, indepside, 5, 4);
            taker = place_in(TAKER, giver);
        } else {
            taker = place(TAKER, indepside, 5, 4);
        }
        taker->supply[FOOD] = static_cast<int16_t>(c.start);
        if (!c.complete)
            taker->cp = 0;
        run_economy();
        EXPECT_EQ(taker->supply[FOOD], c.start + c.made) << c.what;
    }
}

// Cells make their terrain's production and their people's, whatever
// the amount of people, up to 32767; then they are cut to capacity.
TEST_F(Economy, CellProduction)
{
    set_table("terrain-production", PLAIN, FOOD, 5);
    set_table("people-production", FOLK, FOOD, 3);
    set_table("people-production", SERFS, FOOD, 4);
    // Not a people material: its entry makes nothing.
    set_table("people-production", GOLD, FOOD, 50);
    set_table("terrain-storage-x", HILL, FOOD, 32767);
    set_terrain_at(3, 3, HILL);
    set_material_at(3, 3, FOOD, 32760);
    set_material_at(4, 4, FOOD, 995);
    set_material_at(6, 4, FOOD, 7);
    run_economy();
    EXPECT_EQ(any_terrain_production, 1);
    EXPECT_EQ(any_people_production, 1);
    EXPECT_EQ(material_at(3, 3, FOOD), 32767);
    EXPECT_EQ(material_at(4, 4, FOOD), 1000);
    EXPECT_EQ(material_at(6, 4, FOOD), 19);
    EXPECT_EQ(material_at(4, 0, FOOD), 12) << "an edge cell makes too";
}

TEST_F(Economy, UnitsOutsideTheInteriorMakeNothingButAreCut)
{
    set_table("base-production", GIVER, FOOD, 10);
    a_unit *loose = create_unit(GIVER, 1);
    ASSERT_NE(loose, nullptr);
    set_unit_side(loose, sides[1]);
    loose->supply[FOOD] = 150;
    ASSERT_FALSE(in_play(loose));
    run_economy();
    EXPECT_EQ(loose->supply[FOOD], 100);
}

// Surplus goes to units of the same side in reach, or, for a treasury
// material the unit cannot store, into the treasury; what is left goes in
// step 6.  Independents push nothing.
TEST_F(Economy, SurplusTable)
{
    struct Case {
        const char *what;
        int side;          // of the giver and the taker
        int taker_side;
        int taker_x;
        void (*tables)();
        int giver_food, taker_food, treasury_gold, giver_gold;
    };
    const Case cases[] = {
        // Step 4 passes 11 (not generous), step 6 cuts the giver to 100,
        // step 7 draws 11 more.
        {"a unit of the same side in reach", 1, 1, 6, nullptr, 89, 22, 7, 0},
        {"independents neither push nor draw; the surplus is lost", 0, 0, 6, nullptr, 100, 0, 0, 0},
        {"a unit of another side takes nothing", 1, 2, 6, nullptr, 100, 0, 7, 0},
        {"out of reach", 1, 1, 8,
         [] { pelko_test::set_table("out-length", GIVER, FOOD, 1);
              pelko_test::set_table("in-length", TAKER, FOOD, 1); },
         100, 0, 7, 0},
        {"out-length below 0 keeps the surplus until step 6; gold still goes", 1, 1, 6,
         [] { MarketTest::set_row("out-length", GIVER, 4, -1);
              pelko_test::set_table("in-length", TAKER, FOOD, -1); },
         100, 0, 7, 0},
        {"gives-to-treasury 0: the gold is lost", 1, 1, 6,
         [] { pelko_test::set_table("gives-to-treasury", GIVER, GOLD, 0); }, 89, 22, 0, 0},
        {"a capacity for gold keeps it out of the treasury", 1, 1, 6,
         [] { pelko_test::set_table("unit-storage-x", GIVER, GOLD, 3); }, 89, 22, 0, 3},
    };
    for (const Case &c : cases) {
        restart();
        set_table("base-production", GIVER, GOLD, 7);
        // The giver draws nothing back.
        set_table("in-length", GIVER, FOOD, -1);
        if (c.tables != nullptr)
            c.tables();
        a_unit *giver = place(GIVER, sides[c.side], 5, 4);
        a_unit *taker = place(TAKER, sides[c.taker_side], c.taker_x, 4);
        giver->supply[FOOD] = 150;
        ASSERT_NE(sides[c.side]->treasury, nullptr);
        run_economy();
        EXPECT_EQ(giver->supply[FOOD], c.giver_food) << c.what;
        EXPECT_EQ(taker->supply[FOOD], c.taker_food) << c.what;
        EXPECT_EQ(sides[c.side]->treasury[GOLD], c.treasury_gold) << c.what;
        EXPECT_EQ(giver->supply[GOLD], c.giver_gold) << c.what;
    }
}

// A unit without room for a treasury material hands its whole production
// to the treasury every turn; the treasury is not capped by the unit's
// figures, and stops at what it holds.
TEST_F(Economy, TreasuryTakesTheWholeProductionEachTurn)
{
    set_table("base-production", GIVER, GOLD, 7);
    a_unit *giver = place(GIVER, sides[2]);
    sides[2]->treasury[GOLD] = 40;
    for (int turn = 1; turn <= 3; ++turn) {
        run_economy();
        EXPECT_EQ(sides[2]->treasury[GOLD], 40 + 7 * turn);
        EXPECT_EQ(giver->supply[GOLD], 0);
    }
    sides[2]->treasury[GOLD] = INT32_MAX - 3;
    run_economy();
    EXPECT_EQ(sides[2]->treasury[GOLD], INT32_MAX);
    EXPECT_EQ(giver->supply[GOLD], 0);
}

// Needs are filled only from units that trust the needy one.
TEST_F(Economy, NeedsAreFilledByTrustingUnits)
{
    struct Case {
        const char *what;
        int giver_side;
        bool trusts;
        int want;
    };
    const Case cases[] = {
        {"same side", 2, false, 11},
        {"another side", 3, false, 0},
        {"another side that trusts the needy one", 3, true, 11},
        {"an independent giver that trusts it", 0, true, 11},
    };
    for (const Case &c : cases) {
        restart();
        a_unit *giver = place(GIVER, sides[c.giver_side], 5, 4);
        a_unit *taker = place(TAKER, sides[2], 5, 6);
        giver->supply[FOOD] = 100;
        if (c.trusts)
            set_trust(sides[c.giver_side], sides[2], 1);
        run_economy();
        EXPECT_EQ(taker->supply[FOOD], c.want) << c.what;
    }
}

// Occupants of every depth take surplus after the units of the stack.
TEST_F(Economy, SurplusReachesOccupantsAfterTheStack)
{
    // A giver's capacity of a quarter of the takers' makes it generous.
    set_table("unit-storage-x", GIVER, FOOD, 125);
    set_row("out-length", GIVER, 4, 0);
    set_row("in-length", TAKER, 4, 0);
    set_row("in-length", GIVER, 4, 0);
    a_unit *giver = place(GIVER, sides[1], 5, 4);
    a_unit *outer = place(GIVER, sides[1], 5, 4);
    a_unit *inner = place_in(TAKER, outer);
    a_unit *top = place(TAKER, sides[1], 5, 4);
    giver->supply[FOOD] = 300;
    outer->supply[FOOD] = 125;
    top->supply[FOOD] = 450;
    headless::clear();
    std::string out = debug_of([] { run_economy(); });
    // The stack first (the other giver is full): top takes its room of 50;
    // then the occupant takes the 125 left above the giver's capacity.
    const size_t to_top = out.find(std::string("to ") + unit_desig(top));
    const size_t to_inner = out.find(std::string("to ") + unit_desig(inner));
    ASSERT_NE(to_top, std::string::npos) << out;
    ASSERT_NE(to_inner, std::string::npos) << out;
    EXPECT_LT(to_top, to_inner);
    EXPECT_NE(out.find("(had 250) transfers 125 food to " + std::string(unit_desig(inner))),
              std::string::npos)
        << out;
}

// The alarm: a unit whose supply was low and no longer is.
TEST_F(Economy, SupplyAlarm)
{
    a_unit *low = place(GIVER, sides[1], 5, 4);
    a_unit *calm = place(GIVER, sides[1], 3, 4);
    for (a_unit *u : {low, calm})
        if (u->plan == nullptr)
            u->plan = allocate_plan();
    low->plan->supply_is_low = 1;
    low->plan->supply_alarm = calm->plan->supply_alarm = 0;
    calm->plan->supply_is_low = 0;
    headless::clear();
    run_economy();
    EXPECT_EQ(low->plan->supply_alarm, 1);
    EXPECT_EQ(low->plan->supply_is_low, 0);
    EXPECT_EQ(calm->plan->supply_alarm, 0);
    const auto shown = calls_of("update_unit_display");
    EXPECT_NE(std::find(shown.begin(), shown.end(),
                        "s1 u" + std::to_string(low->id) + " 1"),
              shown.end());
    EXPECT_EQ(std::find(shown.begin(), shown.end(),
                        "s1 u" + std::to_string(calm->id) + " 1"),
              shown.end());
}

// With debugging on: the flags, the running line, the pushes of step 4,
// the totals after step 6, then the draws of step 7; and the draws counted.
TEST_F(Economy, StepOrderDrawsAndDebugTotals)
{
    set_table("base-production", GIVER, FOOD, 10);
    set_table("productivity", GIVER, PLAIN, 150);
    set_table("out-length", GIVER, FOOD, 2);
    set_table("in-length", GIVER, FOOD, -1);
    // Making no more than it uses, the giver is not generous.
    set_table("base-consumption", GIVER, FOOD, 10);
    set_table("terrain-production", PLAIN, SERFS, 3);
    set_table("terrain-storage-x", PLAIN, SERFS, 2);
    a_unit *giver = place(GIVER, sides[1], 5, 4);
    a_unit *taker = place(TAKER, sides[1], 6, 4);
    giver->supply[FOOD] = 100;
    int cells = 0;
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y)
            cells += in_area(x, y);
    const uint64_t draws = random_draws;
    std::string out = debug_of([] { run_economy(); });
    // Production: 10 x 150 makes 15 without a draw.  The push: the turn,
    // then rings 1 and 2 (11 of 15 went in ring 1).  The need of the
    // taker: the turn, then rings 1 to 3 (11 of 489 came in ring 1).
    EXPECT_EQ(random_draws - draws, 0u + 3u + 4u);
    EXPECT_EQ(taker->supply[FOOD], 22) << out;
    EXPECT_EQ(giver->supply[FOOD], 89);
    const std::string g = unit_desig(giver);
    const std::string head = "Any unit production: 1\nAny terrain production: 1\n"
                             "Any people production: 0\nRunning economy\n";
    EXPECT_EQ(out.substr(0, head.size()), head) << out;
    const std::string totals = "Overflow is:  (for terrain) 0 0 0 " + std::to_string(cells)
                               + "  (for units) 15 0 0 0\n"
                               + "Discarded   (from terrain) 0 0 0 " + std::to_string(cells)
                               + "  (from units) 4 0 0 0\n";
    const size_t push = out.find(g + " (had 115) transfers 11 food");
    const size_t tally = out.find(totals);
    const size_t draw = out.find(g + " (had 100) transfers 11 food");
    ASSERT_NE(push, std::string::npos) << out;
    ASSERT_NE(tally, std::string::npos) << out;
    ASSERT_NE(draw, std::string::npos) << out;
    EXPECT_LT(push, tally);
    EXPECT_LT(tally, draw);
    // A fraction draws once per production; the flags are not computed
    // (or written) again.
    set_table("productivity", GIVER, PLAIN, 155);
    giver->supply[FOOD] = 0;
    taker->supply[FOOD] = 500;
    const uint64_t second = random_draws;
    out = debug_of([] { run_economy(); });
    EXPECT_EQ(random_draws - second, 1u);
    EXPECT_EQ(out.find("Any unit production"), std::string::npos);
    EXPECT_EQ(out.substr(0, 16), "Running economy\n");
}

TEST_F(Economy, ResetStartsTheFlagsAgain)
{
    run_economy();
    EXPECT_EQ(any_unit_production, 0);
    tmpexcess = 3;
    tmpneed = 4;
    reset_engine();
    EXPECT_EQ(any_unit_production, -1);
    EXPECT_EQ(any_terrain_production, -1);
    EXPECT_EQ(any_people_production, -1);
    EXPECT_EQ(tmpexcess, 0);
    EXPECT_EQ(tmpneed, 0);
}

}  // namespace
}  // namespace markettest
