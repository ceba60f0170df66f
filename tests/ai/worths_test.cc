// The machine players' analysis of the unit types: the roles and movement
// classes, the eight worths and the four tables of one type against
// another, worked out by hand for a small game under three combat models;
// the order in which types read each other's worths; the limits of the
// formulas; the debug listing; and the start of a second game.
#include <string>
#include <vector>

#include "ai/ai.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "headless/frontend.h"
#include "setup/init.h"
#include "tests/gdl/module_support.h"
#include "tests/rules/rules_fixture.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

using pelko_test::report_texts;

constexpr int NO = -9999;

// The worths of one type, in the order of their properties.
struct Worths {
    int bw, ow, dw, ew, cw, fw, rw, sw;
};

Worths worths_of(int u)
{
    return {u_bw(u), u_offensive_worth(u), u_defensive_worth(u), u_explorer_worth(u),
            u_colonizer_worth(u), u_facility_worth(u), u_random_worth(u), u_siege_worth(u)};
}

void expect_worths(int u, const Worths &want, const std::string &what)
{
    Worths got = worths_of(u);
    EXPECT_EQ(got.bw, want.bw) << what << ": basic";
    EXPECT_EQ(got.ow, want.ow) << what << ": offensive";
    EXPECT_EQ(got.dw, want.dw) << what << ": defensive";
    EXPECT_EQ(got.ew, want.ew) << what << ": exploring";
    EXPECT_EQ(got.cw, want.cw) << what << ": colonizing";
    EXPECT_EQ(got.fw, want.fw) << what << ": improving";
    EXPECT_EQ(got.rw, want.rw) << what << ": random";
    EXPECT_EQ(got.sw, want.sw) << what << ": siege";
}

// One row of a type table as read through its accessor.
std::vector<int> table_row(int (*entry)(int, int), int u)
{
    std::vector<int> row;
    for (int t = 0; t < numutypes; ++t)
        row.push_back(entry(u, t));
    return row;
}

// The game of lib/worths-types.g, loaded and checked, under a combat model.
class WorthsGame : public movetest::RulesTest {
  protected:
    void load_game(int model)
    {
        load("worths-types");
        set_g_combat_model(model);
        soldier = utype("soldier");
        ship = utype("ship");
        plane = utype("plane");
        city = utype("city");
        ASSERT_EQ(numutypes, 4);
        headless::clear();
    }
    int soldier = -1, ship = -1, plane = -1, city = -1;
};

// Everything the analysis gives the game, worked out by hand.  Area 12 x 8,
// so maxdim is 12.  Basic worths (w, then its integer square root):
//   soldier 10x4 = 40; makes city (worth 0 so far); fuel: 12/2 per move and
//     12x100/1 per turn give r = 6; + 4x100 = 440; + 4x6/1 = 464;
//     capture 30 against city: + 464x30/150 = 92 -> 556 -> 23.
//   ship 10x10 = 100; carries plane, whose worth is still 0; + 10x50 = 600;
//     r = maxdim: + 10x12/1 = 720 -> 26.
//   plane 10x2 = 20; carries soldier: + 2x301x1x23/30 = 461 -> 481;
//     + 2x300 = 1081; + 2x12/1 = 1105 -> 33.
//   city 10x20 = 200; makes soldier: + 50x23 -> 1350; carries plane:
//     + 3x1x10x33/30 = 33 -> 1383; makes city: + 50x0; base producing 3
//     fuel: + 4x3 -> 1395; speed 0: + 20x12/10 = 24 -> 1419 -> 37.
// Offensive worths, model 0 (mean damage capped by the target's hp):
//   soldier (2x50 + 2x40)/2 = 90, x3x1x100/100 = 270; ship fires at all
//   four: (50x3 + 20x3 + 20x2 + 20x3)/4 = 77, x4x3x50/100 = 462; plane
//   4x60 x6x1x300/100 = 4320; city 0.  Model 1: attack x acp x range x
//   speed / 100: 180, 48, 54, 0.
// Defensive worths, model 0: soldier (400-2x50 + 400-50x3)/2 = 275, x3/10
//   = 82; ship (1000-4x60 + 1000-20x3)/2 = 850, x4/10 = 340; plane
//   (200-20x2) x6/10 = 96; city (2000-2x40 + 2000-20x3)/2 = 1930, x1/10 =
//   193.  Model 1: defend x acp: 15, 32, 6, 10.
// Exploring worths: plains count 50x40/(mp+1), sea 50x20/(mp+1).
//   soldier mv 3, r = min(12/1, 3x(12/2)) = 12, c = 2000 + 10:
//     3x12x2010/4000 = 18; ship mv 2, c = 20 + 1000: 2x12x1020/10000 = 2;
//   plane mv 18, c = 3000: 18x12x3000/2000 = 324; city mv 0: 0.
// Colonizing: the soldier makes the advanced city of reach 2: 100x3x3/10.
// Siege: soldier 1 x 3 x (30/4) = 21.
TEST_F(WorthsGame, FixtureValuesUnderThreeCombatModels)
{
    struct TypeCase {
        const char *name;
        Worths model0, model1, other;
    };
    const TypeCase types[] = {
        {"soldier", {23, 270, 82, 18, 90, 0, 1, 21}, {23, 180, 15, 18, 90, 0, 1, 21},
         {23, 1, 1, 18, 90, 0, 1, 21}},
        {"ship", {26, 462, 340, 2, 0, 0, 1, 0}, {26, 48, 32, 2, 0, 0, 1, 0},
         {26, 1, 1, 2, 0, 0, 1, 0}},
        {"plane", {33, 4320, 96, 324, 0, 0, 1, 0}, {33, 54, 6, 324, 0, 0, 1, 0},
         {33, 1, 1, 324, 0, 0, 1, 0}},
        {"city", {37, 0, 193, 0, 0, 1, 1, 0}, {37, 0, 10, 0, 0, 1, 1, 0},
         {37, 1, 1, 0, 0, 1, 1, 0}},
    };
    // The tables do not depend on the combat model.
    const std::vector<std::vector<int>> hit = {
        {3, NO, NO, 4}, {NO, NO, NO, NO}, {NO, 24, NO, NO}, {NO, NO, NO, NO}};
    const std::vector<std::vector<int>> fire = {
        {NO, NO, NO, NO}, {37, 6, 20, 3}, {NO, NO, NO, NO}, {NO, NO, NO, NO}};
    const std::vector<std::vector<int>> capture = {
        {0, NO, NO, 90}, {NO, NO, NO, NO}, {NO, 0, NO, NO}, {NO, NO, NO, NO}};
    const std::vector<std::vector<int>> transport = {
        {0, 0, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {1, 0, 1, 0}};
    for (int model : {0, 1, 2}) {
        load_game(model);
        ai_init_shared();
        for (const TypeCase &c : types) {
            const Worths &want = model == 0 ? c.model0 : model == 1 ? c.model1 : c.other;
            expect_worths(utype(c.name), want,
                          std::string(c.name) + " under model " + std::to_string(model));
        }
        for (int u = 0; u < numutypes; ++u) {
            const std::string what =
                std::string(u_type_name(u)) + " under model " + std::to_string(model);
            EXPECT_EQ(table_row(uu_zz_bhw, u), hit[u]) << what;
            EXPECT_EQ(table_row(uu_zz_bfw, u), fire[u]) << what;
            EXPECT_EQ(table_row(uu_zz_bcw, u), capture[u]) << what;
            EXPECT_EQ(table_row(uu_zz_btw, u), transport[u]) << what;
        }
        EXPECT_EQ(bhw_max, 24) << "model " << model;
        EXPECT_EQ(report_texts(), std::vector<std::string>{}) << "model " << model;
    }
}

// Bases produce and hold another type; base builders make a base; a
// transport moves and holds; a carrier's occupants stand wherever it can
// (the soldier cannot stand in the sea, the plane can); a colonizer moves
// and makes an advanced type; a mover is ground, naval or air by the cell
// terrains it can enter, stand and survive in.  The module's own "air" for
// the ship and "colonizer" for the city are overwritten.  The area gets its
// scratch layers on the way.
TEST_F(WorthsGame, FixtureRolesAndMovementClasses)
{
    load_game(0);
    ASSERT_EQ(u_air_mobile(ship), 1);
    ASSERT_EQ(u_colonizer(city), 1);
    ASSERT_EQ(area.tmp3, nullptr);
    ai_init_shared();
    // The later searches get their three scratch layers.
    EXPECT_NE(area.tmp1, nullptr);
    EXPECT_NE(area.tmp2, nullptr);
    EXPECT_NE(area.tmp3, nullptr);
    struct Case {
        const char *name;
        int base, base_builder, transport, carrier, maker, capturer;
        int colonizer, facility, ground, naval, air;
    };
    const Case cases[] = {
        {"soldier", 0, 1, 0, 0, 1, 1, 1, 0, 1, 0, 0},
        {"ship", 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0},
        {"plane", 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 1},
        {"city", 1, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const int u = utype(c.name);
        EXPECT_EQ(u_is_base(u), c.base) << c.name;
        EXPECT_EQ(u_is_base_builder(u), c.base_builder) << c.name;
        EXPECT_EQ(u_is_transport(u), c.transport) << c.name;
        EXPECT_EQ(u_is_carrier(u), c.carrier) << c.name;
        EXPECT_EQ(u_can_make(u), c.maker) << c.name;
        EXPECT_EQ(u_can_capture(u), c.capturer) << c.name;
        EXPECT_EQ(u_colonizer(u), c.colonizer) << c.name;
        EXPECT_EQ(u_facility(u), c.facility) << c.name;
        EXPECT_EQ(u_ground_mobile(u), c.ground) << c.name;
        EXPECT_EQ(u_naval_mobile(u), c.naval) << c.name;
        EXPECT_EQ(u_air_mobile(u), c.air) << c.name;
    }
}

// A type reads the basic worths of the types it makes or carries as they
// stand when it is reached: earlier types already have this pass's value,
// later ones and the type itself the value from before the pass.  The city
// makes itself; the soldier makes the city; the plane carries the soldier;
// the city makes the soldier and carries the plane; the ship carries the
// plane.
//   City brought back at 10: soldier 40 + 500 + 400 + 24 = 964, + 964x30/150
//     = 1156 -> 34; plane 20 + 2x301x34/30 (682) + 600 + 24 = 1326 -> 36;
//     city 200 + 50x34 + 3x10x36/30 + 50x10 + 12 + 24 = 2472 -> 49.
//   A second pass on the first one's worths: soldier reads city 37:
//     40 + 1850 + 400 + 24 = 2314, + 462 = 2776 -> 52; ship reads plane 33:
//     720 + 1x51x33/30 (56) = 776 -> 27; plane 20 + 2x301x52/30 (1043) + 624
//     = 1687 -> 41; city 200 + 2600 + 41 + 1850 + 36 = 4727 -> 68.
TEST_F(WorthsGame, TypesReadEachOthersWorthsAsTheyStand)
{
    struct Case {
        const char *what;
        int city_before;     // the city's worth before the first pass
        int passes;
        std::vector<int> bw; // soldier, ship, plane, city
    };
    const Case cases[] = {
        {"fresh game", 0, 1, {23, 26, 33, 37}},
        {"city brought back at 10", 10, 1, {34, 26, 36, 49}},
        {"second pass without clearing", 0, 2, {52, 27, 41, 68}},
    };
    for (const Case &c : cases) {
        load_game(0);
        utypes[city].zz_bw = static_cast<int16_t>(c.city_before);
        for (int i = 0; i < c.passes; ++i)
            ai_init_shared();
        EXPECT_EQ((std::vector<int>{u_bw(soldier), u_bw(ship), u_bw(plane), u_bw(city)}), c.bw)
            << c.what;
    }
}

// The debug listing of the analysis, and each worth's line as it is made.
// The shortest names are the types' characters; the soldier's operating
// range is 12 at worst (12 fuel at 1 a turn) and 6 at best (12 fuel at 2
// for each of 3 moves a turn), the city can go nowhere.
TEST_F(WorthsGame, DebugListingByteForByte)
{
    load_game(0);
    std::string out = pelko_test::debug_output(dmfp, DebugM, [] { ai_init_shared(); });
    const std::string want =
        "unit type soldier basic worth 23 \n "
        "unit type soldier offensive worth 270 (combat model 0)\n "
        "unit type soldier defensive worth 82 (combat model 0)\n "
        "unit type soldier explorer worth 18 \n "
        "unit type soldier colonizer worth 90 \n "
        "unit type soldier facility worth 0 \n "
        "unit type soldier siege worth 21 \n "
        "unit type ship basic worth 26 \n "
        "unit type ship offensive worth 462 (combat model 0)\n "
        "unit type ship defensive worth 340 (combat model 0)\n "
        "unit type ship explorer worth 2 \n "
        "unit type ship colonizer worth 0 \n "
        "unit type ship facility worth 0 \n "
        "unit type ship siege worth 0 \n "
        "unit type plane basic worth 33 \n "
        "unit type plane offensive worth 4320 (combat model 0)\n "
        "unit type plane defensive worth 96 (combat model 0)\n "
        "unit type plane explorer worth 324 \n "
        "unit type plane colonizer worth 0 \n "
        "unit type plane facility worth 0 \n "
        "unit type plane siege worth 0 \n "
        "unit type city basic worth 37 \n "
        "unit type city offensive worth 0 (combat model 0)\n "
        "unit type city defensive worth 193 (combat model 0)\n "
        "unit type city explorer worth 0 \n "
        "unit type city colonizer worth 0 \n "
        "unit type city facility worth 1 \n "
        "unit type city siege worth 0 \n "
        "\nUnit Attributes:\n"
        " s   : base 0, transport 0, carrier 0, worth 23\n"
        "    Operate between ranges 12 and 6\n"
        " b   : base 0, transport 1, carrier 1, worth 26\n"
        "    Operate between ranges 12 and 12\n"
        " p   : base 0, transport 1, carrier 0, worth 33\n"
        "    Operate between ranges 12 and 12\n"
        " @   : base 1, transport 0, carrier 0, worth 37\n"
        "    Operate between ranges 12 and 0\n"
        "\nUnit vs Unit Combat:\n"
        " s  :    3-9999-9999    4\n"
        " b  :-9999-9999-9999-9999\n"
        " p  :-9999   24-9999-9999\n"
        " @  :-9999-9999-9999-9999\n"
        "\nUnit vs Unit Fire:\n"
        " s  :-9999-9999-9999-9999\n"
        " b  :   37    6   20    3\n"
        " p  :-9999-9999-9999-9999\n"
        " @  :-9999-9999-9999-9999\n"
        "\nUnit vs Unit Capture:\n"
        " s  :    0 -9999 -9999   90\n"
        " b  : -9999 -9999 -9999 -9999\n"
        " p  : -9999    0 -9999 -9999\n"
        " @  : -9999 -9999 -9999 -9999\n"
        "\nUnit vs Unit Transport:\n"
        " s  :    0    0    0    0\n"
        " b  :    0    0    1    0\n"
        " p  :    1    0    0    0\n"
        " @  :    1    0    1    0\n"
        "\n";
    EXPECT_EQ(out, want);
}

// Model 1 names itself in the lines of the offensive and defensive worths;
// any other model writes no line for them.  Without debugging nothing is
// written.
TEST_F(WorthsGame, DebugLinesOfTheCombatWorthsFollowTheModel)
{
    struct Case {
        int model;
        bool lines;
    };
    for (const Case &c : {Case{1, true}, Case{2, false}}) {
        load_game(c.model);
        std::string out = pelko_test::debug_output(dmfp, DebugM, [] { ai_init_shared(); });
        const std::string ow = "unit type ship offensive worth 48 (combat model 1)\n ";
        const std::string dw = "unit type ship defensive worth 32 (combat model 1)\n ";
        EXPECT_EQ(out.find(ow) != std::string::npos, c.lines) << c.model;
        EXPECT_EQ(out.find(dw) != std::string::npos, c.lines) << c.model;
        EXPECT_EQ(out.find("offensive worth") != std::string::npos, c.lines) << c.model;
        EXPECT_NE(out.find("unit type ship explorer worth 2 \n "), std::string::npos) << c.model;
    }
    load_game(0);
    std::string out = pelko_test::debug_output(dmfp, DebugM, [] {
        DebugM = 0;
        ai_init_shared();
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(u_bw(city), 37);
}

// Types made by hand, for the edge cases of the formulas.
class HandTypes : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        pelko_test::start_bare_engine();
        headless::clear();
    }
    // Closes the kinds and gives the area its size.
    static void close(int width, int height)
    {
        pelko_test::close_types();
        ASSERT_TRUE(set_area_shape(width, height, 0));
    }
    static void set(const char *table, int i, int j, int value)
    {
        pelko_test::set_table(table, i, j, value);
    }
    static utype &rec(int u) { return utypes[u]; }
};

// Step 5 of the basic worth divides hp x range by 10 - speed, or by 1 when
// that is below 1.  hp 10, no materials, maxdim 60:
//   w = 100 + 10 x speed + 600 / e.
TEST_F(HandTypes, SpeedDividesTheRangeTermOfTheBasicWorth)
{
    struct Case {
        int speed, bw;
    };
    const Case cases[] = {
        {0, 12},   // e 10: 100 + 0 + 60 = 160
        {5, 16},   // e 5: 100 + 50 + 120 = 270
        {9, 28},   // e 1: 100 + 90 + 600 = 790
        {10, 28},  // e 0 counts as 1: 100 + 100 + 600 = 800
        {11, 28},  // e -1 counts as 1: 810
        {40, 33},  // 100 + 400 + 600 = 1100
    };
    std::vector<int> types;
    for (const Case &c : cases) {
        int u = pelko_test::new_utype(("s" + std::to_string(c.speed)).c_str());
        rec(u).hp_max = 10;
        rec(u).speed = static_cast<int16_t>(c.speed);
        types.push_back(u);
    }
    close(60, 30);
    ai_init_shared();
    for (size_t i = 0; i < types.size(); ++i)
        EXPECT_EQ(u_bw(types[i]), cases[i].bw) << "speed " << cases[i].speed;
}

// A mover is ground, naval or air by the cell terrains it can enter, stand
// in and survive in; failing any of the three in one cell terrain makes it
// no air type.  Borders and connections are left out.  A type that does
// not move is a facility and nothing else.
TEST_F(HandTypes, MovementClassesByCellTerrain)
{
    const int flyer = pelko_test::new_utype("flyer");
    const int walker = pelko_test::new_utype("walker");
    const int sinker = pelko_test::new_utype("sinker");
    const int drowner = pelko_test::new_utype("drowner");
    const int stander = pelko_test::new_utype("stander");
    const int tower = pelko_test::new_utype("tower");
    const int land = pelko_test::new_ttype("land");
    const int water = pelko_test::new_ttype("water");
    const int road = pelko_test::new_ttype("road", 2);
    const int wall = pelko_test::new_ttype("wall", 1);
    ttypes[water].liquid = 1;
    for (int u = 0; u < 6; ++u)
        rec(u).acp_per_turn = 1;
    rec(tower).speed = 0;
    close(12, 8);
    // Nobody can enter the road or the wall.
    for (int u = 0; u < 6; ++u) {
        set("mp-to-enter-terrain", u, road, 99);
        set("mp-to-enter-terrain", u, wall, 99);
    }
    set("mp-to-enter-terrain", walker, water, 99);      // cannot move there
    set("unit-size-in-terrain", sinker, land, 5);       // cannot stand on land
    set("vanishes-on", drowner, water, 1);              // does not survive water
    set("terrain-capacity-x", stander, land, 1);        // stands on land by
    set("unit-size-in-terrain", stander, land, 5);      // its reserved room
    ai_init_shared();
    struct Case {
        int u;
        int ground, naval, air, facility;
    };
    const Case cases[] = {
        {flyer, 1, 1, 1, 0},   {walker, 1, 0, 0, 0}, {sinker, 0, 1, 0, 0},
        {drowner, 1, 0, 0, 0}, {stander, 1, 1, 1, 0}, {tower, 0, 0, 0, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(u_ground_mobile(c.u), c.ground) << u_type_name(c.u);
        EXPECT_EQ(u_naval_mobile(c.u), c.naval) << u_type_name(c.u);
        EXPECT_EQ(u_air_mobile(c.u), c.air) << u_type_name(c.u);
        EXPECT_EQ(u_facility(c.u), c.facility) << u_type_name(c.u);
    }
}

// The exploring worth: mv = speed x acp / 100, the range r from the stocks
// and the area (12 x 8), c from the terrains the type survives in.  The
// one terrain spans 0..100 of wetness and altitude, 10000 / (mp + 1).
// Without limits: 2 x 12 x 10000 / (1 x 1000) = 240.
TEST_F(HandTypes, ExploringWorth)
{
    struct Case {
        const char *what;
        int cp, mp;
        bool reversed;  // wetness from 100 down to 0
        int vanishes, storage, production, consumption, per_move;
        int ew;
    };
    const Case cases[] = {
        {"no limits", 1, 0, false, 0, 0, 0, 0, 0, 240},
        {"cp 0", 0, 0, false, 0, 0, 0, 0, 0, 0},
        {"cp 0 with a negative sum", 0, 0, true, 0, 0, 0, 0, 0, 0},
        {"cp 4", 4, 0, false, 0, 0, 0, 0, 0, 60},
        {"entering costs 1", 1, 1, false, 0, 0, 0, 0, 0, 120},
        {"entering costs -1: counted as free", 1, -1, false, 0, 0, 0, 0, 0, 240},
        {"vanishes in it", 1, 0, false, 1, 0, 0, 0, 0, 0},
        {"6 fuel, 3 used a turn: r 2", 1, 0, false, 0, 6, 0, 3, 0, 40},
        {"used a turn but made as much", 1, 0, false, 0, 6, 3, 3, 0, 240},
        {"4 fuel, 1 a move: r 2 x 4", 1, 0, false, 0, 4, 0, 0, 1, 160},
        {"moves made up by production", 1, 0, false, 0, 4, 2, 0, 1, 240},
        {"no stock limits nothing", 1, 0, false, 0, 0, 0, 3, 1, 240},
        {"wetter at its minimum than its maximum", 1, 0, true, 0, 0, 0, 0, 0, -240},
    };
    std::vector<int> types;
    for (const Case &c : cases) {
        int u = pelko_test::new_utype(("x" + std::to_string(types.size())).c_str());
        rec(u).speed = 100;
        rec(u).acp_per_turn = 2;
        rec(u).cp = static_cast<int16_t>(c.cp);
        types.push_back(u);
    }
    const int fuel = pelko_test::new_mtype("fuel");
    const int land = pelko_test::new_ttype("land");
    ttypes[land].alt_percentile_max = 100;
    close(12, 8);
    for (size_t i = 0; i < types.size(); ++i) {
        const Case &c = cases[i];
        const int u = types[i];
        set("mp-to-enter-terrain", u, land, c.mp);
        set("vanishes-on", u, land, c.vanishes);
        set("unit-storage-x", u, fuel, c.storage);
        set("base-production", u, fuel, c.production);
        set("base-consumption", u, fuel, c.consumption);
        set("consumption-per-move", u, fuel, c.per_move);
    }
    // The wetness belongs to the terrain, so each case runs on its own.
    for (size_t i = 0; i < types.size(); ++i) {
        const Case &c = cases[i];
        ttypes[land].wet_percentile_min = static_cast<int16_t>(c.reversed ? 100 : 0);
        ttypes[land].wet_percentile_max = static_cast<int16_t>(c.reversed ? 0 : 100);
        headless::clear();
        ai_init_shared();
        EXPECT_EQ(u_explorer_worth(types[i]), c.ew) << c.what;
        const std::string warning = std::string(u_type_name(types[i])) + " has negative explorer worth";
        int warned = 0;
        for (const std::string &r : report_texts())
            warned += r == warning;
        EXPECT_EQ(warned, c.ew < 0 ? 1 : 0) << c.what;
    }
}

// Who is a base, a base builder, a maker, a capturer and a colonizer, and
// the colonizing and siege worths.  The settler makes the advanced village
// (reach 3), the camp (reach 5), which makes settlers back, and the ruin
// (reach 9), which does not: 100 x 2 x (4 + 6) / 10 = 200.  The camp makes
// the settler back (reach 0): 100 x 2 x 1 / 10 = 20, yet it is no
// colonizer, for the settler is not advanced.  The hut does not move.
// Siege: the settler's capture chances 50 + 25 over 7 types = 10,
// x 1 x 2 = 20.  The depot produces and holds only itself; the fort
// produces and holds the settler.
TEST_F(HandTypes, RolesColonizingAndSiegeWorths)
{
    const int settler = pelko_test::new_utype("settler");
    const int village = pelko_test::new_utype("village");
    const int camp = pelko_test::new_utype("camp");
    const int ruin = pelko_test::new_utype("ruin");
    const int hut = pelko_test::new_utype("hut");
    const int depot = pelko_test::new_utype("depot");
    const int fort = pelko_test::new_utype("fort");
    const int fuel = pelko_test::new_mtype("fuel");
    rec(settler).acp_per_turn = rec(camp).acp_per_turn = rec(hut).acp_per_turn = 2;
    rec(village).advanced = 1;
    rec(village).reach = 3;
    rec(camp).reach = 5;
    rec(ruin).reach = 9;
    rec(village).speed = rec(hut).speed = rec(depot).speed = rec(fort).speed = 0;
    rec(depot).capacity = rec(fort).capacity = 1;
    close(12, 8);
    set("acp-to-create", settler, village, 1);
    set("acp-to-create", settler, camp, 1);
    set("acp-to-create", settler, ruin, 1);
    set("acp-to-create", settler, fort, 1);
    set("acp-to-create", camp, settler, 1);
    set("acp-to-create", hut, settler, 1);
    set("acp-to-create", hut, village, 1);
    set("capture-chance", settler, camp, 50);
    set("capture-chance", settler, ruin, 25);
    set("independent-capture-chance", fort, settler, 10);
    for (int t = 0; t < numutypes; ++t) {
        set("unit-size-as-occupant", t, depot, t == depot ? 1 : 9);
        set("unit-size-as-occupant", t, fort, t == settler ? 1 : 9);
    }
    set("base-production", depot, fuel, 1);
    set("base-production", fort, fuel, 1);
    ai_init_shared();
    struct Case {
        int u;
        int base, base_builder, maker, capturer, colonizer, cw, sw;
    };
    const Case cases[] = {
        {settler, 0, 1, 1, 1, 1, 200, 20}, {village, 0, 0, 0, 0, 0, 0, 0},
        {camp, 0, 0, 1, 0, 0, 20, 0},      {ruin, 0, 0, 0, 0, 0, 0, 0},
        {hut, 0, 0, 1, 0, 0, 0, 0},        {depot, 0, 0, 0, 0, 0, 0, 0},
        {fort, 1, 0, 0, 1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const char *name = u_type_name(c.u);
        EXPECT_EQ(u_is_base(c.u), c.base) << name;
        EXPECT_EQ(u_is_base_builder(c.u), c.base_builder) << name;
        EXPECT_EQ(u_can_make(c.u), c.maker) << name;
        EXPECT_EQ(u_can_capture(c.u), c.capturer) << name;
        EXPECT_EQ(u_colonizer(c.u), c.colonizer) << name;
        EXPECT_EQ(u_colonizer_worth(c.u), c.cw) << name;
        EXPECT_EQ(u_siege_worth(c.u), c.sw) << name;
    }
}

// The table entries of pairs that cannot act, and of a type whose actions
// cost no action points.  Target hp 10, free hp 10.
//   hit: plain has no acp to attack: -9999; free: 50 x 4 / 10 = 20, less
//     9 x (20 x 5 / 10) / 10 = 9: 11.
//   fire: plain cannot fire: -9999; free fires with its hit chance and
//     damage: 50 x 4 / 10 = 20.
//   capture: the larger of the acp to attack and to capture divides;
//     neither: -9999, even for free.  plain (acp 5) on target at 2:
//     5 x 40 / 2 = 100 or 5 x 70 / 2 = 175; on free at 4: 5 x 20 / 4 = 25
//     (no independent chance); target (acp 3) on plain at 1: 3 x 50 = 150.
TEST_F(HandTypes, TableEntriesOfPairsThatCannotAct)
{
    const int plain = pelko_test::new_utype("plain");
    const int free = pelko_test::new_utype("free");
    const int target = pelko_test::new_utype("target");
    rec(plain).acp_per_turn = 5;
    rec(target).acp_per_turn = 3;
    rec(free).acp_independent = 1;
    rec(free).hp_max = rec(target).hp_max = 10;
    close(12, 8);
    for (int u = 0; u < 3; ++u)
        for (int t = 0; t < 3; ++t)
            set("acp-to-attack", u, t, 0);
    struct Entry {
        const char *table;
        int u, t, value;
    };
    const Entry entries[] = {
        {"hit-chance", plain, target, 50},
        {"damage", plain, target, 4},
        {"hit-chance", free, target, 50},
        {"damage", free, target, 4},
        {"hit-chance", target, free, 20},
        {"damage", target, free, 5},
        {"acp-to-capture", plain, target, 2},
        {"capture-chance", plain, target, 40},
        {"independent-capture-chance", plain, target, 70},
        {"acp-to-capture", plain, free, 4},
        {"capture-chance", plain, free, 20},
        {"acp-to-capture", target, plain, 1},
        {"independent-capture-chance", target, plain, 50},
    };
    for (const Entry &e : entries)
        set(e.table, e.u, e.t, e.value);
    ai_init_shared();
    const std::vector<std::vector<int>> hit = {{NO, NO, NO}, {0, 0, 11}, {NO, NO, NO}};
    const std::vector<std::vector<int>> fire = {{NO, NO, NO}, {0, 0, 20}, {NO, NO, NO}};
    const std::vector<std::vector<int>> capture = {{NO, 25, 175}, {NO, NO, NO}, {150, NO, NO}};
    for (int u = 0; u < 3; ++u) {
        EXPECT_EQ(table_row(uu_zz_bhw, u), hit[u]) << u_type_name(u);
        EXPECT_EQ(table_row(uu_zz_bfw, u), fire[u]) << u_type_name(u);
        EXPECT_EQ(table_row(uu_zz_bcw, u), capture[u]) << u_type_name(u);
    }
    EXPECT_EQ(bhw_max, 11);
}

// Worths past the 16 bits of their fields are held at 32767, not wrapped.
// The hoarder (hp and speed 32767) reaches w = 327670 + 32767 x 32767 +
// 32767 x 60 = 1075969979 before step 6, where its 100% capture chance
// against each of 60 types multiplies w by 5/3 each time: held at 2^31 - 1
// from the second type on, whose square root 46340 is stored as 32767.
// The maker, made after it, reads that: 10 + 50 x 32767 + 60 / 10 =
// 1638366 -> 1279.  The brute's offensive worth under model 1 is
// 4000 x 10 x 1 x 100 / 100 = 40000; the grabber's capture worth
// 20000 x 100 / 1.
TEST_F(HandTypes, WorthsPastSixteenBitsAreHeld)
{
    const int hoarder = pelko_test::new_utype("hoarder");
    const int maker = pelko_test::new_utype("maker");
    const int brute = pelko_test::new_utype("brute");
    const int grabber = pelko_test::new_utype("grabber");
    while (numutypes < 60)
        pelko_test::new_utype(("filler" + std::to_string(numutypes)).c_str());
    rec(hoarder).hp_max = rec(hoarder).speed = 32767;
    rec(hoarder).acp_per_turn = 1;
    rec(maker).speed = 0;
    rec(brute).attack = 4000;
    rec(brute).acp_per_turn = 10;
    rec(grabber).acp_per_turn = 20000;
    close(60, 30);
    for (int t = 0; t < numutypes; ++t)
        set("capture-chance", hoarder, t, 100);
    set("acp-to-create", maker, hoarder, 1);
    set("capture-chance", grabber, brute, 100);
    set_g_combat_model(1);
    ai_init_shared();
    EXPECT_EQ(u_bw(hoarder), 32767);
    EXPECT_EQ(u_bw(maker), 1279);
    EXPECT_EQ(u_offensive_worth(brute), 32767);
    EXPECT_EQ(uu_zz_bcw(grabber, brute), 32767);
    // 1 x 1 x (100 x 60 / 60)
    EXPECT_EQ(u_siege_worth(hoarder), 100);
    EXPECT_EQ(report_texts(), std::vector<std::string>{});
}

// A negative worth is stored as computed (held at -32768) with its setup
// warning; under model 0 the offensive and defensive worths warn of
// nothing.  Values the module language cannot give are set directly.
//   sapper: attack -4000 x 10 x 1 x 100 / 100 = -40000 under model 1;
//   coward: defend -5 x acp 2; nomad makes the advanced camp of reach -3:
//   100 x 2 x -2 / 10; sieger: range -1 x 2 x (60 / 6); backfirer under
//   model 0: hit 50 x damage 2 held to the camp's 1 hp, over the 6 types
//   it has acp to attack: 8, x 2 x -1 x 100 / 100.  The coward under
//   model 0: every type may attack it and none hurts it: 100 x 1 hp,
//   x 2 / 10 = 20.
TEST_F(HandTypes, NegativeWorthsAreStoredAndReported)
{
    const int sapper = pelko_test::new_utype("sapper");
    const int coward = pelko_test::new_utype("coward");
    const int nomad = pelko_test::new_utype("nomad");
    const int camp = pelko_test::new_utype("camp");
    const int sieger = pelko_test::new_utype("sieger");
    const int backfirer = pelko_test::new_utype("backfirer");
    rec(sapper).attack = -4000;
    rec(sapper).acp_per_turn = 10;
    rec(coward).defend = -5;
    rec(coward).acp_per_turn = 2;
    rec(nomad).acp_per_turn = 2;
    rec(camp).advanced = 1;
    rec(camp).reach = -3;
    rec(camp).speed = 0;
    rec(sieger).range = -1;
    rec(sieger).acp_per_turn = 2;
    rec(backfirer).range = -1;
    rec(backfirer).acp_per_turn = 2;
    close(12, 8);
    set("acp-to-create", nomad, camp, 1);
    set("capture-chance", sieger, camp, 60);
    set("hit-chance", backfirer, camp, 50);
    set("damage", backfirer, camp, 2);
    struct Case {
        int model;
        int sapper_ow, coward_dw, nomad_cw, sieger_sw, backfirer_ow;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {1, -32768, -10, -40, -20, 0,
         {"sapper has negative offensive worth", "coward has negative defensive worth",
          "nomad has negative colonizer worth", "sieger has negative siege worth"}},
        {0, 0, 20, -40, -20, -16,
         {"nomad has negative colonizer worth", "sieger has negative siege worth"}},
    };
    for (const Case &c : cases) {
        set_g_combat_model(c.model);
        headless::clear();
        ai_init_shared();
        EXPECT_EQ(u_offensive_worth(sapper), c.sapper_ow) << c.model;
        EXPECT_EQ(u_defensive_worth(coward), c.coward_dw) << c.model;
        EXPECT_EQ(u_colonizer_worth(nomad), c.nomad_cw) << c.model;
        EXPECT_EQ(u_siege_worth(sieger), c.sieger_sw) << c.model;
        EXPECT_EQ(u_offensive_worth(backfirer), c.backfirer_ow) << c.model;
        EXPECT_EQ(report_texts(), c.warnings) << c.model;
    }
}

// The final set-up computes the worths over whatever the types held.
TEST_F(WorthsGame, FinalInitComputesTheWorths)
{
    load_game(0);
    utypes[soldier].zz_ow = 999;
    utypes[city].facility = 0;
    final_init();
    expect_worths(soldier, {23, 270, 82, 18, 90, 0, 1, 21}, "soldier");
    expect_worths(city, {37, 0, 193, 0, 0, 1, 1, 0}, "city");
    EXPECT_EQ(u_facility(city), 1);
    EXPECT_EQ(uu_zz_bfw(ship, plane), 20);
    EXPECT_EQ(bhw_max, 24);
}

// A second game in the same process starts from no tables and a bhw_max of
// 0: a and b (hp 1 and 10), a hitting b half the time for 1.
//   (a, b): 50 x 1 / 10 = 5; (b, a): 0 - 9 x 5 / 10 = -4.
TEST_F(WorthsGame, ASecondGameStartsAfresh)
{
    load_game(0);
    ai_init_shared();
    ASSERT_EQ(bhw_max, 24);
    reset_engine();
    pelko_test::start_bare_engine();
    const int a = pelko_test::new_utype("a");
    const int b = pelko_test::new_utype("b");
    utypes[b].hp_max = 10;
    pelko_test::close_types();
    ASSERT_TRUE(set_area_shape(12, 8, 0));
    pelko_test::set_table("hit-chance", a, b, 50);
    pelko_test::set_table("damage", a, b, 1);
    headless::clear();
    ai_init_shared();
    EXPECT_EQ(bhw_max, 5);
    EXPECT_EQ(table_row(uu_zz_bhw, a), (std::vector<int>{0, 5}));
    EXPECT_EQ(table_row(uu_zz_bhw, b), (std::vector<int>{-4, 0}));
    EXPECT_EQ(table_row(uu_zz_btw, a), (std::vector<int>{0, 0}));
    EXPECT_EQ(report_texts(), std::vector<std::string>{});
}

}  // namespace
