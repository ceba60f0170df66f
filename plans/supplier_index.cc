// The index of the units by side and type that the resupply searches
// take their candidates from.
#include "plans/supplier_index.h"

#include <cstdint>
#include <vector>

#include "core/types.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

// The units of one side, by type, in unit-list order.
struct a_side_group {
    a_side *side = nullptr;
    std::vector<std::vector<a_unit *>> by_type;
};

struct a_supplier_index {
    bool gathered = false;
    uint64_t regroupings = 0;
    int types = 0;
    std::vector<a_side_group> sides;
    // The last answer's groups, and the types the asker fits in.
    std::vector<const std::vector<a_unit *> *> groups;
    std::vector<uint8_t> fits;
};

a_supplier_index index;
bool plain = false;

a_side_group &group_of(a_side *side)
{
    for (a_side_group &g : index.sides)
        if (g.side == side)
            return g;
    a_side_group &g = index.sides.emplace_back();
    g.side = side;
    g.by_type.resize(static_cast<size_t>(numutypes));
    return g;
}

// Gathers the groups again unless no unit was made or changed side or
// type since they were last gathered.
void gather()
{
    if (index.gathered && index.regroupings == unit_regroupings && index.types == numutypes)
        return;
    for (a_side_group &g : index.sides)
        for (std::vector<a_unit *> &units : g.by_type)
            units.clear();
    a_side_group *last = nullptr;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (!is_unit_type(unit->type))
            continue;
        if (last == nullptr || last->side != unit->side)
            last = &group_of(unit->side);
        last->by_type[static_cast<size_t>(unit->type)].push_back(unit);
    }
    index.gathered = true;
    index.regroupings = unit_regroupings;
    index.types = numutypes;
}

}  // namespace

const std::vector<const std::vector<a_unit *> *> &possible_supplier_groups(const a_unit *unit)
{
    index.groups.clear();
    if (unit == nullptr || !is_unit_type(unit->type))
        return index.groups;
    if (index.types != numutypes)
        index.sides.clear();
    gather();
    const int u = unit->type;
    index.fits.assign(static_cast<size_t>(numutypes), 0);
    bool any = false;
    for (int t = 0; t < numutypes; ++t)
        if (type_can_occupy_empty_type(u, t)) {
            index.fits[static_cast<size_t>(t)] = 1;
            any = true;
        }
    if (!any)
        return index.groups;
    for (const a_side_group &g : index.sides) {
        if (g.side != unit->side && !trusted_side(g.side, unit->side))
            continue;
        for (int t = 0; t < numutypes; ++t) {
            const std::vector<a_unit *> &units = g.by_type[static_cast<size_t>(t)];
            if (index.fits[static_cast<size_t>(t)] != 0 && !units.empty())
                index.groups.push_back(&units);
        }
    }
    return index.groups;
}

bool plain_supplier_searches() { return plain; }

void set_plain_supplier_searches(bool on) { plain = on; }

void reset_supplier_index()
{
    index = a_supplier_index();
    plain = false;
}
