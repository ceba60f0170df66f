// The strength model's overrun: the first unit of the cell with an
// encounter list decides the overrun by a weighted choice; otherwise the
// mover duels the strongest defender it does not trust, bout by bout, and
// when that defender falls outside a transport the whole cell falls.
//
// Strengths are whole-number products: each modifier multiplies by its
// percent divided by 100, the division taken first.  They are worked out in
// 64 bits and kept within 0 and the 32-bit maximum after every factor, so
// long stacks of friendly units cannot wrap them.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/read.h"
#include "rules/attack.h"
#include "rules/combat.h"
#include "rules/rules.h"
#include "text/nlang.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

// Settles a unit's move against the units of a cell by weighing strengths. An encounter list, if a
// unit there has one, decides the matter alone; otherwise the mover fights the strongest unit it
// does not trust, and a win over a defender outside a transport brings down the rest of the cell.
// Both sides' values come from one calculation, strength, fed with an attack or a defence table,
// and are worked out anew for each bout. Damage is first pending in hp2 and reaches hp when it is
// settled, so reports and movies are made between the two.
int64_t bounded(int64_t v)
{
    return std::clamp<int64_t>(v, 0, INT32_MAX);
}

// One whole-number modifier: a percent of 100 leaves the strength alone.
int64_t modified(int64_t v, int e)
{
    // The quotient is a whole factor: 250 doubles the strength just as 200 does, and 0 to 99 bring
    // it to 0. Once at 0 it stays there, whatever factors follow.
    return e == 100 ? v : bounded(v * (e / 100));
}

// The tables are filled by position and several members share a signature, so a swapped pair would
// still compile. In the last three members the other unit's type comes first and the unit's own
// second.
struct strength_tables {
    int (*base)(int u);
    int (*full_cxp)(int u);
    int (*terrain)(int u, int t);
    int (*transport)(int u1, int u2);
    int (*occupant)(int u1, int u2);
    int (*neighbour)(int u1, int u2);
};

int32_t strength(a_unit *unit, const strength_tables &tab)
{
    const int u = unit->type;
    int64_t v = tab.base(u);
    const int e = tab.full_cxp(u);
    if (u_cxp_max(u) > 0 && unit->cxp > 0 && e != 100) {
        // Experience moves the percent from 100 towards e in proportion to cxp. With e at 300 and
        // a maximum of 10, cxp 5 gives 200 and a factor of 2, while cxp 4 gives 180, which
        // truncates to 1.
        const int64_t factor = (int64_t{unit->cxp} * (e - 100) / u_cxp_max(u) + 100) / 100;
        v = bounded(v * factor);
    }
    const int t = in_area(unit->x, unit->y) ? terrain_at(unit->x, unit->y) : 0;
    v = modified(v, tab.terrain(u, t));
    a_unit *transport = unit->transport;
    if (transport != nullptr && in_play(transport) && completed(transport))
        v = modified(v, tab.transport(transport->type, u));
    for (a_unit *occ = unit->occupant; occ != nullptr; occ = occ->nexthere)
        if (in_play(occ) && completed(occ))
            v = modified(v, tab.occupant(occ->type, u));
    // Here the side matters, unlike for the transport and the occupants: only units of a trusted
    // side lend their modifier.
    deep_walk_cell(unit->x, unit->y, [&](a_unit *c) {
        if (in_play(c) && completed(c) && trusted_side(c->side, unit->side))
            v = modified(v, tab.neighbour(c->type, u));
    });
    return static_cast<int32_t>(v);
}

// Returns a copy of the chain, because callers kill, change and capture units while looping and
// nexthere could not be followed through that. Occupants are not included, and a cell outside the
// area gives an empty list.
std::vector<a_unit *> top_of_stack(int x, int y)
{
    std::vector<a_unit *> out;
    if (area.units != nullptr && in_area(x, y))
        for (a_unit *it = unit_at(x, y); it != nullptr; it = it->nexthere)
            out.push_back(it);
    return out;
}

// Anything but a symbol or string becomes an empty text, so callers can compare or print the
// result without testing the type.
const char *item_text(a_obj *item)
{
    return symbolp(item) || stringp(item) ? c_string(item) : "";
}

// The unit becomes what a "unit" result names, on the side it names.
void encounter_change(a_unit *unit, a_obj *spec, a_unit *mover)
{
    // The spec is either a bare type name or a list of the name and a side number.
    a_obj *name = consp(spec) ? car(spec) : spec;
    const int newtype = symbolp(name) || stringp(name) ? utype_from_name(c_string(name)) : -1;
    if (newtype < 0) {
        run_warning("Unknown encounter unit type %s", item_text(name));
        return;
    }
    a_side *newside = mover->side;
    if (consp(spec) && numberp(cadr(spec))) {
        const int n = c_number(cadr(spec));
        a_side *named = side_n(n);
        if (named == nullptr)
            run_warning("Unknown encounter side %d, using the mover's side", n);
        else
            newside = named;
    }
    change_unit_type(unit, newtype, H_UNIT_TYPE_CHANGED, newside);
    // The type change may leave the unit without hit points; then it is neither restored nor given
    // a side.
    if (unit->hp > 0) {
        // Setting both fields together leaves no pending damage from before the change.
        unit->hp = unit->hp2 = static_cast<int16_t>(u_hp_max(newtype));
        change_unit_side(unit, newside, -1, mover);
        // Reads the side back from the unit, so it has to follow change_unit_side.
        set_unit_origside(unit, unit->side);
    }
}

// The encounter of the first unit that has one; true when there was one.
bool encounter(a_unit *mover, int x, int y)
{
    for (a_unit *it : top_of_stack(x, y)) {
        a_obj *list = u_encounter_result(it->type);
        if (!consp(list))
            continue;
        int total = 0;
        // An element is either a bare kind or a list of kind, argument and message.
        a_obj *element = choose_from_weighted_list(list, &total, 0);
        a_obj *kind = consp(element) ? car(element) : element;
        const char *what = item_text(kind);
        if (std::string_view(what) == "unit") {
            encounter_change(it, consp(element) ? cadr(element) : lispnil, mover);
        } else if (std::string_view(what) == "vanish") {
            kill_unit(it, H_UNIT_VANISHED);
        } else {
            run_warning("Unknown encounter type %s", what);
        }
        if (consp(element) && stringp(caddr(element)))
            notify(mover->side, "%s", c_string(caddr(element)));
        // Even an unknown kind counts as an encounter: the warning is given, and neither a second
        // list nor a duel follows.
        return true;
    }
    return false;
}

void schedule_duel_movie(a_unit *hit)
{
    // Reads the pending hit points, so it must be called after the damage roll and before the
    // damage is settled.
    const char *name = hit->hp2 < 1 ? "death" : "hit-short";
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side->see_all || side_coverage_at(side, hit->x, hit->y) > 0)
            schedule_movie(side, name, hit->id);
    play_movies(-1);
}

}  // namespace

int32_t unit_attack_value(a_unit *unit)
{
    static const strength_tables tab = {u_attack,
                                        u_full_cxp_affects_attack,
                                        ut_terrain_affects_attack,
                                        uu_transport_affects_attack,
                                        uu_occ_affects_attack,
                                        uu_neighbour_affects_attack};
    return strength(unit, tab);
}

int32_t unit_defend_value(a_unit *unit)
{
    static const strength_tables tab = {u_defend,
                                        u_full_cxp_affects_defense,
                                        ut_terrain_affects_defense,
                                        uu_transport_affects_defense,
                                        uu_occ_affects_defense,
                                        uu_neighbour_affects_defense};
    return strength(unit, tab);
}

void resolve_overrun_by_strength(a_unit *mover, int x, int y)
{
    const int m = mover->type;
    // Comes before the attack test, so a unit that cannot attack still meets encounters.
    if (encounter(mover, x, y))
        return;
    if (u_attack(m) == 0)
        return;
    a_unit *defender = nullptr;
    int32_t best = 0;
    for (a_unit *it : top_of_stack(x, y)) {
        if (unit_trusts_unit(mover, it))
            continue;
        const int32_t value = unit_defend_value(it);
        // The null test lets a unit of value 0 be chosen as well. On a tie the unit found first is
        // kept.
        if (defender == nullptr || value > best) {
            defender = it;
            best = value;
        }
    }
    if (defender == nullptr)
        return;
    if (u_advanced(defender->type)) {
        a_unit *fighter = nullptr;
        for (a_unit *occ = defender->occupant; occ != nullptr; occ = occ->nexthere)
            if (u_defend(occ->type) > 0
                && (fighter == nullptr || u_defend(occ->type) > u_defend(fighter->type)))
                fighter = occ;
        if (fighter == nullptr) {
            attempt_capture(mover, defender);
            return;
        }
        defender = fighter;
    }
    const int d = defender->type;
    // Noted before the duel, since a destroyed defender may no longer be linked to its transport.
    const bool in_transport = defender->transport != nullptr;
    for (int bout = 0; bout < 100 && mover->hp >= 1 && defender->hp >= 1; ++bout) {
        const int64_t a = unit_attack_value(mover);
        const int64_t dv = unit_defend_value(defender);
        // Guards the division below; two units without strength cannot decide a bout.
        if (a + dv == 0)
            break;
        // Values of 30 against 10 give 75 percent. The product needs 64 bits because each value
        // can reach the 32-bit maximum.
        const int chance = static_cast<int>(a * 100 / (a + dv));
        a_unit *hit = nullptr;
        if (probability(chance)) {
            const int damage = roll_dice(uu_damage(m, d));
            lower_pending_hp(defender, damage);
            hit = defender;
        } else {
            const int damage = roll_dice(uu_damage(d, m));
            lower_pending_hp(mover, damage);
            hit = mover;
        }
        if (defender->hp2 < 1)
            report_combat(mover, defender, "destroy");
        else if (mover->hp2 < 1)
            report_combat(defender, mover, "destroy");
        schedule_duel_movie(hit);
        // Both units are settled in each bout though only one was hit; the loop condition then
        // reads the new hp.
        damage_unit(mover, DAMAGE_COMBAT, defender);
        damage_unit(defender, DAMAGE_COMBAT, mover);
    }
    if (defender->hp >= 1 || in_transport)
        return;
    for (a_unit *it : top_of_stack(x, y)) {
        if (!alive(it) || u_advanced(it->type))
            continue;
        // The units are only marked here. They fall together in the reckoning after the loop.
        it->hp2 = 0;
        report_combat(mover, it, "destroy");
    }
    reckon_damage_at(x, y);
    // The stack is read again, so that only what is left after the reckoning is up for capture.
    for (a_unit *it : top_of_stack(x, y))
        if (alive(it) && u_advanced(it->type))
            attempt_capture(mover, it);
    reckon_damage_at(x, y);
}
