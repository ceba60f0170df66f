// Movement: the move and enter actions, a unit's speed, the movement points
// a step costs, zones of control and the control of cells, and the tests by
// which a unit type could ever pass a terrain type.
#pragma once

struct a_unit;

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
