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

// Replaced by game setup's library list: one library directory.
struct a_library_path {
    char *path;
    a_library_path *next;
};

// Replaced by game setup's library list: the directories in search order.
extern a_library_path *pelko_libs;
// Replaced by game setup's own: the last directory given on the command line.
extern a_library_path *last_user_pelko_lib;

// Replaced by game setup's own: the library and images directories.
void init_library_path(const char *dir);
// Replaced by game setup's own: adds a command-line directory; null empties.
void add_library_path(const char *dir);

#endif
