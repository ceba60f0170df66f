// Rivers: border rivers run down the lowest corners of the land, along cell
// edges; connection rivers run from cell to cell, downhill or by weighted
// random steps.
#include "setup/mkrivers.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "rules/rules.h"
#include "setup/mkterr.h"
#include "world/world.h"

// Scatters rivers over finished terrain, by cell draws against each terrain's river chance.
// make_rivers sums those chances, then hands each matching type without a layer to the border or
// the connection maker, which allocates the layer before any river is traced. Border rivers need
// elevations and follow corner heights from edge to edge; connection rivers step between cell
// centres and also work without elevations. The counters here feed the progress display, and
// river_met_liquid carries state from one laid edge to the next within a single border river.
int64_t river_sources, expected_rivers;
int river_met_liquid;

void reset_rivers()
{
    river_sources = expected_rivers = 0;
    river_met_liquid = 0;
}

namespace {

constexpr int border_subtype = 1;
constexpr int connection_subtype = 2;
// Bounds the walk, since level ground lets a river step back and forth between cells of equal
// height.
constexpr int max_connection_river_steps = 40;

// The number that marks river types in "subtype-x", -1 when unbound.
int river_marker()
{
    int marker = -1;
    return symbol_number("river-x", &marker) ? marker : -1;
}

// A cell's value in the layer of type t is a mask with bit d standing for direction d, so a value
// of 0 means no river at all.
bool has_river(int x, int y, int d, int t) { return (aux_terrain_at(x, y, t) >> d) & 1; }

int terrain_or_zero(int x, int y) { return in_area(x, y) ? terrain_at(x, y) : 0; }

int opposite(int d) { return (d + 3) % NUMDIRS; }

// Counts a source and shows the progress at every fifth.
void count_source()
{
    // Sources can outnumber the expected count, so the percentage may pass 100 and is held to int.
    // With 12 expected, the fifth source shows 500 / 12 = 41.
    ++river_sources;
    if (river_sources % 5 == 0)
        announce_progress(static_cast<int>(std::min<int64_t>(
            river_sources * 100 / std::max<int64_t>(1, expected_rivers), INT_MAX)));
}

// The river of border type t flows on from edge a of (x, y), at most
// maxdim edges, always turning toward the lower of the two corners ahead.
void run_border_river(int x, int y, int a, int t)
{
    for (int step = 0; step < area.maxdim && inside_area(x, y); ++step) {
        // The river stands at corner a, where three edges meet. Besides the one it came by, it can
        // take edge a + 5 of the neighbour toward a + 1, ending at height h, or this cell's edge a
        // + 1, ending at height i. It stops only if both ends are higher than e; level ground
        // passes.
        const int e = edge_elevation(x, y, a);
        int qx, qy;
        point_in_dir(x, y, (a + 1) % NUMDIRS, &qx, &qy);
        const int h = edge_elevation(qx, qy, (a + 5) % NUMDIRS);
        const int i = edge_elevation(x, y, (a + 1) % NUMDIRS);
        if (e < h && e < i) {
            init_warning("river going uphill??");
            return;
        }
        // Equal heights keep the river on its own cell. From a = 0 it turns to edge 5 of the
        // neighbour toward 1 when h is lower, else to edge 1 here.
        if (h < i) {
            x = qx;
            y = qy;
            a = (a + 5) % NUMDIRS;
        } else {
            a = (a + 1) % NUMDIRS;
        }
        if (!inside_area(x, y) || has_river(x, y, a, t))
            return;
        // A forbidden edge is left bare but the walk goes on past it, so a river can have gaps.
        if (river_border_allowed(x, y, a, t))
            lay_river_border(x, y, a, t);
    }
}

void start_border_river(int x, int y, int t)
{
    // Must be cleared for each source, or liquid met by the previous river would stop this one
    // from being laid.
    river_met_liquid = 0;
    count_source();
    int a = 0;
    // Strict comparison, so the lowest-numbered direction wins among equally low corners.
    for (int d = 1; d < NUMDIRS; ++d)
        if (edge_elevation(x, y, d) < edge_elevation(x, y, a))
            a = d;
    if (!river_border_allowed(x, y, a, t))
        return;
    int px, py;
    int ends = 0;
    // Each end of edge a touches two other edges, one of this cell and one of the neighbour
    // across. One end on a river gives a single joining edge; a run starts only when both ends are
    // free.
    if (point_in_dir(x, y, a, &px, &py)) {
        if (has_river(x, y, (a + 5) % NUMDIRS, t) || has_river(px, py, (a + 4) % NUMDIRS, t))
            ++ends;
        if (has_river(x, y, (a + 1) % NUMDIRS, t) || has_river(px, py, (a + 2) % NUMDIRS, t))
            ++ends;
    }
    // Both ends on a river: the edge would join two rivers.
    if (ends == 2)
        return;
    lay_river_border(x, y, a, t);
    if (ends == 0)
        run_border_river(x, y, a, t);
}

void run_connection_river(int x, int y, int t)
{
    int prev = -1;
    for (int step = 0; step < max_connection_river_steps; ++step) {
        const int d = connection_river_step(x, y, prev, t);
        if (d < 0)
            return;
        int nx, ny;
        point_in_dir(x, y, d, &nx, &ny);
        // Read before the piece is laid, so the test sees only rivers that were there already.
        const bool last = aux_terrain_at(nx, ny, t) != 0
                          || (area.elevations == nullptr && t_liquid(terrain_at(nx, ny)));
        // No piece is drawn between two liquid cells, though the walk still moves on.
        if (!(t_liquid(terrain_at(x, y)) && t_liquid(terrain_at(nx, ny))))
            set_connection_at(x, y, d, t, 1);
        x = nx;
        y = ny;
        prev = d;
        if (last || !inside_area(x, y))
            return;
    }
}

}  // namespace

int connection_river_step(int x, int y, int prev, int t)
{
    if (area.elevations != nullptr) {
        // Downhill or level, the later direction winning ties.
        int best = -1, lowest = elev_at(x, y);
        for (int d = 0; d < NUMDIRS; ++d) {
            const int e = elevation_in_dir(x, y, d);
            if (e <= lowest) {
                lowest = e;
                best = d;
            }
        }
        return best;
    }
    int weights[NUMDIRS];
    for (int d = 0; d < NUMDIRS; ++d) {
        int nx, ny;
        if (!point_in_dir(x, y, d, &nx, &ny) || (prev >= 0 && d == opposite(prev)))
            weights[d] = 0;
        else if (t_liquid(terrain_at(nx, ny)))
            weights[d] = 1000;
        else if (aux_terrain_at(nx, ny, t) != 0)
            weights[d] = 10;
        else
            weights[d] = 100;
    }
    // Favours going on roughly straight. With plain land around and prev = 2, direction 2 weighs
    // 500, 1 and 3 weigh 400, 0 and 4 weigh 100, and 5, straight back, stays 0.
    if (prev >= 0) {
        weights[prev] *= 5;
        weights[(prev + 1) % NUMDIRS] *= 4;
        weights[(prev + 5) % NUMDIRS] *= 4;
    }
    return select_by_weight(weights, NUMDIRS);
}

int elevation_in_dir(int x, int y, int d)
{
    int nx, ny;
    if (!point_in_dir(x, y, d, &nx, &ny))
        return 0;
    return elev_at(nx, ny);
}

int edge_elevation(int x, int y, int d)
{
    const int own = in_area(x, y) ? elev_at(x, y) : 0;
    return std::min({own, elevation_in_dir(x, y, d), elevation_in_dir(x, y, (d + 1) % NUMDIRS)});
}

int river_border_allowed(int x, int y, int d, int t)
{
    int nx, ny;
    if (!point_in_dir(x, y, d, &nx, &ny))
        return 0;
    // A negative table entry means no effect between the terrains; zero or more in either cell
    // bars the river.
    return tt_adj_terr_effect(terrain_or_zero(x, y), t) < 0
           && tt_adj_terr_effect(terrain_at(nx, ny), t) < 0;
}

void lay_river_border(int x, int y, int d, int t)
{
    if (river_met_liquid)
        return;
    int nx, ny;
    point_in_dir(x, y, d, &nx, &ny);
    // The edge touching liquid is not laid either, and the flag makes later calls for this river
    // do nothing.
    if (t_liquid(terrain_or_zero(x, y)) || t_liquid(terrain_or_zero(nx, ny))) {
        river_met_liquid = 1;
        return;
    }
    set_border_at(x, y, d, t, 1);
}

void make_border_rivers(int t)
{
    if (area.elevations == nullptr)
        return;
    announce_lengthy_process("Creating rivers (as borders)");
    allocate_area_aux_terrain(t);
    for (int x = 0; x < area.width; ++x)
        for (int y = 1; y <= area.height - 2; ++y)
            if (inside_area(x, y) && xrandom(10000) < t_river_chance(terrain_at(x, y)))
                start_border_river(x, y, t);
    const int sink = type_valued(TERRAIN_KIND, g_river_sink_terrain(), "river-sink-terrain",
                                 nullptr);
    // A unit-free cell with all six edges set (mask 63) becomes the sink terrain. This must
    // precede the clearing below, which removes edges and would break such rings.
    if (sink >= 0) {
        for (int x = 0; x < area.width; ++x)
            for (int y = 1; y <= area.height - 2; ++y)
                if (inside_area(x, y) && unit_at(x, y) == nullptr
                    && aux_terrain_at(x, y, t) == (1 << NUMDIRS) - 1)
                    set_terrain_at(x, y, sink);
    }
    // Strips river edges from liquid cells, including sinks just made if their terrain is liquid.
    for (int x = 0; x < area.width; ++x)
        for (int y = 1; y <= area.height - 2; ++y)
            if (inside_area(x, y) && t_liquid(terrain_at(x, y)))
                for (int d = 0; d < NUMDIRS; ++d)
                    set_border_at(x, y, d, t, 0);
    finish_lengthy_process();
}

void make_connection_rivers(int t)
{
    allocate_area_aux_terrain(t);
    announce_lengthy_process("Creating rivers (as connections)");
    for (int x = 0; x < area.width; ++x) {
        for (int y = 1; y <= area.height - 2; ++y) {
            // Whole percents here, by integer division: 250 counts as 2 and 99 as 0.
            if (!inside_area(x, y) || !probability(t_river_chance(terrain_at(x, y)) / 100))
                continue;
            count_source();
            // Without elevations a source already on a river ends the
            // column's sources.
            if (area.elevations == nullptr && aux_terrain_at(x, y, t) != 0)
                break;
            run_connection_river(x, y, t);
        }
    }
    finish_lengthy_process();
}

int make_rivers(int, int)
{
    if (area.terrain == nullptr)
        return 0;
    int64_t sum = 0;
    // The sum of chances doubles as a test for any possible source and as the expected number:
    // 3000 cells of chance 50 give 150000 / 10000 = 15.
    for (int x = 0; x < area.width; ++x)
        for (int y = 1; y <= area.height - 2; ++y)
            if (inside_area(x, y))
                sum += t_river_chance(terrain_at(x, y));
    if (sum <= 0)
        return 0;
    river_sources = 0;
    expected_rivers = std::max<int64_t>(1, sum / 10000);
    const int marker = river_marker();
    for (int t = 0; t < numttypes; ++t) {
        // A type that already has a layer is left as it is.
        if (t_subtype_x(t) != marker || aux_terrain_defined(t))
            continue;
        if (t_subtype(t) == border_subtype)
            make_border_rivers(t);
        else if (t_subtype(t) == connection_subtype)
            make_connection_rivers(t);
    }
    return 1;
}
