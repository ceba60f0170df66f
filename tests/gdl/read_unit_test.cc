// Tests of the unit forms (units, specs, actions, plans, tasks and goals)
// and of the scorekeeper, past-unit and history-event forms.
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "plans/plan.h"
#include "plans/task.h"
#include "rules/actions.h"
#include "tests/gdl/read_fixture.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"
#include "world/history.h"
#include "world/score.h"
#include "world/unit.h"

namespace {

using read_test::ReadTest;

// Three unit types (infantry acts and has opinions, base does neither),
// fuel, the independents and two sides.  Unit types stay open.
class UnitReadTest : public ReadTest {
  protected:
    // The types are added before init_sides and init_units, while types can still be added. Each
    // add_utype result indexes utypes, and the order of the calls fixes which slot of a per-type
    // list belongs to which type, so tests that index such lists rely on it.
    void SetUp() override
    {
        ReadTest::SetUp();
        infantry = add_utype("infantry");
        armor = add_utype("armor");
        base = add_utype("base");
        fuel = add_mtype("fuel");
        // The three budgets differ so that tests can tell a type's own value from one read in a
        // form: infantry starts with 4, armor with 2, and base with 0, which leaves it with no
        // action state at all.
        utypes[infantry].acp_per_turn = 4;
        utypes[infantry].opinion_min = -5;
        utypes[infantry].opinion_max = 5;
        utypes[armor].acp_per_turn = 2;
        utypes[base].acp_per_turn = 0;
        init_sides();
        // Creation order gives the side numbers used in the forms: the independents are 0, side1
        // is 1 and side2 is 2.
        indep = create_side();
        side1 = create_side();
        side2 = create_side();
        init_units();
        // Drops whatever the set-up reported, so that a test can compare texts() with an exact
        // list.
        headless::clear();
    }

    // Calls interp_unit directly, past the dispatch in interp_form. The result is null when the
    // form is skipped or is kept as a spec, so callers check it before reading fields.
    static a_unit *unit_from(const char *text) { return interp_unit(form(text)); }

    // Text of the reports that contain the piece.
    static bool reported(const std::string &piece)
    {
        // Matches a piece anywhere in a report, for cases where the full wording is not pinned
        // down.
        for (const auto &t : texts())
            if (t.find(piece) != std::string::npos)
                return true;
        return false;
    }

    int infantry = -1, armor = -1, base = -1, fuel = -1;
    a_side *indep = nullptr, *side1 = nullptr, *side2 = nullptr;
};

// A unit form makes an unplaced unit at its position, with offsets and the
// whole-world origin, on its side; the first unit closes unit types.
TEST_F(UnitReadTest, PositionSideAndHitPoints)
{
    // The stored position is the written one plus the offset minus the world origin: x is 3 + 10 -
    // 2 = 11 and y is 4 + 20 - 3 = 21.
    uxoffset = 10;
    uyoffset = 20;
    area.fullx = 2;
    area.fully = 3;
    a_unit *unit = unit_from("(infantry 3 4 1 (hp 2))");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->type, infantry);
    EXPECT_EQ(unit->prevx, 11);
    EXPECT_EQ(unit->prevy, 21);
    // The unit is not on the map yet, so x stays -1 and the position read from the form waits in
    // prevx and prevy.
    EXPECT_EQ(unit->x, -1);
    EXPECT_EQ(unit->side, side1);
    // The side element after the position sets the original side as well, since the form has no os
    // binding.
    EXPECT_EQ(unit->origside, side1);
    EXPECT_EQ(unit->hp, 2);
    EXPECT_EQ(unit->hp2, 2);
    // Making the unit has closed both kinds of type, materials as well as units.
    EXPECT_EQ(canaddutype, 0);
    EXPECT_EQ(canaddmtype, 0);
    EXPECT_TRUE(texts().empty());
}

// Once a unit exists, a late unit-type form is refused with its warning
// instead of growing the per-type arrays the unit was made with.
TEST_F(UnitReadTest, LateUnitTypeRefusedAfterTheFirstUnit)
{
    // The refusal depends on a unit already existing, so this one is made first and its success is
    // asserted.
    ASSERT_NE(unit_from("(infantry)"), nullptr);
    interp_form(nullptr, form("(unit-type late)"));
    EXPECT_EQ(numutypes, 3);
    EXPECT_EQ(texts().size(), 1u);
    EXPECT_EQ(utype_from_name("late"), -1);
}

// The unit defaults in force give side, original side, points, tooling
// and position offsets; the form's own values come after them.
TEST_F(UnitReadTest, UnitDefaultsApplied)
{
    // Side and original side differ here on purpose, which shows that the default original side is
    // not simply copied from the default side.
    interp_form(nullptr, form("(unit-defaults (s 2) (os 1) (cp 3) (hp 4) (cxp 5) (@ 10 20) (tp 0 7 0))"));
    a_unit *unit = unit_from("(infantry 1 1)");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->side, side2);
    EXPECT_EQ(unit->origside, side1);
    EXPECT_EQ(unit->cp, 3);
    EXPECT_EQ(unit->hp, 4);
    EXPECT_EQ(unit->hp2, 4);
    EXPECT_EQ(unit->cxp, 5);
    // The default offsets are added to the form's own position: 1 + 10 = 11 and 1 + 20 = 21.
    EXPECT_EQ(unit->prevx, 11);
    EXPECT_EQ(unit->prevy, 21);
    ASSERT_NE(unit->tooling, nullptr);
    EXPECT_EQ(unit->tooling[1], 7);
    // The defaults are still in force, but this form names side 1 by position and gives its own hp
    // and os, and each of the three replaces the default value.
    unit = unit_from("(armor 1 1 1 (hp 9) (os 2))");
    EXPECT_EQ(unit->side, side1);
    EXPECT_EQ(unit->origside, side2);
    EXPECT_EQ(unit->hp, 9);
    // After the reset a form with nothing but a position falls back to the independents, to no
    // offset, and to no tooling array at all.
    interp_form(nullptr, form("(unit-defaults reset)"));
    unit = unit_from("(armor 1 1)");
    EXPECT_EQ(unit->side, indep);
    EXPECT_EQ(unit->prevx, 1);
    EXPECT_EQ(unit->tooling, nullptr);
    EXPECT_TRUE(texts().empty());
}

// A spec is made into a unit under the defaults it was read with.
TEST_F(UnitReadTest, SpecMadeUnderItsOwnDefaults)
{
    // With unit creation off, interp_unit stores the form as a spec instead of making a unit.
    set_g_create_units(0);
    interp_form(nullptr, form("(unit-defaults (s 2))"));
    interp_unit(form("(infantry (nb 5))"));
    // The defaults are cleared before the unit is made, so side2 below can come only from the
    // defaults kept with the spec.
    interp_form(nullptr, form("(unit-defaults reset)"));
    set_g_create_units(1);
    // No unit has the number 5, so the head is looked up among the saved specs.
    a_unit *unit = unit_from("(5)");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->side, side2);
}

// With Debug on, each form read is traced.
TEST_F(UnitReadTest, DebugTrace)
{
    pelko_test::TempDir dir;
    std::string path = dir.file("debug.txt");
    FILE *fp = fopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    // The short type names are worked out (and traced) before the trace.
    shortest_unique_name(infantry);
    // The trace stream and the Debug flag are globals shared with other tests, so the old stream
    // is kept here and put back after the reads.
    FILE *saved = dfp;
    dfp = fp;
    Debug = 1;
    a_unit *unit = unit_from("(infantry 2 3)");
    interp_past_unit(form("(exu -2 infantry)"));
    interp_history_event(form("(evt 1 game-saved all)"));
    // In spec mode the trace has one line, about saving, in place of the "Reading" and "Got" pair
    // that a made unit gives.
    set_g_create_units(0);
    interp_unit(form("(armor)"));
    // Tracing is turned off and the stream restored before fclose, so nothing can write to a
    // closed file. It also keeps later calls, such as unit_desig below, out of the trace that is
    // compared.
    Debug = 0;
    dfp = saved;
    fclose(fp);
    std::string want = std::string("Reading a unit from (infantry 2 3)\n  Got ") + unit_desig(unit)
                       + "\nReading a past unit from (exu -2 infantry)\n"
                         "Reading a hist event from (evt 1 game-saved all)\n"
                         "Saving the unit spec (armor)\n";
    EXPECT_EQ(pelko_test::read_file(path), want);
}

// Dispatch: "unit" hands over the rest, a type name the whole form.
TEST_F(UnitReadTest, TopLevelFormsReachTheReader)
{
    // Here 1 and 2 are the position and the last 2 is the side, the same layout as when the type
    // name heads the form.
    interp_form(nullptr, form("(unit armor 1 2 2)"));
    interp_form(nullptr, form("(infantry 5 6)"));
    // New units go to the front of unitlist, so the infantry read second comes first and the armor
    // follows it.
    ASSERT_NE(unitlist, nullptr);
    EXPECT_EQ(unitlist->type, infantry);
    EXPECT_EQ(unitlist->prevx, 5);
    ASSERT_NE(unitlist->unitlist_next, nullptr);
    EXPECT_EQ(unitlist->unitlist_next->type, armor);
    EXPECT_EQ(unitlist->unitlist_next->side, side2);
}

// Spec mode keeps the form; a later form naming the spec's number makes
// the unit from it and then applies its own bindings.
TEST_F(UnitReadTest, SpecsKeptAndUnitsMadeFromThem)
{
    set_g_create_units(0);
    a_obj *spec = form("(infantry 3 4 (nb 3))");
    // Null is the normal result in spec mode, not a sign of failure; the form is found in
    // unit_specs instead.
    EXPECT_EQ(interp_unit(spec), nullptr);
    EXPECT_EQ(unitlist, nullptr);
    ASSERT_EQ(length(unit_specs), 1);
    // This compares pointers: the entry holds the very form that was read, not a copy. The form is
    // the first element of the entry, and the lookup by number returns the whole entry.
    EXPECT_EQ(car(car(unit_specs)), spec);
    EXPECT_EQ(find_unit_spec_by_number(3), car(unit_specs));
    // A failed lookup gives lispnil, not a null pointer.
    EXPECT_EQ(find_unit_spec_by_number(4), lispnil);
    set_g_create_units(1);
    // The 3 is a spec number, not a position. Type, number and x come from the spec, then (s 2)
    // from this form moves the unit to side 2.
    a_unit *unit = unit_from("(3 (s 2))");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->type, infantry);
    EXPECT_EQ(unit->number, 3);
    EXPECT_EQ(unit->prevx, 3);
    EXPECT_EQ(unit->side, side2);
    EXPECT_EQ(find_unit_by_number(3), unit);
    EXPECT_TRUE(texts().empty());
}

// A spec can be found by name whether its n binding holds a string or a bare symbol, and the
// search passes over specs with other names.
TEST_F(UnitReadTest, SpecsByName)
{
    set_g_create_units(0);
    interp_unit(form("(armor (n \"Rex\"))"));
    interp_unit(form("(infantry (n Bob))"));
    set_g_create_units(1);
    a_unit *unit = unit_from("(\"Bob\" (cp 5))");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->type, infantry);
    EXPECT_STREQ(unit->name, "Bob");
    EXPECT_EQ(unit->cp, 5);
    // The unit now exists: the next form finds it, not the spec.
    EXPECT_EQ(unit_from("(\"Bob\" (cxp 2))"), unit);
    EXPECT_EQ(unit->cxp, 2);
    // The warning speaks of a unit spec because specs have been saved. With none saved, the same
    // kind of head is reported as naming no unit.
    EXPECT_EQ(unit_from("(\"Nobody\")"), nullptr);
    EXPECT_EQ(texts(), std::vector<std::string>{
                           "No unit spec named \"Nobody\", skipping the form"});
}

// The spec search stops at a binding not headed by a symbol.
TEST_F(UnitReadTest, SpecSearchStopsAtAMalformedBinding)
{
    set_g_create_units(0);
    // The single 5 sets only x, and this spec is stored ahead of the malformed one.
    interp_unit(form("(armor 5 (nb 4))"));
    interp_unit(form("(infantry (\"n\" 1) (nb 3))"));
    set_g_create_units(1);
    // The search passes the armor spec, whose number is 4, then meets (\"n\" 1) in the infantry
    // spec. It reports that binding and gives up there, so the (nb 3) behind it is not seen.
    EXPECT_EQ(unit_from("(3)"), nullptr);
    // The armor spec is reached before the malformed one, so this search succeeds and adds no
    // further syntax warning to the two expected below.
    a_unit *unit = unit_from("(4)");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->type, armor);
    EXPECT_EQ(unit->prevx, 5);
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "syntax error in `(\"n\" 1)' - property binding",
                           "No unit spec numbered 3, skipping the form"}));
}

// A spec whose form names itself cannot make a unit.
TEST_F(UnitReadTest, SpecNamingItselfFails)
{
    set_g_create_units(0);
    // The head of the spec is itself the number 7, so making the unit would first need a unit
    // numbered 7, which does not exist.
    interp_unit(form("(7 (nb 7))"));
    set_g_create_units(1);
    EXPECT_EQ(unit_from("(7)"), nullptr);
    EXPECT_EQ(unitlist, nullptr);
    ASSERT_FALSE(texts().empty());
    // Only the last report is checked; others may come before it while the nested form is tried.
    EXPECT_EQ(texts().back(), "Failed to create unit from saved spec");
}

// Forms that name no unit are skipped whole, each with its warning.
TEST_F(UnitReadTest, HeadsThatNameNoUnit)
{
    struct row {
        const char *text;
        const char *warning;
    };
    // One row for each kind of head: an unknown symbol, an unknown name, an unknown number, and a
    // list, which cannot be a head at all. No specs are saved, so the name and number rows speak
    // of units.
    const row rows[] = {
        {"(zzz 1 2)", "\"zzz\" not a known unit type, skipping the form"},
        {"(\"Ghost\")", "No unit named \"Ghost\", skipping the form"},
        {"(12 (hp 1))", "No unit numbered 12, skipping the form"},
        {"((1 2) (hp 1))",
         "Unit form head `(1 2)' is not a type, name or number, skipping the form"},
    };
    for (const row &r : rows) {
        headless::clear();
        EXPECT_EQ(unit_from(r.text), nullptr) << r.text;
        EXPECT_EQ(texts(), std::vector<std::string>{r.warning}) << r.text;
    }
    // Checked after the loop, so it covers the rows together: none of them left a half-made unit
    // in the list.
    EXPECT_EQ(unitlist, nullptr);
}

// A form whose head names an existing unit changes that unit in place. Its stocks start again from
// zero unless the form gives them, while fields such as morale change only when bound.
TEST_F(UnitReadTest, NamedUnitChangedAndStocksReset)
{
    a_unit *unit = unit_from("(infantry (n \"Bob\") (m 7))");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->supply[fuel], 7);
    EXPECT_EQ(unit_from("(\"Bob\" (mo 3))"), unit);
    EXPECT_EQ(unit->morale, 3);
    // The form above has no m binding, so the 7 is lost and not kept.
    EXPECT_EQ(unit->supply[fuel], 0);
    EXPECT_EQ(unit_from("(\"Bob\" (m 9))"), unit);
    EXPECT_EQ(unit->supply[fuel], 9);
}

// One row per keyword: the binding and what the unit must then hold.
TEST_F(UnitReadTest, EveryKeywordReachesItsField)
{
    using getter = std::function<int64_t(const a_unit *)>;
    // The getter packs what it reads into one 64-bit number, so a single column can check several
    // fields, names and pointers alike.
    struct row {
        const char *binding;
        getter get;
        int64_t expected;
    };
    // Where a keyword fills more than one field the getter weights them: (@ 7 8) gives 7 * 100 + 8
    // = 708, and the opinions 3 and -2 give 3 * 10 - 2 = 28, which also checks the sign. Values
    // such as 70000 and 100001 do not fit in 16 bits, so a narrowed field would fail its row.
    const row rows[] = {
        {"(# 4000)", [](const a_unit *u) { return u->id; }, 4000},
        {"(@ 7 8)", [](const a_unit *u) { return u->prevx * 100 + u->prevy; }, 708},
        {"(a (move 1 2 3))", [](const a_unit *u) { return u->act->nextaction.type; }, ACTION_MOVE},
        {"(acp 3)", [](const a_unit *u) { return u->act->acp; }, 3},
        {"(acp0 2)", [](const a_unit *u) { return u->act->initacp; }, 2},
        {"(am 5)", [](const a_unit *u) { return u->act->actualmoves; }, 5},
        {"(appear 9 1 2)",
         [](const a_unit *u) {
             // For (appear 9 1 2) this gives 9 * 100 + 1 * 10 + 2 = 912, so swapped offsets would
             // show up as 921.
             return u->extras->appear * 100 + u->extras->appear_dx * 10 + u->extras->appear_dy;
         },
         912},
        {"(cp 6)", [](const a_unit *u) { return u->cp; }, 6},
        {"(creation-id 100000)", [](const a_unit *u) { return u->creation_id; }, 100000},
        {"(cxp 7)", [](const a_unit *u) { return u->cxp; }, 7},
        {"(disappear 30)", [](const a_unit *u) { return u->extras->disappear; }, 30},
        {"(hp 9)", [](const a_unit *u) { return u->hp * 100 + u->hp2; }, 909},
        {"(in 12)", [](const a_unit *u) { return c_number(u->transport_spec); }, 12},
        {"(m 11)", [](const a_unit *u) { return u->supply[0]; }, 11},
        {"(mo 12)", [](const a_unit *u) { return u->morale; }, 12},
        {"(n Zed)", [](const a_unit *u) { return int64_t{strcmp(u->name, "Zed") == 0}; }, 1},
        {"(nb 70000)", [](const a_unit *u) { return u->number; }, 70000},
        {"(opinions 0 3 -2)", [](const a_unit *u) { return u->opinions[1] * 10 + u->opinions[2]; }, 28},
        {"(os 2)", [](const a_unit *u) { return side_number(u->origside); }, 2},
        {"(plan Offensive 4)", [](const a_unit *u) { return u->plan->type * 10 + u->plan->creation_turn; },
         PLAN_OFFENSIVE * 10 + 4},
        {"(point-value 13)", [](const a_unit *u) { return u->extras->point_value; }, 13},
        {"(priority 14)", [](const a_unit *u) { return u->extras->priority; }, 14},
        {"(s 1)", [](const a_unit *u) { return side_number(u->side); }, 1},
        {"(sides 1 2)", [](const a_unit *u) { return length(u->extras->sides); }, 2},
        {"(size 15)", [](const a_unit *u) { return u->size; }, 15},
        {"(reach 16)", [](const a_unit *u) { return u->reach; }, 16},
        {"(usedcells 17)", [](const a_unit *u) { return u->usedcells; }, 17},
        {"(maxcells 18)", [](const a_unit *u) { return u->maxcells; }, 18},
        {"(curadv 19)", [](const a_unit *u) { return u->curadvance; }, 19},
        {"(popul 100001)", [](const a_unit *u) { return u->population; }, 100001},
        {"(prod 20)", [](const a_unit *u) { return u->production[0]; }, 20},
        {"(autobuild 21)", [](const a_unit *u) { return u->autobuild; }, 21},
        {"(autoresearch 22)", [](const a_unit *u) { return u->autoresearch; }, 22},
        {"(autoplan 23)", [](const a_unit *u) { return u->autoplan; }, 23},
        {"(cpstash 24)", [](const a_unit *u) { return u->cp_stash; }, 24},
        {"(sym hq)", [](const a_unit *u) { return int64_t{strcmp(c_string(u->extras->sym), "hq") == 0}; }, 1},
        {"(tp 0 25 0)", [](const a_unit *u) { return u->tooling[1]; }, 25},
        {"(trk 6)", [](const a_unit *u) { return u->tracking; }, 6},
        {"(z 26)", [](const a_unit *u) { return u->z; }, 26},
    };
    // Each row makes a new infantry unit, a type that can act and hold opinions, so that no
    // keyword is refused because of the type. Units of earlier rows stay alive, and the rows must
    // not reuse an id.
    for (const row &r : rows) {
        headless::clear();
        std::string text = std::string("(infantry ") + r.binding + ")";
        a_unit *unit = unit_from(text.c_str());
        ASSERT_NE(unit, nullptr) << text;
        EXPECT_EQ(r.get(unit), r.expected) << text;
        EXPECT_TRUE(texts().empty()) << text << ": " << (texts().empty() ? "" : texts()[0]);
    }
}

// Simple values: extra elements warn, non-numbers read as 0 silently,
// unknown keywords warn and are followed by the extra-junk test.
TEST_F(UnitReadTest, SimpleValueDiagnostics)
{
    a_unit *unit = unit_from("(infantry (cp 5 6))");
    ASSERT_NE(unit, nullptr);
    // The first value is kept and only the extra one is dropped.
    EXPECT_EQ(unit->cp, 5);
    EXPECT_EQ(texts(), std::vector<std::string>{std::string("Extra junk in the cp property of ")
                                                + unit_desig(unit) + ", ignoring"});
    headless::clear();
    // The symbol x is not a number, yet there is no warning: hp simply becomes 0 in place of its
    // usual 1.
    unit = unit_from("(infantry (hp x))");
    EXPECT_EQ(unit->hp, 0);
    EXPECT_TRUE(texts().empty());
    // An unknown keyword goes through the same check for extra elements, so this one binding gives
    // two reports, in this order.
    unit = unit_from("(infantry (frob 1 2))");
    std::string desig = unit_desig(unit);
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "The unit form " + desig + " has no property named frob",
                           "Extra junk in the frob property of " + desig + ", ignoring"}));
}

// A malformed binding ends the form: no side, no id from later bindings.
TEST_F(UnitReadTest, BareNumberEndsTheForm)
{
    a_unit *unit = unit_from("(infantry (# 90) 7 (s 2) (hp 3))");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->side, indep);
    // The id binding stands before the malformed 7 and is still not used: the unit keeps an
    // automatic id.
    EXPECT_NE(unit->id, 90);
    // The bindings after the 7 are not read, so hp keeps its starting value of 1.
    EXPECT_EQ(unit->hp, 1);
    EXPECT_EQ(texts(), std::vector<std::string>{"syntax error in `7' - property binding"});
}

// A unit is found by the number its last number binding gave, and not by
// an earlier one, whether the form ends well or at a malformed binding;
// names given beside the numbers find the unit too.
TEST_F(UnitReadTest, NumbersFindTheUnitOnceItsFormIsRead)
{
    // The number changes from 5 to 7 within one form. Afterwards a lookup by 5 must find nothing,
    // which fails if the unit is still filed under its earlier number.
    a_unit *first = unit_from("(infantry (nb 5) (n \"Ada\") (nb 7) (hp 2))");
    // The bare 3 ends this form, so 11 stands and (nb 12) is not read. Unlike the id in the test
    // above, a number read before the malformed binding does count.
    a_unit *second = unit_from("(armor (n \"Bo\") (nb 11) 3 (nb 12))");
    a_unit *third = unit_from("(base (nb 21))");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(find_unit_by_number(5), nullptr);
    EXPECT_EQ(find_unit_by_number(7), first);
    EXPECT_EQ(first->number, 7);
    EXPECT_EQ(find_unit_by_name("Ada"), first);
    EXPECT_EQ(find_unit_by_number(11), second);
    EXPECT_EQ(find_unit_by_number(12), nullptr);
    EXPECT_EQ(find_unit_by_name("Bo"), second);
    EXPECT_EQ(find_unit_by_number(21), third);
}

// An explicit id moves the counter for automatic ids past itself. The highest id a unit can take
// is 2147483646, which leaves the counter at 2147483647, and from then on there are no automatic
// ids to give.
TEST_F(UnitReadTest, IdsRaiseTheNextIdAndStayInRange)
{
    a_unit *unit = unit_from("(infantry (# 57))");
    EXPECT_EQ(unit->id, 57);
    // 57 + 1, so the armor made next takes 58 with no id of its own.
    EXPECT_EQ(nextid, 58);
    EXPECT_EQ(find_unit(57), unit);
    a_unit *later = unit_from("(armor)");
    EXPECT_EQ(later->id, 58);
    int32_t before = later->id;
    // The id is ignored with a warning and the unit is still made, under the next automatic id.
    // One more than 2147483647 would not fit in 32 bits.
    a_unit *big = unit_from("(armor (# 2147483647))");
    EXPECT_NE(big->id, 2147483647);
    EXPECT_GT(big->id, before);
    EXPECT_EQ(texts(), std::vector<std::string>{"Unit id 2147483647 out of range, ignoring"});
    a_unit *top = unit_from("(armor (# 2147483646))");
    EXPECT_EQ(top->id, 2147483646);
    EXPECT_EQ(nextid, 2147483647);
    // No id is left: a form without an id of its own, or with one in use,
    // makes no unit, and the run is told once; a form with a free id of its
    // own still makes its unit.
    headless::clear();
    // Counted before the failing forms, so that the check further down shows that the single valid
    // form added exactly one unit.
    int32_t live = numliveunits;
    EXPECT_EQ(unit_from("(armor)"), nullptr);
    // With no automatic ids left, a form that repeats an id in use only fails with a warning.
    // While ids remain, the same repetition stops the program, as DuplicateIdStopsTheProgram
    // shows.
    EXPECT_EQ(unit_from("(infantry (# 57))"), nullptr);
    a_unit *own = unit_from("(infantry 2 (# 12) (hp 1))");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->id, 12);
    EXPECT_EQ(own->hp, 1);
    EXPECT_EQ(find_unit(12), own);
    EXPECT_EQ(find_unit(57), unit);
    EXPECT_EQ(unit_from("(armor (# 2147483647))"), nullptr);
    EXPECT_EQ(numliveunits, live + 1);
    // The unit with id 12 did not pull the counter back: an explicit id can raise it but not lower
    // it.
    EXPECT_EQ(nextid, 2147483647);
    // The first line comes from the first failure alone. Each of the three failing forms, the
    // armor, the reused 57 and the out-of-range id, then gives its own line.
    EXPECT_EQ(texts(), (std::vector<std::string>{"No more unit ids",
                                                 "Failed to create a unit, skipping the form",
                                                 "Failed to create a unit, skipping the form",
                                                 "Failed to create a unit, skipping the form"}));
}

// Two units must not share an id, because find_unit looks units up by it. A repeated id ends the
// process with exit code 1, and EXPECT_EXIT runs that call in a child process so the other tests
// go on.
TEST_F(UnitReadTest, DuplicateIdStopsTheProgram)
{
    unit_from("(infantry (# 57))");
    EXPECT_EXIT(unit_from("(armor (# 57))"), ::testing::ExitedWithCode(1), "");
}

// Side numbers that name no side leave the side alone.
TEST_F(UnitReadTest, SideNumbersThatNameNoSide)
{
    a_unit *unit = unit_from("(infantry (s 9))");
    EXPECT_EQ(unit->side, indep);
    EXPECT_EQ(unit->origside, indep);
    // The side element sets both sides to side2 first. The os binding then fails to name a side,
    // so the original side stays as the element left it.
    unit = unit_from("(infantry 1 1 2 (os 9))");
    EXPECT_EQ(unit->side, side2);
    EXPECT_EQ(unit->origside, side2);
    // With both bindings present each sets its own field, so the original side need not match the
    // side.
    unit = unit_from("(infantry (s 1) (os 2))");
    EXPECT_EQ(unit->side, side1);
    EXPECT_EQ(unit->origside, side2);
    EXPECT_EQ(texts(), (std::vector<std::string>{"No side numbered 9, ignoring",
                                                 "No side numbered 9, ignoring"}));
    // Side elements are evaluated: a symbol bound to a number names a side.
    headless::clear();
    // Binds the symbol two to 2 so that the forms below can use it where a side number is
    // expected, both as the positional element and inside an s binding.
    setq(intern_symbol("two"), new_number(2));
    unit = unit_from("(infantry 1 1 two)");
    EXPECT_EQ(unit->side, side2);
    unit = unit_from("(infantry (s two) (os 1))");
    EXPECT_EQ(unit->side, side2);
    EXPECT_EQ(unit->origside, side1);
    unit = unit_from("(infantry 1 1 9)");
    EXPECT_EQ(unit->side, indep);
    EXPECT_EQ(texts(), std::vector<std::string>{"No side numbered 9, ignoring"});
}

// The action state starts at the type's acp-per-turn; types that cannot
// act refuse each of its properties.
TEST_F(UnitReadTest, ActionState)
{
    // Only initacp is given, so acp keeps the 4 it got from the infantry type.
    a_unit *unit = unit_from("(infantry (acp0 2))");
    ASSERT_NE(unit->act, nullptr);
    EXPECT_EQ(unit->act->acp, 4);
    EXPECT_EQ(unit->act->initacp, 2);
    // The reverse case: acp is given, and initacp keeps the armor type's 2.
    unit = unit_from("(armor (acp 1))");
    EXPECT_EQ(unit->act->acp, 1);
    EXPECT_EQ(unit->act->initacp, 2);
    headless::clear();
    // The base type has no action state, so all four bindings are refused, one warning each. A
    // refusal does not end the form; the later bindings are still reached.
    unit = unit_from("(base (a (move 1 2 3)) (acp 1) (acp0 1) (am 1))");
    EXPECT_EQ(unit->act, nullptr);
    std::string d = unit_desig(unit);
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "Unit " + d + " cannot have action, ignoring attempt to set",
                           "Unit " + d + " cannot have acp, ignoring attempt to set",
                           "Unit " + d + " cannot have acp0, ignoring attempt to set",
                           "Unit " + d + " cannot have am, ignoring attempt to set"}));
}

// Opinions reach the entry of the highest side number; a type without an
// opinion range refuses them.
TEST_F(UnitReadTest, Opinions)
{
    a_unit *unit = unit_from("(infantry (opinions 1 2 3))");
    ASSERT_NE(unit->opinions, nullptr);
    EXPECT_EQ(unit->opinions[0], 1);
    // numsides does not count the independents, so it is 2 here and also the last valid index. The
    // array needs numsides + 1 entries.
    EXPECT_EQ(unit->opinions[numsides], 3);
    // Armor was given no opinion range in SetUp, so the array is not even allocated.
    unit = unit_from("(armor (opinions 1 2 3))");
    EXPECT_EQ(unit->opinions, nullptr);
    EXPECT_EQ(texts(), std::vector<std::string>{std::string("Unit ") + unit_desig(unit)
                                                + " cannot have opinions, ignoring attempt to set"});
}

// After the action's own arguments comes the actee. How many numbers are arguments depends on the
// type: move takes three, so the fourth number is the actee, while enter takes one, so in (enter
// 33 5 6) the actee is 5 and the 6 is dropped without a warning.
TEST_F(UnitReadTest, Actions)
{
    struct row {
        const char *text;
        int type;
        int32_t args[4];
        int32_t actee;
        const char *warning;
    };
    const row rows[] = {
        {"(move 10 12 0)", ACTION_MOVE, {10, 12, 0, 0}, 0, nullptr},
        {"(move 10 x 0)", ACTION_MOVE, {10, 0, 0, 0}, 0,
         "syntax error in `(move 10 x 0)' - action arg must be a number"},
        {"(move 10 12 0 57)", ACTION_MOVE, {10, 12, 0, 0}, 57, nullptr},
        {"(move 10)", ACTION_MOVE, {10, 0, 0, 0}, 0, nullptr},
        {"(enter 33 5 6)", ACTION_ENTER, {33, 0, 0, 0}, 5, nullptr},
        {"(no-such-action 1 2)", 0, {0, 0, 0, 0}, 0, nullptr},
    };
    for (const row &r : rows) {
        headless::clear();
        // Starts from zeros, so arguments that the form leaves out are expected as 0, as in (move
        // 10).
        a_action action{};
        interp_action(&action, form(r.text));
        EXPECT_EQ(action.type, r.type) << r.text;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(action.args[i], r.args[i]) << r.text << " arg " << i;
        EXPECT_EQ(action.actee, r.actee) << r.text;
        if (r.warning != nullptr)
            EXPECT_EQ(texts(), std::vector<std::string>{r.warning}) << r.text;
        else
            EXPECT_TRUE(texts().empty()) << r.text;
    }
}

// Each plan keyword is given a value that differs from what a new plan holds. New plans start with
// AI control and the supply alarm on, so those two are turned off here and the other flags are
// turned on.
TEST_F(UnitReadTest, PlanWithEveryKeyword)
{
    a_unit *unit = unit_from(
        "(infantry (plan Offensive 3 (ai-control false) (asleep true) (delayed 1)"
        " (final-turn 40) (formation 1 1 occupy 5) (goal 2 0 occupy 6)"
        " (initial-turn 2) (reserve true) (supply-alarm 0) (supply-is-low 1)"
        " (tasks (sentry 0 0 5)) (wait 1) (wait-transport 1) (tasks (sentry 1 2 8) (disband))))");
    ASSERT_NE(unit->plan, nullptr);
    const a_plan *p = unit->plan;
    EXPECT_EQ(p->type, PLAN_OFFENSIVE);
    EXPECT_EQ(p->creation_turn, 3);
    EXPECT_EQ(p->aicontrol, 0);
    EXPECT_EQ(p->asleep, 1);
    EXPECT_EQ(p->delayed, 1);
    EXPECT_EQ(p->final_turn, 40);
    ASSERT_NE(p->formation, nullptr);
    // The formation is written as a goal form: side, tf, goal type, then the arguments, so 5 is
    // its first argument.
    EXPECT_EQ(p->formation->type, GOAL_OCCUPY);
    EXPECT_EQ(p->formation->args[0], 5);
    ASSERT_NE(p->goal, nullptr);
    EXPECT_EQ(p->goal->side, side2);
    EXPECT_EQ(p->goal->tf, 0);
    EXPECT_EQ(p->initial_turn, 2);
    EXPECT_EQ(p->reserve, 1);
    EXPECT_EQ(p->supply_alarm, 0);
    EXPECT_EQ(p->supply_is_low, 1);
    // The wait keyword fills waitingfortasks, while wait-transport has a field of its own.
    EXPECT_EQ(p->waitingfortasks, 1);
    EXPECT_EQ(p->wait_transport, 1);
    // Only the second agenda is kept.
    ASSERT_NE(p->tasks, nullptr);
    EXPECT_EQ(p->tasks->type, TASK_SENTRY);
    // In (sentry 1 2 8) the 1 and 2 are the execution and retry counts, so the task's first
    // argument is 8. The tasks stay linked in the order they were written.
    EXPECT_EQ(p->tasks->args[0], 8);
    EXPECT_EQ(p->tasks->execnum, 1);
    EXPECT_EQ(p->tasks->retrynum, 2);
    ASSERT_NE(p->tasks->next, nullptr);
    EXPECT_EQ(p->tasks->next->type, TASK_DISBAND);
    EXPECT_EQ(p->tasks->next->next, nullptr);
    EXPECT_TRUE(texts().empty());
    // A second plan form fills the same plan.
    a_unit *named = unit_from("(infantry (n Pat) (plan Passive (asleep 1)))");
    a_plan *first = named->plan;
    EXPECT_EQ(first->aicontrol, 1);
    EXPECT_EQ(first->supply_alarm, 1);
    unit_from("(\"Pat\" (plan Defensive (reserve 1)))");
    // The plan object is reused, so pointers to it stay good. The second form changes the type and
    // sets reserve, and asleep keeps the 1 from the first form.
    EXPECT_EQ(named->plan, first);
    EXPECT_EQ(first->type, PLAN_DEFENSIVE);
    EXPECT_EQ(first->asleep, 1);
    EXPECT_EQ(first->reserve, 1);
}

// Shows how far each kind of mistake reaches: a bad plan type stops the bindings from being read,
// an unknown keyword costs only itself, and a malformed binding drops whatever follows it in the
// plan.
TEST_F(UnitReadTest, PlanDiagnostics)
{
    a_unit *unit = unit_from("(infantry (plan 3 (asleep 1)))");
    // A plan exists even though its type was refused, but the (asleep 1) after the bad type was
    // not applied.
    ASSERT_NE(unit->plan, nullptr);
    EXPECT_EQ(unit->plan->asleep, 0);
    unit = unit_from("(infantry (plan Random (frob 1) (asleep 1) 5 (reserve 1)))");
    EXPECT_EQ(unit->plan->asleep, 1);
    EXPECT_EQ(unit->plan->reserve, 0);
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "syntax error in `(3 (asleep 1))' - plan type must be a symbol",
                           std::string("The unit plan form ") + unit_desig(unit)
                               + " has no property named frob",
                           "syntax error in `5' - property binding"}));
}

// A task form is the type, the execution count, the retry count, then the arguments. Extra
// arguments are dropped with a warning and the task is still made, whereas an unknown type, a type
// that is not a symbol or an argument that is not a number gives no task.
TEST_F(UnitReadTest, Tasks)
{
    struct row {
        const char *text;
        int type;  // -1: no task
        int execnum, retrynum;
        int32_t args[6];
        const char *warning;  // a prefix
    };
    // In the first row 1 and 2 are the counts and the five numbers from 10 on are arguments; the
    // sixth slot stays 0. A sentry takes one argument, so the 6 in its row is the excess.
    const row rows[] = {
        {"(move-to 1 2 10 12 0 1 2)", TASK_MOVE_TO, 1, 2, {10, 12, 0, 1, 2, 0}, nullptr},
        {"(build 0 0 1 33 4 5 6 7)", TASK_BUILD, 0, 0, {1, 33, 4, 5, 6, 7}, nullptr},
        {"(sentry 0 0 5 6)", TASK_SENTRY, 0, 0, {5, 0, 0, 0, 0, 0}, "Excess args for task "},
        {"(disband)", TASK_DISBAND, 0, 0, {0, 0, 0, 0, 0, 0}, nullptr},
        {"(frob 1)", -1, 0, 0, {}, "Task type `frob' not recognized"},
        {"(\"sentry\" 1)", -1, 0, 0, {}, "syntax error in `(\"sentry\" 1)' - task type must be a symbol"},
        {"(move-to 0 0 1 x)", -1, 0, 0, {}, "syntax error in `(move-to 0 0 1 x)' - task arg must be a number"},
    };
    for (const row &r : rows) {
        headless::clear();
        a_task *task = interp_task(form(r.text));
        if (r.type < 0) {
            EXPECT_EQ(task, nullptr) << r.text;
        } else {
            ASSERT_NE(task, nullptr) << r.text;
            EXPECT_EQ(task->type, r.type) << r.text;
            EXPECT_EQ(task->execnum, r.execnum) << r.text;
            EXPECT_EQ(task->retrynum, r.retrynum) << r.text;
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(task->args[i], r.args[i]) << r.text << " arg " << i;
        }
        if (r.warning == nullptr) {
            EXPECT_TRUE(texts().empty()) << r.text;
        } else {
            ASSERT_EQ(texts().size(), 1u) << r.text;
            // Searching backwards from position 0 can match only at the start of the text, so this
            // is a prefix test. It is used because some messages go on with details the table does
            // not spell out.
            EXPECT_EQ(texts()[0].rfind(r.warning, 0), 0u) << texts()[0];
        }
    }
}

// A goal form is side, tf, goal type, then arguments. The caller owns the goal that interp_goal
// returns and hands it back with release_goal.
TEST_F(UnitReadTest, Goals)
{
    a_goal *goal = interp_goal(form("(1 1 occupy 57)"));
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->type, GOAL_OCCUPY);
    EXPECT_EQ(goal->side, side1);
    EXPECT_EQ(goal->tf, 1);
    EXPECT_EQ(goal->args[0], 57);
    EXPECT_TRUE(texts().empty());
    release_goal(goal);

    goal = interp_goal(form("(1 1 occupy 57 3)"));
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->args[0], 57);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0].rfind("Excess args for goal ", 0), 0u);
    release_goal(goal);

    // A string where a unit goes reads as 0 after the type warning.
    headless::clear();
    // A quoted string still gives a goal, with 0 as the argument, while a bare symbol in the same
    // place gives none, as the (1 1 occupy x) row below shows.
    goal = interp_goal(form("(2 0 occupy \"Bob\")"));
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->args[0], 0);
    EXPECT_TRUE(reported("non-number"));
    release_goal(goal);

    struct row {
        const char *text;
        const char *warning;
    };
    // Each row spoils one element, and each gives a null goal with exactly one warning. A side
    // number that names no side also refuses the whole goal, unlike in a unit form, where the
    // binding is ignored and the unit is made.
    const row bad[] = {
        {"(x 1 occupy 5)", "syntax error in `(x 1 occupy 5)' - goal side must be a number"},
        {"(1 x occupy 5)", "syntax error in `(1 x occupy 5)' - goal tf must be a number"},
        {"(1 1 \"occupy\" 5)", "syntax error in `(1 1 \"occupy\" 5)' - goal type must be a symbol"},
        {"(1 1 occupy x)", "syntax error in `(1 1 occupy x)' - goal arg must be a number"},
        {"(9 1 occupy 5)", "No side numbered 9, ignoring"},
    };
    for (const row &r : bad) {
        headless::clear();
        EXPECT_EQ(interp_goal(form(r.text)), nullptr) << r.text;
        EXPECT_EQ(texts(), std::vector<std::string>{r.warning}) << r.text;
    }
}

// Scorekeepers
// ------------

TEST_F(UnitReadTest, ScorekeeperSelectedOrMadeById)
{
    // Without an id the form makes a new keeper, which takes its id from the counter.
    interp_scorekeeper(form("(scorekeeper (when after-turn))"));
    ASSERT_NE(scorekeepers, nullptr);
    a_scorekeeper *first = scorekeepers;
    int firstid = first->id;
    EXPECT_EQ(c_string(first->when), std::string("after-turn"));
    EXPECT_EQ(first->initial, NO_INITIAL_SCORE);

    interp_scorekeeper(form("(scorekeeper 3 (title winner))"));
    // No keeper had the id 3, so the form made one. The later form with the same id finds it and
    // replaces only the title, leaving the same object and a count of 2.
    a_scorekeeper *three = find_scorekeeper(3);
    ASSERT_NE(three, nullptr);
    EXPECT_STREQ(three->title, "winner");
    EXPECT_EQ(three->when, lispnil);

    interp_scorekeeper(form("(scorekeeper 3 (title \"new\"))"));
    EXPECT_EQ(find_scorekeeper(3), three);
    EXPECT_STREQ(three->title, "new");
    EXPECT_EQ(numscorekeepers, 2);
    // The id counter is not raised by an explicit id: it only counted the
    // keeper made for id 3.  A keeper made next passes over the id that
    // keeper took, so that no two keepers share one.
    interp_scorekeeper(form("(scorekeeper)"));
    // The first keeper has id 1. The keeper made for id 3 moved the counter on by one as well, so
    // its next value would be 3, which is taken; the new keeper gets 4 and the one after it 5.
    EXPECT_EQ(firstid + 2, 3);
    EXPECT_EQ(last_scorekeeper->id, 4);
    EXPECT_EQ(find_scorekeeper(3), three);
    EXPECT_EQ(find_scorekeeper(4), last_scorekeeper);
    interp_scorekeeper(form("(scorekeeper)"));
    EXPECT_EQ(last_scorekeeper->id, 5);
    EXPECT_EQ(numscorekeepers, 4);
    EXPECT_TRUE(texts().empty());
}

// An unknown keyword is reported and passed over, while the bare 7 ends the form, so the title
// behind it is not read. The bindings in front of both are kept.
TEST_F(UnitReadTest, ScorekeeperBindings)
{
    interp_scorekeeper(form(
        "(scorekeeper 5 (applies-to (1 2)) (known-to all) (trigger (> turn 3))"
        " (triggered 1) (initial 70000) (do (win)) (notes (\"a\")) (frob 1) 7 (title lost))"));
    a_scorekeeper *k = find_scorekeeper(5);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(length(k->applies_to), 2);
    EXPECT_EQ(c_string(k->known_to), std::string("all"));
    // The trigger is stored as the list that was written, with its three elements, and not as a
    // result worked out while reading.
    EXPECT_EQ(length(k->trigger), 3);
    EXPECT_EQ(k->triggered, 1);
    EXPECT_EQ(k->initial, 70000);
    EXPECT_EQ(length(k->body), 1);
    EXPECT_EQ(length(k->notes), 1);
    EXPECT_EQ(k->title, nullptr);
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "The scorekeeper form ?? has no property named frob",
                           "syntax error in `7' - property binding"}));
}

// Past units
// ----------

TEST_F(UnitReadTest, PastUnits)
{
    // The layout is id, type, x, y, side, then bindings. Ids of past units are negative, so they
    // cannot be taken for those of live units.
    interp_form(nullptr, form("(exu -2 infantry 4 5 1 (nb 3) (n \"Old\") (z 2))"));
    a_pastunit *past = find_past_unit(-2);
    ASSERT_NE(past, nullptr);
    EXPECT_EQ(past->type, infantry);
    EXPECT_EQ(past->x, 4);
    EXPECT_EQ(past->y, 5);
    EXPECT_EQ(past->side, side1);
    EXPECT_EQ(past->number, 3);
    EXPECT_STREQ(past->name, "Old");
    EXPECT_EQ(past->z, 2);
    EXPECT_TRUE(texts().empty());
    // The automatic ids continue below the ids read.
    EXPECT_LT(next_past_unit_id, -2);

    // Position and side may both be left out; the side is then the independents, with no warning.
    interp_past_unit(form("(exu -5 armor)"));
    ASSERT_NE(find_past_unit(-5), nullptr);
    EXPECT_EQ(find_past_unit(-5)->side, indep);

    // A side number that names no side is replaced by the independents with a warning, and the
    // past unit is still made. The unknown keyword after it does not undo it either.
    interp_past_unit(form("(exu -6 armor 1 1 9 (frob 1))"));
    ASSERT_NE(find_past_unit(-6), nullptr);
    EXPECT_EQ(find_past_unit(-6)->side, indep);
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "No side numbered 9, using the independents",
                           "The exu form ?? has no property named frob"}));
}

// The highest id accepted is -2: the rows refuse -1, 0 and 5, and also -2147483648, below which a
// 32-bit counter could not go. The type must be a symbol naming a known unit type, so an unknown
// name and a quoted one both fail.
TEST_F(UnitReadTest, PastUnitsRefused)
{
    struct row {
        const char *text;
        const char *warning;
    };
    const row rows[] = {
        {"(exu -2 zzz)", "bad exu"},
        {"(exu -1 infantry)", "bad exu"},
        {"(exu 0 infantry)", "bad exu"},
        {"(exu 5 infantry)", "bad exu"},
        {"(exu -2147483648 infantry)", "bad exu"},
        {"(exu -3 \"infantry\")", "bad exu"},
        {"(exu x infantry)", "type error in `x' - id not a number"},
    };
    for (const row &r : rows) {
        headless::clear();
        interp_past_unit(form(r.text));
        EXPECT_EQ(texts(), std::vector<std::string>{r.warning}) << r.text;
    }
    // None of the refused forms may leave a record behind, even though the type in several rows is
    // valid.
    EXPECT_EQ(past_unit_list, nullptr);
}

// History events
// --------------

TEST_F(UnitReadTest, HistoryEvents)
{
    // The layout is date, event type, observers, then the event's data.
    interp_form(nullptr, form("(evt 12 unit-name-changed all 57 0)"));
    ASSERT_NE(history, nullptr);
    // The history is a ring closed by a head entry that is not an event itself: history->prev is
    // the newest event and history->next the oldest.
    a_histevent *event = history->prev;
    ASSERT_NE(event, history);
    EXPECT_EQ(event->type, H_UNIT_NAME_CHANGED);
    EXPECT_EQ(event->start_date, 12);
    // The word all is stored as -1, while a number, such as the 6 below, is stored as it stands.
    EXPECT_EQ(event->observers, -1);
    EXPECT_EQ(event->data[0], 57);
    EXPECT_EQ(event->data[1], 0);

    interp_history_event(form("(evt 13 game-saved 6 1 2 3 4 5)"));
    a_histevent *second = history->prev;
    // The new event is linked between the previous newest one and the head, so the list stays in
    // the order read.
    EXPECT_EQ(second->prev, event);
    EXPECT_EQ(second->next, history);
    EXPECT_EQ(second->type, H_GAME_SAVED);
    EXPECT_EQ(second->observers, 6);
    EXPECT_EQ(second->data[3], 4);
    EXPECT_TRUE(texts().empty());
}

// Each form has one bad element: the observers, the event name, the date, or a type given as a
// string. It is dropped with a single warning.
TEST_F(UnitReadTest, HistoryEventsRefused)
{
    struct row {
        const char *text;
        const char *warning;
    };
    const row rows[] = {
        {"(evt 12 game-saved none)", "syntax error in `(evt 12 game-saved none)' - bad hevt observers"},
        {"(evt 12 no-such-event all)", "Historical event type `no-such-event' not recognized"},
        {"(evt x game-saved all)", "type error in `x' - date not a number"},
        {"(evt 12 \"game-saved\" all)", "type error in `\"game-saved\"' - type not a symbol"},
    };
    for (const row &r : rows) {
        headless::clear();
        interp_history_event(form(r.text));
        EXPECT_EQ(texts(), std::vector<std::string>{r.warning}) << r.text;
    }
    // Either no list was set up, or its head still points to itself, which is how the ring looks
    // when empty.
    EXPECT_TRUE(history == nullptr || history->next == history);
}

}  // namespace

namespace {

// A text shaped like the unit, scoring and history sections of a saved
// game, read after its types and with sides made directly.
class UnitModuleTest : public read_test::ReadTest {
  protected:
    // The order matters: the types module comes first because sides and units are built on the
    // types, and the sides must exist before the army text names them. The reports are cleared
    // just before the second module, so only its warnings are compared at the end.
    void SetUp() override
    {
        ReadTest::SetUp();
        use_library(std::string(PELKO_TEST_DATA_DIR) + "/lib");
        load_game_module(get_game_module("units-types"), 1);
        init_sides();
        for (int i = 0; i < 3; ++i)
            sides.push_back(create_side());
        init_units();
        headless::clear();
        load_game_module(get_game_module("units-army"), 1);
    }
    // Filled in creation order, so the index is the side number and sides[0] is the independents.
    std::vector<a_side *> sides;
};

// Reads one whole module in place of single forms, to show that units, plans, scores, past units
// and history work together and that a bad form in the middle does not stop the forms after it.
TEST_F(UnitModuleTest, ReadsUnitsPlansScoresAndHistory)
{
    a_unit *ark = find_unit(20);
    ASSERT_NE(ark, nullptr);
    EXPECT_STREQ(ark->name, "Ark");
    EXPECT_EQ(ark->side, sides[1]);
    EXPECT_EQ(ark->prevx, 4);
    EXPECT_EQ(ark->prevy, 5);
    EXPECT_EQ(ark->supply[0], 9);
    // Besides its id and name the unit can be found by a symbol, which must lead to the same
    // object.
    EXPECT_EQ(find_unit_by_symbol(intern_symbol("ark")), ark);
    ASSERT_NE(ark->act, nullptr);
    EXPECT_EQ(ark->act->acp, 1);
    EXPECT_EQ(ark->act->initacp, 2);
    EXPECT_EQ(ark->act->nextaction.type, ACTION_MOVE);
    EXPECT_EQ(ark->act->nextaction.args[1], 6);
    ASSERT_NE(ark->plan, nullptr);
    EXPECT_EQ(ark->plan->type, PLAN_OFFENSIVE);
    EXPECT_EQ(ark->plan->creation_turn, 2);
    EXPECT_EQ(ark->plan->aicontrol, 0);
    ASSERT_NE(ark->plan->goal, nullptr);
    // The argument is the id of the unit looked up below as byid, kept in the goal as a plain
    // number.
    EXPECT_EQ(ark->plan->goal->args[0], 21);
    ASSERT_NE(ark->plan->tasks, nullptr);
    EXPECT_EQ(ark->plan->tasks->type, TASK_MOVE_TO);
    ASSERT_NE(ark->plan->tasks->next, nullptr);
    EXPECT_EQ(ark->plan->tasks->next->type, TASK_SENTRY);

    // Transports as written: by id, by name and by symbol.
    a_unit *byid = find_unit(21);
    ASSERT_NE(byid, nullptr);
    // Reading the module leaves the transport as the value written, a number, a string or a
    // symbol, and does not turn it into a unit pointer.
    EXPECT_EQ(c_number(byid->transport_spec), 20);
    a_unit *ann = find_unit_by_name("Ann");
    ASSERT_NE(ann, nullptr);
    EXPECT_STREQ(c_string(ann->transport_spec), "Ark");
    EXPECT_EQ(ann->origside, sides[2]);
    a_unit *odd = find_unit_by_name("Odd");
    ASSERT_NE(odd, nullptr);
    EXPECT_TRUE(symbolp(odd->transport_spec));
    EXPECT_EQ(odd->side, sides[2]);
    // Ids up to 24 are in use, and the units 23 and 24 appear in the warnings below, so the next
    // free id is 25.
    EXPECT_EQ(nextid, 22 + 3);

    a_scorekeeper *keeper = find_scorekeeper(1);
    ASSERT_NE(keeper, nullptr);
    EXPECT_STREQ(keeper->title, "main");
    ASSERT_NE(find_past_unit(-2), nullptr);
    EXPECT_STREQ(find_past_unit(-2)->name, "Gone");
    ASSERT_NE(history, nullptr);
    // The oldest event follows the head and the newest precedes it, so these two checks cover both
    // ends of the list.
    EXPECT_EQ(history->next->type, H_LOG_STARTED);
    EXPECT_EQ(history->prev->type, H_UNIT_NAME_CHANGED);
    EXPECT_EQ(history->prev->observers, 3);

    // Warnings name units as they were while read: sides come last.
    std::vector<std::string> want = {
        "units-army:10: Extra junk in the cp property of s0 i 23 (-1,-1), ignoring",
        "units-army:11: Unit s0 b 24 (-1,-1) cannot have acp, ignoring attempt to set",
        "units-army:12: A useless form: (zzz 1 1)",
        "units-army:14: The scorekeeper form ?? has no property named frob",
        "units-army:16: bad exu",
        "units-army:19: syntax error in `(evt 3 game-saved none)' - bad hevt observers",
    };
    // Forms read from a module have their place in it put before the message, which forms read
    // from a string do not. Changing the layout of units-army therefore changes the expected
    // texts.
    EXPECT_EQ(texts(), want);
}

}  // namespace
