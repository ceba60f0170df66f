// A game of tests/turns/lib started from a fresh engine as the start of
// play does, the world's derived values (bounds of the weather, the sun
// cell) and its layers included.
#ifndef PELKO_TESTS_TURNS_STARTED_GAME_H
#define PELKO_TESTS_TURNS_STARTED_GAME_H

#include "tests/turns/turns_fixture.h"
#include "world/world.h"

namespace turnstest {

// Loads the module, gives its first side a display and seeds the
// generator; the front end's record starts empty.
inline void start_game_from_fresh_engine(const char *module, int seed)
{
    reset_engine();
    clock_now = 1000000;
    modtest::init_engine();
    // The fresh engine gave back the system's clock.
    wall_clock = test_clock;
    warnings_logged = 0;
    init_sides();
    a_module *m = modtest::load_main_module(module);
    ASSERT_TRUE(m->loaded) << module;
    check_game_validity();
    calculate_globals();
    calculate_world_globals();
    init_xrandom(seed);
    pelko_test::give_display(side_n(1));
    headless::start_loaded_game();
    headless::clear();
}

}  // namespace turnstest

#endif
