// The renderer's tests with our library's pictures: a world of the
// library's terrain, unit and emblem families, three sides with the
// library's emblems, the display opened as the program opens it (its image
// tables filled), and comparisons of the drawn pixels with the pictures'.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>

#include "core/types.h"
#include "core/util.h"
#include "sdl/sdlimf.h"
#include "sdl/sdlinit.h"
#include "sdl/sdlmap.h"
#include "setup/init.h"
#include "tests/sdl/map_fixture.h"
#include "ui/imf.h"
#include "world/view.h"

namespace map_test {

class RenderTest : public MapTest {
  protected:
    void SetUp() override
    {
        MapTest::SetUp();
        init_library_path(PELKO_SOURCE_DIR "/lib");
        imf_interp_hook = sdl_interp_imf;
        sea_ = terrain("sea", 0, "std-sea");
        plains_ = terrain("plains", 0, "std-plains");
        forest_ = terrain("forest", 0, "std-forest");
        river_ = terrain("river", 1, "std-river");
        road_ = terrain("road", 2, "std-road");
        infantry_ = pelko_test::new_utype("infantry");
        utypes[infantry_].image_name = copy_game_text("std-infantry");
        transport_ = pelko_test::new_utype("transport");
        utypes[transport_].image_name = copy_game_text("std-transport");
        utypes[transport_].capacity = 4;
        ttypes[plains_].capacity = 8;
        ttypes[sea_].capacity = 8;
    }

    int terrain(const char *name, int subtype, const char *image)
    {
        int t = pelko_test::new_ttype(name, subtype);
        ttypes[t].image_name = copy_game_text(image);
        return t;
    }

    // The sides with the library's emblems: the display side first, then
    // two others; then SDL, the display's images and the screen.
    void start(int width, int height, bool wrap, int t, int window_w = 800, int window_h = 600)
    {
        make_area(width, height, wrap, t);
        init_sides();
        // The first side made is the independents.
        create_side();
        const char *emblems[] = {"blue", "red", "yellow"};
        for (const char *emblem : emblems) {
            a_side *side = create_side();
            side->emblem_name = copy_game_text(emblem);
            sides_.push_back(side);
        }
        dside = sides_[0];
        open_window(window_w, window_h);
        if (ui == nullptr)
            ui = new a_real_ui{};
        if (before_display)
            before_display();
        init_display();
        open_screen();
        draw_string_observer = note_string;
    }

    static Uint32 rgb_of(SDL_Surface *s, Uint32 value)
    {
        Uint8 r, g, b;
        SDL_GetRGB(value, s->format, &r, &g, &b);
        return (Uint32{r} << 16) | (Uint32{g} << 8) | b;
    }

    // Calls visit(i, j, colour) for each pixel of the part of the picture
    // that its colour key leaves opaque.
    static void each_opaque(SDL_Surface *piece, const SDL_Rect *part,
                            const std::function<void(int, int, Uint32)> &visit)
    {
        int x0 = part != nullptr ? part->x : 0, y0 = part != nullptr ? part->y : 0;
        int w = part != nullptr ? part->w : piece->w, h = part != nullptr ? part->h : piece->h;
        SDL_LockSurface(piece);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                Uint32 v = static_cast<Uint32 *>(piece->pixels)[(y0 + j) * piece->pitch / 4 + x0 + i];
                if ((piece->flags & SDL_SRCCOLORKEY) && v == piece->format->colorkey)
                    continue;
                visit(i, j, rgb_of(piece, v));
            }
        SDL_UnlockSurface(piece);
    }

    // Whether the opaque pixels of the picture (or of its part) lie on the
    // backing surface with their top-left corner at (x, y).
    bool drawn_at(SDL_Surface *piece, int x, int y, const SDL_Rect *part = nullptr)
    {
        if (piece == nullptr)
            return false;
        int opaque = 0, same = 0;
        each_opaque(piece, part, [&](int i, int j, Uint32 c) {
            ++opaque;
            if (at(x + i, y + j) == c)
                ++same;
        });
        return opaque > 0 && same == opaque;
    }

    // The display side keeps a terrain view in which every cell but those
    // listed has been seen.
    void see_all_but(std::initializer_list<std::pair<int, int>> unseen)
    {
        dside->see_all = 0;
        init_view(dside);
        ASSERT_NE(dside->terrain_view, nullptr);
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                if (in_area(x, y))
                    dside->terrain_view[cell_index(x, y)] = 1;
        for (auto [x, y] : unseen)
            dside->terrain_view[cell_index(x, y)] = 0;
    }

    // Called by start just before the display opens.
    std::function<void()> before_display;
    std::vector<a_side *> sides_;
    int sea_ = 0, plains_ = 0, forest_ = 0, river_ = 0, road_ = 0;
    int infantry_ = 0, transport_ = 0;
};

}  // namespace map_test
