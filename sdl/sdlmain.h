// The SDL front end's program-wide state: the window, the font, the
// software cursor and the one side this program shows.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

struct a_map;
struct a_screen;
struct a_side;

// A software cursor: its 32 by 32 image and the pixel that lies at the
// pointer.
struct a_cursor {
    SDL_Surface *surface;
    int hotx, hoty;
};

// 1 once SDL and the window are open.
extern int using_sdl;
// 1 when "PELKOFULLSCREEN" is set and not empty.
extern int fullscreen;
// The window's size in pixels.
extern int mainw, mainh;
// The window's surface; SDL owns it.
extern SDL_Surface *mscreen;
// The bitmap font: characters 32..127 in 16 columns of 14 by 14 cells.
extern SDL_Surface *small_font;
// The family the generic cursor was loaded from at start-up.
extern std::string default_cursor_name;
extern a_cursor *generic_cursor;
// 1 while the program draws its own pointer.
extern int use_cursors;
// The side this program shows, null until init_ui chooses it.
extern a_side *dside;

// SDL's tick count, through a pointer that tests can step.
extern Uint32 (*sdl_ticks)();

// Start-up
// --------

// The program's start, in order: the engine's data and the command line;
// SDL, the window and the font; joining another copy's game, or loading
// (and hosting, when asked) this one's; the launch; and the game's
// instructions on standard output.  Returns at the game's first pass, for
// the main loop.  A failed join ends the program with status 1, a game
// without a display with status 0.
void sdl_start_up(int argc, char *argv[]);
// The last steps of the start: the game made ready and synthesised, the
// legends placed, the displays opened (ending the program with status 0
// when no side has one) and the screen made, the display side's display
// activated, the signal handlers installed, the instructions sent and,
// unless this copy is a networked client, one pass run.  Answers 1.
int launch_game();
// Ends the program: tells the other copies when more than one takes part
// and the game did not end by agreement, closes the displays, shows the
// system pointer, shuts SDL down and exits with status 0.
[[noreturn]] void exit_pelko();

// Display functions
// -----------------
//
// The engine's display functions (core/frontend.h) show only the display
// side's changes: queued rectangles of the screen, a scroll of the main
// map, or lines on the standard streams.

// Gives back the legend array, which place_legends makes again.
void drop_legends();
// Forgets what the display functions keep: the legends, the announced
// process, and whether the end of the game was shown.
void reset_display_functions();

// Opens SDL and the window, the font and the cursor.  SDL's own signal
// handlers stay off.  An init error when SDL cannot start, when it could
// only start on a driver without a screen that nobody asked for, when the
// window cannot be made or no library directory has "font.bmp".
void initial_ui_init();

// The character a key gives: a letter with Ctrl held gives 1..26; a key
// SDL gives no text for gives its own character (Return 13, Escape 27,
// Backspace 8, Tab 9, Delete 127, printable keys their ASCII character,
// letters upper case with Shift); otherwise the key's text masked to 7 bits.
int key_character(const SDL_keysym &key);

// The keyboard's state, through a pointer that tests can replace: SDL
// updates it from real keys only, not from events pushed into its queue.
extern Uint8 *(*sdl_key_state)(int *numkeys);

// Cursor codes: the modes, the kinds and the edge-scrolling directions.
enum {
    CURSOR_SURVEY = 1,
    CURSOR_MOVE = 2,
    CURSOR_NORMAL = 3,
    CURSOR_ATTACK = 4,
    CURSOR_NO_SCROLL = 7,
    CURSOR_SCROLL_UP = 8,
    CURSOR_SCROLL_RIGHT = 9,
    CURSOR_SCROLL_DOWN = 10,
    CURSOR_SCROLL_LEFT = 11,
};
// Edge scrolling: the band along a map's edges, the wait before the map
// moves, and its step.
constexpr int autoscroll_width = 16;
constexpr int autoscroll_delay = 800;
constexpr int autoscroll_step = 8;

// 1 when the window pixel lies on the map (both edges included).
int point_in_map(a_map *map, int x, int y);
// Scrolls the main map by (dx, dy) pixels a step while the key is held:
// until a key-up is waiting, the key state shows the key up, the window
// loses its focus, or a step no longer moves the map.
void scroll_while_key_held(a_screen *screen, SDLKey key, int dx, int dy);
// The window gained or lost the mouse focus.  Only with a cursor of its own
// does the program hide the system pointer.
void focus_changed(a_screen *screen, int gain);
// Edge scrolling for the pointer at a window pixel: after 800 ms in the
// band along a map's edge, the map moves 8 pixels on every call.
void autoscroll(a_screen *screen, int x, int y);
// The software cursor for the mode, the kind and the edge scrolling.
void set_tool_cursor(a_screen *screen);
// Puts the pointer at (x, y) in the window: its old and new places are
// queued to be drawn again.
void move_pointer(a_screen *screen, int x, int y);
// Redraws the pointer's place at once.
void update_cursor(a_screen *screen);

// Loads "font.bmp" from the first library directory that has one and makes
// its magenta transparent; null when no directory has it.
SDL_Surface *load_small_font();
// Sets the window's mode (resizable unless full screen); null when SDL
// cannot.  A pointer that tests can replace.
extern SDL_Surface *(*set_video_mode)(int width, int height);

// The main loop
// -------------
//
// Each pass handles every waiting SDL event, then advances the game by one
// bounded step, lets the edge scrolling follow the resting pointer and
// chooses the unit to command next.

struct a_panel;
struct a_unit;

// The keypad scrolls the main map by this many pixels a step.
constexpr int keypad_scroll_step = 4;
// A pass that ends exactly this many ticks after the pacing mark goes on at
// once; any other ends with a 1 ms sleep.
constexpr Uint32 loop_pacing_ms = 40;

// SDL's sleep, through a pointer that tests can replace.
extern void (*sdl_delay)(Uint32 ms);

// Never returns; the quit command ends the program.
void ui_mainloop();
// One pass of the loop.
void ui_mainloop_pass();
// One SDL event; nothing while no screen exists.  A request to close the
// window is ignored.
void handle_event(const SDL_Event &event);
// The keypad's scrolling, recentring, view-angle and zoom keys; 1 when the
// key was one of them.
int handle_keypad_key(SDLKey sym);
// One typed character: the answer to a pending question (Escape cancels
// it), a digit of the count before a command, or a command.
void handle_key(int ch);
// The pointer moved to a window pixel: the attack cursor over a unit the
// current unit could attack, and edge scrolling.
void handle_mouse_motion(a_screen *screen, int x, int y);
// A click at a window pixel: a panel's, a pending question's answer, or
// by the mode a unit chosen or ordered.  The wheel's steps (buttons 4 and
// 5) do nothing.
void handle_mouse_click(a_screen *screen, int x, int y, int button);
// A click at a pixel of the panel (relative to it): the collapse handle in
// its corner, a button, or the overview map.
void handle_panel_click(a_screen *screen, a_panel *panel, int x, int y, int button);
// Makes the unit under the pixel current (any unit once the game is over).
void select_unit_at(a_screen *screen, int x, int y);
// Orders the unit to the cell under the pixel; a refusal is told and beeps.
void act_at_cell(a_screen *screen, a_unit *unit, int x, int y);
// The cell under a window pixel of the main map; 1 when it is in the area.
int s_nearest_cell(a_screen *screen, int x, int y, int *cxp, int *cyp);
// One step of the game: the network's packets, the machine players of this
// copy, and one run pass of at most 10 actions on the master, after which a
// networked master ends the turns of machine sides idle for long.
void advance_game();
// Chooses the current unit of every screen for this pass.
void select_next_units();
// Makes the unit current on the screen and brings it into view.
void set_current_unit(a_screen *screen, a_unit *unit);
// The loop's pacing mark and sleep as at process start.
void reset_main_loop();

// Questions
// ---------
//
// A command that needs more than its key asks a question and returns; the
// main loop hands the next key or click to the answer handler it installed,
// with cancelled 1 for escape.  A handler calls the matching grok function
// and installs itself again while the answer is not complete.

using a_modal_handler = void (*)(a_screen *screen, int cancelled);

// The longest typed answer; keys typed past it are ignored with a beep.
constexpr int max_answer_length = 256;

// Collects the unit types whose entry of allowed is non-zero (every type
// when allowed is null), in type order, with their characters.  With more
// than one, prints "ask_unit_type <prompt> [<chars>]" and installs the
// handler; with 0 or 1 nothing is asked.  Answers the number collected.
int ask_unit_type(a_screen *screen, const char *prompt, const int32_t *allowed,
                  a_modal_handler handler);
// The type picked by a click on a type, else the type of the key; '?'
// lists the choices.  1 when answered (*typep the type), else 0.
int grok_unit_type(a_screen *screen, int *typep);
void cancel_unit_type(a_screen *screen);
int ask_terrain_type(a_screen *screen, const char *prompt, const int32_t *allowed,
                     a_modal_handler handler);
int grok_terrain_type(a_screen *screen, int *typep);
// Tells the display side the prompt with "[click to set]".
void ask_position(a_screen *screen, const char *prompt, a_modal_handler handler);
// The cell under the pointer at the last key or click when it lies in the
// area (1), with the unit there when unitp is given; else -1, -1 and null
// (0).
int grok_position(a_screen *screen, int *xp, int *yp, a_unit **unitp);
void ask_bool(a_screen *screen, const char *prompt, int dflt, a_modal_handler handler);
// 'y' or 'n' (either case) against the default; any other key is the
// default.
int grok_bool(a_screen *screen);
// The answer starts as the default text (cut to the longest answer).
void ask_string(a_screen *screen, const char *prompt, const char *dflt,
                a_modal_handler handler);
// Return or newline ends the line: 1 and a copy of the text (the caller
// frees it).  Backspace and Delete take back a character; other keys are
// typed.
int grok_string(a_screen *screen, char **textp);
// The answer starts as the side's name, or "nobody".
void ask_side(a_screen *screen, const char *prompt, a_side *dflt, a_modal_handler handler);
// At the end of the line: nothing or "nobody" is no side, a number is that
// side, any other text a part of a side's name, adjective, plural noun or
// noun.  1 when answered (*sidep the side or null).
int grok_side(a_screen *screen, a_side **sidep);

