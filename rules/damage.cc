// The commitment of pending damage: a unit's pending hit points become its
// hit points, occupants first, and a unit left with none is wrecked or
// killed, its occupants getting one chance to escape.  Also the retreat of
// a unit hit in combat, which drives the move and enter actions, and the
// reports of an exchange's outcome.
#include "rules/combat.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/frontend.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "rules/actions.h"
#include "rules/move.h"
#include "rules/rules.h"
#include "rules/walk.h"
#include "text/nlang.h"
#include "turns/run.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

// Settles damage in two stages: lower_pending_hp cuts hp2 alone, and damage_unit later copies hp2
// into hp or, when it is below 1, wrecks or kills the unit. The reports compare hp2 with hp, so
// they have to run between the two stages, while the values still differ. Escaping occupants and
// retreating units share retreat_into_cell, which tries a move into a neighbouring cell and then
// boarding a unit there. The globals retreating and retreating_from are set around those actions
// and go back to 0 and -1 when a retreat ends.
constexpr int ACTION_OK = 36;

// A wreck rule's type, or -1 when the entry names no type of this design.
int wreck_type_or_none(int value, const char *property, int owner)
{
    return type_valued(0, value, property, u_type_name(owner));
}

// The history events of a death and of a wreck, by reason.
constexpr int kill_events[] = {H_UNIT_KILLED, H_UNIT_DIED_IN_ACCIDENT, H_UNIT_DIED_FROM_ATTRITION,
                               H_UNIT_STARVED};
// Both tables are indexed by the damage reason itself, so their order has to follow the DAMAGE_
// constants.
constexpr int wreck_events[] = {H_UNIT_WRECKED, H_UNIT_WRECKED_IN_ACCIDENT,
                                H_UNIT_WRECKED_FROM_ATTRITION, H_UNIT_STARVED};

}  // namespace

// Worked out in 64 bits and held at INT16_MIN: 10 pending points less 40000 make -39990, which
// would wrap to 25546 if simply cut down to 16 bits.
void lower_pending_hp(a_unit *unit, int damage)
{
    unit->hp2 = static_cast<int16_t>(std::max<int64_t>(int64_t{unit->hp2} - damage, INT16_MIN));
}

// After the occupants there are three cases for the unit itself: nothing pending, hit points left,
// or none left. The type of other matters to the wreck rule in combat only, and other may be null.
void damage_unit(a_unit *unit, int reason, a_unit *other)
{
    if (unit == nullptr) {
        run_error("Tried to damage a null unit.");
        return;
    }
    assert(reason >= DAMAGE_COMBAT && reason <= DAMAGE_STARVATION);
    const int u = unit->type;
    const int other_type = other != nullptr ? other->type : -1;
    const int t = in_area(unit->x, unit->y) ? terrain_at(unit->x, unit->y) : 0;
    // The first material that is used up and costs hit points when lacking decides a starvation
    // wreck. A unit without a supply array counts as out of everything.
    int starving = -1;
    for (int m = 0; m < nummtypes && starving < 0; ++m) {
        int have = unit->supply != nullptr ? unit->supply[m] : 0;
        if (have <= 0 && um_hp_per_starve(u, m) > 0)
            starving = m;
    }
    for (a_unit *occ = unit->occupant; occ != nullptr;) {
        // Read before the call, since damage may take occ out of this chain.
        a_unit *next = occ->nexthere;
        damage_unit(occ, reason, other);
        occ = next;
    }
    // Equality also covers a unit with 0 in both fields, which is thus not killed again.
    if (unit->hp2 == unit->hp) {
        unit->flags &= ~1;
        return;
    }
    if (unit->hp2 >= 1) {
        // Recorded before hp changes, because the event holds both the old and the new value.
        record_event(H_UNIT_DAMAGED, side_bit(side_number(unit->side)),
                     {unit->id, unit->hp, unit->hp2});
        unit->hp = unit->hp2;
        a_obj *effect = u_acp_damage_effect(u);
        if (unit->act != nullptr && unit->act->acp > 0 && effect != nullptr && effect != lispnil) {
            // The effect can lower the action points but not raise them: a result of 5 leaves a
            // unit that has 3 with 3.
            int acp = damaged_acp(unit, effect);
            if (acp < unit->act->acp)
                unit->act->acp = saturated_acp(acp);
        }
    } else {
        bool vanish = choose_destruction_result(unit) == 1;
        // The wreck rule that applies: the reason's own table when it names
        // a type, else the plain wrecked type.
        int kind = WRECK_ACCIDENT, arg = -1, specific = -1;
        switch (reason) {
        case DAMAGE_COMBAT:
            kind = WRECK_KILLED;
            if (other_type >= 0 && other_type < numutypes) {
                specific = wreck_type_or_none(uu_wrecked_type_if_killed(u, other_type),
                                              "wrecked-type-if-killed", u);
                arg = other_type;
            }
            break;
        case DAMAGE_ATTRITION:
            kind = WRECK_ATTRITED;
            if (t >= 0 && t < numttypes) {
                specific = wreck_type_or_none(ut_wrecked_type_if_attrited(u, t),
                                              "wrecked-type-if-attrited", u);
                arg = t;
            }
            break;
        case DAMAGE_STARVATION:
            kind = WRECK_STARVED;
            if (starving >= 0) {
                specific = wreck_type_or_none(um_wrecked_type_if_starved(u, starving),
                                              "wrecked-type-if-starved", u);
                arg = starving;
            }
            break;
        default:
            break;
        }
        int plain = wreck_type_or_none(u_wrecked_type(u), "wrecked-type", u);
        // An entry that names no type falls back on the plain one.
        if (specific < 0)
            arg = -1;
        // With a plain type of 7 and no specific one, the unit is wrecked with arg -1; with both
        // at -1 there is nothing for it to become, so it is killed. The rescue comes first, while
        // the occupants are still aboard.
        if (vanish || (plain < 0 && specific < 0)) {
            rescue_occupants(unit);
            kill_unit(unit, kill_events[reason]);
        } else {
            wreck_unit(unit, wreck_events[reason], kind, arg,
                       reason == DAMAGE_COMBAT ? other : nullptr);
        }
    }
    // The unit is read again after kill_unit or wreck_unit, so both have to leave its record in
    // place.
    if (unit->hp > 0)
        unit->flags &= ~1;
    update_unit_display(unit->side, unit, 1);
}

// Answers 1 for vanish and 0 for the wreck tables. A missing list gives 0 as well, and so does an
// unknown word, with a warning.
int choose_destruction_result(a_unit *unit)
{
    if (unit == nullptr) {
        run_error("Tried to manipulate a null unit.");
        return 0;
    }
    a_obj *list = u_destruction_result(unit->type);
    if (list == nullptr || list == lispnil)
        return 0;
    int total = 0;
    a_obj *choice = choose_from_weighted_list(list, &total, 0);
    // An entry may come back as a list, whose first element is then the word to test.
    if (consp(choice))
        choice = car(choice);
    if (symbolp(choice) && strcmp(c_string(choice), "vanish") == 0)
        return 1;
    if (symbolp(choice) && strcmp(c_string(choice), "table") == 0)
        return 0;
    run_warning("Unknown destruction result encountered.");
    return 0;
}

// Each direct occupant has its own roll, by the pair of types. One that fails it, or finds no way
// out, stays aboard.
void rescue_occupants(a_unit *unit)
{
    if (unit == nullptr)
        return;
    for (a_unit *occ = unit->occupant; occ != nullptr;) {
        a_unit *next = occ->nexthere;
        if (probability(uu_occ_escape(unit->type, occ->type)))
            occupant_escape(occ);
        occ = next;
    }
}

// Tries the other units of the same cell before the neighbouring cells, and stops at the first
// place that takes the occupant.
bool occupant_escape(a_unit *occupant)
{
    const int x = occupant->x, y = occupant->y;
    if (area.units != nullptr && in_area(x, y)) {
        for (a_unit *other = unit_at(x, y); other != nullptr; other = other->nexthere) {
            if (other == occupant->transport)
                continue;
            // The check answers a result code, so it has to be compared, not tested as true or
            // false.
            if (check_enter_action(occupant, occupant, other) == ACTION_OK) {
                do_enter_action(occupant, occupant, other);
                return true;
            }
        }
    }
    // A random start favours no direction; with six directions and a start of 4 the order is 4, 5,
    // 0, 1, 2, 3.
    const int start = xrandom(NUMDIRS);
    for (int i = 0; i < NUMDIRS; ++i) {
        int dir = (start + i) % NUMDIRS, nx = 0, ny = 0;
        if (interior_point_in_dir(x, y, dir, &nx, &ny) && retreat_into_cell(occupant, dir))
            return true;
    }
    return false;
}

bool try_retreat(a_unit *unit, a_unit *from)
{
    if (unit->act == nullptr || u_speed(unit->type) <= 0)
        return false;
    // Stays set through all three tries: retreat_into_cell clears it on success but not on
    // failure, so the failing end of this method has to.
    retreating_from = from->type;
    int dir = 0;
    if (unit->x == from->x && unit->y == from->y)
        dir = xrandom(NUMDIRS);
    else
        dir = std::max(0, approx_dir(unit->x - from->x, unit->y - from->y));
    if (retreat_into_cell(unit, dir))
        return true;
    // Bit 0 of the roll picks which side is tried first. With dir 4, an even roll gives 5 and then
    // (4 + 5) % 6 = 3; adding 5 is a step back only while there are six directions.
    const int turn = xrandom(257);
    const int first = (dir + ((turn & 1) == 0 ? 1 : 5)) % NUMDIRS;
    const int second = (dir + ((turn & 1) == 0 ? 5 : 1)) % NUMDIRS;
    if (retreat_into_cell(unit, first) || retreat_into_cell(unit, second))
        return true;
    retreating_from = -1;
    return false;
}

bool retreat_into_cell(a_unit *unit, int dir)
{
    int nx = 0, ny = 0;
    if (!interior_point_in_dir(unit->x, unit->y, dir, &nx, &ny))
        return false;
    // Raised for the check as well as the action, so both run in the same state; each return below
    // has to lower it.
    retreating = 1;
    if (check_move_action(unit, unit, nx, ny, unit->z) == ACTION_OK) {
        do_move_action(unit, unit, nx, ny, unit->z);
    } else {
        a_unit *board = nullptr;
        for (a_unit *other = unit_at(nx, ny); other != nullptr; other = other->nexthere) {
            if (check_enter_action(unit, unit, other) == ACTION_OK) {
                board = other;
                break;
            }
        }
        if (board == nullptr) {
            retreating = 0;
            return false;
        }
        do_enter_action(unit, unit, board);
    }
    retreating = 0;
    retreating_from = -1;
    return true;
}

// Must run before the damage is committed, as a surviving unit would read as a miss afterwards.
// The recursion passes top on unchanged, which is how units at any depth below it are reported as
// occupants.
void report_hit_results(a_unit *unit, a_unit *other, a_unit *top)
{
    if (other->hp <= 0)
        return;
    const char *kind = unit->hp2 <= 0 ? "destroy" : unit->hp2 < unit->hp ? "hit" : "miss";
    if (unit == top) {
        report_combat(other, unit, kind);
    } else {
        char buf[32];
        snprintf(buf, sizeof buf, "%s-occupant", kind);
        report_combat(other, unit, buf);
    }
    for (a_unit *occ = unit->occupant; occ != nullptr; occ = occ->nexthere)
        report_hit_results(occ, other, top);
}

// Looks at pending damage, and ends the search at the first unit found with some.
bool unit_or_occupant_damaged(a_unit *unit)
{
    if (unit->hp2 < unit->hp)
        return true;
    for (a_unit *occ = unit->occupant; occ != nullptr; occ = occ->nexthere)
        if (unit_or_occupant_damaged(occ))
            return true;
    return false;
}

void reckon_damage_around(int x, int y, int radius)
{
    // A range of 0 or less still leaves the centre to be reckoned.
    if (radius <= 0) {
        reckon_damage_at(x, y);
        return;
    }
    movewalk::cells_within(x, y, radius, [](int cx, int cy) {
        reckon_damage_at(cx, cy);
        return true;
    });
}
