// What the general machine player's own files share and nothing else reads.
#pragma once

#include <cstddef>

struct a_scorekeeper;
struct a_side;

// Zero-filled memory of n elements that free() gives back; the program ends
// when none is to be had.
void *mplayer_zeroed(size_t n, size_t size);
template <typename T> T *mplayer_zeroed(size_t n)
{
    return static_cast<T *>(mplayer_zeroed(n, sizeof(T)));
}

// The player reads this keeper's rule: the last side or alliance wins.
bool mplayer_understood_keeper(const a_scorekeeper *keeper);

// Gives back every theater of the side's strategy, empties its table and
// cell map and lets go of the units that pointed at them.
void forget_theaters(a_side *side);

// The ring radii of the layout around a start at x: the home front within
// r1, the perimeter within r2, the midrange within r3.
void theater_radii(int *r1, int *r2, int *r3, int startx);

// The chance in percent (0..90) that the side resigns, from its current
// and initial allied points against every other side's.
int resignation_chance(a_side *side);

struct a_task;
struct a_unit;

// What the general player and the independents' player share; general
// picks the general player's rules, debug lines and goals.
//
// Gives a unit whose plan is of type None or Passive a role by the first
// row of the decide table that applies (the general player's table has the
// exploration and collection rows the other lacks).
void decide_unit_role(a_side *side, a_unit *unit, bool general);
// Keeps an idle builder busy and units out of useless loops; always 1.
int adjust_unit_plan(a_side *side, a_unit *unit, bool general);
// Reacts to a move-to or resupply task that keeps failing.
void react_to_failed_task(a_side *side, a_unit *unit, a_task *task, int outcome, bool general);
