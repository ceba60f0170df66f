// Game setup services used before game setup itself is built.
#ifndef PELKO_SETUP_STANDIN_H
#define PELKO_SETUP_STANDIN_H

// Replaced by game setup's own, which makes the designator buffers exist.
void prealloc_debug();

// Replaced by the synthesis methods' own default list when game setup is
// built.  Sets "synthesis-methods" to the empty list.
void set_g_synth_methods_default();

// Replaced by game setup's validity check.  This one only closes the four
// index types and counts its calls in check_game_validity_calls.
void check_game_validity();
extern int check_game_validity_calls;
// The module played when none is named; replaced by the one that
// init_library_path sets.
extern const char *standard_game_name;

#endif
