// The image library: the committed files are the drawing tool's output, and
// every family that the standard game and the window ask for loads through
// the engine's own readers with the sizes, flags and shapes they rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "headless/frontend.h"
#include "setup/init.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "tests/support/tempdir.h"
#include "tools/mkimages/draw.h"
#include "tools/mkimages/geometry.h"
#include "tools/mkimages/library.h"
#include "ui/gif.h"
#include "ui/imf.h"
#include "ui/ui.h"
#include "world/side.h"

namespace {

using namespace mkimages;

std::string source(const std::string &path) { return std::string(PELKO_SOURCE_DIR) + "/" + path; }

std::string file_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The families of imf.dir with their files, in order.
std::vector<std::pair<std::string, std::string>> index_entries()
{
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream in(file_bytes(source("lib/imf.dir")));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line) && line != ". .") {
        size_t blank = line.find(' ');
        out.push_back({line.substr(0, blank), line.substr(blank + 1)});
    }
    return out;
}

// The tool's output, drawn once for all the tests.
const std::vector<library_file> &drawn_library()
{
    static const std::vector<library_file> files = library();
    return files;
}

std::string all_reports()
{
    std::string out;
    for (const headless::Report &r : headless::reports())
        out += r.text + "\n";
    return out;
}

// Regenerating gives the committed bytes, into a fresh directory too, and
// a second run gives them again.
TEST(ImageLibraryFiles, CommittedFilesAreTheToolsOutput)
{
    const std::vector<library_file> &first = drawn_library();
    std::vector<library_file> second = library();
    ASSERT_EQ(first.size(), second.size());
    pelko_test::TempDir dir;
    std::filesystem::create_directories(dir.file("lib"));
    std::filesystem::create_directories(dir.file("images"));
    ASSERT_EQ(write_library(dir.path(), first), 0);
    std::set<std::string> written;
    for (size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(first[i].path);
        EXPECT_EQ(first[i].path, second[i].path);
        EXPECT_TRUE(first[i].bytes == second[i].bytes);
        EXPECT_TRUE(file_bytes(dir.file(first[i].path)) == first[i].bytes);
        EXPECT_TRUE(file_bytes(source(first[i].path)) == first[i].bytes)
            << "regenerate with the target images";
        written.insert(first[i].path);
    }
    // Nothing stale beside them in images/.
    for (const auto &entry : std::filesystem::directory_iterator(source("images"))) {
        EXPECT_TRUE(written.count("images/" + entry.path().filename().string()))
            << entry.path();
    }
}

// The index: LF line ends, its header and end line, valid family names,
// plain file names, and exactly the families the game and window ask for.
TEST(ImageLibraryFiles, IndexListsEveryFamilyAskedFor)
{
    std::string dir = file_bytes(source("lib/imf.dir"));
    EXPECT_EQ(dir.find('\r'), std::string::npos);
    EXPECT_EQ(dir.rfind("ImageFamilyName FileName\n", 0), 0u);
    EXPECT_EQ(dir.substr(dir.size() - 4), ". .\n");
    std::set<std::string> names;
    for (const auto &[name, file] : index_entries()) {
        EXPECT_TRUE(valid_imf_name(name.c_str())) << name;
        EXPECT_TRUE(is_plain_file_name(file.c_str())) << file;
        EXPECT_TRUE(names.insert(name).second) << name << " twice";
    }
    for (const library_file &f : drawn_library()) {
        if (f.path.rfind("images/", 0) == 0) {
            EXPECT_TRUE(is_plain_file_name(f.path.substr(7).c_str())) << f.path;
        }
    }
    std::set<std::string> wanted = {
        "std-sea", "std-plains", "std-desert", "std-forest", "std-hills", "std-mountains",
        "std-river", "std-road", "std-fuel", "std-ammo", "std-infantry", "std-armor",
        "std-engineer", "std-fighter", "std-bomber", "std-transport", "std-destroyer",
        "std-submarine", "std-cruiser", "std-carrier", "std-city", "std-town", "black",
        "flag-pirate", "cursor-pointer", "cursor-hand", "cursor-sword", "cursor-scroll-up",
        "cursor-scroll-right", "cursor-scroll-down", "cursor-scroll-left", "hexagon-w1",
        "hexagon-w2", "transition", "miss", "hit", "kill", "nuke1", "nuke2", "nuke3"};
    // The default colour names after the first are the sides' emblems.
    for (int i = 1; i < NUMDEFAULTCOLORS; ++i)
        wanted.insert(default_colornames[i]);
    EXPECT_EQ(names, wanted);
    // Independents without a machine player show no emblem.
    EXPECT_FALSE(names.count("none"));
}

class ImageLibrary : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        pelko_test::EngineTest::SetUp();
        modtest::init_engine(source("lib"));
        modtest::append_library(source("images"));
        headless::clear();
    }
    void TearDown() override { reset_engine(); }

    static a_image_family *family(const std::string &name)
    {
        headless::clear();
        a_image_family *imf = get_generic_images(name.c_str());
        EXPECT_EQ(all_reports(), "") << name;
        EXPECT_NE(imf, nullptr) << name;
        return imf;
    }

    // The cut-out of an image or of its subimage i.
    static a_image *cut(a_image_family *imf, a_image *img, int i = -1)
    {
        a_image *target = i < 0 ? img : img->subimages[i];
        headless::clear();
        make_image_from_file_image(imf, img, target, i < 0 ? 0 : i);
        EXPECT_EQ(all_reports(), "");
        return target;
    }

    static bool opaque(const a_image *img, int x, int y)
    {
        x = std::clamp(x, 0, img->width - 1);
        y = std::clamp(y, 0, img->height - 1);
        return image_pixel(img->mask_bits, img->width, 1, x, y) != 0;
    }

    static int opaque_count(const a_image *img)
    {
        int n = 0;
        for (int y = 0; y < img->height; ++y)
            for (int x = 0; x < img->width; ++x)
                n += opaque(img, x, y);
        return n;
    }

    static color color_at(const a_image *img, int x, int y)
    {
        int v = image_pixel(img->color_pixels, img->width, 8, x, y);
        const int32_t *e = img->color_table + 4 * v;
        return {(uint8_t)(e[1] / 256), (uint8_t)(e[2] / 256), (uint8_t)(e[3] / 256)};
    }

    static std::vector<std::pair<int, int>> sizes(a_image_family *imf)
    {
        std::vector<std::pair<int, int>> out;
        for (a_image *img = imf->images; img != nullptr; img = img->next)
            out.push_back({img->width, img->height});
        return out;
    }
};

// Every family loads without a word; every image and subimage is cut from
// its sheet with colour data and a mask; no opaque pixel is the key colour
// or magenta; the inline mono and mask agree with the cut-out pixel by
// pixel.
TEST_F(ImageLibrary, EveryFamilyLoadsAndEveryCutOutHasData)
{
    for (const auto &[name, file] : index_entries()) {
        SCOPED_TRACE(name);
        a_image_family *imf = family(name);
        ASSERT_NE(imf, nullptr);
        ASSERT_GT(imf->image_count, 0);
        EXPECT_EQ(imf->placeholder, 0);
        for (a_image *img = imf->images; img != nullptr; img = img->next) {
            SCOPED_TRACE(std::to_string(img->width) + "x" + std::to_string(img->height));
            if (img->width == 1 && img->height == 1) {
                EXPECT_TRUE(img->tile);
                continue;
            }
            EXPECT_FALSE(img->tile);
            std::vector<a_image *> cuts;
            if (img->subimage_count > 0) {
                for (int i = 0; i < img->subimage_count; ++i)
                    cuts.push_back(cut(imf, img, i));
            } else {
                cuts.push_back(cut(imf, img));
            }
            for (a_image *c : cuts) {
                ASSERT_NE(c->color_pixels, nullptr);
                ASSERT_NE(c->mask_bits, nullptr);
                for (int y = 0; y < c->height; ++y)
                    for (int x = 0; x < c->width; ++x)
                        if (opaque(c, x, y)) {
                            color k = color_at(c, x, y);
                            ASSERT_FALSE(k == key_color || k == magenta) << x << "," << y;
                        }
            }
            if (img->mask == lispnil)
                continue;
            ASSERT_NE(img->mono, lispnil);
            int bytes = (img->width + 7) / 8 * img->height;
            std::vector<uint8_t> mono(bytes), mask(bytes);
            EXPECT_EQ(interp_bytes(img->mono, bytes, mono.data(), 0), bytes);
            EXPECT_EQ(interp_bytes(img->mask, bytes, mask.data(), 0), bytes);
            for (int y = 0; y < img->height; ++y)
                for (int x = 0; x < img->width; ++x) {
                    bool o = opaque(img, x, y);
                    ASSERT_EQ(image_pixel(mask.data(), img->width, 1, x, y) != 0, o);
                    ASSERT_EQ(image_pixel(mono.data(), img->width, 1, x, y) != 0,
                              o && is_dark(color_at(img, x, y)));
                }
        }
    }
}

// Each sheet decodes through the GIF reader; its top row is frame, so the
// key lists one colour, the key colour, and the sheet is framed by it.
TEST_F(ImageLibrary, SheetsListTheKeyColourAlone)
{
    for (const library_file &f : drawn_library()) {
        if (f.path.rfind("images/", 0) != 0)
            continue;
        SCOPED_TRACE(f.path);
        a_file_image *fi = get_file_image(f.path.substr(7).c_str());
        ASSERT_TRUE(load_file_image(fi));
        ASSERT_EQ(fi->transparent_count, 1);
        int key = fi->transparent_colors[0];
        const int32_t *e = fi->color_table + 4 * key;
        EXPECT_EQ(e[1], key_color.r * 256);
        EXPECT_EQ(e[2], key_color.g * 256);
        EXPECT_EQ(e[3], key_color.b * 256);
        for (int x = 0; x < fi->width; ++x) {
            ASSERT_EQ(fi->pixels[x], key);
            ASSERT_EQ(fi->pixels[(int64_t)(fi->height - 1) * fi->width + x], key);
        }
        for (int y = 0; y < fi->height; ++y) {
            ASSERT_EQ(fi->pixels[(int64_t)y * fi->width], key);
            ASSERT_EQ(fi->pixels[(int64_t)y * fi->width + fi->width - 1], key);
        }
    }
}

// Terrain: the 1x1 colour, and at each power from 3 to 7 the best image for
// the cell size is the exact picture, opaque at its centre and clear in its
// corners, with four variants from power 4.
TEST_F(ImageLibrary, TerrainHasEveryCellSize)
{
    struct {
        const char *name;
        int r, g, b;
    } terrain[] = {{"std-sea", 0, 64, 160},     {"std-plains", 120, 190, 80},
                   {"std-desert", 225, 205, 130}, {"std-forest", 30, 110, 45},
                   {"std-hills", 150, 130, 85},  {"std-mountains", 140, 140, 140}};
    for (const auto &t : terrain) {
        SCOPED_TRACE(t.name);
        a_image_family *imf = family(t.name);
        ASSERT_NE(imf, nullptr);
        a_image *tile = imf->images;
        ASSERT_EQ(tile->width, 1);
        ASSERT_EQ(tile->height, 1);
        make_raw_palette(tile);
        ASSERT_EQ(tile->color_count, 1);
        EXPECT_EQ(tile->color_table[1], t.r * 256);
        EXPECT_EQ(tile->color_table[2], t.g * 256);
        EXPECT_EQ(tile->color_table[3], t.b * 256);
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(best_image(imf, hws[p], hhs[p]), tile);
        for (int p = 3; p <= 7; ++p) {
            SCOPED_TRACE(p);
            a_image *img = best_image(imf, hws[p], hhs[p]);
            ASSERT_NE(img, nullptr);
            ASSERT_EQ(img->width, hws[p]);
            ASSERT_EQ(img->height, hhs[p]);
            EXPECT_FALSE(img->tile);
            EXPECT_FALSE(img->derived);
            ASSERT_EQ(img->subimage_count, p == 3 ? 0 : 4);
            for (int v = 0; v < (p == 3 ? 1 : 4); ++v) {
                a_image *c = cut(imf, img, p == 3 ? -1 : v);
                int w = c->width, h = c->height;
                EXPECT_TRUE(opaque(c, w / 2, h / 2));
                EXPECT_FALSE(opaque(c, 0, 0));
                EXPECT_FALSE(opaque(c, w - 1, 0));
                EXPECT_FALSE(opaque(c, 0, h - 1));
                EXPECT_FALSE(opaque(c, w - 1, h - 1));
                // Inside the hexagon every pixel is drawn.
                EXPECT_TRUE(opaque(c, w / 2, 1));
                EXPECT_TRUE(opaque(c, 0, h / 2));
                EXPECT_TRUE(opaque(c, w - 1, h / 2));
                EXPECT_TRUE(opaque(c, w / 2, h - 2));
            }
        }
    }
}

// The isometric view asks each terrain family, at each power from 3 to 7,
// for the picture of the size its rule gives for the flat cell there; the
// library has it exactly, clear above the lift and with ground below.
TEST_F(ImageLibrary, IsometricTerrainHasTheSizeTheViewAsksFor)
{
    for (const char *name : {"std-sea", "std-plains", "std-desert", "std-forest", "std-hills",
                             "std-mountains"}) {
        SCOPED_TRACE(name);
        a_image_family *imf = family(name);
        ASSERT_NE(imf, nullptr);
        for (int p = 3; p <= 7; ++p) {
            SCOPED_TRACE(p);
            const an_iso_terrain_size size = iso_terrain_size(hws[p], hhs[p]);
            ASSERT_GT(size.lift, 0);
            a_image *img = best_image(imf, size.width, size.height);
            ASSERT_NE(img, nullptr);
            ASSERT_EQ(img->width, size.width);
            ASSERT_EQ(img->height, size.height);
            ASSERT_EQ(img->subimage_count, p == 3 ? 0 : 4);
            for (int v = 0; v < (p == 3 ? 1 : 4); ++v) {
                a_image *c = cut(imf, img, p == 3 ? -1 : v);
                const int mid = size.width / 2;
                for (int y = 0; y < size.lift; ++y)
                    EXPECT_FALSE(opaque(c, mid, y)) << "row " << y;
                for (int y = size.lift + 1; y < size.height - 1; ++y)
                    EXPECT_TRUE(opaque(c, mid, y)) << "row " << y;
            }
        }
    }
}

// Rivers and roads: border and connection pictures at the three sizes
// drawn, with no 1x1 image; pieces drawn where the numbering says.
TEST_F(ImageLibrary, BorderAndConnectionPieces)
{
    a_image_family *river = family("std-river"), *road = family("std-road");
    ASSERT_NE(river, nullptr);
    ASSERT_NE(road, nullptr);
    std::vector<std::pair<int, int>> drawn = {{24, 26}, {44, 48}, {88, 96}};
    EXPECT_EQ(sizes(river), drawn);
    EXPECT_EQ(sizes(road), drawn);
    for (int p = 4; p <= 6; ++p) {
        SCOPED_TRACE(p);
        int cw = hws[p], ch = hhs[p], hs = halfsides[p];
        a_image *b = best_image(river, cw, ch);
        ASSERT_TRUE(b != nullptr && b->width == cw && b->border);
        ASSERT_EQ(b->subimage_count, 16);
        std::vector<a_image *> piece;
        for (int i = 0; i < 16; ++i)
            piece.push_back(cut(river, b, i));
        // No flag, no line.
        EXPECT_EQ(opaque_count(piece[0]), 0);
        EXPECT_EQ(opaque_count(piece[4]), 0);
        int top_y = hs, left_y = hs + bsy[p][5];
        for (int i = 1; i < 16; ++i) {
            if (i == 4 || i == 8 || i == 12)
                continue;
            // Every piece with a flag touches its corner.
            EXPECT_TRUE(opaque(piece[i], cw / 2, (i & 4) ? top_y : left_y)) << i;
        }
        // Top corner: 1 straight up, 2 towards the NE side, 4 towards the NW.
        EXPECT_TRUE(opaque(piece[5], cw / 2, 0));
        EXPECT_FALSE(opaque(piece[6], cw / 2, 0));
        EXPECT_TRUE(opaque(piece[6], (cw / 2 + cw) / 2, (2 * hs + bsy[p][1]) / 2));
        EXPECT_FALSE(opaque(piece[6], cw / 4, (2 * hs + bsy[p][5]) / 2));
        EXPECT_TRUE(opaque(piece[12], cw / 4, (2 * hs + bsy[p][5]) / 2));
        // Upper-left corner: 1 down the W side, 2 towards the top corner, 4
        // towards the W neighbour's top.
        EXPECT_TRUE(opaque(piece[1], cw / 2, left_y + hs - 1));
        EXPECT_TRUE(opaque(piece[2], (cw / 2 + cw) / 2, (left_y + hs) / 2));
        EXPECT_FALSE(opaque(piece[2], cw / 4, (left_y + hs) / 2));
        EXPECT_TRUE(opaque(piece[8], cw / 4, (left_y + hs) / 2));
        EXPECT_TRUE(opaque(piece[11], cw / 2, left_y + hs - 1));
        // Rows from h' down are not cut.
        for (int i = 0; i < 16; ++i)
            for (int x = 0; x < cw; ++x)
                EXPECT_FALSE(opaque(piece[i], x, border_rows(ch)));

        a_image *c = best_image(road, cw, ch);
        ASSERT_TRUE(c != nullptr && c->width == cw && c->connection);
        ASSERT_EQ(c->subimage_count, 64);
        EXPECT_EQ(opaque_count(cut(road, c, 0)), 0);
        for (int d = 0; d < 6; ++d) {
            SCOPED_TRACE(d);
            a_image *one = cut(road, c, 1 << d);
            EXPECT_TRUE(opaque(one, cw / 2, ch / 2));
            EXPECT_TRUE(opaque(one, cw / 2 + lsx[p][d], ch / 2 + lsy[p][d]));
            int o = (d + 3) % 6;
            EXPECT_FALSE(opaque(one, cw / 2 + lsx[p][o], ch / 2 + lsy[p][o]));
            a_image *all = cut(road, c, 63);
            EXPECT_TRUE(opaque(all, cw / 2 + lsx[p][d], ch / 2 + lsy[p][d]));
        }
    }
    a_image_family *transition = family("transition");
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(sizes(transition), drawn);
    for (a_image *t = transition->images; t != nullptr; t = t->next) {
        EXPECT_TRUE(t->transition);
        ASSERT_EQ(t->subimage_count, 16);
        for (int i = 0; i < 16; ++i)
            EXPECT_GT(opaque_count(cut(transition, t, i)), 0);
    }
}

// Hexagon outlines: every cell size from power 3, only white drawn, white
// at the six corners clamped into the box and nothing at the centre.
TEST_F(ImageLibrary, HexagonOutlinesAtEveryCellSize)
{
    for (const char *name : {"hexagon-w1", "hexagon-w2"}) {
        SCOPED_TRACE(name);
        a_image_family *imf = family(name);
        ASSERT_NE(imf, nullptr);
        EXPECT_EQ(imf->image_count, 5);
        for (int p = 3; p <= 7; ++p) {
            a_image *img = best_image(imf, hws[p], hhs[p]);
            ASSERT_TRUE(img != nullptr && img->width == hws[p] && img->height == hhs[p]);
            a_image *c = cut(imf, img);
            for (int y = 0; y < c->height; ++y)
                for (int x = 0; x < c->width; ++x)
                    if (opaque(c, x, y)) {
                        ASSERT_TRUE(color_at(c, x, y) == (color{255, 255, 255}));
                    }
            for (int k = 0; k < 6; ++k)
                EXPECT_TRUE(opaque(c, bsx[p][k], bsy[p][k])) << p << " corner " << k;
            EXPECT_FALSE(opaque(c, c->width / 2, c->height / 2));
            EXPECT_LT(opaque_count(c), 2 * 2 * (c->width + c->height));
        }
    }
}

// Cursors: the best image for 32x32 is drawn, opaque at its hot spot
// (clamped into the picture).
TEST_F(ImageLibrary, CursorsAreOpaqueAtTheirHotSpots)
{
    struct {
        const char *name;
        int x, y;
    } cursors[] = {{"cursor-pointer", 0, 0},       {"cursor-hand", 0, 0},
                   {"cursor-sword", 0, 0},         {"cursor-scroll-up", 16, 0},
                   {"cursor-scroll-right", 32, 16}, {"cursor-scroll-down", 16, 32},
                   {"cursor-scroll-left", 0, 16}};
    for (const auto &k : cursors) {
        SCOPED_TRACE(k.name);
        a_image_family *imf = family(k.name);
        ASSERT_NE(imf, nullptr);
        a_image *img = best_image(imf, 32, 32);
        ASSERT_TRUE(img != nullptr && img->width == 32 && img->height == 32);
        a_image *c = cut(imf, img);
        EXPECT_TRUE(opaque(c, k.x, k.y));
        // The opposite corner of the picture is clear.
        EXPECT_FALSE(opaque(c, 31 - std::min(k.x, 31), 31 - std::min(k.y, 31)));
    }
}

// Units, materials, emblems and blasts come at the sizes their drawing
// code looks for; unit pictures leave their emblem corner clear and none
// is wider than 32.
TEST_F(ImageLibrary, PieceSizesAndEmblemCorners)
{
    using sz = std::vector<std::pair<int, int>>;
    for (const auto &[name, file] : index_entries()) {
        SCOPED_TRACE(name);
        a_image_family *imf = family(name);
        ASSERT_NE(imf, nullptr);
        if (file == "std-units.imf" && name != "std-fuel" && name != "std-ammo") {
            EXPECT_EQ(sizes(imf), (sz{{16, 16}, {32, 32}}));
            for (a_image *img = imf->images; img != nullptr; img = img->next) {
                EXPECT_EQ(img->embed_x, img->width - 8);
                EXPECT_EQ(img->embed_y, 0);
                a_image *c = cut(imf, img);
                for (int y = 0; y < 8; ++y)
                    for (int x = img->width - 8; x < img->width; ++x)
                        EXPECT_FALSE(opaque(c, x, y));
                EXPECT_GT(opaque_count(c), img->width * img->height / 8);
            }
        } else if (file == "std-units.imf") {
            EXPECT_EQ(sizes(imf), (sz{{8, 8}, {16, 16}}));
        } else if (file == "std-emblems.imf") {
            EXPECT_EQ(sizes(imf), (sz{{8, 8}, {16, 16}, {32, 32}}));
            for (a_image *img = imf->images; img != nullptr; img = img->next) {
                EXPECT_TRUE(img->mono != lispnil && img->mask != lispnil);
            }
        } else if (std::string("miss hit kill nuke1 nuke2 nuke3").find(name) !=
                   std::string::npos) {
            EXPECT_EQ(sizes(imf), (sz{{16, 16}, {32, 32}}));
        }
    }
}

// The standard game's types name families of the library, as do the
// default colours of its sides.
TEST_F(ImageLibrary, StandardGameTypesNameLibraryFamilies)
{
    warnings_logged = 0;
    mainmodule = get_game_module("standard");
    load_game_module(mainmodule, 1);
    check_game_validity();
    std::set<std::string> names;
    for (const auto &entry : index_entries())
        names.insert(entry.first);
    ASSERT_GT(numutypes, 0);
    for (int u = 0; u < numutypes; ++u)
        EXPECT_TRUE(names.count(u_image_name(u))) << u_image_name(u);
    for (int m = 0; m < nummtypes; ++m)
        EXPECT_TRUE(names.count(m_image_name(m))) << m_image_name(m);
    for (int t = 0; t < numttypes; ++t)
        EXPECT_TRUE(names.count(t_image_name(t))) << t_image_name(t);
}

// Loaded without a screen, every type of the standard game and every
// default emblem of a side gets a family of the library from the type-image
// getters: drawn images, none generated in their place, and no unit picture
// wider than a cell's unit box.
TEST_F(ImageLibrary, StandardGameGettersFindDrawnFamilies)
{
    warnings_logged = 0;
    mainmodule = get_game_module("standard");
    load_game_module(mainmodule, 1);
    check_game_validity();
    auto drawn = [](a_image_family *family) {
        return family != nullptr && family->images != nullptr && family->placeholder == 0;
    };
    for (int u = 0; u < numutypes; ++u)
        EXPECT_TRUE(drawn(get_unit_type_images(nullptr, u))) << u_type_name(u);
    for (int m = 0; m < nummtypes; ++m)
        EXPECT_TRUE(drawn(get_material_type_images(nullptr, m))) << m_type_name(m);
    for (int t = 0; t < numttypes; ++t)
        EXPECT_TRUE(drawn(get_terrain_type_images(nullptr, t))) << t_type_name(t);
    EXPECT_EQ(big_unit_images, 0);
    // The independents and as many sides as the game allows, each with the
    // next default colour.
    while (numsides < side_limit() && create_side() != nullptr) {
    }
    ASSERT_EQ(numsides, 10);
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        a_image_family *emblem = get_emblem_images(nullptr, side);
        ASSERT_NE(emblem, nullptr) << side_number(side);
        // The independents show no emblem, and none is made for them.
        if (side == indepside)
            EXPECT_STREQ(emblem->name, "none");
        else
            EXPECT_TRUE(drawn(emblem)) << emblem->name;
        EXPECT_EQ(emblem->placeholder, 0) << emblem->name;
    }
    EXPECT_EQ(warnings_logged, 0);
}

}  // namespace
