// The maps of the screen and where their cells lie in the window.
#include "sdl/sdlmap.h"

#include <cstdlib>

#include "core/util.h"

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
