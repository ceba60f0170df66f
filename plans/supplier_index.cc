// The index of the units by side and type that the resupply searches
// take their candidates from.
#include "plans/supplier_index.h"

#include <cstdint>
#include <vector>

#include "core/types.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/units_by_side.h"

namespace {

// The units of one side, by type, in unit-list order.
using a_by_type = std::vector<std::vector<a_unit *>>;

struct a_supplier_index {
    a_units_by_side<a_by_type> by_side;
    // The number of unit types the groups were made for.
    int types = 0;
    // The tables the fitting types below were worked out from.
    a_type_tables_stamp tables;
    // By unit type, the types an empty unit of which it could enter, as a
    // list and by type, once worked out.
    std::vector<std::vector<int>> fits;
    std::vector<std::vector<uint8_t>> fits_by_type;
    // The last answer.
    a_supplier_groups answer;
};

a_supplier_index index;

// Gathers the groups again unless no unit was made or changed side or
// type since they were last gathered; new unit types start them afresh.
void gather()
{
    if (index.types != numutypes)
        index.by_side.clear();
    else if (index.by_side.current())
        return;
    index.by_side.gather(
        [](a_by_type &by_type) {
            by_type.resize(static_cast<size_t>(numutypes));
            for (std::vector<a_unit *> &units : by_type)
                units.clear();
        },
        [](const a_unit *) { return true; },
        [](a_by_type &by_type, a_unit *unit) {
            by_type[static_cast<size_t>(unit->type)].push_back(unit);
        });
    index.types = numutypes;
}

const std::vector<int> &fitting_types(int u)
{
    if (index.tables.changed() || index.fits.size() != static_cast<size_t>(numutypes)) {
        index.fits.assign(static_cast<size_t>(numutypes), {});
        index.fits_by_type.assign(static_cast<size_t>(numutypes), {});
    }
    std::vector<uint8_t> &by_type = index.fits_by_type[static_cast<size_t>(u)];
    std::vector<int> &types = index.fits[static_cast<size_t>(u)];
    if (by_type.empty()) {
        by_type.assign(static_cast<size_t>(numutypes), 0);
        for (int t = 0; t < numutypes; ++t)
            if (type_can_occupy_empty_type(u, t)) {
                by_type[static_cast<size_t>(t)] = 1;
                types.push_back(t);
            }
    }
    return types;
}

}  // namespace

const a_supplier_groups &possible_supplier_groups(const a_unit *unit)
{
    a_supplier_groups &answer = index.answer;
    answer.groups.clear();
    answer.units = 0;
    if (unit == nullptr || !is_unit_type(unit->type))
        return answer;
    const std::vector<int> &types = fitting_types(unit->type);
    if (types.empty())
        return answer;
    gather();
    for (const auto &g : index.by_side.groups()) {
        if (g.side != unit->side && !trusted_side(g.side, unit->side))
            continue;
        for (int t : types) {
            const std::vector<a_unit *> &units = g.group[static_cast<size_t>(t)];
            if (!units.empty()) {
                answer.groups.push_back(&units);
                answer.units += static_cast<int64_t>(units.size());
            }
        }
    }
    return answer;
}

bool fits_in_empty_type(int u, int t)
{
    fitting_types(u);
    return index.fits_by_type[static_cast<size_t>(u)][static_cast<size_t>(t)] != 0;
}

void reset_supplier_index() { index = a_supplier_index(); }
