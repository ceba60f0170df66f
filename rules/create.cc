// Making units.  A create action (into a transport or into a cell) makes a
// new unit beside its creator, usually incomplete; build actions add cp to
// it until it reaches its type's completeness, and make_unit_complete then
// gives it hp, a name, supplies, an action state and a plan.  A creator set
// up to be used by the new unit is garrisoned into it.
//
// The material rules of the three actions are one pair of walks over the
// materials (the check's and the step's), parametrised by what a unit
// needs of each material, so that the three stay the same rule.  Stocks
// are 16-bit and treasuries 32-bit; sums are taken in 64 bits.
#include "rules/create.h"

#include <algorithm>
#include <cstdint>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/plans.h"
#include "rules/actions.h"
#include "rules/rules.h"
#include "setup/init.h"
#include "text/nlang.h"
#include "turns/run.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

int side_has_treasury(const a_side *side, int m)
{
    return side != nullptr && side->treasury != nullptr && m_treasury(m)
           && (side != indepside || g_indepside_has_treasury());
}

int treasury_only(const a_unit *unit, int m)
{
    return side_has_treasury(unit->side, m) && um_takes_from_treasury(unit->type, m)
           && um_storage_x(unit->type, m) <= 0;
}

namespace {

constexpr int ACTION_OK = H_ACTION_OK;
constexpr int ACTION_ERROR = H_ACTION_ERROR;
constexpr int CANNOT_DO = H_CANNOT_DO;
constexpr int INSUFFICIENT_ACP = H_INSUFFICIENT_ACP;
constexpr int INSUFFICIENT_MATERIAL = H_INSUFFICIENT_MATERIAL;
constexpr int TOO_FAR = H_TOO_FAR;
constexpr int ACTION_DONE = H_ACTION_DONE;
constexpr int BUILD_COMPLETED = H_BUILD_COMPLETED;

// Gain counts: a unit the side built.
constexpr int GAIN_BUILT = 1;

int16_t saturated16(int64_t v)
{
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

bool valid_utype(int u)
{
    return u >= 0 && u < numutypes;
}

int tooling_for(const a_unit *unit, int u)
{
    return unit->tooling != nullptr ? unit->tooling[u] : 0;
}

// What the check of a making action asks of each material: the amount
// used (need) and the amount that must be at hand (at_hand).
struct material_rule {
    int (*need)(int actor_type, int made_type, int m, int cp);
    int (*at_hand)(int actor_type, int m);
};

int creation_need(int, int made_type, int m, int)
{
    return um_consumption_on_creation(made_type, m);
}

int build_need(int actor_type, int made_type, int m, int cp)
{
    return build_step_consumption(actor_type, made_type, m, cp);
}

const material_rule creating = {creation_need, um_to_create};
const material_rule building = {build_need, um_to_build};

// The material test of a making check: 38 when the actee cannot store
// what is needed, 41 when it cannot have it at hand, else 36.
int check_making_materials(a_unit *actee, int made_type, int cp, const material_rule &rule)
{
    int u = actee->type;
    a_side *side = actee->side;
    for (int m = 0; m < nummtypes; ++m) {
        int need = rule.need(u, made_type, m, cp);
        int at_hand = rule.at_hand(u, m);
        int64_t available;
        if (treasury_only(actee, m)) {
            available = side->treasury[m];
        } else {
            int storage = um_storage_x(u, m);
            if (storage < need || storage < at_hand)
                return CANNOT_DO;
            available = actee->supply[m];
            if (side_has_treasury(side, m) && um_takes_from_treasury(u, m)) {
                int64_t room = std::max<int64_t>(0, static_cast<int64_t>(storage) - actee->supply[m]);
                available += std::min<int64_t>(side->treasury[m], room);
            }
        }
        if (available < at_hand || available < need)
            return INSUFFICIENT_MATERIAL;
    }
    return ACTION_OK;
}

// The warnings of a making step that finds a material missing: the verb
// for a treasury-only shortfall and for one the treasury cannot cover.
struct shortage_words {
    const char *treasury_only;
    const char *uncovered;
};

const shortage_words create_in_words = {"create", "create"};
const shortage_words create_at_words = {"build", "create"};
const shortage_words build_words = {"build", "build"};

// Makes sure the actee has (or its treasury holds) what the step uses,
// moving shortfalls from the treasury into the actee's stock.  Answers
// false after a warning when a material cannot be had; shortfalls moved
// for earlier materials stay moved.
bool prepare_making_materials(a_unit *actee, int made_type, int cp, const material_rule &rule,
                              const shortage_words &words)
{
    int u = actee->type;
    a_side *side = actee->side;
    for (int m = 0; m < nummtypes; ++m) {
        int need = rule.need(u, made_type, m, cp);
        if (um_storage_x(u, m) < need && !um_takes_from_treasury(u, m)) {
            run_warning("%s unable to create %s due to lack of enough storage space for %s.",
                        short_unit_handle(actee), u_type_name(made_type), m_type_name(m));
            return false;
        }
        if (treasury_only(actee, m)) {
            if (side->treasury[m] < need) {
                run_warning("%s unable to %s %s due to unexpected lack of %s.",
                            short_unit_handle(actee), words.treasury_only,
                            u_type_name(made_type), m_type_name(m));
                return false;
            }
            continue;
        }
        if (actee->supply[m] >= need)
            continue;
        int shortfall = need - actee->supply[m];
        if (!side_has_treasury(side, m) || !um_takes_from_treasury(u, m)
            || side->treasury[m] < shortfall) {
            run_warning("%s unable to %s %s due to unexpected lack of %s.",
                        short_unit_handle(actee), words.uncovered, u_type_name(made_type),
                        m_type_name(m));
            return false;
        }
        side->treasury[m] -= shortfall;
        actee->supply[m] = saturated16(static_cast<int64_t>(actee->supply[m]) + shortfall);
    }
    return true;
}

// Takes what the step uses from the treasury or the actee's stock.
void consume_making_materials(a_unit *actee, int made_type, int cp, const material_rule &rule)
{
    for (int m = 0; m < nummtypes; ++m) {
        int need = rule.need(actee->type, made_type, m, cp);
        if (treasury_only(actee, m))
            actee->side->treasury[m] -= need;
        else
            actee->supply[m] = saturated16(static_cast<int64_t>(actee->supply[m]) - need);
    }
}

// The part both create steps share after their materials are ready: the
// new unit made, paid for and initialised.  Null when no unit can be made.
a_unit *make_new_unit(a_unit *unit, a_unit *actee, int utype)
{
    a_unit *newunit = create_unit(utype, 0);
    if (newunit == nullptr)
        return nullptr;
    consume_making_materials(actee, utype, 0, creating);
    init_created_unit(newunit, actee, unit->side);
    actee->creation_id = newunit->id;
    if (uu_builder_can_reuse_cp(actee->type, utype)) {
        // Salvaged cp fills the new unit up to its type's cp and no
        // further; a unit made above it gives nothing back to the stash.
        int64_t d = std::min<int64_t>(actee->cp_stash,
                                      static_cast<int64_t>(u_cp(utype)) - newunit->cp);
        d = std::max<int64_t>(d, 0);
        newunit->cp = saturated16(newunit->cp + d);
        actee->cp_stash = saturated16(actee->cp_stash - d);
    }
    return newunit;
}

// The end both create steps share: the event or the completion, the gain
// and the payment.
int finish_creation(a_unit *unit, a_unit *actee, a_unit *newunit, int cost)
{
    // A new unit that could not stay where it was put is already gone.
    if (alive(newunit)) {
        if (!completed(newunit)) {
            int sn = side_number(actee->side);
            record_event(H_UNIT_CREATED, side_bit(sn), {sn, newunit->id});
        } else {
            garrison_unit(actee, newunit);
            make_unit_complete(newunit);
        }
    }
    if (actee->hp > 0)
        count_gain(actee->side, newunit->type, GAIN_BUILT);
    use_up_acp(unit, cost);
    return ACTION_DONE;
}

// The growth case of create-in: an advanced unit making one more of its
// own transport's type.
bool is_growth(a_unit *actee, int utype, a_unit *transport)
{
    return u_advanced(utype) && actee->transport == transport && transport->type == utype;
}

}  // namespace

// ---- Preparing ----

int prep_create_in_action(a_unit *unit, a_unit *actee, int utype, a_unit *transport)
{
    return prepare_action(unit, actee, ACTION_CREATE_IN, {utype, transport});
}

int prep_create_at_action(a_unit *unit, a_unit *actee, int utype, int x, int y, int z)
{
    return prepare_action(unit, actee, ACTION_CREATE_AT, {utype, x, y, z});
}

int prep_build_action(a_unit *unit, a_unit *actee, a_unit *target)
{
    return prepare_action(unit, actee, ACTION_BUILD, {target});
}

// ---- Creating ----

int check_create_common(a_unit *unit, a_unit *actee, int utype, int x, int y)
{
    if (!in_play(unit) || !in_play(actee) || !valid_utype(utype))
        return ACTION_ERROR;
    int u = actee->type;
    int cost = uu_acp_to_create(u, utype);
    if (cost <= 0 || !can_have_enough_acp(unit, cost))
        return CANNOT_DO;
    a_side *side = unit->side;
    if ((side->canbuild != nullptr && side->canbuild[utype] == 0)
        || !new_unit_allowed_on_side(utype, side))
        return CANNOT_DO;
    if (tooling_for(actee, utype) < uu_tp_to_build(u, utype))
        return ACTION_ERROR;
    if (distance(actee->x, actee->y, x, y) > uu_create_range(u, utype))
        return TOO_FAR;
    if (actee->transport != nullptr && !uu_occ_can_build(actee->transport->type, u))
        return ACTION_ERROR;
    if (!has_enough_acp(unit, cost))
        return INSUFFICIENT_ACP;
    return check_making_materials(actee, utype, 0, creating);
}

int check_create_in_action(a_unit *unit, a_unit *actee, int utype, a_unit *transport)
{
    if (transport == nullptr || !in_play(transport))
        return ACTION_ERROR;
    int result = check_create_common(unit, actee, utype, transport->x, transport->y);
    if (result != ACTION_OK)
        return result;
    if (is_growth(actee, utype, transport))
        return ACTION_OK;
    if (type_can_occupy(utype, transport) && transport_depth_allows_new(transport))
        return ACTION_OK;
    return ACTION_ERROR;
}

int check_create_at_action(a_unit *unit, a_unit *actee, int utype, int x, int y, int)
{
    if (!inside_area(x, y))
        return ACTION_ERROR;
    int result = check_create_common(unit, actee, utype, x, y);
    if (result != ACTION_OK)
        return result;
    if (type_can_occupy_cell(utype, x, y) && type_survives_in_cell(utype, x, y))
        return ACTION_OK;
    if (type_can_occupy_cell_without(utype, x, y, actee) && type_survives_in_cell(utype, x, y)
        && (type_can_occupy_empty_type(actee->type, utype)
            || creation_garrisons_creator(actee->type, utype)))
        return ACTION_OK;
    return ACTION_ERROR;
}

int creation_garrisons_creator(int creator_type, int utype)
{
    return uu_hp_to_garrison(creator_type, utype) >= u_hp_max(creator_type)
           && uu_creation_cp(creator_type, utype) >= u_cp(utype);
}

int do_create_in_action(a_unit *unit, a_unit *actee, int utype, a_unit *transport)
{
    int cost = uu_acp_to_create(actee->type, utype);
    if (is_growth(actee, utype, transport)) {
        transport->size = saturated16(transport->size + 1);
        update_unit_display(transport->side, transport, 1);
        garrison_unit(actee, transport);
        use_up_acp(unit, cost);
        return ACTION_DONE;
    }
    if (!prepare_making_materials(actee, utype, 0, creating, create_in_words))
        return ACTION_ERROR;
    a_unit *newunit = make_new_unit(unit, actee, utype);
    if (newunit == nullptr)
        return ACTION_ERROR;
    enter_transport(newunit, transport);
    return finish_creation(unit, actee, newunit, cost);
}

int do_create_at_action(a_unit *unit, a_unit *actee, int utype, int x, int y, int)
{
    int cost = uu_acp_to_create(actee->type, utype);
    if (!prepare_making_materials(actee, utype, 0, creating, create_at_words))
        return ACTION_ERROR;
    a_unit *newunit = make_new_unit(unit, actee, utype);
    if (newunit == nullptr)
        return ACTION_ERROR;
    bool survives = type_survives_in_cell(utype, x, y);
    if (type_can_occupy_cell(utype, x, y) && survives) {
        enter_cell(newunit, x, y);
    } else if (can_occupy_cell_without(newunit, x, y, actee) && survives
               && can_occupy(actee, newunit) && transport_depth_allows(actee, newunit)) {
        // The creator boards the unit it made.
        leave_cell(actee);
        enter_cell(newunit, x, y);
        enter_transport(actee, newunit);
    } else if (can_occupy_cell_without(newunit, x, y, actee) && survives
               && creation_garrisons_creator(actee->type, utype)) {
        leave_cell(actee);
        enter_cell(newunit, x, y);
    } else {
        run_error("construction/occupation complications");
    }
    return finish_creation(unit, actee, newunit, cost);
}

void init_created_unit(a_unit *newunit, a_unit *creator, a_side *side)
{
    int u = newunit->type;
    newunit->hp = newunit->hp2 = 1;
    newunit->cp = static_cast<int16_t>(uu_creation_cp(creator->type, u));
    set_unit_side(newunit, side);
    set_unit_origside(newunit, side);
    assign_unit_number(newunit);
    for (int m = 0; m < nummtypes; ++m) {
        int stock = std::max<int>(newunit->supply[m], um_created_supply(u, m));
        newunit->supply[m] = static_cast<int16_t>(std::min<int>(stock, um_storage_x(u, m)));
    }
    int newmax = u_morale_max(u);
    if (newmax <= 0)
        return;
    int oldmax = u_morale_max(creator->type);
    if (oldmax <= 0) {
        newunit->morale = static_cast<int16_t>(newmax);
        return;
    }
    int64_t morale = static_cast<int64_t>(creator->morale) * 100 / oldmax;
    morale = morale * uu_creation_morale(creator->type, u) / 100;
    morale = morale * newmax / 100;
    newunit->morale = saturated16(morale);
}

// ---- Building ----

int build_step_consumption(int builder_type, int built_type, int m, int cp)
{
    int64_t k = uu_cp_per_build(builder_type, built_type);
    int64_t whole = u_cp(built_type);
    int64_t v = static_cast<int64_t>(um_consumption_per_build(built_type, m)) * k * 100;
    // A type of no cp is complete from the start: there are no steps.
    if (v == 0 || whole <= 0)
        return 0;
    v /= whole;
    int64_t result = v / 100;
    if (v % 100 >= (cp + k) * 100 / whole)
        ++result;
    return static_cast<int>(std::clamp<int64_t>(result, INT32_MIN, INT32_MAX));
}

int check_build_action(a_unit *unit, a_unit *actee, a_unit *target)
{
    if (!in_play(unit) || !in_play(actee) || target == nullptr || !in_play(target))
        return ACTION_ERROR;
    int u = actee->type, t = target->type;
    int cost = uu_acp_to_build(u, t);
    if (cost <= 0 || !can_have_enough_acp(unit, cost))
        return CANNOT_DO;
    if (uu_cp_per_build(u, t) <= 0)
        return ACTION_ERROR;
    if (tooling_for(actee, t) < uu_tp_to_build(u, t))
        return ACTION_ERROR;
    // Only an incomplete unit is built on; a complete one of a type in
    // several parts is below its type's cp, yet done.
    if (completed(target))
        return ACTION_ERROR;
    if (distance(unit->x, unit->y, target->x, target->y) > uu_build_range(unit->type, t))
        return ACTION_ERROR;
    a_unit *transport = actee->transport;
    if (transport != nullptr && completed(transport) && !uu_occ_can_build(transport->type, u))
        return ACTION_ERROR;
    if (!has_enough_acp(unit, cost))
        return INSUFFICIENT_ACP;
    return check_making_materials(actee, t, target->cp, building);
}

int do_build_action(a_unit *unit, a_unit *actee, a_unit *target)
{
    int u = actee->type, t = target->type;
    int cost = uu_acp_to_build(u, t);
    // Every material rule of the step reads the cp before it.
    int cp = target->cp;
    if (!prepare_making_materials(actee, t, cp, building, build_words))
        return ACTION_ERROR;
    int gain = std::min<int>(uu_cp_per_build(u, t), completenesses[t] - cp);
    target->cp = saturated16(static_cast<int64_t>(cp) + gain);
    consume_making_materials(actee, t, cp, building);
    int result = ACTION_DONE;
    if (completed(target)) {
        garrison_unit(actee, target);
        make_unit_complete(target);
        result = BUILD_COMPLETED;
    }
    update_unit_display(target->side, target, 1);
    use_up_acp(unit, cost);
    return result;
}

// ---- Garrisoning and completing ----

void garrison_unit(a_unit *user, a_unit *unit)
{
    int g = uu_hp_to_garrison(user->type, unit->type);
    if (g < user->hp) {
        user->hp = saturated16(user->hp - g);
        user->hp2 = saturated16(static_cast<int64_t>(user->hp2) - g);
        return;
    }
    int ox = user->x, oy = user->y;
    bool had_cell = inside_area(ox, oy);
    leave_cell(user);
    if (unit->transport == user) {
        leave_transport(unit);
        if (had_cell)
            enter_cell(unit, ox, oy);
    }
    a_unit *next = nullptr;
    for (a_unit *occ = user->occupant; occ != nullptr; occ = next) {
        // Moving an occupant relinks it: take the next one first.
        next = occ->nexthere;
        a_unit *outer = unit->transport;
        if (can_occupy(occ, unit) && transport_depth_allows(occ, unit)) {
            leave_transport(occ);
            enter_transport(occ, unit);
        } else if (outer != nullptr && outer != user && can_occupy(occ, outer)
                   && transport_depth_allows(occ, outer)) {
            leave_transport(occ);
            enter_transport(occ, outer);
        } else if (had_cell && type_can_occupy_cell(occ->type, ox, oy)
                   && type_survives_in_cell(occ->type, ox, oy)) {
            leave_transport(occ);
            enter_cell(occ, ox, oy);
        } else {
            continue;
        }
        update_unit_display(user->side, user, 1);
    }
    tmphevtdata1 = unit->id;
    kill_unit(user, H_UNIT_GARRISONED);
}

void make_unit_complete(a_unit *unit)
{
    int u = unit->type;
    a_side *side = unit->side;
    unit->cp = static_cast<int16_t>(std::max<int>(unit->cp, u_cp(u) / divisor_of(u_parts(u))));
    unit->hp = unit->hp2 = static_cast<int16_t>(u_hp_max(u) / divisor_of(u_parts(u)));
    make_up_unit_name(unit);
    cover_area(side, unit, unit->transport, -1, -1, unit->x, unit->y);
    kick_out_enemy_users(side, unit->x, unit->y);
    if (u_is_transport(u))
        update_cancarry_vector(side);
    for (int m = 0; m < nummtypes; ++m) {
        int stock = std::max<int>(unit->supply[m], um_completed_supply(u, m));
        unit->supply[m] = static_cast<int16_t>(std::min<int>(stock, um_storage_x(u, m)));
    }
    if (unit->transport != nullptr)
        for (int m = 0; m < nummtypes; ++m)
            try_sharing(unit->transport, unit, m);
    init_unit_actorstate(unit, 0);
    init_unit_plan(unit);
    if (unit->act != nullptr) {
        compute_acp(unit);
        if (unit->act->initacp > 0) {
            if (side->actionvector == nullptr) {
                side->actionvector = make_unit_vector(std::max<int32_t>(100, numunits));
                clear_unit_vector(side->actionvector);
            }
            side->actionvector = add_unit_to_vector(side->actionvector, unit, 0);
        }
    }
    int32_t observers = 0;
    for (a_side *other = sidelist; other != nullptr; other = other->next)
        if (trusted_side(side, other))
            observers |= side_bit(side_number(other));
    record_event(H_UNIT_COMPLETED, observers, {side_number(side), unit->id});
    if (in_area(unit->x, unit->y))
        all_see_cell(unit->x, unit->y);
    if (Debug && dfp != nullptr)
        debug_printf("%s is completed\n", unit_desig(unit));
}
