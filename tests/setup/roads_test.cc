// Roads: when the method has nothing to lay, how many edge roads it lays and
// what it draws for them, the walk of one road piece by piece, the order of
// two candidate directions, the knowledge a pair of units needs, spurs, the
// unit pairs against a plain loop over every pair, and the digests of whole
// road networks.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/limits.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "headless/digest.h"
#include "headless/frontend.h"
#include "setup/mkroads.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

using pelko_test::set_table;
using pelko_test::ttype_named;
using pelko_test::utype_named;

// Fixture whose helpers work on the engine's global state. A test calls world_of first, because
// place() and road() look types up by name in the loaded module.
class RoadsTest : public pelko_test::EngineTest {
  protected:
    // The tests write to global tables, unit types and settings, so the engine is reset after each
    // of them.
    void TearDown() override { reset_engine(); }

    // Loads the module and gives it an area of plains, wrapping when asked.
    static void world_of(const char *module, int width, int height, bool wrap)
    {
        modtest::load_checked_module(module);
        // The wrap is asked for by a circumference equal to the width and is off at 0. It is set
        // before the area gets its shape.
        world.circumference = wrap ? width : 0;
        // A fatal assertion in a helper ends the helper alone, so the calling test still runs on
        // after a failure here.
        ASSERT_EQ(set_area_shape(width, height, 1), 1);
        pelko_test::fill_terrain(ttype_named("plains"));
        headless::clear();
    }

    static a_unit *place(const char *type, int side, int x, int y)
    {
        return pelko_test::place_acting(utype_named(type), side_n(side), x, y, 0);
    }

    static int road() { return ttype_named("road"); }

    // Each cell with the road, and its edge bits, column by column.
    static std::string roads()
    {
        std::string all;
        // A missing layer and a layer without roads must read differently: "no layer" for the
        // first, an empty string for the second.
        if (!aux_terrain_defined(road()))
            return "no layer";
        // The columns are the outer loop, so a road from (2, 3) to (4, 3) reads "2,3:2 3,3:18
        // 4,3:16 ".
        for (int x = 0; x < area.width; ++x)
            for (int y = 0; y < area.height; ++y)
                if (in_area(x, y) && aux_terrain_at(x, y, road()) != 0)
                    all += std::to_string(x) + "," + std::to_string(y) + ":"
                           + std::to_string(aux_terrain_at(x, y, road())) + " ";
        return all;
    }

    // Draws made by fn.
    static uint64_t draws_of(const std::function<void()> &fn)
    {
        // The result is the difference of the global counter, so fn must not set that counter
        // itself.
        uint64_t before = random_draws;
        fn();
        return random_draws - before;
    }
};

// Bits of the edges toward NE, E, SE, SW, W and NW.
constexpr int NE = 1, E = 2, SW = 8, W = 16;

void place_acting_town(int x, int y)
{
    pelko_test::place_acting(utype_named("town"), side_n(1), x, y, 0);
}

bool road_on_row(int y)
{
    // One road cell in any column is enough, so a spur may wander sideways and still be found.
    for (int x = 0; x < area.width; ++x)
        if (cell_has_road(x, y))
            return true;
    return false;
}

TEST_F(RoadsTest, NothingToLayMakesNoLayer)
{
    struct row {
        const char *what;
        const char *module;
        bool module_layer;  // the module made the road's layer itself
        bool no_unit_roads;
    };
    const std::vector<row> rows = {
        {"no connection is a road", "roads-none.g", false, false},
        {"the module made the road's layer", "roads-world.g", true, false},
        {"no unit type calls for roads and no edge roads, though forts lay spurs",
         "roads-world.g", false, true},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        world_of(r.module, 12, 7, true);
        const int town = utype_named("town");
        if (r.module_layer)
            allocate_area_aux_terrain(road());
        // Takes away the chances of roads toward a town but leaves the fort type's spur chance as
        // it is: spurs alone do not count as something to lay.
        if (r.no_unit_roads) {
            set_table("road-chance", town, town, 0);
            set_table("road-chance", utype_named("village"), town, 0);
        }
        // Two acting towns of one side on one row are a pair a road could join, so an empty result
        // does not come from a lack of units.
        for (int x : {3, 8})
            pelko_test::place_acting(town, side_n(1), x, 3, 0);
        init_xrandom(1);
        EXPECT_EQ(draws_of([] { EXPECT_EQ(make_roads(0, 0), 0); }), 0u);
        // The road is looked up for the row with a layer only. In the other rows the type chosen
        // here has no effect, since the expected value below is false for each type.
        const int t = ttype_named(r.module_layer ? "road" : "plains");
        for (int other = 0; other < numttypes; ++other)
            EXPECT_EQ(aux_terrain_defined(other), other == t && r.module_layer) << other;
        if (r.module_layer) {
            EXPECT_EQ(roads(), "");
        }
    }
}

// On a wrapping area three rows high every edge road runs along the one
// interior row with no choice and no chance to draw, so its only draws are
// the two of each edge point.
TEST_F(RoadsTest, EdgeRoadCountFromDensity)
{
    struct row {
        int density;
        int64_t roads;
    };
    // 2 x (4 + 3) x density / 10000, at least 1; past 2^31 in the product
    // too; past the budget only the budget's worth.
    const std::vector<row> rows = {
        {1, 1},       {714, 1},           {715, 1},
        {5000, 7},    {10000, 14},        {160000000, 224000},
        {2000000000, max_edge_roads},
    };
    // With the sum 2 x (4 + 3) = 14, density 714 gives 9996 / 10000 = 0, raised to 1, and 715
    // gives 10010 / 10000 = 1. Density 160000000 gives a product of 2240000000, past 2^31, and so
    // 224000 roads. Density 2000000000 would give 2800000 and is held to max_edge_roads.
    for (const row &r : rows) {
        SCOPED_TRACE(r.density);
        world_of("roads-world.g", 4, 3, true);
        set_g_edge_road_density(r.density);
        init_xrandom(11);
        uint64_t draws = draws_of([] { EXPECT_EQ(make_roads(0, 0), 1); });
        // Two edge points with two draws each make four draws a road, so 7 roads take 28. No units
        // are placed, so pairs and spurs add none.
        EXPECT_EQ(draws, static_cast<uint64_t>(4 * r.roads));
        // A report is expected only where the budget cuts the count; 224000 roads must still pass
        // without one.
        const bool warned = !modtest::report_texts().empty();
        EXPECT_EQ(warned, r.roads == max_edge_roads);
    }
}

TEST_F(RoadsTest, EdgeCellWithoutInteriorNeighbourGetsNoRoadButDrawsItsPoints)
{
    // A hexagon 3 wide and 5 high has one interior cell, (1, 2).
    world_of("roads-world.g", 3, 5, false);
    struct row {
        int x, y, found, ix, iy;
    };
    // The tips (2, 0) and (0, 4) lie two rows from (1, 2) and so do not touch it. The other three
    // cells do: (1, 1) by its NE edge, (2, 1) by NW and (0, 3) by SE.
    for (const row &r : std::vector<row>{{2, 0, 0, 0, 0}, {1, 1, 1, 1, 2}, {2, 1, 1, 1, 2}, {0, 3, 1, 1, 2},
                                         {0, 4, 0, 0, 0}}) {
        int ix = -1, iy = -1;
        EXPECT_EQ(inset_edge_point(r.x, r.y, &ix, &iy), r.found) << r.x << "," << r.y;
        if (r.found) {
            EXPECT_EQ(std::to_string(ix) + "," + std::to_string(iy),
                      std::to_string(r.ix) + "," + std::to_string(r.iy));
        }
    }
    // 2 x 8 x 10000 / 10000 = 16 roads: their points alone make the draws.
    set_g_edge_road_density(10000);
    init_xrandom(5);
    int without = 0;
    // Replays the points make_roads will draw from the same seed, 16 roads with two ends each, and
    // counts those that fall on a tip.
    const uint64_t points = draws_of([&without] {
        for (int i = 0; i < 32; ++i) {
            int x = 0, y = 0, ix, iy;
            random_edge_point(&x, &y);
            without += inset_edge_point(x, y, &ix, &iy) == 0;
        }
    });
    // Without at least one such point the comparison below would not cover the case the test is
    // named for.
    EXPECT_GT(without, 0);
    init_xrandom(5);
    // Equal counts show that a road given up for want of an inset cell still draws both its
    // points. A road that has both insets starts and ends at (1, 2), so it leaves no mark either.
    EXPECT_EQ(draws_of([] { EXPECT_EQ(make_roads(0, 0), 1); }), points);
    EXPECT_EQ(roads(), "");
}

TEST_F(RoadsTest, RoadWalksToItsGoalAndEndsWhereItMeetsARoad)
{
    world_of("roads-world.g", 12, 7, true);
    // The test calls the walk directly instead of through make_roads, so it has to do the
    // preparation itself.
    ASSERT_EQ(begin_roads(), 1);
    init_xrandom(3);
    // Straight east: one candidate a step, every piece at 100: no draw.
    EXPECT_EQ(draws_of([] { lay_road(2, 3, 8, 3); }), 0u);
    // The two ends carry one edge bit, E = 2 and W = 16, and each cell between them carries both,
    // 18.
    std::string row3 = "2,3:" + std::to_string(E) + " ";
    for (int x = 3; x <= 7; ++x)
        row3 += std::to_string(x) + ",3:" + std::to_string(E | W) + " ";
    row3 += "8,3:" + std::to_string(W) + " ";
    EXPECT_EQ(roads(), row3);
    // South-west from (5, 5) toward (5, 1): joined at (5, 3), no farther.
    lay_road(5, 5, 5, 1);
    EXPECT_EQ(aux_terrain_at(5, 5, road()), SW);
    EXPECT_EQ(aux_terrain_at(5, 4, road()), NE | SW);
    // The road cell that was met keeps E and W and gains NE, the edge the new road came in by: 2 +
    // 16 + 1 = 19.
    EXPECT_EQ(aux_terrain_at(5, 3, road()), E | W | NE);
    EXPECT_EQ(aux_terrain_at(5, 2, road()), 0);
    EXPECT_EQ(aux_terrain_at(5, 1, road()), 0);
    // Sea is never entered: the road stops before it.
    const int sea = ttype_named("sea");
    for (int y = 0; y < area.height; ++y)
        set_terrain_at(10, y, sea);
    // Directions are numbered 0 to 5 in the order of the edge bits, so 1 is E, into the sea at
    // (10, 5), and 4 is W, back over plains.
    EXPECT_EQ(road_dir_allowed(9, 5, 1), 0);
    EXPECT_EQ(road_dir_allowed(9, 5, 4), 1);
    lay_road(8, 5, 11, 5);
    // Only the piece from (8, 5) is there. The last cell must not show an edge toward the sea it
    // could not enter.
    EXPECT_EQ(aux_terrain_at(9, 5, road()), W);
    EXPECT_EQ(aux_terrain_at(10, 5, road()), 0);
}

TEST_F(RoadsTest, PieceChanceAndWhatOverridesIt)
{
    struct row {
        const char *what;
        int chance;          // plains into hills
        const char *unit;    // standing on the hills cell, or null
        bool road_there;
        // What lay_road_step returns: 0 when no piece is laid, 1 when one is laid, and -1 when one
        // is laid and the road ends there.
        int answer;
        uint64_t draws;
    };
    // A chance of 0 is refused before any draw, and not even a town overrides it. A chance of 1 is
    // drawn first, and only after it fails do a road or a road builder on the next cell count,
    // which is why those rows still show one draw.
    const std::vector<row> rows = {
        {"forbidden even into a road builder", 0, "town", false, 0, 0},
        {"a failed chance into nothing", 1, nullptr, false, 0, 1},
        {"a failed chance into a unit that builds no roads", 1, "farm", false, 0, 1},
        {"a failed chance into a road builder", 1, "town", false, 1, 1},
        {"a failed chance onto a road ends the road", 1, nullptr, true, -1, 1},
        {"a sure chance draws nothing", 100, nullptr, false, 1, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        world_of("roads-world.g", 12, 7, true);
        const int plains = ttype_named("plains"), hills = ttype_named("hills");
        set_terrain_at(6, 3, hills);
        set_table("road-into-chance", plains, hills, r.chance);
        if (r.unit != nullptr)
            place(r.unit, 2, 6, 3);
        ASSERT_EQ(begin_roads(), 1);
        // The road already there leaves (6, 3) eastward, away from (5, 3), so the E bit checked on
        // (5, 3) below can only come from the step itself.
        if (r.road_there)
            set_connection_at(6, 3, 1, road(), 1);
        // With this seed a chance of 1 fails.
        init_xrandom(1);
        int answer = 9;
        EXPECT_EQ(draws_of([&] { answer = lay_road_step(5, 3, 1); }), r.draws);
        EXPECT_EQ(answer, r.answer);
        EXPECT_EQ((aux_terrain_at(5, 3, road()) & E) != 0, r.answer != 0);
    }
}

TEST_F(RoadsTest, TwoCandidatesOrderedByRoadUnitScoreThenCoin)
{
    struct row {
        const char *what;
        // Run after the world is built and the goal is set, since it changes cells and places
        // units in that world.
        std::function<void()> setup;
        int first;          // the direction put first, -1: the coin decides
        uint64_t draws;
    };
    // Candidates NE (to 5,4) and E (to 6,3) from (5,3).
    const std::vector<row> rows = {
        {"a road beats no road", [] { set_connection_at(6, 3, 1, road(), 1); }, 1, 0},
        {"a road builder beats none", [] { place_acting_town(5, 4); }, 0, 0},
        {"a road beats a road builder",
         [] {
             // Sets the two rules against each other: the builder stands on the E candidate and
             // the road on the NE one, and NE has to win.
             place_acting_town(6, 3);
             set_connection_at(5, 4, 0, road(), 1);
         },
         0, 0},
        {"the higher score", [] { set_terrain_at(6, 3, ttype_named("hills")); }, 0, 0},
        {"equal scores: a coin",
         [] {
             const int hills = ttype_named("hills");
             set_terrain_at(6, 3, hills);
             set_terrain_at(5, 4, hills);
         },
         -1, 1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        world_of("roads-world.g", 12, 7, true);
        const int plains = ttype_named("plains"), hills = ttype_named("hills");
        // Into hills 50 and out of them nothing: a hills cell scores 50.
        set_table("road-into-chance", plains, hills, 50);
        // With nothing to gain beyond the hills, the hills cell stays at 50 and falls behind the
        // plains cell. Hence the row with hills to the east expects NE, direction 0, first.
        set_table("road-into-chance", hills, plains, 0);
        set_table("road-into-chance", hills, hills, 0);
        ASSERT_EQ(begin_roads(), 1);
        lay_road(9, 5, 9, 5);  // only sets the goal
        r.setup();
        init_xrandom(2);
        int dirs[2] = {0, 1};
        // Both directions must be kept, hence the answer 2. They go in as 0, 1, so a row that
        // expects 1 first needs a real swap.
        EXPECT_EQ(draws_of([&dirs] { EXPECT_EQ(order_road_dirs(5, 3, dirs, 2), 2); }), r.draws);
        if (r.first >= 0) {
            EXPECT_EQ(dirs[0], r.first);
        } else {
            // Either order is right after a coin; the sum of 1 shows that both directions are
            // still there and neither was doubled.
            EXPECT_EQ(dirs[0] + dirs[1], 1);
        }
    }
}

TEST_F(RoadsTest, UnitPairsNeedSitesKnownBothWays)
{
    struct row {
        const char *what;
        int side2;
        int see_all;
        int people;  // 0: no layer; 1: each unit's cell peopled by the other's side
        bool road;
    };
    const std::vector<row> rows = {
        {"strangers", 2, 0, 0, false},
        {"see-all", 2, 1, 0, true},
        {"the same side", 1, 0, 0, true},
        {"each among the other's people", 2, 0, 1, true},
        {"one among the other's people", 2, 0, 2, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        world_of("roads-world.g", 12, 7, true);
        set_g_see_all(r.see_all);
        a_unit *a = place("town", 1, 2, 3);
        a_unit *b = place("town", r.side2, 8, 3);
        if (r.people) {
            allocate_area_people_sides();
            set_people_side_at(2, 3, r.side2);
            // The first town's cell is peopled by side2 in both cases, while the second town's
            // cell gets side 1 only when people is 1. With 2 the second town knows the first but
            // not the other way round.
            set_people_side_at(8, 3, r.people == 1 ? 1 : r.side2);
        }
        // The first argument is the unit that knows, the second the one whose site is known. The
        // check is kept to strangers without see-all, where people alone decide.
        if (r.side2 == 2 && !r.see_all) {
            EXPECT_EQ(unit_site_known(a, b) != 0, r.people == 1);
            EXPECT_EQ(unit_site_known(b, a) != 0, r.people != 0);
        }
        EXPECT_EQ(make_roads(0, 0), 1);
        // The towns stand at x 2 and 8 on one row, so a road between them has to pass (5, 3).
        EXPECT_EQ(cell_has_road(5, 3) != 0, r.road);
    }
}

TEST_F(RoadsTest, SpursOnlyFromUnitsOffTheRoads)
{
    struct row {
        const char *what;
        int fx, fy;        // the fort's cell
        int range;
        uint64_t draws;    // the spur's chance, the search's turn and one per ring
        bool spur;
    };
    // The towns' road runs along row 3 from x 2 to 8.
    const std::vector<row> rows = {
        {"on the road", 5, 3, 6, 0, false},
        {"three cells off, in range", 5, 6, 6, 1 + 1 + 3, true},
        {"three cells off, out of range", 5, 6, 2, 1 + 1 + 2, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        world_of("roads-world.g", 12, 9, true);
        const int fort = utype_named("fort");
        // 99 rather than 100, because a sure chance makes no draw and the counts above include one
        // for the spur's chance.
        utypes[fort].spur_chance = 99;
        utypes[fort].spur_range = static_cast<decltype(utypes[fort].spur_range)>(r.range);
        place("town", 1, 2, 3);
        place("town", 1, 8, 3);
        place("fort", 1, r.fx, r.fy);
        // The fort at (5, 6) is three rings from row 3. Range 6 finds the road at the third ring,
        // 1 + 1 + 3 = 5 draws; range 2 gives up after the second, 1 + 1 + 2 = 4.
        init_xrandom(4);
        EXPECT_EQ(draws_of([] { EXPECT_EQ(make_roads(0, 0), 1); }), r.draws);
        // A fort on row 3 has the towns' road under it without any spur, so that row expects a
        // road as well.
        EXPECT_EQ(cell_has_road(r.fx, r.fy) != 0, r.spur || r.fy == 3);
        EXPECT_EQ(road_on_row(4), r.spur);
        EXPECT_EQ(road_on_row(5), r.spur);
    }
}

// A world of every unit type on mixed terrain, with people of both sides.
void build_mixed_world(int seed, bool wrap = false)
{
    modtest::load_checked_module("roads-world.g");
    world.circumference = wrap ? 40 : 0;
    ASSERT_EQ(set_area_shape(40, 24, 1), 1);
    const int plains = ttype_named("plains"), hills = ttype_named("hills"),
              sea = ttype_named("sea");
    // Chances strictly between 0 and 100 make the walks and the pairs use the generator, so a
    // change in their order shows up in the draws.
    set_table("road-into-chance", plains, hills, 70);
    set_table("road-into-chance", hills, plains, 90);
    set_table("road-chance", utype_named("town"), utype_named("village"), 40);
    set_table("road-chance", utype_named("fort"), utype_named("farm"), 25);
    pelko_test::fill_terrain(plains);
    allocate_area_people_sides();
    // The whole world follows from this seed. Adding, dropping or reordering a draw below gives
    // other worlds and so changes the digests expected in SameSeedSameNetwork.
    init_xrandom(seed);
    for (int x = 0; x < area.width; ++x) {
        for (int y = 0; y < area.height; ++y) {
            if (!in_area(x, y))
                continue;
            const int roll = xrandom(10);
            // Of ten rolls, 0 to 5 give plains, 6 to 8 hills and 9 sea.
            set_terrain_at(x, y, roll < 6 ? plains : roll < 9 ? hills : sea);
            const int people = xrandom(3);
            set_people_side_at(x, y, people == 0 ? NOSIDE_CELL : people);
        }
    }
    const char *types[] = {"town", "village", "farm", "fort"};
    for (int i = 0; i < 36; ++i) {
        const char *type = types[xrandom(4)];
        const int side = 1 + xrandom(2);
        int x = 0, y = 0;
        // Points are drawn again until one is inside the area and empty, so no two units share a
        // cell and the number of draws depends on the seed.
        while (!inside_area(x, y) || unit_at(x, y) != nullptr)
            random_point(&x, &y);
        // Roads never enter the sea, so a unit left on a sea cell could not be reached by one.
        if (terrain_at(x, y) == sea)
            set_terrain_at(x, y, plains);
        pelko_test::place_acting(utype_named(type), side_n(side), x, y, 0);
    }
    headless::clear();
}

TEST_F(RoadsTest, UnitPairsByTypeEqualEveryPairInListOrder)
{
    for (int seed : {1, 2, 3}) {
        SCOPED_TRACE(seed);
        build_mixed_world(seed);
        ASSERT_EQ(begin_roads(), 1);
        // Both runs are seeded again after the world is built, so that they lay their roads from
        // the same generator state.
        init_xrandom(100 + seed);
        const uint64_t grouped_draws = draws_of(lay_unit_to_unit_roads);
        const std::string grouped = roads();

        // The second run needs a bare world: a walk ends where it meets a road, so roads left from
        // the first run would change it.
        reset_engine();
        build_mixed_world(seed);
        ASSERT_EQ(begin_roads(), 1);
        init_xrandom(100 + seed);
        const uint64_t plain_draws = draws_of([] {
            for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next) {
                // A unit is worth the inner loop if its type has a chance of a road to the edge or
                // to at least one type.
                bool flag = u_road_to_edge_chance(u->type) > 0;
                for (int t = 0; t < numutypes; ++t)
                    flag = flag || uu_road_chance(u->type, t) > 0;
                if (!in_play(u) || !flag)
                    continue;
                // Starts from the head of the list again, so a pair is tried once from each of its
                // two units, with the chance for that direction.
                for (a_unit *v = unitlist; v != nullptr; v = v->unitlist_next) {
                    if (v == u || !in_play(v))
                        continue;
                    // The knowledge test stands before the chance, so a pair that fails it draws
                    // nothing. Swapping the two would change the draw count.
                    if ((g_see_all() || u->side == v->side
                         || (unit_site_known(u, v) && unit_site_known(v, u)))
                        && probability(uu_road_chance(u->type, v->type)))
                        lay_road(u->x, u->y, v->x, v->y);
                }
            }
        });
        // Guards against a world so poor in pairs that the two equalities below would hold with
        // hardly anything compared.
        EXPECT_GT(plain_draws, 10u);
        EXPECT_EQ(grouped_draws, plain_draws);
        EXPECT_EQ(grouped, roads());
        reset_engine();
    }
}

uint64_t road_digest()
{
    headless::fnv1a digest;
    const int road = ttype_named("road");
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y)
            digest.add(aux_terrain_at(x, y, road));
    // The draw count is part of the digest, so a change that leaves the same roads but uses the
    // generator differently is noticed too.
    digest.add(static_cast<int64_t>(random_draws));
    return digest.value;
}

TEST_F(RoadsTest, SameSeedSameNetwork)
{
    struct row {
        bool wrap;
        uint64_t digest;
    };
    // These values hold for world seed 9, road seed 77, density 300 and edge chance 20 together;
    // changing one of them calls for new digests.
    for (const row &r : std::vector<row>{{false, 9740673974242991484ull}, {true, 35316294105937147ull}}) {
        SCOPED_TRACE(r.wrap);
        std::vector<uint64_t> digests;
        for (int run = 0; run < 2; ++run) {
            reset_engine();
            build_mixed_world(9, r.wrap);
            // 2 x (40 + 24) x 300 / 10000 = 3.84, so three edge roads come from the density.
            set_g_edge_road_density(300);
            for (int u = 0; u < numutypes; ++u)
                utypes[u].road_to_edge_chance = 20;
            init_xrandom(77);
            // Drops the draws spent on building the world, so the digest counts those of
            // make_roads alone.
            random_draws = 0;
            EXPECT_EQ(make_roads(0, 0), 1);
            int cells = 0;
            for (int x = 0; x < area.width; ++x)
                for (int y = 0; y < area.height; ++y)
                    cells += cell_has_road(x, y);
            EXPECT_GT(cells, 100);
            digests.push_back(road_digest());
        }
        // Comparing the two runs first tells a result that varies between runs from one that is
        // steady but differs from the recorded digest.
        EXPECT_EQ(digests[0], digests[1]);
        EXPECT_EQ(digests[0], r.digest);
    }
}

}  // namespace
