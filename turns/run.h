// The run pass and its turn state machine, the order in which sides and
// units act, the end of a side's turn and the end of the game; with them
// the turn state that the readers and writers of games look at.
#pragma once

#include <cstdint>

// Set when a game in progress was loaded; the next turn start restores
// instead of starting a turn.
extern int midturnrestore;
// 1 only while a network state dump of the whole game is written.
extern int debugging_state_sync;
// Set when an event is recorded while after-event scorekeepers exist.
extern int need_post_event_scores;
// 1 once the first run pass of the game has been made.
extern int gameinited;
// 1 when lighting varies over the world; the cell under the sun.
extern int daynight;
extern int sunx, suny;
// 1 once the game as it stands has been saved; the quit question asks
// before throwing away a game that is not.
extern int gamestatesafe;
// When play began by the wall clock, less the game's elapsed real time, so
// that the saved "elapsed-real-time" counts on from a restored game's.
extern int64_t game_start_in_real_time;
// When the movement of the current turn began by the wall clock.
extern int64_t turn_play_start_in_real_time;

// Set while the turn-start processing is pending; the automatic upgrade
// of units runs while it is set.
extern int at_turn_start;
// 1 until a side with a display and units starts play.
extern int beforestart;
// 1 while a run pass runs.
extern int in_run_game;
// The smallest and largest unit action priority of the game (set by
// init_run), the level whose units may act now, and, with side
// priorities, the priority of the sides that may move now (9999: none).
extern int highest_unit_priority;
extern int lowest_unit_priority;
extern int cur_unit_priority;
extern int curpriority;
// Plan executions in the current pass.
extern int planexecs;
// The interface's play rates.
extern int slow_play_rate;
extern int fast_play_rate;
// Set once the game has ended.
extern int ok_to_exit;

struct a_side;
struct a_unit;

// Finds the bounds of the unit action priorities; called once before play.
void init_run();
// One bounded pass of the game: answers the work done (unit actions, plan
// and task executions, turn starts and ends, priority steps and automatic
// finishes); 0 or less when nothing the game state holds has changed.
// maxactions is the budget of each side that moves in the pass.
int run_game(int maxactions);

// The side declares its turn over.
void finish_turn(a_side *side);
// The same for one turn: 0 is the turn under way, whichever it is; any
// other number ends only that turn while it is under way, and only when
// the side has not ended it yet.  A request for a turn that is over
// changes nothing.
void finish_turn_in(a_side *side, int32_t turn);
// Whether the side's turn ends by itself at the turn's last priority
// level: it can do nothing more and finishes by itself, or nobody plays
// it.
bool side_ends_turn_by_itself(a_side *side);
// Sets the play rates; bad ones are refused with a warning.
void set_play_rate(int slow, int fast);
// The side gives up; its units go to to_side (may be null).
void resign_game(a_side *side, a_side *to_side);
// 1 when some real-time limit is set.
int realtime_game();
// 1 when every side but side is willing to draw; with null, every side,
// the independents included.
int all_others_willing_to_quit(a_side *side);
// Ends the game for good.
void end_the_game();

// The unit sweep of one side within a pass: answers the actions executed.
int move_units_of_side(a_side *side, int budget);
// Whether a unit wants to act now, and whether it has something it will
// do without its plan.
bool unit_wants_to_act(a_unit *unit);
bool unit_has_prepared_action(a_unit *unit);
// Lets one unit act within the budget; answers the actions executed.
int act_with_unit(a_unit *unit, int budget);
// 1 when the machine players must answer an action of the type that ended
// with the result code.
bool action_needs_ai_reaction(int type, int result);

// Frees a cell of users whose side does not trust the side now there.
void kick_out_enemy_users(a_side *side, int x, int y);
// Recomputes the side's carrying vector.
void update_cancarry_vector(a_side *side);
// Recomputes which unit types the side may build and develop from the
// types' limits, the side's tech and its advances.
void update_canbuild_vector(a_side *side);
// Lets one unit share material m with another, by the economy's rule.
void try_sharing(a_unit *from, a_unit *to, int m);

// Whether people ever change sides: -1 until the people side changes
// first run, then 0 or 1 for the rest of the program.
extern int any_people_side_changes;
// The percent chance that the people of (x, y) go over to a unit of type u.
int people_surrender_chance(int u, int x, int y);
// Gives the people of (x, y) to side; the unit type does not enter the rule.
void change_people_side_around(int x, int y, int u, a_side *side);
// Redraws the cell for every side with a display.
void update_cell_display_all_sides(int x, int y, int flags);

// An advanced unit starts using the cells around it.
void allocate_used_cells(a_unit *unit);
// A unit short of some material may starve; partial 1 when only part of
// its needs went unmet.
void maybe_starve(a_unit *unit, int partial);

// Research of every side in one pass.
void run_research();
// One construction step of an acp-independent builder.
void run_construction(a_unit *unit);
// The people and advanced units at turn start.
void run_people();
void run_advanced_units();

// Gives a unit that has an action state its action points for the turn.
void compute_acp(a_unit *unit);

struct a_obj;
// The action points the list (pairs of hp and acp) gives at the unit's hp;
// the type's points per turn, with a warning, when its hp lies outside the
// list.
int damaged_acp(a_unit *unit, a_obj *effect);

// The turn flags as at process start.
void reset_run();
