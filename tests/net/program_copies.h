// What the tests that start the game program and the headless program as
// copies on 127.0.0.1 give them: the libraries to read and a way to join
// lists of arguments; waits for what a copy prints; and a fixture that
// starts the game program on SDL's dummy video driver, where it prints its
// notices on standard output ("To N: ...").
#ifndef PELKO_TESTS_NET_PROGRAM_COPIES_H
#define PELKO_TESTS_NET_PROGRAM_COPIES_H

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/copies.h"
#include "tests/support/ports.h"
#include "tests/support/text.h"

namespace nettest {

inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The engine's library, then the network tests' and the machine players'
// test modules.
inline std::vector<std::string> game_library()
{
    return {"-L", std::string(PELKO_SOURCE_DIR) + "/lib", "-L", std::string(PELKO_TEST_DATA_DIR) + "/lib",
            "-L", std::string(PELKO_SOURCE_DIR) + "/tests/ai/lib"};
}

// One word quoted for the shell.
inline std::string quoted(const std::string &word) { return "'" + word + "'"; }

// The program started in a copy whose game home holds the file at path,
// when one is given, under the name: as every copy of a resumed game needs
// the saved game.
inline std::unique_ptr<pelko_test::Copy> start_with_file(const std::string &program, const std::string &path,
                                                         const std::string &name,
                                                         const std::vector<std::string> &args)
{
    std::string command = path.empty() ? "exec " : "cp " + quoted(path) + " " + quoted(name) + " && exec ";
    command += quoted(program);
    for (const std::string &word : args)
        command += " " + quoted(word);
    return std::make_unique<pelko_test::Copy>("/bin/sh", std::vector<std::string>{"-c", command});
}

// A headless copy that plays to the turn, logs its passes ("passes") and
// saves the game as "end.g" there, its player named as given.
inline std::vector<std::string> batch_words(int turns, const std::string &player)
{
    return {"--turns", std::to_string(turns), "--save", "end.g", "--pass-log", "passes", "--player", player};
}

// The game of net-play that a headless host, hal, given the words, and a
// headless joiner, ann, play to the end of turn 2: the text of the host's
// save.
inline std::string two_copies_saved_game(const std::vector<std::string> &host_words)
{
    const std::string batch_program = PELKO_BATCH;
    auto host = std::make_unique<pelko_test::Copy>(
        batch_program, batch_words(2, "hal,mplayer@host") + game_library()
                           + std::vector<std::string>{"--port-file", "port", "-g", "net-play", "-host",
                                                      "127.0.0.1:0", "-h", "1"}
                           + host_words);
    auto joiner = std::make_unique<pelko_test::Copy>(
        batch_program, batch_words(2, "ann,mplayer@ann") + game_library()
                           + std::vector<std::string>{"-join", "127.0.0.1:" + pelko_test::port_of(*host, 20000)});
    EXPECT_TRUE(pelko_test::wait_for_copies({host.get(), joiner.get()}, 120000));
    EXPECT_EQ(host->status(), 0) << host->result().err;
    return host->file("end.g");
}

// Waits at most ms for a stream of the copy (its standard output or its
// standard error) to hold the text, or for the copy to end; true when the
// text is there.
inline bool wait_for_text(pelko_test::Copy &copy, std::string pelko_test::ChildRun::*stream,
                          const std::string &text, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while ((copy.result().*stream).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= end || copy.wait(0))
            return (copy.result().*stream).find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

inline bool wait_for_output(pelko_test::Copy &copy, const std::string &text, int ms)
{
    return wait_for_text(copy, &pelko_test::ChildRun::out, text, ms);
}

inline bool wait_for_error(pelko_test::Copy &copy, const std::string &text, int ms)
{
    return wait_for_text(copy, &pelko_test::ChildRun::err, text, ms);
}

// The copies that stayed in a game held for its designers after a copy
// that designed had left, each with the line that tells of the leaving:
// each ended with status 0 and wrote the same pass log ("passes"), whose
// last pass is of the last turn; each said once that the copy left, then
// once goes_on; none refused a side packet or fell out of sync.
inline void expect_played_on_without(const std::vector<std::pair<pelko_test::Copy *, std::string>> &stayed,
                                     const std::string &goes_on, int last_turn)
{
    ASSERT_FALSE(stayed.empty());
    const std::string passes = stayed.front().first->file("passes");
    const std::vector<std::string> lines = pelko_test::lines_of(passes);
    ASSERT_FALSE(lines.empty()) << stayed.front().first->result().err;
    // A pass line is the pass's serial number, then its turn.
    const std::string turn = std::to_string(last_turn) + " ";
    EXPECT_EQ(lines.back().substr(lines.back().find(' ') + 1, turn.size()), turn) << lines.back();
    for (const auto &[copy, left] : stayed) {
        const pelko_test::ChildRun run = copy->result();
        SCOPED_TRACE(run.err);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(copy->file("passes"), passes);
        EXPECT_EQ(pelko_test::count_of(run.err, left), 1u) << left;
        EXPECT_EQ(pelko_test::count_of(run.err, goes_on), 1u) << goes_on;
        EXPECT_LT(run.err.find(left), run.err.find(goes_on));
        EXPECT_EQ(run.warnings.find("(S): "), std::string::npos) << run.warnings;
        EXPECT_EQ(run.warnings.find("out of sync"), std::string::npos) << run.warnings;
    }
}

class OnTheDummyDriver : public ::testing::Test {
  protected:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
    void TearDown() override { unsetenv("SDL_VIDEODRIVER"); }
};

}  // namespace nettest

#endif
