// The rule scenarios of the standard game: small hand-made positions in
// tests/standard/scenarios, each a module that includes "standard" and
// synthesises nothing, loaded from the game library and the scenario
// directory, checked, and either given full action points for single
// actions or started and run through the turn passes.
#ifndef PELKO_TESTS_STANDARD_SCENARIO_FIXTURE_H
#define PELKO_TESTS_STANDARD_SCENARIO_FIXTURE_H

#include <gtest/gtest.h>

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
#include "plans/plans.h"
#include "rules/actions.h"
#include "rules/move.h"
#include "rules/rules.h"
#include "setup/init.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "turns/run.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace standardtest {

inline std::string game_library() { return std::string(PELKO_SOURCE_DIR) + "/lib"; }
inline std::string scenario_library() { return std::string(PELKO_TEST_DATA_DIR) + "/scenarios"; }

// A clock that never moves, so that nothing of the wall clock reaches a game.
inline int64_t still_clock() { return 1000000; }

class ScenarioTest : public pelko_test::EngineTest {
  public:
    // Loads the scenario from the game library and the scenario directory,
    // checks it and derives the launch globals; nothing may be reported on
    // the way.  The generator is seeded with seed.
    void load(const char *module, int seed = 4)
    {
        modtest::init_engine(game_library());
        // The fresh engine gave back the system's clock.
        wall_clock = still_clock;
        modtest::append_library(scenario_library());
        init_xrandom(seed);
        warnings_logged = 0;
        a_module *m = modtest::load_main_module(module);
        ASSERT_TRUE(m->loaded) << module;
        check_game_validity();
        calculate_globals();
        EXPECT_EQ(modtest::joined_reports(), "") << module;
        sides.clear();
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            sides.push_back(side);
    }

    // Loads the scenario for single actions: complete units get full
    // action points and a plan.
    void load_for_actions(const char *module, int seed = 4)
    {
        load(module, seed);
        for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next) {
            if (!alive(u) || !completed(u))
                continue;
            if (u->act == nullptr)
                init_unit_actorstate(u, 0);
            if (u->act != nullptr)
                u->act->acp = u->act->initacp = static_cast<int16_t>(u_acp(u->type));
            if (u->plan == nullptr)
                init_unit_plan(u);
        }
        headless::clear();
    }

    // Loads the scenario, gives the first side a display and runs the start
    // of play and the first turn's start.
    void start(const char *module, int seed = 4)
    {
        load(module, seed);
        pelko_test::give_display(side_n(1));
        headless::start_loaded_game();
        run_game(0);
        ASSERT_EQ(g_turn(), 1);
        headless::clear();
    }

    // Ends the turn of every side in the game and runs passes until the
    // next turn has started (its start steps included).
    static void next_turn()
    {
        const int turn = g_turn();
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            if (side->ingame && !side->finishedturn)
                finish_turn(side);
        for (int pass = 0; pass < 100 && !endofgame && (g_turn() == turn || at_turn_start); ++pass)
            run_game(0);
        ASSERT_TRUE(endofgame || g_turn() == turn + 1) << "turn " << turn;
    }

    static a_unit *unit(const char *sym)
    {
        a_unit *u = pelko_test::unit_by_symbol(sym);
        EXPECT_NE(u, nullptr) << sym;
        return u;
    }
    static int utype(const char *name) { return pelko_test::utype_named(name); }
    static int ttype(const char *name) { return pelko_test::ttype_named(name); }
    static int mtype(const char *name) { return pelko_test::mtype_named(name); }
    static int acp(const a_unit *u) { return u->act != nullptr ? u->act->acp : -9999; }
    static void set_acp(a_unit *u, int n) { u->act->acp = static_cast<int16_t>(n); }
    static int fuel(const a_unit *u) { return u->supply[mtype("fuel")]; }

    // A new complete unit of the type on the side in the cell, with full
    // action points.
    static a_unit *place(const char *type, a_side *side, int x, int y)
    {
        a_unit *u = create_unit(utype(type), 1);
        EXPECT_NE(u, nullptr) << type;
        set_unit_side(u, side);
        EXPECT_EQ(enter_cell(u, x, y), 1) << type << " at " << x << "," << y;
        if (u->act == nullptr)
            init_unit_actorstate(u, 0);
        if (u->act != nullptr)
            u->act->acp = u->act->initacp = static_cast<int16_t>(u_acp(u->type));
        return u;
    }

    // What probability(percent) will answer next, the generator left as it was.
    static bool next_probability(int percent)
    {
        const int32_t saved = randstate;
        const bool yes = probability(percent) != 0;
        randstate = saved;
        return yes;
    }

    // A generator state whose next xrandom(100) is draw.
    static int32_t state_drawing(int draw)
    {
        const int32_t saved = randstate;
        int32_t found = -1;
        for (int32_t state = 1; state < 1000000 && found < 0; ++state) {
            randstate = state;
            if (xrandom(100) == draw)
                found = state;
        }
        randstate = saved;
        EXPECT_GE(found, 0) << "no state draws " << draw;
        return found;
    }

    std::vector<a_side *> sides;
};

}  // namespace standardtest

#endif
