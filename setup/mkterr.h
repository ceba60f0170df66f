// Terrain synthesis: the terrain methods and the fix-ups they share, and
// the naming of geographical features.
#ifndef PELKO_SETUP_MKTERR_H
#define PELKO_SETUP_MKTERR_H

#include <cstdint>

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

// Maze terrain.  Its category tallies and numpassagecells count over every
// run of the method in the process; reset_maze_terrain clears them.
extern int numsolidtypes, numroomtypes, numpassagetypes;
extern int64_t sumsolidoccur, sumroomoccur, sumpassageoccur;
extern int solidtype, roomtype, passagetype;
extern int64_t numpassagecells;
void reset_maze_terrain();

// The maze's sizes for a density per 10,000 cells and a cell count,
// computed in 64 bits: the rooms, the passage cells that end the digging,
// and the most digging tries.
int64_t maze_room_count(int density, int64_t cells);
int64_t maze_passage_target(int density, int64_t cells);
int64_t maze_try_count(int64_t cells);

// The categories of a terrain type in a maze, and of an area cell (a cell
// outside the area counts as type 0).
bool maze_solid_type(int t);
bool maze_room_type(int t);
bool maze_passage_type(int t);
bool maze_open_cell(int x, int y);

// A type of the category for a cell about to be filled: the one type
// without a draw, else one drawn by the category's weights.
int random_solid_type();
int random_room_type();
int random_passage_type();

void fill_room_cell(int x, int y);
void connect_rooms(int x1, int y1, int x2, int y2);
int maze_step_allowed(int x, int y, int dir);
int order_maze_steps(int x, int y, int *dirs, int count);
int dig_path_cell(int x, int y, int dir);
// One branching dig from (x, y); the branches run from a stack of walks,
// each to its end before the next, in the order of a recursive dig.
void dig_passage(int x, int y, int dir);
int count_passage_neighbours(int x, int y);
// Fills again, in place and column by column, every interior passage cell
// with five or six open neighbours.
void thin_maze_passages();

#endif
