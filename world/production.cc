// The production of one cell, read by advanced units and by the plans that
// weigh sites for them.
#include <cstdint>

#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "world/world.h"

int production_at(int x, int y, int m)
{
    if (m < 0 || m >= nummtypes)
        return 0;
    int t = area.terrain != nullptr ? terrain_at(x, y) : 0;
    if (t < 0 || t >= numttypes)
        t = 0;
    int64_t sum = tm_production(t, m);
    for (int c = first_conn_type; c >= 0; c = next_conn_type[c]) {
        if (!aux_terrain_defined(c) || aux_terrain_at(x, y, c) == 0)
            continue;
        int extra = tm_production(c, m);
        if (extra > 0)
            sum += extra;
    }
    return saturated<int32_t>(sum);
}
