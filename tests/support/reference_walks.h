// The plain searches that the engine's indexed and resumed ones are checked
// against: each looks at every cell, unit or stack entry in reach, in the
// order the fast search must keep, and tests each one here, from the
// tables and the rules' own questions, not through the search's code.
#ifndef PELKO_TESTS_SUPPORT_REFERENCE_WALKS_H
#define PELKO_TESTS_SUPPORT_REFERENCE_WALKS_H

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/limits.h"
#include "core/tables.h"
#include "core/types.h"
#include "plans/task.h"
#include "rules/capture.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace pelko_test {

// find_transport_to_defend by a walk over every cell within the unit's
// tactical range: column by column from the west, each column from the
// south (the rows outside the area left out), each stack from the top.
// The first unit maker of the unit's side, in play and complete, that the
// unit could help defend and whose occupants do not defend it enough, in a
// cell the side has seen.
inline a_unit *plain_transport_to_defend(a_unit *unit)
{
    if (area.units == nullptr)
        return nullptr;
    a_side *side = unit->side;
    const int r = u_ai_tactical_range(unit->type);
    for (int dx = -r; dx <= r; ++dx) {
        const int x = unit->x + dx;
        const int lo = std::max({-r, -r - dx, -unit->y});
        const int hi = std::min({r, r - dx, area.height - 1 - unit->y});
        for (int dy = lo; dy <= hi; ++dy) {
            const int y = unit->y + dy;
            if (!in_area(x, y))
                continue;
            const int i = cell_index(x, y);
            if (side != nullptr && !side->see_all && side->terrain_view != nullptr
                && side->terrain_view[i] == 0)
                continue;
            for (a_unit *other = area.units[i]; other != nullptr; other = other->nexthere)
                if (other != unit && other->side == side && is_unit_type(other->type)
                    && u_can_make(other->type) > 0 && in_play(other) && completed(other)
                    && occ_can_defend_transport(unit->type, other->type)
                    && !defended_by_occupants(other))
                    return other;
        }
    }
    return nullptr;
}

// can_be_resupplied by one walk of the unit list.
inline int plain_can_be_resupplied(a_unit *unit, int m)
{
    if (unit == nullptr || !is_unit_type(unit->type) || m < 0 || m >= nummtypes)
        return 0;
    const int r = real_operating_range_best(unit);
    tmpunit = unit;
    for (a_unit *supplier = unitlist; supplier != nullptr; supplier = supplier->unitlist_next) {
        if (in_play(supplier) && completed(supplier) && unit_trusts_unit(supplier, unit)
            && supplier->supply != nullptr && supplier->supply[m] > 0
            && direct_access_to(supplier->x, supplier->y)
            && distance(unit->x, unit->y, supplier->x, supplier->y) <= r
            && type_can_occupy_empty_type(unit->type, supplier->type))
            return 1;
    }
    return 0;
}

// The materials the unit whose supply site is looked for is short of.
inline std::vector<int> plain_supply_needs;

// A unit that tmpunit may board and that holds some of every material it
// is short of.
inline bool plain_is_supplier(a_unit *supplier)
{
    a_unit *unit = tmpunit;
    if (supplier == unit || supplier == unit->transport || supplier->supply == nullptr
        || !unit_trusts_unit(supplier, unit) || !can_occupy(unit, supplier))
        return false;
    for (int m : plain_supply_needs)
        if (supplier->supply[m] <= 0)
            return false;
    return true;
}

// A supplier in the list from first, or aboard one of its units, depth
// first.
inline bool plain_supplier_in(a_unit *first, int depth)
{
    for (a_unit *it = first; it != nullptr && depth <= max_transport_depth; it = it->nexthere)
        if (plain_is_supplier(it) || plain_supplier_in(it->occupant, depth + 1))
            return true;
    return false;
}

// Every cell in reach looked at, every stack there walked.
inline int plain_supply_cell(int x, int y)
{
    return direct_access_to(x, y) && inside_area(x, y) && plain_supplier_in(unit_at(x, y), 0);
}

// find_supply_site by the ring search over every cell in the unit's
// operating range.
inline int plain_find_supply_site(a_unit *unit, int m, int *x, int *y)
{
    if (unit == nullptr || !is_unit_type(unit->type) || unit->supply == nullptr
        || (m != -1 && (m < 0 || m >= nummtypes)))
        return 0;
    plain_supply_needs.clear();
    for (int m2 = 0; m2 < nummtypes; ++m2)
        if ((m == -1 || m2 == m) && unit->supply[m2] < um_storage_x(unit->type, m2))
            plain_supply_needs.push_back(m2);
    if (plain_supply_needs.empty())
        return 0;
    tmpunit = unit;
    tmpside = unit->side;
    return search_around(unit->x, unit->y, real_operating_range_best(unit), plain_supply_cell, x,
                         y, 1);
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
