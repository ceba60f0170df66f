// The engine's work as a test program watches it.  A few searches and list
// walks count their steps, and the placement of read units shows each
// carrier it chose, but only to a probe that a test program has put in
// test_probe.  Without one, as always in the game, each of those places
// tests the pointer once, where its work is done, and does nothing more:
// the steps are counted in a local that costs nothing to keep.
#ifndef PELKO_CORE_PROBE_H
#define PELKO_CORE_PROBE_H

#include <cstdint>

struct a_unit;

// The steps counted.
enum a_probe_count {
    // Units and per-type entries of cell stacks and occupant lists looked
    // at by the capacity tests and by the linking of units into them.
    PROBE_UNIT_LIST_STEPS,
    // Units of cell stacks asked whether they carry a unit read from a
    // module,
    PROBE_CARRIER_VISITS,
    // and whether such a unit could take them aboard.
    PROBE_BOARDER_VISITS,
    // Images of a family looked at to find one by size: one for each look
    // into the family's index of sizes, and one for each image of a list
    // made by hand that is put into the index.
    PROBE_IMAGE_SIZE_STEPS,
    // Links of region neighbour lists walked to find whether a region is
    // already a neighbour.
    PROBE_REGION_LINK_STEPS,
    NUM_PROBE_COUNTS
};

struct a_test_probe {
    int64_t counts[NUM_PROBE_COUNTS] = {};
    // Shown the carrier, null for none, that the placement of a read unit
    // found for it in the stack at (x, y), before the unit goes aboard.
    void (*carrier_chosen)(a_unit *unit, int x, int y, a_unit *carrier) = nullptr;
};

// Null but while a test program watches.  The probe is the test's own: the
// engine's reset leaves the pointer and the counts as they are.
extern a_test_probe *test_probe;

inline void probe_count(a_probe_count what, int64_t steps)
{
    if (test_probe != nullptr) [[unlikely]]
        test_probe->counts[what] += steps;
}

inline void probe_carrier_chosen(a_unit *unit, int x, int y, a_unit *carrier)
{
    if (test_probe != nullptr && test_probe->carrier_chosen != nullptr) [[unlikely]]
        test_probe->carrier_chosen(unit, x, y, carrier);
}

#endif
