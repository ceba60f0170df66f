// The top-level form interpreter: dispatch by head, unit forms, useless
// forms, conditional regions, include, the game-module form and variants.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "read_fixture.h"
#include "tests/support/tempdir.h"

namespace {

using read_test::ReadTest;

// Adds a helper that turns print forms into a list of numbers. Region tests give every print its
// own number, so the list shows which parts were read and in what order.
class Interp : public ReadTest {
  protected:
    // Numbers shown by print forms, in order.
    static std::vector<int> printed_numbers()
    {
        std::vector<int> out;
        // A printed object that is not a number becomes -999, which no case expects. It then shows
        // up as a mismatch, and v.num is not read from an object of another kind.
        for (a_obj *obj : headless::printed_forms())
            out.push_back(numberp(obj) ? obj->v.num : -999);
        return out;
    }
};

// Every head with a reader of its own is taken by it: no form is useless,
// and with unit types present no default game is looked for.
TEST_F(Interp, EachHeadReachesItsReader)
{
    // With one type in the table the search for a default game is not triggered, and numutypes has
    // a known value of 1 for the loop to compare against.
    add_utype("tank");
    const char *cases[] = {
        "(world 360)",
        "(area 10 8)",
        "(side 1 (name \"A\"))",
        "(independent-units (name \"I\"))",
        "(doctrine d (locked 1))",
        "(player 1 (name \"p\"))",
        "(unit-defaults (hp 3))",
        "(unit tank 1 2)",
        "(scorekeeper 1 (do last-side-wins))",
        "(exu -2 tank 1 1 0)",
        "(evt 3 unit-created 1)",
        "(namer n (random \"a\" \"b\"))",
        "(side 1)",
        "(independent-units)",
    };
    // The forms run one after another on the same global state. The report list is not cleared
    // between them, so a stray report from one form also fails the cases after it; the first
    // failing trace names the culprit.
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        interp_form(nullptr, form(text));
        EXPECT_TRUE(texts().empty());
        EXPECT_EQ(mainmodule, nullptr);
        EXPECT_EQ(numutypes, 1);
    }
    // A head without a reader is not taken.
    interp_form(nullptr, form("(frobnicate 1)"));
    // The list was empty after the loop, so comparing it whole shows both the wording and that
    // exactly one report was made. Without a module the text carries no location prefix.
    EXPECT_EQ(texts(), std::vector<std::string>{"A useless form: (frobnicate 1)"});
    // The world and area forms were read for real.
    EXPECT_EQ(world.circumference, 360);
    EXPECT_EQ(area.width, 10);
    EXPECT_EQ(area.height, 8);
}

// The order of the forms matters: the four types come first because the add and table forms refer
// to tank and sea by name, and big must be defined before the set form uses it.
TEST_F(Interp, DefinitionHeadsReachTheTypeTableAndGlobalForms)
{
    interp_form(nullptr, form("(unit-type tank)"));
    interp_form(nullptr, form("(material-type fuel)"));
    interp_form(nullptr, form("(terrain-type sea)"));
    interp_form(nullptr, form("(advance-type fire)"));
    EXPECT_EQ(numutypes, 1);
    EXPECT_EQ(nummtypes, 1);
    EXPECT_EQ(numttypes, 1);
    EXPECT_EQ(numatypes, 1);
    interp_form(nullptr, form("(add tank speed 3)"));
    EXPECT_EQ(u_speed(0), 3);
    interp_form(nullptr, form("(define big 40)"));
    EXPECT_EQ(symbol_value(intern_symbol("big"))->v.num, 40);
    // The set form evaluates its value: big is bound to 40, so the last turn becomes 40. This has
    // to run before the undefine form below removes the binding.
    interp_form(nullptr, form("(set last-turn big)"));
    EXPECT_EQ(g_last_turn(), 40);
    interp_form(nullptr, form("(undefine big)"));
    EXPECT_FALSE(boundp(intern_symbol("big")));
    interp_form(nullptr, form("(table mp-to-enter-terrain (tank sea 9))"));
    // Both indexes are 0 because tank and sea are the first types of their kinds.
    EXPECT_EQ(ut_mp_to_enter(0, 0), 9);
    interp_form(nullptr, form("(side-defaults (name \"x\") (noun \"y\"))"));
    // The bindings after the head are kept as a list in their written order, without the head
    // itself: two bindings give a length of 2.
    EXPECT_EQ(length(side_defaults), 2);
    EXPECT_TRUE(equal(side_defaults, form("((name \"x\") (noun \"y\"))")));
    interp_form(nullptr, form("(print 42)"));
    interp_form(nullptr, form("(imf \"family\")"));
    ASSERT_EQ(headless::printed_forms().size(), 1u);
    EXPECT_EQ(headless::printed_forms()[0]->v.num, 42);
    EXPECT_TRUE(texts().empty());
}

TEST_F(Interp, UnitFormsByBoundSymbolAndByName)
{
    int tank = add_utype("tank");
    // A type reached only through its names.
    int walker = create_unit_type();
    // Defaults go in before the two names are assigned; the other way round they could overwrite
    // the names that the lookups below depend on.
    default_unit_type(walker);
    utypes[walker].name = "walker";
    utypes[walker].long_name = "Heavy Walker";
    // A symbol bound to a type under another name.
    setq(intern_symbol("tk"), new_utype(tank));
    // The four heads cover a type's own symbol, a short name, a symbol bound by setq and a long
    // name. The bars make the reader take the long name, with its space, as one symbol.
    const char *heads[] = {"(tank 10 20)", "(walker 1 2 0)", "(tk 3 3)",
                           "(|Heavy Walker| 4 4)"};
    for (const char *text : heads) {
        SCOPED_TRACE(text);
        interp_form(nullptr, form(text));
        // Taken as a unit: not useless, and no default game looked for.
        EXPECT_TRUE(texts().empty());
        EXPECT_EQ(mainmodule, nullptr);
    }
    // A head that names no type is useless.
    interp_form(nullptr, form("(Walker 1 2)"));
    // This head differs from the name walker by its capital letter alone, and from the long name
    // by the missing first word, so names are matched exactly and in full.
    EXPECT_EQ(texts(), std::vector<std::string>{"A useless form: (Walker 1 2)"});
}

TEST_F(Interp, UselessFormsAreReportedWithTheirLocation)
{
    add_utype("tank");
    a_module *module = create_game_module("standard");
    // Equal start and end lines give a single number in the report prefix, here \"standard:9:\".
    // The lines are set by hand because these forms do not come from a file.
    module->start_line = 9;
    module->end_line = 9;
    interp_form(module, form("(frobnicate 1)"));
    interp_form(module, form("(\"tank\" 1)"));
    interp_form(module, form("5"));
    interp_form(module, form("()"));
    // A keyword that heads no form and names no unit type.
    interp_form(module, form("(acp 3)"));
    // Moving the end line alone turns the prefix into a range, \"standard:9-11:\", for the next
    // form. The form after it has no module and so gets no prefix.
    module->end_line = 11;
    interp_form(module, form("((tank) 1)"));
    interp_form(nullptr, form("(frobnicate 2)"));
    // The empty list is reported as nil, its printed form. A string head is not taken as a unit
    // type either, although a type named tank exists.
    std::vector<std::string> expected = {
        "standard:9: A useless form: (frobnicate 1)",
        "standard:9: A useless form: (\"tank\" 1)",
        "standard:9: A useless form: 5",
        "standard:9: A useless form: nil",
        "standard:9: A useless form: (acp 3)",
        "standard:9-11: A useless form: ((tank) 1)",
        "A useless form: (frobnicate 2)",
    };
    EXPECT_EQ(texts(), expected);
    for (const auto &r : headless::reports())
        EXPECT_EQ(r.kind, headless::ReportKind::InitWarning);
    // Passing a module to interp_form does not make it the current one; a full load, as in the
    // last test of the fixture module, does.
    EXPECT_EQ(curmodule, nullptr);
}

TEST_F(Interp, DefaultGameIsLoadedFirstWhenNoUnitTypesExist)
{
    pelko_test::TempDir dir;
    dir.chdir_into();
    std::string lib = dir.file("lib");
    std::filesystem::create_directory(lib);
    dir.write("lib/standard.g",
              "(game-module \"standard\")\n"
              "(unit-type alpha)\n"
              "(unit-type beta (short-name \"bb\"))\n");
    use_library(lib);
    ASSERT_EQ(numutypes, 0);
    // The form is built while alpha names no type, so the name has to be resolved when the form is
    // interpreted, after the default game has been read.
    a_obj *f = form("(unit alpha 1 1)");
    interp_form(nullptr, f);
    // The unit form is the one kind whose row asks for types first. The table is empty, so the
    // standard game is loaded, adding alpha and beta, and then the unit form itself is read.
    EXPECT_EQ(numutypes, 2);
    ASSERT_NE(mainmodule, nullptr);
    EXPECT_STREQ(mainmodule->name, "standard");
    EXPECT_TRUE(mainmodule->loaded);
    EXPECT_TRUE(texts().empty());
}

TEST_F(Interp, AnUnknownHeadLoadsTheDefaultGameBeforeItIsTried)
{
    pelko_test::TempDir dir;
    dir.chdir_into();
    dir.write("standard.g", "(unit-type alpha)\n(unit-type beta "
                            "(short-name \"bb\"))\n");
    use_library(dir.path());
    // bb names no type until the default game is read.
    a_obj *f = form("(bb 2 2)");
    // The head has no reader and matches no type, and the type table is empty, so the default game
    // is loaded and the head is tried again. It now matches the short name of beta.
    interp_form(nullptr, f);
    EXPECT_EQ(numutypes, 2);
    // Taken as a unit once bb names a type: not useless.
    EXPECT_TRUE(texts().empty());
    // With types present, no further game is loaded.
    interp_form(nullptr, form("(frobnicate)"));
    // A count still at 2 shows that the game was not read again for this unknown head, which is
    // reported instead.
    EXPECT_EQ(numutypes, 2);
    EXPECT_EQ(texts(), std::vector<std::string>{"A useless form: (frobnicate)"});
}

TEST_F(Interp, ConditionalRegions)
{
    add_utype("tank");
    // A single flag tells whether forms are read. In the seventh text it goes off at the first if,
    // the inner if is skipped with the rest, the first end-if turns it on, and 3 and 4 are
    // printed. In the eighth the inner if turns it off, and its end-if turns it on again before 2.
    struct case_t {
        const char *text;
        std::vector<int> printed;
    } cases[] = {
        // Only the number 1 is true.
        {"(if 2) (print 1) (else) (print 2) (end-if) (print 3)", {2, 3}},
        {"(if \"yes\") (print 1) (end-if) (print 2)", {2}},
        {"(if ()) (print 1) (end-if) (print 2)", {2}},
        {"(if 0) (print 1) (end-if) (print 2)", {2}},
        {"(if true) (print 1) (else) (print 2) (end-if)", {1}},
        {"(if 1) (print 1) (else) (print 2) (end-if)", {1}},
        // Regions do not nest: the first end-if ends a skipped region.
        {"(if 0) (print 1) (if 1) (print 2) (end-if) (print 3) (end-if) "
         "(print 4)",
         {3, 4}},
        // In a read region an inner if overwrites the flag.
        {"(if 1) (if 0) (print 1) (end-if) (print 2) (end-if) (print 3)",
         {2, 3}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Printed forms pile up across reads, so they are dropped here to leave the numbers of one
        // case alone.
        headless::clear();
        // A fresh name for each text, cond0, cond1 and so on, keeps a later case from meeting a
        // module that an earlier one has already created.
        std::string name = "cond" + std::to_string(n++);
        read_text_module(name.c_str(), c.text);
        EXPECT_EQ(printed_numbers(), c.printed);
        // Back at 1, the flag shows that the region was closed. The next case needs this too,
        // since the flag is not reset when a new module starts.
        EXPECT_EQ(actually_read_lisp, 1);
        EXPECT_TRUE(texts().empty());
    }
}

TEST_F(Interp, SkippedRegionsAreSilentAndOutliveTheirModule)
{
    add_utype("tank");
    // The region is left open on purpose. It holds an unknown head, a type definition, a unit, a
    // quoted form and bare atoms, several of which would leave a report or a new type behind if
    // they were interpreted.
    read_text_module("first",
                     "(if false)\n(frobnicate 1)\n(unit-type ghost)\n"
                     "(tank 1 1)\n'(quoted thing)\n\"text\" 5 |bar sym|\n");
    EXPECT_EQ(actually_read_lisp, 0);
    EXPECT_EQ(numutypes, 1);
    // The next module is still skipped until its end-if.
    read_text_module("second", "(print 1)\n(end-if)\n(print 2)\n");
    // The first print is still inside the region opened by the other module, so it is skipped; the
    // end-if turns reading on and 2 alone is shown.
    EXPECT_EQ(printed_numbers(), std::vector<int>{2});
    EXPECT_TRUE(texts().empty());
}

TEST_F(Interp, PlayerFormsAreIgnoredInANetworkedCopy)
{
    add_utype("tank");
    // With a nonzero my_rid the form is dropped without being read, yet its head still counts as
    // taken, so no useless form is reported.
    my_rid = 2;
    interp_form(nullptr, form("(player 1 (name \"p\"))"));
    EXPECT_TRUE(texts().empty());
    // Back to 0 for the ordinary path. The variable is global, so a value left behind would also
    // reach code that runs later in the same process.
    my_rid = 0;
    interp_form(nullptr, form("(player 1 (name \"p\"))"));
    EXPECT_TRUE(texts().empty());
}

TEST_F(Interp, FormsAreTracedOnTheDebugOutput)
{
    add_utype("tank");
    // The debug stream is global. It is pointed at a temporary file for the three forms and put
    // back before the comparison, so that a mismatch cannot leave it on a closed file.
    FILE *saved = dfp;
    dfp = tmpfile();
    ASSERT_NE(dfp, nullptr);
    Debug = 1;
    a_module *module = create_game_module("m");
    module->start_line = 3;
    module->end_line = 4;
    interp_form(module, form("(world 1 (x \"y\") 3 4)"));
    module->end_line = 3;
    interp_form(module, form("(world 7)"));
    interp_form(nullptr, form("(world 1 2)"));
    // Tracing is switched off before the file is read back, so nothing more is written to it.
    Debug = 0;
    // A stream opened for update needs a flush or a repositioning between writing and reading; the
    // rewind also goes back to the first trace line.
    fflush(dfp);
    rewind(dfp);
    char buf[512];
    // One byte is held back for the terminator, because fread does not add one and the buffer is
    // compared as a string below.
    size_t n = fread(buf, 1, sizeof(buf) - 1, dfp);
    buf[n] = '\0';
    fclose(dfp);
    dfp = saved;
    // The five-element form is cut after its third element, while the forms of two and three
    // elements appear whole. A range is shown when the two lines differ, and without a module
    // nothing stands before the colon.
    EXPECT_STREQ(buf, "Line 3-4: (world 1 (x \"y\") ...)\n"
                      "Line 3: (world 7)\n"
                      ": (world 1 2)\n");
}

// The game-module form

class GameModuleForm : public ReadTest {};

TEST_F(GameModuleForm, NameMismatchWarnsAndANonStringTextIsNone)
{
    a_module *module = create_game_module("Bar");
    // An old title is planted so that the null found below shows that the bad value 5 clears the
    // field and does not merely leave it untouched.
    module->title = copy_game_text("old");
    interp_form(module, form("(game-module \"Foo\" (title 5) (blurb \"B\"))"));
    EXPECT_STREQ(module->name, "Bar");
    EXPECT_EQ(module->title, nullptr);
    EXPECT_STREQ(module->blurb, "B");
    EXPECT_EQ(texts(), std::vector<std::string>{
                           "Bar:1: Module name `Bar' does not match declared "
                           "name `Foo', ignoring declared name"});
    // With no name to defend, the module takes the declared one and no warning is given.
    a_module *unnamed = create_game_module(nullptr);
    interp_form(unnamed, form("(game-module \"Foo\")"));
    EXPECT_STREQ(unnamed->name, "Foo");
    a_module *same = create_game_module("Foo");
    interp_form(same, form("(game-module \"Foo\" (version \"2\"))"));
    EXPECT_STREQ(same->version, "2");
    // Still the one report from the mismatch: neither the unnamed module nor the one with an equal
    // name added to it.
    EXPECT_EQ(texts().size(), 1u);
}

TEST_F(GameModuleForm, EveryBindingFillsItsField)
{
    a_module *module = create_game_module("full");
    // No name string follows the head here, so the bindings start at once and the module keeps the
    // name it was created with.
    interp_form(module, form(
        "(game-module (title \"T\") (blurb \"B\") (picture-name \"P\")"
        " (base-game \"G\") (version \"V\") (original-module \"OM\")"
        " (original-version \"OV\") (default-base-module \"D\")"
        " (instructions (\"a\" \"b\")) (notes 5) (design-notes dn)"
        " (variants see-all) (original-variants (world-size (10 10))))"));
    EXPECT_STREQ(module->title, "T");
    EXPECT_STREQ(module->blurb, "B");
    EXPECT_STREQ(module->picture_name, "P");
    EXPECT_STREQ(module->base_game, "G");
    EXPECT_STREQ(module->version, "V");
    EXPECT_STREQ(module->original_module, "OM");
    EXPECT_STREQ(module->original_version, "OV");
    EXPECT_STREQ(module->default_base_module, "D");
    EXPECT_TRUE(equal(module->instructions, form("(\"a\" \"b\")")));
    EXPECT_TRUE(equal(module->notes, form("5")));
    // The symbol is stored as written, not evaluated; dn has no binding here. Interning gives the
    // same object for the same name, so comparing pointers is enough.
    EXPECT_EQ(module->design_notes, intern_symbol("dn"));
    ASSERT_NE(module->variants, nullptr);
    EXPECT_EQ(module->variants[0].id, intern_symbol("see-all"));
    // The variants are an array closed by an entry whose id is nil; code that walks it has to stop
    // there.
    EXPECT_EQ(module->variants[1].id, lispnil);
    ASSERT_NE(module->original_variants, nullptr);
    EXPECT_EQ(module->original_variants[0].newvalues[0], 10);
    EXPECT_TRUE(texts().empty());
}

TEST_F(GameModuleForm, UnknownAndMalformedBindings)
{
    a_module *module = create_game_module("mod");
    // The two faults differ in effect. An unknown property is reported and passed over, so the
    // title after it is still set; an entry that is not a list ends the reading, so the blurb
    // after it never arrives.
    interp_form(module, form("(game-module (colour \"red\") (title \"T\") "
                             "oops (blurb \"B\"))"));
    EXPECT_STREQ(module->title, "T");
    EXPECT_EQ(module->blurb, nullptr);
    std::vector<std::string> expected = {
        "mod:1: The game module form mod has no property named colour",
        "mod:1: syntax error in `oops' - property binding",
    };
    EXPECT_EQ(texts(), expected);
    // Without a module nothing happens.
    headless::clear();
    // The unknown property would be reported if the bindings were looked at, so silence shows that
    // they are not.
    interp_form(nullptr, form("(game-module \"X\" (frob 1))"));
    EXPECT_TRUE(texts().empty());
}

TEST_F(GameModuleForm, FileNamesArePlainAndNeverReplaced)
{
    a_module *fresh = create_game_module("fresh");
    interp_form(fresh, form("(game-module (filename \"game-3.plk\"))"));
    EXPECT_STREQ(fresh->filename, "game-3.plk");
    a_module *given = create_game_module("given");
    // A file name that is already set wins, and the declared one is dropped without a report,
    // unlike a mismatched module name.
    given->filename = copy_game_text("/some/dir/x.plk");
    interp_form(given, form("(game-module (filename \"x.plk\"))"));
    EXPECT_STREQ(given->filename, "/some/dir/x.plk");
    EXPECT_TRUE(texts().empty());
    // The refused names hold a path separator, start with a dot or are empty. The four backslashes
    // in the source put two into the form text, where the Lisp reader sees them inside a string.
    const char *bad[] = {"../x.plk", "dir/x.plk", ".hidden", "a\\\\b", ""};
    for (const char *name : bad) {
        SCOPED_TRACE(name);
        // Reports are cleared for each name so that the count of one below belongs to this name
        // alone.
        headless::clear();
        a_module *module = create_game_module("evil");
        std::string text = std::string("(game-module (filename \"") + name + "\"))";
        interp_form(module, form(text.c_str()));
        EXPECT_EQ(module->filename, nullptr);
        ASSERT_EQ(texts().size(), 1u);
        // Searching backwards from position 0 can match at the very start only, so this is a test
        // for a prefix.
        EXPECT_EQ(texts()[0].rfind("evil:1: File name `", 0), 0u);
        EXPECT_NE(texts()[0].find("' is not a plain file name, ignoring"),
                  std::string::npos);
    }
}

TEST_F(GameModuleForm, TheBaseModuleIsReadRightAfterTheForm)
{
    pelko_test::TempDir dir;
    dir.chdir_into();
    dir.write("basic.g", "(unit-type first)\n");
    use_library(dir.path());
    // The base module is read when the game-module form ends and before the next form, so the type
    // from basic.g gets index 0 and the one defined here gets index 1.
    read_text_module("derived",
                     "(game-module \"derived\" (base-module \"basic\"))\n"
                     "(unit-type second)\n");
    ASSERT_EQ(numutypes, 2);
    EXPECT_STREQ(u_type_name(0), "first");
    EXPECT_STREQ(u_type_name(1), "second");
    a_module *derived = find_game_module("derived");
    ASSERT_NE(derived, nullptr);
    // The base module is linked in the same list that include forms use.
    ASSERT_NE(derived->includes, nullptr);
    EXPECT_STREQ(derived->includes->name, "basic");
    EXPECT_TRUE(texts().empty());
}

// Include

class IncludeForm : public ReadTest {};

TEST_F(IncludeForm, LoadsOnceAndAppliesItsSettingsEachTime)
{
    pelko_test::TempDir dir;
    dir.chdir_into();
    dir.write("extra.g",
              "(game-module \"extra\"\n"
              "  (variants (see-all false)\n"
              "            (long \"Long\" 0 (1 (set last-turn 77)))))\n"
              "(unit-type scout)\n");
    use_library(dir.path());
    a_module *main = create_game_module("main");
    // The module is loaded first, which declares its variants, and then the settings are applied.
    // Setting long to 1 picks the clause headed by 1, which sets the last turn to 77; its default
    // of 0 has no clause.
    interp_form(main, form("(include extra (see-all 1) (long 1))"));
    EXPECT_EQ(numutypes, 1);
    EXPECT_EQ(g_see_all(), 1);
    EXPECT_EQ(g_last_turn(), 77);
    a_module *extra = find_game_module("extra");
    ASSERT_NE(extra, nullptr);
    EXPECT_TRUE(extra->loaded);
    EXPECT_EQ(main->includes, extra);
    // The design is checked after the whole load, not here.
    EXPECT_EQ(canaddutype, 1);
    EXPECT_EQ(canaddttype, 1);
    EXPECT_EQ(canaddmtype, 1);
    EXPECT_EQ(canaddatype, 1);
    // Including it again reads nothing but applies the settings again.
    interp_form(main, form("(include \"extra\" (see-all 0))"));
    EXPECT_EQ(numutypes, 1);
    EXPECT_EQ(g_see_all(), 0);
    EXPECT_EQ(main->includes, extra);
    // The list still has a single entry, so a repeated include does not link the module twice.
    EXPECT_EQ(main->includes->next_include, nullptr);
    EXPECT_TRUE(texts().empty());
}

TEST_F(IncludeForm, MissingModulesAndBadNames)
{
    pelko_test::TempDir dir;
    dir.chdir_into();
    use_library(dir.path());
    a_module *main = create_game_module("main");
    interp_form(main, form("(include nowhere (see-all 1))"));
    // When the module cannot be found its settings are dropped as well, and no report is made.
    EXPECT_EQ(g_see_all(), 0);
    EXPECT_TRUE(texts().empty());
    interp_form(main, form("(include 5)"));
    interp_form(main, form("(include (a b))"));
    std::vector<std::string> expected = {
        "main:1: syntax error in `5' - included module name not a string or "
        "symbol",
        "main:1: syntax error in `(a b)' - included module name not a string "
        "or symbol",
    };
    EXPECT_EQ(texts(), expected);
    // A path is no module name: it is not looked for.
    dir.write("sub.g", "(unit-type hidden)\n");
    headless::clear();
    interp_form(main, form("(include \"./sub\")"));
    EXPECT_EQ(numutypes, 0);
}

// Variants

class VariantBuilding : public ReadTest {};

TEST_F(VariantBuilding, DisplayNamesHelpDefaultsAndClauses)
{
    // An entry is a bare symbol or a list: an optional display name, the id, an optional help
    // string, an optional default and then the clauses.
    a_variant *v = interp_variants(form(
        "((\"Big Map\" world-size \"Choose the size\" (80 40))"
        " see-all"
        " (\"My see\" world-seen)"
        " (long \"Long game\" 1 (1 (set last-turn 200)) (0 (print 0)))"
        " (extra (1 (print 1)))"
        " (sequential true))"));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v[0].id, intern_symbol("world-size"));
    EXPECT_STREQ(v[0].name, "Big Map");
    EXPECT_STREQ(v[0].help, "Choose the size");
    EXPECT_EQ(v[0].newvalues[0], 80);
    EXPECT_EQ(v[0].newvalues[1], 40);
    // The default gives just two values, 80 and 40, so the third is filled in with 360.
    EXPECT_EQ(v[0].newvalues[2], 360);
    EXPECT_FALSE(v[0].hasintvalue);

    EXPECT_STREQ(v[1].name, "See All");
    EXPECT_STREQ(v[1].help, "If set, everything in the game is seen all the time.");
    EXPECT_EQ(v[1].dflt, lispnil);
    EXPECT_EQ(v[1].cases, lispnil);

    EXPECT_STREQ(v[2].name, "My see");
    EXPECT_STREQ(v[2].help, "If set, world's terrain will be seen at start of game.");

    // This id is not a standard variant, so without a display name the symbol's own name is shown.
    EXPECT_STREQ(v[3].name, "long");
    EXPECT_STREQ(v[3].help, "Long game");
    EXPECT_TRUE(v[3].hasintvalue);
    EXPECT_EQ(v[3].intvalue, 1);
    // An integer default is kept twice, as intvalue and as the first of the new values.
    EXPECT_EQ(v[3].newvalues[0], 1);
    EXPECT_EQ(length(v[3].cases), 2);

    // A list where the default would be is the first clause.
    EXPECT_STREQ(v[4].help, "(No help is available.)");
    EXPECT_EQ(v[4].dflt, lispnil);
    EXPECT_FALSE(v[4].hasintvalue);
    EXPECT_TRUE(equal(v[4].cases, form("((1 (print 1)))")));

    // Defaults are evaluated.
    EXPECT_STREQ(v[5].name, "Sequential Play");
    EXPECT_EQ(v[5].intvalue, 1);

    // Six entries were given, so the closing entry with the nil id is the seventh.
    EXPECT_EQ(v[6].id, lispnil);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i].range, lispnil);
        EXPECT_FALSE(v[i].used);
    }
    EXPECT_TRUE(texts().empty());
}

TEST_F(VariantBuilding, ListDefaultsOfWorldSizeAndRealTime)
{
    a_variant *v = interp_variants(form(
        "((world-size ()) (world-size (50 25 100)) (real-time (10 20))"
        " (real-time ()) world-size)"));
    ASSERT_NE(v, nullptr);
    // An empty or absent default gives 60, 30, 360 for world-size and zeros for real-time. A
    // partial list keeps what it has: (10 20) becomes 10, 20, 0.
    int expected[5][3] = {
        {60, 30, 360}, {50, 25, 100}, {10, 20, 0}, {0, 0, 0}, {60, 30, 360}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v[i].newvalues[0], expected[i][0]);
        EXPECT_EQ(v[i].newvalues[1], expected[i][1]);
        EXPECT_EQ(v[i].newvalues[2], expected[i][2]);
        // For these two ids a list after the id is the default value. For other ids, such as extra
        // in the test above, it would be the first clause.
        EXPECT_EQ(v[i].cases, lispnil);
    }
    EXPECT_STREQ(v[0].name, "world-size");
    EXPECT_EQ(v[5].id, lispnil);
}

TEST_F(VariantBuilding, BadEntriesAreDroppedWithTheirPosition)
{
    // Positions count from 0 over the list as written, dropped entries included: 5 is #1, the two
    // lists are #2 and #3, economy is #4 and the last string is #5.
    a_variant *v = interp_variants(
        form("(see-all 5 (\"x\" 7) (\"only name\") economy \"str\")"));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v[0].id, intern_symbol("see-all"));
    // Dropped entries leave no gap: economy stood at position 4 but follows see-all directly in
    // the array.
    EXPECT_EQ(v[1].id, intern_symbol("economy"));
    EXPECT_STREQ(v[1].name, "Economy");
    EXPECT_EQ(v[2].id, lispnil);
    std::vector<std::string> expected = {
        "bad variant (#1), ignoring",
        "variant with no symbol (#2), ignoring",
        "variant with no symbol (#3), ignoring",
        "bad variant (#5), ignoring",
    };
    EXPECT_EQ(texts(), expected);
    // An empty list gives a null pointer and not an array holding just the closing entry, so
    // callers have to check for null before they walk it.
    EXPECT_EQ(interp_variants(lispnil), nullptr);
}

TEST_F(VariantBuilding, StandardVariantsCompleteOnlyDeclaredEntries)
{
    // What the entry states wins, and the standard table fills in the rest: people keeps its own
    // help, economy its own display name, and supply takes both from the table.
    a_variant *v = interp_variants(form(
        "((people \"People help\") (supply) (\"Money\" economy))"));
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v[0].name, "People");
    EXPECT_STREQ(v[0].help, "People help");
    EXPECT_STREQ(v[1].name, "Supply System");
    EXPECT_STREQ(v[1].help, "If set, supply system code is enabled.");
    EXPECT_STREQ(v[2].name, "Money");
    EXPECT_STREQ(v[2].help, "If set, economy code is enabled.");
    EXPECT_EQ(v[3].id, lispnil);
}

class FixtureModule : public ReadTest {};

// Unlike the tests above, this one reads a module from the test data, so the line numbers in the
// reports come from the reader. Adding lines near the top of that module shifts the locations
// expected below.
TEST_F(FixtureModule, EveryHeadOfTheDispatchModule)
{
    pelko_test::TempDir dir;
    dir.chdir_into();
    use_library(std::string(PELKO_TEST_DATA_DIR) + "/lib");
    a_module *module = get_game_module("dispatch");
    load_game_module(module, 1);
    EXPECT_TRUE(module->loaded);
    EXPECT_STREQ(module->title, "Dispatch");
    ASSERT_NE(module->variants, nullptr);
    EXPECT_STREQ(module->variants[0].name, "See All");
    EXPECT_EQ(numutypes, 1);
    EXPECT_EQ(nummtypes, 1);
    EXPECT_EQ(numttypes, 1);
    EXPECT_EQ(numatypes, 1);
    EXPECT_EQ(u_speed(0), 2);
    EXPECT_EQ(ut_mp_to_enter(0, 0), 3);
    EXPECT_EQ(g_last_turn(), 42);
    EXPECT_FALSE(boundp(intern_symbol("answer")));
    EXPECT_EQ(length(side_defaults), 1);
    a_module *options = find_game_module("options");
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->loaded);
    EXPECT_EQ(module->includes, options);
    // Every other head was taken by its reader: only these are useless.
    // The world and area forms were read for real.
    EXPECT_EQ(world.circumference, 100);
    EXPECT_EQ(area.width, 10);
    EXPECT_EQ(area.height, 10);
    ASSERT_EQ(headless::printed_forms().size(), 2u);
    EXPECT_EQ(headless::printed_forms()[0]->v.num, 7);
    EXPECT_EQ(headless::printed_forms()[1]->v.num, 8);
    // The first form spans two lines and is reported with a range; the second fits on one line.
    std::vector<std::string> expected_warnings = {
        "dispatch:44-45: A useless form: (frobnicate 2)",
        "dispatch:46: A useless form: (frobnicate 3)",
    };
    EXPECT_EQ(texts(), expected_warnings);
    // After a full load the module stays the current one.
    EXPECT_EQ(curmodule, module);
}

}  // namespace
