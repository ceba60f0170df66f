// Small questions about unit types and units that plans and machine players
// ask when they weigh targets.  Nothing here changes any state.
#include "ai/aiutil.h"

#include <algorithm>

#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/plan.h"
#include "plans/task.h"
#include "rules/capture.h"
#include "rules/combat.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"

namespace {

// The largest number one die of the value can show: a die rolls 0..S-1, and
// a die of size 0 always shows 0.
int die_top(int v) { return std::max(dice_size(v) - 1, 0); }

// The task names the cell and the type, or any type with -1.
bool task_aims_at(const a_task *task, int u, int x, int y)
{
    // The arguments are compared before anything here looks at the task's type, so callers must
    // test the type as well. The wildcard belongs to the task: a caller passing u = -1 matches
    // only tasks that name -1.
    return task->args[0] == x && task->args[1] == y && (task->args[2] == -1 || task->args[2] == u);
}

// The number of the side's units for which the predicate holds; with
// first_only the count stops at the first.
template <class Pred> int count_side_units(a_side *side, bool first_only, Pred pred)
{
    if (side == nullptr || side->unithead == nullptr)
        return 0;
    int n = 0;
    // The units form a ring closed by the head, which is no unit itself. A side without units has
    // the head following itself, and the count stays 0.
    for (a_unit *unit = side->unithead->next; unit != side->unithead; unit = unit->next) {
        if (pred(unit)) {
            ++n;
            if (first_only)
                break;
        }
    }
    return n;
}

}  // namespace

int dice_roll_mean(int v)
{
    if (!is_dice(v))
        return v;
    return dice_addend(v) + (dice_count(v) * dice_size(v)) / 2;
}

int dice_roll_max(int v)
{
    if (!is_dice(v))
        return v;
    // With addend 3 and 2 dice of size 6, each die shows at most 5, so the answer is 3 + 2 * 5 =
    // 13.
    return dice_addend(v) + dice_count(v) * die_top(v);
}

int could_damage_by_attack(int u1, int u2)
{
    return could_attack(u1, u2) && uu_damage(u1, u2) != 0;
}

int could_damage_by_fire(int u1, int u2)
{
    return could_fire_at(u1, u2) && fire_damage(u1, u2) != 0;
}

int could_damage(int u1, int u2)
{
    return could_damage_by_attack(u1, u2) || could_damage_by_fire(u1, u2);
}

int could_destroy(int u1, int u2)
{
    // Being able to do damage is not enough: a minimum other than 0 for the pair rules destruction
    // out.
    return could_damage(u1, u2) && uu_hp_min(u1, u2) == 0;
}

int could_capture_any(int u)
{
    if (!is_unit_type(u))
        return 0;
    // Capture is asked per side, so one type and side that allow it are enough; with an empty side
    // list the answer is 0.
    for (int t = 0; t < numutypes; ++t)
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            if (could_capture(u, t, side))
                return 1;
    return 0;
}

int type_attack_damage_max(int u1, int u2)
{
    // The test comes first so that damage entered for a pair that cannot attack counts as 0.
    return could_damage_by_attack(u1, u2) ? dice_roll_max(uu_damage(u1, u2)) : 0;
}

int type_fire_damage_max(int u1, int u2)
{
    return could_damage_by_fire(u1, u2) ? dice_roll_max(fire_damage(u1, u2)) : 0;
}

int type_damage_max(int u1, int u2)
{
    return std::max(type_attack_damage_max(u1, u2), type_fire_damage_max(u1, u2));
}

int type_attack_range_max(int u1, int u2)
{
    // Under any combat model but 0, attacks reach 1 cell and fire reaches 0, so type_hit_range_max
    // answers 1 for every pair.
    if (g_combat_model() != 0)
        return 1;
    return uu_attack_range(u1, u2);
}

// The second type does not change a type's firing range.
int type_fire_range_max(int u1, int)
{
    if (g_combat_model() != 0)
        return 0;
    return u_range(u1);
}

int type_hit_range_max(int u1, int u2)
{
    return std::max(type_attack_range_max(u1, u2), type_fire_range_max(u1, u2));
}

int type_ideal_attack_range_max(int u1, int u2)
{
    return type_attack_range_max(u1, u2);
}

// Beyond the falloff range a shot loses its chance; the ideal range ends
// there unless the type may not fire that close.
int type_ideal_fire_range_max(int u1, int)
{
    if (g_combat_model() != 0)
        return 0;
    int range = u_range(u1), falloff = u_hit_falloff_range(u1);
    if (falloff >= range)
        return range;
    // With range 8 and falloff 3, a minimum range of 1 gives 3, and a minimum of 5 gives 5. A
    // falloff of 8 or more has already answered 8.
    return std::max(falloff, u_range_min(u1));
}

int type_ideal_hit_range_max(int u1, int u2)
{
    return std::max(type_ideal_attack_range_max(u1, u2), type_ideal_fire_range_max(u1, u2));
}

int type_possible_damage_methods(int u1, int u2)
{
    // The bits combine: 3 when both ways do damage, 0 when neither does.
    return (could_damage_by_attack(u1, u2) ? BY_ATTACK : 0)
           | (could_damage_by_fire(u1, u2) ? BY_FIRE : 0);
}

a_occ_status occ_status(a_unit_view *uview)
{
    if (uview == nullptr || !is_unit_type(uview->type) || !type_can_have_occs(uview->type))
        return cannot_have_occs;
    if (!g_see_all() && u_see_occupants(uview->type) == 0)
        return maybe_has_occs;
    // An occupant in the view is proof by itself. A missing one proves emptiness only when
    // everything is seen, so the order of these tests matters.
    if (uview->occupant != nullptr)
        return definitely_has_occs;
    if (g_see_all())
        return definitely_has_no_occs;
    return maybe_has_occs;
}

a_task *planned_agenda(a_unit *unit)
{
    if (unit == nullptr || !in_play(unit) || unit->plan == nullptr)
        return nullptr;
    // This is the plan's own list, not a copy. It is null for an empty agenda too, so callers
    // cannot tell that from having no plan.
    return unit->plan->tasks;
}

bool task_plans_hit(const a_task *task, int u, int x, int y)
{
    return task->type == TASK_HIT_UNIT && task_aims_at(task, u, x, y);
}

bool hit_counts_as_capture(int planner_type, int u)
{
    // The type check keeps -1 and other non-types out of the table lookup.
    return is_unit_type(u) && uu_capture(planner_type, u) > 0;
}

bool task_plans_capture(const a_task *task, bool hits_capture, int u, int x, int y)
{
    // hits_capture depends only on the planner's type and u, so a caller can work it out once and
    // reuse it for the whole agenda.
    return task_aims_at(task, u, x, y)
           && (task->type == TASK_CAPTURE || (task->type == TASK_HIT_UNIT && hits_capture));
}

int planning_to_hit_type_at(a_unit *unit, int u, int x, int y)
{
    for (a_task *task = planned_agenda(unit); task != nullptr; task = task->next)
        if (task_plans_hit(task, u, x, y))
            return 1;
    return 0;
}

int planning_to_capture_type_at(a_unit *unit, int u, int x, int y)
{
    a_task *agenda = planned_agenda(unit);
    // This also covers a null unit, whose type is read just below.
    if (agenda == nullptr)
        return 0;
    const bool hits_capture = hit_counts_as_capture(unit->type, u);
    for (a_task *task = agenda; task != nullptr; task = task->next)
        if (task_plans_capture(task, hits_capture, u, x, y))
            return 1;
    return 0;
}

int side_planning_to_hit_type_at(a_side *side, int u, int x, int y)
{
    // Stopping at the first match makes the count a 1 or 0 answer.
    return count_side_units(side, true,
                            [&](a_unit *unit) { return planning_to_hit_type_at(unit, u, x, y); });
}

int n_planning_to_hit_type_at(a_side *side, int u, int x, int y)
{
    // Units are counted, not tasks: a unit with two matching tasks adds 1.
    return count_side_units(side, false,
                            [&](a_unit *unit) { return planning_to_hit_type_at(unit, u, x, y); });
}

int side_planning_to_capture_type_at(a_side *side, int u, int x, int y)
{
    return count_side_units(
        side, true, [&](a_unit *unit) { return planning_to_capture_type_at(unit, u, x, y); });
}

int n_planning_to_capture_type_at(a_side *side, int u, int x, int y)
{
    return count_side_units(
        side, false, [&](a_unit *unit) { return planning_to_capture_type_at(unit, u, x, y); });
}

int has_full_amount_of_material(a_unit *unit, int m)
{
    // No material is needed, so this holds even for a null unit, without a warning.
    if (m == -1)
        return 1;
    if (unit == nullptr) {
        run_warning("Unexpected null pointer encountered.");
        return 0;
    }
    if (m < -1 || m >= nummtypes) {
        run_warning("Reference to illegal material type.");
        return 0;
    }
    // A unit that keeps no supplies lacks nothing and counts as full.
    if (unit->supply == nullptr)
        return 1;
    // The match must be exact: with storage 20, a supply of 19 is not full. A type with storage 0
    // is full at 0.
    return unit->supply[m] == um_storage_x(unit->type, m);
}

int has_full_amount_of_all_materials(a_unit *unit)
{
    if (unit == nullptr) {
        run_warning("Unexpected null pointer encountered.");
        return 0;
    }
    if (unit->supply == nullptr)
        return 1;
    // One material short of its storage settles the answer; with no material types the unit counts
    // as full.
    for (int m = 0; m < nummtypes; ++m)
        if (!has_full_amount_of_material(unit, m))
            return 0;
    return 1;
}
