// The tests of the material, development and terrain actions play on the
// module "economy" (tests/rules/lib): a 12 x 10 hexagon of plain with the
// ore layer made, the independents and two sides in the game, and units
// placed by the tests.
#ifndef PELKO_TESTS_RULES_ECONOMY_FIXTURE_H
#define PELKO_TESTS_RULES_ECONOMY_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "headless/frontend.h"
#include "rules/actions.h"
#include "rules/rules.h"
#include "setup/init.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "text/nlang.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace economy_test {

// The module's types, in the order it defines them.
enum { WORKER, DEPOT, TRUCK, LAB, SMITH, AGENT, RIFLE, CANNON };
enum { FUEL, ORE, GOLD };
enum { PLAIN, MINE, WASTE, WALL, ROAD, SNOW };
enum { GUNPOWDER, ELECTRICITY };

class EconomyTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        sides.clear();
        modtest::load_checked_module("economy");
        ASSERT_EQ(numutypes, 8);
        ASSERT_EQ(nummtypes, 3);
        ASSERT_EQ(numttypes, 6);
        ASSERT_TRUE(set_area_shape(12, 10, 1));
        pelko_test::fill_terrain(PLAIN);
        allocate_area_material(ORE);
        sides = pelko_test::create_sides(3);
        ASSERT_EQ(sides[0], indepside);
        for (a_side *side : sides)
            side->ingame = 1;
        init_units();
        modtest::begin_play(4242);
    }
    // Starts the test again from a fresh engine and module.
    void restart()
    {
        TearDown();
        SetUp();
    }
    void TearDown() override
    {
        for (a_side *side : sides)
            side->ui = nullptr;
        Debug = 0;
    }

    // A new unit of type u for the side at (x, y) with acp action points
    // when its type can act.
    a_unit *place(int u, a_side *side, int x = 5, int y = 5, int acp = 4)
    {
        return pelko_test::place_acting(u, side, x, y, acp);
    }

    // Gives the side a local display that is up.
    static void give_display(a_side *side) { pelko_test::give_display(side); }

    static std::vector<std::string> notice_texts() { return pelko_test::notice_texts(); }
    static std::vector<std::string> report_texts() { return modtest::report_texts(); }
    // The calls of one display function as "sSIDE args...".
    static std::vector<std::string> calls_of(const std::string &name)
    {
        return pelko_test::display_calls_of(name);
    }

    static void set_table(const char *name, int i, int j, int value)
    {
        pelko_test::set_table(name, i, j, value);
    }

    std::vector<a_side *> sides;
};

}  // namespace economy_test

#endif
