// Memory, reporting, debug output, the activity trace and text helpers.
#include "core/util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <vector>

#include "headless/frontend.h"
#include "net/net.h"
#include "tests/support/engine.h"
#include "tests/support/tempdir.h"

namespace {

using headless::ReportKind;

using pelko_test::lines_of;

// The log, the debug file and the trace keep "first time in the run" state,
// so these tests expect a fresh process each, as CTest runs them.
class Reporting : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        dir.chdir_into();
        headless::clear();
        warnings_suppressed = 0;
        warnings_logged = 1;
    }
    void TearDown() override
    {
        if (Debug)
            toggle_debugging(&Debug);
        warnings_suppressed = 0;
    }
    pelko_test::TempDir dir;
};

TEST_F(Reporting, EachReporterLogsItsKindAndReachesTheFrontEnd)
{
    init_warning("first %d", 1);
    run_warning("second %s", "two");
    run_error("third");
    case_panic("lisp type", 12);

    EXPECT_EQ(dir.read("Pelko.Warnings"),
              "INIT: first 1\n"
              "RUN: second two\n"
              "RUN ERROR: third\n"
              "RUN ERROR: Panic! Unknown lisp type 12\n");
    const auto &reports = headless::reports();
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0].kind, ReportKind::InitWarning);
    EXPECT_EQ(reports[0].text, "first 1");
    EXPECT_EQ(reports[1].kind, ReportKind::RunWarning);
    EXPECT_EQ(reports[1].text, "second two");
    EXPECT_EQ(reports[2].kind, ReportKind::RunError);
    EXPECT_EQ(reports[3].text, "Panic! Unknown lisp type 12");
    EXPECT_EQ(error_popped_up, 1);
}

// Each report that reaches the interface during play marks it; one kind
// alone is enough.
TEST_F(Reporting, RunReportsAloneMarkThatAnErrorPoppedUp)
{
    struct Case {
        const char *label;
        void (*report)();
        bool suppressed;
        int popped;
    } cases[] = {
        {"run_warning", [] { run_warning("w"); }, false, 1},
        {"run_error", [] { run_error("e"); }, false, 1},
        {"case_panic", [] { case_panic("kind", 3); }, false, 1},
        {"init_warning", [] { init_warning("i"); }, false, 0},
        {"suppressed run_warning", [] { run_warning("w"); }, true, 0},
        {"run_error while suppressed", [] { run_error("e"); }, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        headless::clear();
        ASSERT_EQ(error_popped_up, 0);
        warnings_suppressed = c.suppressed ? 1 : 0;
        c.report();
        EXPECT_EQ(error_popped_up, c.popped);
    }
}

TEST_F(Reporting, LongMessagesAreCutTo254Characters)
{
    std::string long_text(300, 'x');
    run_warning("%s", long_text.c_str());
    ASSERT_EQ(headless::reports().size(), 1u);
    EXPECT_EQ(headless::reports()[0].text, std::string(254, 'x'));
    EXPECT_EQ(dir.read("Pelko.Warnings"), "RUN: " + std::string(254, 'x') + "\n");
}

TEST_F(Reporting, SuppressedWarningsAreLoggedButNotShownAndErrorsAlwaysShow)
{
    warnings_suppressed = 1;
    init_warning("quiet init");
    run_warning("quiet run");
    run_error("loud");
    EXPECT_EQ(dir.read("Pelko.Warnings"),
              "INIT: quiet init\nRUN: quiet run\nRUN ERROR: loud\n");
    ASSERT_EQ(headless::reports().size(), 1u);
    EXPECT_EQ(headless::reports()[0].kind, ReportKind::RunError);
}

TEST_F(Reporting, LoggingOffWritesNoLog)
{
    warnings_logged = 0;
    run_warning("not logged");
    EXPECT_FALSE(std::filesystem::exists(dir.file("Pelko.Warnings")));
    EXPECT_EQ(headless::reports().size(), 1u);
    warnings_logged = 1;
}

TEST_F(Reporting, LogIsTruncatedByTheFirstSuccessfulWriteOnly)
{
    // While the log cannot be opened nothing is written; the first line
    // that gets through still starts the file afresh.
    ASSERT_EQ(mkdir(dir.file("Pelko.Warnings").c_str(), 0777), 0);
    run_warning("lost");
    ASSERT_EQ(rmdir(dir.file("Pelko.Warnings").c_str()), 0);
    dir.write("Pelko.Warnings", "left from an earlier run\n");
    run_warning("kept");
    run_warning("appended");
    EXPECT_EQ(dir.read("Pelko.Warnings"), "RUN: kept\nRUN: appended\n");
}

TEST_F(Reporting, InitErrorLogsAndEndsTheProgram)
{
    EXPECT_EXIT(init_error("bad design %d", 3), ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(dir.read("Pelko.Warnings"), "INIT ERROR: bad design 3\n");
}

TEST_F(Reporting, DebugEchoesGoToTheDebugFileOnlyAfterToggling)
{
    // A flag set directly (as from the command line) opens nothing.
    Debug = 1;
    run_warning("before");
    EXPECT_FALSE(std::filesystem::exists(dir.file("Pelko.DebugOut")));
    Debug = 0;

    toggle_debugging(&Debug);
    ASSERT_EQ(Debug, 1);
    init_warning("iw");
    run_warning("rw");
    run_error("re");
    toggle_debugging(&Debug);
    EXPECT_EQ(Debug, 0);
    EXPECT_EQ(dir.read("Pelko.DebugOut"),
              "\n\n*********** Debug   **********\n\n"
              "INIT WARNING iw INIT WARNING\n"
              "RUN WARNING rw RUN WARNING\n"
              "RUN ERROR re RUN ERROR\n"
              "\n\n***********    **********\n\n");
    // The log never says "INIT WARNING".
    EXPECT_EQ(dir.read("Pelko.Warnings"),
              "RUN: before\nINIT: iw\nRUN: rw\nRUN ERROR: re\n");
}

TEST_F(Reporting, DebugFileIsNamedByNetworkRoleTruncatedOnceThenAppended)
{
    dir.write("Pelko-Client.DebugOut", "stale\n");
    my_rid = 2;
    master_rid = 1;
    toggle_debugging(&DebugM);
    EXPECT_EQ(dmfp != nullptr, true);
    EXPECT_EQ(dfp, nullptr);
    debugm_printf("machine %d\n", 7);
    toggle_debugging(&DebugM);
    EXPECT_EQ(dmfp, nullptr);
    // Closed once all flags are off; the next opening appends.
    toggle_debugging(&Debug);
    debug_printf("general\n");
    toggle_debugging(&DebugG);
    EXPECT_EQ(dgfp, dfp);
    toggle_debugging(&Debug);
    toggle_debugging(&DebugG);
    my_rid = master_rid = 0;
    EXPECT_EQ(dir.read("Pelko-Client.DebugOut"),
              "\n\n***********  DebugM  **********\n\n"
              "machine 7\n"
              "\n\n***********    **********\n\n"
              "\n\n*********** Debug   **********\n\n"
              "general\n"
              "\n\n*********** Debug  DebugG **********\n\n"
              "\n\n***********   DebugG **********\n\n"
              "\n\n***********    **********\n\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("Pelko.DebugOut")));
}

TEST_F(Reporting, MasterDebugFileName)
{
    my_rid = master_rid = 1;
    toggle_debugging(&Debug);
    toggle_debugging(&Debug);
    my_rid = master_rid = 0;
    EXPECT_TRUE(std::filesystem::exists(dir.file("Pelko-Master.DebugOut")));
}

std::vector<std::string> last_report(const std::string &debug_text)
{
    std::vector<std::string> all = lines_of(debug_text), tail;
    for (size_t i = all.size(); i-- > 0;) {
        tail.insert(tail.begin(), all[i]);
        if (all[i] == "Mallocs since last report:" ||
            all[i] == "No mallocs since last report.")
            break;
    }
    return tail;
}

TEST_F(Reporting, MallocReportListsSizesByAmountAndResets)
{
    toggle_debugging(&Debug);
    report_malloc();
    int symbols = numsymbols;
    for (int i = 0; i < 3; ++i)
        free(xmalloc(10));
    free(xmalloc(100));
    free(copy_string("abc"));
    lispmalloc = 7;
    int64_t grand = grandtotmalloc;
    report_malloc();
    fflush(dfp);
    std::vector<std::string> expected = {
        "Mallocs since last report:",
        "    Amount =  Bytes x  Times",
        "         4 =      4 x      1",
        "        30 =     10 x      3",
        "       100 =    100 x      1",
        "Total malloced = 134 bytes.",
        "String copies = 4 bytes.",
        "Lisp malloced = 7 bytes.",
        "Symbols interned = " + std::to_string(symbols) + ".",
        "Grand total allocation = " + std::to_string(grand) + " bytes."};
    EXPECT_EQ(last_report(dir.read("Pelko.DebugOut")), expected);
    EXPECT_EQ(totmalloc, 0);
    EXPECT_EQ(copymalloc, 0);
    EXPECT_EQ(lispmalloc, 0);
    EXPECT_EQ(grandtotmalloc, grand);

    report_malloc();
    fflush(dfp);
    EXPECT_EQ(last_report(dir.read("Pelko.DebugOut")),
              std::vector<std::string>{"No mallocs since last report."});
}

TEST_F(Reporting, MallocReportCountsSizesPastTheTableAsOverflow)
{
    toggle_debugging(&Debug);
    report_malloc();
    // 200 distinct sizes fill the table; two more overflow.
    for (int size = 1; size <= 202; ++size)
        free(xmalloc(static_cast<size_t>(size)));
    report_malloc();
    fflush(dfp);
    std::vector<std::string> lines = last_report(dir.read("Pelko.DebugOut"));
    ASSERT_EQ(lines.size(), 2u + 200u + 1u + 5u);
    EXPECT_EQ(lines[2], "         1 =      1 x      1");
    EXPECT_EQ(lines[201], "       200 =    200 x      1");
    EXPECT_EQ(lines[202], "       403 = ?????? x      2");
}

TEST_F(Reporting, XmallocZeroFillsAndWarnsWhileTheGameIsWritten)
{
    auto *block = static_cast<unsigned char *>(xmalloc(64));
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(block[i], 0);
    free(block);
    free(xmalloc(0));
    EXPECT_TRUE(headless::reports().empty());
    xmalloc_warnings = 1;
    free(xmalloc(12));
    xmalloc_warnings = 0;
    ASSERT_EQ(headless::reports().size(), 1u);
    EXPECT_EQ(headless::reports()[0].text,
              "Should not be calling xmalloc (requested 12 bytes)");
}

TEST_F(Reporting, ExhaustionReportsAndExitsWithStatusOne)
{
    EXPECT_EXIT(xmalloc(size_t(1) << 62), ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(dir.read("Pelko.Warnings"), "RUN ERROR: Memory exhausted!!\n");
}

// A clock the trace tests move by hand.
int64_t fake_us = 0;
int fake_clock(struct timeval *tv)
{
    tv->tv_sec = static_cast<time_t>(fake_us / 1000000);
    tv->tv_usec = static_cast<suseconds_t>(fake_us % 1000000);
    return 0;
}

class Trace : public Reporting {
  protected:
    void SetUp() override
    {
        Reporting::SetUp();
        trace_clock = fake_clock;
        fake_us = 5000000;
        activity_trace = 1;
    }
    void TearDown() override
    {
        activity_trace = 0;
        Reporting::TearDown();
    }
};

const char *const run_name = "run_game";
const char *const ai_name = "run_local_ai";

TEST_F(Trace, RecordsOffsetsPastThirtyTwoBits)
{
    record_activity_start(run_name, 10);
    fake_us += 250;
    record_activity_end(run_name, 1);
    fake_us += 3000000000LL;
    record_activity_start(ai_name, 0);
    fake_us += 3000000000LL;
    record_activity_end(ai_name, 1);
    dump_activity_trace();
    EXPECT_EQ(dir.read("pelko.trace"),
              "0 250 run_game 10 1\n"
              "3000000250 3000000000 run_local_ai 0 1\n");
    EXPECT_TRUE(headless::reports().empty());
}

TEST_F(Trace, MismatchedActivitiesWarnButStillRecord)
{
    record_activity_start(run_name, 1);
    record_activity_start(ai_name, 2);
    char other[] = "run_local_ai";
    record_activity_end(other, 3);
    ASSERT_EQ(headless::reports().size(), 2u);
    EXPECT_EQ(headless::reports()[0].text,
              "starting activity run_local_ai before run_game done\n");
    EXPECT_EQ(headless::reports()[1].text,
              "ending activity run_local_ai instead of run_local_ai\n");
    record_activity_end(run_name, 4);
    EXPECT_EQ(headless::reports()[2].text,
              "ending activity run_game instead of <null>\n");
    dump_activity_trace();
    EXPECT_EQ(lines_of(dir.read("pelko.trace")).size(), 2u);
}

TEST_F(Trace, StopsAt9998EntriesAndRestartsAfterADump)
{
    for (int i = 0; i < 10005; ++i) {
        record_activity_start(run_name, i);
        record_activity_end(run_name, 0);
    }
    dump_activity_trace();
    std::vector<std::string> lines = lines_of(dir.read("pelko.trace"));
    ASSERT_EQ(lines.size(), 9998u);
    EXPECT_EQ(lines.back(), "0 0 run_game 9997 0");
    record_activity_start(ai_name, 1);
    record_activity_end(ai_name, 2);
    dump_activity_trace();
    EXPECT_EQ(dir.read("pelko.trace"), "0 0 run_local_ai 1 2\n");
}

TEST_F(Trace, NothingIsRecordedWhileTracingIsOff)
{
    activity_trace = 0;
    record_activity_start(run_name, 1);
    record_activity_end(run_name, 1);
    dump_activity_trace();
    EXPECT_FALSE(std::filesystem::exists(dir.file("pelko.trace")));
}

TEST(TextHelpers, TprintfAppendsAndNeverPassesItsCapacity)
{
    char buf[16] = "abc";
    char guard[8] = "GUARD";
    std::string long_text(400, 'y');
    tprintf(buf, sizeof buf, "%s", long_text.c_str());
    EXPECT_EQ(std::string(buf), "abc" + std::string(12, 'y'));
    EXPECT_STREQ(guard, "GUARD");

    std::vector<char> big(1000, '\0');
    tprintf(big.data(), big.size(), "%d-", 42);
    tprintf(big.data(), big.size(), "%s", long_text.c_str());
    EXPECT_EQ(std::string(big.data()), "42-" + std::string(299, 'y'));

    char full[4] = "abc";
    tprintf(full, sizeof full, "more");
    EXPECT_STREQ(full, "abc");
}

TEST(TextHelpers, PadBlanksAndIindex)
{
    EXPECT_STREQ(pad_blanks("abc", 2), "a  b  c");
    EXPECT_STREQ(pad_blanks("", 3), "");
    EXPECT_STREQ(pad_blanks("ab", 0), "ab");
    // Wide gaps are cut like long texts: the blanks stop at 254 characters
    // and a character is copied only while fewer than 253 are written.
    struct Gap {
        const char *text;
        int n;
        std::string expected;
    } gaps[] = {
        {"ab", 300, "a" + std::string(253, ' ')},
        {"abc", 126, "a" + std::string(126, ' ') + "b" + std::string(126, ' ')},
        {"abc", 125, "a" + std::string(125, ' ') + "b" + std::string(125, ' ') + "c"},
        {"abc", 100000, "a" + std::string(253, ' ')},
    };
    for (const Gap &g : gaps)
        EXPECT_EQ(pad_blanks(g.text, g.n), g.expected) << g.text << " " << g.n;
    std::string long_text(300, 'z');
    EXPECT_LE(strlen(pad_blanks(long_text.c_str(), 1)), 254u);
    EXPECT_EQ(strlen(pad_blanks(long_text.c_str(), 0)), 253u);

    EXPECT_EQ(iindex('b', "abc"), 1);
    EXPECT_EQ(iindex('z', "abc"), -1);
    EXPECT_EQ(iindex('a', nullptr), -1);
    EXPECT_EQ(idifftime(100, 40), 60);
    EXPECT_EQ(idifftime(40, 100), -60);
}

}  // namespace
