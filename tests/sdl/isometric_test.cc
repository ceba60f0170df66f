// The standard game in the isometric projection, with our library's
// pictures: every cell the display side has seen gets its terrain at the
// powers the main map offers, and the view turns back to the flat
// projection on the same place.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "core/frontend.h"
#include "core/util.h"
#include "sdl/sdlcmd.h"
#include "sdl/sdlmain.h"
#include "sdl/sdlmap.h"
#include "sdl/sdlscreen.h"
#include "setup/cmdline.h"
#include "tests/sdl/sdl_fixture.h"
#include "tests/support/engine.h"
#include "ui/ui.h"
#include "world/side.h"
#include "world/world.h"

namespace {

const std::string library = std::string(PELKO_SOURCE_DIR) + "/lib";

class IsometricTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("ZODUVEVO", library.c_str(), 1);
        unsetenv("PELKOFULLSCREEN");
        unsetenv("PELKOPREFERENCES");
        throw_command_line_exits(true);
        std::vector<std::string> words = {"pelko", "-L", library, "-g", "standard", "-R", "5",
                                          "-r", "Ann@sdl", ",mplayer"};
        std::vector<char *> argv;
        for (std::string &word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        testing::internal::CaptureStdout();
        sdl_start_up(static_cast<int>(words.size()), argv.data());
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override { reset_engine(); }

    // The whole main map drawn now on black.
    void redraw()
    {
        a_vp *vp = sscreen->map->vp;
        sscreen->numupdates = 0;
        add_update(sscreen, 0, 0, vp->pixel_width, vp->pixel_height);
        update_screen(sscreen, 1);
    }

    pelko_test::ProcessSettingsKept kept_;
};

TEST_F(IsometricTest, SeenCellsShowTheirTerrainAtPowersThreeToSix)
{
    ASSERT_NE(sscreen, nullptr);
    ASSERT_NE(dside, nullptr);
    a_vp *vp = sscreen->map->vp;
    ASSERT_EQ(vp->isometric, 0);
    do_set_view_angle(dside);
    ASSERT_EQ(vp->isometric, 1);
    for (int power = 3; power <= 6; ++power) {
        SCOPED_TRACE(testing::Message() << "power " << power);
        set_view_power(vp, power);
        center_on_focus(vp);
        redraw();
        int shown = 0, painted = 0;
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x) {
                if (!in_area(x, y) || !(dside->see_all || dside->terrain_view == nullptr
                                        || dside->terrain_view[cell_index(x, y)] != 0))
                    continue;
                // The middle of the ground the cell's picture lays down.
                int sx, sy;
                xform(sscreen->map, x, y, &sx, &sy);
                int px = sx + vp->cell_height / 2, py = sy + vp->cell_width / 4;
                if (px < 0 || py < 0 || px >= vp->pixel_width || py >= vp->pixel_height)
                    continue;
                ++shown;
                if (sdl_test::pixel(sscreen->surface, px, py) != 0)
                    ++painted;
            }
        EXPECT_GT(shown, 10);
        EXPECT_EQ(painted, shown);
    }
    // Back to the flat projection, on the focus.
    int fx = vp->focus_x, fy = vp->focus_y;
    do_set_view_angle(dside);
    EXPECT_EQ(vp->isometric, 0);
    int sx, sy;
    xform(sscreen->map, fx, fy, &sx, &sy);
    EXPECT_GE(sx, 0);
    EXPECT_GE(sy, 0);
    EXPECT_LT(sx + vp->cell_width, vp->pixel_width);
    EXPECT_LT(sy + vp->cell_height, vp->pixel_height);
}

}  // namespace
