// The operating-system layer: text reading, the steady clock, directories,
// signal handlers that may be entered again, and pages readied for writing
// on a thread of their own.  Which pages the system holds in memory
// afterwards depends on it and on the machine's load: bench_pages shows it.
#include "core/platform.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <string>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/timestuff.h"
#include "tests/support/tempdir.h"

namespace {

std::vector<int> read_all(FILE *fp)
{
    std::vector<int> chars;
    for (int c = text_getc(fp); c != EOF; c = text_getc(fp))
        chars.push_back(c);
    return chars;
}

TEST(TextReading, DropsCarriageReturnOnlyBeforeLineFeed)
{
    pelko_test::TempDir dir;
    dir.write("t.g", std::string("a\r\nb\rc\xff\r\r\nd\r", 12));
    FILE *fp = fopen(dir.file("t.g").c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    std::vector<int> expected = {'a', '\n', 'b', '\r', 'c', 0xff, '\r', '\n', 'd', '\r'};
    EXPECT_EQ(read_all(fp), expected);
    fclose(fp);
}

TEST(TextReading, PushedBackCharactersReadAgain)
{
    pelko_test::TempDir dir;
    dir.write("t.g", "x\r\ny");
    FILE *fp = fopen(dir.file("t.g").c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(text_getc(fp), 'x');
    int nl = text_getc(fp);
    EXPECT_EQ(nl, '\n');
    ungetc(nl, fp);
    EXPECT_EQ(text_getc(fp), '\n');
    EXPECT_EQ(text_getc(fp), 'y');
    EXPECT_EQ(text_getc(fp), EOF);
    fclose(fp);
}

TEST(Clock, TicksAreSteadyMilliseconds)
{
    int64_t first = platform_ticks_ms();
    usleep(30000);
    int64_t second = platform_ticks_ms();
    EXPECT_GE(second - first, 30);
    EXPECT_LT(second - first, 5000);

    struct timeval tv;
    EXPECT_EQ(tick_gettimeofday(&tv), 0);
    EXPECT_EQ(tv.tv_usec % 1000, 0);
    EXPECT_LT(tv.tv_usec, 1000000);
    int64_t ticks = platform_ticks_ms();
    EXPECT_LE(static_cast<int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000, ticks);
}

TEST(Directories, MakeAndTest)
{
    pelko_test::TempDir dir;
    std::string sub = dir.file("home");
    EXPECT_FALSE(platform_exists(sub.c_str()));
    EXPECT_EQ(platform_mkdir(sub.c_str()), 0);
    EXPECT_TRUE(platform_exists(sub.c_str()));
    EXPECT_NE(platform_mkdir(sub.c_str()), 0);
}

volatile sig_atomic_t depth = 0;
volatile sig_atomic_t deepest = 0;
volatile sig_atomic_t entries = 0;

void reentrant_handler(int sig)
{
    depth = depth + 1;
    entries = entries + 1;
    if (depth > deepest)
        deepest = depth;
    if (entries < 3)
        raise(sig);
    depth = depth - 1;
}

TEST(Signals, ASignalRaisedInsideItsHandlerEntersItAgain)
{
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (platform_install_handler(SIGUSR1, reentrant_handler) != 0)
            _exit(100);
        raise(SIGUSR1);
        // A handler that stayed installed and nested reports depth 3.
        _exit(deepest * 10 + entries);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 33);
}

// Pages are readied while the caller writes into the same range, the
// first half by the caller itself (the readier, just stopped, is behind),
// and again after the pages were given back: what was written stays as
// written, the rest reads as zero.
TEST(PageReadying, WhatThePagesHoldNeverChanges)
{
#ifdef PELKO_SANITIZED
    GTEST_SKIP() << "sanitized builds ready no pages";
#endif
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t bytes = (size_t)24 << 20;
    void *room = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(room, MAP_FAILED);
    char *base = static_cast<char *>(room);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        platform_stop_readying_pages();
        platform_ready_pages(base, base + bytes);
        // Written meanwhile, from the far end back, so that some pages are
        // written before and some after the readier reaches them: their
        // first bytes, where objects begin.
        const size_t first = bytes - page - static_cast<size_t>(round) * page;
        for (size_t at = first; at < bytes; at -= 3 * page)
            base[at] = static_cast<char>(1 + at / page % 200);
        platform_stop_readying_pages();
        size_t wrong = 0;
        for (size_t at = 0; at < bytes; ++at) {
            char want = at % (3 * page) == first % (3 * page) ? static_cast<char>(1 + at / page % 200) : 0;
            wrong += base[at] != want;
        }
        EXPECT_EQ(wrong, 0u);
        ASSERT_EQ(madvise(base, bytes, MADV_DONTNEED), 0);
    }
    munmap(room, bytes);
}

volatile sig_atomic_t handled_on = 0;

void note_thread(int) { handled_on = static_cast<sig_atomic_t>(gettid()); }

// The readier takes no signal: one sent to the process while the engine's
// thread blocks it waits for that thread.
TEST(PageReadying, SignalsReachOnlyTheEnginesThread)
{
#ifdef PELKO_SANITIZED
    GTEST_SKIP() << "sanitized builds ready no pages";
#endif
    char *room = static_cast<char *>(mmap(nullptr, 1 << 20, PROT_READ | PROT_WRITE,
                                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(room, MAP_FAILED);
    platform_ready_pages(room, room + (1 << 20));
    platform_stop_readying_pages();
    ASSERT_EQ(platform_install_handler(SIGUSR2, note_thread), 0);
    sigset_t usr2, before;
    sigemptyset(&usr2);
    sigaddset(&usr2, SIGUSR2);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &usr2, &before), 0);
    handled_on = 0;
    kill(getpid(), SIGUSR2);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(handled_on, 0) << "handled on another thread";
    ASSERT_EQ(pthread_sigmask(SIG_SETMASK, &before, nullptr), 0);
    EXPECT_EQ(handled_on, static_cast<sig_atomic_t>(gettid()));
    signal(SIGUSR2, SIG_DFL);
    munmap(room, 1 << 20);
}

// A process forked after the readier started has no readier: asking there
// and stopping return, never waiting on the thread it does not have (or on
// its lock, which that thread may have held at the fork).
TEST(PageReadying, AForkedChildAsksAndStopsWithoutWaiting)
{
#ifdef PELKO_SANITIZED
    GTEST_SKIP() << "sanitized builds ready no pages";
#endif
    const size_t bytes = (size_t)4 << 20;
    char *room = static_cast<char *>(mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
    ASSERT_NE(room, MAP_FAILED);
    // The parent's readier is running.
    platform_ready_pages(room, room + bytes / 2);
    platform_stop_readying_pages();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(10);
        madvise(room, bytes, MADV_DONTNEED);
        platform_ready_pages(room, room + bytes);
        platform_stop_readying_pages();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the child waited until its alarm";
    munmap(room, bytes);
}

}  // namespace
