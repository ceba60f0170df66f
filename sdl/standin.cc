// Stand-ins for what the SDL front end does not build yet: the display
// functions do nothing, and the reporters and notices go to the console.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/frontend.h"
#include "core/lisp.h"
#include "sdl/sdlmap.h"
#include "sdl/sdlscreen.h"
#include "world/side.h"

namespace {

// Text for the console: control characters and DEL become '?', so that no
// message can send the terminal an escape.
std::string printable(const char *text)
{
    std::string out = text != nullptr ? text : "";
    for (char &ch : out) {
        unsigned char c = static_cast<unsigned char>(ch);
        if ((c < 32 && c != '\n' && c != '\t') || c == 127)
            ch = '?';
    }
    return out;
}

}  // namespace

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
    printf("To %d: %s\n", side_number(side), printable(text).c_str());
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

// For the click-to-act build of the unit panel's buttons.
void build_from_button(a_button *) {}

// For the cell one-liner: no text over the maps yet.
std::string map_oneliner(a_map *, int, int) { return std::string(); }

// The interface's commands, doing nothing until the interface asks its
// questions.
#define SDL_COMMAND_STANDIN(fn) \
    void fn(a_side *) {}
SDL_COMMAND_STANDIN(do_distance)
SDL_COMMAND_STANDIN(do_up)
SDL_COMMAND_STANDIN(do_recenter)
SDL_COMMAND_STANDIN(do_help)
SDL_COMMAND_STANDIN(do_set_view_angle)
SDL_COMMAND_STANDIN(do_escape)
SDL_COMMAND_STANDIN(do_zoom_out)
SDL_COMMAND_STANDIN(do_zoom_in)
SDL_COMMAND_STANDIN(do_attack)
SDL_COMMAND_STANDIN(do_add_terrain)
SDL_COMMAND_STANDIN(do_dir)
SDL_COMMAND_STANDIN(do_dir_multiple)
SDL_COMMAND_STANDIN(do_change_type)
SDL_COMMAND_STANDIN(do_fire)
SDL_COMMAND_STANDIN(do_set_formation)
SDL_COMMAND_STANDIN(do_fire_into)
SDL_COMMAND_STANDIN(do_give_unit)
SDL_COMMAND_STANDIN(do_occupant)
SDL_COMMAND_STANDIN(do_move_to)
SDL_COMMAND_STANDIN(do_message)
SDL_COMMAND_STANDIN(do_other)
SDL_COMMAND_STANDIN(do_produce)
SDL_COMMAND_STANDIN(do_build)
SDL_COMMAND_STANDIN(do_repair)
SDL_COMMAND_STANDIN(do_quit)
SDL_COMMAND_STANDIN(do_remove_terrain)
SDL_COMMAND_STANDIN(do_refresh)
SDL_COMMAND_STANDIN(do_save)
SDL_COMMAND_STANDIN(do_flash)
SDL_COMMAND_STANDIN(do_survey)
SDL_COMMAND_STANDIN(do_collect)
SDL_COMMAND_STANDIN(do_copying)
SDL_COMMAND_STANDIN(do_follow_action)
SDL_COMMAND_STANDIN(do_standing_orders)
SDL_COMMAND_STANDIN(do_map)
SDL_COMMAND_STANDIN(do_name)
SDL_COMMAND_STANDIN(do_new_map)
SDL_COMMAND_STANDIN(do_orders_popup)
SDL_COMMAND_STANDIN(do_print_view)
SDL_COMMAND_STANDIN(do_resign)
SDL_COMMAND_STANDIN(do_side_closeup)
SDL_COMMAND_STANDIN(do_unit_closeup)
SDL_COMMAND_STANDIN(do_version)
SDL_COMMAND_STANDIN(do_warranty)
SDL_COMMAND_STANDIN(do_world_map)
SDL_COMMAND_STANDIN(do_design)
SDL_COMMAND_STANDIN(do_profile)
SDL_COMMAND_STANDIN(do_trace)
