// The engine's reset gives back everything a game took: a thousand small
// games, each started through the start-up and the launch, played by
// machine players and reset, leave the heap as it was after the first
// few.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/generic.h"
#include "core/timestuff.h"
#include "gdl/module.h"
#include "headless/driver.h"
#include "headless/frontend.h"
#include "headless/startup.h"
#include "setup/init.h"
#include "tests/support/engine.h"
#include "tests/support/headless_start.h"
#include "tests/support/heap.h"

namespace {

int64_t pinned_clock() { return 946684800; }

class ResetHeap : public pelko_test::EngineTest {
  protected:
    // Plays one small game from its load through its first turn to its
    // reset; answers whether it played.  Each seed plays another game.
    static bool play_and_reset(int seed)
    {
        std::vector<std::string> words = {"pelko", "-g", "reset-heap", "-L",
                                          std::string(PELKO_TEST_DATA_DIR) + "/lib",
                                          "-R", std::to_string(seed), "-r",
                                          "watch,mplayer@headless", ",mplayer"};
        pelko_test::start_up_headless(words);
        wall_clock = pinned_clock;
        // The front end's record of display calls would grow with every
        // game; it only counts here.
        headless::set_counting_only(true);
        bool played = mainmodule != nullptr && mainmodule->loaded && headless::launch_game() == 1;
        if (played) {
            headless::drive_options options;
            options.until_turn = 1;
            options.max_passes = 1000;
            headless::drive_result r = headless::drive_game(options);
            played = !r.capped && g_turn() >= 1;
        }
        reset_engine();
        return played;
    }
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
    // back; a thousand of them now keep less than a few bytes each.  The
    // sanitizers count exactly; the C library's count also holds the freed
    // blocks its per-thread caches keep, a few tens of bytes a game.
#ifdef PELKO_SANITIZED
    const size_t slack = 4096;
#else
    const size_t slack = 32768;
#endif
    EXPECT_LE(after, before + slack) << "before " << before << ", after " << after;
    printf("heap in use before %zu, after %zu bytes\n", before, after);
}

}  // namespace
