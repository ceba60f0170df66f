// The build and develop tasks: raising the side's tech for a type, tooling
// up, finding or starting the unit to work on and building it up, one
// prepared action per execution; and the search for an incomplete unit a
// builder should go on with.
#include <cstdint>
#include <limits>

#include "core/limits.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "rules/create.h"
#include "rules/develop.h"
#include "rules/rules.h"
#include "text/nlang.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

int side_tech(const a_side *side, int u)
{
    return side != nullptr && side->tech != nullptr ? side->tech[u] : 0;
}

// Failed once the task has been tried three times, else incomplete.
a_taskoutcome retry_limited(const a_task *task)
{
    return task->execnum >= 3 ? TASK_FAILED : TASK_IS_INCOMPLETE;
}

// A unit of type u, incomplete and of the side, in play.  Complete means
// at the type's completeness, which for a type of several parts lies below
// its cp: a finished unit of such a type is never taken for one to build
// on, which no build action would accept.
bool incomplete_of_side(const a_unit *unit, int u, const a_side *side)
{
    return in_play(unit) && unit->type == u && !completed(unit) && unit->side == side;
}

// The first incomplete unit of type u and of the side among units and,
// depth first, their occupants.
a_unit *find_incomplete_in(a_unit *first, int u, const a_side *side, int depth)
{
    if (depth > max_transport_depth)
        return nullptr;
    for (a_unit *unit = first; unit != nullptr; unit = unit->nexthere) {
        if (unit->type == u && unit->side == side && !completed(unit))
            return unit;
        if (a_unit *found = find_incomplete_in(unit->occupant, u, side, depth + 1))
            return found;
    }
    return nullptr;
}

// The builder and the wanted type while search_around tests cells.
a_unit *search_builder = nullptr;
int search_utype = -1;

// The first unit stacked at (x, y) that the builder could go on with.
a_unit *completable_at(int x, int y)
{
    for (a_unit *unit = unit_at(x, y); unit != nullptr; unit = unit->nexthere)
        if (incomplete_of_side(unit, search_utype, search_builder->side))
            return unit;
    return nullptr;
}

int completable_cell(int x, int y) { return completable_at(x, y) != nullptr; }

// The builder's side is played by hand: neither the machine nor the
// builder's own autobuild decides, and someone watches.
bool built_by_hand(const a_unit *unit)
{
    const a_plan *plan = unit->plan;
    bool machine = plan != nullptr && plan->aicontrol && side_has_ai(unit->side);
    return !machine && !unit->autobuild && side_has_display(unit->side)
           && !u_acp_independent(unit->type);
}

// The builder rests for the turn when it lacks the material to start a
// unit; the task stays.
a_taskoutcome rest_for_material(a_unit *unit)
{
    set_unit_reserve(unit->side, unit, 1, 0);
    return TASK_IS_INCOMPLETE;
}

// Starts a new unit of type u: inside the builder when the target is its
// own cell and it has room, else at the target cell, else at a cell next
// to the builder from a random direction on.
a_taskoutcome start_new_unit(a_unit *unit, int u, int x, int y)
{
    int b = unit->type;
    if (x == unit->x && y == unit->y
        && (u_capacity(b) >= uu_size(u, b) || uu_capacity_x(b, u) >= 1)) {
        int result = check_create_in_action(unit, unit, u, unit);
        if (result == H_ACTION_OK) {
            prep_create_in_action(unit, unit, u, unit);
            return TASK_PREPPED_ACTION;
        }
        if (result == H_INSUFFICIENT_MATERIAL)
            return rest_for_material(unit);
    }
    int result = check_create_at_action(unit, unit, u, x, y, 0);
    if (result == H_ACTION_OK) {
        prep_create_at_action(unit, unit, u, x, y, 0);
        return TASK_PREPPED_ACTION;
    }
    if (result == H_INSUFFICIENT_MATERIAL)
        return rest_for_material(unit);
    int start = xrandom(NUMDIRS);
    for (int i = 0; i < NUMDIRS; ++i) {
        int nx = 0, ny = 0;
        if (!point_in_dir(unit->x, unit->y, (start + i) % NUMDIRS, &nx, &ny))
            continue;
        if (check_create_at_action(unit, unit, u, nx, ny, 0) == H_ACTION_OK) {
            prep_create_at_action(unit, unit, u, nx, ny, 0);
            return TASK_PREPPED_ACTION;
        }
    }
    return TASK_FAILED;
}

}  // namespace

void reset_build_tasks()
{
    search_builder = nullptr;
    search_utype = -1;
}

a_unit *find_unit_to_complete(a_unit *unit, a_task *task)
{
    int u = task->args[0];
    a_unit *named = find_unit(task->args[1]);
    if (named != nullptr && in_play(named) && named->type == u && !completed(named))
        return named;
    for (a_unit *occ = unit->occupant; occ != nullptr; occ = occ->nexthere)
        if (incomplete_of_side(occ, u, unit->side))
            return occ;
    for (a_unit *here = unit_at(unit->x, unit->y); here != nullptr; here = here->nexthere)
        if (incomplete_of_side(here, u, unit->side))
            return here;
    if (!is_unit_type(u) || !is_unit_type(unit->type))
        return nullptr;
    int range = uu_build_range(unit->type, u);
    if (range <= 0)
        return nullptr;
    search_builder = unit;
    search_utype = u;
    int x = 0, y = 0;
    a_unit *found = nullptr;
    if (search_around(unit->x, unit->y, range, completable_cell, &x, &y, 1))
        found = completable_at(x, y);
    search_builder = nullptr;
    search_utype = -1;
    return found;
}

a_taskoutcome do_build_task(a_unit *unit, a_task *task)
{
    if (task->args[2] >= task->args[3]) {
        unit->creation_id = 0;
        return TASK_IS_COMPLETE;
    }
    int u = task->args[0];
    int b = unit->type;
    if (!is_unit_type(u) || !is_unit_type(b))
        return TASK_FAILED;
    a_side *side = unit->side;
    int needed = u_tech_to_build(u);
    if (needed > 0 && side_tech(side, u) < needed) {
        if (uu_acp_to_develop(b, u) > 0) {
            push_develop_task(unit, u, needed);
            return TASK_IS_INCOMPLETE;
        }
        notify(side, "You need tech of %d to build %s, but are only at %d.", needed,
               u_type_name(u), side_tech(side, u));
        notify(side, "%s cannot develop %s, so build task failed.", unit_handle(side, unit),
               u_type_name(u));
        return TASK_FAILED;
    }
    int tooling = unit->tooling != nullptr ? unit->tooling[u] : 0;
    if (tooling < uu_tp_to_build(b, u)) {
        if (uu_acp_to_toolup(b, u) < 1)
            return TASK_FAILED;
        if (check_toolup_action(unit, unit, u) == H_ACTION_OK) {
            prep_toolup_action(unit, unit, u);
            return TASK_PREPPED_ACTION;
        }
        return retry_limited(task);
    }
    a_unit *target = nullptr;
    if (task->args[1] != 0 || unit->creation_id != 0) {
        int32_t id = unit->creation_id != 0 && !u_acp_independent(b) ? unit->creation_id
                                                                        : task->args[1];
        a_unit *building = find_unit(id);
        if (building != nullptr && in_play(building)) {
            if (building->type != u) {
                unit->creation_id = 0;
            } else if (completed(building)) {
                task->args[1] = 0;
                unit->creation_id = 0;
                if (task->args[2] < std::numeric_limits<int32_t>::max())
                    ++task->args[2];
                if (task->args[2] >= task->args[3])
                    return TASK_IS_COMPLETE;
            } else {
                target = building;
            }
        }
    }
    int x = task->args[4], y = task->args[5];
    if (target == nullptr) {
        if (!inside_area(x, y)) {
            x = unit->x;
            y = unit->y;
        }
        if (built_by_hand(unit))
            target = find_incomplete_in(unit_at(x, y), u, side, 1);
        else
            target = find_unit_to_complete(unit, task);
    }
    if (target != nullptr) {
        task->args[1] = target->id;
        if (check_build_action(unit, unit, target) == H_ACTION_OK) {
            prep_build_action(unit, unit, target);
            return TASK_PREPPED_ACTION;
        }
        return retry_limited(task);
    }
    unit->creation_id = 0;
    return start_new_unit(unit, u, x, y);
}

a_taskoutcome do_develop_task(a_unit *unit, a_task *task)
{
    a_side *side = unit->side;
    if (side == nullptr)
        return TASK_FAILED;
    int u = task->args[0];
    if (!is_unit_type(u) || !is_unit_type(unit->type))
        return TASK_FAILED;
    int tech = side_tech(side, u);
    if (tech > u_tech_max(u))
        run_error("s%d tech for u%d is %d", side_number(side), u, tech);
    if (tech >= task->args[1])
        return TASK_IS_COMPLETE;
    if (uu_acp_to_develop(unit->type, u) <= 0)
        return TASK_FAILED;
    if (check_develop_action(unit, unit, u) == H_ACTION_OK) {
        prep_develop_action(unit, unit, u);
        return TASK_PREPPED_ACTION;
    }
    return retry_limited(task);
}
