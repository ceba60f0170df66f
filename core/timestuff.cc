#include "core/timestuff.h"

#include "core/platform.h"

int tick_gettimeofday(struct timeval *tv)
{
    int64_t ticks = platform_ticks_ms();
    tv->tv_sec = static_cast<time_t>(ticks / 1000);
    tv->tv_usec = static_cast<suseconds_t>((ticks % 1000) * 1000);
    return 0;
}
