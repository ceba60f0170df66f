// Viewports and their geometry: the per-power sizes, the scroll limits, and
// the transforms between cells, units and pixels in the flat and the
// isometric projections; clicks and the choice of the next unit; the images
// of types and sides and what a side sees at a cell; what a map renderer
// asks before it draws (transitions, borders, legends, labels, intervals);
// and the one-line description of a cell.  Nothing here draws; the
// geometry is integer arithmetic on the area's shape, and every division
// truncates toward zero.
#include "ui/ui.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "ai/ai.h"
#include "core/frontend.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "net/net.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "rules/material.h"
#include "rules/move.h"
#include "rules/rules.h"
#include "text/nlang.h"
#include "turns/run.h"
#include "ui/imf.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

// Chooses the layout in stack_box: 0 sizes boxes from the unit image's width and height, nonzero
// from the whole cell width. get_unit_type_images sets it when the first image of a unit type's
// family is wider than 32 pixels, and reset_ui clears it, so asking for one wide image changes the
// boxes of all stacks.
int big_unit_images = 0;

// The tables from here to cwid are indexed by view power, one entry per power. init_border_insets
// divides by the values of this one.
const int16_t mags[NUMPOWERS] = {1, 2, 4, 8, 16, 32, 64, 128};
// Cell width, full cell height and row step per power; set_view_power copies them into the
// viewport. Rows overlap by the height less the step: at power 5 that is 48 - 37 = 11 pixels, the
// height of the slanted top of the hexagon in bsy.
const int16_t hws[NUMPOWERS] = {1, 2, 4, 12, 24, 44, 88, 174};
const int16_t hhs[NUMPOWERS] = {1, 2, 4, 13, 26, 48, 96, 192};
const int16_t hcs[NUMPOWERS] = {1, 2, 4, 10, 20, 37, 74, 148};
const int16_t iws[NUMPOWERS] = {1, 2, 4, 13, 26, 48, 96, 192};
const int16_t ihs[NUMPOWERS] = {1, 1, 2, 6, 12, 22, 44, 88};
const int16_t ics[NUMPOWERS] = {1, 1, 1, 3, 6, 11, 22, 44};
const int16_t ix1[NUMPOWERS] = {0, 0, 1, 3, 6, 11, 22, 44};
const int16_t ix2[NUMPOWERS] = {1, 2, 3, 10, 20, 37, 74, 148};
const int16_t halfsides[NUMPOWERS] = {1, 1, 2, 5, 7, 13, 26, 52};
const int16_t uhs[NUMPOWERS] = {1, 1, 3, 8, 16, 32, 64, 128};
const int16_t uws[NUMPOWERS] = {1, 1, 3, 8, 16, 32, 64, 128};
const int16_t bwid[NUMPOWERS] = {0, 0, 1, 2, 3, 5, 7, 9};
const int16_t bwid2[NUMPOWERS] = {0, 0, 1, 1, 2, 3, 4, 5};
const int16_t cwid[NUMPOWERS] = {0, 0, 1, 2, 3, 5, 7, 9};

// Corner points of a cell's outline inside its box, clockwise from the top, with the seventh
// repeating the first so that the outline closes. At power 5 they run (22,0), (44,11), (44,37),
// (22,48), (0,37), (0,11) and back to (22,0).
const int16_t bsx[NUMPOWERS][7] = {
    {0, 0, 0, 0, 0, 0, 0},          {0, 0, 0, 0, 0, 0, 0},
    {2, 4, 4, 2, 0, 0, 2},          {6, 12, 12, 6, 0, 0, 6},
    {12, 24, 24, 12, 0, 0, 12},     {22, 44, 44, 22, 0, 0, 22},
    {44, 88, 88, 44, 0, 0, 44},     {87, 174, 174, 87, 0, 0, 87}};
const int16_t bsy[NUMPOWERS][7] = {
    {0, 0, 0, 0, 0, 0, 0},          {0, 0, 0, 0, 0, 0, 0},
    {0, 0, 4, 4, 4, 0, 0},          {0, 3, 10, 13, 10, 3, 0},
    {0, 6, 20, 26, 20, 6, 0},       {0, 11, 37, 48, 37, 11, 0},
    {0, 21, 75, 96, 75, 21, 0},     {0, 44, 148, 192, 148, 44, 0}};
// The same closed outline for the isometric projection, where the box is wide and low: 48 by 22 at
// power 5. Powers 0, 1 and 7 have no outline here, only zeros.
const int16_t ibsx[NUMPOWERS][7] = {
    {0, 0, 0, 0, 0, 0, 0},          {0, 0, 0, 0, 0, 0, 0},
    {1, 3, 4, 3, 1, 0, 1},          {3, 10, 13, 10, 3, 0, 3},
    {6, 20, 26, 20, 6, 0, 6},       {11, 37, 48, 37, 11, 0, 11},
    {22, 74, 96, 74, 22, 0, 22},    {0, 0, 0, 0, 0, 0, 0}};
const int16_t ibsy[NUMPOWERS][7] = {
    {0, 0, 0, 0, 0, 0, 0},          {0, 0, 0, 0, 0, 0, 0},
    {0, 0, 1, 2, 2, 1, 0},          {0, 0, 3, 6, 6, 3, 0},
    {0, 0, 6, 12, 12, 6, 0},        {0, 0, 11, 22, 22, 11, 0},
    {0, 0, 22, 44, 44, 22, 0},      {0, 0, 0, 0, 0, 0, 0}};
// Offsets from the cell's centre to the middle of each side, by direction: half the way to the
// neighbour's centre. At power 5 the neighbour in direction 0 lies 22 right and 37 up, which gives
// 11 and -18.
const int16_t lsx[NUMPOWERS][6] = {
    {0, 0, 0, 0, 0, 0},             {0, 0, 0, 0, 0, 0},
    {1, 2, 1, -1, -2, -1},          {3, 6, 3, -3, -6, -3},
    {6, 12, 6, -6, -12, -6},        {11, 22, 11, -11, -22, -11},
    {22, 44, 22, -22, -44, -22},    {44, 87, 44, -44, -87, -44}};
const int16_t lsy[NUMPOWERS][6] = {
    {0, 0, 0, 0, 0, 0},             {0, 0, 0, 0, 0, 0},
    {-2, 0, 2, 2, 0, -2},           {-5, 0, 5, 5, 0, -5},
    {-9, 0, 9, 9, 0, -9},           {-18, 0, 18, 18, 0, -18},
    {-36, 0, 36, 36, 0, -36},       {-74, 0, 74, 74, 0, -74}};
const int16_t ilsx[NUMPOWERS][6] = {
    {0, 0, 0, 0, 0, 0},             {0, 0, 0, 0, 0, 0},
    {0, 2, 2, 0, -2, -2},           {0, 5, 5, 0, -5, -5},
    {0, 10, 10, 0, -10, -10},       {0, 19, 19, 0, -19, -19},
    {0, 38, 38, 0, -38, -38},       {0, 0, 0, 0, 0, 0}};
const int16_t ilsy[NUMPOWERS][6] = {
    {0, 0, 0, 0, 0, 0},             {0, 0, 0, 0, 0, 0},
    {-1, -1, 1, 1, 1, -1},          {-3, -2, 1, 3, 1, -2},
    {-6, -3, 3, 6, 3, -3},          {-11, -5, 5, 11, 5, -5},
    {-22, -10, 10, 22, 10, -10},    {0, 0, 0, 0, 0, 0}};
const int extracells = 3;

// Corners of the inset outline, seven per power like bsx and bsy. They are zero until the first
// new_vp runs init_border_insets, and the rows for powers 0 and 1 stay zero.
int16_t qx[NUMPOWERS][7];
int16_t qy[NUMPOWERS][7];

namespace {

// Lets new_vp fill qx and qy once; they depend on constant tables alone and need no second pass.
bool border_insets_made = false;

// The hex corners moved inward by the width of a border line.
void init_border_insets()
{
    // Powers 0 and 1 have neither outline corners nor a border width, so their rows are left zero.
    for (int p = 2; p < NUMPOWERS; ++p) {
        for (int c = 0; c < 6; ++c) {
            // Moves the corner towards the cell's centre by (bwid + 1) / mags of its distance from
            // it. At power 5 the corner at x 44 gives (44 - 88) * 6 / 64 = -4, hence 40, and the
            // corner at x 0 gives 4. Truncation toward zero keeps the two sides symmetric.
            qx[p][c] = static_cast<int16_t>((hws[p] - 2 * bsx[p][c]) * (bwid[p] + 1)
                                                / (2 * mags[p])
                                            + bsx[p][c]);
            qy[p][c] = static_cast<int16_t>((hhs[p] - 2 * bsy[p][c]) * (bwid[p] + 1)
                                                / (2 * mags[p])
                                            + bsy[p][c]);
        }
        // The seventh point closes the outline, as in bsx and bsy.
        qx[p][6] = qx[p][0];
        qy[p][6] = qy[p][0];
    }
    border_insets_made = true;
}

// x mod n in 0..n-1, for any x.
int wrap_mod(int x, int n)
{
    // The remainder takes the sign of x in C++, so -1 % 60 is -1 and must be raised to 59. n must
    // be positive.
    int r = x % n;
    return r < 0 ? r + n : r;
}

int clamp_int64(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

bool pixel_in_box(int sx, int sy, int bx, int by, int bw, int bh)
{
    // Both far edges belong to the box, so a pixel on the edge shared by two boxes lies in both,
    // and the first one a search tries is taken.
    return bx <= sx && sx <= bx + bw && by <= sy && sy <= by + bh;
}

// Side of the stack grid for n units or occupant views.
int stack_grid(int n)
{
    // The side grows by doubling: 1 unit gets a 1 by 1 grid, 2 to 4 units 2 by 2, 5 to 16 units 4
    // by 4, and 17 to 256 units 8 by 8.
    return n < 2 ? 1 : n < 5 ? 2 : n < 17 ? 4 : n < 257 ? 8 : 16;
}

// The box of place k of a stack of n in a cell whose top-left is (sx, sy),
// already moved to where a single unit image goes.
void stack_box(a_vp *vp, int n, int k, int sx, int sy, int *sxp, int *syp, int *swp,
               int *shp)
{
    // Places fill the grid column by column: k / m is the column and k % m the row. With 3 units
    // of 32 by 32 pixels m is 2, so place 2 is a 16 by 16 box at the top of the second column, at
    // sx + 16.
    int m = stack_grid(n);
    if (big_unit_images) {
        // Large images get square boxes cut from the whole cell width, and they overlap: columns
        // are 3/4 of a box apart and rows 2/3. Two units at power 5 have boxes of 44 / 2 = 22
        // pixels, the second one 14 pixels below the first.
        int sw = vp->cell_width / m;
        int sh = sw;
        // Undoes the horizontal centring that unit_image_corner has already applied, so the boxes
        // start at the cell's left edge. At power 5 that is (44 - 32) / 2 = 6 pixels back.
        int bx = sx - (vp->cell_width - vp->unit_width) / 2;
        int by = sy - (vp->cell_width - vp->unit_width) / (2 * m);
        *sxp = bx + (k / m) * sw * 3 / 4;
        *syp = by + (k % m) * sh * 2 / 3;
        *swp = sw;
        *shp = sh;
    } else {
        int sw = vp->unit_width / m;
        int sh = vp->unit_height / m;
        *sxp = sx + (k / m) * sw;
        *syp = sy + (k % m) * sh;
        *swp = sw;
        *shp = sh;
    }
}

// Where a unit image goes in its cell's box.
void unit_image_corner(a_vp *vp, int x, int y, int *sxp, int *syp)
{
    int sx, sy;
    // Uses the lifted position of the cell, so units rise with the elevation of the ground they
    // stand on.
    xform_cell(vp, x, y, &sx, &sy);
    sx += (vp->cell_width - vp->unit_width) / 2;
    // In the isometric view the image's foot, not its middle, is placed: it ends half a cell width
    // below the cell's origin. At power 5 the top is at 22 - 32 = -10, so the image stands above
    // the cell.
    if (vp->isometric)
        sy += vp->cell_width / 2 - vp->unit_height;
    else
        sy += (vp->cell_height - vp->unit_height) / 2;
    *sxp = sx;
    *syp = sy;
}

// The box of an occupant among n at place k in the transport's box.
void occupant_box(int n, int k, int tx, int ty, int tw, int th, int *sxp, int *syp,
                  int *swp, int *shp)
{
    // Occupants share the lower half of the transport's box in f columns and f / 2 rows, filled
    // column by column. Three occupants in a 32 by 32 box give f = 4 and boxes of 8 by 8; place 2
    // is the top of the second column, at tx + 9, ty + 16.
    int f = n < 3 ? 2 : n < 9 ? 4 : n < 129 ? 8 : 16;
    int sw = tw / f;
    int sh = (th / 2) / (f / 2);
    *sxp = tx + (k / (f / 2)) * sw + 1;
    *syp = ty + th / 2 + (k % (f / 2)) * sh;
    *swp = sw;
    *shp = sh;
}

void clamp_scroll(a_vp *vp)
{
    // Setting the position it already has makes set_view_position pull it within limits that have
    // just changed.
    set_view_position(vp, vp->scroll_x, vp->scroll_y);
}

}  // namespace

// Makes a viewport with its defaults but without a power or a size. Cell sizes come from
// set_view_power, so that must run before anything that divides by them, such as nearest_cell or
// focus_on_center. The caller releases the result with free_vp.
a_vp *new_vp()
{
    if (!border_insets_made)
        init_border_insets();
    // The block has to come zeroed from xmalloc: set_contour_interval below compares contour_steps
    // and may free contour_cache, neither of which is set here.
    auto *vp = static_cast<a_vp *>(xmalloc(sizeof(a_vp)));
    // At least one element is asked for, so the size is not zero when no types are defined.
    vp->terrain_flags = static_cast<int16_t *>(xmalloc(sizeof(int16_t) * std::max<int>(numttypes, 1)));
    vp->material_flags = static_cast<int16_t *>(xmalloc(sizeof(int16_t) * std::max<int>(nummtypes, 1)));
    vp->angle = 90;
    vp->vertical_exaggeration = 1;
    vp->view_direction = 0;
    vp->draw_occupants = 1;
    // The divisor that xform_cell applies to elevations. A real cell width puts heights and
    // distances on one scale; otherwise half the elevation range is used, with the thickest
    // terrain added. Elevations 0 to 1000 with a thickness of 200 give 600.
    if (area.cell_width > 1) {
        vp->vertical_scale = area.cell_width;
    } else {
        int thickest = 0;
        for (int t = 0; t < numttypes; ++t)
            thickest = std::max(thickest, t_thickness(t));
        vp->vertical_scale = (area.max_elev + thickest - area.min_elev) / 2;
    }
    // Flat ground without thickness would give 0, and xform_cell divides by this.
    if (vp->vertical_scale < 1)
        vp->vertical_scale = 1;
    // An interval of 0 asks for one derived from the area's elevation range.
    set_contour_interval(vp, 0);
    return vp;
}

void free_vp(a_vp *vp)
{
    // A null viewport is accepted. The two flag arrays and the contour cache belong to the
    // viewport and go with it.
    if (vp == nullptr)
        return;
    free(vp->terrain_flags);
    free(vp->material_flags);
    free(vp->contour_cache);
    free(vp);
}

// Recomputes the size of the whole map in pixels and the range of scroll positions, then pulls the
// current position into it. It reads the cell sizes, the window size and the view direction, so it
// must run again after a change to any of them, as set_view_power and set_view_size do.
void compute_scroll_limits(a_vp *vp)
{
    const int W = area.width, H = area.height, hh = area.halfheight;
    const int cw = vp->cell_width, rs = vp->row_step, ch = vp->cell_height;
    if (!vp->isometric) {
        vp->total_width = cw * W;
        // Rows are a row step apart, and the last one needs its full height. With 60 rows at power
        // 5 this is 37 * 60 + 11 = 2231 pixels.
        vp->total_height = rs * H + (ch - rs);
        // Each row is drawn half a cell further right than the one below it. Without wrapping,
        // cells need x + y of at least hh, so the leftmost one is x = 0 on row hh, at cw * hh / 2.
        // A wrapping map has no such empty corner.
        vp->scroll_x_min = area.xwrap ? 0 : cw * hh / 2;
        vp->scroll_y_min = 0;
    } else {
        vp->total_width = rs * W + (ch - rs);
        vp->total_height = cw * H / 4 + cw * W / 4;
        vp->scroll_x_min = cw / 4;
        vp->scroll_y_min = 0;
        if (area.xwrap) {
            vp->total_height += cw * H / 4;
            vp->scroll_y_min -= cw * hh / 4;
        }
        // Adjusts the common isometric limits to the origin that xform_cell_flat uses for the same
        // direction. The two switches and the one in nearest_cell must be changed together.
        switch (vp->view_direction) {
        case 0:
            vp->scroll_y_min += (H - 2 * hh - 1) * cw / 4;
            break;
        case 1:
        case 4:
            // In these two directions the map's rows run down the screen as columns, so both sizes
            // and both minimums are replaced instead of adjusted.
            vp->total_width = rs * H + (ch - rs);
            vp->total_height = cw * W / 2;
            vp->scroll_x_min = 0;
            vp->scroll_y_min = 0;
            break;
        case 2:
            vp->scroll_x_min += (H - hh - 1) * rs;
            break;
        case 3:
            vp->scroll_y_min += cw * hh / 4;
            break;
        case 5:
            vp->scroll_x_min += rs * hh;
            break;
        default:
            case_panic("view direction", vp->view_direction);
            break;
        }
    }
    // When the map is smaller than the window the maximum falls back to the minimum. That keeps
    // the range valid for set_view_position and pins the map in place.
    vp->scroll_x_max = std::max(vp->scroll_x_min, vp->scroll_x_min + vp->total_width - vp->pixel_width);
    vp->scroll_y_max = std::max(vp->scroll_y_min, vp->scroll_y_min + vp->total_height - vp->pixel_height);
    clamp_scroll(vp);
}

int set_view_size(a_vp *vp, int width, int height)
{
    if (width < 1 || height < 1)
        run_error("Bad viewport size %dx%d", width, height);
    // The window size is stored in 16 bits, so larger values are cut to 32767 instead of wrapping
    // to negative ones.
    vp->pixel_width = static_cast<int16_t>(std::clamp(width, -32768, 32767));
    vp->pixel_height = static_cast<int16_t>(std::clamp(height, -32768, 32767));
    // The maximum scroll position depends on the window size, so the limits follow each change of
    // it.
    compute_scroll_limits(vp);
    return 1;
}

// Moves the window's origin over the map, in map pixels, and clips each axis to its scroll limits.
// A position out of range is not an error: callers such as center_on_focus rely on the clipping
// near the map's edge.
int set_view_position(a_vp *vp, int sx, int sy)
{
    if (sx < vp->scroll_x_min)
        sx = vp->scroll_x_min;
    else if (sx > vp->scroll_x_max)
        sx = vp->scroll_x_max;
    if (sy < vp->scroll_y_min)
        sy = vp->scroll_y_min;
    else if (sy > vp->scroll_y_max)
        sy = vp->scroll_y_max;
    vp->scroll_x = sx;
    vp->scroll_y = sy;
    return 1;
}

int set_view_power(a_vp *vp, int power)
{
    // A power out of range is silently replaced by the nearest valid one, which keeps the table
    // indexes below within bounds.
    power = std::clamp(power, 0, NUMPOWERS - 1);
    vp->power = static_cast<int16_t>(power);
    vp->mag = mags[power];
    vp->cell_width = hws[power];
    vp->cell_height = hhs[power];
    vp->row_step = hcs[power];
    vp->unit_width = uws[power];
    vp->unit_height = uhs[power];
    // A tilted view flattens heights and leaves widths alone: half at 30 degrees, a quarter at 15.
    // At power 5 the height and row step 48 and 37 become 24 and 18, or 12 and 9. The unit image
    // keeps its size.
    if (vp->angle == 30) {
        vp->cell_height = static_cast<int16_t>(vp->cell_height / 2);
        vp->row_step = static_cast<int16_t>(vp->row_step / 2);
    } else if (vp->angle == 15) {
        vp->cell_height = static_cast<int16_t>(vp->cell_height / 4);
        vp->row_step = static_cast<int16_t>(vp->row_step / 4);
    }
    // Later steps divide by both.
    vp->cell_height = std::max<int16_t>(vp->cell_height, 1);
    // At power 0 a tilted view would halve a step of 1 to 0.
    vp->row_step = std::max<int16_t>(vp->row_step, 1);
    // Must follow the new cell sizes. The scroll position is only clipped, not scaled, so a caller
    // that wants the same spot in view has to call center_on_focus afterwards.
    compute_scroll_limits(vp);
    if (DebugG)
        debugg_printf("Viewport %p power is now %d, total scaled area is %d x %d\n",
                      static_cast<void *>(vp), vp->power, vp->total_width, vp->total_height);
    return 1;
}

// Records the focus cell without scrolling; center_on_focus is the step that moves the view to it.
int set_view_focus(a_vp *vp, int x, int y)
{
    if (!in_area(x, y))
        run_error("View focus of %d,%d not in area", x, y);
    vp->focus_x = static_cast<int16_t>(std::clamp(x, -32768, 32767));
    vp->focus_y = static_cast<int16_t>(std::clamp(y, -32768, 32767));
    return 1;
}

void focus_on_center(a_vp *vp)
{
    const int W = area.width, H = area.height, hh = area.halfheight;
    // Rows count upward from the bottom of the map, so the row is the distance from the bottom
    // edge to the window's middle, divided by the row step. A map 2231 pixels high, a window of
    // 370 and scroll 0 give (2231 - 185) / 37 = row 55.
    int fy = (vp->total_height - vp->pixel_height / 2 - vp->scroll_y) / vp->row_step;
    // Half the cells across the window plus the cells scrolled past, less half a cell for each row
    // of shift. A window 440 wide at power 5, at row 55 and scroll 0, gives 5 - 27 = -22; on a
    // wrapping map 60 wide that becomes column 38.
    int fx = (vp->pixel_width / vp->cell_width) / 2 + vp->scroll_x / vp->cell_width - fy / 2;
    fy = std::max(1, std::min(fy, H - 2));
    if (area.xwrap) {
        fx = wrap_mod(fx, W);
    } else {
        // Without wrapping the focus is kept one cell inside the edge, first in the bounding
        // rectangle and then along the two slanted sides where x + y is limited.
        fx = std::max(1, std::min(fx, W - 2));
        if (fx + fy < hh + 1)
            fx = hh + 1 - fy;
        if (fx + fy > hh + W - 1)
            fx = hh + W - 1 - fy;
    }
    vp->focus_x = static_cast<int16_t>(fx);
    vp->focus_y = static_cast<int16_t>(fy);
}

void center_on_focus(a_vp *vp)
{
    int sx, sy;
    if (vp->isometric) {
        int cx, cy;
        xform_cell(vp, vp->focus_x, vp->focus_y, &cx, &cy);
        // xform_cell answers in window coordinates, so the scroll position is added back to get
        // map pixels before half the window is taken off.
        sx = cx + vp->scroll_x - vp->pixel_width / 2;
        sy = cy + vp->scroll_y - vp->pixel_height / 2;
    } else {
        int fx = vp->focus_x;
        // On a wrapping map the row shift pushes high columns past the right edge, and they are
        // shown from the left instead. With width 60, column 55 on row 20 is at or beyond 60 - 10,
        // so it is treated as column -5.
        if (area.xwrap && fx >= area.width - vp->focus_y / 2)
            fx -= area.width;
        sx = vp->cell_width * vp->focus_y / 2 + vp->cell_width * fx + vp->cell_width / 2
             - vp->pixel_width / 2;
        sy = vp->total_height - vp->pixel_height / 2 - vp->row_step * vp->focus_y
             - vp->cell_height / 2;
    }
    // The position is clipped, so a focus near the edge of the map ends up off the window's
    // middle.
    set_view_position(vp, sx, sy);
    if (DebugG)
        debugg_printf("Viewport %p at %d,%d, focused at %d,%d\n", static_cast<void *>(vp),
                      vp->scroll_x, vp->scroll_y, vp->focus_x, vp->focus_y);
}

// Gives the top-left corner of a cell's box in window pixels, as if the ground were level;
// xform_cell adds the elevation. nearest_cell holds the inverse of these formulas, so a change
// here needs the same change there.
void xform_cell_flat(a_vp *vp, int x, int y, int *sxp, int *syp)
{
    const int W = area.width, H = area.height, hh = area.halfheight;
    const int cw = vp->cell_width, rs = vp->row_step;
    int sx, sy;
    if (!vp->isometric) {
        // Each row is shifted right by half a cell, and rows count up from the bottom of the map.
        // At power 5, unscrolled, on a map 2231 high, cell (10,4) has its corner at 88 + 440 = 528
        // and 2231 - (148 + 48) = 2035.
        sx = cw * y / 2 + cw * x - vp->scroll_x;
        sy = vp->total_height - (rs * y + vp->cell_height) - vp->scroll_y;
        // A cell wholly off one side is moved by one map width if that brings it into the window.
        // The position is left alone when the move would not help, and a cell cut by the left edge
        // stays where it is.
        if (area.xwrap) {
            if (sx < -cw && sx + vp->total_width >= 0
                && sx + vp->total_width <= vp->pixel_width)
                sx += vp->total_width;
            if (sx > vp->pixel_width && sx - vp->total_width >= 0
                && sx - vp->total_width <= vp->pixel_width)
                sx -= vp->total_width;
        }
        *sxp = sx;
        *syp = sy;
        return;
    }
    // How far the box of one row reaches into the next; the isometric views use it as the left
    // margin.
    const int d = vp->cell_height - rs;
    switch (vp->view_direction) {
    case 0:
        sx = rs * x + d;
        sy = (W - 1 - x) * cw / 4 + (H - 1 - y) * cw / 2 - cw * hh / 4;
        break;
    case 1:
        sx = (H - 1 - y) * rs;
        sy = (W + hh) * cw / 2 - ((hh + y) * cw / 4 + cw * x / 2) - cw / 2;
        break;
    case 2:
        sx = ((W - 2 - x) + H - y) * rs + d;
        sy = (W - 1 - x + y) * cw / 4;
        break;
    case 3:
        sx = (W - 1 - x) * rs + d;
        sy = cw * x / 4 + cw * y / 2;
        break;
    case 4:
        sx = rs * y;
        sy = (y - hh) * cw / 4 + cw * x / 2;
        if (area.xwrap)
            sy += cw * hh / 4;
        break;
    case 5:
        sx = (x + y) * rs + d;
        sy = (H - 1 - y + x) * cw / 4;
        break;
    default:
        case_panic("view direction", vp->view_direction);
        // Gives the outputs a value in case case_panic returns.
        sx = sy = 0;
        break;
    }
    *sxp = sx - vp->scroll_x;
    *syp = sy - vp->scroll_y;
}

// Gives a cell's position with elevation taken into account. Seen straight down in the flat
// projection there is no lift; in a tilted or isometric view higher ground is moved up the screen.
void xform_cell(a_vp *vp, int x, int y, int *sxp, int *syp)
{
    xform_cell_flat(vp, x, y, sxp, syp);
    if (vp->angle != 90 || vp->isometric) {
        // A cell outside the area, or an area without an elevation layer, counts as elevation 0.
        int e = area.elevations != nullptr && in_area(x, y) ? elev_at(x, y) : 0;
        // Computed in 64 bits, since height, elevation and exaggeration are multiplied before the
        // division. A cell 24 pixels high, 500 above the lowest ground, with a vertical scale of
        // 600 and no exaggeration, is lifted 24 * 500 / 600 = 20 pixels.
        int64_t lift = static_cast<int64_t>(vp->cell_height) * (e - area.min_elev)
                       * vp->vertical_exaggeration / vp->vertical_scale;
        *syp = clamp_int64(*syp - lift);
    }
}

void xform_unit(a_vp *vp, a_unit *unit, int *sxp, int *syp, int *swp, int *shp)
{
    // For a unit out of play the outputs are not written. That is why callers here give their box
    // variables starting values first.
    if (unit == nullptr || !in_play(unit)) {
        run_warning("Tried xform_unit on an out of play unit, %s!",
                    unit != nullptr ? unit_desig(unit) : "no unit");
        return;
    }
    // An occupant is placed inside its transport's box, which is found the same way first, so the
    // recursion climbs to the outermost transport before any box is computed.
    if (unit->transport != nullptr) {
        int tx = 0, ty = 0, tw = 1, th = 1;
        xform_unit(vp, unit->transport, &tx, &ty, &tw, &th);
        xform_occupant(vp, unit->transport, unit, tx, ty, tw, th, sxp, syp, swp, shp);
        return;
    }
    int sx, sy;
    unit_image_corner(vp, unit->x, unit->y, &sx, &sy);
    int n = 0, k = -1;
    // Finds the unit's place k and the stack's size n in one pass; stack_box needs both, so the
    // walk goes on after the unit is met.
    for (a_unit *u = unit_at(unit->x, unit->y); u != nullptr; u = u->nexthere) {
        if (u == unit)
            k = n;
        ++n;
    }
    // The unit claims to be in this cell but is not in the cell's list. It gets a box of one pixel
    // at the origin, so callers still have a valid box to work with.
    if (k < 0) {
        run_warning("xform_unit weirdness with %s", unit_desig(unit));
        *sxp = *syp = 0;
        *swp = *shp = 1;
        return;
    }
    stack_box(vp, n, k, sx, sy, sxp, syp, swp, shp);
}

// The counterpart of xform_unit for what a side remembers: positions and stack order come from the
// side's unit views, so the boxes match what that side is shown and not where the units really
// are.
void xform_unit_view(a_side *side, a_vp *vp, a_unit_view *uview, int *sxp, int *syp,
                     int *swp, int *shp)
{
    if (uview->transport != nullptr) {
        int tx = 0, ty = 0, tw = 1, th = 1;
        xform_unit_view(side, vp, uview->transport, &tx, &ty, &tw, &th);
        xform_occupant_view(vp, uview->transport, uview, tx, ty, tw, th, sxp, syp, swp, shp);
        return;
    }
    int sx, sy;
    unit_image_corner(vp, uview->x, uview->y, &sx, &sy);
    int n = 0, k = -1;
    for (a_unit_view *v = unit_view_at(side, uview->x, uview->y); v != nullptr;
         v = unit_view_next(side, uview->x, uview->y, v)) {
        // Views inside a transport are passed over, since they are placed within its box and must
        // not take a place in the cell's stack.
        if (v->transport != nullptr)
            continue;
        if (v == uview)
            k = n;
        ++n;
    }
    if (k < 0) {
        run_warning("xform_unit_view weirdness with");
        *sxp = *syp = 0;
        *swp = *shp = 1;
        return;
    }
    stack_box(vp, n, k, sx, sy, sxp, syp, swp, shp);
}

void xform_occupant(a_vp *vp, a_unit *transport, a_unit *unit, int tx, int ty, int tw, int th,
                    int *sxp, int *syp, int *swp, int *shp)
{
    // With occupants not drawn, whoever is inside gets the transport's whole box.
    if (!vp->draw_occupants) {
        *sxp = tx;
        *syp = ty;
        *swp = tw;
        *shp = th;
        return;
    }
    int n = 0, k = -1;
    for (a_unit *o = transport->occupant; o != nullptr; o = o->nexthere) {
        if (o == unit)
            k = n;
        ++n;
    }
    // Asking for the transport itself gives the room left to it: the top-left quarter of its box
    // when it carries something, since occupant_box uses the lower half, and the whole box when
    // empty. This test must come before the one on k, because a transport is not in its own
    // occupant list.
    if (unit == transport) {
        *sxp = tx;
        *syp = ty;
        *swp = n > 0 ? tw / 2 : tw;
        *shp = n > 0 ? th / 2 : th;
        return;
    }
    // Being asked for a unit that is not aboard is an error of the caller, unlike the warning in
    // xform_unit.
    if (k < 0)
        run_error("xform_occupant weirdness");
    occupant_box(n, k, tx, ty, tw, th, sxp, syp, swp, shp);
}

// The same rules as xform_occupant applied to a side's views. The two need to stay alike, or the
// real units and the remembered ones would get different boxes in the same transport.
void xform_occupant_view(a_vp *vp, a_unit_view *tview, a_unit_view *view, int tx, int ty,
                         int tw, int th, int *sxp, int *syp, int *swp, int *shp)
{
    if (!vp->draw_occupants) {
        *sxp = tx;
        *syp = ty;
        *swp = tw;
        *shp = th;
        return;
    }
    int n = 0, k = -1;
    for (a_unit_view *o = tview->occupant; o != nullptr; o = o->nexthere) {
        if (o == view)
            k = n;
        ++n;
    }
    if (view == tview) {
        *sxp = tx;
        *syp = ty;
        *swp = n > 0 ? tw / 2 : tw;
        *shp = n > 0 ? th / 2 : th;
        return;
    }
    if (k < 0)
        run_error("xform_occupant_view weirdness");
    occupant_box(n, k, tx, ty, tw, th, sxp, syp, swp, shp);
}

// Gives the window of vp2 as a box in the window of vp, for example to frame a close-up on an
// overview. Sizes go through cells: a window 440 wide at power 5 spans 10 cells, which is 120
// pixels at power 3. Both viewports need their power set, since vp2's cell sizes are divisors.
void scale_vp(a_vp *vp, a_vp *vp2, int *sxp, int *syp, int *swp, int *shp)
{
    *sxp = clamp_int64(static_cast<int64_t>(vp->cell_width) * vp2->scroll_x / vp2->cell_width
                       - vp->scroll_x);
    *syp = clamp_int64(static_cast<int64_t>(vp->row_step) * vp2->scroll_y / vp2->row_step
                       - vp->scroll_y);
    *swp = vp->cell_width * vp2->pixel_width / vp2->cell_width;
    *shp = vp->row_step * vp2->pixel_height / vp2->row_step;
}

// Finds the cell under a pixel and returns whether it lies in the area; the cell outputs are
// written in either case. It inverts the level formulas of xform_cell_flat and does not take
// elevation into account. The fractions are optional, and the isometric branch leaves them
// untouched, so callers should initialise them.
int nearest_cell(a_vp *vp, int sx, int sy, int *xp, int *yp, int *xfracp, int *yfracp)
{
    const int W = area.width, H = area.height, hh = area.halfheight;
    const int cw = vp->cell_width, rs = vp->row_step;
    int x, y;
    if (!vp->isometric) {
        int xfrac = 0, yfrac = 0;
        if (sy > vp->total_height) {
            y = -1;
        } else {
            // Distance up from the bottom of the map, since rows count upward. On a map 2231 high,
            // pixel 2059 gives r = 172, which is row 172 / 37 = 4 at power 5.
            int r = vp->total_height - (vp->scroll_y + sy);
            y = r / rs;
            // Thousandths of a row step, counted from the top of the overlap with the row below.
            // In the example above it is (24 - 11) * 1000 / 37 = 351; within the overlap strip it
            // is negative.
            yfrac = ((r - rs * y) - (vp->cell_height - rs)) * 1000 / rs;
        }
        // Takes out the half cell of shift per row. Pixel 550 on row 4 at power 5 gives 550 - 88 =
        // 462, which is column 10 and 500 thousandths.
        int t = sx + vp->scroll_x - cw * y / 2;
        // Moved up by two whole map widths before dividing, because division truncates toward zero
        // and would round a negative offset the wrong way. wrap_mod below takes the extra widths
        // off again.
        if (area.xwrap && t < 0)
            t += 2 * vp->total_width;
        // Without wrapping, a pixel just left of the row would otherwise truncate to column 0 and
        // count as inside.
        if (t < 0) {
            x = -1;
        } else {
            x = t / cw;
            xfrac = (t - cw * x) * 1000 / cw;
        }
        if (area.xwrap)
            x = wrap_mod(x, W);
        if (DebugG)
            debugg_printf("Pixel %d,%d -> hex %d.%03d,%d.%03d\n", sx, sy, x,
                          xfracp != nullptr ? xfrac : 0, y, yfracp != nullptr ? yfrac : 0);
        if (xfracp != nullptr)
            *xfracp = xfrac;
        if (yfracp != nullptr)
            *yfracp = yfrac;
    } else {
        const int X = sx + vp->scroll_x;
        int Y = sy + vp->scroll_y;
        const int d = vp->cell_height - rs;
        // Each case solves the formulas of the same direction in xform_cell_flat. The coordinate
        // that follows from one screen axis alone is found first and then used for the other, so
        // the order of the two lines matters.
        switch (vp->view_direction) {
        case 0:
            x = (X - d) / rs;
            y = (H - 1) - ((Y + cw * hh / 4 - (W - 1 - x) * cw / 4) * 2) / cw;
            break;
        case 1:
            y = (H - 1) - X / rs;
            x = (((W + hh) * cw / 2 - (Y + cw / 2) - (hh + y) * cw / 4) * 2) / cw;
            break;
        case 2: {
            // Here both screen axes depend on x and y together. Adding them cancels y and leaves
            // twice (W - 1 - x), which is why x is found from t / 2 and y from it afterwards.
            int t = Y * 4 / cw + (X - d) / rs - (H - 1);
            x = (W - 1) - t / 2;
            y = Y * 4 / cw - ((W - 1) - x);
            break;
        }
        case 3:
            x = (W - 1) - (X - d) / rs;
            y = ((Y - cw * x / 4) * 2) / cw;
            break;
        case 4:
            if (area.xwrap)
                Y -= cw * hh / 4;
            // With rows of 37, cells 44 wide, hh 30 and wrapping, cell (3,2) is drawn at (74,88).
            // Back again: y = 74 / 37 = 2, Y = 88 - 330 = -242, and x = (-242 + 308) * 2 / 44 = 3.
            y = X / rs;
            x = ((Y - (y - hh) * cw / 4) * 2) / cw;
            break;
        case 5: {
            int t = Y * 4 / cw + ((d + X) / rs - (H - 1));
            x = t / 2;
            y = x - Y * 4 / cw + H - 1;
            break;
        }
        default:
            case_panic("view direction", vp->view_direction);
            x = y = -1;
            break;
        }
    }
    *xp = x;
    *yp = y;
    return in_area(x, y) ? 1 : 0;
}

// Returns whether the pixel is over a cell of the area, not whether a unit was found: over an
// empty cell the answer is 1 with a null unit.
int nearest_unit(a_side *side, a_vp *vp, int sx, int sy, a_unit **unitp)
{
    int x, y;
    if (!nearest_cell(vp, sx, sy, &x, &y, nullptr, nullptr)) {
        *unitp = nullptr;
        if (DebugG)
            debugg_printf("Pixel %d,%d -> outside area\n", sx, sy);
        return 0;
    }
    // Below power 5 the boxes within a cell are not told apart and the first unit of the stack
    // stands for the cell. From power 5 on the pixel is matched against each unit's box.
    if (vp->power < 5)
        *unitp = unit_at(x, y);
    else
        *unitp = find_unit_at(side, vp, x, y, sx, sy);
    if (DebugG)
        debugg_printf("Pixel %d,%d -> unit %s\n", sx, sy, unit_desig(*unitp));
    return 1;
}

int nearest_unit_view(a_side *side, a_vp *vp, int sx, int sy, a_unit_view **uviewp)
{
    int x, y;
    *uviewp = nullptr;
    if (!nearest_cell(vp, sx, sy, &x, &y, nullptr, nullptr)) {
        if (DebugG)
            debugg_printf("Pixel %d,%d -> outside area\n", sx, sy);
        return 0;
    }
    if (vp->power < 5) {
        *uviewp = unit_view_at(side, x, y);
    } else {
        // Takes the first view, in the order of the walk, whose box holds the pixel. A pixel in
        // the cell but outside the boxes gives no view, though the result is still 1.
        for (a_unit_view *v = unit_view_at(side, x, y); v != nullptr;
             v = unit_view_next(side, x, y, v)) {
            int bx = 0, by = 0, bw = 1, bh = 1;
            xform_unit_view(side, vp, v, &bx, &by, &bw, &bh);
            if (pixel_in_box(sx, sy, bx, by, bw, bh)) {
                *uviewp = v;
                break;
            }
        }
    }
    if (DebugG) {
        debugg_printf("Pixel %d,%d -> ", sx, sy);
        if (*uviewp != nullptr)
            debugg_printf("uview %d,%d,%d\n", (*uviewp)->id, (*uviewp)->type, (*uviewp)->siden);
        else
            debugg_printf("no uview\n");
    }
    return 1;
}

a_unit *find_unit_at(a_side *side, a_vp *vp, int x, int y, int sx, int sy)
{
    // Walks the units standing directly in the cell; find_unit_or_occ goes down into those they
    // carry.
    for (a_unit *unit = unit_at(x, y); unit != nullptr; unit = unit->nexthere) {
        if (!in_play(unit))
            continue;
        int ux = 0, uy = 0, uw = 1, uh = 1;
        xform_unit(vp, unit, &ux, &uy, &uw, &uh);
        if (a_unit *found = find_unit_or_occ(side, vp, unit, ux, uy, uw, uh, sx, sy))
            return found;
    }
    return nullptr;
}

a_unit *find_unit_or_occ(a_side *side, a_vp *vp, a_unit *unit, int usx, int usy, int usw,
                         int ush, int sx, int sy)
{
    // Occupants can be picked only when they are drawn and the side has some right to know of
    // them: it controls or sees the unit, owns something aboard, the view shows all, or the type
    // reveals its occupants. Otherwise the click falls to the transport.
    if (unit->occupant != nullptr && vp->draw_occupants
        && (side_controls_unit(side, unit) || side_sees_unit(side, unit) || vp->show_all
            || u_see_occupants(unit->type) || side_owns_occupant(side, unit))) {
        // Occupants are tried before the unit itself because their boxes lie inside its box; the
        // other way round the transport would take the click. The recursion returns the innermost
        // match.
        for (a_unit *occ = unit->occupant; occ != nullptr; occ = occ->nexthere) {
            int ox, oy, ow, oh;
            xform_occupant(vp, unit, occ, usx, usy, usw, ush, &ox, &oy, &ow, &oh);
            if (a_unit *found = find_unit_or_occ(side, vp, occ, ox, oy, ow, oh, sx, sy))
                return found;
        }
    }
    return pixel_in_box(sx, sy, usx, usy, usw, ush) ? unit : nullptr;
}

// Finds which cells of row y to draw when the window's left edge is at column x on row y1: the
// first column and the count, or 0 for an empty row. On a wrapping map the first column may be
// negative or the run may pass the width, so the caller has to wrap the columns.
int compute_x1_len(a_vp *vp, int x, int y1, int y, int *x1p, int *lenp)
{
    const int W = area.width, H = area.height;
    // Cells needed to cover the window, rounded up, but not more than one turn round the map. A
    // window of 440 pixels with cells of 44 gives (44 + 440 - 1) / 44 = 10.
    int n = std::min((vp->cell_width + vp->pixel_width - 1) / vp->cell_width, W);
    // The left column moves back by one for every two rows up, because rows are shifted by half a
    // cell. One spare cell on the left and two on the right are added: x 20 on row 30 gives, for
    // row 26, columns 21 up to but not including 34.
    int xs = x - (y - y1) / 2;
    int x1 = xs - 1, x2 = xs + n + 2;
    if (!area.xwrap) {
        x1 = std::clamp(x1, 0, W - 1);
        x2 = std::clamp(x2, 0, W);
        // Clips the run to the slanted sides of the area, where x + y is limited. The first test
        // drops rows whose run lies wholly beyond one of the sides.
        int h2 = H / 2;
        if (x1 + y > W + h2 || x2 + y < h2)
            return 0;
        if (x2 + y > W + h2)
            x2 = W + h2 - y;
        if (x1 + y < h2)
            x1 = h2 - y;
    }
    *x1p = x1;
    *lenp = x2 - x1;
    return *lenp > 0 ? 1 : 0;
}

int cell_is_in_middle(a_vp *vp, int x, int y)
{
    if (!in_area(x, y))
        return 0;
    int sx, sy;
    xform_cell(vp, x, y, &sx, &sy);
    int cx = sx + vp->cell_width / 2, cy = sy + vp->cell_height / 2;
    // The margin is two cells, or a quarter of the window when that is less: 88 pixels for a
    // window 440 wide at power 5.
    int mx = std::min(vp->pixel_width / 4, 2 * vp->cell_width);
    // The two rows at the top and bottom of the area get a margin of one row step, since the view
    // cannot scroll far enough past the edge to bring them further in.
    int my = y >= 2 && y <= area.height - 3 ? std::min(vp->pixel_height / 4, 2 * vp->row_step)
                                            : std::min<int>(vp->pixel_height / 4, vp->row_step);
    return mx <= cx && cx <= vp->pixel_width - mx && my <= cy && cy <= vp->pixel_height - my;
}

// ---- Clicks and unit selection ----

const char *dirchars = "ulnbhy";

namespace {

// Independent units may have either no side or the side that stands for independents.
bool is_independent(const a_unit *unit) { return unit->side == nullptr || unit->side == indepside; }

// The material the unit could extract, else load, at the cell; -1 for none.
int collectable_material(a_unit *unit, int x, int y)
{
    // Extraction is preferred to loading when the unit could do both.
    int m = -1;
    if (can_extract_at(unit, x, y, &m))
        return m;
    if (can_load_at(unit, x, y, &m))
        return m;
    return -1;
}

bool try_collect(a_unit *unit, int x, int y)
{
    int m = collectable_material(unit, x, y);
    if (m < 0)
        return false;
    // Gives the unit a collecting task for the material instead of acting at once.
    net_set_collect_task(unit, m, x, y);
    return true;
}

void set_reason(int *reason, int value)
{
    if (reason != nullptr)
        *reason = value;
}

// The hostile checks of a click on another unit, in order: the first that
// passes is requested.  Overrun is asked only for another cell.
bool try_hostile(a_unit *unit, a_unit *other, int x, int y, int z, bool overrun, int *reason)
{
    if (check_capture_action(unit, unit, other) == H_ACTION_OK) {
        net_prep_capture_action(unit, unit, other);
        return true;
    }
    if (overrun) {
        int r = check_overrun_action(unit, unit, x, y, z, 100);
        if (r == H_ACTION_OK) {
            net_prep_overrun_action(unit, unit, x, y, z, 100);
            return true;
        }
        // Lack of ammunition is remembered while the later checks go on, so that it can be told if
        // none passes. It is not cleared when one does, so the reason means something only when
        // the result is false.
        if (r == H_INSUFFICIENT_AMMO)
            set_reason(reason, r);
    }
    int r = check_attack_action(unit, unit, other, 100);
    if (r == H_ACTION_OK) {
        net_prep_attack_action(unit, unit, other, 100);
        return true;
    }
    if (r == H_INSUFFICIENT_AMMO)
        set_reason(reason, r);
    r = check_fire_at_action(unit, unit, other, -1);
    if (r == H_ACTION_OK) {
        net_prep_fire_at_action(unit, unit, other, -1);
        return true;
    }
    if (r == H_INSUFFICIENT_AMMO)
        set_reason(reason, r);
    if (check_detonate_action(unit, unit, x, y, z) == H_ACTION_OK) {
        net_prep_detonate_action(unit, unit, x, y, z);
        return true;
    }
    return false;
}

bool try_move(a_unit *unit, int x, int y, int z, int *reason)
{
    int r = check_move_action(unit, unit, x, y, z);
    if (r == H_ACTION_OK) {
        net_prep_move_action(unit, unit, x, y, z);
        return true;
    }
    // Overwrites a reason noted earlier, unlike try_hostile, which notes a shortage of ammunition
    // alone.
    set_reason(reason, r);
    return false;
}

bool immobile_advanced(const a_unit *unit)
{
    return u_speed(unit->type) < 1 && u_advanced(unit->type);
}

}  // namespace

// Turns a click on a cell, and on a unit there if any, into the request that fits best. Returns 1
// when something was asked for or nothing needed doing, 0 when nothing fitted, with the reason
// left at 0 where no particular one is known. Cases are tried in a fixed order and the first that
// fits ends the search.
int advance_into_cell(a_side *side, a_unit *unit, int x, int y, a_unit *other, int *reason)
{
    set_reason(reason, 0);
    // A designer moves units at will, so none of the checks below apply.
    if (side->designer)
        return net_designer_teleport(unit, x, y, other);
    // A click on the unit itself is treated like one on the bare cell.
    if (other == unit)
        other = nullptr;
    const int z = unit->z;
    if (x != unit->x || y != unit->y) {
        if (unit->act == nullptr || unit->plan == nullptr) {
            notify(side, "%s cannot act right now.", unit_handle(side, unit));
            return 0;
        }
        const int dist = distance(unit->x, unit->y, x, y);
        // An advanced unit that cannot move claims or releases cells within its reach instead of
        // going there.
        if (immobile_advanced(unit) && dist <= unit->reach) {
            net_toggle_user_at(unit->id, x, y);
            return 1;
        }
        // Beyond the neighbouring cells no direct action is tried: collecting from afar comes
        // first, then a move task for units that can move. impl_move_to tells the side itself when
        // it fails.
        if (dist > 1) {
            if (try_collect(unit, x, y))
                return 1;
            if (u_speed(unit->type) < 1)
                return 0;
            if (impl_move_to(side, unit, x, y, 0))
                return 1;
            set_reason(reason, H_NO_PATH);
            return 0;
        }
        if (other == nullptr) {
            if (try_move(unit, x, y, z, reason))
                return 1;
            int m = -1;
            // Moving into an empty neighbouring cell is preferred; extraction is for cells the
            // unit cannot enter, such as when the move check fails. The reason of the failed move
            // stays set even if a collecting task follows.
            if (can_extract_at(unit, x, y, &m)) {
                net_set_collect_task(unit, m, x, y);
                return 1;
            }
            return 0;
        }
        // Treats the other unit as hostile unless it is trusted, or is independent and the sides'
        // relations allow entry.
        if (!unit_trusts_unit(unit, other) && !(is_independent(other) && sides_allow_entry(unit, other))) {
            if (try_hostile(unit, other, x, y, z, true, reason))
                return 1;
            if (try_collect(unit, x, y))
                return 1;
            // Checked here without try_move, so a failure does not replace the ammunition reason
            // that try_hostile may have left.
            int r = check_move_action(unit, unit, x, y, z);
            if (r == H_ACTION_OK) {
                net_prep_move_action(unit, unit, x, y, z);
                return 1;
            }
            return 0;
        }
        // A friendly unit with room is boarded. The case ends the search even if the entry cannot
        // be made at this moment.
        if (can_occupy(unit, other)) {
            if (check_enter_action(unit, unit, other) == H_ACTION_OK)
                net_prep_enter_action(unit, unit, other);
            return 1;
        }
        // The reverse case: the unit picks up the other one and goes on to the cell. The one
        // boarding acts for itself if its type has action points, else the unit acts for it. The
        // entry is requested before the move, while both are where they were checked.
        if (can_occupy(other, unit)) {
            a_unit *actor = u_acp(other->type) > 0 ? other : unit;
            net_prep_enter_action(actor, other, unit);
            net_set_move_to_task(unit, x, y, 0);
            return 1;
        }
        // The unit clicked may itself be aboard something, so its transport and the transport of
        // that one are tried as well.
        a_unit *carriers[2] = {other->transport,
                               other->transport != nullptr ? other->transport->transport : nullptr};
        for (a_unit *t : carriers) {
            if (t == nullptr || !can_occupy(unit, t))
                continue;
            if (check_enter_action(unit, unit, t) == H_ACTION_OK)
                net_prep_enter_action(unit, unit, t);
            return 1;
        }
        // Merging: all the unit's hit points are offered to the other one.
        if (check_transfer_part_action(unit, unit, unit->hp, other) == H_ACTION_OK) {
            net_prep_transfer_part_action(unit, unit, unit->hp, other);
            return 1;
        }
        if (try_collect(unit, x, y))
            return 1;
        return try_move(unit, x, y, z, reason) ? 1 : 0;
    }
    if (immobile_advanced(unit)) {
        net_toggle_user_at(unit->id, x, y);
        return 1;
    }
    // In the unit's own cell a trusted unit is merged with or, failing that, boarded; another is
    // attacked, without overrun, since there is no cell to advance into.
    if (other != nullptr) {
        if (unit_trusts_unit(unit, other)) {
            if (check_transfer_part_action(unit, unit, unit->hp, other) == H_ACTION_OK) {
                net_prep_transfer_part_action(unit, unit, unit->hp, other);
                return 1;
            }
            if (check_enter_action(unit, unit, other) == H_ACTION_OK) {
                net_prep_enter_action(unit, unit, other);
                return 1;
            }
            return 0;
        }
        return try_hostile(unit, other, x, y, z, false, reason) ? 1 : 0;
    }
    // A move to the cell the unit is already in takes it out of its transport.
    if (unit->transport != nullptr)
        return try_move(unit, x, y, z, reason) ? 1 : 0;
    return 1;
}

int unit_could_attack(a_unit *unit, int, a_side *side, int, int)
{
    // Every combat model answers yes; only trust keeps the cursor off.
    return trusted_side(unit->side, side) ? 0 : 1;
}

int impl_move_to(a_side *side, a_unit *unit, int x, int y, int)
{
    if (side->designer) {
        notify(side, "%s will teleport to (%d,%d).", unit_handle(side, unit), x, y);
        net_designer_teleport(unit, x, y, nullptr);
        return 1;
    }
    // Judged by what the side believes about the cell, not by what is really there.
    bool room = side_thinks_it_can_put_type_at(side, unit->type, x, y) != 0;
    // A direction to start in is needed as well as room; which of the two is missing decides the
    // notice below.
    if (room && choose_move_direction(unit, x, y, 0) >= 0) {
        notify(side, "%s will move to (%d,%d).", unit_handle(side, unit), x, y);
        net_set_move_to_task(unit, x, y, 0);
        return 1;
    }
    if (!room)
        notify(side, "%s cannot move to (%d,%d). No room.", unit_handle(side, unit), x, y);
    else
        notify(side, "%s cannot move to (%d,%d). No way there.", unit_handle(side, unit), x, y);
    notify(side, "Please pick a new destination (or Escape to cancel).");
    return 0;
}

int impl_build(a_side *side, a_unit *unit, int type, int x, int y, int count)
{
    if (!is_unit_type(type)) {
        run_warning("Unit type %d cannot be built", type);
        return 0;
    }
    // The pair 0,0 stands for the unit's own cell.
    if (x == 0 && y == 0) {
        x = unit->x;
        y = unit->y;
    }
    if (!unit_can_build_type_at(unit, type, x, y))
        return 0;
    if (u_speed(unit->type) > 0) {
        if (count <= 0)
            count = 1;
    } else {
        // For a builder that cannot move, a negative count asks for the run length in its side's
        // doctrine. A count of -1 with a run of 5 builds 5; without a doctrine, or with a run of
        // 0, one is built. A mobile builder does not consult the doctrine.
        if (count < 0) {
            const a_doctrine *doctrine = doctrine_for(side, unit->type);
            count = doctrine != nullptr && doctrine->construction_run != nullptr
                        ? doctrine->construction_run[type]
                        : 0;
        }
        if (count <= 0)
            count = 1;
    }
    notify(side, "%s will build %d %s at (%d,%d).", unit_handle(side, unit), count,
           utypes[type].name, x, y);
    net_set_build_task(unit, type, count, x, y);
    // Both building and creating must reach the cell, so the shorter range counts. The move is
    // pushed after the build task is set, so that the unit goes within range first and then
    // builds.
    int range = std::min(uu_build_range(unit->type, type), uu_create_range(unit->type, type));
    if (distance(unit->x, unit->y, x, y) > range)
        net_push_move_to_task(unit, x, y, range);
    return 1;
}

int impl_change_type(a_side *side, a_unit *unit, int type)
{
    if (!is_unit_type(type)) {
        run_warning("Unit type %d is not a type to change into", type);
        return 0;
    }
    // The room is judged with the unit itself left out, since the new type takes the place of the
    // old one.
    if (!type_can_occupy_cell_without(type, unit->x, unit->y, unit)) {
        cmd_error(side, "%s cannot change into a %s: not enough room.", unit_handle(side, unit),
                  utypes[type].name);
        return 0;
    }
    int r = check_change_type_action(unit, unit, type);
    if (r == H_ACTION_OK) {
        notify(side, "%s changes into a %s.", unit_handle(side, unit), utypes[type].name);
        net_prep_change_type_action(unit, unit, type);
        return 1;
    }
    cmd_error(side, "%s cannot change into a %s: %s.", unit_handle(side, unit), utypes[type].name,
              action_result_desc(r));
    return 0;
}

// Tells whether a unit is waiting for orders from its player: in play, complete, able to act, not
// busy, and with a plan that is awake and has run out of tasks.
int could_be_next_unit(a_unit *unit)
{
    if (unit == nullptr || !in_play(unit) || !completed(unit) || unit->act == nullptr)
        return 0;
    a_plan *plan = unit->plan;
    // A unit may act with action points left. One whose type acts without them counts too if it
    // can build, unless its building is done and its plan is not waiting for tasks.
    bool may_act = unit->act->acp > 0
                   || (u_acp_independent(unit->type) && can_build(unit)
                       && (unit->buildingdone != 1 || (plan != nullptr && plan->waitingfortasks)));
    // The plan has to be tested here, before the next line reads its flags.
    if (!may_act || plan == nullptr || unit->busy)
        return 0;
    return !plan->asleep && !plan->reserve && !plan->delayed && plan->waitingfortasks ? 1 : 0;
}

namespace {

bool next_unit_gates(a_side *side)
{
    return side != nullptr && side->ingame && !side->finishedturn && side->actionvector != nullptr;
}

bool wants_orders(a_side *side, a_unit *unit)
{
    return unit != nullptr && could_be_next_unit(unit) && side_controls_unit(side, unit);
}

}  // namespace

a_unit *autonext_unit(a_side *side, a_unit *unit)
{
    if (!next_unit_gates(side))
        return nullptr;
    // A current unit that still needs orders is kept, so calling this again does not skip it.
    if (wants_orders(side, unit))
        return unit;
    const a_unitvector *vec = side->actionvector;
    int n = vec->numunits, start = -1;
    for (int i = 0; i < n && start < 0; ++i) {
        a_unit *u = vec->units[i].unit;
        // The search starts from the given unit, or without one from the first unit in play that
        // the side controls. A unit missing from the vector ends the search with null.
        if (unit != nullptr ? u == unit
                            : u != nullptr && in_play(u) && side_controls_unit(side, u))
            start = i;
    }
    if (start < 0)
        return nullptr;
    // Goes once round the vector and ends at the starting place itself. With 4 units and start 2
    // the order is 3, 0, 1, 2.
    for (int k = 1; k <= n; ++k) {
        a_unit *u = vec->units[(start + k) % n].unit;
        if (wants_orders(side, u))
            return u;
    }
    return nullptr;
}

a_unit *autonext_unit_inbox(a_side *side, a_unit *unit, a_vp *vp)
{
    if (!next_unit_gates(side))
        return nullptr;
    if (wants_orders(side, unit))
        return unit;
    int rx, ry, rtype = 0;
    // Nearness is measured from the current unit; without one from the cell in the middle of the
    // window, or from the middle of the area when the window's middle is off the map.
    if (unit != nullptr) {
        rx = unit->x;
        ry = unit->y;
        rtype = unit->type;
    } else if (!nearest_cell(vp, vp->pixel_width / 2, vp->pixel_height / 2, &rx, &ry, nullptr,
                             nullptr)) {
        rx = area.width / 2;
        ry = area.halfheight;
    }
    a_unit *best = nullptr;
    int bestscore = -999;
    const a_unitvector *vec = side->actionvector;
    for (int i = 0; i < vec->numunits; ++i) {
        a_unit *u = vec->units[i].unit;
        if (!wants_orders(side, u))
            continue;
        // Being well within the window outweighs nearness, and a shared type breaks close calls. A
        // unit 3 cells away in the middle scores 7 + 10 = 17, and an adjacent one outside it but
        // of the same type 9 + 2 = 11. Equal scores keep the earlier unit.
        int score = 10 - distance(u->x, u->y, rx, ry);
        if (cell_is_in_middle(vp, u->x, u->y))
            score += 10;
        if (u->type == rtype)
            score += 2;
        if (score > bestscore) {
            bestscore = score;
            best = u;
        }
    }
    return best;
}

// Steps through a cell's units in depth-first order: into the occupants, then along the list, then
// up to the next neighbour of a transport. From the last unit it goes round to the cell's first,
// so repeated calls visit them all.
a_unit *find_next_occupant(a_unit *unit)
{
    if (unit->occupant != nullptr)
        return unit->occupant;
    if (unit->nexthere != nullptr)
        return unit->nexthere;
    for (a_unit *t = unit->transport; t != nullptr; t = t->transport)
        if (t->nexthere != nullptr)
            return t->nexthere;
    // The end of the cell: around to its first unit.
    a_unit *first = unit_at(unit->x, unit->y);
    return first != nullptr ? first : unit;
}

a_unit *embarkation_unit(a_unit *unit)
{
    // The present transport is left out, since the unit is already aboard it.
    auto fits = [unit](a_unit *c) {
        return c != unit && c != unit->transport
               && check_enter_action(unit, unit, c) == H_ACTION_OK;
    };
    for (a_unit *u = unit_at(unit->x, unit->y); u != nullptr; u = u->nexthere) {
        if (fits(u))
            return u;
        // Looks one level into each unit of the cell, so a carrier standing inside another can be
        // found, but not one nested deeper.
        for (a_unit *o = u->occupant; o != nullptr; o = o->nexthere)
            if (fits(o))
                return o;
    }
    return nullptr;
}

// Turns a key into a direction. Returns 0 for a key that is none, 1 for one direction, and 2 for
// straight up or down, which lies between two. The outputs may be null; the modifier, 1 for a
// capital and 2 for a control character, is written even when the result is 0.
int char_to_dir(int ch, int *dirp, int *dir2p, int *modp)
{
    int mod = 0;
    if (ch >= 'A' && ch <= 'Z') {
        ch += 'a' - 'A';
        mod = 1;
    } else if (ch >= 1 && ch <= 26) {
        // Control characters are 96 below their letters: control-U is 21 and gives 117, which is
        // u.
        ch += 96;
        mod = 2;
    }
    if (modp != nullptr)
        *modp = mod;
    for (int d = 0; d < 6; ++d)
        if (dirchars[d] == ch) {
            if (dirp != nullptr)
                *dirp = d;
            return 1;
        }
    if (ch == 'k' || ch == 'j') {
        // No hexagon side faces straight up or down, so k stands for directions 5 and 0 and j for
        // 3 and 2. Which comes first is drawn at random, so repeated steps do not drift to one
        // side.
        int first = ch == 'k' ? 5 : 3, second = ch == 'k' ? 0 : 2;
        bool even = xrandom(257) % 2 == 0;
        if (dirp != nullptr)
            *dirp = even ? first : second;
        if (dir2p != nullptr)
            *dir2p = even ? second : first;
        return 2;
    }
    return 0;
}

namespace {

bool ready_for_supplies(const a_unit *unit) { return in_play(unit) && completed(unit); }

// Sets or clears the plan's low-supply flag by where the unit stands now.
void note_supply(a_unit *unit, bool set_when_low)
{
    if (unit->plan == nullptr)
        return;
    // With set_when_low the flag is raised if supplies have passed the halfway point; without it
    // the flag is cleared if they have not. In the other cases it stays as it was, so giving does
    // not clear a flag and receiving does not raise one.
    bool past = past_halfway_point(unit) != 0;
    if (set_when_low ? past : !past) {
        unit->plan->supply_is_low = set_when_low ? 1 : 0;
        update_unit_display(unit->side, unit, 1);
    }
}

// What is asked of each material: the request, or sensible when -1.
bool give_supplies_to(a_unit *unit, a_unit *receiver, const int16_t *amounts, int16_t *given)
{
    if (!ready_for_supplies(receiver))
        return false;
    bool any = false;
    for (int m = 0; m < nummtypes; ++m) {
        given[m] = 0;
        int room = um_storage_x(receiver->type, m) - receiver->supply[m];
        // Bounded by what the giver has and by what the receiver can still store.
        int available = std::min<int>(unit->supply[m], room);
        // Without a request half of what could go is given, and a giver below half its own storage
        // halves the amount again, but to no less than 1. A giver with 20 of 100 and a receiver
        // with room for 30 give 20 / 2 = 10, then 5.
        int amount = amounts == nullptr || amounts[m] == -1 ? available / 2 : amounts[m];
        if (amount > 0 && unit->supply[m] < um_storage_x(unit->type, m) / 2)
            amount = std::max(1, amount / 2);
        if (amount <= 0)
            continue;
        int moved = transfer_supply(unit, receiver, m, amount);
        // Records what really moved, which may differ from what was asked.
        given[m] = static_cast<int16_t>(moved);
        if (moved > 0)
            any = true;
    }
    if (any) {
        note_supply(unit, true);
        note_supply(receiver, false);
    }
    return any;
}

// The next unit of a depth-first walk within top, or null at its end.
a_unit *next_within(a_unit *u, a_unit *top)
{
    // Goes down first, then sideways, and climbs when a list ends. Reaching top stops the walk, so
    // units beside top are not visited. u must be top or somewhere inside it.
    if (u->occupant != nullptr)
        return u->occupant;
    while (u != top && u->nexthere == nullptr)
        u = u->transport;
    return u != top ? u->nexthere : nullptr;
}

}  // namespace

// Gives to one receiver only and returns it, or null when nobody took anything. The order is the
// transport, trusted units aboard at any depth, trusted units in the cell, then the neighbouring
// cells. given is rewritten for each receiver tried, so it describes the one returned.
a_unit *give_supplies(a_unit *unit, const int16_t *amounts, int16_t *given)
{
    // The unit's own transport is asked without a test of trust.
    if (unit->transport != nullptr && give_supplies_to(unit, unit->transport, amounts, given))
        return unit->transport;
    auto trusted_taker = [&](a_unit *u) {
        return u != unit && unit_trusts_unit(unit, u) && give_supplies_to(unit, u, amounts, given);
    };
    for (a_unit *o = unit->occupant; o != nullptr; o = next_within(o, unit))
        if (trusted_taker(o))
            return o;
    for (a_unit *u = unit_at(unit->x, unit->y); u != nullptr; u = u->nexthere)
        if (trusted_taker(u))
            return u;
    // Two passes, so that the units standing directly in all six neighbouring cells are asked
    // before any that are carried there.
    for (int pass = 0; pass < 2; ++pass)
        for (int dir = 0; dir < 6; ++dir) {
            int nx, ny;
            if (!point_in_dir(unit->x, unit->y, dir, &nx, &ny))
                continue;
            for (a_unit *top = unit_at(nx, ny); top != nullptr; top = top->nexthere) {
                if (pass == 0) {
                    if (trusted_taker(top))
                        return top;
                    continue;
                }
                for (a_unit *u = top; u != nullptr; u = next_within(u, top))
                    if (trusted_taker(u))
                        return u;
            }
        }
    return nullptr;
}

int take_supplies(a_unit *unit, const int16_t *amounts, int16_t *taken)
{
    a_unit *transport = unit->transport;
    if (transport != nullptr && !ready_for_supplies(transport))
        transport = nullptr;
    // The transport's own transport supplies too, but is reached only through a transport that is
    // itself ready.
    a_unit *outer = transport != nullptr ? transport->transport : nullptr;
    if (outer != nullptr && !ready_for_supplies(outer))
        outer = nullptr;
    int result = 0;
    bool any = false;
    for (int m = 0; m < nummtypes; ++m) {
        taken[m] = 0;
        // Without a request the unit is filled to its storage limit. Wanting anything at all makes
        // the result 1, even if nothing can be had; taken tells what arrived.
        int want = amounts == nullptr || amounts[m] == -1
                       ? um_storage_x(unit->type, m) - unit->supply[m]
                       : amounts[m];
        if (want > 0)
            result = 1;
        // The outer carrier is drawn on first, so the direct transport gives only what is still
        // missing.
        for (a_unit *supplier : {outer, transport}) {
            if (supplier == nullptr || want <= 0)
                continue;
            int amount = want;
            // A supplier below half its storage of a material that it uses itself gives half, but
            // at least 1. Asked for 10 with 30 of 100 left, it gives 5.
            if (supplier->supply[m] < um_storage_x(supplier->type, m) / 2
                && (um_base_consumption(supplier->type, m) > 0
                    || um_consumption_per_move(supplier->type, m) > 0))
                amount = std::max(1, amount / 2);
            int moved = transfer_supply(supplier, unit, m, amount);
            taken[m] = static_cast<int16_t>(taken[m] + moved);
            want -= moved;
            if (moved > 0)
                any = true;
        }
    }
    if (any) {
        if (transport != nullptr)
            note_supply(transport, true);
        note_supply(unit, false);
    }
    return result;
}

// Chooses the cell a side's view starts on: the centre set for the side, else its unit nearest to
// the starting point, else that point itself, else a middle cell of the area.
void pick_a_focus(a_side *side, int *xp, int *yp)
{
    if (in_area(side->init_center_x, side->init_center_y)) {
        *xp = side->init_center_x;
        *yp = side->init_center_y;
        return;
    }
    if (side->startx < 0 || side->starty < 0)
        calc_start_xy(side);
    if (side->startx < 0 || side->starty < 0) {
        *xp = area.width / 2 - area.height / 4;
        *yp = area.halfheight;
        return;
    }
    int sx = side->startx, sy = side->starty;
    *xp = sx;
    *yp = sy;
    if (side->unithead == nullptr)
        return;
    // A unit replaces the starting point only when nearer to it than the area's largest dimension.
    // The unit list is a ring, so the walk ends on coming back to its head.
    int best = area.maxdim;
    for (a_unit *u = side->unithead->next; u != side->unithead; u = u->next) {
        if (!in_play(u))
            continue;
        int d = distance(u->x, u->y, sx, sy);
        if (d < best) {
            best = d;
            *xp = u->x;
            *yp = u->y;
            if (d == 0)
                break;
        }
    }
}

int num_active_displays()
{
    int n = 0;
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (active_display(side))
            ++n;
    return n;
}

void reset_ui()
{
    reset_recorded_imfs();
    reset_ui_chars();
    big_unit_images = 0;
}

// ---- Type images and what a side sees ----

a_image_family **recorded_imfs = nullptr;
// The first num_recorded_imfs places of the array are in use and max_recorded_imfs are allocated.
// The families are not owned by the array.
int num_recorded_imfs = 0;
int max_recorded_imfs = 0;

// One character per type, indexed by type number; null until init_ui_chars and again after
// reset_ui_chars.
char *unitchars = nullptr;
char *terrchars = nullptr;
char unseen_char_1 = ' ';
char unseen_char_2 = ' ';

namespace {

bool nonempty(const char *text) { return text != nullptr && text[0] != '\0'; }

// A zero-filled bitmap of the image's, from the image budget; null when
// the budget refuses it.
uint8_t *new_bitmap(uint8_t **slot, int64_t size)
{
    // Replaces a bitmap the image may already have. If the budget refuses the new one the slot
    // stays null, so callers test the result before drawing into it.
    image_data_free(*slot);
    *slot = static_cast<uint8_t *>(image_data_alloc(size));
    return *slot;
}

a_image_family *after_generation(a_image_family *imf)
{
    // The hook may hand back another family than it was given, so callers go on with the returned
    // one.
    if (imf_interp_hook != nullptr)
        return imf_interp_hook(imf, nullptr, 0);
    return imf;
}

// A 16 by 16 picture: the index bits on every inner row, a bar across the
// middle, and a mask one pixel in from the edges.
a_image_family *add_default_unit_image(a_image_family *imf, int u)
{
    a_image *img = get_img(imf, 16, 16);
    if (img == nullptr)
        return imf;
    if (uint8_t *mono = new_bitmap(&img->mono_bits, 32)) {
        // Each row is two bytes that together hold u * 16, which puts the index bits in the middle
        // of the row. Type 300 gives 4800, stored as 0x12 and 0xC0.
        for (int row = 2; row <= 13; ++row) {
            mono[2 * row] = static_cast<uint8_t>((u >> 4) & 0xFF);
            mono[2 * row + 1] = static_cast<uint8_t>((u * 16) & 0xFF);
        }
        for (int row = 7; row <= 8; ++row) {
            mono[2 * row] = 0x1F;
            mono[2 * row + 1] = 0xF8;
        }
    }
    if (uint8_t *mask = new_bitmap(&img->mask_bits, 32)) {
        for (int row = 1; row <= 14; ++row) {
            mask[2 * row] = 0x7F;
            mask[2 * row + 1] = 0xFE;
        }
    }
    return after_generation(imf);
}

// The 8 by 8 tile of materials and terrain: the index bits around a bar.
void fill_type_tile(a_image *img, int i)
{
    img->tile = 1;
    if (uint8_t *mono = new_bitmap(&img->mono_bits, 8)) {
        // The index is shifted two bits in from the right edge and cut to a byte, so type 5 gives
        // 0x14, and types 64 apart get the same picture.
        uint8_t bits = static_cast<uint8_t>((i << 2) & 0xFF);
        mono[1] = mono[2] = mono[4] = mono[5] = bits;
        mono[3] = 0x7E;
    }
}

a_image_family *add_default_material_image(a_image_family *imf, int m)
{
    if (a_image *img = get_img(imf, 8, 8))
        fill_type_tile(img, m);
    if (a_image *solid = get_img(imf, 1, 1)) {
        solid->tile = 1;
        // Spreads the materials evenly over greys from 15000 to below 60000: three materials get
        // 15000, 30000 and 45000.
        int grey = static_cast<int>(15000 + static_cast<int64_t>(m) * 45000 / std::max<int>(nummtypes, 1));
        release_color_table(solid->color_table);
        solid->color_table = new_color_table();
        // An entry is the colour's index followed by its three components, equal here for a grey.
        solid->color_table[0] = 0;
        solid->color_table[1] = grey;
        solid->color_table[2] = grey;
        solid->color_table[3] = grey;
        solid->color_count = 1;
        // Its one entry is also its palette, as a picture read from a file
        // would have it.
        solid->palette = cons(cons(new_number(0),
                                   cons(new_number(grey),
                                        cons(new_number(grey), cons(new_number(grey), lispnil)))),
                              lispnil);
    }
    return after_generation(imf);
}

a_image_family *add_default_terrain_image(a_image_family *imf, int t)
{
    if (a_image *img = get_img(imf, 8, 8))
        fill_type_tile(img, t);
    return after_generation(imf);
}

// An 8 by 8 picture framed top and bottom, the side number between.
a_image_family *add_default_side_image(a_image_family *imf, int n)
{
    a_image *img = get_img(imf, 8, 8);
    if (img == nullptr)
        return imf;
    if (uint8_t *mono = new_bitmap(&img->mono_bits, 8)) {
        mono[0] = mono[7] = 0xFF;
        for (int row = 1; row <= 6; ++row)
            mono[row] = static_cast<uint8_t>(n & 0xFF);
    }
    if (uint8_t *mask = new_bitmap(&img->mask_bits, 8))
        memset(mask, 0xFF, 8);
    return after_generation(imf);
}

// The family of a type's images, with a generated image when it has none.
template <typename Generate>
a_image_family *type_images(const char *image_name, const char *own_name, int index,
                            Generate generate)
{
    // The image name given for the type comes first, then its own name. Types that name the same
    // image share one family.
    const char *name = nonempty(image_name) ? image_name : own_name;
    if (name == nullptr)
        name = "";
    a_image_family *imf = get_generic_images(name);
    // A picture is generated only when the family turned up without images, and the placeholder
    // mark tells it from a real one.
    if (imf != nullptr && imf->images == nullptr) {
        imf->placeholder = 1;
        imf = generate(imf, index);
    }
    record_imf_get(imf);
    return imf;
}

}  // namespace

a_image_family *get_unit_type_images(a_side *, int u)
{
    if (!is_unit_type(u))
        return nullptr;
    const char *own = u_internal_name(u);
    if (!nonempty(own))
        own = u_type_name(u);
    a_image_family *imf = type_images(u_image_name(u), own, u, add_default_unit_image);
    // Only the first image of the family is measured. The switch affects all stacks, not just this
    // type.
    if (imf != nullptr && imf->images != nullptr && imf->images->width > 32)
        big_unit_images = 1;
    return imf;
}

a_image_family *get_material_type_images(a_side *, int m)
{
    if (m < 0 || m >= nummtypes)
        return nullptr;
    return type_images(m_image_name(m), m_type_name(m), m, add_default_material_image);
}

a_image_family *get_terrain_type_images(a_side *, int t)
{
    if (t < 0 || t >= numttypes)
        return nullptr;
    return type_images(t_image_name(t), t_type_name(t), t, add_default_terrain_image);
}

a_image_family *get_emblem_images(a_side *side, a_side *side2)
{
    std::string name;
    if (side2 == nullptr) {
        name = "s0";
    } else if (nonempty(side2->emblem_name)) {
        name = side2->emblem_name;
    } else {
        // The first colour of the scheme, else the side's number; every
        // copy is told the name chosen.
        if (nonempty(side2->color))
            name.assign(side2->color, strcspn(side2->color, ","));
        if (name.empty())
            name = "s" + std::to_string(side_number(side2));
        net_set_side_emblemname(side, side2, name.c_str());
    }
    a_image_family *imf = get_generic_images(name.c_str());
    // The name none is a request for no emblem, so that family is left empty.
    if (imf != nullptr && imf->images == nullptr && name != "none") {
        imf->placeholder = 1;
        imf = add_default_side_image(imf, side2 != nullptr ? side_number(side2) : 0);
    }
    record_imf_get(imf);
    return imf;
}

void record_imf_get(a_image_family *imf)
{
    if (imf == nullptr || imf->name == nullptr)
        return;
    // A family is recorded once per name, so its image data is made on the first request alone and
    // later calls return here.
    for (int i = 0; i < num_recorded_imfs; ++i)
        if (strcmp(recorded_imfs[i]->name, imf->name) == 0)
            return;
    if (recorded_imfs == nullptr) {
        max_recorded_imfs = numttypes + numutypes + 17;
        recorded_imfs =
            static_cast<a_image_family **>(xmalloc(max_recorded_imfs * sizeof(*recorded_imfs)));
    } else if (num_recorded_imfs >= max_recorded_imfs) {
        // Grows by half and copies the pointers over. The new array is in place before the family
        // is added below.
        int grown = max_recorded_imfs + max_recorded_imfs / 2;
        auto **bigger = static_cast<a_image_family **>(xmalloc(grown * sizeof(*recorded_imfs)));
        memcpy(bigger, recorded_imfs, num_recorded_imfs * sizeof(*recorded_imfs));
        free(recorded_imfs);
        recorded_imfs = bigger;
        max_recorded_imfs = grown;
    }
    recorded_imfs[num_recorded_imfs++] = imf;
    make_generic_image_data(imf);
}

void reset_recorded_imfs()
{
    // Frees the list but not the families in it. The next record_imf_get allocates afresh, sized
    // by the type counts of that time.
    free(recorded_imfs);
    recorded_imfs = nullptr;
    num_recorded_imfs = 0;
    max_recorded_imfs = 0;
}

void describe_imf(a_side *side, const char *kind, const char *name, a_image_family *imf)
{
    // Without a debug file nothing is printed, but the walk over the images still takes place,
    // since the describing hook must see each of them.
    bool listing = DebugG != 0 && dgfp != nullptr;
    if (kind == nullptr)
        kind = "";
    if (name == nullptr)
        name = "";
    if (imf == nullptr) {
        if (listing)
            debugg_printf("No image family for %s %s for %s", kind, name, side_desig(side));
        return;
    }
    if (listing) {
        debugg_printf("%s %s family for %s has %d images", kind, name, side_desig(side),
                      imf->image_count);
        if (imf->source_file != nullptr && imf->source_file->name != nullptr)
            debugg_printf(" and is in %s", imf->source_file->name);
        debugg_printf("\n");
    }
    for (a_image *img = imf->images; img != nullptr; img = img->next) {
        if (listing) {
            debugg_printf("    %dx%d", img->width, img->height);
            if (img->tile)
                debugg_printf(" tile");
            if (img->terrain)
                debugg_printf(" terrain");
            if (img->connection)
                debugg_printf(" connection");
            if (img->border)
                debugg_printf(" border");
            if (img->transition)
                debugg_printf(" transition");
            if (img->subimage_count > 0)
                debugg_printf(" %d subimages", img->subimage_count);
        }
        if (imf_describe_hook != nullptr)
            imf_describe_hook(side, img);
        if (listing)
            debugg_printf("\n");
    }
}

void init_ui_chars()
{
    // An existing array is kept, so after the types change reset_ui_chars has to come first. A
    // type without a character of its own gets the first letter of its name.
    if (unitchars == nullptr && numutypes > 0) {
        unitchars = static_cast<char *>(xmalloc(numutypes + 1));
        for (int u = 0; u < numutypes; ++u) {
            const char *c = u_uchar(u);
            const char *from = nonempty(c) ? c : utype_name_n(u, 1);
            unitchars[u] = from != nullptr ? from[0] : '\0';
        }
    }
    if (terrchars == nullptr && numttypes > 0) {
        terrchars = static_cast<char *>(xmalloc(numttypes + 1));
        for (int t = 0; t < numttypes; ++t) {
            const char *c = t_char(t);
            const char *from = nonempty(c) ? c : t_type_name(t);
            terrchars[t] = from != nullptr ? from[0] : '\0';
        }
    }
    unseen_char_1 = unseen_char_2 = ' ';
    const char *unseen = g_unseen_char();
    if (nonempty(unseen)) {
        // One character serves for both; a second one in the string replaces the copy.
        unseen_char_1 = unseen_char_2 = unseen[0];
        if (unseen[1] != '\0')
            unseen_char_2 = unseen[1];
    }
}

void reset_ui_chars()
{
    free(unitchars);
    free(terrchars);
    unitchars = terrchars = nullptr;
    unseen_char_1 = unseen_char_2 = ' ';
}

namespace {

// Shown everything, as a designer or by the show-all switch.
bool side_shown_all(const a_side *side)
{
    return side != nullptr && (side->show_all || side->designer);
}

}  // namespace

// The terrain to show the side at a cell, or -1 when it does not know the cell or the cell is
// outside the area. The answer is the terrain as it is now, not as the side remembers it.
int terrain_seen_at(a_side *side, int x, int y)
{
    if (!in_area(x, y))
        return -1;
    if (!side_shown_all(side) && !side_knows_terrain(side, x, y))
        return -1;
    return terrain_at(x, y);
}

a_unit *unit_seen_at(a_side *side, int x, int y)
{
    if (!in_area(x, y))
        return nullptr;
    // A unit needs present coverage of its cell, while terrain needs only to be known.
    if (!side_shown_all(side) && side_coverage_at(side, x, y) == 0)
        return nullptr;
    return unit_at(x, y);
}

int utype_seen_at(a_side *side, int x, int y)
{
    a_unit *unit = unit_seen_at(side, x, y);
    return unit != nullptr ? unit->type : -1;
}

// ---- Transitions, borders, coatings, legends and intervals ----

void set_contour_interval(a_vp *vp, int interval)
{
    if (vp == nullptr)
        return;
    int range = area.max_elev - area.min_elev;
    int steps;
    if (interval <= 0) {
        // At most 15 steps and at least 1, so the division below is valid on level ground. A range
        // of 3000 gives 15 steps of 200; a range of 5 gives 5 steps of 1.
        steps = std::max(1, std::min(range, 15));
        vp->contour_interval = saturated<int16_t>(range / steps);
        vp->contour_interval_set = 0;
    } else {
        vp->contour_interval = saturated<int16_t>(interval);
        vp->contour_interval_set = 1;
        // The interval is positive here, so it can divide. A range of 3000 with an interval of 400
        // gives 7 steps.
        steps = range / vp->contour_interval;
    }
    // The cached contours are dropped only when the number of steps changes; the next drawing then
    // has to make them again.
    if (saturated<int16_t>(steps) != vp->contour_steps) {
        vp->contour_steps = saturated<int16_t>(steps);
        free(vp->contour_cache);
        vp->contour_cache = nullptr;
    }
}

void set_meridian_interval(a_vp *vp, int interval)
{
    if (vp == nullptr)
        return;
    vp->meridian_interval = saturated<int16_t>(interval);
    vp->lat_meridian_interval = 0;
    vp->lon_meridian_interval = 0;
}

int any_borders_in_dir(int x, int y, int dir)
{
    if (area.aux_terrain == nullptr || dir < 0 || dir >= NUMDIRS || next_bord_type == nullptr)
        return 0;
    // Border types form a chain through next_bord_type that ends at a negative number. Each layer
    // holds one bit per direction.
    for (int t = first_bord_type; t >= 0 && t < numttypes; t = next_bord_type[t])
        if (aux_terrain_defined(t) && (aux_terrain_at(x, y, t) & (1 << dir)))
            return 1;
    return 0;
}

int any_coating_at(int x, int y)
{
    if (numcoattypes == 0)
        return -1;
    // Returns the lowest-numbered coating with any depth, or -1 for bare ground.
    // compute_transition compares these numbers.
    for (int t = 0; t < numttypes; ++t)
        if (t_subtype(t) == 3 && aux_terrain_defined(t) && aux_terrain_at(x, y, t) > 0)
            return t;
    return -1;
}

namespace {

// The view or the side is shown everything.
bool shows_all(const a_side *side, const a_vp *vp)
{
    return (vp != nullptr && vp->show_all) || (side != nullptr && side->show_all);
}

bool night_at(int x, int y) { return cell_lighting(x, y) == 0; }

int lighting_shade(const a_vp *vp, int x, int y)
{
    return vp->draw_lighting && night_at(x, y) ? -2 : 0;
}

// How dark the side's map draws a cell: 0 plain, -1 outside its coverage,
// -2 unseen by a designer or at night.
int shade_level(a_side *side, const a_vp *vp, int x, int y)
{
    // Lower levels are darker, and compute_transition relies on that order. Lack of coverage is
    // tested before night, so an uncovered cell is -1 even in the dark.
    if (side != nullptr && side->designer && !vp->show_all)
        return side_knows_terrain(side, x, y) ? 0 : -2;
    bool sees_everything = shows_all(side, vp) || (side != nullptr && side->see_all);
    if (!sees_everything && vp->draw_coverage && side_coverage_at(side, x, y) == 0)
        return -1;
    return lighting_shade(vp, x, y);
}

// The terrain beside the transition in dir2: t1 when there is no
// neighbour that way.
int corner_terrain(int x, int y, int dir2, int t1)
{
    int x2, y2;
    if (!point_in_dir(x, y, dir2, &x2, &y2))
        return t1;
    return in_area(x2, y2) ? terrain_at(x2, y2) : 0;
}

}  // namespace

// Decides whether the edge of cell (x, y) towards dir is to be blended with its neighbour and, if
// so, gives the box to draw in and one of four shapes. The outputs are optional and are written
// only when the result is 1.
int compute_transition(a_side *side, a_vp *vp, int x, int y, int dir, int *sxp, int *syp,
                       int *swp, int *shp, int *kindp)
{
    if (vp == nullptr || dir < 0 || dir >= NUMDIRS || !in_area(x, y))
        return 0;
    int x2, y2;
    if (!point_in_dir(x, y, dir, &x2, &y2))
        return 0;
    if (!shows_all(side, vp)
        && (!side_knows_terrain(side, x, y) || !side_knows_terrain(side, x2, y2)))
        return 0;
    int t1 = terrain_at(x, y);
    int t2 = in_area(x2, y2) ? terrain_at(x2, y2) : 0;
    // Of two different terrains only the cell with the lower number draws the transition, so an
    // edge is not blended from both sides. A border along the edge takes its place.
    if (t2 < t1 || any_borders_in_dir(x, y, dir))
        return 0;
    // With equal terrain the cell still draws one if its coating number is higher than the
    // neighbour's or its shade is lighter.
    if (t2 == t1) {
        int c1 = any_coating_at(x, y), c2 = any_coating_at(x2, y2);
        if (c1 <= c2 && shade_level(side, vp, x, y) <= shade_level(side, vp, x2, y2))
            return 0;
    }
    // The directions to either side of dir: for 0 these are 1 and 5. Whether the neighbour's
    // terrain goes on there, with no border between, decides the shape at each end.
    int dir_a = (dir + 1) % NUMDIRS, dir_b = (dir + 5) % NUMDIRS;
    bool a_matches = corner_terrain(x, y, dir_a, t1) == t2 && !any_borders_in_dir(x, y, dir_a);
    bool b_matches = corner_terrain(x, y, dir_b, t1) == t2 && !any_borders_in_dir(x, y, dir_b);
    int sx0, sy0;
    xform_cell(vp, x, y, &sx0, &sy0);
    int cw = vp->cell_width, ch = vp->cell_height, rs = vp->row_step;
    int h = cw / 2;
    // Directions 0 to 2 face right and use the right half of the cell, the others the left half.
    int sx = (dir <= 2) ? sx0 + h : sx0;
    int sy, sh;
    // The three bands cover the cell's height without a gap. At power 5, with height 48 and step
    // 37, they are rows 0 to 11 for the upper edges, 12 to 35 for the sides and 36 to 47 for the
    // lower edges.
    switch (dir) {
    case 0:
    case 5:
        sy = sy0;
        sh = ch - rs + 1;
        break;
    case 1:
    case 4:
        sy = sy0 + ch - rs + 1;
        sh = 2 * rs - ch - 2;
        break;
    default:  // 2 and 3
        sy = sy0 + rs - 1;
        sh = ch - rs + 1;
        break;
    }
    // 0 when the terrain goes on at both ends and 3 when at neither. With one end the number
    // depends on whether dir is even, since the same end lies on opposite sides in neighbouring
    // directions.
    int kind;
    if (a_matches && b_matches)
        kind = 0;
    else if (!a_matches && !b_matches)
        kind = 3;
    else if (a_matches)
        kind = dir % 2 == 0 ? 1 : 2;
    else
        kind = dir % 2 == 0 ? 2 : 1;
    if (sxp != nullptr)
        *sxp = sx;
    if (syp != nullptr)
        *syp = sy;
    if (swp != nullptr)
        *swp = h;
    if (shp != nullptr)
        *shp = sh;
    if (kindp != nullptr)
        *kindp = kind;
    return 1;
}

namespace {

// Whether a unit of type u seen at a cell hides a feature's name there.
bool hides_legend(int u, int mode)
{
    if (u < 0 || mode <= 0)
        return false;
    if (mode > 1)
        return true;
    // In mode 1 only units that cannot move and are seen without effort keep a name off their
    // cell; passing units do not.
    return u_speed(u) <= 0 && (u_already_seen(u) >= 100 || u_see_always(u));
}

// Marks in the scratch mask of place_feature_legends: a cell already counted in a run, and one no
// name may cover.
constexpr uint8_t LEGEND_USED = 0x01;
constexpr uint8_t LEGEND_BLOCKED = 0x80;

}  // namespace

// Finds for each feature the longest unbroken run of its cells along a row, where its name can
// stand. Entry f - 1 of legends belongs to feature f.
void place_feature_legends(a_legend *legends, int n, a_side *side, int, int mode)
{
    if (area.features == nullptr || legends == nullptr || n <= 0)
        return;
    // A last field of -1 marks a feature with no place found. It also makes a run of a single
    // cell, whose value is 0, count as an improvement.
    for (int f = 0; f < n; ++f)
        legends[f] = a_legend{0, 0, 0, 0, 0.0f, -1.0f};
    int width = area.width, height = area.height;
    auto *mask = static_cast<uint8_t *>(calloc((size_t)width * (size_t)height, 1));
    if (mask == nullptr)
        return;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (in_area(x, y)
                && (terrain_seen_at(side, x, y) < 0 || hides_legend(utype_seen_at(side, x, y), mode)))
                mask[cell_index(x, y)] = LEGEND_BLOCKED;
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            if (!in_area(x, y))
                continue;
            int f = raw_feature_at(x, y);
            if (f < 1 || f > n)
                continue;
            a_legend &legend = legends[f - 1];
            for (int k = 0;; ++k) {
                // Runs go on across the seam of a wrapping map. The used mark set on each cell
                // stops a feature that circles the whole map after one turn.
                int xk = wrapx(x + k);
                if (!in_area(xk, y) || raw_feature_at(xk, y) != f)
                    break;
                uint8_t &m = mask[cell_index(xk, y)];
                if (m & (LEGEND_USED | LEGEND_BLOCKED))
                    break;
                // k is the number of steps from the first cell, so a run of 5 cells is stored as
                // 4. Of equal runs the first one found stays.
                if (legend.dist < k)
                    legend = a_legend{x, y, k, 0, 0.0f, (float)k};
                m |= LEGEND_USED;
            }
        }
    }
    free(mask);
}

namespace {

int temperature_seen(a_side *side, int x, int y)
{
    // The side's remembered layer is preferred; without one the area's real values are used, and
    // without those 0.
    if (side != nullptr && side->temperature_view != nullptr)
        return in_area(x, y) ? side->temperature_view[cell_index(x, y)] : 0;
    return area.temperatures != nullptr ? temperature_at(x, y) : 0;
}

int wind_seen(a_side *side, int x, int y)
{
    if (side != nullptr && side->wind_view != nullptr)
        return in_area(x, y) ? side->wind_view[cell_index(x, y)] : 0;
    return area.winds != nullptr ? raw_wind_at(x, y) : 0;
}

// Whether an interior neighbour of the cell shows another value or is
// unseen: the edge of a region of one value gets its labels.
template <typename Value> bool value_edge(a_side *side, int x, int y, Value value)
{
    // Compares the cell with its neighbours as the side sees them; a neighbour of unknown terrain
    // counts as an edge too.
    int here = value(side, x, y);
    for (int dir = 0; dir < NUMDIRS; ++dir) {
        int x1, y1;
        if (interior_point_in_dir(x, y, dir, &x1, &y1)
            && (value(side, x1, y1) != here || !side_knows_terrain(side, x1, y1)))
            return true;
    }
    return false;
}

}  // namespace

int draw_temperature_here(a_side *side, int x, int y)
{
    if (side != nullptr && side->designer)
        return 1;
    if (value_edge(side, x, y, temperature_seen))
        return 1;
    // Inside a region of one value one cell in four is labelled, where both coordinates are even.
    // Winds use the cells where both are odd, so the two kinds of label do not meet there.
    return x % 2 == 0 && y % 2 == 0;
}

int draw_winds_here(a_side *side, int x, int y)
{
    if (side != nullptr && side->designer)
        return 1;
    if (!side_knows_terrain(side, x, y))
        return 0;
    if (value_edge(side, x, y, wind_seen))
        return 1;
    return x % 2 != 0 && y % 2 != 0;
}

// ---- The cell under the pointer ----

namespace {

// How the side names the side of number n.
std::string side_word(a_side *side, int n)
{
    if (n == side_number(side))
        return "your";
    a_side *other = side_n(n);
    if (other == nullptr)
        return "indep";
    const char *adjective = side_adjective(other);
    if (nonempty(adjective))
        return adjective;
    return "s" + std::to_string(n);
}

// The first unit of the cell's stack of type u.
a_unit *stack_unit_of_type(int x, int y, int u)
{
    for (a_unit *unit = unit_at(x, y); unit != nullptr; unit = unit->nexthere)
        if (unit->type == u)
            return unit;
    return nullptr;
}

std::string seen_cell_text(a_side *side, a_vp *vp, int x, int y, a_unit *unit,
                           a_unit_view *uview)
{
    std::string line = " ";
    int people = area.people_sides != nullptr ? people_side_at(x, y) : NOSIDE_CELL;
    std::string people_text;
    if (people != NOSIDE_CELL)
        people_text = side_word(side, people);
    // Without a control layer nobody controls anything, and the cell reads
    // as its people's alone.
    int control = area.control_sides != nullptr ? control_side_at(x, y) : people;
    std::string place;
    // Control is mentioned only when it differs from the people's side: a cell of independent
    // people held by the viewer reads your-controlled indep.
    if (control != people) {
        place = control == NOSIDE_CELL ? std::string("uncontrolled") : side_word(side, control);
        place += "-controlled";
        if (!people_text.empty())
            place += " " + people_text;
    } else {
        place = people_text;
    }
    bool described = false;
    // A side that is not shown everything gets foreign units from its views alone, so the line
    // does not give away a unit it has no view of. Its own units and a view that shows all are
    // described from the real unit.
    if (!vp->show_all && (uview == nullptr || uview->siden != side_number(side))) {
        if (uview != nullptr && is_unit_type(uview->type)) {
            if (people == uview->siden)
                place = "own";
            a_side *viewed = side_n(uview->siden);
            a_unit *there = stack_unit_of_type(x, y, uview->type);
            // The handle of the particular unit is given only for one that cannot move or act and
            // is still there; any other is described by side and type.
            if (there != nullptr && (u_speed(uview->type) < 1 || u_acp(uview->type) == 0)) {
                const char *handle = apparent_unit_handle(side, there, viewed);
                line += handle != nullptr ? handle : "";
            } else {
                const char *adjective = side_adjective(viewed);
                line += adjective != nullptr ? adjective : "";
                line += " ";
                line += u_type_name(uview->type);
            }
            described = true;
        }
    } else if (unit != nullptr) {
        if (unit->side != side && people == side_number(unit->side))
            place = "own";
        const char *handle = unit_handle(side, unit);
        line += handle != nullptr ? handle : "";
        described = true;
    }
    if (described)
        line += " (in ";
    if (!place.empty())
        line += place + " ";
    // The terrain as the side remembers it, unless the view shows the
    // world as it is.
    int t = terrain_at(x, y);
    // The remembered terrain is stored plus one, so 0 means unseen and becomes -1, which adds no
    // name below.
    if (!vp->show_all && side != nullptr && side->terrain_view != nullptr)
        t = side->terrain_view[cell_index(x, y)] - 1;
    if (t >= 0 && t < numttypes)
        line += t_type_name(t);
    if (described)
        line += ")";
    if (area.elevations != nullptr)
        line += " Elev " + std::to_string(elev_at(x, y));
    if (area.temperatures != nullptr)
        line += " T " + std::to_string(temperature_at(x, y)) + "deg";
    if (numcoattypes > 0) {
        for (int c = 0; c < numttypes; ++c) {
            if (t_subtype(c) != 3 || !aux_terrain_defined(c))
                continue;
            int depth = aux_terrain_at(x, y, c);
            // The remembered depth replaces the real one, so a change the side has not seen does
            // not show.
            if (side != nullptr && side->aux_terrain_view != nullptr
                && side->aux_terrain_view[c] != nullptr)
                depth = side->aux_terrain_view[c][cell_index(x, y)];
            if (depth > 0)
                line += " " + std::string(t_type_name(c)) + " " + std::to_string(depth);
        }
    }
    return line;
}

}  // namespace

// Leaves the description of the cell under a pixel in tmpbuf, which the next user of that buffer
// overwrites. A pixel outside the window leaves it empty.
void oneliner(a_side *side, a_vp *vp, int sx, int sy)
{
    tmpbuf[0] = '\0';
    if (vp == nullptr || sx < 0 || sx > vp->pixel_width || sy < 0 || sy > vp->pixel_height)
        return;
    // Starting values are needed, since nearest_cell does not write the fractions in an isometric
    // view.
    int x = 0, y = 0, xfrac = 0, yfrac = 0;
    int in = nearest_cell(vp, sx, sy, &x, &y, &xfrac, &yfrac);
    a_unit *unit = nullptr;
    nearest_unit(side, vp, sx, sy, &unit);
    a_unit_view *uview = nullptr;
    nearest_unit_view(side, vp, sx, sy, &uview);
    std::string line;
    if (!in || !in_area(x, y)) {
        line = "(nothing)";
    } else {
        // An unknown cell shows its coordinates but neither its contents nor the name of a feature
        // there.
        bool seen = shows_all(side, vp) || side_knows_terrain(side, x, y);
        line = seen ? seen_cell_text(side, vp, x, y, unit, uview) : "(unknown)";
        line += " @" + std::to_string(x) + "," + std::to_string(y);
        a_feature *feature = seen ? feature_at(x, y) : nullptr;
        if (feature != nullptr && feature->size > 0) {
            char desc[BUFSIZE + 1];
            const char *text = feature_desc(feature, desc, sizeof desc);
            if (nonempty(text))
                line += " (" + std::string(text) + ")";
        }
        if (vp->draw_meridians) {
            char where[BUFSIZE + 1];
            where[0] = '\0';
            latlong_desc(where, sizeof where, x, y, xfrac, yfrac, 3);
            line += " (" + std::string(where) + ")";
        }
        if (area.user != nullptr && user_at(x, y) != 0) {
            // The cell stores the number of the unit using it, which may have left play since, so
            // it is looked up and tested before being named.
            a_unit *user = find_unit(user_at(x, y));
            if (user != nullptr && in_play(user)) {
                line += " (used by ";
                if (nonempty(user->name))
                    line += user->name;
                else
                    line += std::string(u_type_name(user->type)) + " u#" + std::to_string(user->id);
                line += ")";
            }
        }
        if (vp->draw_ai && side != nullptr && (side->ai != nullptr || side->remote_ai != nullptr)) {
            const char *remark = ai_at_desig(side, x, y);
            if (remark != nullptr)
                line += " " + std::string(remark);
        }
    }
    // The line is cut to what the shared buffer holds.
    size_t n = std::min(line.size(), (size_t)BUFSIZE - 1);
    memcpy(tmpbuf, line.data(), n);
    tmpbuf[n] = '\0';
}
