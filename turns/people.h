// Units that build themselves, units hurt by the temperature of their cell,
// the people of a cell going over to a unit standing there, and the people
// of a cell held to their terrain's limit.
#pragma once

struct a_unit;

// The per-turn processes (declared with the others in turns/run2.h):
// run_self_builds, run_environment_effects, run_people_side_changes and
// run_people_limits.  people_surrender_chance, change_people_side_around,
// update_cell_display_all_sides and any_people_side_changes are declared in
// turns/run.h.

// Whether the processes can ever do anything: -1 until each first runs,
// then 0 or 1 for the rest of the program.
extern short any_self_builds;
extern short any_environment_effects;
extern short any_people_max;

// Per unit type, 1 when some "people-surrender-chance" of the type is above
// 0; null until the people side changes first run past their flag.
extern short *any_people_surrenders;

// A loss of value hundredths of hp to the temperature: the unit's side is
// told of a loss below its hp; a loss of all of it kills the unit (its
// occupants try to escape first).
void temperature_damage(a_unit *unit, int value);

// The state of this file as at process start.
void reset_people();
