// Clock readings for elapsed-time tests and the activity trace.
#ifndef PELKO_CORE_TIMESTUFF_H
#define PELKO_CORE_TIMESTUFF_H

#include <sys/time.h>

// Fills tv from the steady millisecond clock; only differences matter.
// Answers 0.
int tick_gettimeofday(struct timeval *tv);

#endif
