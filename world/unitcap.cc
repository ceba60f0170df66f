// What a unit or a unit type can do: develop, tool up, create, build,
// extract and load materials, disband, produce; which unfinished unit a
// builder should work on; whether a unit may build a type at a cell, with
// the notices that tell its player why not; and how far a type can operate
// on its stored supplies.
//
// Everything here only reads the type tables, the area, the units and the
// sides' build vectors; only the operating ranges keep what they worked out
// from the type tables, until those may have changed.  A side without a
// build (develop) vector may build (develop) every type.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "rules/rules.h"
#include "text/nlang.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

const char *const pick_new_site = "Please pick a new site (or Escape to cancel).";

// Some t for which the table entry (u, t) passes the test.
template <typename Test>
bool some_type(Test test)
{
    for (int t = 0; t < numutypes; ++t) {
        if (test(t))
            return true;
    }
    return false;
}

// The next unit of a cell walk that takes in occupants: its first occupant,
// else its next in the same list, else the next of the nearest of its
// three nearest carriers that has one.
const a_unit *next_in_cell_walk(const a_unit *unit)
{
    if (unit->occupant != nullptr)
        return unit->occupant;
    if (unit->nexthere != nullptr)
        return unit->nexthere;
    const a_unit *carrier = unit->transport;
    for (int level = 0; level < 3 && carrier != nullptr; ++level) {
        if (carrier->nexthere != nullptr)
            return carrier->nexthere;
        carrier = carrier->transport;
    }
    return nullptr;
}

// The seen-cell test of extraction and loading: a unit of a side with a
// terrain view may only use a cell seen at some time.
bool cell_usable_by(const a_unit *unit, int x, int y)
{
    const a_side *side = unit->side;
    if (side == nullptr || side->terrain_view == nullptr)
        return true;
    if (!in_area(x, y))
        return false;
    return side->terrain_view[cell_index(x, y)] != 0;
}

bool incomplete_unit(const a_unit *unit) { return unit->cp < u_cp(unit->type); }

// Whether some unit of the side that can work on the candidate's type
// already has it as the unit named by its current build task.
bool claimed_by_build_task(const a_side *side, const a_unit *candidate)
{
    if (side == nullptr || side->unithead == nullptr)
        return false;
    const a_unit *head = side->unithead;
    for (const a_unit *unit = head->next; unit != nullptr && unit != head; unit = unit->next) {
        if (uu_acp_to_build(unit->type, candidate->type) <= 0)
            continue;
        if (unit->plan == nullptr || unit->plan->tasks == nullptr)
            continue;
        const a_task *task = unit->plan->tasks;
        if (task->type == TASK_BUILD && task->args[1] == candidate->id)
            return true;
    }
    return false;
}

template <typename Worth>
int can_build_worthy(a_side *side, int u, Worth worth)
{
    return some_type([&](int t) {
        return worth(t) > 0 && uu_acp_to_create(u, t) > 0 && side_may_build(side, t);
    });
}

}  // namespace

int type_can_develop(int u)
{
    return some_type([u](int t) { return uu_acp_to_develop(u, t) > 0; });
}

int type_can_toolup(int u)
{
    return some_type([u](int t) { return uu_acp_to_toolup(u, t) > 0; });
}

int type_can_create(int u)
{
    return some_type([u](int t) {
        return uu_acp_to_create(u, t) > 0 && uu_tp_to_build(u, t) <= uu_tp_max(u, t);
    });
}

int type_can_complete(int u)
{
    return some_type([u](int t) {
        return uu_acp_to_build(u, t) > 0 && uu_tp_to_build(u, t) <= uu_tp_max(u, t);
    });
}

int type_can_disband(int u) { return u_acp_to_disband(u) > 0; }

int can_produce(const a_unit *unit)
{
    for (int m = 0; m < nummtypes; ++m) {
        if (um_acp_to_produce(unit->type, m) != 0)
            return 1;
    }
    return 0;
}

int type_can_build_type(int u, a_side *side, int t)
{
    if (uu_acp_to_create(u, t) <= 0 || uu_acp_to_build(u, t) <= 0)
        return 0;
    if (side_may_build(side, t))
        return 1;
    return uu_acp_to_develop(u, t) > 0 && side_may_develop(side, t);
}

int type_can_build(int u, a_side *side)
{
    if (side != nullptr && side == indepside && g_indepside_can_build() == 0)
        return 0;
    return some_type([&](int t) { return type_can_build_type(u, side, t) != 0; });
}

int can_build_attackers(a_side *side, int u) { return can_build_worthy(side, u, u_offensive_worth); }
int can_build_defenders(a_side *side, int u) { return can_build_worthy(side, u, u_defensive_worth); }
int can_build_explorers(a_side *side, int u) { return can_build_worthy(side, u, u_explorer_worth); }
int can_build_colonizers(a_side *side, int u) { return can_build_worthy(side, u, u_colonizer_worth); }
int can_build_facilities(a_side *side, int u) { return can_build_worthy(side, u, u_facility_worth); }

int can_disband(const a_unit *unit)
{
    return type_can_disband(unit->type) || !completed(unit);
}

int side_can_disband(a_side *side, a_unit *unit)
{
    if (side == nullptr || unit == nullptr)
        return 0;
    if (side->designer)
        return 1;
    return side_controls_unit(side, unit) && can_disband(unit);
}

int unit_can_build_type(const a_unit *unit, int t)
{
    int u = unit->type;
    a_side *side = unit->side;
    if (!side_may_build(side, t) && !(uu_acp_to_develop(u, t) > 0 && side_may_develop(side, t)))
        return 0;
    if (uu_acp_to_create(u, t) <= 0) {
        if (DebugM)
            debugm_printf("%s was told to build %s which it cannot create.\n", unit_desig(unit),
                          shortest_generic_name(t));
        return 0;
    }
    if (uu_acp_to_build(u, t) <= 0) {
        if (DebugM)
            debugm_printf("%s was told to build %s which it cannot build.\n", unit_desig(unit),
                          shortest_generic_name(t));
        return 0;
    }
    return 1;
}

int can_build(const a_unit *unit)
{
    if (unit->side != nullptr && unit->side == indepside && g_indepside_can_build() != 1)
        return 0;
    return some_type([unit](int t) { return unit_can_build_type(unit, t) != 0; });
}

int can_extract_at(const a_unit *unit, int x, int y, int *m)
{
    if (!cell_usable_by(unit, x, y))
        return 0;
    for (int mm = 0; mm < nummtypes; ++mm) {
        if (um_acp_to_extract(unit->type, mm) <= 0)
            continue;
        if (cell_material_defined(mm) && material_at(x, y, mm) > 0) {
            if (m != nullptr)
                *m = mm;
            return 1;
        }
        if (!g_no_indepside_ingame())
            continue;
        for (const a_unit *other = unit_at(x, y); other != nullptr; other = other->nexthere) {
            if (in_play(other) && other->side == indepside && other->supply != nullptr
                && other->supply[mm] > 0) {
                if (m != nullptr)
                    *m = mm;
                return 1;
            }
        }
    }
    return 0;
}

int can_load_at(const a_unit *unit, int x, int y, int *m)
{
    if (!cell_usable_by(unit, x, y))
        return 0;
    for (int mm = 0; mm < nummtypes; ++mm) {
        if (um_acp_to_load(unit->type, mm) <= 0)
            continue;
        for (const a_unit *other = unit_at(x, y); other != nullptr; other = other->nexthere) {
            if (in_play(other) && other->side == unit->side && u_acp(other->type) == 0
                && um_acp_to_unload(other->type, mm) > 0) {
                if (m != nullptr)
                    *m = mm;
                return 1;
            }
        }
    }
    return 0;
}

int base_production(const a_unit *unit, int m)
{
    if (unit->transport != nullptr) {
        int occ = um_occ_production(unit->type, m);
        if (occ >= 0)
            return occ;
    }
    return um_base_production(unit->type, m);
}

a_unit *incomplete_build_target(a_unit *unit)
{
    a_side *side = unit->side;
    int u = unit->type;
    int range = 0;
    for (int t = 0; t < numutypes; ++t) {
        if (uu_acp_to_build(u, t) > 0 && side_may_build(side, t))
            range = std::max(range, uu_build_range(u, t));
    }
    const int x = unit->x, y = unit->y;
    const bool see_everything = side != nullptr && side->see_all;

    // The candidate test of one cell; the first candidate taken ends the
    // search.
    auto search_cell = [&](int cx, int cy) -> a_unit * {
        if (!inside_area(cx, cy))
            return nullptr;
        if (!see_everything) {
            if (side == nullptr || side->coverage == nullptr
                || side->coverage[cell_index(cx, cy)] == 0)
                return nullptr;
        }
        for (const a_unit *c = unit_at(cx, cy); c != nullptr; c = next_in_cell_walk(c)) {
            if (!in_play(c) || c->side != side || !incomplete_unit(c))
                continue;
            int t = c->type;
            if (uu_acp_to_build(u, t) <= 0 || !side_may_build(side, t))
                continue;
            if (distance(x, y, c->x, c->y) > uu_build_range(u, t))
                continue;
            if (!claimed_by_build_task(side, c))
                return const_cast<a_unit *>(c);
        }
        return nullptr;
    };

    // Columns from x - range to x + range, each from its lowest to its
    // highest row within the hexagon, rows limited to the interior.  In a
    // wrapping area narrower than the hexagon a column comes round again;
    // its cells already looked at (which held no candidate then and hold
    // none now) are not looked at twice, so that the cost stays within the
    // cells of the area.  Rows within a column are always one interval that
    // shares its upper end (west of x) or its lower end (east of x) with the
    // others, so two bounds per column say which rows were seen.
    const int64_t lowest_row = 1, highest_row = static_cast<int64_t>(area.height) - 2;
    int64_t x1first = static_cast<int64_t>(x) - range, x1last = static_cast<int64_t>(x) + range;
    if (!area.xwrap) {
        x1first = std::max<int64_t>(x1first, 1);
        x1last = std::min<int64_t>(x1last, static_cast<int64_t>(area.width) - 2);
    }
    const bool columns_repeat = area.xwrap && x1last - x1first + 1 > area.width;
    std::vector<int64_t> seen_up_to, seen_down_to;
    if (columns_repeat) {
        seen_up_to.assign(area.width, lowest_row - 1);
        seen_down_to.assign(area.width, highest_row + 1);
    }
    for (int64_t x1 = x1first; x1 <= x1last; ++x1) {
        int64_t lo = std::max<int64_t>(static_cast<int64_t>(y) - range,
                                       static_cast<int64_t>(y) - range + x - x1);
        int64_t hi = std::min<int64_t>(static_cast<int64_t>(y) + range,
                                       static_cast<int64_t>(y) + range + x - x1);
        lo = std::max(lo, lowest_row);
        hi = std::min(hi, highest_row);
        if (lo > hi)
            continue;
        int64_t from = lo, to = hi;
        if (columns_repeat) {
            int col = wrapx(static_cast<int>(x1 % area.width));
            // Rows seen before form [lowest, seen_up_to] and [seen_down_to,
            // highest] of what earlier windows covered.
            from = std::max(lo, seen_up_to[col] + 1);
            to = std::min(hi, seen_down_to[col] - 1);
            if (x1 <= x)
                seen_down_to[col] = std::min(seen_down_to[col], lo);
            if (x1 >= x)
                seen_up_to[col] = std::max(seen_up_to[col], hi);
        }
        for (int64_t y1 = from; y1 <= to; ++y1) {
            int cx = area.xwrap ? wrapx(static_cast<int>(x1 % area.width)) : static_cast<int>(x1);
            a_unit *found = search_cell(cx, static_cast<int>(y1));
            if (found != nullptr)
                return found;
        }
    }
    return nullptr;
}

int unit_can_build_type_at(a_unit *unit, int t, int x, int y)
{
    a_side *side = unit->side;
    int u = unit->type;
    x = wrapx(x);
    if (!in_area(x, y)) {
        notify(side, "Cannot build outside the world.");
        notify(side, "%s", pick_new_site);
        return 0;
    }
    if (!inside_area(x, y)) {
        notify(side, "Cannot build on the edge of the world.");
        notify(side, "%s", pick_new_site);
        return 0;
    }
    if (!type_can_build_type(u, side, t)) {
        notify(side, "%s cannot build %s. Wrong type.", unit_handle(side, unit), u_type_name(t));
        return 0;
    }
    bool unfinished = false;
    for (const a_unit *c = unit_at(x, y); c != nullptr; c = next_in_cell_walk(c)) {
        if (in_play(c) && c->type == t && c->side == side && c->cp < u_cp(t)) {
            unfinished = true;
            break;
        }
    }
    int range = std::min(uu_build_range(u, t), uu_create_range(u, t));
    int d = distance(unit->x, unit->y, x, y);
    if (d == 0) {
        if (unfinished || side_thinks_it_can_put_type_at(side, t, x, y))
            return 1;
        if (side_thinks_it_can_put_type_at_without(side, t, x, y, unit)
            && (uu_hp_to_garrison(u, t) >= u_hp_max(u) || type_can_occupy_empty_type(u, t)))
            return 1;
        notify(side, "%s cannot build %s at (%d,%d). No room.", unit_handle(side, unit),
               u_type_name(t), x, y);
        notify(side, "%s", pick_new_site);
        return 0;
    }
    if (!unfinished && !side_thinks_it_can_put_type_at(side, t, x, y)) {
        notify(side, "%s cannot build %s at (%d,%d). No room.", unit_handle(side, unit),
               u_type_name(t), x, y);
        notify(side, "%s", pick_new_site);
        return 0;
    }
    if (d <= range)
        return 1;
    if (u_speed(u) > 0) {
        if (choose_move_direction(unit, x, y, range) >= 0)
            return 1;
        notify(side, "%s cannot build %s at (%d,%d). No way there.", unit_handle(side, unit),
               u_type_name(t), x, y);
    } else {
        notify(side, "%s cannot build %s at (%d,%d). Too far away.", unit_handle(side, unit),
               u_type_name(t), x, y);
    }
    notify(side, "%s", pick_new_site);
    return 0;
}

// Operating ranges.  Products of storage and moves pass 32 bits, so all of
// it is done in 64 bits, in the same order of operations.
//
// The best range asks every terrain the type can enter for the use per turn
// of every material; all of that comes from the type tables alone, only the
// stocks differ from call to call.  So each type's distinct use vectors are
// worked out once (terrains with equal vectors give equal ranges) and kept
// until the tables may have changed.  The area's size is applied per call.

namespace {

int64_t terrain_production(int u, int t, int m)
{
    return static_cast<int64_t>(ut_productivity(u, t)) * um_base_production(u, m) / 100;
}

// One material a terrain's vector uses, by how much per turn (always > 0).
struct a_material_use {
    int m;
    int64_t use;
};

// What the best range of one type needs: its moves per turn (at least 1)
// and, per distinct vector of the terrains it can enter, the materials it
// uses there.  Vector k holds uses[first[k]] up to uses[first[k + 1]].
struct a_type_ranges {
    bool known = false;
    int64_t moves = 1;
    std::vector<a_material_use> uses;
    std::vector<uint32_t> first;
};

// By unit type, for the counts of material and terrain types below, made
// under the tables of the stamp.
std::vector<a_type_ranges> remembered_ranges;
int remembered_materials = -1, remembered_terrains = -1;
a_type_tables_stamp remembered_tables;

void work_out_ranges(int u, a_type_ranges &out)
{
    out.uses.clear();
    out.first.assign(1, 0);
    const int64_t moves_made = static_cast<int64_t>(u_speed(u)) * u_acp(u) / 100;
    out.moves = moves_made > 0 ? moves_made : 1;
    std::vector<a_material_use> vec;
    for (int t = 0; t < numttypes; ++t) {
        if (terrain_always_impassable(u, t))
            continue;
        vec.clear();
        for (int m = 0; m < nummtypes; ++m) {
            int64_t per_move = um_consumption_per_move(u, m);
            int64_t use = per_move > 0 ? per_move * moves_made : 0;
            int64_t base = um_base_consumption(u, m);
            if (base > 0 && base >= use)
                use = base;
            int64_t p = terrain_production(u, t, m);
            if (p > 0)
                use = std::max<int64_t>(use - p, 0);
            if (use > 0)
                vec.push_back({m, use});
        }
        bool seen = false;
        for (size_t k = 0; k + 1 < out.first.size() && !seen; ++k) {
            const size_t from = out.first[k], to = out.first[k + 1];
            seen = to - from == vec.size()
                   && std::equal(vec.begin(), vec.end(), out.uses.begin() + from,
                                 [](const a_material_use &a, const a_material_use &b) {
                                     return a.m == b.m && a.use == b.use;
                                 });
        }
        if (seen)
            continue;
        out.uses.insert(out.uses.end(), vec.begin(), vec.end());
        out.first.push_back(static_cast<uint32_t>(out.uses.size()));
    }
    out.known = true;
}

const a_type_ranges &type_ranges(int u)
{
    if (!is_unit_type(u)) {
        // Not kept: the tables' accessors report the bad index each time.
        static a_type_ranges scratch;
        work_out_ranges(u, scratch);
        return scratch;
    }
    if (remembered_tables.changed() || remembered_ranges.size() != static_cast<size_t>(numutypes)
        || remembered_materials != nummtypes || remembered_terrains != numttypes) {
        remembered_ranges.assign(numutypes, a_type_ranges{});
        remembered_materials = nummtypes;
        remembered_terrains = numttypes;
    }
    a_type_ranges &ranges = remembered_ranges[u];
    if (!ranges.known)
        work_out_ranges(u, ranges);
    return ranges;
}

// The best range of a type when it holds stock(m) of each material m: over
// the terrains it can enter, the best of the fewest moves any material
// lasts, at most the area's larger side.
template <typename Stock>
int best_range(int u, Stock stock)
{
    const a_type_ranges &ranges = type_ranges(u);
    int64_t best = 0;
    const size_t vectors = ranges.first.size() - 1;
    for (size_t k = 0; k < vectors; ++k) {
        int64_t range = area.maxdim;
        for (uint32_t i = ranges.first[k]; i < ranges.first[k + 1]; ++i) {
            const a_material_use &use = ranges.uses[i];
            range = std::min(range, static_cast<int64_t>(stock(use.m)) * ranges.moves / use.use);
        }
        best = std::max(best, range);
    }
    return static_cast<int>(best);
}

}  // namespace

uint64_t type_table_changes = 0;

void reset_operating_ranges()
{
    std::vector<a_type_ranges>().swap(remembered_ranges);
    remembered_materials = remembered_terrains = -1;
    remembered_tables = a_type_tables_stamp();
    type_table_changes = 0;
}

void note_type_tables_may_change() { ++type_table_changes; }

int operating_range_worst(int u)
{
    int64_t range = area.maxdim;
    for (int m = 0; m < nummtypes; ++m) {
        int64_t c = um_base_consumption(u, m);
        if (c <= 0)
            continue;
        for (int t = 0; t < numttypes; ++t) {
            if (terrain_always_impassable(u, t))
                continue;
            int64_t p = terrain_production(u, t, m);
            if (p < c)
                range = std::min<int64_t>(range, um_storage_x(u, m) / (c - p));
        }
    }
    return static_cast<int>(range);
}

int operating_range_best(int u)
{
    return best_range(u, [u](int m) { return um_storage_x(u, m); });
}

int real_operating_range_best(const a_unit *unit)
{
    // A unit without stocks holds nothing of any material.
    const int16_t *stocks = unit->supply;
    if (stocks == nullptr)
        return best_range(unit->type, [](int) { return 0; });
    return best_range(unit->type, [stocks](int m) { return stocks[m]; });
}
