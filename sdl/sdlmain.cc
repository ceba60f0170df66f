// The SDL front end's program-wide state, the display side and the font.
#include "sdl/sdlmain.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/util.h"
#include "net/net.h"
#include "sdl/sdlimf.h"
#include "sdl/sdlinit.h"
#include "sdl/sdlscreen.h"
#include "setup/init.h"
#include "ui/prefs.h"
#include "world/side.h"

int using_sdl = 0;
int fullscreen = 0;
int mainw = 800, mainh = 600;
SDL_Surface *mscreen = nullptr;
SDL_Surface *small_font = nullptr;
a_cursor *generic_cursor = nullptr;
int use_cursors = 0;
a_side *dside = nullptr;
Uint32 (*sdl_ticks)() = SDL_GetTicks;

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

void reset_frontend()
{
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
