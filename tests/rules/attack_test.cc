// The attack and overrun actions: their checks, withdrawal, surrender and
// the exchange with its counterattack and capture attempts, the fighting
// and moving of an overrun with its charges, the model switch, and the
// draws each takes.
#include <functional>
#include <string>
#include <vector>

#include "rules/attack.h"
#include "tests/rules/combat_fixture.h"

namespace movetest {
namespace {

class AttackTest : public CombatTest {
  public:
    a_unit *tank = nullptr;
    // A loaded tank of side 3 on an open row.
    void setup()
    {
        load_combat();
        tank = place(utype("tank"), sides[3], 3, 2);
        tank->supply[mtype("fuel")] = 5;
        tank->supply[mtype("ammo")] = 5;
    }
    a_unit *enemy(int x, int y, const char *type = "infantry", int side = 1)
    {
        a_unit *u = place(utype(type), sides[side], x, y);
        if (u->supply != nullptr) {
            u->supply[mtype("ammo")] = 5;
            u->supply[mtype("fuel")] = 5;
        }
        return u;
    }
    void restart()
    {
        reset_engine();
        sides.clear();
        setup();
    }
    static std::vector<std::string> capture_attempts()
    {
        std::vector<std::string> got;
        for (const std::string &r : combat_reports())
            if (r.rfind("resist", 0) == 0)
                got.push_back(r);
        return got;
    }
};

using Tweak = std::function<void(AttackTest &, a_unit *&, a_unit *&)>;

TEST_F(AttackTest, AttackCheckTable)
{
    struct Case {
        const char *what;
        Tweak tweak;
        int want;
    };
    const Case cases[] = {
        {"next door", [](AttackTest &, a_unit *&, a_unit *&) {}, 36},
        {"the strength model refuses",
         [](AttackTest &, a_unit *&, a_unit *&) { set_g_combat_model(1); }, 37},
        {"a model above 1 fights by the tables",
         [](AttackTest &, a_unit *&, a_unit *&) { set_g_combat_model(2); }, 36},
        {"itself", [](AttackTest &t, a_unit *&, a_unit *&d) { d = t.tank; }, 37},
        {"its own side",
         [](AttackTest &t, a_unit *&, a_unit *&d) { d = t.enemy(4, 2, "infantry", 3); }, 37},
        {"one independent at another",
         [](AttackTest &t, a_unit *&, a_unit *&d) {
             set_unit_side(t.tank, indepside);
             d = t.enemy(4, 2, "infantry", 0);
         }, 36},
        {"a defender out of play",
         [](AttackTest &, a_unit *&, a_unit *&d) { d->hp = 0; }, 37},
        {"no points to attack that type",
         [](AttackTest &t, a_unit *&, a_unit *&d) {
             pelko_test::set_table("acp-to-attack", t.tank->type, d->type, 0);
         }, 38},
        {"short of points", [](AttackTest &t, a_unit *&, a_unit *&) { set_acp(t.tank, 0); }, 40},
        {"from a transport that forbids it",
         [](AttackTest &t, a_unit *&, a_unit *&) {
             a_unit *b = place(utype("base"), t.sides[3], 3, 2);
             leave_cell(t.tank);
             enter_transport(t.tank, b);
             pelko_test::set_table("occupant-combat", t.tank->type, b->type, 0);
         }, 39},
        {"short of points in such a transport: points are asked first",
         [](AttackTest &t, a_unit *&, a_unit *&) {
             a_unit *b = place(utype("base"), t.sides[3], 3, 2);
             leave_cell(t.tank);
             enter_transport(t.tank, b);
             pelko_test::set_table("occupant-combat", t.tank->type, b->type, 0);
             set_acp(t.tank, 0);
         }, 40},
        {"too near", [](AttackTest &t, a_unit *&, a_unit *&d) {
             pelko_test::set_table("attack-range-min", t.tank->type, d->type, 2);
         }, 44},
        {"too far", [](AttackTest &t, a_unit *&, a_unit *&d) { d = t.enemy(5, 2); }, 43},
        {"in the same cell at range 0",
         [](AttackTest &t, a_unit *&, a_unit *&d) { d = t.enemy(3, 2); }, 36},
        {"a longer reach", [](AttackTest &t, a_unit *&, a_unit *&d) {
             d = t.enemy(5, 2);
             pelko_test::set_table("attack-range", t.tank->type, d->type, 2);
         }, 36},
        {"no chance to hit", [](AttackTest &t, a_unit *&, a_unit *&d) {
             pelko_test::set_table("hit-chance", t.tank->type, d->type, 0);
         }, 52},
        {"short of the material to attack",
         [](AttackTest &t, a_unit *&, a_unit *&) {
             pelko_test::set_table("material-to-attack", t.tank->type, mtype("fuel"), 6);
         }, 41},
        {"no ammunition",
         [](AttackTest &t, a_unit *&, a_unit *&) { t.tank->supply[mtype("ammo")] = 0; }, 42},
        {"another acting unit pays",
         [](AttackTest &t, a_unit *&a, a_unit *&) {
             a = t.enemy(2, 3, "infantry", 3);
             set_acp(t.tank, 0);
         }, 36},
    };
    for (const Case &c : cases) {
        restart();
        a_unit *actor = tank;
        a_unit *d = enemy(4, 2);
        c.tweak(*this, actor, d);
        int32_t before = randstate;
        EXPECT_EQ(check_attack_action(actor, tank, d, 0), c.want) << c.what;
        EXPECT_EQ(randstate, before) << c.what;
    }
}

TEST_F(AttackTest, OverrunCheckTable)
{
    struct Case {
        const char *what;
        std::function<void(AttackTest &, Cell &, int &)> tweak;
        int want;
    };
    const Case cases[] = {
        {"an enemy next door", [](AttackTest &, Cell &, int &) {}, 36},
        {"n of 0", [](AttackTest &, Cell &, int &n) { n = 0; }, 37},
        {"a cell on the edge", [](AttackTest &, Cell &c, int &) { c = {3, 0}; }, 37},
        {"no points", [](AttackTest &t, Cell &, int &) { set_acp(t.tank, 0); }, 40},
        {"from a transport that forbids it",
         [](AttackTest &t, Cell &, int &) {
             a_unit *b = place(utype("base"), t.sides[3], 3, 2);
             leave_cell(t.tank);
             enter_transport(t.tank, b);
             pelko_test::set_table("occupant-combat", t.tank->type, b->type, 0);
         }, 39},
        {"two cells away", [](AttackTest &, Cell &c, int &) { c = {5, 2}; }, 43},
        {"its own cell", [](AttackTest &, Cell &c, int &) { c = {3, 2}; }, 36},
        {"too slow to make a movement point",
         [](AttackTest &t, Cell &, int &) {
             utypes[t.tank->type].speed = 50;
             set_acp(t.tank, 1);
         }, 46},
        {"too slow, but in its own cell",
         [](AttackTest &t, Cell &c, int &) {
             utypes[t.tank->type].speed = 50;
             set_acp(t.tank, 1);
             c = {3, 2};
         }, 36},
        {"a move beyond its points and free mp",
         [](AttackTest &t, Cell &c, int &) {
             utypes[t.tank->type].free_mp = 0;
             set_acp(t.tank, 1);
             leave_cell(t.tank);
             enter_cell(t.tank, 3, 4);
             c = {4, 4};
         }, 46},
        {"free mp cover what the points lack",
         [](AttackTest &t, Cell &c, int &) {
             leave_cell(t.tank);
             enter_cell(t.tank, 3, 4);
             set_acp(t.tank, 1);
             c = {4, 4};
         }, 36},
        {"short of the material to attack",
         [](AttackTest &t, Cell &, int &) {
             pelko_test::set_table("material-to-attack", t.tank->type, mtype("fuel"), 6);
         }, 41},
        {"a unit it has no points to attack",
         [](AttackTest &t, Cell &, int &) {
             pelko_test::set_table("acp-to-attack", t.tank->type, utype("infantry"), 0);
         }, 53},
        {"a trusted unit it has no points to attack",
         [](AttackTest &t, Cell &, int &) {
             t.enemy(4, 2, "ship", 3);
             pelko_test::set_table("acp-to-attack", t.tank->type, utype("ship"), 0);
         }, 53},
        {"no ammunition", [](AttackTest &t, Cell &, int &) { t.tank->supply[mtype("ammo")] = 0; }, 42},
        {"an empty cell needs no ammunition",
         [](AttackTest &t, Cell &c, int &) {
             c = {4, 1};
             t.tank->supply[mtype("ammo")] = 0;
         }, 36},
        {"the strength model asks no points to attack",
         [](AttackTest &t, Cell &, int &) {
             set_g_combat_model(1);
             pelko_test::set_table("acp-to-attack", t.tank->type, utype("infantry"), 0);
             t.tank->supply[mtype("ammo")] = 0;
         }, 36},
        {"a model above 1 refuses", [](AttackTest &, Cell &, int &) { set_g_combat_model(2); }, 37},
    };
    for (const Case &c : cases) {
        restart();
        enemy(4, 2);
        Cell cell{4, 2};
        int n = 100;
        c.tweak(*this, cell, n);
        int32_t before = randstate;
        EXPECT_EQ(check_overrun_action(tank, tank, cell.x, cell.y, 0, n), c.want) << c.what;
        EXPECT_EQ(randstate, before) << c.what;
    }
}

// Withdrawal comes before surrender; either spares the defender the blows
// and costs the attacker its points; a defender that cannot get away or
// whose type the attacking side lacks the tech for is fought.
TEST_F(AttackTest, WithdrawalSurrenderOrFight)
{
    struct Case {
        const char *what;
        const char *type;
        int withdraw, surrender;
        bool tech;
        const char *want;  // "withdrew", "surrendered" or "fought"
    };
    const Case cases[] = {
        {"withdraws", "tank", 100, 0, true, "withdrew"},
        {"surrenders", "tank", 0, 100, true, "surrendered"},
        {"withdrawal is tried first", "tank", 100, 100, true, "withdrew"},
        {"no tech to own the type", "ship", 0, 100, false, "fought"},
        {"with the tech", "ship", 0, 100, true, "surrendered"},
        {"nowhere to go, then surrender", "base", 100, 100, true, "surrendered"},
        {"nowhere to go", "base", 100, 0, true, "fought"},
        {"neither", "tank", 0, 0, true, "fought"},
    };
    for (const Case &c : cases) {
        restart();
        a_unit *d = enemy(4, 2, c.type);
        const int t = tank->type, dt = d->type;
        pelko_test::set_table("withdraw-chance-per-attack", t, dt, c.withdraw);
        pelko_test::set_table("surrender-chance-per-attack", t, dt, c.surrender);
        pelko_test::set_table("hit-chance", t, dt, 100);
        pelko_test::set_table("acp-to-attack", t, dt, 3);
        pelko_test::set_table("acp-to-defend", t, dt, 1);
        pelko_test::set_table("counterattack", t, dt, 0);
        // A capture chance too small to succeed shows each attempt as a
        // resisted one.
        pelko_test::set_table("capture-chance", t, dt, 1);
        if (c.tech) {
            tank->side->tech[dt] = static_cast<int16_t>(u_tech_to_own(dt));
        }
        const int hp = d->hp, acp_d = acp(d);
        a_side *old = d->side;
        EXPECT_EQ(check_attack_action(tank, tank, d, 100), 36) << c.what;
        EXPECT_EQ(do_attack_action(tank, tank, d, 100), 45) << c.what;
        EXPECT_EQ(acp(tank), 6 - 3) << c.what;
        const std::string want = c.want;
        EXPECT_EQ(d->x != 4 || d->y != 2, want == "withdrew") << c.what;
        EXPECT_EQ(d->side == tank->side, want == "surrendered") << c.what;
        EXPECT_EQ(d->side == old, want != "surrendered") << c.what;
        EXPECT_EQ(d->hp < hp, want == "fought") << c.what;
        // A unit that withdrew paid for its own move; otherwise only the
        // fought one pays to defend.
        if (want != "withdrew") {
            EXPECT_EQ(acp(d) == acp_d - 1, want == "fought") << c.what;
        }
        // Without the tech to own the type the attempt gives up unseen.
        EXPECT_EQ(capture_attempts().empty(), want != "fought" || !c.tech) << c.what;
    }
}

// The defender strikes back when the table lets it and it has the points
// to defend, spending none of them; the attacker's blow comes first.
TEST_F(AttackTest, Counterattack)
{
    struct Case {
        const char *what;
        int counter, defender_acp;
        bool struck_back;
    };
    const Case cases[] = {
        {"strikes back", 100, 6, true},
        {"the table forbids it", 0, 6, false},
        {"too few points to defend", 100, 1, false},
        {"just enough points", 1, 2, true},
    };
    for (const Case &c : cases) {
        restart();
        a_unit *d = enemy(4, 2, "tank");
        d->supply[mtype("ammo")] = 5;
        const int t = tank->type;
        pelko_test::set_table("hit-chance", t, t, 100);
        pelko_test::set_table("counterattack", t, t, c.counter);
        set_acp(d, c.defender_acp);
        const int hp = tank->hp, dhp = d->hp;
        attack_unit_round(tank, d);
        EXPECT_EQ(d->hp, dhp - 1) << c.what;
        EXPECT_EQ(tank->hp, c.struck_back ? hp - 1 : hp) << c.what;
        EXPECT_EQ(acp(d), c.defender_acp) << c.what;
        EXPECT_EQ(d->supply[mtype("ammo")], c.struck_back ? 4 : 5) << c.what;
        EXPECT_EQ(combat_attacker, tank) << c.what;
        EXPECT_EQ(combat_defender, d) << c.what;
    }
}

// The counterattack table is read attacker first: with two types whose
// entries differ, only the entry for (attacker, defender) decides.
TEST_F(AttackTest, CounterattackReadAttackerFirst)
{
    struct Case {
        const char *what;
        bool tank_attacks;
        int tank_on_inf, inf_on_tank;  // the two entries of the table
        bool struck_back;
    };
    const Case cases[] = {
        {"tank on infantry, its entry allows", true, 100, 0, true},
        {"tank on infantry, only the other entry allows", true, 0, 100, false},
        {"infantry on tank, its entry allows", false, 0, 100, true},
        {"infantry on tank, only the other entry allows", false, 100, 0, false},
    };
    for (const Case &c : cases) {
        restart();
        a_unit *inf = enemy(4, 2);
        const int t = tank->type, i = inf->type;
        pelko_test::set_table("counterattack", t, i, c.tank_on_inf);
        pelko_test::set_table("counterattack", i, t, c.inf_on_tank);
        pelko_test::set_table("acp-to-defend", t, i, 0);
        pelko_test::set_table("acp-to-defend", i, t, 0);
        pelko_test::set_table("hit-chance", t, i, 0);
        pelko_test::set_table("hit-chance", i, t, 0);
        a_unit *att = c.tank_attacks ? tank : inf;
        a_unit *def = c.tank_attacks ? inf : tank;
        // The capture attempt after the blows may change a side: the sides
        // are taken first.
        a_side *aside = att->side, *dside = def->side;
        attack_unit_round(att, def);
        // Every blow is counted on its striker's side, hit or not.
        auto blows = [](a_side *s, a_unit *striker, a_unit *target) {
            if (s->attack_stats == nullptr || s->attack_stats[striker->type] == nullptr)
                return 0;
            return s->attack_stats[striker->type][target->type];
        };
        EXPECT_EQ(blows(aside, att, def), 1) << c.what;
        EXPECT_EQ(blows(dside, def, att), c.struck_back ? 1 : 0) << c.what;
    }
}

// One exchange: the blows, then both sides look at both cells and get
// the cells redrawn, then the capture attempt and the countercapture.
TEST_F(AttackTest, ExchangeOrderFromTheLog)
{
    struct Case {
        const char *what;
        int countercapture;
        bool defender_dies;
        std::vector<int> want_attempts;  // 1: attacker's, 2: defender's
    };
    const Case cases[] = {
        {"capture attempt only", 0, false, {1}},
        {"and a countercapture", 5, false, {1, 2}},
        // The attempt on a dead defender gives up unseen.
        {"no countercapture by a dead defender", 5, true, {}},
    };
    for (const Case &c : cases) {
        restart();
        show(sides[3]);
        show(sides[1]);
        a_unit *d = enemy(4, 2, "tank");
        const int t = tank->type;
        pelko_test::set_table("hit-chance", t, t, 100);
        pelko_test::set_table("countercapture", t, t, c.countercapture);
        // A capture chance too small to succeed shows each attempt as a
        // resisted one.
        pelko_test::set_table("capture-chance", t, t, 1);
        if (c.defender_dies)
            d->hp = d->hp2 = 1;
        headless::clear();
        attack_unit_round(tank, d);
        // The four redraws after the reckoning, in side then cell order.
        std::vector<std::string> cells = cell_calls();
        const std::vector<std::string> want_cells = {"3 3 2 1", "3 4 2 1", "1 3 2 1", "1 4 2 1"};
        ASSERT_GE(cells.size(), 4u) << c.what;
        EXPECT_EQ(std::vector<std::string>(cells.end() - 4, cells.end()), want_cells) << c.what;
        std::vector<std::string> want;
        for (int who : c.want_attempts)
            want.push_back(who == 1 ? report("resist", tank, d) : report("resist", d, tank));
        EXPECT_EQ(capture_attempts(), want) << c.what;
        // The hits are reported before the capture attempts.
        std::vector<std::string> all = combat_reports();
        ASSERT_FALSE(all.empty()) << c.what;
        EXPECT_NE(all.front().rfind("resist", 0), 0u) << c.what;
    }
}

// Draws of an attack, counted by hand from what happened: the withdrawal
// chance, the surrender chance when it did not withdraw, and the two hit
// chances (blow and counterblow) when it fought; damage of 1 rolls no dice.
TEST_F(AttackTest, AttackDrawSequence)
{
    bool saw_withdraw = false, saw_surrender = false, saw_fight = false;
    for (int seed = 1; seed <= 40; ++seed) {
        restart();
        a_unit *d = enemy(4, 2, "tank");
        d->supply[mtype("ammo")] = 5;
        const int t = tank->type;
        pelko_test::set_table("withdraw-chance-per-attack", t, t, 40);
        pelko_test::set_table("surrender-chance-per-attack", t, t, 40);
        pelko_test::set_table("hit-chance", t, t, 50);
        init_xrandom(seed);
        const int32_t start = randstate;
        const int hp = d->hp;
        a_side *old = d->side;
        do_attack_action(tank, tank, d, 100);
        const bool withdrew = d->x != 4 || d->y != 2;
        const bool surrendered = d->side != old;
        int want = 1;
        if (!withdrew)
            want += 1;
        if (!withdrew && !surrendered)
            want += 2;
        EXPECT_EQ(draws_between(start, randstate), want) << seed;
        EXPECT_FALSE(withdrew && surrendered) << seed;
        if (withdrew || surrendered) {
            EXPECT_EQ(d->hp, hp) << seed;
        }
        saw_withdraw |= withdrew;
        saw_surrender |= surrendered;
        saw_fight |= !withdrew && !surrendered;
    }
    EXPECT_TRUE(saw_withdraw);
    EXPECT_TRUE(saw_surrender);
    EXPECT_TRUE(saw_fight);
}

// An overrun of a mixed stack: a trusted unit is left alone, a withdrawing
// one and a surrendering one are spared the blows but still paid for, and
// the last is fought; by fire each untrusted unit counts the shot's points
// and only the fought one is shot at.  The move is charged only for what
// exceeds the points already spent.
TEST_F(AttackTest, OverrunOfAMixedStack)
{
    struct Case {
        const char *what;
        bool fires;
        int want_spent;
    };
    const Case cases[] = {
        {"close combat", false, 1 + 1 + 2},
        {"by fire", true, 3 * 2},
    };
    for (const Case &c : cases) {
        restart();
        const int t = tank->type, inf = utype("infantry"), wr = utype("wreck");
        if (!c.fires)
            utypes[t].acp_to_fire = 0;
        a_unit *friendly = enemy(4, 2, "ship", 3);
        a_unit *runner = enemy(4, 2, "infantry");
        a_unit *quitter = enemy(4, 2, "wreck");
        a_unit *fighter = enemy(4, 2, "tank");
        fighter->supply[mtype("ammo")] = 5;
        pelko_test::set_table("withdraw-chance-per-attack", t, inf, 100);
        pelko_test::set_table("surrender-chance-per-attack", t, wr, 100);
        pelko_test::set_table("acp-to-attack", t, inf, 1);
        pelko_test::set_table("acp-to-attack", t, wr, 1);
        pelko_test::set_table("acp-to-attack", t, t, 2);
        pelko_test::set_table("acp-to-defend", t, t, 2);
        pelko_test::set_table("acp-to-be-fired-on", t, t, 0);
        pelko_test::set_table("hit-chance", t, t, 100);
        pelko_test::set_table("fire-hit-chance", t, t, 100);
        pelko_test::set_table("counterattack", t, t, 0);
        set_acp(tank, 20);
        const int fhp = friendly->hp, facp = acp(friendly), fighter_hp = fighter->hp;
        const int fighter_acp = acp(fighter);
        EXPECT_EQ(check_overrun_action(tank, tank, 4, 2, 0, 100), 36) << c.what;
        const int start = acp(tank);
        // The fighter still stands there and its zone blocks the mover.
        EXPECT_EQ(do_overrun_action(tank, tank, 4, 2, 0, 100), 54) << c.what;
        // A shot charges its own points; close combat charges each attack.
        EXPECT_EQ(acp(tank), start - (c.fires ? 2 : c.want_spent)) << c.what;
        EXPECT_EQ(friendly->hp, fhp) << c.what;
        EXPECT_EQ(acp(friendly), facp) << c.what;
        EXPECT_TRUE(runner->x != 4 || runner->y != 2) << c.what;
        EXPECT_EQ(quitter->side, tank->side) << c.what;
        EXPECT_LT(fighter->hp, fighter_hp) << c.what;
        // Close combat makes the fought unit pay to defend; a shot does not.
        EXPECT_EQ(acp(fighter), c.fires ? fighter_acp : fighter_acp - 2) << c.what;
        EXPECT_EQ(tank->x, 3) << c.what;
    }
}

// The move charge: what moving in costs beyond the points the fighting
// already took, nothing when the fighting took more.
TEST_F(AttackTest, OverrunMoveCharge)
{
    struct Case {
        const char *what;
        Cell from, to;
        bool enemy_that_withdraws, fires;
        int want_acp;
    };
    const Case cases[] = {
        // Leaving snow and entering plains costs 2 mp; at speed 150, 1 point.
        {"an empty plain past snow", {3, 4}, {4, 4}, false, false, 6 - 1},
        // The attack's 3 points exceed the move's 1: the move is free.
        {"the same held by a unit that withdraws", {3, 4}, {4, 4}, true, false, 6 - 3},
        // A gun counts its shot's 2 points though it never fired.
        {"the same for a gun", {3, 4}, {4, 4}, true, true, 6},
        // Plains alone cost 1 mp, 0 points at speed 150.
        {"an empty plain", {3, 2}, {4, 2}, false, false, 6},
    };
    for (const Case &c : cases) {
        restart();
        leave_cell(tank);
        enter_cell(tank, c.from.x, c.from.y);
        const int t = tank->type, inf = utype("infantry");
        if (!c.fires)
            utypes[t].acp_to_fire = 0;
        pelko_test::set_table("withdraw-chance-per-attack", t, inf, 100);
        pelko_test::set_table("acp-to-attack", t, inf, 3);
        if (c.enemy_that_withdraws)
            enemy(c.to.x, c.to.y);
        const int moves = tank->act->actualmoves;
        EXPECT_EQ(check_overrun_action(tank, tank, c.to.x, c.to.y, 0, 100), 36) << c.what;
        EXPECT_EQ(do_overrun_action(tank, tank, c.to.x, c.to.y, 0, 100), 55) << c.what;
        EXPECT_EQ(tank->x, c.to.x) << c.what;
        EXPECT_EQ(tank->y, c.to.y) << c.what;
        EXPECT_EQ(acp(tank), c.want_acp) << c.what;
        EXPECT_EQ(tank->act->actualmoves, moves + 1) << c.what;
    }
}

// A mover killed in the fighting fails at once and leaves the rest alone;
// a cell with no room is fought over but not entered.
TEST_F(AttackTest, OverrunFailureAndNoRoom)
{
    restart();
    a_unit *d = enemy(4, 2, "tank");
    a_unit *later = enemy(4, 2, "tank");
    d->supply[mtype("ammo")] = 5;
    const int t = tank->type;
    utypes[t].acp_to_fire = 0;
    utypes[t].wrecked_type = -1;
    pelko_test::set_table("hit-chance", t, t, 100);
    pelko_test::set_table("damage", t, t, 6);
    tank->hp = tank->hp2 = 1;
    // The first defender's counterblow kills the mover.
    pelko_test::set_table("counterattack", t, t, 100);
    const int later_hp = later->hp;
    EXPECT_EQ(do_overrun_action(tank, tank, 4, 2, 0, 100), 54);
    EXPECT_FALSE(alive(tank));
    EXPECT_EQ(later->hp, later_hp);

    restart();
    utypes[tank->type].acp_to_fire = 0;
    a_unit *full = enemy(4, 2, "infantry", 3);
    (void)full;
    for (int i = 0; i < 15; ++i)
        enemy(4, 2, "infantry", 3);
    EXPECT_FALSE(type_can_occupy_cell(tank->type, 4, 2));
    EXPECT_EQ(do_overrun_action(tank, tank, 4, 2, 0, 100), 55);
    EXPECT_EQ(tank->x, 3);
    EXPECT_EQ(acp(tank), 6);
}

// A mover enters the overrun cell as a move would: on terrain its type
// vanishes on it vanishes and the overrun fails; on terrain it wrecks on it
// goes in as its wreck; a road carries it in whole.
TEST_F(AttackTest, OverrunIntoTerrainThatDestroysTheMover)
{
    struct Case {
        const char *what;
        Cell from, to;
        bool road;
        int want_result;
        const char *want_type;  // null: the mover is gone
        const char *want_notice;
    };
    const Case cases[] = {
        {"the sea", {7, 2}, {7, 3}, false, 54, nullptr, " vanishes into the sea!"},
        {"the swamp", {5, 2}, {5, 3}, false, 55, "wreck", " wrecks in the swamp!"},
        {"the sea along a road", {7, 2}, {7, 3}, true, 55, "tank", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        leave_cell(tank);
        enter_cell(tank, c.from.x, c.from.y);
        if (c.road) {
            // The road runs on from the mover's cell into the sea.
            const int road = ttype("road");
            for (const Cell &cell : {c.from, c.to})
                set_aux_terrain_at(cell.x, cell.y, road, 63);
        }
        show(sides[3]);
        const std::string handle = unit_handle(tank->side, tank);
        EXPECT_EQ(do_overrun_action(tank, tank, c.to.x, c.to.y, 0, 100), c.want_result);
        if (c.want_type == nullptr) {
            EXPECT_FALSE(alive(tank));
        } else {
            ASSERT_TRUE(alive(tank));
            EXPECT_EQ(tank->type, utype(c.want_type));
            EXPECT_EQ(tank->x, c.to.x);
            EXPECT_EQ(tank->y, c.to.y);
        }
        std::vector<std::string> want;
        if (c.want_notice != nullptr)
            want.push_back(std::string(1, (char)toupper(handle[0])) + handle.substr(1) + c.want_notice);
        EXPECT_EQ(notice_texts(), want);
    }
}

// Under model 2 an overrun does nothing but show where it happened.
TEST_F(AttackTest, OverrunAboveTheStrengthModel)
{
    restart();
    show(sides[3]);
    a_unit *d = enemy(4, 2, "tank");
    set_g_combat_model(2);
    const int hp = d->hp;
    const int32_t before = randstate;
    headless::clear();
    EXPECT_EQ(do_overrun_action(tank, tank, 4, 2, 0, 100), 55);
    EXPECT_EQ(d->hp, hp);
    EXPECT_EQ(tank->x, 3);
    EXPECT_EQ(acp(tank), 6);
    EXPECT_EQ(randstate, before);
    EXPECT_EQ(cell_calls("action_point"), std::vector<std::string>({"3 4 2"}));
}

// Draws of an overrun of one enemy by close combat: the withdrawal chance,
// the surrender chance whatever the withdrawal did, and the two hit
// chances when it was fought.
TEST_F(AttackTest, OverrunDrawSequence)
{
    bool saw_spared = false, saw_fight = false;
    for (int seed = 1; seed <= 40; ++seed) {
        restart();
        const int t = tank->type;
        utypes[t].acp_to_fire = 0;
        a_unit *d = enemy(4, 2, "tank");
        d->supply[mtype("ammo")] = 5;
        pelko_test::set_table("withdraw-chance-per-attack", t, t, 30);
        pelko_test::set_table("surrender-chance-per-attack", t, t, 30);
        pelko_test::set_table("hit-chance", t, t, 50);
        init_xrandom(seed);
        const int32_t start = randstate;
        a_side *old = d->side;
        do_overrun_action(tank, tank, 4, 2, 0, 100);
        const bool spared = d->x != 4 || d->y != 2 || d->side != old;
        EXPECT_EQ(draws_between(start, randstate), spared ? 2 : 4) << seed;
        saw_spared |= spared;
        saw_fight |= !spared;
    }
    EXPECT_TRUE(saw_spared);
    EXPECT_TRUE(saw_fight);
}

// The attack and overrun checks draw nothing and change nothing, for
// every pair of units and every cell around.
TEST_F(AttackTest, ChecksChangeNothing)
{
    restart();
    enemy(4, 2);
    enemy(4, 2, "tank");
    enemy(2, 3, "ship", 2);
    a_unit *b = place(utype("base"), sides[3], 5, 3);
    a_unit *occ = place(utype("infantry"), sides[3], 5, 3);
    leave_cell(occ);
    enter_transport(occ, b);
    std::vector<a_unit *> units;
    for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next)
        units.push_back(u);
    for (int model : {0, 1, 2}) {
        set_g_combat_model(model);
        headless::clear();
        const int32_t before = randstate;
        std::vector<int> hp, acps, sidesof;
        for (a_unit *u : units) {
            hp.push_back(u->hp);
            acps.push_back(acp(u));
            sidesof.push_back(side_number(u->side));
        }
        int passed = 0, refused = 0;
        for (a_unit *actor : units)
            for (a_unit *actee : units) {
                for (a_unit *d : units)
                    (check_attack_action(actor, actee, d, 100) == 36 ? passed : refused)++;
                if (actee->x < 0)
                    continue;
                for (int y = actee->y - 2; y <= actee->y + 2; ++y)
                    for (int x = actee->x - 2; x <= actee->x + 2; ++x)
                        (check_overrun_action(actor, actee, x, y, 0, 100) == 36 ? passed
                                                                                 : refused)++;
            }
        EXPECT_GT(passed, 0) << model;
        EXPECT_GT(refused, 0) << model;
        EXPECT_EQ(randstate, before) << model;
        EXPECT_TRUE(headless::calls().empty()) << model;
        EXPECT_TRUE(headless::notices().empty()) << model;
        for (size_t i = 0; i < units.size(); ++i) {
            EXPECT_EQ(units[i]->hp, hp[i]);
            EXPECT_EQ(acp(units[i]), acps[i]);
            EXPECT_EQ(side_number(units[i]->side), sidesof[i]);
        }
    }
}

// Prepared attacks and overruns run through the executor.
TEST_F(AttackTest, PreparedActionsRunThroughTheExecutor)
{
    restart();
    a_unit *d = enemy(4, 2, "tank");
    const int t = tank->type;
    pelko_test::set_table("hit-chance", t, t, 100);
    EXPECT_EQ(prep_attack_action(tank, tank, nullptr, 100), 0);
    ASSERT_EQ(prep_attack_action(tank, tank, d, 100), 1);
    const int hp = d->hp;
    EXPECT_EQ(execute_action(tank, &tank->act->nextaction), 45);
    EXPECT_LT(d->hp, hp);
    ASSERT_EQ(prep_overrun_action(tank, tank, 2, 3, 0, 100), 1);
    EXPECT_EQ(tank->act->nextaction.type, ACTION_OVERRUN);
    EXPECT_EQ(execute_action(tank, &tank->act->nextaction), 55);
    EXPECT_EQ(tank->x, 2);
    EXPECT_EQ(prep_overrun_action(nullptr, tank, 2, 3, 0, 100), 0);
}

}  // namespace
}  // namespace movetest

namespace movetest {
namespace {

// The overrun walks the units present as it begins and passes over those
// that died meanwhile: a base that goes off when hit kills the infantry
// beside it, which is then neither fought nor paid for.
TEST_F(AttackTest, OverrunPassesOverUnitsKilledMeanwhile)
{
    struct Case {
        const char *what;
        int goes_off;
        int want_acp;
    };
    const Case cases[] = {
        {"the base goes off", 100, 6 - 1},
        {"the base holds", 0, 6 - 1 - 3},
    };
    for (const Case &c : cases) {
        restart();
        const int t = tank->type, inf = utype("infantry"), b = utype("base");
        utypes[t].acp_to_fire = 0;
        a_unit *base = enemy(4, 2, "base");
        a_unit *inf_unit = enemy(4, 2, "infantry");
        inf_unit->hp = inf_unit->hp2 = 3;
        pelko_test::set_table("hit-chance", t, b, 100);
        pelko_test::set_table("detonate-on-hit", b, t, c.goes_off);
        pelko_test::set_table("withdraw-chance-per-attack", t, inf, 0);
        pelko_test::set_table("hit-chance", t, inf, 0);
        pelko_test::set_table("acp-to-attack", t, inf, 3);
        tank->hp = tank->hp2 = 6;
        pelko_test::set_table("detonation-damage-adjacent", b, t, 0);
        do_overrun_action(tank, tank, 4, 2, 0, 100);
        EXPECT_EQ(alive(inf_unit), c.goes_off == 0) << c.what;
        EXPECT_TRUE(alive(base)) << c.what;
        EXPECT_EQ(acp(tank), c.want_acp) << c.what;
    }
}

}  // namespace
}  // namespace movetest
