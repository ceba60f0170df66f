// Fractal percentile terrain: altitude and wetness fields made of raised
// and lowered blobs, smoothed, turned into percentiles over the interior
// cells, and read against each terrain type's percentile windows; then the
// elevations within each type's range and the shared fix-ups.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/limits.h"
#include "core/types.h"
#include "core/util.h"
#include "setup/mkterr.h"
#include "setup/mkterr_state.h"
#include "world/world.h"

namespace {

// The percentile tables of the altitude and wetness fields, alive while
// the method runs; empty reads as all 0.
std::vector<int> alts, wets;

// Clamping lets a raw value outside the field read the nearest end of the table. The empty test
// has to come first, since even index 0 would be out of bounds then.
int percentile_of(const std::vector<int> &table, int raw)
{
    if (table.empty())
        return 0;
    return table[std::clamp(raw, 0, field_values - 1)];
}

// Calls fn(x, y) for every area cell, x outer and y inner.
template <class Fn> void each_area_cell(Fn fn)
{
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y)
            if (in_area(x, y))
                fn(x, y);
}

// The same for the interior cells.
template <class Fn> void each_interior_cell(Fn fn)
{
    for (int x = 0; x < area.width; ++x)
        for (int y = 1; y < area.height - 1; ++y)
            if (inside_area(x, y))
                fn(x, y);
}

// Adds this stage's share of stepsize to partdone, the sum of the stages already finished. The
// caller therefore advances partdone between stages, or the display would start over; a whole of 0
// counts as 1 to keep the division valid.
void show_progress(int64_t part, int64_t whole)
{
    announce_progress(static_cast<int>(stepsize * part / std::max<int64_t>(whole, 1) + partdone));
}

}  // namespace

// Density is in blobs per 10000 cells: 50 over 7200 cells gives 36. The product is formed in 64
// bits and only then cut to the int range.
int blob_count(int64_t density, int64_t numcells)
{
    return saturated<int>(density * numcells / 10000);
}

// Size is the blob's area in ten-thousandths of the cells. A hexagon of radius r has about 3 r^2
// cells, so r is the root of area / 3, written here as half the root of 4/3 of the area. Size 200
// over 10800 cells asks for 216 cells: 288 after the 4/3, root 16, radius 8, which covers about
// 200.
int blob_radius(int64_t size, int64_t numcells)
{
    int64_t reach = (size * numcells / 10000) * 4 / 3;
    return isqrt(saturated<int>(reach)) / 2;
}

// Estimates cell updates for one field: blobs times cells per blob, plus one visit per cell for
// each smoothing pass. Every product and sum is tested against INT64_MAX before it is formed, so
// huge settings end at that ceiling instead of wrapping round to a small number that would pass
// the budget.
int64_t fractal_field_work(int64_t density, int64_t size, int64_t smoothing, int64_t numcells)
{
    if (density <= 0 || numcells <= 0)
        return 0;
    // Mirrors make_blobs, which makes one blob even when the count rounds down to 0. A density of
    // 0 or less costs nothing because make_fractal_terrain then skips the whole field, smoothing
    // included.
    const int64_t count = std::max(1, blob_count(density, numcells));
    const int64_t r = blob_radius(size, numcells);
    // A blob of radius r covers the hexagon's 3 r^2 + r cells before the
    // edges cut it; one of radius 0 changes one cell.
    const int64_t blob = r < 1 ? 1 : 3 * r * r + r;
    const int64_t blobs = count > INT64_MAX / blob ? INT64_MAX : count * blob;
    const int64_t passes = std::max<int64_t>(smoothing, 0);
    const int64_t smooth = passes > INT64_MAX / numcells ? INT64_MAX : passes * numcells;
    return blobs > INT64_MAX - smooth ? INT64_MAX : blobs + smooth;
}

int64_t fractal_terrain_work(int width, int height, bool wrap)
{
    int64_t cells = int64_t{width} * height;
    // Without wrapping two corners of the box lie outside the area; they are taken as a quarter of
    // it, so 60 x 60 counts as 2700 cells.
    if (!wrap)
        cells = cells * 3 / 4;
    const int64_t alt = fractal_field_work(g_alt_blob_density(), g_alt_blob_size(),
                                           g_alt_smoothing(), cells);
    const int64_t wet = fractal_field_work(g_wet_blob_density(), g_wet_blob_size(),
                                           g_wet_smoothing(), cells);
    return alt > INT64_MAX - wet ? INT64_MAX : alt + wet;
}

// Binary search for the widest area of the same proportions whose estimated work stays within
// max_fractal_terrain_work; 0 means that not even width 3 does. It relies on the work not falling
// as the width grows.
int largest_fractal_width(int width, int height, bool wrap)
{
    auto height_for = [&](int w) {
        // Keeps the requested shape: for 200 x 100, a trial width of 120 gets height 60. The
        // height never goes below 3.
        return static_cast<int>(std::max<int64_t>(3, int64_t{height} * w / std::max(width, 1)));
    };
    int lo = 2, hi = width;  // lo fits (or is the answer none), hi + 1 does not
    while (lo < hi) {
        // The midpoint rounds up. With lo 4 and hi 5 it is 5, so either branch shrinks the
        // interval; rounding down would give 4 and leave lo there for ever.
        const int mid = lo + (hi - lo + 1) / 2;
        if (fractal_terrain_work(mid, height_for(mid), wrap) <= max_fractal_terrain_work)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo < 3 ? 0 : lo;
}

// Softens a step that would leave the field by halving it, at most twice. From 100 a step of -300
// fails, -150 fails and -75 gives 25. From 50 even -75 ends at -25, which is stored as it is, so a
// layer can hold values outside the field until make_blobs clamps it at the end.
int16_t blob_cell_value(int old, int delta)
{
    int64_t value = static_cast<int64_t>(old) + delta;
    if (value < 0 || value > field_values) {
        delta /= 2;
        value = static_cast<int64_t>(old) + delta;
        if (value < 0 || value > field_values) {
            delta /= 2;
            value = static_cast<int64_t>(old) + delta;
        }
    }
    return saturated<int16_t>(value);
}

// Starts from a flat layer at mid-height and adds the blobs one after another, each wholly raising
// or wholly lowering. Later blobs build on what earlier ones left, so the result depends on the
// order of the random draws.
void make_blobs(int16_t *layer, int count, int radius, int height)
{
    if (layer == nullptr)
        return;
    each_area_cell([&](int x, int y) { layer[cell_index(x, y)] = field_values / 2; });
    if (count < 1)
        count = 1;
    const int maxdz = std::clamp(height, 1, 2000);
    if (Debug)
        debug_printf("Making %d blobs of radius %d max-dz %d...\n", count, radius, maxdz);
    // Held in 64 bits so that the sums with x and y below cannot overflow for a large radius.
    const int64_t r = radius;
    for (int j = 0; j < count; ++j) {
        if (j % 100 == 0)
            show_progress(j, count);
        const int sign = (xrandom(257) & 1) ? 1 : -1;
        int x, y;
        random_point(&x, &y);
        // A radius of 0 changes just the drawn cell, by the full maxdz without the halving of
        // blob_cell_value; the closing clamp brings it back into the field.
        if (radius < 1) {
            if (in_area(x, y)) {
                int i = cell_index(x, y);
                layer[i] = saturated<int16_t>(static_cast<int64_t>(layer[i]) + sign * maxdz);
            }
            continue;
        }
        // The blob is the hexagon |dx| <= r, |dy| <= r, |dx + dy| < r; each
        // row of it is one span of columns, walked west to east.
        const int64_t ylo = std::max<int64_t>(y - r, 0);
        const int64_t yhi = std::min<int64_t>(y + r, area.height - 1);
        for (int64_t y1 = ylo; y1 <= yhi; ++y1) {
            // For r = 2 the row dy = 0 spans dx -1 to 1, dy = 1 spans -2 to 0 and dy = -1 spans 0
            // to 2: the rows shift against each other as the slanted hex grid requires.
            const int64_t dy = y1 - y;
            int64_t xlo = x + std::max(-r, -r - dy + 1);
            int64_t xhi = x + std::min(r, r - dy - 1);
            // Cuts the span to the columns the row has in an unwrapped area. With width 60 and
            // halfheight 30, row 10 keeps columns 20 to 59 and row 40 keeps 0 to 49. With wrapping
            // the span may run below 0 or past the width.
            if (!area.xwrap) {
                xlo = std::max<int64_t>(xlo, std::max<int64_t>(0, area.halfheight - y1));
                xhi = std::min<int64_t>(
                    xhi, std::min<int64_t>(area.width - 1, area.width + area.halfheight - 1 - y1));
            }
            for (int64_t x1 = xlo; x1 <= xhi; ++x1) {
                int ix = static_cast<int>(x1), iy = static_cast<int>(y1);
                if (!in_area(ix, iy))
                    continue;
                int i = cell_index(ix, iy);
                // Each cell gets its own draw on top of maxdz, which roughens the blob. The draw
                // comes after the in_area test, so cells outside use up no random number and the
                // clipping above does not shift the sequence.
                int delta = (xrandom(maxdz / 2) + maxdz) * sign;
                layer[i] = blob_cell_value(layer[i], delta);
            }
        }
    }
    // From here on every area cell is a valid index into a table of field_values entries.
    clamp_layer(layer, field_values - 1, 0);
}

// Both bounds are inclusive, and high comes before low in the arguments. Cells outside the area
// are left alone.
void clamp_layer(int16_t *layer, int high, int low)
{
    if (layer == nullptr)
        return;
    each_area_cell([&](int x, int y) {
        int16_t &v = layer[cell_index(x, y)];
        if (v < low)
            v = static_cast<int16_t>(low);
        if (v >= high)
            v = static_cast<int16_t>(high);
    });
}

// Each pass replaces a cell by the truncated mean of itself and its neighbours. The means go to
// tmp3 first and are copied back after the whole sweep, so no cell sees a neighbour already
// smoothed in the same pass. A layer that is itself tmp3 is returned unsmoothed.
void smooth_layer(int16_t *layer, int passes)
{
    if (layer == nullptr)
        return;
    allocate_area_scratch(3);
    int16_t *buffer = area.tmp3;
    if (buffer == nullptr || buffer == layer)
        return;
    // The six neighbours of an interior cell, in the order they are added.
    static const int nx6[NUMDIRS] = {0, 1, 1, 0, -1, -1};
    static const int ny6[NUMDIRS] = {1, 0, -1, -1, 0, 1};
    for (int pass = 0; pass < passes; ++pass) {
        if (Debug)
            debug_printf("Smoothing...\n");
        each_area_cell([&](int x, int y) {
            int sum = layer[cell_index(x, y)];
            // An interior cell has all six neighbours, so they are read without checks and the
            // divisor is fixed at 7. Values 10 and six neighbours summing to 62 give 72 / 7 = 10.
            if (inside_area(x, y)) {
                for (int d = 0; d < NUMDIRS; ++d)
                    sum += layer[cell_index(x + nx6[d], y + ny6[d])];
                sum /= 7;
            } else {
                int count = 0;
                for (int dir = 0; dir < NUMDIRS; ++dir) {
                    int nx, ny;
                    if (point_in_dir(x, y, dir, &nx, &ny)) {
                        sum += layer[cell_index(nx, ny)];
                        ++count;
                    }
                }
                // Edge cells divide by the neighbours found plus the cell itself; one with no
                // neighbour keeps its value.
                if (count > 0)
                    sum /= count + 1;
            }
            buffer[cell_index(x, y)] = static_cast<int16_t>(sum);
        });
        each_area_cell([&](int x, int y) { layer[cell_index(x, y)] = buffer[cell_index(x, y)]; });
        show_progress(pass + 1, passes);
    }
}

// Builds a running histogram, so table[v] is the percentage of interior cells whose value is v or
// less: 50 of 200 cells gives 25. The entries never fall as v rises and the last is 100. The table
// must have room for field_values entries and stays all 0 when there is no layer or no interior
// cell.
void compute_percentiles(int16_t *layer, int *table)
{
    if (Debug)
        debug_printf("Computing percentiles...\n");
    // The values index the histogram directly, so they must be in range before the count.
    clamp_layer(layer, field_values - 1, 0);
    std::vector<int64_t> histo(field_values, 0);
    std::fill(table, table + field_values, 0);
    if (layer == nullptr)
        return;
    each_interior_cell([&](int x, int y) { ++histo[layer[cell_index(x, y)]]; });
    for (int v = 1; v < field_values; ++v)
        histo[v] += histo[v - 1];
    const int64_t total = histo[field_values - 1];
    if (total <= 0)
        return;
    for (int v = 0; v < field_values; ++v)
        table[v] = static_cast<int>(histo[v] * 100 / total);
}

// Takes the first type whose altitude and wetness windows both hold the cell's percentiles, bounds
// included, so where windows overlap the lower type number wins. Types with a nonzero subtype are
// passed over. A cell that fits nothing is counted in unassigned_cells and becomes type 0.
int percentile_terrain_at(int x, int y)
{
    if (numttypes <= 1)
        return 0;
    int a = area.tmp1 != nullptr ? tmp1_at(x, y) : 0;
    int w = area.tmp2 != nullptr ? tmp2_at(x, y) : 0;
    int ap = percentile_of(alts, a), wp = percentile_of(wets, w);
    for (int t = 0; t < numttypes; ++t) {
        if (t_subtype(t) == 0 && t_alt_min(t) <= ap && ap <= t_alt_max(t) && t_wet_min(t) <= wp
            && wp <= t_wet_max(t))
            return t;
    }
    ++unassigned_cells;
    return 0;
}

// Widens each type's elevation range over every type with an end inside it, and joins their raw
// ranges along with it. The work is in place, so later types meet ranges already widened.
void merge_elevation_ranges(std::vector<int> &raw_low, std::vector<int> &raw_high,
                            std::vector<int> &elev_low, std::vector<int> &elev_high)
{
    const int n = static_cast<int>(elev_low.size());
    for (int i = 0; i < n; ++i) {
        // A widened range can reach types passed earlier in the sweep. With 0-10, 20-30 and 10-20,
        // the first type grows to 0-20 in sweep one and takes in 20-30 only in sweep two.
        for (int sweep = 0; sweep < n; ++sweep) {
            bool changed = false;
            for (int k = 0; k < n; ++k) {
                bool overlaps = (elev_low[i] <= elev_low[k] && elev_low[k] <= elev_high[i])
                                || (elev_low[i] <= elev_high[k] && elev_high[k] <= elev_high[i]);
                if (!overlaps)
                    continue;
                int lo = std::min(elev_low[i], elev_low[k]), hi = std::max(elev_high[i], elev_high[k]);
                int rlo = std::min(raw_low[i], raw_low[k]), rhi = std::max(raw_high[i], raw_high[k]);
                changed |= lo != elev_low[i] || hi != elev_high[i] || rlo != raw_low[i]
                           || rhi != raw_high[i];
                elev_low[i] = lo;
                elev_high[i] = hi;
                raw_low[i] = rlo;
                raw_high[i] = rhi;
            }
            // A sweep that changed nothing leaves the ranges as the next
            // one finds them.
            if (!changed)
                break;
        }
    }
}

// Gives interior cells their terrain, then scales each cell's raw altitude into its type's
// elevation range. The edge cells are left for add_edge_terrain. The raw altitudes are read from
// tmp1, so nothing may overwrite that layer before this returns.
void assign_percentile_terrain()
{
    a_stage_clock clock(terrain_timing.assignment);
    if (Debug)
        debug_printf("Assigning terrain types to cells...\n");
    const size_t n = static_cast<size_t>(numttypes);
    for (std::vector<int> *v : {&type_raw_low, &type_raw_high, &type_elev_low, &type_elev_high,
                                &type_raw_span, &type_elev_span})
        if (v->size() != n)
            v->assign(n, 0);
    allocate_area_terrain();
    if (area.terrain == nullptr)
        return;
    unassigned_cells = 0;
    each_interior_cell([](int x, int y) { set_terrain_at(x, y, percentile_terrain_at(x, y)); });
    if (!any_elev_variation)
        return;
    allocate_area_elevations();
    if (area.elevations == nullptr || area.tmp1 == nullptr)
        return;
    // Starting values beyond both ends of the field let the first cell of a type set its range. A
    // type without cells keeps them, and they cannot alter another type's range when the two are
    // merged.
    std::fill(type_raw_low.begin(), type_raw_low.end(), field_values + 1);
    std::fill(type_raw_high.begin(), type_raw_high.end(), -1);
    each_interior_cell([](int x, int y) {
        int t = terrain_at(x, y), a = tmp1_at(x, y);
        type_raw_low[t] = std::min(type_raw_low[t], a);
        type_raw_high[t] = std::max(type_raw_high[t], a);
    });
    for (int t = 0; t < numttypes; ++t) {
        type_elev_low[t] = t_elev_min(t);
        type_elev_high[t] = t_elev_max(t);
        if (Debug)
            debug_printf("%10.10s: raw1 %6d - %6d, elev1 %6d - %6d\n", t_type_name(t),
                     type_raw_low[t], type_raw_high[t], type_elev_low[t], type_elev_high[t]);
    }
    merge_elevation_ranges(type_raw_low, type_raw_high, type_elev_low, type_elev_high);
    for (int t = 0; t < numttypes; ++t) {
        type_raw_span[t] = type_raw_high[t] - type_raw_low[t];
        // The span is the type's own elevation range, while the raw span above comes from the
        // merged one. Types with touching elevations thus share one raw scale but stay within
        // their own limits.
        type_elev_span[t] = t_elev_max(t) - t_elev_min(t);
        if (Debug)
            debug_printf("%10.10s: raw2 %6d - %6d, elev2 %6d - %6d\n", t_type_name(t),
                     type_raw_low[t], type_raw_high[t], type_elev_low[t], type_elev_high[t]);
    }
    each_interior_cell([](int x, int y) {
        int t = terrain_at(x, y), a = tmp1_at(x, y);
        int64_t e = 0;
        // With raw 200 to 600 and elevations 100 to 300, altitude 300 gives 100 * 200 / 400 = 50,
        // so elevation 150. When all raw values are equal the middle, 200, is used, which also
        // avoids dividing by 0.
        if (type_elev_span[t] > 0) {
            if (type_raw_span[t] < 1)
                e = type_elev_span[t] / 2;
            else
                e = (static_cast<int64_t>(a) - type_raw_low[t]) * type_elev_span[t]
                    / type_raw_span[t];
        }
        e += t_elev_min(t);
        // The inner max keeps the bounds in the order clamp demands when a type's maximum is below
        // its minimum.
        e = std::clamp<int64_t>(e, t_elev_min(t), std::max(t_elev_min(t), t_elev_max(t)));
        set_elev_at(x, y, static_cast<int>(e));
    });
}

// Fills one layer and its table in a fixed order: the percentiles must be taken from the smoothed
// values, since those are what assign_percentile_terrain looks up.
void make_percentile_field(int16_t *layer, int density, int size, int height, int smoothing,
                           int *table)
{
    {
        a_stage_clock clock(terrain_timing.blobs);
        make_blobs(layer, blob_count(density, area.numcells), blob_radius(size, area.numcells),
                   height);
    }
    // Smoothing reports its progress from where the blobs stopped.
    partdone += stepsize;
    {
        a_stage_clock clock(terrain_timing.smoothing);
        smooth_layer(layer, smoothing);
    }
    a_stage_clock clock(terrain_timing.percentiles);
    compute_percentiles(layer, table);
}

// Returns 1 when terrain was made, and 0 when the area already has terrain or the scratch layers
// could not be had.
int make_fractal_terrain(int, int)
{
    if (area.terrain != nullptr)
        return 0;
    // A smaller area would be left without terrain, and so without any
    // side's units: a game that could never begin.  The size is refused.
    if (area.width < 9 || area.height < 9)
        init_error("cannot generate fractal terrain for a %d x %d area, must be at least 9x9",
                   area.width, area.height);
    // The blobs' draws grow with the square of the cells: a world that would
    // take more than the budget is refused before the first draw.
    const bool wrap = area.xwrap != 0;
    if (fractal_terrain_work(area.width, area.height, wrap) > max_fractal_terrain_work) {
        const int w = largest_fractal_width(area.width, area.height, wrap);
        if (w == 0)
            init_error("fractal terrain for a %d x %d area would take too long; its blob "
                       "and smoothing settings allow no area of that shape",
                       area.width, area.height);
        init_error("fractal terrain for a %d x %d area would take too long; the largest area "
                   "of that shape allowed is %d x %d",
                   area.width, area.height, w,
                   static_cast<int>(std::max<int64_t>(
                       3, int64_t{area.height} * w / area.width)));
    }
    if (Debug)
        debug_printf("Going to make fractal terrain ...\n");
    // tmp1 holds altitude, tmp2 wetness, and tmp3 is the buffer of smooth_layer.
    allocate_area_scratch(3);
    if (area.tmp1 == nullptr || area.tmp2 == nullptr || area.tmp3 == nullptr)
        return 0;
    // The pass counters are added to, not set, by the fix-ups, so they have to start from 0 here.
    terrain_timing = {};
    alts.assign(field_values, 0);
    wets.assign(field_values, 0);
    announce_lengthy_process("Making fractal terrain");
    // A field that is not made counts as 0 in every cell.
    if (g_alt_blob_density() > 0) {
        partdone = 0;
        make_percentile_field(area.tmp1, g_alt_blob_density(), g_alt_blob_size(),
                              g_alt_blob_height(), g_alt_smoothing(), alts.data());
    } else {
        each_area_cell([](int x, int y) { set_tmp1_at(x, y, 0); });
    }
    if (g_wet_blob_density() > 0) {
        partdone += stepsize;
        make_percentile_field(area.tmp2, g_wet_blob_density(), g_wet_blob_size(),
                              g_wet_blob_height(), g_wet_smoothing(), wets.data());
    } else {
        each_area_cell([](int x, int y) { set_tmp2_at(x, y, 0); });
    }
    partdone += stepsize;
    // The order matters from here. fix_adjacent_terrain reuses tmp1, so the altitudes must have
    // been read by then. The edge ring follows it to have the last word on edge terrain, and
    // levelling comes last because the ring also changes elevations and the liquid cells must be
    // final.
    assign_percentile_terrain();
    apply_terrain_density();
    fix_adjacent_terrain();
    add_edge_terrain();
    level_liquid_elevations();
    // Swapping with an empty vector releases the memory, which clear() need not do.
    std::vector<int>().swap(alts);
    std::vector<int>().swap(wets);
    finish_lengthy_process();
    if (unassigned_cells > 0)
        init_warning("no possible terrain for %d cells, made them into %s", unassigned_cells,
                     t_type_name(0));
    return 1;
}

// Drops tables left behind by a run that did not reach its own release; repeating the call does no
// harm.
void reset_fractal_terrain()
{
    std::vector<int>().swap(alts);
    std::vector<int>().swap(wets);
}
