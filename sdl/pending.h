// Temporary: what the image and legend work will provide.
#pragma once
#include "ui/ui.h"
struct a_image_family;
struct a_side;
struct a_vp;
struct a_legend {
    int ox, oy;
    int dx, dy;
    float angle;
    float dist;
};
// The definition returns 0 and writes nothing through the five pointers, so a caller must not read
// their targets after a result of 0.
int compute_transition(a_side *side, a_vp *vp, int x, int y, int dir, int *sxp, int *syp,
                       int *swp, int *shp, int *kindp);
int draw_temperature_here(a_side *side, int x, int y);
extern a_image_family *hexagon_w1;
extern a_image_family *generic_transition;
void init_display();
