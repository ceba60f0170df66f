// The game program's start: a small game goes from its command line
// through the window's start-up and the launch to its first pass; the
// start-up's failures end the program with their texts and statuses.
#include <gtest/gtest.h>

#include <SDL.h>

#include <csignal>

#include <string>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/util.h"
#include "net/socket.h"
#include "sdl/sdlmain.h"
#include "sdl/sdlscreen.h"
#include "setup/cmdline.h"
#include "setup/init.h"
#include "tests/support/child.h"
#include "tests/support/copies.h"
#include "tests/support/engine.h"
#include "tests/support/ports.h"
#include "turns/run.h"
#include "world/side.h"

namespace {

const std::string font_lib = std::string(PELKO_SOURCE_DIR) + "/lib";

std::vector<std::string> game_args(std::vector<std::string> players)
{
    std::vector<std::string> words = {"pelko", "-L", std::string(PELKO_TEST_DATA_DIR) + "/lib",
                                      "-g", "start-game", "-R", "3", "-r"};
    words.insert(words.end(), players.begin(), players.end());
    return words;
}

void start(std::vector<std::string> words)
{
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    sdl_start_up(static_cast<int>(words.size()), argv.data());
}

// The library with the window's font, and the dummy driver by name.
class StartUp : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("ZODUVEVO", font_lib.c_str(), 1);
        unsetenv("PELKOFULLSCREEN");
        unsetenv("PELKOPREFERENCES");
    }
    void TearDown() override { reset_engine(); }

    pelko_test::ProcessSettingsKept kept_;
};

TEST_F(StartUp, ATestGameReachesItsFirstPassWithTheDisplaySideShown)
{
    throw_command_line_exits(true);
    testing::internal::CaptureStdout();
    start(game_args({"Ann@sdl", ",mplayer"}));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(current_stage, STAGE_GAME_READY);
    // The window, its font and the screen over it.
    EXPECT_EQ(using_sdl, 1);
    ASSERT_NE(mscreen, nullptr);
    EXPECT_NE(small_font, nullptr);
    ASSERT_NE(sscreen, nullptr);
    EXPECT_EQ(ui->screens, sscreen);
    EXPECT_EQ(option_popup_new_game_dialog, 0);
    // The first side is shown and its display is up; the machine's is not.
    ASSERT_EQ(numsides, 2);
    a_side *ann = side_n(1), *machine = side_n(2);
    EXPECT_EQ(dside, ann);
    EXPECT_EQ(active_display(ann), 1);
    EXPECT_EQ(machine->ui, nullptr);
    EXPECT_EQ(active_display(machine), 0);
    // The fatal signals save the game from the launch on.
    struct sigaction action {};
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &action), 0);
    EXPECT_EQ(action.sa_handler, &fatal_signal_handler);
    // The first pass started the first turn.
    EXPECT_EQ(beforestart, 0);
    EXPECT_EQ(g_turn(), 1);
    // The launch's notices (to the display side only) come before the
    // instructions that the start-up prints last.
    EXPECT_EQ(out,
              "To 1: Hold the plains.\nTo 1: Mind the sea.\n"
              "\nHold the plains.\nMind the sea.\n")
        << out;
}

TEST_F(StartUp, OfTwoPlayersWithDisplaysOnlyTheFirstIsShown)
{
    throw_command_line_exits(true);
    testing::internal::CaptureStdout();
    start(game_args({"Ann@sdl", "Bob@sdl"}));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(numsides, 2);
    a_side *ann = side_n(1), *bob = side_n(2);
    ASSERT_NE(bob->player, nullptr);
    EXPECT_STREQ(bob->player->display_name, "sdl");
    EXPECT_EQ(dside, ann);
    EXPECT_EQ(active_display(ann), 1);
    EXPECT_EQ(bob->ui, nullptr);
    EXPECT_EQ(active_display(bob), 0);
}

// Each failure of the start, in a process of its own: its status, its
// texts, and nothing of the game printed.
TEST_F(StartUp, FailuresEndTheProgramWithTheirTextsAndStatuses)
{
    const std::string port = pelko_test::closed_loopback_port();
    ASSERT_FALSE(port.empty());
    struct Case {
        const char *what;
        std::vector<std::string> players;
        std::vector<std::pair<std::string, const char *>> environment;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"no font", {"Ann@sdl", ",mplayer"}, {}, 1,
         "Error: could not open SDL small_font.\n"},
        {"no screen",
         {"Ann@sdl", ",mplayer"},
         {{"ZODUVEVO", font_lib.c_str()},
          {"DISPLAY", nullptr},
          {"WAYLAND_DISPLAY", nullptr},
          {"SDL_VIDEODRIVER", nullptr}},
         1,
         "Error: could not open SDL display.\n"},
        {"no side with a display",
         {",mplayer", ",mplayer"},
         {{"ZODUVEVO", font_lib.c_str()}},
         1,
         "Error: Must have at least one display to start.\n"},
        {"a join nobody answers", {"-join", port}, {{"ZODUVEVO", font_lib.c_str()}}, 1,
         "Cannot connect to the game host at \"" + port + "\": Connection refused\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pelko_test::ChildSettings settings;
        settings.environment = c.environment;
        pelko_test::ChildRun run = pelko_test::run_in_child(
            [&] {
                refused_connect_pause_ms = 10;
                start(game_args(c.players));
                printf("started\n");
            },
            settings);
        EXPECT_EQ(run.status, c.status);
        // Only the last line is ours: the display libraries SDL tries may
        // have their say first.
        EXPECT_TRUE(run.err.size() >= c.err.size()
                    && run.err.compare(run.err.size() - c.err.size(), c.err.size(), c.err) == 0)
            << run.err;
        EXPECT_EQ(run.out.find("started"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("Hold the plains"), std::string::npos) << run.out;
    }
}

// The game program itself, with no side of its own to show: it says why
// it cannot start, after the warning that led there, and fails.
TEST_F(StartUp, TheProgramWithNoSideToShowSaysSoAndFails)
{
    const std::vector<std::vector<std::string>> command_lines = {
        {"-r", "-e", "2"},
        {"@"},
    };
    for (const std::vector<std::string> &args : command_lines) {
        SCOPED_TRACE(args.back());
        pelko_test::Copy game(PELKO_GAME, args);
        ASSERT_TRUE(game.wait(120000)) << "the program did not end";
        const pelko_test::ChildRun run = game.result();
        EXPECT_EQ(run.status, 1);
        const std::string warned = "  Need at least one local or remote display to run\n";
        const std::string failed = "Error: Must have at least one display to start.\n";
        const size_t warning_at = run.err.find(warned);
        EXPECT_NE(warning_at, std::string::npos) << run.err;
        EXPECT_TRUE(run.err.size() >= failed.size()
                    && run.err.compare(run.err.size() - failed.size(), failed.size(), failed) == 0)
            << run.err;
        EXPECT_NE(run.warnings.find("Need at least one local or remote display to run"),
                  std::string::npos);
    }
}

// The quit command's end: SDL shut down and status 0, whatever was
// written still reaching standard output.
TEST_F(StartUp, ExitEndsTheProgramWithStatusZero)
{
    pelko_test::ChildRun run = pelko_test::run_in_child([] {
        setvbuf(stdout, nullptr, _IOFBF, 4096);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        using_sdl = 1;
        printf("playing\n");
        exit_pelko();
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "playing\n");
}

}  // namespace
