// Making units next to the deepest nesting of transports: a create-in into
// a transport carried as deep as allowed is refused by its check; a creator
// that cannot board the unit it made for depth stays in its cell; and a
// used-up unit's occupants go into no transport they cannot enter for
// depth.
#include <string>
#include <vector>

#include "core/limits.h"
#include "rules/create.h"
#include "rules/move.h"
#include "rules/rules.h"
#include "tests/rules/making_fixture.h"

namespace making_test {
namespace {

class CreateDepth : public MakingTest {
  protected:
    // A unit of side 1 put into the transport.
    a_unit *carried(int u, a_unit *transport)
    {
        a_unit *unit = place(u, sides[1], 6, 6);
        leave_cell(unit);
        enter_transport(unit, transport);
        EXPECT_EQ(unit->transport, transport);
        return unit;
    }

    // Hangs a chain of n barges below the transport, each in the one
    // before; answers the innermost (the transport itself when n is 0).
    a_unit *barges_below(a_unit *transport, int n)
    {
        for (int i = 0; i < n; ++i)
            transport = carried(BARGE, transport);
        return transport;
    }

    // A builder of side 1 with 8 points, 5 ore and 5 fuel.
    a_unit *new_builder(int x, int y)
    {
        a_unit *unit = place(BUILDER, sides[1], x, y, 8);
        unit->supply[ORE] = 5;
        unit->supply[FUEL] = 5;
        return unit;
    }

    static std::vector<int> stack_ids(int x, int y)
    {
        std::vector<int> ids;
        for (a_unit *u = unit_at(x, y); u != nullptr; u = u->nexthere)
            ids.push_back(u->id);
        return ids;
    }

    static int transports_above(const a_unit *unit)
    {
        int n = 0;
        for (const a_unit *t = unit->transport; t != nullptr; t = t->transport)
            ++n;
        return n;
    }
};

// A new unit may be made in a transport it would be carried in at the
// deepest nesting, and no deeper: the check refuses as the enter check
// does, and a refused create changes nothing.
TEST_F(CreateDepth, CreateInCheckRefusesPastTheDeepestNesting)
{
    a_unit *builder = new_builder(5, 5);
    a_unit *top = place(BARGE, sides[1], 6, 5);
    a_unit *deepest = barges_below(top, max_transport_depth);
    a_unit *next_deepest = deepest->transport;
    ASSERT_EQ(transports_above(deepest), max_transport_depth);
    ASSERT_TRUE(type_can_occupy(TANK, deepest));
    ASSERT_TRUE(type_can_occupy(TANK, next_deepest));

    EXPECT_EQ(check_create_in_action(builder, builder, TANK, deepest), H_ACTION_ERROR);
    // An entry into the same transport is refused alike.
    a_unit *tank = place(TANK, sides[1], 6, 5);
    EXPECT_EQ(check_enter_action(tank, tank, deepest), H_ACTION_ERROR);

    // The refused action does nothing, as an action.
    int32_t units_before = numunits;
    headless::clear();
    const a_action action = make_action(ACTION_CREATE_IN, TANK, deepest->id);
    EXPECT_EQ(execute_action(builder, &action), H_ACTION_ERROR);
    EXPECT_EQ(numunits, units_before);
    EXPECT_EQ(deepest->occupant, nullptr);
    EXPECT_EQ(builder->supply[ORE], 5);
    EXPECT_EQ(builder->act->acp, 8);
    EXPECT_TRUE(report_texts().empty());

    // One level up the new unit ends up exactly at the deepest nesting.
    EXPECT_EQ(check_create_in_action(builder, builder, TANK, next_deepest), H_ACTION_OK);
    EXPECT_EQ(do_create_in_action(builder, builder, TANK, next_deepest), H_ACTION_DONE);
    a_unit *made = find_unit(builder->creation_id);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->transport, next_deepest);
    EXPECT_EQ(made->x, 6);
    EXPECT_EQ(transports_above(made), max_transport_depth);
    EXPECT_TRUE(report_texts().empty());
}

// On a full ledge the creator boards the barge it made while its deepest
// occupant then stays within the deepest nesting; one level more and it
// stays in its cell with all it carries, as a creator that does not fit
// the new unit does.
TEST_F(CreateDepth, CreatorTooDeepToBoardStaysInItsCell)
{
    struct Case {
        int below;
        bool boards;
    };
    const Case cases[] = {{max_transport_depth - 1, true}, {max_transport_depth, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.below) + " levels below the creator");
        SetUp();
        set_terrain_at(4, 5, LEDGE);
        a_unit *builder = new_builder(4, 5);
        a_unit *deepest = barges_below(builder, c.below);
        headless::clear();
        EXPECT_EQ(do_create_at_action(builder, builder, BARGE, 4, 5, 0), H_ACTION_DONE);
        a_unit *barge = find_unit(builder->creation_id);
        ASSERT_NE(barge, nullptr);
        EXPECT_TRUE(alive(builder));
        EXPECT_EQ(deepest->x, 4);
        if (c.boards) {
            EXPECT_EQ(builder->transport, barge);
            EXPECT_EQ(unit_at(4, 5), barge);
            EXPECT_EQ(transports_above(deepest), max_transport_depth);
            EXPECT_TRUE(report_texts().empty());
        } else {
            EXPECT_EQ(builder->transport, nullptr);
            EXPECT_EQ(builder->x, 4);
            EXPECT_EQ(unit_at(4, 5), builder);
            EXPECT_EQ(transports_above(deepest), max_transport_depth);
            // The barge fares as when the creator does not fit it.
            EXPECT_EQ(barge->x, -1);
            EXPECT_EQ(report_texts(),
                      std::vector<std::string>{"construction/occupation complications"});
        }
    }
}

// A user used up for a barge carried as deep as allowed: its occupants
// cannot go into the barge; a militia alone goes into the barge's
// transport, one carrying a post would be too deep there too and goes to
// the cell.
TEST_F(CreateDepth, GarrisonPutsNoOccupantPastTheDeepestNesting)
{
    a_unit *top = place(BARGE, sides[1], 6, 5);
    a_unit *unit = barges_below(top, max_transport_depth);
    a_unit *outer = unit->transport;
    ASSERT_EQ(transports_above(unit), max_transport_depth);
    a_unit *user = new_builder(6, 5);
    a_unit *loaded = carried(MILITIA, user);
    a_unit *post = carried(POST, loaded);
    a_unit *single = carried(MILITIA, user);
    set_table("hp-to-garrison", BUILDER, BARGE, 4);
    // Room alone would take both militia into the barge.
    ASSERT_TRUE(can_occupy(loaded, unit));
    ASSERT_TRUE(can_occupy(single, unit));
    headless::clear();
    garrison_unit(user, unit);
    EXPECT_EQ(user->hp, 0);
    EXPECT_EQ(unit->occupant, nullptr);
    EXPECT_EQ(single->transport, outer);
    EXPECT_EQ(transports_above(single), max_transport_depth);
    EXPECT_EQ(loaded->transport, nullptr);
    EXPECT_EQ(stack_ids(6, 5), (std::vector<int>{top->id, loaded->id}));
    EXPECT_EQ(post->transport, loaded);
    EXPECT_EQ(post->x, 6);
    for (a_unit *occ : {loaded, post, single})
        EXPECT_TRUE(alive(occ));
    EXPECT_TRUE(report_texts().empty());
}

}  // namespace
}  // namespace making_test
