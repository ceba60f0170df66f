// The check of a loaded design: its init errors (each ends the program with
// status 1) and warnings, its repetition, and the design values derived
// from it when the game is launched.
#include <gtest/gtest.h>


#include <cstdio>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "headless/frontend.h"
#include "tests/gdl/module_support.h"
#include "tests/support/child.h"
#include "tests/support/engine.h"
#include "tests/support/tempdir.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

using Texts = std::vector<std::string>;

std::string fixture_lib() { return std::string(PELKO_TEST_DATA_DIR) + "/lib"; }

// A fresh engine with the named fixture module loaded, without a report,
// and then the text read over it (the reader warns of values out of
// their bounds but keeps them); the front end's record starts empty.
void load(const char *module, const std::string &text = "")
{
    modtest::init_engine(fixture_lib());
    warnings_logged = 0;
    if (module != nullptr) {
        a_module *m = modtest::load_main_module(module);
        ASSERT_TRUE(m->loaded) << module;
        EXPECT_EQ(modtest::joined_reports(), "");
    }
    if (!text.empty())
        modtest::read_text("changes", text);
    headless::clear();
}

// The check with init errors thrown; the text of the error, or "" when the
// check finished.
std::string checked()
{
    headless::throw_init_errors(true);
    try {
        check_game_validity();
    } catch (const headless::init_error_end &end) {
        headless::throw_init_errors(false);
        return end.text;
    }
    headless::throw_init_errors(false);
    return "";
}

struct ErrorCase {
    const char *module;  // null: none but the text
    const char *text;
    const char *error;
};

// Every design error of the check; where several faults are present the
// first in the check's order is the one reported.
const ErrorCase error_cases[] = {
    {nullptr, "(terrain-type plains)", "no unit types have been defined"},
    {nullptr, "(unit-type walker)", "no terrain types have been defined"},
    {nullptr, "(material-type food)", "no unit types have been defined"},
    {"sound", "(add infantry available 0)", "unit type 0 must always be available"},
    {"sound", "(add fort available 2)", "unit type 1 must always be available"},
    {"sound", "(add infantry cp -1)", "unit type 0 has nonpositive cp"},
    {"sound", "(add fort hp-max 0)", "unit type 1 has nonpositive hp"},
    {"sound", "(add fort parts-max 0)", "unit type 1 has nonpositive part count."},
    {"sound", "(add fort parts-max 4)", "unit type 1 hp not a multiple of its parts."},
    {"bad-parts", "", "unit type 0 hp not a multiple of its parts."},
    {"sound", "(add infantry wrecked-type infantry)", "unit type 0 wrecks to same type."},
    // Types in index order, each type's checks in the order above.
    {"sound", "(add fort available 0) (add infantry wrecked-type infantry)",
     "unit type 0 wrecks to same type."},
    {"sound", "(add infantry hp-max 0) (add infantry available 0)",
     "unit type 0 must always be available"},
    {"no-cells", "", "no terrain type has been allowed for cells"},
    // The unit types come before the terrain's subtypes.
    {"no-cells", "(add walker cp -5)", "unit type 0 has nonpositive cp"},
    // Two types of one kind with one name, by definition or by a "name"
    // property; unit types by their internal names.
    {nullptr, "(unit-type walker) (unit-type boat) (unit-type walker) (terrain-type plains)",
     "unit types 0 and 2 are both named \"walker\""},
    {nullptr, "(unit-type walker) (unit-type boat (name-internal \"walker\")) (terrain-type plains)",
     "unit types 0 and 1 are both named \"walker\""},
    // A unit type's display name takes the symbol of an earlier type's name.
    {nullptr, "(unit-type walker) (unit-type boat (name \"walker\")) (terrain-type plains)",
     "unit types 0 and 1 are both named \"walker\""},
    {nullptr, "(unit-type walker) (terrain-type plains) (material-type food) (material-type food)",
     "material types 0 and 1 are both named \"food\""},
    {nullptr, "(unit-type walker) (terrain-type plains) (terrain-type sea) (terrain-type plains)",
     "terrain types 0 and 2 are both named \"plains\""},
    {nullptr, "(unit-type walker) (terrain-type plains) (terrain-type sea (name \"plains\"))",
     "terrain types 0 and 1 are both named \"plains\""},
    {nullptr, "(unit-type walker) (terrain-type plains) (advance-type wheel) (advance-type fire)"
              " (advance-type wheel)",
     "advance types 0 and 2 are both named \"wheel\""},
    // Of several pairs, the one whose first type comes first, with the
    // next type of its name.
    {nullptr, "(unit-type walker) (terrain-type sea) (terrain-type plains) (terrain-type plains)"
              " (terrain-type sea) (terrain-type sea)",
     "terrain types 0 and 3 are both named \"sea\""},
    // The kinds in order, before the unit types' own checks.
    {nullptr, "(unit-type walker (cp -1)) (terrain-type plains) (terrain-type plains)"
              " (advance-type wheel) (advance-type wheel) (material-type food) (material-type food)"
              " (unit-type walker)",
     "unit types 0 and 1 are both named \"walker\""},
    {nullptr, "(unit-type walker (cp -1)) (terrain-type plains) (terrain-type plains)"
              " (advance-type wheel) (advance-type wheel) (material-type food) (material-type food)",
     "material types 0 and 1 are both named \"food\""},
    {nullptr, "(unit-type walker (cp -1)) (terrain-type plains) (terrain-type plains)"
              " (advance-type wheel) (advance-type wheel)",
     "terrain types 0 and 1 are both named \"plains\""},
    {nullptr, "(unit-type walker (cp -1)) (terrain-type plains) (advance-type wheel) (advance-type wheel)",
     "advance types 0 and 1 are both named \"wheel\""},
};

TEST(ValidityErrors, EachErrorStopsTheCheck)
{
    for (const ErrorCase &c : error_cases) {
        SCOPED_TRACE(std::string(c.module ? c.module : "") + " " + c.text);
        reset_engine();
        load(c.module, c.text);
        EXPECT_EQ(checked(), c.error);
        ASSERT_FALSE(headless::reports().empty());
        EXPECT_EQ(headless::reports().back().kind, headless::ReportKind::InitError);
        EXPECT_EQ(headless::reports().back().text, c.error);
    }
}

// Each design error ends the program with status 1, the error logged.
TEST(ValidityErrors, EachErrorEndsTheProgram)
{
    for (const ErrorCase &c : error_cases) {
        SCOPED_TRACE(std::string(c.module ? c.module : "") + " " + c.text);
        pelko_test::ChildRun run = pelko_test::run_in_child([&c] {
            reset_engine();
            load(c.module, c.text);
            warnings_logged = 1;
            check_game_validity();
        });
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.warnings, std::string("INIT ERROR: ") + c.error + "\n");
    }
}

// A unit type whose "cp" is 0 is complete when made, and passes.
TEST(ValidityErrors, ZeroCpPasses)
{
    load("cp-zero");
    EXPECT_EQ(checked(), "");
    EXPECT_TRUE(headless::reports().empty()) << modtest::joined_reports();
}

// A display name that a later unit type takes as its name leaves each type
// its own name: the later definition binds it last, in the save as here.
TEST(ValidityErrors, ADisplayNameALaterTypeTakesPasses)
{
    load(nullptr, "(unit-type boat (name \"walker\")) (unit-type walker) (terrain-type plains)");
    EXPECT_EQ(checked(), "");
}

// The reader refuses a second unit with an id already in use, naming the
// unit that has it, and the program ends.
TEST(ValidityErrors, DuplicateUnitIdEndsTheProgram)
{
    const char *units = "(infantry 2 2 1 (# 7))\n(fort 3 2 1 (# 7))\n";
    std::string want;
    {
        load("sound");
        headless::throw_init_errors(true);
        try {
            modtest::read_text("units", units);
            ADD_FAILURE() << "no error";
        } catch (const headless::init_error_end &end) {
            want = "Id 7 already in use by " + std::string(unit_desig(find_unit(7)));
            EXPECT_EQ(end.text, want);
        }
        headless::throw_init_errors(false);
    }
    reset_engine();
    pelko_test::TempDir root;
    root.write("units.g", units);
    pelko_test::ChildRun run = pelko_test::run_in_child([&root] {
        load("sound");
        // The error goes to the error output as the console shows it.
        use_stdio = 1;
        warnings_logged = 1;
        add_library_path(root.path().c_str());
        load_game_module(get_game_module("units"), 1);
    });
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(want), std::string::npos) << run.err;
    EXPECT_EQ(run.warnings, "INIT ERROR: " + want + "\n");
}

// The doubtful settings are warnings, and the check goes on.
TEST(ValidityWarnings, DoubtfulSettings)
{
    struct Case {
        const char *text;
        Texts warnings;
    };
    const Case cases[] = {
        {"", {}},
        {"(set country-separation-min 10) (set country-separation-max 5)",
         {"country separations 10 to 5 screwed up"}},
        {"(set country-separation-min 10) (set country-separation-max 10)", {}},
        // A maximum below 0 means none.
        {"(set country-separation-min 10) (set country-separation-max -1)", {}},
        {"(set country-separation-min 0) (set country-separation-max 0)", {}},
        {"(set synthesis-methods '(make-rivers make-countries make-random-date))", {}},
        {"(set synthesis-methods '(make-rivers no-such-method 12 \"make-roads\" (make-roads)))",
         {"bad synthesis method `no-such-method', ignoring",
          "bad synthesis method `12', ignoring",
          "bad synthesis method `\"make-roads\"', ignoring",
          "bad synthesis method `(make-roads)', ignoring"}},
        {"(set synthesis-methods '())", {}},
        // Both kinds in the check's order.
        {"(set synthesis-methods '(bogus)) (set country-separation-min 3)"
         " (set country-separation-max 2)",
         {"country separations 3 to 2 screwed up", "bad synthesis method `bogus', ignoring"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        reset_engine();
        load("sound", c.text);
        EXPECT_EQ(checked(), "");
        EXPECT_EQ(modtest::report_texts(), c.warnings);
        for (const auto &report : headless::reports())
            EXPECT_EQ(report.kind, headless::ReportKind::InitWarning);
    }
}

// Types of different kinds may share a name, and so may unit types whose
// internal names differ.
TEST(ValidityWarnings, NamesSharedAcrossKindsPass)
{
    load(nullptr, "(unit-type walker (name \"man\")) (unit-type runner (name \"man\"))"
                  " (terrain-type plains) (terrain-type fort) (unit-type fort)"
                  " (material-type plains) (advance-type plains)");
    EXPECT_EQ(checked(), "");
    EXPECT_TRUE(headless::reports().empty()) << modtest::joined_reports();
}

// The design totals go to the debug output when debugging is on.
TEST(ValidityWarnings, DebugLines)
{
    struct Case {
        const char *module, *text;
        Texts lines;
    };
    const Case cases[] = {
        {nullptr, "(unit-type a (speed 0)) (unit-type b (acp-per-turn 1) (speed 0)) (advance-type wheel)"
                  " (advance-type fire) (terrain-type plains)",
         {"No movers have been defined.", "Finished checking game design.",
          "It defines 2 unit types, 0 material types, 1 terrain types, 2 advance types."}},
        {"sound", "", {"Finished checking game design.",
              "It defines 2 unit types, 1 material types, 3 terrain types, 0 advance types."}},
        {"sound", "(add u* acp-per-turn 0)",
         {"No actors have been defined.", "Finished checking game design.",
          "It defines 2 unit types, 1 material types, 3 terrain types, 0 advance types."}},
        {"sound", "(add u* speed 0)",
         {"No movers have been defined.", "Finished checking game design.",
          "It defines 2 unit types, 1 material types, 3 terrain types, 0 advance types."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        reset_engine();
        pelko_test::TempDir root;
        load(c.module, c.text);
        std::string path = root.file("debug.txt");
        dfp = fopen(path.c_str(), "w");
        ASSERT_NE(dfp, nullptr);
        Debug = 1;
        EXPECT_EQ(checked(), "");
        Debug = 0;
        fclose(dfp);
        dfp = nullptr;
        Texts lines = pelko_test::lines_of(pelko_test::read_file(path));
        // Only the check's own lines.
        Texts own;
        for (const std::string &line : lines)
            if (line.rfind("No ", 0) == 0 || line.rfind("Finished", 0) == 0
                || line.rfind("It defines", 0) == 0)
                own.push_back(line);
        EXPECT_EQ(own, c.lines);
    }
}

// The check closes every kind of type, for good.
TEST(Validity, TypeKindsClosed)
{
    load("sound");
    EXPECT_EQ(checked(), "");
    EXPECT_EQ(canaddutype, 0);
    EXPECT_EQ(canaddmtype, 0);
    EXPECT_EQ(canaddttype, 0);
    EXPECT_EQ(canaddatype, 0);
    // River is the one auxiliary type.
    EXPECT_EQ(numcelltypes, 2);
    EXPECT_EQ(numbordtypes, 1);
}

// Run again (after variants, or on a copy that downloads the module), the
// check changes nothing: placed units stay, read positions were used up,
// numbers only rise; only the design's own warnings come again.
TEST(Validity, SecondCheckChangesNothing)
{
    load("sound", R"(
(set country-separation-min 4)
(set country-separation-max 2)
(infantry 3 2 1 (# 1) (nb 5))
(infantry 5 2 1 (# 2) (in 9))
(infantry 6 3 2 (# 3))
(fort 2 2 2 (# 4) (nb 2))
(infantry 0 0 1 (# 5))
)");
    EXPECT_EQ(checked(), "");
    Texts first = modtest::report_texts();
    // Units newest first, then the design.
    EXPECT_EQ(first, (Texts{std::string(unit_desig(find_unit(5)))
                                + " is at offworld location, left there",
                            "Can't put " + std::string(unit_desig(find_unit(3)))
                                + " at 6,3 (deadly terrain)",
                            "could not find a transport id 9 for "
                                + std::string(unit_desig(find_unit(2))),
                            "country separations 4 to 2 screwed up"}));

    auto state = [] {
        std::string all;
        for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
            all += std::to_string(unit->id) + "@" + std::to_string(unit->x) + ","
                   + std::to_string(unit->y) + " prev " + std::to_string(unit->prevx) + ","
                   + std::to_string(unit->prevy) + " in "
                   + std::to_string(unit->transport ? unit->transport->id : 0) + " nb "
                   + std::to_string(unit->number) + " cp " + std::to_string(unit->cp) + " acp "
                   + std::to_string(unit->act ? unit->act->acp : -99) + "\n";
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            for (int u = 0; u < numutypes && side->next_numbers != nullptr; ++u)
                all += std::to_string(side->next_numbers[u]) + " ";
        all += "\n" + std::to_string(numutypes) + " " + std::to_string(numttypes) + " "
               + std::to_string(numcelltypes) + " " + std::to_string(max_zoc_range);
        return all;
    };
    std::string before = state();
    ASSERT_NE(find_unit(1)->x, -1);
    EXPECT_EQ(find_unit(1)->number, 5);
    EXPECT_GE(side_n(1)->next_numbers[0], 6);

    headless::clear();
    EXPECT_EQ(checked(), "");
    EXPECT_EQ(state(), before);
    // The transport named by id is looked for again; the off-world unit,
    // now incomplete, and the placed ones are left alone.
    EXPECT_EQ(modtest::report_texts(),
              (Texts{first[2], "country separations 4 to 2 screwed up"}));
}

// The largest zone-of-control range comes with the check: 0 when the
// table is not given (its default), else its largest entry.
TEST(DerivedGlobals, ZoneOfControlRange)
{
    struct Case {
        const char *text;
        int range;
    };
    const Case cases[] = {
        {"", 0},
        {"(table zoc-range (u* u* 1) (fort infantry 3))", 3},
        {"(table zoc-range (u* u* 2))", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        reset_engine();
        EXPECT_EQ(max_zoc_range, -1);
        load("sound", c.text);
        EXPECT_EQ(checked(), "");
        EXPECT_EQ(max_zoc_range, c.range);
    }
}

// The values the launch derives from the design.
TEST(DerivedGlobals, LaunchValues)
{
    struct Case {
        const char *text;
        int detonate_range;
        short auto_repair;
        std::vector<short> repaired, range;  // per unit type; empty: no arrays
        short auto_change;
    };
    const Case cases[] = {
        {"", -1, 0, {}, {}, 0},
        {"(table detonate-on-approach-range (fort infantry 3))", 3, 0, {}, {}, 0},
        {"(table detonate-on-approach-range (u* u* 0))", 0, 0, {}, {}, 0},
        {"(table auto-repair (fort infantry 2))", -1, 1, {1, 0}, {0, -1}, 0},
        {"(table auto-repair (fort infantry 2) (infantry infantry 1))"
         " (table auto-repair-range (fort infantry 4) (infantry infantry 1))",
         -1, 1, {1, 0}, {4, -1}, 0},
        // The largest range counts, not the last repairer's.
        {"(table auto-repair (fort infantry 2) (infantry infantry 1))"
         " (table auto-repair-range (fort infantry 1) (infantry infantry 4))",
         -1, 1, {1, 0}, {4, -1}, 0},
        // A range without repair counts for nothing.
        {"(table auto-repair (u* fort 1)) (table auto-repair-range (fort infantry 5))", -1, 1,
         {0, 1}, {-1, 0}, 0},
        {"(add infantry auto-upgrade-to fort)", -1, 0, {}, {}, 1},
        // Not a valid unit type.
        {"(add infantry auto-upgrade-to 2)", -1, 0, {}, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        reset_engine();
        load("sound", c.text);
        headless::clear();
        EXPECT_EQ(checked(), "");
        calculate_globals();
        EXPECT_EQ(max_detonate_on_approach_range, c.detonate_range);
        EXPECT_EQ(any_auto_repair, c.auto_repair);
        EXPECT_EQ(any_auto_change_types, c.auto_change);
        if (c.repaired.empty()) {
            EXPECT_EQ(will_be_auto_repaired, nullptr);
            EXPECT_EQ(auto_repair_range_max, nullptr);
            continue;
        }
        ASSERT_NE(will_be_auto_repaired, nullptr);
        ASSERT_NE(auto_repair_range_max, nullptr);
        EXPECT_EQ(std::vector<short>(will_be_auto_repaired, will_be_auto_repaired + numutypes),
                  c.repaired);
        EXPECT_EQ(std::vector<short>(auto_repair_range_max, auto_repair_range_max + numutypes),
                  c.range);
    }
}

// The automatic-repair arrays are made once: a second launch keeps them as
// they were, and the flag is never cleared.
TEST(DerivedGlobals, RepairArraysMadeOnce)
{
    load("sound", "(table auto-repair (fort infantry 2)) (table auto-repair-range (fort infantry 3))");
    EXPECT_EQ(checked(), "");
    calculate_globals();
    short *repaired = will_be_auto_repaired, *range = auto_repair_range_max;
    ASSERT_NE(repaired, nullptr);
    pelko_test::set_table("auto-repair", 0, 0, 0);
    pelko_test::set_table("auto-repair", 1, 0, 0);
    pelko_test::set_table("auto-repair", 1, 1, 5);
    calculate_globals();
    EXPECT_EQ(any_auto_repair, 1);
    EXPECT_EQ(will_be_auto_repaired, repaired);
    EXPECT_EQ(auto_repair_range_max, range);
    EXPECT_EQ(std::vector<short>(repaired, repaired + 2), (std::vector<short>{1, 0}));
    EXPECT_EQ(std::vector<short>(range, range + 2), (std::vector<short>{3, -1}));
    reset_engine();
    EXPECT_EQ(will_be_auto_repaired, nullptr);
    EXPECT_EQ(any_auto_repair, 0);
    EXPECT_EQ(max_detonate_on_approach_range, -1);
}

}  // namespace
