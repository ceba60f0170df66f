// The passes every terrain method ends with: terrain density, adjacent
// terrain effects, the edge ring and levelled liquids.  Cells are visited
// column by column (x outer, y inner) and every chance is drawn in that
// order.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "setup/mkterr.h"
#include "setup/mkterr_state.h"
#include "world/world.h"

namespace {

bool valid_ttype(int t) { return t >= 0 && t < numttypes; }

}  // namespace

void apply_terrain_density()
{
    a_stage_clock clock(terrain_timing.density);
    bool any = false;
    for (int t1 = 0; t1 < numttypes && !any; ++t1)
        for (int t2 = 0; t2 < numttypes && !any; ++t2)
            any = tt_density(t1, t2) > 0;
    if (!any)
        return;
    for (int x = 0; x < area.width; ++x) {
        for (int y = 0; y < area.height; ++y) {
            if (!in_area(x, y))
                continue;
            int t = terrain_at(x, y);
            if (!valid_ttype(t))
                continue;
            for (int k = 0; k < numttypes; ++k) {
                int chance = tt_density(t, k);
                if (chance <= 0)
                    continue;
                if (xrandom(10000) < chance) {
                    set_terrain_at(x, y, k);
                    break;
                }
            }
        }
    }
}

int fix_adjacent_terrain_passes()
{
    a_stage_clock clock(terrain_timing.adjacency);
    // A type has an effect when the first entry of its row that is not
    // negative names a terrain type; a row whose first such entry is no
    // type is reported once and has no effect.
    std::vector<char> flagged(static_cast<size_t>(numttypes), 0);
    bool any = false;
    for (int t = 0; t < numttypes; ++t) {
        for (int n = 0; n < numttypes; ++n) {
            int v = tt_adj_terr_effect(t, n);
            if (v < 0)
                continue;
            if (valid_ttype(v)) {
                flagged[t] = 1;
                any = true;
            } else {
                run_warning("Bad value %d in adjacent-terrain-effect table, ignoring", v);
            }
            break;
        }
    }
    if (!any || area.terrain == nullptr)
        return 0;
    allocate_area_scratch(1);
    if (area.tmp1 == nullptr)
        return 0;
    announce_lengthy_process("Fixing adjacent terrain");
    const int width = area.width;
    // The type a cell takes from its neighbours as they are before the
    // pass, written to tmp1; true when it differs from the cell's own.
    auto look = [&](int x, int y) {
        int t = terrain_at(x, y);
        area.tmp1[cell_index(x, y)] = static_cast<int16_t>(t);
        if (!valid_ttype(t) || !flagged[t])
            return false;
        for (int dir = 0; dir < NUMDIRS; ++dir) {
            int nx, ny;
            if (!point_in_dir(x, y, dir, &nx, &ny) || !valid_ttype(terrain_at(nx, ny)))
                continue;
            int v = tt_adj_terr_effect(t, terrain_at(nx, ny));
            if (valid_ttype(v) && v != t) {
                area.tmp1[cell_index(x, y)] = static_cast<int16_t>(v);
                return true;
            }
        }
        return false;
    };
    std::vector<int> changed, frontier;
    std::vector<char> queued(static_cast<size_t>(width) * area.height, 0);
    int passes = 0;
    for (int pass = 0; pass < area.height; ++pass) {
        ++passes;
        changed.clear();
        if (pass == 0) {
            for (int x = 0; x < width; ++x)
                for (int y = 0; y < area.height; ++y)
                    if (in_area(x, y) && look(x, y))
                        changed.push_back(cell_index(x, y));
        } else {
            for (int i : frontier) {
                queued[i] = 0;
                if (look(i % width, i / width))
                    changed.push_back(i);
            }
        }
        if (changed.empty())
            break;
        // A changed cell and every cell that has it as a neighbour may
        // answer differently in the next pass.
        frontier.clear();
        for (int i : changed) {
            int x = i % width, y = i / width;
            area.terrain[i] = area.tmp1[i];
            if (!queued[i]) {
                queued[i] = 1;
                frontier.push_back(i);
            }
            for (int dir = 0; dir < NUMDIRS; ++dir) {
                int nx, ny;
                if (!point_in_dir(x, y, dir, &nx, &ny))
                    continue;
                int j = cell_index(nx, ny);
                if (!queued[j]) {
                    queued[j] = 1;
                    frontier.push_back(j);
                }
            }
        }
    }
    finish_lengthy_process();
    return passes;
}

void fix_adjacent_terrain() { terrain_timing.adjacency_passes += fix_adjacent_terrain_passes(); }

void smooth_edge_elevation(int x, int y)
{
    if (area.elevations == nullptr)
        return;
    int64_t sum = 0;
    int count = 0;
    for (int dir = 0; dir < NUMDIRS; ++dir) {
        int nx, ny;
        if (interior_point_in_dir(x, y, dir, &nx, &ny)) {
            sum += elev_at(nx, ny);
            ++count;
        }
    }
    if (count == 0)
        return;
    int64_t e = std::clamp<int64_t>(sum / count, minelev, std::max(minelev, maxelev));
    set_elev_at(x, y, static_cast<int>(e));
}

void set_edge_cell(int x, int y, int type)
{
    if (type != -1 && in_area(x, y) && area.terrain != nullptr)
        set_terrain_at(x, y, type);
    if (area.elevations != nullptr)
        smooth_edge_elevation(x, y);
}

bool symbol_number(const char *name, int *value)
{
    a_obj *sym = intern_symbol(name);
    if (!boundp(sym) || !numberp(symbol_value(sym)))
        return false;
    *value = c_number(symbol_value(sym));
    return true;
}

int edge_terrain_type()
{
    const int t = g_edge_terrain();
    return valid_ttype(t) ? t : 0;
}

void set_edge_terrain(int flag)
{
    a_stage_clock clock(terrain_timing.edge);
    const int type = flag ? edge_terrain_type() : -1;
    const int w = area.width, h = area.halfheight;
    if (!area.xwrap) {
        for (int i = 0; i < h; ++i) {
            set_edge_cell(h - i, i, type);
            set_edge_cell(0, h + i, type);
            set_edge_cell(w - 1, i, type);
            set_edge_cell(w - 1 - i, h + i, type);
        }
    }
    for (int x = 0; x < w; ++x) {
        set_edge_cell(x, 0, type);
        set_edge_cell(x, area.height - 1, type);
    }
}

void add_edge_terrain() { set_edge_terrain(1); }

void level_liquid_elevations()
{
    a_stage_clock clock(terrain_timing.liquids);
    if (area.elevations == nullptr || !any_elev_variation || area.terrain == nullptr)
        return;
    std::vector<char> liquid(static_cast<size_t>(numttypes), 0);
    bool any = false;
    for (int t = 0; t < numttypes; ++t)
        any |= (liquid[t] = t_liquid(t) != 0) != 0;
    if (!any)
        return;
    auto is_liquid = [&](int x, int y) {
        int t = terrain_at(x, y);
        return valid_ttype(t) && liquid[t] != 0;
    };
    // Terrain stays as it is while levelling: the liquid cells in the
    // order of the passes, each with the element numbers of its
    // neighbours, none_here where there is none and on_land for a
    // neighbour that is not liquid.
    constexpr int none_here = -1, on_land = -2;
    struct a_liquid_cell {
        int index;
        int around[NUMDIRS];
    };
    std::vector<a_liquid_cell> cells;
    for (int x = 0; x < area.width; ++x) {
        for (int y = 0; y < area.height; ++y) {
            if (!in_area(x, y) || !is_liquid(x, y))
                continue;
            a_liquid_cell cell{cell_index(x, y), {}};
            for (int dir = 0; dir < NUMDIRS; ++dir) {
                int nx, ny;
                if (!point_in_dir(x, y, dir, &nx, &ny))
                    cell.around[dir] = none_here;
                else
                    cell.around[dir] = is_liquid(nx, ny) ? cell_index(nx, ny) : on_land;
            }
            cells.push_back(cell);
        }
    }
    int16_t *elev = area.elevations;
    // One phase: passes over the liquid cells, each cell and its liquid
    // neighbours brought to the level that pick answers (or left alone
    // when it answers false), in place, until a pass changes nothing.
    auto phase = [&](int &passes, auto pick) {
        for (int pass = 0; pass < area.height; ++pass) {
            ++passes;
            bool changed = false;
            for (const a_liquid_cell &cell : cells) {
                int e = elev[cell.index];
                if (!pick(cell, e))
                    continue;
                if (elev[cell.index] != e) {
                    elev[cell.index] = static_cast<int16_t>(e);
                    changed = true;
                }
                for (int j : cell.around) {
                    if (j >= 0 && elev[j] != e) {
                        elev[j] = static_cast<int16_t>(e);
                        changed = true;
                    }
                }
            }
            if (!changed)
                break;
        }
    };
    // Raising: a cell whose neighbours are all liquid takes the highest
    // elevation among them and itself.
    phase(terrain_timing.raising_passes, [&](const a_liquid_cell &cell, int &e) {
        for (int j : cell.around) {
            if (j == on_land)
                return false;
            if (j >= 0)
                e = std::max(e, static_cast<int>(elev[j]));
        }
        return true;
    });
    // Lowering: the lowest among the cell and its liquid neighbours.
    phase(terrain_timing.lowering_passes, [&](const a_liquid_cell &cell, int &e) {
        for (int j : cell.around)
            if (j >= 0)
                e = std::min(e, static_cast<int>(elev[j]));
        return true;
    });
}
