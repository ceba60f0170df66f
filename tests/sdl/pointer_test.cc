// The software pointer on SDL's dummy driver: wherever it was drawn, its
// old place is drawn again when it moves, when the focus comes back with
// the pointer elsewhere, and when its picture changes, so that no stale
// pointer stays in the window.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>

#include "tests/sdl/sdl_fixture.h"

namespace {

using sdl_test::SdlTest;

// A colour nothing else in the window is drawn with.
constexpr Uint32 pointer_colour = 0x13F537;

class PointerTest : public SdlTest {
  protected:
    void SetUp() override
    {
        SdlTest::SetUp();
        open_window(400, 300);
        open_screen();
        big_ = picture(32);
        small_ = picture(8);
        generic_cursor = &big_;
        use_cursors = 1;
        sscreen->has_focus = 1;
        // Drawn first where the program starts it: the window's corner.
        sscreen->mousex = sscreen->mousey = 0;
        set_tool_cursor(sscreen);
        add_update(sscreen, 0, 0, 400, 300);
        update_screen(sscreen, 1);
    }
    void TearDown() override
    {
        for (a_cursor *c : {&big_, &small_})
            if (c->surface != nullptr)
                SDL_FreeSurface(c->surface);
        SdlTest::TearDown();
    }
    static a_cursor picture(int size)
    {
        SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, size, size, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0x13, 0xF5, 0x37));
        return a_cursor{s, 0, 0};
    }
    // The pointer's pixels within the window's rectangle.
    static int pointer_pixels(int x0, int y0, int w, int h)
    {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                n += sdl_test::pixel(mscreen, x, y) == pointer_colour;
        return n;
    }

    a_cursor big_{}, small_{};
};

TEST_F(PointerTest, ThePointersOldPlaceIsDrawnAgain)
{
    ASSERT_EQ(pointer_pixels(0, 0, 32, 32), 32 * 32);
    struct Case {
        const char *what;
        std::function<void()> change;
        // Where the pointer is afterwards, and the size of its picture.
        int x, y, size;
    } cases[] = {
        {"moved",
         [] {
             SDL_Event event{};
             event.type = SDL_MOUSEMOTION;
             event.motion.x = 200;
             event.motion.y = 150;
             handle_event(event);
         },
         200, 150, 32},
        {"the focus back with the pointer elsewhere",
         [] {
             SDL_WarpMouse(120, 90);
             int x = 0, y = 0;
             SDL_GetMouseState(&x, &y);
             ASSERT_EQ(x, 120);
             ASSERT_EQ(y, 90);
             focus_changed(sscreen, 0);
             update_screen(sscreen, 1);
             focus_changed(sscreen, 1);
         },
         120, 90, 32},
        {"a smaller picture in the same place",
         [this] {
             ui->cursors[CURSOR_ATTACK] = &small_;
             sscreen->cursor_kind = CURSOR_ATTACK;
             set_tool_cursor(sscreen);
         },
         0, 0, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        update_screen(sscreen, 1);
        // The picture where the pointer is, and nothing of it anywhere
        // else in the window.
        EXPECT_EQ(pointer_pixels(c.x, c.y, c.size, c.size), c.size * c.size);
        EXPECT_EQ(pointer_pixels(0, 0, 400, 300), c.size * c.size);
        // Back to the corner and the big picture for the next case.
        ui->cursors[CURSOR_ATTACK] = nullptr;
        sscreen->cursor_kind = CURSOR_NORMAL;
        set_tool_cursor(sscreen);
        move_pointer(sscreen, 0, 0);
        add_update(sscreen, 0, 0, 400, 300);
        update_screen(sscreen, 1);
        ASSERT_EQ(pointer_pixels(0, 0, 400, 300), 32 * 32);
    }
}

}  // namespace
