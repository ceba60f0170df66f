// Unit upkeep: appearances and disappearances with their notices, hp and
// morale recovery, automatic repair by carriers and within range, and
// automatic upgrades with and without room.
#include "tests/turns/hazards_fixture.h"

#include <string>
#include <vector>

#include "core/tables.h"
#include "rules/rules.h"
#include "turns/run.h"
#include "turns/upkeep.h"
#include "world/world.h"

namespace turnstest {
namespace {

// Runs the unit upkeep passes one at a time, without playing a game around them. A test puts units
// and type tables into the wanted state, has the design globals derived again where a pass depends
// on them, calls the pass and then reads the units, the notices, the display calls or the number
// of random draws. The order matters: tables first, then calculate_globals or derive_repair, then
// the pass. The tests that loop over games reset the engine and load the game again for every
// case, since they edit tables and types that would otherwise carry over.
class Upkeep : public HazardsTest {
  protected:
    // Puts a unit into a transport whether it stands on the map or was just created. The ASSERT
    // ends only this helper, so a failed boarding is reported but the calling test goes on.
    static void board(a_unit *unit, a_unit *transport)
    {
        // A unit standing in a cell has to be taken out of it before it enters the transport; one
        // that is already carried or off the map has no cell to leave.
        if (unit->transport == nullptr && inside_area(unit->x, unit->y))
            leave_cell(unit);
        enter_transport(unit, transport);
        ASSERT_EQ(unit->transport, transport);
    }

    // A new unit of the type for side n waiting to appear at (x, y) on the
    // turn, with the offsets given.
    a_unit *waiting(const char *type, int n, int x, int y, int turn, int dx = -1, int dy = -1)
    {
        a_unit *unit = create_unit(utype(type), 0);
        EXPECT_NE(unit, nullptr);
        set_unit_side(unit, side_n(n));
        set_unit_origside(unit, side_n(n));
        init_unit_extras(unit);
        // The appear turn lives in the extras, so init_unit_extras has to come before these three
        // writes.
        unit->extras->appear = static_cast<int16_t>(turn);
        unit->extras->appear_dx = static_cast<int16_t>(dx);
        unit->extras->appear_dy = static_cast<int16_t>(dy);
        // A negative cp marks the unit as not yet in the world while keeping its size, so a unit
        // made with cp 1 waits with -1 and can get its completeness back on appearing.
        unit->cp = static_cast<int16_t>(-unit->cp);
        // The base cell is kept negated in prevx and prevy: (6, 5) is stored as -6 and -5. The
        // unit's own x and y are left alone, and x stays negative until the unit is placed.
        unit->prevx = static_cast<int16_t>(-x);
        unit->prevy = static_cast<int16_t>(-y);
        return unit;
    }

    static bool is_waiting(const a_unit *unit)
    {
        // All three must hold: a unit that was placed has a cell and a positive cp, and one that
        // boarded has a transport.
        return unit->cp < 0 && unit->x < 0 && unit->transport == nullptr;
    }

    // The cell as the unit's side reads where the unit is.
    static std::string place(a_unit *unit, int x, int y)
    {
        char buf[BUFSIZE + 1];
        destination_desc(buf, sizeof buf, unit->side, unit, x, y, 0);
        // The return type is std::string, so the text is copied out before the local buffer goes
        // away.
        return buf;
    }

    // Makes automatic repair known to the design globals, as at launch.
    static void derive_repair()
    {
        // Both any_auto_repair and auto_repair_range_max come from the tables, so a test calls
        // this after its last set_table; a later change would not be seen by the pass.
        calculate_globals();
        ASSERT_EQ(any_auto_repair, 1);
    }
};

// ---- Flags and debug lines ----

TEST_F(Upkeep, LazyFlagsAreComputedOnce)
{
    // Each case pairs a pass with the flag it fills in and the one line it writes when it finds
    // nothing to do.
    struct {
        void (*process)();
        short *flag;
        const char *line;
    } cases[] = {
        {run_appearances, &any_appearances, "Any appearances: 0\n"},
        {run_disappearances, &any_disappearances, "Any disappearances: 0\n"},
        {run_hp_recovery, &any_hp_recovery, "Any hp recovery: 0\n"},
        {run_morale_recovery, &any_morale_recovery, "Any morale recovery: 0\n"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.line);
        // -1 stands for not computed yet. The first call works the flag out and logs it; the
        // second finds 0 and returns without a word.
        EXPECT_EQ(*c.flag, -1);
        EXPECT_EQ(debug_of(c.process), c.line);
        EXPECT_EQ(debug_of(c.process), "");
    }
    // The two derived at launch write nothing while they are off.
    EXPECT_EQ(debug_of(run_auto_repair), "");
    EXPECT_EQ(debug_of(run_auto_change_types), "");
}

TEST_F(Upkeep, RunningLines)
{
    waiting("scout", 1, 6, 5, 99);
    extras_of(unit("red-soldier"))->disappear = 99;
    // Recovery is counted in hundredths of a point, so 1 is only a small chance of a point, yet it
    // is enough to turn the flag on.
    utypes[soldier].hp_recovery = 1;
    utypes[soldier].morale_recovery = 1;
    pelko_test::set_table("auto-repair", camp, soldier, 1);
    utypes[scout].auto_upgrade_to = static_cast<int16_t>(soldier);
    // The calculate_globals in here also picks up the auto_upgrade_to set just above, which the
    // last pass below needs.
    derive_repair();
    EXPECT_EQ(debug_of(run_appearances), "Any appearances: 1\nRunning appearances\n");
    EXPECT_EQ(debug_of(run_disappearances), "Any disappearances: 1\nRunning disappearances\n");
    EXPECT_EQ(debug_of(run_hp_recovery), "Any hp recovery: 1\nRunning hp recovery\n");
    EXPECT_EQ(debug_of(run_morale_recovery), "Any morale recovery: 1\nRunning morale recovery\n");
    EXPECT_EQ(debug_of(run_auto_repair), "Running auto repair\n");
    EXPECT_EQ(debug_of(run_auto_change_types), "Running auto unit type changes.\n");
}

// ---- Appearances and disappearances ----

TEST_F(Upkeep, AWaitingUnitAppearsOnItsTurnWithANotice)
{
    // The turn is 3, so the pass at turn 2 has to leave the unit waiting and silent.
    a_unit *newcomer = waiting("scout", 1, 6, 5, 3);
    set_g_turn(2);
    run_appearances();
    EXPECT_TRUE(is_waiting(newcomer));
    EXPECT_TRUE(pelko_test::notice_texts().empty());
    set_g_turn(3);
    // With the default offsets of -1 the unit goes to its base cell itself, so nothing is drawn.
    EXPECT_EQ(draws_of(run_appearances), 0u);
    EXPECT_EQ(newcomer->x, 6);
    EXPECT_EQ(newcomer->y, 5);
    EXPECT_EQ(newcomer->cp, completenesses[scout]);
    // Appearing also gives the unit what it needs to act; it does not merely set the position.
    EXPECT_NE(newcomer->act, nullptr);
    EXPECT_NE(newcomer->plan, nullptr);
    EXPECT_EQ(pelko_test::undated_notice_texts_of(side_n(1)),
              std::vector<std::string>{shown(std::string(unit_handle(side_n(1), newcomer))
                                             + " has appeared at " + place(newcomer, 6, 5) + ".")});
}

TEST_F(Upkeep, AUnitWithNoRoomAndNoTransportKeepsWaitingAndTriesEveryTurn)
{
    a_unit *newcomer = waiting("soldier", 1, 6, 5, 1);
    // Terrain 0 is what lies at (6, 5); a soldier that would vanish there cannot be placed in the
    // cell and depends on a transport.
    pelko_test::set_table("vanishes-on", soldier, 0, 1);
    set_g_turn(1);
    run_appearances();
    EXPECT_TRUE(is_waiting(newcomer));
    // The appear turn was 1, so a success at a later turn shows that a turn already past still
    // counts as due.
    set_g_turn(2);
    run_appearances();
    EXPECT_TRUE(is_waiting(newcomer));
    EXPECT_TRUE(pelko_test::notice_texts().empty());
    // A blue camp there does not take it; a red one does.
    add_unit("camp", 2, 6, 5);
    run_appearances();
    EXPECT_TRUE(is_waiting(newcomer));
    a_unit *red_camp = add_unit("camp", 1, 6, 5);
    set_g_turn(3);
    run_appearances();
    EXPECT_EQ(newcomer->transport, red_camp);
    EXPECT_GT(newcomer->cp, 0);
}

// A waiting unit that already names a transport is passed over entirely, even on its turn.
TEST_F(Upkeep, AWaitingUnitRecordedInATransportIsNotPlaced)
{
    a_unit *newcomer = waiting("soldier", 1, 6, 5, 1);
    a_unit *holder = unit("red-camp");
    // Only the unit's side of the link is set. The camp's occupant list stays empty, and the check
    // below shows that the pass does not complete the link.
    newcomer->transport = holder;
    set_g_turn(1);
    run_appearances();
    EXPECT_LT(newcomer->cp, 0);
    EXPECT_LT(newcomer->x, 0);
    EXPECT_EQ(holder->occupant, nullptr);
    // Takes back the one-sided link so that it does not outlive the test.
    newcomer->transport = nullptr;
}

TEST_F(Upkeep, AUnitMayBoardATransportThatAppearedInTheSamePassOrTheNext)
{
    // Soldiers cannot stand on the plains.  Whichever of the two comes
    // first in the unit list, both are in the world after one call: the
    // soldier boards the camp in the same pass when the camp is placed
    // first, and in the next pass otherwise.
    for (bool camp_first : {true, false}) {
        SCOPED_TRACE(camp_first ? "camp placed first" : "soldier tried first");
        reset_engine();
        load_hazards();
        pelko_test::set_table("vanishes-on", soldier, 0, 1);
        a_unit *s = nullptr, *c = nullptr;
        // The unit created last is the one tried first, so the soldier is created before the camp
        // in the case where the camp is placed first.
        if (camp_first) {
            s = waiting("soldier", 1, 6, 5, 1);
            c = waiting("camp", 1, 6, 5, 1);
        } else {
            c = waiting("camp", 1, 6, 5, 1);
            s = waiting("soldier", 1, 6, 5, 1);
        }
        set_g_turn(1);
        // A single call has to do for both orders, so the call itself must go over the waiting
        // units again after the camp has been placed.
        run_appearances();
        EXPECT_EQ(c->x, 6);
        EXPECT_EQ(c->y, 5);
        EXPECT_EQ(s->transport, c);
        EXPECT_EQ(pelko_test::undated_notice_texts_of(side_n(1)).size(), 2u);
    }
}

TEST_F(Upkeep, OffsetsPickARandomCellNearTheBase)
{
    // Offsets of 2 and 1 make the cell a random choice around (6, 4), so the test checks bounds
    // and not a cell: (7, 4) at distance 1 would pass, (8, 4) at distance 2 would not. The draw
    // count is only a lower limit.
    a_unit *newcomer = waiting("scout", 1, 6, 4, 1, 2, 1);
    set_g_turn(1);
    EXPECT_GE(draws_of(run_appearances), 2u);
    ASSERT_TRUE(inside_area(newcomer->x, newcomer->y));
    EXPECT_LE(distance(6, 4, newcomer->x, newcomer->y), 1);
}

TEST_F(Upkeep, UnitsLeaveTheWorldOnTheirTurnWithANotice)
{
    a_unit *leaving = unit("red-soldier");
    a_unit *staying = unit("red-camp");
    extras_of(leaving)->disappear = 2;
    extras_of(staying)->disappear = 3;
    set_g_turn(2);
    // The expected text is built before the pass, while the unit is still in the world and its
    // handle and place can be read.
    std::string expected = shown(std::string(unit_handle(side_n(1), leaving))
                                 + " has disappeared from " + place(leaving, 3, 3) + ".");
    run_disappearances();
    EXPECT_FALSE(alive(leaving));
    EXPECT_TRUE(has_event(H_UNIT_LEFT_WORLD, leaving));
    EXPECT_TRUE(alive(staying));
    EXPECT_EQ(pelko_test::undated_notice_texts_of(side_n(1)), std::vector<std::string>{expected});
}

// ---- Recovery ----

struct recovery_case {
    const char *what;
    // The recovery is in hundredths of a point: 150 is one sure point and a 50 percent chance of a
    // second. The hp field holds the starting morale in the morale cases.
    int recovery, hp, to_recover;
    bool extra;  // the chance of the hundredths comes up
    bool complete;
    int after;
    // The draws expected from the pass: 1 when a fraction has to be decided, 0 when the recovery
    // is a whole number of points or the unit is passed over.
    uint64_t draws;
};

// Shares the one-patient setup of the recovery tables, where a single unit in the game makes the
// draw count belong to that unit alone.
class Recovery : public Upkeep {
  protected:
    // The red soldier alone in a fresh game, complete or not as the case
    // says, with the generator set for the case's chance.
    a_unit *lone_soldier(const recovery_case &c)
    {
        reset_engine();
        load_hazards();
        a_unit *patient = unit("red-soldier");
        keep_only({patient});
        if (!c.complete) {
            // With 4 needed and a cp of 2 the soldier is half built, which has to keep it from
            // recovering.
            completenesses[soldier] = 4;
            patient->cp = 2;
        }
        // Sets the generator so that the next xrandom(100) falls below 50 or not, as the case
        // asks. The 50 matches the hundredths of the cases that draw (50, 150 and 250); a case
        // with another fraction would need another limit. Nothing may draw between here and the
        // pass.
        draw_so_that([&] { return (xrandom(100) < 50) == c.extra; });
        return patient;
    }
};

// The gain is the whole points plus the drawn one, cut at hp-max: 5 becomes 6 or 7 at 150, while 9
// plus 2 stops at 10. A unit at or below hp-to-recover gets nothing and costs no draw.
TEST_F(Recovery, HitPoints)
{
    const recovery_case cases[] = {
        {"150 gives 1", 150, 5, 0, false, true, 6, 1},
        {"or 2 on the half chance", 150, 5, 0, true, true, 7, 1},
        {"200 gives 2 without a draw", 200, 5, 0, false, true, 7, 0},
        {"capped at hp-max", 150, 9, 0, true, true, 10, 1},
        {"nothing at hp-max", 150, 10, 0, true, true, 10, 0},
        {"nothing at hp-to-recover", 150, 5, 5, true, true, 5, 0},
        {"something just above it", 150, 6, 5, true, true, 8, 1},
        {"nothing for an incomplete unit", 150, 5, 0, true, false, 5, 0},
    };
    for (const recovery_case &c : cases) {
        SCOPED_TRACE(c.what);
        a_unit *patient = lone_soldier(c);
        patient->hp = patient->hp2 = static_cast<int16_t>(c.hp);
        utypes[soldier].hp_recovery = static_cast<int16_t>(c.recovery);
        utypes[soldier].hp_to_recover = static_cast<int16_t>(c.to_recover);
        EXPECT_EQ(draws_of(run_hp_recovery), c.draws);
        EXPECT_EQ(patient->hp, c.after);
        // The display is told only of a real change, so a case that ends at its starting hp
        // expects no call.
        EXPECT_EQ(count_calls("update_unit_display"), c.after != c.hp ? 1 : 0);
    }
}

// Morale follows the same arithmetic as hp: 250 on the good draw takes 3 to 6, and 9 is cut at 10.
TEST_F(Recovery, Morale)
{
    const recovery_case cases[] = {
        {"50 gives one point on the half chance", 50, 3, 0, true, true, 4, 1},
        {"or none", 50, 3, 0, false, true, 3, 1},
        {"250 gives 2 or 3", 250, 3, 0, true, true, 6, 1},
        {"capped at morale-max", 250, 9, 0, true, true, 10, 1},
        {"nothing at morale-max", 250, 10, 0, true, true, 10, 0},
        {"nothing for an incomplete unit", 250, 3, 0, true, false, 3, 0},
    };
    for (const recovery_case &c : cases) {
        SCOPED_TRACE(c.what);
        a_unit *patient = lone_soldier(c);
        // The limit is set here so that the cases do not depend on what the module gives the
        // soldier.
        utypes[soldier].morale_max = 10;
        utypes[soldier].morale_recovery = static_cast<int16_t>(c.recovery);
        patient->morale = static_cast<int16_t>(c.hp);
        EXPECT_EQ(draws_of(run_morale_recovery), c.draws);
        EXPECT_EQ(patient->morale, c.after);
    }
}

// ---- Automatic repair ----

// A soldier in a camp on a ship: the soldier's transport repairs it, else
// the transport's transport; the ship, carried by nothing, is repaired by
// its occupants at every depth, in walking order.
TEST_F(Upkeep, CarriersRepairByTransportChainThenOccupants)
{
    struct {
        const char *what;
        // The repair each carrier gives, in hundredths of a hit point. In the first case the
        // camp's 200 takes 5 to 7 and the ship's 300 is not added on top; in the second the camp
        // gives none, and the ship's 300 makes it 8.
        int by_camp, by_ship;
        int after;
    } cases[] = {
        {"the transport", 200, 300, 7},
        {"the transport's transport", 0, 300, 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        reset_engine();
        load_hazards();
        a_unit *patient = unit("red-soldier");
        a_unit *holder = unit("red-camp");
        a_unit *vessel = add_unit("ship", 1, 5, 3);
        board(holder, vessel);
        board(patient, holder);
        // Drops the display calls made while the units were added and boarded, so the count below
        // covers the pass alone.
        headless::clear();
        patient->hp = patient->hp2 = 5;
        pelko_test::set_table("auto-repair", camp, soldier, c.by_camp);
        pelko_test::set_table("auto-repair", ship, soldier, c.by_ship);
        // Without a range repair stays between carriers and carried.
        pelko_test::set_table("auto-repair-range", camp, soldier, -1);
        pelko_test::set_table("auto-repair-range", ship, soldier, -1);
        derive_repair();
        ASSERT_LT(auto_repair_range_max[soldier], 0);
        run_auto_repair();
        EXPECT_EQ(patient->hp, c.after);
        EXPECT_EQ(count_calls("update_unit_display"), 1);
    }
}

// The ship has no transport, so its occupants are asked. The camp inside gives 2 and the soldier
// inside the camp gives 3, so 20 becomes 25; here the gifts add up, unlike those along the
// transport chain.
TEST_F(Upkeep, AUnitWithoutRepairingCarriersIsRepairedByItsOccupants)
{
    a_unit *patient = unit("red-soldier");
    a_unit *holder = unit("red-camp");
    a_unit *vessel = add_unit("ship", 1, 5, 3);
    board(holder, vessel);
    board(patient, holder);
    headless::clear();
    vessel->hp = vessel->hp2 = 20;
    pelko_test::set_table("auto-repair", camp, ship, 200);
    pelko_test::set_table("auto-repair", soldier, ship, 300);
    pelko_test::set_table("auto-repair-range", camp, ship, -1);
    pelko_test::set_table("auto-repair-range", soldier, ship, -1);
    derive_repair();
    run_auto_repair();
    EXPECT_EQ(vessel->hp, 25);
    // Two repairers contributed, but the unit is redrawn once, after the sum.
    EXPECT_EQ(count_calls("update_unit_display"), 1);
}

TEST_F(Upkeep, IncompleteOccupantsDoNotRepair)
{
    a_unit *holder = unit("red-camp");
    a_unit *rider = unit("red-soldier");
    board(rider, holder);
    holder->hp = holder->hp2 = 10;
    completenesses[soldier] = 4;
    // Half built at 2 of 4, so its 300, worth 3 points, must not reach the camp.
    rider->cp = 2;
    pelko_test::set_table("auto-repair", soldier, camp, 300);
    pelko_test::set_table("auto-repair-range", soldier, camp, -1);
    derive_repair();
    run_auto_repair();
    EXPECT_EQ(holder->hp, 10);
    EXPECT_EQ(count_calls("update_unit_display"), 0);
}

// One camp near a soldier that stands at (3, 3) with 5 hp. The first case repairs it to 8, and the
// failing ones each spoil one condition of that case.
struct range_case {
    const char *what;
    int rx, ry;  // the repairer's cell
    int repairer_side;
    // In cells, measured from the repairer: 0 reaches only its own cell, and a negative value
    // would rule out repair at a distance.
    int range;
    int hp_to_repair;
    int fuel_needed;
    int after;
};

TEST_F(Upkeep, RepairWithinRangeByTrustedUnitsWithWhatTheyNeed)
{
    const range_case cases[] = {
        {"two cells away within range 2", 5, 3, 1, 2, 1, 0, 8},
        {"the same cell at range 0", 3, 3, 1, 0, 1, 0, 8},
        {"beyond its own range", 6, 3, 1, 2, 1, 0, 5},
        {"an untrusted side does not repair", 5, 3, 2, 2, 1, 0, 5},
        {"too damaged to repair", 5, 3, 1, 2, 50, 0, 5},
        {"short of fuel", 5, 3, 1, 2, 1, 5, 5},
    };
    for (const range_case &c : cases) {
        SCOPED_TRACE(c.what);
        reset_engine();
        load_hazards();
        a_unit *patient = unit("red-soldier");
        a_unit *repairer = add_unit("camp", c.repairer_side, c.rx, c.ry);
        keep_only({patient, repairer});
        patient->hp = patient->hp2 = 5;
        pelko_test::set_table("auto-repair", camp, soldier, 300);
        pelko_test::set_table("auto-repair-range", camp, soldier, c.range);
        pelko_test::set_table("hp-to-repair", camp, soldier, c.hp_to_repair);
        pelko_test::set_table("material-to-repair", camp, 0, c.fuel_needed);
        // Another type reaches farther, so every cell within 3 is walked.
        pelko_test::set_table("auto-repair", ship, soldier, 100);
        pelko_test::set_table("auto-repair-range", ship, soldier, 3);
        derive_repair();
        // The walk goes out to the longest range of the types that can repair a soldier, while a
        // repairer is still held to its own. Without the ship's 3 the camp at (6, 3), three cells
        // off with a range of 2, would never be looked at, and that case would pass without
        // testing the check.
        ASSERT_EQ(auto_repair_range_max[soldier], 3);
        run_auto_repair();
        EXPECT_EQ(patient->hp, c.after);
    }
}

TEST_F(Upkeep, RepairStopsWalkingCellsOnceTheUnitIsWhole)
{
    // Two camps two cells away would each give 2 or 3 hp; the first one
    // walked makes the soldier whole, and the second is never asked (its
    // draw is not made).
    a_unit *patient = unit("red-soldier");
    a_unit *first = add_unit("camp", 1, 4, 1);
    a_unit *second = add_unit("camp", 1, 4, 4);
    keep_only({patient, first, second});
    ASSERT_EQ(distance(3, 3, 4, 1), 2);
    ASSERT_EQ(distance(3, 3, 4, 4), 2);
    // At 8 of 10, the sure 2 points of 250 already make the soldier whole, so the result is 10
    // whichever way the first camp's draw falls. A second draw would mean the other camp was asked
    // too.
    patient->hp = patient->hp2 = 8;
    pelko_test::set_table("auto-repair", camp, soldier, 250);
    pelko_test::set_table("auto-repair-range", camp, soldier, 2);
    derive_repair();
    EXPECT_EQ(draws_of(run_auto_repair), 1u);
    EXPECT_EQ(patient->hp, 10);
}

// ---- Automatic upgrades ----

TEST_F(Upkeep, UpgradesWithAndWithoutRoom)
{
    a_unit *recruit = unit("red-soldier");
    keep_only({recruit});
    utypes[soldier].auto_upgrade_to = static_cast<int16_t>(scout);
    calculate_globals();
    // The pass relies on this derived flag, so the upgrade has to be set before calculate_globals.
    ASSERT_EQ(any_auto_change_types, 1);
    at_turn_start = 1;
    // No room: scouts take more space than the plains hold.  The notice
    // comes every turn until there is room.
    pelko_test::set_table("unit-size-in-terrain", scout, 0, 20);
    std::string no_room = shown(std::string(unit_handle(side_n(1), recruit))
                                + " could have changed into a scout, but there was no room.");
    run_auto_change_types();
    run_auto_change_types();
    EXPECT_EQ(recruit->type, soldier);
    EXPECT_EQ(pelko_test::notice_texts_of(side_n(1)), (std::vector<std::string>{no_room, no_room}));
    // Clears the two refusals so that the last check sees only the notice of the change.
    headless::clear();
    pelko_test::set_table("unit-size-in-terrain", scout, 0, 1);
    // Built before the pass, while the unit still has its old type, since the handle is read from
    // the unit.
    std::string changes =
        shown(std::string(unit_handle(side_n(1), recruit)) + " changes into a scout.");
    run_auto_change_types();
    EXPECT_EQ(recruit->type, scout);
    EXPECT_TRUE(has_event(H_UNIT_TYPE_CHANGED, recruit));
    EXPECT_EQ(pelko_test::notice_texts_of(side_n(1)), std::vector<std::string>{changes});
}

// Unlike a lack of room, a change that the rules do not yet permit is skipped silently.
TEST_F(Upkeep, AFailedChangeTypeCheckKeepsTheTypeWithoutANotice)
{
    a_unit *recruit = unit("red-soldier");
    keep_only({recruit});
    utypes[soldier].auto_upgrade_to = static_cast<int16_t>(scout);
    pelko_test::set_table("turn-to-change-type", soldier, scout, 5);
    calculate_globals();
    at_turn_start = 1;
    // Turn 2 is before the 5 that the table asks for, so the check fails.
    set_g_turn(2);
    run_auto_change_types();
    EXPECT_EQ(recruit->type, soldier);
    EXPECT_TRUE(pelko_test::notice_texts().empty());
}

TEST_F(Upkeep, AnUpgradeOutsideTheTypesIsNoneWithAWarning)
{
    a_unit *recruit = unit("red-soldier");
    // A valid upgrade on another type keeps automatic changes switched on after the soldier's has
    // been taken as none, so the pass still runs with the bad value in the game.
    utypes[camp].auto_upgrade_to = static_cast<int16_t>(ship);
    utypes[soldier].auto_upgrade_to = 99;
    calculate_globals();
    at_turn_start = 1;
    run_auto_change_types();
    EXPECT_EQ(recruit->type, soldier);
    EXPECT_TRUE(has_report("auto-upgrade-to of soldier is 99, not a unit type; taken as none"));
}

}  // namespace
}  // namespace turnstest
