// Unit actions: the action record and the table of action types.  The types
// are the rows of action.def; their codes and count are made from the rows.
#pragma once

#include <cstdint>

// One unit action.  Copying an action copies all seven words.
struct a_action {
    int32_t type;       // row of actiondefns; 0 is the none action
    int32_t args[4];    // in the order of the type's argument letters
    int32_t actee;      // id of the unit that performs it; 0 = the holder
    int32_t reserved;   // copied with the record, never set, read or saved
};

// Action types, one per row of action.def.
enum a_actiontype {
#define DEF_ACTION(code, name, argtypes) code,
#include "rules/action.def"
#undef DEF_ACTION
};

// One row of actiondefns: the code equals the row's position.
struct a_actiondefn {
    int typecode;
    const char *name;       // keyword in saved games and descriptions
    const char *argtypes;   // one letter per argument
};

// Number of action types, one per row; the table has one more row, code -1,
// null name.
constexpr int NUMACTIONTYPES = 0
#define DEF_ACTION(code, name, argtypes) +1
#include "rules/action.def"
#undef DEF_ACTION
    ;

extern const a_actiondefn actiondefns[NUMACTIONTYPES + 1];

struct a_unit;

// ---- action points until the executor lands ----
// Whether a unit of the type could ever pay acp points.
int type_can_have_enough_acp(int u, int acp);
// The same for the unit's type.
int can_have_enough_acp(a_unit *unit, int acp);
// Whether the unit can pay acp points now.
int has_enough_acp(a_unit *unit, int acp);
// Whether the unit holds the stocks its type needs to act at all.
int has_supply_to_act(a_unit *unit);
// Spends the unit's points, never below its type's "acp-min".
void use_up_acp(a_unit *unit, int acp);
