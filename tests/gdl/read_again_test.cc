// What a game module or a saved game holds is read as it stands, however
// often it is read: a unit's name read is stored without a change of name
// being recorded, a past-unit id read twice is refused, and a form nested
// too deep is passed over with a warning while the rest of the module is
// still read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/limits.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

class ReadAgain : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        modtest::init_engine("");
        warnings_logged = 0;
    }

    static int past_unit_count()
    {
        int n = 0;
        for (a_pastunit *p = past_unit_list; p != nullptr; p = p->next)
            ++n;
        return n;
    }
};

const char *const named_units =
    "(unit-type infantry (acp-per-turn 2))\n"
    "(terrain-type plains)\n"
    "(area 6 4)\n"
    "(side 1)\n"
    "(infantry 2 2 1 (n \"Bob\") (# 5))\n"
    "(infantry 3 2 1 (n \"Al\") (# 6))\n"
    "(unit \"Bob\" (n \"Rob\"))\n";

// With the history log started, as the game's start-up has it, names read
// (also a new name given to a unit named by an earlier form) record
// nothing; a change of name in play still does.
TEST_F(ReadAgain, NamesReadRecordNothing)
{
    init_history();
    modtest::read_text("named", named_units);
    EXPECT_EQ(modtest::joined_reports(), "");
    a_unit *bob = find_unit(5);
    ASSERT_NE(bob, nullptr);
    ASSERT_NE(find_unit(6), nullptr);
    EXPECT_STREQ(bob->name, "Rob");
    EXPECT_STREQ(find_unit(6)->name, "Al");
    EXPECT_EQ(past_unit_list, nullptr);
    EXPECT_EQ(next_past_unit_id, -2);

    set_unit_name(bob->side, bob, "Robert");
    EXPECT_STREQ(bob->name, "Robert");
    ASSERT_EQ(past_unit_count(), 1);
    EXPECT_EQ(past_unit_list->id, -2);
    EXPECT_STREQ(past_unit_list->name, "Rob");
    // Copying a name records nothing, and an empty name is none.
    copy_unit_name(bob, "");
    EXPECT_EQ(bob->name, nullptr);
    copy_unit_name(bob, "Bobby");
    EXPECT_STREQ(bob->name, "Bobby");
    EXPECT_EQ(past_unit_count(), 1);
}

// A second past unit of an id already read is refused with a read warning
// naming the line; the first keeps the id, and the automatic ids go on
// below it.
TEST_F(ReadAgain, APastUnitIdReadTwiceIsRefused)
{
    init_history();
    modtest::read_text("past",
                       "(unit-type infantry)\n(terrain-type plains)\n(area 6 4)\n(side 1)\n"
                       "(exu -4 infantry 1 1 1 (n \"Old\"))\n"
                       "(exu -4 infantry 3 3 1 (n \"Older\"))\n"
                       "(exu -3 infantry 2 2 1)\n");
    EXPECT_EQ(modtest::report_texts(),
              std::vector<std::string>{"past:6: Past unit id -4 already in use, skipping the form"});
    EXPECT_EQ(past_unit_count(), 2);
    ASSERT_NE(find_past_unit(-4), nullptr);
    EXPECT_STREQ(find_past_unit(-4)->name, "Old");
    EXPECT_EQ(find_past_unit(-4)->x, 1);
    EXPECT_NE(find_past_unit(-3), nullptr);
    EXPECT_EQ(next_past_unit_id, -5);
}

// A global's value as deep as the printer writes is read; past the
// reader's depth the form is passed over with one warning that names its
// line, and the forms after it are read, on the lines they stand on.
TEST_F(ReadAgain, AFormTooDeepIsPassedOverAndTheModuleReadOn)
{
    // (set NAME 'VALUE): the form and the quote take two levels.
    auto deep_set = [](const char *name, int levels) {
        return std::string("(set ") + name + " '" + std::string(levels, '(') + "\n\"a ) b\" ; )\n"
               + std::string(levels, ')') + ")\n";
    };
    std::string text = "(unit-type infantry)\n" + deep_set("action-movies", max_value_depth)
                       + deep_set("event-movies", max_read_depth - 1)
                       + "(terrain-type plains)\n(zzz)\n";
    modtest::read_text("deep", text);
    std::vector<std::string> reports = modtest::report_texts();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].rfind("lists nested more than " + std::to_string(max_read_depth)
                                   + " deep, skipping the form (at line 5, context",
                               0),
              0u)
        << reports[0];
    EXPECT_EQ(reports[1], "deep:9: A useless form: (zzz)");
    EXPECT_EQ(numttypes, 1);
    int depth = 0;
    for (a_obj *v = g_action_movies(); consp(v); v = car(v))
        ++depth;
    EXPECT_EQ(depth, max_value_depth);
    EXPECT_EQ(g_event_movies(), lispnil);
}

}  // namespace
