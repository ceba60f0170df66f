// Viewports and their geometry: the per-power sizes, the scroll limits, and
// the transforms between cells, units and pixels in the flat and the
// isometric projections.  Nothing here draws; it is all integer arithmetic
// on the area's shape, and every division truncates toward zero.
#include "ui/ui.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "core/types.h"
#include "core/util.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

int big_unit_images = 0;

const int16_t mags[NUMPOWERS] = {1, 2, 4, 8, 16, 32, 64, 128};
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

int16_t qx[NUMPOWERS][7];
int16_t qy[NUMPOWERS][7];

namespace {

bool border_insets_made = false;

// The hex corners moved inward by the width of a border line.
void init_border_insets()
{
    for (int p = 2; p < NUMPOWERS; ++p) {
        for (int c = 0; c < 6; ++c) {
            qx[p][c] = static_cast<int16_t>((hws[p] - 2 * bsx[p][c]) * (bwid[p] + 1)
                                                / (2 * mags[p])
                                            + bsx[p][c]);
            qy[p][c] = static_cast<int16_t>((hhs[p] - 2 * bsy[p][c]) * (bwid[p] + 1)
                                                / (2 * mags[p])
                                            + bsy[p][c]);
        }
        qx[p][6] = qx[p][0];
        qy[p][6] = qy[p][0];
    }
    border_insets_made = true;
}

// x mod n in 0..n-1, for any x.
int wrap_mod(int x, int n)
{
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
    return bx <= sx && sx <= bx + bw && by <= sy && sy <= by + bh;
}

// Side of the stack grid for n units or occupant views.
int stack_grid(int n)
{
    return n < 2 ? 1 : n < 5 ? 2 : n < 17 ? 4 : n < 257 ? 8 : 16;
}

// The box of place k of a stack of n in a cell whose top-left is (sx, sy),
// already moved to where a single unit image goes.
void stack_box(a_vp *vp, int n, int k, int sx, int sy, int *sxp, int *syp, int *swp,
               int *shp)
{
    int m = stack_grid(n);
    if (big_unit_images) {
        int sw = vp->cell_width / m;
        int sh = sw;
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
    xform_cell(vp, x, y, &sx, &sy);
    sx += (vp->cell_width - vp->unit_width) / 2;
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
    set_view_position(vp, vp->scroll_x, vp->scroll_y);
}

}  // namespace

a_vp *new_vp()
{
    if (!border_insets_made)
        init_border_insets();
    auto *vp = static_cast<a_vp *>(xmalloc(sizeof(a_vp)));
    vp->terrain_flags = static_cast<int16_t *>(xmalloc(sizeof(int16_t) * std::max<int>(numttypes, 1)));
    vp->material_flags = static_cast<int16_t *>(xmalloc(sizeof(int16_t) * std::max<int>(nummtypes, 1)));
    vp->angle = 90;
    vp->vertical_exaggeration = 1;
    vp->view_direction = 0;
    vp->draw_occupants = 1;
    if (area.cell_width > 1) {
        vp->vertical_scale = area.cell_width;
    } else {
        int thickest = 0;
        for (int t = 0; t < numttypes; ++t)
            thickest = std::max(thickest, t_thickness(t));
        vp->vertical_scale = (area.max_elev + thickest - area.min_elev) / 2;
    }
    if (vp->vertical_scale < 1)
        vp->vertical_scale = 1;
    set_contour_interval(vp, 0);
    return vp;
}

void free_vp(a_vp *vp)
{
    if (vp == nullptr)
        return;
    free(vp->terrain_flags);
    free(vp->material_flags);
    free(vp->contour_cache);
    free(vp);
}

void compute_scroll_limits(a_vp *vp)
{
    const int W = area.width, H = area.height, hh = area.halfheight;
    const int cw = vp->cell_width, rs = vp->row_step, ch = vp->cell_height;
    if (!vp->isometric) {
        vp->total_width = cw * W;
        vp->total_height = rs * H + (ch - rs);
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
        switch (vp->view_direction) {
        case 0:
            vp->scroll_y_min += (H - 2 * hh - 1) * cw / 4;
            break;
        case 1:
        case 4:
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
    vp->scroll_x_max = std::max(vp->scroll_x_min, vp->scroll_x_min + vp->total_width - vp->pixel_width);
    vp->scroll_y_max = std::max(vp->scroll_y_min, vp->scroll_y_min + vp->total_height - vp->pixel_height);
    clamp_scroll(vp);
}

int set_view_size(a_vp *vp, int width, int height)
{
    if (width < 1 || height < 1)
        run_error("Bad viewport size %dx%d", width, height);
    vp->pixel_width = static_cast<int16_t>(std::clamp(width, -32768, 32767));
    vp->pixel_height = static_cast<int16_t>(std::clamp(height, -32768, 32767));
    compute_scroll_limits(vp);
    return 1;
}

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
    power = std::clamp(power, 0, NUMPOWERS - 1);
    vp->power = static_cast<int16_t>(power);
    vp->mag = mags[power];
    vp->cell_width = hws[power];
    vp->cell_height = hhs[power];
    vp->row_step = hcs[power];
    vp->unit_width = uws[power];
    vp->unit_height = uhs[power];
    if (vp->angle == 30) {
        vp->cell_height = static_cast<int16_t>(vp->cell_height / 2);
        vp->row_step = static_cast<int16_t>(vp->row_step / 2);
    } else if (vp->angle == 15) {
        vp->cell_height = static_cast<int16_t>(vp->cell_height / 4);
        vp->row_step = static_cast<int16_t>(vp->row_step / 4);
    }
    // Later steps divide by both.
    vp->cell_height = std::max<int16_t>(vp->cell_height, 1);
    vp->row_step = std::max<int16_t>(vp->row_step, 1);
    compute_scroll_limits(vp);
    if (DebugG)
        debugg_printf("Viewport %p power is now %d, total scaled area is %d x %d\n",
                      static_cast<void *>(vp), vp->power, vp->total_width, vp->total_height);
    return 1;
}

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
    int fy = (vp->total_height - vp->pixel_height / 2 - vp->scroll_y) / vp->row_step;
    int fx = (vp->pixel_width / vp->cell_width) / 2 + vp->scroll_x / vp->cell_width - fy / 2;
    fy = std::max(1, std::min(fy, H - 2));
    if (area.xwrap) {
        fx = wrap_mod(fx, W);
    } else {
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
        sx = cx + vp->scroll_x - vp->pixel_width / 2;
        sy = cy + vp->scroll_y - vp->pixel_height / 2;
    } else {
        int fx = vp->focus_x;
        if (area.xwrap && fx >= area.width - vp->focus_y / 2)
            fx -= area.width;
        sx = vp->cell_width * vp->focus_y / 2 + vp->cell_width * fx + vp->cell_width / 2
             - vp->pixel_width / 2;
        sy = vp->total_height - vp->pixel_height / 2 - vp->row_step * vp->focus_y
             - vp->cell_height / 2;
    }
    set_view_position(vp, sx, sy);
    if (DebugG)
        debugg_printf("Viewport %p at %d,%d, focused at %d,%d\n", static_cast<void *>(vp),
                      vp->scroll_x, vp->scroll_y, vp->focus_x, vp->focus_y);
}

void xform_cell_flat(a_vp *vp, int x, int y, int *sxp, int *syp)
{
    const int W = area.width, H = area.height, hh = area.halfheight;
    const int cw = vp->cell_width, rs = vp->row_step;
    int sx, sy;
    if (!vp->isometric) {
        sx = cw * y / 2 + cw * x - vp->scroll_x;
        sy = vp->total_height - (rs * y + vp->cell_height) - vp->scroll_y;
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
        sx = sy = 0;
        break;
    }
    *sxp = sx - vp->scroll_x;
    *syp = sy - vp->scroll_y;
}

void xform_cell(a_vp *vp, int x, int y, int *sxp, int *syp)
{
    xform_cell_flat(vp, x, y, sxp, syp);
    if (vp->angle != 90 || vp->isometric) {
        int e = area.elevations != nullptr && in_area(x, y) ? elev_at(x, y) : 0;
        int64_t lift = static_cast<int64_t>(vp->cell_height) * (e - area.min_elev)
                       * vp->vertical_exaggeration / vp->vertical_scale;
        *syp = clamp_int64(*syp - lift);
    }
}

void xform_unit(a_vp *vp, a_unit *unit, int *sxp, int *syp, int *swp, int *shp)
{
    if (unit == nullptr || !in_play(unit)) {
        run_warning("Tried xform_unit on an out of play unit, %s!",
                    unit != nullptr ? unit_desig(unit) : "no unit");
        return;
    }
    if (unit->transport != nullptr) {
        int tx = 0, ty = 0, tw = 1, th = 1;
        xform_unit(vp, unit->transport, &tx, &ty, &tw, &th);
        xform_occupant(vp, unit->transport, unit, tx, ty, tw, th, sxp, syp, swp, shp);
        return;
    }
    int sx, sy;
    unit_image_corner(vp, unit->x, unit->y, &sx, &sy);
    int n = 0, k = -1;
    for (a_unit *u = unit_at(unit->x, unit->y); u != nullptr; u = u->nexthere) {
        if (u == unit)
            k = n;
        ++n;
    }
    if (k < 0) {
        run_warning("xform_unit weirdness with %s", unit_desig(unit));
        *sxp = *syp = 0;
        *swp = *shp = 1;
        return;
    }
    stack_box(vp, n, k, sx, sy, sxp, syp, swp, shp);
}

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
        if (v->transport != nullptr)
            continue;
        if (v == uview)
            k = n;
        ++n;
    }
    if (k < 0) {
        run_warning("xform_unit_view weirdness with %d", uview->id);
        *sxp = *syp = 0;
        *swp = *shp = 1;
        return;
    }
    stack_box(vp, n, k, sx, sy, sxp, syp, swp, shp);
}

void xform_occupant(a_vp *vp, a_unit *transport, a_unit *unit, int tx, int ty, int tw, int th,
                    int *sxp, int *syp, int *swp, int *shp)
{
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
    if (unit == transport) {
        *sxp = tx;
        *syp = ty;
        *swp = n > 0 ? tw / 2 : tw;
        *shp = n > 0 ? th / 2 : th;
        return;
    }
    if (k < 0)
        run_error("xform_occupant weirdness");
    occupant_box(n, k, tx, ty, tw, th, sxp, syp, swp, shp);
}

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

void scale_vp(a_vp *vp, a_vp *vp2, int *sxp, int *syp, int *swp, int *shp)
{
    *sxp = clamp_int64(static_cast<int64_t>(vp->cell_width) * vp2->scroll_x / vp2->cell_width
                       - vp->scroll_x);
    *syp = clamp_int64(static_cast<int64_t>(vp->row_step) * vp2->scroll_y / vp2->row_step
                       - vp->scroll_y);
    *swp = vp->cell_width * vp2->pixel_width / vp2->cell_width;
    *shp = vp->row_step * vp2->pixel_height / vp2->row_step;
}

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
            int r = vp->total_height - (vp->scroll_y + sy);
            y = r / rs;
            yfrac = ((r - rs * y) - (vp->cell_height - rs)) * 1000 / rs;
        }
        int t = sx + vp->scroll_x - cw * y / 2;
        if (area.xwrap && t < 0)
            t += 2 * vp->total_width;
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

int nearest_unit(a_side *side, a_vp *vp, int sx, int sy, a_unit **unitp)
{
    int x, y;
    if (!nearest_cell(vp, sx, sy, &x, &y, nullptr, nullptr)) {
        *unitp = nullptr;
        if (DebugG)
            debugg_printf("Pixel %d,%d -> outside area\n", sx, sy);
        return 0;
    }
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
    if (unit->occupant != nullptr && vp->draw_occupants
        && (side_controls_unit(side, unit) || side_sees_unit(side, unit) || vp->show_all
            || u_see_occupants(unit->type) || side_owns_occupant(side, unit))) {
        for (a_unit *occ = unit->occupant; occ != nullptr; occ = occ->nexthere) {
            int ox, oy, ow, oh;
            xform_occupant(vp, unit, occ, usx, usy, usw, ush, &ox, &oy, &ow, &oh);
            if (a_unit *found = find_unit_or_occ(side, vp, occ, ox, oy, ow, oh, sx, sy))
                return found;
        }
    }
    return pixel_in_box(sx, sy, usx, usy, usw, ush) ? unit : nullptr;
}

int compute_x1_len(a_vp *vp, int x, int y1, int y, int *x1p, int *lenp)
{
    const int W = area.width, H = area.height;
    int n = std::min((vp->cell_width + vp->pixel_width - 1) / vp->cell_width, W);
    int xs = x - (y - y1) / 2;
    int x1 = xs - 1, x2 = xs + n + 2;
    if (!area.xwrap) {
        x1 = std::clamp(x1, 0, W - 1);
        x2 = std::clamp(x2, 0, W);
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
    int mx = std::min(vp->pixel_width / 4, 2 * vp->cell_width);
    int my = y >= 2 && y <= area.height - 3 ? std::min(vp->pixel_height / 4, 2 * vp->row_step)
                                            : std::min<int>(vp->pixel_height / 4, vp->row_step);
    return mx <= cx && cx <= vp->pixel_width - mx && my <= cy && cy <= vp->pixel_height - my;
}

void reset_ui()
{
    reset_recorded_imfs();
    big_unit_images = 0;
}
