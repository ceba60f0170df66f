// What the tests that start the game program and the headless program as
// copies on 127.0.0.1 give them: the libraries to read and a way to join
// lists of arguments; a wait for what a copy prints; and a fixture that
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

// Waits at most ms for the copy's standard output to hold the text, or for
// the copy to end; true when the text is there.
inline bool wait_for_output(pelko_test::Copy &copy, const std::string &text, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (copy.result().out.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= end || copy.wait(0))
            return copy.result().out.find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class OnTheDummyDriver : public ::testing::Test {
  protected:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
    void TearDown() override { unsetenv("SDL_VIDEODRIVER"); }
};

}  // namespace nettest

#endif
