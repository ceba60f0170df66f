// Status texts of a unit: values with and without labels, at full and
// partial values, supplies three to a line, tooling, latitude and
// longitude in the four quadrants, places, feature names, and the units
// that share a cell or ride in one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/types.h"
#include "core/util.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "text/nlang.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

// Checks the short status texts of units and cells by calling the describing functions on a small
// world and comparing their output exactly. SetUp makes the unit, terrain and material types with
// the limits the texts compare against, then readies sides and units. Tests that need a map give
// the area its shape and terrain before they place units on it. Most functions write into a buffer
// of the caller, so small helpers wrap them and hand back a string.
class StatusTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        pelko_test::start_bare_engine();
        tank = pelko_test::new_utype("tank");
        // These maxima decide between the two forms of a value: at the maximum one number is
        // shown, below it the value and the maximum, as in "HP 3/5".
        utypes[tank].hp_max = 5;
        utypes[tank].acp_per_turn = 4;
        utypes[tank].cxp_max = 10;
        utypes[tank].morale_max = 7;
        utypes[tank].cp = 6;
        town = pelko_test::new_utype("town");
        utypes[town].advanced = 1;
        truck = pelko_test::new_utype("truck");
        plains = pelko_test::new_ttype("plains");
        sea = pelko_test::new_ttype("sea");
        // The second argument sets the kind of linear terrain: the tests below treat 1 as a border
        // and 2 as a connection. Road is made before river, which is also the order in which they
        // are listed.
        wall = pelko_test::new_ttype("wall", 1);
        road = pelko_test::new_ttype("road", 2);
        river = pelko_test::new_ttype("river", 2);
        // Room for several units in one cell and for riders in a truck, which the stacking and
        // transport tests need.
        ttypes[plains].capacity = 20;
        utypes[truck].capacity = 4;
        for (const char *name : {"fuel", "ammo", "food", "wood", "gold"})
            materials.push_back(pelko_test::new_mtype(name));
        pelko_test::close_types();
        init_sides();
        init_units();
    }
    void TearDown() override { reset_engine(); }

    using Writer = void (*)(char *, size_t, a_unit *, int);
    // Runs one of the writers that share this signature and copies its text into a string before
    // the local buffer goes away.
    static std::string text(Writer w, a_unit *unit, int label)
    {
        char buf[BUFSIZE];
        w(buf, sizeof buf, unit, label);
        return buf;
    }

    int tank = 0, town = 0, truck = 0, plains = 0, sea = 0, wall = 0, road = 0, river = 0;
    std::vector<int> materials;
};

TEST_F(StatusTest, ValuesWithAndWithoutLabels)
{
    a_unit *unit = create_unit(tank, 1);
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(unit->act, nullptr);
    unit->hp = 5;
    unit->cxp = 10;
    unit->morale = 7;
    unit->act->initacp = 4;
    unit->act->acp = 4;
    struct Case {
        const char *what;
        Writer writer;
        int label;
        std::string full, partial;
    };
    // Each row holds the text at the maximum and the text after the values are lowered below, so
    // the same table is run twice over one unit. Experience and morale carry two leading blanks
    // with their label and none without it.
    const Case cases[] = {
        {"hp", hp_desc, 1, "HP 5", "HP 3/5"},
        {"hp", hp_desc, 0, "5", "3/5"},
        {"acp", acp_desc, 1, "ACP 4", "ACP 1/4"},
        {"acp", acp_desc, 0, "4", "1/4"},
        {"cxp", cxp_desc, 1, "  cXP 10", "  cXP 2/10"},
        {"cxp", cxp_desc, 0, "10", "2/10"},
        {"morale", morale_desc, 1, "  Mor 7", "  Mor 0/7"},
        {"morale", morale_desc, 0, "7", "0/7"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(c.writer, unit, c.label), c.full) << c.what << c.label;
    unit->hp = 3;
    unit->act->acp = 1;
    unit->cxp = 2;
    // A value of 0 is still shown, as "0/7", since the type has a maximum for morale.
    unit->morale = 0;
    for (const Case &c : cases)
        EXPECT_EQ(text(c.writer, unit, c.label), c.partial) << c.what << c.label;
    // No point value until the unit has extras with one.
    EXPECT_EQ(text(point_value_desc, unit, 1), "");
    // The extras have to exist before the point value can be stored through their pointer.
    init_unit_extras(unit);
    unit->extras->point_value = 12;
    EXPECT_EQ(text(point_value_desc, unit, 1), "  Value 12");
    EXPECT_EQ(text(point_value_desc, unit, 0), "12");
    // An incomplete unit shows its construction, label or not.
    unit->cp = 2;
    // The unit still has 1 of 4 action points, but with cp at 2 of the type's 6 the construction
    // text takes their place.
    EXPECT_EQ(text(acp_desc, unit, 1), "2/6 done");
    EXPECT_EQ(text(acp_desc, unit, 0), "2/6 done");
    // Sizes only for advanced types; no experience or morale without them.
    EXPECT_EQ(text(size_desc, unit, 0), "");
    a_unit *place = create_unit(town, 1);
    ASSERT_NE(place, nullptr);
    place->size = 3;
    EXPECT_EQ(text(size_desc, place, 0), "(3)");
    // The town was given no maximum for experience or morale, and the whole text is then empty,
    // label included.
    EXPECT_EQ(text(cxp_desc, place, 1), "");
    EXPECT_EQ(text(morale_desc, place, 1), "");
}

TEST_F(StatusTest, SuppliesThreeToALine)
{
    a_unit *unit = create_unit(tank, 1);
    ASSERT_NE(unit, nullptr);
    // Four storable materials: fuel, food, wood and gold; ammo is not.
    const int capacities[] = {50, 0, 999, 9999, 99};
    // Supplies are 1 to 5 in the order of the materials, so each number in the text tells which
    // material it came from. The unit is given 2 of ammo as well, to show that a storage of 0
    // hides a material even when some is held.
    for (int i = 0; i < 5; ++i) {
        pelko_test::set_table("unit-storage-x", tank, materials[i], capacities[i]);
        unit->supply[materials[i]] = static_cast<int16_t>(i + 1);
    }
    char buf[BUFSIZE];
    // The last argument picks the line, counted from 0, and the result tells whether that line has
    // anything on it. Ammo takes no place among the three of a line, so wood still fits on the
    // first. Only the capacity of 50 is shown; 99, 999 and 9999 appear without a maximum.
    EXPECT_EQ(supply_desc(buf, sizeof buf, unit, 0), 1);
    EXPECT_STREQ(buf, "fuel 1/50  food 3  wood 4  ");
    EXPECT_EQ(supply_desc(buf, sizeof buf, unit, 1), 1);
    EXPECT_STREQ(buf, "gold 5  ");
    // Past the last supply the result is 0 and the buffer is emptied, so no text of the line
    // before is left in it.
    EXPECT_EQ(supply_desc(buf, sizeof buf, unit, 2), 0);
    EXPECT_STREQ(buf, "");
}

TEST_F(StatusTest, ToolingNamesShortenFromThreeTypes)
{
    a_unit *unit = create_unit(tank, 1);
    ASSERT_NE(unit, nullptr);
    char buf[BUFSIZE];
    // Without a tooling array there is nothing to describe and the result is 0. Once the array
    // exists the result is 1, even when the text only says that there is no tooling.
    EXPECT_EQ(tooling_desc(buf, sizeof buf, unit), 0);
    EXPECT_STREQ(buf, "");
    init_unit_tooling(unit);
    ASSERT_NE(unit->tooling, nullptr);
    EXPECT_EQ(tooling_desc(buf, sizeof buf, unit), 1);
    EXPECT_STREQ(buf, "No tooling");
    pelko_test::set_table("tp-to-build", tank, town, 8);
    unit->tooling[town] = 3;
    EXPECT_EQ(tooling_desc(buf, sizeof buf, unit), 1);
    EXPECT_STREQ(buf, "Tooling: town 3/8  ");
    unit->tooling[tank] = 1;
    // The comma makes the call finish before buf is compared. Types come in the order they were
    // made, so tank stands before town though it was tooled later, and its 0 is the amount needed
    // where the table has no entry set.
    EXPECT_STREQ((tooling_desc(buf, sizeof buf, unit), buf), "Tooling: tank 1/0  town 3/8  ");
    // Three tooled types: the shortest unique names.
    unit->tooling[truck] = 2;
    tooling_desc(buf, sizeof buf, unit);
    EXPECT_EQ(std::string(buf), std::string("Tooling: ") + shortest_unique_name(tank) + " 1/0  "
                                    + shortest_unique_name(town) + " 3/8  "
                                    + shortest_unique_name(truck) + " 2/0  ");
    // Makes sure the comparison above means something: if the short name were the full one, it
    // could not tell shortened names from plain ones.
    EXPECT_NE(std::string(shortest_unique_name(truck)), "truck");
}

TEST_F(StatusTest, LatitudeAndLongitudeInEachQuadrant)
{
    char buf[BUFSIZE];
    latlong_desc(buf, sizeof buf, 5, 5, 0, 500, 3);
    EXPECT_STREQ(buf, "");  // no circumference
    ASSERT_TRUE(set_area_shape(10, 10, 0));
    set_world_circumference(1440);  // a quarter degree per row
    struct Case {
        int latitude, longitude;
        const char *want;
    };
    // In quarter degrees, 121 is 30.25 degrees, or 30d15m, and the sign picks N or S. The
    // longitudes come out one quarter east of the area's own: 39 + 1 = 40 gives 10d E, and -42 + 1
    // = -41 gives 10d15m W. Minutes of 0 are left out, and latitude 0 counts as north.
    const Case cases[] = {
        {-121, 39, "30d15m S 10d E"},
        {121, 39, "30d15m N 10d E"},
        {121, -42, "30d15m N 10d15m W"},
        {-121, -42, "30d15m S 10d15m W"},
        {0, 39, "0d N 10d E"},
    };
    for (const Case &c : cases) {
        area.latitude = c.latitude;
        area.longitude = c.longitude;
        latlong_desc(buf, sizeof buf, 5, 5, 500, 0, 3);
        EXPECT_STREQ(buf, c.want) << c.latitude << " " << c.longitude;
    }
    area.latitude = -121;
    // The last argument chooses the parts: 2 for latitude alone, 1 for longitude alone and 3 for
    // both.
    latlong_desc(buf, sizeof buf, 5, 5, 500, 0, 2);
    EXPECT_STREQ(buf, "30d15m S");
    area.longitude = -42;
    latlong_desc(buf, sizeof buf, 5, 5, 500, 0, 1);
    EXPECT_STREQ(buf, "10d15m W");
}

TEST_F(StatusTest, DestinationsNameTheSideUnitsAtOrNextToTheCell)
{
    ASSERT_TRUE(set_area_shape(10, 10, 0));
    pelko_test::fill_terrain(plains);
    a_side *side = create_side();
    a_side *other = create_side();
    ASSERT_NE(other, nullptr);
    a_unit *self = pelko_test::place_acting(tank, side, 4, 4, 0);
    a_unit *rome = pelko_test::place_acting(town, side, 7, 2, 0);
    rome->name = copy_game_text("Rome");
    a_unit *edge = pelko_test::place_acting(truck, side, 6, 1, 0);
    a_unit *foreign = pelko_test::place_acting(truck, other, 2, 7, 0);
    ASSERT_NE(foreign, nullptr);
    // The side is fixed, so the checks differ only in the unit that asks and the cell it asks
    // about.
    auto desc = [&](a_unit *unit, int x, int y, int z) {
        char buf[BUFSIZE];
        destination_desc(buf, sizeof buf, side, unit, x, y, z);
        return std::string(buf);
    };
    // Cells outside the 10 by 10 area, where x and y run from 0 to 9, are written between question
    // marks and looked up no further.
    EXPECT_EQ(desc(self, -1, 3, 0), "?-1,3?");
    EXPECT_EQ(desc(self, 4, 10, 0), "?4,10?");
    EXPECT_EQ(desc(self, 4, 4, 0), "self (4,4)");
    EXPECT_EQ(desc(self, 7, 2, 0), "Rome (7,2)");
    EXPECT_EQ(desc(self, 6, 1, 0), "truck (6,1)");
    // Next to a unit of the side: the direction from it to the cell.
    for (int dir = 0; dir < NUMDIRS; ++dir) {
        int x = 4 + dirx[dir], y = 4 + diry[dir];
        const std::string to = dirnames[dir];
        // Beside the asking unit itself the direction stands alone; asked by another unit, the
        // same cell is described as lying in that direction "of tank". A unit with a name is
        // called by it, one without by its type.
        EXPECT_EQ(desc(self, x, y, 0), to + " (" + std::to_string(x) + "," + std::to_string(y) + ")");
        EXPECT_EQ(desc(rome, x, y, 0),
                  to + " of tank (" + std::to_string(x) + "," + std::to_string(y) + ")");
        x = 7 + dirx[dir];
        y = 2 + diry[dir];
        EXPECT_EQ(desc(self, x, y, 0),
                  to + " of Rome (" + std::to_string(x) + "," + std::to_string(y) + ")");
    }
    // A cell on the area's edge, beside a unit of the side; beyond it.
    EXPECT_EQ(desc(self, 6, 0, 0), "SW of truck (6,0)");
    EXPECT_EQ(desc(edge, 6, 0, 0), "SW (6,0)");
    EXPECT_EQ(desc(self, 6, -1, 0), "?6,-1?");
    // Another side's unit is never named.
    EXPECT_EQ(desc(self, 2, 6, 0), "2,6");
    EXPECT_EQ(desc(self, 2, 7, 0), "2,7");
    // The third coordinate is written only when it is not 0.
    EXPECT_EQ(desc(self, 2, 6, 3), "2,6,3");
}

TEST_F(StatusTest, FeatureNamesFillInTheTypeName)
{
    char buf[BUFSIZE];
    EXPECT_EQ(feature_desc(nullptr, buf, sizeof buf), nullptr);
    struct Case {
        const char *type_name, *name, *want;
    };
    // Both %t and %T put in the type name unchanged, and a name that took one in then starts with
    // a capital. Two percent signs give one, any other letter after the sign stands for itself,
    // and a sign at the end is dropped. So "%s%n%d" becomes "snd" and is never used as a print
    // format. With no type name the marks vanish and the blanks around them stay.
    const Case cases[] = {
        {nullptr, nullptr, "anonymous feature"},
        {"", "", "anonymous feature"},
        {"lake", nullptr, "unnamed lake"},
        {"lake", "", "unnamed lake"},
        {"lake", "%T of Doom", "Lake of Doom"},
        {"lake", "Big %T", "Big lake"},
        {"lake", "the %t of %T and %t", "The lake of lake and lake"},
        {"lake", "%t of %T", "Lake of lake"},
        {"lake", "100%% %x%t", "100% xlake"},
        {"lake", "ends in %", "ends in "},
        {nullptr, "%T of %t Doom", " of  Doom"},
        {"", "Big %T", "Big "},
        {"lake", "%s%n%d", "snd"},
    };
    for (const Case &c : cases) {
        a_feature feature{};
        feature.type_name = c.type_name;
        feature.name = c.name;
        // Cleared so that text left from the case before cannot pass for the answer to this one.
        buf[0] = '\0';
        const char *got = feature_desc(&feature, buf, sizeof buf);
        ASSERT_NE(got, nullptr);
        EXPECT_STREQ(got, c.want) << (c.name != nullptr ? c.name : "(null)");
    }
    // A name without "%" is answered as it is.
    a_feature plain{};
    plain.type_name = "lake";
    plain.name = "Loch";
    // Two pointers are compared here, not two texts: the answer is the feature's own name and not
    // a copy in the buffer.
    EXPECT_EQ(feature_desc(&plain, buf, sizeof buf), plain.name);
    // Cut to the caller's buffer.
    a_feature lake{};
    lake.type_name = "lake";
    lake.name = "%T of Doom";
    // Room for the four letters of "Lake" and the closing zero.
    char small[5];
    EXPECT_STREQ(feature_desc(&lake, small, sizeof small), "Lake");
}

TEST_F(StatusTest, LinearTerrainListsTheConnectionsOfTheCell)
{
    ASSERT_TRUE(set_area_shape(10, 10, 0));
    pelko_test::fill_terrain(plains);
    char buf[BUFSIZE];
    linear_desc(buf, sizeof buf, 4, 7);
    EXPECT_STREQ(buf, "");
    allocate_area_aux_terrain(river);
    allocate_area_aux_terrain(wall);
    set_aux_terrain_at(4, 7, wall, 1);
    linear_desc(buf, sizeof buf, 4, 7);
    EXPECT_STREQ(buf, "");  // borders are never listed
    // Any value other than 0 marks the connection as present; the 3 itself does not show in the
    // text.
    set_aux_terrain_at(4, 7, river, 3);
    linear_desc(buf, sizeof buf, 4, 7);
    EXPECT_STREQ(buf, " + river");
    allocate_area_aux_terrain(road);
    set_aux_terrain_at(4, 7, road, 1);
    linear_desc(buf, sizeof buf, 4, 7);
    // Road comes first though it was laid after the river: the list follows the order of the
    // types.
    EXPECT_STREQ(buf, " + road,river");
    // Row 20 lies outside the area and gives an empty text.
    linear_desc(buf, sizeof buf, 4, 20);
    EXPECT_STREQ(buf, "");
}

TEST_F(StatusTest, LocationsOfUnitsTypesAndBareCells)
{
    ASSERT_TRUE(set_area_shape(10, 10, 0));
    // A circumference equal to the area's width of 10 joins its east and west edges, so x 12 means
    // column 2 and x 14 column 4.
    set_world_circumference(10);  // the area wraps
    ASSERT_TRUE(area.xwrap);
    pelko_test::fill_terrain(plains);
    set_terrain_at(2, 3, sea);
    allocate_area_aux_terrain(road);
    set_aux_terrain_at(4, 7, road, 1);
    a_side *side = create_side();
    a_side *blind = create_side();
    ASSERT_NE(blind, nullptr);
    a_unit *truck_unit = pelko_test::place_acting(truck, side, 4, 7, 0);
    a_unit *rider = pelko_test::place_acting(tank, side, 4, 7, 0);
    // The rider is placed in the open cell first and has to leave it before it enters the truck,
    // so that it is not in both places.
    leave_cell(rider);
    enter_transport(rider, truck_unit);
    ASSERT_EQ(rider->transport, truck_unit);
    // Takes a unit, or a unit type alone when the unit is null, or neither with a type of -1. The
    // first two give "In", the last "Empty".
    auto where = [&](a_side *s, a_unit *unit, int u, int x, int y) {
        char buf[BUFSIZE];
        location_desc(buf, sizeof buf, s, unit, u, x, y);
        return std::string(buf);
    };
    // No optional layers.
    EXPECT_EQ(where(side, rider, -1, 4, 7), std::string("In ") + short_unit_handle(truck_unit)
                                                 + " at 4,7");
    EXPECT_EQ(where(side, truck_unit, -1, 4, 7), "In plains + road at 4,7");
    // The terrain is found at the wrapped column 2, but the coordinates are written as they were
    // passed in.
    EXPECT_EQ(where(side, nullptr, tank, 12, 3), "In sea at 12,3");
    EXPECT_EQ(where(side, nullptr, -1, 4, 7), "Empty plains + road at 4,7");
    EXPECT_EQ(where(nullptr, nullptr, -1, 2, 3), "Empty sea at 2,3");
    // A side that has seen only some cells.
    blind->see_all = 0;
    init_view(blind);
    ASSERT_NE(blind->terrain_view, nullptr);
    // The view stores a terrain type plus 1, which leaves 0 for a cell never seen. Only this one
    // cell becomes known to the side.
    blind->terrain_view[cell_index(4, 7)] = static_cast<uint8_t>(plains + 1);
    EXPECT_EQ(where(blind, nullptr, -1, 2, 3), "Unknown at 2,3");
    EXPECT_EQ(where(blind, nullptr, -1, 14, 7), "Empty plains + road at 14,7");
    // The same cells with every optional layer.
    a_feature *lake = create_feature(copy_game_text("lake"), copy_game_text("%T of Doom"));
    ASSERT_NE(lake, nullptr);
    set_raw_feature_at(4, 7, lake->id);
    set_raw_feature_at(2, 3, lake->id);
    allocate_area_elevations();
    set_elev_at(4, 7, 120);
    allocate_area_temperatures();
    set_temperature_at(4, 7, -5);
    allocate_area_winds();
    // The raw wind is force times 8 plus direction: 19 = 2 * 8 + 3 is force 2 in direction 3.
    set_raw_wind_at(4, 7, 19);  // force 2 towards SW
    set_raw_wind_at(2, 3, 7);   // below 8: calm
    // Features, elevation and the other layers must not show through for a cell the side has not
    // seen.
    EXPECT_EQ(where(blind, nullptr, -1, 2, 3), "Unknown at 2,3");
    EXPECT_EQ(where(blind, nullptr, -1, 4, 7),
              "Empty plains + road (Lake of Doom) (El 120) (T -5) (W f2 SW) at 4,7");
    EXPECT_EQ(where(side, truck_unit, -1, 4, 7),
              "In plains + road (Lake of Doom) (El 120) (T -5) (W f2 SW) at 4,7");
    EXPECT_EQ(where(side, nullptr, -1, 12, 3), "Empty sea (Lake of Doom) (El 0) (T 0) (W calm) at 12,3");
    // A wind whose low bits name no direction.
    set_raw_wind_at(4, 7, 15);
    EXPECT_EQ(where(side, rider, -1, 4, 7), std::string("In ") + short_unit_handle(truck_unit)
                                                + " (Lake of Doom) (El 120) (T -5) (W f1 ?) at 4,7");
    // The feature name of a cell.
    EXPECT_STREQ(feature_name_at(4, 7), "Lake of Doom");
    EXPECT_EQ(feature_name_at(5, 7), nullptr);
    EXPECT_EQ(feature_name_at(4, 20), nullptr);
    // An id that belongs to no feature gives null, just as a cell without a feature and a cell
    // outside the area do.
    set_raw_feature_at(5, 7, lake->id + 1);
    EXPECT_EQ(feature_name_at(5, 7), nullptr);
}

TEST_F(StatusTest, OthersHereAndOccupantsCountByTypeAndCompleteness)
{
    ASSERT_TRUE(set_area_shape(10, 10, 0));
    pelko_test::fill_terrain(plains);
    a_side *side = create_side();
    a_unit *unit = pelko_test::place_acting(tank, side, 3, 3, 0);
    // Describes the other units in the cell of the given one; the lambda after it describes the
    // units riding inside.
    auto others = [](a_unit *u) {
        char buf[BUFSIZE];
        others_here_desc(buf, sizeof buf, u);
        return std::string(buf);
    };
    auto occupants = [](a_unit *u) {
        char buf[BUFSIZE];
        occupants_desc(buf, sizeof buf, u);
        return std::string(buf);
    };
    EXPECT_EQ(others(unit), "");
    EXPECT_EQ(occupants(unit), "");
    const std::string tk = shortest_generic_name(tank), tn = shortest_generic_name(town),
                      tr = shortest_generic_name(truck);
    pelko_test::place_acting(tank, side, 3, 3, 0);
    EXPECT_EQ(others(unit), "1 " + tk + " here also");
    a_unit *site = pelko_test::place_acting(town, side, 3, 3, 0);
    // Units not yet complete are counted apart, in parentheses after the complete ones of their
    // type.
    site->cp = 0;  // incomplete
    a_unit *lorry = pelko_test::place_acting(truck, side, 3, 3, 0);
    pelko_test::place_acting(truck, side, 3, 3, 0);
    EXPECT_EQ(others(unit), "1 " + tk + " (1) " + tn + " 2 " + tr + " here also");
    // The asking unit is left out of its own type's count, so the single town vanishes from the
    // list and both tanks appear.
    EXPECT_EQ(others(site), "2 " + tk + " 2 " + tr + " here also");
    // Occupants of a transport are counted in its own line only.
    a_unit *rider = pelko_test::place_acting(tank, side, 3, 3, 0);
    leave_cell(rider);
    enter_transport(rider, lorry);
    a_unit *cargo = pelko_test::place_acting(tank, side, 3, 3, 0);
    leave_cell(cargo);
    enter_transport(cargo, lorry);
    cargo->cp = 0;
    EXPECT_EQ(others(unit), "1 " + tk + " (1) " + tn + " 2 " + tr + " here also");
    // Both riders are tanks, one complete and one with cp 0, so the line reads one and one in
    // parentheses.
    EXPECT_EQ(occupants(lorry), "Occs 1(1) " + tk);
    // An occupant subtracts itself from the stack it is not part of.
    EXPECT_EQ(others(rider), "1 " + tk + " (1) " + tn + " 2 " + tr + " here also");
}

}  // namespace
