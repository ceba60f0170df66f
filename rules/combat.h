// Combat: hits of the table model, the commitment of pending damage with
// destruction, escape and retreat, detonation, and the fire actions.
//
// hit.cc holds one hit attempt and the reckoning of an exchange, damage.cc
// the commitment of pending hit points and the retreat and escape moves,
// detonate.cc detonations and their action, fire.cc the fire actions and
// the line of fire; combat.cc holds the state they share.  The services the
// rest of the engine calls (detonate_unit, reckon_damage_around, the check
// and do operations) are declared in rules/rules.h.
#pragma once

#include <cstdint>

struct a_unit;
struct a_side;

// The two units of the current exchange or shot; set before hits are
// resolved, read by reckon_combat_damage, never cleared.
extern a_unit *combat_attacker;
extern a_unit *combat_defender;

// ---- Hits (hit.cc) ----

// One hit attempt: fire 0 for close combat, 1 for a shot; falloff asks for
// the range falloff of a shot.
void maybe_hit_unit(a_unit *attacker, a_unit *defender, int fire, int falloff);
// One close-combat hit attempt with its ammunition.
void attack_once(a_unit *attacker, a_unit *defender);
// The attacker holds the ammunition for one attack on the defender's type.
bool has_attack_ammo(a_unit *attacker, a_unit *defender);
// A hit of damage points on the unit; attacker may be null.
void record_hit(a_unit *unit, int damage, a_unit *attacker);
// Reports the exchange between the current combatants and commits their
// pending damage (fire 1 after a shot), then the damage of any detonation
// set off meanwhile.
void reckon_combat_damage(int fire);
// Commits the pending damage of the units of one cell's stack.
void reckon_damage_at(int x, int y);
// Calls visit(unit) for each unit of the cell and its occupants in the
// deep walk's order, which follows occupants at most three transports
// deep.
template <class Visit> void deep_walk_cell(int x, int y, Visit visit);
// Calls visit(unit) for each unit of the cell's stack and its occupants at
// every depth, each unit before its own occupants.
template <class Visit> void walk_cell_at_every_depth(int x, int y, Visit visit);

// ---- Damage (damage.cc) ----

// Reasons for damage.
enum { DAMAGE_COMBAT = 0, DAMAGE_ACCIDENT = 1, DAMAGE_ATTRITION = 2, DAMAGE_STARVATION = 3 };

// Commits the unit's pending hit points, occupants first.
void damage_unit(a_unit *unit, int reason, a_unit *other);
// 0: wreck by the tables, 1: vanish.
int choose_destruction_result(a_unit *unit);
// One occupant's escape from its doomed transport.
bool occupant_escape(a_unit *occupant);
// Retreat away from the unit from; true when the unit moved or boarded.
bool try_retreat(a_unit *unit, a_unit *from);
bool retreat_into_cell(a_unit *unit, int dir);
// Tells other's side what happened to unit and its occupants.
void report_hit_results(a_unit *unit, a_unit *other, a_unit *top);
// The unit or an occupant at any depth has pending damage.
bool unit_or_occupant_damaged(a_unit *unit);
// Pending hp stored no lower than the 16-bit floor.
void lower_pending_hp(a_unit *unit, int damage);

// ---- Detonation (detonate.cc) ----

int prep_detonate_action(a_unit *unit, a_unit *unit2, int x, int y, int z);
// Terrain type that damaged terrain t becomes, or -1 (removed / none).
int damaged_terrain_type(int t);
// Damages the terrain, borders and connections of one cell.
void damage_terrain_at(int u, int x, int y);
// Deals one unit its detonation damage; detonator may be null.
void detonation_hit_unit(a_unit *unit, int damage, a_unit *detonator);
// The number of detonations logged and not yet committed; a committing
// operation notes it when it begins.
int detonation_mark();
// Commits the damage around every detonation logged since mark, in the
// order they happened, and forgets them; skip_depth >= 0 leaves out those
// made at that nesting depth (the operation's own, already committed).
void commit_detonations_since(int mark, int skip_depth);
// The nesting depth of detonations now running (0 outside any).
int detonation_depth();

// ---- Fire (fire.cc) ----

int prep_fire_at_action(a_unit *unit, a_unit *unit2, a_unit *target, int m);
int prep_fire_into_action(a_unit *unit, a_unit *unit2, int x, int y, int z, int m);
int fire_hit_chance(int a, int d);
int fire_damage(int a, int d);
int indep_capture_chance(int u, int u2);
void fire_on_unit(a_unit *attacker, a_unit *target);
bool has_fire_ammo_against(a_unit *attacker, a_unit *target);
bool has_fire_ammo(a_unit *unit);
bool fire_line_blocked(int u, int x0, int y0, int z0, int tu, int x1, int y1, int z1);

// The combat state as at process start: the combatants and the log of
// detonations (combat.cc), the line of fire being tested (fire.cc).
void reset_combat();
void reset_fire();

// ---- Template definitions ----

#include "world/unit.h"
#include "world/world.h"

template <class Visit> void deep_walk_cell(int x, int y, Visit visit)
{
    if (area.units == nullptr || !in_area(x, y))
        return;
    a_unit *unit = unit_at(x, y);
    while (unit != nullptr) {
        visit(unit);
        if (unit->occupant != nullptr) {
            unit = unit->occupant;
        } else if (unit->nexthere != nullptr) {
            unit = unit->nexthere;
        } else if (unit->transport != nullptr && unit->transport->nexthere != nullptr) {
            unit = unit->transport->nexthere;
        } else if (unit->transport != nullptr && unit->transport->transport != nullptr
                   && unit->transport->transport->nexthere != nullptr) {
            unit = unit->transport->transport->nexthere;
        } else if (unit->transport != nullptr && unit->transport->transport != nullptr
                   && unit->transport->transport->transport != nullptr
                   && unit->transport->transport->transport->nexthere != nullptr) {
            unit = unit->transport->transport->transport->nexthere;
        } else {
            unit = nullptr;
        }
    }
}

template <class Visit> void walk_cell_at_every_depth(int x, int y, Visit visit)
{
    for (a_unit *unit = unit_at(x, y); unit != nullptr; unit = unit->nexthere)
        walk_unit_and_occupants(unit, visit);
}
