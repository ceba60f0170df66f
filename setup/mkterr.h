// Terrain synthesis: the terrain methods and the fix-ups they share, and
// the naming of geographical features.
#ifndef PELKO_SETUP_MKTERR_H
#define PELKO_SETUP_MKTERR_H

#include <cstdint>
#include <vector>

struct a_obj;

// Synthesis methods; each answers 1 when it did its work.  The arguments
// are the method's counts of calls and successes.
int make_fractal_terrain(int calls, int runs);
int make_random_terrain(int calls, int runs);
int make_earthlike_terrain(int calls, int runs);
int make_maze_terrain(int calls, int runs);
int name_geographical_features(int calls, int runs);

// Fix-ups shared by the terrain methods, run on the area's terrain and
// elevation layers once the terrain layer exists.

// Scatters terrain types over others by the "terrain-density" table.
void apply_terrain_density();
// Rewrites cells by their neighbours through "adjacent-terrain-effect";
// leaves tmp1 holding the terrain types.
void fix_adjacent_terrain();
// The same, answering the number of passes made (0 when no type has an
// effect).  After the first pass only cells whose own type or a
// neighbour's changed in the pass before are looked at again; every other
// cell would find no change, so passes, changes and result are those of
// passes over the whole area.
int fix_adjacent_terrain_passes();
// Sets the area's outer ring to the edge terrain and smooths its
// elevations.
void add_edge_terrain();
// flag nonzero: the outer ring becomes the edge terrain ("edge-terrain",
// type 0 when no terrain type) and its elevations are smoothed; flag 0:
// only the elevations are smoothed.
void set_edge_terrain(int flag);
// The terrain type of the edge: "edge-terrain" when it names a terrain
// type, else type 0.
int edge_terrain_type();
// The number bound to the symbol of that name (such as "river-x" or
// "road-x", which mark the river and road kinds in "subtype-x"): true with
// the number stored in value, false while the symbol is unbound or bound
// to something else.
bool symbol_number(const char *name, int *value);
// type -1 leaves the cell's terrain alone.
void set_edge_cell(int x, int y, int type);
// The mean elevation of the cell's interior neighbours, held within the
// game's elevation bounds; no change without such a neighbour.
void smooth_edge_elevation(int x, int y);
// Brings every connected body of liquid cells to one elevation.
void level_liquid_elevations();

// Fractal percentile terrain and the stages it shares with other methods.

// Raw field values lie in 0..field_values - 1 once a stage is done.
constexpr int field_values = 4000;

// The share of the progress display given to each stage, and the running
// base of the display; make_blobs and smooth_layer show progress by them.
extern int stepsize;
extern int partdone;

// Blob parameters for a field of numcells cells, computed in 64 bits:
// density x numcells / 10000 blobs (held to the int range) of radius
// isqrt((size x numcells / 10000) x 4 / 3) / 2.
int blob_count(int64_t density, int64_t numcells);
int blob_radius(int64_t size, int64_t numcells);
// One blob's change of a cell: old + delta, delta halved (truncating) once
// when the sum leaves 0..4000 and once more when it still does, the value
// held to the 16-bit range so that it never wraps.
int16_t blob_cell_value(int old, int delta);
// Cell steps of a fractal field made with these settings on numcells cells:
// the cells of every blob (counted uncut by the edges) and of every
// smoothing pass; 0 for a field that is not made (density 0).  Held to the
// int64_t range.
int64_t fractal_field_work(int64_t density, int64_t size, int64_t smoothing, int64_t numcells);
// The same for both fields of the fractal method, by the current globals, on
// a width x height area (wrapping or a hexagon).
int64_t fractal_terrain_work(int width, int height, bool wrap);
// The largest width whose area of the same shape (height scaled alike,
// never below 3) the fractal method makes within max_fractal_terrain_work;
// 0 when no width of 3 or more does.
int largest_fractal_width(int width, int height, bool wrap);

// Fills a scratch layer (a 16-bit layer of the area) with a fresh field of
// count raised or lowered blobs and clamps it to 0..3999.
void make_blobs(int16_t *layer, int count, int radius, int height);
// Area cells of the layer below low become low, those at or above high
// become high.
void clamp_layer(int16_t *layer, int high, int low);
// Averaging passes over the layer, through tmp3.
void smooth_layer(int16_t *layer, int passes);
// Clamps the layer to 0..3999 and fills table (field_values entries) with
// the percentile of each raw value among the interior cells.
void compute_percentiles(int16_t *layer, int *table);
// Sets the terrain of the interior cells from the two fields and, when
// elevations vary, their elevations.
void assign_percentile_terrain();
// The first cell-terrain type whose windows hold the cell's percentiles.
int percentile_terrain_at(int x, int y);
// Interior cells no terrain type could take in the last assignment.
extern int unassigned_cells;

// The elevation-range merge of the assignment: each type's range takes in
// every type whose low or high end lies within it, sweep by sweep, in
// place.  The sweeps of a type end at the first that changes nothing.
void merge_elevation_ranges(std::vector<int> &raw_low, std::vector<int> &raw_high,
                            std::vector<int> &elev_low, std::vector<int> &elev_high);

// Seconds spent in each stage of the last fractal terrain, and the passes
// of the adjacency and levelling steps, for the benchmark; the clock never
// reaches the terrain.
struct a_terrain_timing {
    double blobs, smoothing, percentiles, assignment;
    double density, adjacency, edge, liquids;
    int adjacency_passes, raising_passes, lowering_passes;
};
extern a_terrain_timing terrain_timing;

// Every state of terrain synthesis as at process start.
void reset_terrain_synthesis();

// Earth-like terrain: sea, desert, plains, forest and ice cut from fixed
// altitude and wetness fields for a window onto a large planet.
void make_earthlike_layers();
void assign_earthlike_terrain();
int earthlike_terrain_at(int x, int y);

// The categories in the order they are tried, and the terrain type of
// each, -1 until the run finds a type of the category's name.
enum { EL_SEA, EL_DESERT, EL_PLAINS, EL_FOREST, EL_ICE, EL_CATEGORIES };
extern int seatype, landtype, deserttype, foresttype, icetype;
// Per category the inclusive windows of altitude and wetness percentiles.
extern int el_alt_min[EL_CATEGORIES], el_alt_max[EL_CATEGORIES];
extern int el_wet_min[EL_CATEGORIES], el_wet_max[EL_CATEGORIES];
// The percentile of each raw altitude and wetness value while the layers
// are made (field_values entries); empty reads as all 0.
extern std::vector<int> el_alts, el_wets;
// The fields' fixed blob sizes and densities per 10,000 cells, heights
// and smoothing passes.
constexpr int el_alt_blob_size = 400, el_alt_blob_density = 10000, el_alt_blob_height = 500,
              el_alt_smoothing = 2;
constexpr int el_wet_blob_size = 1000, el_wet_blob_density = 200, el_wet_blob_height = 100,
              el_wet_smoothing = 10;
// The sea level percentile for an area's larger dimension, in 2..98.
int earthlike_sea_level(int maxdim);
// Whether a latitude (cells north of the equator) lies in the polar cap
// of a world of the circumference.
bool earthlike_polar(int64_t latitude, int64_t circumference);
// Fills the windows for the sea level, the climate's dry and wet
// thresholds and the polar rule.
void set_earthlike_windows(int sea_level, int dry, int wet, bool polar);
// The first category whose windows hold both percentiles, or -1.
int earthlike_category(int alt_percentile, int wet_percentile);
void reset_earthlike_terrain();

// Maze terrain.  Its category tallies and numpassagecells count over every
// run of the method in the process; reset_maze_terrain clears them.
extern int numsolidtypes, numroomtypes, numpassagetypes;
extern int64_t sumsolidoccur, sumroomoccur, sumpassageoccur;
extern int solidtype, roomtype, passagetype;
extern int64_t numpassagecells;
void reset_maze_terrain();

// The maze's sizes for a density per 10,000 cells and a cell count,
// computed in 64 bits: the rooms, the passage cells that end the digging,
// and the most digging tries.
int64_t maze_room_count(int density, int64_t cells);
int64_t maze_passage_target(int density, int64_t cells);
int64_t maze_try_count(int64_t cells);

// The categories of a terrain type in a maze, and of an area cell (a cell
// outside the area counts as type 0).
bool maze_solid_type(int t);
bool maze_room_type(int t);
bool maze_passage_type(int t);
bool maze_open_cell(int x, int y);

// A type of the category for a cell about to be filled: the one type
// without a draw, else one drawn by the category's weights.
int random_solid_type();
int random_room_type();
int random_passage_type();

void fill_room_cell(int x, int y);
void connect_rooms(int x1, int y1, int x2, int y2);
int maze_step_allowed(int x, int y, int dir);
int order_maze_steps(int x, int y, int *dirs, int count);
int dig_path_cell(int x, int y, int dir);
// One branching dig from (x, y); the branches run from a stack of walks,
// each to its end before the next, in the order of a recursive dig.
void dig_passage(int x, int y, int dir);
int count_passage_neighbours(int x, int y);
// Fills again, in place and column by column, every interior passage cell
// with five or six open neighbours.
void thin_maze_passages();

// Geographical feature names.  Each kind's function takes the name under
// which namers are looked up and the rest of its clause.
void name_peaks(const char *type_name, a_obj *params);
void name_islands(const char *type_name, a_obj *params);
void name_continents(const char *type_name, a_obj *params);
void name_lakes(const char *type_name, a_obj *params);
void name_seas(const char *type_name, a_obj *params);
void name_bays(const char *type_name, a_obj *params);
void name_terrain_regions(int t, const char *type_name, a_obj *params);
// The cell is strictly higher than each of its six neighbours.
int is_local_peak(int x, int y);
// A liquid cell of a larger water body with one liquid neighbour, or two
// next to each other, and six interior neighbours.
int is_bay_cell(int x, int y);
// A new name for a feature of the type at the cell: from the namers of the
// side whose people live there, else the game's; null when none gives one.
const char *feature_namer_name_at(int x, int y, const char *feature_type);
// A new name from the first namer of the (FEATURE-TYPE NAMER) list that is
// given for the type and has a value; null when none is.
const char *run_feature_namer(a_obj *list, const char *feature_type);
// Of candidates met one by one with the elevations given, the count
// highest, each newcomer replacing the lowest held one (the first held
// among equals) when strictly higher: the candidates' positions in the
// held list's order.
std::vector<int> select_highest_peaks(const std::vector<int> &elevations, int64_t count);

#endif
