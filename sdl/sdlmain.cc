// The SDL front end's program-wide state, the display side and the font.
#include "sdl/sdlmain.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/timestuff.h"
#include "core/util.h"
#include "net/net.h"
#include "sdl/sdlcmd.h"
#include "sdl/sdlimf.h"
#include "sdl/sdlinit.h"
#include "sdl/sdlmap.h"
#include "sdl/sdlscreen.h"
#include "setup/init.h"
#include "ui/prefs.h"
#include "world/side.h"

int using_sdl = 0;
int fullscreen = 0;
int mainw = 800, mainh = 600;
SDL_Surface *mscreen = nullptr;
SDL_Surface *small_font = nullptr;
std::string default_cursor_name;
a_cursor *generic_cursor = nullptr;
int use_cursors = 0;
a_side *dside = nullptr;
Uint32 (*sdl_ticks)() = SDL_GetTicks;
Uint8 *(*sdl_key_state)(int *) = SDL_GetKeyState;

int use_stdio = 0;
int error_popped_up = 0;
int suppress_update_cell_display = 0;
a_image_family *(*imf_interp_hook)(a_image_family *, a_image *, int) = nullptr;
void (*imf_describe_hook)(a_side *, a_image *) = nullptr;
void (*imf_load_hook)(a_image_family *) = nullptr;
void (*update_assignment_callback)(int) = nullptr;
void (*update_variant_callback)(int) = nullptr;

namespace {

// The display records given to sides; their addresses stay put.
std::deque<a_ui> displays;

}  // namespace

int active_display(a_side *side)
{
    return side != nullptr && side->ui != nullptr && side->ui->active ? 1 : 0;
}

void init_ui(a_side *side)
{
    if (side == nullptr || dside != nullptr)
        return;
    if (side->player == nullptr || side->player->display_name == nullptr
        || side->player->display_name[0] == '\0') {
        side->ui = nullptr;
        return;
    }
    displays.push_back(a_ui{0});
    side->ui = &displays.back();
    dside = side;
    get_preferences();
}

a_player *add_default_player()
{
    a_player *player = add_player();
    const char *user = getenv("USER");
    const char *config = getenv("VIZIZURUZID");
    player->name = user != nullptr ? copy_game_text(user) : nullptr;
    player->config_name = config != nullptr ? copy_game_text(config) : nullptr;
    player->display_name = copy_game_text("WinSDL");
    return player;
}

void make_default_player_spec()
{
    free(default_player_spec);
    default_player_spec = copy_string("WinSDL");
}

// The SDL surfaces are made when an image is drawn; nothing to do here.
void make_generic_image_data(a_image_family *) {}

SDL_Surface *load_small_font()
{
    SDL_Surface *font = nullptr;
    for (a_library_path *lib = pelko_libs; lib != nullptr && font == nullptr; lib = lib->next) {
        std::string path = make_pathname(lib->path, "font.bmp", "");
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
    Uint32 flags = SDL_HWSURFACE | SDL_DOUBLEBUF | (fullscreen ? SDL_FULLSCREEN : SDL_RESIZABLE);
    return SDL_SetVideoMode(width, height, 32, flags);
}

}  // namespace

SDL_Surface *(*set_video_mode)(int, int) = sdl_video_mode;

namespace {

void no_update(int) {}

// 1 when SDL settled on a driver without a screen that the environment did
// not name: with no display SDL 2 starts anyway, on its "offscreen" driver.
bool driver_without_screen()
{
    char name[64] = "";
    if (SDL_VideoDriverName(name, sizeof name) == nullptr)
        return false;
    if (strcmp(name, "offscreen") != 0 && strcmp(name, "dummy") != 0)
        return false;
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
    if (SDL_Init(SDL_INIT_VIDEO) < 0 || driver_without_screen())
        init_error("could not open SDL display");
    const char *full = getenv("PELKOFULLSCREEN");
    fullscreen = full != nullptr && full[0] != '\0' ? 1 : 0;
    if (fullscreen) {
        // "Any size" or none keeps the default window size.
        SDL_Rect **modes = SDL_ListModes(nullptr, SDL_HWSURFACE | SDL_DOUBLEBUF | SDL_FULLSCREEN);
        if (modes != nullptr && modes != reinterpret_cast<SDL_Rect **>(-1)
            && modes[0] != nullptr) {
            mainw = modes[0]->w;
            mainh = modes[0]->h;
        }
    }
    mscreen = set_video_mode(mainw, mainh);
    if (mscreen == nullptr)
        init_error("could not set SDL video mode %dx%d", mainw, mainh);
    imf_interp_hook = sdl_interp_imf;
    default_cursor_name = g_generic_cursor() != nullptr ? g_generic_cursor() : "";
    generic_cursor = get_cursor(default_cursor_name.c_str(), 0, 0);
    if (generic_cursor != nullptr) {
        SDL_ShowCursor(0);
        use_cursors = 1;
    }
    small_font = load_small_font();
    if (small_font == nullptr)
        init_error("could not open SDL small_font");
    SDL_EnableKeyRepeat(500, 30);
    SDL_EnableUNICODE(1);
    update_variant_callback = no_update;
    update_assignment_callback = no_update;
    if (ui == nullptr)
        ui = new a_real_ui{};
}

int key_character(const SDL_keysym &key)
{
    bool letter = key.sym >= SDLK_a && key.sym <= SDLK_z;
    if (letter && (key.mod & KMOD_CTRL))
        return key.sym - SDLK_a + 1;
    if (key.unicode != 0)
        return key.unicode & 0x7F;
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
    if (key.sym < 32 || key.sym > 126)
        return 0;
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
    return x >= map->x && x <= map->x + map->vp->pixel_width && y >= map->y
                   && y <= map->y + map->vp->pixel_height
               ? 1
               : 0;
}

namespace {

// A key-up, or the loss of the focus, waiting in SDL's queue.
bool key_released_or_focus_lost()
{
    SDL_Event events[16];
    if (SDL_PeepEvents(events, 1, SDL_PEEKEVENT, SDL_EVENTMASK(SDL_KEYUP)) > 0)
        return true;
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
    while (!key_released_or_focus_lost() && screen->has_focus) {
        int numkeys = 0;
        Uint8 *keys = sdl_key_state(&numkeys);
        if (keys == nullptr || key < 0 || key >= numkeys || !keys[key])
            break;
        int sx = vp->scroll_x, sy = vp->scroll_y;
        set_view_position(vp, sx + dx, sy + dy);
        if (vp->scroll_x == sx && vp->scroll_y == sy)
            break;
        focus_on_center(vp);
        redraw_screen(screen);
        SDL_Delay(1);
        SDL_PumpEvents();
    }
}

void focus_changed(a_screen *screen, int gain)
{
    screen->has_focus = gain;
    use_cursors = gain && generic_cursor != nullptr ? 1 : 0;
    if (gain) {
        if (use_cursors)
            SDL_ShowCursor(0);
        SDL_GetMouseState(&screen->mousex, &screen->mousey);
        screen->cursor_kind = CURSOR_NORMAL;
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
    if (x > 0 && x < autoscroll_width && vp->scroll_x > vp->scroll_x_min) {
        code = CURSOR_SCROLL_LEFT;
        dx = -1;
    } else if (x > vp->pixel_width - autoscroll_width && vp->scroll_x < vp->scroll_x_max) {
        code = CURSOR_SCROLL_RIGHT;
        dx = 1;
    }
    if (y > 0 && y < autoscroll_width && vp->scroll_y > vp->scroll_y_min) {
        code = CURSOR_SCROLL_UP;
        dy = -1;
    } else if (y > vp->pixel_height - autoscroll_width && vp->scroll_y < vp->scroll_y_max) {
        code = CURSOR_SCROLL_DOWN;
        dy = 1;
    }
    screen->scroll_code[which] = code;
    if (dx != 0 || dy != 0) {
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
    if (screen->scroll_code[which] != old_code)
        set_tool_cursor(screen);
}

void set_tool_cursor(a_screen *screen)
{
    if (!use_cursors || ui == nullptr)
        return;
    auto entry = [](int code) {
        a_cursor *cursor = code >= 0 && code < num_cursor_codes ? ui->cursors[code] : nullptr;
        return cursor != nullptr ? cursor : generic_cursor;
    };
    a_cursor *cursor = entry(screen->mode);
    if (screen->cursor_kind != CURSOR_NORMAL)
        cursor = entry(screen->cursor_kind);
    if (screen->scroll_code[0] != CURSOR_NO_SCROLL)
        cursor = entry(screen->scroll_code[0]);
    if (screen->scroll_code[1] != CURSOR_NO_SCROLL)
        cursor = entry(screen->scroll_code[1]);
    screen->cursor = cursor;
}

void update_cursor(a_screen *screen)
{
    if (a_cursor *cursor = screen->cursor; cursor != nullptr && cursor->surface != nullptr)
        add_update(screen, screen->mousex - cursor->hotx, screen->mousey - cursor->hoty,
                   cursor->surface->w, cursor->surface->h);
    update_screen(screen, 1);
}

void reset_frontend()
{
    reset_sdl_commands();
    reset_screen();
    reset_display();
    std::deque<a_ui>().swap(displays);
    dside = nullptr;
    if (small_font != nullptr)
        SDL_FreeSurface(small_font);
    small_font = nullptr;
    // SDL owns the window's surface.
    mscreen = nullptr;
    if (using_sdl)
        SDL_Quit();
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
