// The units that could take a unit aboard and supply it, found from an
// index of the units by side and type instead of from every cell or every
// unit in the unit's reach.
//
// Every unit of the unit list stands in the group of its side and type.
// The groups are gathered again from the unit list only after a unit was
// made or changed side or type (unit_regroupings counts those); every
// other fact (where a unit stands, whether it lives or is aboard, its
// stocks, which sides trust which) is read as it stands when asked.  A
// group may still hold units that died or left the list since: askers
// test each unit as they would have on their own walk.
#pragma once

#include <cstdint>
#include <vector>

struct a_unit;

// The groups of units of the unit's own side and of the sides that trust
// it, of the types that the unit's type could enter when empty: every
// unit that could ever take it aboard is in one of them.  Valid until the
// next call.
struct a_supplier_groups {
    std::vector<const std::vector<a_unit *> *> groups;
    // The units the groups hold, in all.
    int64_t units = 0;
};
const a_supplier_groups &possible_supplier_groups(const a_unit *unit);

// Whether a unit of type u could enter an empty unit of type t (both
// valid), worked out once per pair: the transport rules come from the
// module alone.
bool fits_in_empty_type(int u, int t);

// No groups, as at process start.
void reset_supplier_index();
