// The maps of the screen: the main map above the panels and the overview
// inside the unit panel, each a viewport placed in the window, and their
// drawing for the display side in layers: the terrain, the grid, borders and
// connections, then the overlays and units of each row, then the highlight
// of the current unit.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "ui/ui.h"

struct a_screen;
struct a_unit;
struct a_unit_view;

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

// ---- Where things are in the window ----

// The window pixel of the top-left corner of a cell's box.
void xform(a_map *map, int x, int y, int *sxp, int *syp);
// The box of a unit, or of the display side's view of one, in the window.
void xform_unit_on_map(a_map *map, a_unit *unit, int *sxp, int *syp, int *swp, int *shp);
void xform_unit_view_on_map(a_map *map, a_unit_view *view, int *sxp, int *syp, int *swp,
                            int *shp);
// The box of an occupant within its transport's box, which is already in
// window pixels; asked for the transport itself, the transport's own part.
void xform_occupant_on_map(a_map *map, a_unit *transport, a_unit *unit, int tx, int ty,
                           int tw, int th, int *sxp, int *syp, int *swp, int *shp);
void xform_occupant_view_on_map(a_map *map, a_unit_view *tview, a_unit_view *view, int tx,
                                int ty, int tw, int th, int *sxp, int *syp, int *swp,
                                int *shp);

// ---- Keeping a cell in view ----

// Makes the cell the main view's focus and scrolls there; the whole screen
// is redrawn when the view moved.
void recenter(a_map *map, int x, int y);
// Brings the cell into view unless it lies well inside it already; a null
// map is the main map of the screen.  The cell (0, 0) stands for "none" and
// is never brought into view.
void put_on_screen(a_map *map, int x, int y);
// 1 when the centre of the cell lies well inside the view: at least a
// quarter of the view, or two cells (one row on the area's two edge rows),
// from its edges.
int in_middle(a_map *map, int x, int y);

// ---- Drawing ----

// Draws the rectangle of the window that the map's scratch viewport covers,
// flat or isometric; an overview also gets the outline of the main view.
void draw_map(a_map *map);

// Whether the display side sees the cell's terrain: everything when the
// viewport (if it counts) or the side shows all, when the side keeps no
// terrain view, and the cells of its terrain view it has seen.
int map_cell_seen(a_vp *vp, int x, int y);
// How a cell's terrain is drawn: 0 not at all (unseen, unless the side is a
// designer), 1 as a solid colour (powers 0-2), 3 as an image; *terrain gets
// the terrain type (0 outside the area).
int terrain_shading_at(a_map *map, int x, int y, int *terrain);

// The part of a cell's box that holds the side of the hexagon in direction
// dir (0 NE .. 5 NW) at a power.
void hex_face_rect(int dir, int power, int *xp, int *yp, int *wp, int *hp);
// The hexagon outlines of a power, black for the grid and red for country
// boundaries, made on first need from "hexagon-w1"'s image of exactly the
// cell size; null when there is none (and never tried again).
SDL_Surface *get_grid_surface(int power);
SDL_Surface *get_country_boundary_surface(int power);
// Gives back the hexagon outlines made so far, and clears the count below.
void free_map_surfaces();
// The cells whose terrain the drawing visited, summed over every draw (for
// measurements).
extern int64_t map_cells_visited;

// The layers, in the order draw_map calls them.  Rows are given by their
// first cell and length; borders and connections by the first column of
// the lowest row and the rows from y2 down to y1.
void draw_terrain_row(a_map *map, int x1, int y, int len);
void draw_isometric_cell(a_map *map, int x, int y);
void draw_transitions_row(a_map *map, int x1, int y, int len);
void draw_grid_row(a_map *map, int x1, int y, int len);
void draw_borders(a_map *map, int x0, int y2, int y1, int t);
void draw_connections(a_map *map, int x0, int y2, int y1, int t);
void draw_overlays(a_map *map, int x, int y, int len);
void draw_units_at(a_map *map, int x, int y);
void draw_unit_with_occupants(a_map *map, a_unit *unit, int sx, int sy, int sw, int sh);
void draw_unit_view_with_occupants(a_map *map, a_unit_view *view, int sx, int sy, int sw,
                                   int sh);
// A unit type's picture in the box, with the emblem of side number s (-1:
// none).
void draw_unit_image(a_map *map, int sx, int sy, int sw, int sh, int utype, int s);
void draw_emblem(a_map *map, int ex, int ey, int ew, int eh, int s);
void draw_unit_name(a_map *map, const char *name, int sx, int sy, int sw, int sh);
void draw_unit_size(a_map *map, int size, int sx, int sy, int sw, int e);
void draw_feature_name(a_map *map, int legend);
void draw_people_and_control(a_map *map, int x, int y);
void draw_country_boundary(a_map *map, int x, int y, int dir);
void draw_current_unit(a_map *map);
