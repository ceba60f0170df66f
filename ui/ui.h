// Interface support that the rest of the engine calls: image families.
// What interface support does not build yet stands in ui/standin.cc.
#pragma once

#include <cstdio>

struct a_obj;
struct a_image_family;

// Reads an image-family form (ui/imf.h); answers the family, or null when
// the form names none.
a_image_family *interp_imf(a_obj *form);
// Writes an image family as its forms.
void write_imf(FILE *fp, a_image_family *family);
// The recorded image families (for now none).
extern a_image_family **recorded_imfs;
extern int num_recorded_imfs;

// No family recorded, as at process start.
void reset_ui();
