// The bitmap font of the window: a glyph table drawn for this project and
// the 24-bit BMP picture made from it.
#pragma once

#include <cstdint>
#include <string>

namespace mkimages {

// Each glyph is 14 rows of 7 pixels; bit 6 of a row is its leftmost pixel.
constexpr int glyph_rows = 14;
constexpr int glyph_width = 7;
// The characters that have glyphs.
constexpr int first_glyph = 32, last_glyph = 126;

// The picture: 16 columns and 6 rows of 14x14 cells for the characters
// 32..127; the glyph of a character stands in the right half of its cell,
// in a box 7 wide and 15 high (the 15th row is the first row of the box
// below).  Everything but the glyphs' pixels is magenta.
constexpr int font_width = 224, font_height = 85;
constexpr int font_cell = 14;

// The 14 rows of the glyph of c; every row is 0 outside 32..126.
const uint8_t *glyph(int c);

// The top-left corner of the box of character c (32..127).
int glyph_box_x(int c);
int glyph_box_y(int c);

// The whole BMP file.
std::string font_bmp();

}  // namespace mkimages
