// The main loop over a small game: the count typed before a command, keys
// and clicks that answer a pending question, clicks that choose and order
// units in survey and move modes, the choice of the current unit on every
// pass, and the game step that runs one bounded pass.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "core/frontend.h"
#include "core/timestuff.h"
#include "gdl/module.h"
#include "net/net.h"
#include "plans/plan.h"
#include "plans/task.h"
#include "rules/actions.h"
#include "sdl/sdlcmd.h"
#include "sdl/sdlmap.h"
#include "setup/init.h"
#include "tests/gdl/module_support.h"
#include "tests/sdl/sdl_fixture.h"
#include "turns/run.h"
#include "ui/ui.h"
#include "world/history.h"
#include "world/score.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"

namespace {

using sdl_test::SdlTest;

// What a pending question was given, each time it was asked.
struct answer {
    int cancelled;
    char key;
    int x, y;
    a_unit *unit;
    int prefix;
};
std::vector<answer> answers;
// How often the question asks again after an answer.
int asks_again = 0;
void question(a_screen *screen, int cancelled)
{
    answers.push_back({cancelled, screen->key, screen->key_x, screen->key_y, screen->event_unit,
                       screen->prefix});
    if (asks_again > 0) {
        --asks_again;
        screen->modal_handler = question;
    }
}

// The game of tests/sdl/lib/loop.g at the movement of its first turn, the
// reds shown on an 800 by 600 window.
class LoopTest : public SdlTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        answers.clear();
        asks_again = 0;
        // No preferences file of the machine's.
        setenv("PELKOPREFERENCES", "/nonexistent/prefs", 1);
        modtest::init_engine();
        start_sdl();
        a_module *module = modtest::load_main_module("loop");
        ASSERT_TRUE(module->loaded);
        check_game_validity();
        calculate_globals();
        init_xrandom(77);
        a_player *player = add_player();
        player->display_name = copy_game_text("WinSDL");
        side_n(1)->player = player;
        init_ui(side_n(1));
        ASSERT_EQ(dside, side_n(1));
        dside->ui->active = 1;
        init_scores();
        final_init_world();
        init_run();
        start_history();
        run_game(0);
        ASSERT_EQ(g_turn(), 1);
        open_window(800, 600);
        open_screen();
        vp = sscreen->map->vp;
        // Every unit of the area in view, at power 4.
        set_view_power(vp, 4);
        set_panel_sizes(sscreen);
        recenter(sscreen->map, 10, 4);
        // The turn's date line goes before the first notice of the turn.
        output_of([] { notify(dside, "Ready."); });
    }

    static a_unit *unit(const char *sym) { return pelko_test::unit_by_symbol(sym); }

    // The window pixel at the middle of the unit's box, and of a cell.
    void unit_pixel(a_unit *u, int *x, int *y)
    {
        int sx, sy, sw, sh;
        xform_unit(vp, u, &sx, &sy, &sw, &sh);
        *x = sscreen->map->x + sx + sw / 2;
        *y = sscreen->map->y + sy + sh / 2;
    }
    void cell_pixel(int cx, int cy, int *x, int *y)
    {
        xform(sscreen->map, cx, cy, x, y);
        *x += vp->cell_width / 2;
        *y += vp->cell_height / 2;
    }
    void point_at(int x, int y)
    {
        sscreen->mousex = x;
        sscreen->mousey = y;
    }
    void type(const char *keys)
    {
        for (const char *k = keys; *k != '\0'; ++k)
            handle_key(static_cast<unsigned char>(*k));
    }
    // What standard output took in while fn ran.
    template <typename Fn> static std::string output_of(Fn fn)
    {
        testing::internal::CaptureStdout();
        fn();
        return testing::internal::GetCapturedStdout();
    }

    a_vp *vp = nullptr;
    pelko_test::ProcessSettingsKept kept_;
};

int sentry_turns(a_unit *u)
{
    a_task *task = u->plan != nullptr ? u->plan->tasks : nullptr;
    return task != nullptr && task->type == TASK_SENTRY ? task->args[0] : -1;
}

// "1", "2" and then a command key run it with the count 12; the key alone
// runs it with -1 ("idle" then takes 9999 turns); a long count holds at
// 32767.
TEST_F(LoopTest, DigitsTypedBeforeACommandAreItsCount)
{
    a_unit *near = unit("near");
    set_current_unit(sscreen, near);
    ASSERT_EQ(sscreen->curunit, near);
    type("12");
    EXPECT_EQ(sscreen->prefix, 12);
    EXPECT_EQ(dside->prefixarg, -1) << "the count waits for its command";
    type("I");
    EXPECT_EQ(dside->prefixarg, 12);
    EXPECT_EQ(sentry_turns(near), 12);
    EXPECT_EQ(sscreen->prefix, -1);
    type("I");
    EXPECT_EQ(sentry_turns(near), 9999);
    type("9999999");
    EXPECT_EQ(sscreen->prefix, 32767);
    type("I");
    EXPECT_EQ(sentry_turns(near), 32767);
    EXPECT_EQ(sscreen->prefix, -1);
}

// A command key starts the error count again: its first refusal beeps.
TEST_F(LoopTest, EachCommandKeyMayBeepOnce)
{
    std::string out = output_of([&] {
        type("~");
        type("~");
    });
    EXPECT_EQ(out, "To 1: Unrecognized command key '~'\nBeep!\nTo 1: Unrecognized command key "
                   "'~'\nBeep!\n");
}

// A pending question takes the next key, digits included; Escape cancels
// it and says so, and without a question Escape runs its command.  The
// count typed before the question stays while it asks again.
TEST_F(LoopTest, KeysAnswerAPendingQuestion)
{
    a_unit *enemy = unit("enemy");
    int ex, ey;
    unit_pixel(enemy, &ex, &ey);
    point_at(ex, ey);
    type("3");
    sscreen->modal_handler = question;
    asks_again = 1;
    type("7");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].cancelled, 0);
    EXPECT_EQ(answers[0].key, '7');
    EXPECT_EQ(answers[0].x, enemy->x);
    EXPECT_EQ(answers[0].y, enemy->y);
    EXPECT_EQ(answers[0].unit, enemy);
    EXPECT_EQ(answers[0].prefix, 3);
    EXPECT_EQ(sscreen->prefix, 3) << "the question asks again";
    EXPECT_EQ(sscreen->modal_handler, question);
    EXPECT_EQ(sscreen->key, 0);
    std::string out = output_of([&] { type("\033"); });
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].cancelled, 1);
    EXPECT_EQ(out, "To 1: Cancelled.\n");
    EXPECT_EQ(sscreen->modal_handler, nullptr);
    EXPECT_EQ(sscreen->prefix, -1);
    // No question: the escape command runs (it refuses nothing, so nothing
    // beeps), and the error count starts again.
    ui->errcount = 5;
    out = output_of([&] { type("\033"); });
    EXPECT_EQ(answers.size(), 2u);
    EXPECT_EQ(out, "");
    EXPECT_EQ(ui->errcount, 0);
    EXPECT_EQ(dside->prefixarg, -1);
    // Off the area the key's cell is (-1, -1).
    sscreen->modal_handler = question;
    point_at(0, 0);
    set_view_position(vp, vp->scroll_x_min, vp->scroll_y_min);
    type("x");
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[2].x, -1);
    EXPECT_EQ(answers[2].unit, nullptr);
}

// A click while a question is pending answers it with the clicked cell and
// unit, and chooses no unit.
TEST_F(LoopTest, AClickAnswersAPendingQuestion)
{
    a_unit *east = unit("east");
    int x, y;
    unit_pixel(east, &x, &y);
    sscreen->modal_handler = question;
    handle_mouse_click(sscreen, x, y, SDL_BUTTON_LEFT);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].cancelled, 0);
    EXPECT_EQ(answers[0].x, east->x);
    EXPECT_EQ(answers[0].y, east->y);
    EXPECT_EQ(answers[0].unit, east);
    EXPECT_EQ(sscreen->curunit, nullptr);
    EXPECT_EQ(sscreen->modal_handler, nullptr);
    // The clicked cell inside the area became the focus.
    EXPECT_EQ(vp->focus_x, east->x);
    EXPECT_EQ(vp->focus_y, east->y);
}

// Survey mode: the left button chooses one of the side's units, the right
// orders the current unit; move mode: any button orders it.
TEST_F(LoopTest, ClicksChooseAndOrderUnitsByTheMode)
{
    a_unit *near = unit("near"), *east = unit("east"), *enemy = unit("enemy");
    int x, y;
    unit_pixel(near, &x, &y);
    handle_mouse_click(sscreen, x, y, SDL_BUTTON_LEFT);
    EXPECT_EQ(sscreen->curunit, near);
    EXPECT_EQ(sscreen->curunit_id, near->id);
    // Another side's unit is no choice: nothing is current then.
    unit_pixel(enemy, &x, &y);
    handle_mouse_click(sscreen, x, y, SDL_BUTTON_LEFT);
    EXPECT_EQ(sscreen->curunit, nullptr);
    // The right button without a current unit beeps.
    std::string out = output_of([&] { handle_mouse_click(sscreen, x, y, SDL_BUTTON_RIGHT); });
    EXPECT_EQ(out, "Beep!\n");
    // The middle button does nothing in survey mode.
    unit_pixel(east, &x, &y);
    handle_mouse_click(sscreen, x, y, SDL_BUTTON_MIDDLE);
    EXPECT_EQ(sscreen->curunit, nullptr);
    handle_mouse_click(sscreen, x, y, SDL_BUTTON_LEFT);
    ASSERT_EQ(sscreen->curunit, east);
    // The right button orders it to an empty cell next to it.
    cell_pixel(east->x + 1, east->y, &x, &y);
    out = output_of([&] { handle_mouse_click(sscreen, x, y, SDL_BUTTON_RIGHT); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(east->act->nextaction.type, ACTION_MOVE);
    EXPECT_EQ(sscreen->curunit, east);
    // In move mode even the left button orders; a cell two away gets a
    // move task.
    sscreen->mode = 2;
    ASSERT_EQ(near->plan->tasks, nullptr);
    set_current_unit(sscreen, near);
    cell_pixel(near->x - 2, near->y, &x, &y);
    out = output_of([&] { handle_mouse_click(sscreen, x, y, SDL_BUTTON_LEFT); });
    EXPECT_EQ(out, "To 1: Your soldier will move to (3,4).\n");
    ASSERT_NE(near->plan->tasks, nullptr);
    EXPECT_EQ(near->plan->tasks->type, TASK_MOVE_TO);
    EXPECT_EQ(sscreen->curunit, near);
}

// A refused order is told with its reason and beeps.
TEST_F(LoopTest, ARefusedOrderIsToldAndBeeps)
{
    a_unit *near = unit("near");
    set_current_unit(sscreen, near);
    near->act->acp = 0;
    int x, y;
    cell_pixel(near->x, near->y + 1, &x, &y);
    std::string out =
        output_of([&] { handle_mouse_click(sscreen, x, y, SDL_BUTTON_RIGHT); });
    EXPECT_EQ(out.rfind("To 1: ", 0), 0u) << out;
    EXPECT_NE(out.find("\nBeep!\n"), std::string::npos) << out;
    EXPECT_EQ(near->act->nextaction.type, ACTION_NONE);
}

// A click off the area beeps; one on the area's outer ring beeps too and
// moves no focus.
TEST_F(LoopTest, ClicksOffTheAreaBeep)
{
    set_view_position(vp, vp->scroll_x_min, vp->scroll_y_min);
    int fx = vp->focus_x, fy = vp->focus_y;
    std::string out = output_of([&] { handle_mouse_click(sscreen, 0, 0, SDL_BUTTON_LEFT); });
    EXPECT_EQ(out, "Beep!\n");
    recenter(sscreen->map, 10, 4);
    fx = vp->focus_x;
    fy = vp->focus_y;
    int x, y;
    cell_pixel(10, 0, &x, &y);
    out = output_of([&] { handle_mouse_click(sscreen, x, y, SDL_BUTTON_LEFT); });
    EXPECT_EQ(out, "Beep!\n");
    EXPECT_EQ(vp->focus_x, fx);
    EXPECT_EQ(vp->focus_y, fy);
}

// Once the game is over any unit can be made current by clicking.
TEST_F(LoopTest, AfterTheGameAnyUnitCanBeChosen)
{
    a_unit *enemy = unit("enemy");
    int x, y;
    unit_pixel(enemy, &x, &y);
    endofgame = 1;
    handle_mouse_click(sscreen, x, y, SDL_BUTTON_LEFT);
    EXPECT_EQ(sscreen->curunit, enemy);
    // And it stays while nothing chooses for the player.
    select_next_units();
    EXPECT_EQ(sscreen->curunit, enemy);
}

// The current unit is stored only when the side controls it (or the game
// is over), but the map shows it either way; choosing the same unit again
// does nothing.
TEST_F(LoopTest, SetCurrentUnitStoresOnlyWhatTheSideControls)
{
    a_unit *far = unit("far"), *enemy = unit("enemy");
    set_view_power(vp, 6);
    set_panel_sizes(sscreen);
    recenter(sscreen->map, 3, 7);
    ASSERT_FALSE(in_middle(sscreen->map, far->x, far->y));
    set_current_unit(sscreen, far);
    EXPECT_EQ(sscreen->curunit, far);
    EXPECT_EQ(sscreen->curunit_id, far->id);
    EXPECT_EQ(sscreen->scrolled, 1);
    EXPECT_TRUE(in_middle(sscreen->map, far->x, far->y));
    // Choosing it again does not scroll.
    sscreen->scrolled = 0;
    recenter(sscreen->map, 3, 7);
    set_current_unit(sscreen, far);
    EXPECT_EQ(sscreen->scrolled, 0);
    EXPECT_FALSE(in_middle(sscreen->map, far->x, far->y));
    // Another side's unit is shown but not stored.
    set_current_unit(sscreen, enemy);
    EXPECT_EQ(sscreen->curunit, far);
    EXPECT_TRUE(in_middle(sscreen->map, enemy->x, enemy->y));
    // A dead unit of the side is not stored either.
    a_unit *near = unit("near");
    near->hp = 0;
    set_current_unit(sscreen, near);
    EXPECT_EQ(sscreen->curunit, far);
    set_current_unit(sscreen, nullptr);
    EXPECT_EQ(sscreen->curunit, nullptr);
    EXPECT_EQ(sscreen->curunit_id, 0);
}

// Without automatic selection the current unit stays while it is valid and
// the side's, and is dropped when it dies or its record is reused.
TEST_F(LoopTest, WithoutAutomaticSelectionTheCurrentUnitStaysWhileValid)
{
    a_unit *near = unit("near");
    set_current_unit(sscreen, near);
    select_next_units();
    EXPECT_EQ(sscreen->curunit, near);
    sscreen->curunit_id = near->id + 1000;
    select_next_units();
    EXPECT_EQ(sscreen->curunit, nullptr);
    set_current_unit(sscreen, near);
    near->hp = 0;
    select_next_units();
    EXPECT_EQ(sscreen->curunit, nullptr);
}

// With automatic selection the current unit stays while it can act, and is
// scrolled into view once; out of action points, the next unit in view
// whose plan waits for tasks takes its place, else the next that can act.
TEST_F(LoopTest, AutomaticSelectionMovesOnWhenTheUnitIsDone)
{
    sscreen->autoselect = 1;
    // Every unit waits for tasks after a pass with nothing to do.
    run_game(10);
    a_unit *near = unit("near");
    ASSERT_NE(near->plan, nullptr);
    ASSERT_EQ(near->plan->waitingfortasks, 1);
    // The first unit chosen is the best near the view's centre.
    select_next_units();
    a_unit *first = sscreen->curunit;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->side, dside);
    // It stays, and is brought into view once.
    set_current_unit(sscreen, near);
    set_view_power(vp, 6);
    set_panel_sizes(sscreen);
    recenter(sscreen->map, 16, 2);
    sscreen->scrolled = 0;
    ASSERT_FALSE(in_middle(sscreen->map, near->x, near->y));
    select_next_units();
    EXPECT_EQ(sscreen->curunit, near);
    EXPECT_EQ(sscreen->scrolled, 1);
    EXPECT_TRUE(in_middle(sscreen->map, near->x, near->y));
    recenter(sscreen->map, 16, 2);
    select_next_units();
    EXPECT_FALSE(in_middle(sscreen->map, near->x, near->y)) << "scrolled to it once";
    // Asleep, it gives way to the unit in view nearest it that waits for
    // tasks.
    recenter(sscreen->map, near->x, near->y);
    near->plan->asleep = 1;
    select_next_units();
    EXPECT_EQ(sscreen->curunit, unit("mate"));
    EXPECT_EQ(sscreen->scrolled, 1);
    // Out of action points, likewise, to the one unit left that can act;
    // with none left the current unit stays.
    near->plan->asleep = 0;
    set_current_unit(sscreen, near);
    for (a_unit *u = dside->unithead->next; u != dside->unithead; u = u->next)
        if (u != unit("row-5"))
            u->act->acp = 0;
    select_next_units();
    EXPECT_EQ(sscreen->curunit, unit("row-5"));
    unit("row-5")->act->acp = 0;
    select_next_units();
    EXPECT_EQ(sscreen->curunit, unit("row-5"));
}

// One game step runs one pass of at most ten actions a side, on the
// master only.
TEST_F(LoopTest, AGameStepRunsOneBoundedPass)
{
    const char *row[] = {"row-1", "row-2", "row-3", "row-4", "row-5", "row-6",
                         "row-7", "row-8", "row-9", "near",  "east"};
    for (const char *sym : row) {
        a_unit *u = unit(sym);
        ASSERT_EQ(prepare_action(u, u, ACTION_MOVE, {u->x, u->y + 1, 0}), 1) << sym;
    }
    // A client of a networked game runs no pass of its own.
    my_rid = 2;
    master_rid = 1;
    advance_game();
    for (const char *sym : row)
        EXPECT_EQ(unit(sym)->act->nextaction.type, ACTION_MOVE) << sym;
    EXPECT_EQ(error_popped_up, 0) << "nothing changed the checksum";
    my_rid = master_rid = 0;
    advance_game();
    int moved = 0;
    for (const char *sym : row)
        moved += unit(sym)->act->nextaction.type == ACTION_NONE ? 1 : 0;
    EXPECT_EQ(moved, 10);
    advance_game();
    for (const char *sym : row)
        EXPECT_EQ(unit(sym)->act->nextaction.type, ACTION_NONE) << sym;
}

// The pointer over a unit that the current unit could attack shows the
// attack cursor: a unit the side remembers seeing there, or with the
// view showing everything, any unit there.
TEST_F(LoopTest, ThePointerOverAUnitToAttackShowsTheAttackCursor)
{
    a_unit *near = unit("near"), *enemy = unit("enemy");
    int x, y;
    unit_pixel(enemy, &x, &y);
    handle_mouse_motion(sscreen, x, y);
    EXPECT_EQ(sscreen->cursor_kind, 3) << "no current unit";
    set_current_unit(sscreen, near);
    handle_mouse_motion(sscreen, x, y);
    EXPECT_EQ(sscreen->cursor_kind, 3) << "never seen";
    a_unit_view *seen = add_unit_view(dside, enemy);
    ASSERT_NE(seen, nullptr);
    handle_mouse_motion(sscreen, x, y);
    EXPECT_EQ(sscreen->cursor_kind, 4);
    int ex, ey;
    cell_pixel(near->x, near->y + 1, &ex, &ey);
    handle_mouse_motion(sscreen, ex, ey);
    EXPECT_EQ(sscreen->cursor_kind, 3);
    // Over the panels the kind stays as it was.
    sscreen->cursor_kind = 4;
    handle_mouse_motion(sscreen, 10, 590);
    EXPECT_EQ(sscreen->cursor_kind, 4);
    // A designer attacks nothing.
    dside->designer = 1;
    handle_mouse_motion(sscreen, x, y);
    EXPECT_EQ(sscreen->cursor_kind, 3);
    dside->designer = 0;
    // Showing everything, the real unit counts, seen or not.
    remove_unit_view(dside, seen);
    handle_mouse_motion(sscreen, x, y);
    EXPECT_EQ(sscreen->cursor_kind, 3);
    vp->show_all = 1;
    handle_mouse_motion(sscreen, x, y);
    EXPECT_EQ(sscreen->cursor_kind, 4);
}

// The tests' sleep: counted, and the clock steps by it.
int sleeps = 0;
void stepped_delay(Uint32 ms)
{
    ++sleeps;
    sdl_test::now_ms += ms;
}

// A pass ends with a 1 ms sleep unless it ends exactly 40 ticks after the
// pacing mark, measured by unsigned difference across the wrap.
TEST_F(LoopTest, PassesArePacedAgainstFortyTicks)
{
    sdl_delay = stepped_delay;
    sleeps = 0;
    ui_mainloop_pass();
    EXPECT_EQ(sleeps, 1);
    Uint32 mark = sdl_test::now_ms;
    struct pace_case {
        Uint32 since_mark;
        int sleeps;
    };
    const pace_case cases[] = {{40, 0}, {39, 1}, {41, 1}, {0, 1}};
    for (const pace_case &c : cases) {
        sleeps = 0;
        sdl_test::now_ms = mark + c.since_mark;
        ui_mainloop_pass();
        EXPECT_EQ(sleeps, c.sleeps) << c.since_mark;
        if (sleeps > 0)
            mark = sdl_test::now_ms;
    }
    // A mark just before the clock wraps.
    sdl_test::now_ms = 0xFFFFFFF0u;
    ui_mainloop_pass();
    sleeps = 0;
    sdl_test::now_ms = 0xFFFFFFF1u + 40;
    ui_mainloop_pass();
    EXPECT_EQ(sleeps, 0);
}

// A pass hands every waiting event on: typed keys run their commands, and
// a request to close the window changes nothing.
TEST_F(LoopTest, APassHandlesTheWaitingEvents)
{
    sdl_delay = stepped_delay;
    a_unit *near = unit("near");
    set_current_unit(sscreen, near);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 0);
    for (SDLKey sym : {SDLK_4, SDLK_i}) {
        SDL_Event down{};
        down.type = SDL_KEYDOWN;
        down.key.keysym.sym = sym;
        down.key.keysym.mod = sym == SDLK_i ? KMOD_LSHIFT : KMOD_NONE;
        ASSERT_EQ(SDL_PushEvent(&down), 0);
        SDL_Event up = down;
        up.type = SDL_KEYUP;
        ASSERT_EQ(SDL_PushEvent(&up), 0);
    }
    ui_mainloop_pass();
    EXPECT_EQ(dside->prefixarg, 4);
    // The pass's game step may have spent a turn of it already.
    EXPECT_GE(sentry_turns(near), 3);
    EXPECT_LE(sentry_turns(near), 4);
    SDL_Event left;
    EXPECT_EQ(SDL_PollEvent(&left), 0);
    EXPECT_EQ(sscreen->curunit, near);
}

// The pointer resting 10 pixels from the main map's left edge: nothing
// moves for 800 ms, then the map goes 8 pixels left every pass; at the
// leftmost place the scroll cursor goes away.
TEST_F(LoopTest, APointerRestingAtTheEdgeScrollsEveryPassAfterTheDelay)
{
    sdl_delay = stepped_delay;
    SDL_Surface *image =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 32, 32, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    a_cursor arrow{image, 0, 0};
    generic_cursor = &arrow;
    focus_changed(sscreen, 1);
    elapsed_clock = sdl_test::stepped_elapsed_clock;
    sdl_test::elapsed_ms = 10000;
    set_view_power(vp, 6);
    set_panel_sizes(sscreen);
    set_view_position(vp, vp->scroll_x_min + 20, vp->scroll_y);
    point_at(10, 200);
    int x0 = vp->scroll_x;
    ui_mainloop_pass();
    EXPECT_EQ(sscreen->scroll_code[0], 11);
    sdl_test::elapsed_ms += 800;
    ui_mainloop_pass();
    EXPECT_EQ(vp->scroll_x, x0);
    sdl_test::elapsed_ms += 1;
    ui_mainloop_pass();
    EXPECT_EQ(vp->scroll_x, x0 - 8);
    ui_mainloop_pass();
    EXPECT_EQ(vp->scroll_x, x0 - 16);
    ui_mainloop_pass();
    EXPECT_EQ(vp->scroll_x, vp->scroll_x_min);
    EXPECT_EQ(sscreen->scroll_code[0], 11);
    ui_mainloop_pass();
    EXPECT_EQ(sscreen->scroll_code[0], 7);
    EXPECT_EQ(sscreen->cursor, &arrow);
    // Without the mouse focus the pass does not scroll at the edge.
    set_view_position(vp, vp->scroll_x_min + 20, vp->scroll_y);
    focus_changed(sscreen, 0);
    ui_mainloop_pass();
    EXPECT_EQ(vp->scroll_x, vp->scroll_x_min + 20);
    SDL_FreeSurface(image);
}

}  // namespace
