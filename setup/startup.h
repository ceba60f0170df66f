// The networked steps of the program's start: hosting and waiting for the
// copies that join, and joining and following the master through the
// setup stages.  Every front end calls them; none of them shows anything
// but lines on the standard streams.
#ifndef PELKO_SETUP_STARTUP_H
#define PELKO_SETUP_STARTUP_H

// The most copies a host waits for: the remote ids 2..99.
constexpr int MAXJOINERS = 98;

// Waits until the count of joiners the command line asked for
// (option_num_to_wait_for) have joined, polling every millisecond, and
// says on standard output how many are still awaited.  A count past
// MAXJOINERS is cut to it with a warning.
void wait_for_remote_players();

// Joins the game at spec and follows the master's packets until the game
// is ready.  Answers 1 then; else writes why on standard error ("No
// response from host at ...", "Cannot join ongoing game at ...", "Lost
// connection to the game host") and answers 0.
int join_and_follow(const char *spec);

#endif
