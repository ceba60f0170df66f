// Commitment of pending damage: kill or wreck by reason, destruction
// results, occupants first, the detonated flag, retreat and escape.
#include <set>
#include <string>

#include "tests/rules/combat_fixture.h"

namespace movetest {
namespace {

// Checks how a hit waiting in a unit's hp2 becomes its real hp, and what follows when that value
// is 0. Commitment tests load the small combat game, place units, write hp2 by hand and call
// damage_unit or reckon_damage_around, then read back hp, type, flags or history. Retreat and
// direct escape tests call try_retreat and occupant_escape instead, and compare random states to
// count the draws made. The game lives in globals, so load_combat has to run before any unit or
// type is looked up, and tests that loop over cases rebuild it on every pass.
class DamageTest : public CombatTest {};

// Runs one doomed unit per row through damage_unit. A unit that leaves a wreck stays alive under a
// new type, while one without a wreck dies, so alive() tells the two outcomes apart.
TEST_F(DamageTest, KillOrWreckByReason)
{
    struct Case {
        const char *what;
        const char *type;
        int reason;
        const char *other;   // type of the other unit, or null
        const char *entry;   // a specific wreck table to fill, or null
        bool want_wreck;
    };
    // The ship rows with a null entry expect death, so each ship row that expects a wreck owes it
    // to the single table entry filled for that row. The tank rows fill nothing and use what the
    // loaded game already gives the tank.
    const Case cases[] = {
        {"combat, plain wrecked type", "tank", DAMAGE_COMBAT, "infantry", nullptr, true},
        {"combat, killed by a ship", "tank", DAMAGE_COMBAT, "ship", nullptr, true},
        {"combat, ship type only", "ship", DAMAGE_COMBAT, "tank", "killed", true},
        {"combat, no wreck", "ship", DAMAGE_COMBAT, "tank", nullptr, false},
        {"accident", "tank", DAMAGE_ACCIDENT, nullptr, nullptr, true},
        {"accident ignores the killer table", "ship", DAMAGE_ACCIDENT, nullptr, "killed", false},
        {"attrition by terrain", "ship", DAMAGE_ATTRITION, nullptr, "attrited", true},
        {"starvation by material", "ship", DAMAGE_STARVATION, nullptr, "starved", true},
        {"starvation, none", "ship", DAMAGE_STARVATION, nullptr, nullptr, false},
        {"a wreck type outside the types kills", "ship", DAMAGE_COMBAT, "tank", "bad", false},
    };
    for (const Case &c : cases) {
        // Rebuilding the game drops the table entries set by the previous row. Without it the
        // "killed" entry could still be there for the later rows that expect no wreck.
        reset_engine();
        sides.clear();
        load_combat();
        int u = utype(c.type);
        a_unit *victim = place(u, sides[1], 3, 6);
        a_unit *other = c.other != nullptr ? place(utype(c.other), sides[3], 4, 6) : nullptr;
        int wreck = utype("wreck");
        std::string e = c.entry != nullptr ? c.entry : "";
        // The entry is keyed by the tank because the combat rows using it name a tank as the other
        // unit. The accident row fills the same entry but passes no other unit, and must still
        // die.
        if (e == "killed")
            pelko_test::set_table("wrecked-type-if-killed", u, utype("tank"), wreck);
        // 99 stands for an index beyond the loaded types. The unit has to die rather than be given
        // a type that does not exist.
        if (e == "bad")
            pelko_test::set_table("wrecked-type-if-killed", u, utype("tank"), 99);
        // Attrition looks up the wreck by the terrain under the victim, so the entry uses the cell
        // where it was placed.
        if (e == "attrited")
            pelko_test::set_table("wrecked-type-if-attrited", u, terrain_at(3, 6), wreck);
        if (e == "starved")
            pelko_test::set_table("wrecked-type-if-starved", u, mtype("fuel"), wreck);
        // Makes fuel a material whose lack costs hp, and then empties the victim's stock, so that
        // fuel is what a starving unit died of. The other reasons get the same setup and must not
        // be affected by it.
        pelko_test::set_table("hp-per-starve", u, mtype("fuel"), 1);
        if (victim->supply != nullptr)
            victim->supply[mtype("fuel")] = 0;
        victim->hp2 = 0;
        damage_unit(victim, c.reason, other);
        EXPECT_EQ(alive(victim), c.want_wreck) << c.what;
        if (c.want_wreck) {
            // Only the row with a tank killed by a ship and no filled entry expects infantry; each
            // other surviving row expects the wreck type.
            int want = (e.empty() && c.other != nullptr && std::string(c.other) == "ship")
                           ? utype("infantry")
                           : wreck;
            EXPECT_EQ(victim->type, want) << c.what;
        }
    }
}

// The destruction_result form overrides or selects the outcome: vanish kills infantry outright,
// and table falls back to the wreck tables, which give a wreck.
TEST_F(DamageTest, DestructionResults)
{
    load_combat();
    int inf = utype("infantry");
    utypes[inf].destruction_result =
        read_form_from_string("(vanish)", nullptr, nullptr, static_cast<const char **>(nullptr));
    a_unit *a = place(inf, sides[1], 3, 6);
    a->hp2 = 0;
    damage_unit(a, DAMAGE_COMBAT, nullptr);
    EXPECT_FALSE(alive(a));
    utypes[inf].destruction_result =
        read_form_from_string("(table)", nullptr, nullptr, static_cast<const char **>(nullptr));
    a_unit *b = place(inf, sides[1], 3, 6);
    b->hp2 = 0;
    damage_unit(b, DAMAGE_COMBAT, nullptr);
    EXPECT_TRUE(alive(b));
    EXPECT_EQ(b->type, utype("wreck"));
    utypes[inf].destruction_result =
        read_form_from_string("(rubble)", nullptr, nullptr, static_cast<const char **>(nullptr));
    a_unit *c = place(inf, sides[1], 3, 6);
    // Empties the recorded messages so that the comparison below sees just the one warning from
    // this call. An unknown word must give 0 as well as the warning.
    headless::clear();
    EXPECT_EQ(choose_destruction_result(c), 0);
    EXPECT_EQ(warning_texts(), (std::vector<std::string>{"Unknown destruction result encountered."}));
}

// Only the ship is passed to damage_unit, so the sailor's new hp shows that the call reaches
// occupants by itself.
TEST_F(DamageTest, OccupantsFirstAndTheDetonatedFlag)
{
    load_combat();
    a_unit *ship = unit("red-ship");
    a_unit *sailor = ship->occupant;
    ASSERT_NE(sailor, nullptr);
    // One point below current hp is a hit that does not kill. The later check against u_hp_max
    // also relies on the sailor starting at full hp.
    sailor->hp2 = static_cast<int16_t>(sailor->hp - 1);
    ship->flags = 1;
    sailor->flags = 1;
    headless::clear();
    damage_unit(ship, DAMAGE_COMBAT, nullptr);
    // The ship had nothing pending: only its flag is cleared; the sailor is
    // committed and recorded.
    EXPECT_EQ(sailor->hp, u_hp_max(sailor->type) - 1);
    EXPECT_EQ(ship->flags & 1, 0);
    EXPECT_EQ(sailor->flags & 1, 0);
}

TEST_F(DamageTest, AcpDamageEffect)
{
    load_combat();
    a_unit *t = place(utype("tank"), sides[1], 3, 6);
    // The list pairs hp with the acp allowed at that hp. Between (1 1) and (6 6) the value is
    // interpolated, so hp 3 allows 3 and the unit's 6 acp drop to 3.
    utypes[t->type].acp_damage_effect =
        read_form_from_string("((1 1) (6 6))", nullptr, nullptr, static_cast<const char **>(nullptr));
    set_acp(t, 6);
    t->hp2 = 3;
    damage_unit(t, DAMAGE_COMBAT, nullptr);
    EXPECT_EQ(t->hp, 3);
    EXPECT_EQ(acp(t), 3);
    // Never raised.
    set_acp(t, 1);
    // At hp 2 the list would allow 2 acp, but the unit has 1 and must keep it: the effect is a
    // ceiling.
    t->hp2 = 2;
    damage_unit(t, DAMAGE_COMBAT, nullptr);
    EXPECT_EQ(acp(t), 1);
}

TEST_F(DamageTest, RetreatAwayAndRestoresTheGlobals)
{
    struct Case {
        const char *what;
        bool speed_zero, same_cell;
        // The holders belong to the attacker's side, so a cell in this list is closed to the
        // defender.
        std::vector<Cell> held;   // cells an enemy holds
        bool want_moved;
        int want_draws;
    };
    // From the attacker at (4, 6) the defender at (5, 6) goes east to
    // (6, 6); the two neighbouring directions lead to (6, 5) and to
    // (5, 7) on the edge, where no retreat goes.
    const std::vector<Cell> around = {{6, 6}, {6, 5}};
    const Case cases[] = {
        {"straight away", false, false, {}, true, 0},
        {"speed 0 never retreats", true, false, {}, false, 0},
        {"shared cell draws its direction", false, true, {}, true, 1},
        {"away blocked, a neighbouring direction", false, false, {{6, 6}}, true, 1},
        {"all but the attacker's side blocked", false, false, around, false, 1},
    };
    for (const Case &c : cases) {
        reset_engine();
        sides.clear();
        load_combat();
        a_unit *att = place(utype("tank"), sides[3], c.same_cell ? 5 : 4, 6);
        a_unit *def = place(utype("infantry"), sides[1], 5, 6);
        if (c.speed_zero)
            utypes[def->type].speed = 0;
        for (const Cell &cell : c.held)
            place(utype("tank"), sides[3], cell.x, cell.y);
        // Seeded after all units are placed, so the draws counted from start are those of the
        // retreat alone.
        init_xrandom(3);
        int32_t start = randstate;
        bool moved = try_retreat(def, att);
        EXPECT_EQ(moved, c.want_moved) << c.what;
        EXPECT_EQ(def->x != 5 || def->y != 6, c.want_moved) << c.what;
        if (c.want_moved && !c.same_cell && c.held.empty()) {
            EXPECT_EQ(def->x, 6) << c.what;
        }
        // With (6, 6) held and (5, 7) on the edge, (6, 5) is the one neighbouring cell left,
        // whichever side the draw favours.
        if (c.want_moved && !c.held.empty()) {
            EXPECT_TRUE(def->x == 6 && def->y == 5) << c.what;
        }
        if (!c.same_cell) {
            EXPECT_EQ(draws_between(start, randstate), c.want_draws) << c.what;
        } else {
            // A shared cell gives no direction away from the attacker, so one is drawn. The number
            // is only a lower bound here, because a first direction that cannot be used may lead
            // to more draws.
            EXPECT_GE(draws_between(start, randstate), c.want_draws) << c.what;
        }
        // Both globals must be back at their idle values, 0 and -1, after a refused retreat as
        // well as a successful one.
        EXPECT_EQ(retreating, 0) << c.what;
        EXPECT_EQ(retreating_from, -1) << c.what;
    }
}

TEST_F(DamageTest, RetreatAllowanceReachesTheMoveCheck)
{
    load_combat();
    a_unit *att = place(utype("tank"), sides[3], 4, 6);
    a_unit *def = place(utype("infantry"), sides[1], 5, 6);
    // At its lowest points (-2) infantry cannot pay a step.
    set_acp(def, -2);
    EXPECT_FALSE(try_retreat(def, att));
    EXPECT_EQ(def->x, 5);
    pelko_test::set_table("acp-for-retreat", def->type, att->type, 3);
    // Set again so that the sum below starts from -2 whatever the refused attempt did to the
    // points.
    set_acp(def, -2);
    EXPECT_TRUE(try_retreat(def, att));
    // The allowance lifts -2 to 1, the step costs 1, and 0 is left.
    EXPECT_EQ(def->x, 6);
    // The allowance came in before the step was paid for.
    EXPECT_EQ(acp(def), -2 + 3 - 1);
    EXPECT_EQ(retreating_from, -1);
}

TEST_F(DamageTest, DamageIsRecordedForTheUnitsSideOnly)
{
    load_combat();
    init_history();
    start_history();
    a_unit *u = place(utype("infantry"), sides[2], 5, 6);
    u->hp2 = 1;
    damage_unit(u, DAMAGE_COMBAT, nullptr);
    a_histevent *found = nullptr;
    // The history is a ring with the history pointer as its head, so the walk ends on coming back
    // to it. If several events match, the last one is kept.
    for (a_histevent *e = history->next; e != history; e = e->next)
        if (e->type == H_UNIT_DAMAGED)
            found = e;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->observers, side_bit(2));
    EXPECT_EQ(found->data[0], u->id);
    // The event carries the hp before and after the hit: infantry starts at 4 and drops to the
    // pending 1.
    EXPECT_EQ(found->data[1], 4);
    EXPECT_EQ(found->data[2], 1);
}

TEST_F(DamageTest, OccupantsOfADoomedShipEscape)
{
    load_combat();
    a_unit *ship = unit("red-ship");
    a_unit *sailor = ship->occupant;
    ASSERT_NE(sailor, nullptr);
    // The ship has no wrecked type: it dies, and the sailor (escape chance
    // 100) goes ashore or aboard whatever is near.
    a_unit *boat = place(utype("ship"), sides[1], 7, 3);
    ship->hp2 = 0;
    damage_unit(ship, DAMAGE_COMBAT, nullptr);
    EXPECT_FALSE(alive(ship));
    EXPECT_TRUE(alive(sailor));
    EXPECT_NE(sailor->transport, ship);
    EXPECT_TRUE(sailor->transport == boat || sailor->transport == nullptr);
    // Without the chance it shares the ship's fate.
    a_unit *ship2 = place(utype("ship"), sides[1], 7, 3);
    a_unit *stay = create_unit(utype("infantry"), 1);
    set_unit_side(stay, sides[1]);
    enter_transport(stay, ship2);
    // The chance is indexed by the transport's type first and the occupant's second. At 0 the
    // infantry dies with its ship, although the cell is the one where the boat was placed.
    pelko_test::set_table("occupant-escape-chance", ship2->type, stay->type, 0);
    ship2->hp2 = 0;
    damage_unit(ship2, DAMAGE_COMBAT, nullptr);
    EXPECT_FALSE(alive(stay));
}

TEST_F(DamageTest, ReckonAroundRadius)
{
    load_combat();
    a_unit *here = place(utype("infantry"), sides[1], 5, 6);
    a_unit *near = place(utype("infantry"), sides[1], 6, 6);
    here->hp2 = 2;
    near->hp2 = 2;
    // Radius 0 commits only the centre cell, so the neighbour keeps hp 4 while its pending 2 waits
    // for the wider call.
    reckon_damage_around(5, 6, 0);
    EXPECT_EQ(here->hp, 2);
    EXPECT_EQ(near->hp, 4);
    reckon_damage_around(5, 6, 1);
    EXPECT_EQ(near->hp, 2);
}

// With nothing to board in its cell, an escaping occupant draws the
// direction it tries first (one draw) and goes round from it.
TEST_F(DamageTest, EscapeStartsFromADrawnDirection)
{
    load_combat();
    const int tank = utype("tank"), inf = utype("infantry");
    std::set<int> starts;
    for (int32_t seed : {1, 2, 3, 5, 8, 13, 21, 34}) {
        reset_engine();
        sides.clear();
        load_combat();
        // Gives the tank room for one infantry, which enter_transport needs here; it is set inside
        // the loop because each reload discards it.
        pelko_test::set_table("unit-capacity-x", tank, inf, 1);
        // Next to the top edge, where two directions lead out of the interior,
        // and away from the game's other units.
        a_unit *carrier = place(tank, sides[1], 6, 6);
        a_unit *rider = place(inf, sides[1], 6, 6);
        // place puts the rider on the map, so it has to leave the cell before it can go aboard.
        leave_cell(rider);
        enter_transport(rider, carrier);
        ASSERT_EQ(rider->transport, carrier);
        // Makes the same draw the escape will make, to predict its direction. The state is put
        // back to the seed before the real call, so both see the same number.
        randstate = seed;
        const int start = xrandom(NUMDIRS);
        starts.insert(start);
        int want_x = -1, want_y = -1;
        // Goes round from the drawn direction and stops at the first one that leads to an interior
        // cell; that cell is where the rider should land.
        for (int i = 0; i < NUMDIRS && want_x < 0; ++i) {
            int nx = 0, ny = 0;
            if (interior_point_in_dir(6, 6, (start + i) % NUMDIRS, &nx, &ny)) {
                want_x = nx;
                want_y = ny;
            }
        }
        randstate = seed;
        EXPECT_TRUE(occupant_escape(rider)) << seed;
        EXPECT_EQ(draws_between(seed, randstate), 1) << seed;
        EXPECT_EQ(rider->transport, nullptr) << seed;
        EXPECT_EQ(rider->x, want_x) << seed;
        EXPECT_EQ(rider->y, want_y) << seed;
    }
    // Guards the test itself: if the seeds gave nearly the same direction each time, a fixed
    // starting direction could pass unnoticed.
    EXPECT_GE(starts.size(), 3u);
}

TEST_F(DamageTest, EscapingOccupantBoardsInItsCellFirst)
{
    load_combat();
    a_unit *ship = unit("red-ship");
    a_unit *sailor = ship->occupant;
    ASSERT_NE(sailor, nullptr);
    // A second ship of the same side in the same cell gives the sailor something to board, so it
    // must change ships rather than step to a neighbouring cell.
    a_unit *other = place(utype("ship"), sides[1], ship->x, ship->y);
    EXPECT_TRUE(occupant_escape(sailor));
    EXPECT_EQ(sailor->transport, other);
}

}  // namespace
}  // namespace movetest
