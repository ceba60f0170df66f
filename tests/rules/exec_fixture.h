// The executor's tests play on the module "notices" (tests/rules/lib): its
// unit types and lists, a 12 x 10 hexagon of plain, the independents and
// two sides, and units placed by the tests.  Readers of the notices,
// reports, display calls and debug lines the engine gave out are here too.
#ifndef PELKO_TESTS_RULES_EXEC_FIXTURE_H
#define PELKO_TESTS_RULES_EXEC_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "headless/frontend.h"
#include "plans/plan.h"
#include "rules/actions.h"
#include "setup/init.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace exec_test {

// The module's unit types, in the order it defines them.
enum { SOLDIER, SCOUT, ENGINEER, SURVEYOR, SPRITE, DEPOT };
constexpr int FUEL = 0;

class ExecTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        modtest::load_checked_module("notices");
        ASSERT_EQ(numutypes, 6);
        ASSERT_TRUE(set_area_shape(12, 10, 1));
        pelko_test::fill_terrain(0);
        // The first side made is the independents.
        sides = pelko_test::create_sides(3);
        ASSERT_EQ(sides[0], indepside);
        for (a_side *side : sides)
            side->ingame = 1;
        init_units();
        modtest::begin_play(4242);
    }
    void TearDown() override
    {
        // The sides still in play: a test that resets the engine has given
        // back the ones it made.
        for (a_side *side = sidelist; side != nullptr; side = side->next) {
            side->ui = nullptr;
            side->remote_ui = nullptr;
        }
        Debug = 0;
    }

    // A new unit of type u for the side at (x, y), with an action state
    // holding acp points when its type can act, and a plan.
    a_unit *place(int u, a_side *side, int x = 5, int y = 5, int acp = 4)
    {
        return pelko_test::place_acting(u, side, x, y, acp);
    }

    // Gives the side a local display that is up.
    static void give_display(a_side *side) { pelko_test::give_display(side); }

    static a_action make_action(int type, int a0 = 0, int a1 = 0, int a2 = 0, int a3 = 0,
                                int actee = 0)
    {
        a_action action{};
        action.type = type;
        action.args[0] = a0;
        action.args[1] = a1;
        action.args[2] = a2;
        action.args[3] = a3;
        action.actee = actee;
        return action;
    }

    static a_obj *form(const char *text) { return modtest::parse(text); }

    static std::vector<std::string> notice_texts() { return pelko_test::notice_texts(); }
    static std::vector<std::string> report_texts() { return modtest::report_texts(); }
    // The display calls as "name sSIDE [oOTHER] [uUNIT] args... [text]".
    static std::vector<std::string> call_texts()
    {
        std::vector<std::string> out;
        for (const auto &c : headless::calls()) {
            std::string s = c.name;
            s += " s" + std::to_string(c.side != nullptr ? c.side->id : -1);
            if (c.other != nullptr)
                s += " o" + std::to_string(c.other->id);
            if (c.unit != nullptr)
                s += " u" + std::to_string(c.unit->id);
            for (int a : c.args)
                s += " " + std::to_string(a);
            if (!c.text.empty())
                s += " " + c.text;
            out.push_back(s);
        }
        return out;
    }

    // Captures the debug stream while fn runs.
    template <typename Fn>
    static std::string debug_output(Fn fn)
    {
        return pelko_test::debug_output(dfp, Debug, fn);
    }

    std::vector<a_side *> sides;
};

}  // namespace exec_test

#endif
