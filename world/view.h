// What sides see: the unit views a side keeps of the units it observed,
// the per-side view layers with the coverage of each side's units, and the
// looks every side takes at a cell when a unit enters or leaves it, with
// the see chances, mistakes, reactions and tracking.
//
// view.cc holds the unit views (table per side, pool of records, indexes
// by cell and by id), coverage.cc the view layers and coverage, look.cc the act of
// looking.  A side with see_all keeps none of this: it is answered from the
// real units.
#ifndef PELKO_WORLD_VIEW_H
#define PELKO_WORLD_VIEW_H

#include <cstdint>
#include <functional>

struct a_side;
struct a_unit;

struct a_unit_view;

// Where a side's table has filed a record: the keys it was filed under, its
// links among the records of the same cell and of the same id, and its
// place among the records of its bucket.  Kept by the table alone; while a
// record is filed its x, y and id must not change.
struct a_view_filing {
    const a_side *side;         // the side whose table holds it; null when none
    a_unit_view *next_at_cell;  // next record of the same cell, in chain order
    a_unit_view *prev_at_cell;  // the one before it; null for the cell's first
    a_unit_view *last_at_cell;  // in the cell's first record, the cell's last
    a_unit_view *next_of_id;    // next record of the same id, in walk order
    uint64_t serial;            // order of filing, for records of one id
    int32_t id;
    uint32_t cell;
    int32_t slot;               // place among the records of its bucket
    int16_t bucket;
};

// A side's last observation of a unit.
struct a_unit_view {
    int16_t type;
    int16_t siden;            // number of the unit's side when seen
    const char *name;         // the unit's own text, not copied
    int16_t size;
    int16_t x, y;
    int16_t complete;         // 1 when the unit was complete
    int16_t date;             // turn of the last sighting
    int32_t id;               // -1 while the record is free
    a_unit *unit;             // the real unit; valid only while unit->id == id
    a_unit_view *transport;   // view of the carrier
    a_unit_view *occupant;    // first occupant view
    a_unit_view *nexthere;    // next occupant view of the same carrier; free list
    a_unit_view *next_in_bucket;  // valid along a chain unit_view_chain gave
    a_view_filing filing;
};

// ---- Unit views ----

// Buckets of a side's table, and records per pool block.
constexpr int NUM_VIEW_BUCKETS = 257;
constexpr int VIEW_BLOCK_SIZE = 200;

// Free records, linked through nexthere.
extern a_unit_view *freeviews;

// The bucket of a cell, always in 0..NUM_VIEW_BUCKETS-1; x as stored.
int view_bucket(int x, int y);

// The head of the side's chain of bucket b (null when the side has no
// table): the records of the cells of that bucket in ascending id order,
// records of one id in the order they were filed, linked by
// next_in_bucket.  A chain is put in order when asked for, so it holds
// until the side's table next changes.
a_unit_view *unit_view_chain(a_side *side, int b);

// The first view the side holds at the cell, then the next after view.
a_unit_view *unit_view_at(a_side *side, int x, int y);
a_unit_view *unit_view_next(a_side *side, int x, int y, a_unit_view *view);
// Hands visit(x, y) each cell of the area at which the side may hold
// views, row by row from the south, each row from the west: every cell at
// which unit_view_at finds a view is among them, in time proportional to
// the cells holding views (and a bit per cell).  False, visiting nothing,
// when the side's table does not mark the whole area (a side that sees
// all, or a table made for another area): then the caller walks the cells.
bool for_cells_holding_views(a_side *side, const std::function<void(int, int)> &visit);
// The side's marks of the cells holding views as a bit per cell of the
// area, row by row (cell y * area.width + x is bit e % 64 of word e / 64),
// set at every cell at which unit_view_at finds a view; *bits is null when
// the side holds none.  False when for_cells_holding_views is: the table
// cannot tell.  Good until the side's table next changes.
bool view_cell_marks(a_side *side, const uint64_t **bits);
// Beside view_cell_marks, the same marks of the cells at which the side
// holds a view of a unit of another side number than its own: every cell
// at which unit_view_at finds such a view is marked.  *bits is null when
// the side holds no views; false, and good, as for view_cell_marks, and
// also false when the side's number is not the one its table was made
// with.
bool view_cell_foreign_marks(a_side *side, const uint64_t **bits);
// Records that the side sees the unit now; the view when anything the side
// knew changed, else null.
a_unit_view *add_unit_view(a_side *side, a_unit *unit);
// Puts a filled record into the side's table at (x, y).
void add_unit_view_raw(a_side *side, a_unit_view *view, int x, int y);
// 1 when the view (with its occupant views) was found and removed.
int remove_unit_view(a_side *side, a_unit_view *view);
// The view of the unit with the id that a walk of the table, bucket 0
// first and each chain from its head, would meet first; null when none.
a_unit_view *unit_view_with_id(a_side *side, int32_t id);
// Whether the record is in the side's table now.
bool unit_view_held(const a_side *side, const a_unit_view *view);
a_unit_view *create_bare_unit_view();
void allocate_unit_view_block();

// The pool (its blocks freed), the per-side tables and id indexes, and the
// shared record of the sides that see all, as at process start.
void reset_unit_views();
// Gives the side an empty unit-view table when it has none.
void make_unit_view_table(a_side *side);

// ---- View layers and coverage ----

// Computed once by init_view (-1 until then).
extern int32_t any_material_views;
extern char *any_material_views_by_m;
extern int32_t any_los;
// Set while reset_coverage runs; set by the setup while the first views
// are taken, so that seeing then wakes nobody.
extern int32_t resetting_coverage;
extern int32_t suppress_see_wakeup;
// Set while the units read from a module take their places.  A side whose
// unit views were read (a saved game's) then looks at no cell: its units
// count toward its coverage, and what it knows stays as it was written,
// views, their dates and the units they woke included.
extern int32_t placing_read_units;
// True while the units read from a module take their places and the side's
// views came from the module with them: the side then learns nothing.
bool keeps_read_views(const a_side *side);

// Computes any_material_views and any_los when still -1.
void compute_view_globals();

// Lighting of a cell: 2 lit, 1 twilight, 0 dark.
int cell_lighting(int x, int y);
// The same with the sun over (sx, sy), whether or not the game has day and
// night.
int cell_lighting_with_sun_at(int x, int y, int sx, int sy);

// Settles which view layers the side keeps and makes those that are
// needed at once (the terrain view, its dates and the coverage); 0 when it
// has just made a fresh terrain view for the caller to fill, else 1.  The
// other layers are made, zero-filled, when first written; until then they
// are null and read as empty.  When the layers kept by all sides would
// pass max_view_layer_bytes the load ends with an init error.
int init_view(a_side *side);

// Has the side keep the weather layer's group from now on, whatever the
// game's weather (a saved game read before the weather is settled holds
// them); charged to the budget as init_view does.
void keep_weather_view(a_side *side, int16_t *a_side::*field);
// A layer the side keeps, ready for writing: made on the first write; null
// when the side keeps no such layer.  A weather layer is made with the
// others of its group (temperature, clouds, wind).
int16_t *weather_view_for_writing(a_side *side, int16_t *a_side::*field);
int16_t *material_view_for_writing(a_side *side, int m, bool dates);
uint8_t *aux_terrain_view_for_writing(a_side *side, int t);

// Setters of the side form reader for the layers of tmpside (x, y, value).
void fn_set_terrain_view(int x, int y, int value);
void fn_set_terrain_view_date(int x, int y, int value);
void fn_set_aux_terrain_view(int x, int y, int value);
void fn_set_aux_terrain_view_date(int x, int y, int value);
void fn_set_material_view(int x, int y, int value);
void fn_set_material_view_date(int x, int y, int value);
void fn_set_temp_view(int x, int y, int value);
void fn_set_temp_view_date(int x, int y, int value);
void fn_set_cloud_view(int x, int y, int value);
void fn_set_cloud_bottom_view(int x, int y, int value);
void fn_set_cloud_height_view(int x, int y, int value);
void fn_set_cloud_view_date(int x, int y, int value);
void fn_set_wind_view(int x, int y, int value);
void fn_set_wind_view_date(int x, int y, int value);

// Rebuilds one side's coverage; every side's (unless all is seen); the same
// with resetting_coverage set.
void calc_coverage(a_side *side);
void really_reset_coverage();
void reset_coverage();

// Moves the vision of a unit of the side from (x0, y0) to (x1, y1); -1 for
// a position means none.
void cover_area(a_side *side, a_unit *unit, a_unit *transport, int x0, int y0,
                int x1, int y1);

// The side's coverage of a cell: 0 outside the area or without the layer.
int side_coverage_at(a_side *side, int x, int y);
// Whether the side knows the cell's terrain (every cell without a terrain
// view).
bool side_knows_terrain(a_side *side, int x, int y);

// The lazily computed globals and the scratch the coverage keeps, and the
// view layers of every side (freed), as at process start.  Runs before the
// sides are forgotten.
// Gives back the side's view and coverage layers.
void free_side_view_layers(a_side *side);
void reset_vision_coverage();

// ---- Looking at cells and tracking ----

// Computed by compute_see_chances (-1 until then).
extern int32_t any_see_chances;
extern int32_t any_people_see_chances;
extern int32_t any_see_mistake_chances;
extern int32_t people_always_see;
extern int32_t max_see_chance_range;
extern int32_t max_see_mistake_range;
// Computed by maybe_track on first use (-1 until then).
extern int32_t any_tracking;

// Looks at one cell; true when the side saw a unit there.
int see_cell(a_side *side, int x, int y);
void all_see_cell(int x, int y);
// Looks at the cell seeing everything in it.
void see_exact(a_side *side, int x, int y);
// Every side learns that the unit entered or left the cell; flag 1 makes
// each of them look at the cell.
void all_see_occupy(a_unit *unit, int x, int y, int flag);
void all_see_leave(a_unit *unit, int x, int y, int flag);
// May wake the unit, which saw something at (x, y).
void react_to_seen_unit(a_side *side, a_unit *unit, int x, int y);
// Drops the side's views of its own units at uncovered cells.
void reset_view(a_side *side);
void reset_all_views();
void maybe_track(a_unit *unit);
void maybe_lose_track(a_unit *unit, int x, int y);
int seen_border(a_side *side, int x, int y, int dir);
void compute_see_chances();

// The see-chance and tracking globals as at process start.
void reset_vision_looks();

#endif
