// The cells that advanced units work.  allocate_used_cells and
// kick_out_enemy_users are declared in turns/run.h.
#pragma once

#include <algorithm>

#include "world/unit.h"
#include "world/world.h"

// Calls fn(x, y) for every area cell within the unit's reach, column by
// column from west to east and, within a column, from south to north.  On
// a wrapping area the columns are taken modulo the width, each once,
// however far the reach.
template <typename Fn> void for_each_cell_in_reach(const a_unit *unit, Fn fn)
{
    int reach = std::max<int>(unit->reach, 0);
    int x0 = unit->x, y0 = unit->y;
    int ylo = std::max(0, y0 - reach), yhi = std::min(area.height - 1, y0 + reach);
    int first, columns;
    if (area.xwrap) {
        columns = std::min(2 * reach + 1, static_cast<int>(area.width));
        first = wrapx(x0 - reach);
    } else {
        first = std::max(0, x0 - reach);
        columns = std::min(area.width - 1, x0 + reach) - first + 1;
    }
    for (int i = 0; i < columns; ++i) {
        int x = area.xwrap ? wrapx(first + i) : first + i;
        for (int y = ylo; y <= yhi; ++y)
            if (in_area(x, y) && distance(x0, y0, x, y) <= reach)
                fn(x, y);
    }
}
