// The changes that scenario tests of an index make to a random game between
// its questions: units move (their occupants with them), die, board and
// leave transports, change side (set or captured) and type, are made (also
// into the records of units that died) and turn incomplete.  A test makes
// its own units and keeps its own kinds of change beside these; every draw
// comes from the test's own generator, in the order the changes ask.
#ifndef PELKO_TESTS_SUPPORT_GAME_CHANGES_H
#define PELKO_TESTS_SUPPORT_GAME_CHANGES_H

#include <cstdint>
#include <random>
#include <vector>

#include "core/tables.h"
#include "tests/rules/rules_fixture.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace pelko_test {

enum class game_change { move, die, board, leave, side, capture, retype, make, reuse, cp };

class game_changer {
  public:
    virtual ~game_changer() = default;

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T> T pick(const std::vector<T> &all)
    {
        return all[static_cast<size_t>(below(static_cast<int>(all.size())))];
    }
    a_side *any_side() { return pick(everyone); }
    void any_cell(int *x, int *y)
    {
        const movetest::Cell c = pick(cells);
        *x = c.x;
        *y = c.y;
    }

    std::vector<a_unit *> in_play_units()
    {
        std::vector<a_unit *> out;
        for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next)
            if (in_play(u))
                out.push_back(u);
        return out;
    }

    a_unit *any_in_play()
    {
        std::vector<a_unit *> all = in_play_units();
        return all.empty() ? nullptr : pick(all);
    }

    // A unit just made goes aboard a unit that can take it, now and then,
    // or else into one of the cells.
    void put_new_unit(a_unit *u)
    {
        if (chance(30))
            for (int tries = 0; tries < 20 && u->transport == nullptr; ++tries) {
                a_unit *t = any_in_play();
                if (t != nullptr && t != u && can_occupy(u, t))
                    enter_transport(u, t);
            }
        if (u->transport == nullptr) {
            int x = 0, y = 0;
            any_cell(&x, &y);
            enter_cell(u, x, y);
        }
    }

    // A unit of the test's choosing, placed; false when none could be made.
    virtual bool make_unit() = 0;
    // What the test gives a unit that has just changed type.
    virtual void retyped(a_unit *) {}

    // One change of the kind to unit u; false when the game offered
    // nothing to change that way this time.
    bool change(game_change kind, a_unit *u)
    {
        int x = 0, y = 0;
        switch (kind) {
        case game_change::move:
            // A top unit moves, and its occupants with it.
            if (u->transport != nullptr)
                return false;
            any_cell(&x, &y);
            return change_cell(u, x, y) != 0;
        case game_change::die:
            kill_unit(u, -1);
            return true;
        case game_change::board:
            for (int tries = 0; tries < 30; ++tries) {
                a_unit *t = any_in_play();
                if (t != u && u->transport == nullptr && can_occupy(u, t)
                    && transport_depth_allows(u, t)) {
                    leave_cell(u);
                    enter_transport(u, t);
                    return u->transport == t;
                }
            }
            return false;
        case game_change::leave:
            if (u->transport == nullptr)
                return false;
            leave_cell(u);
            any_cell(&x, &y);
            enter_cell(u, x, y);
            return true;
        case game_change::side: {
            a_side *side = any_side();
            set_unit_side(u, side);
            return u->side == side;
        }
        case game_change::capture: {
            a_side *side = any_side();
            change_unit_side(u, side, -1, nullptr);
            return u->side == side;
        }
        case game_change::retype: {
            const int t = below(numutypes);
            if (t == u->type)
                return false;
            change_unit_type(u, t, -1, nullptr);
            if (u->type != t || !alive(u))
                return false;
            retyped(u);
            return true;
        }
        case game_change::make:
            return make_unit();
        case game_change::reuse:
            // The records of the dead go back to the pool, and the next
            // unit made takes one.
            flush_dead_units();
            return make_unit();
        case game_change::cp:
            if (completenesses == nullptr || completenesses[u->type] <= 0)
                return false;
            u->cp = static_cast<int16_t>(completed(u) ? 0 : u_cp(u->type));
            return true;
        }
        return false;
    }

    std::mt19937 rng;
    std::vector<a_side *> everyone;
    // The cells units are put in.
    std::vector<movetest::Cell> cells;
};

}  // namespace pelko_test

#endif
