// What a user sees: a program a user runs turns user reporting on, and its
// init errors and warnings and the progress of lengthy set-up steps then
// go to standard error; the engine's reset keeps the switch.  Without it
// (as in every test) the front end only records them and standard error
// stays empty.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/frontend.h"
#include "core/timestuff.h"
#include "headless/frontend.h"
#include "headless/startup.h"
#include "setup/init.h"
#include "tests/support/child.h"
#include "tests/support/engine.h"
#include "tests/support/headless_start.h"

namespace {

std::string standard_lib() { return std::string(PELKO_SOURCE_DIR) + "/lib"; }

// Runs the start-up of a program on each command line (its name first) in
// turn, in one child, with user reporting on or off; the launch too when
// asked.  The switch is set before the engine's reset, as a program's main
// sets it, and every start-up begins from a reset.
pelko_test::ChildRun start(bool user, std::vector<std::vector<std::string>> lines,
                           bool launch = false)
{
    return pelko_test::run_in_child([user, lines, launch] {
        headless::set_user_reporting(user);
        for (std::vector<std::string> texts : lines) {
            reset_engine();
            pelko_test::start_up_headless(texts);
            if (launch)
                headless::launch_game();
            printf("reports %zu\n", headless::reports().size());
        }
    });
}

std::vector<std::string> standard_game(std::vector<std::string> more)
{
    std::vector<std::string> words = {"bench", "-L", standard_lib(), "-g", "standard",
                                      "-R",    "3",  "-r",           "watch@headless"};
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

TEST(UserReporting, AModuleNotFoundIsToldOnStandardError)
{
    pelko_test::ChildRun shown =
        start(true, {{"bench", "-L", standard_lib(), "-g", "nosuch"}});
    EXPECT_EQ(shown.status, 1);
    EXPECT_EQ(shown.err, "Warning: Can't find module \"nosuch\" anywhere.\n"
                         "Error: The module \"nosuch\" was not found, so there is no game to "
                         "play.\n");
}

TEST(UserReporting, WorldSizesRefusedOrIgnoredAreToldOnStandardError)
{
    const std::vector<std::vector<std::string>> lines = {
        standard_game({"-M", "-5x10"}),
        standard_game({"-M", "abcx10"}),
        standard_game({"-M", "2x2"}),
        standard_game({"-M", "40x20"}),
    };
    pelko_test::ChildRun shown = start(true, lines);
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.err, "Warning: world size \"-5x10\" has no width above 0, -M ignored.\n"
                         "Warning: world size \"abcx10\" has no width above 0, -M ignored.\n"
                         "Warning: area is 2x2, too small.\n");
    // A test's start-ups record the same reports and say nothing.
    pelko_test::ChildRun quiet = start(false, lines);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, shown.out);
}

TEST(UserReporting, LengthyStepsShowTheirProgressEveryTwoSeconds)
{
    static int64_t seconds = 100;
    auto steps = [] {
        elapsed_clock = [](struct timeval *tv) {
            tv->tv_sec = static_cast<time_t>(seconds);
            tv->tv_usec = 0;
            return 0;
        };
        announce_lengthy_process("Making countries");
        announce_progress(10);
        seconds += 1;
        announce_progress(20);
        seconds += 1;
        announce_progress(30);
        announce_progress(40);
        seconds += 5;
        announce_progress(90);
        finish_lengthy_process();
        finish_lengthy_process();
        announce_lengthy_process("Laying down roads");
        finish_lengthy_process();
        printf("calls %zu\n", headless::calls().size());
    };
    pelko_test::ChildRun shown = pelko_test::run_in_child([&] {
        headless::set_user_reporting(true);
        reset_engine();
        steps();
    });
    EXPECT_EQ(shown.err, "Making countries; 30%, 90%, done.\nLaying down roads; done.\n");
    pelko_test::ChildRun quiet = pelko_test::run_in_child([&] {
        headless::set_user_reporting(false);
        reset_engine();
        steps();
    });
    EXPECT_EQ(quiet.err, "");
    // Recorded alike either way.
    EXPECT_EQ(quiet.out, "calls 10\n");
    EXPECT_EQ(shown.out, quiet.out);
}

TEST(UserReporting, ASynthesisShowsItsStepsOnStandardError)
{
    pelko_test::ChildRun shown = start(true, {standard_game({"-M", "40x20"})}, true);
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.err.find("Making countries;"), std::string::npos) << shown.err;
    EXPECT_NE(shown.err.find(" done.\n"), std::string::npos) << shown.err;
}

// The switch is the program's: the reset keeps it, and console reporting
// starts from it.
TEST(UserReporting, TheResetKeepsTheSwitch)
{
    headless::set_user_reporting(true);
    reset_engine();
    EXPECT_TRUE(headless::user_reporting());
    EXPECT_EQ(use_stdio, 1);
    headless::set_user_reporting(false);
    reset_engine();
    EXPECT_FALSE(headless::user_reporting());
    EXPECT_EQ(use_stdio, 0);
}

}  // namespace
