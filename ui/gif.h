// The GIF reader: finds a picture file and decodes its first image into an
// a_file_image (one byte a pixel, its colour table and the colours that
// count as transparent).  The system writes no GIF files.
#pragma once

#include <cstdint>
#include <cstdio>

struct a_file_image;

// Largest picture width and height decoded.
constexpr int max_gif_side = 4096;

// Finds the file named by the picture ("../images/NAME", then each library
// directory), decodes it and closes it; 1 when the picture was filled.
int get_gif(a_file_image *fimg);
// Decodes an open file into the picture; 1 or 0.
int read_gif_file_image(a_file_image *fimg, FILE *fp);

// The LZW minimum code size of the first image of the last decode (0 when
// none was read).
int last_gif_code_size();

// Pixels the reader has written since the last reset: a picture is only
// written out once its whole file has been read without failing.
extern int64_t gif_pixels_written;

// The decoder's tables as at process start.
void reset_gif();
