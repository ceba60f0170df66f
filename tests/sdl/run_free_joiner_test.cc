// Running free on a joiner: the window program hosts tests/sdl/lib/
// net-free.g on SDL's dummy driver, and the window program joins it in a
// child of its own whose view lags the host's (its loop takes its time),
// so that the host's passes run ahead of what the joiner has replayed.
// The joiner's side runs free for six turns, and from the second on has
// nothing left to do: those turns end by themselves on the host.  The
// seventh turn, in which a scout of the side comes into the world, waits
// for the joiner's player on both copies, however late the joiner's view.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/generic.h"
#include "net/departures.h"
#include "net/net.h"
#include "sdl/sdlmain.h"
#include "tests/net/program_copies.h"
#include "tests/support/child.h"
#include "tests/support/copies.h"
#include "tests/support/ports.h"
#include "tests/support/text.h"
#include "turns/run.h"
#include "world/side.h"

namespace {

using nettest::operator+;
using pelko_test::Copy;

const std::string source_lib = std::string(PELKO_SOURCE_DIR) + "/lib";

std::vector<std::string> library() { return {"-L", source_lib, "-L", std::string(PELKO_TEST_DATA_DIR) + "/lib"}; }

// The turns the joiner runs free, the first included; the next one waits.
constexpr int kFreeTurns = 6;

// The window program hosting "net-free" for one joiner on a port that was
// free a moment ago (another if it was taken meanwhile).  Its own side has
// only a marker, so its turns end by themselves.
std::unique_ptr<Copy> start_window_host(std::string &address)
{
    std::unique_ptr<Copy> host;
    for (int attempt = 0; attempt < 3; ++attempt) {
        address = pelko_test::closed_loopback_port();
        host = std::make_unique<Copy>(PELKO_GAME, library() + std::vector<std::string>{"-g", "net-free", "-host",
                                                                                      address, "-h", "1"});
        if (nettest::wait_for_output(*host, "Now waiting for 1 to join", 60000))
            return host;
    }
    ADD_FAILURE() << "the window program did not host: " << host->result().err;
    return host;
}

bool under_way(int turn) { return !beforestart && !at_turn_start && g_turn() >= turn; }

// One pass of the joiner's loop, which takes a while longer than the
// host's, so that what it replays lags what the host has played.
void slow_pass()
{
    ui_mainloop_pass();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
}

// The game program joining at the address, in the child: once the first
// turn is under way its player types `6orun`; it plays until the seventh
// turn is under way, then many passes more, and says what it saw.
void join_and_run_free(const std::string &address)
{
    alarm(120);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<std::string> words = std::vector<std::string>{"pelko"} + library()
                                     + std::vector<std::string>{"-join", address};
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    sdl_start_up(static_cast<int>(words.size()), argv.data());
    for (int i = 0; i < 60000 && !under_way(1); ++i)
        slow_pass();
    if (!under_way(1))
        _exit(3);
    for (char ch : std::to_string(kFreeTurns) + "orun\r")
        handle_key(static_cast<unsigned char>(ch));
    for (int i = 0; i < 60000 && !under_way(kFreeTurns + 1); ++i)
        slow_pass();
    printf("reached turn %d\n", g_turn());
    for (int i = 0; i < 600 && host_has_left() == 0; ++i)
        slow_pass();
    printf("then: turn %d, side %d, finished %d, host there %d\n", g_turn(), side_number(dside),
           dside->finishedturn, host_has_left() != 0 ? 0 : 1);
    fflush(stdout);
    _exit(0);
}

// The joiner's side ran free for its six turns, the turns without anything
// to do among them ending by themselves on the host, and the turn after
// them waits: on the joiner the side has not finished it after many passes,
// the host is still there (and so has not gone on to another turn, which
// the joiner would have replayed), and no copy fell out of step.
TEST(RunningFreeOnAJoiner, TheTurnAfterTheCountWaitsForThePlayerOnEveryCopy)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string address;
    auto host = start_window_host(address);
    ASSERT_FALSE(address.empty());
    pelko_test::ChildSettings settings;
    settings.environment = {{"ZODUVEVO", source_lib.c_str()},
                            {"SDL_VIDEODRIVER", "dummy"},
                            {"PELKOPREFERENCES", "/nonexistent/prefs"}};
    const pelko_test::ChildRun joiner = pelko_test::run_in_child([&] { join_and_run_free(address); }, settings);
    host->kill_now();
    const pelko_test::ChildRun hosted = host->result();
    SCOPED_TRACE("host:\n" + hosted.out + hosted.err + "\njoiner:\n" + joiner.out + joiner.err);
    EXPECT_EQ(joiner.status, 0);
    const std::vector<std::string> out = pelko_test::lines_of(joiner.out);
    auto count = [&](const std::string &line) { return std::count(out.begin(), out.end(), line); };
    EXPECT_EQ(count("To 2: Running free for 6 turns."), 1);
    EXPECT_EQ(count("To 2: Done running free: your turns wait for you again."), 1);
    EXPECT_EQ(count("reached turn 7"), 1);
    EXPECT_EQ(count("then: turn 7, side 2, finished 0, host there 1"), 1);
    for (const std::string &text : {hosted.out, hosted.err, hosted.warnings, joiner.out, joiner.err, joiner.warnings})
        for (const char *complaint : {"out of sync", "Checksum", "Error from", "Refused packet"})
            EXPECT_EQ(text.find(complaint), std::string::npos) << complaint;
}

}  // namespace
