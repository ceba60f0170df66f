// Interface support that the rest of the engine calls: image families.
// Until interface support is built these are stand-ins in ui/standin.cc.
#pragma once

#include <cstdio>

struct a_obj;
struct a_image_family;

// Reads an image-family form; for now it checks that the family's name is a
// string ("image family name must be a string") and reads nothing more.
void interp_imf(a_obj *form);
// Writes an image family (for now nothing).
void write_imf(FILE *fp, a_image_family *family);
// The recorded image families (for now none).
extern a_image_family **recorded_imfs;
extern int num_recorded_imfs;

// No family recorded, as at process start.
void reset_ui();
