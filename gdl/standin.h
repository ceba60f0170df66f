// Temporary definitions for the definition-language layer, until the game
// modules, the saved-game writer and the later form readers exist.

#ifndef PELKO_GDL_STANDIN_H
#define PELKO_GDL_STANDIN_H

#include <vector>

#include "gdl/module.h"
#include "gdl/read.h"
#include "gdl/write.h"

struct a_obj;
struct a_side;
struct a_unit;

// Form readers built with the sides, the units and the history.
// Each stand-in only notes the form it got (and the side, for interp_side)
// in standin_forms; each is replaced by its reader.
struct a_standin_form {
    const char *reader;
    a_obj *form;
    a_side *side;
};
extern std::vector<a_standin_form> standin_forms;
void interp_side(a_obj *form, a_side *side);
void interp_doctrine(a_obj *form);
void interp_player(a_obj *form);
void interp_unit_defaults(a_obj *props);
a_unit *interp_unit(a_obj *form);
void interp_scorekeeper(a_obj *form);
void interp_past_unit(a_obj *form);
void interp_history_event(a_obj *form);
void interp_namer(a_obj *form);
// Replaced by the sides code's record of the independents.
extern a_side *indepside;

#endif
