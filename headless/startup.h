// The start-up of one copy of the program without a window: the engine's
// data, the library directories, the four passes over the command line, and
// then either joining another copy's game and following it to the ready
// stage, or (hosting and waiting for the joiners first when asked) bringing
// this copy's own game to the player-setup stage.  The launch of the game comes after it.
#ifndef PELKO_HEADLESS_STARTUP_H
#define PELKO_HEADLESS_STARTUP_H

#include "setup/startup.h"

namespace headless {

// Runs the start-up on the arguments (changed in place as the passes
// consume them) and returns at the player-setup stage.  Help, version and
// command-line errors, a host that does not answer and design errors end
// the program with the status the command line documents.
// When this copy hosts, after_hosting (if given) is called before it waits
// for the joiners.
void start_up(int argc, char *argv[], void (*after_hosting)() = nullptr);

// Brings the game from the player-setup stage to play: the players that no
// copy owns go to the master, the game is made ready, synthesised and
// finally initialised, the players are bound to their sides, the display
// side's display is activated, every side gets the instructions and, unless
// this copy is a networked client, one pass runs with no actions.  Answers
// 1; answers 0 at once when no side has a display, after saying so on
// standard error when console reporting is on.  Given seconds, the
// synthesis and the final initialisation are timed into it.
using ::launch_seconds;
int launch_game(launch_seconds *seconds = nullptr);

// The whole start of the program without a window: start_up, launch_game
// and the instructions on standard output.  A launch without a display
// ends the program with status 0.
void start_up_and_launch(int argc, char *argv[]);

}  // namespace headless

#endif
