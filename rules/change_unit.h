// Actions that change a unit itself: repair, disband, transfer-part and
// change-type.  Their check and do operations are declared with the other
// action types in rules/rules.h.
#pragma once

struct a_unit;

// Store the action as the unit's next one; 0 when a unit is missing.  A
// transfer-part without a receiver stores 0 for it.
int prep_repair_action(a_unit *unit, a_unit *actee, a_unit *target);
int prep_disband_action(a_unit *unit, a_unit *actee);
int prep_transfer_part_action(a_unit *unit, a_unit *actee, int parts, a_unit *receiver);
int prep_change_type_action(a_unit *unit, a_unit *actee, int utype);
