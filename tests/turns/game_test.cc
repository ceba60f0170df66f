// Whole games: a generated two-side game played for twenty turns through
// the game driver with a pinned clock, and the same game played in two
// processes of their own writing the same saved game byte for byte.
#include "tests/turns/turns_fixture.h"

#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "headless/autogame.h"
#include "headless/digest.h"
#include "tests/support/tempdir.h"

namespace turnstest {
namespace {

std::string file_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

headless::autogame_options options(const std::string &dir, int seed)
{
    headless::autogame_options o;
    o.seed = seed;
    o.size = 16;
    o.sides = 2;
    o.turns = 20;
    o.outdir = dir;
    o.libdir = std::string(PELKO_SOURCE_DIR) + "/bench/lib";
    return o;
}

// Plays the game in a child process; answers the saved game's text.
std::string play_in_child(const std::string &dir, int seed)
{
    pid_t pid = fork();
    if (pid == 0) {
        headless::autogame_figures f = headless::play_autogame(options(dir, seed));
        _exit(f.ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return file_text(dir + "/autogame.plk");
}

TEST_F(TurnsTest, GeneratedGamePlaysTwentyTurns)
{
    pelko_test::TempDir dir;
    headless::autogame_figures f = headless::play_autogame(options(dir.path(), 5));
    ASSERT_TRUE(f.ok) << f.error;
    EXPECT_EQ(f.turns_played, 20);
    EXPECT_EQ(g_turn(), 20);
    EXPECT_EQ(endofgame, 0);
    // Every turn started with the units alive.
    EXPECT_EQ(f.unit_turns, int64_t{20} * numliveunits);
    // The front end counted instead of recording.
    EXPECT_TRUE(headless::calls().empty());
    EXPECT_GT(headless::call_count(), 0);
    // The pinned clock: the saved game says no time went by.
    std::string save = file_text(f.save_path);
    EXPECT_NE(save.find("(set elapsed-real-time 0)"), std::string::npos);
    EXPECT_NE(save.find("(set turn 20)"), std::string::npos);
    uint64_t digest = 0;
    ASSERT_TRUE(headless::fnv1a_file(f.save_path.c_str(), &digest));
    EXPECT_EQ(digest, f.digest);
}

TEST_F(TurnsTest, TwoProcessesWriteTheSameSavedGame)
{
    pelko_test::TempDir one, two, other;
    std::string first = play_in_child(one.path(), 9);
    std::string second = play_in_child(two.path(), 9);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == second) << "the saves differ";
    std::string third = play_in_child(other.path(), 10);
    EXPECT_FALSE(first == third) << "another seed plays another game";
}

// The digest is FNV-1a over the bytes, numbers low byte first.
TEST(Digest, KnownValues)
{
    headless::fnv1a empty;
    EXPECT_EQ(empty.value, 0xcbf29ce484222325ull);
    headless::fnv1a a;
    a.add("a");
    EXPECT_EQ(a.value, 0xaf63dc4c8601ec8cull);
    headless::fnv1a n, bytes;
    n.add(int64_t{0x0102});
    const unsigned char raw[8] = {2, 1, 0, 0, 0, 0, 0, 0};
    bytes.add_bytes(raw, sizeof raw);
    EXPECT_EQ(n.value, bytes.value);
}

// The economic game: towns work their cells, grow and starve, the sides
// research from their treasuries and the people go over to soldiers.  Two
// plays from one seed write the same saved game.
TEST_F(TurnsTest, TheEconomicGameResearchesGrowsAndRepeats)
{
    pelko_test::TempDir one, two;
    headless::autogame_options o = options(one.path(), 3);
    o.types = "autoecon";
    headless::autogame_figures f = headless::play_autogame(o);
    ASSERT_TRUE(f.ok) << f.error;
    EXPECT_EQ(f.turns_played, 20);
    // Some side discovered an advance, and some town grew past size 1.
    int discovered = 0, largest_town = 0;
    for (a_side *side = side_n(1); side != nullptr; side = side->next)
        for (int a = 0; a < numatypes; ++a)
            discovered += side->advances_done[a] == -2;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        if (alive(unit) && u_advanced(unit->type))
            largest_town = std::max<int>(largest_town, unit->size);
    EXPECT_GT(discovered, 0);
    EXPECT_GT(largest_town, 1);
    std::string first = file_text(f.save_path);

    o.outdir = two.path();
    headless::autogame_figures again = headless::play_autogame(o);
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.digest, f.digest);
    EXPECT_TRUE(first == file_text(again.save_path)) << "the saves differ";
}

}  // namespace
}  // namespace turnstest
