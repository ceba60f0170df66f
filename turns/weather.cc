// The weather of every turn: temperatures, the snow and mud coatings,
// clouds and winds, each step swept over the whole area before the next.
#include "turns/weather.h"

#include <cstring>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "rules/walk.h"
#include "turns/run2.h"
#include "turns/season.h"
#include "world/side.h"
#include "world/world.h"

// Sweeps the area once a turn and rewrites its weather layers in place. run_environment drives the
// other steps: temperatures come first because the coatings read them, then clouds drift on the
// winds as they stood before this turn's changes, and the winds turn and mix last. Smoothing and
// cloud drift, where a cell depends on its neighbours' old values, collect their results in the
// scratch layer tmp1 before storing them, while mix_winds writes as it goes. Results are held to
// the limits of the cell's terrain type. The flag below is worked out once and kept until
// reset_weather.
short any_annual_temp_change = -1;

namespace {

// The largest force a wind of the 16-bit layer holds beside its direction.
constexpr int MAX_STORED_WIND_FORCE = 4095;

// The value held to [lo, hi]; hi wins when the bounds cross.
int64_t bounded(int64_t value, int64_t lo, int64_t hi)
{
    if (value < lo)
        value = lo;
    // Tested second, so the upper limit has the last word: with lo = 5 and hi = 3, a value of 4
    // first rises to 5 and then comes down to 3.
    if (value > hi)
        value = hi;
    return value;
}

// Cells of the area, column by column.
template <typename Fn> void for_area_cells(Fn fn)
{
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y)
            if (in_area(x, y))
                fn(x, y);
}

// Leaves out the outer ring, so each visited cell has all six neighbours in the area. The
// smoothing relies on this: it ignores the result of point_in_dir and divides by a fixed 7.
template <typename Fn> void for_interior_cells(Fn fn)
{
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y)
            if (inside_area(x, y))
                fn(x, y);
}

// The wind of a cell as the layer stores it.
void set_wind(int x, int y, int force, int dir)
{
    // Force and direction share one packed value, so the force must be brought into its range
    // before the two are joined.
    int f = static_cast<int>(bounded(force, 0, MAX_STORED_WIND_FORCE));
    set_raw_wind_at(x, y, force_dir_to_wind(f, dir));
}

bool named(int t, const char *name)
{
    return ttypes[t].name != nullptr && strcmp(ttypes[t].name, name) == 0;
}

void compute_any_annual_temp_change()
{
    a_obj *cycle = area.temperature_year_cycle;
    // Both a year length above zero and a cycle that is a cons are needed. The answer is kept for
    // later turns, so a change to either goes unnoticed until reset_weather.
    any_annual_temp_change =
        (world.year_length > 0 && cycle != nullptr && consp(cycle)) ? 1 : 0;
    if (Debug)
        debug_printf("Any annual temperature change: %d\n", any_annual_temp_change);
}

// ---- Temperatures ----

void run_temperatures()
{
    int64_t floor = g_temp_floor();
    int64_t floor_elev = g_temp_floor_elev();
    for_area_cells([&](int x, int y) {
        int t = terrain_at(x, y);
        int64_t base = any_annual_temp_change == 1 ? key_point_temperature(x, y) : t_temp_avg(t);
        int v = t_temp_variability(t);
        // The draw is shifted by half its range to fall on both sides of the base: with v = 5, a
        // draw of 0 gives -2 and a draw of 4 gives +2.
        if (v > 0) {
            int r = xrandom(v);
            base += r - v / 2;
        }
        if (area.elevations != nullptr && floor_elev != 0) {
            int64_t e = elev_at(x, y);
            // Cooling grows in proportion to height: with a base of 20, a floor of -10 and
            // floor_elev 1000, a cell at 500 loses 30 * 500 / 1000 = 15 and ends at 5.
            if (e < floor_elev)
                base -= (base - floor) * e / floor_elev;
        }
        set_temperature_at(x, y, static_cast<int>(bounded(base, t_temp_min(t), t_temp_max(t))));
    });
    if (g_temp_mod_range() <= 0)
        return;
    // Every average is taken from the values above before any is stored;
    // only the six neighbours take part, whatever the range.
    allocate_area_scratch(1);
    if (area.tmp1 == nullptr)
        return;
    for_interior_cells([](int x, int y) {
        int sum = temperature_at(x, y);
        for (int dir = 0; dir < NUMDIRS; ++dir) {
            int nx, ny;
            point_in_dir(x, y, dir, &nx, &ny);
            sum += temperature_at(nx, ny);
        }
        set_tmp1_at(x, y, sum / 7);
    });
    // The limits are applied again because neighbours of another terrain can pull the average
    // outside what this cell's own terrain allows.
    for_interior_cells([](int x, int y) {
        int t = terrain_at(x, y);
        set_temperature_at(x, y,
                           static_cast<int>(bounded(tmp1_at(x, y), t_temp_min(t), t_temp_max(t))));
    });
}

// ---- Coatings ----

void run_coatings()
{
    // The layers must exist before the sweep, which passes over any coating type whose layer is
    // not defined.
    for (int c = 0; c < numttypes; ++c)
        if (t_subtype(c) == movewalk::SUBTYPE_COATING)
            allocate_area_aux_terrain(c);
    for_area_cells([](int x, int y) {
        int t = terrain_at(x, y);
        int temp = temperature_at(x, y);
        for (int c = 0; c < numttypes; ++c) {
            if (t_subtype(c) != movewalk::SUBTYPE_COATING || !aux_terrain_defined(c))
                continue;
            int depth;
            if (named(c, "snow"))
                depth = temp < 4 ? 1 : 0;
            else if (named(c, "mud"))
                depth = (temp >= 4 && temp <= 9) ? 1 : 0;
            else
                continue;
            if (tt_coat_max(c, t) < depth)
                depth = tt_coat_max(c, t);
            // Applied after the maximum, so the minimum wins: snow at temperature 20 starts at
            // depth 0, but a tt_coat_min of 2 still leaves 2.
            if (tt_coat_min(c, t) > depth)
                depth = tt_coat_min(c, t);
            // The layer keeps 6 bits of depth; a deeper coating would not
            // survive a save.
            depth = static_cast<int>(bounded(depth, 0, 63));
            if (aux_terrain_at(x, y, c) != depth)
                set_aux_terrain_at(x, y, c, depth);
        }
    });
}

// ---- Clouds ----

void run_clouds()
{
    if (area.clouds == nullptr)
        return;
    for_area_cells([](int x, int y) {
        if (!probability(10))
            return;
        int t = terrain_at(x, y);
        int old = raw_cloud_at(x, y);
        int step = xrandom(257) % 2 == 0 ? -1 : 1;
        int now = static_cast<int>(bounded(int64_t{old} + step, t_clouds_min(t), t_clouds_max(t)));
        if (now != old)
            set_raw_cloud_at(x, y, now);
    });
    if (area.winds == nullptr)
        return;
    allocate_area_scratch(1);
    if (area.tmp1 == nullptr)
        return;
    // New densities from the drifted ones; the outer ring keeps its own.
    for_area_cells([](int x, int y) {
        // Works in hundredths, with the cell's own density weighing six and each neighbour blowing
        // towards it weighing one. Own density 3 and one such neighbour at 7 give (1800 + 700) / 7
        // = 357, which rounds to 4. With no such neighbour the division by 6 gives the old density
        // back.
        int64_t sum = int64_t{raw_cloud_at(x, y)} * 600;
        int64_t n = 6;
        for (int k = 0; k < NUMDIRS; ++k) {
            int nx, ny;
            if (!point_in_dir(x, y, k, &nx, &ny))
                continue;
            int wind = raw_wind_at(nx, ny);
            // A neighbour in direction k feeds this cell when its wind blows the opposite way,
            // three directions on: for k = 1 that is direction 4.
            if (wind_force(wind) >= 1 && wind_dir(wind) == (k + 3) % NUMDIRS) {
                sum += int64_t{raw_cloud_at(nx, ny)} * 100;
                ++n;
            }
        }
        int64_t average = sum / n;
        int64_t density = average / 100 + (average % 100 > 50 ? 1 : 0);
        int t = terrain_at(x, y);
        set_tmp1_at(x, y, static_cast<int>(bounded(density, t_clouds_min(t), t_clouds_max(t))));
    });
    for_interior_cells([](int x, int y) { set_raw_cloud_at(x, y, tmp1_at(x, y)); });
}

}  // namespace

// ---- Winds ----

void run_winds()
{
    if (area.winds == nullptr)
        return;
    for_interior_cells([](int x, int y) {
        int t = terrain_at(x, y);
        int wind = raw_wind_at(x, y);
        int dir = wind_dir(wind), force = wind_force(wind);
        bool changed = false;
        if (probability(t_wind_variability(t))) {
            // Adding 5 modulo 6 is one step back without a negative value: direction 0 becomes 5
            // or 1.
            dir = xrandom(257) % 2 == 0 ? (dir + 5) % NUMDIRS : (dir + 1) % NUMDIRS;
            changed = true;
        }
        if (probability(t_wind_force_variability(t))) {
            int step = xrandom(257) % 2 == 0 ? -1 : 1;
            int now = static_cast<int>(
                bounded(int64_t{force} + step, t_wind_force_min(t), t_wind_force_max(t)));
            if (now != force) {
                force = now;
                changed = true;
            }
        }
        if (changed)
            set_wind(x, y, force, dir);
    });
}

void mix_winds()
{
    if (area.winds == nullptr)
        return;
    // A 60 by 30 area gets 1800 / 6 = 300 draws. The same cell may come up twice, and a draw that
    // finds no point is not made up for.
    int64_t times = int64_t{area.width} * area.height / 6;
    for (int64_t i = 0; i < times; ++i) {
        int x = 0, y = 0;
        if (!random_point(&x, &y))
            continue;
        int64_t sx = 0, sy = 0, n = 1;
        auto add = [&](int wind) {
            int dir = wind_dir(wind);
            // A direction the layer cannot mean adds no vector.
            if (dir < NUMDIRS) {
                sx += int64_t{wind_force(wind)} * dirx[dir];
                sy += int64_t{wind_force(wind)} * diry[dir];
            }
        };
        add(raw_wind_at(x, y));
        for (int k = 0; k < NUMDIRS; ++k) {
            int nx, ny;
            if (point_in_dir(x, y, k, &nx, &ny)) {
                add(raw_wind_at(nx, ny));
                ++n;
            }
        }
        int ax = static_cast<int>((sx + n - 1) / n);
        int ay = static_cast<int>((sy + n - 1) / n);
        int dir, force;
        // Opposing or calm winds can cancel out, and a zero vector has no direction to
        // approximate, so one is drawn. The force of 0 may still be raised by the terrain's
        // minimum below.
        if (ax == 0 && ay == 0) {
            dir = xrandom(NUMDIRS);
            force = 0;
        } else {
            dir = approx_dir(ax, ay);
            force = distance(0, 0, ax, ay);
        }
        int t = terrain_at(x, y);
        force = static_cast<int>(bounded(force, t_wind_force_min(t), t_wind_force_max(t)));
        set_wind(x, y, force, dir);
    }
}

// ---- The weather of a turn ----

void run_environment()
{
    bool temperatures = mintemp != maxtemp;
    if (!temperatures && any_wind_variation_in_layer == 0 && any_clouds == 0)
        return;
    if (Debug)
        debug_printf("Running weather\n");
    if (any_annual_temp_change < 0)
        compute_any_annual_temp_change();
    // The key points must be brought to this part of the year before run_temperatures reads them
    // as base values.
    if (any_annual_temp_change == 1)
        update_key_points(curyearpart);
    if (temperatures && area.temperatures != nullptr) {
        run_temperatures();
        if (numcoattypes > 0)
            run_coatings();
    }
    if (any_clouds == 1)
        run_clouds();
    if (any_wind_variation_in_layer == 1) {
        run_winds();
        if (g_wind_mix_range() > 0)
            mix_winds();
    }
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        update_area_display(side);
}

void reset_weather()
{
    any_annual_temp_change = -1;
}
