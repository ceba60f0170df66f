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

namespace {

// Gives every edge bit of the cell its other half in the neighbouring cell.
void patch_linear_cell(int x, int y, int t, int subtype)
{
    int bits = aux_terrain_at(x, y, t);
    if (bits == 0)
        return;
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

// The subtype of a linear auxiliary terrain type with a layer, else 0.
int linear_subtype(int t)
{
    if (t < 0 || t >= numttypes || !aux_terrain_defined(t))
        return 0;
    int subtype = t_subtype(t);
    return subtype == border_subtype || subtype == connection_subtype ? subtype : 0;
}

}  // namespace

void patch_linear_terrain(int t)
{
    int subtype = linear_subtype(t);
    if (subtype == 0)
        return;
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y)
            if (in_area(x, y))
                patch_linear_cell(x, y, t, subtype);
}

// Patching only adds the missing halves, so the result does not depend on
// the order of the cells: when the layer agreed everywhere before the given
// cells were written, only they and their neighbours can hold a lone half.
void patch_linear_terrain_near(int t, const std::vector<std::pair<int, int>> &cells)
{
    int subtype = linear_subtype(t);
    if (subtype == 0)
        return;
    for (const auto &[x, y] : cells) {
        if (!in_area(x, y))
            continue;
        patch_linear_cell(x, y, t, subtype);
        for (int d = 0; d < NUMDIRS; ++d) {
            int nx, ny;
            if (point_in_dir(x, y, d, &nx, &ny))
                patch_linear_cell(nx, ny, t, subtype);
        }
    }
}
