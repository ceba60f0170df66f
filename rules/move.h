// Movement: the move and enter actions, a unit's speed, the movement points
// a step costs, zones of control and the control of cells, and the tests by
// which a unit type could ever pass a terrain type.
//
// The move action and the costs live in move.cc, zones of control and the
// change of a cell's controller in zoc.cc, boarding and the type-level
// passability tests in enter.cc.
#pragma once

#include <cstdint>

struct a_unit;
struct a_side;
struct a_obj;

// Set only while a retreat is tried; the type retreated from (-1: none).
extern int retreating;
extern int retreating_from;

// The move action (code 1): the acting unit pays, the moving unit moves to
// (x, y) at altitude z.  Prepare answers 1 when stored; check and do answer
// an action result code.
int prep_move_action(a_unit *unit, a_unit *unit2, int x, int y, int z);
int check_move_action(a_unit *unit, a_unit *unit2, int x, int y, int z);
int do_move_action(a_unit *unit, a_unit *unit2, int x, int y, int z);

// The enter action (code 2): unit2 boards unit3.
int prep_enter_action(a_unit *unit, a_unit *unit2, a_unit *unit3);
int check_enter_action(a_unit *unit, a_unit *unit2, a_unit *unit3);
int do_enter_action(a_unit *unit, a_unit *unit2, a_unit *unit3);

// ---- Speed and step costs (move.cc) ----

// The unit's speed (100 = normal) for a step toward (x, y); 0 for a dead
// unit.  Draws nothing.
int unit_speed(a_unit *unit, int x, int y);
// The speed a damage list gives at the unit's hp; 100 with a warning when
// the hp lies outside the list.
int damaged_speed_value(a_unit *unit, a_obj *list);
// The percent a wind list gives for a wind of that angle (0..3) and force;
// dflt when no entry matches or a matching entry has no value at the force.
int wind_speed_value(int angle, int force, a_obj *list, int dflt);
// 1 when the list holds the number n.
int number_in_list(int n, a_obj *list);
// Movement points for a unit of type u (inside a transport of type ut, or
// -1) to go from (x1, y1, z1) to (x2, y2, z2).
int total_move_cost(int u, int ut, int x1, int y1, int z1, int x2, int y2, int z2);
// Moves the unit into (x, y) with everything a move sets off and answers
// the movement points of the step (1 when the unit died on the way).
int move_unit(a_unit *unit, int x, int y);
// A unit stepping onto terrain t at (x, y) that destroys it: vanishing or
// wrecking unless a connection carries it.  Answers 1 when the rule
// applied (the unit is dead or wrecked), with the step's speed and mp when
// it moved into the cell before wrecking.
int destroyed_by_terrain(a_unit *unit, int x, int y, int t, int64_t *speed, int64_t *mp);
// A connection leads from the unit's cell toward (x, y) that its type
// neither vanishes nor wrecks on.
int can_move_via_conn(a_unit *unit, int x, int y);
// The two-cell step from (x1, y1) to (x2, y2) runs along a border that the
// type may move along.
int step_along_border(int u, int x1, int y1, int x2, int y2);
// Units near the moved unit that detonate when it approaches, then the
// pending damage around it committed.
void check_detonate_on_approach(a_unit *unit);
// Stocks used up by one move; a unit left short may starve.
void consume_move_materials(a_unit *unit);

// ---- Zones of control and cell control (zoc.cc) ----

// The reach of unit's zone against movers of type mover_type: below 0 no
// zone, 0 its own cell only.
int zoc_range(a_unit *unit, int mover_type);
// Zones forbid the unit to move from its cell into (x, y).
int in_blocking_zoc(a_unit *unit, int x, int y, int z);
// Extra movement points of the step the unit just made from (ox, oy) into
// its present cell.
int zoc_move_cost(a_unit *unit, int ox, int oy, int oz);
// unit2 is untrusted and its zone may not be entered by unit's type.
int unit_blockable_by(a_unit *unit, a_unit *unit2);
// unit2 is untrusted and its zone may not be crossed by unit's type.
int zoc_blocks_traverse(a_unit *unit, a_unit *unit2);
// Some unit of the stack of (x, y) is trusted by the unit.
int cell_has_trusted_unit(a_unit *unit, int x, int y);
// The unit's side trusts unit2's side.
int unit_trusts_side_of(a_unit *unit, a_unit *unit2);
// Gives cell (x, y) to side (or to the trusted side of its people).
void change_control_side_around(int x, int y, int u, a_side *side);

// ---- Boarding and passability (enter.cc) ----

// Whether the side rule lets unit board transport.
int sides_allow_entry(a_unit *unit, a_unit *transport);
// Movement points for a unit of type u at (x1, y1), inside a transport of
// type otu (or -1), to board a transport of type tu at (x2, y2).
int enter_transport_cost(int u, int otu, int x1, int y1, int z1, int tu, int x2, int y2,
                         int z2);
// Whether a unit of the type could ever pay mp movement points.
int type_can_have_enough_mp(int u, int mp);
// Whether a unit of the type could ever move out of and into the terrain.
int type_can_move_in_terrain(int u, int t);
// terrain_always_impassable is declared in rules/rules.h.

// The retreat globals as at process start.
void reset_move();
