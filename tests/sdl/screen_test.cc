// The screen: the panels stacked at the bottom of the window, the queue of
// rectangles and its throttle, a window resized or refused, the build
// buttons' pages, the mouse-over text, and glyphs drawn from the font.
#include <gtest/gtest.h>

#include <SDL.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/frontend.h"
#include "core/util.h"
#include "sdl/sdlmap.h"
#include "tests/sdl/sdl_fixture.h"
#include "tests/support/tempdir.h"
#include "ui/prefs.h"
#include "ui/ui.h"

namespace {

using sdl_test::pixel;
using sdl_test::SdlTest;

constexpr Uint32 panel_background = 0x002864;
constexpr Uint32 handle_colour = 0xC86464;

a_panel *bottom() { return sscreen->panels; }
a_panel *mouseover() { return sscreen->panels->next; }

TEST_F(SdlTest, PanelsStackUpFromTheBottomOfTheWindow)
{
    open_window(900, 700);
    a_screen *screen = open_screen();
    ASSERT_EQ(screen, sscreen);
    EXPECT_STREQ(bottom()->name, "Bottom");
    EXPECT_EQ(bottom()->y, 570);
    EXPECT_EQ(bottom()->h, 130);
    EXPECT_EQ(bottom()->w, 900);
    EXPECT_STREQ(mouseover()->name, "Mouseover");
    EXPECT_EQ(mouseover()->y, 550);
    EXPECT_EQ(mouseover()->h, 20);
    EXPECT_EQ(screen->map->vp->pixel_width, 900);
    EXPECT_EQ(screen->map->vp->pixel_height, 550);
    EXPECT_EQ(screen->map->vp->power, 5);
    EXPECT_EQ(screen->map->screen, screen);
    // Ten build buttons, column by column.
    ASSERT_EQ(bottom()->numbuttons, 10);
    EXPECT_EQ(bottom()->buttons[1]->x, 300);
    EXPECT_EQ(bottom()->buttons[1]->y, 56);
    EXPECT_EQ(bottom()->buttons[2]->x, 352);
    EXPECT_EQ(bottom()->buttons[9]->x, 508);
    // The overview's power is the largest whose area fits the box: on a
    // 20 by 10 area power 3 (12 by 10 pixels a cell) is 240 wide, power 2
    // 80 by 40.
    a_map *overview = screen->overview;
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->vp->power, 2);
    EXPECT_EQ(overview->vp->pixel_width, 80);
    EXPECT_EQ(overview->vp->pixel_height, 40);
    EXPECT_EQ(overview->vp->draw_unit_names, 0);
    EXPECT_EQ(overview->vp->draw_feature_names, 0);
    EXPECT_EQ(overview->x, 900 - 216 + 60);
    EXPECT_EQ(overview->y, 570 + 10 + 35);
    // The panel was drawn: its background, its corner handle.
    EXPECT_EQ(pixel(mscreen, 250, 640), panel_background);
    EXPECT_EQ(pixel(mscreen, 895, 695), handle_colour);
}

TEST_F(SdlTest, TheMainViewStartsFromThePreferences)
{
    default_vp.power = 3;
    interpret_preferences(read_form_from_string("((default-power 9) (default-draw-grid 0))",
                                                nullptr, nullptr,
                                                static_cast<const char **>(nullptr)));
    open_window(640, 480);
    open_screen();
    // Held to the zoom-in limit.
    EXPECT_EQ(sscreen->map->vp->power, 6);
    EXPECT_EQ(sscreen->map->vp->draw_grid, 0);
    EXPECT_EQ(sscreen->map->vp->draw_people, 1);
}

TEST_F(SdlTest, AWindowLowerThanThePanelsLeavesTheMapAPixel)
{
    open_window(300, 100);
    open_screen();
    EXPECT_EQ(sscreen->map->vp->pixel_width, 300);
    EXPECT_EQ(sscreen->map->vp->pixel_height, 1);
    EXPECT_EQ(bottom()->y, -30);
    EXPECT_EQ(mouseover()->y, -50);
    // Redraws cut every rectangle to the window and never ask the viewport
    // for an empty size.
    sdl_test::now_ms += 100;
    redraw_screen(sscreen);
    EXPECT_EQ(error_popped_up, 0);
}

TEST_F(SdlTest, RectanglesAreCutToTheWindowAndEmptyOnesDropped)
{
    open_window(400, 300);
    open_screen();
    sscreen->numupdates = 0;
    struct rect_case {
        int x, y, w, h;
        bool kept;
        int kx, ky, kw, kh;
    };
    const rect_case cases[] = {
        {-5, 10, 20, 8, true, 0, 10, 20, 8},
        {10, -3, 5, 5, true, 10, 0, 5, 5},
        {390, 295, 50, 50, true, 390, 295, 10, 5},
        {401, 10, 5, 5, false, 0, 0, 0, 0},
        {10, 301, 5, 5, false, 0, 0, 0, 0},
        {400, 10, 5, 5, false, 0, 0, 0, 0},
        {10, 10, 0, 5, false, 0, 0, 0, 0},
        {10, 10, 5, -2, false, 0, 0, 0, 0},
    };
    for (const rect_case &c : cases) {
        int before = sscreen->numupdates;
        add_update(sscreen, c.x, c.y, c.w, c.h);
        if (!c.kept) {
            EXPECT_EQ(sscreen->numupdates, before) << c.x << "," << c.y;
            continue;
        }
        ASSERT_EQ(sscreen->numupdates, before + 1) << c.x << "," << c.y;
        const SDL_Rect &r = sscreen->updates[before];
        EXPECT_EQ(r.x, c.kx);
        EXPECT_EQ(r.y, c.ky);
        EXPECT_EQ(r.w, c.kw);
        EXPECT_EQ(r.h, c.kh);
    }
}

TEST_F(SdlTest, UpdatesAreThrottledAndAFullQueueDrawnFirst)
{
    open_window(400, 300);
    open_screen();
    sdl_test::now_ms += 100;
    update_screen(sscreen, 1);
    Uint32 drawn_at = last_redraw;
    // Within 20 ms nothing is drawn and the queue stays.
    sdl_test::now_ms += 19;
    add_update(sscreen, 0, 0, 10, 10);
    update_screen(sscreen, 0);
    EXPECT_EQ(sscreen->numupdates, 1);
    EXPECT_EQ(last_redraw, drawn_at);
    sdl_test::now_ms += 1;
    update_screen(sscreen, 0);
    EXPECT_EQ(sscreen->numupdates, 0);
    EXPECT_EQ(last_redraw, sdl_test::now_ms);
    // Ticks compared by their unsigned difference, across the wrap.
    last_redraw = 0xFFFFFFF0u;
    sdl_test::now_ms = 5;
    add_update(sscreen, 0, 0, 10, 10);
    update_screen(sscreen, 0);
    EXPECT_EQ(sscreen->numupdates, 0);
    // The 1001st rectangle draws the thousand first, even within 20 ms.
    for (int i = 0; i < max_screen_updates; ++i)
        add_update(sscreen, i % 400, 0, 1, 1);
    EXPECT_EQ(sscreen->numupdates, max_screen_updates);
    sdl_test::now_ms += 1;
    add_update(sscreen, 7, 8, 9, 10);
    ASSERT_EQ(sscreen->numupdates, 1);
    EXPECT_EQ(sscreen->updates[0].x, 7);
    EXPECT_EQ(last_redraw, sdl_test::now_ms);
}

TEST_F(SdlTest, ACollapsedPanelShowsOnlyItsHandle)
{
    open_window(400, 300);
    open_screen();
    SDL_FillRect(sscreen->surface, nullptr, 0);
    a_panel *panel = bottom();
    panel->h = 10;
    draw_panel(sscreen, panel);
    EXPECT_EQ(pixel(sscreen->surface, panel->x + 100, panel->y + 5), 0u);
    EXPECT_EQ(pixel(sscreen->surface, panel->x + panel->w - 5, panel->y + 5), handle_colour);
    panel->h = panel->full_h;
    draw_panel(sscreen, panel);
    EXPECT_EQ(pixel(sscreen->surface, panel->x + 100, panel->y + 50), panel_background);
}

// The frames of panels and buttons take their colours from the display's
// own generator: a redraw in the middle of a pass leaves the game's
// generator as it was, or the window's copy of a networked game would go
// out of step with the others.
TEST_F(SdlTest, RedrawingPanelsDrawsNothingFromTheGamesGenerator)
{
    open_window(400, 300);
    open_screen();
    a_panel *panel = bottom();
    panel->h = panel->full_h;
    randstate = 4242;
    const uint64_t draws = random_draws;
    std::set<Uint32> frames;
    for (int i = 0; i < 8; ++i) {
        draw_panel(sscreen, panel);
        frames.insert(pixel(sscreen->surface, panel->x, panel->y + panel->h / 2));
    }
    EXPECT_EQ(randstate, 4242);
    EXPECT_EQ(random_draws, draws);
    // The frames still change colour from one redraw to the next.
    EXPECT_GT(frames.size(), 1u);
}

std::vector<std::pair<int, int>> modes_asked;
SDL_Surface *(*real_mode)(int, int) = nullptr;
SDL_Surface *refuse_first_mode(int w, int h)
{
    modes_asked.emplace_back(w, h);
    return modes_asked.size() == 1 ? nullptr : real_mode(w, h);
}

TEST_F(SdlTest, AResizeRemakesTheSurfacesOrKeepsTheOldSize)
{
    open_window(400, 300);
    open_screen();
    resize_screen(sscreen, 500, 400);
    EXPECT_EQ(mainw, 500);
    EXPECT_EQ(mainh, 400);
    EXPECT_EQ(sscreen->surface->w, 500);
    EXPECT_EQ(sscreen->surface->h, 400);
    EXPECT_EQ(sscreen->map->vp->pixel_height, 250);
    EXPECT_EQ(bottom()->y, 270);
    EXPECT_EQ(error_popped_up, 0);
    // SDL refuses the new size: a warning, and the old size again.
    real_mode = set_video_mode;
    set_video_mode = refuse_first_mode;
    modes_asked.clear();
    resize_screen(sscreen, 640, 480);
    ASSERT_EQ(modes_asked.size(), 2u);
    EXPECT_EQ(modes_asked[1], std::make_pair(500, 400));
    EXPECT_EQ(error_popped_up, 1);
    EXPECT_EQ(mainw, 500);
    EXPECT_EQ(mscreen->w, 500);
    EXPECT_EQ(sscreen->surface->w, 500);
    EXPECT_EQ(bottom()->y, 270);
}

// 19 prototypes: three pages, starting at 0, 9 and 17.
TEST_F(SdlTest, BuildButtonPagesShowEveryPrototype)
{
    open_window(800, 600);
    open_screen();
    protobuttons.clear();
    for (int i = 0; i < 19; ++i)
        protobuttons.push_back(a_protobutton{"t" + std::to_string(i), "Build t" + std::to_string(i),
                                             nullptr, build_from_button, i});
    protobuttons.back().label = "Stop";
    protobuttons.back().callback = nullptr;
    auto labels = [] {
        std::vector<std::string> shown;
        for (int i = 0; i < bottom()->numbuttons; ++i)
            if (bottom()->buttons[i]->visible)
                shown.push_back(bottom()->buttons[i]->label);
        return shown;
    };
    auto press = [](const char *label) {
        for (int i = 0; i < bottom()->numbuttons; ++i) {
            a_button *b = bottom()->buttons[i];
            if (b->visible && b->label == label) {
                b->callback(b);
                return;
            }
        }
        ADD_FAILURE() << "no button " << label;
    };
    using list = std::vector<std::string>;
    show_build_buttons(sscreen);
    EXPECT_EQ(labels(), (list{"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "Next"}));
    press("Next");
    EXPECT_EQ(button_offset, 9);
    EXPECT_EQ(labels(),
              (list{"Prev", "t9", "t10", "t11", "t12", "t13", "t14", "t15", "t16", "Next"}));
    press("Next");
    EXPECT_EQ(button_offset, 17);
    EXPECT_EQ(labels(), (list{"Prev", "t17", "Stop"}));
    EXPECT_EQ(bottom()->buttons[1]->help, "Build t17");
    EXPECT_EQ(bottom()->buttons[1]->utype, 17);
    press("Prev");
    EXPECT_EQ(button_offset, 9);
    press("Prev");
    EXPECT_EQ(button_offset, 0);
    EXPECT_EQ(labels().front(), "t0");

    // Thirteen: nine and "Next", then "Prev", three and "Stop".
    protobuttons.resize(13);
    protobuttons.back().label = "Stop";
    button_offset = 0;
    show_build_buttons(sscreen);
    EXPECT_EQ(labels().back(), "Next");
    EXPECT_EQ(labels().size(), 10u);
    press("Next");
    EXPECT_EQ(labels(), (list{"Prev", "t9", "t10", "t11", "Stop"}));
    // An offset past the prototypes starts again at the first page; no
    // prototypes, no buttons.
    button_offset = 40;
    show_build_buttons(sscreen);
    EXPECT_EQ(button_offset, 0);
    protobuttons.clear();
    show_build_buttons(sscreen);
    EXPECT_TRUE(labels().empty());
}

TEST_F(SdlTest, MouseOverTextNamesPanelsAndButtons)
{
    open_window(800, 600);
    open_screen();
    protobuttons = {a_protobutton{"inf", "Build infantry", nullptr, build_from_button, 0},
                    a_protobutton{"Stop", "", nullptr, nullptr, -1}};
    show_build_buttons(sscreen);
    struct over_case {
        int x, y;
        const char *text;
    };
    const over_case cases[] = {
        {50, 460, "Mouseover"},
        {50, 520, "Bottom"},
        // The first build button, with its help; "Stop" has only its label.
        {310, 480, "Build infantry"},
        {310, 530, "Stop"},
        // A hidden button is only the panel.
        {360, 480, "Bottom"},
        // The main map: no cell line yet.
        {50, 50, ""},
    };
    for (const over_case &c : cases) {
        sscreen->mousex = c.x;
        sscreen->mousey = c.y;
        screen_oneliner(sscreen);
        EXPECT_EQ(mouseover_buf, c.text) << c.x << "," << c.y;
        EXPECT_EQ(screen_oneliner(sscreen), 0);
    }
    sscreen->mousex = 50;
    sscreen->mousey = 520;
    EXPECT_EQ(screen_oneliner(sscreen), 1);
}

TEST_F(SdlTest, RectangleIntersectionsAndLines)
{
    struct meet_case {
        SDL_Rect a, b;
        int met;
        SDL_Rect r;
    };
    const meet_case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, 1, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, 0, {10, 0, 0, 5}},
        {{0, 0, 10, 10}, {20, 20, 5, 5}, 0, {20, 20, 0, 0}},
        {{-5, -5, 10, 10}, {0, 0, 3, 30}, 1, {0, 0, 3, 5}},
    };
    for (const meet_case &c : cases) {
        SDL_Rect r;
        EXPECT_EQ(SDLIntersectRect(&c.a, &c.b, &r), c.met);
        EXPECT_EQ(r.x, c.r.x);
        EXPECT_EQ(r.y, c.r.y);
        EXPECT_EQ(r.w, c.r.w);
        EXPECT_EQ(r.h, c.r.h);
    }
    open_window(64, 64);
    SDL_Surface *s = mscreen;
    SDL_FillRect(s, nullptr, 0);
    Uint32 white = SDL_MapRGB(s->format, 255, 255, 255);
    draw_line(s, 20, 5, 10, 5, white);
    EXPECT_EQ(pixel(s, 10, 5), 0xFFFFFFu);
    EXPECT_EQ(pixel(s, 19, 5), 0xFFFFFFu);
    EXPECT_EQ(pixel(s, 20, 5), 0u);
    draw_line(s, 3, 30, 3, 20, white);
    EXPECT_EQ(pixel(s, 3, 20), 0xFFFFFFu);
    EXPECT_EQ(pixel(s, 3, 30), 0u);
    // A slanted line draws nothing.
    draw_line(s, 40, 40, 50, 50, white);
    EXPECT_EQ(pixel(s, 45, 45), 0u);
    draw_rect(s, 30, 10, 10, 6, white);
    EXPECT_EQ(pixel(s, 30, 10), 0xFFFFFFu);
    EXPECT_EQ(pixel(s, 39, 15), 0xFFFFFFu);
    EXPECT_EQ(pixel(s, 35, 12), 0u);
}

// A font of the documented layout, each glyph (the right half of its 14 by
// 14 cell) filled with a colour of its own above its middle and magenta
// below, and its cell's left half grey.
SDL_Surface *make_font()
{
    SDL_Surface *font =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 16 * 14, 6 * 14, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_FillRect(font, nullptr, SDL_MapRGB(font->format, 255, 0, 255));
    for (int c = 32; c < 128; ++c) {
        int cx = (c - 32) % 16 * 14, cy = (c - 32) / 16 * 14;
        SDL_Rect left = {static_cast<Sint16>(cx), static_cast<Sint16>(cy), 7, 14};
        SDL_FillRect(font, &left, SDL_MapRGB(font->format, 128, 128, 128));
        SDL_Rect glyph = {static_cast<Sint16>(cx + 7), static_cast<Sint16>(cy), 7, 7};
        SDL_FillRect(font, &glyph, SDL_MapRGB(font->format, static_cast<Uint8>(c), 1, 2));
    }
    return font;
}

std::vector<std::pair<int, std::string>> strings_drawn;
void record_string(int x, int, const char *text) { strings_drawn.emplace_back(x, text); }

TEST_F(SdlTest, GlyphsComeFromTheRightHalfOfTheirCell)
{
    pelko_test::ProcessSettingsKept kept;
    pelko_test::TempDir dir;
    unsetenv("ZODUVEVO");
    SDL_Surface *made = make_font();
    ASSERT_EQ(SDL_SaveBMP(made, dir.file("font.bmp").c_str()), 0);
    SDL_FreeSurface(made);
    // No library directory has the font: none.
    init_library_path((dir.path() + "/none").c_str());
    EXPECT_EQ(load_small_font(), nullptr);
    init_library_path(dir.path().c_str());
    small_font = load_small_font();
    ASSERT_NE(small_font, nullptr);

    open_window(200, 100);
    SDL_Surface *s = mscreen;
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 255));
    strings_drawn.clear();
    draw_string_observer = record_string;
    // "A" (65) lies at (21, 28) of the font; a control character and one
    // above 127 draw nothing and keep their place.  (The grid would put
    // character 16 at y -14, and a clipped blit would draw its last row.)
    draw_string(s, 10, 20, "A\x10\xC8~");
    ASSERT_EQ(strings_drawn.size(), 1u);
    EXPECT_EQ(strings_drawn[0].second, "A\x10\xC8~");
    EXPECT_EQ(pixel(s, 10, 20), 0x410102u);
    EXPECT_EQ(pixel(s, 16, 26), 0x410102u);
    // Magenta is transparent; the cell's left half is never drawn.
    EXPECT_EQ(pixel(s, 12, 30), 0x0000FFu);
    EXPECT_EQ(pixel(s, 17, 20), 0x0000FFu);
    for (int y = 20; y < 40; ++y)
        EXPECT_EQ(pixel(s, 20, y), 0x0000FFu) << y;
    EXPECT_EQ(pixel(s, 24, 20), 0x0000FFu);
    // "~" (126) three places on.
    EXPECT_EQ(pixel(s, 31, 20), 0x7E0102u);
    EXPECT_EQ(pixel(s, 37, 26), 0x7E0102u);
    EXPECT_EQ(pixel(s, 38, 20), 0x0000FFu);
}

}  // namespace
