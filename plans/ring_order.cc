// The order of the cells of a ring search.
#include "plans/ring_order.h"

#include <algorithm>
#include <cstdlib>

#include "world/world.h"

namespace {

int hex_distance(int dx, int dy)
{
    return std::max({std::abs(dx), std::abs(dy), std::abs(dx + dy)});
}

// The side k of ring d and the place j on it of the offset (dx, dy), for
// the walk's turn; false when none (never for an offset on the ring).
bool place_on_ring(int dx, int dy, int d, int turn, int *k, int *j)
{
    for (int c = 0; c < NUMDIRS; ++c) {
        const int ex = dx - d * dirx[c], ey = dy - d * diry[c];
        const int m = (c + 3 + turn + NUMDIRS) % NUMDIRS;
        // Each direction has a component of 1 or -1.
        const int along = dirx[m] != 0 ? ex * dirx[m] : ey * diry[m];
        if (along >= 0 && along < d && along * dirx[m] == ex && along * diry[m] == ey) {
            *k = c;
            *j = along;
            return true;
        }
    }
    return false;
}

}  // namespace

bool ring_spot_of(int x0, int y0, int dx, int dy, int turn, ring_spot *spot)
{
    if (dx == 0 && dy == 0)
        return false;
    *spot = ring_spot{hex_distance(dx, dy), 0, 0, x0 + dx, y0 + dy};
    return place_on_ring(dx, dy, spot->d, turn, &spot->k, &spot->j);
}

void add_spots_of_cell(int x0, int y0, int dist, int turn, int cx, int cy,
                       std::vector<ring_spot> &spots)
{
    const int w = area.width;
    const int dy = cy - y0;
    if (dy < -dist || dy > dist)
        return;
    // The columns of the hexagon in the row, as the walk computes them.
    const int lo = std::max(-dist, -dist - dy), hi = std::min(dist, dist - dy);
    int dx = cx - x0;
    if (area.xwrap && w > 0)
        dx = lo + (((dx - lo) % w) + w) % w;
    for (; dx >= lo && dx <= hi; dx += w) {
        ring_spot spot{};
        if (inside_area(x0 + dx, cy) && ring_spot_of(x0, y0, dx, dy, turn, &spot))
            spots.push_back(spot);
        if (!area.xwrap || w <= 0)
            break;
    }
}

void sort_by_ring(std::vector<ring_spot> &spots)
{
    std::sort(spots.begin(), spots.end(),
              [](const ring_spot &a, const ring_spot &b) { return a.d < b.d; });
}

void order_ring(std::vector<ring_spot> &spots, size_t first, size_t last, int s)
{
    auto order = [s](const ring_spot &a) {
        return ((a.k - s + NUMDIRS) % NUMDIRS) * 1000000LL + a.j;
    };
    std::sort(spots.begin() + static_cast<std::ptrdiff_t>(first),
              spots.begin() + static_cast<std::ptrdiff_t>(last),
              [&](const ring_spot &a, const ring_spot &b) { return order(a) < order(b); });
}
