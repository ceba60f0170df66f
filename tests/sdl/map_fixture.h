// What the map renderer's tests share: an engine with types made by the
// test, an area of the size and wrap it asks for, a display side, SDL on
// its dummy driver with the screen open, the strings the map writes, and
// pixels read back from the backing surface.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/frontend.h"
#include "sdl/sdlmain.h"
#include "sdl/sdlmap.h"
#include "sdl/sdlscreen.h"
#include "tests/sdl/sdl_fixture.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace map_test {

// A string the map wrote, where it wrote it.
struct written {
    int x, y;
    std::string text;
};
inline std::vector<written> strings_written;
inline void note_string(int x, int y, const char *text)
{
    strings_written.push_back({x, y, text});
}

class MapTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        pelko_test::start_bare_engine();
        strings_written.clear();
    }
    void TearDown() override
    {
        reset_frontend();
        strings_written.clear();
    }

    // Closes the types the test made and makes the area, every cell of
    // terrain t.
    void make_area(int width, int height, bool wrap, int t)
    {
        pelko_test::close_types();
        ASSERT_EQ(set_area_shape(width, height, 0), 1);
        if (wrap)
            set_world_circumference(width);
        pelko_test::fill_terrain(t);
    }

    // The display side, the first after the independents.
    a_side *make_display_side()
    {
        init_sides();
        // The first side made is the independents.
        create_side();
        a_side *side = create_side();
        dside = side;
        return side;
    }

    // SDL and the window, on the tests' clock.
    void open_window(int width, int height)
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        using_sdl = 1;
        sdl_test::now_ms = 1000;
        sdl_ticks = sdl_test::stepped_ticks;
        mainw = width;
        mainh = height;
        mscreen = set_video_mode(width, height);
        ASSERT_NE(mscreen, nullptr) << SDL_GetError();
    }

    // SDL, the window and the screen.
    void open(int width, int height)
    {
        open_window(width, height);
        open_screen();
        draw_string_observer = note_string;
    }

    a_map *main_map() { return sscreen->map; }

    // The main map at a power, its focus on the cell and the focus centred.
    void show(int power, int x, int y)
    {
        a_vp *vp = main_map()->vp;
        set_view_power(vp, power);
        set_view_focus(vp, x, y);
        center_on_focus(vp);
    }

    // Draws the whole main map now over a grey background, which the
    // terrain covers where it is drawn.
    static constexpr Uint32 background = 0x404040;
    void draw_main()
    {
        strings_written.clear();
        SDL_FillRect(sscreen->surface, nullptr, background);
        a_map *map = main_map();
        a_vp *scratch = map->scratch_vp;
        int16_t *tf = scratch->terrain_flags, *mf = scratch->material_flags,
                *cc = scratch->contour_cache;
        *scratch = *map->vp;
        scratch->terrain_flags = tf;
        scratch->material_flags = mf;
        scratch->contour_cache = cc;
        draw_map(map);
    }

    Uint32 at(int x, int y) { return sdl_test::pixel(sscreen->surface, x, y); }

    // A complete unit of the side at the cell.
    a_unit *place(int u, a_side *side, int x, int y)
    {
        a_unit *unit = create_unit(u, 1);
        EXPECT_NE(unit, nullptr);
        set_unit_side(unit, side);
        EXPECT_EQ(enter_cell(unit, x, y), 1);
        return unit;
    }

    // The strings written whose text is that.
    static std::vector<written> written_as(const std::string &text)
    {
        std::vector<written> out;
        for (const written &w : strings_written)
            if (w.text == text)
                out.push_back(w);
        return out;
    }
};

}  // namespace map_test
