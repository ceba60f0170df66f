// Type, add, table, define, set and undefine forms.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "gdl/read_types.h"
#include "tests/gdl/module_support.h"
#include "tests/support/tempdir.h"

using modtest::in_child;
using modtest::init_engine;
using modtest::joined_reports;
using modtest::read_text;
using modtest::report_texts;
using modtest::value_of;

namespace {

using Texts = std::vector<std::string>;

// Three unit types, two materials, two terrain types, one advance.
const char *small_game =
    "(unit-type a)\n(unit-type b)\n(unit-type c)\n"
    "(material-type m1)\n(material-type m2)\n"
    "(terrain-type x)\n(terrain-type y)\n"
    "(advance-type adv)\n";

// Call this after init_engine and before the forms under test. The four counts give the index
// ranges used later: a, b, c are unit types 0 to 2, m1 and m2 material types 0 and 1, x and y
// terrain types 0 and 1, and adv is advance type 0. A failed ASSERT here returns from this helper
// only; the calling test carries on.
void read_small_game()
{
    read_text("t", small_game);
    ASSERT_EQ(numutypes, 3);
    ASSERT_EQ(nummtypes, 2);
    ASSERT_EQ(numttypes, 2);
    ASSERT_EQ(numatypes, 1);
    // Reports are cleared last so that the exact report lists compared by the callers hold only
    // what their own forms produce.
    headless::clear();
}

TEST(TypeForms, FixtureModuleUsesEveryForm)
{
    pelko_test::TempDir dir;
    // The type counts, tables and globals are process-wide and the tests expect them to start out
    // empty, which is why each engine set-up gets its own in_child call.
    in_child([] {
        init_engine();
        a_module *module = get_game_module("types");
        load_game_module(module, 1);
        EXPECT_TRUE(module->loaded);
        EXPECT_EQ(joined_reports(), "");

        ASSERT_EQ(numutypes, 3);
        ASSERT_EQ(nummtypes, 2);
        ASSERT_EQ(numttypes, 4);
        ASSERT_EQ(numatypes, 2);
        // Unit types, their names and the symbols bound to them.
        EXPECT_STREQ(u_type_name(0), "Infantry");
        EXPECT_STREQ(u_internal_name(0), "infantry");
        EXPECT_STREQ(u_type_name(1), "armor");
        EXPECT_STREQ(u_internal_name(1), "armor");
        // The type has a display name that differs from its internal one, so two symbols lead to
        // index 0. Type 1 uses "armor" for both names, and the capitalised spelling below must
        // therefore stay unbound: symbols are told apart by case.
        for (const char *sym : {"infantry", "Infantry"}) {
            a_obj *v = value_of(sym);
            ASSERT_NE(v, nullptr) << sym;
            EXPECT_TRUE(utypep(v) && v->v.typeindex == 0) << sym;
        }
        EXPECT_EQ(value_of("Armor"), nullptr);
        EXPECT_EQ(u_hp_max(0), 3);
        EXPECT_EQ(u_speed(0), 50);
        EXPECT_STREQ(u_uchar(0), "i");
        EXPECT_EQ(u_hp_max(1), 10);
        EXPECT_EQ(u_acp(1), 4);
        EXPECT_STREQ(u_help(2), "floats");
        // Object properties keep their form as written.
        a_obj *notes = u_notes(0);
        ASSERT_TRUE(consp(notes));
        EXPECT_EQ(length(notes), 2);
        EXPECT_STREQ(c_string(car(notes)), "walks");
        // Add forms.
        EXPECT_EQ(u_cp(0), 5);
        EXPECT_EQ(u_cp(1), 20);
        EXPECT_EQ(u_cp(2), 30);
        for (int u = 0; u < 3; ++u)
            EXPECT_STREQ(u_image_name(u), "soldier") << u;
        EXPECT_EQ(m_people(0), 2);
        EXPECT_EQ(m_treasury(0), 1);
        EXPECT_EQ(m_treasury(1), 1);
        EXPECT_STREQ(m_type_name(1), "fuel");
        EXPECT_STREQ(t_char(0), "+");
        EXPECT_STREQ(t_char(1), "~");
        EXPECT_EQ(t_subtype(2), 1);
        EXPECT_EQ(t_subtype(3), 2);
        EXPECT_EQ(a_rp(0), 10);
        EXPECT_STREQ(a_help(0), "round");
        EXPECT_STREQ(a_type_name(0), "wheel");
        EXPECT_STREQ(a_type_name(1), "Sailing");
        // Only unit types get a second symbol.
        EXPECT_EQ(value_of("Sailing"), nullptr);

        // The type lists follow the definitions.
        a_obj *ustar = eval(intern_symbol("u*"));
        // Position in the list equals the type index, and the loop relies on this when it compares
        // elt(ustar, u) with u.
        ASSERT_EQ(length(ustar), 3);
        for (int u = 0; u < 3; ++u)
            EXPECT_EQ(elt(ustar, u)->v.typeindex, u);
        EXPECT_EQ(length(eval(intern_symbol("t*"))), 4);
        EXPECT_EQ(length(eval(intern_symbol("a*"))), 2);

        // Tables: the default, single cells, a row over a list of columns
        // with one value and with a value per column, and "add".
        const int hit[3][3] = {{50, 60, 50}, {70, 50, 70}, {10, 20, 99}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ(uu_hit(i, j), hit[i][j]) << i << "," << j;
        const int mp[3][4] = {{1, 40, 3, 4}, {1, 50, 3, 5}, {9, 0, 3, 2}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ(ut_mp_to_enter(i, j), mp[i][j]) << i << "," << j;
        const int prod[3][2] = {{2, 2}, {1, 0}, {1, 0}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j)
                EXPECT_EQ(um_base_production(i, j), prod[i][j]) << i << "," << j;
        // Damage is kept as a single number even when the module gives it as dice;
        // FormLevelProblems below reads 2d6+1 and gets this same 21249. A pair that no clause
        // names stays at 0.
        EXPECT_EQ(uu_damage(1, 0), 21249);
        EXPECT_EQ(uu_damage(0, 1), 0);
        EXPECT_EQ(ua_needed_to_build(2, 1), 1);
        EXPECT_EQ(ua_needed_to_build(2, 0), 0);
        // Tables of computed values are never read from modules.
        EXPECT_EQ(uuzzbhw, nullptr);

        // Globals and symbols.
        EXPECT_EQ(g_last_turn(), 100);
        EXPECT_STREQ(g_initial_date(), "Jan 1900");
        a_obj *calendar = g_calendar();
        ASSERT_TRUE(consp(calendar));
        EXPECT_STREQ(c_string(car(calendar)), "usual");
        EXPECT_STREQ(c_string(cadr(calendar)), "month");
        ASSERT_NE(value_of("counter"), nullptr);
        EXPECT_EQ(c_number(value_of("counter")), 2);
        EXPECT_EQ(value_of("temp"), nullptr);
    }, dir.path());
}

// The first symbol of the form is bound whatever the bindings say. The internal name starts as
// that symbol and name-internal replaces it; the display name falls back to the internal name when
// it is absent or empty. With (name-internal "inf") alone both names read "inf", yet the type is
// still found under infantry.
TEST(TypeForms, UnitTypeNamesAndSymbols)
{
    struct Case {
        const char *form;
        const char *name;
        const char *internal;
        const char *other_symbol;  // bound as well, or null
    };
    // The last case has an empty display name: it counts as no name at all, so the type reads as
    // "infantry" and the test looks for no second symbol.
    const Case cases[] = {
        {"(unit-type infantry)", "infantry", "infantry", nullptr},
        {"(unit-type infantry (name \"Infantry\"))", "Infantry", "infantry", "Infantry"},
        {"(unit-type infantry (name-internal \"inf\"))", "inf", "inf", nullptr},
        {"(unit-type infantry (name-internal \"inf\") (name \"Foot\"))", "Foot", "inf", "Foot"},
        {"(unit-type infantry (name \"\"))", "infantry", "infantry", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        in_child([&c] {
            init_engine("");
            read_text("t", c.form);
            ASSERT_EQ(numutypes, 1);
            EXPECT_STREQ(u_type_name(0), c.name);
            EXPECT_STREQ(u_internal_name(0), c.internal);
            a_obj *sym = value_of("infantry");
            ASSERT_NE(sym, nullptr);
            EXPECT_TRUE(utypep(sym));
            if (c.other_symbol != nullptr) {
                a_obj *other = value_of(c.other_symbol);
                ASSERT_NE(other, nullptr);
                EXPECT_TRUE(utypep(other) && other->v.typeindex == 0);
            }
            EXPECT_EQ(joined_reports(), "");
        });
    }
}

// A value of the wrong kind: unit types go on with the next binding, the
// other kinds stop reading the form's bindings.
TEST(TypeForms, BadValueScopeByKind)
{
    struct Case {
        const char *form;
        const char *warning;
        int (*later)(int);  // the binding after the bad one
        int later_value;    // its value when it was read
        // What the field holds if the later binding was never reached. It has to differ from
        // later_value, or the two outcomes could not be told apart.
        int later_default;
    };
    // Warnings quote the display name read so far. With no (name ...) binding before the bad one
    // it is still empty, which leaves two spaces in "unit type  property"; with (name "Foot")
    // ahead of it the text says "unit type Foot". The comparison is exact, so the double space
    // matters.
    const Case cases[] = {
        {"(unit-type a (hp-max \"lots\") (speed 50))",
         "t:1: unit type  property hp-max value not a number", u_speed, 50, 100},
        {"(unit-type a (name \"Foot\") (help 5) (speed 50))",
         "t:1: unit type Foot property help value not a string", u_speed, 50, 100},
        {"(material-type m (people \"many\") (treasury 1))",
         "t:1: material type  property people value not a number", m_treasury, 1, 0},
        {"(material-type m (char 3) (treasury 1))",
         "t:1: material type  property char value not a string", m_treasury, 1, 0},
        {"(terrain-type x (name \"Sea\") (capacity \"big\") (subtype 1))",
         "t:1: terrain type Sea property capacity value not a number", t_subtype, 1, 0},
        {"(advance-type w (help 3) (rp 9))",
         "t:1: advance type  property help value not a string", a_rp, 9, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        in_child([&c] {
            init_engine("");
            read_text("t", c.form);
            EXPECT_EQ(report_texts(), Texts{c.warning});
            // Ten is the length of "(unit-type", so the kind is taken from the form's own text.
            // For unit types speed must then be 50 as written; for the first material case
            // treasury must still be 0 although the form says 1.
            bool unit = strncmp(c.form, "(unit-type", 10) == 0;
            EXPECT_EQ(c.later(0), unit ? c.later_value : c.later_default);
        });
    }
}

// Three kinds of trouble with different reach. An unknown property is warned about and only that
// binding is lost, so hp-max 4 after wings is still read. A binding that is not a list ends the
// form: b keeps speed 7, but its hp-max stays at the default 1 instead of 9. A property starting
// with zz- is passed over in silence, and its value is not complained about either, even when it
// is the unbound symbol oops.
TEST(TypeForms, UnknownPropertiesAndMalformedBindings)
{
    in_child([] {
        init_engine("");
        read_text("t",
                  "(unit-type a (wings 2) (hp-max 4))\n"
                  "(terrain-type x (name \"Sea\") (depth 2) (subtype 3))\n"
                  "(unit-type b (speed 7) oops (hp-max 9))\n"
                  "(unit-type c (zz-secret 9) (zz-x \"y\") (hp-max 6))\n"
                  "(material-type m (zz-x 1) (people 3))\n"
                  "(terrain-type y (zz-x oops) (capacity 4))\n"
                  "(advance-type w (zz-y \"q\") (rp 4))\n");
        // The number after "t:" is the line of the form in the text read, so adding or moving a
        // line in the input shifts these expectations. The four zz- lines must add nothing here.
        EXPECT_EQ(report_texts(), (Texts{
            "t:1: The unit type form  has no property named wings",
            "t:2: The terrain type form Sea has no property named depth",
            "t:3: syntax error in `oops' - property binding",
        }));
        EXPECT_EQ(u_hp_max(0), 4);
        EXPECT_EQ(t_subtype(0), 3);
        EXPECT_EQ(u_speed(1), 7);
        EXPECT_EQ(u_hp_max(1), 1);
        EXPECT_EQ(u_hp_max(2), 6);
        EXPECT_EQ(m_people(0), 3);
        EXPECT_EQ(t_capacity(1), 4);
        EXPECT_EQ(a_rp(0), 4);
    });
}

// The name is checked before a type is made, so a rejected form leaves no half-built type behind.
// Counts cannot be negative, so a sum of zero shows that all four kinds are still empty.
TEST(TypeForms, NameThatIsNotASymbol)
{
    struct Case {
        const char *form;
        const char *warning;
    };
    const Case cases[] = {
        {"(unit-type \"tank\")", "t:1: type error in `\"tank\"' - unit-type name not a symbol"},
        {"(material-type 5)", "t:1: type error in `5' - material-type name not a symbol"},
        {"(terrain-type (x))", "t:1: type error in `(x)' - terrain-type name not a symbol"},
        {"(advance-type \"w\")", "t:1: type error in `\"w\"' - advance type name not a symbol"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        in_child([&c] {
            init_engine("");
            read_text("t", c.form);
            EXPECT_EQ(report_texts(), Texts{c.warning});
            EXPECT_EQ(numutypes + nummtypes + numttypes + numatypes, 0);
        });
    }
}

// The range check only reports; it does not clamp or reject. This differs from a value of the
// wrong kind, which is not stored, and from table values, where one out of bounds is dropped.
TEST(TypeForms, OutOfRangeValuesAreWarnedAndStored)
{
    in_child([] {
        init_engine("");
        read_text("t", "(unit-type a (acp-per-turn -3) (speed 40000) (hp-max 0))");
        EXPECT_EQ(report_texts(), (Texts{
            "t:1: unit type  property acp-per-turn value -3 not between 0 and 32767",
            "t:1: unit type  property speed value 40000 not between 0 and 32767",
            "t:1: unit type  property hp-max value 0 not between 1 and 32767",
        }));
        EXPECT_EQ(u_acp(0), -3);
        // The field is 16 bits wide: 40000 wraps as a 16-bit value does.
        EXPECT_EQ(u_speed(0), 40000 - 65536);
        EXPECT_EQ(u_hp_max(0), 0);
    });
}

// The define form evaluates u* at the moment it is read, so first-list is a snapshot. It must keep
// its length of 1 after b is defined, which means a later definition may not extend a list that
// has already been handed out.
TEST(TypeForms, TypeListsFollowEachDefinition)
{
    in_child([] {
        init_engine("");
        read_text("t",
                  "(unit-type a)\n(define first-list u*)\n"
                  "(unit-type b)\n(define second-list u*)\n"
                  "(material-type m)\n(define mats m*)\n");
        EXPECT_EQ(length(value_of("first-list")), 1);
        a_obj *second = value_of("second-list");
        ASSERT_EQ(length(second), 2);
        EXPECT_TRUE(utypep(car(second)) && car(second)->v.typeindex == 0);
        EXPECT_TRUE(utypep(cadr(second)) && cadr(second)->v.typeindex == 1);
        a_obj *mats = value_of("mats");
        ASSERT_EQ(length(mats), 1);
        EXPECT_TRUE(mtypep(car(mats)));
        EXPECT_EQ(joined_reports(), "");
    });
}

// Definitions in a row do not each make a list of every type: the list is
// made when it is used.  Four thousand unit types would otherwise take
// hundreds of megabytes of lists.
TEST(TypeForms, ManyDefinitionsCostLinearMemory)
{
    in_child([] {
        init_engine("");
        const int count = 4000;
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "(unit-type u" + std::to_string(i) + ")\n";
        // The counter is sampled right before reading and compared before u* is evaluated, so the
        // one full list made afterwards is not part of the measured growth.
        int64_t before = lispmalloc;
        read_text("t", text);
        ASSERT_EQ(numutypes, count);
        // The limit is 1000 per type, 4,000,000 in total. A fresh list after each definition would
        // need 1 + 2 + ... + 4000 = 8,002,000 list cells, which is over the limit even at one byte
        // a cell.
        EXPECT_LT(lispmalloc - before, int64_t{count} * 1000);
        a_obj *all = eval(intern_symbol("u*"));
        ASSERT_EQ(length(all), count);
        EXPECT_EQ(elt(all, count - 1)->v.typeindex, count - 1);
        EXPECT_EQ(joined_reports(), "");
    });
}

// Once a kind is closed the form is passed over whole: nothing is made, so
// every table and array sized by the count stays valid.
TEST(TypeForms, DefinitionsAfterClosingAreRefused)
{
    struct Case {
        const char *table;
        const char *late;
        const char *warning;
        // Points at the global counter, so the value is read when the case runs and not when the
        // array is built.
        int16_t *count;
    };
    // Making a table fixes the number of types along its axes. hit-chance is unit by unit; the
    // other three pair unit types with materials, terrain and advances in turn, so each case
    // closes the kind that its late form then tries to extend. The late form is on the second
    // line, hence "t:2:".
    const Case cases[] = {
        {"(table hit-chance 7)", "(unit-type late (hp-max 5))",
         "t:2: Should not be defining more unit types", &numutypes},
        {"(table unit-storage-x 7)", "(material-type late)",
         "t:2: Should not be defining more material types", &nummtypes},
        {"(table mp-to-enter-terrain 7)", "(terrain-type late)",
         "t:2: Should not be defining more terrain types", &numttypes},
        {"(table advance-needed-to-build 1)", "(advance-type late)",
         "t:2: Should not be defining more advance types", &numatypes},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.late);
        in_child([&c] {
            init_engine("");
            read_small_game();
            int before = *c.count;
            read_text("t", std::string(c.table) + "\n" + c.late + "\n");
            EXPECT_EQ(report_texts(), Texts{c.warning});
            EXPECT_EQ(*c.count, before);
            EXPECT_EQ(value_of("late"), nullptr);
            // Every cell of the tables reads back within the blocks.
            int64_t sum = 0;
            // The loops run to the current counts, so a type added after its table was made would
            // push an index past the end of the block. Only one of the four tables is set in a
            // case, and the accessors have to answer for the others as well.
            for (int i = 0; i < numutypes; ++i) {
                for (int j = 0; j < numutypes; ++j)
                    sum += uu_hit(i, j);
                for (int j = 0; j < nummtypes; ++j)
                    sum += um_storage_x(i, j);
                for (int j = 0; j < numttypes; ++j)
                    sum += ut_mp_to_enter(i, j);
                for (int j = 0; j < numatypes; ++j)
                    sum += ua_needed_to_build(i, j);
            }
            // Using the sum keeps the reads meaningful: the table set by the case has a default of
            // 7 or 1, so the total cannot be zero.
            EXPECT_GT(sum, 0);
        });
    }
}

// One value goes to all listed types, while a list of values is paired with the types in order: (a
// b) with (3 4) gives a 3 and b 4. Lengths are compared before anything is stored, so (a b) with
// (10 20 30) leaves both hp-max at 1. Junk after the value is only warned about, and c still gets
// 9.
TEST(AddForms, SingleTypesListsAndPairs)
{
    in_child([] {
        init_engine("");
        read_small_game();
        read_text("t",
                  "(add u* speed 10)\n"
                  "(add (a b) hp-max (10 20 30))\n"
                  "(add (a b) cp (3 4))\n"
                  "(add c cp 9 junk)\n"
                  "(add (m1 m2) people (5 6))\n"
                  "(add x char \"~\")\n"
                  "(add adv rp 12)\n"
                  "(add a zz-anything 3)\n");
        EXPECT_EQ(report_texts(), (Texts{
            "t:2: Lists of differing lengths (2 vs 3) in utype property `hp-max'",
            "t:4: Extra junk at the end of `(add c cp 9 junk)', ignoring",
        }));
        for (int u = 0; u < 3; ++u)
            EXPECT_EQ(u_speed(u), 10);
        EXPECT_EQ(u_hp_max(0), 1);
        EXPECT_EQ(u_hp_max(1), 1);
        EXPECT_EQ(u_cp(0), 3);
        EXPECT_EQ(u_cp(1), 4);
        EXPECT_EQ(u_cp(2), 9);
        EXPECT_EQ(m_people(0), 5);
        EXPECT_EQ(m_people(1), 6);
        EXPECT_STREQ(t_char(0), "~");
        EXPECT_EQ(a_rp(0), 12);
    });
}

// Problems with the form itself (no property name, no value, no types) stop it before any type is
// touched. Problems met while walking the list leave the earlier types changed: in (a m1 b) a gets
// cp 2, m1 ends the walk and b keeps 1. Likewise x gets subtype 1 before "two" is refused for y.
TEST(AddForms, ProblemsAndWhereTheyStop)
{
    in_child([] {
        init_engine("");
        read_small_game();
        read_text("t",
                  "(add a 5 10)\n"
                  "(add a cp)\n"
                  "(add 7 cp 3)\n"
                  "(add (a m1 b) cp 2)\n"
                  "(add (a b) wings 2)\n"
                  "(add (x y) wings 2)\n"
                  "(add (x y) subtype (1 \"two\"))\n");
        // These types are fully defined, so the texts carry their names, unlike the blank name
        // seen while a form is still being read. An object of another kind is printed by kind
        // letter and index, as in m#0.
        EXPECT_EQ(report_texts(), (Texts{
            "t:1: syntax error in `(add a 5 10)' - not a property name in third position",
            "t:2: syntax error in `(add a cp)' - no property values supplied",
            "t:3: No types to add to in `(add 7 cp 3)'",
            "t:4: type error in `m#0' - not a unit type",
            // Unit types stop at the first type; terrain types report each.
            "t:5: The unit type form a has no property named wings",
            "t:6: The terrain type form x has no property named wings",
            "t:6: The terrain type form y has no property named wings",
            "t:7: terrain type y property subtype value not a number",
        }));
        EXPECT_EQ(u_cp(0), 2);
        EXPECT_EQ(u_cp(1), 1);
        EXPECT_EQ(t_subtype(0), 1);
    });
}

// Returns 1 for equal lengths and 0 after reporting a mismatch; the empty list has length 0, so
// two empty lists match. The reports have no "t:1:" prefix because the function is called directly
// and not while a module is being read.
TEST(AddForms, CheckSameLength)
{
    in_child([] {
        init_engine("");
        a_obj *name = intern_symbol("speed");
        EXPECT_EQ(check_same_length(modtest::parse("(1 2)"), modtest::parse("(3 4)"), "utype property",
                                    name),
                  1);
        EXPECT_EQ(check_same_length(lispnil, lispnil, "table", name), 1);
        EXPECT_EQ(report_texts(), Texts{});
        EXPECT_EQ(check_same_length(modtest::parse("(1 2)"), modtest::parse("(3)"), "table", name), 0);
        EXPECT_EQ(check_same_length(lispnil, modtest::parse("(3)"), "table", name), 0);
        EXPECT_EQ(report_texts(), (Texts{
            "Lists of differing lengths (2 vs 1) in table `speed'",
            "Lists of differing lengths (0 vs 1) in table `speed'",
        }));
    });
}

TEST(TableForms, ClauseShapes)
{
    struct Cell {
        int i, j, value;
    };
    struct Case {
        const char *form;
        // Cell i is the unit type and j the terrain type. A cell expected to be 1 is one the form
        // must have left alone, so no case uses 1 to prove a store except where its neighbours
        // hold other values.
        std::vector<Cell> cells;  // of mp-to-enter-terrain (default 1)
        Texts warnings;
    };
    // A clause is (row column value), and each part may be a list. With two lists the values nest
    // by row: ((1 2) (3 4)) over (a b) and (x y) gives a 1 and 2, b 3 and 4. The outer length is
    // compared before any store, but an inner list only when its row is reached, so ((1 2) (3))
    // still fills row a and leaves row b alone. A bad clause does not end the form; the next
    // clause is read.
    const Case cases[] = {
        {"(table mp-to-enter-terrain ((a b) (x y) ((1 2) (3 4))))",
         {{0, 0, 1}, {0, 1, 2}, {1, 0, 3}, {1, 1, 4}, {2, 0, 1}, {2, 1, 1}}, {}},
        {"(table mp-to-enter-terrain (u* x 7))",
         {{0, 0, 7}, {1, 0, 7}, {2, 0, 7}, {0, 1, 1}}, {}},
        {"(table mp-to-enter-terrain ((a b) x (1 2 3)))",
         {{0, 0, 1}, {1, 0, 1}},
         {"t:1: Lists of differing lengths (2 vs 3) in table `mp-to-enter-terrain'"}},
        {"(table mp-to-enter-terrain (a (x y) (5 6)) (b (x y) 8))",
         {{0, 0, 5}, {0, 1, 6}, {1, 0, 8}, {1, 1, 8}}, {}},
        {"(table mp-to-enter-terrain ((a c) y (5 6)) ((b) (x y) 9))",
         {{0, 1, 5}, {2, 1, 6}, {1, 0, 9}, {1, 1, 9}, {0, 0, 1}}, {}},
        // The empty list is a list of no types.
        {"(table mp-to-enter-terrain (() x 5) (a () 6))", {{0, 0, 1}}, {}},
        // A wrong element ends the clause; cells stored before it stay.
        {"(table mp-to-enter-terrain ((a x b) y 5) (c y 6))",
         {{0, 1, 5}, {1, 1, 1}, {2, 1, 6}},
         {"t:1: table mp-to-enter-terrain index 1 value `t#0' has wrong type, skipping clause"}},
        {"(table mp-to-enter-terrain (a (x b) 5))", {{0, 0, 5}},
         {"t:1: table mp-to-enter-terrain index 2 value `u#1' has wrong type, skipping clause"}},
        {"(table mp-to-enter-terrain (a (x y) (5 \"six\")))", {{0, 0, 5}, {0, 1, 1}},
         {"t:1: table mp-to-enter-terrain value is not a number, skipping clause"}},
        {"(table mp-to-enter-terrain ((a b) (x y) ((1 2) (3))))", {{0, 0, 1}, {0, 1, 2}, {1, 0, 1}},
         {"t:1: Lists of differing lengths (2 vs 1) in table `mp-to-enter-terrain'"}},
        {"(table mp-to-enter-terrain (a x 5 6 7))", {{0, 0, 5}},
         {"t:1: In table `mp-to-enter-terrain', extra junk at end of clause `(a x 5 6 7)', "
          "ignoring"}},
        // An empty value list pairs with nothing: each column is offered a
        // value that is no number.
        {"(table mp-to-enter-terrain (a (x y) ()) (b x 6))", {{0, 0, 1}, {1, 0, 6}},
         {"t:1: table mp-to-enter-terrain value is not a number, skipping clause"}},
        {"(table mp-to-enter-terrain ((a b) x ()) (c x 6))", {{0, 0, 1}, {2, 0, 6}},
         {"t:1: table mp-to-enter-terrain value is not a number, skipping clause"}},
        // Strings and the empty list as clauses are passed over.
        {"(table mp-to-enter-terrain \"note\" () (a x 4))", {{0, 0, 4}, {1, 0, 1}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        in_child([&c] {
            init_engine("");
            read_small_game();
            read_text("t", c.form);
            // The whole list is compared, so an empty warnings entry demands that the form was
            // read in silence.
            EXPECT_EQ(report_texts(), c.warnings);
            for (const Cell &cell : c.cells)
                EXPECT_EQ(ut_mp_to_enter(cell.i, cell.j), cell.value)
                    << cell.i << "," << cell.j;
        });
    }
}

// Defaults, cells and "add" build on each other here. A rejected default of 500 leaves
// favored-terrain at its built-in 100 and the clause after it still sets (a, x) to 30. A symbol
// works as a default once evaluated: chance gives 40 everywhere except the cell set to 3.
TEST(TableForms, DefaultsBoundsAddAndReset)
{
    in_child([] {
        init_engine("");
        read_small_game();
        read_text("t",
                  "(table hit-chance 5)\n"
                  "(table favored-terrain 500 (a x 30))\n"
                  "(table hit-chance add (a b 60))\n"
                  "(define chance 40)\n"
                  "(table acp-to-attack chance (a a 3))\n");
        EXPECT_EQ(report_texts(), Texts{
            "t:2: table favored-terrain value 500 not within bounds 0 to 100, skipping clause"});
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ(uu_hit(i, j), i == 0 && j == 1 ? 60 : 5) << i << "," << j;
        EXPECT_EQ(ut_favored(0, 0), 30);
        EXPECT_EQ(ut_favored(1, 0), 100);
        EXPECT_EQ(uu_acp_to_attack(0, 0), 3);
        EXPECT_EQ(uu_acp_to_attack(2, 1), 40);

        // Without "add" the table starts over from its default.
        headless::clear();
        // The table held 5 throughout and 60 at (a, b). Both must be gone: hit-chance falls back
        // to its built-in default 0 and only (b, c) is set.
        read_text("t", "(table hit-chance (b c 9))");
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ(uu_hit(i, j), i == 1 && j == 2 ? 9 : 0) << i << "," << j;
        EXPECT_EQ(joined_reports(), "");
    });
}

TEST(TableForms, FormLevelProblems)
{
    in_child([] {
        init_engine("");
        read_small_game();
        // The order of the lines matters, since the last hit-chance form adds to what the earlier
        // one left. The first gives 3 everywhere and stops at word, which evaluates to a string.
        // The second then refuses 200 for (a, a) but goes on to set (b, b) to 1.
        read_text("t",
                  "(table \"hit-chance\" 5)\n"
                  "(table no-such-table 5)\n"
                  "(table zz-basic-hit-worth (a b 5))\n"
                  "(define word \"five\")\n"
                  "(table hit-chance 3 word (a b 8))\n"
                  "(table hit-chance add\n"
                  "  (a a 200)\n"
                  "  (b b 1))\n"
                  "(table damage (a b 2d6+1) (b a -2))\n");
        EXPECT_EQ(report_texts(), (Texts{
            "t:1: type error in `\"hit-chance\"' - table name not a symbol",
            "t:2: Undefined table `no-such-table'",
            "t:5: type error in `\"five\"' - table clause does not eval to number",
            "t:6-8: table hit-chance value 200 not within bounds 0 to 100, skipping clause",
            "t:9: table damage value -2 not within bounds 0 to 32767, skipping clause",
        }));
        EXPECT_EQ(uuzzbhw, nullptr);
        // Clauses after the one that did not evaluate to a number are unread.
        EXPECT_EQ(uu_hit(0, 1), 3);
        EXPECT_EQ(uu_hit(0, 0), 3);
        EXPECT_EQ(uu_hit(1, 1), 1);
        // The dice form 2d6+1 becomes one number that lies within the table's bounds of 0 to
        // 32767. The -2 in the next clause is refused, so that cell keeps 0.
        EXPECT_EQ(uu_damage(0, 1), 21249);
        EXPECT_EQ(uu_damage(1, 0), 0);

        // A table number from elsewhere is checked before it is used.
        headless::clear();
        // The last element of tabledefns is not a usable table number, so the highest index that
        // still lies inside the array must already be refused; -1 checks the lower end. Neither
        // call may store anything, and so (a, b) still reads 3 from the form above.
        const int past_end = static_cast<int>(std::size(tabledefns)) - 1;
        interp_table_clauses(intern_symbol("hit-chance"), -1, modtest::parse("(5)"));
        interp_table_clause(intern_symbol("hit-chance"), past_end, 3, 3, value_of("a"),
                            value_of("b"), new_number(5));
        EXPECT_EQ(report_texts(), (Texts{"Bad table index -1",
                                         "Bad table index " + std::to_string(past_end)}));
        EXPECT_EQ(uu_hit(0, 1), 3);
    });
}

TEST(TableForms, KindWithoutTypes)
{
    in_child([] {
        init_engine("");
        // A unit by material table needs at least one type on both axes, and here there are no
        // materials. The clause (a () 3) names no column, so it adds no report of its own.
        read_text("t", "(unit-type a)\n(table unit-storage-x 5 (a () 3))\n");
        EXPECT_EQ(umstoragex, nullptr);
        // Unit types stay open: the table could not be made.
        EXPECT_EQ(canaddutype, 1);
        // Once for the form and once more for its number clause.
        EXPECT_EQ(report_texts(),
                  Texts(2, "Can't allocate the unit-storage-x table, no material types defined"));
    });
}

// Values at either end of their range are taken without a word.
TEST(VariableForms, ValuesAtTheirBoundsAreTakenQuietly)
{
    struct Case {
        const char *form;
        // Lambdas without captures convert to this plain function pointer, which lets globals and
        // the fields of unit type 0 share one signature.
        int (*get)();
        int want;
    } cases[] = {
        {"(set turn 32767)", [] { return g_turn(); }, 32767},
        {"(set turn 0)", [] { return g_turn(); }, 0},
        {"(set last-turn 2000000000)", [] { return g_last_turn(); }, 2000000000},
        {"(set last-turn 1)", [] { return g_last_turn(); }, 1},
        {"(unit-type a (acp-per-turn 32767))", [] { return u_acp(0); }, 32767},
        {"(unit-type a (acp-per-turn 0))", [] { return u_acp(0); }, 0},
        {"(unit-type a (hp-max 1))", [] { return u_hp_max(0); }, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        in_child([&c] {
            init_engine("");
            read_text("t", c.form);
            EXPECT_EQ(report_texts(), Texts{});
            EXPECT_EQ(c.get(), c.want);
        });
    }
}

// The steps depend on each other. A set on the unknown frob binds nothing, so the define after it
// is quiet; the next set is then allowed, and the second define warns but overwrites. The final
// value_of proves the undefine. A set on the constant true is refused, and its report carries no
// line prefix.
TEST(VariableForms, DefineSetUndefine)
{
    in_child([] {
        init_engine("");
        read_small_game();
        read_text("t",
                  "(set frob 3)\n"
                  "(define frob 4)\n"
                  "(set frob 5)\n"
                  "(define frob 6)\n"
                  "(set last-turn 0)\n"
                  "(set turn 40000)\n"
                  "(set sides-max b)\n"
                  "(set last-turn \"soon\")\n"
                  "(set initial-date 5)\n"
                  "(define \"x\" 1)\n"
                  "(undefine frob)\n"
                  "(undefine 5)\n"
                  "(set true 7)\n");
        EXPECT_EQ(report_texts(), (Texts{
            "t:1: Can't set unknown global named `frob'",
            "t:4: Symbol `frob' has been bound already, overwriting",
            "t:5: global last-turn value 0 not between 1 and 2000000000",
            "t:6: global turn value 40000 not between 0 and 32767",
            "t:8: type error in `\"soon\"' - is not a number or type",
            "t:9: type error in `5' - is not a string",
            "t:10: syntax error in `(define \"x\" 1)' - variable is not a symbol",
            "t:12: Can't undefine a non-symbol!",
            "Can't alter the constant `true', ignoring attempt",
        }));
        EXPECT_EQ(value_of("frob"), nullptr);
        // As with type properties, a number out of range is warned about and stored. The string
        // "soon", set later, is of the wrong kind and must leave this 0 in place. Unlike the
        // 16-bit unit speed, turn holds 40000 without wrapping.
        EXPECT_EQ(g_last_turn(), 0);
        EXPECT_EQ(g_turn(), 40000);
        // A type counts as its index.
        EXPECT_EQ(g_sides_max(), 1);
        EXPECT_STREQ(g_initial_date(), "");
        EXPECT_EQ(c_number(value_of("true")), 1);
    });
}

TEST(VariableForms, StringsAreSharedAndObjectsKept)
{
    in_child([] {
        init_engine("");
        a_obj *form = modtest::parse("(set initial-date \"Jan 1900\")");
        interp_variable(form, 0);
        // EXPECT_EQ on two char pointers compares addresses, not text: the global has to point at
        // the very string held by the form. That string must therefore outlive the global's use of
        // it.
        EXPECT_EQ(g_initial_date(), c_string(caddr(form)));
        // The value is evaluated, so the list has to be quoted to arrive as data. Unlike the
        // string above it is checked by structure, against a second list parsed from the same
        // text.
        a_obj *objform = modtest::parse("(set calendar (quote (usual \"day\")))");
        interp_variable(objform, 0);
        EXPECT_TRUE(equal(g_calendar(), modtest::parse("(usual \"day\")")));
        // The value is evaluated before the name is looked at.
        headless::clear();
        // The second argument is 1 for a define form and 0 for the set forms above. The order of
        // the two reports is the point here: the unbound symbol is reported first, then the name
        // that is no symbol.
        interp_variable(modtest::parse("(define 5 unknown-thing)"), 1);
        EXPECT_EQ(report_texts(), (Texts{
            "`unknown-thing' is unbound, returning self",
            "syntax error in `(define 5 unknown-thing)' - variable is not a symbol",
        }));
    });
}

}  // namespace
