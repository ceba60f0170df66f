// Named features with their id index and centroids, and land/sea and
// terrain regions.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "tests/support/probe.h"
#include "tests/world/world_fixture.h"

namespace world_test {
namespace {

class FeatureTest : public WorldTest {};

TEST_F(FeatureTest, CreateMakesLayerAndCountsIds)
{
    hex_area(10, 10);
    EXPECT_EQ(area.features, nullptr);
    const char *kind = "island";
    const char *name = "Foo";
    a_feature *f = create_feature(kind, name);
    ASSERT_NE(f, nullptr);
    EXPECT_NE(area.features, nullptr);
    EXPECT_EQ(f->id, 1);
    EXPECT_EQ(f->type_name, kind);
    EXPECT_EQ(f->name, name);
    EXPECT_EQ(featurelist, f);
    EXPECT_EQ(last_feature, f);
    a_feature *g = create_feature("bay", "Bar");
    EXPECT_EQ(g->id, 2);
    EXPECT_EQ(f->next, g);
    EXPECT_EQ(last_feature, g);
    EXPECT_EQ(numfeatures, 2);
    EXPECT_EQ(nextfid, 3);
    EXPECT_EQ(find_feature(1), f);
    EXPECT_EQ(find_feature(2), g);
    EXPECT_EQ(find_feature(3), nullptr);
    // An id set to 0 is never found; its old id is gone with it.
    set_feature_id(f, 0);
    EXPECT_EQ(find_feature(0), nullptr);
    EXPECT_EQ(find_feature(1), nullptr);
    set_feature_id(g, 1);
    EXPECT_EQ(find_feature(1), g);
    EXPECT_EQ(find_feature(2), nullptr);
}

TEST_F(FeatureTest, InitFeaturesKeepsNextId)
{
    hex_area(10, 10);
    create_feature("a", "A");
    create_feature("b", "B");
    // With the layer present nothing happens.
    init_features();
    EXPECT_EQ(numfeatures, 2);
    EXPECT_NE(featurelist, nullptr);
    // Without it the list is emptied, but ids go on.
    int16_t *old = area.features;
    area.features = nullptr;
    init_features();
    free(old);
    EXPECT_EQ(featurelist, nullptr);
    EXPECT_EQ(last_feature, nullptr);
    EXPECT_EQ(numfeatures, 0);
    EXPECT_EQ(find_feature(1), nullptr);
    EXPECT_NE(area.features, nullptr);
    a_feature *c = create_feature("c", "C");
    EXPECT_EQ(c->id, 3);
    EXPECT_EQ(featurelist, c);
    // A whole-engine reset starts the ids again.
    reset_world();
    init_world();
    hex_area(10, 10);
    EXPECT_EQ(nextfid, 1);
    EXPECT_EQ(create_feature("d", "D")->id, 1);
}

TEST_F(FeatureTest, FeaturesKeptWhenNoLayerCanBeMade)
{
    // No shape: the layer cannot be made, and each creation reports it,
    // but the features stay listed and found.
    a_feature *a = create_feature("isle", "A");
    a_feature *b = create_feature("isle", "B");
    EXPECT_EQ(area.features, nullptr);
    EXPECT_EQ(featurelist, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(numfeatures, 2);
    EXPECT_EQ(find_feature(1), a);
    EXPECT_EQ(find_feature(2), b);
    EXPECT_EQ(feature_at(1, 1), nullptr);
    fn_set_raw_feature_at(1, 1, 1);
    EXPECT_EQ(fn_feature_at(1, 1), 0);
    compute_all_feature_centroids();
    EXPECT_EQ(a->size, 0);
    ASSERT_FALSE(texts().empty());
    EXPECT_EQ(texts()[0], "0x0 area");
}

TEST_F(FeatureTest, IndexAnswersAsListScan)
{
    hex_area(10, 10);
    std::vector<a_feature *> all;
    for (int i = 0; i < 60; ++i)
        all.push_back(create_feature("k", "n"));
    auto scan = [](int id) -> a_feature * {
        if (id == 0)
            return nullptr;
        for (a_feature *f = featurelist; f != nullptr; f = f->next)
            if (f->id == id)
                return f;
        return nullptr;
    };
    auto compare = [&scan]() {
        for (int id = -5; id < 70; ++id) {
            EXPECT_EQ(find_feature(id), scan(id)) << id;
        }
        EXPECT_EQ(find_feature(70000), nullptr);
    };
    compare();
    // Duplicate ids: the first in list order wins, also when a later
    // feature took the id first.
    init_xrandom(7);
    for (int round = 0; round < 3; ++round) {
        for (int i = 59; i >= 0; --i)
            set_feature_id(all[i], xrandom(12) - 2);
        compare();
    }
    set_feature_id(all[40], 33);
    set_feature_id(all[5], 33);
    EXPECT_EQ(find_feature(33), all[5]);
    set_feature_id(all[5], 34);
    EXPECT_EQ(find_feature(33), all[40]);
    compare();
}

TEST_F(FeatureTest, FeatureAt)
{
    hex_area(10, 10);
    EXPECT_EQ(feature_at(5, 5), nullptr);
    a_feature *f = create_feature("lake", "L");
    set_raw_feature_at(5, 5, f->id);
    set_raw_feature_at(6, 5, 44);
    EXPECT_EQ(feature_at(5, 5), f);
    EXPECT_EQ(feature_at(6, 5), nullptr);
    EXPECT_EQ(feature_at(0, 0), nullptr);
    EXPECT_EQ(fn_feature_at(6, 5), 44);
}

TEST_F(FeatureTest, Centroids)
{
    hex_area(10, 10);
    a_feature *f = create_feature("island", "F");
    a_feature *g = create_feature("island", "G");
    a_feature *empty = create_feature("island", "E");
    for (Cell c : std::vector<Cell>{{2, 3}, {3, 3}, {3, 4}})
        set_raw_feature_at(c.first, c.second, f->id);
    for (Cell c : std::vector<Cell>{{7, 7}, {8, 6}, {9, 5}, {5, 9}})
        set_raw_feature_at(c.first, c.second, g->id);
    // A cell id without a record is ignored.
    set_raw_feature_at(6, 6, 99);
    compute_feature_centroid(f);
    EXPECT_EQ(f->size, 3);
    EXPECT_EQ(f->x, 2);
    EXPECT_EQ(f->y, 3);
    EXPECT_EQ(f->xmin, 2);
    EXPECT_EQ(f->xmax, 3);
    EXPECT_EQ(f->ymin, 3);
    EXPECT_EQ(f->ymax, 4);
    EXPECT_EQ(g->size, 0);
    compute_all_feature_centroids();
    EXPECT_EQ(f->size, 3);
    EXPECT_EQ(g->size, 4);
    EXPECT_EQ(g->x, (7 + 8 + 9 + 5) / 4);
    EXPECT_EQ(g->y, (7 + 6 + 5 + 9) / 4);
    EXPECT_EQ(g->xmin, 5);
    EXPECT_EQ(g->xmax, 9);
    EXPECT_EQ(g->ymin, 5);
    EXPECT_EQ(g->ymax, 9);
    EXPECT_EQ(empty->size, 0);
    EXPECT_EQ(empty->xmin, area.maxdim + 1);
    EXPECT_EQ(empty->ymax, -1);
    // Recounting starts afresh.
    set_raw_feature_at(2, 3, 0);
    compute_all_feature_centroids();
    EXPECT_EQ(f->size, 2);
    EXPECT_EQ(f->x, 3);
    EXPECT_EQ(f->xmin, 3);
}

TEST_F(FeatureTest, CentroidOnWrappingAreaUsesRawCoordinates)
{
    wrap_area(10, 6);
    a_feature *f = create_feature("strait", "S");
    for (Cell c : std::vector<Cell>{{0, 2}, {9, 2}, {9, 3}})
        set_raw_feature_at(c.first, c.second, f->id);
    compute_feature_centroid(nullptr);
    EXPECT_EQ(f->size, 3);
    EXPECT_EQ(f->x, 6);
    EXPECT_EQ(f->y, 2);
}

// Regions.

class RegionTest : public WorldTest {
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        land = add_ttype("land");
        sea = add_ttype("sea");
        ttypes[sea].liquid = 1;
    }
    // Makes the terrain layer from rows of '.' (sea) and '#' (land), the
    // first text row being the top row of the area.
    void paint(const std::vector<std::string> &rows)
    {
        allocate_area_terrain();
        int h = static_cast<int>(rows.size());
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < static_cast<int>(rows[r].size()); ++x)
                set_terrain_at(x, h - 1 - r, rows[r][x] == '#' ? land : sea);
    }
    a_region **divide(int mode)
    {
        a_region **layer = static_cast<a_region **>(
            xmalloc(static_cast<size_t>(area.width) * area.height * sizeof(a_region *)));
        layers.push_back(layer);
        divide_into_regions(area.terrain, layer, mode);
        return layer;
    }
    void TearDown() override
    {
        for (a_region **l : layers)
            free(l);
        WorldTest::TearDown();
    }
    static std::vector<a_region *> regions(a_region *list)
    {
        std::vector<a_region *> out;
        for (a_region *r = list; r != nullptr; r = r->next)
            out.push_back(r);
        return out;
    }
    static std::vector<a_region *> neighbors(a_region *r)
    {
        std::vector<a_region *> out;
        for (a_region_link *l = r->neighbors; l != nullptr; l = l->next)
            out.push_back(l->region);
        return out;
    }
    int land = 0, sea = 0;
    std::vector<a_region **> layers;
};

TEST_F(RegionTest, AllLandHexagonIsOneRegion)
{
    hex_area(9, 8);
    allocate_area_terrain();
    a_region **layer = divide(1);
    ASSERT_EQ(num_landsea_regions, 1);
    a_region *r = landsea_region_list;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->next, nullptr);
    EXPECT_EQ(r->value, 1);
    EXPECT_EQ(r->neighbors, nullptr);
    EXPECT_EQ(r->merge, nullptr);
    int interior = 0, xmin = 100, xmax = -1;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 9; ++x) {
            a_region *here = layer[x + y * 9];
            if (inside_area(x, y)) {
                ++interior;
                EXPECT_EQ(here, r);
                xmin = std::min(xmin, x);
                xmax = std::max(xmax, x);
            } else {
                EXPECT_EQ(here, nullptr) << x << "," << y;
            }
        }
    EXPECT_EQ(r->size, interior);
    EXPECT_EQ(r->xmin, xmin);
    EXPECT_EQ(r->xmax, xmax);
    EXPECT_EQ(r->ymin, 1);
    EXPECT_EQ(r->ymax, 6);
    // Mode 0 on one terrain type gives the same.
    divide(0);
    EXPECT_EQ(num_terrain_regions, 1);
    EXPECT_EQ(terrain_region_list->value, land);
}

TEST_F(RegionTest, OneCellLake)
{
    hex_area(7, 7);
    paint({
        "#######",
        "#######",
        "#######",
        "###.###",
        "#######",
        "#######",
        "#######",
    });
    a_region **layer = divide(1);
    ASSERT_EQ(num_landsea_regions, 2);
    a_region *lake = layer[3 + 3 * 7];
    a_region *shore = layer[4 + 3 * 7];
    ASSERT_NE(lake, shore);
    EXPECT_EQ(lake->value, 0);
    EXPECT_EQ(lake->size, 1);
    EXPECT_EQ(shore->value, 1);
    EXPECT_EQ(neighbors(lake), std::vector<a_region *>{shore});
    EXPECT_EQ(neighbors(shore), std::vector<a_region *>{lake});
    // The list holds the newest region first.
    EXPECT_EQ(regions(landsea_region_list), (std::vector<a_region *>{lake, shore}));
}

// Arms of land standing on the bottom row, each one shorter than the one
// west of it and joined to it by one cell at its top: labelling row by row
// makes each arm its own region, twelve in a chain of falling sizes.
std::vector<std::string> staircase()
{
    const int width = 30, arms = 12, top = 14;
    std::vector<std::string> rows(16, std::string(width, '.'));
    auto put = [&rows](int x, int y) { rows[15 - y][x] = '#'; };
    for (int i = 0; i < arms; ++i) {
        for (int y = 1; y <= top - i; ++y)
            put(2 * i + 1, y);
        if (i + 1 < arms)
            put(2 * i + 2, top - i);
    }
    return rows;
}

TEST_F(RegionTest, TenMergePassesOnly)
{
    wrap_area(30, 16);
    paint(staircase());
    a_region **layer = divide(1);
    // The arms' regions, west to east, by their bottom cells.
    std::vector<a_region *> arm;
    for (int i = 0; i < 12; ++i)
        arm.push_back(layer[(2 * i + 1) + 1 * 30]);
    std::vector<a_region *> land_regions;
    for (a_region *r : regions(landsea_region_list))
        if (r->value == 1)
            land_regions.push_back(r);
    ASSERT_EQ(land_regions.size(), 12u);
    EXPECT_EQ(static_cast<int>(regions(landsea_region_list).size()), num_landsea_regions);
    // Each pass moves cells one region west: after ten, the cells of the
    // easternmost arm have reached the second arm's region, and regions
    // emptied on the way stay in the list with size 0.
    int arm_cells[12];
    for (int i = 0; i < 12; ++i)
        arm_cells[i] = (14 - i) + (i + 1 < 12 ? 1 : 0);
    int west = 0;
    for (int i = 0; i < 11; ++i)
        west += arm_cells[i];
    std::set<a_region *> distinct;
    for (a_region *r : land_regions)
        distinct.insert(r);
    EXPECT_EQ(distinct.size(), 12u);
    a_region *first = nullptr, *second = nullptr;
    for (a_region *r : land_regions) {
        if (r->merge == nullptr)
            first = r;
    }
    ASSERT_NE(first, nullptr);
    for (a_region *r : land_regions)
        if (r != first && r->size > 0)
            second = r;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->size, west);
    EXPECT_EQ(second->size, arm_cells[11]);
    EXPECT_EQ(second->merge, first);
    int empty = 0;
    for (a_region *r : land_regions)
        if (r->size == 0) {
            ++empty;
            EXPECT_NE(r->merge, nullptr);
        }
    EXPECT_EQ(empty, 10);
    // The easternmost arm's cells are where they were, now in the second
    // region; every other land cell is in the first.
    for (int y = 1; y <= 3; ++y)
        EXPECT_EQ(layer[23 + y * 30], second);
    EXPECT_EQ(layer[1 + 1 * 30], first);
    EXPECT_EQ(layer[21 + 1 * 30], first);
    // Bounding boxes only grow.
    EXPECT_EQ(second->xmax, 23);
    EXPECT_LE(second->xmin, 3);
}

TEST_F(RegionTest, EqualSizesNeverMerge)
{
    // Two land cells meeting only across the wrap seam: each starts a
    // region of one cell, and equal sizes stay apart.
    wrap_area(10, 5);
    paint({
        "..........",
        "..........",
        "#........#",
        "..........",
        "..........",
    });
    a_region **layer = divide(1);
    a_region *a = layer[0 + 2 * 10];
    a_region *b = layer[9 + 2 * 10];
    ASSERT_NE(a, b);
    EXPECT_EQ(a->size, 1);
    EXPECT_EQ(b->size, 1);
    EXPECT_EQ(a->merge, nullptr);
    EXPECT_EQ(b->merge, nullptr);
    auto an = neighbors(a);
    EXPECT_NE(std::find(an.begin(), an.end(), b), an.end());
    // On a hexagon the same by a split: an arm joined by its top cell to
    // another of the same size.
    reset_world();
    init_world();
    hex_area(12, 8);
    paint({
        "............",
        "............",
        "......####..",
        "......#..##.",
        "......#..##.",
        "......#..##.",
        "......#..##.",
        "............",
    });
    layer = divide(1);
    a_region *left = layer[6 + 1 * 12];
    a_region *right = layer[9 + 1 * 12];
    ASSERT_NE(left, right);
    EXPECT_EQ(left->size, 8);
    EXPECT_EQ(right->size, 8);
    EXPECT_EQ(layer[9 + 5 * 12], left);
    EXPECT_EQ(left->merge, nullptr);
    EXPECT_EQ(right->merge, nullptr);
    // With one cell fewer on the right the smaller region moves into the
    // larger and stays behind empty.
    reset_world();
    init_world();
    hex_area(12, 8);
    paint({
        "............",
        "............",
        "......####..",
        "......#..#..",
        "......#..##.",
        "......#..##.",
        "......#..##.",
        "............",
    });
    int before = 0;
    layer = divide(1);
    for (a_region *r : regions(landsea_region_list))
        before += r->value == 1;
    EXPECT_EQ(before, 2);
    left = layer[6 + 1 * 12];
    EXPECT_EQ(layer[9 + 1 * 12], left);
    EXPECT_EQ(left->size, 15);
    int emptied = 0;
    for (a_region *r : regions(landsea_region_list))
        if (r->value == 1 && r != left) {
            EXPECT_EQ(r->size, 0);
            EXPECT_EQ(r->merge, left);
            ++emptied;
        }
    EXPECT_EQ(emptied, 1);
}

TEST_F(RegionTest, SeamNeighbourWithoutRegionIsPassedOver)
{
    wrap_area(10, 5);
    paint({
        "..........",
        "..........",
        "#........#",
        "#.........",
        "..........",
    });
    a_region **layer = divide(1);
    // (0, 2) looks west across the seam at (9, 2), which has no region
    // yet, and joins the region of (0, 1) to its south-west instead;
    // (9, 2) joins it through its south-east neighbour (0, 1).
    int land_regions = 0;
    for (a_region *r : regions(landsea_region_list))
        land_regions += r->value == 1;
    EXPECT_EQ(land_regions, 1);
    a_region *r = layer[0 + 1 * 10];
    EXPECT_EQ(layer[0 + 2 * 10], r);
    EXPECT_EQ(layer[9 + 2 * 10], r);
    EXPECT_EQ(r->size, 3);
}

TEST_F(RegionTest, TerrainModeAndValues)
{
    int hill = add_ttype("hill");
    hex_area(8, 8);
    allocate_area_terrain();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            set_terrain_at(x, y, x < 4 ? land : (x < 6 ? sea : hill));
    EXPECT_EQ(region_value(5, 5, 0), sea);
    EXPECT_EQ(region_value(5, 5, 1), 0);
    EXPECT_EQ(region_value(6, 5, 1), 1);
    EXPECT_EQ(region_value(-3, 5, 0), 0);
    EXPECT_EQ(region_value(-3, 5, 1), 1);
    a_region **layer = divide(0);
    a_region *a = layer[3 + 4 * 8], *b = layer[4 + 4 * 8], *c = layer[6 + 4 * 8];
    EXPECT_EQ(a->value, land);
    EXPECT_EQ(b->value, sea);
    EXPECT_EQ(c->value, hill);
    EXPECT_EQ(neighbors(a), std::vector<a_region *>{b});
    auto bn = neighbors(b);
    EXPECT_EQ(std::set<a_region *>(bn.begin(), bn.end()), (std::set<a_region *>{a, c}));
    // Land/sea mode joins land and hill.
    layer = divide(1);
    EXPECT_EQ(layer[3 + 4 * 8]->value, 1);
    EXPECT_NE(layer[3 + 4 * 8], layer[6 + 4 * 8]);  // the sea lies between
    // The terrain list was left as it was.
    EXPECT_EQ(num_terrain_regions, 3);
}

TEST_F(RegionTest, AddNeighborKeepsNewestFirstWithoutDuplicates)
{
    a_region a{}, b{}, c{};
    add_neighbor(&a, &b);
    add_neighbor(&a, &c);
    add_neighbor(&a, &b);
    EXPECT_EQ(neighbors(&a), (std::vector<a_region *>{&c, &b}));
}

// A sea dotted with one-cell islands, each of them a neighbour of the sea:
// the division links each region's neighbours without walking a list, and
// every list holds what a plain add_neighbor over the cells, in their order
// and by the six directions, makes.
TEST_F(RegionTest, NeighbourListsOfManyIslandsWithoutListWalks)
{
    const int w = 120, h = 60;
    wrap_area(w, h);
    allocate_area_terrain();
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            set_terrain_at(x, y, (x % 3 == 1 && y % 3 == 1) ? land : sea);
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        pelko_test::probe_scope probe;
        a_region **layer = divide(mode);
        a_region *list = mode == 0 ? terrain_region_list : landsea_region_list;
        // The reference: each pair met is looked for in its list from the
        // head and put at the head when missing.
        std::map<a_region *, std::vector<a_region *>> want;
        auto add = [&want](a_region *r, a_region *other) {
            std::vector<a_region *> &l = want[r];
            for (a_region *n : l)
                if (n == other)
                    return;
            l.insert(l.begin(), other);
        };
        int interior = 0;
        for (int x = 0; x < w; ++x)
            for (int y = 1; y <= h - 2; ++y) {
                if (!inside_area(x, y))
                    continue;
                ++interior;
                a_region *r = layer[x + y * w];
                for (int d = 0; d < NUMDIRS; ++d) {
                    int nx, ny;
                    if (!interior_point_in_dir(x, y, d, &nx, &ny))
                        continue;
                    a_region *n = layer[wrapx(nx) + ny * w];
                    if (n == r)
                        continue;
                    add(r, n);
                    add(n, r);
                }
            }
        size_t longest = 0;
        for (a_region *r = list; r != nullptr; r = r->next) {
            EXPECT_EQ(neighbors(r), want[r]) << "region of value " << r->value;
            longest = std::max(longest, neighbors(r).size());
        }
        EXPECT_EQ(want.size(), static_cast<size_t>(mode == 0 ? num_terrain_regions
                                                             : num_landsea_regions));
        // The sea touches the 800 islands.  Linking them walked no list: a
        // walk per new neighbour would read some 320,000 links of the sea's
        // list, far more than the cells.
        EXPECT_GE(longest, 800u);
        EXPECT_LE(probe[PROBE_REGION_LINK_STEPS], interior);
    }
}

}  // namespace
}  // namespace world_test
