// Tests of changing a unit's side and of working terrain: the checks of
// the four actions, the material trade of each terrain action with the
// unit that does the work, coatings and their depth limits, and which
// sides are told of a worked cell.
#include <string>
#include <vector>

#include "rules/develop.h"
#include "rules/material.h"
#include "rules/terrain_actions.h"
#include "tests/rules/economy_fixture.h"
#include "world/view.h"

namespace economy_test {
namespace {

class TerrainActions : public EconomyTest {};

TEST_F(TerrainActions, ChangeSideCheck)
{
    struct Case {
        const char *name;
        int side;      // index into sides, -1 for none
        int acp;
        int type;
        void (*setup)(std::vector<a_side *> &sides);
        int result;
    } cases[] = {
        {"passes", 2, 4, AGENT, nullptr, 36},
        {"to the independents", 0, 4, AGENT, nullptr, 36},
        {"no side", -1, 4, AGENT, nullptr, 37},
        {"its own side", 1, 4, AGENT, nullptr, 37},
        {"a side out of the game", 2, 4, AGENT,
         [](std::vector<a_side *> &s) { s[2]->ingame = 0; }, 37},
        {"a type that cannot", 2, 4, WORKER, nullptr, 38},
        {"a cost beyond any turn", 2, 4, AGENT,
         [](std::vector<a_side *> &) { utypes[AGENT].acp_to_change_side = 5; }, 38},
        {"no points", 2, 1, AGENT, nullptr, 40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        a_unit *unit = place(c.type, sides[1], 5, 5, c.acp);
        if (c.setup != nullptr)
            c.setup(sides);
        a_side *side = c.side >= 0 ? sides[c.side] : nullptr;
        EXPECT_EQ(check_change_side_action(unit, unit, side), c.result);
    }
}

// A unit its side controls goes over; one it does not control stays, and
// the points are paid either way.
TEST_F(TerrainActions, ChangeSideSteps)
{
    a_unit *unit = place(AGENT, sides[1], 5, 5, 4);
    a_unit *foreign = place(AGENT, sides[2], 6, 5, 4);
    EXPECT_EQ(check_change_side_action(unit, foreign, sides[1]), 36);
    EXPECT_EQ(do_change_side_action(unit, foreign, sides[1]), 37);
    EXPECT_EQ(foreign->side, sides[2]);
    EXPECT_EQ(unit->act->acp, 2);
    init_history();
    start_history();
    EXPECT_EQ(do_change_side_action(unit, unit, sides[2]), 45);
    EXPECT_EQ(unit->side, sides[2]);
    // Recorded as an acquisition.
    ASSERT_NE(history->prev, history);
    EXPECT_EQ(history->prev->type, H_UNIT_ACQUIRED);
    EXPECT_EQ(unit->act->acp, 0);
    // Through the executor, with the side given by number.
    a_unit *other = place(AGENT, sides[1], 4, 5, 4);
    a_action action{};
    action.type = ACTION_CHANGE_SIDE;
    action.args[0] = 2;
    EXPECT_EQ(execute_action(other, &action), 45);
    EXPECT_EQ(other->side, sides[2]);
}

// A change-side with no side stores nothing.
TEST_F(TerrainActions, PrepareChangeSide)
{
    a_unit *unit = place(AGENT, sides[1], 5, 5, 4);
    unit->act->nextaction = a_action{};
    EXPECT_EQ(prep_change_side_action(unit, unit, nullptr), 0);
    EXPECT_EQ(unit->act->nextaction.type, 0);
    EXPECT_EQ(prep_change_side_action(unit, unit, sides[2]), 1);
    EXPECT_EQ(unit->act->nextaction.type, ACTION_CHANGE_SIDE);
    EXPECT_EQ(unit->act->nextaction.args[0], 2);
    EXPECT_EQ(prep_alter_cell_action(unit, unit, 6, 5, MINE), 1);
    EXPECT_EQ(unit->act->nextaction.type, ACTION_ALTER_TERRAIN);
    EXPECT_EQ(prep_add_terrain_action(unit, unit, 6, 5, 2, WALL), 1);
    EXPECT_EQ(unit->act->nextaction.args[2], 2);
    EXPECT_EQ(prep_remove_terrain_action(nullptr, unit, 6, 5, 2, WALL), 0);
}

// The alter-terrain check, one row per condition in its order.  The
// worker stands at (1, 5), beside the outer ring cell (0, 5).
TEST_F(TerrainActions, AlterCheck)
{
    struct Case {
        const char *name;
        int x, y, t;
        int acp;
        int fuel;
        void (*setup)();
        int result;
    } cases[] = {
        {"passes", 2, 5, MINE, 6, 1, nullptr, 36},
        {"the outer ring", 0, 5, MINE, 6, 1, nullptr, 36},
        {"off the area", -1, 5, MINE, 6, 1, nullptr, 37},
        {"a border type", 2, 5, WALL, 6, 1, nullptr, 37},
        {"no terrain type", 2, 5, 6, 6, 1, nullptr, 37},
        {"no cost to add", 2, 5, WASTE, 6, 1, nullptr, 38},
        {"no cost to remove", 2, 5, MINE, 6, 1,
         [] { set_table("acp-to-remove-terrain", WORKER, PLAIN, 0); }, 38},
        {"the sum beyond any turn", 2, 5, MINE, 6, 1,
         [] { set_table("acp-to-add-terrain", WORKER, MINE, 6); }, 38},
        {"out of range", 3, 5, MINE, 6, 1, nullptr, 37},
        {"no points", 2, 5, MINE, 3, 1, nullptr, 40},
        {"consumption beyond the yield", 2, 5, MINE, 6, 0, nullptr, 41},
        {"material to remove", 2, 5, MINE, 6, 1,
         [] { set_table("material-to-remove-terrain", WORKER, GOLD, 1); }, 41},
        {"material to add", 2, 5, MINE, 6, 1,
         [] { set_table("material-to-add-terrain", WORKER, GOLD, 1); }, 41},
        {"the yield covers the consumption", 2, 5, MINE, 6, 0,
         [] { set_table("material-per-remove-terrain", PLAIN, FUEL, 1); }, 36},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        a_unit *unit = place(WORKER, sides[1], 1, 5, c.acp);
        unit->supply[FUEL] = static_cast<int16_t>(c.fuel);
        if (c.setup != nullptr)
            c.setup();
        EXPECT_EQ(check_alter_cell_action(unit, unit, c.x, c.y, c.t), c.result);
    }
}

// Plain to mine: the cell changes, the plain's ore is yielded, the mine's
// fuel consumed, and the acting unit pays both costs.
TEST_F(TerrainActions, AlterSteps)
{
    a_unit *unit = place(WORKER, sides[1], 5, 5, 6);
    a_unit *actee = place(WORKER, sides[1], 6, 5, 6);
    actee->supply[FUEL] = 3;
    actee->supply[ORE] = 1;
    EXPECT_EQ(check_alter_cell_action(unit, actee, 7, 5, MINE), 36);
    EXPECT_EQ(do_alter_cell_action(unit, actee, 7, 5, MINE), 45);
    EXPECT_EQ(terrain_at(7, 5), MINE);
    EXPECT_EQ(material_at(7, 5, ORE), 6);
    EXPECT_EQ(actee->supply[FUEL], 2);
    EXPECT_EQ(actee->supply[ORE], 5);
    EXPECT_EQ(unit->act->acp, 2);
    EXPECT_EQ(actee->act->acp, 6);
}

// The settlement of a yield with a unit's stock: a negative yield takes,
// one within the room is added, one beyond it fills the stock and pushes
// old stock out to the units around, and a unit without storage hands on
// nothing.
TEST_F(TerrainActions, YieldSettlement)
{
    struct Case {
        const char *name;
        int type;
        int stock;
        int yield;
        int want_stock;
        int want_handed_on;
    } cases[] = {
        {"negative", WORKER, 5, -3, 2, 0},
        {"within the room", WORKER, 5, 4, 9, 0},
        {"exactly the room", WORKER, 5, 5, 10, 0},
        {"beyond the room", WORKER, 5, 8, 10, 3},
        {"beyond the whole capacity", WORKER, 2, 25, 10, 10},
        {"no storage", AGENT, 0, 5, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        a_unit *unit = place(c.type, sides[1], 5, 5, 4);
        a_unit *depot = place(DEPOT, sides[1], 6, 5);
        unit->supply[ORE] = static_cast<int16_t>(c.stock);
        settle_material_yield(unit, ORE, c.yield);
        EXPECT_EQ(unit->supply[ORE], c.want_stock);
        EXPECT_EQ(depot->supply[ORE], c.want_handed_on);
    }
}

// The add and remove checks, one row per condition in their order.
TEST_F(TerrainActions, AddAndRemoveChecks)
{
    struct Case {
        const char *name;
        bool add;
        int x, y, d, t;
        int acp;
        int fuel;
        void (*setup)();
        int result;
    } cases[] = {
        {"add passes", true, 6, 5, 1, WALL, 6, 2, nullptr, 36},
        {"remove passes without the consumption", false, 6, 5, 1, WALL, 6, 0, nullptr, 36},
        {"a coating", true, 6, 5, 5, SNOW, 6, 0, nullptr, 36},
        {"the outer ring", true, 0, 5, 1, WALL, 6, 2, nullptr, 37},
        {"off the area", false, 0, 0, 1, WALL, 6, 2, nullptr, 37},
        {"remove on the outer ring", false, 0, 5, 1, WALL, 6, 2, nullptr, 37},
        {"direction 6", true, 6, 5, 6, WALL, 6, 2, nullptr, 37},
        {"direction -1", false, 6, 5, -1, SNOW, 6, 2, nullptr, 37},
        {"a cell terrain", true, 6, 5, 1, MINE, 6, 2, nullptr, 37},
        {"no terrain type", false, 6, 5, 1, 6, 6, 2, nullptr, 37},
        {"no cost", true, 6, 5, 1, WALL, 6, 2,
         [] { set_table("acp-to-add-terrain", WORKER, WALL, 0); }, 38},
        {"a cost beyond any turn", false, 6, 5, 1, WALL, 6, 2,
         [] { set_table("acp-to-remove-terrain", WORKER, WALL, 7); }, 38},
        {"out of range", true, 7, 5, 1, WALL, 6, 2, nullptr, 43},
        {"out of range to remove", false, 7, 5, 1, WALL, 6, 2, nullptr, 43},
        {"no points", true, 6, 5, 1, WALL, 1, 2, nullptr, 40},
        {"the consumption on hand", true, 6, 5, 1, WALL, 6, 1, nullptr, 41},
        {"material to add", true, 6, 5, 1, WALL, 6, 2,
         [] { set_table("material-to-add-terrain", WORKER, GOLD, 1); }, 41},
        {"material to remove", false, 6, 5, 1, WALL, 6, 2,
         [] { set_table("material-to-remove-terrain", WORKER, GOLD, 1); }, 41},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        a_unit *unit = place(WORKER, sides[1], 5, 5, c.acp);
        unit->supply[FUEL] = static_cast<int16_t>(c.fuel);
        if (c.setup != nullptr)
            c.setup();
        int result = c.add ? check_add_terrain_action(unit, unit, c.x, c.y, c.d, c.t)
                           : check_remove_terrain_action(unit, unit, c.x, c.y, c.d, c.t);
        EXPECT_EQ(result, c.result);
    }
}

// Borders and connections: a new edge costs the full points, one already
// there costs 1 and still consumes; removing an edge that is not there
// costs 1 and still yields; both cells of the edge change.
TEST_F(TerrainActions, BordersAndConnections)
{
    a_unit *unit = place(WORKER, sides[1], 5, 5, 6);
    for (int t : {WALL, ROAD}) {
        SCOPED_TRACE(t);
        auto add = [&](int d) { return do_add_terrain_action(unit, unit, 5, 5, d, t); };
        auto remove = [&](int d) { return do_remove_terrain_action(unit, unit, 5, 5, d, t); };
        int fuel_use = t == WALL ? 2 : 0;
        int fuel_gain = t == WALL ? 3 : 0;
        struct Step {
            bool add;
            int d;
            int cost;
            bool edge_after;
        } steps[] = {
            {true, 1, 2, true},
            {true, 1, 1, true},
            {false, 1, 2, false},
            {false, 1, 1, false},
        };
        for (const Step &s : steps) {
            unit->act->acp = 6;
            unit->supply[FUEL] = 4;
            EXPECT_EQ(s.add ? add(s.d) : remove(s.d), 45);
            EXPECT_EQ(unit->act->acp, 6 - s.cost);
            EXPECT_EQ(unit->supply[FUEL], s.add ? 4 - fuel_use : 4 + fuel_gain);
            ASSERT_TRUE(aux_terrain_defined(t));
            EXPECT_EQ((aux_terrain_at(5, 5, t) >> s.d) & 1, s.edge_after ? 1 : 0);
            // Direction 1 (east) of (5, 5) is direction 4 (west) of (6, 5).
            EXPECT_EQ((aux_terrain_at(6, 5, t) >> 4) & 1, s.edge_after ? 1 : 0);
        }
    }
}

// Coatings: the first add makes the layer; depths stop at
// "coating-depth-max" and never pass 63; a removal that leaves less than
// "coating-depth-min" clears the coating; removing where no layer exists
// finds depth 0 and costs 1.
TEST_F(TerrainActions, Coatings)
{
    a_unit *unit = place(WORKER, sides[1], 5, 5, 6);
    unit->supply[ORE] = 0;
    EXPECT_FALSE(aux_terrain_defined(SNOW));
    EXPECT_EQ(do_remove_terrain_action(unit, unit, 5, 5, 2, SNOW), 45);
    EXPECT_FALSE(aux_terrain_defined(SNOW));
    EXPECT_EQ(unit->act->acp, 5);
    EXPECT_EQ(unit->supply[ORE], 2);
    struct Step {
        bool add;
        int d;
        int depth_after;
        int cost;
    } steps[] = {
        {true, 4, 4, 1},
        {true, 5, 9, 1},
        {true, 5, 10, 1},
        {true, 3, 10, 1},
        {false, 5, 5, 1},
        {false, 3, 0, 1},
        {false, 3, 0, 1},
        {true, 0, 0, 1},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.depth_after);
        unit->act->acp = 6;
        EXPECT_EQ(s.add ? do_add_terrain_action(unit, unit, 5, 5, s.d, SNOW)
                        : do_remove_terrain_action(unit, unit, 5, 5, s.d, SNOW),
                  45);
        ASSERT_TRUE(aux_terrain_defined(SNOW));
        EXPECT_EQ(aux_terrain_at(5, 5, SNOW), s.depth_after);
        // Points: the cost when the depth changed, else 1 (the snow's own
        // cost is 1 as well, so the change is also checked here).
        EXPECT_EQ(unit->act->acp, 6 - s.cost);
    }
    // A coating-depth-max past the 6 bits of the layer: 63 at most.
    set_table("coating-depth-max", PLAIN, SNOW, 200);
    set_table("acp-to-add-terrain", WORKER, SNOW, 3);
    for (int i = 0; i < 20; ++i) {
        unit->act->acp = 6;
        do_add_terrain_action(unit, unit, 5, 5, 5, SNOW);
    }
    EXPECT_EQ(aux_terrain_at(5, 5, SNOW), 63);
    EXPECT_EQ(unit->act->acp, 5);
    unit->act->acp = 6;
    do_add_terrain_action(unit, unit, 5, 5, 5, SNOW);
    EXPECT_EQ(unit->act->acp, 5);
    // The fuel table of snow is empty: nothing was consumed.
    EXPECT_EQ(unit->supply[FUEL], 0);
}

// The cost of an add that changes the depth is the table's, of one that
// does not is 1.
TEST_F(TerrainActions, CoatingCosts)
{
    set_table("acp-to-add-terrain", WORKER, SNOW, 4);
    set_table("acp-to-remove-terrain", WORKER, SNOW, 3);
    a_unit *unit = place(WORKER, sides[1], 5, 5, 6);
    struct Step {
        bool add;
        int d;
        int cost;
    } steps[] = {
        {true, 9, 4}, {true, 9, 4}, {true, 9, 1}, {false, 2, 3}, {false, 0, 1},
    };
    for (const Step &s : steps) {
        unit->act->acp = 6;
        if (s.add)
            do_add_terrain_action(unit, unit, 5, 5, s.d, SNOW);
        else
            do_remove_terrain_action(unit, unit, 5, 5, s.d, SNOW);
        EXPECT_EQ(unit->act->acp, 6 - s.cost);
    }
    EXPECT_EQ(aux_terrain_at(5, 5, SNOW), 8);
}

// Prepared actions of each type run through the executor with their
// arguments in the order of their letters.
TEST_F(TerrainActions, PreparedActionsRunThroughTheExecutor)
{
    a_unit *worker = place(WORKER, sides[1], 5, 5, 6);
    a_unit *lab = place(LAB, sides[1], 5, 5, 4);
    a_unit *smith = place(SMITH, sides[1], 5, 5, 4);
    a_unit *truck = place(TRUCK, sides[1], 6, 5, 4);
    set_material_at(4, 5, ORE, 5);
    struct Case {
        const char *name;
        a_unit *unit;
        int (*prepare)(a_unit *unit, a_unit *other);
        bool (*effect)(a_unit *unit, a_unit *other);
    } cases[] = {
        {"produce", worker, [](a_unit *u, a_unit *) { return prep_produce_action(u, u, FUEL, 4); },
         [](a_unit *u, a_unit *) { return u->supply[FUEL] == 4; }},
        {"extract", worker,
         [](a_unit *u, a_unit *) { return prep_extract_action(u, u, 4, 5, ORE, 3); },
         [](a_unit *u, a_unit *) { return u->supply[ORE] == 3 && material_at(4, 5, ORE) == 2; }},
        {"transfer", worker,
         [](a_unit *u, a_unit *o) { return prep_transfer_action(u, u, FUEL, 3, o); },
         [](a_unit *u, a_unit *o) { return u->supply[FUEL] == 1 && o->supply[FUEL] == 3; }},
        {"develop", lab, [](a_unit *u, a_unit *) { return prep_develop_action(u, u, CANNON); },
         [](a_unit *u, a_unit *) { return u->side->tech[CANNON] == 1; }},
        {"toolup", smith, [](a_unit *u, a_unit *) { return prep_toolup_action(u, u, RIFLE); },
         [](a_unit *u, a_unit *) { return u->tooling != nullptr && u->tooling[RIFLE] == 3; }},
        {"alter", worker, [](a_unit *u, a_unit *) { return prep_alter_cell_action(u, u, 5, 6, MINE); },
         [](a_unit *, a_unit *) { return terrain_at(5, 6) == MINE; }},
        {"add", worker,
         [](a_unit *u, a_unit *) { return prep_add_terrain_action(u, u, 5, 5, 3, SNOW); },
         [](a_unit *, a_unit *) { return aux_terrain_at(5, 5, SNOW) == 3; }},
        {"remove", worker,
         [](a_unit *u, a_unit *) { return prep_remove_terrain_action(u, u, 5, 5, 1, SNOW); },
         [](a_unit *, a_unit *) { return aux_terrain_at(5, 5, SNOW) == 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.unit->act->acp = static_cast<int16_t>(u_acp(c.unit->type));
        ASSERT_EQ(c.prepare(c.unit, truck), 1);
        a_action action = c.unit->act->nextaction;
        EXPECT_EQ(execute_action(c.unit, &action), 45);
        EXPECT_TRUE(c.effect(c.unit, truck));
        EXPECT_LT(c.unit->act->acp, u_acp(c.unit->type));
    }
}

// Every side with an active display is told of the worked cell, unless it
// has never seen the cell and does not see everything; a side that keeps
// no terrain view counts as having seen it.  Sides without a display are
// not told.
TEST_F(TerrainActions, DisplayRecipients)
{
    a_unit *unit = place(WORKER, sides[1], 5, 5, 6);
    a_side *extra = create_side();
    extra->ingame = 1;
    for (a_side *side : {sides[1], sides[2]}) {
        init_view(side);
        ASSERT_NE(side->terrain_view, nullptr);
    }
    sides[1]->terrain_view[cell_index(6, 5)] = PLAIN + 1;
    sides[2]->terrain_view[cell_index(6, 5)] = 0;
    ASSERT_EQ(indepside->terrain_view, nullptr);
    for (a_side *side : {indepside, sides[1], sides[2]})
        give_display(side);
    struct Case {
        const char *name;
        bool see_all;
        std::vector<std::string> want;
    } cases[] = {
        {"seen and without a view", false, {"s0 6 5 3", "s1 6 5 3"}},
        {"a side that sees everything", true, {"s0 6 5 3", "s1 6 5 3", "s2 6 5 3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sides[2]->see_all = c.see_all ? 1 : 0;
        unit->supply[FUEL] = 4;
        headless::clear();
        do_add_terrain_action(unit, unit, 6, 5, 0, WALL);
        EXPECT_EQ(calls_of("update_cell_display"), c.want);
        headless::clear();
        do_remove_terrain_action(unit, unit, 6, 5, 0, WALL);
        EXPECT_EQ(calls_of("update_cell_display"), c.want);
        // Removing what is not there changes nothing and still tells them.
        headless::clear();
        do_remove_terrain_action(unit, unit, 6, 5, 0, WALL);
        EXPECT_EQ(calls_of("update_cell_display"), c.want);
    }
    sides[2]->see_all = 0;
    for (a_side *side : {indepside, sides[1], sides[2]})
        headless::set_active(side, false);
}

}  // namespace
}  // namespace economy_test
