// Stand-ins for what the SDL front end does not build yet: the display
// functions do nothing, and the reporters and notices go to the console.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/frontend.h"
#include "core/lisp.h"
#include "sdl/sdlcmd.h"
#include "sdl/sdlimf.h"
#include "sdl/sdlinit.h"
#include "sdl/sdlmain.h"
#include "sdl/sdlmap.h"
#include "sdl/sdlscreen.h"
#include "world/side.h"
#include "core/types.h"
#include "world/unit.h"

void update_area_display(a_side *) {}
void update_cell_display(a_side *, int, int, int) {}
void update_unit_display(a_side *, a_unit *, int) {}
void update_unit_acp_display(a_side *, a_unit *, int) {}
void update_side_display(a_side *, a_side *, int) {}
void update_research_display(a_side *) {}
void update_turn_display(a_side *, int) {}
void update_action_display(a_side *, int) {}
void update_action_result_display(a_side *, a_unit *, int, int) {}
void update_event_display(a_side *, a_histevent *, int) {}
void update_fire_at_display(a_side *, a_unit *, a_unit *, int, int) {}
void update_fire_into_display(a_side *, a_unit *, int, int, int, int, int) {}
void update_clock_display(a_side *, int) {}
void update_message_display(a_side *, a_side *, const char *, int) {}
void update_all_progress_displays(const char *, int) {}
void update_everything() {}
void action_point(a_side *, int, int) {}
void flush_display_buffers(a_side *) {}
int schedule_movie(a_side *, const char *, ...) { return 1; }
void play_movies(int) {}

void low_notify(a_side *side, const char *text)
{
    printf("To %d: %s\n", side_number(side), console_text(text).c_str());
}

void low_init_error(const char *text)
{
    fprintf(stderr, "Error: %s.\n", text);
    fflush(stderr);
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
    if (use_stdio) {
        fprintf(stderr, "Error: %s.\n", text);
        fflush(stderr);
    }
    error_popped_up = 1;
}

void low_run_warning(const char *text)
{
    if (use_stdio) {
        fprintf(stderr, "Warning: %s.\n", text);
        fflush(stderr);
    }
    error_popped_up = 1;
}

void announce_lengthy_process(const char *) {}
void announce_progress(int) {}
void finish_lengthy_process() {}
void announce_read_progress() {}
void place_legends(a_side *) {}
void close_displays() {}
void print_form(a_obj *form) { print_form_and_value(stdout, form); }
void end_printing_forms() {}
void add_remote_locally(int, const char *) {}
void send_chat(int, const char *) {}

// For the map renderer.
void draw_map(a_map *) {}

// For the click-to-act build of the unit panel's buttons.
void build_from_button(a_button *) {}

// For the cell one-liner: no text over the maps yet.
std::string map_oneliner(a_map *, int, int) { return std::string(); }

// For the image conversion: families keep no SDL surfaces yet.
a_image_family *sdl_interp_imf(a_image_family *family, a_image *, int) { return family; }

// For the type images: the display character of a type is its own
// character, else the first of its name.
char unit_type_char(int u)
{
    const char *ch = u_uchar(u);
    if (ch != nullptr && ch[0] != '\0')
        return ch[0];
    const char *name = utype_name_n(u, 1);
    return name != nullptr ? name[0] : '\0';
}

char terrain_type_char(int t)
{
    const char *ch = t_char(t);
    if (ch != nullptr && ch[0] != '\0')
        return ch[0];
    const char *name = t_type_name(t);
    return name != nullptr ? name[0] : '\0';
}

// For the cursors: none loads yet.
a_cursor *get_cursor(const char *, int, int) { return nullptr; }

// For the PostScript writer: printing the view does nothing yet.
void do_print_view(a_side *) {}

// For the start-up: the program ends.
void exit_pelko()
{
    close_displays();
    SDL_ShowCursor(1);
    SDL_Quit();
    exit(0);
}

// For the map: the main map scrolls to the cell.
void recenter(a_map *map, int x, int y)
{
    a_vp *vp = map->vp;
    int sx = vp->scroll_x, sy = vp->scroll_y;
    set_view_focus(vp, x, y);
    center_on_focus(vp);
    if (vp->scroll_x != sx || vp->scroll_y != sy)
        redraw_screen(map->screen);
}

// For the legends: no legend array is made yet.
void drop_legends() {}
