// The tasks that keep units supplied and serviced or make them wait:
// none, disband, produce, collect, repair, resupply and sentry; the
// searches for a depot, a repairer and a supplier nearby; and the test of
// whether a unit can reach a cell without leaving its land or water.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/limits.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/nearby.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/ring_order.h"
#include "plans/supplier_index.h"
#include "plans/task.h"
#include "rules/change_unit.h"
#include "rules/material.h"
#include "rules/move.h"
#include "rules/rules.h"
#include "setup/init.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

// The material being collected while the depot search tests cells.
int collect_mtype = -1;
// The materials the resupplying unit needs, one entry per material type
// once made, and how many of them are in use.
std::vector<int> needed_mtypes;
int num_needed = 0;
// The units that could repair the unit whose repair site is searched for.
std::vector<a_repair_source> repair_sources;
// The supplier search's cells and their places on the rings.
std::vector<std::pair<int, int>> supply_cells;
std::vector<ring_spot> supply_spots;

a_taskoutcome prepped_or_failed(int prepped)
{
    return prepped ? TASK_PREPPED_ACTION : TASK_FAILED;
}

bool valid_mtype(int m)
{
    return m >= 0 && m < nummtypes;
}

std::string desig(const a_unit *unit)
{
    return unit_desig(unit);
}

// The first unit of a stack and, depth first, of its occupants that pred
// accepts.
template <typename Pred>
a_unit *find_in_stack(a_unit *first, Pred pred, int depth = 0)
{
    if (depth > max_transport_depth)
        return nullptr;
    for (a_unit *unit = first; unit != nullptr; unit = unit->nexthere) {
        if (pred(unit))
            return unit;
        if (a_unit *found = find_in_stack(unit->occupant, pred, depth + 1))
            return found;
    }
    return nullptr;
}

// The units stacked at a cell of the interior; none elsewhere.
a_unit *stack_at(int x, int y)
{
    return inside_area(x, y) ? unit_at(x, y) : nullptr;
}

bool liquid_at(int x, int y)
{
    return in_area(x, y) && t_liquid(terrain_at(x, y));
}

// The cell's land or water region; none on the outer ring or without the
// region layer.
const a_region *region_of(int x, int y)
{
    if (area.landsea_regions == nullptr || !inside_area(x, y))
        return nullptr;
    return landsea_region_at(x, y);
}

bool same_region(const a_region *a, const a_region *b)
{
    return a != nullptr && a == b;
}

// The region is that of (x, y) or of a cell next to it.
bool region_at_or_next_to(const a_region *region, int x, int y)
{
    if (region == nullptr)
        return false;
    if (same_region(region, region_of(x, y)))
        return true;
    for (int dir = 0; dir < NUMDIRS; ++dir) {
        int nx = 0, ny = 0;
        if (point_in_dir(x, y, dir, &nx, &ny) && same_region(region, region_of(nx, ny)))
            return true;
    }
    return false;
}

// A unit that takes the collected material from tmpunit and stays put.
bool is_depot(a_unit *depot)
{
    const int m = collect_mtype;
    if (depot == tmpunit || !unit_trusts_unit(depot, tmpunit) || depot->supply == nullptr)
        return false;
    const int d = depot->type;
    const bool room = depot->supply[m] < um_storage_x(d, m) || um_gives_to_treasury(d, m);
    return room && u_speed(d) <= 0;
}

a_unit *depot_at(int x, int y)
{
    return find_in_stack(stack_at(x, y), is_depot);
}

int depot_cell(int x, int y)
{
    return depot_at(x, y) != nullptr;
}

// A cell with some of the collected material in the ground, or in an
// independent unit standing there.
int collectable_cell(int x, int y)
{
    const int m = collect_mtype;
    if (!inside_area(x, y))
        return 0;
    if (cell_material_defined(m) && material_at(x, y, m) > 0)
        return 1;
    for (a_unit *unit = unit_at(x, y); unit != nullptr; unit = unit->nexthere)
        if (in_play(unit) && unit->side == indepside && unit->supply != nullptr
            && unit->supply[m] > 0)
            return 1;
    return 0;
}

// The cell is a place where tmpunit gets repaired: the first unit of
// unitlist that could repair it from its range decides.  The units that
// could are gathered once per search (repair_sources), in unitlist order;
// the search's cell tests change no unit.
int repair_site(int x, int y)
{
    a_unit *unit = tmpunit;
    const int u = unit->type;
    if (will_be_auto_repaired == nullptr || !will_be_auto_repaired[u] || !direct_access_to(x, y))
        return 0;
    for (const a_repair_source &source : repair_sources) {
        const a_unit *rep = source.unit;
        const int r = rep->type;
        const int range = source.range;
        if (distance(rep->x, rep->y, x, y) > (range < 0 ? 0 : range))
            continue;
        const bool boards = type_can_occupy_empty_type(u, r) != 0;
        const bool stays = type_survives_in_cell(u, x, y) && type_can_occupy_cell(u, x, y);
        return (range >= 0 || boards) && (range != 0 || stays || boards);
    }
    return 0;
}

// A unit that tmpunit may board and that holds some of every needed
// material.
bool is_supplier(a_unit *supplier)
{
    a_unit *unit = tmpunit;
    if (supplier == unit || supplier == unit->transport || supplier->supply == nullptr
        || !unit_trusts_unit(supplier, unit) || !can_occupy(unit, supplier))
        return false;
    for (int i = 0; i < num_needed; ++i)
        if (supplier->supply[needed_mtypes[i]] <= 0)
            return false;
    return true;
}

a_unit *supplier_at(int x, int y)
{
    return find_in_stack(stack_at(x, y), is_supplier);
}

int supply_cell(int x, int y)
{
    return direct_access_to(x, y) && supplier_at(x, y) != nullptr;
}

// Notes the materials of which the unit holds less than it can store, all
// of them (m -1) or only m, for the supplier tests; answers their number.
int note_needs(const a_unit *unit, int m)
{
    const int u = unit->type;
    if (needed_mtypes.size() != static_cast<size_t>(nummtypes))
        needed_mtypes.assign(nummtypes, 0);
    num_needed = 0;
    for (int m2 = 0; m2 < nummtypes; ++m2)
        if ((m == -1 || m2 == m) && unit->supply[m2] < um_storage_x(u, m2))
            needed_mtypes[num_needed++] = m2;
    return num_needed;
}

// The unit's cell yields enough of every needed material by itself.
bool cell_yields_needs(const a_unit *unit)
{
    const int u = unit->type;
    const int t = terrain_at(unit->x, unit->y);
    for (int i = 0; i < num_needed; ++i) {
        const int m = needed_mtypes[i];
        if (int64_t{um_base_consumption(u, m)}
            >= int64_t{ut_productivity(u, t)} * um_base_production(u, m))
            return false;
    }
    return true;
}

int repair_complete_percent(const a_unit *unit)
{
    const a_side *side = unit->side;
    if (side == nullptr || side->doctrines == nullptr || side->doctrines[unit->type] == nullptr)
        return 100;
    return side->doctrines[unit->type]->repair_complete_percent;
}

// Boards the unit into host, in its own cell, or waits.  A unit that
// cannot board yet for want of action points, movement points, the
// material to move or room inside waits in reserve for the next turn, when
// they may have come back (the supply and repair that reach its cell reach
// it outside the host as well), and its task stays: the action would fail
// at once, and again each time the task was run.  Otherwise the enter
// action is prepared.
a_taskoutcome board_or_wait(a_unit *unit, a_unit *host)
{
    switch (check_enter_action(unit, unit, host)) {
    case H_INSUFFICIENT_ACP:
    case H_INSUFFICIENT_MP:
    case H_INSUFFICIENT_MATERIAL:
        break;
    case H_ACTION_ERROR:
        if (can_occupy(unit, host) || !type_can_occupy_empty_type(unit->type, host->type))
            return prepped_or_failed(prep_enter_action(unit, unit, host));
        break;
    default:
        return prepped_or_failed(prep_enter_action(unit, unit, host));
    }
    set_unit_reserve(unit->side, unit, 1, 0);
    return TASK_IS_INCOMPLETE;
}

void set_repair_way(a_task *task, int way, int x, int y)
{
    task->args[0] = way;
    task->args[1] = x;
    task->args[2] = y;
}

}  // namespace

void reset_service_tasks()
{
    collect_mtype = -1;
    needed_mtypes.clear();
    needed_mtypes.shrink_to_fit();
    num_needed = 0;
    std::vector<a_repair_source>().swap(repair_sources);
    std::vector<std::pair<int, int>>().swap(supply_cells);
    std::vector<ring_spot>().swap(supply_spots);
}

int find_repair_site(a_unit *unit, int *x, int *y)
{
    tmpunit = unit;
    tmpside = unit->side;
    const int reach = real_operating_range_best(unit);
    gather_repair_sources(unit, unit->x, unit->y, reach, repair_sources);
    return search_around(unit->x, unit->y, reach, repair_site, x, y, 1);
}

namespace {

// The cells, each once, where a unit that supply_cell could find stands
// within dist rows of the unit: only these can pass.  The units come from
// the index of those that could take the unit aboard, or from the stacks
// of the cells around where those hold fewer units; either holds every
// unit that a stack in reach holds and supply_cell could find.
std::vector<std::pair<int, int>> &supplier_cells(const a_unit *unit, int dist)
{
    supply_cells.clear();
    auto note = [&](a_unit *it) {
        const int dy = it->y - unit->y;
        if (dy >= -dist && dy <= dist && inside_area(it->x, it->y) && is_supplier(it))
            supply_cells.emplace_back(it->x, it->y);
        return true;
    };
    const a_supplier_groups &near = possible_supplier_groups(unit);
    if (near.units < box_cell_count(unit->x, unit->y, dist)) {
        for (const std::vector<a_unit *> *group : near.groups)
            for (a_unit *it : *group)
                note(it);
    } else {
        walk_units_in_box(unit->x, unit->y, dist, note);
    }
    std::sort(supply_cells.begin(), supply_cells.end());
    supply_cells.erase(std::unique(supply_cells.begin(), supply_cells.end()), supply_cells.end());
    return supply_cells;
}

// The resupply task's search for a cell with a supplier of the noted
// materials, from the unit's cell within its operating range: the ring
// search with supply_cell, asked only at the cells where a unit that
// could supply it stands, in the order and with the draws of the walk.
int search_for_supplier(a_unit *unit, int *x, int *y)
{
    tmpunit = unit;
    tmpside = unit->side;
    const int reach = real_operating_range_best(unit);
    const int dist = std::min<int>(reach, area.maxdim);
    if (dist < 1)
        return search_around_finding_nothing(reach, 1);
    const std::vector<std::pair<int, int>> &cells = supplier_cells(unit, dist);
    if (cells.empty())
        return search_around_finding_nothing(reach, 1);
    const int turn = (xrandom(257) & 1) ? 1 : -1;
    supply_spots.clear();
    for (const auto &[cx, cy] : cells)
        add_spots_of_cell(unit->x, unit->y, dist, turn, cx, cy, supply_spots);
    sort_by_ring(supply_spots);
    int found = 0;
    walk_rings(supply_spots, dist, [&](const ring_spot &spot) {
        const int sx = wrapx(spot.x);
        if (!supply_cell(sx, spot.y))
            return true;
        *x = sx;
        *y = spot.y;
        found = 1;
        return false;
    });
    return found;
}

}  // namespace

int find_supply_site(a_unit *unit, int m, int *x, int *y)
{
    if (unit == nullptr || !is_unit_type(unit->type) || unit->supply == nullptr
        || (m != -1 && !valid_mtype(m)) || note_needs(unit, m) == 0)
        return 0;
    return search_for_supplier(unit, x, y);
}

int task_saved_arg_count(int type)
{
    if (type < 0 || type >= NUMTASKTYPES)
        return 0;
    if (type == TASK_REPAIR)
        return 3;
    return static_cast<int>(std::strlen(taskdefns[type].argtypes));
}

int direct_access_to(int x, int y)
{
    const a_unit *unit = tmpunit;
    if (unit == nullptr || !is_unit_type(unit->type))
        return 0;
    const int u = unit->type;
    if (u_air_mobile(u))
        return 1;
    const a_region *own = region_of(unit->x, unit->y);
    if (u_ground_mobile(u) && !liquid_at(unit->x, unit->y) && !liquid_at(x, y)
        && same_region(own, region_of(x, y)))
        return 1;
    if (u_naval_mobile(u)) {
        if (liquid_at(unit->x, unit->y))
            return region_at_or_next_to(own, x, y);
        for (int dir = 0; dir < NUMDIRS; ++dir) {
            int nx = 0, ny = 0;
            if (point_in_dir(unit->x, unit->y, dir, &nx, &ny) && liquid_at(nx, ny)
                && region_at_or_next_to(region_of(nx, ny), x, y))
                return 1;
        }
    }
    return 0;
}

a_taskoutcome do_none_task(a_unit *, a_task *)
{
    return TASK_IS_COMPLETE;
}

a_taskoutcome do_disband_task(a_unit *unit, a_task *task)
{
    if (check_disband_action(unit, unit) == H_ACTION_OK)
        return prepped_or_failed(prep_disband_action(unit, unit));
    return task->execnum >= 5 ? TASK_FAILED : TASK_IS_INCOMPLETE;
}

a_taskoutcome do_produce_task(a_unit *unit, a_task *task)
{
    const int m = task->args[0];
    if (!valid_mtype(m))
        return TASK_FAILED;
    if (task->args[2] >= task->args[1])
        return TASK_IS_COMPLETE;
    const int a = um_material_per_production(unit->type, m);
    if (check_produce_action(unit, unit, m, a) != H_ACTION_OK)
        return TASK_FAILED;
    task->args[2] = saturated<int32_t>(int64_t{task->args[2]} + a);
    return prepped_or_failed(prep_produce_action(unit, unit, m, a));
}

a_taskoutcome do_sentry_task(a_unit *unit, a_task *task)
{
    if (task->args[0] <= 0)
        return TASK_IS_COMPLETE;
    set_unit_reserve(unit->side, unit, 1, 0);
    --task->args[0];
    return TASK_IS_INCOMPLETE;
}

a_taskoutcome do_collect_task(a_unit *unit, a_task *task)
{
    const int m = task->args[0];
    if (!valid_mtype(m) || unit->supply == nullptr)
        return TASK_FAILED;
    const int x = task->args[1], y = task->args[2];
    const int u = unit->type;
    tmpunit = unit;
    tmpside = unit->side;
    collect_mtype = m;
    if (unit->supply[m] != um_storage_x(u, m)) {
        if (distance(unit->x, unit->y, x, y) > 1) {
            push_move_to_task(unit, x, y, 1);
            return TASK_IS_INCOMPLETE;
        }
        if (check_extract_action(unit, unit, x, y, m, 1) == H_ACTION_OK)
            return prepped_or_failed(prep_extract_action(unit, unit, x, y, m, 1));
        for (a_unit *holder = stack_at(x, y); holder != nullptr; holder = holder->nexthere) {
            if (in_play(holder) && holder->side == unit->side && u_acp(holder->type) == 0
                && check_transfer_action(unit, holder, m, 1, unit) == H_ACTION_OK)
                return prepped_or_failed(prep_transfer_action(unit, holder, m, 1, unit));
        }
        int nx = 0, ny = 0;
        if (search_around(x, y, 3, collectable_cell, &nx, &ny, 1)) {
            push_move_to_task(unit, nx, ny, 1);
            task->args[1] = nx;
            task->args[2] = ny;
            return TASK_IS_INCOMPLETE;
        }
        return TASK_FAILED;
    }
    for (int dir = 0; dir < NUMDIRS; ++dir) {
        int nx = 0, ny = 0;
        if (!point_in_dir(unit->x, unit->y, dir, &nx, &ny))
            continue;
        a_unit *depot = depot_at(nx, ny);
        if (depot == nullptr)
            continue;
        transfer_supply(unit, depot, m, unit->supply[m]);
        if (unit->supply[m] == um_storage_x(u, m))
            return TASK_FAILED;
        push_move_to_task(unit, x, y, 0);
        return TASK_IS_INCOMPLETE;
    }
    int dx = 0, dy = 0;
    if (search_around(unit->x, unit->y, real_operating_range_best(unit), depot_cell, &dx, &dy,
                      1)) {
        push_move_to_task(unit, dx, dy, 1);
        return TASK_IS_INCOMPLETE;
    }
    if (probability(10))
        set_unit_reserve(unit->side, unit, 1, 0);
    return TASK_FAILED;
}

a_taskoutcome do_repair_task(a_unit *unit, a_task *task)
{
    const int u = unit->type;
    if (unit->hp >= u_hp_max(u) * repair_complete_percent(unit) / 100)
        return TASK_IS_COMPLETE;
    if (check_repair_action(unit, unit, unit) == H_ACTION_OK) {
        task->args[0] = 1;
        return prepped_or_failed(prep_repair_action(unit, unit, unit));
    }
    if (u_hp_recovery(u) > 0) {
        task->args[0] = 2;
        set_unit_reserve(unit->side, unit, 1, 0);
        return TASK_IS_INCOMPLETE;
    }
    a_unit *transport = unit->transport;
    if (transport != nullptr && uu_auto_repair(transport->type, u) > 0) {
        set_repair_way(task, 3, unit->x, unit->y);
        set_unit_reserve(unit->side, unit, 1, 0);
        return TASK_IS_INCOMPLETE;
    }
    a_unit *repairer = find_in_stack(stack_at(unit->x, unit->y), [unit, u](a_unit *other) {
        return other != unit && unit_trusts_unit(other, unit) && uu_auto_repair(other->type, u) > 0;
    });
    if (repairer != nullptr && repairer != transport) {
        set_repair_way(task, 3, unit->x, unit->y);
        return board_or_wait(unit, repairer);
    }
    int x = 0, y = 0;
    if (find_repair_site(unit, &x, &y)) {
        set_repair_way(task, 3, x, y);
        push_move_to_task(unit, x, y, 0);
        if (debugm_on())
            debugm_printf("Repair task: %s is moving to (%d, %d).\n", desig(unit).c_str(), x, y);
        return TASK_IS_INCOMPLETE;
    }
    if (debugm_on())
        debugm_printf("%s repair task failed!\n", desig(unit).c_str());
    return TASK_FAILED;
}

a_taskoutcome do_resupply_task(a_unit *unit, a_task *task)
{
    const int m = task->args[0];
    if (m != -1 && !valid_mtype(m))
        return TASK_FAILED;
    if (nummtypes == 0 || unit->supply == nullptr)
        return TASK_IS_COMPLETE;
    if (note_needs(unit, m) == 0)
        return TASK_IS_COMPLETE;
    if (m != -1 && check_extract_action(unit, unit, unit->x, unit->y, m, 1) == H_ACTION_OK)
        return prepped_or_failed(prep_extract_action(unit, unit, unit->x, unit->y, m, 1));
    if (cell_yields_needs(unit) || unit->transport != nullptr) {
        set_unit_reserve(unit->side, unit, 1, 0);
        return probability(10) ? TASK_FAILED : TASK_IS_INCOMPLETE;
    }
    tmpunit = unit;
    tmpside = unit->side;
    if (a_unit *supplier = supplier_at(unit->x, unit->y))
        return board_or_wait(unit, supplier);
    int x = 0, y = 0;
    if (search_for_supplier(unit, &x, &y)) {
        push_move_to_task(unit, x, y, 0);
        if (debugm_on())
            debugm_printf("Resupply task: %s is moving to (%d, %d).", desig(unit).c_str(), x, y);
        return TASK_IS_INCOMPLETE;
    }
    if (debugm_on())
        debugm_printf("%s resupply task failed!\n", desig(unit).c_str());
    return TASK_FAILED;
}
