// The units that make units, by side, gathered from the unit list.
#include "ai/maker_index.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/tables.h"
#include "core/types.h"
#include "world/unit.h"
#include "world/units_by_side.h"
#include "world/world.h"

namespace {

struct a_maker_index {
    a_units_by_side<std::vector<a_unit *>> by_side;
    // Which types make units, by type.
    std::vector<uint8_t> makes;
};

a_maker_index index;
const std::vector<a_unit *> none;

// Whether the types that make units are those the lists were gathered
// for: the machine players' first start works them out.
bool same_makers()
{
    if (index.makes.size() != static_cast<size_t>(numutypes))
        return false;
    for (int t = 0; t < numutypes; ++t)
        if (index.makes[static_cast<size_t>(t)] != (u_can_make(t) > 0 ? 1 : 0))
            return false;
    return true;
}

// Gathers the lists again unless no unit was made or changed side or type,
// and no type began or ceased to make units, since they were last gathered.
void gather()
{
    if (index.by_side.current() && same_makers())
        return;
    index.makes.assign(static_cast<size_t>(numutypes), 0);
    for (int t = 0; t < numutypes; ++t)
        index.makes[static_cast<size_t>(t)] = u_can_make(t) > 0 ? 1 : 0;
    index.by_side.gather([](std::vector<a_unit *> &units) { units.clear(); },
                         [](const a_unit *unit) {
                             return index.makes[static_cast<size_t>(unit->type)] != 0;
                         },
                         [](std::vector<a_unit *> &units, a_unit *unit) {
                             units.push_back(unit);
                         });
}

// A cell met by the walk, by the column offset and row offset it is met at.
struct a_met_cell {
    int dx, dy, cell;
};

std::vector<a_met_cell> met;
std::vector<int> cells;

}  // namespace

const std::vector<a_unit *> &unit_makers_of(const a_side *side)
{
    gather();
    const std::vector<a_unit *> *units = index.by_side.find(side);
    return units != nullptr ? *units : none;
}

const std::vector<int> &cells_of_units_near(const std::vector<a_unit *> &units, int x, int y,
                                            int r)
{
    cells.clear();
    met.clear();
    for (const a_unit *unit : units) {
        if (!in_area(unit->x, unit->y))
            continue;
        const int dy = unit->y - y;
        if (dy < -r || dy > r)
            continue;
        // The columns whose walk meets this row: the row offset and the
        // column offset together stay within r.
        const int lo = std::max(-r, -r - dy), hi = std::min(r, r - dy);
        int dx = unit->x - x;
        if (area.xwrap) {
            // The first column of the walk that wraps onto the unit's.
            const int w = area.width;
            dx = lo + ((dx - lo) % w + w) % w;
        }
        if (dx < lo || dx > hi)
            continue;
        met.push_back({dx, dy, cell_index(unit->x, unit->y)});
    }
    std::sort(met.begin(), met.end(), [](const a_met_cell &a, const a_met_cell &b) {
        return a.dx != b.dx ? a.dx < b.dx : a.dy < b.dy;
    });
    for (size_t i = 0; i < met.size(); ++i)
        if (i == 0 || met[i].cell != met[i - 1].cell)
            cells.push_back(met[i].cell);
    return cells;
}

void reset_maker_index()
{
    index = a_maker_index();
    met.clear();
    cells.clear();
}
