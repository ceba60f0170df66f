// Texts of action results and of history events (patterns and description
// lists of event notices), the type patterns of action notices, and the
// reports of combat, giving, taking and doctrines.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/read.h"
#include "headless/frontend.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "text/nlang.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

using Texts = std::vector<std::string>;

// Gives each test two sides, two unit types and two materials in a bare engine. Tests build units
// and events by hand and call the text functions directly, then compare either a returned string
// or the notices that the headless front end collected.
class ReportTest : public pelko_test::EngineTest {
  protected:
    // The order matters: unit and material types first, then add_types for a derived fixture's
    // extra types, then the sides, whose arrays are sized by the number of types. The closing
    // clear drops whatever the set-up itself reported, so a test sees its own notices alone.
    void SetUp() override
    {
        EngineTest::SetUp();
        pelko_test::start_bare_engine();
        infantry = pelko_test::new_utype("infantry");
        armor = pelko_test::new_utype("armor");
        fuel = pelko_test::new_mtype("fuel");
        ammo = pelko_test::new_mtype("ammo");
        add_types();
        init_sides();
        for (int i = 0; i < 2; ++i)
            sides.push_back(create_side());
        // Checking the second side is enough to stop before the adjectives are written through a
        // null pointer.
        ASSERT_NE(sides[1], nullptr);
        sides[0]->adjective = "Roman";
        sides[1]->adjective = "Gallic";
        headless::clear();
    }
    void TearDown() override { reset_engine(); }
    // More types, made before the sides so that their arrays are sized for them.
    virtual void add_types() {}

    // A living unit record of the side, outside the engine's lists.
    a_unit make(int type, a_side *side, int number)
    {
        // Everything not set here is zero. The record is returned by value, so a test owns its
        // copy and must keep it alive while it passes its address to a report.
        a_unit unit{};
        unit.type = static_cast<int16_t>(type);
        unit.id = 40 + number;
        unit.side = side;
        unit.number = number;
        unit.hp = 1;
        return unit;
    }
    static a_obj *form(const char *text)
    {
        return read_form_from_string(text, nullptr, nullptr, static_cast<const char **>(nullptr));
    }
    static a_histevent event(int type, int32_t arg0)
    {
        // The remaining arguments stay zero; the event kinds tested here carry their unit id or
        // side number in the first one.
        a_histevent e{};
        e.type = type;
        e.data[0] = arg0;
        return e;
    }
    static std::string desc(a_side *side, const char *list, a_histevent e, size_t size = BUFSIZE)
    {
        // The size counts the terminating null: with 5 bytes, "abcdef" followed by "ghij" comes
        // back as "abcd". The event is taken by value, so its address is that of a local copy.
        std::vector<char> buf(size);
        event_desc_from_list(side, form(list), &e, buf.data(), size);
        return buf.data();
    }
    static std::string capital(std::string text)
    {
        // Notices reach a side with their first letter in upper case, while handles and sentence
        // pieces may start in lower case. The cast keeps toupper defined for negative char values.
        // A text that starts with a blank is left as it is.
        text[0] = static_cast<char>(toupper(static_cast<unsigned char>(text[0])));
        return text;
    }

    // Type numbers, handed out in the order of creation from 0; they index the material arrays and
    // the per-type arrays of a side or doctrine.
    int infantry = 0, armor = 0, fuel = 0, ammo = 0;
    std::vector<a_side *> sides;
};

// Result codes share their numbers with history event kinds, which is why a code without a text of
// its own can be read from the event table.
TEST_F(ReportTest, ActionResultTextsOverEveryCode)
{
    // The results with a text of their own; every other code in range
    // reads as its keyword, and codes out of range as "???".
    const std::vector<std::pair<int, const char *>> own = {
        {36, "OK"}, {37, "misc error"}, {38, "can never do"}, {39, "occupant cannot fight"},
        {40, "insufficient acp"}, {41, "insufficient material"}, {42, "insufficient ammo"},
        {43, "too far"}, {44, "too near"}, {45, "done"}, {46, "insufficient mp"},
        {47, "blocking ZOC present"}, {48, "cannot leave world"}, {49, "destination full"},
        {52, "attack cannot hit or damage target"}, {53, "overrun cannot work"},
        {54, "overrun failed"}, {55, "overrun succeeded"}, {56, "fire blocked by terrain"},
        {57, "fire cannot hit or damage target"}, {58, "cannot fire outside world"},
        {59, "capture failed"}, {60, "capture succeeded"}};
    // The loop runs one step past each end of the valid range 0 to 62, so -1 and 63 test the
    // bounds.
    for (int code = -1; code <= 63; ++code) {
        // The range is tested before the table is indexed. Code 12 starts as "unit-created" and
        // keeps it, since the list has no 12; code 43 starts as its keyword and is then replaced
        // by "too far".
        std::string want = code < 0 || code > 62 ? "???" : hevtdefns[code].name;
        for (const auto &o : own)
            if (o.first == code)
                want = o.second;
        EXPECT_EQ(action_result_desc(code), want) << code;
    }
    // The loop takes its expected keywords from the same table the function may read, so a few are
    // also pinned as literal words.
    EXPECT_STREQ(action_result_desc(12), "unit-created");
    EXPECT_STREQ(action_result_desc(50), "unit-gone");
    EXPECT_STREQ(action_result_desc(51), "no-path");
    EXPECT_STREQ(action_result_desc(61), "build-completed");
    EXPECT_STREQ(action_result_desc(62), "extract-no-source");
    EXPECT_STREQ(action_result_desc(INT32_MIN), "???");
}

TEST_F(ReportTest, WhyAUnitCannotAct)
{
    a_unit unit = make(infantry, sides[1], 3);
    // The function is given no viewing side; the handle expected is the one the unit's own side
    // sees.
    const std::string handle = unit_handle(sides[1], &unit);
    const std::vector<std::pair<int, std::string>> cases = {
        {0, " is unable to act, don't know why"},
        {38, " can never do this!"},
        {40, " does not have enough ACP!"},
        {41, " is out of some material!"},
        {42, " is out of ammo!"},
        {46, " does not have enough ACP!"},
        {47, " cannot enter a blocking ZOC!"},
        {48, " can never leave the world!"},
        {49, " cannot fit into the destination!"},
        {45, " cannot act, reason is done"},
        {12, " cannot act, reason is unit-created"},
        {37, " cannot act, reason is misc error"},
        {63, " cannot act, reason is ???"},
        {-5, " cannot act, reason is ???"},
    };
    char buf[BUFSIZE];
    for (const auto &c : cases) {
        advance_failure_desc(buf, sizeof buf, &unit, c.first);
        EXPECT_EQ(buf, handle + c.second) << c.first;
    }
    // No path: nothing at all, not even the handle.
    advance_failure_desc(buf, sizeof buf, &unit, 51);
    // The buffer still held the sentence of the last case before this call, so an empty string
    // shows that it was written to and not just left alone.
    EXPECT_STREQ(buf, "");
    // A small buffer holds what fits.
    char small[8];
    // Eight bytes hold seven characters and the null. The expected text is cut from the handle
    // plus the start of the sentence, so it does not depend on how long the handle is.
    advance_failure_desc(small, sizeof small, &unit, 40);
    EXPECT_EQ(std::string(small), (handle + " does").substr(0, 7));
}

TEST_F(ReportTest, EventKindsByName)
{
    // Kind 0 is a real entry of the table, so a failed lookup has to be -1 and callers cannot test
    // the result for zero.
    EXPECT_EQ(find_event_type(intern_symbol("zz-undefined")), 0);
    EXPECT_EQ(find_event_type(intern_symbol("unit-vanished")), H_UNIT_VANISHED);
    EXPECT_EQ(find_event_type(intern_symbol("unit-name-changed")), 35);
    EXPECT_EQ(find_event_type(intern_symbol("action-ok")), 36);
    EXPECT_EQ(find_event_type(intern_symbol("extract-no-source")), 62);
    EXPECT_EQ(find_event_type(intern_symbol("no-such-event")), -1);
    // A string with the right spelling is not a symbol and does not match; neither does the empty
    // list.
    EXPECT_EQ(find_event_type(new_string("unit-vanished")), -1);
    EXPECT_EQ(find_event_type(lispnil), -1);
}

TEST_F(ReportTest, PatternsCompareTypesOnlyForVanishedAndStarvedUnits)
{
    // Past units are found by their negative ids, and the events below carry these ids as their
    // first argument.
    create_past_unit(infantry, -7);
    create_past_unit(armor, -8);
    struct Case {
        const char *pattern;
        int type;
        int32_t arg;
        int want;
    };
    // The kind in the pattern has to match first; for vanished and starved units the type that
    // follows is then compared with the past unit's. An event of a starved unit -8 finds an armor,
    // so a pattern asking for infantry gives 0. For the other kinds here a type in the pattern
    // makes the match fail, even when the id would lead to a unit of that type.
    const Case cases[] = {
        {"(unit-starved infantry)", H_UNIT_STARVED, -7, 1},
        {"(unit-starved infantry)", H_UNIT_STARVED, -8, 0},
        {"(unit-vanished armor)", H_UNIT_VANISHED, -8, 1},
        {"(unit-vanished armor)", H_UNIT_VANISHED, -9, 0},   // no such past unit
        {"(unit-vanished tank)", H_UNIT_VANISHED, -8, 0},    // no such type
        {"(unit-vanished \"armor\")", H_UNIT_VANISHED, -8, 0},  // not a symbol
        {"(unit-killed infantry)", H_UNIT_KILLED, -7, 0},     // never for other kinds
        {"(unit-killed)", H_UNIT_KILLED, -7, 1},
        {"(unit-killed)", H_UNIT_KILLED, 0, 1},
        {"(unit-killed)", H_UNIT_STARVED, -7, 0},
        {"(unit-starved)", H_UNIT_STARVED, -7, 1},
        {"(side-won armor)", H_SIDE_WON, -8, 0},
        {"(no-such-kind)", H_SIDE_WON, 0, 0},
    };
    for (const Case &c : cases) {
        a_histevent e = event(c.type, c.arg);
        EXPECT_EQ(pattern_matches_event(form(c.pattern), &e), c.want) << c.pattern << " " << c.arg;
    }
}

TEST_F(ReportTest, DescriptionListsNameThePastUnit)
{
    a_pastunit *past = create_past_unit(infantry, -7);
    // Side and number are set before the handles are taken, since the handle depends on them and
    // on who is looking.
    past->side = sides[1];
    past->number = 2;
    const std::string own = past_unit_handle(sides[1], past);
    const std::string seen = past_unit_handle(sides[0], past);
    // If both sides read the same handle, the cases with different viewers below would prove
    // nothing.
    ASSERT_NE(own, seen);
    struct Case {
        const char *list;
        int type;
        int32_t arg;
        a_side *viewer;
        std::string want;
    };
    // A string is copied and a number from 0 to 3 is a reference. An id without a past unit is
    // printed with a question mark. "Won  again" has two blanks because the reference between its
    // strings adds nothing. Bad elements are set in blanks of their own, hence the double blank
    // between two of them. The backslash in the expected text keeps two question marks and a minus
    // from being read as a trigraph.
    const Case cases[] = {
        {"(\"Lost \" 0 \" today\")", H_UNIT_VANISHED, -7, sides[1], "Lost " + own + " today"},
        {"(\"Lost \" 0 \" today\")", H_UNIT_STARVED, -7, sides[0], "Lost " + seen + " today"},
        // Every reference in range names the first argument.
        {"(1 \"/\" 2 \"/\" 3)", H_UNIT_STARVED, -7, sides[1], own + "/" + own + "/" + own},
        {"(\"Lost \" 0)", H_UNIT_VANISHED, -99, sides[1], "Lost -99?"},
        // Other kinds: references add nothing.
        {"(\"Won \" 0 \" again\")", H_SIDE_WON, 1, sides[1], "Won  again"},
        // Bad elements.
        {"(4 -1 \"x\")", H_SIDE_WON, 1, sides[1], " ??4??  ?\?-1?? x"},
        {"((a) b \"!\")", H_UNIT_VANISHED, -7, sides[1], " ?????  ????? !"},
        {"()", H_UNIT_VANISHED, -7, sides[1], ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(desc(c.viewer, c.list, event(c.type, c.arg)), c.want) << c.list;
    // Cut to the caller's buffer.
    EXPECT_EQ(desc(sides[1], "(\"abcdef\" \"ghij\")", event(H_SIDE_WON, 0), 5), "abcd");
}

TEST_F(ReportTest, TypePatternsOfActionNotices)
{
    // The three variables cover a symbol bound to one type, to a list of types and to something
    // that is no type at all.
    interp_form(nullptr, form("(define single armor)"));
    interp_form(nullptr, form("(define both (infantry armor))"));
    interp_form(nullptr, form("(define number 1)"));
    struct Case {
        const char *pattern;
        int u;
        int want;
    };
    // A symbol may name a type, be the wildcard u*, or be a variable whose value is looked up. A
    // string or a list written directly in the pattern gives 0, although a list reached through a
    // variable works. Type -1 stands for no unit, and not even the wildcard matches it.
    const Case cases[] = {
        {"armor", armor, 1},   {"armor", infantry, 0}, {"u*", infantry, 1},
        {"single", armor, 1},  {"single", infantry, 0}, {"both", infantry, 1},
        {"both", armor, 1},    {"number", armor, 0},    {"unbound", armor, 0},
        {"\"armor\"", armor, 0}, {"(armor)", armor, 0},  {"u*", -1, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(type_matches_symbol(form(c.pattern), c.u), c.want) << c.pattern << " " << c.u;
}

TEST_F(ReportTest, GivingAndTaking)
{
    pelko_test::give_display(sides[1]);
    a_unit giver = make(infantry, sides[1], 1);
    a_unit receiver = make(armor, sides[0], 2);
    // Both handles are taken from the giver's side, because that side receives the reports, even
    // though the receiver belongs to the other one.
    const std::string g = unit_handle(sides[1], &giver);
    const std::string r = unit_handle(sides[1], &receiver);
    // One entry per material, fuel then ammo. Zero entries are left out of the text, so {5, 0}
    // reads "5 fuel", and an array of zeros reads "nothing".
    short none[2] = {0, 0};
    short some[2] = {5, 0};
    short both[2] = {3, 12};
    report_give(sides[1], &giver, nullptr, none);
    report_give(sides[1], &giver, &receiver, none);
    report_give(sides[1], &giver, &receiver, some);
    report_give(sides[1], &giver, nullptr, both);
    // The third argument is the amount asked for. With 0 the report says nothing was needed,
    // whatever the array holds; with 1 the array decides between "got nothing" and the list of
    // materials.
    report_take(sides[1], &giver, 0, both);
    report_take(sides[1], &giver, 1, none);
    report_take(sides[1], &giver, 1, both);
    EXPECT_EQ(pelko_test::notice_texts_of(sides[1]),
              (Texts{capital(g + " gave nothing."), capital(g + " gave nothing to " + r + "."),
                     capital(g + " gave 5 fuel to " + r + "."),
                     capital(g + " gave 3 fuel 12 ammo."), capital(g + " needed nothing."),
                     capital(g + " got nothing."), capital(g + " got 3 fuel 12 ammo.")}));
    // A side without a display is told nothing.
    headless::clear();
    // This side was never given a display in this test, and the amounts are not zero, so silence
    // can come from the missing display alone.
    report_give(sides[0], &giver, &receiver, both);
    EXPECT_TRUE(headless::notices().empty());
}

// Combat reports go to the sides with a display that own one of the two
// units or see all, each with the handles as it sees them.
class CombatReportTest : public ReportTest {
  protected:
    void SetUp() override
    {
        // The base set-up comes first: the new sides need the types, and the units below need its
        // two sides.
        ReportTest::SetUp();
        watcher = create_side();
        blind = create_side();
        ASSERT_NE(blind, nullptr);
        watcher->see_all = 1;
        blind->see_all = 1;  // but no display
        // Has a display but owns neither unit and does not see all, so it should hear nothing.
        // Together with the blind side it tests each half of the rule separately.
        bystander = create_side();
        for (a_side *side : {sides[0], sides[1], watcher, bystander})
            pelko_test::give_display(side);
        roman = make(infantry, sides[0], 1);
        // Kept as members so that their addresses stay valid for the whole test.
        gaul = make(armor, sides[1], 2);
    }
    // What each side was told, in the order roman's, gaul's, the watcher's.
    static std::vector<Texts> told(const std::vector<a_side *> &to)
    {
        // A side that was told nothing gives an empty list and still takes its place, so a notice
        // sent to the wrong side shows up as a difference.
        std::vector<Texts> out;
        for (a_side *side : to)
            out.push_back(pelko_test::notice_texts_of(side));
        return out;
    }
    std::vector<a_side *> involved() const { return {sides[0], sides[1], watcher}; }
    a_side *watcher = nullptr, *blind = nullptr, *bystander = nullptr;
    a_unit roman{}, gaul{};
};

TEST_F(CombatReportTest, BuiltInSentencesFromEachSidesPointOfView)
{
    // With an empty notice list no module text can match, which leaves the built-in sentences.
    set_g_action_notices(lispnil);
    // The sentence of each kind from the handles of the first and second
    // unit ("" for none).
    struct Case {
        const char *kind;
        // The lambdas capture nothing, so they convert to plain function pointers, and null can
        // mark a kind that is reported with no text.
        std::string (*sentence)(const std::string &a, const std::string &b);
    };
    // The first unit is the one acting. Some sentences turn the order round: "resist" starts with
    // the second unit and names the first as the captor. The occupant sentences begin with a blank
    // and a dash, so they continue the line before and are not changed by the capital letter.
    const Case cases[] = {
        {"destroy", [](const std::string &a, const std::string &b) { return a + " destroys " + b + "!"; }},
        {"destroy-occupant",
         [](const std::string &, const std::string &b) { return " - and destroys occupant " + b + "!"; }},
        {"hit", [](const std::string &a, const std::string &b) { return a + " hits " + b + "!"; }},
        {"hit-occupant",
         [](const std::string &, const std::string &b) { return " - and hits occupant " + b + "!"; }},
        {"miss", [](const std::string &a, const std::string &b) { return a + " misses " + b + "."; }},
        {"miss-occupant", nullptr},
        {"resist",
         [](const std::string &a, const std::string &b) { return b + " resists capture by " + a + "!"; }},
        {"resist/slaughter",
         [](const std::string &a, const std::string &b) {
             return b + " resists capture; " + a + " slaughtered!";
         }},
        {"capture", [](const std::string &a, const std::string &b) { return a + " captures " + b + "!"; }},
        {"liberate",
         [](const std::string &a, const std::string &b) { return a + " liberates " + b + "!"; }},
        {"escape", [](const std::string &, const std::string &b) { return b + " escapes!"; }},
        {"retreat", [](const std::string &, const std::string &b) { return b + " retreats!"; }},
        {"no-such-kind", nullptr},
    };
    for (const Case &c : cases) {
        headless::clear();
        report_combat(&roman, &gaul, c.kind);
        std::vector<Texts> want;
        for (a_side *side : involved()) {
            // The handles are worked out again for each side, since the same unit reads
            // differently to its owner and to others.
            const std::string a = unit_handle(side, &roman);
            const std::string b = unit_handle(side, &gaul);
            want.push_back(c.sentence != nullptr ? Texts{capital(c.sentence(a, b))} : Texts{});
        }
        EXPECT_EQ(told(involved()), want) << c.kind;
        EXPECT_TRUE(pelko_test::notice_texts_of(bystander).empty()) << c.kind;
        EXPECT_TRUE(pelko_test::notice_texts_of(blind).empty()) << c.kind;
    }
    // Each side reads its own unit as its own.
    const std::string own = unit_handle(sides[0], &roman);
    // Without this difference the per-side comparison above would also pass if each side got the
    // same text.
    EXPECT_NE(own, unit_handle(sides[1], &roman));
    // A detonation has no second unit: the owner and the watcher hear of it.
    headless::clear();
    // The first side owns neither unit here and does not see all, so its list stays empty.
    report_combat(&gaul, nullptr, "detonate");
    EXPECT_EQ(told(involved()),
              (std::vector<Texts>{{}, {capital(std::string(unit_handle(sides[1], &gaul)) + " detonates!")},
                                  {capital(std::string(unit_handle(watcher, &gaul)) + " detonates!")}}));
}

TEST_F(CombatReportTest, ModuleNoticesReplaceTheSentences)
{
    // One variable holds a list and the other a bare symbol, so both ways of naming types are
    // tried inside notices.
    interp_form(nullptr, form("(define tanks (armor))"));
    interp_form(nullptr, form("(define foot infantry)"));
    struct Case {
        const char *notices;
        const char *kind;
        bool swap;              // armor on infantry rather than infantry on armor
        const char *want;       // null: the built-in sentence
        int warnings;
    };
    // Entries are tried in order and the first match ends the search. A bare kind matches whatever
    // the types, while a list needs a type for both units, so (hit) alone does not match. With
    // infantry hitting armor, the entry (hit armor u*) fails on the first unit and the next one
    // gives "Second." An entry that is no list is skipped with a warning: 7 and "text" make two
    // before "After." is found.
    const Case cases[] = {
        {"((hit \"Boom.\"))", "hit", false, "Boom.", 0},
        {"((hit \"Boom.\"))", "miss", false, nullptr, 0},
        {"(((hit u* armor) \"Armor hit.\"))", "hit", false, "Armor hit.", 0},
        {"(((hit u* armor) \"Armor hit.\"))", "hit", true, nullptr, 0},
        {"(((hit u* tanks) \"Tank hit.\"))", "hit", false, "Tank hit.", 0},
        {"(((hit u* tanks) \"Tank hit.\"))", "hit", true, nullptr, 0},
        {"(((hit foot u*) \"Foot hit.\"))", "hit", false, "Foot hit.", 0},
        {"(((hit) \"Head only.\"))", "hit", false, nullptr, 0},
        {"(7 \"text\" (hit \"After.\"))", "hit", false, "After.", 2},
        {"(((hit armor u*) \"First.\") (hit \"Second.\"))", "hit", false, "Second.", 0},
        {"((resist/slaughter \"Slain.\"))", "resist/slaughter", false, "Slain.", 0},
        // Sent as text, never as a format.
        {"((hit \"100% %s %n\"))", "hit", false, "100% %s %n", 0},
        // A notice of another kind of object: matched, and nothing said.
        {"((hit 5) (hit \"Later.\"))", "hit", false, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.notices) + " " + c.kind + (c.swap ? " swapped" : ""));
        set_g_action_notices(form(c.notices));
        headless::clear();
        // The default is infantry acting on armor; swapping the two shows that the types are
        // compared by position.
        a_unit *first = c.swap ? &gaul : &roman;
        a_unit *second = c.swap ? &roman : &gaul;
        report_combat(first, second, c.kind);
        std::vector<Texts> want;
        for (a_side *side : involved()) {
            const std::string a = unit_handle(side, first);
            const std::string b = unit_handle(side, second);
            // Null and the empty string differ: null means no entry matched and the built-in
            // sentence is expected, empty means an entry matched and silenced the report. The null
            // cases are all of kind hit or miss, so these two sentences are enough.
            if (c.want == nullptr)
                want.push_back({capital(std::string(c.kind) == "hit" ? a + " hits " + b + "!"
                                                                     : a + " misses " + b + ".")});
            else if (c.want[0] != '\0')
                want.push_back({c.want});
            else
                want.push_back({});
        }
        EXPECT_EQ(told(involved()), want);
        // The warnings are counted once per bad entry, not once per side told, although three
        // sides hear of the hit.
        EXPECT_EQ(pelko_test::report_texts(),
                  Texts(static_cast<size_t>(c.warnings), "Non-list in action-notices"));
    }
    // A detonation's missing second unit matches no type.
    set_g_action_notices(form("(((detonate u* u*) \"Both.\") (detonate \"Alone.\"))"));
    headless::clear();
    report_combat(&gaul, nullptr, "detonate");
    EXPECT_EQ(told(involved()), (std::vector<Texts>{{}, {"Alone."}, {"Alone."}}));
}

TEST_F(CombatReportTest, NoticeListsArePiecedTogetherPerSide)
{
    // Strings are copied as they are, "%s" included, and actor and actee become handles. A number
    // is printed, unlike in event descriptions, where it is a reference. Unknown symbols and lists
    // become question marks set in blanks, which gives the double blank between the two.
    set_g_action_notices(
        form("((hit (actor \" struck \" actee \" \" 3 other (1 2) \"%s\")))"));
    headless::clear();
    report_combat(&roman, &gaul, "hit");
    std::vector<Texts> want;
    for (a_side *side : involved()) {
        const std::string a = unit_handle(side, &roman);
        const std::string b = unit_handle(side, &gaul);
        want.push_back({capital(a + " struck " + b + " 3 ??other??  ????? %s")});
    }
    EXPECT_EQ(told(involved()), want);
    EXPECT_NE(want[0], want[1]);
}

// Adds enough unit types to make a doctrine's construction list wrap over several lines, and sets
// up three doctrines: one with a name and locked, one without a name, and the one made for the
// side.
class DoctrineTest : public ReportTest {
  protected:
    // Nine unit types in all.
    void add_types() override
    {
        // Called from the base set-up through the virtual hook, after infantry and armor, so a1
        // gets number 2 and a7 number 8.
        for (const char *name : {"a1", "a2", "a3", "a4", "a5", "a6", "a7"})
            pelko_test::new_utype(name);
        pelko_test::close_types();
    }
    void SetUp() override
    {
        ReportTest::SetUp();
        ASSERT_EQ(numutypes, 9);
        auto make_doctrine = [](const char *name, int locked) {
            a_doctrine *d = new_doctrine(0);
            // Without a name the doctrine has to be shown by its id.
            if (name != nullptr)
                set_doctrine_name(d, name);
            d->locked = static_cast<int16_t>(locked);
            // Each type gets a different run, its number plus one, so a value shown beside the
            // wrong type would be noticed.
            for (int u = 0; u < numutypes; ++u)
                d->construction_run[u] = static_cast<int16_t>(u + 1);
            return d;
        };
        // The doctrines are listed in the order they are made, so careful comes before bold, and
        // the order of these lines is part of the expected text.
        careful = make_doctrine("careful", 1);
        bold = make_doctrine(nullptr, 0);
        // Differs from the 50 that the other two keep, so the percentage shown tells whose values
        // were read.
        bold->resupply_percent = 10;
        init_doctrine(sides[1]);
        // The side's own doctrine, made by init_doctrine, comes third.
        ASSERT_NE(last_doctrine, bold);
        third = last_doctrine;
        set_doctrine_name(third, "plain");
        for (int u = 0; u < numutypes; ++u)
            third->construction_run[u] = static_cast<int16_t>(u + 1);
        // Set after init_doctrine, so that these are the side's choices when the test asks:
        // "default" leads to careful and "armor" to bold.
        sides[1]->default_doctrine = careful;
        sides[1]->doctrines[armor] = bold;
        pelko_test::give_display(sides[1]);
        headless::clear();
    }
    // The notices that show the doctrine.
    static Texts shown(const std::string &title, int resupply)
    {
        // Rearm and repair are fixed because no test changes them. The runs stand four to a line,
        // so nine types take lines of 4, 4 and 1.
        return {title, "  Resupply at " + std::to_string(resupply) + "% of storage",
                "  Rearm at 20% of storage", "  Repair at 35% of hp",
                "  Construction run:  infantry 1  armor 2  a1 3  a2 4",
                "  Construction run:  a3 5  a4 6  a5 7  a6 8", "  Construction run:  a7 9"};
    }
    static Texts joined(std::vector<Texts> parts)
    {
        // Flattens the parts into one list of notices, since each displayed line is a notice of
        // its own.
        Texts out;
        for (const Texts &p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    }
    a_doctrine *careful = nullptr, *bold = nullptr, *third = nullptr;
};

TEST_F(DoctrineTest, ByNameTypeOrDefault)
{
    const Texts careful_shown = shown("Doctrine 'careful' (fixed):", 50);
    // The id is read from the record and not written as a literal, so the test does not depend on
    // how ids are handed out.
    const std::string bold_title = "Doctrine #" + std::to_string(bold->id) + " (adjustable):";
    const Texts bold_shown = shown(bold_title, 10);
    // The full listing shows the doctrines in the same order as the line of available names.
    const Texts all = joined({careful_shown, bold_shown, shown("Doctrine 'plain' (adjustable):", 50)});
    const std::string available = "Doctrines available: careful, #" + std::to_string(bold->id) + ", plain";
    struct Case {
        const char *spec;
        Texts want;
    };
    // The text is tried as a doctrine name, a unit type or the word "default". Leading blanks are
    // skipped and the first word decides, so "  careful and more" finds careful. An empty or null
    // text lists everything, and an unknown word does the same after a line that quotes it.
    const Case cases[] = {
        {"careful", careful_shown},
        {"  careful and more", careful_shown},
        {"armor", bold_shown},
        {"default", careful_shown},
        {"", joined({{available}, all})},
        {nullptr, joined({{available}, all})},
        {"unknown",
         joined({{"\"unknown\" not recognized as doctrine name or unit type.", available}, all})},
    };
    for (const Case &c : cases) {
        headless::clear();
        notify_doctrine(sides[1], c.spec);
        // The null case is printed as a word, because streaming a null char pointer is undefined.
        EXPECT_EQ(pelko_test::notice_texts_of(sides[1]), c.want)
            << (c.spec != nullptr ? c.spec : "(null)");
    }
}

}  // namespace
