// Supply distribution: the class tables built once per game, the spread of
// a supply potential over the area, the collection of supply zones and the
// balancing of stocks within each zone.
//
// The tables (in-thresholds, importance sums and the material records
// grouped into classes) are built on first use and kept until
// reset_supply.  A pass works on two layers of the area's size kept here:
// one holds the potential of each cell, the other the interdiction (-1
// until computed).  Between passes every potential is 0 and every
// interdiction -1: a pass writes only the cells its spread reaches, lists
// them, and puts back those it left otherwise, so that its cost follows
// the cells reached and not the area.  The priority queue of the spread,
// the lists of cells and the unit list of a zone are vectors kept between
// passes so that their room is reused.
//
// Every walk is iterative: a zone may hold tens of thousands of cells and a
// transport may carry a long chain of occupants, and the order in which
// cells and units are met is the order the shuffle's draws depend on.  All
// totals, products and sort keys are 64-bit; the stored potential and
// interdiction are capped at the largest 16-bit value.
#include "rules/supply.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <vector>

#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

constexpr int32_t MAX_POTENTIAL = 32767;
// Flow of a unit that got all it wanted, and connectedness at full
// capacity, both weighted by importance.
constexpr int64_t FULL_FLOW = 16384;
constexpr int64_t FULL_CONNECTEDNESS = 25600;

// One material of a class, with the totals of the zone being balanced.
struct a_supply_record {
    int32_t material;
    int64_t supply;
    int64_t demand;
    int64_t weighted_demand;
    int32_t prev_in_class;   // earlier material of the same class, -1 = none
    int32_t prev_class;      // last record of the previous class, -1 = none
};

// A queued cell of the spread.
struct a_heap_entry {
    int32_t potential;
    int32_t x, y;
};

// A unit of the zone being balanced.  key and value change meaning by step:
// potential, weight, remainder; potential, flow per unit received.
struct a_zone_entry {
    int64_t potential; // of the unit's cell
    int64_t key;
    int64_t value;
    int64_t demand;    // what the unit wanted of the material being balanced
    int64_t received;  // what it got so far in this balancing
    a_unit *unit;
};

// What unit_supply_status reports for one unit and material.
struct a_supply_status {
    int64_t supply;
    int64_t demand;
    int64_t weight;
    int64_t weighted_demand;
};

struct a_survey_frame {
    a_unit *unit;
    a_unit *next_occupant;
};

struct a_zone_frame {
    int32_t x, y;
    int32_t next_dir;
};

// The tables built once.
bool supply_built = false;
int32_t num_supply_classes = 0;
int32_t supply_head = -1;
std::vector<a_supply_record> supply_records;
std::vector<int16_t> in_thresholds;      // unit type by material
std::vector<int32_t> importance_sums;    // per unit type

// The layers of a pass, clean between passes (see above), and the cells a
// pass gave a potential or an interdiction.
std::vector<int16_t> potential_layer;
std::vector<int16_t> interdiction_layer;
std::vector<int32_t> reached_cells;
std::vector<int32_t> interdicted_cells;
// Passes clear and scan the whole area.
bool whole_area_passes = false;

// Buffers of one pass, kept for their room.
std::vector<a_heap_entry> supply_heap;
std::vector<a_zone_entry> zone_units;
std::vector<a_survey_frame> survey_stack;
std::vector<a_zone_frame> zone_stack;

// What the passes since the last reset did.
a_supply_counts counts = {0, 0, 0};

// The side whose supply is being run.
a_side *supply_side = nullptr;

int clamp_int(int64_t v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

int16_t to_layer_value(int64_t v)
{
    return static_cast<int16_t>(std::min<int64_t>(v, MAX_POTENTIAL));
}

int in_threshold(int u, int m)
{
    return in_thresholds[static_cast<size_t>(u) * nummtypes + m];
}

// The walks below visit only area cells with x already reduced, so they
// index the layers directly.
inline int raw_index(int x, int y) { return x + y * area.width; }
inline int16_t &potential_at(int x, int y) { return potential_layer[raw_index(x, y)]; }
inline int16_t &interdiction_at(int x, int y) { return interdiction_layer[raw_index(x, y)]; }
inline a_unit *stack_at(int x, int y) { return area.units[raw_index(x, y)]; }
inline int terrain_of(int x, int y) { return area.terrain[raw_index(x, y)]; }

// The neighbour toward dir of an area cell, as point_in_dir gives it.
inline bool neighbour(int x, int y, int dir, int *nx, int *ny)
{
    int ax = x + dirx[dir];
    if (area.xwrap) {
        if (ax < 0)
            ax += area.width;
        else if (ax >= area.width)
            ax -= area.width;
    }
    *nx = ax;
    *ny = y + diry[dir];
    return in_area(ax, *ny);
}

void init_supply_system()
{
    if (supply_built)
        return;
    supply_built = true;
    if (Debug)
        debug_printf("Initializing the supply system.\n");
    supply_records.clear();
    supply_head = -1;
    num_supply_classes = 0;
    if (nummtypes <= 0)
        return;
    in_thresholds.assign(static_cast<size_t>(numutypes) * nummtypes, 0);
    importance_sums.assign(numutypes, 0);
    for (int u = 0; u < numutypes; ++u) {
        for (int m = 0; m < nummtypes; ++m) {
            int h = std::min(um_supply_in_threshold(u, m), um_storage_x(u, m));
            in_thresholds[static_cast<size_t>(u) * nummtypes + m] = static_cast<int16_t>(h);
            importance_sums[u] += um_supply_importance(u, m);
        }
    }
    std::vector<bool> placed(nummtypes, false);
    auto supplied = [](int m) {
        for (int u = 0; u < numutypes; ++u)
            if (um_supply_potential(u, m) > 0)
                return true;
        return false;
    };
    auto same_tables = [](int i, int k) {
        for (int u = 0; u < numutypes; ++u) {
            if (um_supply_potential(u, i) != um_supply_potential(u, k)
                || um_supply_interdiction_at_for_material(u, i)
                       != um_supply_interdiction_at_for_material(u, k)
                || um_supply_interdiction_adjacent_for_material(u, i)
                       != um_supply_interdiction_adjacent_for_material(u, k))
                return false;
        }
        for (int t = 0; t < numttypes; ++t) {
            if (tm_supply_deterioration(t, i) != tm_supply_deterioration(t, k)
                || tm_supply_enemy_interdiction(t, i) != tm_supply_enemy_interdiction(t, k)
                || tm_supply_neutral_interdiction(t, i) != tm_supply_neutral_interdiction(t, k))
                return false;
        }
        return true;
    };
    for (int i = 0; i < nummtypes; ++i) {
        if (placed[i])
            continue;
        if (Debug)
            debug_printf("Analyzing material %d.\n", i);
        if (!supplied(i)) {
            if (Debug)
                debug_printf("Supply system not needed with this material.\n");
            continue;
        }
        placed[i] = true;
        supply_records.push_back({i, 0, 0, 0, -1, supply_head});
        int last = static_cast<int>(supply_records.size()) - 1;
        ++num_supply_classes;
        if (Debug)
            debug_printf("New equivalence class established.\n");
        for (int k = i + 1; k < nummtypes; ++k) {
            if (placed[k] || !same_tables(i, k))
                continue;
            placed[k] = true;
            supply_records.push_back({k, 0, 0, 0, last, supply_head});
            last = static_cast<int>(supply_records.size()) - 1;
            if (Debug)
                debug_printf("Material %d added to the class.\n", k);
        }
        supply_head = last;
    }
    size_t bytes = in_thresholds.size() * sizeof(int16_t)
                   + supply_records.size() * sizeof(a_supply_record)
                   + importance_sums.size() * sizeof(int32_t);
    if (Debug)
        debug_printf("Initialization complete. Memory allocated = %d bytes\n",
                     clamp_int(static_cast<int64_t>(bytes)));
    if (num_supply_classes > 0) {
        supply_heap.reserve(128);
        zone_units.reserve(128);
    }
}

// Capacity, figures and the four amounts of one unit for material m at
// potential p.  With figures the unit's connectedness and (for a unit that
// wants nothing now) its flow grow by the material's importance share.
// Answers whether the unit takes part: it gives something or wants some.
bool unit_supply_status(a_unit *unit, int m, int64_t p, bool figures, a_supply_status *st)
{
    int t = unit->type;
    int64_t s = unit->supply[m];
    int32_t impsum = importance_sums[t];
    int64_t c = 100;
    int64_t threshold = um_supply_capacity_threshold(t, m);
    if (p < threshold)
        c = (um_supply_capacity_deterioration(t, m) * (threshold - p) + p * 100) / threshold;
    int64_t share = impsum != 0 ? int64_t{um_supply_importance(t, m)} * FULL_FLOW / impsum : 0;
    if (figures && impsum != 0)
        unit->supply_connectedness = static_cast<int16_t>(
            unit->supply_connectedness
            + int64_t{um_supply_importance(t, m)} * c * 256 / impsum);
    // What the unit gives.
    int64_t out = um_supply_out_threshold(t, m);
    st->supply = 0;
    if (out >= 0 && out < s) {
        st->supply = s - out;
        int out_max = um_supply_out_max(t, m);
        if (out_max != -1)
            st->supply = std::min(st->supply, c * out_max / 100);
    }
    // What it wants.
    int64_t h = in_threshold(t, m);
    st->demand = st->weight = st->weighted_demand = 0;
    if (h > 0 && s < h) {
        st->demand = h - s;
        int in_max = um_supply_in_max(t, m);
        if (in_max != -1)
            st->demand = std::min(st->demand, c * in_max / 100);
        if (st->demand <= 0) {
            st->demand = 0;
            if (figures && impsum != 0)
                unit->supply_flow = static_cast<int16_t>(unit->supply_flow + share);
        } else {
            int64_t in_weight = um_supply_in_weight(t, m);
            int64_t starve_weight = um_supply_starve_weight(t, m);
            if (in_weight == starve_weight)
                st->weight = in_weight;
            else
                st->weight = (starve_weight * (h - s) + s * in_weight) / h;
            st->weighted_demand = st->demand * st->weight;
        }
    } else if (h > 0 && figures && impsum != 0) {
        unit->supply_flow = static_cast<int16_t>(unit->supply_flow + share);
    }
    return st->supply > 0 || st->demand > 0;
}

// The importance share of material m in a unit's flow figure.
int64_t importance_share(a_unit *unit, int m)
{
    int32_t impsum = importance_sums[unit->type];
    return impsum != 0 ? int64_t{um_supply_importance(unit->type, m)} * FULL_FLOW / impsum : 0;
}

void seed_supply_potential(a_unit *unit, int m)
{
    int u = unit->type;
    int64_t p = um_supply_potential(u, m);
    if (p == 0)
        return;
    int ux = wrapx(unit->x), uy = unit->y;
    int t = terrain_of(ux, uy);
    int64_t modified;
    if (unit->transport != nullptr)
        modified = p * ut_supply_potential_terrain_effect(u, t)
                   * uu_occupant_supply_potential(u, unit->transport->type) / 10000;
    else
        modified = p * ut_supply_potential_terrain_effect(u, t) / 100;
    if (Debug)
        debug_printf("Potential %d, modified to %d, found in a unit of type %d at (%d, %d).\n",
                     clamp_int(p), clamp_int(modified), u, unit->x, unit->y);
    int16_t stored = to_layer_value(modified);
    int16_t &here = potential_at(ux, uy);
    if (here >= stored)
        return;
    here = stored;
    reached_cells.push_back(raw_index(ux, uy));
    supply_heap.push_back({stored, ux, uy});
    std::push_heap(supply_heap.begin(), supply_heap.end(),
                   [](const a_heap_entry &a, const a_heap_entry &b) {
                       return a.potential < b.potential;
                   });
}

// The interdiction of cell (x, y) against the side's supply of m.
int64_t cell_interdiction(int x, int y, int m)
{
    a_side *side = supply_side;
    int t = terrain_of(x, y);
    int64_t total = 0;
    if (area.control_sides != nullptr) {
        int controller = control_side_at(x, y);
        if (controller != side_number(side)) {
            if (controller == NOSIDE_CELL)
                total += tm_supply_neutral_interdiction(t, m);
            else if (!trusted_side(side, side_n(controller)))
                total += tm_supply_enemy_interdiction(t, m);
        }
    }
    for (a_unit *unit = stack_at(x, y); unit != nullptr; unit = unit->nexthere) {
        if (!trusted_side(side, unit->side))
            total += int64_t{um_supply_interdiction_at_for_material(unit->type, m)}
                     * ut_supply_interdiction_at(unit->type, t) / 100;
    }
    for (int dir = 0; dir < NUMDIRS; ++dir) {
        int ax, ay;
        if (!neighbour(x, y, dir, &ax, &ay))
            continue;
        for (a_unit *unit = stack_at(ax, ay); unit != nullptr; unit = unit->nexthere) {
            if (!trusted_side(side, unit->side))
                total += int64_t{um_supply_interdiction_adjacent_for_material(unit->type, m)}
                         * ut_supply_interdiction_adjacent(unit->type, t) / 100;
        }
    }
    return total;
}

// Potential lost moving from (x, y) toward dir into a cell of terrain nt.
int64_t spread_loss(int x, int y, int dir, int nt, int m)
{
    int64_t loss = tm_supply_deterioration(nt, m);
    if (first_bord_type >= 0) {
        for (int b = first_bord_type; b >= 0; b = next_bord_type[b]) {
            if (aux_terrain_defined(b) && (area.aux_terrain[b][raw_index(x, y)] & (1 << dir)))
                loss += tm_supply_deterioration(b, m);
        }
    }
    if (first_conn_type >= 0) {
        for (int c = first_conn_type; c >= 0; c = next_conn_type[c]) {
            if (aux_terrain_defined(c) && (area.aux_terrain[c][raw_index(x, y)] & (1 << dir)))
                loss = std::min<int64_t>(loss, tm_supply_deterioration(c, m));
        }
    }
    return loss;
}

void expand_supply_zones(int m)
{
    auto lower = [](const a_heap_entry &a, const a_heap_entry &b) {
        return a.potential < b.potential;
    };
    while (!supply_heap.empty()) {
        std::pop_heap(supply_heap.begin(), supply_heap.end(), lower);
        a_heap_entry top = supply_heap.back();
        supply_heap.pop_back();
        int64_t p = top.potential;
        if (Debug)
            debug_printf("Potential %d at (%d, %d).\n", top.potential, top.x, top.y);
        if (potential_at(top.x, top.y) > p)
            continue;
        for (int dir = 0; dir < NUMDIRS; ++dir) {
            int nx, ny;
            if (!neighbour(top.x, top.y, dir, &nx, &ny))
                continue;
            int16_t &known = interdiction_at(nx, ny);
            if (known < 0) {
                known = to_layer_value(cell_interdiction(nx, ny, m));
                interdicted_cells.push_back(raw_index(nx, ny));
            }
            int64_t q = potential_at(nx, ny);
            int64_t d = p - known;
            if (q >= d)
                continue;
            int64_t loss = spread_loss(top.x, top.y, dir, terrain_of(nx, ny), m);
            if (q < d - loss) {
                int16_t v = static_cast<int16_t>(d - loss);
                potential_at(nx, ny) = v;
                reached_cells.push_back(raw_index(nx, ny));
                supply_heap.push_back({v, nx, ny});
                std::push_heap(supply_heap.begin(), supply_heap.end(), lower);
            }
        }
    }
}

// Surveys a unit standing in a zone cell: its occupants first, whatever
// their side, in occupant order and depth first, then the unit itself.
void survey_zone_unit(a_unit *root, int record, int64_t p)
{
    survey_stack.clear();
    survey_stack.push_back({root, root->occupant});
    while (!survey_stack.empty()) {
        a_survey_frame &frame = survey_stack.back();
        if (frame.next_occupant != nullptr) {
            a_unit *occ = frame.next_occupant;
            frame.next_occupant = occ->nexthere;
            survey_stack.push_back({occ, occ->occupant});
            continue;
        }
        a_unit *unit = frame.unit;
        survey_stack.pop_back();
        if (Debug)
            debug_printf("Processing supply for a unit of type %d at (%d, %d) with potential %d;\n",
                         unit->type, unit->x, unit->y, clamp_int(p));
        bool took_part = false;
        for (int r = record; r >= 0; r = supply_records[r].prev_in_class) {
            a_supply_record &rec = supply_records[r];
            a_supply_status st;
            if (!unit_supply_status(unit, rec.material, p, true, &st))
                continue;
            took_part = true;
            if (Debug)
                debug_printf("Material %d status: supply=%d, demand=%d, weighted demand=%d.\n",
                             rec.material, clamp_int(st.supply), clamp_int(st.demand),
                             clamp_int(st.weighted_demand));
            rec.supply += st.supply;
            rec.demand += st.demand;
            rec.weighted_demand += st.weighted_demand;
        }
        if (took_part)
            zone_units.push_back({p, p, 0, 0, 0, unit});
    }
}

// Takes up the zone that starts at (x, y): each of its cells, depth first
// in direction order, has its potential cleared and the side's units
// standing in it surveyed.
void collect_supply_zone(int x, int y, int record)
{
    auto visit = [record](int cx, int cy) {
        int16_t &here = potential_at(cx, cy);
        int64_t p = here;
        here = 0;
        ++counts.cells;
        for (a_unit *unit = stack_at(cx, cy); unit != nullptr; unit = unit->nexthere) {
            if (unit->side == supply_side)
                survey_zone_unit(unit, record, p);
        }
        zone_stack.push_back({cx, cy, 0});
    };
    zone_stack.clear();
    visit(x, y);
    while (!zone_stack.empty()) {
        a_zone_frame &frame = zone_stack.back();
        if (frame.next_dir >= NUMDIRS) {
            zone_stack.pop_back();
            continue;
        }
        int dir = frame.next_dir++;
        int nx, ny;
        if (neighbour(frame.x, frame.y, dir, &nx, &ny) && potential_at(nx, ny) != 0)
            visit(nx, ny);
    }
}

bool larger_key(const a_zone_entry &a, const a_zone_entry &b) { return a.key > b.key; }

void shuffle_zone_units()
{
    int n = static_cast<int>(zone_units.size());
    for (int i = 0; i < n; ++i) {
        int j = i + xrandom(n - i);
        std::swap(zone_units[i], zone_units[j]);
    }
}

void give_to(a_zone_entry &entry, int m, int64_t amount)
{
    a_unit *unit = entry.unit;
    unit->supply[m] = static_cast<int16_t>(unit->supply[m] + amount);
    entry.received += amount;
}

// S below D: everyone gives all it can, and receives in proportion to its
// weighted demand.  A unit whose share reaches its demand gets just that,
// and the rest of the zone shares what is then left.
void balance_shortage(int m, int64_t total_supply, int64_t total_weighted)
{
    for (a_zone_entry &entry : zone_units) {
        a_supply_status st;
        unit_supply_status(entry.unit, m, entry.key, false, &st);
        entry.value = entry.key;
        entry.key = st.weight;
        entry.demand = 0;
        entry.received = 0;
    }
    std::stable_sort(zone_units.begin(), zone_units.end(), larger_key);
    int64_t left = total_supply;
    int64_t s_rest = total_supply, w_rest = total_weighted;
    for (a_zone_entry &entry : zone_units) {
        a_unit *unit = entry.unit;
        a_supply_status st;
        unit_supply_status(unit, m, entry.value, false, &st);
        if (st.supply > 0) {
            unit->supply[m] = static_cast<int16_t>(unit->supply[m] - st.supply);
            if (Debug)
                debug_printf("Took %d of material %d from (%d, %d).\n", clamp_int(st.supply), m,
                             unit->x, unit->y);
        }
        entry.demand = st.demand;
        int64_t share = importance_share(unit, m);
        if (st.weighted_demand <= 0) {
            entry.key = 0;
            entry.value = st.demand > 0 ? share / st.demand : 0;
            continue;
        }
        assert(w_rest > 0);
        int64_t g = st.weighted_demand * s_rest / w_rest;
        if (g < st.demand) {
            entry.value = share;
            unit->supply_flow = static_cast<int16_t>(unit->supply_flow + share * g / st.demand);
            entry.value /= st.demand;
            give_to(entry, m, g);
            entry.key = st.weighted_demand * s_rest % w_rest;
            left -= g;
            if (Debug)
                debug_printf("Gave %d of material %d to (%d, %d); %d of weighted demand left.\n",
                             clamp_int(g), m, unit->x, unit->y, clamp_int(w_rest));
        } else {
            give_to(entry, m, st.demand);
            unit->supply_flow = static_cast<int16_t>(unit->supply_flow + share);
            entry.key = 0;
            entry.value = 0;
            left -= st.demand;
            s_rest -= st.demand;
            w_rest -= st.weighted_demand;
            if (Debug)
                debug_printf("Gave %d of material %d to (%d, %d); %d of weighted demand left.\n",
                             clamp_int(st.demand), m, unit->x, unit->y, clamp_int(w_rest));
        }
    }
    if (left <= 0)
        return;
    std::stable_sort(zone_units.begin(), zone_units.end(), larger_key);
    // One more to each of the largest remainders, and what may still be
    // left to those below their demand in list order.
    for (int pass = 0; pass < 2 && left > 0; ++pass) {
        for (a_zone_entry &entry : zone_units) {
            if (left <= 0)
                break;
            int64_t room = entry.demand - entry.received;
            if (room <= 0)
                continue;
            int64_t amount = pass == 0 ? 1 : std::min(room, left);
            a_unit *unit = entry.unit;
            give_to(entry, m, amount);
            left -= amount;
            if (importance_sums[unit->type] != 0)
                unit->supply_flow = static_cast<int16_t>(unit->supply_flow + entry.value * amount);
            if (Debug)
                debug_printf("Distributed surplus to %d at (%d, %d).\n", unit->type, unit->x,
                             unit->y);
        }
    }
}

// S at least D: everyone receives all it wants and gives in proportion to
// its supply.
void balance_surplus(int m, int64_t total_supply, int64_t total_demand)
{
    int64_t left = total_demand;
    for (a_zone_entry &entry : zone_units) {
        a_unit *unit = entry.unit;
        a_supply_status st;
        unit_supply_status(unit, m, entry.key, false, &st);
        if (st.demand > 0) {
            unit->supply[m] = static_cast<int16_t>(unit->supply[m] + st.demand);
            // A unit without demand had its share counted in the survey.
            unit->supply_flow = static_cast<int16_t>(unit->supply_flow + importance_share(unit, m));
            if (Debug)
                debug_printf("Gave %d of material %d to (%d, %d).\n", clamp_int(st.demand), m,
                             unit->x, unit->y);
        }
        if (st.supply <= 0) {
            entry.key = 0;
            continue;
        }
        int64_t t = st.supply * total_demand / total_supply;
        entry.key = st.supply * total_demand % total_supply;
        unit->supply[m] = static_cast<int16_t>(unit->supply[m] - t);
        if (Debug)
            debug_printf("Took %d of material %d from (%d, %d).\n", clamp_int(t), m, unit->x,
                         unit->y);
        left -= t;
    }
    if (left <= 0)
        return;
    std::stable_sort(zone_units.begin(), zone_units.end(), larger_key);
    for (a_zone_entry &entry : zone_units) {
        if (left <= 0 || entry.key <= 0)
            break;
        a_unit *unit = entry.unit;
        unit->supply[m] = static_cast<int16_t>(unit->supply[m] - 1);
        --left;
        if (Debug)
            debug_printf("Took remainder from %d at (%d, %d) with %d.\n", unit->type, unit->x,
                         unit->y, clamp_int(entry.key));
    }
}

void balance_material(a_supply_record &rec)
{
    int m = rec.material;
    if (Debug)
        debug_printf("Net balance for material %d: supply=%d, demand=%d, weighted demand=%d.\n", m,
                     clamp_int(rec.supply), clamp_int(rec.demand),
                     clamp_int(rec.weighted_demand));
    // Each material starts again from the potentials: an earlier one left
    // weights and remainders in the keys.
    for (a_zone_entry &entry : zone_units)
        entry.key = entry.potential;
    shuffle_zone_units();
    counts.entries += static_cast<int64_t>(zone_units.size());
    if (rec.supply == 0 || rec.demand == 0)
        return;
    if (Debug)
        debug_printf("There's a total of %d units in this supply zone.\n",
                     static_cast<int>(zone_units.size()));
    if (rec.supply < rec.demand)
        balance_shortage(m, rec.supply, rec.weighted_demand);
    else
        balance_surplus(m, rec.supply, rec.demand);
}

void run_supply_class(int record)
{
    int m0 = supply_records[record].material;
    supply_heap.clear();
    if (Debug) {
        debug_printf("Processing material class related to material %d.\n", m0);
        debug_printf("Initializing scratch layers.\n");
    }
    const size_t cells = static_cast<size_t>(area.width) * static_cast<size_t>(area.height);
    if (potential_layer.size() != cells) {
        potential_layer.assign(cells, 0);
        interdiction_layer.assign(cells, -1);
    }
    if (whole_area_passes) {
        std::fill(potential_layer.begin(), potential_layer.end(), int16_t{0});
        std::fill(interdiction_layer.begin(), interdiction_layer.end(), int16_t{-1});
    }
    reached_cells.clear();
    interdicted_cells.clear();
    if (Debug)
        debug_printf("Looking for applicable units.\n");
    a_side *side = supply_side;
    for (a_unit *unit = side->unithead->next; unit != side->unithead; unit = unit->next) {
        if (alive(unit) && in_area(unit->x, unit->y))
            seed_supply_potential(unit, m0);
    }
    if (Debug)
        debug_printf("Now expanding supply zones.\n\n");
    expand_supply_zones(m0);
    if (Debug)
        debug_printf("Complete. Establishing supply zones:\n");
    // The zones, from the cells reached column by column and down each
    // column: the order of a scan of the whole area, which is what a pass
    // that reached a large part of the area does.  Collecting a zone clears
    // the potential of its cells, so after the last zone every potential is
    // 0 again.
    auto take_zone = [record](int x, int y) {
        if (potential_at(x, y) == 0)
            return;
        if (Debug)
            debug_printf("Supply zone found at (%d, %d). Processing:\n", x, y);
        for (int r = record; r >= 0; r = supply_records[r].prev_in_class) {
            supply_records[r].supply = 0;
            supply_records[r].demand = 0;
            supply_records[r].weighted_demand = 0;
        }
        zone_units.clear();
        ++counts.zones;
        collect_supply_zone(x, y, record);
        for (int r = record; r >= 0; r = supply_records[r].prev_in_class)
            balance_material(supply_records[r]);
    };
    if (whole_area_passes || reached_cells.size() > cells / 8) {
        for (int x = 0; x < area.width; ++x)
            for (int y = 0; y < area.height; ++y)
                if (in_area(x, y))
                    take_zone(x, y);
    } else {
        const int32_t width = area.width;
        std::sort(reached_cells.begin(), reached_cells.end(), [width](int32_t a, int32_t b) {
            const int32_t ax = a % width, bx = b % width;
            return ax != bx ? ax < bx : a < b;
        });
        for (int32_t index : reached_cells)
            take_zone(index % width, index / width);
    }
    for (int32_t index : interdicted_cells)
        interdiction_layer[static_cast<size_t>(index)] = -1;
    if (Debug)
        debug_printf("Finished processing this supply class.\n");
}

void run_supply_for_side(a_side *side)
{
    init_supply_system();
    if (num_supply_classes <= 0 || side->unithead == nullptr)
        return;
    for (a_unit *unit = side->unithead->next; unit != side->unithead; unit = unit->next) {
        if (unit->type < 0 || unit->type >= numutypes)
            continue;
        if (importance_sums[unit->type] != 0) {
            unit->supply_flow = 0;
            unit->supply_connectedness = 0;
        } else {
            unit->supply_flow = static_cast<int16_t>(FULL_FLOW);
            unit->supply_connectedness = static_cast<int16_t>(FULL_CONNECTEDNESS);
        }
    }
    if (Debug)
        debug_printf("Running supply for side %d.\n", side_number(side));
    supply_side = side;
    for (int r = supply_head; r >= 0; r = supply_records[r].prev_class)
        run_supply_class(r);
    supply_side = nullptr;
}

}  // namespace

void run_supply()
{
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        run_supply_for_side(side);
}

void set_supply_whole_area_passes(bool on) { whole_area_passes = on; }

const a_supply_counts &supply_counts()
{
    return counts;
}

int supply_system_in_use()
{
    init_supply_system();
    return num_supply_classes > 0;
}

void reset_supply()
{
    supply_built = false;
    num_supply_classes = 0;
    supply_head = -1;
    std::vector<a_supply_record>().swap(supply_records);
    std::vector<int16_t>().swap(in_thresholds);
    std::vector<int32_t>().swap(importance_sums);
    std::vector<a_heap_entry>().swap(supply_heap);
    std::vector<a_zone_entry>().swap(zone_units);
    std::vector<a_survey_frame>().swap(survey_stack);
    std::vector<a_zone_frame>().swap(zone_stack);
    std::vector<int16_t>().swap(potential_layer);
    std::vector<int16_t>().swap(interdiction_layer);
    std::vector<int32_t>().swap(reached_cells);
    std::vector<int32_t>().swap(interdicted_cells);
    whole_area_passes = false;
    supply_side = nullptr;
    counts = {0, 0, 0};
}
