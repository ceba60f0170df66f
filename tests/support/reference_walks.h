// The plain searches that the engine's indexed and resumed ones are checked
// against: each looks at every cell, unit or stack entry in reach, in the
// order the fast search must keep, with the engine's own test of one cell
// or one unit.
#ifndef PELKO_TESTS_SUPPORT_REFERENCE_WALKS_H
#define PELKO_TESTS_SUPPORT_REFERENCE_WALKS_H

#include <cstdint>

#include "world/unit.h"
#include "world/world.h"

namespace pelko_test {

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
