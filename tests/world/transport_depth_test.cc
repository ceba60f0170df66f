// How deep transports nest: entering a transport is refused past the
// deepest nesting, counting the entering unit's own occupants; the walk
// over a unit and its occupants reaches every level; and an area without a
// unit layer holds no units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/limits.h"
#include "tests/world/unit_fixture.h"
#include "world/history.h"

namespace unit_test {
namespace {

class TransportDepthTest : public UnitTest {
  protected:
    // Boxes carry up to three boxes.
    void start_boxes()
    {
        box = utype("box");
        utypes[box].capacity = 3;
        start();
    }

    a_unit *new_box()
    {
        a_unit *unit = create_unit(box, 0);
        EXPECT_NE(unit, nullptr);
        return unit;
    }

    // A chain of n boxes, each in the previous one; the first is answered.
    // It stands at (x, y) when x is not -1.
    a_unit *chain(int n, int x = -1, int y = -1)
    {
        a_unit *top = new_box();
        if (x >= 0) {
            EXPECT_EQ(enter_cell(top, x, y), 1);
        }
        a_unit *last = top;
        for (int i = 1; i < n; ++i) {
            a_unit *next = new_box();
            enter_transport(next, last);
            EXPECT_EQ(next->transport, last);
            last = next;
        }
        return top;
    }

    static a_unit *innermost(a_unit *unit)
    {
        while (unit->occupant != nullptr)
            unit = unit->occupant;
        return unit;
    }

    int box = -1;
};

// A unit with `below` levels of occupants enters a transport with `above`
// transports over it: it ends up above + 1 deep and its deepest occupant
// above + 1 + below, which may be max_transport_depth and no more.
TEST_F(TransportDepthTest, EnteringIsRefusedPastTheDeepestNesting)
{
    struct Case {
        int above, below;
        bool enters;
    };
    const Case cases[] = {
        {0, 0, true},   {62, 0, true},   {63, 0, true},  {64, 0, false},
        {0, 63, true},  {0, 64, false},  {30, 33, true}, {30, 34, false}, {31, 33, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.above) + " above, " + std::to_string(c.below) + " below");
        SetUp();
        start_boxes();
        // Chains deeper than the bound cannot be built; a case past it uses
        // a chain as deep as allowed.
        a_unit *outer = chain(std::min(c.above, max_transport_depth) + 1, CX, CY);
        a_unit *transport = innermost(outer);
        a_unit *unit = chain(c.below + 1);
        a_unit *deepest = innermost(unit);
        int before = numliveunits;
        headless::clear();
        enter_transport(unit, transport);
        if (c.enters) {
            EXPECT_EQ(unit->transport, transport);
            EXPECT_EQ(transport->occupant, unit);
            EXPECT_EQ(deepest->x, CX);
            EXPECT_EQ(deepest->y, CY);
            EXPECT_TRUE(report_texts().empty());
        } else {
            std::vector<std::string> want = {"Transports nested more than 64 deep"};
            EXPECT_EQ(report_texts(), want);
            EXPECT_EQ(unit->transport, nullptr);
            EXPECT_EQ(transport->occupant, nullptr);
            EXPECT_EQ(unit->x, -1);
            EXPECT_EQ(deepest->x, -1);
            EXPECT_EQ(stack_ids(CX, CY), std::vector<int>{outer->id});
        }
        EXPECT_TRUE(alive(unit));
        EXPECT_EQ(numliveunits, before);
    }
}

// A unit refused for depth is not disbanded like one refused for room: it
// is left as it was, and a full transport still disbands as before.
TEST_F(TransportDepthTest, DepthRefusalKeepsTheUnitWhereRoomRefusalDisbands)
{
    start_boxes();
    a_unit *outer = chain(max_transport_depth + 1, CX, CY);
    a_unit *deepest = innermost(outer);
    a_unit *loose = new_box();
    ASSERT_EQ(enter_cell(loose, CX, CY), 1);
    headless::clear();
    // Still in the cell: enter_transport refuses before anything moves.
    enter_transport(loose, deepest);
    EXPECT_TRUE(alive(loose));
    EXPECT_EQ(loose->transport, nullptr);
    EXPECT_EQ(deepest->occupant, nullptr);
    EXPECT_EQ(loose->x, CX);
    EXPECT_EQ(stack_ids(CX, CY), (std::vector<int>{outer->id, loose->id}));

    a_unit *full = new_box();
    for (int i = 0; i < 3; ++i)
        enter_transport(new_box(), full);
    a_unit *extra = new_box();
    enter_transport(extra, full);
    EXPECT_FALSE(alive(extra));
}

// The walk visits each unit before its occupants, occupants in list order,
// at every depth, and leaves the unit's own neighbours alone.
TEST_F(TransportDepthTest, WalkReachesOccupantsAtEveryDepth)
{
    start_boxes();
    a_unit *top = chain(6, CX, CY);
    a_unit *third = top->occupant->occupant;
    a_unit *side_branch = new_box();
    enter_transport(side_branch, third);
    a_unit *side_leaf = new_box();
    enter_transport(side_leaf, side_branch);
    a_unit *second_top = new_box();
    ASSERT_EQ(enter_cell(second_top, CX, CY), 1);
    std::vector<int> want;
    for (a_unit *u = top; u != third; u = u->occupant)
        want.push_back(u->id);
    want.push_back(third->id);
    for (a_unit *u = third->occupant; u != nullptr; u = u->occupant)
        want.push_back(u->id);
    want.push_back(side_branch->id);
    want.push_back(side_leaf->id);
    std::vector<int> seen;
    walk_unit_and_occupants(top, [&](a_unit *u) { seen.push_back(u->id); });
    EXPECT_EQ(seen, want);
    seen.clear();
    // The first occupant of the third box has the side branch after it.
    a_unit *fourth = third->occupant;
    ASSERT_EQ(fourth->nexthere, side_branch);
    walk_unit_and_occupants(fourth, [&](a_unit *u) { seen.push_back(u->id); });
    EXPECT_EQ(seen, (std::vector<int>{fourth->id, fourth->occupant->id,
                                      fourth->occupant->occupant->id}));
}

// Killing the outermost unit of the deepest chain kills all of it.
TEST_F(TransportDepthTest, KillingTheOutermostKillsTheWholeChain)
{
    start_boxes();
    a_unit *outer = chain(max_transport_depth + 1, CX, CY);
    a_unit *deepest = innermost(outer);
    kill_unit(outer, H_UNIT_KILLED);
    EXPECT_FALSE(alive(deepest));
    EXPECT_EQ(numliveunits, 0);
    EXPECT_EQ(unit_at(CX, CY), nullptr);
}

// An area with a shape and no cell layers has no unit stacks: nothing
// stands anywhere and a unit cannot enter a cell, so it gets no position.
TEST_F(TransportDepthTest, NoUnitLayerNoUnitsInCells)
{
    box = utype("box");
    utypes[box].capacity = 3;
    ttypes[ttype("open")].capacity = 16;
    pelko_test::close_types();
    ASSERT_EQ(set_area_shape(12, 10, 1), 1);
    init_sides();
    init_units();
    ASSERT_EQ(area.units, nullptr);
    EXPECT_EQ(unit_at(CX, CY), nullptr);
    set_unit_at(CX, CY, nullptr);
    a_unit *unit = new_box();
    headless::clear();
    EXPECT_EQ(enter_cell(unit, CX, CY), 0);
    EXPECT_EQ(unit->x, -1);
    EXPECT_EQ(unit->y, -1);
    std::vector<std::string> want = {"No cell at 5,5, " + std::string(unit_desig(unit))
                                     + " can't enter it"};
    EXPECT_EQ(report_texts(), want);
    // Carried by a unit that is in no cell, it has no position either.
    a_unit *carrier = new_box();
    enter_transport(unit, carrier);
    EXPECT_EQ(unit->transport, carrier);
    EXPECT_EQ(unit->x, -1);
}

}  // namespace
}  // namespace unit_test
