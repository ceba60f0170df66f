// The saved-game writer: the whole game state as forms of the definition
// language.  Until it is built, write_entire_game_state is a stand-in in
// gdl/standin.cc that makes an empty file.
#pragma once

// Writes the whole game to path; 1 when the file was written.
int write_entire_game_state(const char *path);
