// Image families as SDL surfaces.
//
// Every image (or each subimage of an image that has them) gets a software
// surface in its ui_data: 32 bits a pixel, red 0xFF0000, green 0xFF00, blue
// 0xFF, no alpha, magenta (255, 0, 255) as its run-length accelerated
// colour key.  A 1x1 image with a palette gets no surface: its colour goes
// into the image (color_count 1 and red, green, blue, 16-bit), for cells to
// be filled with.  A surface's pixels are image data: 4 bytes a pixel count
// against the image budget (ui/imf.h), and a surface that would pass it is
// not made.  Surfaces are freed with their images.
#pragma once

#include <SDL.h>

#include "ui/imf.h"

struct a_side;

// The hook through which every image family read gets its SDL surfaces:
// the image given, or every image of the family when it is null.  An image
// that has a surface keeps it unless redo is set.  Answers the family.
a_image_family *sdl_interp_imf(a_image_family *family, a_image *image, int redo);
// One image: each of its subimages when it has them, else the image itself.
void interp_family_image(a_image_family *family, a_image *image, int redo);
// Decodes the data of subimage (number index of image, or image itself)
// where needed and makes its surface from the colour pixels, else from the
// mono bitmap, else of a random colour (three draws of the game's
// generator).
void make_image_surface(a_image_family *family, a_image *image, a_image *subimage, int index,
                        int redo);
// Fills the surface from the image's colour pixels: masked-out pixels
// magenta, each value the colour of its entry of the colour table (an
// image without a table gets a zero-filled one: black).
void convert_color_image(a_image_family *family, a_image *image, SDL_Surface *surface);
// Fills the surface from the mono bitmap: set bits black, clear bits white,
// and magenta where a mask exists and its bit is clear.
void convert_mono_image(a_image *image, SDL_Surface *surface);
// The image's surface, or null.
inline SDL_Surface *image_surface(const a_image *image)
{
    return image != nullptr ? static_cast<SDL_Surface *>(image->ui_data) : nullptr;
}
// With interface debugging on, appends the surface's address to the
// debugging listing of an image that has one.
void describe_sdl_image(a_side *side, a_image *image);
