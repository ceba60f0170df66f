// Elapsed-time checks against the remembered times, through a clock that
// tests may replace.
#include "core/timestuff.h"

#include <ctime>

#include "core/platform.h"

int tick_gettimeofday(struct timeval *tv)
{
    int64_t ticks = platform_ticks_ms();
    tv->tv_sec = static_cast<time_t>(ticks / 1000);
    // The remainder below a second is scaled to microseconds: 12345 ticks give tv_sec 12 and
    // tv_usec 345000.
    tv->tv_usec = static_cast<suseconds_t>((ticks % 1000) * 1000);
    return 0;
}

struct timeval reallasttime = {0, 0};
struct timeval realcurtime = {0, 0};
struct timeval reallastmstime = {0, 0};

int (*elapsed_clock)(struct timeval *tv) = tick_gettimeofday;

int64_t system_wall_clock()
{
    return static_cast<int64_t>(time(nullptr));
}

int64_t (*wall_clock)() = system_wall_clock;

int n_seconds_elapsed(int n)
{
    elapsed_clock(&realcurtime);
    if (realcurtime.tv_sec - reallasttime.tv_sec >= n) {
        // Moved only on a yes, so frequent polls that answer 0 still add up to n seconds.
        reallasttime = realcurtime;
        return 1;
    }
    return 0;
}

void record_ms()
{
    elapsed_clock(&reallastmstime);
}

int n_ms_elapsed(int n)
{
    struct timeval now;
    elapsed_clock(&now);
    // The microsecond part may be negative and the seconds make up for it: from 1.9 s to 2.1 s is
    // -800 + 1000 = 200.
    int64_t ms = static_cast<int64_t>(now.tv_usec - reallastmstime.tv_usec) / 1000 +
                 static_cast<int64_t>(now.tv_sec - reallastmstime.tv_sec) * 1000;
    return ms > n ? 1 : 0;
}

void reset_timestuff()
{
    reallasttime = {0, 0};
    realcurtime = {0, 0};
    reallastmstime = {0, 0};
    // Restored together with the zeroed times, because a time read from a replaced clock cannot be
    // compared with this one's.
    elapsed_clock = tick_gettimeofday;
    wall_clock = system_wall_clock;
}
