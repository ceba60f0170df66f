// The economy and people tests play on the module "market" (tests/turns/lib):
// an 10 x 8 area of plain with the food, gold and both people layers made,
// the independents and three sides in the game, and units placed by the
// tests.
#ifndef PELKO_TESTS_TURNS_MARKET_FIXTURE_H
#define PELKO_TESTS_TURNS_MARKET_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "headless/frontend.h"
#include "setup/init.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace markettest {

// The module's types, in the order it defines them.
enum { GIVER, TAKER, HUT, BEAST };
enum { FOOD, GOLD, FOLK, SERFS };
enum { PLAIN, HILL, ICE };

class MarketTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        sides.clear();
        modtest::load_checked_module("market");
        ASSERT_EQ(numutypes, 4);
        ASSERT_EQ(nummtypes, 4);
        ASSERT_EQ(numttypes, 3);
        ASSERT_TRUE(set_area_shape(10, 8, 1));
        pelko_test::fill_terrain(PLAIN);
        for (int m = 0; m < nummtypes; ++m)
            allocate_area_material(m);
        sides = pelko_test::create_sides(4);
        ASSERT_EQ(sides[0], indepside);
        for (a_side *side : sides)
            side->ingame = 1;
        init_units();
        init_history();
        start_history();
        modtest::begin_play(4242);
    }
    void TearDown() override
    {
        // The sides still in play: a test that resets the engine has given
        // back the ones it made.
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            side->ui = nullptr;
        Debug = 0;
    }
    // Starts the test again from a fresh engine and module.
    void restart()
    {
        TearDown();
        reset_engine();
        SetUp();
    }

    // A new complete unit of type u for the side at (x, y).
    a_unit *place(int u, a_side *side, int x = 5, int y = 4)
    {
        return pelko_test::place_acting(u, side, x, y, 0);
    }
    // The same, carried by transport.
    a_unit *place_in(int u, a_unit *transport)
    {
        a_unit *unit = place(u, transport->side, transport->x, transport->y);
        leave_cell(unit);
        enter_transport(unit, transport);
        headless::clear();
        return unit;
    }

    static void set_table(const char *name, int i, int j, int value)
    {
        pelko_test::set_table(name, i, j, value);
    }
    // Sets the whole row of the table for type i.
    static void set_row(const char *name, int i, int columns, int value)
    {
        for (int j = 0; j < columns; ++j)
            pelko_test::set_table(name, i, j, value);
    }

    // The calls of one display function as "sSIDE args...".
    static std::vector<std::string> calls_of(const std::string &name)
    {
        return pelko_test::display_calls_of(name);
    }
    template <typename Fn> static std::string debug_of(Fn fn)
    {
        return pelko_test::debug_output(dfp, Debug, fn);
    }

    std::vector<a_side *> sides;
};

}  // namespace markettest

#endif
