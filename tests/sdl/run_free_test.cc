// Running free in the window: `3o run` ends the display side's turn by
// itself for three turns, the one under way first, with no key; then the
// player is told, and the turns wait for the player again.  Played by the
// window's game step alone, and by the window hosting a game whose other
// copy, the headless program, plays the other side: both copies play the
// same turns in step.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "net/net.h"
#include "sdl/sdlmain.h"
#include "tests/sdl/command_fixture.h"
#include "tests/support/child.h"
#include "tests/support/copies.h"
#include "tests/support/ports.h"
#include "tests/support/text.h"
#include "turns/run.h"
#include "world/side.h"

namespace {

const char *const how_to_run_free =
    "To 1: Run free for how many turns? Type the count before the command (\"3o run\") or after "
    "it (\"o run 3\").";
const char *const done_running_free = "To 1: Done running free: your turns wait for you again.";

size_t count_of(const std::vector<std::string> &lines, const std::string &line)
{
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

// The lines without the dates that head the first notice of each turn.
std::vector<std::string> undated(std::vector<std::string> lines)
{
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const std::string &line) { return line.rfind("To 1: Turn ", 0) == 0; }),
                lines.end());
    return lines;
}

// ---- The window's game step alone ----

struct run_case {
    const char *name;
    const char *keys;  // typed once the first turn is under way
    const char *told;  // what the side is told at once (null: nothing)
    int turn;          // the turn that then waits for the player
};

void PrintTo(const run_case &c, std::ostream *os) { *os << c.name; }

// The command game: the Ones' units wait for orders, and the other sides
// have nobody to play them, so that only the Ones keep a turn open.
class RunningFree : public sdl_test::CommandTest, public ::testing::WithParamInterface<run_case> {};

// The passes of the window's game step after the keys.
constexpr int kPasses = 1500;

// Once the turns to run free are spent, the turn under way waits for the
// player however many passes go by: the side has not ended it, and no
// later turn begins.  The player is told once that running free is done,
// and nothing without a count runs free.
TEST_P(RunningFree, EndsTheTurnsOfItsCountWithNoKeyThenWaitsForThePlayer)
{
    const run_case &c = GetParam();
    start_first_turn();
    for (int i = 0; i < 100 && (beforestart || at_turn_start); ++i)
        advance_game();
    ASSERT_EQ(g_turn(), 1);
    ASSERT_FALSE(beforestart || at_turn_start);
    capture();
    type(c.keys);
    const std::vector<std::string> told = undated(lines(output()));
    const std::vector<std::string> asked =
        c.told != nullptr ? std::vector<std::string>{"ask_string Command: ", c.told} : std::vector<std::string>{};
    EXPECT_EQ(told, asked);
    capture();
    int last_change = 0, turn = g_turn();
    for (int pass = 1; pass <= kPasses; ++pass) {
        advance_game();
        if (g_turn() != turn) {
            turn = g_turn();
            last_change = pass;
        }
    }
    const std::vector<std::string> out = lines(output());
    EXPECT_EQ(g_turn(), c.turn);
    EXPECT_FALSE(at_turn_start);
    EXPECT_EQ(dside->finishedturn, 0);
    // The turns went by in the first few passes, and the rest waited.
    EXPECT_LT(last_change, kPasses / 2);
    EXPECT_EQ(count_of(out, how_to_run_free), 0u);
    // The player is told as the turn that waits begins: the notice follows
    // its date.
    EXPECT_EQ(count_of(out, done_running_free), c.turn > 1 ? 1u : 0u);
    const auto done = std::find(out.begin(), out.end(), done_running_free);
    if (done != out.end()) {
        ASSERT_NE(done, out.begin());
        const std::string &date = *(done - 1);
        const std::string head = "To 1: Turn ";
        ASSERT_EQ(date.rfind(head, 0), 0u) << date;
        EXPECT_EQ(std::atoi(date.c_str() + head.size()), c.turn) << date;
    }
}

const run_case run_cases[] = {
    {"NoCommand", "", nullptr, 1},
    {"NoCount", "orun\r", how_to_run_free, 1},
    {"APrefixOfNought", "0orun\r", how_to_run_free, 1},
    {"OneTurnByTheArgument", "orun 1\r", "To 1: Running free for 1 turn.", 2},
    {"ThreeTurnsByThePrefix", "3orun\r", "To 1: Running free for 3 turns.", 4},
    {"TheArgumentBeforeThePrefix", "9orun 2\r", "To 1: Running free for 2 turns.", 3},
};

INSTANTIATE_TEST_SUITE_P(Keys, RunningFree, ::testing::ValuesIn(run_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- The window hosting a game ----

const std::string batch_program = PELKO_BATCH;

std::vector<std::string> library()
{
    return {"-L", std::string(PELKO_SOURCE_DIR) + "/lib", "-L",
            std::string(PELKO_SOURCE_DIR) + "/tests/net/lib"};
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The window's loop until the test holds, at most that many of its passes.
template <typename F> bool loop_until(F done, int passes)
{
    for (int i = 0; i < passes && !done(); ++i)
        ui_mainloop_pass();
    return done();
}

// The window program's own start and loop, in a child that ends within
// two minutes: it hosts "net-play" for one joiner, types `3o run` as soon
// as the first turn is under way, plays until the fourth is, then many
// passes more, and says what it saw.
pelko_test::ChildRun run_window_host(const std::string &address)
{
    pelko_test::ChildSettings settings;
    const std::string font_lib = std::string(PELKO_SOURCE_DIR) + "/lib";
    settings.environment = {{"ZODUVEVO", font_lib.c_str()}, {"SDL_VIDEODRIVER", "dummy"}};
    return pelko_test::run_in_child(
        [&] {
            alarm(120);
            setvbuf(stdout, nullptr, _IOLBF, 0);
            std::vector<std::string> words =
                std::vector<std::string>{"pelko"} + library()
                + std::vector<std::string>{"-g", "net-play", "-R", "5", "-host", address, "-h", "1"};
            std::vector<char *> argv;
            for (std::string &word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            sdl_start_up(static_cast<int>(words.size()), argv.data());
            auto under_way = [](int turn) {
                return [turn] { return !beforestart && !at_turn_start && g_turn() >= turn; };
            };
            if (!loop_until(under_way(1), 60000))
                return;
            for (char ch : std::string("3orun\r"))
                handle_key(static_cast<unsigned char>(ch));
            if (!loop_until(under_way(4), 100000))
                return;
            printf("reached turn %d\n", g_turn());
            const int serial = g_run_serial_number();
            loop_until([] { return false; }, 2000);
            printf("after %d passes: turn %d, finished %d\n", g_run_serial_number() - serial, g_turn(),
                   dside->finishedturn);
        },
        settings);
}

// The window hosts, and the headless program joins with a machine player
// for the other side, plays three turns and leaves with the game saved.
// The host's side runs free for those three turns, which end on both
// copies with no key and no complaint of a checksum; the fourth turn then
// waits on the host for its player.
TEST(RunningFreeBetweenCopies, TheHostsTurnsEndOnBothCopiesAlikeWithNoKey)
{
    pelko_test::ChildRun window;
    std::unique_ptr<pelko_test::Copy> joiner;
    // A port free a moment ago may have been taken meanwhile: another.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string address = pelko_test::closed_loopback_port();
        ASSERT_FALSE(address.empty());
        // The joiner tries to connect for a while, as the window starts.
        joiner = std::make_unique<pelko_test::Copy>(
            batch_program, std::vector<std::string>{"--turns", "3", "--save", "end.g", "--pass-log",
                                                    "passes", "--player", "ann,mplayer@ann",
                                                    "--connect-pause", "2000"}
                               + library() + std::vector<std::string>{"-join", address});
        window = run_window_host(address);
        if (window.err.find("Cannot host a game") == std::string::npos)
            break;
        joiner->kill_now();
    }
    ASSERT_TRUE(pelko_test::wait_for_copies({joiner.get()}, 60000));
    const pelko_test::ChildRun joined = joiner->result();
    SCOPED_TRACE("window:\n" + window.out + window.err + "\njoiner:\n" + joined.out + joined.err);
    EXPECT_EQ(window.status, 0);
    const std::vector<std::string> out = pelko_test::lines_of(window.out);
    EXPECT_EQ(count_of(out, "To 1: Running free for 3 turns."), 1u);
    EXPECT_EQ(count_of(out, done_running_free), 1u);
    EXPECT_EQ(count_of(out, "reached turn 4"), 1u);
    EXPECT_EQ(count_of(out, "after 2000 passes: turn 4, finished 0"), 1u);
    // The joiner played the three turns and left with the game at the
    // third.
    EXPECT_EQ(joined.status, 0);
    EXPECT_NE(joiner->file("end.g").find("\n(set turn 3)\n"), std::string::npos);
    const std::vector<std::string> passes = pelko_test::lines_of(joiner->file("passes"));
    ASSERT_FALSE(passes.empty());
    EXPECT_EQ(passes.back().substr(passes.back().find(' ') + 1, 2), "3 ");
    for (const std::string &text : {window.out, window.err, window.warnings, joined.out, joined.err,
                                    joined.warnings})
        for (const char *complaint : {"out of sync", "Checksum", "Error from"})
            EXPECT_EQ(text.find(complaint), std::string::npos) << complaint;
}

}  // namespace
