// Detonation: the check, the lazy ranges, the damage at the cell, next door
// and far away, the terrain it damages, the movies, and the commitment of
// detonations set off inside other detonations, approaches and shots.
#include <string>

#include "tests/rules/combat_fixture.h"

namespace movetest {
namespace {

class DetonateTest : public CombatTest {
  public:
    // A base of side 3 that can go off, and infantry with room for damage.
    a_unit *bomb(int x, int y)
    {
        utypes[utype("infantry")].hp_max = 40;
        return place(utype("base"), sides[3], x, y);
    }
};

TEST_F(DetonateTest, CheckTable)
{
    load_combat();
    a_unit *b = bomb(5, 6);
    a_unit *t = place(utype("tank"), sides[3], 2, 6);
    struct Case {
        const char *what;
        a_unit *unit, *unit2;
        int x, y, acp;
        int want;
    };
    const Case cases[] = {
        {"its own cell", b, b, 5, 6, 1, 36},
        {"next door", b, b, 6, 6, 1, 36},
        {"two away", b, b, 7, 6, 1, 43},
        {"outside the interior", b, b, 5, 0, 1, 37},
        {"a type that cannot go off", t, t, 2, 6, 6, 38},
        {"no points left", b, b, 5, 6, 0, 40},
        {"no performer", b, nullptr, 5, 6, 1, 37},
    };
    for (const Case &c : cases) {
        set_acp(c.unit, c.acp);
        EXPECT_EQ(check_detonate_action(c.unit, c.unit2, c.x, c.y, 0), c.want) << c.what;
    }
}

TEST_F(DetonateTest, RangesWorkedOutAtTheFirstDetonation)
{
    load_combat();
    a_unit *b = bomb(5, 6);
    EXPECT_EQ(max_u_detonate_effect_range, -1);
    EXPECT_EQ(max_t_detonate_effect_range, -1);
    detonate_unit(b, 5, 6, 0);
    EXPECT_EQ(max_u_detonate_effect_range, 3);
    EXPECT_EQ(max_t_detonate_effect_range, 2);
    // Kept afterwards, whatever the tables say.
    pelko_test::set_table("detonation-unit-range", b->type, utype("infantry"), 5);
    detonate_unit(b, 5, 6, 0);
    EXPECT_EQ(max_u_detonate_effect_range, 3);
}

TEST_F(DetonateTest, DamageAtTheCellNextDoorAndFarAway)
{
    load_combat();
    int inf = utype("infantry");
    a_unit *b = bomb(3, 6);
    a_unit *mate = place(utype("tank"), sides[1], 3, 6);
    a_unit *next = place(utype("tank"), sides[1], 4, 6);
    a_unit *next_inf = place(inf, sides[1], 2, 6);
    a_unit *at2 = place(inf, sides[1], 5, 6);
    a_unit *at3 = place(inf, sides[1], 6, 6);
    a_unit *tank3 = place(utype("tank"), sides[1], 6, 5);
    a_unit *at4 = place(inf, sides[1], 7, 6);
    init_xrandom(11);
    detonate_unit(b, 3, 6, 0);
    EXPECT_NE(b->flags & 1, 0);
    // The detonator takes its own 2 and not the cell's 3.
    EXPECT_EQ(b->hp2, b->hp - 2);
    EXPECT_EQ(mate->hp2, mate->hp - 3);
    EXPECT_EQ(next->hp2, next->hp - 2);
    EXPECT_EQ(next_inf->hp2, 40 - 50);
    // 50 x 100 / 4 = 1250 hundredths at 2, 555 at 3: 12 or 13, 5 or 6.
    EXPECT_GE(40 - at2->hp2, 12);
    EXPECT_LE(40 - at2->hp2, 13);
    EXPECT_GE(40 - at3->hp2, 5);
    EXPECT_LE(40 - at3->hp2, 6);
    // Tanks have no unit range; nothing reaches beyond 3.
    EXPECT_EQ(tank3->hp2, tank3->hp);
    EXPECT_EQ(at4->hp2, at4->hp);
    // Nothing is committed by the detonation itself.
    EXPECT_EQ(mate->hp, u_hp_max(mate->type));
}

TEST_F(DetonateTest, WithoutUnitRangesOnlyTheCellIsHit)
{
    load_combat();
    pelko_test::set_table("detonation-unit-range", utype("base"), utype("infantry"), 0);
    a_unit *b = bomb(5, 6);
    a_unit *mate = place(utype("tank"), sides[1], 5, 6);
    a_unit *next = place(utype("tank"), sides[1], 6, 6);
    a_unit *next_inf = place(utype("infantry"), sides[1], 4, 6);
    detonate_unit(b, 5, 6, 0);
    EXPECT_EQ(mate->hp2, mate->hp - 3);
    EXPECT_EQ(next->hp2, next->hp);
    EXPECT_EQ(next_inf->hp2, next_inf->hp);
}

TEST_F(DetonateTest, ActionCommitsAndPays)
{
    load_combat();
    a_unit *b = bomb(5, 6);
    a_unit *mate = place(utype("tank"), sides[1], 5, 6);
    a_unit *at3 = place(utype("infantry"), sides[1], 8, 6);
    set_acp(b, 1);
    EXPECT_EQ(do_detonate_action(b, b, 5, 6, 0), 45);
    EXPECT_TRUE(nothing_pending());
    EXPECT_EQ(mate->hp, u_hp_max(mate->type) - 3);
    EXPECT_LT(at3->hp, 40);
    EXPECT_EQ(b->hp, u_hp_max(b->type) - 2);
    // Committed and alive: the flag is cleared, so it may go off again.
    EXPECT_EQ(b->flags & 1, 0);
    EXPECT_EQ(acp(b), 0);
}

TEST_F(DetonateTest, ChainDetonationKeepsEachCentre)
{
    load_combat();
    int base = utype("base"), inf = utype("infantry");
    // Infantry is reached out to 2.  A second base next door goes off when
    // the first hits it (in the first's neighbour step, before its far
    // step).  Infantry 2 west of the first is 3 from the second: only the
    // first, going on from its own centre, reaches it.  Infantry 3 east of
    // the first is 2 from the second: hit by the second, and beyond the
    // first's commit radius (2).
    pelko_test::set_table("detonation-unit-range", base, inf, 2);
    pelko_test::set_table("detonate-on-hit", base, base, 100);
    a_unit *first = bomb(3, 6);
    a_unit *second = place(base, sides[3], 4, 6);
    a_unit *west = place(inf, sides[1], 1, 6);
    a_unit *east = place(inf, sides[1], 6, 6);
    set_acp(first, 1);
    headless::clear();
    do_detonate_action(first, first, 3, 6, 0);
    EXPECT_EQ(combat_reports(), (std::vector<std::string>{report("detonate", first, nullptr),
                                                          report("detonate", second, nullptr)}));
    // 50 x 100 / 4 at distance 2: 12 or 13 points each.
    EXPECT_GE(40 - west->hp, 12);
    EXPECT_LE(40 - west->hp, 13);
    EXPECT_GE(40 - east->hp, 12);
    EXPECT_LE(40 - east->hp, 13);
    EXPECT_TRUE(nothing_pending());
}

TEST_F(DetonateTest, TwoApproachDetonatorsAroundOneMover)
{
    load_combat();
    int base = utype("base"), inf = utype("infantry");
    pelko_test::set_table("detonate-on-approach-range", base, inf, 1);
    pelko_test::set_table("detonate-on-hit", base, base, 100);
    calculate_globals();
    a_unit *left = bomb(4, 2);
    a_unit *right = bomb(6, 2);
    // A third base that the right one sets off, far from the mover.
    a_unit *third = place(base, sides[3], 7, 2);
    a_unit *far = place(inf, sides[1], 10, 2);
    a_unit *mover = place(inf, sides[1], 5, 3);
    move_unit(mover, 5, 2);
    EXPECT_NE(left->hp, u_hp_max(base));
    EXPECT_NE(right->hp, u_hp_max(base));
    EXPECT_NE(third->hp, u_hp_max(base));
    EXPECT_LT(far->hp, 40);
    EXPECT_TRUE(nothing_pending());
}

TEST_F(DetonateTest, DamagedTerrainTypes)
{
    load_combat();
    int hills = ttype("hills"), plains = ttype("plains"), swamp = ttype("swamp");
    int road = ttype("road"), river = ttype("river");
    for (int32_t seed : {1, 2, 3, 50, 999, 12345}) {
        randstate = seed;
        int r = xrandom(4);
        randstate = seed;
        EXPECT_EQ(damaged_terrain_type(hills), r < 3 ? plains : swamp) << seed;
    }
    // Weights only on another subtype: always removed.
    int32_t before = randstate;
    EXPECT_EQ(damaged_terrain_type(road), -1);
    EXPECT_NE(randstate, before);
    // No weights at all: -1 without a draw.
    before = randstate;
    EXPECT_EQ(damaged_terrain_type(river), -1);
    EXPECT_EQ(randstate, before);
}

TEST_F(DetonateTest, TerrainDamageAtACell)
{
    load_combat();
    int base = utype("base"), road = ttype("road");
    set_terrain_at(5, 6, ttype("hills"));
    set_connection_at(5, 6, 0, road, 1);
    damage_terrain_at(base, 5, 6);
    int t = terrain_at(5, 6);
    EXPECT_TRUE(t == ttype("plains") || t == ttype("swamp"));
    EXPECT_EQ(aux_terrain_at(5, 6, road) & 1, 0);
    // Plains have no damaged types: the warning, and the road stays.
    pelko_test::set_table("detonation-terrain-damage-chance", base, ttype("plains"), 100);
    set_terrain_at(5, 6, ttype("plains"));
    set_connection_at(5, 6, 0, road, 1);
    headless::clear();
    damage_terrain_at(base, 5, 6);
    EXPECT_EQ(terrain_at(5, 6), ttype("plains"));
    EXPECT_NE(aux_terrain_at(5, 6, road) & 1, 0);
    EXPECT_EQ(warning_texts(),
              (std::vector<std::string>{
                  "Possibly invalid damaged terrain type from undamaged terrain type 'plains'."}));
}

TEST_F(DetonateTest, TerrainDamageDrawsInOrder)
{
    struct Case {
        const char *what;
        int road_chance;
        int want_draws;
    };
    // Hills at a sure chance: the damaged type's draw only.  Then the road
    // in two directions: per set bit its chance (drawn unless sure), then,
    // when it strikes, the damaged type's draw.
    const Case cases[] = {
        {"sure chances", 100, 1 + 2},
        {"no chance for the road", 0, 1},
    };
    for (const Case &c : cases) {
        reset_engine();
        sides.clear();
        load_combat();
        int base = utype("base"), road = ttype("road");
        pelko_test::set_table("detonation-terrain-damage-chance", base, road, c.road_chance);
        set_terrain_at(5, 5, ttype("hills"));
        set_connection_at(5, 5, 0, road, 1);
        set_connection_at(5, 5, 3, road, 1);
        init_xrandom(9);
        int32_t start = randstate;
        damage_terrain_at(base, 5, 5);
        EXPECT_EQ(draws_between(start, randstate), c.want_draws) << c.what;
        EXPECT_EQ(aux_terrain_at(5, 5, road) != 0, c.road_chance == 0) << c.what;
    }
    // A chance between: each bit draws it, and a strike draws the type.
    reset_engine();
    sides.clear();
    load_combat();
    int base = utype("base"), road = ttype("road");
    pelko_test::set_table("detonation-terrain-damage-chance", base, road, 50);
    pelko_test::set_table("detonation-terrain-damage-chance", base, ttype("plains"), 0);
    set_connection_at(5, 5, 0, road, 1);
    int32_t s = 1;
    for (; s < 134456; ++s) {
        randstate = s;
        if (xrandom(100) < 50)
            break;
    }
    randstate = s;
    damage_terrain_at(base, 5, 5);
    EXPECT_EQ(draws_between(s, randstate), 2);
    EXPECT_EQ(aux_terrain_at(5, 5, road) & 1, 0);
}

TEST_F(DetonateTest, FlashOnlyForSidesThatSeeIt)
{
    load_combat();
    a_unit *b = bomb(5, 6);
    show(sides[1]);
    show(sides[3]);
    headless::clear();
    detonate_unit(b, 5, 6, 0);
    std::vector<std::string> flashes;
    for (const std::string &m : movies())
        if (m.find("flash") != std::string::npos || m.find("nuke") != std::string::npos)
            flashes.push_back(m);
    // Side 1 neither owns nor covers the cell.
    EXPECT_EQ(flashes, (std::vector<std::string>{"3 flash"}));
    static char nuke_name[] = "nuke base";
    utypes[b->type].name = nuke_name;
    headless::clear();
    detonate_unit(b, 5, 6, 0);
    flashes.clear();
    for (const std::string &m : movies())
        if (m.find("flash") != std::string::npos || m.find("nuke") != std::string::npos)
            flashes.push_back(m);
    EXPECT_EQ(flashes, (std::vector<std::string>{"3 flash", "3 nuke"}));
}

}  // namespace
}  // namespace movetest
