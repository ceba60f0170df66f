// Image-family forms: what the reader makes of each clause and what it
// reports, and the writer's exact text, read back.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/engine.h"
#include "tests/ui/imf_support.h"

namespace {

using imftest::read_forms;
using imftest::written;

// Feeds image-family forms to the reader as text and checks three results: the reports, the fields
// of the families and images made, and the text the writer gives back. read_forms starts from
// nothing unless its second argument is false, which keeps the families already read so that a
// later form meets an earlier one's images. A test then finds a family with find_imf and an image
// with get_img, or turns the family into text with written. Checks on mono bits or repacked pixels
// first call the make_raw functions, which build those data from the clauses.
class ImfFormTest : public pelko_test::EngineTest {};

// Each form alone on a fresh engine: the reports it makes (every expected
// text must be among them; none when no text is given).
TEST_F(ImfFormTest, ClauseReports)
{
    // The subimage rows show two separate limits. A count of 257 is refused even at 4x4. A large
    // image is also held to a total of pixels: 1024x1024 times 16 is 16,777,216 and passes, while
    // 17 is refused. The connection flag stands for 64 subimages, so 512x512 gives the same
    // 16,777,216 and passes, and 1024x1024 goes over.
    struct row {
        const char *form;
        const char *report;
    } rows[] = {
        {"(imf \"a\" junk)", "syntax error in `junk' - bogus clause"},
        {"(imf \"a\" (notes \"x\"))", nullptr},
        {"(imf \"a\" (notes \"x\" \"y\"))", "extra junk after property value"},
        {"(imf \"a\" (foo 1))", "unknown image family property"},
        {"(imf \"a\" (1 2))", "not image or image family property"},
        {"(imf \"a\" ((4 4) (mono (bogus 1) \"00\")))",
         "unknown image subproperty in \"a\": (bogus 1)"},
        {"(imf \"a\" ((4 4) (zap 1)))", "unknown image property in \"a\""},
        {"(imf \"a\" ((4 4) (notes 1 2)))", "extra junk after image notes property"},
        {"(imf \"a\" ((8 2) (mask \"ff\" 5)))", "garbage in image data list"},
        {"(imf \"a\" ((8 2) (mask \"ff\")))", "garbage in image data list"},
        {"(imf 5)", "image family name must be a string"},
        {"(imf \"-a\")", "\"-a\" is not a valid image family name"},
        {"(imf \"a b\")", "\"a b\" is not a valid image family name"},
        {"(imf \"a\" ((0 4)))", "image size out of range"},
        {"(imf \"a\" ((4 1025)))", "image size out of range"},
        {"(imf \"a\" ((four 4)))", "image size out of range"},
        {"(imf \"a\" ((4 4) (color (actual 0 4) \"00\")))", "image size out of range"},
        {"(imf \"a\" ((4 4) (color (pixel-size 3) \"00\")))", "bad pixel-size"},
        {"(imf \"a\" ((4 4) (color (pixel-size 8) \"00\")))", nullptr},
        {"(imf \"a\" ((4 4) (x 257)))", "too many subimages"},
        {"(imf \"a\" ((1024 1024) (x 17)))", "too many subimages"},
        {"(imf \"a\" ((1024 1024) (x 16)))", nullptr},
        {"(imf \"a\" ((1024 1024 connection)))", "too many subimages"},
        {"(imf \"a\" ((512 512 connection)))", nullptr},
        {"(imf \"a\" ((4 4) (color (palette (2 purple)) \"00\")))", nullptr},
    };
    for (const row &r : rows) {
        std::string reports = read_forms(r.form);
        if (r.report == nullptr) {
            EXPECT_EQ(reports, "") << r.form;
        } else {
            // Only a part of the text is looked for, because a report may also carry the place or
            // the clause, and other reports may stand beside it.
            EXPECT_NE(reports.find(r.report), std::string::npos) << r.form << "\n" << reports;
        }
    }
    // A refused clause leaves the rest of the form read.
    read_forms("(imf \"a\" ((0 4)) ((4 4) (x 257) (embed \"e\")) ((2 2) (mono \"c0/40\")))");
    a_image_family *imf = find_imf("a");
    ASSERT_NE(imf, nullptr);
    // The size 0 by 4 makes no image, while the 4x4 image survives its refused (x 257) and still
    // takes the embed clause after it, which leaves 4x4 and 2x2. The count is checked before
    // get_img is called, since get_img makes an image for a size it does not find.
    EXPECT_EQ(imf->image_count, 2);
    EXPECT_EQ(get_img(imf, 4, 4)->subimage_count, 0);
    EXPECT_STREQ(get_img(imf, 4, 4)->embed_name, "e");
}

// A second form for the same image: what changes is reported, what stays
// the same is not.
TEST_F(ImfFormTest, SecondFormsReportChanges)
{
    // Holds every property that the second forms below alter. Those forms repeat (x 2) because a
    // form without an x clause sets the count to 0, as the last row shows, and would then report
    // that change as well.
    const char *base = "(imf \"a\" ((4 4) (mono \"f0\") (embed \"e\") (embed-at 1 2) "
                       "(embed-size 3 4) (x 2)))\n";
    // The mask row expects silence: giving data that the image did not have yet is no change,
    // whereas other mono data in place of "f0" is.
    struct row {
        const char *second;
        const char *report;
    } rows[] = {
        {"(imf \"a\" ((4 4) (mono \"f0\") (x 2)))", nullptr},
        {"(imf \"a\" ((4 4) (mono \"0f\") (x 2)))", "Changing mono data in 4x4 image of \"a\""},
        {"(imf \"a\" ((4 4) (mask \"0f/0f/0f/0f\") (x 2)))", nullptr},
        {"(imf \"a\" ((4 4) (embed \"f\") (x 2)))",
         "Changing embed name from \"e\" to \"f\" in 4x4 image of \"a\""},
        {"(imf \"a\" ((4 4) (embed-at 1 3) (x 2)))",
         "Changing embed x,y from 1,2 to 1,3 in 4x4 image of \"a\""},
        {"(imf \"a\" ((4 4) (embed-size 5 4) (x 2)))",
         "Changing embed w,h from 3,4 to 5,4 in 4x4 image of \"a\""},
        {"(imf \"a\" ((4 4) (x 3)))", "Going from 2 to 3 subimages in 4x4 image of \"a\""},
        {"(imf \"a\" ((4 4)))", "Going from 2 to 0 subimages in 4x4 image of \"a\""},
    };
    for (const row &r : rows) {
        // Read afresh for each row, so that what one second form changed is not the starting point
        // of the next.
        read_forms(base);
        std::string reports = read_forms(r.second, false);
        if (r.report == nullptr) {
            EXPECT_EQ(reports, "") << r.second;
        } else {
            EXPECT_NE(reports.find(r.report), std::string::npos) << r.second << "\n" << reports;
        }
    }
    // Both forms stand in one text here, so the second meets the first's image without the false
    // argument. The numbers after the count in (x 3 5 0) are the subimage offsets.
    read_forms(std::string(base) + "(imf \"a\" ((4 4) (color \"00\") (x 3 5 0)))");
    a_image *img = get_img(find_imf("a"), 4, 4);
    EXPECT_EQ(img->subimage_count, 3);
    EXPECT_EQ(img->subimage_dx, 5);
    EXPECT_EQ(img->subimage_dy, 0);
    ASSERT_NE(img->subimages, nullptr);
    // Index 2 is the last of the three subimages, so the array has grown with the count from 2 to
    // 3; the subimage is as wide as its image.
    EXPECT_EQ(img->subimages[2]->width, 4);
}

TEST_F(ImfFormTest, SizesFlagsAndSubimageCounts)
{
    // The flags set the count whatever the x clause says: border gives 16 and connection 64
    // although both ask for 4, and transition gives 16 with no x clause. Only the third element of
    // a size list is taken as a flag, so the first 24x24 clause sets tile alone, and terrain comes
    // from the second form, which leaves tile set. A 1x1 colour image is marked as a tile without
    // being told.
    read_forms("(imf \"a\" ((32 32 border) (x 4)) ((16 16 connection) (x 4)) "
               "((8 8 transition)) ((24 24 tile terrain)) ((4 4) (x 3)) ((1 1) red))\n"
               "(imf \"a\" ((24 24 terrain)))");
    a_image_family *imf = find_imf("a");
    ASSERT_NE(imf, nullptr);
    struct row {
        int w, h, count, tile, terrain, border, connection, transition;
    } rows[] = {
        {32, 32, 16, 0, 0, 1, 0, 0}, {16, 16, 64, 0, 0, 0, 1, 0}, {8, 8, 16, 0, 0, 0, 0, 1},
        {24, 24, 0, 1, 1, 0, 0, 0},  {4, 4, 3, 0, 0, 0, 0, 0},    {1, 1, 0, 1, 0, 0, 0, 0},
    };
    for (const row &r : rows) {
        a_image *img = get_img(imf, r.w, r.h);
        EXPECT_EQ(img->subimage_count, r.count) << r.w;
        EXPECT_EQ(img->tile, r.tile) << r.w;
        EXPECT_EQ(img->terrain, r.terrain) << r.w;
        EXPECT_EQ(img->border, r.border) << r.w;
        EXPECT_EQ(img->connection, r.connection) << r.w;
        EXPECT_EQ(img->transition, r.transition) << r.w;
    }
    // Seven clauses make six images, because the two for 24x24 share one. Checked after the loop,
    // the count also shows that get_img found each size and had to make none.
    EXPECT_EQ(imf->image_count, 6);
    // Images ordered by width, then height.
    int last = 0;
    for (a_image *img = imf->images; img != nullptr; img = img->next) {
        // Each width occurs once in these forms, so this shows the order by width and says nothing
        // of how equal widths are ordered by height.
        EXPECT_GE(img->width, last);
        last = img->width;
    }
}

// Hex data: '/' between bytes, strings split anywhere between bytes,
// uppercase as lowercase, anything else as 0; short data leave zeros.
TEST_F(ImfFormTest, HexDecoding)
{
    // An 8x4 mono image has one byte a row, so four bytes in all. In "zz1g" the two z digits give
    // 0 and the g gives a low digit of 0, hence 0x10. A lone digit at the end of a string is the
    // high half of its byte, so "f" then "0f" gives f0 and 0f, not ff. Of seven bytes given, the
    // last three are dropped.
    struct row {
        const char *data;
        std::vector<int> bytes;
    } rows[] = {
        {"\"ff0f\"", {0xff, 0x0f, 0, 0}},
        {"\"ff/0f\"", {0xff, 0x0f, 0, 0}},
        {"\"ff\" \"/0f\" \"\" \"a5\"", {0xff, 0x0f, 0xa5, 0}},
        {"\"FFa0\"", {0xff, 0xa0, 0, 0}},
        {"\"zz1g\"", {0, 0x10, 0, 0}},
        {"\"f\" \"0f\"", {0xf0, 0x0f, 0, 0}},
        {"\"01020304050607\"", {1, 2, 3, 4}},
    };
    for (const row &r : rows) {
        std::string form = std::string("(imf \"a\" ((8 4) (mono ") + r.data + ")))";
        read_forms(form);
        a_image *img = get_img(find_imf("a"), 8, 4);
        make_raw_mono_data(img, 0);
        ASSERT_NE(img->mono_bits, nullptr);
        std::vector<int> got(img->mono_bits, img->mono_bits + 4);
        EXPECT_EQ(got, r.bytes) << r.data;
    }
    read_forms("(imf \"a\" ((8 4) (mono \"ff\" 5 \"ff\")))");
    a_image *img = get_img(find_imf("a"), 8, 4);
    // Reports made while reading are thrown away, so the one looked for below must come from the
    // decoding itself.
    headless::clear();
    make_raw_mono_data(img, 0);
    EXPECT_NE(modtest::joined_reports().find("Non-string in image data list"),
              std::string::npos);
    // Decoding ends at the 5: the "ff" after it does not reach the second byte, which stays 0.
    EXPECT_EQ(img->mono_bits[1], 0);
}

// The box of the mask's set bits: width and height are differences, and
// the fill bits of a row's last byte count.
TEST_F(ImfFormTest, BoundingBoxes)
{
    // The byte 3c sets columns 2 to 5, so x is 2 and the width is 5 - 2 = 3, and a single row
    // gives a height of 0. The 5-wide image reaches column 7 because its whole byte counts. A mask
    // with no bit set gives the full size, 8 and 2, not differences. With no mask, a 12-wide row
    // fills two bytes, so the width is 15, and mono data make no difference to that.
    struct row {
        const char *image;
        int x, y, w, h;
    } rows[] = {
        {"((8 3) (mask \"00/3c/00\"))", 2, 1, 3, 0},
        {"((8 3) (mask \"80/00/01\"))", 0, 0, 7, 2},
        {"((5 2) (mask \"ff/00\"))", 0, 0, 7, 0},
        {"((8 2) (mask \"00/00\"))", 0, 0, 8, 2},
        {"((12 2))", 0, 0, 15, 1},
        {"((12 2) (mono \"0000/0000\"))", 0, 0, 15, 1},
    };
    for (const row &r : rows) {
        read_forms(std::string("(imf \"a\" ") + r.image + ")");
        // The box is already set when the form has been read; no make_raw call is needed first.
        a_image *img = find_imf("a")->images;
        EXPECT_EQ(img->bbox_x, r.x) << r.image;
        EXPECT_EQ(img->bbox_y, r.y) << r.image;
        EXPECT_EQ(img->bbox_w, r.w) << r.image;
        EXPECT_EQ(img->bbox_h, r.h) << r.image;
    }
}

TEST_F(ImfFormTest, PaletteEntries)
{
    // Each component is scaled by itself: 255 or less is multiplied by 256, so 128 becomes 32768,
    // and larger values are kept. Hence 256 stays 256, and 1 becomes 256 too. Values are held to
    // the range 0 to 65535, as -3 and 70000 show.
    struct row {
        const char *entry;
        int index, r, g, b;
        const char *report;
    } rows[] = {
        {"(0 white)", 0, 65535, 65535, 65535, nullptr},
        {"(1 \"red\")", 1, 65535, 0, 0, nullptr},
        {"(2 green)", 2, 0, 65535, 0, nullptr},
        {"(3 blue)", 3, 0, 0, 65535, nullptr},
        {"(4 black)", 4, 0, 0, 0, nullptr},
        {"(2 purple)", 2, 32768, 32768, 32768,
         "No color named \"purple\" found, substituting gray"},
        {"(5 255 128 0)", 5, 65280, 32768, 0, nullptr},
        {"(6 256 1000 65535)", 6, 256, 1000, 65535, nullptr},
        {"(7 -3 70000 1)", 7, 0, 65535, 256, nullptr},
        {"(8 (1))", 8, 9, 9, 9, "palette color info is not a name or set of numbers, ignoring"},
    };
    for (const row &r : rows) {
        modtest::init_engine("");
        headless::clear();
        // The 9s mark what the parser left alone: for "(8 (1))" it stores the index but keeps its
        // hands off the colours.
        int index = -1, red = 9, green = 9, blue = 9;
        parse_lisp_palette_entry(modtest::parse(r.entry), &index, &red, &green, &blue);
        EXPECT_EQ(index, r.index) << r.entry;
        EXPECT_EQ(red, r.r) << r.entry;
        EXPECT_EQ(green, r.g) << r.entry;
        EXPECT_EQ(blue, r.b) << r.entry;
        std::string reports = modtest::joined_reports();
        if (r.report == nullptr) {
            EXPECT_EQ(reports, "") << r.entry;
        } else {
            EXPECT_NE(reports.find(r.report), std::string::npos) << r.entry << reports;
        }
    }
    // A component counts as full from 65280, which is 255 * 256, and as zero up to 254. So 65279
    // is no longer red, and 255 is neither zero nor full and matches no name.
    EXPECT_STREQ(find_color_name(65280, 0, 254), "red");
    EXPECT_EQ(find_color_name(65279, 0, 0), nullptr);
    EXPECT_EQ(find_color_name(0, 255, 0), nullptr);
    EXPECT_STREQ(find_color_name(65535, 65535, 65535), "white");
}

// Each form written exactly so, and the text read back writes the same.
TEST_F(ImfFormTest, WriterText)
{
    // Short data are written out in full: the 40x8 image has 5 bytes a row, so its five given
    // bytes become 40. A string is broken after 32 bytes even inside a row, here two bytes into
    // the seventh. A palette of two entries stays on one line, and one of three takes a line for
    // each. An image with a size and nothing else writes no text.
    struct row {
        const char *form;
        const char *text;
    } rows[] = {
        {"(imf \"dot\" ((1 1) red))", "(imf \"dot\" ((1 1) red))\n"},
        {"(imf \"dot\" ((1 1) 255 128 0))", "(imf \"dot\" ((1 1) 255 128 0))\n"},
        {"(imf \"dot\" ((1 1) 0 0 0))", "(imf \"dot\" ((1 1) black))\n"},
        {"(imf \"dot\" ((1 1) \"dark red\"))", "(imf \"dot\" ((1 1) |dark red|))\n"},
        {"(imf \"m\" ((40 2) (mono \"ff00ff00ff/0102030405\")))",
         "(imf \"m\" ((40 2)\n  (mono\n   \"ff00ff00ff/0102030405\")))\n"},
        {"(imf \"m\" ((40 8) (mono \"ffffffffff\")))",
         "(imf \"m\" ((40 8)\n  (mono\n   \"ffffffffff/0000000000/0000000000/0000000000/0000000000/"
         "0000000000/0000\"\n   \"000000/0000000000\")))\n"},
        {"(imf \"c\" ((4 2) (color (pixel-size 2) (palette (0 white) (1 black)) \"1b/e4\")))",
         "(imf \"c\" ((4 2)\n  (color (pixel-size 2) (palette (0 white) (1 black))\n   "
         "\"1b/e4\")))\n"},
        {"(imf \"c\" ((4 2) (color (pixel-size 2) (palette (0 white) (1 black) (2 1 2 3)) "
         "\"1b/e4\")))",
         "(imf \"c\" ((4 2)\n  (color (pixel-size 2)\n   (palette\n    (0 white)\n    (1 black)"
         "\n    (2 256 512 768))\n   \"1b/e4\")))\n"},
        {"(imf \"c\" ((4 4) (color (actual 2 3) (pixel-size 4) \"12/34/56\")))",
         "(imf \"c\" ((4 4)\n  (color (actual 2 3) (pixel-size 4)\n   \"12/34/56\")))\n"},
        {"(imf \"f\" ((16 16 border) (file \"sheet.gif\" std 1 2)))",
         "(imf \"f\" ((16 16 border) (x 16) (file  \"sheet.gif\" std 1 2)))\n"},
        {"(imf \"f\" ((8 8) (x 3 9 0) (file \"a.gif\")))",
         "(imf \"f\" ((8 8) (x 3 9 0) (file  \"a.gif\")))\n"},
        {"(imf \"n\" (notes \"family\") ((2 2) (notes (a b)) (mono \"40/80\")))",
         "(imf \"n\"\n  (notes \"family\"))\n(imf \"n\" ((2 2)\n  (notes (a b))\n \n  "
         "(mono \"40/80\")))\n"},
        {"(imf \"e\" ((8 8) (embed \"flag\") (embed-at 3 4) (embed-size 5 6) (mask \"ff\")))",
         "(imf \"e\" ((8 8) (embed \"flag\") (embed-at 3 4) (embed-size 5 6)\n  "
         "(mask \"ff/00/00/00/00/00/00/00\")))\n"},
        {"(imf \"q\" ((8 8) (embed \"a\\\"b\") (file \"x (y) z.gif\" 0 1)))",
         "(imf \"q\" ((8 8) (embed \"a\\\"b\") (file  \"x (y) z.gif\" 0 1)))\n"},
        {"(imf \"q\" ((8 8) (embed |a b|) (mono \"ff\")))",
         "(imf \"q\" ((8 8) (embed \"a b\")\n  (mono \"ff/00/00/00/00/00/00/00\")))\n"},
        {"(imf \"s\" ((8 8)))", ""},
    };
    for (const row &r : rows) {
        read_forms(r.form);
        // The rows name their families differently, so the family is taken as the first in the
        // table; each row reads only one.
        a_image_family *imf = images[0];
        std::string first = written(imf);
        EXPECT_EQ(first, r.text) << r.form;
        // Copied because the next read_forms starts from nothing, after which imf must not be
        // used.
        std::string name = imf->name;
        read_forms(first);
        // Empty text makes no family when read back, so there would be nothing to write again.
        if (*r.text != '\0') {
            EXPECT_EQ(written(name.c_str()), first) << r.form;
        }
    }
    // The same data as colour and as mono: only the mono is written.
    read_forms("(imf \"k\" ((8 1) (color (pixel-size 1) (palette (0 white) (1 black)) \"a5\")"
               " (mono \"a5\")))");
    EXPECT_EQ(written("k"), "(imf \"k\" ((8 1)\n  (mono \"a5\")))\n");
}

// What a front end did to an image: a colour table made from the palette,
// pixels repacked for a colour key.  The writer gives the pixel size the
// data were read at, and a 1x1 colour from its table.
TEST_F(ImfFormTest, WriterAfterFrontEndData)
{
    read_forms("(imf \"k\" ((1 1) 255 128 0) ((8 1) (color (pixel-size 1) (palette (0 red) "
               "(1 blue)) \"a5\") (mask \"f0\")))");
    a_image_family *imf = find_imf("k");
    // From here the 1x1 image has its colour in a table of 16-bit values, which is why it is
    // written as 65280 32768 0 instead of the 255 128 0 it was read from.
    for (a_image *img = imf->images; img != nullptr; img = img->next)
        make_raw_palette(img);
    a_image *img = get_img(imf, 8, 1);
    // Pixels and mask must both be made before blacken_masked_area, which works on the pixels that
    // the mask leaves out.
    make_raw_color_data(imf, img);
    make_raw_mask_data(img, 0);
    blacken_masked_area(imf, img, 0, 65535, 0);
    // Red and blue fill the two values of a 1-bit pixel, so green as a third colour needs 2 bits.
    // This makes sure the repacking took place; otherwise the texts below would prove nothing.
    ASSERT_EQ(img->pixel_size, 2);
    EXPECT_EQ(written(imf), "(imf \"k\" ((1 1) 65280 32768 0))\n"
                            "(imf \"k\" ((8 1)\n  (color (pixel-size 1) (palette (0 red) (1 blue))"
                            "\n   \"a5\")\n  (mask \"f0\")))\n");
    // Without the clause the bytes come from the pixels, at the size read.
    img->color = lispnil;
    std::string text = written(imf);
    // The mask f0 keeps the first four pixels of a5 and the other four were blackened, so the byte
    // written from the pixels is a0.
    EXPECT_NE(text.find("(color (pixel-size 1) (palette (0 red) (1 blue))\n   \"a0\")"),
              std::string::npos)
        << text;
}

// Flags that two forms gave come back as the size list's third element
// only; every form read again keeps what it read.
TEST_F(ImfFormTest, FlagsOfTwoFormsComeBackAsOne)
{
    read_forms("(imf \"t\" ((32 32 tile) (mono \"ff\")))\n(imf \"t\" ((32 32 terrain)))");
    std::string once = written("t");
    EXPECT_NE(once.find("((32 32 tile terrain)"), std::string::npos) << once;
    read_forms(once);
    a_image *img = get_img(find_imf("t"), 32, 32);
    EXPECT_EQ(img->tile, 1);
    EXPECT_EQ(img->terrain, 0);
    // Sameness is asked only from the second text on: the first named both flags, and reading it
    // back dropped terrain.
    std::string twice = written("t");
    read_forms(twice);
    EXPECT_EQ(written("t"), twice);
}

// A 1x1 image made by the front end's table and the writer's choice
// between colour and mono data.
TEST_F(ImfFormTest, ColorIsMonoCopy)
{
    // A lone palette entry passes when its index is 0, be it white or black, but black alone at 1
    // does not, nor does the pair reversed. The data a4 differ from a5 in the last pixel only, and
    // that is enough. Empty colour data, or a 7 after equal data, do not count as a difference.
    struct row {
        const char *color;
        int expected;
    } rows[] = {
        {"(color (pixel-size 1) (palette (0 white) (1 black)) \"a5\")", 1},
        {"(color (pixel-size 1) (palette (0 white)) \"a5\")", 1},
        {"(color (pixel-size 1) (palette (0 black)) \"a5\")", 1},
        {"(color (pixel-size 1) (palette (1 black)) \"a5\")", 0},
        {"(color (pixel-size 1) (palette (0 black) (1 white)) \"a5\")", 0},
        {"(color (pixel-size 1) (palette (0 white) (1 black) (2 red)) \"a5\")", 0},
        {"(color (pixel-size 2) (palette (0 white) (1 black)) \"a5\")", 0},
        {"(color (pixel-size 1) (palette (0 white) (1 black)) \"a4\")", 0},
        {"(color (pixel-size 1) (palette (0 white) (1 black)) \"\")", 1},
        {"(color (pixel-size 1) (palette (0 white) (1 black)) \"a5\" 7)", 1},
    };
    for (const row &r : rows) {
        read_forms(std::string("(imf \"k\" ((8 1) (mono \"a5\") ") + r.color + "))");
        a_image *img = find_imf("k")->images;
        EXPECT_EQ(color_is_mono_copy(img), r.expected) << r.color;
    }
    // From decoded data: missing mono bits count as different.
    read_forms("(imf \"k\" ((8 1) (color (pixel-size 1) (palette (0 white) (1 black)) \"a5\")))");
    EXPECT_EQ(color_is_mono_copy(find_imf("k")->images), 0);
    a_image *img = find_imf("k")->images;
    make_raw_palette(img);
    // One byte holds the whole 8x1 image. Setting it by hand gives the image mono bits without a
    // mono clause, so the answer turns from 0 to 1 on the bits alone.
    img->mono_bits = static_cast<uint8_t *>(image_data_alloc(1));
    img->mono_bits[0] = 0xa5;
    EXPECT_EQ(color_is_mono_copy(img), 1);
}

}  // namespace
