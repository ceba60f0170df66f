// Goals of units and machine players: the goal record and the goal types.
// The types are the rows of goal.def; their codes and count are made from
// the rows.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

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

// Machine-player services that the rest of the engine calls.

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

// The answers of one side's vicinity goals (known, held) while nothing the
// side sees changes, as during its review of plans at a turn's start: each
// box (goal type, centre, radius) is searched once, and a later goal of the
// same box makes the search's draws again, one for one, so that the game
// plays as when every goal is searched.
class a_vicinity_memo {
public:
    explicit a_vicinity_memo(a_side *side) : side_(side) {}
    a_side *side() const { return side_; }
    struct entry {
        int truth;
        uint64_t draws;  // the draws the search made
    };
    std::map<std::array<int32_t, 4>, entry> boxes;

private:
    a_side *side_;
};
// goal_truth, answered from and kept in the memo when it is for the side
// (a null memo, or one of another side, is not used).
int goal_truth(a_side *side, a_goal *goal, a_vicinity_memo *memo);
// "<goal sN [not ]NAME ARGS>" in a 255-byte buffer, "<null goal>" for none;
// longer texts are cut at 254 characters.  A type outside the table reads
// "?TYPE" with no arguments.
const char *goal_desig(a_goal *goal);
// Stores the state of the side's machine player of this copy in its
// ai-data under its player's type name, and answers the ai-data (nil when
// there is no state and no ai-data).
a_obj *ai_save_state(a_side *side);
// The side's machine player of this copy answers a chat message: "Loser!"
// to one containing "idiot", "Idiot!" to one containing "loser", "Eh?" to
// any other; never to "Eh?" itself nor to an ally.
void ai_receive_message(a_side *side, a_side *sender, const char *text);
// Refuses with an init error a game whose unit types are too many for the
// four worth tables of one type against another, which hold an entry for
// every pair of types whatever the module asks.  The design check calls it
// as soon as the unit types are closed, so that such a game is refused
// before any start-up step that walks every pair of types.
void check_worth_table_budget();
// Classifies every unit type and works out its worths and the four tables
// of one type against another, once per game when the world is final.  The
// design check has refused any game whose tables would pass their budget.
void ai_init_shared();

// Tells a side's machine player that a new side joined the game.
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

// Makes the table of machine-player types at start-up: each row of
// ai/aitype.def registers its type, from index 1.
void init_ai_types();

struct a_ai_op;

// One row of the machine-player types: its name, help and the function
// that fills its record.
struct an_aitype_row {
    const char *name;
    const char *help;
    void (*register_type)(a_ai_op *op);
};

// Number of machine-player types, one per row of ai/aitype.def; the table
// has one more row, all null.
constexpr int NUMAITYPES = 0
#define DEF_AITYPE(name, help, register_type) +1
#include "ai/aitype.def"
#undef DEF_AITYPE
    ;

extern const an_aitype_row aitype_rows[NUMAITYPES + 1];

// The index of the registered machine-player type of exactly that name
// (1..numaitypes), 0 when there is none.
int find_ai_type(const char *name);
// The name of the type after the named one: the first type's for none,
// null for the last one or an unknown name.
const char *next_ai_type_name(const char *name);
// Starts the side's machine player from its player's type: here, or as a
// placeholder when the player lives on another copy.
void init_ai(a_side *side);
// Switches the side to the named machine player, or to human control with
// none or an empty name; the side keeps its type index and ai-data.
void set_side_ai(a_side *side, const char *name);

// The machine-player types.  Each is a table of operations; a null
// operation is one the type does not provide, and its dispatcher then does
// nothing (and answers 0 or null).
struct a_unit;
struct a_task;
struct a_ai_op {
    const char *name;
    const char *help;
    int (*test_compat)();
    void (*init)(a_side *side);
    void (*init_turn)(a_side *side);
    void (*decide_plan)(a_side *side, a_unit *unit);
    void (*react_to_task_result)(a_side *side, a_unit *unit, a_task *task, int outcome);
    void (*react_to_new_side)(a_side *side, a_side *newside);
    int (*adjust_plan)(a_side *side, a_unit *unit);
    void (*finish_movement)(a_side *side);
    a_obj *(*save_state)(a_side *side);
    int (*theater_at)(a_side *side, int x, int y);
    const char *(*at_desig)(a_side *side, int x, int y);
};

// Room for ten types; index 0 is never used, 1..numaitypes are registered.
constexpr int MAXAITYPES = 10;
extern a_ai_op *aitypes;
extern int numaitypes;

// A unit the machine players may work on: in play, complete, with a plan
// under machine control, and of a side with a machine player here or on
// another copy.
bool ai_eligible(const a_unit *unit);
// Sets the record's name and help from the type's row of ai/aitype.def.
void fill_ai_type_row(a_ai_op *op, const char *name);
// Fill a type's record: name, help and operations.
void register_mplayer(a_ai_op *op);
void register_iplayer(a_ai_op *op);

// The type's name or help, null outside 1..numaitypes.
const char *ai_type_name(int index);
const char *ai_type_help(int index);

// The dispatchers: each looks up the side's type and calls its operation.
void call_init_turn(a_side *side);
// Runs the type's decision, then always the common checks after it.
void call_decide_plan(a_side *side, a_unit *unit);
void call_react_to_task_result(a_side *side, a_unit *unit, a_task *task, int outcome);
int call_adjust_plan(a_side *side, a_unit *unit);
void call_finish_movement(a_side *side);
const char *ai_at_desig(a_side *side, int x, int y);

// Runs the machine players of this copy whenever the engine has raised a
// trigger flag; the main loop calls it on every pass.  Answers 0.
int run_local_ai(int activity, int unused);
// Sides with a machine player running on this copy; -1 until counted.
extern int local_ai_count;
// Whether a unit of a side whose machine player decides on another online
// copy stands as a passive plan hands it back for new plans, ready to act:
// until that player's answer arrives, the unit hands its plan back again
// at every step it gets.
bool decision_awaited_elsewhere();
// The same, for the machine players on the copy of rid alone (0: on any).
bool decision_awaited_from(int32_t rid);

// A machine player wants to be willing (flag 1) or unwilling to draw, or
// gives up the game.
void try_to_draw(a_side *side, int flag, const char *ai_name);
void give_up(a_side *side, const char *ai_name);

// The kind of game, by its module: plain, "time" or "advanced".
enum a_game_class { gc_none = 0, gc_standard = 1, gc_time = 2, gc_advanced = 3 };
extern int game_class;
int find_game_class();

// Plans for all of a side's units that a machine player controls, the
// random variant used when it is not trying to win, and the checks after
// every decision.
void update_unit_plans(a_side *side);
void update_unit_plans_randomly(a_side *side);
void review_unit_after_decision(a_side *side, a_unit *unit);
// Searches within radius for a victim and gives the unit tasks against the
// best one found, through the network commands when through_network is 1;
// 1 when it found one.
int ai_go_after_victim(a_unit *unit, int radius, int through_network);
void choose_random_research(a_side *side);

// Roles: a plan type and, for most, a main goal.
struct a_theater;
int need_this_type_to_collect(a_side *side, int u, int m);
void assign_to_collection(a_side *side, a_unit *unit, int m);
void assign_to_colonize(a_side *side, a_unit *unit);
void assign_to_defense(a_side *side, a_unit *unit);
void assign_to_defend_unit(a_unit *unit, a_unit *defended);
void assign_to_exploration(a_side *side, a_unit *unit);
void assign_explorer_to_theater(a_side *side, a_unit *unit, a_theater *theater);
void assign_to_offense(a_side *side, a_unit *unit);
void assign_to_explorer_construction(a_side *side, a_unit *unit);
void assign_to_offense_support(a_side *side, a_unit *unit);
void assign_to_colonization_support(a_side *side, a_unit *unit);
void assign_to_defense_support(a_side *side, a_unit *unit);
// The colonizers' scratch as at process start.
void reset_roles();

// What a builder should build for its plan type, -1 for no choice.
int preferred_build_type(a_side *side, a_unit *builder, int plantype);
// The choice's count of the units of untrusted sides in the interior that
// the side knows of, by type; walk_every_cell finds the side's views by
// visiting every cell, as the reference for finding them by the cells that
// hold any.
const std::vector<int64_t> &enemy_survey(a_side *side, bool walk_every_cell);
// The choice's count of the cells the side has seen with an unseen
// neighbour, by terrain; plainly walks the area even where the last
// survey's layers are the same, as the reference for taking its counts.
const std::vector<int64_t> &frontier_survey(const a_side *side, bool plainly);
int build_depot_for_self(a_side *side, a_unit *unit);
int can_develop_on(int u, int t);
int needs_develop(a_side *side, int t);
int assign_to_develop_on(a_side *side, a_unit *unit, int t);

// Why a unit cannot move toward (x, y), and whether carriers help.
int desired_direction_impassable(a_unit *unit, int x, int y);
int could_be_ferried(a_unit *unit, int x, int y);
int blocked_by_enemy(a_unit *unit, int x, int y, int strict);
int attack_blockage(a_side *side, a_unit *unit, int x, int y, int strict);
int accelerator(int c, int t);
int accelerable(int t);
// Type u has room for type t: room reserved for t, or t fits its shared
// capacity.
int type_could_carry(int u, int t);
// The build choice's scratch and the cache of accelerable types as at
// process start.
void reset_build_choice();
void reset_blocked();

// The largest basic hit worth over all pairs of types.
extern int bhw_max;
// bhw_max and the tables' rows as at process start.
void reset_worths();

// The designator buffer and the flags above as at process start.
void reset_ai();
// Gives back every side's machine-player state of this copy and its
// placeholders, and empties the table of types, as at process start.
void reset_ai_driver();
