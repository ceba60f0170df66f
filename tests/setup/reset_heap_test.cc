// The engine's reset gives back everything a game took: a thousand small
// games, each started through the start-up and the launch, played by
// machine players, saved and reset, leave the heap as it was after the
// first few.
#include <gtest/gtest.h>

#include <string>

#include "headless/autogame.h"
#include "setup/init.h"
#include "tests/support/engine.h"
#include "tests/support/heap.h"
#include "tests/support/tempdir.h"

namespace {

class ResetHeap : public pelko_test::EngineTest {
  protected:
    // Plays one small game from its load to its reset; answers whether it
    // played.
    bool play_and_reset(int seed)
    {
        headless::autogame_options o;
        o.seed = seed;
        o.size = 4;
        o.sides = 2;
        o.turns = 1;
        o.outdir = dir.path();
        o.libdir = std::string(PELKO_SOURCE_DIR) + "/bench/lib";
        headless::autogame_figures f = headless::play_autogame(o);
        reset_engine();
        return f.ok && f.turns_played == 1;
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
