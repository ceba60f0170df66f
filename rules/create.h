// Making units: the create-in, create-at and build actions, the completion
// of a unit and the garrisoning by which a creator (or a capturer) is used
// up for another unit.  The check and do operations of the three actions
// are declared with the other action types in rules/rules.h.
#pragma once

struct a_side;
struct a_unit;

// 1 when the side keeps a treasury of material m.
int side_has_treasury(const a_side *side, int m);
// 1 when the unit draws m from its side's treasury only, never holding it.
int treasury_only(const a_unit *unit, int m);

// Store the action as the unit's next one; 0 when a unit is missing.
int prep_create_in_action(a_unit *unit, a_unit *actee, int utype, a_unit *transport);
int prep_create_at_action(a_unit *unit, a_unit *actee, int utype, int x, int y, int z);
int prep_build_action(a_unit *unit, a_unit *actee, a_unit *target);

// The tests both create actions share: the new unit of type utype at
// (x, y).  Answers an action result code.
int check_create_common(a_unit *unit, a_unit *actee, int utype, int x, int y);

// Gives a just-made unit its hp, cp, side, number, supplies and morale.
void init_created_unit(a_unit *newunit, a_unit *creator, a_side *side);
// 1 when a creator of the type is used up by a new unit of utype, which is
// complete at once.
int creation_garrisons_creator(int creator_type, int utype);
// The material m one build step uses when a builder_type builds on a
// built_type standing at cp.
int build_step_consumption(int builder_type, int built_type, int m, int cp);

// Uses up user for unit: some of its hp, or all of it, its occupants then
// passing to unit, the unit's transport or the cell.
void garrison_unit(a_unit *user, a_unit *unit);
// Turns an incomplete unit into a full one.
void make_unit_complete(a_unit *unit);
