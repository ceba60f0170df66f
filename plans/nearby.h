// Units near a cell, for the service searches that would otherwise walk the
// whole unit list once per question.
//
// A unit in play stands in the stack of its own cell, at the top or inside
// a transport there, so the units within some distance of a cell are found
// by looking at the stacks of the cells around it.  The walk covers a box:
// the cells at most q rows and q columns (around the world on a wrapping
// area) away, which holds every cell whose distance is at most q.  When the
// box holds more cells than there are units, the caller walks unitlist
// instead: both give the same answers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "world/unit.h"
#include "world/world.h"

// A bound below the distance between two cells, never above it: the larger
// of the rows and the columns between them, columns counted the shorter
// way around on a wrapping area.
int64_t distance_floor(int x1, int y1, int x2, int y2);

// The interior cells of the box of radius q around (x0, y0), counting the
// rows and columns it walks.
int64_t box_cell_count(int x0, int y0, int64_t q);

// Looking at the box's stacks costs less than walking the unit list.
bool box_walk_pays(int x0, int y0, int64_t q);

// Hands every unit stacked in the box (tops first, each followed by its
// occupants, depth first) to visit, which answers false to end the walk.
// Answers false when visit ended it.
template <class Visit> bool walk_units_in_box(int x0, int y0, int64_t q, Visit visit)
{
    if (area.units == nullptr || q < 0)
        return true;
    const int64_t ylo = std::max<int64_t>(1, int64_t{y0} - q);
    const int64_t yhi = std::min<int64_t>(area.height - 2, int64_t{y0} + q);
    int64_t xlo = int64_t{x0} - q, xhi = int64_t{x0} + q;
    if (area.xwrap) {
        if (xhi - xlo + 1 >= area.width) {
            xlo = 0;
            xhi = area.width - 1;
        }
    } else {
        xlo = std::max<int64_t>(xlo, 1);
        xhi = std::min<int64_t>(xhi, area.width - 2);
    }
    for (int64_t y = ylo; y <= yhi; ++y) {
        for (int64_t x = xlo; x <= xhi; ++x) {
            const int cx = wrapx(static_cast<int>(x)), cy = static_cast<int>(y);
            if (!inside_area(cx, cy))
                continue;
            for (a_unit *top = unit_at(cx, cy); top != nullptr; top = top->nexthere) {
                bool go = true;
                walk_unit_and_occupants(top, [&](a_unit *unit) {
                    if (go && !visit(unit))
                        go = false;
                });
                if (!go)
                    return false;
            }
        }
    }
    return true;
}

// The largest auto-repair range (negative counting as 0) of any type that
// repairs type t.
int widest_repair_range(int t);

// A unit that could repair another automatically, with its auto-repair
// range against the other's type.
struct a_repair_source {
    a_unit *unit;
    int range;
};

// The units that could repair unit automatically and may stand within
// reach plus their auto-repair range (a negative range counting as 0) of
// (x, y): in play, complete, trusting the unit, with an auto-repair above
// 0 against its type.  They come in unitlist order, and a unit passed over
// is farther than that from (x, y).  The list is cleared first.
void gather_repair_sources(a_unit *unit, int x, int y, int reach,
                           std::vector<a_repair_source> &out);
// The gathering's scratch state as at process start.
void reset_nearby();

// The repair task's search, from the unit's cell within its operating
// range, for a cell where the unit gets repaired: 1 and the cell when
// found.  Sets tmpunit and tmpside to the unit.
int find_repair_site(a_unit *unit, int *x, int *y);

// The resupply task's search, from the unit's cell within its operating
// range, for a cell where a unit it may board holds some of every material
// it is short of (m, or all with m -1): 1 and the cell when found, 0 also
// when it is short of none.  Sets tmpunit and tmpside to the unit.
int find_supply_site(a_unit *unit, int m, int *x, int *y);
