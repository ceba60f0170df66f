// The checks that follow every plan decision of a machine player, the
// pursuit of a victim found nearby, the passes that let a machine player
// (or chance) decide the plans of a side's units, and the random choice of
// a research topic.
#include <algorithm>

#include "ai/ai.h"
#include "ai/aiutil.h"
#include "ai/maker_index.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "net/net.h"
#include "plans/plan.h"
#include "plans/task.h"
#include "plans/victim_index.h"
#include "rules/capture.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

// The unit's first task and the one after it, null for none.
a_task *first_task(const a_unit *unit)
{
    return unit->plan != nullptr ? unit->plan->tasks : nullptr;
}

bool is_type(const a_task *task, int type) { return task != nullptr && task->type == type; }

// The first task when it is of one of the types, or else the next task
// when the first is a move-to and the next is of one of them; null for
// neither.
template <typename Pred>
a_task *first_or_after_move(const a_unit *unit, Pred matches)
{
    a_task *first = first_task(unit);
    if (first == nullptr)
        return nullptr;
    if (matches(first->type))
        return first;
    a_task *next = first->next;
    if (first->type == TASK_MOVE_TO && next != nullptr && matches(next->type))
        return next;
    return nullptr;
}

bool is_strike(int type) { return type == TASK_HIT_UNIT || type == TASK_CAPTURE; }

bool is_care(int type) { return type == TASK_REPAIR || type == TASK_RESUPPLY; }

bool moves(int u) { return u_speed(u) > 0; }

bool in_play_and_complete(a_unit *unit) { return in_play(unit) && completed(unit); }

// The main goal when it is of the type, else null.
a_goal *main_goal_of(const a_unit *unit, int type)
{
    a_goal *goal = unit->plan != nullptr ? unit->plan->goal : nullptr;
    return goal != nullptr && goal->type == type ? goal : nullptr;
}

bool guards(const a_unit *unit, const a_unit *defended)
{
    a_goal *goal = main_goal_of(unit, GOAL_OCCUPY);
    return goal != nullptr && goal->args[0] == defended->id;
}

// A unit of type u on a side the viewer does not trust, at depth under
// unit (the unit itself first).
bool holds_untrusted(a_side *viewer, a_unit *unit, int u)
{
    for (; unit != nullptr; unit = unit->nexthere) {
        if (unit->type == u && !trusted_side(viewer, unit->side))
            return true;
        if (holds_untrusted(viewer, unit->occupant, u))
            return true;
    }
    return false;
}

// Whether the side still finds an untrusted unit of type u at the cell: a
// side that sees all looks at the real units there, occupants included,
// the others at their views.
bool target_still_there(a_side *side, int x, int y, int u)
{
    if (!in_area(x, y))
        return false;
    if (side != nullptr && side->see_all)
        return holds_untrusted(side, unit_at(x, y), u);
    for (a_unit_view *view = unit_view_at(side, x, y); view != nullptr;
         view = unit_view_next(side, x, y, view))
        if (view->type == u && !trusted_side(side, side_n(view->siden)))
            return true;
    return false;
}

void review_target(a_unit *unit)
{
    a_task *task = first_or_after_move(unit, is_strike);
    if (task == nullptr)
        return;
    if (target_still_there(unit->side, task->args[0], task->args[1], task->args[2]))
        return;
    if (debugm_on())
        debugm_printf("Forced replan for %s as target is no longer valid.\n", unit_desig(unit));
    net_force_replan(unit);
}

// The first task already goes for the unit at its cell: a strike there, or
// a move there followed by one.
bool already_striking(const a_unit *unit, const a_unit *target)
{
    auto at_target = [&](const a_task *task) {
        return is_strike(task->type) && task->args[0] == target->x && task->args[1] == target->y
               && task->args[2] == target->type;
    };
    a_task *first = first_task(unit);
    if (first == nullptr)
        return false;
    if (at_target(first))
        return true;
    a_task *next = first->next;
    return first->type == TASK_MOVE_TO && first->args[0] == target->x
           && first->args[1] == target->y && next != nullptr && at_target(next);
}

// Whether other, a unit besides unit, is in play and complete, has the
// defence of the transport for its main goal, and can defend it.
bool defends_beside(a_unit *other, const a_unit *unit, const a_unit *transport)
{
    return other != unit && in_play_and_complete(other) && guards(other, transport)
           && occ_can_defend_transport(other->type, transport->type);
}

// Whether the unit should go on defending the unit: 0 releases it.  A
// captured charge is taken back; an uncaptured one is garrisoned until
// enough others do.
int keep_defending(a_unit *unit, a_unit *defended)
{
    if (defended == nullptr || !in_play(defended)
        || !occ_can_defend_transport(unit->type, defended->type))
        return 0;
    if (enemy_side(unit->side, defended->side)) {
        if (already_striking(unit, defended))
            return 1;
        const int s = side_number(defended->side);
        if (real_capture_chance(unit, defended) < 21) {
            if (!attack_can_damage_or_capture(unit, defended)
                && !fire_can_damage_or_capture(unit, defended))
                return 0;
            net_set_hit_unit_task(unit, defended->x, defended->y, defended->type, s);
            if (debugm_on())
                debugm_printf("%s tries to take %s back by attacking it\n", unit_desig(unit),
                              unit_desig(defended));
        } else {
            net_set_capture_task(unit, defended->x, defended->y, defended->type, s);
            if (debugm_on())
                debugm_printf("%s tries to recapture %s directly\n", unit_desig(unit),
                              unit_desig(defended));
        }
        return 1;
    }
    int count = 0;
    for (a_unit *occ = defended->occupant; occ != nullptr; occ = occ->nexthere)
        if (defends_beside(occ, unit, defended))
            ++count;
    if (enough_to_garrison(defended, count))
        return 0;
    a_task *first = first_task(unit);
    if (defended != unit->transport && first != nullptr && first->type != TASK_OCCUPY)
        net_set_occupy_task(unit, defended);
    return 1;
}

// Whether a unit of the type could help defend a transport of type t that
// makes units.
inline bool could_defend_maker(int type, int t)
{
    return u_can_make(t) > 0 && occ_can_defend_transport(type, t);
}

// A transport that can make units and that the unit can help defend.
bool needs_defending_by(const a_unit *unit, a_unit *transport)
{
    return could_defend_maker(unit->type, transport->type) && !defended_by_occupants(transport);
}

bool defend_own_transport(a_unit *unit)
{
    a_unit *transport = unit->transport;
    if (transport == nullptr || !needs_defending_by(unit, transport))
        return false;
    assign_to_defend_unit(unit, transport);
    if (debugm_on())
        debugm_printf("%s assigned to defend own transport %s\n", unit_desig(unit),
                      unit_desig(transport));
    return true;
}

// Whether a unit of the type could help defend a transport of some type that
// makes units; a unit that could not has no transport to look for.
bool could_defend_a_maker(int type)
{
    for (int t = 0; t < numutypes; ++t)
        if (could_defend_maker(type, t))
            return true;
    return false;
}

void defend_neighbour_transport(a_unit *unit, a_unit *transport)
{
    a_side *side = unit->side;
    const int dist = distance(unit->x, unit->y, transport->x, transport->y);
    int count = 0;
    if (side != nullptr && side->unithead != nullptr)
        for (a_unit *other = side->unithead->next; other != side->unithead; other = other->next)
            if (defends_beside(other, unit, transport)
                && distance(other->x, other->y, transport->x, transport->y) <= dist)
                ++count;
    if (enough_to_garrison(transport, count))
        return;
    assign_to_defend_unit(unit, transport);
    if (debugm_on())
        debugm_printf("%s assigned to defend neighbour transport %s\n", unit_desig(unit),
                      unit_desig(transport));
}

void review_defence(a_unit *unit)
{
    if (a_goal *goal = main_goal_of(unit, GOAL_OCCUPY)) {
        a_unit *defended = find_unit(goal->args[0]);
        if (keep_defending(unit, defended))
            return;
        if (debugm_on())
            debugm_printf("Forced replan: %s released from defending %s\n", unit_desig(unit),
                          unit_desig(defended));
        net_force_replan(unit);
    }
    if (defend_own_transport(unit))
        return;
    if (a_unit *transport = find_transport_to_defend(unit))
        defend_neighbour_transport(unit, transport);
}

bool is_engagement(int type)
{
    return type == TASK_HIT_UNIT || type == TASK_HIT_POS || type == TASK_CAPTURE
           || is_care(type);
}

void review_victim_search(a_unit *unit)
{
    const int range = u_ai_tactical_range(unit->type);
    int r = range;
    a_task *first = first_task(unit);
    if (a_goal *goal = main_goal_of(unit, GOAL_OCCUPY)) {
        a_unit *defended = find_unit(goal->args[0]);
        r = defended != nullptr && defended == unit->transport ? 1 : range;
        if (defended != nullptr && in_play(defended) && is_type(first, TASK_OCCUPY)
            && first->args[0] == defended->id)
            return;
    } else if (a_goal *cell = main_goal_of(unit, GOAL_CELL_IS_OCCUPIED)) {
        const int x = cell->args[0], y = cell->args[1];
        r = unit->x == x && unit->y == y ? 1 : range;
        if (in_area(x, y) && is_type(first, TASK_MOVE_TO) && first->args[0] == x
            && first->args[1] == y)
            return;
    }
    if (first_or_after_move(unit, is_engagement) != nullptr)
        return;
    ai_go_after_victim(unit, r, 1);
}

// The task givers, through the network commands or straight to the agenda.
struct Tasks {
    bool net;
    void hit(a_unit *unit, int x, int y, int u, int s) const
    {
        net ? net_set_hit_unit_task(unit, x, y, u, s) : set_hit_unit_task(unit, x, y, u, s);
    }
    void capture(a_unit *unit, int x, int y, int u, int s) const
    {
        net ? net_set_capture_task(unit, x, y, u, s) : set_capture_task(unit, x, y, u, s);
    }
    void move(a_unit *unit, int x, int y, int dist) const
    {
        net ? net_set_move_to_task(unit, x, y, dist) : set_move_to_task(unit, x, y, dist);
    }
    void push_move(a_unit *unit, int x, int y, int dist) const
    {
        net ? net_push_move_to_task(unit, x, y, dist) : push_move_to_task(unit, x, y, dist);
    }
};

// The units whose plans a machine player decides.
bool planned_by_ai(a_side *side, a_unit *unit)
{
    return unit != nullptr && unit->side == side && ai_eligible(unit);
}

template <typename Fn>
void for_side_units(a_side *side, Fn fn)
{
    if (side == nullptr || side->unithead == nullptr)
        return;
    for (a_unit *unit = side->unithead->next; unit != side->unithead;) {
        a_unit *next = unit->next;
        if (planned_by_ai(side, unit))
            fn(unit);
        unit = next;
    }
}

}  // namespace

a_unit *find_transport_to_defend(a_unit *unit)
{
    if (area.units == nullptr || !could_defend_a_maker(unit->type))
        return nullptr;
    a_side *side = unit->side;
    // A side that sees everything, or keeps no view, passes every cell.
    const uint8_t *view = side != nullptr && !side->see_all ? side->terrain_view : nullptr;
    // A stack that holds a transport to defend holds a unit maker of the
    // side on top, so only the cells of the side's makers are looked at,
    // in the order of a walk over every cell in reach.
    const int r = u_ai_tactical_range(unit->type);
    for (const int i : cells_of_units_near(unit_makers_of(side), unit->x, unit->y, r)) {
        if (view != nullptr && view[i] == 0)
            continue;
        // As needs_defending_by, but whether the type makes units is asked
        // first (few do), and the walk of the occupants last.
        for (a_unit *other = area.units[i]; other != nullptr; other = other->nexthere)
            if (other != unit && other->side == side && is_unit_type(other->type)
                && could_defend_maker(unit->type, other->type) && in_play_and_complete(other)
                && !defended_by_occupants(other))
                return other;
    }
    return nullptr;
}

void review_unit_after_decision(a_side *, a_unit *unit)
{
    if (unit == nullptr || unit->plan == nullptr)
        return;
    // Nothing is checked on the way to repair or supplies.
    if (first_or_after_move(unit, is_care) != nullptr)
        return;
    a_task *first = first_task(unit);
    if (!moves(unit->type) && is_type(first, TASK_BUILD))
        return;
    review_target(unit);
    review_defence(unit);
    review_victim_search(unit);
}

int ai_go_after_victim(a_unit *unit, int radius, int through_network)
{
    if (unit == nullptr)
        return 0;
    tmpunit = unit;
    if (debugm_on()) {
        const char *ainame = unit->side != nullptr ? ai_type_name(unit->side->aitype) : nullptr;
        debugm_printf("%s (%s) seeking victim within radius %d... ", unit_desig(unit),
                      ainame != nullptr ? ainame : "none", radius);
    }
    victim_rating = 0;
    {
        const victim_search_scope search(unit);
        victim_ring_search(unit->x, unit->y, radius, 5);
    }
    if (victim_rating <= 0) {
        if (debugm_on())
            debugm_printf("\n...and could not find one.\n");
        return 0;
    }
    if (debugm_on())
        debugm_printf("\n...and a victim is found!\n");
    const Tasks give{through_network == 1};
    const int u = unit->type, t = victim_utype, s = victim_sidenum;
    const int vx = victim_x, vy = victim_y;
    const int d = distance(unit->x, unit->y, vx, vy);
    const int range = std::max(could_damage_by_attack(u, t) ? type_ideal_attack_range_max(u, t) : 1,
                               could_damage_by_fire(u, t) ? type_ideal_fire_range_max(u, t) : 0);
    const bool mobile = moves(u);
    if ((victim_flags & VICTIM_ENCOUNTER) && g_combat_model() == 1 && mobile) {
        give.hit(unit, vx, vy, t, s);
        give.push_move(unit, vx, vy, 1);
    } else if (victim_flags & VICTIM_CAPTURABLE) {
        a_side *vside = side_n(s);
        if (g_combat_model() == 1 || could_capture_by_attack(u, t, vside)
            || could_capture_by_fire(u, t, vside)) {
            give.hit(unit, vx, vy, t, s);
        } else if (g_combat_model() == 0 && could_capture_by_capture(u, t, vside)) {
            give.capture(unit, vx, vy, t, s);
        } else {
            give.move(unit, vx, vy, 1);
            return 1;
        }
        if (mobile && d > 1)
            give.push_move(unit, vx, vy, 1);
    } else if ((victim_dmgtypes & (BY_ATTACK | BY_FIRE)) || (victim_flags & VICTIM_SHAKEABLE)) {
        give.hit(unit, vx, vy, t, s);
        if (d > range)
            give.push_move(unit, vx, vy, range);
    } else if (mobile) {
        give.move(unit, vx, vy, 0);
    } else {
        return 0;
    }
    return 1;
}

void update_unit_plans(a_side *side)
{
    // Deciding plans moves nothing, so each town's threat scan holds for
    // every unit deciding.
    const threat_scan_scope threats;
    for_side_units(side, [&](a_unit *unit) { call_decide_plan(side, unit); });
}

void update_unit_plans_randomly(a_side *side)
{
    for_side_units(side, [&](a_unit *unit) {
        if (probability(10)) {
            const int type = xrandom(8);
            if (debugm_on()) {
                const int old = unit->plan->type;
                debugm_printf("Randomly changed %s plan %s", unit_desig(unit),
                              old >= 0 && old < NUMPLANTYPES ? plantypenames[old] : "?");
                debugm_printf("to plan %s\n", plantypenames[type]);
            }
            net_set_unit_plan_type(side, unit, type);
        }
        if (probability(10))
            net_set_unit_reserve(side, unit, 1, 0);
    });
}

void choose_random_research(a_side *side)
{
    if (side == nullptr)
        return;
    auto may_research = [&](int a) {
        return side->canresearch == nullptr || side->canresearch[a] != 0;
    };
    int count = 0;
    for (int a = 0; a < numatypes; ++a)
        if (may_research(a))
            ++count;
    // The draw comes before the test for none, so that it is made always.
    const int k = xrandom(count);
    int chosen = -1;
    for (int a = 0, seen = 0; a < numatypes && chosen < 0; ++a)
        if (may_research(a) && seen++ == k)
            chosen = a;
    net_set_side_research(side, chosen);
}
