// The maps of the screen and where their cells lie in the window.
#include "sdl/sdlmap.h"

#include <cstdlib>

#include "core/util.h"
#include "sdl/sdlscreen.h"

a_map *create_map(int kind)
{
    a_map *map = static_cast<a_map *>(xmalloc(sizeof(a_map)));
    map->vp = new_vp();
    map->vp->draw_terrain = 1;
    map->vp->draw_grid = 1;
    map->vp->draw_unit_names = 1;
    map->vp->draw_feature_names = 1;
    map->vp->draw_people = 1;
    map->vp->draw_control = 1;
    map->scratch_vp = new_vp();
    map->kind = kind;
    return map;
}

void free_map(a_map *map)
{
    if (map == nullptr)
        return;
    free_vp(map->vp);
    free_vp(map->scratch_vp);
    free(map);
}

void xform(a_map *map, int x, int y, int *sxp, int *syp)
{
    xform_cell(map->vp, x, y, sxp, syp);
    *sxp += map->x;
    *syp += map->y;
}

// Keeping a cell in view
// ----------------------

void recenter(a_map *map, int x, int y)
{
    a_vp *vp = map->vp;
    int sx = vp->scroll_x, sy = vp->scroll_y;
    set_view_focus(vp, x, y);
    center_on_focus(vp);
    if ((vp->scroll_x != sx || vp->scroll_y != sy) && map->screen != nullptr)
        redraw_screen(map->screen);
}

void put_on_screen(a_map *map, int x, int y)
{
    if (x == 0 && y == 0)
        return;
    if (map == nullptr)
        map = sscreen != nullptr ? sscreen->map : nullptr;
    if (map == nullptr || in_middle(map, x, y))
        return;
    recenter(map, x, y);
}

// The map's origin moves the cell and the view alike, so the viewport's own
// test answers for the map.
int in_middle(a_map *map, int x, int y) { return cell_is_in_middle(map->vp, x, y); }
