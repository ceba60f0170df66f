// Stand-ins for game setup, behind setup/mkterr.h.
#include "setup/mkterr.h"

// Replaced by the earth-like terrain.
int make_earthlike_terrain(int, int) { return 0; }
