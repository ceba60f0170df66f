// The world and area forms: shape numbers and restrictions, bindings, the
// layer bindings with their descriptors, features and side checks, the
// area-add form, and every layer written and read back through the area
// form on hexagonal, wrapping, restricted and wide areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "area_fixture.h"
#include "tests/support/clocks.h"
#include "tests/support/tempdir.h"

namespace {

using area_test::AreaTest;
using headless::ReportKind;

// Feeds the text of world and area forms to the interpreter and compares the global world, area
// and feature list, and the warnings reported, with fixed results. The fixture starts a test on a
// fresh world, and case tables reset world and reports again where a case must not see the one
// before. Forms mostly come straight from a string through read; tests of library or module
// loading write a file first. A second fixture fills a layer, writes it out, reads the text back
// and compares the cells. Terrain types are numbered in the order they are added, so that order
// decides the expected values.
class AreaForms : public AreaTest {
  protected:
    // Passes a null first argument and no module, so what depends on a module being loaded, such
    // as bounds made once at its end, has to be tested through load_game_module instead.
    void read(const char *text) { interp_form(nullptr, form(text)); }

    // Terrain types of the given names, in order, bound to their symbols.
    void terrain_types(std::initializer_list<const char *> names)
    {
        // Numbers follow the order of the list when no type exists yet: {"plains", "sea"} makes
        // plains 0 and sea 1. The layer tests rely on this when they compare cells with bare
        // numbers.
        for (const char *n : names)
            add_ttype(n);
    }

    // Cells of the area holding terrain t.
    static std::vector<std::pair<int, int>> cells_of_terrain(int t)
    {
        // The result is ordered by y and then by x, and expected lists must be in that order to
        // compare equal. The in_area test comes first so that terrain_at is not asked about the
        // cut-off corners of a hexagon.
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                if (in_area(x, y) && terrain_at(x, y) == t)
                    out.push_back({x, y});
        return out;
    }
};

// The world form
// --------------

TEST_F(AreaForms, WorldFormSetsThePlanet)
{
    // The bare 500 is the circumference; the properties follow as bindings and are taken in the
    // order written.
    read("(world earth 500 (day-length 4) (year-length 12) (axial-tilt 23) "
         "(daylight-fraction 40) (twilight-fraction 55))");
    EXPECT_EQ(world.circumference, 500);
    EXPECT_EQ(world.day_length, 4);
    EXPECT_EQ(world.year_length, 12);
    EXPECT_EQ(world.axial_tilt, 23);
    EXPECT_EQ(world.daylight_fraction, 40);
    EXPECT_EQ(world.twilight_fraction, 55);
    // The widths derive from the circumference given first.
    EXPECT_EQ(world.daylight_width, 50 * 500 / 100 / 2);
    EXPECT_TRUE(texts().empty());
    // A new circumference makes the width again, now with the fraction 40 left by the first form:
    // 40 * 400 / 100 / 2 is 80. The first form gave 50 * 500 / 100 / 2, which is 125, because its
    // daylight-fraction came after the circumference and did not make the width again.
    read("(world (circumference 400))");
    EXPECT_EQ(world.circumference, 400);
    EXPECT_EQ(world.daylight_width, 40 * 400 / 100 / 2);
}

// Two kinds of problem are told apart. An unknown property or a bad value costs just its own
// binding, and the next one is still applied; an element that is not a property binding ends the
// form, so the year-length after it is not read.
TEST_F(AreaForms, WorldFormProblems)
{
    struct case_t {
        const char *text;
        // A fresh world has 1 for both lengths, so a 1 in a row marks a binding that was refused
        // or not reached. In the row with the stray 7, day-length 2 came before it and is kept,
        // while year-length stays 1.
        int day_length;
        int year_length;
        std::vector<std::string> warnings;
    } cases[] = {
        {"(world (frob 1) (day-length 3))", 3, 1,
         {"The world form  has no property named frob"}},
        {"(world (day-length x) (year-length 3))", 1, 3,
         {"type error in `x' - not a number"}},
        {"(world (day-length) (year-length 5))", 1, 5,
         {"type error in `nil' - not a number"}},
        {"(world 100 (day-length 2) 7 (year-length 5))", 2, 1,
         {"syntax error in `7' - property binding"}},
        {"(world ((day-length) 2) (year-length 5))", 1, 1,
         {"syntax error in `((day-length) 2)' - property binding"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Lengths set by one case would otherwise show up as the defaults of the next, and its
        // warnings would be compared along with the new ones.
        fresh_world();
        headless::clear();
        read(c.text);
        EXPECT_EQ(world.day_length, c.day_length);
        EXPECT_EQ(world.year_length, c.year_length);
        EXPECT_EQ(texts(), c.warnings);
    }
}

// Shape and restriction
// ---------------------

TEST_F(AreaForms, ShapeNumbers)
{
    // One number makes a square, two are width and height, and a width or height binding replaces
    // the number given before it. A refused shape leaves the 0 by 0 of a fresh world. Width and
    // height are judged together: 10 by 30 is refused although 10 and 30 each occur in shapes that
    // are accepted.
    struct case_t {
        const char *text;
        int width, height;
        std::vector<std::string> warnings;
    } cases[] = {
        {"(area 40)", 40, 40, {}},
        {"(area 80 40)", 80, 40, {}},
        {"(area plain 30 20)", 30, 20, {}},
        {"(area 30 20 (width 50))", 50, 20, {}},
        {"(area 30 20 (height 60))", 30, 60, {}},
        // A symbol alone asks for 0 by 0.
        {"(area plain)", 0, 0, {"area is 0x0, too small"}},
        {"(area 10 30)", 0, 0, {"hexagon area is 10x30, impossible dimensions"}},
        {"(area 40000 10)", 0, 0, {"area is 40000x10, too large"}},
        {"(area 30 20 (width x))", 30, 20, {"type error in `x' - not a number"}},
        // A third number is no binding.
        {"(area 30 20 10 (width 50))", 30, 20, {"syntax error in `10' - property binding"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        fresh_world();
        headless::clear();
        read(c.text);
        EXPECT_EQ(area.width, c.width);
        EXPECT_EQ(area.height, c.height);
        // The whole list is compared, so an accepted shape must also be silent and a refused one
        // must give exactly one warning.
        EXPECT_EQ(texts(), c.warnings);
    }
}

TEST_F(AreaForms, RestrictionsAndWeirdAreas)
{
    // The four numbers are the width and height of the whole world, then the x and y of the area's
    // origin in it. They set no shape for the area itself, so its width is still 0.
    read("(area (restrict 200 100 10 20))");
    EXPECT_EQ(area.fullwidth, 200);
    EXPECT_EQ(area.fullheight, 100);
    EXPECT_EQ(area.fullx, 10);
    EXPECT_EQ(area.fully, 20);
    EXPECT_EQ(area.width, 0);
    // The numbers name the whole world now: they set no shape.
    read("(area 80 40)");
    EXPECT_EQ(texts(), (std::vector<std::string>{"weird areas - 200 vs 80",
                                                 "weird areas - 100 vs 40"}));
    EXPECT_EQ(area.width, 0);
    headless::clear();
    // Numbers that agree with the whole world pass without a warning but still set no shape; the
    // width stays 0.
    read("(area 200 100)");
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(area.width, 0);
    // The restriction lasts until reset.
    read("(area (restrict reset) 80 40)");
    // The reset stands before the numbers in the same form, so by the time 80 and 40 are read
    // there is no whole world to compare them with and they set the shape again.
    EXPECT_EQ(area.fullwidth, 0);
    EXPECT_EQ(area.fully, 0);
    EXPECT_EQ(area.width, 80);
    EXPECT_EQ(area.height, 40);
    EXPECT_TRUE(texts().empty());
}

// The four numbers are checked and stored one by one, so those before the bad one stay: with
// "wide" in second place the full width is already 200 and the full height still 0. Unlike a bad
// value in an ordinary binding, a bad restriction stops the whole form.
TEST_F(AreaForms, BadRestrictionsEndTheForm)
{
    struct case_t {
        const char *text;
        int fullwidth, fullheight;
        std::vector<std::string> warnings;
    } cases[] = {
        {"(area (restrict 200 wide 10 20) (latitude 5))", 200, 0,
         {"type error in `wide' - restriction parm not a number"}},
        {"(area (restrict 200 100 10) (latitude 5))", 200, 100,
         {"type error in `nil' - restriction parm not a number"}},
        {"(area (restrict 200 -100 10 20) (latitude 5))", 200, 0,
         {"type error in `-100' - restriction parm out of range"}},
        {"(area (restrict 200 100 40000 20) (latitude 5))", 200, 100,
         {"type error in `40000' - restriction parm out of range"}},
        {"(area (restrict foo) (latitude 5))", 0, 0,
         {"syntax error in `(restrict foo)' - not 4 numbers or 'reset'"}},
        {"(area (restrict) (latitude 5))", 0, 0,
         {"syntax error in `(restrict)' - not 4 numbers or 'reset'"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        fresh_world();
        headless::clear();
        read(c.text);
        EXPECT_EQ(area.fullwidth, c.fullwidth);
        EXPECT_EQ(area.fullheight, c.fullheight);
        // The latitude binding follows the restriction in each case, so a latitude still at 0
        // shows that the form ended there.
        EXPECT_EQ(area.latitude, 0);
        EXPECT_EQ(texts(), c.warnings);
    }
}

// Bindings
// --------

TEST_F(AreaForms, BindingsSetTheirFields)
{
    read("(area 10 8 (latitude 30) (longitude -20) (projection 1) (cell-width 5000) "
         "(sun 3 4) (temperature-year-cycle ((0 0) 5)) (image-name \"pic\"))");
    EXPECT_EQ(area.latitude, 30);
    EXPECT_EQ(area.longitude, -20);
    EXPECT_EQ(area.projection, 1);
    EXPECT_EQ(area.cell_width, 5000);
    EXPECT_EQ(area.sun_x, 3);
    EXPECT_EQ(area.sun_y, 4);
    // The cycle is kept as the list that was read, not turned into numbers, so it is compared by
    // structure with a second reading of the same text.
    EXPECT_TRUE(equal(area.temperature_year_cycle, form("((0 0) 5)")));
    EXPECT_STREQ(area.image_name, "pic");
    EXPECT_TRUE(texts().empty());
    // A name that is not a string is none.
    read("(area (image-name pic))");
    // The symbol does not merely fail to set a name: it takes away the "pic" set by the form
    // before.
    EXPECT_EQ(area.image_name, nullptr);
}

// As in the world form, a bad value or an unknown name passes over one binding, and an element
// that is no binding, be it a number or a string, ends the form. In those last two rows the
// longitude after the stray element stays 0.
TEST_F(AreaForms, BindingProblems)
{
    struct case_t {
        const char *text;
        // A fresh area has -1 for both sun coordinates and 0 for the others. The sun is set as a
        // pair or not at all: (sun 3 y) leaves sun_x at -1 although 3 is a good number, where a
        // restriction would have kept its good part.
        int latitude, longitude, sun_x, sun_y, projection;
        std::vector<std::string> warnings;
    } cases[] = {
        {"(area (latitude x) (longitude 7))", 0, 7, -1, -1, 0,
         {"type error in `x' - not a number"}},
        {"(area (sun 3 y) (longitude 7))", 0, 7, -1, -1, 0,
         {"type error in `y' - not a number"}},
        {"(area (sun 40000 2) (latitude 1))", 1, 0, -1, -1, 0,
         {"type error in `40000' - number out of range"}},
        {"(area (projection 70000) (latitude 1))", 1, 0, -1, -1, 0,
         {"type error in `70000' - number out of range"}},
        {"(area (frob 1) (latitude 2))", 2, 0, -1, -1, 0,
         {"The area form  has no property named frob"}},
        {"(area (latitude 3) 5 (longitude 4))", 3, 0, -1, -1, 0,
         {"syntax error in `5' - property binding"}},
        {"(area (latitude 3) \"text\" (longitude 4))", 3, 0, -1, -1, 0,
         {"syntax error in `\"text\"' - property binding"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        fresh_world();
        headless::clear();
        read(c.text);
        EXPECT_EQ(area.latitude, c.latitude);
        EXPECT_EQ(area.longitude, c.longitude);
        EXPECT_EQ(area.sun_x, c.sun_x);
        EXPECT_EQ(area.sun_y, c.sun_y);
        EXPECT_EQ(area.projection, c.projection);
        EXPECT_EQ(texts(), c.warnings);
    }
}

// Layer bindings
// --------------

TEST_F(AreaForms, TerrainLayer)
{
    // The by-name list maps the numbers in the rows to types by name, so it may disagree with the
    // numbering here: plains is type 0 and sea type 1, but in the rows a, which is 0, means sea
    // and b, which is 1, means plains. The first cell of "abab" therefore reads as 1.
    terrain_types({"plains", "sea"});
    read("(area 4 3 (terrain (by-name (sea 0) (plains 1)) \"abab\" \"bbbb\" \"aaaa\"))");
    ASSERT_NE(area.terrain, nullptr);
    // Halfheight 1: the top row holds x 0..2, the bottom row x 1..3.
    EXPECT_EQ(terrain_at(0, 2), 1);
    // The top row has three cells, so the fourth letter of "abab" has no cell to go to and causes
    // no warning.
    EXPECT_EQ(terrain_at(1, 2), 0);
    EXPECT_EQ(terrain_at(2, 2), 1);
    EXPECT_EQ(terrain_at(3, 1), 0);
    EXPECT_EQ(terrain_at(1, 0), 1);
    EXPECT_TRUE(texts().empty());
    // A layer read again is overwritten cell by cell, not remade.
    int16_t *layer = area.terrain;
    // This form has no by-name list, so a is type 0 itself, plains, where the same letter stood
    // for sea before. The one letter changes one cell; the cell at 2,2 keeps its 1.
    read("(area (terrain \"a\"))");
    EXPECT_EQ(area.terrain, layer);
    EXPECT_EQ(terrain_at(0, 2), 0);
    EXPECT_EQ(terrain_at(2, 2), 1);
}

TEST_F(AreaForms, UnknownTerrainIsSummedUp)
{
    // With two types, 0 and 1 are known. In the rows b is 1, 14c is a run of fourteen 2s and dd is
    // two 3s, which makes 14 + 2 = 16 unknown cells, each stored as type 0.
    terrain_types({"plains", "sea"});
    read("(area 20 3 (terrain \"b14c\" \"dd\"))");
    EXPECT_EQ(numbadterrain, 16);
    std::vector<std::string> all = texts();
    // Sixteen cells are wrong but ten are reported one by one; the eleventh text is the total. A
    // large bad layer thus cannot fill the log.
    ASSERT_EQ(all.size(), 11u);
    EXPECT_EQ(all[0], "Unknown terrain type (2) at 1,2; substituting plains");
    EXPECT_EQ(all.back(), "16 occurrences of unknown terrain in all");
    EXPECT_EQ(terrain_at(1, 2), 0);
    EXPECT_EQ(terrain_at(0, 2), 1);
    // The count starts again with each terrain layer.
    headless::clear();
    // Here b is known and d is not, so the count is 1 and not 17.
    read("(area (terrain \"bd\"))");
    EXPECT_EQ(numbadterrain, 1);
    EXPECT_EQ(texts().back(), "1 occurrences of unknown terrain in all");
}

TEST_F(AreaForms, TerrainLayerLoadsTheDefaultGameFirst)
{
    pelko_test::TempDir dir;
    dir.chdir_into();
    dir.write("standard.g", "(terrain-type sea)\n(terrain-type land)\n");
    use_library(dir.path());
    // The test means something only if no type exists yet, since that is when the layer has to
    // bring in standard.g. Its second type, land, is then number 1, which the letter b stands for.
    ASSERT_EQ(numttypes, 0);
    read("(area 3 3 (terrain \"bbb\" \"bbb\" \"bbb\"))");
    EXPECT_EQ(numttypes, 2);
    EXPECT_EQ(terrain_at(1, 1), 1);
    EXPECT_EQ(numbadterrain, 0);
}

TEST_F(AreaForms, AuxTerrainAndMaterialNeedTheirTypes)
{
    int plains = add_ttype("plains");
    int snow = add_ttype("snow", 3);
    int fuel = add_mtype("fuel");
    add_utype("tank");
    // In the first row b, c and d are 1, 2 and 3 for the snow layer, and 3*100, is a run of three
    // cells holding 100: a number of several digits needs the star before it and the comma after
    // it.
    read("(area 4 4 (aux-terrain snow \"bcd\") (material fuel \"3*100,\"))");
    ASSERT_TRUE(aux_terrain_defined(snow));
    EXPECT_EQ(aux_terrain_at(0, 3, snow), 1);
    EXPECT_EQ(aux_terrain_at(2, 3, snow), 3);
    ASSERT_TRUE(cell_material_defined(fuel));
    EXPECT_EQ(material_at(1, 3, fuel), 100);
    // Each auxiliary type has a layer of its own, made when that type is read, so reading snow
    // makes none for plains.
    EXPECT_FALSE(aux_terrain_defined(plains));
    // Bindings whose type is missing or of another kind are passed over.
    headless::clear();
    const char *silent[] = {
        "(area (aux-terrain ghost \"b\") (latitude 1))",
        "(area (aux-terrain tank \"b\") (latitude 1))",
        "(area (aux-terrain \"snow\" \"b\") (latitude 1))",
        "(area (material ghost \"b\") (latitude 1))",
        "(area (material tank \"b\") (latitude 1))",
        "(area (material snow \"b\") (latitude 1))",
        "(area (material) (latitude 1))",
    };
    for (const char *text : silent) {
        SCOPED_TRACE(text);
        // Latitude stands after the bad binding. Setting it back to 0 before each form makes the 1
        // below prove that the form went on, not that an earlier case had set it.
        area.latitude = 0;
        read(text);
        EXPECT_EQ(area.latitude, 1);
        EXPECT_EQ(aux_terrain_at(0, 3, snow), 1);
        EXPECT_EQ(material_at(0, 3, fuel), 100);
    }
    EXPECT_FALSE(aux_terrain_defined(plains));
    EXPECT_TRUE(texts().empty());
}

TEST_F(AreaForms, SideLayersTakeOnlySideNumbers)
{
    // Good values are 0 to 15 and 60, and the rest are stored as NOSIDE_CELL. The five counted in
    // people-sides are the 29 of the first row and 16, 59, 61 and -1 of the second. The check
    // comes after the transform: in control-sides g is 6, and 6 * 1 + 10 = 16 is one too many.
    read("(area 6 3 (people-sides \"bp~X\" \"16,59,61,-1,c\") "
         "(control-sides (xform 1 10) \"ag\"))");
    ASSERT_NE(area.people_sides, nullptr);
    EXPECT_EQ(people_side_at(0, 2), 1);
    EXPECT_EQ(people_side_at(1, 2), 15);
    // 29 is no side number; 60 is no side.
    EXPECT_EQ(people_side_at(2, 2), NOSIDE_CELL);
    EXPECT_EQ(people_side_at(3, 2), 60);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(people_side_at(x, 1), NOSIDE_CELL);
    EXPECT_EQ(people_side_at(4, 1), 2);
    EXPECT_EQ(control_side_at(0, 2), 10);
    EXPECT_EQ(control_side_at(1, 2), NOSIDE_CELL);
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "5 out-of-range side numbers in people-sides layer ignored",
                           "1 out-of-range side numbers in control-sides layer ignored"}));
    // A clean layer gives no warning.
    headless::clear();
    read("(area (people-sides \"ab\"))");
    EXPECT_TRUE(texts().empty());
}

TEST_F(AreaForms, FeaturesAndTheirSpecs)
{
    // A spec is an optional id, a type and a name, the last two as strings or symbols. A wrong
    // length, an id out of range or an element that is no list gives a warning and the next spec
    // is read. The second spec with id 3 is dropped without a warning, so three features remain.
    read("(area 6 3 (features ((1 \"island\" \"Foo\") (3 lake Bar) (sea \"Deep\") "
         "(3 island Again) (island) (40000 bay Big) 7 (2 bay Cove extra)) "
         "\"bbd\" \"ee\"))");
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "syntax error in `(island)' - not a valid feature spec",
                           "syntax error in `(40000 bay Big)' - not a valid feature spec",
                           "syntax error in `7' - not a valid feature spec",
                           "syntax error in `(2 bay Cove extra)' - not a valid feature spec"}));
    ASSERT_EQ(numfeatures, 3);
    a_feature *foo = find_feature(1);
    a_feature *bar = find_feature(3);
    ASSERT_NE(foo, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_STREQ(foo->type_name, "island");
    EXPECT_STREQ(foo->name, "Foo");
    EXPECT_STREQ(bar->type_name, "lake");
    EXPECT_STREQ(bar->name, "Bar");
    // The spec without an id got a fresh one.
    a_feature *deep = featurelist->next->next;
    // Deep is reached through the list because its id is not given in the form; features stand in
    // the list in the order their specs were read, which makes it the third.
    EXPECT_STREQ(deep->name, "Deep");
    EXPECT_STREQ(deep->type_name, "sea");
    EXPECT_EQ(fn_feature_at(0, 2), 1);
    EXPECT_EQ(fn_feature_at(2, 2), 3);
    EXPECT_EQ(fn_feature_at(1, 1), 4);
    // A later features binding keeps the list; an id met again is skipped.
    headless::clear();
    // Id 3 is already taken, so Bar keeps its name and Other is dropped; id 5 is new and brings
    // the count from 3 to 4.
    read("(area (features ((3 island Other) (5 bay Cove)) \"f\"))");
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(numfeatures, 4);
    EXPECT_STREQ(find_feature(3)->name, "Bar");
    EXPECT_EQ(fn_feature_at(0, 2), 5);
}

TEST_F(AreaForms, ElevationsUpdateTheBounds)
{
    // The transform multiplies by 10 and then adds -50: b is 1 and gives -40, c gives -30, f gives
    // 0 and k, which is 10, gives 50. Rows run from the top, so the first is y 3 and the last y 0,
    // and the bounds are the values of those two.
    read("(area 4 4 (elevations (xform 10 -50) \"4b\" \"4c\" \"4f\" \"4k\"))");
    EXPECT_EQ(fn_elevation_at(1, 3), -40);
    EXPECT_EQ(fn_elevation_at(3, 0), 50);
    EXPECT_EQ(area.min_elev, -40);
    EXPECT_EQ(area.max_elev, 50);
}

TEST_F(AreaForms, UserLayerHoldsLargeIds)
{
    // 40000 does not fit a signed 16-bit cell such as the terrain layer uses, so this fails if
    // user cells are made that narrow. After the comma that ends the number the row goes back to
    // letters.
    read("(area 5 3 (user \"40000,b\"))");
    ASSERT_NE(area.user, nullptr);
    EXPECT_EQ(user_at(0, 2), 40000);
    EXPECT_EQ(user_at(1, 2), 1);
}

TEST_F(AreaForms, LayersOnARefusedShapeStoreNothing)
{
    terrain_types({"plains"});
    add_mtype("fuel");
    read("(area 2 2)");
    // The refusal of the 2 by 2 shape has been reported by now and is not what this test looks at.
    // What follows are bindings for an area of no size, which must leave the layer pointers null.
    headless::clear();
    read("(area (terrain \"bbb\") (people-sides \"bb\") (elevations \"b\") (user \"b\") "
         "(material fuel \"b\") (temperatures \"b\") (clouds \"b\") (cloud-bottoms \"b\") "
         "(cloud-heights \"b\") (winds \"b\") (features ((1 a b)) \"b\"))");
    EXPECT_EQ(area.terrain, nullptr);
    EXPECT_EQ(area.people_sides, nullptr);
    EXPECT_EQ(area.elevations, nullptr);
    EXPECT_EQ(area.user, nullptr);
    EXPECT_EQ(area.temperatures, nullptr);
    EXPECT_EQ(area.winds, nullptr);
    EXPECT_EQ(area.features, nullptr);
}

// The area-add form
// -----------------

TEST_F(AreaForms, AreaAddPaintsTerrain)
{
    // Sea comes first so that a cell not painted reads as 0 and just the painted ones as 1,
    // plains.
    terrain_types({"sea", "plains"});
    read("(area 10 10)");
    // A single size number serves as both width and height: 2 from 5,6 covers x 5 to 6 and y 6 to
    // 7. With no size number the rectangle is one cell.
    read("(area add 5 6 2 terrain plains)");
    EXPECT_EQ(cells_of_terrain(1),
              (std::vector<std::pair<int, int>>{{5, 6}, {6, 6}, {5, 7}, {6, 7}}));
    // Each rectangle against the cells of the area that lie in it.
    struct case_t {
        const char *text;
        // The bounds are held in 64 bits so that adding origin and size has ample room. In the
        // last case -2000000000 + 2147483647 is 147483647, well past the area, so the whole
        // hexagon is expected; with a size of -2 no x satisfies both bounds and nothing is.
        int64_t x0, y0, w, h;
    } cases[] = {
        {"(area add 5 6 terrain plains)", 5, 6, 1, 1},
        {"(area add 5 6 3 1 terrain plains)", 5, 6, 3, 1},
        {"(area add 5 6 3 2 terrain plains)", 5, 6, 3, 2},
        // Partly or wholly outside the hexagon.
        {"(area add 3 8 4 terrain plains)", 3, 8, 4, 4},
        {"(area add 8 8 4 terrain plains)", 8, 8, 4, 4},
        {"(area add -3 0 5 1 terrain plains)", -3, 0, 5, 1},
        {"(area add 0 -5 10 7 terrain plains)", 0, -5, 10, 7},
        {"(area add 5 6 -2 terrain plains)", 5, 6, -2, -2},
        // Huge sizes are cut to the area.
        {"(area add 4 9 2000000000 terrain plains)", 4, 9, 2000000000, 2000000000},
        {"(area add -2000000000 -2000000000 2147483647 2147483647 terrain plains)",
         -2000000000, -2000000000, 2147483647, 2147483647},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // This resets the world but not the types, so plains stays type 1 for each case although
        // it was added once, ahead of the loop.
        fresh_world();
        headless::clear();
        read("(area 10 10)");
        read(c.text);
        std::vector<std::pair<int, int>> expected;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                if (in_area(x, y) && x >= c.x0 && x < c.x0 + c.w && y >= c.y0 && y < c.y0 + c.h)
                    expected.push_back({x, y});
        EXPECT_EQ(cells_of_terrain(1), expected);
        EXPECT_TRUE(texts().empty());
    }
}

TEST_F(AreaForms, AreaAddWrapsAndMakesTheTerrainLayer)
{
    terrain_types({"sea", "plains"});
    // The area wraps because its width equals the circumference, which must be known before the
    // area form is read.
    read("(world 20)");
    read("(area 20 4)");
    EXPECT_EQ(area.terrain, nullptr);
    // Four cells from x 18 are 18, 19, 20 and 21, and the last two come round to 0 and 1. The area
    // form made no terrain layer, so this form has to make it before it can paint.
    read("(area add 18 1 4 1 terrain plains)");
    ASSERT_NE(area.terrain, nullptr);
    EXPECT_EQ(cells_of_terrain(1),
              (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {18, 1}, {19, 1}}));
    // An origin far to the west is brought into range first: -41 + 3 * 20 is 19.
    read("(area add -41 2 terrain plains)");
    EXPECT_EQ(terrain_at(19, 2), 1);
    // A walk over the whole span, not the row, would take many seconds of
    // work.
    const double start = pelko_test::thread_seconds();
    read("(area add -2000000000 3 2000000000 1 terrain plains)");
    EXPECT_LT(pelko_test::thread_seconds() - start, 1.0);
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(terrain_at(x, 3), 1);
    EXPECT_TRUE(texts().empty());
}

// After add come x and y, then at most a width and a height, then a property name and its value. A
// fifth number therefore stands where the name should be, and the warning quotes the rest of the
// form from the point where reading stopped.
TEST_F(AreaForms, AreaAddProblems)
{
    terrain_types({"sea", "plains"});
    struct case_t {
        const char *text;
        std::vector<std::string> warnings;
    } cases[] = {
        {"(area add 5 terrain plains)", {"syntax error in `(5 terrain plains)' - not x and y"}},
        {"(area add)", {"syntax error in `nil' - not x and y"}},
        {"(area add x 5 terrain plains)", {"syntax error in `(x 5 terrain plains)' - not x and y"}},
        {"(area add 1 2 \"terrain\" plains)",
         {"syntax error in `(\"terrain\" plains)' - property binding"}},
        {"(area add 1 2 3 4 5 terrain plains)",
         {"syntax error in `(5 terrain plains)' - property binding"}},
        {"(area add 1 2)", {"syntax error in `nil' - property binding"}},
        {"(area add 1 2 frob 5)", {"The area form  has no property named frob"}},
        {"(area add 1 2 user 5)", {"The area form  has no property named user"}},
        // Accepted, and nothing happens.
        {"(area add 1 2 clouds 5)", {}},
        {"(area add 1 2 aux-terrain plains)", {}},
        {"(area add 1 2 elevations 5)", {}},
        {"(area add 1 2 features 5)", {}},
        {"(area add 1 2 material 5)", {}},
        {"(area add 1 2 people-sides 5)", {}},
        {"(area add 1 2 control-sides 5)", {}},
        {"(area add 1 2 temperatures 5)", {}},
        {"(area add 1 2 winds 5)", {}},
        {"(area add 1 2 cloud-bottoms 5)", {}},
        {"(area add 1 2 cloud-heights 5)", {}},
        // Not a terrain type: nothing happens.
        {"(area add 5 5 terrain ghost)", {}},
        {"(area add 5 5 terrain 1)", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        fresh_world();
        headless::clear();
        // A good shape is set for each case, so it is the form itself and not a missing area that
        // keeps the terrain layer from being made. For a name that is no terrain type this means
        // the check comes before the layer is allocated.
        read("(area 10 10)");
        read(c.text);
        EXPECT_EQ(texts(), c.warnings);
        // Nothing made the terrain layer.
        EXPECT_EQ(area.terrain, nullptr);
    }
}

TEST_F(AreaForms, AreaAddOnARefusedShapeDoesNothing)
{
    terrain_types({"sea", "plains"});
    // No area form has been read here, so the area is still 0 by 0. The form must return before it
    // allocates either layer.
    read("(area add 0 0 terrain plains)");
    EXPECT_EQ(area.terrain, nullptr);
    EXPECT_EQ(area.units, nullptr);
}

TEST_F(AreaForms, WideRowsReadWholeFromAModuleFile)
{
    // 1,500 cells of distinct values make a row of some 8,000 characters.
    std::string row;
    // Since a cell holds 100000 plus its x, a value that was lost or split anywhere along the row
    // shows up at the far end: x 1499 must hold 101499.
    for (int x = 0; x < 1500; ++x)
        row += std::to_string(100000 + x) + ",";
    ASSERT_GT(row.size(), 1000u);
    pelko_test::TempDir dir;
    dir.chdir_into();
    // The world form makes the area wrap, which the check at x 1499 needs: in a hexagon of this
    // size the top row would stop one cell earlier.
    dir.write("wide.g", "(world 1500)\n(area 1500 3 (user \"" + row + "\" \"b\"))\n");
    use_library(dir.path());
    load_game_module(get_game_module("wide"), 1);
    ASSERT_EQ(area.width, 1500);
    EXPECT_EQ(user_at(0, 2), 100000);
    EXPECT_EQ(user_at(1499, 2), 101499);
    EXPECT_EQ(user_at(0, 1), 1);
    EXPECT_TRUE(texts().empty());
}

// Each form completes the edges it wrote: after any sequence of partial
// aux-terrain forms (rows of random length, some cells left as they were),
// a full pass over the layer finds no edge recorded in one cell only, for
// borders and connections on hexagonal and wrapping areas.
TEST_F(AreaForms, AuxTerrainFormsLeaveEveryEdgeComplete)
{
    // The fixed seed makes each run give the same forms, so a failure can be repeated. The
    // arithmetic is unsigned because it is meant to wrap, and the number is taken from the upper
    // bits, as the low bits of such a generator repeat after a short period.
    uint32_t seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
    };
    for (bool wraps : {false, true}) {
        fresh_world();
        make_area(10, 8, wraps);
        // The types are added again for the second area, under the same names. That binds the
        // symbols to the new types, so the names in the forms and the numbers held here still mean
        // the same layers.
        int wall = add_ttype("wall", 1);
        int road = add_ttype("road", 2);
        for (int t : {wall, road}) {
            const char *name = t == wall ? "wall" : "road";
            for (int form_count = 0; form_count < 40; ++form_count) {
                std::string text = std::string("(area (aux-terrain ") + name;
                // At least one row and at most the full height are written, each from empty to
                // full width, with letters for 0 to 29 and no digits, so a letter is one cell and
                // not part of a run. The layer is not cleared between the forty forms, so partial
                // rows pile up on earlier ones.
                int rows = 1 + next(area.height);
                for (int r = 0; r < rows; ++r) {
                    text += " \"";
                    int len = next(area.width + 1);
                    for (int i = 0; i < len; ++i)
                        text += static_cast<char>('a' + next(30));
                    text += "\"";
                }
                read((text + "))").c_str());
                // Cells outside the area are recorded as 0 to keep one entry per x and y; the
                // second walk can then step through the copy with a single index.
                std::vector<int> before;
                for (int y = 0; y < area.height; ++y)
                    for (int x = 0; x < area.width; ++x)
                        before.push_back(in_area(x, y) ? aux_terrain_at(x, y, t) : 0);
                // This is the full pass over the layer. Run straight after the form, it must
                // change no cell: a difference means that the form left an edge recorded on one
                // side.
                patch_linear_terrain(t);
                size_t i = 0;
                for (int y = 0; y < area.height; ++y)
                    for (int x = 0; x < area.width; ++x, ++i) {
                        if (in_area(x, y)) {
                            ASSERT_EQ(aux_terrain_at(x, y, t), before[i])
                                << name << " wraps " << wraps << " form " << form_count
                                << " cell " << x << "," << y;
                        }
                    }
            }
        }
    }
}

// Within a module the elevation bounds are made once, from the final cells.
TEST_F(AreaForms, ElevationBoundsOfAModuleComeFromItsFinalCells)
{
    pelko_test::TempDir dir;
    dir.chdir_into();
    dir.write("heights.g", "(area 4 4)\n"
                           "(area (elevations (xform 10 -50) \"4b\" \"4c\" \"4f\" \"4k\"))\n"
                           "(area (elevations (xform 1 0) \"4*7,\" \"4*8,\"))\n");
    // Both elevation forms are read within one load. The second turns the rows at y 3 and 2 into 7
    // and 8 and leaves 0 and 50 below, so a minimum of -40 here would mean that the bounds were
    // kept from the first form.
    use_library(dir.path());
    load_game_module(get_game_module("heights"), 1);
    EXPECT_EQ(fn_elevation_at(1, 3), 7);
    EXPECT_EQ(area.min_elev, 0);  // the second form covered the -40 and -30 rows
    EXPECT_EQ(area.max_elev, 50);
}

// Round trips
// -----------

// One layer keyword with the means of filling, writing and comparing it.
struct layer_kind {
    const char *keyword;
    // Makes the layer ready on a fresh world: it allocates the cells and sets whatever the setter
    // and getter depend on besides x and y.
    void (*make)();
    layer_setter set;
    layer_getter get;
    layer_getter write_get;  // the value written, when it differs from get
    int lo, hi;              // the values filled in
    const char *head;        // what stands before the rows; null for none
};

// Kept outside the fixture because the make functions are plain function pointers without
// arguments and have no other way to learn the type. LayerRoundTrip::SetUp fills both in before a
// test uses them.
int snow_type = -1;
int fuel_type = -1;
// Shifts elevations so that the lowest is written as 0; with a minimum of -500, 3000 becomes 3500,
// and the transform in the saved form adds the -500 back. It reads area.min_elev, so the bounds
// must be computed before writing.
int elevation_above_lowest(int x, int y) { return fn_elevation_at(x, y) - area.min_elev; }

void make_terrain() { allocate_area_terrain(); }
// The layer functions take x and y but no type; tmpttype tells them which auxiliary layer is
// meant, as tmpmtype does for materials. A test that uses them must set it first.
void make_aux() { allocate_area_aux_terrain(snow_type); tmpttype = (int16_t)snow_type; }
void make_material() { allocate_area_material(fuel_type); tmpmtype = (int16_t)fuel_type; }
void make_features()
{
    // The ids are fixed at 1 and 2 to agree with the specs in the table's head and with the filled
    // values 0 to 2, where 0 names neither feature.
    init_features();
    set_feature_id(create_feature("island", "Foo"), 1);
    set_feature_id(create_feature("lake", "Bar"), 2);
}

// The ranges cover what the round trip fills in, both ends included. The heads repeat type numbers
// and feature ids as text, so a change to the order of types in SetUp or to make_features has to
// be made here too.
const layer_kind layer_kinds[] = {
    {"terrain", make_terrain, fn_set_terrain_at, fn_terrain_at, nullptr, 0, 2,
     "(by-name (plains 0) (sea 1) (snow 2))"},
    {"aux-terrain", make_aux, fn_set_aux_terrain_at, fn_aux_terrain_at, nullptr, 0, 63, "snow"},
    {"people-sides", allocate_area_people_sides, fn_set_people_side_at, fn_people_side_at,
     nullptr, 0, 15, "(by-name (0 0) (1 1) (2 2) (60 60))"},
    {"control-sides", allocate_area_control_sides, fn_set_control_side_at, fn_control_side_at,
     nullptr, 0, 15, nullptr},
    {"features", make_features, fn_set_raw_feature_at, fn_feature_at, nullptr, 0, 2,
     "((1 \"island\" \"Foo\") (2 \"lake\" \"Bar\"))"},
    {"elevations", allocate_area_elevations, fn_set_elevation_at, fn_elevation_at,
     elevation_above_lowest, -500, 3000, nullptr},
    {"material", make_material, fn_set_material_at, fn_material_at, nullptr, 0, 127, "fuel"},
    {"temperatures", allocate_area_temperatures, fn_set_temperature_at, fn_temperature_at,
     nullptr, -9999, 9999, nullptr},
    {"clouds", allocate_area_clouds, fn_set_raw_cloud_at, fn_raw_cloud_at, nullptr, 0, 127,
     nullptr},
    {"cloud-bottoms", allocate_area_cloud_bottoms, fn_set_raw_cloud_bottom_at,
     fn_raw_cloud_bottom_at, nullptr, 0, 9999, nullptr},
    {"cloud-heights", allocate_area_cloud_heights, fn_set_raw_cloud_height_at,
     fn_raw_cloud_height_at, nullptr, 0, 9999, nullptr},
    {"winds", allocate_area_winds, fn_set_raw_wind_at, fn_raw_wind_at, nullptr, -32767, 32767,
     nullptr},
    {"user", allocate_area_users, fn_set_user_at, fn_user_at, nullptr, 0, 2000000, nullptr},
};

// The shapes a layer travels on.
struct shape_kind {
    const char *name;
    int width, height;
    bool wraps;
    // A window of a larger world: its size and origin, or 0.
    int fullwidth, fullheight, fullx, fully;
};

// The restricted shape is a 9 by 9 window at 4,5 in a world of 30 by 20.
// ClampedValuesReadBackClamped picks the wrapping shape by its position, so new shapes belong at
// the end.
const shape_kind shapes[] = {
    {"hexagon", 12, 8, false, 0, 0, 0, 0},
    {"wrapping", 20, 6, true, 0, 0, 0, 0},
    {"restricted", 9, 9, false, 30, 20, 4, 5},
    {"wide", 300, 3, true, 0, 0, 0, 0},
};

class LayerRoundTrip : public AreaForms {
  protected:
    void SetUp() override
    {
        AreaForms::SetUp();
        // The order gives plains 0, sea 1 and snow 2, the numbers that the by-name head of the
        // terrain row spells out.
        terrain_types({"plains", "sea"});
        snow_type = add_ttype("snow", 3);
        fuel_type = add_mtype("fuel");
    }

    void set_up_shape(const shape_kind &s)
    {
        // Throws away the layers of the previous shape along with its size, so a caller has to
        // make its layer after this call, not before.
        fresh_world();
        if (s.wraps)
            read(("(world " + std::to_string(s.width) + ")").c_str());
        read(("(area " + std::to_string(s.width) + " " + std::to_string(s.height) + ")").c_str());
        ASSERT_EQ(area.width, s.width);
    }

    // A spread of values from lo to hi with long equal stretches, so that
    // both single cells and runs occur.
    static int value_for(const layer_kind &k, int x, int y, uint32_t *seed)
    {
        *seed = *seed * 1103515245u + 12345u;
        uint32_t r = (*seed >> 8) % 1000;
        // About three cells in ten repeat their neighbour, which is where the runs come from. The
        // answer for that is a number below the lowest range in the table, so it cannot be
        // mistaken for a cell value; the caller replaces it.
        if (r < 300 && x > 0)
            return -999999;  // same as the cell before
        // Both ends count, hence the 1: winds from -32767 to 32767 have a span of 65535.
        int64_t span = (int64_t)k.hi - k.lo + 1;
        int v = (int)(k.lo + (int64_t)((*seed >> 4) % (uint32_t)span));
        // For side layers one in five of the drawn cells has no side, a value that lies outside
        // the 0 to 15 of the table.
        if ((k.set == fn_set_people_side_at || k.set == fn_set_control_side_at) && r % 5 == 0)
            v = NOSIDE_CELL;
        (void)y;
        return v;
    }
};

// Four shapes, thirteen layers and both settings of compress make 104 round trips. In each the
// layer is filled, written to text, the world made anew, the text read as an area form and the
// cells compared.
TEST_F(LayerRoundTrip, EveryLayerReadsBackAsWritten)
{
    for (const auto &s : shapes) {
        for (const auto &k : layer_kinds) {
            for (int compress = 0; compress <= 1; ++compress) {
                SCOPED_TRACE(std::string(s.name) + " " + k.keyword + (compress ? " compressed" : ""));
                set_up_shape(s);
                k.make();
                // The same seed for each round gives the plain and the compressed writing of a
                // layer the same cells, so a failure in one of them alone points to the way runs
                // are written.
                uint32_t seed = 17;
                std::map<std::pair<int, int>, int> expected;
                // A hexagon's first row may start at x above 0, so the first cell can be asked to
                // repeat a neighbour before there is one. 0 serves then, as it lies within each
                // range in the table.
                int previous = 0;
                for (int y = 0; y < area.height; ++y)
                    for (int x = 0; x < area.width; ++x) {
                        if (!in_area(x, y))
                            continue;
                        int v = value_for(k, x, y, &seed);
                        if (v == -999999)
                            v = previous;
                        previous = v;
                        k.set(x, y, v);
                        // Records what the getter answers, not the value drawn, so the comparison
                        // is about writing and reading and not about anything the setter does to a
                        // value.
                        expected[{x, y}] = k.get(x, y);
                    }
                // With no cells recorded the comparison at the end would pass without having
                // tested anything.
                ASSERT_FALSE(expected.empty());
                // The saved form: the writer's bounds, and a transform for
                // elevations above the lowest.
                std::string head = k.head != nullptr ? k.head : "";
                layer_getter getter = k.write_get != nullptr ? k.write_get : k.get;
                int lo = k.lo, hi = k.hi;
                // The writer clamps to the bounds it is given, so with 15 as the upper one a cell
                // without a side would be saved as side 15.
                if (k.set == fn_set_people_side_at || k.set == fn_set_control_side_at)
                    hi = NOSIDE_CELL;
                if (k.set == fn_set_elevation_at) {
                    // Must come before the head, the bounds and the getter are used, since all
                    // three take the lowest elevation from here. With values from -480 to 2900 the
                    // head is (xform 1 -480) and the numbers written run from 0 to 3380.
                    compute_elevation_bounds();
                    head = "(xform 1 " + std::to_string(area.min_elev) + ")";
                    lo = 0;
                    hi = area.max_elev - area.min_elev;
                }
                std::string rows;
                a_module *window = nullptr;
                if (s.fullwidth > 0) {
                    // The rows of the whole world, with the area in its
                    // window.
                    window = create_game_module("window");
                    // All scales are 1, so cells are copied one to one; just the offset and the
                    // final size differ from the area's own.
                    window->subarea_width = window->subarea_height = 1;
                    window->scaled_width = window->scaled_height = 1;
                    window->out_x = s.fullx;
                    window->out_y = s.fully;
                    window->final_width = s.fullwidth;
                    window->final_height = s.fullheight;
                    reshaping_module = window;
                    reshaping_output = 1;
                }
                headless::clear();
                rows = written(getter, lo, hi, compress);
                // Both settings are global and would otherwise reshape the rows written for the
                // next layer.
                reshaping_output = 0;
                reshaping_module = nullptr;
                // Silence here means that no value was clamped, without which the comparison below
                // could not come out equal.
                EXPECT_TRUE(texts().empty());
                // Of the ranges in the table only those of winds and user reach 10000. Their
                // values take several characters a cell, so a row of 300 cells passes 1000
                // characters and exercises long rows in both directions.
                if (std::string(s.name) == "wide" && k.hi >= 10000) {
                    size_t longest = 0, start = 0;
                    // The walk counts on each row ending in a newline, the last one included.
                    while (start < rows.size()) {
                        size_t end = rows.find('\n', start);
                        longest = std::max(longest, end - start);
                        start = end + 1;
                    }
                    EXPECT_GT(longest, 1000u);
                }
                // Read back over a fresh world of the same shape.
                set_up_shape(s);
                std::string text = "(area ";
                // The restriction has to come before the layer in the form, because it tells the
                // reader which part of the 30 by 20 rows belongs to the area.
                if (s.fullwidth > 0)
                    text += "(restrict " + std::to_string(s.fullwidth) + " " +
                            std::to_string(s.fullheight) + " " + std::to_string(s.fullx) + " " +
                            std::to_string(s.fully) + ") ";
                text += "(" + std::string(k.keyword) + " " + head + "\n" + rows + "))";
                headless::clear();
                read(text.c_str());
                EXPECT_TRUE(texts().empty());
                // The getters find their layer through these two globals, so they are set again
                // and the comparison does not depend on what reading left in them.
                if (k.set == fn_set_aux_terrain_at)
                    tmpttype = (int16_t)snow_type;
                if (k.set == fn_set_material_at)
                    tmpmtype = (int16_t)fuel_type;
                // Differences are counted first and checked once, so a layer that comes back wrong
                // gives one failure and not one for each cell.
                int differ = 0;
                for (auto [cell, v] : expected)
                    if (k.get(cell.first, cell.second) != v)
                        ++differ;
                EXPECT_EQ(differ, 0);
                if (k.set == fn_set_raw_feature_at) {
                    // The two specs in the head bring the features back once each, with the ids
                    // that the cells refer to.
                    EXPECT_EQ(numfeatures, 2);
                }
            }
        }
    }
}

TEST_F(LayerRoundTrip, ClampedValuesReadBackClamped)
{
    // In this 20 by 6 area y 5 is the top row, so the three cells set below open the text that is
    // written.
    set_up_shape(shapes[1]);
    allocate_area_clouds();
    fn_set_raw_cloud_at(0, 5, 500);
    fn_set_raw_cloud_at(1, 5, -4);
    fn_set_raw_cloud_at(2, 5, 64);
    // With bounds 0 and 127 the 500 is written as 127 and the -4 as 0, while 64 is left alone. The
    // two are reported together in one warning with their number.
    std::string rows = written(fn_raw_cloud_at, 0, 127, 1);
    EXPECT_EQ(texts_of(ReportKind::RunWarning),
              std::vector<std::string>{"2 values not between 0 and 127"});
    set_up_shape(shapes[1]);
    read(("(area (clouds " + rows + "))").c_str());
    EXPECT_EQ(raw_cloud_at(0, 5), 127);
    EXPECT_EQ(raw_cloud_at(1, 5), 0);
    EXPECT_EQ(raw_cloud_at(2, 5), 64);
}

}  // namespace
