// The game of the interface's command tests: a small module loaded through
// the reader and the setup steps, its first side shown on a screen over
// SDL's dummy driver, and helpers that type keys and click cells the way
// the main loop passes them on, and read what reached standard output.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "core/frontend.h"
#include "core/util.h"
#include "gdl/module.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "sdl/sdlcmd.h"
#include "sdl/sdlmain.h"
#include "sdl/sdlmap.h"
#include "sdl/sdlscreen.h"
#include "setup/init.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "tests/support/tempdir.h"
#include "tests/support/world_build.h"
#include "turns/run.h"
#include "ui/cmd.h"
#include "world/history.h"
#include "world/score.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace sdl_test {

// Soldiers that fight and may change side, guns that fire, engineers that
// alter each kind of terrain and build, a digger that only lays roads, an immobile town that
// builds soldiers and grows food, boats that carry (an engineer in one
// cannot build), and a militia that may become a guard or a ranger, as a
// guard may.  One named feature.  Three sides; the first two trust each
// other.
inline const char *command_game = R"(
(game-module "cmd-game" (title "Commands"))
(unit-type soldier (char "s") (hp-max 4) (acp-per-turn 4) (acp-to-change-side 1))
(unit-type gun (char "g") (hp-max 4) (acp-per-turn 4) (acp-to-fire 1) (range 3))
(unit-type engineer (char "e") (hp-max 4) (acp-per-turn 8))
(unit-type digger (char "d") (hp-max 4) (acp-per-turn 8))
(unit-type town (char "@") (hp-max 10) (acp-per-turn 4) (speed 0))
(unit-type boat (char "b") (hp-max 6) (acp-per-turn 4))
(unit-type militia (char "m") (hp-max 4) (acp-per-turn 4))
(unit-type guard (char "G") (hp-max 4) (acp-per-turn 4))
(unit-type ranger (char "r") (hp-max 4) (acp-per-turn 4))
(material-type food)
(material-type stone)
(terrain-type plains (char "+") (capacity 16))
(terrain-type swamp (char "~") (capacity 16))
(terrain-type wall (char "|") (subtype border))
(terrain-type road (char "=") (subtype connection))
(terrain-type snow (char "*") (subtype coating))
(table unit-size-in-terrain (u* t* 1))
(table unit-size-as-occupant (u* u* 1))
(table unit-capacity-x (town (soldier engineer boat) 4) (boat (soldier engineer) 2))
(table mp-to-enter-unit (u* u* 1))
(table occupant-can-construct (boat engineer 0))
(table unit-storage-x (u* food 10) (u* stone 10))
(table acp-to-add-terrain (engineer (swamp wall road snow) 1) (digger road 1))
(table acp-to-remove-terrain (engineer (swamp wall road snow) 1))
(table alter-terrain-range (engineer t* 1) (digger t* 1))
(table acp-to-produce (town food 1))
(table acp-to-create (town soldier 1) (engineer (town soldier) 1))
(table acp-to-build (town soldier 1) (engineer (town soldier) 1))
(table create-range (engineer (town soldier) 1))
(table build-range (engineer (town soldier) 1))
(table can-change-type-to (militia (guard ranger) true) (guard ranger true))
(table acp-to-change-type (militia (guard ranger) 1) (guard ranger 1))
(table acp-to-attack (soldier u* 1))
(table hit-chance (u* u* 50))
(table damage (u* u* 1))
(table fire-hit-chance (gun u* 50))
(table fire-damage (gun u* 1))
(set see-all true)
(set feature-types '((plain)))
(area 12 8
  (terrain "12a" "12a" "12a" "12a" "12a" "12a" "12a" "12a"))
(area (features ((1 "plain" "Wide Plain")) "" "" "" "12b" "" "" "" ""))
(side 1 (name "Ones") (adjective "onish") (noun "Onian") (plural-noun "Onians")
  (trusts 0 0 1))
(side 2 (name "Twos") (adjective "twoish") (noun "Twoer") (plural-noun "Twoers")
  (trusts 0 1))
(side 3 (name "Threes") (adjective "threeish") (noun "Threer") (plural-noun "Nobles"))
(soldier 5 3 1 (sym trooper))
(gun 6 3 1 (sym cannon))
(engineer 4 5 1 (sym sapper))
(digger 7 4 1 (sym mole))
(town 8 3 1 (sym hometown))
(militia 5 4 1 (sym minuteman))
(soldier 6 4 2 (sym ally))
(guard 3 4 1 (sym sentinel))
(boat 3 6 1 (sym ark))
(engineer 3 6 1 (sym stowaway) (in ark))
(soldier 5 2 3 (sym enemy))
(soldier 1 6 3 (sym distant))
)";

class CommandTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        // Saved games go to a home of the test's own.
        setenv("PELKO_HOME", home_.path().c_str(), 1);
        unsetenv("PELKOSAVEFILE");
        load(game_text());
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        using_sdl = 1;
        mainw = 640;
        mainh = 480;
        mscreen = set_video_mode(mainw, mainh);
        ASSERT_NE(mscreen, nullptr) << SDL_GetError();
        screen = open_screen();
        a_player *player = add_player();
        player->display_name = copy_game_text("WinSDL");
        side_n(1)->player = player;
        init_ui(side_n(1));
        ASSERT_EQ(dside, side_n(1));
        dside->ui->active = 1;
        beforestart = 0;
    }
    void TearDown() override { reset_frontend(); }

    // The module the test plays.
    virtual const char *game_text() const { return command_game; }

    // Loads a module from its text, checks the design (which places its
    // units) and gives complete units full action points and a plan.
    void load(const char *text)
    {
        modtest::init_engine("");
        init_xrandom(4);
        dir_.write("cmd-game.g", text);
        a_module *m = modtest::load_main_file(dir_.file("cmd-game.g"));
        ASSERT_TRUE(m->loaded);
        check_game_validity();
        calculate_globals();
        pelko_test::ready_units();
    }

    // The game starts as the window starts it: scores, the final world,
    // the run and its history, then the first turn begins.
    void start_first_turn()
    {
        init_scores();
        final_init_world();
        init_run();
        start_history();
        beforestart = 1;
        run_game(0);
    }

    static a_unit *unit(const char *sym) { return pelko_test::unit_by_symbol(sym); }
    static int utype(const char *name) { return pelko_test::utype_named(name); }
    static int ttype(const char *name) { return pelko_test::ttype_named(name); }

    // Makes the unit the screen's current unit.
    void select(a_unit *u)
    {
        screen->curunit = u;
        screen->curunit_id = u != nullptr ? u->id : 0;
    }

    // The window pixel of the middle of a cell of the main map.
    void cell_pixel(int x, int y, int *sxp, int *syp)
    {
        xform(screen->map, x, y, sxp, syp);
        *sxp += screen->map->vp->cell_width / 2;
        *syp += screen->map->vp->cell_height / 2;
    }
    // The pointer rests over the middle of a cell.
    void point_at(int x, int y)
    {
        cell_pixel(x, y, &screen->mousex, &screen->mousey);
    }
    // Keys typed with the pointer where it rests.
    void key(int ch) { handle_key(ch); }
    void type(const std::string &text)
    {
        for (char ch : text)
            handle_key(static_cast<unsigned char>(ch));
    }
    // A click on the middle of a cell (button 1 selects, 3 orders).
    void click(int x, int y, int button = 1)
    {
        int sx = 0, sy = 0;
        cell_pixel(x, y, &sx, &sy);
        handle_mouse_click(screen, sx, sy, button);
    }
    // A click on the visible button of the unit panel with that label;
    // what reached standard output, by lines.
    std::vector<std::string> press_button(const std::string &label)
    {
        a_panel *panel = screen->panels;
        for (int i = 0; i < panel->numbuttons; ++i) {
            a_button *b = panel->buttons[i];
            if (b->visible && b->label == label) {
                capture();
                handle_mouse_click(screen, panel->x + b->x + 2, panel->y + b->y + 2,
                                   SDL_BUTTON_LEFT);
                return lines(output());
            }
        }
        ADD_FAILURE() << "no button " << label;
        return {};
    }
    // A long command, as "other" runs it.
    void line(const char *text)
    {
        ui->errcount = 0;
        execute_long_command(dside, text);
    }

    // What reached standard output since the last call.
    void capture() { testing::internal::CaptureStdout(); }
    static std::string output() { return testing::internal::GetCapturedStdout(); }
    // The lines of the output.
    static std::vector<std::string> lines(const std::string &text)
    {
        std::vector<std::string> out;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            out.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }

    bool asking() const { return screen->modal_handler != nullptr; }

    a_screen *screen = nullptr;
    pelko_test::ProcessSettingsKept kept_;
    pelko_test::TempDir dir_;
    pelko_test::TempDir home_;
};

}  // namespace sdl_test
