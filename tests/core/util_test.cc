// Memory, reporting, debug output, the activity trace and text helpers.
#include "core/util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/limits.h"
#include "headless/frontend.h"
#include "net/net.h"
#include "tests/support/child.h"
#include "tests/support/engine.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"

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

// Whatever a warning quotes (a packet, a module, a picture's bytes) reaches
// the log, the front end, standard error and the held-back count without a
// control: each control byte, 8-bit control and stray byte becomes '?',
// while newline, tab and well-formed UTF-8 stay.
TEST_F(Reporting, ControlBytesInWarningsReachNoRoadAsTheyCame)
{
    const std::string raw = "a\x1b[2J\x07" "b\rc\x1a\x7f\x89PNG\xc2\x9b" "1m\td\ne\xc3\xa9";
    const std::string shown = "a?[2J?b?c???PNG?1m\td\ne\xc3\xa9";
    auto clean = [](const std::string &text) { return pelko_test::first_control_byte(text).empty(); };
    ASSERT_FALSE(clean(raw));
    ASSERT_TRUE(clean(shown));
    EXPECT_EQ(console_text(raw.c_str()), shown);

    toggle_debugging(&Debug);
    init_warning("init %s", raw.c_str());
    run_warning("run %s", raw.c_str());
    run_error("error %s", raw.c_str());
    toggle_debugging(&Debug);
    {
        warning_source_scope file;
        for (int i = 0; i <= max_warnings_per_source; ++i)
            run_warning("held %s", raw.c_str());
    }
    const std::string log = dir.read("Pelko.Warnings");
    EXPECT_TRUE(clean(log)) << log;
    EXPECT_NE(log.find("INIT: init " + shown + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("RUN ERROR: error " + shown + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("RUN: ... 1 more like it, the last: held " + shown + "\n"), std::string::npos)
        << log;
    const std::string debug = dir.read("Pelko.DebugOut");
    EXPECT_TRUE(clean(debug)) << debug;
    EXPECT_NE(debug.find("RUN WARNING run " + shown), std::string::npos) << debug;
    ASSERT_GE(headless::reports().size(), 3u);
    for (const headless::Report &report : headless::reports())
        EXPECT_TRUE(clean(report.text)) << report.text;
    EXPECT_EQ(headless::reports()[1].text, "run " + shown);

    // Standard error, where the front end shows warnings itself and where
    // an init error recalls the first ones.
    for (int front_end_shows : {1, 0}) {
        pelko_test::ChildRun run = pelko_test::run_in_child([front_end_shows, &raw] {
            use_stdio = front_end_shows;
            recall_warnings_at_init_error = 1;
            init_warning("first %s", raw.c_str());
            init_error("last %s", raw.c_str());
        });
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(clean(run.err)) << run.err;
        // The front end shows the error itself, or the account of the
        // first warnings recalls them.
        EXPECT_NE(run.err.find(front_end_shows ? "Error: last " + shown : "  init " + shown),
                  std::string::npos)
            << run.err;
    }
    use_stdio = 0;
}

// The console filter character by character: what a terminal could take for
// a control, or could not read as UTF-8, shows as '?'; every other
// character stays whole.
TEST(ConsoleText, ShowsControlsAndBrokenUtf8AsQuestionMarks)
{
    const struct {
        const char *what, *raw, *shown;
    } rows[] = {
        {"plain ASCII, newline and tab", "ab c\td\n", "ab c\td\n"},
        {"C0 controls and DEL", "\x1b[0m\x07\x7f\r", "?[0m???"},
        {"CSI as an 8-bit control", "ev\xc2\x9bil", "ev?il"},
        {"next line as an 8-bit control", "a\xc2\x85" "b", "a?b"},
        {"first and last 8-bit controls", "\xc2\x80\xc2\x9f", "??"},
        {"a lone CSI byte", "a\x9b" "2J", "a?2J"},
        {"a picture's first byte", "\x89PNG", "?PNG"},
        {"a two-byte sequence cut at the end", "ab\xc3", "ab?"},
        {"a three-byte sequence cut at the end", "ab\xe2\x82", "ab??"},
        {"a sequence cut by an ASCII byte", "\xe2\x82x", "??x"},
        {"an overlong NUL", "a\xc0\x80" "b", "a??b"},
        {"an overlong slash", "\xe0\x80\xaf", "???"},
        {"a surrogate", "\xed\xa0\x80", "???"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "????"},
        {"bytes never in UTF-8", "\xfe\xff", "??"},
        {"the first character past the 8-bit controls", "\xc2\xa0", "\xc2\xa0"},
        {"an accented letter", "caf\xc3\xa9", "caf\xc3\xa9"},
        {"a three-byte symbol", "\xe2\x82\xac 5", "\xe2\x82\xac 5"},
        {"a four-byte character", "\xf0\x9f\x8e\xb2!", "\xf0\x9f\x8e\xb2!"},
        {"the last code point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(console_text(row.raw), row.shown) << row.what;
        std::string in_place = row.raw;
        make_console_text(in_place.data());
        EXPECT_STREQ(in_place.c_str(), row.shown) << row.what;
        EXPECT_EQ(pelko_test::first_control_byte(row.shown), "") << row.what;
    }
    EXPECT_EQ(console_text(nullptr), "");
}

// The log stays open for the run, and one source cannot flood it: repeats
// of a format are written a bounded number of times per source and then
// counted, the count written when the source ends.
void repeat_warning(int64_t n)
{
    for (int64_t i = 0; i < n; ++i)
        run_warning("bad element %lld", static_cast<long long>(i));
}

// The log grows with the number of distinct formats, not with the number of
// repeats: a hundredfold more repeats write the same lines but one count.
TEST_F(Reporting, RepeatsOfOneFormatAreWrittenAtMostTheBudgetThenCounted)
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
            std::vector<std::string> lines = lines_of(dir.read("Pelko.Warnings"));
            ASSERT_EQ(lines.size(), static_cast<size_t>(kept));
            EXPECT_EQ(lines.back(), "RUN: bad element " + std::to_string(kept - 1));
            // The front end is shown as much as the log.
            EXPECT_EQ(headless::reports().size(), static_cast<size_t>(kept));
        }
        std::vector<std::string> lines = lines_of(dir.read("Pelko.Warnings"));
        if (c.count_line == nullptr) {
            EXPECT_EQ(lines.size(), static_cast<size_t>(c.repeats));
        } else {
            ASSERT_EQ(lines.size(), static_cast<size_t>(max_warnings_per_source + 1));
            EXPECT_EQ(lines.back(), c.count_line);
        }
        EXPECT_LT(dir.read("Pelko.Warnings").size(), 4096u);
    }
}

// Each source counts for itself; a count is written when its own source
// ends, and a new source starts afresh.
TEST_F(Reporting, EachSourceCountsItsOwnRepeats)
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
    std::vector<std::string> lines = lines_of(dir.read("Pelko.Warnings"));
    ASSERT_EQ(lines.size(), 2u * max_warnings_per_source + 3 + 2);
    EXPECT_EQ(lines[2 * max_warnings_per_source], "INIT: other format");
    EXPECT_EQ(lines[2 * max_warnings_per_source + 1],
              "RUN: ... 2 more like it, the last: bad element 101");
    EXPECT_EQ(lines.back(), "RUN: bad element 2");
    // The turn's own repeats are still counted, until the turn ends.
    EXPECT_EQ(warnings_counted, 7);
    set_g_turn(g_turn() + 1);
    run_warning("next turn");
    lines = lines_of(dir.read("Pelko.Warnings"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "RUN: ... 5 more like it, the last: bad element 104");
    EXPECT_EQ(lines.back(), "RUN: next turn");
    // The new turn writes the format again.
    repeat_warning(1);
    EXPECT_EQ(lines_of(dir.read("Pelko.Warnings")).back(), "RUN: bad element 0");
}

// What is still counted when the program ends is written at exit; errors
// are never held back.
TEST_F(Reporting, CountsAreWrittenAtExitAndErrorsAlways)
{
    EXPECT_EXIT(
        {
            repeat_warning(max_warnings_per_source + 40);
            for (int i = 0; i < max_warnings_per_source + 1; ++i)
                run_error("broken %d", i);
            exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::vector<std::string> lines = lines_of(dir.read("Pelko.Warnings"));
    ASSERT_EQ(lines.size(), 2u * max_warnings_per_source + 2);
    EXPECT_EQ(lines[2 * max_warnings_per_source], "RUN ERROR: broken 100");
    EXPECT_EQ(lines.back(), "RUN: ... 40 more like it, the last: bad element 139");
}

// With logging off nothing reaches the log, however a source that held
// warnings back ends: its counts are not written either.
TEST_F(Reporting, WithLoggingOffNoLogIsWrittenCountsIncluded)
{
    struct Case {
        const char *how;
        void (*end)();
    } cases[] = {
        {"a file's source ends", [] {
             warning_source_scope file;
             repeat_warning(max_warnings_per_source + 3);
         }},
        {"the turn ends", [] {
             repeat_warning(max_warnings_per_source + 3);
             set_g_turn(g_turn() + 1);
             run_warning("next turn");
         }},
        {"the engine is reset", [] {
             repeat_warning(max_warnings_per_source + 3);
             reset_engine();
         }},
        {"the sources are ended", [] {
             warning_source_scope file;
             repeat_warning(max_warnings_per_source + 3);
             end_all_warning_sources();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        reset_engine();
        warnings_logged = 0;
        c.end();
        EXPECT_FALSE(std::filesystem::exists(dir.file("Pelko.Warnings")));
    }
    // Nor at exit, where the sources still open are ended.
    reset_engine();
    EXPECT_EXIT(
        {
            warnings_logged = 0;
            {
                warning_source_scope file;
                repeat_warning(max_warnings_per_source + 3);
                run_warning("%s", "still in the turn");
            }
            repeat_warning(max_warnings_per_source + 3);
            exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(std::filesystem::exists(dir.file("Pelko.Warnings")));
    warnings_logged = 1;
}

// Warnings a source held back from the front end are told to it once, when
// the source ends: how many (of every format together) and whether the log
// counts them or, with logging off, they were dropped.  A source that held
// nothing back, or warnings suppressed, give no such notice.
TEST_F(Reporting, TheFrontEndIsToldOnceWhatASourceHeldBack)
{
    auto other_warning = [](int64_t n) {
        for (int64_t i = 0; i < n; ++i)
            init_warning("other %lld", static_cast<long long>(i));
    };
    const std::string logged = "; they are counted in Pelko.Warnings";
    const std::string dropped = " and dropped: logging is off";
    struct Case {
        const char *what;
        int logging, suppressed;
        int64_t repeats, others;
        std::string notice;  // empty for none
        ReportKind kind;
    } cases[] = {
        {"none held back", 1, 0, max_warnings_per_source, 0, "", ReportKind::RunWarning},
        {"one held back", 1, 0, max_warnings_per_source + 1, 0,
         "1 more warning like those shown were held back" + logged, ReportKind::RunWarning},
        {"two formats held back", 1, 0, max_warnings_per_source + 2000,
         max_warnings_per_source + 5,
         "2,005 more warnings like those shown were held back" + logged,
         ReportKind::InitWarning},
        {"logging off", 0, 0, max_warnings_per_source + 7, 0,
         "7 more warnings like those shown were held back" + dropped, ReportKind::RunWarning},
        {"suppressed", 1, 1, max_warnings_per_source + 7, 0, "", ReportKind::RunWarning},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reset_engine();
        headless::clear();
        warnings_logged = c.logging;
        warnings_suppressed = c.suppressed;
        size_t shown = 0;
        {
            warning_source_scope file;
            repeat_warning(c.repeats);
            other_warning(c.others);
            shown = headless::reports().size();
            // Nothing is told before the source ends.
            EXPECT_EQ(shown, c.suppressed ? 0u
                                          : static_cast<size_t>(
                                                std::min<int64_t>(c.repeats, max_warnings_per_source)
                                                + std::min<int64_t>(c.others, max_warnings_per_source)));
        }
        const auto &reports = headless::reports();
        if (c.notice.empty()) {
            EXPECT_EQ(reports.size(), shown);
            continue;
        }
        ASSERT_EQ(reports.size(), shown + 1);
        EXPECT_EQ(reports.back().text, c.notice);
        EXPECT_EQ(reports.back().kind, c.kind);
        // Told once: ending other sources tells nothing more.
        end_all_warning_sources();
        EXPECT_EQ(headless::reports().size(), shown + 1);
    }
    warnings_logged = 1;
    warnings_suppressed = 0;
}

// The turn's source tells the front end when the next turn's first warning
// ends it, and a source still open at exit is told then.
TEST_F(Reporting, TheTurnAndTheExitTellWhatTheyHeldBack)
{
    repeat_warning(max_warnings_per_source + 4);
    EXPECT_EQ(headless::reports().size(), static_cast<size_t>(max_warnings_per_source));
    set_g_turn(g_turn() + 1);
    run_warning("next turn");
    const auto &reports = headless::reports();
    ASSERT_EQ(reports.size(), static_cast<size_t>(max_warnings_per_source) + 2);
    EXPECT_EQ(reports[max_warnings_per_source].text,
              "4 more warnings like those shown were held back; they are counted in "
              "Pelko.Warnings");
    EXPECT_EQ(reports.back().text, "next turn");
    pelko_test::ChildRun run = pelko_test::run_in_child([] {
        headless::set_user_reporting(true);
        repeat_warning(max_warnings_per_source + 2);
        fflush(stderr);
        fputs("exit\n", stderr);
        exit(0);
    });
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> lines = lines_of(run.err);
    ASSERT_EQ(lines.size(), static_cast<size_t>(max_warnings_per_source) + 2);
    EXPECT_EQ(lines[max_warnings_per_source], "exit");
    EXPECT_EQ(lines.back(), "Warning: 2 more warnings like those shown were held back; they are "
                            "counted in Pelko.Warnings.");
}

// The log is opened once for the run: removing the file after the first
// line leaves later lines going to the open file, not to a new one.  A
// failed open is tried again at the next warning.
TEST_F(Reporting, TheLogIsOpenedOnceAndAFailedOpenIsRetried)
{
    ASSERT_EQ(mkdir(dir.file("Pelko.Warnings").c_str(), 0777), 0);
    run_warning("lost");
    ASSERT_EQ(rmdir(dir.file("Pelko.Warnings").c_str()), 0);
    run_warning("first");
    EXPECT_EQ(dir.read("Pelko.Warnings"), "RUN: first\n");
    ASSERT_EQ(unlink(dir.file("Pelko.Warnings").c_str()), 0);
    run_warning("second");
    EXPECT_FALSE(std::filesystem::exists(dir.file("Pelko.Warnings")));
}

// The first warnings written are kept for the account of an init error;
// repeats only counted are not among them, and the account goes to
// standard error before the error when the front end shows no warnings.
TEST_F(Reporting, AnInitErrorIsPrecededByTheFirstWarningsWritten)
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
        int logging = 1;
    } cases[] = {
        {0, 1,
         "The start-up gave 103 warnings before it failed; the first:\n"
         "  useless form 0\n  useless form 1\n  useless form 2\n  useless form 3\n"
         "  useless form 4\nThe rest are in Pelko.Warnings.\n"},
        // A front end that shows warnings itself, or one that keeps
        // standard error to itself, gives no account.
        {1, 1, "Error: no unit types have been defined.\n"},
        {0, 0, ""},
        // With logging off the account does not send the reader to a log.
        {0, 1,
         "The start-up gave 103 warnings before it failed; the first:\n"
         "  useless form 0\n  useless form 1\n  useless form 2\n  useless form 3\n"
         "  useless form 4\nThe rest were not kept: logging is off.\n",
         0},
    };
    for (const Case &c : cases) {
        pelko_test::ChildRun run = pelko_test::run_in_child([&c] {
            use_stdio = c.front_end_shows;
            recall_warnings_at_init_error = c.recall;
            warnings_logged = c.logging;
            init_error("no unit types have been defined");
        });
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.err);
    }
    use_stdio = 0;
    // Five warnings or fewer are all shown, and with logging off nothing
    // more is said of them.
    reset_engine();
    warnings_logged = 0;
    init_warning("the only one");
    pelko_test::ChildRun run = pelko_test::run_in_child([] {
        recall_warnings_at_init_error = 1;
        init_error("failed");
    });
    EXPECT_EQ(run.err, "The start-up gave 1 warning before it failed; the first:\n"
                       "  the only one\n");
    warnings_logged = 1;
}

// The headless front end keeps a bounded record of reports and counts the
// rest, however many distinct warnings a long game gives.
TEST_F(Reporting, TheHeadlessRecordOfReportsIsBounded)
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
