// One hit attempt of the table model with its modifiers and its effects on
// the unit hit, the ammunition of close combat, the reckoning that reports
// and commits an exchange, and the commitment of one cell.
//
// The chance is carried in 64 bits through its factors, each applied as
// value x percent / 100 in the order of the steps, so that a long chain of
// large factors cannot wrap.  Walks over stacks and occupant chains take
// the units present when they begin and pass over any that have died
// since: a retreat, a wreck or a detonation may relink them mid-walk.
#include "rules/combat.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <vector>

#include "core/frontend.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/plans.h"
#include "rules/rules.h"
#include "text/nlang.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

bool general_debugging()
{
    return Debug && dfp != nullptr;
}

// A unit outside the area counts as standing on terrain type 0, so the terrain tables are still
// read with a usable index.
int terrain_under(const a_unit *unit)
{
    return in_area(unit->x, unit->y) ? terrain_at(unit->x, unit->y) : 0;
}

// Each step drops its fraction, so the order of factors can change the result: 55 at 50% gives 27
// and then at 150% gives 40, while 150% first gives 82 and then 41.
int64_t times_percent(int64_t value, int64_t percent)
{
    return value * percent / 100;
}

// For fire, a table value of -1 means no fire entry is set and the general terrain effect applies.
// A fire value of 0 is a real entry and brings the chance to nothing.
int attack_terrain_value(int a, int t, int fire)
{
    if (fire) {
        int v = ut_fire_attack_terrain_effect(a, t);
        if (v != -1)
            return v;
    }
    return ut_attack_terrain_effect(a, t);
}

int defend_terrain_value(int d, int t, int fire)
{
    if (fire) {
        int v = ut_fire_defend_terrain_effect(d, t);
        if (v != -1)
            return v;
    }
    return ut_defend_terrain_effect(d, t);
}

// The clamp comes before the narrowing, so a chance past the int range stays very large or very
// small instead of wrapping to the other sign.
int probability64(int64_t chance)
{
    return probability(static_cast<int>(std::clamp<int64_t>(chance, INT_MIN, INT_MAX)));
}

// Only direct occupants are collected. Deeper ones are reached because maybe_hit_unit calls itself
// on each occupant, which then collects its own.
std::vector<a_unit *> occupants_of(const a_unit *unit)
{
    std::vector<a_unit *> out;
    for (a_unit *occ = unit->occupant; occ != nullptr; occ = occ->nexthere)
        out.push_back(occ);
    return out;
}

// A zero-filled row of statistics, one counter per unit type.
int32_t *zeroed_row()
{
    return static_cast<int32_t *>(xmalloc(sizeof(int32_t) * static_cast<size_t>(std::max<int>(numutypes, 1))));
}

int16_t add_cxp(int16_t cxp, int gain)
{
    return static_cast<int16_t>(std::clamp<int64_t>(int64_t{cxp} + gain, INT16_MIN, INT16_MAX));
}

int32_t add_stat(int32_t count, int64_t amount)
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{count} + amount, INT32_MIN, INT32_MAX));
}

// The hit chance of one attempt with every modifier up to the falloff.
int64_t modified_hit_chance(a_unit *attacker, a_unit *defender, int fire, int falloff)
{
    const int a = attacker->type, d = defender->type;
    int64_t chance = fire ? fire_hit_chance(a, d) : uu_hit(a, d);
    // Experience shifts the chance linearly towards the table's value at full experience. With e =
    // 150 and 5 of 10 points, the factor is 50 * 5 / 10 + 100 = 125%. The test on the maximum also
    // guards the division.
    if (u_cxp_max(a) > 0 && attacker->cxp > 0) {
        int e = uu_hit_cxp(a, d);
        if (e != 100)
            chance = times_percent(chance, (int64_t{e - 100} * attacker->cxp) / u_cxp_max(a) + 100);
    }
    chance = times_percent(chance, attack_terrain_value(a, terrain_under(attacker), fire));
    chance = times_percent(chance, defend_terrain_value(d, terrain_under(defender), fire));
    if (area.aux_terrain != nullptr) {
        for (int t = 0; t < numttypes; ++t) {
            if (!aux_terrain_defined(t))
                continue;
            if (aux_terrain_at(attacker->x, attacker->y, t) != 0)
                chance = times_percent(chance, attack_terrain_value(a, t, fire));
            if (aux_terrain_at(defender->x, defender->y, t) != 0)
                chance = times_percent(chance, defend_terrain_value(d, t, fire));
        }
    }
    // These factors multiply rather than add: two finished occupants with a value of 50 each turn
    // a chance of 80 into 40 and then 20. Occupants of occupants do not count here.
    for (a_unit *occ = defender->occupant; occ != nullptr; occ = occ->nexthere) {
        if (!in_play(occ) || !completed(occ))
            continue;
        int p = uu_protection(occ->type, d);
        if (p != 100)
            chance = times_percent(chance, p);
    }
    // This loop asks for exactly the defender's side, while the cellwide walk below also accepts
    // units of sides trusted by it. A neighbour in the stack can therefore contribute to both.
    if (in_area(defender->x, defender->y) && area.units != nullptr) {
        for (a_unit *s = unit_at(defender->x, defender->y); s != nullptr; s = s->nexthere) {
            if (s == defender || !in_play(s) || !completed(s) || s->side != defender->side)
                continue;
            int p = uu_stack_protection(s->type, d);
            if (p != 100)
                chance = times_percent(chance, p);
        }
    }
    deep_walk_cell(defender->x, defender->y, [&](a_unit *c) {
        if (!in_play(c) || !completed(c) || !trusted_side(c->side, defender->side))
            return;
        int p = uu_cellwide_protection_against(c->type, a);
        if (p != 100)
            chance = times_percent(chance, p);
        int q = uu_cellwide_protection_for(c->type, d);
        if (q != 100)
            chance = times_percent(chance, q);
    });
    if (fire && falloff) {
        int dist = distance(attacker->x, attacker->y, defender->x, defender->y);
        int64_t over = int64_t{dist} - u_hit_falloff_range(a);
        if (general_debugging())
            debug_printf(", fire distance is %d", dist);
        // Within the falloff range nothing changes. Beyond it the modifier runs linearly from f to
        // far: with f = 80, far = 40, a falloff range of 2, a range of 6 and a distance of 4, it
        // is (40 - 80) * 2 / 4 + 80 = 60.
        if (over > 0) {
            int64_t f = fire_hit_chance(a, d);
            int64_t far = int64_t{uu_hit_max_range_effect(a, d)} * f / 100;
            int64_t span = int64_t{u_range(a)} - u_hit_falloff_range(a);
            // At or beyond the longest range the chance is the far one.
            int64_t modifier = span > 0 ? (far - f) * over / span + f : far;
            if (general_debugging())
                debug_printf(", fire falloff modifier is %d%%",
                             static_cast<int>(std::clamp<int64_t>(modifier, INT_MIN, INT_MAX)));
            chance = times_percent(chance, modifier);
        }
    }
    return chance;
}

void schedule_hit_movie(a_unit *attacker, a_unit *defender, const char *name)
{
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (side->see_all || side_coverage_at(side, attacker->x, attacker->y) > 0
            || side_coverage_at(side, defender->x, defender->y) > 0)
            schedule_movie(side, name, defender->id);
    }
}

}  // namespace

// Only materials that the defender's type is hit by are needed, and every one of them must
// suffice. A hit-by value of 2 and a consumption of 3 call for 6. A missing supply array counts as
// holding 0, which still passes if nothing is needed.
bool has_attack_ammo(a_unit *attacker, a_unit *defender)
{
    for (int m = 0; m < nummtypes; ++m) {
        int h = um_hit_by(defender->type, m);
        if (h <= 0)
            continue;
        int64_t need = int64_t{h} * um_consumption_per_attack(attacker->type, m);
        int have = attacker->supply != nullptr ? attacker->supply[m] : 0;
        if (have < need)
            return false;
    }
    return true;
}

void attack_once(a_unit *attacker, a_unit *defender)
{
    if (attacker->hp <= 0 || defender->hp <= 0 || !has_attack_ammo(attacker, defender))
        return;
    // The type is kept from before the attempt, because the attempt may alter the defender and the
    // charge below must use the same materials that has_attack_ammo checked.
    const int dtype = defender->type;
    maybe_hit_unit(attacker, defender, 0, 0);
    if (attacker->supply == nullptr)
        return;
    for (int m = 0; m < nummtypes; ++m) {
        int h = um_hit_by(dtype, m);
        if (h <= 0)
            continue;
        // The ammunition is charged whether the attempt hit or missed, by the same product as in
        // has_attack_ammo.
        int64_t left = attacker->supply[m] - int64_t{h} * um_consumption_per_attack(attacker->type, m);
        attacker->supply[m] = static_cast<int16_t>(std::clamp<int64_t>(left, INT16_MIN, INT16_MAX));
    }
}

// Makes one attempt on the defender, then a separate one on each exposed occupant by recursion.
// Damage goes through record_hit as pending hp2, and the reckoning functions commit it later, so
// hp read here is normally the value from before the exchange.
void maybe_hit_unit(a_unit *attacker, a_unit *defender, int fire, int falloff)
{
    const int a = attacker->type, d = defender->type;
    if (general_debugging()) {
        debug_printf("%s tries to hit ", unit_desig(attacker));
        debug_printf("%s", unit_desig(defender));
    }
    const int64_t chance = modified_hit_chance(attacker, defender, fire, falloff);
    if (general_debugging())
        debug_printf(", probability of hit is %d%%",
                     static_cast<int>(std::clamp<int64_t>(chance, INT_MIN, INT_MAX)));
    int damage = 0;
    if (probability64(chance)) {
        // Damage dice are rolled only after a successful chance draw, so a miss uses fewer random
        // numbers than a hit. Experience scales the dice by the same linear rule as the chance.
        int dice = fire ? fire_damage(a, d) : uu_damage(a, d);
        if (u_cxp_max(a) > 0 && attacker->cxp > 0) {
            int e = uu_damage_cxp(a, d);
            if (e != 100)
                dice = multiply_dice(
                    dice, static_cast<int>((int64_t{e - 100} * attacker->cxp) / u_cxp_max(a) + 100));
        }
        damage = roll_dice(dice);
    }
    if (general_debugging()) {
        if (damage < 1)
            debug_printf(", missed");
        else
            debug_printf(", damage will be %d hp", damage);
    }
    if (damage > 0) {
        change_morale(attacker, 1, uu_morale_hit(a, d));
        int r = uu_retreat_chance(a, d);
        // Low morale raises the retreat chance from the table's value towards 100. With r = 20 and
        // morale 5 of 10 it becomes 100 - 5 * 80 / 10 = 60; full morale leaves 20 and zero morale
        // gives 100.
        if (u_morale_max(d) > 0 && r < 100)
            r = static_cast<int>(100 - (int64_t{defender->morale} * (100 - r)) / u_morale_max(d));
        if (probability(r) && try_retreat(defender, attacker)) {
            // The retreat itself can kill the defender. Nothing more is recorded then: no
            // statistics, film, occupant attempts or experience.
            if (defender->hp < 1) {
                if (general_debugging())
                    debug_printf("\n");
                return;
            }
            report_combat(attacker, defender, "retreat");
            // A successful retreat replaces the damage. The attempt still goes on with 0, so it is
            // counted in the statistics, shown as a miss, and may still reach occupants.
            damage = 0;
        }
    }
    record_hit(defender, damage, attacker);
    const char *movie = damage >= defender->hp ? "death" : damage < 1 ? "miss" : "hit";
    schedule_hit_movie(attacker, defender, movie);
    if (general_debugging())
        debug_printf("\n");
    for (a_unit *occ : occupants_of(defender)) {
        if (!alive(occ))
            continue;
        // An earlier occupant's hit may have changed the transport's state.
        const bool sheltered = in_play(defender) && completed(defender);
        // The table value is the percent chance that the attack gets through to the occupant, so a
        // lower value shelters better. Without shelter no draw is made. This runs even if the
        // transport itself was missed.
        if (sheltered && !probability(uu_protection(d, occ->type)))
            continue;
        maybe_hit_unit(attacker, occ, fire, falloff);
    }
    // Experience depends on the chance being above zero, not on a hit, so misses teach both units
    // too. The attacker also gains in each occupant attempt, before this gain is added.
    if (chance > 0) {
        if (attacker->cxp < u_cxp_max(a))
            attacker->cxp = add_cxp(attacker->cxp, uu_cxp_per_combat(a, d));
        if (defender->cxp < u_cxp_max(d))
            defender->cxp = add_cxp(defender->cxp, uu_cxp_per_combat(d, a));
    }
}

// The order matters: detonation on a hit comes before the damage is lowered, and detonation on
// death must follow the hp minimum, which can keep the unit alive. A damage of 0 only updates the
// statistics.
void record_hit(a_unit *unit, int damage, a_unit *attacker)
{
    const int u = unit->type;
    if (damage > 0 && attacker != nullptr) {
        // The chance is drawn whether or not the unit has gone off already.
        bool goes_off = probability(uu_detonate_on_hit(u, attacker->type));
        if (goes_off && (unit->flags & 1) == 0)
            detonate_unit(unit, unit->x, unit->y, unit->z);
    }
    if (damage > 0) {
        lower_pending_hp(unit, damage);
        if (attacker != nullptr) {
            // An attacker type may be unable to bring this type below a minimum. If the hit leaves
            // hp2 at 1 and the minimum is 3, hp2 becomes 3 and the death test below fails.
            int m = uu_hp_min(attacker->type, u);
            if (m > 0 && unit->hp2 < m)
                unit->hp2 = static_cast<int16_t>(m);
            change_morale(unit, -1, uu_morale_hit_by(attacker->type, u));
        }
        if (unit->tooling != nullptr) {
            for (int i = 0; i < numutypes; ++i) {
                // Each unit type's tooling has its own roll. A nonzero loss leaves the stock
                // between 0 and the table's maximum.
                int lost = roll_dice(uu_tp_damage(u, i));
                if (lost == 0)
                    continue;
                int64_t left = int64_t{unit->tooling[i]} - lost;
                unit->tooling[i] =
                    static_cast<int16_t>(std::clamp<int64_t>(left, 0, std::max(0, uu_tp_max(u, i))));
            }
        }
    }
    // Rows are made on first use, per attacking type. attack_stats counts attempts, including
    // misses, while hit_stats sums points of damage rather than hits.
    if (attacker != nullptr && attacker->side != nullptr && attacker->side->attack_stats != nullptr
        && attacker->side->hit_stats != nullptr) {
        a_side *side = attacker->side;
        const int at = attacker->type;
        if (side->attack_stats[at] == nullptr)
            side->attack_stats[at] = zeroed_row();
        if (side->hit_stats[at] == nullptr)
            side->hit_stats[at] = zeroed_row();
        if (side->attack_stats[at] != nullptr && side->hit_stats[at] != nullptr) {
            side->attack_stats[at][u] = add_stat(side->attack_stats[at][u], 1);
            side->hit_stats[at][u] = add_stat(side->hit_stats[at][u], damage);
        }
    }
    if (damage > 0 && unit->hp2 < 1) {
        bool goes_off = probability(u_detonate_on_death(u));
        if (goes_off && (unit->flags & 1) == 0)
            detonate_unit(unit, unit->x, unit->y, unit->z);
    }
    if (damage > 0 && in_play(unit) && completed(unit))
        wake_unit(unit->side, unit, 0);
}

void reckon_combat_damage(int fire)
{
    a_unit *attacker = combat_attacker, *defender = combat_defender;
    assert(attacker != nullptr && defender != nullptr);
    play_movies(-1);
    // Reports come before damage_unit because they rest on the pending hp2. When only the defender
    // is dying, the attacker's results are told first, so the defender's loss closes the account.
    if (defender->hp2 < 1 && attacker->hp2 > 0) {
        if (!fire)
            report_hit_results(attacker, defender, attacker);
        report_hit_results(defender, attacker, defender);
    } else {
        report_hit_results(defender, attacker, defender);
        // An attacker that took no harm, itself or in its occupants, is left out of the report.
        // For fire it is never reported.
        if (!fire && unit_or_occupant_damaged(attacker))
            report_hit_results(attacker, defender, attacker);
    }
    damage_unit(defender, DAMAGE_COMBAT, attacker);
    damage_unit(attacker, DAMAGE_COMBAT, defender);
    commit_detonations_since(0, -1);
}

// Commits the pending damage of the units standing directly in the cell, with no attacker to name.
// Outside the area it does nothing.
void reckon_damage_at(int x, int y)
{
    if (area.units == nullptr || !in_area(x, y))
        return;
    std::vector<a_unit *> here;
    for (a_unit *unit = unit_at(x, y); unit != nullptr; unit = unit->nexthere)
        here.push_back(unit);
    for (a_unit *unit : here)
        if (alive(unit))
            damage_unit(unit, DAMAGE_COMBAT, nullptr);
}
