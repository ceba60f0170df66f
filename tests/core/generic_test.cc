// Global variables: rows, getters and setters, and the defaults set at
// start-up.
#include "core/generic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "setup/init.h"
#include "tests/support/engine.h"

namespace {

// The table ends with a row whose name is null, so the count does not depend on NUMGLOBALVARS and
// can be checked against it.
int row_count()
{
    int n = 0;
    while (vardefns[n].name != nullptr)
        ++n;
    return n;
}

// Answers the index of the first row with exactly this name, or -1 when there is none.
int position(const char *name)
{
    for (int i = 0; vardefns[i].name != nullptr; ++i) {
        if (strcmp(vardefns[i].name, name) == 0)
            return i;
    }
    return -1;
}

const vardefn &row_named(const char *name)
{
    int i = position(name);
    EXPECT_GE(i, 0) << name;
    // An unknown name is recorded as a failure and row 0 is returned in its place, so the caller's
    // reference stays valid. An ASSERT cannot be used in a function that returns a value.
    return vardefns[i < 0 ? 0 : i];
}

class Globals : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        // The Lisp side is started before the globals, because init_globals gives most object
        // variables the value lispnil.
        EngineTest::SetUp();
        init_lisp();
        init_globals();
    }
};

TEST(GlobalRows, EveryRowIsConsistent)
{
    // Stops the test when the counts differ, since the loop below relies on NUMGLOBALVARS to stay
    // within the rows.
    ASSERT_EQ(row_count(), NUMGLOBALVARS);
    int numbers = 0, strings = 0, objects = 0, with_fn = 0;
    for (int i = 0; i < NUMGLOBALVARS; ++i) {
        const vardefn &row = vardefns[i];
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.doc, nullptr);
        // Each comparison counts as 0 or 1, so the sum is the number of getters the row has. One
        // getter, one setter and the pairwise checks below together mean that both are of the same
        // kind.
        int getters = (row.intgetter != nullptr) + (row.strgetter != nullptr) +
                      (row.objgetter != nullptr);
        int setters = (row.intsetter != nullptr) + (row.strsetter != nullptr) +
                      (row.objsetter != nullptr);
        EXPECT_EQ(getters, 1);
        EXPECT_EQ(setters, 1);
        EXPECT_EQ(row.intgetter != nullptr, row.intsetter != nullptr);
        EXPECT_EQ(row.strgetter != nullptr, row.strsetter != nullptr);
        EXPECT_EQ(row.objgetter != nullptr, row.objsetter != nullptr);
        with_fn += row.dfltfn != nullptr;
        if (row.intgetter != nullptr) {
            ++numbers;
            EXPECT_LE(row.lo, row.dflt);
            EXPECT_LE(row.dflt, row.hi);
            EXPECT_EQ(row.dfltstr, nullptr);
        } else {
            // Bounds and a number default belong to number rows alone, so text and object rows
            // must leave all three at 0.
            EXPECT_EQ(row.dflt, 0);
            EXPECT_EQ(row.lo, 0);
            EXPECT_EQ(row.hi, 0);
            if (row.strgetter != nullptr) {
                ++strings;
                EXPECT_NE(row.dfltstr, nullptr);
            } else {
                ++objects;
                EXPECT_EQ(row.dfltstr, nullptr);
            }
        }
    }
    // Counts, sums and positions are golden figures of the vocabulary data
    // test; every row of a kind is counted once.
    EXPECT_EQ(numbers + strings + objects, NUMGLOBALVARS);
    const vardefn &synthesis = vardefns[position("synthesis-methods")];
    // A single row has a function to set its default, and the checks around this one show that it
    // is the synthesis methods.
    EXPECT_EQ(with_fn, 1);
    EXPECT_EQ(synthesis.dfltfn, &set_g_synth_methods_default);
    EXPECT_EQ(synthesis.objgetter, &g_synth_methods);
}

TEST(GlobalRows, BoundsAndNamesOfNote)
{
    struct Bound {
        const char *name;
        int dflt, lo, hi;
    };
    const Bound bounds[] = {
        {"last-turn", 2000000000, 1, 2000000000},
        {"treasury-size", 2000000000, 0, 2000000000},
        {"random-state", -1, -1, 32767},
        {"turn", 0, 0, 32767},
        {"edge-terrain", 0, -2000000000, 2000000000},
        {"temperature-floor", 0, -2000000000, 2000000000},
        {"temperature-floor-elevation", 0, -2000000000, 2000000000},
        {"feature-boundaries", -1, -1, 1},
        {"meridians", -1, -1, 1},
        {"shorelines", -1, -1, 1},
        {"sides-max", 15, 1, 15},
        {"sides-min", 2, 1, 15},
        {"sides-wanted", 2, 1, 15},
    };
    // Default and limits are compared exactly, so widening a range or moving a default in the
    // table fails here until this list is changed too.
    for (const Bound &b : bounds) {
        const vardefn &row = row_named(b.name);
        EXPECT_EQ(row.dflt, b.dflt) << b.name;
        EXPECT_EQ(row.lo, b.lo) << b.name;
        EXPECT_EQ(row.hi, b.hi) << b.name;
    }
    // These accessors are not spelled like their rows, so the pairing is pinned by address.
    EXPECT_EQ(row_named("country-radius-max").intgetter, &g_radius_max);
    EXPECT_EQ(row_named("country-radius-max").intsetter, &set_g_radius_max);
    EXPECT_EQ(row_named("zz-run-serial-number").intgetter, &g_run_serial_number);
    EXPECT_EQ(row_named("ai-badtask-remove-chance").intgetter, &g_ai_badtask_remove_chance);
    EXPECT_EQ(row_named("ai-badtask-remove-chance").intsetter, &set_g_ai_badtask_removel_chance);
}

// Distinct values set through every row's setter read back through that
// row's getter, so no two accessors share a field.
TEST_F(Globals, EverySetterFeedsItsOwnGetter)
{
    std::vector<a_obj *> objs;
    for (int i = 0; i < NUMGLOBALVARS; ++i)
        objs.push_back(new_object());
    // All texts are made before the first is handed out: the setters keep the pointer, and a
    // vector that grew later could move the strings.
    std::vector<std::string> texts;
    for (int i = 0; i < NUMGLOBALVARS; ++i)
        texts.push_back(std::string("text-") + vardefns[i].name);
    // Every setter runs before any getter is read. Checked one row at a time, two rows sharing a
    // field would both seem right.
    for (int i = 0; i < NUMGLOBALVARS; ++i) {
        const vardefn &row = vardefns[i];
        // Each row gets a different multiple, such as 1000003 for the first and 2000006 for the
        // second. An int holds these products up to 2147 rows.
        if (row.intsetter != nullptr)
            row.intsetter(1000003 * (i + 1));
        else if (row.strsetter != nullptr)
            row.strsetter(texts[i].c_str());
        else
            row.objsetter(objs[i]);
    }
    for (int i = 0; i < NUMGLOBALVARS; ++i) {
        const vardefn &row = vardefns[i];
        SCOPED_TRACE(row.name);
        if (row.intgetter != nullptr) {
            EXPECT_EQ(row.intgetter(), 1000003 * (i + 1));
        } else if (row.strgetter != nullptr) {
            // Compares addresses, not letters: the getter must return the very pointer that was
            // set.
            EXPECT_EQ(row.strgetter(), texts[i].c_str());
        } else {
            EXPECT_EQ(row.objgetter(), objs[i]);
        }
    }
    init_globals();  // leave no pointers into this test's storage
}

TEST_F(Globals, DefaultsAfterStartUp)
{
    EXPECT_EQ(g_sides_max(), 15);
    EXPECT_EQ(g_sides_min(), 2);
    EXPECT_EQ(g_sides_wanted(), 2);
    EXPECT_EQ(g_last_turn(), 2000000000);
    EXPECT_EQ(g_treasury_size(), 2000000000);
    EXPECT_EQ(g_turn(), 0);
    EXPECT_EQ(g_random_state(), -1);
    EXPECT_EQ(g_units_in_game_max(), -1);
    EXPECT_EQ(g_feature_boundaries(), -1);
    EXPECT_EQ(g_ai_badtask_remove_chance(), 20);
    EXPECT_EQ(g_ai_badtask_max_retries(), 6);
    EXPECT_EQ(g_ai_badtask_reserve_chance(), 20);
    EXPECT_STREQ(g_attack_cursor(), "cursor-sword");
    EXPECT_STREQ(g_unseen_char(), " ?");
    // The blank before the question mark belongs to the default, so the length is checked as well.
    EXPECT_EQ(strlen(g_unseen_char()), 2u);
    EXPECT_STREQ(g_unit_name_color(), "lemon-chiffon");
    EXPECT_EQ(g_calendar(), lispnil);
    EXPECT_EQ(g_synth_done(), lispnil);
    // Every row is set: numbers to their default, texts to the row's own
    // text (not a copy), objects other than the synthesis methods to nil.
    for (const vardefn *row = vardefns; row->name != nullptr; ++row) {
        SCOPED_TRACE(row->name);
        if (row->intgetter != nullptr) {
            EXPECT_EQ(row->intgetter(), row->dflt);
        } else if (row->strgetter != nullptr) {
            EXPECT_EQ(row->strgetter(), row->dfltstr);
        } else if (row->dfltfn == nullptr) {
            EXPECT_EQ(row->objgetter(), lispnil);
        }
    }
    // Empty defaults are the one shared empty text.
    EXPECT_EQ(g_scorefile_name(), shared_empty_text);
    EXPECT_EQ(g_initial_date(), shared_empty_text);
}

TEST_F(Globals, SettersNeitherClampNorCopy)
{
    // Beyond the row's upper limit of 32767; the -7 below is likewise under the lower limit of 1
    // for sides-max.
    set_g_turn(40000);
    EXPECT_EQ(g_turn(), 40000);
    set_g_sides_max(-7);
    EXPECT_EQ(g_sides_max(), -7);
    // The lowest int is written as a subtraction because 2147483648 by itself does not fit an int.
    set_g_last_turn(-2147483647 - 1);
    EXPECT_EQ(g_last_turn(), -2147483647 - 1);
    // The variable points into this local array from here until init_globals is called again,
    // which must happen before the test returns.
    char name[] = "scores.txt";
    set_g_scorefile_name(name);
    EXPECT_EQ(g_scorefile_name(), name);
    set_g_ai_badtask_removel_chance(55);
    EXPECT_EQ(g_ai_badtask_remove_chance(), 55);
    a_obj *list = cons(new_number(3), lispnil);
    set_g_side_lib(list);
    EXPECT_EQ(g_side_lib(), list);
    // Setting the defaults again puts every variable back.
    init_globals();
    EXPECT_EQ(g_turn(), 0);
    EXPECT_EQ(g_ai_badtask_remove_chance(), 20);
    EXPECT_EQ(g_scorefile_name(), shared_empty_text);
    EXPECT_EQ(g_side_lib(), lispnil);
}

}  // namespace
