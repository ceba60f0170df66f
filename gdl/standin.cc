// Stand-ins for the parts of the saved-game writer that come with the side
// properties and views, the players, the units, the history, the namers and
// the image families.  Each is declared in gdl/write.h and replaced by its
// real one; until then each writes nothing.
#include "gdl/write.h"

void write_side_properties(a_side *) {}
void write_standing_orders(a_side *) {}
void write_side_views(a_side *, int) {}
void write_players() {}
void write_player(a_player *) {}
void write_units(a_module *) {}
void write_unit_properties(a_unit *) {}
void write_unit_act(a_unit *) {}
void write_unit_plan(a_unit *) {}
void write_history() {}
void write_past_unit(a_pastunit *) {}
void write_history_event(a_histevent *) {}
void write_namers() {}
void write_image_families() {}
