// Games played by machine players, saved as the game saves them and read
// back in a process of their own (the round-trip driver), which writes them
// again: the two texts must be the same byte for byte, whatever the turn.
// The standard game at its default size is saved at turns 10, 50 and 100,
// and the isles game of the headless tests at turn 25.  Each game is
// played in a child process of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/timestuff.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/write.h"
#include "headless/driver.h"
#include "headless/startup.h"
#include "core/generic.h"
#include "setup/init.h"
#include "tests/support/child.h"
#include "tests/support/headless_start.h"
#include "tests/support/roundtrip.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"
#include "turns/run.h"
#include "world/side.h"
#include "world/world.h"

namespace {

namespace fs = std::filesystem;

int64_t pinned_clock() { return 946684800; }

std::string source_lib() { return std::string(PELKO_SOURCE_DIR) + "/lib"; }
std::string headless_lib() { return std::string(PELKO_SOURCE_DIR) + "/tests/headless/lib"; }

// The command line of a new game of the module from the library, with
// side 1 watched on the headless display and a machine player on every
// side.
std::vector<std::string> new_game_words(const std::string &module, const std::string &lib,
                                        int seed, int sides)
{
    std::vector<std::string> words = {"pelko", "-g", module, "-L", lib, "-R", std::to_string(seed),
                                      "-r", "watch,mplayer@headless"};
    for (int s = 2; s <= sides; ++s)
        words.push_back(",mplayer");
    return words;
}

std::string save_name(int turn) { return "turn-" + std::to_string(turn) + ".g"; }

// Starts the game in a child and plays it, saving it at the end of each
// of the turns (in rising order) into dir; the child prints one line a
// save, "saved TURN", and stops at the first turn the game does not reach.
pelko_test::ChildRun play_and_save(std::vector<std::string> words, const std::vector<int> &turns,
                                   const pelko_test::TempDir &dir)
{
    return pelko_test::run_in_child([&] {
        reset_engine();
        wall_clock = pinned_clock;
        pelko_test::start_up_headless(words);
        if (mainmodule == nullptr || !mainmodule->loaded || headless::launch_game() != 1)
            std::exit(3);
        for (int turn : turns) {
            headless::drive_options options;
            options.until_turn = turn;
            options.max_passes = 200000;
            headless::drive_result r = headless::drive_game(options);
            if (r.capped || endofgame || g_turn() != turn)
                std::exit(4);
            if (!write_entire_game_state(dir.file(save_name(turn)).c_str()))
                std::exit(5);
            printf("saved %d\n", turn);
        }
    });
}

// Every save read back and written again gives the same text; reading it
// reports what reports says.
void expect_saves_read_back(const pelko_test::TempDir &dir, const std::vector<int> &turns,
                            const std::string &reports = "")
{
    fs::create_directories(dir.file("again"));
    for (int turn : turns) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        const std::string save = dir.file(save_name(turn));
        const std::string wrote = pelko_test::read_file(save);
        ASSERT_FALSE(wrote.empty());
        pelko_test::reread r = pelko_test::read_in_fresh_process(save, dir.file("again"));
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.reports, reports);
        EXPECT_EQ(pelko_test::first_difference(wrote, r.text), "");
        EXPECT_TRUE(wrote == r.text) << "the texts differ";
    }
}

TEST(PlayedGames, TheStandardGameReadsBackTheSameAtTurnsTenFiftyAndAHundred)
{
    pelko_test::TempDir dir;
    const std::vector<int> turns = {10, 50, 100};
    pelko_test::ChildRun run = play_and_save(new_game_words("standard", source_lib(), 1, 2), turns, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.out, "saved 10\nsaved 50\nsaved 100\n");
    expect_saves_read_back(dir, turns);
    // The default size of the module.
    EXPECT_NE(pelko_test::read_file(dir.file(save_name(10))).find("(area 60 30"),
              std::string::npos);
}

TEST(PlayedGames, TheIslesGameReadsBackTheSameAtTurnTwentyFive)
{
    pelko_test::TempDir dir;
    const std::vector<int> turns = {25};
    pelko_test::ChildRun run =
        play_and_save(new_game_words("machine-isles", headless_lib(), 3, 2), turns, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.out, "saved 25\n");
    // The module calls the first nation's people "red", and the set-up gave
    // the second nation that emblem; the side reader says so.
    expect_saves_read_back(dir, turns, "Side emblem `red' is already in use\n");
}

}  // namespace
