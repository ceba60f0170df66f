// Hostile pictures and family files cost work in proportion to their size:
// a picture of endless extensions writes a bounded number of warnings, a
// picture that failed is decoded once however often the display asks for
// it, a family file is read once however many families are asked for, and
// a family of many sizes is searched and filled through an index of its
// sizes, made once, without a walk of its list.  Each case is generated at
// several sizes and its work counted.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/limits.h"
#include "core/util.h"
#include "headless/frontend.h"
#include "tests/support/engine.h"
#include "tests/support/probe.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"
#include "tests/ui/gif_support.h"
#include "tests/ui/imf_support.h"

namespace {

using imftest::read_forms;

class HostileImages : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        modtest::init_engine("");
        headless::clear();
        lib_.chdir_into();
        add_library_path(lib_.path().c_str());
        warnings_logged = 1;
    }
    void TearDown() override { reset_engine(); }
    // Lines of the warnings log so far.
    size_t log_lines() { return pelko_test::lines_of(lib_.read("Pelko.Warnings")).size(); }
    pelko_test::ProcessSettingsKept kept_;
    pelko_test::TempDir lib_;
};

// Where a file of one picture starts its first image descriptor: after the
// header, the screen descriptor and the global colour table.
size_t after_global_table(const std::string &bytes)
{
    auto flags = (uint8_t)bytes[10];
    size_t table = (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0;
    return 13 + table;
}

// A picture preceded by n unknown extensions ("!", label 1, no data) and n
// stray bytes, as a hostile sheet is.
std::string picture_after_noise(const std::string &plain, int64_t n)
{
    std::string noise;
    noise.reserve((size_t)n * 4);
    for (int64_t i = 0; i < n; ++i)
        noise += std::string("!\x01\x00", 3);
    noise.append((size_t)n, 'x');
    std::string bytes = plain;
    bytes.insert(after_global_table(plain), noise);
    return bytes;
}

TEST_F(HostileImages, APictureOfEndlessExtensionsWritesBoundedWarnings)
{
    const std::string plain = giftest::one_picture(giftest::picture(16, 12, 4));
    const giftest::decoded clean = giftest::decode(plain);
    ASSERT_TRUE(clean.ok);
    // The count of the warnings held back from the front end, in the
    // notice it is given of them.
    const std::pair<int64_t, const char *> cases[] = {
        {10, nullptr}, {1000, "1,800"}, {100 * 1000, "199,800"}};
    for (const auto &[n, held_back] : cases) {
        SCOPED_TRACE(n);
        reset_engine();
        warnings_logged = 1;
        giftest::decoded got = giftest::decode(picture_after_noise(plain, n));
        // The noise is skipped and the picture read as without it.
        EXPECT_TRUE(got.ok);
        EXPECT_EQ(got.pixels, clean.pixels);
        // Two formats, each written at most the budget, then one count each.
        int64_t kept = std::min<int64_t>(n, max_warnings_per_source);
        EXPECT_EQ(warnings_written, 2 * kept);
        EXPECT_EQ(warnings_counted, 2 * (n - kept));
        // The front end is shown what was written, and told once of the rest.
        const size_t told = held_back != nullptr ? 1 : 0;
        ASSERT_EQ(got.reports.size(), static_cast<size_t>(2 * kept) + told);
        if (held_back != nullptr) {
            EXPECT_EQ(got.reports.back(), std::string(held_back)
                                              + " more warnings like those shown were held "
                                                "back; they are counted in Pelko.Warnings");
        }
        EXPECT_EQ(log_lines(), static_cast<size_t>(2 * kept + (n > kept ? 2 : 0)));
    }
}

// Every image and subimage of many families cut from one picture that
// cannot be decoded: the picture is tried once, and warned about once.
TEST_F(HostileImages, APictureThatFailedIsDecodedOnceHoweverOftenItIsUsed)
{
    std::string bytes = giftest::one_picture(giftest::picture(64, 64, 4));
    lib_.write("broken.gif", bytes.substr(0, bytes.size() / 2));
    for (int families : {4, 64, 1024}) {
        SCOPED_TRACE(families);
        reset_imf();
        headless::clear();
        std::string forms;
        for (int i = 0; i < families; ++i)
            forms += "(imf \"f" + std::to_string(i) + "\" ((8 8) (file \"broken.gif\" " +
                     std::to_string(i % 8) + " 0)) ((4 4) (x 3) (file \"broken.gif\")))";
        read_forms(forms, false);
        int uses = 0;
        for (int i = 0; i < families; ++i) {
            a_image_family *imf = find_imf(("f" + std::to_string(i)).c_str());
            ASSERT_NE(imf, nullptr);
            for (a_image *img = imf->images; img != nullptr; img = img->next) {
                make_raw_color_data(imf, img);
                ++uses;
                EXPECT_EQ(img->color_pixels, nullptr);
                for (int k = 0; k < img->subimage_count; ++k) {
                    make_image_from_file_image(imf, img, img->subimages[k], k);
                    ++uses;
                }
            }
        }
        EXPECT_EQ(uses, families * 5);
        EXPECT_EQ(file_image_decodes, 1);
        int warned = 0;
        for (const headless::Report &r : headless::reports())
            warned += r.text.find("Could not load file \"broken.gif\"") != std::string::npos;
        EXPECT_EQ(warned, 1);
    }
}

// The library's sheets, each a large picture of one colour cut before its
// trailer as a broken download leaves it, used by many families: each sheet
// is read once and fails without a pixel written or kept, so that it costs
// its input, not its size; the same picture whole is written out once.
TEST_F(HostileImages, APictureCutBeforeItsTrailerWritesNoPixels)
{
    constexpr int sheets = 24;
    constexpr int families_per_sheet = 4;
    for (int side : {64, 256, 1024}) {
        SCOPED_TRACE(side);
        reset_imf();
        reset_gif();
        headless::clear();
        gifwrite::image img;
        img.width = img.height = side;
        img.pixels.assign((size_t)side * side, 1);
        gifwrite::gif whole;
        whole.global_table = gifwrite::gray_table(4);
        whole.add(img);
        gifwrite::gif cut = whole;
        cut.trailer = false;
        const std::string cut_bytes = gifwrite::write(cut);
        std::string forms;
        for (int i = 0; i < sheets; ++i) {
            const std::string sheet = "sheet" + std::to_string(i) + ".gif";
            lib_.write(sheet, cut_bytes);
            for (int k = 0; k < families_per_sheet; ++k)
                forms += "(imf \"f" + std::to_string(i) + "-" + std::to_string(k) + "\" ((8 8) (file \"" +
                         sheet + "\" " + std::to_string(k) + " 0)) ((4 4) (x 3) (file \"" + sheet + "\")))";
        }
        read_forms(forms, false);
        int uses = 0;
        for (int i = 0; i < sheets; ++i) {
            for (int k = 0; k < families_per_sheet; ++k) {
                std::string name = "f" + std::to_string(i) + "-" + std::to_string(k);
                a_image_family *imf = find_imf(name.c_str());
                ASSERT_NE(imf, nullptr);
                for (a_image *one = imf->images; one != nullptr; one = one->next) {
                    make_raw_color_data(imf, one);
                    ++uses;
                    EXPECT_EQ(one->color_pixels, nullptr);
                    for (int n = 0; n < one->subimage_count; ++n, ++uses)
                        make_image_from_file_image(imf, one, one->subimages[n], n);
                }
            }
        }
        EXPECT_EQ(uses, sheets * families_per_sheet * 5);
        EXPECT_EQ(file_image_decodes, sheets);
        EXPECT_EQ(gif_pixels_written, 0);
        EXPECT_EQ(image_bytes_used, 0);
        // The input grows as the side, its pixels as its square: the whole
        // picture is written pixel for pixel, once.
        giftest::decoded got = giftest::decode(gifwrite::write(whole));
        ASSERT_TRUE(got.ok);
        EXPECT_EQ(got.pixels, img.pixels);
        EXPECT_EQ(gif_pixels_written, (int64_t)side * side);
    }
}

// A family file of many bad forms, named by every family of the index, is
// read once for all the requests of the display, however often they come;
// its warnings carry its own name and lines.
TEST_F(HostileImages, AFamilyFileIsReadOnceAndItsWarningsNameIt)
{
    constexpr int families = 35;
    for (int forms : {10, 1000, 20 * 1000}) {
        SCOPED_TRACE(forms);
        reset_engine();
        modtest::init_engine("");
        headless::clear();
        add_library_path(lib_.path().c_str());
        std::string index = "ImageFamilyName FileName\n";
        for (int i = 0; i < families; ++i)
            index += "fam" + std::to_string(i) + " bad.imf\n";
        lib_.write("imf.dir", index + ". .\n");
        std::string text = "(imf \"fam0\" ((2 2) (mono \"40/80\")))\n";
        for (int i = 0; i < forms; ++i)
            text += "(imf \"fam0\" 7)\n";
        lib_.write("bad.imf", text);
        for (int round = 0; round < 3; ++round)
            for (int i = 0; i < families; ++i)
                ASSERT_NE(get_generic_images(("fam" + std::to_string(i)).c_str()), nullptr);
        EXPECT_EQ(imf_files_opened, 1);
        EXPECT_NE(find_imf("fam0")->images, nullptr);
        EXPECT_EQ(find_imf("fam1")->images, nullptr);
        int64_t kept = std::min<int64_t>(forms, max_warnings_per_source);
        EXPECT_EQ(warnings_written, kept);
        EXPECT_EQ(warnings_counted, forms - kept);
        const std::string path = lib_.path() + "/bad.imf";
        const auto &reports = headless::reports();
        // What was written, then once how many more the file held back.
        ASSERT_EQ(reports.size(), static_cast<size_t>(kept) + (forms > kept ? 1 : 0));
        EXPECT_EQ(reports[0].text, path + ":2: syntax error in `7' - bogus clause");
        EXPECT_EQ(reports[kept - 1].text,
                  path + ":" + std::to_string(kept + 1) + ": syntax error in `7' - bogus clause");
        if (forms > kept) {
            EXPECT_EQ(reports.back().text,
                      std::string(forms > 1000 ? "19,900" : "900")
                          + " more warnings like those shown were held back; they are counted "
                            "in Pelko.Warnings");
        }
        std::vector<std::string> log = pelko_test::lines_of(lib_.read("Pelko.Warnings"));
        if (forms > kept) {
            EXPECT_EQ(log.back(), "READ: ... " + std::string(forms > 1000 ? "19,900" : "900") +
                                      " more like it, the last: " + path + ":" +
                                      std::to_string(forms + 1) +
                                      ": syntax error in `7' - bogus clause");
        }
    }
}

// A family file that is nowhere is looked for once.
TEST_F(HostileImages, AMissingFamilyFileIsLookedForOnce)
{
    lib_.write("imf.dir", "ImageFamilyName FileName\na gone.imf\nb gone.imf\n. .\n");
    get_generic_images("a");
    int opened = imf_files_opened;
    EXPECT_EQ(opened, 2);  // the library directory, then the bare name
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(get_generic_images("a")->images, nullptr);
        EXPECT_EQ(get_generic_images("b")->images, nullptr);
    }
    EXPECT_EQ(imf_files_opened, opened);
}

// n sizes given in a scrambled order, then asked for again: every question
// answers the image made for its size, the list keeps width-then-height
// order and counts its images, and each question looks into the family's
// index of sizes once, the index never being made again.  The same list
// handed to a family of its own is put into an index once, at the first
// question.  (A look counts one step, however the index finds the size: the
// steps show how often the index is made and looked into, not how long a
// look takes.)
TEST_F(HostileImages, AFamilyOfManySizesIsIndexedOnceAndLookedIntoOnceAQuestion)
{
    for (int n : {100, 3000, 30 * 1000}) {
        SCOPED_TRACE(n);
        reset_imf();
        pelko_test::probe_scope probe;
        a_image_family *imf = get_imf("many");
        std::vector<std::pair<int, int>> sizes;
        for (int i = 0; i < n; ++i)
            sizes.emplace_back(i % 181 + 1, i / 181 + 1);
        uint32_t state = 12345;
        for (int i = n - 1; i > 0; --i) {
            state = state * 1103515245u + 12345u;
            std::swap(sizes[i], sizes[(state >> 8) % (uint32_t)(i + 1)]);
        }
        std::vector<a_image *> made;
        for (auto [w, h] : sizes)
            made.push_back(get_img(imf, w, h));
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(get_img(imf, sizes[i].first, sizes[i].second), made[i]);
        EXPECT_EQ(probe[PROBE_IMAGE_SIZE_STEPS], 2 * int64_t{n});
        int count = 0;
        for (a_image *img = imf->images; img != nullptr; img = img->next) {
            ++count;
            if (img->next != nullptr) {
                ASSERT_TRUE(img->width < img->next->width ||
                            (img->width == img->next->width && img->height < img->next->height));
            }
        }
        EXPECT_EQ(count, n);
        EXPECT_EQ(imf->image_count, n);
        // The list made elsewhere: walked once into the index, then each
        // question looks once.
        a_image_family *handed = get_imf("handed");
        handed->images = imf->images;
        handed->image_count = imf->image_count;
        imf->images = nullptr;
        imf->image_count = 0;
        probe.zero();
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(get_img(handed, sizes[i].first, sizes[i].second), made[i]);
        EXPECT_EQ(probe[PROBE_IMAGE_SIZE_STEPS], 2 * int64_t{n});
        EXPECT_EQ(handed->image_count, n);
    }
}

}  // namespace
