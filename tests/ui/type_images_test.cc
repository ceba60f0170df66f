// The images of unit, material and terrain types and of side emblems: the
// family names, the generated pictures of types without images, the
// families in use and their order in a save, the debugging listing, the
// display characters, and what a side sees at a cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/util.h"
#include "gdl/write.h"
#include "net/net.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "tests/ui/imf_support.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

using imftest::read_forms;
using imftest::written;

class TypeImagesTest : public pelko_test::EngineTest {
  protected:
    void TearDown() override { reset_engine(); }
};

// The bytes of a bitmap, or an empty vector for none.
std::vector<int> bytes_of(const uint8_t *bits, int n)
{
    std::vector<int> out;
    if (bits != nullptr)
        out.assign(bits, bits + n);
    return out;
}

// Rows of two bytes, each row given once per range of rows.
std::vector<int> rows16(std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> ranges)
{
    std::vector<int> out(32, 0);
    for (const auto &r : ranges)
        for (int row = r.first.first; row <= r.first.second; ++row) {
            out[2 * row] = r.second.first;
            out[2 * row + 1] = r.second.second;
        }
    return out;
}

std::string unit_types(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "(unit-type u" + std::to_string(i) + ")\n";
    return text;
}

// Unit types 0, 1 and 300: the index bits on rows 2-13 (its low 8 bits
// in each byte), the bar on rows 7 and 8, the mask inset by one pixel.
TEST_F(TypeImagesTest, GeneratedUnitPictures)
{
    read_forms(unit_types(301) + "(terrain-type plain)\n");
    struct row {
        int u;
        int hi, lo;
    } rows[] = {{0, 0x00, 0x00}, {1, 0x00, 0x10}, {300, 0x12, 0xC0}};
    std::vector<int> mask = rows16({{{1, 14}, {0x7F, 0xFE}}});
    for (const row &r : rows) {
        a_image_family *imf = get_unit_type_images(nullptr, r.u);
        ASSERT_NE(imf, nullptr);
        EXPECT_STREQ(imf->name, ("u" + std::to_string(r.u)).c_str());
        EXPECT_EQ(imf->placeholder, 1);
        ASSERT_EQ(imf->image_count, 1);
        a_image *img = imf->images;
        EXPECT_EQ(img->width, 16);
        EXPECT_EQ(img->height, 16);
        EXPECT_EQ(bytes_of(img->mono_bits, 32),
                  rows16({{{2, 13}, {r.hi, r.lo}}, {{7, 8}, {0x1F, 0xF8}}}))
            << r.u;
        EXPECT_EQ(bytes_of(img->mask_bits, 32), mask) << r.u;
    }
    EXPECT_EQ(big_unit_images, 0);
    EXPECT_EQ(get_unit_type_images(nullptr, -1), nullptr);
    EXPECT_EQ(get_unit_type_images(nullptr, 301), nullptr);
    // A second request finds the family with its picture and keeps it.
    a_image *first = find_imf("u1")->images;
    EXPECT_EQ(get_unit_type_images(nullptr, 1)->images, first);
    EXPECT_EQ(find_imf("u1")->image_count, 1);
}

// Materials get an 8 by 8 tile and a grey 1 by 1 tile; terrain the same
// 8 by 8 pattern.  Saved, the grey is written as its components.
TEST_F(TypeImagesTest, GeneratedMaterialAndTerrainTiles)
{
    read_forms("(unit-type a)(material-type m0)(material-type m1)(material-type m2)\n"
               "(terrain-type t0)(terrain-type t1)\n");
    int greys[] = {15000, 30000, 45000};
    for (int m = 0; m < 3; ++m) {
        a_image_family *imf = get_material_type_images(nullptr, m);
        ASSERT_NE(imf, nullptr);
        EXPECT_EQ(imf->placeholder, 1);
        ASSERT_EQ(imf->image_count, 2);
        a_image *solid = imf->images;
        a_image *tile = solid->next;
        ASSERT_EQ(solid->width, 1);
        EXPECT_EQ(solid->tile, 1);
        ASSERT_NE(solid->color_table, nullptr);
        EXPECT_EQ(solid->color_count, 1);
        std::vector<int> entry(solid->color_table, solid->color_table + 4);
        EXPECT_EQ(entry, (std::vector<int>{0, greys[m], greys[m], greys[m]})) << m;
        // The same single entry as its palette.
        ASSERT_TRUE(consp(solid->palette)) << m;
        EXPECT_FALSE(consp(cdr(solid->palette))) << m;
        std::vector<int> parsed(4, -1);
        parse_lisp_palette_entry(car(solid->palette), &parsed[0], &parsed[1], &parsed[2],
                                 &parsed[3]);
        EXPECT_EQ(parsed, (std::vector<int>{0, greys[m], greys[m], greys[m]})) << m;
        EXPECT_EQ(tile->width, 8);
        EXPECT_EQ(tile->height, 8);
        EXPECT_EQ(tile->tile, 1);
        int b = m << 2;
        EXPECT_EQ(bytes_of(tile->mono_bits, 8), (std::vector<int>{0, b, b, 0x7E, b, b, 0, 0}));
        EXPECT_EQ(tile->mask_bits, nullptr);
    }
    EXPECT_NE(written("m1").find("(imf \"m1\" ((1 1) 30000 30000 30000))"), std::string::npos)
        << written("m1");
    a_image_family *t1 = get_terrain_type_images(nullptr, 1);
    ASSERT_NE(t1, nullptr);
    ASSERT_EQ(t1->image_count, 1);
    EXPECT_EQ(t1->images->tile, 1);
    EXPECT_EQ(bytes_of(t1->images->mono_bits, 8),
              (std::vector<int>{0, 4, 4, 0x7E, 4, 4, 0, 0}));
    EXPECT_EQ(get_terrain_type_images(nullptr, 2), nullptr);
    EXPECT_EQ(get_material_type_images(nullptr, 3), nullptr);
}

// Names: "image-name" first, then the unit type's internal name, else the
// type's name.  A family with images is used as it is; a first image wider
// than 32 makes unit images big.  An unusable name gives no family.
TEST_F(TypeImagesTest, FamilyNames)
{
    read_forms("(unit-type soldier (image-name \"trooper\"))\n"
               "(unit-type tank (name-internal \"armour\"))\n"
               "(unit-type wide (image-name \"\"))\n"
               "(unit-type odd (image-name \"no good\"))\n"
               "(material-type ore (image-name \"rock\"))(material-type coal)\n"
               "(terrain-type sea (image-name \"water\"))(terrain-type land)\n"
               "(imf \"wide\" ((48 40) (mono \"" + std::string(240, '0') + "\")))\n");
    EXPECT_STREQ(get_unit_type_images(nullptr, 0)->name, "trooper");
    EXPECT_STREQ(get_unit_type_images(nullptr, 1)->name, "armour");
    EXPECT_EQ(big_unit_images, 0);
    a_image_family *wide = get_unit_type_images(nullptr, 2);
    ASSERT_NE(wide, nullptr);
    EXPECT_STREQ(wide->name, "wide");
    EXPECT_EQ(wide->placeholder, 0);
    EXPECT_EQ(wide->image_count, 1);
    EXPECT_EQ(big_unit_images, 1);
    headless::clear();
    EXPECT_EQ(get_unit_type_images(nullptr, 3), nullptr);
    EXPECT_NE(modtest::joined_reports().find("\"no good\" is not a valid image family name"),
              std::string::npos);
    EXPECT_STREQ(get_material_type_images(nullptr, 0)->name, "rock");
    EXPECT_STREQ(get_material_type_images(nullptr, 1)->name, "coal");
    EXPECT_STREQ(get_terrain_type_images(nullptr, 0)->name, "water");
    EXPECT_STREQ(get_terrain_type_images(nullptr, 1)->name, "land");
    std::vector<std::string> names;
    for (int i = 0; i < num_recorded_imfs; ++i)
        names.push_back(recorded_imfs[i]->name);
    EXPECT_EQ(names, (std::vector<std::string>{"trooper", "armour", "wide", "rock", "coal",
                                               "water", "land"}));
}

a_image_family *substitute = nullptr;
int hook_calls = 0;
a_image_family *substituting_hook(a_image_family *, a_image *image, int redo)
{
    ++hook_calls;
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(redo, 0);
    return substitute;
}

// The front end's hook is handed the generated family and its answer is
// the family the getter records and answers.
TEST_F(TypeImagesTest, HookReplacesGeneratedFamily)
{
    read_forms("(unit-type a)(material-type m)(terrain-type t)(side 1)\n");
    substitute = get_imf("other");
    imf_interp_hook = substituting_hook;
    hook_calls = 0;
    EXPECT_EQ(get_unit_type_images(nullptr, 0), substitute);
    EXPECT_EQ(hook_calls, 1);
    EXPECT_EQ(find_imf("a")->placeholder, 1);
    EXPECT_EQ(get_material_type_images(nullptr, 0), substitute);
    EXPECT_EQ(get_terrain_type_images(nullptr, 0), substitute);
    EXPECT_EQ(get_emblem_images(nullptr, nullptr), substitute);
    EXPECT_EQ(hook_calls, 4);
    ASSERT_EQ(num_recorded_imfs, 1);
    EXPECT_EQ(recorded_imfs[0], substitute);
    imf_interp_hook = nullptr;
}

// One entry per name; room for the types and 17 more at first, then half
// as much again each time it fills.
TEST_F(TypeImagesTest, RecordingKeepsOneEntryPerNameAndGrows)
{
    read_forms("(unit-type a)(unit-type b)(terrain-type t)\n");
    record_imf_get(nullptr);
    EXPECT_EQ(recorded_imfs, nullptr);
    a_image_family *f = get_imf("f");
    record_imf_get(f);
    record_imf_get(f);
    EXPECT_EQ(num_recorded_imfs, 1);
    EXPECT_EQ(max_recorded_imfs, 1 + 2 + 17);
    for (int i = 0; i < 20; ++i)
        record_imf_get(get_imf(("g" + std::to_string(i)).c_str()));
    EXPECT_EQ(num_recorded_imfs, 21);
    EXPECT_EQ(max_recorded_imfs, 30);
    for (int i = 0; i < 20; ++i)
        record_imf_get(get_imf(("g" + std::to_string(i)).c_str()));
    EXPECT_EQ(num_recorded_imfs, 21);
    EXPECT_EQ(recorded_imfs[0], f);
    EXPECT_STREQ(recorded_imfs[20]->name, "g19");
    for (int i = 0; i < 10; ++i)
        record_imf_get(get_imf(("h" + std::to_string(i)).c_str()));
    EXPECT_EQ(max_recorded_imfs, 45);
    EXPECT_EQ(num_recorded_imfs, 31);
}

std::string saved_families()
{
    char *buf = nullptr;
    size_t size = 0;
    write_output = open_memstream(&buf, &size);
    write_image_families();
    fclose(write_output);
    write_output = nullptr;
    std::string out(buf, size);
    free(buf);
    return out;
}

// The families are saved in name order whatever the order they were met
// in; read back and recorded in another order they save the same bytes.
TEST_F(TypeImagesTest, SavedFamiliesInNameOrder)
{
    read_forms("(unit-type zulu)(unit-type alpha)(unit-type Mike)(material-type ore)\n"
               "(terrain-type sea)(terrain-type beach)\n");
    get_unit_type_images(nullptr, 0);
    get_terrain_type_images(nullptr, 0);
    get_unit_type_images(nullptr, 1);
    get_material_type_images(nullptr, 0);
    get_terrain_type_images(nullptr, 1);
    get_unit_type_images(nullptr, 2);
    std::string first = saved_families();
    std::vector<size_t> at;
    for (const char *name : {"Mike", "alpha", "beach", "ore", "sea", "zulu"}) {
        at.push_back(first.find("(imf \"" + std::string(name) + "\""));
        ASSERT_NE(at.back(), std::string::npos) << name << "\n" << first;
    }
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << first;

    read_forms(first);
    EXPECT_EQ(modtest::joined_reports(), "");
    for (const char *name : {"sea", "zulu", "ore", "Mike", "beach", "alpha"})
        record_imf_get(find_imf(name));
    EXPECT_EQ(saved_families(), first);
}

// The debugging listing, only while interface debugging is on; the front
// end's description hook is asked for every image either way.
int described = 0;
void describing_hook(a_side *, a_image *image)
{
    ++described;
    if (DebugG)
        debugg_printf(" <%d>", image->width);
}

TEST_F(TypeImagesTest, DescribeListsFamilyAndImages)
{
    read_forms("(unit-type a)(terrain-type t)(side 1 (name \"Reds\"))\n"
               "(imf \"pics\" ((8 8) (mono \"" + std::string(16, 'f') + "\"))\n"
               "  ((16 16 tile) (x 4 16 0) (mono \"" + std::string(64, '0') +
               "\")))\n");
    a_side *reds = side_n(1);
    a_image_family *pics = find_imf("pics");
    a_image_file *file = get_image_file("pics.imf");
    a_image *big = pics->images->next;
    big->terrain = big->connection = big->border = big->transition = 1;
    std::string out = pelko_test::debug_output(dgfp, DebugG, [&] {
        describe_imf(reds, "unit type", "a", nullptr);
        debugg_printf("|\n");
        describe_imf(reds, "unit type", "a", pics);
        pics->source_file = file;
        imf_describe_hook = describing_hook;
        describe_imf(reds, "terrain", "t", pics);
    });
    std::string desig = side_desig(reds);
    EXPECT_EQ(out, "No image family for unit type a for " + desig + "|\n" +
                       "unit type a family for " + desig + " has 2 images\n"
                       "    8x8\n"
                       "    16x16 tile terrain connection border transition 4 subimages\n"
                       "terrain t family for " + desig + " has 2 images and is in pics.imf\n"
                       "    8x8 <8>\n"
                       "    16x16 tile terrain connection border transition 4 subimages <16>\n");
    described = 0;
    std::string quiet = pelko_test::debug_output(dgfp, DebugG, [&] {
        DebugG = 0;
        describe_imf(reds, "terrain", "t", pics);
    });
    EXPECT_EQ(quiet, "");
    EXPECT_EQ(described, 2);
    imf_describe_hook = nullptr;
}

TEST_F(TypeImagesTest, DisplayCharacters)
{
    struct row {
        const char *setting;
        char c1, c2;
    } rows[] = {{"", ' ', ' '}, {"#", '#', '#'}, {"x?", 'x', '?'}, {"abc", 'a', 'b'}};
    for (const row &r : rows) {
        reset_engine();
        read_forms("(unit-type soldier (char \"S\"))(unit-type ship (char \"\"))\n"
                   "(terrain-type sea (char \"~\"))(terrain-type land)\n"
                   "(set unseen-char \"" + std::string(r.setting) + "\")\n");
        init_ui_chars();
        EXPECT_EQ(unseen_char_1, r.c1) << r.setting;
        EXPECT_EQ(unseen_char_2, r.c2) << r.setting;
        ASSERT_NE(unitchars, nullptr);
        EXPECT_EQ(std::string(unitchars, 2), "Ss");
        EXPECT_EQ(std::string(terrchars, 2), "~l");
    }
    // Built once: the characters stay when the types change.
    char *before = unitchars;
    set_g_unseen_char("");
    init_ui_chars();
    EXPECT_EQ(unitchars, before);
    EXPECT_EQ(unseen_char_1, ' ');
}

// Emblem names: the side's own, the first colour of its scheme, its number;
// "s0" for no side.  A name chosen here becomes the side's emblem name.
TEST_F(TypeImagesTest, EmblemNames)
{
    read_forms("(unit-type a)(terrain-type t)\n"
               "(side 1 (emblem-name \"eagle\"))\n"
               "(side 2 (color \"red,blue\"))\n"
               "(side 3)\n"
               "(side 4 (emblem-name \"none\"))\n"
               "(imf \"eagle\" ((8 8) (mono \"" + std::string(16, 'f') + "\")))\n");
    // New sides take a default colour as their emblem name; these two have
    // none, and the third no colour scheme either.
    side_n(2)->emblem_name = nullptr;
    side_n(3)->emblem_name = nullptr;
    side_n(3)->color = nullptr;
    a_image_family *eagle = get_emblem_images(side_n(1), side_n(1));
    ASSERT_NE(eagle, nullptr);
    EXPECT_STREQ(eagle->name, "eagle");
    EXPECT_EQ(eagle->placeholder, 0);

    a_image_family *red = get_emblem_images(side_n(1), side_n(2));
    ASSERT_NE(red, nullptr);
    EXPECT_STREQ(red->name, "red");
    EXPECT_STREQ(side_n(2)->emblem_name, "red");
    EXPECT_EQ(red->placeholder, 1);

    a_image_family *s3 = get_emblem_images(side_n(1), side_n(3));
    ASSERT_NE(s3, nullptr);
    EXPECT_STREQ(s3->name, "s3");
    EXPECT_STREQ(side_n(3)->emblem_name, "s3");
    ASSERT_EQ(s3->image_count, 1);
    EXPECT_EQ(bytes_of(s3->images->mono_bits, 8),
              (std::vector<int>{0xFF, 3, 3, 3, 3, 3, 3, 0xFF}));
    EXPECT_EQ(bytes_of(s3->images->mask_bits, 8), std::vector<int>(8, 0xFF));

    a_image_family *s0 = get_emblem_images(side_n(1), nullptr);
    ASSERT_NE(s0, nullptr);
    EXPECT_STREQ(s0->name, "s0");
    EXPECT_EQ(bytes_of(s0->images->mono_bits, 8),
              (std::vector<int>{0xFF, 0, 0, 0, 0, 0, 0, 0xFF}));

    a_image_family *none = get_emblem_images(side_n(1), side_n(4));
    ASSERT_NE(none, nullptr);
    EXPECT_STREQ(none->name, "none");
    EXPECT_EQ(none->placeholder, 0);
    EXPECT_EQ(none->images, nullptr);

    std::vector<std::string> names;
    for (int i = 0; i < num_recorded_imfs; ++i)
        names.push_back(recorded_imfs[i]->name);
    EXPECT_EQ(names, (std::vector<std::string>{"eagle", "red", "s3", "s0", "none"}));
}

// In a networked game the name chosen for a side's emblem goes to every
// copy as a command, so that all copies record the same family.
TEST_F(TypeImagesTest, ChosenEmblemNameGoesToEveryCopy)
{
    read_forms("(unit-type a)(terrain-type t)(side 1 (color \"green,red\"))\n");
    a_side *side = side_n(1);
    side->emblem_name = nullptr;
    static std::vector<std::string> *log;
    std::vector<std::string> sent;
    log = &sent;
    my_rid = master_rid = 1;
    numremotes = 2;
    online[1] = online[2] = 1;
    packet_sender = [](int32_t, const char *text) {
        log->push_back(text);
        return 1;
    };
    a_image_family *imf = get_emblem_images(side, side);
    packet_sender = send_packet;
    ASSERT_NE(imf, nullptr);
    EXPECT_STREQ(imf->name, "green");
    EXPECT_STREQ(side->emblem_name, "green");
    int naming = 0;
    for (const std::string &packet : sent)
        naming += packet.find("green") != std::string::npos;
    EXPECT_GE(naming, 1);
    // Named now, the side's emblem is not chosen again.
    sent.clear();
    packet_sender = [](int32_t, const char *text) {
        log->push_back(text);
        return 1;
    };
    EXPECT_EQ(get_emblem_images(side, side), imf);
    packet_sender = send_packet;
    EXPECT_TRUE(sent.empty());
}

}  // namespace
