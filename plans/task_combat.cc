// The tasks that make a unit fight: capture takes the units at a cell,
// hit-pos bombards a cell, hit-unit attacks, overruns or fires at the units
// of a type at a cell and closes in when out of range.  Beside them the
// questions the plans and machine players also ask: whether an attack or a
// shot could do anything, the chance of a capture after the protections of
// the defender's neighbours, and whether a target is still seen.
//
// A task's arguments come from saved games, typed orders, packets and
// random plans, so each executor checks its type argument before any table
// read, and a cell outside the area holds no units and no views.
#include <cstdint>
#include <vector>

#include "core/limits.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "rules/attack.h"
#include "rules/capture.h"
#include "rules/combat.h"
#include "rules/rules.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

// A type argument: -1 (any type) or a unit type.
bool valid_type_arg(int u) { return u == -1 || is_unit_type(u); }

bool type_matches(int wanted, int u) { return wanted == -1 || wanted == u; }

// A unit that counts as present and whole for the chances and threats.
bool in_play_and_complete(a_unit *unit) { return in_play(unit) && completed(unit); }

// What a side's view at a cell said, copied out of the record, so that the
// lookups made while the views are weighed cannot disturb the walk (a side
// that sees everything is answered through one shared record).
struct SeenUnit {
    int32_t id;
    int type;
    int siden;
};

// The side's views at the cell, in the order of its walk; none outside the
// area.
std::vector<SeenUnit> views_at(a_side *side, int x, int y)
{
    std::vector<SeenUnit> seen;
    if (side == nullptr || !in_area(x, y))
        return seen;
    for (a_unit_view *view = unit_view_at(side, x, y); view != nullptr;
         view = unit_view_next(side, x, y, view))
        seen.push_back({view->id, view->type, view->siden});
    return seen;
}

// The units stacked at the cell (top level); none outside the area.
a_unit *stack_at(int x, int y) { return in_area(x, y) ? unit_at(x, y) : nullptr; }

// The unit stands at the cell, in a transport or not.
bool stands_at(const a_unit *unit, int x, int y)
{
    return in_area(x, y) && unit->x == wrapx(x) && unit->y == y;
}

// The chance after a protection: p percent of it, unless p is 100; held
// within an int at each step.
int apply_protection(int chance, int p)
{
    return p == 100 ? chance : saturated<int>(int64_t{chance} * p / 100);
}

// 1 when an occupant of target, at any depth, that the attacker's side sees
// could be hit and damaged by the attacker's type, every unit that holds it
// up to the outermost transport can be hit, by the hit and damage tables
// given.
int occupant_can_be_damaged(a_unit *attacker, a_unit *target, int (*hit)(int, int),
                            int (*damage)(int, int))
{
    const int a = attacker->type;
    int found = 0;
    walk_unit_and_occupants(target, [&](a_unit *occ) {
        if (found || occ == target || !is_unit_type(occ->type))
            return;
        if (attacker->side == nullptr || !side_sees_image(attacker->side, occ))
            return;
        if (hit(a, occ->type) <= 0 || damage(a, occ->type) <= 0)
            return;
        int depth = 0;
        for (a_unit *holder = occ->transport; holder != nullptr; holder = holder->transport) {
            if (++depth > max_transport_depth || !is_unit_type(holder->type)
                || hit(a, holder->type) <= 0)
                return;
        }
        found = 1;
    });
    return found;
}

int attack_hit(int a, int d) { return uu_hit(a, d); }
int attack_damage(int a, int d) { return uu_damage(a, d); }

// 1 when, by the hit and damage tables given, the target can be hit and
// damaged itself or through one of its occupants.
int can_damage(a_unit *attacker, a_unit *target, int (*hit)(int, int), int (*damage)(int, int))
{
    const int a = attacker->type, t = target->type;
    if (hit(a, t) <= 0)
        return 0;
    if (damage(a, t) > 0)
        return 1;
    return occupant_can_be_damaged(attacker, target, hit, damage);
}

// A unit that is there and has a type.
bool typed(const a_unit *unit) { return unit != nullptr && is_unit_type(unit->type); }

// Either unit missing, of no type or out of hit points.
bool cannot_fight(a_unit *attacker, a_unit *target)
{
    return !typed(attacker) || !typed(target) || attacker->hp <= 0 || target->hp <= 0;
}

// A unit in a transport that moves by itself waits for it half the time.
bool waits_for_transport(a_unit *unit)
{
    return unit->transport != nullptr && is_unit_type(unit->transport->type)
           && u_speed(unit->transport->type) > 0 && (xrandom(257) & 1) != 0;
}

// How close a unit must come to fire: its range, 1 when it has none.
int firing_distance(int u)
{
    int range = u_range(u);
    return range > 0 ? range : 1;
}

// Hit-unit next to its cell or in it: the first of the attacks on the
// targets, the overrun and the shots at the targets that checks out.
a_taskoutcome hit_close_by(a_unit *unit, int x, int y, int wanted, int d)
{
    const std::vector<SeenUnit> seen = views_at(unit->side, x, y);
    auto target_of = [&](const SeenUnit &view) -> a_unit * {
        if (trusted_side(unit->side, side_n(view.siden)) || !type_matches(wanted, view.type))
            return nullptr;
        return find_unit(view.id);
    };
    if (can_attack(unit)) {
        for (const SeenUnit &view : seen) {
            a_unit *target = target_of(view);
            if (target != nullptr && check_attack_action(unit, unit, target, 100) == H_ACTION_OK
                && attack_can_damage_or_capture(unit, target)) {
                prep_attack_action(unit, unit, target, 100);
                return TASK_PREPPED_ACTION;
            }
        }
        if (d > 0 && check_overrun_action(unit, unit, x, y, unit->z, 100) == H_ACTION_OK) {
            prep_overrun_action(unit, unit, x, y, unit->z, 100);
            return TASK_PREPPED_ACTION;
        }
    }
    if (can_fire(unit) && d >= u_range_min(unit->type)) {
        for (const SeenUnit &view : seen) {
            a_unit *target = target_of(view);
            if (target != nullptr && check_fire_at_action(unit, unit, target, -1) == H_ACTION_OK
                && fire_can_damage_or_capture(unit, target)) {
                prep_fire_at_action(unit, unit, target, -1);
                return TASK_PREPPED_ACTION;
            }
        }
    }
    return TASK_FAILED;
}

// A seen unit at the cell that could shoot back at the unit.
bool dangerous_defender(a_unit *unit, const SeenUnit &view, int x, int y)
{
    a_unit *defender = find_unit(view.id);
    if (defender == nullptr || !stands_at(defender, x, y)
        || trusted_side(unit->side, defender->side) || !in_play_and_complete(defender))
        return false;
    const int dt = defender->type, ut = unit->type;
    return u_acp_to_fire(dt) + u_acp(dt) > 0 && uu_hit(dt, ut) > 0
           && uu_damage(dt, ut) > 0;
}

// Hit-unit within firing range: close in to capture when nothing there can
// shoot back, else fire at the first target a shot could damage.
a_taskoutcome hit_in_range(a_unit *unit, int x, int y, int wanted, int d)
{
    bool danger = false;
    for (const SeenUnit &view : views_at(unit->side, x, y)) {
        if (dangerous_defender(unit, view, x, y)) {
            danger = true;
            break;
        }
    }
    auto wanted_target = [&](a_unit *other) {
        return !trusted_side(unit->side, other->side) && type_matches(wanted, other->type);
    };
    if (!danger) {
        for (a_unit *other = stack_at(x, y); other != nullptr; other = other->nexthere) {
            if (wanted_target(other) && real_capture_chance(unit, other) >= 1) {
                push_move_to_task(unit, x, y, d);
                return TASK_IS_INCOMPLETE;
            }
        }
    }
    for (a_unit *other = stack_at(x, y); other != nullptr; other = other->nexthere) {
        if (wanted_target(other) && check_fire_at_action(unit, unit, other, -1) == H_ACTION_OK
            && fire_can_damage(unit, other)) {
            prep_fire_at_action(unit, unit, other, -1);
            return TASK_PREPPED_ACTION;
        }
    }
    return TASK_FAILED;
}

// Hit-unit beyond firing range: approach a target still seen, unless the
// unit waits for its transport.
a_taskoutcome hit_from_afar(a_unit *unit, a_task *task, int x, int y, int d)
{
    if (!target_visible(unit, task))
        return TASK_FAILED;
    if (waits_for_transport(unit))
        return TASK_IS_INCOMPLETE;
    const int u = unit->type;
    if (u_speed(u) > 0 && (xrandom(257) & 1) != 0) {
        int h = firing_distance(u);
        // Far off, the first leg covers a quarter of the way.
        if (int64_t{h} + u_acp(u) < d && (d - h) / 4 >= h)
            h = (d - h) / 4;
        push_move_to_task(unit, x, y, h);
        return TASK_IS_INCOMPLETE;
    }
    return TASK_FAILED;
}

bool unusable_executor_args(a_unit *unit, a_task *task)
{
    return !typed(unit) || task == nullptr;
}

}  // namespace

a_taskoutcome do_capture_task(a_unit *unit, a_task *task)
{
    if (unusable_executor_args(unit, task))
        return TASK_FAILED;
    const int x = task->args[0], y = task->args[1], wanted = task->args[2], s = task->args[3];
    if (!valid_type_arg(wanted))
        return TASK_FAILED;
    const int d = distance(x, y, unit->x, unit->y);
    if (d <= 1) {
        for (a_unit *other = stack_at(x, y); other != nullptr; other = other->nexthere) {
            const bool side_matches = s >= 0 ? side_number(other->side) == s
                                             : s == -1 && enemy_side(unit->side, other->side);
            if (!side_matches || !type_matches(wanted, other->type))
                continue;
            if (check_capture_action(unit, unit, other) == H_ACTION_OK) {
                prep_capture_action(unit, unit, other);
                return TASK_PREPPED_ACTION;
            }
            if (check_attack_action(unit, unit, other, 100) == H_ACTION_OK) {
                prep_attack_action(unit, unit, other, 100);
                return TASK_PREPPED_ACTION;
            }
            set_unit_reserve(unit->side, unit, 1, 0);
            return task->execnum >= 5 ? TASK_FAILED : TASK_IS_INCOMPLETE;
        }
        return TASK_IS_COMPLETE;
    }
    if (waits_for_transport(unit))
        return TASK_IS_INCOMPLETE;
    if (u_speed(unit->type) > 0 && probability(90)) {
        push_move_to_task(unit, x, y, 1);
        return TASK_IS_INCOMPLETE;
    }
    return TASK_FAILED;
}

a_taskoutcome do_hit_position_task(a_unit *unit, a_task *task)
{
    if (unusable_executor_args(unit, task))
        return TASK_FAILED;
    const int x = task->args[0], y = task->args[1];
    // A bombardment lasts three executions.
    if (task->execnum > 3)
        return TASK_IS_COMPLETE;
    for (const SeenUnit &view : views_at(unit->side, x, y))
        if (!enemy_side(unit->side, side_n(view.siden)))
            return TASK_FAILED;
    if (check_fire_into_action(unit, unit, x, y, 0, -1) == H_ACTION_OK) {
        prep_fire_into_action(unit, unit, x, y, 0, -1);
        return TASK_PREPPED_ACTION;
    }
    if (u_speed(unit->type) > 0 && (xrandom(257) & 1) != 0) {
        push_move_to_task(unit, x, y, firing_distance(unit->type));
        return TASK_IS_INCOMPLETE;
    }
    return TASK_FAILED;
}

a_taskoutcome do_hit_unit_task(a_unit *unit, a_task *task)
{
    if (unusable_executor_args(unit, task))
        return TASK_FAILED;
    const int x = task->args[0], y = task->args[1], wanted = task->args[2];
    if (!valid_type_arg(wanted))
        return TASK_FAILED;
    if (task->execnum > 3)
        return TASK_IS_COMPLETE;
    const int d = distance(x, y, unit->x, unit->y);
    const int u = unit->type;
    if (d <= 1)
        return hit_close_by(unit, x, y, wanted, d);
    if (d < u_range_min(u))
        return TASK_FAILED;
    if (d > u_range(u))
        return hit_from_afar(unit, task, x, y, d);
    return hit_in_range(unit, x, y, wanted, d);
}

int attack_can_damage_or_capture(a_unit *attacker, a_unit *defender)
{
    if (cannot_fight(attacker, defender))
        return 0;
    if (capture_chance(attacker->type, defender->type, defender->side) > 0)
        return 1;
    return can_damage(attacker, defender, attack_hit, attack_damage);
}

int fire_can_damage_or_capture(a_unit *attacker, a_unit *target)
{
    if (cannot_fight(attacker, target))
        return 0;
    if (capture_chance(attacker->type, target->type, target->side) > 0)
        return 1;
    return fire_can_damage(attacker, target);
}

int fire_can_damage(a_unit *attacker, a_unit *target)
{
    if (!typed(attacker) || !typed(target))
        return 0;
    return can_damage(attacker, target, fire_hit_chance, fire_damage);
}

int real_capture_chance(a_unit *attacker, a_unit *defender)
{
    if (!typed(attacker) || !typed(defender))
        return 0;
    const int a = attacker->type, d = defender->type;
    a_side *aside = attacker->side;
    int chance = capture_chance(a, d, defender->side);
    // Seen by the attacker's side and counting as present.
    auto counts = [&](a_unit *other) {
        return in_play_and_complete(other) && aside != nullptr && side_sees_image(aside, other);
    };
    for (a_unit *occ = defender->occupant; occ != nullptr; occ = occ->nexthere)
        if (counts(occ))
            chance = apply_protection(chance, uu_protection(occ->type, d));
    for (a_unit *other = stack_at(defender->x, defender->y); other != nullptr;
         other = other->nexthere)
        if (other != defender && counts(other) && other->side == defender->side)
            chance = apply_protection(chance, uu_stack_protection(other->type, d));
    if (in_area(defender->x, defender->y)) {
        walk_cell_at_every_depth(defender->x, defender->y, [&](a_unit *other) {
            if (!counts(other) || !trusted_side(other->side, defender->side))
                return;
            chance = apply_protection(chance, uu_cellwide_protection_against(other->type, a));
            chance = apply_protection(chance, uu_cellwide_protection_for(other->type, d));
        });
    }
    return chance;
}

int target_visible(a_unit *unit, a_task *task)
{
    if (unit == nullptr || task == nullptr)
        return 0;
    const int wanted = task->args[2];
    for (const SeenUnit &view : views_at(unit->side, task->args[0], task->args[1]))
        if (!trusted_side(unit->side, side_n(view.siden)) && type_matches(wanted, view.type))
            return 1;
    return 0;
}
