// Roads between unit sites, to the edges and as spurs.
#ifndef PELKO_SETUP_MKROADS_H
#define PELKO_SETUP_MKROADS_H

// The synthesis method "make-roads"; answers 1 when roads were called
// for.
int make_roads(int calls, int runs);

#endif
