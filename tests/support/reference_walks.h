// The plain searches that the engine's indexed and resumed ones are checked
// against: each looks at every cell, unit or stack entry in reach, in the
// order the fast search must keep, with the engine's own test of one cell
// or one unit.
#ifndef PELKO_TESTS_SUPPORT_REFERENCE_WALKS_H
#define PELKO_TESTS_SUPPORT_REFERENCE_WALKS_H

#include <algorithm>
#include <cstdint>

#include "ai/maker_index.h"
#include "core/tables.h"
#include "core/types.h"
#include "plans/nearby.h"
#include "plans/plan.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace pelko_test {

// find_transport_to_defend by a walk over every cell within the unit's
// tactical range: column by column from the west, each column from the
// south (the rows outside the area left out), each stack from the top.
inline a_unit *plain_transport_to_defend(a_unit *unit)
{
    const int r = u_ai_tactical_range(unit->type);
    for (int dx = -r; dx <= r; ++dx) {
        const int x = unit->x + dx;
        const int lo = std::max({-r, -r - dx, -unit->y});
        const int hi = std::min({r, r - dx, area.height - 1 - unit->y});
        for (int dy = lo; dy <= hi; ++dy) {
            const int y = unit->y + dy;
            if (!in_area(x, y))
                continue;
            if (a_unit *found = transport_to_defend_at(unit, cell_index(x, y)))
                return found;
        }
    }
    return nullptr;
}

// find_supply_site by the ring search over every cell in the unit's
// operating range.
inline int plain_find_supply_site(a_unit *unit, int m, int *x, int *y)
{
    if (note_supply_needs(unit, m) == 0)
        return 0;
    return search_around(unit->x, unit->y, real_operating_range_best(unit), supply_site_at, x,
                         y, 1);
}

// can_be_resupplied by a walk of the whole unit list.
inline int plain_can_be_resupplied(a_unit *unit, int m)
{
    if (unit == nullptr || !is_unit_type(unit->type) || m < 0 || m >= nummtypes)
        return 0;
    const int r = real_operating_range_best(unit);
    tmpunit = unit;
    for (a_unit *supplier = unitlist; supplier != nullptr; supplier = supplier->unitlist_next)
        if (could_resupply(unit, m, r, supplier))
            return 1;
    return 0;
}

// The carrier that the placement of a read unit must choose in the stack at
// (x, y), by a walk of the whole stack from the top: the first unit that
// trusts the unit, has room for it and lets it in without nesting too
// deep; null for none.  Counts the units it asks (visits).
inline a_unit *plain_first_carrier(a_unit *unit, int x, int y, int64_t *visits)
{
    for (a_unit *carrier = unit_at(x, y); carrier != nullptr; carrier = carrier->nexthere) {
        ++*visits;
        if (unit_trusts_unit(carrier, unit) && can_occupy(unit, carrier)
            && transport_depth_allows(unit, carrier))
            return carrier;
    }
    return nullptr;
}

}  // namespace pelko_test

#endif
