// The game of the hazard and upkeep tests (tests/turns/lib/hazards.g: three
// sides, every one with a display), generator states chosen for the draws
// a test wants, and readers of the history and of the notices.
#ifndef PELKO_TESTS_TURNS_HAZARDS_FIXTURE_H
#define PELKO_TESTS_TURNS_HAZARDS_FIXTURE_H

#include "tests/turns/turns_fixture.h"

#include <cctype>
#include <string>
#include <vector>

#include "text/nlang.h"
#include "world/history.h"

namespace turnstest {

// States of the game's generator: it has this many.
constexpr int32_t generator_states = 134456;

class HazardsTest : public TurnsTest {
  protected:
    void SetUp() override
    {
        TurnsTest::SetUp();
        load_hazards();
        soldier = utype("soldier");
        scout = utype("scout");
        camp = utype("camp");
        ship = utype("ship");
    }

    // Loads the game again (after reset_engine, for one case of a table).
    void load_hazards()
    {
        load("hazards");
        for (int n = 1; n <= 3; ++n)
            pelko_test::give_display(side_n(n));
        headless::clear();
    }

    // Sets the generator to the first state from which the draws made by
    // want (the same calls, in the same order, as the code under test)
    // make it answer true; the draw counter is left as it was.
    template <typename Want> static void draw_so_that(Want want)
    {
        uint64_t draws = random_draws;
        for (int32_t s = 0; s < generator_states; ++s) {
            randstate = s;
            if (want()) {
                randstate = s;
                random_draws = draws;
                return;
            }
        }
        random_draws = draws;
        FAIL() << "no generator state gives the draws wanted";
    }

    // The draws fn makes.
    template <typename Fn> static uint64_t draws_of(Fn fn)
    {
        uint64_t before = random_draws;
        fn();
        return random_draws - before;
    }

    // Whether the history holds an event of the type (about the unit,
    // which the history names by its record of the unit as it was).
    static bool has_event(int type, const a_unit *)
    {
        if (history == nullptr)
            return false;
        for (a_histevent *e = history->next; e != nullptr && e != history; e = e->next)
            if (e->type == type)
                return true;
        return false;
    }

    // A notice as the front end shows it: its first letter capitalised.
    static std::string shown(std::string text)
    {
        if (!text.empty())
            text[0] = static_cast<char>(toupper(static_cast<unsigned char>(text[0])));
        return text;
    }

    // Kills and flushes every unit but those given.
    static void keep_only(const std::vector<a_unit *> &kept)
    {
        for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next)
            if (std::find(kept.begin(), kept.end(), u) == kept.end())
                kill_unit(u, -1);
        flush_dead_units();
        headless::clear();
    }

    // The unit's extras, made when it has none.
    static a_unit_extras *extras_of(a_unit *unit)
    {
        if (unit->extras == nullptr)
            init_unit_extras(unit);
        return unit->extras;
    }

    // A new complete unit of the named type for side n at (x, y).
    a_unit *add_unit(const char *type, int n, int x, int y)
    {
        return pelko_test::place_acting(utype(type), side_n(n), x, y, 0);
    }

    // The unit types of the game.
    int soldier = -1, scout = -1, camp = -1, ship = -1;
};

}  // namespace turnstest

#endif
