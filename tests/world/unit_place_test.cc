// Units in cells and transports: stack order, the cell and transport
// rules, survival, the side's beliefs, and the operations that move units
// with their warnings, coverage and looks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/world/unit_fixture.h"
#include "text/nlang.h"
#include "world/history.h"
#include "world/view.h"

namespace unit_test {
namespace {

// Builds a small world for each test and checks where units may stand and what moving them does to
// stacks, occupants, beliefs and the display. Tests make types and tables first, then call start,
// which closes the types, and only then create units; tests over several cases run SetUp again for
// each one. Limits changed after start still take effect, and several tests use this to shrink or
// open a place under units already there. Reports and display calls pile up in the headless front
// end, so headless::clear comes before a step whose output is compared. A position of -1 means the
// unit is in no cell.
class PlaceTest : public UnitTest {
  protected:
    // Moves a unit (not yet placed) into the side's list.
    static void give_side(a_unit *unit, a_side *side)
    {
        // The unit has to come off its present side's list before it is linked in after the new
        // side's head, and the side pointer is set to match. This only relinks: no coverage or
        // display is touched here, which is why it is meant for units that have no place yet.
        unlink_unit(unit);
        insert_unit_after(side->unithead, unit);
        unit->side = side;
    }
    static std::string desig(const a_unit *unit) { return unit_desig(unit); }
    static int16_t *new_layer16()
    {
        // The size comes from the area, so this works only after start has set the shape. The
        // coverage test counts positive entries without filling the layer first, so it relies on
        // the memory arriving as zeros.
        return static_cast<int16_t *>(xmalloc(sizeof(int16_t) * area.width * area.height));
    }
};

// Stack orders of the units in the order they are made, the order they are
// placed, and the order that results, as indices into the made units.
TEST_F(PlaceTest, StacksAndOccupantsKeepStackOrderThenId)
{
    // A higher stack order stands nearer the top, and equal orders fall back to the lower id. In
    // the last row the orders 1, 3, 2, 3 give units 1 and 3 first (order 3, lower id ahead), then
    // 2, then 0.
    struct Case {
        std::vector<int> orders;  // stack order of each unit, by creation
        std::vector<int> placed;  // creation indices in placing order
        std::vector<int> expect;  // creation indices from the top
    } cases[] = {
        {{2, 0, 1}, {0, 1, 2}, {0, 2, 1}},
        // A lower id with the same order goes first, even when placed last.
        {{2, 2, 0}, {1, 2, 0}, {0, 1, 2}},
        {{0, 0, 0}, {2, 1, 0}, {0, 1, 2}},
        {{1, 3, 2, 3}, {0, 1, 2, 3}, {1, 3, 2, 0}},
    };
    for (const Case &c : cases) {
        // The framework has run SetUp once before the body. Running it again gives each case a
        // bare engine, since start closes the type lists and the next case has to add its own
        // types.
        SetUp();
        std::vector<int> types;
        for (size_t i = 0; i < c.orders.size(); ++i) {
            int u = utype(("t" + std::to_string(i)).c_str());
            utypes[u].stack_order = static_cast<int16_t>(c.orders[i]);
            types.push_back(u);
        }
        int ship = utype("ship");
        utypes[ship].capacity = 10;
        ttypes[ttype("plain")].capacity = 20;
        start();
        // The same types go through two rounds, first into a cell and then into a transport,
        // because both lists must follow one ordering. Each round creates fresh units in index
        // order, so a lower index still means a lower id. The carrier stands in the neighbouring
        // cell, away from the stack of the first round.
        for (int where = 0; where < 2; ++where) {
            std::vector<a_unit *> made;
            for (int u : types)
                made.push_back(create_unit(u, 0));
            a_unit *carrier = nullptr;
            if (where == 1) {
                carrier = create_unit(ship, 0);
                ASSERT_EQ(enter_cell(carrier, CX + 1, CY), 1);
            }
            for (int i : c.placed) {
                if (where == 0)
                    ASSERT_EQ(enter_cell(made[i], CX, CY), 1);
                else
                    enter_transport(made[i], carrier);
            }
            std::vector<int> expect;
            for (int i : c.expect)
                expect.push_back(made[i]->id);
            SCOPED_TRACE(where);
            EXPECT_EQ(where == 0 ? stack_ids(CX, CY) : ids_from(carrier->occupant), expect);
            if (where == 1) {
                for (a_unit *m : made)
                    EXPECT_EQ(m->transport, carrier);
            }
        }
    }
}

// The cell rule: each case places units one after another and notes which
// ones got in.
TEST_F(PlaceTest, CellRule)
{
    // Places given by "terrain-capacity-x" are used up first and take nothing from the shared
    // capacity; later units pay their size out of it. With capacity 3, two such places for a, and
    // sizes 2 and 1, "aaaab" gives 11101: two a's use the free places, the third brings the sum to
    // 2, the fourth would make 4, and b fills it to exactly 3.
    struct Case {
        int capacity;       // the terrain's "capacity"
        int capx_a, capx_b; // "terrain-capacity-x" of a and b
        int size_a, size_b; // "unit-size-in-terrain"
        const char *units;  // types placed in order
        const char *expect; // 1 = got in
    } cases[] = {
        {0, 0, 0, 1, 1, "a", "0"},
        {0, 1, 0, 1, 1, "aa", "10"},
        {2, 0, 0, 1, 1, "aaa", "110"},
        {1, 1, 0, 1, 1, "aaa", "110"},
        // The free place of b's first unit takes no room from a.
        {1, 0, 1, 1, 5, "bab", "110"},
        {3, 0, 0, 2, 1, "aab", "101"},
        {3, 2, 0, 2, 1, "aaab", "1111"},
        {3, 2, 0, 2, 1, "aaaab", "11101"},
        {0, 0, 2, 1, 1, "bbba", "1100"},
    };
    for (const Case &c : cases) {
        SetUp();
        int t = ttype("plain");
        int a = utype("a");
        int b = utype("b");
        ttypes[t].capacity = static_cast<int16_t>(c.capacity);
        set_table("terrain-capacity-x", a, t, c.capx_a);
        set_table("terrain-capacity-x", b, t, c.capx_b);
        set_table("unit-size-in-terrain", a, t, c.size_a);
        set_table("unit-size-in-terrain", b, t, c.size_b);
        start();
        std::string got;
        std::vector<std::string> warnings;
        for (const char *p = c.units; *p != '\0'; ++p) {
            a_unit *unit = create_unit(*p == 'a' ? a : b, 0);
            // Asked before the unit enters, because afterwards the unit itself takes up room and
            // the answer could differ. The comparison below keeps the query and enter_cell on the
            // same rule.
            int before_full = type_can_occupy_cell(unit->type, CX, CY);
            int ok = enter_cell(unit, CX, CY);
            EXPECT_EQ(ok, before_full);
            got += ok ? '1' : '0';
            // Each refusal adds one report, and the list is not cleared within a case, so the
            // texts gathered here must match all the reports in order. A refused unit stays alive
            // without a position, unlike one refused by a full transport.
            if (!ok) {
                warnings.push_back("Cell at 5,5 is too full for " + desig(unit));
                EXPECT_EQ(unit->x, -1);
            }
        }
        // The pointer difference is the row index of the case, which is what a failure message
        // then shows.
        SCOPED_TRACE(&c - cases);
        EXPECT_EQ(got, c.expect);
        EXPECT_EQ(report_texts(), warnings);
    }
}

// The "without" variants answer as if the given unit had already left, so a unit filling a cell
// does not block its own replacement. The empty-cell and terrain variants ignore who stands there
// and ask only whether one unit of the type would fit.
TEST_F(PlaceTest, CellRuleWithoutAUnitAndOnEmptyCells)
{
    int t = ttype("plain");
    int a = utype("a");
    ttypes[t].capacity = 1;
    start();
    a_unit *first = create_unit(a, 0);
    ASSERT_EQ(enter_cell(first, CX, CY), 1);
    EXPECT_EQ(type_can_occupy_cell(a, CX, CY), 0);
    EXPECT_EQ(type_can_occupy_cell_without(a, CX, CY, first), 1);
    EXPECT_EQ(can_occupy_cell_without(first, CX, CY, first), 1);
    EXPECT_EQ(type_can_occupy_empty_cell(a, CX, CY), 1);
    EXPECT_EQ(type_can_occupy_terrain(a, t), 1);
    // With no shared capacity the type is refused, and one place of its own then lets it in again.
    // Either source of room is enough.
    ttypes[t].capacity = 0;
    EXPECT_EQ(type_can_occupy_terrain(a, t), 0);
    set_table("terrain-capacity-x", a, t, 1);
    EXPECT_EQ(type_can_occupy_terrain(a, t), 1);
}

// The transport rule, branch by branch: each case loads occupants one after
// another into a complete transport and notes which ones were taken.
TEST_F(PlaceTest, TransportRule)
{
    // A value of -1 in the four limit columns sets no limit. "occupant-max" counts only occupants
    // beyond the reserved places of "unit-capacity-x": with 2 reserved and a maximum of 1, "aaaa"
    // gives 1110, and with a maximum of 0 the two reserved ones still get in. Sizes share the
    // capacity: in a transport of 3, an a of size 2 and one f of size 1 fill it.
    struct Case {
        int capacity, capx_a, occmax_a;
        int fac_total, mob_total, occ_total;
        int size_a, size_f;
        const char *units; // a: mobile, f: immobile facility
        const char *expect;
    } cases[] = {
        {0, 0, -1, -1, -1, -1, 1, 1, "a", "0"},
        {0, 2, -1, -1, -1, -1, 1, 1, "aaa", "110"},
        // The reserved places come before any limit.
        {0, 1, -1, -1, -1, 0, 1, 1, "a", "1"},
        {5, 2, 0, -1, -1, -1, 1, 1, "aaa", "110"},
        {5, 2, 1, -1, -1, -1, 1, 1, "aaaa", "1110"},
        {5, 0, -1, 1, -1, -1, 1, 1, "ffa", "101"},
        {5, 0, -1, -1, 1, -1, 1, 1, "aaf", "101"},
        {5, 0, -1, -1, -1, 2, 1, 1, "afa", "110"},
        {3, 0, -1, -1, -1, -1, 2, 1, "aff", "110"},
        {3, 0, -1, -1, -1, -1, 2, 1, "faa", "110"},
    };
    for (const Case &c : cases) {
        SetUp();
        int ship = utype("ship");
        int a = utype("a");
        int f = utype("f");
        utypes[ship].capacity = static_cast<int16_t>(c.capacity);
        utypes[ship].facility_total_max = static_cast<int16_t>(c.fac_total);
        utypes[ship].mobile_total_max = static_cast<int16_t>(c.mob_total);
        utypes[ship].occupant_total_max = static_cast<int16_t>(c.occ_total);
        // The facility and mobile totals are told apart by these settings: f is a facility with
        // speed 0, a has a speed. So "ffa" with a facility total of 1 refuses the second f and
        // still takes a, and "aaf" mirrors it for the mobile total.
        utypes[f].facility = 1;
        utypes[f].speed = 0;
        utypes[a].speed = 100;
        set_table("unit-capacity-x", ship, a, c.capx_a);
        set_table("occupant-max", ship, a, c.occmax_a);
        set_table("unit-size-as-occupant", a, ship, c.size_a);
        set_table("unit-size-as-occupant", f, ship, c.size_f);
        start();
        a_unit *carrier = create_unit(ship, 0);
        ASSERT_EQ(enter_cell(carrier, CX, CY), 1);
        std::string got;
        for (const char *p = c.units; *p != '\0'; ++p) {
            a_unit *unit = create_unit(*p == 'a' ? a : f, 0);
            // Both forms of the question must agree, and they are asked before entering, while the
            // unit is not yet among the occupants it would be counted against.
            EXPECT_EQ(can_occupy(unit, carrier), type_can_occupy(unit->type, carrier));
            enter_transport(unit, carrier);
            // The outcome is read from the transport pointer, since the call's own result is not
            // used anywhere here.
            bool in = unit->transport == carrier;
            got += in ? '1' : '0';
            // A refused unit is disbanded.
            EXPECT_EQ(alive(unit), in);
        }
        SCOPED_TRACE(&c - cases);
        EXPECT_EQ(got, c.expect);
    }
}

// A transport that is not complete takes a unit only if that unit's type can build it or the
// transport can build itself. Room alone is not enough, as the first row shows: the capacity is 4
// and the worker is still turned away.
TEST_F(PlaceTest, IncompleteTransportsTakeOnlyTheirBuilders)
{
    struct Case {
        int acp_to_build; // of the occupant on the transport
        int self_build;   // "cp-per-self-build" of the transport
        bool taken;
    } cases[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}, {2, 3, true}};
    for (const Case &c : cases) {
        SetUp();
        int ship = utype("ship");
        int a = utype("worker");
        utypes[ship].capacity = 4;
        utypes[ship].cp = 10;
        utypes[ship].cp_per_self_build = static_cast<int16_t>(c.self_build);
        // The builder is the first index and the type being built the second; swapped, the entry
        // would say that the ship can build workers.
        set_table("acp-to-build", a, ship, c.acp_to_build);
        start();
        a_unit *carrier = create_unit(ship, 0);
        ASSERT_EQ(enter_cell(carrier, CX, CY), 1);
        // Lowered below the type's 10 only after the carrier stands in its cell. The assertion
        // that follows makes sure the case really tests an incomplete transport.
        carrier->cp = 3;
        ASSERT_FALSE(completed(carrier));
        a_unit *unit = create_unit(a, 0);
        SCOPED_TRACE(&c - cases);
        // The belief is checked before entering and the result after it. When the worker got in,
        // the capacity of 4 still has room for the last check on the completed transport.
        EXPECT_EQ(type_can_occupy(a, carrier), c.taken);
        enter_transport(unit, carrier);
        EXPECT_EQ(unit->transport == carrier, c.taken);
        // Complete, it takes anyone with room.
        carrier->cp = 10;
        EXPECT_EQ(type_can_occupy(a, carrier), 1);
    }
}

// These questions concern types alone, with no units made. Every size is set by hand so that only
// a hut in a ship fits: size 1 against capacity 2, where the other pairs need 3.
TEST_F(PlaceTest, EmptyTransportTypesAndTypesWithoutRoom)
{
    int ship = utype("ship");
    int hut = utype("hut");
    int a = utype("a");
    utypes[ship].capacity = 2;
    set_table("unit-size-as-occupant", a, ship, 3);
    set_table("unit-size-as-occupant", a, hut, 3);
    set_table("unit-size-as-occupant", ship, ship, 3);
    set_table("unit-size-as-occupant", hut, ship, 1);
    set_table("unit-size-as-occupant", ship, hut, 3);
    set_table("unit-size-as-occupant", hut, hut, 3);
    start();
    EXPECT_EQ(type_can_occupy_empty_type(a, ship), 0);
    EXPECT_EQ(type_can_occupy_empty_type(hut, ship), 1);
    // A type can have occupants as soon as one unit type fits into it empty. The ship qualifies
    // through the hut alone, while the hut has no type that fits.
    EXPECT_EQ(type_can_have_occs(ship), 1);
    EXPECT_EQ(type_can_have_occs(hut), 0);
    // A reserved place ignores size: the type of size 3 now fits into the hut, though the hut's
    // capacity was never set, and that one pair is enough to make the hut a possible transport.
    set_table("unit-capacity-x", hut, a, 1);
    EXPECT_EQ(type_can_have_occs(hut), 1);
    EXPECT_EQ(type_can_occupy_empty_type(a, hut), 1);
}

// The only room is one reserved place, and the unit already aboard holds it. Asking about its type
// must leave that unit out, or a unit changing type inside a full transport would be blocked by
// itself.
TEST_F(PlaceTest, TypeChangeInATransportIgnoresItself)
{
    int ship = utype("ship");
    int a = utype("a");
    utypes[ship].capacity = 0;
    set_table("unit-capacity-x", ship, a, 1);
    start();
    a_unit *carrier = create_unit(ship, 0);
    ASSERT_EQ(enter_cell(carrier, CX, CY), 1);
    a_unit *unit = create_unit(a, 0);
    enter_transport(unit, carrier);
    EXPECT_EQ(type_can_occupy(a, carrier), 0);
    EXPECT_EQ(type_can_occupy_without(a, carrier, unit), 1);
}

// A road in a sea cell lets a type that wrecks at sea survive, when it
// survives on the road.
TEST_F(PlaceTest, SurvivalWithConnections)
{
    // The road helps both kinds of loss at sea: the second row wrecks and the last vanishes, and
    // both survive with a road. In the third row the type also dies on the road, so the connection
    // gives it nothing.
    struct Case {
        bool road_present;
        bool dies_on_road;
        bool wrecks;  // wrecks rather than vanishes at sea
        bool survives;
    } cases[] = {
        {false, false, true, false}, {true, false, true, true},   {true, true, true, false},
        {false, false, false, false}, {true, false, false, true},
    };
    for (const Case &c : cases) {
        SetUp();
        int sea = ttype("sea");
        int road = ttype("road", 2);
        int a = utype("truck");
        set_table(c.wrecks ? "wrecks-on" : "vanishes-on", a, sea, 1);
        if (c.dies_on_road)
            set_table("vanishes-on", a, road, 1);
        start(1, 12, 10, sea);
        // The layer needs the area's size, so it is allocated after start, and it must exist
        // before the road can be set in the cell.
        allocate_area_aux_terrain(road);
        if (c.road_present)
            set_aux_terrain_at(CX, CY, road, 1);
        SCOPED_TRACE(&c - cases);
        // The terrain question knows nothing of roads, so it stays 0 in each case; only the cell
        // question takes the connection into account.
        EXPECT_EQ(type_survives_in_terrain(a, sea), 0);
        EXPECT_EQ(type_survives_in_cell(a, CX, CY), c.survives);
        // The neighbouring cell never gets a road, which shows that the layer's mere existence
        // does not save the unit.
        EXPECT_EQ(type_survives_in_cell(a, CX + 1, CY), 0);
    }
}

// Follows one side from having no views, through a terrain view with an unseen and a seen cell, to
// seeing everything. The cell is really full throughout, so an answer of 1 for type a shows that
// the side's belief was used and not the real stack.
TEST_F(PlaceTest, SideBeliefs)
{
    int t = ttype("plain");
    int a = utype("a");
    int sinker = utype("sinker");
    ttypes[t].capacity = 1;
    set_table("vanishes-on", sinker, t, 1);
    start(2);
    a_side *side = sides[1];
    a_unit *first = create_unit(a, 0);
    ASSERT_EQ(enter_cell(first, CX, CY), 1);
    // No views: the side believes the cell empty.
    EXPECT_EQ(side_thinks_type_can_occupy_cell(side, a, CX, CY), 1);
    EXPECT_EQ(side_thinks_it_can_put_type_at(side, a, CX, CY), 1);
    EXPECT_EQ(side_thinks_it_can_put_type_at(side, sinker, CX, CY), 0);
    // A cell never seen is believed to take anything.
    side->terrain_view = static_cast<uint8_t *>(xmalloc(area.width * area.height));
    // An entry of 0 in the terrain view means never seen, and this check relies on the new layer
    // being zero there. The same question gave 0 a few lines up, while the side had no terrain
    // view at all.
    EXPECT_EQ(side_thinks_it_can_put_type_at(side, sinker, CX, CY), 1);
    // The view stores the terrain type plus one, which keeps type 0 apart from the 0 of an unseen
    // cell.
    side->terrain_view[cell_index(CX, CY)] = static_cast<uint8_t>(t + 1);
    EXPECT_EQ(side_thinks_it_can_put_type_at(side, sinker, CX, CY), 0);
    side->terrain_view[cell_index(CX, CY)] = 0;
    // A side that sees all does not get the benefit of an unseen cell: the entry is back to 0, yet
    // the sinker is refused because of the actual terrain.
    side->see_all = 1;
    EXPECT_EQ(side_thinks_it_can_put_type_at(side, sinker, CX, CY), 0);
    // The variant without a unit looks at the real cell and has no shortcut.
    side->see_all = 0;
    // The real occupant counts here, so with no unit left out the cell is full; leaving out the
    // one inside frees it. The sinker is refused although this side's view of the cell still reads
    // unseen.
    EXPECT_EQ(side_thinks_it_can_put_type_at_without(side, a, CX, CY, nullptr), 0);
    EXPECT_EQ(side_thinks_it_can_put_type_at_without(side, a, CX, CY, first), 1);
    EXPECT_EQ(side_thinks_it_can_put_type_at_without(side, sinker, CX, CY, first), 0);
}

// The transport rule over a side's views of a transport and its occupants.
TEST_F(PlaceTest, BeliefsAboutTransportsFromViews)
{
    int ship = utype("ship");
    int a = utype("a");
    utypes[ship].capacity = 0;
    set_table("unit-capacity-x", ship, a, 1);
    start(1);
    a_unit *occupant = create_unit(a, 0);
    // The views are built by hand as zeroed local objects and belong to no side. The occupant's
    // view points up to the carrier at once, but the carrier's occupant pointer is set only after
    // the first check, so that check sees an empty transport.
    a_unit_view carrier{};
    carrier.type = static_cast<int16_t>(ship);
    carrier.complete = 1;
    a_unit_view occ{};
    occ.type = static_cast<int16_t>(a);
    occ.id = occupant->id;
    occ.unit = occupant;
    occ.transport = &carrier;
    EXPECT_EQ(side_thinks_type_can_occupy(sides[1], a, &carrier), 1);
    // Linking the occupant's view uses up the one reserved place. Leaving out the real unit frees
    // it again, because the view carries both that unit's pointer and its id.
    carrier.occupant = &occ;
    EXPECT_EQ(side_thinks_type_can_occupy(sides[1], a, &carrier), 0);
    EXPECT_EQ(side_thinks_type_can_occupy_without(a, &carrier, occupant), 1);
    // A view that no longer stands for the unit counts.
    occ.id = occupant->id + 1;
    EXPECT_EQ(side_thinks_type_can_occupy_without(a, &carrier, occupant), 0);
    occ.id = occupant->id;
    // An incomplete view takes only builders.
    carrier.occupant = nullptr;
    carrier.complete = 0;
    EXPECT_EQ(side_thinks_type_can_occupy(sides[1], a, &carrier), 0);
}

// A full cell with a seen transport: the side believes a unit could go
// into the transport only when the transport's side trusts it; the belief
// without a unit skips the view of that unit among the occupants.
TEST_F(PlaceTest, BeliefsThroughTheViewsOfATrustedTransport)
{
    for (int trusting = 0; trusting < 2; ++trusting) {
        SetUp();
        int t = ttype("plain");
        int ship = utype("ship");
        int a = utype("a");
        ttypes[t].capacity = 1;
        utypes[ship].capacity = 1;
        set_table("unit-size-as-occupant", ship, ship, 9);
        start(2);
        a_side *viewer = sides[1];
        a_side *owner = sides[2];
        // Trust is held by the transport's owner and indexed by the viewer's id, so it is the
        // owner's word that opens the transport, not the viewer's.
        owner->trusts[viewer->id] = static_cast<int16_t>(trusting);
        a_unit *carrier = create_unit(ship, 0);
        ASSERT_EQ(enter_cell(carrier, CX, CY), 1);
        change_unit_side(carrier, owner, -1, nullptr);
        ASSERT_EQ(carrier->side, owner);
        add_unit_view(viewer, carrier);
        ASSERT_NE(unit_view_at(viewer, CX, CY), nullptr);
        SCOPED_TRACE(trusting);
        // The terrain has room for one unit and the seen ship fills it, so the plain cell question
        // says no in both rounds. Only the wider question, which also considers going into the
        // ship, follows the trust.
        EXPECT_EQ(side_thinks_type_can_occupy_cell(viewer, a, CX, CY), 0);
        EXPECT_EQ(side_thinks_it_can_put_type_at(viewer, a, CX, CY), trusting);

        a_unit *rider = create_unit(a, 0);
        enter_transport(rider, carrier);
        ASSERT_EQ(rider->transport, carrier);
        change_unit_side(rider, owner, -1, nullptr);
        // The view is added again after the rider boarded, so that the viewer's picture includes
        // the occupant; the checks below depend on it when the owner trusts the viewer.
        add_unit_view(viewer, carrier);
        if (trusting) {
            ASSERT_NE(unit_view_at(viewer, CX, CY)->occupant, nullptr);
        }
        // The ship's capacity of 1 is now taken, so even a trusted viewer finds no room. Leaving
        // out the rider brings the place back, while passing null leaves out nobody.
        EXPECT_EQ(side_thinks_it_can_put_type_at(viewer, a, CX, CY), 0);
        EXPECT_EQ(side_thinks_it_can_put_type_at_without(viewer, a, CX, CY, rider), trusting);
        EXPECT_EQ(side_thinks_it_can_put_type_at_without(viewer, a, CX, CY, nullptr), 0);
    }
}

// The search covers the occupants below a unit but not the unit itself. Once the innermost ship
// changes side, both transports above it answer 1 for that side, while the ship itself, being
// empty, answers 0.
TEST_F(PlaceTest, SideOwnsOccupantAtAnyDepth)
{
    int ship = utype("ship");
    utypes[ship].capacity = 5;
    set_table("unit-size-as-occupant", ship, ship, 1);
    start(2);
    a_unit *top = create_unit(ship, 0);
    a_unit *mid = create_unit(ship, 0);
    a_unit *low = create_unit(ship, 0);
    ASSERT_EQ(enter_cell(top, CX, CY), 1);
    enter_transport(mid, top);
    enter_transport(low, mid);
    ASSERT_EQ(low->transport, mid);
    EXPECT_EQ(side_owns_occupant(sides[1], top), 0);
    EXPECT_EQ(side_owns_occupant(indepside, top), 1);
    change_unit_side(low, sides[1], -1, nullptr);
    ASSERT_EQ(low->side, sides[1]);
    EXPECT_EQ(side_owns_occupant(sides[1], top), 1);
    EXPECT_EQ(side_owns_occupant(sides[1], mid), 1);
    EXPECT_EQ(side_owns_occupant(sides[1], low), 0);
}

// In the 12 by 10 area the border cells (x of 0 or 11, y of 0 or 9) are refused like points
// outside it. One unit serves all the attempts, which works because a refusal leaves it unplaced
// and able to enter an interior cell afterwards.
TEST_F(PlaceTest, EnteringCellsAtTheEdges)
{
    int a = utype("a");
    start(1, 12, 10);
    a_unit *unit = create_unit(a, 0);
    struct Case {
        int x, y;
    } refused[] = {{0, 5}, {5, 0}, {5, 9}, {11, 5}, {-1, 5}, {20, 20}};
    for (const Case &c : refused) {
        headless::clear();
        EXPECT_EQ(enter_cell(unit, c.x, c.y), 0);
        EXPECT_EQ(report_texts(),
                  (std::vector<std::string>{"No cell at " + std::to_string(c.x) + "," +
                                            std::to_string(c.y) + ", " + desig(unit) +
                                            " can't enter it"}));
        EXPECT_EQ(unit->x, -1);
    }
    headless::clear();
    EXPECT_EQ(enter_cell(unit, CX, CY), 1);
    EXPECT_TRUE(report_texts().empty());
    EXPECT_EQ(stack_ids(CX, CY), (std::vector<int>{unit->id}));
}

// The circumference is set before the shape and equals the width of 12, so the area wraps in x.
// Column 12 then becomes 12 - 12 = 0, a column that counts as border in an area that does not
// wrap.
TEST_F(PlaceTest, WrappingAreasReduceX)
{
    int a = utype("a");
    count_terrain_subtypes();
    disallow_more_unit_types();
    disallow_more_terrain_types();
    set_world_circumference(12);
    ASSERT_EQ(set_area_shape(12, 10, 1), 1);
    ASSERT_EQ(area.xwrap, 1);
    allocate_area_terrain();
    init_sides();
    create_side();
    init_units();
    a_unit *unit = create_unit(a, 0);
    EXPECT_EQ(enter_cell(unit, 12, 4), 1);
    EXPECT_EQ(unit->x, 0);
    EXPECT_EQ(stack_ids(0, 4), (std::vector<int>{unit->id}));
}

// A placed unit is not placed again: its stack and the other stack keep
// their units.
TEST_F(PlaceTest, NoDoublePlacement)
{
    int a = utype("a");
    start();
    a_unit *unit = create_unit(a, 0);
    a_unit *other = create_unit(a, 0);
    ASSERT_EQ(enter_cell(unit, CX, CY), 1);
    ASSERT_EQ(enter_cell(other, CX + 1, CY), 1);
    headless::clear();
    // The target cell would otherwise be allowed, so the refusal comes from the unit already
    // having a place. It must leave the cell, or use change_cell, before it can stand elsewhere.
    EXPECT_EQ(enter_cell(unit, CX + 1, CY), 0);
    EXPECT_EQ(report_texts(),
              (std::vector<std::string>{"unit 1 occupying cell (6, 5), was at (5 5)"}));
    EXPECT_EQ(unit->x, CX);
    EXPECT_EQ(stack_ids(CX, CY), (std::vector<int>{unit->id}));
    EXPECT_EQ(stack_ids(CX + 1, CY), (std::vector<int>{other->id}));
    // Both units have the same type and this one the lower id, so a wrong link into the other
    // stack would have put it ahead of the other unit. A null pointer here rules that out.
    EXPECT_EQ(unit->nexthere, nullptr);
}

// What every side is told as a unit enters, moves within and leaves the
// map: the owner's coverage follows the unit over its vision range, each
// cell going from uncovered to covered or back is redrawn for the owner,
// and after that the side that sees all looks at the cells left and
// entered.
TEST_F(PlaceTest, CoverageAndLooksFollowTheUnit)
{
    int a = utype("scout");
    utypes[a].vision_range = 1;
    start(2);
    a_side *own = sides[1];
    a_side *watcher = sides[2];
    watcher->see_all = 1;
    own->coverage = new_layer16();
    a_unit *unit = create_unit(a, 0);
    // The side is set before the unit is placed, because entering the cell is what adds coverage
    // for the unit's side.
    give_side(unit, own);
    using Cells = std::vector<std::pair<int, int>>;
    // Scans row by row, so the result comes out ordered by y and then x. The expected lists are
    // written in that order and compared without sorting.
    auto covered = [&]() {
        Cells out;
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                if (own->coverage[cell_index(x, y)] > 0)
                    out.push_back({x, y});
        return out;
    };
    // The owner's coverage redraws (sorted) and the watcher's looks, each
    // look coming after every coverage redraw.
    auto markers = [&](Cells &redrawn, std::vector<std::string> &looks) {
        redrawn.clear();
        looks.clear();
        for (const headless::Call &c : headless::calls()) {
            if (c.name != "update_cell_display")
                continue;
            // Display calls with other names, and the owner's redraws for reasons other than
            // coverage, are passed over. The check on looks enforces the order: once the watcher
            // has looked, no further coverage redraw may follow.
            if (c.side == own && c.args[2] == UPDATE_CELL_COVERAGE) {
                EXPECT_TRUE(looks.empty()) << "coverage after a look";
                redrawn.push_back({c.args[0], c.args[1]});
            } else if (c.side == watcher) {
                looks.push_back(std::to_string(c.args[0]) + "," + std::to_string(c.args[1]) +
                                " " + std::to_string(c.args[2]));
            }
        }
        // Sorted by y and then x to match the order of the scan above, so the test does not fix
        // the order in which the cells are redrawn.
        std::sort(redrawn.begin(), redrawn.end(), [](auto p, auto q) {
            return std::make_pair(p.second, p.first) < std::make_pair(q.second, q.first);
        });
    };
    Cells redrawn;
    std::vector<std::string> looks;

    ASSERT_EQ(enter_cell(unit, CX, CY), 1);
    // With a range of 1 the unit covers its own cell and six neighbours. The rows are slanted: the
    // row above holds x and x + 1, the row below x - 1 and x.
    Cells around5 = {{5, 4}, {6, 4}, {4, 5}, {5, 5}, {6, 5}, {4, 6}, {5, 6}};
    EXPECT_EQ(covered(), around5);
    markers(redrawn, looks);
    EXPECT_EQ(redrawn, around5);
    EXPECT_EQ(looks, (std::vector<std::string>{"5,5 1"}));

    headless::clear();
    // Moving two cells along the row leaves one cell in common, so of the 7 + 7 covered cells 6
    // lose and 6 gain coverage, giving 12 redraws. The watcher's look at the cell left comes
    // before the one at the cell entered.
    ASSERT_EQ(change_cell(unit, CX + 2, CY), 1);
    Cells around7 = {{7, 4}, {8, 4}, {6, 5}, {7, 5}, {8, 5}, {6, 6}, {7, 6}};
    EXPECT_EQ(covered(), around7);
    EXPECT_EQ(unit->prevx, CX);
    EXPECT_EQ(unit->prevy, CY);
    markers(redrawn, looks);
    // The one cell covered before and after, (6, 5), is not redrawn.
    EXPECT_EQ(redrawn, (Cells{{5, 4}, {6, 4}, {7, 4}, {8, 4}, {4, 5}, {5, 5}, {7, 5},
                             {8, 5}, {4, 6}, {5, 6}, {6, 6}, {7, 6}}));
    EXPECT_EQ(looks, (std::vector<std::string>{"5,5 1", "7,5 1"}));
    EXPECT_EQ(stack_ids(CX, CY), std::vector<int>{});
    EXPECT_EQ(stack_ids(CX + 2, CY), (std::vector<int>{unit->id}));

    headless::clear();
    leave_cell(unit);
    EXPECT_TRUE(covered().empty());
    EXPECT_EQ(unit->x, -1);
    // The previous position keeps the last cell the unit stood in, even though the unit now has no
    // position.
    EXPECT_EQ(unit->prevx, CX + 2);
    markers(redrawn, looks);
    EXPECT_EQ(redrawn, around7);
    EXPECT_EQ(looks, (std::vector<std::string>{"7,5 1"}));
    EXPECT_EQ(stack_ids(CX + 2, CY), std::vector<int>{});
    // Leaving again does nothing.
    headless::clear();
    leave_cell(unit);
    EXPECT_TRUE(headless::calls().empty());
    EXPECT_TRUE(headless::reports().empty());
}

// Refused moves must leave the unit where it was, whether the target is no cell or has no room. If
// the unit left its cell before the target was checked, a refusal would strand it with no
// position.
TEST_F(PlaceTest, ChangeCellRefusals)
{
    int t = ttype("plain");
    int a = utype("a");
    ttypes[t].capacity = 1;
    start();
    a_unit *unit = create_unit(a, 0);
    a_unit *other = create_unit(a, 0);
    ASSERT_EQ(enter_cell(unit, CX, CY), 1);
    ASSERT_EQ(enter_cell(other, CX + 1, CY), 1);
    headless::clear();
    EXPECT_EQ(change_cell(unit, 0, 0), 0);
    EXPECT_EQ(change_cell(unit, CX + 1, CY), 0);
    EXPECT_EQ(report_texts(), (std::vector<std::string>{
                                  "No cell at 0,0, " + desig(unit) + " can't enter it",
                                  "Cell at 6,5 is too full for " + desig(unit),
                              }));
    EXPECT_EQ(stack_ids(CX, CY), (std::vector<int>{unit->id}));
}

// Occupants travel with their transport and leave it with a redraw of the
// transport for its side.
TEST_F(PlaceTest, OccupantsFollowTheirTransport)
{
    int ship = utype("ship");
    int a = utype("a");
    utypes[ship].capacity = 5;
    utypes[a].vision_range = 0;
    start(2);
    a_unit *carrier = create_unit(ship, 0);
    a_unit *unit = create_unit(a, 0);
    a_unit *inner = create_unit(a, 0);
    // Set after the units exist, and needed before the inner unit can board the other one, since
    // both are of type a.
    set_table("unit-size-as-occupant", a, a, 1);
    utypes[a].capacity = 1;
    // Loaded before the carrier is placed: nowhere yet.
    enter_transport(unit, carrier);
    enter_transport(inner, unit);
    EXPECT_EQ(unit->x, -1);
    ASSERT_EQ(enter_cell(carrier, CX, CY), 1);
    EXPECT_EQ(unit->x, CX);
    EXPECT_EQ(inner->y, CY);
    // The move reaches the unit two levels down: the inner unit gets both the new position and the
    // previous one, although only the carrier was moved.
    ASSERT_EQ(change_cell(carrier, CX + 1, CY + 1), 1);
    EXPECT_EQ(inner->x, CX + 1);
    EXPECT_EQ(inner->prevx, CX);
    headless::clear();
    // Only the side pointer is changed, without moving the carrier between the sides' lists; that
    // is enough for the redraw to be sent to this side.
    carrier->side = sides[1];
    // For a unit in a transport, leaving the cell also means leaving the transport. Its own
    // occupant loses its position along with it but stays aboard.
    leave_cell(unit);
    EXPECT_EQ(unit->transport, nullptr);
    EXPECT_EQ(carrier->occupant, nullptr);
    EXPECT_EQ(inner->x, -1);
    EXPECT_EQ(inner->transport, unit);
    ASSERT_FALSE(headless::calls().empty());
    // This refers into the recorded calls, so it is read before later operations record more.
    const headless::Call &last = headless::calls().back();
    EXPECT_EQ(last.name, "update_unit_display");
    EXPECT_EQ(last.side, sides[1]);
    EXPECT_EQ(last.unit, carrier);
    // Out of a transport straight into a cell.
    enter_transport(unit, carrier);
    ASSERT_EQ(unit->x, CX + 1);
    // The unit goes from the carrier at (6, 5 + 1) to the cell (5, 5) in one step: it is taken off
    // the carrier, stacked in the cell, and its own occupant follows.
    ASSERT_EQ(change_cell(unit, CX, CY), 1);
    EXPECT_EQ(unit->transport, nullptr);
    EXPECT_EQ(stack_ids(CX, CY), (std::vector<int>{unit->id}));
    EXPECT_EQ(inner->x, CX);
}

TEST_F(PlaceTest, AltitudeIsClampedOnlyWhenEvenAndNotZero)
{
    // An even z holds twice the altitude, and the limits are in altitude: 10 means 5, is cut to
    // the maximum 3 and stored as 6; -8 means -4, is raised to -1 and stored as -2. Odd values
    // pass unchanged even outside the limits, and so does 0 with a minimum of 1.
    struct Case {
        int z, altmin, altmax, expect;
    } cases[] = {
        {0, 1, 3, 0}, {7, 1, 2, 7}, {10, 0, 3, 6}, {-8, -1, 3, -2}, {4, 0, 3, 4}, {-3, 0, 3, -3},
    };
    for (const Case &c : cases) {
        SetUp();
        int t = ttype("plain");
        int a = utype("plane");
        set_table("altitude-min", a, t, c.altmin);
        set_table("altitude-max", a, t, c.altmax);
        start();
        a_unit *unit = create_unit(a, 0);
        // Set before the unit is placed, since the clamping happens as it enters the cell.
        unit->z = static_cast<int16_t>(c.z);
        ASSERT_EQ(enter_cell(unit, CX, CY), 1);
        EXPECT_EQ(unit->z, c.expect) << c.z;
    }
}

// Entering must check the whole chain of transports above the target, not just the target: the
// outermost ship is refused by the innermost one too. A loop would make walks up or down the chain
// endless. Unlike a refusal for lack of room, this one keeps the unit alive and where it was.
TEST_F(PlaceTest, NoCyclesOfTransports)
{
    int ship = utype("ship");
    utypes[ship].capacity = 9;
    set_table("unit-size-as-occupant", ship, ship, 1);
    start();
    a_unit *top = create_unit(ship, 0);
    a_unit *mid = create_unit(ship, 0);
    a_unit *low = create_unit(ship, 0);
    ASSERT_EQ(enter_cell(top, CX, CY), 1);
    enter_transport(mid, top);
    enter_transport(low, mid);
    headless::clear();
    struct Case {
        a_unit *unit, *transport;
    } cases[] = {{top, top}, {top, mid}, {top, low}, {mid, low}};
    for (const Case &c : cases) {
        headless::clear();
        // Remembered before the attempt because the units start out differently: the outermost has
        // no transport, while the middle one must still be inside it afterwards.
        a_unit *was_in = c.unit->transport;
        enter_transport(c.unit, c.transport);
        EXPECT_EQ(report_texts(), (std::vector<std::string>{"Unit is trying to enter itself"}));
        EXPECT_EQ(c.unit->transport, was_in);
        EXPECT_TRUE(alive(c.unit));
    }
    EXPECT_EQ(ids_from(top->occupant), (std::vector<int>{mid->id}));
    EXPECT_EQ(ids_from(mid->occupant), (std::vector<int>{low->id}));
    EXPECT_EQ(low->occupant, nullptr);
    EXPECT_EQ(stack_ids(CX, CY), (std::vector<int>{top->id}));

    // A dead transport takes nobody.
    a_unit *wreck = create_unit(ship, 0);
    ASSERT_EQ(enter_cell(wreck, CX + 1, CY), 1);
    a_unit *boat = create_unit(ship, 0);
    kill_unit(wreck, H_UNIT_KILLED);
    headless::clear();
    enter_transport(boat, wreck);
    EXPECT_EQ(report_texts(), (std::vector<std::string>{"Unit is trying to enter dead transport"}));
    EXPECT_EQ(boat->transport, nullptr);
    EXPECT_TRUE(alive(boat));

    // A unit that is its own transport does not leave itself.
    headless::clear();
    // The loop is made by hand because enter_transport refuses to build one. It is undone by hand
    // at the end, since leave_transport declines to touch it.
    boat->transport = boat;
    leave_transport(boat);
    EXPECT_EQ(report_texts(), (std::vector<std::string>{"Unit is trying to leave itself"}));
    EXPECT_EQ(boat->transport, boat);
    boat->transport = nullptr;
}

// The ship's type is given no capacity, so it is full from the start and the new unit is disbanded
// in each case. The owner gets a notice only when the unit was still being built; a finished unit
// goes without one.
TEST_F(PlaceTest, AFullTransportDisbandsANewUnit)
{
    struct Case {
        const char *name;   // the transport's name, or null
        bool incomplete;    // the entering unit is being built
    } cases[] = {{"Nautilus", true}, {nullptr, true}, {"", true}, {"Nautilus", false}};
    for (const Case &c : cases) {
        SetUp();
        int ship = utype("ship");
        int a = utype("a");
        utypes[a].cp = 4;
        start(1);
        headless::set_active(sides[1], true);
        a_unit *carrier = create_unit(ship, 0);
        ASSERT_EQ(enter_cell(carrier, CX, CY), 1);
        // The field takes a plain char pointer while the text is a string literal, so nothing may
        // write to it or free it through this pointer.
        carrier->name = const_cast<char *>(c.name);
        carrier->number = 3;
        a_unit *unit = create_unit(a, 0);
        give_side(unit, sides[1]);
        if (c.incomplete)
            unit->cp = 1;
        enter_transport(unit, carrier);
        EXPECT_FALSE(alive(unit));
        std::vector<std::string> expect;
        if (c.incomplete) {
            // An empty name counts as none, so both null and "" fall back to the unit's short
            // handle.
            std::string who = c.name != nullptr && c.name[0] != '\0'
                                  ? std::string(c.name)
                                  : std::string(short_unit_handle(carrier));
            char buf[BUFSIZE];
            snprintf(buf, sizeof buf, "%s is full. New unit disbanded on creation.", who.c_str());
            // The notice starts with a capital letter. This makes a difference for the handle; a
            // name such as "Nautilus" has one already.
            buf[0] = static_cast<char>(toupper(static_cast<unsigned char>(buf[0])));
            expect.push_back(buf);
        }
        EXPECT_EQ(notice_texts(sides[1]), expect);
    }
}

// Vision 0: a unit shows its side the terrain of the six cells around,
// except where the terrain is seen anyway or the unit takes its place in a
// saved game whose views were read with it.
TEST_F(PlaceTest, BlindUnitsLearnTheTerrainAround)
{
    struct Case {
        bool terrain_seen;
        bool read_from_save;
    } cases[] = {{false, false}, {true, false}, {false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.terrain_seen) + " " + std::to_string(c.read_from_save));
        SetUp();
        ttype("plain");
        int hill = ttype("hill");
        int a = utype("mole");
        utypes[a].vision_range = 0;
        start(1, 12, 10, hill);
        set_g_terrain_seen(c.terrain_seen);
        a_side *side = sides[1];
        side->terrain_view = static_cast<uint8_t *>(xmalloc(area.width * area.height));
        // The cell is really a hill, and it is marked as plain on purpose: if the entry still
        // reads 1 afterwards, a cell seen before was not overwritten.
        side->terrain_view[cell_index(CX + 1, CY)] = 1;  // seen already, as plain
        side->unit_views_read = c.read_from_save;
        a_unit *unit = create_unit(a, 0);
        give_side(unit, side);
        placing_read_units = c.read_from_save;
        // The result is kept so that the global flag is reset before the assertion. A failing
        // ASSERT returns from the test at once and would leave the flag set for whatever runs
        // next.
        const int entered = enter_cell(unit, CX, CY);
        placing_read_units = 0;
        ASSERT_EQ(entered, 1);
        std::vector<std::string> redraws;
        for (const std::string &s : call_texts())
            if (s.rfind("update_cell_display s1", 0) == 0)
                redraws.push_back(s);
        std::vector<int> seen;
        for (int dir = 0; dir < NUMDIRS; ++dir) {
            int nx, ny;
            ASSERT_TRUE(point_in_dir(CX, CY, dir, &nx, &ny));
            seen.push_back(side->terrain_view[cell_index(nx, ny)]);
        }
        if (c.terrain_seen || c.read_from_save) {
            EXPECT_TRUE(redraws.empty());
            EXPECT_EQ(seen, (std::vector<int>{0, 1, 0, 0, 0, 0}));
        } else {
            // Hill is the second terrain type, number 1, so a learnt cell reads 2. The expected
            // list is 2, 1, 2, 2, 2, 2, with the 1 being the eastern cell marked beforehand.
            std::vector<int> learnt(6, hill + 1);
            learnt[1] = 1;
            EXPECT_EQ(seen, learnt);
            std::vector<std::string> expect;
            // The redraws are expected in direction order, one for each newly learnt cell, so the
            // eastern cell brings none.
            for (int dir = 0; dir < NUMDIRS; ++dir) {
                if (dir == 1)
                    continue;  // east was seen before
                int nx, ny;
                point_in_dir(CX, CY, dir, &nx, &ny);
                expect.push_back("update_cell_display s1 " + std::to_string(nx) + " " +
                                 std::to_string(ny) + " 3");
            }
            EXPECT_EQ(redraws, expect);
        }
        // Only the cells around are learnt this way; the entry for the unit's own cell stays 0.
        EXPECT_EQ(side->terrain_view[cell_index(CX, CY)], 0);
    }
}

// Occupants over the limits leave: mobile ones into the cell, others die.
TEST_F(PlaceTest, EjectionEndsAndTakesTheFirstOccupants)
{
    // The units are loaded under generous limits, which then shrink. Occupants go from the front
    // of the list until the rest fit: with one reserved place and no other room, "mmm" loses its
    // first two and keeps the third. In the expected text a letter m or s also stands for a unit
    // that stays.
    struct Case {
        int capx, occmax, total, capacity;
        const char *load;    // m: mobile, s: immobile, in loading order
        const char *expect;  // per loaded unit: i in, c cell, d dead
    } cases[] = {
        {1, 0, -1, 0, "mmm", "ccm"},
        {1, 0, -1, 0, "sss", "dds"},
        {0, -1, 2, 9, "msm", "cii"},
        {0, -1, -1, 2, "mmm", "cii"},
        {3, -1, -1, 0, "mmm", "iii"},
    };
    for (const Case &c : cases) {
        SetUp();
        int ship = utype("ship");
        int m = utype("m");
        int s = utype("s");
        utypes[m].speed = 100;
        utypes[s].speed = 0;
        utypes[ship].capacity = 9;
        set_table("unit-capacity-x", ship, m, 3);
        set_table("unit-capacity-x", ship, s, 3);
        start();
        a_unit *carrier = create_unit(ship, 0);
        ASSERT_EQ(enter_cell(carrier, CX, CY), 1);
        std::vector<a_unit *> loaded;
        for (const char *p = c.load; *p != '\0'; ++p) {
            a_unit *unit = create_unit(*p == 'm' ? m : s, 0);
            enter_transport(unit, carrier);
            ASSERT_EQ(unit->transport, carrier);
            loaded.push_back(unit);
        }
        // The limits shrink under the loaded transport.
        set_table("unit-capacity-x", ship, m, c.capx);
        set_table("unit-capacity-x", ship, s, c.capx);
        set_table("occupant-max", ship, m, c.occmax);
        set_table("occupant-max", ship, s, c.occmax);
        utypes[ship].occupant_total_max = static_cast<int16_t>(c.total);
        utypes[ship].capacity = static_cast<int16_t>(c.capacity);
        eject_excess_occupants(carrier);
        std::string got;
        // Death is tested first, so the transport pointer is looked at only for living units.
        // Whatever is alive and no longer aboard is taken to be in the cell, and the loop below
        // checks its column.
        for (a_unit *unit : loaded)
            got += !alive(unit) ? 'd' : unit->transport == carrier ? 'i' : 'c';
        std::string expect = c.expect;
        // Turns the load letters used for staying units into i, so that "ccm" is compared as
        // "cci".
        std::replace(expect.begin(), expect.end(), 'm', 'i');
        std::replace(expect.begin(), expect.end(), 's', 'i');
        SCOPED_TRACE(&c - cases);
        EXPECT_EQ(got, expect);
        for (a_unit *unit : loaded) {
            if (alive(unit) && unit->transport == nullptr) {
                EXPECT_EQ(unit->x, CX);
            }
        }
    }
}

// A transport not in play ejects nothing and the loop still ends.
TEST_F(PlaceTest, EjectionFromATransportNotInPlayEnds)
{
    int ship = utype("ship");
    int m = utype("m");
    set_table("unit-capacity-x", ship, m, 3);
    start();
    a_unit *carrier = create_unit(ship, 0);
    std::vector<a_unit *> loaded;
    for (int i = 0; i < 3; ++i) {
        loaded.push_back(create_unit(m, 0));
        enter_transport(loaded.back(), carrier);
    }
    ASSERT_EQ(carrier->x, -1);
    // The limits now allow none of this type, with three aboard. Nothing can be put out because
    // the carrier has no cell, so a loop that only waited for the number of occupants to fall
    // would run forever.
    set_table("unit-capacity-x", ship, m, 0);
    set_table("occupant-max", ship, m, 0);
    utypes[ship].occupant_total_max = 1;
    eject_excess_occupants(carrier);
    EXPECT_EQ(ids_from(carrier->occupant),
              (std::vector<int>{loaded[0]->id, loaded[1]->id, loaded[2]->id}));
    // A dead transport still in its cell keeps its occupants too.
    ASSERT_EQ(enter_cell(carrier, CX, CY), 1);
    ASSERT_TRUE(in_play(loaded[0]));
    // Setting the hit points directly makes the carrier dead without the removal that kill_unit
    // does, so it keeps its cell and its occupants. The occupants are in play by now, which leaves
    // the carrier's own state as the reason nothing is ejected.
    carrier->hp = 0;
    eject_excess_occupants(carrier);
    EXPECT_EQ(ids_from(carrier->occupant),
              (std::vector<int>{loaded[0]->id, loaded[1]->id, loaded[2]->id}));
    for (a_unit *unit : loaded)
        EXPECT_TRUE(alive(unit));
    EXPECT_EQ(stack_ids(CX, CY), (std::vector<int>{carrier->id}));
}

// Leaving a cell passes on to the occupants, and one that has no position already is reported
// rather than treated as leaving again. The warning does not stop the carrier, which still gives
// up its own place.
TEST_F(PlaceTest, LeavingTwiceWarns)
{
    int ship = utype("ship");
    int a = utype("a");
    utypes[ship].capacity = 3;
    start();
    a_unit *carrier = create_unit(ship, 0);
    a_unit *unit = create_unit(a, 0);
    ASSERT_EQ(enter_cell(carrier, CX, CY), 1);
    enter_transport(unit, carrier);
    // An occupant whose place was lost already.
    unit->x = unit->y = -1;
    headless::clear();
    leave_cell(carrier);
    EXPECT_EQ(report_texts(),
              (std::vector<std::string>{"unit " + desig(unit) + " has already left the cell"}));
    EXPECT_EQ(carrier->x, -1);
}

}  // namespace
}  // namespace unit_test
