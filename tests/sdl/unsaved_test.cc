// The window program whose game home is missing: a save it cannot write
// says so, with the path and the system's reason, as a notice to the
// player (which this program prints on standard output) and on standard
// error, and a player who asks to save before quitting is told
// why the game goes on.  The program's own start-up and main loop run in a
// child on SDL's dummy driver, given their keys through the interface's
// command entry.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gdl/module.h"
#include "sdl/sdlmain.h"
#include "tests/support/child.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"
#include "turns/run.h"

namespace {

// The child's status when the program was still running after the keys.
constexpr int STILL_RUNNING = 7;

void passes(int count)
{
    for (int i = 0; i < count; ++i)
        ui_mainloop_pass();
}

// The game program on "save-game", with the player at the window and a
// machine player: once the first turn is under way, "S", then "Q" and
// "y".  It prints where it would save and marks where the quit begins.
void play_and_save(const char *keys)
{
    alarm(120);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<std::string> words = {"pelko", "-L", std::string(PELKO_TEST_DATA_DIR) + "/lib",
                                      "-g", "save-game", "-R", "3", "-r", "Ann@sdl", ",mplayer"};
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    sdl_start_up(static_cast<int>(words.size()), argv.data());
    for (int i = 0; i < 1000 && (beforestart || at_turn_start); ++i)
        ui_mainloop_pass();
    char *path = saved_game_filename();
    printf("Saving to %s\n", path);
    free(path);
    for (const char *key = keys; *key != '\0'; ++key) {
        if (*key == 'Q')
            printf("Quitting\n");
        handle_key(static_cast<unsigned char>(*key));
        passes(20);
    }
    passes(100);
    fflush(stdout);
    _exit(STILL_RUNNING);
}

TEST(UnsavedGame, ASaveIntoAMissingHomeSaysWhyAndQuittingKeepsTheGame)
{
    pelko_test::TempDir dir;
    const std::string home = dir.file("no/such/home");
    pelko_test::ChildSettings settings;
    const std::string font_lib = std::string(PELKO_SOURCE_DIR) + "/lib";
    settings.environment = {{"ZODUVEVO", font_lib.c_str()},
                            {"SDL_VIDEODRIVER", "dummy"},
                            {"PELKO_HOME", home.c_str()},
                            {"PELKOSAVEFILE", nullptr},
                            {"PELKOPREFERENCES", "/nonexistent/prefs"}};
    const pelko_test::ChildRun run = pelko_test::run_in_child([] { play_and_save("SQy"); }, settings);
    ASSERT_EQ(run.status, STILL_RUNNING) << run.out << run.err;
    const std::string save = home + "/save-game-1.plk";
    ASSERT_NE(run.out.find("Saving to " + save + "\n"), std::string::npos) << run.out;
    const std::string failed = "Game could not be saved to \"" + save + "\": No such file or directory.";
    // "S" says it to the player and on standard error.
    const size_t quitting = run.out.find("Quitting\n");
    ASSERT_NE(quitting, std::string::npos) << run.out;
    const std::string before = run.out.substr(0, quitting), after = run.out.substr(quitting);
    EXPECT_EQ(pelko_test::count_of(before, "To 1: " + failed + "\n"), 1u) << run.out;
    // "Q" offers to save first; "y" fails to save, says so and why, and the
    // program goes on.
    EXPECT_NE(after.find("ask_bool_mode Do you want to save the game before quitting? 0\n"), std::string::npos)
        << run.out;
    const size_t told = after.find("To 1: " + failed + "\n");
    ASSERT_NE(told, std::string::npos) << run.out;
    EXPECT_NE(after.find("To 1: Not quitting, since the game could not be saved.\n", told), std::string::npos)
        << run.out;
    EXPECT_EQ(pelko_test::count_of(run.err, failed + "\n"), 2u) << run.err;
    EXPECT_FALSE(std::filesystem::exists(home));
}

}  // namespace
