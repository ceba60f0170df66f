// What the SDL front end gives the engine: the display side and its
// preferences, the notices on standard output, and a reset that gives back
// the screen and closes SDL.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "core/frontend.h"
#include "core/lisp.h"
#include "sdl/sdlcmd.h"
#include "sdl/sdlmap.h"
#include "tests/sdl/sdl_fixture.h"
#include "tests/support/tempdir.h"
#include "turns/run2.h"
#include "ui/prefs.h"
#include "world/side.h"

namespace {

using sdl_test::SdlTest;

TEST_F(SdlTest, TheFirstSideWithADisplayIsShownAndReadsThePreferences)
{
    pelko_test::ProcessSettingsKept kept;
    pelko_test::TempDir dir;
    dir.write("prefs.txt", "((default-power 4) (checkpoint-interval 5))\n");
    setenv("PELKOPREFERENCES", dir.file("prefs.txt").c_str(), 1);

    a_player machine{}, named{}, later{};
    named.display_name = "WinSDL";
    later.display_name = "WinSDL";
    a_side first{}, second{}, third{};
    first.player = &machine;
    second.player = &named;
    third.player = &later;
    init_ui(&first);
    EXPECT_EQ(first.ui, nullptr);
    EXPECT_EQ(dside, nullptr);
    EXPECT_EQ(default_vp.power, 0);
    init_ui(&second);
    EXPECT_EQ(dside, &second);
    ASSERT_NE(second.ui, nullptr);
    EXPECT_EQ(second.ui->active, 0);
    EXPECT_EQ(active_display(&second), 0);
    EXPECT_EQ(default_vp.power, 4);
    EXPECT_EQ(checkpoint_interval, 5);
    // Only one side is shown.
    init_ui(&third);
    EXPECT_EQ(third.ui, nullptr);
    EXPECT_EQ(dside, &second);
    second.ui->active = 1;
    EXPECT_EQ(active_display(&second), 1);
    EXPECT_EQ(active_display(nullptr), 0);
}

TEST_F(SdlTest, NoticesReachStandardOutputWithoutControlCharacters)
{
    a_side side{};
    side.id = 3;
    testing::internal::CaptureStdout();
    low_notify(&side, "Attack\x1b[2J on \"x\"\tnow\x7f!\n");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "To 3: Attack?[2J on \"x\"\tnow?!\n\n");
}

// A module's print form shows on standard output with each control byte
// as '?', the value of a bound symbol too, and a long text whole.
TEST_F(SdlTest, PrintFormsReachStandardOutputWholeWithoutControlCharacters)
{
    a_obj *bound = intern_symbol("bell\x07");
    setq(bound, new_string("a\x1b]0;x\x07" "b"));
    const std::string long_text(5000, 'z');
    struct form_case {
        const char *what;
        a_obj *form;
        std::string shown;
    };
    const form_case cases[] = {
        {"a string", new_string("pr\x1b[2Jint\r\x7f"), "\"pr?[2Jint??\"\n"},
        {"a bound symbol", bound, "bell? -> \"a?]0;x?b\"\n"},
        {"a long string", new_string(long_text.c_str()), "\"" + long_text + "\"\n"},
    };
    for (const form_case &c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStdout();
        print_form(c.form);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.shown);
    }
}

TEST_F(SdlTest, InitErrorsReachTheUserAndEndTheProgram)
{
    EXPECT_EXIT(low_init_error("could not open SDL small_font"), testing::ExitedWithCode(1),
                "^Error: could not open SDL small_font\\.\n");
}

// A refused command is told to the side at this display, whichever side
// it names, and beeps only on the first refusal since the last key; with
// no current unit nothing is selected.
TEST_F(SdlTest, CommandErrorsGoToTheDisplaySideAndBeepOnce)
{
    open_window(640, 480);
    open_screen();
    a_player player{};
    player.display_name = "WinSDL";
    a_side shown{}, other{};
    shown.id = 2;
    shown.player = &player;
    other.id = 5;
    init_ui(&shown);
    ASSERT_EQ(dside, &shown);
    shown.ui->active = 1;
    testing::internal::CaptureStdout();
    cmd_error(&other, "No current unit to command!");
    cmd_error(&other, "Cannot do after game is over!");
    cmd_error(&other, "%s", "");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "To 2: No current unit to command!\nBeep!\n"
                   "To 2: Cannot do after game is over!\nTo 2: \n");
    EXPECT_EQ(ui->errcount, 3);
    ui->errcount = 0;
    testing::internal::CaptureStdout();
    cmd_error(&other, "%s", "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "To 2: \nBeep!\n");
    a_unitvector *selected = get_selected_units(&shown);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->numunits, 0);
    EXPECT_FALSE(current_unit_still_valid(sscreen));
}

TEST_F(SdlTest, TheResetGivesBackTheScreenAndClosesSdl)
{
    open_window(320, 240);
    open_screen();
    ASSERT_NE(sscreen, nullptr);
    ASSERT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    reset_frontend();
    EXPECT_EQ(sscreen, nullptr);
    EXPECT_EQ(ui, nullptr);
    EXPECT_EQ(mscreen, nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(using_sdl, 0);
    EXPECT_EQ(sdl_ticks, &SDL_GetTicks);
}

}  // namespace
