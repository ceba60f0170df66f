// Fractal percentile terrain: blob parameters and values, the blob fields
// against a walk of the whole square, smoothing, percentiles, the type and
// elevation assignment, the method's refusals, its draws and the digests
// of the layers it makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/terrain_digest.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/util.h"
#include "setup/mkterr.h"
#include "tests/setup/terrain_fixture.h"
#include "tests/support/child.h"
#include "world/world.h"

namespace {

using terrain_test::TerrainTest;

class FractalTest : public TerrainTest {};

TEST(FractalBlobs, ParametersComputedIn64Bits)
{
    struct Case {
        int64_t density, size, numcells;
        int count, radius;
    };
    const Case cases[] = {
        // A 60 x 30 hexagon (1350 cells) with the default altitude and
        // wetness densities and sizes.
        {1000, 30, 1350, 135, 1},
        {100, 100, 1350, 13, 2},
        // Too few cells for a whole blob.
        {30, 30, 60, 0, 0},
        // The largest area: 16,777,216 cells.
        {1000, 30, 16777216, 1677721, 129},
        {100, 100, 16777216, 167772, 236},
        // Products that pass 32 bits but whose results fit: 200000 x
        // 16777216 / 10000 x 4 / 3 = 447392426, isqrt 21151.
        {200000, 200000, 16777216, 335544320, 10575},
        // Results beyond the int range are held to it.
        {2000000000, 2000000000, 16777216, INT_MAX, 23170},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.density << ", " << k.size << " on " << k.numcells);
        EXPECT_EQ(blob_count(k.density, k.numcells), k.count);
        EXPECT_EQ(blob_radius(k.size, k.numcells), k.radius);
    }
}

TEST(FractalBlobs, CellValuesAreHalvedTwiceAndSaturated)
{
    struct Case {
        int old, delta, want;
    };
    const Case cases[] = {
        {2000, 500, 2500},      // inside: unchanged
        {3500, 500, 4000},      // 4000 itself is inside
        {3900, 600, 4050},      // 4500, then 4200, then 4050 kept outside
        {3900, 2999, 4649},     // halved twice
        {100, -700, -75},       // -600, -250, then -75 kept
        {100, -150, 25},        // halved once
        {-650, 2400, 1750},     // from outside back in without halving
        {32767, 2999, 32767},   // 33516 held to the 16-bit range
        {-32768, -2999, -32768},
        {32000, 2999, 32749},
    };
    for (const Case &k : cases)
        EXPECT_EQ(blob_cell_value(k.old, k.delta), k.want) << k.old << " + " << k.delta;
}

// make_blobs as defined: the whole square around each blob's centre, the
// blob's cells picked by their offsets.  wrap16 stores a radius-0 change
// as a wrapping 16-bit value instead of a saturated one.
std::vector<int> square_blobs(int count, int radius, int height, bool wrap16 = false)
{
    std::vector<int> layer(static_cast<size_t>(area.width) * area.height, 0);
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y)
            if (in_area(x, y))
                layer[cell_index(x, y)] = 2000;
    count = std::max(count, 1);
    int maxdz = std::clamp(height, 1, 2000);
    for (int j = 0; j < count; ++j) {
        int sign = (xrandom(257) % 2 == 1) ? 1 : -1;
        int x, y;
        random_point(&x, &y);
        if (radius < 1) {
            if (in_area(x, y)) {
                int &v = layer[cell_index(x, y)];
                int sum = v + sign * maxdz;
                v = wrap16 ? static_cast<int16_t>(sum) : std::clamp(sum, -32768, 32767);
            }
            continue;
        }
        for (int y1 = y - radius; y1 <= y + radius; ++y1)
            for (int x1 = x - radius; x1 <= x + radius; ++x1) {
                int s = (x1 - x) + (y1 - y);
                if (-radius < s && s < radius && in_area(x1, y1)) {
                    int &v = layer[cell_index(x1, y1)];
                    int delta = (xrandom(maxdz / 2) + maxdz) * sign;
                    v = blob_cell_value(v, delta);
                }
            }
    }
    for (int &v : layer)
        v = std::clamp(v, 0, 3999);
    return layer;
}

std::vector<int> layer_cells(const int16_t *layer)
{
    std::vector<int> out(static_cast<size_t>(area.width) * area.height, 0);
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y)
            if (in_area(x, y))
                out[cell_index(x, y)] = layer[cell_index(x, y)];
    return out;
}

TEST_F(FractalTest, BlobRowSpansEqualTheWholeSquare)
{
    struct Shape {
        int width, height;
        bool wrap;
    };
    const Shape shapes[] = {{12, 10, false}, {9, 9, false}, {10, 9, true}, {9, 14, true},
                            {30, 16, false}};
    const int radii[] = {1, 2, 3, 4, 6, 9, 25};
    int compared = 0;
    for (const Shape &s : shapes) {
        reset_engine();
        start("fractal-land", s.width, s.height, s.wrap);
        allocate_area_scratch(3);
        for (int radius : radii) {
            for (int height : {0, 7, 500, 2000, 9000}) {
                int seed = 100 + radius * 31 + height;
                init_xrandom(seed);
                uint64_t before = random_draws;
                make_blobs(area.tmp1, 6, radius, height);
                uint64_t draws = random_draws - before;
                std::vector<int> got = layer_cells(area.tmp1);
                init_xrandom(seed);
                before = random_draws;
                std::vector<int> want = square_blobs(6, radius, height);
                ASSERT_EQ(draws, random_draws - before)
                    << s.width << "x" << s.height << " radius " << radius;
                ASSERT_EQ(got, want) << s.width << "x" << s.height << " radius " << radius;
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, 5 * 7 * 5);
}

TEST_F(FractalTest, DriftingFieldValuesSaturateAndNeverWrap)
{
    // Radius-0 blobs add the full height with no halving; on a 9 x 9 area
    // 60,000 of them walk every interior cell far past the 16-bit range.
    start("fractal-land", 9, 9, false);
    allocate_area_scratch(3);
    init_xrandom(9);
    make_blobs(area.tmp1, 60000, 0, 2000);
    std::vector<int> got = layer_cells(area.tmp1);
    init_xrandom(9);
    std::vector<int> saturating = square_blobs(60000, 0, 2000);
    init_xrandom(9);
    std::vector<int> wrapping = square_blobs(60000, 0, 2000, true);
    EXPECT_EQ(got, saturating);
    EXPECT_NE(got, wrapping);
}

TEST_F(FractalTest, OneBlobChangesItsCutHexagonByUpToHeightAndAHalf)
{
    struct Case {
        int radius, height;
        int cells;      // cells the blob changes
        int maxdz;      // the height as used
    };
    const Case cases[] = {
        {0, 300, 1, 300}, {0, 5000, 1, 2000}, {0, 0, 1, 1}, {1, 400, 3, 400},
        {2, 400, 13, 400}, {3, 1200, 29, 1200},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << k.radius << " height " << k.height);
        reset_engine();
        start("fractal-land", 40, 30, false);
        allocate_area_scratch(3);
        // The centre and sign the blob will draw; a seed whose centre keeps
        // the whole blob inside the area.
        int seed = 1, x = 0, y = 0, sign = 1;
        for (;; ++seed) {
            init_xrandom(seed);
            sign = xrandom(257) % 2 ? 1 : -1;
            random_point(&x, &y);
            if (inside_area(x - 3, y - 3) && inside_area(x + 3, y + 3) && inside_area(x - 3, y + 3)
                && inside_area(x + 3, y - 3))
                break;
        }
        init_xrandom(seed);
        make_blobs(area.tmp1, 1, k.radius, k.height);
        int changed = 0;
        for (int cx = 0; cx < area.width; ++cx)
            for (int cy = 0; cy < area.height; ++cy) {
                if (!in_area(cx, cy))
                    continue;
                int v = tmp1_at(cx, cy);
                if (v == 2000)
                    continue;
                ++changed;
                int dx = cx - x, dy = cy - y;
                EXPECT_TRUE(std::abs(dx) <= k.radius && std::abs(dy) <= k.radius
                            && std::abs(dx + dy) <= std::max(k.radius - 1, 0))
                    << dx << "," << dy;
                // A radius-0 blob adds the height whole; the final clamp
                // then takes 4000 to 3999.
                int change = (v - 2000) * sign;
                if (k.radius == 0)
                    EXPECT_EQ(v, std::clamp(2000 + sign * k.maxdz, 0, 3999));
                else
                    EXPECT_TRUE(change >= k.maxdz && change < k.maxdz + k.maxdz / 2) << change;
            }
        EXPECT_EQ(changed, k.cells);
    }
}

TEST_F(FractalTest, SmoothingReadsTheValuesOfBeforeThePass)
{
    start("fractal-land", 9, 9, false);
    allocate_area_scratch(3);
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y)
            set_tmp1_at(x, y, 0);
    // A spike of 700 at the interior cell (2, 3), beside the north-west
    // slant of the ring.
    set_tmp1_at(2, 3, 700);
    smooth_layer(area.tmp1, 1);
    EXPECT_EQ(tmp1_at(2, 3), 100);
    // Interior neighbours divide by 7; the ring cells (2, 2) and (1, 3)
    // have four neighbours in the area each and divide by 5.
    for (auto [x, y] : {std::pair{2, 4}, {3, 3}, {3, 2}, {1, 4}})
        EXPECT_EQ(tmp1_at(x, y), 100) << x << "," << y;
    EXPECT_EQ(tmp1_at(2, 2), 140);
    EXPECT_EQ(tmp1_at(1, 3), 140);
    // Cells two steps away saw only the zeros of before the pass.
    EXPECT_EQ(tmp1_at(4, 3), 0);
    EXPECT_EQ(tmp1_at(2, 5), 0);
    // A second pass spreads it on: (4, 3) has one neighbour, (3, 3), of 100.
    smooth_layer(area.tmp1, 1);
    EXPECT_EQ(tmp1_at(4, 3), 100 / 7);
}

TEST_F(FractalTest, PercentilesCountInteriorCellsAtOrBelowEachValue)
{
    start("fractal-land", 9, 9, false);
    allocate_area_scratch(3);
    // Interior cells hold 100, except seven with 300 and one below and
    // one above the range; ring cells hold 3000 and are not counted.
    int interior = 0;
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y) {
            if (!in_area(x, y))
                continue;
            set_tmp1_at(x, y, inside_area(x, y) ? 100 : 3000);
            interior += inside_area(x, y);
        }
    const int high[][2] = {{3, 3}, {4, 3}, {5, 3}, {3, 4}, {4, 4}, {5, 4}, {3, 5}};
    for (auto &c : high)
        set_tmp1_at(c[0], c[1], 300);
    set_tmp1_at(6, 4, -50);
    set_tmp1_at(6, 5, 4100);
    std::vector<int> table(field_values, -1);
    compute_percentiles(area.tmp1, table.data());
    EXPECT_EQ(tmp1_at(6, 4), 0);
    EXPECT_EQ(tmp1_at(6, 5), 3999);
    const int below = interior - 8;  // cells of 100 and the one of 0
    struct Case {
        int value, want;
    };
    const Case cases[] = {
        {0, 100 / interior},
        {99, 100 / interior},
        {100, 100 * below / interior},
        {299, 100 * below / interior},
        {300, 100 * (below + 7) / interior},
        {3998, 100 * (below + 7) / interior},
        {3999, 100},
    };
    for (const Case &k : cases)
        EXPECT_EQ(table[k.value], k.want) << k.value;
    EXPECT_EQ(interior, 37);
}

TEST_F(FractalTest, MethodRefusesSmallAreasAndExistingTerrain)
{
    // An area too small for the method would stay without terrain and so
    // without units: the size is refused, the program ends.
    struct Case {
        int width, height;
        const char *error;
    };
    const Case cases[] = {
        {8, 16, "cannot generate fractal terrain for a 8 x 16 area, must be at least 9x9"},
        {30, 8, "cannot generate fractal terrain for a 30 x 8 area, must be at least 9x9"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.width << "x" << k.height);
        pelko_test::ChildRun run = pelko_test::run_in_child([&k] {
            start("fractal-land", k.width, k.height, false);
            warnings_logged = 1;
            make_fractal_terrain(0, 0);
        });
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.warnings, std::string("INIT ERROR: ") + k.error + "\n");
    }
    reset_engine();
    start("fractal-land", 9, 9, false);
    init_xrandom(5);
    EXPECT_EQ(make_fractal_terrain(0, 0), 1);
    EXPECT_NE(area.terrain, nullptr);
    EXPECT_TRUE(reports().empty());
    // A second call on the 9 x 9 area finds terrain and does nothing,
    // silently.
    uint64_t before = random_draws;
    headless::clear();
    EXPECT_EQ(make_fractal_terrain(0, 0), 0);
    EXPECT_EQ(random_draws, before);
    EXPECT_TRUE(reports().empty());
}

TEST_F(FractalTest, WindowsPickTheFirstMatchingTypeOrTypeZero)
{
    struct Case {
        const char *what;
        const char *module;
        int alt_density, wet_density;
        bool lowland_only;    // every interior cell of type 0
        bool unassigned;      // cells no window holds, reported
    };
    const Case cases[] = {
        {"both fields skipped: every percentile 0", "fractal-gaps", 0, 0, true, false},
        {"a gap in the altitude windows", "fractal-gaps", 1000, 100, false, true},
        {"windows covering 0..100", "fractal-land", 1000, 100, false, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        reset_engine();
        start(k.module, 30, 20, false);
        set_g_alt_blob_density(k.alt_density);
        set_g_wet_blob_density(k.wet_density);
        init_xrandom(31);
        ASSERT_EQ(make_fractal_terrain(0, 0), 1);
        std::vector<int> seen(numttypes, 0);
        for (auto [x, y] : area_cells())
            if (inside_area(x, y))
                ++seen[terrain_at(x, y)];
        int others = 0;
        for (int t = 1; t < numttypes; ++t)
            others += seen[t];
        EXPECT_EQ(others == 0, k.lowland_only);
        if (k.unassigned) {
            ASSERT_GT(unassigned_cells, 0);
            EXPECT_EQ(reports(), std::vector<std::string>{"no possible terrain for " +
                                                          std::to_string(unassigned_cells) +
                                                          " cells, made them into lowland"});
        } else {
            EXPECT_EQ(unassigned_cells, 0);
            EXPECT_TRUE(reports().empty());
        }
    }
}

TEST_F(FractalTest, OneTerrainTypeTakesEveryInteriorCell)
{
    modtest::init_engine();
    modtest::read_text("one", R"(
(unit-type scout (hp-max 1))
(terrain-type plains (alt-percentile-min 50) (alt-percentile-max 50))
)");
    check_game_validity();
    ASSERT_EQ(set_area_shape(20, 12, 1), 1);
    calculate_world_globals();
    headless::clear();
    ASSERT_EQ(make_fractal_terrain(0, 0), 1);
    for (auto [x, y] : area_cells())
        EXPECT_EQ(terrain_at(x, y), 0);
    EXPECT_EQ(unassigned_cells, 0);
    EXPECT_TRUE(reports().empty());
}

TEST_F(FractalTest, ElevationsSpreadOverEachTypesRange)
{
    struct Case {
        const char *what;
        int elev_min, elev_max;
        bool single_raw;  // every cell the same raw altitude
    };
    const Case cases[] = {
        {"raw 1000..3000 onto 100..300", 100, 300, false},
        {"one raw value: the middle of the range", 100, 300, true},
        {"a fixed elevation", 70, 70, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        reset_engine();
        start("fixups-types", 12, 10, false);
        // Every percentile is 0 outside the method, so type a (windows
        // 0..0) takes every interior cell.
        ttypes[0].elevation_min = static_cast<int16_t>(k.elev_min);
        ttypes[0].elevation_max = static_cast<int16_t>(k.elev_max);
        calculate_world_globals();
        allocate_area_scratch(3);
        // Raw altitudes 1000 + 100 * y + 10 * x, or one value everywhere.
        for (auto [x, y] : area_cells())
            set_tmp1_at(x, y, k.single_raw ? 1234 : 1000 + 100 * y + 10 * x);
        int lo = INT_MAX, hi = INT_MIN;
        for (auto [x, y] : area_cells())
            if (inside_area(x, y)) {
                lo = std::min(lo, tmp1_at(x, y));
                hi = std::max(hi, tmp1_at(x, y));
            }
        assign_percentile_terrain();
        ASSERT_NE(area.elevations, nullptr);
        for (auto [x, y] : area_cells()) {
            if (!inside_area(x, y))
                continue;
            ASSERT_EQ(terrain_at(x, y), 0);
            int span = k.elev_max - k.elev_min, want;
            if (span == 0)
                want = k.elev_min;
            else if (hi == lo)
                want = k.elev_min + span / 2;
            else
                want = k.elev_min + (tmp1_at(x, y) - lo) * span / (hi - lo);
            EXPECT_EQ(elev_at(x, y), want) << x << "," << y;
        }
    }
}

// The merge as defined: numttypes sweeps for every type.
void merge_all_sweeps(std::vector<int> &rl, std::vector<int> &rh, std::vector<int> &el,
                      std::vector<int> &eh)
{
    int n = static_cast<int>(el.size());
    for (int i = 0; i < n; ++i)
        for (int sweep = 0; sweep < n; ++sweep)
            for (int k = 0; k < n; ++k)
                if ((el[i] <= el[k] && el[k] <= eh[i]) || (el[i] <= eh[k] && eh[k] <= eh[i])) {
                    el[i] = std::min(el[i], el[k]);
                    eh[i] = std::max(eh[i], eh[k]);
                    rl[i] = std::min(rl[i], rl[k]);
                    rh[i] = std::max(rh[i], rh[k]);
                }
}

TEST(FractalMerge, EarlyStopEqualsEverySweep)
{
    // A chain: a takes b and then c in one sweep; b needs a second sweep
    // to take a's widened range; d stays alone.
    std::vector<int> rl = {10, 20, 30, 40}, rh = {11, 21, 31, 41};
    std::vector<int> el = {0, 5, 15, 40}, eh = {10, 20, 30, 50};
    merge_elevation_ranges(rl, rh, el, eh);
    EXPECT_EQ(el, (std::vector<int>{0, 0, 0, 40}));
    EXPECT_EQ(eh, (std::vector<int>{30, 30, 30, 50}));
    EXPECT_EQ(rl, (std::vector<int>{10, 10, 10, 40}));
    EXPECT_EQ(rh, (std::vector<int>{31, 31, 31, 41}));

    std::mt19937 gen(99);
    for (int trial = 0; trial < 2000; ++trial) {
        int n = 1 + static_cast<int>(gen() % 9);
        std::vector<int> a_rl(n), a_rh(n), a_el(n), a_eh(n);
        for (int t = 0; t < n; ++t) {
            a_el[t] = static_cast<int>(gen() % 60);
            a_eh[t] = a_el[t] + static_cast<int>(gen() % 15) - 2;  // some empty ranges
            bool cells = gen() % 4 != 0;
            a_rl[t] = cells ? static_cast<int>(gen() % 4000) : 4001;
            a_rh[t] = cells ? std::min(3999, a_rl[t] + static_cast<int>(gen() % 500)) : -1;
        }
        std::vector<int> b_rl = a_rl, b_rh = a_rh, b_el = a_el, b_eh = a_eh;
        merge_elevation_ranges(a_rl, a_rh, a_el, a_eh);
        merge_all_sweeps(b_rl, b_rh, b_el, b_eh);
        ASSERT_EQ(a_el, b_el) << "trial " << trial;
        ASSERT_EQ(a_eh, b_eh) << "trial " << trial;
        ASSERT_EQ(a_rl, b_rl) << "trial " << trial;
        ASSERT_EQ(a_rh, b_rh) << "trial " << trial;
    }
}

// Attempts random_point makes (two draws each) from the generator's
// present state, which it advances as the method would.
int random_point_draws()
{
    uint64_t before = random_draws;
    int x, y;
    random_point(&x, &y);
    return static_cast<int>(random_draws - before);
}

TEST_F(FractalTest, DrawsMatchAHandCount)
{
    // Wrapping 20 x 10 (200 cells): 500 x 200 / 10000 = 10 altitude blobs
    // and 250 x 200 / 10000 = 5 wetness blobs, all of radius
    // isqrt((300 x 200 / 10000) x 4 / 3) / 2 = isqrt(8) / 2 = 1.  Each
    // draws its sign, one attempt of random_point (every row it tries is
    // interior) and one change for each of its 3 cells, all inside the
    // rows 0..9.  The fix-ups draw only for densities, cleared here.
    start("fractal-land", 20, 10, true);
    set_g_alt_blob_density(500);
    set_g_alt_blob_size(300);
    set_g_wet_blob_density(250);
    set_g_wet_blob_size(300);
    pelko_test::set_table("terrain-density", ttype("plains"), ttype("forest"), 0);
    init_xrandom(17);
    uint64_t before = random_draws;
    ASSERT_EQ(make_fractal_terrain(0, 0), 1);
    EXPECT_EQ(random_draws - before, 15u * (1 + 2 + 3));

    // Hexagonal 12 x 10 (90 cells): 1000 x 90 / 10000 = 9 blobs in each
    // field, of radius isqrt(2 x 4 / 3) / 2 = 0: a sign, random_point's
    // attempts and no change draw.  Density draws are cleared again.
    reset_engine();
    start("fractal-land", 12, 10, false);
    set_g_alt_blob_size(300);
    set_g_wet_blob_density(1000);
    set_g_wet_blob_size(300);
    pelko_test::set_table("terrain-density", ttype("plains"), ttype("forest"), 0);
    init_xrandom(23);
    uint64_t want = 0;
    for (int blob = 0; blob < 18; ++blob) {
        xrandom(257);
        want += 1 + random_point_draws();
    }
    EXPECT_GT(want, 18u * 3);  // some attempts missed the hexagon
    init_xrandom(23);
    before = random_draws;
    ASSERT_EQ(make_fractal_terrain(0, 0), 1);
    EXPECT_EQ(random_draws - before, want);
}

TEST_F(FractalTest, DigestsOfTheLayersAreRecorded)
{
    struct Case {
        int width, height;
        bool wrap;
        uint64_t digest;
    };
    const Case cases[] = {
        {40, 24, false, 0xfaf654bb04d68c66ull},
        {48, 24, true, 0xc648ffb10b5782abull},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.width << "x" << k.height << (k.wrap ? " wrapping" : ""));
        uint64_t digests[2];
        for (uint64_t &digest : digests) {
            reset_engine();
            start("fractal-land", k.width, k.height, k.wrap);
            init_xrandom(4242);
            ASSERT_EQ(make_fractal_terrain(0, 0), 1);
            digest = bench::terrain_layers_digest();
        }
        EXPECT_EQ(digests[0], digests[1]);
        EXPECT_EQ(digests[0], k.digest) << std::hex << digests[0];
        // What the digest covers is a world of the module's types: ice on
        // the ring, the other types inside.  Elevations come from the
        // types before density and neighbours change them: plains may
        // have become forest or hills, so land lies within 50..800, sea
        // and mountains within their own ranges.
        int ice = ttype("ice"), sea = ttype("sea"), mountains = ttype("mountains");
        std::vector<int> seen(numttypes, 0);
        for (auto [x, y] : area_cells()) {
            int t = terrain_at(x, y), e = elev_at(x, y);
            bool ring = !inside_area(x, y);
            EXPECT_EQ(t == ice, ring) << x << "," << y;
            if (ring)
                continue;
            ++seen[t];
            int lo = (t == sea || t == mountains) ? t_elev_min(t) : 50;
            int hi = (t == sea || t == mountains) ? t_elev_max(t) : 800;
            EXPECT_TRUE(e >= lo && e <= hi) << x << "," << y << " type " << t << " at " << e;
        }
        for (const char *name : {"sea", "plains", "forest", "hills", "mountains"})
            EXPECT_GT(seen[ttype(name)], 0) << name;
    }
}

}  // namespace
