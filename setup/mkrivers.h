// Rivers, laid as borders or connections.
#ifndef PELKO_SETUP_MKRIVERS_H
#define PELKO_SETUP_MKRIVERS_H

// The synthesis method "make-rivers"; answers 1 when some cell could
// start a river.
int make_rivers(int calls, int runs);

#endif
