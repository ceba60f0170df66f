// Stand-ins for what the SDL front end does not build yet.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/frontend.h"
#include "core/lisp.h"
#include "sdl/sdlimf.h"
#include "sdl/sdlinit.h"
#include "sdl/sdlmap.h"
#include "sdl/sdlscreen.h"
#include "world/side.h"

// For the map renderer.
void draw_map(a_map *) {}

// For the click-to-act build of the unit panel's buttons.
void build_from_button(a_button *) {}

// For the cell one-liner: no text over the maps yet.
std::string map_oneliner(a_map *, int, int) { return std::string(); }

// For the image conversion: families keep no SDL surfaces yet.
a_image_family *sdl_interp_imf(a_image_family *family, a_image *, int) { return family; }

// For the cursors: none loads yet.
a_cursor *get_cursor(const char *, int, int) { return nullptr; }

// For the display's images: no tables are made and no cursors loaded yet.
void init_display() {}

