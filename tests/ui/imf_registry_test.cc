// Image families: the registry, imf.dir and family files, image choice and
// derived images, emblems, colour keys, cut-outs from pictures and the
// memory budget of image data.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/frontend.h"
#include "core/limits.h"
#include "tests/support/engine.h"
#include "tests/support/heap.h"
#include "tests/support/tempdir.h"
#include "tests/ui/gif_support.h"
#include "tests/ui/imf_support.h"

namespace {

using imftest::read_forms;
using imftest::written;

// Runs the image family code in an engine started anew for each test, on an empty module and with
// the reports cleared. The tests fill the registry either by hand, through get_imf and get_img, or
// by parsing family text, then call a lookup, scaling or decoding function and compare list order,
// pixel values, counters and the collected reports. Registry and counters are global, so a test
// that needs several clean starts calls init_engine again inside its loop.
class ImfTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        modtest::init_engine("");
        headless::clear();
    }
    void TearDown() override { reset_engine(); }
};

std::string reports() { return modtest::joined_reports(); }

// Counts overlapping matches too, since the search resumes one character after the last hit: "aa"
// occurs twice in "aaa". Tests use it to prove that a warning came exactly once, which a plain
// find cannot show.
int count_of(const std::string &text, const std::string &part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST_F(ImfTest, RegistryNamesAndLimit)
{
    // The empty name passes the syntax check; it is a null name that get_imf refuses, below. The
    // last row holds two bytes above 127, so a letter outside ASCII is refused.
    struct row {
        const char *name;
        bool valid;
    } rows[] = {{"a-b", true}, {"a1", true}, {"", true},   {"-a", false},
                {"a b", false}, {"a_b", false}, {"\xc3\xa9", false}};
    for (const row &r : rows)
        EXPECT_EQ(valid_imf_name(r.name), r.valid ? 1 : 0) << r.name;
    EXPECT_EQ(get_imf("-a"), nullptr);
    EXPECT_NE(reports().find("\"-a\" is not a valid image family name"), std::string::npos);
    // Dropped so that the next search can match only what the null name reports.
    headless::clear();
    EXPECT_EQ(get_imf(nullptr), nullptr);
    EXPECT_NE(reports().find("can't get an unnamed image family"), std::string::npos);

    headless::clear();
    // Reaching the limit also proves that the two refused calls above took no slot: had they done
    // so, this loop would fail before its last name.
    for (int i = 0; i < max_image_families; ++i)
        ASSERT_NE(get_imf(("f" + std::to_string(i)).c_str()), nullptr) << i;
    // A full registry answers null without a report, so callers have to test the result
    // themselves.
    EXPECT_EQ(get_imf("one-more"), nullptr);
    EXPECT_EQ(reports(), "");
    // The refused name must not be left behind half registered.
    EXPECT_EQ(find_imf("one-more"), nullptr);
    a_image_family *f7 = find_imf("f7");
    // Looking up a known name still works when the registry is full, because nothing needs to be
    // added.
    EXPECT_EQ(get_imf("f7"), f7);
    EXPECT_EQ(numimages, max_image_families);
}

TEST_F(ImfTest, ImagesOrderedByWidthThenHeight)
{
    a_image_family *imf = get_imf("a");
    // Sizes are added out of order on purpose; three share the width 32, so the height has to
    // decide among them.
    a_image *wide = get_img(imf, 32, 8);
    get_img(imf, 16, 16);
    get_img(imf, 32, 4);
    get_img(imf, 8, 40);
    get_img(imf, 32, 16);
    std::vector<std::pair<int, int>> order;
    for (a_image *img = imf->images; img != nullptr; img = img->next)
        order.push_back({img->width, img->height});
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{
                         {8, 40}, {16, 16}, {32, 4}, {32, 8}, {32, 16}}));
    EXPECT_EQ(imf->image_count, 5);
    // Asking for a size that exists returns the same image and leaves the count at 5. Code that
    // holds an image pointer relies on this.
    EXPECT_EQ(get_img(imf, 32, 8), wide);
    EXPECT_EQ(imf->image_count, 5);
    // Defaults of a new image: embed_x is -1, for no embed position, and the bounding box and
    // actual size cover the whole image.
    EXPECT_EQ(wide->embed_x, -1);
    EXPECT_EQ(wide->bbox_w, 32);
    EXPECT_EQ(wide->actual_h, 8);
}

// The index: its header, ". .", each warning, Windows line ends.
TEST_F(ImfTest, ImfDirIndex)
{
    struct row {
        const char *what;
        std::string text;
        // Expected registry content in the order of the index lines. Lines read before an error
        // stay in force, while those after it are dropped, as "late" is in the "no blank" row.
        std::vector<std::string> families;  // name=file
        const char *report;                 // null: none
    } rows[] = {
        {"plain", "ImageFamilyName FileName\nsoldier units.imf\n. .\n", {"soldier=units.imf"},
         nullptr},
        {"CRLF", "ImageFamilyName FileName\r\nsoldier units.imf\r\nhills my hills.imf\r\n. .\r\n",
         {"soldier=units.imf", "hills=my hills.imf"}, nullptr},
        {"no end", "ImageFamilyName FileName\nsoldier units.imf\n", {"soldier=units.imf"},
         "Format error in imf dir near soldier, will only use part"},
        {"no blank", "ImageFamilyName FileName\nsoldier units.imf\nbroken\nlate x.imf\n. .\n",
         {"soldier=units.imf"}, "Format error in imf dir near soldier, will only use part"},
        {"nothing read", "ImageFamilyName FileName\n", {},
         "Format error in imf dir near ???, will only use part"},
        {"bad header", "ImageFamily FileName\nsoldier units.imf\n. .\n", {},
         "File not a valid imf dir, will close and ignore"},
        {"end first", ". .\nImageFamilyName FileName\nsoldier units.imf\n", {}, nullptr},
        {"end stops", "ImageFamilyName FileName\n. .\nsoldier units.imf\n", {}, nullptr},
        {"bad name", "ImageFamilyName FileName\n-x a.imf\nok b.imf\n. .\n", {"ok=b.imf"},
         "\"-x\" is not a valid image family name"},
        {"path", "ImageFamilyName FileName\nup ../a.imf\nhid .a.imf\nok b.imf\n. .\n",
         {"ok=b.imf"}, "Image family \"up\" names the file \"../a.imf\""},
    };
    for (const row &r : rows) {
        // Each row needs an empty registry, as numimages and images are compared as a whole.
        modtest::init_engine("");
        headless::clear();
        // A writable copy, because fmemopen takes a non-const buffer and the row is const. It must
        // outlive the stream.
        std::string text = r.text;
        FILE *fp = fmemopen(text.data(), text.size(), "r");
        ASSERT_NE(fp, nullptr);
        load_image_families(fp, 0, nullptr);
        fclose(fp);
        std::vector<std::string> got;
        // A family without a source file shows as "-", so it cannot pass for one with a file.
        for (int i = 0; i < numimages; ++i)
            got.push_back(std::string(images[i]->name) + "=" +
                          (images[i]->source_file ? images[i]->source_file->name : "-"));
        EXPECT_EQ(got, r.families) << r.what;
        if (r.report == nullptr) {
            EXPECT_EQ(reports(), "") << r.what;
        } else {
            EXPECT_NE(reports().find(r.report), std::string::npos) << r.what << "\n" << reports();
        }
        // Reading the index only records file names; the family files are opened later, on lookup.
        EXPECT_EQ(imf_files_opened, 0) << r.what;
    }
    // A line longer than 253 characters is read in pieces.
    modtest::init_engine("");
    // The first piece is 253 characters, of which "long " takes 5, so the file name keeps 248 of
    // its 260 characters. The 12 left over must not turn into a second family.
    std::string text = "ImageFamilyName FileName\nlong " + std::string(260, 'x') + "\n. .\n";
    FILE *fp = fmemopen(text.data(), text.size(), "r");
    load_image_families(fp, 0, nullptr);
    fclose(fp);
    ASSERT_EQ(numimages, 1);
    EXPECT_EQ(strlen(images[0]->source_file->name), 253u - 5u);
}

// The hook has no argument for context, so it leaves what it saw in these globals. The fixture
// does not reset them.
int hook_calls = 0;
a_image *hook_image = nullptr;
// Hands the family back unchanged, so the lookup's result is the registered family itself.
a_image_family *counting_hook(a_image_family *imf, a_image *img, int)
{
    ++hook_calls;
    hook_image = img;
    return imf;
}

// get_generic_images: the index is read once, each library directory in
// order, then the bare name; the front end's hook sees the family.
TEST_F(ImfTest, GenericImagesSearchOrder)
{
    // Declared before the temporary directory, and so destroyed after it.
    pelko_test::ProcessSettingsKept kept;
    pelko_test::TempDir base;
    for (const char *d : {"work", "lib1", "lib2"})
        std::filesystem::create_directories(base.file(d));
    // The index lies in the first library directory only. Its four families cover the cases: a
    // file found only in lib2, one in both directories, one only in the working directory, and
    // "ghost", which shares units.imf but has no form there.
    base.write("lib1/imf.dir",
               "ImageFamilyName FileName\nsoldier units.imf\nship ships.imf\n"
               "tank tanks.imf\nghost units.imf\n. .\n");
    // The second form is not an image family; it must be passed over without a report, which the
    // empty reports further down confirm.
    base.write("lib2/units.imf", "(imf \"soldier\" ((2 2) (mono \"40/80\")))\n(set x 1)\n");
    base.write("lib2/ships.imf", "(imf \"ship\" ((2 2) (mono \"c0/c0\")))\n");
    // The two ships.imf files differ in image size, 4x4 here and 2x2 in lib2, so the width tells
    // which one was read.
    base.write("lib1/ships.imf", "(imf \"ship\" ((4 4) (mono \"f0/f0/f0/f0\")))\n");
    base.write("work/tanks.imf", "(imf \"tank\" ((2 2) (mono \"40/40\")))\n");
    // Makes the bare name tanks.imf resolve to work/tanks.imf, the last place searched.
    ASSERT_EQ(chdir(base.file("work").c_str()), 0);
    add_library_path(base.file("lib1").c_str());
    modtest::append_library(base.file("lib2"));
    imf_interp_hook = counting_hook;

    // This one call reads the index, registers its four families and then loads units.imf, but not
    // the files of the other families.
    a_image_family *soldier = get_generic_images("soldier");
    ASSERT_NE(soldier, nullptr);
    EXPECT_EQ(soldier->image_count, 1);
    EXPECT_EQ(numimages, 4);  // every listed family counts
    ASSERT_NE(soldier->source_file, nullptr);
    EXPECT_EQ(soldier->source_file->loaded, 1);
    EXPECT_EQ(hook_calls, 1);
    // The hook is called for the family as a whole, so it gets no image.
    EXPECT_EQ(hook_image, nullptr);
    // Found in the first library directory, not the second.
    a_image_family *ship = get_generic_images("ship");
    ASSERT_NE(ship->images, nullptr);
    EXPECT_EQ(ship->images->width, 4);
    // Found in neither: the bare name, relative to the current directory.
    EXPECT_EQ(get_generic_images("tank")->images->width, 2);
    EXPECT_EQ(reports(), "");
    // Known and loaded now: only the hook is called.
    int opened = imf_files_opened;
    hook_calls = 0;
    get_generic_images("soldier");
    EXPECT_EQ(hook_calls, 1);
    EXPECT_EQ(imf_files_opened, opened);
    // A family listed but not in its file stays empty: the file was read
    // once, and is not read again.
    EXPECT_EQ(get_generic_images("ghost")->images, nullptr);
    // A second lookup, since an empty family could tempt the code into loading its file again.
    // units.imf was already read for "soldier", so the count of opened files does not move for
    // either call.
    EXPECT_EQ(get_generic_images("ghost")->images, nullptr);
    EXPECT_EQ(imf_files_opened, opened);
    // Unknown to the index: made empty, no hook, no file.
    hook_calls = 0;
    a_image_family *none = get_generic_images("none");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->images, nullptr);
    EXPECT_EQ(hook_calls, 0);
    // The index is read at most once, even when it is gone.
    std::filesystem::remove(base.file("lib1/imf.dir"));
    // "ship" is answered from the registry. Were the index read again, its removal would show up
    // as a report.
    EXPECT_NE(get_generic_images("ship"), nullptr);
    EXPECT_EQ(reports(), "");
    // The hook is global and would otherwise stay set for the tests that follow.
    imf_interp_hook = nullptr;
}

TEST_F(ImfTest, MissingIndexIsReportedOnce)
{
    pelko_test::ProcessSettingsKept kept;
    pelko_test::TempDir dir;
    // The new directory is empty, so imf.dir is not found there.
    dir.chdir_into();
    // Two different names, so that the second lookup cannot be answered from the registry; it is
    // the remembered failure that keeps it from warning again.
    get_generic_images("a");
    get_generic_images("b");
    EXPECT_EQ(count_of(reports(), "Cannot open \"imf.dir\", will not use it"), 1);
}

// A family of mono images of the given sizes, each pixel set where
// (x + y) % 3 == 0.
a_image_family *family_of(const char *name, std::vector<std::pair<int, int>> sizes,
                          bool tiles = false)
{
    a_image_family *imf = get_imf(name);
    for (auto [w, h] : sizes) {
        a_image *img = get_img(imf, w, h);
        img->tile = tiles;
        // Rows are padded to whole bytes: a 20 pixel row takes (20 + 7) / 8 = 3. The memory comes
        // from the image allocator, whose bytes count towards the image budget.
        img->mono_bits = static_cast<uint8_t *>(image_data_alloc((w + 7) / 8 * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                set_image_pixel(img->mono_bits, w, 1, x, y, (x + y) % 3 == 0);
    }
    return imf;
}

// Puts an image into one comparable word. The suffix separates an image made by halving or
// doubling from one that the family was given.
std::string size_of(a_image *img)
{
    return img == nullptr ? "null"
                          : std::to_string(img->width) + "x" + std::to_string(img->height) +
                                (img->derived ? " derived" : "");
}

TEST_F(ImfTest, BestImageChoice)
{
    struct row {
        const char *what;
        // Ordinary images, created with pixel data so that they can be scaled.
        std::vector<std::pair<int, int>> sizes;
        // Images marked as tiles, created without pixel data. A tile is preferred to a smaller
        // ordinary image, but not to an exact fit.
        std::vector<std::pair<int, int>> tiles;
        // The size asked for. Halving stops after two steps: 40 goes 20, 10 and meets the request,
        // while 64 goes 32, 16 and 16x16 is returned for 10x10. Among tiles, area does not decide:
        // 6x10 (60 pixels) beats 8x8 (64).
        int w, h;
        const char *answer;
    } rows[] = {
        {"below", {{32, 32}, {16, 16}}, {}, 20, 20, "16x16"},
        {"above", {{32, 32}, {16, 16}}, {}, 40, 40, "32x32"},
        {"exact", {{32, 32}, {16, 16}}, {}, 16, 16, "16x16"},
        {"doubled", {{32, 32}, {16, 16}}, {}, 64, 64, "64x64 derived"},
        {"not doubled from 64", {{64, 64}}, {}, 128, 128, "64x64"},
        {"halved", {{32, 32}}, {}, 16, 16, "16x16 derived"},
        {"halved twice", {{40, 40}}, {}, 10, 10, "10x10 derived"},
        {"at most twice", {{64, 64}}, {}, 10, 10, "16x16 derived"},
        {"8 is not halved", {{8, 8}}, {}, 4, 4, "null"},
        {"larger one way", {{32, 8}}, {}, 16, 16, "32x8"},
        {"tile wins", {{32, 32}, {16, 16}}, {{4, 4}}, 20, 20, "4x4"},
        {"exact beats tile", {{32, 32}}, {{4, 4}}, 32, 32, "32x32"},
        {"largest tile", {}, {{4, 4}, {8, 8}, {6, 10}}, 32, 32, "6x10"},
        {"1x1 is a tile", {{32, 32}, {16, 16}}, {{1, 1}}, 24, 24, "1x1"},
        {"1x1 and exact", {{32, 32}, {16, 16}}, {{1, 1}}, 16, 16, "16x16"},
        {"tiles not halved", {}, {{32, 32}}, 8, 8, "32x32"},
    };
    for (const row &r : rows) {
        // Derived images join their family, so without a new start the ones made for one row would
        // be candidates in the next.
        modtest::init_engine("");
        a_image_family *imf = family_of("f", r.sizes);
        for (auto [w, h] : r.tiles)
            get_img(imf, w, h)->tile = 1;
        EXPECT_EQ(size_of(best_image(imf, r.w, r.h)), r.answer) << r.what;
    }
    // A derived image is found again exactly and joins the family.
    modtest::init_engine("");
    a_image_family *imf = family_of("f", {{32, 32}, {16, 16}});
    // 32x32 is doubled, which brings the family from two images to three. The repeated request
    // must return this same pointer rather than double again.
    a_image *twice = best_image(imf, 64, 64);
    EXPECT_EQ(imf->image_count, 3);
    EXPECT_EQ(best_image(imf, 64, 64), twice);
    EXPECT_EQ(imf->image_count, 3);
    // A null family and a family without images both give null, so drawing code must be ready for
    // no image.
    EXPECT_EQ(best_image(nullptr, 8, 8), nullptr);
    EXPECT_EQ(best_image(get_imf("empty"), 8, 8), nullptr);
    EXPECT_EQ(size_of(smallest_image(imf)), "16x16");
}

// Halving takes a1 when it equals a2 or a3, else a2 when a2 equals a3,
// else a0; mono is set by two of four; the mask follows the colour's
// choice.  Doubling repeats each pixel.
TEST_F(ImfTest, ShrinkAndMagnify)
{
    a_image_family *imf = get_imf("s");
    a_image *s = get_img(imf, 18, 10);
    s->pixel_size = 4;
    // 18 pixels of 4 bits fill 9 bytes a row; at one bit each they need 3 bytes, which gives the
    // two sizes below.
    s->color_pixels = static_cast<uint8_t *>(image_data_alloc(9 * 10));
    s->mono_bits = static_cast<uint8_t *>(image_data_alloc(3 * 10));
    s->mask_bits = static_cast<uint8_t *>(image_data_alloc(3 * 10));
    // The embed data is halved with the image: 6 becomes 3 and 5 becomes 2, rounding down, while
    // the 0 in embed_y comes out as -1.
    s->embed_x = 6;
    s->embed_y = 0;
    s->embed_w = 5;
    s->embed_h = -1;
    // Four 2x2 blocks: a0 a1 / a2 a3.
    const int blocks[4][4] = {{1, 2, 2, 3}, {1, 2, 3, 3}, {4, 5, 6, 7}, {1, 2, 3, 2}};
    const int mono[4][4] = {{1, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}};
    // Each block has a single opaque pixel, to show whose mask bit is taken. In block 3 the colour
    // comes from a1, so the result is transparent although a3, of the same colour, is opaque.
    const int mask[4][4] = {{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}};
    for (int b = 0; b < 4; ++b)
        for (int k = 0; k < 4; ++k) {
            // k runs through a0 to a3: the low bit picks the column within the block, the high bit
            // the row.
            int x = 2 * b + k % 2, y = k / 2;
            set_image_pixel(s->color_pixels, 18, 4, x, y, blocks[b][k]);
            set_image_pixel(s->mono_bits, 18, 1, x, y, mono[b][k]);
            set_image_pixel(s->mask_bits, 18, 1, x, y, mask[b][k]);
        }
    a_image *d = shrink_image(imf);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(size_of(d), "9x5 derived");
    const int colour[4] = {2, 3, 4, 2}, bit[4] = {1, 0, 0, 1}, opaque[4] = {1, 1, 1, 0};
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(image_pixel(d->color_pixels, 9, 4, b, 0), colour[b]) << b;
        EXPECT_EQ(image_pixel(d->mono_bits, 9, 1, b, 0), bit[b]) << b;
        EXPECT_EQ(image_pixel(d->mask_bits, 9, 1, b, 0), opaque[b]) << b;
    }
    EXPECT_EQ(d->embed_x, 3);
    EXPECT_EQ(d->embed_y, -1);
    EXPECT_EQ(d->embed_w, 2);
    // The smallest is now 9x5: no further halving.
    EXPECT_EQ(shrink_image(imf), nullptr);

    modtest::init_engine("");
    imf = get_imf("m");
    a_image *l = get_img(imf, 3, 2);
    l->embed_name = strdup("flag");
    l->embed_w = 2;
    // Only the bytes that differ from 0 are set here and in the mask. The checks below rely on the
    // allocator handing out zeroed memory.
    l->mono_bits = static_cast<uint8_t *>(image_data_alloc(2));
    l->mono_bits[0] = 0xa0;  // 1 0 1
    l->mask_bits = static_cast<uint8_t *>(image_data_alloc(2));
    l->mask_bits[1] = 0x40;  // 0 1 0
    a_image *m = magnify_image(imf);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(size_of(m), "6x4 derived");
    EXPECT_STREQ(m->embed_name, "flag");
    EXPECT_EQ(m->embed_w, 4);
    EXPECT_EQ(m->color_pixels, nullptr);
    // 1 0 1 doubled is 11 00 11, which padded to a byte is 0xcc. Each source row also appears
    // twice, so bytes 0 and 1 agree, and the empty second row gives bytes 2 and 3.
    EXPECT_EQ(m->mono_bits[0], 0xcc);
    EXPECT_EQ(m->mono_bits[1], 0xcc);
    EXPECT_EQ(m->mono_bits[2], 0x00);
    // 0 1 0 doubled is 00 11 00, or 0x30, from the second source row and so in target rows 2 and
    // 3.
    EXPECT_EQ(m->mask_bits[2], 0x30);
    EXPECT_EQ(m->mask_bits[3], 0x30);
    // Derived images are never written.
    l->mono = read_form_from_string("(\"a0/00\")", nullptr, nullptr,
                                    static_cast<const char **>(nullptr));
    // The family now holds the 3x2 source and its 6x4 double. A single form without "6 4" shows
    // that the double was left out.
    std::string text = written(imf);
    EXPECT_EQ(count_of(text, "(imf"), 1) << text;
    EXPECT_EQ(text.find("6 4"), std::string::npos);
}

// Decoded from the forms: halving a colour image shares its table.
TEST_F(ImfTest, DerivedImagesDecodeTheirSource)
{
    read_forms("(imf \"c\" ((16 16) (color (pixel-size 1) (palette (0 red) (1 blue)) "
               "\"ffff/ffff\")))");
    a_image_family *imf = find_imf("c");
    a_image *s = imf->images;
    // Builds the source's table first, so that there is a pointer to compare with. The pixels are
    // left undecoded for best_image to deal with.
    make_raw_palette(s);
    a_image *d = best_image(imf, 8, 8);
    ASSERT_NE(d, nullptr);
    // The same pointer, not an equal copy: a change to the table through either image is seen by
    // both.
    EXPECT_EQ(d->color_table, s->color_table);
    // The form gives two rows of ones, and the other rows read as 0. Source rows 0 and 1 make
    // target row 0, hence 1; rows 2 and 3 make row 1, hence 0.
    EXPECT_EQ(image_pixel(d->color_pixels, 8, 1, 3, 0), 1);
    EXPECT_EQ(image_pixel(d->color_pixels, 8, 1, 3, 1), 0);
}

TEST_F(ImfTest, EmblemPosition)
{
    a_image_family *units = get_imf("u");
    a_image *plain = get_img(units, 32, 32);
    a_image *boxed = get_img(units, 48, 48);
    // The box ends at x = 8 + 20 = 28, which leaves 20 columns beside it in a 48 wide cell. The
    // 12x12 emblem fits there and is put at 28, level with the box's top at 12.
    boxed->bbox_x = 8;
    boxed->bbox_y = 12;
    boxed->bbox_w = 20;
    boxed->bbox_h = 30;
    a_image *right = get_img(units, 40, 40);
    // The box ends at 34, so 6 columns are too few for a 10 wide emblem, but the 10 rows above the
    // box are enough. It goes to the top right corner, at x = 40 - 10 = 30.
    right->bbox_x = 4;
    right->bbox_y = 10;
    right->bbox_w = 30;
    right->bbox_h = 20;
    a_image *embedded = get_img(units, 24, 24);
    // 20 + 6 passes the cell's width of 24, so the emblem is moved left to 18 to stay inside.
    embedded->embed_x = 20;
    embedded->embed_y = 2;
    embedded->embed_w = 6;
    embedded->embed_h = 5;
    // Names the emblem that the picture already contains. Asking for "red" therefore yields 0,
    // nothing to draw, while "blue" is placed at the embed position.
    embedded->embed_name = strdup("red");
    a_image_family *solid = get_imf("solid");
    get_img(solid, 1, 1)->tile = 1;
    a_image_family *flags = family_of("flags", {{12, 9}});
    struct row {
        const char *what;
        a_image *img;
        const char *ename;
        a_image_family *efamily;
        int w, h;
        // Without an emblem image or embed data the emblem is square: 8 for a cell 32 wide, 10 for
        // 40, 12 for 48, still 8 for 16, and cut to the cell's width at 6. With a real image its
        // own size counts, so 12x9 in a 64 cell starts at 64 - 12 = 52.
        int result, ex, ey, ew, eh;
    } rows[] = {
        {"top right", plain, "blue", nullptr, 32, 32, 1, 24, 0, 8, 8},
        {"small cell", plain, "blue", nullptr, 6, 20, 1, 0, 0, 6, 8},
        {"beside the box", boxed, "blue", nullptr, 48, 48, 1, 28, 12, 12, 12},
        {"above the box", right, "blue", nullptr, 40, 40, 1, 30, 0, 10, 10},
        {"embed data", embedded, "blue", nullptr, 24, 24, 1, 18, 2, 6, 5},
        {"already drawn", embedded, "red", nullptr, 24, 24, 0, -9, -9, -9, -9},
        {"1x1 emblem is 8x6", plain, "blue", solid, 32, 32, 1, 24, 0, 8, 6},
        {"emblem image size", plain, "blue", flags, 64, 64, 1, 52, 0, 12, 9},
        {"no unit image", nullptr, "blue", nullptr, 16, 16, 1, 8, 0, 8, 8},
    };
    for (const row &r : rows) {
        // Values that no placed emblem has here. A result of 0 must leave them untouched, which
        // the "already drawn" row checks.
        int ex = -9, ey = -9, ew = -9, eh = -9;
        EXPECT_EQ(emblem_position(r.img, r.ename, r.efamily, r.w, r.h, &ex, &ey, &ew, &eh),
                  r.result)
            << r.what;
        EXPECT_EQ(std::vector<int>({ex, ey, ew, eh}), std::vector<int>({r.ex, r.ey, r.ew, r.eh}))
            << r.what;
    }
}

// The key colour: found, appended, made room for by doubling the pixel
// size (each value kept), or, at 8 bits and 256 entries, taken over from
// the top left pixel.
TEST_F(ImfTest, BlackenMaskedArea)
{
    // The first three rows have a full palette, so the key becomes the next value and needs twice
    // the bits: 2 does not fit in 1 bit, 4 not in 2, 16 not in 4. The fourth has value 3 free at 2
    // bits. The last can neither grow nor append.
    struct row {
        int pixel_size, colors;
        int key;            // the value masked pixels get
        int pixel_size_after;
    } rows[] = {
        {1, 2, 2, 2}, {2, 4, 4, 4}, {4, 16, 16, 8}, {2, 3, 3, 2}, {8, 256, 7, 8},
    };
    for (const row &r : rows) {
        modtest::init_engine("");
        a_image_family *imf = get_imf("k");
        a_image *img = get_img(imf, 5, 3);
        img->pixel_size = (int16_t)r.pixel_size;
        // Each entry has green and blue 1, so none equals the key colour and the first call cannot
        // simply find it.
        std::string palette = "(";
        for (int i = 0; i < r.colors; ++i)
            palette += "(" + std::to_string(i) + " " + std::to_string(i % 256) + " 1 1)";
        palette += ")";
        img->palette = modtest::parse(palette.c_str());
        int bpr = (5 * r.pixel_size + 7) / 8;
        img->color_pixels = static_cast<uint8_t *>(image_data_alloc(bpr * 3));
        img->mask_bits = static_cast<uint8_t *>(image_data_alloc(3));
        int top = (1 << r.pixel_size) - 1;
        std::vector<int> values;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                // The top left pixel gets 7 at 8 bits, the value whose table entry is taken over
                // in the last row. The formula for the other pixels never gives 7 there, so that
                // row's key is easy to tell apart.
                int v = (x == 0 && y == 0) ? 7 % (top + 1) : (x * 5 + y * 3) % (r.colors);
                values.push_back(v);
                set_image_pixel(img->color_pixels, 5, r.pixel_size, x, y, v);
                // Only column 2 is transparent, so it alone may change to the key.
                set_image_pixel(img->mask_bits, 5, 1, x, y, x != 2);
            }
        blacken_masked_area(imf, img, 65535, 0, 65535);
        EXPECT_EQ(img->pixel_size, r.pixel_size_after) << r.pixel_size << "/" << r.colors;
        // The former size is kept in old_pixel_size when the pixels are repacked.
        if (r.pixel_size_after != r.pixel_size) {
            EXPECT_EQ(img->old_pixel_size, r.pixel_size);
        }
        // Read at the image's current pixel size, so a repacking that moved or cut off a value
        // shows up here. Unmasked pixels must keep their numbers, since the palette refers to
        // them.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(image_pixel(img->color_pixels, 5, img->pixel_size, x, y),
                          x == 2 ? r.key : values[(size_t)(y * 5 + x)])
                    << r.pixel_size << " at " << x << "," << y;
        // A table entry is four numbers: the pixel value, then red, green and blue. Values here
        // run from 0 without gaps, so the key's value is also its index.
        const int32_t *e = img->color_table + 4 * r.key;
        EXPECT_EQ(std::vector<int>(e + 1, e + 4), std::vector<int>({65535, 0, 65535}));
        // Found the second time, with nothing further changed.
        int count = img->color_count;
        // The key is in the table now. A second call must find it, or repeated drawing would use
        // up palette entries and pixel bits.
        blacken_masked_area(imf, img, 65535, 0, 65535);
        EXPECT_EQ(img->color_count, count);
    }
    // An image with no palette gets a table to hold the key.
    modtest::init_engine("");
    a_image *bare = get_img(get_imf("b"), 2, 1);
    // The family may be null, and the image has neither pixels nor mask; a table with the key as
    // its one entry is still made.
    blacken_masked_area(nullptr, bare, 1, 2, 3);
    ASSERT_NE(bare->color_table, nullptr);
    EXPECT_EQ(bare->color_count, 1);
}

TEST_F(ImfTest, RawPalette)
{
    a_image *img = get_img(get_imf("p"), 4, 4);
    // Without a palette form no table is made and the pointer stays null.
    make_raw_palette(img);
    EXPECT_EQ(img->color_table, nullptr);
    img->palette = modtest::parse("((3 red) (1 0 128 255))");
    make_raw_palette(img);
    ASSERT_NE(img->color_table, nullptr);
    EXPECT_EQ(img->color_count, 2);
    // Entries keep the order of the form, 3 before 1, so a pixel value is not an index into the
    // table. Numeric components are multiplied by 256, 128 giving 32768 and 255 giving 65280,
    // whereas the named red reaches the full 65535.
    EXPECT_EQ(std::vector<int>(img->color_table, img->color_table + 8),
              std::vector<int>({3, 65535, 0, 0, 1, 0, 32768, 65280}));
    std::string many = "(";
    for (int i = 0; i < 300; ++i)
        many += "(" + std::to_string(i) + " 1 2 3)";
    img->palette = modtest::parse((many + ")").c_str());
    headless::clear();
    // Builds the table anew from the longer palette. Entries past 256 are dropped without a
    // report.
    make_raw_palette(img);
    EXPECT_EQ(img->color_count, 256);
    EXPECT_EQ(img->color_table[4 * 255], 255);
    // Entry 256 lies past the counted ones but inside the table: it is the spare slot for a key
    // colour, and it reads as 0.
    EXPECT_EQ(img->color_table[4 * 256], 0);
    EXPECT_EQ(reports(), "");
}

// The same formula as write_sheet. Results run from 2 to 201 and so never collide with the
// transparent values 0 and 1. One column off changes a value by 1, one row off by 3, so a
// misplaced cut is noticed.
int sheet(int64_t x, int64_t y) { return (int)((x + 3 * y) % 200 + 2); }

// A sheet of pictures in a library directory, each pixel's value telling
// where it was taken from.
class CutOutTest : public ImfTest {
  protected:
    void SetUp() override
    {
        ImfTest::SetUp();
        // Makes the library directory the working directory too, so that plain picture names are
        // found there.
        lib_.chdir_into();
        add_library_path(lib_.path().c_str());
    }
    // A picture whose pixel (x, y) is (x + 3 y) % 200 + 2, with the key
    // colours 0 and 1 in its top row: 0 x 1 x 0.
    void write_sheet(const char *name, int w, int h)
    {
        gifwrite::image img;
        img.width = w;
        img.height = h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.pixels.push_back((uint8_t)((x + 3 * y) % 200 + 2));
        // Overwrites three pixels of the top row, so the picture must be at least 5 wide.
        img.pixels[0] = 0;
        img.pixels[2] = 1;
        img.pixels[4] = 0;
        lib_.write(name, giftest::one_picture(img, 256));
    }
    // Constructed before SetUp changes the directory and the library path, and destroyed after
    // lib_.
    pelko_test::ProcessSettingsKept kept_;
    pelko_test::TempDir lib_;
};

// Checks that target holds the rectangle at (x0, y0) of the sheet, rows
// from max_h on (when positive) repeating the first pixel, transparent.
void expect_cut(a_image *t, int64_t x0, int64_t y0, int max_h, const std::string &what,
                int sheet_w = 200, int sheet_h = 200)
{
    // A failed ASSERT here leaves this helper only; the calling test goes on with its next step.
    ASSERT_NE(t->color_pixels, nullptr) << what;
    ASSERT_NE(t->mask_bits, nullptr) << what;
    for (int i = 0; i < t->height; ++i)
        for (int j = 0; j < t->width; ++j) {
            int64_t x = x0 + j, y = y0 + i;
            // Cut-outs hold one byte per pixel, without padding, so the row length is the width.
            int got = t->color_pixels[i * t->width + j];
            int opaque = image_pixel(t->mask_bits, t->width, 1, j, i);
            if (max_h > 0 && i >= max_h) {
                ASSERT_EQ(got, t->color_pixels[0]) << what << " " << j << "," << i;
                // Outside the sheet, on either side, a pixel has to be 0 and transparent instead
                // of being read from beyond the data.
                ASSERT_EQ(opaque, 0) << what;
            } else if (x < 0 || y < 0 || x >= sheet_w || y >= sheet_h) {
                ASSERT_EQ(got, 0) << what << " " << j << "," << i;
                ASSERT_EQ(opaque, 0) << what;
            } else {
                // The three key pixels of the top row, at x = 0, 2 and 4; elsewhere the formula
                // holds. Both key values, 0 and 1, are transparent, hence the test for want > 1.
                int want = (x == 0 && y == 0) || (x == 4 && y == 0) ? 0
                           : (x == 2 && y == 0)                     ? 1
                                                                    : sheet(x, y);
                ASSERT_EQ(got, want) << what << " " << j << "," << i;
                ASSERT_EQ(opaque, want > 1) << what << " " << j << "," << i;
            }
        }
}

TEST_F(CutOutTest, RectanglesByKind)
{
    write_sheet("sheet.gif", 200, 200);
    read_forms("(imf \"b\" ((10 48 border) (file \"sheet.gif\" 3 5)))"
               "(imf \"c\" ((6 7 connection) (file \"sheet.gif\" 1 1)))"
               "(imf \"t\" ((6 7 transition) (file \"sheet.gif\")))"
               "(imf \"d\" ((5 5) (x 4 7 3) (file \"sheet.gif\" 2 0)))"
               "(imf \"r\" ((5 5) (x 4) (file \"sheet.gif\" 0 0)))"
               "(imf \"s\" ((8 6) (file \"sheet.gif\" std 2 1)))"
               "(imf \"o\" ((16 16) (file \"sheet.gif\" std 20 20)))"
               "(imf \"e\" ((30 30) (file \"sheet.gif\" 190 -5)))",
               false);
    // Where each subimage starts. Borders lie four to a row, 10 apart and 37 down, so index 5 is
    // at (3 + 10, 5 + 37). Connections lie eight to a row with a gap of 2: index 63 is at (1 + 7 *
    // 8, 1 + 7 * 9). "d" steps by its own 7 and 3, so index 3 is at (2 + 21, 9); "r" steps by the
    // width alone.
    struct row {
        const char *family;
        int index;
        int64_t x, y;
        int max_h;
    } rows[] = {
        {"b", 0, 3, 5, 37},   {"b", 5, 13, 42, 37},  {"b", 15, 33, 116, 37},
        {"c", 0, 1, 1, 0},    {"c", 9, 9, 10, 0},    {"c", 63, 57, 64, 0},
        {"t", 6, 16, 9, 0},   {"d", 3, 23, 9, 0},    {"r", 2, 10, 0, 0},
    };
    for (const row &r : rows) {
        a_image_family *imf = find_imf(r.family);
        ASSERT_NE(imf, nullptr) << r.family;
        a_image *img = imf->images;
        ASSERT_GT(img->subimage_count, r.index) << r.family;
        // Subimage 0 comes first because the others take over its colour table, as checked below.
        make_image_from_file_image(imf, img, img->subimages[0], 0);
        a_image *t = img->subimages[r.index];
        make_image_from_file_image(imf, img, t, r.index);
        EXPECT_EQ(t->pixel_size, 8);
        if (r.index > 0) {
            EXPECT_EQ(t->color_table, img->subimages[0]->color_table);
        }
        expect_cut(t, r.x, r.y, r.max_h, std::string(r.family) + std::to_string(r.index));
    }
    // Whole images: a std sheet cell, a cell far outside, one half out.
    a_image *s = find_imf("s")->images;
    // A whole image has no subimages and is its own target, with index 0.
    make_image_from_file_image(find_imf("s"), s, s, 0);
    // A std position counts cells with a gap of 2 and an offset of 2: column 2, row 1 of 8x6
    // images starts at (22, 10).
    expect_cut(s, 2 * 10 + 2, 1 * 8 + 2, 0, "std");
    a_image *o = find_imf("o")->images;
    make_image_from_file_image(find_imf("o"), o, o, 0);
    // The cell starts at 362, beyond the 200 pixel sheet, so the entire image must be 0 and
    // transparent.
    expect_cut(o, 20 * 18 + 2, 20 * 18 + 2, 0, "outside");
    a_image *e = find_imf("e")->images;
    make_raw_color_data(find_imf("e"), e);
    // The top 5 rows lie above the sheet and the columns from 10 on lie to its right; what remains
    // is real data.
    expect_cut(e, 190, -5, 0, "half out");
    // The image's own table is a copy with room for 257 entries.
    EXPECT_EQ(e->color_count, 256);
    // Entry 3 of the picture has red 3, scaled by 256 to 768.
    EXPECT_EQ(e->color_table[4 * 3 + 1], 3 * 255 / 255 * 256);
    // With a table of its own, the image can take a key colour without changing the picture that
    // other images are cut from.
    EXPECT_NE(e->color_table, e->file_image->color_table);
    EXPECT_EQ(reports(), "");
}

// A picture that cannot be loaded is warned about once and not tried again
// in the run, even when it appears later; a name that is not plain is never
// opened.
TEST_F(CutOutTest, FailedPicturesStayFailedForTheRun)
{
    write_sheet("sheet.gif", 20, 20);
    // Two families name the same picture, to show that a failure is remembered for the picture and
    // not for the family.
    read_forms("(imf \"a\" ((4 4) (file \"late.gif\")))(imf \"b\" ((8 8) (file \"late.gif\")))"
               "(imf \"p\" ((4 4) (file \"../x.gif\")))(imf \"w\" ((4 4) (file \"sheet.gif\")))",
               false);
    a_image_family *imf = find_imf("a");
    a_image *img = imf->images;
    make_raw_color_data(imf, img);
    EXPECT_EQ(img->color_pixels, nullptr);
    // A failed attempt counts as a decode, which makes the counter fit to reveal a second try.
    EXPECT_EQ(file_image_decodes, 1);
    // The file exists from here on, so only the remembered failure keeps the next calls from
    // loading it.
    write_sheet("late.gif", 20, 20);
    make_raw_color_data(imf, img);
    make_raw_color_data(find_imf("b"), find_imf("b")->images);
    EXPECT_EQ(img->color_pixels, nullptr);
    EXPECT_EQ(find_imf("b")->images->color_pixels, nullptr);
    EXPECT_EQ(file_image_decodes, 1);
    EXPECT_EQ(count_of(reports(), "Could not load file \"late.gif\""), 1) << reports();
    // The next run tries it again, and finds it.
    reset_imf();
    read_forms("(imf \"a\" ((4 4) (file \"late.gif\")))", false);
    make_raw_color_data(find_imf("a"), find_imf("a")->images);
    EXPECT_NE(find_imf("a")->images->color_pixels, nullptr);
    // Resetting also set the counter back to 0, so this 1 is the new, successful load.
    EXPECT_EQ(file_image_decodes, 1);
    headless::clear();
    read_forms("(imf \"p\" ((4 4) (file \"../x.gif\")))(imf \"w\" ((4 4) (file \"sheet.gif\")))",
               false);
    a_image_family *p = find_imf("p");
    make_raw_color_data(p, p->images);
    EXPECT_EQ(p->images->color_pixels, nullptr);
    EXPECT_NE(reports().find("Image family \"p\" names the file \"../x.gif\""), std::string::npos);
    // The refused name is never tied to a picture, so nothing can try to load it later.
    EXPECT_EQ(p->images->file_image, nullptr);
    // Written back, a decoded file image carries its transparency as a mask.
    a_image_family *w = find_imf("w");
    make_raw_color_data(w, w->images);
    std::string text = written(w);
    EXPECT_NE(text.find("(file  \"sheet.gif\")"), std::string::npos) << text;
    // The top row of the sheet reads 0 x 1 x, that is transparent, opaque, transparent, opaque:
    // bits 0101, or 50. The other rows are opaque, f0.
    EXPECT_NE(text.find("(mask \"50/f0/f0/f0\")"), std::string::npos) << text;
}

// With the limit lowered, the image past it stays without data after one
// warning; forcing decodes and repackings again and again leaves the heap
// where it was.
TEST_F(CutOutTest, ImageMemoryBudget)
{
    write_sheet("sheet.gif", 64, 64);
    read_forms("(imf \"a\" ((32 32) (file \"sheet.gif\")) ((16 16) (file \"sheet.gif\" 4 4)))"
               "(imf \"m\" ((32 32) (color (pixel-size 1) (palette (0 red) (1 blue)) \"ff\")"
               " (mono \"ff\") (mask \"ff\")))",
               false);
    a_image_family *imf = find_imf("a");
    // 4096 + 1024 + 16 = 5136, the number in the warning. At most 16 bytes can be left after the
    // first cut-out, far fewer than the 256 that the 16x16 image needs.
    image_bytes_limit = 64 * 64 + 32 * 32 + 16;  // the picture and the first cut-out
    a_image *big = get_img(imf, 32, 32), *small = get_img(imf, 16, 16);
    make_raw_color_data(imf, big);
    ASSERT_NE(big->color_pixels, nullptr);
    make_raw_color_data(imf, small);
    EXPECT_EQ(small->color_pixels, nullptr);
    // The second attempt must fail without adding to the reports.
    make_raw_color_data(imf, small);
    EXPECT_EQ(count_of(reports(), "Image data over 5136 bytes, leaving further images "
                                  "without data"),
              1)
        << reports();
    EXPECT_LE(image_bytes_used, image_bytes_limit);

    // The limit is global; it is put back to its normal value before the repeated decodes.
    image_bytes_limit = max_image_bytes;
    a_image_family *m = find_imf("m");
    a_image *img = m->images;
    auto force_all = [&]() {
        make_raw_color_data(imf, big);
        make_raw_color_data(imf, small);
        make_raw_mono_data(img, 1);
        make_raw_mask_data(img, 1);
        make_raw_color_data(m, img);
        // blacken_masked_area needs a third value and so goes from 1 to 2 bits. Setting the size
        // back and rebuilding the two-entry palette makes each round go through the repacking
        // again.
        img->pixel_size = 1;
        img->old_pixel_size = 0;
        make_raw_palette(img);
        blacken_masked_area(m, img, 1, 2, 3);
        shrink_image(m);
    };
    force_all();
    force_all();  // the second makes the last image that halving can make
    // Measured after two rounds, because halving adds a 16x16 image in the first and an 8x8 one in
    // the second; from then on the family no longer grows.
    size_t before = pelko_test::heap_bytes_in_use();
    int64_t counted = image_bytes_used;
    for (int i = 0; i < 50; ++i)
        force_all();
    EXPECT_EQ(image_bytes_used, counted);
    // The counter must match exactly, while the heap gets some slack. Over 50 rounds, a leak of 82
    // bytes a round would already exceed 4096.
    EXPECT_LE(pelko_test::heap_bytes_in_use(), before + 4096);
    reset_imf();
    // Resetting has to release pictures, cut-outs and derived images alike; a block freed without
    // being counted off would leave a remainder here.
    EXPECT_EQ(image_bytes_used, 0);
}

}  // namespace
