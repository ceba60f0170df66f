// The headless front end records what the engine tells it, in order.
#include "headless/frontend.h"
#include "world/side.h"

#include <gtest/gtest.h>

#include "core/util.h"
#include "setup/init.h"
#include "tests/support/tempdir.h"

namespace {

using headless::ReportKind;

TEST(Headless, ReportsAndNoticesReadBackInOrderAndClear)
{
    pelko_test::TempDir dir;
    dir.chdir_into();
    headless::clear();
    run_warning("one");
    init_warning("two");
    run_error("three");
    a_side *side = reinterpret_cast<a_side *>(&dir);
    low_notify(side, "You see it.");
    low_notify(nullptr, "Nobody.");

    const auto &reports = headless::reports();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].kind, ReportKind::RunWarning);
    EXPECT_EQ(reports[0].text, "one");
    EXPECT_EQ(reports[1].kind, ReportKind::InitWarning);
    EXPECT_EQ(reports[2].kind, ReportKind::RunError);
    ASSERT_EQ(headless::notices().size(), 2u);
    EXPECT_EQ(headless::notices()[0].side, side);
    EXPECT_EQ(headless::notices()[0].text, "You see it.");
    EXPECT_EQ(headless::notices()[1].side, nullptr);

    headless::clear();
    EXPECT_TRUE(headless::reports().empty());
    EXPECT_TRUE(headless::notices().empty());
    EXPECT_EQ(error_popped_up, 0);
}

TEST(Headless, DisplayCallsAreLoggedWithTheirArguments)
{
    headless::clear();
    // Two separate variables give the side and the unit distinct addresses, so a call recorded
    // with the wrong pointer would show. Nothing may be read through either.
    int a = 0, b = 0;
    a_side *side = reinterpret_cast<a_side *>(&a);
    a_unit *unit = reinterpret_cast<a_unit *>(&b);
    update_cell_display(side, 3, 4, 3);
    update_unit_display(side, unit, 1);
    // The caller gets 1 back although nothing is shown; the call is merely logged like the others.
    EXPECT_EQ(schedule_movie(side, "sound", "boom"), 1);
    update_side_display(side, nullptr, 0);

    const auto &calls = headless::calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].name, "update_cell_display");
    EXPECT_EQ(calls[0].side, side);
    EXPECT_EQ(calls[0].args, (std::vector<int>{3, 4, 3}));
    EXPECT_EQ(calls[1].name, "update_unit_display");
    EXPECT_EQ(calls[1].unit, unit);
    EXPECT_EQ(calls[2].name, "schedule_movie");
    EXPECT_EQ(calls[3].name, "update_side_display");
    EXPECT_EQ(calls[3].other, nullptr);
}

TEST(Headless, OnlyMarkedSidesHaveAnActiveDisplay)
{
    // Zeroed sides start with no display record. Marking one active creates its record, marking it
    // inactive afterwards only lowers the flag, and a side that never had a record is left without
    // one.
    a_side sides[2] = {};
    a_side *one = &sides[0], *two = &sides[1];
    EXPECT_EQ(active_display(nullptr), 0);
    EXPECT_EQ(active_display(one), 0);
    headless::set_active(two, false);
    EXPECT_EQ(two->ui, nullptr) << "no record is made to be inactive";
    headless::set_active(one, true);
    ASSERT_NE(one->ui, nullptr);
    EXPECT_EQ(active_display(one), 1);
    EXPECT_EQ(active_display(two), 0);
    headless::set_active(one, false);
    EXPECT_EQ(active_display(one), 0);
    EXPECT_NE(one->ui, nullptr) << "the side keeps its display, not active";
    // The record alone decides.
    one->ui->active = 1;
    EXPECT_EQ(active_display(one), 1);
}

// The first side whose player names a display gets an inactive display
// record; sides without a display name and every later side get none.
TEST(Headless, InitUiGivesTheFirstDisplayPlayerItsRecord)
{
    a_player none{}, shown{}, also{};
    none.display_name = "";
    shown.display_name = "here";
    also.display_name = "there";
    a_side sides[3] = {};
    sides[0].player = &none;
    sides[1].player = &shown;
    sides[2].player = &also;
    // The order of the calls decides: the second side takes the display, so the third gets none
    // although its player names one. The new record starts inactive.
    for (a_side &side : sides)
        init_ui(&side);
    EXPECT_EQ(sides[0].ui, nullptr);
    ASSERT_NE(sides[1].ui, nullptr);
    EXPECT_EQ(sides[1].ui->active, 0);
    EXPECT_EQ(active_display(&sides[1]), 0);
    EXPECT_EQ(sides[2].ui, nullptr);
    EXPECT_EQ(headless::display_side(), &sides[1]);
}

TEST(Headless, InitErrorEndsTheProgramWithStatusOne)
{
    pelko_test::TempDir dir;
    dir.chdir_into();
    // Set before EXPECT_EXIT because the exit happens in a child process, which takes over the
    // value; the pattern is matched against what the child writes to stderr. The parent lives on,
    // so it has to put the flag back itself.
    use_stdio = 1;
    EXPECT_EXIT(init_error("no unit types"), ::testing::ExitedWithCode(1),
                "Error: no unit types\\.");
    use_stdio = 0;
}

// Asked to, the front end throws the end of an init error instead; the
// engine's reset asks for the program's end again.
TEST(Headless, InitErrorsCanBeThrownUntilTheReset)
{
    pelko_test::TempDir dir;
    dir.chdir_into();
    headless::clear();
    headless::throw_init_errors(true);
    try {
        // The thrown text is the formatted message alone, without the "Error: " and the full stop
        // that the printed form carries. The report is recorded as well, before control leaves
        // init_error.
        init_error("Id %d already in use", 7);
        ADD_FAILURE() << "init_error returned";
    } catch (const headless::init_error_end &end) {
        EXPECT_EQ(end.text, "Id 7 already in use");
    }
    ASSERT_EQ(headless::reports().size(), 1u);
    EXPECT_EQ(headless::reports()[0].kind, ReportKind::InitError);
    reset_engine();
    // After the reset init_error exits again, so it must run in a child or it would end the whole
    // test program. The empty pattern accepts any output; only the status counts here.
    EXPECT_EXIT(init_error("again"), ::testing::ExitedWithCode(1), "");
}

// The counters go on from what was recorded before the switch: 1 + 1000 * 2 = 2001 calls, since
// each pass makes a cell update and a movie call, and 1 + 1000 = 1001 notices. The lists stay at
// one entry each. Reports are not affected by the switch.
TEST(Headless, CountingOnlyKeepsNoRecordButCountsAndResetRestoresRecording)
{
    headless::clear();
    int a = 0;
    a_side *side = reinterpret_cast<a_side *>(&a);
    update_cell_display(side, 1, 2, 0);
    low_notify(side, "recorded");
    headless::set_counting_only(true);
    for (int i = 0; i < 1000; ++i) {
        update_cell_display(side, i, 2, 0);
        EXPECT_EQ(schedule_movie(side, "sound", "boom"), 1);
        low_notify(side, "counted");
    }
    EXPECT_EQ(headless::calls().size(), 1u);
    EXPECT_EQ(headless::notices().size(), 1u);
    EXPECT_EQ(headless::call_count(), 2001);
    EXPECT_EQ(headless::notice_count(), 1001);
    run_warning("still recorded");
    EXPECT_EQ(headless::reports().size(), 1u);

    // The reset also drops the call recorded at the start: after one more update the list holds
    // one entry, not two.
    reset_engine();
    EXPECT_FALSE(headless::counting_only());
    EXPECT_EQ(headless::call_count(), 0);
    update_cell_display(side, 1, 2, 0);
    EXPECT_EQ(headless::calls().size(), 1u);
}

}  // namespace
