// Unit synthesis: countries with their starting units, and independent
// units scattered by terrain.
#ifndef PELKO_SETUP_MKUNITS_H
#define PELKO_SETUP_MKUNITS_H

// Synthesis methods; each answers 1 when it did its work.
int make_countries(int calls, int runs);
int make_independent_units(int calls, int runs);

#endif
