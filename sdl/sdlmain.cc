// The SDL front end's program-wide state, the display side and the font.
#include "sdl/sdlmain.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/timestuff.h"
#include "core/util.h"
#include "net/net.h"
#include "sdl/sdlcmd.h"
#include "sdl/sdlimf.h"
#include "sdl/sdlinit.h"
#include "sdl/sdlmap.h"
#include "sdl/sdlscreen.h"
#include "setup/init.h"
#include "text/nlang.h"
#include "ui/prefs.h"
#include "world/side.h"
#include "world/world.h"

int using_sdl = 0;
int fullscreen = 0;
int mainw = 800, mainh = 600;
SDL_Surface *mscreen = nullptr;
SDL_Surface *small_font = nullptr;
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
    generic_cursor = get_cursor(g_generic_cursor(), 0, 0);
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

// Questions
// ---------

std::string console_text(const char *text)
{
    std::string out = text != nullptr ? text : "";
    for (char &ch : out) {
        unsigned char c = static_cast<unsigned char>(ch);
        if ((c < 32 && c != '\n' && c != '\t') || c == 127)
            ch = '?';
    }
    return out;
}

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
        screen->answer[len] = static_cast<char>(ch);
        screen->answer[len + 1] = '\0';
    }
}

int screen_key(const a_screen *screen) { return static_cast<unsigned char>(screen->key); }

bool ends_line(int ch) { return ch == 13 || ch == 10; }

// The choices of a type question, four to a line, then the line that says
// how to ask again.
void list_type_choices(const std::vector<int16_t> &choices, const std::string &chars,
                       const char *(*name)(int))
{
    std::string line;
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

// Collects the allowed types of one kind with their characters.
int collect_type_choices(int count, const int32_t *allowed, char (*type_char)(int),
                         std::vector<int16_t> &choices, std::string &chars)
{
    choices.clear();
    chars.clear();
    for (int t = 0; t < count; ++t) {
        if (allowed != nullptr && allowed[t] == 0)
            continue;
        choices.push_back(static_cast<int16_t>(t));
        chars += type_char(t);
    }
    return static_cast<int>(choices.size());
}

const char *unit_type_name(int u) { return u_type_name(u); }
const char *terrain_type_name(int t) { return t_type_name(t); }

// The type whose character is the key, or -1.
int type_of_key(int ch, const std::vector<int16_t> &choices, const std::string &chars)
{
    if (ch == 0)
        return -1;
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
    int n = collect_type_choices(numutypes, allowed, unit_type_char, screen->utype_choices,
                                 screen->utype_chars);
    if (n > 1) {
        print_prompt("ask_unit_type", prompt, "[" + screen->utype_chars + "]");
        screen->modal_handler = handler;
    }
    return n;
}

int grok_unit_type(a_screen *screen, int *typep)
{
    *typep = -1;
    if (screen->chosen_utype != -1) {
        *typep = screen->chosen_utype;
        screen->chosen_utype = -1;
    } else {
        int ch = screen_key(screen);
        if (ch == 0) {
            notify(dside, "weird");
            return 0;
        }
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
    screen->utype_chars.clear();
    return 1;
}

void cancel_unit_type(a_screen *) {}

int ask_terrain_type(a_screen *screen, const char *prompt, const int32_t *allowed,
                     a_modal_handler handler)
{
    int n = collect_type_choices(numttypes, allowed, terrain_type_char, screen->ttype_choices,
                                 screen->ttype_chars);
    if (n > 1) {
        print_prompt("ask_terrain_type", prompt, "[" + screen->ttype_chars + "]");
        screen->modal_handler = handler;
    }
    return n;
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
    screen->answer[0] = '\0';
    screen->modal_handler = handler;
}

int grok_position(a_screen *screen, int *xp, int *yp, a_unit **unitp)
{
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
    int ch = tolower(screen_key(screen));
    if (screen->bool_default && ch == 'n')
        return 0;
    if (!screen->bool_default && ch == 'y')
        return 1;
    return screen->bool_default;
}

void ask_string(a_screen *screen, const char *prompt, const char *dflt, a_modal_handler handler)
{
    set_answer(screen, dflt);
    print_prompt("ask_string", prompt, screen->answer);
    screen->modal_handler = handler;
}

int grok_string(a_screen *screen, char **textp)
{
    int ch = screen_key(screen);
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
    if (!ends_line(ch)) {
        edit_answer(screen, ch);
        return 0;
    }
    const char *text = screen->answer;
    if (text[0] == '\0' || strcmp(text, "nobody") == 0)
        return 1;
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
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (contains(side->name, text) || contains(side->adjective, text)
            || contains(side->plural_noun, text) || contains(side->noun, text)) {
            *sidep = side;
            return 1;
        }
    }
    beep();
    notify(dside, "\"%s\" is not recognized as a side name", text);
    return 0;
}
