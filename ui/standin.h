// Interface-support services used before the interface support is built.
#pragma once

#include <cstdio>

struct a_obj;
struct a_image_family;

// Replaced by the image-family reader: checks that the family's name is a
// string ("image family name must be a string") and reads nothing more.
void interp_imf(a_obj *form);
// Replaced by the image-family writer: writes nothing.
void write_imf(FILE *fp, a_image_family *family);
// Replaced by the image-family registry: no family is recorded.
extern a_image_family **recorded_imfs;
extern int num_recorded_imfs;
