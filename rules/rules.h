// Action and rule services that the rest of the engine calls.  Those not
// built yet are stand-ins in rules/standin.cc.
#pragma once

struct a_unit;

// Lets the occupants of a doomed transport escape (for now they stay).
void rescue_occupants(a_unit *transport);
// 1 when the unit type could never enter the terrain: it vanishes or wrecks
// there, or could never pay the movement points.
int terrain_always_impassable(int u, int t);

// A type index that a property or table entry of the design holds, checked
// against the types of its kind (0 unit, 1 material, 2 terrain, 3 advance):
// the value when it names a type, else -1.  A value other than -1 that names
// no type gets a run warning naming the property and the type that holds it
// (owner, a unit type, or -1 to leave the holder out).
int type_valued(int kind, int value, const char *property, int owner);

// ---- detonation until the combat rules land ----
// Largest reach of any detonation's effect on units and on terrain, -1
// until the first detonation.
extern int max_u_detonate_effect_range;
extern int max_t_detonate_effect_range;
// Detonates the unit at (x, y); answers 1.
int detonate_unit(a_unit *unit, int x, int y, int z);
// Commits the pending damage of the units within radius of (x, y).
void reckon_damage_around(int x, int y, int radius);
// The detonation ranges as at process start.
void reset_detonation();
