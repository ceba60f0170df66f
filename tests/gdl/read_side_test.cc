// Side forms and their sub-forms: numbering and finding sides, the side
// property engine over its keywords, side masks and value lists, unit views,
// view layers, unit namers, doctrines, players, unit defaults and namers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/gdl/area_fixture.h"
#include "world/view.h"

namespace {

// Feeds side, player, doctrine, unit-default and namer forms to the form interpreter and checks
// the fields they fill and the reports they raise. A test either reads a whole form, which finds
// or makes the record, or hands a list of bindings to fill_in_side for a side it already has.
// Reports pile up in one shared list, so a test clears them before the step whose reports it
// counts. Two later fixtures use the same reader on a module loaded from a library and on a module
// text too large for its view layers.
class SideRead : public area_test::AreaTest {
  protected:
    void SetUp() override
    {
        AreaTest::SetUp();
        // The order of creation fixes the type numbers: tank 0, ship 1, sub 2. Many tests index
        // arrays per type with these literals, such as attack_stats[1] for ship, so a type added
        // before or between them would shift every such check.
        tank = add_utype("tank");
        ship = add_utype("ship");
        sub = add_utype("sub");
    }

    // The form is interpreted with no module behind it. The reports that tests here compare whole
    // therefore start with the message itself, without the "name:line:" that some reports of the
    // module test near the end carry.
    static void read(const char *text) { interp_form(nullptr, form(text)); }

    // Side numbers of every side besides the independents, in list order.
    static std::vector<int> side_ids()
    {
        // The order is that of the list and not of the numbers: sides numbered 3, 2 and 1 in turn
        // come back as {3, 2, 1}, so the expected vectors also pin where a new side is linked in.
        std::vector<int> out;
        for (a_side *s = sidelist; s != nullptr; s = s->next)
            if (s != indepside)
                out.push_back(s->id);
        return out;
    }

    // A fresh side, the independents set up first.
    static a_side *new_side()
    {
        // A new side goes to the end of the list, which is why lastside is the one just made. A
        // form refused at the sides limit adds no side, so callers must leave room under sides-max
        // or they get an earlier side back.
        read("(side)");
        return lastside;
    }

    // The numbers are -1 until SetUp has made the types.
    int tank = -1, ship = -1, sub = -1;
};

// ---- Numbering and finding sides ----

TEST_F(SideRead, SideNumbersStayUniqueAndWithinTheLimit)
{
    // Each row gives the limit, the forms read in order, the side numbers expected in list order,
    // and a piece of each report. A side without a number takes the one after 2 in the second row,
    // but with 3 taken and a limit of 3 the next two get 2 and then 1. A number of 4 under that
    // limit, 40 or -3 is replaced by a free one with a warning, while 0 means the independents and
    // adds nothing to the list.
    struct case_t {
        int sides_max;
        std::vector<const char *> forms;
        std::vector<int> ids;
        std::vector<std::string> reports;
    } cases[] = {
        {15, {"(side 2 (name \"A\"))"}, {2}, {}},
        {15, {"(side 2)", "(side)"}, {2, 3}, {}},
        {15, {"(side)", "(side 1)", "(side)"}, {1, 2}, {}},
        {3, {"(side 3)", "(side)", "(side)"}, {3, 2, 1}, {}},
        {3,
         {"(side 3)", "(side)", "(side)", "(side (name \"X\"))"},
         {3, 2, 1},
         {"Cannot have more than 3 sides total!"}},
        {3, {"(side 4)"}, {1}, {"Side number 4 is not usable, numbering the side 1"}},
        {15, {"(side 40)"}, {1}, {"Side number 40 is not usable, numbering the side 1"}},
        {15, {"(side -3)"}, {1}, {"Side number -3 is not usable, numbering the side 1"}},
        {15, {"(side 1)", "(side 0)"}, {1}, {}},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.forms.back());
        // Each row starts with an empty side list and no reports; otherwise the numbers taken by
        // the row before would change the ones given here.
        init_sides();
        headless::clear();
        set_g_sides_max(c.sides_max);
        for (const char *f : c.forms)
            read(f);
        EXPECT_EQ(side_ids(), c.ids);
        std::vector<std::string> got;
        for (const std::string &t : texts())
            got.push_back(t);
        EXPECT_EQ(got.size(), c.reports.size());
        // The sizes are compared without ending the test, so the loop is bounded by both lists and
        // a lacking report does not index past the end.
        for (size_t i = 0; i < c.reports.size() && i < got.size(); ++i)
            EXPECT_NE(got[i].find(c.reports[i]), std::string::npos) << got[i];
        // The independents were set up by the first form.
        EXPECT_EQ(indepside->id, 0);
        EXPECT_STREQ(indepside->name, "Independents");
    }
    // The refused fourth side's name went nowhere.
    EXPECT_EQ(find_side_by_name("X"), nullptr);
}

// The steps build on one another and their order matters: the sides get the numbers 2, 3 and 4 in
// turn, and the symbol greens is unbound at first, then stands for 4, and at the end for 2.
TEST_F(SideRead, TheIdentifierFindsOrMakesTheSide)
{
    read("(side 2 (name \"Reds\") (adjective \"red\"))");
    a_side *reds = side_n(2);
    ASSERT_NE(reds, nullptr);
    // A number addresses the side with that number.
    read("(side 2 (noun \"Ork\"))");
    EXPECT_EQ(side_ids(), std::vector<int>{2});
    EXPECT_STREQ(reds->noun, "Ork");
    // No plural was given, so it is derived from the noun when the form has been read: "Ork"
    // becomes "Orks".
    EXPECT_STREQ(reds->plural_noun, "Orks");
    // A string addresses the side by name or adjective.
    read("(side \"red\" (color \"pink\"))");
    EXPECT_STREQ(reds->color, "pink");
    // An unmatched string makes a new side with the next number.
    read("(side \"blue\" (name \"Blues\"))");
    EXPECT_EQ(side_ids(), (std::vector<int>{2, 3}));
    // An unbound symbol makes a side and is bound to its number.
    read("(side greens (name \"Greens\"))");
    a_obj *greens = intern_symbol("greens");
    ASSERT_TRUE(boundp(greens));
    EXPECT_EQ(c_number(symbol_value(greens)), 4);
    EXPECT_EQ(side_n(4)->symbol, greens);
    // The same symbol now addresses that side.
    read("(side greens (short-name \"G\"))");
    EXPECT_STREQ(side_n(4)->short_name, "G");
    EXPECT_EQ(side_ids(), (std::vector<int>{2, 3, 4}));
    // Nothing clears the reports in this test, so this check covers every lookup above. It has to
    // come before the rebinding below, whose warning is then the whole list.
    EXPECT_TRUE(texts().empty());
    // A symbol after the number rebinds, with a warning.
    read("(side 2 greens)");
    EXPECT_EQ(c_number(symbol_value(greens)), 2);
    EXPECT_EQ(texts(), std::vector<std::string>{"Symbol `greens' has been bound already, overwriting"});
}

TEST_F(SideRead, IndependentUnitsFormFillsTheIndependents)
{
    read("(independent-units (color \"grey\"))");
    EXPECT_EQ(indepside->id, 0);
    EXPECT_STREQ(indepside->color, "grey");
    // The independents have a record and the number 0 but are not counted in numsides, whichever
    // form fills them.
    EXPECT_EQ(numsides, 0);
    read("(independent-units (adjective \"wild\"))");
    EXPECT_STREQ(indepside->color, "grey");
    EXPECT_STREQ(indepside->adjective, "wild");
    EXPECT_EQ(numsides, 0);
    // A symbol names the independents without making a side; number 0
    // and the independents' own names address them too.
    read("(independent-units loose (noun \"Loner\"))");
    EXPECT_EQ(numsides, 0);
    EXPECT_EQ(c_number(symbol_value(intern_symbol("loose"))), 0);
    EXPECT_STREQ(indepside->noun, "Loner");
    // The noun became "Loner", yet the plural is not turned into "Loners": a plural already there
    // is kept, and the derived one is for a side that has none.
    EXPECT_STREQ(indepside->plural_noun, "Independents");
    read("(side 0 (short-name \"I\"))");
    read("(side \"wild\" (long-name \"The Wild\"))");
    EXPECT_EQ(numsides, 0);
    EXPECT_STREQ(indepside->short_name, "I");
    EXPECT_STREQ(indepside->long_name, "The Wild");
    EXPECT_TRUE(texts().empty());
}

TEST_F(SideRead, SideDefaultsComeBeforeTheSidesOwnProperties)
{
    // The defaults are applied to a new side first and its own bindings after them, so the last
    // value written wins: the first side ends with blue over the default red, and keeps
    // names_locked 1 since its form does not mention it.
    read("(side-defaults (names-locked 1) (color \"red\"))");
    read("(side (color \"blue\"))");
    EXPECT_EQ(lastside->names_locked, 1);
    EXPECT_STREQ(lastside->color, "blue");
    read("(side)");
    EXPECT_STREQ(lastside->color, "red");
    // Before any side defaults exist at all a side form still reads.
    side_defaults = nullptr;
    read("(side (color \"white\"))");
    EXPECT_STREQ(lastside->color, "white");
    // A 0 here shows that the earlier default of 1 went with the defaults list and was not left
    // behind in new sides.
    EXPECT_EQ(lastside->names_locked, 0);
}

// Sides hold arrays sized by the number of types, so a type added after the first side would have
// no room in them. The count therefore stays at 3, the form is reported, and materials and
// advances are closed as well.
TEST_F(SideRead, ALateUnitTypeIsRefusedOnceASideExists)
{
    read("(side)");
    read("(unit-type plane)");
    EXPECT_EQ(numutypes, 3);
    EXPECT_FALSE(texts().empty());
    EXPECT_EQ(canaddmtype, 0);
    EXPECT_EQ(canaddatype, 0);
}

// ---- The property engine ----

TEST_F(SideRead, EveryKeywordReachesItsField)
{
    add_mtype("fuel");
    add_atype("fire");
    using check_fn = std::function<bool(a_side *)>;
    // A row's check runs on the side the binding filled, where it must hold, and for a restricted
    // row also on a side that refused it, where it must fail. The value in a restricted binding
    // must thus differ from what a new side starts with, and its check must bear arrays not made
    // yet, hence the null tests before some of the indexing.
    struct case_t {
        const char *binding;
        bool restricted;
        check_fn check;
    } cases[] = {
        {"(name \"N\")", false, [](a_side *s) { return std::string(s->name) == "N"; }},
        {"(long-name \"L\")", false, [](a_side *s) { return std::string(s->long_name) == "L"; }},
        {"(short-name \"S\")", false, [](a_side *s) { return std::string(s->short_name) == "S"; }},
        {"(noun \"Elf\")", false, [](a_side *s) { return std::string(s->noun) == "Elf"; }},
        {"(plural-noun \"Elves\")", false,
         [](a_side *s) { return std::string(s->plural_noun) == "Elves"; }},
        {"(adjective \"elvish\")", false,
         [](a_side *s) { return std::string(s->adjective) == "elvish"; }},
        {"(color \"green\")", false, [](a_side *s) { return std::string(s->color) == "green"; }},
        {"(emblem-name \"leaf\")", false,
         [](a_side *s) { return std::string(s->emblem_name) == "leaf"; }},
        {"(class \"c\")", true, [](a_side *s) { return s->sideclass && std::string(s->sideclass) == "c"; }},
        {"(names-locked 7)", false, [](a_side *s) { return s->names_locked == 7; }},
        {"(doctrines-locked 7)", false, [](a_side *s) { return s->doctrines_locked == 7; }},
        {"(self-unit 100000)", true, [](a_side *s) { return s->self_unit_id == 100000; }},
        {"(controlled-by 7)", true, [](a_side *s) { return s->controlled_by_id == 7; }},
        {"(player 7)", false, [](a_side *s) { return s->player_id == 7; }},
        {"(active 7)", true, [](a_side *s) { return s->ingame == 7; }},
        {"(ever-active 7)", true, [](a_side *s) { return s->everingame == 7; }},
        {"(priority 7)", true, [](a_side *s) { return s->priority == 7; }},
        {"(status 7)", true, [](a_side *s) { return s->status == 7; }},
        {"(willing-to-draw 7)", false, [](a_side *s) { return s->willingtodraw == 7; }},
        {"(finished-turn 7)", false, [](a_side *s) { return s->finishedturn == 7; }},
        {"(turn-time-used 7)", true, [](a_side *s) { return s->turn_time_used == 7; }},
        {"(total-time-used 7)", true, [](a_side *s) { return s->total_time_used == 7; }},
        {"(timeouts 7)", true, [](a_side *s) { return s->timeouts == 7; }},
        {"(timeouts-used 7)", true, [](a_side *s) { return s->timeouts_used == 7; }},
        {"(advantage 7)", true, [](a_side *s) { return s->advantage == 7; }},
        {"(advantage-min 7)", true, [](a_side *s) { return s->advantage_min == 7; }},
        {"(advantage-max 7)", true, [](a_side *s) { return s->advantage_max == 7; }},
        {"(current-advance 7)", false, [](a_side *s) { return s->current_advance == 7; }},
        {"(initial-center-at 4 9)", false,
         [](a_side *s) { return s->init_center_x == 4 && s->init_center_y == 9; }},
        {"(units (1 2))", false, [](a_side *s) { return length(s->units) == 2; }},
        {"(instructions (\"x\" \"y\" \"z\"))", false,
         [](a_side *s) { return length(s->instructions) == 3; }},
        {"(scores 1 2 3)", true, [](a_side *s) { return length(s->raw_scores) == 3; }},
        {"(ai-data 1 2)", false, [](a_side *s) { return length(s->ai_data) == 2; }},
        {"(ui-data 1 2 3 4)", false, [](a_side *s) { return length(s->ui_data) == 4; }},
        {"(feature-namers \"a\" \"b\")", false, [](a_side *s) { return length(s->feature_namers) == 2; }},
        {"(start-with 1 2 3)", true,
         [](a_side *s) { return s->start_with && s->start_with[2] == 3; }},
        {"(next-numbers 4 5 6)", true, [](a_side *s) { return s->next_numbers[1] == 5; }},
        {"(tech 4 5 6)", true, [](a_side *s) { return s->tech[2] == 6; }},
        {"(init-tech 4 5 6)", true, [](a_side *s) { return s->init_tech[0] == 4; }},
        {"(action-priorities (ship 5))", true,
         [](a_side *s) {
             // Just ship is listed, so the array is made for every type and the ones not named
             // hold -1.
             return s->action_priorities && s->action_priorities[0] == -1
                    && s->action_priorities[1] == 5 && s->action_priorities[2] == -1;
         }},
        {"(already-seen 2)", true,
         [](a_side *s) { return s->already_seen && s->already_seen[0] == 2 && s->already_seen[1] == -1; }},
        {"(already-seen-independent 2)", true,
         [](a_side *s) {
             // Plain numbers fill the array by type number from 0. The single 2 belongs to tank,
             // and the types past the end of the list hold -1.
             return s->already_seen_independent && s->already_seen_independent[0] == 2
                    && s->already_seen_independent[2] == -1;
         }},
        {"(advances-done 1)", false, [](a_side *s) { return s->advances_done[0] == 1; }},
        {"(treasury 70000)", false, [](a_side *s) { return s->treasury[0] == 70000; }},
        {"(trusts 0 1)", false, [](a_side *s) { return s->trusts[1] == 1; }},
        {"(trades 0 0 1)", false, [](a_side *s) { return s->trades[2] == 1; }},
        {"(gain-counts 0 0 0 0 9)", true, [](a_side *s) { return s->gain_counts[4] == 9; }},
        {"(loss-counts 0 0 0 0 0 0 0 9)", true, [](a_side *s) { return s->loss_counts[7] == 9; }},
        {"(attack-stats (ship 0 100000))", true,
         [](a_side *s) { return s->attack_stats[1] && s->attack_stats[1][1] == 100000; }},
        {"(hit-stats (sub 1 2 3))", true,
         [](a_side *s) { return s->hit_stats[2] && s->hit_stats[2][2] == 3; }},
        {"(unit-namers \"a\" \"b\")", false,
         [](a_side *s) { return s->unit_namers && std::string(s->unit_namers[1]) == "b"; }},
        {"(default-doctrine 9)", false,
         [](a_side *s) { return s->default_doctrine && s->default_doctrine->id == 9; }},
        {"(doctrines (ship 8))", false,
         [](a_side *s) { return s->doctrines && s->doctrines[1]->id == 8; }},
        {"(unit-views (tank 1 Bob 1 3 2 1 5 42))", true,
         [](a_side *s) { return s->unit_views_read == 1 && unit_view_with_id(s, 42) != nullptr; }},
        {"(terrain-view \"4b\")", true,
         [](a_side *s) { return s->terrain_view && s->terrain_view[cell_index(3, 3)] == 1; }},
        {"(terrain-view-dates \"4c\")", true,
         [](a_side *s) { return s->terrain_view_dates && s->terrain_view_dates[cell_index(2, 3)] == 2; }},
    };
    // The terrain type and the area come before the cases because the view rows are read against
    // the area's cells. In a row such as "4b" the number repeats the letter and the letter gives
    // the value, a being 0, b 1 and c 2. Rows start at the top, so in an area 4 high "4b" puts 1
    // in the cells x 0 to 3 of y 3.
    add_ttype("plain");
    make_area(8, 4, true);
    set_g_see_terrain_always(0);
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.binding);
        init_sides();
        a_side *side = new_side();
        headless::clear();
        // fill_in_side takes a list of bindings, so the one binding is wrapped in a list of its
        // own. The last argument tells whether the call is restricted: with 0 every keyword is
        // taken, with 1 the restricted ones are refused.
        fill_in_side(side, cons(form(c.binding), lispnil), 0);
        EXPECT_TRUE(c.check(side));
        EXPECT_TRUE(texts().empty());
        if (c.restricted) {
            // A restricted call refuses the row and changes nothing.
            a_side *other = new_side();
            headless::clear();
            fill_in_side(other, cons(form(c.binding), lispnil), 1);
            EXPECT_FALSE(c.check(other));
            // The keyword is cut out of the binding's text: it starts after the parenthesis and
            // its length is the place of the first space less one. For (class "c") the space is at
            // 6, which gives the five letters of class.
            std::string key(c.binding + 1, std::string(c.binding).find(' ') - 1);
            EXPECT_EQ(texts(), std::vector<std::string>{"No permission to set property `" + key + "'"});
        }
    }
}

TEST_F(SideRead, ValueKindsAndTheirFallbacks)
{
    a_side *side = new_side();
    read("(define p 3)");
    read("(define v \"text\")");
    headless::clear();
    // A value of the wrong kind leaves the field empty and raises no report: the number 5 gives no
    // long name, and v, bound to a string, gives 0 for a number. The symbol p is looked up and
    // gives its 3.
    fill_in_side(side, form("((name \"S\") (long-name 5) (active v) (priority p))"), 0);
    EXPECT_STREQ(side->name, "S");
    EXPECT_EQ(side->long_name, nullptr);
    EXPECT_EQ(side->ingame, 0);
    EXPECT_EQ(side->priority, 3);
    // Sixteen bits are stored.
    fill_in_side(side, form("((names-locked 65537))"), 0);
    // 65537 is 65536 + 1, and the low sixteen bits of it are 1. The high part is dropped without a
    // report.
    EXPECT_EQ(side->names_locked, 1);
    // Feature namers put later ones first; an empty binding empties them.
    fill_in_side(side, form("((feature-namers \"c\") (feature-namers \"a\" \"b\"))"), 0);
    // The second binding goes in front of the first and keeps its own order, so "c" followed by
    // "a" "b" makes the list a, b, c.
    ASSERT_EQ(length(side->feature_namers), 3);
    EXPECT_STREQ(c_string(car(side->feature_namers)), "a");
    EXPECT_STREQ(c_string(elt(side->feature_namers, 2)), "c");
    fill_in_side(side, form("((feature-namers))"), 0);
    EXPECT_EQ(side->feature_namers, lispnil);
    EXPECT_TRUE(texts().empty());
}

// Object rows keep what they hold: a symbol there is data, whatever it is
// bound to, and reading it warns of nothing.
TEST_F(SideRead, ObjectRowsKeepTheirSymbols)
{
    a_side *side = new_side();
    headless::clear();
    // The symbols tank and sub are bound to unit types here and zoom is bound to nothing; both
    // kinds must come through as symbols. The units and instructions rows store their one value
    // itself, while ui-data, ai-data and scores store the rest of the binding as a list, which is
    // why the checks below take the car of those three.
    fill_in_side(side, form("((units tank) (instructions zoom) (ui-data zoom 2) (ai-data tank)"
                            " (scores sub 3))"),
                 0);
    EXPECT_STREQ(c_string(side->units), "tank");
    EXPECT_TRUE(symbolp(side->units));
    EXPECT_STREQ(c_string(side->instructions), "zoom");
    EXPECT_STREQ(c_string(car(side->ui_data)), "zoom");
    EXPECT_TRUE(symbolp(car(side->ai_data)));
    EXPECT_TRUE(symbolp(car(side->raw_scores)));
    EXPECT_TRUE(texts().empty());
}

// An empty unit-views form gives the side an empty table.
TEST_F(SideRead, EmptyUnitViewsMakeAnEmptyTable)
{
    make_area(20, 15, false);
    a_side *side = new_side();
    // The table must be absent beforehand, or the check after the form would prove nothing about
    // the form.
    ASSERT_EQ(side->unit_views, nullptr);
    fill_in_side(side, form("((unit-views))"), 0);
    EXPECT_NE(side->unit_views, nullptr);
    EXPECT_EQ(unit_view_at(side, 10, 10), nullptr);
}

TEST_F(SideRead, MalformedBindingEndsTheListAndUnknownKeywordsWarn)
{
    a_side *side = new_side();
    headless::clear();
    // An unknown keyword such as glow is reported and passed over, but stop is not a binding at
    // all and ends the reading, so the name after it is not set. What was read before it, the
    // noun, stays.
    fill_in_side(side, form("((noun \"Dwarf\") (glow 1) stop (name \"late\"))"), 0);
    EXPECT_STREQ(side->noun, "Dwarf");
    EXPECT_EQ(side->name, nullptr);
    // The plural noun is not derived after a malformed binding.
    EXPECT_EQ(side->plural_noun, nullptr);
    auto t = texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NE(t[0].find("has no property named glow"), std::string::npos) << t[0];
    EXPECT_NE(t[1].find("property binding"), std::string::npos) << t[1];
    // Plural forms of nouns.
    const char *nouns[][2] = {{"Dwarf", "Dwarfs"}, {"Swiss", "Swiss"}, {"Welsh", "Welsh"},
                              {"Chinese", "Chinese"}};
    // "Dwarf" takes an s, while "Swiss", "Welsh" and "Chinese" serve as their own plurals.
    for (auto &n : nouns) {
        a_side *s = new_side();
        // The list ((noun "Dwarf")) is built by hand because the noun changes from row to row.
        // Each goes to a new side, since a plural already derived would be kept.
        fill_in_side(s, cons(cons(intern_symbol("noun"), cons(new_string(n[0]), lispnil)), lispnil), 0);
        EXPECT_STREQ(s->plural_noun, n[1]);
    }
}

TEST_F(SideRead, NamesInUseWarnButStaySet)
{
    read("(side (name \"Reds\") (adjective \"red\"))");
    a_side *other = new_side();
    headless::clear();
    // A name is compared with the names of other sides across kinds: "red" clashes with an
    // adjective and "Reds", given as a color, with a name. The empty noun clashes with nothing and
    // raises no report.
    fill_in_side(other, form("((name \"red\") (color \"Reds\") (noun \"\"))"), 0);
    EXPECT_STREQ(other->name, "red");
    EXPECT_STREQ(other->color, "Reds");
    auto t = texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NE(t[0].find("Side name `red' is already in use"), std::string::npos) << t[0];
    EXPECT_NE(t[1].find("Side color `Reds' is already in use"), std::string::npos) << t[1];
    // A side's own names are not a clash.
    headless::clear();
    fill_in_side(side_n(1), form("((name \"Reds\") (adjective \"red\"))"), 0);
    // Both warnings come from the other side, which still holds the name "red" and the color
    // "Reds"; side 1 giving itself its own two names again adds none.
    EXPECT_EQ(texts().size(), 2u);
    headless::clear();
    fill_in_side(other, form("((color \"blue\"))"), 0);
    fill_in_side(side_n(1), form("((name \"Reds\") (adjective \"red\"))"), 0);
    // With the other side's color now blue, "Reds" is free again. The adjective "red" still meets
    // the other side's name, which leaves one report.
    EXPECT_EQ(texts().size(), 1u);
}

// ---- Side masks and value lists ----

TEST_F(SideRead, SideValueListsStayInsideTheirArrays)
{
    read("(side)");
    read("(side)");
    read("(define s2 2)");
    read("(define s0 0)");
    // A plain number is stored by its place in the list, with entry 0 for the independents; a
    // symbol bound to a side number sets that side to 1; a pair gives side and value. So (0 1 1)
    // fills entries 0 to 2, (s2) sets entry 2 to 1 and ((2 0)) sets it to 0. A limit of 3 leaves
    // room for entries 0 to 3: further plain numbers are dropped silently, but a pair naming side
    // 4 is reported.
    struct case_t {
        const char *list;
        int sides_max;
        std::vector<int16_t> expect;  // entries 0..5
        int warnings;
    } cases[] = {
        {"(0 1 1)", 15, {0, 1, 1, 9, 9, 9}, 0},
        {"(s2)", 15, {9, 9, 1, 9, 9, 9}, 0},
        {"((2 0))", 15, {9, 9, 0, 9, 9, 9}, 0},
        {"(0)", 15, {0, 9, 9, 9, 9, 9}, 0},
        {"(s0)", 15, {9, 9, 9, 9, 9, 9}, 1},
        {"((20 1))", 15, {9, 9, 9, 9, 9, 9}, 1},
        {"(\"x\")", 15, {9, 9, 9, 9, 9, 9}, 1},
        {"(1 2 3 4 5 6)", 3, {1, 2, 3, 4, 9, 9}, 0},
        {"((4 1))", 3, {9, 9, 9, 9, 9, 9}, 1},
        // Entries are 16 bits: larger values stay at the nearer limit,
        // with a warning.
        {"(70000 -40000 32767)", 15, {32767, -32768, 32767, 9, 9, 9}, 2},
        {"((1 65537))", 15, {9, 32767, 9, 9, 9, 9}, 1},
        {"((1 -2147483648) (2 2147483647))", 15, {9, -32768, 32767, 9, 9, 9}, 2},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.list);
        set_g_sides_max(c.sides_max);
        headless::clear();
        // The array starts full of 9, a value none of the lists holds, so a 9 afterwards means
        // that the entry was not written.
        std::vector<int16_t> values(6, 9);
        interp_side_value_list(values.data(), form(c.list), 6);
        EXPECT_EQ(values, c.expect);
        EXPECT_EQ(static_cast<int>(texts().size()), c.warnings);
    }
    // A long list after sides-max was raised never stores past the array.
    set_g_sides_max(15);
    // The array length passed in bounds the writing as well as sides-max does: with 15 sides
    // allowed there would be 16 entries to fill, but the length of 4 stops the list after its
    // fourth number.
    std::vector<int16_t> small(4, 9);
    interp_side_value_list(small.data(), form("(1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20)"), 4);
    EXPECT_EQ(small, (std::vector<int16_t>{1, 2, 3, 4}));
    a_side *side = side_n(1);
    fill_in_side(side, form("((trusts 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20))"), 0);
    // Entry n of trusts holds n + 1 here, so the last entry, for side 15, holds 16. The four
    // numbers left in the list of twenty are dropped.
    EXPECT_EQ(side->trusts[MAXSIDES], 16);
    // A null array is a caller's fault, reported.
    headless::clear();
    interp_side_value_list(nullptr, form("(1)"), 4);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_NE(texts()[0].find("null array for side value list?"), std::string::npos);
}

TEST_F(SideRead, SideMaskLists)
{
    read("(side)");
    read("(side)");
    read("(side)");
    read("(define two 2)");
    read("(define three 3)");
    read("(define zero 0)");
    read("(define big 40)");
    // A number at the head of the list is taken as the whole mask, and what follows it is ignored
    // without a report, so (1 (2 0) 3) gives 1. Otherwise each entry sets the bit of its side:
    // sides 2 and 3 give 4 + 8 = 12, and a pair with value 0 leaves its bit clear. The
    // independents, number 40 and a string are each refused with one warning.
    struct case_t {
        const char *list;
        int32_t mask;
        int warnings;
    } cases[] = {
        {"(1 (2 0) 3)", 1, 0},
        {"(two three)", 12, 0},
        {"((two 1) (three 0))", 4, 0},
        {"(zero)", 0, 1},
        {"(big)", 0, 1},
        {"((\"a\" 1))", 0, 1},
        {"(100000)", 100000, 0},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.list);
        headless::clear();
        // The mask starts at a value no row expects, so a 0 afterwards was written by the call,
        // even where the list's one entry was refused.
        int32_t mask = -5;
        interp_side_mask_list(&mask, form(c.list));
        EXPECT_EQ(mask, c.mask);
        EXPECT_EQ(static_cast<int>(texts().size()), c.warnings);
    }
}

TEST_F(SideRead, StatisticsRowsAndCountsAtTheirWidths)
{
    a_side *side = new_side();
    headless::clear();
    // The middle entries name no unit type and raise one report between them, and the reading goes
    // on to ship. Its row has four numbers for three unit types; the extra one is reported and the
    // row is still made.
    fill_in_side(side, form("((attack-stats (tank 3 0 1) (plane 1) 5 (ship 0 0 0 7)))"), 0);
    ASSERT_NE(side->attack_stats[0], nullptr);
    EXPECT_EQ(side->attack_stats[0][0], 3);
    EXPECT_EQ(side->attack_stats[0][2], 1);
    // A row is made for a type when the list names it, so sub has none and readers of these tables
    // must expect null rows.
    EXPECT_EQ(side->attack_stats[2], nullptr);
    ASSERT_NE(side->attack_stats[1], nullptr);
    auto t = texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NE(t[0].find("non unit type"), std::string::npos);
    EXPECT_NE(t[1].find("too many numbers in list"), std::string::npos);
    headless::clear();
    std::string many = "((gain-counts";
    for (int i = 0; i < 13; ++i)
        many += " " + std::to_string(i + 1);
    many += "))";
    fill_in_side(side, form(many.c_str()), 0);
    // Thirteen numbers are given and twelve have a place: the entry at index 11 holds 12, and the
    // thirteenth is dropped with the one report.
    EXPECT_EQ(side->gain_counts[11], 12);
    EXPECT_EQ(texts().size(), 1u);
    // Gain and loss counts are 16 bits: larger values keep their low 16 bits.
    headless::clear();
    fill_in_side(side, form("((gain-counts 70000 -1 32768) (loss-counts 65536 99))"), 0);
    // 70000 less 65536 is 4464; in the same way 32768 becomes -32768 and 65536 becomes 0. No
    // report is raised, unlike the side value lists, which stop at the nearer limit and warn.
    EXPECT_EQ(side->gain_counts[0], 4464);
    EXPECT_EQ(side->gain_counts[1], -1);
    EXPECT_EQ(side->gain_counts[2], -32768);
    EXPECT_EQ(side->loss_counts[0], 0);
    EXPECT_EQ(side->loss_counts[1], 99);
    EXPECT_TRUE(texts().empty());
}

// ---- Unit views and view layers ----

TEST_F(SideRead, UnitViews)
{
    // The area and the limit are set to make single entries fail: x 25 lies past the width of 20,
    // side 4 past the limit of 3, and the cell 0, 2 outside the hexagon.
    make_area(20, 15, false);
    set_g_sides_max(3);
    a_side *side = new_side();
    headless::clear();
    // An entry runs type, side, name, size, x, y, complete, date, id. The name may be left out: a
    // number after the side is then taken as the size, so (tank 1 1 10 12 1 5 44) is a nameless
    // view of size 1 at 10, 12. Quoted names keep their parentheses and inner quotes.
    fill_in_side(side, form("((unit-views (tank 1 Bob 1 10 12 1 5 42) (ship 2 \"The (Odd) \\\"One\\\"\" 2 3 4 0 6 43)"
                            " (tank 1 1 10 12 1 5 44) (tank 1 10 12)"
                            " (tank 1 x 1 25 2 1 5 45) (tank 4 x 1 3 5 1 5 46) (sub 1 x 1 0 2 1 5 47)"
                            " (5 1) (tank 1 x 1 3 5 1 5 48)))"),
                 0);
    a_unit_view *bob = unit_view_with_id(side, 42);
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->type, tank);
    EXPECT_EQ(bob->siden, 1);
    EXPECT_STREQ(bob->name, "Bob");
    EXPECT_EQ(bob->size, 1);
    EXPECT_EQ(bob->x, 10);
    EXPECT_EQ(bob->y, 12);
    EXPECT_EQ(bob->complete, 1);
    EXPECT_EQ(bob->date, 5);
    a_unit_view *odd = unit_view_with_id(side, 43);
    ASSERT_NE(odd, nullptr);
    EXPECT_STREQ(odd->name, "The (Odd) \"One\"");
    // A view may name a side that has not been made, as side 2 here: its number has to lie within
    // sides-max and no more.
    EXPECT_EQ(odd->siden, 2);
    a_unit_view *unnamed = unit_view_with_id(side, 44);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->name, nullptr);
    EXPECT_EQ(unnamed->x, 10);
    // (tank 1 10 12): size 10, x 12, the rest 0.
    a_unit_view *shortv = unit_view_at(side, 12, 0);
    ASSERT_NE(shortv, nullptr);
    EXPECT_EQ(shortv->size, 10);
    EXPECT_EQ(shortv->id, 0);
    // x past the width, side past sides-max and a cell off the hexagonal
    // area are skipped one by one; a bad type ends the list.
    EXPECT_EQ(unit_view_with_id(side, 45), nullptr);
    EXPECT_EQ(unit_view_with_id(side, 46), nullptr);
    EXPECT_EQ(unit_view_with_id(side, 47), nullptr);
    EXPECT_EQ(unit_view_with_id(side, 48), nullptr);
    EXPECT_EQ(texts(), (std::vector<std::string>{"bad uview", "bad uview", "bad uview", "bad uview"}));
    // The flag says that a unit-views form was read, and refused entries do not take it back.
    EXPECT_EQ(side->unit_views_read, 1);
}

TEST_F(SideRead, ViewLayers)
{
    make_area(6, 3, true);
    set_g_see_terrain_always(0);
    int plain = add_ttype("plain", 0);
    int road = add_ttype("road", 2);
    (void)plain;
    a_side *side = new_side();
    headless::clear();
    // In an area 6 wide and 3 high the first string fills the top row, y 2, with 2 and the second
    // fills y 1 with 3. The dates "3e" put 4 in three cells, and "2b" gives road the value 1 at x
    // 0 and 1 while the cell at x 2 stays 0. The aux binding for plain and the one without a type
    // raise no report.
    fill_in_side(side, form("((terrain-view \"6c\" \"6d\") (terrain-view-dates \"3e\")"
                            " (aux-terrain-view road \"2b\") (aux-terrain-view plain \"6c\")"
                            " (aux-terrain-view \"6c\"))"),
                 0);
    ASSERT_NE(side->terrain_view, nullptr);
    EXPECT_EQ(side->terrain_view[cell_index(5, 2)], 2);
    EXPECT_EQ(side->terrain_view[cell_index(5, 1)], 3);
    EXPECT_EQ(side->terrain_view_dates[cell_index(2, 2)], 4);
    ASSERT_NE(side->aux_terrain_view, nullptr);
    ASSERT_NE(side->aux_terrain_view[road], nullptr);
    EXPECT_EQ(side->aux_terrain_view[road][cell_index(1, 2)], 1);
    EXPECT_EQ(side->aux_terrain_view[road][cell_index(2, 2)], 0);
    EXPECT_TRUE(texts().empty());
    // Under see-all nothing is read.
    set_g_see_all(1);
    // The side is made after see-all is set, so neither its making nor the two bindings give it a
    // layer.
    a_side *seer = new_side();
    fill_in_side(seer, form("((terrain-view \"6c\") (aux-terrain-view road \"2b\"))"), 0);
    EXPECT_EQ(seer->terrain_view, nullptr);
    EXPECT_EQ(seer->aux_terrain_view, nullptr);
}

TEST_F(SideRead, EachViewLayerKeywordFillsItsOwnLayer)
{
    int plain = add_ttype("plain", 0);
    int road = add_ttype("road", 2);
    int fuel = add_mtype("fuel");
    make_area(6, 3, true);
    // The tables give plain a store of fuel that is not seen at all times, which gives the
    // material layers something to hold. Types and area come first because the table forms name
    // the types.
    read("(table terrain-storage-x (plain fuel 10))");
    read("(table see-material-always (plain fuel 0))");
    EXPECT_EQ(tm_storage_x(plain, fuel), 10);
    any_material_views = -1;
    set_g_see_terrain_always(0);
    set_g_see_weather_always(0);
    any_temp_variation = any_clouds = any_wind_variation = 1;
    (void)plain;
    using layer_fn = std::function<int(a_side *)>;
    // This tells three states apart at one cell of the top row: -1 for a layer not made, 0 for one
    // made but not written, and 1 once "6b" has filled the row. It takes a pointer to any element
    // type because the layers differ in width.
    auto at = [](const auto *layer) { return layer != nullptr ? static_cast<int>(layer[cell_index(1, 2)]) : -1; };
    // Layers of one group are made together by their first write; the
    // terrain view and its dates are made at once.
    struct case_t {
        // The group names the layers that come into being together, and an empty group marks those
        // a side has from the start. A material view and its dates are two groups, while the cloud
        // layers and their dates are one.
        const char *binding;
        const char *group;
        layer_fn layer;
    } cases[] = {
        {"(terrain-view \"6b\")", "", [&](a_side *s) { return at(s->terrain_view); }},
        {"(terrain-view-dates \"6b\")", "", [&](a_side *s) { return at(s->terrain_view_dates); }},
        {"(aux-terrain-view road \"6b\")", "aux",
         [&](a_side *s) { return s->aux_terrain_view ? at(s->aux_terrain_view[road]) : -1; }},
        {"(material-view fuel \"6b\")", "material",
         [&](a_side *s) { return s->material_view ? at(s->material_view[fuel]) : -1; }},
        {"(material-view-dates fuel \"6b\")", "material dates",
         [&](a_side *s) { return s->material_view_dates ? at(s->material_view_dates[fuel]) : -1; }},
        {"(temperature-view \"6b\")", "temperature",
         [&](a_side *s) { return at(s->temperature_view); }},
        {"(temperature-view-dates \"6b\")", "temperature",
         [&](a_side *s) { return at(s->temperature_view_dates); }},
        {"(cloud-view \"6b\")", "cloud", [&](a_side *s) { return at(s->cloud_view); }},
        {"(cloud-bottom-view \"6b\")", "cloud", [&](a_side *s) { return at(s->cloud_bottom_view); }},
        {"(cloud-height-view \"6b\")", "cloud", [&](a_side *s) { return at(s->cloud_height_view); }},
        {"(cloud-view-dates \"6b\")", "cloud", [&](a_side *s) { return at(s->cloud_view_dates); }},
        {"(wind-view \"6b\")", "wind", [&](a_side *s) { return at(s->wind_view); }},
        {"(wind-view-dates \"6b\")", "wind", [&](a_side *s) { return at(s->wind_view_dates); }},
    };
    // Answers whether a layer exists after one layer of the given group was written: layers with
    // an empty group do in any case, the others when the groups match.
    auto made = [](const case_t &layer, const char *group) {
        return layer.group[0] == '\0' || strcmp(layer.group, group) == 0;
    };
    std::vector<a_side *> sides;
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.binding);
        // Every binding needs a side of its own, since layers stay once made and those of earlier
        // rows would no longer read -1.
        init_sides();
        a_side *side = new_side();
        fill_in_side(side, cons(form(c.binding), lispnil), 0);
        // The binding's own layer holds the value, every other made stays 0
        // and the rest are not made.
        for (const case_t &other : cases)
            EXPECT_EQ(other.layer(side), &other == &c ? 1 : made(other, c.group) ? 0 : -1)
                << other.binding;
    }
    // The aux-terrain-view-dates binding stores nothing anywhere.
    init_sides();
    a_side *side = new_side();
    fill_in_side(side, form("((aux-terrain-view-dates road \"6b\"))"), 0);
    // No layer has the group "none", so just the terrain view and its dates are expected to exist,
    // both still 0.
    for (const case_t &other : cases)
        EXPECT_EQ(other.layer(side), made(other, "none") ? 0 : -1) << other.binding;
    // Under see-all not one layer is made or filled.
    set_g_see_all(1);
    init_sides();
    side = new_side();
    for (const case_t &c : cases)
        fill_in_side(side, cons(form(c.binding), lispnil), 0);
    for (const case_t &c : cases)
        EXPECT_EQ(c.layer(side), -1) << c.binding;
    // The reports are not cleared anywhere in this test, so an empty list here covers every
    // binding above, the ones under see-all included.
    EXPECT_TRUE(texts().empty());
}

// ---- Standing orders ----

TEST_F(SideRead, StandingOrders)
{
    a_side *side = new_side();
    headless::clear();
    // Orders are kept in the order read. The types may be u* for all of them, a list or a single
    // name; (always) gives condition 0, @ takes two numbers, and near is stored as the within
    // condition with its third number in a3.
    fill_in_side(side, form("((standing-order u* (always) (disband))"
                            " (standing-order (ship) (@ 10 12) (disband))"
                            " (standing-order sub (near 1 2 3 4) (disband))"
                            " (standing-order tank (never) (disband)))"),
                 0);
    a_standing_order *o = side->orders;
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->condtype, 0);
    for (int u = 0; u < numutypes; ++u)
        EXPECT_EQ(o->types[u], 1);
    ASSERT_NE(o->task, nullptr);
    o = o->next;
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->condtype, ORDER_COND_AT);
    EXPECT_EQ(o->types[tank], 0);
    EXPECT_EQ(o->types[ship], 1);
    EXPECT_EQ(o->a1, 10);
    EXPECT_EQ(o->a2, 12);
    // The @ condition uses just a1 and a2, and the argument it does not use stays 0.
    EXPECT_EQ(o->a3, 0);
    o = o->next;
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->condtype, ORDER_COND_WITHIN);
    EXPECT_EQ(o->types[sub], 1);
    EXPECT_EQ(o->a3, 3);
    // The unknown condition dropped its order.
    EXPECT_EQ(o->next, nullptr);
    auto t = texts();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NE(t[0].find("standing order condition"), std::string::npos) << t[0];
    EXPECT_NE(t[0].find("has no property named never"), std::string::npos) << t[0];
    // An order without a task cancels the first one with its condition.
    fill_in_side(side, form("((standing-order (ship) (@ 10 12)))"), 0);
    ASSERT_NE(side->orders, nullptr);
    ASSERT_NE(side->orders->next, nullptr);
    // The list was always, at, within. Taking out the middle one moves within up behind always,
    // and the form that cancelled adds no order of its own.
    EXPECT_EQ(side->orders->next->condtype, ORDER_COND_WITHIN);
}

// ---- Unit namers ----

TEST_F(SideRead, UnitNamers)
{
    a_side *side = new_side();
    headless::clear();
    // A plain list is matched to the types by number: tank gets a, ship b and sub c. Unbound
    // symbols count as names, and the fourth has no type left to go to.
    fill_in_side(side, form("((unit-namers \"a\" b c d))"), 0);
    EXPECT_STREQ(side->unit_namers[0], "a");
    EXPECT_STREQ(side->unit_namers[1], "b");
    EXPECT_STREQ(side->unit_namers[2], "c");
    EXPECT_EQ(texts(), std::vector<std::string>{"more unit namers than unit types, ignoring extra"});
    headless::clear();
    // Entries may also name their types. Tank and ship get navy and sub is emptied; then 5 is no
    // namer and leaves navy alone, an entry for type 5 is refused, the 7 beside sub is reported
    // while sub still takes q, and the bare 9 is refused. Each fault costs one report and the
    // reading goes on.
    fill_in_side(side, form("((unit-namers ((tank ship) navy) (sub \"\") ((tank ship) 5) (5 x) ((sub 7) q) 9))"), 0);
    EXPECT_STREQ(side->unit_namers[0], "navy");
    EXPECT_STREQ(side->unit_namers[1], "navy");
    auto t = texts();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_NE(t[0].find("garbled unit namer"), std::string::npos) << t[0];
    EXPECT_NE(t[1].find("garbled unit types for namer"), std::string::npos) << t[1];
    EXPECT_NE(t[2].find("not a unit type"), std::string::npos) << t[2];
    EXPECT_NE(t[3].find("not a valid unit namer"), std::string::npos) << t[3];
    EXPECT_STREQ(side->unit_namers[2], "q");
    // An empty namer stores none.
    fill_in_side(side, form("((unit-namers \"\" (sub \"\")))"), 0);
    // The bare "" stands first and so empties tank, type 0; the pair empties sub. Ship is named by
    // neither and keeps navy.
    EXPECT_EQ(side->unit_namers[0], nullptr);
    EXPECT_EQ(side->unit_namers[2], nullptr);
    EXPECT_STREQ(side->unit_namers[1], "navy");
}

// ---- Doctrines ----

// Doctrine numbers are 1..32767: a form or a reference with another number
// warns and makes no doctrine.
TEST_F(SideRead, DoctrineNumbersOutOfRangeAreRefused)
{
    a_side *side = new_side();
    for (const char *number : {"2147483647", "32768", "0", "-4"}) {
        SCOPED_TRACE(number);
        headless::clear();
        // New doctrines go to the end of the list, so an unchanged last_doctrine shows that
        // neither the form nor the two references made one.
        a_doctrine *before = last_doctrine;
        read((std::string("(doctrine ") + number + " (repair-percent 40))").c_str());
        fill_in_side(side, form((std::string("((default-doctrine ") + number + "))").c_str()), 0);
        fill_in_side(side, form((std::string("((doctrines (tank ") + number + ")))").c_str()), 0);
        EXPECT_EQ(last_doctrine, before);
        // One report comes from the doctrine form, one from the default-doctrine binding and one
        // from the doctrines list.
        EXPECT_EQ(texts().size(), 3u);
    }
    headless::clear();
    read("(doctrine 32767 (repair-percent 40))");
    ASSERT_NE(find_doctrine(32767), nullptr);
    EXPECT_TRUE(texts().empty());
}

TEST_F(SideRead, DoctrineFormsAndReferences)
{
    read("(doctrine d1 (repair-percent 40))");
    a_doctrine *d1 = find_doctrine_by_name("d1");
    ASSERT_NE(d1, nullptr);
    EXPECT_EQ(d1->repair_percent, 40);
    a_obj *sym = intern_symbol("d1");
    // The form binds its unbound symbol to the doctrine's name as a string. Later references that
    // use the bare symbol d1 find the doctrine through that string.
    ASSERT_TRUE(stringp(symbol_value(sym)));
    EXPECT_STREQ(c_string(symbol_value(sym)), "d1");
    read("(doctrine 5 (locked x) (rearm-percent 30) (construction-run (ship 4)))");
    a_doctrine *d5 = find_doctrine(5);
    ASSERT_NE(d5, nullptr);
    // The value x is an unbound symbol and not a number, so locked is 0, and nothing is reported.
    EXPECT_EQ(d5->locked, 0);
    EXPECT_EQ(d5->rearm_percent, 30);
    EXPECT_EQ(d5->construction_run[1], 4);
    EXPECT_EQ(d5->name, nullptr);
    // An unnamed one gets the next id.
    read("(doctrine (resupply-percent 10))");
    EXPECT_EQ(last_doctrine->id, 6);
    EXPECT_EQ(last_doctrine->resupply_percent, 10);
    EXPECT_TRUE(texts().empty());
    // The symbol finds the doctrine made at the start, so this form adds to it. The unknown bogus
    // is reported and passed over, oops ends the list, and the locked 1 behind it is not read.
    read("(doctrine d1 (bogus 1) oops (locked 1))");
    EXPECT_EQ(d1->locked, 0);
    EXPECT_EQ(texts().size(), 2u);

    a_side *side = new_side();
    headless::clear();
    // No doctrine form gave the number 3, so the reference itself makes that doctrine, and the two
    // types listed together share the one record: a change to it reaches both.
    fill_in_side(side, form("((default-doctrine d1) (doctrines (tank d1) ((ship sub) 3)))"), 0);
    EXPECT_EQ(side->default_doctrine, d1);
    ASSERT_NE(side->doctrines, nullptr);
    EXPECT_EQ(side->doctrines[tank], d1);
    ASSERT_NE(side->doctrines[ship], nullptr);
    EXPECT_EQ(side->doctrines[ship]->id, 3);
    EXPECT_EQ(side->doctrines[sub], side->doctrines[ship]);
    EXPECT_TRUE(texts().empty());
    // Other types get the default doctrine.
    a_side *side2 = new_side();
    fill_in_side(side2, form("((doctrines (tank \"fresh\")))"), 0);
    // A string that matches no doctrine makes one of that name, in the way an unused number does.
    EXPECT_STREQ(side2->doctrines[tank]->name, "fresh");
    EXPECT_EQ(side2->doctrines[ship], side2->default_doctrine);
    headless::clear();
    // A failed binding does not end the outer list, which is why all three report. Inside the
    // doctrines binding the bad reference for ship does end the list, so sub is not given doctrine
    // 3.
    fill_in_side(side2, form("((default-doctrine) (default-doctrine (1)) (doctrines (ship (1)) (sub 3)))"), 0);
    auto t = texts();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_NE(t[0].find("no doctrine information supplied"), std::string::npos);
    EXPECT_NE(t[1].find("invalid doctrine reference"), std::string::npos);
    EXPECT_NE(t[2].find("invalid doctrine reference"), std::string::npos);
    // The invalid reference ended the list.
    EXPECT_NE(side2->doctrines[sub]->id, 3);
}

// ---- Players ----

TEST_F(SideRead, PlayerForms)
{
    // An empty string counts as no name, which leaves display_name null. The number 3 becomes the
    // player's id, and the next form with it adds to the same player instead of making another.
    read("(player 3 (display-name \"\") (name \"ann\") (ai-type-name \"mplayer\") (initial-advantage 2))");
    a_player *p3 = find_player(3);
    ASSERT_NE(p3, nullptr);
    EXPECT_EQ(p3->display_name, nullptr);
    EXPECT_STREQ(p3->name, "ann");
    EXPECT_STREQ(p3->ai_type_name, "mplayer");
    EXPECT_EQ(p3->initial_advantage, 2);
    read("(player 3 (config-name \"c\"))");
    EXPECT_EQ(numplayers, 1);
    EXPECT_STREQ(p3->config_name, "c");
    read("(player (password 7) (name bob))");
    EXPECT_EQ(numplayers, 2);
    // Neither the number 7 nor the unbound symbol bob is a string, so both fields stay null
    // without a report; an unknown keyword, as below, does warn.
    EXPECT_EQ(last_player->password, nullptr);
    EXPECT_EQ(last_player->name, nullptr);
    EXPECT_TRUE(texts().empty());
    read("(player (shoe 1))");
    EXPECT_EQ(texts().size(), 1u);
    EXPECT_NE(texts()[0].find("has no property named shoe"), std::string::npos);
}

// An id a player cannot hold (16 bits, with room for the next player's)
// is warned of and not given: the player and those made after it take
// valid ids.
TEST_F(SideRead, PlayerIdsPastTheirWidthAreIgnored)
{
    for (const char *id : {"32767", "40000", "99999999"}) {
        SCOPED_TRACE(id);
        headless::clear();
        // The id that is due next is noted first. The refused id must not touch the counter: the
        // player takes this one, and the player added afterwards the one after it.
        const int before = nextplayerid;
        read((std::string("(player ") + id + " (name \"zed\"))").c_str());
        ASSERT_EQ(texts().size(), 1u);
        EXPECT_NE(texts()[0].find(std::string("Player id ") + id + " out of range"), std::string::npos);
        EXPECT_STREQ(last_player->name, "zed");
        EXPECT_EQ(last_player->id, before);
        EXPECT_EQ(add_player()->id, before + 1);
    }
    headless::clear();
    // 32766 is the highest id a form may give, because the next player then takes 32767, the most
    // sixteen bits hold. This step comes last, as it uses up the ids.
    read("(player 32766 (name \"amy\"))");
    EXPECT_TRUE(texts().empty());
    EXPECT_STREQ(find_player(32766)->name, "amy");
    EXPECT_EQ(add_player()->id, 32767);
}

// ---- Unit defaults ----

TEST_F(SideRead, UnitDefaults)
{
    // The first value is kept and the 6 behind it reported. Defaults that no form has set read -1,
    // as cp does.
    read("(unit-defaults reset (s 2) (hp 5 6))");
    EXPECT_EQ(default_unit_side, 2);
    EXPECT_EQ(default_unit_hp, 5);
    EXPECT_EQ(default_unit_cp, -1);
    EXPECT_EQ(texts(), std::vector<std::string>{"Extra junk in a default hp property, ignoring"});
    headless::clear();
    read("(define s3 3)");
    // Values are looked up, so s3 gives 3. The unknown glob is reported twice, once as a keyword
    // and once for its second value, and the forms around it are still applied.
    read("(unit-defaults (@ 10 -5) (os s3) (cp 1) (cxp 2) (z 3) (in 4) (tp 3) (glob 1 2))");
    EXPECT_EQ(uxoffset, 10);
    EXPECT_EQ(uyoffset, -5);
    EXPECT_EQ(default_unit_origside, 3);
    EXPECT_EQ(default_unit_cp, 1);
    EXPECT_EQ(default_unit_cxp, 2);
    EXPECT_EQ(default_unit_z, 3);
    EXPECT_EQ(default_unit_transport, 4);
    ASSERT_NE(default_tooling, nullptr);
    EXPECT_EQ(default_tooling[0], 3);
    // A list shorter than the number of types leaves the types after it at 0, while a reset puts
    // the array back to -1.
    EXPECT_EQ(default_tooling[1], 0);
    // Reading unit defaults closes the unit types as making a side does; the tooling array just
    // made has its size from their number.
    EXPECT_EQ(canaddutype, 0);
    auto t = texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NE(t[0].find("has no property named glob"), std::string::npos);
    EXPECT_EQ(t[1], "Extra junk in a default glob property, ignoring");
    a_obj *spec = default_unit_spec;
    // The stored spec is that of the latest form, with its eight bindings, the unknown glob among
    // them. The bindings of the form before are not carried along.
    EXPECT_EQ(length(spec), 8);
    read("(unit-defaults reset)");
    EXPECT_EQ(uxoffset, 0);
    EXPECT_EQ(default_unit_side, -1);
    EXPECT_EQ(default_tooling[0], -1);
    headless::clear();
    // The bare 5 ends the list with one report, so the cp behind it keeps its -1.
    read("(unit-defaults (hp 1) 5 (cp 9))");
    EXPECT_EQ(default_unit_cp, -1);
    EXPECT_EQ(texts().size(), 1u);
}

// ---- Debugging lines ----

TEST_F(SideRead, DebugLinesNameWhatWasRead)
{
    // The debug output is sent to a temporary file, and both switches are put back before the
    // first check that can leave the test, so a failure does not leave dfp pointing to a closed
    // file. Closing that file also removes it.
    FILE *saved = dfp;
    FILE *out = tmpfile();
    ASSERT_NE(out, nullptr);
    dfp = out;
    Debug = 1;
    read("(side (name \"Reds\"))");
    read("(doctrine (locked 1))");
    read("(player 2)");
    Debug = 0;
    dfp = saved;
    std::string text;
    rewind(out);
    for (int ch = fgetc(out); ch != EOF; ch = fgetc(out))
        text += static_cast<char>(ch);
    fclose(out);
    size_t side_line = text.find("  Got side ");
    size_t doctrine_line = text.find("  Got doctrine\n");
    size_t player_line = text.find("  Got player ");
    ASSERT_NE(side_line, std::string::npos) << text;
    ASSERT_NE(doctrine_line, std::string::npos) << text;
    ASSERT_NE(player_line, std::string::npos) << text;
    EXPECT_LT(side_line, doctrine_line);
    EXPECT_LT(doctrine_line, player_line);
}

// ---- Namers ----

TEST_F(SideRead, NamerForms)
{
    read("(namer ships (random \"a\" \"b\"))");
    read("(namer 4 (random-names))");
    read("(namer towns (grammar x))");
    a_obj *ships = intern_symbol("ships");
    ASSERT_TRUE(boundp(ships));
    EXPECT_EQ(symbol_value(ships)->type, POINTER);
    // Just the two namers bound to symbols enter the list, in the order read; the form with the
    // number 4 adds nothing and raises no report.
    ASSERT_EQ(length(namerlist), 2);
    EXPECT_EQ(car(namerlist), symbol_value(ships));
    EXPECT_EQ(cadr(namerlist), symbol_value(intern_symbol("towns")));
    EXPECT_TRUE(texts().empty());
}

}  // namespace

namespace {

// A module shaped like the side, player and doctrine sections of a game
// module and of a saved game.
class SideModule : public read_test::ReadTest {
  protected:
    void SetUp() override
    {
        // The base set-up empties the library list, so the library is added after it, and the
        // module can be looked up by name once the library is there. The module is read in full
        // here; the test just looks at the outcome.
        ReadTest::SetUp();
        use_library(std::string(PELKO_TEST_DATA_DIR) + "/lib");
        load_game_module(get_game_module("sides-game"), 1);
    }
};

TEST_F(SideModule, ReadsSidesPlayersDoctrinesOrdersAndViews)
{
    // The whole report list is compared first, in reading order, so a fault the module was not
    // meant to have shows at once. The form asking for side 40 becomes side 3 and is looked up by
    // that number below.
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "Side name `red' is already in use",
                           "sides-game:17: Side number 40 is not usable, numbering the side 3",
                           "sides-game:18: bad uview",
                           "sides-game:23: Should not be defining more unit types",
                       }));
    EXPECT_EQ(numutypes, 2);
    a_side *reds = side_n(1);
    a_side *blues = side_n(2);
    a_side *forty = side_n(3);
    ASSERT_NE(reds, nullptr);
    ASSERT_NE(blues, nullptr);
    ASSERT_NE(forty, nullptr);
    EXPECT_EQ(numsides, 3);
    EXPECT_STREQ(reds->name, "Reds");
    EXPECT_EQ(c_number(symbol_value(intern_symbol("reds"))), 1);
    EXPECT_EQ(c_number(symbol_value(intern_symbol("blues"))), 2);
    EXPECT_STREQ(blues->name, "red");
    EXPECT_STREQ(blues->plural_noun, "Blues");
    EXPECT_STREQ(forty->name, "Forty");
    for (a_side *s : {reds, blues, forty})
        EXPECT_EQ(s->names_locked, 1);
    EXPECT_STREQ(indepside->color, "grey");
    EXPECT_EQ(reds->player_id, 1);
    a_player *ann = find_player(1);
    ASSERT_NE(ann, nullptr);
    EXPECT_STREQ(ann->name, "ann");
    EXPECT_EQ(ann->ai_type_name, nullptr);
    ASSERT_NE(reds->default_doctrine, nullptr);
    EXPECT_STREQ(reds->default_doctrine->name, "careful");
    EXPECT_EQ(reds->default_doctrine->repair_percent, 80);
    EXPECT_EQ(reds->doctrines[1]->id, 4);
    EXPECT_EQ(reds->doctrines[1]->rearm_percent, 10);
    // Type 0 has no doctrine of its own and shares the record of the side's default, so the
    // pointers are equal and not just the contents.
    EXPECT_EQ(reds->doctrines[0], reds->default_doctrine);
    ASSERT_NE(reds->orders, nullptr);
    EXPECT_EQ(reds->orders->condtype, ORDER_COND_AT);
    EXPECT_EQ(reds->orders->a2, 2);
    ASSERT_NE(reds->orders->task, nullptr);
    EXPECT_STREQ(reds->unit_namers[0], "tanker");
    EXPECT_STREQ(reds->unit_namers[1], "sailor");
    a_unit_view *view = unit_view_with_id(reds, 7);
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->name, "Blue (tank)");
    EXPECT_EQ(view->siden, 2);
    EXPECT_EQ(unit_view_with_id(reds, 8), nullptr);
    EXPECT_EQ(reds->unit_views_read, 1);
    ASSERT_NE(reds->terrain_view, nullptr);
    EXPECT_EQ(reds->terrain_view[cell_index(2, 2)], 1);
    EXPECT_EQ(reds->terrain_view[cell_index(2, 0)], 3);
    ASSERT_NE(reds->aux_terrain_view, nullptr);
    ASSERT_NE(reds->aux_terrain_view[1], nullptr);
    EXPECT_EQ(reds->aux_terrain_view[1][cell_index(1, 2)], 1);
    a_obj *cities = intern_symbol("cities");
    ASSERT_TRUE(boundp(cities));
    EXPECT_EQ(car(namerlist), symbol_value(cities));
}

}  // namespace

namespace {

// Many sides with view layers on a large area: the layers they keep are
// charged to one budget before any is made, and a load that would pass it
// ends with an init error instead of taking the memory.
class ViewLayerBudget : public read_test::ReadTest {
  protected:
    void TearDown() override
    {
        // Init errors are put back to their usual handling here too, as a failed assertion leaves
        // the test before its loop does so.
        headless::throw_init_errors(false);
        ReadTest::TearDown();
    }

    // Eight materials the terrain hides, so each side keeps 37 bytes a
    // cell: terrain view 1, its dates 2, the materials and their dates 32
    // and the coverage 2.
    static std::string module_text(int width, int height, int sides)
    {
        std::string text = "(unit-type scout)\n(terrain-type plain)\n";
        for (int m = 1; m <= 8; ++m)
            text += "(material-type ore" + std::to_string(m) + ")\n";
        text += "(table terrain-storage-x (plain m* 10))\n"
                "(table see-material-always (plain m* 0))\n"
                "(set see-terrain-always 0)\n";
        text += "(area " + std::to_string(width) + " " + std::to_string(height) + ")\n";
        // Every side form writes one date, "b", which puts 1 in the first cell of the top row. A
        // side whose form was read to the end can be told by it.
        for (int s = 1; s <= sides; ++s)
            text += "(side " + std::to_string(s) + " (terrain-view-dates \"b\"))\n";
        return text;
    }
};

TEST_F(ViewLayerBudget, ALoadPastTheBudgetEndsWithAnInitError)
{
    // One side on 4000 x 4000 cells needs 16000000 x 37 = 592000000 bytes and fits; the second
    // brings it to 1184000000, past the limit of 1073741824, so the load ends there. Fifteen sides
    // on 400 x 400 need 88800000 and all fit.
    struct case_t {
        int width, height;
        std::string error;  // empty when the load reads to its end
    } cases[] = {
        {4000, 4000,
         "The view layers of 2 sides on a 4000 x 4000 area would take 1184000000 bytes, more "
         "than the 1073741824 allowed"},
        {400, 400, ""},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.width);
        // The first case ends in the middle of a load, so the engine and the reading state are set
        // up anew for each case.
        reset_engine();
        ReadTest::SetUp();
        // An init error now arrives as an exception whose text the test can compare.
        headless::throw_init_errors(true);
        std::string text = module_text(c.width, c.height, 15);
        std::string error;
        try {
            read_text_module("many-sides", text.c_str());
        } catch (const headless::init_error_end &end) {
            error = end.text;
        }
        EXPECT_EQ(error, c.error);
        ASSERT_NE(side_n(1), nullptr);
        // The sides read keep their terrain views; no material layer is made
        // before it is written.
        for (a_side *s = sidelist; s != nullptr; s = s->next) {
            if (s == indepside)
                continue;
            // In the case that fails, side 1 was charged and given its layers before the limit was
            // passed; a side after it has neither terrain view nor coverage.
            bool loaded = c.error.empty() || s->id == 1;
            EXPECT_EQ(s->terrain_view != nullptr, loaded) << s->id;
            EXPECT_EQ(s->coverage != nullptr, loaded) << s->id;
            // The table of pointers per material may exist while each layer in it is still null,
            // so code that reads a material view has to check both.
            if (s->material_view != nullptr) {
                for (int m = 0; m < nummtypes; ++m)
                    EXPECT_EQ(s->material_view[m], nullptr) << s->id;
            }
        }
        if (c.error.empty()) {
            EXPECT_EQ(numsides, 15);
            // The last side's date lies in the first cell of the top row, y being the height less
            // 1, which shows that the load went through to its final form.
            EXPECT_EQ(side_n(15)->terrain_view_dates[cell_index(0, c.height - 1)], 1);
        }
        headless::throw_init_errors(false);
    }
}

}  // namespace
