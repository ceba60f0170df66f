// Random terrain: each interior cell drawn by occurrence, elevations drawn
// within the type's range, borders and connections scattered side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/limits.h"
#include "core/types.h"
#include "core/util.h"
#include "headless/frontend.h"
#include "setup/mkterr.h"
#include "tests/setup/synth_support.h"
#include "tests/support/engine.h"
#include "world/world.h"

namespace {

using synthtest::for_interior;

class RandomTerrainTest : public pelko_test::EngineTest {
  protected:
    void TearDown() override { reset_engine(); }
};

// Cell types by their occurrences: with total the sum, a draw r of
// xrandom(total + 1) picks the first type whose running sum reaches r, so
// the first type also takes r = 0, even with occurrence 0.  The method's
// cells are replayed against that rule from the same seed.
TEST_F(RandomTerrainTest, CellTypesFollowTheRunningSumsOfTheDraws)
{
    struct case_t {
        int alpha, beta, gamma;
        int last_alpha, last_beta;  // highest draw that gives alpha, beta
    } cases[] = {
        {0, 5, 0, 0, 5},  // alpha still takes r = 0
        {3, 1, 0, 3, 4},  // alpha 4 of 5, beta r = 4
        {0, 0, 0, 0, 0},  // total 0: every cell alpha
        {2, 0, 7, 2, 2},  // beta of occurrence 0 is never chosen
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(testing::Message() << c.alpha << "/" << c.beta << "/" << c.gamma);
        synthtest::load_on_area("random-flat", 12, 10, false);
        ttypes[0].occurrence = static_cast<int16_t>(c.alpha);
        ttypes[1].occurrence = static_cast<int16_t>(c.beta);
        ttypes[2].occurrence = static_cast<int16_t>(c.gamma);
        const int total = c.alpha + c.beta + c.gamma;
        ASSERT_EQ(area.elevations, nullptr);
        init_xrandom(77);
        const uint64_t before = random_draws;
        ASSERT_EQ(make_random_terrain(0, 0), 1);
        // One draw per interior cell, none for the edge ring.
        EXPECT_EQ(random_draws - before, static_cast<uint64_t>(synthtest::interior_count()));
        init_xrandom(77);
        int kinds[3] = {0, 0, 0};
        for_interior([&](int x, int y) {
            const int r = xrandom(total + 1);
            const int want = r <= c.last_alpha ? 0 : r <= c.last_beta ? 1 : 2;
            EXPECT_EQ(terrain_at(x, y), want) << x << "," << y << " r " << r;
            ++kinds[terrain_at(x, y)];
        });
        if (c.beta > 0) {
            EXPECT_GT(kinds[1], 0);
        }
    }
}

// With elevations each cell draws its type and then its elevation within
// the type's range, both ends included; a border of occurrence 10000 lies
// on every side of every interior cell, and a connection of occurrence 3000
// wins the draws below 3000, six draws per cell after all the cells.
TEST_F(RandomTerrainTest, ElevationsAndSidesAreDrawnAfterTheCells)
{
    synthtest::load_on_area("random-mix", 14, 12, false);
    const int alpha = 0, wall = 1, beta = 2, path = 3;
    ASSERT_TRUE(any_elev_variation);
    init_xrandom(5);
    ASSERT_EQ(make_random_terrain(0, 0), 1);
    ASSERT_NE(area.elevations, nullptr);
    ASSERT_TRUE(aux_terrain_defined(wall));
    init_xrandom(5);
    int elev_seen[5] = {0, 0, 0, 0, 0};
    for_interior([&](int x, int y) {
        const int r = xrandom(6);
        const int t = r == 0 ? alpha : beta;
        EXPECT_EQ(terrain_at(x, y), t) << x << "," << y;
        const int e = t == alpha ? 10 + xrandom(1) : xrandom(5);
        EXPECT_EQ(elev_at(x, y), e) << x << "," << y;
        if (t == beta)
            ++elev_seen[e];
    });
    for (int e = 0; e < 5; ++e)
        EXPECT_GT(elev_seen[e], 0) << "elevation " << e << " never drawn";
    // The border's draws, then the connection's, in cell order.
    for_interior([&](int x, int y) {
        EXPECT_EQ(aux_terrain_at(x, y, wall), 63) << x << "," << y;
        for (int d = 0; d < NUMDIRS; ++d)
            xrandom(10000);
    });
    std::vector<int> want(static_cast<size_t>(area.width) * area.height, 0);
    bool any = false;
    for_interior([&](int x, int y) {
        for (int d = 0; d < NUMDIRS; ++d) {
            if (xrandom(10000) >= 3000)
                continue;
            any = true;
            int nx, ny;
            point_in_dir(x, y, d, &nx, &ny);
            want[cell_index(x, y)] |= 1 << d;
            want[cell_index(nx, ny)] |= 1 << ((d + 3) % NUMDIRS);
        }
    });
    EXPECT_TRUE(any);
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y)
            if (in_area(x, y)) {
                EXPECT_EQ(aux_terrain_at(x, y, path), want[cell_index(x, y)]) << x << "," << y;
            }
}

// A second call finds terrain: it answers 0, draws nothing and changes
// nothing.
TEST_F(RandomTerrainTest, ASecondCallFindsTerrainAndDoesNothing)
{
    synthtest::load_on_area("random-mix", 14, 12, false);
    init_xrandom(9);
    ASSERT_EQ(make_random_terrain(0, 0), 1);
    const uint64_t digest = synthtest::interior_digest();
    const uint64_t before = random_draws;
    EXPECT_EQ(make_random_terrain(0, 0), 0);
    EXPECT_EQ(random_draws, before);
    EXPECT_EQ(synthtest::interior_digest(), digest);
}

// The draws on tiny areas, counted by hand.  A 6 x 4 hexagon has 3 + 4
// interior cells, a 6 x 4 wrapping area 2 rows of 6; each cell draws its
// type and its elevation, then each of the border and the connection
// draws six times per cell.
TEST_F(RandomTerrainTest, DrawsOnTinyAreasMatchTheHandCount)
{
    struct case_t {
        bool wrap;
        uint64_t draws;
    } cases[] = {
        {false, 7 * 2 + 7 * 6 * 2},
        {true, 12 * 2 + 12 * 6 * 2},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.wrap ? "wrapping" : "hexagonal");
        synthtest::load_on_area("random-mix", 6, 4, c.wrap);
        ASSERT_EQ(area.xwrap != 0, c.wrap);
        init_xrandom(3);
        const uint64_t before = random_draws;
        ASSERT_EQ(make_random_terrain(0, 0), 1);
        EXPECT_EQ(random_draws - before, c.draws);
    }
}

// A fixed seed and module give the same interior on every run; the
// recorded digests show any change of the draws or their order.
TEST_F(RandomTerrainTest, FixedSeedGivesTheRecordedInterior)
{
    struct case_t {
        bool wrap;
        uint64_t digest;
    } cases[] = {
        {false, 5874981110539737638ull},
        {true, 13615585922728166098ull},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.wrap ? "wrapping" : "hexagonal");
        synthtest::expect_recorded_digest(c.digest, [&] {
            synthtest::load_on_area("random-mix", 40, 24, c.wrap);
            init_xrandom(2024);
            return make_random_terrain(0, 0);
        });
    }
}

// An area past the cells random terrain may cover is refused before the
// first draw and before its terrain is made, with an init error naming the
// size asked for and the largest of that shape allowed, which lies within
// the limit while one column more would not.
TEST_F(RandomTerrainTest, AreasPastTheLimitAreRefusedBeforeAnyWork)
{
    struct Case {
        int width, height;
    } cases[] = {{2049, 2048}, {4096, 4096}, {16000, 1000}, {3000, 1500}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        ASSERT_GT(int64_t{c.width} * c.height, max_random_terrain_cells);
        synthtest::load_on_area("random-flat", c.width, c.height, false);
        ASSERT_EQ(area.width, c.width);
        headless::throw_init_errors(true);
        const uint64_t before = random_draws;
        std::string error;
        try {
            make_random_terrain(0, 0);
        } catch (const headless::init_error_end &end) {
            error = end.text;
        }
        EXPECT_EQ(random_draws, before);
        EXPECT_EQ(area.terrain, nullptr);
        int w = 0, h = 0;
        const std::string asked = "random terrain for a " + std::to_string(c.width) + " x "
                                  + std::to_string(c.height)
                                  + " area would take too long; the largest area of that "
                                    "shape allowed is ";
        ASSERT_EQ(error.substr(0, asked.size()), asked) << error;
        ASSERT_EQ(sscanf(error.c_str() + asked.size(), "%d x %d", &w, &h), 2) << error;
        EXPECT_LE(int64_t{w} * h, max_random_terrain_cells);
        EXPECT_EQ(h, std::max<int64_t>(3, int64_t{c.height} * w / c.width));
        const int64_t next_h = std::max<int64_t>(3, int64_t{c.height} * (w + 1) / c.width);
        EXPECT_GT((w + 1) * next_h, max_random_terrain_cells);
    }
    // An area within it is made as before.
    synthtest::load_on_area("random-flat", 300, 200, false);
    EXPECT_EQ(make_random_terrain(0, 0), 1);
}

}  // namespace
