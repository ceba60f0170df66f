// The starting state of a new game: each side's initial view of the world,
// and the synthesis methods that give the cells their materials and
// weather and the game its starting date.
#include <algorithm>
#include <cstdint>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "setup/init.h"
#include "text/nlang.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

// The initial view of one cell for tmpside.
void init_view_cell(int x, int y)
{
    // The side comes from tmpside because this function is handed to apply_to_area and
    // apply_to_ring, which pass it a cell and nothing else. Callers must set tmpside first.
    a_side *side = tmpside;
    if (side == nullptr || !in_area(x, y))
        return;
    // Stored as the terrain type plus one, so that 0 can mean unknown terrain: type 0 is kept as
    // 1.
    if (area.terrain != nullptr)
        fn_set_terrain_view(x, y, terrain_at(x, y) + 1);
    // A cell the side already covers gets its terrain view here and nothing more.
    if (side_coverage_at(side, x, y) >= 1)
        return;
    for (a_unit *unit = unit_at(x, y); unit != nullptr; unit = unit->nexthere) {
        if (!alive(unit) || !inside_area(unit->x, unit->y))
            continue;
        // One unit of an always-seen type reveals the whole cell exactly and marks it covered, so
        // the other units here need no chance of their own and the wind view is not set
        // separately.
        if (u_see_always(unit->type)) {
            see_exact(side, x, y);
            if (side->coverage != nullptr)
                side->coverage[cell_index(x, y)] = 1;
            return;
        }
        // Unit views that were read in stand as they are; no further units are added to them by
        // chance.
        if (!side->unit_views_read && probability(already_seen_chance(side, unit)))
            add_unit_view(side, unit);
    }
    if (area.winds != nullptr)
        fn_set_wind_view(x, y, raw_wind_at(x, y));
}

void init_view_cell_and_neighbours(int x, int y)
{
    init_view_cell(x, y);
    for (int dir = 0; dir < NUMDIRS; ++dir) {
        int nx, ny;
        if (point_in_dir(x, y, dir, &nx, &ny))
            init_view_cell(nx, ny);
    }
}

int cells_in_area()
{
    int n = 0;
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y)
            n += in_area(x, y);
    return n;
}

// Whether tmpside knows the terrain of a neighbour of the cell.
bool next_to_known_terrain(int x, int y)
{
    // A side without a terrain view counts as knowing the terrain, so one neighbour within the
    // world is then enough.
    for (int dir = 0; dir < NUMDIRS; ++dir) {
        int nx, ny;
        if (point_in_dir(x, y, dir, &nx, &ny)
            && (tmpside->terrain_view == nullptr
                || tmpside->terrain_view[cell_index(nx, ny)] != 0))
            return true;
    }
    return false;
}

// A cell of a country's fringe: seen, with its neighbours, one time in two.
void country_fringe_cell(int x, int y)
{
    if (!inside_area(x, y) || !next_to_known_terrain(x, y))
        return;
    // The draw gives 0 to 256, of which 128 values are odd, so the chance is 128 in 257. It comes
    // after the tests above, so cells that fail them use up no random number.
    if (xrandom(257) % 2 == 1)
        init_view_cell_and_neighbours(x, y);
}

// What each side sees at start beyond the cells it covers: the
// surroundings of the units of sides it trusts, the people of such sides
// and its own country.
void init_ranged_and_people_views()
{
    // With everything seen, or all terrain seen from the start, init_all_views has already given
    // the sides what this would add.
    if (area.terrain == nullptr || g_see_all() || g_terrain_seen())
        return;
    announce_lengthy_process("Computing ranged and people views");
    int nsides = std::max(1, numtotsides), i = 0;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        tmpside = side;
        for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
            if (!alive(unit) || !in_area(unit->x, unit->y) || !trusted_side(unit->side, side))
                continue;
            // tmpside is set again after see_exact so that the cell functions below work for this
            // side whatever that call left there.
            see_exact(side, unit->x, unit->y);
            tmpside = side;
            int r = u_seen_radius(unit->type);
            // A radius as large as the world is handled by a plain walk over all cells. A negative
            // radius adds nothing beyond the unit's own cell.
            if (r >= area.maxdim) {
                for (int x = 0; x < area.width; ++x)
                    for (int y = 0; y < area.height; ++y)
                        init_view_cell(x, y);
            } else if (r >= 0) {
                apply_to_area(unit->x, unit->y, r, init_view_cell);
            }
        }
        if (area.people_sides != nullptr) {
            for (int x = 0; x < area.width; ++x) {
                for (int y = 0; y < area.height; ++y) {
                    int people = people_side_at(x, y);
                    if (!inside_area(x, y) || people == NOSIDE_CELL)
                        continue;
                    a_side *owner = side_n(people);
                    if (owner == nullptr || !trusted_side(owner, side))
                        continue;
                    see_exact(side, x, y);
                    tmpside = side;
                    for (int dir = 0; dir < NUMDIRS; ++dir) {
                        int nx, ny;
                        if (point_in_dir(x, y, dir, &nx, &ny))
                            init_view_cell(nx, ny);
                    }
                }
            }
        }
        int r = side->country_radius;
        // The inner ring must come first, since a fringe cell is accepted only beside known
        // terrain. With a radius of 5, distances 1 to 4 are viewed outright and distances 3 to 7
        // are tried at random, which gives the country a ragged edge.
        if (r > 0) {
            apply_to_ring(side->startx, side->starty, 1, r - 1, init_view_cell);
            apply_to_ring(side->startx, side->starty, r - 2, r + 2, country_fringe_cell);
        }
        ++i;
        announce_progress(static_cast<int>(int64_t{i} * 100 / nsides));
    }
    finish_lengthy_process();
}

}  // namespace

int already_seen_chance(a_side *side, a_unit *unit)
{
    // Units without a side and units of the independent side are treated alike, and take their
    // chance from a separate table.
    bool independent = unit->side == nullptr || unit->side == indepside;
    int16_t *chances = side == nullptr ? nullptr
                       : independent   ? side->already_seen_independent
                                       : side->already_seen;
    // A side's own entry wins when it is 0 or more, so 0 means not seen at all by chance; a
    // negative entry falls back to the unit type's value.
    if (chances != nullptr && chances[unit->type] >= 0)
        return chances[unit->type];
    return independent ? u_already_seen_indep(unit->type) : u_already_seen(unit->type);
}

void init_all_views()
{
    // Held at 1 while the views are filled in. Both ways out of this function must put it back to
    // 0.
    suppress_see_wakeup = 1;
    int cells = cells_in_area();
    int64_t total = std::max<int64_t>(1, int64_t{numtotsides} * cells);
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        side->see_all = static_cast<int16_t>(g_see_all());
        if (!side->see_all) {
            int existed = init_view(side);
            // Coverage has to be worked out before the cells are viewed, because init_view_cell
            // stops early on covered cells.
            calc_coverage(side);
            tmpside = side;
            if (g_terrain_seen()) {
                for (int x = 0; x < area.width; ++x)
                    for (int y = 0; y < area.height; ++y)
                        init_view_cell(x, y);
            } else if (side->terrain_view != nullptr) {
                // A view that did not exist before is cleared, so the loop below finds no known
                // cell in it. A view that did exist keeps its known cells, and those are brought
                // up to date.
                if (!existed)
                    std::fill_n(side->terrain_view, int{area.width} * area.height, uint8_t{0});
                for (int x = 0; x < area.width; ++x)
                    for (int y = 0; y < area.height; ++y)
                        if (in_area(x, y) && side->terrain_view[cell_index(x, y)] != 0)
                            init_view_cell(x, y);
            }
        }
        // These steps are also taken for a side that sees everything, which has skipped the view
        // set-up above.
        side->may_set_show_all = 0;
        side->show_all = side->see_all;
        calc_start_xy(side);
    }
    if (g_see_all()) {
        suppress_see_wakeup = 0;
        return;
    }
    announce_lengthy_process("Computing current view at each location");
    int64_t count = 0;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        for (int x = 0; x < area.width; ++x) {
            for (int y = 0; y < area.height; ++y) {
                if (!in_area(x, y))
                    continue;
                ++count;
                // Progress is told once per hundred cells. The product is made in 64 bits: with 4
                // sides of 5000 cells the total is 20000, and the count of 5000 gives 25.
                if (count % 100 == 0)
                    announce_progress(static_cast<int>(count * 100 / total));
                see_cell(side, x, y);
            }
        }
    }
    finish_lengthy_process();
    // Comes after the pass over all cells, and uses the views and coverage set up above.
    init_ranged_and_people_views();
    suppress_see_wakeup = 0;
}

int make_initial_materials(int, int)
{
    // tmp_t_array is scratch space with a slot per terrain type; without it or terrain there is
    // nothing to work from.
    if (area.terrain == nullptr || tmp_t_array == nullptr)
        return 0;
    int made = 0;
    for (int m = 0; m < nummtypes; ++m) {
        bool any = false;
        for (int t = 0; t < numttypes; ++t) {
            // The starting amount is capped by what the terrain can store: an initial 50 with
            // storage for 20 gives 20.
            tmp_t_array[t] = std::min(tm_initial(t, m), tm_storage_x(t, m));
            any |= tmp_t_array[t] > 0;
        }
        // A material that no terrain type starts with gets no layer, which saves the memory for
        // it.
        if (!any)
            continue;
        allocate_area_material(m);
        // The allocation may leave the material without a layer; it is then passed over and does
        // not count as made.
        if (!cell_material_defined(m))
            continue;
        for (int x = 0; x < area.width; ++x)
            for (int y = 0; y < area.height; ++y)
                if (in_area(x, y))
                    set_material_at(x, y, m, tmp_t_array[terrain_at(x, y)]);
        made = 1;
    }
    return made;
}

int make_weather(int, int)
{
    // The weather follows the terrain; a world without terrain has none.
    if (area.terrain == nullptr)
        return 1;
    // Clouds that already exist, such as those of a loaded world, are kept. The same holds for
    // winds below.
    if (maxclouds > 0 && area.clouds == nullptr) {
        allocate_area_clouds();
        if (area.clouds != nullptr) {
            for (int x = 0; x < area.width; ++x) {
                for (int y = 0; y < area.height; ++y) {
                    if (!in_area(x, y))
                        continue;
                    int t = terrain_at(x, y);
                    // With a minimum of 2 and a maximum of 5 the range is 3, and the draw of 0 to
                    // 3 gives 2 to 5. If the minimum is not below the maximum, the maximum is used
                    // without a draw.
                    int range = t_clouds_max(t) - t_clouds_min(t);
                    int clouds = t_clouds_max(t);
                    if (range > 0)
                        clouds = t_clouds_min(t) + xrandom(range + 1);
                    set_raw_cloud_at(x, y, clouds);
                }
            }
        }
    }
    if (maxwindforce > 0 && area.winds == nullptr) {
        allocate_area_winds();
        if (area.winds != nullptr) {
            // A mix range above 0 gives the whole world one starting direction, drawn once;
            // otherwise the loop draws a direction per cell.
            bool one_direction = g_wind_mix_range() > 0;
            int dir = one_direction ? xrandom(NUMDIRS) : 0;
            for (int x = 0; x < area.width; ++x) {
                for (int y = 0; y < area.height; ++y) {
                    if (!in_area(x, y))
                        continue;
                    int force = std::clamp(t_wind_force_avg(terrain_at(x, y)), 0, 4095);
                    if (!one_direction)
                        dir = xrandom(NUMDIRS);
                    // Force and direction share one number, with the direction in the low three
                    // bits: force 3 and direction 2 give 26. The clamp to 4095 keeps the result
                    // within 32767.
                    set_raw_wind_at(x, y, force * 8 + dir);
                }
            }
        }
    }
    return 1;
}

int make_random_date(int, int)
{
    const char *date = g_initial_date();
    const char *first = g_initial_date_min();
    const char *last = g_initial_date_max();
    // A date the game already has is left alone, and both bounds are needed for a draw.
    if ((date != nullptr && date[0] != '\0') || first == nullptr || first[0] == '\0'
        || last == nullptr || last[0] == '\0')
        return 0;
    // Set before the draw because absolute_date_string is given a turn number and no starting
    // date, so the first bound has to be in place as the date that turns are counted from.
    set_initial_date(first);
    // Bounds given in reverse count back; the date is then the first bound.
    int n = std::max(turns_between(first, last), 0);
    int r = xrandom(n);
    // Turns are counted from 1, so a draw of 0 gives turn 1, the first bound itself.
    set_initial_date(absolute_date_string(r + 1));
    return 1;
}
