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

#include <gtest/gtest.h>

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
    // The test's own kinds of change, numbered from 0, and one change of a
    // kind; false when the game offered nothing to change that way.
    virtual int change_kinds() const = 0;
    virtual bool change_kind(int kind) = 0;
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

    // n changes, each of a kind drawn, counted by kind when made.
    void change_some(int n)
    {
        for (int i = 0; i < n; ++i)
            counted_change(below(change_kinds()));
    }

    // Each side in turn asks its questions about each of its units in play
    // that it asks about.  Within a side's pass the game changes now and
    // then between one unit's questions and the next, in one way only, a
    // different way in each pass, so that a change is not hidden by another
    // that gathers an index again; between passes it changes in every way.
    template <typename AsksAbout, typename Ask> void play_passes(int passes, AsksAbout asks_about, Ask ask)
    {
        int turn = 0;
        for (int pass = 0; pass < passes; ++pass) {
            for (a_side *side = sidelist; side != nullptr; side = side->next) {
                const int only = turn++ % change_kinds();
                std::vector<a_unit *> mine;
                for (a_unit *u : in_play_units())
                    if (u->side == side && asks_about(u))
                        mine.push_back(u);
                for (a_unit *u : mine) {
                    if (!in_play(u) || u->side != side)
                        continue;
                    ask(u, pass);
                    if (::testing::Test::HasFatalFailure())
                        return;
                    if (chance(30))
                        counted_change(only);
                }
                change_some(15);
            }
        }
    }

    // The changes made, by kind.
    int changes_made(int kind) const
    {
        return kind >= 0 && static_cast<size_t>(kind) < made.size() ? made[static_cast<size_t>(kind)] : 0;
    }

    std::mt19937 rng;
    std::vector<a_side *> everyone;
    // The cells units are put in.
    std::vector<movetest::Cell> cells;

  private:
    void counted_change(int kind)
    {
        if (!change_kind(kind))
            return;
        if (made.size() <= static_cast<size_t>(kind))
            made.resize(static_cast<size_t>(kind) + 1);
        ++made[static_cast<size_t>(kind)];
    }

    std::vector<int> made;
};

}  // namespace pelko_test

#endif
