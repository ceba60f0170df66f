// Clock readings for elapsed-time tests and the activity trace.
#ifndef PELKO_CORE_TIMESTUFF_H
#define PELKO_CORE_TIMESTUFF_H

#include <cstdint>
#include <sys/time.h>

// Fills tv from the steady millisecond clock; only differences matter.
// Answers 0.
int tick_gettimeofday(struct timeval *tv);

// The times the elapsed-time tests compare against: the last time
// n_seconds_elapsed answered yes, the last time it read, and record_ms's.
extern struct timeval reallasttime, realcurtime, reallastmstime;
// The clock of the elapsed-time tests; tests may point it elsewhere.
extern int (*elapsed_clock)(struct timeval *tv);

// Seconds since the epoch by the system's clock.
int64_t system_wall_clock();
// The wall clock of the game: every reading of the time of day (real-time
// limits, the saved elapsed time, a seed taken from the clock) goes through
// it.  Tests and benchmarks may point it at a fixed or stepped clock.
extern int64_t (*wall_clock)();

// 1 when at least n whole seconds have passed since it last answered 1 (the
// first call answers 1), then remembers the time; else 0.
int n_seconds_elapsed(int n);
// Remembers the time for n_ms_elapsed.
void record_ms();
// 1 when more than n milliseconds have passed since record_ms; else 0.
int n_ms_elapsed(int n);

// The remembered times zero and the real clocks, as at process start.
void reset_timestuff();

#endif
