// Goals of units and machine players: the goal record and the goal types.
// The types are the rows of goal.def; their codes and count are made from
// the rows.
#pragma once

#include <cstdint>

struct a_side;

// A condition in the world that a side wants to become true (or false).
struct a_goal {
    int type;           // row of goaldefns
    int16_t tf;         // 1 = should become true, 0 = should become false
    a_side *side;
    int32_t args[6];    // read by the letters of the type's argument string
};

// Goal types, one per row of goal.def.
enum a_goaltype {
#define DEF_GOAL(code, name, display_name, argtypes) code,
#include "ai/goal.def"
#undef DEF_GOAL
};

// One row of goaldefns; a goal type is its row's position.
struct a_goaldefn {
    const char *name;           // keyword in saved games
    const char *display_name;
    const char *argtypes;
};

// Number of goal types, one per row; the table has one more row, all null.
constexpr int NUMGOALTYPES = 0
#define DEF_GOAL(code, name, display_name, argtypes) +1
#include "ai/goal.def"
#undef DEF_GOAL
    ;

extern const a_goaldefn goaldefns[NUMGOALTYPES + 1];

// Machine-player services that the rest of the engine calls.  Until the
// goal code and the machine players are built they are stand-ins in
// ai/standin.cc.

struct a_obj;

// A new goal with its arguments 0 (tf saturated to 16 bits).  Goals come
// zero-filled from the heap, one by one, and each is released once by
// whoever owns it.
a_goal *create_goal(int type, a_side *side, int tf);
// Gives a goal back; null is let pass.
void release_goal(a_goal *goal);
// How true the goal is for the side: 100 certainly true, -100 certainly
// false, 0 unknown (and for the types nobody evaluates, after a panic for
// those that should never be asked).
int goal_truth(a_side *side, a_goal *goal);
// "<goal sN [not ]NAME ARGS>" in a 255-byte buffer, "<null goal>" for none;
// longer texts are cut at 254 characters.  A type outside the table reads
// "?TYPE" with no arguments.
const char *goal_desig(a_goal *goal);
// Saves a side's machine-player state (for now nothing).
void ai_save_state(a_side *side);
// Hands a message to a side's machine player (for now it is dropped).
void ai_receive_message(a_side *side, a_side *sender, const char *text);
// Computes what all machine players share (for now nothing).
void ai_init_shared();

// Tells a side's machine player that a new side joined the game (for now
// nothing).
void ai_react_to_new_side(a_side *side, a_side *newside);

// What the run pass asks of the machine players; their own step clears
// each: a new turn began, plans are due, the movement is over, an action
// needs an answer, a side joined during play.
extern int need_ai_init_turn;
extern int need_ai_planning;
extern int need_ai_finish_movement;
extern int need_ai_action_reaction;
extern int need_ai_for_new_side;
// The cell of the unit whose action was executed last.
extern int latest_action_x;
extern int latest_action_y;

// Makes the table of machine-player types ready at start-up (for now
// nothing).
void init_ai_types();

// One row of the machine-player types.
struct an_aitype_row {
    const char *name;
    const char *help;
};

// Number of machine-player types, one per row of ai/aitype.def; the table
// has one more row, all null.
constexpr int NUMAITYPES = 0
#define DEF_AITYPE(name, help) +1
#include "ai/aitype.def"
#undef DEF_AITYPE
    ;

extern const an_aitype_row aitype_rows[NUMAITYPES + 1];

// The position of the machine-player type of that name (1 for the first
// row), 0 when there is none.
int find_ai_type(const char *name);
// The name of the type after the named one; the first type's for none, an
// unknown name or the last one.
const char *next_ai_type_name(const char *name);
// Starts the side's machine player from its player's type (for now
// nothing).
void init_ai(a_side *side);
// Switches the side to the named machine player, or to human control with
// none or an empty name (for now nothing).
void set_side_ai(a_side *side, const char *name);

// The designator buffer and the flags above as at process start.
void reset_ai();
