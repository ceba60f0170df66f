// The games of the movement tests: the modules of tests/rules/lib loaded
// through the reader and the setup steps (the validity check and the
// launch's derived globals), their units put where the module says, and
// small readers of what the headless front end recorded.
#ifndef PELKO_TESTS_RULES_RULES_FIXTURE_H
#define PELKO_TESTS_RULES_RULES_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "headless/frontend.h"
#include "net/net.h"
#include "plans/plans.h"
#include "rules/actions.h"
#include "rules/move.h"
#include "rules/rules.h"
#include "setup/init.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "text/nlang.h"
#include "turns/run.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace movetest {

struct Cell {
    int x, y;
    bool operator==(const Cell &o) const { return x == o.x && y == o.y; }
};

class RulesTest : public pelko_test::EngineTest {
  public:
    // Loads the module (with the variant settings, a list text such as
    // "((wrap true))"), checks the design (which places the module's units),
    // derives the launch globals and gives complete units full action
    // points; the front end's record starts empty.
    void load(const char *module = "base", const char *settings = nullptr)
    {
        modtest::init_engine();
        // The fresh start seeded the generator from the clock; the games
        // of these tests have a seed of their own, under which the few
        // tests that follow particular rolls get theirs.
        init_xrandom(4);
        warnings_logged = 0;
        a_module *m = modtest::load_main_module(module);
        ASSERT_TRUE(m->loaded) << module;
        if (settings != nullptr)
            do_module_variants(m, read_form_from_string(settings, nullptr, nullptr,
                                                        static_cast<const char **>(nullptr)),
                               0);
        check_game_validity();
        calculate_globals();
        place_units();
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            sides.push_back(side);
        headless::clear();
    }

    // The validity check has put the units where the module says; complete
    // units start with full action points and a plan.
    static void place_units() { pelko_test::ready_units(); }

    static a_unit *unit(const char *sym) { return pelko_test::unit_by_symbol(sym); }
    static int utype(const char *name) { return pelko_test::utype_named(name); }
    static int ttype(const char *name) { return pelko_test::ttype_named(name); }
    static int mtype(const char *name) { return pelko_test::mtype_named(name); }

    // A new complete unit of the type on the side, put into the cell.
    static a_unit *place(int type, a_side *side, int x, int y)
    {
        a_unit *u = create_unit(type, 1);
        EXPECT_NE(u, nullptr);
        set_unit_side(u, side);
        EXPECT_EQ(enter_cell(u, x, y), 1) << x << "," << y;
        if (u->act != nullptr)
            u->act->acp = u->act->initacp = static_cast<int16_t>(u_acp(type));
        return u;
    }
    static int acp(const a_unit *u) { return u->act != nullptr ? u->act->acp : -9999; }
    static void set_acp(a_unit *u, int n) { u->act->acp = static_cast<int16_t>(n); }

    // The notices the front end recorded, in order.
    static std::vector<std::string> notice_texts() { return pelko_test::notice_texts(); }
    static std::vector<std::string> warning_texts() { return pelko_test::report_texts(); }
    // The display calls of one name, as "side x y flags" (side numbers).
    static std::vector<std::string> cell_calls(const char *name = "update_cell_display")
    {
        std::vector<std::string> out;
        for (const auto &c : headless::calls()) {
            if (c.name != name)
                continue;
            std::string text = std::to_string(c.side != nullptr ? side_number(c.side) : -1);
            for (int a : c.args)
                text += " " + std::to_string(a);
            out.push_back(text);
        }
        return out;
    }
    // Gives the side a display, so that notices and redraws reach it.
    static void show(a_side *side)
    {
        headless::set_active(side, true);
    }

    std::vector<a_side *> sides;
};

}  // namespace movetest

#endif
