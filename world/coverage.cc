// The per-side view layers and coverage: how many of a side's viewers (its
// units, those of sides that trust it, and its people) see each cell now.
//
// Coverage is rebuilt in full by calc_coverage and otherwise moved one unit
// at a time by cover_area, which works in the box around the old and the
// new hexagon of vision: the counts of the box go to scratch layer 1, the
// old hexagon is taken off and the new one put on there, and then the box
// is walked row by row (lowest row first, each row from its lowest column)
// and every count that changed is stored, with a look at each cell that
// became more covered.  On a wrapping area a hexagon wider than the area
// meets some cells several times; each meeting counts, on the way on and
// off alike.  Line of sight keeps the blocking height of every cell around
// the viewer in a 32-bit layer of its own, one per end of the move, filled
// ring by ring outwards.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/limits.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "turns/run.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

// Minus one means not worked out yet; compute_material_views turns it into 0 or 1, and
// reset_vision_coverage puts it back so that the next load's types are looked at afresh.
int32_t any_material_views = -1;
// One flag per material type, owned here. Only ones are stored by compute_material_views, so the
// zeros of the other types have to come with the memory from xmalloc.
char *any_material_views_by_m = nullptr;
// Goes from -1 to 0 or 1 in the same way, and is 1 as soon as one unit type needs its line of
// sight worked out.
int32_t any_los = -1;
// While nonzero, cover_for_side stores the new counts but skips see_cell, the reaction to seen
// units, the cell redraw and the flush.
int32_t resetting_coverage = 0;
// While nonzero, newly covered cells are still passed to see_cell; only the call of
// react_to_seen_unit is left out.
int32_t suppress_see_wakeup = 0;
int32_t placing_read_units = 0;

// True just while placing_read_units is set, and then for a side whose unit_views_read flag is
// set; a null side gives false.
bool keeps_read_views(const a_side *side)
{
    return placing_read_units && side != nullptr && side->unit_views_read;
}

namespace {

// Blocking heights above the viewer for the old and the new end of a move.
std::vector<int32_t> los_old, los_new;
// Cells around a viewer with their distance, sorted by distance.
struct LosCell {
    // The cell_index of the cell, kept so that the blocking layer can be written without working
    // it out again.
    int32_t index;
    int16_t x, y;
    int32_t dist;
};
// Work lists of compute_line_of_sight, emptied or overwritten on each call; they live out here so
// that their memory is reused from one move to the next.
std::vector<LosCell> los_cells, los_sorted;
std::vector<int32_t> los_counts;

// Blocking heights start from this when no closer cell lowers them.
constexpr int64_t LOS_START = 9999;

int cell_terrain(int x, int y)
{
    return area.terrain != nullptr ? terrain_at(x, y) : 0;
}

int cell_elev(int x, int y)
{
    return area.elevations != nullptr ? elev_at(x, y) : 0;
}

// The two axes are slanted, so steps of opposite sign partly cancel: (2, -1) is max(2, 1, 1) = 2
// steps, while (1, 1) is max(1, 1, 2) = 2 steps as well.
int64_t hex_steps(int64_t dx, int64_t dy)
{
    int64_t a = dx < 0 ? -dx : dx;
    int64_t b = dy < 0 ? -dy : dy;
    int64_t c = dx + dy < 0 ? -(dx + dy) : dx + dy;
    return std::max({a, b, c});
}

// Steps from the viewer to a cell, the shortest way round on a wrapping
// area.
int64_t los_distance(int vx, int vy, int x, int y)
{
    int64_t dx = static_cast<int64_t>(x) - vx, dy = static_cast<int64_t>(y) - vy;
    if (!area.xwrap)
        return hex_steps(dx, dy);
    // The remainder in C++ keeps the sign of dx, hence the correction into 0..w-1 before the ways
    // round are compared. With w = 10 and a viewer at column 0, a cell at column 9 of the same row
    // gives 9 one way and 1 the other, so the distance is 1.
    int64_t w = area.width;
    dx %= w;
    if (dx < 0)
        dx += w;
    return std::min({hex_steps(dx, dy), hex_steps(dx - w, dy), hex_steps(dx - w - w, dy)});
}

// A material needs a view of its own when some terrain can store it without showing it to
// everybody at all times. One such terrain settles the matter, so the inner loop stops there.
void compute_material_views()
{
    any_material_views = 0;
    free(any_material_views_by_m);
    any_material_views_by_m = nullptr;
    if (nummtypes <= 0)
        return;
    any_material_views_by_m = static_cast<char *>(xmalloc(nummtypes));
    for (int m = 0; m < nummtypes; ++m) {
        for (int t = 0; t < numttypes; ++t) {
            if (tm_storage_x(t, m) > 0 && tm_see_always(t, m) == 0) {
                any_material_views = 1;
                any_material_views_by_m[m] = 1;
                break;
            }
        }
    }
}

// A vision bend of 100 means sight is not blocked by heights; any other value in any unit type
// turns line of sight on.
void compute_any_los()
{
    any_los = 0;
    for (int u = 0; u < numutypes; ++u)
        if (u_vision_bend(u) != 100)
            any_los = 1;
}

template <class T> T *new_side_layer()
{
    // The width is widened to size_t first, so that the product is not formed in int.
    return static_cast<T *>(
        xmalloc(static_cast<size_t>(area.width) * area.height * sizeof(T)));
}

template <class T> void free_layer(T *&layer)
{
    free(layer);
    layer = nullptr;
}

// The count has to be the one the table was made with. Entries whose layer was not made are null,
// which free accepts, and the pointer is cleared so that a second call does nothing.
template <class T> void free_layers(T **&table, int count)
{
    if (table != nullptr)
        for (int i = 0; i < count; ++i)
            free(table[i]);
    free(table);
    table = nullptr;
}

// Height of a viewer's eyes at its cell.
int64_t viewer_height(a_unit *unit, int x, int y)
{
    int64_t h = cell_elev(x, y);
    // Only an even z lifts the viewer, by half its value: z = 6 adds 3, while z = 5 adds nothing.
    if (unit->z % 2 == 0)
        h += unit->z / 2;
    h += ut_eye_height(unit->type, cell_terrain(x, y));
    return h;
}

// Fills layer with the blocking height, over the viewer's eyes, of every
// cell within range of (vx, vy).
void compute_line_of_sight(std::vector<int32_t> &layer, int vx, int vy, int range,
                           int64_t vh)
{
    // The layer is cleared only when its size no longer fits the area. Otherwise cells outside the
    // present range keep values of earlier viewers, so it may be read only for cells within range
    // of this one.
    if (layer.size() != static_cast<size_t>(area.width) * area.height)
        layer.assign(static_cast<size_t>(area.width) * area.height, 0);
    range = std::min<int>(range, area.maxdim);
    los_cells.clear();
    if (range < 0)
        return;
    int ylo = std::max(0, vy - range), yhi = std::min(area.height - 1, vy + range);
    for (int y = ylo; y <= yhi; ++y) {
        // The hexagon leans with the axes: for a range of 2, the row two below the viewer runs
        // from vx to vx + 2, its own row from vx - 2 to vx + 2, and the row two above from vx - 2
        // to vx.
        int64_t xlo = static_cast<int64_t>(vx) - range + std::max(0, vy - y);
        int64_t xhi = static_cast<int64_t>(vx) + range - std::max(0, y - vy);
        if (area.xwrap) {
            // A row that goes right round is cut to one turn, so that each cell is listed once;
            // the repeated meetings matter to add_hexagon, not to heights.
            if (xhi - xlo + 1 > area.width)
                xhi = xlo + area.width - 1;
        } else {
            xlo = std::max<int64_t>(xlo, 0);
            xhi = std::min<int64_t>(xhi, area.width - 1);
        }
        for (int64_t x = xlo; x <= xhi; ++x) {
            int cx = wrapx(static_cast<int>(x));
            if (!in_area(cx, y))
                continue;
            int64_t d = los_distance(vx, vy, cx, y);
            if (d > range)
                continue;
            int idx = cell_index(cx, y);
            // The start value is the cell's own ground relative to the eyes. Cells at distance 0
            // and 1 keep it, as nothing stands between them and the viewer.
            layer[idx] = static_cast<int32_t>(std::clamp<int64_t>(cell_elev(cx, y) - vh, INT32_MIN, INT32_MAX));
            los_cells.push_back(LosCell{idx, static_cast<int16_t>(cx), static_cast<int16_t>(y),
                                        static_cast<int32_t>(d)});
        }
    }
    // Ring by ring outwards: each cell reads only cells one step closer.
    los_counts.assign(static_cast<size_t>(range) + 2, 0);
    // Counting sort by distance. The counts sit one place up, so that after the running sum entry
    // d is the first slot of ring d: one cell at distance 0 and six at distance 1 give 0, 1, 6 and
    // then 0, 1, 7.
    for (const LosCell &c : los_cells)
        ++los_counts[c.dist + 1];
    for (size_t i = 1; i < los_counts.size(); ++i)
        los_counts[i] += los_counts[i - 1];
    los_sorted.resize(los_cells.size());
    // Each placed cell moves the start of its ring on by one, so the entries no longer mark ring
    // starts after this loop.
    for (const LosCell &c : los_cells)
        los_sorted[los_counts[c.dist]++] = c;
    for (const LosCell &c : los_sorted) {
        int64_t e = c.dist;
        // Leaving out the two inner rings also keeps the divisor g below at 1 or more.
        if (e < 2)
            continue;
        // The cell width scales both sides of the quotient and cancels.
        int64_t best = LOS_START;
        for (int dir = 0; dir < NUMDIRS; ++dir) {
            int nx, ny;
            if (!point_in_dir(c.x, c.y, dir, &nx, &ny))
                continue;
            int64_t g = los_distance(vx, vy, nx, ny);
            // Only neighbours one ring closer are read. The sorted order has already made their
            // values final, whereas a neighbour in the same ring or further out may still hold its
            // start value.
            if (g != e - 1)
                continue;
            int64_t hn = layer[cell_index(nx, ny)];
            int64_t top = cell_elev(nx, ny) + t_thickness(cell_terrain(nx, ny)) - vh;
            // The height over the eyes grows in proportion to the distance, from the higher of
            // what already blocked the neighbour and the neighbour's own top. With eyes at 10 and
            // a bare ridge of 20 at distance 1, hn and top are 10, which becomes 10 * 2 / 1 = 20
            // at distance 2, or 30 in absolute height.
            int64_t through = std::max(hn * e / g, top * e / g) + vh;
            // Sight may pass over any of the closer neighbours, so the lowest obstacle counts.
            best = std::min(best, through);
        }
        // The ground of the cell itself is the least height that can be seen there. The result
        // goes back to being relative to the eyes, because the next ring scales it from there.
        int64_t value = std::max<int64_t>(cell_elev(c.x, c.y), best) - vh;
        layer[c.index] = static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    }
}

// Needs the same vh the layer was filled with, and a cell within that range. A cell whose top just
// reaches the blocking height counts as seen.
bool cell_in_sight(const std::vector<int32_t> &layer, int x, int y, int64_t vh)
{
    int64_t top = cell_elev(x, y) + t_thickness(cell_terrain(x, y));
    return top >= layer[cell_index(x, y)] + vh;
}

// Adds delta to scratch 1 at every meeting of the hexagon of radius r
// around (cx, cy) with a cell in sight.
void add_hexagon(a_side *side, int cx, int cy, int r, int delta, bool los,
                 const std::vector<int32_t> &layer, int64_t vh)
{
    if (r < 0)
        return;
    int64_t ylo = std::max<int64_t>(0, static_cast<int64_t>(cy) - r);
    int64_t yhi = std::min<int64_t>(area.height - 1, static_cast<int64_t>(cy) + r);
    auto meet = [&](int x, int y, int times) {
        if (los && !cell_in_sight(layer, x, y, vh))
            return;
        int16_t &count = area.tmp1[cell_index(x, y)];
        // In debug mode the count goes down one at a time, so that every step that would fall
        // below zero is reported; the final count is the same as on the short way.
        if (delta < 0 && Debug) {
            for (int i = 0; i < times; ++i) {
                if (count < 1)
                    debug_printf("Negative coverage for %s at %d,%d\n", side_desig(side), x, y);
                --count;
            }
            return;
        }
        count = static_cast<int16_t>(count + delta * times);
    };
    for (int64_t y = ylo; y <= yhi; ++y) {
        int64_t xlo = static_cast<int64_t>(cx) - r + std::max<int64_t>(0, cy - y);
        int64_t xhi = static_cast<int64_t>(cx) + r - std::max<int64_t>(0, y - cy);
        int iy = static_cast<int>(y);
        if (!area.xwrap) {
            xlo = std::max<int64_t>(xlo, 0);
            xhi = std::min<int64_t>(xhi, area.width - 1);
            for (int64_t x = xlo; x <= xhi; ++x)
                if (in_area(static_cast<int>(x), iy))
                    meet(static_cast<int>(x), iy, 1);
            continue;
        }
        int64_t len = xhi - xlo + 1;
        // Debug mode walks the full length even of a row that goes round several times, meeting
        // its cells one by one; the sums agree with the shortcut below.
        if (len <= area.width || Debug) {
            for (int64_t x = xlo; x <= xhi; ++x)
                meet(wrapx(static_cast<int>(x % area.width)), iy, 1);
            continue;
        }
        // A row wider than the area meets each column len / width times,
        // the first len % width columns once more.
        int64_t full = len / area.width, rem = len % area.width;
        for (int64_t k = 0; k < area.width; ++k)
            meet(wrapx(static_cast<int>((xlo + k) % area.width)), iy,
                 static_cast<int>(full + (k < rem ? 1 : 0)));
    }
}

// The range of a unit's vision at a cell, shortened in the dark.
int vision_range_at(a_unit *unit, int x, int y)
{
    int64_t r = u_vision_range(unit->type);
    // The effect is a percentage and the division drops the fraction: a range of 5 at 50 percent
    // becomes 2.
    if (cell_lighting(x, y) == 0)
        r = r * ut_vision_night_effect(unit->type, cell_terrain(x, y)) / 100;
    return static_cast<int>(r);
}

// Moves the unit's vision in one side's coverage.
void cover_for_side(a_side *s, a_unit *u, int x0, int y0, int x1, int y1)
{
    if (s->coverage == nullptr)
        return;
    // An end outside the area stands for no end at all. That is how a unit appears, with only a
    // new hexagon, or goes away, with only an old one.
    bool old_valid = in_area(x0, y0), new_valid = in_area(x1, y1);
    if (!old_valid && !new_valid)
        return;
    if (old_valid)
        x0 = wrapx(x0);
    if (new_valid)
        x1 = wrapx(x1);
    // The old range is not remembered but worked out again from the present light and terrain, as
    // is the old line of sight. Taking off cancels the earlier putting on exactly when these, the
    // unit's type and its z are what they were then.
    int r0 = old_valid ? vision_range_at(u, x0, y0) : 0;
    int r1 = new_valid ? vision_range_at(u, x1, y1) : 0;
    int64_t big = 0;
    if (old_valid)
        big = std::max<int64_t>(big, r0);
    if (new_valid)
        big = std::max<int64_t>(big, r1);
    if (any_los < 0)
        compute_any_los();
    allocate_area_scratch(any_los ? 3 : 1);
    if (area.tmp1 == nullptr)
        return;
    // The box around both ends.
    int vxlo = old_valid ? (new_valid ? std::min(x0, x1) : x0) : x1;
    int vxhi = old_valid ? (new_valid ? std::max(x0, x1) : x0) : x1;
    int vylo = old_valid ? (new_valid ? std::min(y0, y1) : y0) : y1;
    int vyhi = old_valid ? (new_valid ? std::max(y0, y1) : y0) : y1;
    // The larger of the two ranges is laid around both ends, so both hexagons fall inside the box;
    // a count changed outside it would not be copied in or stored back.
    int64_t bylo = std::max<int64_t>(0, vylo - big);
    int64_t byhi = std::min<int64_t>(area.height - 1, vyhi + big);
    int64_t bxlo = vxlo - big, bxhi = vxhi + big;
    if (area.xwrap) {
        // One turn of the area is enough, so no cell of the box is walked twice.
        if (bxhi - bxlo + 1 > area.width)
            bxhi = bxlo + area.width - 1;
    } else {
        bxlo = std::max<int64_t>(bxlo, 0);
        bxhi = std::min<int64_t>(bxhi, area.width - 1);
    }
    auto box_cell = [](int64_t x) {
        return area.xwrap ? wrapx(static_cast<int>(x % area.width)) : static_cast<int>(x);
    };
    // The scratch layer may hold anything from its last user, so the counts have to be copied in
    // before either hexagon is applied.
    for (int64_t y = bylo; y <= byhi; ++y) {
        for (int64_t x = bxlo; x <= bxhi; ++x) {
            int cx = box_cell(x), cy = static_cast<int>(y);
            if (in_area(cx, cy))
                area.tmp1[cell_index(cx, cy)] = s->coverage[cell_index(cx, cy)];
        }
    }
    // Without line of sight the two vectors are passed on unread, whatever they hold from earlier
    // moves.
    bool los = u_vision_bend(u->type) != 100;
    int64_t vh0 = 0, vh1 = 0;
    if (los) {
        if (old_valid) {
            vh0 = viewer_height(u, x0, y0);
            compute_line_of_sight(los_old, x0, y0, r0, vh0);
        }
        if (new_valid) {
            vh1 = viewer_height(u, x1, y1);
            compute_line_of_sight(los_new, x1, y1, r1, vh1);
        }
    }
    // Both changes are made on the scratch copy first, so that a cell inside both hexagons shows
    // no change. A count of 2 goes to 1 and back to 2 and is skipped below, instead of seeming to
    // be lost and seen again.
    if (old_valid)
        add_hexagon(s, x0, y0, r0, -1, los, los_old, vh0);
    if (new_valid)
        add_hexagon(s, x1, y1, r1, 1, los, los_new, vh1);
    bool any_change = false;
    for (int64_t y = bylo; y <= byhi; ++y) {
        for (int64_t x = bxlo; x <= bxhi; ++x) {
            int cx = box_cell(x), cy = static_cast<int>(y);
            if (!in_area(cx, cy))
                continue;
            int idx = cell_index(cx, cy);
            int before = s->coverage[idx];
            int after = area.tmp1[idx];
            if (before == after)
                continue;
            // Stored before the calls below, so that whatever reads the coverage during them finds
            // the new count.
            s->coverage[idx] = static_cast<int16_t>(after);
            if (resetting_coverage)
                continue;
            // A cell that was covered already is looked at again too when its count goes up.
            if (after > before) {
                if (see_cell(s, cx, cy) && !suppress_see_wakeup)
                    react_to_seen_unit(s, u, cx, cy);
            }
            // The display depends on covered or not, so going from 0 to 1 or from 1 to 0 redraws
            // the cell and going from 1 to 2 does not, unless DebugG is set.
            if ((before > 0) != (after > 0) || DebugG)
                update_cell_display(s, cx, cy, UPDATE_CELL_COVERAGE);
            any_change = true;
        }
    }
    // One flush for the whole move of this side, after the last changed cell.
    if (any_change)
        flush_display_buffers(s);
}

// The rules of cover_area for one unit: whether its vision counts at all.
bool vision_counts(a_unit *unit, a_unit *transport)
{
    if (unit == nullptr || unit->side == nullptr || unit->side->see_all || !completed(unit))
        return false;
    if (unit->type < 0 || unit->type >= numutypes)
        return false;
    // A carried unit sees out only when its type has some vision as an occupant of that
    // transport's type.
    if (transport != nullptr && uu_occ_vision(unit->type, transport->type) <= 0)
        return false;
    return true;
}

}  // namespace

void compute_view_globals()
{
    // The minus one guards make repeated calls cheap; real work is done again only after
    // reset_vision_coverage.
    if (any_material_views < 0)
        compute_material_views();
    if (any_los < 0)
        compute_any_los();
}

int cell_lighting(int x, int y)
{
    // Without day and night every cell has full light, so vision_range_at does not shorten any
    // range.
    if (!daynight)
        return 2;
    return cell_lighting_with_sun_at(x, y, sunx, suny);
}

int cell_lighting_with_sun_at(int x, int y, int sx, int sy)
{
    int d = world_distance(x, y, sx, sy);
    // Both limits are exclusive: with widths of 10 and 14, distance 9 gives 2, distance 10 gives 1
    // and distance 14 gives 0.
    if (d < world.daylight_width)
        return 2;
    if (d < world.twilight_width)
        return 1;
    return 0;
}

int side_coverage_at(a_side *side, int x, int y)
{
    if (side == nullptr || side->coverage == nullptr || !in_area(x, y))
        return 0;
    return side->coverage[cell_index(x, y)];
}

bool side_knows_terrain(a_side *side, int x, int y)
{
    // A side without a terrain view has nothing hidden from it and knows every cell; otherwise a
    // zero in the view marks an unknown cell.
    if (side == nullptr || side->terrain_view == nullptr)
        return true;
    return in_area(x, y) && side->terrain_view[cell_index(x, y)] != 0;
}

namespace {

// Bytes per cell of the layers init_view keeps for a side, allocated or not.
struct ViewPlan {
    bool terrain = false, terrain_dates = false, coverage = false;
    bool temperature = false, clouds = false, winds = false;
    int aux_types = 0, material_types = 0;

    int64_t bytes_per_cell() const
    {
        // Byte layers count 1 and 16-bit layers 2, so a material costs 4 for its view and dates
        // and the clouds 8 for four layers. Terrain with dates, two auxiliary types and coverage
        // come to 1 + 2 + 2 + 2 = 7 bytes per cell.
        return (terrain ? 1 : 0) + aux_types + (terrain_dates ? 2 : 0) + 4 * material_types
               + (temperature ? 4 : 0) + (clouds ? 8 : 0) + (winds ? 4 : 0) + (coverage ? 2 : 0);
    }
};

// The plan of every side init_view has seen, and the bytes of all of them.
std::unordered_map<const a_side *, ViewPlan> view_plans;
// Kept equal to the sum over view_plans: charge_view_plan changes both together and
// reset_vision_coverage clears both.
int64_t planned_view_bytes = 0;

// The plan of a side: null when init_view has not seen it.
const ViewPlan *plan_of(const a_side *side)
{
    // The pointer leads into the map, so it is good only until the plans are cleared; code that
    // wants to alter a plan copies it and hands the copy to charge_view_plan.
    auto found = view_plans.find(side);
    return found != view_plans.end() ? &found->second : nullptr;
}

// The weather layers come in groups that are made, and written out,
// together, each kept when the side's plan says so.
struct WeatherGroup {
    // Pointers to members let one table serve every side: the flag is looked up in a plan and the
    // layers in a side.
    bool ViewPlan::*kept;
    std::vector<int16_t *a_side::*> layers;
};

const WeatherGroup *weather_group(int16_t *a_side::*field)
{
    static const WeatherGroup groups[] = {
        {&ViewPlan::temperature, {&a_side::temperature_view, &a_side::temperature_view_dates}},
        {&ViewPlan::clouds,
         {&a_side::cloud_view, &a_side::cloud_bottom_view, &a_side::cloud_height_view,
          &a_side::cloud_view_dates}},
        {&ViewPlan::winds, {&a_side::wind_view, &a_side::wind_view_dates}},
    };
    for (const WeatherGroup &group : groups)
        for (int16_t *a_side::*member : group.layers)
            if (member == field)
                return &group;
    // A field that belongs to no group, such as coverage, ends here, and the callers then do
    // nothing.
    return nullptr;
}

// Charges the layers of the side's new plan to the budget; the load ends
// when they would pass it.
void charge_view_plan(a_side *side, const ViewPlan &plan)
{
    int64_t cells = static_cast<int64_t>(area.width) * area.height;
    int64_t bytes = plan.bytes_per_cell() * cells;
    auto found = view_plans.find(side);
    // The side's former share is taken out first, so that planning a side again does not charge it
    // twice: a total of 700 with a share growing from 300 to 500 becomes 900.
    int64_t before = found != view_plans.end() ? found->second.bytes_per_cell() * cells : 0;
    int64_t total = planned_view_bytes - before + bytes;
    if (total > max_view_layer_bytes) {
        int planned_sides = static_cast<int>(view_plans.size()) + (found == view_plans.end() ? 1 : 0);
        init_error("The view layers of %d sides on a %d x %d area would take %lld bytes, more "
                   "than the %lld allowed",
                   planned_sides, area.width, area.height, static_cast<long long>(total),
                   static_cast<long long>(max_view_layer_bytes));
    }
    planned_view_bytes = total;
    view_plans[side] = plan;
}

}  // namespace

int init_view(a_side *side)
{
    // A result of 0 tells the caller that a new terrain view waits to be filled; 1 means there is
    // none, either because it exists, is not needed or could not be made.
    if (side == nullptr || !check_area_shape())
        return 1;
    if (any_material_views < 0)
        compute_material_views();
    bool terrain_always = g_see_terrain_always() != 0;
    bool weather_always = g_see_weather_always() != 0;
    // What the side keeps: the layers already there and those made now.
    ViewPlan plan;
    if (const ViewPlan *old = plan_of(side))
        plan = *old;
    int aux_types = 0;
    for (int t = 0; t < numttypes; ++t)
        if (t_subtype(t) != 0)
            ++aux_types;
    bool any_aux = aux_types > 0;
    // The terrain view is left out only when terrain is both seen from the start and seen always.
    // Dates and auxiliary views are added when what a side saw can become out of date.
    if (!(g_terrain_seen() && terrain_always)) {
        plan.terrain = true;
        if (!terrain_always) {
            plan.terrain_dates = true;
            plan.aux_types = aux_types;
        }
    }
    if (any_material_views) {
        // Counted anew instead of added to, because the plan may be a copy of an earlier one.
        plan.material_types = 0;
        for (int m = 0; m < nummtypes; ++m)
            plan.material_types += any_material_views_by_m[m] ? 1 : 0;
    }
    // Or-ing keeps a group that keep_weather_view has already put into the plan, even when the
    // game's settings alone would not ask for it.
    plan.temperature |= any_temp_variation && !weather_always;
    plan.clouds |= any_clouds && !weather_always;
    plan.winds |= any_wind_variation && !weather_always;
    plan.coverage = true;
    // Charged before anything is allocated, so that a plan over the budget is refused before its
    // memory is taken.
    charge_view_plan(side, plan);

    // Made at once: the terrain view, which the caller fills, its dates,
    // written with it, and the coverage.  The rest is made when first
    // written.
    int fresh = 0;
    if (plan.terrain && side->terrain_view == nullptr) {
        side->terrain_view = new_side_layer<uint8_t>();
        fresh = 1;
    }
    if (plan.terrain_dates) {
        // Only the table of pointers is made here; aux_terrain_view_for_writing adds the layers.
        // It tests the entries for null, so they have to start out that way.
        if (any_aux && side->aux_terrain_view == nullptr)
            side->aux_terrain_view =
                static_cast<uint8_t **>(xmalloc(numttypes * sizeof(uint8_t *)));
        if (side->terrain_view_dates == nullptr)
            side->terrain_view_dates = new_side_layer<int16_t>();
    }
    if (any_material_views) {
        if (side->material_view == nullptr)
            side->material_view = static_cast<int16_t **>(xmalloc(nummtypes * sizeof(int16_t *)));
        if (side->material_view_dates == nullptr)
            side->material_view_dates =
                static_cast<int16_t **>(xmalloc(nummtypes * sizeof(int16_t *)));
    }
    if (side->coverage == nullptr)
        side->coverage = new_side_layer<int16_t>();
    if (any_los < 0)
        compute_any_los();
    return fresh ? 0 : 1;
}

void keep_weather_view(a_side *side, int16_t *a_side::*field)
{
    const WeatherGroup *group = weather_group(field);
    if (side == nullptr || group == nullptr || !check_area_shape())
        return;
    ViewPlan plan;
    if (const ViewPlan *old = plan_of(side))
        plan = *old;
    // A group already in the plan has been paid for. Otherwise it is only noted and charged here,
    // and weather_view_for_writing makes the layers at the first write.
    if (plan.*group->kept)
        return;
    plan.*group->kept = true;
    charge_view_plan(side, plan);
}

int16_t *weather_view_for_writing(a_side *side, int16_t *a_side::*field)
{
    if (side == nullptr || field == nullptr)
        return nullptr;
    if (side->*field != nullptr)
        return side->*field;
    const ViewPlan *plan = plan_of(side);
    const WeatherGroup *group = weather_group(field);
    // A group outside the plan yields null, and the setters then drop the value, so no layer is
    // made that the budget has not counted.
    if (plan == nullptr || group == nullptr || !(plan->*group->kept) || !check_area_shape())
        return nullptr;
    // The whole group is made at once, so that a view does not exist without its dates.
    for (int16_t *a_side::*member : group->layers)
        if (side->*member == nullptr)
            side->*member = new_side_layer<int16_t>();
    return side->*field;
}

int16_t *material_view_for_writing(a_side *side, int m, bool dates)
{
    if (side == nullptr || m < 0 || m >= nummtypes)
        return nullptr;
    int16_t **table = dates ? side->material_view_dates : side->material_view;
    if (table == nullptr)
        return nullptr;
    // A layer is made only for a material that compute_material_views flagged, which is the same
    // set init_view counted into the plan.
    if (table[m] == nullptr && any_material_views_by_m != nullptr && any_material_views_by_m[m]
        && plan_of(side) != nullptr && check_area_shape())
        table[m] = new_side_layer<int16_t>();
    return table[m];
}

uint8_t *aux_terrain_view_for_writing(a_side *side, int t)
{
    if (side == nullptr || t < 0 || t >= numttypes || side->aux_terrain_view == nullptr)
        return nullptr;
    // The subtype test matches the one init_view counts by, so each layer made here has its byte
    // per cell in the plan.
    if (side->aux_terrain_view[t] == nullptr && t_subtype(t) != 0 && plan_of(side) != nullptr
        && check_area_shape())
        side->aux_terrain_view[t] = new_side_layer<uint8_t>();
    return side->aux_terrain_view[t];
}

// The setters store into tmpside's layer at an area cell.
namespace {

// Values for a cell outside the area, or for a layer that does not exist, are dropped without
// notice.
template <class T> void set_layer(T *layer, int x, int y, T value)
{
    if (tmpside == nullptr || layer == nullptr || !in_area(x, y))
        return;
    layer[cell_index(x, y)] = value;
}

template <class T> T *type_layer(T **table, int i, int count)
{
    if (table == nullptr || i < 0 || i >= count)
        return nullptr;
    return table[i];
}

int16_t *side_field(int16_t *a_side::*field)
{
    return tmpside != nullptr ? tmpside->*field : nullptr;
}

}  // namespace

void fn_set_terrain_view(int x, int y, int value)
{
    // Only the low byte is kept: 300 is stored as 44, and 256 becomes 0, which side_knows_terrain
    // takes as unknown.
    set_layer<uint8_t>(tmpside ? tmpside->terrain_view : nullptr, x, y,
                       static_cast<uint8_t>(value & 0xff));
}

void fn_set_terrain_view_date(int x, int y, int value)
{
    set_layer<int16_t>(side_field(&a_side::terrain_view_dates), x, y, static_cast<int16_t>(value));
}

void fn_set_aux_terrain_view(int x, int y, int value)
{
    // Tested before the layer is asked for, because asking may allocate it and a stray cell should
    // not cost a whole layer. The mask keeps six bits, one for each edge direction.
    if (in_area(x, y))
        set_layer<uint8_t>(aux_terrain_view_for_writing(tmpside, tmpttype), x, y,
                           static_cast<uint8_t>(value & 0x3f));
}

void fn_set_aux_terrain_view_date(int x, int y, int value)
{
    // Unlike the views themselves, these dates go only into a layer that is already there.
    int16_t *layer =
        tmpside ? type_layer(tmpside->aux_terrain_view_dates, tmpttype, numttypes) : nullptr;
    set_layer<int16_t>(layer, x, y, static_cast<int16_t>(value));
}

void fn_set_material_view(int x, int y, int value)
{
    if (in_area(x, y))
        set_layer<int16_t>(material_view_for_writing(tmpside, tmpmtype, false), x, y,
                           static_cast<int16_t>(value));
}

void fn_set_material_view_date(int x, int y, int value)
{
    if (in_area(x, y))
        set_layer<int16_t>(material_view_for_writing(tmpside, tmpmtype, true), x, y,
                           static_cast<int16_t>(value));
}

// Defines one setter per weather field; the area test again comes before the call that may
// allocate the group.
#define PELKO_VIEW_SETTER(fn, field)                                                          \
    void fn(int x, int y, int value)                                                          \
    {                                                                                         \
        if (in_area(x, y))                                                                    \
            set_layer<int16_t>(weather_view_for_writing(tmpside, &a_side::field), x, y,       \
                               static_cast<int16_t>(value));                                  \
    }
PELKO_VIEW_SETTER(fn_set_temp_view, temperature_view)
PELKO_VIEW_SETTER(fn_set_temp_view_date, temperature_view_dates)
PELKO_VIEW_SETTER(fn_set_cloud_view, cloud_view)
PELKO_VIEW_SETTER(fn_set_cloud_bottom_view, cloud_bottom_view)
PELKO_VIEW_SETTER(fn_set_cloud_height_view, cloud_height_view)
PELKO_VIEW_SETTER(fn_set_cloud_view_date, cloud_view_dates)
PELKO_VIEW_SETTER(fn_set_wind_view, wind_view)
PELKO_VIEW_SETTER(fn_set_wind_view_date, wind_view_dates)
#undef PELKO_VIEW_SETTER

void calc_coverage(a_side *side)
{
    if (side == nullptr || side->coverage == nullptr)
        return;
    if (Debug)
        debug_printf("Calculating all view coverage for %s\n", side_desig(side));
    // Indexed by side id, and worked out once so that the walk over all cells needs no search
    // through the sides.
    bool counts[MAXSIDES + 1] = {};
    if (area.people_sides != nullptr) {
        for (a_side *s = sidelist; s != nullptr; s = s->next)
            if (s->id >= 0 && s->id <= MAXSIDES)
                counts[s->id] = trusted_side(s, side) || s->controlled_by == side;
    }
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            int idx = x + y * area.width;
            int start = 0;
            // Every cell of the rectangle is overwritten, those outside the area with 0. People
            // who count for the side give their cell 1, and the units are then added on top.
            if (in_area(x, y) && area.people_sides != nullptr) {
                int ps = people_side_at(x, y);
                start = (ps != NOSIDE_CELL && ps >= 0 && ps <= MAXSIDES && counts[ps]) ? 1 : 0;
            }
            side->coverage[idx] = static_cast<int16_t>(start);
        }
    }
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (!in_play(unit))
            continue;
        if (trusted_side(unit->side, side)) {
            // The old end of -1,-1 lies outside the area, so the unit's vision is only put on and
            // nothing is taken off.
            if (vision_counts(unit, unit->transport))
                cover_for_side(side, unit, -1, -1, unit->x, unit->y);
        } else if (u_see_always(unit->type) && side_knows_terrain(side, unit->x, unit->y)) {
            // A unit that is always seen adds one to its own cell alone, provided the side knows
            // the terrain there; the limit keeps the 16-bit count from turning negative.
            int16_t &count = side->coverage[cell_index(unit->x, unit->y)];
            if (count < INT16_MAX)
                ++count;
        }
    }
}

void really_reset_coverage()
{
    // When everything is seen the counts are left as they stand.
    if (g_see_all())
        return;
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        calc_coverage(side);
}

void reset_coverage()
{
    // The flag makes the rebuild silent. Calling really_reset_coverage directly instead treats
    // each cell that gains cover as newly seen, with redraws and reactions.
    resetting_coverage = 1;
    really_reset_coverage();
    resetting_coverage = 0;
}

void cover_area(a_side *side, a_unit *unit, a_unit *transport, int x0, int y0, int x1,
                int y1)
{
    if (side == nullptr || unit == nullptr || side->see_all || !completed(unit))
        return;
    if (unit->type < 0 || unit->type >= numutypes)
        return;
    if (transport != nullptr && uu_occ_vision(unit->type, transport->type) <= 0)
        return;
    // A side in the game shares the move with every side that trusted_side accepts; one that is
    // not in the game moves only its own coverage.
    if (side->ingame) {
        for (a_side *s = sidelist; s != nullptr; s = s->next)
            if (trusted_side(side, s))
                cover_for_side(s, unit, x0, y0, x1, y1);
    } else {
        cover_for_side(side, unit, x0, y0, x1, y1);
    }
}

void free_side_view_layers(a_side *side)
{
    if (side == nullptr)
        return;
    free_layer(side->terrain_view);
    // The tables are walked by the present type counts, so this has to run before numttypes or
    // nummtypes change.
    free_layers(side->aux_terrain_view, numttypes);
    free_layer(side->terrain_view_dates);
    free_layers(side->aux_terrain_view_dates, numttypes);
    free_layers(side->material_view, nummtypes);
    free_layers(side->material_view_dates, nummtypes);
    free_layer(side->temperature_view);
    free_layer(side->temperature_view_dates);
    free_layer(side->cloud_view);
    free_layer(side->cloud_bottom_view);
    free_layer(side->cloud_height_view);
    free_layer(side->cloud_view_dates);
    free_layer(side->wind_view);
    free_layer(side->wind_view_dates);
    free_layer(side->coverage);
}

void reset_vision_coverage()
{
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        free_side_view_layers(side);
    any_material_views = -1;
    free(any_material_views_by_m);
    any_material_views_by_m = nullptr;
    any_los = -1;
    // The plans are keyed by the address of the side, so one left behind could be taken for the
    // plan of a later side at the same address.
    view_plans.clear();
    planned_view_bytes = 0;
    resetting_coverage = 0;
    suppress_see_wakeup = 0;
    placing_read_units = 0;
    // Swapping with an empty vector gives the memory back, which clear would not do; the next line
    // of sight then sizes its layer anew.
    std::vector<int32_t>().swap(los_old);
    std::vector<int32_t>().swap(los_new);
    std::vector<LosCell>().swap(los_cells);
    std::vector<LosCell>().swap(los_sorted);
    std::vector<int32_t>().swap(los_counts);
}
