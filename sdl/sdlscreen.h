// The screen: the window's backing surface, the main and overview maps, the
// stack of panels at the bottom (the unit panel "Bottom" with its build
// buttons and the overview, and the one-line panel "Mouseover"), the queue
// of rectangles through which every change reaches the window, and the
// drawing primitives with the bitmap font.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

struct a_cursor;
struct a_image;
struct a_image_family;
struct a_legend;
struct a_map;
struct a_screen;
struct a_side;
struct a_unit;

constexpr int max_screen_updates = 1000;
constexpr int max_panel_buttons = 100;
// Unforced updates come at most this often.
constexpr Uint32 screen_update_ms = 20;

enum panel_kind { PANEL_LINE = 1, PANEL_PLAIN = 2, PANEL_UNIT = 3 };

struct a_button {
    // The box, relative to the panel.
    int x, y, w, h;
    int visible;
    int filled;
    Uint32 fill_color;
    std::string label;
    a_image_family *imf;
    // The image chosen for the button's size, once looked up.
    SDL_Surface *image_surface;
    // The mouse-over text.
    std::string help;
    void (*callback)(a_button *button);
    int utype;
};

struct a_panel {
    int kind;
    // The rectangle in window pixels; h is 10 while collapsed.
    int x, y, w, h;
    int full_w, full_h;
    // Shown as the mouse-over text over the panel.
    const char *name;
    int numbuttons;
    a_button *buttons[max_panel_buttons];
    a_panel *next, *prev;
    a_screen *screen;
};

// What a build button would build, before the buttons of a page are filled.
struct a_protobutton {
    std::string label;
    std::string help;
    a_image_family *imf;
    void (*callback)(a_button *button);
    int utype;
};

struct a_screen {
    a_map *map;
    a_panel *panels;
    a_map *overview;
    int mousex, mousey;
    int numupdates;
    SDL_Rect updates[max_screen_updates];
    // The backing surface, of window size.
    SDL_Surface *surface;
    a_cursor *cursor;
    int mode;          // 1 survey, 2 move
    int cursor_kind;   // 3 normal, 4 attack
    int autoselect;
    int has_focus;
    int16_t follow_action;
    int16_t scrolled;
    a_unit *curunit;
    int curunit_id;
    void (*modal_handler)(a_screen *screen, int cancelled);
    char key;
    int16_t key_sx, key_sy;
    int16_t key_x, key_y;
    int16_t chosen_utype;
    a_unit *event_unit;
    int16_t prefix;
    int cmd_unit_id;
    int16_t cmd_ttype;
    a_side *cmd_side;
    std::vector<int16_t> utype_choices;
    std::string utype_chars;
    std::vector<int16_t> ttype_choices;
    std::string ttype_chars;
    char answer[257];
    int bool_default;
    int scroll_code[2];
    int scroll_armed[2];
    a_screen *next;
};

constexpr int num_cursor_codes = 26;

// The interface's record, one per program.
struct a_real_ui {
    a_screen *screens;
    a_screen *curscreen;
    int errcount;
    a_image_family **unit_type_images;
    a_image_family **material_type_images;
    a_image_family **terrain_type_images;
    a_image_family **emblem_images;
    int16_t *emblem_loaded;
    a_image **terrain_images[8];
    a_image **terrain_color_images;
    a_image_family *blast_images[6];
    a_legend *legends;
    // The records legends has room for.
    int numlegends;
    a_cursor *cursors[num_cursor_codes];
    SDL_Surface *grid_surfaces[8];
    int grid_surface_failed[8];
    SDL_Surface *boundary_surfaces[8];
    int boundary_surface_failed[8];
    int current_feature;
};

extern a_real_ui *ui;
// The one screen.
extern a_screen *sscreen;
// The prototypes of the build buttons, and the first one shown.
extern std::vector<a_protobutton> protobuttons;
extern int button_offset;
// The mouse-over text last drawn.
extern std::string mouseover_buf;
// SDL's tick count at the last update.
extern Uint32 last_redraw;

// Makes the screen over the window's surface (mscreen): the backing
// surface, the panels, the main map (its view started from the preferences)
// and the overview, then draws everything.
a_screen *open_screen();
a_panel *create_panel(a_screen *screen, int kind, int w, int h, a_panel *prev);
// A zero-filled button with that box, appended to the panel's (at most 100).
a_button *create_button(a_panel *panel, int x, int y, int w, int h);
// Stacks the panels up from the bottom of the backing surface and gives the
// main map what is left, at least 1 by 1.
void set_panel_sizes(a_screen *screen);
void move_panel(a_panel *panel, int x, int y);
// The window got a new size: the window's surface and the backing surface
// are made again and everything redrawn.  When SDL cannot set the new size,
// a run warning, and the old size is set again.
void resize_screen(a_screen *screen, int width, int height);

void redraw_screen(a_screen *screen);
// Queues a rectangle of the window, cut to the window; an empty one is
// dropped.  A full queue is drawn first.
void add_update(a_screen *screen, int x, int y, int w, int h);
// Draws the queued rectangles and empties the queue; unless forced, nothing
// happens within 20 ms of the last update.
void update_screen(a_screen *screen, int force);
// Queues the window area of one cell (wider where unit names are drawn).
void update_cell(a_screen *screen, int x, int y);
// Builds the build buttons for the current unit and queues the unit panel.
void update_unit_info(a_screen *screen);
// Fills the unit panels' buttons with the page of protobuttons that starts
// at button_offset ("Prev" first when it is not the first page, "Next"
// last when the rest does not fit) and queues the panels.
void show_build_buttons(a_screen *screen);
void update_mouseover(a_screen *screen);
// Makes the mouse-over text for the pointer; 1 when it changed.
int screen_oneliner(a_screen *screen);
void draw_panel(a_screen *screen, a_panel *panel);
void draw_button(a_screen *screen, a_panel *panel, a_button *button);

void draw_rect(SDL_Surface *surface, int x, int y, int w, int h, Uint32 color);
void draw_line(SDL_Surface *surface, int x1, int y1, int x2, int y2, Uint32 color);
// One 7 by 15 glyph per character of the font, 7 pixels apart; a character
// outside 32..127 draws nothing and takes its 7 pixels.
void draw_string(SDL_Surface *surface, int x, int y, const char *text);
// Three draws of the game's generator: blue, green, red.
Uint32 random_color(SDL_Surface *surface);
int SDLIntersectRect(const SDL_Rect *a, const SDL_Rect *b, SDL_Rect *result);

// Called with every string draw_string draws, when set (for tests).
extern void (*draw_string_observer)(int x, int y, const char *text);

// What a build button does: the current unit builds the button's type.
void build_from_button(a_button *button);
// What "Stop" does: the current unit's agenda, when it holds a build task,
// is emptied.
void stop_from_button(a_button *button);
// The text line of the cell under a pixel of a map (relative to its origin).
std::string map_oneliner(a_map *map, int sx, int sy);

// No screen, as at process start.
void reset_screen();
