// Random terrain: every interior cell drawn on its own by the cell types'
// occurrences, then borders and connections scattered side by side.
#include <algorithm>
#include <cstdint>

#include "core/frontend.h"
#include "core/limits.h"
#include "core/types.h"
#include "core/util.h"
#include "setup/mkterr.h"
#include "world/world.h"

namespace {

constexpr int cell_subtype = 0;
constexpr int border_subtype = 1;
constexpr int connection_subtype = 2;

// The cell type for a draw r in 0..total: the first cell type whose running
// sum of occurrences reaches r.  The first cell type so also takes r = 0.
int cell_type_for_draw(int r)
{
    for (int t = 0; t < numttypes; ++t)
        if (t_subtype(t) == cell_subtype && tmp_t_array[t] >= r)
            return t;
    return 0;
}

void scatter_linear_terrain(int t)
{
    const int chance = t_occurrence(t);
    if (chance <= 0)
        return;
    const bool border = t_subtype(t) == border_subtype;
    for (int x = 0; x < area.width; ++x) {
        for (int y = 1; y <= area.height - 2; ++y) {
            if (!inside_area(x, y))
                continue;
            for (int d = 0; d < NUMDIRS; ++d) {
                if (xrandom(10000) >= chance)
                    continue;
                if (border)
                    set_border_at(x, y, d, t, 1);
                else
                    set_connection_at(x, y, d, t, 1);
            }
        }
    }
}

// The largest width whose area of the same shape (height scaled alike, at
// least 3) random terrain may cover.
int largest_random_terrain_width(int width, int height)
{
    int w = width;
    while (w > 3
           && int64_t{w} * std::max<int64_t>(3, int64_t{height} * w / width)
                  > max_random_terrain_cells)
        --w;
    return w;
}

}  // namespace

int make_random_terrain(int, int)
{
    if (area.terrain != nullptr)
        return 0;
    // Everything set up on the area afterwards grows with its cells: a larger
    // one is refused before the first draw.
    if (int64_t{area.width} * area.height > max_random_terrain_cells) {
        const int w = largest_random_terrain_width(area.width, area.height);
        init_error("random terrain for a %d x %d area would take too long; the largest area "
                   "of that shape allowed is %d x %d",
                   area.width, area.height, w,
                   static_cast<int>(std::max<int64_t>(3, int64_t{area.height} * w / area.width)));
    }
    announce_lengthy_process("Making random terrain");
    if (Debug)
        debug_printf("Assigning terrain types...\n");
    // At most 32767 types of occurrence at most 32767: within int.
    int total = 0;
    for (int t = 0; t < numttypes; ++t) {
        if (t_subtype(t) == cell_subtype)
            total += t_occurrence(t);
        tmp_t_array[t] = total;
    }
    allocate_area_terrain();
    if (area.elevations == nullptr && any_elev_variation)
        allocate_area_elevations();
    const bool elevations = area.elevations != nullptr && any_elev_variation;
    const int64_t cells = static_cast<int64_t>(area.width) * area.height;
    int64_t done = 0;
    for (int x = 0; x < area.width; ++x) {
        for (int y = 1; y <= area.height - 2; ++y) {
            if (!inside_area(x, y))
                continue;
            if (done % 100 == 0)
                announce_progress(static_cast<int>((done + 1) * 100 / cells));
            ++done;
            const int t = cell_type_for_draw(xrandom(total + 1));
            set_terrain_at(x, y, t);
            if (elevations) {
                // A range given upside down counts as its lowest value.
                int span = t_elev_max(t) - t_elev_min(t) + 1;
                if (span < 1)
                    span = 1;
                set_elev_at(x, y, t_elev_min(t) + xrandom(span));
            }
        }
    }
    add_edge_terrain();
    for (int t = 0; t < numttypes; ++t)
        if (t_subtype(t) == border_subtype || t_subtype(t) == connection_subtype)
            scatter_linear_terrain(t);
    finish_lengthy_process();
    return 1;
}
