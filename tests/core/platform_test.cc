// The operating-system layer: text reading, the steady clock, directories
// and signal handlers that may be entered again.
#include "core/platform.h"

#include <gtest/gtest.h>

#include <csignal>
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

}  // namespace
