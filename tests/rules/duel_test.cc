// The strength model: the strengths with their whole-number modifiers,
// encounters, the duel with its bouts and draws, advanced defenders and
// the fall of a cell.
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "rules/attack.h"
#include "tests/rules/combat_fixture.h"

namespace movetest {
namespace {

// Places a few units on the map of the "duel" module, lets the strength functions or
// resolve_overrun_by_strength work on them, and compares unit state, recorded reports and the
// number of random draws with fixed expectations. Each table row begins with restart, because rows
// change tables, unit types and hit points that would otherwise reach the next one. After that the
// order matters: tables and units first, then headless::clear, so that setup leaves no calls
// behind, and then the overrun. Where draws are counted, the seed is set and randstate saved just
// before the overrun.
class DuelTest : public CombatTest {
  public:
    void setup() { load("duel"); }
    // The side list is emptied between the reset and the load, so that put and board cannot index
    // a side pointer kept from the earlier world. Unit pointers and table changes from before the
    // call must not be used after it.
    void restart()
    {
        reset_engine();
        sides.clear();
        setup();
    }
    a_unit *put(const char *type, int side, int x, int y) { return place(utype(type), sides[side], x, y); }
    // Takes the position from the transport, so the transport has to be placed first. Calls can be
    // nested, as in board("infantry", 1, put("base", 1, 3, 2)).
    a_unit *board(const char *type, int side, a_unit *transport)
    {
        a_unit *u = place(utype(type), sides[side], transport->x, transport->y);
        // place has put the unit on the cell itself; it must be taken off there before it is
        // linked in as an occupant, or it would stand in two places at once.
        leave_cell(u);
        enter_transport(u, transport);
        return u;
    }
    // Counts over everything recorded since the last headless::clear, so a test that wants the
    // calls of the overrun alone clears just before it.
    static int count_calls(const char *name)
    {
        int n = 0;
        for (const auto &c : headless::calls())
            n += c.name == name;
        return n;
    }
    // Looks for a substring, so a warning may carry more words around the expected ones. An empty
    // list never matches.
    static bool has_text(const std::vector<std::string> &texts, const std::string &want)
    {
        for (const std::string &t : texts)
            if (t.find(want) != std::string::npos)
                return true;
        return false;
    }
};

// A modifier counts in whole hundreds with the rest dropped: 250 multiplies by 2, 150 by 1 and 50
// by 0. The plain infantry has attack 4 and defence 3, and the other infantry rows are multiples
// of these.
TEST_F(DuelTest, StrengthModifiers)
{
    struct Case {
        const char *what;
        // Builds the scene and answers the unit to be measured, which need not be the last one
        // placed. The fixture comes in as an argument because the lambdas capture nothing.
        std::function<a_unit *(DuelTest &)> make;
        int32_t attack, defend;
    };
    const Case cases[] = {
        {"plain infantry", [](DuelTest &t) { return t.put("infantry", 1, 3, 2); }, 4, 3},
        {"a quarter of full experience is dropped",
         [](DuelTest &t) {
             a_unit *u = t.put("infantry", 1, 3, 2);
             // Full experience is 20 here and would triple the attack. A quarter of the way there
             // is a modifier of 150, which counts as 1, so the attack stays at 4.
             u->cxp = 5;
             return u;
         }, 4, 3},
        {"half experience doubles",
         [](DuelTest &t) {
             a_unit *u = t.put("infantry", 1, 3, 2);
             // Half of 20 is a modifier of 200, so the attack is 4 x 2 = 8. The defence of 3 shows
             // that experience leaves it alone.
             u->cxp = 10;
             return u;
         }, 8, 3},
        {"full experience triples",
         [](DuelTest &t) {
             a_unit *u = t.put("infantry", 1, 3, 2);
             u->cxp = 20;
             return u;
         }, 12, 3},
        {"hills double the defence",
         [](DuelTest &t) { return t.put("infantry", 1, 4, 3); }, 4, 6},
        {"a modifier of 50 makes it 0",
         [](DuelTest &t) { return t.put("infantry", 1, 5, 3); }, 4, 0},
        {"a base triples its occupant's defence",
         [](DuelTest &t) { return t.board("infantry", 1, t.put("base", 1, 3, 2)); }, 4, 9},
        {"an infantry occupant doubles a ship's defence",
         [](DuelTest &t) {
             // The ship is answered, not its occupant: the row measures what the infantry aboard
             // does for its transport.
             a_unit *s = t.put("ship", 1, 3, 2);
             t.board("infantry", 1, s);
             return s;
         }, 2, 4},
        {"a friendly tank: 250 doubles the attack, 150 leaves the defence",
         [](DuelTest &t) {
             t.put("tank", 1, 3, 2);
             return t.put("infantry", 1, 3, 2);
         }, 8, 3},
        {"two friendly tanks",
         [](DuelTest &t) {
             // The factors of several neighbours multiply: 4 x 2 x 2 = 16. Adding the bonuses
             // would give 12, so this row tells the two apart.
             t.put("tank", 1, 3, 2);
             t.put("tank", 1, 3, 2);
             return t.put("infantry", 1, 3, 2);
         }, 16, 3},
        {"a tank of a side that trusts it counts",
         [](DuelTest &t) {
             t.put("tank", 2, 3, 2);
             return t.put("infantry", 1, 3, 2);
         }, 8, 3},
        {"an enemy tank does not",
         [](DuelTest &t) {
             t.put("tank", 3, 3, 2);
             return t.put("infantry", 1, 3, 2);
         }, 4, 3},
        {"a tank inside a ship counts as a neighbour",
         [](DuelTest &t) {
             // The tank is no longer on the cell's own stack, so this row passes only if occupants
             // of units in the cell are looked at too.
             a_unit *s = t.put("ship", 1, 3, 2);
             t.board("tank", 1, s);
             return t.put("infantry", 1, 3, 2);
         }, 8, 3},
        {"a dead tank does not",
         [](DuelTest &t) {
             // Writing hp directly leaves the unit standing in the cell, so the count has to test
             // for life and cannot rely on dead units having been removed.
             t.put("tank", 1, 3, 2)->hp = 0;
             return t.put("infantry", 1, 3, 2);
         }, 4, 3},
    };
    for (const Case &c : cases) {
        restart();
        a_unit *u = c.make(*this);
        EXPECT_EQ(unit_attack_value(u), c.attack) << c.what;
        EXPECT_EQ(unit_defend_value(u), c.defend) << c.what;
    }
}

// Strengths saturate instead of wrapping.
TEST_F(DuelTest, StrengthsSaturate)
{
    restart();
    // 32767 counts as a factor of 327. From attack 4, three tanks give 139,863,132 and the fourth
    // passes INT32_MAX, so six tanks also show that the value stays at the limit under further
    // factors.
    pelko_test::set_table("neighbour-affects-attack", utype("tank"), utype("infantry"), 32767);
    for (int i = 0; i < 6; ++i)
        put("tank", 1, 3, 2);
    a_unit *u = put("infantry", 1, 3, 2);
    EXPECT_EQ(unit_attack_value(u), INT32_MAX);
    // A zero factor after saturation still gives 0.
    pelko_test::set_table("terrain-affects-attack", utype("infantry"), terrain_at(3, 2), 0);
    EXPECT_EQ(unit_attack_value(u), 0);
}

// The first unit of the cell with an encounter list decides the overrun,
// whatever its side; one draw picks the element, then nothing else is
// fought.
TEST_F(DuelTest, Encounters)
{
    struct Case {
        const char *what;
        const char *list;
        bool wreck_of_movers_side;
        const char *want;        // "tank", "vanished" or "unchanged"
        // Compared only in the rows that want a tank; the others leave it at 0.
        int want_side;           // side of the new tank
        const char *notice;      // or null
        const char *warning;     // or null
    };
    // An element is written as kind, argument and notice, with an optional weight in front, and a
    // bare kind also works. The mover belongs to side 3, so a tank without a side, or with the
    // unknown side 9, must end up on side 3. An unknown type or kind leaves the wreck alone but
    // still gives its notice.
    const Case cases[] = {
        {"a tank for side 2, told", "((unit (tank 2) \"Rebuilt.\"))", false, "tank", 2, "Rebuilt.",
         nullptr},
        {"a tank for the mover's side", "((unit tank))", false, "tank", 3, nullptr, nullptr},
        {"a weighted element", "((5 unit tank \"Five.\"))", false, "tank", 3, "Five.", nullptr},
        {"a friendly wreck is met too", "((unit (tank 1)))", true, "tank", 1, nullptr, nullptr},
        {"vanishes, told", "((vanish - \"Gone.\"))", false, "vanished", 0, "Gone.", nullptr},
        {"a plain vanish", "(vanish)", false, "vanished", 0, nullptr, nullptr},
        {"an unknown unit type", "((unit nosuch \"Nothing.\"))", false, "unchanged", 0, "Nothing.",
         "Unknown encounter unit type nosuch"},
        {"an unknown side", "((unit (tank 9)))", false, "tank", 3, nullptr,
         "Unknown encounter side 9, using the mover's side"},
        {"an unknown kind", "((explode - \"Boom.\"))", false, "unchanged", 0, "Boom.",
         "Unknown encounter type explode"},
    };
    for (const Case &c : cases) {
        restart();
        show(sides[3]);
        // Kept as a number because w->type may have changed by the time the "unchanged" rows
        // compare it.
        const int wreck_type = utype("wreck");
        utypes[wreck_type].encounter_result = read_form_from_string(
            c.list, nullptr, nullptr, static_cast<const char **>(nullptr));
        a_unit *mover = put("tank", 3, 3, 2);
        a_unit *w = put("wreck", c.wreck_of_movers_side ? 3 : 1, 4, 2);
        // An enemy infantry placed after the wreck. It would be a defender in a duel, so its
        // untouched hit points show that the encounter took the place of the fight.
        a_unit *other = put("infantry", 1, 4, 2);
        const int hp = other->hp;
        headless::clear();
        init_xrandom(77);
        // draws_between counts the generator's steps from here. One draw is expected even when the
        // list has a single element or an unknown kind.
        const int32_t start = randstate;
        resolve_overrun_by_strength(mover, 4, 2);
        EXPECT_EQ(draws_between(start, randstate), 1) << c.what;
        const std::string want = c.want;
        if (want == "tank") {
            // The encounter converts the wreck in place: w is the same unit with a new type, so
            // the old pointer stays usable for the checks that follow.
            EXPECT_EQ(w->type, utype("tank")) << c.what;
            EXPECT_EQ(w->hp, u_hp_max(utype("tank"))) << c.what;
            // hp2 has to follow hp, or the new tank would begin with a difference between its two
            // hit point values.
            EXPECT_EQ(w->hp2, w->hp) << c.what;
            EXPECT_EQ(side_number(w->side), c.want_side) << c.what;
            EXPECT_EQ(w->origside, w->side) << c.what;
        } else if (want == "vanished") {
            EXPECT_FALSE(alive(w)) << c.what;
        } else {
            EXPECT_EQ(w->type, wreck_type) << c.what;
            EXPECT_EQ(side_number(w->side), c.wreck_of_movers_side ? 3 : 1) << c.what;
        }
        EXPECT_EQ(other->hp, hp) << c.what;
        EXPECT_EQ(mover->x, 3) << c.what;
        const std::vector<std::string> notes = notice_texts();
        if (c.notice != nullptr) {
            // The whole list is compared, so a second notice would fail the row as surely as a
            // missing one. Warnings are matched by substring instead.
            EXPECT_EQ(notes, std::vector<std::string>({c.notice})) << c.what;
        } else {
            EXPECT_TRUE(notes.empty()) << c.what;
        }
        if (c.warning != nullptr) {
            EXPECT_TRUE(has_text(warning_texts(), c.warning)) << c.what;
        } else {
            EXPECT_TRUE(warning_texts().empty()) << c.what;
        }
    }
}

// A duel of a tank against infantry with dice damage: each bout draws
// the chance, then the dice of a tank's won blow (the infantry's blow is a
// fixed 1); one movie per bout is played.  The infantry falls outside a
// transport, so the cell falls.
TEST_F(DuelTest, DuelDrawSequence)
{
    // Guards the loop against proving too little: if every seed ended after one bout, the formula
    // for the draws would hold without any repetition having been tested.
    int seen_bouts_max = 0;
    for (int seed = 1; seed <= 20; ++seed) {
        restart();
        // The bouts are counted from the recorded movies, so the mover's side is made to see
        // everything before the duel begins.
        sides[3]->see_all = true;
        const int tank = utype("tank");
        // Without a wrecked type a beaten tank dies and is not turned into a wreck that still
        // counts as alive, so the test for a death below works for both fighters.
        utypes[tank].wrecked_type = -1;
        a_unit *mover = put("tank", 3, 3, 2);
        a_unit *d = put("infantry", 1, 4, 2);
        init_xrandom(seed);
        headless::clear();
        const int32_t start = randstate;
        resolve_overrun_by_strength(mover, 4, 2);
        const int bouts = count_calls("play_movies");
        // The tank starts with 6 hit points and loses 1 for each bout it loses, so its missing hit
        // points are the lost bouts. Ending with 4 after 5 bouts means 2 lost and 3 won, hence 5 +
        // 3 = 8 draws.
        const int tank_lost = 6 - std::max<int>(mover->hp, 0);
        const int tank_won = bouts - tank_lost;
        EXPECT_EQ(draws_between(start, randstate), bouts + tank_won) << seed;
        EXPECT_TRUE(!alive(d) || !alive(mover)) << seed;
        EXPECT_EQ(mover->x, 3) << seed;
        seen_bouts_max = std::max(seen_bouts_max, bouts);
    }
    EXPECT_GT(seen_bouts_max, 1);
}

TEST_F(DuelTest, DuelEdgeCases)
{
    struct Case {
        const char *what;
        // Fills in the mover and the target cell through references, since both differ from row to
        // row.
        std::function<void(DuelTest &, a_unit *&, Cell &)> make;
        int want_draws;   // -1: not checked
        int want_bouts;
    };
    const Case cases[] = {
        {"a mover with attack 0 does nothing",
         [](DuelTest &t, a_unit *&m, Cell &c) {
             // A base has attack 0, so the overrun must stop before the first draw although an
             // enemy infantry stands in the target cell.
             m = t.put("base", 3, 3, 2);
             t.put("infantry", 1, 4, 2);
             c = {4, 2};
         }, 0, 0},
        {"no untrusted unit: no duel",
         [](DuelTest &t, a_unit *&m, Cell &c) {
             m = t.put("tank", 3, 3, 2);
             // The only unit in the target cell belongs to the mover's own side, so there is no
             // defender to choose.
             t.put("infantry", 3, 4, 2);
             c = {4, 2};
         }, 0, 0},
        {"both strengths 0: the duel ends without a draw",
         [](DuelTest &t, a_unit *&m, Cell &c) {
             // The hills at (4, 3) get an attack modifier of 50, which counts as 0 and turns 4
             // into 0. The terrain of (5, 3) does the same to the defence, as StrengthModifiers
             // shows.
             m = t.put("infantry", 3, 4, 3);
             pelko_test::set_table("terrain-affects-attack", utype("infantry"), ttype("hills"), 50);
             t.put("infantry", 1, 5, 3);
             c = {5, 3};
         }, 0, 0},
        {"a hundred bouts and no more",
         [](DuelTest &t, a_unit *&m, Cell &c) {
             // With damage 0 both ways nobody can fall, so only the limit on bouts ends the duel.
             // Each bout costs the one draw for its chance and none for dice, which makes 100
             // draws for 100 bouts.
             m = t.put("tank", 3, 3, 2);
             t.put("infantry", 1, 4, 2);
             pelko_test::set_table("damage", utype("tank"), utype("infantry"), 0);
             pelko_test::set_table("damage", utype("infantry"), utype("tank"), 0);
             c = {4, 2};
         }, 100, 100},
    };
    for (const Case &c : cases) {
        restart();
        sides[3]->see_all = true;
        a_unit *m = nullptr;
        Cell cell{0, 0};
        c.make(*this, m, cell);
        // Hit points are kept in unitlist order and compared by position in a second walk. This
        // works because no row kills or creates a unit; a row that did would shift the index i.
        std::vector<int> hp;
        for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next)
            hp.push_back(u->hp);
        headless::clear();
        init_xrandom(5);
        const int32_t start = randstate;
        const int mx = m->x, my = m->y;
        resolve_overrun_by_strength(m, cell.x, cell.y);
        EXPECT_EQ(draws_between(start, randstate), c.want_draws) << c.what;
        EXPECT_EQ(count_calls("play_movies"), c.want_bouts) << c.what;
        size_t i = 0;
        for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next, ++i)
            EXPECT_EQ(u->hp, hp[i]) << c.what << " " << unit_desig(u);
        EXPECT_EQ(m->x, mx) << c.what;
        EXPECT_EQ(m->y, my) << c.what;
    }
}

// The defender is the untrusted unit with the highest defence, the first
// on ties; an advanced defender sends its best occupant, or is captured
// at once when none can defend.
TEST_F(DuelTest, DefenderChoice)
{
    struct Case {
        const char *what;
        std::function<a_unit *(DuelTest &)> make;  // answers the unit that must fight
        // True when the answered unit is an advanced one that must be tried for capture without
        // any bout.
        bool capture_at_once;
    };
    const Case cases[] = {
        {"the stronger of two",
         [](DuelTest &t) {
             t.put("infantry", 1, 4, 2);
             return t.put("tank", 1, 4, 2);
         }, false},
        {"the first on ties",
         [](DuelTest &t) {
             a_unit *first = t.put("infantry", 1, 4, 2);
             t.put("infantry", 1, 4, 2);
             return first;
         }, false},
        {"a base's best occupant",
         [](DuelTest &t) {
             a_unit *b = t.put("base", 1, 4, 2);
             t.board("infantry", 1, b);
             return t.board("tank", 1, b);
         }, false},
        {"a base's first occupant on ties",
         [](DuelTest &t) {
             a_unit *b = t.put("base", 1, 4, 2);
             a_unit *one = t.board("infantry", 1, b);
             a_unit *two = t.board("infantry", 1, b);
             // Which of the two comes first in the occupant list is left open. The row takes the
             // head of the list as the expected fighter, and the next check makes sure that a
             // second occupant is there to tie with it.
             EXPECT_TRUE(b->occupant == one || b->occupant == two);
             EXPECT_NE(b->occupant->nexthere, nullptr);
             return b->occupant;
         }, false},
        {"a base whose occupants cannot defend",
         [](DuelTest &t) {
             a_unit *b = t.put("base", 1, 4, 2);
             t.board("wreck", 1, b);
             return b;
         }, true},
    };
    for (const Case &c : cases) {
        restart();
        // With an encounter list the wreck could be met as an encounter; clearing it makes sure
        // that the choice of a defender is what gets tested.
        utypes[utype("wreck")].encounter_result = lispnil;
        sides[3]->see_all = true;
        // A capture chance too small to succeed shows each attempt on the
        // base as a resisted one.
        pelko_test::set_table("capture-chance", utype("ship"), utype("base"), 1);
        // A ship that nothing can hurt, hitting everything for 1.
        a_unit *mover = put("ship", 3, 3, 2);
        mover->hp = mover->hp2 = 100;
        // Every type is covered, so a new row can use any defender. For the mover's own type both
        // calls write the same entry and the 1 stays; no row has a ship defend.
        for (int u = 0; u < numutypes; ++u) {
            pelko_test::set_table("damage", u, mover->type, 0);
            pelko_test::set_table("damage", mover->type, u, 1);
        }
        a_unit *fighter = c.make(*this);
        headless::clear();
        init_xrandom(3);
        resolve_overrun_by_strength(mover, 4, 2);
        // One resisted attempt and no movie together show that the base was tried directly,
        // without a duel before it.
        if (c.capture_at_once) {
            EXPECT_EQ(combat_reports(), std::vector<std::string>({report("resist", mover, fighter)}))
                << c.what;
            EXPECT_EQ(count_calls("play_movies"), 0) << c.what;
            continue;
        }
        // The mover cannot be hurt, so the first destruction reported is
        // the fighter's, by the bouts.
        EXPECT_GT(count_calls("play_movies"), 0) << c.what;
        EXPECT_FALSE(alive(fighter)) << c.what;
        const std::vector<std::string> reports = combat_reports();
        // Stops the test here on an empty list, because front() on an empty vector is undefined.
        ASSERT_FALSE(reports.empty()) << c.what;
        // The fall of the cell can destroy more units after the duel, so being dead does not prove
        // that a unit was the defender. The first report does.
        EXPECT_EQ(reports.front(), report("destroy", mover, fighter)) << c.what;
    }
}

// When the defender falls outside a transport the cell falls: every
// non-advanced unit on top is destroyed, the mover's own side's too, and
// every advanced one is tried for capture.  A defender that fell inside a
// transport takes nothing else with it.
TEST_F(DuelTest, TheCellFalls)
{
    struct Case {
        const char *what;
        bool defender_in_base;
        bool falls;
    };
    const Case cases[] = {
        {"in the open", false, true},
        {"inside a base", true, false},
    };
    for (const Case &c : cases) {
        restart();
        const int tank = utype("tank");
        utypes[tank].wrecked_type = -1;
        // A capture chance too small to succeed shows the attempt on the
        // base as a resisted one.
        pelko_test::set_table("capture-chance", tank, utype("base"), 1);
        a_unit *mover = put("tank", 3, 3, 2);
        mover->hp = mover->hp2 = 100;
        pelko_test::set_table("damage", tank, utype("infantry"), 4);
        // The infantry cannot hurt the tank, so the duel can only end with the infantry's fall or
        // at the limit on bouts.
        pelko_test::set_table("damage", utype("infantry"), tank, 0);
        a_unit *b = put("base", 1, 4, 2);
        a_unit *d = c.defender_in_base ? board("infantry", 1, b) : put("infantry", 1, 4, 2);
        // A unit of the mover's own side in the target cell. It never fights, so its death can
        // come only from the fall of the cell.
        a_unit *own = put("infantry", 3, 4, 2);
        a_unit *ally = c.defender_in_base ? board("ship", 1, b) : put("ship", 1, 4, 2);
        // 100 counts as a factor of 1 and takes away the tripling that a base gives, so the
        // infantry inside defends with 3 and not with 9.
        if (c.defender_in_base)
            pelko_test::set_table("transport-affects-defense", utype("base"), utype("infantry"), 100);
        headless::clear();
        init_xrandom(11);
        resolve_overrun_by_strength(mover, 4, 2);
        EXPECT_FALSE(alive(d)) << c.what;
        EXPECT_EQ(!alive(own), c.falls) << c.what;
        EXPECT_EQ(!alive(ally), c.falls) << c.what;
        EXPECT_EQ(ttype("hills"), terrain_at(4, 3));
        EXPECT_TRUE(alive(b)) << c.what;
        // Keeps the reports that begin with "resist" and drops the destructions, so that in the
        // open exactly one attempt, on the base, must remain.
        std::vector<std::string> attempts;
        for (const std::string &r : combat_reports())
            if (r.rfind("resist", 0) == 0)
                attempts.push_back(r);
        if (c.falls) {
            EXPECT_EQ(attempts, std::vector<std::string>({report("resist", mover, b)}))
                << c.what;
        } else {
            EXPECT_TRUE(attempts.empty()) << c.what;
        }
        EXPECT_TRUE(nothing_pending()) << c.what;
        EXPECT_EQ(mover->x, 3) << c.what;
    }
}

// An overrun under the strength model goes through the action: the check
// passes without the close-combat tests, and the do step duels, spends no
// points and does not move in.
TEST_F(DuelTest, OverrunActionUnderTheStrengthModel)
{
    restart();
    a_unit *mover = put("tank", 3, 3, 2);
    a_unit *d = put("infantry", 1, 4, 2);
    utypes[utype("tank")].wrecked_type = -1;
    EXPECT_EQ(check_overrun_action(mover, mover, 4, 2, 0, 100), 36);
    EXPECT_EQ(check_attack_action(mover, mover, d, 100), 37);
    // Taken before the do step, since afterwards they could not show whether the overrun had
    // charged either unit.
    const int acp_m = acp(mover), acp_d = acp(d);
    EXPECT_EQ(do_overrun_action(mover, mover, 4, 2, 0, 100), 55);
    EXPECT_TRUE(!alive(d) || !alive(mover));
    // Either unit may fall, as the test sets no seed of its own, so the points are compared for a
    // survivor only.
    if (alive(mover)) {
        EXPECT_EQ(acp(mover), acp_m);
        EXPECT_EQ(mover->x, 3);
    }
    if (alive(d)) {
        EXPECT_EQ(acp(d), acp_d);
    }
}

}  // namespace
}  // namespace movetest
