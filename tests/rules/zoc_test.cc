// Zones of control on the zone module (whose largest range the setup
// steps derive) and on the base module without zone tables: which units
// block a move, what a step costs in each of the three regimes of the
// largest range, and the change of a cell's controller.
#include <functional>

#include "tests/rules/rules_fixture.h"

namespace movetest {
namespace {

// Each test builds tiny positions with game() and asks the engine about one step of the red
// infantry, mostly from (5, 5) to (6, 5). Cases sit in tables of a label, a setup function, the
// placed units and the expected answer, and each one starts from a reset engine, so table edits of
// one case do not reach the next. Blocking is asked while the mover still stands on the old cell;
// the charge is asked after change_cell, with the old cell passed in.
class ZocTest : public RulesTest {
  public:
    // One unit of a case. The side is an index into sides: 1 is the mover's, 2 is trusted by it, 3
    // is its enemy and 0 the independents. An entry of four values leaves the unit complete.
    struct Placed {
        const char *type;
        int side, x, y;
        bool complete = true;
    };
    // A fresh game with the units placed; answers the red infantry that
    // moves, standing at (5, 5).
    a_unit *game(const char *module, const std::function<void(ZocTest &)> &setup,
                 const std::vector<Placed> &placed)
    {
        // Tests call this once per case, so the previous game and its side pointers must go before
        // the load; sides[1] below has to belong to the new game.
        reset_engine();
        sides.clear();
        // The loop reads unitlist_next after the kill, so it relies on kill_unit leaving the dead
        // unit readable and still linked.
        load(module);
        // Only the units of the case.
        for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next)
            kill_unit(u, H_UNIT_KILLED);
        a_unit *mover = place(utype("infantry"), sides[1], 5, 5);
        for (const Placed &p : placed) {
            a_unit *u = place(utype(p.type), sides[p.side], p.x, p.y);
            if (!p.complete) {
                // Zero construction points make the unit incomplete; the expectation guards the
                // case against a type that would count as complete even so.
                u->cp = 0;
                EXPECT_FALSE(completed(u));
            }
        }
        // Setup runs last because it looks up types by name and edits tables of the loaded module.
        // Terrain and entry rules it changes therefore apply to units already standing in place.
        setup(*this);
        return mover;
    }
};

// For cases that play the module's own tables unchanged.
const auto nothing = [](ZocTest &) {};

// ---- Blocking ----

TEST_F(ZocTest, BlockingFromTheDestinationNeighboursAndTheFarRing)
{
    // The mover at (5, 5) steps east into (6, 5).
    struct Case {
        const char *what;
        std::function<void(ZocTest &)> setup;
        std::vector<Placed> placed;
        bool want;
    };
    // A far-ring unit, two cells from the destination, counts only if its zone reaches the mover.
    // Infantry of range 1 at (4, 5) is one cell from (5, 5) and blocks; at (8, 5) it is three away
    // and does not. At (6, 3), two from the mover, a tank of range 2 blocks and infantry does not.
    const Case cases[] = {
        {"nothing around", nothing, {}, false},
        {"enemy infantry next to the destination", nothing, {{"infantry", 3, 7, 5}}, true},
        {"trusted infantry next to the destination", nothing, {{"infantry", 2, 7, 5}}, false},
        {"enemy infantry not complete", nothing, {{"infantry", 3, 7, 5, false}}, false},
        {"enemy on swamp: range 1 x 50% = 0",
         [](ZocTest &t) { set_terrain_at(7, 5, t.ttype("swamp")); },
         {{"infantry", 3, 7, 5}}, false},
        {"zone does not reach into the destination's terrain",
         [](ZocTest &t) { pelko_test::set_table("zoc-into-terrain", t.utype("infantry"), t.ttype("plains"), 0); },
         {{"infantry", 3, 7, 5}}, false},
        {"enemy ship of range 0 in the destination", nothing, {{"ship", 3, 6, 5}}, true},
        {"enemy ship that may be entered",
         [](ZocTest &t) { pelko_test::set_table("mp-to-enter-own", t.utype("infantry"), t.utype("ship"), 0); },
         {{"ship", 3, 6, 5}}, false},
        {"far ring: two from the destination, one from the mover", nothing,
         {{"infantry", 3, 4, 5}}, true},
        {"far ring: two from the destination, three from the mover", nothing,
         {{"infantry", 3, 8, 5}}, false},
        {"far ring: tank of range 2 at two from the mover", nothing, {{"tank", 3, 6, 3}}, true},
        {"far ring: infantry of range 1 at two from the mover", nothing,
         {{"infantry", 3, 6, 3}}, false},
        {"traversal forbidden next to the mover and the destination",
         [](ZocTest &t) {
             int inf = t.utype("infantry");
             // Entering is made free so that only the -1 for traversal can block. The enemy at (6,
             // 4) touches both (5, 5) and (6, 5), which makes this step a move within its zone.
             pelko_test::set_table("mp-to-enter-zoc", inf, inf, 0);
             pelko_test::set_table("mp-to-traverse-zoc", inf, inf, -1);
         },
         {{"infantry", 3, 6, 4}}, true},
        {"traversal forbidden, but a trusted unit holds the destination",
         [](ZocTest &t) {
             // Same tables and enemy as the case before; the trusted infantry in (6, 5) is the
             // only difference, so it alone turns the answer to false.
             int inf = t.utype("infantry");
             pelko_test::set_table("mp-to-enter-zoc", inf, inf, 0);
             pelko_test::set_table("mp-to-traverse-zoc", inf, inf, -1);
         },
         {{"infantry", 3, 6, 4}, {"infantry", 2, 6, 5}}, false},
        {"traversal forbidden out of the zone's reach of the mover",
         [](ZocTest &t) {
             // The enemy at (7, 5) is two cells from the mover with a range of 1, so the step
             // enters its zone and does not traverse it; the -1 is not consulted and the entering
             // cost of 0 lets it pass.
             int inf = t.utype("infantry");
             pelko_test::set_table("mp-to-enter-zoc", inf, inf, 0);
             pelko_test::set_table("mp-to-traverse-zoc", inf, inf, -1);
         },
         {{"infantry", 3, 7, 5}}, false},
    };
    for (const Case &c : cases) {
        a_unit *mover = game("zones", c.setup, c.placed);
        // The far-ring cases need a largest range of 2; with another value their answers would say
        // nothing about that regime.
        ASSERT_EQ(max_zoc_range, 2) << c.what;
        EXPECT_EQ(in_blocking_zoc(mover, 6, 5, 0) != 0, c.want) << c.what;
        // The move check refuses exactly the blocked moves.
        EXPECT_EQ(check_move_action(mover, mover, 6, 5, 0) == H_BLOCKING_ZOC, c.want) << c.what;
    }
}

TEST_F(ZocTest, WithoutZoneTablesOnlyTheDestinationBlocks)
{
    struct Case {
        const char *what;
        std::vector<Placed> placed;
        bool want;
    };
    const Case cases[] = {
        {"enemy in the destination", {{"infantry", 3, 6, 5}}, true},
        {"independent in the destination", {{"infantry", 0, 6, 5}}, true},
        {"trusted unit in the destination", {{"infantry", 2, 6, 5}}, false},
        {"enemy next to the destination", {{"infantry", 3, 7, 5}}, false},
        {"enemy tank next to the mover", {{"tank", 3, 4, 5}}, false},
    };
    for (const Case &c : cases) {
        a_unit *mover = game("base", nothing, c.placed);
        ASSERT_EQ(max_zoc_range, 0);
        EXPECT_EQ(in_blocking_zoc(mover, 6, 5, 0) != 0, c.want) << c.what;
    }
    // And zones charge nothing: the defaults forbid entering, and a
    // forbidding entry adds no points.
    a_unit *mover = game("base", nothing, {{"infantry", 3, 5, 5}, {"infantry", 3, 6, 5}});
    // Puts the mover into the enemy's cell directly, without the move check that would refuse it.
    // zoc_move_cost takes the cell left as arguments and the new cell from the unit, so the change
    // must come first.
    change_cell(mover, 6, 5);
    EXPECT_EQ(zoc_move_cost(mover, 5, 5, 0), 0);
}

TEST_F(ZocTest, NegativeLargestRangeTurnsZonesOff)
{
    load("zones");
    a_unit *mover = place(utype("infantry"), sides[1], 5, 5);
    place(utype("infantry"), sides[3], 6, 5);
    // Shows that the zone blocks beforehand, so the false after the change can come only from the
    // negative range.
    ASSERT_TRUE(in_blocking_zoc(mover, 6, 5, 0));
    // Overwritten after the load, since loading derives the value from the tables.
    max_zoc_range = -1;
    EXPECT_FALSE(in_blocking_zoc(mover, 6, 5, 0));
    change_cell(mover, 6, 5);
    EXPECT_EQ(zoc_move_cost(mover, 5, 5, 0), 0);
}

// ---- Costs ----

TEST_F(ZocTest, CostRegimesTakeTheLargestCharge)
{
    // The mover steps from (5, 5) east to (6, 5).  Entering costs 4,
    // leaving 3, crossing 2 (tanks: entering 7).
    auto costs = [](ZocTest &t) {
        // The mover's type is the first index of the three cost tables and the zone's owner the
        // second. Infantry's 4, 3 and 2 all differ, so a result tells which table was charged; the
        // tank's 7 stands apart from them.
        int inf = t.utype("infantry"), tank = t.utype("tank");
        pelko_test::set_table("mp-to-enter-zoc", inf, inf, 4);
        pelko_test::set_table("mp-to-leave-zoc", inf, inf, 3);
        pelko_test::set_table("mp-to-traverse-zoc", inf, inf, 2);
        pelko_test::set_table("mp-to-enter-zoc", inf, tank, 7);
        pelko_test::set_table("mp-to-leave-zoc", inf, tank, 1);
        pelko_test::set_table("mp-to-traverse-zoc", inf, tank, 1);
    };
    // Largest range 1: the tank's zone shrinks to 1.
    auto range1 = [costs](ZocTest &t) {
        costs(t);
        // Here the zone's owner comes first and the mover second, the reverse of the cost tables.
        // The validity check runs again so that max_zoc_range follows the edited table; the cases
        // expect 1 afterwards.
        pelko_test::set_table("zoc-range", t.utype("tank"), t.utype("infantry"), 1);
        check_game_validity();
    };
    struct Case {
        const char *what;
        const char *module;
        std::function<void(ZocTest &)> setup;
        std::vector<Placed> placed;
        int want_range, want;
    };
    // Charges are not added up: leaving at 3 and entering at 4 gives 4, not 7. The regimes differ
    // on the same position: infantry at (6, 4) costs 2 for crossing at range 2, but 4 at range 1,
    // where leaving and entering are compared. A trusted unit is free at range 2, yet charges at
    // ranges 1 and 0. An incomplete one at range 1 charges for leaving but not for entering.
    const Case cases[] = {
        // Largest range 2: every unit within reach, by its own range.
        {"entering a zone", "zones", costs, {{"infantry", 3, 7, 5}}, 2, 4},
        {"moving within a zone", "zones", costs, {{"infantry", 3, 6, 4}}, 2, 2},
        {"leaving a zone", "zones", costs, {{"infantry", 3, 4, 5}}, 2, 3},
        {"leaving one and entering another: the larger", "zones", costs,
         {{"infantry", 3, 4, 5}, {"infantry", 3, 7, 5}}, 2, 4},
        {"entering a tank's zone two away", "zones", costs, {{"tank", 3, 8, 5}}, 2, 7},
        {"trusted units charge nothing", "zones", costs,
         {{"infantry", 2, 4, 5}, {"infantry", 2, 7, 5}}, 2, 0},
        {"incomplete units charge nothing", "zones", costs, {{"infantry", 3, 7, 5, false}}, 2, 0},
        {"zone kept out of the new cell's terrain", "zones",
         [costs](ZocTest &t) {
             costs(t);
             // Without this entry the enemy at (4, 5) would charge 3, as in the plain leaving
             // case; a zone that does not extend into plains charges nothing.
             pelko_test::set_table("zoc-into-terrain", t.utype("infantry"), t.ttype("plains"), 0);
         },
         {{"infantry", 3, 4, 5}}, 2, 0},
        {"out of reach", "zones", costs, {{"infantry", 3, 8, 5}}, 2, 0},
        // Largest range 1: the neighbours of both cells.
        {"range 1: leaving", "zones", range1, {{"infantry", 3, 4, 5}}, 1, 3},
        {"range 1: leaving an incomplete unit's zone", "zones", range1,
         {{"infantry", 3, 4, 5, false}}, 1, 3},
        {"range 1: entering", "zones", range1, {{"infantry", 3, 7, 5}}, 1, 4},
        {"range 1: entering an incomplete unit's zone", "zones", range1,
         {{"infantry", 3, 7, 5, false}}, 1, 0},
        {"range 1: next to both cells, the larger", "zones", range1, {{"infantry", 3, 6, 4}}, 1, 4},
        {"range 1: a trusted side is another side", "zones", range1, {{"infantry", 2, 4, 5}}, 1, 3},
        {"range 1: sharing the new cell", "zones", range1, {{"infantry", 3, 6, 5}}, 1, 4},
        // Largest range 0 (no zone tables): units sharing the cells only.
        {"range 0: sharing the old cell", "base", costs, {{"infantry", 3, 5, 5}}, 0, 3},
        {"range 0: sharing the new cell", "base", costs, {{"infantry", 2, 6, 5}}, 0, 4},
        {"range 0: both, the larger", "base", costs,
         {{"infantry", 3, 5, 5}, {"tank", 3, 6, 5}}, 0, 7},
        {"range 0: own side charges nothing", "base", costs, {{"infantry", 1, 5, 5}}, 0, 0},
        {"range 0: a neighbour charges nothing", "base", costs, {{"infantry", 3, 4, 5}}, 0, 0},
    };
    for (const Case &c : cases) {
        a_unit *mover = game(c.module, c.setup, c.placed);
        EXPECT_EQ(max_zoc_range, c.want_range) << c.what;
        // The charge depends on where the mover now stands, so a failed change of cell ends the
        // test here.
        ASSERT_EQ(change_cell(mover, 6, 5), 1) << c.what;
        EXPECT_EQ(zoc_move_cost(mover, 5, 5, 0), c.want) << c.what;
    }
}

TEST_F(ZocTest, ZoneChargeIsPartOfTheStep)
{
    a_unit *mover = game("zones", nothing, {{"infantry", 3, 7, 5}});
    int inf = utype("infantry");
    pelko_test::set_table("mp-to-enter-zoc", inf, inf, 4);
    // 1 mp for the plains, 4 for entering the zone: 5 acp at speed 100,
    // more than the infantry has, but the do step does not check.
    EXPECT_EQ(do_move_action(mover, mover, 6, 5, 0), 45);
    // The charge may take the points below zero, but not below the type's minimum: 4 - 5 gives -1,
    // or the minimum if that is higher.
    EXPECT_EQ(acp(mover), std::max(4 - 5, u_acp_min(inf)));
    EXPECT_EQ(mover->x, 6);
}

TEST_F(ZocTest, WalkChargesZonesFromTheCellJustLeft)
{
    // East from (5, 5) to (8, 5) past a green infantry at (7, 6): the first
    // step stays out of its zone, the second enters it (4), the third moves
    // within it (2).  Each step's mp is 1 for the plains.
    a_unit *mover = game("zones", nothing, {{"infantry", 3, 7, 6}});
    int inf = utype("infantry");
    pelko_test::set_table("mp-to-enter-zoc", inf, inf, 4);
    pelko_test::set_table("mp-to-leave-zoc", inf, inf, 3);
    pelko_test::set_table("mp-to-traverse-zoc", inf, inf, 2);
    // Enough points that the whole walk stays above zero, so no minimum hides part of the charge:
    // the three steps take 16 and leave 4.
    set_acp(mover, 20);
    EXPECT_EQ(do_move_action(mover, mover, 8, 5, 0), 45);
    EXPECT_EQ(mover->x, 8);
    EXPECT_EQ(mover->act->actualmoves, 3);
    // Each step is charged the movement points of the walk so far, not just its own. The steps
    // cost 1, 5 and 3, so the totals are 1, 6 and 9, together 16.
    const int running[3] = {1, 1 + (1 + 4), 1 + (1 + 4) + (1 + 2)};
    EXPECT_EQ(acp(mover), 20 - (running[0] + running[1] + running[2]) * 100 / 100);
}

// ---- Control ----

TEST_F(ZocTest, ControlChange)
{
    struct Case {
        const char *what;
        int controller, people;
        int want;
    };
    const int none = NOSIDE_CELL;
    // A change of holder goes to the mover's side unless the cell's people belong to a side it
    // trusts: with people of side 2 the cell goes from 3 to 2, with people of side 3 it goes to 1.
    const Case cases[] = {
        {"no side controls it", none, none, none},
        {"the mover's side holds it", 1, none, 1},
        {"a trusted side holds it", 2, none, 2},
        {"an enemy holds it", 3, none, 1},
        {"the independents hold it", 0, none, 1},
        {"people of a trusted side take it", 3, 2, 2},
        {"people of the mover's side", 3, 1, 1},
        {"people of an enemy side", 3, 3, 1},
    };
    for (const Case &c : cases) {
        reset_engine();
        sides.clear();
        load();
        allocate_area_control_sides();
        allocate_area_people_sides();
        int cells = area.width * area.height;
        for (a_side *s : sides) {
            // Only the tested cell is given a value and read back. Starting at 5 lets both a step
            // up and a step down show.
            s->coverage = static_cast<int16_t *>(xmalloc(sizeof(int16_t) * cells));
            s->coverage[cell_index(6, 5)] = 5;
        }
        show(sides[1]);
        show(sides[3]);
        set_control_side_at(6, 5, c.controller);
        set_people_side_at(6, 5, c.people);
        // Drops calls recorded during the preparation, so that cell_calls() holds just those of
        // the change.
        headless::clear();
        change_control_side_around(6, 5, utype("tank"), sides[1]);
        EXPECT_EQ(control_side_at(6, 5), c.want) << c.what;
        bool changed = c.want != c.controller;
        // Coverage: up for every side the mover trusts, down for the sides
        // it does not trust that are (or are trusted by) the old holder.
        std::vector<int> want_coverage;
        for (a_side *s : sides) {
            int n = 5;
            // Trust by the mover is tested first, so such a side goes up even if the old holder
            // trusts it too. When side 3 loses the cell, side 2 ends at 6 and side 3 at 4. An
            // unchanged cell leaves all at 5.
            if (changed && trusted_side(sides[1], s))
                ++n;
            else if (changed && (side_number(s) == c.controller
                                 || (side_n(c.controller) && trusted_side(side_n(c.controller), s))))
                --n;
            want_coverage.push_back(n);
        }
        std::vector<int> coverage;
        for (a_side *s : sides)
            coverage.push_back(s->coverage[cell_index(6, 5)]);
        EXPECT_EQ(coverage, want_coverage) << c.what;
        std::vector<std::string> want_calls;
        if (changed) {
            // Every side in the game that knows the cell redraws it.
            want_calls = {"0 6 5 3", "1 6 5 3", "2 6 5 3", "3 6 5 3"};
            // The old holder gets one further call. Only 3 and 0 occur here, because cells held by
            // side 1, side 2 or no side keep their controller in these cases; then the expected
            // list stays empty.
            if (c.controller == 3)
                want_calls.push_back("3 6 5 4");
            if (c.controller == 0)
                want_calls.push_back("0 6 5 4");
        }
        EXPECT_EQ(cell_calls(), want_calls) << c.what;
    }
}

TEST_F(ZocTest, MovesTakeControlOnlyWithAControlRange)
{
    load();
    // The control layer must exist before a controller can be set on a cell.
    allocate_area_control_sides();
    a_unit *tank = unit("red-tank");
    set_control_side_at(3, 4, 3);
    move_unit(tank, 3, 4);
    EXPECT_EQ(control_side_at(3, 4), 3);
    // With range 0 the tank controls just the cell it stands on, which is enough to take (3, 4).
    pelko_test::set_table("control-range", tank->type, ttype("plains"), 0);
    // The tank already stands on (3, 4), so it steps off first; control is then taken by a real
    // entry under the new table.
    move_unit(tank, 3, 3);
    move_unit(tank, 3, 4);
    EXPECT_EQ(control_side_at(3, 4), 1);
}

}  // namespace
}  // namespace movetest
