// Change-side and terrain-altering actions: handing a unit to another
// side, replacing a cell's terrain, and adding or removing borders,
// connections and coatings.  The check and do operations are declared in
// rules/rules.h with the other action types'.
#pragma once

struct a_side;
struct a_unit;

// Deepest coating a cell can hold: the auxiliary layer keeps 6 bits.
constexpr int COATING_DEPTH_LIMIT = 63;

// Prepare operations: 0 with nothing stored when a unit (or the side) is
// missing.
int prep_change_side_action(a_unit *unit, a_unit *actee, a_side *side);
int prep_alter_cell_action(a_unit *unit, a_unit *actee, int x, int y, int t);
int prep_add_terrain_action(a_unit *unit, a_unit *actee, int x, int y, int dir, int t);
int prep_remove_terrain_action(a_unit *unit, a_unit *actee, int x, int y, int dir, int t);
