// The command table: its rows, dispatch by key and by name, and the
// splitting of a command line.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "core/util.h"
#include "tests/ui/ui_fixture.h"

namespace {

using uitest::UiTest;

// One expected row of the command table. Rows are compared by position, so order counts as well as
// content: a lookup takes the first row that matches, and two rows may share a name, as the Return
// and line feed rows do with end-turn.
struct Row {
    // Zero marks a command that has no key and can be run only by name. Small numbers are control
    // characters, for example 1 for control-A and 16 for control-P. It is an int so that it
    // compares with the table's key after that is widened as an unsigned char.
    int key;
    const char *name;
    // Several rows may share one function: do_dir stands in eight of them. The side is its only
    // parameter, so the row that was chosen has to be learned elsewhere; tmpkey holds that row's
    // key after a dispatch.
    void (*fn)(a_side *);
    // An empty string, not null, stands for a command without help text, since the row test reads
    // the first character of each help.
    const char *help;
};

// The table as the game's documentation gives it.
const Row documented[] = {
        {' ', "reserve", do_reserve, "put into reserve for this turn"},
        {'!', "detonate", do_detonate, "detonate"},
        {'#', "distance", do_distance, "display distance to selected place"},
        {'+', "up", do_up, "increase altitude"},
        {'-', "down", do_down, "decrease altitude"},
        {'.', "recenter", do_recenter, "center around the current point or selected units"},
        {'?', "help", do_help, "display help info"},
        {'@', "angle", do_set_view_angle, "change the angle at which a map is viewed"},
        {'\033', "escape", do_escape, ""},
        {'{', "zoom-out", do_zoom_out, "zoom out to see less map detail"},
        {'}', "zoom-in", do_zoom_in, "zoom in to see more map detail"},
        {'a', "attack", do_attack, "attack"},
        {'A', "add-terrain", do_add_terrain, "add (or alter) terrain"},
        {1, "auto", do_auto, "toggle AI control of unit"},
        {'b', "southwest", do_dir, "move southwest"},
        {'B', "southwest-multiple", do_dir_multiple, "move southwest multiple"},
        {'c', "change-type", do_change_type, "change unit type"},
        {'C', "clear-plan", do_clear_plan, "clear unit plans"},
        {'d', "delay", do_delay, "delay unit action until after others have moved"},
        {'D', "disband", do_disband, "disband a unit"},
        {4, "detach", do_detach, "detach part of a unit"},
        {'e', "embark", do_embark, "embark units onto transport occupying same unit"},
        {5, "disembark", do_disembark, "disembark from transport into same cell"},
        {'f', "fire", do_fire, "fire at a unit"},
        {'F', "formation", do_set_formation, "set position of units relative to another"},
        {6, "fire-into", do_fire_into, "fire into a location"},
        {'g', "give", do_give, "give supplies"},
        {'G', "give-unit", do_give_unit, "give unit to side"},
        {'h', "west", do_dir, "move west"},
        {'H', "west-multiple", do_dir_multiple, "move west multiple"},
        {'i', "in", do_occupant, "look at occupant(s)"},
        {'I', "idle", do_idle, "idle (sentry) for a given time"},
        {'j', "south", do_dir, "move south"},
        {'J', "south-multiple", do_dir_multiple, "move south multiple"},
        {'k', "north", do_dir, "move north"},
        {'K', "north-multiple", do_dir_multiple, "move north multiple"},
        {'l', "east", do_dir, "move east"},
        {'L', "east-multiple", do_dir_multiple, "move east multiple"},
        {'m', "move-to", do_move_to, "move to a place"},
        {'M', "message", do_message, "send a message to another side or sides"},
        {13, "end-turn", do_end_turn, "end activity for this turn"},
        {10, "end-turn", do_end_turn, "end activity for this turn"},
        {'n', "southeast", do_dir, "move southeast"},
        {'N', "southeast-multiple", do_dir_multiple, "move southeast multiple"},
        {'o', "other", do_other, "other commands"},
        {'p', "produce", do_produce, "set material production"},
        {'P', "produce-unit", do_build, "set up construction tasks"},
        {16, "repair", do_repair, "repair a unit"},
        {'Q', "quit", do_quit, "get out of the game"},
        {'r', "return", do_return, "return to a resupply point"},
        {'R', "remove-terrain", do_remove_terrain, "remove terrain"},
        {18, "refresh", do_refresh, "refresh/redraw display"},
        {'s', "sleep", do_sleep, "go to sleep"},
        {'S', "save", do_save, "save the game into a file"},
        {'t', "take", do_take, "take supplies from unit or terrain"},
        {'u', "northeast", do_dir, "move northeast"},
        {'U', "northeast-multiple", do_dir_multiple, "move northeast multiple"},
        {'w', "wake", do_wake, "wake units up"},
        {'W', "wakeall", do_wake_all, "wake units and all their occupants up"},
        {'v', "flash", do_flash, "flash the current position"},
        {'y', "northwest", do_dir, "move northwest"},
        {'Y', "northwest-multiple", do_dir_multiple, "move northwest multiple"},
        {'z', "survey", do_survey, "switch between surveying and moving"},
        {0, "add-player", do_add_player, "add another player to the game"},
        {0, "ai", do_ai_side, "switch side over to AI control"},
        {0, "c-rate", do_c_rate, "set conversion rates"},
        {0, "collect", do_collect, "collect some type of material"},
        {0, "copying", do_copying, "display copying conditions"},
        {0, "distrust", do_distrust, "declare lack of trust in a side"},
        {0, "doctrine", do_doctrine, "examine and modify doctrine"},
        {0, "draw", do_draw_willingness, "declare willingness to draw"},
        {0, "follow-action", do_follow_action, "toggle action following"},
        {0, "if", do_standing_orders, "set up standing orders"},
        {0, "map", do_map, "set map appearance"},
        {0, "name", do_name, "name a unit"},
        {0, "new-map", do_new_map, "open a new map window"},
        {0, "orders", do_orders_popup, ""},
        {0, "print", do_print_view, "print a view of the world"},
        {0, "rate", do_set_rate, "set AI play rate"},
        {0, "release", do_release, "allow side to control itself"},
        {0, "replan", do_force_global_replan, ""},
        {0, "research", do_research, "make side research a specific advance"},
        {0, "resign", do_resign, "resign from the game"},
        {0, "run", do_run, "auto-finish for a given number of turns"},
        {0, "side", do_side_closeup, ""},
        {0, "submit", do_submit, "allow side to be controlled by another"},
        {0, "trust", do_trust, "declare trust in another side"},
        {0, "unit", do_unit_closeup, ""},
        {0, "version", do_version, "display version info"},
        {0, "warranty", do_warranty, "display non-warranty"},
        {0, "world-map", do_world_map, "open a new window that is zoomed to show the whole world"},
        {0, "Wlog", do_warning_log, "toggle logging of warning messages"},
        {0, "design", do_design, "toggle designer abilities"},
        {0, "gdl", do_gdl, "evaluate a GDL form"},
        {0, "DD", do_debug, "toggle general debugging"},
        {0, "DG", do_debugg, "toggle graphical interface debugging"},
        {0, "DM", do_debugm, "toggle AI (mplayer) debugging"},
        {0, "DP", do_profile, ""},
        {0, "DT", do_trace, ""},

};

// Adding, removing, moving or rewording a command needs the same change in the documented array,
// at the same position.
TEST(CommandTable, EveryRowAsDocumented)
{
    // This has to be an assertion that stops the test: the loop runs to NUMCOMMANDS and indexes
    // documented with it, so a longer command table would read past the end of the array.
    ASSERT_EQ(NUMCOMMANDS, static_cast<int>(sizeof documented / sizeof documented[0]));
    int empty_help = 0;
    for (int i = 0; i < NUMCOMMANDS; ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1) + " " + documented[i].name);
        // A plain char may be signed, so the cast keeps a key above 127 from turning negative
        // before it is compared with the int.
        EXPECT_EQ(static_cast<unsigned char>(commands[i].key), documented[i].key);
        EXPECT_STREQ(commands[i].name, documented[i].name);
        EXPECT_EQ(commands[i].fn, documented[i].fn);
        EXPECT_STREQ(commands[i].help, documented[i].help);
        empty_help += commands[i].help[0] == '\0';
    }
    // The seven are escape, orders, replan, side, unit, DP and DT. A new command without help text
    // changes this number too.
    EXPECT_EQ(empty_help, 7);
    // NUMCOMMANDS leaves out the closing row, whose null name marks the end of the table.
    EXPECT_EQ(commands[NUMCOMMANDS].name, nullptr);
}

// The front end's commands record their call: the key that ran them (the
// row's key, also when run by name), the prefix and the argument.
TEST_F(UiTest, DispatchByKeyAndByName)
{
    // The 7 is the prefix and comes back as the second recorded number. Without one the prefix is
    // -1, as in the later calls.
    key('Q', nullptr, 7);
    line("help", ones, 3);
    key('?', nullptr, -1, twos);
    line("orders", twos);
    line("map grid");
    line("move-to   \t");
    std::vector<std::string> got;
    // Each call is flattened to name, side number, key, prefix and argument in brackets, so one
    // comparison checks the calls, their order and that there are no extra ones.
    for (const auto &c : headless::calls())
        got.push_back(c.name + " " + std::to_string(side_number(c.side)) + " "
                      + std::to_string(c.args[0]) + " " + std::to_string(c.args[1]) + " ["
                      + c.text + "]");
    // 81 is 'Q', 63 is '?' and 109 is 'm'. Running help by name still records 63, taken from its
    // row, while orders and map have no key and record 0. The blanks after move-to do not become
    // an argument, so its brackets stay empty.
    EXPECT_EQ(got, (std::vector<std::string>{
                       "do_quit 1 81 7 []",
                       "do_help 1 63 3 []",
                       "do_help 2 63 -1 []",
                       "do_orders_popup 2 0 -1 []",
                       "do_map 1 0 -1 [grid]",
                       "do_move_to 1 109 -1 []",
                   }));
}

// Return and line feed end the turn; the name end-turn runs the Return row.
TEST_F(UiTest, EndTurnByEitherKeyOrName)
{
    for (int k : {13, 10}) {
        // Cleared on each pass, or the flag left by the Return key would let the line feed pass
        // without doing anything.
        ones->finishedturn = 0;
        key(k);
        EXPECT_EQ(ones->finishedturn, 1) << k;
        EXPECT_EQ(tmpkey, k);
    }
    ones->finishedturn = 0;
    // Both end-turn rows match this name. The search stops at the first, the Return row, so tmpkey
    // becomes 13 and not 10; swapping the two rows would break this.
    line("end-turn");
    EXPECT_EQ(ones->finishedturn, 1);
    EXPECT_EQ(tmpkey, 13);
}

// Unknown input is the player's mistake and is answered with an error to the side, whereas a NUL
// key is reported as a run error of the program.
TEST_F(UiTest, UnknownKeysAndNames)
{
    key('~');
    // A byte above 127, which is negative where char is signed. The message must still carry that
    // same single byte.
    key(200);
    // Names are matched with their case and in full: "Help" is not help, and "zoom" is not taken
    // as short for zoom-in or zoom-out.
    line("Help");
    line("zoom");
    EXPECT_EQ(errors(), (std::vector<std::string>{"unrecognized command key '~'",
                                                  std::string("unrecognized command key '") + char(200) + "'",
                                                  "unrecognized command name \"Help\"",
                                                  "unrecognized command name \"zoom\""}));
    // The refusals reach the side as notices.
    EXPECT_EQ(notices().size(), 4u);
    EXPECT_TRUE(pelko_test::report_texts().empty());
    // A NUL key runs nothing and is a run error.
    headless::clear();
    // Rows without a key store 0, so a plain search for NUL would find add-player, the first of
    // them. Key 0 therefore has to be refused and not looked up.
    key(0);
    EXPECT_TRUE(errors().empty());
    ASSERT_EQ(headless::reports().size(), 1u);
    EXPECT_EQ(headless::reports()[0].kind, headless::ReportKind::RunError);
    EXPECT_EQ(headless::reports()[0].text, "Character '\\0' in execute_command");
}

// A line may hold a number and still name no command. What counts is whether a name is left once
// blanks and a leading number are taken off, so "42" is answered just like an empty line.
TEST_F(UiTest, EmptyLinesAndNumbersAlone)
{
    for (const char *text : {"", "   ", "42", " 17 \t"}) {
        headless::clear();
        line(text);
        EXPECT_EQ(notices(), std::vector<std::string>{"No command."}) << "[" << text << "]";
        EXPECT_TRUE(errors().empty());
    }
    headless::clear();
    // Null text is passed straight to the function and must get the same answer as an empty line.
    execute_long_command(ones, nullptr);
    EXPECT_EQ(notices(), std::vector<std::string>{"No command."});
}

// Gives the last row of the test table a function that is not null and leaves no trace, so a run
// of it shows up as the absence of a warning.
void do_nothing(a_side *) {}

// Rows without a function are warned of, by key and by name; the first
// row that matches wins even when a later one has a function.
TEST_F(UiTest, RowsWithoutAFunction)
{
    // A private table in the same form as the real one, ended by a row with a null name. Two rows
    // share the key 'x', and the first of them has no function.
    const cmdtab table[] = {
        {'x', "nofn", nullptr, ""},
        {0, "also", nullptr, ""},
        {'x', "later", do_nothing, ""},
        {0, nullptr, nullptr, nullptr},
    };
    // Finds nofn and warns; the search does not go on to the later row, although that one has the
    // same key and could run.
    execute_command_in(table, ones, 'x');
    execute_long_command_in(table, ones, "also now");
    // By name the third row is reached and do_nothing runs, so this call adds no third warning.
    execute_long_command_in(table, ones, "later");
    // A lookup by key adds the key in hexadecimal, 0x78 being 'x', while a lookup by name gives
    // the name alone.
    EXPECT_EQ(pelko_test::report_texts(),
              (std::vector<std::string>{"no command function for nofn (0x78)?",
                                        "no command function for also?"}));
    EXPECT_EQ(headless::reports()[0].kind, headless::ReportKind::RunWarning);
    EXPECT_TRUE(errors().empty());
    // The earlier line "also now" had an argument, but "later" has none, so the pointer must be
    // null again at the end.
    EXPECT_STREQ(cmdargstr, nullptr);
}

// The grammar of a line is optional blanks, an optional number, a name and the rest as one
// argument. Blanks around the argument are dropped and those inside it are kept, so "map  grid
// names" followed by blanks gives "grid  names".
TEST(CommandLine, Split)
{
    struct Case {
        const char *text;
        int prefix;
        const char *name, *arg;
    };
    // The number ends at the first character that is not a digit, so "12run 3" gives 12, run and
    // 3. One too large for an int is held at INT_MAX. A minus sign is no digit, which makes "-3" a
    // name and leaves the prefix at -1.
    const Case cases[] = {
        {"help", -1, "help", nullptr},
        {"  \tmove-to  ", -1, "move-to", nullptr},
        {"map grid", -1, "map", "grid"},
        {"map  grid  names \t\n", -1, "map", "grid  names"},
        {"12 run", 12, "run", nullptr},
        {"12run 3", 12, "run", "3"},
        {" 007\tdoctrine set x y", 7, "doctrine", "set x y"},
        {"ai\n\nmplayer", -1, "ai", "mplayer"},
        {"99999999999999999999 run", INT_MAX, "run", nullptr},
        {"42", 42, nullptr, nullptr},
        {"-3 run", -1, "-3", "run"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Declared outside the call and kept until the checks are done, because name and arg may
        // point into it.
        std::string copy;
        // Neither 555 nor the pointers made from 1 are results a case expects, so the parser has
        // to store -1 and null itself; values left untouched would not pass.
        int prefix = 555;
        char *name = reinterpret_cast<char *>(1), *arg = reinterpret_cast<char *>(1);
        parse_long_name_command(c.text, &prefix, &name, &arg, copy);
        EXPECT_EQ(prefix, c.prefix);
        // Null is turned into a visible word because a std::string must not be built from a null
        // pointer, and so that a missing part differs from an empty one.
        EXPECT_EQ(name != nullptr ? std::string(name) : "<null>", c.name != nullptr ? c.name : "<null>");
        EXPECT_EQ(arg != nullptr ? std::string(arg) : "<null>", c.arg != nullptr ? c.arg : "<null>");
    }
    // An empty or null text leaves the prefix alone.
    for (const char *text : {"", static_cast<const char *>(nullptr)}) {
        std::string copy;
        int prefix = 555;
        char *name = nullptr, *arg = nullptr;
        parse_long_name_command(text, &prefix, &name, &arg, copy);
        // Compare "help" above, where a text without a number overwrites 555 with -1. A caller
        // that passes empty or null text must therefore have set the prefix beforehand.
        EXPECT_EQ(prefix, 555);
        EXPECT_EQ(name, nullptr);
        EXPECT_EQ(arg, nullptr);
    }
}

// The argument of a long command stays readable until the next long
// command; a key command runs without one.  The number in front of a line
// shows only in the debugging line: the command sees the side's prefix.
TEST_F(UiTest, ArgumentTextAndPrefix)
{
    // Two different prefixes are in play: 5 is written in the line and 2 is handed over with the
    // side, so the checks below can tell which one went where.
    std::string out = pelko_test::debug_output(dgfp, DebugG, [this] { line("5 map  grid ", ones, 2); });
    EXPECT_NE(out.find("Command is \"map\", argument is \"grid\", prefix is 5\n"), std::string::npos)
        << out;
    ASSERT_NE(cmdargstr, nullptr);
    EXPECT_STREQ(cmdargstr, "grid");
    // Keeps the old pointer across the key command, which sets cmdargstr to null but must leave
    // the characters behind it in place. The pointer is not read again after the next long
    // command, "version", further down.
    const char *kept = cmdargstr;
    key('Q');
    EXPECT_EQ(cmdargstr, nullptr);
    EXPECT_STREQ(kept, "grid");
    const auto &calls = headless::calls();
    ASSERT_GE(calls.size(), 2u);
    // The last call is do_quit from the key, so the one before it is do_map. It saw 2, the side's
    // prefix, and not the 5 from the line.
    EXPECT_EQ(calls[calls.size() - 2].args[1], 2);
    out = pelko_test::debug_output(dgfp, DebugG, [this] { line("version"); });
    EXPECT_NE(out.find("Command is \"version\", argument is \"<null>\", prefix is -1\n"),
              std::string::npos)
        << out;
}

}  // namespace
