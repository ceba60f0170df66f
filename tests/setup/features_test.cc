// Geographical feature names: the clauses and what ends the method early,
// the held peaks and their names, land and water bodies by size, bays,
// terrain regions one by one and whole, and where a name is looked up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "headless/frontend.h"
#include "setup/mkterr.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "world/side.h"
#include "world/world.h"

namespace {

using pelko_test::ttype_named;

class FeaturesTest : public pelko_test::EngineTest {
  protected:
    void TearDown() override { reset_engine(); }

    // The module on an area of the given shape, all of one terrain; the
    // game-wide namers and feature types as given.
    static void world_of(int width, int height, bool wrap, const char *fill, const char *namers,
                         const char *types)
    {
        modtest::load_checked_module("features-world.g");
        world.circumference = wrap ? width : 0;
        ASSERT_EQ(set_area_shape(width, height, 1), 1);
        pelko_test::fill_terrain(ttype_named(fill));
        set_g_feature_namers(modtest::parse(namers));
        set_g_feature_types(modtest::parse(types));
        headless::clear();
    }

    // Paints cells: the terrain named at each listed cell.
    static void paint(const char *terrain, const std::vector<std::pair<int, int>> &cells)
    {
        for (auto [x, y] : cells)
            set_terrain_at(x, y, ttype_named(terrain));
    }

    // Every feature in list order: type, name and cell count.
    static std::string features()
    {
        std::string all;
        for (a_feature *f = featurelist; f != nullptr; f = f->next)
            all += std::string(f->type_name) + "/" + f->name + "/" + std::to_string(f->size)
                   + "\n";
        return all;
    }

    // The type and name of the feature at the cell, "-" for none.
    static std::string at(int x, int y)
    {
        a_feature *f = feature_at(x, y);
        return f == nullptr ? "-" : std::string(f->type_name) + "/" + f->name;
    }

    // The cells whose recorded id is the feature's, counted.
    static int cells_of(a_feature *f)
    {
        int n = 0;
        for (int x = 0; x < area.width; ++x)
            for (int y = 0; y < area.height; ++y)
                n += in_area(x, y) && raw_feature_at(x, y) == f->id;
        return n;
    }
};

TEST_F(FeaturesTest, ClausesAndWhatEndsTheMethodEarly)
{
    struct row {
        const char *what;
        const char *types;
        bool features_layer;
        int result;
        std::vector<std::string> reports;
    };
    const std::vector<row> rows = {
        {"no feature types", "()", false, 0, {}},
        {"the module gave features", "(forest)", true, 0, {}},
        {"peaks on a flat world", "(peaks)", false, 1, {}},
        {"clauses not understood",
         "((1 2) \"forest\" glacier (forest) (islands))",
         false,
         1,
         {"Feature type clause not recognized", "Feature type clause not recognized",
          "Don't know to identify \"glacier\" features"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        world_of(12, 7, true, "plains", "()", r.types);
        if (r.features_layer)
            init_features();
        EXPECT_EQ(name_geographical_features(0, 0), r.result);
        EXPECT_EQ(modtest::report_texts(), r.reports);
        EXPECT_EQ(features(), "");
        if (r.result == 1) {
            EXPECT_NE(area.features, nullptr);
        }
    }
}

// A hexagon of 60 x 30, 1350 cells, flat but for peaks along row 15 at x =
// 3, 8, ... 53 of these heights, met in that order.
const std::vector<int> peak_heights = {5, 9, 3, 9, 7, 1, 8, 9, 2, 6, 6};

void raise_peaks()
{
    allocate_area_elevations();
    any_elev_variation = 1;
    for (size_t i = 0; i < peak_heights.size(); ++i)
        set_elev_at(3 + 5 * static_cast<int>(i), 15, peak_heights[i]);
}

TEST_F(FeaturesTest, HighestPeaksHeldAndNamed)
{
    struct row {
        const char *types;
        const char *namers;
        std::string want;
    };
    // The default 50 per 10000 cells holds 6: the 1 goes to the 8, the 3
    // to the third 9, the 5 to the first 6; the second 6 is not higher.
    const std::string six = "peak/Pk 6/1\npeak/Pk 9/1\npeak/Pk 9/1\npeak/Pk 9/1\npeak/Pk 7/1\n"
                            "peak/Pk 8/1\n";
    const std::vector<row> rows = {
        {"(peaks)", "()", six},
        {"((peaks summits))", "()", six},
        {"((peaks 100))", "()",
         "peak/Pk 5/1\npeak/Pk 9/1\npeak/Pk 3/1\npeak/Pk 9/1\npeak/Pk 7/1\npeak/Pk 1/1\n"
         "peak/Pk 8/1\npeak/Pk 9/1\npeak/Pk 2/1\npeak/Pk 6/1\npeak/Pk 6/1\n"},
        {"((peaks 1))", "()", "peak/Pk 9/1\n"},
        {"((peaks 20))", "((peak peak-names))",
         "peak/Mount One/1\npeak/Mount Two/1\n"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.types);
        world_of(60, 30, false, "plains", r.namers, r.types);
        ASSERT_EQ(area.numcells, 1350);
        raise_peaks();
        EXPECT_EQ(name_geographical_features(0, 0), 1);
        EXPECT_EQ(features(), r.want);
        for (a_feature *f = featurelist; f != nullptr; f = f->next)
            EXPECT_EQ(cells_of(f), 1);
    }
    // Where the six stand.
    world_of(60, 30, false, "plains", "()", "(peaks)");
    raise_peaks();
    name_geographical_features(0, 0);
    std::string held;
    for (size_t i = 0; i < peak_heights.size(); ++i)
        held += at(3 + 5 * static_cast<int>(i), 15) != "-" ? "x" : ".";
    EXPECT_EQ(held, ".x.xx.xx.x.");
}

// The lowest held peak by a scan of the list, the first among equals.
std::vector<int> peaks_by_scan(const std::vector<int> &elev, int64_t count)
{
    std::vector<int> held;
    for (int i = 0; i < static_cast<int>(elev.size()); ++i) {
        if (static_cast<int64_t>(held.size()) < count) {
            held.push_back(i);
            continue;
        }
        size_t low = 0;
        for (size_t k = 1; k < held.size(); ++k)
            if (elev[held[k]] < elev[held[low]])
                low = k;
        if (elev[i] > elev[held[low]])
            held[low] = i;
    }
    return held;
}

TEST_F(FeaturesTest, HeldPeaksEqualAScanOfTheList)
{
    init_xrandom(21);
    for (int trial = 0; trial < 400; ++trial) {
        const int n = xrandom(60);
        const int range = 1 + xrandom(12);  // few heights: many equals
        const int64_t count = 1 + xrandom(15);
        std::vector<int> elev;
        for (int i = 0; i < n; ++i)
            elev.push_back(xrandom(range));
        ASSERT_EQ(select_highest_peaks(elev, count), peaks_by_scan(elev, count))
            << "trial " << trial;
    }
}

// A wrapping sea 20 x 9 with a one-cell island at (2, 6), a four-cell one
// at (5..6, 3..4), and a continent filling x 10..14 of the interior rows
// but for a one-cell lake at (12, 4).
void build_bodies()
{
    std::vector<std::pair<int, int>> land = {{2, 6}, {5, 3}, {5, 4}, {6, 3}, {6, 4}};
    for (int x = 10; x <= 14; ++x)
        for (int y = 1; y <= 7; ++y)
            if (!(x == 12 && y == 4))
                land.push_back({x, y});
    for (auto [x, y] : land)
        set_terrain_at(x, y, ttype_named("plains"));
}

TEST_F(FeaturesTest, LandAndWaterBodiesBySize)
{
    struct row {
        const char *types;
        std::string want;
        std::vector<std::string> reports;
    };
    const char *namers = "((islands isle-names) (isle other-isle-names) (continents land-names)"
                         " (lakes lake-names) (seas sea-names))";
    const std::vector<row> rows = {
        // Regions come newest first: the island of one cell, found last.
        {"(islands)", "island/Isle One/1\nisland/Isle Two/4\n", {}},
        {"((islands 1 3))", "island/Isle One/1\n", {}},
        {"((islands 2))", "island/Isle One/4\n", {}},
        {"((islands 1 4))", "island/Isle One/1\nisland/Isle Two/4\n", {}},
        {"((islands 4 4))", "island/Isle One/4\n", {}},
        {"((continents 34 34))", "continent/Land One/34\n", {}},
        {"((islands isle))", "island/Holm One/1\nisland/Holm Two/4\n", {}},
        {"((islands 1 0))", "", {"Invalid max size 0 for named islands."}},
        {"(continents)", "continent/Land One/34\n", {}},
        {"((continents 35))", "", {}},
        {"((continents 1 -5))", "", {"Invalid max size -5 for named continents."}},
        {"(lakes)", "lake/Lake One/1\n", {}},
        {"(seas)", "sea/Sea One/100\n", {}},
        {"((seas 1 0) (lakes 1 0))", "",
         {"Invalid max size 0 for named seas.", "Invalid max size 0 for named lakes."}},
        {"((lakes pools))", "", {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.types);
        world_of(20, 9, true, "sea", namers, r.types);
        build_bodies();
        EXPECT_EQ(name_geographical_features(0, 0), 1);
        EXPECT_EQ(features(), r.want);
        EXPECT_EQ(modtest::report_texts(), r.reports);
        for (a_feature *f = featurelist; f != nullptr; f = f->next)
            EXPECT_EQ(cells_of(f), f->size) << f->name;
    }
    // The cells of each body carry its id.
    world_of(20, 9, true, "sea", namers, "(islands continents lakes)");
    build_bodies();
    name_geographical_features(0, 0);
    EXPECT_EQ(at(2, 6), "island/Isle One");
    EXPECT_EQ(at(6, 4), "island/Isle Two");
    EXPECT_EQ(at(14, 7), "continent/Land One");
    EXPECT_EQ(at(12, 4), "lake/Lake One");
    EXPECT_EQ(at(14, 0), "-");
    EXPECT_EQ(at(3, 6), "-");
}

TEST_F(FeaturesTest, BayCells)
{
    struct row {
        const char *what;
        std::vector<int> dirs;  // the liquid neighbours of (5, 4)
        bool large;             // the water joins a chain of five more cells
        bool bay;
    };
    const std::vector<row> rows = {
        {"one liquid neighbour", {0}, true, true},
        {"two next to each other", {0, 1}, true, true},
        {"two next to each other across 5 and 0", {5, 0}, true, true},
        {"two apart", {0, 2}, true, false},
        {"three", {5, 0, 1}, true, false},
        {"one, in a small water body", {0}, false, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        world_of(12, 9, true, "plains", "((bays bay-names))", "(bays)");
        paint("sea", {{5, 4}});
        for (int d : r.dirs)
            set_terrain_at(5 + dirx[d], 4 + diry[d], ttype_named("sea"));
        if (r.large)
            paint("sea", {{5, 6}, {5, 7}, {6, 7}, {7, 7}, {8, 7}});
        EXPECT_EQ(name_geographical_features(0, 0), 1);
        EXPECT_EQ(at(5, 4).rfind("bay/", 0) == 0, r.bay) << at(5, 4);
        if (r.bay) {
            EXPECT_EQ(is_bay_cell(5, 4), 1);
        }
    }
    // A liquid cell next to the edge is never a bay.
    world_of(12, 9, true, "plains", "((bays bay-names))", "(bays)");
    paint("sea", {{5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6}});
    name_geographical_features(0, 0);
    EXPECT_EQ(is_bay_cell(5, 1), 0);
    EXPECT_EQ(at(5, 6), "bay/Bay One");
    EXPECT_EQ(at(5, 1), "-");
}

// A wrapping plain 12 x 7 with forest at (2..4, 2..3), one forest cell at
// (8, 4) and one on the edge row at (8, 0).
void build_forests()
{
    for (int x = 2; x <= 4; ++x)
        for (int y = 2; y <= 3; ++y)
            set_terrain_at(x, y, ttype_named("forest"));
    set_terrain_at(8, 4, ttype_named("forest"));
    set_terrain_at(8, 0, ttype_named("forest"));
}

TEST_F(FeaturesTest, TerrainRegions)
{
    struct row {
        const char *types;
        std::string want;
        std::vector<std::string> reports;
    };
    const std::vector<row> rows = {
        {"((forest 1 1))",
         "forest/Wood One/1\nforest/Wood Two/1\nforest/Wood Three/1\nforest/Wood Four/1\n"
         "forest/Wood Five/1\nforest/?no more names?/1\nforest/?no more names?/1\n",
         {}},
        {"(forest)", "forest/Wood One/1\nforest/Wood Two/6\n", {}},
        {"((forest 2))", "forest/Wood One/6\n", {}},
        {"((forest wood 1 0))", "", {"Invalid max size 0 for named wood terrain."}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.types);
        world_of(12, 7, true, "plains", "((forest wood-names))", r.types);
        build_forests();
        EXPECT_EQ(name_geographical_features(0, 0), 1);
        // Regions come newest first: the single cell was found last.
        EXPECT_EQ(features(), r.want);
        EXPECT_EQ(modtest::report_texts(), r.reports);
        EXPECT_EQ(at(8, 0), "-");
        for (a_feature *f = featurelist; f != nullptr; f = f->next)
            EXPECT_EQ(cells_of(f), f->size) << f->name;
    }
}

TEST_F(FeaturesTest, CellsPastTheLastIdGetNoFeature)
{
    // 200 x 200 forest: 39600 interior cells, each its own feature.
    world_of(200, 200, true, "forest", "((forest wood-names))", "((forest 1 1))");
    EXPECT_EQ(name_geographical_features(0, 0), 1);
    EXPECT_EQ(numfeatures, max_feature_id);
    EXPECT_EQ(modtest::report_texts(),
              std::vector<std::string>{"Too many features, at most 32767"});
    int marked = 0;
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y)
            marked += raw_feature_at(x, y) != 0;
    EXPECT_EQ(marked, max_feature_id);
    EXPECT_EQ(at(0, 1), "forest/Wood One");
}

TEST_F(FeaturesTest, RegionNamedByThePeopleOfItsFirstCell)
{
    // The forest's first cell in column order is (2, 2); the South's
    // people live there and the North's everywhere else.
    for (int first_side : {2, 1}) {
        SCOPED_TRACE(first_side);
        world_of(12, 7, true, "plains", "((forest wood-names))", "(forest)");
        build_forests();
        allocate_area_people_sides();
        for (int x = 0; x < area.width; ++x)
            for (int y = 0; y < area.height; ++y)
                set_people_side_at(x, y, 1);
        set_people_side_at(2, 2, first_side);
        set_terrain_at(8, 4, ttype_named("plains"));
        name_geographical_features(0, 0);
        EXPECT_EQ(at(3, 3), first_side == 2 ? "forest/South Wood One" : "forest/North Wood One");
    }
}

TEST_F(FeaturesTest, WhereANameIsLookedUp)
{
    struct row {
        const char *what;
        int people;              // people side at (3, 3); -1: no people layer
        const char *namers;      // game-wide
        const char *type;
        const char *want;        // null: no name
    };
    const std::vector<row> rows = {
        {"no people layer: the game's only", -1, "((forest wood-names))", "forest", "Wood One"},
        {"the side of the cell's people", 2, "((forest wood-names))", "forest",
         "South Wood One"},
        {"a side without the type: the game's", 1, "((lake lake-names))", "lake", "Lake One"},
        {"a side's namer without a value: the game's", 2, "((peak peak-names))", "peak",
         "Mount One"},
        {"nobody's people: the game's", NOSIDE_CELL, "((forest wood-names))", "forest",
         "Wood One"},
        {"strings name types and namers", 1, "((\"lake\" \"lake-names\"))", "lake", "Lake One"},
        {"a namer without a value is passed over", 1,
         "((lake no-such-namer) (lake lake-names))", "lake", "Lake One"},
        {"types match exactly", 1, "((lakes lake-names))", "lake", nullptr},
        {"no namers", 1, "()", "lake", nullptr},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        world_of(12, 7, true, "plains", r.namers, "()");
        if (r.people >= 0) {
            allocate_area_people_sides();
            set_people_side_at(3, 3, r.people);
        }
        const char *name = feature_namer_name_at(3, 3, r.type);
        EXPECT_EQ(name == nullptr ? std::string("null") : std::string(name),
                  r.want == nullptr ? std::string("null") : std::string(r.want));
    }
}

}  // namespace
