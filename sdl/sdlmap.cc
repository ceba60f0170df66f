// The maps of the screen, where their cells lie in the window, and their
// drawing: the frame that walks the rows (or, isometric, the diagonal
// rows) of the rectangle being redrawn, the terrain layers, and the
// overlays and units over them.
//
// Everything is drawn for the display side onto the screen's backing
// surface.  Boxes are worked out in 64-bit window pixels and cut to the
// surface before SDL's 16-bit rectangles see them.
#include "sdl/sdlmap.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/limits.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "sdl/sdlimf.h"
#include "sdl/sdlinit.h"
#include "sdl/sdlmain.h"
#include "sdl/sdlscreen.h"
#include "text/nlang.h"
#include "ui/imf.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

// Grows by a row's whole length in draw_terrain_row, unseen cells included, and by one in
// draw_isometric_cell. Nothing sets it back between frames; free_map_surfaces returns it to zero.
int64_t map_cells_visited = 0;

namespace {

// The longest text written on the map.
constexpr int max_map_text = 255;

// Image sizes at which a unit box becomes a square box for big images.
struct big_box {
    int from, to;
};
// Only the width of a box is looked up, by draw_unit_image when big_unit_images is set: a box 16
// wide becomes 22 by 22. A width that is not listed keeps its box.
constexpr big_box big_boxes[] = {{8, 11}, {16, 22}, {32, 44}, {64, 88}};

// A pixel value belongs to one surface's format, so a colour has to be mapped again for each
// surface it is drawn on and never carried from one to another.
Uint32 map_rgb(SDL_Surface *surface, int r, int g, int b)
{
    return SDL_MapRGB(surface->format, static_cast<Uint8>(r), static_cast<Uint8>(g),
                      static_cast<Uint8>(b));
}

// A filled box, cut to the surface first.
void fill_box(SDL_Surface *surface, int64_t x, int64_t y, int64_t w, int64_t h, Uint32 color)
{
    // The far edges are taken before the near ones are clamped, so a box that starts off the
    // surface is cut and not shifted: x = -5 with w = 20 gives x2 = 15, then x = 0, and 15 pixels
    // are filled.
    int64_t x2 = std::min<int64_t>(x + w, surface->w), y2 = std::min<int64_t>(y + h, surface->h);
    x = std::max<int64_t>(x, 0);
    y = std::max<int64_t>(y, 0);
    // Boxes wholly outside, and boxes of zero or negative size, end here. draw_emblem counts on
    // that when it takes two pixels off a small box.
    if (x2 <= x || y2 <= y)
        return;
    SDL_Rect r;
    r.x = static_cast<Sint16>(x);
    r.y = static_cast<Sint16>(y);
    r.w = static_cast<Uint16>(x2 - x);
    r.h = static_cast<Uint16>(y2 - y);
    SDL_FillRect(surface, &r, color);
}

// Blits the part of an image's surface (all of it when part is null) with
// its top-left corner at (x, y); nothing when it would land wholly off the
// surface.
void blit_at(SDL_Surface *from, SDL_Rect *part, SDL_Surface *to, int64_t x, int64_t y)
{
    if (from == nullptr)
        return;
    int64_t w = part != nullptr ? part->w : from->w, h = part != nullptr ? part->h : from->h;
    // This must be tested on the 64-bit numbers. Once narrowed to Sint16, an x of 65536 would turn
    // into 0 and the picture would show at the left edge.
    if (x + w <= 0 || y + h <= 0 || x >= to->w || y >= to->h)
        return;
    SDL_Rect at;
    at.x = static_cast<Sint16>(x);
    at.y = static_cast<Sint16>(y);
    // SDL reads only the position of the target rectangle and writes the clipped box back into it,
    // which is why a local one is used and its size may be zero.
    at.w = 0;
    at.h = 0;
    SDL_UpperBlit(from, part, to, &at);
}

// The colour a 1x1 image carries, its components the high bytes.
Uint32 image_color(SDL_Surface *surface, const a_image *image)
{
    return map_rgb(surface, image->red >> 8, image->green >> 8, image->blue >> 8);
}

// Null for a map without a screen. draw_map tests this once at the start of a frame, and the row
// and cell functions below then use the surface without asking again.
SDL_Surface *map_surface(a_map *map)
{
    return map->screen != nullptr ? map->screen->surface : nullptr;
}

// Without a terrain layer every cell counts as type 0. The cell itself is not checked here.
int cell_terrain(int x, int y)
{
    return area.terrain != nullptr ? terrain_at(x, y) : 0;
}

// The variant of a cell's picture, always the same for a cell.
int cell_variant(int x, int y)
{
    // x is wrapped first, so a column past the edge gets the same picture as the cell it stands
    // for. Wrapped x = 10 and y = 5 give 125 % 101 = 24. The 64-bit x keeps the squares from
    // overflowing.
    int64_t wx = wrapx(x);
    return static_cast<int>(std::llabs((wx * wx + int64_t{y} * y) % 101));
}

// The image itself, or its variant for the cell when it has subimages.
a_image *variant_of(a_image *image, int variant)
{
    if (image == nullptr || image->subimage_count <= 0 || image->subimages == nullptr)
        return image;
    // The variant is never negative, so the remainder is a valid index for any count: variant 24
    // among 5 subimages picks number 4.
    return image->subimages[variant % image->subimage_count];
}

// Subimage i of an image that has subimages, else null.
a_image *subimage_of(a_image *image, int i)
{
    if (image == nullptr || image->subimage_count <= 0 || image->subimages == nullptr || i < 0
        || i >= image->subimage_count)
        return nullptr;
    return image->subimages[i];
}

a_image_family *terrain_family(int t)
{
    return ui != nullptr && ui->terrain_type_images != nullptr ? ui->terrain_type_images[t]
                                                               : nullptr;
}

// The terrain image for the drawing viewport's cells: the table of the
// power when the cells have its size, else the family's best image.
a_image *terrain_image(a_vp *vp, int t)
{
    // The table's pictures fit only the standard cell size of their power. A viewport with other
    // cell sizes has to search the family for the nearest fit.
    int p = vp->power;
    if (ui != nullptr && ui->terrain_images[p] != nullptr && vp->cell_width == hws[p]
        && vp->cell_height == hhs[p])
        return ui->terrain_images[p][t];
    return best_image(terrain_family(t), vp->cell_width, vp->cell_height);
}

// The table's image of a border or connection type at the power, when it
// is drawn there: powers 4 to 6, an image of that kind with its pieces as
// subimages.
a_image *aux_terrain_pieces(int power, int t, int16_t a_image::*kind)
{
    // The kind is a pointer to the flag in a_image, so draw_borders passes the border flag and
    // draw_connections the connection flag through the same tests.
    if (power < 4 || power > 6 || ui == nullptr || ui->terrain_images[power] == nullptr)
        return nullptr;
    a_image *image = ui->terrain_images[power][t];
    if (image == nullptr || !(image->*kind) || image->subimage_count <= 0
        || image->subimages == nullptr)
        return nullptr;
    return image;
}

// With count_show_all false the viewport's show_all is left out of account and only what the side
// has seen matters, which is how draw_grid_row asks. With no display side, or a side without a
// terrain view, everything counts as seen.
bool seen_for(a_vp *vp, bool count_show_all, int x, int y)
{
    if (count_show_all && vp->show_all)
        return true;
    if (dside == nullptr || dside->see_all || dside->terrain_view == nullptr)
        return true;
    // in_area has to come first, because cell_index is then used to index the view. A cell off the
    // area is unseen.
    return in_area(x, y) && dside->terrain_view[cell_index(x, y)] != 0;
}

// The layer of the display side's view when it keeps one, else the area's.
int view_or_area(int16_t *a_side::*view, int16_t *a_area::*layer, int x, int y)
{
    if (!in_area(x, y))
        return 0;
    // The side's own layer wins even where it differs from the area's; the area's is read only
    // when the side keeps none. With neither, the value is 0.
    if (dside != nullptr && dside->*view != nullptr)
        return (dside->*view)[cell_index(x, y)];
    return area.*layer != nullptr ? (area.*layer)[cell_index(x, y)] : 0;
}

void draw_number(a_map *map, int x, int y, int value)
{
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    int sx, sy;
    xform(map, x, y, &sx, &sy);
    draw_string(map_surface(map), sx, sy, text);
}

// The box of the unit shown for a cell.
void unit_box(a_map *map, int x, int y, int *bx, int *by, int *bw, int *bh)
{
    // Sizes come from scratch_vp, while xform places the cell by map->vp.
    a_vp *vp = map->scratch_vp;
    int sx, sy;
    xform(map, x, y, &sx, &sy);
    int w = vp->unit_width, h = vp->unit_height;
    // Big images take a square as wide as the cell, whatever the unit size of the viewport.
    if (big_unit_images)
        w = h = vp->cell_width;
    // In the isometric view cell_height serves as the width of a cell on the screen and half of
    // cell_width as its depth, so the unit is centred across and stands with its foot on the
    // cell's lower edge. In the flat view it is centred both ways.
    if (vp->isometric) {
        *bx = sx + (vp->cell_height - w) / 2;
        *by = sy + vp->cell_width / 2 - h;
    } else {
        *bx = sx + (vp->cell_width - w) / 2;
        *by = sy + (vp->cell_height - h) / 2;
    }
    *bw = w;
    *bh = h;
}

// The hexagon outlines of a power: the picture's white turns into color.
SDL_Surface *hexagon_surface(int power, SDL_Surface **surfaces, int *failed, int r, int g,
                             int b)
{
    if (ui == nullptr || power < 0 || power >= NUMPOWERS)
        return nullptr;
    // Each power is built once and kept in the caller's array, which owns the surface until
    // free_map_surfaces; callers must not free it. The failed flag keeps a power that could not be
    // made from being tried again for every cell.
    if (surfaces[power] != nullptr || failed[power])
        return surfaces[power];
    a_image *image = best_image(hexagon_w1, hws[power], hhs[power]);
    SDL_Surface *picture = image_surface(image);
    // The size must match exactly, since hex_face_rect cuts the sides out by the same tables. A
    // nearest fit would give misplaced pieces.
    if (image == nullptr || image->width != hws[power] || image->height != hhs[power]
        || picture == nullptr) {
        failed[power] = 1;
        return nullptr;
    }
    SDL_Surface *keyed = SDL_CreateRGBSurface(SDL_SWSURFACE, image->width, image->height, 32,
                                              0xFF0000, 0xFF00, 0xFF, 0);
    SDL_Surface *result = SDL_CreateRGBSurface(SDL_SWSURFACE, image->width, image->height, 32,
                                               0xFF0000, 0xFF00, 0xFF, 0);
    if (keyed == nullptr || result == nullptr) {
        if (keyed != nullptr)
            SDL_FreeSurface(keyed);
        if (result != nullptr)
            SDL_FreeSurface(result);
        failed[power] = 1;
        return nullptr;
    }
    // Magenta marks what is to stay transparent. The picture goes over it, then white is made the
    // key, so that copying onto a surface filled with the wanted colour lets that colour through
    // wherever the picture was white.
    SDL_FillRect(keyed, nullptr, map_rgb(keyed, 255, 0, 255));
    SDL_UpperBlit(picture, nullptr, keyed, nullptr);
    // The key is set only after the picture is in, and works when keyed is the source of the next
    // blit.
    SDL_SetColorKey(keyed, SDL_SRCCOLORKEY, map_rgb(keyed, 255, 255, 255));
    SDL_FillRect(result, nullptr, map_rgb(result, r, g, b));
    SDL_UpperBlit(keyed, nullptr, result, nullptr);
    // What is still magenta is now keyed out, so the outline colour itself must not be magenta.
    SDL_SetColorKey(result, SDL_SRCCOLORKEY | SDL_RLEACCEL, map_rgb(result, 255, 0, 255));
    SDL_FreeSurface(keyed);
    surfaces[power] = result;
    return result;
}

// Blits the side of the hexagon in direction dir from an outline surface
// onto the cell's box.
void draw_hex_face(a_map *map, SDL_Surface *outline, int x, int y, int dir)
{
    // The same offset is used inside the outline and on the screen, so the sides of a cell drawn
    // one by one fit together as they do in the whole picture.
    int rx, ry, rw, rh;
    hex_face_rect(dir, map->scratch_vp->power, &rx, &ry, &rw, &rh);
    if (rw <= 0 || rh <= 0)
        return;
    SDL_Rect part;
    part.x = static_cast<Sint16>(rx);
    part.y = static_cast<Sint16>(ry);
    part.w = static_cast<Uint16>(rw);
    part.h = static_cast<Uint16>(rh);
    int sx, sy;
    xform(map, x, y, &sx, &sy);
    blit_at(outline, &part, map_surface(map), int64_t{sx} + rx, int64_t{sy} + ry);
}

// Winds are worked out and not drawn: the direction and force class of a
// cell, and the box a wind picture would take.
void work_out_wind(a_map *map, int x, int y)
{
    // A side with its own wind view gets that view, with 0 off the area. A designer, or a side
    // without one, gets the area's winds.
    int raw;
    if (dside != nullptr && dside->wind_view != nullptr && !dside->designer)
        raw = in_area(x, y) ? dside->wind_view[cell_index(x, y)] : 0;
    else
        raw = area.winds != nullptr ? raw_wind_at(x, y) : 0;
    int dir = wind_dir(raw), force = wind_force(raw);
    if (force < 0) {
        if (DebugG)
            debugg_printf("negative wind force %d, substituting 0", force);
        force = 0;
    }
    // Every wind is the same force when the two extremes are equal.
    int64_t range = int64_t{maxwindforce} - minwindforce;
    // Forces fall into five classes, 0 to 4. With forces from 0 to 10, a force of 5 gives 25 / 10
    // = 2, while 10 gives 5 and is cut to 4, so the strongest wind does not make a class of its
    // own.
    int64_t wclass = range != 0 ? std::min<int64_t>((int64_t{force} - minwindforce) * 5 / range, 4)
                                : 0;
    // The lowest class has no direction.
    if (wclass == 0)
        dir = 0;
    int sx, sy;
    xform(map, x, y, &sx, &sy);
    // The box is 16 pixels square about the middle of the cell, hence the 8 taken off each way.
    int bx = sx + map->scratch_vp->cell_width / 2 - 8, by = sy + map->scratch_vp->cell_height / 2 - 8;
    (void)dir;
    (void)bx;
    (void)by;
}

// Feature boundaries are worked out and not drawn: the sides of a seen
// cell toward seen neighbours of another feature, apart for the feature a
// designer works on.
void work_out_feature_boundaries(a_map *map, int x, int y)
{
    if (bwid[map->scratch_vp->power] <= 0 || !seen_for(map->scratch_vp, true, x, y))
        return;
    int f = raw_feature_at(x, y);
    if (f == 0)
        return;
    // Bit d stands for the side in direction d. Sides toward the same feature, an unseen cell or
    // the outside of the area are in neither mask.
    int sides = 0, current_sides = 0;
    for (int d = 0; d < NUMDIRS; ++d) {
        int nx, ny;
        if (!point_in_dir(x, y, d, &nx, &ny) || !seen_for(map->scratch_vp, true, nx, ny))
            continue;
        int f2 = raw_feature_at(nx, ny);
        if (f2 == f)
            continue;
        if (ui != nullptr && ui->current_feature != 0
            && (f == ui->current_feature || f2 == ui->current_feature))
            current_sides |= 1 << d;
        else
            sides |= 1 << d;
    }
    (void)sides;
    (void)current_sides;
}

// The sides of a cell that carry border or connection type t, turned by
// the isometric view's direction; worked out and not drawn.
int turned_aux_sides(int x, int y, int t, int direction)
{
    int bits = aux_terrain_at(x, y, t) & 0x3F;
    // Adding NUMDIRS before the second remainder brings a negative direction into 0 to 5 as well.
    int turn = ((direction % NUMDIRS) + NUMDIRS) % NUMDIRS;
    // This rotates six bits: sides 0 and 5 (33) turned by one give 66 | 1 = 67, cut to 3, which is
    // sides 0 and 1. With a turn of 0 the right shift by six leaves nothing, and the bits stay as
    // they are.
    return ((bits << turn) | (bits >> (NUMDIRS - turn))) & 0x3F;
}

void draw_view_outline(a_map *map)
{
    // The view outlined is that of the screen's main map, drawn onto this one, which draw_map asks
    // for when the map's kind is not 0.
    a_map *main = map->screen != nullptr ? map->screen->map : nullptr;
    SDL_Surface *surface = map_surface(map);
    if (main == nullptr || surface == nullptr)
        return;
    a_vp *vp = map->vp, *mvp = main->vp;
    int cx[4], cy[4];
    // The main window does not cover an upright rectangle of cells when it is isometric, so each
    // of its corners is traced to the nearest cell and that cell is placed on this map.
    if (main->scratch_vp->isometric) {
        const int px[4] = {0, mvp->pixel_width, mvp->pixel_width, 0};
        const int py[4] = {0, 0, mvp->pixel_height, mvp->pixel_height};
        for (int i = 0; i < 4; ++i) {
            int x, y;
            nearest_cell(mvp, px[i], py[i], &x, &y, nullptr, nullptr);
            xform_cell(vp, x, y, &cx[i], &cy[i]);
        }
    } else {
        int x, y, w, h;
        scale_vp(vp, mvp, &x, &y, &w, &h);
        // The corners go round in order, top left, top right, bottom right, bottom left, as the
        // line loop below joins each to the next and the last to the first.
        cx[0] = cx[3] = x;
        cx[1] = cx[2] = x + w;
        cy[0] = cy[1] = y;
        cy[2] = cy[3] = y + h;
    }
    for (int i = 0; i < 4; ++i) {
        // Corners are held inside this map's own viewport before its origin is added. An outline
        // that reaches past the map therefore runs along its edge and does not cross into what
        // lies beside it.
        cx[i] = std::clamp(cx[i], 0, static_cast<int>(vp->pixel_width)) + map->x;
        cy[i] = std::clamp(cy[i], 0, static_cast<int>(vp->pixel_height)) + map->y;
    }
    Uint32 black = map_rgb(surface, 0, 0, 0);
    for (int i = 0; i < 4; ++i)
        draw_line(surface, cx[i], cy[i], cx[(i + 1) % 4], cy[(i + 1) % 4], black);
}

// Layers go down in passes over the same rows: terrain, then grid, then borders and connections,
// then overlays with units, and the current unit last. Each pass covers what earlier ones drew, so
// their order decides what stays visible.
void draw_map_flat(a_map *map)
{
    a_vp *vp = map->scratch_vp;
    const int H = area.height;
    // A negative focus draws a warning and is moved to cell (2, 2), on scratch_vp only; the frame
    // still goes on.
    if (vp->focus_x < 0 || vp->focus_y < 0) {
        run_warning("doing a nasty hack");
        vp->focus_x = 2;
        vp->focus_y = 2;
    }
    const int cw = vp->cell_width, rs = vp->row_step, p = vp->power;
    // Rows count upward from the bottom of the world, so y1 is the lowest row in the window and y2
    // the highest. With total height 1000, window height 400, scroll 300 and row step 20, y1 = 300
    // / 20 - 1 = 14 and y2 = 700 / 20 = 35.
    int y1 = (vp->total_height - vp->pixel_height - vp->scroll_y) / rs - 1;
    int y2 = (vp->total_height - vp->scroll_y) / rs;
    y1 = std::clamp(y1, 0, H - 1);
    y2 = std::clamp(y2, 0, H - 1);
    // Each row lies half a cell further right than the one below it, and that shift is taken out
    // to find the first column. With scroll 640, cells 32 wide and y1 = 3, x0 = (640 - 64) / 32 =
    // 18. compute_x1_len then fits it to each row.
    int x0 = (vp->scroll_x - cw * (y1 + 1) / 2) / cw;
    int x1, len;
    if (vp->draw_terrain) {
        for (int y = y2; y >= y1; --y) {
            if (!compute_x1_len(vp, x0, y1, y, &x1, &len))
                continue;
            draw_terrain_row(map, x1, y, len);
            if (p >= 4 && p <= 6)
                draw_transitions_row(map, x1, y, len);
        }
        // The grid waits until the terrain of every row is down, so that a later row's pictures
        // cannot cover lines already drawn.
        if (p >= 4 && p <= 6 && vp->draw_grid)
            for (int y = y2; y >= y1; --y)
                if (compute_x1_len(vp, x0, y1, y, &x1, &len))
                    draw_grid_row(map, x1, y, len);
        if (area.aux_terrain != nullptr) {
            for (int t = 0; t < numttypes; ++t) {
                if (!aux_terrain_defined(t))
                    continue;
                // Subtype 1 is drawn along the sides of cells and subtype 2 as connections within
                // them. A width of zero in bwid or cwid turns the kind off at that power.
                if (ttypes[t].subtype == 1 && bwid[p] > 0)
                    draw_borders(map, x0, y2, y1, t);
                else if (ttypes[t].subtype == 2 && cwid[p] > 0)
                    draw_connections(map, x0, y2, y1, t);
            }
        }
    }
    for (int y = y2; y >= y1; --y)
        if (compute_x1_len(vp, x0, y1, y, &x1, &len))
            draw_overlays(map, x1, y, len);
    a_screen *screen = map->screen;
    // The id saved with the pointer has to match still, so a record that no longer holds the
    // chosen unit is not marked as current.
    if (screen != nullptr && screen->curunit != nullptr
        && screen->curunit->id == screen->curunit_id)
        draw_current_unit(map);
}

void draw_map_isometric(a_map *map)
{
    a_vp *vp = map->scratch_vp;
    const int W = area.width;
    const int v = ((vp->view_direction % NUMDIRS) + NUMDIRS) % NUMDIRS;
    const int d1 = (v + 1) % NUMDIRS, d2 = (v + 2) % NUMDIRS;
    // One step along a diagonal row is two neighbouring directions added together, which lands on
    // the next cell straight across the screen.
    const int stepx = dirx[d1] + dirx[d2], stepy = diry[d1] + diry[d2];
    // A cell is half of cell_width deep on the screen and alternate rows lie half of that apart,
    // so there are four rows to each cell_width of height, with eight to spare. A window 400 high
    // with cell_width 40 gets 10 * 4 + 8 = 48 rows.
    int64_t rows = int64_t{vp->pixel_height / vp->cell_width} * 4 + 8;
    int64_t columns = vp->pixel_width / vp->row_step + 2;
    int x, y;
    // The walk starts at the cell nearest the window's top left corner, moved one step away from
    // the viewer so that the upper edge is covered.
    nearest_cell(vp, 0, 0, &x, &y, nullptr, nullptr);
    x += dirx[v];
    y += diry[v];
    switch (v) {
    // Two rows together move y by one, so moving the start by half the area's width needs W more
    // rows to come back. With W = 60, y goes up 30 and 60 rows are added. Direction 3 mirrors this
    // downward.
    case 0:
        y += W / 2;
        rows += W;
        break;
    case 1:
    case 4:
        rows += W;
        break;
    case 2:
    // The start is moved one more cell back, and the extra column makes up for it at the far end
    // of the row.
    case 5: {
        int back = (v + 5) % NUMDIRS;
        x += dirx[back];
        y += diry[back];
        columns += 1;
        break;
    }
    case 3:
        y -= W / 2;
        rows += W;
        break;
    default:
        break;
    }
    for (int64_t row = 0; row < rows; ++row) {
        int cx = x, cy = y;
        for (int64_t col = 0; col < columns; ++col) {
            // Cells off the area are stepped over without ending the row, since a diagonal row may
            // enter the area further along.
            if (in_area(cx, cy)) {
                // Each cell is finished with its overlays and units before the next, and rows run
                // from far to near, so nearer terrain covers what stands behind it.
                draw_isometric_cell(map, cx, cy);
                draw_overlays(map, cx, cy, 1);
            }
            cx += stepx;
            cy += stepy;
        }
        // Even rows step in direction v + 4 and odd rows in v + 2. Together they make one step
        // opposite to the view direction, so the walk zigzags down the screen without drifting
        // sideways.
        int next = (row % 2 == 0) ? (v + 4) % NUMDIRS : (v + 2) % NUMDIRS;
        x += dirx[next];
        y += diry[next];
    }
}

}  // namespace

// The map owns both viewports. Positions are worked out from vp, but the drawing reads its flags
// and sizes from scratch_vp, so a flag set on vp shows only once scratch_vp carries it too.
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

// Accepts null. The viewports go with the map; the screen it points to and the outline surfaces
// kept in ui are left alone.
void free_map(a_map *map)
{
    if (map == nullptr)
        return;
    free_vp(map->vp);
    free_vp(map->scratch_vp);
    free(map);
}

// Where things are
// ----------------

void xform(a_map *map, int x, int y, int *sxp, int *syp)
{
    // The viewport gives a place within the map, and the map's origin turns it into window pixels.
    // Code that draws on the surface needs the second.
    xform_cell(map->vp, x, y, sxp, syp);
    *sxp += map->x;
    *syp += map->y;
}

void xform_unit_on_map(a_map *map, a_unit *unit, int *sxp, int *syp, int *swp, int *shp)
{
    xform_unit(map->vp, unit, sxp, syp, swp, shp);
    *sxp += map->x;
    *syp += map->y;
}

void xform_unit_view_on_map(a_map *map, a_unit_view *view, int *sxp, int *syp, int *swp,
                            int *shp)
{
    xform_unit_view(dside, map->vp, view, sxp, syp, swp, shp);
    *sxp += map->x;
    *syp += map->y;
}

void xform_occupant_on_map(a_map *map, a_unit *transport, a_unit *unit, int tx, int ty,
                           int tw, int th, int *sxp, int *syp, int *swp, int *shp)
{
    // No origin is added, because the transport's box comes in as window pixels already and the
    // occupant is placed inside it. Adding it here would count it twice.
    xform_occupant(map->vp, transport, unit, tx, ty, tw, th, sxp, syp, swp, shp);
}

void xform_occupant_view_on_map(a_map *map, a_unit_view *tview, a_unit_view *view, int tx,
                                int ty, int tw, int th, int *sxp, int *syp, int *swp,
                                int *shp)
{
    xform_occupant_view(map->vp, tview, view, tx, ty, tw, th, sxp, syp, swp, shp);
}

// Keeping a cell in view
// ----------------------

void recenter(a_map *map, int x, int y)
{
    if (map == nullptr)
        return;
    a_vp *vp = map->vp;
    // The scroll is compared before and after, so a focus that leaves the view where it was, as
    // can happen at the edge of the world, costs no redraw. A map without a screen is still
    // scrolled.
    int old_x = vp->scroll_x, old_y = vp->scroll_y;
    set_view_focus(vp, x, y);
    center_on_focus(vp);
    if ((vp->scroll_x != old_x || vp->scroll_y != old_y) && map->screen != nullptr)
        redraw_screen(map->screen);
}

void put_on_screen(a_map *map, int x, int y)
{
    // Cell (0, 0) is taken to mean no place at all. A null map stands for the map of sscreen, and
    // a cell already in the middle of the view leaves it unmoved.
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

// The frame
// ---------

void draw_map(a_map *map)
{
    // The frame functions rely on this test: they clamp rows to the height less one, which needs
    // an area with at least one row, and they draw without checking the surface.
    if (map == nullptr || map_surface(map) == nullptr || area.width <= 0 || area.height <= 0)
        return;
    if (map->scratch_vp->isometric)
        draw_map_isometric(map);
    else
        draw_map_flat(map);
    if (map->kind != 0)
        draw_view_outline(map);
}

int map_cell_seen(a_vp *vp, int x, int y)
{
    return seen_for(vp, true, x, y) ? 1 : 0;
}

// Returns how a cell is to be drawn: 0 not at all, 1 as plain colour at powers 0 to 2, 3 with
// pictures. Unseen cells also report terrain 0, so draw_terrain_row can pass over a stretch of
// them as one run. A designer gets the unseen cells too.
int terrain_shading_at(a_map *map, int x, int y, int *terrain)
{
    a_vp *vp = map->scratch_vp;
    if (!seen_for(vp, true, x, y) && (dside == nullptr || !dside->designer)) {
        *terrain = 0;
        return 0;
    }
    *terrain = cell_terrain(x, y);
    return vp->power < 3 ? 1 : 3;
}

void hex_face_rect(int dir, int power, int *xp, int *yp, int *wp, int *hp)
{
    // Clamped so that the three tables are never read out of range.
    power = std::clamp(power, 0, NUMPOWERS - 1);
    const int c = hws[power], e = hhs[power], d = hcs[power];
    // The cell's box is split into halves, directions 0 to 2 in the right one, and into three
    // bands of height e - d, 2d - e and e - d, which add up to e. With e = 44 and d = 34 they are
    // 10, 24 and 10.
    const bool east = dir >= 0 && dir <= 2;
    *xp = east ? c / 2 : 0;
    *wp = c / 2;
    switch (dir) {
    case 0:
    case 5:
        *yp = 0;
        *hp = e - d;
        break;
    case 1:
    case 4:
        *yp = e - d;
        *hp = 2 * d - e;
        break;
    case 2:
    case 3:
        *yp = d;
        *hp = e - d;
        break;
    // Any other direction gives an empty box, which draw_hex_face drops.
    default:
        *xp = *yp = *wp = *hp = 0;
        break;
    }
}

SDL_Surface *get_grid_surface(int power)
{
    if (ui == nullptr)
        return nullptr;
    return hexagon_surface(power, ui->grid_surfaces, ui->grid_surface_failed, 0, 0, 0);
}

SDL_Surface *get_country_boundary_surface(int power)
{
    if (ui == nullptr)
        return nullptr;
    return hexagon_surface(power, ui->boundary_surfaces, ui->boundary_surface_failed, 255, 0, 0);
}

void free_map_surfaces()
{
    map_cells_visited = 0;
    if (ui == nullptr)
        return;
    for (int p = 0; p < NUMPOWERS; ++p) {
        if (ui->grid_surfaces[p] != nullptr)
            SDL_FreeSurface(ui->grid_surfaces[p]);
        if (ui->boundary_surfaces[p] != nullptr)
            SDL_FreeSurface(ui->boundary_surfaces[p]);
        // The pointers must be cleared, or hexagon_surface would go on handing out freed surfaces.
        // Clearing the flags lets a power that failed be tried again.
        ui->grid_surfaces[p] = ui->boundary_surfaces[p] = nullptr;
        ui->grid_surface_failed[p] = ui->boundary_surface_failed[p] = 0;
    }
}

// Terrain layers
// --------------

void draw_terrain_row(a_map *map, int x1, int y, int len)
{
    a_vp *vp = map->scratch_vp;
    SDL_Surface *surface = map_surface(map);
    const int cw = vp->cell_width, ch = vp->cell_height;
    // A run of one terrain is a single filled box in mode 1, n cells wide, and a picture for each
    // cell otherwise. Mode 0 leaves the cells untouched.
    auto draw_run = [&](int xs, int n, int mode, int t) {
        if (mode == 0)
            return;
        int sx, sy;
        xform(map, xs, y, &sx, &sy);
        if (mode == 1) {
            a_image *color = ui != nullptr && ui->terrain_color_images != nullptr
                                 ? ui->terrain_color_images[t]
                                 : nullptr;
            if (color != nullptr)
                fill_box(surface, sx, sy, int64_t{n} * cw, ch, image_color(surface, color));
            return;
        }
        a_image *image = terrain_image(vp, t);
        if (image == nullptr)
            return;
        for (int x = xs; x < xs + n; ++x) {
            if (x != xs)
                xform(map, x, y, &sx, &sy);
            blit_at(image_surface(variant_of(image, cell_variant(x, y))), nullptr, surface, sx, sy);
        }
    };
    map_cells_visited += len;
    int run_x = x1, run_t;
    int run_mode = terrain_shading_at(map, x1, y, &run_t);
    // The loop goes one cell past the end so that the last run is drawn too. For terrains 5, 5, 7
    // from x = 10, the change at 12 draws two cells from 10, and the end at 13 draws one from 12.
    // A run is also broken at the area's width, so no box spans that column.
    for (int x = x1 + 1; x <= x1 + len; ++x) {
        int t = 0, mode = 0;
        if (x < x1 + len)
            mode = terrain_shading_at(map, x, y, &t);
        if (x == x1 + len || x == area.width || mode != run_mode || t != run_t) {
            draw_run(run_x, x - run_x, run_mode, run_t);
            run_x = x;
            run_mode = mode;
            run_t = t;
        }
    }
}

void draw_isometric_cell(a_map *map, int x, int y)
{
    a_vp *vp = map->scratch_vp;
    int t;
    ++map_cells_visited;
    if (terrain_shading_at(map, x, y, &t) == 0)
        return;
    // Isometric pictures have a size of their own, worked out from the cell. The lift raises the
    // picture above the cell's box when it is placed.
    const an_iso_terrain_size size = iso_terrain_size(vp->cell_width, vp->cell_height);
    a_image *image = best_image(terrain_family(t), size.width, size.height);
    int sx, sy;
    xform(map, x, y, &sx, &sy);
    blit_at(image_surface(variant_of(image, cell_variant(x, y))), nullptr, map_surface(map), sx,
            int64_t{sy} - size.lift);
    if (area.aux_terrain == nullptr)
        return;
    const int p = vp->power;
    for (int t2 = 0; t2 < numttypes; ++t2) {
        if (!aux_terrain_defined(t2))
            continue;
        if ((ttypes[t2].subtype == 1 && bwid[p] > 0) || (ttypes[t2].subtype == 2 && cwid[p] > 0))
            (void)turned_aux_sides(x, y, t2, vp->view_direction);
    }
}

void draw_transitions_row(a_map *map, int x1, int y, int len)
{
    a_vp *vp = map->scratch_vp;
    a_image *transition = best_image(generic_transition, vp->cell_width, vp->cell_height);
    if (transition == nullptr)
        return;
    for (int x = x1; x < x1 + len; ++x) {
        int t;
        if (x == area.width || terrain_shading_at(map, x, y, &t) == 0)
            continue;
        // The variant chooses one of four groups of four pieces and the kind one within the group:
        // variant 25 and kind 2 give 1 * 4 + 2 = 6.
        int v = cell_variant(x, y);
        for (int d = 0; d < NUMDIRS; ++d) {
            int sx, sy, w, h, kind;
            if (!compute_transition(dside, vp, x, y, d, &sx, &sy, &w, &h, &kind))
                continue;
            // The piece and the neighbour's picture a transition would
            // blend; transitions are not drawn.
            a_image *piece = subimage_of(transition, (v % 4) * 4 + kind);
            int nx, ny;
            point_in_dir(x, y, d, &nx, &ny);
            a_image *neighbour = variant_of(terrain_image(vp, cell_terrain(nx, ny)),
                                            cell_variant(nx, ny));
            (void)piece;
            (void)neighbour;
        }
    }
}

void draw_grid_row(a_map *map, int x1, int y, int len)
{
    a_vp *vp = map->scratch_vp;
    // show_all does not count here, so lines appear only between cells the side has really seen,
    // or everywhere for a side that sees all.
    const bool see_all = dside != nullptr && dside->see_all;
    for (int x = x1; x < x1 + len; ++x) {
        if (x == area.width)
            continue;
        if (!see_all && !seen_for(vp, false, x, y))
            continue;
        // Three of the six directions are enough, because the other three sides are drawn by the
        // neighbours that share them. Drawing all six would draw every shared line twice.
        for (int d = 3; d <= 5; ++d) {
            int nx, ny;
            if (!point_in_dir(x, y, d, &nx, &ny))
                continue;
            if (!see_all && !seen_for(vp, false, nx, ny))
                continue;
            SDL_Surface *grid = get_grid_surface(vp->power);
            // The outline depends only on the power, so if it is missing for one cell it is
            // missing for the whole row.
            if (grid == nullptr)
                return;
            draw_hex_face(map, grid, x, y, d);
        }
    }
}

void draw_borders(a_map *map, int x0, int y2, int y1, int t)
{
    a_vp *vp = map->scratch_vp;
    const int p = vp->power;
    a_image *image = aux_terrain_pieces(p, t, &a_image::border);
    if (image == nullptr)
        return;
    SDL_Surface *surface = map_surface(map);
    const int hs = halfsides[p], cw = vp->cell_width;
    // A border shows when the cell carries it on side d and either everything is shown or the side
    // has seen that border.
    auto has = [&](int x, int y, int d) {
        return (aux_terrain_at(x, y, t) & (1 << d)) != 0
               && (vp->show_all || seen_border(dside, x, y, d));
    };
    for (int y = y2; y >= y1; --y) {
        int x1, len;
        if (!compute_x1_len(vp, x0, y1, y, &x1, &len))
            continue;
        for (int x = x1; x < x1 + len; ++x) {
            int sx, sy, nx, ny;
            xform(map, x, y, &sx, &sy);
            // These are the three borders that meet at the cell's top corner: the neighbour's side
            // 4 and the cell's own sides 0 and 5. They pick pieces 5 to 7, or 12 to 15 when side 5
            // is among them. Sides 0 and 5 give f = 6 and piece 12 + 2 = 14, drawn half a side
            // higher than the cell.
            int f = 0;
            if (point_in_dir(x, y, 0, &nx, &ny) && has(nx, ny, 4))
                f |= 1;
            if (has(x, y, 0))
                f |= 2;
            if (has(x, y, 5))
                f |= 4;
            if (f != 0)
                blit_at(image_surface(subimage_of(image, ((f & 4) ? 12 : 4) + (f & 3))), nullptr,
                        surface, sx, int64_t{sy} - hs);
            // The same for the upper left corner, where the cell's sides 4 and 5 meet side 0 of
            // the neighbour in direction 4. These pieces are numbers 1 to 3 and 8 to 11: sides 4
            // and 5 alone give piece 3. The picture is moved half a cell to the left as well.
            int g = 0;
            if (has(x, y, 4))
                g |= 1;
            if (has(x, y, 5))
                g |= 2;
            if (point_in_dir(x, y, 4, &nx, &ny) && has(nx, ny, 0))
                g |= 4;
            if (g != 0)
                blit_at(image_surface(subimage_of(image, ((g & 4) ? 8 : 0) + (g & 3))), nullptr,
                        surface, int64_t{sx} - cw / 2, int64_t{sy} - hs);
        }
    }
}

void draw_connections(a_map *map, int x0, int y2, int y1, int t)
{
    a_vp *vp = map->scratch_vp;
    a_image *image = aux_terrain_pieces(vp->power, t, &a_image::connection);
    if (image == nullptr)
        return;
    SDL_Surface *surface = map_surface(map);
    for (int y = y2; y >= y1; --y) {
        int x1, len;
        if (!compute_x1_len(vp, x0, y1, y, &x1, &len))
            continue;
        for (int x = x1; x < x1 + len; ++x) {
            // A connection is also left out where its type may not be drawn over the cell's own
            // terrain.
            if (!seen_for(vp, true, x, y) || !tt_drawable(t, cell_terrain(x, y)))
                continue;
            // The six side bits are themselves the number of the piece, so sides 0 and 3 give 1 +
            // 8 = 9. Zero means no connection here, and number 0 is never drawn.
            int b = aux_terrain_at(x, y, t) & 0x3F;
            if (b == 0)
                continue;
            int sx, sy;
            xform(map, x, y, &sx, &sy);
            blit_at(image_surface(subimage_of(image, b)), nullptr, surface, sx, sy);
        }
    }
}

// Overlays and units
// ------------------

void draw_overlays(a_map *map, int x, int y, int len)
{
    a_vp *vp = map->scratch_vp;
    const int cw = vp->cell_width;
    if (area.clouds != nullptr && vp->draw_clouds)
        for (int i = x; i < x + len; ++i)
            if (seen_for(vp, true, i, y))
                draw_number(map, i, y, view_or_area(&a_side::cloud_view, &a_area::clouds, i, y));
    if (area.temperatures != nullptr && vp->draw_temperature && cw > 10)
        for (int i = x; i < x + len; ++i)
            if (seen_for(vp, true, i, y) && draw_temperature_here(dside, i, y))
                draw_number(map, i, y,
                            view_or_area(&a_side::temperature_view, &a_area::temperatures, i, y));
    if (area.winds != nullptr && vp->draw_winds && cw > 10)
        for (int i = x; i < x + len; ++i)
            work_out_wind(map, i, y);
    // The weather above covers every cell given; what follows is only for cells inside the area's
    // edge. The first and last rows have none, and elsewhere at most one cell is taken off each
    // end.
    if (y == 0 || y == area.height - 1)
        return;
    if (len > 0 && !inside_area(x + len - 1, y))
        --len;
    if (len > 0 && !inside_area(x, y)) {
        ++x;
        --len;
    }
    if (len <= 0)
        return;
    if (area.features != nullptr && vp->draw_feature_boundaries)
        for (int i = x; i < x + len; ++i)
            work_out_feature_boundaries(map, i, y);
    if (area.features != nullptr && vp->draw_feature_names && ui != nullptr
        && ui->legends != nullptr) {
        // Legends and features are counted apart, and the smaller number keeps the index within
        // both.
        int n = std::min<int64_t>(numfeatures, ui->numlegends);
        // Only the row is compared, so a legend is drawn with its row whichever cells of it the
        // call covers.
        for (int i = 0; i < n; ++i)
            if (ui->legends[i].oy == y)
                draw_feature_name(map, i);
    }
    if (cw > 7
        && ((area.people_sides != nullptr && vp->draw_people)
            || (area.control_sides != nullptr && vp->draw_control)))
        for (int i = x; i < x + len; ++i)
            draw_people_and_control(map, i, y);
    // Units come last, on top of the emblems, boundaries and names.
    for (int i = x; i < x + len; ++i)
        draw_units_at(map, i, y);
}

void draw_feature_name(a_map *map, int legend)
{
    a_vp *vp = map->scratch_vp;
    const a_legend &l = ui->legends[legend];
    // Feature numbers start at 1 and legends at 0, so legend 0 names feature 1.
    a_feature *feature = find_feature(legend + 1);
    if (feature == nullptr)
        return;
    char text[max_map_text + 1];
    const char *desc = feature_desc(feature, text, sizeof text);
    if (desc == nullptr || desc[0] == '\0')
        return;
    int sx, sy;
    xform(map, l.ox, l.oy, &sx, &sy);
    // The name spans dx + 1 cells, and b is twice the x of its middle. With cells 20 wide, dx = 4
    // and sx = 10, the span is 100, b is 120 and the text goes to x = 60. A name whose end, nine
    // tenths of a span further on, is still left of 0 is skipped.
    int64_t span = int64_t{vp->cell_width} * (int64_t{l.dx} + 1);
    int64_t b = span + 2 * int64_t{sx};
    if (2 * (span * 9 / 10) + b < 0)
        return;
    draw_string(map_surface(map), static_cast<int>(std::clamp<int64_t>(b / 2, INT32_MIN, INT32_MAX)),
                sy + vp->cell_height / 2, desc);
}

void draw_people_and_control(a_map *map, int x, int y)
{
    a_vp *vp = map->scratch_vp;
    if (!seen_for(vp, true, x, y))
        return;
    const bool people = vp->draw_people, control = vp->draw_control;
    // A layer the area lacks reads as no side everywhere, so it never makes a boundary or an
    // emblem.
    const int P = area.people_sides != nullptr ? people_side_at(x, y) : NOSIDE_CELL;
    const int C = area.control_sides != nullptr ? control_side_at(x, y) : NOSIDE_CELL;
    bool edge = false;
    for (int d = 0; d < NUMDIRS; ++d) {
        int nx, ny;
        if (!point_in_dir(x, y, d, &nx, &ny))
            continue;
        // Next to the unknown or the outer edge the cell counts as an edge and gets its emblem,
        // but no boundary line is drawn there.
        if (!inside_area(nx, ny) || !seen_for(vp, true, nx, ny)) {
            edge = true;
            continue;
        }
        int P2 = area.people_sides != nullptr ? people_side_at(nx, ny) : NOSIDE_CELL;
        int C2 = area.control_sides != nullptr ? control_side_at(nx, ny) : NOSIDE_CELL;
        if ((control && C != C2) || (people && P != P2)) {
            draw_country_boundary(map, x, y, d);
            edge = true;
        }
    }
    // A cell whose neighbours all match it is left bare, so emblems run only along the rim of a
    // country.
    if (!edge)
        return;
    int sx, sy;
    xform(map, x, y, &sx, &sy);
    int w0 = vp->isometric ? vp->cell_height : vp->cell_width;
    int h0 = vp->isometric ? vp->cell_width / 2 : vp->cell_height;
    // An emblem is half the cell, at least 8 pixels but no larger than the cell: 40 gives 20, 12
    // gives 8 and 6 gives 6.
    int ew = std::max(w0 / 2, 8), eh = std::max(h0 / 2, 8);
    if (w0 < ew)
        ew = w0;
    if (h0 < eh)
        eh = h0;
    int ex = sx + w0 / 2 - ew / 2, ey = sy + h0 / 2 - eh / 2;
    if (people && P != NOSIDE_CELL) {
        // When the two sides differ their emblems move apart by a quarter of their size, people
        // down and right, control up and left. Control is drawn second and lies on top where they
        // overlap.
        bool moved = control && C != P;
        draw_emblem(map, ex + (moved ? ew / 4 : 0), ey + (moved ? eh / 4 : 0), ew, eh, P);
    }
    if (control && C != NOSIDE_CELL) {
        bool moved = people && P != C;
        draw_emblem(map, ex - (moved ? ew / 4 : 0), ey - (moved ? eh / 4 : 0), ew, eh, C);
    }
}

void draw_country_boundary(a_map *map, int x, int y, int dir)
{
    a_vp *vp = map->scratch_vp;
    // Boundaries belong to the flat view only, and a zero width in bwid turns them off at that
    // power.
    if (bwid[vp->power] == 0 || vp->isometric)
        return;
    SDL_Surface *outline = get_country_boundary_surface(vp->power);
    if (outline != nullptr)
        draw_hex_face(map, outline, x, y, dir);
}

namespace {

// What is drawn of a unit or a view with its occupants; the walk below
// serves both.
struct unit_ops {
    static a_unit *first_occupant(a_unit *u) { return u->occupant; }
    static a_unit *next(a_unit *u) { return u->nexthere; }
    static int type(a_unit *u) { return u->type; }
    static const char *name(a_unit *u) { return u->name; }
    static int size(a_unit *u) { return u->size; }
    // An occupant on the same side as its transport gives -1, for which draw_unit_image draws no
    // emblem. Only a passenger of another side is marked again.
    static int side_number_shown(a_unit *u)
    {
        return u->transport != nullptr && u->transport->side == u->side ? -1
                                                                        : side_number(u->side);
    }
    static void occupant_box(a_map *map, a_unit *t, a_unit *u, int tx, int ty, int tw, int th,
                             int *sx, int *sy, int *sw, int *sh)
    {
        xform_occupant_on_map(map, t, u, tx, ty, tw, th, sx, sy, sw, sh);
    }
};

// The same set of names as unit_ops, so the templates below can walk views too. A view holds its
// side as a number, so sides are compared by number here.
struct view_ops {
    static a_unit_view *first_occupant(a_unit_view *v) { return v->occupant; }
    static a_unit_view *next(a_unit_view *v) { return v->nexthere; }
    static int type(a_unit_view *v) { return v->type; }
    static const char *name(a_unit_view *v) { return v->name; }
    static int size(a_unit_view *v) { return v->size; }
    static int side_number_shown(a_unit_view *v)
    {
        return v->transport != nullptr && v->transport->siden == v->siden ? -1 : v->siden;
    }
    static void occupant_box(a_map *map, a_unit_view *t, a_unit_view *v, int tx, int ty,
                             int tw, int th, int *sx, int *sy, int *sw, int *sh)
    {
        xform_occupant_view_on_map(map, t, v, tx, ty, tw, th, sx, sy, sw, sh);
    }
};

// The size of an advanced type and the name, beside a unit's box.
template <typename Ops, typename U>
void draw_size_and_name(a_map *map, U *u, int sx, int sy, int sw, int sh, int size_x, int size_y)
{
    int type = Ops::type(u);
    // is_unit_type guards the lookup of a type that may be out of range. Only advanced types have
    // their size written.
    if (is_unit_type(type) && u_advanced(type))
        draw_unit_size(map, Ops::size(u), size_x, size_y, sw, map->scratch_vp->unit_height);
    const char *name = Ops::name(u);
    if (map->scratch_vp->draw_unit_names && name != nullptr && name[0] != '\0')
        draw_unit_name(map, name, sx, sy, sw, sh);
}

template <typename Ops, typename U>
void draw_with_occupants(a_map *map, U *u, int sx, int sy, int sw, int sh, int depth)
{
    int s = Ops::side_number_shown(u);
    // A box of 8 pixels or less is not divided further. The depth limit ends the recursion at
    // max_transport_depth, and the unit there is drawn as if it were empty.
    if (sw > 8 && Ops::first_occupant(u) != nullptr && map->scratch_vp->draw_occupants
        && depth < max_transport_depth) {
        int ox, oy, ow, oh;
        // Passing the unit as both transport and occupant asks for the part of the box kept for
        // the transport itself.
        Ops::occupant_box(map, u, u, sx, sy, sw, sh, &ox, &oy, &ow, &oh);
        draw_unit_image(map, ox, oy, ow, oh, Ops::type(u), s);
        if (ow > 4)
            draw_size_and_name<Ops>(map, u, ox, oy, ow, oh, ox + ow, oy - oh / 4);
        for (U *o = Ops::first_occupant(u); o != nullptr; o = Ops::next(o)) {
            int bx, by, bw, bh;
            // The occupants' boxes are cut from the full box, not from the smaller part the
            // transport was drawn in.
            Ops::occupant_box(map, u, o, sx, sy, sw, sh, &bx, &by, &bw, &bh);
            draw_with_occupants<Ops>(map, o, bx, by, bw, bh, depth + 1);
        }
        return;
    }
    draw_unit_image(map, sx, sy, sw, sh, Ops::type(u), s);
    if (sw > 4)
        draw_size_and_name<Ops>(map, u, sx, sy, sw, sh, sx, sy);
}

// The one unit shown for a cell, with what stands beside it.
template <typename Ops, typename U>
void draw_shown_unit(a_map *map, int x, int y, U *u, int siden, int count)
{
    int bx, by, bw, bh;
    // The box here depends on the cell alone, so whichever unit of a stack was chosen takes the
    // same place.
    unit_box(map, x, y, &bx, &by, &bw, &bh);
    int type = Ops::type(u);
    draw_unit_image(map, bx, by, bw, bh, type, siden);
    // More than one unit here: the stack indicator would go here.
    (void)count;
    const char *name = Ops::name(u);
    if (bw > 4 && map->scratch_vp->draw_unit_names && name != nullptr && name[0] != '\0')
        draw_unit_name(map, name, bx, by, bw, bh);
    if (bw >= 5 && is_unit_type(type) && u_advanced(type))
        draw_unit_size(map, Ops::size(u), bx, by, bw, bh);
}

}  // namespace

void draw_units_at(a_map *map, int x, int y)
{
    a_vp *vp = map->scratch_vp;
    // With units wider than 16 pixels in the flat view, everything in the cell is drawn in its own
    // box. Otherwise the cell shows just one unit.
    const bool large = vp->unit_width > 16 && !vp->isometric;
    const int own = side_number(dside);
    // A side that sees all is shown the real units: its views are made
    // from them one at a time in a single shared record, which working out
    // a view's box would overwrite.
    if (vp->show_all || (dside != nullptr && dside->see_all)) {
        a_unit *first = unit_at(x, y);
        if (first == nullptr)
            return;
        if (large) {
            for (a_unit *u = first; u != nullptr; u = u->nexthere) {
                int sx, sy, sw, sh;
                xform_unit_on_map(map, u, &sx, &sy, &sw, &sh);
                draw_with_occupants<unit_ops>(map, u, sx, sy, sw, sh, 0);
            }
            return;
        }
        a_unit *shown = nullptr;
        int count = 0;
        for (a_unit *u = first; u != nullptr; u = u->nexthere) {
            ++count;
            // The first unit of the display side that is not inside a transport is preferred;
            // failing that, the first unit in the cell is shown.
            if (shown == nullptr && u->transport == nullptr && dside != nullptr && u->side == dside)
                shown = u;
        }
        if (shown == nullptr)
            shown = first;
        draw_shown_unit<unit_ops>(map, x, y, shown, side_number(shown->side), count);
        return;
    }
    if (dside == nullptr)
        return;
    a_unit_view *first = nullptr, *shown = nullptr;
    int count = 0;
    for (a_unit_view *v = unit_view_at(dside, x, y); v != nullptr;
         v = unit_view_next(dside, x, y, v)) {
        // Occupants are passed over here, because draw_with_occupants reaches them through their
        // transport. Otherwise they would be drawn twice.
        if (v->transport != nullptr)
            continue;
        if (large) {
            int sx, sy, sw, sh;
            xform_unit_view_on_map(map, v, &sx, &sy, &sw, &sh);
            draw_with_occupants<view_ops>(map, v, sx, sy, sw, sh, 0);
            continue;
        }
        if (first == nullptr)
            first = v;
        if (shown == nullptr && v->siden == own)
            shown = v;
        ++count;
    }
    if (large || first == nullptr)
        return;
    // With no view of the side's own in the cell, the first one that is not an occupant is shown.
    if (shown == nullptr)
        shown = first;
    draw_shown_unit<view_ops>(map, x, y, shown, shown->siden, count);
}

void draw_unit_with_occupants(a_map *map, a_unit *unit, int sx, int sy, int sw, int sh)
{
    draw_with_occupants<unit_ops>(map, unit, sx, sy, sw, sh, 0);
}

void draw_unit_view_with_occupants(a_map *map, a_unit_view *view, int sx, int sy, int sw,
                                   int sh)
{
    draw_with_occupants<view_ops>(map, view, sx, sy, sw, sh, 0);
}

void draw_unit_image(a_map *map, int sx, int sy, int sw, int sh, int utype, int s)
{
    a_vp *vp = map->scratch_vp;
    SDL_Surface *surface = map_surface(map);
    if (sw < 1)
        return;
    if (big_unit_images)
        for (const big_box &box : big_boxes)
            if (sw == box.from) {
                sw = sh = box.to;
                break;
            }
    // Boxes under 5 pixels are too small for a picture and become plain black, without an emblem.
    if (sw < 5) {
        fill_box(surface, sx, sy, sw, sh, map_rgb(surface, 0, 0, 0));
        return;
    }
    a_image_family *family = ui != nullptr && ui->unit_type_images != nullptr
                                     && is_unit_type(utype)
                                 ? ui->unit_type_images[utype]
                                 : nullptr;
    a_image *image = best_image(family, sw, sh);
    SDL_Surface *picture = image_surface(image);
    if (image != nullptr) {
        // A picture smaller than the box is centred and the box shrinks to it: a width of 24 in a
        // box of 32 moves sx by 4. The emblem below is placed from this smaller box.
        if (image->width < sw) {
            sx += (sw - image->width) / 2;
            sw = image->width;
        }
        if (image->height < sh) {
            sy += (sh - image->height) / 2;
            sh = image->height;
        }
    }
    if (picture != nullptr) {
        blit_at(picture, nullptr, surface, sx, sy);
    } else {
        // Without a picture the unit is a black box, and from 16 pixels up a white rim one pixel
        // wide sets it off.
        if (sw > 15)
            fill_box(surface, int64_t{sx} - 1, int64_t{sy} - 1, int64_t{sw} + 2, int64_t{sh} + 2,
                     map_rgb(surface, 255, 255, 255));
        fill_box(surface, sx, sy, sw, sh, map_rgb(surface, 0, 0, 0));
    }
    // No emblem goes on a unit without an image, for a side number out of range, such as the -1 of
    // an occupant, or on a box of 4 pixels or less.
    if (image == nullptr || s < 0 || s > numsides || s > MAXSIDES || sw <= 4)
        return;
    a_side *side = side_n(s);
    const char *ename = side != nullptr ? side->emblem_name : nullptr;
    a_image_family *efamily = ui != nullptr && ui->emblem_images != nullptr ? ui->emblem_images[s]
                                                                           : nullptr;
    int ex, ey, ew, eh;
    if (!emblem_position(image, ename, efamily, sw, sh, &ex, &ey, &ew, &eh))
        return;
    // When the image is taller than the unit's box, the emblem is moved down by half the room the
    // cell has beyond the unit.
    if (vp->unit_height < image->height) {
        sy += (vp->cell_height - vp->unit_height) / 2;
        if (vp->unit_height > 16)
            sx -= 1;
    }
    // On an image smaller than the unit's height, the emblem goes to the right edge instead, and
    // an eighth of the unit height down: 4 pixels for a height of 32.
    if (image->height < vp->unit_height) {
        ex = image->width - ew;
        if (vp->unit_height > 8)
            ey = vp->unit_height / 8;
    }
    draw_emblem(map, sx + ex, sy + ey, ew, eh, s);
}

void draw_emblem(a_map *map, int ex, int ey, int ew, int eh, int s)
{
    if (ui == nullptr || ui->emblem_images == nullptr || s < 0 || s > MAXSIDES)
        return;
    a_image *image = best_image(ui->emblem_images[s], ew, eh);
    if (image == nullptr)
        return;
    SDL_Surface *surface = map_surface(map);
    // A 1x1 image stands for a colour and not a picture. It is drawn as a swatch of at most 8 by 6
    // with a black rim, so in a box of 16 by 16 it lands 4 to the right and 5 down.
    const bool one_pixel = image->width == 1 && image->height == 1;
    int iw = one_pixel ? 8 : image->width, ih = one_pixel ? 6 : image->height;
    if (iw < ew) {
        ex += (ew - iw) / 2;
        ew = iw;
    }
    if (ih < eh) {
        ey += (eh - ih) / 2;
        eh = ih;
    }
    if (one_pixel) {
        fill_box(surface, ex, ey, ew, eh, map_rgb(surface, 0, 0, 0));
        fill_box(surface, int64_t{ex} + 1, int64_t{ey} + 1, int64_t{ew} - 2, int64_t{eh} - 2,
                 image_color(surface, image));
    } else {
        blit_at(image_surface(image), nullptr, surface, ex, ey);
    }
}

void draw_unit_name(a_map *map, const char *name, int sx, int sy, int, int)
{
    if (name == nullptr)
        return;
    char text[max_map_text + 1];
    // A name longer than max_map_text is cut, and the text always ends in a null.
    snprintf(text, sizeof text, "%s", name);
    a_vp *vp = map->scratch_vp;
    // The name starts two pixels past a cell's width from sx, so it stands to the right of the
    // unit.
    draw_string(map_surface(map), sx + vp->cell_width + 2, sy + vp->unit_height / 2, text);
}

void draw_unit_size(a_map *map, int size, int sx, int sy, int sw, int e)
{
    if (sw < 16 || size <= 0)
        return;
    char text[16];
    snprintf(text, sizeof text, "%d", size);
    // In a tall box the number goes a quarter of the way down; in a lower one it stays at the top,
    // two pixels in.
    if (e >= 32)
        draw_string(map_surface(map), sx, sy + e / 4, text);
    else
        draw_string(map_surface(map), sx + 2, sy, text);
}

void draw_current_unit(a_map *map)
{
    a_screen *screen = map->screen;
    a_unit *u = screen != nullptr ? screen->curunit : nullptr;
    // The pointer, type, strength, place and id are all tested before drawing, so a unit that has
    // died or is off the map gets no mark.
    if (u == nullptr || !is_unit_type(u->type) || u->hp <= 0 || !inside_area(u->x, u->y)
        || u->id != screen->curunit_id)
        return;
    SDL_Surface *surface = map_surface(map);
    int x, y, w, h;
    unit_box(map, u->x, u->y, &x, &y, &w, &h);
    // The unit is drawn again over whatever the cell showed, so the current unit is visible even
    // when another of the stack was chosen.
    draw_unit_image(map, x, y, w, h, u->type, side_number(u->side));
    // From 16 pixels up the frame goes around the unit; on smaller boxes it is drawn on the unit's
    // own outermost pixels.
    if (w > 15) {
        --x;
        --y;
        w += 2;
        h += 2;
    }
    if (w > 3 && h > 3)
        draw_rect(surface, x, y, w, h, map_rgb(surface, 0, 0, 0));
    if (w > 10 && completed(u)) {
        const int hp_max = u_hp_max(u->type);
        int bw = w - 4;
        // The bar's inside is two pixels narrower than its black back. With w = 34, bw is 32, and
        // 10 of 20 points fill 30 * 10 / 20 = 15 pixels. A maximum of 0 is raised to 1 to keep the
        // division valid.
        int fill = static_cast<int>(int64_t{bw - 2} * u->hp / std::max(hp_max, 1));
        // A unit still alive shows at least one pixel, however little it has left.
        fill = std::max(fill, 1);
        fill_box(surface, int64_t{x} + 2, int64_t{y} - 4, bw, 3, map_rgb(surface, 0, 0, 0));
        int r = 0, g = 255, b = 0;
        // Only units of a single part change colour: with a maximum of 20, up to 5 points is red,
        // up to 10 yellow and more is green. Units of several parts stay green, and only the
        // length of the bar tells.
        if (u_parts(u->type) == 1) {
            if (4 * u->hp <= hp_max) {
                r = 255;
                g = 0;
            } else if (2 * u->hp <= hp_max) {
                r = 255;
                g = 255;
            }
        }
        fill_box(surface, int64_t{x} + 3, int64_t{y} - 3, fill, 1, map_rgb(surface, r, g, b));
    }
}
