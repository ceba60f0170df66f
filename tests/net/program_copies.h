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
#include <string>
#include <thread>
#include <vector>

#include "tests/support/copies.h"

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

class OnTheDummyDriver : public ::testing::Test {
  protected:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
    void TearDown() override { unsetenv("SDL_VIDEODRIVER"); }
};

}  // namespace nettest

#endif
