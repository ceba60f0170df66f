// The games of the turn tests: the modules of tests/turns/lib loaded
// through the reader and the validity check, one side given a display, and
// the start steps run, so that run_game can play them; and readers of what
// the front end and the debug stream took in.
#ifndef PELKO_TESTS_TURNS_TURNS_FIXTURE_H
#define PELKO_TESTS_TURNS_TURNS_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/timestuff.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "headless/driver.h"
#include "headless/frontend.h"
#include "setup/init.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "turns/run.h"
#include "turns/run2.h"
#include "world/side.h"
#include "world/unit.h"

namespace turnstest {

// A wall clock the tests set by hand.
inline int64_t clock_now = 1000000;
inline int64_t test_clock() { return clock_now; }

class TurnsTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        clock_now = 1000000;
        wall_clock = test_clock;
    }

    // Loads the module, checks it, gives the first player side a display
    // (unless display is false) and runs the start steps; the front end's
    // record starts empty.
    void load(const char *module = "twosides", bool display = true)
    {
        modtest::init_engine();
        // The fresh start gave back the system's clock.
        wall_clock = test_clock;
        warnings_logged = 0;
        a_module *m = modtest::load_main_module(module);
        ASSERT_TRUE(m->loaded) << module;
        check_game_validity();
        calculate_globals();
        init_xrandom(77);
        if (display)
            pelko_test::give_display(side_n(1));
        headless::start_loaded_game();
        headless::clear();
    }

    // The engine's reset, then the module loaded again: one case of a table.
    void reload(const char *module = "twosides", bool display = true)
    {
        reset_engine();
        load(module, display);
    }

    static a_unit *unit(const char *sym) { return pelko_test::unit_by_symbol(sym); }
    static int utype(const char *name) { return pelko_test::utype_named(name); }
    static int ttype(const char *name) { return pelko_test::ttype_named(name); }
    static int mtype(const char *name) { return pelko_test::mtype_named(name); }

    // Runs passes until the movement of the first turn can begin.
    static void start_first_turn()
    {
        ASSERT_EQ(g_turn(), 0);
        run_game(0);
        ASSERT_EQ(g_turn(), 1);
        ASSERT_EQ(at_turn_start, 0);
        headless::clear();
    }

    // The game with its camps building soldiers without action points, at
    // the movement of the first turn.
    void start_with_independent_builders()
    {
        load();
        const int camp_type = utype("camp");
        utypes[camp_type].acp_independent = 1;
        pelko_test::set_table("acp-to-create", camp_type, utype("soldier"), 1);
        pelko_test::set_table("acp-to-build", camp_type, utype("soldier"), 1);
        update_canbuild_vector(side_n(1));
        start_first_turn();
    }

    // The names of the display calls recorded, in order.
    static std::vector<std::string> call_names()
    {
        std::vector<std::string> out;
        for (const auto &c : headless::calls())
            out.push_back(c.name);
        return out;
    }
    static int count_calls(const std::string &name)
    {
        int n = 0;
        for (const auto &c : headless::calls())
            n += c.name == name;
        return n;
    }
    static bool has_notice(const std::string &text)
    {
        auto n = pelko_test::notice_texts();
        return std::find(n.begin(), n.end(), text) != n.end();
    }
    static bool has_report(const std::string &text)
    {
        auto r = pelko_test::report_texts();
        return std::find(r.begin(), r.end(), text) != r.end();
    }
    // What fn writes to the general debug stream.
    template <typename Fn> static std::string debug_of(Fn fn)
    {
        return pelko_test::debug_output(dfp, Debug, fn);
    }
    // Prepares a move of the unit to (x, y).
    static void prepare_move(a_unit *unit, int x, int y)
    {
        ASSERT_EQ(prepare_action(unit, unit, ACTION_MOVE, {x, y, 0}), 1);
    }
};

}  // namespace turnstest

#endif
