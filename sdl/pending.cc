/*
 * Defines two null image families and three functions with fixed or empty behaviour.
 */
#include "sdl/pending.h"
a_image_family *hexagon_w1 = nullptr;
a_image_family *generic_transition = nullptr;
int compute_transition(a_side *, a_vp *, int, int, int, int *, int *, int *, int *, int *) { return 0; }
int draw_temperature_here(a_side *, int, int) { return 1; }
void init_display() {}
