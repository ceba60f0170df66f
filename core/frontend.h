// What the engine asks of a front end.  Every front end (the SDL window, the
// headless one used by tests and benchmarks) defines these functions; the
// engine reaches them by name.  Only active_display's result is used.
#ifndef PELKO_CORE_FRONTEND_H
#define PELKO_CORE_FRONTEND_H

#include <cstdint>

struct a_obj;
struct a_player;
struct a_side;
struct a_unit;
struct a_histevent;
struct a_image_family;
struct a_image;
struct a_unitvector;

// Console reporting, off unless a front end turns it on.
extern int use_stdio;
// Set when a run error or warning was reported.
extern int error_popped_up;

// The display record a front end hangs on a side it shows: 0 when made,
// 1 once the display is up.
struct a_ui {
    int32_t active;
};

// 1 when this copy shows a display for the side and it is up: the side has
// a display record and the record is active.
int active_display(a_side *side);

// Flag bits of update_cell_display.
enum {
    UPDATE_CELL_CONTENTS = 1,
    UPDATE_CELL_NEIGHBOURS = 2,
    UPDATE_CELL_COVERAGE = 4,
    UPDATE_CELL_TEMPERATURE = 8,
    UPDATE_CELL_CLOUDS = 16,
    UPDATE_CELL_WINDS = 32,
};

void update_area_display(a_side *side);
void update_cell_display(a_side *side, int x, int y, int flags);
// While 1, update_cell_display returns at once: for a rebuild of every
// side's coverage that is followed by a redraw of the whole area.
extern int suppress_update_cell_display;
void update_unit_display(a_side *side, a_unit *unit, int rightnow);
void update_unit_acp_display(a_side *side, a_unit *unit, int rightnow);
void update_side_display(a_side *viewer, a_side *side, int rightnow);
void update_research_display(a_side *side);
void update_turn_display(a_side *side, int rightnow);
void update_action_display(a_side *side, int rightnow);
void update_action_result_display(a_side *side, a_unit *unit, int result,
                                  int rightnow);
void update_event_display(a_side *side, a_histevent *event, int rightnow);
void update_fire_at_display(a_side *side, a_unit *firer, a_unit *target,
                            int material, int rightnow);
void update_fire_into_display(a_side *side, a_unit *firer, int x, int y, int z,
                              int material, int rightnow);
void update_clock_display(a_side *side, int rightnow);
void update_message_display(a_side *side, a_side *sender, const char *text,
                            int rightnow);
void update_all_progress_displays(const char *text, int sidenum);
void update_everything();
void action_point(a_side *side, int x, int y);
void flush_display_buffers(a_side *side);
// Queues a movie (a sound or an effect) for a side; answers 1.
int schedule_movie(a_side *side, const char *kind, ...);
void play_movies(int sidemask);

// The single output of every notice to a player.
void low_notify(a_side *side, const char *text);

// The low-level reporters.  low_init_error never returns.
[[noreturn]] void low_init_error(const char *text);
void low_init_warning(const char *text);
void low_run_error(const char *text);
void low_run_warning(const char *text);

void announce_lengthy_process(const char *text);
void announce_progress(int percent);
void finish_lengthy_process();
// Called by the reader after every line end it counts.
void announce_read_progress();

// Gives the first side whose player names a display a display record
// (inactive); later sides, and sides whose player names none, get none.
void init_ui(a_side *side);
// A new player for this copy's user: the name from "USER", the
// configuration from "VIZIZURUZID" and the display "WinSDL".
a_player *add_default_player();
// Makes "WinSDL" this copy's own player spec.
void make_default_player_spec();
void place_legends(a_side *side);
// Makes the front end's own data for a family newly recorded as in use.
void make_generic_image_data(a_image_family *family);
void close_displays();
// Shows a form read from a "print" form, with its value.
void print_form(a_obj *form);
void end_printing_forms();
void add_remote_locally(int rid, const char *spec);
void send_chat(int rid, const char *text);

// ---- Commands ----

// Reports a command that cannot run: notifies the display side with the
// message (nothing for an empty format); the first error since the last
// key also beeps.
void cmd_error(a_side *side, const char *format, ...) __attribute__((format(printf, 2, 3)));
// The units the side's display has selected, for the generic commands to
// act on.  The vector belongs to the front end and is refilled by each call.
a_unitvector *get_selected_units(a_side *side);

// The commands each front end provides for its own screen; the command
// table binds them by name beside the generic ones.
void do_distance(a_side *side);
void do_up(a_side *side);
void do_recenter(a_side *side);
void do_help(a_side *side);
void do_set_view_angle(a_side *side);
void do_escape(a_side *side);
void do_zoom_out(a_side *side);
void do_zoom_in(a_side *side);
void do_attack(a_side *side);
void do_add_terrain(a_side *side);
void do_dir(a_side *side);
void do_dir_multiple(a_side *side);
void do_change_type(a_side *side);
void do_fire(a_side *side);
void do_set_formation(a_side *side);
void do_fire_into(a_side *side);
void do_give_unit(a_side *side);
void do_occupant(a_side *side);
void do_move_to(a_side *side);
void do_message(a_side *side);
void do_other(a_side *side);
void do_produce(a_side *side);
void do_build(a_side *side);
void do_repair(a_side *side);
void do_quit(a_side *side);
void do_remove_terrain(a_side *side);
void do_refresh(a_side *side);
void do_save(a_side *side);
void do_flash(a_side *side);
void do_survey(a_side *side);
void do_collect(a_side *side);
void do_copying(a_side *side);
void do_follow_action(a_side *side);
void do_standing_orders(a_side *side);
void do_map(a_side *side);
void do_name(a_side *side);
void do_new_map(a_side *side);
void do_orders_popup(a_side *side);
void do_print_view(a_side *side);
void do_resign(a_side *side);
void do_side_closeup(a_side *side);
void do_unit_closeup(a_side *side);
void do_version(a_side *side);
void do_warranty(a_side *side);
void do_world_map(a_side *side);
void do_design(a_side *side);
void do_profile(a_side *side);
void do_trace(a_side *side);

// Forgets everything the front end recorded and every hook it set, as at
// process start; called last by the engine's reset.
void reset_frontend();

// Hooks a front end may set; a null hook is skipped.
extern a_image_family *(*imf_interp_hook)(a_image_family *family,
                                          a_image *image, int redo);
extern void (*imf_describe_hook)(a_side *side, a_image *image);
extern void (*imf_load_hook)(a_image_family *family);
extern void (*update_assignment_callback)(int index);
extern void (*update_variant_callback)(int index);

#endif
