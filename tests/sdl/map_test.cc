// The map's frame without pictures: keeping a cell in view, the guard of a
// view without a focus, the hexagon's side boxes, and units drawn where
// their types have no image: fallback boxes, names and sizes, the one unit
// shown of a stack, occupants nested deeper than any transport may be, and
// the highlight of the current unit.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <string>

#include "core/limits.h"
#include "core/types.h"
#include "sdl/sdlmap.h"
#include "tests/sdl/map_fixture.h"
#include "world/view.h"
#include "ui/ui.h"
#include "world/unit.h"

namespace {

using map_test::MapTest;

constexpr Uint32 black = 0x000000, white = 0xFFFFFF;

class MapFrameTest : public MapTest {
  protected:
    void SetUp() override
    {
        MapTest::SetUp();
        plains_ = pelko_test::new_ttype("plains");
        blob_ = pelko_test::new_utype("blob");
        // Room for a stack of blobs, and a blob in every blob.
        ttypes[plains_].capacity = 4;
        utypes[blob_].capacity = 1;
        make_area(60, 40, true, plains_);
        side_ = make_display_side();
        side_->see_all = 1;
        open(800, 700);
    }

    // Scrolls the main view so that the cell's centre lies at (cx, cy).
    void centre_at(int x, int y, int cx, int cy)
    {
        a_vp *vp = main_map()->vp;
        int sx, sy;
        xform(main_map(), x, y, &sx, &sy);
        set_view_position(vp, vp->scroll_x + sx + vp->cell_width / 2 - cx,
                          vp->scroll_y + sy + vp->cell_height / 2 - cy);
        xform(main_map(), x, y, &sx, &sy);
        ASSERT_EQ(sx + vp->cell_width / 2, cx) << "scroll held at its limit";
        ASSERT_EQ(sy + vp->cell_height / 2, cy) << "scroll held at its limit";
    }

    // The box of the unit shown for a cell, at the main view's sizes.
    void unit_box(int x, int y, int *bx, int *by, int *bw)
    {
        a_vp *vp = main_map()->vp;
        int sx, sy;
        xform(main_map(), x, y, &sx, &sy);
        *bw = vp->unit_width;
        *bx = sx + (vp->cell_width - vp->unit_width) / 2;
        *by = sy + (vp->cell_height - vp->unit_height) / 2;
    }

    int plains_ = 0, blob_ = 0;
    a_side *side_ = nullptr;
};

TEST_F(MapFrameTest, ACellIsInTheMiddleWellInsideTheView)
{
    // Power 5 in an 800 by 550 view: cells 44 wide, rows 37 apart; the
    // horizontal margin is min(200, 88), the vertical one min(137, 74), or
    // min(137, 37) on the two rows at each edge of the area.
    show(5, 30, 20);
    ASSERT_EQ(main_map()->vp->pixel_width, 800);
    ASSERT_EQ(main_map()->vp->pixel_height, 550);
    EXPECT_EQ(in_middle(main_map(), 30, 20), 1);
    struct middle_case {
        int x, y, cx, cy;
        int expected;
    };
    const middle_case cases[] = {
        {30, 20, 10, 275, 0},  {30, 20, 100, 275, 1}, {30, 20, 87, 275, 0},
        {30, 20, 88, 275, 1},  {30, 20, 712, 275, 1}, {30, 20, 713, 275, 0},
        {30, 20, 400, 73, 0},  {30, 20, 400, 74, 1},  {30, 20, 400, 476, 1},
        {30, 20, 400, 477, 0}, {30, 5, 400, 490, 0},  {30, 1, 400, 490, 1},
        {30, 1, 400, 513, 1},  {30, 1, 400, 514, 0},
    };
    for (const middle_case &c : cases) {
        centre_at(c.x, c.y, c.cx, c.cy);
        EXPECT_EQ(in_middle(main_map(), c.x, c.y), c.expected)
            << "cell " << c.x << "," << c.y << " centred at " << c.cx << "," << c.cy;
    }
}

TEST_F(MapFrameTest, PutOnScreenScrollsOnlyForCellsOutOfTheMiddle)
{
    show(5, 30, 20);
    a_vp *vp = main_map()->vp;
    const int sx = vp->scroll_x, sy = vp->scroll_y;
    // The cell (0, 0) means none, however far off it lies.
    ASSERT_EQ(in_middle(main_map(), 0, 0), 0);
    put_on_screen(nullptr, 0, 0);
    EXPECT_EQ(vp->scroll_x, sx);
    EXPECT_EQ(vp->scroll_y, sy);
    // A cell near the middle leaves the view where it is.
    put_on_screen(nullptr, 31, 21);
    EXPECT_EQ(vp->scroll_x, sx);
    EXPECT_EQ(vp->scroll_y, sy);
    // A cell out of view becomes the focus, in the middle.
    put_on_screen(nullptr, 10, 30);
    EXPECT_NE(vp->scroll_y, sy);
    EXPECT_EQ(vp->focus_x, 10);
    EXPECT_EQ(vp->focus_y, 30);
    EXPECT_EQ(in_middle(main_map(), 10, 30), 1);
}

TEST_F(MapFrameTest, RecenteringOntoTheCentredCellRedrawsNothing)
{
    show(5, 30, 20);
    // The clock stands still, so a redraw stays queued where it can be
    // seen.
    sscreen->numupdates = 0;
    recenter(main_map(), 30, 20);
    EXPECT_EQ(sscreen->numupdates, 0);
    recenter(main_map(), 32, 20);
    EXPECT_GT(sscreen->numupdates, 0);
    EXPECT_EQ(main_map()->vp->focus_x, 32);
}

TEST_F(MapFrameTest, AViewWithoutAFocusIsDrawnAroundCellTwoTwo)
{
    use_stdio = 1;
    show(3, 30, 20);
    main_map()->vp->focus_x = -1;
    testing::internal::CaptureStderr();
    draw_main();
    std::string warned = testing::internal::GetCapturedStderr();
    EXPECT_NE(warned.find("Warning: doing a nasty hack."), std::string::npos) << warned;
    EXPECT_EQ(main_map()->scratch_vp->focus_x, 2);
    EXPECT_EQ(main_map()->scratch_vp->focus_y, 2);
    // A valid focus draws without a word.
    main_map()->vp->focus_x = 30;
    testing::internal::CaptureStderr();
    draw_main();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(MapFrameTest, TheSideBoxesOfAHexagonTileEachHalfOfItsCell)
{
    for (int p = 0; p < NUMPOWERS; ++p) {
        // West sides NW, W, SW from the top, east sides NE, E, SE; each
        // half of the box from top to bottom without gap or overlap.
        const std::array<std::array<int, 3>, 2> columns = {{{5, 4, 3}, {0, 1, 2}}};
        for (const std::array<int, 3> &column : columns) {
            int top = 0;
            for (int dir : column) {
                int x, y, w, h;
                hex_face_rect(dir, p, &x, &y, &w, &h);
                EXPECT_EQ(x, dir <= 2 ? hws[p] / 2 : 0) << "power " << p << " dir " << dir;
                EXPECT_EQ(w, hws[p] / 2) << "power " << p << " dir " << dir;
                EXPECT_EQ(y, top) << "power " << p << " dir " << dir;
                top = y + h;
            }
            EXPECT_EQ(top, hhs[p]) << "power " << p;
        }
    }
    int x, y, w, h;
    hex_face_rect(6, 5, &x, &y, &w, &h);
    EXPECT_EQ(w * h, 0);
}

TEST_F(MapFrameTest, AUnitWithoutAnImageIsABoxFramedWhenLarge)
{
    a_unit *unit = place(blob_, side_, 30, 20);
    struct box_case {
        int power;
        bool framed;
    };
    for (const box_case c : {box_case{5, true}, box_case{4, true}, box_case{3, false}}) {
        show(c.power, 30, 20);
        draw_main();
        int bx, by, bw;
        unit_box(unit->x, unit->y, &bx, &by, &bw);
        EXPECT_EQ(at(bx, by), black) << "power " << c.power;
        EXPECT_EQ(at(bx + bw - 1, by + bw - 1), black) << "power " << c.power;
        EXPECT_EQ(at(bx - 1, by - 1), c.framed ? white : MapTest::background)
            << "power " << c.power;
        EXPECT_EQ(at(bx + bw, by + bw), c.framed ? white : MapTest::background)
            << "power " << c.power;
    }
    // Boxes under 5 pixels are black, and nothing is written beside them.
    unit->name = copy_game_text("Ajax");
    show(2, 30, 20);
    draw_main();
    int bx, by, bw;
    unit_box(unit->x, unit->y, &bx, &by, &bw);
    ASSERT_EQ(bw, 3);
    EXPECT_EQ(at(bx, by), black);
    EXPECT_EQ(at(bx + 2, by + 2), black);
    EXPECT_TRUE(map_test::strings_written.empty());
    // A 4-pixel box, whatever its side, is a black box alone.
    SDL_FillRect(sscreen->surface, nullptr, MapTest::background);
    draw_unit_image(main_map(), 100, 100, 4, 4, blob_, side_number(side_));
    EXPECT_EQ(at(100, 100), black);
    EXPECT_EQ(at(103, 103), black);
    EXPECT_EQ(at(104, 104), MapTest::background);
    EXPECT_EQ(at(99, 99), MapTest::background);
    // With big images a 16-pixel box is 22 square.
    big_unit_images = 1;
    SDL_FillRect(sscreen->surface, nullptr, MapTest::background);
    draw_unit_image(main_map(), 100, 100, 16, 16, blob_, -1);
    EXPECT_EQ(at(121, 121), black);
    EXPECT_EQ(at(122, 122), white);
    EXPECT_EQ(at(99, 99), white);
}

TEST_F(MapFrameTest, NamesAndSizesStandBesideTheBoxes)
{
    utypes[blob_].advanced = 1;
    a_unit *unit = place(blob_, side_, 30, 20);
    unit->name = copy_game_text("Ajax");
    unit->size = 7;
    struct text_case {
        int power;
        int name_dx, name_dy;  // from the box; -1: no name
        int size_dx, size_dy;  // likewise for the size
    };
    // Power 5 and up draw each unit in its own box; the size goes a quarter
    // of a 32-pixel box down, or 2 pixels in from a smaller one; boxes
    // under 16 pixels get no size.
    const text_case cases[] = {
        {6, 88 + 2, 32, 0, 16},
        {5, 44 + 2, 16, 0, 8},
        {4, 24 + 2, 8, 2, 0},
        {3, 12 + 2, 4, -1, -1},
    };
    for (const text_case &c : cases) {
        show(c.power, 30, 20);
        draw_main();
        int bx, by, bw;
        unit_box(unit->x, unit->y, &bx, &by, &bw);
        auto names = MapTest::written_as("Ajax");
        ASSERT_EQ(names.size(), 1u) << "power " << c.power;
        EXPECT_EQ(names[0].x, bx + c.name_dx) << "power " << c.power;
        EXPECT_EQ(names[0].y, by + c.name_dy) << "power " << c.power;
        auto sizes = MapTest::written_as("7");
        if (c.size_dx < 0) {
            EXPECT_TRUE(sizes.empty()) << "power " << c.power;
            continue;
        }
        ASSERT_EQ(sizes.size(), 1u) << "power " << c.power;
        EXPECT_EQ(sizes[0].x, bx + c.size_dx) << "power " << c.power;
        EXPECT_EQ(sizes[0].y, by + c.size_dy) << "power " << c.power;
    }
    // A name is written as text, at most 255 characters of it.
    std::string long_name = "%s%n%d" + std::string(300, 'x');
    unit->name = copy_game_text(long_name.c_str());
    show(5, 30, 20);
    draw_main();
    auto long_names = MapTest::written_as(long_name.substr(0, 255));
    EXPECT_EQ(long_names.size(), 1u);
    // Without names shown, none; a type that is not advanced shows no size.
    main_map()->vp->draw_unit_names = 0;
    utypes[blob_].advanced = 0;
    show(5, 30, 20);
    draw_main();
    EXPECT_TRUE(map_test::strings_written.empty());
}

TEST_F(MapFrameTest, ASmallViewShowsTheDisplaySidesUnitOfAStack)
{
    a_side *other = create_side();
    a_unit *theirs = place(blob_, other, 30, 20);
    a_unit *ours = place(blob_, side_, 30, 20);
    theirs->name = copy_game_text("Theirs");
    ours->name = copy_game_text("Ours");
    // Theirs comes first in the stack.
    if (unit_at(30, 20) == ours) {
        leave_cell(ours);
        ASSERT_EQ(enter_cell(ours, 30, 20), 1);
    }
    ASSERT_EQ(unit_at(30, 20), theirs);
    // Without seeing all, the side knows the stack by its views of both
    // units, theirs first.
    side_->see_all = 0;
    init_view(side_);
    ASSERT_NE(side_->terrain_view, nullptr);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            if (in_area(x, y))
                side_->terrain_view[cell_index(x, y)] = 1;
    add_unit_view(side_, theirs);
    add_unit_view(side_, ours);
    ASSERT_NE(unit_view_at(side_, 30, 20), nullptr);
    ASSERT_EQ(unit_view_at(side_, 30, 20)->unit, theirs);
    show(4, 30, 20);
    for (int show_all : {0, 1}) {
        // The ordinary player's path by the views, then the real units.
        main_map()->vp->show_all = static_cast<int16_t>(show_all);
        side_->see_all = static_cast<int16_t>(show_all);
        draw_main();
        EXPECT_EQ(MapTest::written_as("Ours").size(), 1u) << "show_all " << show_all;
        EXPECT_TRUE(MapTest::written_as("Theirs").empty()) << "show_all " << show_all;
    }
    // A large view draws them both.
    show(5, 30, 20);
    draw_main();
    EXPECT_EQ(MapTest::written_as("Ours").size(), 1u);
    EXPECT_EQ(MapTest::written_as("Theirs").size(), 1u);
}

TEST_F(MapFrameTest, OccupantsNestedPastTheTransportBoundAreDrawnBoundedly)
{
    // A chain of carriers as deep as transports may nest.
    a_unit *top = place(blob_, side_, 30, 20);
    top->name = copy_game_text("level 0");
    a_unit *carrier = top;
    int levels = 1;
    for (int i = 1; transport_depth_allows_new(carrier); ++i, ++levels) {
        a_unit *unit = create_unit(blob_, 1);
        ASSERT_NE(unit, nullptr);
        set_unit_side(unit, side_);
        enter_transport(unit, carrier);
        unit->name = copy_game_text(("level " + std::to_string(i)).c_str());
        carrier = unit;
    }
    show(6, 30, 20);
    main_map()->vp->show_all = 1;
    draw_main();
    // Each level's box is half its carrier's: 64, 32, 16 and then an
    // 8-pixel box that shows its unit alone.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(MapTest::written_as("level " + std::to_string(i)).size(), 1u) << i;
    EXPECT_TRUE(MapTest::written_as("level 4").empty());
    ASSERT_GE(levels, max_transport_depth);
    // However large the box, each level halves it: from 2^30 pixels the
    // levels down to a 5-pixel box are named.
    map_test::strings_written.clear();
    draw_unit_with_occupants(main_map(), top, 0, 0, 1 << 30, 1 << 30);
    EXPECT_EQ(map_test::strings_written.size(), 28u);
}

TEST_F(MapFrameTest, TheCurrentUnitIsOutlinedWithItsHitPointBar)
{
    utypes[blob_].hp_max = 8;
    a_unit *unit = place(blob_, side_, 30, 20);
    show(5, 30, 20);
    sscreen->curunit = unit;
    sscreen->curunit_id = unit->id;
    struct bar_case {
        int hp;
        int parts;
        Uint32 color;
        int fill;  // (bar width 30 - 2) x hp / 8
    };
    const bar_case cases[] = {
        {8, 1, 0x00FF00, 28}, {5, 1, 0x00FF00, 17}, {4, 1, 0xFFFF00, 14},
        {3, 1, 0xFFFF00, 10}, {2, 1, 0xFF0000, 7},  {1, 1, 0xFF0000, 3},
        {2, 2, 0x00FF00, 7},
    };
    for (const bar_case &c : cases) {
        unit->hp = static_cast<int16_t>(c.hp);
        utypes[blob_].parts_max = static_cast<int16_t>(c.parts);
        draw_main();
        int bx, by, bw;
        unit_box(unit->x, unit->y, &bx, &by, &bw);
        // The box grows by a pixel and is outlined in black; the bar lies
        // above it.
        const int x = bx - 1, y = by - 1;
        EXPECT_EQ(at(x, y + 10), black) << "hp " << c.hp;
        EXPECT_EQ(at(x + 2, y - 4), black) << "hp " << c.hp;
        EXPECT_EQ(at(x + 3, y - 3), c.color) << "hp " << c.hp;
        EXPECT_EQ(at(x + 3 + c.fill - 1, y - 3), c.color) << "hp " << c.hp;
        EXPECT_EQ(at(x + 3 + c.fill, y - 3), black) << "hp " << c.hp;
    }
    // Once the unit is no longer the one recorded, nothing is drawn over it.
    sscreen->curunit_id = unit->id + 1;
    draw_main();
    int bx, by, bw;
    unit_box(unit->x, unit->y, &bx, &by, &bw);
    EXPECT_EQ(at(bx + 2, by - 5), MapTest::background);
}

}  // namespace

namespace {

TEST_F(MapFrameTest, WindsAreWorkedOutWhenEveryForceIsTheSame)
{
    allocate_area_winds();
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            set_raw_wind_at(x, y, force_dir_to_wind(3, x % 6));
    minwindforce = maxwindforce = 3;
    main_map()->vp->draw_winds = 1;
    show(4, 30, 20);
    draw_main();
    // Nothing is written or drawn for them.
    EXPECT_TRUE(map_test::strings_written.empty());
    int sx, sy;
    xform(main_map(), 30, 20, &sx, &sy);
    EXPECT_EQ(at(sx + 12, sy + 13), MapTest::background);
}

}  // namespace

namespace {

// A cell's redraw is widened to the cells its unit's name covers at powers
// 3 to 6: always while the view does not show everything, else only where
// a named unit stands.
TEST_F(MapFrameTest, ANamedUnitsCellIsRedrawnAsWideAsItsName)
{
    a_unit *named = place(blob_, side_, 30, 20);
    named->name = copy_game_text("Wide");
    ASSERT_EQ(big_unit_images, 0);
    a_vp *vp = main_map()->vp;
    // The width of the rectangle one update of the cell queues.
    auto queued_width = [&](int x, int y) {
        sscreen->numupdates = 0;
        last_redraw = sdl_test::now_ms;
        update_cell(sscreen, x, y);
        EXPECT_EQ(sscreen->numupdates, 1);
        return sscreen->numupdates == 1 ? int{sscreen->updates[0].w} : -1;
    };
    struct a_case {
        int power, cells;
    };
    const a_case cases[] = {{2, 1}, {3, 11}, {4, 6}, {5, 4}, {6, 3}, {7, 1}};
    for (const a_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "power " << c.power);
        show(c.power, 30, 20);
        vp->draw_unit_names = 1;
        vp->show_all = 1;
        EXPECT_EQ(queued_width(30, 20), vp->cell_width * c.cells);
        EXPECT_EQ(queued_width(31, 20), vp->cell_width);
        vp->show_all = 0;
        EXPECT_EQ(queued_width(31, 20), vp->cell_width * c.cells);
        vp->draw_unit_names = 0;
        EXPECT_EQ(queued_width(30, 20), vp->cell_width);
    }
}

}  // namespace
