// Images as SDL surfaces: colour pixels of every depth with and without
// masks, mono bitmaps, subimages cut from a picture, 1x1 colours, the
// random fill, the image budget and the debugging listing.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/lisp.h"
#include "core/util.h"
#include "sdl/sdlimf.h"
#include "setup/init.h"
#include "tests/sdl/sdl_fixture.h"
#include "ui/imf.h"
#include "ui/ui.h"

namespace {

using sdl_test::pixel;
using sdl_test::SdlTest;

constexpr Uint32 magenta = 0xFF00FF, black = 0x000000, white = 0xFFFFFF;

// Reads one image-family form; answers its family, converted.
a_image_family *read_family(const std::string &text)
{
    a_obj *form = read_form_from_string(text.c_str(), nullptr, nullptr,
                                        static_cast<const char **>(nullptr));
    a_image_family *family = interp_imf(form);
    EXPECT_NE(family, nullptr) << text;
    return sdl_interp_imf(family, nullptr, 0);
}

// Palette entry i has the high bytes (1 + 17i mod 255, 255 - i, 1 + 5i mod
// 255) and low bytes that the conversion drops.
int high(int i, int k)
{
    const int h[3] = {1 + (17 * i) % 255, 255 - i, 1 + (5 * i) % 255};
    return h[k];
}
Uint32 entry_color(int i) { return (Uint32)high(i, 0) << 16 | (Uint32)high(i, 1) << 8 | high(i, 2); }
std::string palette(int n)
{
    std::string out = "(palette";
    for (int i = 0; i < n; ++i) {
        out += " (" + std::to_string(i);
        for (int k = 0; k < 3; ++k)
            out += " " + std::to_string(high(i, k) * 256 + 0xC3);
        out += ")";
    }
    return out + ")";
}

// A surface's pixels row by row.
std::vector<std::vector<Uint32>> pixels_of(SDL_Surface *surface)
{
    std::vector<std::vector<Uint32>> out(surface->h, std::vector<Uint32>(surface->w));
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w; ++x)
            out[y][x] = pixel(surface, x, y);
    return out;
}

// Magenta is the surface's colour key: blitted over red, magenta pixels
// leave the red and every other pixel is copied.
void expect_magenta_is_transparent(SDL_Surface *surface)
{
    ASSERT_NE(surface->flags & SDL_SRCCOLORKEY, 0u);
    SDL_Surface *under = SDL_CreateRGBSurface(SDL_SWSURFACE, surface->w, surface->h, 32,
                                              0xFF0000, 0xFF00, 0xFF, 0);
    ASSERT_NE(under, nullptr);
    SDL_FillRect(under, nullptr, SDL_MapRGB(under->format, 255, 0, 0));
    std::vector<std::vector<Uint32>> before = pixels_of(surface);
    SDL_BlitSurface(surface, nullptr, under, nullptr);
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w; ++x)
            EXPECT_EQ(pixel(under, x, y), before[y][x] == magenta ? 0xFF0000 : before[y][x])
                << x << "," << y;
    SDL_FreeSurface(under);
}

class ImfTest : public SdlTest {
  protected:
    void SetUp() override
    {
        SdlTest::SetUp();
        imf_interp_hook = sdl_interp_imf;
    }
};

// Colour images of 1, 2, 4 and 8 bits a pixel, with and without masks:
// each value shows the high bytes of its palette entry, a value past the
// palette is black, masked-out pixels are magenta.  Rows start on byte
// boundaries, so the padding bits (all set here) are never read.
TEST_F(ImfTest, ColourImagesPixelByPixel)
{
    constexpr int T = -1;  // masked out
    constexpr int K = -2;  // no entry: black
    struct {
        const char *what;
        int bits, w, h, entries;
        const char *color, *mask;
        std::vector<std::vector<int>> values;
    } cases[] = {
        {"1 bit", 1, 8, 2, 2, "a5/0f", nullptr, {{1, 0, 1, 0, 0, 1, 0, 1}, {0, 0, 0, 0, 1, 1, 1, 1}}},
        // Both values in use: the key needs a wider pixel.
        {"1 bit, 3 wide, masked", 1, 3, 2, 2, "bf/ff", "cf/7f", {{1, 0, T}, {T, 1, 1}}},
        {"2 bits, 5 wide", 2, 5, 2, 4, "1b/ff/e4/7f", nullptr, {{0, 1, 2, 3, 3}, {3, 2, 1, 0, 1}}},
        // 3 bytes a row; the sixth nibble is skipped.
        {"4 bits, 5 wide", 4, 5, 2, 11, "12345f/6789af", nullptr, {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}}},
        {"4 bits, 5 wide, masked", 4, 5, 2, 11, "12345f/6789af", "ff/af",
         {{1, 2, 3, 4, 5}, {6, T, 8, T, 10}}},
        {"8 bits", 8, 3, 2, 11, "000a05/032001", nullptr, {{0, 10, 5}, {3, K, 1}}},
        {"8 bits, masked", 8, 3, 2, 11, "000a05/032001", "a0/40", {{0, T, 5}, {T, K, T}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string form = "(imf \"c\" ((" + std::to_string(c.w) + " " + std::to_string(c.h) +
                           ") (color (pixel-size " + std::to_string(c.bits) + ") " +
                           palette(c.entries) + " \"" + c.color + "\")";
        if (c.mask != nullptr)
            form += std::string(" (mask \"") + c.mask + "\")";
        form += "))";
        reset_engine();
        pelko_test::start_bare_engine();
        a_image_family *family = read_family(form);
        ASSERT_NE(family, nullptr);
        a_image *img = family->images;
        SDL_Surface *surface = image_surface(img);
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->w, c.w);
        EXPECT_EQ(surface->h, c.h);
        EXPECT_EQ(surface->format->BitsPerPixel, 32);
        EXPECT_EQ(surface->format->Rmask, 0xFF0000u);
        EXPECT_EQ(surface->format->Gmask, 0xFF00u);
        EXPECT_EQ(surface->format->Bmask, 0xFFu);
        EXPECT_EQ(surface->format->Amask, 0u);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                int v = c.values[y][x];
                Uint32 want = v == T ? magenta : v == K ? black : entry_color(v);
                EXPECT_EQ(pixel(surface, x, y), want) << x << "," << y;
            }
        expect_magenta_is_transparent(surface);
    }
}

// A colour image without a palette gets a zero-filled table: every value
// is black, and masked-out pixels are still magenta.
TEST_F(ImfTest, ColourWithoutAPaletteIsBlack)
{
    a_image_family *family =
        read_family("(imf \"c\" ((4 1) (color (pixel-size 2) \"1b\") (mask \"a0\")))");
    a_image *img = family->images;
    SDL_Surface *surface = image_surface(img);
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(img->color_table, nullptr);
    std::vector<Uint32> row;
    for (int x = 0; x < 4; ++x)
        row.push_back(pixel(surface, x, 0));
    EXPECT_EQ(row, (std::vector<Uint32>{black, magenta, black, magenta}));
}

// A 16x16 mono image with a mask: set bits black, clear bits white, and
// transparent magenta where the mask bit is clear.
TEST_F(ImfTest, MonoImageWithMask)
{
    std::string mono, mask;
    char buf[8];
    auto bit = [](int byte, int x) { return (byte >> (7 - x % 8)) & 1; };
    std::vector<std::vector<Uint32>> want(16, std::vector<Uint32>(16));
    for (int y = 0; y < 16; ++y) {
        int m[2] = {(y * 37 + 11) & 0xFF, (y * 91 + 200) & 0xFF};
        int k[2] = {0xFF ^ (1 << (y % 8)), y < 2 ? 0 : 0xF7};
        snprintf(buf, sizeof buf, "%02x%02x/", m[0], m[1]);
        mono += buf;
        snprintf(buf, sizeof buf, "%02x%02x/", k[0], k[1]);
        mask += buf;
        for (int x = 0; x < 16; ++x)
            want[y][x] = !bit(k[x / 8], x) ? magenta : bit(m[x / 8], x) ? black : white;
    }
    a_image_family *family =
        read_family("(imf \"m\" ((16 16) (mono \"" + mono + "\") (mask \"" + mask + "\")))");
    SDL_Surface *surface = image_surface(family->images);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(pixels_of(surface), want);
    expect_magenta_is_transparent(surface);
    // Without a mask every pixel is black or white.
    a_image_family *plain = read_family("(imf \"p\" ((8 2) (mono \"0f/f0\")))");
    SDL_Surface *open = image_surface(plain->images);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(pixels_of(open), (std::vector<std::vector<Uint32>>{
                                   {white, white, white, white, black, black, black, black},
                                   {black, black, black, black, white, white, white, white}}));
}

// A 1x1 image keeps its palette colour (dark green here) and gets no
// surface; the larger image of the family does.
TEST_F(ImfTest, OneByOneImagesKeepTheirColour)
{
    a_image_family *family = read_family("(imf \"t\" ((1 1) 0 100 0) ((4 4) (mono \"f0/f0/f0/f0\")))");
    a_image *tile = family->images;
    ASSERT_EQ(tile->width, 1);
    EXPECT_EQ(tile->ui_data, nullptr);
    EXPECT_EQ(tile->color_count, 1);
    EXPECT_EQ(tile->red, 0);
    EXPECT_EQ(tile->green, 100 * 256);
    EXPECT_EQ(tile->blue, 0);
    EXPECT_NE(image_surface(tile->next), nullptr);
}

// An image with neither colour nor mono data is one random colour, from
// the display's own generator: the game's is never drawn, since images are
// made as they are first shown, which may be in the middle of a pass.  It
// is drawn once; only a redo makes the surface again.
TEST_F(ImfTest, RandomFillDrawsOnceUnlessRedone)
{
    init_xrandom(4242);
    const int32_t state = randstate;
    const uint64_t draws = random_draws;
    a_image_family *family = read_family("(imf \"r\" ((3 2)))");
    SDL_Surface *surface = image_surface(family->images);
    ASSERT_NE(surface, nullptr);
    const std::vector<std::vector<Uint32>> pixels = pixels_of(surface);
    ASSERT_EQ(pixels.size(), 2u);
    const Uint32 colour = pixels[0][0];
    EXPECT_EQ(pixels, (std::vector<std::vector<Uint32>>(2, {colour, colour, colour})));
    sdl_interp_imf(family, nullptr, 0);
    EXPECT_EQ(image_surface(family->images), surface);
    int64_t used = image_bytes_used;
    sdl_interp_imf(family, family->images, 1);
    EXPECT_NE(image_surface(family->images), nullptr);
    // The old surface went back to the budget.
    EXPECT_EQ(image_bytes_used, used);
    EXPECT_EQ(randstate, state);
    EXPECT_EQ(random_draws, draws);
}

// Subimages cut from a picture of the library each get a surface showing
// their own part of the picture, with its transparent colours magenta.
TEST_F(ImfTest, SubimagesCutFromAPicture)
{
    add_library_path((std::string(PELKO_SOURCE_DIR) + "/lib").c_str());
    add_library_path((std::string(PELKO_SOURCE_DIR) + "/images").c_str());
    a_image_family *family = get_generic_images("std-sea");
    ASSERT_NE(family, nullptr);
    a_image *img = get_img(family, 24, 26);
    ASSERT_EQ(img->subimage_count, 4);
    EXPECT_EQ(img->ui_data, nullptr);
    a_file_image *picture = img->subimages[0]->file_image != nullptr
                                ? img->subimages[0]->file_image
                                : img->file_image;
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(picture->loaded);
    auto transparent = [&](int c) {
        for (int k = 0; k < picture->transparent_count; ++k)
            if (picture->transparent_colors[k] == c)
                return true;
        return false;
    };
    std::vector<std::vector<std::vector<Uint32>>> seen;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        SDL_Surface *surface = image_surface(img->subimages[i]);
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(surface->w, 24);
        ASSERT_EQ(surface->h, 26);
        // Column 0, row 0 of the sheet; the subimages 26 pixels apart.
        int x0 = 2 + 26 * i, y0 = 2;
        int opaque = 0;
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 24; ++x) {
                int c = picture->pixels[(y0 + y) * picture->width + x0 + x];
                const int32_t *e = picture->color_table + 4 * c;
                Uint32 want = transparent(c) ? magenta
                                             : (Uint32)(e[1] >> 8) << 16 | (Uint32)(e[2] >> 8) << 8 |
                                                   (Uint32)(e[3] >> 8);
                opaque += want != magenta;
                ASSERT_EQ(pixel(surface, x, y), want) << x << "," << y;
            }
        EXPECT_GT(opaque, 24 * 26 / 2);
        seen.push_back(pixels_of(surface));
    }
    // The variants differ.
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
}

// A family whose pictures are all larger than asked derives a half-size
// image from its smallest, whose pixels are decoded from the picture only
// then: the derived image takes their pixel size and colours, and its
// surface shows the source's colours.
TEST_F(ImfTest, DerivedImagesTakeTheDecodedSource)
{
    add_library_path((std::string(PELKO_SOURCE_DIR) + "/lib").c_str());
    add_library_path((std::string(PELKO_SOURCE_DIR) + "/images").c_str());
    // Read without converting, so that nothing is decoded yet.
    imf_interp_hook = nullptr;
    a_image_family *family = get_generic_images("std-infantry");
    imf_interp_hook = sdl_interp_imf;
    ASSERT_NE(family, nullptr);
    a_image *source = family->images;
    ASSERT_EQ(source->width, 16);
    ASSERT_EQ(source->color_pixels, nullptr);
    a_image *half = best_image(family, 8, 8);
    ASSERT_NE(half, nullptr);
    ASSERT_EQ(half->width, 8);
    ASSERT_TRUE(half->derived);
    ASSERT_NE(source->color_pixels, nullptr);
    EXPECT_EQ(half->pixel_size, source->pixel_size);
    EXPECT_EQ(half->color_table, source->color_table);
    SDL_Surface *surface = image_surface(half);
    ASSERT_NE(surface, nullptr);
    auto colour = [&](int v) {
        const int32_t *e = source->color_table + 4 * v;
        return (Uint32)(e[1] >> 8) << 16 | (Uint32)(e[2] >> 8) << 8 | (Uint32)(e[3] >> 8);
    };
    int opaque = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            Uint32 got = pixel(surface, x, y);
            if (got == magenta)
                continue;
            ++opaque;
            bool found = false;
            for (int k = 0; k < 4; ++k)
                found = found || got == colour(image_pixel(source->color_pixels, 16,
                                                           source->pixel_size, 2 * x + k % 2,
                                                           2 * y + k / 2));
            EXPECT_TRUE(found) << x << "," << y;
        }
    EXPECT_GT(opaque, 0);
}

// A surface counts 4 bytes a pixel against the image budget; one that
// would pass it is not made (one warning), and is made once there is room.
TEST_F(ImfTest, SurfacesCountAgainstTheImageBudget)
{
    a_obj *form = read_form_from_string("(imf \"b\" ((16 16) (mono \"ff\")))", nullptr, nullptr,
                                        static_cast<const char **>(nullptr));
    a_image_family *family = interp_imf(form);
    ASSERT_NE(family, nullptr);
    a_image *img = family->images;
    // Room for the 32 bytes of the bitmap and one byte less than the surface.
    image_bytes_limit = image_bytes_used + 32 + 16 * 16 * 4 - 1;
    use_stdio = 1;
    testing::internal::CaptureStderr();
    sdl_interp_imf(family, nullptr, 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(img->mono_bits, nullptr);
    EXPECT_EQ(img->ui_data, nullptr);
    EXPECT_NE(err.find("Warning: Image data over"), std::string::npos) << err;
    image_bytes_limit += 1;
    int64_t used = image_bytes_used;
    sdl_interp_imf(family, nullptr, 0);
    ASSERT_NE(img->ui_data, nullptr);
    EXPECT_EQ(image_bytes_used - used, 16 * 16 * 4);
    EXPECT_EQ(pixel(image_surface(img), 0, 0), black);
}

// With interface debugging on, the listing of an image with a surface
// gets the surface's address; otherwise nothing is written.
TEST_F(ImfTest, DescriptionGivesTheSurfaceAddress)
{
    a_image_family *family = read_family("(imf \"d\" ((1 1) 0 0 0) ((2 2) (mono \"c0/40\")))");
    FILE *fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    dgfp = fp;
    auto written = [&] {
        fflush(fp);
        std::string out(static_cast<size_t>(ftell(fp)), '\0');
        rewind(fp);
        size_t got = fread(out.data(), 1, out.size(), fp);
        out.resize(got);
        rewind(fp);
        return out;
    };
    describe_sdl_image(nullptr, family->images->next);
    EXPECT_EQ(written(), "");
    DebugG = 1;
    describe_sdl_image(nullptr, family->images);
    EXPECT_EQ(written(), "");
    describe_sdl_image(nullptr, family->images->next);
    char want[64];
    snprintf(want, sizeof want, " (SDL surface %p)", family->images->next->ui_data);
    EXPECT_EQ(written(), want);
    DebugG = 0;
    dgfp = nullptr;
    fclose(fp);
}

}  // namespace
