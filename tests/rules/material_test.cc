// Tests of producing, extracting and transferring materials, of moving
// material between two units, and of the order in which a surplus is
// handed on to the units around the unit that cannot keep it.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "rules/material.h"
#include "tests/rules/economy_fixture.h"
#include "world/view.h"

namespace economy_test {
namespace {

class Material : public EconomyTest {
  protected:
    // The units whose displays were updated, in order, as ids.
    static std::vector<int> updated_units()
    {
        std::vector<int> out;
        for (const auto &c : headless::calls())
            if (c.name == "update_unit_display" && c.unit != nullptr)
                out.push_back(c.unit->id);
        return out;
    }
    // Leaves the unit room for exactly one more of material m.
    static void room_for_one(a_unit *unit, int m)
    {
        unit->supply[m] = static_cast<int16_t>(um_storage_x(unit->type, m) - 1);
    }
    a_unit *board(int u, a_side *side, a_unit *transport)
    {
        a_unit *unit = create_unit(u, 1);
        EXPECT_NE(unit, nullptr);
        set_unit_side(unit, side);
        set_unit_origside(unit, side);
        enter_transport(unit, transport);
        EXPECT_EQ(unit->transport, transport);
        headless::clear();
        return unit;
    }
};

// The produce check, one row per failing condition in its order.
TEST_F(Material, ProduceCheckRefusesInOrder)
{
    struct Case {
        const char *name;
        int m;
        int acp;
        void (*setup)(a_unit *unit);
        int result;
    } cases[] = {
        {"passes", FUEL, 4, nullptr, 36},
        {"acting unit dead", FUEL, 4, [](a_unit *u) { u->hp = 0; }, 37},
        {"acting unit outside the world", FUEL, 4, [](a_unit *u) { leave_cell(u); }, 37},
        {"material below the types", -1, 4, nullptr, 37},
        {"material past the types", 3, 4, nullptr, 37},
        {"no cost for the material", ORE, 4, nullptr, 38},
        {"cost beyond any turn",  FUEL, 4,
         [](a_unit *) { set_table("acp-to-produce", WORKER, FUEL, 7); }, 38},
        {"nothing per production", FUEL, 4,
         [](a_unit *) { set_table("material-per-production", WORKER, FUEL, 0); }, 38},
        {"no points now", FUEL, 0, nullptr, 40},
        {"material needed on hand", FUEL, 4,
         [](a_unit *) { set_table("material-to-produce", WORKER, GOLD, 1); }, 41},
        {"material on hand", FUEL, 4,
         [](a_unit *u) {
             set_table("material-to-produce", WORKER, GOLD, 1);
             u->supply[GOLD] = 1;
         },
         36},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        a_unit *unit = place(WORKER, sides[1], 5, 5, c.acp);
        if (c.setup != nullptr)
            c.setup(unit);
        EXPECT_EQ(check_produce_action(unit, unit, c.m, 3), c.result);
    }
}

// Produce: the amount is the smaller of the asked amount and
// "material-per-production", never below 0; what overflows pushes old stock
// out, and with nobody around the unit takes it back at distance 0.
TEST_F(Material, ProduceAmounts)
{
    struct Case {
        const char *name;
        int stock;
        int per_production;
        int n;
        int want_stock;
    } cases[] = {
        {"empty unit produces what it asks", 0, 5, 3, 3},
        {"no more than material-per-production", 0, 5, 9, 5},
        {"overflow returns to the unit itself", 7, 8, 8, 10},
        {"a negative amount produces nothing", 7, 8, -5, 7},
        {"the most negative amount produces nothing", 7, 8, INT_MIN, 7},
        {"zero produces nothing", 4, 8, 0, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set_table("material-per-production", WORKER, FUEL, c.per_production);
        a_unit *unit = place(WORKER, sides[1], 5, 5, 4);
        unit->supply[FUEL] = static_cast<int16_t>(c.stock);
        ASSERT_EQ(check_produce_action(unit, unit, FUEL, c.n), 36);
        EXPECT_EQ(do_produce_action(unit, unit, FUEL, c.n), 45);
        EXPECT_EQ(unit->supply[FUEL], c.want_stock);
        EXPECT_EQ(unit->act->acp, 3);
        kill_unit(unit, H_UNIT_DISBANDED);
        flush_dead_units();
    }
}

// Producing 8 while holding 7 of 10: the unit ends full, and the 5 pushed
// out go to a trusted unit beside it; an untrusted one gets nothing.
TEST_F(Material, ProduceOverflowIsHandedOn)
{
    a_unit *unit = place(WORKER, sides[1], 5, 5, 4);
    a_unit *stranger = place(DEPOT, sides[2], 5, 6);
    a_unit *friend_depot = place(DEPOT, sides[1], 6, 5);
    unit->supply[FUEL] = 7;
    a_action action{};
    action.type = ACTION_PRODUCE;
    action.args[0] = FUEL;
    action.args[1] = 8;
    EXPECT_EQ(execute_action(unit, &action), 45);
    EXPECT_EQ(unit->supply[FUEL], 10);
    EXPECT_EQ(friend_depot->supply[FUEL], 5);
    EXPECT_EQ(stranger->supply[FUEL], 0);
    EXPECT_EQ(unit->act->acp, 3);
}

// The surplus goes, in this order: up the transport chain; through the
// stack depth first, skipping the unit itself and units it does not trust;
// to the units standing in the six neighbouring cells; then over the
// hexagon of "out-length", column by column from the west and each column
// from the south, skipping cells the side never saw and units whose
// "in-length" is shorter than their distance, the unit itself at distance
// 0.  Every taker has room for one, so each takes one in turn.
TEST_F(Material, SurplusOrder)
{
    set_table("out-length", WORKER, FUEL, 2);
    set_table("in-length", DEPOT, FUEL, 2);
    set_table("in-length", TRUCK, FUEL, 2);
    set_table("in-length", WORKER, FUEL, 0);
    a_unit *outer = place(TRUCK, sides[1], 5, 5);
    a_unit *inner = board(TRUCK, sides[1], outer);
    a_unit *unit = board(WORKER, sides[1], inner);
    a_unit *stack_depot = place(DEPOT, sides[1], 5, 5);
    a_unit *stack_stranger = place(WORKER, sides[2], 5, 5);
    a_unit *carrier = place(TRUCK, sides[1], 5, 5);
    a_unit *rider = board(WORKER, sides[1], carrier);
    a_unit *last_depot = place(DEPOT, sides[1], 5, 5);
    a_unit *north = place(DEPOT, sides[1], 5, 6);      // direction 0
    a_unit *east_stranger = place(DEPOT, sides[2], 6, 5);
    a_unit *south = place(DEPOT, sides[1], 5, 4);      // direction 3
    a_unit *west_truck = place(TRUCK, sides[1], 4, 5); // direction 4
    a_unit *west_rider = board(WORKER, sides[1], west_truck);
    a_unit *far_west = place(DEPOT, sides[1], 3, 5);
    a_unit *far_north = place(DEPOT, sides[1], 5, 7);
    a_unit *unseen = place(DEPOT, sides[1], 7, 5);
    a_unit *too_far = place(DEPOT, sides[1], 8, 5);
    init_view(sides[1]);
    ASSERT_NE(sides[1]->terrain_view, nullptr);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            if (in_area(x, y))
                sides[1]->terrain_view[cell_index(x, y)] = PLAIN + 1;
    sides[1]->terrain_view[cell_index(7, 5)] = 0;
    std::vector<a_unit *> everyone = {outer, inner, unit, stack_depot, stack_stranger,
                                      carrier, rider, last_depot, north, east_stranger,
                                      south, west_truck, west_rider, far_west, far_north,
                                      unseen, too_far};
    for (a_unit *u : everyone)
        room_for_one(u, FUEL);
    headless::clear();
    distribute_material_surplus(unit, FUEL, 100);
    std::vector<int> want;
    for (a_unit *u : {inner, outer, stack_depot, carrier, rider, last_depot, north, south,
                      west_truck, far_west, unit, far_north})
        want.push_back(u->id);
    EXPECT_EQ(updated_units(), want);
    for (a_unit *u : {stack_stranger, east_stranger, west_rider, unseen, too_far}) {
        SCOPED_TRACE(u->id);
        EXPECT_EQ(u->supply[FUEL], um_storage_x(u->type, FUEL) - 1);
    }
    // A side that sees everything reaches the unseen cell too, after the
    // unit itself.
    for (a_unit *u : everyone)
        room_for_one(u, FUEL);
    sides[1]->see_all = 1;
    headless::clear();
    distribute_material_surplus(unit, FUEL, 100);
    want.push_back(unseen->id);
    EXPECT_EQ(updated_units(), want);
    sides[1]->see_all = 0;
    // A surplus that runs out stops at the taker it ran out at.
    for (a_unit *u : everyone)
        room_for_one(u, FUEL);
    headless::clear();
    distribute_material_surplus(unit, FUEL, 3);
    EXPECT_EQ(updated_units(), (std::vector<int>{inner->id, outer->id, stack_depot->id}));
    EXPECT_EQ(carrier->supply[FUEL], 19);
}

// The surplus goes to the unit's transport and that one's transport before
// anything in the stack, even units ahead of them in the stack; a third
// transport up waits for its turn in the stack.
TEST_F(Material, SurplusGoesUpTwoTransportsFirst)
{
    a_unit *depot = place(DEPOT, sides[1], 5, 5);
    a_unit *outer = place(TRUCK, sides[1], 5, 5);
    a_unit *middle = board(TRUCK, sides[1], outer);
    a_unit *inner = board(TRUCK, sides[1], middle);
    a_unit *unit = board(WORKER, sides[1], inner);
    ASSERT_EQ(unit_at(5, 5), depot);
    ASSERT_EQ(depot->nexthere, outer);
    for (a_unit *u : {depot, outer, middle, inner, unit})
        room_for_one(u, FUEL);
    headless::clear();
    distribute_material_surplus(unit, FUEL, 4);
    EXPECT_EQ(updated_units(), (std::vector<int>{inner->id, middle->id, depot->id, outer->id}));
    EXPECT_EQ(unit->supply[FUEL], um_storage_x(WORKER, FUEL) - 1);
}

// A taker holding more than its capacity is cut back and takes nothing;
// the excess goes on with the rest.
TEST_F(Material, GiveCutsBackAnOverfullTaker)
{
    a_unit *depot = place(DEPOT, sides[1]);
    struct Case {
        int stock;
        int amount;
        int want_left;
        int want_stock;
    } cases[] = {
        {0, 30, 0, 30},
        {90, 30, 20, 100},
        {100, 30, 30, 100},
        {104, 30, 34, 100},
        {50, 0, 0, 50},
        {50, -3, -3, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stock);
        depot->supply[FUEL] = static_cast<int16_t>(c.stock);
        EXPECT_EQ(give_material_to_unit(depot, FUEL, c.amount), c.want_left);
        EXPECT_EQ(depot->supply[FUEL], c.want_stock);
    }
}

// The extract check: the cell's stock, and with "no-indepside-ingame" the
// stocks of the independent units standing in the cell, must cover the
// amount.
TEST_F(Material, ExtractCheck)
{
    struct Case {
        const char *name;
        int cell_stock;
        int indep_stock;
        int no_indepside;
        int n;
        int acp;
        int result;
    } cases[] = {
        {"enough in the cell", 5, 0, 0, 5, 4, 36},
        {"too little in the cell", 4, 0, 0, 5, 4, 62},
        {"independents not counted", 4, 3, 0, 5, 4, 62},
        {"independents counted", 4, 3, 1, 7, 4, 36},
        {"independents counted, still short", 4, 3, 1, 8, 4, 62},
        {"no points", 5, 0, 0, 5, 1, 40},
        {"a negative amount", 0, 0, 0, -2, 4, 36},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        set_g_no_indepside_ingame(c.no_indepside);
        a_unit *unit = place(WORKER, sides[1], 5, 5, c.acp);
        a_unit *indep = place(DEPOT, indepside, 6, 5);
        indep->supply[ORE] = static_cast<int16_t>(c.indep_stock);
        set_material_at(6, 5, ORE, c.cell_stock);
        EXPECT_EQ(check_extract_action(unit, unit, 6, 5, ORE, c.n), c.result);
    }
    // No condition on the distance to the cell.
    a_unit *far = place(WORKER, sides[1], 2, 7, 4);
    set_material_at(9, 3, ORE, 2);
    EXPECT_EQ(check_extract_action(far, far, 9, 3, ORE, 2), 36);
    // The material-to-extract rule and the cost rules.
    a_unit *unit = place(WORKER, sides[1], 5, 5, 4);
    set_material_at(5, 5, ORE, 9);
    EXPECT_EQ(check_extract_action(unit, unit, 5, 5, FUEL, 1), 38);
    set_table("material-to-extract", WORKER, GOLD, 2);
    unit->supply[GOLD] = 1;
    EXPECT_EQ(check_extract_action(unit, unit, 5, 5, ORE, 1), 41);
    unit->supply[GOLD] = 2;
    EXPECT_EQ(check_extract_action(unit, unit, 5, 5, ORE, 1), 36);
    EXPECT_EQ(check_extract_action(unit, unit, 5, 5, 9, 1), 37);
}

// Extraction: emptying the cell may change its terrain, taking less never
// does and draws nothing; the independents are drained after the cell,
// first unit of the stack first; a full unit hands on part of its stock
// and extracts again into the room made.
TEST_F(Material, ExtractSteps)
{
    a_unit *unit = place(WORKER, sides[1], 5, 5, 6);
    set_terrain_at(6, 5, MINE);
    set_material_at(6, 5, ORE, 6);
    set_table("change-on-exhaustion-chance", MINE, ORE, 50);
    // Less than the whole stock: no roll, no change.
    int32_t before = randstate;
    EXPECT_EQ(do_extract_action(unit, unit, 6, 5, ORE, 4), 45);
    EXPECT_EQ(randstate, before);
    EXPECT_EQ(unit->supply[ORE], 4);
    EXPECT_EQ(material_at(6, 5, ORE), 2);
    EXPECT_EQ(terrain_at(6, 5), MINE);
    EXPECT_EQ(unit->act->acp, 4);
    // The last of it: one roll; on success the cell turns to waste.
    set_table("change-on-exhaustion-chance", MINE, ORE, 100);
    EXPECT_EQ(do_extract_action(unit, unit, 6, 5, ORE, 2), 45);
    EXPECT_EQ(material_at(6, 5, ORE), 0);
    EXPECT_EQ(terrain_at(6, 5), WASTE);
    EXPECT_EQ(unit->supply[ORE], 6);
    // With the chance rolled and failed the terrain stays.
    set_terrain_at(6, 5, MINE);
    set_material_at(6, 5, ORE, 1);
    set_table("change-on-exhaustion-chance", MINE, ORE, 1);
    init_xrandom(7);
    before = randstate;
    int roll = xrandom(100);
    init_xrandom(7);
    ASSERT_GE(roll, 1) << "pick a seed whose first roll fails";
    EXPECT_EQ(extract_material_at(unit, 6, 5, ORE, 1), 1);
    EXPECT_NE(randstate, before);
    EXPECT_EQ(terrain_at(6, 5), MINE);
}

TEST_F(Material, ExtractFromIndependentsAndWhenFull)
{
    set_g_no_indepside_ingame(1);
    a_unit *unit = place(WORKER, sides[1], 5, 5, 6);
    a_unit *first = place(DEPOT, indepside, 6, 5);
    a_unit *second = place(DEPOT, indepside, 6, 5);
    a_unit *own = place(DEPOT, sides[2], 6, 5);
    first->supply[ORE] = 2;
    second->supply[ORE] = 5;
    own->supply[ORE] = 9;
    set_material_at(6, 5, ORE, 3);
    EXPECT_EQ(check_extract_action(unit, unit, 6, 5, ORE, 10), 36);
    EXPECT_EQ(extract_material_at(unit, 6, 5, ORE, 7), 7);
    EXPECT_EQ(material_at(6, 5, ORE), 0);
    EXPECT_EQ(first->supply[ORE], 0);
    EXPECT_EQ(second->supply[ORE], 3);
    EXPECT_EQ(own->supply[ORE], 9);
    EXPECT_EQ(unit->supply[ORE], 7);
    // Without the variable the independents keep theirs.
    set_g_no_indepside_ingame(0);
    EXPECT_EQ(extract_material_at(unit, 6, 5, ORE, 2), 0);
    EXPECT_EQ(second->supply[ORE], 3);
    // A full unit hands 3 of its stock to the depot beside it and
    // extracts again into the room made.
    a_unit *depot = place(DEPOT, sides[1], 4, 5);
    unit->supply[ORE] = 10;
    set_material_at(5, 5, ORE, 8);
    EXPECT_EQ(do_extract_action(unit, unit, 5, 5, ORE, 3), 45);
    EXPECT_EQ(depot->supply[ORE], 3);
    EXPECT_EQ(unit->supply[ORE], 10);
    EXPECT_EQ(material_at(5, 5, ORE), 5);
}

// An amount of 0 or less takes nothing and moves nothing into the cell;
// the step passes.  Asking for more than there is warns after paying.
TEST_F(Material, ExtractAmountsFromOutside)
{
    a_unit *unit = place(WORKER, sides[1], 5, 5, 6);
    unit->supply[ORE] = 4;
    set_material_at(5, 5, ORE, 2);
    for (int n : {0, -3, INT_MIN}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(extract_material_at(unit, 5, 5, ORE, n), 0);
        EXPECT_EQ(unit->supply[ORE], 4);
        EXPECT_EQ(material_at(5, 5, ORE), 2);
    }
    unit->act->acp = 6;
    EXPECT_EQ(do_extract_action(unit, unit, 5, 5, ORE, -3), 45);
    EXPECT_EQ(unit->supply[ORE], 4);
    EXPECT_EQ(material_at(5, 5, ORE), 2);
    EXPECT_EQ(unit->act->acp, 4);
    headless::clear();
    EXPECT_EQ(do_extract_action(unit, unit, 5, 5, ORE, 5), 37);
    EXPECT_EQ(unit->supply[ORE], 6);
    EXPECT_EQ(unit->act->acp, 2);
    ASSERT_EQ(report_texts().size(), 1u);
    EXPECT_EQ(report_texts()[0], std::string(short_unit_handle(unit)) + " unable to extract 5 ore at (5, 5).");
    // A unit holding more than its capacity takes nothing and gives
    // nothing to the cell.
    unit->supply[ORE] = 12;
    set_material_at(5, 5, ORE, 3);
    EXPECT_EQ(extract_material_at(unit, 5, 5, ORE, 2), 0);
    EXPECT_EQ(unit->supply[ORE], 12);
    EXPECT_EQ(material_at(5, 5, ORE), 3);
}

// A terrain-exhaustion-type that is no cell-terrain type counts as none,
// with a warning, after the chance was rolled.
TEST_F(Material, ExhaustionTypeOutsideTheCellTerrains)
{
    a_unit *unit = place(WORKER, sides[1], 5, 5, 6);
    struct Case {
        int type;
        const char *warning;
    } cases[] = {
        {77, "terrain-exhaustion-type of mine for ore is 77, not a cell-terrain type; taken as none"},
        {-5, "terrain-exhaustion-type of mine for ore is -5, not a cell-terrain type; taken as none"},
        {WALL, "terrain-exhaustion-type of mine for ore is 3, not a cell-terrain type; taken as none"},
        {-1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        set_table("terrain-exhaustion-type", MINE, ORE, c.type);
        set_terrain_at(6, 5, MINE);
        set_material_at(6, 5, ORE, 1);
        unit->supply[ORE] = 0;
        headless::clear();
        EXPECT_EQ(extract_material_at(unit, 6, 5, ORE, 1), 1);
        EXPECT_EQ(terrain_at(6, 5), MINE);
        if (c.warning != nullptr)
            EXPECT_EQ(report_texts(), std::vector<std::string>{c.warning});
        else
            EXPECT_EQ(report_texts(), std::vector<std::string>{});
    }
}

// The transfer check, one row per condition in its order.
TEST_F(Material, TransferCheck)
{
    struct Case {
        const char *name;
        int m;
        int n;
        int acp;
        void (*setup)(a_unit *unit, a_unit *other);
        int result;
    } cases[] = {
        {"give", FUEL, 3, 4, nullptr, 36},
        {"take", FUEL, -3, 4, nullptr, 36},
        {"zero", FUEL, 0, 4, nullptr, 37},
        {"bad material", 5, 3, 4, nullptr, 37},
        {"other gone", FUEL, 3, 4, [](a_unit *, a_unit *o) { o->hp = 0; }, 37},
        {"take: actee cannot load", FUEL, -3, 4,
         [](a_unit *, a_unit *) { set_table("acp-to-load", WORKER, FUEL, 0); }, 38},
        {"take: acting other cannot unload", FUEL, -3, 4,
         [](a_unit *, a_unit *) { set_table("acp-to-unload", TRUCK, FUEL, 0); }, 38},
        {"take: unload beyond any turn", FUEL, -3, 4,
         [](a_unit *, a_unit *) { set_table("acp-to-unload", TRUCK, FUEL, 9); }, 38},
        {"take: other has none", FUEL, -3, 4, [](a_unit *, a_unit *o) { o->supply[FUEL] = 0; }, 37},
        {"give: actee cannot unload", FUEL, 3, 4,
         [](a_unit *, a_unit *) { set_table("acp-to-unload", WORKER, FUEL, 0); }, 38},
        {"give: acting other cannot load", FUEL, 3, 4,
         [](a_unit *, a_unit *) { set_table("acp-to-load", TRUCK, FUEL, 0); }, 38},
        {"give: unload beyond any turn", FUEL, 3, 4,
         [](a_unit *, a_unit *) { set_table("acp-to-unload", WORKER, FUEL, 7); }, 38},
        {"give: actee has none", FUEL, 3, 4, [](a_unit *u, a_unit *) { u->supply[FUEL] = 0; }, 37},
        {"receiver has no storage", FUEL, 3, 4,
         [](a_unit *, a_unit *) { set_table("unit-storage-x", TRUCK, FUEL, 0); }, 37},
        {"no point", FUEL, 3, 0, nullptr, 40},
        {"one point is enough", ORE, 3, 1, nullptr, 36},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        a_unit *unit = place(WORKER, sides[1], 5, 5, c.acp);
        a_unit *other = place(TRUCK, sides[2], 8, 3);
        unit->supply[FUEL] = unit->supply[ORE] = 5;
        other->supply[FUEL] = 5;
        if (c.setup != nullptr)
            c.setup(unit, other);
        EXPECT_EQ(check_transfer_action(unit, unit, c.m, c.n, other), c.result);
    }
}

// Transfers: a positive amount gives, a negative one takes; the acting
// unit pays the giver's "acp-to-unload" (down to "acp-min" only), and a
// transfer that moves nothing is 37.
TEST_F(Material, TransferSteps)
{
    a_unit *unit = place(WORKER, sides[1], 5, 5, 1);
    a_unit *other = place(TRUCK, sides[1], 6, 5);
    unit->supply[ORE] = 5;
    other->supply[ORE] = 6;
    EXPECT_EQ(check_transfer_action(unit, unit, ORE, 3, other), 36);
    EXPECT_EQ(do_transfer_action(unit, unit, ORE, 3, other), 45);
    EXPECT_EQ(unit->supply[ORE], 2);
    EXPECT_EQ(other->supply[ORE], 9);
    EXPECT_EQ(unit->act->acp, 0);
    unit->act->acp = 4;
    EXPECT_EQ(do_transfer_action(unit, unit, ORE, -4, other), 45);
    EXPECT_EQ(unit->supply[ORE], 6);
    EXPECT_EQ(other->supply[ORE], 5);
    EXPECT_EQ(unit->act->acp, 3);
    // The most negative amount takes what there is room for.
    EXPECT_EQ(do_transfer_action(unit, unit, ORE, INT_MIN, other), 45);
    EXPECT_EQ(unit->supply[ORE], 10);
    EXPECT_EQ(other->supply[ORE], 1);
    // Nothing moves into a full unit.
    unit->act->acp = 4;
    EXPECT_EQ(do_transfer_action(unit, unit, ORE, -1, other), 37);
    EXPECT_EQ(other->supply[ORE], 1);
    EXPECT_EQ(unit->act->acp, 3);
}

// transfer_supply moves the least of the asked amount, the giver's stock,
// "unload-max", "load-max" and the receiver's room, and never back.
TEST_F(Material, TransferSupplyLimits)
{
    a_unit *giver = place(TRUCK, sides[1], 5, 5);
    a_unit *receiver = place(WORKER, sides[1], 6, 5);
    struct Case {
        const char *name;
        int64_t amount;
        int giver_stock;
        int receiver_stock;
        int unload_max;
        int load_max;
        int moved;
    } cases[] = {
        {"the amount", 3, 10, 0, -1, -1, 3},
        {"the giver's stock", 8, 5, 0, -1, -1, 5},
        {"unload-max", 8, 10, 0, 2, -1, 2},
        {"load-max", 8, 10, 0, -1, 4, 4},
        {"the receiver's room", 8, 10, 7, -1, -1, 3},
        {"a full receiver", 8, 10, 10, -1, -1, 0},
        {"a receiver above its capacity", 8, 10, 12, -1, -1, 0},
        {"unload-max 0", 8, 10, 0, 0, -1, 0},
        {"past 32 bits", int64_t(1) << 31, 10, 0, -1, -1, 10},
        {"a negative amount", -4, 10, 0, -1, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set_table("unload-max", TRUCK, FUEL, c.unload_max);
        set_table("load-max", WORKER, FUEL, c.load_max);
        giver->supply[FUEL] = static_cast<int16_t>(c.giver_stock);
        receiver->supply[FUEL] = static_cast<int16_t>(c.receiver_stock);
        EXPECT_EQ(transfer_supply(giver, receiver, FUEL, c.amount), c.moved);
        EXPECT_EQ(giver->supply[FUEL], c.giver_stock - c.moved);
        EXPECT_EQ(receiver->supply[FUEL], c.receiver_stock + c.moved);
    }
}

// The debug line of a transfer, and the displays of the giver and then
// the receiver.
TEST_F(Material, TransferSupplyDebugLineAndDisplays)
{
    a_unit *giver = place(TRUCK, sides[1], 5, 5);
    a_unit *receiver = place(WORKER, sides[2], 6, 5);
    giver->supply[FUEL] = 7;
    receiver->supply[FUEL] = 1;
    std::string want = std::string(unit_desig(giver)) + " (had 7) transfers 4 fuel to "
                       + unit_desig(receiver) + " (had 1)\n";
    FILE *saved = dfp;
    dfp = tmpfile();
    Debug = 1;
    EXPECT_EQ(transfer_supply(giver, receiver, FUEL, 4), 4);
    Debug = 0;
    fflush(dfp);
    rewind(dfp);
    char buf[512] = {};
    size_t got = fread(buf, 1, sizeof buf - 1, dfp);
    fclose(dfp);
    dfp = saved;
    EXPECT_EQ(std::string(buf, got), want);
    EXPECT_EQ(calls_of("update_unit_display"),
              (std::vector<std::string>{"s1 u" + std::to_string(giver->id) + " 1",
                                        "s2 u" + std::to_string(receiver->id) + " 1"}));
}

// Each check of these actions, passing or refusing, draws no number and
// changes no points, stocks, levels, tooling, positions, sides or cells,
// and tells nobody anything.
TEST_F(Material, ChecksDrawAndChangeNothing)
{
    for (a_side *side : sides)
        give_display(side);
    a_unit *worker = place(WORKER, sides[1], 5, 5, 6);
    a_unit *lab = place(LAB, sides[1], 5, 5, 4);
    a_unit *smith = place(SMITH, sides[1], 5, 5, 4);
    a_unit *agent = place(AGENT, sides[1], 5, 5, 4);
    a_unit *truck = place(TRUCK, sides[1], 6, 5, 4);
    std::vector<a_unit *> units = {worker, lab, smith, agent, truck};
    worker->supply[FUEL] = 5;
    worker->supply[ORE] = 5;
    truck->supply[FUEL] = 5;
    set_terrain_at(6, 5, MINE);
    set_material_at(6, 5, ORE, 6);
    set_border_at(5, 5, 1, WALL, 1);
    allocate_area_aux_terrain(SNOW);
    set_aux_terrain_at(6, 5, SNOW, 5);
    auto snapshot = [&] {
        std::vector<int> s = {static_cast<int>(randstate)};
        for (a_unit *u : units) {
            s.insert(s.end(), {u->act->acp, u->x, u->y, u->hp, u->type, u->side->id,
                               u->tooling != nullptr ? u->tooling[RIFLE] : -1});
            for (int m = 0; m < nummtypes; ++m)
                s.push_back(u->supply[m]);
        }
        for (a_side *side : sides)
            for (int u = 0; u < numutypes; ++u)
                s.push_back(side->tech[u]);
        for (int x = 4; x <= 7; ++x)
            for (int t : {WALL, SNOW})
                s.insert(s.end(), {terrain_at(x, 5), material_at(x, 5, ORE), aux_terrain_at(x, 5, t)});
        return s;
    };
    struct Case {
        const char *name;
        a_unit *unit;
        int code;
        std::vector<int> args;
    } cases[] = {
        {"produce", worker, ACTION_PRODUCE, {FUEL, 3}},
        {"extract", worker, ACTION_EXTRACT, {6, 5, ORE, 3}},
        {"give", worker, ACTION_TRANSFER, {FUEL, 2, truck->id}},
        {"take", worker, ACTION_TRANSFER, {FUEL, -2, truck->id}},
        {"develop", lab, ACTION_DEVELOP, {RIFLE}},
        {"toolup", smith, ACTION_TOOLUP, {RIFLE}},
        {"change side", agent, ACTION_CHANGE_SIDE, {2}},
        {"alter terrain", worker, ACTION_ALTER_TERRAIN, {6, 5, PLAIN}},
        {"add a border", worker, ACTION_ADD_TERRAIN, {5, 5, 1, WALL}},
        {"remove a border", worker, ACTION_REMOVE_TERRAIN, {5, 5, 1, WALL}},
        {"add a coating", worker, ACTION_ADD_TERRAIN, {6, 5, 3, SNOW}},
        {"remove a coating", worker, ACTION_REMOVE_TERRAIN, {6, 5, 3, SNOW}},
    };
    for (bool no_points : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(no_points);
            a_action action{};
            action.type = c.code;
            for (size_t i = 0; i < c.args.size(); ++i)
                action.args[i] = c.args[i];
            a_action_arg args[4];
            decode_action_args(actiondefns[c.code].argtypes, &action, args);
            int16_t kept = c.unit->act->acp;
            if (no_points)
                c.unit->act->acp = 0;
            std::vector<int> before = snapshot();
            headless::clear();
            int result = action_ops[c.code].check(c.unit, c.unit, args);
            // With points every case passes; without, each is refused for them.
            EXPECT_EQ(result, no_points ? 40 : 36);
            EXPECT_EQ(snapshot(), before);
            EXPECT_TRUE(headless::calls().empty());
            EXPECT_TRUE(headless::notices().empty());
            EXPECT_TRUE(headless::reports().empty());
            c.unit->act->acp = kept;
        }
    }
}

}  // namespace
}  // namespace economy_test
