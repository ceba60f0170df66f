// What the world takes away between turns: the units of sides that have
// lost (wrecked, vanished, surrendered), accidental detonations, the report
// of unspent action points, the materials that people and cells use up and
// the terrain they exhaust, the base consumption of units and starvation.
#include "tests/turns/turns_fixture.h"

#include <cstdint>
#include <functional>

#include "core/tables.h"
#include "rules/combat.h"
#include "turns/losses.h"
#include "world/history.h"
#include "world/world.h"

namespace turnstest {
namespace {

// The lost unit's cell, and the cells around it by direction.
constexpr int X = 4, Y = 2;
constexpr int NE_X = 4, NE_Y = 3;
constexpr int E_X = 5, E_Y = 2;

class LossesTest : public TurnsTest {
  protected:
    void SetUp() override
    {
        TurnsTest::SetUp();
        load("losses");
    }

    // A complete unit of the type for side number sn in the cell.
    static a_unit *put(const char *type, int sn, int x, int y, int acp = 0)
    {
        return pelko_test::place_acting(utype(type), side_n(sn), x, y, acp);
    }
    // A complete unit of the type for side number sn inside the transport.
    static a_unit *put_in(const char *type, int sn, a_unit *transport)
    {
        a_unit *unit = create_unit(utype(type), 1);
        EXPECT_NE(unit, nullptr);
        set_unit_side(unit, side_n(sn));
        set_unit_origside(unit, side_n(sn));
        enter_transport(unit, transport);
        EXPECT_EQ(unit->transport, transport);
        return unit;
    }
    static void lose(int sn)
    {
        side_n(sn)->ingame = 0;
        side_n(sn)->status = -1;
    }
    static void table(const char *name, const char *a, const char *b, int value,
                      int (*first)(const char *) = utype, int (*second)(const char *) = utype)
    {
        pelko_test::set_table(name, first(a), second(b), value);
    }
    // The random draws fn makes.
    template <typename Fn> static uint64_t draws_of(Fn fn)
    {
        uint64_t before = random_draws;
        fn();
        return random_draws - before;
    }
    static int events_since(a_histevent *mark, int type)
    {
        int n = 0;
        for (a_histevent *e = mark->next; e != history; e = e->next)
            n += e->type == type;
        return n;
    }
};

// ---- Units of sides that have lost ----

TEST_F(LossesTest, NothingHappensWhileNoSideHasLost)
{
    // Guards vanish by default once their side has lost; nobody has: the
    // first side is in the game, or out of it without a loss (removed by
    // its time limit, status 0) or having won.
    struct Case {
        const char *what;
        int ingame, status;
    };
    const Case cases[] = {
        {"in the game", 1, 0},
        {"out of the game with status 0", 0, 0},
        {"out of the game, having won", 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        load("losses");
        a_unit *guard = put("guard", 1, X, Y);
        a_unit *other = put("guard", 2, E_X, E_Y);
        if (c.ingame == 0)
            remove_side_from_game(side_n(1));
        side_n(1)->status = static_cast<int16_t>(c.status);
        EXPECT_EQ(draws_of(run_lost_units), 0u);
        EXPECT_TRUE(alive(guard));
        EXPECT_TRUE(alive(other));
    }
}

TEST_F(LossesTest, EveryUnitInPlayOfALostSideVanishesByDefault)
{
    a_unit *guard = put("guard", 1, X, Y);
    a_unit *scout = put("guard", 1, E_X, E_Y);
    a_unit *enemy = put("guard", 2, NE_X, NE_Y);
    // Not in play: in no cell.
    a_unit *away = create_unit(utype("guard"), 1);
    set_unit_side(away, side_n(1));
    lose(1);
    a_histevent *mark = history->prev;
    // One roll per unit in play of the lost side, none for the others.
    EXPECT_EQ(draws_of(run_lost_units), 2u);
    EXPECT_FALSE(alive(guard));
    EXPECT_FALSE(alive(scout));
    EXPECT_EQ(events_since(mark, H_UNIT_VANISHED), 2);
    EXPECT_TRUE(alive(enemy));
    EXPECT_TRUE(alive(away));
}

TEST_F(LossesTest, AWreckIsTestedForVanishingWithItsNewTypesChance)
{
    struct Case {
        const char *name;
        int tank_wreck, tank_vanish, hulk_vanish;
        const char *type_after;  // null: gone
    };
    const Case cases[] = {
        {"wrecked, the hulk stays though tanks vanish", 10000, 10000, 0, "hulk"},
        {"wrecked, then the hulk vanishes", 10000, 0, 10000, nullptr},
        {"not wrecked, the tank vanishes", 0, 10000, 0, nullptr},
        {"neither", 0, 0, 0, "tank"},
    };
    for (const Case &c : cases) {
        SetUp();
        SCOPED_TRACE(c.name);
        utypes[utype("tank")].lost_wreck_chance = static_cast<int16_t>(c.tank_wreck);
        utypes[utype("tank")].lost_vanish_chance = static_cast<int16_t>(c.tank_vanish);
        utypes[utype("hulk")].lost_vanish_chance = static_cast<int16_t>(c.hulk_vanish);
        a_unit *tank = put("tank", 1, X, Y);
        lose(1);
        // A wreck roll while some type can be wrecked, then a vanish roll.
        EXPECT_EQ(draws_of(run_lost_units), c.tank_wreck > 0 ? 2u : 1u);
        if (c.type_after == nullptr) {
            EXPECT_FALSE(alive(tank));
        } else {
            ASSERT_TRUE(alive(tank));
            EXPECT_EQ(tank->type, utype(c.type_after));
            EXPECT_EQ(tank->hp, u_hp_max(tank->type));
        }
    }
}

// The lost trooper at (X, Y) tries the units around it; a case places the
// candidates and sets the chances.
TEST_F(LossesTest, ALostUnitSurrendersToTheFirstCandidateWhoseRollSucceeds)
{
    struct Case {
        const char *name;
        std::function<void(LossesTest &)> setup;
        int side_after;  // side number of the trooper afterwards
        uint64_t draws;
    };
    const Case cases[] = {
        {"an enemy in its cell takes it",
         [](LossesTest &) {
             put("guard", 2, X, Y);
             table("lost-surrender-chance", "trooper", "guard", 10000);
         },
         2, 1},
        {"an enemy in the next cell takes it",
         [](LossesTest &) {
             put("guard", 2, NE_X, NE_Y);
             table("lost-surrender-chance", "trooper", "guard", 10000);
         },
         2, 1},
        {"a failed roll in its cell, then a neighbour's succeeds",
         [](LossesTest &) {
             put("guard", 2, X, Y);
             put("tank", 0, E_X, E_Y);
             table("lost-surrender-chance", "trooper", "guard", 1);
             table("lost-surrender-chance", "trooper", "tank", 10000);
         },
         0, 2},
        {"the surrender ends the tries: a lost comrade further on does not take it back",
         [](LossesTest &) {
             put("guard", 2, X, Y);
             put("trooper", 1, E_X, E_Y);
             table("lost-surrender-chance", "trooper", "guard", 10000);
             table("lost-surrender-chance", "trooper", "trooper", 10000);
         },
         2, 1},
        {"its own side is never a candidate",
         [](LossesTest &) {
             put("trooper", 1, X, Y);
             table("lost-surrender-chance", "trooper", "trooper", 10000);
         },
         1, 0},
        {"a candidate it cannot see is not tried",
         [](LossesTest &) {
             put("guard", 2, NE_X, NE_Y);
             table("lost-surrender-chance", "trooper", "guard", 10000);
             utypes[utype("trooper")].vision_range = 0;
         },
         1, 0},
        {"a unit two cells away is no candidate",
         [](LossesTest &) {
             put("guard", 2, X + 2, Y);
             table("lost-surrender-chance", "trooper", "guard", 10000);
         },
         1, 0},
    };
    for (const Case &c : cases) {
        SetUp();
        SCOPED_TRACE(c.name);
        a_unit *trooper = put("trooper", 1, X, Y);
        c.setup(*this);
        lose(1);
        EXPECT_EQ(draws_of([&] { try_lost_surrender(trooper); }), c.draws);
        ASSERT_TRUE(alive(trooper));
        EXPECT_EQ(side_number(trooper->side), c.side_after);
    }
}

TEST_F(LossesTest, ASurrenderedUnitIsNoLongerLostAndDoesNotRevolt)
{
    utypes[utype("trooper")].lost_revolt_chance = 10000;
    table("lost-surrender-chance", "trooper", "guard", 10000);
    a_unit *trooper = put("trooper", 1, X, Y);
    a_unit *guard = put("guard", 2, NE_X, NE_Y);
    lose(1);
    a_histevent *mark = history->prev;
    // The vanish roll (guards vanish) and the surrender's roll; no revolt
    // roll for a unit that went over.
    EXPECT_EQ(draws_of(run_lost_units), 2u);
    ASSERT_TRUE(alive(trooper));
    EXPECT_EQ(side_number(trooper->side), 2);
    EXPECT_EQ(events_since(mark, H_UNIT_SURRENDERED), 1);
    EXPECT_TRUE(alive(guard));
    EXPECT_EQ(side_number(guard->side), 2);
    // The next turn start leaves the former lost unit alone.
    EXPECT_EQ(draws_of(run_lost_units), 0u);
    EXPECT_EQ(side_number(trooper->side), 2);
}

TEST_F(LossesTest, ALostUnitLeftOnItsSideRollsToRevolt)
{
    for (int revolt : {0, 10000}) {
        SetUp();
        SCOPED_TRACE(revolt);
        utypes[utype("trooper")].lost_revolt_chance = static_cast<int16_t>(revolt);
        a_unit *trooper = put("trooper", 1, X, Y);
        lose(1);
        // The vanish roll, then the revolt roll when troopers may revolt
        // (the revolt itself may draw more).
        uint64_t draws = draws_of(run_lost_units);
        if (revolt == 0)
            EXPECT_EQ(draws, 1u);
        else
            EXPECT_GE(draws, 2u);
        EXPECT_TRUE(alive(trooper));
    }
}

// ---- Detonation accidents ----

TEST_F(LossesTest, DetonationAccidentsBlowUpUnitsAndCommitTheDamageAround)
{
    table("detonation-accident-chance", "bomb", "plains", 10000, utype, ttype);
    table("detonation-damage-at", "bomb", "trooper", 2);
    table("detonation-unit-range", "bomb", "guard", 1);
    table("detonation-damage-adjacent", "bomb", "guard", 3);
    a_unit *bomb = put("bomb", 1, X, Y);
    a_unit *trooper = put("trooper", 2, X, Y);
    a_unit *guard = put("guard", 2, E_X, E_Y);
    std::string out = debug_of(run_detonation_accidents);
    EXPECT_NE(out.find("Any detonation accidents: 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Running detonation accidents\n"), std::string::npos) << out;
    EXPECT_FALSE(alive(bomb));
    EXPECT_EQ(trooper->hp, 3);
    EXPECT_EQ(trooper->hp2, trooper->hp);
    EXPECT_EQ(guard->hp, 2);
    EXPECT_EQ(guard->hp2, guard->hp);
}

TEST_F(LossesTest, DetonationAccidentsRollOncePerCompleteUnitInPlay)
{
    // Bombs blow up by accident only in the desert.
    table("detonation-accident-chance", "bomb", "desert", 10000, utype, ttype);
    a_unit *bomb = put("bomb", 1, X, Y);
    put("trooper", 2, X, Y);
    a_unit *building = put("bomb", 2, E_X, E_Y);
    building->cp = 0;
    ASSERT_FALSE(completed(building));
    EXPECT_EQ(draws_of(run_detonation_accidents), 2u);
    EXPECT_TRUE(alive(bomb));
    EXPECT_EQ(bomb->hp, 2);
    // Without any chance the process never runs.
    reset_engine();
    load("losses");
    put("bomb", 1, X, Y);
    std::string out = debug_of([] { EXPECT_EQ(draws_of(run_detonation_accidents), 0u); });
    EXPECT_EQ(out, "Any detonation accidents: 0\n");
}

// ---- Unspent action points ----

TEST_F(LossesTest, TheForfeitLineSumsThePointsLeftOfEachSide)
{
    put("trooper", 1, X, Y, 2);
    put("guard", 1, E_X, E_Y, 1);
    put("guard", 1, NE_X, NE_Y, -1);
    a_unit *building = put("guard", 1, X, Y, 5);
    building->cp = 0;
    a_unit *away = create_unit(utype("guard"), 1);
    set_unit_side(away, side_n(1));
    away->act->acp = 7;
    put("trooper", 2, X + 2, Y, 0);
    int sides = 0;
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        ++sides;
    std::string out = debug_of(run_acp_forfeit);
    EXPECT_EQ(out, std::string(side_desig(side_n(1))) + " forfeited 3 acp overall.\n");
    // Every side's display is refreshed on the one side with a display.
    EXPECT_EQ(count_calls("update_side_display"), sides);
    headless::clear();
    Debug = 0;
    run_acp_forfeit();
    EXPECT_EQ(count_calls("update_side_display"), sides);
}

// ---- Consumption by people and cells ----

class ConsumptionTest : public LossesTest {
  protected:
    void SetUp() override
    {
        LossesTest::SetUp();
        ore = mtype("ore");
        wood = mtype("wood");
        // Every cell starts with its terrain's ore, wood and folk.
        for (int m : {ore, wood, mtype("folk")}) {
            allocate_area_material(m);
            ASSERT_TRUE(cell_material_defined(m));
            for (int x = 0; x < area.width; ++x)
                for (int y = 0; y < area.height; ++y)
                    set_material_at(x, y, m, tm_initial(terrain_at(x, y), m));
        }
        ASSERT_EQ(material_at(X, Y, ore), 5);
        ASSERT_EQ(material_at(X, Y, wood), 5);
    }
    int ore = -1, wood = -1;
};

TEST_F(ConsumptionTest, PeopleMayExhaustACellMoreThanOnceATurn)
{
    table("people-consumption", "folk", "ore", 6, mtype, mtype);
    table("people-consumption", "folk", "wood", 6, mtype, mtype);
    std::string out;
    // Chances of 100 percent draw nothing.
    EXPECT_EQ(draws_of([&] { out = debug_of(run_people_consumption); }), 0u);
    EXPECT_NE(out.find("Any consumption by people: 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Running people consumption\n"), std::string::npos) << out;
    // Out of ore the plains become desert, whose wood runs out too.
    for (int x = 0; x < area.width; ++x) {
        for (int y = 0; y < area.height; ++y) {
            if (in_area(x, y)) {
                EXPECT_EQ(terrain_at(x, y), ttype("badlands")) << x << "," << y;
            }
        }
    }
}

TEST_F(ConsumptionTest, PeopleTakeTheirShareWhateverPeopleTheCellHolds)
{
    table("people-consumption", "folk", "ore", 3, mtype, mtype);
    set_material_at(X, Y, mtype("folk"), 0);
    set_material_at(E_X, E_Y, ore, 2);
    run_people_consumption();
    EXPECT_EQ(material_at(X, Y, ore), 2);
    EXPECT_EQ(terrain_at(X, Y), ttype("plains"));
    // Too little: emptied, and exhausted into desert.
    EXPECT_EQ(material_at(E_X, E_Y, ore), 0);
    EXPECT_EQ(terrain_at(E_X, E_Y), ttype("desert"));
}

TEST_F(ConsumptionTest, ACellChangesItsTerrainAtMostOnceATurn)
{
    table("terrain-consumption", "plains", "ore", 6, ttype, mtype);
    table("terrain-consumption", "plains", "wood", 6, ttype, mtype);
    // Enough ore here: only the wood runs out.
    set_material_at(E_X, E_Y, ore, 10);
    std::string out;
    EXPECT_EQ(draws_of([&] { out = debug_of(run_cell_consumption); }), 0u);
    EXPECT_NE(out.find("Any consumption by cells: 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Running cell consumption\n"), std::string::npos) << out;
    // Both ran out: the first material's exhaustion wins, once.
    EXPECT_EQ(terrain_at(X, Y), ttype("desert"));
    EXPECT_EQ(terrain_at(E_X, E_Y), ttype("badlands"));
    // The new terrain's materials start again; the ore used was taken
    // before the change.
    EXPECT_EQ(material_at(E_X, E_Y, ore), 0);
}

TEST_F(ConsumptionTest, ExhaustionRollsByChanceAndOnlyUntilATypeIsChosen)
{
    // Each cell runs out of both; a roll for ore, and one for wood only
    // when the ore roll chose nothing.
    table("terrain-consumption", "plains", "ore", 6, ttype, mtype);
    table("terrain-consumption", "plains", "wood", 6, ttype, mtype);
    table("change-on-exhaustion-chance", "plains", "ore", 50, ttype, mtype);
    table("change-on-exhaustion-chance", "plains", "wood", 50, ttype, mtype);
    int cells = 0;
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y)
            cells += in_area(x, y);
    uint64_t draws = draws_of(run_cell_consumption);
    int desert = 0, badlands = 0, plains = 0;
    for (int x = 0; x < area.width; ++x) {
        for (int y = 0; y < area.height; ++y) {
            if (!in_area(x, y))
                continue;
            int t = terrain_at(x, y);
            desert += t == ttype("desert");
            badlands += t == ttype("badlands");
            plains += t == ttype("plains");
        }
    }
    EXPECT_EQ(desert + badlands + plains, cells);
    EXPECT_GT(desert, 0);
    EXPECT_GT(badlands, 0);
    EXPECT_GT(plains, 0);
    // A desert cell chose on its first roll.
    EXPECT_EQ(draws, static_cast<uint64_t>(desert + 2 * (badlands + plains)));
}

// ---- Base consumption ----

TEST_F(LossesTest, BaseConsumptionComesFromTheStockOrTheTreasury)
{
    const int food = mtype("food"), gold = mtype("gold");
    struct Case {
        const char *name;
        int m;
        int stock;
        std::function<void(LossesTest &, a_unit *)> setup;
        bool carried;
        int stock_after;
        int treasury_after;  // of gold, starting at 10
    };
    const Case cases[] = {
        {"3 from a stock of 5", food, 5, nullptr, false, 2, 10},
        {"3 from a stock of 2 ends at 0, not below", food, 2, nullptr, false, 0, 10},
        {"an occupant at 50 percent pays 1 of 3", food, 5,
         [](LossesTest &, a_unit *) {
             table("consumption-as-occupant", "trooper", "food", 50, utype, mtype);
         },
         true, 4, 10},
        {"an occupant at 0 percent pays nothing", food, 5,
         [](LossesTest &, a_unit *) {
             table("consumption-as-occupant", "trooper", "food", 0, utype, mtype);
         },
         true, 5, 10},
        {"an occupant pays in full by default", food, 5, nullptr, true, 2, 10},
        {"three moves at 1 each make up the base", food, 5,
         [](LossesTest &, a_unit *u) {
             table("consumption-per-move", "trooper", "food", 1, utype, mtype);
             u->act->actualmoves = 3;
         },
         false, 5, 10},
        {"two moves at 1 each leave 1 to pay", food, 5,
         [](LossesTest &, a_unit *u) {
             table("consumption-per-move", "trooper", "food", 1, utype, mtype);
             u->act->actualmoves = 2;
         },
         false, 4, 10},
        {"a negative per-move entry offsets nothing", food, 5,
         [](LossesTest &, a_unit *u) {
             table("consumption-per-move", "trooper", "food", -1, utype, mtype);
             u->act->actualmoves = 3;
         },
         false, 2, 10},
        {"gold it cannot store comes from the treasury", gold, 0, nullptr, false, 0, 7},
        {"a treasury short of the whole amount leaves it to the stock", gold, 0,
         [](LossesTest &, a_unit *u) { u->side->treasury[mtype("gold")] = 2; }, false, 0, 2},
        {"a type that does not take from the treasury uses its stock", gold, 0,
         [](LossesTest &, a_unit *) {
             table("takes-from-treasury", "trooper", "gold", 0, utype, mtype);
         },
         false, 0, 10},
        {"a type that stores gold pays from its stock", gold, 5,
         [](LossesTest &, a_unit *) {
             table("unit-storage-x", "trooper", "gold", 10, utype, mtype);
         },
         false, 2, 10},
    };
    for (const Case &c : cases) {
        SetUp();
        SCOPED_TRACE(c.name);
        pelko_test::set_table("base-consumption", utype("trooper"), c.m, 3);
        a_unit *truck = put("truck", 1, X, Y);
        a_unit *trooper = c.carried ? put_in("trooper", 1, truck) : put("trooper", 1, E_X, E_Y);
        ASSERT_NE(trooper->side->treasury, nullptr);
        trooper->side->treasury[gold] = 10;
        trooper->supply[c.m] = static_cast<int16_t>(c.stock);
        if (c.setup)
            c.setup(*this, trooper);
        run_unit_base_consumption();
        EXPECT_EQ(trooper->supply[c.m], c.stock_after);
        EXPECT_EQ(trooper->side->treasury[gold], c.treasury_after);
        EXPECT_EQ(truck->supply[c.m], 0);
    }
}

TEST_F(LossesTest, TheIndependentsPayFromTheirTreasuryOnlyWhenTheyHaveOne)
{
    const int gold = mtype("gold");
    for (int has_treasury : {0, 1}) {
        SetUp();
        SCOPED_TRACE(has_treasury);
        set_g_indepside_has_treasury(has_treasury);
        pelko_test::set_table("base-consumption", utype("trooper"), gold, 3);
        a_unit *trooper = put("trooper", 0, X, Y);
        ASSERT_NE(indepside->treasury, nullptr);
        indepside->treasury[gold] = 10;
        std::string out = debug_of(run_unit_base_consumption);
        EXPECT_NE(out.find("Any unit base consumption: 1\n"), std::string::npos) << out;
        EXPECT_NE(out.find("Running unit base consumption\n"), std::string::npos) << out;
        EXPECT_EQ(indepside->treasury[gold], has_treasury ? 7 : 10);
        EXPECT_EQ(trooper->supply[gold], 0);
    }
}

// ---- Starvation ----

TEST_F(LossesTest, UnitsStarveWithoutAMaterialUnlessTheirTransportHoldsIt)
{
    const int food = mtype("food");
    table("hp-per-starve", "trooper", "food", 100, utype, mtype);
    struct Case {
        const char *name;
        int own, transport_stock;  // transport_stock -1: not carried
        int hp_after;
    };
    const Case cases[] = {
        {"none of it: 1 hp lost", 0, -1, 4},
        {"some of it: nothing lost", 1, -1, 5},
        {"none, but the transport holds some: spared", 0, 3, 5},
        {"none, and the transport holds none", 0, 0, 4},
    };
    for (const Case &c : cases) {
        SetUp();
        SCOPED_TRACE(c.name);
        table("hp-per-starve", "trooper", "food", 100, utype, mtype);
        a_unit *trooper;
        if (c.transport_stock >= 0) {
            a_unit *truck = put("truck", 1, X, Y);
            truck->supply[food] = static_cast<int16_t>(c.transport_stock);
            trooper = put_in("trooper", 1, truck);
        } else {
            trooper = put("trooper", 1, X, Y);
        }
        trooper->supply[food] = static_cast<int16_t>(c.own);
        a_histevent *mark = history->prev;
        std::string out = debug_of(run_unit_starvation);
        EXPECT_NE(out.find("Any unit starvation: 1\n"), std::string::npos) << out;
        EXPECT_NE(out.find("Running unit starvation\n"), std::string::npos) << out;
        EXPECT_EQ(trooper->hp, c.hp_after);
        EXPECT_EQ(trooper->hp2, trooper->hp);
        EXPECT_EQ(events_since(mark, H_UNIT_DAMAGED), c.hp_after < 5 ? 1 : 0);
    }
}

TEST_F(LossesTest, AfterAMoveOnlyAFatalStarvationHarms)
{
    // The trooper (5 hp) holds neither food nor ore.
    struct Case {
        int food, ore;  // "hp-per-starve"
        int partial;
        int hp_after;  // 0: dead, -1: 3 or 4
        uint64_t draws;
    };
    const Case cases[] = {
        {200, 100, 0, 5, 0},  // 2 of 5: spared after a move
        {200, 100, 1, 3, 0},  // at turn end: taken
        {500, 0, 0, 0, 0},    // 5 of 5: fatal, taken after a move too
        {500, 0, 1, 0, 0},
        {200, 500, 0, 0, 0},  // the largest loss counts
        {0, 0, 1, 5, 0},      // nothing needed
        {150, 100, 1, -1, 1},  // 1 or 2 by a roll
    };
    for (const Case &c : cases) {
        SetUp();
        SCOPED_TRACE(::testing::Message() << c.food << "/" << c.ore << " partial " << c.partial);
        table("hp-per-starve", "trooper", "food", c.food, utype, mtype);
        table("hp-per-starve", "trooper", "ore", c.ore, utype, mtype);
        a_unit *trooper = put("trooper", 1, X, Y);
        a_histevent *mark = history->prev;
        EXPECT_EQ(draws_of([&] { maybe_starve(trooper, c.partial); }), c.draws);
        if (c.hp_after < 0) {
            EXPECT_TRUE(trooper->hp == 3 || trooper->hp == 4) << trooper->hp;
        } else if (c.hp_after == 0) {
            EXPECT_FALSE(alive(trooper));
            EXPECT_EQ(events_since(mark, H_UNIT_STARVED), 1);
        } else {
            EXPECT_EQ(trooper->hp, c.hp_after);
        }
    }
}

// ---- Through the run pass ----

TEST_F(LossesTest, TheTurnsRunTheProcessesAndALostSideFades)
{
    pelko_test::set_table("base-consumption", utype("trooper"), mtype("food"), 1);
    table("hp-per-starve", "trooper", "food", 100, utype, mtype);
    a_unit *red = put("guard", 1, X, Y);
    a_unit *blue = put("trooper", 2, E_X, E_Y);
    blue->supply[mtype("food")] = 10;
    lose(1);
    // The game goes on while a side with a display is in it.
    pelko_test::give_display(side_n(2));
    std::string out = debug_of([] {
        headless::drive_options options;
        options.until_turn = 1;
        options.max_passes = 1000;
        EXPECT_FALSE(headless::drive_game(options).capped);
    });
    EXPECT_FALSE(alive(red));
    EXPECT_TRUE(alive(blue));
    EXPECT_EQ(blue->supply[mtype("food")], 9);
    for (const char *line : {"Running unit base consumption\n", "Running unit starvation\n",
                             "Any unit starvation: 1\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line;
}

}  // namespace
}  // namespace turnstest
