// Rivers: sources drawn cell by cell, border rivers down the lowest
// corners, connection rivers downhill or by weighted steps, sinks and the
// clearing of liquid cells.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/types.h"
#include "core/util.h"
#include "setup/mkrivers.h"
#include "tests/setup/synth_support.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

using synthtest::for_interior;

class RiversTest : public pelko_test::EngineTest {
  protected:
    void TearDown() override { reset_engine(); }
};

// Types of rivers-land, in their order.
enum { land, spring, lake, marsh, stream, creek, hedge };

// The module on a width x height area of land, with elevations when asked:
// a slope falling eastward by 3 a column and southward by 1 a row, so
// that no two neighbours share an elevation.
void land_area(int width, int height, bool wrap, bool elevations)
{
    synthtest::load_on_area("rivers-land", width, height, wrap);
    pelko_test::fill_terrain(land);
    if (elevations) {
        allocate_area_elevations();
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                if (in_area(x, y))
                    set_elev_at(x, y, 1000 - 3 * x - y);
    }
}

int river_edges(int t)
{
    int n = 0;
    for_interior([&](int x, int y) {
        for (int d = 0; d < NUMDIRS; ++d)
            n += (aux_terrain_at(x, y, t) >> d) & 1;
    });
    return n;
}

// Whether rivers are made: no chance anywhere yields 0 and no layer;
// border rivers without elevations still answer 1 but lay nothing.
TEST_F(RiversTest, WithoutChancesOrElevationsNothingIsLaid)
{
    struct case_t {
        const char *what;
        int chance;
        bool elevations;
        int result;
        bool stream_layer, creek_layer;
    } cases[] = {
        {"no chance", 0, true, 0, false, false},
        {"no elevations", 10000, false, 1, false, true},
        {"both", 10000, true, 1, true, true},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.what);
        land_area(12, 10, false, c.elevations);
        ttypes[land].river_chance = static_cast<int16_t>(c.chance);
        init_xrandom(4);
        EXPECT_EQ(make_rivers(0, 0), c.result);
        EXPECT_EQ(aux_terrain_defined(stream), c.stream_layer);
        EXPECT_EQ(aux_terrain_defined(creek), c.creek_layer);
        // Not a river type: never given a layer.
        EXPECT_FALSE(aux_terrain_defined(hedge));
    }
}

// A river type whose layer the module gave is left alone.
TEST_F(RiversTest, ARiverLayerAlreadyThereIsLeftAlone)
{
    land_area(12, 10, false, true);
    ttypes[land].river_chance = 10000;
    set_border_at(5, 5, 0, stream, 1);
    init_xrandom(4);
    EXPECT_EQ(make_rivers(0, 0), 1);
    EXPECT_EQ(river_edges(stream), 2);
    EXPECT_GT(river_edges(creek), 0);
}

// Sources: border rivers draw xrandom(10000) at every interior cell and
// start below the chance; connection rivers draw probability(chance / 100),
// so a chance of 50 starts border rivers but never a connection river.
// Border rivers draw nothing else.
TEST_F(RiversTest, SourcesAreDrawnByEachKindsOwnRule)
{
    land_area(60, 40, false, true);
    ttypes[land].river_chance = 50;
    init_xrandom(12);
    const uint64_t before = random_draws;
    ASSERT_EQ(make_rivers(0, 0), 1);
    const uint64_t draws = random_draws - before;
    const int64_t sources = river_sources;
    init_xrandom(12);
    int64_t want = 0;
    for_interior([&](int, int) { want += xrandom(10000) < 50 ? 1 : 0; });
    EXPECT_GT(want, 0);
    EXPECT_EQ(sources, want);
    EXPECT_EQ(draws, static_cast<uint64_t>(synthtest::interior_count()));
    EXPECT_GT(river_edges(stream), 0);
    EXPECT_EQ(river_edges(creek), 0);
}

// The corner heights and the checks on one edge, on the slope.
TEST_F(RiversTest, CornersAndEdgeChecks)
{
    land_area(12, 10, false, true);
    const int x = 5, y = 5;
    for (int d = 0; d < NUMDIRS; ++d) {
        int ax, ay, bx, by;
        point_in_dir(x, y, d, &ax, &ay);
        point_in_dir(x, y, (d + 1) % NUMDIRS, &bx, &by);
        EXPECT_EQ(elevation_in_dir(x, y, d), elev_at(ax, ay)) << d;
        EXPECT_EQ(edge_elevation(x, y, d),
                  std::min({elev_at(x, y), elev_at(ax, ay), elev_at(bx, by)}))
            << d;
    }
    // Outside the area every height counts as 0.
    EXPECT_EQ(elevation_in_dir(0, 0, 3), 0);
    EXPECT_EQ(edge_elevation(-5, 3, 0), 0);
    // "adjacent-terrain-effect" of the cell's and the neighbour's terrain
    // toward the river must both be below 0.
    set_terrain_at(6, 5, marsh);
    struct case_t {
        int land_effect, marsh_effect;
        int toward_marsh, toward_land;
    } cases[] = {
        {-1, -1, 1, 1},
        {0, -1, 0, 0},
        {-1, 0, 0, 1},
        {-1, 5, 0, 1},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(testing::Message() << c.land_effect << " " << c.marsh_effect);
        pelko_test::set_table("adjacent-terrain-effect", land, stream, c.land_effect);
        pelko_test::set_table("adjacent-terrain-effect", marsh, stream, c.marsh_effect);
        EXPECT_EQ(river_border_allowed(x, y, 1, stream), c.toward_marsh);
        EXPECT_EQ(river_border_allowed(x, y, 3, stream), c.toward_land);
    }
    // No neighbour beyond the edge of the area.
    EXPECT_EQ(river_border_allowed(0, 0, 3, stream), 0);
}

// One river edge: laid between land cells; beside liquid the river meets
// it, lays nothing and lays nothing more until the next source.
TEST_F(RiversTest, LayingStopsForGoodAtLiquid)
{
    struct case_t {
        bool met_before, cell_liquid, neighbour_liquid;
        bool laid, met_after;
    } cases[] = {
        {false, false, false, true, false},
        {false, true, false, false, true},
        {false, false, true, false, true},
        {true, false, false, false, true},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(testing::Message() << c.met_before << c.cell_liquid << c.neighbour_liquid);
        land_area(12, 10, false, true);
        allocate_area_aux_terrain(stream);
        if (c.cell_liquid)
            set_terrain_at(5, 5, lake);
        if (c.neighbour_liquid)
            set_terrain_at(6, 5, lake);
        river_met_liquid = c.met_before;
        lay_river_border(5, 5, 1, stream);
        EXPECT_EQ(aux_terrain_at(5, 5, stream), c.laid ? 2 : 0);
        EXPECT_EQ(aux_terrain_at(6, 5, stream), c.laid ? 16 : 0);
        EXPECT_EQ(river_met_liquid != 0, c.met_after);
    }
}

// Border rivers from every cell of a slope with a lake: no river edge is
// left on a liquid cell, and the river runs along edges only, downhill:
// every laid edge ends at a corner no higher than where its river began.
TEST_F(RiversTest, BorderRiversLeaveNoEdgeOnLiquidCells)
{
    for (bool wrap : {false, true}) {
        SCOPED_TRACE(wrap ? "wrapping" : "hexagonal");
        land_area(30, 20, wrap, true);
        for (int x = 20; x < 26; ++x)
            for (int y = 6; y < 12; ++y)
                if (inside_area(x, y))
                    set_terrain_at(x, y, lake);
        ttypes[land].river_chance = 300;
        init_xrandom(31);
        ASSERT_EQ(make_rivers(0, 0), 1);
        EXPECT_GT(river_edges(stream), 0);
        for_interior([&](int x, int y) {
            if (t_liquid(terrain_at(x, y))) {
                EXPECT_EQ(aux_terrain_at(x, y, stream), 0) << x << "," << y;
            }
        });
    }
}

// A pit: the river from a spring beside it runs around it, always along
// the lowest corners, until it meets its own first edge; the pit, enclosed
// on all six edges, becomes the sink terrain.
TEST_F(RiversTest, ARiverAroundAPitClosesAndMakesASink)
{
    land_area(12, 10, false, true);
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 10; ++y)
            if (in_area(x, y))
                set_elev_at(x, y, 100);
    set_elev_at(5, 5, 0);
    set_terrain_at(5, 4, spring);
    set_g_river_sink_terrain(marsh);
    headless::clear();
    init_xrandom(2);
    ASSERT_EQ(make_rivers(0, 0), 1);
    // One source for each river type.
    EXPECT_EQ(river_sources, 2);
    EXPECT_EQ(modtest::joined_reports(), "");
    EXPECT_EQ(aux_terrain_at(5, 5, stream), 63);
    EXPECT_EQ(river_edges(stream), 6 * 2);
    EXPECT_EQ(terrain_at(5, 5), marsh);
    // The connection river runs down into the pit and ends there.
    EXPECT_EQ(aux_terrain_at(5, 4, creek), 1);
    EXPECT_EQ(aux_terrain_at(5, 5, creek), 8);
}

// Sinks: an interior cell without units that has the river on all six
// edges becomes "river-sink-terrain"; one with a unit or a gap does not,
// nor does anything when the value names no terrain type (with a warning).
TEST_F(RiversTest, CellsEnclosedByRiverBecomeTheSinkTerrain)
{
    struct case_t {
        const char *what;
        int sink;
        int edges;
        bool unit;
        int terrain;
        const char *warning;
    } cases[] = {
        {"enclosed", marsh, 6, false, marsh, nullptr},
        {"a gap", marsh, 5, false, land, nullptr},
        {"a unit", marsh, 6, true, land, nullptr},
        {"no sink", -1, 6, false, land, nullptr},
        {"no such type", 99, 6, false, land, "river-sink-terrain"},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.what);
        land_area(12, 10, false, true);
        set_g_river_sink_terrain(c.sink);
        for (int d = 0; d < c.edges; ++d)
            set_border_at(5, 5, d, stream, 1);
        if (c.unit) {
            init_sides();
            pelko_test::create_sides(1);
            init_units();
            pelko_test::place_acting(0, indepside, 5, 5, 0);
        }
        headless::clear();
        make_border_rivers(stream);
        EXPECT_EQ(terrain_at(5, 5), c.terrain);
        const std::string reports = modtest::joined_reports();
        if (c.warning != nullptr) {
            EXPECT_NE(reports.find(c.warning), std::string::npos) << reports;
        } else {
            EXPECT_EQ(reports, "");
        }
        // The river stays on the cell's edges.
        EXPECT_EQ(aux_terrain_at(5, 5, stream), (1 << c.edges) - 1);
    }
}

// A liquid cell loses every river edge, with its neighbours' halves.
TEST_F(RiversTest, LiquidCellsAreClearedOfBorderRivers)
{
    land_area(12, 10, false, true);
    set_terrain_at(5, 5, lake);
    for (int d = 0; d < NUMDIRS; ++d)
        set_border_at(5, 5, d, stream, 1);
    set_border_at(3, 3, 1, stream, 1);
    make_border_rivers(stream);
    EXPECT_EQ(aux_terrain_at(5, 5, stream), 0);
    for (int d = 0; d < NUMDIRS; ++d) {
        int nx, ny;
        point_in_dir(5, 5, d, &nx, &ny);
        EXPECT_EQ(aux_terrain_at(nx, ny, stream), 0) << d;
    }
    EXPECT_EQ(aux_terrain_at(3, 3, stream), 2);
}

// A connection river's step without elevations: weights 0 for straight
// back, 1000 into liquid, 10 onto the river, 100 else; the way it came
// times 5 and the two beside it times 4, drawn by select_by_weight.
TEST_F(RiversTest, ConnectionStepsWithoutElevationsAreWeighted)
{
    land_area(12, 10, false, false);
    allocate_area_aux_terrain(creek);
    const int x = 5, y = 5;
    int nx, ny;
    point_in_dir(x, y, 1, &nx, &ny);
    set_terrain_at(nx, ny, lake);
    point_in_dir(x, y, 4, &nx, &ny);
    set_connection_at(nx, ny, 4, creek, 1);
    struct case_t {
        int prev;
        int weights[NUMDIRS];
    } cases[] = {
        {-1, {100, 1000, 100, 100, 10, 100}},
        {0, {500, 4000, 100, 0, 10, 400}},
        {2, {100, 4000, 500, 400, 10, 0}},
        {4, {100, 0, 100, 400, 50, 400}},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.prev);
        for (int seed = 1; seed <= 30; ++seed) {
            init_xrandom(seed);
            const int got = connection_river_step(x, y, c.prev, creek);
            init_xrandom(seed);
            EXPECT_EQ(got, select_by_weight(c.weights, NUMDIRS)) << seed;
            if (c.prev >= 0) {
                EXPECT_NE(got, (c.prev + 3) % NUMDIRS);
            }
        }
    }
}

// With elevations: the lowest neighbour not higher than the cell, the later
// direction winning ties, no draw; none when every neighbour is higher.
TEST_F(RiversTest, ConnectionStepsWithElevationsGoDownhill)
{
    struct case_t {
        int centre;
        int around[NUMDIRS];
        int want;
    } cases[] = {
        {50, {60, 40, 45, 40, 70, 80}, 3},
        {50, {50, 60, 60, 60, 60, 60}, 0},
        {50, {51, 52, 53, 54, 55, 56}, -1},
        {50, {10, 10, 10, 10, 10, 10}, 5},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.want);
        land_area(12, 10, false, true);
        allocate_area_aux_terrain(creek);
        set_elev_at(5, 5, c.centre);
        for (int d = 0; d < NUMDIRS; ++d) {
            int nx, ny;
            point_in_dir(5, 5, d, &nx, &ny);
            set_elev_at(nx, ny, c.around[d]);
        }
        const uint64_t before = random_draws;
        EXPECT_EQ(connection_river_step(5, 5, 1, creek), c.want);
        EXPECT_EQ(random_draws, before);
    }
}

// Connection rivers without elevations end where they enter liquid, and
// no connection is laid between two liquid cells.
TEST_F(RiversTest, ConnectionRiversEndInLiquid)
{
    land_area(30, 20, false, false);
    for (int x = 12; x < 18; ++x)
        for (int y = 6; y < 12; ++y)
            if (inside_area(x, y))
                set_terrain_at(x, y, lake);
    ttypes[land].river_chance = 300;
    init_xrandom(8);
    ASSERT_EQ(make_rivers(0, 0), 1);
    EXPECT_GT(river_edges(creek), 0);
    for_interior([&](int x, int y) {
        if (!t_liquid(terrain_at(x, y)))
            return;
        for (int d = 0; d < NUMDIRS; ++d) {
            int nx, ny;
            point_in_dir(x, y, d, &nx, &ny);
            if (t_liquid(terrain_at(nx, ny))) {
                EXPECT_EQ((aux_terrain_at(x, y, creek) >> d) & 1, 0) << x << "," << y << " " << d;
            }
        }
    });
}

// Without elevations a source that already has the river starts none and
// ends the sources of its column; with elevations the column goes on.
TEST_F(RiversTest, ASourceOnARiverEndsItsColumnWithoutElevations)
{
    struct case_t {
        bool elevations;
        int64_t sources;
    } cases[] = {{false, 2}, {true, 3}};
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.elevations ? "elevations" : "flat");
        land_area(12, 10, false, c.elevations);
        for (int y : {2, 3, 6})
            set_terrain_at(5, y, spring);
        set_connection_at(5, 3, 1, creek, 1);
        init_xrandom(6);
        make_connection_rivers(creek);
        EXPECT_EQ(river_sources, c.sources);
    }
}

// The river sum in 64 bits: 10000 on each of more than 214,748 cells
// passes 32 bits, and the rivers are still made.
TEST_F(RiversTest, TheChanceSumOfALargeAreaStaysPositive)
{
    land_area(800, 400, false, false);
    ttypes[land].river_chance = 10000;
    ASSERT_GT(int64_t{synthtest::interior_count()} * 10000, int64_t{INT32_MAX});
    init_xrandom(5);
    EXPECT_EQ(make_rivers(0, 0), 1);
    EXPECT_EQ(expected_rivers, synthtest::interior_count());
    EXPECT_GT(river_edges(creek), 0);
}

// Draws on tiny areas, counted by hand: border rivers one per interior
// cell for the source and none for the walk; connection rivers with
// elevations one per cell for a chance of 5000 (probability 50), none for
// 50 (probability 0) or 10000 (certain), and none for the downhill steps.
TEST_F(RiversTest, DrawsOnTinyAreasMatchTheHandCount)
{
    struct case_t {
        bool wrap;
        int chance;
        uint64_t draws;
    } cases[] = {
        {false, 50, 7},     {false, 5000, 7 + 7}, {false, 10000, 7},
        {true, 50, 12},     {true, 5000, 12 + 12}, {true, 10000, 12},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.wrap ? "wrapping " : "hexagonal ") << c.chance);
        land_area(6, 4, c.wrap, true);
        ttypes[land].river_chance = static_cast<int16_t>(c.chance);
        init_xrandom(3);
        const uint64_t before = random_draws;
        ASSERT_EQ(make_rivers(0, 0), 1);
        EXPECT_EQ(random_draws - before, c.draws);
    }
}

// A fixed seed and module give the same rivers on every run; the recorded
// digests show any change of the draws or their order.
TEST_F(RiversTest, FixedSeedGivesTheRecordedRivers)
{
    struct case_t {
        bool wrap, elevations;
        uint64_t digest;
    } cases[] = {
        {false, true, 9380191139736308016ull},
        {true, true, 5105192079216088849ull},
        {false, false, 11863030965222812600ull},
        {true, false, 13685319241182142590ull},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(testing::Message() << c.wrap << c.elevations);
        synthtest::expect_recorded_digest(c.digest, [&] {
            land_area(40, 24, c.wrap, c.elevations);
            for (int x = 25; x < 31; ++x)
                for (int y = 8; y < 14; ++y)
                    set_terrain_at(x, y, lake);
            ttypes[land].river_chance = 400;
            init_xrandom(2024);
            return make_rivers(0, 0);
        });
    }
}

}  // namespace
