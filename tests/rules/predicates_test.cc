// The combat predicates: what one type could do to another over the combat
// models, whether occupants defend a transport and garrison it enough, and
// the search for a threat, with its visiting order and each condition.
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "plans/plan.h"
#include "rules/capture.h"
#include "tests/rules/combat_fixture.h"
#include "world/view.h"

namespace movetest {
namespace {

// Helpers shared by the type checks and by the threat tests below. They find types by name in
// whatever game data is loaded at that moment, so they must run after load_combat, and what they
// change is gone once a case resets the engine and loads again.
class PredicateTest : public CombatTest {
  public:
    // Sets one table entry for type a acting on type b. The direction matters: "hit-chance",
    // "infantry", "tank" is the infantry's chance against the tank, and the opposite entry stays
    // as loaded.
    static void table(const char *name, const char *a, const char *b, int v)
    {
        pelko_test::set_table(name, utype(a), utype(b), v);
    }
    // Puts a new unit aboard a transport. It is first placed on the transport's own cell, then
    // taken off it before entering, so that it never counts both as standing on the cell and as an
    // occupant.
    static a_unit *board(const char *type, a_side *side, a_unit *transport)
    {
        a_unit *u = place(utype(type), side, transport->x, transport->y);
        leave_cell(u);
        enter_transport(u, transport);
        return u;
    }
    // Gives a unit the goal of occupying the transport with this id, which is what the garrison
    // count looks for. A plan is made only when the unit has none. A failed assertion returns from
    // this helper alone, and the calling test goes on.
    static void occupy_goal(a_unit *occ, int id)
    {
        if (occ->plan == nullptr)
            init_unit_plan(occ);
        ASSERT_NE(occ->plan, nullptr);
        a_goal *goal = create_goal(GOAL_OCCUPY, occ->side, 1);
        // Goal arguments are 16 bits wide, so the id has to stay within 32767 to come back
        // unchanged.
        goal->args[0] = static_cast<int16_t>(id);
        occ->plan->goal = goal;
    }
};

// Each row starts from freshly loaded data, changes it in setup and then puts one question to the
// predicates. Most rows come in pairs that differ in one setting, so a wrong answer points at the
// condition that setting controls.
TEST_F(PredicateTest, TypeTable)
{
    load_combat();  // the type indices stay the same on every load
    const int inf = utype("infantry"), tank = utype("tank"), ship = utype("ship"),
              base = utype("base");
    struct Case {
        const char *what;
        std::function<void()> setup;
        std::function<bool()> ask;
        bool want;
    };
    // A row with an empty setup relies on the reload to undo the rows before it: "fire by the
    // tables" follows two duel rows and still expects the table model.
    const Case cases[] = {
        {"attack by the tables", [] {}, [&] { return could_attack(inf, tank); }, true},
        {"attack without a hit chance", [] { table("hit-chance", "infantry", "tank", 0); },
         [&] { return could_attack(inf, tank); }, false},
        {"attack without points", [] { table("acp-to-attack", "infantry", "tank", 0); },
         [&] { return could_attack(inf, tank); }, false},
        {"attack without points but independent of them",
         [] {
             table("acp-to-attack", "infantry", "tank", 0);
             // The cost in points is still 0 here; the flag alone turns the previous row's refusal
             // into a yes.
             utypes[utype("infantry")].acp_independent = 1;
         }, [&] { return could_attack(inf, tank); }, true},
        {"duel attack needs strength", [] { set_g_combat_model(1); },
         [&] { return could_attack(inf, tank); }, false},
        {"duel attack with strength, hit chance aside",
         [] {
             // With the model at 1, the attack strength of 3 decides, and the hit chance of 0,
             // which blocks an attack under the tables, is not consulted.
             set_g_combat_model(1);
             utypes[utype("infantry")].attack = 3;
             table("hit-chance", "infantry", "tank", 0);
         }, [&] { return could_attack(inf, tank); }, true},
        {"fire by the tables", [] {}, [&] { return could_fire_at(tank, inf); }, true},
        {"no fire in the duel", [] { set_g_combat_model(1); },
         [&] { return could_fire_at(tank, inf); }, false},
        {"no fire without points", [] {}, [&] { return could_fire_at(ship, inf); }, false},
        {"hit: fire alone will do",
         [] { table("acp-to-attack", "tank", "infantry", 0); },
         [&] { return could_hit(tank, inf); }, true},
        {"hit: neither way",
         [] {
             // A hit may come from attacking or from firing, so both have to be closed off. The
             // row above closes only the attack and still expects a yes.
             table("acp-to-attack", "tank", "infantry", 0);
             utypes[utype("tank")].acp_to_fire = 0;
         }, [&] { return could_hit(tank, inf); }, false},
        {"type can attack", [] {}, [&] { return type_can_attack(inf); }, true},
        {"type can attack ignores independence of points",
         [] {
             // The question is whether the type can attack anything at all, so the entry for every
             // target type must go; one left over would be enough for a yes.
             for (int u = 0; u < numutypes; ++u)
                 pelko_test::set_table("acp-to-attack", utype("infantry"), u, 0);
             // This flag makes could_attack say yes without points, yet type_can_attack still
             // expects a no. The two predicates deliberately disagree here, so one cannot replace
             // the other.
             utypes[utype("infantry")].acp_independent = 1;
         }, [&] { return type_can_attack(inf); }, false},
        {"type can attack ignores the model",
         [] { set_g_combat_model(1); }, [&] { return type_can_attack(inf); }, true},
        {"type can attack needs damage",
         [] {
             for (int u = 0; u < numutypes; ++u)
                 pelko_test::set_table("damage", utype("infantry"), u, 0);
         }, [&] { return type_can_attack(inf); }, false},
        {"type can fire", [] {}, [&] { return type_can_fire(tank); }, true},
        {"a type without fire points cannot fire",
         [] { utypes[utype("tank")].acp_to_fire = 0; }, [&] { return type_can_fire(tank); },
         false},
        {"type can capture", [] {}, [&] { return type_can_capture(inf); }, true},
        {"an independent chance of -1 does not count", [] {},
         [&] { return type_can_capture(tank); }, false},
        {"a positive independent chance counts",
         [] { table("independent-capture-chance", "tank", "infantry", 5); },
         [&] { return type_can_capture(tank); }, true},
        {"duel capture needs attack points, not capture points",
         [] {
             // The same three entries are cleared in the next row, where the tables are in force
             // and the answer is yes. Only the model differs, which shows that the duel looks at
             // attack points where the tables look at capture points.
             set_g_combat_model(1);
             table("acp-to-attack", "infantry", "tank", 0);
             table("acp-to-attack", "infantry", "ship", 0);
             table("acp-to-attack", "infantry", "base", 0);
         }, [&] { return type_can_capture(inf); }, false},
        {"table capture with capture points alone",
         [] {
             table("acp-to-attack", "infantry", "tank", 0);
             table("acp-to-attack", "infantry", "ship", 0);
             table("acp-to-attack", "infantry", "base", 0);
         }, [&] { return type_can_capture(inf); }, true},
        {"a protecting occupant defends", [] {},
         [&] { return occ_can_defend_transport(inf, ship); }, true},
        {"an occupant without protection does not",
         [] {}, [&] { return occ_can_defend_transport(tank, ship); }, false},
        {"cellwide protection for the transport counts",
         [] { table("cellwide-protection-for", "tank", "ship", 90); },
         [&] { return occ_can_defend_transport(tank, ship); }, true},
        {"an occupant that does not fit cannot defend", [] {},
         [&] { return occ_can_defend_transport(ship, inf); }, false},
        {"duel: an advanced transport needs a defender",
         [] { set_g_combat_model(1); }, [&] { return occ_can_defend_transport(inf, base); },
         false},
        {"duel: an advanced transport with a defender",
         [] {
             set_g_combat_model(1);
             // For the base a defend value on the occupant is enough. For the ship it is not: the
             // last row sets the same value and expects a no.
             utypes[utype("infantry")].defend = 2;
         }, [&] { return occ_can_defend_transport(inf, base); }, true},
        {"duel: another transport needs the occupant to add defence",
         [] {
             set_g_combat_model(1);
             // An effect of 100 leaves the transport's defence as it is, so 150 is a real gain,
             // and no defend value is needed beside it.
             table("occupant-affects-defense", "infantry", "ship", 150);
         }, [&] { return occ_can_defend_transport(inf, ship); }, true},
        {"duel: a defence effect of 100 adds nothing",
         [] {
             set_g_combat_model(1);
             utypes[utype("infantry")].defend = 2;
         }, [&] { return occ_can_defend_transport(inf, ship); }, false},
    };
    for (const Case &c : cases) {
        // The order matters: the engine is reset, the side pointers of the old world are dropped,
        // and load_combat then supplies new ones. Setup comes last, since loading would overwrite
        // its changes.
        reset_engine();
        sides.clear();
        load_combat();
        c.setup();
        EXPECT_EQ(c.ask(), c.want) << c.what;
    }
}

// A red infantry at (3,2); its side sees everything unless a case says so.
class ThreatTest : public PredicateTest {
  public:
    // Set by setup() and valid only until the next reset_engine, after which setup() has to run
    // again.
    a_unit *me = nullptr;
    // An ordinary method that the test framework does not call by itself, so each test calls it,
    // and those that loop over cases call it again after every reset.
    void setup()
    {
        load_combat();
        me = place(utype("infantry"), sides[1], 3, 2);
        sides[1]->see_all = 1;
    }
};

// Each tank is placed earlier in the visiting order than those before it, so the answer must move
// to the newest one every time. The first threat met is returned, not a nearest or strongest one.
TEST_F(ThreatTest, VisitsColumnByColumn)
{
    setup();
    EXPECT_EQ(threat_within_range(me, 1), nullptr);
    a_unit *east = place(utype("tank"), sides[3], 4, 2);
    EXPECT_EQ(threat_within_range(me, 1), east);
    // Within a column, the rows are visited from the lowest.
    a_unit *east_low = place(utype("tank"), sides[3], 4, 1);
    // Both tanks stand in column 4, and row 1 comes before row 2.
    EXPECT_EQ(threat_within_range(me, 1), east_low);
    a_unit *here = place(utype("tank"), sides[3], 3, 3);
    // Column 3 is visited before column 4, so this tank wins although its row, 3, is higher than
    // both of theirs.
    EXPECT_EQ(threat_within_range(me, 1), here);
    a_unit *west = place(utype("tank"), sides[3], 2, 3);
    EXPECT_EQ(threat_within_range(me, 1), west);
    // None of them is within range 0; a range far past the area finds
    // the same first one, without visiting cells beyond it.
    EXPECT_EQ(threat_within_range(me, 0), nullptr);
    EXPECT_EQ(threat_within_range(me, 30000), threat_within_range(me, 12));
}

// The first row is the baseline: a tank at (4,2), next to the infantry at (3,2), is a threat. The
// other rows alter that scene to show which conditions take the threat away and which leave it.
TEST_F(ThreatTest, Conditions)
{
    struct Case {
        const char *what;
        // Receives the fixture as an argument because these lambdas capture nothing, and the sides
        // it reads are those of the current case.
        std::function<void(ThreatTest &, a_unit *)> setup;
        bool threat;
    };
    const Case cases[] = {
        {"an enemy tank next door", [](ThreatTest &, a_unit *) {}, true},
        {"an incomplete one", [](ThreatTest &, a_unit *e) { e->cp = 0; }, false},
        {"an immobile one", [](ThreatTest &, a_unit *) { utypes[utype("tank")].speed = 0; }, false},
        {"a friend", [](ThreatTest &t, a_unit *e) { set_unit_side(e, t.sides[2]); }, false},
        {"one that can neither hit nor capture",
         [](ThreatTest &, a_unit *) {
             // Attack and fire each count as a way to hit, so both chances are cleared. With the
             // capture entries as loaded, nothing is left that the tank could do.
             table("hit-chance", "tank", "infantry", 0);
             table("fire-hit-chance", "tank", "infantry", 0);
         }, false},
        {"one that cannot hit but could capture",
         [](ThreatTest &, a_unit *) {
             table("hit-chance", "tank", "infantry", 0);
             table("fire-hit-chance", "tank", "infantry", 0);
             // Capture needs both a chance above zero and a cost in points that makes the action
             // possible, so the row sets the two together.
             table("capture-chance", "tank", "infantry", 10);
             table("acp-to-capture", "tank", "infantry", 1);
         }, true},
        {"one inside a ship",
         [](ThreatTest &t, a_unit *e) {
             a_unit *ship = place(utype("ship"), t.sides[3], 4, 2);
             leave_cell(e);
             enter_transport(e, ship);
             // The ship is made immobile and unable to hit, so that it is no threat itself and the
             // answer has to be the tank inside it.
             utypes[utype("ship")].speed = 0;
             table("hit-chance", "ship", "infantry", 0);
         }, true},
        {"one on a cell whose terrain was never seen",
         [](ThreatTest &t, a_unit *) {
             t.sides[1]->see_all = 0;
             init_view(t.sides[1]);
             see_exact(t.sides[1], 4, 2);
             // Cleared after see_exact, so the tank itself is in view and only the unknown terrain
             // hides it. The next row leaves this line out and expects a threat.
             t.sides[1]->terrain_view[cell_index(4, 2)] = 0;
         }, false},
        {"one seen on a known cell",
         [](ThreatTest &t, a_unit *) {
             t.sides[1]->see_all = 0;
             init_view(t.sides[1]);
             see_exact(t.sides[1], 4, 2);
         }, true},
        {"one the side cannot make out",
         [](ThreatTest &t, a_unit *) {
             t.sides[1]->see_all = 0;
             init_view(t.sides[1]);
             // The reverse of the unseen terrain case: the cell is known, but nothing has shown
             // the side the unit on it.
             t.sides[1]->terrain_view[cell_index(4, 2)] = 1;
         }, false},
    };
    for (const Case &c : cases) {
        reset_engine();
        sides.clear();
        setup();
        a_unit *enemy = place(utype("tank"), sides[3], 4, 2);
        // Runs after the tank is placed, because many rows change that very unit or the cell it
        // stands on.
        c.setup(*this, enemy);
        EXPECT_EQ(threat_within_range(me, 1) == enemy, c.threat) << c.what;
        // The comparison above would also pass if some other unit were returned, so the rows
        // without a threat must get no unit at all.
        if (!c.threat) {
            EXPECT_EQ(threat_within_range(me, 1), nullptr) << c.what;
        }
    }
}

// The number of defenders asked for is the war garrison when a threat is in range and the peace
// garrison otherwise. With 0 and 1, an empty ship passes while no enemy is near and fails once the
// tank stands at (4,2).
TEST_F(ThreatTest, GarrisonAndDefenders)
{
    struct Case {
        const char *what;
        int peace, war;
        bool enemy;
        std::function<void(a_unit *ship)> occupants;
        bool defended;
    };
    const Case cases[] = {
        {"no garrison asked, no threat, no one aboard", 0, 1, false, [](a_unit *) {}, true},
        {"a threat asks for the war garrison", 0, 1, true, [](a_unit *) {}, false},
        {"a defender set to occupy meets it", 0, 1, true,
         [](a_unit *s) { occupy_goal(board("infantry", s->side, s), s->id); }, true},
        {"one occupying another transport does not count", 0, 1, true,
         [](a_unit *s) { occupy_goal(board("infantry", s->side, s), s->id + 1000); }, false},
        {"one without a plan goal does not count", 0, 1, true,
         [](a_unit *s) { board("infantry", s->side, s); }, false},
        {"one that cannot defend the ship does not count", 0, 1, true,
         [](a_unit *s) { occupy_goal(board("tank", s->side, s), s->id); }, false},
        {"an incomplete one does not count", 0, 1, true,
         [](a_unit *s) {
             a_unit *o = board("infantry", s->side, s);
             occupy_goal(o, s->id);
             // Done after boarding and setting the goal, so being incomplete is all that separates
             // this occupant from the one that counts.
             o->cp = 0;
         }, false},
        {"the peace garrison holds without a threat", 1, 1, false, [](a_unit *) {}, false},
    };
    for (const Case &c : cases) {
        reset_engine();
        sides.clear();
        setup();
        const int ship_type = utype("ship");
        // Written after setup(), which loads the type data afresh and would undo it.
        utypes[ship_type].ai_peace_garrison = static_cast<int16_t>(c.peace);
        utypes[ship_type].ai_war_garrison = static_cast<int16_t>(c.war);
        // Range 1 from the ship at (3,2) just reaches the tank at (4,2).
        utypes[ship_type].ai_tactical_range = 1;
        // The infantry from setup() stands on this same cell but is not aboard. The rows that
        // expect a no with an empty ship show that it does not count as garrison.
        a_unit *ship = place(ship_type, sides[1], 3, 2);
        if (c.enemy)
            place(utype("tank"), sides[3], 4, 2);
        c.occupants(ship);
        EXPECT_EQ(defended_by_occupants(ship), c.defended) << c.what;
    }
}

// While a scope is open each (unit, range) is scanned once: on random
// stacks of the three sides, sides that see all or know only some cells,
// every answer is the scan's, asked once and again, and nothing is drawn.
// What changes inside the scope is not seen until it closes, and a scope
// opened inside another leaves it open.
TEST_F(ThreatTest, KeptScansAnswerAsTheScan)
{
    // A fixed seed gives repeatable draws, and a generator apart from the engine's own keeps the
    // test's choices out of randstate.
    std::mt19937 pick(11);
    // Gives a number from 0 to n - 1; n must be above zero.
    auto below = [&](int n) { return static_cast<int>(pick() % static_cast<unsigned>(n)); };
    const int rows[] = {1, 2, 5, 6};
    int threats = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        reset_engine();
        sides.clear();
        load_combat();
        const int kinds[] = {utype("infantry"), utype("tank"), utype("base")};
        std::vector<a_unit *> units;
        for (int i = 0; i < 14; ++i) {
            const int x = below(area.width), y = rows[below(4)];
            if (unit_at(x, y) != nullptr)
                continue;
            // Cells a type cannot enter are left empty.
            a_unit *u = create_unit(kinds[below(3)], 1);
            ASSERT_NE(u, nullptr);
            set_unit_side(u, sides[static_cast<size_t>(1 + below(3))]);
            // A unit that could not enter its cell is left out of the list, so threats are asked
            // about only for units that stand on the map.
            if (enter_cell(u, x, y) == 1)
                units.push_back(u);
        }
        for (a_side *side : {sides[1], sides[2], sides[3]}) {
            side->see_all = below(2);
            if (side->terrain_view != nullptr)
                for (int k = below(30); k > 0; --k)
                    side->terrain_view[cell_index(below(area.width), below(area.height))] = 0;
        }
        // Taken once the round's units and views are in place, so that only the threat searches
        // lie between this and the check below.
        const int32_t state = randstate;
        // Opened after the last change to the world, since later ones would go unseen, and closed
        // at the end of the round, before the next reset makes the kept unit pointers stale.
        const threat_scan_scope scope;
        // The first pass fills the kept answers and the second reads them back; both are compared
        // with a direct scan.
        for (int again = 0; again < 2; ++again)
            for (a_unit *u : units)
                for (int r = 0; r <= 4; ++r) {
                    a_unit *found = threat_within_range(u, r);
                    EXPECT_EQ(found, scan_for_threat(u, r)) << u->id << " " << r;
                    threats += found != nullptr;
                }
        EXPECT_EQ(randstate, state);
    }
    // Guards against an empty success: if nearly every search found nothing, the comparisons above
    // would prove little.
    EXPECT_GT(threats, 20);

    // Kept until the scope closes.
    reset_engine();
    sides.clear();
    setup();
    {
        const threat_scan_scope outer;
        // This answer, no threat, is kept as well; the check after the inner scope depends on a
        // null result being remembered like any other.
        EXPECT_EQ(threat_within_range(me, 1), nullptr);
        a_unit *east = place(utype("tank"), sides[3], 4, 2);
        {
            // Opens and closes at once. If closing it dropped the kept answers, the next line
            // would find the new tank.
            const threat_scan_scope inner;
        }
        EXPECT_EQ(threat_within_range(me, 1), nullptr);
        EXPECT_EQ(scan_for_threat(me, 1), east);
        // Answers are kept per unit and range. Range 2 has not been asked before, so it is scanned
        // now and sees the tank that range 1 still misses.
        EXPECT_EQ(threat_within_range(me, 2), east);
    }
    EXPECT_NE(threat_within_range(me, 1), nullptr);
}

// Asks every predicate about every type or pair of types, then checks that the random state is
// unchanged and that no display call or notice was made.
TEST_F(ThreatTest, PredicatesDrawNothingAndChangeNothing)
{
    setup();
    a_unit *ship = place(utype("ship"), sides[1], 3, 2);
    occupy_goal(board("infantry", sides[1], ship), ship->id);
    place(utype("tank"), sides[3], 4, 2);
    table("capture-chance", "tank", "infantry", 50);
    // Setting up the scene may have left calls behind, so the record is emptied just before the
    // predicates run.
    headless::clear();
    const int32_t before = randstate;
    // Adding up the yes answers uses every result, and the check that the sum is above zero shows
    // the predicates did not simply refuse everything.
    int answers = 0;
    for (int a = 0; a < numutypes; ++a) {
        answers += type_can_attack(a) + type_can_fire(a) + type_can_capture(a);
        for (int b = 0; b < numutypes; ++b)
            answers += could_attack(a, b) + could_fire_at(a, b) + could_hit(a, b)
                       + occ_can_defend_transport(a, b) + could_capture(a, b, sides[1])
                       + (capture_chance(a, b, indepside) > 0);
    }
    answers += defended_by_occupants(ship) + enough_to_garrison(ship, 0)
               + (threat_within_range(me, 2) != nullptr) + can_attack(me) + can_fire(me);
    EXPECT_GT(answers, 0);
    EXPECT_EQ(randstate, before);
    EXPECT_TRUE(headless::calls().empty());
    EXPECT_TRUE(headless::notices().empty());
}

}  // namespace
}  // namespace movetest
