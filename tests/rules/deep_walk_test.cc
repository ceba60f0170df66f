// The rules that look at every unit of a cell, occupants at any depth: the
// threat search, the cellwide protection of a capture, and the units that
// always show themselves when a side's knowledge falls to its captor.  A
// stack whose first unit carries a long chain of ships must not hide the
// units after it.
#include <string>
#include <vector>

#include "ai/ai.h"
#include "rules/capture.h"
#include "tests/rules/combat_fixture.h"
#include "world/view.h"

namespace movetest {
namespace {

class DeepWalkTest : public CombatTest {
  public:
    static void table(const char *name, const char *a, const char *b, int v)
    {
        pelko_test::set_table(name, utype(a), utype(b), v);
    }
    // A ship of the side at (x, y) carrying a ship, which carries a ship,
    // down to `levels` ships below the first.
    static a_unit *ship_chain(a_side *side, int x, int y, int levels)
    {
        a_unit *top = place(utype("ship"), side, x, y);
        a_unit *last = top;
        for (int i = 0; i < levels; ++i) {
            a_unit *next = place(utype("ship"), side, x, y);
            leave_cell(next);
            enter_transport(next, last);
            EXPECT_EQ(next->transport, last);
            last = next;
        }
        return top;
    }
    const std::vector<int> depths = {0, 3, 4, 10};
};

// The enemy tank after the chain in the stack threatens, however deep the
// chain goes.
TEST_F(DeepWalkTest, ThreatAfterADeepChain)
{
    for (int levels : depths) {
        SCOPED_TRACE(levels);
        reset_engine();
        sides.clear();
        load_combat();
        a_unit *me = place(utype("infantry"), sides[1], 3, 2);
        sides[1]->see_all = 1;
        utypes[utype("ship")].speed = 0;
        table("hit-chance", "ship", "infantry", 0);
        ship_chain(sides[3], 4, 2, levels);
        EXPECT_EQ(threat_within_range(me, 1), nullptr);
        a_unit *tank = place(utype("tank"), sides[3], 4, 2);
        EXPECT_EQ(threat_within_range(me, 1), tank);
    }
}

// A friendly base after the chain guards the whole cell: with its
// protection total no attempt succeeds.
TEST_F(DeepWalkTest, CellwideProtectionAfterADeepChain)
{
    for (int levels : depths) {
        SCOPED_TRACE(levels);
        for (int seed = 1; seed <= 5; ++seed) {
            reset_engine();
            sides.clear();
            load_combat();
            a_unit *captor = place(utype("infantry"), sides[3], 3, 2);
            a_unit *prey = place(utype("ship"), sides[1], 4, 2);
            const int ship = utype("ship");
            captor->side->tech[ship] = static_cast<int16_t>(u_tech_to_own(ship));
            ship_chain(sides[1], 4, 2, levels);
            place(utype("base"), sides[2], 4, 2);
            table("cellwide-protection-for", "base", "ship", 0);
            randstate = seed * 7919;
            attempt_capture(captor, prey);
            EXPECT_EQ(prey->side, sides[1]) << seed;
        }
    }
}

// Knowledge falling to the captor counts every unit that always shows
// itself, the base after the chain included: once for each unit of the
// old side in the cell when others' positions are learned, once when the
// terrain is.
TEST_F(DeepWalkTest, UnitsThatAlwaysShowAfterADeepChain)
{
    for (bool terrain : {false, true}) {
        for (int levels : depths) {
            SCOPED_TRACE(std::string(terrain ? "terrain " : "others ") + std::to_string(levels));
            reset_engine();
            sides.clear();
            load_combat();
            a_unit *captor = place(utype("infantry"), sides[3], 3, 2);
            a_unit *prey = place(utype("tank"), sides[1], 4, 2);
            ship_chain(sides[1], 7, 5, levels);
            place(utype("base"), sides[2], 7, 5);
            utypes[utype("base")].see_always = 1;
            if (terrain)
                utypes[utype("tank")].see_terrain_if_captured = 100;
            else
                table("see-others-if-captured", "tank", "ship", 100);
            show(sides[3]);
            init_view(sides[3]);
            const int idx = cell_index(7, 5);
            sides[3]->terrain_view[idx] = 0;
            sides[3]->coverage[idx] = 0;
            capture_unit(captor, prey, H_UNIT_CAPTURED);
            EXPECT_EQ(prey->side, sides[3]);
            EXPECT_EQ(side_coverage_at(sides[3], 7, 5), terrain ? 1 : levels + 1);
        }
    }
}

}  // namespace
}  // namespace movetest
