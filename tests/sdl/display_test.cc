// The display functions: what reaches the window for the display side (the
// cells and their neighbours, the unit panel, the end of the game, a
// scroll to an action) and what reaches the standard streams (notices,
// messages, progress, reports).
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/frontend.h"
#include "core/timestuff.h"
#include "gdl/module.h"
#include "sdl/sdlmap.h"
#include "tests/sdl/sdl_fixture.h"
#include "tests/support/child.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"
#include "ui/ui.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

using sdl_test::pixel;
using sdl_test::SdlTest;

using cell = std::pair<int, int>;

constexpr Uint32 white = 0xFFFFFF;

// A window that shows the whole 20 by 10 area at power 4, a display side
// (number 2) that is up, and another side without a display.
class DisplayTest : public SdlTest {
  protected:
    void SetUp() override
    {
        SdlTest::SetUp();
        open_window(1000, 700);
        open_screen();
        map = sscreen->map;
        set_view_power(map->vp, 4);
        set_view_focus(map->vp, 10, 5);
        center_on_focus(map->vp);
        // One cell's rectangle is its own box.
        map->vp->draw_unit_names = 0;
        shown.id = 2;
        shown.ui = &shown_ui;
        dside = &shown;
        other.id = 3;
        view.assign(static_cast<size_t>(area.width) * area.height, 1);
    }
    void TearDown() override
    {
        numdesigners = 0;
        SdlTest::TearDown();
    }

    // The cells among those given whose boxes reached the window since it
    // was painted white: their centres are no longer white.
    std::set<cell> shown_cells(const std::vector<cell> &cells)
    {
        std::set<cell> out;
        for (auto [x, y] : cells) {
            int sx, sy;
            xform(map, x, y, &sx, &sy);
            if (pixel(mscreen, sx + map->vp->cell_width / 2, sy + map->vp->cell_height / 2)
                != white)
                out.insert({x, y});
        }
        return out;
    }
    // The unit panel reached the window since it was painted white.
    bool panel_shown()
    {
        const a_panel *panel = sscreen->panels;
        return pixel(mscreen, panel->x + 2, panel->y + 2) != white;
    }
    void paint_window_white()
    {
        SDL_FillRect(mscreen, nullptr, SDL_MapRGB(mscreen->format, 255, 255, 255));
    }
    // The cell and its neighbours in the area.
    std::vector<cell> with_neighbours(int x, int y)
    {
        std::vector<cell> out{{x, y}};
        for (int dir = 0; dir < NUMDIRS; ++dir) {
            int nx, ny;
            if (point_in_dir(x, y, dir, &nx, &ny))
                out.push_back({nx, ny});
        }
        return out;
    }

    a_map *map = nullptr;
    a_ui shown_ui{1};
    a_side shown{}, other{};
    std::vector<uint8_t> view;
};

// The flags that concern the main map, and the neighbours queued with a
// cell at the bottom edge of the area: only those that exist, and only
// where the side sees terrain or a designer plays.
TEST_F(DisplayTest, CellUpdatesFollowTheFlagsAndTheNeighbourRule)
{
    const int x = 8, y = 0;
    std::vector<cell> around = with_neighbours(x, y);
    // Four of the six neighbours lie in the area.
    ASSERT_EQ(around.size(), 5u);
    std::set<cell> all(around.begin(), around.end());
    std::set<cell> alone{{x, y}};
    cell hidden = around[1];
    std::set<cell> seen = all;
    seen.erase(hidden);

    enum setting { PLAIN, OWN_VIEW, HIDDEN_NEIGHBOUR, UNSEEN, DESIGNERS, SMALL_CELLS, COVERAGE };
    struct Case {
        const char *what;
        a_side *side;
        int flags;
        setting set;
        std::set<cell> expected;
    };
    const Case cases[] = {
        {"contents", &shown, UPDATE_CELL_CONTENTS, PLAIN, alone},
        {"another side's change", &other, UPDATE_CELL_CONTENTS, PLAIN, {}},
        {"neighbours alone", &shown, UPDATE_CELL_NEIGHBOURS, OWN_VIEW, {}},
        {"coverage not drawn", &shown, UPDATE_CELL_COVERAGE, PLAIN, {}},
        {"coverage drawn", &shown, UPDATE_CELL_COVERAGE, COVERAGE, alone},
        {"temperature not drawn", &shown, UPDATE_CELL_TEMPERATURE, PLAIN, {}},
        {"clouds not drawn", &shown, UPDATE_CELL_CLOUDS, PLAIN, {}},
        {"winds not drawn", &shown, UPDATE_CELL_WINDS, PLAIN, {}},
        {"neighbours look the same", &shown, 3, PLAIN, alone},
        {"neighbours seen", &shown, 3, OWN_VIEW, all},
        {"a neighbour unseen", &shown, 3, HIDDEN_NEIGHBOUR, seen},
        {"nothing seen", &shown, 3, UNSEEN, alone},
        {"unseen but designers", &shown, 3, DESIGNERS, all},
        {"cells too small to differ", &shown, 3, SMALL_CELLS, alone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        a_vp *vp = map->vp;
        vp->draw_people = vp->draw_control = vp->draw_feature_boundaries = 0;
        vp->draw_coverage = c.set == COVERAGE;
        set_view_power(vp, c.set == SMALL_CELLS ? 2 : 4);
        set_view_focus(vp, 10, 5);
        center_on_focus(vp);
        std::fill(view.begin(), view.end(), c.set == DESIGNERS || c.set == UNSEEN ? 0 : 1);
        if (c.set == HIDDEN_NEIGHBOUR)
            view[cell_index(hidden.first, hidden.second)] = 0;
        shown.terrain_view = c.set == PLAIN ? nullptr : view.data();
        numdesigners = c.set == DESIGNERS ? 1 : 0;
        paint_window_white();
        update_cell_display(c.side, x, y, c.flags);
        EXPECT_EQ(shown_cells(around), c.expected);
        EXPECT_EQ(sscreen->numupdates, 0);
    }
    shown.terrain_view = nullptr;

    // Nothing while the engine holds the updates back.
    paint_window_white();
    suppress_update_cell_display = 1;
    update_cell_display(&shown, x, y, UPDATE_CELL_CONTENTS);
    EXPECT_TRUE(shown_cells(around).empty());
    suppress_update_cell_display = 0;
    // The people, the control and the boundaries make neighbours differ.
    for (int16_t a_vp::*draws : {&a_vp::draw_people, &a_vp::draw_control,
                                 &a_vp::draw_feature_boundaries}) {
        map->vp->draw_people = map->vp->draw_control = map->vp->draw_feature_boundaries = 0;
        map->vp->*draws = 1;
        paint_window_white();
        update_cell_display(&shown, x, y, 3);
        EXPECT_EQ(shown_cells(around), all);
    }
}

TEST_F(DisplayTest, UnitChangesShowOnlyForTheDisplaySide)
{
    a_unit unit{};
    unit.x = 10;
    unit.y = 5;
    a_unit edge = unit;
    edge.y = 0;
    // Another side's unit: nothing.
    paint_window_white();
    update_unit_display(&other, &unit, 1);
    EXPECT_TRUE(shown_cells({{10, 5}}).empty());
    EXPECT_EQ(sscreen->numupdates, 0);
    // The display side's: its cell, and the unit panel only for the
    // screen's current unit, drawn at once with nothing left waiting.
    for (void (*update)(a_side *, a_unit *, int) : {update_unit_display, update_unit_acp_display}) {
        paint_window_white();
        sscreen->curunit = nullptr;
        update(&shown, &unit, 1);
        EXPECT_EQ(shown_cells({{10, 5}}).size(), 1u);
        EXPECT_FALSE(panel_shown());
        EXPECT_EQ(sscreen->numupdates, 0);
        sscreen->curunit = &unit;
        update(&shown, &unit, 1);
        EXPECT_TRUE(panel_shown());
        EXPECT_EQ(sscreen->numupdates, 0);
    }
    // A unit on the edge row has no cell shown, only its panel.
    paint_window_white();
    sscreen->curunit = &edge;
    update_unit_display(&shown, &edge, 1);
    EXPECT_TRUE(shown_cells({{10, 0}}).empty());
    EXPECT_TRUE(panel_shown());
    EXPECT_EQ(sscreen->numupdates, 0);
    sscreen->curunit = nullptr;
    update_unit_display(&shown, nullptr, 1);

    // The result of an action lets the screen scroll to its unit again.
    sscreen->curunit = &unit;
    sscreen->scrolled = 1;
    update_action_result_display(&other, &unit, 0, 1);
    EXPECT_EQ(sscreen->scrolled, 1);
    update_action_result_display(&shown, &edge, 0, 1);
    EXPECT_EQ(sscreen->scrolled, 1);
    update_action_result_display(&shown, &unit, 0, 1);
    EXPECT_EQ(sscreen->scrolled, 0);
    sscreen->curunit = nullptr;
}

// The draws of the Mouseover panel's text: one per redraw of the panel.
int mouseover_draws = 0;
int mouseover_y = 0;
void count_mouseover(int, int y, const char *)
{
    if (y == mouseover_y)
        ++mouseover_draws;
}

TEST_F(DisplayTest, TheEndOfTheGameIsShownOnce)
{
    mouseover_y = sscreen->panels->next->y + 5;
    mouseover_draws = 0;
    draw_string_observer = count_mouseover;
    a_unit unit{};
    unit.x = 10;
    unit.y = 5;
    sscreen->curunit = &unit;
    // A redraw may wait for the throttle: what is queued is drawn after.
    auto turn = [&](a_side *side) {
        sdl_test::now_ms += 1000;
        paint_window_white();
        update_turn_display(side, 1);
        update_screen(sscreen, 1);
    };
    // During the game: the current unit's cell and panel, no redraw.
    turn(&shown);
    EXPECT_EQ(shown_cells({{10, 5}}).size(), 1u);
    EXPECT_EQ(mouseover_draws, 0);
    endofgame = 1;
    // Not for a side without a display, then once for the display side.
    turn(&other);
    EXPECT_EQ(mouseover_draws, 0);
    turn(&shown);
    EXPECT_EQ(mouseover_draws, 1);
    turn(&shown);
    turn(&shown);
    EXPECT_EQ(mouseover_draws, 1);
    // Actions show the current unit as a turn does, its panel at once.
    paint_window_white();
    update_action_display(&shown, 1);
    EXPECT_EQ(shown_cells({{10, 5}}).size(), 1u);
    EXPECT_TRUE(panel_shown());
    endofgame = 0;
    sscreen->curunit = nullptr;
}

TEST_F(DisplayTest, AnActionPointComesIntoView)
{
    a_vp *vp = map->vp;
    set_view_power(vp, 6);
    set_view_focus(vp, 2, 5);
    center_on_focus(vp);
    const int x = 17, y = 5;
    ASSERT_FALSE(in_middle(map, x, y));
    const int sx0 = vp->scroll_x;
    // Not for another side, nor for a cell on the area's outer ring.
    action_point(&other, x, y);
    action_point(&shown, x, 0);
    EXPECT_EQ(vp->scroll_x, sx0);
    // Every screen brings the cell into view; one that follows the action
    // notes that it scrolled.
    for (int follow : {0, 1}) {
        SCOPED_TRACE(follow);
        set_view_focus(vp, 2, 5);
        center_on_focus(vp);
        sscreen->follow_action = static_cast<int16_t>(follow);
        sscreen->scrolled = 0;
        action_point(&shown, x, y);
        EXPECT_TRUE(in_middle(map, x, y));
        EXPECT_EQ(sscreen->scrolled, follow);
    }
    // Already in view: nothing moves.
    const int sx1 = vp->scroll_x;
    sscreen->scrolled = 0;
    action_point(&shown, x, y);
    EXPECT_EQ(vp->scroll_x, sx1);
    EXPECT_EQ(sscreen->scrolled, 0);
}

TEST_F(DisplayTest, NoticesAndMessagesOnStandardOutput)
{
    testing::internal::CaptureStdout();
    // Notices go out capitalised, to the display side only.
    notify(&shown, "hold the line");
    notify(&other, "not shown");
    // Messages, without a sender from "<anon>", with no terminal escapes.
    update_message_display(&shown, nullptr, "meet at \x1b[1mdawn\x7f", 1);
    update_message_display(&other, nullptr, "not shown", 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "To 2: Hold the line\nTo 2: From <anon>: \"meet at ?[1mdawn?\"\n");
}

TEST_F(DisplayTest, TheWiseMenWaitOnlyForAPlayerWhoChooses)
{
    struct Case {
        const char *what;
        int advance, ingame, autoresearch;
        bool machine;
        bool told;
    };
    const Case cases[] = {
        {"a topic to choose", -3, 1, 0, false, true},
        {"a topic chosen", 0, 1, 0, false, false},
        {"out of the game", -3, 0, 0, false, false},
        {"researching by itself", -3, 1, 1, false, false},
        {"a machine player", -3, 1, 0, true, false},
    };
    int machine = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        shown.current_advance = static_cast<int16_t>(c.advance);
        shown.ingame = static_cast<int16_t>(c.ingame);
        shown.autoresearch = static_cast<int16_t>(c.autoresearch);
        shown.ai = c.machine ? reinterpret_cast<a_ai *>(&machine) : nullptr;
        testing::internal::CaptureStdout();
        // The side named does not matter: the display side is asked.
        update_research_display(&other);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  c.told ? "To 2: Your wise men are waiting for a research task.\n" : "");
    }
    shown.ai = nullptr;
    dside = nullptr;
    testing::internal::CaptureStdout();
    update_research_display(&shown);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The legends are placed for the display side alone, in an array that
// grows with features added after it was made.
TEST_F(DisplayTest, LegendsGrowWithTheFeatures)
{
    place_legends(&shown);
    EXPECT_EQ(ui->legends, nullptr);
    allocate_area_features();
    // Feature i covers row i + 1 from column 6 to 12.
    auto add_feature = [](int i) {
        a_feature *feature = create_feature("lake", "Lake");
        ASSERT_NE(feature, nullptr);
        for (int x = 6; x <= 12; ++x)
            set_raw_feature_at(x, i + 1, feature->id);
    };
    add_feature(0);
    place_legends(&other);
    EXPECT_EQ(ui->legends, nullptr);
    place_legends(&shown);
    ASSERT_NE(ui->legends, nullptr);
    EXPECT_EQ(ui->legends[0].oy, 1);
    EXPECT_EQ(ui->legends[0].dist, 6.0f);
    for (int i = 1; i < 8; ++i)
        add_feature(i);
    ASSERT_EQ(numfeatures, 8);
    place_legends(&shown);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ui->legends[i].ox, 6);
        EXPECT_EQ(ui->legends[i].oy, i + 1);
        EXPECT_EQ(ui->legends[i].dist, 6.0f);
    }
}

TEST_F(DisplayTest, ProgressAndReportsOnTheConsole)
{
    elapsed_clock = sdl_test::stepped_elapsed_clock;
    long &clock_ms = sdl_test::elapsed_ms;
    clock_ms = 100000;
    // Without console reporting, nothing; warnings and errors are noted.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    announce_lengthy_process("Quiet");
    announce_progress(50);
    finish_lengthy_process();
    low_init_warning("no sound");
    low_run_warning("odd unit");
    EXPECT_EQ(error_popped_up, 1);
    error_popped_up = 0;
    low_run_error("bad unit");
    EXPECT_EQ(error_popped_up, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    use_stdio = 1;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The announced text is kept whatever the caller does with its own.
    std::string text = "Making terrain";
    announce_lengthy_process(text.c_str());
    text.assign(40, 'x');
    clock_ms += 1000;
    announce_progress(25);
    clock_ms += 1500;
    announce_progress(50);
    clock_ms += 2000;
    announce_progress(75);
    finish_lengthy_process();
    finish_lengthy_process();
    low_init_warning("no sound");
    low_run_warning("odd unit");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Making terrain; 50%, 75%, done.\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: no sound.\nWarning: odd unit.\n");
    use_stdio = 0;
}

// With console reporting a run error saves the game and ends the program;
// it says "done" only when the game was saved, and otherwise that the save
// failed, where to and why.
TEST_F(DisplayTest, ARunErrorOnTheConsoleSavesTheGame)
{
    pelko_test::TempDir dir;
    const std::string saved = dir.file("saved.plk");
    const std::string missing = dir.file("no/such/dir/saved.plk");
    const std::pair<std::string, std::string> cases[] = {
        {saved, "Saving the game... done.\n"},
        {missing, "Saving the game... failed.\nGame could not be saved to \"" + missing +
                      "\": No such file or directory.\n"},
    };
    for (const auto &[save, said] : cases) {
        pelko_test::ChildSettings settings;
        settings.environment = {{"PELKOSAVEFILE", save.c_str()}};
        pelko_test::ChildRun run = pelko_test::run_in_child(
            [] {
                use_stdio = 1;
                low_run_error("bad unit");
            },
            settings);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "Error: bad unit.\n" + said);
    }
    EXPECT_NE(pelko_test::read_file(saved).find("(area 20 10"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
