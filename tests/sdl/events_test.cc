// Following the pointer and the keys: keypad scrolling and what stops it,
// the focus with and without a cursor of the program's own, and edge
// scrolling on a stepped clock.
#include <gtest/gtest.h>

#include <SDL.h>

#include <sys/time.h>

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
Uint8 *held_keys(int *numkeys)
{
    *numkeys = SDLK_LAST;
    keys[SDLK_KP6] = readings_held > 0 ? 1 : 0;
    if (readings_held > 0)
        --readings_held;
    return keys.data();
}

// The elapsed-time clock, in milliseconds set by the test.
long clock_ms = 0;
int stepped_clock(struct timeval *tv)
{
    tv->tv_sec = clock_ms / 1000;
    tv->tv_usec = clock_ms % 1000 * 1000;
    return 0;
}

class EventsTest : public SdlTest {
  protected:
    void SetUp() override
    {
        SdlTest::SetUp();
        open_window(400, 300);
        open_screen();
        sdl_key_state = held_keys;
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
    elapsed_clock = stepped_clock;
    clock_ms = 5000;
    // Move off the left end so that the map can go back.
    set_view_position(vp, vp->scroll_x_min + 100, vp->scroll_y);
    int x0 = vp->scroll_x;
    autoscroll(sscreen, 5, 100);
    EXPECT_EQ(sscreen->scroll_code[0], 11);
    EXPECT_EQ(sscreen->scroll_armed[0], 1);
    EXPECT_EQ(vp->scroll_x, x0);
    clock_ms += 800;
    autoscroll(sscreen, 5, 100);
    EXPECT_EQ(vp->scroll_x, x0);
    clock_ms += 1;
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

}  // namespace
