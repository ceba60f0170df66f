// Terrain synthesis: the terrain methods and the fix-ups they share, and
// the naming of geographical features.
#ifndef PELKO_SETUP_MKTERR_H
#define PELKO_SETUP_MKTERR_H

#include <cstdint>
#include <vector>

struct a_obj;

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

// Geographical feature names.  Each kind's function takes the name under
// which namers are looked up and the rest of its clause.
void name_peaks(const char *type_name, a_obj *params);
void name_islands(const char *type_name, a_obj *params);
void name_continents(const char *type_name, a_obj *params);
void name_lakes(const char *type_name, a_obj *params);
void name_seas(const char *type_name, a_obj *params);
void name_bays(const char *type_name, a_obj *params);
void name_terrain_regions(int t, const char *type_name, a_obj *params);
// The cell is strictly higher than each of its six neighbours.
int is_local_peak(int x, int y);
// A liquid cell of a larger water body with one liquid neighbour, or two
// next to each other, and six interior neighbours.
int is_bay_cell(int x, int y);
// A new name for a feature of the type at the cell: from the namers of the
// side whose people live there, else the game's; null when none gives one.
const char *feature_namer_name_at(int x, int y, const char *feature_type);
// A new name from the first namer of the (FEATURE-TYPE NAMER) list that is
// given for the type and has a value; null when none is.
const char *run_feature_namer(a_obj *list, const char *feature_type);
// Of candidates met one by one with the elevations given, the count
// highest, each newcomer replacing the lowest held one (the first held
// among equals) when strictly higher: the candidates' positions in the
// held list's order.
std::vector<int> select_highest_peaks(const std::vector<int> &elevations, int64_t count);

#endif
