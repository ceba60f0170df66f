// Earth-like terrain: a small window onto a large planet.  Fixed altitude
// and wetness fields are cut into sea and land at a sea level set by the
// area's size, the land by wetness into desert, plains and forest at
// thresholds of one of three climates, and high latitudes turn to ice.
// Each cell takes the middle elevation of its type.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/frontend.h"
#include "core/types.h"
#include "core/util.h"
#include "setup/mkterr.h"
#include "setup/mkterr_state.h"
#include "world/world.h"

// Sorts each interior cell of an area into sea, desert, plains, forest or ice by two percentiles,
// altitude and wetness, and writes the matching terrain type. make_earthlike_terrain drives the
// work: it finds the five types, picks a climate and fills the el_ windows, then
// make_earthlike_layers builds the two fields and has the cells assigned from them. The steps hand
// results on through the globals here, so types, windows and percentile tables must be set before
// earthlike_terrain_at is called.
int seatype = -1, landtype = -1, deserttype = -1, foresttype = -1, icetype = -1;
int el_alt_min[EL_CATEGORIES], el_alt_max[EL_CATEGORIES];
int el_wet_min[EL_CATEGORIES], el_wet_max[EL_CATEGORIES];

// Map a raw field value to its percentile, el_alts for tmp1 and el_wets for tmp2. They hold
// entries only while make_earthlike_layers runs.
std::vector<int> el_alts, el_wets;

namespace {

int table_percentile(const std::vector<int> &table, int raw)
{
    // An empty table reads as percentile 0. One with entries needs field_values of them, since the
    // clamp lets raw reach field_values - 1.
    if (table.empty())
        return 0;
    return table[std::clamp(raw, 0, field_values - 1)];
}

int category_type(int category)
{
    switch (category) {
    case EL_SEA:
        return seatype;
    case EL_DESERT:
        return deserttype;
    case EL_PLAINS:
        return landtype;
    case EL_FOREST:
        return foresttype;
    case EL_ICE:
        return icetype;
    }
    return -1;
}

// Finds the type of each category by its exact name, the last of a name
// winning; answers whether every category has one.
bool find_earthlike_types()
{
    struct a_name {
        const char *name;
        int *type;
    };
    const a_name names[] = {{"sea", &seatype},
                            {"plains", &landtype},
                            {"desert", &deserttype},
                            {"forest", &foresttype},
                            {"ice", &icetype}};
    // Clears indices left by an earlier call, so the final check can't pass on a stale one.
    for (const a_name &n : names)
        *n.type = -1;
    for (int t = 0; t < numttypes; ++t) {
        const char *name = t_type_name(t);
        if (name == nullptr)
            continue;
        for (const a_name &n : names)
            if (strcmp(name, n.name) == 0)
                *n.type = t;
    }
    for (const a_name &n : names)
        if (*n.type < 0)
            return false;
    return true;
}

// Rows 0 and height - 1 are skipped along with cells that fail inside_area, so they get no terrain
// from this pass; add_edge_terrain runs after it.
template <class Fn> void each_interior_cell(Fn fn)
{
    for (int x = 0; x < area.width; ++x)
        for (int y = 1; y < area.height - 1; ++y)
            if (inside_area(x, y))
                fn(x, y);
}

}  // namespace

// Takes half of maxdim, rounded down, as a percentage of maxdim and subtracts it from 98. An even
// size gives 48, as 30 * 100 / 60 is 50. Odd sizes round lower, so 61 gives 98 - 49 = 49 and 3
// gives 98 - 33 = 65.
int earthlike_sea_level(int maxdim)
{
    if (maxdim < 1)
        maxdim = 1;
    int s = 98 - static_cast<int>((static_cast<int64_t>(maxdim / 2) * 100) / maxdim);
    return std::clamp(s, 2, 98);
}

// The limit is 80 percent of a quarter circumference: for 40000 it is 8000, and 8000 itself is not
// yet polar.
bool earthlike_polar(int64_t latitude, int64_t circumference)
{
    return latitude > (circumference / 4) * 80 / 100;
}

// Neighbouring windows share their end values, and earthlike_category settles the overlap by
// taking the first match. With sea level 48, dry 5 and wet 95, altitude 48 is sea; above it
// wetness 5 is desert, 95 plains and 96 forest. Those three cover the whole wetness range, so the
// full window of ice catches nothing unless polar is set.
void set_earthlike_windows(int sea_level, int dry, int wet, bool polar)
{
    const int s = sea_level;
    // Rows are indexed by the EL_ constants, so they must keep the order of those constants, here
    // and in wetness.
    const int alt[EL_CATEGORIES][2] = {{0, s}, {s, 100}, {s, 100}, {s, 100}, {0, 100}};
    const int wetness[EL_CATEGORIES][2] = {{0, 100}, {0, dry}, {dry, wet}, {wet, 100}, {0, 100}};
    for (int c = 0; c < EL_CATEGORIES; ++c) {
        el_alt_min[c] = alt[c][0];
        el_alt_max[c] = alt[c][1];
        el_wet_min[c] = wetness[c][0];
        el_wet_max[c] = wetness[c][1];
    }
    // Squeezes the land types into a strip just above the sea. At sea level 48, altitude 49 still
    // becomes land by its wetness, while 50 to 100 turn to ice.
    if (polar) {
        for (int c : {EL_DESERT, EL_PLAINS, EL_FOREST}) {
            el_alt_min[c] = s;
            el_alt_max[c] = s + 1;
        }
        el_alt_min[EL_ICE] = s + 1;
        el_alt_max[EL_ICE] = 100;
    }
}

int earthlike_category(int alt_percentile, int wet_percentile)
{
    for (int c = 0; c < EL_CATEGORIES; ++c)
        if (el_alt_min[c] <= alt_percentile && alt_percentile <= el_alt_max[c]
            && el_wet_min[c] <= wet_percentile && wet_percentile <= el_wet_max[c])
            return c;
    return -1;
}

int earthlike_terrain_at(int x, int y)
{
    if (numttypes <= 1)
        return 0;
    // A missing layer reads as raw value 0 for the whole area.
    const int a = area.tmp1 != nullptr ? tmp1_at(x, y) : 0;
    const int w = area.tmp2 != nullptr ? tmp2_at(x, y) : 0;
    const int c = earthlike_category(table_percentile(el_alts, a), table_percentile(el_wets, w));
    const int t = category_type(c);
    // Type 0 stands in where no window or type fits, and the count feeds the warning at the end of
    // make_earthlike_layers.
    if (t < 0 || t >= numttypes) {
        ++unassigned_cells;
        return 0;
    }
    return t;
}

void assign_earthlike_terrain()
{
    a_stage_clock clock(terrain_timing.assignment);
    if (Debug)
        debug_printf("Assigning terrain types to cells...\n");
    if (type_elev_span.size() != static_cast<size_t>(numttypes))
        type_elev_span.assign(static_cast<size_t>(numttypes), 0);
    allocate_area_terrain();
    if (area.terrain == nullptr)
        return;
    unassigned_cells = 0;
    each_interior_cell([](int x, int y) { set_terrain_at(x, y, earthlike_terrain_at(x, y)); });
    if (!any_elev_variation)
        return;
    for (int t = 0; t < numttypes; ++t)
        type_elev_span[t] = t_elev_max(t) - t_elev_min(t);
    allocate_area_elevations();
    if (area.elevations == nullptr)
        return;
    each_interior_cell([](int x, int y) {
        const int t = terrain_at(x, y);
        // Half the span above the minimum, rounded down: 10 to 15 has span 5 and gives 12. A type
        // whose maximum lies below its minimum counts as span 0 and gets the minimum.
        int64_t e = type_elev_span[t] > 0 ? type_elev_span[t] / 2 : 0;
        e += t_elev_min(t);
        // std::clamp needs its upper bound to be no less than the lower, which the inner max
        // ensures for a reversed range.
        e = std::clamp<int64_t>(e, t_elev_min(t), std::max(t_elev_min(t), t_elev_max(t)));
        set_elev_at(x, y, static_cast<int>(e));
    });
}

void make_earthlike_layers()
{
    if (area.width < 9 || area.height < 9) {
        init_warning("cannot generate fractal terrain for a %d x %d area, must be at least 9x9",
                     area.width, area.height);
        return;
    }
    if (Debug)
        debug_printf("Going to make earthlike fractal terrain ...\n");
    allocate_area_scratch(3);
    if (area.tmp1 == nullptr || area.tmp2 == nullptr || area.tmp3 == nullptr)
        return;
    // make_percentile_field is handed bare pointers to the tables, so they must have their full
    // size beforehand.
    el_alts.assign(field_values, 0);
    el_wets.assign(field_values, 0);
    announce_lengthy_process("Making earthlike fractal terrain");
    partdone = 0;
    make_percentile_field(area.tmp1, el_alt_blob_density, el_alt_blob_size, el_alt_blob_height,
                          el_alt_smoothing, el_alts.data());
    partdone += stepsize;
    make_percentile_field(area.tmp2, el_wet_blob_density, el_wet_blob_size, el_wet_blob_height,
                          el_wet_smoothing, el_wets.data());
    partdone += stepsize;
    assign_earthlike_terrain();
    fix_adjacent_terrain();
    add_edge_terrain();
    level_liquid_elevations();
    // Assignment was the last reader of the tables. Swapping with an empty vector gives up their
    // memory, which clear() would not promise.
    std::vector<int>().swap(el_alts);
    std::vector<int>().swap(el_wets);
    finish_lengthy_process();
    if (unassigned_cells > 0)
        init_warning("no possible terrain for %d cells, made them into %s", unassigned_cells,
                     t_type_name(0));
}

int make_earthlike_terrain(int, int)
{
    if (area.terrain != nullptr)
        return 0;
    // A circumference of 40000 admits a maxdim of up to 400. The product is taken in 64 bits so
    // that a large maxdim can't overflow.
    if (static_cast<int64_t>(area.maxdim) * 100 > world.circumference) {
        init_warning("Scale wrong for random earthlike terrain, use a real map");
        return 0;
    }
    if (Debug)
        debug_printf("Categorizing terrain types...\n");
    if (!find_earthlike_types()) {
        init_warning("can't find earthlike terrain types");
        return 0;
    }
    terrain_timing = {};
    announce_lengthy_process("Making Earth-like terrain");
    const int sea_level = earthlike_sea_level(area.maxdim);
    int dry = 5, wet = 95;
    // The second draw is made only when the first fails, and 5 and 95 stand when both do. Wetness
    // 70 is desert under 80 and 98, plains under 5 and 95, and forest under 2 and 60.
    if (probability(30)) {
        dry = 80;
        wet = 98;
    } else if (probability(30)) {
        dry = 2;
        wet = 60;
    }
    set_earthlike_windows(sea_level, dry, wet, earthlike_polar(area.latitude, world.circumference));
    allocate_area_terrain();
    if (area.elevations == nullptr && any_elev_variation)
        allocate_area_elevations();
    make_earthlike_layers();
    add_edge_terrain();
    finish_lengthy_process();
    return 1;
}

void reset_earthlike_terrain()
{
    seatype = landtype = deserttype = foresttype = icetype = -1;
    for (int c = 0; c < EL_CATEGORIES; ++c)
        el_alt_min[c] = el_alt_max[c] = el_wet_min[c] = el_wet_max[c] = 0;
    std::vector<int>().swap(el_alts);
    std::vector<int>().swap(el_wets);
}
