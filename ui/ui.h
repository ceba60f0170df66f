// Interface support that every front end shares: image families, the
// viewport and its geometry, turning a click into a request for a unit,
// choosing the next unit to show, giving and taking supplies, and a map's
// first focus.  What interface support does not build yet stands in
// ui/standin.cc.
#pragma once

#include <cstdint>
#include <cstdio>

struct a_obj;
struct a_image_family;
struct a_side;
struct a_unit;
struct a_unit_view;

// Reads an image-family form (ui/imf.h); answers the family, or null when
// the form names none.
a_image_family *interp_imf(a_obj *form);
// Writes an image family as its forms.
void write_imf(FILE *fp, a_image_family *family);
// The recorded image families (for now none).
extern a_image_family **recorded_imfs;
extern int num_recorded_imfs;

// Units are drawn with images as large as their cell (0: the unit size of
// the power).
extern int big_unit_images;

// ---- Viewports ----

// One window onto the area at one of eight zoom powers.  Every setter keeps
// the scroll position within the four scroll limits.
struct a_vp {
    int32_t scroll_x, scroll_y;         // top-left corner in the scaled area
    int32_t total_width, total_height;  // the whole area at this power, in pixels
    int32_t scroll_x_min, scroll_y_min, scroll_x_max, scroll_y_max;
    int16_t pixel_width, pixel_height;  // size on screen
    int16_t power;                      // 0..7
    int16_t mag;
    int16_t focus_x, focus_y;
    int16_t cell_width;
    int16_t cell_height;                // halved at angle 30, quartered at 15
    int16_t row_step;                   // likewise
    int16_t unit_width, unit_height;
    int16_t angle;                      // 90 (overhead), 30 or 15
    int32_t vertical_scale;             // divisor of elevations, at least 1
    int16_t vertical_exaggeration;
    int16_t isometric;
    int16_t view_direction;             // 0..5: the direction that points up
    int16_t show_all;
    int16_t draw_terrain;
    int16_t *terrain_flags;             // one per terrain type
    int16_t draw_grid, draw_unit_names, draw_people, draw_control;
    int16_t contour_steps;
    int16_t contour_interval;
    int16_t contour_interval_set;
    int16_t *contour_cache;             // the renderer's; freed when the steps change
    int16_t *material_flags;            // one per material type
    int16_t draw_lighting, draw_temperature, draw_winds, draw_clouds, draw_coverage,
        draw_feature_boundaries, draw_feature_names, draw_meridians;
    int16_t meridian_interval;
    int16_t lat_meridian_interval, lon_meridian_interval;  // derived by the renderer
    int16_t draw_ai;
    int16_t draw_occupants;             // occupants get boxes inside their transport's
};

// The per-power size tables, indexed by power 0..7.
constexpr int NUMPOWERS = 8;
extern const int16_t mags[NUMPOWERS];
extern const int16_t hws[NUMPOWERS];
extern const int16_t hhs[NUMPOWERS];
extern const int16_t hcs[NUMPOWERS];
extern const int16_t iws[NUMPOWERS];
extern const int16_t ihs[NUMPOWERS];
extern const int16_t ics[NUMPOWERS];
extern const int16_t ix1[NUMPOWERS];
extern const int16_t ix2[NUMPOWERS];
extern const int16_t halfsides[NUMPOWERS];
extern const int16_t uhs[NUMPOWERS];
extern const int16_t uws[NUMPOWERS];
extern const int16_t bwid[NUMPOWERS];
extern const int16_t bwid2[NUMPOWERS];
extern const int16_t cwid[NUMPOWERS];
// Hex corners within a cell box (the seventh repeats the first), flat and
// isometric; offsets from a cell's centre to the middle of each side.
extern const int16_t bsx[NUMPOWERS][7];
extern const int16_t bsy[NUMPOWERS][7];
extern const int16_t ibsx[NUMPOWERS][7];
extern const int16_t ibsy[NUMPOWERS][7];
extern const int16_t lsx[NUMPOWERS][6];
extern const int16_t lsy[NUMPOWERS][6];
extern const int16_t ilsx[NUMPOWERS][6];
extern const int16_t ilsy[NUMPOWERS][6];
extern const int extracells;
// The hex corners inset by the border width, made by the first new_vp.
extern int16_t qx[NUMPOWERS][7];
extern int16_t qy[NUMPOWERS][7];

// A viewport over the current area, with no size, power or position yet.
// Its owner gives it back with free_vp.
a_vp *new_vp();
void free_vp(a_vp *vp);
int set_view_size(a_vp *vp, int width, int height);
int set_view_position(a_vp *vp, int sx, int sy);
// Powers outside 0..7 are brought into it.
int set_view_power(a_vp *vp, int power);
int set_view_focus(a_vp *vp, int x, int y);
void focus_on_center(a_vp *vp);
void center_on_focus(a_vp *vp);
// The scroll limits and the whole area's size, after a change of size,
// power, angle, projection or direction.
void compute_scroll_limits(a_vp *vp);

// The top-left pixel of a cell's box, lifted by its elevation in tilted and
// isometric views; the same without the lift.
void xform_cell(a_vp *vp, int x, int y, int *sxp, int *syp);
void xform_cell_flat(a_vp *vp, int x, int y, int *sxp, int *syp);
// The box of a unit's image, or of a side's view of a unit.
void xform_unit(a_vp *vp, a_unit *unit, int *sxp, int *syp, int *swp, int *shp);
void xform_unit_view(a_side *side, a_vp *vp, a_unit_view *uview, int *sxp, int *syp,
                     int *swp, int *shp);
// The box of an occupant within its transport's box (tx, ty, tw, th); asked
// for the transport itself, the transport's own box.
void xform_occupant(a_vp *vp, a_unit *transport, a_unit *unit, int tx, int ty, int tw,
                    int th, int *sxp, int *syp, int *swp, int *shp);
void xform_occupant_view(a_vp *vp, a_unit_view *tview, a_unit_view *view, int tx, int ty,
                         int tw, int th, int *sxp, int *syp, int *swp, int *shp);
// The rectangle vp2 shows, in vp's pixels.
void scale_vp(a_vp *vp, a_vp *vp2, int *sxp, int *syp, int *swp, int *shp);
// The cell under a pixel (fractions in thousandths, flat views only; the
// pointers may be null); 1 when it is in the area.
int nearest_cell(a_vp *vp, int sx, int sy, int *xp, int *yp, int *xfracp, int *yfracp);
int nearest_unit(a_side *side, a_vp *vp, int sx, int sy, a_unit **unitp);
int nearest_unit_view(a_side *side, a_vp *vp, int sx, int sy, a_unit_view **uviewp);
a_unit *find_unit_at(a_side *side, a_vp *vp, int x, int y, int sx, int sy);
a_unit *find_unit_or_occ(a_side *side, a_vp *vp, a_unit *unit, int usx, int usy, int usw,
                         int ush, int sx, int sy);
// The first column and the number of cells of row y to draw, given the
// first column x of the lowest visible row y1; 0 when none.
int compute_x1_len(a_vp *vp, int x, int y1, int y, int *x1p, int *lenp);
int cell_is_in_middle(a_vp *vp, int x, int y);
// Sets the contour interval (0: automatic) and the steps that follow.
void set_contour_interval(a_vp *vp, int interval);

// ---- Clicks and unit selection ----

// The keys of directions 0..5.
extern const char *dirchars;

// Turns a click on (x, y), where other was found (or null), into the
// request it means for the unit; 1 when something was requested or nothing
// was needed.  reason (may be null) gets the check's answer on failure.
int advance_into_cell(a_side *side, a_unit *unit, int x, int y, a_unit *other, int *reason);
int unit_could_attack(a_unit *unit, int type, a_side *side, int x, int y);
int impl_move_to(a_side *side, a_unit *unit, int x, int y, int dist);
int impl_build(a_side *side, a_unit *unit, int type, int x, int y, int count);
int impl_change_type(a_side *side, a_unit *unit, int type);
// The next unit that wants orders: in the action vector's order, or the
// best near the unit (or the view's centre).
a_unit *autonext_unit(a_side *side, a_unit *unit);
a_unit *autonext_unit_inbox(a_side *side, a_unit *unit, a_vp *vp);
int could_be_next_unit(a_unit *unit);
// The next unit of the unit's cell, depth-first, wrapping around.
a_unit *find_next_occupant(a_unit *unit);
// The first transport of the unit's cell that it may enter now.
a_unit *embarkation_unit(a_unit *unit);
// The direction (or the two) a key names: 0, 1 or 2 directions; modifier 1
// for an upper-case key, 2 for a control key.
int char_to_dir(int ch, int *dirp, int *dir2p, int *modp);
// Moves supplies between the unit and those around it on this copy;
// amounts has one entry per material type, -1 as much as sensible.
a_unit *give_supplies(a_unit *unit, const int16_t *amounts, int16_t *given);
int take_supplies(a_unit *unit, const int16_t *amounts, int16_t *taken);
void pick_a_focus(a_side *side, int *xp, int *yp);
int num_active_displays();

// No family recorded and nothing of interface support kept, as at process
// start.
void reset_ui();
// The recorded image families forgotten (ui/standin.cc).
void reset_recorded_imfs();
