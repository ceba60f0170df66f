// The unit panel in the window follows the current unit as the game runs:
// after a move ordered by a key, in either mode, and after the build
// buttons' "Stop", the window's panel shows the unit as it is now, while
// the pointer rests and the turn goes on.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "net/net.h"
#include "plans/task.h"
#include "tests/sdl/command_fixture.h"
#include "tests/sdl/sdl_fixture.h"
#include "turns/run.h"
#include "world/history.h"
#include "world/score.h"

namespace {

class PanelTest : public sdl_test::CommandTest {
  protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // The window's own font, so that the panel's text shows in its
        // pixels.
        small_font = SDL_LoadBMP(PELKO_SOURCE_DIR "/lib/font.bmp");
        ASSERT_NE(small_font, nullptr) << SDL_GetError();
        SDL_SetColorKey(small_font, SDL_SRCCOLORKEY, SDL_MapRGB(small_font->format, 255, 0, 255));
        start_first_turn();
        turn = g_turn();
        ASSERT_EQ(turn, 1);
        // The clock steps only when the test says so; the loop never
        // sleeps.
        sdl_test::now_ms = 5000;
        sdl_ticks = sdl_test::stepped_ticks;
        sdl_delay = [](Uint32) {};
        // Whatever the window said when it opened is gone: from here on
        // no event comes, so the pointer does not move.
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        screen->mode = CURSOR_SURVEY;
        // The pointer rests over an empty cell of the map, far from the
        // units.
        point_at(10, 6);
        mouse_x = screen->mousex;
        mouse_y = screen->mousey;
    }

    // The pixels of the panel's text, left of the build buttons, inside
    // its frame.
    std::vector<Uint32> text_area(SDL_Surface *surface) const
    {
        a_panel *panel = screen->panels;
        std::vector<Uint32> pixels;
        for (int y = panel->y + 1; y < panel->y + 5 + 5 * 16; ++y)
            for (int x = panel->x + 1; x < panel->x + 300; ++x)
                pixels.push_back(sdl_test::pixel(surface, x, y));
        return pixels;
    }
    // How many pixels of two pictures of the text differ.
    static int differing(const std::vector<Uint32> &a, const std::vector<Uint32> &b)
    {
        EXPECT_EQ(a.size(), b.size());
        int n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += a[i] != b[i] ? 1 : 0;
        return n;
    }
    // What the window shows there now.
    std::vector<Uint32> shown() const { return text_area(mscreen); }
    // What the panel holds for the unit as it is now, drawn afresh on the
    // backing surface; its texts by row and column go to drawn_texts.
    std::vector<Uint32> as_now()
    {
        texts.clear();
        draw_string_observer = note;
        draw_panel(screen, screen->panels);
        draw_string_observer = nullptr;
        drawn_texts.clear();
        a_panel *panel = screen->panels;
        for (const auto &[x, y, text] : texts) {
            int column = x == panel->x + 5 ? 0 : x == panel->x + 205 ? 1 : -1;
            int dy = y - (panel->y + 5);
            if (column >= 0 && dy >= 0 && dy % 16 == 0 && dy / 16 <= 4)
                drawn_texts[{dy / 16, column}] = text;
        }
        return text_area(screen->surface);
    }

    // One pass of the main loop, a while after the last.
    void pass()
    {
        sdl_test::now_ms += 100;
        ASSERT_EQ(SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_ALLEVENTS), 0);
        ui_mainloop_pass();
    }

    // The pointer has not moved and the turn has not ended.
    void expect_nothing_else_happened() const
    {
        EXPECT_EQ(screen->mousex, mouse_x);
        EXPECT_EQ(screen->mousey, mouse_y);
        EXPECT_EQ(g_turn(), turn);
    }

    // The text drawn_texts holds for a row and a column, empty when none.
    std::string drawn(int row, int column) const
    {
        auto found = drawn_texts.find({row, column});
        return found != drawn_texts.end() ? found->second : std::string();
    }

    static void note(int x, int y, const char *text) { texts.push_back({x, y, text}); }
    struct a_text {
        int x, y;
        std::string text;
    };
    static inline std::vector<a_text> texts;
    std::map<std::pair<int, int>, std::string> drawn_texts;
    int mouse_x = 0, mouse_y = 0;
    int turn = 0;
};

// Moves ordered by keys, in survey mode and in move mode: after each, the
// window's panel gives the new place and the points the move cost, with
// the pointer at rest.
TEST_F(PanelTest, KeyMovesShowTheNewPlaceAndPoints)
{
    a_unit *mole = unit("mole");  // at 7,4
    set_current_unit(screen, mole);
    ASSERT_EQ(screen->curunit, mole);
    pass();
    ASSERT_EQ(differing(shown(), as_now()), 0);
    struct a_move {
        int mode;
        char key;
        int x;
    };
    const a_move moves[] = {
        {CURSOR_SURVEY, 'l', 8},
        {CURSOR_SURVEY, 'l', 9},
        {CURSOR_MOVE, 'h', 8},
    };
    for (const a_move &move : moves) {
        SCOPED_TRACE(testing::Message() << "mode " << move.mode << " key " << move.key);
        screen->mode = move.mode;
        const std::vector<Uint32> before = shown();
        const std::string status_before = drawn(0, 1);
        const int acp = mole->act->acp;
        capture();
        key(move.key);
        const std::string said = output();
        pass();
        ASSERT_EQ(mole->x, move.x) << said;
        ASSERT_EQ(mole->y, 4);
        ASSERT_LT(mole->act->acp, acp);
        EXPECT_EQ(screen->curunit, mole);
        const std::vector<Uint32> after = shown();
        EXPECT_EQ(differing(after, as_now()), 0);
        EXPECT_GT(differing(after, before), 0);
        const std::string place = "at " + std::to_string(move.x) + ",4";
        EXPECT_NE(drawn(1, 0).find(place), std::string::npos) << drawn(1, 0);
        EXPECT_NE(drawn(0, 1), status_before);
        expect_nothing_else_happened();
    }
}

// A town that has spent its points for the turn stops building: its build
// task leaves the window's panel at once, not at the next turn, whether the
// player pressed "Stop" here or, on a client of a networked game, the
// master relays the order.
TEST_F(PanelTest, AnEmptiedAgendaShowsAtOnce)
{
    a_unit *town = unit("hometown");
    struct a_way {
        const char *name;
        std::function<void()> stop;
    };
    const a_way ways[] = {
        {"the Stop button", [&] { press_button("Stop"); }},
        {"the master's relay",
         [&] {
             my_rid = 2;
             master_rid = 1;
             const std::string packet = "U1 " + std::to_string(town->id) + " clragenda 0";
             receive_packet(master_rid, packet.c_str());
             my_rid = master_rid = 0;
         }},
    };
    town->act->acp = 0;
    for (const a_way &way : ways) {
        SCOPED_TRACE(way.name);
        set_current_unit(screen, town);
        ASSERT_EQ(screen->curunit, town);
        press_button("s");
        ASSERT_NE(town->plan->tasks, nullptr);
        ASSERT_EQ(town->plan->tasks->type, TASK_BUILD);
        pass();
        const std::vector<Uint32> building = shown();
        ASSERT_EQ(differing(building, as_now()), 0);
        ASSERT_NE(drawn(4, 0).find("Build"), std::string::npos) << drawn(4, 0);

        way.stop();
        EXPECT_EQ(town->plan->tasks, nullptr);
        pass();
        const std::vector<Uint32> stopped = shown();
        EXPECT_EQ(differing(stopped, as_now()), 0);
        EXPECT_GT(differing(stopped, building), 0);
        EXPECT_EQ(drawn(4, 0), "");
        EXPECT_EQ(screen->curunit, town);
        expect_nothing_else_happened();
    }
}

// Sleeping and delaying a unit change only its plan: the window's panel
// shows the new plan at once, with the pointer at rest, whichever key set
// it.
TEST_F(PanelTest, SleepAndDelayShowInThePlanAtOnce)
{
    struct a_flag {
        char key;
        const char *sym;
        const char *shown;
    };
    const a_flag flags[] = {{'s', "trooper", " Asleep"}, {'d', "minuteman", " Delay"}};
    for (const a_flag &flag : flags) {
        SCOPED_TRACE(flag.key);
        a_unit *u = unit(flag.sym);
        set_current_unit(screen, u);
        ASSERT_EQ(screen->curunit, u);
        pass();
        const std::vector<Uint32> before = shown();
        ASSERT_EQ(differing(before, as_now()), 0);
        ASSERT_EQ(drawn(3, 0).find(flag.shown), std::string::npos) << drawn(3, 0);

        capture();
        key(flag.key);
        const std::string said = output();
        const std::vector<Uint32> after = shown();
        EXPECT_EQ(differing(after, as_now()), 0) << said;
        EXPECT_GT(differing(after, before), 0);
        EXPECT_NE(drawn(3, 0).find(flag.shown), std::string::npos) << drawn(3, 0);
        EXPECT_EQ(screen->curunit, u);
        expect_nothing_else_happened();
    }
}

}  // namespace
