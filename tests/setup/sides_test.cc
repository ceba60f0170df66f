// Sides, players and their assignment rows: the sides the set-up makes up
// and the players it binds to them, the changes the rows take before the
// launch, and the final binding with its advantages, displays, designers
// and machine players.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ai.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "headless/frontend.h"
#include "headless/startup.h"
#include "setup/cmdline.h"
#include "setup/init.h"
#include "tests/support/engine.h"
#include "tests/support/headless_start.h"
#include "tests/support/world_build.h"
#include "world/side.h"
#include "world/history.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

const char *shown(const char *text) { return text != nullptr ? text : "-"; }

// The rows in use, one line each: the side's number and name, whether it
// takes part, and its player's id, machine-player type and display.
std::string rows()
{
    std::string text;
    for (int i = 0; i < numtotsides; ++i) {
        const Assign &row = assignments[i];
        char line[200];
        snprintf(line, sizeof line, "%d: s%d %s%s", i, row.side->id, shown(row.side->name),
                 row.side->ingame ? "" : " (out)");
        text += line;
        if (row.player != nullptr) {
            snprintf(line, sizeof line, " p%d %s %s", row.player->id,
                     shown(row.player->ai_type_name), shown(row.player->display_name));
            text += line;
            // The row, the side and the player agree.
            EXPECT_EQ(row.player->side, row.side) << "row " << i;
            EXPECT_EQ(row.side->player, row.player) << "row " << i;
        }
        text += "\n";
    }
    return text;
}

std::string reported(headless::ReportKind kind)
{
    std::string text;
    for (const headless::Report &report : headless::reports())
        if (report.kind == kind)
            text += report.text + "\n";
    return text;
}

// The texts of the lengthy processes and the progress reported, in order.
std::string lengthy_processes()
{
    std::string text;
    for (const headless::Call &call : headless::calls()) {
        if (call.name == "announce_lengthy_process")
            text += "[" + call.text + "]";
        else if (call.name == "announce_progress")
            text += " " + std::to_string(call.args.at(0));
        else if (call.name == "finish_lengthy_process")
            text += " done\n";
    }
    return text;
}

class Sides : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        throw_command_line_exits(true);
        headless::throw_init_errors(true);
        setenv("USER", "tester", 1);
    }

    // The headless start-up of the module of the test library, with the
    // extra arguments, up to the player-setup stage.
    static void start(const std::string &module, std::vector<std::string> args = {})
    {
        std::vector<std::string> words = {"pelko", "-L", std::string(PELKO_TEST_DATA_DIR) + "/lib",
                                          "-g", module, "-R", "7"};
        words.insert(words.end(), args.begin(), args.end());
        pelko_test::start_up_headless(words);
        ASSERT_EQ(current_stage, STAGE_PLAYER_SETUP);
    }
};

struct TrialCase {
    const char *what;
    const char *module;
    std::vector<std::string> args;
    std::string rows;
    std::string warnings;
};

// The three side-making loops (the minimum, the wanted number, one per
// player), the rows bound first to the players the module gave the sides,
// then to the players without a side in list order, then to new machine
// players, none with "-noai"; the independents' player; the warnings.
TEST_F(Sides, TrialAssignmentsMakeSidesAndBindPlayers)
{
    const TrialCase cases[] = {
        {"the minimum, the default player and one machine player", "sides-plain", {},
         "0: s0 Independents (out)\n1: s1 A p0 - WinSDL\n2: s2 B p1 mplayer -\n", ""},
        {"-noai leaves the new player human", "sides-plain", {"-noai"},
         "0: s0 Independents (out)\n1: s1 A p0 - WinSDL\n2: s2 B p1 - -\n", ""},
        {"the wanted number", "sides-wanted", {},
         "0: s0 Independents (out)\n1: s1 A p0 - WinSDL\n2: s2 B p1 mplayer -\n"
         "3: s3 C p2 mplayer -\n4: s4 D p3 mplayer -\n",
         ""},
        {"a side for each of three players", "sides-plain", {"-e", "3", "-r"},
         "0: s0 Independents (out)\n1: s1 A p0 mplayer -\n2: s2 B p1 mplayer -\n"
         "3: s3 C p2 mplayer -\n",
         ""},
        {"the independents' player wants no side", "sides-indep", {"-e", "3", "-r"},
         "0: s0 Independents p0 - -\n1: s1 A p1 mplayer -\n2: s2 B p2 mplayer -\n"
         "3: s3 C p3 mplayer -\n",
         ""},
        {"the independents' machine player", "sides-indep-ai", {"Ann@x", "-r"},
         "0: s0 Independents p0 iplayer -\n1: s1 A p1 - x\n2: s2 B p2 mplayer -\n", ""},
        {"the module's players first, then in list order", "sides-players", {},
         "0: s0 Independents (out)\n1: s1 North p2 - -\n2: s2 South p1 - -\n", ""},
        {"the independents keep the player 0 they were given, with no side made for it",
         "sides-indep-player", {},
         "0: s0 Independents (out) p0 iplayer -\n1: s1 North p1 mplayer -\n"
         "2: s2 South p2 mplayer -\n",
         ""},
        {"independents who take part keep the player a saved game gave them, though it is "
         "not player 0, with no player or side made for it",
         "sides-indep-player-saved", {"-r"},
         "0: s0 Independents p3 iplayer -\n1: s1 North p1 mplayer -\n"
         "2: s2 South p2 mplayer -\n",
         ""},
        {"a player named by two sides plays the first of them only", "sides-player-shared",
         {"-r"},
         "0: s0 Independents p0 - -\n1: s1 North p1 mplayer -\n2: s2 South p2 mplayer -\n", ""},
        {"more players than sides", "sides-plain", {"-e", "8", "-r"},
         "0: s0 Independents (out)\n1: s1 A p0 mplayer -\n2: s2 B p1 mplayer -\n"
         "3: s3 C p2 mplayer -\n4: s4 D p3 mplayer -\n5: s5 E p4 mplayer -\n"
         "6: s6 F p5 mplayer -\n",
         "too many players (8) for 7 sides, ignoring extra\n"
         "Player ,mplayer/@+0 not given a side\nPlayer ,mplayer/@+0 not given a side\n"},
    };
    for (const TrialCase &c : cases) {
        SCOPED_TRACE(c.what);
        reset_engine();
        start(c.module, c.args);
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(reported(headless::ReportKind::InitWarning), c.warnings);
    }
}

// A side that cannot be made stops the loops with a run error.
TEST_F(Sides, ASideThatCannotBeMadeIsARunError)
{
    start("sides-plain", {"-e", "6", "-r"});
    ASSERT_EQ(numsides, 6);
    headless::clear();
    EXPECT_EQ(make_up_a_side(), nullptr);
    EXPECT_EQ(add_side_and_player(), -1);
    EXPECT_EQ(reported(headless::ReportKind::RunError),
              "could not create a side\ncould not create a side\n");
    EXPECT_EQ(numsides, 6);
    EXPECT_EQ(numplayers, 6);
}

// A game that asks for more sides than the arrays per side hold is warned
// and gets as many as they hold: every side number and assignment row stays
// within them, and the game launches.
TEST_F(Sides, SidesPastTheLimitAreHeldToIt)
{
    start("sides-past-limit");
    std::string warnings = reported(headless::ReportKind::InitWarning);
    EXPECT_NE(warnings.find("global sides-max value 16 not between 1 and 15"), std::string::npos)
        << warnings;
    EXPECT_NE(warnings.find("global sides-wanted value 16 not between 1 and 15"),
              std::string::npos)
        << warnings;
    EXPECT_EQ(g_sides_max(), MAXSIDES);
    EXPECT_EQ(g_sides_wanted(), MAXSIDES);
    EXPECT_EQ(numsides, MAXSIDES);
    EXPECT_EQ(numtotsides, MAXSIDES + 1);
    int row = 0;
    for (a_side *side = sidelist; side != nullptr; side = side->next, ++row) {
        EXPECT_LE(side->id, MAXSIDES);
        ASSERT_LE(row, MAXSIDES);
        EXPECT_EQ(assignments[row].side, side);
    }
    // A side made past the limit by hand is refused, whatever the global.
    set_g_sides_max(40);
    headless::clear();
    EXPECT_EQ(create_side(), nullptr);
    EXPECT_EQ(reported(headless::ReportKind::RunError), "Cannot have more than 15 sides total!\n");
    set_g_sides_max(MAXSIDES);
    // The game gives no side a unit: its launch gets as far as the first
    // pass, which ends it for want of them.
    std::string error;
    try {
        headless::launch_game();
    } catch (const headless::init_error_end &end) {
        error = end.text;
    }
    EXPECT_NE(error.find("The game cannot start: "), std::string::npos) << error;
    EXPECT_EQ(numsides, MAXSIDES);
}

TEST_F(Sides, IndepsideNeeded)
{
    struct Case {
        const char *what;
        std::string text;
        int needed;
    };
    const std::string types = "(unit-type soldier)\n(terrain-type plains)\n";
    const Case cases[] = {
        {"nothing independent", types, 0},
        {"growth", types + "(add soldier independent-growth-chance 1)\n", 1},
        {"near the start", types + "(add soldier independent-near-start 1)\n", 1},
        {"density", types + "(table independent-density (soldier plains 1))\n", 1},
        {"density where it vanishes",
         types + "(table independent-density (soldier plains 1))\n"
                 "(table vanishes-on (soldier plains 1))\n",
         0},
        {"not taking part whatever else",
         types + "(add soldier independent-growth-chance 1)\n(set no-indepside-ingame true)\n", 0},
        {"an independent unit",
         types + "(area 6 4)\n(area (terrain \"6a\" \"6a\" \"6a\" \"6a\"))\n(soldier 2 1 0)\n", 1},
        // The launch removes a unit outside the world that never appears.
        {"an independent unit off the world",
         types + "(area 6 4)\n(area (terrain \"6a\" \"6a\" \"6a\" \"6a\"))\n(soldier -1 -1 0)\n", 0},
        {"an independent unit off the world that appears later",
         types + "(area 6 4)\n(area (terrain \"6a\" \"6a\" \"6a\" \"6a\"))\n"
                 "(soldier -1 -1 0 (appear 5))\n",
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reset_engine();
        init_data_structures();
        const char *rest = c.text.c_str();
        for (a_obj *form = read_form_from_string(rest, nullptr, nullptr, &rest);
             form != lispeof; form = read_form_from_string(rest, nullptr, nullptr, &rest))
            interp_form(nullptr, form);
        // As the validity check does before the players are set up.
        place_module_units();
        EXPECT_EQ(indepside_needed(), c.needed);
    }
}

TEST_F(Sides, AdvantageRangeAndRequestedAdvantages)
{
    // Countries that start with a town give the sides 1 to 10.
    start("sides-countries", {"Ann@+20", "Bob@", "-r"});
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(side_n(n)->advantage, 1);
        EXPECT_EQ(side_n(n)->advantage_min, 1);
        EXPECT_EQ(side_n(n)->advantage_max, 10);
    }
    side_n(2)->advantage_min = 3;
    headless::clear();
    assign_players_to_sides();
    EXPECT_EQ(side_n(1)->player->initial_advantage, 10);
    EXPECT_EQ(side_n(2)->player->initial_advantage, 3);
    EXPECT_EQ(reported(headless::ReportKind::InitWarning),
              "Requested advantage of 20 for Ann,/@+20 is too high, will be set to 10\n"
              "Requested advantage of 1 for Bob,/@+1 is too low, will be set to 3\n"
              "Need at least one local or remote display to run\n");

    // Without countries the range is the module's, here the defaults.
    reset_engine();
    start("sides-plain");
    EXPECT_EQ(side_n(1)->advantage_max, side_n(1)->advantage_min);
}

// Every warning about displays, and designers made with "-design".
TEST_F(Sides, DisplaysDesignersAndMachinePlayers)
{
    struct Case {
        const char *what;
        std::vector<std::string> args;
        int remote_player;  // player id moved to another copy, or -1
        std::string warnings;
        std::string designers;
    };
    const Case cases[] = {
        {"one display", {"Ann@here", "-r"}, -1, "", ""},
        {"two displays on this copy", {"Ann@here", "Bob@there", "-r"}, -1,
         "Only 1 of 2 requested displays opened\n", ""},
        {"a display on another copy, which opens there", {"Ann@here", "-r"}, 0, "", ""},
        {"no display", {",mplayer", ",mplayer", "-r"}, -1,
         "Need at least one local or remote display to run\n", ""},
        {"designers", {"Ann@here", "Bob@", "-r", "-design"}, -1, "", "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reset_engine();
        start("sides-plain", c.args);
        if (c.remote_player >= 0)
            find_player(c.remote_player)->rid = 4;
        headless::clear();
        assign_players_to_sides();
        EXPECT_EQ(reported(headless::ReportKind::InitWarning), c.warnings);
        std::string designers;
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            if (side->designer)
                designers += std::to_string(side->id);
        EXPECT_EQ(designers, c.designers);
        // Only the first side that names a display on this copy gets it.
        a_side *shown_side = c.remote_player < 0 && find_player(0)->display_name != nullptr
                                 ? side_n(1)
                                 : nullptr;
        EXPECT_EQ(headless::display_side(), shown_side);
        EXPECT_EQ(side_n(2)->ui, nullptr);
        EXPECT_EQ(side_n(1)->remote_ui != nullptr, c.remote_player >= 0);
    }
}

TEST_F(Sides, MachinePlayersAreStartedWithProgress)
{
    start("sides-plain", {"Ann@here", "-e", "3", "-r"});
    headless::clear();
    assign_players_to_sides();
    EXPECT_EQ(lengthy_processes(),
              "[Assigning players to sides] 0 20 40 60 80 done\n[Setting up AIs] 0 33 66 done\n");

    // One machine player: no progress to report.
    reset_engine();
    start("sides-plain");
    headless::clear();
    assign_players_to_sides();
    EXPECT_EQ(lengthy_processes(), "[Assigning players to sides] 0 33 66 done\n[Setting up AIs] done\n");

    // None: no machine players are set up.
    reset_engine();
    start("sides-plain", {"-noai"});
    headless::clear();
    assign_players_to_sides();
    EXPECT_EQ(lengthy_processes(), "[Assigning players to sides] 0 33 66 done\n");
}

TEST_F(Sides, MachinePlayerTypes)
{
    init_ai_types();
    EXPECT_EQ(find_ai_type("mplayer"), 1);
    EXPECT_EQ(find_ai_type("iplayer"), 2);
    EXPECT_EQ(find_ai_type("nobody"), 0);
    EXPECT_EQ(find_ai_type(nullptr), 0);
    EXPECT_STREQ(next_ai_type_name(nullptr), "mplayer");
    EXPECT_STREQ(next_ai_type_name("mplayer"), "iplayer");
    EXPECT_EQ(next_ai_type_name("iplayer"), nullptr);
}

TEST_F(Sides, AddSideAndPlayer)
{
    start("sides-plain", {"Ann@here", "-r"});
    int before = numplayers;
    EXPECT_EQ(add_side_and_player(), 3);
    EXPECT_EQ(numsides, 3);
    EXPECT_EQ(numplayers, before + 1);
    EXPECT_EQ(rows(), "0: s0 Independents (out)\n1: s1 A p0 - here\n2: s2 B p1 mplayer -\n"
                      "3: s3 C p2 mplayer -\n");
    EXPECT_EQ(assignments[3].player->initial_advantage, side_n(3)->advantage);
}

TEST_F(Sides, SetAiForPlayerAndTheIndependentsEmblem)
{
    start("sides-indep", {"Ann@here", "-r"});
    a_player *indep = assignments[0].player;
    ASSERT_NE(indep, nullptr);
    ASSERT_STREQ(indepside->emblem_name, "none");
    set_ai_for_player(0, "iplayer");
    EXPECT_STREQ(indep->ai_type_name, "iplayer");
    EXPECT_STREQ(indepside->emblem_name, "flag-pirate");
    set_ai_for_player(0, "");
    EXPECT_EQ(indep->ai_type_name, nullptr);
    EXPECT_STREQ(indepside->emblem_name, "none");
    set_ai_for_player(0, "iplayer");
    set_ai_for_player(0, nullptr);
    EXPECT_STREQ(indepside->emblem_name, "none");

    headless::clear();
    set_ai_for_player(2, "wizard");
    EXPECT_STREQ(assignments[2].player->ai_type_name, "mplayer");
    EXPECT_EQ(reported(headless::ReportKind::InitWarning),
              "\"wizard\" is not a known AI type name\n");
    set_ai_for_player(1, "mplayer");
    EXPECT_STREQ(assignments[1].player->ai_type_name, "mplayer");
}

TEST_F(Sides, RenameSideForPlayer)
{
    start("sides-library");
    rename_side_for_player(1, 1);
    EXPECT_STREQ(side_n(1)->name, "Beta");
    EXPECT_STREQ(side_n(1)->noun, "Betan");
    EXPECT_STREQ(side_n(1)->adjective, "Betic");
    rename_side_for_player(2, 0);
    EXPECT_STREQ(side_n(2)->name, "Alpha");
    // The old adjective does not survive a new name.
    rename_side_for_player(1, 0);
    EXPECT_STREQ(side_n(1)->name, "Alpha");
    EXPECT_EQ(side_n(1)->adjective, nullptr);
    // A made-up name comes from the library too, from the entry no other
    // side holds.
    rename_side_for_player(1, -1);
    EXPECT_STREQ(side_n(1)->name, "Beta");
    // The independents keep their name.
    rename_side_for_player(0, 1);
    EXPECT_STREQ(indepside->name, "Independents");
}

TEST_F(Sides, ExchangePlayers)
{
    struct Case {
        const char *what;
        int row1, row2;
        int answer;
        std::string players;  // the rows' player ids after
    };
    // Rows 0 to 4; the independents (row 0) do not take part.
    const Case cases[] = {
        {"two given rows", 1, 3, 3, "- 2 1 0 3"},
        {"the next row", 2, -1, 3, "- 0 2 1 3"},
        {"the last row goes round to the first that takes part", 4, -1, 1, "- 3 1 2 0"},
        {"a negative first row counts as row 0", -5, -1, 1, "0 - 1 2 3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reset_engine();
        start("sides-plain", {"-e", "4", "-r"});
        ASSERT_EQ(numtotsides, 5);
        EXPECT_EQ(exchange_players(c.row1, c.row2), c.answer);
        std::string players;
        for (int i = 0; i < numtotsides; ++i)
            players += (i > 0 ? " " : "")
                       + (assignments[i].player != nullptr
                              ? std::to_string(assignments[i].player->id)
                              : std::string("-"));
        EXPECT_EQ(players, c.players);
        rows();
    }

    // The only row that takes part has nothing to exchange with.
    reset_engine();
    start("sides-plain", {"-e", "1", "-r"});
    remove_side_and_player(2);
    set_g_sides_min(1);
    ASSERT_EQ(remove_side_and_player(2), 1);
    EXPECT_EQ(exchange_players(1, -1), -1);
    EXPECT_EQ(rows(), "0: s0 Independents (out)\n1: s1 A p0 mplayer -\n");
}

// Arguments from packets and the interface are checked: a bad one changes
// nothing and is named in a run warning.
TEST_F(Sides, BadRowArgumentsChangeNothing)
{
    start("sides-library", {"-e", "2", "-r"});
    std::string before = rows();
    std::string name_before = side_n(1)->name;
    headless::clear();
    rename_side_for_player(3, 0);
    rename_side_for_player(-1, 0);
    rename_side_for_player(1, 2);
    set_ai_for_player(3, "mplayer");
    EXPECT_EQ(exchange_players(1, 3), -1);
    EXPECT_EQ(exchange_players(7, -1), -1);
    EXPECT_EQ(remove_side_and_player(3), 0);
    EXPECT_EQ(remove_side_and_player(-2), 0);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(side_n(1)->name, name_before);
    EXPECT_EQ(reported(headless::ReportKind::RunWarning),
              "rename side: no assignment row 3\nrename side: no assignment row -1\n"
              "rename side: no side library entry 2\nset machine player: no assignment row 3\n"
              "exchange players: no assignment row 3\nexchange players: no assignment row 7\n"
              "remove side: no assignment row 3\nremove side: no assignment row -2\n");
}

TEST_F(Sides, RemoveSideRefusals)
{
    start("sides-plain", {"Ann@here", ",mplayer", "-r"});
    ASSERT_EQ(numsides, 2);
    // At the minimum, the independents, a side played through a display.
    EXPECT_EQ(remove_side_and_player(2), 0);
    set_g_sides_min(1);
    EXPECT_EQ(remove_side_and_player(0), 0);
    EXPECT_EQ(remove_side_and_player(1), 0);
    EXPECT_EQ(numsides, 2);
    EXPECT_EQ(remove_side_and_player(2), 1);
    EXPECT_EQ(numsides, 1);
}

// Removing side 2 of sides 0 to 3: the former side 3 becomes side 2 and
// stands with its player in row 2; values that name sides by number follow,
// those naming the removed side are dropped.  The removed side's units go
// to the independents when they take part, else they die and are flushed.
TEST_F(Sides, RemoveSideRenumbersTheRest)
{
    for (const char *module : {"sides-plain", "sides-indep"}) {
        SCOPED_TRACE(module);
        reset_engine();
        start(module, {"-e", "3", "-r"});
        ASSERT_EQ(numsides, 3);
        bool indeps = indepside->ingame;
        a_side *one = side_n(1), *two = side_n(2), *three = side_n(3);
        a_player *three_player = three->player;
        int three_player_id = three_player->id;
        int players = numplayers, next_player = nextplayerid;
        // Units of sides 2 and 3, the second one inside the first.
        set_g_sides_min(1);
        a_unit *doomed = create_unit(0, true);
        set_unit_side(doomed, two);
        enter_cell(doomed, 3, 2);
        a_unit *kept = create_unit(0, true);
        set_unit_side(kept, three);
        // Taken over by the third side from the second.
        set_unit_origside(kept, two);
        enter_cell(kept, 5, 2);
        // Trust, control, the layers.
        set_trust(one, two, 1);
        set_trust(one, three, 1);
        three->controlled_by = two;
        three->controlled_by_id = 2;
        two->controlled_by = one;
        two->controlled_by_id = 1;
        allocate_area_people_sides();
        allocate_area_control_sides();
        set_people_side_at(4, 3, 2);
        set_people_side_at(5, 3, 3);
        set_control_side_at(4, 3, 3);
        set_control_side_at(5, 3, 1);
        int doomed_id = doomed->id;
        // A town's opinions of the sides, by number.
        a_unit *town = create_unit(1, true);
        set_unit_side(town, one);
        enter_cell(town, 7, 3);
        init_unit_opinions(town, numsides + 1);
        ASSERT_NE(town->opinions, nullptr);
        town->opinions[2] = 4;
        town->opinions[3] = -3;

        ASSERT_EQ(remove_side_and_player(2), 1);
        EXPECT_EQ(numsides, 2);
        EXPECT_EQ(numtotsides, 3);
        EXPECT_EQ(nextsideid, 3);
        EXPECT_EQ(numplayers, players - 1);
        EXPECT_EQ(nextplayerid, next_player - 1);
        EXPECT_EQ(side_n(2), three);
        EXPECT_EQ(side_n(3), nullptr);
        EXPECT_EQ(lastside, three);
        EXPECT_EQ(assignments[2].side, three);
        EXPECT_EQ(assignments[2].player, three_player);
        EXPECT_EQ(assignments[3].side, nullptr);
        EXPECT_EQ(three_player->id, three_player_id - 1);
        EXPECT_EQ(find_player(three_player->id), three_player);
        EXPECT_EQ(one->trusts[2], 1);
        EXPECT_EQ(one->trusts[3], 0);
        EXPECT_EQ(three->controlled_by, nullptr);
        EXPECT_EQ(three->controlled_by_id, 0);
        EXPECT_EQ(people_side_at(4, 3), NOSIDE_CELL);
        EXPECT_EQ(people_side_at(5, 3), 2);
        EXPECT_EQ(control_side_at(4, 3), 2);
        EXPECT_EQ(control_side_at(5, 3), 1);
        EXPECT_EQ(kept->side, three);
        EXPECT_EQ(kept->origside, three);
        EXPECT_EQ(town->opinions[2], -3);
        EXPECT_EQ(town->opinions[3], 0);
        a_unit *was_doomed = find_unit_dead_or_alive(doomed_id);
        if (indeps) {
            ASSERT_NE(was_doomed, nullptr);
            EXPECT_EQ(was_doomed->side, indepside);
            EXPECT_TRUE(alive(was_doomed));
        } else {
            EXPECT_EQ(was_doomed, nullptr);
        }
        // Nothing names the removed side any more.
        auto known = [](const a_side *s) {
            for (a_side *other = sidelist; other != nullptr; other = other->next)
                if (other == s)
                    return true;
            return false;
        };
        for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
            EXPECT_TRUE(alive(unit));
            EXPECT_TRUE(known(unit->side));
            EXPECT_TRUE(known(unit->origside));
        }
        for (a_pastunit *past = past_unit_list; past != nullptr; past = past->next)
            EXPECT_TRUE(past->side == nullptr || known(past->side));
        rows();
        // The game goes on to its launch with the sides left.
        headless::clear();
        assign_players_to_sides();
    }
}

}  // namespace

namespace {

// What the set-up tells the debugging output.
TEST_F(Sides, DebuggingOutput)
{
    start("sides-plain", {"Ann@here", "-r"});
    assignments[3].locked = 1;
    std::string out = pelko_test::debug_output(dfp, Debug, [] { add_side_and_player(); });
    EXPECT_EQ(out, "Made up a side s3 C\nAdded player #2\n"
                   "Tentatively assigned s3 C to ,mplayer/@+1 (locked)\n");
    out = pelko_test::debug_output(dfp, Debug, [] { assign_players_to_sides(); });
    EXPECT_NE(out.find("Assigned s1 A to Ann,/@here+1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Assigned s3 C to ,mplayer/@+1\n"), std::string::npos) << out;
}

}  // namespace
