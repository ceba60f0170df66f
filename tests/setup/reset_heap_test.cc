// The engine's reset gives back everything a game took: a thousand small
// games, each started from its module through the start-up and the launch,
// played by machine players and reset, leave the heap as it was after the
// first few.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/generic.h"
#include "headless/driver.h"
#include "headless/frontend.h"
#include "headless/startup.h"
#include "setup/init.h"
#include "tests/support/engine.h"
#include "tests/support/heap.h"
#include "tests/support/tempdir.h"

namespace {

// Two sides of one soldier each on a small area.
const char small_game[] =
    "(game-module \"heap-loop\")\n"
    "(unit-type soldier (char \"s\") (hp-max 2) (acp-per-turn 2) (vision-range 1))\n"
    "(terrain-type plains (char \"+\"))\n"
    "(area 6 4 (terrain \"6a\" \"6a\" \"6a\" \"6a\"))\n"
    "(side 1 (name \"Reds\"))\n"
    "(side 2 (name \"Blues\"))\n"
    "(soldier 1 1 1)\n"
    "(soldier 4 2 2)\n";

class ResetHeap : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        dir.write("heap-loop.g", small_game);
    }

    // Loads the game, plays two turns and resets; answers whether it played.
    bool play_and_reset(int seed)
    {
        std::vector<std::string> words = {"pelko", "-g", "heap-loop", "-L", dir.path(), "-R",
                                          std::to_string(seed), "-r", "a,mplayer@headless",
                                          ",mplayer"};
        std::vector<char *> argv;
        for (std::string &word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        headless::start_up(static_cast<int>(words.size()), argv.data());
        bool played = headless::launch_game() == 1;
        headless::drive_options options;
        options.until_turn = 2;
        played = played && !headless::drive_game(options).capped && g_turn() == 2;
        reset_engine();
        return played;
    }

    pelko_test::TempDir dir;
};

TEST_F(ResetHeap, AThousandGamesLeaveTheHeapFlat)
{
    // The first games settle what the process keeps for good (the
    // containers' first capacity, the spare blocks of the object pool).
    for (int seed = 1; seed <= 20; ++seed)
        ASSERT_TRUE(play_and_reset(seed));
    const size_t before = pelko_test::heap_bytes_in_use();
    const int games = 1000;
    int played = 0;
    for (int n = 0; n < games; ++n)
        played += play_and_reset(21 + n % 20) ? 1 : 0;
    const size_t after = pelko_test::heap_bytes_in_use();
    EXPECT_EQ(played, games);
    // A game kept more than a kilobyte when its records were not given
    // back; a thousand of them now keep less than a few bytes each.
    EXPECT_LE(after, before + 4096) << "before " << before << ", after " << after;
}

}  // namespace
