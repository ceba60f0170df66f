// Image families as SDL surfaces.
#pragma once

struct a_image;
struct a_image_family;

// The hook through which every image family read gets its SDL surfaces;
// answers the family.
a_image_family *sdl_interp_imf(a_image_family *family, a_image *image, int redo);
