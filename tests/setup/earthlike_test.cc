// Earth-like terrain: sea level, climate windows and the polar rule, the
// assignment of types and elevations, the method's refusals, its draws on
// tiny areas and the recorded digest of the layers it makes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/terrain_digest.h"
#include "core/util.h"
#include "setup/mkterr.h"
#include "tests/setup/terrain_fixture.h"
#include "world/world.h"

namespace {

using terrain_test::TerrainTest;

class EarthlikeTest : public TerrainTest {};

TEST(EarthlikeRules, SeaLevelAndPolarThreshold)
{
    struct Case {
        int maxdim, sea;
    };
    const Case levels[] = {
        {60, 48}, {61, 49}, {1000, 48}, {1001, 49}, {2, 48}, {3, 65}, {1, 98}, {0, 98},
    };
    for (const Case &k : levels)
        EXPECT_EQ(earthlike_sea_level(k.maxdim), k.sea) << "maxdim " << k.maxdim;

    struct Polar {
        int64_t latitude, circumference;
        bool polar;
    };
    const Polar polars[] = {
        {1200, 6000, false}, {1201, 6000, true},  {-5000, 6000, false},
        // (6003 / 4) x 80 / 100 = 1500 x 80 / 100 = 1200, truncating first.
        {1201, 6003, true},  {1200, 6003, false},
        // Products past 32 bits.
        {1717986917, 8589934590, false}, {1717986918, 8589934590, true},
    };
    for (const Polar &k : polars)
        EXPECT_EQ(earthlike_polar(k.latitude, k.circumference), k.polar)
            << k.latitude << " of " << k.circumference;
}

// The windows are inclusive and tried sea, desert, plains, forest, ice:
// a cell exactly at sea level is sea, one exactly at dry is desert, one
// exactly at wet is plains.
TEST(EarthlikeRules, CategoriesByInclusiveWindows)
{
    struct Case {
        bool polar;
        int alt, wet, category;
    };
    const Case cases[] = {
        {false, 0, 0, EL_SEA},       {false, 48, 100, EL_SEA},     {false, 49, 0, EL_DESERT},
        {false, 49, 80, EL_DESERT},  {false, 100, 81, EL_PLAINS},  {false, 70, 98, EL_PLAINS},
        {false, 70, 99, EL_FOREST},  {false, 100, 100, EL_FOREST},
        // Polar: land only at s + 1 keeps its climate, above it is ice.
        {true, 48, 50, EL_SEA},      {true, 49, 0, EL_DESERT},     {true, 49, 90, EL_PLAINS},
        {true, 49, 100, EL_FOREST},  {true, 50, 0, EL_ICE},        {true, 100, 99, EL_ICE},
    };
    for (const Case &k : cases) {
        set_earthlike_windows(48, 80, 98, k.polar);
        EXPECT_EQ(earthlike_category(k.alt, k.wet), k.category)
            << (k.polar ? "polar " : "") << k.alt << "/" << k.wet;
    }
    // Out of every window: no category.
    set_earthlike_windows(48, 80, 98, false);
    EXPECT_EQ(earthlike_category(101, 50), -1);
    EXPECT_EQ(earthlike_category(50, -1), -1);
}

// The assignment reads each cell's raw values through the percentile
// tables; with elevations every cell of a type takes the middle of the
// type's range, a type without a span its minimum.
TEST_F(EarthlikeTest, AssignmentReadsPercentilesAndGivesMiddleElevations)
{
    start("earth-world", 12, 10, false);
    ASSERT_TRUE(any_elev_variation);
    allocate_area_scratch(3);
    const int types[EL_CATEGORIES] = {0, 2, 1, 3, 4};  // sea desert plains forest ice
    const int middle[EL_CATEGORIES] = {-50, 60, 20, 100, 250};
    // The types a run would have found by name.
    seatype = 0;
    landtype = 1;
    deserttype = 2;
    foresttype = 3;
    icetype = 4;
    // Raw value r reads as percentile r / 10 for altitude and r / 20 for
    // wetness, so that the tables themselves are read.
    el_alts.assign(field_values, 0);
    el_wets.assign(field_values, 0);
    for (int r = 0; r < field_values; ++r) {
        el_alts[r] = std::min(r / 10, 100);
        el_wets[r] = std::min(r / 20, 100);
    }
    set_earthlike_windows(48, 5, 95, false);
    // Altitude percentiles by column, wetness by row.
    const int alt_pct[] = {0, 48, 49, 49, 100, 60, 60, 60, 60, 60, 60, 60};
    const int wet_pct[] = {0, 5, 6, 95, 96, 100, 0, 50, 50, 50};
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y)
            if (in_area(x, y)) {
                set_tmp1_at(x, y, alt_pct[x] * 10);
                set_tmp2_at(x, y, wet_pct[y] * 20);
            }
    assign_earthlike_terrain();
    ASSERT_NE(area.terrain, nullptr);
    ASSERT_NE(area.elevations, nullptr);
    EXPECT_EQ(unassigned_cells, 0);
    int seen[EL_CATEGORIES] = {0, 0, 0, 0, 0};
    for (auto [x, y] : area_cells()) {
        if (!inside_area(x, y))
            continue;
        const int c = earthlike_category(alt_pct[x], wet_pct[y]);
        ASSERT_GE(c, 0);
        ++seen[c];
        EXPECT_EQ(terrain_at(x, y), types[c]) << x << "," << y;
        EXPECT_EQ(elev_at(x, y), middle[c]) << x << "," << y;
    }
    for (int c = 0; c < EL_ICE; ++c)
        EXPECT_GT(seen[c], 0) << "category " << c;
    // The ice window catches everything: with it emptied, the cells it
    // would take count as unassigned and become type 0.
    set_earthlike_windows(48, 5, 95, true);
    el_alt_min[EL_ICE] = 101;
    assign_earthlike_terrain();
    int high = 0;
    for (auto [x, y] : area_cells())
        if (inside_area(x, y) && alt_pct[x] > 49) {
            ++high;
            EXPECT_EQ(terrain_at(x, y), 0) << x << "," << y;
        }
    EXPECT_GT(high, 0);
    EXPECT_EQ(unassigned_cells, high);
}

TEST_F(EarthlikeTest, RefusalsAndTheirMessages)
{
    struct Case {
        const char *module;
        int width, height;
        bool wrap;
        int circumference;  // 0: the module's
        bool terrain_first;
        const char *warning;
    };
    const Case cases[] = {
        {"earth-world", 60, 30, false, 5999, false,
         "Scale wrong for random earthlike terrain, use a real map"},
        {"earth-world", 30, 60, false, 5999, false,
         "Scale wrong for random earthlike terrain, use a real map"},
        {"earth-world", 40, 24, true, 0, false,
         "Scale wrong for random earthlike terrain, use a real map"},
        {"earth-capital", 20, 10, false, 0, false, "can't find earthlike terrain types"},
        {"earth-world", 20, 10, false, 0, true, nullptr},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.module << " " << k.width << "x" << k.height);
        reset_engine();
        start(k.module, k.width, k.height, k.wrap);
        if (k.circumference > 0)
            set_world_circumference(k.circumference);
        if (k.terrain_first)
            allocate_area_terrain();
        const uint64_t before = random_draws;
        EXPECT_EQ(make_earthlike_terrain(0, 0), 0);
        EXPECT_EQ(random_draws, before);
        EXPECT_EQ(area.terrain != nullptr, k.terrain_first);
        std::vector<std::string> want;
        if (k.warning != nullptr)
            want.push_back(k.warning);
        EXPECT_EQ(reports(), want);
    }
    // Exactly a hundredth of the way around passes.
    reset_engine();
    start("earth-world", 60, 30, false);
    set_world_circumference(6000);
    init_xrandom(1);
    EXPECT_EQ(make_earthlike_terrain(0, 0), 1);
    EXPECT_TRUE(reports().empty());
}

// An area under 9 cells across still counts as made: type 0 inside an
// edge ring, after the climate's draws and nothing else.
TEST_F(EarthlikeTest, SmallAreasEndAsTypeZeroInsideTheEdge)
{
    struct Case {
        int width, height;
    };
    const Case cases[] = {{8, 12}, {20, 8}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.width << "x" << k.height);
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            reset_engine();
            start("earth-world", k.width, k.height, false);
            init_xrandom(seed);
            const uint64_t climate = probability(30) ? 1 : (probability(30), 2);
            init_xrandom(seed);
            const uint64_t before = random_draws;
            ASSERT_EQ(make_earthlike_terrain(0, 0), 1);
            EXPECT_EQ(random_draws - before, climate) << "seed " << seed;
        }
        const std::string warning = "cannot generate fractal terrain for a "
                                    + std::to_string(k.width) + " x " + std::to_string(k.height)
                                    + " area, must be at least 9x9";
        EXPECT_EQ(reports(), std::vector<std::string>{warning});
        for (auto [x, y] : area_cells())
            EXPECT_EQ(terrain_at(x, y), inside_area(x, y) ? 0 : ttype("ice")) << x << "," << y;
    }
}

// Climates in order: probability(30) gives the dry one (80, 98), else a
// second probability(30) the arid one (2, 60), else the mild one (5, 95);
// the plains window shows which was taken.
TEST_F(EarthlikeTest, ClimateComesFromTheFirstDraws)
{
    int counts[3] = {0, 0, 0};
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        reset_engine();
        start("earth-world", 20, 10, false);
        init_xrandom(seed);
        int climate = probability(30) ? 0 : probability(30) ? 1 : 2;
        ++counts[climate];
        const int dry[] = {80, 2, 5}, wet[] = {98, 60, 95};
        init_xrandom(seed);
        ASSERT_EQ(make_earthlike_terrain(0, 0), 1);
        EXPECT_EQ(el_wet_min[EL_PLAINS], dry[climate]) << "seed " << seed;
        EXPECT_EQ(el_wet_max[EL_PLAINS], wet[climate]) << "seed " << seed;
        EXPECT_EQ(el_wet_max[EL_DESERT], dry[climate]);
        EXPECT_EQ(el_wet_min[EL_FOREST], wet[climate]);
    }
    for (int c = 0; c < 3; ++c)
        EXPECT_GT(counts[c], 0) << "climate " << c << " never drawn";
}

// The polar rule on a whole run: at latitude 1201 of a world of 6000 the
// land above s + 1 is ice; at 1200 there is no ice inside the edge.
TEST_F(EarthlikeTest, PolarLatitudeTurnsHighLandToIce)
{
    struct Case {
        int latitude;
        bool ice_inside;
    };
    const Case cases[] = {{1200, false}, {1201, true}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.latitude);
        reset_engine();
        start("earth-world", 60, 30, false);
        area.latitude = k.latitude;
        init_xrandom(31);
        ASSERT_EQ(make_earthlike_terrain(0, 0), 1);
        EXPECT_EQ(el_alt_min[EL_ICE], k.ice_inside ? 49 : 0);
        int counts[5] = {0, 0, 0, 0, 0};
        for (auto [x, y] : area_cells())
            if (inside_area(x, y))
                ++counts[terrain_at(x, y)];
        const int ice = ttype("ice"), sea = ttype("sea");
        EXPECT_EQ(counts[ice] > 0, k.ice_inside);
        EXPECT_GT(counts[sea], 0);
        if (k.ice_inside) {
            // Above the sea lies mostly ice, a thin band of other land.
            EXPECT_GT(counts[ice], counts[ttype("plains")] + counts[ttype("desert")]
                                       + counts[ttype("forest")]);
        }
    }
}

// A hand count of the draws on a 12 x 10 hexagon (90 cells): the climate,
// then 90 altitude blobs of radius isqrt((400 x 90 / 10000) x 4 / 3) / 2
// = 1 and one wetness blob of radius isqrt((1000 x 90 / 10000) x 4 / 3) / 2
// = 1.  Each blob draws its sign, random_point's attempts and one change
// for each of its three cells that lies in the area.  A wrapping area
// fails the scale test and draws nothing.
TEST_F(EarthlikeTest, DrawsOnTinyAreasMatchAHandCount)
{
    EXPECT_EQ(blob_count(el_alt_blob_density, 90), 90);
    EXPECT_EQ(blob_radius(el_alt_blob_size, 90), 1);
    EXPECT_EQ(blob_count(el_wet_blob_density, 90), 1);
    EXPECT_EQ(blob_radius(el_wet_blob_size, 90), 1);
    for (uint32_t seed : {3u, 4u, 5u}) {
        reset_engine();
        start("earth-world", 12, 10, false);
        ASSERT_EQ(area.numcells, 90);
        init_xrandom(seed);
        uint64_t want = probability(30) ? 1 : (probability(30), 2);
        for (int blob = 0; blob < 91; ++blob) {
            const int maxdz = blob < 90 ? el_alt_blob_height : el_wet_blob_height;
            const uint64_t before = random_draws;
            xrandom(257);
            int x, y;
            random_point(&x, &y);
            for (int d = -1; d <= 1; ++d)
                if (in_area(x - d, y + d))
                    xrandom(maxdz / 2);
            want += random_draws - before;
        }
        init_xrandom(seed);
        const uint64_t before = random_draws;
        ASSERT_EQ(make_earthlike_terrain(0, 0), 1);
        EXPECT_EQ(random_draws - before, want) << "seed " << seed;
        EXPECT_GT(want, 2u + 91u * (1 + 2 + 3)) << "no attempt missed the hexagon";
    }
    reset_engine();
    start("earth-world", 12, 10, true);
    const uint64_t before = random_draws;
    EXPECT_EQ(make_earthlike_terrain(0, 0), 0);
    EXPECT_EQ(random_draws, before);
}

// A 60 x 30 hexagon: the 60 x 30 figures of the fields, elevations in the
// middle of each land type's range, the edge of ice, and the recorded
// digest, the same for the same seed twice.
TEST_F(EarthlikeTest, HexagonDigestIsRecorded)
{
    EXPECT_EQ(blob_count(el_alt_blob_density, 1350), 1350);
    EXPECT_EQ(blob_radius(el_alt_blob_size, 1350), 4);
    EXPECT_EQ(blob_count(el_wet_blob_density, 1350), 27);
    EXPECT_EQ(blob_radius(el_wet_blob_size, 1350), 6);
    const uint64_t recorded = 0x81c50ca3a614df0eull;
    uint64_t digests[2];
    for (uint64_t &digest : digests) {
        reset_engine();
        start("earth-world", 60, 30, false);
        ASSERT_EQ(area.numcells, 1350);
        init_xrandom(4242);
        ASSERT_EQ(make_earthlike_terrain(0, 0), 1);
        digest = bench::terrain_layers_digest();
    }
    EXPECT_EQ(digests[0], digests[1]);
    EXPECT_EQ(digests[0], recorded) << std::hex << digests[0];
    const int middle[] = {0, 20, 60, 100, 250};  // by type index; sea is levelled
    std::vector<int> seen(numttypes, 0);
    for (auto [x, y] : area_cells()) {
        const int t = terrain_at(x, y);
        if (!inside_area(x, y)) {
            EXPECT_EQ(t, ttype("ice")) << x << "," << y;
            continue;
        }
        ++seen[t];
        if (t != ttype("sea")) {
            EXPECT_EQ(elev_at(x, y), middle[t]) << x << "," << y;
        } else {
            EXPECT_TRUE(elev_at(x, y) >= -100 && elev_at(x, y) <= 0) << x << "," << y;
        }
    }
    for (const char *name : {"sea", "plains", "desert", "forest"})
        EXPECT_GT(seen[ttype(name)], 0) << name;
}

}  // namespace
