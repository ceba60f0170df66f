// The cells that advanced units work.  allocate_used_cells and
// kick_out_enemy_users are declared in turns/run.h.
#pragma once

#include "turns/advanced.h"
#include "world/unit.h"
#include "world/world.h"

// Calls fn(x, y) once for every cell inside the area within the unit's
// reach, in the order of for_each_cell_within.
template <typename Fn> void for_each_cell_in_reach(const a_unit *unit, Fn fn)
{
    for_each_cell_within(unit->x, unit->y, unit->reach, fn);
}
