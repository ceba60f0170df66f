// The world and area records, the area's shape, the cell layers with their
// allocators and the accessors the layer coding uses, and the world-wide
// values derived from the terrain types.  Geometry, features and regions,
// and borders live beside this file (geometry.cc, features.cc, borders.cc).
//
// Layers are zero-filled blocks from xmalloc, one per kind of cell data.
// The per-type layer tables (auxiliary terrain, materials) remember how many
// entries they were made with, so that a type index is checked against the
// table actually held.
#include "world/world.h"

#include <cstdlib>
#include <cstring>

#include "core/limits.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/read.h"

// Keeps the single world record and area record, makes and frees the area's cell layers, and
// derives the world-wide values the rest of the engine reads. A null layer pointer means the layer
// does not exist; allocators, accessors and the resize check all test for it. Layers are sized
// from the width and height in the area record, so a shape is settled first and cannot change once
// a layer exists. Setup runs from init_world through circumference, shape and layers to
// calculate_world_globals, whose variation flags tell final_init_world which layers are still
// needed. reset_world undoes it all.
a_world world;
a_area area;

int32_t minelev, maxelev, mintemp, maxtemp;
int32_t minwindforce, maxwindforce, minclouds, maxclouds;
int32_t any_elev_variation, any_temp_variation, any_wind_variation;
int32_t any_wind_variation_in_layer, any_clouds, any_materials_in_terrain;

int32_t warnbadterrain = 1;
int32_t numbadterrain = 0;
int16_t tmpttype = 0;
int16_t tmpmtype = 0;
int32_t aux_terrain_table_size = 0;
int32_t material_table_size = 0;

namespace {


// Most substitution warnings per layer read.
constexpr int max_bad_terrain_warnings = 10;

// Widened to 64 bits before multiplying. The shape is read at the time of the call, so the result
// is 0 until a shape is set.
int64_t layer_cells() { return static_cast<int64_t>(area.width) * area.height; }

template <class T> T *new_layer()
{
    return static_cast<T *>(xmalloc(static_cast<size_t>(layer_cells()) * sizeof(T)));
}

// Takes the pointer by reference so that it becomes null along with the free; a stale pointer
// would count as an existing layer. For a layer of pointers only the array goes, not what its
// elements point to.
template <class T> void free_layer(T *&layer)
{
    free(layer);
    layer = nullptr;
}

// memset works here because a side cell is one byte. The fill is needed since 0, the value of
// fresh memory, does not mean no side.
void fill_side_layer(uint8_t *layer)
{
    memset(layer, NOSIDE_CELL, static_cast<size_t>(layer_cells()));
}

// The layer of auxiliary terrain type t, or null.
int8_t *aux_layer(int t)
{
    if (area.aux_terrain == nullptr || t < 0 || t >= aux_terrain_table_size)
        return nullptr;
    return area.aux_terrain[t];
}

// Null when the table is missing, m lies outside it, or its layer has not been made; the fn_
// accessors turn that into reading 0 and storing nothing.
int16_t *material_layer(int m)
{
    if (area.material == nullptr || m < 0 || m >= material_table_size)
        return nullptr;
    return area.material[m];
}

// Grows a per-type table to hold count entries, keeping its layers.
template <class T> void grow_table(T **&table, int32_t &size, int count)
{
    // A table already large enough is left alone, so repeated calls cost nothing and a table never
    // shrinks.
    if (table != nullptr && size >= count)
        return;
    T **bigger = static_cast<T **>(xmalloc(static_cast<size_t>(count) * sizeof(T *)));
    // Only the layer pointers move, so the layers stay at their addresses. Entries from the old
    // size up are null from the zero-filled block, which marks their layers as not made.
    for (int i = 0; i < size; ++i)
        bigger[i] = table[i];
    free(table);
    table = bigger;
    size = count;
}

}  // namespace

// Records and shape.

void init_world()
{
    // Overwrites both records without freeing anything, so layers still held must go through
    // reset_world first.
    world = a_world{};
    world.day_length = 1;
    world.year_length = 1;
    // These percentages must be in place before set_world_circumference, which turns them into
    // widths.
    world.daylight_fraction = 50;
    world.twilight_fraction = 60;
    area = a_area{};
    // A negative position marks the sun as not placed; calculate_world_globals then puts it at the
    // middle of the area.
    area.sun_x = area.sun_y = -1;
    area.temperature_year_cycle = lispnil;
}

void reset_world()
{
    free_layer(area.units);
    free_layer(area.terrain);
    // The per-type layers are freed before the table that holds their pointers, and while the
    // table size is still known; it is zeroed only further down.
    if (area.aux_terrain != nullptr)
        for (int t = 0; t < aux_terrain_table_size; ++t)
            free(area.aux_terrain[t]);
    free_layer(area.aux_terrain);
    free_layer(area.people_sides);
    free_layer(area.control_sides);
    free_layer(area.features);
    free_layer(area.elevations);
    if (area.material != nullptr)
        for (int m = 0; m < material_table_size; ++m)
            free(area.material[m]);
    free_layer(area.material);
    free_layer(area.temperatures);
    free_layer(area.clouds);
    free_layer(area.cloud_bottoms);
    free_layer(area.cloud_heights);
    free_layer(area.winds);
    free_layer(area.tmp1);
    free_layer(area.tmp2);
    free_layer(area.tmp3);
    free_layer(area.terrain_regions);
    free_layer(area.landsea_regions);
    free_layer(area.user);
    aux_terrain_table_size = 0;
    material_table_size = 0;
    // Leaves both records all zero, without the defaults of init_world, which has to run again
    // before a new world is set up.
    world = a_world{};
    area = a_area{};
    minelev = maxelev = mintemp = maxtemp = 0;
    minwindforce = maxwindforce = minclouds = maxclouds = 0;
    any_elev_variation = any_temp_variation = any_wind_variation = 0;
    any_wind_variation_in_layer = any_clouds = any_materials_in_terrain = 0;
    warnbadterrain = 1;
    numbadterrain = 0;
    tmpttype = 0;
    tmpmtype = 0;
    reset_world_geometry();
    reset_world_features();
}

int set_world_circumference(int circumference)
{
    // Modules, saved games and the command line give the value: one below
    // 0 is left out and one past the largest world is held to it.
    if (circumference < 0) {
        init_warning("world circumference %d is negative, ignored", circumference);
        return 0;
    }
    if (circumference > max_world_circumference) {
        init_warning("world circumference %d is too large, using %d", circumference,
                     max_world_circumference);
        circumference = max_world_circumference;
    }
    world.circumference = circumference;
    // The product is taken in 64 bits, then divided with truncation. With 50 percent, a
    // circumference of 360 gives 18000 / 100 / 2 = 90; 60 percent gives a twilight width of 108. A
    // later change of either fraction needs another call to take effect.
    world.daylight_width = static_cast<int32_t>(
        static_cast<int64_t>(world.daylight_fraction) * circumference / 100 / 2);
    world.twilight_width = static_cast<int32_t>(
        static_cast<int64_t>(world.twilight_fraction) * circumference / 100 / 2);
    // An area without a width cannot wrap; wrapx would divide by zero.
    area.xwrap = (area.width == circumference && area.width > 0);
    return 1;
}

int valid_area_shape(int width, int height, int warn)
{
    // 3x3 is the smallest shape with an interior: cell (1, 1) is then the only one that
    // inside_area accepts.
    if (width < 3 || height < 3) {
        if (warn)
            init_warning("area is %dx%d, too small", width, height);
        return 0;
    }
    // The first limit keeps both sizes within the int16_t fields of the area. The second still
    // matters then: 4096x4096 is exactly at the cell limit, while 32767x32767 passes the first and
    // fails here.
    if (width > MAX_AREA_DIM || height > MAX_AREA_DIM
        || static_cast<int64_t>(width) * height > MAX_AREA_CELLS) {
        if (warn)
            init_warning("area is %dx%d, too large", width, height);
        return 0;
    }
    // An area as wide as the world wraps and is not clipped to a hexagon, so any height will do.
    // Otherwise the slanted sides limit it: 20x40 passes, while 20x41 is refused.
    if (width == world.circumference || 2 * static_cast<int64_t>(width) >= height)
        return 1;
    if (warn)
        init_warning("hexagon area is %dx%d, impossible dimensions", width, height);
    return 0;
}

namespace {

// Whether any cell layer of the area has been made.
bool area_has_layers()
{
    const void *layers[] = {
        area.units, area.terrain, area.aux_terrain, area.people_sides, area.control_sides,
        area.features, area.elevations, area.material, area.temperatures, area.clouds,
        area.cloud_bottoms, area.cloud_heights, area.winds, area.tmp1, area.tmp2, area.tmp3,
        area.terrain_regions, area.landsea_regions, area.user,
    };
    for (const void *layer : layers)
        if (layer != nullptr)
            return true;
    return false;
}

}  // namespace

int set_area_shape(int width, int height, int warn)
{
    if (!valid_area_shape(width, height, warn))
        return 0;
    // Setting the same shape again is allowed even with layers made, and brings xwrap and numcells
    // up to date with the current circumference.
    bool changed = (width != area.width || height != area.height);
    // Every layer is indexed by the shape it was made with.
    if (changed && area_has_layers()) {
        run_error("attempt to resize world");
        return 0;
    }
    area.width = static_cast<int16_t>(width);
    area.height = static_cast<int16_t>(height);
    area.halfwidth = static_cast<int16_t>(width / 2);
    area.halfheight = static_cast<int16_t>(height / 2);
    area.maxdim = static_cast<int16_t>(width > height ? width : height);
    // Must come before the cell estimate, which depends on it. A circumference still at 0 never
    // matches, since a valid width is at least 3.
    area.xwrap = (world.circumference == width);
    int64_t cells = static_cast<int64_t>(width) * height;
    // The corners cut off a hexagon are taken as a quarter of the rectangle. 60x30 gives 1800 * 3
    // / 4 = 1350, whereas in_area accepts 1575 cells, so loops must test membership rather than
    // count on this number.
    if (!area.xwrap)
        cells = (3 * cells) / 4;
    area.numcells = static_cast<int32_t>(cells);
    return 1;
}

// The gate in front of layer making: the allocators that call it go on only when it answers 1. The
// dimensions are checked again here because the area record starts out as 0x0.
int check_area_shape()
{
    if (area.width == 0 || area.height == 0)
        run_error("0x0 area");
    if (!valid_area_shape(area.width, area.height, 1)) {
        run_error("sorry, this is a fatal error here");
        return 0;
    }
    return 1;
}

void calculate_world_globals()
{
    // The fallback applies only when neither dimension was given. It comes first because the
    // circumference and the sun's position below are taken from the area's size.
    if (area.width <= 0 && area.height <= 0)
        set_area_shape(60, 30, 0);
    // Stored directly: xwrap and the daylight widths keep their values.
    if (world.circumference == 0)
        world.circumference = (area.width > 360 ? area.width : 360);
    if (area.sun_x < 0)
        area.sun_x = static_cast<int16_t>(area.width / 2);
    if (area.sun_y < 0)
        area.sun_y = area.halfheight;
    // The ranges start from type 0 rather than from 0, which would otherwise slip in as a false
    // bound: types spanning 100 to 200 would report a minimum of 0. Without terrain types the
    // earlier values stay.
    if (numttypes > 0) {
        minelev = t_elev_min(0);
        maxelev = t_elev_max(0);
        mintemp = t_temp_min(0);
        maxtemp = t_temp_max(0);
        minwindforce = t_wind_force_min(0);
        maxwindforce = t_wind_force_max(0);
        minclouds = t_clouds_min(0);
        maxclouds = t_clouds_max(0);
    }
    for (int t = 0; t < numttypes; ++t) {
        if (t_elev_min(t) < minelev)
            minelev = t_elev_min(t);
        if (t_elev_max(t) > maxelev)
            maxelev = t_elev_max(t);
        if (t_temp_min(t) < mintemp)
            mintemp = t_temp_min(t);
        if (t_temp_max(t) > maxtemp)
            maxtemp = t_temp_max(t);
        if (t_wind_force_min(t) < minwindforce)
            minwindforce = t_wind_force_min(t);
        if (t_wind_force_max(t) > maxwindforce)
            maxwindforce = t_wind_force_max(t);
        if (t_clouds_min(t) < minclouds)
            minclouds = t_clouds_min(t);
        if (t_clouds_max(t) > maxclouds)
            maxclouds = t_clouds_max(t);
        // One terrain type able to store one material is enough to set the flag.
        for (int m = 0; m < nummtypes; ++m)
            if (tm_storage_x(t, m) > 0)
                any_materials_in_terrain = 1;
    }
    // The variation flags are only ever raised here; reset_world is what clears them. A repeated
    // call therefore keeps a flag set by an earlier one.
    if (minelev != maxelev)
        any_elev_variation = 1;
    if (mintemp != maxtemp)
        any_temp_variation = 1;
    if (minwindforce != maxwindforce)
        any_wind_variation = any_wind_variation_in_layer = 1;
    if (minclouds != maxclouds)
        any_clouds = 1;
}

// Expects the flags from calculate_world_globals. A layer that already exists keeps its contents;
// only absent ones are made.
void final_init_world()
{
    compute_all_feature_centroids();
    if (any_temp_variation && area.temperatures == nullptr) {
        allocate_area_temperatures();
        // The argument is how many scratch layers must exist, so this asks for tmp1, tmp2 and
        // tmp3.
        allocate_area_scratch(3);
    }
    if (any_clouds && area.clouds == nullptr) {
        allocate_area_clouds();
        allocate_area_scratch(3);
    }
    if (any_wind_variation_in_layer && area.winds == nullptr) {
        allocate_area_winds();
        allocate_area_scratch(2);
    }
    if (any_elev_variation && area.elevations == nullptr)
        allocate_area_elevations();
    // One advanced unit type is enough to need the layer, so the scan stops at the first.
    for (int u = 0; u < numutypes; ++u) {
        if (u_advanced(u)) {
            allocate_area_users();
            break;
        }
    }
    if (area.landsea_regions == nullptr && check_area_shape()) {
        // The new layer starts with every cell null, as divide_into_regions requires. Mode 1
        // separates land from liquid instead of single terrain types.
        area.landsea_regions = new_layer<a_region *>();
        divide_into_regions(area.terrain, area.landsea_regions, 1);
    }
    // Runs after the elevation layer may have been made above, so that the bounds cover it.
    compute_elevation_bounds();
}

void compute_elevation_bounds()
{
    // Without an elevation layer all three results stay 0.
    area.avg_elev = area.min_elev = area.max_elev = 0;
    if (area.elevations == nullptr)
        return;
    int cx = wrapx(area.width / 2), cy = area.height / 2;
    // Starting from the centre cell's elevation keeps 0 from becoming a bound in an area that lies
    // wholly above or below it.
    int lo = 0, hi = 0;
    if (in_area(cx, cy))
        lo = hi = elev_at(cx, cy);
    int64_t sum_of_means = 0;
    int rows = 0;
    for (int y = 0; y < area.height; ++y) {
        int64_t sum = 0;
        int count = 0;
        for (int x = 0; x < area.width; ++x) {
            if (!in_area(x, y))
                continue;
            int e = elev_at(x, y);
            if (e < lo)
                lo = e;
            if (e > hi)
                hi = e;
            sum += e;
            ++count;
        }
        // A row without cells (the bottom row of the tallest hexagon) has
        // no mean and is left out.
        if (count > 0) {
            // The average is a mean of row means, so each row weighs the same however many cells
            // it has. A row of two cells at 100 and a row of four at 0 average 50, not 33. Both
            // divisions truncate toward zero.
            sum_of_means += sum / count;
            ++rows;
        }
    }
    area.min_elev = static_cast<int16_t>(lo);
    area.max_elev = static_cast<int16_t>(hi);
    area.avg_elev = static_cast<int16_t>(rows > 0 ? sum_of_means / rows : 0);
    if (Debug && dfp)
        debug_printf("Area elevations range %d to %d, averaging %d\n", area.min_elev,
                     area.max_elev, area.avg_elev);
}

// Layer allocators.

void allocate_area_terrain()
{
    if (!check_area_shape())
        return;
    // Unlike the other allocators this discards what is there. The new unit layer is all null, so
    // no unit is on the map afterwards, though the unit records themselves are not touched.
    free_layer(area.terrain);
    free_layer(area.units);
    area.terrain = new_layer<int16_t>();
    area.units = new_layer<a_unit *>();
}

void allocate_area_aux_terrain(int t)
{
    // No shape check here; but a layer of no cells is never made.
    if (t < 0 || t >= numttypes || layer_cells() == 0)
        return;
    // The table is sized for all the terrain types at once, but only the layer for t is made; the
    // others stay null until asked for.
    grow_table(area.aux_terrain, aux_terrain_table_size, numttypes);
    if (area.aux_terrain[t] == nullptr)
        area.aux_terrain[t] = new_layer<int8_t>();
}

void allocate_area_scratch(int n)
{
    if (!check_area_shape())
        return;
    // A scratch layer that exists is reused with whatever its last user left in it, so its
    // contents cannot be assumed to be 0.
    if (n >= 1 && area.tmp1 == nullptr)
        area.tmp1 = new_layer<int16_t>();
    if (n >= 2 && area.tmp2 == nullptr)
        area.tmp2 = new_layer<int16_t>();
    if (n >= 3 && area.tmp3 == nullptr)
        area.tmp3 = new_layer<int16_t>();
    // Reached after the three layers have been made, so they exist even when the request was too
    // large.
    if (n >= 4)
        run_error("can't allocate more than 3 scratch layers");
}

void allocate_area_elevations()
{
    if (area.elevations != nullptr || !check_area_shape())
        return;
    // Stored in the area before the loop because set_elev_at writes through area.elevations.
    area.elevations = new_layer<int16_t>();
    if (area.terrain == nullptr)
        return;
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y)
            if (in_area(x, y))
                set_elev_at(x, y, t_elev_min(terrain_at(x, y)));
}

void allocate_area_temperatures()
{
    if (area.temperatures == nullptr && check_area_shape())
        area.temperatures = new_layer<int16_t>();
    // Asked for even when the temperature layer was already there, so tmp1 exists after this call
    // whenever the shape is usable.
    allocate_area_scratch(1);
}

void allocate_area_people_sides()
{
    if (check_area_shape() && area.people_sides == nullptr) {
        area.people_sides = new_layer<uint8_t>();
        // Done only for a layer just made; filling an existing one would wipe the sides already
        // recorded.
        fill_side_layer(area.people_sides);
    }
}

void allocate_area_control_sides()
{
    if (check_area_shape() && area.control_sides == nullptr) {
        area.control_sides = new_layer<uint8_t>();
        fill_side_layer(area.control_sides);
    }
}

void allocate_area_material(int m)
{
    if (!check_area_shape() || m < 0 || m >= nummtypes)
        return;
    grow_table(area.material, material_table_size, nummtypes);
    if (area.material[m] == nullptr)
        area.material[m] = new_layer<int16_t>();
}

// The shape check comes first, so an unusable shape is reported even when the layer exists. Cells
// start at 0, which in the user layer means that no unit uses the cell.
#define PELKO_SIMPLE_ALLOCATOR(name, field, type)      \
    void name()                                        \
    {                                                  \
        if (check_area_shape() && area.field == nullptr) \
            area.field = new_layer<type>();            \
    }
PELKO_SIMPLE_ALLOCATOR(allocate_area_clouds, clouds, int16_t)
PELKO_SIMPLE_ALLOCATOR(allocate_area_cloud_bottoms, cloud_bottoms, int16_t)
PELKO_SIMPLE_ALLOCATOR(allocate_area_cloud_heights, cloud_heights, int16_t)
PELKO_SIMPLE_ALLOCATOR(allocate_area_winds, winds, int16_t)
PELKO_SIMPLE_ALLOCATOR(allocate_area_users, user, int32_t)
#undef PELKO_SIMPLE_ALLOCATOR

// Accessors for the layer coding.  A missing layer reads 0 and stores
// nothing, so a refused shape never leads to indexing a layer not made.

#define PELKO_FN_ACCESS(getter, setter, field, reader, writer) \
    int getter(int x, int y) { return area.field != nullptr ? reader(x, y) : 0; } \
    void setter(int x, int y, int value)                       \
    {                                                          \
        if (area.field != nullptr)                             \
            writer(x, y, value);                               \
    }
PELKO_FN_ACCESS(fn_feature_at, fn_set_raw_feature_at, features, raw_feature_at, set_raw_feature_at)
PELKO_FN_ACCESS(fn_people_side_at, fn_set_people_side_at, people_sides, people_side_at,
                set_people_side_at)
PELKO_FN_ACCESS(fn_control_side_at, fn_set_control_side_at, control_sides, control_side_at,
                set_control_side_at)
PELKO_FN_ACCESS(fn_user_at, fn_set_user_at, user, user_at, set_user_at)
PELKO_FN_ACCESS(fn_temperature_at, fn_set_temperature_at, temperatures, temperature_at,
                set_temperature_at)
PELKO_FN_ACCESS(fn_raw_cloud_at, fn_set_raw_cloud_at, clouds, raw_cloud_at, set_raw_cloud_at)
PELKO_FN_ACCESS(fn_raw_cloud_bottom_at, fn_set_raw_cloud_bottom_at, cloud_bottoms,
                raw_cloud_bottom_at, set_raw_cloud_bottom_at)
PELKO_FN_ACCESS(fn_raw_cloud_height_at, fn_set_raw_cloud_height_at, cloud_heights,
                raw_cloud_height_at, set_raw_cloud_height_at)
PELKO_FN_ACCESS(fn_raw_wind_at, fn_set_raw_wind_at, winds, raw_wind_at, set_raw_wind_at)
PELKO_FN_ACCESS(fn_elevation_at, fn_set_elevation_at, elevations, elev_at, set_elev_at)
#undef PELKO_FN_ACCESS

int fn_terrain_at(int x, int y)
{
    return area.terrain != nullptr ? terrain_at(x, y) : 0;
}

void fn_set_terrain_at(int x, int y, int value)
{
    // With no terrain types at all, every value lands here and the warning has no type name to
    // give.
    if (value < 0 || value >= numttypes) {
        if (warnbadterrain && numbadterrain < max_bad_terrain_warnings)
            read_warning("Unknown terrain type (%d) at %d,%d; substituting %s", value, x, y,
                         numttypes > 0 ? t_type_name(0) : "");
        // Counts past the point where warnings stop: 25 bad values give 10 warnings and a count of
        // 25. The count is not cleared here, so it must be reset before a read for that read to
        // get its own warnings.
        ++numbadterrain;
        value = 0;
    }
    if (area.terrain != nullptr)
        set_terrain_at(x, y, value);
}

int fn_aux_terrain_at(int x, int y)
{
    int8_t *layer = aux_layer(tmpttype);
    // Membership is tested before cell_index, which does no range check and could give an element
    // outside the layer or in another row.
    return (layer != nullptr && in_area(x, y)) ? layer[cell_index(x, y)] : 0;
}

void fn_set_aux_terrain_at(int x, int y, int value)
{
    int8_t *layer = aux_layer(tmpttype);
    if (layer != nullptr && in_area(x, y))
        layer[cell_index(x, y)] = static_cast<int8_t>(value & 0x3f);
}

int fn_material_at(int x, int y)
{
    int16_t *layer = material_layer(tmpmtype);
    return (layer != nullptr && in_area(x, y)) ? layer[cell_index(x, y)] : 0;
}

void fn_set_material_at(int x, int y, int value)
{
    int16_t *layer = material_layer(tmpmtype);
    if (layer != nullptr && in_area(x, y))
        layer[cell_index(x, y)] = static_cast<int16_t>(value);
}
