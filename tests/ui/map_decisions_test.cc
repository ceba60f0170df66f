// What a map renderer asks before it draws: terrain transitions and their
// corners, borders and coatings, shading by coverage, sight and daylight,
// where feature names go, where temperatures and winds are labelled, and
// the contour and meridian intervals of a view.
#include <string>
#include <vector>

#include "core/types.h"
#include "tests/ui/sight_fixture.h"
#include "turns/run.h"

namespace {

class MapTest : public sighttest::SightTest {
  public:
    void SetUp() override
    {
        SightTest::SetUp();
        S = sea;
        P = plains;
        H = hills;
    }
    static void fill(int t)
    {
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                set_terrain_at(x, y, t);
    }
    static void set_dir(int x, int y, int dir, int t)
    {
        int nx, ny;
        ASSERT_TRUE(point_in_dir(x, y, dir, &nx, &ny));
        set_terrain_at(nx, ny, t);
    }
    static void clear_aux(int t)
    {
        if (!aux_terrain_defined(t))
            return;
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                set_aux_terrain_at(x, y, t, 0);
    }
    // The transition into the cell from dir: -1 for none, else the kind.
    int kind_at(int x, int y, int dir, a_side *side = nullptr)
    {
        int sx, sy, w, h, kind = -9;
        if (!compute_transition(side != nullptr ? side : ones, vp, x, y, dir, &sx, &sy, &w, &h,
                                &kind))
            return -1;
        return kind;
    }

    int S = -1, P = -1, H = -1;
};

// The transition drawn into (3,2) from each configuration of its neighbour
// in dir and of the two cells beside that side, with borders on the side or
// beside it.
TEST_F(MapTest, TransitionKindsByNeighbours)
{
    vp->show_all = 1;
    allocate_area_aux_terrain(river);
    struct row {
        const char *what;
        int dir, neighbour, a, b, border;
        int kind;
    } rows[] = {
        {"lower neighbour", 0, S, S, S, -1, -1},
        {"same terrain", 1, P, H, H, -1, -1},
        {"higher, both corners match", 0, H, H, H, -1, 0},
        {"higher, both corners match", 3, H, H, H, -1, 0},
        {"higher, no corner matches", 0, H, P, P, -1, 3},
        {"higher, no corner matches", 5, H, S, P, -1, 3},
        {"only A, even dir", 0, H, H, P, -1, 1},
        {"only A, even dir", 4, H, H, S, -1, 1},
        {"only A, odd dir", 1, H, H, P, -1, 2},
        {"only A, odd dir", 5, H, H, P, -1, 2},
        {"only B, even dir", 2, H, P, H, -1, 2},
        {"only B, odd dir", 3, H, P, H, -1, 1},
        {"border on the side", 0, H, H, H, 0, -1},
        {"border on the side", 4, H, P, P, 4, -1},
        {"border beside A", 2, H, H, H, 3, 2},
        {"border beside B", 3, H, H, H, 2, 2},
        {"border beside B", 0, H, H, H, 5, 1},
        {"border elsewhere", 0, H, H, H, 3, 0},
    };
    for (const row &r : rows) {
        fill(P);
        clear_aux(river);
        set_dir(3, 2, r.dir, r.neighbour);
        set_dir(3, 2, (r.dir + 1) % 6, r.a);
        set_dir(3, 2, (r.dir + 5) % 6, r.b);
        if (r.border >= 0)
            set_border_at(3, 2, r.border, river, 1);
        EXPECT_EQ(kind_at(3, 2, r.dir), r.kind) << r.what << " dir " << r.dir;
    }
    // The higher cell draws none into the lower one.
    fill(P);
    clear_aux(river);
    set_terrain_at(4, 2, H);
    EXPECT_EQ(kind_at(3, 2, 1), 3);
    EXPECT_EQ(kind_at(4, 2, 4), -1);
    // No neighbour beyond the top row, and directions outside 0..5.
    EXPECT_EQ(kind_at(3, 5, 0), -1);
    EXPECT_EQ(kind_at(3, 2, 6), -1);
    EXPECT_EQ(kind_at(3, 2, -1), -1);
}

// A missing corner counts as the cell's own terrain: along the top row the
// corner beyond the edge matches only a neighbour of the cell's type.
TEST_F(MapTest, MissingCornerCountsAsOwnTerrain)
{
    vp->show_all = 1;
    fill(P);
    set_terrain_at(4, 5, H);
    // From (3,5) toward E (1): A lies SE (dir 2), B NE (dir 0), beyond the
    // top edge.
    set_dir(3, 5, 2, H);
    EXPECT_EQ(kind_at(3, 5, 1), 2);
    set_dir(3, 5, 2, P);
    EXPECT_EQ(kind_at(3, 5, 1), 3);
    // With the neighbour of the cell's own type and a coating here, the
    // missing corner matches.
    allocate_area_aux_terrain(snow);
    set_terrain_at(4, 5, P);
    set_dir(3, 5, 2, H);
    set_aux_terrain_at(3, 5, snow, 1);
    EXPECT_EQ(kind_at(3, 5, 1), 1);
    set_dir(3, 5, 2, P);
    EXPECT_EQ(kind_at(3, 5, 1), 0);
}

// Between cells of one terrain, the coating decides first: a coated cell
// draws into a bare or lesser-coated neighbour.
TEST_F(MapTest, CoatingsDecideBetweenEqualTerrain)
{
    vp->show_all = 1;
    fill(P);
    allocate_area_aux_terrain(snow);
    allocate_area_aux_terrain(ash);
    struct row {
        int here_snow, here_ash, there_snow, there_ash;
        int kind;
    } rows[] = {
        {0, 0, 0, 0, -1}, {2, 0, 0, 0, 0}, {0, 0, 2, 0, -1}, {1, 0, 3, 0, -1},
        {0, 1, 1, 0, 0},  {1, 0, 0, 1, -1},
    };
    for (const row &r : rows) {
        clear_aux(snow);
        clear_aux(ash);
        set_aux_terrain_at(3, 2, snow, r.here_snow);
        set_aux_terrain_at(3, 2, ash, r.here_ash);
        set_aux_terrain_at(4, 2, snow, r.there_snow);
        set_aux_terrain_at(4, 2, ash, r.there_ash);
        EXPECT_EQ(kind_at(3, 2, 1), r.kind) << r.here_snow << r.here_ash << r.there_snow
                                            << r.there_ash;
    }
}

TEST_F(MapTest, BordersAndCoatingsAtCells)
{
    EXPECT_EQ(any_borders_in_dir(3, 2, 1), 0);
    EXPECT_EQ(any_coating_at(3, 2), -1);
    set_border_at(3, 2, 1, river, 1);
    for (int dir = 0; dir < 6; ++dir)
        EXPECT_EQ(any_borders_in_dir(3, 2, dir), dir == 1) << dir;
    EXPECT_EQ(any_borders_in_dir(4, 2, 4), 1);
    EXPECT_EQ(any_borders_in_dir(3, 2, 7), 0);
    allocate_area_aux_terrain(ash);
    allocate_area_aux_terrain(snow);
    set_aux_terrain_at(3, 2, ash, 2);
    EXPECT_EQ(any_coating_at(3, 2), ash);
    set_aux_terrain_at(3, 2, snow, 1);
    EXPECT_EQ(any_coating_at(3, 2), snow);
    EXPECT_EQ(any_coating_at(4, 2), -1);
    EXPECT_EQ(any_coating_at(3, 9), -1);
    int kept = numcoattypes;
    numcoattypes = 0;
    EXPECT_EQ(any_coating_at(3, 2), -1);
    numcoattypes = kept;
}

// Shading between cells of one terrain: outside the side's coverage, at
// night, and unseen by a designer; and cells the side never saw.
TEST_F(MapTest, ShadingDecidesBetweenEqualCells)
{
    fill(P);
    know_all(ones);
    cover_all(ones, 1);
    // Unseen cells get no transition unless everything is shown.
    set_terrain_at(4, 2, H);
    know(ones, 4, 2, false);
    EXPECT_EQ(kind_at(3, 2, 1), -1);
    vp->show_all = 1;
    EXPECT_EQ(kind_at(3, 2, 1), 3);
    vp->show_all = 0;
    ones->show_all = 1;
    EXPECT_EQ(kind_at(3, 2, 1), 3);
    ones->show_all = 0;
    set_terrain_at(4, 2, P);
    know(ones, 4, 2);

    // Coverage: the covered cell draws into the uncovered one.
    vp->draw_coverage = 1;
    EXPECT_EQ(kind_at(3, 2, 1), -1);
    cover(ones, 4, 2, 0);
    EXPECT_EQ(kind_at(3, 2, 1), 0);
    EXPECT_EQ(kind_at(4, 2, 4), -1);
    vp->draw_coverage = 0;
    EXPECT_EQ(kind_at(3, 2, 1), -1);
    // A side that sees everything has no coverage to shade by.
    vp->draw_coverage = 1;
    ones->see_all = 1;
    EXPECT_EQ(kind_at(3, 2, 1), -1);
    ones->see_all = 0;
    cover(ones, 4, 2, 1);

    // Night: the sun over (1,2); (2,2) lies in twilight, (3,2) in the dark.
    daynight = 1;
    world.daylight_width = 1;
    world.twilight_width = 2;
    sunx = 1;
    suny = 2;
    ASSERT_EQ(cell_lighting(2, 2), 1);
    ASSERT_EQ(cell_lighting(3, 2), 0);
    EXPECT_EQ(kind_at(2, 2, 1), -1);
    vp->draw_lighting = 1;
    EXPECT_EQ(kind_at(2, 2, 1), 0);
    EXPECT_EQ(kind_at(3, 2, 4), -1);
    vp->draw_coverage = 0;
    EXPECT_EQ(kind_at(2, 2, 1), 0);
    // Outside coverage a cell is shaded by coverage, not by night: two
    // uncovered cells are alike, lit or not.
    vp->draw_coverage = 1;
    cover(ones, 2, 2, 0);
    cover(ones, 3, 2, 0);
    EXPECT_EQ(kind_at(2, 2, 1), -1);
    EXPECT_EQ(kind_at(3, 2, 4), -1);
    // An uncovered cell (-1) is lighter than a covered one at night (-2).
    cover(ones, 3, 2, 1);
    EXPECT_EQ(kind_at(2, 2, 1), 0);
    daynight = 0;
    vp->draw_lighting = 0;
    vp->draw_coverage = 0;
    cover(ones, 2, 2, 1);

    // A designer shown all, in a view that is not: cells it never saw are
    // the darkest.
    ones->designer = 1;
    ones->show_all = 1;
    know(ones, 4, 2, false);
    EXPECT_EQ(kind_at(3, 2, 1), 0);
    EXPECT_EQ(kind_at(4, 2, 4), -1);
    vp->show_all = 1;
    EXPECT_EQ(kind_at(3, 2, 1), -1);
}

// The rectangle of each direction at powers 4 to 6: the right or left
// half of the cell, in the top, middle or bottom band.
TEST_F(MapTest, TransitionRectangles)
{
    vp->show_all = 1;
    fill(P);
    for (int power = 4; power <= 6; ++power) {
        set_view_power(vp, power);
        int sx0, sy0;
        xform_cell(vp, 3, 2, &sx0, &sy0);
        int cw = vp->cell_width, ch = vp->cell_height, rs = vp->row_step, h = cw / 2;
        int top = ch - rs + 1, middle = 2 * rs - ch - 2;
        struct rect {
            int x, y, w, h;
        } want[6] = {{sx0 + h, sy0, h, top},           {sx0 + h, sy0 + top, h, middle},
                     {sx0 + h, sy0 + rs - 1, h, top},  {sx0, sy0 + rs - 1, h, top},
                     {sx0, sy0 + top, h, middle},      {sx0, sy0, h, top}};
        for (int dir = 0; dir < 6; ++dir) {
            fill(P);
            set_dir(3, 2, dir, hills);
            int sx, sy, w, hh, kind;
            ASSERT_EQ(compute_transition(ones, vp, 3, 2, dir, &sx, &sy, &w, &hh, &kind), 1);
            EXPECT_EQ(sx, want[dir].x) << power << " " << dir;
            EXPECT_EQ(sy, want[dir].y) << power << " " << dir;
            EXPECT_EQ(w, want[dir].w) << power << " " << dir;
            EXPECT_EQ(hh, want[dir].h) << power << " " << dir;
        }
    }
    // At power 4 (cells 24 wide, 26 high, rows 20 apart) by hand.
    set_view_power(vp, 4);
    ASSERT_EQ(vp->cell_width, 24);
    ASSERT_EQ(vp->cell_height, 26);
    ASSERT_EQ(vp->row_step, 20);
    fill(P);
    set_dir(3, 2, 1, hills);
    int sx0, sy0, sx, sy, w, h, kind;
    xform_cell(vp, 3, 2, &sx0, &sy0);
    ASSERT_EQ(compute_transition(ones, vp, 3, 2, 1, &sx, &sy, &w, &h, &kind), 1);
    EXPECT_EQ(sx - sx0, 12);
    EXPECT_EQ(sy - sy0, 7);
    EXPECT_EQ(w, 12);
    EXPECT_EQ(h, 12);
}

// Legends of features 1..n: each on the longest unblocked run of its
// feature along a row.
class LegendTest : public MapTest {
  public:
    void SetUp() override
    {
        MapTest::SetUp();
        for (const char *name : {"Lake", "Belt", "Marsh", "Dry"})
            create_feature("lake", name);
        know_all(ones);
        cover_all(ones, 1);
    }
    static void paint(int f, int y, std::initializer_list<int> xs)
    {
        for (int x : xs)
            set_raw_feature_at(x, y, f);
    }
    // "ox,oy+dx" of each legend, "-" for none.
    std::vector<std::string> placed(int n, int mode, a_side *side = nullptr)
    {
        std::vector<a_legend> legends(n, a_legend{9, 9, 9, 9, 9.0f, 9.0f});
        place_feature_legends(legends.data(), n, side != nullptr ? side : ones, 7, mode);
        std::vector<std::string> out;
        for (const a_legend &l : legends) {
            EXPECT_EQ(l.dy, 0);
            EXPECT_EQ(l.angle, 0.0f);
            if (l.dist < 0) {
                EXPECT_EQ(l.dist, -1.0f);
                out.push_back("-");
            } else {
                EXPECT_EQ(l.dist, (float)l.dx);
                out.push_back(std::to_string(l.ox) + "," + std::to_string(l.oy) + "+" +
                              std::to_string(l.dx));
            }
        }
        return out;
    }
};

TEST_F(LegendTest, RunsBlockedByUnitsAsTheModeSays)
{
    paint(1, 2, {0, 1, 2, 3, 4, 5});
    place(city, twos, 3, 2);
    place(soldier, twos, 1, 2);
    place(camp, twos, 5, 2);
    // Mode 0: nothing hides a name.
    EXPECT_EQ(placed(1, 0), (std::vector<std::string>{"0,2+5"}));
    // Mode 1: the city (never moves, always known) does; the soldier and
    // the camp (it moves, though it has no action points) do not.
    EXPECT_EQ(placed(1, 1), (std::vector<std::string>{"0,2+2"}));
    // Mode 2: every unit seen does.
    EXPECT_EQ(placed(1, 2), (std::vector<std::string>{"0,2+0"}));
    paint(1, 2, {6, 7});
    EXPECT_EQ(placed(1, 2), (std::vector<std::string>{"6,2+1"}));
    paint(1, 2, {0});
    set_raw_feature_at(6, 2, 0);
    set_raw_feature_at(7, 2, 0);
    // Only units the side covers now count.
    cover(ones, 3, 2, 0);
    EXPECT_EQ(placed(1, 1), (std::vector<std::string>{"0,2+5"}));
    // Cells the side never saw block.
    know(ones, 4, 2, false);
    EXPECT_EQ(placed(1, 0), (std::vector<std::string>{"0,2+3"}));
    // A designer sees every cell and unit.
    ones->designer = 1;
    EXPECT_EQ(placed(1, 1), (std::vector<std::string>{"0,2+2"}));
}

TEST_F(LegendTest, ScanOrderTiesAndSeam)
{
    // Ties: columns are scanned first, so (2,1) is found before (5,0).
    paint(3, 0, {5, 6});
    paint(3, 1, {2, 3});
    // A whole row on the wrapping area: one run of the full width.
    paint(2, 4, {0, 1, 2, 3, 4, 5, 6, 7});
    // Feature 1 in two rows, the later one longer.
    paint(1, 5, {6});
    paint(1, 3, {1, 2, 3});
    EXPECT_EQ(placed(4, 0), (std::vector<std::string>{"1,3+2", "0,4+7", "2,1+1", "-"}));
    // Only features 1..n are placed, and no record past n is written.
    EXPECT_EQ(placed(2, 0), (std::vector<std::string>{"1,3+2", "0,4+7"}));
    // Across the seam: the cell at column 0 was taken by its own run when
    // column 0 was scanned, so the run from column 6 stops at the edge.
    paint(2, 4, {1, 2, 3, 4, 5});
    paint(4, 4, {6, 7, 0});
    EXPECT_EQ(placed(4, 0)[3], "6,4+1");
    // A cell of the run at column 0 blocked, the rest is still one run.
    know(ones, 0, 4, false);
    EXPECT_EQ(placed(4, 0)[3], "6,4+1");
    paint(4, 4, {1});
    know(ones, 0, 4);
    EXPECT_EQ(placed(4, 0)[3], "0,4+1");
}

TEST_F(LegendTest, NoFeatureLayerLeavesLegendsAlone)
{
    std::vector<a_legend> legends(1, a_legend{9, 9, 9, 9, 9.0f, 9.0f});
    int16_t *layer = area.features;
    area.features = nullptr;
    place_feature_legends(legends.data(), 1, ones, 0, 0);
    area.features = layer;
    EXPECT_EQ(legends[0].ox, 9);
    EXPECT_EQ(legends[0].dist, 9.0f);
    place_feature_legends(legends.data(), 0, ones, 0, 0);
    EXPECT_EQ(legends[0].ox, 9);
}

// Temperatures are labelled at even/even cells and along the edges of
// regions of one value or of what the side saw; winds at odd/odd cells and
// likewise, but never on a cell the side has not seen.
TEST_F(MapTest, TemperatureAndWindLabels)
{
    know_all(ones);
    allocate_area_temperatures();
    allocate_area_winds();
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            set_temperature_at(x, y, 10);
            set_raw_wind_at(x, y, 9);
        }
    // Row by row from the bottom, '1' where the label goes.
    auto labels = [&](int (*here)(a_side *, int, int), a_side *side) {
        std::string out;
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                out += here(side, x, y) ? '1' : '.';
        return out;
    };
    auto temps = [&](a_side *side) { return labels(draw_temperature_here, side); };
    auto winds = [&](a_side *side) { return labels(draw_winds_here, side); };
    const std::string even = "1.1.1.1.", odd = ".1.1.1.1", none = "........";
    EXPECT_EQ(temps(ones), even + none + even + none + even + none);
    EXPECT_EQ(winds(ones), none + odd + none + odd + none + odd);
    // A different value at (3,2): it and its neighbours in the interior
    // get labels; the row 0 cell below (3,1) is not in the interior.
    set_temperature_at(3, 2, 11);
    set_raw_wind_at(3, 2, 17);
    set_temperature_at(5, 0, 12);
    std::string t = temps(ones);
    std::string w = winds(ones);
    for (auto [x, y] : {std::pair{3, 2}, {4, 2}, {2, 2}, {3, 3}, {2, 3}, {3, 1}, {4, 1}}) {
        EXPECT_EQ(t[y * 8 + x], '1') << x << "," << y;
        EXPECT_EQ(w[y * 8 + x], '1') << x << "," << y;
    }
    // (5,0) differs from its neighbours in the interior and is labelled,
    // but the cells above it do not look at it.
    EXPECT_EQ(t.substr(0, 8), "1.1.111.");
    EXPECT_EQ(t[1 * 8 + 5], '.');
    // A neighbour the side has not seen gives a label; an unseen cell
    // never gets a wind label.
    know(ones, 6, 4, false);
    EXPECT_EQ(draw_temperature_here(ones, 7, 4), 1);
    EXPECT_EQ(draw_winds_here(ones, 7, 4), 1);
    EXPECT_EQ(draw_temperature_here(ones, 6, 4), 1);
    EXPECT_EQ(draw_winds_here(ones, 6, 4), 0);
    know(ones, 7, 5, false);
    EXPECT_EQ(draw_winds_here(ones, 7, 5), 0);
    // The side's own view of the weather, when it keeps one.
    keep_weather_view(ones, &a_side::temperature_view);
    int16_t *view = weather_view_for_writing(ones, &a_side::temperature_view);
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < area.width * area.height; ++i)
        view[i] = 10;
    know_all(ones);
    EXPECT_EQ(draw_temperature_here(ones, 3, 3), 0);
    view[cell_index(3, 4)] = 1;
    EXPECT_EQ(draw_temperature_here(ones, 3, 3), 1);
    // A designer labels everything.
    ones->designer = 1;
    know(ones, 7, 5, false);
    EXPECT_EQ(temps(ones), std::string(48, '1'));
    EXPECT_EQ(winds(ones), std::string(48, '1'));
}

TEST_F(MapTest, ContourAndMeridianIntervals)
{
    allocate_area_elevations();
    struct row {
        int high;
        int interval, set, steps;
    } rows[] = {{10, 1, 0, 10}, {100, 6, 0, 15}, {0, 0, 0, 1}, {3, 1, 0, 3}, {15, 1, 0, 15},
                {16, 1, 0, 15}};
    for (const row &r : rows) {
        set_elev_at(2, 2, r.high);
        compute_elevation_bounds();
        ASSERT_EQ(area.max_elev - area.min_elev, r.high);
        set_contour_interval(vp, 0);
        EXPECT_EQ(vp->contour_interval, r.interval) << r.high;
        EXPECT_EQ(vp->contour_interval_set, r.set) << r.high;
        EXPECT_EQ(vp->contour_steps, r.steps) << r.high;
    }
    set_elev_at(2, 2, 100);
    compute_elevation_bounds();
    set_contour_interval(vp, 20);
    EXPECT_EQ(vp->contour_interval, 20);
    EXPECT_EQ(vp->contour_interval_set, 1);
    EXPECT_EQ(vp->contour_steps, 5);
    // The renderer's cache goes when the steps change, and stays when not.
    vp->contour_cache = static_cast<int16_t *>(xmalloc(16));
    set_contour_interval(vp, 25);
    EXPECT_EQ(vp->contour_steps, 4);
    EXPECT_EQ(vp->contour_cache, nullptr);
    set_contour_interval(vp, 30);
    EXPECT_EQ(vp->contour_steps, 3);
    vp->contour_cache = static_cast<int16_t *>(xmalloc(16));
    set_contour_interval(vp, 33);
    EXPECT_EQ(vp->contour_steps, 3);
    EXPECT_NE(vp->contour_cache, nullptr);

    vp->lat_meridian_interval = 5;
    vp->lon_meridian_interval = 7;
    set_meridian_interval(vp, 30);
    EXPECT_EQ(vp->meridian_interval, 30);
    EXPECT_EQ(vp->lat_meridian_interval, 0);
    EXPECT_EQ(vp->lon_meridian_interval, 0);
}

}  // namespace
