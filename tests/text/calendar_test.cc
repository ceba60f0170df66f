// The calendar: the date texts of turns under every form of calendar and
// step kind, date texts read back with their warnings, the turns between
// two dates, and the bounds on what modules and saved games may write.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/util.h"
#include "headless/frontend.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "text/nlang.h"

namespace {

class CalendarTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        pelko_test::start_bare_engine();
    }
    void TearDown() override { reset_engine(); }

    // A calendar not yet read, given by its form (nil when null), and the
    // initial date; the front end's record is cleared.
    static void use(const char *calendar, const char *initial)
    {
        reset_calendar();
        set_g_calendar(calendar != nullptr ? read_form_from_string(calendar, nullptr, nullptr,
                                                                   static_cast<const char **>(nullptr))
                                           : lispnil);
        set_g_initial_date(initial);
        headless::clear();
    }
};

// Every form of calendar and every step kind, turn by turn.
TEST_F(CalendarTest, DateTextsOfTurns)
{
    struct Case {
        const char *calendar, *initial;
        std::vector<std::pair<int, const char *>> turns;
    } cases[] = {
        {nullptr, "", {{7, "Turn   7"}, {0, "Turn   0"}, {12345, "Turn12345"}}},
        {"(number)", "1900", {{7, "Turn   7"}}},
        {"(number \"Year\")", "", {{7, "Year   7"}}},
        {"(usual day)", "1 Jan 1900",
         {{1, " 1 Jan 1900"}, {32, " 1 Feb 1900"}, {366, " 1 Jan 1901"}, {0, "pregame"},
          {-3, "pregame"}}},
        {"(usual day 2)", "30 Dec 1899", {{1, "30 Dec 1899"}, {2, " 1 Jan 1900"}}},
        {"(usual week)", "1 Jan 1900", {{2, " 8 Jan 1900"}, {53, "31 Dec 1900"}}},
        {"(usual hour 6)", "10:00 1 Jan 1900",
         {{1, "10:00  1 Jan 1900"}, {3, "22:00  1 Jan 1900"}, {4, "4:00  2 Jan 1900"}}},
        {"(usual hour)", "23 31 Dec 1900", {{2, "0:00  1 Jan 1901"}}},
        // Minutes add the initial hours only; seconds add nothing.
        {"(usual minute 15)", "30:10 1 Jan 1900", {{1, "10:0"}, {5, "11:0"}, {6, "11:15"}}},
        {"(usual second 30)", "5:6:7 1 Jan 1900", {{3, "1:0"}, {4, "1:30"}}},
        {"(usual month 3)", "Nov 1940", {{1, "Nov 1940"}, {2, "Feb 1941"}}},
        // The initial season does not shift the count.
        {"(usual season)", "Sum 1800", {{1, "Win 1800"}, {6, "Spr 1801"}}},
        {"(usual year 10)", "1900", {{3, "1920"}}},
        // Stretches: the first that holds the turn, else the last.
        {"(usual (0 9 year) (10 100 month))", "1900",
         {{10, "1909"}, {11, "Nov 1900"}, {200, "Aug 1916"}}},
        {"(usual (0 9 year) (10 20 year 10))", "1900", {{12, "1919"}}},
    };
    for (const Case &c : cases) {
        use(c.calendar, c.initial);
        for (const auto &[turn, text] : c.turns)
            EXPECT_STREQ(absolute_date_string(turn), text)
                << (c.calendar ? c.calendar : "nil") << " turn " << turn;
        EXPECT_EQ(pelko_test::report_texts(), std::vector<std::string>{})
            << (c.calendar ? c.calendar : "nil");
    }
}

// Years before 0 read BC; once one was shown every later year reads AD,
// for the rest of the run.
TEST_F(CalendarTest, EraAcrossAYearStep)
{
    use("(usual year)", "-5");
    std::vector<std::string> texts;
    for (int turn = 1; turn <= 7; ++turn)
        texts.push_back(absolute_date_string(turn));
    EXPECT_EQ(texts, (std::vector<std::string>{"5 BC", "4 BC", "3 BC", "2 BC", "1 BC", "0 AD",
                                               "1 AD"}));
    EXPECT_STREQ(absolute_date_string(1), "5 BC");
    EXPECT_STREQ(absolute_date_string(30), "24 AD");
    // A calendar that has shown no year before 0 writes no era.
    use("(usual year)", "5");
    EXPECT_STREQ(absolute_date_string(30), "34");
}

// The calendar is read once; a later change is not seen until the
// calendar's reset.
TEST_F(CalendarTest, ReadOncePerRun)
{
    use("(usual year)", "1900");
    EXPECT_STREQ(absolute_date_string(2), "1901");
    set_g_calendar(read_form_from_string("(usual month)", nullptr, nullptr,
                                         static_cast<const char **>(nullptr)));
    EXPECT_STREQ(absolute_date_string(2), "1901");
    reset_calendar();
    set_g_initial_date("Jan 1900");
    EXPECT_STREQ(absolute_date_string(2), "Feb 1900");
}

// Date texts read back by the first step's kind, each pattern and each
// warning; a date that fails leaves its fields 0.
TEST_F(CalendarTest, ReadingDates)
{
    struct Case {
        const char *calendar, *date;
        int turn;
        const char *text;
        std::vector<std::string> warnings;
    } cases[] = {
        {"(usual day)", "32 Foo 1900", 1, " 1 Feb 1900", {"\"Foo\" not a recognized month name"}},
        {"(usual day)", "1 Jan", 1, " 1 Jan 0", {"\"1 Jan\" is a badly formatted date"}},
        {"(usual day)", "1 jan 1900", 1, " 1 Jan 1900", {"\"jan\" not a recognized month name"}},
        {"(usual day)", "  3   Mar   1900 and more", 1, " 3 Mar 1900", {}},
        {"(usual day)", "+3 Mar -12", 1, " 3 Mar 12 BC", {}},
        {"(usual week)", "3 Mar 1900", 1, " 3 Mar 1900", {}},
        {"(usual hour)", "7:00 3 Mar 1900", 1, "7:00  3 Mar 1900", {}},
        {"(usual hour)", "7 3 Mar 1900", 1, "7:00  3 Mar 1900", {}},
        {"(usual hour)", "7:30 3 Mar 1900", 1, "0:00  1 Jan 0",
         {"\"7:30 3 Mar 1900\" is a badly formatted date"}},
        {"(usual minute)", "5:6 7 Apr 1901", 1, "6:0", {}},
        {"(usual minute)", "5:6", 1, "6:0", {}},
        {"(usual minute)", "5", 1, "0:0", {"\"5\" is a badly formatted date"}},
        {"(usual second)", "1:2:3", 1, "0:0", {}},
        {"(usual second)", "1:2", 1, "0:0", {"\"1:2\" is a badly formatted date"}},
        {"(usual month)", "Dec 1900", 2, "Jan 1901", {}},
        {"(usual month)", "December 1900", 1, "Jan 1900",
         {"\"December\" not a recognized month name"}},
        {"(usual month)", "Dec1900", 1, "Jan 0", {"\"Dec1900\" is a badly formatted date"}},
        {"(usual season)", "Aut 1800", 1, "Win 1800", {}},
        {"(usual season)", "Fall 1800", 1, "Win 1800", {"\"Fall\" not a recognized season name"}},
        {"(usual year)", "1900 AD", 1, "1900", {}},
        {"(usual year)", "AD 1900", 1, "0", {"\"AD 1900\" is a badly formatted date"}},
    };
    for (const Case &c : cases) {
        use(c.calendar, "");
        set_initial_date(c.date);
        EXPECT_STREQ(absolute_date_string(c.turn), c.text) << c.calendar << " " << c.date;
        EXPECT_EQ(pelko_test::report_texts(), c.warnings) << c.calendar << " " << c.date;
        // The date is kept with the game.
        EXPECT_STREQ(g_initial_date(), c.date);
    }
}

// Calendars that are not what they should be.
TEST_F(CalendarTest, CalendarWarningsAndErrors)
{
    struct Case {
        const char *calendar;
        const char *turn2;
        std::vector<std::string> warnings;
    } cases[] = {
        {"(usual fortnight 2)", " 3 Jan 0", {"\"fortnight\" not a known date step name"}},
        {"(usual \"month\")", " 2 Jan 0", {"No name for date step type, substituting `day'"}},
        {"(usual)", " 2 Jan 0", {"No name for date step type, substituting `day'"}},
        {"(usual (0 0 year) (1 3))", " 2 Jan 0", {}},
    };
    for (const Case &c : cases) {
        use(c.calendar, "");
        EXPECT_STREQ(absolute_date_string(2), c.turn2) << c.calendar;
        EXPECT_EQ(pelko_test::report_texts(), c.warnings) << c.calendar;
    }
    headless::throw_init_errors(true);
    for (const char *bad : {"(bogus day)", "5", "\"usual\"", "((usual day))"}) {
        use(bad, "");
        bool ended = false;
        try {
            absolute_date_string(1);
        } catch (const headless::init_error_end &end) {
            ended = true;
            EXPECT_EQ(end.text, "Bad calendar type");
        }
        EXPECT_TRUE(ended) << bad;
    }
    headless::throw_init_errors(false);
}

// The turns between two dates under each kind of step; reversed bounds
// count back.
TEST_F(CalendarTest, TurnsBetweenDates)
{
    struct Case {
        const char *calendar, *first, *second;
        int turns;
    } cases[] = {
        {nullptr, "1", "40", 39},
        {"(number \"Year\")", "40", "1", -39},
        {"(number)", "Turn 5", "12", 12},
        {"(usual year)", "1900", "1950", 50},
        {"(usual year 10)", "1900", "1955", 5},
        {"(usual month)", "Jan 1900", "Mar 1901", 14},
        {"(usual month)", "Mar 1901", "Jan 1900", -14},
        {"(usual month 3)", "Jan 1900", "Jan 1901", 4},
        {"(usual season)", "Win 1900", "Sum 1901", 18},
        {"(usual day)", "1 Jan 1900", "1 Mar 1901", 420},
        {"(usual day)", "1 Mar 1901", "1 Jan 1900", -420},
        {"(usual week)", "1 Jan 1900", "15 Jan 1900", 2},
        {"(usual week)", "1 Jan 1900", "16 Jan 1900", 3},
        {"(usual hour)", "0:00 1 Jan 1900", "6:00 2 Jan 1900", 30},
        {"(usual hour 6)", "0:00 1 Jan 1900", "6:00 2 Jan 1900", 5},
        // Minutes and seconds are not counted, only hours.
        {"(usual minute)", "59:0 1 Jan 1900", "0:3 1 Jan 1900", 3},
        {"(usual second)", "0:0:0 1 Jan 1900", "59:59:1 2 Jan 1900", 25},
        {"(usual (0 9 year) (10 100 month))", "1900", "1990", 1},
    };
    for (const Case &c : cases) {
        use(c.calendar, "");
        EXPECT_EQ(turns_between(c.first, c.second), c.turns)
            << (c.calendar ? c.calendar : "nil") << " " << c.first << " " << c.second;
    }
}

// Numbers past the int32 range saturate as they are read; the sums over
// them are made in 64 bits; a count of 0 is read as 1; a calendar keeps
// its first 20 steps.
TEST_F(CalendarTest, BoundsOnOutsideNumbers)
{
    use("(usual year)", "99999999999");
    EXPECT_STREQ(absolute_date_string(INT_MAX), "4294967293");
    use("(usual year)", "-99999999999");
    EXPECT_STREQ(absolute_date_string(1), "2147483648 BC");
    EXPECT_EQ(turns_between("-99999999999", "99999999999"), INT_MAX);
    EXPECT_EQ(turns_between("99999999999", "-99999999999"), INT_MIN);
    use("(usual day 2147483647)", "");
    EXPECT_STREQ(absolute_date_string(INT_MAX), "18 May 12634756197219005");
    use("(usual week 2147483647)", "99999999999 Jan 99999999999");
    std::string text = absolute_date_string(INT_MAX);
    EXPECT_LE(text.size(), 254u);
    EXPECT_EQ(pelko_test::report_texts(), std::vector<std::string>{});
    // A word too long to be a month name is quoted cut.
    use("(usual month)", "");
    std::string word(300, 'x');
    set_initial_date((word + " 1900").c_str());
    ASSERT_EQ(pelko_test::report_texts().size(), 1u);
    EXPECT_EQ(pelko_test::report_texts()[0].substr(0, 10), "\"xxxxxxxxx");
    EXPECT_STREQ(absolute_date_string(1), "Jan 1900");

    use("(usual day 0)", "1 Jan 1900");
    EXPECT_EQ(turns_between("1 Jan 1900", "11 Jan 1900"), 10);
    EXPECT_STREQ(absolute_date_string(2), " 2 Jan 1900");
    EXPECT_EQ(pelko_test::report_texts(), std::vector<std::string>{"Date step count 0, using 1"});

    // Steps 0..19 are single years; a 21st and 22nd step would make turn 21
    // a month.
    std::string steps = "(usual";
    for (int i = 0; i < 20; ++i)
        steps += " (" + std::to_string(i) + " " + std::to_string(i) + " year)";
    steps += " (20 20 month) (21 21 month))";
    use(steps.c_str(), "1900");
    EXPECT_STREQ(absolute_date_string(21), "1901");
    EXPECT_EQ(pelko_test::report_texts(),
              std::vector<std::string>{"More than 20 date steps, ignoring the rest"});
    EXPECT_EQ(turns_between("1900", "1950"), 1);
}

}  // namespace
