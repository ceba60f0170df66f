// Table summaries, their predicates and the value formatters of the help
// topics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tables.h"
#include "core/types.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "tests/text/help_support.h"
#include "text/help.h"

namespace {

using Texts = std::vector<std::string>;

// Values the readers below answer, by type index (and row for tables).
std::vector<int> values;
// Checks how the help topics condense a table or property into a phrase, and how single values are
// formatted. Tests put numbers in the shared vector and pass one of three readers to a summary or
// predicate, which calls it back for each type. The readers use at(), so asking for a type beyond
// the numbers given throws instead of reading stray memory. Types must be made before a summary is
// called, because it takes their count and names from the engine.
int value_of(int i) { return values.at(static_cast<size_t>(i)); }
// Stands for a table read along a row: the first index is ignored, so the row number a test passes
// has no effect on the values.
int row_value(int, int j) { return values.at(static_cast<size_t>(j)); }
// The mirror image for columns, with the second index ignored. A column summary that passed its
// indexes the wrong way round would read the same entry for every type and give a different text.
int column_value(int i, int) { return values.at(static_cast<size_t>(i)); }

// Starts each test on a bare engine without types; the tests then make just the types they need.
class HelpSummaryTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        pelko_test::start_bare_engine();
    }
    // The vector outlives a test, so it is emptied here; a later test that forgets to fill it then
    // fails in at() instead of using old numbers.
    void TearDown() override
    {
        values.clear();
        reset_engine();
    }

    // Unit, terrain, material and advance types named by the letters.
    static void make_types(const char *units, const char *terrain, const char *materials,
                           const char *advances)
    {
        // Each letter becomes one type, numbered in the order of the string, so in "abc" type 0 is
        // a and type 2 is c.
        for (const char *c = units; *c != '\0'; ++c)
            pelko_test::new_utype(std::string(1, *c).c_str());
        for (const char *c = terrain; *c != '\0'; ++c)
            pelko_test::new_ttype(std::string(1, *c).c_str());
        for (const char *c = materials; *c != '\0'; ++c)
            pelko_test::new_mtype(std::string(1, *c).c_str());
        for (const char *c = advances; *c != '\0'; ++c) {
            int a = create_advance_type();
            default_advance_type(a);
            atypes[a].name = copy_game_text(std::string(1, *c).c_str());
        }
        // Closing follows the creation of all four kinds. A test that wants a second set of types
        // resets and restarts the engine before calling make_types again.
        pelko_test::close_types();
    }

    // A template, so that it also accepts lambdas with captures, which the formatter test needs.
    template <class Fn> static std::string text(Fn fn)
    {
        return helptest::render_with(fn);
    }
};

// The Part's examples over five unit types a to e, and more.
TEST_F(HelpSummaryTest, UnitPropertyGroupsByValue)
{
    make_types("abcde", "", "", "");
    struct Case {
        std::vector<int> values;
        const char *expected;
    };
    // In the second row 1 holds for three of five types, enough to be the default. In the third, 3
    // holds for only two, so there is no default: the largest group comes first, and groups of
    // equal size go by falling value, 4, 2, 1. The last row shows the same tie between 9 and -5.
    const Case cases[] = {
        {{2, 2, 2, 2, 2}, "2 for all unit types"},
        {{1, 1, 1, 3, 3}, "1 by default, 3 for d, e"},
        {{1, 2, 3, 3, 4}, "3 for c, d, 4 for e, 2 for b, 1 for a"},
        {{0, 7, 0, 7, 0}, "0 by default, 7 for b, d"},
        {{-5, 9, -5, 9, 1}, "9 for b, d, -5 for a, c, 1 for e"},
    };
    for (const Case &c : cases) {
        values = c.values;
        EXPECT_EQ(text([](a_textbuffer *buf) { summarize_u_property(buf, value_of, nullptr); }),
                  c.expected);
    }
}

TEST_F(HelpSummaryTest, DefaultNeedsHalfTheTypes)
{
    struct Case {
        const char *units;
        std::vector<int> values;
        const char *expected;
    };
    // Exactly half is enough: in the second row 3 holds for two of four types. With two types and
    // two values each has half, and the larger value, 2, becomes the default.
    const Case cases[] = {
        {"abc", {5, 3, 3}, "3 by default, 5 for a"},
        {"abcd", {1, 2, 3, 3}, "3 by default, 2 for b, 1 for a"},
        {"ab", {1, 2}, "2 by default, 1 for a"},
        {"a", {4}, "4 for all unit types"},
    };
    for (const Case &c : cases) {
        // The types of the previous case have to go first, or the next ones would be added to them
        // and change the counts.
        reset_engine();
        pelko_test::start_bare_engine();
        make_types(c.units, "", "", "");
        values = c.values;
        EXPECT_EQ(text([](a_textbuffer *buf) { summarize_u_property(buf, value_of, nullptr); }),
                  c.expected);
    }
}

// Each summary with its kind's names, ending and connective.
TEST_F(HelpSummaryTest, EverySummaryWithAndWithoutAConnective)
{
    // The four kinds share no letter, so a summary that took its names from the wrong kind would
    // show at once.
    make_types("abc", "pqr", "xyz", "klm");
    using Fn = void (*)(a_textbuffer *);
    // A plain function pointer is enough, since the lambdas below capture nothing and convert to
    // it.
    struct Case {
        std::vector<int> values;
        Fn fn;
        const char *expected;
    };
    // A null connective still leaves the space on each side of it, hence the two spaces in "0  all
    // unit types". Rows over materials and terrain take no connective argument and use "vs"
    // themselves. Advance summaries list just the types with a nonzero value and leave out the
    // number, so 3, 0, 0 gives "k"; only a value common to all is printed.
    const Case cases[] = {
        {{0, 0, 0}, [](a_textbuffer *b) { summarize_uu_row(b, 0, row_value, nullptr, "vs"); },
         "0 vs all unit types"},
        {{0, 0, 0}, [](a_textbuffer *b) { summarize_uu_row(b, 0, row_value, nullptr, nullptr); },
         "0  all unit types"},
        {{1, 0, 0}, [](a_textbuffer *b) { summarize_uu_row(b, 0, row_value, nullptr, nullptr); },
         "0 by default, 1  a"},
        {{1, 0, 0}, [](a_textbuffer *b) { summarize_uu_column(b, 2, column_value, tbpercent, "to"); },
         "0% by default, 1% to a"},
        {{5, 5, 5}, [](a_textbuffer *b) { summarize_uu_column(b, 2, column_value, nullptr, "to"); },
         "5 to all unit types"},
        {{50, 0, 50}, [](a_textbuffer *b) { summarize_ut_row(b, 1, row_value, tbpercent, "in"); },
         "50% by default, 0% in q"},
        {{7, 7, 7}, [](a_textbuffer *b) { summarize_ut_row(b, 1, row_value, nullptr, nullptr); },
         "7  all terrain types"},
        {{1, 2, 3}, [](a_textbuffer *b) { summarize_um_row(b, 0, row_value, nullptr); },
         "3 vs z, 2 vs y, 1 vs x"},
        {{1, 1, 1}, [](a_textbuffer *b) { summarize_um_row(b, 0, row_value, nullptr); },
         "1 vs all material types"},
        {{1, 2, 2}, [](a_textbuffer *b) { summarize_tt_row(b, 0, row_value, nullptr); },
         "2 by default, 1 vs p"},
        {{9, 9, 9}, [](a_textbuffer *b) { summarize_tt_row(b, 0, row_value, nullptr); },
         "9 for all terrain types"},
        {{100, 150, 150}, [](a_textbuffer *b) { summarize_t_property(b, value_of, tbhundredths); },
         "1.50 by default, 1 for p"},
        {{1, 0, 1}, [](a_textbuffer *b) { summarize_aa_row(b, 0, row_value, nullptr); }, "k, m"},
        {{1, 2, 2}, [](a_textbuffer *b) { summarize_aa_column(b, 0, column_value, nullptr); }, "l, mk"},
        {{0, 0, 0}, [](a_textbuffer *b) { summarize_aa_row(b, 0, row_value, nullptr); },
         "0 for all advance types"},
        {{3, 0, 0}, [](a_textbuffer *b) { summarize_aa_row(b, 0, row_value, nullptr); }, "k"},
        {{1, 1, 1}, [](a_textbuffer *b) { summarize_aa_column(b, 0, column_value, tbbool); },
         "true for all advance types"},
    };
    for (const Case &c : cases) {
        values = c.values;
        EXPECT_EQ(text(c.fn), c.expected);
    }
}

// Rows over more terrain and material types than there are unit types
// share the unit scratch table.
TEST_F(HelpSummaryTest, MoreTerrainAndMaterialsThanUnits)
{
    // One unit type against eight terrain and ten material types: a scratch table sized by the
    // units alone would be too small.
    make_types("a", "pqrstuvw", "xyz0123456", "");
    // Ten different values for the ten materials; the terrain row below reads only the first
    // eight. Some materials are named by digits, so "10 vs 6" is the value 10 for the material
    // called 6.
    values = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(text([](a_textbuffer *b) { summarize_um_row(b, 0, row_value, nullptr); }),
              "10 vs 6, 9 vs 5, 8 vs 4, 7 vs 3, 6 vs 2, 5 vs 1, 4 vs 0, 3 vs z, 2 vs y, 1 vs x");
    EXPECT_EQ(text([](a_textbuffer *b) { summarize_ut_row(b, 0, row_value, nullptr, "in"); }),
              "8 in w, 7 in v, 6 in u, 5 in t, 4 in s, 3 in r, 2 in q, 1 in p");
    values = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(text([](a_textbuffer *b) { summarize_ut_row(b, 0, row_value, nullptr, "in"); }),
              "1 in all terrain types");
}

// A row whose values all differ over many types: every value once, largest
// first, each with its one type.
TEST_F(HelpSummaryTest, AllValuesDifferent)
{
    // Every group has a single type out of 300, so none comes near being a default and the text is
    // as long as it can be for this many types.
    const int n = 300;
    for (int i = 0; i < n; ++i)
        pelko_test::new_utype(("u" + std::to_string(i)).c_str());
    pelko_test::close_types();
    values.clear();
    // 7919 shares no factor with 300, so the remainders hit each number from 0 to 299 exactly
    // once, in scattered order: types 0, 1, 2 and 3 get 0, 119, 238 and 57.
    for (int i = 0; i < n; ++i)
        values.push_back((i * 7919) % n);
    std::string expected;
    std::vector<int> type_of(n);
    // Inverts the assignment, so that the type can be looked up by value: type_of[119] is 1.
    for (int i = 0; i < n; ++i)
        type_of[values[i]] = i;
    // Groups of equal size come in falling order of value, so the expected text counts down from
    // 299, with a comma before each entry but the first.
    for (int v = n - 1; v >= 0; --v)
        expected += (v == n - 1 ? "" : ", ") + std::to_string(v) + " for u" + std::to_string(type_of[v]);
    EXPECT_EQ(text([](a_textbuffer *b) { summarize_u_property(b, value_of, nullptr); }), expected);
}

TEST_F(HelpSummaryTest, Predicates)
{
    // Each list of values below has exactly as many entries as its kind has types, so a predicate
    // that counted the wrong kind would either throw in at() or miss the last entry.
    make_types("abc", "pq", "x", "kl");
    // Fills the vector before calling the predicate, since the readers look there at the time of
    // the call.
    auto check = [](const std::vector<int> &v, int (*fn)(), int expected) {
        values = v;
        EXPECT_EQ(fn(), expected);
    };
    // The last argument is the default to compare with, and it need not be 0: a row of 3s against
    // 3 answers 0. Where there are several types, the odd value often stands last, to catch a loop
    // that stops early.
    check({1, 1, 1}, [] { return u_property_nondefault(value_of, 1); }, 0);
    check({1, 1, 2}, [] { return u_property_nondefault(value_of, 1); }, 1);
    check({0, 0}, [] { return t_property_nondefault(value_of, 0); }, 0);
    check({0, -1}, [] { return t_property_nondefault(value_of, 0); }, 1);
    check({-1, -1, -1}, [] { return uu_row_nondefault(1, row_value, -1); }, 0);
    check({-1, 0, -1}, [] { return uu_row_nondefault(1, row_value, -1); }, 1);
    check({3, 3}, [] { return ut_row_nondefault(2, row_value, 3); }, 0);
    check({3, 4}, [] { return ut_row_nondefault(2, row_value, 3); }, 1);
    check({0}, [] { return um_row_nondefault(0, row_value, 0); }, 0);
    check({5}, [] { return um_row_nondefault(0, row_value, 0); }, 1);
    check({0, 0}, [] { return tt_row_nondefault(0, row_value, 0); }, 0);
    check({0, 2}, [] { return tt_row_nondefault(0, row_value, 0); }, 1);
    check({0, 0}, [] { return aa_row_nondefault(1, row_value, 0); }, 0);
    check({1, 0}, [] { return aa_row_nondefault(1, row_value, 0); }, 1);
    check({0, 0, 0}, [] { return uu_column_nondefault(0, column_value, 0); }, 0);
    check({0, 0, 9}, [] { return uu_column_nondefault(0, column_value, 0); }, 1);
    check({0, 0}, [] { return aa_column_nondefault(0, column_value, 0); }, 0);
    check({0, 1}, [] { return aa_column_nondefault(0, column_value, 0); }, 1);
}

// The unit-type predicates, each through its own table; may_detonate by
// each of its conditions alone.
TEST_F(HelpSummaryTest, UnitTypePredicates)
{
    make_types("abc", "pq", "", "");
    // With untouched tables every predicate answers 0, so the answers further down come from the
    // entries set there.
    for (int u = 0; u < 3; ++u) {
        EXPECT_EQ(any_ut_capacity_x(u), 0);
        EXPECT_EQ(any_mp_to_enter_unit(u), 0);
        EXPECT_EQ(any_mp_to_leave_unit(u), 0);
        EXPECT_EQ(any_enter_indep(u), 0);
        EXPECT_EQ(may_detonate(u), 0);
    }
    pelko_test::set_table("terrain-capacity-x", 0, 1, 2);
    // Unit 1 is the row and unit 2 the column. Only unit 1 may answer 1, which shows that the
    // predicate runs along the row.
    pelko_test::set_table("mp-to-enter-unit", 1, 2, 3);
    // A negative entry counts as well; the predicate does not look only for values above zero.
    pelko_test::set_table("mp-to-leave-unit", 2, 0, -1);
    pelko_test::set_table("can-enter-independent", 0, 0, 1);
    EXPECT_EQ(any_ut_capacity_x(0), 1);
    EXPECT_EQ(any_ut_capacity_x(1), 0);
    EXPECT_EQ(any_mp_to_enter_unit(1), 1);
    EXPECT_EQ(any_mp_to_enter_unit(2), 0);
    EXPECT_EQ(any_mp_to_leave_unit(2), 1);
    EXPECT_EQ(any_mp_to_leave_unit(0), 0);
    EXPECT_EQ(any_enter_indep(0), 1);
    EXPECT_EQ(any_enter_indep(1), 0);

    struct Case {
        const char *what;
        void (*set)();
    };
    // Each case sets up one way for unit 0 to detonate. An approach range of 0 is a real range and
    // counts, so an entry that was never set must hold something else.
    const Case cases[] = {
        {"acp and acp-to-detonate",
         [] {
             utypes[0].acp_per_turn = 1;
             utypes[0].acp_to_detonate = 1;
         }},
        {"detonate-on-death", [] { utypes[0].detonate_on_death = 5; }},
        {"detonate-on-hit", [] { pelko_test::set_table("detonate-on-hit", 0, 2, 10); }},
        {"detonate-on-capture", [] { pelko_test::set_table("detonate-on-capture", 0, 1, 1); }},
        {"detonate-on-approach-range",
         [] { pelko_test::set_table("detonate-on-approach-range", 0, 0, 0); }},
        {"detonation-accident-chance",
         [] { pelko_test::set_table("detonation-accident-chance", 0, 1, 3); }},
    };
    for (const Case &c : cases) {
        // Starting over before each case leaves its condition as the only one in force.
        reset_engine();
        pelko_test::start_bare_engine();
        make_types("abc", "pq", "", "");
        c.set();
        EXPECT_EQ(may_detonate(0), 1) << c.what;
        // Unit 1 must stay at 0, which shows that the entry is looked up for the unit asked about.
        EXPECT_EQ(may_detonate(1), 0) << c.what;
    }
    // Either of the two action-point properties alone is not enough.
    reset_engine();
    pelko_test::start_bare_engine();
    make_types("ab", "p", "", "");
    // Unit 0 has a cost to detonate but no points to pay it, and unit 1 has points but no such
    // cost.
    utypes[0].acp_to_detonate = 3;
    utypes[1].acp_per_turn = 3;
    EXPECT_EQ(may_detonate(0), 0);
    EXPECT_EQ(may_detonate(1), 0);
}

TEST_F(HelpSummaryTest, Formatters)
{
    struct Case {
        a_value_formatter fn;
        int value;
        const char *expected;
    };
    // Hundredths drop an empty fraction, so 200 gives "2", while factors keep it, so 100 gives
    // "*1.00". For chances the hundreds are certain and the rest is the chance of one more: 250 is
    // 2 for sure and 3 half the time, and 300 leaves no chance to mention. A plain number passes
    // through the dice formatter unchanged.
    const Case cases[] = {
        {tbdec, -12, "-12"},
        {tbhundredths, 150, "1.50"},
        {tbhundredths, 5, "0.05"},
        {tbhundredths, 200, "2"},
        {tbhundredths, -150, "-1.-50"},
        {tbpercent, 40, "40%"},
        {tbhundredths_percent, 2550, "25.50%"},
        {tbhundredths_percent, 300, "3%"},
        {tbchance, 250, "50% chance of 3 (otherwise 2)"},
        {tbchance, 40, "40% chance of 1"},
        {tbchance, 300, "3"},
        {tbchance, -50, "4294967246% chance of 1"},
        {tbfactor, 150, "*1.50"},
        {tbfactor, 100, "*1.00"},
        {tbfactor, 7, "*0.07"},
        {tbbool, 0, "false"},
        {tbbool, -3, "true"},
        {tbdice, 12, "12"},
        {tbdice, make_dice(2, 6, 1), "2d6+1"},
    };
    // The lambda refers to the current case by reference, which holds because it is run before the
    // call to text returns.
    for (const Case &c : cases)
        EXPECT_EQ(text([&](a_textbuffer *b) { c.fn(b, c.value); }), c.expected) << c.value;
}

}  // namespace
