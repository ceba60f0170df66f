// Hit resolution: the modifiers of the hit chance read from the debug
// trace, the draws of one attempt counted on the generator, experience,
// statistics, hp-min, tooling, movies and the reports of an exchange.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "tests/rules/combat_fixture.h"

namespace movetest {
namespace {

class HitTest : public CombatTest {
  public:
    // The hit chance one attempt worked out, read from its trace line.
    int traced_chance(a_unit *attacker, a_unit *defender, int fire, int falloff)
    {
        char *buf = nullptr;
        size_t len = 0;
        FILE *fp = open_memstream(&buf, &len);
        FILE *saved = dfp;
        dfp = fp;
        Debug = 1;
        maybe_hit_unit(attacker, defender, fire, falloff);
        Debug = 0;
        dfp = saved;
        fclose(fp);
        std::string trace(buf, len);
        free(buf);
        size_t at = trace.find("probability of hit is ");
        if (at == std::string::npos) {
            ADD_FAILURE() << trace;
            return -1;
        }
        return atoi(trace.c_str() + at + 22);
    }
    // A fresh combat game with a green tank next to red infantry.
    std::pair<a_unit *, a_unit *> fresh_fight()
    {
        reset_engine();
        sides.clear();
        load_combat();
        a_unit *att = place(utype("tank"), sides[3], 3, 6);
        return {att, place(utype("infantry"), sides[1], 4, 6)};
    }
    // A seed from which the next draws give the wanted results.
    static int32_t seed_where(const std::function<bool()> &draws)
    {
        for (int32_t s = 1; s < 134456; ++s) {
            randstate = s;
            if (draws())
                return s;
        }
        ADD_FAILURE() << "no seed";
        return 1;
    }
};

TEST_F(HitTest, ModifiersInTheirOrder)
{
    struct Case {
        const char *what;
        std::function<void(a_unit *att, a_unit *def)> setup;
        int fire, falloff;
        int want;
    };
    const int plains = 0;
    (void)plains;
    const Case cases[] = {
        {"base chance", [](a_unit *, a_unit *) {}, 0, 0, 80},
        // 80 x ((33 x 3) / 10 + 100) / 100 = 80 x 109 / 100 = 87.
        {"experience", [](a_unit *att, a_unit *) {
             pelko_test::set_table("hit-cxp-effect", att->type, utype("infantry"), 133);
             att->cxp = 3;
         }, 0, 0, 87},
        {"experience of a type without a maximum", [](a_unit *att, a_unit *) {
             pelko_test::set_table("hit-cxp-effect", att->type, utype("infantry"), 133);
             utypes[att->type].cxp_max = 0;
             att->cxp = 3;
         }, 0, 0, 80},
        // Attacker's terrain first: 37 x 120 / 100 = 44, x 50 / 100 = 22
        // (the other order would give 21).
        {"both terrains, attacker first", [](a_unit *att, a_unit *def) {
             pelko_test::set_table("hit-chance", att->type, def->type, 37);
             set_terrain_at(att->x, att->y, ttype("hills"));
             set_terrain_at(def->x, def->y, ttype("hills"));
         }, 0, 0, 22},
        {"the fire table replaces the defence", [](a_unit *, a_unit *def) {
             set_terrain_at(def->x, def->y, ttype("hills"));
         }, 1, 0, 48},
        {"a road on the defender's edge", [](a_unit *, a_unit *def) {
             set_aux_terrain_at(def->x, def->y, ttype("road"), 1);
         }, 0, 0, 88},
        {"a stack mate of the same side", [](a_unit *, a_unit *def) {
             place(utype("tank"), def->side, def->x, def->y);
         }, 0, 0, 72},
        {"a stack mate of a trusting side gives no stack protection",
         [](a_unit *, a_unit *def) { place(utype("tank"), side_n(2), def->x, def->y); }, 0, 0, 80},
        // 80 x 70 / 100 = 56, x 80 / 100 = 44.
        {"cell-wide protection of a trusting base", [](a_unit *, a_unit *def) {
             place(utype("base"), side_n(2), def->x, def->y);
         }, 0, 0, 44},
        {"an untrusting base protects nothing", [](a_unit *, a_unit *def) {
             place(utype("base"), side_n(3), def->x, def->y);
         }, 0, 0, 80},
        {"falloff at the falloff range", [](a_unit *att, a_unit *def) {
             leave_cell(def);
             enter_cell(def, att->x + 2, att->y);
         }, 1, 1, 60},
        // One beyond: far = 30, modifier (30 - 60) x 1 / 2 + 60 = 45.
        {"falloff one beyond", [](a_unit *att, a_unit *def) {
             leave_cell(def);
             enter_cell(def, att->x + 3, att->y);
         }, 1, 1, 27},
        // Range equal to the falloff range: the far chance, 30.
        {"falloff without a span", [](a_unit *att, a_unit *def) {
             utypes[att->type].range = 2;
             leave_cell(def);
             enter_cell(def, att->x + 3, att->y);
         }, 1, 1, 18},
        {"a road on the attacker's edge", [](a_unit *att, a_unit *) {
             pelko_test::set_table("attack-terrain-effect", att->type, ttype("road"), 125);
             set_aux_terrain_at(att->x, att->y, ttype("road"), 1);
         }, 0, 0, 100},
        // 30000 x 30000 / 100 x 30000 / 100: past 32 bits, still positive.
        {"products beyond 32 bits", [](a_unit *att, a_unit *def) {
             pelko_test::set_table("hit-chance", att->type, def->type, 30000);
             pelko_test::set_table("attack-terrain-effect", att->type, ttype("plains"), 30000);
             pelko_test::set_table("defend-terrain-effect", def->type, ttype("plains"), 30000);
         }, 0, 0, INT_MAX},
        {"no falloff asked", [](a_unit *att, a_unit *def) {
             leave_cell(def);
             enter_cell(def, att->x + 3, att->y);
         }, 1, 0, 60},
    };
    for (const Case &c : cases) {
        auto [att, def] = fresh_fight();
        c.setup(att, def);
        init_xrandom(7);
        EXPECT_EQ(traced_chance(att, def, c.fire, c.falloff), c.want) << c.what;
    }
}

TEST_F(HitTest, TraceLines)
{
    struct Case {
        const char *what;
        int chance, damage, fire, falloff_x;
        const char *tail;
    };
    const Case cases[] = {
        {"a sure hit", 100, 9, 0, 4, ", probability of hit is 100%, damage will be 9 hp\n"},
        {"a hit of no damage", 100, 0, 0, 4, ", probability of hit is 100%, missed\n"},
        {"no chance", 0, 9, 0, 4, ", probability of hit is 0%, missed\n"},
        // Seed 5's first draw out of 100 is not below 1.
        {"a failed roll", 1, 9, 0, 4, ", probability of hit is 1%, missed\n"},
        // The tank's fire at 3 with its falloff from 2: a modifier of 45.
        {"a shot beyond the falloff", 100, 2, 1, 6,
         ", fire distance is 3, fire falloff modifier is 45%, probability of hit is 27%"},
    };
    for (const Case &c : cases) {
        reset_engine();
        sides.clear();
        load_combat();
        a_unit *att = place(utype("tank"), sides[3], 3, 6);
        a_unit *def = place(utype("infantry"), sides[1], c.falloff_x, 6);
        utypes[def->type].hp_max = 40;
        def->hp = def->hp2 = 40;
        def->morale = 10;
        pelko_test::set_table("retreat-chance", att->type, def->type, 0);
        if (!c.fire) {
            pelko_test::set_table("hit-chance", att->type, def->type, c.chance);
            pelko_test::set_table("damage", att->type, def->type, c.damage);
        }
        std::string want = unit_desig(att);
        want += " tries to hit ";
        want += unit_desig(def);
        want += c.tail;
        char *buf = nullptr;
        size_t len = 0;
        FILE *fp = open_memstream(&buf, &len);
        FILE *saved = dfp;
        // Seeded before the trace starts: the fresh start seeded the
        // generator from the clock, and a new seed is traced.
        init_xrandom(5);
        dfp = fp;
        Debug = 1;
        maybe_hit_unit(att, def, c.fire, c.fire);
        Debug = 0;
        dfp = saved;
        fclose(fp);
        std::string trace(buf, len);
        free(buf);
        EXPECT_EQ(trace.substr(0, want.size()), want) << c.what;
    }
}

TEST_F(HitTest, OccupantsProtectTheirTransport)
{
    load_combat();
    a_unit *att = place(utype("tank"), sides[3], 5, 3);
    a_unit *ship = unit("red-ship");
    // 50 x protection(infantry, ship) 80 / 100.
    EXPECT_EQ(traced_chance(att, ship, 0, 0), 40);
}

TEST_F(HitTest, MissDrawsOnlyTheChance)
{
    load_combat();
    a_unit *att = place(utype("infantry"), sides[3], 3, 6);
    a_unit *def = place(utype("infantry"), sides[1], 4, 6);
    int32_t s = seed_where([] { return xrandom(100) >= 50; });
    randstate = s;
    maybe_hit_unit(att, def, 0, 0);
    EXPECT_EQ(draws_between(s, randstate), 1);
    EXPECT_EQ(def->hp2, def->hp);
    // A miss still counts as an attempt, with nothing added to the hits.
    EXPECT_EQ(sides[3]->attack_stats[att->type][def->type], 1);
    EXPECT_EQ(sides[3]->hit_stats[att->type][def->type], 0);
    // Experience: the chance was above 0.
    EXPECT_EQ(att->cxp, 1);
    EXPECT_EQ(def->cxp, 1);
}

TEST_F(HitTest, HitWithRetreat)
{
    load_combat();
    a_unit *att = place(utype("tank"), sides[3], 3, 6);
    a_unit *def = place(utype("infantry"), sides[1], 4, 6);
    def->morale = 5;
    // The hit (80), the dice (1d3), the attacker's morale (2 hundredths),
    // the retreat (100 - 5 x 60 / 10 = 70).
    int32_t s = seed_where([] {
        bool hit = xrandom(100) < 80;
        xrandom(3);
        xrandom(100);
        return hit && xrandom(100) < 70;
    });
    randstate = s;
    headless::clear();
    maybe_hit_unit(att, def, 0, 0);
    EXPECT_EQ(draws_between(s, randstate), 4);
    // Away from the attacker, and the damage is dropped.
    EXPECT_EQ(def->x, 5);
    EXPECT_EQ(def->hp2, def->hp);
    EXPECT_EQ(retreating, 0);
    EXPECT_EQ(retreating_from, -1);
    EXPECT_EQ(combat_reports(), (std::vector<std::string>{report("retreat", att, def)}));
}

TEST_F(HitTest, ProtectedOccupantsDrawTheirProtection)
{
    load_combat();
    a_unit *att = place(utype("tank"), sides[3], 5, 3);
    a_unit *ship = unit("red-ship");
    a_unit *sailor = unit("red-sailor");
    ASSERT_EQ(ship->occupant, sailor);
    // The hit on the ship (40), then the sailor's protection (50) fails.
    int32_t s = seed_where([] {
        xrandom(100);
        return xrandom(100) >= 50;
    });
    randstate = s;
    maybe_hit_unit(att, ship, 0, 0);
    EXPECT_EQ(draws_between(s, randstate), 2);
    EXPECT_EQ(sailor->hp2, sailor->hp);
    EXPECT_EQ(sides[3]->attack_stats[att->type][sailor->type], 0);
    // An incomplete transport shelters nothing: the sailor is attacked
    // without a protection draw (at full morale it stays aboard).
    ship->cp = 0;
    sailor->morale = 10;
    pelko_test::set_table("retreat-chance", att->type, sailor->type, 0);
    s = seed_where([] { return xrandom(100) >= 40 && xrandom(100) >= 80; });
    randstate = s;
    maybe_hit_unit(att, ship, 0, 0);
    // The ship's chance, then the sailor's own chance: two draws.
    EXPECT_EQ(draws_between(s, randstate), 2);
    EXPECT_EQ(sides[3]->attack_stats[att->type][sailor->type], 1);
}

// The first occupant's hit sets it off; the blast turns the hills into a
// swamp, the tank carrying it wrecks there and its wreck cannot stay, so
// the tank is gone (its second occupant escaping) before that occupant's
// turn comes.  A tank in play
// would never let that occupant be hit; one no longer in play shelters
// nothing.
TEST_F(HitTest, ShelterIsDecidedForEachOccupant)
{
    load_combat();
    const int inf = utype("infantry"), tank = utype("tank"), base = utype("base");
    const int hills = ttype("hills"), swamp = ttype("swamp"), wreck = utype("wreck");
    set_terrain_at(3, 6, hills);
    a_unit *att = place(inf, sides[3], 4, 6);
    a_unit *carrier = place(tank, sides[1], 3, 6);
    pelko_test::set_table("unit-capacity-x", tank, base, 1);
    pelko_test::set_table("unit-capacity-x", tank, inf, 1);
    a_unit *bomb = place(base, sides[1], 3, 6);
    a_unit *rider = place(inf, sides[1], 3, 6);
    leave_cell(bomb);
    enter_transport(bomb, carrier);
    leave_cell(rider);
    enter_transport(rider, carrier);
    ASSERT_EQ(carrier->occupant, bomb);
    ASSERT_EQ(bomb->nexthere, rider);
    for (int d : {tank, base, inf}) {
        pelko_test::set_table("hit-chance", inf, d, 100);
        pelko_test::set_table("defend-terrain-effect", d, hills, 100);
    }
    pelko_test::set_table("protection", tank, base, 100);
    pelko_test::set_table("protection", tank, inf, 0);
    pelko_test::set_table("detonate-on-hit", base, inf, 100);
    pelko_test::set_table("detonation-terrain-damage-chance", base, hills, 100);
    pelko_test::set_table("terrain-damaged-type", hills, ttype("plains"), 0);
    pelko_test::set_table("vanishes-on", wreck, swamp, 1);
    // The rider gets out of the doomed tank; the bomb does not.
    pelko_test::set_table("occupant-escape-chance", tank, inf, 100);
    pelko_test::set_table("occupant-escape-chance", tank, base, 0);
    rider->morale = 10;
    pelko_test::set_table("retreat-chance", inf, inf, 0);
    maybe_hit_unit(att, carrier, 0, 0);
    ASSERT_EQ(terrain_at(3, 6), swamp);
    ASSERT_FALSE(alive(carrier));
    ASSERT_TRUE(alive(rider));
    EXPECT_EQ(sides[3]->attack_stats[inf][base], 1);
    EXPECT_EQ(sides[3]->attack_stats[inf][inf], 1);
}

TEST_F(HitTest, DetonateOnHitDrawnBeforeTheFlag)
{
    load_combat();
    a_unit *att = place(utype("infantry"), sides[3], 3, 6);
    a_unit *def = place(utype("infantry"), sides[1], 4, 6);
    pelko_test::set_table("detonate-on-hit", def->type, att->type, 50);
    // At full morale the infantry never retreats (and draws no retreat).
    def->morale = 10;
    def->flags = 1;
    // Hit (50), detonate-on-hit (50) drawn even though it went off already.
    int32_t s = seed_where([] { return xrandom(100) < 50; });
    randstate = s;
    headless::clear();
    maybe_hit_unit(att, def, 0, 0);
    EXPECT_EQ(draws_between(s, randstate), 2);
    EXPECT_TRUE(combat_reports().empty());
    // Not yet gone off: the detonation happens (and draws nothing more here).
    def->flags = 0;
    s = seed_where([] { return xrandom(100) < 50 && xrandom(100) < 50; });
    randstate = s;
    maybe_hit_unit(att, def, 0, 0);
    EXPECT_EQ(draws_between(s, randstate), 2);
    EXPECT_EQ(combat_reports(), (std::vector<std::string>{report("detonate", def, nullptr)}));
}

TEST_F(HitTest, ChanceAndDamageEdges)
{
    load_combat();
    a_unit *att = place(utype("tank"), sides[3], 3, 6);
    a_unit *def = place(utype("infantry"), sides[1], 4, 6);
    utypes[def->type].hp_max = 200;
    def->hp = def->hp2 = 200;
    def->morale = 10;
    init_unit_tooling(def);
    def->tooling[att->type] = 3;
    pelko_test::set_table("retreat-chance", att->type, def->type, 0);
    sides[2]->see_all = 1;
    // No chance: no hit, no draw, no experience, but an attempt counted.
    pelko_test::set_table("hit-chance", att->type, def->type, 0);
    int32_t before = randstate;
    maybe_hit_unit(att, def, 0, 0);
    EXPECT_EQ(randstate, before);
    EXPECT_EQ(att->cxp, 0);
    EXPECT_EQ(def->cxp, 0);
    EXPECT_EQ(sides[3]->attack_stats[att->type][def->type], 1);
    // A chance above 100 always hits, without a draw for the chance.
    pelko_test::set_table("hit-chance", att->type, def->type, 150);
    for (int32_t seed : {1, 77, 4000, 90000}) {
        randstate = seed;
        int hp2 = def->hp2;
        maybe_hit_unit(att, def, 0, 0);
        EXPECT_LT(def->hp2, hp2) << seed;
    }
    // A roll of 0 damage is a miss: no morale, no retreat draw, no tooling,
    // the movie "miss", and 0 added to the hits.
    pelko_test::set_table("damage", att->type, def->type, 0);
    pelko_test::set_table("retreat-chance", att->type, def->type, 50);
    int morale = att->morale, tooling = def->tooling[att->type];
    int32_t hits = sides[3]->hit_stats[att->type][def->type];
    headless::clear();
    before = randstate;
    maybe_hit_unit(att, def, 0, 0);
    EXPECT_EQ(randstate, before);
    EXPECT_EQ(att->morale, morale);
    EXPECT_EQ(def->tooling[att->type], tooling);
    EXPECT_EQ(sides[3]->hit_stats[att->type][def->type], hits);
    EXPECT_EQ(movies(), (std::vector<std::string>{"2 miss"}));
}

TEST_F(HitTest, MoraleShapesTheRetreatChance)
{
    struct Case {
        const char *what;
        int morale;
        bool want_retreat;
    };
    // The retreat roll of every case falls in 40..69: below the chance at
    // morale 5 (100 - 5 x 60 / 10 = 70), not below the table's 40 kept at
    // full morale; at morale 0 the chance is 100 and nothing is drawn.
    const Case cases[] = {
        {"full morale keeps the table's chance", 10, false},
        {"half morale", 5, true},
        {"no morale", 0, true},
    };
    for (const Case &c : cases) {
        auto [att, def] = fresh_fight();
        def->morale = static_cast<int16_t>(c.morale);
        int32_t s = seed_where([] {
            bool hit = xrandom(100) < 80;
            xrandom(3);
            xrandom(100);
            int r = xrandom(100);
            return hit && r >= 40 && r < 70;
        });
        randstate = s;
        maybe_hit_unit(att, def, 0, 0);
        EXPECT_EQ(def->x != 4, c.want_retreat) << c.what;
        // Hit, dice, the attacker's morale, the retreat roll unless the
        // chance is 100; a defender that stays then draws for its morale.
        int want = 3 + (c.morale == 0 ? 0 : 1) + (c.want_retreat ? 0 : 1);
        EXPECT_EQ(draws_between(s, randstate), want) << c.what;
    }
}

TEST_F(HitTest, RecordHitEffects)
{
    struct Case {
        const char *what;
        int hp2_before, damage, hp_min;
        bool with_attacker;
        int want_hp2;
    };
    const Case cases[] = {
        {"plain", 4, 1, 0, true, 3},
        {"hp-min stops the attacker", 4, 3, 2, true, 2},
        {"hp-min raises a unit already below it", 1, 1, 2, true, 2},
        {"hp-min is the attacker's only", 4, 3, 2, false, 1},
        {"pending hp stops at the 16-bit floor", -32767, 5, 0, true, -32768},
    };
    for (const Case &c : cases) {
        auto [att, def] = fresh_fight();
        pelko_test::set_table("hp-min", att->type, def->type, c.hp_min);
        def->hp2 = static_cast<int16_t>(c.hp2_before);
        record_hit(def, c.damage, c.with_attacker ? att : nullptr);
        EXPECT_EQ(def->hp2, c.want_hp2) << c.what;
    }
}

TEST_F(HitTest, ToolingMoraleAndStatistics)
{
    load_combat();
    a_unit *att = place(utype("tank"), sides[3], 3, 6);
    a_unit *def = place(utype("infantry"), sides[1], 4, 6);
    init_unit_tooling(def);
    ASSERT_NE(def->tooling, nullptr);
    def->tooling[att->type] = 3;
    def->morale = 5;
    sides[3]->attack_stats[att->type] = nullptr;
    record_hit(def, 2, att);
    // Tooling: 1 point lost; morale: 3 hundredths, a chance of one point.
    EXPECT_EQ(def->tooling[att->type], 2);
    EXPECT_LE(def->morale, 5);
    EXPECT_GE(def->morale, 4);
    EXPECT_EQ(sides[3]->attack_stats[att->type][def->type], 1);
    EXPECT_EQ(sides[3]->hit_stats[att->type][def->type], 2);
    // Tooling never goes below 0 nor above the maximum.
    def->tooling[att->type] = 0;
    record_hit(def, 1, att);
    EXPECT_EQ(def->tooling[att->type], 0);
    def->tooling[att->type] = 9;
    record_hit(def, 1, att);
    EXPECT_EQ(def->tooling[att->type], 5);
    // The counters stop at their largest value.
    sides[3]->hit_stats[att->type][def->type] = INT32_MAX - 1;
    record_hit(def, 5, att);
    EXPECT_EQ(sides[3]->hit_stats[att->type][def->type], INT32_MAX);
}

TEST_F(HitTest, MoviesGoToSidesThatSeeTheFight)
{
    load_combat();
    a_unit *att = place(utype("tank"), sides[3], 3, 6);
    a_unit *def = place(utype("infantry"), sides[1], 4, 6);
    pelko_test::set_table("hit-chance", att->type, def->type, 100);
    pelko_test::set_table("damage", att->type, def->type, 9);
    pelko_test::set_table("retreat-chance", att->type, def->type, 0);
    utypes[def->type].morale_max = 0;
    sides[2]->see_all = 1;
    headless::clear();
    maybe_hit_unit(att, def, 0, 0);
    bool saw_death = false;
    for (const std::string &m : movies()) {
        EXPECT_EQ(m, "2 death");
        saw_death = true;
    }
    EXPECT_TRUE(saw_death);
    pelko_test::set_table("hit-chance", att->type, def->type, 0);
    headless::clear();
    maybe_hit_unit(att, def, 0, 0);
    EXPECT_EQ(movies(), (std::vector<std::string>{"2 miss"}));
}

// The edges of one attempt, each at the value where it turns: experience
// stops growing at the maximum, ammunition equal to the need suffices, and
// damage equal to the hit points is a death.
TEST_F(HitTest, EdgesOfAnAttempt)
{
    struct Case {
        const char *what;
        int att_cxp, def_cxp;  // the tank's maximum is 10, the infantry's 20
        int ammo, damage;      // the infantry has 4 hp
        int want_att_cxp, want_def_cxp;
        int want_attempts;
        const char *want_movie;
    };
    const Case cases[] = {
        {"both below their maximum", 9, 19, 5, 1, 10, 20, 1, "2 hit"},
        {"both at their maximum", 10, 20, 5, 1, 10, 20, 1, "2 hit"},
        {"above the maximum", 12, 25, 5, 1, 12, 25, 1, "2 hit"},
        {"ammunition just enough", 0, 0, 1, 1, 1, 1, 1, "2 hit"},
        {"no ammunition", 0, 0, 0, 1, 0, 0, 0, nullptr},
        {"damage one short of the hit points", 0, 0, 5, 3, 1, 1, 1, "2 hit"},
        {"damage equal to the hit points", 0, 0, 5, 4, 1, 1, 1, "2 death"},
    };
    for (const Case &c : cases) {
        auto [att, def] = fresh_fight();
        ASSERT_EQ(u_cxp_max(att->type), 10);
        ASSERT_EQ(u_cxp_max(def->type), 20);
        ASSERT_EQ(def->hp, 4);
        pelko_test::set_table("hit-chance", att->type, def->type, 100);
        pelko_test::set_table("damage", att->type, def->type, c.damage);
        pelko_test::set_table("retreat-chance", att->type, def->type, 0);
        pelko_test::set_table("hit-cxp-effect", att->type, def->type, 100);
        pelko_test::set_table("damage-cxp-effect", att->type, def->type, 100);
        def->morale = 10;
        att->cxp = static_cast<int16_t>(c.att_cxp);
        def->cxp = static_cast<int16_t>(c.def_cxp);
        att->supply[mtype("ammo")] = static_cast<int16_t>(c.ammo);
        sides[2]->see_all = 1;
        headless::clear();
        attack_once(att, def);
        EXPECT_EQ(att->cxp, c.want_att_cxp) << c.what;
        EXPECT_EQ(def->cxp, c.want_def_cxp) << c.what;
        EXPECT_EQ(sides[3]->attack_stats != nullptr && sides[3]->attack_stats[att->type] != nullptr
                      ? sides[3]->attack_stats[att->type][def->type]
                      : 0,
                  c.want_attempts)
            << c.what;
        if (c.want_attempts > 0) {
            EXPECT_EQ(att->supply[mtype("ammo")], c.ammo - 1) << c.what;
            EXPECT_EQ(def->hp2, 4 - c.damage) << c.what;
        }
        std::vector<std::string> want_movies;
        if (c.want_movie != nullptr)
            want_movies.push_back(c.want_movie);
        EXPECT_EQ(movies(), want_movies) << c.what;
    }
}

TEST_F(HitTest, ExchangeReportsAndCommits)
{
    struct Case {
        const char *what;
        int def_hp2, att_hp2, fire;
        std::vector<std::string> (*want)(a_unit *att, a_unit *def);
    };
    const Case cases[] = {
        {"defender destroyed in an attack", 0, 6, 0,
         [](a_unit *att, a_unit *def) {
             return std::vector<std::string>{report("miss", def, att), report("destroy", att, def)};
         }},
        {"defender destroyed by a shot", 0, 6, 1,
         [](a_unit *att, a_unit *def) {
             return std::vector<std::string>{report("destroy", att, def)};
         }},
        {"both hit in an attack", 2, 5, 0,
         [](a_unit *att, a_unit *def) {
             return std::vector<std::string>{report("hit", att, def), report("hit", def, att)};
         }},
        {"attacker untouched", 2, 6, 0,
         [](a_unit *att, a_unit *def) {
             return std::vector<std::string>{report("hit", att, def)};
         }},
        // When both die the defender's loss is told first.
        {"both destroyed in an attack", 0, 0, 0,
         [](a_unit *att, a_unit *def) {
             return std::vector<std::string>{report("destroy", att, def),
                                             report("destroy", def, att)};
         }},
    };
    for (const Case &c : cases) {
        auto [att, def] = fresh_fight();
        def->hp2 = static_cast<int16_t>(c.def_hp2);
        att->hp2 = static_cast<int16_t>(c.att_hp2);
        combat_attacker = att;
        combat_defender = def;
        headless::clear();
        reckon_combat_damage(c.fire);
        EXPECT_EQ(combat_reports(), c.want(att, def)) << c.what;
        EXPECT_TRUE(nothing_pending()) << c.what;
    }
}

TEST_F(HitTest, DeepWalkEndsAfterThreeTransports)
{
    struct Case {
        const char *what;
        int ships;
        bool want_tank;
    };
    // A base holding a chain of ships, the last holding infantry, and a
    // tank after the base in the stack.  From infantry three transports
    // deep the walk climbs back to the base's neighbour; four deep it
    // stops.
    const Case cases[] = {{"three deep", 2, true}, {"four deep", 3, false}};
    for (const Case &c : cases) {
        reset_engine();
        sides.clear();
        load_combat();
        a_unit *b = place(utype("base"), sides[1], 3, 6);
        a_unit *tank = place(utype("tank"), sides[1], 3, 6);
        if (unit_at(3, 6) != b) {
            leave_cell(tank);
            enter_cell(tank, 3, 6);
        }
        ASSERT_EQ(unit_at(3, 6), b) << c.what;
        ASSERT_EQ(b->nexthere, tank) << c.what;
        std::vector<a_unit *> want{b};
        a_unit *holder = b;
        for (int i = 0; i < c.ships; ++i) {
            a_unit *s = create_unit(utype("ship"), 1);
            set_unit_side(s, sides[1]);
            enter_transport(s, holder);
            ASSERT_EQ(s->transport, holder) << c.what;
            want.push_back(s);
            holder = s;
        }
        a_unit *deep = create_unit(utype("infantry"), 1);
        set_unit_side(deep, sides[1]);
        enter_transport(deep, holder);
        ASSERT_EQ(deep->transport, holder) << c.what;
        want.push_back(deep);
        if (c.want_tank)
            want.push_back(tank);
        std::vector<a_unit *> seen;
        deep_walk_cell(3, 6, [&](a_unit *u) { seen.push_back(u); });
        EXPECT_EQ(seen, want) << c.what;
    }
}

}  // namespace
}  // namespace movetest
