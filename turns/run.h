// Turn execution state that the readers and writers of games look at.
#pragma once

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

// Gives a unit that has an action state its action points for the turn
// (for now a stand-in).
void compute_acp(a_unit *unit);

// The turn flags as at process start.
void reset_run();

// ---- Needed by unit completion; the economy's own replaces this ----
// Lets a transport share material m with an occupant (for now a stand-in).
void try_sharing(a_unit *from, a_unit *to, int m);
