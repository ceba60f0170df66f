// Terrain synthesis: the terrain methods and the fix-ups they share, and
// the naming of geographical features.
#ifndef PELKO_SETUP_MKTERR_H
#define PELKO_SETUP_MKTERR_H

// Synthesis methods; each answers 1 when it did its work.  The arguments
// are the method's counts of calls and successes.
int make_fractal_terrain(int calls, int runs);
int make_random_terrain(int calls, int runs);
int make_earthlike_terrain(int calls, int runs);
int make_maze_terrain(int calls, int runs);
int name_geographical_features(int calls, int runs);

// Sets the area's outer ring to the edge terrain and smooths its
// elevations.
void add_edge_terrain();

#endif
