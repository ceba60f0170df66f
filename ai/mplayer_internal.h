// What the general machine player's own files share and nothing else reads.
#pragma once

#include <cstddef>

struct a_scorekeeper;
struct a_side;
class a_vicinity_memo;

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

// The review of units' plans at the start of a turn, which the
// independents' player runs in a reduced form with its own debug lines.
#include <cstdint>
#include <functional>
#include <vector>

// Units of each type that take part in a review, by plan: Exploratory and
// Offensive plans count as offensive, Defensive plans as defensive.  The
// vectors keep their room from one review to the next.
struct a_review_counts {
    std::vector<int> offensive;
    std::vector<int> defensive;
};

// What a side's views of units show in the area's cells, taken by one walk
// of the area, column by column and down each column, each cell's views in
// the order unit_view_at and unit_view_next give them.  A side that sees
// all takes none (its walks look at the units).  The turn start's
// estimates of strengths and review of theaters share one census.
struct a_view_census {
    struct seen {
        int64_t cell;  // x times the area's height, plus y: the walk's order
        int16_t siden, type;
    };
    const a_side *side = nullptr;
    std::vector<seen> views;
    // The census of the side's views now (none for a side that sees all),
    // from the cells that hold views.
    void take(a_side *of);
    // The same by visiting every cell of the area.
    void take_by_walk(a_side *of);
    // Whether the census is one of the side's.
    bool of(const a_side *s) const { return s != nullptr && side == s; }
    static int64_t key(int x, int y);
};

// In play, with a plan under machine control, of a side with a machine
// player here or on another copy.
bool takes_part_in_review(const a_unit *unit);
// Calls fn for each of the side's units that take part, in the side's
// order.
void for_units_taking_part(a_side *side, const std::function<void(a_unit *)> &fn);
// Sets the counts from the side's units that take part.
void count_review_plans(a_side *side, a_review_counts *counts);
// When the unit's main goal is certainly true for the side: writes
// "<prefix><unit> <goal> satisfied, removing", replans the unit and
// answers true.  The goal is judged through the memo when there is one.
bool replan_if_goal_reached(a_side *side, a_unit *unit, const char *prefix,
                            a_vicinity_memo *memo = nullptr);
// A mobile defender of a type with more defenders than a third of its
// attackers, whose main goal is neither to occupy a unit nor a cell, is
// replanned on an odd draw; the draw is made only when every other test
// holds.  Writes "<prefix><unit> one of too many on defense ..." and
// answers true when it replanned.
bool replan_if_too_many_defenders(a_unit *unit, const a_review_counts &counts,
                                  const char *prefix);
