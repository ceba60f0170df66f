// Goals of units and machine players: the goal record and the goal types.
#pragma once

#include <cstdint>

struct a_side;

// A condition in the world that a side wants to become true (or false).
struct a_goal {
    int type;           // row of goaldefns
    int16_t tf;         // 1 = should become true, 0 = should become false
    a_side *side;
    int16_t args[6];    // read by the letters of the type's argument string
};

// One row of goaldefns; a goal type is its row's position.
struct a_goaldefn {
    const char *name;           // keyword in saved games
    const char *display_name;
    const char *argtypes;
};

// Number of goal types; the table has one more row, all null.
constexpr int NUMGOALTYPES = 14;

extern const a_goaldefn goaldefns[NUMGOALTYPES + 1];
