// The window's bitmap font: the glyph table and the picture made from it,
// read back with SDL's BMP loader.
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tools/mkimages/font.h"

namespace {

using namespace mkimages;

std::string committed(const std::string &path)
{
    std::ifstream in(std::string(PELKO_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool glyph_bit(int c, int row, int col) { return (glyph(c)[row] >> (glyph_width - 1 - col)) & 1; }

int lit_count(int c)
{
    int n = 0;
    for (int r = 0; r < glyph_rows; ++r)
        for (int k = 0; k < glyph_width; ++k)
            n += glyph_bit(c, r, k);
    return n;
}

bool lit_in_rows(int c, int first, int last)
{
    for (int r = first; r <= last; ++r)
        if (glyph(c)[r] != 0)
            return true;
    return false;
}

// The table: 7-bit rows, the first row blank and a blank column each side,
// every printable character drawn and no two alike; letters and digits
// stand on one baseline and only the descenders reach below it.
TEST(FontTable, GlyphsAreDrawnOnOneBaseline)
{
    std::set<std::string> shapes;
    for (int c = first_glyph; c <= last_glyph; ++c) {
        SCOPED_TRACE(std::string(1, (char)c));
        EXPECT_EQ(glyph(c)[0], 0);
        for (int r = 0; r < glyph_rows; ++r) {
            EXPECT_EQ(glyph(c)[r] & ~0x7F, 0);
            EXPECT_FALSE(glyph_bit(c, r, 0));
            EXPECT_FALSE(glyph_bit(c, r, glyph_width - 1));
        }
        if (c != ' ') {
            EXPECT_GE(lit_count(c), 2);
        }
        shapes.insert(std::string((const char *)glyph(c), glyph_rows));
        if (isalnum(c)) {
            EXPECT_NE(glyph(c)[10], 0) << "on the baseline";
            bool descends = std::string("gjpqy").find((char)c) != std::string::npos;
            EXPECT_EQ(lit_in_rows(c, 11, 13), descends);
        }
        if (isupper(c) || isdigit(c)) {
            EXPECT_NE(glyph(c)[2], 0) << "capital height";
            EXPECT_FALSE(lit_in_rows(c, 0, 1));
        }
        if (islower(c) && std::string("bdfhklt").find((char)c) == std::string::npos &&
            c != 'i' && c != 'j') {
            EXPECT_FALSE(lit_in_rows(c, 0, 4)) << "x-height";
        }
    }
    EXPECT_EQ(shapes.size(), (size_t)(last_glyph - first_glyph + 1));
    EXPECT_EQ(lit_count(127), 0);
}

TEST(FontFile, CommittedFileIsTheToolsOutput) { EXPECT_EQ(committed("lib/font.bmp"), font_bmp()); }

class FontPicture : public ::testing::Test {
  protected:
    void SetUp() override
    {
        surface = SDL_LoadBMP((std::string(PELKO_SOURCE_DIR) + "/lib/font.bmp").c_str());
        ASSERT_NE(surface, nullptr) << SDL_GetError();
    }
    void TearDown() override
    {
        if (surface != nullptr)
            SDL_FreeSurface(surface);
    }

    // The colour at (x, y), packed as 0xRRGGBB.
    uint32_t at(int x, int y) const
    {
        const SDL_PixelFormat *f = surface->format;
        const uint8_t *p = (const uint8_t *)surface->pixels + y * surface->pitch +
                           x * f->BytesPerPixel;
        uint32_t value = 0;
        for (int i = 0; i < f->BytesPerPixel; ++i)
            value |= (uint32_t)p[i] << (8 * i);
        uint8_t r, g, b;
        SDL_GetRGB(value, surface->format, &r, &g, &b);
        return ((uint32_t)r << 16) | ((uint32_t)g << 8) | b;
    }

    SDL_Surface *surface = nullptr;
};

constexpr uint32_t white = 0xFFFFFF, magenta = 0xFF00FF;

// Every pixel is white exactly where a glyph's table entry has a set bit in
// that character's box, and magenta everywhere else: the left halves of
// the cells, the blank, 127 and the first row of every box.
TEST_F(FontPicture, PixelsAreTheTablesBitsOnMagenta)
{
    EXPECT_EQ(surface->w, font_width);
    EXPECT_EQ(surface->h, font_height);
    EXPECT_EQ(surface->format->BitsPerPixel, 24);
    std::set<std::pair<int, int>> lit;
    for (int c = 32; c <= 127; ++c)
        for (int r = 0; r < glyph_rows; ++r)
            for (int k = 0; k < glyph_width; ++k)
                if (glyph_bit(c, r, k))
                    lit.insert({glyph_box_x(c) + k, glyph_box_y(c) + r});
    for (int y = 0; y < font_height; ++y)
        for (int x = 0; x < font_width; ++x)
            ASSERT_EQ(at(x, y), lit.count({x, y}) ? white : magenta) << x << "," << y;
}

// Probes of the layout: each 14x14 cell's left half is magenta, the glyph
// boxes of letters and digits hold white, the boxes of the blank and of 127
// hold none, and the 15-row box's first row is magenta.
TEST_F(FontPicture, BoxesStandWhereTheLayoutPutsThem)
{
    for (int c = 32; c <= 127; ++c) {
        SCOPED_TRACE(c);
        int cell_x = ((c - 32) % 16) * font_cell, cell_y = ((c - 32) / 16) * font_cell;
        ASSERT_EQ(glyph_box_x(c), cell_x + 7);
        ASSERT_EQ(glyph_box_y(c), cell_y);
        for (int y = cell_y; y < cell_y + font_cell; ++y)
            for (int x = cell_x; x < cell_x + 7; ++x)
                ASSERT_EQ(at(x, y), magenta);
        int whites = 0;
        for (int y = cell_y; y < cell_y + 15 && y < font_height; ++y)
            for (int x = cell_x + 7; x < cell_x + 14; ++x)
                whites += at(x, y) == white && y < cell_y + glyph_rows;
        for (int x = cell_x + 7; x < cell_x + 14; ++x)
            EXPECT_EQ(at(x, cell_y), magenta);
        if (isalnum(c)) {
            EXPECT_GE(whites, 8);
        }
        if (c == ' ' || c == 127) {
            EXPECT_EQ(whites, 0);
        }
    }
    // The letter A: its apex row and its crossbar.
    EXPECT_EQ(at(glyph_box_x('A') + 3, glyph_box_y('A') + 2), white);
    EXPECT_EQ(at(glyph_box_x('A') + 3, glyph_box_y('A') + 6), white);
    EXPECT_EQ(at(glyph_box_x('A') + 3, glyph_box_y('A') + 4), magenta);
}

}  // namespace
