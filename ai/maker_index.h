// The units that make units, by side, for the searches that look for a
// side's unit makers near a unit: few units make units, so testing those
// of the side beats walking every cell in reach.
//
// A side's list holds every unit of the unit list that is on the side and
// of a type that makes units.  The lists are gathered again from the unit
// list only after a unit was made or changed side or type
// (unit_regroupings counts those), or a type began or ceased to make
// units; where a unit stands, whether it lives,
// is complete or aboard, is read as it stands when asked.  A list may
// still hold units that died since: askers test each unit as their own
// walk would.
#pragma once

#include <cstdint>
#include <vector>

struct a_side;
struct a_unit;

// The side's units whose types make units, newest first.  Valid until the
// next call.
const std::vector<a_unit *> &unit_makers_of(const a_side *side);

// The cells within radius r of (x, y) that hold one of the units, each
// once, in the order a walk over that neighbourhood meets them: column by
// column from the west (x - r to x + r, wrapped where the area wraps),
// each column from the south.  Cells outside the area are left out.
// Valid until the next call.
const std::vector<int> &cells_of_units_near(const std::vector<a_unit *> &units, int x, int y,
                                            int r);

// The first transport of the unit's side in need of defenders within the
// unit's tactical range, column by column from the west, each column from
// the south, each stack from the top; null for none.  The reviews after a
// machine player's decisions send the unit to defend it.  Only the cells
// of the side's unit makers are looked at.
a_unit *find_transport_to_defend(a_unit *unit);

// No lists, as at process start.
void reset_maker_index();
