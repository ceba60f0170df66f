// The SDL front end's program-wide state: the window, the font, the
// software cursor and the one side this program shows.
#pragma once

#include <SDL.h>

#include <cstdint>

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
extern a_cursor *generic_cursor;
// 1 while the program draws its own pointer.
extern int use_cursors;
// The side this program shows, null until init_ui chooses it.
extern a_side *dside;

// SDL's tick count, through a pointer that tests can step.
extern Uint32 (*sdl_ticks)();

// Loads "font.bmp" from the first library directory that has one and makes
// its magenta transparent; null when no directory has it.
SDL_Surface *load_small_font();
// Sets the window's mode (resizable unless full screen); null when SDL
// cannot.  A pointer that tests can replace.
extern SDL_Surface *(*set_video_mode)(int width, int height);
