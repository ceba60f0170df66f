// What a test reads instead of the wall clock, so that a slow or loaded
// machine never fails it: the engine's elapsed-time clock replaced by one
// that moves only as the engine reads it or as the test moves it, the
// number of times a thread has gone to sleep, which shows whether a call
// waited at all, and the processor time a busy process would get meanwhile.
#ifndef PELKO_TESTS_SUPPORT_CLOCKS_H
#define PELKO_TESTS_SUPPORT_CLOCKS_H

#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "core/platform.h"
#include "core/timestuff.h"

namespace pelko_test {

// While it lives, the engine's elapsed-time clock (elapsed_clock) starts
// from the real clock's reading and goes on by step_ms each time it is read
// (0: it stands still): the engine's waits then last as long in its own
// terms however fast the machine runs them.  A wait that only time could
// end would last for ever; so once the clock has lived run_out of real
// time (a minute unless the test gives less), it runs out: from then on
// every reading moves it RUN_OUT_STEP_MS more, and ran_out() says so.
// That is more than the second after which a copy takes itself to have
// been away from its sockets, so each of its looks at them seems to come
// back from a pause; the grace such a return gives the peers is given
// once for a run of them, and every wait that time can end then ends
// within a few readings of its limit.  An event may be set to happen
// at a reading, on the thread that reads the clock.  One clock at a time;
// the test's other threads may read it.
class StepClock {
  public:
    static constexpr int64_t RUN_OUT_STEP_MS = 2000;

    explicit StepClock(int64_t step_ms,
                       std::chrono::steady_clock::duration run_out = std::chrono::minutes(1))
        : step_(step_ms), ms_(platform_ticks_ms()),
          limit_(std::chrono::steady_clock::now() + run_out), saved_(elapsed_clock)
    {
        if (current() != nullptr)
            std::abort();
        current() = this;
        elapsed_clock = read;
    }
    StepClock(const StepClock &) = delete;
    StepClock &operator=(const StepClock &) = delete;
    ~StepClock()
    {
        elapsed_clock = saved_;
        current() = nullptr;
    }

    // The reading, without a step.
    int64_t now_ms() const { return ms_.load(); }
    // Runs event once, at the first reading at or past ms: the peer of a
    // test answers while the engine waits, when the wait has lasted so long
    // by the engine's clock.  Set before the engine reads the clock.
    void at(int64_t ms, std::function<void()> event)
    {
        event_ms_ = ms;
        event_ = std::move(event);
    }
    bool ran_out() const { return ran_out_.load(); }

  private:
    static StepClock *&current()
    {
        static StepClock *clock = nullptr;
        return clock;
    }
    static int read(struct timeval *tv)
    {
        StepClock &c = *current();
        if (!c.ran_out_.load() && std::chrono::steady_clock::now() > c.limit_)
            c.ran_out_ = true;
        const int64_t step = c.step_ + (c.ran_out_.load() ? RUN_OUT_STEP_MS : 0);
        const int64_t ms = c.ms_.fetch_add(step) + step;
        if (c.event_ && ms >= c.event_ms_) {
            std::function<void()> event;
            event.swap(c.event_);
            event();
        }
        tv->tv_sec = static_cast<time_t>(ms / 1000);
        tv->tv_usec = static_cast<suseconds_t>(ms % 1000 * 1000);
        return 0;
    }

    const int64_t step_;
    std::atomic<int64_t> ms_;
    std::atomic<bool> ran_out_{false};
    const std::chrono::steady_clock::time_point limit_;
    int64_t event_ms_ = 0;
    std::function<void()> event_;
    int (*const saved_)(struct timeval *);
};

// How many times the calling thread has given up its processor to wait
// (slept in poll, a pause or a lock), as the system counts them: a call
// across which the count stays the same waited for nothing.  Being
// preempted on a busy machine is counted apart and does not show here.
// -1 where the system does not tell.
inline long times_slept()
{
    std::ifstream status("/proc/thread-self/status");
    const std::string key = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + key.size());
    return -1;
}

// The processor time the calling thread has had, in seconds: the work it
// did, which a busy machine makes no larger by making it wait.
inline double thread_seconds()
{
    struct timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The processor time that a thread of this process spinning without a
// pause gets while work runs: what a process that never waits would take
// meanwhile, on this machine at its present load.
template <typename Work>
double spinner_seconds_during(Work work)
{
    std::atomic<bool> spinning{true};
    double spun = 0;
    std::thread spinner([&] {
        const double from = thread_seconds();
        while (spinning.load(std::memory_order_relaxed)) {
        }
        spun = thread_seconds() - from;
    });
    work();
    spinning = false;
    spinner.join();
    return spun;
}

}  // namespace pelko_test

#endif
