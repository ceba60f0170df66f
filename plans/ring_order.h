// The order in which a ring search (search_around with step 1) meets the
// cells around a centre, worked out for a few chosen cells instead of
// walking every cell of every ring.
//
// The walk draws its turn first; then, for each ring d from 1, the side
// of the ring it starts from, and goes round the ring's six sides from
// there.  A search that knows which cells can answer places each of them
// on its ring for the turn drawn (ring_spot_of), and at each ring, after
// the ring's draw, takes the ring's cells in the order the walk would
// (order_ring): the same cells are met in the same order with the same
// draws, however few are tested.
#pragma once

#include <cstddef>
#include <vector>

#include "core/util.h"

// A cell of a ring search: its ring d, the ring's side k (the corner it
// starts from) and its place j along that side, and the cell as the walk
// computes it (x not yet wrapped).
struct ring_spot {
    int d, k, j, x, y;
};

// The spot of the cell at offset (dx, dy) from (x0, y0) for the walk's
// turn (1 or -1); false for the centre.
bool ring_spot_of(int x0, int y0, int dx, int dy, int turn, ring_spot *spot);

// Adds each spot at which the ring walk of radius dist (at most
// area.maxdim) around (x0, y0), of the turn, meets the cell (cx, cy), x
// reduced: none when the walk passes it by, once, or on a wrapping area as
// often as the walk meets it.
void add_spots_of_cell(int x0, int y0, int dist, int turn, int cx, int cy,
                       std::vector<ring_spot> &spots);

// Sorts the spots by ring, nearest first.
void sort_by_ring(std::vector<ring_spot> &spots);

// Orders the spots [first, last), all of one ring, as the walk goes round
// it from side s.
void order_ring(std::vector<ring_spot> &spots, size_t first, size_t last, int s);

// The ring walk over the spots, sorted by ring, out to ring dist: the
// ring's draw, then its spots in the walk's order, each handed to visit,
// which answers false to end the walk there (with the draws made so far).
template <class Visit> void walk_rings(std::vector<ring_spot> &spots, int dist, Visit visit)
{
    size_t at = 0;
    for (int d = 1; d <= dist; ++d) {
        const int s = xrandom(6);
        size_t end = at;
        while (end < spots.size() && spots[end].d == d)
            ++end;
        order_ring(spots, at, end, s);
        for (size_t i = at; i < end; ++i)
            if (!visit(spots[i]))
                return;
        at = end;
    }
}
