// The screen, its panels and buttons, the queue of rectangles, and the
// drawing primitives.
#include "sdl/sdlscreen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/types.h"
#include "core/util.h"
#include "net/net.h"
#include "plans/plan.h"
#include "plans/task.h"
#include "rules/supply.h"
#include "sdl/sdlcmd.h"
#include "sdl/sdlmain.h"
#include "sdl/sdlmap.h"
#include "ui/imf.h"
#include "ui/prefs.h"
#include "text/nlang.h"
#include "ui/ui.h"
#include "world/unit.h"
#include "world/world.h"

// Null until the first open_screen, which makes it; reset_screen deletes it and puts the null
// back.
a_real_ui *ui = nullptr;
// The paging and build callbacks get just a button, so they reach the screen and its current unit
// through this pointer.
a_screen *sscreen = nullptr;
// What the current unit can build, plus a closing "Stop". fill_build_buttons copies one page of
// this list into the real buttons of the panel.
std::vector<a_protobutton> protobuttons;
// Index in protobuttons of the first entry on the page being shown; 0 is the first page.
int button_offset = 0;
// The text last worked out by screen_oneliner. It compares new text with this to tell whether the
// line panel needs redrawing.
std::string mouseover_buf;
// Tick count at the end of the last drawing, against which update_screen measures its pause.
Uint32 last_redraw = 0;
// When set, it gets each non-null text given to draw_string with its position, even with no font
// loaded.
void (*draw_string_observer)(int, int, const char *) = nullptr;

namespace {

// The display's own generator, for the colours of frames: a redraw, which
// may come in the middle of a pass, never draws from the game's
// generator, so that what the window shows cannot change what happens
// (nor put a networked window's copy out of step).
uint32_t color_state = 1;

// Gives a number from 0 to n - 1, so n must be positive. The result comes from the upper 16 bits
// because the low bits of such a generator repeat after short cycles; the state wraps at 32 bits
// by design.
int color_draw(int n)
{
    color_state = color_state * 1103515245u + 12345u;
    return static_cast<int>((color_state >> 16) % static_cast<uint32_t>(n));
}

// Panel sizes and places.
constexpr int bottom_panel_height = 130;
constexpr int mouseover_panel_height = 20;
// A panel this high or lower shows only its corner square; see draw_panel.
constexpr int collapsed_height = 10;
constexpr int build_button_size = 48;
// Ten buttons in all. The steps of 9 and 8 in previous_page and next_page rest on this number and
// must change with it.
constexpr int build_button_columns = 5, build_button_rows = 2;
constexpr int overview_box_w = 200, overview_box_h = 110;
// The first is measured from the panel's right edge to the box's left edge, so a box 200 wide
// leaves 16 pixels free to its right.
constexpr int overview_box_right = 216, overview_box_top = 10;
// The glyphs of the font.
constexpr int font_cell = 14, glyph_w = 7, glyph_h = 15, font_columns = 16;

Uint32 rgb(SDL_Surface *surface, int r, int g, int b)
{
    return SDL_MapRGB(surface->format, static_cast<Uint8>(r), static_cast<Uint8>(g),
                      static_cast<Uint8>(b));
}

// SDL_Rect holds 16-bit fields, so the values are clamped before the casts. A width of -5 becomes
// 0 and paints nothing; a bare cast would turn it into 65531 and paint to the surface's edge.
void fill(SDL_Surface *surface, int x, int y, int w, int h, Uint32 color)
{
    SDL_Rect r;
    r.x = static_cast<Sint16>(std::clamp(x, -32768, 32767));
    r.y = static_cast<Sint16>(std::clamp(y, -32768, 32767));
    r.w = static_cast<Uint16>(std::clamp(w, 0, 65535));
    r.h = static_cast<Uint16>(std::clamp(h, 0, 65535));
    SDL_FillRect(surface, &r, color);
}

// Has no alpha mask. The result may be null and belongs to the caller, who frees it with
// SDL_FreeSurface.
SDL_Surface *make_backing_surface(int w, int h)
{
    return SDL_CreateRGBSurface(SDL_HWSURFACE, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
}

// The viewport's settings into a scratch viewport that keeps its own arrays.
void copy_view(a_vp *to, const a_vp *from)
{
    // The struct assignment below copies pointers too. Without saving these, both viewports would
    // share one set of arrays and the scratch viewport's own would be lost.
    int16_t *terrain_flags = to->terrain_flags, *material_flags = to->material_flags,
            *contour_cache = to->contour_cache;
    *to = *from;
    to->terrain_flags = terrain_flags;
    to->material_flags = material_flags;
    to->contour_cache = contour_cache;
}

// The unit panel's text: rows 16 pixels apart, a second column 200 pixels
// to the right.
constexpr int info_margin = 5, info_column = 200, info_row = 16;
constexpr size_t info_size = 500;
// The supply flow and connectedness are kept in these units of a percent.
constexpr int flow_per_percent = 163, connectedness_per_percent = 254;

// One of the status texts of the unit, with its label.
template <typename Writer>
std::string status_text(Writer writer, a_unit *unit)
{
    char buf[info_size];
    writer(buf, sizeof buf, unit, 1);
    return buf;
}

// The unit's handle, hit points, action points and more, then what is with
// it, its plan and tasks, and its supplies, for the screen's current unit.
void draw_unit_info(a_screen *screen, a_panel *panel)
{
    // The unit may be gone since it was chosen, and everything below reads through its pointer.
    if (!current_unit_still_valid(screen))
        return;
    a_unit *unit = screen->curunit;
    SDL_Surface *surface = screen->surface;
    int x0 = panel->x + info_margin, x1 = x0 + info_column, y0 = panel->y + info_margin;
    char buf[info_size];
    // Row 0 starts 5 pixels below the panel's top and row 4 at 5 + 4 * 16 = 69, so five rows fit
    // in the panel's 130 pixels.
    auto row = [&](int r, int x, const std::string &text) {
        draw_string(surface, x, y0 + r * info_row, text.c_str());
    };

    // Copied first so that capitalize works on this buffer and not on the text that unit_handle
    // returned.
    snprintf(buf, sizeof buf, "%s", unit_handle(dside, unit));
    row(0, x0, capitalize(buf));
    std::string status;
    if (u_advanced(unit->type))
        status += status_text(size_desc, unit) + "   ";
    status += status_text(hp_desc, unit) + "   ";
    status += status_text(acp_desc, unit);
    status += status_text(cxp_desc, unit);
    status += status_text(morale_desc, unit);
    status += status_text(point_value_desc, unit);
    if (supply_system_in_use()) {
        // Whole-number division drops the fraction: a flow of 8150 shows as 50%, and 8149 as 49%.
        snprintf(buf, sizeof buf, "   Supply in flow=%d%% connectedness=%d%%",
                 unit->supply_flow / flow_per_percent,
                 unit->supply_connectedness / connectedness_per_percent);
        status += buf;
    }
    row(0, x1, status);

    location_desc(buf, sizeof buf, dside, unit, unit->type, unit->x, unit->y);
    row(1, x0, buf);
    others_here_desc(buf, sizeof buf, unit);
    row(1, x1, buf);
    occupants_desc(buf, sizeof buf, unit);
    row(2, x0, buf);
    supply_desc(buf, sizeof buf, unit, 0);
    row(2, x1, buf);
    plan_desc(buf, sizeof buf, unit);
    row(3, x0, buf);
    supply_desc(buf, sizeof buf, unit, 1);
    row(3, x1, buf);

    std::string tasks;
    // A unit without a plan, or with a plan but no tasks, leaves this text empty. At most the
    // first two tasks are shown, however long the list is.
    a_task *task = unit->plan != nullptr ? unit->plan->tasks : nullptr;
    if (task != nullptr) {
        task_desc(buf, sizeof buf, dside, unit, task);
        tasks = buf;
        if (task->next != nullptr) {
            task_desc(buf, sizeof buf, dside, unit, task->next);
            tasks += std::string("; then ") + buf;
        }
    }
    row(4, x0, tasks);
    // The last place in the second column is shared: when supply_desc returns 0 for its third
    // part, the tooling text overwrites the buffer instead.
    if (!supply_desc(buf, sizeof buf, unit, 2))
        tooling_desc(buf, sizeof buf, unit);
    row(4, x1, buf);
}

// Unlike the main map, the overview is not cut to the rectangle being redrawn. Its viewport is
// copied whole, since draw_map walks the scratch one. The black fill comes first because the
// overview may be smaller than the box.
void draw_overview_box(a_screen *screen, a_panel *panel)
{
    SDL_Surface *surface = screen->surface;
    int x = panel->x + panel->w - overview_box_right, y = panel->y + overview_box_top;
    fill(surface, x, y, overview_box_w, overview_box_h, rgb(surface, 0, 0, 0));
    draw_rect(surface, x, y, overview_box_w, overview_box_h, random_color(surface));
    if (a_map *overview = screen->overview) {
        copy_view(overview->scratch_vp, overview->vp);
        draw_map(overview);
    }
}

// Pages of the build buttons start at prototypes 0, 9, 17, 25 ...
void previous_page(a_button *)
{
    // Undoes next_page: 25 goes to 17, 17 to 9, and 9 to 0. The first page holds nine entries
    // beside "Next", while a middle page gives up two buttons to "Prev" and "Next" and holds
    // eight.
    button_offset = button_offset <= 9 ? 0 : button_offset - 8;
    show_build_buttons(sscreen);
    update_screen(sscreen, 1);
}

void next_page(a_button *)
{
    // Goes from 0 to 9, then 17, then 25. No end is checked here, because fill_build_buttons goes
    // back to the first page when the offset has passed the list.
    button_offset += button_offset == 0 ? 9 : 8;
    show_build_buttons(sscreen);
    // Forced, so the new page shows at once and does not wait out the redraw pause.
    update_screen(sscreen, 1);
}

// The button may have stood for a unit type on the page before. Its picture and help must go,
// because draw_button prefers a picture to the label and screen_oneliner prefers help to the
// label.
void set_paging_button(a_button *button, const char *label, void (*callback)(a_button *),
                       Uint32 color)
{
    button->visible = 1;
    button->filled = 1;
    button->fill_color = color;
    button->label = label;
    button->imf = nullptr;
    button->image_surface = nullptr;
    button->help.clear();
    button->callback = callback;
    button->utype = -1;
}

// Rebuilds the list from nothing for the screen's current unit, and leaves it empty when there is
// none. The panel's buttons do not change until fill_build_buttons copies from it.
void make_protobuttons(a_screen *screen)
{
    protobuttons.clear();
    a_unit *unit = screen->curunit;
    if (unit == nullptr)
        return;
    for (int u = 0; u < numutypes; ++u) {
        if (!unit_can_build_type(unit, u))
            continue;
        a_protobutton proto;
        proto.label = shortest_unique_name(u);
        proto.help = std::string("Build ") + u_type_name(u);
        // The images may not be loaded; a button without an image family is drawn with its label.
        proto.imf = ui != nullptr && ui->unit_type_images != nullptr ? ui->unit_type_images[u]
                                                                      : nullptr;
        proto.callback = build_from_button;
        proto.utype = u;
        protobuttons.push_back(std::move(proto));
    }
    // "Stop" goes last, and only when the unit can build something. Its empty help makes the
    // mouseover line fall back to the label.
    if (!protobuttons.empty())
        protobuttons.push_back(a_protobutton{"Stop", "", nullptr, stop_from_button, -1});
}

// Lays one page of protobuttons over the panel's fixed set of buttons, starting at button_offset.
// Buttons that the page does not need stay hidden.
void fill_build_buttons(a_panel *panel)
{
    SDL_Surface *surface = panel->screen->surface;
    Uint32 paging_color = rgb(surface, 120, 150, 150), build_color = rgb(surface, 120, 150, 200);
    int num = static_cast<int>(protobuttons.size());
    // The list may have become shorter since the page was turned, as when another unit is chosen.
    if (button_offset >= num)
        button_offset = 0;
    for (int i = 0; i < panel->numbuttons; ++i)
        panel->buttons[i]->visible = 0;
    // The buttons from first up to, but not including, last are free for entries; the paging
    // buttons take one from either end.
    int first = 0, last = panel->numbuttons;
    if (button_offset > 0 && panel->numbuttons > 0) {
        set_paging_button(panel->buttons[0], "Prev", previous_page, paging_color);
        first = 1;
    }
    // "Next" only when the buttons left free cannot hold the rest.
    if (num - button_offset > last - first && last - first > 1) {
        // With 12 entries and 10 buttons, page one shows entries 0 to 8 and "Next". On page two,
        // at offset 9, "Prev" takes button 0, the 3 entries left fit in 9 buttons, and no "Next"
        // is made.
        --last;
        set_paging_button(panel->buttons[last], "Next", next_page, paging_color);
    }
    int next_proto = button_offset;
    for (int i = first; i < last && next_proto < num; ++i, ++next_proto) {
        const a_protobutton &proto = protobuttons[next_proto];
        a_button *button = panel->buttons[i];
        button->visible = 1;
        button->filled = 1;
        button->fill_color = build_color;
        button->label = proto.label;
        button->imf = proto.imf;
        // Forgets the picture of the type shown here before, so that draw_button looks up the new
        // one.
        button->image_surface = nullptr;
        button->help = proto.help;
        button->callback = proto.callback;
        button->utype = proto.utype;
    }
}

// The panel owns its buttons but not their image surfaces, which draw_button borrows from the
// images. The caller must read panel->next before this.
void free_panel(a_panel *panel)
{
    for (int i = 0; i < panel->numbuttons; ++i)
        delete panel->buttons[i];
    delete panel;
}

// The left and top edges count as inside, the right and bottom ones do not, so a pixel between two
// adjoining boxes belongs to one of them.
bool inside(int px, int py, int x, int y, int w, int h)
{
    return px >= x && px < x + w && py >= y && py < y + h;
}

}  // namespace

// Screen and panels
// -----------------

a_screen *open_screen()
{
    if (ui == nullptr)
        ui = new a_real_ui{};
    a_screen *screen = new a_screen{};
    ui->screens = ui->curscreen = sscreen = screen;
    // Takes its size from the window, so mscreen must be set before this is called.
    screen->surface = make_backing_surface(mscreen->w, mscreen->h);
    if (screen->surface == nullptr)
        init_error("could not make the screen's surface: %s", SDL_GetError());
    // Order in this list is order on the window from the bottom up: the unit panel comes first and
    // lies lowest, the line panel next and above it. Making the unit panel also makes the
    // overview.
    screen->panels = create_panel(screen, PANEL_UNIT, screen->surface->w, bottom_panel_height,
                                  nullptr);
    screen->panels->name = "Bottom";
    a_panel *line = create_panel(screen, PANEL_LINE, screen->surface->w,
                                 mouseover_panel_height, screen->panels);
    line->name = "Mouseover";
    screen->map = create_map(0);
    // Gives the map the height the panels leave and places the overview. It has to follow the
    // making of both, and come before the map is centred.
    set_panel_sizes(screen);
    set_view_power(screen->map->vp, 5);
    apply_preferred_view(screen->map->vp);
    // The map starts on the display side's first focus, a unit of its own
    // when it has one.
    if (dside != nullptr) {
        int fx = 0, fy = 0;
        pick_a_focus(dside, &fx, &fy);
        set_view_focus(screen->map->vp, fx, fy);
    } else {
        focus_on_center(screen->map->vp);
    }
    // Needs the view's size, power and focus, so it comes after all three are set.
    center_on_focus(screen->map->vp);
    screen->map->screen = screen;
    screen->mode = 1;
    screen->cursor_kind = 3;
    screen->scroll_code[0] = screen->scroll_code[1] = 7;
    screen->prefix = -1;
    screen->chosen_utype = -1;
    screen->utype_choices.assign(std::max<int>(numutypes, 0), 0);
    // One character more than there are types, which keeps room for a closing zero; the terrain
    // string below does the same.
    screen->utype_chars.assign(std::max<int>(numutypes, 0) + 1, '\0');
    screen->ttype_choices.assign(std::max<int>(numttypes, 0), 0);
    screen->ttype_chars.assign(std::max<int>(numttypes, 0) + 1, '\0');
    screen->has_focus = 1;
    redraw_screen(screen);
    return screen;
}

// Links the new panel after prev, which should be the last of the list, since its next pointer is
// overwritten. With prev null the caller must store the panel itself. Only a unit panel gets
// buttons and, if the screen has none yet, the overview.
a_panel *create_panel(a_screen *screen, int kind, int w, int h, a_panel *prev)
{
    a_panel *panel = new a_panel{};
    panel->kind = kind;
    panel->w = panel->full_w = w;
    panel->h = panel->full_h = h;
    panel->screen = screen;
    panel->prev = prev;
    if (prev != nullptr)
        prev->next = panel;
    if (kind != PANEL_UNIT)
        return panel;
    // Buttons are numbered down each column: 0 at (300, 4), 1 at (300, 56), 2 at (352, 4). The
    // step of 52 is the button's 48 pixels and a gap of 4.
    for (int i = 0; i < build_button_columns; ++i)
        for (int j = 0; j < build_button_rows; ++j)
            create_button(panel, 300 + 52 * i, 4 + 52 * j, build_button_size, build_button_size);
    if (screen->overview == nullptr) {
        a_map *overview = create_map(1);
        overview->screen = screen;
        int64_t room_h = h - 20;
        // Searches from the largest power down for the first at which the whole area fits. A width
        // of exactly 200 fits, but the height must stay below room_h. Power 0 is taken even if the
        // area is still too big, and the view is then cut to the box. The 64-bit products cannot
        // overflow for a large area.
        int p = NUMPOWERS - 1;
        while (p > 0 && (int64_t{hws[p]} * area.width > overview_box_w
                         || int64_t{hcs[p]} * area.height >= room_h))
            --p;
        set_view_power(overview->vp, p);
        int64_t ow = std::min<int64_t>(int64_t{hws[p]} * area.width, overview_box_w);
        int64_t oh = std::min<int64_t>(int64_t{hcs[p]} * area.height, room_h);
        set_view_size(overview->vp, static_cast<int>(std::max<int64_t>(ow, 1)),
                      static_cast<int>(std::max<int64_t>(oh, 1)));
        overview->vp->draw_unit_names = 0;
        overview->vp->draw_feature_names = 0;
        screen->overview = overview;
    }
    return panel;
}

// Takes a position relative to the panel. A full panel gives null and stays as it was. The order
// of the calls sets the index by which fill_build_buttons hands out its entries.
a_button *create_button(a_panel *panel, int x, int y, int w, int h)
{
    if (panel->numbuttons >= max_panel_buttons)
        return nullptr;
    a_button *button = new a_button{};
    button->x = x;
    button->y = y;
    button->w = w;
    button->h = h;
    button->utype = -1;
    panel->buttons[panel->numbuttons++] = button;
    return button;
}

// Stacks the panels upwards from the window's bottom and leaves the rest to the map. In a window
// 600 high, the unit panel (130) goes to y 470, the line panel (20) to 450, and the map gets 450
// rows.
void set_panel_sizes(a_screen *screen)
{
    SDL_Surface *surface = screen->surface;
    int y0 = 0, height = surface->h;
    for (a_panel *panel = screen->panels; panel != nullptr; panel = panel->next) {
        // Must come before move_panel, which places the overview from the panel's width.
        if (panel->kind == PANEL_LINE || panel->kind == PANEL_UNIT)
            panel->w = surface->w;
        move_panel(panel, 0, y0 + height - panel->h);
        height -= panel->h;
    }
    // A window lower than the panels still leaves the map a pixel.
    if (screen->map != nullptr)
        set_view_size(screen->map->vp, std::max(surface->w, 1), std::max(height, 1));
}

// The overview's origin is a window pixel, so it has to follow its panel. It is centred in the
// box: in a panel 800 wide at x 0 the box starts at 584, and an overview 150 wide goes to 584 + 25
// = 609.
void move_panel(a_panel *panel, int x, int y)
{
    panel->x = x;
    panel->y = y;
    a_map *overview = panel->screen != nullptr ? panel->screen->overview : nullptr;
    if (panel->kind == PANEL_UNIT && overview != nullptr) {
        overview->x = x + panel->w - overview_box_right
                      + (overview_box_w - overview->vp->pixel_width) / 2;
        overview->y = y + overview_box_top + (panel->h - 20 - overview->vp->pixel_height) / 2;
    }
}

void resize_screen(a_screen *screen, int width, int height)
{
    SDL_Surface *video = set_video_mode(width, height);
    if (video == nullptr) {
        run_warning("could not set SDL video mode %dx%d", width, height);
        // The new size was refused, so the size from before this call is tried again; mainw and
        // mainh change only on success. If this fails too, there is no window to draw in.
        video = set_video_mode(mainw, mainh);
        if (video == nullptr)
            init_error("could not set SDL video mode %dx%d", mainw, mainh);
    } else {
        mainw = width;
        mainh = height;
    }
    // SDL owns the window's surface; only the backing surface is ours.
    mscreen = video;
    if (screen->surface != nullptr)
        SDL_FreeSurface(screen->surface);
    // Sized from the mode actually set, so mscreen must be replaced first.
    screen->surface = make_backing_surface(mscreen->w, mscreen->h);
    if (screen->surface == nullptr)
        init_error("could not make the screen's surface: %s", SDL_GetError());
    set_panel_sizes(screen);
    redraw_screen(screen);
}

// The queue of rectangles
// -----------------------

void redraw_screen(a_screen *screen)
{
    // Goes first to bring the mouseover text up to date. Whatever it queues is dropped on the next
    // line, as the panels are all queued below.
    update_mouseover(screen);
    screen->numupdates = 0;
    if (screen->map != nullptr)
        add_update(screen, 0, 0, screen->map->vp->pixel_width, screen->map->vp->pixel_height);
    for (a_panel *panel = screen->panels; panel != nullptr; panel = panel->next)
        add_update(screen, panel->x, panel->y, panel->w, panel->h);
    // Not forced: within screen_update_ms of the last drawing the rectangles just stay in the
    // queue for a later call.
    update_screen(screen, 0);
}

// Queues the part of a rectangle that lies in the window and drops an empty one. Nothing is drawn
// unless the queue is full.
void add_update(a_screen *screen, int x, int y, int w, int h)
{
    SDL_Surface *window = mscreen != nullptr ? mscreen : screen->surface;
    if (window == nullptr || x > window->w || y > window->h)
        return;
    // A negative start moves to 0 but the size is kept: a box from -3, 10 wide, becomes 0 to 9,
    // which still covers its visible part.
    x = std::max(x, 0);
    y = std::max(y, 0);
    w = std::min(w, window->w - x);
    h = std::min(h, window->h - y);
    if (w <= 0 || h <= 0)
        return;
    // Forced because an unforced call could return early and leave the queue full; this one
    // empties it before the new entry is stored.
    if (screen->numupdates >= max_screen_updates)
        update_screen(screen, 1);
    SDL_Rect &r = screen->updates[screen->numupdates++];
    r.x = static_cast<Sint16>(x);
    r.y = static_cast<Sint16>(y);
    r.w = static_cast<Uint16>(std::min(w, 65535));
    r.h = static_cast<Uint16>(std::min(h, 65535));
}

// For each queued rectangle, rebuilds the picture on the backing surface from back to front, then
// copies just that rectangle to the window. Without force it does nothing until the pause is over,
// and the queue is kept.
void update_screen(a_screen *screen, int force)
{
    // Unsigned subtraction gives the right interval even when the tick counter wraps round to 0.
    if (!force && static_cast<Uint32>(sdl_ticks() - last_redraw) < screen_update_ms)
        return;
    SDL_Surface *surface = screen->surface;
    for (int i = 0; i < screen->numupdates; ++i) {
        SDL_Rect r = screen->updates[i];
        fill(surface, r.x, r.y, r.w, r.h, rgb(surface, 0, 0, 0));
        if (a_map *map = screen->map) {
            // Turns the rectangle into a view of its own, leaving the map's real viewport alone.
            // With the map scrolled to (400, 300), a rectangle at (100, 50) is drawn from (500,
            // 350).
            copy_view(map->scratch_vp, map->vp);
            set_view_size(map->scratch_vp, r.w, r.h);
            set_view_position(map->scratch_vp, map->vp->scroll_x + r.x,
                              map->vp->scroll_y + r.y);
            draw_map(map);
        }
        for (a_panel *panel = screen->panels; panel != nullptr; panel = panel->next) {
            SDL_Rect box, common;
            box.x = static_cast<Sint16>(panel->x);
            box.y = static_cast<Sint16>(panel->y);
            box.w = static_cast<Uint16>(std::max(panel->w, 0));
            box.h = static_cast<Uint16>(std::max(panel->h, 0));
            // A touched panel is drawn whole, but only the part within r reaches the window below.
            if (SDLIntersectRect(&box, &r, &common))
                draw_panel(screen, panel);
        }
        // Drawn last so that it lies over both map and panels.
        if (screen->cursor != nullptr && use_cursors && screen->cursor->surface != nullptr) {
            SDL_Rect at;
            at.x = static_cast<Sint16>(screen->mousex - screen->cursor->hotx);
            at.y = static_cast<Sint16>(screen->mousey - screen->cursor->hoty);
            SDL_BlitSurface(screen->cursor->surface, nullptr, surface, &at);
        }
        // SDL writes the clipped rectangle back into the destination argument, so that gets its
        // own copy.
        SDL_Rect to = r;
        SDL_BlitSurface(surface, &r, mscreen, &to);
    }
    if (mscreen->flags & SDL_DOUBLEBUF)
        SDL_Flip(mscreen);
    else
        SDL_UpdateRects(mscreen, screen->numupdates, screen->updates);
    last_redraw = sdl_ticks();
    screen->numupdates = 0;
}

// Queues the box of a cell of the main map, made wider when a unit's name may run over the cells
// to its right. It draws only if the redraw pause is over, so a burst of changes is gathered into
// fewer drawings.
void update_cell(a_screen *screen, int x, int y)
{
    if (screen == nullptr || screen->map == nullptr || !in_area(x, y))
        return;
    a_vp *vp = screen->map->vp;
    int n = 1;
    if (vp->draw_unit_names) {
        // Cells that a name may cover, by power from 3 to 6: the narrower the cell, the more of
        // them. Power 4 gives 6; outside this range just the cell itself is redrawn.
        static const int widths[] = {11, 6, 4, 3};
        if (vp->power >= 3 && vp->power <= 6)
            n = widths[vp->power - 3];
    }
    if (!area.xwrap)
        for (int i = 1; i < n; ++i)
            if (!in_area(x + i, y)) {
                // Without wrapping, a name near the edge cannot go on past it, so the count stops
                // at the last cell inside.
                n = i;
                break;
            }
    int used = 1;
    if (n > 1) {
        // A view that does not show all takes the wide box without searching. Otherwise a named
        // unit must be here now or have this as its previous cell, where its old name still has to
        // be wiped out.
        bool named_here = !vp->show_all;
        for (a_unit *unit = unitlist; unit != nullptr && !named_here; unit = unit->unitlist_next)
            if (unit->name != nullptr
                && ((in_play(unit) && unit->x == x && unit->y == y)
                    || (unit->prevx == x && unit->prevy == y)))
                named_here = true;
        if (named_here)
            used = n;
    }
    int sx, sy;
    xform(screen->map, x, y, &sx, &sy);
    int64_t w = int64_t{vp->cell_width} * used, h = vp->cell_height;
    int64_t rx = sx, ry = sy;
    // Big images reach over the cell's sides, so the box grows by 3 pixels left and right, 4 above
    // and 3 below.
    if (big_unit_images) {
        rx -= 3;
        ry -= 4;
        w += 6;
        h += 7;
    }
    if (vp->isometric) {
        ry -= vp->cell_height / 2;
        h += vp->cell_height / 2;
    }
    // A cell beyond the right or bottom edge ends with a width or height of 0 or less, which
    // add_update drops.
    rx = std::clamp<int64_t>(rx, 0, vp->total_width);
    ry = std::clamp<int64_t>(ry, 0, vp->total_height);
    w = std::min<int64_t>(w, vp->total_width - rx);
    h = std::min<int64_t>(h, vp->total_height - ry);
    add_update(screen, static_cast<int>(rx), static_cast<int>(ry), static_cast<int>(w),
               static_cast<int>(h));
    update_screen(screen, 0);
}

// To be called when the current unit or what it can build changes. It refills the buttons and
// queues the panel but draws nothing itself; a later update_screen does that. The page stays if
// the new list reaches that far.
void update_unit_info(a_screen *screen)
{
    if (screen == nullptr)
        return;
    make_protobuttons(screen);
    show_build_buttons(screen);
}

void show_build_buttons(a_screen *screen)
{
    for (a_panel *panel = screen->panels; panel != nullptr; panel = panel->next) {
        if (panel->kind != PANEL_UNIT)
            continue;
        fill_build_buttons(panel);
        add_update(screen, panel->x, panel->y, panel->w, panel->h);
    }
}

// screen_oneliner both refreshes the text and tells whether it changed, so a mouse moving over the
// same thing queues nothing.
void update_mouseover(a_screen *screen)
{
    for (a_panel *panel = screen->panels; panel != nullptr; panel = panel->next)
        if (panel->kind == PANEL_LINE && screen_oneliner(screen))
            add_update(screen, panel->x, panel->y, panel->w, panel->h);
}

// Works out the text for whatever lies under the mouse, stores it in mouseover_buf and returns 1
// if it changed. Over nothing the text is empty.
int screen_oneliner(a_screen *screen)
{
    int mx = screen->mousex, my = screen->mousey;
    std::string text;
    bool found = false;
    // The maps are asked before the panels because the overview lies within the unit panel, which
    // would otherwise answer for it.
    for (a_map *map : {screen->map, screen->overview}) {
        if (map == nullptr || found)
            continue;
        if (inside(mx, my, map->x, map->y, map->vp->pixel_width, map->vp->pixel_height)) {
            text = map_oneliner(map, mx - map->x, my - map->y);
            found = true;
        }
    }
    for (a_panel *panel = screen->panels; panel != nullptr && !found; panel = panel->next) {
        if (!inside(mx, my, panel->x, panel->y, panel->w, panel->h))
            continue;
        found = true;
        text = panel->name != nullptr ? panel->name : "";
        for (int i = 0; i < panel->numbuttons; ++i) {
            const a_button *b = panel->buttons[i];
            if (b->visible && inside(mx, my, panel->x + b->x, panel->y + b->y, b->w, b->h)) {
                // Paging buttons and "Stop" have no help, so they show their label.
                text = !b->help.empty() ? b->help : b->label;
                break;
            }
        }
    }
    if (text == mouseover_buf)
        return 0;
    mouseover_buf = text;
    return 1;
}

void draw_panel(a_screen *screen, a_panel *panel)
{
    SDL_Surface *surface = screen->surface;
    if (panel->h > collapsed_height) {
        fill(surface, panel->x, panel->y, panel->w, panel->h, rgb(surface, 0, 40, 100));
        draw_rect(surface, panel->x, panel->y, panel->w, panel->h, random_color(surface));
        if (panel->kind == PANEL_LINE) {
            // Called for its effect on mouseover_buf; the return value does not matter, as the
            // line is being drawn anyway.
            screen_oneliner(screen);
            draw_string(surface, panel->x + 5, panel->y + 5, mouseover_buf.c_str());
        } else if (panel->kind == PANEL_UNIT) {
            draw_unit_info(screen, panel);
            draw_overview_box(screen, panel);
        }
        for (int i = 0; i < panel->numbuttons; ++i)
            draw_button(screen, panel, panel->buttons[i]);
    }
    // Drawn for a collapsed panel too. It ends one pixel short of the right and bottom edges, so
    // the frame stays visible.
    fill(surface, panel->x + panel->w - 10, panel->y + panel->h - 10, 9, 9,
         rgb(surface, 200, 100, 100));
}

void draw_button(a_screen *screen, a_panel *panel, a_button *button)
{
    if (!button->visible)
        return;
    SDL_Surface *surface = screen->surface;
    int x = panel->x + button->x, y = panel->y + button->y;
    if (button->filled)
        fill(surface, x, y, button->w, button->h, button->fill_color);
    draw_rect(surface, x, y, button->w, button->h, random_color(surface));
    // The picture is looked up at the first drawing and kept until the button is refilled. If none
    // is found, the label is drawn and the search repeats next time.
    if (button->imf != nullptr && button->image_surface == nullptr)
        if (a_image *image = best_image(button->imf, button->w, button->h))
            button->image_surface = static_cast<SDL_Surface *>(image->ui_data);
    if (SDL_Surface *image = button->image_surface) {
        SDL_Rect at;
        // Centres the picture: one 32 wide in a button of 48 starts 8 pixels in.
        at.x = static_cast<Sint16>(x + (button->w - image->w) / 2);
        at.y = static_cast<Sint16>(y + (button->h - image->h) / 2);
        SDL_BlitSurface(image, nullptr, surface, &at);
    } else if (!button->label.empty()) {
        draw_string(surface, x, y, button->label.c_str());
    }
}

// Primitives
// ----------

void draw_rect(SDL_Surface *surface, int x, int y, int w, int h, Uint32 color)
{
    // The frame lies within the w by h box, its last column at x + w - 1, so it spoils nothing
    // outside.
    fill(surface, x, y, w, 1, color);
    fill(surface, x, y, 1, h, color);
    fill(surface, x, y + h - 1, w, 1, color);
    fill(surface, x + w - 1, y, 1, h, color);
}

// Handles level and upright lines; for a slanted one nothing is drawn. The far end is left out:
// from x 2 to 5 it paints 2, 3 and 4.
void draw_line(SDL_Surface *surface, int x1, int y1, int x2, int y2, Uint32 color)
{
    if (y1 == y2)
        fill(surface, std::min(x1, x2), y1, std::abs(x2 - x1), 1, color);
    else if (x1 == x2)
        fill(surface, x1, std::min(y1, y2), 1, std::abs(y2 - y1), color);
}

void draw_string(SDL_Surface *surface, int x, int y, const char *text)
{
    if (text == nullptr)
        return;
    if (draw_string_observer != nullptr)
        draw_string_observer(x, y, text);
    // The position moves on for skipped characters too, so an unprintable one leaves a gap of 7
    // pixels.
    for (size_t i = 0; text[i] != '\0'; ++i, x += glyph_w) {
        // Plain char may be signed; the cast keeps bytes above 127 from turning negative.
        int c = static_cast<unsigned char>(text[i]);
        if (c < 32 || c > 127 || small_font == nullptr)
            continue;
        SDL_Rect from, to;
        // The font starts at the space, 16 glyphs to a row, each in the right half of its 14-pixel
        // cell. "A" is 65 - 32 = 33, so column 1 and row 2, which gives x = 14 + 7 = 21 and y =
        // 28.
        from.x = static_cast<Sint16>((c - 32) % font_columns * font_cell + glyph_w);
        from.y = static_cast<Sint16>((c - 32) / font_columns * font_cell);
        from.w = glyph_w;
        from.h = glyph_h;
        to.x = static_cast<Sint16>(std::clamp(x, -32768, 32767));
        to.y = static_cast<Sint16>(std::clamp(y, -32768, 32767));
        SDL_BlitSurface(small_font, &from, surface, &to);
    }
}

Uint32 random_color(SDL_Surface *surface)
{
    // Separate statements fix the order of the three draws; as arguments of one call their order
    // would be up to the compiler. Each channel runs from 0 to 254.
    int blue = color_draw(255);
    int green = color_draw(255);
    int red = color_draw(255);
    return rgb(surface, red, green, blue);
}

// Returns 1 when the rectangles share at least one pixel. Rectangles that merely touch do not
// count: one from 0 to 9 and one starting at 10 give a width of 0. The sums are done in int, so
// they cannot overflow the 16-bit fields.
int SDLIntersectRect(const SDL_Rect *a, const SDL_Rect *b, SDL_Rect *result)
{
    int x = std::max<int>(a->x, b->x), y = std::max<int>(a->y, b->y);
    int right = std::min<int>(a->x + a->w, b->x + b->w);
    int bottom = std::min<int>(a->y + a->h, b->y + b->h);
    result->x = static_cast<Sint16>(x);
    result->y = static_cast<Sint16>(y);
    result->w = static_cast<Uint16>(std::max(right - x, 0));
    result->h = static_cast<Uint16>(std::max(bottom - y, 0));
    return result->w != 0 && result->h != 0;
}

void build_from_button(a_button *button)
{
    // The unit may have gone since the buttons were filled, so it is checked again at the click.
    if (sscreen == nullptr || button == nullptr || !current_unit_still_valid(sscreen))
        return;
    a_unit *unit = sscreen->curunit;
    impl_build(dside, unit, button->utype, unit->x, unit->y, -1);
}

void stop_from_button(a_button *)
{
    if (sscreen == nullptr || !current_unit_still_valid(sscreen))
        return;
    a_unit *unit = sscreen->curunit;
    bool building = false;
    // The whole list is searched, since a build task may wait behind others. Without one the
    // agenda is left alone.
    for (a_task *task = unit->plan != nullptr ? unit->plan->tasks : nullptr; task != nullptr;
         task = task->next)
        if (task->type == TASK_BUILD)
            building = true;
    if (!building) {
        notify(dside, "%s is not building anything.", unit_handle(dside, unit));
        return;
    }
    notify(dside, "%s will stop building.", unit_handle(dside, unit));
    net_clear_task_agenda(dside, unit);
}

// Takes pixels relative to the map's own origin, which is why screen_oneliner subtracts map->x and
// map->y. oneliner leaves its text in the shared tmpbuf, and the returned string is a copy that
// later use of the buffer cannot change.
std::string map_oneliner(a_map *map, int sx, int sy)
{
    if (map == nullptr || dside == nullptr)
        return std::string();
    oneliner(dside, map->vp, sx, sy);
    return tmpbuf;
}

// Returns the module to its starting state so that open_screen can be called anew, and does no
// harm if no screen is open. The window's surface, mscreen, is not freed, as it belongs to SDL.
void reset_screen()
{
    // Makes the frame colours after a reset run through the same sequence as at the start.
    color_state = 1;
    if (sscreen != nullptr) {
        for (a_panel *panel = sscreen->panels; panel != nullptr;) {
            a_panel *next = panel->next;
            free_panel(panel);
            panel = next;
        }
        free_map(sscreen->map);
        free_map(sscreen->overview);
        if (sscreen->surface != nullptr)
            SDL_FreeSurface(sscreen->surface);
        delete sscreen;
    }
    sscreen = nullptr;
    free_map_surfaces();
    delete ui;
    ui = nullptr;
    // Swapping with an empty vector gives back the memory as well, which clear would keep.
    std::vector<a_protobutton>().swap(protobuttons);
    button_offset = 0;
    std::string().swap(mouseover_buf);
    last_redraw = 0;
    draw_string_observer = nullptr;
}
