// Stand-ins for what the SDL front end does not build yet.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/frontend.h"
#include "core/lisp.h"
#include "sdl/sdlmap.h"
#include "sdl/sdlscreen.h"
#include "world/side.h"


// For the click-to-act build of the unit panel's buttons.
void build_from_button(a_button *) {}

// For the cell one-liner: no text over the maps yet.
std::string map_oneliner(a_map *, int, int) { return std::string(); }

