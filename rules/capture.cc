// Capture: the base chance and the ways a type may capture, the capture
// action, one attempt with its detonation, protections and experience, and
// the taking over with the occupants' fates, the captured side's knowledge
// and the people and control of the cell.
//
// The attempt is split from its outer shell so that the shell can commit
// the damage of any detonation the attempt set off, whichever way the
// attempt ended.  The walks over occupants take the next one from the
// chain before handling the present one, since handling may remove it.
#include "rules/capture.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/plans.h"
#include "rules/actions.h"
#include "rules/combat.h"
#include "rules/create.h"
#include "rules/move.h"
#include "rules/rules.h"
#include "text/nlang.h"
#include "turns/run.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

// Deeper transports than this are not followed when occupants are handled.
constexpr int MAX_OCCUPANT_DEPTH = 64;

int base_capture_chance(int c, int t, a_side *target_side)
{
    if (target_side == indepside)
        return indep_capture_chance(c, t);
    return uu_capture(c, t);
}

bool valid_type(int u)
{
    return u >= 0 && u < numutypes;
}

// The type fits the terrain by itself, without a transport.
bool fits_terrain(int u, int t)
{
    return ut_capacity_x(u, t) >= 1 || ut_size(u, t) <= t_capacity(t);
}

int stock(const a_unit *unit, int m)
{
    return unit->supply != nullptr ? unit->supply[m] : 0;
}

// Percentages compound and round down: 80 at 50 percent becomes 40 and, with a second protector of
// 50, 20; 5 at 50 percent becomes 2. The product is taken in 64 bits.
int scaled(int chance, int p)
{
    if (p == 100)
        return chance;
    return static_cast<int>(int64_t{chance} * p / 100);
}

int tech_level(a_side *side, int u)
{
    return side->tech != nullptr ? side->tech[u] : 0;
}

// Experience is gained only below the type's maximum, but the gain itself
// may pass it, as in combat.
void gain_cxp(a_unit *unit, int gain)
{
    // With a maximum of 10, a unit at 9 that gains 5 ends at 14 and gains nothing more after that.
    if (unit->cxp >= u_cxp_max(unit->type))
        return;
    unit->cxp = static_cast<int16_t>(
        std::clamp<int64_t>(int64_t{unit->cxp} + gain, INT16_MIN, INT16_MAX));
}

void add_coverage(a_side *side, int x, int y, int n)
{
    if (side->coverage == nullptr || !in_area(x, y) || n <= 0)
        return;
    int16_t &count = side->coverage[cell_index(x, y)];
    count = static_cast<int16_t>(std::min<int>(int{count} + n, INT16_MAX));
}

int see_always_units_at(int x, int y)
{
    int n = 0;
    walk_cell_at_every_depth(x, y, [&](a_unit *u) {
        if (valid_type(u->type) && u_see_always(u->type))
            ++n;
    });
    return n;
}

// Steps 1 to 8 of one attempt; detonation damage is left to the caller.
void attempt(a_unit *captor, a_unit *target)
{
    const int c = captor->type, t = target->type;
    // A captor without a side is not held to the tech level; the null test also guards tech_level,
    // which reads through the side.
    if (captor->side != nullptr && tech_level(captor->side, t) < u_tech_to_own(t))
        return;
    int chance = capture_chance(c, t, target->side);
    // A hopeless attempt ends here, before any draw, so it cannot set off the target.
    if (captor->hp <= 0 || target->hp <= 0 || chance < 1)
        return;
    const int tx = target->x, ty = target->y;
    // A captor that does not fit the target's terrain needs the target itself to bridge it; the
    // target's type is the first index, the captor's the second.
    if (!fits_terrain(c, terrain_at(tx, ty)) && uu_bridge(t, c) == 0)
        return;
    // The chance is drawn whether or not the target has gone off already.
    const bool goes_off = probability(uu_detonate_on_capture(t, c));
    if (goes_off && (target->flags & 1) == 0) {
        detonate_unit(target, tx, ty, target->z);
        if (captor->hp <= 0 || target->hp <= 0)
            return;
        // The blast may have changed what the chance depends on, so the chance and, below, the
        // types are read afresh.
        chance = capture_chance(captor->type, target->type, target->side);
    }
    const int tt = target->type, ct = captor->type;
    for (a_unit *occ = target->occupant; occ != nullptr; occ = occ->nexthere)
        if (in_play(occ) && completed(occ))
            chance = scaled(chance, uu_protection(occ->type, tt));
    for (a_unit *u = unit_at(target->x, target->y); u != nullptr; u = u->nexthere)
        if (u != target && in_play(u) && completed(u) && u->side == target->side)
            chance = scaled(chance, uu_stack_protection(u->type, tt));
    // Unlike the two loops above, this walk reaches units at every depth, does not leave out the
    // target, and goes by trust instead of by the same side. One unit can lower the chance twice,
    // by both tables.
    walk_cell_at_every_depth(target->x, target->y, [&](a_unit *u) {
        if (in_play(u) && completed(u) && trusted_side(u->side, target->side)) {
            chance = scaled(chance, uu_cellwide_protection_against(u->type, ct));
            chance = scaled(chance, uu_cellwide_protection_for(u->type, tt));
        }
    });
    if (probability(chance)) {
        capture_unit(captor, target, H_UNIT_CAPTURED);
    } else if (captor->transport != nullptr
               && (!fits_terrain(ct, terrain_at(target->x, target->y))
                   || !fits_terrain(ct, terrain_at(captor->x, captor->y)))) {
        // A carried captor that does not fit the terrain of the target's cell or of its own has
        // nowhere to fall back to, so failure kills it; where it fits both, it merely fails.
        report_combat(captor, target, "resist/slaughter");
        kill_unit(captor, H_UNIT_KILLED);
    } else {
        report_combat(captor, target, "resist");
    }
    // Both units learn from success and failure alike, but not when protection has brought the
    // chance down to 0.
    if (chance > 0) {
        gain_cxp(captor, uu_cxp_per_capture(ct, tt));
        gain_cxp(target, uu_cxp_per_capture(tt, ct));
    }
}

void handle_occupants(a_unit *captor, a_unit *transport, a_side *new_side, int depth);

// Escape is drawn first, then scuttling. An occupant that passes both draws is killed if the
// captor has no chance to take its type, and otherwise stays aboard.
void occupant_fate(a_unit *captor, a_unit *transport, a_unit *occupant, a_side *new_side,
                   int depth)
{
    (void)transport;
    const int c = captor->type, o = occupant->type;
    if (probability(uu_occ_escape(c, o))) {
        if (try_retreat(occupant, captor))
            report_combat(captor, occupant, "escape");
        return;
    }
    if (probability(uu_scuttle(o, c))) {
        kill_unit(occupant, H_UNIT_DISBANDED);
        return;
    }
    // Settled before the inner occupants are handled but acted on afterwards, so that those get
    // their own draws for escape and scuttling before their transport is killed.
    const bool doomed = capture_chance(c, o, occupant->side) <= 0;
    handle_occupants(captor, occupant, new_side, depth + 1);
    if (doomed)
        kill_unit(occupant, H_UNIT_KILLED);
}

// The occupants of transport whose side the captor's side does not trust.
void handle_occupants(a_unit *captor, a_unit *transport, a_side *new_side, int depth)
{
    if (depth > MAX_OCCUPANT_DEPTH)
        return;
    a_unit *next = nullptr;
    for (a_unit *occ = transport->occupant; occ != nullptr; occ = next) {
        next = occ->nexthere;
        if (!trusted_side(captor->side, occ->side))
            occupant_fate(captor, transport, occ, new_side, depth);
    }
}

// Steps 1 to 3 for the unit and its occupants at any depth.
void turn_over(a_unit *unit, int depth)
{
    const int u = unit->type;
    // Keeps a percentage of the experience, then caps it at the type's maximum: 30 at 50 percent
    // becomes 15.
    const int64_t cxp = int64_t{unit->cxp} * u_cxp_on_capture(u) / 100;
    unit->cxp = static_cast<int16_t>(std::clamp<int64_t>(std::min<int64_t>(cxp, u_cxp_max(u)),
                                                         INT16_MIN, INT16_MAX));
    // Relies on the side having been changed already: a unit back with its first side gains
    // morale, while with any other side it keeps half, 7 becoming 3.
    if (unit->side == unit->origside)
        change_morale(unit, 1, 50 * unit->morale + 100);
    else
        unit->morale = static_cast<int16_t>(unit->morale / 2);
    // The prepared action and the plan came from the former owner and must not be carried out for
    // the new one.
    if (unit->act != nullptr)
        unit->act->nextaction.type = ACTION_NONE;
    init_unit_plan(unit);
    if (depth >= MAX_OCCUPANT_DEPTH)
        return;
    a_unit *next = nullptr;
    for (a_unit *occ = unit->occupant; occ != nullptr; occ = next) {
        next = occ->nexthere;
        turn_over(occ, depth + 1);
    }
}

bool learn_terrain(a_side *side, a_side *old_side)
{
    if (side->terrain_view == nullptr)
        return false;
    bool learned = false;
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y) {
            if (!in_area(x, y))
                continue;
            const int idx = cell_index(x, y);
            const bool old_saw = old_side->terrain_view == nullptr || old_side->terrain_view[idx] != 0;
            if (!old_saw || side->terrain_view[idx] != 0)
                continue;
            // A view entry is the terrain plus 1, which leaves 0 for unseen; terrain 0 is thus
            // stored as 1.
            side->terrain_view[idx] = old_side->terrain_view != nullptr
                                          ? old_side->terrain_view[idx]
                                          : static_cast<uint8_t>(terrain_at(x, y) + 1);
            walk_cell_at_every_depth(x, y, [&](a_unit *u) {
                if (valid_type(u->type) && u_see_always(u->type)) {
                    see_exact(side, x, y);
                    add_coverage(side, x, y, 1);
                }
            });
            update_cell_display(side, x, y, UPDATE_CELL_CONTENTS);
            learned = true;
        }
    return learned;
}

}  // namespace

// ---- Chances ----

bool could_capture_by_attack(int c, int t, a_side *target_side)
{
    if (!(u_acp_independent(c) || uu_acp_to_attack(c, t) != 0))
        return false;
    const int model = g_combat_model();
    // The table's hit chance matters under model 0, the attack strength under model 1; any other
    // model closes this way.
    if (model == 0) {
        if (uu_hit(c, t) == 0)
            return false;
    } else if (model != 1 || u_attack(c) == 0) {
        return false;
    }
    return base_capture_chance(c, t, target_side) > 0;
}

bool could_capture_by_fire(int c, int t, a_side *target_side)
{
    // Closed under model 1, as is the capture action, so there an attack is the one remaining way
    // to capture.
    return (u_acp_independent(c) || u_acp_to_fire(c) != 0) && g_combat_model() != 1
           && fire_hit_chance(c, t) != 0 && base_capture_chance(c, t, target_side) > 0;
}

bool could_capture_by_capture(int c, int t, a_side *target_side)
{
    return (u_acp_independent(c) || uu_acp_to_capture(c, t) != 0) && g_combat_model() != 1
           && base_capture_chance(c, t, target_side) > 0;
}

bool could_capture(int c, int t, a_side *target_side)
{
    return could_capture_by_attack(c, t, target_side) || could_capture_by_fire(c, t, target_side)
           || could_capture_by_capture(c, t, target_side);
}

// The base chance counts only if at least one of the three ways is open. The types are tested
// first because they index the tables.
int capture_chance(int c, int t, a_side *target_side)
{
    if (!valid_type(c) || !valid_type(t))
        return 0;
    return could_capture(c, t, target_side) ? base_capture_chance(c, t, target_side) : 0;
}

// ---- The action ----

int prep_capture_action(a_unit *unit, a_unit *unit2, a_unit *target)
{
    if (target == nullptr)
        return 0;
    return prepare_action(unit, unit2, ACTION_CAPTURE, {target});
}

int check_capture_action(a_unit *unit, a_unit *captor, a_unit *target)
{
    if (g_combat_model() == 1)
        return H_ACTION_ERROR;
    // Equal sides are refused without exception, so independent units cannot capture each other,
    // although check_attack_action lets them fight.
    if (unit == nullptr || captor == nullptr || target == nullptr || !in_play(unit)
        || !in_play(captor) || !in_play(target) || captor == target
        || captor->side == target->side)
        return H_ACTION_ERROR;
    const int c = captor->type, t = target->type;
    const int acp = uu_acp_to_capture(c, t);
    if (acp <= 0 || capture_chance(c, t, target->side) == 0)
        return H_CANNOT_DO;
    if (distance(captor->x, captor->y, target->x, target->y) > 1)
        return H_TOO_FAR;
    if (!has_enough_acp(unit, acp))
        return H_INSUFFICIENT_ACP;
    for (int m = 0; m < nummtypes; ++m)
        if (stock(captor, m) < um_to_attack(c, m))
            return H_INSUFFICIENT_MATERIAL;
    return H_ACTION_OK;
}

int do_capture_action(a_unit *unit, a_unit *captor, a_unit *target)
{
    // Price and side are read before the attempt, which can kill or convert a unit. The outcome is
    // then read off the target, since attempt_capture returns nothing.
    const int acp = uu_acp_to_capture(captor->type, target->type);
    a_side *const side = captor->side;
    attempt_capture(captor, target);
    use_up_acp(unit, acp);
    return alive(target) && target->side == side ? H_CAPTURE_SUCCEEDED : H_CAPTURE_FAILED;
}

// ---- One attempt ----

void attempt_capture(a_unit *captor, a_unit *target)
{
    if (captor == nullptr || target == nullptr || !valid_type(captor->type)
        || !valid_type(target->type))
        return;
    // The mark limits the commit to detonations set off by this attempt and leaves earlier ones to
    // whoever began them.
    const int mark = detonation_mark();
    attempt(captor, target);
    commit_detonations_since(mark, -1);
}

// ---- Taking over ----

void capture_unit(a_unit *captor, a_unit *target, int reason)
{
    // Noted first because killing or turning over the target may change them, and the looks at the
    // end need the old side and cell.
    const int x = target->x, y = target->y, tt = target->type, ct = captor->type;
    a_side *const old_side = target->side;
    a_side *const captor_side = captor->side;
    a_side *new_side = captor_side;
    // A unit taken from a third party returns to its first side when the captor's side trusts that
    // side; otherwise the captor's side gets it.
    if (target->origside != nullptr && target->origside != captor_side
        && trusted_side(captor_side, target->origside))
        new_side = target->origside;
    // Either kill makes the alive test below fail, so nothing is taken over and only the final
    // looks at the cell remain.
    if (probability(uu_scuttle(tt, ct)))
        kill_unit(target, H_UNIT_DISBANDED);
    else if (!unit_allowed_on_side(target, new_side))
        kill_unit(target, H_UNIT_KILLED);
    if (alive(target)) {
        report_combat(captor, target, new_side == target->origside ? "liberate" : "capture");
        // Occupants are dealt with before the side change, while their sides still tell which of
        // them the captor does not trust.
        handle_occupants(captor, target, new_side, 0);
        change_unit_side(target, new_side, reason, captor);
        garrison_unit(captor, target);
        update_unit_display(captor_side, captor, 1);
        // Must follow change_unit_side, because turn_over compares the unit's present side with
        // its first one.
        transfer_captured_knowledge(captor, target, old_side);
        if (area.people_sides != nullptr && any_people_side_changes != 0
            && probability(people_surrender_chance(tt, x, y)))
            change_people_side_around(x, y, tt, captor_side);
        // A negative control range means that the type leaves the control of cells alone.
        if (area.control_sides != nullptr && ut_control_range(tt, terrain_at(x, y)) >= 0)
            change_control_side_around(x, y, tt, captor_side);
        kick_out_enemy_users(captor_side, x, y);
    }
    see_exact(old_side, x, y);
    update_cell_display(old_side, x, y, UPDATE_CELL_CONTENTS);
    all_see_cell(x, y);
}

void capture_occupant(a_unit *captor, a_unit *transport, a_unit *occupant, a_side *new_side)
{
    occupant_fate(captor, transport, occupant, new_side, 0);
}

void transfer_captured_knowledge(a_unit *captor, a_unit *captured, a_side *old_side)
{
    // Done whoever the captor is, ahead of the return below, which concerns only what the captor's
    // side can learn.
    turn_over(captured, 0);
    a_side *const side = captor->side;
    if (side == nullptr || side->see_all || old_side == nullptr || old_side == indepside)
        return;
    bool learned = false;
    // One draw decides for the whole map, and it is skipped when g_terrain_seen leaves nothing to
    // learn.
    if (!g_terrain_seen() && probability(u_see_terrain_captured(captured->type)))
        learned = learn_terrain(side, old_side);
    // Where no type of the old side's units can be seen, the walk would
    // draw nothing and show nothing.
    bool any_seen = false;
    for (int w = 0; w < numutypes && !any_seen; ++w)
        any_seen = uu_see_others_captured(captured->type, w) > 0;
    a_unit *head = old_side->unithead;
    // The list is a ring whose head is passed over: the walk starts after it and stops on coming
    // back to it. A null first skips the walk.
    a_unit *first = any_seen && head != nullptr ? head->next : nullptr;
    for (a_unit *u = first; u != nullptr && u != head; u = u->next) {
        if (!in_play(u))
            continue;
        if (!probability(uu_see_others_captured(captured->type, u->type)))
            continue;
        see_exact(side, u->x, u->y);
        update_cell_display(side, u->x, u->y, UPDATE_CELL_CONTENTS);
        add_coverage(side, u->x, u->y, see_always_units_at(u->x, u->y));
        learned = true;
    }
    if (learned)
        notify(side, "Enemy information fell into your hands!");
}
