// What the world takes away between turns: the units of sides that have
// lost the game fade away, are wrecked, surrender or revolt; units blow up
// by accident; people and cells use up the materials of the cells and may
// exhaust the terrain; units pay their base consumption and starve.  The
// processes are declared with the other per-turn processes in
// turns/run2.h, maybe_starve in turns/run.h.
#pragma once

struct a_unit;

// The lazy flags of these processes: -1 until the process first runs, then
// 0 or 1 for the rest of the program.
extern short any_lost_vanish;
extern short any_lost_wreck;
extern short any_lost_surrender;
extern short any_lost_revolt;
extern short any_detonation_accidents;
extern short any_people_consumption;
extern short any_cell_consumption;
extern short any_unit_base_consumption;
extern short any_unit_starvation;

// A unit of a side that has lost tries to surrender to the units it can
// see in its own cell and then in the six cells around, until one takes
// it over.
void try_lost_surrender(a_unit *unit);
// With "lost-surrender-chance" (unit's type, other's type) in 10000, the
// other unit takes the lost unit over as a surrender.
void maybe_lost_surrender_to(a_unit *unit, a_unit *other);
// The unit rides in a transport whose own stock of m is above 0.
bool transport_has_material(const a_unit *unit, int m);

// The flags and the surrendering types as at process start.
void reset_losses();
