// The maps of the screen: the main map above the panels and the overview
// inside the unit panel, each a viewport placed in the window.
#pragma once

#include "ui/ui.h"

struct a_screen;

struct a_map {
    // The viewport that drawing walks: the screen copies vp into it and
    // cuts it to the rectangle being redrawn.
    a_vp *scratch_vp;
    a_vp *vp;
    a_screen *screen;
    // The window pixel of the viewport's origin.
    int x, y;
    // 0 the main map, 1 the overview.
    int kind;
};

// A new map of that kind, drawing terrain, grid, unit and feature names,
// people and control; its power, size, focus, screen and origin are the
// caller's to set.  Maps live as long as their screen.
a_map *create_map(int kind);
// Gives back a map and its viewports.
void free_map(a_map *map);
// The window pixel of the top-left corner of a cell's box.
void xform(a_map *map, int x, int y, int *sxp, int *syp);
// Draws the rectangle of the window that the map's scratch viewport covers.
void draw_map(a_map *map);

// Keeping a cell in view.
//
// Makes the cell the map's focus and scrolls the map to it; the whole
// screen is redrawn when the map moved.
void recenter(a_map *map, int x, int y);
// Recentres the map (the current screen's main map when null) on the cell
// unless the cell lies well inside the view already; nothing for (0, 0).
void put_on_screen(a_map *map, int x, int y);
// 1 when the centre of the cell lies well inside the map's view: two cells
// (at most a quarter of the view) from its sides, two rows from its top and
// bottom, one for the two rows at each edge of the area.
int in_middle(a_map *map, int x, int y);
