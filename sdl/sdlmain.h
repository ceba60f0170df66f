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
// Redraws the pointer's place at once.
void update_cursor(a_screen *screen);

// Loads "font.bmp" from the first library directory that has one and makes
// its magenta transparent; null when no directory has it.
SDL_Surface *load_small_font();
// Sets the window's mode (resizable unless full screen); null when SDL
// cannot.  A pointer that tests can replace.
extern SDL_Surface *(*set_video_mode)(int width, int height);
