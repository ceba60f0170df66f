// The canvas, sheets and GIF data of tools/mkimages/draw.h.
//
// Shape tests work on doubled, scaled integers: a pixel centre x + 1/2 in
// pixels is (2x + 1) * design and a design coordinate v is v * 2w, so that
// both stand on one integer scale and no rounding enters.
#include "tools/mkimages/draw.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <map>

#include "tools/gifwrite.h"

namespace mkimages {

namespace {

using wide = __int128;

// Prints the reason and aborts. It does not return, so put_at, put and gif_bytes can go on after a
// check as if it had passed.
[[noreturn]] void fail(const std::string &why)
{
    fprintf(stderr, "mkimages: %s\n", why.c_str());
    abort();
}

// The pixels whose centres may lie between design coordinates lo and hi
// (one pixel of margin each side), clamped to 0..n-1.
struct span {
    int first, last;
    span(int64_t lo, int64_t hi, int n, int design, int w)
    {
        // Design units become pixels by * w / design, for rows too, since a unit is as large down
        // as across; only the limit n differs. The division truncates, so the margin takes up the
        // lost fraction. With w 16, design 32, lo 5 and hi 10 this gives 2 - 1 = 1 and 5 + 1 = 6.
        // A shape wholly outside the canvas may leave first > last, and the loops then do nothing.
        int64_t a = lo * w / design - 1, b = hi * w / design + 1;
        first = (int)std::max<int64_t>(a, 0);
        last = (int)std::min<int64_t>(b, n - 1);
    }
};

}  // namespace

// The weights add up to 1000, so the limit stands for a brightness of 128 of 255 without
// fractions. Grey 128 gives exactly 128000 and is not dark; pure red gives 76245 and is.
bool is_dark(color c) { return (int)c.r * 299 + (int)c.g * 587 + (int)c.b * 114 < 128000; }

// Without design units, one unit is one pixel. All pixels start transparent.
canvas::canvas(int width, int height, int design_units)
    : w(width), h(height), design(design_units > 0 ? design_units : width),
      px((size_t)width * height, -1)
{
}

color canvas::at(int x, int y) const
{
    // The caller checks opaque() first: a transparent pixel holds -1, whose low bytes read as
    // white.
    int32_t v = px[(size_t)y * w + x];
    return {(uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v};
}

void canvas::set(int x, int y, color c)
{
    // Shapes and textures may run over the edge, and what falls outside is dropped here. at,
    // opaque and clear have no such check and need coordinates inside the canvas.
    if (x < 0 || y < 0 || x >= w || y >= h)
        return;
    px[(size_t)y * w + x] = ((int32_t)c.r << 16) | ((int32_t)c.g << 8) | c.b;
}

void canvas::rect(int x0, int y0, int x1, int y1, color c)
{
    // With w 16 and design 32, the centre of pixel 3 is 7 * 32 = 224 and design coordinate 7 is 7
    // * 32 = 224: the centre stands exactly on that coordinate.
    int64_t s = 2 * (int64_t)w;
    span xs(x0, x1, w, design, w), ys(y0, y1, h, design, w);
    for (int y = ys.first; y <= ys.last; ++y)
        for (int x = xs.first; x <= xs.last; ++x) {
            int64_t px_ = (2 * (int64_t)x + 1) * design, py = (2 * (int64_t)y + 1) * design;
            // The low edges belong to the rectangle and the high ones do not, so two rectangles
            // that share an edge never both claim a pixel whose centre lies on it.
            if (px_ >= x0 * s && px_ < x1 * s && py >= y0 * s && py < y1 * s)
                set(x, y, c);
        }
}

void canvas::disc(int cx, int cy, int r, color c)
{
    int64_t s = 2 * (int64_t)w;
    span xs(cx - r, cx + r, w, design, w), ys(cy - r, cy + r, h, design, w);
    for (int y = ys.first; y <= ys.last; ++y)
        for (int x = xs.first; x <= xs.last; ++x) {
            int64_t dx = (2 * (int64_t)x + 1) * design - cx * s;
            int64_t dy = (2 * (int64_t)y + 1) * design - cy * s;
            // Comparing squares needs no root, and a centre exactly on the circle counts as
            // inside. The scaled squares can outgrow 64 bits, hence the wide products.
            if ((wide)dx * dx + (wide)dy * dy <= (wide)(r * s) * (r * s))
                set(x, y, c);
        }
}

// Finds the point of the segment nearest to the pixel's centre and compares the distance to it
// with half the width. t / len2 is the place of that point along the segment, 0 at the start and 1
// at the end, but it is never divided out.
bool canvas::in_line(int x, int y, int x0, int y0, int x1, int y1, int width) const
{
    int64_t s = 2 * (int64_t)w;
    int64_t px_ = (2 * (int64_t)x + 1) * design, py = (2 * (int64_t)y + 1) * design;
    int64_t ax = x0 * s, ay = y0 * s, dx = (x1 - x0) * s, dy = (y1 - y0) * s;
    int64_t qx = px_ - ax, qy = py - ay;
    // Half the width, scaled: width / 2 * 2w.
    wide r = (wide)width * w;
    wide t = (wide)qx * dx + (wide)qy * dy, len2 = (wide)dx * dx + (wide)dy * dy;
    // Before the start, the distance to the start decides, which makes the round end. A line of no
    // length also lands here and becomes a disc.
    if (len2 == 0 || t <= 0)
        return (wide)qx * qx + (wide)qy * qy <= r * r;
    if (t >= len2) {
        int64_t ex = px_ - (ax + dx), ey = py - (ay + dy);
        return (wide)ex * ex + (wide)ey * ey <= r * r;
    }
    // cross is the distance from the line times the segment's length, so both sides are squared
    // and r * r is multiplied by len2 instead of dividing. For a line (0,0)-(4,0) of width 2 with
    // w = design = 8, pixel (1,1) gives cross -1536, and 2359296 > 256 * 4096, so it is out; pixel
    // (1,0) gives -512 and is in.
    wide cross = (wide)qx * dy - (wide)qy * dx;
    return cross * cross <= r * r * len2;
}

void canvas::line(int x0, int y0, int x1, int y1, int width, color c)
{
    // The box grows by the whole width, more than the half that the round ends reach; in_line
    // makes the exact choice.
    span xs(std::min(x0, x1) - width, std::max(x0, x1) + width, w, design, w);
    span ys(std::min(y0, y1) - width, std::max(y0, y1) + width, h, design, w);
    for (int y = ys.first; y <= ys.last; ++y)
        for (int x = xs.first; x <= xs.last; ++x)
            if (in_line(x, y, x0, y0, x1, y1, width))
                set(x, y, c);
}

// The sign of each cross product tells on which side of an edge the centre lies. The centre is
// inside when no two edges disagree, so the corners may run either way round, but the polygon must
// be convex. A zero sets neither flag, which is why edges are included. An empty list accepts
// every pixel.
bool canvas::in_poly(int x, int y, const std::vector<point> &corners) const
{
    int64_t s = 2 * (int64_t)w;
    int64_t px_ = (2 * (int64_t)x + 1) * design, py = (2 * (int64_t)y + 1) * design;
    bool pos = false, neg = false;
    size_t n = corners.size();
    for (size_t i = 0; i < n; ++i) {
        const point &a = corners[i], &b = corners[(i + 1) % n];
        int64_t ex = (b.x - a.x) * s, ey = (b.y - a.y) * s;
        int64_t qx = px_ - a.x * s, qy = py - a.y * s;
        wide cross = (wide)ex * qy - (wide)ey * qx;
        pos |= cross > 0;
        neg |= cross < 0;
    }
    return !(pos && neg);
}

void canvas::poly(const std::vector<point> &corners, color c)
{
    // Needs at least one corner, as the first one starts the bounding box.
    int lx = corners[0].x, hx = lx, ly = corners[0].y, hy = ly;
    for (const point &k : corners) {
        lx = std::min(lx, k.x);
        hx = std::max(hx, k.x);
        ly = std::min(ly, k.y);
        hy = std::max(hy, k.y);
    }
    span xs(lx, hx, w, design, w), ys(ly, hy, h, design, w);
    for (int y = ys.first; y <= ys.last; ++y)
        for (int x = xs.first; x <= xs.last; ++x)
            if (in_poly(x, y, corners))
                set(x, y, c);
}

void canvas::keep_inside(const std::vector<point> &corners)
{
    // Visits the whole canvas, since the pixels to clear may lie far from the polygon. It only
    // removes pixels, so it has to follow the drawing it trims.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!in_poly(x, y, corners))
                clear(x, y);
}

// Bresenham's line, in pixels and not design units. From (0,0) to (3,1), err starts at 3 - 1 = 2
// and the pixels are (0,0), (1,0), (2,1), (3,1).
void canvas::pixel_line(int x0, int y0, int x1, int y1, color c)
{
    int dx = abs(x1 - x0), dy = -abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        set(x0, y0, c);
        // Tested after the pixel is set, so a line from a pixel to itself still draws that pixel.
        if (x0 == x1 && y0 == y1)
            break;
        // Taken once before either step, so that both tests see the same error; when both pass,
        // the line moves diagonally.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Only recolours pixels that are already opaque, so the shape does not grow. Diagonal neighbours
// do not count.
void canvas::outline(color c)
{
    std::vector<bool> edge((size_t)w * h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!opaque(x, y))
                continue;
            // The edge tests come first and end the expression early, which keeps the neighbour
            // lookups inside the array.
            bool e = x == 0 || y == 0 || x == w - 1 || y == h - 1 || !opaque(x - 1, y) ||
                     !opaque(x + 1, y) || !opaque(x, y - 1) || !opaque(x, y + 1);
            edge[(size_t)y * w + x] = e;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (edge[(size_t)y * w + x])
                set(x, y, c);
}

namespace {

std::vector<uint8_t> bits_where(const canvas &c, bool dark_only)
{
    // Each row starts on a new byte and its spare low bits stay 0. With w 10 a row takes 2 bytes,
    // and pixel 9 is bit 0x40 of the second.
    int row = (c.w + 7) / 8;
    std::vector<uint8_t> out((size_t)row * c.h, 0);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (c.opaque(x, y) && (!dark_only || is_dark(c.at(x, y))))
                out[(size_t)y * row + x / 8] |= (uint8_t)(0x80 >> (x % 8));
    return out;
}

}  // namespace

std::vector<uint8_t> mask_bits(const canvas &c) { return bits_where(c, false); }
std::vector<uint8_t> mono_bits(const canvas &c) { return bits_where(c, true); }

std::string hex_strings(const std::vector<uint8_t> &bytes, int row_bytes)
{
    std::string out = "\"";
    char buf[3];
    for (size_t j = 0; j < bytes.size(); ++j) {
        // Tested before the row end, so where both fall together the new string replaces the '/'.
        // Rows of 4 bytes get a '/' at byte 4 but a string break at byte 32.
        if (j > 0 && j % 32 == 0)
            out += "\" \"";
        else if (j > 0 && j % (size_t)row_bytes == 0)
            out += "/";
        snprintf(buf, sizeof buf, "%02x", bytes[j]);
        out += buf;
    }
    return out + "\"";
}

// Two columns of 16-pixel cells make 2 * 18 + 2 = 38 pixels. The frame is never drawn: it stays
// transparent, and gif_bytes turns it into the key colour.
sheet::sheet(const std::string &file, int cols, int rows, int cw, int ch)
    : name(file), pic(cols * (cw + 2) + 2, rows * (ch + 2) + 2), cell_w(cw), cell_h(ch)
{
}

sheet sheet::block(const std::string &file, int bw, int bh)
{
    sheet s(file, 1, 1, bw, bh);
    return s;
}

void sheet::put_at(int x, int y, const canvas &c)
{
    // Checked for the whole picture, because canvas::set would silently drop what does not fit.
    if (x < 0 || y < 0 || x + c.w > pic.w || y + c.h > pic.h)
        fail("picture out of its sheet " + name);
    // Transparent pixels are skipped, so pictures may overlap without erasing what was put before.
    for (int j = 0; j < c.h; ++j)
        for (int i = 0; i < c.w; ++i)
            if (c.opaque(i, j))
                pic.set(x + i, y + j, c.at(i, j));
}

void sheet::put(int col, int row, const canvas &c)
{
    if (c.w != cell_w || c.h != cell_h)
        fail("picture of the wrong size for " + name);
    // Skips the frame and the cells before this one: with 16-pixel cells, column 1 of row 0 starts
    // at (20, 2).
    put_at(2 + col * (cell_w + 2), 2 + row * (cell_h + 2), c);
}

std::string gif_bytes(const sheet &s)
{
    gifwrite::gif g;
    // Has to be the first entry, because transparent pixels are written as index 0.
    g.global_table.push_back({key_color.r, key_color.g, key_color.b});
    std::map<int32_t, uint8_t> index;
    gifwrite::image img;
    img.width = s.pic.w;
    img.height = s.pic.h;
    img.pixels.resize((size_t)img.width * img.height);
    for (int y = 0; y < s.pic.h; ++y)
        for (int x = 0; x < s.pic.w; ++x) {
            uint8_t v = 0;
            if (s.pic.opaque(x, y)) {
                color c = s.pic.at(x, y);
                // A drawn pixel in the key colour could not be told from a transparent one.
                if (c == key_color || c == magenta)
                    fail("a drawn pixel has the key colour or magenta in " + s.name);
                int32_t packed = s.pic.px[(size_t)y * s.pic.w + x];
                auto it = index.find(packed);
                if (it == index.end()) {
                    // The key takes one of the 256 entries, which leaves 255 for the picture, and
                    // v has to fit a byte.
                    if (g.global_table.size() >= 256)
                        fail("more than 256 colours in " + s.name);
                    v = (uint8_t)g.global_table.size();
                    index.emplace(packed, v);
                    g.global_table.push_back({c.r, c.g, c.b});
                } else {
                    v = it->second;
                }
            }
            img.pixels[(size_t)y * img.width + x] = v;
        }
    // The frame keeps this pixel transparent on sheets filled by put; put_at can reach it.
    if (s.pic.opaque(0, 0))
        fail("the top-left pixel of " + s.name + " is not the key");
    g.add(img);
    return gifwrite::write(g);
}

// A xorshift step. A state of 0 would stay 0 for good, which the constructor prevents by turning
// seed 0 into 1. Seed 1 gives 270369 first. The shifts and their order fix the sequence, so
// changing them changes every texture drawn from it.
uint32_t generator::next()
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

}  // namespace mkimages
