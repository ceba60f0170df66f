// Following the pointer and the keys: keypad scrolling and what stops it,
// the focus with and without a cursor of the program's own, edge scrolling
// on a stepped clock, the events of the window and the pointer, and clicks
// on the panels.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/timestuff.h"
#include "sdl/sdlmap.h"
#include "tests/sdl/sdl_fixture.h"

namespace {

using sdl_test::SdlTest;

// The keyboard as the tests hold it: the key is down for a number of
// readings, then up.
std::vector<Uint8> keys(SDLK_LAST, 0);
int readings_held = 0;
SDLKey held_key = SDLK_KP6;
Uint8 *held_keys(int *numkeys)
{
    *numkeys = SDLK_LAST;
    keys[held_key] = readings_held > 0 ? 1 : 0;
    if (readings_held > 0)
        --readings_held;
    return keys.data();
}

class EventsTest : public SdlTest {
  protected:
    void SetUp() override
    {
        SdlTest::SetUp();
        open_window(400, 300);
        open_screen();
        sdl_key_state = held_keys;
        held_key = SDLK_KP6;
        vp = sscreen->map->vp;
        // Start at the left end of the area (880 pixels wide at power 5).
        set_view_position(vp, vp->scroll_x_min, vp->scroll_y);
    }
    void TearDown() override
    {
        if (cursor_.surface != nullptr)
            SDL_FreeSurface(cursor_.surface);
        SdlTest::TearDown();
    }
    void give_cursor()
    {
        cursor_.surface =
            SDL_CreateRGBSurface(SDL_SWSURFACE, 32, 32, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        generic_cursor = &cursor_;
    }
    void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 0); }
    // Hands every waiting event to the loop's handler.
    static void handle_waiting_events()
    {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            handle_event(event);
    }

    a_vp *vp = nullptr;
    a_cursor cursor_{};
};

TEST_F(EventsTest, KeypadScrollingStopsOnEachSign)
{
    int x0 = vp->scroll_x;
    // The key state says the key is up: no step.
    readings_held = 0;
    scroll_while_key_held(sscreen, SDLK_KP6, 4, 0);
    EXPECT_EQ(vp->scroll_x, x0);
    // Held for five readings: five steps.
    readings_held = 5;
    scroll_while_key_held(sscreen, SDLK_KP6, 4, 0);
    EXPECT_EQ(vp->scroll_x, x0 + 20);
    // A key-up waiting in the queue stops it, and stays there.
    SDL_Event up{};
    up.type = SDL_KEYUP;
    up.key.keysym.sym = SDLK_KP6;
    push(up);
    readings_held = 1000;
    scroll_while_key_held(sscreen, SDLK_KP6, 4, 0);
    EXPECT_EQ(vp->scroll_x, x0 + 20);
    SDL_Event waiting;
    EXPECT_EQ(SDL_PollEvent(&waiting), 1);
    EXPECT_EQ(waiting.type, SDL_KEYUP);
    // So does a lost focus, waiting or already seen.
    SDL_Event lost{};
    lost.type = SDL_ACTIVEEVENT;
    lost.active.gain = 0;
    lost.active.state = SDL_APPMOUSEFOCUS;
    push(lost);
    scroll_while_key_held(sscreen, SDLK_KP6, 4, 0);
    EXPECT_EQ(vp->scroll_x, x0 + 20);
    while (SDL_PollEvent(&waiting)) {
    }
    sscreen->has_focus = 0;
    scroll_while_key_held(sscreen, SDLK_KP6, 4, 0);
    EXPECT_EQ(vp->scroll_x, x0 + 20);
    // A key held for ever stops at the scroll limit.
    sscreen->has_focus = 1;
    readings_held = 1000000;
    scroll_while_key_held(sscreen, SDLK_KP6, 4, 0);
    EXPECT_EQ(vp->scroll_x, vp->scroll_x_max);
    EXPECT_GT(readings_held, 1000000 - 200);
}

TEST_F(EventsTest, FocusHidesThePointerOnlyWithACursorOfItsOwn)
{
    sscreen->cursor_kind = 4;
    sscreen->scroll_code[0] = 9;
    focus_changed(sscreen, 1);
    EXPECT_EQ(sscreen->has_focus, 1);
    EXPECT_EQ(use_cursors, 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), 1);
    EXPECT_EQ(sscreen->cursor_kind, 3);
    EXPECT_EQ(sscreen->scroll_code[0], 7);
    EXPECT_EQ(sscreen->cursor, nullptr);

    give_cursor();
    focus_changed(sscreen, 1);
    EXPECT_EQ(use_cursors, 1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), 0);
    EXPECT_EQ(sscreen->cursor, &cursor_);
    focus_changed(sscreen, 0);
    EXPECT_EQ(sscreen->has_focus, 0);
    EXPECT_EQ(use_cursors, 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), 1);
}

TEST_F(EventsTest, EdgeScrollingWaitsThenMovesOnEveryCall)
{
    give_cursor();
    use_cursors = 1;
    elapsed_clock = sdl_test::stepped_elapsed_clock;
    sdl_test::elapsed_ms = 5000;
    // Move off the left end so that the map can go back.
    set_view_position(vp, vp->scroll_x_min + 100, vp->scroll_y);
    int x0 = vp->scroll_x;
    autoscroll(sscreen, 5, 100);
    EXPECT_EQ(sscreen->scroll_code[0], 11);
    EXPECT_EQ(sscreen->scroll_armed[0], 1);
    EXPECT_EQ(vp->scroll_x, x0);
    sdl_test::elapsed_ms += 800;
    autoscroll(sscreen, 5, 100);
    EXPECT_EQ(vp->scroll_x, x0);
    sdl_test::elapsed_ms += 1;
    autoscroll(sscreen, 5, 100);
    EXPECT_EQ(vp->scroll_x, x0 - 8);
    // The timer is not started again.
    autoscroll(sscreen, 6, 100);
    EXPECT_EQ(vp->scroll_x, x0 - 16);
    // Out of the band: disarmed.
    autoscroll(sscreen, 200, 100);
    EXPECT_EQ(sscreen->scroll_code[0], 7);
    EXPECT_EQ(sscreen->scroll_armed[0], 0);
    EXPECT_EQ(vp->scroll_x, x0 - 16);
    // Off both maps, no scrolling at all.
    autoscroll(sscreen, 200, 290);
    EXPECT_EQ(sscreen->scroll_code[0], 7);
    EXPECT_EQ(sscreen->scroll_code[1], 7);
    // Without a cursor of its own the program does not scroll at edges.
    use_cursors = 0;
    autoscroll(sscreen, 5, 100);
    EXPECT_EQ(sscreen->scroll_armed[0], 0);
}

TEST_F(EventsTest, MapsIncludeBothEdges)
{
    a_map *map = sscreen->map;
    EXPECT_EQ(point_in_map(map, 0, 0), 1);
    EXPECT_EQ(point_in_map(map, 400, 150), 1);
    EXPECT_EQ(point_in_map(map, 401, 150), 0);
    EXPECT_EQ(point_in_map(map, 10, 151), 0);
    EXPECT_EQ(point_in_map(map, -1, 0), 0);
    EXPECT_EQ(point_in_map(nullptr, 0, 0), 0);
}

// Held for five readings, the key repeats on the third and is let go on
// the fifth: the repeat waits behind the key-up.
Uint8 *held_then_released(int *numkeys)
{
    Uint8 *state = held_keys(numkeys);
    SDL_Event event{};
    event.key.keysym.sym = SDLK_KP6;
    if (readings_held == 2) {
        event.type = SDL_KEYDOWN;
        SDL_PushEvent(&event);
    } else if (readings_held == 0) {
        event.type = SDL_KEYUP;
        SDL_PushEvent(&event);
    }
    return state;
}

SDL_Event key_down(SDLKey sym)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = sym;
    return event;
}

// Holding keypad 6 scrolls right by 4 pixels a step until the key is let
// go; the repeats that came meanwhile do nothing more.
TEST_F(EventsTest, KeypadSixScrollsUntilTheKeyIsReleased)
{
    int x0 = vp->scroll_x, y0 = vp->scroll_y;
    sdl_key_state = held_then_released;
    readings_held = 5;
    push(key_down(SDLK_KP6));
    handle_waiting_events();
    EXPECT_EQ(vp->scroll_x, x0 + 20);
    EXPECT_EQ(vp->scroll_y, y0);
    SDL_Event left;
    EXPECT_EQ(SDL_PollEvent(&left), 0) << "the repeat and the key-up were handled";
    // Keypad 4 goes left by the same steps; keypad 0 is no scrolling key.
    sdl_key_state = held_keys;
    held_key = SDLK_KP4;
    readings_held = 2;
    push(key_down(SDLK_KP4));
    handle_waiting_events();
    EXPECT_EQ(vp->scroll_x, x0 + 12);
    EXPECT_EQ(handle_keypad_key(SDLK_KP0), 0);
    EXPECT_EQ(handle_keypad_key(SDLK_KP_ENTER), 0);
    EXPECT_EQ(handle_keypad_key(SDLK_KP_PLUS), 1);
}

// Each of the eight keypad arrows scrolls its own way by 4 pixels a step,
// from the middle of the area.
TEST_F(EventsTest, KeypadArrowsScrollTheirWays)
{
    struct a_case {
        SDLKey key;
        int dx, dy;
    };
    const a_case cases[] = {
        {SDLK_KP1, -4, 4}, {SDLK_KP2, 0, 4},  {SDLK_KP3, 4, 4},   {SDLK_KP4, -4, 0},
        {SDLK_KP6, 4, 0},  {SDLK_KP7, -4, -4}, {SDLK_KP8, 0, -4}, {SDLK_KP9, 4, -4},
    };
    sdl_key_state = held_keys;
    for (const a_case &c : cases) {
        set_view_position(vp, (vp->scroll_x_min + vp->scroll_x_max) / 2,
                          (vp->scroll_y_min + vp->scroll_y_max) / 2);
        int x0 = vp->scroll_x, y0 = vp->scroll_y;
        ASSERT_GT(vp->scroll_y_max - vp->scroll_y_min, 16);
        held_key = c.key;
        readings_held = 3;
        push(key_down(c.key));
        handle_waiting_events();
        EXPECT_EQ(vp->scroll_x - x0, 3 * c.dx) << "key " << c.key;
        EXPECT_EQ(vp->scroll_y - y0, 3 * c.dy) << "key " << c.key;
    }
}

// The window's events: the mouse focus only, a new size, and a request to
// close that nothing follows.
TEST_F(EventsTest, WindowEventsFocusResizeAndClose)
{
    SDL_Event event{};
    event.type = SDL_ACTIVEEVENT;
    event.active.gain = 0;
    event.active.state = SDL_APPINPUTFOCUS;
    push(event);
    handle_waiting_events();
    EXPECT_EQ(sscreen->has_focus, 1) << "the keyboard's focus is not the mouse's";
    event.active.state = SDL_APPMOUSEFOCUS | SDL_APPINPUTFOCUS;
    push(event);
    handle_waiting_events();
    EXPECT_EQ(sscreen->has_focus, 0);

    SDL_Event resize{};
    resize.type = SDL_VIDEORESIZE;
    resize.resize.w = 500;
    resize.resize.h = 400;
    push(resize);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    handle_waiting_events();
    EXPECT_EQ(mainw, 500);
    EXPECT_EQ(sscreen->surface->h, 400);
    EXPECT_EQ(sscreen->map->vp->pixel_height, 250);
    EXPECT_EQ(sscreen->panels->y, 270);
}

SDL_Event motion(int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = static_cast<Uint16>(x);
    event.motion.y = static_cast<Uint16>(y);
    return event;
}

// Moving the pointer shows the mouse-over text of what it is over; the
// line is queued for drawing only when its text changed.
TEST_F(EventsTest, TheMouseOverTextFollowsThePointer)
{
    protobuttons = {a_protobutton{"inf", "Build infantry", nullptr, build_from_button, 0},
                    a_protobutton{"Stop", "", nullptr, nullptr, -1}};
    show_build_buttons(sscreen);
    auto moved_to = [this](int x, int y) {
        push(motion(x, y));
        handle_waiting_events();
        return mouseover_buf;
    };
    EXPECT_EQ(moved_to(310, 180), "Build infantry");
    EXPECT_EQ(moved_to(302, 265), "Stop");
    EXPECT_EQ(moved_to(50, 250), "Bottom");
    EXPECT_EQ(sscreen->mousex, 50);
    EXPECT_EQ(sscreen->mousey, 250);
    sdl_test::now_ms += 100;
    update_screen(sscreen, 1);
    EXPECT_EQ(moved_to(60, 250), "Bottom");
    EXPECT_EQ(sscreen->numupdates, 0);
    EXPECT_EQ(moved_to(50, 160), "Mouseover");
    ASSERT_EQ(sscreen->numupdates, 1);
    EXPECT_EQ(sscreen->updates[0].y, 150);
    EXPECT_EQ(sscreen->updates[0].h, 20);
    // The main map has no cell line yet.
    EXPECT_EQ(moved_to(50, 50), "");
}

// With a cursor of its own the program draws the pointer again where it
// was and where it is.
TEST_F(EventsTest, MovingThePointerRedrawsItsOldAndNewPlaces)
{
    give_cursor();
    cursor_.hotx = 2;
    cursor_.hoty = 3;
    focus_changed(sscreen, 1);
    push(motion(100, 60));
    handle_waiting_events();
    sdl_test::now_ms += 100;
    update_screen(sscreen, 1);
    // Within 20 ms of that update the queue stays to be seen.
    push(motion(120, 70));
    handle_waiting_events();
    std::vector<std::pair<int, int>> corners;
    for (int i = 0; i < sscreen->numupdates; ++i)
        corners.emplace_back(sscreen->updates[i].x, sscreen->updates[i].y);
    EXPECT_NE(std::find(corners.begin(), corners.end(), std::make_pair(98, 57)), corners.end());
    EXPECT_NE(std::find(corners.begin(), corners.end(), std::make_pair(118, 67)), corners.end());
    // The same place again: nothing more.
    int queued = sscreen->numupdates;
    push(motion(120, 70));
    handle_waiting_events();
    EXPECT_EQ(sscreen->numupdates, queued);
}

int pressed = 0;
void press_button(a_button *) { ++pressed; }

// The corner handle collapses a panel to 10 pixels and gives the map the
// rest; a second click opens it again.  A visible button's box (edges
// included) runs its callback; a click on the overview recentres the main
// map on the cell.
TEST_F(EventsTest, PanelClicksHandleButtonsAndOverview)
{
    a_panel *bottom = sscreen->panels;
    ASSERT_EQ(bottom->y, 170);
    handle_mouse_click(sscreen, 395, 295, SDL_BUTTON_LEFT);
    EXPECT_EQ(bottom->h, 10);
    EXPECT_EQ(bottom->y, 290);
    EXPECT_EQ(vp->pixel_height, 150 + 120);
    handle_mouse_click(sscreen, 390, 290, SDL_BUTTON_LEFT);
    EXPECT_EQ(bottom->h, 130);
    EXPECT_EQ(vp->pixel_height, 150);
    // The handle of the line panel (the bottom panel's edge is the bottom
    // panel's).
    handle_mouse_click(sscreen, 400, 170, SDL_BUTTON_RIGHT);
    EXPECT_EQ(bottom->next->h, 20);
    handle_mouse_click(sscreen, 400, 169, SDL_BUTTON_RIGHT);
    EXPECT_EQ(bottom->next->h, 10);
    EXPECT_EQ(vp->pixel_height, 160);
    handle_mouse_click(sscreen, 399, 169, SDL_BUTTON_RIGHT);
    EXPECT_EQ(bottom->next->h, 20);

    pressed = 0;
    protobuttons = {a_protobutton{"a", "", nullptr, press_button, 0},
                    a_protobutton{"b", "", nullptr, press_button, 1}};
    show_build_buttons(sscreen);
    // The first button's box is (300, 4) to (348, 52) in the panel.
    handle_mouse_click(sscreen, 300, 174, SDL_BUTTON_LEFT);
    handle_mouse_click(sscreen, 348, 222, SDL_BUTTON_MIDDLE);
    EXPECT_EQ(pressed, 2);
    // Between two buttons, and on a hidden one: only the panel.
    handle_mouse_click(sscreen, 350, 180, SDL_BUTTON_LEFT);
    handle_mouse_click(sscreen, 360, 180, SDL_BUTTON_LEFT);
    EXPECT_EQ(pressed, 2);

    // The overview: 20 by 10 cells at power 2 in the panel.
    a_map *overview = sscreen->overview;
    int x, y;
    xform(overview, 4, 5, &x, &y);
    x += overview->vp->cell_width / 2;
    y += overview->vp->cell_height / 2;
    ASSERT_TRUE(point_in_map(overview, x, y));
    ASSERT_LT(x, 300) << "clear of the buttons";
    ASSERT_FALSE(vp->focus_x == 4 && vp->focus_y == 5);
    testing::internal::CaptureStdout();
    handle_mouse_click(sscreen, x, y, SDL_BUTTON_LEFT);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(vp->focus_x, 4);
    EXPECT_EQ(vp->focus_y, 5);
    // Without a screen a click only beeps.
    testing::internal::CaptureStdout();
    handle_mouse_click(nullptr, x, y, SDL_BUTTON_LEFT);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Beep!\n");
}

}  // namespace
