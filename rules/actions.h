// Unit actions: the action record and the table of action types, the
// executor that checks and performs a prepared action through one table of
// check and do operations per type, the notices and movies that accompany a
// performed action, the one-line description of an action, and the action
// points every action pays with.  The types are the rows of action.def;
// their codes and count are made from the rows.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

struct a_obj;
struct a_side;
struct a_unit;

// One unit action.  Copying an action copies all seven words.
struct a_action {
    int32_t type;       // row of actiondefns; 0 is the none action
    int32_t args[4];    // in the order of the type's argument letters
    int32_t actee;      // id of the unit that performs it; 0 = the holder
    int32_t reserved;   // copied with the record, never set, read or saved
};

// Action types, one per row of action.def.
enum a_actiontype {
#define DEF_ACTION(code, name, argtypes, reaction) code,
#include "rules/action.def"
#undef DEF_ACTION
};

// When the machine players must answer an action that was done.
enum a_action_reaction { REACT_NEVER, REACT_WHEN_DONE, REACT_WHEN_DEADLY };

// One row of actiondefns: the code equals the row's position.
struct a_actiondefn {
    int typecode;
    const char *name;       // keyword in saved games and descriptions
    const char *argtypes;   // one letter per argument
    a_action_reaction reaction;
};

// Number of action types, one per row; the table has one more row, code -1,
// null name.
constexpr int NUMACTIONTYPES = 0
#define DEF_ACTION(code, name, argtypes, reaction) +1
#include "rules/action.def"
#undef DEF_ACTION
    ;

extern const a_actiondefn actiondefns[NUMACTIONTYPES + 1];

// 1 for a code that has a row of actiondefns.
inline bool valid_action_type(int type) { return type >= 0 && type < NUMACTIONTYPES; }

// ---- Executing actions ----

// The action now being executed; the unit loop copies a unit's prepared
// action here before it executes it.
extern a_action latest_action;

// One decoded argument: a side for the letter "S", a living unit (or null)
// for "U", a number for every other letter.
struct a_action_arg {
    int32_t n;
    a_unit *unit;
    a_side *side;
};

// A check or do operation called through the table: the acting unit, the
// performing unit and the decoded arguments in letter order.  Answers an
// action result code.
using action_step = int (*)(a_unit *unit, a_unit *actee, const a_action_arg *args);

// The check and do operations of one action type.
struct a_action_ops {
    int code;
    action_step check;
    action_step perform;
};

// The operations of every action type, row i for code i.
extern const a_action_ops action_ops[NUMACTIONTYPES];

// Checks the action again and, when it passes, shows its notice and movie
// and performs it; records the action and its result in the unit's plan.
// Answers the result code.  The unit has an action state; the executor
// does not clear the prepared action.
int execute_action(a_unit *unit, const a_action *action);
// The same through another table of NUMACTIONTYPES rows.
int execute_action_using(const a_action_ops *ops, a_unit *unit, const a_action *action);

// Decodes the arguments of an action by the letters of its type; an
// unknown letter is reported and its argument left at zero.
void decode_action_args(const char *letters, const a_action *action, a_action_arg out[4]);

// The none action: passes through the executor without effect.
int check_none_action(a_unit *unit, a_unit *actee);
int do_none_action(a_unit *unit, a_unit *actee);

// One argument of a prepare operation: a number, or a unit that is stored
// as its id (a missing unit refuses the preparation).
struct a_prep_arg {
    a_prep_arg(int n) : value(n) {}
    a_prep_arg(a_unit *unit);
    int32_t value = 0;
    bool missing = false;
};

// Stores an action of the type as the unit's next action, performed by
// actee, with the arguments in the order of the type's letters (the words
// after them keep what they held).  Answers 1, or 0 with nothing stored
// when the unit, its action state, actee or a unit argument is missing.
int prepare_action(a_unit *unit, a_unit *actee, int type,
                   std::initializer_list<a_prep_arg> args);

// "[move 3 4 0 (#9)]" and the like, in one 255-byte buffer that the next
// call overwrites; cut at 254 characters.
const char *action_desig(const a_action *action);

// Setting up the action set; nothing to do.
void init_actions();

// ---- Action notices and movies ----

// Sends the acting unit's side the text of the first entry of
// "action-notices" that matches the action.
void show_action_notice(a_unit *unit, const a_action *action);
// Shows or plays the first entry of "action-movies" that matches.
void play_action_movie(a_unit *unit, const a_action *action);
// 1 when a type item of an entry accepts the unit: the unit's type name,
// u*, or a bound symbol holding the type's name, its index or the type.
int action_notice_types_match(a_obj *item, a_unit *unit);
// The first entry of a list of notices or movies whose head is the keyword,
// or a list (keyword ...) that types_match accepts; nullptr when none does.
// Entries that are not lists are passed over, with the run warning
// "Non-list in action-notices" when warn_non_list.
a_obj *first_matching_entry(a_obj *list, const char *keyword, bool warn_non_list,
                            const std::function<bool(a_obj *head)> &types_match);
// The text of a notice composed from a list of strings, numbers and the
// symbols unit and actee, as the side sees the units.
std::string format_action_notice(a_obj *list, a_side *side, a_unit *unit, a_unit *actee);
// List cells that searches of notices and movies have looked at since the
// reset: each element that is not a list counts once in a run.
int64_t action_notice_cells_read();
// Forgets what searches learnt of the lists.
void reset_notices();

// ---- Action points ----

// Action points are 16-bit; a value computed wider is stored saturated.
inline int16_t saturated_acp(int64_t value)
{
    return static_cast<int16_t>(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
}

// 1 when a unit of the type could ever pay acp points.
int type_can_have_enough_acp(int u, int acp);
int can_have_enough_acp(a_unit *unit, int acp);
// 1 when the unit can pay acp points now.
int has_enough_acp(a_unit *unit, int acp);
// 1 when the unit holds at least "material-to-act" of every material.
int has_supply_to_act(a_unit *unit);
// Pays acp points, going no lower than the type's "acp-min".
void use_up_acp(a_unit *unit, int acp);

// The action being executed and the description buffer as at process start.
void reset_actions();
