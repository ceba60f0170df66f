// The planet and the playing area: the world and area records, the rules
// for the area's shape and which cells belong to it, the per-cell layers
// with their allocators and accessors, hex geometry with the searches and
// walks over the area, named features and land/sea regions, and borders and
// connections kept the same on both sides of an edge.
//
// The membership tests, wrapx and the per-layer readers and writers are
// inline, since every rule of the engine calls them per cell.  Each layer is
// one flat array of width x height elements; the element of cell (x, y) is
// wrapx(x) + y * width.  Cells outside the area read 0 and are never
// written.  The inline readers and writers assume their layer exists; the
// fn_* accessors handed to the layer coding read 0 and store nothing when it
// does not.
#ifndef PELKO_WORLD_WORLD_H
#define PELKO_WORLD_WORLD_H

#include <cstdint>
#include <utility>
#include <vector>

struct a_obj;
struct a_side;
struct a_unit;
struct a_region;

// Directions 0..5: NE, E, SE, SW, W, NW.
constexpr int NUMDIRS = 6;
extern const int dirx[NUMDIRS];
extern const int diry[NUMDIRS];

// The value of the two side layers for a cell of no side.
constexpr int NOSIDE_CELL = 60;

// Largest width or height, and largest number of cells, of an area.
constexpr int MAX_AREA_DIM = 32767;
constexpr int64_t MAX_AREA_CELLS = 16777216;

// The planet.
struct a_world {
    int32_t circumference;     // cells around the world east-west; 0 until given
    int32_t day_length;        // turns per day
    int32_t year_length;       // turns per year
    int32_t axial_tilt;        // degrees
    int32_t daylight_fraction; // percent of the circumference in daylight
    int32_t twilight_fraction; // percent in daylight or twilight
    int32_t daylight_width;    // derived by set_world_circumference; not saved
    int32_t twilight_width;    // derived with daylight_width; not saved
};

// The playing area and its layers.
struct a_area {
    int16_t width, height;
    int16_t halfwidth, halfheight;
    int16_t maxdim;            // larger of width and height; bounds every radius
    int16_t xwrap;             // 1 when the area wraps east-west
    int32_t numcells;          // cells of the area, estimated for a hexagon
    int32_t latitude, longitude;
    int16_t projection;
    int32_t cell_width;
    int16_t fullwidth, fullheight, fullx, fully; // restriction window; 0 = none
    int16_t sun_x, sun_y;
    a_obj *temperature_year_cycle;
    const char *image_name;
    // Layers, made on demand and kept for the game.
    a_unit **units;            // first unit of each cell's stack
    int16_t *terrain;          // cell terrain type
    int8_t **aux_terrain;      // per terrain type: edge bits or coating depth
    uint8_t *people_sides;     // side of the cell's people, NOSIDE_CELL = none
    uint8_t *control_sides;    // controlling side, NOSIDE_CELL = none
    int16_t *features;         // feature id, 0 = none
    int16_t *elevations;
    int16_t avg_elev, min_elev, max_elev;
    int16_t **material;        // per material type: amount in the cell
    int16_t *temperatures;
    int16_t *clouds;
    int16_t *cloud_bottoms;
    int16_t *cloud_heights;
    int16_t *winds;            // force * 8 + direction
    int16_t *tmp1, *tmp2, *tmp3; // scratch, valid within one operation
    a_region **terrain_regions;
    a_region **landsea_regions;
    int32_t *user;             // id of the unit using the cell, 0 = none
};

extern a_world world;
extern a_area area;

// Derived from the terrain types by calculate_world_globals.
extern int32_t minelev, maxelev, mintemp, maxtemp;
extern int32_t minwindforce, maxwindforce, minclouds, maxclouds;
extern int32_t any_elev_variation, any_temp_variation, any_wind_variation;
extern int32_t any_wind_variation_in_layer, any_clouds, any_materials_in_terrain;

// Reading support: report terrain values outside the types (1 at start),
// and how many were met since the count was last cleared.
extern int32_t warnbadterrain;
extern int32_t numbadterrain;
// The auxiliary terrain type and material type whose layer the shared
// accessors use; set just before the accessor is handed on.
extern int16_t tmpttype;
extern int16_t tmpmtype;

// Set by an apply_to_area callback to end the walk.
extern int32_t stop_apply;

// Membership and the wrap reduction.

// Most x handed in lie within one width of the area (a neighbour, a step
// of a search), so those are brought in by one addition or subtraction and
// only the rest take the divisions.
inline int wrapx(int x)
{
    if (area.xwrap) {
        int w = area.width;
        if (x >= 0) {
            if (x < w)
                return x;
            if (x - w < w)
                return x - w;
        } else if (x >= -w) {
            return x + w;
        }
        return ((x % w) + w) % w;
    }
    return x;
}

inline bool in_area(int x, int y)
{
    if (y < 0 || y >= area.height)
        return false;
    if (area.xwrap)
        return true;
    return x >= 0 && x < area.width && x + y >= area.halfheight
           && x + y < area.width + area.halfheight;
}

inline bool inside_area(int x, int y)
{
    if (y < 1 || y > area.height - 2)
        return false;
    if (area.xwrap)
        return true;
    return x >= 1 && x <= area.width - 2 && x + y >= area.halfheight + 1
           && x + y <= area.width + area.halfheight - 2;
}

// Element number of an area cell in every layer.
inline int cell_index(int x, int y) { return wrapx(x) + y * area.width; }

// Per-layer readers and writers.  Readers answer 0 (null) outside the area;
// writers store only inside it.  Both assume the layer exists.
#define PELKO_LAYER_ACCESS(getter, setter, field, type)                 \
    inline int getter(int x, int y)                                     \
    {                                                                   \
        return in_area(x, y) ? static_cast<int>(area.field[cell_index(x, y)]) : 0; \
    }                                                                   \
    inline void setter(int x, int y, int v)                             \
    {                                                                   \
        if (in_area(x, y))                                              \
            area.field[cell_index(x, y)] = static_cast<type>(v);        \
    }
PELKO_LAYER_ACCESS(terrain_at, set_terrain_at, terrain, int16_t)
PELKO_LAYER_ACCESS(people_side_at, set_people_side_at, people_sides, uint8_t)
PELKO_LAYER_ACCESS(control_side_at, set_control_side_at, control_sides, uint8_t)
PELKO_LAYER_ACCESS(raw_feature_at, set_raw_feature_at, features, int16_t)
PELKO_LAYER_ACCESS(elev_at, set_elev_at, elevations, int16_t)
PELKO_LAYER_ACCESS(temperature_at, set_temperature_at, temperatures, int16_t)
PELKO_LAYER_ACCESS(raw_cloud_at, set_raw_cloud_at, clouds, int16_t)
PELKO_LAYER_ACCESS(raw_cloud_bottom_at, set_raw_cloud_bottom_at, cloud_bottoms, int16_t)
PELKO_LAYER_ACCESS(raw_cloud_height_at, set_raw_cloud_height_at, cloud_heights, int16_t)
PELKO_LAYER_ACCESS(raw_wind_at, set_raw_wind_at, winds, int16_t)
PELKO_LAYER_ACCESS(tmp1_at, set_tmp1_at, tmp1, int16_t)
PELKO_LAYER_ACCESS(tmp2_at, set_tmp2_at, tmp2, int16_t)
PELKO_LAYER_ACCESS(tmp3_at, set_tmp3_at, tmp3, int16_t)
PELKO_LAYER_ACCESS(user_at, set_user_at, user, int32_t)
#undef PELKO_LAYER_ACCESS

inline int aux_terrain_at(int x, int y, int t)
{
    return in_area(x, y) ? static_cast<int>(area.aux_terrain[t][cell_index(x, y)]) : 0;
}
inline void set_aux_terrain_at(int x, int y, int t, int v)
{
    if (in_area(x, y))
        area.aux_terrain[t][cell_index(x, y)] = static_cast<int8_t>(v);
}
// Entries of the two per-type layer tables.
extern int32_t aux_terrain_table_size;
extern int32_t material_table_size;

// True when the layer of auxiliary terrain type t exists.
inline bool aux_terrain_defined(int t)
{
    return area.aux_terrain != nullptr && t >= 0 && t < aux_terrain_table_size
           && area.aux_terrain[t] != nullptr;
}

inline int material_at(int x, int y, int m)
{
    return in_area(x, y) ? static_cast<int>(area.material[m][cell_index(x, y)]) : 0;
}
inline void set_material_at(int x, int y, int m, int v)
{
    if (in_area(x, y))
        area.material[m][cell_index(x, y)] = static_cast<int16_t>(v);
}
// True when the layer of material type m exists.
inline bool cell_material_defined(int m)
{
    return area.material != nullptr && m >= 0 && m < material_table_size
           && area.material[m] != nullptr;
}

// No unit stands anywhere in an area without a unit layer.
inline a_unit *unit_at(int x, int y)
{
    return in_area(x, y) && area.units != nullptr ? area.units[cell_index(x, y)] : nullptr;
}
inline void set_unit_at(int x, int y, a_unit *unit)
{
    if (in_area(x, y) && area.units != nullptr)
        area.units[cell_index(x, y)] = unit;
}

inline a_region *terrain_region_at(int x, int y)
{
    return in_area(x, y) ? area.terrain_regions[cell_index(x, y)] : nullptr;
}
inline a_region *landsea_region_at(int x, int y)
{
    return in_area(x, y) ? area.landsea_regions[cell_index(x, y)] : nullptr;
}

// Winds: direction in the low 3 bits, force above them.
inline int wind_dir(int w) { return w & 0x07; }
inline int wind_force(int w) { return w >> 3; }
inline int force_dir_to_wind(int force, int dir) { return (force << 3) | dir; }

// Records and shape.

void init_world();
// Restores every state of the world code to that of a fresh process and
// frees the layers, features and regions it owns; calls the two below.
void reset_world();
// The same for the searches (stop_apply) and for features and regions.
void reset_world_geometry();
void reset_world_features();
// Stores the circumference with the daylight and twilight widths and the
// wrap that follow from it; 1.  A negative one is warned about and left out
// (0); one past max_world_circumference is warned about and held to it.
int set_world_circumference(int circumference);
// Refuses a width or height below 3 ("too small"), above MAX_AREA_DIM or
// with more than MAX_AREA_CELLS cells ("too large"), and a hexagon taller
// than twice its width.  warn reports the reason as an init warning.
int valid_area_shape(int width, int height, int warn);
// 1 and the new shape, or 0 and no change: for an invalid shape, and for a
// change of size once the unit-stack layer exists (run error).
int set_area_shape(int width, int height, int warn);
// Reports a zero or invalid shape as run errors; 1 when layers may be made.
int check_area_shape();
void calculate_world_globals();
void final_init_world();
void compute_elevation_bounds();

// Layer allocators.  Each leaves an existing layer alone (except terrain,
// which is remade together with the unit stacks) and makes nothing when the
// shape is not usable.
void allocate_area_terrain();
void allocate_area_aux_terrain(int t);
void allocate_area_scratch(int n);
void allocate_area_elevations();
void allocate_area_temperatures();
void allocate_area_people_sides();
void allocate_area_control_sides();
void allocate_area_material(int m);
void allocate_area_clouds();
void allocate_area_cloud_bottoms();
void allocate_area_cloud_heights();
void allocate_area_winds();
void allocate_area_users();
// The features layer; init_features and create_feature call it.
void allocate_area_features();

// Cell accessors for the layer coding: each takes an area cell, getters
// answer 0 outside the area or without the layer, setters store only inside
// the area into an existing layer.  The terrain setter substitutes type 0
// for a value outside the terrain types; the auxiliary terrain setter keeps
// the low 6 bits.  Auxiliary terrain and material use tmpttype and tmpmtype.
int fn_terrain_at(int x, int y);
void fn_set_terrain_at(int x, int y, int value);
int fn_aux_terrain_at(int x, int y);
void fn_set_aux_terrain_at(int x, int y, int value);
int fn_feature_at(int x, int y);
void fn_set_raw_feature_at(int x, int y, int value);
int fn_people_side_at(int x, int y);
void fn_set_people_side_at(int x, int y, int value);
int fn_control_side_at(int x, int y);
void fn_set_control_side_at(int x, int y, int value);
int fn_user_at(int x, int y);
void fn_set_user_at(int x, int y, int value);
int fn_material_at(int x, int y);
void fn_set_material_at(int x, int y, int value);
int fn_temperature_at(int x, int y);
void fn_set_temperature_at(int x, int y, int value);
int fn_raw_cloud_at(int x, int y);
void fn_set_raw_cloud_at(int x, int y, int value);
int fn_raw_cloud_bottom_at(int x, int y);
void fn_set_raw_cloud_bottom_at(int x, int y, int value);
int fn_raw_cloud_height_at(int x, int y);
void fn_set_raw_cloud_height_at(int x, int y, int value);
int fn_raw_wind_at(int x, int y);
void fn_set_raw_wind_at(int x, int y, int value);
int fn_elevation_at(int x, int y);
void fn_set_elevation_at(int x, int y, int value);

// Hex geometry.

// The neighbour in direction dir, x reduced on a wrapping area.  Both
// out-parameters are always written; the result is in_area (or
// inside_area) of the neighbour.
int point_in_dir(int x, int y, int dir, int *nx, int *ny);
int interior_point_in_dir(int x, int y, int dir, int *nx, int *ny);
// Steps between two cells, with one wrap correction on a wrapping area.
int distance(int x1, int y1, int x2, int y2);
// The same, always wrapping by the world's circumference.
int world_distance(int x1, int y1, int x2, int y2);
// The direction best approximating a displacement; -1 for (0, 0).
int approx_dir(int dx, int dy);
// The direction whose single step is (dx, dy); -1 when none is.
int closest_dir(int dx, int dy);
int num_people_at(int x, int y);
// Latitude and longitude in minutes of arc of the point (xf, yf)
// thousandths of a cell into cell (x, y).
void xy_to_latlong(int x, int y, int xf, int yf, int *lat, int *lon);

// Random cells: 1 on success, 0 after 500 failed attempts; the
// out-parameters hold the last candidate tried.
int random_point(int *x, int *y);
int random_edge_point(int *x, int *y);
int random_point_near(int x0, int y0, int dist, int *x, int *y);
int random_point_in_area(int x0, int y0, int dx, int dy, int *x, int *y);

// Callbacks of the searches and walks.  Cells reach them with x reduced.
typedef int (*cell_test_fn)(int x, int y);
typedef int (*counting_test_fn)(int x, int y, int *counter);
typedef void (*cell_apply_fn)(int x, int y);
typedef int (*path_dirtest_fn)(int x, int y, int dir);
typedef int (*path_dirsort_fn)(int x, int y, int *dirs, int count);
typedef int (*path_step_fn)(int x, int y, int dir, int j, int count);

// Ring searches around (x0, y0), never testing the centre itself.
int search_around(int x0, int y0, int dist, cell_test_fn test, int *rx, int *ry, int step);
int limited_search_around(int x0, int y0, int dist, counting_test_fn test, int *rx, int *ry,
                          int step, int limit);
int search_and_apply(int x0, int y0, int dist, cell_test_fn test, int *rx, int *ry, int step,
                     cell_apply_fn apply);
// What search_around makes of its random draws when no cell passes its
// test, without looking at a cell: for a caller that knows from an index
// that none within dist passes.  Answers 0, as that search would.
int search_around_finding_nothing(int dist, int step);
// Walks over the hexagon of radius dist, row by row.
void apply_to_area(int x0, int y0, int dist, cell_apply_fn fn);
void apply_to_area_plus_edge(int x0, int y0, int dist, cell_apply_fn fn);
void apply_to_ring(int x0, int y0, int mindist, int maxdist, cell_apply_fn fn);
void apply_to_path(int x1, int y1, int x2, int y2, path_dirtest_fn dirtest,
                   path_dirsort_fn dirsort, path_step_fn fn, int shortest_only);
int search_straight_line(int x1, int y1, int x2, int y2, cell_test_fn test, int *rx, int *ry);

// Borders and connections.

// Sets (on not 0) or clears border type t on the edge of (x, y) toward dir,
// in both cells of the edge; a type of another subtype is ignored.
void set_border_at(int x, int y, int dir, int t, int on);
void set_connection_at(int x, int y, int dir, int t, int on);
// Completes every edge of border or connection type t recorded in one cell
// only; never clears.
void patch_linear_terrain(int t);
// The same for a layer that agreed everywhere before the given cells were
// written: only they and their neighbours are visited.
void patch_linear_terrain_near(int t, const std::vector<std::pair<int, int>> &cells);

// Features.

struct a_feature {
    int16_t id;
    const char *name;          // "%t" / "%T" stand for the type name
    const char *type_name;
    a_feature *next;
    int32_t size;
    int32_t x, y;              // centroid
    int16_t xmin, ymin, xmax, ymax;
};

extern a_feature *featurelist;
extern a_feature *last_feature;
extern int32_t numfeatures;
extern int32_t nextfid;

void init_features();
// Largest feature id the features layer holds.
constexpr int max_feature_id = 32767;

// The texts are kept, not copied.  The new feature takes the next id not
// in use; null, with one warning, once no id up to max_feature_id is left.
a_feature *create_feature(const char *type_name, const char *name);
// Gives f the id, keeping the index that find_feature uses in step.
void set_feature_id(a_feature *f, int id);
a_feature *find_feature(int id);
a_feature *feature_at(int x, int y);
void compute_feature_centroid(a_feature *f);
void compute_all_feature_centroids();

// Regions.

struct a_region_link;

struct a_region {
    int32_t value;
    int32_t size;
    int16_t xmin, ymin, xmax, ymax;
    a_region *merge;
    a_region_link *neighbors;
    a_region *next;
};

struct a_region_link {
    a_region *region;
    a_region_link *next;
};

extern a_region *terrain_region_list;
extern int32_t num_terrain_regions;
extern a_region *landsea_region_list;
extern int32_t num_landsea_regions;

// Mode 0: the cell's terrain type; otherwise 1 for land, 0 for liquid.
int region_value(int x, int y, int mode);
// Divides the interior into regions of equal value; layer holds width x
// height null pointers.  terrain is the area's terrain layer.
void divide_into_regions(int16_t *terrain, a_region **layer, int mode);
// Adds other to r's neighbours, at the head, unless it is there already.
void add_neighbor(a_region *r, a_region *other);

// Terrain change and the designer's painting.

// Makes t the cell terrain of (x, y): the cell's materials start again as
// for that terrain, sides that see the cell see the change, and units that
// cannot stay there vanish or are wrecked.  t is not checked; callers pass
// a cell-terrain type.
void change_terrain_type(int x, int y, int t);

// The designer's paint operations: each changes the cells of the hexagon
// of radius r around (x, y) (borders and connections the edge toward dir)
// whose value differs, and redraws them for the painting side.  A value
// outside its range is refused with a warning before anything changes.
// A negative border or connection mode toggles the edge.
void paint_cell(a_side *side, int x, int y, int r, int t);
void paint_border(a_side *side, int x, int y, int dir, int t, int mode);
void paint_connection(a_side *side, int x, int y, int dir, int t, int mode);
void paint_coating(a_side *side, int x, int y, int r, int t, int depth);
void paint_people(a_side *side, int x, int y, int r, int s);
void paint_control(a_side *side, int x, int y, int r, int s);
void paint_feature(a_side *side, int x, int y, int r, int fid);
// code 0 sets the value, 1 adds it; variation spreads each cell randomly.
void paint_elevation(a_side *side, int x, int y, int r, int code, int value, int variation);
void paint_temperature(a_side *side, int x, int y, int r, int temp);
void paint_material(a_side *side, int x, int y, int r, int m, int amount);
void paint_winds(a_side *side, int x, int y, int r, int dir, int force);

// An advanced unit starts or stops using the cell.
void toggle_user_at(a_unit *unit, int x, int y);
// What one cell yields of material m each turn to the advanced unit working
// it: its terrain's production (type 0 outside the area) and that of every
// connection present in the cell, where positive; 0 for an m outside the
// materials.
int production_at(int x, int y, int m);

// The painting's per-call arguments as at process start.
void reset_paint();

#endif
