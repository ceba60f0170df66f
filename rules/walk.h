// Walks over the cells around a centre for the movement rules, and the
// small cell and edge tests that the move, enter and zone rules share.
// Each walk takes a callable, so whatever a rule needs in its callback travels with
// the call itself: a callback may start another walk (a detonation inside
// an approach walk) without either losing its context.  The cells are
// those of the shared area walks: rows 1..height-2, row by row, the radius
// capped at the area's largest dimension; on a wrapping area a row never
// visits a column twice.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/tables.h"
#include "core/types.h"
#include "world/unit.h"
#include "world/world.h"

namespace movewalk {

// The subtypes of auxiliary terrain.
constexpr int SUBTYPE_BORDER = 1;
constexpr int SUBTYPE_CONNECTION = 2;
constexpr int SUBTYPE_COATING = 3;

// The terrain of (x, y); 0 outside the area.
inline int cell_terrain(int x, int y) { return in_area(x, y) ? terrain_at(x, y) : 0; }

// The direction of the step from (x1, y1) to the neighbouring (x2, y2), -1
// when they are not neighbours.
inline int dir_to_neighbour(int x1, int y1, int x2, int y2)
{
    for (int d = 0; d < NUMDIRS; ++d) {
        int nx = 0, ny = 0;
        point_in_dir(x1, y1, d, &nx, &ny);
        if (ny == y2 && wrapx(nx) == wrapx(x2))
            return d;
    }
    return -1;
}

// visit(t) for the auxiliary terrain types of one subtype that have a layer.
template <class Visit> void aux_types_of(int subtype, Visit visit)
{
    if (next_auxt_type == nullptr)
        return;
    for (int t = first_auxt_type; t >= 0 && t < numttypes; t = next_auxt_type[t])
        if (t_subtype(t) == subtype && aux_terrain_defined(t))
            visit(t);
}

// The border or connection t runs along the edge of (x, y) in direction
// dir (never for dir -1).
inline bool edge_bit(int x, int y, int t, int dir)
{
    return dir >= 0 && (aux_terrain_at(x, y, t) & (1 << dir)) != 0;
}

// The unit's transport type, -1 when it has none.
inline int transport_type(const a_unit *unit)
{
    return unit->transport != nullptr ? unit->transport->type : -1;
}

// visit(x, y) for every area cell within dist of (x0, y0); visit answers
// false to end the walk.
template <class Visit> void cells_within(int x0, int y0, int dist, Visit visit)
{
    if (dist < 0)
        return;
    if (dist > area.maxdim)
        dist = area.maxdim;
    int64_t rlo = std::max<int64_t>(int64_t{y0} - dist, 1);
    int64_t rhi = std::min<int64_t>(int64_t{y0} + dist, area.height - 2);
    for (int64_t y = rlo; y <= rhi; ++y) {
        int64_t xlo = int64_t{x0} - dist + (y0 > y ? y0 - y : 0);
        int64_t xhi = int64_t{x0} + dist - (y > y0 ? y - y0 : 0);
        if (area.xwrap) {
            if (xhi - xlo + 1 > area.width)
                xhi = xlo + area.width - 1;
        } else {
            int64_t lo = std::max<int64_t>(0, area.halfheight - y);
            int64_t hi = std::min<int64_t>(area.width - 1, area.width + area.halfheight - 1 - y);
            xlo = std::max(xlo, lo);
            xhi = std::min(xhi, hi);
        }
        for (int64_t x = xlo; x <= xhi; ++x) {
            int ix = wrapx(static_cast<int>(x)), iy = static_cast<int>(y);
            if (in_area(ix, iy) && !visit(ix, iy))
                return;
        }
    }
}

// The same for the cells whose distance from (x0, y0) lies in lo..hi.
template <class Visit> void cells_on_ring(int x0, int y0, int lo, int hi, Visit visit)
{
    if (hi < lo)
        return;
    cells_within(x0, y0, hi, [&](int x, int y) {
        if (distance(x, y, x0, y0) < lo)
            return true;
        return visit(x, y);
    });
}

// visit(unit) for every unit of the cell's stack (not their occupants);
// the next unit is taken before the visit, so a visit may take the unit
// out of the stack.
template <class Visit> void stack_units(int x, int y, Visit visit)
{
    if (area.units == nullptr)
        return;
    for (a_unit *unit = unit_at(x, y); unit != nullptr;) {
        a_unit *next = unit->nexthere;
        visit(unit);
        unit = next;
    }
}

}  // namespace movewalk
