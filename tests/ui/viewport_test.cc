// Viewports: the scroll limits, the transforms between cells and pixels in
// both projections, focusing and centring, and the rows a view draws.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/util.h"
#include "headless/frontend.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "ui/ui.h"
#include "world/world.h"

namespace {

// A bare engine whose area has the shape asked for, with one terrain, and
// a viewport of the size asked for; the viewport goes back at the end.
class ViewportTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        pelko_test::start_bare_engine();
        pelko_test::new_ttype("plains");
    }
    void TearDown() override
    {
        free_vp(vp);
        vp = nullptr;
    }
    void make_area(int w, int h, bool wrap)
    {
        world.circumference = wrap ? w : 0;
        pelko_test::close_types();
        ASSERT_EQ(set_area_shape(w, h, 0), 1);
        pelko_test::fill_terrain(0);
        ASSERT_EQ(area.xwrap, wrap ? 1 : 0);
    }
    void make_vp(int pw, int ph, int power, bool iso = false, int dir = 0, int angle = 90)
    {
        free_vp(vp);
        vp = new_vp();
        vp->isometric = iso ? 1 : 0;
        vp->view_direction = static_cast<int16_t>(dir);
        vp->angle = static_cast<int16_t>(angle);
        set_view_size(vp, pw, ph);
        set_view_power(vp, power);
        headless::clear();
    }
    a_vp *vp = nullptr;
};



// The scroll limits of a 10 x 6 area (half height 3) seen through a view of
// 100 x 50 pixels.
TEST_F(ViewportTest, ScrollLimits)
{
    struct Case {
        bool wrap, iso;
        int dir, power;
        int total_w, total_h, xmin, ymin, xmax, ymax;
    };
    const Case cases[] = {
        // Flat, every power, not wrapping: the lowest row's left edge is
        // the least horizontal scroll.
        {false, false, 0, 0, 10, 6, 1, 0, 1, 0},
        {false, false, 0, 1, 20, 12, 3, 0, 3, 0},
        {false, false, 0, 2, 40, 24, 6, 0, 6, 0},
        {false, false, 0, 3, 120, 63, 18, 0, 38, 13},
        {false, false, 0, 4, 240, 126, 36, 0, 176, 76},
        {false, false, 0, 5, 440, 233, 66, 0, 406, 183},
        {false, false, 0, 6, 880, 466, 132, 0, 912, 416},
        {false, false, 0, 7, 1740, 932, 261, 0, 1901, 882},
        {true, false, 0, 3, 120, 63, 0, 0, 20, 13},
        {true, false, 0, 7, 1740, 932, 0, 0, 1640, 882},
        // Isometric at power 3, each direction.
        {false, true, 0, 3, 103, 48, 3, -3, 6, -3},
        {false, true, 1, 3, 63, 60, 0, 0, 0, 10},
        {false, true, 2, 3, 103, 48, 23, 0, 26, 0},
        {false, true, 3, 3, 103, 48, 3, 9, 6, 9},
        {false, true, 4, 3, 63, 60, 0, 0, 0, 10},
        {false, true, 5, 3, 103, 48, 33, 0, 36, 0},
        {true, true, 0, 3, 103, 66, 3, -12, 6, 4},
        {true, true, 1, 3, 63, 60, 0, 0, 0, 10},
        {true, true, 2, 3, 103, 66, 23, -9, 26, 7},
        {true, true, 3, 3, 103, 66, 3, 0, 6, 16},
        {true, true, 4, 3, 63, 60, 0, 0, 0, 10},
        {true, true, 5, 3, 103, 66, 33, -9, 36, 7},
    };
    for (bool wrap : {false, true}) {
        reset_engine();
        pelko_test::start_bare_engine();
        pelko_test::new_ttype("plains");
        make_area(10, 6, wrap);
        for (const Case &c : cases) {
            if (c.wrap != wrap)
                continue;
            SCOPED_TRACE(std::string(wrap ? "wrap" : "flat") + (c.iso ? " iso dir " : " dir ")
                         + std::to_string(c.dir) + " power " + std::to_string(c.power));
            make_vp(100, 50, c.power, c.iso, c.dir);
            EXPECT_EQ(vp->total_width, c.total_w);
            EXPECT_EQ(vp->total_height, c.total_h);
            EXPECT_EQ(vp->scroll_x_min, c.xmin);
            EXPECT_EQ(vp->scroll_y_min, c.ymin);
            EXPECT_EQ(vp->scroll_x_max, c.xmax);
            EXPECT_EQ(vp->scroll_y_max, c.ymax);
            // Every setter keeps the position within the limits.
            set_view_position(vp, -100000, 100000);
            EXPECT_EQ(vp->scroll_x, c.xmin);
            EXPECT_EQ(vp->scroll_y, c.ymax);
            set_view_position(vp, 100000, -100000);
            EXPECT_EQ(vp->scroll_x, c.xmax);
            EXPECT_EQ(vp->scroll_y, c.ymin);
        }
    }
    // A smaller power brings the position back within the new limits (the
    // wrapping area's).
    make_vp(100, 50, 7);
    set_view_position(vp, 1000, 800);
    set_view_power(vp, 3);
    EXPECT_EQ(vp->scroll_x, 20);
    EXPECT_EQ(vp->scroll_y, 13);
}

// Every cell of small areas goes to a pixel and back, with its fractions,
// at every power, flat; and in each isometric direction.
TEST_F(ViewportTest, CellPixelRoundTrips)
{
    for (bool wrap : {false, true}) {
        reset_engine();
        pelko_test::start_bare_engine();
        pelko_test::new_ttype("plains");
        make_area(9, 7, wrap);
        for (int power = 0; power < NUMPOWERS; ++power) {
            make_vp(3000, 2000, power);
            // Scrolled off the minimum where the limits allow.
            set_view_position(vp, vp->scroll_x_min + 5, vp->scroll_y_min + 3);
            const int cw = vp->cell_width, rs = vp->row_step, ch = vp->cell_height;
            for (int y = 0; y < area.height; ++y) {
                for (int x = 0; x < area.width; ++x) {
                    if (!in_area(x, y))
                        continue;
                    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y) + " power "
                                 + std::to_string(power) + (wrap ? " wrap" : ""));
                    int sx, sy, cx, cy, xf = -7, yf = -7;
                    xform_cell(vp, x, y, &sx, &sy);
                    int dx = cw / 2, dy = ch - rs / 2;
                    EXPECT_EQ(nearest_cell(vp, sx + dx, sy + dy, &cx, &cy, &xf, &yf), 1);
                    EXPECT_EQ(cx, x);
                    EXPECT_EQ(cy, y);
                    EXPECT_EQ(xf, dx * 1000 / cw);
                    EXPECT_EQ(yf, (rs / 2 - (ch - rs)) * 1000 / rs);
                }
            }
        }
        // Isometric: the corner pixel, moved into the cell (direction 1
        // finds a cell only along the top edge of its box).
        for (int dir = 0; dir < 6; ++dir) {
            make_vp(3000, 3000, 5, true, dir);
            for (int y = 0; y < area.height; ++y)
                for (int x = 0; x < area.width; ++x) {
                    if (!in_area(x, y))
                        continue;
                    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y) + " dir "
                                 + std::to_string(dir) + (wrap ? " wrap" : ""));
                    int sx, sy, cx = -9, cy = -9;
                    xform_cell(vp, x, y, &sx, &sy);
                    EXPECT_EQ(nearest_cell(vp, sx + 8, sy + (dir == 1 ? 0 : 8), &cx, &cy,
                                           nullptr, nullptr),
                              1);
                    EXPECT_EQ(cx, x);
                    EXPECT_EQ(cy, y);
                }
        }
    }
    EXPECT_TRUE(headless::reports().empty());
}

// Pixels off the map: below the bottom row, and left of column 0 on a
// wrapping area.
TEST_F(ViewportTest, PixelsOffTheMap)
{
    make_area(10, 6, false);
    make_vp(1000, 1000, 3);
    int x, y, xf, yf;
    EXPECT_EQ(nearest_cell(vp, 50, vp->total_height + 1, &x, &y, &xf, &yf), 0);
    EXPECT_EQ(y, -1);
    EXPECT_EQ(yf, 0);
    // Left of the lowest row's start.
    EXPECT_EQ(nearest_cell(vp, -vp->scroll_x - 1, vp->total_height - 5 - vp->scroll_y, &x, &y,
                           &xf, &yf),
              0);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(xf, 0);

    reset_engine();
    pelko_test::start_bare_engine();
    pelko_test::new_ttype("plains");
    make_area(10, 6, true);
    make_vp(100, 1000, 3);
    // Row 0 begins at pixel 0; one cell to the left is the last column.
    int r0 = vp->total_height - 5 - vp->scroll_y;
    EXPECT_EQ(nearest_cell(vp, -6, r0, &x, &y, nullptr, nullptr), 1);
    EXPECT_EQ(x, 9);
    EXPECT_EQ(y, 0);
    // Far to the left still gives a column of the area.
    EXPECT_EQ(nearest_cell(vp, -2000, r0, &x, &y, nullptr, nullptr), 1);
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 10);
    // Scrolled right, the first column comes around to the right edge.
    set_view_position(vp, 20, vp->scroll_y);
    int sx, sy;
    xform_cell(vp, 0, 0, &sx, &sy);
    EXPECT_EQ(sx, -20 + 120);
    xform_cell(vp, 1, 0, &sx, &sy);
    EXPECT_EQ(sx, -8);
}

// Powers 0 and 1 at angle 15 still have rows one pixel apart; a power out
// of range is brought into 0..7; the corner tables are zero at powers 0
// and 1 and the inset tables are made by the first viewport.
TEST_F(ViewportTest, SmallPowersAndAngles)
{
    make_area(10, 6, false);
    for (int angle : {90, 30, 15}) {
        for (int power : {0, 1, 2}) {
            SCOPED_TRACE("angle " + std::to_string(angle) + " power " + std::to_string(power));
            make_vp(40, 30, power, false, 0, angle);
            EXPECT_GE(vp->row_step, 1);
            EXPECT_GE(vp->cell_height, 1);
            int x, y;
            nearest_cell(vp, 3, 3, &x, &y, nullptr, nullptr);
            focus_on_center(vp);
            int x1, len;
            compute_x1_len(vp, 3, 1, 2, &x1, &len);
        }
    }
    make_vp(40, 30, 0, false, 0, 15);
    EXPECT_EQ(vp->row_step, 1);
    EXPECT_EQ(vp->cell_height, 1);
    make_vp(40, 30, 4, false, 0, 15);
    EXPECT_EQ(vp->row_step, 5);
    EXPECT_EQ(vp->cell_height, 6);
    make_vp(40, 30, 4, false, 0, 30);
    EXPECT_EQ(vp->row_step, 10);
    EXPECT_EQ(vp->cell_height, 13);
    set_view_power(vp, 12);
    EXPECT_EQ(vp->power, 7);
    EXPECT_EQ(vp->cell_width, 174);
    set_view_power(vp, -3);
    EXPECT_EQ(vp->power, 0);
    for (int p = 0; p < 2; ++p)
        for (int c = 0; c < 7; ++c) {
            EXPECT_EQ(bsx[p][c], 0);
            EXPECT_EQ(bsy[p][c], 0);
            EXPECT_EQ(qx[p][c], 0);
        }
    // Power 5: (44 - 44) * 6 / 64 + 22 for the first corner.
    EXPECT_EQ(qx[5][0], 22);
    EXPECT_EQ(qx[5][1], (44 - 88) * 6 / 64 + 44);
    EXPECT_EQ(qy[5][3], (48 - 96) * 6 / 64 + 48);
    EXPECT_EQ(qx[7][6], qx[7][0]);
}

// The elevation lift: tilted and isometric views raise a cell by its
// elevation over the lowest; the overhead flat view never does.
TEST_F(ViewportTest, ElevationLift)
{
    make_area(10, 6, false);
    allocate_area_elevations();
    set_elev_at(4, 3, 250);
    set_elev_at(5, 3, 50);
    area.min_elev = 50;
    area.max_elev = 250;
    for (bool iso : {false, true})
        for (int angle : {90, 30, 15}) {
            SCOPED_TRACE(std::string(iso ? "iso" : "flat") + " angle " + std::to_string(angle));
            make_vp(500, 500, 4, iso, 0, angle);
            // (250 + 0 - 50) / 2 with no terrain thickness.
            EXPECT_EQ(vp->vertical_scale, 100);
            vp->vertical_exaggeration = 3;
            int fx, fy, sx, sy;
            xform_cell_flat(vp, 4, 3, &fx, &fy);
            xform_cell(vp, 4, 3, &sx, &sy);
            EXPECT_EQ(sx, fx);
            int lift = iso || angle != 90 ? vp->cell_height * 200 * 3 / 100 : 0;
            EXPECT_EQ(fy - sy, lift);
            // The lowest cell is not lifted; one outside the area is
            // lowered by the lowest elevation.
            xform_cell_flat(vp, 5, 3, &fx, &fy);
            xform_cell(vp, 5, 3, &sx, &sy);
            EXPECT_EQ(sy, fy);
            xform_cell_flat(vp, 0, 0, &fx, &fy);
            xform_cell(vp, 0, 0, &sx, &sy);
            EXPECT_EQ(sy - fy, iso || angle != 90 ? vp->cell_height * 50 * 3 / 100 : 0);
        }
    // A world of great cells uses its cell width as the scale; a lift that
    // passes 32 bits before the division is computed whole.
    area.cell_width = 1000;
    make_vp(500, 500, 7, false, 0, 30);
    EXPECT_EQ(vp->vertical_scale, 1000);
    set_elev_at(4, 3, 32000);
    area.min_elev = -32000;
    vp->vertical_exaggeration = 32767;
    int fx, fy, sx, sy;
    xform_cell_flat(vp, 4, 3, &fx, &fy);
    xform_cell(vp, 4, 3, &sx, &sy);
    EXPECT_EQ(static_cast<int64_t>(fy) - sy, int64_t{96} * 64000 * 32767 / 1000);
}

// Focusing on the centre and centring on the focus undo each other for
// cells away from the edges.
TEST_F(ViewportTest, FocusAndCentre)
{
    for (bool wrap : {false, true}) {
        reset_engine();
        pelko_test::start_bare_engine();
        pelko_test::new_ttype("plains");
        make_area(30, 20, wrap);
        make_vp(200, 150, 4);
        int centred = 0;
        for (int y = 3; y < 17; ++y)
            for (int x = 0; x < 30; ++x) {
                if (!inside_area(x, y))
                    continue;
                SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
                set_view_focus(vp, x, y);
                center_on_focus(vp);
                // Only where the limits let the view centre the cell.
                int cx, cy;
                xform_cell(vp, x, y, &cx, &cy);
                if (cx + 12 != 100 || cy + 13 != 75)
                    continue;
                ++centred;
                vp->focus_x = vp->focus_y = 0;
                focus_on_center(vp);
                EXPECT_EQ(vp->focus_x, x);
                EXPECT_EQ(vp->focus_y, y);
            }
        EXPECT_GT(centred, 200);
    }
    EXPECT_TRUE(headless::reports().empty());
    // The focus stays within the interior of a hexagon.
    make_vp(200, 150, 4);
    set_view_position(vp, vp->scroll_x_min, vp->scroll_y_max);
    focus_on_center(vp);
    EXPECT_TRUE(inside_area(vp->focus_x, vp->focus_y)) << vp->focus_x << "," << vp->focus_y;
    set_view_position(vp, vp->scroll_x_max, vp->scroll_y_min);
    focus_on_center(vp);
    EXPECT_TRUE(inside_area(vp->focus_x, vp->focus_y)) << vp->focus_x << "," << vp->focus_y;
}

// compute_x1_len covers every in-area cell of a row that the view shows,
// checked against the cells whose boxes meet the view.
TEST_F(ViewportTest, RowSpanCoversTheView)
{
    for (bool wrap : {false, true}) {
        reset_engine();
        pelko_test::start_bare_engine();
        pelko_test::new_ttype("plains");
        make_area(16, 10, wrap);
        for (int power : {2, 3, 4}) {
            make_vp(90, 70, power);
            for (int sx0 : {vp->scroll_x_min, (vp->scroll_x_min + vp->scroll_x_max) / 2,
                            vp->scroll_x_max})
                for (int sy0 : {vp->scroll_y_min, vp->scroll_y_max}) {
                    set_view_position(vp, sx0, sy0);
                    // The lowest visible row and its first column, as a
                    // renderer finds them from the bottom-left pixel.
                    int x0, y1;
                    nearest_cell(vp, 0, vp->pixel_height - 1, &x0, &y1, nullptr, nullptr);
                    y1 = std::max(y1, 0);
                    for (int y = y1; y < area.height; ++y) {
                        int x1 = 0, len = 0;
                        int any = compute_x1_len(vp, x0, y1, y, &x1, &len);
                        for (int x = 0; x < area.width; ++x) {
                            if (!in_area(x, y))
                                continue;
                            int bx, by;
                            xform_cell(vp, x, y, &bx, &by);
                            bool shown = bx + vp->cell_width > 0 && bx < vp->pixel_width
                                         && by + vp->cell_height > 0 && by < vp->pixel_height;
                            if (!shown)
                                continue;
                            SCOPED_TRACE("cell " + std::to_string(x) + "," + std::to_string(y)
                                         + " power " + std::to_string(power));
                            ASSERT_EQ(any, 1);
                            // The span names the column directly or by a wrap.
                            bool covered = false;
                            for (int i = 0; i < len; ++i)
                                if (wrapx(x1 + i) == x)
                                    covered = true;
                            EXPECT_TRUE(covered) << "x1 " << x1 << " len " << len;
                        }
                    }
                }
        }
    }
}

TEST_F(ViewportTest, MiddleOfTheView)
{
    make_area(20, 12, false);
    make_vp(240, 200, 4);
    set_view_focus(vp, 10, 6);
    center_on_focus(vp);
    EXPECT_EQ(cell_is_in_middle(vp, 10, 6), 1);
    EXPECT_EQ(cell_is_in_middle(vp, 11, 6), 1);
    // Two cells in is the margin (mx = min(60, 48)).
    int sx, sy;
    xform_cell(vp, 13, 6, &sx, &sy);
    EXPECT_EQ(cell_is_in_middle(vp, 13, 6), sx + 12 <= 240 - 48 ? 1 : 0);
    EXPECT_EQ(cell_is_in_middle(vp, 16, 6), 0);
    EXPECT_EQ(cell_is_in_middle(vp, 0, 0), 0);
    EXPECT_EQ(cell_is_in_middle(vp, -1, 6), 0);
    // The rows nearest the edges use the narrower vertical margin.
    make_vp(240, 400, 4);
    set_view_position(vp, vp->scroll_x, vp->scroll_y_max);
    int sx1, sy1;
    xform_cell(vp, 8, 1, &sx1, &sy1);
    int cy = sy1 + 13;
    int middle = cy >= 20 && cy <= 400 - 20 && sx1 + 12 >= 48 && sx1 + 12 <= 240 - 48;
    EXPECT_EQ(cell_is_in_middle(vp, 8, 1), middle);
}

TEST_F(ViewportTest, BadSizeAndFocusAreReported)
{
    make_area(10, 6, false);
    make_vp(100, 100, 3);
    set_view_size(vp, 0, 20);
    EXPECT_EQ(vp->pixel_width, 0);
    EXPECT_EQ(vp->pixel_height, 20);
    set_view_focus(vp, 0, 0);
    EXPECT_EQ(vp->focus_x, 0);
    set_view_focus(vp, 4, 3);
    EXPECT_EQ(pelko_test::report_texts(),
              (std::vector<std::string>{"Bad viewport size 0x20", "View focus of 0,0 not in area"}));
    EXPECT_EQ(headless::reports()[0].kind, headless::ReportKind::RunError);
    EXPECT_EQ(headless::reports()[1].kind, headless::ReportKind::RunError);
    // A view larger than the area cannot scroll.
    make_vp(5000, 5000, 3);
    EXPECT_EQ(vp->scroll_x_max, vp->scroll_x_min);
    EXPECT_EQ(vp->scroll_y_max, vp->scroll_y_min);
}

TEST_F(ViewportTest, DebugLinesPrintTheViewport)
{
    make_area(10, 6, false);
    make_vp(100, 100, 3);
    std::string out = pelko_test::debug_output(dgfp, DebugG, [this] {
        set_view_power(vp, 4);
        set_view_focus(vp, 4, 3);
        center_on_focus(vp);
        int x, y, xf;
        nearest_cell(vp, 30, 40, &x, &y, &xf, nullptr);
    });
    char addr[64];
    snprintf(addr, sizeof addr, "%p", static_cast<void *>(vp));
    EXPECT_NE(out.find(std::string("Viewport ") + addr + " power is now 4, total scaled area is 240 x 126\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(std::string("Viewport ") + addr + " at "), std::string::npos) << out;
    EXPECT_NE(out.find("Pixel 30,40 -> hex "), std::string::npos) << out;
    // The row's fraction was not asked for.
    EXPECT_NE(out.find(".000\n"), std::string::npos) << out;
}

TEST_F(ViewportTest, ScaleOfTheOverview)
{
    make_area(20, 12, false);
    make_vp(600, 400, 5);
    a_vp *main = vp;
    vp = nullptr;
    make_vp(120, 80, 2);
    set_view_position(main, main->scroll_x_min + 100, 37);
    int sx, sy, sw, sh;
    scale_vp(vp, main, &sx, &sy, &sw, &sh);
    EXPECT_EQ(sx, 4 * main->scroll_x / 44 - vp->scroll_x);
    EXPECT_EQ(sy, 4 * main->scroll_y / 37 - vp->scroll_y);
    EXPECT_EQ(sw, 4 * 600 / 44);
    EXPECT_EQ(sh, 4 * 400 / 37);
    free_vp(main);
}

}  // namespace
