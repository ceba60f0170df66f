// The SDL front end's program-wide state, the display side and the font.
#include "sdl/sdlmain.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "core/frontend.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/timestuff.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/write.h"
#include "net/departures.h"
#include "net/idle_turns.h"
#include "net/net.h"
#include "net/packets.h"
#include "plans/plan.h"
#include "sdl/sdlcmd.h"
#include "sdl/sdlimf.h"
#include "sdl/sdlinit.h"
#include "sdl/sdlmap.h"
#include "sdl/sdlscreen.h"
#include "setup/cmdline.h"
#include "setup/init.h"
#include "setup/startup.h"
#include "text/nlang.h"
#include "turns/run.h"
#include "ui/cmd.h"
#include "ui/prefs.h"
#include "ui/ui.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

// Runs the player's end of the game: it opens the window, launches the game, turns SDL events into
// commands and lets the engine advance. ui_mainloop repeats passes that handle events, advance the
// game and choose the next unit. The engine reports back through the update functions, most of
// which act only for a side with an active display. Questions do not block: an ask function stores
// a handler on the screen, a later key or map click calls it, and a grok function reads the
// answer. dside, the one side shown here, links these parts.
int using_sdl = 0;
int fullscreen = 0;
// The window's size at start-up; in full screen initial_ui_init replaces it with that of the first
// mode SDL lists.
int mainw = 800, mainh = 600;
SDL_Surface *mscreen = nullptr;
SDL_Surface *small_font = nullptr;
// The name generic_cursor was first loaded under, kept so that init_display can tell whether the
// game asks for another one.
std::string default_cursor_name;
a_cursor *generic_cursor = nullptr;
// 1 while the program draws its own pointer. It needs a loaded generic_cursor and is 0 while the
// window is without the focus.
int use_cursors = 0;
a_side *dside = nullptr;
// The clock and the keyboard are read through these two pointers, so they can be exchanged;
// reset_frontend puts the SDL functions back.
Uint32 (*sdl_ticks)() = SDL_GetTicks;
Uint8 *(*sdl_key_state)(int *) = SDL_GetKeyState;

int use_stdio = 0;
int error_popped_up = 0;
// While nonzero, update_cell_display draws nothing. Calls that go straight to update_cell are not
// affected.
int suppress_update_cell_display = 0;
a_image_family *(*imf_interp_hook)(a_image_family *, a_image *, int) = nullptr;
void (*imf_describe_hook)(a_side *, a_image *) = nullptr;
void (*imf_load_hook)(a_image_family *) = nullptr;
void (*update_assignment_callback)(int) = nullptr;
void (*update_variant_callback)(int) = nullptr;

namespace {

// The display records given to sides; their addresses stay put.
std::deque<a_ui> displays;

// A notice about the other copies (a copy lost while the game is set up,
// say) reaches the player on standard error while no side has a display
// up to show it.
void notice_without_display(const char *text)
{
    // Once a display is up the notice is left to it, so it does not appear twice.
    if (num_active_displays() > 0)
        return;
    fprintf(stderr, "%s\n", console_text(text).c_str());
    fflush(stderr);
}

}  // namespace

// Start-up
// --------

int active_display(a_side *side) { return side_display_active(side); }

void init_ui(a_side *side)
{
    // The first side that wants a display becomes dside, and later calls change nothing, so this
    // copy shows one side at most.
    if (side == nullptr || dside != nullptr)
        return;
    if (!side_wants_display(side)) {
        side->ui = nullptr;
        return;
    }
    // The record must be in place and dside set before the preferences are read.
    displays.push_back(a_ui{0});
    side->ui = &displays.back();
    dside = side;
    get_preferences();
}

a_player *add_default_player() { return add_player_from_environment("WinSDL"); }

void make_default_player_spec() { set_default_player_spec("WinSDL"); }

void sdl_start_up(int argc, char *argv[])
{
    // The order matters: the command line chooses the game, the window opens next, and only then
    // is the game brought to its player set-up and launched. The notice hook is in place before
    // the set-up, when another copy may already be lost.
    start_engine_from_command_line(argc, argv);
    net_notice_hook = notice_without_display;
    using_sdl = 0;
    initial_ui_init();
    // No new-game dialog here: the game is the one the command line chose.
    option_popup_new_game_dialog = 0;
    bring_game_to_player_setup();
    launch_game();
    print_instructions();
}

int launch_game()
{
    // The images can be loaded only after the game is ready, because the tables of init_display
    // are sized by its numbers of types and read its list of sides.
    make_game_ready();
    place_legends(dside);
    int shown = count_displays_at_launch();
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side->ui != nullptr)
            init_display();
    // With nothing to show, the start-up has failed: the player is told
    // why on standard error, after the warnings that led to it.
    if (shown == 0)
        init_error("Must have at least one display to start");
    // Opened after init_display, so that the images and cursors are there for the first drawing.
    open_screen();
    // Only remote displays: this copy shows nothing of its own.
    if (dside != nullptr && dside->ui != nullptr) {
        // The display is marked active before the updates, since they return at once for a side
        // whose display is not.
        dside->ui->active = 1;
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            update_side_display(dside, side, 1);
        update_turn_display(dside, 1);
    }
    // The cursor table was filled by init_display, so a screen can now change from the generic
    // pointer to that of its mode.
    for (a_screen *screen = ui->screens; screen != nullptr; screen = screen->next)
        set_tool_cursor(screen);
    init_signal_handlers();
    send_instructions_and_first_pass();
    return 1;
}

void exit_pelko()
{
    // The other copies are told before the window closes, unless ok_to_exit is already set.
    if (numremotes > 1 && !ok_to_exit)
        send_quit();
    close_displays();
    // The system pointer was hidden in favour of the software cursor and is given back before SDL
    // shuts down.
    SDL_ShowCursor(1);
    SDL_Quit();
    using_sdl = 0;
    end_program(0);
}

// Display functions
// -----------------

namespace {

// The text of the lengthy process being announced.
std::string announcemsg;
// 1 while a progress line is open on standard output.
int announced = 0;
// 1 once the end of the game was shown.
int game_end_shown = 0;
// The legend array's room, in legends.
int legends_room = 0;

// Every screen of the interface.
template <typename F> void for_each_screen(F &&f)
{
    // A missing interface counts as one without screens, so the update functions may be called
    // before there is a window.
    for (a_screen *screen = ui != nullptr ? ui->screens : nullptr; screen != nullptr;
         screen = screen->next)
        f(screen);
}

// Whether the side sees the terrain of a cell: its own view, or the real
// terrain for a side that keeps none.
bool sees_terrain_at(const a_side *side, int x, int y)
{
    // A terrain of -1 is the only one that counts as unseen here. In a side's own view the value
    // for unseen is 0.
    if (side->terrain_view == nullptr)
        return terrain_at(x, y) + 1 != 0;
    return side->terrain_view[cell_index(x, y)] != 0;
}

// Rebuilds the screen's unit panel and draws it at once.  The game changes
// units inside the loop's game step, after which nothing else need draw the
// window (in survey mode not until the pointer moves), so a panel only
// queued would go on showing the unit as it was.
void redraw_unit_panel(a_screen *screen)
{
    update_unit_info(screen);
    update_screen(screen, 1);
}

// The current units' cells and unit panels, as a turn or an action left
// them.
void update_current_units(a_side *side)
{
    for_each_screen([side](a_screen *screen) {
        a_unit *unit = screen->curunit;
        if (unit == nullptr)
            return;
        // The cell is drawn first, so the screen update at the end of redraw_unit_panel shows cell
        // and panel together.
        if (inside_area(unit->x, unit->y))
            update_cell_display(side, unit->x, unit->y, UPDATE_CELL_CONTENTS);
        redraw_unit_panel(screen);
    });
}

// The interface's two callbacks of the network's set-up.
void no_update(int) {}

}  // namespace

void update_area_display(a_side *side)
{
    if (!active_display(side))
        return;
    for_each_screen([](a_screen *screen) { redraw_screen(screen); });
}

void update_cell_display(a_side *side, int x, int y, int flags)
{
    if (!active_display(side) || suppress_update_cell_display)
        return;
    for_each_screen([side, x, y, flags](a_screen *screen) {
        if (screen->map == nullptr)
            return;
        const a_vp *v = screen->map->vp;
        // A change matters to a screen only if that screen draws the layer concerned. With
        // draw_winds off, a call with UPDATE_CELL_WINDS alone ends here without drawing; a change
        // of contents always counts.
        bool concerned = (flags & UPDATE_CELL_CONTENTS)
                         || ((flags & UPDATE_CELL_COVERAGE) && v->draw_coverage)
                         || ((flags & UPDATE_CELL_TEMPERATURE) && v->draw_temperature)
                         || ((flags & UPDATE_CELL_CLOUDS) && v->draw_clouds)
                         || ((flags & UPDATE_CELL_WINDS) && v->draw_winds);
        if (!concerned)
            return;
        update_cell(screen, x, y);
        // The neighbours' edges, boundaries or borders may change with the
        // cell.
        bool neighbours_differ = (side->terrain_view != nullptr && v->cell_width > 10)
                                 || v->draw_people || v->draw_control
                                 || v->draw_feature_boundaries;
        // The cell itself is already drawn. A neighbour is drawn only if it lies in the area and
        // the side sees its terrain, or if there are designers.
        if ((flags & UPDATE_CELL_NEIGHBOURS) && neighbours_differ) {
            for (int dir = 0; dir < NUMDIRS; ++dir) {
                int nx, ny;
                if (point_in_dir(x, y, dir, &nx, &ny)
                    && (sees_terrain_at(side, nx, ny) || numdesigners > 0))
                    update_cell(screen, nx, ny);
            }
        }
        // Shown once after the cell and its neighbours, not once for each of them.
        update_screen(screen, 1);
    });
}

void update_unit_display(a_side *side, a_unit *unit, int)
{
    if (!active_display(side) || unit == nullptr)
        return;
    // A unit without a place on the map has no cell to draw, but its panel may still be on show
    // and is handled below.
    if (inside_area(unit->x, unit->y))
        update_cell_display(side, unit->x, unit->y, UPDATE_CELL_CONTENTS);
    for_each_screen([unit](a_screen *screen) {
        if (screen->curunit == unit)
            redraw_unit_panel(screen);
    });
}

void update_unit_acp_display(a_side *side, a_unit *unit, int rightnow)
{
    update_unit_display(side, unit, rightnow);
}

void update_action_result_display(a_side *side, a_unit *unit, int, int)
{
    if (!active_display(side))
        return;
    // Clearing the flag lets select_next_unit bring the unit to the middle of the map again after
    // its action has moved it.
    for_each_screen([unit](a_screen *screen) {
        if (screen->curunit == unit)
            screen->scrolled = 0;
    });
}

void update_turn_display(a_side *side, int)
{
    if (!active_display(side))
        return;
    // Runs on each call, also after the end of the game; only the redraw below is limited to one
    // time.
    update_current_units(side);
    // The end of the game is shown once.
    if (side == dside && endofgame && !game_end_shown) {
        // The screens go back to survey mode, in which may_select allows any unit to be looked at
        // now that the game is over.
        for_each_screen([](a_screen *screen) {
            redraw_screen(screen);
            if (screen->mode != CURSOR_SURVEY)
                do_survey(dside);
        });
        // Set after the loop, so that each screen gets its last redraw.
        game_end_shown = 1;
    }
}

void update_action_display(a_side *side, int)
{
    if (!active_display(side))
        return;
    update_current_units(side);
}

void update_research_display(a_side *)
{
    // Concerns the display side whatever side is passed in, and stays silent when a machine player
    // or the automatic research makes the choice.
    if (dside != nullptr && dside->current_advance == -3 && dside->ingame
        && !side_has_ai(dside) && !dside->autoresearch)
        notify(dside, "Your wise men are waiting for a research task.");
}

void update_message_display(a_side *side, a_side *sender, const char *text, int)
{
    // The text may be null and the sender unknown; both are replaced before they reach a %s.
    if (!active_display(side))
        return;
    notify(side, "From %s: \"%s\"", sender != nullptr ? short_side_title(sender) : "<anon>",
           text != nullptr ? text : "");
}

void action_point(a_side *side, int x, int y)
{
    if (!active_display(side) || !inside_area(x, y))
        return;
    for_each_screen([x, y](a_screen *screen) {
        // Setting scrolled tells select_next_unit that the map was moved for this action, so it
        // does not pull the view back to the current unit in the next pass.
        if (screen->follow_action && screen->map != nullptr && !in_middle(screen->map, x, y)) {
            put_on_screen(screen->map, x, y);
            screen->scrolled = 1;
        }
    });
    put_on_screen(nullptr, x, y);
}

void low_notify(a_side *side, const char *text)
{
    printf("To %d: %s\n", side_number(side), console_text(text).c_str());
}

void low_init_error(const char *text)
{
    // Shown whether or not console reporting is on: the program ends here.
    // A host tells the copies that joined it why the game ends.
    fprintf(stderr, "Error: %s.\n", text);
    fflush(stderr);
    // The other copies are told after the message is out, so that a failing network cannot swallow
    // it.
    tell_copies_of_error(text);
    exit(1);
}

void low_init_warning(const char *text)
{
    if (use_stdio) {
        fprintf(stderr, "Warning: %s.\n", text);
        fflush(stderr);
    }
}

void low_run_error(const char *text)
{
    // Without console reporting the error is only flagged and control returns to the caller, so
    // code after a run error must be able to go on. With it, the game is saved and the program
    // ends.
    if (!use_stdio) {
        error_popped_up = 1;
        return;
    }
    fprintf(stderr, "Error: %s.\n", text);
    // Flushed without a line end before the save starts, so the player sees what is going on; "
    // done." or " failed." completes the line.
    fputs("Saving the game...", stderr);
    fflush(stderr);
    close_displays();
    char *path = saved_game_filename();
    if (write_entire_game_state_quietly(path)) {
        fputs(" done.\n", stderr);
    } else {
        // The line begun above ends first; why comes on the next.
        fputs(" failed.\n", stderr);
        report_save_failure(path);
    }
    // The file name belongs to this function, which must free it after its last use in the report
    // above.
    free(path);
    fflush(stderr);
    tell_copies_of_error(text);
    exit(1);
}

void low_run_warning(const char *text)
{
    if (use_stdio) {
        fprintf(stderr, "Warning: %s.\n", text);
        fflush(stderr);
    }
    error_popped_up = 1;
}

void announce_lengthy_process(const char *text)
{
    n_seconds_elapsed(0);
    announcemsg = text != nullptr ? text : "";
    if (use_stdio) {
        // The three announcing functions build one line together: with the text "Reading" it may
        // come out as "Reading; 40%, 80%, done." No line end is printed until
        // finish_lengthy_process.
        printf("%s;", announcemsg.c_str());
        fflush(stdout);
        announced = 1;
    }
}

void announce_progress(int percent)
{
    // Asks the clock first, so that quick processes print no percentages and slow ones do not
    // flood the line.
    if (use_stdio && n_seconds_elapsed(2)) {
        printf(" %d%%,", percent);
        fflush(stdout);
        announced = 1;
    }
}

void finish_lengthy_process()
{
    // The flag keeps a second call, or one without an announcement before it, from printing a
    // stray " done."
    if (use_stdio && announced) {
        printf(" done.\n");
        fflush(stdout);
        announced = 0;
    }
}

// A module's print form and its value, printed whole into memory first and
// then shown in printable characters: the strings in it are the module's.
void print_form(a_obj *form)
{
    char *text = nullptr;
    size_t size = 0;
    FILE *printed = open_memstream(&text, &size);
    if (printed == nullptr) {
        run_warning("No memory to print a form");
        return;
    }
    print_form_and_value(printed, form);
    // The stream must be closed before the buffer is read, as only a flush or a close makes text
    // and size valid. The buffer is freed below even if closing fails.
    if (fclose(printed) == 0 && text != nullptr)
        fputs(console_text(text).c_str(), stdout);
    free(text);
}

void place_legends(a_side *side)
{
    // Legends are kept for the display side only, and only where the world has named features.
    if (area.features == nullptr || numfeatures <= 0 || side == nullptr || side != dside
        || ui == nullptr)
        return;
    // Features added since the array was made need room of their own.
    if (ui->legends == nullptr || legends_room < numfeatures + 1) {
        // drop_legends also sets legends_room to 0, so the new room must be recorded after this
        // call. With 5 features the room is 6; a sixth feature needs 7 and brings the code here
        // again.
        drop_legends();
        legends_room = numfeatures + 1;
        ui->legends = static_cast<a_legend *>(
            xmalloc(static_cast<size_t>(legends_room) * sizeof(a_legend)));
    }
    place_feature_legends(ui->legends, numfeatures, side, 0, 1);
}

void drop_legends()
{
    // The room is reset even without an interface, so that the next place_legends is sure to
    // allocate.
    if (ui != nullptr) {
        free(ui->legends);
        ui->legends = nullptr;
    }
    legends_room = 0;
}

// What shows nothing here.
void update_side_display(a_side *, a_side *, int) {}
void update_event_display(a_side *, a_histevent *, int) {}
void update_fire_at_display(a_side *, a_unit *, a_unit *, int, int) {}
void update_fire_into_display(a_side *, a_unit *, int, int, int, int, int) {}
void update_clock_display(a_side *, int) {}
void update_all_progress_displays(const char *, int) {}
void flush_display_buffers(a_side *) {}
void update_everything() {}
// The reports and exits above call this before they end the program; the window itself goes with
// SDL_Quit.
void close_displays() {}
int schedule_movie(a_side *, const char *, ...) { return 1; }
void play_movies(int) {}
void announce_read_progress() {}
void add_remote_locally(int, const char *) {}
void send_chat(int, const char *) {}
void end_printing_forms() {}

// Forgets what the display functions kept.
void reset_display_functions()
{
    // Needs ui to be there still if the legends are to be freed, so it comes early in
    // reset_frontend.
    drop_legends();
    std::string().swap(announcemsg);
    announced = 0;
    game_end_shown = 0;
}

// The SDL surfaces are made when an image is drawn; nothing to do here.
void make_generic_image_data(a_image_family *) {}

SDL_Surface *load_small_font()
{
    SDL_Surface *font = nullptr;
    // The libraries are tried in their order and the first font that loads wins. A file that opens
    // but is no bitmap leaves font null, and the search goes on.
    for (a_library_path *lib = pelko_libs; lib != nullptr && font == nullptr; lib = lib->next) {
        std::string path = make_pathname(lib->path, "font.bmp", "");
        // The 1 makes SDL close the file after reading, whether or not the bitmap could be loaded.
        if (SDL_RWops *rw = SDL_RWFromFile(path.c_str(), "rb"))
            font = SDL_LoadBMP_RW(rw, 1);
    }
    if (font != nullptr)
        SDL_SetColorKey(font, SDL_SRCCOLORKEY | SDL_RLEACCEL,
                        SDL_MapRGB(font->format, 255, 0, 255));
    return font;
}

namespace {

SDL_Surface *sdl_video_mode(int width, int height)
{
    // A window may be resized by the player, which arrives later as SDL_VIDEORESIZE; full screen
    // has a fixed size.
    Uint32 flags = SDL_HWSURFACE | SDL_DOUBLEBUF | (fullscreen ? SDL_FULLSCREEN : SDL_RESIZABLE);
    return SDL_SetVideoMode(width, height, 32, flags);
}

}  // namespace

SDL_Surface *(*set_video_mode)(int, int) = sdl_video_mode;

namespace {

// 1 when SDL settled on a driver without a screen that the environment did
// not name: with no display SDL 2 starts anyway, on its "offscreen" driver.
bool driver_without_screen()
{
    char name[64] = "";
    if (SDL_VideoDriverName(name, sizeof name) == nullptr)
        return false;
    if (strcmp(name, "offscreen") != 0 && strcmp(name, "dummy") != 0)
        return false;
    // With "offscreen" chosen by SDL itself the result is true and the start-up fails. With
    // "dummy" both asked for and in use it is false, so the program can be run without a screen on
    // purpose.
    const char *asked = getenv("SDL_VIDEODRIVER");
    return asked == nullptr || strcmp(asked, name) != 0;
}

}  // namespace

void initial_ui_init()
{
    using_sdl = 1;
    // The platform's default signal actions apply until the engine installs
    // its own handlers; SDL would turn SIGINT and SIGTERM into quit events.
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
    // The environment variable above must be set before this call, because SDL decides about
    // signal handlers while it starts.
    if (SDL_Init(SDL_INIT_VIDEO) < 0 || driver_without_screen())
        init_error("could not open SDL display");
    const char *full = getenv("PELKOFULLSCREEN");
    // Any value that is not empty turns full screen on, "0" as well.
    fullscreen = full != nullptr && full[0] != '\0' ? 1 : 0;
    if (fullscreen) {
        // "Any size" or none keeps the default window size.
        SDL_Rect **modes = SDL_ListModes(nullptr, SDL_HWSURFACE | SDL_DOUBLEBUF | SDL_FULLSCREEN);
        if (modes != nullptr && modes != reinterpret_cast<SDL_Rect **>(-1)
            && modes[0] != nullptr) {
            // SDL lists the modes from the largest down, so the first is the largest. Both numbers
            // must be set before the video mode is.
            mainw = modes[0]->w;
            mainh = modes[0]->h;
        }
    }
    mscreen = set_video_mode(mainw, mainh);
    if (mscreen == nullptr)
        init_error("could not set SDL video mode %dx%d", mainw, mainh);
    // Put in place before get_cursor below asks for the first image.
    imf_interp_hook = sdl_interp_imf;
    default_cursor_name = g_generic_cursor() != nullptr ? g_generic_cursor() : "";
    generic_cursor = get_cursor(default_cursor_name.c_str(), 0, 0);
    // Without a loaded cursor the system pointer stays visible and use_cursors stays 0, so the
    // player always has a pointer of some kind.
    if (generic_cursor != nullptr) {
        SDL_ShowCursor(0);
        use_cursors = 1;
    }
    small_font = load_small_font();
    if (small_font == nullptr)
        init_error("could not open SDL small_font");
    // A held key repeats after 500 milliseconds and then every 30.
    SDL_EnableKeyRepeat(500, 30);
    // Without this SDL leaves the unicode field at 0, and key_character would have to rely on the
    // key codes alone.
    SDL_EnableUNICODE(1);
    update_variant_callback = no_update;
    update_assignment_callback = no_update;
    if (ui == nullptr)
        ui = new a_real_ui{};
}

// Turns a key press into the character the commands and questions work with, or 0 for a key that
// has none, such as Shift alone.
int key_character(const SDL_keysym &key)
{
    bool letter = key.sym >= SDLK_a && key.sym <= SDLK_z;
    // Control and a letter give 1 to 26 whatever SDL reports as the character: Control with C
    // gives 3.
    if (letter && (key.mod & KMOD_CTRL))
        return key.sym - SDLK_a + 1;
    if (key.unicode != 0)
        return key.unicode & 0x7F;
    // Reached when SDL gives no character. The keys that edit and end an answer must still work,
    // with the codes edit_answer and ends_line expect.
    switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return 13;
    case SDLK_ESCAPE:
        return 27;
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_TAB:
        return 9;
    case SDLK_DELETE:
        return 127;
    default:
        break;
    }
    // What is left must be a printable ASCII key; arrows and function keys end here with 0.
    if (key.sym < 32 || key.sym > 126)
        return 0;
    // Only letters are shifted. The shifted signs on other keys depend on the keyboard's layout,
    // which the key code does not tell.
    if (letter && (key.mod & KMOD_SHIFT))
        return key.sym - SDLK_a + 'A';
    return key.sym;
}

// Events
// ------

int point_in_map(a_map *map, int x, int y)
{
    if (map == nullptr)
        return 0;
    // Both borders belong to the map: with x at 10 and a width of 100, positions 10 to 110 are
    // inside.
    return x >= map->x && x <= map->x + map->vp->pixel_width && y >= map->y
                   && y <= map->y + map->vp->pixel_height
               ? 1
               : 0;
}

namespace {

// A key-up, or the loss of the focus, waiting in SDL's queue.
bool key_released_or_focus_lost()
{
    // The events are only looked at and stay in the queue, so handle_event still gets them after
    // the scrolling has ended.
    SDL_Event events[16];
    if (SDL_PeepEvents(events, 1, SDL_PEEKEVENT, SDL_EVENTMASK(SDL_KEYUP)) > 0)
        return true;
    // Up to 16 waiting focus events are examined, because a gain may stand in front of the loss
    // that matters.
    int n = SDL_PeepEvents(events, 16, SDL_PEEKEVENT, SDL_EVENTMASK(SDL_ACTIVEEVENT));
    for (int i = 0; i < n; ++i)
        if (events[i].active.gain == 0)
            return true;
    return false;
}

}  // namespace

void scroll_while_key_held(a_screen *screen, SDLKey key, int dx, int dy)
{
    a_vp *vp = screen->map->vp;
    // This loop runs inside the handling of one event, so neither the game nor other events
    // advance until it ends. It must therefore end by itself on a release, a lost focus or the
    // edge of the world.
    while (!key_released_or_focus_lost() && screen->has_focus) {
        int numkeys = 0;
        Uint8 *keys = sdl_key_state(&numkeys);
        // The key state is checked as well as the queue, for a release that was taken from the
        // queue before the loop began.
        if (keys == nullptr || key < 0 || key >= numkeys || !keys[key])
            break;
        int sx = vp->scroll_x, sy = vp->scroll_y;
        set_view_position(vp, sx + dx, sy + dy);
        // A view that did not move has reached its limit in the direction asked for; going on
        // would only redraw the same picture.
        if (vp->scroll_x == sx && vp->scroll_y == sy)
            break;
        focus_on_center(vp);
        redraw_screen(screen);
        SDL_Delay(1);
        // Refreshes both the key state and the queue that the loop's tests read. Without it a
        // release would never be noticed here.
        SDL_PumpEvents();
    }
}

void focus_changed(a_screen *screen, int gain)
{
    screen->has_focus = gain;
    // Set before the calls below, since set_tool_cursor does nothing while use_cursors is 0.
    use_cursors = gain && generic_cursor != nullptr ? 1 : 0;
    if (gain) {
        if (use_cursors)
            SDL_ShowCursor(0);
        // The pointer may have come back at another place and no motion event need follow, so its
        // position is asked for.
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        move_pointer(screen, x, y);
        screen->cursor_kind = CURSOR_NORMAL;
        // The marks of an earlier scroll or attack pointer are dropped, so the pointer starts out
        // as that of the screen's mode.
        screen->scroll_code[0] = screen->scroll_code[1] = CURSOR_NO_SCROLL;
        set_tool_cursor(screen);
    } else {
        SDL_ShowCursor(1);
    }
    update_cursor(screen);
}

void autoscroll(a_screen *screen, int x, int y)
{
    if (!use_cursors)
        return;
    // The map is asked first and so wins wherever the two overlap. The result, 0 or 1, also picks
    // the element of scroll_code and scroll_armed.
    int which = point_in_map(screen->map, x, y) ? 0 : point_in_map(screen->overview, x, y) ? 1 : -1;
    if (which < 0) {
        screen->scroll_code[0] = screen->scroll_code[1] = CURSOR_NO_SCROLL;
        set_tool_cursor(screen);
        return;
    }
    a_map *map = which == 0 ? screen->map : screen->overview;
    a_vp *vp = map->vp;
    x -= map->x;
    y -= map->y;
    int old_code = screen->scroll_code[which], code = CURSOR_NO_SCROLL, dx = 0, dy = 0;
    // An edge counts only while the view can still move that way, so the arrow disappears at the
    // limit of the world.
    if (x > 0 && x < autoscroll_width && vp->scroll_x > vp->scroll_x_min) {
        code = CURSOR_SCROLL_LEFT;
        dx = -1;
    } else if (x > vp->pixel_width - autoscroll_width && vp->scroll_x < vp->scroll_x_max) {
        code = CURSOR_SCROLL_RIGHT;
        dx = 1;
    }
    // The vertical test comes second and overrides the code but not dx. In the upper left corner
    // the view moves both ways, with dx and dy at -1, while the pointer shows the arrow for up.
    if (y > 0 && y < autoscroll_width && vp->scroll_y > vp->scroll_y_min) {
        code = CURSOR_SCROLL_UP;
        dy = -1;
    } else if (y > vp->pixel_height - autoscroll_width && vp->scroll_y < vp->scroll_y_max) {
        code = CURSOR_SCROLL_DOWN;
        dy = 1;
    }
    screen->scroll_code[which] = code;
    if (dx != 0 || dy != 0) {
        // The first pass in an edge strip only starts the clock and arms the scroll. The view
        // moves once autoscroll_delay has passed, so crossing the edge quickly does not shift it.
        if (!screen->scroll_armed[which]) {
            record_ms();
            screen->scroll_armed[which] = 1;
        } else if (n_ms_elapsed(autoscroll_delay)) {
            set_view_position(vp, vp->scroll_x + autoscroll_step * dx,
                              vp->scroll_y + autoscroll_step * dy);
            if (which == 0)
                focus_on_center(vp);
            redraw_screen(screen);
        }
    } else {
        screen->scroll_armed[which] = 0;
    }
    // The pointer's picture is chosen anew only when the code has changed, as this function runs
    // on every pass with the focus.
    if (screen->scroll_code[which] != old_code)
        set_tool_cursor(screen);
}

namespace {

// Queues the window's rectangle under the software cursor, when there is one.
void queue_cursor(a_screen *screen)
{
    // The hot spot is the pixel that points, so the picture starts to its upper left: a pointer at
    // (100, 80) with hot spot (16, 0) has its rectangle at (84, 80).
    if (a_cursor *cursor = screen->cursor; cursor != nullptr && cursor->surface != nullptr)
        add_update(screen, screen->mousex - cursor->hotx, screen->mousey - cursor->hoty,
                   cursor->surface->w, cursor->surface->h);
}

}  // namespace

void move_pointer(a_screen *screen, int x, int y)
{
    // An unmoved pointer queues nothing, which keeps repeated calls cheap.
    if (x == screen->mousex && y == screen->mousey)
        return;
    // The pointer is drawn again where it left and where it is now.
    queue_cursor(screen);
    screen->mousex = x;
    screen->mousey = y;
    queue_cursor(screen);
}

void set_tool_cursor(a_screen *screen)
{
    if (!use_cursors || ui == nullptr)
        return;
    // Codes outside the table and codes without a picture both give the generic cursor, so the
    // mode and kind may be passed unchecked.
    auto entry = [](int code) {
        a_cursor *cursor = code >= 0 && code < num_cursor_codes ? ui->cursors[code] : nullptr;
        return cursor != nullptr ? cursor : generic_cursor;
    };
    // Each later test overrides the ones before it: the mode counts least, then the kind of
    // cursor, then the scroll arrow of the map, then that of the overview.
    a_cursor *cursor = entry(screen->mode);
    if (screen->cursor_kind != CURSOR_NORMAL)
        cursor = entry(screen->cursor_kind);
    if (screen->scroll_code[0] != CURSOR_NO_SCROLL)
        cursor = entry(screen->scroll_code[0]);
    if (screen->scroll_code[1] != CURSOR_NO_SCROLL)
        cursor = entry(screen->scroll_code[1]);
    if (cursor == screen->cursor)
        return;
    // Another picture, of another size or hot spot: the old one's place
    // is drawn again too.
    queue_cursor(screen);
    screen->cursor = cursor;
    queue_cursor(screen);
}

void update_cursor(a_screen *screen)
{
    queue_cursor(screen);
    update_screen(screen, 1);
}

void reset_frontend()
{
    // Undoes the whole front end so that it can start again. What others point to goes after what
    // points to it: the legends while ui may still hold them, and the images after the screen that
    // draws them.
    reset_display_functions();
    reset_main_loop();
    reset_sdl_commands();
    reset_screen();
    reset_display();
    // dside is cleared right after, because the display record it was given is gone now.
    std::deque<a_ui>().swap(displays);
    dside = nullptr;
    // Our own surface must be freed before SDL shuts down.
    if (small_font != nullptr)
        SDL_FreeSurface(small_font);
    small_font = nullptr;
    // SDL owns the window's surface.
    mscreen = nullptr;
    if (using_sdl)
        SDL_Quit();
    // Cleared after the test above, so a second reset does not shut SDL down again.
    using_sdl = 0;
    fullscreen = 0;
    mainw = 800;
    mainh = 600;
    std::string().swap(default_cursor_name);
    generic_cursor = nullptr;
    use_cursors = 0;
    sdl_ticks = SDL_GetTicks;
    sdl_key_state = SDL_GetKeyState;
    set_video_mode = sdl_video_mode;
    use_stdio = 0;
    error_popped_up = 0;
    suppress_update_cell_display = 0;
    imf_interp_hook = nullptr;
    imf_describe_hook = nullptr;
    imf_load_hook = nullptr;
    update_assignment_callback = nullptr;
    update_variant_callback = nullptr;
}

// The main loop
// -------------

void (*sdl_delay)(Uint32) = SDL_Delay;

namespace {

// The tick count the loop's pacing measures from.
Uint32 pacing_mark = 0;

bool dside_controls(a_unit *unit) { return dside != nullptr && side_controls_unit(dside, unit); }

// The current unit can still be shown and the display side commands it.
bool commands_current_unit(a_screen *screen)
{
    return current_unit_still_valid(screen) && dside_controls(screen->curunit);
}

// The display side may make the unit current: its own, or any once the
// game is over.
bool may_select(a_unit *unit) { return dside_controls(unit) || endofgame; }

// A plan neither asleep, in reserve nor delayed; no plan counts as one.
bool plan_awake(const a_plan *plan)
{
    return plan == nullptr || (!plan->asleep && !plan->reserve && !plan->delayed);
}

// The event's places are kept in 16 bits; a value beyond the range is held at its end, so 40000
// becomes 32767 and does not turn negative.
int16_t to_int16(int value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); }

// Gives a pending question the key or click that came; the question may
// ask again.
void answer_question(a_screen *screen, int cancelled)
{
    void (*handler)(a_screen *, int) = screen->modal_handler;
    // Cleared before the call, not after, or a question the handler puts anew would be wiped out.
    screen->modal_handler = nullptr;
    handler(screen, cancelled);
}

// Keeps the key's place: the pixel under the pointer, its cell and unit.
void note_event_place(a_screen *screen, int sx, int sy)
{
    screen->key_sx = to_int16(sx);
    screen->key_sy = to_int16(sy);
    // The value -1 stands for no cell, and grok_position depends on it: without this a click off
    // the world would answer with the cell of the last event.
    screen->key_x = screen->key_y = -1;
    int cx, cy;
    if (s_nearest_cell(screen, sx, sy, &cx, &cy)) {
        screen->key_x = to_int16(cx);
        screen->key_y = to_int16(cy);
    }
    a_map *map = screen->map;
    nearest_unit(dside, map->vp, sx - map->x, sy - map->y, &screen->event_unit);
}

// The current unit has more to do this turn and nothing keeps it waiting.
bool current_unit_busy(a_screen *screen)
{
    a_unit *unit = screen->curunit;
    // The validity check must come before the unit's fields are read, as the unit may have gone
    // since it was chosen.
    if (!commands_current_unit(screen) || unit->act == nullptr)
        return false;
    a_plan *plan = unit->plan;
    // Action points are one reason to stay. The other is a unit that builds without them, either
    // unfinished itself or with a plan that waits for tasks.
    bool may_act = unit->act->acp > 0
                   || (u_acp_independent(unit->type) && can_build(unit)
                       && (unit->buildingdone != 1 || (plan != nullptr && plan->waitingfortasks)));
    return may_act && plan_awake(plan);
}

bool plan_wants_tasks(const a_unit *unit)
{
    const a_plan *plan = unit != nullptr ? unit->plan : nullptr;
    return plan != nullptr && plan_awake(plan) && plan->waitingfortasks;
}

void select_next_unit(a_screen *screen)
{
    a_unit *current = screen->curunit;
    bool placed = current_unit_still_valid(screen);
    // Without automatic selection nothing is chosen here. The current unit is only dropped once it
    // is gone or no longer the display side's, except that any unit may be kept after the game's
    // end.
    if (!screen->autoselect) {
        bool keep = placed && may_select(current);
        set_current_unit(screen, keep ? current : nullptr);
        return;
    }
    if (current_unit_busy(screen)) {
        // The flag lets the view jump to a busy unit once. After that the player can scroll away
        // without being pulled back on each pass.
        if (!in_middle(screen->map, current->x, current->y) && !screen->scrolled) {
            put_on_screen(screen->map, current->x, current->y);
            screen->scrolled = 1;
        }
        return;
    }
    // A unit inside the visible part of the map is preferred, but only if its plan waits for
    // tasks; otherwise the search covers the whole side.
    a_unit *next = autonext_unit_inbox(dside, current, screen->map->vp);
    if (!plan_wants_tasks(next))
        next = autonext_unit(dside, placed && dside_controls(current) ? current : nullptr);
    if (next != current)
        screen->scrolled = 0;
    // With no candidate the current unit stays as it is.
    if (next != nullptr)
        set_current_unit(screen, next);
}

}  // namespace

void ui_mainloop()
{
    pacing_mark = sdl_ticks();
    for (;;)
        ui_mainloop_pass();
}

void ui_mainloop_pass()
{
    SDL_Event event;
    // The queue is emptied before the game advances, so commands already given take effect in this
    // pass.
    while (SDL_PollEvent(&event))
        handle_event(event);
    advance_game();
    // Called here as well as on motion, because a pointer resting at the edge sends no events but
    // must keep the map scrolling.
    if (sscreen != nullptr && sscreen->has_focus)
        autoscroll(sscreen, sscreen->mousex, sscreen->mousey);
    // Comes after the game step, when units may have used up their actions, moved or died.
    select_next_units();
    if (static_cast<Uint32>(sdl_ticks() - pacing_mark) != loop_pacing_ms) {
        sdl_delay(1);
        pacing_mark = sdl_ticks();
    }
}

void handle_event(const SDL_Event &event)
{
    a_screen *screen = sscreen;
    if (screen == nullptr)
        return;
    switch (event.type) {
    case SDL_ACTIVEEVENT:
        // Of the kinds of focus SDL reports, only that of the mouse counts; the others arrive here
        // and change nothing.
        if (event.active.state & SDL_APPMOUSEFOCUS)
            focus_changed(screen, event.active.gain);
        break;
    case SDL_KEYDOWN:
        // The keypad is tried first, since its digits scroll the map and must not be taken for a
        // repeat count.
        if (!handle_keypad_key(event.key.keysym.sym))
            if (int ch = key_character(event.key.keysym); ch != 0)
                handle_key(ch);
        break;
    case SDL_MOUSEMOTION: {
        int x = event.motion.x, y = event.motion.y;
        // An event without movement would only repeat the mouseover work.
        if (x == screen->mousex && y == screen->mousey)
            break;
        move_pointer(screen, x, y);
        update_mouseover(screen);
        handle_mouse_motion(screen, x, y);
        update_screen(screen, 0);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
        handle_mouse_click(screen, event.button.x, event.button.y, event.button.button);
        break;
    case SDL_VIDEORESIZE:
        resize_screen(screen, event.resize.w, event.resize.h);
        break;
    default:
        // Key and button releases, and the request to close the window:
        // the quit command ends the program.
        break;
    }
}

int handle_keypad_key(SDLKey sym)
{
    a_screen *screen = sscreen;
    if (screen == nullptr)
        return 0;
    // The keypad is laid out like a compass around 5, with y growing downwards: 7 scrolls by (-s,
    // -s), to the upper left.
    constexpr int s = keypad_scroll_step;
    int dx = 0, dy = 0;
    switch (sym) {
    case SDLK_KP1: dx = -s; dy = s; break;
    case SDLK_KP2: dy = s; break;
    case SDLK_KP3: dx = s; dy = s; break;
    case SDLK_KP4: dx = -s; break;
    case SDLK_KP6: dx = s; break;
    case SDLK_KP7: dx = -s; dy = -s; break;
    case SDLK_KP8: dy = -s; break;
    case SDLK_KP9: dx = s; dy = -s; break;
    case SDLK_KP5:
        do_recenter(dside);
        return 1;
    case SDLK_KP_MULTIPLY:
        do_set_view_angle(dside);
        return 1;
    case SDLK_KP_MINUS:
        do_zoom_out(dside);
        return 1;
    case SDLK_KP_PLUS:
        do_zoom_in(dside);
        return 1;
    default:
        return 0;
    }
    // Only the eight direction keys get here; the others have returned already.
    scroll_while_key_held(screen, sym, dx, dy);
    return 1;
}

void handle_key(int ch)
{
    a_screen *screen = sscreen;
    if (screen == nullptr || dside == nullptr) {
        // A copy that shows no side of its own can still leave.
        if (ch == 'Q')
            exit_pelko();
        return;
    }
    // The key and the place must be stored before any handler runs, because the grok functions
    // read them from the screen and not from an argument.
    screen->key = static_cast<char>(ch);
    note_event_place(screen, screen->mousex, screen->mousey);
    if (DebugG)
        debugg_printf("key %d %d -> %d %d\n", screen->key_sx, screen->key_sy, screen->key_x,
                      screen->key_y);
    bool digit = false;
    // A pending question comes before everything else, so digits typed into an answer do not build
    // up a count.
    if (screen->modal_handler != nullptr) {
        int cancelled = ch == 27 ? 1 : 0;
        answer_question(screen, cancelled);
        if (cancelled)
            notify(dside, "Cancelled.");
    } else if (ch >= '0' && ch <= '9') {
        digit = true;
        // The count saturates rather than wrapping.
        int value = ch - '0';
        // A prefix of -1 means none. Typing 1 and then 2 gives 1 and then 12; 3276 followed by 8
        // would be 32768 and is held at 32767, the largest value the field can take.
        int prefix = screen->prefix < 0 ? value : std::min(screen->prefix * 10 + value, 32767);
        screen->prefix = static_cast<int16_t>(prefix);
    } else {
        // The command finds its count in the side, where -1 says that none was typed.
        dside->prefixarg = screen->prefix;
        if (ui != nullptr)
            ui->errcount = 0;
        execute_command(dside, ch);
    }
    // Outside this function the key is 0, which is how a grok function called by a click can tell
    // that no key was pressed.
    screen->key = 0;
    // The count survives further digits and a question that is still open. Any other key uses it
    // up.
    if (screen->modal_handler == nullptr && !digit)
        screen->prefix = -1;
}

void handle_mouse_motion(a_screen *screen, int x, int y)
{
    if (DebugG)
        debugg_printf("over screen %p %d %d\n", static_cast<void *>(screen), x, y);
    a_map *map = screen->map;
    if (point_in_map(map, x, y)) {
        int old_kind = screen->cursor_kind;
        // Starts from the normal pointer on each motion, so the attack pointer vanishes as soon as
        // no target lies under it.
        screen->cursor_kind = CURSOR_NORMAL;
        a_unit *unit = screen->curunit;
        if (current_unit_still_valid(screen) && dside != nullptr && !dside->designer) {
            a_vp *vp = map->vp;
            int sx = x - map->x, sy = y - map->y, cx, cy;
            a_unit_view *uview = nullptr;
            if (nearest_cell(vp, sx, sy, &cx, &cy, nullptr, nullptr)) {
                nearest_unit_view(dside, vp, sx, sy, &uview);
                int type = -1;
                a_side *side = nullptr;
                // With everything shown the real unit is looked at. Otherwise only the side's view
                // of it is, so the pointer does not give away a unit the player cannot see.
                if (vp->show_all) {
                    a_unit *other = nullptr;
                    nearest_unit(dside, vp, sx, sy, &other);
                    if (other != nullptr) {
                        type = other->type;
                        side = other->side;
                    }
                } else if (uview != nullptr) {
                    type = uview->type;
                    side = side_n(uview->siden);
                }
                if (type >= 0 && unit_could_attack(unit, type, side, cx, cy))
                    screen->cursor_kind = CURSOR_ATTACK;
            }
        }
        if (screen->cursor_kind != old_kind)
            set_tool_cursor(screen);
    }
    autoscroll(screen, x, y);
}

void handle_mouse_click(a_screen *screen, int x, int y, int button)
{
    // The wheel comes as buttons 4 and 5; rolling it is not a click.
    if (button == SDL_BUTTON_WHEELUP || button == SDL_BUTTON_WHEELDOWN)
        return;
    if (screen == nullptr) {
        beep();
        return;
    }
    // Panels lie over the map and take the click first, which also means that a click on a panel
    // does not answer a pending question.
    for (a_panel *panel = screen->panels; panel != nullptr; panel = panel->next)
        if (x >= panel->x && x <= panel->x + panel->w && y >= panel->y
            && y <= panel->y + panel->h) {
            handle_panel_click(screen, panel, x - panel->x, y - panel->y, button);
            return;
        }
    int cx, cy;
    if (!s_nearest_cell(screen, x, y, &cx, &cy)) {
        beep();
        return;
    }
    // Must come before the handler is called, as grok_position reads the place and the unit stored
    // here.
    note_event_place(screen, x, y);
    if (inside_area(cx, cy))
        set_view_focus(screen->map->vp, cx, cy);
    // An answer uses up the click; it neither selects a unit nor moves one.
    if (screen->modal_handler != nullptr) {
        answer_question(screen, 0);
        return;
    }
    if (screen->mode == CURSOR_SURVEY && button == SDL_BUTTON_LEFT) {
        select_unit_at(screen, x, y);
    } else if (screen->mode == CURSOR_MOVE
               || (screen->mode == CURSOR_SURVEY && button == SDL_BUTTON_RIGHT)) {
        // A lost unit, or one the side does not command, takes no orders and only brings a beep.
        if (commands_current_unit(screen))
            act_at_cell(screen, screen->curunit, x, y);
        else
            beep();
    }
}

void handle_panel_click(a_screen *screen, a_panel *panel, int x, int y, int)
{
    // The corner handle collapses the panel, or opens it again.
    if (x >= panel->w - 10 && x <= panel->w && y >= panel->h - 10 && y <= panel->h) {
        // The panel's height tells its state: above 10 it is open and shrinks to 10, at 10 it goes
        // back to full_h. The handle lies in the lower right corner and is tested before the
        // buttons.
        panel->h = panel->h > 10 ? 10 : panel->full_h;
        set_panel_sizes(screen);
        redraw_screen(screen);
        return;
    }
    for (int i = 0; i < panel->numbuttons; ++i) {
        a_button *button = panel->buttons[i];
        // Hidden buttons let the click through to what is below them.
        if (!button->visible || x < button->x || x > button->x + button->w || y < button->y
            || y > button->y + button->h)
            continue;
        if (button->callback != nullptr)
            button->callback(button);
        // Drawn after the callback, so it shows any state the callback has changed. A button
        // without a callback still uses up the click.
        draw_button(screen, panel, button);
        add_update(screen, panel->x + button->x, panel->y + button->y, button->w, button->h);
        return;
    }
    a_map *overview = screen->overview;
    // The click came relative to the panel, but the overview's place is given in the window, so
    // the panel's corner is added back.
    int wx = panel->x + x, wy = panel->y + y, cx, cy;
    if (panel->kind == PANEL_UNIT && point_in_map(overview, wx, wy)
        && nearest_cell(overview->vp, wx - overview->x, wy - overview->y, &cx, &cy, nullptr,
                        nullptr))
        recenter(screen->map, cx, cy);
}

void select_unit_at(a_screen *screen, int x, int y)
{
    int cx, cy;
    if (!s_nearest_cell(screen, x, y, &cx, &cy))
        return;
    if (!inside_area(cx, cy)) {
        beep();
        return;
    }
    a_map *map = screen->map;
    a_unit *unit = nullptr;
    nearest_unit(dside, map->vp, x - map->x, y - map->y, &unit);
    // Another side's unit counts as empty ground during the game, so clicking on it, or on a cell
    // without a unit, leaves the screen with no current unit.
    if (unit != nullptr && !may_select(unit))
        unit = nullptr;
    set_current_unit(screen, unit);
}

void act_at_cell(a_screen *screen, a_unit *unit, int x, int y)
{
    a_map *map = screen->map;
    int cx, cy;
    if (!s_nearest_cell(screen, x, y, &cx, &cy)) {
        beep();
        return;
    }
    a_unit *other = nullptr;
    nearest_unit(dside, map->vp, x - map->x, y - map->y, &other);
    // The reason is filled in by advance_into_cell and is used only when the move was refused, to
    // tell the player why.
    int reason = 0;
    if (advance_into_cell(dside, unit, cx, cy, other, &reason))
        return;
    char text[BUFSIZE];
    advance_failure_desc(text, sizeof text, unit, reason);
    notify(dside, "%s", text);
    beep();
}

int s_nearest_cell(a_screen *screen, int x, int y, int *cxp, int *cyp)
{
    a_map *map = screen->map;
    // Turns a window position into one relative to the map: with the map at (200, 0), a click at
    // (260, 40) asks for (60, 40). The result is 0 when no cell is there, and callers must then
    // leave the cell alone.
    return nearest_cell(map->vp, x - map->x, y - map->y, cxp, cyp, nullptr, nullptr);
}

void advance_game()
{
    bool networked = my_rid > 0;
    if (networked) {
        // Our own packets go out and the others' come in before the game step, so that the step
        // works on what the copies have already sent.
        flush_outgoing_queue();
        receive_data(0, 32767);
    }
    if (networked && my_rid != master_rid) {
        // In a copy that is not the master, the machine players must not change the game state
        // directly. The checksum taken before and after shows whether they did, and a difference
        // brings a warning but stops nothing.
        int32_t before = game_checksum();
        run_local_ai(1, 20);
        int32_t after = game_checksum();
        if (after != before)
            run_warning("Checksum %d -> %d after run_local_ai", before, after);
    } else {
        run_local_ai(1, 20);
    }
    // A networked master ends the turn of a machine side that keeps it
    // open doing nothing, as the headless program's does.
    end_idle_machine_turns(net_run_game(10));
    // The display side's turn ends by itself while it runs free.
    end_running_free_turn();
    // What the step and the machine players produced is sent now, without waiting for the next
    // pass.
    if (networked) {
        flush_outgoing_queue();
        receive_data(0, 32767);
    }
    // The game cannot go on without its host: it is saved, and this copy
    // ends.
    if (networked && host_has_left())
        exit_pelko();
}

void select_next_units()
{
    if (ui == nullptr)
        return;
    for (a_screen *screen = ui->screens; screen != nullptr; screen = screen->next)
        select_next_unit(screen);
}

void set_current_unit(a_screen *screen, a_unit *unit)
{
    a_unit *old = screen->curunit;
    // select_next_unit may call this on every pass with the same unit, so nothing is drawn for an
    // unchanged choice.
    if (unit == old)
        return;
    if (unit == nullptr || may_be_current(unit)) {
        screen->curunit = unit;
        screen->curunit_id = unit != nullptr ? unit->id : 0;
    }
    if (unit != nullptr) {
        // The map is moved before the cells are drawn, as update_cell draws them where the view
        // now has them.
        put_on_screen(screen->map, unit->x, unit->y);
        screen->scrolled = 1;
    }
    // The old cell is drawn again to take away the mark of the current unit, the new one to show
    // it.
    if (old != nullptr)
        update_cell(screen, old->x, old->y);
    if (unit != nullptr)
        update_cell(screen, unit->x, unit->y);
    update_unit_info(screen);
    update_screen(screen, 1);
}

void reset_main_loop()
{
    pacing_mark = 0;
    sdl_delay = SDL_Delay;
}

// Questions
// ---------

namespace {

// Writes a prompt line to standard output; the texts in it may come from
// the module or the keyboard.
void print_prompt(const char *kind, const char *prompt, const std::string &rest)
{
    printf("%s %s %s\n", kind, console_text(prompt).c_str(), console_text(rest.c_str()).c_str());
    fflush(stdout);
}

void set_answer(a_screen *screen, const char *text)
{
    // A text longer than the field is cut, and a null text gives an empty answer.
    snprintf(screen->answer, sizeof screen->answer, "%s", text != nullptr ? text : "");
}

// Backspace and Delete take back the last character; any other key is
// typed, unless the answer is full.
void edit_answer(a_screen *screen, int ch)
{
    size_t len = strlen(screen->answer);
    if (ch == 8 || ch == 127) {
        if (len > 0)
            screen->answer[len - 1] = '\0';
    } else if (len >= static_cast<size_t>(max_answer_length)) {
        beep();
    } else {
        // The length was below max_answer_length, so the closing zero lands at that index at most,
        // and the field needs max_answer_length + 1 characters. A click arrives as key 0, which
        // writes two zeros at the end and so leaves the text unchanged.
        screen->answer[len] = static_cast<char>(ch);
        screen->answer[len + 1] = '\0';
    }
}

// Read as unsigned, so a code above 127 does not turn negative on platforms where char is signed.
int screen_key(const a_screen *screen) { return static_cast<unsigned char>(screen->key); }

bool ends_line(int ch) { return ch == 13 || ch == 10; }

// The choices of a type question, four to a line, then the line that says
// how to ask again.
void list_type_choices(const std::vector<int16_t> &choices, const std::string &chars,
                       const char *(*name)(int))
{
    std::string line;
    // A full line is sent out when the next group begins, so the last group stays in line for the
    // help text. Five choices give one line of four and one with the fifth and the help.
    for (size_t i = 0; i < chars.size() && i < choices.size(); ++i) {
        if (i % 4 == 0) {
            if (i > 0)
                notify(dside, "%s", line.c_str());
            line = "  ";
        }
        line += chars[i];
        line += ' ';
        const char *type_name = name(choices[i]);
        line += type_name != nullptr ? type_name : "";
        line += ", ";
    }
    line += "? for this help info";
    notify(dside, "%s", line.c_str());
}

// Collects the allowed types of one kind with their display characters,
// which are made on first use (so the table is read through a reference),
// and asks when there is a choice to make.
int ask_type(a_screen *screen, const char *kind, const char *prompt, int count,
             const int32_t *allowed, char *const &type_chars, std::vector<int16_t> &choices,
             std::string &chars, a_modal_handler handler)
{
    init_ui_chars();
    choices.clear();
    chars.clear();
    // A null table allows all types. choices and chars grow together, so a character's position in
    // one is the index of its type in the other.
    for (int t = 0; t < count; ++t) {
        if (allowed != nullptr && allowed[t] == 0)
            continue;
        choices.push_back(static_cast<int16_t>(t));
        chars += type_chars[t];
    }
    int n = static_cast<int>(choices.size());
    // With one type or none no question is put and no handler stored. The caller learns this from
    // the count and must deal with it itself; a single type is then in choices[0].
    if (n > 1) {
        print_prompt(kind, prompt, "[" + chars + "]");
        screen->modal_handler = handler;
    }
    return n;
}

const char *unit_type_name(int u) { return u_type_name(u); }
const char *terrain_type_name(int t) { return t_type_name(t); }

// The type whose character is the key, or -1.
int type_of_key(int ch, const std::vector<int16_t> &choices, const std::string &chars)
{
    // A click has no key and so never picks a type.
    if (ch == 0)
        return -1;
    // When two types share a character, the first one listed is always the one chosen.
    size_t at = chars.find(static_cast<char>(ch));
    return at != std::string::npos && at < choices.size() ? choices[at] : -1;
}

bool contains(const char *text, const char *part)
{
    return text != nullptr && text[0] != '\0' && strstr(text, part) != nullptr;
}

}  // namespace

int ask_unit_type(a_screen *screen, const char *prompt, const int32_t *allowed,
                  a_modal_handler handler)
{
    return ask_type(screen, "ask_unit_type", prompt, numutypes, allowed, unitchars,
                    screen->utype_choices, screen->utype_chars, handler);
}

int grok_unit_type(a_screen *screen, int *typep)
{
    *typep = -1;
    // A type chosen by other means than a key is taken first, and only once: it goes back to -1 so
    // that it does not answer the next question too.
    if (screen->chosen_utype != -1) {
        *typep = screen->chosen_utype;
        screen->chosen_utype = -1;
    } else {
        int ch = screen_key(screen);
        if (ch == 0) {
            notify(dside, "weird");
            return 0;
        }
        // Returning 0 means there is no answer yet. The handler has already been taken off the
        // screen, so the caller must store it again to keep the question open.
        if (ch == '?') {
            list_type_choices(screen->utype_choices, screen->utype_chars, unit_type_name);
            return 0;
        }
        *typep = type_of_key(ch, screen->utype_choices, screen->utype_chars);
        if (*typep < 0) {
            notify(dside, "Must type a unit type char from the list, or <esc>");
            return 0;
        }
    }
    // The list is emptied only after success, since a further try still needs it.
    screen->utype_chars.clear();
    return 1;
}

void cancel_unit_type(a_screen *) {}

int ask_terrain_type(a_screen *screen, const char *prompt, const int32_t *allowed,
                     a_modal_handler handler)
{
    return ask_type(screen, "ask_terrain_type", prompt, numttypes, allowed, terrchars,
                    screen->ttype_choices, screen->ttype_chars, handler);
}

int grok_terrain_type(a_screen *screen, int *typep)
{
    *typep = -1;
    int ch = screen_key(screen);
    if (ch == '?') {
        list_type_choices(screen->ttype_choices, screen->ttype_chars, terrain_type_name);
        return 0;
    }
    *typep = type_of_key(ch, screen->ttype_choices, screen->ttype_chars);
    if (*typep < 0) {
        notify(dside, "Must type a terrain type char or <esc>");
        return 0;
    }
    return 1;
}

void ask_position(a_screen *screen, const char *prompt, a_modal_handler handler)
{
    notify(dside, "%s [click to set]", prompt);
    // The answer is a place, not a text, so anything left from an earlier question is removed.
    screen->answer[0] = '\0';
    screen->modal_handler = handler;
}

int grok_position(a_screen *screen, int *xp, int *yp, a_unit **unitp)
{
    // The place was noted by the event that called the handler. A key works like a click here, as
    // handle_key notes the cell under the pointer.
    if (in_area(screen->key_x, screen->key_y)) {
        *xp = screen->key_x;
        *yp = screen->key_y;
        if (unitp != nullptr)
            *unitp = screen->event_unit;
        return 1;
    }
    *xp = *yp = -1;
    if (unitp != nullptr)
        *unitp = nullptr;
    return 0;
}

void ask_bool(a_screen *screen, const char *prompt, int dflt, a_modal_handler handler)
{
    print_prompt("ask_bool_mode", prompt, std::to_string(dflt));
    screen->answer[0] = '\0';
    screen->bool_default = dflt;
    screen->modal_handler = handler;
}

int grok_bool(a_screen *screen)
{
    // Only the key that contradicts the default changes the result. With a default of 1, "n" or
    // "N" gives 0 while "y", Return or a click gives 1.
    int ch = tolower(screen_key(screen));
    if (screen->bool_default && ch == 'n')
        return 0;
    if (!screen->bool_default && ch == 'y')
        return 1;
    return screen->bool_default;
}

void ask_string(a_screen *screen, const char *prompt, const char *dflt, a_modal_handler handler)
{
    // The default becomes the start of the answer, so Return accepts it and Backspace shortens it.
    set_answer(screen, dflt);
    print_prompt("ask_string", prompt, screen->answer);
    screen->modal_handler = handler;
}

int grok_string(a_screen *screen, char **textp)
{
    int ch = screen_key(screen);
    // Return gives the caller a copy of the answer. Any other key edits the text and returns 0, so
    // the caller has to store its handler again for each character.
    if (ends_line(ch)) {
        *textp = copy_string(screen->answer);
        return 1;
    }
    edit_answer(screen, ch);
    return 0;
}

void ask_side(a_screen *screen, const char *prompt, a_side *dflt, a_modal_handler handler)
{
    set_answer(screen, dflt != nullptr ? side_name(dflt) : "nobody");
    print_prompt("ask_side", prompt, screen->answer);
    screen->modal_handler = handler;
}

int grok_side(a_screen *screen, a_side **sidep)
{
    *sidep = nullptr;
    int ch = screen_key(screen);
    if (ch == '?') {
        notify(dside, "  Type in the name or number of a side,");
        notify(dside, "  or \"nobody\" to answer with no side.");
        return 0;
    }
    // The help key above is tested first, which means that a question mark cannot be part of a
    // typed name.
    if (!ends_line(ch)) {
        edit_answer(screen, ch);
        return 0;
    }
    const char *text = screen->answer;
    // Success with a null side is a valid answer, so callers must look at the side as well as at
    // the result.
    if (text[0] == '\0' || strcmp(text, "nobody") == 0)
        return 1;
    // A text that begins with a digit is taken as a number and not looked up as a name. Only its
    // leading digits count, so "3rd" means side 3.
    if (isdigit(static_cast<unsigned char>(text[0]))) {
        // strtol saturates, and a number past the last side is none.
        long n = strtol(text, nullptr, 10);
        a_side *side = n <= MAXSIDES ? side_n(static_cast<int>(n)) : nullptr;
        if (side == nullptr) {
            beep();
            notify(dside, "\"%s\" is not a valid side number", text);
            return 0;
        }
        *sidep = side;
        return 1;
    }
    // Part of a name is enough, with capitals as written, and the first side in the list that
    // matches is taken: "oma" finds a side whose noun is "Roman".
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (contains(side->name, text) || contains(side->adjective, text)
            || contains(side->plural_noun, text) || contains(side->noun, text)) {
            *sidep = side;
            return 1;
        }
    }
    // The typed text stays in the answer, so the player can correct it if the caller asks again.
    beep();
    notify(dside, "\"%s\" is not recognized as a side name", text);
    return 0;
}
