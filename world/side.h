// Sides: the record of the independents.  The side records themselves come
// with the sides code; until then indepside stays null.
#pragma once

struct a_side;

// The independents' side, never removed.
extern a_side *indepside;

// No side, as at process start.
void reset_side();
