// Borders and connections: auxiliary terrain on the edges of cells.  Each
// edge is recorded in both of its cells, bit d in the cell and bit
// (d + 3) mod 6 in its neighbour toward d; these operations keep the two
// halves in agreement.
#include "core/types.h"
#include "core/util.h"
#include "world/world.h"

namespace {

constexpr int border_subtype = 1;
constexpr int connection_subtype = 2;

void set_edge(int x, int y, int dir, int t, int on, int subtype)
{
    if (t < 0 || t >= numttypes || t_subtype(t) != subtype)
        return;
    if (dir < 0 || dir >= NUMDIRS)
        return;
    int nx, ny;
    if (!point_in_dir(x, y, dir, &nx, &ny)) {
        if (subtype == border_subtype)
            run_warning("border on outside of world at %d,%d, can't set", x, y);
        else
            run_warning("connection to outside of world at %d,%d, can't set", x, y);
        return;
    }
    allocate_area_aux_terrain(t);
    if (!aux_terrain_defined(t))
        return;
    int bit = on ? 1 : 0;
    int back = (dir + 3) % NUMDIRS;
    int here = aux_terrain_at(x, y, t);
    set_aux_terrain_at(x, y, t, (here & ~(1 << dir)) | (bit << dir));
    int there = aux_terrain_at(nx, ny, t);
    set_aux_terrain_at(nx, ny, t, (there & ~(1 << back)) | (bit << back));
}

}  // namespace

void set_border_at(int x, int y, int dir, int t, int on)
{
    set_edge(x, y, dir, t, on, border_subtype);
}

void set_connection_at(int x, int y, int dir, int t, int on)
{
    set_edge(x, y, dir, t, on, connection_subtype);
}

void patch_linear_terrain(int t)
{
    if (t < 0 || t >= numttypes || !aux_terrain_defined(t))
        return;
    int subtype = t_subtype(t);
    if (subtype != border_subtype && subtype != connection_subtype)
        return;
    for (int x = 0; x < area.width; ++x) {
        for (int y = 0; y < area.height; ++y) {
            if (!in_area(x, y))
                continue;
            int bits = aux_terrain_at(x, y, t);
            if (bits == 0)
                continue;
            for (int d = 0; d < NUMDIRS; ++d) {
                if (!(bits & (1 << d)))
                    continue;
                int nx, ny;
                if (!point_in_dir(x, y, d, &nx, &ny))
                    continue;
                if (aux_terrain_at(nx, ny, t) & (1 << ((d + 3) % NUMDIRS)))
                    continue;
                if (subtype == border_subtype)
                    set_border_at(x, y, d, t, 1);
                else
                    set_connection_at(x, y, d, t, 1);
            }
        }
    }
}
