// Saved games read back give the same game.  A rich game (the module
// roundtrip.g and the run-time state the tests add: views, dead units,
// weather that varies, scores) is written; a separate process (the
// round-trip driver) reads the save, takes it through the same start-up
// steps and writes it again under the same file name in another directory.
// The two texts must be the same byte for byte, and the canonical dumps of
// the two games the same line for line.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "ai/ai.h"
#include "core/generic.h"
#include "core/limits.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "gdl/write.h"
#include "headless/frontend.h"
#include "plans/plan.h"
#include "setup/init.h"
#include "tests/support/engine.h"
#include "tests/support/roundtrip.h"
#include "tests/support/state_dump.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"
#include "tests/support/view_layers.h"
#include "world/history.h"
#include "world/score.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

namespace fs = std::filesystem;

std::string fixture_lib() { return std::string(PELKO_TEST_DATA_DIR) + "/lib"; }

std::string joined_reports()
{
    std::string all;
    for (const auto &r : headless::reports())
        all += r.text + "\n";
    return all;
}

using pelko_test::first_difference;
using pelko_test::read_in_fresh_process;
using pelko_test::reread;

// A value that varies from cell to cell and from layer to layer.
int varied(int x, int y, int k, int span)
{
    return static_cast<int>((static_cast<int64_t>(x) * 7 + y * 13 + k * 5 + x * y) % span);
}

// Every side's view layers filled with values that vary, as a game in play
// has them before its units take their places (and look around them).
void fill_view_layers()
{
    int k = 0;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (side == indepside)
            continue;
        init_view(side);
        pelko_test::make_kept_view_layers(side);
        ++k;
        auto fill = [&](auto *layer, int span, int offset) {
            if (layer == nullptr)
                return;
            ++k;
            for (int y = 0; y < area.height; ++y)
                for (int x = 0; x < area.width; ++x)
                    if (in_area(x, y))
                        layer[cell_index(x, y)] =
                            static_cast<std::remove_reference_t<decltype(*layer)>>(
                                varied(x, y, k, span) + offset);
        };
        // The terrain view holds the terrain type + 1, or 0 where the side
        // has not looked.
        if (side->terrain_view != nullptr)
            for (int y = 0; y < area.height; ++y)
                for (int x = 0; x < area.width; ++x)
                    if (in_area(x, y) && varied(x, y, side->id, 3) != 0)
                        side->terrain_view[cell_index(x, y)] =
                            static_cast<uint8_t>(terrain_at(x, y) + 1);
        fill(side->terrain_view_dates, 4, 0);
        for (int t = 0; t < numttypes; ++t)
            if (side->aux_terrain_view != nullptr)
                fill(side->aux_terrain_view[t], 64, 0);
        for (int m = 0; m < nummtypes; ++m) {
            if (side->material_view != nullptr)
                fill(side->material_view[m], 40, 0);
            if (side->material_view_dates != nullptr)
                fill(side->material_view_dates[m], 4, 0);
        }
        fill(side->temperature_view, 70, -30);
        fill(side->temperature_view_dates, 4, 0);
        fill(side->cloud_view, 12, 0);
        fill(side->cloud_bottom_view, 900, 100);
        fill(side->cloud_height_view, 300, 20);
        fill(side->cloud_view_dates, 4, 0);
        fill(side->wind_view, 50, 0);
        fill(side->wind_view_dates, 4, 0);
    }
}

// What a game gains in play and a module does not hold: views of units, a
// dead unit, scores.
void add_run_time_state()
{
    // Views of units of other sides, one of them under a name with blanks,
    // parentheses and quotes, and two in one cell.
    a_side *reds = side_n(1);
    a_side *blues = side_n(2);
    for (int id : {40, 41, 42, 50, 60})
        add_unit_view(reds, unit_with_id(id));
    for (int id : {30, 31, 33, 32, 60})
        add_unit_view(blues, unit_with_id(id));
    // A dead unit is not saved.
    kill_unit(unit_with_id(42), H_UNIT_KILLED);
    // Scores kept by the numeric keeper.
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side->scores != nullptr)
            side->scores[0] = static_cast<int16_t>(10 * side->id + 3);
    // Past 9.1 hours a side's used time no longer fits 16 bits.
    blues->total_time_used = 40000 + 1234;
}

class RoundTrip : public pelko_test::EngineTest {
  protected:
    // Writes the game at path, reads it back in the driver (outdir, and
    // cwd and home as read_in_fresh_process takes them) and checks that
    // the second text and the state read equal the first.
    static void expect_same_game_read_back(const std::string &path, const std::string &outdir,
                                           const std::string &cwd = "",
                                           const std::string &home = "",
                                           bool history = false)
    {
        headless::clear();
        ASSERT_EQ(write_game_state_sections(path.c_str()), 1);
        EXPECT_EQ(joined_reports(), "");
        std::string wrote = pelko_test::read_file(path);
        std::string dumped = pelko_test::dump_game_state();
        reread r = read_in_fresh_process(path, outdir, cwd, home, history);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.reports, "");
        EXPECT_EQ(first_difference(wrote, r.text), "");
        EXPECT_TRUE(wrote == r.text);
        EXPECT_EQ(first_difference(dumped, r.dump), "");
        EXPECT_TRUE(dumped == r.dump);
    }

    // Loads the module from the fixture library as the main module and
    // takes it through the start-up steps.
    // With views set, the sides' views are made and filled first, once the
    // world's weather is known, so that the units see around them as they
    // take their places, as they do in the game that reads the save.
    // With history set the history log is started before the module is
    // read, as the game's start-up has it.
    static void load_main_module(const char *name, bool views = false, bool history = false)
    {
        pelko_test::start_fresh_game(fixture_lib());
        if (history)
            init_history();
        mainmodule = get_game_module(name);
        load_game_module(mainmodule, 1);
        if (views) {
            calculate_world_globals();
            fill_view_layers();
        }
        pelko_test::start_up_loaded_game();
    }
};

// The fixture reads without a single warning, and what it sets is there.
TEST_F(RoundTrip, FixtureReadsCleanly)
{
    load_main_module("roundtrip");
    EXPECT_EQ(joined_reports(), "");
    EXPECT_EQ(numutypes, 5);
    EXPECT_EQ(nummtypes, 2);
    EXPECT_EQ(numttypes, 7);
    EXPECT_EQ(numatypes, 2);
    EXPECT_EQ(numsides, 3);
    EXPECT_EQ(area.width, 20);
    EXPECT_EQ(area.height, 8);
    ASSERT_NE(unit_with_id(31), nullptr);
    ASSERT_NE(unit_with_id(33), nullptr);
    EXPECT_EQ(unit_with_id(33)->transport, unit_with_id(31));
    EXPECT_EQ(unit_with_id(31)->x, 6);
    EXPECT_EQ(unit_with_id(31)->y, 3);
    // A goal names a unit id beyond 16 bits.
    ASSERT_NE(unit_with_id(31)->plan, nullptr);
    ASSERT_NE(unit_with_id(31)->plan->goal, nullptr);
    EXPECT_EQ(unit_with_id(31)->plan->goal->args[0], 40000);
}

// The dump shows a change of any one field of any kind of record, so equal
// dumps do mean equal games.
TEST_F(RoundTrip, DumpShowsEveryKindOfChange)
{
    load_main_module("roundtrip", true);
    add_run_time_state();
    ASSERT_EQ(joined_reports(), "");
    a_side *reds = side_n(1);
    a_unit *brave = unit_with_id(30);
    ASSERT_NE(reds, nullptr);
    ASSERT_NE(brave, nullptr);
    ASSERT_NE(brave->plan, nullptr);
    ASSERT_NE(brave->plan->tasks, nullptr);
    ASSERT_NE(reds->temperature_view, nullptr);
    ASSERT_NE(reds->orders, nullptr);
    ASSERT_NE(history, nullptr);
    ASSERT_NE(past_unit_list, nullptr);
    ASSERT_NE(featurelist, nullptr);
    ASSERT_NE(doctrine_list, nullptr);
    ASSERT_NE(playerlist, nullptr);
    ASSERT_NE(scorekeepers, nullptr);
    ASSERT_NE(mainmodule, nullptr);
    struct change {
        const char *what;
        std::function<void()> apply;
    };
    const change changes[] = {
        {"module notes", [] { mainmodule->notes = lispnil; }},
        {"unit type property", [] { utypes[0].hp_max = 9; }},
        {"table cell", [] { pelko_test::set_table("hit-chance", 0, 0, 61); }},
        {"global", [] { set_g_last_turn(121); }},
        {"scorekeeper", [] { scorekeepers->triggered = 7; }},
        {"world", [] { world.axial_tilt = 11; }},
        {"area property", [] { area.cell_width = 51; }},
        {"terrain cell", [] { set_terrain_at(9, 4, 3); }},
        {"auxiliary terrain cell", [] { set_aux_terrain_at(9, 4, 6, 2); }},
        {"wind cell", [] { set_raw_wind_at(9, 4, 17); }},
        {"user cell", [] { set_user_at(9, 4, 30); }},
        {"feature name", [] { featurelist->name = "Other"; }},
        {"doctrine", [] { doctrine_list->locked = 0; }},
        {"side name", [reds] { reds->name = "Rouges"; }},
        {"side trust", [reds] { reds->trusts[3] = 1; }},
        {"standing order", [reds] { reds->orders->a1 = 11; }},
        {"side view cell", [reds] { reds->temperature_view[cell_index(9, 4)] += 1; }},
        {"unit view", [reds] { unit_view_with_id(reds, 40)->date += 1; }},
        {"player", [] { playerlist->display_name = ":1"; }},
        {"unit hp", [brave] { brave->hp = 1; }},
        {"unit supply", [brave] { brave->supply[1] = 9; }},
        {"unit action", [brave] { brave->act->nextaction.args[0] = 7; }},
        {"plan flag", [brave] { brave->plan->reserve = 0; }},
        {"task", [brave] { brave->plan->tasks->args[1] = 4; }},
        {"goal", [brave] { brave->plan->goal->tf = 0; }},
        {"past unit", [] { past_unit_list->z = 0; }},
        {"event", [] { history->next->start_date = 1; }},
        {"namer", [] { namerlist = cdr(namerlist); }},
    };
    for (const change &c : changes) {
        std::string before = pelko_test::dump_game_state();
        c.apply();
        EXPECT_NE(pelko_test::dump_game_state(), before) << c.what;
    }
}

}  // namespace

namespace {

// The rich game written, read back in another process and written again
// gives the same text and the same state.
TEST_F(RoundTrip, RichGameReadsBackTheSame)
{
    pelko_test::TempDir dir;
    fs::create_directories(dir.file("first"));
    fs::create_directories(dir.file("second"));
    load_main_module("roundtrip", true);
    ASSERT_EQ(joined_reports(), "");
    add_run_time_state();
    std::string save = dir.file("first/rich-save.g");
    expect_same_game_read_back(save, dir.file("second"));
    // The save holds every kind of form the fixture was made to exercise,
    // so the comparison above did cover them.
    std::string text = pelko_test::read_file(save);
    for (const char *part :
         {"(game-module \"roundtrip\"", "(unit-type |big gun|", "(material-type fuel",
          "(terrain-type snow", "(advance-type wheel", "(table damage", "(table unit-storage-x",
          "(set synthesis-methods '", "(scorekeeper 2", "(world 40",
          "(area (terrain\n  (by-name", "(area (aux-terrain river", "(area (aux-terrain snow",
          "(area (features", "(area (elevations\n  (xform 1 -50)", "(area (people-sides",
          "(area (control-sides", "(area (material food", "(area (temperatures",
          "(area (clouds", "(area (cloud-bottoms", "(area (cloud-heights", "(area (winds", "(area (user",
          "(doctrine careful", "(doctrine 5", "(side 1 reds", "(independent-units",
          "(side 1 (aux-terrain-view road", "(side 1 (material-view food",
          "(side 1 (material-view-dates food", "(side 2 (temperature-view",
          "(side 2 (cloud-bottom-view", "(side 3 (wind-view-dates", "(side 1 (unit-views",
          "\"Gun (North) \\\"x\\\"\"", "(player 1", "(unit world", "(in 31)", "(plan Offensive",
          "(tasks", "(formation", "(goal 1 1 occupy 40000)", "(infantry -8 -3 blues", "(exu -2", "(evt ", "(namer gunners",
          "(game-module (notes", "(game-module (instructions", "(game-module (design-notes"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    // The dead unit is gone.
    EXPECT_EQ(text.find("(# 42)"), std::string::npos);
}

// The number of past units in the list.
int past_unit_count()
{
    int n = 0;
    for (a_pastunit *p = past_unit_list; p != nullptr; p = p->next)
        ++n;
    return n;
}

// With the history log started before anything is read, as the game's
// start-up has it, reading the named units of the module and of the save
// makes no past unit: the save holds the fixture's two past units and the
// dead unit's, and reads back to the same.
TEST_F(RoundTrip, RichGameReadsBackTheSameWithTheHistoryStarted)
{
    pelko_test::TempDir dir;
    fs::create_directories(dir.file("first"));
    fs::create_directories(dir.file("second"));
    load_main_module("roundtrip", true, true);
    ASSERT_EQ(joined_reports(), "");
    EXPECT_EQ(past_unit_count(), 2);
    add_run_time_state();
    ASSERT_EQ(past_unit_count(), 3);
    std::string save = dir.file("first/history-save.g");
    expect_same_game_read_back(save, dir.file("second"), "", "", true);
    std::string text = pelko_test::read_file(save);
    size_t exus = 0;
    for (size_t at = text.find("(exu "); at != std::string::npos; at = text.find("(exu ", at + 1))
        ++exus;
    EXPECT_EQ(exus, 3u);
}

// A value nested as deep as the printer writes whole, kept in a global, is
// written inside (set NAME 'VALUE) and must still be read back whole, and
// everything after it in the save with it.
TEST_F(RoundTrip, AGlobalNestedToThePrintersDepthReadsBack)
{
    pelko_test::TempDir dir;
    fs::create_directories(dir.file("first"));
    fs::create_directories(dir.file("second"));
    load_main_module("roundtrip");
    ASSERT_EQ(joined_reports(), "");
    a_obj *value = new_string(copy_game_text("deep"));
    for (int i = 0; i < max_value_depth; ++i)
        value = cons(value, lispnil);
    set_g_action_movies(value);
    std::string save = dir.file("first/deep-save.g");
    expect_same_game_read_back(save, dir.file("second"));
    EXPECT_NE(pelko_test::read_file(save).find("(set action-movies '" +
                                               std::string(max_value_depth, '(') + "\"deep\""),
              std::string::npos);
}

// A complete unit made in play has the points of a fresh action state,
// below its type's least; reading a save gives such a unit a turn's
// points, so the save says so and a second save is the same.
TEST_F(RoundTrip, FreshActionPointsReadBackAsWritten)
{
    pelko_test::TempDir dir;
    fs::create_directories(dir.file("first"));
    fs::create_directories(dir.file("second"));
    load_main_module("roundtrip");
    ASSERT_EQ(joined_reports(), "");
    a_unit *unit = create_unit(utype_from_name("infantry"), 1);
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(unit->act, nullptr);
    ASSERT_LT(unit->act->acp, u_acp_min(unit->type));
    set_unit_side(unit, side_n(1));
    set_unit_origside(unit, side_n(1));
    enter_cell(unit, 12, 5);
    ASSERT_EQ(unit->x, 12);
    int id = unit->id;
    std::string save = dir.file("first/fresh-save.g");
    headless::clear();
    ASSERT_EQ(write_game_state_sections(save.c_str()), 1);
    std::string wrote = pelko_test::read_file(save);
    // The game read back holds the unit with a turn's points.
    unit->act->acp = unit->act->initacp = static_cast<int16_t>(u_acp(unit->type));
    std::string full = pelko_test::dump_game_state();
    reread r = read_in_fresh_process(save, dir.file("second"));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.reports, "");
    EXPECT_EQ(first_difference(wrote, r.text), "");
    EXPECT_TRUE(wrote == r.text);
    EXPECT_EQ(first_difference(full, r.dump), "");
    EXPECT_NE(wrote.find("(# " + std::to_string(id) + ")"), std::string::npos);
}

// A game whose sides have no unit at all.
TEST_F(RoundTrip, GameWithoutUnitsReadsBackTheSame)
{
    pelko_test::TempDir dir;
    fs::create_directories(dir.file("lib"));
    fs::create_directories(dir.file("first"));
    fs::create_directories(dir.file("second"));
    dir.write("lib/empty-game.g",
              "(unit-type soldier (hp-max 2))\n"
              "(terrain-type plains)\n"
              "(area 8 6)\n"
              "(area (terrain \"8a\"))\n"
              "(side 1 (name \"Lonely\"))\n"
              "(side 2 (name \"Empty \\\"Two\\\"\"))\n");
    pelko_test::start_fresh_game(dir.file("lib"));
    mainmodule = get_game_module("empty-game");
    load_game_module(mainmodule, 1);
    pelko_test::start_up_loaded_game();
    ASSERT_EQ(joined_reports(), "");
    ASSERT_EQ(numsides, 2);
    ASSERT_EQ(numliveunits, 0);
    expect_same_game_read_back(dir.file("first/empty.g"), dir.file("second"));
}

// A save kept outside the current directory, the home directory and every
// library directory is found by its full file name, and nothing of the
// same name in those directories is read instead.
TEST_F(RoundTrip, SaveElsewhereReadsBackByItsFileName)
{
    pelko_test::TempDir dir;
    for (const char *sub : {"far/away/place", "cwd", "home", "second"})
        fs::create_directories(dir.file(sub));
    const char *decoy = "(game-module \"decoy\")\n(unit-type decoy)\n";
    dir.write("cwd/far-save.g", decoy);
    dir.write("home/far-save.g", decoy);
    load_main_module("roundtrip", true);
    ASSERT_EQ(joined_reports(), "");
    expect_same_game_read_back(dir.file("far/away/place/far-save.g"), dir.file("second"),
                               dir.file("cwd"), dir.file("home"));
}

// Numbers at the limits of their fields go into ids, unit numbers, past
// units, scorekeepers and value lists; what the game holds is written, read
// back and written again without a change, and nothing read wrapped.
TEST_F(RoundTrip, NumbersAtTheirLimitsReadBackTheSame)
{
    const int16_t lo16 = INT16_MIN, hi16 = INT16_MAX;
    struct Case {
        int32_t v;
        int32_t id;        // the unit's id after the read
        int16_t supply;    // the first material's supply, held to 16 bits
        int32_t past_id;   // the past unit read, 0 for none
        int16_t keeper_id; // the keeper's id after the read
        int16_t score;     // the score after one (add V)
    } cases[] = {
        {INT32_MIN, 1, lo16, 0, 1, lo16},
        {INT32_MAX, 1, hi16, -INT32_MAX, 1, hi16},
        {32767, 32767, hi16, -32767, 32767, hi16},
        {32768, 32768, hi16, -32768, 1, hi16},
        {-1, 1, -1, 0, 1, -2},
    };
    for (const Case &c : cases) {
        const std::string v = std::to_string(c.v);
        SCOPED_TRACE(v);
        reset_engine();
        pelko_test::TempDir dir;
        for (const char *sub : {"lib", "first", "second"})
            fs::create_directories(dir.file(sub));
        // A past unit takes the value's negative when that is an id.
        const std::string past = std::to_string(c.v > 0 ? -int64_t{c.v} : int64_t{c.v});
        dir.write("lib/limits.g",
                  "(terrain-type plains)\n(material-type food)\n(material-type ore)\n"
                  "(unit-type soldier)\n(area 8 6)\n(area (terrain \"8a\"))\n(side 1)\n(side 2)\n"
                  "(scorekeeper " + v + " (initial " + v + ") (do (add " + v + ")))\n"
                  "(soldier 3 3 1 (# " + v + ") (nb " + v + ") (m " + v + " 7))\n"
                  "(soldier 4 3 2 (# 5) (nb 3) (m (ore " + v + ")))\n"
                  "(side 2 (next-numbers " + v + "))\n"
                  "(exu " + past + " soldier 2 2 1 (nb " + v + ") (z " + v + "))\n");
        pelko_test::start_fresh_game(dir.file("lib"));
        mainmodule = get_game_module("limits");
        load_game_module(mainmodule, 1);
        pelko_test::start_up_loaded_game();
        a_side *one = side_n(1);
        a_side *two = side_n(2);
        ASSERT_NE(one, nullptr);
        ASSERT_NE(two, nullptr);
        ASSERT_EQ(numliveunits, 2);
        a_unit *unit = one->unithead->next;
        ASSERT_NE(unit, one->unithead);
        EXPECT_EQ(unit->id, c.id);
        EXPECT_EQ(unit->number, c.v);
        EXPECT_EQ(unit->supply[0], c.supply);
        EXPECT_EQ(unit->supply[1], 7);
        EXPECT_EQ(unit_with_id(5)->supply[1], c.supply);
        // A number read raises the side's next number, at most to its limit.
        EXPECT_EQ(one->next_numbers[0], c.v > 0 ? hi16 : 1);
        const int16_t next = std::max<int16_t>(c.supply, 4);
        EXPECT_EQ(two->next_numbers[0], next);
        // Numbers handed out stop at the highest (a unit that has a number
        // keeps it, so the unit gives its number up each time).
        a_unit *other = unit_with_id(5);
        set_unit_number(other, 0);
        assign_unit_number(other);
        EXPECT_EQ(other->number, next);
        set_unit_number(other, 0);
        assign_unit_number(other);
        EXPECT_EQ(other->number, std::min(next + 1, 32767));
        EXPECT_EQ(two->next_numbers[0], std::min(next + 2, 32767));
        EXPECT_EQ(past_unit_list != nullptr ? past_unit_list->id : 0, c.past_id);
        if (past_unit_list != nullptr) {
            EXPECT_EQ(past_unit_list->number, c.v);
            EXPECT_EQ(past_unit_list->z, c.supply);
        }
        ASSERT_NE(scorekeepers, nullptr);
        EXPECT_EQ(scorekeepers->id, c.keeper_id);
        EXPECT_EQ(scorekeepers->initial, c.v);
        ASSERT_NE(one->scores, nullptr);
        EXPECT_EQ(one->scores[0], c.supply);
        run_scorekeeper(one, scorekeepers);
        EXPECT_EQ(one->scores[0], c.score);
        expect_same_game_read_back(dir.file("first/limits-save.g"), dir.file("second"));
    }
}

// A unit with the highest id, written before a unit of another side with a
// lower id, leaves no id to give when it is read; the next unit, which has
// its own, is still read.
TEST_F(RoundTrip, HighestIdWrittenFirstReadsBackTheSame)
{
    pelko_test::TempDir dir;
    for (const char *sub : {"lib", "first", "second"})
        fs::create_directories(dir.file(sub));
    dir.write("lib/highest.g", "(terrain-type plains)\n(unit-type tank)\n(area 8 6)\n(area (terrain \"8a\"))\n(side 1)\n"
                               "(side 2)\n(tank 4 3 2 (# 5))\n(tank 5 3 1 (# 2147483646))\n");
    pelko_test::start_fresh_game(dir.file("lib"));
    mainmodule = get_game_module("highest");
    load_game_module(mainmodule, 1);
    pelko_test::start_up_loaded_game();
    ASSERT_EQ(joined_reports(), "");
    ASSERT_EQ(numliveunits, 2);
    std::string save = dir.file("first/highest-save.g");
    expect_same_game_read_back(save, dir.file("second"));
    std::string text = pelko_test::read_file(save);
    EXPECT_LT(text.find("(# 2147483646)"), text.find("(# 5)"));
}

// Games that each hold one thing a plain writer or reader gets wrong: it
// must come back whole from a save read in another process.
struct focused_game {
    const char *what;
    std::string text;
    // Whether the game written holds the case, given the save's text.
    std::function<bool(const std::string &)> holds;
};

size_t longest_line(const std::string &text)
{
    size_t longest = 0;
    for (const std::string &line : pelko_test::lines_of(text))
        longest = std::max(longest, line.size());
    return longest;
}

std::string many_terrain_types()
{
    // 70 terrain types; the cells use types beyond the letters' range.
    std::string t;
    for (int i = 0; i < 70; ++i)
        t += "(terrain-type t" + std::to_string(i) + ")\n";
    t += "(unit-type soldier)\n(area 12 6)\n(area (terrain (by-name";
    for (int i = 0; i < 70; ++i)
        t += " (t" + std::to_string(i) + " " + std::to_string(i) + ")";
    t += ")";
    for (int y = 0; y < 6; ++y) {
        t += " \"";
        for (int x = 0; x < 12; ++x)
            t += std::to_string((x * 7 + y * 11) % 70) + ",";
        t += "\"";
    }
    return t + "))\n(side 1)\n";
}

std::string wide_varied_area()
{
    // 360 columns of elevations and winds that change at every cell, so
    // that each written row runs past 1000 characters, and a note of 5000.
    std::string t = "(terrain-type plains (elevation-max 9000) (wind-force-max 30))\n"
                    "(terrain-type sea (elevation-min -9000))\n"
                    "(unit-type soldier)\n(world 360)\n(area 360 4)\n";
    for (const char *layer : {"elevations", "winds"}) {
        t += std::string("(area (") + layer;
        for (int y = 0; y < 4; ++y) {
            t += " \"";
            for (int x = 0; x < 360; ++x)
                t += std::to_string((x * 37 + y * 101) % 240 + 64) + ",";
            t += "\"";
        }
        t += "))\n";
    }
    return t + "(side 1)\n(game-module (notes (\"" + std::string(5000, 'n') + "\")))\n";
}

std::string rich_materials()
{
    // Cells hold far more than 127 of a material.
    return "(terrain-type plains)\n(material-type ore)\n(unit-type soldier)\n"
           "(table terrain-storage-x (plains ore 32767))\n(area 6 4)\n"
           "(area (material ore \"6*32767,\" \"6*500,\" \"3*128,3*20000,\" \"6*1,\"))\n(side 1)\n";
}

const focused_game focused_games[] = {
    // The set-up makes up the sides the module did not define, and the
    // independents, out of the game, are written with them.
    {"types and no sides", "(terrain-type plains)\n(unit-type soldier)\n(area 8 6)\n",
     [](const std::string &text) {
         return numsides == g_sides_min() && nextsideid == numsides + 1 && !indepside->ingame
                && text.find("(independent-units") != std::string::npos;
     }},
    {"symbols whose names hold bars",
     "(terrain-type plains)\n(unit-type soldier)\n(unit-type ship (capacity 2))\n"
     "(table unit-capacity-x (ship soldier 2))\n(area 8 6)\n(area (terrain \"8a\"))\n"
     "(doctrine |\\|calm\\|| (rearm-percent 10))\n"
     "(side 1 |\\|reds\\|| (doctrines (soldier |\\|calm\\||)))\n"
     "(ship 3 3 |\\|reds\\|| (sym |\\|ark\\||))\n(soldier 3 3 1 (in |\\|ark\\||))\n"
     "(namer |\\|crew\\|| (random \"a\" \"b\"))\n",
     [](const std::string &text) {
         for (const char *part : {"(ship 3 3 |\\|reds\\||", "(sym |\\|ark\\||)",
                                  "(doctrines (soldier |\\|calm\\||))", "(namer |\\|crew\\||",
                                  "(doctrine |\\|calm\\||"})
             if (text.find(part) == std::string::npos)
                 return false;
         return numliveunits == 2;
     }},
    {"no daylight and no twilight",
     "(terrain-type plains)\n(unit-type soldier)\n(world 10 (daylight-fraction 0) "
     "(twilight-fraction 0))\n(area 10 6)\n(side 1)\n",
     [](const std::string &) { return world.daylight_fraction == 0 && world.twilight_fraction == 0; }},
    {"material cells above 127", rich_materials(),
     [](const std::string &) { return material_at(1, 3, 0) == 32767 && material_at(4, 1, 0) == 20000; }},
    {"70 terrain types", many_terrain_types(),
     [](const std::string &) { return numttypes == 70 && terrain_at(8, 4) == 67 && terrain_at(1, 5) == 7; }},
    {"rows and notes longer than 1000 characters", wide_varied_area(),
     [](const std::string &text) { return area.width == 360 && longest_line(text) > 5000; }},
    {"units written while units are made from specs",
     "(terrain-type plains)\n(unit-type soldier)\n(area 8 6)\n(area (terrain \"8a\"))\n(side 1)\n"
     "(soldier 3 3 1 (n \"Spec \\\"one\\\"\"))\n(set create-units-from-specs 0)\n",
     [](const std::string &) { return numliveunits == 1 && g_create_units() == 0; }},
    {"a unit view under a name with blanks, parentheses and quotes",
     "(terrain-type plains)\n(unit-type fort)\n(area 8 6)\n(area (terrain \"8a\"))\n"
     "(set see-terrain-always 0)\n"
     "(side 1)\n(side 2)\n(fort 3 3 2 (n \"Fort (North) \\\"x\\\"\") (# 7))\n"
     "(side 1 (unit-views (fort 2 \"Fort (North) \\\"x\\\"\" 1 3 3 1 0 7)))\n",
     [](const std::string &) {
         a_unit_view *view = unit_view_with_id(side_n(1), 7);
         return view != nullptr && view->name != nullptr
                && std::string(view->name) == "Fort (North) \"x\"";
     }},
    // Taking their places, the units of a saved game look at nothing: the
    // enemy fort beside side 1's, in sight since turn 25, keeps the date of
    // that sighting, and the fort in reserve is not woken by it.
    {"a unit in reserve in sight of an enemy seen turns ago",
     "(terrain-type plains)\n(unit-type fort)\n(area 8 6)\n(area (terrain \"8a\"))\n"
     "(set see-terrain-always 0)\n(set turn 40)\n(side 1)\n(side 2)\n"
     "(fort 4 3 2 (# 7))\n(fort 3 3 1 (# 1) (plan Passive 3 (asleep true) (reserve true)))\n"
     "(side 1 (terrain-view \"8b\" \"8b\" \"8b\" \"8b\" \"8b\" \"8b\"))\n"
     "(side 1 (unit-views (fort 2 1 4 3 1 25 7)))\n",
     [](const std::string &text) {
         a_unit_view *view = unit_view_with_id(side_n(1), 7);
         a_unit *fort = find_unit(1);
         return view != nullptr && view->date == 25 && side_coverage_at(side_n(1), 4, 3) >= 1
                && fort != nullptr && fort->plan != nullptr && fort->plan->reserve
                && fort->plan->asleep
                && text.find("(fort 2 1 4 3 1 25 7)") != std::string::npos;
     }},
    // Independents that played and have nothing left stay in the game.
    {"independents that played and hold no units",
     "(terrain-type plains)\n(unit-type soldier)\n(area 8 6)\n(area (terrain \"8a\"))\n"
     "(side 1)\n(side 2)\n(independent-units (ever-active true))\n(soldier 3 3 1)\n(soldier 5 3 2)\n",
     [](const std::string &text) {
         return indepside->ingame && indepside->everingame
                && text.find("(active false)") == std::string::npos;
     }},
    // Loaded and written again before its first turn, a game keeps the
    // real time it was saved with.
    {"a game saved before its first turn with time elapsed",
     "(terrain-type plains)\n(unit-type soldier)\n(area 8 6)\n(side 1)\n"
     "(set elapsed-real-time 500)\n",
     [](const std::string &text) {
         return g_elapsed_time() == 500
                && text.find("(set elapsed-real-time 500)") != std::string::npos;
     }},
};

TEST_F(RoundTrip, FocusedGamesReadBackTheSame)
{
    for (const focused_game &game : focused_games) {
        SCOPED_TRACE(game.what);
        reset_engine();
        pelko_test::TempDir dir;
        for (const char *sub : {"lib", "first", "second"})
            fs::create_directories(dir.file(sub));
        dir.write("lib/focused.g", game.text);
        pelko_test::start_fresh_game(dir.file("lib"));
        mainmodule = get_game_module("focused");
        load_game_module(mainmodule, 1);
        pelko_test::start_up_loaded_game();
        ASSERT_EQ(joined_reports(), "");
        std::string save = dir.file("first/focused-save.g");
        expect_same_game_read_back(save, dir.file("second"));
        EXPECT_TRUE(game.holds(pelko_test::read_file(save)));
    }
}

}  // namespace
