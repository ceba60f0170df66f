// Carriers for the general machine player's units: at the end of the
// movement, units waiting for transport and units far from the enemy they
// go for look for one of the side's carriers, which then comes to pick
// them up.
#include <algorithm>
#include <cstdint>
#include <string>

#include "ai/ai.h"
#include "ai/mplayer.h"
#include "core/types.h"
#include "core/util.h"
#include "net/net.h"
#include "plans/plan.h"
#include "plans/task.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

// The first task when its type passes the test, or else the one after it
// when the first is a move-to; null for neither.
template <typename Pred>
const a_task *first_or_after_move(const a_unit *unit, Pred matches)
{
    const a_task *first = unit->plan != nullptr ? unit->plan->tasks : nullptr;
    if (first == nullptr)
        return nullptr;
    if (matches(*first))
        return first;
    const a_task *next = first->next;
    return first->type == TASK_MOVE_TO && next != nullptr && matches(*next) ? next : nullptr;
}

bool going_for_care(const a_unit *unit)
{
    return first_or_after_move(unit, [](const a_task &t) {
               return t.type == TASK_REPAIR || t.type == TASK_RESUPPLY;
           }) != nullptr;
}

bool coming_for(const a_unit *transport, const a_unit *unit)
{
    return first_or_after_move(transport, [unit](const a_task &t) {
               return t.type == TASK_PICKUP && t.args[0] == unit->id;
           }) != nullptr;
}

// A carrier of the unit's side that could come for it now.
bool candidate_carrier(a_unit *carrier, a_unit *unit, int faster_only)
{
    const int c = carrier->type, u = unit->type;
    return carrier != unit && ai_eligible(carrier) && u_speed(c) > 0 && type_could_carry(c, u)
           && can_occupy(unit, carrier) && carrier->act != nullptr
           && (!faster_only || accelerator(c, u)) && !going_for_care(carrier);
}

bool any_waiting_for_transport(a_side *side)
{
    const a_strategy *strategy = side_strategy(side);
    if (strategy == nullptr)
        return false;
    for (const a_theater *theater = strategy->theaters; theater != nullptr; theater = theater->next)
        for (int u = 0; u < numutypes; ++u)
            if (theater->units_waiting[u] > 0)
                return true;
    return false;
}

// A unit on its way to hit an enemy that a carrier would take there
// faster.
void look_for_accelerator(a_side *side, a_unit *unit)
{
    const a_plan *plan = unit->plan;
    if (plan->reserve || plan->asleep || plan->wait_transport)
        return;
    if (unit->transport != nullptr && u_speed(unit->transport->type) > 0)
        return;
    if (first_or_after_move(unit, [](const a_task &t) { return t.type == TASK_HIT_UNIT; }) == nullptr)
        return;
    const a_task *first = plan->tasks;
    const int d = distance(unit->x, unit->y, first->args[0], first->args[1]);
    if (d < 4 * u_acp(unit->type) || !accelerable(unit->type))
        return;
    if (debugm_on())
        debugm_printf("%s looking for transport to accelerate with;\n", unit_desig(unit));
    a_unit *transport = find_transport_for(unit, 1);
    if (transport == nullptr) {
        if (debugm_on())
            debugm_printf("  found nothing\n");
        return;
    }
    net_push_sentry_task(unit, std::max(d / std::max(u_acp(transport->type), 1), 1));
    net_set_unit_waiting_for_transport(side, unit, 0);
}

}  // namespace

a_unit *find_transport_for(a_unit *unit, int faster_only)
{
    if (unit == nullptr || !is_unit_type(unit->type))
        return nullptr;
    a_side *side = unit->side;
    a_unit *best = nullptr;
    int bestdist = area.maxdim;
    if (side != nullptr && side->unithead != nullptr) {
        for (a_unit *carrier = side->unithead->next;
             carrier != nullptr && carrier != side->unithead && bestdist >= 2;
             carrier = carrier->next) {
            if (!candidate_carrier(carrier, unit, faster_only))
                continue;
            if (coming_for(carrier, unit))
                return carrier;
            const int d = distance(unit->x, unit->y, carrier->x, carrier->y);
            // Only a tie with an earlier candidate is left to chance.
            if (d < bestdist || (best == nullptr && d == bestdist)) {
                best = carrier;
                bestdist = d;
            } else if (d == bestdist && (xrandom(257) & 1) != 0) {
                best = carrier;
            }
        }
    }
    if (best == nullptr || best->plan == nullptr)
        return nullptr;
    if (unit->plan != nullptr)
        net_set_unit_plan_type(side, best, unit->plan->type);
    net_set_unit_main_goal(side, best, nullptr);
    net_push_pickup_task(best, unit);
    net_push_move_to_task(best, unit->x, unit->y, 1);
    net_push_occupy_task(unit, best);
    if (a_theater *theater = unit->theater; theater != nullptr) {
        theater->units_waiting[unit->type] =
            saturated<int16_t>(int64_t{theater->units_waiting[unit->type]} - 1);
        best->theater = theater;
    }
    if (debugm_on()) {
        const std::string who = unit_desig(unit);
        debugm_printf("%s will be picked up by closest transport %s\n", who.c_str(), unit_desig(best));
    }
    return best;
}

void mplayer_finish_movement(a_side *side)
{
    if (any_waiting_for_transport(side))
        for_side_units(side, [side](a_unit *unit) {
            if (ai_eligible(unit) && unit->plan->wait_transport) {
                find_transport_for(unit, 0);
                net_set_unit_waiting_for_transport(side, unit, 0);
            }
        });
    for_side_units(side, [side](a_unit *unit) {
        if (ai_eligible(unit))
            look_for_accelerator(side, unit);
    });
}
