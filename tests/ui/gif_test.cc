// The GIF reader on pictures made with the GIF writer: what decodes, what
// fails and with which words, the key of transparent colours and where
// the files are looked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/init.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "tests/support/tempdir.h"
#include "tests/ui/gif_support.h"

namespace {

using giftest::decode;
using giftest::decoded;
using giftest::one_picture;
using giftest::picture;
using namespace gifwrite;

// Builds GIF bytes in memory with the writer, decodes them, and compares size, pixels, colour
// table, transparent key and reports with what went in. The writer's image is the reference: its
// pixels stay in plain row order, so a decode can be compared with them directly. Faulty files
// come from cutting or patching good bytes, or from raw image data in place of the writer's own
// coding. Each decode clears the report log first, so its result carries just its own messages.
// The lookup test alone goes through real files and the image registry.
class GifTest : public pelko_test::EngineTest {};

// Matches a part of a report, so expected texts may leave out whatever else the reader puts around
// them.
bool reported(const decoded &d, const std::string &text)
{
    for (const std::string &r : d.reports)
        if (r.find(text) != std::string::npos)
            return true;
    return false;
}

// Joins the reports one per line for failure messages; no check depends on its form.
std::string all_reports(const decoded &d)
{
    std::string out;
    for (const std::string &r : d.reports)
        out += r + "\n";
    return out;
}

// Pictures of many shapes decode to exactly the pixels and colours written.
TEST_F(GifTest, WrittenPicturesDecodeToTheirPixels)
{
    // One picture shape and one way of writing it. The interlaced heights matter because GIF sends
    // rows in four passes, starting at rows 0, 4, 2 and 1: with 1 row just the first pass has
    // anything, and with 3 rows the second pass is empty. Width 300 does not fit in one byte, so
    // both bytes of the size field count.
    struct row {
        const char *what;
        int w, h, colors;
        bool interlaced, local, old_version;
        lzw_options lzw;
        int seed;
    };
    lzw_options no_clear;
    no_clear.clear_when_full = false;
    lzw_options tiny_blocks;
    tiny_blocks.block_size = 1;
    lzw_options wide_codes;
    // Codes start at 9 bits although the pixels are only 0 and 1, so the reader must take the code
    // size from the data and not from the size of the colour table.
    wide_codes.min_code_size = 8;
    lzw_options no_first_clear;
    no_first_clear.clear_first = false;
    const row rows[] = {
        {"87a, global table", 24, 6, 4, false, false, true, {}, 0},
        {"89a, local table", 17, 9, 16, false, true, false, {}, 0},
        {"interlaced 16 rows", 5, 16, 8, true, false, false, {}, 3},
        {"interlaced 1 row", 7, 1, 4, true, false, false, {}, 4},
        {"interlaced 3 rows", 4, 3, 4, true, false, false, {}, 5},
        {"interlaced 7 rows", 3, 7, 4, true, true, false, {}, 6},
        {"interlaced 9 rows", 3, 9, 4, true, false, false, {}, 7},
        {"one pixel", 1, 1, 2, false, false, false, {}, 0},
        {"over 255 wide", 300, 2, 2, false, false, false, {}, 8},
        {"table full, cleared", 96, 96, 256, false, false, false, {}, 9},
        {"table full, not cleared", 96, 96, 256, false, false, false, no_clear, 10},
        {"one-byte sub-blocks", 20, 20, 16, false, false, false, tiny_blocks, 11},
        {"8-bit codes for 2 colours", 10, 10, 2, false, false, false, wide_codes, 12},
        {"no clear code first", 12, 5, 4, false, false, false, no_first_clear, 0},
    };
    // The row's name is streamed into each check, since a failure inside the loop would not
    // otherwise tell which picture it was.
    for (const row &r : rows) {
        image img = picture(r.w, r.h, r.colors, r.seed);
        img.interlaced = r.interlaced;
        img.lzw = r.lzw;
        gif g;
        if (r.old_version)
            g.version = "87a";
        std::vector<rgb> table = gray_table(r.colors);
        // Turns red round and leaves blue alone. A byte v never equals 255 - v, so entries that
        // were gray now differ in red and blue, and a reader that swapped the two would be caught.
        for (rgb &c : table)
            c.r = (uint8_t)(255 - c.r);
        if (r.local)
            img.local_table = table;
        else
            g.global_table = table;
        g.add(img);
        decoded d = decode(write(g));
        ASSERT_TRUE(d.ok) << r.what << "\n" << all_reports(d);
        EXPECT_EQ(d.reports.size(), 0u) << r.what << "\n" << all_reports(d);
        EXPECT_EQ(d.width, r.w) << r.what;
        EXPECT_EQ(d.height, r.h) << r.what;
        EXPECT_EQ(d.pixels, img.pixels) << r.what;
        // A GIF colour table holds a power of two entries, so the decoded one has the smallest
        // such count that fits, with three values for each entry. For 16 colours the loop goes 2,
        // 4, 8, 16 and 48 values are expected.
        size_t entries = 2;
        while (entries < table.size())
            entries *= 2;
        ASSERT_EQ(d.table.size(), 3 * entries) << r.what;
        for (size_t i = 0; i < table.size(); ++i) {
            // The reader widens each 8-bit colour by 256, so 255 comes back as 65280.
            EXPECT_EQ(d.table[3 * i], table[i].r * 256) << r.what << " entry " << i;
            EXPECT_EQ(d.table[3 * i + 2], table[i].b * 256) << r.what << " entry " << i;
        }
    }
}

// The first of several images is the picture; the blocks between do not
// change it; a graphic control extension makes no difference at all.
TEST_F(GifTest, SeveralImagesAndExtensions)
{
    // The second image differs in size, pixels and colour table, so a reader that let it replace
    // or touch the first would fail the comparisons below.
    image first = picture(8, 4, 4, 1), second = picture(5, 5, 16, 2);
    second.local_table = gray_table(16);
    gif g;
    g.global_table = gray_table(4);
    extension control;
    // The explicit length keeps the zero bytes in the block; built from the bare literal, the
    // string would end after its first byte.
    control.blocks = {std::string("\x05\x00\x00\x02", 4), "extra"};
    g.add(control).add(first).add(second);
    decoded with_control = decode(write(g));
    gif plain;
    plain.global_table = gray_table(4);
    plain.add(first).add(second);
    decoded without = decode(write(plain));
    ASSERT_TRUE(with_control.ok) << all_reports(with_control);
    ASSERT_TRUE(without.ok);
    EXPECT_EQ(with_control.pixels, first.pixels);
    EXPECT_EQ(with_control.pixels, without.pixels);
    EXPECT_EQ(with_control.table, without.table);
    EXPECT_EQ(with_control.transparent, without.transparent);
    EXPECT_TRUE(with_control.reports.empty()) << all_reports(with_control);

    struct ext_row {
        uint8_t label;
        const char *report;  // null: none
    } ext_rows[] = {
        {0xF9, nullptr},
        {0xFE, nullptr},
        {0x01, "got a 'Plain Text Extension' extension"},
        {0xFF, "got a 'Application Extension' extension"},
        {0x33, "got a 'UNKNOWN (0x33)' extension"},
    };
    for (const ext_row &r : ext_rows) {
        gif e;
        e.global_table = gray_table(4);
        extension ext;
        ext.label = r.label;
        ext.blocks = {"abcd", "efghij", "k"};
        // The same extension stands before and after the picture, so the reader has to get through
        // its three sub-blocks in both places.
        e.add(ext).add(first).add(ext);
        decoded d = decode(write(e));
        ASSERT_TRUE(d.ok) << (int)r.label;
        EXPECT_EQ(d.pixels, first.pixels);
        if (r.report == nullptr) {
            EXPECT_TRUE(d.reports.empty()) << all_reports(d);
        } else {
            // Two reports, one for each copy. The second shows that reading goes on past the
            // picture that was already decoded.
            EXPECT_EQ(d.reports.size(), 2u) << all_reports(d);
            EXPECT_TRUE(reported(d, r.report)) << all_reports(d);
        }
    }
}

TEST_F(GifTest, BogusBytesAndTheAspectRatio)
{
    image img = picture(6, 3, 4);
    gif g;
    g.global_table = gray_table(4);
    // One stray byte comes before the picture and one after it. The zero byte needs its length
    // given, as a literal alone would make an empty string.
    g.add_bytes("x").add(img).add_bytes(std::string("\0", 1));
    decoded d = decode(write(g));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels, img.pixels);
    EXPECT_TRUE(reported(d, "bogus character 0x78, ignoring"));
    EXPECT_TRUE(reported(d, "bogus character 0x00, ignoring"));

    // GIF stores the pixel aspect ratio as (value + 15) / 64, with 0 for none given. 49 gives 64 /
    // 64 = 1, square and silent; 17 gives 32 / 64 = 0.5, so x must be scaled by 2; 113 gives 128 /
    // 64 = 2, so y must be.
    struct aspect_row {
        int aspect;
        const char *report;
    } rows[] = {
        {0, nullptr},
        {49, nullptr},
        {17, "warning - non-square pixels; to fix do a 'pnmscale -xscale 2'"},
        {113, "warning - non-square pixels; to fix do a 'pnmscale -yscale 2'"},
    };
    for (const aspect_row &r : rows) {
        gif a;
        a.global_table = gray_table(4);
        a.aspect = r.aspect;
        a.add(img);
        decoded da = decode(write(a));
        ASSERT_TRUE(da.ok) << r.aspect;
        if (r.report == nullptr) {
            EXPECT_TRUE(da.reports.empty()) << r.aspect << all_reports(da);
        } else {
            EXPECT_TRUE(reported(da, r.report)) << r.aspect << all_reports(da);
        }
    }
}

// A file cut anywhere before its trailer is refused, with the words of the
// block where it ends, and nothing is read beyond the bytes there are.
TEST_F(GifTest, EveryTruncationFails)
{
    image img = picture(9, 7, 8, 3);
    gif g;
    g.global_table = gray_table(8);
    extension comment;
    comment.label = 0xFE;
    comment.blocks = {"hello"};
    g.add(comment).add(img);
    std::string whole = write(g);
    // The whole file must decode, or the refusals below would prove nothing about the cuts.
    ASSERT_TRUE(decode(whole).ok);
    // Offsets where each part ends: 6 bytes of signature and version, 7 more of screen descriptor,
    // then 8 colours of 3 bytes, which makes 37.
    const size_t header = 6, screen = 13, table = screen + 3 * 8;
    for (size_t n = 0; n < whole.size(); ++n) {
        decoded d = decode(whole.substr(0, n));
        ASSERT_FALSE(d.ok) << n;
        // Lengths 0 to 5 end in the signature, 6 to 12 in the screen descriptor and 13 to 36 in
        // the colour table. From 37 on the words depend on the block that is cut, so any report
        // will do.
        const char *expected = n < header   ? "error reading magic number"
                               : n < screen ? "failed to read screen descriptor"
                               : n < table  ? "bad colormap"
                                            : nullptr;
        if (expected != nullptr)
            EXPECT_TRUE(reported(d, expected)) << n << "\n" << all_reports(d);
        else
            EXPECT_FALSE(d.reports.empty()) << n;
    }
    // Cut right after the image descriptor and after the image's data.
    size_t descriptor = whole.find(',', table + 9);
    // The search began 9 bytes after the table because the comment takes that many: introducer,
    // label, length, five letters and terminator. This keeps a comma byte in the colour table from
    // being taken for the image separator.
    ASSERT_NE(descriptor, std::string::npos);
    // Five bytes hold the separator, left and top; width and height are gone.
    EXPECT_TRUE(reported(decode(whole.substr(0, descriptor + 5)),
                         "couldn't read left/top/width/height"));
    // Drops only the trailer. The picture itself is complete, yet the file is refused because the
    // reader still looks for the next block.
    EXPECT_TRUE(reported(decode(whole.substr(0, whole.size() - 1)),
                         "EOF / read error on image data"));
    // Leaves the extension's introducer without the label that should follow it.
    EXPECT_TRUE(reported(decode(whole.substr(0, table + 1)),
                         "EOF / read error on extention function code"));
}

TEST_F(GifTest, HeadersRefused)
{
    image img = picture(4, 4, 4);
    std::string good = one_picture(img);
    // The first two rows swap the 6 signature bytes and keep the rest. The third keeps 13 header
    // bytes and 4 colours of 3 bytes, then closes the file at once with a trailer.
    struct row {
        std::string bytes;
        const char *report;
    } rows[] = {
        {"GIF88a" + good.substr(6), "bad version number, not '87a' or '89a'"},
        {"PNG89a" + good.substr(6), "not a GIF file"},
        {good.substr(0, 13 + 12) + ";", "only 0 image found in file"},
    };
    for (const row &r : rows) {
        decoded d = decode(r.bytes);
        EXPECT_FALSE(d.ok) << r.report;
        EXPECT_TRUE(reported(d, r.report)) << r.report << "\n" << all_reports(d);
    }
}

// The data's own faults: every case that ends a decode, and those that
// only warn.
TEST_F(GifTest, BrokenImageData)
{
    // Wraps data in an otherwise sound file. The raw data replaces all that follows the image
    // descriptor, so it must begin with the code size byte.
    auto with_data = [](int w, int h, const std::string &data) {
        gif g;
        g.global_table = gray_table(4);
        image img;
        img.width = w;
        img.height = h;
        img.raw = true;
        img.raw_data = data;
        g.add(img);
        return write(g);
    };
    // Puts the code size byte in front of the packed codes. At size 2, code 4 clears the table, 5
    // ends the data and 6 is the first free entry.
    auto coded = [](int size, const std::vector<int> &codes) {
        return std::string(1, (char)size) + sub_blocks(pack_codes(codes, size));
    };
    const std::string fine = coded(2, {4, 1, 2, 3, 5});
    // After clear and 1, only entry 6 can come next, so 7 is past the table, while 6 straight
    // after a clear has no earlier string to build on. A size of 2 x 1 wants two pixels, so the
    // codes 1, 2, 3, 3 bring two too many.
    struct row {
        const char *what;
        std::string bytes;
        bool ok;
        const char *report;
    } rows[] = {
        {"width 0", with_data(0, 4, fine), false, "bad image size 0x4"},
        {"height 4097", with_data(1, 4097, fine), false, "bad image size 1x4097"},
        {"code size 1", with_data(2, 2, coded(1, {2, 1, 0, 3})), false, "bad LZW code size 1"},
        {"code size 9", with_data(2, 2, std::string("\x09\x00", 2)), false,
         "bad LZW code size 9"},
        {"code size 12", with_data(2, 2, std::string("\x0c\x00", 2)), false,
         "bad LZW code size 12"},
        {"code past the table", with_data(2, 2, coded(2, {4, 1, 7, 5})), false, "bad LZW code"},
        {"first code an entry", with_data(2, 2, coded(2, {4, 6, 5})), false, "bad LZW code"},
        {"code just past the table", with_data(3, 1, coded(2, {4, 1, 6, 5})), true, nullptr},
        {"missing EOD", with_data(2, 1, "\x02" + sub_blocks(pack_codes({4, 1, 2, 5}, 2), 255,
                                                             false) +
                                            sub_blocks("zz")),
         true, "missing EOD in data stream (common occurence)"},
        {"too much data", with_data(2, 1, coded(2, {4, 1, 2, 3, 3, 5})), true,
         "too much input data, ignoring extra..."},
        {"data end early", with_data(2, 2, "\x02" + sub_blocks(pack_bits({{4, 3}, {1, 3}}))),
         true, nullptr},
    };
    for (const row &r : rows) {
        decoded d = decode(r.bytes);
        EXPECT_EQ(d.ok, r.ok) << r.what << "\n" << all_reports(d);
        if (r.report != nullptr) {
            EXPECT_TRUE(reported(d, r.report)) << r.what << "\n" << all_reports(d);
        } else if (r.ok) {
            EXPECT_TRUE(d.reports.empty()) << r.what << "\n" << all_reports(d);
        }
    }
    // A code equal to the next free entry repeats the last string and its
    // own first value: 1, then 1 1.
    decoded kwk = decode(with_data(3, 1, coded(2, {4, 1, 6, 5})));
    EXPECT_EQ(kwk.pixels, (std::vector<uint8_t>{1, 1, 1}));
    // Pixels the data never reach stay 0.
    decoded early = decode(with_data(2, 2, coded(2, {4, 3, 5})));
    ASSERT_TRUE(early.ok);
    EXPECT_EQ(early.pixels, (std::vector<uint8_t>{3, 0, 0, 0}));
}

// Every pixel value stays below 2 to the power of the minimum code size,
// and a full table goes on at 12 bits without growing.
TEST_F(GifTest, FullTableWithoutClearGoesOnAtTwelveBits)
{
    // 8192 scattered values in 256 colours repeat few strings, so they need enough codes to fill
    // the table well before the end.
    image img = picture(128, 64, 256, 21);
    img.lzw.clear_when_full = false;
    decoded d = decode(one_picture(img));
    ASSERT_TRUE(d.ok) << all_reports(d);
    EXPECT_EQ(d.pixels, img.pixels);
    // Codes the same pixels again to prove the premise. With 258 codes taken at the start, 3838
    // entries are free and each code after the first adds one until they run out, so more than
    // 4096 codes means a full table.
    std::vector<int> codes = lzw_codes(img.pixels, 8, img.lzw);
    EXPECT_GT(codes.size(), 4096u);  // the table filled on the way
}

// The key of transparent colours: the first pixel's colour, then every
// second pixel's until the first comes again, 12 are listed or the pixels
// run out.
TEST_F(GifTest, TransparentKey)
{
    // Pixels 0, 2, 4 and so on are sampled across row ends. In the first row they give 5, 6, then
    // 5 again, which stops the key at {5, 6}; the 9s between are never looked at. In the ten wide
    // picture, 6 and 7 come from row two, and pixel 14 brings back 1.
    struct row {
        const char *what;
        int w, h;
        std::vector<uint8_t> start;  // the first pixels; the rest are 0
        std::vector<int> key;
    } rows[] = {
        {"A x B x A", 30, 2, {5, 9, 6, 9, 5, 7, 8}, {5, 6}},
        {"ends with the pixels", 3, 2, {1, 0, 2, 0, 3, 0}, {1, 2, 3}},
        {"ten wide goes on into row two",
         10, 2, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 1}, {1, 2, 3, 4, 5, 6, 7}},
        {"twelve at most",
         40, 1,
         {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0, 10, 0, 11, 0, 12, 0, 13, 0, 14},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"one pixel", 1, 1, {3}, {3}},
    };
    for (const row &r : rows) {
        image img;
        img.width = r.w;
        img.height = r.h;
        img.pixels.assign((size_t)r.w * r.h, 0);
        for (size_t i = 0; i < r.start.size(); ++i)
            img.pixels[i] = r.start[i];
        // Sixteen colours, because the rows use pixel values up to 14.
        decoded d = decode(one_picture(img, 16));
        ASSERT_TRUE(d.ok) << r.what;
        EXPECT_EQ(d.transparent, r.key) << r.what;
    }
}

// "../images/NAME" first, then each library directory in order; nothing
// found answers 0 without a word.
TEST_F(GifTest, WhereFilesAreLookedFor)
{
    pelko_test::ProcessSettingsKept kept;
    pelko_test::TempDir base;
    std::filesystem::create_directories(base.file("work"));
    std::filesystem::create_directories(base.file("images"));
    std::filesystem::create_directories(base.file("lib1"));
    std::filesystem::create_directories(base.file("lib2"));
    // The pixel value marks the directory a picture came from: 1 for images, 2 for lib1, 3 for
    // lib2, and 0 for the working directory, which no lookup should return.
    auto one_color = [](int value) {
        image img;
        img.width = 2;
        img.height = 1;
        img.pixels = {(uint8_t)value, (uint8_t)value};
        return one_picture(img);
    };
    base.write("images/pic.gif", one_color(1));
    base.write("lib1/pic.gif", one_color(2));
    base.write("lib2/pic.gif", one_color(3));
    base.write("lib2/only2.gif", one_color(3));
    base.write("work/pic.gif", one_color(0));
    // "../images" is relative to the working directory, so the test must stand in a sibling of
    // images for it to resolve.
    ASSERT_EQ(chdir(base.file("work").c_str()), 0);
    add_library_path(base.file("lib1").c_str());
    modtest::append_library(base.file("lib2"));
    // Gives the first pixel's value, or -1 when nothing was loaded, which no picture here can
    // contain.
    auto pixel_of = [](const char *name) {
        a_file_image *f = get_file_image(name);
        if (!get_gif(f))
            return -1;
        return (int)f->pixels[0];
    };
    EXPECT_EQ(pixel_of("pic.gif"), 1);
    std::filesystem::remove(base.file("images/pic.gif"));
    // The same name is asked for again after its file is gone, so the answer must come from a new
    // search and not from the picture read before.
    EXPECT_EQ(pixel_of("pic.gif"), 2);
    // lib1 has no such file, so the search has to go on to the second library.
    EXPECT_EQ(pixel_of("only2.gif"), 3);
    headless::clear();
    EXPECT_EQ(pixel_of("none.gif"), -1);
    EXPECT_TRUE(headless::reports().empty());
    // A name that is not a plain file name is never opened.
    EXPECT_EQ(pixel_of("../work/pic.gif"), -1);
    reset_engine();
}

}  // namespace
