// The attack and overrun actions and the exchange they share.  An attack
// strikes one unit; an overrun strikes every unit of a cell it does not
// trust and then moves in.  Withdrawal and surrender come before any blow;
// the blows themselves are the table model's hit attempts, and under the
// strength model an overrun is handed to the duel (duel.cc).
//
// Every step that fights, moves or reads a position or a type works on the
// performing unit (actee); the acting unit (unit) only pays action points.
#include "rules/attack.h"

#include <cstdint>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "rules/actions.h"
#include "rules/capture.h"
#include "rules/combat.h"
#include "rules/move.h"
#include "rules/rules.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

// The functions below return these names as their result codes, so a history event inserted ahead
// of them stops the build here instead of quietly changing what a returned number means.
static_assert(H_ACTION_OK == 36 && H_ACTION_ERROR == 37 && H_CANNOT_DO == 38
                  && H_OCC_CANNOT_DO == 39 && H_INSUFFICIENT_ACP == 40
                  && H_INSUFFICIENT_MATERIAL == 41 && H_INSUFFICIENT_AMMO == 42
                  && H_TOO_FAR == 43 && H_TOO_NEAR == 44 && H_ACTION_DONE == 45
                  && H_INSUFFICIENT_MP == 46 && H_ATTACK_CANNOT_HIT == 52 && H_OVERRUN_CANNOT_HIT == 53
                  && H_OVERRUN_FAILED == 54 && H_OVERRUN_SUCCEEDED == 55,
              "attack results are the history event types of the same names");

namespace {

int stock(const a_unit *unit, int m)
{
    return unit->supply != nullptr ? unit->supply[m] : 0;
}

// The side's tech for the type reaches what owning the type asks.
bool side_may_own(const a_side *side, int u)
{
    const int have = side != nullptr && side->tech != nullptr ? side->tech[u] : 0;
    return have >= u_tech_to_own(u);
}

bool holds_material_to_attack(const a_unit *unit)
{
    for (int m = 0; m < nummtypes; ++m)
        if (stock(unit, m) < um_to_attack(unit->type, m))
            return false;
    return true;
}

bool occupant_may_fight(const a_unit *unit)
{
    return unit->transport == nullptr || uu_occ_combat(unit->type, unit->transport->type) != 0;
}

}  // namespace

// ---- attack ----

int prep_attack_action(a_unit *unit, a_unit *actee, a_unit *defender, int n)
{
    if (defender == nullptr)
        return 0;
    // The list follows the order of the type's argument letters, as the check and do operations
    // get the arguments back by position; the defender is kept as an id and looked up again later.
    return prepare_action(unit, actee, ACTION_ATTACK, {defender, n});
}

// The first failed test decides the result code. Action points are asked of unit, while range, hit
// chance, material and ammunition are asked of actee, since the two may be different units.
int check_attack_action(a_unit *unit, a_unit *actee, a_unit *defender, int)
{
    if (g_combat_model() == 1)
        return H_ACTION_ERROR;
    if (unit == nullptr || actee == nullptr || defender == nullptr || !in_play(unit)
        || !in_play(actee) || !in_play(defender) || actee == defender)
        return H_ACTION_ERROR;
    if (actee->side != indepside && actee->side == defender->side)
        return H_ACTION_ERROR;
    const int a = actee->type, d = defender->type;
    const int cost = uu_acp_to_attack(a, d);
    if (cost < 1)
        return H_CANNOT_DO;
    if (!has_enough_acp(unit, cost))
        return H_INSUFFICIENT_ACP;
    if (!occupant_may_fight(actee))
        return H_OCC_CANNOT_DO;
    const int dist = distance(actee->x, actee->y, defender->x, defender->y);
    // Both limits are inclusive: with a minimum of 1 and a range of 3, distance 0 is too near, 1
    // to 3 pass and 4 is too far.
    if (dist < uu_attack_range_min(a, d))
        return H_TOO_NEAR;
    if (dist > uu_attack_range(a, d))
        return H_TOO_FAR;
    if (uu_hit(a, d) <= 0)
        return H_ATTACK_CANNOT_HIT;
    if (!holds_material_to_attack(actee))
        return H_INSUFFICIENT_MATERIAL;
    if (!has_attack_ammo(actee, defender))
        return H_INSUFFICIENT_AMMO;
    return H_ACTION_OK;
}

int do_attack_action(a_unit *unit, a_unit *actee, a_unit *defender, int)
{
    // The types are read first because the events below can change or remove either unit, and the
    // price stays that of the pair that met.
    const int a = actee->type, d = defender->type;
    action_point(actee->side, defender->x, defender->y);
    action_point(defender->side, defender->x, defender->y);
    const int withdraw = uu_withdraw_per_attack(a, d);
    // A drawn withdrawal counts only if try_retreat succeeds; otherwise the defender stays and the
    // surrender draw follows. A successful one still costs the acting unit its full price.
    if (withdraw > 0 && probability(withdraw) && try_retreat(defender, actee)) {
        if (alive(unit))
            use_up_acp(unit, uu_acp_to_attack(a, d));
        return H_ACTION_DONE;
    }
    const int surrender = uu_surrender_per_attack(a, d);
    if (surrender > 0 && side_may_own(actee->side, d) && probability(surrender)) {
        capture_unit(actee, defender, H_UNIT_CAPTURED);
        if (alive(unit))
            use_up_acp(unit, uu_acp_to_attack(a, d));
        return H_ACTION_DONE;
    }
    attack_unit_round(actee, defender);
    if (alive(unit))
        use_up_acp(unit, uu_acp_to_attack(a, d));
    // The defender pays after the round, whether or not it struck back; paying earlier could leave
    // it short in the has_enough_acp test for the counterattack.
    if (alive(defender))
        use_up_acp(defender, uu_acp_to_defend(a, d));
    return H_ACTION_DONE;
}

void attack_unit_round(a_unit *attacker, a_unit *defender)
{
    // Cells and sides are noted before the first blow, since a unit may die, move or change sides
    // during the round and both original sides must still look at both original cells.
    const int ax = attacker->x, ay = attacker->y, dx = defender->x, dy = defender->y;
    a_side *aside = attacker->side;
    a_side *dside = defender->side;
    combat_attacker = attacker;
    combat_defender = defender;
    attack_once(attacker, defender);
    const int a = attacker->type, d = defender->type;
    if (uu_counterattack(a, d) > 0 && has_enough_acp(defender, uu_acp_to_defend(a, d)))
        attack_once(defender, attacker);
    // Reckoned once after both blows, so the counterattack is struck before the damage of the
    // first blow is settled.
    reckon_combat_damage(0);
    a_side *const looking[2] = {aside, dside};
    const int cells[2][2] = {{ax, ay}, {dx, dy}};
    for (a_side *side : looking)
        for (const auto &cell : cells)
            see_exact(side, cell[0], cell[1]);
    for (a_side *side : looking)
        for (const auto &cell : cells)
            update_cell_display(side, cell[0], cell[1], UPDATE_CELL_CONTENTS);
    all_see_cell(ax, ay);
    all_see_cell(dx, dy);
    attempt_capture(attacker, defender);
    // A defender just captured no longer has the side dside, and this comparison keeps it from
    // turning on its captor.
    if (alive(attacker) && alive(defender) && defender->side == dside
        && uu_countercapture(attacker->type, defender->type) > 0)
        attempt_capture(defender, attacker);
}

// ---- overrun ----

int prep_overrun_action(a_unit *unit, a_unit *actee, int x, int y, int z, int n)
{
    return prepare_action(unit, actee, ACTION_OVERRUN, {x, y, z, n});
}

int check_overrun_action(a_unit *unit, a_unit *actee, int x, int y, int z, int n)
{
    (void)z;
    if (unit == nullptr || actee == nullptr || !in_play(unit) || !in_play(actee)
        || !inside_area(x, y) || n == 0)
        return H_ACTION_ERROR;
    x = wrapx(x);
    if (!has_enough_acp(unit, 1))
        return H_INSUFFICIENT_ACP;
    if (!occupant_may_fight(actee))
        return H_OCC_CANNOT_DO;
    if (distance(actee->x, actee->y, x, y) >= 2)
        return H_TOO_FAR;
    const int a = actee->type;
    const int ut = actee->transport != nullptr ? actee->transport->type : -1;
    const int cost = total_move_cost(a, ut, actee->x, actee->y, actee->z, x, y, actee->z);
    const int acp = unit->act != nullptr ? unit->act->acp : 0;
    // Turns unit's action points into actee's movement: speed 150 with 3 points gives 450 / 100 =
    // 4. The product is taken in 64 bits so that it cannot overflow.
    const int64_t mp = int64_t{unit_speed(actee, x, y)} * acp / 100;
    const bool own_cell = actee->x == x && actee->y == y;
    if (mp < 1 && !own_cell)
        return H_INSUFFICIENT_MP;
    // Free movement tops up what is left: 4 points and 1 free cover a cost of 5 but not 6.
    if (u_free_mp(a) + mp < cost)
        return H_INSUFFICIENT_MP;
    if (!holds_material_to_attack(actee))
        return H_INSUFFICIENT_MATERIAL;
    const int model = g_combat_model();
    if (model == 0) {
        // Looks at the units standing directly in the cell, not at those they carry; a single one
        // that cannot be attacked, or for which ammunition is short, refuses the whole overrun.
        for (a_unit *it = unit_at(x, y); it != nullptr; it = it->nexthere) {
            if (uu_acp_to_attack(a, it->type) == 0)
                return H_OVERRUN_CANNOT_HIT;
            if (!has_attack_ammo(actee, it))
                return H_INSUFFICIENT_AMMO;
        }
        return H_ACTION_OK;
    }
    return model == 1 ? H_ACTION_OK : H_ACTION_ERROR;
}

int do_overrun_action(a_unit *unit, a_unit *actee, int x, int y, int z, int)
{
    x = wrapx(x);
    // The start is kept because move_unit changes actee's position, while the zone of control cost
    // is still reckoned from where it came.
    const int ax = actee->x, ay = actee->y, az = actee->z;
    action_point(actee->side, x, y);
    int64_t spent = 0;
    const int model = g_combat_model();
    if (model == 1) {
        resolve_overrun_by_strength(actee, x, y);
        return H_OVERRUN_SUCCEEDED;
    }
    if (model != 0)
        return H_OVERRUN_SUCCEEDED;
    // A copy of the cell's chain, because retreats, captures and deaths relink nexthere while the
    // loop runs. Each entry is tested with alive before use, as an earlier fight may have
    // destroyed it.
    std::vector<a_unit *> present;
    for (a_unit *it = unit_at(x, y); it != nullptr; it = it->nexthere)
        present.push_back(it);
    for (a_unit *it : present) {
        if (!alive(it) || unit_trusts_unit(actee, it))
            continue;
        const int a = actee->type, u = it->type;
        action_point(it->side, x, y);
        bool done = false;
        const int withdraw = uu_withdraw_per_attack(a, u);
        if (withdraw > 0 && probability(withdraw) && try_retreat(it, actee))
            done = true;
        const int surrender = uu_surrender_per_attack(a, u);
        if (surrender > 0 && side_may_own(actee->side, u) && probability(surrender)) {
            capture_unit(actee, it, H_UNIT_CAPTURED);
            done = true;
        }
        // Asked before each blow: once actee is out of hit points, the units left in the list are
        // not fought.
        if (actee->hp < 1)
            return H_OVERRUN_FAILED;
        if (type_can_fire(actee->type)) {
            if (!done)
                do_fire_at_action(unit, actee, it, -1);
            spent += u_acp_to_fire(a);
        } else if (type_can_attack(actee->type)) {
            if (!done)
                attack_unit_round(actee, it);
            const int cost = uu_acp_to_attack(a, u);
            if (alive(unit))
                use_up_acp(unit, cost);
            spent += cost;
            if (!done && alive(it))
                use_up_acp(it, uu_acp_to_defend(a, u));
        }
    }
    // The fights may be won and the entry still refused: a zone of control that blocks the cell
    // leaves actee where it was and the overrun failed.
    if (actee->hp < 1 || in_blocking_zoc(actee, x, y, z))
        return H_OVERRUN_FAILED;
    if (type_can_occupy_cell(actee->type, x, y)) {
        // The mover enters the cell as a move would: terrain that destroys
        // it on a move destroys it here too, so that no unit stands where
        // it cannot survive.
        int64_t wreck_speed = 0, wreck_mp = 0;
        if (destroyed_by_terrain(actee, x, y, terrain_at(x, y), &wreck_speed, &wreck_mp))
            return alive(actee) ? H_OVERRUN_SUCCEEDED : H_OVERRUN_FAILED;
        const int64_t move = int64_t{move_unit(actee, x, y)} + zoc_move_cost(actee, ax, ay, az);
        const int speed = unit_speed(actee, x, y);
        // The reverse of the conversion in check_overrun_action: 3 movement at speed 150 is 300 /
        // 150 = 2 action points. A speed of 0 charges nothing.
        int64_t acp = speed > 0 ? move * 100 / speed : 0;
        // What was booked for the fights is taken off the price of the move: a move worth 6 points
        // after fights booked at 4 costs 2 more, and after fights booked at 6 or more costs
        // nothing.
        acp -= spent;
        if (acp > 0)
            use_up_acp(unit, static_cast<int>(acp > INT32_MAX ? INT32_MAX : acp));
        if (actee->act != nullptr && actee->act->actualmoves < INT16_MAX)
            ++actee->act->actualmoves;
    }
    return H_OVERRUN_SUCCEEDED;
}
