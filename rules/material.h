// Material actions: producing, extracting and transferring materials, the
// one operation that moves material between two units, and the surplus
// distribution that hands what a unit cannot keep to the units around it.
// The check and do operations are declared in rules/rules.h with the other
// action types'; the prepare operations and the shared services are here.
#pragma once

#include <cstdint>

struct a_unit;

// Prepare operations: store the action as the unit's next action,
// performed by actee; 0 with nothing stored when a unit is missing.
int prep_produce_action(a_unit *unit, a_unit *actee, int m, int n);
int prep_extract_action(a_unit *unit, a_unit *actee, int x, int y, int m, int n);
int prep_transfer_action(a_unit *unit, a_unit *actee, int m, int n, a_unit *other);

// Moves up to amount of material m from one unit to another, within the
// giver's stock, its "unload-max", the receiver's "load-max" and the
// receiver's free room; never the other way.  Answers the amount moved.
int transfer_supply(a_unit *from, a_unit *to, int m, int64_t amount);

// Takes up to amount of material m out of the cell (and, with
// "no-indepside-ingame", out of the independent units standing in it) into
// the unit's free room.  Answers the amount taken; nothing for an amount
// of 0 or less.
int extract_material_at(a_unit *unit, int x, int y, int m, int amount);

// Offers amount of material m, which the unit no longer holds, to its
// transports, the trusted units of its stack, its trusted neighbours, and
// the units within its "out-length" that accept it; the rest is lost.
void distribute_material_surplus(a_unit *unit, int m, int amount);

// The unit takes what room it has of amount; answers the part it did not
// take (a unit above its capacity is cut back and returns the excess too).
int give_material_to_unit(a_unit *unit, int m, int amount);

// Adds a net yield n (negative: takes) of material m to the unit's stock;
// what overflows the capacity pushes old stock out to the units around it.
void settle_material_yield(a_unit *unit, int m, int n);

// The terrain that a cell of terrain t emptied of material m turns into:
// with "change-on-exhaustion-chance" (t, m) percent, the cell-terrain type
// of "terrain-exhaustion-type"; -1 when the roll fails or none is named.
int roll_exhaustion_type(int t, int m);
// The terrain a cell of t emptied of m turns into: a cell-terrain type, or
// -1.  The table allows any 16-bit value, so a value that is no
// cell-terrain type is reported and taken as none.
int exhaustion_type_or_none(int t, int m);
