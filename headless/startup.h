// The start-up of one copy of the program without a window: the engine's
// data, the library directories, the four passes over the command line, and
// then either joining another copy's game or bringing this copy's own game
// to the player-setup stage.  The launch of the game comes after it.
#ifndef PELKO_HEADLESS_STARTUP_H
#define PELKO_HEADLESS_STARTUP_H

namespace headless {

// Runs the start-up on the arguments (changed in place as the passes
// consume them) and returns at the player-setup stage.  Help, version and
// command-line errors, a host that does not answer and design errors end
// the program with the status the command line documents.
void start_up(int argc, char *argv[]);

}  // namespace headless

#endif
