// Units near a cell: the box walk's bounds and the gathering of the units
// that could repair a unit.
#include "plans/nearby.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/tables.h"
#include "core/types.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

// The gathering's scratch: each unit found in the box with its place in
// unitlist's order.
std::vector<std::pair<uint64_t, a_repair_source>> placed_sources;

}  // namespace

int widest_repair_range(int t)
{
    // Starting from 0 means negative ranges, or a type nobody repairs, give 0, so the box radius
    // built from this is never below the caller's reach.
    int widest = 0;
    for (int r = 0; r < numutypes; ++r)
        if (uu_auto_repair(r, t) > 0)
            widest = std::max(widest, uu_auto_repair_range(r, t));
    return widest;
}

int64_t distance_floor(int x1, int y1, int x2, int y2)
{
    int64_t dx = std::llabs(int64_t{x2} - x1);
    const int64_t dy = std::llabs(int64_t{y2} - y1);
    if (area.xwrap && area.width > 0) {
        // The remainder comes first so that width minus dx stays positive for columns more than
        // one world apart. With width 100, columns 2 and 97 differ by 95, and the shorter way
        // round is 5.
        dx %= area.width;
        dx = std::min<int64_t>(dx, area.width - dx);
    }
    return std::max(dx, dy);
}

int64_t box_cell_count(int x0, int y0, int64_t q)
{
    if (q < 0 || area.width <= 0 || area.height <= 2)
        return 0;
    // The first and last rows are left out, as in the walk itself. With height 10, y0 2 and q 3,
    // rows 1 to 5 remain, which makes 5.
    const int64_t rows = std::min<int64_t>(area.height - 2, int64_t{y0} + q)
                         - std::max<int64_t>(1, int64_t{y0} - q) + 1;
    int64_t cols = std::min<int64_t>(2 * q + 1, area.width);
    if (!area.xwrap)
        cols = std::min<int64_t>(area.width - 2, int64_t{x0} + q)
               - std::max<int64_t>(1, int64_t{x0} - q) + 1;
    // Both counts are tested because two negative ones would multiply into a positive count.
    return rows > 0 && cols > 0 ? rows * cols : 0;
}

bool box_walk_pays(int x0, int y0, int64_t q)
{
    return box_cell_count(x0, y0, q) < numliveunits;
}

void gather_repair_sources(a_unit *unit, int x, int y, int reach,
                           std::vector<a_repair_source> &out)
{
    out.clear();
    if (unit == nullptr || !is_unit_type(unit->type))
        return;
    const int t = unit->type;
    // Every test only reads, so the cheapest come first.
    auto fits = [&](a_unit *rep, int *range) {
        if (!is_unit_type(rep->type) || uu_auto_repair(rep->type, t) <= 0)
            return false;
        *range = uu_auto_repair_range(rep->type, t);
        // The floor never exceeds the real distance, so no unit within range is lost, but some
        // farther ones may pass and the caller must still measure.
        return distance_floor(rep->x, rep->y, x, y) <= int64_t{reach} + std::max(*range, 0)
               && in_play(rep) && completed(rep) && unit_trusts_unit(rep, unit);
    };
    int range = 0;
    // A fitting unit's own range is at most the widest, so this radius holds every unit that fits
    // could accept.
    const int64_t q = int64_t{reach} + widest_repair_range(t);
    if (!box_walk_pays(x, y, q)) {
        for (a_unit *rep = unitlist; rep != nullptr; rep = rep->unitlist_next)
            if (fits(rep, &range))
                out.push_back({rep, range});
        return;
    }
    placed_sources.clear();
    walk_units_in_box(x, y, q, [&](a_unit *rep) {
        // The place is kept because the box walk meets units cell by cell, while callers are
        // promised unitlist order.
        if (fits(rep, &range))
            placed_sources.push_back({unit_list_place(rep), {rep, range}});
        return true;
    });
    // Newer units stand nearer the front of unitlist.
    std::sort(placed_sources.begin(), placed_sources.end(),
              [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &p : placed_sources)
        out.push_back(p.second);
}

// Swapping with an empty vector gives the storage back; clear would keep its capacity.
void reset_nearby() { std::vector<std::pair<uint64_t, a_repair_source>>().swap(placed_sources); }
