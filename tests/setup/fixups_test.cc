// The passes the terrain methods end with: terrain density, adjacent
// terrain effects (with the frontier of changed cells proved equal to
// passes over the whole area), the edge ring and levelled liquids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/tables.h"
#include "core/util.h"
#include "setup/mkterr.h"
#include "tests/setup/terrain_fixture.h"
#include "world/world.h"

namespace {

using terrain_test::TerrainTest;
using Cells = std::vector<std::pair<int, int>>;

class FixupsTest : public TerrainTest {
  protected:
    void begin(int width, int height, bool wrap)
    {
        start("fixups-types", width, height, wrap);
        a = ttype("a");
        b = ttype("b");
        c = ttype("c");
        d = ttype("d");
        water = ttype("water");
        pelko_test::fill_terrain(a);
        allocate_area_scratch(1);
    }
    static void effect(int t, int n, int v) { pelko_test::set_table("adjacent-terrain-effect", t, n, v); }
    static void density(int t1, int t2, int v) { pelko_test::set_table("terrain-density", t1, t2, v); }

    int a = 0, b = 0, c = 0, d = 0, water = 0;
};

TEST_F(FixupsTest, DensityDrawsOncePerPositiveEntryUntilOneSucceeds)
{
    begin(12, 10, false);
    // Without any entry above 0 nothing is drawn.
    density(a, b, 0);
    uint64_t before = random_draws;
    apply_terrain_density();
    EXPECT_EQ(random_draws, before);
    for (auto [x, y] : area_cells())
        ASSERT_EQ(terrain_at(x, y), a);

    // a -> b at 50%, a -> c always, b -> d always: a cell converts at most
    // once, to the first type whose draw succeeds, and the draws go column
    // by column.
    density(a, b, 5000);
    density(a, c, 10000);
    density(b, d, 10000);
    init_xrandom(77);
    std::vector<int> want;
    uint64_t want_draws = 0;
    for (size_t i = 0; i < area_cells().size(); ++i) {
        ++want_draws;
        if (xrandom(10000) < 5000) {
            want.push_back(b);
        } else {
            ++want_draws;
            xrandom(10000);
            want.push_back(c);
        }
    }
    init_xrandom(77);
    before = random_draws;
    apply_terrain_density();
    EXPECT_EQ(random_draws - before, want_draws);
    std::vector<int> got;
    for (auto [x, y] : area_cells())
        got.push_back(terrain_at(x, y));
    EXPECT_EQ(got, want);
    EXPECT_NE(std::count(got.begin(), got.end(), b), 0);
    EXPECT_NE(std::count(got.begin(), got.end(), c), 0);
}

TEST_F(FixupsTest, ACellConvertsOnlyWhenItsDrawIsBelowTheChance)
{
    struct Case {
        int chance, draw;
        bool converts;
    };
    const Case cases[] = {
        {5000, 5000, false},
        {5000, 4999, true},
        {1, 0, true},
        {1, 1, false},
        {10000, 9999, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "chance " << k.chance << ", draw " << k.draw);
        reset_engine();
        begin(12, 10, false);
        density(a, b, k.chance);
        // The first cell's draw is the one asked for.
        int32_t state = 0;
        for (;; ++state) {
            randstate = state;
            if (xrandom(10000) == k.draw)
                break;
        }
        randstate = state;
        apply_terrain_density();
        auto [x, y] = area_cells().front();
        EXPECT_EQ(terrain_at(x, y), k.converts ? b : a);
    }
}

TEST_F(FixupsTest, AdjacencyRowsAreFlaggedByTheirFirstNonNegativeEntry)
{
    // Entries of the row of a, for neighbours a, b, c, d and water; the
    // types are numbered in the module's order.
    struct Case {
        const char *what;
        std::vector<int> row;
        bool changes;  // whether the a cells beside a c cell become d
        int warnings;
    };
    const Case cases[] = {
        {"leading -1 entries, then a valid type", {-1, -1, 3, -1, -1}, true, 0},
        {"first non-negative entry invalid, a later one valid", {-1, 99, 3, -1, -1}, false, 1},
        {"first non-negative entry 0 is a valid type", {-1, 0, 3, -1, -1}, true, 0},
        {"no entry", {-1, -1, -1, -1, -1}, false, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        reset_engine();
        begin(9, 9, false);
        ASSERT_EQ(a, 0);
        ASSERT_EQ(d, 3);
        for (int n = 0; n < numttypes; ++n)
            effect(a, n, k.row[n]);
        set_terrain_at(5, 4, c);
        int passes = fix_adjacent_terrain_passes();
        EXPECT_EQ(terrain_at(4, 4), k.changes ? d : a);
        EXPECT_EQ(terrain_at(5, 4), c);
        EXPECT_EQ(static_cast<int>(reports().size()), k.warnings);
        if (k.warnings > 0) {
            EXPECT_EQ(reports()[0], "Bad value 99 in adjacent-terrain-effect table, ignoring");
        }
        EXPECT_EQ(passes, k.changes ? 2 : 0);
    }
}

TEST_F(FixupsTest, ChainedEffectsTakeOnePassEach)
{
    begin(9, 9, false);
    // a beside b becomes c; c beside b becomes d.
    effect(a, b, c);
    effect(c, b, d);
    // A b column of one cell at (4, 4) in a field of a.
    set_terrain_at(4, 4, b);
    EXPECT_EQ(fix_adjacent_terrain_passes(), 3);
    for (int dir = 0; dir < NUMDIRS; ++dir) {
        int nx, ny;
        point_in_dir(4, 4, dir, &nx, &ny);
        EXPECT_EQ(terrain_at(nx, ny), d) << "direction " << dir;
    }
    EXPECT_EQ(terrain_at(4, 4), b);
    EXPECT_EQ(terrain_at(2, 4), a);
    // tmp1 holds the terrain types afterwards.
    for (auto [x, y] : area_cells())
        EXPECT_EQ(tmp1_at(x, y), terrain_at(x, y));
}

TEST_F(FixupsTest, TypesTurningIntoEachOtherStopAfterHeightPasses)
{
    begin(12, 11, false);
    effect(a, b, b);
    effect(b, a, a);
    set_terrain_at(6, 5, b);
    EXPECT_EQ(fix_adjacent_terrain_passes(), area.height);
}

// Passes over the whole area as the table defines them, for comparison.
int full_adjacency_passes()
{
    std::vector<int> row_flag(numttypes, 0);
    bool any = false;
    for (int t = 0; t < numttypes; ++t)
        for (int n = 0; n < numttypes; ++n) {
            int v = tt_adj_terr_effect(t, n);
            if (v < 0)
                continue;
            row_flag[t] = v < numttypes;
            any |= row_flag[t] != 0;
            break;
        }
    if (!any)
        return 0;
    int passes = 0;
    for (int pass = 0; pass < area.height; ++pass) {
        ++passes;
        bool changed = false;
        for (int x = 0; x < area.width; ++x)
            for (int y = 0; y < area.height; ++y) {
                if (!in_area(x, y))
                    continue;
                int t = terrain_at(x, y);
                set_tmp1_at(x, y, t);
                if (!row_flag[t])
                    continue;
                for (int dir = 0; dir < NUMDIRS; ++dir) {
                    int nx, ny;
                    if (!point_in_dir(x, y, dir, &nx, &ny))
                        continue;
                    int v = tt_adj_terr_effect(t, terrain_at(nx, ny));
                    if (v >= 0 && v < numttypes && v != t) {
                        set_tmp1_at(x, y, v);
                        changed = true;
                        break;
                    }
                }
            }
        if (!changed)
            break;
        for (int x = 0; x < area.width; ++x)
            for (int y = 0; y < area.height; ++y)
                if (in_area(x, y))
                    set_terrain_at(x, y, tmp1_at(x, y));
    }
    return passes;
}

TEST_F(FixupsTest, FrontierPassesEqualPassesOverTheWholeArea)
{
    struct Shape {
        int width, height;
        bool wrap;
    };
    const Shape shapes[] = {{14, 12, false}, {12, 10, true}, {9, 20, true}, {30, 16, false}};
    std::mt19937 gen(2024);
    int compared = 0, chains = 0;
    for (const Shape &s : shapes) {
        for (int trial = 0; trial < 25; ++trial) {
            reset_engine();
            begin(s.width, s.height, s.wrap);
            // Sparse random effects, some of them invalid.
            for (int t = 0; t < numttypes; ++t)
                for (int n = 0; n < numttypes; ++n)
                    effect(t, n, gen() % 4 == 0 ? static_cast<int>(gen() % (numttypes + 1)) : -1);
            Cells cells = area_cells();
            for (auto [x, y] : cells)
                set_terrain_at(x, y, static_cast<int>(gen() % 100 < 80 ? a : gen() % numttypes));
            std::vector<int> start;
            for (auto [x, y] : cells)
                start.push_back(terrain_at(x, y));
            int passes = fix_adjacent_terrain_passes();
            std::vector<int> got_terrain, got_tmp;
            for (auto [x, y] : cells) {
                got_terrain.push_back(terrain_at(x, y));
                got_tmp.push_back(tmp1_at(x, y));
            }
            // Again from the same start, passing over the whole area.
            for (size_t i = 0; i < cells.size(); ++i)
                set_terrain_at(cells[i].first, cells[i].second, start[i]);
            headless::clear();
            int full = full_adjacency_passes();
            std::vector<int> want_terrain, want_tmp;
            for (auto [x, y] : cells) {
                want_terrain.push_back(terrain_at(x, y));
                want_tmp.push_back(tmp1_at(x, y));
            }
            ASSERT_EQ(passes, full) << s.width << "x" << s.height << " trial " << trial;
            ASSERT_EQ(got_terrain, want_terrain) << s.width << "x" << s.height << " trial " << trial;
            ASSERT_EQ(got_tmp, want_tmp) << s.width << "x" << s.height << " trial " << trial;
            ++compared;
            chains += passes > 2;
        }
    }
    // The maps exercised chains of several passes, not only one step.
    EXPECT_GT(chains, compared / 4);
}

TEST_F(FixupsTest, EdgeRingTakesTheEdgeTerrain)
{
    struct Case {
        int width, height;
        bool wrap;
        int edge;       // value of "edge-terrain"
        int ring_cells;
    };
    // 24 ring cells on a 9 x 9 hexagon; only rows 0 and 8 on a wrapping
    // area; an edge terrain outside the types means type 0.
    const Case cases[] = {{9, 9, false, 1, 24}, {10, 9, true, 2, 20}, {9, 9, false, 99, 24},
                          {9, 9, false, -3, 24}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.width << "x" << k.height << " edge " << k.edge);
        reset_engine();
        begin(k.width, k.height, k.wrap);
        pelko_test::fill_terrain(d);
        set_g_edge_terrain(k.edge);
        add_edge_terrain();
        int want = (k.edge >= 0 && k.edge < numttypes) ? k.edge : 0;
        int ring = 0;
        for (auto [x, y] : area_cells()) {
            bool on_ring = k.wrap ? (y == 0 || y == area.height - 1) : !inside_area(x, y);
            EXPECT_EQ(terrain_at(x, y), on_ring ? want : d) << x << "," << y;
            ring += on_ring;
        }
        EXPECT_EQ(ring, k.ring_cells);
    }
}

TEST_F(FixupsTest, EdgeElevationIsTheMeanOfInteriorNeighbours)
{
    begin(30, 60, false);
    allocate_area_elevations();
    // Interior cells get x * 10 + y; the ring starts at 999.
    for (auto [x, y] : area_cells())
        set_elev_at(x, y, inside_area(x, y) ? x * 10 + y : 999);
    set_edge_terrain(0);
    // (5, 25) on the west slant: interior neighbours (6, 25) and (5, 26)
    // only ((6, 24) and (4, 26) lie on the ring and do not count).
    EXPECT_EQ(elev_at(5, 25), (85 + 76) / 2);
    // (0, 40) on the west side: (1, 40) and (1, 39).
    EXPECT_EQ(elev_at(0, 40), (50 + 49) / 2);
    // A corner cell with no interior neighbour keeps its elevation.
    EXPECT_EQ(elev_at(0, 59), 999);
    // Terrain is left alone with flag 0.
    for (auto [x, y] : area_cells())
        ASSERT_EQ(terrain_at(x, y), a);
    // Means are held within the game's elevation bounds.
    minelev = 0;
    maxelev = 60;
    set_edge_cell(5, 25, -1);
    EXPECT_EQ(elev_at(5, 25), 60);
}

TEST_F(FixupsTest, LiquidsAreRaisedToTheirHighestBeforeBeingLowered)
{
    // A 13 x 11 hexagon of land whose interior rises to the south-east, an
    // edge of water, a lake of seven cells around (6, 5) and a pond of two
    // cells with land all round.
    begin(13, 11, false);
    ASSERT_TRUE(any_elev_variation);
    allocate_area_elevations();
    for (auto [x, y] : area_cells())
        set_elev_at(x, y, 100 + 20 * x + 3 * y);
    const Cells lake = {{6, 5}, {6, 6}, {7, 5}, {7, 4}, {6, 4}, {5, 5}, {5, 6}};
    const int lake_elev[] = {5, 60, 12, 30, 44, 7, 9};
    for (size_t i = 0; i < lake.size(); ++i) {
        set_terrain_at(lake[i].first, lake[i].second, water);
        set_elev_at(lake[i].first, lake[i].second, lake_elev[i]);
    }
    const Cells pond = {{9, 2}, {10, 2}};
    set_terrain_at(9, 2, water);
    set_elev_at(9, 2, 70);
    set_terrain_at(10, 2, water);
    set_elev_at(10, 2, 20);
    set_g_edge_terrain(water);
    add_edge_terrain();
    // The ring's elevations are means of interior neighbours (all land
    // here), before any levelling.
    int ring_min = INT32_MAX;
    for (auto [x, y] : area_cells()) {
        if (inside_area(x, y))
            continue;
        int sum = 0, n = 0;
        for (int dir = 0; dir < NUMDIRS; ++dir) {
            int nx, ny;
            if (interior_point_in_dir(x, y, dir, &nx, &ny)) {
                EXPECT_EQ(terrain_at(nx, ny), a);
                sum += elev_at(nx, ny);
                ++n;
            }
        }
        ASSERT_GT(n, 0);
        EXPECT_EQ(elev_at(x, y), sum / n) << x << "," << y;
        ring_min = std::min(ring_min, sum / n);
    }
    EXPECT_EQ(ring_min, 135);
    level_liquid_elevations();
    // The lake's centre has only water around it: the lake is raised to
    // its highest cell, and the lowering then finds nothing lower.
    for (auto [x, y] : lake)
        EXPECT_EQ(elev_at(x, y), 60) << x << "," << y;
    // No pond cell is surrounded by water: it is lowered to its lowest.
    for (auto [x, y] : pond)
        EXPECT_EQ(elev_at(x, y), 20) << x << "," << y;
    // The ring is one body with land beside every cell: lowered to the
    // lowest of its means.
    for (auto [x, y] : area_cells()) {
        if (!inside_area(x, y)) {
            EXPECT_EQ(elev_at(x, y), ring_min) << x << "," << y;
        }
    }
    // Land is untouched.
    EXPECT_EQ(elev_at(3, 8), 100 + 60 + 24);
}

TEST_F(FixupsTest, LevellingNeedsVaryingElevationsAndALiquid)
{
    begin(9, 9, false);
    allocate_area_elevations();
    set_terrain_at(4, 4, water);
    set_terrain_at(5, 4, water);
    set_elev_at(4, 4, 10);
    set_elev_at(5, 4, 30);
    any_elev_variation = 0;
    level_liquid_elevations();
    EXPECT_EQ(elev_at(5, 4), 30);
    any_elev_variation = 1;
    level_liquid_elevations();
    EXPECT_EQ(elev_at(5, 4), 10);
}

}  // namespace
