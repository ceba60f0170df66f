// Opening the display with our library: the cursors, the families of the
// standard game's types and sides, the terrain's image at every power, the
// blasts, transitions and hexagon outlines, and the one warning that sums
// up what is missing.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "sdl/sdlimf.h"
#include "sdl/sdlinit.h"
#include "sdl/sdlmain.h"
#include "sdl/sdlscreen.h"
#include "setup/init.h"
#include "tests/support/engine.h"
#include "tests/support/tempdir.h"
#include "ui/imf.h"
#include "ui/ui.h"
#include "world/side.h"

namespace {

std::string source(const std::string &path) { return std::string(PELKO_SOURCE_DIR) + "/" + path; }

// Every image of the family has its surfaces (each subimage's where it
// has them), except 1x1 tiles, which keep a colour.
bool has_surfaces(a_image_family *family)
{
    if (family == nullptr || family->images == nullptr)
        return false;
    for (a_image *img = family->images; img != nullptr; img = img->next) {
        if (img->width == 1 && img->height == 1) {
            if (img->color_count != 1)
                return false;
        } else if (img->subimage_count > 0) {
            for (int i = 0; i < img->subimage_count; ++i)
                if (image_surface(img->subimages[i]) == nullptr)
                    return false;
        } else if (image_surface(img) == nullptr) {
            return false;
        }
    }
    return true;
}

// The standard game started as the program starts it, up to the display:
// the window, the module, the sides and their players.  Warnings go to
// standard error, never to a file.
class InitDisplayTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        unsetenv("ZODUVEVO");
        unsetenv("PELKOFULLSCREEN");
        setenv("PELKOPREFERENCES", dir_.file("no-prefs").c_str(), 1);
        dir_.chdir_into();
        init_data_structures();
        warnings_logged = 0;
        use_stdio = 1;
    }
    void TearDown() override { reset_engine(); }

    void use_library(const std::string &lib)
    {
        add_library_path(lib.c_str());
        add_library_path(source("images").c_str());
    }

    // Starts the module with the library given; answers the warnings.
    std::string start(const char *module = "standard")
    {
        testing::internal::CaptureStderr();
        initial_ui_init();
        mainmodule = get_game_module(module);
        load_game_module(mainmodule, 1);
        check_game_validity();
        start_player_pre_setup_stage();
        start_player_setup_stage();
        assign_players_to_sides();
        return testing::internal::GetCapturedStderr();
    }

    // init_display; answers its warnings.
    static std::string open_display()
    {
        testing::internal::CaptureStderr();
        init_display();
        return testing::internal::GetCapturedStderr();
    }

    pelko_test::ProcessSettingsKept kept_;
    pelko_test::TempDir dir_;
};

TEST_F(InitDisplayTest, StandardGameWithOurLibrary)
{
    use_library(source("lib"));
    EXPECT_EQ(start(), "");
    ASSERT_NE(dside, nullptr);
    a_cursor *generic = generic_cursor;
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(open_display(), "");
    EXPECT_EQ(imf_describe_hook, describe_sdl_image);
    // The game names the same generic cursor: it is not loaded again.
    EXPECT_EQ(generic_cursor, generic);

    // Terrain: the 1x1 colour below power 3 and the exact image from 3 on.
    struct {
        const char *family;
        int r, g, b;
    } const colours[] = {{"std-sea", 0, 64, 160},     {"std-plains", 120, 190, 80},
                         {"std-desert", 225, 205, 130}, {"std-forest", 30, 110, 45},
                         {"std-hills", 150, 130, 85},  {"std-mountains", 140, 140, 140}};
    int cell_types = 0;
    for (int t = 0; t < numttypes; ++t) {
        SCOPED_TRACE(t_type_name(t));
        a_image_family *family = ui->terrain_type_images[t];
        ASSERT_NE(family, nullptr);
        EXPECT_EQ(family, find_imf(t_image_name(t)));
        EXPECT_TRUE(has_surfaces(family));
        a_image *tile = ui->terrain_color_images[t];
        if (t_subtype(t) != 0) {
            EXPECT_EQ(tile, nullptr);
            continue;
        }
        ++cell_types;
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->width, 1);
        EXPECT_EQ(tile->ui_data, nullptr);
        bool known = false;
        for (const auto &c : colours)
            if (family->name == std::string(c.family)) {
                known = true;
                EXPECT_EQ(tile->red, c.r * 256);
                EXPECT_EQ(tile->green, c.g * 256);
                EXPECT_EQ(tile->blue, c.b * 256);
            }
        EXPECT_TRUE(known) << family->name;
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(ui->terrain_images[p][t], tile) << p;
        for (int p = 3; p < NUMPOWERS; ++p) {
            a_image *img = ui->terrain_images[p][t];
            ASSERT_NE(img, nullptr) << p;
            EXPECT_EQ(img->width, hws[p]) << p;
            EXPECT_EQ(img->height, hhs[p]) << p;
            EXPECT_FALSE(img->derived) << p;
        }
    }
    EXPECT_EQ(cell_types, 6);

    // Units and materials, none a stand-in; the smallest unit picture is 16.
    for (int u = 0; u < numutypes; ++u) {
        SCOPED_TRACE(u_type_name(u));
        a_image_family *family = ui->unit_type_images[u];
        EXPECT_EQ(family, find_imf(u_image_name(u)));
        EXPECT_TRUE(has_surfaces(family));
        EXPECT_EQ(family->placeholder, 0);
    }
    for (int m = 0; m < nummtypes; ++m) {
        EXPECT_EQ(ui->material_type_images[m], find_imf(m_image_name(m)));
        EXPECT_TRUE(has_surfaces(ui->material_type_images[m]));
    }
    EXPECT_EQ(min_w_for_unit_image, 16);
    EXPECT_EQ(min_h_for_unit_image, 16);

    // An emblem for every side, by its colour; none for a number unused.
    int sides = 0;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        int n = side_number(side);
        SCOPED_TRACE(n);
        EXPECT_EQ(ui->emblem_loaded[n], 1);
        ASSERT_NE(side->emblem_name, nullptr);
        a_image_family *family = ui->emblem_images[n];
        ASSERT_NE(family, nullptr);
        EXPECT_EQ(family->name, std::string(side->emblem_name));
        if (std::string(side->emblem_name) != "none") {
            EXPECT_TRUE(has_surfaces(family));
            ++sides;
        }
    }
    EXPECT_GE(sides, 2);
    EXPECT_EQ(ui->emblem_loaded[MAXSIDES], 0);
    EXPECT_EQ(ui->emblem_images[MAXSIDES], nullptr);

    // Blasts, the transitions and the hexagon outlines.
    for (int i = 0; i < num_blast_kinds; ++i) {
        ASSERT_NE(ui->blast_images[i], nullptr);
        EXPECT_EQ(ui->blast_images[i]->name, std::string(blastnames[i]));
        EXPECT_TRUE(has_surfaces(ui->blast_images[i]));
    }
    ASSERT_NE(generic_transition, nullptr);
    EXPECT_EQ(generic_transition->name, std::string("transition"));
    EXPECT_TRUE(has_surfaces(generic_transition));
    for (a_image_family *hexagon : {hexagon_w1, hexagon_w2}) {
        ASSERT_NE(hexagon, nullptr);
        for (int p = 3; p < NUMPOWERS; ++p) {
            a_image *img = best_image(hexagon, hws[p], hhs[p]);
            ASSERT_NE(img, nullptr);
            EXPECT_EQ(img->width, hws[p]);
            EXPECT_NE(image_surface(img), nullptr);
        }
    }
    EXPECT_EQ(hexagon_w1->name, std::string("hexagon-w1"));
    EXPECT_EQ(hexagon_w2->name, std::string("hexagon-w2"));

    // The cursors of the table, with their hot spots; the other codes none.
    struct {
        int code;
        const char *family;
        int x, y;
    } const cursors[] = {{1, "cursor-hand", 0, 0},         {4, "cursor-sword", 0, 0},
                         {8, "cursor-scroll-up", 16, 0},    {9, "cursor-scroll-right", 32, 16},
                         {10, "cursor-scroll-down", 16, 32}, {11, "cursor-scroll-left", 0, 16}};
    int listed = 0;
    for (const auto &c : cursors) {
        SCOPED_TRACE(c.family);
        a_cursor *cursor = ui->cursors[c.code];
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(cursor->surface, image_surface(best_image(find_imf(c.family), 32, 32)));
        EXPECT_EQ(cursor->surface->w, 32);
        EXPECT_EQ(cursor->hotx, c.x);
        EXPECT_EQ(cursor->hoty, c.y);
        ++listed;
    }
    for (int code = 0; code < num_cursor_codes; ++code)
        listed -= ui->cursors[code] != nullptr;
    EXPECT_EQ(listed, 0);
}

// Every family the display asks for is recorded as in use, once.
TEST_F(InitDisplayTest, FamiliesAreRecordedOnce)
{
    use_library(source("lib"));
    start();
    open_display();
    std::set<std::string> names;
    for (int i = 0; i < num_recorded_imfs; ++i)
        EXPECT_TRUE(names.insert(recorded_imfs[i]->name).second) << recorded_imfs[i]->name;
    for (const char *name : {"cursor-pointer", "cursor-hand", "cursor-scroll-left", "transition",
                             "hexagon-w1", "hexagon-w2", "nuke3", "std-sea", "std-infantry"})
        EXPECT_TRUE(names.count(name)) << name;
}

// With interface debugging on, every family is listed with the surfaces
// of its images, each emblem under its own side's name.
TEST_F(InitDisplayTest, DebuggingListsTheFamiliesAndTheirSurfaces)
{
    use_library(source("lib"));
    start();
    FILE *fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    DebugG = 1;
    dgfp = fp;
    open_display();
    DebugG = 0;
    dgfp = nullptr;
    std::string listing(static_cast<size_t>(ftell(fp)), '\0');
    rewind(fp);
    listing.resize(fread(listing.data(), 1, listing.size(), fp));
    fclose(fp);
    std::string shown = side_desig(dside);
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        std::string line = "emblem " + std::string(side_desig(side)) + " family for " + shown;
        EXPECT_NE(listing.find(line), std::string::npos) << line;
    }
    a_image *up = best_image(find_imf("cursor-scroll-up"), 32, 32);
    char surface[64];
    snprintf(surface, sizeof surface, "    32x32 (SDL surface %p)\n", up->ui_data);
    size_t at = listing.find("cursor cursor-scroll-up family for " + shown + " has 1 images");
    ASSERT_NE(at, std::string::npos) << listing.substr(0, 2000);
    EXPECT_EQ(listing.find(surface), listing.find('\n', at) + 1);
    for (const char *kind : {"unit type", "material type", "terrain type", "blast nuke3",
                             "transition transition", "hexagon-w2 hexagon-w2"})
        EXPECT_NE(listing.find(kind), std::string::npos) << kind;
}

// A cursor: the best image for 32 by 32 of its family, and the hot spot;
// without the family, a warning and none.
TEST_F(InitDisplayTest, GetCursor)
{
    use_library(source("lib"));
    start();
    a_cursor *cursor = get_cursor("cursor-scroll-right", 32, 16);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->surface, image_surface(best_image(find_imf("cursor-scroll-right"), 32, 32)));
    EXPECT_EQ(cursor->hotx, 32);
    EXPECT_EQ(cursor->hoty, 16);
    // The cursor's picture: opaque at its hot spot, transparent opposite.
    SDL_LockSurface(cursor->surface);
    auto at = [&](int x, int y) {
        return static_cast<Uint32 *>(cursor->surface->pixels)[y * cursor->surface->pitch / 4 + x] &
               0xFFFFFF;
    };
    EXPECT_NE(at(31, 16), 0xFF00FFu);
    EXPECT_EQ(at(0, 0), 0xFF00FFu);
    SDL_UnlockSurface(cursor->surface);
    testing::internal::CaptureStderr();
    EXPECT_EQ(get_cursor("cursor-nowhere", 1, 1), nullptr);
    EXPECT_EQ(get_cursor(nullptr, 1, 1), nullptr);
    // No name is the empty one.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: Could not load cursor \"cursor-nowhere\".\n"
              "Warning: Could not load cursor \"\".\n");
}

// The game names another generic cursor: it replaces the one of start-up,
// unless it cannot be loaded.
TEST_F(InitDisplayTest, TheGameCanNameAnotherGenericCursor)
{
    use_library(source("lib"));
    start();
    a_cursor *first = generic_cursor;
    ASSERT_NE(first, nullptr);
    set_g_generic_cursor("cursor-nowhere");
    EXPECT_EQ(open_display(), "Warning: Could not load cursor \"cursor-nowhere\".\n");
    EXPECT_EQ(generic_cursor, first);
    set_g_generic_cursor("cursor-sword");
    EXPECT_EQ(open_display(), "");
    ASSERT_NE(generic_cursor, first);
    EXPECT_EQ(generic_cursor->surface, image_surface(best_image(find_imf("cursor-sword"), 32, 32)));
}

// A library copied without "cursor-scroll-up": one warning, code 8 left
// empty, and scrolling up shows the generic cursor.
TEST_F(InitDisplayTest, AMissingScrollCursorFallsBackToTheGenericOne)
{
    pelko_test::TempDir lib;
    for (const auto &entry : std::filesystem::directory_iterator(source("lib")))
        std::filesystem::copy(entry.path(), lib.file(entry.path().filename().string()));
    // Neither the index nor the family file has it.
    std::ifstream in(source("lib/imf.dir"));
    std::ofstream out(lib.file("imf.dir"), std::ios::trunc);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("cursor-scroll-up ", 0) != 0)
            out << line << "\n";
    out.close();
    std::ifstream forms(source("lib/std-ui.imf"));
    std::ofstream kept(lib.file("std-ui.imf"), std::ios::trunc);
    bool skipping = false;
    for (std::string line; std::getline(forms, line);) {
        if (line.rfind("(imf ", 0) == 0)
            skipping = line == "(imf \"cursor-scroll-up\"";
        if (!skipping)
            kept << line << "\n";
    }
    kept.close();
    use_library(lib.path());
    start();
    EXPECT_EQ(open_display(), "Warning: Could not load cursor \"cursor-scroll-up\".\n");
    EXPECT_EQ(ui->cursors[CURSOR_SCROLL_UP], nullptr);
    ASSERT_NE(ui->cursors[CURSOR_SCROLL_DOWN], nullptr);
    a_screen screen{};
    screen.mode = CURSOR_MOVE;
    screen.cursor_kind = CURSOR_NORMAL;
    screen.scroll_code[0] = CURSOR_SCROLL_UP;
    screen.scroll_code[1] = CURSOR_NO_SCROLL;
    ASSERT_EQ(use_cursors, 1);
    set_tool_cursor(&screen);
    EXPECT_EQ(screen.cursor, generic_cursor);
    screen.scroll_code[0] = CURSOR_SCROLL_DOWN;
    set_tool_cursor(&screen);
    EXPECT_EQ(screen.cursor, ui->cursors[CURSOR_SCROLL_DOWN]);
}

// Types and a side whose families the library lacks get stand-in pictures
// and one warning: terrain, then units, then sides (the summary starts with
// a blank of its own).
TEST_F(InitDisplayTest, MissingFamiliesGiveOneSummary)
{
    use_library(source("lib"));
    dir_.write("tiny.g",
               "(game-module \"tiny\")\n"
               "(terrain-type goo)\n(terrain-type muck (image-name \"std-sea\"))\n"
               "(unit-type blob)\n(unit-type wisp (image-name \"std-town\"))\n"
               "(side 1 (emblem-name \"nosuch\"))\n(side 2 (emblem-name \"red\"))\n"
               "(set sides-min 2)\n");
    add_library_path(dir_.path().c_str());
    start("tiny");
    ASSERT_NE(dside, nullptr);
    EXPECT_EQ(open_display(),
              "Warning: Could not find  1 unit images 1 terrain images 1 emblems - goo,blob,"
                  + std::string(side_desig(side_n(1))) + ".\n");
    EXPECT_EQ(ui->unit_type_images[0]->placeholder, 1);
    EXPECT_EQ(ui->unit_type_images[1]->placeholder, 0);
    EXPECT_TRUE(has_surfaces(ui->unit_type_images[0]));
    EXPECT_TRUE(has_surfaces(ui->terrain_type_images[0]));
    EXPECT_TRUE(has_surfaces(ui->emblem_images[1]));
}

// The emblem tables hold every side number: a side above a lowered
// "sides-max" still gets its emblem.
TEST_F(InitDisplayTest, EmblemsOfSidesAboveALoweredSidesMax)
{
    use_library(source("lib"));
    set_g_sides_wanted(4);
    start();
    a_side *fourth = side_n(4);
    ASSERT_NE(fourth, nullptr);
    set_g_sides_max(2);
    EXPECT_EQ(open_display(), "");
    EXPECT_EQ(ui->emblem_loaded[4], 1);
    ASSERT_NE(ui->emblem_images[4], nullptr);
    EXPECT_EQ(ui->emblem_images[4]->name, std::string(fourth->emblem_name));
    EXPECT_TRUE(has_surfaces(ui->emblem_images[4]));
}

}  // namespace
