// Tasks that come to a unit without anyone choosing them at the moment:
// keeping formation with a leader, and the standing orders of its side.
#include <cstdint>

#include "ai/ai.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "text/nlang.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

// The formation holds while its leader is in play, trusted by the unit and
// still the unit whose id the goal keeps.
bool formation_holds(a_unit *unit, a_unit *leader, const a_goal *goal)
{
    return in_play(leader) && unit_trusts_unit(unit, leader) && goal->args[0] == leader->id;
}

// The unit's side is told, and the plan drops the goal and the leader.
void cancel_formation(a_unit *unit)
{
    notify(unit->side, "%s leader is gone, cancelling formation",
           unit_handle(unit->side, unit));
    a_plan *plan = unit->plan;
    release_goal(plan->formation);
    plan->formation = nullptr;
    plan->leader = nullptr;
}

// Whether the unit meets the order's condition; an unknown condition is
// reported and never met.
bool order_condition_met(const a_standing_order *order, const a_unit *unit)
{
    switch (order->condtype) {
    case ORDER_COND_AT:
        return unit->x == order->a1 && unit->y == order->a2;
    case ORDER_COND_IN:
        return unit->transport != nullptr && unit->transport->id == order->a1;
    case ORDER_COND_WITHIN:
        return distance(unit->x, unit->y, order->a1, order->a2) <= order->a3;
    default:
        run_warning("Unknown order condition type");
        return false;
    }
}

bool order_covers_type(const a_standing_order *order, int u)
{
    return order->types != nullptr && u >= 0 && u < numutypes && order->types[u] != 0;
}

}  // namespace

int move_into_formation(a_unit *unit)
{
    if (unit == nullptr || unit->plan == nullptr)
        return 0;
    a_plan *plan = unit->plan;
    a_unit *leader = plan->leader;
    if (leader == nullptr || plan->formation == nullptr)
        return 0;
    const a_goal *goal = plan->formation;
    if (!formation_holds(unit, leader, goal)) {
        cancel_formation(unit);
        return 0;
    }
    // The goal's arguments come from saved games too: the sums are made
    // wide and kept within int.
    const int x = saturated<int>(int64_t{leader->x} + goal->args[1]);
    const int y = saturated<int>(int64_t{leader->y} + goal->args[2]);
    const int dist = goal->args[3];
    if (distance(unit->x, unit->y, x, y) <= dist)
        return 0;
    set_move_to_task(unit, x, y, dist);
    return 1;
}

int execute_standing_order(a_unit *unit, int add)
{
    if (unit == nullptr || unit->side == nullptr)
        return 0;
    for (a_standing_order *order = unit->side->orders; order != nullptr; order = order->next) {
        if (!order_covers_type(order, unit->type) || unit->plan == nullptr)
            continue;
        if (!order_condition_met(order, unit))
            continue;
        // A cancel request, or an order read without its task, gives
        // nothing and does not end the scan.
        if (order->task == nullptr)
            continue;
        if (task_is_in_agenda(unit->plan, order->task))
            return 0;
        if (add)
            add_task(unit, 0, clone_task(order->task));
        return 1;
    }
    return 0;
}
