// Opening SDL and the window: the font and the window's size, the
// full-screen switch, the failures that end the program, and the
// characters keys give.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "core/frontend.h"
#include "setup/init.h"
#include "tests/sdl/sdl_fixture.h"
#include "tests/support/tempdir.h"

namespace {

// SDL is opened by the test itself; a directory holds the library.
class StartTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        unsetenv("ZODUVEVO");
        unsetenv("PELKOFULLSCREEN");
        pelko_test::start_bare_engine();
        init_library_path(lib_.path().c_str());
    }
    void TearDown() override { reset_frontend(); }

    // A font of the right size; its glyphs do not matter here.
    void write_font()
    {
        SDL_Surface *font =
            SDL_CreateRGBSurface(SDL_SWSURFACE, 224, 84, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        ASSERT_EQ(SDL_SaveBMP(font, lib_.file("font.bmp").c_str()), 0);
        SDL_FreeSurface(font);
    }

    pelko_test::ProcessSettingsKept kept_;
    pelko_test::TempDir lib_;
};

TEST_F(StartTest, OpensTheWindowAndTheFont)
{
    write_font();
    initial_ui_init();
    EXPECT_EQ(using_sdl, 1);
    ASSERT_NE(mscreen, nullptr);
    EXPECT_EQ(mscreen->w, 800);
    EXPECT_EQ(mscreen->h, 600);
    ASSERT_NE(small_font, nullptr);
    EXPECT_EQ(small_font->w, 224);
    EXPECT_TRUE(small_font->flags & SDL_SRCCOLORKEY);
    EXPECT_EQ(fullscreen, 0);
    EXPECT_NE(ui, nullptr);
    EXPECT_NE(imf_interp_hook, nullptr);
    EXPECT_NE(update_variant_callback, nullptr);
    EXPECT_NE(update_assignment_callback, nullptr);
    // No cursor loads yet, so the system pointer stays.
    EXPECT_EQ(use_cursors, 0);
    EXPECT_EQ(SDL_EnableUNICODE(-1), 1);
    EXPECT_STREQ(getenv("SDL_NO_SIGNAL_HANDLERS"), "1");
}

// Naming a video driver is no full-screen switch; "PELKOFULLSCREEN" is.
TEST_F(StartTest, FullScreenComesFromItsOwnVariable)
{
    write_font();
    setenv("PELKOFULLSCREEN", "", 1);
    initial_ui_init();
    EXPECT_EQ(fullscreen, 0);
    EXPECT_FALSE(mscreen->flags & SDL_FULLSCREEN);
    reset_frontend();

    setenv("PELKOFULLSCREEN", "1", 1);
    initial_ui_init();
    EXPECT_EQ(fullscreen, 1);
    // The first mode SDL offers, or 800 by 600 when it offers any size or
    // none.
    SDL_Rect **modes = SDL_ListModes(nullptr, SDL_HWSURFACE | SDL_DOUBLEBUF | SDL_FULLSCREEN);
    bool listed = modes != nullptr && modes != reinterpret_cast<SDL_Rect **>(-1)
                  && modes[0] != nullptr;
    EXPECT_EQ(mainw, listed ? modes[0]->w : 800);
    EXPECT_EQ(mainh, listed ? modes[0]->h : 600);
    EXPECT_EQ(mscreen->w, mainw);
}

TEST_F(StartTest, NoFontEndsTheProgramWithItsError)
{
    EXPECT_EXIT(initial_ui_init(), testing::ExitedWithCode(1),
                "Error: could not open SDL small_font\\.\n");
}

// SDL may refuse the window's mode.
SDL_Surface *no_video_mode(int, int) { return nullptr; }

TEST_F(StartTest, AWindowSdlCannotMakeEndsTheProgramWithItsError)
{
    write_font();
    set_video_mode = no_video_mode;
    EXPECT_EXIT(initial_ui_init(), testing::ExitedWithCode(1),
                "^Error: could not set SDL video mode 800x600\\.\n");
}

// Without a display SDL would start on a driver that shows nothing.
TEST_F(StartTest, NoScreenEndsTheProgramWithItsError)
{
    write_font();
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_EXIT(initial_ui_init(), testing::ExitedWithCode(1),
                "Error: could not open SDL display\\.\n");
}

SDL_keysym key(SDLKey sym, int mod, Uint16 unicode)
{
    SDL_keysym k{};
    k.sym = sym;
    k.mod = static_cast<SDLMod>(mod);
    k.unicode = unicode;
    return k;
}

TEST(KeyCharacter, CtrlLettersAndKeysWithoutText)
{
    struct key_case {
        SDLKey sym;
        int mod;
        Uint16 unicode;
        int expected;
    };
    const key_case cases[] = {
        // Ctrl with a letter, whatever the text says.
        {SDLK_p, KMOD_LCTRL, 'p', 16},
        {SDLK_a, KMOD_RCTRL, 'a', 1},
        {SDLK_z, KMOD_LCTRL, 0, 26},
        {SDLK_a, KMOD_LCTRL, 1, 1},
        // Keys without text.
        {SDLK_RETURN, 0, 0, 13},
        {SDLK_KP_ENTER, 0, 0, 13},
        {SDLK_ESCAPE, 0, 0, 27},
        {SDLK_BACKSPACE, 0, 0, 8},
        {SDLK_TAB, 0, 0, 9},
        {SDLK_DELETE, 0, 0, 127},
        {SDLK_q, 0, 0, 'q'},
        {SDLK_q, KMOD_LSHIFT, 0, 'Q'},
        {SDLK_5, 0, 0, '5'},
        {SDLK_SPACE, 0, 0, ' '},
        {SDLK_F1, 0, 0, 0},
        {SDLK_LSHIFT, KMOD_LSHIFT, 0, 0},
        // Text, masked to 7 bits.
        {SDLK_q, KMOD_LSHIFT, 'Q', 'Q'},
        {SDLK_1, KMOD_LSHIFT, '!', '!'},
        {SDLK_WORLD_0, 0, 0xE9, 0x69},
        {SDLK_RETURN, 0, 13, 13},
    };
    for (const key_case &c : cases)
        EXPECT_EQ(key_character(key(c.sym, c.mod, c.unicode)), c.expected)
            << c.sym << " mod " << c.mod << " unicode " << c.unicode;
}

}  // namespace
