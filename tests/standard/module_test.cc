// The standard game as the engine reads it: it loads cleanly with its side
// names, holds the types in their order, passes the design checks before
// and after its variants, carries the table values its design asks for,
// offers its variants on the command line, names places, ships, features
// and sides, and is the game started when none is named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "headless/frontend.h"
#include "headless/startup.h"
#include "setup/cmdline.h"
#include "setup/init.h"
#include "setup/mknames.h"
#include "tests/gdl/module_support.h"
#include "tests/support/child.h"
#include "tests/support/engine.h"
#include "turns/run.h"
#include "world/side.h"
#include "world/world.h"

namespace {

// Checks the standard game's module files by loading them and comparing the engine's global
// tables, lists and namers with values written out here. In most tests load() fills those globals
// first, because the type lookups and table accessors read whatever module was loaded last.
// Reports gathered on the way are compared as one text, where an empty string means none were
// made. Tests that need the real start-up run it in a child process, which has its own globals, so
// they print what they find and the parent compares the output.
std::string lib_dir() { return std::string(PELKO_SOURCE_DIR) + "/lib"; }

// Each report adds at least its newline, so even a report with an empty text makes the result
// differ from "". Tests compare with "" instead of counting, so that a failure shows the texts
// themselves.
std::string report_lines()
{
    std::string all;
    for (const headless::Report &report : headless::reports())
        all += report.text + "\n";
    return all;
}

// Loading is left to each test and not done in a SetUp: one test only reads the files as text, two
// work through child processes, and one has to change how init errors are handled before the load.
class StandardModule : public pelko_test::EngineTest {
  protected:
    // The tables live in globals shared by every test in the process. gtest runs this after a
    // failed ASSERT as well, so a test that stops halfway still does not leave its module to the
    // next one.
    void TearDown() override { reset_engine(); }

    // A fresh engine reading lib/, the named module loaded as the main
    // module and the design checked.
    static void load(const char *name)
    {
        // Comes first because the module is then looked up by its bare name. It also lets one test
        // call load twice, each time starting from a new engine.
        modtest::init_engine(lib_dir());
        // Zeroed after the engine is set up and before the module is read, so that the count
        // starts with this module's own load.
        warnings_logged = 0;
        mainmodule = get_game_module(name);
        load_game_module(mainmodule, 1);
        // Runs last, as it judges the filled tables as a whole. A test that wants to load a module
        // without this check has to do the steps by hand, as the side names do below.
        check_game_validity();
    }

    // The three lookups turn a name into the index that the table accessors take. They need a
    // loaded module, and an index must not be kept across another load, which may number the types
    // differently.
    static int utype(const char *name) { return pelko_test::utype_named(name); }
    static int ttype(const char *name) { return pelko_test::ttype_named(name); }
    static int mtype(const char *name) { return pelko_test::mtype_named(name); }
};

// The forms of a module file with comments and strings taken out, so that
// what remains is symbols, numbers and parentheses.
std::string code_of(const std::string &text)
{
    // One pass with a single piece of state, whether the scan is inside a string. That state is
    // tested first, so a semicolon in a string is plain text; a comment is skipped whole, so a
    // quote inside it cannot open a string.
    std::string out;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            // Steps over the character after the backslash, so an escaped quote does not end the
            // string. Both characters together leave one space in the output.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
            out += ' ';
        } else if (c == '"') {
            in_string = true;
            // The quotes become spaces too instead of vanishing. Otherwise a digit before a string
            // and a dot after it would end up side by side and look like one number.
            out += ' ';
        } else if (c == ';') {
            // Stops at the newline without taking it; the loop's own step then passes it.
            while (i < text.size() && text[i] != '\n')
                ++i;
            // Written in place of the whole comment, so a commented line still counts as a line
            // when a position in the result is turned into a line number. A comment that ends the
            // text without a newline gets one here as well.
            out += '\n';
        } else {
            out += c;
        }
    }
    return out;
}

// Three ways for the side names to meet the engine: left to the game alone, loaded with no game at
// all, and added to a game that is already loaded. Each must end without a report.
TEST_F(StandardModule, BothFilesLoadWithoutAWord)
{
    load("standard");
    EXPECT_TRUE(mainmodule->loaded);
    EXPECT_EQ(report_lines(), "");

    // The side names load on their own as well, and after the game.
    modtest::init_engine(lib_dir());
    // This load bypasses load(), so the counter is cleared by hand. Going through load() would
    // make the side names the main module and check them as if they were a complete design.
    warnings_logged = 0;
    a_module *sides = get_game_module("ng-sides");
    load_game_module(sides, 1);
    EXPECT_TRUE(sides->loaded);
    EXPECT_EQ(report_lines(), "");

    load("standard");
    // Added with the main module as its second argument, after the game's own load and design
    // check have finished, so late loading must not raise a report either.
    load_game_module(add_game_module("ng-sides", mainmodule), 1);
    EXPECT_EQ(report_lines(), "");
}

// The reader's traps, looked for in the text itself: a number with a
// decimal point would silently read as hundredths; a file beginning with P
// is refused as obsolete; a declared name must match the file's.
TEST_F(StandardModule, FilesAvoidTheReadersTraps)
{
    // Reads the raw files without an engine, so a slip is found as text even where loading would
    // accept it.
    for (const char *name : {"standard", "ng-sides"}) {
        SCOPED_TRACE(name);
        std::string text = pelko_test::read_file(lib_dir() + "/" + name + ".g");
        // Fatal, because the next line looks at the first character. It also keeps a missing file
        // from passing the scan for having no numbers in it.
        ASSERT_FALSE(text.empty());
        EXPECT_NE(text[0], 'P');
        std::string code = code_of(text);
        // Runs from the second character to the last but one, so both neighbours exist. Writing
        // the bound as i + 1 < size, and not i < size - 1, avoids the unsigned wrap when the code
        // is empty.
        for (size_t i = 1; i + 1 < code.size(); ++i) {
            // A digit on one side is enough, so 1.5, 1. and .5 are all caught while a dot between
            // letters passes. The casts matter because isdigit is undefined for a negative char,
            // which a non-ASCII byte can be.
            if (code[i] == '.' && (isdigit(static_cast<unsigned char>(code[i - 1]))
                                   || isdigit(static_cast<unsigned char>(code[i + 1])))) {
                size_t line = static_cast<size_t>(std::count(code.begin(), code.begin() + i, '\n')) + 1;
                // Does not end the test, so one run lists every such number in both files.
                ADD_FAILURE() << "a number with a decimal point on line " << line;
            }
        }
        // Searches the original text, since code_of has blanked the quoted name out of its result.
        EXPECT_NE(text.find(std::string("(game-module \"") + name + "\""), std::string::npos);
    }
    // The check itself sees a decimal point outside strings and comments,
    // and not inside them.
    EXPECT_EQ(code_of("(set x 1.5)").find('.'), 8u);
    // Both dots have to go, the first with its string and the second with its comment. Together
    // with the case before it, where the dot stays at index 8, this shows that the scan above can
    // fail and does not fail falsely.
    EXPECT_EQ(code_of("(title \"v 1.5\") ; 2.5\n").find('.'), std::string::npos);
}

// Other tests lean on this order. UnitProperties takes every type from town on as a place and
// those from transport up to town as ships, and the first-turn test uses the indices 3, 4 and 0
// for fighter, bomber and infantry.
TEST_F(StandardModule, TypesInTheirOrder)
{
    load("standard");
    const std::vector<std::string> units = {"infantry",  "armor",     "engineer", "fighter",
                                            "bomber",    "transport", "destroyer", "submarine",
                                            "cruiser",   "carrier",   "town",      "city"};
    // Fatal, because the loop further down uses the engine's count to index this vector, and a
    // longer table would read past its end.
    ASSERT_EQ(numutypes, static_cast<int>(units.size()));
    std::vector<std::string> listed;
    // Walks the list that the game language itself gives for u*, which must name the same types in
    // the same order as the table. Table clauses that pair a list of values with u* depend on
    // that.
    for (a_obj *rest = eval(intern_symbol("u*")); consp(rest); rest = cdr(rest)) {
        ASSERT_TRUE(utypep(car(rest)));
        listed.push_back(utypes[c_number(car(rest))].name);
    }
    EXPECT_EQ(listed, units);
    // One character per type, matched by position: index 4 is B for the bomber and index 11 is O
    // for the city. Case counts, as t is the transport, o the town and O the city.
    const std::string chars = "IAEFBtdsrcoO";
    for (int u = 0; u < numutypes; ++u) {
        EXPECT_EQ(utypes[u].name, units[static_cast<size_t>(u)]);
        // The expected side is a string of length one, so a type whose entry holds two characters
        // fails even if the first is right.
        EXPECT_EQ(std::string(u_uchar(u)), chars.substr(static_cast<size_t>(u), 1)) << units[u];
        EXPECT_EQ(std::string(u_image_name(u)), "std-" + units[static_cast<size_t>(u)]);
    }

    // Fatal, since the lines below read entries 0 and 1 directly.
    ASSERT_EQ(nummtypes, 2);
    EXPECT_STREQ(mtypes[0].name, "fuel");
    EXPECT_STREQ(mtypes[1].name, "ammo");
    EXPECT_STREQ(m_image_name(0), "std-fuel");
    EXPECT_STREQ(m_image_name(1), "std-ammo");
    EXPECT_EQ(numatypes, 0);

    const std::vector<std::string> terrain = {"sea",   "plains",    "desert", "forest",
                                              "hills", "mountains", "river",  "road"};
    ASSERT_EQ(numttypes, static_cast<int>(terrain.size()));
    for (int t = 0; t < numttypes; ++t) {
        EXPECT_EQ(ttypes[t].name, terrain[static_cast<size_t>(t)]);
        EXPECT_EQ(std::string(t_image_name(t)), "std-" + terrain[static_cast<size_t>(t)]);
        // 0 a cell terrain, 1 a border, 2 a connection.
        EXPECT_EQ(t_subtype(t), t < 6 ? 0 : t == 6 ? 1 : 2)
            << terrain[static_cast<size_t>(t)];
    }
    // The cell terrains take the first six indices, before the border at 6 and the connection at
    // 7. The coverage loop in TerrainProperties counts on this when it runs from 0 to
    // numcelltypes.
    EXPECT_EQ(numcelltypes, 6);
    EXPECT_EQ(numbordtypes, 1);
    EXPECT_EQ(numconntypes, 1);
}

// The design passes every check, also once its variants are applied, and
// the derived globals come out as the design means them.
TEST_F(StandardModule, DesignPassesTheChecksBeforeAndAfterItsVariants)
{
    // Makes an init error arrive as an exception, which is what the EXPECT_NO_THROW checks look
    // for. It has to be set before the load, or errors during the load would not be seen that way.
    headless::throw_init_errors(true);
    EXPECT_NO_THROW(load("standard"));
    EXPECT_TRUE(modtest::design_checked());
    // Read here and again after the second check, so the value must be the same with and without
    // the variants applied.
    EXPECT_EQ(max_zoc_range, 0);
    EXPECT_NO_THROW(do_module_variants(mainmodule, lispnil, 1));
    // The array has no count; an entry whose id is lispnil ends it. Each entry before that must be
    // marked as used, so a variant that was skipped is named in the failure.
    for (const a_variant *v = mainmodule->variants; v->id != lispnil; ++v)
        EXPECT_TRUE(v->used) << c_string(v->id);
    // The variants have just changed settings that the first check saw in their earlier state, so
    // the design is checked once more as it will be played.
    EXPECT_NO_THROW(check_game_validity());
    EXPECT_EQ(max_zoc_range, 0);
    // Must come before the three lines below, which read globals that it works out from the
    // tables.
    calculate_globals();
    EXPECT_EQ(max_detonate_on_approach_range, -1);
    EXPECT_EQ(any_auto_repair, 1);
    EXPECT_EQ(any_auto_change_types, 0);
    // Every cell of every table and every property lies within its bounds:
    // a value out of bounds would have been warned about.
    EXPECT_EQ(report_lines(), "");
}

// Values read back from the tables: a table clause that paired its values
// with the wrong rows or columns would move some of these.
TEST_F(StandardModule, SpotValues)
{
    load("standard");
    // Dice are packed into one int, which is_dice tells from a plain number. The raw values pin
    // the packing itself, as the expected values below are built with make_dice too and might not
    // show a change in it. Here the second die adds 20866 - 18818 = 2048.
    EXPECT_EQ(make_dice(1, 3, 2), 18818);
    EXPECT_EQ(make_dice(2, 3, 2), 20866);
    const int inf = utype("infantry"), arm = utype("armor"), eng = utype("engineer");
    const int ftr = utype("fighter"), bmb = utype("bomber"), trn = utype("transport");
    const int dst = utype("destroyer"), sub = utype("submarine"), crs = utype("cruiser");
    // Inside this test car is the carrier's index and hides the Lisp accessor car, so list code
    // does not belong in this function.
    const int car = utype("carrier"), town = utype("town"), city = utype("city");
    const int sea = ttype("sea"), plains = ttype("plains"), desert = ttype("desert");
    const int forest = ttype("forest"), hills = ttype("hills"), mountains = ttype("mountains");
    const int river = ttype("river"), road = ttype("road");
    const int fuel = mtype("fuel"), ammo = mtype("ammo");
    // The accessor calls run while the array is being filled, not in the loop, so the array must
    // stay below the load and the lookups. The text in what is the only thing that tells one
    // failed row from another.
    struct Case {
        const char *what;
        int value;
        int expected;
    };
    // Many pairs are chosen because their neighbours or their mirror image hold another value. The
    // road chance is 70 from city to town but 0 from town to city, and a cruiser's size is 4 in a
    // city but 99 in a town. Swapped arguments or values shifted by one column would therefore
    // show.
    const Case cases[] = {
        {"damage armor infantry", uu_damage(arm, inf), make_dice(1, 3, 2)},
        {"damage bomber city", uu_damage(bmb, city), make_dice(2, 3, 2)},
        {"damage infantry engineer", uu_damage(inf, eng), make_dice(1, 3, 1)},
        {"damage cruiser submarine", uu_damage(crs, sub), make_dice(1, 4, 3)},
        {"damage submarine carrier", uu_damage(sub, car), make_dice(1, 4, 3)},
        {"damage city fighter", uu_damage(city, ftr), make_dice(1, 2, 1)},
        {"damage town bomber", uu_damage(town, bmb), 1},
        {"hit fighter bomber", uu_hit(ftr, bmb), 60},
        {"hit infantry engineer", uu_hit(inf, eng), 60},
        {"hit armor armor", uu_hit(arm, arm), 50},
        {"hit fighter carrier", uu_hit(ftr, car), 25},
        {"hit bomber submarine", uu_hit(bmb, sub), 35},
        {"hit destroyer cruiser", uu_hit(dst, crs), 30},
        {"hit cruiser transport", uu_hit(crs, trn), 80},
        {"hit submarine town", uu_hit(sub, town), 0},
        {"hit city bomber", uu_hit(city, bmb), 35},
        {"hit town engineer", uu_hit(town, eng), 50},
        {"hit engineer infantry", uu_hit(eng, inf), 0},
        {"acp to attack bomber", uu_acp_to_attack(bmb, city), 3},
        {"acp to attack transport", uu_acp_to_attack(trn, dst), 0},
        {"acp to attack city", uu_acp_to_attack(city, inf), 0},
        {"acp to defend town", uu_acp_to_defend(arm, town), 0},
        {"acp to defend infantry", uu_acp_to_defend(arm, inf), 1},
        {"protection armor town", uu_protection(arm, town), 65},
        {"protection town fighter", uu_protection(town, ftr), 40},
        {"protection city destroyer", uu_protection(city, dst), 40},
        {"protection fighter carrier", uu_protection(ftr, car), 75},
        {"size cruiser city", uu_size(crs, city), 4},
        {"size cruiser town", uu_size(crs, town), 99},
        {"size bomber carrier", uu_size(bmb, car), 99},
        {"size fighter carrier", uu_size(ftr, car), 2},
        {"size armor transport", uu_size(arm, trn), 2},
        {"size bomber town", uu_size(bmb, town), 1},
        {"size town city", uu_size(town, city), 99},
        {"size in terrain city plains", ut_size(city, plains), 9},
        {"size in terrain destroyer hills", ut_size(dst, hills), 99},
        {"capacity-x town desert", ut_capacity_x(town, desert), 1},
        {"enter engineer hills", ut_mp_to_enter(eng, hills), 3},
        {"enter armor mountains", ut_mp_to_enter(arm, mountains), 99},
        {"enter armor forest", ut_mp_to_enter(arm, forest), 4},
        {"enter armor river", ut_mp_to_enter(arm, river), 2},
        {"enter infantry river", ut_mp_to_enter(inf, river), 1},
        {"enter fighter mountains", ut_mp_to_enter(ftr, mountains), 1},
        {"enter fighter river", ut_mp_to_enter(ftr, river), 0},
        {"enter transport plains", ut_mp_to_enter(trn, plains), 99},
        {"enter submarine sea", ut_mp_to_enter(sub, sea), 1},
        {"traverse infantry road", ut_mp_to_traverse(inf, road), 0},
        {"traverse fighter road", ut_mp_to_traverse(ftr, road), -1},
        {"traverse destroyer road", ut_mp_to_traverse(dst, road), -1},
        {"vanishes destroyer road", ut_vanishes_on(dst, road), 1},
        {"vanishes armor sea", ut_vanishes_on(arm, sea), 1},
        {"vanishes fighter sea", ut_vanishes_on(ftr, sea), 0},
        {"hp min fighter city", uu_hp_min(ftr, city), 1},
        {"hp min bomber infantry", uu_hp_min(bmb, inf), 0},
        {"deterioration road fuel", tm_supply_deterioration(road, fuel), 1},
        {"deterioration river ammo", tm_supply_deterioration(river, ammo), 2},
        {"deterioration mountains fuel", tm_supply_deterioration(mountains, fuel), 5},
        {"deterioration desert ammo", tm_supply_deterioration(desert, ammo), 3},
        {"interdiction at armor hills", ut_supply_interdiction_at(arm, hills), 8},
        {"interdiction next to city plains", ut_supply_interdiction_adjacent(city, plains), 4},
        {"interdiction at submarine sea", ut_supply_interdiction_at(sub, sea), 6},
        {"out threshold city fuel", um_supply_out_threshold(city, fuel), 30},
        {"out threshold town ammo", um_supply_out_threshold(town, ammo), 10},
        {"potential town ammo", um_supply_potential(town, ammo), 8},
        {"storage bomber fuel", um_storage_x(bmb, fuel), 24},
        {"storage carrier ammo", um_storage_x(car, ammo), 16},
        {"storage infantry fuel", um_storage_x(inf, fuel), 0},
        {"storage city fuel", um_storage_x(city, fuel), 300},
        {"production town fuel", um_base_production(town, fuel), 12},
        {"production city ammo", um_base_production(city, ammo), 15},
        {"starve bomber fuel", um_hp_per_starve(bmb, fuel), 200},
        {"consumption as occupant fighter", um_consumption_as_occupant(ftr, fuel), 0},
        {"consumption as occupant armor", um_consumption_as_occupant(arm, fuel), 100},
        {"fire consumption cruiser", um_consumption_per_fire(crs, ammo), 1},
        {"capture infantry city", uu_capture(inf, city), 40},
        {"capture armor town", uu_capture(arm, town), 40},
        {"capture engineer town", uu_capture(eng, town), 0},
        {"independent capture infantry town", uu_indep_capture(inf, town), 80},
        {"independent capture armor city", uu_indep_capture(arm, city), 50},
        {"acp to capture armor city", uu_acp_to_capture(arm, city), 2},
        {"escape armor bomber", uu_occ_escape(arm, bmb), 50},
        {"escape infantry armor", uu_occ_escape(inf, arm), 0},
        {"escape transport engineer", uu_occ_escape(trn, eng), 30},
        {"defend infantry river", ut_defend_terrain_effect(inf, river), 85},
        {"defend engineer mountains", ut_defend_terrain_effect(eng, mountains), 55},
        {"defend armor hills", ut_defend_terrain_effect(arm, hills), 85},
        {"defend armor mountains", ut_defend_terrain_effect(arm, mountains), 100},
        {"defend town hills", ut_defend_terrain_effect(town, hills), 80},
        {"favored city desert", ut_favored(city, desert), 20},
        {"favored town forest", ut_favored(town, forest), 50},
        {"favored infantry plains", ut_favored(inf, plains), 0},
        {"independent density city hills", ut_indep_density(city, hills), 15},
        {"independent density town desert", ut_indep_density(town, desert), 80},
        {"road into plains desert", tt_road_into_chance(plains, desert), 100},
        {"road into hills mountains", tt_road_into_chance(hills, mountains), 15},
        {"road into forest hills", tt_road_into_chance(forest, hills), 50},
        {"road into plains sea", tt_road_into_chance(plains, sea), 0},
        {"road city town", uu_road_chance(city, town), 70},
        {"road town city", uu_road_chance(town, city), 0},
        {"build town bomber", uu_acp_to_create(town, bmb), 0},
        {"build town fighter", uu_acp_to_build(town, ftr), 1},
        {"build city carrier", uu_acp_to_create(city, car), 1},
        {"build engineer town", uu_acp_to_create(eng, town), 0},
        {"repair city cruiser", uu_auto_repair(city, crs), 200},
        {"repair town destroyer", uu_auto_repair(town, dst), 0},
        {"repair carrier fighter", uu_auto_repair(car, ftr), 100},
        {"weapon height cruiser sea", ut_weapon_height(crs, sea), 400},
        {"withdraw submarine from bomber", uu_withdraw_per_attack(bmb, sub), 25},
        {"visibility submarine sea", ut_visibility(sub, sea), 30},
        {"people infantry hills", ut_people_surrender(inf, hills), 60},
        {"people armor sea", ut_people_surrender(arm, sea), 0},
        {"separation city city", uu_separation_min(city, city), 5},
        {"separation town city", uu_separation_min(town, city), 3},
    };
    // Failures here do not stop the loop, so a shifted clause shows all the rows it moved at once,
    // and the pattern tells which clause it was.
    for (const Case &c : cases)
        EXPECT_EQ(c.value, c.expected) << c.what;

    // Every damage that can follow a hit adds at least 1, since 0 would be
    // a miss.
    for (int a = 0; a < numutypes; ++a)
        for (int d = 0; d < numutypes; ++d)
            if (uu_hit(a, d) > 0) {
                // The cell is either a plain number or packed dice, and packed dice as a raw int
                // would pass the test whatever their addend. Town against bomber is a plain 1 and
                // city against fighter has dice with addend 1, so both just meet the limit.
                int damage = uu_damage(a, d);
                EXPECT_GE(is_dice(damage) ? dice_addend(damage) : damage, 1)
                    << utypes[a].name << " against " << utypes[d].name;
            }
}

// Unit properties by type: a row per type, so a slip in an add form or a
// type form shows as one wrong cell.
TEST_F(StandardModule, UnitProperties)
{
    load("standard");
    struct Row {
        const char *type;
        int hp, acp, free_mp, cp, vision, capacity, start_with, points, speed;
    };
    // The order of the rows does not matter, as each finds its index by name. The columns follow
    // the fields of Row, and all of them are ints, so swapping two would compile without
    // complaint.
    const Row rows[] = {
        {"infantry", 4, 2, 3, 5, 1, 0, 2, 0, 100},   {"armor", 6, 4, 2, 8, 1, 0, 1, 0, 100},
        {"engineer", 2, 2, 3, 5, 1, 0, 0, 0, 100},   {"fighter", 3, 8, 0, 8, 2, 0, 1, 0, 100},
        {"bomber", 4, 6, 0, 12, 2, 0, 0, 0, 100},    {"transport", 4, 3, 0, 8, 1, 8, 0, 0, 100},
        {"destroyer", 6, 4, 0, 10, 2, 0, 0, 0, 100}, {"submarine", 4, 3, 0, 10, 1, 0, 0, 0, 100},
        {"cruiser", 12, 3, 0, 20, 2, 0, 0, 0, 100},  {"carrier", 8, 3, 0, 16, 2, 8, 0, 0, 100},
        {"town", 10, 1, 0, 1, 2, 16, 1, 5, 0},       {"city", 20, 2, 0, 1, 3, 32, 1, 10, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.type);
        int u = utype(r.type);
        EXPECT_EQ(u_hp_max(u), r.hp);
        EXPECT_EQ(u_acp(u), r.acp);
        EXPECT_EQ(u_free_mp(u), r.free_mp);
        EXPECT_EQ(u_cp(u), r.cp);
        EXPECT_EQ(u_vision_range(u), r.vision);
        EXPECT_EQ(u_capacity(u), r.capacity);
        EXPECT_EQ(u_start_with(u), r.start_with);
        EXPECT_EQ(u_point_value(u), r.points);
        EXPECT_EQ(u_speed(u), r.speed);
        EXPECT_EQ(u_stack_order(u), 0);
        // Town and city are the last two types, so comparing indices is enough. A type added after
        // the city would count as a place here.
        bool place = u >= utype("town");
        // A type without a namer may give null, from which a std::string must not be built, so
        // null and empty are treated alike. With transport at index 5 and town at 10, types 5 to 9
        // expect ship names and types 0 to 4 none.
        EXPECT_EQ(u_namer(u) != nullptr ? std::string(u_namer(u)) : std::string(),
                  place ? "place-names" : (u >= utype("transport") ? "ship-names" : ""));
        EXPECT_EQ(u_acp_to_disband(u), place ? 0 : 1);
        // Leaves eight attackers. Engineers, transports and places cannot gain experience, which
        // fits the tables in SpotValues, where the engineer's hit chance against infantry and the
        // attack cost of transport and city are 0.
        bool attacks = std::string(r.type) != "engineer" && std::string(r.type) != "transport" && !place;
        EXPECT_EQ(u_cxp_max(u), attacks ? 10 : 0);
    }
    // From here on come properties set for a few types only, tested singly instead of as columns
    // of mostly equal values. Where town and city differ, both are read, so a value given to the
    // wrong one shows.
    EXPECT_EQ(u_indep_near_start(utype("town")), 1);
    EXPECT_EQ(u_indep_near_start(utype("city")), 0);
    EXPECT_EQ(u_range(utype("cruiser")), 2);
    EXPECT_EQ(u_acp_to_fire(utype("cruiser")), 2);
    EXPECT_EQ(u_ai_war_garrison(utype("city")), 2);
    EXPECT_EQ(u_ai_peace_garrison(utype("city")), 1);
    EXPECT_EQ(u_ai_war_garrison(utype("town")), 1);
    EXPECT_EQ(u_ai_peace_garrison(utype("town")), 0);
    EXPECT_EQ(u_hp_recovery(utype("infantry")), 25);
    EXPECT_EQ(u_hp_recovery(utype("city")), 200);
    EXPECT_EQ(u_seen_radius(utype("city")), 4);
    EXPECT_EQ(u_see_terrain_captured(utype("town")), 25);
}

// The terrain table of the design, row by row; the windows of the cell
// types leave no altitude and wetness uncovered.
TEST_F(StandardModule, TerrainProperties)
{
    load("standard");
    struct Row {
        const char *type;
        int alt_min, alt_max, wet_min, wet_max, elev_min, elev_max, people, river;
    };
    // At altitudes 49 to 82 the wetness ranges meet without a gap: desert to 18, plains from 19 to
    // 72, forest from 73. Above that the ranges overlap on purpose of the lookup order, so
    // changing one limit can open a gap or hand cells to another type; the loop below finds the
    // gaps.
    const Row rows[] = {
        {"sea", 0, 48, 0, 100, 0, 0, 0, 0},           {"plains", 49, 82, 19, 72, 10, 200, 100, 0},
        {"desert", 49, 84, 0, 18, 10, 250, 80, 0},    {"forest", 49, 88, 73, 100, 10, 300, 90, 80},
        {"hills", 83, 95, 0, 100, 250, 800, 90, 250}, {"mountains", 96, 100, 0, 100, 800, 2500, 60, 600},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.type);
        int t = ttype(r.type);
        EXPECT_EQ(t_alt_min(t), r.alt_min);
        EXPECT_EQ(t_alt_max(t), r.alt_max);
        EXPECT_EQ(t_wet_min(t), r.wet_min);
        EXPECT_EQ(t_wet_max(t), r.wet_max);
        EXPECT_EQ(t_elev_min(t), r.elev_min);
        EXPECT_EQ(t_elev_max(t), r.elev_max);
        EXPECT_EQ(t_country_people(t), r.people);
        EXPECT_EQ(t_river_chance(t), r.river);
        EXPECT_EQ(t_capacity(t), 8);
        EXPECT_EQ(t_liquid(t), t == ttype("sea") ? 1 : 0);
    }
    // The first matching cell type wins; every percentile pair finds one.
    for (int alt = 0; alt <= 100; ++alt)
        for (int wet = 0; wet <= 100; ++wet) {
            // Ends at the first match, as the order decides overlaps. Altitude 85 with wetness 80
            // fits both forest, which reaches 88, and hills, which begin at 83, and goes to
            // forest. At altitude 83 with wetness 50 plains have ended at 82, so hills take it.
            bool found = false;
            for (int t = 0; t < numcelltypes && !found; ++t)
                found = alt >= t_alt_min(t) && alt <= t_alt_max(t) && wet >= t_wet_min(t)
                        && wet <= t_wet_max(t);
            EXPECT_TRUE(found) << alt << " " << wet;
        }
    EXPECT_EQ(t_thickness(ttype("forest")), 20);
    EXPECT_EQ(g_edge_terrain(), ttype("sea"));
}

TEST_F(StandardModule, FourVariantsInOrder)
{
    load("standard");
    // The three values are the variant's defaults; for the world size they are width, height and
    // circumference.
    struct Expected {
        const char *id, *name;
        int values[3];
    };
    const Expected expected[] = {
        {"world-size", "World Size", {60, 30, 360}},
        {"world-seen", "World Seen", {0, 0, 0}},
        {"see-all", "See All", {0, 0, 0}},
        {"active-independents", "Active Independents", {0, 0, 0}},
    };
    const a_variant *v = mainmodule->variants;
    // Fatal, as the loop dereferences the pointer at once.
    ASSERT_NE(v, nullptr);
    for (const Expected &e : expected) {
        // Tested before the id is read as a string, because the closing entry has lispnil there. A
        // list that is too short stops here with the name of the first variant it lacks.
        ASSERT_NE(v->id, lispnil) << "missing " << e.id;
        EXPECT_STREQ(c_string(v->id), e.id);
        EXPECT_STREQ(v->name, e.name);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(v->newvalues[i], e.values[i]) << e.id << " " << i;
        // The text compared with is the placeholder for a variant that brings no help of its own,
        // so each of the four must have some.
        EXPECT_STRNE(v->help, "(No help is available.)") << e.id;
        ++v;
    }
    // After four steps the pointer stands on the closing entry. This is what catches a fifth
    // variant, which the loop alone would not notice.
    EXPECT_EQ(v->id, lispnil);
    // Entries 1 and 2 are world-seen and see-all, whose places the loop has just confirmed. Their
    // full text matters because the command-line test looks for the same sentences in the help
    // output.
    EXPECT_STREQ(mainmodule->variants[1].help,
                 "If set, world's terrain will be seen at start of game.");
    EXPECT_STREQ(mainmodule->variants[2].help,
                 "If set, everything in the game is seen all the time.");
    // Applied with their defaults: independents have no machine player and
    // nothing is seen.
    do_module_variants(mainmodule, lispnil, 1);
    // Read after the variants are applied, so these are the results of their defaults and not just
    // of loading the module.
    EXPECT_EQ(g_indepside_has_ai(), 0);
    EXPECT_EQ(g_see_all(), 0);
    EXPECT_EQ(g_terrain_seen(), 0);
    EXPECT_EQ(area.width, 60);
    EXPECT_EQ(area.height, 30);
}

// The variants from the command line, through the start-up in a process
// of its own whose library is lib/.
TEST_F(StandardModule, VariantsFromTheCommandLine)
{
    pelko_test::ChildSettings settings;
    settings.environment = {{"ZODUVEVO", nullptr}};
    // The settings keep only a pointer to the characters, so this string must outlive every run
    // below and must not be changed in between.
    std::string lib = lib_dir();
    settings.environment.back().second = lib.c_str();

    pelko_test::ChildRun help = pelko_test::run_startup({"pelko", "-g", "standard", "-vhelp"}, settings);
    EXPECT_EQ(help.status, 0) << help.err;
    // Each search gives a position in the help text, used twice: to show that the line is there,
    // and below to compare the order of the lines.
    size_t m = help.out.find("-M wid[xhgt][Wcircumf]\tset world size (default 60x30W360)");
    size_t v = help.out.find("-v\t\t\tIf set, world's terrain will be seen at start of game. (default");
    size_t big_v = help.out.find("-V\t\t\tIf set, everything in the game is seen all the time.");
    size_t active = help.out.find("-vactive-independents[=value]\tIf set, the free towns");
    EXPECT_NE(m, std::string::npos) << help.out;
    EXPECT_NE(v, std::string::npos) << help.out;
    EXPECT_NE(big_v, std::string::npos) << help.out;
    EXPECT_NE(active, std::string::npos) << help.out;
    // The order is that of the variants in the module. The checks against npos are needed beside
    // it: npos is the largest value there is, so a missing last line would still satisfy big_v <
    // active.
    EXPECT_TRUE(m < v && v < big_v && big_v < active) << help.out;

    struct Case {
        std::vector<std::string> args;
        std::string expected;  // width height circumference wraps indepside-has-ai see-all
    };
    // The world wraps only where the width equals the circumference: 90 and 90 give 1, while 60 of
    // 360 and 80 with 0 give 0. The first case passes no option and so fixes the defaults that the
    // others depart from by one setting each.
    const Case cases[] = {
        {{}, "60 30 360 0 0 0"},
        // Without "W" the circumference is set to 0, as the option leaves it.
        {{"-M", "80x40"}, "80 40 0 0 0 0"},
        {{"-M", "90x45W90"}, "90 45 90 1 0 0"},
        {{"-vactive-independents"}, "60 30 360 0 1 0"},
        {{"-V"}, "60 30 360 0 0 1"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = {"pelko", "-g", "standard"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Names the case by its last argument. For the case without options that is the game's
        // name, standard.
        SCOPED_TRACE(args.back());
        // The function runs in the child, where the start-up has set the globals; the parent's own
        // area and world are untouched, so the values can only come back as printed text.
        pelko_test::ChildRun run = pelko_test::run_startup(args, settings, [] {
            printf("%d %d %d %d %d %d\n", area.width, area.height, world.circumference, area.xwrap,
                   g_indepside_has_ai(), g_see_all());
            // Reports go to the same output as the six numbers. The exact comparison below expects
            // a single line, so any report makes the case fail and shows its text.
            for (const headless::Report &report : headless::reports())
                printf("report %s\n", report.text.c_str());
        });
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.expected + "\n");
        EXPECT_EQ(run.warnings, "");
    }
}

// A name from a namer, as text.
std::string name_from(const char *namer)
{
    // An unknown namer fails the test without ending it and gives an empty name. Callers that need
    // a name must check for that themselves, as the sampling loop does.
    a_obj *value = modtest::value_of(namer);
    EXPECT_NE(value, nullptr) << namer;
    return value != nullptr ? run_namer(value) : std::string();
}

// Compares letters without regard to case, so a capital followed by the same small letter counts.
// Two different vowels in a row are allowed, and y is not taken as a vowel.
bool has_doubled_vowel(const std::string &name)
{
    // Written as i + 1 < size so that an empty name, whose size is unsigned, gives no steps and
    // the result false.
    for (size_t i = 0; i + 1 < name.size(); ++i)
        if (strchr("aeiou", tolower(static_cast<unsigned char>(name[i]))) != nullptr
            && tolower(static_cast<unsigned char>(name[i])) == tolower(static_cast<unsigned char>(name[i + 1])))
            return true;
    return false;
}

TEST_F(StandardModule, NamersMakeCapitalisedNames)
{
    load("standard");
    // A fixed seed makes the sampled names, and with them the counts compared below, the same on
    // every run.
    init_xrandom(12);
    std::vector<std::string> namers;
    // The list may be null instead of an empty Lisp list, so both ends are tested for.
    for (a_obj *rest = namerlist; rest != nullptr && consp(rest); rest = cdr(rest)) {
        ASSERT_TRUE(pointerp(car(rest)));
        namers.push_back(c_string(car(rest)->v.ptr.name));
    }
    // Compared as a whole, so an extra namer, a missing one and a changed order all fail.
    const std::vector<std::string> expected = {
        "place-names", "ship-names",  "spare-names", "island-names", "continent-names", "lake-names",
        "sea-names",   "peak-names",  "range-names", "waste-names",  "wood-names"};
    EXPECT_EQ(namers, expected);

    // Grammar names: capitalised, no signal texts, never a doubled vowel in
    // a place name; some place names are one word, some two.
    for (const std::string &namer : expected) {
        // The ship names come from a list that is used up as it is drawn from, and the part after
        // this loop needs it full. Drawing even one name here would bring the spare names in too
        // early there.
        if (namer == "ship-names")
            continue;
        SCOPED_TRACE(namer);
        std::set<std::string> seen;
        int one_word = 0;
        for (int i = 0; i < 200; ++i) {
            std::string name = name_from(namer.c_str());
            ASSERT_FALSE(name.empty());
            EXPECT_EQ(name.find('?'), std::string::npos) << name;
            EXPECT_TRUE(isupper(static_cast<unsigned char>(name[0]))) << name;
            if (namer == "place-names") {
                EXPECT_FALSE(has_doubled_vowel(name)) << name;
            }
            // Adds 1 for a name without a space.
            one_word += name.find(' ') == std::string::npos;
            seen.insert(name);
        }
        EXPECT_GT(seen.size(), 40u) << "too few different names";
        if (namer == "place-names") {
            // Of 200 names more than half must be a single word, yet not all of them, so both
            // forms of the grammar have to turn up.
            EXPECT_GT(one_word, 100);
            EXPECT_LT(one_word, 200);
        }
    }
    // The ship list hands out about fifty different names, then the spare
    // grammar takes over.
    std::set<std::string> ships;
    // Exactly as many draws as the list has names. Any repeat would leave the set smaller than 50.
    for (int i = 0; i < 50; ++i) {
        std::string name = name_from("ship-names");
        EXPECT_TRUE(isupper(static_cast<unsigned char>(name[0]))) << name;
        ships.insert(name);
    }
    EXPECT_EQ(ships.size(), 50u);
    // The 51st draw, made with the list empty. It must be a proper name that is not among the 50,
    // which shows that it came from the spare grammar and not from starting the list again.
    std::string spare = name_from("ship-names");
    EXPECT_EQ(ships.count(spare), 0u) << spare;
    EXPECT_EQ(spare.find('?'), std::string::npos) << spare;
    EXPECT_TRUE(isupper(static_cast<unsigned char>(spare[0]))) << spare;
    EXPECT_EQ(report_lines(), "");
}

// The side names: about fifty different country names, each ending in a
// consonant (the noun adds "ian") and none a colour a side may get.
TEST_F(StandardModule, SideNamesForTenSides)
{
    load("standard");
    // The side names are not there after the game's load. They are bound once the first side asks
    // for a name, which is why the same symbol is tested again further down.
    EXPECT_EQ(modtest::value_of("default-side-names"), nullptr);
    // The first side made is the independents'.
    for (int i = 0; i <= 10; ++i)
        create_side();
    init_xrandom(3);
    std::vector<std::string> names;
    // Eleven sides were made, numbered from 0, and starting at 1 leaves out the independents, so
    // ten names are expected.
    for (a_side *side = side_n(1); side != nullptr; side = side->next) {
        make_up_side_name(side);
        ASSERT_NE(side->name, nullptr);
        names.push_back(side->name);
        EXPECT_EQ(std::string(side->noun), names.back() + "ian");
    }
    EXPECT_EQ(names.size(), 10u);
    // A set drops duplicates, so ten entries mean that no two sides share a name.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 10u);
    ASSERT_NE(modtest::value_of("default-side-names"), nullptr);

    // The list itself, read from its namer.
    a_obj *method = reinterpret_cast<a_obj *>(pointer_data(modtest::value_of("default-side-names")));
    // The namer holds a method as a list: the word random first, then the names it can still give
    // out.
    ASSERT_TRUE(consp(method));
    EXPECT_STREQ(c_string(car(method)), "random");
    // Starts with the ten names already given, since a name is taken off the list when it is used.
    // A name that was given out but left on the list would show up twice and fail the test for
    // duplicates below.
    std::vector<std::string> all = names;
    for (a_obj *rest = cdr(method); consp(rest); rest = cdr(rest))
        all.push_back(c_string(car(rest)));
    // Counts given and remaining names together, so with ten given the list must still hold
    // between 35 and 50.
    EXPECT_GE(all.size(), 45u);
    EXPECT_LE(all.size(), 60u);
    const std::set<std::string> colours = {
        "lemon-chiffon", "blue", "red", "yellow", "green", "dark-orange", "deep-pink", "cyan",
        "purple", "tomato", "violet", "dodger-blue", "light-sea-green", "rosy-brown", "slate-blue",
        "firebrick", "black", "white"};
    std::set<std::string> distinct;
    for (const std::string &name : all) {
        // Fatal, because back() on an empty string is undefined.
        ASSERT_FALSE(name.empty());
        // Counts y as a vowel, in either case, unlike the doubled-vowel test for place names. The
        // next line adds that the last character is a letter at all, which a digit or hyphen would
        // otherwise pass.
        EXPECT_EQ(strchr("aeiouyAEIOUY", name.back()), nullptr) << name;
        EXPECT_TRUE(isalpha(static_cast<unsigned char>(name.back()))) << name;
        std::string lower = name;
        for (char &c : lower)
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        // The colours are written in small letters and the names are capitalised, so the
        // comparison needs the lowered copy.
        EXPECT_EQ(colours.count(lower), 0u) << name;
        EXPECT_TRUE(distinct.insert(name).second) << name << " twice";
    }
    EXPECT_EQ(report_lines(), "");
}

// With no game named, the start-up finds the standard game in the library
// and the launch reaches the first turn; it is also the default game's
// text, not the fixture's.
TEST_F(StandardModule, DefaultGameReachesTheFirstTurn)
{
    // The environment is the only hint the start-up gets about where games are, as the arguments
    // name none.
    pelko_test::ChildSettings settings;
    std::string lib = lib_dir();
    settings.environment = {{"ZODUVEVO", lib.c_str()}};
    pelko_test::ChildRun run = pelko_test::run_startup(
        {"pelko", "-R", "4", "-r", "bench,mplayer@headless", ",mplayer"}, settings, [] {
            // Printed before the launch, so that a launch that fails still leaves the name of the
            // module it tried in the output.
            printf("module %s types %d\n", mainmodule->name, numutypes);
            int launched = headless::launch_game();
            printf("launched %d turn %d sides %d\n", launched, g_turn(), numsides);
            // Aircraft follow their own doctrine; other units the default.
            a_side *side = side_n(1);
            // Fighter and bomber come first and infantry last, because the parent cuts the output
            // at the word infantry and compares what stands before it exactly.
            for (int u : {3, 4, 0}) {
                // A side without doctrines, or a type without one, prints no line. The child then
                // ends normally and the missing line fails the comparison in the parent.
                const a_doctrine *d = side->doctrines != nullptr ? side->doctrines[u] : nullptr;
                if (d != nullptr)
                    printf("%s %d %d %d\n", utypes[u].name, d->resupply_percent,
                           d->rearm_percent, d->repair_percent);
            }
            for (const headless::Report &report : headless::reports())
                printf("report %s\n", report.text.c_str());
        });
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.out.substr(0, run.out.find("infantry")),
              "module standard types 12\nlaunched 1 turn 1 sides 2\nfighter 60 25 50\n"
              "bomber 60 25 50\n");
    // Needed beside the comparison above: without the word, find gives npos, substr returns the
    // whole output, and the comparison could pass with no infantry line at all.
    EXPECT_NE(run.out.find("infantry"), std::string::npos) << run.out;
    // Infantry must have a doctrine that differs from the aircraft's 60 25 50. If all units shared
    // one doctrine, the two aircraft lines alone would not reveal it.
    EXPECT_EQ(run.out.find("infantry 60 25 50"), std::string::npos) << run.out;
    EXPECT_EQ(run.warnings, "");
}

}  // namespace
