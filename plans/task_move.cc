// The tasks that move units: a number of steps in one direction, a trip to
// a cell, boarding a transport and taking a unit aboard.  Moving is greedy,
// one step per execution: the direct directions toward the goal are tried
// best first, and when all are blocked the unit follows the obstacle on
// one side, remembering in the task which side it chose.
#include <cstdint>
#include <string>

#include "ai/aiutil.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "rules/actions.h"
#include "rules/move.h"
#include "text/nlang.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

static_assert(H_ACTION_OK == 36 && H_INSUFFICIENT_ACP == 40 && H_INSUFFICIENT_MP == 46,
              "action result codes");

namespace {

// The right/left state of a stepwise approach: not following an obstacle,
// or following it with the first (counter-clockwise) or the second
// (clockwise) flanking direction.
enum { RL_DIRECT = 0, RL_FIRST_FLANK = 3, RL_SECOND_FLANK = 4 };

a_taskoutcome prepped_or_failed(int prepped)
{
    return prepped ? TASK_PREPPED_ACTION : TASK_FAILED;
}

// The unit rests in reserve until the next turn; its task stays.
a_taskoutcome rest_in_reserve(a_unit *unit)
{
    set_unit_reserve(unit->side, unit, 1, 0);
    return TASK_IS_INCOMPLETE;
}

a_taskoutcome tell_resting(a_unit *unit)
{
    notify(unit->side, "%s is resting until next turn.", unit_handle(unit->side, unit));
    return rest_in_reserve(unit);
}

// The unit's movement points this turn fall short of the most it could
// ever have in one turn, so waiting may help.
bool could_move_farther_later(a_unit *unit)
{
    const int u = unit->type;
    const int64_t speed = u_speed(u);
    const int64_t now = unit->act != nullptr ? speed * unit->act->acp / 100 : 0;
    const int64_t top = u_acp_max(u) > 0 ? u_acp_max(u) : u_acp(u);
    const int64_t most = (top - u_acp_min(u)) * speed / 100 + u_free_mp(u);
    return now < most;
}

// The first unit the unit may board at (x, y) whose enter action checks
// out, each stacked unit followed by its occupants; null when none or the
// cell is outside the area.
a_unit *boardable_at(a_unit *unit, int x, int y)
{
    if (!in_area(x, y))
        return nullptr;
    auto boardable = [unit](a_unit *other) {
        return can_occupy(unit, other) && check_enter_action(unit, unit, other) == H_ACTION_OK;
    };
    for (a_unit *top = unit_at(x, y); top != nullptr; top = top->nexthere) {
        if (boardable(top))
            return top;
        for (a_unit *occ = top->occupant; occ != nullptr; occ = occ->nexthere)
            if (boardable(occ))
                return occ;
    }
    return nullptr;
}

// One step into the neighbouring cell in the direction: the first unit
// there that the unit may board and that takes it is boarded; an untrusted
// unit it may not board stops a unit that carries nothing; else the unit
// moves there.  TASK_UNKNOWN when none of these happened, *rslt then
// holding the move check's result (0 when there was none).
a_taskoutcome step_in_dir(a_unit *unit, int dir, int *rslt)
{
    *rslt = 0;
    int x = 0, y = 0;
    if (!point_in_dir(unit->x, unit->y, dir, &x, &y))
        return TASK_UNKNOWN;
    for (a_unit *other = unit_at(x, y); other != nullptr; other = other->nexthere) {
        if (can_occupy(unit, other)) {
            if (check_enter_action(unit, unit, other) == H_ACTION_OK)
                return prepped_or_failed(prep_enter_action(unit, unit, other));
        } else if (!trusted_side(unit->side, other->side) && unit->occupant == nullptr) {
            return TASK_FAILED;
        }
    }
    *rslt = check_move_action(unit, unit, x, y, unit->z);
    if (*rslt == H_ACTION_OK && prep_move_action(unit, unit, x, y, unit->z))
        return TASK_PREPPED_ACTION;
    return TASK_UNKNOWN;
}

// One flank of the approach: what the state makes of it, the state
// changed as it says.
enum a_flank_plan { FLANK_TRY, FLANK_SKIP, FLANK_FAILS };

a_flank_plan plan_flank(int second, bool plausible, int *state)
{
    switch (*state) {
    case RL_DIRECT:
        if (plausible) {
            *state = second ? RL_SECOND_FLANK : RL_FIRST_FLANK;
            return FLANK_TRY;
        }
        *state = second ? RL_FIRST_FLANK : RL_SECOND_FLANK;
        return FLANK_SKIP;
    case RL_FIRST_FLANK:
        if (second)
            return FLANK_SKIP;
        return plausible ? FLANK_TRY : FLANK_FAILS;
    case RL_SECOND_FLANK:
        if (!second)
            return FLANK_SKIP;
        return plausible ? FLANK_TRY : FLANK_FAILS;
    default:
        run_warning("Weird right/left state %d", *state);
        *state = RL_FIRST_FLANK;
        return FLANK_TRY;
    }
}

// The unit's id and designation, copied out of the shared buffer.
std::string desig(const a_unit *unit)
{
    return unit_desig(unit);
}

}  // namespace

a_taskoutcome do_move_dir_task(a_unit *unit, a_task *task)
{
    // The count goes down before it is tested, so a finished task reads -1.
    const int32_t left = task->args[1];
    if (left > INT32_MIN)
        task->args[1] = left - 1;
    if (left <= 0)
        return TASK_IS_COMPLETE;
    const int dir = task->args[0];
    int nx = 0, ny = 0;
    if (dir < 0 || dir >= NUMDIRS || !point_in_dir(unit->x, unit->y, dir, &nx, &ny)
        || !side_thinks_it_can_put_type_at(unit->side, unit->type, nx, ny))
        return TASK_FAILED;
    if (check_move_action(unit, unit, nx, ny, 0) == H_ACTION_OK)
        return prepped_or_failed(prep_move_action(unit, unit, nx, ny, 0));
    a_side *side = unit->side;
    for (a_unit_view *view = unit_view_at(side, nx, ny); view != nullptr;
         view = unit_view_next(side, nx, ny, view)) {
        if (!trusted_side(side, side_n(view->siden)))
            continue;
        a_unit *other = view->unit;
        if (other == nullptr || other->id != view->id)
            continue;
        switch (check_enter_action(unit, unit, other)) {
        case H_INSUFFICIENT_ACP:
            if (can_have_enough_acp(unit, uu_acp_to_enter(unit->type, other->type)))
                return rest_in_reserve(unit);
            break;
        case H_INSUFFICIENT_MP:
            if (could_move_farther_later(unit))
                return rest_in_reserve(unit);
            break;
        case H_ACTION_OK:
            return prepped_or_failed(prep_enter_action(unit, unit, other));
        default:
            break;
        }
    }
    return TASK_FAILED;
}

a_taskoutcome do_move_to_task(a_unit *unit, a_task *task)
{
    const int x = task->args[0], y = task->args[1];
    const int d = distance(x, y, unit->x, unit->y);
    if (d <= task->args[3])
        return TASK_IS_COMPLETE;
    // Nothing left to fetch: the resupply that follows goes too.
    a_task *next = task->next;
    if (next != nullptr && next->type == TASK_RESUPPLY) {
        const int m = next->args[0];
        if (m == -1 ? has_full_amount_of_all_materials(unit)
                    : has_full_amount_of_material(unit, m)) {
            task->next = next->next;
            free_task(next);
            return TASK_IS_COMPLETE;
        }
    }
    if (d == 0)
        return TASK_IS_COMPLETE;
    if (d == 1) {
        if (a_unit *transport = boardable_at(unit, x, y))
            return prepped_or_failed(prep_enter_action(unit, unit, transport));
        const int rslt = check_move_action(unit, unit, x, y, unit->z);
        if (rslt == H_ACTION_OK)
            return prepped_or_failed(prep_move_action(unit, unit, x, y, unit->z));
        if (rslt == H_INSUFFICIENT_MP)
            return tell_resting(unit);
        const bool named = rslt >= 0 && rslt < NUMHEVTTYPES;
        if (debugm_on())
            debugm_printf("%s move action fails check, result is %s\n", desig(unit).c_str(),
                          named ? hevtdefns[rslt].name : "?");
        return TASK_FAILED;
    }
    if ((d <= u_move_range(unit->type) || d == 2)
        && check_move_action(unit, unit, x, y, unit->z) == H_ACTION_OK)
        return prepped_or_failed(prep_move_action(unit, unit, x, y, unit->z));
    return move_stepwise(unit, task, x, y, &task->args[4]);
}

// The task itself is not read: its state comes through state.
a_taskoutcome move_stepwise(a_unit *unit, a_task *, int x, int y, int *state)
{
    // The transport carries the unit as often as not.
    if (unit->transport != nullptr && u_speed(unit->transport->type) > 0
        && xrandom(257) % 2 == 1)
        return rest_in_reserve(unit);
    int dirs[4];
    int rslt = 0;
    const int n = choose_move_dirs(unit, x, y, 1, plausible_move_dir, sort_directions, dirs);
    for (int i = 0; i < n; ++i) {
        const a_taskoutcome outcome = step_in_dir(unit, dirs[i], &rslt);
        if (outcome == TASK_PREPPED_ACTION)
            *state = RL_DIRECT;
        if (outcome != TASK_UNKNOWN)
            return outcome;
    }
    // Blocked straight ahead: follow the obstacle on one side.  The flanks
    // stand behind the direct directions in the wider list.
    const int k = choose_move_dirs(unit, x, y, 1, nullptr, nullptr, dirs);
    const int all = choose_move_dirs(unit, x, y, 0, nullptr, nullptr, dirs);
    for (int second = 0; second < 2 && k >= 0 && k + second < all; ++second) {
        const int dir = dirs[k + second];
        switch (plan_flank(second, plausible_move_dir(unit, dir) != 0, state)) {
        case FLANK_FAILS:
            return TASK_FAILED;
        case FLANK_SKIP:
            continue;
        case FLANK_TRY:
            break;
        }
        const a_taskoutcome outcome = step_in_dir(unit, dir, &rslt);
        if (outcome != TASK_UNKNOWN)
            return outcome;
        if (rslt == H_INSUFFICIENT_MP)
            return tell_resting(unit);
    }
    return TASK_FAILED;
}

a_taskoutcome do_occupy_task(a_unit *unit, a_task *task)
{
    const int32_t id = task->args[0];
    a_unit *transport = find_unit_dead_or_alive(id);
    if (transport == nullptr) {
        if (debugm_on())
            debugm_printf("%s attempted to enter a bogus transport with id %d.\n",
                          desig(unit).c_str(), id);
        return TASK_FAILED;
    }
    if (!in_play(transport)) {
        if (debugm_on()) {
            std::string who = desig(unit);
            debugm_printf("%s attempted to enter out-of-play transport %s.\n", who.c_str(),
                          desig(transport).c_str());
        }
        return TASK_FAILED;
    }
    if (unit->transport == transport)
        return TASK_IS_COMPLETE;
    if (distance(unit->x, unit->y, transport->x, transport->y) > 1)
        return move_stepwise(unit, task, transport->x, transport->y, &task->args[1]);
    if (check_enter_action(unit, unit, transport) == H_ACTION_OK)
        return prepped_or_failed(prep_enter_action(unit, unit, transport));
    return task->execnum >= 3 ? TASK_FAILED : TASK_IS_INCOMPLETE;
}

a_taskoutcome do_pickup_task(a_unit *unit, a_task *task)
{
    const int32_t id = task->args[0];
    a_unit *passenger = find_unit_dead_or_alive(id);
    if (passenger == nullptr) {
        if (debugm_on())
            debugm_printf("%s attempted to pickup a bogus unit with id %d.\n",
                          desig(unit).c_str(), id);
        return TASK_FAILED;
    }
    if (!in_play(passenger)) {
        if (debugm_on()) {
            std::string who = desig(unit);
            debugm_printf("%s attempted to pickup out-of-play unit %s.\n", who.c_str(),
                          desig(passenger).c_str());
        }
        return TASK_FAILED;
    }
    wake_unit(passenger->side, passenger, 0);
    if (passenger->transport == unit)
        return TASK_IS_COMPLETE;
    if (distance(unit->x, unit->y, passenger->x, passenger->y) > 1)
        return move_stepwise(unit, task, passenger->x, passenger->y, &task->args[1]);
    if (task->execnum > 10)
        return TASK_FAILED;
    // The passenger boards by itself if it can, else the unit takes it.
    if (check_enter_action(passenger, passenger, unit) == H_ACTION_OK)
        return prepped_or_failed(prep_enter_action(passenger, passenger, unit));
    if (check_enter_action(unit, passenger, unit) == H_ACTION_OK)
        return prepped_or_failed(prep_enter_action(unit, passenger, unit));
    return task->execnum >= 5 ? TASK_FAILED : TASK_IS_INCOMPLETE;
}
