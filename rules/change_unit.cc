// Actions that change a unit itself.  Repair restores hp to another unit,
// disband takes a unit apart step by step and hands on what it held,
// transfer-part splits hp off into another unit or a new one, and
// change-type turns a unit into another type, by choice or, while a turn
// starts, as the automatic upgrade (whose check ignores points).
//
// Counts from outside (parts, amounts) are multiplied in 64 bits.
#include "rules/change_unit.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "rules/actions.h"
#include "rules/material.h"
#include "rules/rules.h"
#include "setup/init.h"
#include "turns/run.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

constexpr int ACTION_OK = H_ACTION_OK;
constexpr int ACTION_ERROR = H_ACTION_ERROR;
constexpr int CANNOT_DO = H_CANNOT_DO;
constexpr int INSUFFICIENT_ACP = H_INSUFFICIENT_ACP;
constexpr int INSUFFICIENT_MATERIAL = H_INSUFFICIENT_MATERIAL;
constexpr int ACTION_DONE = H_ACTION_DONE;

// Clamping replaces a silent wrap in the narrowing cast: 40000 is stored as 32767, not as a
// negative stock.
int16_t saturated16(int64_t v)
{
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

}  // namespace

// ---- Preparing ----

int prep_repair_action(a_unit *unit, a_unit *actee, a_unit *target)
{
    return prepare_action(unit, actee, ACTION_REPAIR, {target});
}

int prep_disband_action(a_unit *unit, a_unit *actee)
{
    return prepare_action(unit, actee, ACTION_DISBAND, {});
}

int prep_transfer_part_action(a_unit *unit, a_unit *actee, int parts, a_unit *receiver)
{
    if (receiver == nullptr)
        return prepare_action(unit, actee, ACTION_TRANSFER_PART, {parts, 0});
    return prepare_action(unit, actee, ACTION_TRANSFER_PART, {parts, receiver});
}

int prep_change_type_action(a_unit *unit, a_unit *actee, int utype)
{
    return prepare_action(unit, actee, ACTION_CHANGE_TYPE, {utype});
}

// ---- Repair ----

int check_repair_action(a_unit *unit, a_unit *actee, a_unit *target)
{
    // The table lookups below index by the types of actee and target, so all three units are
    // tested first.
    if (!in_play(unit) || !in_play(actee) || target == nullptr || !in_play(target))
        return ACTION_ERROR;
    int u = actee->type, t = target->type;
    int cost = uu_acp_to_repair(u, t);
    // Two point tests give two answers. Failing can_have_enough_acp means CANNOT_DO here, while
    // failing has_enough_acp gives INSUFFICIENT_ACP only at the end, once every other condition
    // holds. The actee's type sets the price, but the acting unit pays it.
    if (cost <= 0 || !can_have_enough_acp(unit, cost))
        return CANNOT_DO;
    if (uu_repair(u, t) <= 0)
        return ACTION_ERROR;
    if (target->hp >= u_hp_max(t))
        return ACTION_ERROR;
    if (actee->hp < uu_hp_to_repair(u, t))
        return ACTION_ERROR;
    // um_to_repair is a stock that must be at hand, um_consumption_per_repair is what the step
    // takes. With 10 and 3, an actee holding 5 is refused although it could cover the 3, and one
    // holding 10 ends with 7.
    for (int m = 0; m < nummtypes; ++m)
        if (actee->supply[m] < um_to_repair(t, m)
            || actee->supply[m] < um_consumption_per_repair(t, m))
            return INSUFFICIENT_MATERIAL;
    return has_enough_acp(unit, cost) ? ACTION_OK : INSUFFICIENT_ACP;
}

int do_repair_action(a_unit *unit, a_unit *actee, a_unit *target)
{
    int u = actee->type, t = target->type;
    // The table value goes through prob_fraction, so the hp gained is not simply the entry.
    // Materials and points are spent below whatever it comes to.
    int hp = prob_fraction(uu_repair(u, t));
    add_to_unit_hp(target, hp);
    for (int m = 0; m < nummtypes; ++m)
        actee->supply[m] = saturated16(static_cast<int64_t>(actee->supply[m])
                                       - um_consumption_per_repair(t, m));
    use_up_acp(unit, uu_acp_to_repair(u, t));
    return ACTION_DONE;
}

// ---- Disband ----

int check_disband_action(a_unit *unit, a_unit *actee)
{
    if (!in_play(unit) || !in_play(actee))
        return ACTION_ERROR;
    int cost = u_acp_to_disband(actee->type);
    // Both entries must be positive: with no hp lost per step, repeated disbanding would never
    // reach the end of the unit.
    if (cost > 0 && u_hp_per_disband(actee->type) > 0)
        return has_enough_acp(unit, cost) ? ACTION_OK : INSUFFICIENT_ACP;
    return CANNOT_DO;
}

int do_disband_action(a_unit *unit, a_unit *actee)
{
    // The type is kept because the actee may be killed before the payment at the end needs it.
    int u = actee->type;
    for (int m = 0; m < nummtypes; ++m) {
        int percent = um_supply_per_disband(u, m);
        if (percent <= 0 || actee->supply[m] <= 0)
            continue;
        // The percentage applies to what is still held and rounds down. At 50 percent a stock of
        // 30 gives up 15, then 7 of the remaining 15; at 10 percent a stock of 5 gives up nothing.
        int64_t amount = static_cast<int64_t>(percent) * actee->supply[m] / 100;
        actee->supply[m] = saturated16(actee->supply[m] - amount);
        distribute_material_surplus(actee, m, static_cast<int>(amount));
    }
    int loss = u_hp_per_disband(u);
    // A loss equal to the remaining hp already finishes the unit. With 10 hp and a loss of 4, the
    // steps leave 6, then 2, and the third kills it.
    if (loss < actee->hp) {
        actee->hp = actee->hp2 = static_cast<int16_t>(actee->hp - loss);
    } else {
        // Only the final step yields the recycleable materials, and they are handed on before
        // kill_unit, while the actee is still in play.
        for (int m = 0; m < nummtypes; ++m)
            if (um_recycleable(u, m) > 0)
                distribute_material_surplus(actee, m, um_recycleable(u, m));
        kill_unit(actee, H_UNIT_DISBANDED);
    }
    use_up_acp(unit, u_acp_to_disband(u));
    return ACTION_DONE;
}

// ---- Transfer-part ----

int check_transfer_part_action(a_unit *unit, a_unit *actee, int parts, a_unit *)
{
    if (!in_play(unit) || !in_play(actee) || parts <= 0)
        return ACTION_ERROR;
    int u = actee->type;
    int cost = u_acp_to_transfer_part(u);
    if (cost <= 0)
        return CANNOT_DO;
    a_side *side = unit->side;
    // These are limits on making units of type u, and they apply even when the parts would go to
    // an existing receiver. A null canbuild sets no limit.
    if ((side->canbuild != nullptr && side->canbuild[u] == 0)
        || !new_unit_allowed_on_side(u, side) || !can_have_enough_acp(unit, cost))
        return CANNOT_DO;
    if (u_parts(u) <= 1)
        return ACTION_ERROR;
    return has_enough_acp(unit, cost) ? ACTION_OK : INSUFFICIENT_ACP;
}

int do_transfer_part_action(a_unit *unit, a_unit *actee, int parts, a_unit *receiver)
{
    int u = actee->type;
    // No more than the hp the actee has; a count from outside may be huge.
    int64_t h = static_cast<int64_t>(parts) * (u_hp_max(u) / divisor_of(u_parts(u)));
    // With u_hp_max 20 and u_parts 4 a part is worth 5 hp, so 3 parts ask for 15. An actee with 12
    // hp gives all 12 and is then killed as merged.
    h = std::clamp<int64_t>(h, 0, actee->hp);
    a_unit *other = receiver;
    if (receiver != nullptr) {
        add_to_unit_hp(receiver, static_cast<int>(h));
    } else {
        other = create_unit(u, 1);
        // Nothing has been taken from the actee or charged yet, so this failure leaves both as
        // they were.
        if (other == nullptr)
            return ACTION_ERROR;
        other->hp = other->hp2 = static_cast<int16_t>(std::min<int64_t>(h, u_hp_max(u)));
        // The new unit takes side and original side from the acting unit, not from the actee.
        set_unit_side(other, unit->side);
        set_unit_origside(other, unit->origside);
        assign_unit_number(other);
        int x = actee->x, y = actee->y;
        // The new unit gets the actee's cell only if its type can both occupy it and survive
        // there. Otherwise it stays out of the world, yet the hp still move and the points are
        // still charged.
        if (type_can_occupy_cell(u, x, y) && type_survives_in_cell(u, x, y))
            enter_cell(other, x, y);
        else
            run_warning("transfer_part complications, leaving unit offworld");
    }
    if (h < actee->hp)
        actee->hp = actee->hp2 = static_cast<int16_t>(actee->hp - h);
    else
        kill_unit(actee, H_UNIT_MERGED);
    // The actee may just have been merged away.
    if (alive(actee))
        update_unit_display(actee->side, actee, 1);
    update_unit_display(other->side, other, 1);
    use_up_acp(unit, u_acp_to_transfer_part(u));
    return ACTION_DONE;
}

// ---- Change-type ----

namespace {

// The scale of a type's points: "acp-max" when set, else "acp-per-turn".
int acp_scale(int u)
{
    return u_acp_max(u) >= 0 ? u_acp_max(u) : u_acp(u);
}

// 1 when the unit's direct occupants of each type whose entry is set
// number exactly that entry.
bool occupants_match(a_unit *actee, int old)
{
    std::vector<int32_t> counts(numutypes, 0);
    for (a_unit *occ = actee->occupant; occ != nullptr; occ = occ->nexthere)
        if (occ->type >= 0 && occ->type < numutypes)
            ++counts[occ->type];
    for (int k = 0; k < numutypes; ++k) {
        // An entry is an exact count, not a minimum: 2 is failed by three such occupants as well
        // as by one. Types with entry 0 may be aboard in any number.
        int wanted = uu_occs_to_change_type(old, k);
        if (wanted != 0 && counts[k] != wanted)
            return false;
    }
    return true;
}

}  // namespace

int check_change_type_action(a_unit *unit, a_unit *actee, int utype)
{
    if (!in_play(unit) || !in_play(actee) || utype < 0 || utype >= numutypes)
        return ACTION_ERROR;
    int old = actee->type;
    // While a turn starts, only the type's automatic upgrade is accepted; otherwise
    // uu_change_type_to decides.
    if (at_turn_start ? utype != u_auto_upgrade_to(old) : !uu_change_type_to(old, utype))
        return CANNOT_DO;
    int cost = uu_acp_to_change_type(old, utype);
    bool points_count = !at_turn_start && !u_acp_independent(unit->type);
    if (points_count && cost <= 0)
        return CANNOT_DO;
    if (g_turn() < uu_turn_to_change_type(old, utype))
        return INSUFFICIENT_MATERIAL;
    if (!type_allowed_on_side(utype, actee->side))
        return CANNOT_DO;
    // A demand above the old type's cxp maximum is refused outright, while a unit merely short of
    // reachable cxp gets INSUFFICIENT_MATERIAL further down.
    if (uu_cxp_to_change_type(old, utype) > u_cxp_max(old))
        return CANNOT_DO;
    if (points_count && !has_enough_acp(unit, cost))
        return INSUFFICIENT_ACP;
    if (actee->size < uu_size_to_change_type(old, utype)
        || actee->cxp < uu_cxp_to_change_type(old, utype))
        return INSUFFICIENT_MATERIAL;
    for (int m = 0; m < nummtypes; ++m)
        if (actee->supply[m] < um_to_change_type(old, m))
            return INSUFFICIENT_MATERIAL;
    a_side *side = actee->side;
    // Once one advance is required, a unit without a side, or a side without an advances_done
    // table, fails.
    for (int a = 0; a < numatypes; ++a)
        if (ua_to_change_type(old, a) != 0
            && (side == nullptr || side->advances_done == nullptr || side->advances_done[a] != -2))
            return INSUFFICIENT_MATERIAL;
    if (!occupants_match(actee, old))
        return INSUFFICIENT_MATERIAL;
    return ACTION_OK;
}

int do_change_type_action(a_unit *unit, a_unit *actee, int utype)
{
    // Type and cost are read before the change, since unit and actee may be the same and the old
    // type would be lost.
    int acting_type = unit->type;
    int cost = uu_acp_to_change_type(actee->type, utype);
    change_unit_type(actee, utype, H_UNIT_TYPE_CHANGED, nullptr);
    update_unit_display(actee->side, actee, 1);
    if (u_acp_independent(unit->type) || unit->act == nullptr)
        return ACTION_DONE;
    int64_t scale = acp_scale(acting_type);
    // The cost is rescaled from the acting type's points to the new type's, rounding down: cost 2
    // with scales 4 and 8 charges 4. A scale of 0 charges nothing.
    int64_t charge = scale > 0 ? static_cast<int64_t>(cost) * acp_scale(utype) / scale : 0;
    // The charge is cut to what lies above the new type's minimum: with 3 points, a minimum of 0
    // and a charge of 4, only 3 are taken. The check skips the points test at turn start, so the
    // charge can exceed what is left.
    int64_t room = static_cast<int64_t>(unit->act->acp) - u_acp_min(utype);
    if (charge >= room)
        charge = room;
    use_up_acp(unit, static_cast<int>(std::clamp<int64_t>(charge, INT32_MIN, INT32_MAX)));
    return ACTION_DONE;
}
