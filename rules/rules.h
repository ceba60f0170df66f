// Action and rule services that the rest of the engine calls.  Until the
// combat and movement rules are built they are stand-ins in rules/standin.cc.
#pragma once

struct a_unit;

// Lets the occupants of a doomed transport escape (for now they stay).
void rescue_occupants(a_unit *transport);
// 1 when the terrain is closed to the unit type for good (for now never).
int terrain_always_impassable(int u, int t);
