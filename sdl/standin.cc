// Stand-ins for what the SDL front end does not build yet.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/frontend.h"
#include "core/lisp.h"
#include "sdl/sdlmap.h"
#include "sdl/sdlscreen.h"
#include "world/side.h"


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
