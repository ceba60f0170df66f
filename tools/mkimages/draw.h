// Pictures for the image library: a small canvas with integer shape tests,
// sheets of equal cells, and the GIF and bitmap data made from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mkimages {

struct color {
    uint8_t r, g, b;
    bool operator==(const color &o) const { return r == o.r && g == o.g && b == o.b; }
};

// The colour of the sheets' frames and of every transparent pixel in them.
constexpr color key_color = {0, 255, 0};
// The colour an SDL surface makes transparent; no picture uses it.
constexpr color magenta = {255, 0, 255};

// Whether a colour counts as dark in a mono bitmap (below mid-grey).
bool is_dark(color c);

struct point {
    int x, y;
};

// A picture of w x h pixels, each transparent or a colour.  Shapes are given
// in design units: `design` units span the picture's width (and as many per
// pixel down), and a pixel belongs to a shape when its centre does.
struct canvas {
    int w = 0, h = 0, design = 0;
    std::vector<int32_t> px;  // -1 transparent, else 0xRRGGBB

    canvas() = default;
    canvas(int width, int height, int design_units = 0);

    bool opaque(int x, int y) const { return px[(size_t)y * w + x] >= 0; }
    color at(int x, int y) const;
    void set(int x, int y, color c);
    void clear(int x, int y) { px[(size_t)y * w + x] = -1; }

    void rect(int x0, int y0, int x1, int y1, color c);  // x0 <= x < x1, y0 <= y < y1
    void disc(int cx, int cy, int r, color c);
    // A line of the given width with round ends.
    void line(int x0, int y0, int x1, int y1, int width, color c);
    // A convex polygon, edges included.
    void poly(const std::vector<point> &corners, color c);
    // Pixel-exact line (one pixel wide) between pixels, ends included.
    void pixel_line(int x0, int y0, int x1, int y1, color c);
    // Every opaque pixel next to a transparent one or the edge takes c.
    void outline(color c);
    // Pixels outside the convex polygon (in design units) become transparent.
    void keep_inside(const std::vector<point> &corners);

    // Whether pixel (x, y) lies in a shape, for drawing and for tests.
    bool in_poly(int x, int y, const std::vector<point> &corners) const;
    bool in_line(int x, int y, int x0, int y0, int x1, int y1, int width) const;
};

// Rows of (w + 7) / 8 bytes, the leftmost pixel in the top bit: the opaque
// pixels (mask) or the opaque dark ones (mono).
std::vector<uint8_t> mask_bits(const canvas &c);
std::vector<uint8_t> mono_bits(const canvas &c);
// The bits as the hex strings of an image clause: rows joined by '/', a
// new string every 32 bytes.
std::string hex_strings(const std::vector<uint8_t> &bytes, int row_bytes);

// A sheet: cells of one size separated and framed by 2-pixel lines of the
// key colour, or (for border pieces) one block of pieces in such a frame.
struct sheet {
    std::string name;  // the GIF file's name
    canvas pic;
    int cell_w = 0, cell_h = 0;

    sheet() = default;
    sheet(const std::string &file, int cols, int rows, int cw, int ch);
    // A block of bw x bh pixels inside a 2-pixel frame.
    static sheet block(const std::string &file, int bw, int bh);

    // Copies a picture to cell (col, row), or to (x, y) of a block.
    void put(int col, int row, const canvas &c);
    void put_at(int x, int y, const canvas &c);
};

// The sheet as a GIF file: colour 0 is the key, then the picture's colours
// in the order first met; transparent pixels take the key.
std::string gif_bytes(const sheet &s);

// A small generator of our own, for the textures.
struct generator {
    uint32_t state;
    explicit generator(uint32_t seed) : state(seed ? seed : 1) {}
    uint32_t next();
    int below(int n) { return n > 0 ? (int)(next() % (uint32_t)n) : 0; }
};

}  // namespace mkimages
