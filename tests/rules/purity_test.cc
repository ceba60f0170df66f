// Checks draw nothing and change nothing: every check built so far, for
// every acting and performing unit of a game with zones, winds, damage and
// transports, against every cell and unit around, leaves the random state,
// action points, stocks, positions and the front end's record as they were.
#include <cstring>

#include "tests/rules/rules_fixture.h"

namespace movetest {
namespace {

// One unit's values as plain copies, so a later change to the unit cannot alter a snapshot already
// taken. The pointer takes part in the comparison as identity: another unit with equal values in
// the same place still counts as a difference.
struct UnitState {
    a_unit *unit;
    int hp, type, x, y, z, acp, actualmoves;
    a_unit *transport;
    std::vector<int> supply;
    bool operator==(const UnitState &o) const
    {
        return unit == o.unit && hp == o.hp && type == o.type && x == o.x && y == o.y
               && z == o.z && acp == o.acp && actualmoves == o.actualmoves
               && transport == o.transport && supply == o.supply;
    }
};

// Units compare in list order, so a reordered, added or dropped unit shows up as a change. The
// front end's record is held only as two counts, which is enough to notice an added entry.
struct WorldState {
    int32_t randstate;
    std::vector<UnitState> units;
    size_t calls, notices;
    std::vector<int> control;
    bool operator==(const WorldState &o) const
    {
        return randstate == o.randstate && units == o.units && calls == o.calls
               && notices == o.notices && control == o.control;
    }
};

// Covers the units reachable from unitlist. A unit without an action record gets -9999 for both
// action fields, and one without stocks gets a zero for each material, so neither pointer is
// followed when null.
WorldState snapshot()
{
    WorldState w{randstate, {}, headless::calls().size(), headless::notices().size(), {}};
    for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next) {
        UnitState s{u, u->hp, u->type, u->x, u->y, u->z,
                    u->act ? u->act->acp : -9999, u->act ? u->act->actualmoves : -9999,
                    u->transport, {}};
        for (int m = 0; m < nummtypes; ++m)
            s.supply.push_back(u->supply ? u->supply[m] : 0);
        w.units.push_back(s);
    }
    // Row by row, so the entry for (x, y) is at x + y * width. Both tests allocate the control
    // layer before their first snapshot.
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            w.control.push_back(control_side_at(x, y));
    return w;
}

class PurityTest : public RulesTest {};

TEST_F(PurityTest, ChecksChangeNothing)
{
    for (const char *module : {"zones", "base"}) {
        reset_engine();
        // load() appends to sides, so without this the second module's sides would follow the
        // first's and sides[1] would name a side of the game just reset.
        sides.clear();
        load(module);
        // Must follow load(), which seeds the generator itself.
        init_xrandom(12345);
        allocate_area_winds();
        allocate_area_control_sides();
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                set_raw_wind_at(x, y, force_dir_to_wind((x + y) % 5, (x * 7 + y) % 6));
        // Damage with a list that misses some hp, a list of winds, people,
        // stocks short of what moving needs, and units in debt.
        int inf = utype("infantry");
        utypes[inf].speed_wind_effect =
            read_form_from_string("((0 ((0 100) (2 150))) ((1 2) 90) (other 70))", nullptr,
                                  nullptr, static_cast<const char **>(nullptr));
        pelko_test::set_table("control-range", inf, ttype("plains"), 1);
        pelko_test::set_table("detonate-on-approach-range", utype("tank"), inf, 2);
        // load() already ran this, but before the two tables above were changed; the derived
        // globals have to be computed again from the new values.
        calculate_globals();
        unit("red-infantry")->hp = 1;
        unit("green-infantry")->hp = 3;
        unit("red-tank")->supply[mtype("fuel")] = 0;
        set_acp(unit("blue-infantry"), -2);
        a_unit *occupant = place(utype("tank"), sides[1], 9, 4);
        // place() puts a unit into a cell, so it has to leave that cell before it boards.
        leave_cell(occupant);
        enter_transport(occupant, unit("red-base"));
        // Drops what the setup recorded, so the baseline counts start from nothing.
        headless::clear();
        std::vector<a_unit *> units;
        for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next)
            units.push_back(u);
        WorldState before = snapshot();
        int checks = 0, passed = 0;
        for (a_unit *actor : units) {
            for (a_unit *mover : units) {
                // Without a position there is no window of cells to try. The unit also skips the
                // enter checks as mover, but still serves as actor and as transport.
                if (mover->x < 0)
                    continue;
                // Five by five cells at two heights make 50 checks for each pair. The window is
                // not clipped: a mover at x = 1 is also tried against x = -1.
                for (int y = mover->y - 2; y <= mover->y + 2; ++y) {
                    for (int x = mover->x - 2; x <= mover->x + 2; ++x) {
                        for (int z : {0, 1}) {
                            int r = check_move_action(actor, mover, x, y, z);
                            ++checks;
                            passed += r == H_ACTION_OK;
                            // Compared after each check rather than once at the end, so that a
                            // failure names the arguments that caused it.
                            EXPECT_TRUE(before == snapshot())
                                << "move " << unit_desig(actor) << " " << unit_desig(mover) << " "
                                << x << "," << y << "," << z;
                            // The results of these three calls do not matter, only their side
                            // effects. They run after the comparison, so a change they make is
                            // reported by the next check's comparison.
                            in_blocking_zoc(mover, x, y, z);
                            unit_speed(mover, x, y);
                            total_move_cost(mover->type, -1, mover->x, mover->y, 0, x, y, z);
                        }
                    }
                }
                // The list includes the mover itself, so entering oneself is tried too.
                for (a_unit *transport : units) {
                    int r = check_enter_action(actor, mover, transport);
                    ++checks;
                    passed += r == H_ACTION_OK;
                    EXPECT_TRUE(before == snapshot())
                        << "enter " << unit_desig(actor) << " " << unit_desig(mover) << " "
                        << unit_desig(transport);
                    sides_allow_entry(mover, transport);
                }
            }
        }
        // The sweep saw passing checks and refusals alike, and the side
        // computations between them changed nothing either.
        EXPECT_GT(passed, 0) << module;
        EXPECT_LT(passed, checks) << module;
        // Catches a change made by the last sides_allow_entry call, which no comparison inside the
        // loops follows.
        EXPECT_TRUE(before == snapshot()) << module;
    }
}

// The same for the fire, capture and detonate checks in the combat game, with
// elevations, ammunition short here and there, a transport that forbids
// fire, and units of every side.
TEST_F(PurityTest, CombatChecksChangeNothing)
{
    load("combat");
    init_xrandom(4321);
    allocate_area_control_sides();
    allocate_area_elevations();
    // Heights lie between 0 and 59 and jump between neighbours: (2, 3) gets (74 + 33) % 60 = 47.
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            set_elev_at(x, y, static_cast<int16_t>((x * 37 + y * 11) % 60));
    area.cell_width = 10;
    int tank = utype("tank"), base = utype("base");
    pelko_test::set_table("occupant-combat", tank, base, 0);
    a_unit *occupant = place(tank, sides[1], 9, 4);
    leave_cell(occupant);
    enter_transport(occupant, unit("red-base"));
    place(tank, sides[3], 5, 2)->supply[mtype("ammo")] = 0;
    place(base, sides[3], 7, 2);
    place(utype("infantry"), sides[0], 8, 2);
    headless::clear();
    std::vector<a_unit *> units;
    for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next)
        units.push_back(u);
    WorldState before = snapshot();
    // Captures are counted apart, since passing fire checks would otherwise hide that no capture
    // check ever passed.
    int checks = 0, passed = 0, capture_checks = 0, capture_passed = 0;
    for (a_unit *actor : units) {
        for (a_unit *firer : units) {
            for (a_unit *target : units) {
                // Tries no particular material (-1) as well as two real ones.
                for (int m : {-1, mtype("ammo"), mtype("fuel")}) {
                    int r = check_fire_at_action(actor, firer, target, m);
                    ++checks;
                    passed += r == H_ACTION_OK;
                    EXPECT_TRUE(before == snapshot())
                        << "fire-at " << unit_desig(actor) << " " << unit_desig(firer) << " "
                        << unit_desig(target) << " " << m;
                }
                int r = check_capture_action(actor, firer, target);
                ++capture_checks;
                capture_passed += r == H_ACTION_OK;
                EXPECT_TRUE(before == snapshot())
                    << "capture " << unit_desig(actor) << " " << unit_desig(firer) << " "
                    << unit_desig(target);
            }
            // Placed after the target loop, so a firer without a position still goes through the
            // fire-at and capture checks and misses only the cell window.
            if (firer->x < 0)
                continue;
            // Nine by nine cells with two checks each add 162 to the count for each pair.
            for (int y = firer->y - 4; y <= firer->y + 4; ++y) {
                for (int x = firer->x - 4; x <= firer->x + 4; ++x) {
                    int r = check_fire_into_action(actor, firer, x, y, 0, -1);
                    ++checks;
                    passed += r == H_ACTION_OK;
                    r = check_detonate_action(actor, firer, x, y, 0);
                    ++checks;
                    passed += r == H_ACTION_OK;
                    // One comparison serves both checks above, which is why the message names the
                    // two together.
                    EXPECT_TRUE(before == snapshot())
                        << "fire-into/detonate " << unit_desig(actor) << " " << unit_desig(firer)
                        << " " << x << "," << y;
                }
            }
        }
    }
    EXPECT_GT(passed, 0);
    EXPECT_LT(passed, checks);
    EXPECT_GT(capture_passed, 0);
    EXPECT_LT(capture_passed, capture_checks);
    EXPECT_TRUE(before == snapshot());
}

}  // namespace
}  // namespace movetest
