// The elapsed-time tests.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "core/timestuff.h"
#include "setup/init.h"
#include "tests/support/engine.h"

namespace {

struct timeval fake_now;

int read_fake_clock(struct timeval *tv)
{
    *tv = fake_now;
    return 0;
}

// Points the elapsed-time tests at a clock the test sets, from a clean start.
class FakeClock : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        saved_ = elapsed_clock;
        elapsed_clock = read_fake_clock;
        reallasttime = {0, 0};
        reallastmstime = {0, 0};
    }
    void TearDown() override { elapsed_clock = saved_; }
    static void at(long sec, long usec)
    {
        fake_now.tv_sec = sec;
        fake_now.tv_usec = usec;
    }

  private:
    int (*saved_)(struct timeval *) = nullptr;
};

}  // namespace

TEST(Clock, FirstSecondsTestAnswersYes)
{
    // A fresh engine: nothing has been remembered yet, and the real clock
    // counts from boot.
    reset_engine();
    EXPECT_EQ(n_seconds_elapsed(1), 1);
    // Less than two seconds later: the first answer was remembered.
    EXPECT_EQ(n_seconds_elapsed(2), 0);
}

TEST(Clock, MillisecondsOnTheRealClock)
{
    record_ms();
    EXPECT_EQ(n_ms_elapsed(1000), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(45));
    EXPECT_EQ(n_ms_elapsed(40), 1);
}

TEST_F(FakeClock, SecondsCountWholeSecondsSinceTheLastYes)
{
    struct Step {
        long sec, usec;
        int n;
        int want;
    } steps[] = {
        {5, 0, 3, 1},         // from the zero start
        {7, 999000, 3, 0},    // 2 whole seconds
        {8, 0, 3, 1},         // exactly 3: "at least"
        {8, 500000, 0, 1},    // nothing needed
        {10, 900000, 3, 0},   // remembered 8.5; 2 by the seconds field
        {11, 100000, 3, 1},   // 3 by the seconds field, though 2.6 s passed
        {11, 200000, 1, 0},
        {13, 0, 2, 1},
    };
    for (const Step &s : steps) {
        at(s.sec, s.usec);
        EXPECT_EQ(n_seconds_elapsed(s.n), s.want) << "at " << s.sec << "." << s.usec;
        EXPECT_EQ(realcurtime.tv_sec, s.sec);
        EXPECT_EQ(realcurtime.tv_usec, s.usec);
    }
    // A yes remembers the time; a no leaves it.
    EXPECT_EQ(reallasttime.tv_sec, 13);
}

TEST_F(FakeClock, MillisecondsAreStrictlyMore)
{
    struct Step {
        long rec_sec, rec_usec;  // time of record_ms
        long sec, usec;          // time of the test
        int n;
        int want;
    } steps[] = {
        {100, 999000, 100, 999000, 0, 0},   // nothing passed: not more than 0
        {100, 999000, 100, 999000, -1, 1},
        {100, 999000, 101, 39000, 40, 0},   // 40 ms across a second: not more than 40
        {100, 999000, 101, 39000, 39, 1},
        {100, 999000, 101, 40000, 40, 1},   // 41 ms
        {0, 0, 0, 41000, 40, 1},
        {0, 0, 0, 40000, 40, 0},
        // Microseconds are cut toward zero before the seconds are added.
        {5, 999, 5, 40998, 39, 0},          // 39.999 ms counts as 39
        {5, 1999, 6, 0, 998, 1},            // -1.999 cuts to -1: 999 ms
        {5, 1999, 6, 0, 999, 0},
        {3, 0, 9, 0, 5999, 1},
        {3, 0, 9, 0, 6000, 0},
    };
    for (const Step &s : steps) {
        at(s.rec_sec, s.rec_usec);
        record_ms();
        at(s.sec, s.usec);
        EXPECT_EQ(n_ms_elapsed(s.n), s.want)
            << "recorded " << s.rec_sec << "." << s.rec_usec << ", now " << s.sec << "."
            << s.usec << ", n " << s.n;
    }
}

TEST_F(FakeClock, TheTwoTestsKeepSeparateTimes)
{
    at(50, 0);
    ASSERT_EQ(n_seconds_elapsed(1), 1);
    at(60, 0);
    record_ms();
    at(60, 500000);
    // The seconds test still measures from 50, the milliseconds from 60.
    EXPECT_EQ(n_seconds_elapsed(10), 1);
    EXPECT_EQ(n_ms_elapsed(499), 1);
    EXPECT_EQ(n_ms_elapsed(500), 0);
}
