// Rivers, laid as borders or connections.
#ifndef PELKO_SETUP_MKRIVERS_H
#define PELKO_SETUP_MKRIVERS_H

#include <cstdint>

// The synthesis method "make-rivers"; answers 1 when some cell could
// start a river.
int make_rivers(int calls, int runs);

// Rivers of one border or connection type t, from sources drawn cell by
// cell by their terrain's "river-chance".
void make_border_rivers(int t);
void make_connection_rivers(int t);

// 1 when the cell has a neighbour toward d and neither cell's terrain
// rules out border river t beside it.
int river_border_allowed(int x, int y, int d, int t);
// The elevation of the neighbour toward d, 0 outside the area.
int elevation_in_dir(int x, int y, int d);
// The height of corner d of the cell, where its edges d and d + 1 meet: the
// lowest of the three cells around it, a cell outside the area counting 0.
int edge_elevation(int x, int y, int d);
// Lays one edge of border river t unless the river has met liquid terrain.
void lay_river_border(int x, int y, int d, int t);

// The direction connection river t takes from (x, y) after coming in by
// prev (-1 at its source): downhill or level with elevations, else drawn
// by weights that never lead straight back; -1 when it ends there.
int connection_river_step(int x, int y, int prev, int t);

// Sources counted and rivers expected in the current run, and whether the
// border river being drawn has met liquid terrain.
extern int64_t river_sources, expected_rivers;
extern int river_met_liquid;
void reset_rivers();

#endif
