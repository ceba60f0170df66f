// The world, area, doctrine and side-frame sections: the text of each, the
// head and bounds of every cell layer with its clamp warning, and each
// section read back into a fresh engine, including many terrain types,
// materials above the letter range, wide rows and a world without
// daylight.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "world/side.h"
#include "world/unit.h"
#include "write_fixture.h"

namespace {

using write_test::WriteTest;

// Fixture for round trips through text: a test fills the engine's globals, captures what the write
// functions print, takes a fresh engine, reads the text back and compares. Since the state is
// global, whatever is compared later has to be copied out before fresh_engine; layer_dump serves
// this by turning the whole area into strings. A text from world_and_area refers to types without
// defining them, so the type definitions must be read ahead of it.
class WriteArea : public WriteTest {
  protected:
    // Writes the world and the area of a module that saves everything, or,
    // without types, one that saves the area's layers and not the types.
    static std::string world_and_area(bool types = true)
    {
        // The braces set every flag to zero, so only the flags named below choose what is written.
        // With types false, def_all stays 0 and the four layer flags alone bring out the layers.
        a_module module{};
        module.def_all = types ? 1 : 0;
        module.def_area_terrain = module.def_area_misc = 1;
        module.def_area_material = module.def_area_weather = 1;
        module.compress_layers = 1;
        return captured([&] {
            write_world();
            write_areas(&module);
        });
    }

    // The value of every cell of every layer the area has, layer by layer,
    // with the layer's name first; area cells only.
    static std::vector<std::string> layer_dump()
    {
        std::vector<std::string> out;
        // The getter is a template parameter so that plain accessors such as terrain_at and
        // lambdas holding a type number both fit. A layer becomes one string, so a mismatch shows
        // the layer's name beside its values.
        auto dump = [&](const std::string &name, auto getter) {
            std::string line = name + ":";
            for (int y = 0; y < area.height; ++y)
                for (int x = 0; x < area.width; ++x)
                    if (in_area(x, y))
                        line += " " + std::to_string(getter(x, y));
            out.push_back(line);
        };
        // An unallocated layer adds no string at all. A layer that is lost in the save, or that
        // appears only after reading, therefore changes the dump's length and fails the
        // comparison, even if its cells would all be zero.
        if (area.terrain != nullptr)
            dump("terrain", terrain_at);
        for (int t = 0; t < numttypes; ++t)
            if (aux_terrain_defined(t))
                dump("aux " + std::to_string(t), [t](int x, int y) { return aux_terrain_at(x, y, t); });
        if (area.features != nullptr)
            dump("features", raw_feature_at);
        if (area.elevations != nullptr)
            dump("elevations", elev_at);
        if (area.people_sides != nullptr)
            dump("people", people_side_at);
        if (area.control_sides != nullptr)
            dump("control", control_side_at);
        for (int m = 0; m < nummtypes; ++m)
            if (cell_material_defined(m))
                dump("material " + std::to_string(m),
                     [m](int x, int y) { return material_at(x, y, m); });
        if (area.temperatures != nullptr)
            dump("temperatures", temperature_at);
        if (area.clouds != nullptr)
            dump("clouds", raw_cloud_at);
        if (area.cloud_bottoms != nullptr)
            dump("cloud-bottoms", raw_cloud_bottom_at);
        if (area.cloud_heights != nullptr)
            dump("cloud-heights", raw_cloud_height_at);
        if (area.winds != nullptr)
            dump("winds", raw_wind_at);
        if (area.user != nullptr)
            dump("user", user_at);
        // The feature layer holds only ids in its cells, so the list is dumped too: equal cells
        // would not show that an id still stands for the same type and name. The list's order
        // counts in the comparison as well.
        for (a_feature *f = featurelist; f != nullptr; f = f->next)
            out.push_back("feature " + std::to_string(f->id) + " " + f->type_name + " " + f->name);
        return out;
    }

    // Sets every area cell of a layer from f(x, y).
    template <class Set, class F> static void fill(Set set, F f)
    {
        // Goes row by row and calls f exactly once for an area cell and not at all for the others.
        // A counting f, as in the material amounts test, depends on this to step through its
        // values without gaps.
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                if (in_area(x, y))
                    set(x, y, f(x, y));
    }

    static bool has_line(const std::string &text, const std::string &line)
    {
        // Compares whole lines, indentation and closing parentheses included, so a head with one
        // entry too many does not match as it could in a substring search.
        for (const std::string &l : pelko_test::lines_of(text))
            if (l == line)
                return true;
        return false;
    }
};

// The order fixes the numbers the tests use: plains 0, sea 1, snow 2 and, among materials, fuel 0.
// Layers are allocated by these numbers, as with aux terrain 2 for snow, so a type put in ahead of
// the others would shift them.
const char layer_types[] = "(terrain-type plains) (terrain-type sea) "
                           "(terrain-type snow (subtype 3)) (material-type fuel)\n";

// An area with every layer, each holding varied values.
void fill_every_layer()
{
    // The layers are allocated before the loop sets their cells. The type numbers 2 and 0 need
    // layer_types to have been read, and the loops need the size that make_area gives.
    allocate_area_terrain();
    allocate_area_aux_terrain(2);
    allocate_area_elevations();
    allocate_area_people_sides();
    allocate_area_control_sides();
    allocate_area_material(0);
    allocate_area_temperatures();
    allocate_area_clouds();
    allocate_area_cloud_bottoms();
    allocate_area_cloud_heights();
    allocate_area_winds();
    allocate_area_users();
    // The quotes, the backslash and the non-ASCII letter make the feature names a test of string
    // escaping: the writer must put a backslash before the first two and pass the letter through
    // as it is.
    a_feature *lake = create_feature("lake", "Big \"Lake\" \\ north");
    a_feature *hill = create_feature("hills", "Høgland");
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            if (!in_area(x, y))
                continue;
            // One number per cell drives all layers. At (1, 1) k is 20, which gives terrain 0, aux
            // terrain 20, no feature, elevation 740 - 50 = 690, people side 0, control side 2,
            // material 2620 and temperature -20. The remainders keep the values inside the bounds
            // the writer clamps to, so an unspoiled area writes without a warning.
            int k = x * 7 + y * 13;
            set_terrain_at(x, y, k % 2);
            set_aux_terrain_at(x, y, 2, k % 64);
            set_raw_feature_at(x, y, k % 3 == 0 ? lake->id : k % 3 == 1 ? hill->id : 0);
            set_elev_at(x, y, (k * 37) % 900 - 50);
            int sides[] = {0, 1, 2, NOSIDE_CELL};
            set_people_side_at(x, y, sides[k % 4]);
            set_control_side_at(x, y, sides[(k / 3) % 4]);
            set_material_at(x, y, 0, (k * 131) % 6000);
            set_temperature_at(x, y, (k % 81) - 40);
            set_raw_cloud_at(x, y, k % 101);
            set_raw_cloud_bottom_at(x, y, (k * 3) % 4000);
            set_raw_cloud_height_at(x, y, (k * 5) % 5000);
            set_raw_wind_at(x, y, force_dir_to_wind(k % 21, k % 6));
            set_user_at(x, y, k % 49);
        }
    // Makes sure that an area cell holds the lowest elevation, -50, which the expected elevation
    // head shows. The formula gives -50 only where k is a multiple of 900, and in areas this small
    // that is just k = 0 at the corner (0, 0), which in_area may leave out.
    set_elev_at(4, 3, -50);
    nextid = 50;
}

// World
// -----

TEST_F(WriteArea, WorldForm)
{
    // A day length of 1, a year length of 1 and a tilt of 0 have no property in the expected text,
    // while the circumference and both fractions are there in all three cases. Reading must then
    // give the omitted values by itself.
    struct case_t {
        int circumference, day, year, tilt, daylight, twilight;
        const char *text;
    } cases[] = {
        {0, 1, 1, 0, 50, 60, "(world 0 (daylight-fraction 50) (twilight-fraction 60))\n"},
        {360, 24, 365, 23, 50, 60,
         "(world 360 (day-length 24) (year-length 365) (axial-tilt 23) (daylight-fraction 50) "
         "(twilight-fraction 60))\n"},
        // No daylight: both fractions still written, so that a world read
        // back does not get the fractions of a new world.
        {100, 1, 1, 0, 0, 0, "(world 100 (daylight-fraction 0) (twilight-fraction 0))\n"},
    };
    for (const case_t &c : cases) {
        fresh_engine();
        world.circumference = c.circumference;
        world.day_length = c.day;
        world.year_length = c.year;
        world.axial_tilt = c.tilt;
        world.daylight_fraction = c.daylight;
        world.twilight_fraction = c.twilight;
        std::string text = captured([] { write_world(); });
        EXPECT_EQ(text, c.text);
        // Without a second fresh engine the fields would still hold the values set above, and the
        // checks would pass even if reading did nothing.
        fresh_engine();
        read_back(text);
        EXPECT_EQ(world.circumference, c.circumference);
        EXPECT_EQ(world.day_length, c.day);
        EXPECT_EQ(world.year_length, c.year);
        EXPECT_EQ(world.axial_tilt, c.tilt);
        EXPECT_EQ(world.daylight_fraction, c.daylight);
        EXPECT_EQ(world.twilight_fraction, c.twilight);
    }
}

// Area header
// -----------

TEST_F(WriteArea, AreaFormAndItsProperties)
{
    // The setters are lambdas without captures, which convert to plain function pointers. They run
    // after make_area, because they use area.halfheight and would otherwise have their values
    // overwritten or based on another size.
    struct case_t {
        void (*set)();
        const char *text;
    } cases[] = {
        {[] { area.sun_x = 4, area.sun_y = area.halfheight; }, "(area 8 6)\n"},
        {[] { area.sun_x = 2, area.sun_y = 1; }, "(area 8 6 (sun 2 1))\n"},
        {[] {
             area.sun_x = 4, area.sun_y = area.halfheight;
             area.latitude = 30;
             area.longitude = -20;
             area.projection = 1;
             area.cell_width = 5000;
         },
         "(area 8 6 (latitude 30) (longitude -20) (projection 1) (cell-width 5000))\n"},
        {[] {
             // Symbols and strings are quoted differently: the symbol stands in bars and keeps its
             // inner double quotes bare, while the image name is a string, in which both the
             // quotes and the backslash get a backslash.
             area.sun_x = 4, area.sun_y = area.halfheight;
             area.temperature_year_cycle =
                 read_form_from_string("((0 10) (6 |odd \"x\"|))", nullptr, nullptr, nullptr);
             area.image_name = "map \"a\" \\ b";
         },
         "(area 8 6 (temperature-year-cycle ((0 10) (6 |odd \"x\"|))) "
         "(image-name \"map \\\"a\\\" \\\\ b\"))\n"},
    };
    for (const case_t &c : cases) {
        fresh_engine();
        make_area(8, 6, false);
        c.set();
        // This copies the structure but not what its pointers refer to. The cycle and the image
        // name are therefore turned into text of their own before fresh_engine, and only plain
        // numbers are taken from the copy afterwards.
        a_area before = area;
        std::string text = captured([] {
            a_module module{};
            module.def_all = 1;
            write_areas(&module);
        });
        EXPECT_EQ(text, c.text);
        char cycle[1000];
        sprintlisp(cycle, before.temperature_year_cycle, sizeof cycle - 1);
        std::string image = before.image_name != nullptr ? before.image_name : "";
        fresh_engine();
        read_back(text);
        EXPECT_EQ(area.width, 8);
        EXPECT_EQ(area.height, 6);
        EXPECT_EQ(area.latitude, before.latitude);
        EXPECT_EQ(area.longitude, before.longitude);
        EXPECT_EQ(area.projection, before.projection);
        EXPECT_EQ(area.cell_width, before.cell_width);
        char cycle_after[1000];
        sprintlisp(cycle_after, area.temperature_year_cycle, sizeof cycle_after - 1);
        EXPECT_STREQ(cycle_after, cycle);
        EXPECT_EQ(std::string(area.image_name != nullptr ? area.image_name : ""), image);
        // A sun left out is placed at its default by the world set-up.
        calculate_world_globals();
        // In the cases whose text has no sun property, the expected place is column 4, half the
        // width of 8, at halfheight. In the second case the sun read from the text, at (2, 1),
        // must survive the world set-up.
        EXPECT_EQ(area.sun_x, before.sun_x);
        EXPECT_EQ(area.sun_y, before.sun_y);
    }
}

// Layers
// ------

TEST_F(WriteArea, EveryLayerFormWithItsHead)
{
    // The types come first because fill_every_layer allocates by type number. The three
    // create_side calls make sides 0, 1 and 2, which are the entries expected in the by-name heads
    // of the two side layers.
    read_back(layer_types);
    make_area(8, 6, false);
    init_sides();
    create_side();
    create_side();
    create_side();
    fill_every_layer();
    std::string text = world_and_area();
    // Each layer is a form of its own, in the fixed order, with its head.
    std::vector<std::string> heads;
    // Keeps the lines that open a layer and those indented by exactly two spaces before a
    // parenthesis. The second feature is indented by three, so it is left out here and looked for
    // by has_line below.
    for (const std::string &line : pelko_test::lines_of(text))
        if (line.rfind("(area (", 0) == 0 || line.rfind("  (", 0) == 0)
            heads.push_back(line);
    std::vector<std::string> expected = {
        "(area (terrain",
        "  (by-name (plains 0) (sea 1) (snow 2))",
        "(area (aux-terrain snow",
        "(area (features",
        "  ((1 \"lake\" \"Big \\\"Lake\\\" \\\\ north\")",
        "(area (elevations",
        "  (xform 1 -50)",
        "(area (people-sides",
        "  (by-name (0 0) (1 1) (2 2))",
        "(area (control-sides",
        "  (by-name (0 0) (1 1) (2 2))",
        "(area (material fuel",
        "(area (temperatures",
        "(area (clouds",
        "(area (cloud-bottoms",
        "(area (cloud-heights",
        "(area (winds",
        "(area (user",
    };
    EXPECT_EQ(heads, expected) << text;
    EXPECT_TRUE(has_line(text, "   (2 \"hills\" \"Høgland\"))")) << text;
    EXPECT_TRUE(warnings().empty());
}

// Turns on one layer flag at a time and collects the names of the layers written. The expected
// lists also fix their order, and show that the user layer goes with the terrain flag.
TEST_F(WriteArea, EachLayerFlagChoosesItsLayers)
{
    read_back(layer_types);
    make_area(8, 6, false);
    fill_every_layer();
    struct case_t {
        int16_t a_module::*flag;
        std::vector<std::string> layers;
    } cases[] = {
        {&a_module::def_area_terrain, {"terrain", "aux-terrain", "user"}},
        {&a_module::def_area_misc, {"features", "elevations", "people-sides", "control-sides"}},
        {&a_module::def_area_material, {"material"}},
        {&a_module::def_area_weather,
         {"temperatures", "clouds", "cloud-bottoms", "cloud-heights", "winds"}},
    };
    for (const case_t &c : cases) {
        // A new zeroed module for each case keeps the flag of the case before from adding its
        // layers. The pointer to member then sets the one flag under test.
        a_module module{};
        module.def_areas = 1;
        module.*(c.flag) = 1;
        std::string text = captured([&] { write_areas(&module); });
        std::vector<std::string> layers;
        for (const std::string &line : pelko_test::lines_of(text))
            if (line.rfind("(area (", 0) == 0) {
                // Seven is the length of \"(area (\", so \"(area (aux-terrain snow\" leaves
                // \"aux-terrain snow\" and then, cut at the space, \"aux-terrain\". Where there is
                // no space, find gives npos and the rest of the line is kept whole.
                std::string rest = line.substr(7);
                layers.push_back(rest.substr(0, rest.find(' ')));
            }
        EXPECT_EQ(layers, c.layers);
    }
}

// Runs the full round trip on an area that does not wrap and on one that does, since the two can
// differ in which cells in_area accepts. The whole dump is compared, so cells, layers present and
// features must all agree.
TEST_F(WriteArea, EveryLayerReadsBackCellForCell)
{
    for (bool wraps : {false, true}) {
        fresh_engine();
        read_back(layer_types);
        make_area(wraps ? 12 : 8, 6, wraps);
        fill_every_layer();
        std::vector<std::string> before = layer_dump();
        std::string text = world_and_area();
        fresh_engine();
        read_back(std::string(layer_types) + text);
        EXPECT_EQ(area.xwrap != 0, wraps);
        EXPECT_EQ(layer_dump(), before) << text;
        // The streamed part is evaluated only when the expectation fails, that is when there is at
        // least one warning, so taking element 0 is within range.
        EXPECT_TRUE(warnings().empty()) << warnings()[0];
    }
}

// Puts a single value out of range in each case and expects the nearest bound after reading back:
// 12000 comes back as 9999, -5 as 0. The warning is raised on writing and gives the count of
// clamped values with the layer's bounds.
TEST_F(WriteArea, LayersKeepTheirBoundsAndReportClamping)
{
    struct case_t {
        void (*spoil)();
        int (*read)();
        int expected;
        const char *warning;
    } cases[] = {
        {[] { set_temperature_at(3, 3, 12000); }, [] { return temperature_at(3, 3); }, 9999,
         "1 values not between -9999 and 9999"},
        {[] { set_temperature_at(3, 3, -12000); }, [] { return temperature_at(3, 3); }, -9999,
         "1 values not between -9999 and 9999"},
        {[] { set_raw_cloud_at(3, 3, 200); }, [] { return raw_cloud_at(3, 3); }, 127,
         "1 values not between 0 and 127"},
        {[] { set_raw_cloud_bottom_at(3, 3, -5); }, [] { return raw_cloud_bottom_at(3, 3); }, 0,
         "1 values not between 0 and 9999"},
        {[] { set_raw_cloud_height_at(3, 3, 10001); },
         [] { return raw_cloud_height_at(3, 3); }, 9999, "1 values not between 0 and 9999"},
        {[] { set_material_at(3, 3, 0, -1); }, [] { return material_at(3, 3, 0); }, 0,
         "1 values not between 0 and 32767"},
        {[] { set_aux_terrain_at(3, 3, 2, -3); }, [] { return aux_terrain_at(3, 3, 2); }, 0,
         "1 values not between 0 and 127"},
        {[] { set_user_at(3, 3, 70); }, [] { return user_at(3, 3); }, 50,
         "1 values not between 0 and 50"},
        {[] { set_people_side_at(3, 3, 61); }, [] { return people_side_at(3, 3); }, 60,
         "1 values not between 0 and 60"},
    };
    for (const case_t &c : cases) {
        fresh_engine();
        read_back(layer_types);
        make_area(8, 6, false);
        fill_every_layer();
        // Must follow fill_every_layer, which would overwrite the cell. All other cells are in
        // range, which is why the count in the warning is exactly 1.
        c.spoil();
        std::string text = world_and_area();
        // An assertion that stops the test, because the next line reads element 0. Asking for
        // exactly one also shows that no other layer was clamped.
        ASSERT_EQ(warnings().size(), 1u) << c.warning;
        EXPECT_EQ(warnings()[0], c.warning);
        fresh_engine();
        read_back(std::string(layer_types) + text);
        EXPECT_EQ(c.read(), c.expected) << c.warning;
    }
}

// Takes amounts on both sides of the steps at 64 and 128, along with the ends of the range, 0 and
// 32767. The last is the upper bound in the clamp warning for materials, so it must pass without
// one.
TEST_F(WriteArea, MaterialAmountsAboveTheLetterRangeComeBack)
{
    read_back(layer_types);
    make_area(8, 6, false);
    allocate_area_material(0);
    const int amounts[] = {0, 63, 64, 127, 128, 5000, 32767};
    int k = 0;
    // k is captured by reference and counts area cells, so neighbouring cells in a row get
    // successive amounts and all seven turn up early in the area.
    fill([](int x, int y, int v) { set_material_at(x, y, 0, v); },
         [&](int, int) { return amounts[k++ % 7]; });
    std::vector<std::string> before = layer_dump();
    std::string text = world_and_area();
    EXPECT_TRUE(warnings().empty());
    fresh_engine();
    read_back(std::string(layer_types) + text);
    EXPECT_EQ(layer_dump(), before) << text;
}

// Uses more types than there are letters for: types 0 to 63 are named in the head, and 64 to 69
// have to come back without an entry there.
TEST_F(WriteArea, SeventyTerrainTypesComeBackCellForCell)
{
    std::string types;
    for (int t = 0; t < 70; ++t)
        types += "(terrain-type t" + std::to_string(t) + ")\n";
    read_back(types);
    make_area(70, 4, false);
    allocate_area_terrain();
    // A row is as wide as there are types, so it runs through them in turn, and the next row
    // starts 3 further on. A type that falls on a cell outside the area in one row can still turn
    // up in another.
    fill(set_terrain_at, [](int x, int y) { return (x + 3 * y) % 70; });
    std::vector<std::string> before = layer_dump();
    std::string text = world_and_area();
    // The head names the types that are written as letters, and no more.
    EXPECT_TRUE(contains(text, "(t63 63))")) << text;
    EXPECT_FALSE(contains(text, "(t64 64)")) << text;
    fresh_engine();
    read_back(types + text);
    EXPECT_EQ(layer_dump(), before) << text;
    EXPECT_TRUE(warnings().empty());
}

// Types whose names read back as another type (a later type of the same
// name, or a name that is a unit type's) are named by their index in the
// terrain head, so that every cell reads back as the type it holds.  Here
// the area is written without the types, which the game's own definitions
// give when it is read back.
TEST_F(WriteArea, TerrainTypesWhoseNamesAreTakenComeBackCellForCell)
{
    // The types are numbered 0 to 3 in this order. The name plains ends up with type 2 and fort
    // with the unit type, so the expected head gives types 0 and 3 by number, and sea and the
    // second plains by name.
    const char *types = "(terrain-type plains) (terrain-type sea) (terrain-type plains)\n"
                        "(terrain-type fort) (unit-type fort)\n";
    read_back(types);
    EXPECT_TRUE(warnings().empty());
    make_area(8, 6, false);
    allocate_area_terrain();
    fill(set_terrain_at, [](int x, int y) { return (x + 2 * y) % 4; });
    std::vector<std::string> before = layer_dump();
    std::string text = world_and_area(false);
    EXPECT_TRUE(has_line(text, "  (by-name (0 0) (sea 1) (plains 2) (3 3))")) << text;
    fresh_engine();
    // The same definitions are read in the same order, so the numbers in the head stand for the
    // same types and the names are taken in the same way as when the area was written.
    read_back(types + text);
    EXPECT_EQ(layer_dump(), before) << text;
    EXPECT_TRUE(warnings().empty());
}

// A save that defines the types binds their names as it defines them:
// units, materials, then terrain.  A terrain type whose name a material
// type took in the game's own order, or that has a name of its own apart
// from the symbol it was defined by, is named in the head as the save
// defines it, and the save reads back to the same text.
TEST_F(WriteArea, TerrainHeadNamesTypesAsTheSaveDefinesThem)
{
    // Here the material type takes the name hills from terrain type 1. The save defines materials
    // before terrain, so on reading it the name goes back to the terrain type, and the head can
    // use it. Type 0 is listed under its own name, a dot, which needs bars.
    const char *types = "(terrain-type sea (name \".\")) (terrain-type hills)\n"
                        "(material-type hills) (terrain-type forest)\n";
    read_back(types);
    make_area(8, 6, false);
    allocate_area_terrain();
    fill(set_terrain_at, [](int x, int y) { return (x + 2 * y) % 3; });
    std::vector<std::string> before = layer_dump();
    // Writes the definitions ahead of the area, so the names in the head are bound by the time
    // they are read. For that reason the text is read back below without the types in front of it.
    auto save = [] { return captured([] { write_type_definitions(); }) + world_and_area(); };
    std::string text = save();
    EXPECT_TRUE(has_line(text, "  (by-name (|.| 0) (hills 1) (forest 2))")) << text;
    fresh_engine();
    read_back(text);
    EXPECT_EQ(layer_dump(), before) << text;
    EXPECT_EQ(save(), text);
}

// Builds rows far longer than the other tests have. Neighbouring elevations differ by 37, or by
// the wrap at 3000, so no two adjacent cells are equal and a row cannot be shortened as a run of
// one value.
TEST_F(WriteArea, RowsLongerThanAThousandCharactersComeBackWhole)
{
    read_back(layer_types);
    make_area(360, 4, true);
    allocate_area_elevations();
    allocate_area_winds();
    fill(set_elev_at, [](int x, int y) { return (x * 37 + y * 11) % 3000 - 1000; });
    fill(set_raw_wind_at,
         [](int x, int y) { return force_dir_to_wind((x * 7 + y) % 25, x % 6); });
    std::vector<std::string> before = layer_dump();
    std::string text = world_and_area();
    size_t longest = 0;
    for (const std::string &line : pelko_test::lines_of(text))
        longest = std::max(longest, line.size());
    // Guards the test itself: if the rows came out shorter, the round trip would still succeed but
    // would no longer show anything about long lines.
    EXPECT_GT(longest, 1000u);
    fresh_engine();
    read_back(std::string(layer_types) + text);
    EXPECT_EQ(area.width, 360);
    EXPECT_EQ(layer_dump(), before);
    EXPECT_TRUE(warnings().empty());
}

// Doctrines
// ---------

TEST_F(WriteArea, DoctrinesByNameOrNumber)
{
    // The three unit types give construction_run its length, so setting only entry 1 is written as
    // the whole list, 0 4 0. The doctrines made with 0 get an id from the engine, which is why the
    // expected text asks plain for its id; the last one is given the id 9.
    read_back("(unit-type ua) (unit-type ub) (unit-type uc)");
    a_doctrine *plain = new_doctrine(0);
    a_doctrine *named = new_doctrine(0);
    named->name = "careful \"one\"";
    named->resupply_percent = 70;
    named->rearm_percent = 20;
    named->repair_percent = 10;
    named->construction_run[1] = 4;
    named->locked = 1;
    a_doctrine *numbered = new_doctrine(9);
    numbered->rearm_percent = 5;
    std::string text = captured([] { write_doctrines(); });
    // The rearm value of 20 has no line here, though the value of 5 has: reading must supply the
    // 20 by itself, as the comparison further down confirms. A doctrine with nothing to tell is
    // just its head and the closing line.
    std::vector<std::string> expected = {
        "(doctrine " + std::to_string(plain->id),
        " )",
        "(doctrine |careful \"one\"|",
        "  (resupply-percent 70)",
        "  (repair-percent 10)",
        "  (construction-run 0 4 0)",
        "  (locked 1)",
        " )",
        "(doctrine 9",
        "  (rearm-percent 5)",
        " )",
    };
    EXPECT_EQ(pelko_test::lines_of(text), expected) << text;

    struct fields {
        int id;
        std::string name;
        int resupply, rearm, repair, locked;
        std::vector<int> run;
    };
    auto all = [] {
        std::vector<fields> out;
        for (a_doctrine *d = doctrine_list; d != nullptr; d = d->next) {
            // A doctrine with a name is written by that name alone, so its id may differ after
            // reading. It is recorded as 0 to keep it out of the comparison, while unnamed
            // doctrines must keep their ids.
            fields f{d->name != nullptr ? 0 : d->id, d->name != nullptr ? d->name : "",
                     d->resupply_percent, d->rearm_percent, d->repair_percent, d->locked, {}};
            for (int u = 0; u < numutypes; ++u)
                f.run.push_back(d->construction_run[u]);
            out.push_back(f);
        }
        return out;
    };
    std::vector<fields> before = all();
    fresh_engine();
    read_back("(unit-type ua) (unit-type ub) (unit-type uc)\n" + text);
    std::vector<fields> after = all();
    // Stops the test on unequal sizes, since the loop indexes both lists by the same k. Comparing
    // by position also requires the list to keep its order.
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < before.size(); ++k) {
        EXPECT_EQ(after[k].id, before[k].id);
        EXPECT_EQ(after[k].name, before[k].name);
        EXPECT_EQ(after[k].resupply, before[k].resupply);
        EXPECT_EQ(after[k].rearm, before[k].rearm);
        EXPECT_EQ(after[k].repair, before[k].repair);
        EXPECT_EQ(after[k].locked, before[k].locked);
        EXPECT_EQ(after[k].run, before[k].run);
    }
}

// The side frame
// --------------

TEST_F(WriteArea, SidesFrameNumbersAndSymbols)
{
    // The first side made is the independent side, number 0, so blue and red become 1 and 2. Its
    // return value is not needed here.
    create_side();
    a_side *blue = create_side();
    a_side *red = create_side();
    blue->symbol = intern_symbol("blue");
    red->symbol = intern_symbol("odd side");
    a_module module{};
    module.def_all = 1;
    std::string text = captured([&] { write_sides(&module); });
    std::vector<std::string> lines = pelko_test::lines_of(text);
    ASSERT_GE(lines.size(), 4u) << text;
    EXPECT_EQ(lines[0], " ; 3 sides including the independent 0 side.");
    // The heads of the side forms, in order, whatever properties follow.
    std::vector<std::string> heads;
    // Picks only the opening lines, so properties added to the side forms do not upset the test.
    // The independents have number 0 but their form is expected after the numbered sides.
    for (const std::string &line : lines)
        if (line.rfind("(side", 0) == 0 || line.rfind("(independent-units", 0) == 0)
            heads.push_back(line);
    EXPECT_EQ(heads, (std::vector<std::string>{"(side 1 blue", "(side 2 |odd side|",
                                               "(independent-units"}))
        << text;
    fresh_engine();
    read_back(text);
    EXPECT_EQ(numtotsides, 3);
    ASSERT_NE(side_n(1), nullptr);
    ASSERT_NE(side_n(2), nullptr);
    EXPECT_STREQ(c_string(side_n(1)->symbol), "blue");
    EXPECT_STREQ(c_string(side_n(2)->symbol), "odd side");
    EXPECT_TRUE(warnings().empty());
}

// A game that never made its sides writes no independents, so that reading
// the save makes no sides either.
// The independents' symbol, which the unit forms write as their side, is
// written in their form and reads back as their number.
TEST_F(WriteArea, TheIndependentsKeepTheirSymbol)
{
    // The first side made becomes the independents, so the symbol has to be set on this one and
    // not on the second.
    a_side *independents = create_side();
    create_side();
    independents->symbol = intern_symbol("free");
    a_module module{};
    module.def_all = 1;
    std::string text = captured([&] { write_sides(&module); });
    EXPECT_TRUE(has_line(text, "(independent-units free")) << text;
    fresh_engine();
    read_back(text);
    ASSERT_NE(indepside, nullptr);
    ASSERT_NE(indepside->symbol, nullptr);
    EXPECT_STREQ(c_string(indepside->symbol), "free");
    // Reading the form must also bind the symbol to the side's number: a form that names free as
    // its side can then be evaluated to 0.
    a_obj *value = symbol_value(intern_symbol("free"));
    ASSERT_TRUE(numberp(value));
    EXPECT_EQ(c_number(value), 0);
    EXPECT_TRUE(warnings().empty());
}

// Covers the state before any side exists, in which indepside is null and write_sides must cope
// without it.
TEST_F(WriteArea, NoSidesMadeWritesNoIndependents)
{
    reset_side();
    ASSERT_EQ(indepside, nullptr);
    a_module module{};
    module.def_all = 1;
    std::string text = captured([&] { write_sides(&module); });
    EXPECT_FALSE(text.find("independent-units") != std::string::npos) << text;
    EXPECT_TRUE(warnings().empty());
    fresh_engine();
    // The count is taken in the fresh engine and not assumed to be zero, so the check is only that
    // reading the text adds no side.
    int sides_before = numtotsides;
    read_back(text);
    EXPECT_EQ(numtotsides, sides_before);
}

}  // namespace
