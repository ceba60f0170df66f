// Coverage and view layers: the hexagons of vision as units move, night,
// line of sight, who counts (complete units, occupants, people, allies),
// the layers init_view makes and the setters of the side forms, and the
// incremental counts against a rebuild from scratch.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <ostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/view_layers.h"
#include "tests/world/vision_fixture.h"

namespace vision_test {
namespace {

// Checks how many times each side covers each cell, and which layers hold a side's view of the
// world. A typical test defines unit and terrain types, starts a game, calls views_for_all so that
// the sides have their layers, and then places or moves units and compares coverage_map with
// counts worked out independently. Tests that loop over whole setups call reset_engine and SetUp
// again, because types and much of the computed state are global. The random test compares counts
// kept up step by step with those of calc_coverage, and the last test checks that a reset forgets
// cached answers.
class CoverageTest : public VisionTest {};

// The expected counts come from two cell lists, the hexagon around the old place and the one
// around the new. Each cell loses one if it is in the first and gains one if it is in the second.
TEST_F(CoverageTest, MovingOneCellEastShiftsTheHexagon)
{
    int scout = utype("scout");
    utypes[scout].vision_range = 2;
    roomy_ttype("plain");
    start(1, 14, 12);
    views_for_all();
    a_side *side = sides[1];
    a_unit *unit = place(scout, side, 6, 6);
    std::map<Cell, int> before = coverage_map(side);
    std::vector<Cell> old_hex = cells_within(6, 6, 2);
    std::vector<Cell> new_hex = cells_within(7, 6, 2);
    // The whole hexagon must be covered before the move, or the arithmetic below would start from
    // a wrong base.
    ASSERT_EQ(before.size(), old_hex.size());
    headless::clear();
    ASSERT_EQ(change_cell(unit, 7, 6), 1);
    std::map<Cell, int> after = coverage_map(side);
    std::set<Cell> olds(old_hex.begin(), old_hex.end()), news(new_hex.begin(), new_hex.end());
    std::set<std::string> redraws;
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            if (!in_area(x, y))
                continue;
            int b = before.count({x, y}) ? before[{x, y}] : 0;
            int a = after.count({x, y}) ? after[{x, y}] : 0;
            // For example (4,6) goes 1 - 1 + 0 = 0, (9,6) goes 0 - 0 + 1 = 1, and (6,6), in both
            // hexagons, stays at 1 - 1 + 1 = 1.
            int want = b - (int)olds.count({x, y}) + (int)news.count({x, y});
            EXPECT_EQ(a, want) << x << "," << y;
            // A coverage redraw is due only where a cell turns from unseen to seen or back. Cells
            // in both hexagons must not be flagged, so a move may not show them as lost and then
            // found again.
            if ((b > 0) != (a > 0))
                redraws.insert("s1 " + std::to_string(x) + " " + std::to_string(y) + " 4");
        }
    }
    std::set<std::string> flagged;
    for (const std::string &c : cell_calls())
        if (c.size() > 2 && c.substr(c.size() - 2) == " 4")
            flagged.insert(c);
    EXPECT_EQ(flagged, redraws);
    // A hexagon of range 2 has five rows, and a step east drops one cell and adds one in each: 5 +
    // 5 = 10.
    EXPECT_EQ(redraws.size(), 10u);
}

TEST_F(CoverageTest, NightShortensVisionAndTwilightDoesNot)
{
    int scout = utype("scout");
    int plain = roomy_ttype("plain");
    utypes[scout].vision_range = 4;
    // At night the range on plain is 50 percent of 4, which gives the 2 in the last case.
    set_table("vision-night-effect", scout, plain, 50);
    start(1, 16, 14);
    world.daylight_width = 2;
    world.twilight_width = 4;
    daynight = 1;
    // The viewer stands at (7,7), so the suns are 0, 3 and 5 cells away. With widths 2 and 4 that
    // means 0 < 2 for day, 2 <= 3 < 4 for twilight and 5 >= 4 for night.
    struct Case {
        const char *light;
        int sun_x, sun_y;
        int lighting;
        int range;
    } cases[] = {
        {"day", 7, 7, 2, 4},
        {"twilight", 10, 7, 1, 4},
        {"night", 12, 7, 0, 2},
    };
    views_for_all();
    for (const Case &c : cases) {
        sunx = c.sun_x;
        suny = c.sun_y;
        ASSERT_EQ(cell_lighting(7, 7), c.lighting) << c.light;
        a_unit *unit = place(scout, sides[1], 7, 7);
        std::map<Cell, int> cov = coverage_map(sides[1]);
        std::vector<Cell> want = cells_within(7, 7, c.range);
        std::vector<Cell> got;
        for (const auto &kv : cov)
            got.push_back(kv.first);
        // The map hands out its cells in sorted order, so the expected list has to be sorted
        // before the two can be compared.
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.light;
        // The unit leaves before the sun moves on, so its cells are covered and uncovered under
        // the same light, and the next case starts from empty coverage.
        leave_cell(unit);
        EXPECT_TRUE(coverage_map(sides[1]).empty()) << c.light;
    }
}

// A wall one cell east of the viewer, in a row of flat cells.
struct SightCase {
    const char *what;
    // At 100 sight passes over the wall whatever its height, while at 50 a wall that stands high
    // enough hides what is behind it.
    int bend;
    int wall_elev;
    int wall_thickness;
    // With cells 2000000 wide and a wall of 2000 the product is 4000000000, more than a signed
    // 32-bit number holds, and the wall must still hide the cells.
    int cell_width;
    bool behind_seen;
};

TEST_F(CoverageTest, LineOfSightHidesCellsBehindHigherOnes)
{
    const SightCase cases[] = {
        {"no bending of sight", 100, 1000, 0, 1, true},
        {"a high cell", 50, 1000, 0, 1, false},
        {"thick terrain", 50, 0, 1000, 1, false},
        {"a low wall", 50, 0, 0, 1, true},
        {"wide cells", 50, 2000, 0, 2000000, false},
        {"wide cells, sight not bent", 100, 2000, 0, 2000000, true},
    };
    for (const SightCase &c : cases) {
        // Types and settings are global, so each case builds its game anew. SetUp is called by
        // hand because the framework runs it only once per test.
        reset_engine();
        VisionTest::SetUp();
        int scout = utype("scout");
        int plain = roomy_ttype("plain");
        int wall = roomy_ttype("wall");
        utypes[scout].vision_range = 4;
        utypes[scout].vision_bend = static_cast<int16_t>(c.bend);
        // Height of the cell and thickness of its terrain both raise the wall. The cases use one
        // at a time, to show that each of them can block sight.
        ttypes[wall].thickness = static_cast<int16_t>(c.wall_thickness);
        start(1, 14, 12, plain);
        area.cell_width = c.cell_width;
        allocate_area_elevations();
        set_terrain_at(5, 6, wall);
        set_elev_at(5, 6, c.wall_elev);
        views_for_all();
        place(scout, sides[1], 4, 6);
        std::map<Cell, int> cov = coverage_map(sides[1]);
        // Viewer, wall and these two cells share row 6, at columns 4, 5, 6 and 7. All are within
        // range 4, so only the wall can hide them.
        EXPECT_EQ(cov.count({6, 6}) == 1, c.behind_seen) << c.what;
        EXPECT_EQ(cov.count({7, 6}) == 1, c.behind_seen) << c.what;
        // The wall itself and cells beside the line stay in sight.
        EXPECT_EQ(cov.count({5, 6}), 1u) << c.what;
        EXPECT_EQ(cov.count({5, 7}), 1u) << c.what;
        EXPECT_EQ(cov.count({4, 8}), 1u) << c.what;
    }
}

TEST_F(CoverageTest, LargeElevationsAndCellWidthsGiveTheSameSight)
{
    // Heights whose products with a wide cell pass 32 bits: the cell width
    // scales both sides of the quotient and must not matter.
    std::vector<std::map<Cell, int>> seen;
    // The three rounds differ in the cell width alone. At 3000000 a height of 8999 gives a product
    // of about 27 billion, so 32-bit arithmetic would change the result.
    for (int width : {1, 1000, 3000000}) {
        reset_engine();
        VisionTest::SetUp();
        int scout = utype("scout");
        int plain = roomy_ttype("plain");
        utypes[scout].vision_range = 6;
        utypes[scout].vision_bend = 0;
        start(1, 16, 14, plain);
        area.cell_width = width;
        allocate_area_elevations();
        // The fixed seed, set again in each round, gives every width the same heights. Without
        // that the maps could not be compared.
        std::mt19937 rng(99);
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                set_elev_at(x, y, static_cast<int>(rng() % 9000));
        // The viewer stands at about the middle of the possible heights, 0 to 8999, so there is
        // ground both above and below it.
        set_elev_at(7, 7, 4500);
        views_for_all();
        place(scout, sides[1], 7, 7);
        seen.push_back(coverage_map(sides[1]));
        // Guards against an empty proof: some cells must be hidden, and more than the viewer's own
        // cell and its six neighbours must be seen.
        EXPECT_LT(seen.back().size(), cells_within(7, 7, 6).size());
        EXPECT_GT(seen.back().size(), 7u);
    }
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], seen[2]);
}

// Lighting changes exactly at the daylight and twilight widths.
TEST_F(CoverageTest, LightingAtTheWidths)
{
    utype("scout");
    roomy_ttype("plain");
    start(1, 30, 14);
    world.daylight_width = 3;
    world.twilight_width = 6;
    daynight = 1;
    // Both widths are exclusive limits: distances 0 to 2 are below 3 and give 2, distances 3 to 5
    // are below 6 and give 1, and from 6 on it is 0.
    const int lighting_at[] = {2, 2, 2, 1, 1, 1, 0, 0};
    for (int d = 0; d < 8; ++d) {
        sunx = 5 + d;
        suny = 7;
        // Makes sure that the index into the table really is the distance, so that a failure below
        // points at the lighting.
        ASSERT_EQ(world_distance(5, 7, sunx, suny), d);
        EXPECT_EQ(cell_lighting(5, 7), lighting_at[d]) << "distance " << d;
    }
}

TEST_F(CoverageTest, OnlyCompleteUnitsAndSeeingOccupantsCover)
{
    int scout = utype("scout");
    int ship = utype("ship");
    roomy_ttype("plain");
    utypes[scout].cp = 10;
    utypes[ship].capacity = 4;
    set_table("occupant-vision", scout, ship, 0);
    start(1);
    views_for_all();
    a_side *side = sides[1];
    a_unit *carrier = place(ship, side, CX, CY);
    // The carrier covers cells too, so the cases ask whether the coverage differs from this base,
    // not whether it is empty.
    std::map<Cell, int> base = coverage_map(side);
    struct Case {
        const char *what;
        bool incomplete;
        bool inside;
        int occ_vision;
        bool covers;
    } cases[] = {
        {"complete, alone", false, false, 0, true},
        {"incomplete", true, false, 0, false},
        {"aboard, blind inside", false, true, 0, false},
        {"aboard, seeing half", false, true, 50, true},
    };
    for (const Case &c : cases) {
        // Set before the unit goes aboard, so that the cell counts taken on entering already use
        // the value of this case.
        set_table("occupant-vision", scout, ship, c.occ_vision);
        a_unit *unit = loose_unit(scout, side);
        // One point of the ten in cp leaves the unit incomplete. It enters the cell all the same
        // but must add nothing.
        if (c.incomplete)
            unit->cp = 1;
        if (c.inside)
            enter_transport(unit, carrier);
        else
            ASSERT_EQ(enter_cell(unit, CX + 2, CY), 1);
        std::map<Cell, int> cov = coverage_map(side);
        EXPECT_EQ(cov != base, c.covers) << c.what;
        // Counted again from scratch, the coverage is the same.
        calc_coverage(side);
        EXPECT_EQ(coverage_map(side), cov) << c.what;
        // Leaving must undo exactly what entering added, which is nothing for an incomplete unit
        // or a blind occupant. Otherwise the coverage would drift away from the base from case to
        // case.
        leave_cell(unit);
        EXPECT_EQ(coverage_map(side), base) << c.what;
    }
}

TEST_F(CoverageTest, PeopleCoverTheirCellsForTheirSideAndThoseItTrusts)
{
    utype("scout");
    roomy_ttype("plain");
    start(3);
    allocate_area_people_sides();
    // Every cell is first marked as having no people, so that just the three cells set below can
    // give coverage.
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            set_people_side_at(x, y, NOSIDE_CELL);
    set_people_side_at(3, 3, sides[1]->id);
    set_people_side_at(4, 4, sides[2]->id);
    set_people_side_at(6, 6, sides[3]->id);
    // Trust works one way: side 2 trusts side 1, so side 1 also sees from the people of side 2,
    // but not the reverse. Being the controller of side 3 gives side 1 the same view of that
    // side's people.
    sides[2]->trusts[sides[1]->id] = 1;
    sides[3]->controlled_by = sides[1];
    views_for_all();
    std::map<Cell, int> want = {{{3, 3}, 1}, {{4, 4}, 1}, {{6, 6}, 1}};
    EXPECT_EQ(coverage_map(sides[1]), want);
    EXPECT_EQ(coverage_map(sides[2]), (std::map<Cell, int>{{{4, 4}, 1}}));
    EXPECT_EQ(coverage_map(sides[3]), (std::map<Cell, int>{{{6, 6}, 1}}));
}

TEST_F(CoverageTest, AlliesCountEachOthersUnitsOnce)
{
    int scout = utype("scout");
    roomy_ttype("plain");
    utypes[scout].vision_range = 1;
    start(3);
    mutual_trust(sides[1], sides[2]);
    views_for_all();
    // At range 1 each unit covers seven cells, columns 2 to 4 and 6 to 8 at the widest. The
    // hexagons don't meet, so a count of 2 could only come from counting one unit twice.
    place(scout, sides[1], 3, 5);
    place(scout, sides[2], 7, 5);
    // The check is made on counts rebuilt from nothing, where a pass over each side's own units
    // and another over its allies' could add the same unit twice.
    really_reset_coverage();
    for (a_side *s : {sides[1], sides[2]}) {
        std::map<Cell, int> cov = coverage_map(s);
        // Seven cells from the side's own unit and seven from the ally's.
        EXPECT_EQ(cov.size(), 14u);
        for (const auto &kv : cov)
            EXPECT_EQ(kv.second, 1) << kv.first.first << "," << kv.first.second;
    }
    EXPECT_TRUE(coverage_map(sides[3]).empty());
}

TEST_F(CoverageTest, ASideOutOfTheGameCoversOnlyItself)
{
    for (int ingame : {1, 0}) {
        reset_engine();
        VisionTest::SetUp();
        int scout = utype("scout");
        roomy_ttype("plain");
        utypes[scout].vision_range = 1;
        start(2);
        // Side 1 shares its view with side 2. Once side 1 is out of the game the sharing ends,
        // while its own seven cells are still counted.
        sides[1]->trusts[sides[2]->id] = 1;
        sides[1]->ingame = static_cast<int16_t>(ingame);
        views_for_all();
        place(scout, sides[1], CX, CY);
        EXPECT_EQ(coverage_map(sides[1]).size(), 7u) << ingame;
        EXPECT_EQ(coverage_map(sides[2]).size(), ingame ? 7u : 0u) << ingame;
    }
}

TEST_F(CoverageTest, ChangesAreDrawnAndFlushedOnceAndNotWhileResetting)
{
    int scout = utype("scout");
    roomy_ttype("plain");
    utypes[scout].vision_range = 1;
    start(1);
    views_for_all();
    // Drops the calls recorded during the setup, so that the numbers below belong to this one
    // placement.
    headless::clear();
    a_unit *unit = place(scout, sides[1], CX, CY);
    EXPECT_EQ(count_calls("flush_display_buffers"), 1);
    // Each newly covered cell is looked at (its terrain recorded: 3) and
    // redrawn for its coverage (4); the owner then looks at the unit's cell.
    int looks = 0, covers = 0;
    for (const std::string &call : cell_calls()) {
        looks += call.substr(call.size() - 2) == " 3";
        covers += call.substr(call.size() - 2) == " 4";
    }
    // Seven newly covered cells are looked at, and the owner's extra look at the cell of the unit
    // makes eight.
    EXPECT_EQ(looks, 8);
    EXPECT_EQ(covers, 7);
    EXPECT_EQ(cell_calls().back(), "s1 5 5 3");
    headless::clear();
    // The reset clears and counts all cells again, yet must draw nothing. It also has to leave
    // resetting_coverage at 0, or later changes would go undrawn too.
    reset_coverage();
    EXPECT_EQ(count_calls("update_cell_display"), 0);
    EXPECT_EQ(count_calls("flush_display_buffers"), 0);
    EXPECT_EQ(coverage_map(sides[1]).size(), 7u);
    EXPECT_EQ(resetting_coverage, 0);
    headless::clear();
    // Seeing everything does not replace the counting: the rebuilt coverage is still the seven
    // cells of the unit.
    set_g_see_all(1);
    really_reset_coverage();
    EXPECT_EQ(coverage_map(sides[1]).size(), 7u);
    set_g_see_all(0);
    ASSERT_NE(unit, nullptr);
}

TEST_F(CoverageTest, AFallBelowZeroIsReportedOnTheDebugOutput)
{
    int scout = utype("scout");
    roomy_ttype("plain");
    utypes[scout].vision_range = 0;
    start(1);
    views_for_all();
    a_unit *unit = place(scout, sides[1], CX, CY);
    // At range 0 the unit covers just its own cell, with a count of 1. Wiping that count behind
    // the engine's back makes the departure take one from zero.
    sides[1]->coverage[cell_index(CX, CY)] = 0;
    std::string out = debug_output([&] { leave_cell(unit); });
    EXPECT_NE(out.find("Negative coverage for "), std::string::npos) << out;
    EXPECT_NE(out.find(" at 5,5\n"), std::string::npos) << out;
    // The count is reported but not held at zero, so the -1 remains in the layer.
    EXPECT_EQ(sides[1]->coverage[cell_index(CX, CY)], -1);
}

// When a hexagon is wider than the area it wraps onto itself, and a cell met twice must count
// twice. Taking coverage away has to meet each cell just as often, or a rest would stay behind.
TEST_F(CoverageTest, AHexagonWiderThanAWrappingAreaCountsEveryMeeting)
{
    int scout = utype("scout");
    roomy_ttype("plain");
    start_wrap(1, 8, 14);
    views_for_all();
    for (int range : {3, 4, 5, 9}) {
        utypes[scout].vision_range = static_cast<int16_t>(range);
        a_unit *unit = place(scout, sides[1], 2, 6);
        std::map<Cell, int> want;
        for (int y = 6 - range; y <= 6 + range; ++y) {
            if (y < 0 || y >= area.height)
                continue;
            // The row is shortened on the left below the viewer's row and on the right above it.
            // At range 4, row 6 runs from x = -2 to 6, nine steps over eight columns, so column 6
            // is met twice. Range 3 needs only seven columns and meets none twice.
            for (int x = 2 - range + std::max(0, 6 - y); x <= 2 + range - std::max(0, y - 6); ++x)
                ++want[{wrapx(x), y}];
        }
        EXPECT_EQ(coverage_map(sides[1]), want) << range;
        // Moving first puts the removal of the old hexagon and the counting of the new one to the
        // test. Leaving then has to bring every count back to zero.
        ASSERT_EQ(change_cell(unit, 3, 7), 1);
        leave_cell(unit);
        EXPECT_TRUE(coverage_map(sides[1]).empty()) << range;
    }
}

TEST_F(CoverageTest, SeeAlwaysCountsStopAtTheLargestCount)
{
    int beacon = utype("beacon");
    roomy_ttype("plain");
    utypes[beacon].see_always = 1;
    utypes[beacon].vision_range = 0;
    start(2);
    views_for_all();
    for (int i = 0; i < 3; ++i)
        place(beacon, sides[1], CX, CY);
    // Three beacons stand in the cell and each adds one: 32760 + 3 = 32763. From 32766 only one
    // more fits into 16 bits, so the count must stay at 32767 instead of turning negative.
    struct Case {
        int start;
        int want;
    } cases[] = {{32760, 32763}, {32766, 32767}, {32767, 32767}};
    for (const Case &c : cases) {
        sides[2]->coverage[cell_index(CX, CY)] = static_cast<int16_t>(c.start);
        see_cell(sides[2], CX, CY);
        EXPECT_EQ(sides[2]->coverage[cell_index(CX, CY)], c.want) << c.start;
    }
}

// Each row gives the rules of a game and the layers they call for. The layers are checked twice:
// straight after init_view, when only the terrain layers may exist, and again after
// make_kept_view_layers has made the rest.
TEST_F(CoverageTest, InitViewMakesTheLayersTheRulesAsk)
{
    struct Case {
        const char *what;
        int terrain_seen, terrain_always, weather_always;
        bool temps, clouds, winds, aux, material;
        // Expected layers.
        bool terrain, dates, aux_layer, temp, cloud, wind, mat;
        // In these cases init_view returns 0 when it has just made terrain_view and 1 when it has
        // not.
        int result;
    } cases[] = {
        {"terrain known and always seen", 1, 1, 1, false, false, false, false, false,
         false, false, false, false, false, false, false, 1},
        {"terrain seen as it goes", 0, 0, 1, false, false, false, true, false,
         true, true, true, false, false, false, false, 0},
        {"terrain always seen once seen", 0, 1, 1, false, false, false, true, false,
         true, false, false, false, false, false, false, 0},
        {"weather seen as it goes", 1, 1, 0, true, true, true, false, false,
         false, false, false, true, true, true, false, 1},
        {"weather always seen", 1, 1, 1, true, true, true, false, false,
         false, false, false, false, false, false, false, 1},
        {"materials hidden in terrain", 1, 1, 1, false, false, false, false, true,
         false, false, false, false, false, false, true, 1},
    };
    for (const Case &c : cases) {
        reset_engine();
        VisionTest::SetUp();
        utype("scout");
        int plain = roomy_ttype("plain");
        int road = c.aux ? ttype("road", 2) : -1;
        int ore = mtype("ore");
        // Ore that plain can store but that is not always visible there is what makes a side need
        // a material view.
        if (c.material) {
            set_table("terrain-storage-x", plain, ore, 10);
            set_table("see-material-always", plain, ore, 0);
        }
        start(1);
        // These rules are set after start but before the direct call of init_view, which is the
        // call that has to act on them.
        set_g_terrain_seen(c.terrain_seen);
        set_g_see_terrain_always(c.terrain_always);
        set_g_see_weather_always(c.weather_always);
        any_temp_variation = c.temps;
        any_clouds = c.clouds;
        any_wind_variation = c.winds;
        a_side *s = sides[1];
        EXPECT_EQ(init_view(s), c.result) << c.what;
        EXPECT_EQ(s->terrain_view != nullptr, c.terrain) << c.what;
        EXPECT_EQ(s->terrain_view_dates != nullptr, c.dates) << c.what;
        // The others wait for their first write; here they all get it.
        EXPECT_TRUE(s->aux_terrain_view == nullptr || road < 0
                    || s->aux_terrain_view[road] == nullptr)
            << c.what;
        EXPECT_EQ(s->temperature_view, nullptr) << c.what;
        EXPECT_EQ(s->cloud_view, nullptr) << c.what;
        EXPECT_EQ(s->wind_view, nullptr) << c.what;
        EXPECT_TRUE(s->material_view == nullptr || s->material_view[ore] == nullptr) << c.what;
        pelko_test::make_kept_view_layers(s);
        // The layer of a single type counts, not just the array that holds the layers: the array
        // may exist while road still has none.
        EXPECT_EQ(s->aux_terrain_view != nullptr && road >= 0 && s->aux_terrain_view[road],
                  c.aux_layer)
            << c.what;
        // Dates for aux terrain are not made in any of these cases, even where the layer itself
        // is.
        EXPECT_EQ(s->aux_terrain_view_dates, nullptr) << c.what;
        EXPECT_EQ(s->temperature_view != nullptr && s->temperature_view_dates != nullptr, c.temp)
            << c.what;
        EXPECT_EQ(s->cloud_view != nullptr && s->cloud_bottom_view != nullptr
                      && s->cloud_height_view != nullptr && s->cloud_view_dates != nullptr,
                  c.cloud)
            << c.what;
        EXPECT_EQ(s->wind_view != nullptr && s->wind_view_dates != nullptr, c.wind) << c.what;
        EXPECT_EQ(s->material_view != nullptr && s->material_view[ore] != nullptr
                      && s->material_view_dates[ore] != nullptr,
                  c.mat)
            << c.what;
        EXPECT_NE(s->coverage, nullptr) << c.what;
        // A second call makes nothing new.
        EXPECT_EQ(init_view(s), 1) << c.what;
        EXPECT_EQ(any_material_views, c.material ? 1 : 0) << c.what;
        // These globals were set by hand, so they are put back to keep them out of the next case
        // and later tests.
        any_temp_variation = any_clouds = any_wind_variation = 0;
    }
}

TEST_F(CoverageTest, TheSettersStoreIntoTheReadSidesLayers)
{
    utype("scout");
    int plain = roomy_ttype("plain");
    int road = ttype("road", 2);
    mtype("ore");
    set_table("terrain-storage-x", plain, 0, 10);
    set_table("see-material-always", plain, 0, 0);
    start(1, 12, 10);
    set_g_see_weather_always(0);
    any_temp_variation = any_clouds = any_wind_variation = 1;
    a_side *s = sides[1];
    init_view(s);
    // The dates for aux terrain don't come with the other view layers, so the test allocates them
    // itself to give fn_set_aux_terrain_view_date a place to write.
    s->aux_terrain_view_dates = static_cast<int16_t **>(xmalloc(numttypes * sizeof(int16_t *)));
    s->aux_terrain_view_dates[road] =
        static_cast<int16_t *>(xmalloc(sizeof(int16_t) * area.width * area.height));
    // The setters take only x, y and a value. Side, terrain type and material come from these
    // globals, which must be set before the first call.
    tmpside = s;
    tmpttype = static_cast<int16_t>(road);
    tmpmtype = 0;
    // The stored value can differ from the one passed. Terrain keeps the low byte, so 0x1203
    // becomes 0x03. A date keeps 16 bits, so 70000 becomes 70000 - 65536 = 4464. Aux terrain keeps
    // six bits, so 0xff becomes 0x3f.
    struct Case {
        const char *what;
        void (*set)(int, int, int);
        int value;
        int stored;
        int (*read)(a_side *, int);
    } cases[] = {
        {"terrain", fn_set_terrain_view, 0x1203, 0x03,
         [](a_side *s, int i) { return (int)s->terrain_view[i]; }},
        {"terrain date", fn_set_terrain_view_date, 70000, (int16_t)70000,
         [](a_side *s, int i) { return (int)s->terrain_view_dates[i]; }},
        {"aux terrain", fn_set_aux_terrain_view, 0xff, 0x3f,
         [](a_side *s, int i) { return (int)s->aux_terrain_view[tmpttype][i]; }},
        {"aux terrain date", fn_set_aux_terrain_view_date, 12, 12,
         [](a_side *s, int i) { return (int)s->aux_terrain_view_dates[tmpttype][i]; }},
        {"material", fn_set_material_view, -5, -5,
         [](a_side *s, int i) { return (int)s->material_view[tmpmtype][i]; }},
        {"material date", fn_set_material_view_date, 8, 8,
         [](a_side *s, int i) { return (int)s->material_view_dates[tmpmtype][i]; }},
        {"temperature", fn_set_temp_view, -30, -30,
         [](a_side *s, int i) { return (int)s->temperature_view[i]; }},
        {"temperature date", fn_set_temp_view_date, 4, 4,
         [](a_side *s, int i) { return (int)s->temperature_view_dates[i]; }},
        {"cloud", fn_set_cloud_view, 3, 3, [](a_side *s, int i) { return (int)s->cloud_view[i]; }},
        {"cloud bottom", fn_set_cloud_bottom_view, 300, 300,
         [](a_side *s, int i) { return (int)s->cloud_bottom_view[i]; }},
        {"cloud height", fn_set_cloud_height_view, 200, 200,
         [](a_side *s, int i) { return (int)s->cloud_height_view[i]; }},
        {"cloud date", fn_set_cloud_view_date, 9, 9,
         [](a_side *s, int i) { return (int)s->cloud_view_dates[i]; }},
        {"wind", fn_set_wind_view, 21, 21, [](a_side *s, int i) { return (int)s->wind_view[i]; }},
        {"wind date", fn_set_wind_view_date, 6, 6,
         [](a_side *s, int i) { return (int)s->wind_view_dates[i]; }},
    };
    for (const Case &c : cases) {
        c.set(4, 4, c.value);
        EXPECT_EQ(c.read(s, cell_index(4, 4)), c.stored) << c.what;
        // Outside the area nothing is written (and nothing breaks).
        c.set(0, 0, c.value);
        // (0,0) is a cut-off corner that still has a slot in the layer, so the next line can check
        // that it stayed 0. (-3,40) has no slot at all, and the call just has to return.
        c.set(-3, 40, c.value);
        EXPECT_EQ(c.read(s, cell_index(0, 0)), 0) << c.what;
    }
    // Without the layer, or for a type out of range, nothing happens.
    tmpttype = 0;
    fn_set_aux_terrain_view(4, 4, 1);
    // Only one material is defined, so 7 is beyond the last type.
    tmpmtype = 7;
    fn_set_material_view(4, 4, 1);
    tmpside = nullptr;
    fn_set_terrain_view(4, 4, 9);
    // Still the 3 that came from 0x1203: with no side set, the 9 was not written anywhere.
    EXPECT_EQ(s->terrain_view[cell_index(4, 4)], 3);
    any_temp_variation = any_clouds = any_wind_variation = 0;
}

// Random entries, moves, boardings and departures; after every few steps
// each side's counts must equal a rebuild from scratch.
struct RandomCase {
    const char *what;
    // Chooses start_wrap in place of start, so that hexagons can run across the seam.
    bool wrap;
    int width, height;
    int bend;          // vision-bend of every type
    // One unit type is made for each range from 0 up to this.
    int max_range;
    bool night;
};

// GoogleTest finds this function by the parameter's type and uses it to print the case, which
// would otherwise appear as raw bytes.
void PrintTo(const RandomCase &c, std::ostream *os) { *os << c.what; }

// CoverageTest supplies the engine's setup and WithParamInterface supplies GetParam, so the test
// body runs once for each listed case.
class IncrementalCoverage : public CoverageTest,
                            public ::testing::WithParamInterface<RandomCase> {};

TEST_P(IncrementalCoverage, EqualsARebuildFromScratch)
{
    const RandomCase &c = GetParam();
    int plain = roomy_ttype("plain");
    int hill = roomy_ttype("hill");
    ttypes[hill].thickness = 300;
    std::vector<int> types;
    for (int r = 0; r <= c.max_range; ++r) {
        std::string name = "seer" + std::to_string(r);
        int u = utype(name.c_str());
        utypes[u].vision_range = static_cast<int16_t>(r);
        utypes[u].vision_bend = static_cast<int16_t>(c.bend);
        utypes[u].capacity = 2;
        types.push_back(u);
    }
    // The tables make the outcome depend on where a unit is: by night vision is halved on plain
    // and cut to 0 on a hill, eyes are higher on a hill, and occupants see half as far.
    for (int u : types) {
        set_table("vision-night-effect", u, plain, 50);
        set_table("vision-night-effect", u, hill, 0);
        set_table("eye-height", u, hill, 40);
        for (int o : types)
            set_table("occupant-vision", u, o, 50);
    }
    std::vector<a_side *> made = c.wrap ? start_wrap(3, c.width, c.height, plain)
                                        : start(3, c.width, c.height, plain);
    // Side 2 now counts the units of side 1 as well, so one move has to change two sides' layers
    // alike.
    sides[1]->trusts[sides[2]->id] = 1;
    // The seed follows from the case, 16 * 31 + 100 + 3 = 599 for the first one, so a failing run
    // can be repeated exactly.
    std::mt19937 rng(static_cast<unsigned>(c.width * 31 + c.bend + c.max_range));
    allocate_area_elevations();
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            if (rng() % 4 == 0)
                set_terrain_at(x, y, hill);
            set_elev_at(x, y, static_cast<int>(rng() % 500));
        }
    }
    // The sun stays over the middle for the whole run. Cells at distance 0 or 1 have day, at 2 or
    // 3 twilight, and the others night, so units change their range as they move.
    if (c.night) {
        world.daylight_width = 2;
        world.twilight_width = 4;
        daynight = 1;
        sunx = area.width / 2;
        suny = area.height / 2;
    }
    views_for_all();
    // Looks for an empty cell inside the outer ring. After 1000 failed tries it gives up and
    // returns false, and the caller must then not use x and y.
    auto random_interior = [&](int *x, int *y) {
        for (int tries = 0; tries < 1000; ++tries) {
            *x = static_cast<int>(rng() % area.width);
            *y = static_cast<int>(rng() % area.height);
            if (inside_area(*x, *y) && unit_at(*x, *y) == nullptr)
                return true;
        }
        return false;
    };
    std::vector<a_unit *> units;
    for (int step = 0; step < 240; ++step) {
        // 0 and 1 place a new unit, 2 jumps to any empty cell, 3 steps to a neighbour, 4 leaves,
        // and 5 brings a departed unit back. With no units yet, a new one is placed whatever the
        // number.
        int what = static_cast<int>(rng() % 6);
        int x, y;
        if (what <= 1 || units.empty()) {
            if (!random_interior(&x, &y))
                continue;
            a_side *side = sides[1 + rng() % 3];
            int type = types[rng() % types.size()];
            a_unit *unit = place(type, side, x, y);
            // A unit that did not end up in the column asked for is not tracked.
            if (unit != nullptr && unit->x == x)
                units.push_back(unit);
        } else {
            a_unit *unit = units[rng() % units.size()];
            // Only units that stand in a cell themselves are moved. Occupants change place along
            // with their carrier.
            if (what == 2 && unit->x >= 0 && unit->transport == nullptr) {
                if (random_interior(&x, &y)) {
                    ASSERT_EQ(change_cell(unit, x, y), 1);
                }
            } else if (what == 3 && unit->x >= 0 && unit->transport == nullptr) {
                int dir = static_cast<int>(rng() % NUMDIRS), nx, ny;
                if (interior_point_in_dir(unit->x, unit->y, dir, &nx, &ny)
                    && unit_at(nx, ny) == nullptr) {
                    ASSERT_EQ(change_cell(unit, nx, ny), 1);
                }
            } else if (what == 4 && unit->x >= 0) {
                // The unit may be an occupant or a carrier with someone aboard, so departures of
                // both kinds are covered.
                leave_cell(unit);
            } else if (what == 5 && unit->x < 0) {
                a_unit *carrier = units[rng() % units.size()];
                // The carrier must be in a cell, not aboard anything and empty, and the boarding
                // unit must be empty too. That keeps transports one level deep. If one of these
                // fails, the unit enters a cell instead.
                if (carrier != unit && carrier->x >= 0 && carrier->transport == nullptr
                    && carrier->occupant == nullptr && unit->occupant == nullptr) {
                    enter_transport(unit, carrier);
                } else if (random_interior(&x, &y)) {
                    ASSERT_EQ(enter_cell(unit, x, y), 1);
                }
            }
        }
        // True at steps 19, 39 and so on up to 239, which gives twelve comparisons in a run.
        if (step % 20 == 19) {
            for (a_side *side : {sides[0], sides[1], sides[2], sides[3]}) {
                // Copied first, because calc_coverage overwrites the very counts that are to be
                // compared.
                std::map<Cell, int> incremental = coverage_map(side);
                // Marks the recount as a reset, during which changes in coverage are not drawn.
                resetting_coverage = 1;
                calc_coverage(side);
                resetting_coverage = 0;
                ASSERT_EQ(incremental, coverage_map(side)) << c.what << " step " << step
                                                           << " side " << side->id;
            }
        }
    }
    int covered = 0;
    for (a_side *side : {sides[1], sides[2], sides[3]})
        covered += static_cast<int>(coverage_map(side).size());
    // Two empty maps would also be equal, so at least one cell must be covered at the end for the
    // comparisons to mean something.
    EXPECT_GT(covered, 0);
    // Three sides were asked for, and side 0 is the fourth.
    ASSERT_EQ(made.size(), 4u);
}

// The cases cross area shape, sight lines and night. At range 6 a hexagon is 13 cells wide, more
// than the 8 or 9 columns of two wrapping areas, so its cells meet themselves there.
INSTANTIATE_TEST_SUITE_P(
    Areas, IncrementalCoverage,
    ::testing::Values(RandomCase{"hexagon", false, 16, 12, 100, 3, false},
                      RandomCase{"hexagon with sight lines", false, 16, 12, 40, 4, false},
                      RandomCase{"hexagon by night", false, 18, 14, 40, 4, true},
                      RandomCase{"wrapping", true, 20, 10, 100, 3, false},
                      RandomCase{"wrapping, range past half the width", true, 8, 10, 100, 6,
                                 false},
                      RandomCase{"wrapping, sight lines past half the width", true, 9, 10, 30, 6,
                                 false},
                      RandomCase{"wrapping by night and twilight", true, 24, 12, 60, 4, true}));

}  // namespace
}  // namespace vision_test

namespace vision_test {
namespace {

TEST_F(CoverageTest, TheResetForgetsTheComputedGlobals)
{
    int scout = utype("scout");
    int plain = roomy_ttype("plain");
    mtype("ore");
    // This and the three tables below give the cached questions a yes: bent sight for any_los,
    // hidden ore for any_material_views and a track chance for any_tracking.
    utypes[scout].vision_bend = 50;
    set_table("terrain-storage-x", plain, 0, 10);
    set_table("see-material-always", plain, 0, 0);
    set_table("track-chance", scout, scout, 5);
    start(2);
    views_for_all();
    a_unit *unit = place(scout, sides[1], CX, CY);
    // These two calls make the engine work out and keep its answers about tracking and see
    // chances.
    maybe_track(unit);
    compute_see_chances();
    resetting_coverage = 1;
    suppress_see_wakeup = 1;
    // The values must be filled in before the reset. Otherwise the checks for -1 below would also
    // pass on answers that had never been computed.
    ASSERT_EQ(any_los, 1);
    ASSERT_EQ(any_material_views, 1);
    ASSERT_EQ(any_tracking, 1);
    ASSERT_NE(freeviews, nullptr);
    reset_engine();
    // -1 stands for "not computed yet", unlike 0, which is an answer. A kept 0 or 1 would carry
    // the rules of one game over into the next.
    EXPECT_EQ(any_los, -1);
    EXPECT_EQ(any_material_views, -1);
    EXPECT_EQ(any_material_views_by_m, nullptr);
    EXPECT_EQ(any_tracking, -1);
    EXPECT_EQ(any_see_chances, -1);
    EXPECT_EQ(people_always_see, -1);
    EXPECT_EQ(max_see_chance_range, -1);
    EXPECT_EQ(resetting_coverage + suppress_see_wakeup, 0);
    EXPECT_EQ(freeviews, nullptr);
    EXPECT_EQ(gameinited + daynight + sunx + suny, 0);
}

}  // namespace
}  // namespace vision_test
