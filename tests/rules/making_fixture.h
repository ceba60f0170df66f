// The tests of making and changing units play on the module "making"
// (tests/rules/lib): a 12 x 10 hexagon of plain, the independents and
// three sides that may build every type, history recording on, and units
// placed by the tests.
#ifndef PELKO_TESTS_RULES_MAKING_FIXTURE_H
#define PELKO_TESTS_RULES_MAKING_FIXTURE_H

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
#include "setup/init.h"
#include "tests/gdl/module_support.h"
#include "tests/rules/exec_fixture.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace making_test {

// The module's types in the order it defines them.
enum { BUILDER, TANK, TOWN, BARGE, POST, MILITIA, GUARD, ELITE };
enum { ORE, FUEL };
enum { PLAIN, LEDGE };
constexpr int DRILL = 0;

using pelko_test::set_table;

class MakingTest : public exec_test::ExecTest {
  protected:
    void SetUp() override
    {
        pelko_test::EngineTest::SetUp();
        sides.clear();
        modtest::load_checked_module("making");
        ASSERT_EQ(numutypes, 8);
        ASSERT_EQ(nummtypes, 2);
        ASSERT_TRUE(set_area_shape(12, 10, 1));
        pelko_test::fill_terrain(PLAIN);
        sides = pelko_test::create_sides(4);
        ASSERT_EQ(sides[0], indepside);
        for (a_side *side : sides) {
            side->ingame = 1;
            for (int u = 0; u < numutypes; ++u)
                side->canbuild[u] = 1;
        }
        init_units();
        init_history();
        start_history();
        modtest::begin_play(4242);
    }

    // The events recorded since the log began, as (type, observers, data).
    struct Event {
        int type;
        int32_t observers;
        int32_t d0, d1;
        bool operator==(const Event &) const = default;
    };
    static std::vector<Event> events_since(a_histevent *mark)
    {
        std::vector<Event> out;
        for (a_histevent *e = mark->next; e != history; e = e->next)
            out.push_back({e->type, e->observers, e->data[0], e->data[1]});
        return out;
    }
    static a_histevent *last_event() { return history->prev; }
    static std::vector<int> types_of(const std::vector<Event> &events)
    {
        std::vector<int> out;
        for (const Event &e : events)
            out.push_back(e.type);
        return out;
    }
};

}  // namespace making_test

#endif
