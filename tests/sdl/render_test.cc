// The map drawn with our library's pictures, probed on the backing surface:
// terrain as colour runs and as image variants, the grid between seen
// cells, the hexagon outlines, borders and connections, the overlays, the
// units with their emblems, the isometric projection and the outline of
// the main view on the overview.
#include <gtest/gtest.h>

#include <SDL.h>

#include <set>
#include <string>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/tables.h"
#include "sdl/sdlmap.h"
#include "tests/sdl/render_fixture.h"
#include "ui/ui.h"

namespace {

using map_test::RenderTest;

constexpr Uint32 plains_color = 0x78BE50, sea_color = 0x0040A0;

// The centre pixel of a cell of the main map.
void centre(a_map *map, int x, int y, int *cx, int *cy)
{
    xform(map, x, y, cx, cy);
    *cx += map->vp->cell_width / 2;
    *cy += map->vp->cell_height / 2;
}

// The variant of a cell's picture among n.
int variant(int x, int y, int n) { return ((x * x + y * y) % 101) % n; }

TEST_F(RenderTest, PowersZeroToTwoFillCellsWithTheTerrainsColour)
{
    start(40, 20, true, plains_);
    set_terrain_at(21, 10, sea_);
    set_terrain_at(0, 1, sea_);
    for (int p = 0; p <= 2; ++p) {
        show(p, 20, 10);
        draw_main();
        int cx, cy;
        centre(main_map(), 20, 10, &cx, &cy);
        EXPECT_EQ(at(cx, cy), plains_color) << "power " << p;
        centre(main_map(), 21, 10, &cx, &cy);
        EXPECT_EQ(at(cx, cy), sea_color) << "power " << p;
        // The whole world is narrower than the view: the row of y 1 runs on
        // past the seam into column 0 again.
        ASSERT_LT(main_map()->vp->total_width, main_map()->vp->pixel_width);
        centre(main_map(), 39, 1, &cx, &cy);
        EXPECT_EQ(at(cx, cy), plains_color) << "power " << p;
        centre(main_map(), 40, 1, &cx, &cy);
        EXPECT_EQ(at(cx, cy), sea_color) << "power " << p;
        centre(main_map(), 41, 1, &cx, &cy);
        EXPECT_EQ(at(cx, cy), plains_color) << "power " << p;
    }
    // An unseen cell splits the run of plains; a designer sees it all.
    see_all_but({{23, 10}});
    show(2, 20, 10);
    draw_main();
    int cx, cy;
    centre(main_map(), 23, 10, &cx, &cy);
    EXPECT_EQ(at(cx, cy), MapTest::background);
    EXPECT_EQ(at(cx - 4, cy), plains_color);
    EXPECT_EQ(at(cx + 4, cy), plains_color);
    dside->designer = 1;
    draw_main();
    EXPECT_EQ(at(cx, cy), plains_color);
}

TEST_F(RenderTest, PowersThreeToSixBlitEachCellsVariant)
{
    start(40, 20, true, plains_);
    set_terrain_at(6, 4, forest_);
    for (int p = 3; p <= 6; ++p) {
        show(p, 5, 4);
        main_map()->vp->draw_grid = 0;
        draw_main();
        a_image *plains = ui->terrain_images[p][plains_];
        ASSERT_NE(plains, nullptr) << "power " << p;
        ASSERT_EQ(plains->width, hws[p]);
        // The middle of the cell, which no neighbour overlaps.
        SDL_Rect middle;
        middle.x = static_cast<Sint16>(hws[p] / 4);
        middle.y = static_cast<Sint16>(hhs[p] / 3);
        middle.w = static_cast<Uint16>(hws[p] / 2);
        middle.h = static_cast<Uint16>(hhs[p] / 3);
        for (auto [x, y] : {std::pair{3, 4}, std::pair{4, 3}, std::pair{5, 4}, std::pair{4, 4}}) {
            a_image *expected = plains;
            if (plains->subimage_count > 0)
                expected = plains->subimages[variant(x, y, plains->subimage_count)];
            int sx, sy;
            xform(main_map(), x, y, &sx, &sy);
            EXPECT_TRUE(drawn_at(surface_of(expected), sx + middle.x, sy + middle.y, &middle))
                << "power " << p << " cell " << x << "," << y;
        }
        int sx, sy;
        xform(main_map(), 6, 4, &sx, &sy);
        a_image *forest = ui->terrain_images[p][forest_];
        if (forest->subimage_count > 0)
            forest = forest->subimages[variant(6, 4, forest->subimage_count)];
        EXPECT_TRUE(drawn_at(surface_of(forest), sx + middle.x, sy + middle.y, &middle))
            << "power " << p;
    }
    // Cells (3, 4) and (4, 3) share a variant; (4, 4) has another, and from
    // power 4 the library's plains have four that differ.
    a_image *plains = ui->terrain_images[5][plains_];
    ASSERT_EQ(plains->subimage_count, 4);
    EXPECT_EQ(variant(3, 4, 4), variant(4, 3, 4));
    EXPECT_NE(variant(4, 4, 4), variant(3, 4, 4));
    show(5, 5, 4);
    draw_main();
    int sx, sy;
    xform(main_map(), 4, 4, &sx, &sy);
    EXPECT_FALSE(drawn_at(surface_of(plains->subimages[variant(3, 4, 4)]), sx, sy));
}

TEST_F(RenderTest, TheGridRunsOnlyBetweenSeenCells)
{
    start(40, 20, true, plains_);
    see_all_but({{20, 10}});
    show(4, 20, 10);
    draw_main();
    SDL_Surface *grid = get_grid_surface(4);
    ASSERT_NE(grid, nullptr);
    auto face_drawn = [&](int x, int y, int dir) {
        int rx, ry, rw, rh, sx, sy;
        hex_face_rect(dir, 4, &rx, &ry, &rw, &rh);
        SDL_Rect part;
        part.x = static_cast<Sint16>(rx);
        part.y = static_cast<Sint16>(ry);
        part.w = static_cast<Uint16>(rw);
        part.h = static_cast<Uint16>(rh);
        xform(main_map(), x, y, &sx, &sy);
        return drawn_at(grid, sx + rx, sy + ry, &part);
    };
    // (22, 10)'s west side lies between two seen cells; (21, 10)'s toward
    // the unseen (20, 10) is not drawn, nor any side of the unseen cell.
    EXPECT_TRUE(face_drawn(22, 10, 4));
    EXPECT_TRUE(face_drawn(22, 10, 5));
    EXPECT_TRUE(face_drawn(22, 10, 3));
    EXPECT_FALSE(face_drawn(21, 10, 4));
    EXPECT_FALSE(face_drawn(20, 10, 3));
    EXPECT_FALSE(face_drawn(20, 10, 5));
    EXPECT_TRUE(face_drawn(21, 10, 5));
    // A side that sees all draws it; the view's show_all does not count.
    dside->see_all = 1;
    draw_main();
    EXPECT_TRUE(face_drawn(21, 10, 4));
    dside->see_all = 0;
    main_map()->vp->show_all = 1;
    draw_main();
    EXPECT_FALSE(face_drawn(21, 10, 4));
    // No grid without draw_grid, nor at power 3.
    main_map()->vp->show_all = 0;
    main_map()->vp->draw_grid = 0;
    draw_main();
    EXPECT_FALSE(face_drawn(22, 10, 4));
}

TEST_F(RenderTest, HexagonOutlinesComeFromAnImageOfExactlyTheCellSize)
{
    start(40, 20, true, plains_);
    use_stdio = 1;
    testing::internal::CaptureStderr();
    // "hexagon-w1" has no image of 4 by 4: nothing, and no warning.
    EXPECT_EQ(get_grid_surface(2), nullptr);
    EXPECT_EQ(ui->grid_surface_failed[2], 1);
    EXPECT_EQ(get_country_boundary_surface(2), nullptr);
    EXPECT_EQ(ui->boundary_surface_failed[2], 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (int p = 3; p <= 7; ++p) {
        SDL_Surface *grid = get_grid_surface(p);
        SDL_Surface *boundary = get_country_boundary_surface(p);
        ASSERT_NE(grid, nullptr) << "power " << p;
        ASSERT_NE(boundary, nullptr) << "power " << p;
        EXPECT_EQ(get_grid_surface(p), grid);
        EXPECT_EQ(grid->w, hws[p]);
        EXPECT_EQ(grid->h, hhs[p]);
        // The white lines of the picture turn black or red; the rest is
        // the magenta key.
        std::set<Uint32> grid_colors, boundary_colors;
        each_opaque(grid, nullptr, [&](int, int, Uint32 c) { grid_colors.insert(c); });
        each_opaque(boundary, nullptr, [&](int, int, Uint32 c) { boundary_colors.insert(c); });
        EXPECT_EQ(grid_colors, std::set<Uint32>{0x000000}) << "power " << p;
        EXPECT_EQ(boundary_colors, std::set<Uint32>{0xFF0000}) << "power " << p;
        EXPECT_EQ(rgb_of(grid, grid->format->colorkey), 0xFF00FFu);
    }
    // Without the family nothing is made, and a failed power stays failed.
    free_map_surfaces();
    hexagon_w1 = nullptr;
    EXPECT_EQ(get_grid_surface(4), nullptr);
    EXPECT_EQ(ui->grid_surface_failed[4], 1);
    hexagon_w1 = find_imf("hexagon-w1");
    EXPECT_EQ(get_grid_surface(4), nullptr);
}

}  // namespace
