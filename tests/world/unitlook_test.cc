// Unit lookups by id, name, number and symbol; ordering of side lists;
// unit and type designations; the consistency check; unit vectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/lisp.h"
#include "headless/frontend.h"
#include "tests/world/unit_lookup_fixture.h"

namespace world_test {
namespace {

// Checks unit lookups, list ordering, designations, short names and unit vectors against tables of
// expected answers or slow reference walks written here. A typical test registers types with
// add_utype, calls start_units, then makes units and alters them before asking. Engine state such
// as unitlist, sidelist, nextid and longest_shortest is global, so what one call leaves behind
// shapes the next answer. Id changes go through set_unit_id so that the index hears of them, while
// hp is written directly and has to be noticed at lookup time.
class LookupTest : public UnitsTest {};

// What a walk of unitlist, newest first, answers.
a_unit *scan_for_id(int32_t id, bool living_only)
{
    // The first match wins, so of two records with one id the newer is returned. With living_only
    // a dead match does not end the walk: an older living record of the same id can still be the
    // answer.
    for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next)
        if (u->id == id && (!living_only || u->hp > 0))
            return u;
    return nullptr;
}

TEST_F(LookupTest, IdIndexAgreesWithListScanOverRandomPopulations)
{
    int a = add_utype("infantry");
    int b = add_utype("armor");
    start_units();
    // A fixed seed makes the sequence repeat on each run, so a failing id can be reproduced.
    std::mt19937 rng(2024);
    // Units pile up from round to round: 130, 260, 390 and at last 520 records. Units from earlier
    // rounds can be killed or renumbered again, which also tests an index that has already seen
    // many changes.
    for (int round = 0; round < 4; ++round) {
        // Enough units to need a second block of records.
        for (int i = 0; i < 130; ++i)
            make_unit(rng() % 2 ? a : b);
        for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next) {
            // Of six outcomes one kills, one renumbers and four leave the unit alone. The new ids
            // are drawn from 100000 to 149999 and may repeat, so shared ids can come up here as
            // well.
            switch (rng() % 6) {
            case 0:
                u->hp = 0;  // dead, still listed
                break;
            case 1:
                // An id read from a saved game, far past the ones given out.
                set_unit_id(u, 100000 + static_cast<int32_t>(rng() % 50000));
                break;
            default:
                break;
            }
        }
        // Besides ids in use, the probes take -1, 0 and the next ids to be given out. Asking for
        // all ids below nextid covers those whose unit has since been renumbered, so a stale index
        // entry would show as a mismatch.
        std::vector<int32_t> ids = {-1, 0, nextid, nextid + 1};
        for (int32_t id = 1; id < nextid; ++id)
            ids.push_back(id);
        for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next)
            ids.push_back(u->id);
        for (int32_t id : ids) {
            ASSERT_EQ(find_unit_dead_or_alive(id), scan_for_id(id, false)) << "id " << id;
            ASSERT_EQ(find_unit(id), scan_for_id(id, true)) << "id " << id;
        }
    }
}

TEST_F(LookupTest, IdsCarriedByTwoRecordsAnswerAsTheListWalkDoes)
{
    int a = add_utype("infantry");
    start_units();
    a_unit *older = make_unit(a);
    a_unit *newer = make_unit(a);
    // A malformed saved game gives two units one id: the newer is found.
    set_unit_id(older, 77);
    set_unit_id(newer, 77);
    EXPECT_EQ(find_unit_dead_or_alive(77), newer);
    // The newer one dead: the living older one is the living unit.
    newer->hp = 0;
    // The index cannot stop at the newest record of an id: it has to pass over the dead one and
    // reach the older one behind it.
    EXPECT_EQ(find_unit(77), older);
    EXPECT_EQ(find_unit_dead_or_alive(77), newer);
    // The newer one renumbered: the older one still carries the id.
    set_unit_id(newer, 78);
    EXPECT_EQ(find_unit_dead_or_alive(77), older);
    EXPECT_EQ(find_unit_dead_or_alive(78), newer);
    // The newer unit took number 78 while already dead, so a search among the living finds nobody.
    EXPECT_EQ(find_unit(78), nullptr);
}

TEST_F(LookupTest, DeadUnitIsFoundOnlyDeadOrAliveAndAForgottenRecordNotAtAll)
{
    int a = add_utype("infantry");
    start_units();
    a_unit *u = make_unit(a);
    int32_t id = u->id;
    EXPECT_EQ(find_unit(id), u);
    u->hp = 0;
    EXPECT_EQ(find_unit(id), nullptr);
    EXPECT_EQ(find_unit_dead_or_alive(id), u);
    // Giving the record back: forgotten by the index, off unitlist.
    unindex_unit_id(u);
    // As the newest unit, u is the head of unitlist, so moving the head on is enough to unlink it.
    unitlist = u->unitlist_next;
    u->id = -1;
    EXPECT_EQ(find_unit_dead_or_alive(id), nullptr);
    // The record itself now carries -1, yet asking for -1 must not bring it back.
    EXPECT_EQ(find_unit_dead_or_alive(-1), nullptr);
}

TEST_F(LookupTest, NameNumberAndSymbolLookupsFindTheNewestMatch)
{
    int a = add_utype("infantry");
    start_units();
    a_unit *u1 = make_unit(a);
    a_unit *u2 = make_unit(a);
    a_unit *u3 = make_unit(a);
    u1->name = copy_game_text("Alpha");
    u2->name = copy_game_text("Alpha");
    u3->name = nullptr;
    set_unit_number(u1, 4);
    set_unit_number(u2, 5);
    set_unit_number(u3, 4);
    // The extras have to exist before a symbol can be stored in them. u3 is left without this step
    // and still goes through reindex_unit below.
    init_unit_extras(u1);
    init_unit_extras(u2);
    u1->extras->sym = intern_symbol("first");
    u2->extras->sym = intern_symbol("second");
    // Names and symbols were assigned straight into the records, so each of the three units is
    // reindexed before the lookups are asked.
    for (a_unit *unit : {u1, u2, u3})
        reindex_unit(unit);
    a_obj *first_again = intern_symbol("first");
    struct Case {
        const char *what;
        a_unit *found;
        a_unit *want;
    };
    // The lookups run while this table is being filled, before u2 is killed further down. Number 4
    // belongs to u1 and u3, so the newer u3 is wanted.
    const Case cases[] = {
        {"name shared by two", find_unit_by_name("Alpha"), u2},
        {"name of nobody", find_unit_by_name("Beta"), nullptr},
        {"null name", find_unit_by_name(nullptr), nullptr},
        {"number shared by two", find_unit_by_number(4), u3},
        {"number of one", find_unit_by_number(5), u2},
        {"number of nobody", find_unit_by_number(6), nullptr},
        {"symbol", find_unit_by_symbol(first_again), u1},
        {"other symbol", find_unit_by_symbol(intern_symbol("second")), u2},
        {"unknown symbol", find_unit_by_symbol(intern_symbol("third")), nullptr},
        {"nil", find_unit_by_symbol(lispnil), nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.found, c.want) << c.what;
    // A dead unit is found by name too.
    u2->hp = 0;
    EXPECT_EQ(find_unit_by_name("Alpha"), u2);
}

TEST_F(LookupTest, CompareUnitsOrdersTypesNamesNumbersAndIds)
{
    int a = add_utype("infantry");
    int b = add_utype("armor");
    start_units();
    a_unit *x = make_unit(a);
    a_unit *y = make_unit(a);
    struct Case {
        int xtype, ytype;
        const char *xname, *yname;
        int xnum, ynum;
        int sign;
    };
    // Lesser keys often point the other way to show which key decides. In the first row x has
    // number 9 against 1, yet type a precedes type b and the sign is -1. Two equal names end the
    // comparison at 0, without going on to numbers or ids.
    const Case cases[] = {
        {a, b, "Zed", nullptr, 9, 1, -1},      // type first
        {b, a, nullptr, "Zed", 1, 9, 1},
        {a, a, "Zed", nullptr, 9, 1, -1},      // named before unnamed
        {a, a, nullptr, "Alpha", 1, 9, 1},
        {a, a, "Alpha", "Beta", 9, 1, -1},     // names
        {a, a, "Beta", "Alpha", 1, 9, 1},
        {a, a, "Same", "Same", 1, 9, 0},       // equal names: equal
        {a, a, nullptr, nullptr, 3, 7, -1},    // numbers
        {a, a, nullptr, nullptr, 7, 3, 1},
        {a, a, nullptr, nullptr, 5, 5, -1},    // then ids (x older)
    };
    // The same two records serve all rows. x was made first and keeps the lower id, which settles
    // the last row, where type, missing name and number are equal.
    for (const Case &c : cases) {
        x->type = static_cast<int16_t>(c.xtype);
        y->type = static_cast<int16_t>(c.ytype);
        x->name = c.xname ? copy_game_text(c.xname) : nullptr;
        y->name = c.yname ? copy_game_text(c.yname) : nullptr;
        x->number = c.xnum;
        y->number = c.ynum;
        int r = compare_units(x, y);
        // The result is reduced to -1, 0 or 1, so compare_units is free to return any magnitude.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.xname << " " << c.yname << " " << c.xnum;
    }
}

// The reference: passes over the list swapping adjacent units whose
// comparison is positive, until a pass swaps nothing.
std::vector<a_unit *> bubble_sorted(std::vector<a_unit *> v, bool byid)
{
    // Swapping on a strictly positive comparison leaves equal units in their incoming order. The
    // reference is therefore stable, and sort_units is held to the same order among ties.
    bool swapped = true;
    while (swapped) {
        swapped = false;
        // Writing the bound as i + 1 < size keeps an empty vector out of the loop; size() - 1
        // would wrap around to a huge unsigned number.
        for (size_t i = 0; i + 1 < v.size(); ++i) {
            int c = byid ? (v[i]->id > v[i + 1]->id ? 1 : 0) : compare_units(v[i], v[i + 1]);
            if (c > 0) {
                std::swap(v[i], v[i + 1]);
                swapped = true;
            }
        }
    }
    return v;
}

void expect_linked_both_ways(const a_side *side)
{
    const a_unit *head = side->unithead;
    // The list is a ring closed by the side's head record, so an empty list has head->next equal
    // to head and the loop does not run. For the last unit the check covers the head's prev link.
    for (const a_unit *u = head->next; u != head; u = u->next)
        ASSERT_EQ(u->next->prev, u);
    // The loop starts after the head, so the link from the first unit back to the head is checked
    // here.
    ASSERT_EQ(head->next->prev, head);
}

TEST_F(LookupTest, SortUnitsAgreesWithBubbleSortOnEqualNamesAndNumbers)
{
    int a = add_utype("infantry");
    int b = add_utype("armor");
    start_units();
    a_side *s1 = create_side();
    a_side *s2 = create_side();
    ASSERT_NE(s2, nullptr);
    std::mt19937 rng(77);
    // Two of the five entries are null and "Alpha" stands twice, so unnamed units and equal names
    // are both common.
    const char *names[] = {nullptr, nullptr, "Alpha", "Beta", "Alpha"};
    for (int i = 0; i < 60; ++i) {
        // The 60 units are dealt out in turn, 20 to each of the three sides.
        a_side *side = i % 3 == 0 ? indepside : (i % 3 == 1 ? s1 : s2);
        a_unit *u = make_unit(rng() % 2 ? a : b, side);
        const char *name = names[rng() % 5];
        u->name = name ? copy_game_text(name) : nullptr;
        // Three possible numbers for 60 units force many ties, which then fall through to the id.
        u->number = static_cast<int32_t>(rng() % 3);
        // Some ids read from a saved game, a few of them twice.
        if (rng() % 4 == 0)
            set_unit_id(u, static_cast<int32_t>(1000 - i));
        else if (rng() % 6 == 0)
            set_unit_id(u, 500);
    }
    // The first pass sorts by compare_units, the second by id. Units sharing id 500 tie in the
    // second, so their shuffled order has to survive the sort.
    for (int byid : {0, 1}) {
        // Shuffle each list, then sort it.
        for (a_side *side = sidelist; side != nullptr; side = side->next) {
            std::vector<a_unit *> units = side_units(side);
            std::shuffle(units.begin(), units.end(), rng);
            a_unit *head = side->unithead;
            // This empties the ring while the units are held in the vector alone. The list must be
            // copied out first, since their old links can no longer be reached from the head.
            head->next = head->prev = head;
            // In a ring head->prev is the last unit, so inserting after it appends and the list
            // takes on the shuffled order.
            for (a_unit *u : units)
                insert_unit_after(head->prev, u);
        }
        // The expected orders are worked out before sort_units runs, because it rearranges these
        // same lists.
        std::vector<std::vector<a_unit *>> want;
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            want.push_back(bubble_sorted(side_units(side), byid != 0));
        sort_units(byid);
        // The index moves in step with sidelist, in the order in which the expected lists were
        // pushed.
        size_t i = 0;
        for (a_side *side = sidelist; side != nullptr; side = side->next, ++i) {
            EXPECT_EQ(side_units(side), want[i]) << "side " << side->id << " byid " << byid;
            expect_linked_both_ways(side);
        }
    }
}

TEST_F(LookupTest, SortUnitsByIdOfThreeUnits)
{
    int a = add_utype("infantry");
    start_units();
    a_unit *u5 = make_unit(a);
    a_unit *u3 = make_unit(a);
    a_unit *u9 = make_unit(a);
    set_unit_id(u5, 5);
    set_unit_id(u3, 3);
    set_unit_id(u9, 9);
    // New units go right after the head: reorder to 5, 3, 9.
    a_unit *head = indepside->unithead;
    head->next = head->prev = head;
    insert_unit_after(head, u5);
    insert_unit_after(u5, u3);
    insert_unit_after(u3, u9);
    sort_units(1);
    std::vector<a_unit *> want = {u3, u5, u9};
    EXPECT_EQ(side_units(indepside), want);
    // Sorting relinks the side's list; the id lookup has to go on finding the same record.
    EXPECT_EQ(find_unit(3), u3);
}

TEST_F(LookupTest, UnitDesignations)
{
    int i = add_utype("infantry", "i");
    add_utype("armor", "a");
    start_units();
    a_side *s1 = create_side();
    a_side *s2 = create_side();
    a_unit *carrier = make_unit(i, s2);
    set_unit_id(carrier, 3);
    a_unit *u = make_unit(i, s2);
    set_unit_id(u, 7);
    struct Case {
        int16_t z;
        a_unit *transport;
        int16_t type;
        const char *want;
    };
    // A z of 0 is left out of the text, while a nonzero z is printed even when negative; a
    // transport adds "in" and its id, here 3. The type equal to numutypes lies one past the last
    // valid index, and -1 lies before the first.
    const Case cases[] = {
        {0, carrier, static_cast<int16_t>(i), "s2 i 7 (10,5,in3)"},
        {4, nullptr, static_cast<int16_t>(i), "s2 i 7 (10,5,4)"},
        {0, nullptr, static_cast<int16_t>(i), "s2 i 7 (10,5)"},
        {-3, carrier, static_cast<int16_t>(i), "s2 i 7 (10,5,-3,in3)"},
        {0, nullptr, static_cast<int16_t>(numutypes), "!garbage unit!"},
        {0, nullptr, -1, "!garbage unit!"},
    };
    u->x = 10;
    u->y = 5;
    for (const Case &c : cases) {
        u->z = c.z;
        u->transport = c.transport;
        u->type = c.type;
        EXPECT_STREQ(unit_desig(u), c.want);
    }
    // The last case left type -1 in the record, so a valid type is put back before the test moves
    // on.
    u->transport = nullptr;
    u->type = static_cast<int16_t>(i);
    EXPECT_STREQ(unit_desig(nullptr), "no unit");
    EXPECT_STREQ(unit_desig(s1->unithead), "s1 head");
    EXPECT_STREQ(unit_desig(indepside->unithead), "s0 head");
}

TEST_F(LookupTest, ThreeDesignationsStayValidAndTheFourthOverwritesTheFirst)
{
    int i = add_utype("infantry", "i");
    start_units();
    a_unit *u[4];
    for (a_unit *&unit : u)
        unit = make_unit(i);
    const char *d0 = unit_desig(u[0]);
    // The text is copied, because the buffer behind d0 is going to be reused.
    std::string want0 = d0;
    EXPECT_STREQ(unit_desig(nullptr), "no unit");  // uses no buffer
    const char *d1 = unit_desig(u[1]);
    const char *d2 = unit_desig(u[2]);
    EXPECT_EQ(std::string(d0), want0);
    EXPECT_NE(std::string(d1), std::string(d2));
    // Three buffers are handed out in turn, so the fourth unit's text lands in the first one and
    // the old pointer d0 now reads as u[3].
    const char *d3 = unit_desig(u[3]);
    EXPECT_EQ(d3, d0);
    EXPECT_NE(std::string(d0), want0);
    // A unit that was not placed shows (-1,-1) as its position.
    EXPECT_EQ(std::string(d0), "s0 i " + std::to_string(u[3]->id) + " (-1,-1)");
}

TEST_F(LookupTest, LongTypeNamesAreCutInDesignations)
{
    // Two names that differ only in their last letter: the short names
    // are the whole names.
    std::string longname(400, 'q');
    int u0 = add_utype((longname + "a").c_str());
    add_utype((longname + "b").c_str());
    start_units();
    a_unit *u = make_unit(u0);
    std::string d = unit_desig(u);
    // The type name alone has 401 characters, so the full text cannot fit and the result must stop
    // at 254.
    EXPECT_EQ(d.size(), 254u);
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // prefix test.
    EXPECT_EQ(d.rfind("s0 q", 0), 0u);
}

TEST_F(LookupTest, TypeNamesCutToLength)
{
    int inf = add_utype("infantry", "i");
    utypes[inf].short_name = copy_game_text("inf");
    int bat = add_utype("battleship");
    int car = add_utype("carrier", "c");
    utypes[car].short_name = copy_game_text("carrier-x");
    start_units();
    struct Case {
        int u, n;
        const char *want;
    };
    // The whole name is taken if it fits in n: "carrier" has 7 letters and fits 7. Otherwise n of
    // 1 gives the character if there is one, and other lengths give the short name, cut if need
    // be: "carrier-x" at 5 becomes "carri".
    const Case cases[] = {
        {inf, 3, "inf"},         // short name fits
        {inf, 20, "infantry"},   // whole name fits
        {inf, 0, "infantry"},    // n < 1
        {inf, -2, "infantry"},
        {inf, 1, "i"},           // the character
        {inf, 2, "in"},          // short name cut
        {bat, 1, "b"},           // no character: the name cut
        {bat, 4, "batt"},
        {bat, 10, "battleship"},
        {car, 5, "carri"},       // short name longer than n: it is cut
        {car, 7, "carrier"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(utype_name_n(c.u, c.n), c.want) << c.u << " " << c.n;
}

// One row of the table: want[u] is the expected short name of types[u], relying on add_utype
// numbering types in the order they are added. longest is the length of the longest entry in want.
struct ShortCase {
    std::vector<std::pair<const char *, const char *>> types;  // name, char
    std::vector<const char *> want;
    int longest;
};

// Joins the unit fixture with a table parameter, so each ShortCase runs as a test of its own with
// freshly set up units.
class ShortestNameTest : public UnitsTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(ShortestNameTest, ShortestUniqueNames)
{
    const ShortCase &c = GetParam();
    for (const auto &[name, ch] : c.types)
        add_utype(name, ch);
    start_units();
    for (size_t u = 0; u < c.want.size(); ++u)
        EXPECT_STREQ(shortest_unique_name(static_cast<int>(u)), c.want[u]) << u;
    // Read after the lookups, since asking for a name is what builds the table and sets this
    // length.
    EXPECT_EQ(longest_shortest, c.longest);
}

// In the first row armor holds "a" and bomber holds "b", so artillery needs "ar" and battleship
// "ba", while nothing else begins with "i". In the second, "submarine" and "subway" part at the
// fourth letter.
INSTANTIATE_TEST_SUITE_P(
    Table, ShortestNameTest,
    ::testing::Values(
        // Characters where given; the others against them and each other.
        ShortCase{{{"infantry", ""}, {"artillery", ""}, {"battleship", ""}, {"armor", "a"},
                   {"bomber", "b"}},
                  {"i", "ar", "ba", "a", "b"},
                  2},
        // A name that is a prefix of another keeps all of itself.
        ShortCase{{{"sub", ""}, {"submarine", ""}, {"subway", ""}},
                  {"sub", "subm", "subw"},
                  4},
        // Every type has its character.
        ShortCase{{{"infantry", "i"}, {"armor", "a"}}, {"i", "a"}, 1},
        // Equal names cannot be told apart: the whole name.
        ShortCase{{{"tank", ""}, {"tank", ""}, {"truck", ""}}, {"tank", "tank", "tr"}, 4},
        // A single type.
        ShortCase{{{"city", ""}}, {"c"}, 1}));

TEST_F(LookupTest, ShortestGenericNames)
{
    int a = add_utype("fighter", "f");
    // The character "f" is expected to win over this generic name.
    utypes[a].generic_name = copy_game_text("airplane");
    int b = add_utype("bomber", "b");
    utypes[b].generic_name = copy_game_text("airship");
    utypes[b].generic_char = copy_game_text("");
    int c = add_utype("armor");
    utypes[c].generic_name = copy_game_text("");
    int d = add_utype("transport");
    utypes[d].generic_char = copy_game_text("T");
    start_units();
    // a: its char; b: its char; c: no character, name "armor" against
    // "f", "b", "T" - nothing shared; d: its generic character.
    EXPECT_STREQ(shortest_generic_name(a), "f");
    EXPECT_STREQ(shortest_generic_name(b), "b");
    EXPECT_STREQ(shortest_generic_name(c), "a");
    EXPECT_STREQ(shortest_generic_name(d), "T");
}

TEST_F(LookupTest, ShortestGenericNamesFromGenericNames)
{
    int a = add_utype("fighter");
    utypes[a].generic_name = copy_game_text("airplane");
    int b = add_utype("bomber");
    utypes[b].generic_name = copy_game_text("airship");
    int c = add_utype("armor");
    start_units();
    // "airplane" and "airship" share "air", so each needs a fourth letter.
    EXPECT_STREQ(shortest_generic_name(a), "airp");
    EXPECT_STREQ(shortest_generic_name(b), "airs");
    // "armor" against "airplane" and "airship": one letter shared.
    EXPECT_STREQ(shortest_generic_name(c), "ar");
    // The unique names are not the generic ones.
    EXPECT_STREQ(shortest_unique_name(a), "f");
}

TEST_F(LookupTest, ShortNamesAndSortingInTheDebugOutput)
{
    int a = add_utype("infantry");
    utypes[a].generic_name = copy_game_text("soldier");
    add_utype("insect", "x");
    start_units();
    make_unit(a);
    make_unit(a);
    // Type 0 alone is asked for, but lines for both types appear: the first request builds the
    // names of all types at once.
    EXPECT_EQ(debug_output(dfp, Debug, [] { shortest_unique_name(0); }),
              "Shortest type name: i for infantry\nShortest type name: x for insect\n");
    // Built once: later calls write nothing.
    EXPECT_EQ(debug_output(dfp, Debug, [] { shortest_unique_name(1); }), "");
    // The generic names are a separate table, built on their own first request. The line shows
    // "s", from "soldier", next to the plain type name.
    EXPECT_EQ(debug_output(dfp, Debug, [] { shortest_generic_name(0); }),
              "Shortest generic type name: s for infantry\n"
              "Shortest generic type name: x for insect\n");
    std::string sorting = debug_output(dfp, Debug, [] { sort_units(1); });
    // The prefix and the single line are checked but not the number of passes, so the sorting
    // method may change without breaking the test.
    EXPECT_EQ(sorting.rfind("Sorting passes = ", 0), 0u) << sorting;
    EXPECT_EQ(std::count(sorting.begin(), sorting.end(), '\n'), 1) << sorting;
    EXPECT_EQ(debug_output(dfp, Debug, [] {}), "");
}

// Asked before any type exists and without start_units, both lookups must answer null instead of
// reading type 0.
TEST_F(LookupTest, NoUnitTypesNoShortestName)
{
    EXPECT_EQ(shortest_unique_name(0), nullptr);
    EXPECT_EQ(shortest_generic_name(0), nullptr);
}

TEST_F(LookupTest, ShortNamesFollowTypesAddedLater)
{
    add_utype("infantry");
    EXPECT_STREQ(shortest_unique_name(0), "i");
    add_utype("insect");
    // The second type has to make the names already handed out be worked out again: "infantry" and
    // "insect" share "in", so "i" grows to "inf".
    EXPECT_STREQ(shortest_unique_name(0), "inf");
    EXPECT_STREQ(shortest_unique_name(1), "ins");
}

TEST_F(LookupTest, CheckAllUnitsWarnsOfLivingUnitsInDeadTransports)
{
    int i = add_utype("infantry", "i");
    start_units();
    a_unit *dead_carrier = make_unit(i);
    a_unit *live_carrier = make_unit(i);
    a_unit *rider = make_unit(i);
    a_unit *dead_rider = make_unit(i);
    a_unit *safe_rider = make_unit(i);
    rider->transport = dead_carrier;
    dead_rider->transport = dead_carrier;
    safe_rider->transport = live_carrier;
    dead_carrier->hp = 0;
    dead_rider->hp = 0;
    // Built as a string before the check runs, since unit_desig returns a buffer that later calls
    // reuse. The dead rider and the one in a living carrier must raise nothing, so this is the
    // sole warning expected.
    std::string want = std::string(unit_desig(rider)) + " is inside a dead transport";
    headless::clear();
    check_all_units();
    ASSERT_EQ(texts(), std::vector<std::string>{want});
    EXPECT_EQ(kinds()[0], headless::ReportKind::RunWarning);
    // These links were set by hand, so they are undone by hand before the test ends.
    rider->transport = nullptr;
    dead_rider->transport = nullptr;
    safe_rider->transport = nullptr;
}

// Unit vectors.

std::vector<a_unit *> entries(const a_unitvector *vec)
{
    std::vector<a_unit *> out;
    // The count of entries bounds the loop, not the capacity: slots past numunits hold nothing of
    // interest.
    for (int i = 0; i < vec->numunits; ++i)
        out.push_back(vec->units[i].unit);
    return out;
}

TEST_F(LookupTest, VectorsGrowByHalfKeepingOrder)
{
    int i = add_utype("infantry");
    start_units();
    std::vector<a_unit *> units;
    for (int n = 0; n < 101; ++n)
        units.push_back(make_unit(i));
    a_unitvector *vec = make_unit_vector(100);
    for (int n = 0; n < 100; ++n)
        vec = add_unit_to_vector(vec, units[n], 0);
    // Filling the last slot does not grow the vector; the next addition does, from 100 to 100 + 50
    // = 150.
    EXPECT_EQ(vec->size, 100);
    vec = add_unit_to_vector(vec, units[100], 0);
    EXPECT_EQ(vec->size, 150);
    EXPECT_EQ(vec->numunits, 101);
    EXPECT_EQ(entries(vec), units);
    clear_unit_vector(vec);
    EXPECT_EQ(vec->numunits, 0);
    // Clearing drops the entries but keeps the grown capacity.
    EXPECT_EQ(vec->size, 150);
    free_unit_vector(vec);
}

TEST_F(LookupTest, SmallVectorsGrowToo)
{
    int i = add_utype("infantry");
    start_units();
    a_unit *u = make_unit(i);
    struct Case {
        int start;
        std::vector<int> sizes;  // capacity after each of 4 additions
    };
    // Half of 0 or 1 is 0 in whole numbers, so growth has to add at least one slot. Starting at 2,
    // the first two additions fit, the third grows it to 3 and the fourth to 4.
    const Case cases[] = {
        {0, {1, 2, 3, 4}},
        {1, {1, 2, 3, 4}},
        {2, {2, 2, 3, 4}},
        {3, {3, 3, 3, 4}},
    };
    for (const Case &c : cases) {
        a_unitvector *vec = make_unit_vector(c.start);
        std::vector<int> sizes;
        for (int n = 0; n < 4; ++n) {
            // Growth may hand back a different vector, so the result replaces the old pointer.
            vec = add_unit_to_vector(vec, u, 0);
            sizes.push_back(vec->size);
        }
        EXPECT_EQ(sizes, c.sizes) << "start " << c.start;
        // The same unit was added four times and is counted four times: duplicates are kept.
        EXPECT_EQ(vec->numunits, 4);
        free_unit_vector(vec);
    }
}

TEST_F(LookupTest, AddingToNoVectorIsAnError)
{
    add_utype("infantry");
    start_units();
    headless::clear();
    EXPECT_EQ(add_unit_to_vector(nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(texts(), std::vector<std::string>{"No actionvector!"});
    EXPECT_EQ(kinds()[0], headless::ReportKind::RunError);
    // Removing from no vector stays silent, unlike adding, so the count of messages remains at
    // one.
    remove_unit_from_vector(nullptr, nullptr, 0);
    EXPECT_EQ(texts().size(), 1u);
}

TEST_F(LookupTest, RemovingFromVectors)
{
    int i = add_utype("infantry", "i");
    start_units();
    a_unit *u[5];
    for (a_unit *&unit : u)
        unit = make_unit(i);
    a_unit *stranger = make_unit(i);
    // Removal changes the vector, so each case gets a fresh one. Starting at 2 slots, it also
    // grows while the five units go in.
    auto filled = [&] {
        a_unitvector *vec = make_unit_vector(2);
        for (a_unit *unit : u)
            vec = add_unit_to_vector(vec, unit, 0);
        return vec;
    };
    struct Case {
        const char *what;
        a_unit *unit;
        int index;
        std::vector<a_unit *> want;
        std::string error;
    };
    std::string mismatch = std::string("unit mismatch in remove_unit_from_vector, ");
    // Index -1 asks for a search, and an absent unit is then passed over silently. On a mismatch
    // the error is reported and the entry at the index is removed all the same: u[3] goes and u[1]
    // stays. Index 5 is past the five entries, so the error comes alone.
    const Case cases[] = {
        {"searched", u[2], -1, {u[0], u[1], u[3], u[4]}, ""},
        {"first", u[0], -1, {u[1], u[2], u[3], u[4]}, ""},
        {"last by index", u[4], 4, {u[0], u[1], u[2], u[3]}, ""},
        {"absent", stranger, -1, {u[0], u[1], u[2], u[3], u[4]}, ""},
        {"at index", u[1], 1, {u[0], u[2], u[3], u[4]}, ""},
        {"mismatch", u[1], 3, {u[0], u[1], u[2], u[4]},
         mismatch + unit_desig(u[1]) + " not at 3"},
        {"past the end", u[1], 5, {u[0], u[1], u[2], u[3], u[4]},
         mismatch + unit_desig(u[1]) + " not at 5"},
    };
    for (const Case &c : cases) {
        a_unitvector *vec = filled();
        headless::clear();
        remove_unit_from_vector(vec, c.unit, c.index);
        EXPECT_EQ(entries(vec), c.want) << c.what;
        if (c.error.empty()) {
            EXPECT_TRUE(texts().empty()) << c.what;
        } else {
            EXPECT_EQ(texts(), std::vector<std::string>{c.error}) << c.what;
        }
        free_unit_vector(vec);
    }
}

TEST_F(LookupTest, ResetForgetsTheIndexAndTheNames)
{
    int i = add_utype("infantry");
    start_units();
    a_unit *u = make_unit(i);
    // These requests fill the name table and the index first, so the reset has something to
    // forget.
    ASSERT_STREQ(shortest_unique_name(i), "i");
    ASSERT_EQ(find_unit_dead_or_alive(u->id), u);
    ASSERT_EQ(longest_shortest, 1);
    // Two buffers are used up, so without a reset the next designation would come from the third.
    const char *first = unit_desig(u);
    const char *second = unit_desig(u);
    ASSERT_NE(first, second);
    reset_unit_lookups();
    EXPECT_EQ(longest_shortest, 0);
    // The unit still exists and keeps its id; what is gone is the index entry that led to it.
    EXPECT_EQ(find_unit_dead_or_alive(u->id), nullptr);
    // The designations start again from their first buffer.
    EXPECT_EQ(unit_desig(u), first);
}

}  // namespace
}  // namespace world_test
