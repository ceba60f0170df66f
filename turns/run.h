// Turn execution state that the readers and writers of games look at.
#pragma once

#include <ctime>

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
// When this run of the game began, by the wall clock; the saved
// "elapsed-real-time" counts from it.
extern time_t game_start_in_real_time;

// Set while the turn-start processing is pending; the automatic upgrade
// of units runs while it is set.
extern int at_turn_start;

struct a_side;
struct a_unit;

// Ends the side's turn (for now a stand-in in turns/standin.cc).
void finish_turn(a_side *side);
// Frees a cell of enemy users (for now a stand-in).
void kick_out_enemy_users(a_side *side, int x, int y);
// Recomputes the side's carrying vector (for now a stand-in).
void update_cancarry_vector(a_side *side);
// Recomputes which unit types the side may build and develop (for now a
// stand-in that reads the types' limits, the side's tech and advances).
void update_canbuild_vector(a_side *side);
// Lets one unit share material m with another (for now a stand-in that
// moves nothing).
void try_sharing(a_unit *from, a_unit *to, int m);

// Whether people ever change sides (for now never).
extern int any_people_side_changes;
// The percent chance that the people of (x, y) go over to a unit of type u.
int people_surrender_chance(int u, int x, int y);
// Gives the people of (x, y) to side; the unit type does not enter the rule.
void change_people_side_around(int x, int y, int u, a_side *side);
// Redraws the cell for every side with a display.
void update_cell_display_all_sides(int x, int y, int flags);

struct a_unit;

// An advanced unit starts using the cells around it.
void allocate_used_cells(a_unit *unit);
// A unit short of some material may starve; partial 1 when only part of
// its needs went unmet.
void maybe_starve(a_unit *unit, int partial);

// Gives a unit that has an action state its action points for the turn
// (for now a stand-in).
void compute_acp(a_unit *unit);

struct a_obj;
// The action points the list (pairs of hp and acp) gives at the unit's hp;
// the unit's present points when its hp lies outside the list.
int damaged_acp(a_unit *unit, a_obj *effect);

// The turn flags as at process start.
void reset_run();

