// The headless launch: a game that defines its terrain goes from the
// command line through start-up and launch to its first turn; without a
// display side the launch ends the program; the same seed gives the same
// saved game.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "world/world.h"
#include "core/timestuff.h"
#include "gdl/write.h"
#include "headless/frontend.h"
#include "headless/startup.h"
#include "setup/cmdline.h"
#include "setup/init.h"
#include "tests/support/child.h"
#include "tests/support/engine.h"
#include "tests/support/headless_start.h"
#include "turns/run.h"
#include "world/side.h"

namespace {

int64_t pinned_clock() { return 946684800; }

std::vector<std::string> launch_args(std::vector<std::string> players)
{
    std::vector<std::string> words = {"pelko", "-L", std::string(PELKO_TEST_DATA_DIR) + "/lib",
                                      "-g", "launch-game", "-R", "11", "-r"};
    words.insert(words.end(), players.begin(), players.end());
    return words;
}

// Runs the start-up, or the whole start of the program, on the words.
void start(const std::vector<std::string> &words, bool and_launch)
{
    pelko_test::start_up_headless(words, and_launch);
}

void start_only(std::vector<std::string> words) { start(std::move(words), false); }
void start_and_launch(std::vector<std::string> words) { start(std::move(words), true); }

int count_calls(const std::string &name, a_side *side)
{
    int n = 0;
    for (const headless::Call &call : headless::calls())
        n += call.name == name && call.side == side;
    return n;
}

class Launch : public pelko_test::EngineTest {};

TEST_F(Launch, OneDisplayPlayerReachesTheFirstTurn)
{
    throw_command_line_exits(true);
    headless::throw_init_errors(true);
    wall_clock = pinned_clock;
    start_only(launch_args({"Ann@headless", ",mplayer"}));
    ASSERT_EQ(current_stage, STAGE_PLAYER_SETUP);
    EXPECT_EQ(headless::display_side(), nullptr);
    ASSERT_EQ(headless::launch_game(), 1);
    EXPECT_EQ(current_stage, STAGE_GAME_READY);
    ASSERT_EQ(numsides, 2);
    a_side *ann = side_n(1), *machine = side_n(2);
    ASSERT_NE(ann->player, nullptr);
    EXPECT_STREQ(ann->player->name, "Ann");
    EXPECT_STREQ(ann->player->display_name, "headless");
    ASSERT_NE(machine->player, nullptr);
    EXPECT_STREQ(machine->player->ai_type_name, "mplayer");
    EXPECT_EQ(machine->player->display_name, nullptr);
    // The display side's display is up; the machine's side has none.
    EXPECT_EQ(headless::display_side(), ann);
    EXPECT_EQ(active_display(ann), 1);
    EXPECT_EQ(machine->ui, nullptr);
    // Once when the display is activated, once as the first turn starts.
    EXPECT_EQ(count_calls("update_turn_display", ann), 2);
    EXPECT_GE(count_calls("update_side_display", ann), numtotsides);
    EXPECT_EQ(count_calls("update_side_display", machine), 0);
    EXPECT_STREQ(ann->name, "Plainsfolk");
    EXPECT_STREQ(machine->name, "B");
    // The first pass started the game and its first turn.
    EXPECT_EQ(beforestart, 0);
    EXPECT_EQ(g_turn(), 1);
    // The default methods each ran once; only the numbering and the
    // weather found work in a world the module made whole.
    std::string done;
    for (a_obj *rest = g_synth_done(); consp(rest); rest = cdr(rest)) {
        a_obj *entry = car(rest);
        done += std::string(c_string(car(entry))) + " " + std::to_string(c_number(cadr(entry)))
                + " " + std::to_string(c_number(car(cddr(entry)))) + "\n";
    }
    EXPECT_EQ(done,
              "make-fractal-percentile-terrain 1 0\nmake-rivers 1 0\nmake-countries 1 0\n"
              "make-independent-units 1 0\nmake-initial-materials 1 0\n"
              "name-units-randomly 1 1\nname-geographical-features 1 0\nmake-roads 1 0\n"
              "make-weather 1 1\n");
    // Ann's side knows the cell of its soldier and not the far corner.
    ASSERT_NE(ann->terrain_view, nullptr);
    EXPECT_NE(ann->terrain_view[2 * area.width + 3], 0);
    EXPECT_EQ(ann->terrain_view[4 * area.width + 8], 0);
    EXPECT_EQ(machine->terrain_view[2 * area.width + 3], 0);
    for (const headless::Report &report : headless::reports())
        ADD_FAILURE() << report.text;
}

// The program's own run: the instructions after the launch, and without a
// display side the message and status 0 before any instructions.
TEST_F(Launch, WithoutADisplayTheProgramEnds)
{
    struct Case {
        const char *what;
        std::vector<std::string> players;
        std::string err;
        bool launched;
    };
    const Case cases[] = {
        {"a display side", {"Ann@headless", ",mplayer"}, "", true},
        {"machine players only", {",mplayer", ",mplayer"},
         "Warning: Need at least one local or remote display to run.\n"
         "Must have at least one display to start.\n",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pelko_test::ChildRun run = pelko_test::run_in_child([&] {
            use_stdio = 1;
            start_and_launch(launch_args(c.players));
            printf("launched, started %d\n", !beforestart);
        });
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, c.launched ? "\nHold the plains.\nlaunched, started 1\n" : "");
    }
}

TEST_F(Launch, TheSameSeedWritesTheSameSavedGame)
{
    auto saved_game = [](const char *seed) {
        pelko_test::ChildRun run = pelko_test::run_in_child([seed] {
            wall_clock = pinned_clock;
            std::vector<std::string> words = launch_args({"Ann@headless", ",mplayer"});
            words.push_back("-R");
            words.push_back(seed);
            start_and_launch(words);
            if (!write_entire_game_state("launch.plk"))
                _exit(3);
            fflush(stdout);
            std::ifstream in("launch.plk", std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            fputs("\n--\n", stdout);
            fputs(text.str().c_str(), stdout);
        });
        EXPECT_EQ(run.status, 0);
        size_t cut = run.out.find("\n--\n");
        EXPECT_NE(cut, std::string::npos);
        return cut == std::string::npos ? std::string() : run.out.substr(cut + 4);
    };
    std::string first = saved_game("5");
    ASSERT_NE(first.find("(side 2"), std::string::npos) << first;
    EXPECT_TRUE(first == saved_game("5")) << "the saves differ";
}

}  // namespace

namespace {

// With "-design" the display side is a designer, and no pass plays while
// a designer is there.
TEST_F(Launch, DesignersStopEveryPass)
{
    throw_command_line_exits(true);
    headless::throw_init_errors(true);
    start_only(launch_args({"Ann@headless", ",mplayer", "-design"}));
    ASSERT_EQ(headless::launch_game(), 1);
    EXPECT_EQ(side_n(1)->designer, 1);
    EXPECT_EQ(side_n(2)->designer, 0);
    EXPECT_EQ(numdesigners, 1);
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_EQ(run_game(5), 0);
        EXPECT_EQ(g_turn(), 0);
    }
    become_nondesigner(side_n(1));
    run_game(0);
    EXPECT_EQ(g_turn(), 1);
}

}  // namespace

namespace {

// A game whose display side has no unit in play cannot begin: without a
// designer it ends at once with an init error naming the side (status 1 as
// a program); with one, the designer may still place units.
TEST_F(Launch, ADisplaySideWithoutUnitsEndsTheGameAtOnce)
{
    auto args = [](std::vector<std::string> more) {
        std::vector<std::string> words = {"pelko", "-L", std::string(PELKO_TEST_DATA_DIR) + "/lib",
                                          "-g", "offworld-display", "-R", "11", "-r"};
        words.insert(words.end(), more.begin(), more.end());
        return words;
    };
    const std::string why = "The game cannot start: s1 Plainsfolk has a display but no "
                            "units in play, and no designer is present to place any";
    throw_command_line_exits(true);
    headless::throw_init_errors(true);
    start_only(args({"Ann@headless", ",mplayer"}));
    std::string error;
    try {
        headless::launch_game();
        for (int pass = 0; pass < 5 && beforestart; ++pass)
            run_game(5);
    } catch (const headless::init_error_end &end) {
        error = end.text;
    }
    EXPECT_EQ(error, why);
    EXPECT_EQ(beforestart, 1);

    pelko_test::ChildRun run = pelko_test::run_in_child([&] {
        reset_engine();
        throw_command_line_exits(false);
        headless::throw_init_errors(false);
        use_stdio = 1;
        start_and_launch(args({"Ann@headless", ",mplayer"}));
        printf("launched, started %d\n", !beforestart);
    });
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(why), std::string::npos) << run.err << "\nout: " << run.out;
    EXPECT_EQ(run.out.find("launched"), std::string::npos) << run.out;
}

TEST_F(Launch, ADesignerMayStillPlaceUnitsForADisplaySideWithout)
{
    throw_command_line_exits(true);
    headless::throw_init_errors(true);
    std::vector<std::string> words = {"pelko",  "-L", std::string(PELKO_TEST_DATA_DIR) + "/lib",
                                      "-g",     "offworld-display", "-R", "11", "-r",
                                      "Ann@headless", ",mplayer", "-design"};
    start_only(words);
    ASSERT_EQ(headless::launch_game(), 1);
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_EQ(run_game(5), 0);
    EXPECT_EQ(beforestart, 1);
    EXPECT_EQ(g_turn(), 0);
}

}  // namespace
