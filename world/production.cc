// What one cell produces of a material: its terrain's production and that
// of every connection running through it.
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "world/world.h"

int production_at(int x, int y, int m)
{
    int t = terrain_at(x, y);
    int64_t total = tm_production(t, m);
    for (int c = first_conn_type; c >= 0; c = next_conn_type[c])
        if (aux_terrain_defined(c) && aux_terrain_at(x, y, c) != 0 && tm_production(c, m) > 0)
            total += tm_production(c, m);
    return saturated<int>(total);
}
