// Roads between unit sites, to the edges and as spurs.
#ifndef PELKO_SETUP_MKROADS_H
#define PELKO_SETUP_MKROADS_H

struct a_unit;

// The synthesis method "make-roads"; answers 1 when roads were called
// for.
int make_roads(int calls, int runs);

// Whether u's side knows where v is.
int unit_site_known(a_unit *u, a_unit *v);
// The cell is in the area and has the road being laid.
int cell_has_road(int x, int y);
// The first interior neighbour of (x, y), directions in order; 0 when it
// has none.
int inset_edge_point(int x, int y, int *ox, int *oy);
// Walks a road from (x0, y0) toward (x1, y1), piece by piece.
void lay_road(int x0, int y0, int x1, int y1);

// The walker's three callbacks for a road.
int road_dir_allowed(int x, int y, int dir);
int order_road_dirs(int x, int y, int *dirs, int count);
// Negative when candidate a (0 or 1 of the step being ordered) comes
// first, positive when b does, 0 when they rank alike.
int compare_road_dirs(int a, int b);
// 1: a piece laid toward dir, the walk goes on; -1: laid onto a road, the
// walk ends; 0: not this way.
int lay_road_step(int x, int y, int dir);

// The method's first steps: finds the road type, works out which unit
// types call for roads and makes the road's layer; 0 when there is
// nothing to lay.
int begin_roads();
// The roads between pairs of units in play, each pair in both orders.
void lay_unit_to_unit_roads();
// The road state as at process start.
void reset_roads();

#endif
