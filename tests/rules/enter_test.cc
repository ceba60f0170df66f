// Boarding: the enter action's check and do steps, the side rule, the
// movement points of boarding over ferry levels, borders, connections and
// the same cell, units lost while boarding unferried, and the type-level
// passability tests.
#include <functional>

#include "tests/rules/rules_fixture.h"

namespace movetest {
namespace {

// Exercises boarding from several sides: check_enter_action, which answers a result code and
// changes nothing, do_enter_action, which pays and boards or loses the unit, and the functions for
// trust, cost and passability beneath them. A test loads the world, changes a table, type or unit,
// and compares the answer. Rows that would disturb each other rebuild the world, while SideRule
// and BoardingCost keep one world and overwrite the same table entries, so their statements depend
// on their order. The last test covers storing an action without checking it.
class EnterTest : public RulesTest {
  public:
    // The old side pointers are dropped before the load. Unit pointers from before the call are
    // stale too, so CheckTable looks its units up again for every row.
    void reload()
    {
        reset_engine();
        sides.clear();
        load();
    }
};

TEST_F(EnterTest, CheckTable)
{
    // A red infantry at (9, 4) boards the red base next to it at (9, 5).
    struct Case {
        const char *what;
        // Receives the acting unit, the entering unit and the transport by reference, in this
        // order, so a row can alter a unit or put another one in its place.
        std::function<void(EnterTest &, a_unit *&, a_unit *&, a_unit *&)> setup;
        int want;
    };
    // The answers separate the reasons: 37 for units or places that do not fit, 38 for an action
    // point cost that can never be met, 40 for points lacking now, 41 for material and 46 for
    // movement points. At -2 the infantry cannot pay the 1 point at all; at -1 it can, but gets no
    // movement from it.
    const Case cases[] = {
        {"plain boarding", [](EnterTest &, a_unit *&, a_unit *&, a_unit *&) {}, 36},
        {"acting unit dead", [](EnterTest &, a_unit *&a, a_unit *&, a_unit *&) { a->hp = 0; }, 37},
        {"entering unit dead",
         [](EnterTest &t, a_unit *&a, a_unit *&e, a_unit *&) {
             // By default the acting and the entering unit are the same, so another one has to act
             // here for the entering unit alone to be dead.
             a = t.unit("red-tank");
             e->hp = 0;
         },
         37},
        {"transport dead", [](EnterTest &, a_unit *&, a_unit *&, a_unit *&tr) { tr->hp = 0; }, 37},
        {"no acp to enter",
         [](EnterTest &t, a_unit *&, a_unit *&, a_unit *&) {
             pelko_test::set_table("acp-to-enter-unit", t.utype("infantry"), t.utype("base"), 0);
         },
         38},
        {"acp to enter beyond acp-max and acp-min",
         [](EnterTest &t, a_unit *&, a_unit *&, a_unit *&) {
             // The infantry can hold at most 6 points and go down to -2, which lets it spend 8. A
             // price of 9 is out of reach on any turn, hence 38 and not 40.
             pelko_test::set_table("acp-to-enter-unit", t.utype("infantry"), t.utype("base"), 9);
         },
         38},
        {"boarding itself", [](EnterTest &, a_unit *&, a_unit *&e, a_unit *&tr) { tr = e; }, 37},
        {"two cells away",
         [](EnterTest &, a_unit *&a, a_unit *&e, a_unit *&) {
             // The base is at (9, 5), so from (9, 3) it is no longer adjacent.
             change_cell(e, 9, 3);
             (void)a;
         },
         37},
        {"transport does not trust the unit",
         [](EnterTest &t, a_unit *&a, a_unit *&e, a_unit *&) {
             set_unit_side(e, t.sides[3]);
             a = e;
         },
         37},
        {"no room aboard",
         [](EnterTest &t, a_unit *&, a_unit *&, a_unit *&tr) { tr = t.unit("blue-infantry"); }, 37},
        {"not enough acp now",
         [](EnterTest &, a_unit *&a, a_unit *&, a_unit *&) { set_acp(a, -2); }, 40},
        {"in debt: points enough, but no mp from them",
         [](EnterTest &, a_unit *&a, a_unit *&, a_unit *&) { set_acp(a, -1); }, 46},
        {"mp beyond the points",
         [](EnterTest &t, a_unit *&, a_unit *&, a_unit *&) {
             // Four action points at speed 100 give 4 mp, which is short of 7 although the action
             // points for entering are there.
             pelko_test::set_table("mp-to-enter-unit", t.utype("infantry"), t.utype("base"), 7);
         },
         46},
        {"free mp make it up",
         [](EnterTest &t, a_unit *&, a_unit *&, a_unit *&) {
             // The same price as in the row before, now met exactly: 4 mp from the points and 3
             // free ones make 7.
             pelko_test::set_table("mp-to-enter-unit", t.utype("infantry"), t.utype("base"), 7);
             utypes[t.utype("infantry")].free_mp = 3;
         },
         36},
        {"less than one mp at low speed",
         [](EnterTest &t, a_unit *&, a_unit *&, a_unit *&) { utypes[t.utype("infantry")].speed = 20; },
         46},
        {"ferried aboard: no mp test",
         [](EnterTest &t, a_unit *&, a_unit *&, a_unit *&) {
             // Speed 0 yields no mp, and even the speed of 20 above gives 4 x 20 / 100, which is 0
             // in whole numbers. Ferry level 3 carries the unit all the way, so the row passes
             // only if the mp test is skipped.
             utypes[t.utype("infantry")].speed = 0;
             pelko_test::set_table("ferry-on-entry", t.utype("base"), t.utype("infantry"), 3);
         },
         36},
        {"the plain speed, not the wind's",
         [](EnterTest &t, a_unit *&, a_unit *&, a_unit *&) {
             // The wind layer must exist for a wind effect to matter. If the check used the wind's
             // speed, the effect of 1 would leave too little mp and the answer would be 46.
             allocate_area_winds();
             utypes[t.utype("infantry")].speed_wind_effect = read_form_from_string(
                 "((other 1))", nullptr, nullptr, static_cast<const char **>(nullptr));
         },
         36},
        {"another unit pays",
         [](EnterTest &t, a_unit *&a, a_unit *&e, a_unit *&) {
             // At -2 the infantry would be refused with 40 if it had to pay, so 36 shows that the
             // points of the acting ship are the ones tested.
             set_acp(e, -2);
             a = t.unit("red-ship");
         },
         36},
        {"material to move missing",
         [](EnterTest &t, a_unit *&, a_unit *&, a_unit *&) {
             pelko_test::set_table("material-to-move", t.utype("infantry"), t.mtype("ammo"), 6);
         },
         41},
    };
    for (const Case &c : cases) {
        reload();
        a_unit *entering = place(utype("infantry"), sides[1], 9, 4);
        a_unit *acting = entering, *transport = unit("red-base");
        c.setup(*this, acting, entering, transport);
        // Read after the row's setup, because some rows set the points themselves. The comparison
        // then shows that a check spends nothing, whether it passes or refuses.
        int before = acp(acting);
        EXPECT_EQ(check_enter_action(acting, entering, transport), c.want) << c.what;
        EXPECT_EQ(acp(acting), before) << c.what;
        EXPECT_EQ(entering->transport, nullptr) << c.what;
    }
}

// Trust is asked of the transport's side. When exactly one of the two units is independent, the
// "can-enter-independent" table decides instead, in both directions.
TEST_F(EnterTest, SideRule)
{
    load();
    int inf = utype("infantry"), base = utype("base");
    a_unit *lone = unit("lone-infantry");
    a_unit *indep_base = place(base, sides[0], 2, 4);
    a_unit *red_base = unit("red-base");
    struct Case {
        const char *what;
        a_unit *unit, *transport;
        // The table value for this row; it matters only where one side is independent and the
        // other is not.
        int can_enter_indep;
        bool want;
    };
    const Case cases[] = {
        {"both independent", lone, indep_base, 0, true},
        {"same side", unit("red-infantry"), red_base, 0, true},
        {"transport's side trusts the unit's", unit("blue-infantry"), red_base, 0, true},
        {"transport's side does not trust it", unit("green-infantry"), red_base, 0, false},
        {"side unit into an independent, not allowed", unit("red-infantry"), indep_base, 0, false},
        {"side unit into an independent, allowed", unit("red-infantry"), indep_base, 1, true},
        {"independent into a side's transport, not allowed", lone, red_base, 0, false},
        {"independent into a side's transport, allowed", lone, red_base, 1, true},
    };
    for (const Case &c : cases) {
        // Written for every row, even where it has no effect, so that a 1 from an earlier row
        // cannot let a later one pass. All rows pair an infantry with a base, so one entry serves
        // them all.
        pelko_test::set_table("can-enter-independent", inf, base, c.can_enter_indep);
        EXPECT_EQ(sides_allow_entry(c.unit, c.transport) != 0, c.want) << c.what;
    }
    // Trust one way only: red trusts blue, green trusts red.
    set_trust(sides[3], sides[1], 1);
    // The green base now accepts the red infantry because green trusts red. The reverse call below
    // stays refused, since red still does not trust green.
    EXPECT_EQ(sides_allow_entry(unit("red-infantry"), place(base, sides[3], 4, 4)), 1);
    EXPECT_EQ(sides_allow_entry(unit("green-infantry"), red_base), 0);
}

// The full price adds leaving the old terrain, crossing the border, entering the new terrain and
// entering the unit, here 1 + 2 + 2 + 1 = 6. Ferry levels remove terms from one end or the other.
TEST_F(EnterTest, BoardingCost)
{
    load();
    int inf = utype("infantry"), base = utype("base"), ship = utype("ship");
    int plains = ttype("plains"), hills = ttype("hills");
    // The unit at (9, 3), the transport across the river at (8, 4) on hills.
    set_terrain_at(8, 4, hills);
    // These entries are set before the costs are read below, as the expected sums are built from
    // the values that the accessors answer.
    pelko_test::set_table("mp-to-leave-terrain", inf, plains, 1);
    pelko_test::set_table("mp-to-enter-unit", inf, base, 1);
    const int leave_here = ut_mp_to_leave(inf, plains);
    const int border = ut_mp_to_enter(inf, ttype("river"));
    const int enter_there = ut_mp_to_enter(inf, hills);
    const int enter_unit = uu_mp_to_enter(inf, base);
    const int leave_unit = uu_mp_to_leave(inf, ship);
    // The terms are pinned to values above 0, so that leaving one out, or adding one too many,
    // changes the sum.
    ASSERT_EQ(leave_here, 1);
    ASSERT_EQ(border, 2);
    ASSERT_EQ(enter_there, 2);
    ASSERT_EQ(leave_unit, 1);
    struct Case {
        int fd;  // -1: in no transport
        int fe;
        int want;
    };
    // Entry levels remove terms from the far end: 6, 4, 2 and 1 for levels 0 to 3. Departure
    // levels remove them from the near end after 1 more for leaving the ship: 7, 6, 4 and 2. In
    // the mixed rows both ends together cover the whole way, so only leaving and entering the
    // units is paid, which is 2.
    const Case cases[] = {
        {-1, 0, leave_here + border + enter_there + enter_unit},
        {-1, 1, leave_here + border + enter_unit},
        {-1, 2, leave_here + enter_unit},
        {-1, 3, enter_unit},
        {0, 0, leave_unit + leave_here + border + enter_there + enter_unit},
        {1, 0, leave_unit + border + enter_there + enter_unit},
        {2, 0, leave_unit + enter_there + enter_unit},
        {3, 0, leave_unit + enter_unit},
        {1, 2, leave_unit + enter_unit},
        {0, 3, leave_unit + enter_unit},
    };
    for (const Case &c : cases) {
        pelko_test::set_table("ferry-on-entry", base, inf, c.fe);
        // Skipped for a unit in no transport. A departure level left over from an earlier row
        // would do no harm there, because -1 is passed as the transport type.
        if (c.fd >= 0)
            pelko_test::set_table("ferry-on-departure", ship, inf, c.fd);
        EXPECT_EQ(enter_transport_cost(inf, c.fd >= 0 ? ship : -1, 9, 3, 0, base, 8, 4, 0), c.want)
            << c.fd << " " << c.fe;
    }
    // The floor of 1.
    pelko_test::set_table("ferry-on-entry", base, inf, 3);
    // With level 3 and a free entry the sum would be 0, so the 1 that is expected comes from the
    // minimum alone.
    pelko_test::set_table("mp-to-enter-unit", inf, base, 0);
    EXPECT_EQ(enter_transport_cost(inf, -1, 9, 3, 0, base, 8, 4, 0), 1);
    // A road toward the transport replaces the cost so far.
    pelko_test::set_table("ferry-on-entry", base, inf, 0);
    // Undoes the zero of the previous step, so that the expected price again contains the entry
    // into the unit.
    pelko_test::set_table("mp-to-enter-unit", inf, base, 1);
    // Direction 5 leads from (9, 3) to (8, 4). Without this road the same call costs 6, as in the
    // first row; with it the 5 for terrain and border are replaced by 0.
    set_connection_at(9, 3, 5, ttype("road"), 1);
    EXPECT_EQ(enter_transport_cost(inf, -1, 9, 3, 0, base, 8, 4, 0), 0 + enter_unit);
    // In the same cell: no border, no road, the cell's own terrain.
    EXPECT_EQ(enter_transport_cost(inf, -1, 9, 3, 0, base, 9, 3, 0),
              leave_here + ut_mp_to_enter(inf, plains) + enter_unit);
}

TEST_F(EnterTest, DoStepBoardsAndPays)
{
    load();
    a_unit *inf = place(utype("infantry"), sides[1], 9, 4);
    a_unit *base = unit("red-base");
    // A move minimum of 5 would be more than the 4 points the infantry has. Boarding must ignore
    // it, so the balance still falls by just 2.
    utypes[inf->type].acp_to_move = 5;
    // mp 1 x 100 / speed 100 + "acp-to-enter-unit" 1; no move minimum.
    EXPECT_EQ(do_enter_action(inf, inf, base), 45);
    EXPECT_EQ(inf->transport, base);
    // Boarding carries the unit from (9, 4) to the base's cell, so its coordinates must be those
    // of the transport afterwards.
    EXPECT_EQ(inf->x, 9);
    EXPECT_EQ(inf->y, 5);
    EXPECT_EQ(acp(inf), 4 - 2);
    // Another unit pays at the entering type's plain speed.
    a_unit *tank = place(utype("tank"), sides[1], 8, 5);
    a_unit *ship = unit("red-ship");
    // A price of 4 makes the share that depends on speed large enough to show in the ship's
    // balance.
    pelko_test::set_table("mp-to-enter-unit", tank->type, base->type, 4);
    int mp = enter_transport_cost(tank->type, -1, 8, 5, 0, base->type, 9, 5, 0);
    EXPECT_EQ(do_enter_action(ship, tank, base), 45);
    // The ship's 6 points fall by the mp converted at the tank's speed, with the fraction dropped,
    // plus the action points for entering. The tank's type sets the price although the ship pays
    // it.
    EXPECT_EQ(acp(ship), 6 - (mp * 100 / u_speed(tank->type) + uu_acp_to_enter(tank->type, base->type)));
}

TEST_F(EnterTest, LostWhileBoardingUnferried)
{
    struct Case {
        const char *what;
        std::function<void(EnterTest &)> setup;
        const char *type;
        int x, y;
        // When set, the unit is first put aboard a base in its starting cell, so that the ferry
        // level on departure comes into play.
        bool from_transport;
        int want_result;
        bool want_alive;
        // Null for a unit that must be dead; it is looked up only when the unit is expected to
        // live.
        const char *want_type;
        // The text after the unit's name; the test puts the name in front. Null means that there
        // must be no notice at all.
        const char *notice;
    };
    // The danger is the terrain of the cell being left. The unit is spared when the transport's
    // ferry level 3, a departure level of 1 or more, or a road keeps it from touching that
    // terrain, and lost when none of these does.
    const Case cases[] = {
        {"vanishes from the sea", [](EnterTest &) {}, "infantry", 7, 3, false, 50, false, nullptr,
         " vanishes into the sea!"},
        {"ferried from its own cell", [](EnterTest &t) {
             pelko_test::set_table("ferry-on-entry", t.utype("ship"), t.utype("infantry"), 3);
         }, "infantry", 7, 3, false, 45, true, "infantry", nullptr},
        {"a road toward the transport", [](EnterTest &t) {
             // Direction 4 points from (7, 3) toward the ship; the road has to lead that way to
             // keep the infantry out of the sea.
             set_connection_at(7, 3, 4, t.ttype("road"), 1);
         }, "infantry", 7, 3, false, 45, true, "infantry", nullptr},
        {"carried out of another transport",
         [](EnterTest &t) { pelko_test::set_table("ferry-on-departure", t.utype("base"), t.utype("infantry"), 1); },
         "infantry", 7, 3, true, 45, true, "infantry", nullptr},
        {"unferried out of another transport",
         [](EnterTest &t) { pelko_test::set_table("ferry-on-departure", t.utype("base"), t.utype("infantry"), 0); },
         "infantry", 7, 3, true, 50,
         false, nullptr, " vanishes into the sea!"},
        {"wrecks from the swamp", [](EnterTest &) {}, "tank", 5, 3, false, 50, true, "wreck",
         " wrecks in the swamp!"},
        {"wrecks from the swamp without a wrecked type",
         [](EnterTest &t) { utypes[t.utype("tank")].wrecked_type = -1; }, "tank", 5, 3, false, 50,
         false, nullptr, " wrecks in the swamp!"},
    };
    for (const Case &c : cases) {
        reset_engine();
        sides.clear();
        load();
        c.setup(*this);
        show(sides[1]);
        a_unit *ship = unit("red-ship");
        a_unit *u = place(utype(c.type), sides[1], c.x, c.y);
        if (c.from_transport) {
            a_unit *carrier = place(utype("base"), sides[1], c.x, c.y);
            // The unit stands on the cell itself after place, so it leaves the cell's stack before
            // it is linked into the carrier.
            leave_cell(u);
            enter_transport(u, carrier);
            ASSERT_EQ(u->transport, carrier) << c.what;
        }
        // Taken before the action, because afterwards the unit may be dead or a wreck and would be
        // named differently. The first letter is raised to match the start of a notice.
        std::string handle = unit_handle(u->side, u);
        handle[0] = (char)toupper(handle[0]);
        headless::clear();
        int before = acp(u);
        EXPECT_EQ(do_enter_action(u, u, ship), c.want_result) << c.what;
        EXPECT_EQ(alive(u), c.want_alive) << c.what;
        // Guards utype against the null type name in the rows where the unit dies.
        if (c.want_alive) {
            EXPECT_EQ(u->type, utype(c.want_type)) << c.what;
        }
        if (c.want_result == 45) {
            EXPECT_EQ(u->transport, ship) << c.what;
            EXPECT_LT(acp(u), before) << c.what;
        } else {
            // A lost tank may live on as a wreck, so this makes sure that the wreck was not taken
            // aboard.
            EXPECT_NE(u->transport, ship) << c.what;
        }
        std::vector<std::string> want;
        if (c.notice != nullptr)
            want.push_back(handle + c.notice);
        EXPECT_EQ(notice_texts(), want) << c.what;
    }
}

// Prepares three effects of a move at once: taking control of a cell, setting off a nearby mine
// and using up ammo. Boarding must cause none of them.
TEST_F(EnterTest, BoardingSetsOffNoMoveEffects)
{
    load();
    int inf = utype("infantry");
    allocate_area_control_sides();
    // Range 0 still covers the unit's own cell, so an infantry that moves to (9, 5) would take
    // control of it.
    pelko_test::set_table("control-range", inf, ttype("plains"), 0);
    pelko_test::set_table("detonate-on-approach-range", utype("tank"), inf, 3);
    pelko_test::set_table("consumption-per-move", inf, mtype("ammo"), 1);
    // Called after the tables are changed and before units are placed, so that what it works out
    // from them includes the new entries.
    calculate_globals();
    a_unit *mine = place(utype("tank"), sides[3], 9, 3);
    // Going off costs the mine a point: the sign that it went off once its
    // damage is committed.
    utypes[mine->type].hp_per_detonation = 1;
    // The target cell begins under side 3, so that a takeover by the infantry of side 1 would be
    // visible.
    set_control_side_at(9, 5, 3);
    a_unit *u = place(inf, sides[1], 9, 4);
    u->supply[mtype("ammo")] = 3;
    int ammo = u->supply[mtype("ammo")];
    EXPECT_EQ(do_enter_action(u, u, unit("red-base")), 45);
    EXPECT_EQ(control_side_at(9, 5), 3);
    EXPECT_EQ(mine->hp, u_hp_max(mine->type));
    // Damage shows in hp2 before it reaches hp, so hp alone would not prove that the mine stayed
    // quiet.
    EXPECT_EQ(mine->hp2, mine->hp);
    EXPECT_EQ(u->supply[mtype("ammo")], ammo);
    // A move to the same place does all three.
    a_unit *walker = place(inf, sides[1], 9, 4);
    walker->supply[mtype("ammo")] = 3;
    move_unit(walker, 9, 5);
    EXPECT_EQ(control_side_at(9, 5), 1);
    EXPECT_EQ(mine->hp2, u_hp_max(mine->type) - 1);
    // The walker began with 3 ammo and one move used 1.
    EXPECT_EQ(walker->supply[mtype("ammo")], 2);
}

TEST_F(EnterTest, TypePassability)
{
    load();
    int inf = utype("infantry"), tank = utype("tank"), ship = utype("ship"), base = utype("base");
    int plains = ttype("plains"), swamp = ttype("swamp"), sea = ttype("sea");
    struct Case {
        const char *what;
        int u, t;
        // Two separate questions. Terrain that destroys a unit counts as impassable, yet the unit
        // can still move into it; only a lack of speed or points makes can_move false.
        bool impassable, can_move;
    };
    const Case cases[] = {
        {"infantry on plains", inf, plains, false, true},
        {"infantry vanishes at sea", inf, sea, true, true},
        {"tank wrecks in swamps", tank, swamp, true, true},
        {"ship never affords 99 mp", ship, plains, true, false},
        {"ship at sea", ship, sea, false, true},
        {"speed 0 never moves", base, plains, true, false},
        {"speed 0 never moves, sea either", base, sea, true, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(terrain_always_impassable(c.u, c.t) != 0, c.impassable) << c.what;
        EXPECT_EQ(type_can_move_in_terrain(c.u, c.t) != 0, c.can_move) << c.what;
    }
    struct Mp {
        const char *what;
        std::function<void()> setup;
        int u, mp;
        bool want;
    };
    // Infantry: 4 acp a turn, at most 6, down to -2: 8 acp in all.
    const Mp mps[] = {
        {"within the most points", [] {}, inf, 8, true},
        {"beyond them", [] {}, inf, 9, false},
        {"free mp count", [inf] { utypes[inf].free_mp = 1; }, inf, 9, true},
        {"speed halves the mp", [inf] { utypes[inf].speed = 200; }, inf, 17, true},
        {"speed 0", [inf] { utypes[inf].speed = 0; }, inf, 0, false},
        {"nothing to pay still needs the move minimum",
         [inf] {
             // The move minimum of 9 is above the 8 points that can be spent, so the answer is no
             // even for 0 mp.
             utypes[inf].acp_to_move = 9;
         },
         inf, 0, false},
    };
    // Each row changes the infantry type, so the world is loaded anew. The captured type number
    // stays right because the same module is loaded again.
    for (const Mp &m : mps) {
        reset_engine();
        sides.clear();
        load();
        m.setup();
        EXPECT_EQ(type_can_have_enough_mp(m.u, m.mp) != 0, m.want) << m.what;
    }
}

}  // namespace
}  // namespace movetest

namespace movetest {
namespace {

class PrepareTest : public RulesTest {};

// Preparing only fills the acting unit's nextaction and answers 1, or answers 0 and leaves it as
// it was. Units are stored by id, not by pointer.
TEST_F(PrepareTest, PrepareStoresOrRefuses)
{
    load();
    a_unit *ship = unit("red-ship"), *tank = unit("red-tank"), *base = unit("red-base");
    a_unit *wreckage = place(utype("wreck"), sides[1], 3, 2);
    // The refusal below depends on the wreck having no action state, so the test stops here if it
    // has one.
    ASSERT_EQ(wreckage->act, nullptr);
    // A mark in the fourth argument. A move stores three, so the 99 must still be there
    // afterwards.
    ship->act->nextaction.args[3] = 99;
    EXPECT_EQ(prep_move_action(ship, tank, 4, 5, -2), 1);
    // A reference, not a copy: the later checks through it see what each further prepare call has
    // done to the same slot.
    const a_action &a = ship->act->nextaction;
    EXPECT_EQ(a.type, ACTION_MOVE);
    EXPECT_EQ(a.args[0], 4);
    EXPECT_EQ(a.args[1], 5);
    EXPECT_EQ(a.args[2], -2);
    EXPECT_EQ(a.args[3], 99);
    EXPECT_EQ(a.actee, tank->id);
    EXPECT_EQ(prep_enter_action(ship, tank, base), 1);
    EXPECT_EQ(a.type, ACTION_ENTER);
    EXPECT_EQ(a.args[0], base->id);
    EXPECT_EQ(a.actee, tank->id);
    // Nothing stored without an acting unit with an action state, a
    // performer or a transport; nothing is validated beyond that.
    struct Case {
        const char *what;
        a_unit *unit, *unit2, *unit3;
    };
    const Case cases[] = {
        {"no acting unit", nullptr, tank, base},
        {"no action state", wreckage, tank, base},
        {"no performer", ship, nullptr, base},
    };
    // Both functions must refuse in every row. The transport is valid throughout, so it cannot be
    // the cause of the refusal.
    for (const Case &c : cases) {
        EXPECT_EQ(prep_move_action(c.unit, c.unit2, 1, 1, 0), 0) << c.what;
        EXPECT_EQ(prep_enter_action(c.unit, c.unit2, c.unit3), 0) << c.what;
    }
    EXPECT_EQ(prep_enter_action(ship, tank, nullptr), 0);
    // The slot still holds the boarding prepared earlier, so the refused calls have overwritten
    // nothing.
    EXPECT_EQ(a.type, ACTION_ENTER);
    EXPECT_EQ(a.args[0], base->id);
    // Coordinates far off the map are stored as given. Being prepared says nothing about an action
    // being possible; that is for the check step to find out.
    EXPECT_EQ(prep_move_action(ship, tank, -500, 9000, 7), 1);
    EXPECT_EQ(a.args[0], -500);
}

}  // namespace
}  // namespace movetest
