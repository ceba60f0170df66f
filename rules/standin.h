// Action and rule services used before the action code is built.
#pragma once

struct a_unit;

// Replaced by the combat code: occupants of a doomed transport stay inside.
void rescue_occupants(a_unit *transport);
// Replaced by the movement rules: no terrain is closed for good.
int terrain_always_impassable(int u, int t);
