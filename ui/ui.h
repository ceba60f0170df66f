// Interface support that every front end shares: image families, the
// viewport and its geometry, turning a click into a request for a unit,
// choosing the next unit to show, giving and taking supplies, a map's
// first focus, the images of types and sides, what a side sees at a cell,
// the decisions a map renderer asks for, and the one-line description of a
// cell.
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
// The image families in use, one per name, in the order first met; a save
// writes them.  max_recorded_imfs is the room of the array.
extern a_image_family **recorded_imfs;
extern int num_recorded_imfs;
extern int max_recorded_imfs;

// Units are drawn with images as large as their cell (0: the unit size of
// the power).  The unit-type getter sets it when a family's first image is
// wider than 32 pixels.
extern int big_unit_images;

// ---- Type images and what a side sees ----

// The family of a type's images: the type's "image-name", else its
// internal name (unit types) or name.  A family without images gets a
// generated image and the placeholder flag.  The family is recorded; null
// only for an unusable name.
a_image_family *get_unit_type_images(a_side *side, int u);
a_image_family *get_material_type_images(a_side *side, int m);
a_image_family *get_terrain_type_images(a_side *side, int t);
// The family of side2's emblem ("s0" for no side); side2 without an emblem
// name is given one.  Null only for an unusable name.
a_image_family *get_emblem_images(a_side *side, a_side *side2);
// Records a family as in use (once per name); the front end then makes its
// data for it.
void record_imf_get(a_image_family *family);
// The debugging listing of a family (kind and name say what it is for).
void describe_imf(a_side *side, const char *kind, const char *name, a_image_family *family);

// One display character per unit type and per terrain type, and the two
// characters of unseen terrain; built once by init_ui_chars.
extern char *unitchars;
extern char *terrchars;
extern char unseen_char_1, unseen_char_2;
void init_ui_chars();

// What the side sees at a cell: the terrain type (-1 when it never saw the
// cell or outside the area), the first unit there while the side covers
// the cell (else null), and that unit's type (-1 when none).
int terrain_seen_at(a_side *side, int x, int y);
a_unit *unit_seen_at(a_side *side, int x, int y);
int utype_seen_at(a_side *side, int x, int y);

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

// The isometric view's picture of a cell's terrain, for cells cell_width
// wide and cell_height high on the flat map: as wide as the cell is high,
// three quarters of the cell's width high, and lifted by a quarter of that
// width: the ground, a hexagon lying on its side, fills the picture below
// that quarter.
struct an_iso_terrain_size {
    int width, height, lift;
};
constexpr an_iso_terrain_size iso_terrain_size(int cell_width, int cell_height)
{
    return {cell_height, cell_width - cell_width / 4, cell_width / 4};
}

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
// Sets the meridian interval; the renderer derives its two values again.
void set_meridian_interval(a_vp *vp, int interval);

// ---- Transitions, borders, coatings and legends ----

// Where a feature's name goes: from cell (ox, oy), dx further cells of its
// row; dist is the run length minus 1, -1 when no place was found.
struct a_legend {
    int ox, oy;
    int dx, dy;
    float angle;
    float dist;
};

// Whether any border type runs along the cell's side in dir.
int any_borders_in_dir(int x, int y, int dir);
// The first coating type covering the cell, or -1.
int any_coating_at(int x, int y);
// 1 when a transition from the neighbour in dir into the cell is to be
// drawn, with its rectangle in the view and its kind of corners (0 both
// corners match, 3 neither, 1 or 2 one of them).
int compute_transition(a_side *side, a_vp *vp, int x, int y, int dir, int *sxp, int *syp,
                       int *swp, int *shp, int *kindp);
// Fills legends[0 .. n-1] for features 1..n as the side sees the map; mode
// 0: no unit hides a name, 1: immobile units always known do, 2: any unit
// seen does.  The fourth argument is not read.
void place_feature_legends(a_legend *legends, int n, a_side *side, int spare, int mode);
// Whether to write the temperature or the wind at the cell.
int draw_temperature_here(a_side *side, int x, int y);
int draw_winds_here(a_side *side, int x, int y);

// ---- The cell under the pointer ----

// Describes in tmpbuf, in one line of at most BUFSIZE - 1 characters, what
// the side sees under pixel (sx, sy) of the view.
void oneliner(a_side *side, a_vp *vp, int sx, int sy);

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
// The recorded image families forgotten.
void reset_recorded_imfs();
// The display characters forgotten (built again by init_ui_chars).
void reset_ui_chars();
