// Automatic distribution of supplies.  Once per turn each side's supplying
// units spread a potential over the map, and within every connected area of
// positive potential (a supply zone) stocks are balanced: units holding more
// than they keep give, units holding less than they want receive, in
// proportion to their weighted demand, with the remainders of the integer
// shares handed out exactly.  Materials that behave alike under the supply
// tables share one potential map (a supply class).
#ifndef PELKO_RULES_SUPPLY_H
#define PELKO_RULES_SUPPLY_H

#include <cstdint>

// One supply pass for every side, in the order of the side list.  Draws
// from the game's generator (one shuffle per material of every zone).
void run_supply();

// With on, passes clear their layers over the whole area and look for
// zones cell by cell, as the plain form does, in place of working on the
// cells their spread reached; the tests compare the two.  Off after a
// reset.
void set_supply_whole_area_passes(bool on);

// 1 when at least one material class exists; builds the class tables on
// first use.
int supply_system_in_use();

// What the passes since the last reset did: cells taken into zones, zones
// and the zone list entries balanced (one per unit and material), for
// measuring the work of a pass.
struct a_supply_counts {
    int64_t cells;
    int64_t zones;
    int64_t entries;
};
const a_supply_counts &supply_counts();

// Forgets the class tables and the buffers, as at process start, so that
// the next pass builds them again from the types then loaded.
void reset_supply();

#endif
