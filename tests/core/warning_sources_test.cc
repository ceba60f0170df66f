// The warnings log stays open for the run and one source cannot flood it:
// repeats of a format are written a bounded number of times per source and
// then counted, the count written when the source ends.
#include "core/util.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/limits.h"
#include "headless/frontend.h"
#include "tests/support/child.h"
#include "tests/support/engine.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"

namespace {

using pelko_test::lines_of;

class WarningSources : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        dir.chdir_into();
        headless::clear();
        warnings_suppressed = 0;
        warnings_logged = 1;
    }
    std::string log() { return dir.read("Pelko.Warnings"); }
    pelko_test::TempDir dir;
};

void repeat_warning(int64_t n)
{
    for (int64_t i = 0; i < n; ++i)
        run_warning("bad element %lld", static_cast<long long>(i));
}

// The log grows with the number of distinct formats, not with the number of
// repeats: a hundredfold more repeats write the same lines but one count.
TEST_F(WarningSources, RepeatsOfOneFormatAreWrittenAtMostTheBudgetThenCounted)
{
    struct Case {
        int64_t repeats;
        const char *count_line;
    } cases[] = {
        {1, nullptr},
        {max_warnings_per_source, nullptr},
        {max_warnings_per_source + 1,
         "RUN: ... 1 more like it, the last: bad element 100"},
        {10 * 1000, "RUN: ... 9,900 more like it, the last: bad element 9999"},
        {1000 * 1000, "RUN: ... 999,900 more like it, the last: bad element 999999"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.repeats);
        reset_engine();
        headless::clear();
        {
            warning_source_scope file;
            repeat_warning(c.repeats);
            int64_t kept = std::min<int64_t>(c.repeats, max_warnings_per_source);
            EXPECT_EQ(warnings_written, kept);
            EXPECT_EQ(warnings_counted, c.repeats - kept);
            // Every line written is in the file already, before the source ends.
            std::vector<std::string> lines = lines_of(log());
            ASSERT_EQ(lines.size(), static_cast<size_t>(kept));
            EXPECT_EQ(lines.back(), "RUN: bad element " + std::to_string(kept - 1));
            // The front end is shown as much as the log.
            EXPECT_EQ(headless::reports().size(), static_cast<size_t>(kept));
        }
        std::vector<std::string> lines = lines_of(log());
        if (c.count_line == nullptr) {
            EXPECT_EQ(lines.size(), static_cast<size_t>(c.repeats));
        } else {
            ASSERT_EQ(lines.size(), static_cast<size_t>(max_warnings_per_source + 1));
            EXPECT_EQ(lines.back(), c.count_line);
        }
        EXPECT_LT(log().size(), 4096u);
    }
}

// Each source counts for itself; a count is written when its own source
// ends, and a new source starts afresh.
TEST_F(WarningSources, EachSourceCountsItsOwnRepeats)
{
    repeat_warning(max_warnings_per_source + 5);
    {
        warning_source_scope first_file;
        repeat_warning(max_warnings_per_source + 2);
        init_warning("other format");
    }
    {
        warning_source_scope second_file;
        repeat_warning(3);
    }
    std::vector<std::string> lines = lines_of(log());
    ASSERT_EQ(lines.size(), 2u * max_warnings_per_source + 3 + 2);
    EXPECT_EQ(lines[2 * max_warnings_per_source], "INIT: other format");
    EXPECT_EQ(lines[2 * max_warnings_per_source + 1],
              "RUN: ... 2 more like it, the last: bad element 101");
    EXPECT_EQ(lines.back(), "RUN: bad element 2");
    // The turn's own repeats are still counted, until the turn ends.
    EXPECT_EQ(warnings_counted, 7);
    set_g_turn(g_turn() + 1);
    run_warning("next turn");
    lines = lines_of(log());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "RUN: ... 5 more like it, the last: bad element 104");
    EXPECT_EQ(lines.back(), "RUN: next turn");
    // The new turn writes the format again.
    repeat_warning(1);
    EXPECT_EQ(lines_of(log()).back(), "RUN: bad element 0");
}

// What is still counted when the program ends is written at exit; errors
// are never held back.
TEST_F(WarningSources, CountsAreWrittenAtExitAndErrorsAlways)
{
    EXPECT_EXIT(
        {
            repeat_warning(max_warnings_per_source + 40);
            for (int i = 0; i < max_warnings_per_source + 1; ++i)
                run_error("broken %d", i);
            exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::vector<std::string> lines = lines_of(log());
    ASSERT_EQ(lines.size(), 2u * max_warnings_per_source + 2);
    EXPECT_EQ(lines[2 * max_warnings_per_source], "RUN ERROR: broken 100");
    EXPECT_EQ(lines.back(), "RUN: ... 40 more like it, the last: bad element 139");
}

// The log is opened once for the run: removing the file after the first
// line leaves later lines going to the open file, not to a new one.  A
// failed open is tried again at the next warning.
TEST_F(WarningSources, TheLogIsOpenedOnceAndAFailedOpenIsRetried)
{
    ASSERT_EQ(mkdir(dir.file("Pelko.Warnings").c_str(), 0777), 0);
    run_warning("lost");
    ASSERT_EQ(rmdir(dir.file("Pelko.Warnings").c_str()), 0);
    run_warning("first");
    EXPECT_EQ(log(), "RUN: first\n");
    ASSERT_EQ(unlink(dir.file("Pelko.Warnings").c_str()), 0);
    run_warning("second");
    EXPECT_FALSE(std::filesystem::exists(dir.file("Pelko.Warnings")));
}

// The first warnings written are kept for the account of an init error;
// repeats only counted are not among them, and the account goes to
// standard error before the error when the front end shows no warnings.
TEST_F(WarningSources, AnInitErrorIsPrecededByTheFirstWarningsWritten)
{
    {
        warning_source_scope file;
        for (int i = 0; i < max_warnings_per_source + 3; ++i)
            init_warning("useless form %d", i);
    }
    int count = 0;
    const std::string *first = first_warnings(&count);
    ASSERT_EQ(count, warnings_recalled);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(first[i], "useless form " + std::to_string(i));
    struct Case {
        int front_end_shows, recall;
        std::string err;
    } cases[] = {
        {0, 1,
         "The start-up gave 103 warnings before it failed; the first:\n"
         "  useless form 0\n  useless form 1\n  useless form 2\n  useless form 3\n"
         "  useless form 4\nThe rest are in Pelko.Warnings.\n"},
        // A front end that shows warnings itself, or one that keeps
        // standard error to itself, gives no account.
        {1, 1, "Error: no unit types have been defined.\n"},
        {0, 0, ""},
    };
    for (const Case &c : cases) {
        pelko_test::ChildRun run = pelko_test::run_in_child([&c] {
            use_stdio = c.front_end_shows;
            recall_warnings_at_init_error = c.recall;
            init_error("no unit types have been defined");
        });
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.err);
    }
    use_stdio = 0;
}

// The headless front end keeps a bounded record of reports and counts the
// rest, however many distinct warnings a long game gives.
TEST_F(WarningSources, TheHeadlessRecordOfReportsIsBounded)
{
    for (int round = 0; round < 3; ++round) {
        headless::clear();
        int64_t given = (int64_t)max_warnings_recorded * (round + 1) + 17;
        for (int64_t i = 0; i < given; ++i) {
            // One source per warning: none is held back by the repeat count.
            warning_source_scope each;
            run_warning("distinct %lld", static_cast<long long>(i));
        }
        EXPECT_EQ(headless::reports().size(), static_cast<size_t>(max_warnings_recorded));
        EXPECT_EQ(headless::reports_not_kept(), given - max_warnings_recorded);
        EXPECT_EQ(headless::reports().back().text,
                  "distinct " + std::to_string(max_warnings_recorded - 1));
    }
}

}  // namespace
