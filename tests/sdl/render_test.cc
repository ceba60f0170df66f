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
            EXPECT_TRUE(drawn_at(image_surface(expected), sx + middle.x, sy + middle.y, &middle))
                << "power " << p << " cell " << x << "," << y;
        }
        int sx, sy;
        xform(main_map(), 6, 4, &sx, &sy);
        a_image *forest = ui->terrain_images[p][forest_];
        if (forest->subimage_count > 0)
            forest = forest->subimages[variant(6, 4, forest->subimage_count)];
        EXPECT_TRUE(drawn_at(image_surface(forest), sx + middle.x, sy + middle.y, &middle))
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
    EXPECT_FALSE(drawn_at(image_surface(plains->subimages[variant(3, 4, 4)]), sx, sy));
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

namespace {

using map_test::RenderTest;

// Subimage k of the table's image of terrain type t at the power.
SDL_Surface *piece(int power, int t, int k)
{
    a_image *image = ui->terrain_images[power][t];
    if (image == nullptr || k >= image->subimage_count)
        return nullptr;
    return image_surface(image->subimages[k]);
}

TEST_F(RenderTest, BordersDrawTheCornerPiecesOfTheirSides)
{
    start(40, 20, true, plains_);
    dside->see_all = 1;
    allocate_area_aux_terrain(river_);
    show(5, 20, 10);
    main_map()->vp->draw_grid = 0;
    const int hs = halfsides[5], half = hws[5] / 2;
    int sx, sy;
    xform(main_map(), 20, 10, &sx, &sy);
    // Only the NE side of the cell: its top corner piece 4 + 2, and no
    // upper-left piece.
    set_aux_terrain_at(20, 10, river_, 1);
    draw_main();
    EXPECT_TRUE(drawn_at(piece(5, river_, 6), sx, sy - hs));
    for (int k : {0, 1, 2, 3, 8, 9, 10, 11})
        EXPECT_FALSE(drawn_at(piece(5, river_, k), sx - half, sy - hs)) << k;
    // Its W and NW sides, and the NE side of its W neighbour: upper-left
    // piece 8 + 3; the NW side alone on top gives piece 12.
    set_aux_terrain_at(20, 10, river_, (1 << 4) | (1 << 5));
    int wx, wy;
    point_in_dir(20, 10, 4, &wx, &wy);
    set_aux_terrain_at(wx, wy, river_, 1);
    draw_main();
    EXPECT_TRUE(drawn_at(piece(5, river_, 11), sx - half, sy - hs));
    EXPECT_TRUE(drawn_at(piece(5, river_, 12), sx, sy - hs));
    // Borders the side has not seen are left out, unless the view shows all.
    see_all_but({{20, 10}});
    draw_main();
    EXPECT_FALSE(drawn_at(piece(5, river_, 11), sx - half, sy - hs));
    main_map()->vp->show_all = 1;
    draw_main();
    EXPECT_TRUE(drawn_at(piece(5, river_, 11), sx - half, sy - hs));
}

TEST_F(RenderTest, ConnectionsDrawThePieceOfTheirDirections)
{
    start(40, 20, true, plains_);
    dside->see_all = 1;
    allocate_area_aux_terrain(road_);
    // NE and SW: bits 1 and 8.
    set_aux_terrain_at(20, 10, road_, 9);
    show(5, 20, 10);
    main_map()->vp->draw_grid = 0;
    int sx, sy;
    xform(main_map(), 20, 10, &sx, &sy);
    draw_main();
    EXPECT_TRUE(drawn_at(piece(5, road_, 9), sx, sy));
    // Pieces with other directions are not there.
    EXPECT_FALSE(drawn_at(piece(5, road_, 2), sx, sy));
    EXPECT_FALSE(drawn_at(piece(5, road_, 16), sx, sy));
    // Not over terrain the road is not drawn on, nor in an unseen cell.
    pelko_test::set_table("drawable-terrain", road_, plains_, 0);
    draw_main();
    EXPECT_FALSE(drawn_at(piece(5, road_, 9), sx, sy));
    pelko_test::set_table("drawable-terrain", road_, plains_, 1);
    see_all_but({{20, 10}});
    draw_main();
    EXPECT_FALSE(drawn_at(piece(5, road_, 9), sx, sy));
}

TEST_F(RenderTest, CloudsAndTemperaturesAreWrittenWhereTheSideSeesThem)
{
    start(40, 20, true, plains_);
    dside->see_all = 1;
    allocate_area_clouds();
    allocate_area_temperatures();
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            set_raw_cloud_at(x, y, 100 + x);
            set_temperature_at(x, y, 20);
        }
    set_temperature_at(21, 11, 25);
    show(4, 20, 10);
    a_vp *vp = main_map()->vp;
    vp->draw_clouds = 1;
    draw_main();
    auto written_at_cell = [&](int x, int y, const std::string &text) {
        int sx, sy;
        xform(main_map(), x, y, &sx, &sy);
        for (const map_test::written &w : map_test::strings_written)
            if (w.x == sx && w.y == sy && w.text == text)
                return true;
        return false;
    };
    // Every cell of the view gets its cloud value.
    for (int x = 15; x <= 25; ++x)
        EXPECT_TRUE(written_at_cell(x, 10, std::to_string(100 + x))) << x;
    vp->draw_clouds = 0;
    vp->draw_temperature = 1;
    draw_main();
    // A different temperature is written, with its neighbours; elsewhere
    // only cells with both coordinates even.
    EXPECT_TRUE(written_at_cell(21, 11, "25"));
    EXPECT_TRUE(written_at_cell(22, 11, "20"));
    EXPECT_TRUE(written_at_cell(21, 10, "20"));
    EXPECT_TRUE(written_at_cell(16, 8, "20"));
    EXPECT_FALSE(written_at_cell(17, 8, "20"));
    EXPECT_FALSE(written_at_cell(16, 7, "20"));
    // Not in cells too small for the text, nor where the side has not seen.
    see_all_but({{21, 11}});
    draw_main();
    EXPECT_FALSE(written_at_cell(21, 11, "25"));
    show(2, 20, 10);
    draw_main();
    EXPECT_TRUE(MapTest::written_as("20").empty());
}

TEST_F(RenderTest, AFeaturesNameIsWrittenOverItsLongestRun)
{
    start(40, 20, true, plains_);
    dside->see_all = 1;
    init_features();
    a_feature *lake = create_feature("lake", "Silver");
    ASSERT_NE(lake, nullptr);
    for (int x = 18; x <= 22; ++x)
        set_raw_feature_at(x, 10, lake->id);
    std::vector<a_legend> legends(numfeatures + 1);
    ui->legends = legends.data();
    ui->numlegends = static_cast<int>(legends.size());
    place_feature_legends(ui->legends, numfeatures, dside, 0, 1);
    ASSERT_EQ(legends[0].ox, 18);
    ASSERT_EQ(legends[0].dx, 4);
    char desc[256];
    std::string text = feature_desc(lake, desc, sizeof desc);
    ASSERT_FALSE(text.empty());
    show(4, 20, 10);
    draw_main();
    auto names = MapTest::written_as(text);
    ASSERT_EQ(names.size(), 1u);
    int sx, sy;
    xform(main_map(), 18, 10, &sx, &sy);
    EXPECT_EQ(names[0].x, (24 * 5 + 2 * sx) / 2);
    EXPECT_EQ(names[0].y, sy + hhs[4] / 2);
    // Not without the names, and not on the overview, which draws none.
    main_map()->vp->draw_feature_names = 0;
    draw_main();
    EXPECT_TRUE(MapTest::written_as(text).empty());
    ui->legends = nullptr;
    ui->numlegends = 0;
}

// The people and control layers, every cell of no side but (20, 10),
// whose people and control are of those sides.
void make_side_layers(int people, int control)
{
    allocate_area_people_sides();
    allocate_area_control_sides();
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            set_people_side_at(x, y, NOSIDE_CELL);
            set_control_side_at(x, y, NOSIDE_CELL);
        }
    set_people_side_at(20, 10, people);
    set_control_side_at(20, 10, control);
}

TEST_F(RenderTest, EmblemsStandOnTheEdgesOfPeopleAndControl)
{
    start(40, 20, true, plains_);
    dside->see_all = 1;
    make_side_layers(2, 3);
    show(5, 20, 10);
    draw_main();
    // At power 5 the emblem box is 22 by 24, centred on the cell's box; the
    // library's 16-pixel emblem is centred in it, the people's moved down
    // and right, the control's up and left, by a quarter of the box.
    auto emblem16 = [](int s) {
        return image_surface(best_image(ui->emblem_images[s], 16, 16));
    };
    int sx, sy;
    xform(main_map(), 20, 10, &sx, &sy);
    const int ex = sx + 22 - 11 + 3, ey = sy + 24 - 12 + 4;
    EXPECT_TRUE(drawn_at(emblem16(2), ex + 5, ey + 6));
    EXPECT_TRUE(drawn_at(emblem16(3), ex - 5, ey - 6));
    // The cell's sides are country boundaries, in red.
    SDL_Surface *boundary = get_country_boundary_surface(5);
    ASSERT_NE(boundary, nullptr);
    int rx, ry, rw, rh;
    hex_face_rect(1, 5, &rx, &ry, &rw, &rh);
    SDL_Rect east;
    east.x = static_cast<Sint16>(rx);
    east.y = static_cast<Sint16>(ry);
    east.w = static_cast<Uint16>(rw);
    east.h = static_cast<Uint16>(rh);
    EXPECT_TRUE(drawn_at(boundary, sx + rx, sy + ry, &east));
    // A region of one side: the cell inside it shows no emblem, the cells
    // on its edge show the emblem unmoved.
    for (int d = 0; d < NUMDIRS; ++d) {
        int nx, ny;
        point_in_dir(20, 10, d, &nx, &ny);
        set_people_side_at(nx, ny, 2);
        set_control_side_at(nx, ny, 2);
    }
    set_control_side_at(20, 10, 2);
    draw_main();
    EXPECT_FALSE(drawn_at(emblem16(2), ex, ey));
    int nx, ny, nsx, nsy;
    point_in_dir(20, 10, 1, &nx, &ny);
    xform(main_map(), nx, ny, &nsx, &nsy);
    EXPECT_TRUE(drawn_at(emblem16(2), nsx + 22 - 11 + 3, nsy + 24 - 12 + 4));
}

TEST_F(RenderTest, ASideAboveALoweredSidesMaxKeepsItsEmblem)
{
    // The module lowers "sides-max" after its sides are made.
    before_display = [] { set_g_sides_max(1); };
    start(40, 20, true, plains_);
    ASSERT_EQ(g_sides_max(), 1);
    ASSERT_EQ(sides_[2]->id, 3);
    ASSERT_NE(ui->emblem_images[3], nullptr);
    dside->see_all = 1;
    make_side_layers(3, 3);
    show(5, 20, 10);
    draw_main();
    int sx, sy;
    xform(main_map(), 20, 10, &sx, &sy);
    a_image *emblem = best_image(ui->emblem_images[3], 16, 16);
    EXPECT_TRUE(drawn_at(image_surface(emblem), sx + 22 - 11 + 3,
                         sy + 24 - 12 + 4));
}

TEST_F(RenderTest, UnitsShowTheirPicturesAndTheirSidesEmblems)
{
    start(40, 20, true, plains_);
    dside->see_all = 1;
    a_unit *unit = place(infantry_, sides_[1], 20, 10);
    ASSERT_NE(unit, nullptr);
    show(4, 20, 10);
    draw_main();
    // Power 4: the 16-pixel picture in the 16-pixel box, the side's 8-pixel
    // emblem at the picture's place for it (8, 0).
    int sx, sy;
    xform(main_map(), 20, 10, &sx, &sy);
    const int bx = sx + (24 - 16) / 2, by = sy + (26 - 16) / 2;
    a_image *picture = best_image(ui->unit_type_images[infantry_], 16, 16);
    SDL_Rect left;
    left.x = 0;
    left.y = 0;
    left.w = 8;
    left.h = 16;
    EXPECT_TRUE(drawn_at(image_surface(picture), bx, by, &left));
    a_image *red = best_image(ui->emblem_images[2], 8, 8);
    EXPECT_TRUE(drawn_at(image_surface(red), bx + 8, by));
}

TEST_F(RenderTest, AnOccupantCarriesAnEmblemOnlyInAnotherSidesTransport)
{
    start(40, 20, true, plains_);
    dside->see_all = 1;
    pelko_test::set_table("unit-capacity-x", transport_, infantry_, 1);
    a_unit *ours = place(transport_, sides_[0], 20, 10);
    a_unit *theirs = place(transport_, sides_[0], 22, 10);
    for (auto [carrier, side] : {std::pair{ours, sides_[0]}, std::pair{theirs, sides_[1]}}) {
        a_unit *occupant = create_unit(infantry_, 1);
        set_unit_side(occupant, side);
        enter_transport(occupant, carrier);
        ASSERT_EQ(occupant->transport, carrier);
    }
    show(6, 21, 10);
    draw_main();
    // The 64-pixel box: the transport in its upper half, the occupant's
    // 32-pixel box below it; the occupant's 32-pixel picture is lower than
    // the view's units, so its emblem goes to its right edge, 64 / 8 down.
    for (auto [carrier, emblem_side] : {std::pair{ours, -1}, std::pair{theirs, 2}}) {
        int tx, ty, tw, th;
        xform_unit_on_map(main_map(), carrier, &tx, &ty, &tw, &th);
        ASSERT_EQ(tw, 64);
        const int ox = tx + 1, oy = ty + 32;
        for (int s : {1, 2}) {
            a_image *emblem = best_image(ui->emblem_images[s], 8, 8);
            EXPECT_EQ(drawn_at(image_surface(emblem), ox + 32 - 8, oy + 8), s == emblem_side)
                << "side " << s << " in the transport at " << carrier->x;
        }
    }
}

TEST_F(RenderTest, AOnePixelEmblemIsAFramedRectangle)
{
    start(40, 20, true, plains_);
    // A family whose 1x1 tile wins at every size: the plains'.
    a_image_family *dot = ui->terrain_type_images[plains_];
    ASSERT_EQ(best_image(dot, 16, 16)->width, 1);
    ui->emblem_images[2] = dot;
    SDL_FillRect(sscreen->surface, nullptr, MapTest::background);
    draw_emblem(main_map(), 100, 100, 16, 16, 2);
    // 8 by 6, centred in the 16-pixel box.
    EXPECT_EQ(at(104, 105), 0x000000u);
    EXPECT_EQ(at(111, 110), 0x000000u);
    EXPECT_EQ(at(105, 106), plains_color);
    EXPECT_EQ(at(110, 109), plains_color);
    EXPECT_EQ(at(103, 105), MapTest::background);
    EXPECT_EQ(at(112, 111), MapTest::background);
    // Side numbers outside the table draw nothing.
    draw_emblem(main_map(), 200, 200, 16, 16, MAXSIDES + 1);
    draw_emblem(main_map(), 200, 200, 16, 16, -1);
    EXPECT_EQ(at(204, 205), MapTest::background);
}

TEST_F(RenderTest, AnImagePastTheBudgetIsDrawnAsItsFallback)
{
    // No surface can be made once the display opens.
    before_display = [] { image_bytes_limit = image_bytes_used; };
    start(40, 20, true, plains_);
    dside->see_all = 1;
    a_unit *unit = place(infantry_, sides_[0], 20, 10);
    ASSERT_NE(unit, nullptr);
    a_image *picture = best_image(ui->unit_type_images[infantry_], 16, 16);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->ui_data, nullptr);
    show(4, 20, 10);
    draw_main();
    int sx, sy;
    xform(main_map(), 20, 10, &sx, &sy);
    const int bx = sx + 4, by = sy + 5;
    EXPECT_EQ(at(bx, by), 0x000000u);
    EXPECT_EQ(at(bx + 15, by + 15), 0x000000u);
    EXPECT_EQ(at(bx - 1, by - 1), 0xFFFFFFu);
    // The terrain pictures are skipped too.
    EXPECT_EQ(at(sx + 2, sy + 13), MapTest::background);
}

}  // namespace

namespace {

using map_test::RenderTest;

TEST_F(RenderTest, TheIsometricProjectionDrawsTheCellsOfTheAreaOnly)
{
    start(30, 20, false, plains_);
    dside->see_all = 1;
    allocate_area_clouds();
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            set_raw_cloud_at(x, y, 1000 + x * 100 + y);
    a_unit *unit = place(infantry_, sides_[0], 15, 10);
    unit->name = copy_game_text("Ajax");
    sscreen->curunit = unit;
    sscreen->curunit_id = unit->id;
    a_vp *vp = main_map()->vp;
    vp->isometric = 1;
    show(3, 15, 10);
    vp->draw_clouds = 1;
    draw_main();
    // Each cell drawn writes its own cloud value where the cell lies; no
    // cell outside the area is drawn, so no 0 is written.
    std::set<std::pair<int, int>> cells;
    for (const map_test::written &w : map_test::strings_written) {
        if (w.text == "Ajax")
            continue;
        int value = std::stoi(w.text);
        ASSERT_GE(value, 1000) << w.text;
        int x = (value - 1000) / 100, y = (value - 1000) % 100;
        EXPECT_TRUE(in_area(x, y)) << x << "," << y;
        int sx, sy;
        xform(main_map(), x, y, &sx, &sy);
        EXPECT_EQ(w.x, sx);
        EXPECT_EQ(w.y, sy);
        cells.insert({x, y});
    }
    EXPECT_GT(cells.size(), 100u);
    // The unit box stands on the cell: x centred by the cell's height, its
    // foot at half the cell's width; the name to the right.
    int sx, sy;
    xform(main_map(), 15, 10, &sx, &sy);
    const int bx = sx + (vp->cell_height - vp->unit_width) / 2,
              by = sy + vp->cell_width / 2 - vp->unit_height;
    auto names = MapTest::written_as("Ajax");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].x, bx + vp->cell_width + 2);
    EXPECT_EQ(names[0].y, by + vp->unit_height / 2);
    // No highlight of the current unit: above the box lies what lies there
    // when no unit is current.
    const Uint32 above = at(bx + 2, by - 5);
    sscreen->curunit = nullptr;
    sscreen->curunit_id = 0;
    draw_main();
    EXPECT_EQ(at(bx + 2, by - 5), above);
}

TEST_F(RenderTest, TheOverviewOutlinesTheMainViewWithinItself)
{
    start(40, 20, true, plains_, 800, 600);
    a_map *overview = sscreen->overview;
    a_panel *bottom = sscreen->panels;
    show(5, 20, 10);
    draw_panel(sscreen, bottom);
    int x, y, w, h;
    scale_vp(overview->vp, main_map()->vp, &x, &y, &w, &h);
    ASSERT_GT(y, 0);
    ASSERT_LT(x + w, overview->vp->pixel_width);
    const int ox = overview->x, oy = overview->y;
    EXPECT_EQ(at(ox + x + w / 2, oy + y), 0x000000u);
    EXPECT_EQ(at(ox + x + w / 2, oy + y + h), 0x000000u);
    EXPECT_EQ(at(ox + x, oy + y + h / 2), 0x000000u);
    EXPECT_EQ(at(ox + x + w, oy + y + h / 2), 0x000000u);
    EXPECT_EQ(at(ox + x + w / 2, oy + y + 1), plains_color);
    // A main view larger than the world: the outline keeps to the
    // overview's edges; its sides stop at them, above the panel's colour.
    show(3, 20, 10);
    draw_panel(sscreen, bottom);
    scale_vp(overview->vp, main_map()->vp, &x, &y, &w, &h);
    ASSERT_GT(y + h, overview->vp->pixel_height + 40);
    EXPECT_EQ(at(ox, oy + overview->vp->pixel_height / 2), 0x000000u);
    EXPECT_EQ(at(ox + 50, oy), 0x000000u);
    EXPECT_EQ(at(ox, bottom->y + 10 + 110 + 2), 0x002864u);
}

}  // namespace
