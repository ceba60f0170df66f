// The topics of the game as a whole: overview, modules, scoring, world and
// setup, from our own small modules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "setup/synth.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "tests/text/help_support.h"
#include "text/help.h"
#include "world/score.h"
#include "world/side.h"
#include "world/world.h"

namespace {

using Texts = std::vector<std::string>;

// Renders the help topics about a whole game and compares the full text with what is expected. A
// test usually calls load, which starts the engine and loads one small module, then overwrites
// engine globals for the case at hand, and only then renders, because the topics read those
// globals at that moment. Where no module is needed, a bare engine is started and the fields are
// filled in by hand. The long expected texts that are shared or bulky stand as constants just
// before their tests.
class HelpGameTest : public pelko_test::EngineTest {
  protected:
    // Tests write directly to engine globals such as numdesigners, area and synthmethods, so the
    // engine is reset after each one to keep those settings out of the next test.
    void TearDown() override { reset_engine(); }

    // May be called several times in one test, since it starts the engine afresh before loading.
    // Settings a test wants to change must be written after this call.
    static a_module *load(const char *name)
    {
        modtest::init_engine();
        // The count starts again at zero before loading, so warnings from an earlier load in the
        // same test are not added to this module's.
        warnings_logged = 0;
        a_module *module = modtest::load_main_module(name);
        // The check looks at the game just loaded, so it has to follow the load.
        check_game_validity();
        // Clearing comes last, so that output from loading and checking is gone before the test
        // looks at its own.
        headless::clear();
        return module;
    }

    // Renders anew at each call, so a test can raise numdesigners or load another module between
    // two calls and compare the results.
    static std::string modules_text()
    {
        return helptest::render(describe_game_modules);
    }

    // Fakes the record of how often a synthesis method was called and really ran, without running
    // any synthesis. A keyword with no row in the table changes nothing.
    static void set_uses(int keyword, int calls, int runs)
    {
        // A row with a negative key ends the table.
        for (a_synth_method *row = synthmethods; row->key >= 0; ++row) {
            if (row->key == keyword) {
                row->calls = calls;
                row->runs = runs;
            }
        }
    }
};

// The closing part of the overview, the same with default settings and with every limit set. The
// soldier's help contains a %s on purpose: it must come out as written, which shows that game text
// is not used as a format string.
const char *const top_types =
    "\nUnit Types:\n"
    "  soldier (foot %s soldier)\n"
    "  tank\n"
    "\nTerrain Types:\n"
    "  plains (open land)\n"
    "  sea\n"
    "\nMaterial Types:\n"
    "  fuel (petrol)\n";

// The module is rendered as loaded, so sentences for turn limits, clocks, unit limits and
// temperature must all be absent.
TEST_F(HelpGameTest, OverviewWithTheDefaults)
{
    load("help-top");
    EXPECT_EQ(helptest::render(describe_game_overview),
              std::string("*** Top Game ***\n"
                          "\n"
                          "This game includes 2 unit types and 2 terrain types, along with 1 "
                          "material types.\n"
                          "From 2 up to 15 sides may play.\n"
                          "\n"
                          "Player advantages are fixed.\n"
                          "\n"
                          "Terrain view is always accurate once seen.\n"
                          "\n"
                          "Sides move simultaneously.\n")
                  + top_types);
    // Rendering a sound game must not report anything, not even for the %s in the help.
    EXPECT_EQ(pelko_test::report_texts(), Texts{});
}

// Sets one value for each optional sentence, so that all of them appear in one text and their
// order is fixed too.
TEST_F(HelpGameTest, OverviewWithEveryLimit)
{
    load("help-top");
    // The overview reads only the advance's name and help.
    canaddatype = 1;
    int a = create_advance_type();
    ASSERT_GE(a, 0);
    default_advance_type(a);
    // Name and help are written after default_advance_type, so that the defaults cannot replace
    // them.
    atypes[a].name = copy_game_text("writing");
    atypes[a].help = copy_game_text("letters");
    // Equal minimum and maximum change the wording from a range, "From 2 up to 15", to "Exactly
    // 3".
    set_g_sides_min(3);
    set_g_sides_max(3);
    // A minimum below the maximum gives the range sentence with its default instead of "Player
    // advantages are fixed."
    set_g_advantage_min(1);
    set_g_advantage_max(5);
    set_g_advantage_default(2);
    // See-all replaces the separate view sentences: terrain_seen is also set on the next line, yet
    // the text has no sentence about terrain being already seen.
    set_g_see_all(1);
    set_g_terrain_seen(1);
    set_g_last_turn(100);
    set_g_extra_turn(10);
    // The clocks are set in seconds and printed in whole minutes with the rest dropped: 3600 gives
    // 60, 90 gives 1 and 150 gives 2.
    set_g_rt_for_game(3600);
    set_g_rt_per_turn(90);
    set_g_rt_per_side(150);
    set_g_units_in_game_max(500);
    // Zero is a real limit here and gets its own sentence; it does not mean unlimited.
    set_g_units_per_side_max(0);
    // Switches the closing sentence on movement from simultaneous to sequential in priority order.
    set_g_use_side_priority(1);
    // Raised by hand, as the loaded module yields no temperature sentences; the floor, its
    // elevation and the averaging range then have something to describe.
    any_temp_variation = 1;
    set_g_temp_floor(-20);
    set_g_temp_floor_elev(1000);
    set_g_temp_mod_range(2);
    EXPECT_EQ(helptest::render(describe_game_overview),
              std::string("*** Top Game ***\n"
                          "\n"
                          "This game includes 2 unit types and 2 terrain types, along with 1 "
                          "material types, and it has 1 types of advances.\n"
                          "Exactly 3 sides may play.\n"
                          "\n"
                          "Player advantages may range from 1 to 5, defaulting to 2.\n"
                          "\n"
                          "Everything is always seen by all sides.\n"
                          "\n"
                          "Game can go for up to 100 turns, with 10% chance of additional turn "
                          "thereafter..\n"
                          "Entire game can last up to 60 minutes.\n"
                          "Each turn can last up to 1 minutes.\n"
                          "Each side gets a total 2 minutes to act.\n"
                          "Limited to no more than 500 units in all.\n"
                          "Limited to no more than 0 units per side.\n"
                          "Sides move sequentially, in priority order.\n"
                          "Lowest possible temperature is -20, at an elevation of 1000.\n"
                          "Temperatures averaged to range 2.\n")
                  + top_types + "\nAdvances:\n  writing (letters)\n");
}

// Without see-all: each view sentence under its own condition; the
// weather sentence needs weather that varies.
TEST_F(HelpGameTest, OverviewViews)
{
    // The numbers are in the order of the setters below. The expected text is only the part
    // between the advantage sentence and the one on how sides move, which also takes in the turn
    // limit.
    struct Case {
        int see_terrain, see_weather, terrain_seen, clouds, last_turn;
        const char *expected;
    };
    // The first row has the weather view on but no clouds, the third has clouds but the view off,
    // and both leave just the blank line. A last turn of 9999 prints no limit, while 9998, one
    // less, does. The last row shows the three view sentences together and in order.
    const Case cases[] = {
        {0, 1, 0, 0, 9999, "\n"},
        {0, 1, 0, 1, 9998,
         "Weather view is always accurate once terrain seen.\n\n"
         "Game can go for up to 9998 turns.\n"},
        {0, 0, 0, 1, 9999, "\n"},
        {1, 1, 1, 1, 9999,
         "Terrain view is always accurate once seen.\n"
         "Weather view is always accurate once terrain seen.\n"
         "World terrain is already seen by all sides.\n\n"},
    };
    for (const Case &c : cases) {
        // Loading inside the loop gives each case the module's own settings to start from, not
        // those left by the previous case.
        load("help-top");
        set_g_see_terrain_always(c.see_terrain);
        set_g_see_weather_always(c.see_weather);
        set_g_terrain_seen(c.terrain_seen);
        any_clouds = c.clouds;
        set_g_last_turn(c.last_turn);
        const std::string text = helptest::render(describe_game_overview);
        // The search text includes the blank line after the sentence, so the slice starts right
        // where the view sentences would.
        const std::string before = "Player advantages are fixed.\n\n";
        const size_t from = text.find(before);
        const size_t to = text.find("Sides move simultaneously.\n");
        // Both positions must be found before the arithmetic below: npos plus the length of the
        // search text would wrap round to a small offset and compare the wrong slice.
        ASSERT_NE(from, std::string::npos);
        ASSERT_NE(to, std::string::npos);
        EXPECT_EQ(text.substr(from + before.size(), to - from - before.size()), c.expected);
    }
}

// With a designer present, each type gets a bracketed line on how it is displayed, and a
// designers' section closes the topic.
TEST_F(HelpGameTest, OverviewForDesigners)
{
    load("help-top");
    // One designer is enough. The value is a count, and the module tree test uses two for the same
    // effect.
    numdesigners = 1;
    const std::string text = helptest::render(describe_game_overview);
    // Only the text from the type lists on is compared, since the sentences before them are
    // covered by the tests above.
    const size_t from = text.find("\nUnit Types:\n");
    ASSERT_NE(from, std::string::npos);
    EXPECT_EQ(text.substr(from),
              "\nUnit Types:\n"
              "  soldier (foot %s soldier)\n"
              "    [char 's'no generic char, image \"soldier\"]\n"
              "  tank\n"
              "    [no chargeneric char 'T', generic name \"armor\", special format]\n"
              "\nTerrain Types:\n"
              "  plains (open land)\n"
              "    [char '+']\n"
              "  sea\n"
              "    [no char]\n"
              "\nMaterial Types:\n"
              "  fuel (petrol)\n"
              "    [char 'f']\n"
              "FOR DESIGNERS:\n"
              "Unseen terrain char is \" ?\".\n"
              "Scorefile name is \"\".\n");
}

// Each level of inclusion adds one "-- " in front, so help-bottom, included by help-middle, has
// two. A module with a title shows it first and its own name in parentheses; one without shows the
// name alone. The version appears only where there is one, and the %s in the notes must survive as
// written.
const char *const top_tree =
    "\"Top Game\" (\"help-top\") (version \"2.1\")\n"
    "          The top of the tree.\n"
    "Notes to \"help-top\":\n"
    "Top first. \nTop 100%s. \n\n"
    "-- \"help-middle\"\n"
    "          In between.\n"
    "Notes to \"help-middle\":\n"
    "Middle note. \n\n"
    "-- -- \"help-bottom\" (version \"0.1\")\n"
    "          (no description)\n"
    "-- \"Side Module\" (\"help-side\")\n"
    "          (no description)\n";

TEST_F(HelpGameTest, ModuleTreeAndDesignNotes)
{
    // Before a load there is no main module, and the topic gives a single sentence without a
    // newline.
    EXPECT_EQ(modules_text(), "(No game module information is available.)");
    load("help-top");
    EXPECT_EQ(modules_text(), top_tree);
    // Design notes appear only with designers, and they follow the complete tree instead of
    // standing under each module.
    numdesigners = 2;
    EXPECT_EQ(modules_text(), std::string(top_tree)
                                  + "\nDesign Notes to \"help-top\":\nTop design. "
                                    "\nDesign Notes to \"help-middle\":\nMiddle design. ");
    // A tree described from deeper down is prefixed from there.
    EXPECT_EQ(helptest::render_with([](a_textbuffer *buf) {
                  // The last argument is the starting depth: 1 puts one "-- " before help-middle
                  // and two before help-bottom, just as when the tree is described from the top.
                  describe_module_tree(buf, find_game_module("help-middle"), 1);
              }),
              "-- \"help-middle\"\n"
              "          In between.\n"
              "Notes to \"help-middle\":\n"
              "Middle note. \n\n"
              "-- -- \"help-bottom\" (version \"0.1\")\n"
              "          (no description)\n");
}

// A module that includes itself, and two that include each other: each
// module is described once.
TEST_F(HelpGameTest, ModuleCycles)
{
    // The module is its own child here; the walk must notice that it has been described already,
    // or it would never end.
    load("help-self");
    EXPECT_EQ(modules_text(), "\"help-self\"\n          (no description)\n");
    // The second load replaces the first, so help-self must not show up. From help-pong the walk
    // meets help-ping again and stops there.
    load("help-ping");
    EXPECT_EQ(modules_text(),
              "\"help-ping\"\n          (no description)\n"
              "-- \"Pong\" (\"help-pong\")\n          (no description)\n");
}

// Covers no keeper, several keepers and a single one, then changes the body of the single one to
// try each wording.
TEST_F(HelpGameTest, Scoring)
{
    // No module has been loaded yet, so the list of scorekeepers is empty.
    EXPECT_EQ(helptest::render(describe_scoring), "No scores are being kept.");
    load("help-top");
    EXPECT_EQ(helptest::render(describe_scoring),
              "1.  The last side left in the game wins.\n"
              "2.  The last alliance left in the game wins.\n"
              "3.  (an indescribably complicated scorekeeper)\n");
    // One keeper alone has no number.
    scorekeepers->next = nullptr;
    EXPECT_EQ(helptest::render(describe_scoring), "The last side left in the game wins.\n");
    scorekeepers->body = intern_symbol("last-alliance-wins");
    EXPECT_EQ(helptest::render(describe_scoring), "The last alliance left in the game wins.\n");
    // A string with the same letters as a known symbol is not recognised: the body has to be the
    // symbol itself, and anything else falls to the catch-all wording.
    scorekeepers->body = new_string("last-side-wins");
    EXPECT_EQ(helptest::render(describe_scoring), "(an indescribably complicated scorekeeper)\n");
}

// Describes the same area twice: first with the least that can be said, then with elevations,
// seasons, daylight and designers.
TEST_F(HelpGameTest, World)
{
    pelko_test::start_bare_engine();
    area.width = 60;
    area.height = 40;
    area.latitude = 45;
    area.longitude = -10;
    // A circumference equal to the area's width, 60, is what brings out the words about wrapping
    // around the world. With 360 further down they are gone.
    world.circumference = 60;
    // A year or a day of one turn does not vary, so neither length is printed; 12 and 24 below
    // are.
    world.year_length = 1;
    world.day_length = 1;
    EXPECT_EQ(helptest::render(describe_world),
              "World circumference: 60.\n\n"
              "Area in world: 60 wide x 40 high (wraps completely around world).  "
              "Latitude: 45.  Longitude: -10.\n\n");
    // Four entries are enough for an area of 60 by 40 cells because the topic takes its numbers
    // from min_elev, max_elev and avg_elev. The array only has to be present; a topic that read it
    // cell by cell would run past its end.
    std::vector<int16_t> elevations(4);
    area.elevations = elevations.data();
    area.min_elev = -20;
    area.max_elev = 300;
    area.avg_elev = 100;
    area.cell_width = 5000;
    world.circumference = 360;
    world.year_length = 12;
    world.day_length = 24;
    world.daylight_fraction = 40;
    // Both fractions count from the same start, so twilight is printed as the difference: 55 less
    // 40 gives 15%.
    world.twilight_fraction = 55;
    numdesigners = 1;
    area.projection = 2;
    const std::string text = helptest::render(describe_world);
    // The area only borrows the vector's storage. The pointer is taken back once the text is
    // rendered, so that neither the end of the vector nor the engine reset finds it still set.
    area.elevations = nullptr;
    EXPECT_EQ(text,
              "World circumference: 360.\n\n"
              "Area in world: 60 wide x 40 high.  Latitude: 45.  Longitude: -10.\n\n"
              "Elevations range from -20 to 300, averaging 100\n"
              "Cells are 5000 across.\n"
              "Length of year: 12 turns.\n"
              "Length of day: 24 turns.\n"
              "Percentage daylight: 40%.\n"
              "Percentage twilight: 15%.\n"
              "FOR DESIGNERS:\n"
              "Area projection is 2.\n"
              "Default contour line color is \"saddle-brown\".\n"
              "Default country border color is \"deep-pink\".\n"
              "Default frontline color is \"red\".\n"
              "Default grid color is \"dark-gray\".\n"
              "Default meridian color is \"black\".\n"
              "Default shoreline color is \"blue\".\n"
              "Default unit name color is \"lemon-chiffon\".\n"
              "Default unseen color is \"black\".\n");
}

// What the topic says when help-synth lists every method. Chances kept in hundredths show as 1.50%
// or 0.05%, and numbers in parentheses after terrain names are their weights. The misspelt method
// at the end is an unknown name, which is shown as written with question marks. Those are escaped
// because two of them before a closing parenthesis form a trigraph in older C++.
const char *const synth_setup =
    "Synthesis done when setting up this game:\n"
    "\nCountries: (was run)\n"
    "  7 cells across, between 4 and 9 cells apart.\n"
    "  Minimum terrain in each country: 0 by default, 2 for plains.\n"
    "  Maximum terrain in each country: -1 by default, 0 for sea.\n"
    "  Start with: 0 by default, 1 for town.\n"
    "  Independents nearby: 2 for town, 1 for camp, 0 for city.\n"
    "  Favored terrain:\n"
    "  town: 100 by default, 0  sea\n"
    "  camp: 100 by default, 20  plains\n"
    "Country growth:\n"
    "  Up to 11 cells across, 20 chance to stop if blocked.\n"
    "  Growth chance, by terrain: 100% by default, 50% for plains.\n"
    "  Takeover chance, by terrain: 0 by default, 10 for plains.\n"
    "  Chance for additional unit: 0 by default, 50 for town.\n"
    "  Chance for additional independent unit: 0 by default, 5 for town.\n"
    "  Chance to take over units: 0 by default, 7 for town.\n"
    "  Chance to take over independent unit: 0 by default, 8 for town.\n"
    "  Maximum units in country: -1 by default, 4 for town.\n"
    "  People takeover chance, by terrain: 0 by default, 30 for plains.\n"
    "  Independent people chance: 0 by default, 40 for plains.\n"
    "\nEarthlike terrain: (not attempted)\n"
    "  Terrain around edge is plains.\n"
    "\nFractal percentile terrain: (not attempted)\n"
    "  Alt blobs density 700, size 30, height 500\n"
    "    2 smoothing passes\n"
    "    Lower percentiles: 0 by default, 20 for plains.\n"
    "    Upper percentiles: 0 by default, 100 for plains, 20 for sea.\n"
    "  Wet blobs density 100, size 100, height 100\n"
    "    2 smoothing passes\n"
    "    Lower percentiles: 0 for all terrain types.\n"
    "    Upper percentiles: 0 by default, 100 for sea, 50 for plains.\n"
    "  Terrain around edge is plains.\n"
    "\nIndependent units: (not attempted)\n"
    "  Chance of independent city:0% by default, 1.50% in plains, 0.05% in sea.\n"
    "\nMaterials: (not attempted)\n"
    "\nMaze terrain: (not attempted)\n"
    "  25.50% of maze is room.\n"
    "Room terrain types will be plains(2).\n"
    "  30.01% of maze is passageway.\n"
    "Passageway terrain types will be plains(5).\n"
    "  Terrain around edge is plains.\n"
    "\nRandom date: (not attempted)\n"
    "\nRandom terrain: (not attempted)\n"
    "  Terrain types will be sea(3) river(1) road(1).\n"
    "  Terrain around edge is plains.\n"
    "\nRivers: (was not run)\n"
    "  Chance to be river source: 0% by default, 2.50% for plains.\n"
    "  Sink is sea.\n"
    "  River of type river incompatible with sea road\n"
    "\nRoads: (was called 3 times, was run 2 times)\n"
    "  Chance to run:\n"
    "  From town: 0% by default, 80% to city\n"
    "    20% chance of spur, if within 3 of road.\n"
    "    10% chance of road to edge.\n"
    "  Routing of road from plains: 0 by default, 50 vs plains.\n"
    "  1.50%  of edge gets road run to another edge.\n"
    "\nWeather: (not attempted)\n"
    "\nNames for geographical features: (not attempted)\n"
    "\nNames for units: (not attempted)\n"
    "\nmake-contries: (?\?\?)\n"
    "\n"
    "3 choices in side library.\n";

TEST_F(HelpGameTest, SetupWithEveryMethod)
{
    load("help-synth");
    // Three methods get different histories, one for each wording: called and run, called but not
    // run, and called several times. The others keep zero calls and read "not attempted".
    set_uses(K_MAKE_COUNTRIES, 1, 1);
    set_uses(K_MAKE_RIVERS, 1, 0);
    set_uses(K_MAKE_ROADS, 3, 2);
    EXPECT_EQ(helptest::render(describe_setup), synth_setup);
}

// An edge terrain and a river sink that name no terrain type: the edge is
// type 0, as the synthesis makes it, and there is no sink, with a warning.
TEST_F(HelpGameTest, SetupTerrainNumbersOutOfRange)
{
    load("help-synth");
    // Far below zero, so the number has to be checked before it is used as an index into the
    // terrain types.
    set_g_edge_terrain(-2000000000);
    // Past the last terrain type, the other way to be out of range.
    set_g_river_sink_terrain(99);
    // Only the two methods that use these numbers are listed, which keeps the expected text to
    // their sections.
    set_g_synth_methods(cons(intern_symbol("make-earthlike-terrain"),
                             cons(intern_symbol("make-rivers"), lispnil)));
    // An empty side library drops the closing line about choices.
    set_g_side_lib(lispnil);
    EXPECT_EQ(helptest::render(describe_setup),
              "Synthesis done when setting up this game:\n"
              "\nEarthlike terrain: (not attempted)\n"
              "  Terrain around edge is sea.\n"
              "\nRivers: (not attempted)\n"
              "  Chance to be river source: 0% by default, 2.50% for plains.\n"
              "  No special sink terrain.\n"
              "  River of type river incompatible with sea road\n"
              "\n");
    // Two numbers are bad but just one report is made: the edge falls back to type 0 silently, and
    // only the sink gives a warning.
    EXPECT_EQ(pelko_test::report_texts().size(), 1u);
}

TEST_F(HelpGameTest, SetupWithoutSynthesis)
{
    load("help-synth");
    // The empty list gives a sentence of its own instead of the heading, while the side library is
    // still described.
    set_g_synth_methods(lispnil);
    EXPECT_EQ(helptest::render(describe_setup),
              "No synthesis done when setting up this game.\n\n3 choices in side library.\n");
    set_g_side_lib(lispnil);
    EXPECT_EQ(helptest::render(describe_setup),
              "No synthesis done when setting up this game.\n\n");
}

TEST_F(HelpGameTest, SynthesisRunNotes)
{
    pelko_test::start_bare_engine();
    struct Case {
        int calls, runs;
        const char *expected;
    };
    // Zero or fewer calls count as not attempted. One call with no run or one run has a short
    // wording, and other combinations print both numbers, even one call with three runs.
    const Case cases[] = {
        {0, 0, " (not attempted)"},
        {-1, 0, " (not attempted)"},
        {1, 1, " (was run)"},
        {1, 0, " (was not run)"},
        {2, 2, " (was called 2 times, was run 2 times)"},
        {1, 3, " (was called 1 times, was run 3 times)"},
    };
    for (const Case &c : cases) {
        set_uses(K_MAKE_WEATHER, c.calls, c.runs);
        EXPECT_EQ(helptest::render_with([](a_textbuffer *buf) {
                      describe_synth_run(buf, K_MAKE_WEATHER);
                  }),
                  c.expected);
    }
    // K_UNIT_TYPE is a keyword but not a synthesis method, so no row matches it and question marks
    // are printed.
    EXPECT_EQ(helptest::render_with([](a_textbuffer *buf) { describe_synth_run(buf, K_UNIT_TYPE); }),
              " (?\?\?)");
}

// The game topics keep no state: every topic renders the same twice.
TEST_F(HelpGameTest, TopicsRenderTheSameTwice)
{
    load("help-top");
    // The list of nodes has to be set up before the game topics are added to it.
    init_help();
    create_game_help_nodes();
    // The nodes form a ring, so the loop ends on coming back to first_help_node, which is itself
    // not rendered. The key is printed on failure to tell which topic differed.
    for (a_helpnode *node = first_help_node->next; node != first_help_node; node = node->next)
        EXPECT_EQ(helptest::render(node), helptest::render(node)) << node->key;
}

}  // namespace
