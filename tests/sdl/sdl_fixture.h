// What the SDL front end's tests share: an engine with a small area, SDL
// opened on its dummy video driver with a window of the size asked for, a
// clock the test steps, and pixels read back from a surface.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <sys/time.h>

#include "core/util.h"
#include "sdl/sdlmain.h"
#include "sdl/sdlscreen.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "world/world.h"

namespace sdl_test {

// The tests' clock, stepped by hand.
inline Uint32 now_ms = 0;
inline Uint32 stepped_ticks() { return now_ms; }

// The engine's elapsed-time clock (elapsed_clock), in milliseconds stepped
// by hand.
inline long elapsed_ms = 0;
inline int stepped_elapsed_clock(struct timeval *tv)
{
    tv->tv_sec = elapsed_ms / 1000;
    tv->tv_usec = elapsed_ms % 1000 * 1000;
    return 0;
}

class SdlTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        pelko_test::start_bare_engine();
        pelko_test::new_ttype("plains");
        pelko_test::close_types();
        ASSERT_EQ(set_area_shape(20, 10, 0), 1);
        pelko_test::fill_terrain(0);
        start_sdl();
    }
    // SDL on its dummy driver, its ticks on the tests' clock at 1000.
    static void start_sdl()
    {
        // CTest sets the dummy driver; a test run by hand gets it too.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        using_sdl = 1;
        now_ms = 1000;
        sdl_ticks = stepped_ticks;
    }
    // Everything the test made goes back with the front end's reset.
    void TearDown() override { reset_frontend(); }

    void open_window(int w, int h)
    {
        mainw = w;
        mainh = h;
        mscreen = set_video_mode(w, h);
        ASSERT_NE(mscreen, nullptr) << SDL_GetError();
    }
};

// The colour of a pixel of a 32-bit surface, as 0xRRGGBB.
inline Uint32 pixel(SDL_Surface *surface, int x, int y)
{
    SDL_LockSurface(surface);
    Uint32 value = static_cast<Uint32 *>(surface->pixels)[y * surface->pitch / 4 + x];
    SDL_UnlockSurface(surface);
    Uint8 r, g, b;
    SDL_GetRGB(value, surface->format, &r, &g, &b);
    return (Uint32{r} << 16) | (Uint32{g} << 8) | b;
}

}  // namespace sdl_test
