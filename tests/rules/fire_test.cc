// The fire actions: their checks, the line of fire, ammunition, the shots
// of a fire into a cell, and the capture attempt after a close shot.
#include <climits>
#include <functional>
#include <string>

#include "tests/rules/combat_fixture.h"

namespace movetest {
namespace {

class FireTest : public CombatTest {
  public:
    a_unit *gun = nullptr;
    // A loaded tank of side 3 on an open row.
    void setup()
    {
        load_combat();
        gun = place(utype("tank"), sides[3], 3, 2);
        gun->supply[mtype("fuel")] = 5;
        gun->supply[mtype("ammo")] = 5;
    }
    a_unit *target(int x, int y, const char *type = "infantry", int side = 1)
    {
        a_unit *u = place(utype(type), sides[side], x, y);
        u->supply[mtype("ammo")] = 5;
        return u;
    }
};

TEST_F(FireTest, FireAtCheckTable)
{
    struct Case {
        const char *what;
        std::function<void(FireTest &, a_unit *&, a_unit *&, int &)> setup;
        int want;
    };
    const Case cases[] = {
        {"a clear shot", [](FireTest &, a_unit *&, a_unit *&, int &) {}, 36},
        {"the strength duel refuses fire",
         [](FireTest &, a_unit *&, a_unit *&, int &) { set_g_combat_model(1); }, 37},
        {"at itself", [](FireTest &t, a_unit *&, a_unit *&tg, int &) { tg = t.gun; }, 37},
        {"a type that cannot fire",
         [](FireTest &t, a_unit *&f, a_unit *&, int &) {
             f = place(utype("ship"), t.sides[3], 6, 3);
         }, 38},
        {"short of points", [](FireTest &t, a_unit *&, a_unit *&, int &) { set_acp(t.gun, 1); }, 40},
        {"from a transport that forbids it",
         [](FireTest &t, a_unit *&, a_unit *&, int &) {
             a_unit *b = place(utype("base"), t.sides[3], 3, 2);
             leave_cell(t.gun);
             enter_transport(t.gun, b);
             pelko_test::set_table("occupant-combat", t.gun->type, b->type, 0);
         }, 39},
        {"too far", [](FireTest &t, a_unit *&, a_unit *&tg, int &) { tg = t.target(8, 2); }, 43},
        {"too near", [](FireTest &t, a_unit *&, a_unit *&tg, int &) { tg = t.target(3, 2); }, 44},
        {"its own side", [](FireTest &t, a_unit *&, a_unit *&tg, int &) { tg = t.target(5, 2, "infantry", 3); }, 37},
        {"one independent at another",
         [](FireTest &t, a_unit *&, a_unit *&tg, int &) {
             set_unit_side(t.gun, indepside);
             tg = t.target(5, 2, "infantry", 0);
         }, 36},
        {"no chance to hit",
         [](FireTest &t, a_unit *&, a_unit *&tg, int &) {
             pelko_test::set_table("fire-hit-chance", t.gun->type, tg->type, 0);
         }, 57},
        {"a ridge in the way",
         [](FireTest &, a_unit *&, a_unit *&, int &) {
             allocate_area_elevations();
             set_elev_at(4, 2, 100);
         }, 56},
        {"no fuel to fire",
         [](FireTest &t, a_unit *&, a_unit *&, int &) { t.gun->supply[mtype("fuel")] = 0; }, 41},
        {"no ammunition",
         [](FireTest &t, a_unit *&, a_unit *&, int &) { t.gun->supply[mtype("ammo")] = 0; }, 42},
        {"asked for a material it lacks",
         [](FireTest &t, a_unit *&, a_unit *&, int &m) {
             m = mtype("ammo");
             t.gun->supply[m] = 0;
         }, 42},
        {"one of the material asked for is enough",
         [](FireTest &t, a_unit *&, a_unit *&, int &m) {
             m = mtype("fuel");
             t.gun->supply[m] = 1;
             t.gun->supply[mtype("ammo")] = 0;
         }, 36},
    };
    for (const Case &c : cases) {
        reset_engine();
        sides.clear();
        setup();
        a_unit *firer = gun;
        a_unit *tg = target(5, 2);
        int m = -1;
        c.setup(*this, firer, tg, m);
        EXPECT_EQ(check_fire_at_action(firer, firer, tg, m), c.want) << c.what;
    }
}

TEST_F(FireTest, FireIntoCheckTable)
{
    struct Case {
        const char *what;
        std::function<void(FireTest &, int &, int &, int &)> setup;
        int want;
    };
    const Case cases[] = {
        {"into a cell of its own side",
         [](FireTest &t, int &, int &, int &) { t.target(5, 2, "infantry", 3); }, 36},
        {"no chance to hit does not matter",
         [](FireTest &t, int &, int &, int &) {
             a_unit *u = t.target(5, 2);
             pelko_test::set_table("fire-hit-chance", t.gun->type, u->type, 0);
         }, 36},
        {"outside the world", [](FireTest &, int &x, int &y, int &) { x = 3; y = 0; }, 58},
        {"the strength duel", [](FireTest &, int &, int &, int &) { set_g_combat_model(1); }, 37},
        {"too far", [](FireTest &, int &x, int &, int &) { x = 8; }, 43},
        {"too near", [](FireTest &, int &x, int &, int &) { x = 3; }, 44},
        {"short of what a shot uses",
         [](FireTest &t, int &, int &, int &) { t.gun->supply[mtype("ammo")] = 0; }, 42},
        {"the material asked for",
         [](FireTest &t, int &, int &, int &m) {
             t.gun->supply[mtype("ammo")] = 0;
             m = mtype("fuel");
         }, 36},
    };
    for (const Case &c : cases) {
        reset_engine();
        sides.clear();
        setup();
        int x = 5, y = 2, m = -1;
        c.setup(*this, x, y, m);
        EXPECT_EQ(check_fire_into_action(gun, gun, x, y, 0, m), c.want) << c.what;
    }
}

TEST_F(FireTest, LineOfFire)
{
    struct Case {
        const char *what;
        int ridge_elev, weapon, body, thickness, width, target_x;
        bool want_blocked;
    };
    const Case cases[] = {
        {"flat ground", 0, 0, 0, 0, 1, 5, false},
        {"next door is never blocked", 500, 0, 0, 0, 1, 4, false},
        {"a ridge", 100, 0, 0, 0, 1, 5, true},
        // From 200 the arc is 150 over the ridge's cell.
        {"a high weapon clears it", 100, 200, 0, 0, 1, 5, false},
        {"a weapon not quite high enough", 160, 200, 0, 0, 1, 5, true},
        // The target's body raises the end: (300 - 0) / 2 / 2... = 75.
        {"a tall target", 70, 0, 300, 0, 1, 5, false},
        {"a thick terrain", 0, 0, 0, 10, 1, 5, true},
        // Width 1000: arc at the middle 100 (the climb of 20% shows).
        {"the climb clears a low ridge", 90, 0, 0, 0, 1000, 5, false},
        {"the climb fails a higher one", 110, 0, 0, 0, 1000, 5, true},
        // A width whose products need more than 32 bits: the arc over the
        // middle is a tenth of the width.
        {"a very wide cell", 30000, 0, 0, 0, INT32_MAX, 5, false},
    };
    for (const Case &c : cases) {
        reset_engine();
        sides.clear();
        setup();
        int tank = gun->type, inf = utype("infantry"), plains = ttype("plains");
        allocate_area_elevations();
        set_elev_at(4, 2, static_cast<int16_t>(c.ridge_elev));
        pelko_test::set_table("weapon-height", tank, plains, c.weapon);
        pelko_test::set_table("body-height", inf, plains, c.body);
        ttypes[plains].thickness = static_cast<int16_t>(c.thickness);
        area.cell_width = c.width;
        EXPECT_EQ(fire_line_blocked(tank, 3, 2, 0, inf, c.target_x, 2, 0), c.want_blocked)
            << c.what;
    }
    // Without an elevation layer and with no heights nothing blocks; a fire
    // into a cell (no target type) uses no body height.
    reset_engine();
    sides.clear();
    setup();
    EXPECT_FALSE(fire_line_blocked(gun->type, 3, 2, 0, -1, 7, 2, 0));
}

TEST_F(FireTest, AmmunitionAndPoints)
{
    setup();
    int ammo = mtype("ammo");
    a_unit *tg = target(5, 2);
    utypes[tg->type].hp_max = 40;
    tg->hp = tg->hp2 = 40;
    // Steady infantry that stands its ground.
    tg->morale = 10;
    pelko_test::set_table("retreat-chance", gun->type, tg->type, 0);
    set_acp(tg, 4);
    EXPECT_EQ(do_fire_at_action(gun, gun, tg, -1), 45);
    EXPECT_EQ(gun->supply[ammo], 4);
    EXPECT_EQ(acp(gun), 6 - 2);
    // The target loses "acp-to-be-fired-on" (1 by default).
    EXPECT_EQ(acp(tg), 3);
    // Infantry uses its attack amount when its fire entry is negative.
    a_unit *rifle = target(6, 2, "infantry", 3);
    EXPECT_EQ(check_fire_at_action(rifle, rifle, tg, -1), 36);
    do_fire_at_action(rifle, rifle, tg, -1);
    EXPECT_EQ(rifle->supply[ammo], 4);
    // Asking for a material: the shot still needs its ammunition, and a
    // shot without it is charged all the same.
    gun->supply[ammo] = 0;
    set_acp(gun, 6);
    int fuel = mtype("fuel");
    EXPECT_EQ(check_fire_at_action(gun, gun, tg, fuel), 36);
    int shots = sides[3]->attack_stats[gun->type][tg->type];
    do_fire_at_action(gun, gun, tg, fuel);
    EXPECT_EQ(sides[3]->attack_stats[gun->type][tg->type], shots);
    EXPECT_EQ(acp(gun), 6 - 2);
}

TEST_F(FireTest, FireIntoShootsEveryUnitOnceAndChargesOnce)
{
    setup();
    int inf = utype("infantry"), ammo = mtype("ammo");
    a_unit *a = target(5, 2);
    a_unit *b = target(5, 2, "infantry", 3);
    pelko_test::set_table("fire-hit-chance", gun->type, inf, 0);
    EXPECT_EQ(do_fire_into_action(gun, gun, 5, 2, 0, -1), 45);
    // Both shot at (its own side too), never hit, one ammunition each.
    EXPECT_EQ(sides[3]->attack_stats[gun->type][inf], 2);
    EXPECT_EQ(sides[3]->hit_stats[gun->type][inf], 0);
    EXPECT_EQ(gun->supply[ammo], 3);
    EXPECT_EQ(acp(gun), 6 - 2);
    EXPECT_TRUE(alive(a) && alive(b));
}

TEST_F(FireTest, AUnitKilledByAnEarlierShotIsPassedOver)
{
    setup();
    int base = utype("base"), inf = utype("infantry");
    a_unit *mine = target(5, 2, "base", 1);
    a_unit *soldier = target(5, 2);
    ASSERT_EQ(unit_at(5, 2), mine);
    // The first shot sets the base off, whose cell damage (3) kills the
    // infantry before its turn comes.
    pelko_test::set_table("fire-hit-chance", gun->type, base, 100);
    pelko_test::set_table("detonate-on-hit", base, gun->type, 100);
    soldier->hp = soldier->hp2 = 2;
    do_fire_into_action(gun, gun, 5, 2, 0, -1);
    EXPECT_FALSE(alive(soldier));
    EXPECT_EQ(sides[3]->attack_stats[gun->type][base], 1);
    EXPECT_TRUE(sides[3]->attack_stats[gun->type][inf] == 0);
    EXPECT_EQ(gun->supply[mtype("ammo")], 5);
    EXPECT_TRUE(nothing_pending());
}

TEST_F(FireTest, DetonateOnDeathSetOffByAShotIsCommitted)
{
    setup();
    int base = utype("base");
    a_unit *mine = target(5, 2, "base", 1);
    utypes[utype("infantry")].hp_max = 40;
    a_unit *bystander = target(8, 2);
    mine->hp = mine->hp2 = 1;
    pelko_test::set_table("fire-hit-chance", gun->type, base, 100);
    utypes[base].detonate_on_death = 100;
    do_fire_at_action(gun, gun, mine, -1);
    EXPECT_FALSE(alive(mine));
    EXPECT_LT(bystander->hp, 40);
    EXPECT_TRUE(nothing_pending());
}

// The looks of a side that sees everything show as redraws of a cell with
// its neighbours; the redraws of a fire into a cell as contents only.
int redraws_at(const a_side *side, int x, int y, int flags)
{
    int n = 0;
    for (const auto &c : headless::calls())
        if (c.name == "update_cell_display" && c.side == side && c.args.size() == 3
            && c.args[0] == x && c.args[1] == y && c.args[2] == flags)
            ++n;
    return n;
}

TEST_F(FireTest, FireIntoFollowsAUnitThatRetreated)
{
    setup();
    a_unit *tg = target(5, 2);
    utypes[tg->type].hp_max = 40;
    tg->hp = tg->hp2 = 40;
    // A sure hit, and with no morale the infantry always falls back.
    pelko_test::set_table("fire-hit-chance", gun->type, tg->type, 100);
    pelko_test::set_table("retreat-chance", gun->type, tg->type, 100);
    tg->morale = 0;
    sides[2]->see_all = 1;
    headless::clear();
    do_fire_into_action(gun, gun, 5, 2, 0, -1);
    ASSERT_TRUE(alive(tg));
    ASSERT_FALSE(tg->x == 5 && tg->y == 2);
    const int look = UPDATE_CELL_CONTENTS | UPDATE_CELL_NEIGHBOURS;
    // Both sides of the shot redraw the cell it went to, and it is looked at
    // there.
    EXPECT_EQ(redraws_at(sides[3], tg->x, tg->y, UPDATE_CELL_CONTENTS), 1);
    EXPECT_EQ(redraws_at(sides[1], tg->x, tg->y, UPDATE_CELL_CONTENTS), 1);
    EXPECT_EQ(redraws_at(sides[2], tg->x, tg->y, look), 1);
    // The cell it left is not redrawn for the shot.
    EXPECT_EQ(redraws_at(sides[3], 5, 2, UPDATE_CELL_CONTENTS), 0);
    // The firing cell is, for the target's side, and looked at.
    EXPECT_EQ(redraws_at(sides[1], 3, 2, UPDATE_CELL_CONTENTS), 1);
    EXPECT_EQ(redraws_at(sides[2], 3, 2, look), 1);
}

TEST_F(FireTest, FireIntoDoesNotLookAtAUnitItKilled)
{
    setup();
    int base = utype("base");
    a_unit *doomed = target(5, 2, "base", 1);
    a_unit *stout = target(5, 2, "base", 1);
    doomed->hp = doomed->hp2 = 1;
    pelko_test::set_table("fire-hit-chance", gun->type, base, 100);
    sides[2]->see_all = 1;
    headless::clear();
    do_fire_into_action(gun, gun, 5, 2, 0, -1);
    ASSERT_FALSE(alive(doomed));
    ASSERT_TRUE(alive(stout));
    const int look = UPDATE_CELL_CONTENTS | UPDATE_CELL_NEIGHBOURS;
    // Only the survivor's shot looks at the cell and redraws it; the firing
    // cell is looked at after each shot.
    EXPECT_EQ(redraws_at(sides[2], 5, 2, look), 1);
    EXPECT_EQ(redraws_at(sides[3], 5, 2, UPDATE_CELL_CONTENTS), 1);
    EXPECT_EQ(redraws_at(sides[2], 3, 2, look), 2);
    // Nothing is drawn at the position of a unit in no cell.
    EXPECT_EQ(redraws_at(sides[3], -1, -1, UPDATE_CELL_CONTENTS), 0);
    EXPECT_EQ(redraws_at(sides[1], -1, -1, UPDATE_CELL_CONTENTS), 0);
}

TEST_F(FireTest, CloseShotsTryACapture)
{
    // The gun's attempt always meets resistance (the target's own cellwide
    // protection takes the chance to 0); the target's counter-capture
    // always succeeds.
    struct Case {
        const char *what;
        int x, countercapture;
        int want_attempts;
    };
    const Case cases[] = {
        {"next door", 4, 0, 1},
        {"next door, with a counter-capture", 4, 1, 2},
        {"two away", 5, 1, 0},
    };
    for (const Case &c : cases) {
        reset_engine();
        sides.clear();
        setup();
        a_unit *tg = target(c.x, 2);
        pelko_test::set_table("fire-hit-chance", gun->type, tg->type, 0);
        pelko_test::set_table("countercapture", gun->type, tg->type, c.countercapture);
        pelko_test::set_table("capture-chance", gun->type, tg->type, 50);
        pelko_test::set_table("cellwide-protection-for", tg->type, tg->type, 0);
        pelko_test::set_table("capture-chance", tg->type, gun->type, 100);
        headless::clear();
        do_fire_at_action(gun, gun, tg, -1);
        std::vector<std::string> want;
        if (c.want_attempts >= 1)
            want.push_back(report("resist", gun, tg));
        if (c.want_attempts >= 2)
            want.push_back(report("capture", tg, gun));
        std::vector<std::string> got;
        for (const std::string &r : combat_reports())
            if (r.rfind("resist", 0) == 0 || r.rfind("capture", 0) == 0)
                got.push_back(r);
        EXPECT_EQ(got, want) << c.what;
        EXPECT_EQ(gun->side == tg->side, c.want_attempts == 2) << c.what;
    }
}

TEST_F(FireTest, FallbackAccessors)
{
    setup();
    int tank = gun->type, inf = utype("infantry"), ship = utype("ship");
    EXPECT_EQ(fire_hit_chance(tank, inf), 60);
    EXPECT_EQ(fire_hit_chance(inf, ship), 50);
    EXPECT_EQ(fire_damage(tank, inf), 2);
    EXPECT_EQ(fire_damage(inf, ship), 1);
    pelko_test::set_table("capture-chance", tank, inf, 30);
    EXPECT_EQ(indep_capture_chance(tank, inf), 30);
    pelko_test::set_table("independent-capture-chance", tank, inf, 70);
    EXPECT_EQ(indep_capture_chance(tank, inf), 70);
}

}  // namespace
}  // namespace movetest
