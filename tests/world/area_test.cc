// The world and area records: shapes, membership, the layers with their
// allocators and accessors, and the values derived from the terrain types.
#include <climits>
#include <random>
#include <string>

#include "tests/world/world_fixture.h"

namespace world_test {
namespace {

using headless::ReportKind;

// The tests work on the global world and area records, so state left by one step reaches the next.
// Where a test needs a second fresh start it calls reset_world and then init_world, in that order,
// because the reset alone leaves values such as day_length at 0.
class AreaTest : public WorldTest {};

TEST_F(AreaTest, InitWorldStartValues)
{
    EXPECT_EQ(world.circumference, 0);
    EXPECT_EQ(world.day_length, 1);
    EXPECT_EQ(world.year_length, 1);
    EXPECT_EQ(world.daylight_fraction, 50);
    EXPECT_EQ(world.twilight_fraction, 60);
    EXPECT_EQ(area.width, 0);
    // -1 marks a sun position not yet chosen. calculate_world_globals later puts half the width
    // and height there, but keeps a value that was already set.
    EXPECT_EQ(area.sun_x, -1);
    EXPECT_EQ(area.sun_y, -1);
    EXPECT_EQ(area.temperature_year_cycle, lispnil);
    EXPECT_EQ(warnbadterrain, 1);
}

// Runs one table through both the check and the setter, so the two cannot drift apart. The
// circumference belongs to each case because it decides between the hexagon and the wrapping
// rules.
TEST_F(AreaTest, ValidAndRefusedShapes)
{
    struct Case {
        int w, h, circumference;
        int valid;
        const char *warning;  // null when none
    };
    // A hexagon may be at most twice as high as it is wide: 3x6 passes and 3x7 does not, unless
    // the circumference equals the width and the area wraps. A side may reach 32767, and the
    // product of the sides 4096 x 4096 = 16777216, so 600x30000 = 18000000 is refused although
    // each side fits.
    const Case cases[] = {
        {3, 3, 0, 1, nullptr},
        {2, 3, 0, 0, "area is 2x3, too small"},
        {3, 2, 0, 0, "area is 3x2, too small"},
        {3, 6, 0, 1, nullptr},
        {3, 7, 0, 0, "hexagon area is 3x7, impossible dimensions"},
        {3, 7, 3, 1, nullptr},
        {3, 7, 4, 0, "hexagon area is 3x7, impossible dimensions"},
        {0, 0, 0, 0, "area is 0x0, too small"},
        // Too small is tested before too large.
        {2, 40000, 2, 0, "area is 2x40000, too small"},
        {32768, 100, 0, 0, "area is 32768x100, too large"},
        {100, 32768, 100, 0, "area is 100x32768, too large"},
        {32767, 3, 0, 1, nullptr},
        {4096, 4096, 0, 1, nullptr},
        {4097, 4096, 0, 0, "area is 4097x4096, too large"},
        {3, 32767, 3, 1, nullptr},
        {600, 30000, 600, 0, "area is 600x30000, too large"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        world.circumference = c.circumference;
        headless::clear();
        // With 0 as the last argument the check answers silently; with 1 it gives the same answer
        // and reports the reason. The silent call comes first so that the list of reports is still
        // empty when it is examined.
        EXPECT_EQ(valid_area_shape(c.w, c.h, 0), c.valid);
        EXPECT_TRUE(texts().empty());
        EXPECT_EQ(valid_area_shape(c.w, c.h, 1), c.valid);
        if (c.warning) {
            ASSERT_EQ(texts().size(), 1u);
            EXPECT_EQ(texts()[0], c.warning);
            EXPECT_EQ(kinds()[0], ReportKind::InitWarning);
        } else {
            EXPECT_TRUE(texts().empty());
        }
        // set_area_shape refuses exactly the same shapes and then keeps
        // the former one.
        reset_world();
        init_world();
        // The reset has cleared the circumference, so it is set again before any shape. The 5x5
        // start is valid under every circumference in the table, which gives a refused shape
        // something known to fall back to.
        world.circumference = c.circumference;
        ASSERT_EQ(set_area_shape(5, 5, 0), 1);
        EXPECT_EQ(set_area_shape(c.w, c.h, 0), c.valid);
        EXPECT_EQ(area.width, c.valid ? c.w : 5);
        EXPECT_EQ(area.height, c.valid ? c.h : 5);
    }
}

// Checks the fields derived from a shape, on even and odd sizes. The halves are truncated, so a
// width of 7 has a halfwidth of 3.
TEST_F(AreaTest, ShapeFields)
{
    struct Case {
        int w, h, circumference;
        int halfwidth, halfheight, maxdim, xwrap, numcells;
    };
    // A wrapping area counts width x height cells. For a hexagon the count is three quarters of
    // that, rounded down: 10 x 6 gives 45, 7 x 7 gives 147 / 4 = 36 and 5 x 9 gives 135 / 4 = 33.
    const Case cases[] = {
        {10, 6, 0, 5, 3, 10, 0, 45},
        {10, 6, 10, 5, 3, 10, 1, 60},
        {7, 7, 0, 3, 3, 7, 0, 36},
        {5, 9, 0, 2, 4, 9, 0, 33},
        {4096, 4096, 4096, 2048, 2048, 4096, 1, 16777216},
        {4096, 4096, 0, 2048, 2048, 4096, 0, 12582912},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        reset_world();
        init_world();
        world.circumference = c.circumference;
        ASSERT_EQ(set_area_shape(c.w, c.h, 1), 1);
        EXPECT_EQ(area.halfwidth, c.halfwidth);
        EXPECT_EQ(area.halfheight, c.halfheight);
        EXPECT_EQ(area.maxdim, c.maxdim);
        EXPECT_EQ(area.xwrap, c.xwrap);
        EXPECT_EQ(area.numcells, c.numcells);
    }
}

// In a 10 x 6 hexagon a cell belongs when x is 0 to 9, y is 0 to 5 and x + y is 3 to 12. The
// interior is one cell narrower on all six sides: x from 1 to 8, y from 1 to 4, x + y from 4 to
// 11. So (8, 4), with sum 12, is in the area but not inside.
TEST_F(AreaTest, MembershipOnHexagon)
{
    hex_area(10, 6);
    struct Case {
        int x, y;
        bool in, inside;
    };
    const Case cases[] = {
        {3, 0, true, false},  {0, 3, true, false},  {9, 3, true, false},
        {2, 0, false, false}, {9, 4, false, false}, {1, 3, true, true},
        {9, 2, true, false},  {8, 2, true, true},   {4, 1, true, true},
        {3, 1, true, true},   {5, 5, true, false},  {7, 5, true, false},
        {8, 5, false, false}, {-1, 4, false, false}, {10, 0, false, false},
        {4, 6, false, false}, {4, -1, false, false}, {0, 5, true, false},
        {0, 2, false, false}, {1, 4, true, true},   {7, 4, true, true},
        {8, 4, true, false},  {6, 4, true, true},   {2, 1, true, false},   {1, 1, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(in_area(c.x, c.y), c.in);
        EXPECT_EQ(inside_area(c.x, c.y), c.inside);
        // Without wrapping, wrapx gives x back unchanged, even for -1 and 10. It is no substitute
        // for a membership test.
        EXPECT_EQ(wrapx(c.x), c.x);
    }
    // Every interior cell is in the area; the hexagon has 51 cells, of
    // which numcells is only an estimate.
    int cells = 0;
    // The scan runs past the area on all four sides, so a cell wrongly accepted outside the bounds
    // would spoil the count. The rows hold 7, 8, 9, 10, 9 and 8 cells, 51 in all.
    for (int y = -2; y < 9; ++y)
        for (int x = -2; x < 13; ++x) {
            cells += in_area(x, y);
            if (inside_area(x, y)) {
                EXPECT_TRUE(in_area(x, y));
            }
        }
    EXPECT_EQ(cells, 51);
}

// On a wrapping area x has no influence on membership. Rows 0 to 5 are in the area and rows 1 to 4
// are its interior, whatever the column.
TEST_F(AreaTest, MembershipOnWrappingArea)
{
    wrap_area(10, 6);
    struct Case {
        int x, y;
        bool in, inside;
        int wrapped;
    };
    // Column -11 becomes 9 and 25 becomes 5. A row outside the area does not stop wrapx from
    // reducing the column, as (3, 6) shows. The extremes of int must not overflow on the way:
    // INT_MIN ends at column 2 and INT_MAX at 7.
    const Case cases[] = {
        {0, 0, true, false, 0},      {-1, 3, true, true, 9},   {10, 3, true, true, 0},
        {25, 1, true, true, 5},      {-11, 4, true, true, 9},  {3, 5, true, false, 3},
        {3, 6, false, false, 3},     {3, -1, false, false, 3}, {-2560, 2, true, true, 0},
        {INT_MIN, 2, true, true, 2}, {INT_MAX, 2, true, true, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(in_area(c.x, c.y), c.in);
        EXPECT_EQ(inside_area(c.x, c.y), c.inside);
        EXPECT_EQ(wrapx(c.x), c.wrapped);
    }
}

// The wrap without divisions against the plain reduction by remainders, on
// widths up to the largest, at every x near the multiples of the width
// that the shortcuts border and at random x over the whole int range.
TEST_F(AreaTest, WrapAnswersAsTheRemaindersDo)
{
    // In C++ the remainder takes the sign of x, hence the added width: for x = -1 and w = 10 it is
    // -1, then 9. The second remainder brings a positive x back below w, as 3 + 10 = 13 becomes 3.
    auto plain = [](int x, int w) { return ((x % w) + w) % w; };
    // The fixed seed makes the sequence the same on every run, so a failing x can be found again.
    std::mt19937 rng(2024);
    for (int w : {3, 7, 90, 360, 4096, MAX_AREA_DIM}) {
        wrap_area(w, 6);
        SCOPED_TRACE("width " + std::to_string(w));
        for (int64_t k = -3; k <= 3; ++k)
            for (int d = -2; d <= 2; ++d) {
                int x = static_cast<int>(k * w + d);
                ASSERT_EQ(wrapx(x), plain(x, w)) << x;
            }
        for (int x : {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1, -1, 0})
            ASSERT_EQ(wrapx(x), plain(x, w)) << x;
        for (int i = 0; i < 20000; ++i) {
            int x = static_cast<int>(rng());
            // Half of the draws are brought within four widths of zero, for width 90 from -359 to
            // 359. Draws over the whole int range would seldom land there when the width is small.
            if (i % 2 == 0)
                x %= 4 * w;
            ASSERT_EQ(wrapx(x), plain(x, w)) << x;
        }
    }
}

TEST_F(AreaTest, WrapFarWestOfTallWrappingArea)
{
    // A tall wrapping area: walks of radius maxdim reach far below
    // -256 x width.
    wrap_area(3, 5000);
    // This is -7681, one column west of a multiple of 3, so it must reduce to column 2. The two
    // values below it also lie one west of a multiple, at distances beyond and short of 256 widths
    // from -1000 or so.
    int x = -256 * 3 * 10 - 1;
    EXPECT_EQ(wrapx(x), 2);
    EXPECT_EQ(wrapx(-256 * 3 - 4), 2);
    EXPECT_EQ(wrapx(-4999), 2);
    allocate_area_terrain();
    add_ttype("a");
    add_ttype("b");
    add_ttype("c");
    // The value is stored through the far western x and read back through 2 and -4999. All three
    // name the same cell, so the setter and the getter must reduce x alike before they index the
    // layer.
    set_terrain_at(x, 4000, 2);
    EXPECT_EQ(terrain_at(2, 4000), 2);
    EXPECT_EQ(terrain_at(-4999, 4000), 2);
    int nx, ny;
    EXPECT_EQ(point_in_dir(-4999, 4000, 1, &nx, &ny), 1);
    // Column -4999 is column 2; the next one would be 3, which comes around to 0. The result is a
    // reduced column, not -4998.
    EXPECT_EQ(nx, 0);
}

// With no shape set beforehand, calculate_world_globals supplies a 60 x 30 area in a world 360
// around. The width differs from the circumference, so the area does not wrap, and the sun goes to
// its middle.
TEST_F(AreaTest, DefaultShapeAndCircumference)
{
    calculate_world_globals();
    EXPECT_EQ(area.width, 60);
    EXPECT_EQ(area.height, 30);
    EXPECT_EQ(world.circumference, 360);
    EXPECT_EQ(area.xwrap, 0);
    EXPECT_EQ(area.sun_x, 30);
    EXPECT_EQ(area.sun_y, 15);
    // The circumference is stored directly: the daylight widths stay.
    EXPECT_EQ(world.daylight_width, 0);
    EXPECT_EQ(world.twilight_width, 0);
    EXPECT_TRUE(texts().empty());
}

// An area wider than the default 360 makes the circumference grow to its own width. This shows
// which derived fields follow at once and which wait for set_world_circumference.
TEST_F(AreaTest, CircumferenceDefaultsFollowWideAreasAndStayStale)
{
    ASSERT_EQ(set_area_shape(400, 100, 1), 1);
    area.sun_x = 7;
    calculate_world_globals();
    EXPECT_EQ(world.circumference, 400);
    // The area now has the width of the world but xwrap is not recomputed.
    EXPECT_EQ(area.xwrap, 0);
    EXPECT_EQ(area.sun_x, 7);
    EXPECT_EQ(area.sun_y, 50);
    // Setting the value it already has is not idle, because this call derives the dependent
    // fields. With the starting fractions of 50 and 60, the widths are 400 * 50 / 100 / 2 = 100
    // and 400 * 60 / 100 / 2 = 120.
    set_world_circumference(400);
    EXPECT_EQ(area.xwrap, 1);
    EXPECT_EQ(world.daylight_width, 100);
    EXPECT_EQ(world.twilight_width, 120);
}

TEST_F(AreaTest, SetCircumferenceDerivesWidths)
{
    ASSERT_EQ(set_area_shape(30, 20, 1), 1);
    world.daylight_fraction = 33;
    world.twilight_fraction = 45;
    EXPECT_EQ(set_world_circumference(30), 1);
    // The order of the integer steps matters. 33 * 30 = 990 gives 9 and then 4, and 45 * 30 = 1350
    // gives 13 and then 6; dividing the fraction by 100 first would give 0.
    EXPECT_EQ(world.daylight_width, 33 * 30 / 100 / 2);
    EXPECT_EQ(world.twilight_width, 45 * 30 / 100 / 2);
    EXPECT_EQ(area.xwrap, 1);
    set_world_circumference(31);
    EXPECT_EQ(area.xwrap, 0);
    // An area without a width never wraps, whatever the circumference.
    reset_world();
    init_world();
    // Here the circumference equals the width, both being 0. Equality alone must not turn wrapping
    // on, or wrapx would have to reduce by a width of 0.
    set_world_circumference(0);
    EXPECT_EQ(area.xwrap, 0);
    EXPECT_EQ(wrapx(-5), -5);
}

// A layer made without the terrain (and so without unit stacks) holds the
// area's shape too: a temperature layer read into an area without terrain
// was read past its end once a later form reshaped the area.
TEST_F(AreaTest, ResizeRefusedOnceAnyLayerExists)
{
    hex_area(6, 5);
    allocate_area_temperatures();
    set_temperature_at(3, 2, 17);
    // Earlier reports are dropped so that the refusal is the single text counted below.
    headless::clear();
    EXPECT_EQ(set_area_shape(8, 6, 1), 0);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0], "attempt to resize world");
    EXPECT_EQ(area.width, 6);
    EXPECT_EQ(area.height, 5);
    EXPECT_EQ(temperature_at(3, 2), 17);
}

// Layers are indexed by the width they were made with, so the shape is frozen from then on. Both
// the recorded shape and the stored values must survive the refused call.
TEST_F(AreaTest, ResizeRefusedOnceUnitStacksExist)
{
    add_ttype("plains");
    add_ttype("sea");
    hex_area(10, 6);
    allocate_area_terrain();
    allocate_area_people_sides();
    set_terrain_at(8, 2, 1);
    set_people_side_at(1, 4, 3);
    headless::clear();
    EXPECT_EQ(set_area_shape(12, 6, 1), 0);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0], "attempt to resize world");
    EXPECT_EQ(kinds()[0], ReportKind::RunError);
    EXPECT_EQ(area.width, 10);
    EXPECT_EQ(area.height, 6);
    EXPECT_EQ(area.numcells, 45);
    // The layers keep their shape and their indexing.
    EXPECT_EQ(terrain_at(8, 2), 1);
    EXPECT_EQ(people_side_at(1, 4), 3);
    // A cell lies at x + y * width, here 8 + 2 * 10 = 28. Had the width become 12, the same cell
    // would be looked up at 32.
    EXPECT_EQ(area.terrain[8 + 2 * 10], 1);
    // The same size again is no change and is accepted.
    headless::clear();
    EXPECT_EQ(set_area_shape(10, 6, 1), 1);
    EXPECT_TRUE(texts().empty());
    // An invalid shape is refused as invalid, without the resize error.
    EXPECT_EQ(set_area_shape(2, 2, 1), 0);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0], "area is 2x2, too small");
}

// Each allocator must check the shape for itself, and the accessors must cope with the layer then
// being absent. The test tries this first with no shape at all and then with a shape that has
// become invalid.
TEST_F(AreaTest, RefusedShapeMakesNoLayer)
{
    int t = add_ttype("plains");
    add_ttype("river", 1);
    int m = add_mtype("food");
    // No shape at all.
    allocate_area_terrain();
    // The fatal report returns to the caller in this setup, so the allocator has to leave on its
    // own without making a layer. The remaining allocators are then called in the same state.
    EXPECT_EQ(texts(), (std::vector<std::string>{"0x0 area", "area is 0x0, too small",
                                                 "sorry, this is a fatal error here"}));
    allocate_area_aux_terrain(1);
    allocate_area_scratch(3);
    allocate_area_elevations();
    allocate_area_temperatures();
    allocate_area_people_sides();
    allocate_area_control_sides();
    allocate_area_material(m);
    allocate_area_clouds();
    allocate_area_cloud_bottoms();
    allocate_area_cloud_heights();
    allocate_area_winds();
    allocate_area_users();
    init_features();
    EXPECT_EQ(area.terrain, nullptr);
    EXPECT_EQ(area.units, nullptr);
    EXPECT_EQ(area.aux_terrain, nullptr);
    EXPECT_EQ(area.tmp1, nullptr);
    EXPECT_EQ(area.elevations, nullptr);
    EXPECT_EQ(area.temperatures, nullptr);
    EXPECT_EQ(area.people_sides, nullptr);
    EXPECT_EQ(area.control_sides, nullptr);
    EXPECT_EQ(area.material, nullptr);
    EXPECT_EQ(area.clouds, nullptr);
    EXPECT_EQ(area.cloud_bottoms, nullptr);
    EXPECT_EQ(area.cloud_heights, nullptr);
    EXPECT_EQ(area.winds, nullptr);
    EXPECT_EQ(area.user, nullptr);
    EXPECT_EQ(area.features, nullptr);

    // A shape made invalid later by the circumference: wrapping 3x7 is
    // valid, as a hexagon it is not.
    reset_world();
    init_world();
    set_world_circumference(3);
    ASSERT_EQ(set_area_shape(3, 7, 1), 1);
    // A circumference of 4 no longer equals the width of 3, so the area becomes a hexagon while
    // keeping its 3x7 shape. Nothing objects until an allocator tests the shape again.
    set_world_circumference(4);
    headless::clear();
    allocate_area_terrain();
    allocate_area_people_sides();
    allocate_area_material(m);
    EXPECT_EQ(area.terrain, nullptr);
    EXPECT_EQ(area.people_sides, nullptr);
    EXPECT_EQ(area.material, nullptr);
    // At least two, because the later allocators may add reports of their own. Only the first
    // refusal is compared word for word.
    ASSERT_GE(texts().size(), 2u);
    EXPECT_EQ(texts()[0], "hexagon area is 3x7, impossible dimensions");
    EXPECT_EQ(texts()[1], "sorry, this is a fatal error here");

    // Every setter of the layer coding stores nothing and every getter
    // reads 0, without touching a missing layer.
    using Setter = void (*)(int, int, int);
    using Getter = int (*)(int, int);
    // The getters and setters share one signature each, so a single loop covers all the layers.
    // Those with one layer per type take the type from a global instead of an argument.
    const std::pair<Getter, Setter> accessors[] = {
        {fn_terrain_at, fn_set_terrain_at},
        {fn_aux_terrain_at, fn_set_aux_terrain_at},
        {fn_feature_at, fn_set_raw_feature_at},
        {fn_people_side_at, fn_set_people_side_at},
        {fn_control_side_at, fn_set_control_side_at},
        {fn_user_at, fn_set_user_at},
        {fn_material_at, fn_set_material_at},
        {fn_temperature_at, fn_set_temperature_at},
        {fn_raw_cloud_at, fn_set_raw_cloud_at},
        {fn_raw_cloud_bottom_at, fn_set_raw_cloud_bottom_at},
        {fn_raw_cloud_height_at, fn_set_raw_cloud_height_at},
        {fn_raw_wind_at, fn_set_raw_wind_at},
        {fn_elevation_at, fn_set_elevation_at},
    };
    // Selects the river coating and the food material for the aux terrain and material accessors,
    // which read these globals.
    tmpttype = 1;
    tmpmtype = static_cast<int16_t>(m);
    for (const auto &[get, set] : accessors) {
        set(1, 1, t);
        set(0, 3, 5);
        // Of the two cells, (1, 1) is outside the 3x7 hexagon and (0, 3) is in it. The second gets
        // past the membership rule, so there it is the absent layer that has to be noticed.
        EXPECT_EQ(get(1, 1), 0);
        EXPECT_EQ(get(0, 3), 0);
    }
}

// A new side layer holds NOSIDE_CELL in the cells of the area and 0 in the corners the hexagon
// leaves out. A new elevation layer takes each cell's value from the elevation_min of its terrain.
TEST_F(AreaTest, LayerFills)
{
    int plains = add_ttype("plains");
    int hills = add_ttype("hills");
    ttypes[plains].elevation_min = 10;
    ttypes[hills].elevation_min = -250;
    hex_area(6, 5);
    allocate_area_people_sides();
    allocate_area_control_sides();
    allocate_area_terrain();
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 5; ++y) {
            EXPECT_EQ(people_side_at(x, y), in_area(x, y) ? NOSIDE_CELL : 0);
            EXPECT_EQ(control_side_at(x, y), in_area(x, y) ? NOSIDE_CELL : 0);
            // The terrain alternates between plains and hills and must be in place before the
            // elevations are allocated, since that call reads it once to fill the layer.
            if ((x + y) % 2)
                set_terrain_at(x, y, hills);
        }
    allocate_area_elevations();
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 5; ++y) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            int want = !in_area(x, y) ? 0 : ((x + y) % 2 ? -250 : 10);
            EXPECT_EQ(elev_at(x, y), want);
            // Reads the array itself as well. The getter answers 0 outside the area whatever is
            // stored, so only this shows that the unused corners really hold 0.
            EXPECT_EQ(area.elevations[x + y * 6], in_area(x, y) ? want : 0);
        }
    // A second call leaves the layer alone.
    set_elev_at(2, 2, 77);
    allocate_area_elevations();
    EXPECT_EQ(elev_at(2, 2), 77);
    // Without a terrain layer the elevations start at 0.
    reset_world();
    init_world();
    hex_area(6, 5);
    allocate_area_elevations();
    EXPECT_EQ(elev_at(2, 2), 0);
}

TEST_F(AreaTest, ScratchAndTemperatureLayers)
{
    hex_area(6, 5);
    allocate_area_temperatures();
    EXPECT_NE(area.temperatures, nullptr);
    EXPECT_NE(area.tmp1, nullptr);
    EXPECT_EQ(area.tmp2, nullptr);
    // The temperatures layer is kept; tmp1 is made even when it exists.
    reset_world();
    init_world();
    hex_area(6, 5);
    allocate_area_temperatures();
    // The address is kept to show that the second call reuses the layer. A new one would have lost
    // the 31 as well.
    int16_t *temps = area.temperatures;
    set_temperature_at(2, 2, 31);
    allocate_area_temperatures();
    EXPECT_EQ(area.temperatures, temps);
    EXPECT_EQ(temperature_at(2, 2), 31);
    EXPECT_TRUE(texts().empty());

    // Asking for too many is not refused outright: the three that exist are made and the excess is
    // reported once.
    allocate_area_scratch(4);
    EXPECT_NE(area.tmp1, nullptr);
    EXPECT_NE(area.tmp2, nullptr);
    EXPECT_NE(area.tmp3, nullptr);
    EXPECT_EQ(texts(), std::vector<std::string>{"can't allocate more than 3 scratch layers"});
    EXPECT_EQ(kinds()[0], ReportKind::RunError);
}

TEST_F(AreaTest, TerrainSubstitution)
{
    add_ttype("plains");
    add_ttype("sea");
    hex_area(20, 20);
    allocate_area_terrain();
    // The count of bad values also limits the warnings, so it has to start from 0 here.
    numbadterrain = 0;
    // Twelve bad values: ten warnings, twelve counted, all stored as 0.
    for (int i = 0; i < 12; ++i) {
        // The cell first gets a valid 1, so that a 0 found later proves the substitute was stored
        // and not that the cell was left alone. Even steps then write 200 + i, odd steps -1,
        // covering both ends of the range.
        set_terrain_at(10 + (i % 5), 10 + i / 5, 1);
        fn_set_terrain_at(10 + (i % 5), 10 + i / 5, i % 2 ? -1 : 200 + i);
    }
    EXPECT_EQ(numbadterrain, 12);
    ASSERT_EQ(texts().size(), 10u);
    EXPECT_EQ(texts()[0], "Unknown terrain type (200) at 10,10; substituting plains");
    EXPECT_EQ(texts()[1], "Unknown terrain type (-1) at 11,10; substituting plains");
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(terrain_at(10 + (i % 5), 10 + i / 5), 0) << i;
    // Good values are stored and not counted.
    fn_set_terrain_at(3, 15, 1);
    EXPECT_EQ(fn_terrain_at(3, 15), 1);
    EXPECT_EQ(numbadterrain, 12);
    // A new count gives ten warnings again; with the warnings off, none.
    headless::clear();
    numbadterrain = 0;
    // With two types numbered 0 and 1, the value 2 is the first number past the end.
    fn_set_terrain_at(10, 10, 2);
    EXPECT_EQ(texts().size(), 1u);
    warnbadterrain = 0;
    fn_set_terrain_at(10, 10, 2);
    EXPECT_EQ(texts().size(), 1u);
    // Turning the warnings off silences the text but not the counting.
    EXPECT_EQ(numbadterrain, 2);
}

TEST_F(AreaTest, WideValuesStoredAndReadBack)
{
    // Makes types 0 to 200, so that 200 and 128 are valid numbers. Neither fits a signed byte,
    // where they would read back as -56 and -128.
    for (int i = 0; i < 201; ++i)
        add_ttype(("t" + std::to_string(i)).c_str());
    hex_area(8, 8);
    allocate_area_terrain();
    allocate_area_users();
    fn_set_terrain_at(4, 4, 200);
    fn_set_terrain_at(5, 4, 128);
    EXPECT_EQ(fn_terrain_at(4, 4), 200);
    EXPECT_EQ(terrain_at(5, 4), 128);
    EXPECT_TRUE(texts().empty());
    // 70000 needs more than 16 bits; cut to them it would read back as 4464. 32768 in a signed
    // 16-bit cell would come back as -32768.
    fn_set_user_at(4, 4, 70000);
    fn_set_user_at(5, 4, 32768);
    EXPECT_EQ(fn_user_at(4, 4), 70000);
    EXPECT_EQ(user_at(5, 4), 32768);
}

TEST_F(AreaTest, AccessorsStoreAtTheirWidths)
{
    int coat = add_ttype("snow", 3);
    int food = add_mtype("food");
    hex_area(8, 8);
    allocate_area_aux_terrain(coat);
    allocate_area_material(food);
    allocate_area_people_sides();
    allocate_area_winds();
    tmpttype = static_cast<int16_t>(coat);
    tmpmtype = static_cast<int16_t>(food);
    struct Case {
        void (*set)(int, int, int);
        int (*get)(int, int);
        int value, stored;
    };
    // An aux terrain cell keeps the low six bits: 65 becomes 1 and 128 + 7 becomes 7. Materials
    // keep their sign over 16 bits. A wind packs the force above three bits of direction, so force
    // 7 and direction 5 make 7 * 8 + 5 = 61.
    const Case cases[] = {
        {fn_set_aux_terrain_at, fn_aux_terrain_at, 65, 1},
        {fn_set_aux_terrain_at, fn_aux_terrain_at, 63, 63},
        {fn_set_aux_terrain_at, fn_aux_terrain_at, 128 + 7, 7},
        {fn_set_material_at, fn_material_at, -300, -300},
        {fn_set_material_at, fn_material_at, 32767, 32767},
        {fn_set_people_side_at, fn_people_side_at, 15, 15},
        {fn_set_people_side_at, fn_people_side_at, 60, 60},
        {fn_set_raw_wind_at, fn_raw_wind_at, force_dir_to_wind(7, 5), 61},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        c.set(4, 4, c.value);
        EXPECT_EQ(c.get(4, 4), c.stored);
        // The same through x reduced nowhere and outside the area.
        c.set(0, 0, c.value);
        EXPECT_EQ(c.get(0, 0), 0);
    }
    // The last row of the table left its wind in this cell, and unpacking it must return the
    // direction and the force that went in.
    EXPECT_EQ(wind_dir(raw_wind_at(4, 4)), 5);
    EXPECT_EQ(wind_force(raw_wind_at(4, 4)), 7);
    // A selector naming a type without a layer, or no type, stores nothing.
    int other = add_ttype("ice", 3);
    tmpttype = static_cast<int16_t>(other);
    fn_set_aux_terrain_at(4, 4, 9);
    EXPECT_EQ(fn_aux_terrain_at(4, 4), 0);
    tmpttype = 999;
    fn_set_aux_terrain_at(4, 4, 9);
    EXPECT_EQ(fn_aux_terrain_at(4, 4), 0);
    tmpmtype = -1;
    fn_set_material_at(4, 4, 9);
    EXPECT_EQ(fn_material_at(4, 4), 0);
    tmpttype = static_cast<int16_t>(coat);
    // The coating still holds the 7 from the third case. The writes of 9 under the unusable
    // selectors did not spill into the layer of another type.
    EXPECT_EQ(fn_aux_terrain_at(4, 4), 7);
    // Aux layers of types made after the table are still made and kept.
    allocate_area_aux_terrain(other);
    EXPECT_TRUE(aux_terrain_defined(other));
    EXPECT_EQ(aux_terrain_at(4, 4, coat), 7);
}

// The column is reduced and the row is not: 23 and -7 both mean column 3, while row 6 is outside
// and its write is dropped.
TEST_F(AreaTest, WrappingSettersReduceX)
{
    add_ttype("plains");
    add_ttype("sea");
    wrap_area(10, 6);
    allocate_area_terrain();
    fn_set_terrain_at(-1, 3, 1);
    EXPECT_EQ(fn_terrain_at(9, 3), 1);
    fn_set_terrain_at(23, 3, 1);
    EXPECT_EQ(terrain_at(3, 3), 1);
    EXPECT_EQ(terrain_at(-7, 3), 1);
    fn_set_terrain_at(3, 6, 1);
    EXPECT_EQ(fn_terrain_at(3, 6), 0);
}

// The row without cells must be left out of the average, both to avoid dividing by its count of 0
// and to keep it out of the number of rows.
TEST_F(AreaTest, ElevationBoundsSkipRowsWithoutCells)
{
    add_ttype("plains");
    // Height twice the width: the bottom row holds no cell.
    hex_area(4, 8);
    for (int x = 0; x < 4; ++x)
        EXPECT_FALSE(in_area(x, 0));
    allocate_area_elevations();
    // Row means: row y holds elevations 10 * y + x.
    int64_t sum_of_means = 0;
    int rows = 0;
    for (int y = 0; y < 8; ++y) {
        int sum = 0, n = 0;
        for (int x = 0; x < 4; ++x)
            if (in_area(x, y)) {
                // The seven row means are 13, 22, 32, 41, 51, 60 and 70, each truncated. Their sum
                // of 289 over 7 gives 41; counting the empty row as well would give 36.
                set_elev_at(x, y, 10 * y + x);
                sum += 10 * y + x;
                ++n;
            }
        if (n > 0) {
            sum_of_means += sum / n;
            ++rows;
        }
    }
    ASSERT_EQ(rows, 7);
    compute_elevation_bounds();
    EXPECT_EQ(area.avg_elev, sum_of_means / 7);
    EXPECT_EQ(area.min_elev, 13);  // (3, 1)
    EXPECT_EQ(area.max_elev, 70);  // (0, 7)
    // A mean of row means, not of cells; negative means truncate.
    for (int y = 1; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
            set_elev_at(x, y, 0);
    set_elev_at(3, 1, -7);
    set_elev_at(3, 2, -2);
    compute_elevation_bounds();
    // Row 1 has one cell (-7), row 2 two (-2 + 0 → -1); other rows 0.
    EXPECT_EQ(area.avg_elev, (-7 - 1) / 7);
    EXPECT_EQ(area.min_elev, -7);
    EXPECT_EQ(area.max_elev, 0);
    // Without the layer all three are 0.
    int16_t *layer = area.elevations;
    // The pointer is taken away only for the call and then put back, since nothing else in the
    // area would lead to the layer.
    area.elevations = nullptr;
    compute_elevation_bounds();
    area.elevations = layer;
    EXPECT_EQ(area.avg_elev, 0);
    EXPECT_EQ(area.min_elev, 0);
    EXPECT_EQ(area.max_elev, 0);
}

// With all elevations at 100, a minimum started from 0 would stay at 0. The bounds have to begin
// with a value taken from the layer.
TEST_F(AreaTest, ElevationBoundsStartFromCentre)
{
    hex_area(5, 5);
    allocate_area_elevations();
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y)
            set_elev_at(x, y, 100);
    compute_elevation_bounds();
    EXPECT_EQ(area.min_elev, 100);
    EXPECT_EQ(area.max_elev, 100);
    EXPECT_EQ(area.avg_elev, 100);
}

// The limits are the extremes over both types, not those of one: the lowest elevation comes from b
// and the highest from a.
TEST_F(AreaTest, WorldGlobalsFromTerrain)
{
    int a = add_ttype("a");
    int b = add_ttype("b");
    int m = add_mtype("ore");
    ttypes[a].elevation_min = 5;
    ttypes[a].elevation_max = 10;
    ttypes[b].elevation_min = -3;
    ttypes[b].elevation_max = 7;
    ttypes[a].temperature_min = 4;
    ttypes[a].temperature_max = 4;
    ttypes[b].temperature_min = 4;
    ttypes[b].temperature_max = 4;
    ttypes[b].wind_force_max = 3;
    ttypes[a].clouds_min = 2;
    ttypes[a].clouds_max = 2;
    ttypes[b].clouds_min = 2;
    ttypes[b].clouds_max = 2;
    calculate_world_globals();
    EXPECT_EQ(minelev, -3);
    EXPECT_EQ(maxelev, 10);
    EXPECT_EQ(mintemp, 4);
    EXPECT_EQ(maxtemp, 4);
    EXPECT_EQ(minwindforce, 0);
    EXPECT_EQ(maxwindforce, 3);
    EXPECT_EQ(minclouds, 2);
    EXPECT_EQ(maxclouds, 2);
    EXPECT_EQ(any_elev_variation, 1);
    // Both types have exactly 4, so there is no range and no variation, although the value is not
    // 0. The clouds, at 2 throughout, are treated the same way.
    EXPECT_EQ(any_temp_variation, 0);
    EXPECT_EQ(any_wind_variation, 1);
    EXPECT_EQ(any_wind_variation_in_layer, 1);
    EXPECT_EQ(any_clouds, 0);
    EXPECT_EQ(any_materials_in_terrain, 0);
    // Storage makes materials in terrain; flags are never cleared.
    for (int i = 0; tabledefns[i].name != nullptr; ++i)
        if (std::string(tabledefns[i].name) == "terrain-storage-x") {
            allocate_table(i, 0);
            // The table has one row for each terrain type and one column for each material, so
            // with a single material b and ore meet at 1 * 1 + 0 = 1.
            tmstoragex[b * nummtypes + m] = 1;
        }
    ttypes[b].elevation_min = 5;
    ttypes[b].elevation_max = 10;
    calculate_world_globals();
    EXPECT_EQ(any_materials_in_terrain, 1);
    EXPECT_EQ(any_elev_variation, 1);
}

// Temperature and elevation have ranges here while clouds and winds have none, and only the first
// two get layers. The globals are calculated first because they hold those ranges.
TEST_F(AreaTest, FinalInitMakesNeededLayers)
{
    int land = add_ttype("land");
    int sea = add_ttype("sea");
    ttypes[sea].liquid = 1;
    ttypes[land].temperature_max = 30;
    ttypes[land].elevation_max = 100;
    ttypes[land].elevation_min = 20;
    hex_area(8, 8);
    allocate_area_terrain();
    calculate_world_globals();
    final_init_world();
    EXPECT_NE(area.temperatures, nullptr);
    EXPECT_NE(area.tmp3, nullptr);
    EXPECT_EQ(area.clouds, nullptr);
    EXPECT_EQ(area.winds, nullptr);
    EXPECT_NE(area.elevations, nullptr);
    EXPECT_EQ(area.user, nullptr);
    EXPECT_NE(area.landsea_regions, nullptr);
    // The terrain was left at 0, which is land, so there is no sea cell and the whole area forms
    // one region. For the same reason each cell takes the elevation_min of land, and both bounds
    // are 20.
    EXPECT_EQ(num_landsea_regions, 1);
    EXPECT_EQ(area.min_elev, 20);
    EXPECT_EQ(area.max_elev, 20);
    EXPECT_TRUE(texts().empty());
}

}  // namespace
}  // namespace world_test

namespace world_test {
namespace {

// Builds layers, tables, lists and derived values first, so that the zeros and nulls checked
// afterwards are the work of the reset.
TEST_F(AreaTest, ResetRestoresFreshState)
{
    int sea = add_ttype("sea");
    add_ttype("river", 1);
    int m = add_mtype("ore");
    ttypes[sea].elevation_max = 9;
    wrap_area(10, 6);
    allocate_area_terrain();
    allocate_area_aux_terrain(1);
    allocate_area_material(m);
    allocate_area_scratch(3);
    allocate_area_people_sides();
    allocate_area_users();
    calculate_world_globals();
    final_init_world();
    create_feature("a", "b");
    // These globals are given values other than their fresh ones, or the checks on them below
    // would pass even if the reset skipped them.
    numbadterrain = 4;
    warnbadterrain = 0;
    tmpttype = 1;
    tmpmtype = 1;
    stop_apply = 1;
    reset_world();
    EXPECT_EQ(area.width, 0);
    EXPECT_EQ(area.xwrap, 0);
    EXPECT_EQ(area.terrain, nullptr);
    EXPECT_EQ(area.units, nullptr);
    EXPECT_EQ(area.aux_terrain, nullptr);
    EXPECT_EQ(area.material, nullptr);
    EXPECT_EQ(area.tmp3, nullptr);
    EXPECT_EQ(area.people_sides, nullptr);
    EXPECT_EQ(area.user, nullptr);
    EXPECT_EQ(area.features, nullptr);
    EXPECT_EQ(area.landsea_regions, nullptr);
    EXPECT_EQ(area.elevations, nullptr);
    // The table sizes must fall together with the tables; a size left behind would let a type
    // number through to a table that is gone.
    EXPECT_EQ(aux_terrain_table_size, 0);
    EXPECT_EQ(material_table_size, 0);
    EXPECT_EQ(world.circumference, 0);
    // A reset world has 0 here and an initialised one has 1, so init_world must follow before the
    // record is used again. warnbadterrain, in contrast, is back at 1 already.
    EXPECT_EQ(world.day_length, 0);
    EXPECT_EQ(maxelev, 0);
    EXPECT_EQ(any_elev_variation, 0);
    EXPECT_EQ(numbadterrain, 0);
    EXPECT_EQ(warnbadterrain, 1);
    EXPECT_EQ(tmpttype, 0);
    EXPECT_EQ(tmpmtype, 0);
    EXPECT_EQ(stop_apply, 0);
    EXPECT_EQ(featurelist, nullptr);
    EXPECT_EQ(last_feature, nullptr);
    EXPECT_EQ(numfeatures, 0);
    EXPECT_EQ(nextfid, 1);
    // Numbering starts over at 1, so a lookup of that number must find nothing and not the feature
    // created before the reset.
    EXPECT_EQ(find_feature(1), nullptr);
    EXPECT_EQ(landsea_region_list, nullptr);
    EXPECT_EQ(num_landsea_regions, 0);
    EXPECT_EQ(terrain_region_list, nullptr);
    EXPECT_EQ(num_terrain_regions, 0);
}

}  // namespace
}  // namespace world_test
