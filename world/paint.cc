// Changes of cell data outside the rules of play: the change of a cell's
// terrain type with its effects on materials, views and units; the
// designer's painting of every kind of cell data; and the cells that
// advanced units claim for their work.
//
// Each paint operation checks its values first, so that a refused call
// changes nothing, then stores its arguments where the per-cell callback
// of the area walk finds them and walks the hexagon; a callback changes a
// cell only when its value differs and then asks the painting side's
// display to redraw the cell.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "text/nlang.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

// Arguments of the current paint operation's callback.  The painting side
// is in tmpside, the terrain type in tmpttype and the material in tmpmtype.
int32_t paint_arg = 0;
// Read by the elevation callback alone, together with paint_arg3: this one holds the value or
// offset, the other the variation.
int32_t paint_arg2 = 0;
int32_t paint_arg3 = 0;
// Set for the length of one walk in paint_feature. It stays null when the id belongs to no
// feature, and then no new size is counted.
a_feature *painted_feature = nullptr;

constexpr int REDRAW_CELL = UPDATE_CELL_CONTENTS;
constexpr int REDRAW_AROUND = UPDATE_CELL_CONTENTS | UPDATE_CELL_NEIGHBOURS;

// Takes the side from tmpside, so a paint operation must set that before it starts its walk.
void redraw(int x, int y, int flags) { update_cell_display(tmpside, x, y, flags); }

// Returns false in every case, so that a check can warn and fail in a single expression.
bool refuse(const char *op, const char *what, int64_t value)
{
    run_warning("%s refuses %s %lld", op, what, static_cast<long long>(value));
    return false;
}

// A terrain type of the given subtype.
bool terrain_ok(const char *op, int t, int subtype)
{
    // The range is tested first, so that t_subtype is not asked about a number outside the table.
    // The callers pass 0 for cell terrain, 1 for borders, 2 for connections and 3 for coatings.
    if (t < 0 || t >= numttypes || t_subtype(t) != subtype)
        return refuse(op, "terrain type", t);
    return true;
}

bool dir_ok(const char *op, int dir)
{
    return (dir >= 0 && dir < NUMDIRS) || refuse(op, "direction", dir);
}

bool side_number_ok(const char *op, int s)
{
    // The upper bound is inclusive: with numsides at 4, the numbers 0 to 4 pass, and NOSIDE_CELL
    // passes besides.
    return (s >= 0 && s <= numsides) || s == NOSIDE_CELL || refuse(op, "side number", s);
}

// Caps a large radius at the area's own size; a negative one goes through unchanged.
int radius(int r) { return std::min<int>(r, area.maxdim); }

// Changes the terrain type and nothing else. Materials, side views and units are left as they
// were, unlike in change_terrain_type.
void paint_terrain_fn(int x, int y)
{
    if (terrain_at(x, y) == paint_arg)
        return;
    set_terrain_at(x, y, paint_arg);
    redraw(x, y, REDRAW_AROUND);
}

void paint_coating_fn(int x, int y)
{
    // Narrowed before the comparison, so that the value compared is the value stored. A depth of
    // 200 becomes -56.
    int depth = static_cast<int8_t>(paint_arg);
    if (aux_terrain_at(x, y, tmpttype) == depth)
        return;
    set_aux_terrain_at(x, y, tmpttype, depth);
    redraw(x, y, REDRAW_AROUND);
}

void paint_people_fn(int x, int y)
{
    if (people_side_at(x, y) == paint_arg)
        return;
    set_people_side_at(x, y, paint_arg);
    redraw(x, y, REDRAW_AROUND);
}

void paint_control_fn(int x, int y)
{
    if (control_side_at(x, y) == paint_arg)
        return;
    set_control_side_at(x, y, paint_arg);
    redraw(x, y, REDRAW_AROUND);
}

void paint_feature_fn(int x, int y)
{
    int old = raw_feature_at(x, y);
    if (old == paint_arg)
        return;
    // The cell is moved first and the sizes follow. Repainting a cell from feature 3 to feature 5
    // adds one to the size of 5 and takes one from 3; an old id of 0 has no size to reduce.
    set_raw_feature_at(x, y, paint_arg);
    if (painted_feature != nullptr)
        ++painted_feature->size;
    if (old != 0) {
        a_feature *oldfeature = find_feature(old);
        if (oldfeature != nullptr)
            --oldfeature->size;
    }
    redraw(x, y, REDRAW_AROUND);
}

void paint_elevation_fn(int x, int y)
{
    int old = elev_at(x, y);
    int64_t elev;
    // Code 0 sets the elevation to paint_arg2, and code 1 adds paint_arg2 to what the cell already
    // has.
    if (paint_arg == 0) {
        elev = paint_arg2;
    } else if (paint_arg == 1) {
        // Summed in 64 bits, because two 32-bit values can exceed the range of int32_t.
        elev = static_cast<int64_t>(old) + paint_arg2;
    } else {
        run_warning("bogus elevation paint code");
        elev = 0;
    }
    if (paint_arg3 > 0) {
        // Centres the random part on zero: with a variation of 10, a spread of 0 to 20 becomes an
        // offset of -10 to 10. The draw is made per cell, so one stroke gives uneven ground.
        int spread = xrandom(2 * paint_arg3 + 1);
        elev += spread - paint_arg3;
    }
    auto stored = static_cast<int16_t>(elev);
    if (stored == old)
        return;
    set_elev_at(x, y, stored);
    // These bounds only widen here. Lowering the highest cell leaves max_elev as it was, so they
    // enclose the painted elevations but need not equal a cell's value.
    area.min_elev = std::min(area.min_elev, stored);
    area.max_elev = std::max(area.max_elev, stored);
    redraw(x, y, REDRAW_AROUND);
}

void paint_temperature_fn(int x, int y)
{
    int t = terrain_at(x, y);
    // Limits come from the cell's own terrain, so one stroke can store different temperatures.
    // With limits of 10 and 40, painting 50 stores 40 and painting 5 stores 10. The minimum is
    // applied last and wins if the two conflict.
    int temp = std::min(paint_arg, t_temp_max(t));
    if (temp < t_temp_min(t))
        temp = t_temp_min(t);
    auto stored = static_cast<int16_t>(temp);
    if (temperature_at(x, y) == stored)
        return;
    set_temperature_at(x, y, stored);
    redraw(x, y, REDRAW_CELL);
}

void paint_material_fn(int x, int y)
{
    auto stored = static_cast<int16_t>(paint_arg);
    if (material_at(x, y, tmpmtype) == stored)
        return;
    set_material_at(x, y, tmpmtype, stored);
    redraw(x, y, REDRAW_CELL);
}

void paint_winds_fn(int x, int y)
{
    auto stored = static_cast<int16_t>(paint_arg);
    if (raw_wind_at(x, y) == stored)
        return;
    set_raw_wind_at(x, y, stored);
    redraw(x, y, REDRAW_CELL);
}

// Borders and connections share everything but the setter.
void paint_edge(a_side *side, int x, int y, int dir, int t, int mode,
                void (*set)(int, int, int, int, int))
{
    if (!inside_area(x, y))
        return;
    allocate_area_aux_terrain(t);
    if (!aux_terrain_defined(t))
        return;
    // An auxiliary layer keeps one bit per direction for these types: a value of 5 means that
    // directions 0 and 2 are set. A negative mode flips the bit, while other modes reach the
    // setter as given.
    int before = (aux_terrain_at(x, y, t) >> dir) & 1;
    if (mode < 0)
        mode = before ? 0 : 1;
    set(x, y, dir, t, mode);
    // Read back from the layer instead of being inferred from mode, so the redraw depends on what
    // the setter really did.
    int after = (aux_terrain_at(x, y, t) >> dir) & 1;
    if (after == before)
        return;
    update_cell_display(side, x, y, REDRAW_AROUND);
    int nx, ny;
    // The edge is shared with the cell on its other side, which must be redrawn too unless no such
    // cell exists.
    if (point_in_dir(x, y, dir, &nx, &ny))
        update_cell_display(side, nx, ny, REDRAW_AROUND);
}

}  // namespace

// ---- Terrain change ----

void change_terrain_type(int x, int y, int t)
{
    bool inside = in_area(x, y) && area.terrain != nullptr;
    int old = inside ? terrain_at(x, y) : 0;
    if (inside)
        set_terrain_at(x, y, t);
    for (int m = 0; m < nummtypes; ++m) {
        // The old amounts are replaced, not kept. An initial 50 with storage for 20 leaves 20. A
        // type that starts with none is zeroed where its layer exists, but no layer is allocated
        // for it.
        if (tm_initial(t, m) >= 1) {
            allocate_area_material(m);
            if (cell_material_defined(m))
                set_material_at(x, y, m, std::min(tm_initial(t, m), tm_storage_x(t, m)));
        } else if (cell_material_defined(m)) {
            set_material_at(x, y, m, 0);
        }
    }
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        bool changed = false;
        if (side->see_all) {
            changed = true;
        } else if (side->coverage != nullptr && side_coverage_at(side, x, y) > 0) {
            // Views hold the terrain type plus one, so type 4 is stored as 5 and 0 stays free for
            // a cell without a view; toggle_user_at relies on this.
            int now = t + 1;
            int before = side->terrain_view != nullptr ? side->terrain_view[cell_index(x, y)]
                                                       : (inside ? terrain_at(x, y) : t) + 1;
            if (side->terrain_view != nullptr)
                side->terrain_view[cell_index(x, y)] = static_cast<uint8_t>(now);
            // The date is renewed even when the viewed type stays the same, since the side is
            // looking at the cell now.
            if (!g_see_terrain_always() && side->terrain_view_dates != nullptr)
                side->terrain_view_dates[cell_index(x, y)] = static_cast<int16_t>(g_turn());
            changed = before != now;
        }
        if (changed)
            update_cell_display(side, x, y, REDRAW_AROUND);
    }
    // Killing or wrecking changes the stack, so the units are taken first.
    std::vector<a_unit *> stack;
    if (area.units != nullptr)
        for (a_unit *unit = unit_at(x, y); unit != nullptr; unit = unit->nexthere)
            stack.push_back(unit);
    for (a_unit *unit : stack) {
        // The list was taken before the first kill, so a unit on it may be dead by the time its
        // turn comes.
        if (!alive(unit))
            continue;
        int u = unit->type;
        bool vanished = false, wrecked = false;
        // Vanishing is tested before wrecking and takes precedence when both apply. A type that
        // survives in this cell is spared from either.
        if (ut_vanishes_on(u, t) && !type_survives_in_cell(u, x, y)) {
            kill_unit(unit, H_UNIT_VANISHED);
            vanished = true;
        } else if (ut_wrecks_on(u, t) && !type_survives_in_cell(u, x, y)) {
            // With no type to turn into, the unit is killed outright, yet its side is still told
            // that it was wrecked.
            if (u_wrecked_type(u) == -1) {
                kill_unit(unit, H_UNIT_WRECKED);
                wrecked = true;
            } else {
                int wreck = u_wrecked_type(u);
                wreck_unit(unit, H_UNIT_WRECKED, WRECK_TERRAIN, t, nullptr);
                wrecked = true;
                // A wreck that cannot stay either is gone (the type change
                // may have removed it already).
                if (wreck >= 0 && wreck < numutypes && ut_vanishes_on(wreck, t)) {
                    kill_unit(unit, H_UNIT_VANISHED);
                    vanished = true;
                    wrecked = false;
                }
            }
        }
        if (!vanished && !wrecked)
            continue;
        a_side *side = unit->side;
        if (side == nullptr || !active_display(side))
            continue;
        if (vanished)
            notify(side, "Terrain change from %s to %s causes %s to vanish",
                   t_type_name(old), t_type_name(t), unit_handle(side, unit));
        else
            notify(side, "Terrain change from %s to %s wrecks %s", t_type_name(old),
                   t_type_name(t), unit_handle(side, unit));
    }
}

// ---- Painting ----

void paint_cell(a_side *side, int x, int y, int r, int t)
{
    if (!terrain_ok("paint_cell", t, 0) || area.terrain == nullptr)
        return;
    tmpside = side;
    tmpttype = static_cast<int16_t>(t);
    paint_arg = t;
    apply_to_area_plus_edge(x, y, radius(r), paint_terrain_fn);
}

void paint_border(a_side *side, int x, int y, int dir, int t, int mode)
{
    if (!terrain_ok("paint_border", t, 1) || !dir_ok("paint_border", dir))
        return;
    paint_edge(side, x, y, dir, t, mode, set_border_at);
}

void paint_connection(a_side *side, int x, int y, int dir, int t, int mode)
{
    if (!terrain_ok("paint_connection", t, 2) || !dir_ok("paint_connection", dir))
        return;
    paint_edge(side, x, y, dir, t, mode, set_connection_at);
}

void paint_coating(a_side *side, int x, int y, int r, int t, int depth)
{
    if (!terrain_ok("paint_coating", t, 3))
        return;
    // Allocated after the check, so that a refused call creates no layer. The test that follows
    // covers a layer that is still absent.
    allocate_area_aux_terrain(t);
    if (!aux_terrain_defined(t))
        return;
    tmpside = side;
    tmpttype = static_cast<int16_t>(t);
    paint_arg = depth;
    apply_to_area_plus_edge(x, y, radius(r), paint_coating_fn);
}

void paint_people(a_side *side, int x, int y, int r, int s)
{
    if (!side_number_ok("paint_people", s))
        return;
    allocate_area_people_sides();
    if (area.people_sides == nullptr)
        return;
    tmpside = side;
    paint_arg = s;
    apply_to_area(x, y, radius(r), paint_people_fn);
}

void paint_control(a_side *side, int x, int y, int r, int s)
{
    if (!side_number_ok("paint_control", s))
        return;
    allocate_area_control_sides();
    if (area.control_sides == nullptr)
        return;
    tmpside = side;
    paint_arg = s;
    apply_to_area(x, y, radius(r), paint_control_fn);
}

void paint_feature(a_side *side, int x, int y, int r, int fid)
{
    // The upper limit is the largest signed 16-bit number.
    if (fid < 0 || fid > 32767) {
        refuse("paint_feature", "feature id", fid);
        return;
    }
    init_features();
    if (area.features == nullptr)
        return;
    tmpside = side;
    paint_arg = fid;
    // Looked up once, after init_features, because the whole walk paints the same feature.
    painted_feature = find_feature(fid);
    apply_to_area(x, y, radius(r), paint_feature_fn);
    // Cleared so that no pointer to a feature outlasts the walk.
    painted_feature = nullptr;
}

void paint_elevation(a_side *side, int x, int y, int r, int code, int value, int variation)
{
    // The largest variation accepted makes the callback ask xrandom for 65535. Zero or a negative
    // number turns the random part off.
    if (variation > 32767) {
        refuse("paint_elevation", "elevation variation", variation);
        return;
    }
    allocate_area_elevations();
    if (area.elevations == nullptr)
        return;
    tmpside = side;
    paint_arg = code;
    paint_arg2 = value;
    paint_arg3 = variation;
    apply_to_area_plus_edge(x, y, radius(r), paint_elevation_fn);
}

void paint_temperature(a_side *side, int x, int y, int r, int temp)
{
    allocate_area_temperatures();
    // The terrain layer is needed as well, because the callback reads its limits from each cell's
    // terrain.
    if (area.temperatures == nullptr || area.terrain == nullptr)
        return;
    tmpside = side;
    paint_arg = temp;
    apply_to_area_plus_edge(x, y, radius(r), paint_temperature_fn);
}

void paint_material(a_side *side, int x, int y, int r, int m, int amount)
{
    if (m < 0 || m >= nummtypes) {
        refuse("paint_material", "material type", m);
        return;
    }
    allocate_area_material(m);
    if (!cell_material_defined(m))
        return;
    tmpside = side;
    tmpmtype = static_cast<int16_t>(m);
    paint_arg = amount;
    apply_to_area_plus_edge(x, y, radius(r), paint_material_fn);
}

void paint_winds(a_side *side, int x, int y, int r, int dir, int force)
{
    if (!dir_ok("paint_winds", dir))
        return;
    allocate_area_winds();
    if (area.winds == nullptr)
        return;
    tmpside = side;
    // Packed once; the layer keeps its low 16 bits.
    int64_t packed = static_cast<int64_t>(force) * 8;
    // The direction takes the low three bits and the force the bits above: force 3 with direction
    // 2 gives 3 * 8 + 2 = 26.
    paint_arg = static_cast<int32_t>(static_cast<uint32_t>(packed | dir));
    apply_to_area_plus_edge(x, y, radius(r), paint_winds_fn);
}

// ---- Cell users ----

void toggle_user_at(a_unit *unit, int x, int y)
{
    if (unit == nullptr || area.user == nullptr || !in_area(x, y))
        return;
    a_side *side = unit->side;
    // A side with a terrain view cannot claim a cell missing from it; the call then ends without a
    // message.
    if (side != nullptr && !side->see_all && side->terrain_view != nullptr
        && side->terrain_view[cell_index(x, y)] == 0)
        return;
    int32_t user = user_at(x, y);
    if (user != 0 && user != unit->id) {
        notify(side, "Cell at %d,%d is already in use", x, y);
        return;
    }
    // The limit applies to new claims. A unit using 3 of 3 cells can still release one of its own.
    if (unit->usedcells >= unit->maxcells && user != unit->id) {
        notify(side, "Cannot use any more cells");
        return;
    }
    if (area.units != nullptr)
        for (a_unit *other = unit_at(x, y); other != nullptr; other = other->nexthere)
            if (!trusted_side(side, other->side))
                return;
    // The checks above leave two cases, a free cell or one held by this unit. The cell's user and
    // usedcells must change together, or the limit would count wrongly.
    if (user == 0) {
        set_user_at(x, y, unit->id);
        ++unit->usedcells;
    } else {
        set_user_at(x, y, 0);
        --unit->usedcells;
    }
    // Besides sides that see everything, those that see or track the unit have the cell redrawn.
    for (a_side *s = sidelist; s != nullptr; s = s->next)
        if (s->see_all || side_sees_unit(s, unit) || (unit->tracking & side_bit(s->id)) != 0)
            update_cell_display(s, x, y, REDRAW_CELL);
}

void reset_paint()
{
    // The shared tmpside, tmpttype and tmpmtype are not touched here; the paint operations set
    // those they need.
    paint_arg = paint_arg2 = paint_arg3 = 0;
    painted_feature = nullptr;
}
