// A game whose area has a shape but no cell layers: the units it reads are
// placed nowhere, each reported, and stay usable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/init.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "world/history.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

// Reads a small game into a fresh engine, runs the validity check over its units, then compares
// their positions, the exact reports and the effect of a kill.
class NoTerrainTest : public pelko_test::EngineTest {
  protected:
    void TearDown() override { reset_engine(); }
};

TEST_F(NoTerrainTest, UnitsReadWithoutCellLayersGetNoPosition)
{
    modtest::init_engine("");
    warnings_logged = 0;
    modtest::read_text("types", R"(
(unit-type box (capacity 2))
(terrain-type plains (capacity 4))
(area 6 5)
(side 1 (name "North"))
(box 2 2 1 (# 1))
(box 2 2 1 (# 2) (in 1))
(box 3 2 1 (# 3))
)");
    // Guards the premise: with a unit layer present, the check could place the units and the rest
    // would prove nothing.
    ASSERT_EQ(area.units, nullptr);
    headless::clear();
    check_game_validity();
    a_unit *outer = find_unit(1), *inner = find_unit(2), *other = find_unit(3);
    ASSERT_TRUE(outer && inner && other);
    EXPECT_EQ(inner->transport, outer);
    // The inner unit also ends at -1,-1, though its form says 2,2.
    for (a_unit *unit : {outer, inner, other}) {
        EXPECT_EQ(unit->x, -1) << unit->id;
        EXPECT_EQ(unit->y, -1) << unit->id;
    }
    // Unit 3 is reported before unit 1, two lines each; unit 2, being inside unit 1, adds none.
    std::vector<std::string> want = {
        "No cell at 3,2, " + std::string(unit_desig(other)) + " can't enter it",
        "Can't put " + std::string(unit_desig(other)) + " at 3,2 (deadly terrain)",
        "No cell at 2,2, " + std::string(unit_desig(outer)) + " can't enter it",
        "Can't put " + std::string(unit_desig(outer)) + " at 2,2 (deadly terrain)",
    };
    EXPECT_EQ(modtest::report_texts(), want);
    EXPECT_EQ(unit_at(2, 2), nullptr);
    // Being off the map does not loosen the transport link: the occupant dies with its carrier,
    // while unit 3, outside it, lives.
    kill_unit(outer, H_UNIT_KILLED);
    EXPECT_FALSE(alive(inner));
    EXPECT_TRUE(alive(other));
}

}  // namespace
