// Advanced units: what they produce from the cells they work, occupants
// and advances, the conversion of materials, storage and the spill into the
// side's treasury, growth and starvation, the construction step of builders
// that need no action points, and the choice of their plan type and of what
// to build next.  run_advanced_units, run_construction and run_people are
// declared with the run pass (turns/run.h).
#pragma once

#include <cstdint>

#include "world/world.h"

struct a_side;
struct a_unit;

// Growth or starvation of an advanced unit after its production is stored.
void run_unit_growth(a_unit *unit);

// Fills the unit's stocks of the materials its type takes from the side's
// treasury, up to its storage.
void take_from_treasury(a_unit *unit);
// Moves the unit's stocks of the materials its type gives to the side's
// treasury, up to "treasury-size".
void give_to_treasury(a_unit *unit);

// Turns this turn's production of material m into the side's conversion
// targets of m, adding to theirs; prod holds one entry per material.
void convert_production(a_side *side, int64_t *prod, int m);

// The builder's plan type from what it sees around it.
void pick_advanced_unit_plan(a_unit *unit);
// A unit type for the builder to build next, with its agenda holding a build
// task for one of it; -1 (and the builder in reserve for the turn) when
// nothing can be chosen.
int choose_type_to_build(a_unit *unit);

// The builder's cell or a neighbour is liquid with a liquid neighbour of
// its own.
bool has_water_access(const a_unit *unit);
// An advanced unit of a side the builder's side does not trust, whose side
// it knows, stands within the builder type's "ai-tactical-range".
bool enemy_near(a_unit *unit);
// The builder may be given type u to build (water as has_water_access).
bool eligible_build_type(a_unit *unit, int u, bool water);

// Calls fn(x, y) once for every interior cell within r of (x, y): columns
// from x - r to x + r (each wrapped, one already visited skipped), within a
// column from south to north.  r is capped at the area's larger dimension.
template <typename Fn> void for_each_cell_within(int x, int y, int r, Fn fn)
{
    if (r < 0)
        return;
    if (r > area.maxdim)
        r = area.maxdim;
    int columns = 2 * r + 1;
    if (area.xwrap && columns > area.width)
        columns = area.width;
    for (int i = 0; i < columns; ++i) {
        int cx = wrapx(x - r + i);
        int ylo = y - r < 1 ? 1 : y - r;
        int yhi = y + r > area.height - 2 ? area.height - 2 : y + r;
        for (int cy = ylo; cy <= yhi; ++cy)
            if (inside_area(cx, cy) && distance(x, y, cx, cy) <= r)
                fn(cx, cy);
    }
}

// The warnings given once per game, as at process start.
void reset_advanced();
