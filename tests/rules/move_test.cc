// The move action: its check in the order of its tests, the do step for
// every kind of step (altitude, leaving a transport, leaving the world,
// vanishing, wrecking, connections, walks of several cells), the acp it
// takes, and the shared movement rules: speed, step costs, relocation with
// its side effects in order, border steps, connections and detonation on
// approach.
#include <functional>

#include "tests/rules/rules_fixture.h"

namespace movetest {
namespace {

// Most tests here are tables whose rows rewrite unit types and rule tables in place, so each row
// needs a fresh module. The fixture adds that restart to what RulesTest provides.
class MoveTest : public RulesTest {
  protected:
    // Starts the engine over in the middle of a test. The list of sides is emptied between the
    // reset and the load because its pointers belong to the world being thrown away. For the same
    // reason a unit pointer must be looked up again after each reload, as the loops below do.
    void reload(const char *module = "base")
    {
        reset_engine();
        sides.clear();
        load(module);
    }
};

// ---- Check ----

TEST_F(MoveTest, CheckRefusesInTheOrderOfItsTests)
{
    // One row is a change to the freshly loaded world, a destination and the expected result code.
    // The setup receives the fixture as an argument because the table is built once, outside any
    // row, while the setup has to run after that row's reload.
    struct Case {
        const char *what;
        std::function<void(MoveTest &)> setup;
        int x, y, z;
        int want;
    };
    // The rows follow the order in which the check applies its tests, so a row shows both that its
    // condition refuses and that the earlier conditions let the move through. The result 36 means
    // that the move may be made; the other numbers are the refusals.
    const Case cases[] = {
        {"acting unit dead", [](MoveTest &) { unit("red-infantry")->hp = 0; }, 3, 4, 0, 37},
        {"outside the area", [](MoveTest &) {}, 2, 9, 0, 37},
        {"no acp to move",
         [](MoveTest &) { utypes[utype("infantry")].acp_to_move = 0; }, 2, 4, 0, 38},
        {"acp to move beyond acp-max and acp-min",
         [](MoveTest &) { utypes[utype("infantry")].acp_to_move = 9; }, 2, 4, 0, 38},
        {"acp to move payable only from acp-max",
         [](MoveTest &) { utypes[utype("infantry")].acp_to_move = 8; }, 2, 4, 0, 40},
        {"one point short of the debt limit",
         [](MoveTest &) { set_acp(unit("red-infantry"), -1); }, 2, 4, 0, 36},
        {"at the debt limit", [](MoveTest &) { set_acp(unit("red-infantry"), -2); }, 2, 4, 0, 40},
        {"material to act missing",
         [](MoveTest &) { pelko_test::set_table("material-to-act", utype("infantry"), mtype("fuel"), 1); },
         2, 4, 0, 41},
        {"outer ring without mp to leave the world", [](MoveTest &) {}, 1, 3, 0, 48},
        {"outer ring with mp to leave the world",
         [](MoveTest &) { utypes[utype("infantry")].mp_to_leave_world = 0; }, 1, 3, 0, 36},
        {"two cells off a border", [](MoveTest &) {}, 4, 3, 0, 43},
        {"two cells with move-range 2",
         [](MoveTest &) { utypes[utype("infantry")].move_range = 2; }, 4, 3, 0, 36},
        {"altitude above 0", [](MoveTest &) {}, 2, 4, 1, 43},
        {"untrusted unit in the destination",
         [](MoveTest &t) { t.place(t.utype("infantry"), t.sides[3], 2, 4); }, 2, 4, 0, 47},
        {"trusted unit in the destination",
         [](MoveTest &t) { t.place(t.utype("infantry"), t.sides[2], 2, 4); }, 2, 4, 0, 36},
        {"speed 0", [](MoveTest &) { utypes[utype("infantry")].speed = 0; }, 2, 4, 0, 38},
        {"cost beyond the largest range",
         [](MoveTest &) { pelko_test::set_table("mp-to-enter-terrain", utype("infantry"), ttype("plains"), 9); },
         2, 4, 0, 38},
        {"cost within the range in debt",
         [](MoveTest &) { pelko_test::set_table("mp-to-enter-terrain", utype("infantry"), ttype("plains"), 8); },
         2, 4, 0, 46},
        {"cost within points left and acp-min",
         [](MoveTest &) {
             // The infantry starts with 4 acp and may go down to -2, so at speed 100 it can spend
             // (4 + 2) x 100 / 100 = 6 mp. A cost of 6 just fits, while the cost of 8 in the row
             // above is refused with 46.
             pelko_test::set_table("mp-to-enter-terrain", utype("infantry"), ttype("plains"), 6);
         },
         2, 4, 0, 36},
        {"less than one mp at low speed",
         [](MoveTest &) {
             // With no debt allowed and 1 point left, the unit has 1 x 50 / 100 mp, which rounds
             // down to 0 and cannot pay for a step of 1 mp.
             utypes[utype("infantry")].acp_min = 0;
             utypes[utype("infantry")].speed = 50;
             set_acp(unit("red-infantry"), 1);
         },
         2, 4, 0, 46},
        {"free mp makes up the cost",
         [](MoveTest &) {
             // The 6 mp the points are worth and these 2 free ones make exactly the 8 that the
             // step costs. The same cost without free mp gave 46 above.
             utypes[utype("infantry")].free_mp = 2;
             pelko_test::set_table("mp-to-enter-terrain", utype("infantry"), ttype("plains"), 8);
         },
         2, 4, 0, 36},
        {"destination full",
         [](MoveTest &) { pelko_test::set_table("unit-size-in-terrain", utype("infantry"), ttype("plains"), 99); },
         2, 4, 0, 49},
        {"material to move missing",
         [](MoveTest &) { pelko_test::set_table("material-to-move", utype("infantry"), mtype("ammo"), 6); },
         2, 4, 0, 41},
        {"plain step", [](MoveTest &) {}, 2, 4, 0, 36},
    };
    for (const Case &c : cases) {
        reload();
        c.setup(*this);
        // The unit is looked up after the setup has run, and its points are noted then, because
        // several setups change them. The comparison after the check shows that checking a move
        // takes no points, whatever the result.
        a_unit *inf = unit("red-infantry");
        int before = acp(inf);
        EXPECT_EQ(check_move_action(inf, inf, c.x, c.y, c.z), c.want) << c.what;
        EXPECT_EQ(acp(inf), before) << c.what;
    }
}

// The acting unit and the moved unit are tested separately: a living actor does not make up for a
// moved unit with 0 hp. Writing hp directly leaves the tank standing in its cell, so restoring the
// value is enough for the same call to pass.
TEST_F(MoveTest, CheckOfAMovedUnitNeedsBothInPlay)
{
    load();
    a_unit *ship = unit("red-ship"), *tank = unit("red-tank");
    tank->hp = 0;
    EXPECT_EQ(check_move_action(ship, tank, 3, 4, 0), 37);
    tank->hp = 6;
    EXPECT_EQ(check_move_action(ship, tank, 3, 4, 0), 36);
    // The ship pays: the tank's fuel is what it needs to move.
    tank->supply[mtype("fuel")] = 0;
    EXPECT_EQ(check_move_action(ship, tank, 3, 4, 0), 41);
}

// During a retreat the check is not free of side effects. When the moved unit is also the acting
// one and the type it retreats from is known, "acp-for-retreat" is added to its points before they
// are tested, and the sum stays whatever the check answers. From -2, a raise of 5 gives 3 after
// one check and 8 after a second, so a caller must not check more often than it means to raise.
TEST_F(MoveTest, RetreatRaiseIsStoredEveryCheckAndSaturates)
{
    // The flag from_tank chooses between the tank type and -1, no type, as what the unit retreats
    // from; mover_acts chooses whether the infantry or the red tank is the acting unit. The field
    // want_acp is the actor's points after one check.
    struct Case {
        const char *what;
        int acp, retreat, from_tank;
        bool mover_acts;
        int x, y;
        int want_result, want_acp;
    };
    const Case cases[] = {
        {"raise lets a unit in debt move", -2, 5, 1, true, 2, 4, 36, 3},
        {"raised even when the move fails", -2, 5, 1, true, 1, 3, 48, 3},
        {"no type retreated from", -2, 5, 0, true, 2, 4, 40, -2},
        {"another unit acting", -2, 5, 1, false, 2, 4, 40, -2},
        {"raise saturates upward", 32000, 32767, 1, true, 2, 4, 36, 32767},
        {"negative raise saturates downward", -32000, -32768, 1, true, 2, 4, 40, -32768},
    };
    for (const Case &c : cases) {
        reload();
        a_unit *inf = unit("red-infantry");
        a_unit *actor = c.mover_acts ? inf : unit("red-tank");
        pelko_test::set_table("acp-for-retreat", utype("infantry"), utype("tank"), c.retreat);
        set_acp(actor, c.acp);
        // These two globals switch the raise on. They are put back at the end of the row so that a
        // later check outside a retreat does not raise points as well.
        retreating = 1;
        retreating_from = c.from_tank ? utype("tank") : -1;
        EXPECT_EQ(check_move_action(actor, inf, c.x, c.y, 0), c.want_result) << c.what;
        EXPECT_EQ(acp(actor), c.want_acp) << c.what;
        if (c.from_tank && c.mover_acts) {
            // Each check raises again.
            check_move_action(actor, inf, c.x, c.y, 0);
            // Clamping the whole sum once gives the same value as saturating after each raise,
            // because both raises have the same sign. For 32000 raised twice by 32767 the sum is
            // 97534, which becomes 32767.
            int64_t twice = int64_t{c.acp} + 2 * int64_t{c.retreat};
            EXPECT_EQ(acp(actor), std::clamp<int64_t>(twice, -32768, 32767)) << c.what;
        }
        retreating = 0;
        retreating_from = -1;
    }
}

// ---- Do ----

TEST_F(MoveTest, AltitudeChangeCostsTheMoveMinimum)
{
    load();
    a_unit *inf = unit("red-infantry");
    // A change of altitude within the cell is 1 mp, which would be 1 acp at speed 100. Raising the
    // minimum to 3 makes the two prices differ, and the 1 point left of 4 shows that the minimum
    // is what was charged.
    utypes[inf->type].acp_to_move = 3;
    inf->z = 4;
    EXPECT_EQ(do_move_action(inf, inf, 2, 3, 0), 45);
    EXPECT_EQ(inf->z, 0);
    EXPECT_EQ(acp(inf), 4 - 3);
    EXPECT_EQ(inf->act->actualmoves, 1);
    EXPECT_EQ(inf->x, 2);
}

// Moving to the cell one already stands in means getting out of the transport there. The unit must
// end without a transport and also be linked into the cell's stack, so the test walks that list as
// well.
TEST_F(MoveTest, LeavingATransportIntoItsOwnCell)
{
    load();
    a_unit *base = unit("red-base");
    a_unit *inf = place(utype("infantry"), sides[1], 8, 4);
    // The new unit was placed in a cell, so it has to be taken out of that stack before it can be
    // put aboard the base.
    leave_cell(inf);
    enter_transport(inf, base);
    ASSERT_EQ(inf->transport, base);
    EXPECT_EQ(check_move_action(inf, inf, base->x, base->y, 0), 36);
    EXPECT_EQ(do_move_action(inf, inf, base->x, base->y, 0), 45);
    EXPECT_EQ(inf->transport, nullptr);
    EXPECT_EQ(inf->x, base->x);
    bool in_stack = false;
    for (a_unit *u = unit_at(base->x, base->y); u != nullptr; u = u->nexthere)
        in_stack = in_stack || u == inf;
    EXPECT_TRUE(in_stack);
    EXPECT_EQ(acp(inf), 4 - 1);
    // A sailor leaving the ship at sea vanishes; the result is still done.
    show(sides[1]);
    a_unit *sailor = unit("red-sailor");
    // The handle is taken while the sailor is alive, since the notice has to be compared after the
    // unit is gone.
    std::string handle = unit_handle(sailor->side, sailor);
    // Walking into the sea from a neighbouring cell gives 50 in StepsThatEndTheUnit. Stepping off
    // a transport within the same cell gives 45 although the sailor is lost, so the result code
    // alone does not tell whether the unit lives.
    EXPECT_EQ(do_move_action(sailor, sailor, 6, 3, 0), 45);
    EXPECT_FALSE(alive(sailor));
    ASSERT_EQ(notice_texts().size(), 1u);
    EXPECT_EQ(notice_texts()[0], std::string(1, (char)toupper(handle[0])) + handle.substr(1)
                                     + " vanishes into the sea!");
}

// Leaving the world is a completed move, 45, although the unit is gone. Vanishing and wrecking
// give 50, even where the unit lives on as its wrecked type, so 50 does not prove the unit dead.
TEST_F(MoveTest, StepsThatEndTheUnit)
{
    // The expected type and position are compared just for units that survive; rows with a dead
    // unit fill them with an empty name and -1. A null notice means that no notice at all may
    // appear.
    struct Case {
        const char *what;
        std::function<void(MoveTest &)> setup;
        const char *mover;
        int from_x, from_y, x, y;
        int want_result;
        bool want_alive;
        const char *want_type;
        int want_x, want_y;
        const char *notice;
        bool warned;
    };
    // The two wreck rows differ in where the wreck ends up. Normally it lies in the swamp cell (5,
    // 3) that was entered; if the wreck would itself vanish on swamp, the tank is wrecked at (5,
    // 4), where it started. A wrecked type outside the unit types leaves nothing behind and the
    // unit dies.
    const Case cases[] = {
        {"leaves the world", [](MoveTest &) { utypes[utype("infantry")].mp_to_leave_world = 0; },
         "infantry", 2, 3, 1, 3, 45, false, "", -1, -1, " leaves the area!", false},
        {"vanishes at sea", [](MoveTest &) {}, "infantry", 6, 4, 6, 3, 50, false, "", -1, -1,
         " vanishes into the sea!", false},
        {"wrecks without a wrecked type",
         [](MoveTest &) { pelko_test::set_table("wrecks-on", utype("infantry"), ttype("swamp"), 1); },
         "infantry", 5, 4, 5, 3, 50, false, "", -1, -1, " wrecks in the swamp!", false},
        {"wrecks into its wrecked type in the cell", [](MoveTest &) {}, "tank", 5, 4, 5, 3, 50, true,
         "wreck", 5, 3, " wrecks in the swamp!", false},
        {"wrecked type vanishes there: wrecked where it stands",
         [](MoveTest &) { pelko_test::set_table("vanishes-on", utype("wreck"), ttype("swamp"), 1); },
         "tank", 5, 4, 5, 3, 50, true, "wreck", 5, 4, " wrecks in the swamp!", false},
        {"wrecked type that is no type",
         [](MoveTest &) { utypes[utype("tank")].wrecked_type = 77; }, "tank", 5, 4, 5, 3, 50, false,
         "", -1, -1, " wrecks in the swamp!", true},
        {"road into the swamp saves it", [](MoveTest &) {}, "tank", 4, 3, 5, 3, 45, true, "tank", 5,
         3, nullptr, false},
    };
    for (const Case &c : cases) {
        reload();
        c.setup(*this);
        show(sides[1]);
        a_unit *u = place(utype(c.mover), sides[1], c.from_x, c.from_y);
        // The notice names the unit as it was before the step, so the handle must be made before
        // the move kills it or turns it into another type. Its first letter is raised because the
        // notice begins a sentence with it.
        std::string handle = unit_handle(u->side, u);
        handle[0] = (char)toupper(handle[0]);
        int result = do_move_action(u, u, c.x, c.y, 0);
        EXPECT_EQ(result, c.want_result) << c.what;
        EXPECT_EQ(alive(u), c.want_alive) << c.what;
        if (c.want_alive) {
            EXPECT_EQ(u->type, utype(c.want_type)) << c.what;
            EXPECT_EQ(u->x, c.want_x) << c.what;
            EXPECT_EQ(u->y, c.want_y) << c.what;
        }
        if (c.notice != nullptr) {
            ASSERT_FALSE(notice_texts().empty()) << c.what;
            EXPECT_EQ(notice_texts()[0], handle + c.notice) << c.what;
        } else {
            EXPECT_EQ(notice_texts(), std::vector<std::string>{}) << c.what;
        }
        bool warned = false;
        // The list is searched for this one text instead of being compared whole, so other
        // warnings do not fail the row.
        for (const std::string &w : warning_texts())
            warned = warned || w == "wrecked-type of tank is 77, not a unit type; taken as none";
        EXPECT_EQ(warned, c.warned) << c.what;
    }
}

// A tank entering the swamp at (5, 3) from (5, 4) is wrecked, but along the road from (4, 3) it
// arrives whole. This test is about the price of such a step: it follows the road, not the two
// terrains.
TEST_F(MoveTest, SavingRoadCostsItsPath)
{
    load();
    a_unit *tank = place(utype("tank"), sides[1], 4, 3);
    // Hills to swamp cost 1 + 3 plainly; the road's path costs 0, floored
    // to 1 mp: 1 x 100 / 150 is 0 acp, raised to "acp-to-move".
    EXPECT_EQ(total_move_cost(tank->type, -1, 4, 3, 0, 5, 3, 0), 1);
    EXPECT_EQ(do_move_action(tank, tank, 5, 3, 0), 45);
    EXPECT_EQ(acp(tank), 6 - 1);
    // Back along the road with "acp-to-move" 0: still at least 1 acp.
    utypes[tank->type].acp_to_move = 0;
    EXPECT_EQ(do_move_action(tank, tank, 4, 3, 0), 45);
    EXPECT_EQ(acp(tank), 5 - 1);
}

// The price of a single step is its mp times 100 divided by the speed, here 2 x 100 / 40 = 5 acp.
// The low speed keeps the result well above the minimum of 1, which would otherwise hide the
// formula.
TEST_F(MoveTest, SingleStepChargesMpTimes100OverSpeed)
{
    load();
    int inf = utype("infantry");
    utypes[inf].speed = 40;
    // Into hills: 2 mp at speed 40 = 5 acp.
    ASSERT_EQ(total_move_cost(inf, -1, 4, 2, 0, 4, 3, 0), 2);
    a_unit *mover = place(inf, sides[1], 4, 2);
    set_acp(mover, 6);
    EXPECT_EQ(do_move_action(mover, mover, 4, 3, 0), 45);
    EXPECT_EQ(acp(mover), 6 - 5);
    EXPECT_EQ(mover->act->actualmoves, 1);
    // Another unit pays; the mover's own points stay.  Out of the hills:
    // 2 mp at the mover's speed of 40.
    a_unit *ship = unit("red-ship");
    // The speed comes from the unit that moves and the points from the unit that acts. At the
    // ship's own speed of 110 the 2 mp would cost 1 acp, so the 5 points it pays prove that the
    // infantry's speed was used. The move is counted for the infantry.
    EXPECT_EQ(do_move_action(ship, mover, 4, 4, 0), 45);
    EXPECT_EQ(acp(ship), 6 - 5);
    EXPECT_EQ(acp(mover), 1);
    EXPECT_EQ(mover->act->actualmoves, 2);
}

// A walk is dearer than the sum of its steps: after each step the mp used so far are charged
// again, in hundredths of an acp. Fuel, in contrast, is taken once per step.
TEST_F(MoveTest, WalkAddsTheRunningTotalEachStep)
{
    load();
    int tank_t = utype("tank");
    set_terrain_at(5, 2, ttype("hills"));
    a_unit *tank = place(tank_t, sides[1], 3, 2);
    tank->supply[mtype("fuel")] = 10;
    // The points are set well above the price of the walk, so that the lower bound on acp cannot
    // cut the charge and hide part of it.
    set_acp(tank, 20);
    int steps[4];
    // The steps east: plains, into hills, out of hills, plains.
    int xs[5] = {3, 4, 5, 6, 7};
    for (int i = 0; i < 4; ++i)
        steps[i] = total_move_cost(tank_t, -1, xs[i], 2, 0, xs[i + 1], 2, 0);
    EXPECT_EQ(steps[1], 2);
    EXPECT_EQ(steps[2], 2);
    // With steps of 1, 2, 2 and 1 mp the running total is 1, 3, 5 and 6, and at speed 150 the
    // charges are 66, 200, 333 and 400 hundredths. They add up to 999, so 9 acp are taken. Each
    // charge is rounded down before it is added; rounding just once at the end would give 1000 and
    // cost 10.
    int64_t running = 0, sum = 0;
    for (int s : steps) {
        running += s;
        sum += running * 10000 / u_speed(tank_t);
    }
    EXPECT_EQ(do_move_action(tank, tank, 7, 2, 0), 45);
    EXPECT_EQ(tank->x, 7);
    EXPECT_EQ(tank->y, 2);
    EXPECT_EQ(acp(tank), 20 - sum / 100);
    EXPECT_EQ(tank->act->actualmoves, 4);
    EXPECT_EQ(tank->supply[mtype("fuel")], 10 - 4);
}

// A walk that is blocked on the way still counts as done. The tank stops at (4, 2), three cells
// short of its goal, with the result 45, so a caller has to look at the position to learn how far
// the unit came.
TEST_F(MoveTest, WalkStopsWhereNoDirectionTakesTheUnit)
{
    load();
    int tank_t = utype("tank");
    int hills = ttype("hills");
    set_terrain_at(5, 2, hills);
    // A size of 99 leaves no room for a tank in any hills cell, which turns (5, 2) into an
    // obstacle. The assertion below makes sure the obstacle is real before the walk relies on it.
    pelko_test::set_table("unit-size-in-terrain", tank_t, hills, 99);
    a_unit *tank = place(tank_t, sides[1], 3, 2);
    ASSERT_FALSE(type_can_occupy_cell(tank_t, 5, 2));
    EXPECT_EQ(do_move_action(tank, tank, 7, 2, 0), 45);
    EXPECT_EQ(tank->x, 4);
    EXPECT_EQ(tank->act->actualmoves, 1);
    // One step of 1 mp at speed 150: 66 hundredths, 0 acp, raised to 1.
    EXPECT_EQ(acp(tank), 6 - 1);
    // A walk toward a cell beyond the interior stops at the last interior
    // cell it can reach.
    a_unit *inf = place(utype("infantry"), sides[1], 3, 5);
    EXPECT_EQ(do_move_action(inf, inf, 0, 5, 0), 45);
    EXPECT_TRUE(alive(inf));
    EXPECT_TRUE(inside_area(inf->x, inf->y));
}

TEST_F(MoveTest, WalkThatKillsTheUnitIsUnitGone)
{
    load();
    int inf = utype("infantry");
    // While detonations on approach are possible, every step commits the
    // pending damage at the walker's cell: fatal here on the first step.
    pelko_test::set_table("detonate-on-approach-range", utype("tank"), inf, 1);
    // The largest approach range is worked out from the table, so this has to follow the change to
    // the table; without it the walk would not know that detonations are possible.
    calculate_globals();
    a_unit *walker = place(inf, sides[1], 3, 2);
    // The field hp2 holds the hit points the unit will have once pending damage is committed,
    // while hp is what it has now. With 0 here the unit is still alive when the walk begins and
    // dies at the first commit.
    walker->hp2 = 0;
    a_unit *ship = unit("red-ship");
    EXPECT_EQ(do_move_action(ship, walker, 7, 2, 0), 50);
    EXPECT_FALSE(alive(walker));
    // A dead unit is off the map, which shows as column -1. The walk must notice this after its
    // first step and not go on towards (7, 2).
    EXPECT_EQ(walker->x, -1);
    // The ship pays for the one step: a unit that dies on the way costs
    // 1 mp, at speed 100 one acp.
    EXPECT_EQ(acp(ship), 6 - 1);
    // A unit dead by its own walk pays nothing.
    a_unit *other = place(inf, sides[1], 3, 2);
    other->hp2 = 0;
    EXPECT_EQ(do_move_action(other, other, 7, 2, 0), 50);
    EXPECT_FALSE(alive(other));
}

// ---- Speed ----

TEST_F(MoveTest, SpeedTable)
{
    // The setup returns the unit to be measured, since rows use different ones. The expected
    // warning is null where the speed must be worked out silently.
    struct Case {
        const char *what;
        std::function<a_unit *(MoveTest &)> setup;
        int want;
        const char *warning;
    };
    const Case cases[] = {
        {"plain speed", [](MoveTest &) { return unit("red-tank"); }, 150, nullptr},
        {"occupant adds", [](MoveTest &) { return unit("red-ship"); }, 110, nullptr},
        {"incomplete occupant adds nothing",
         [](MoveTest &) {
             // The ship's 110 in the row above is its own 100 and 10 from the sailor. Setting the
             // sailor's cp below the completeness of its type removes those 10.
             a_unit *ship = unit("red-ship");
             unit("red-sailor")->cp = 0;
             completenesses[utype("infantry")] = 1;
             return ship;
         },
         100, nullptr},
        {"occupant multiplies after adding",
         [](MoveTest &t) {
             // The order of the two occupant rules matters: adding first gives (100 + 10) x 150 /
             // 100 = 165, while multiplying first would give 160.
             a_unit *ship = unit("red-ship");
             a_unit *tank = t.place(t.utype("tank"), t.sides[1], 6, 4);
             leave_cell(tank);
             enter_transport(tank, ship);
             return ship;
         },
         110 * 150 / 100, nullptr},
        {"damage list interpolates",
         [](MoveTest &) {
             // The damage list gives 50 at 1 hp and 100 at 4, so 2 hp lie one third of the way
             // between them: 50 + 50 / 3 = 66 after rounding down.
             a_unit *inf = unit("red-infantry");
             inf->hp = 2;
             return inf;
         },
         50 + (2 - 1) * 50 / 3, nullptr},
        {"damage list replaces the speed",
         [](MoveTest &) {
             // The base speed of 300 is there to tell replacing from scaling. With hp-max raised
             // to 5, a unit at 4 hp is damaged, and the list's entry for 4 is the speed itself,
             // not a percentage of 300.
             utypes[utype("infantry")].speed = 300;
             a_unit *inf = unit("red-infantry");
             inf->hp = 4;
             inf->hp2 = 4;
             utypes[utype("infantry")].hp_max = 5;
             return inf;
         },
         100, nullptr},
        {"hp outside the damage list",
         [](MoveTest &t) {
             // This list begins at 2 hp, so 1 hp has no value in it. The result is a flat 100 with
             // a warning, not the type's speed of 300.
             utypes[utype("infantry")].speed = 300;
             utypes[utype("infantry")].speed_damage_effect =
                 read_form_from_string("((2 50) (4 100))", nullptr, nullptr,
                                       static_cast<const char **>(nullptr));
             a_unit *inf = unit("red-infantry");
             inf->hp = 1;
             (void)t;
             return inf;
         },
         100, "cannot get damaged value for infantry at hp 1, using 100"},
        {"speed-min", [](MoveTest &) {
             utypes[utype("tank")].speed_min = 200;
             return unit("red-tank");
         }, 200, nullptr},
        {"speed-max", [](MoveTest &) {
             utypes[utype("tank")].speed_max = 90;
             return unit("red-tank");
         }, 90, nullptr},
        {"dead unit", [](MoveTest &) {
             a_unit *tank = unit("red-tank");
             tank->hp = 0;
             return tank;
         }, 0, nullptr},
    };
    for (const Case &c : cases) {
        reload();
        a_unit *u = c.setup(*this);
        // Clearing after the setup keeps reports made while the row was being prepared out of the
        // comparison.
        headless::clear();
        EXPECT_EQ(unit_speed(u, u->x + 1, u->y), c.want) << c.what;
        std::vector<std::string> want;
        if (c.warning != nullptr)
            want.push_back(c.warning);
        EXPECT_EQ(warning_texts(), want) << c.what;
        // The warning comes on every call.
        if (c.warning != nullptr) {
            unit_speed(u, u->x + 1, u->y);
            EXPECT_EQ(warning_texts().size(), 2u) << c.what;
        }
    }
}

// The wind effect is looked up by the angle between the step and the wind, from 0 for wind along
// the step to 3 for wind against it. The percentage is worked out once for the cell left and once
// for the cell entered, and the two are averaged: 100 and 50 give 75.
TEST_F(MoveTest, WindKeysAndValues)
{
    // A list entry pairs a key with a value. The key is an angle, a list of angles or a symbol
    // that fits any angle; the value is a percentage or a list by force, interpolated between its
    // points, so that force 2 between 100 at 0 and 200 at 4 gives 150. Where nothing fits, 10000
    // percent is used.
    struct Case {
        const char *what;
        const char *list;
        int from_wind_dir, from_force, to_wind_dir, to_force;
        int want;
        const char *warning;
    };
    // The ship steps east (direction 1).
    const Case cases[] = {
        {"number key, value by force", "((0 ((0 100) (4 200))))", 1, 2, 1, 2, 150, nullptr},
        {"number key, plain value", "((0 120))", 1, 0, 1, 7, 120, nullptr},
        {"list key holds the angle", "((0 100) ((1 2) 80))", 2, 1, 0, 1, 80, nullptr},
        {"symbol key takes any angle", "((0 100) (other 30))", 4, 0, 4, 0, 30, nullptr},
        {"opposite wind", "((0 100) ((1 2) 80) (3 50))", 4, 3, 4, 3, 50, nullptr},
        {"start and destination averaged", "((0 100) (3 50))", 1, 0, 4, 0, 75, nullptr},
        {"no entry matches: 10000 percent", "((0 100))", 4, 0, 4, 0, 10000, nullptr},
        {"first matching entry wins", "((other 40) (0 100))", 1, 0, 1, 0, 40, nullptr},
        {"no value at that force", "((0 ((0 100) (4 200))))", 1, 9, 1, 0, (10000 + 100) / 2,
         "no value for wind angle=0 force=9"},
    };
    for (const Case &c : cases) {
        reload();
        allocate_area_winds();
        // A new ship is used instead of the module's red ship, whose sailor would add 10. Its
        // speed without wind is 100, so the expected speeds can be read directly as percentages.
        a_unit *ship = place(utype("ship"), sides[1], 7, 3);
        utypes[ship->type].speed_wind_effect =
            read_form_from_string(c.list, nullptr, nullptr, static_cast<const char **>(nullptr));
        set_raw_wind_at(7, 3, force_dir_to_wind(c.from_force, c.from_wind_dir));
        set_raw_wind_at(8, 3, force_dir_to_wind(c.to_force, c.to_wind_dir));
        headless::clear();
        EXPECT_EQ(unit_speed(ship, 8, 3), c.want) << c.what;
        std::vector<std::string> want;
        if (c.warning != nullptr)
            want.push_back(c.warning);
        EXPECT_EQ(warning_texts(), want) << c.what;
        // Every call warns again.
        EXPECT_EQ(unit_speed(ship, 8, 3), c.want) << c.what;
        EXPECT_EQ(warning_texts().size(), 2 * want.size()) << c.what;
    }
}

// Occupant multipliers must be applied as one fraction and rounded once at the end. With two
// infantry, 3 x 199 x 199 / 10000 is 11, whereas rounding after each factor would give 5 and then
// 9.
TEST_F(MoveTest, OccupantMultipliersAreExactPast64Bits)
{
    load();
    int base_t = utype("base"), inf_t = utype("infantry");
    a_unit *base = unit("red-base");
    // Room for ten infantry is needed, because fewer factors of 199 would not carry the numerator
    // past 64 bits.
    utypes[base_t].capacity = 20;
    pelko_test::set_table("unit-capacity-x", base_t, inf_t, 10);
    // The tiny base speed keeps the final value, 3 x 1.99 to the tenth power or about 2921, below
    // the upper bound of 32767. A wrong product therefore cannot be hidden by that bound.
    utypes[base_t].speed = 3;
    pelko_test::set_table("occupant-multiplies-speed", base_t, inf_t, 199);
    unsigned __int128 numerator = 3, denominator = 1;
    std::vector<int> wants;
    for (int n = 1; n <= 10; ++n) {
        a_unit *inf = place(inf_t, sides[1], 8, 4);
        leave_cell(inf);
        enter_transport(inf, base);
        ASSERT_EQ(inf->transport, base);
        numerator *= 199;
        denominator *= 100;
        int64_t exact = static_cast<int64_t>(numerator / denominator);
        EXPECT_EQ(unit_speed(base, 10, 5), std::min<int64_t>(exact, 32767)) << n;
    }
    // Ten factors pass 64 bits; the exact value is well below the bound.
    EXPECT_GT(numerator, (unsigned __int128)UINT64_MAX);
    EXPECT_LT(numerator / denominator, 32767u);
    // A factor of 0 stops everything.
    a_unit *tank = place(utype("tank"), sides[1], 8, 4);
    leave_cell(tank);
    enter_transport(tank, base);
    pelko_test::set_table("occupant-multiplies-speed", base_t, utype("tank"), 0);
    EXPECT_EQ(unit_speed(base, 10, 5), 0);
}

// ---- Step costs ----

TEST_F(MoveTest, StepCostTable)
{
    load();
    int inf = utype("infantry"), tank = utype("tank"), ship = utype("ship");
    set_aux_terrain_at(9, 3, ttype("snow"), 1);
    // The field ut is the type of the transport being left, with -1 for a unit that stands in the
    // cell by itself.
    struct Case {
        const char *what;
        int u, ut, x1, y1, z1, x2, y2, z2;
        int want;
    };
    // The cost of a step to a neighbouring cell is the sum of leaving the transport, leaving the
    // terrain and its snow, crossing the border, and entering the new terrain and its snow. A
    // usable road replaces that sum, and a step of two or more cells costs just its distance. A
    // change of place or altitude costs at least 1.
    const Case cases[] = {
        {"same cell, same altitude", inf, -1, 2, 3, 0, 2, 3, 0, 0},
        {"same cell, other altitude", inf, -1, 2, 3, 0, 2, 3, 2, 1},
        {"three cells: the distance", inf, -1, 2, 3, 0, 5, 3, 0, 3},
        {"two cells: the distance", inf, -1, 2, 3, 0, 4, 3, 0, 2},
        {"plains to plains", inf, -1, 2, 3, 0, 2, 4, 0, 1},
        {"into hills", inf, -1, 3, 3, 0, 4, 3, 0, 2},
        {"out of hills: leave 1, enter 1", inf, -1, 4, 3, 0, 4, 4, 0, 2},
        {"into snow: plains 1, snow 1", inf, -1, 3, 3, 0, 3, 4, 0, 2},
        {"out of snow: snow 1, plains 1", inf, -1, 3, 4, 0, 4, 4, 0, 2},
        {"across the river out of snow: 1 + 2 + 1", inf, -1, 9, 3, 0, 8, 4, 0, 4},
        {"beside the river: 1 + 1", inf, -1, 9, 3, 0, 9, 4, 0, 2},
        {"road replaces hills to swamp", inf, -1, 4, 3, 0, 5, 3, 0, 1},
        {"road back", inf, -1, 5, 3, 0, 4, 3, 0, 1},
        {"no road for a type that cannot traverse it", ship, -1, 4, 3, 0, 5, 3, 0, 1 + 99},
        {"outer ring without mp to leave: 1 - 1, floored", inf, -1, 2, 3, 0, 1, 3, 0, 1},
        {"leaving the ship, ferry 2: leave 1, enter 1", inf, ship, 9, 3, 0, 8, 4, 0, 2},
        {"leaving the ship, ferry 1: leave 1, river 2, enter 1", tank, ship, 9, 3, 0, 8, 4, 0, 4},
    };
    for (const Case &c : cases)
        EXPECT_EQ(total_move_cost(c.u, c.ut, c.x1, c.y1, c.z1, c.x2, c.y2, c.z2), c.want)
            << c.what;
    // Leaving the world with mp to leave it, and the floor of 1.
    utypes[inf].mp_to_leave_world = 5;
    EXPECT_EQ(total_move_cost(inf, -1, 2, 3, 0, 1, 3, 0), 1 + 5);
    // Entering at -3 would make the whole step negative, and the floor raises it to 1 so that no
    // step gives points back.
    pelko_test::set_table("mp-to-enter-terrain", tank, ttype("plains"), -3);
    EXPECT_EQ(total_move_cost(tank, -1, 2, 3, 0, 2, 4, 0), 1);
}

// A unit too slow for any step still moves within its own cell: the want
// of movement points refuses only a move elsewhere.
TEST_F(MoveTest, AMoveThatStaysInItsCellNeedsNoMovementPoints)
{
    load();
    a_unit *inf = unit("red-infantry");
    const int x = inf->x, y = inf->y;
    // (1 point - acp-min -2) x 30% = 0 movement points.
    utypes[inf->type].speed = 30;
    set_acp(inf, 1);
    EXPECT_EQ(check_move_action(inf, inf, x, y, 0), H_ACTION_OK);
    EXPECT_EQ(check_move_action(inf, inf, x, y + 1, 0), H_INSUFFICIENT_MP);
    // One point more gives (2 + 2) x 30 / 100 = 1 mp after rounding down, just enough for the
    // plain step that was refused above.
    set_acp(inf, 2);
    EXPECT_EQ(check_move_action(inf, inf, x, y + 1, 0), H_ACTION_OK);
}

// Each "ferry-on-departure" level spares the unit one more part of the cost of going ashore. The
// cells are chosen so that every part costs something, which makes the four levels give four
// different sums.
TEST_F(MoveTest, StepCostOverFerryLevels)
{
    load();
    int inf = utype("infantry"), ship = utype("ship");
    int snow = ttype("snow");
    // From a snowy plain across the river onto hills, leaving the ship.
    set_aux_terrain_at(9, 3, snow, 1);
    set_terrain_at(8, 4, ttype("hills"));
    int leave_unit = uu_mp_to_leave(inf, ship);
    int leave_here = ut_mp_to_leave(inf, ttype("plains")) + ut_mp_to_leave(inf, snow);
    int border = ut_mp_to_enter(inf, ttype("river"));
    int enter_there = ut_mp_to_enter(inf, ttype("hills"));
    // These assertions pin the module's values. If one of the parts were 0, two neighbouring ferry
    // levels would cost the same and the loop could not tell them apart.
    ASSERT_EQ(leave_unit, 1);
    ASSERT_EQ(leave_here, 1);
    ASSERT_EQ(border, 2);
    ASSERT_EQ(enter_there, 2);
    // The four sums are 6, 5, 3 and 1: level 0 pays for everything, level 1 skips leaving the
    // terrain, level 2 also the river, and level 3 also entering the hills. Leaving the ship
    // itself is paid at all four levels.
    const int wants[4] = {leave_unit + leave_here + border + enter_there,
                          leave_unit + border + enter_there, leave_unit + enter_there, leave_unit};
    for (int ferry = 0; ferry <= 3; ++ferry) {
        pelko_test::set_table("ferry-on-departure", ship, inf, ferry);
        EXPECT_EQ(total_move_cost(inf, ship, 9, 3, 0, 8, 4, 0), wants[ferry]) << ferry;
    }
    // A road replaces the whole cost, leaving the ship included.
    set_connection_at(9, 3, 5, ttype("road"), 1);
    for (int ferry = 0; ferry <= 3; ++ferry) {
        pelko_test::set_table("ferry-on-departure", ship, inf, ferry);
        EXPECT_EQ(total_move_cost(inf, ship, 9, 3, 0, 8, 4, 0), 1) << ferry;
    }
}

// ---- Borders and connections ----

TEST_F(MoveTest, StepAlongBorderOverTheSixOffsets)
{
    load();
    int inf = utype("infantry"), tank = utype("tank"), river = ttype("river");
    struct Offset {
        int dx, dy, dir;
    };
    // These are the six cells two steps away that lie at the far end of a border starting at a
    // corner of the centre cell. The field dir names the neighbour of the centre from which that
    // border is set.
    const Offset offsets[] = {{1, 1, 1}, {1, -2, 3}, {2, -1, 2}, {-1, -1, 4}, {-2, 1, 5}, {-1, 2, 0}};
    const int cx = 5, cy = 4;
    // Clear the fixture's river first.
    set_border_at(9, 3, 5, river, 0);
    for (const Offset &o : offsets) {
        // For the offset (1, 1) the neighbour in direction 1 is (6, 4), and its side (1 + 4) % 6 =
        // 5 faces (5, 5). The river between those two cells runs from the centre (5, 4) straight
        // to the target (6, 5).
        int px = cx + dirx[o.dir], py = cy + diry[o.dir];
        set_border_at(px, py, (o.dir + 4) % 6, river, 1);
        // With one river border in place all six targets are tried, so the test also catches a
        // lookup that reads the wrong border and accepts a neighbouring offset.
        for (const Offset &q : offsets) {
            bool want = q.dir == o.dir;
            EXPECT_EQ(step_along_border(inf, cx, cy, cx + q.dx, cy + q.dy) != 0, want)
                << o.dir << " " << q.dir;
            // The tank may not move along the river.
            EXPECT_EQ(step_along_border(tank, cx, cy, cx + q.dx, cy + q.dy), 0);
        }
        // Neighbours and cells three away never qualify.
        EXPECT_EQ(step_along_border(inf, cx, cy, cx + 1, cy), 0);
        EXPECT_EQ(step_along_border(inf, cx, cy, cx + 3, cy), 0);
        // The border is removed again so that the next offset starts with no river around the
        // centre.
        set_border_at(px, py, (o.dir + 4) % 6, river, 0);
    }
    // Along the fixture's river the two-cell step passes the check and is
    // one step, not a walk.
    reset_engine();
    sides.clear();
    load();
    // The river lies between (9, 3) and (8, 4), and (8, 3) and (9, 4) are the cells at its two
    // ends. The type number in inf still holds because the same module was loaded again.
    a_unit *u = place(inf, sides[1], 8, 3);
    EXPECT_EQ(check_move_action(u, u, 9, 4, 0), 36);
    EXPECT_EQ(do_move_action(u, u, 9, 4, 0), 45);
    EXPECT_EQ(u->x, 9);
    EXPECT_EQ(u->y, 4);
    EXPECT_EQ(u->act->actualmoves, 1);
    // Two cells cost their distance: 2 mp at speed 100.
    EXPECT_EQ(acp(u), 4 - 2);
}

TEST_F(MoveTest, MovingViaConnection)
{
    load();
    int inf = utype("infantry"), road = ttype("road");
    a_unit *u = place(inf, sides[1], 4, 3);
    // A connection counts just between neighbouring cells that it actually joins: (4, 4) is a
    // neighbour without the road, and (6, 3) is two cells away.
    EXPECT_EQ(can_move_via_conn(u, 5, 3), 1);
    EXPECT_EQ(can_move_via_conn(u, 4, 4), 0);
    EXPECT_EQ(can_move_via_conn(u, 6, 3), 0);
    // mp-to-traverse is not consulted.
    pelko_test::set_table("mp-to-traverse", inf, road, -1);
    EXPECT_EQ(can_move_via_conn(u, 5, 3), 1);
    pelko_test::set_table("vanishes-on", inf, road, 1);
    EXPECT_EQ(can_move_via_conn(u, 5, 3), 0);
    // The vanishing rule is switched off before the wrecking rule is switched on, so that the last
    // refusal can come from wrecking alone.
    pelko_test::set_table("vanishes-on", inf, road, 0);
    pelko_test::set_table("wrecks-on", inf, road, 1);
    EXPECT_EQ(can_move_via_conn(u, 5, 3), 0);
}

// ---- Relocation ----

TEST_F(MoveTest, MoveUnitStepsInOrder)
{
    load();
    allocate_area_control_sides();
    show(sides[1]);
    show(sides[3]);
    int inf = utype("infantry");
    // A control range of 0 means that the infantry takes control of the very cell it enters, which
    // is what changes (7, 5) from side 3 to side 1 below.
    pelko_test::set_table("control-range", inf, ttype("plains"), 0);
    pelko_test::set_table("detonate-on-approach-range", utype("tank"), inf, 1);
    calculate_globals();
    ASSERT_EQ(max_detonate_on_approach_range, 1);
    max_u_detonate_effect_range = 1;
    a_unit *mover = place(inf, sides[1], 6, 5);
    a_unit *mine = place(utype("tank"), sides[3], 8, 5);
    // The mine has pending damage before anybody moves. Going off lowers hp2 from 3 to 2, and the
    // commit copies that to hp, so the 2 checked below proves both steps took place.
    mine->hp2 = 3;
    // Going off costs the mine one more point, which the commit after the
    // walk makes real (and the commit clears the detonated flag).
    utypes[mine->type].hp_per_detonation = 1;
    set_control_side_at(7, 5, 3);
    headless::clear();
    int mp = move_unit(mover, 7, 5);
    EXPECT_EQ(mp, total_move_cost(inf, -1, 6, 5, 0, 7, 5, 0));
    EXPECT_EQ(mover->x, 7);
    EXPECT_EQ(mine->flags & 1, 0);
    EXPECT_EQ(mine->hp, 2);
    EXPECT_EQ(control_side_at(7, 5), 1);
    // The order of what the front end saw: the damage committed after the
    // approach walk, then the control change's redraws (3 for every side
    // in the game that knows the cell, 4 for the side that lost the cell),
    // the old cell last.
    std::vector<std::string> seen;
    // The recorded calls are reduced to the mine's redraws and the control redraws of (7, 5).
    // Other calls may come between them without failing the test; what is fixed is the order of
    // these events.
    for (const auto &c : headless::calls()) {
        if (c.name == "update_unit_display" && c.unit == mine)
            seen.push_back("damage");
        if (c.name == "update_cell_display" && c.args.size() == 3 && c.args[0] == 7
            && c.args[1] == 5 && (c.args[2] == 3 || c.args[2] == 4))
            seen.push_back("control " + std::to_string(side_number(c.side)) + " "
                           + std::to_string(c.args[2]));
    }
    // The mine's own point wakes it when it goes off (the first redraw);
    // the commit follows.
    EXPECT_EQ(seen, (std::vector<std::string>{"damage", "damage", "control 0 3", "control 1 3",
                                              "control 2 3", "control 3 3", "control 3 4"}));
    ASSERT_FALSE(headless::calls().empty());
    // The old cell is redrawn last, for the mover's side, after the unit has left it and the
    // detonations and control changes at the new cell are settled.
    const auto &last = headless::calls().back();
    EXPECT_EQ(last.name, "update_cell_display");
    EXPECT_EQ(last.side, sides[1]);
    EXPECT_EQ(last.args, (std::vector<int>{6, 5, 1}));
}

// What a move consumes is taken from the mover's supply as far as it goes. Lack of material stops
// a unit in the check, so the test calls move_unit directly and asks the check separately whether
// a further move is allowed.
TEST_F(MoveTest, ConsumptionPerMoveEmptiesStocks)
{
    load();
    a_unit *tank = unit("red-tank");
    int fuel = mtype("fuel");
    tank->supply[fuel] = 1;
    move_unit(tank, 3, 4);
    EXPECT_EQ(tank->supply[fuel], 0);
    // Out of fuel it may not move on.
    EXPECT_EQ(check_move_action(tank, tank, 3, 5, 0), 41);
    // Fuel use is switched off, so that ammunition is now the one material the steps consume.
    pelko_test::set_table("consumption-per-move", tank->type, fuel, 0);
    pelko_test::set_table("consumption-per-move", tank->type, mtype("ammo"), 3);
    move_unit(tank, 3, 3);
    EXPECT_EQ(tank->supply[mtype("ammo")], 5 - 3);
    // The step asks for 3 and the tank has 2 left. The stock ends at 0 and does not go negative.
    move_unit(tank, 3, 4);
    EXPECT_EQ(tank->supply[mtype("ammo")], 0);
}

// A unit entering a cell sets off units around it whose type has an approach range covering the
// distance, provided that they are not of the mover's side and have not gone off already.
// Afterwards pending damage is committed within a radius of the approach range plus the effect
// range.
TEST_F(MoveTest, ApproachDetonationsAndTheirCommitRadius)
{
    struct Case {
        const char *what;
        int effect_range;
    };
    const Case cases[] = {{"approach range only", -1}, {"effect range widens the commit", 2}};
    for (const Case &c : cases) {
        reset_engine();
        sides.clear();
        load();
        int inf = utype("infantry"), tank = utype("tank");
        pelko_test::set_table("detonate-on-approach-range", tank, inf, 2);
        pelko_test::set_table("detonate-on-approach-range", inf, inf, 1);
        // A unit that goes off loses a point, so that a detonation shows
        // after its commit too.
        utypes[inf].hp_per_detonation = 1;
        utypes[tank].hp_per_detonation = 1;
        calculate_globals();
        ASSERT_EQ(max_detonate_on_approach_range, 2) << c.what;
        // The value -1 means that the effect range has not been worked out yet. The commit then
        // reaches 0 + 2 = 2 cells and leaves out the tank at distance 3; with an effect range of 2
        // it reaches 4 cells and includes it.
        max_u_detonate_effect_range = c.effect_range;
        a_unit *mover = place(inf, sides[1], 6, 5);
        struct Near {
            const char *what;
            int type, side, x, y, flags;
            bool want_detonated;
        };
        // Distances from (7, 5): blue infantry 1 (a trusted side still
        // detonates), green tank 2, green infantry 2 (range 1), red tank 1
        // (the mover's side), a green tank that already went off.
        const Near nears[] = {
            {"trusted infantry at 1", inf, 2, 8, 5, 0, true},
            {"enemy tank at 2", tank, 3, 9, 4, 0, true},
            {"enemy infantry at 2", inf, 3, 9, 5, 0, false},
            {"own tank at 1", tank, 1, 8, 4, 0, false},
            {"spent tank at 1", tank, 3, 7, 6, 1, false},
            {"enemy tank at 3", tank, 3, 10, 4, 0, false},
        };
        std::vector<a_unit *> units;
        for (const Near &n : nears) {
            a_unit *u = place(n.type, sides[n.side], n.x, n.y);
            u->flags = static_cast<int16_t>(n.flags);
            // Each unit gets one point of pending damage that is not yet real. A commit thus shows
            // even on units that do not go off, and a detonation shows as a second lost point.
            u->hp2 = static_cast<int16_t>(u->hp - 1);
            units.push_back(u);
        }
        // The mover stands inside the commit radius too, so it must have no pending damage, or the
        // commit would hurt it as well.
        mover->hp2 = mover->hp;
        move_unit(mover, 7, 5);
        EXPECT_EQ(mover->x, 7) << c.what;
        for (size_t i = 0; i < units.size(); ++i) {
            const Near &n = nears[i];
            a_unit *u = units[i];
            int dist = distance(7, 5, n.x, n.y);
            // The first detonation works out the effect range when it is
            // still unknown: 0 here, as no type has a unit range.
            int radius = std::max(c.effect_range, 0) + 2;
            bool committed = dist <= radius;
            // A unit that goes off ends 2 below its maximum, the others 1 below. In hp this shows
            // just where the commit reached; elsewhere hp still stands at the maximum.
            int pending = u_hp_max(n.type) - 1 - (n.want_detonated ? 1 : 0);
            EXPECT_EQ(u->hp2, pending) << c.what << ": " << n.what;
            EXPECT_EQ(u->hp, committed ? pending : u_hp_max(n.type)) << c.what << ": " << n.what;
            // A commit clears the detonated flag of a unit that survives it.
            EXPECT_EQ((u->flags & 1) != 0, !committed && (n.want_detonated || n.flags))
                << c.what << ": " << n.what;
        }
    }
}

// The commit after the approach can kill the mover itself, and move_unit must then stop before it
// touches the cell on behalf of a dead unit.
TEST_F(MoveTest, MoverDestroyedOnApproachEndsTheStep)
{
    load();
    int inf = utype("infantry");
    pelko_test::set_table("detonate-on-approach-range", utype("tank"), inf, 1);
    calculate_globals();
    a_unit *mover = place(inf, sides[1], 6, 5);
    place(utype("tank"), sides[3], 8, 5);
    allocate_area_control_sides();
    pelko_test::set_table("control-range", inf, ttype("plains"), 0);
    // Side 3 holds the cell, and with a control range of 0 a living mover would take it, as in
    // MoveUnitStepsInOrder. The unchanged controller therefore proves that the step ended early.
    set_control_side_at(7, 5, 3);
    // Pending damage that the commit after the walk makes fatal.
    mover->hp2 = 0;
    // A mover that dies on the way reports 1 mp. This is the same 1 mp that the ship pays for in
    // WalkThatKillsTheUnitIsUnitGone.
    EXPECT_EQ(move_unit(mover, 7, 5), 1);
    EXPECT_FALSE(alive(mover));
    // Nothing after the walk happened: the cell keeps its controller.
    EXPECT_EQ(control_side_at(7, 5), 3);
}

}  // namespace
}  // namespace movetest

namespace movetest {
namespace {

// The tests across the seam have their own fixture name because they load the module with the wrap
// variant, while MoveTest reloads it without one.
class WrapMoveTest : public RulesTest {};

TEST_F(WrapMoveTest, StepsAndWalksAcrossTheSeam)
{
    load("base", "((wrap true))");
    ASSERT_TRUE(area.xwrap);
    int inf = utype("infantry");
    a_unit *u = place(inf, sides[1], 0, 4);
    // West of column 0 is column 11, named either way.
    EXPECT_EQ(total_move_cost(inf, -1, 0, 4, 0, 11, 4, 0), 1);
    // The column may be given as 11 or as -1. Both must be brought to the same cell before the
    // distance is taken, or the step would look like a walk across the whole map.
    EXPECT_EQ(total_move_cost(inf, -1, 0, 4, 0, -1, 4, 0), 1);
    EXPECT_EQ(check_move_action(u, u, -1, 4, 0), 36);
    EXPECT_EQ(do_move_action(u, u, -1, 4, 0), 45);
    // The unit stores the column within the map, 11, although the action named -1.
    EXPECT_EQ(u->x, 11);
    EXPECT_EQ(u->y, 4);
    // Three cells east through the seam, one step at a time.
    a_unit *w = place(inf, sides[1], 10, 4);
    set_acp(w, 6);
    // The walk goes over columns 11, 0 and 1. Three moves show that it took the short way through
    // the seam and not the nine cells back to the west.
    EXPECT_EQ(do_move_action(w, w, 1, 4, 0), 45);
    EXPECT_EQ(w->x, 1);
    EXPECT_EQ(w->act->actualmoves, 3);
    // Three steps of 1 mp at speed 100 are charged by the running total, 100, 200 and 300
    // hundredths. That makes 6 acp and leaves 0; the maximum stands for the rule that points do
    // not fall below "acp-min".
    EXPECT_EQ(acp(w), std::max(6 - (100 + 200 + 300) / 100, u_acp_min(inf)));
}

}  // namespace
}  // namespace movetest
