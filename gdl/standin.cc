// Stand-ins for the parts of the saved-game writer that come with the side
// properties and views, the players, the units, the history, the namers and
// the image families.  Each is declared in gdl/write.h and replaced by its
// real one; until then each writes nothing.
#include "gdl/write.h"

void write_side_properties(a_side *) {}
void write_standing_orders(a_side *) {}
void write_side_views(a_side *, int) {}
