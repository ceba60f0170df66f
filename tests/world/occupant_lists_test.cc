// Cell stacks and occupant lists kept in stack order with counts per type:
// units linked into the middle of a long list, taken out again, changing
// type, and records going back to the pool and coming out as new units.
// The transport rule read from the counts answers what the walk of the
// occupants answers, and linking costs no walk of the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/probe.h"
#include "tests/world/unit_fixture.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace unit_test {
namespace {

class OccupantListTest : public UnitTest {
  protected:
    // Four types of stack order 0 to 3 that fit the cell in any number and
    // a ship of room for any number of them.
    void make_types()
    {
        ttypes[ttype("plain")].capacity = 0;
        ship = utype("ship");
        utypes[ship].capacity = 32767;
        for (int i = 0; i < 4; ++i) {
            kinds.push_back(utype(("k" + std::to_string(i)).c_str()));
            utypes[kinds.back()].stack_order = static_cast<int16_t>(i);
        }
        for (int u : kinds)
            set_table("terrain-capacity-x", u, 0, 32767);
        set_table("terrain-capacity-x", ship, 0, 32767);
    }

    // The units of the list, in stack order as the whole list sorted says.
    static std::vector<int> sorted_ids(a_unit *first)
    {
        std::vector<a_unit *> units;
        for (a_unit *u = first; u != nullptr; u = u->nexthere)
            units.push_back(u);
        std::sort(units.begin(), units.end(), unit_goes_before);
        std::vector<int> ids;
        for (a_unit *u : units)
            ids.push_back(u->id);
        return ids;
    }

    // The transport rule over the counts against the walk of the occupants
    // (an outsider left out changes nothing), for every type.
    void expect_rule_as_walked(a_unit *carrier, a_unit *outsider)
    {
        for (int u = 0; u < numutypes; ++u)
            EXPECT_EQ(type_can_occupy(u, carrier), type_can_occupy_without(u, carrier, outsider))
                << u_type_name(u);
    }

    int ship = -1;
    std::vector<int> kinds;
};

// Units of mixed stack order enter a stack and a transport in random order,
// some leave and come back; both lists stay in stack order, then id.
TEST_F(OccupantListTest, RandomEntriesAndLeavesKeepStackOrder)
{
    make_types();
    start();
    std::mt19937 rng(5);
    a_unit *carrier = create_unit(ship, 0);
    ASSERT_EQ(enter_cell(carrier, CX + 1, CY), 1);
    a_unit *outsider = create_unit(kinds[0], 0);
    std::vector<a_unit *> units;
    for (int i = 0; i < 300; ++i)
        units.push_back(create_unit(kinds[rng() % 4], 0));
    std::shuffle(units.begin(), units.end(), rng);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (a_unit *u : units) {
            if (u->x >= 0)
                continue;
            if (rng() % 2 == 0)
                ASSERT_EQ(enter_cell(u, CX, CY), 1);
            else
                enter_transport(u, carrier);
        }
        EXPECT_EQ(stack_ids(CX, CY), sorted_ids(unit_at(CX, CY)));
        EXPECT_EQ(ids_from(carrier->occupant), sorted_ids(carrier->occupant));
        expect_rule_as_walked(carrier, outsider);
        // A third leave, from anywhere in either list.
        for (a_unit *u : units)
            if (rng() % 3 == 0)
                leave_cell(u);
        EXPECT_EQ(stack_ids(CX, CY), sorted_ids(unit_at(CX, CY)));
        EXPECT_EQ(ids_from(carrier->occupant), sorted_ids(carrier->occupant));
        expect_rule_as_walked(carrier, outsider);
    }
    int in_cell = 0, aboard = 0;
    for (a_unit *u : units) {
        in_cell += u->x == CX && u->transport == nullptr;
        aboard += u->transport == carrier;
    }
    EXPECT_EQ(static_cast<size_t>(in_cell), stack_ids(CX, CY).size());
    EXPECT_EQ(static_cast<size_t>(aboard), ids_from(carrier->occupant).size());
    EXPECT_GT(in_cell, 50);
    EXPECT_GT(aboard, 50);
}

// Units of a high stack order keep coming after units of a lower one are
// in: each goes between the two groups.  Walking to that place looked at
// every unit of the first group for each; at n units as at 4n the lists
// look at a few entries per unit.
TEST_F(OccupantListTest, LinkingIntoTheMiddleCostsNoWalk)
{
    make_types();
    start();
    for (bool into_transport : {false, true}) {
        for (int n : {500, 2000}) {
            SCOPED_TRACE(std::to_string(n) + (into_transport ? " transport" : " cell"));
            a_unit *carrier = create_unit(ship, 0);
            ASSERT_EQ(enter_cell(carrier, CX - 2, CY), 1);
            const int x = into_transport ? CX - 2 : CX + 2, y = into_transport ? CY : CY + 1;
            auto put = [&](a_unit *u) {
                if (into_transport)
                    enter_transport(u, carrier);
                else
                    ASSERT_EQ(enter_cell(u, x, y), 1);
            };
            std::vector<a_unit *> low, high;
            for (int i = 0; i < n; ++i)
                low.push_back(create_unit(kinds[0], 0));
            for (int i = 0; i < n; ++i)
                high.push_back(create_unit(kinds[3], 0));
            pelko_test::probe_scope probe;
            for (int i = 0; i < n; ++i) {
                put(low[static_cast<size_t>(i)]);
                put(high[static_cast<size_t>(i)]);
            }
            a_unit *first = into_transport ? carrier->occupant : unit_at(x, y);
            std::vector<int> want;
            for (a_unit *u : high)
                want.push_back(u->id);
            for (a_unit *u : low)
                want.push_back(u->id);
            EXPECT_EQ(ids_from(first), want);
            EXPECT_GT(probe[PROBE_UNIT_LIST_STEPS], 0);
            EXPECT_LE(probe[PROBE_UNIT_LIST_STEPS], 8 * int64_t{n});
            // Taking them out again from the middle costs no walk either.
            probe.zero();
            for (int i = 0; i < n; i += 2)
                leave_cell(high[static_cast<size_t>(i)]);
            EXPECT_GT(probe[PROBE_UNIT_LIST_STEPS], 0);
            EXPECT_LE(probe[PROBE_UNIT_LIST_STEPS], 8 * int64_t{n});
            first = into_transport ? carrier->occupant : unit_at(x, y);
            EXPECT_EQ(ids_from(first), sorted_ids(first));
            EXPECT_EQ(ids_from(first).size(), static_cast<size_t>(n + n / 2));
            // The lists go empty for the next size.
            for (a_unit *u : low)
                leave_cell(u);
            for (a_unit *u : high)
                leave_cell(u);
            EXPECT_EQ(into_transport ? carrier->occupant : unit_at(x, y), nullptr);
        }
    }
}

// An occupant that changes type counts as its new type; a transport whose
// record went back to the pool with its occupants starts empty as a new
// unit, and so does the record of a dead occupant.
TEST_F(OccupantListTest, TypeChangesAndRecycledRecordsKeepCountsRight)
{
    int a = utype("a");
    int b = utype("b");
    ship = utype("ship");
    utypes[ship].capacity = 0;
    set_table("unit-capacity-x", ship, a, 1);
    set_table("unit-capacity-x", ship, b, 1);
    start();
    a_unit *carrier = create_unit(ship, 0);
    ASSERT_EQ(enter_cell(carrier, CX, CY), 1);
    a_unit *occ = create_unit(a, 0);
    enter_transport(occ, carrier);
    EXPECT_EQ(type_can_occupy(a, carrier), 0);
    EXPECT_EQ(type_can_occupy(b, carrier), 1);
    change_unit_type(occ, b, -1, nullptr);
    ASSERT_EQ(occ->transport, carrier);
    EXPECT_EQ(type_can_occupy(a, carrier), 1);
    EXPECT_EQ(type_can_occupy(b, carrier), 0);

    // The transport dies with its occupant; both records go back to the
    // pool and come out again as the next units made.
    kill_unit(carrier, -1);
    flush_dead_units();
    std::vector<a_unit *> made;
    for (int i = 0; i < 4; ++i)
        made.push_back(create_unit(i % 2 == 0 ? ship : a, 0));
    for (a_unit *m : made) {
        EXPECT_EQ(m->occupant, nullptr);
        if (m->type == ship) {
            ASSERT_EQ(enter_cell(m, CX + 1, CY), 1);
            EXPECT_EQ(type_can_occupy(a, m), 1);
            EXPECT_EQ(type_can_occupy(b, m), 1);
        }
    }
    enter_transport(made[1], made[0]);
    EXPECT_EQ(made[1]->transport, made[0]);
    EXPECT_EQ(type_can_occupy(a, made[0]), 0);
    EXPECT_EQ(type_can_occupy(a, made[2]), 1);
    // An occupant leaves: the room is there again.
    leave_cell(made[1]);
    EXPECT_EQ(made[0]->occupant, nullptr);
    EXPECT_EQ(type_can_occupy(a, made[0]), 1);
}

// Units move between the cells of the area, board and leave ships, die,
// come out of the pool again and change side and type; after every step
// the cell rule read from the kept counts of every cell answers for every
// type what the walk of the cell's stack answers.
TEST_F(OccupantListTest, CellCountsAnswerAsTheWalkWhileUnitsComeAndGo)
{
    ttypes[ttype("plain")].capacity = 6;
    ship = utype("ship");
    utypes[ship].capacity = 3;
    for (int i = 0; i < 3; ++i) {
        kinds.push_back(utype(("k" + std::to_string(i)).c_str()));
        utypes[kinds.back()].stack_order = static_cast<int16_t>(i);
    }
    // Kind i takes i + 1 of the cell's 6 places.
    for (int i = 0; i < 3; ++i)
        set_table("unit-size-in-terrain", kinds[i], 0, i + 1);
    // The first kind also has one place of its own in a cell.
    set_table("terrain-capacity-x", kinds[0], 0, 1);
    std::vector<a_side *> sides = start(2);
    std::mt19937 rng(9);
    auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
    const int all_types = numutypes;
    auto any_type = [&]() { return pick(4) == 0 ? ship : kinds[pick(kinds.size())]; };
    a_unit *outsider = create_unit(kinds[0], 0);
    std::vector<a_unit *> units;
    auto place_somewhere = [&](a_unit *u) {
        for (int tries = 0; tries < 4; ++tries) {
            const int x = 1 + static_cast<int>(pick(area.width - 2));
            const int y = 1 + static_cast<int>(pick(area.height - 2));
            if (type_can_occupy_cell(u->type, x, y) && enter_cell(u, x, y) == 1)
                return;
        }
    };
    for (int i = 0; i < 60; ++i) {
        units.push_back(create_unit(any_type(), 0));
        place_somewhere(units.back());
    }
    int boarded = 0, died = 0, turned = 0, changed = 0, refused = 0;
    for (int step = 0; step < 300; ++step) {
        a_unit *u = units[pick(units.size())];
        switch (pick(6)) {
        case 0:
        case 1:  // a move
            if (u->x >= 0)
                leave_cell(u);
            place_somewhere(u);
            break;
        case 2: {  // boarding a ship in play
            a_unit *carrier = units[pick(units.size())];
            if (carrier == u || carrier->type != ship || carrier->x < 0 || u->type == ship
                || u->occupant != nullptr)
                break;
            if (type_can_occupy(u->type, carrier)) {
                if (u->x >= 0)
                    leave_cell(u);
                enter_transport(u, carrier);
                ++boarded;
            }
            break;
        }
        case 3:  // a death; the record comes out of the pool again
            if (u->x < 0)
                break;
            kill_unit(u, -1);
            flush_dead_units();
            units.erase(std::find(units.begin(), units.end(), u));
            units.push_back(create_unit(any_type(), 0));
            place_somewhere(units.back());
            ++died;
            break;
        case 4:  // another side
            change_unit_side(u, sides[pick(sides.size())], -1, nullptr);
            ++turned;
            break;
        case 5:  // another type, in place
            if (u->type == ship || u->x < 0)
                break;
            change_unit_type(u, kinds[pick(kinds.size())], -1, nullptr);
            ++changed;
            break;
        }
        SCOPED_TRACE(testing::Message() << "step " << step);
        for (int y = 0; y < area.height; ++y) {
            for (int x = 0; x < area.width; ++x) {
                if (!in_area(x, y))
                    continue;
                for (int t = 0; t < all_types; ++t) {
                    const int kept = type_can_occupy_cell(t, x, y);
                    ASSERT_EQ(kept, type_can_occupy_cell_without(t, x, y, outsider))
                        << "(" << x << "," << y << ") " << u_type_name(t);
                    refused += kept == 0;
                }
            }
        }
    }
    // The walk saw full cells, and every kind of step was taken.
    EXPECT_GT(refused, 0);
    EXPECT_GT(boarded, 5);
    EXPECT_GT(died, 5);
    EXPECT_GT(turned, 5);
    EXPECT_GT(changed, 5);
}

}  // namespace
}  // namespace unit_test
