// Reader diagnostics (location prefix, read warnings and their log, syntax,
// type and unknown-property texts), the type-indexed value-list readers and
// the type lookups by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "read_fixture.h"
#include "tests/support/tempdir.h"

namespace {

using read_test::ReadTest;

// Checks the reader's report texts, its value-list readers and its type lookups by calling them
// directly and comparing exact results. Tests that need a location set curmodule and the start and
// end lines of a module by hand, or let the reader count them from module text. Reports pile up
// across calls until headless::clear(), so a test that reads several lists either clears in
// between or expects the combined sequence. Types are referred to by index, which follows the
// order in which a test or its SetUp adds them.
class Diagnostics : public ReadTest {};

TEST_F(Diagnostics, LocationPrefixShapes)
{
    a_module *module = create_game_module("standard");
    char buf[64];
    module->start_line = 7;
    module->end_line = 7;
    read_location_prefix(module, buf, sizeof(buf));
    EXPECT_STREQ(buf, "standard:7: ");
    module->start_line = 12;
    module->end_line = 15;
    // Different start and end lines give a range, while equal ones, as above, give a single
    // number.
    read_location_prefix(module, buf, sizeof(buf));
    EXPECT_STREQ(buf, "standard:12-15: ");
    read_location_prefix(nullptr, buf, sizeof(buf));
    EXPECT_STREQ(buf, "");
    // The module's name is used, not its file name.
    module->filename = copy_game_text("other.plk");
    read_location_prefix(module, buf, sizeof(buf));
    EXPECT_STREQ(buf, "standard:12-15: ");
    // A module given only by its file (as -f gives one) is named by it.
    a_module *unnamed = create_game_module(nullptr);
    unnamed->start_line = unnamed->end_line = 3;
    // With neither a name nor a file name the name part is empty, but the colon and the line
    // number are still written.
    read_location_prefix(unnamed, buf, sizeof(buf));
    EXPECT_STREQ(buf, ":3: ");
    unnamed->filename = copy_game_text("picture.png");
    read_location_prefix(unnamed, buf, sizeof(buf));
    EXPECT_STREQ(buf, "picture.png:3: ");
    // A small buffer is never overrun.
    char tiny[6];
    // Six bytes leave room for five characters and the terminating zero, so "standard:12-15: " is
    // cut to "stand".
    read_location_prefix(module, tiny, sizeof(tiny));
    EXPECT_STREQ(tiny, "stand");
}

TEST_F(Diagnostics, ReadWarningsNameTheCurrentModuleOrNothing)
{
    a_module *module = create_game_module("standard");
    module->start_line = 12;
    module->end_line = 15;
    curmodule = module;
    read_warning("odd value %d", 42);
    // The module still exists with its lines set. Only curmodule decides whether a warning gets a
    // prefix, so clearing it leaves the bare text.
    curmodule = nullptr;
    read_warning("odd value %d", 43);
    // The assertion ends the test when the count is wrong, which keeps the indexing below within
    // the vector.
    ASSERT_EQ(headless::reports().size(), 2u);
    EXPECT_EQ(headless::reports()[0].kind, headless::ReportKind::InitWarning);
    EXPECT_EQ(texts()[0], "standard:12-15: odd value 42");
    EXPECT_EQ(texts()[1], "odd value 43");
}

TEST_F(Diagnostics, LinesCountedAsTheReaderSeesThem)
{
    add_utype("infantry");
    const char *text =
        "; leading comment\n"
        "\n"
        "#| a block\n"
        "   comment |#\n"
        "(frobnicate\n"
        "  1\n"
        "  2)\n"
        "(frobnicate 3) ; trailing\n";
    read_text_module("standard", text);
    std::vector<std::string> first = texts();
    ASSERT_EQ(first.size(), 2u);
    // The report prints the form as it was read, not its source text, so the line breaks and
    // indentation inside it become single spaces.
    EXPECT_EQ(first[0], "standard:5-7: A useless form: (frobnicate 1 2)");
    EXPECT_EQ(first[1], "standard:8: A useless form: (frobnicate 3)");
    // Read again from the start, the lines count from 1 again.
    headless::clear();
    a_module *module = find_game_module("standard");
    ASSERT_NE(module, nullptr);
    // The earlier reports were cleared above, so the final comparison sees just what this second
    // pass produces. Had the line count carried on from the first pass, the prefixes would differ.
    ASSERT_EQ(open_module(module, 1), 1);
    read_forms(module);
    close_module(module);
    EXPECT_EQ(texts(), first);
}

TEST_F(Diagnostics, WarningsLogGetsReadLinesShownOrNot)
{
    pelko_test::TempDir dir;
    // The log is opened by a relative name, so the working directory has to be the temporary one
    // before the first warning is logged.
    dir.chdir_into();
    a_module *module = create_game_module("standard");
    module->start_line = module->end_line = 7;
    curmodule = module;
    warnings_logged = 1;
    read_warning("first %s", "problem");
    // Logging and showing are separate switches. The first warning goes to both places, the second
    // only to the log, and the third, with logging off and suppression still on, to neither.
    warnings_suppressed = 1;
    read_warning("second %s", "problem");
    warnings_logged = 0;
    read_warning("third %s", "problem");
    EXPECT_EQ(dir.read("Pelko.Warnings"),
              "READ: standard:7: first problem\n"
              "READ: standard:7: second problem\n");
    // With -w only the log sees the warning.
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0], "standard:7: first problem");
}

TEST_F(Diagnostics, ReportsAreCutAt255Characters)
{
    a_module *module = create_game_module("standard");
    module->start_line = module->end_line = 3;
    curmodule = module;
    std::string longtext(400, 'x');
    read_warning("%s", longtext.c_str());
    ASSERT_EQ(texts().size(), 1u);
    // The limit covers the prefix too: "standard:3: " takes 12 characters, so 243 of the 400 x's
    // remain.
    std::string expected = "standard:3: " + longtext;
    expected.resize(255);
    EXPECT_EQ(texts()[0], expected);
}

TEST_F(Diagnostics, SyntaxTypeAndPropertyTexts)
{
    a_module *module = create_game_module("mod");
    module->start_line = 2;
    module->end_line = 4;
    curmodule = module;
    syntax_error(form("(a (b) \"c\")"), "property binding");
    type_error(form("5"), "not a unit type");
    unknown_property_warning("unit type", "tank", "speedy");
    // An empty type name still gets its place in the sentence, hence the two spaces after "form"
    // in the expected text.
    unknown_property_warning("world", "", "size");
    std::vector<std::string> expected = {
        "mod:2-4: syntax error in `(a (b) \"c\")' - property binding",
        "mod:2-4: type error in `5' - not a unit type",
        "mod:2-4: The unit type form tank has no property named speedy",
        "mod:2-4: The world form  has no property named size",
    };
    EXPECT_EQ(texts(), expected);
}

TEST_F(Diagnostics, ModuleTextIsNeverAFormat)
{
    // Both the form and the message hold conversion sequences. If either were used as a format, %s
    // and %n would go looking for arguments that were not passed, and %n would even write through
    // one. Here they must come out as plain characters. The symbol is printed without its bars,
    // and there is no prefix because no current module is set.
    syntax_error(form("(a \"%s%n%d\" |%x|)"), "what %s");
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0], "syntax error in `(a \"%s%n%d\" %x)' - what %s");
}

TEST_F(Diagnostics, LongFormsArePrintedWithinTheLimit)
{
    // The form's text is about 1200 characters long, far more than a report can hold.
    std::string text = "(";
    for (int i = 0; i < 200; ++i)
        text += "12345 ";
    text += ")";
    syntax_error(form(text.c_str()), "too long");
    ASSERT_EQ(texts().size(), 1u);
    const std::string got = texts()[0];
    // The printed form fills 255 characters; the report around it is cut
    // at 255 as well.
    EXPECT_EQ(got.size(), 255u);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the text.
    EXPECT_EQ(got.rfind("syntax error in `(12345 12345", 0), 0u);
    // A form that fits is reported whole, up to 254 characters.
    std::string fits = "(";
    // The numbers 1 to 80 take 151 digits, and 79 spaces and two parentheses bring the form to 232
    // characters. With 17 before it and 5 after it the report is 254 long, one below the cut.
    for (int i = 1; i <= 80; ++i)
        fits += std::to_string(i) + (i < 80 ? " " : ")");
    syntax_error(form(fits.c_str()), "x");
    ASSERT_EQ(texts().size(), 2u);
    EXPECT_EQ(texts()[1], "syntax error in `" + fits + "' - x");
    EXPECT_EQ(texts()[1].size(), 254u);
}

// The value-list readers

class ValueLists : public ReadTest {
  protected:
    // The order of these calls fixes the indexes the tests rely on: infantry is 0, tank 1 and ship
    // 2.
    void SetUp() override
    {
        ReadTest::SetUp();
        add_utype("infantry");
        add_utype("tank");
        add_utype("ship");
    }
};

TEST_F(ValueLists, NumbersAndTypeValuePairsSetByPosition)
{
    int16_t values[3] = {0, 0, 0};
    // A plain number fills the current position and moves on by one. So 5 goes to entry 0, the
    // pair sets entry 1 and leaves the position at 2, and 9 lands there.
    interp_utype_value_list(values, form("(5 (tank 7) 9)"));
    EXPECT_EQ(values[0], 5);
    EXPECT_EQ(values[1], 7);
    EXPECT_EQ(values[2], 9);
    EXPECT_TRUE(texts().empty());
    // The array has just three entries, so the fourth number must be dropped with a warning rather
    // than stored.
    interp_utype_value_list(values, form("(1 2 3 4)"));
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[2], 3);
    EXPECT_EQ(texts(), std::vector<std::string>{"too many numbers in list"});
    EXPECT_EQ(headless::reports()[0].kind, headless::ReportKind::InitWarning);
}

TEST_F(ValueLists, ListsOfTypesTakeOneValueOrPairUp)
{
    // Each case starts from zeros, and warnings is the number of reports expected. In the first,
    // the pair sets ship and moves the position to 3, past the last type, so the 8 has nowhere to
    // go and is reported. In "(((infantry) (1 2 3)) 9)" the spare 2 and 3 are dropped silently,
    // the position is 1 after infantry, and 9 goes to tank.
    struct case_t {
        const char *list;
        int16_t expected[3];
        int warnings;
    } cases[] = {
        // A pair moves the position just past its type.
        {"((ship 3) 8)", {0, 0, 3}, 1},
        {"((tank 3) 8)", {0, 3, 8}, 0},
        // A list of types with one value.
        {"(((tank ship) 4))", {0, 4, 4}, 0},
        {"((u* 6))", {6, 6, 6}, 0},
        // Types and values pair up until either list ends.
        {"(((infantry ship) (1 2)))", {1, 0, 2}, 0},
        {"(((infantry tank ship) (1 2)))", {1, 2, 0}, 0},
        {"(((infantry) (1 2 3)) 9)", {1, 9, 0}, 0},
        // Symbols and strings are passed over.
        {"(foo \"bar\" 1)", {1, 0, 0}, 0},
        // Values are evaluated: true is 1; a type counts as its index.
        {"((tank true) (ship tank))", {0, 1, 1}, 0},
        // No values for the types: nothing is set and the position stays.
        {"(((tank ship) ()) 4)", {4, 0, 0}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list);
        // Without this the reports of earlier cases would be counted again in this one.
        headless::clear();
        int16_t values[3] = {0, 0, 0};
        interp_utype_value_list(values, form(c.list));
        EXPECT_EQ(values[0], c.expected[0]);
        EXPECT_EQ(values[1], c.expected[1]);
        EXPECT_EQ(values[2], c.expected[2]);
        EXPECT_EQ(static_cast<int>(texts().size()), c.warnings);
    }
}

TEST_F(ValueLists, ANonTypeEndsTheWholeList)
{
    int16_t values[3] = {0, 0, 0};
    // Infantry gets its 3 before the 5 is found not to be a type. The reader then gives up on the
    // outer list as well: had it gone on, 9 would have been stored at tank, the position after
    // infantry.
    interp_utype_value_list(values, form("(((infantry 5 ship) 3) 9)"));
    EXPECT_EQ(values[0], 3);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[2], 0);
    EXPECT_EQ(texts(), std::vector<std::string>{
                           "type error in `5' - not a unit type"});
    headless::clear();
    // The array is not reset, but tank and ship were still 0. Tank takes 1, frob stops the
    // reading, and the 7 that would have gone to ship is never stored.
    interp_utype_value_list(values, form("(((tank frob) (1 2)) 7)"));
    EXPECT_EQ(values[1], 1);
    EXPECT_EQ(values[2], 0);
    ASSERT_EQ(texts().size(), 2u);  // frob is unbound, then not a type
    EXPECT_EQ(texts()[1], "type error in `frob' - not a unit type");
}

TEST_F(ValueLists, WidthsOfTheArrays)
{
    add_mtype("fuel");
    add_mtype("ammo");
    // A 16-bit entry holds a larger value at its nearer limit, with a
    // warning for each; a 32-bit entry takes any number.
    int16_t shorts[3] = {0, 0, 0};
    interp_utype_value_list(shorts, form("(70000 -40000 (ship 32768))"));
    EXPECT_EQ(shorts[0], 32767);
    EXPECT_EQ(shorts[1], -32768);
    EXPECT_EQ(shorts[2], 32767);
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "list value 70000 not between -32768 and 32767",
                           "list value -40000 not between -32768 and 32767",
                           "list value 32768 not between -32768 and 32767"}));
    headless::clear();
    int32_t longs[2] = {0, 0};
    interp_mtype_long_list(longs, form("(2147483647 (ammo -2147483648))"));
    EXPECT_EQ(longs[0], 2147483647);
    EXPECT_EQ(longs[1], -2147483648);
    EXPECT_TRUE(texts().empty());
    int16_t mshorts[2] = {0, 0};
    // One value given to two types is checked once for each of them, which is why two warnings are
    // expected.
    interp_mtype_value_list(mshorts, form("(((fuel ammo) 2147483647))"));
    EXPECT_EQ(mshorts[0], 32767);
    EXPECT_EQ(mshorts[1], 32767);
    EXPECT_EQ(texts().size(), 2u);
    headless::clear();
    // The lower limit itself is allowed, so -32768 is stored without a report and only the first
    // value is warned about.
    interp_mtype_value_list(mshorts, form("(((fuel ammo) (-2147483648 -32768)))"));
    EXPECT_EQ(mshorts[0], -32768);
    EXPECT_EQ(mshorts[1], -32768);
    EXPECT_EQ(texts(), std::vector<std::string>{
                           "list value -2147483648 not between -32768 and 32767"});
    headless::clear();
    interp_mtype_value_list(mshorts, form("(32767 -1)"));
    EXPECT_EQ(mshorts[0], 32767);
    EXPECT_EQ(mshorts[1], -1);
    EXPECT_TRUE(texts().empty());
}

TEST_F(ValueLists, EachKindNamesItsOwnTypes)
{
    add_mtype("fuel");
    add_atype("bronze");
    add_atype("iron");
    int16_t m[1] = {0};
    // The symbol tank is evaluated before its kind is checked, so the report shows the unit type
    // as u#1 instead of the name written in the list.
    interp_mtype_value_list(m, form("((tank 5))"));
    EXPECT_EQ(m[0], 0);
    int16_t a[2] = {0, 0};
    interp_atype_value_list(a, form("((fuel 5))"));
    // Iron is the second of two advances, so after its pair the position is already past the end.
    // The 1 is reported as one number too many, and bronze stays 0.
    interp_atype_value_list(a, form("((iron 8) 1)"));
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[1], 8);
    int32_t l[1] = {0};
    // Fuel is set before tank is rejected, so an error leaves the earlier entries in place.
    interp_mtype_long_list(l, form("(((fuel tank) 2))"));
    EXPECT_EQ(l[0], 2);
    std::vector<std::string> expected = {
        "type error in `u#1' - not a material type",
        "type error in `m#0' - not an advance",
        "too many numbers in list",
        "type error in `u#1' - not a material type",
    };
    EXPECT_EQ(texts(), expected);
}

TEST_F(ValueLists, NullArraysDoNothing)
{
    // Five numbers for three unit types would bring a warning if the list were walked, so the lack
    // of reports shows that a null array ends the call first. The undefined symbol below does the
    // same for evaluation.
    interp_utype_value_list(nullptr, form("(1 2 3 4 5)"));
    interp_mtype_value_list(nullptr, form("(1)"));
    interp_mtype_long_list(nullptr, form("(1)"));
    interp_atype_value_list(nullptr, form("(1)"));
    interp_utype_flag_list(nullptr, form("(undefined-symbol)"));
    EXPECT_TRUE(texts().empty());
}

TEST_F(ValueLists, FlagListsByNumbersOrByTypes)
{
    int16_t flags[4] = {7, 7, 7, 7};
    // Plain numbers count as flags only when there is exactly one for each type, here three.
    interp_utype_flag_list(flags, form("(1 0 1)"));
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(flags[2], 1);
    int16_t flags2[3] = {0, 0, 0};
    // A form that evaluates to a list of types sets the flag of each type in it, in whatever order
    // they come. The 5 in the middle is passed over without a report and, unlike in a value list,
    // does not stop the reading.
    interp_utype_flag_list(flags2, form("(list ship 5 infantry)"));
    EXPECT_EQ(flags2[0], 1);
    EXPECT_EQ(flags2[1], 0);
    EXPECT_EQ(flags2[2], 1);
    int16_t flags3[3] = {0, 0, 0};
    interp_utype_flag_list(flags3, form("tank"));
    EXPECT_EQ(flags3[1], 1);
    EXPECT_EQ(flags3[0] + flags3[2], 0);
    int16_t flags4[3] = {0, 0, 0};
    interp_utype_flag_list(flags4, form("u*"));
    EXPECT_EQ(flags4[0] + flags4[1] + flags4[2], 3);
    EXPECT_TRUE(texts().empty());
    // With a fourth type three numbers are no selection at all.
    add_utype("plane");
    // The entries start at 7 because it is neither of the flag values 0 and 1, so an untouched
    // entry can be told from a written one.
    int16_t flags5[4] = {7, 7, 7, 7};
    interp_utype_flag_list(flags5, form("(1 0 1)"));
    for (int16_t f : flags5)
        EXPECT_EQ(f, 7);
    // More numbers than types are no selection either, and nothing past
    // the types is touched.
    int16_t flags6[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    interp_utype_flag_list(flags6, form("(1 1 1 1 1 1)"));
    for (int16_t f : flags6)
        EXPECT_EQ(f, 7);
}

// Type lookups by name

class TypeLookups : public ReadTest {};

TEST_F(TypeLookups, UnitTypeNamesBeforeSymbolsBeforeShortBeforeLong)
{
    int a = add_utype("alpha");
    int b = add_utype("beta");
    int c = add_utype("cname");
    // The names are made to collide on purpose: "beta" is a's short name and b's own name, and
    // "delta" is a's long name and b's short one. As a was added first, a single pass comparing
    // all the names of one type before the next would answer a for both. The expected b shows that
    // one sort of name is tried across the types before the next sort.
    utypes[a].short_name = "beta";
    utypes[a].long_name = "delta";
    utypes[b].short_name = "delta";
    utypes[b].long_name = "epsilon";
    utypes[c].short_name = "gamma";
    // "gamma" is also c's short name, so the binding to b shows that a symbol is tried ahead of
    // short names.
    setq(intern_symbol("gamma"), new_utype(b));
    EXPECT_EQ(utype_from_name("alpha"), a);
    EXPECT_EQ(utype_from_name("beta"), b);      // name before short name
    EXPECT_EQ(utype_from_name("gamma"), b);     // symbol before names
    EXPECT_EQ(utype_from_name("delta"), b);     // short before long name
    EXPECT_EQ(utype_from_name("epsilon"), b);
    EXPECT_EQ(utype_from_name("cname"), c);
    EXPECT_EQ(utype_from_name("zeta"), -1);
    EXPECT_EQ(utype_from_name(""), -1);
    EXPECT_EQ(utype_from_name(nullptr), -1);
    // Looking up a name interns nothing.
    EXPECT_EQ(lookup_symbol("never-seen-name"), nullptr);
    EXPECT_EQ(utype_from_name("never-seen-name"), -1);
    EXPECT_EQ(lookup_symbol("never-seen-name"), nullptr);
    EXPECT_TRUE(texts().empty());
}

TEST_F(TypeLookups, UnitTypeBySymbol)
{
    int a = add_utype("alpha");
    int b = add_utype("beta");
    utypes[b].short_name = "bb";
    utypes[a].long_name = "Alpha Type";
    // The binding wins over a name.
    setq(intern_symbol("alpha"), new_utype(b));
    EXPECT_EQ(utype_from_symbol(intern_symbol("alpha")), b);
    // A symbol bound to something else is looked up by name.
    setq(intern_symbol("alpha"), new_number(0));
    EXPECT_EQ(utype_from_symbol(intern_symbol("alpha")), a);
    EXPECT_EQ(utype_from_symbol(intern_symbol("bb")), b);
    EXPECT_EQ(utype_from_symbol(intern_symbol("Alpha Type")), a);
    EXPECT_EQ(utype_from_symbol(intern_symbol("nothing")), -1);
    // A string object is not a symbol, so it finds nothing even though its text is the name of a
    // type.
    EXPECT_EQ(utype_from_symbol(new_string("alpha")), -1);
    EXPECT_TRUE(texts().empty());
}

TEST_F(TypeLookups, MaterialTypeByNameOrSymbol)
{
    int fuel = add_mtype("fuel");
    int ammo = add_mtype("ammo");
    add_utype("tank");
    setq(intern_symbol("petrol"), new_mtype(fuel));
    EXPECT_EQ(mtype_from_name("fuel"), fuel);
    EXPECT_EQ(mtype_from_name("ammo"), ammo);
    // No material is called petrol, so it is found through the value bound to the symbol.
    EXPECT_EQ(mtype_from_name("petrol"), fuel);
    // The name does belong to a type, but to a unit type, and a lookup of materials must not
    // return that type's index.
    EXPECT_EQ(mtype_from_name("tank"), -1);
    EXPECT_EQ(mtype_from_name("water"), -1);
    EXPECT_EQ(mtype_from_name(nullptr), -1);
    // A material whose name matches wins over a symbol bound elsewhere.
    setq(intern_symbol("ammo"), new_mtype(fuel));
    EXPECT_EQ(mtype_from_name("ammo"), ammo);
    EXPECT_TRUE(texts().empty());
}

}  // namespace
