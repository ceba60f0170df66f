// The SDL interface's commands: their errors, the selection the generic
// commands act on, and the commands that work on the screen and its
// current unit, asking questions where a key is not enough.
#include "sdl/sdlcmd.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "gdl/write.h"
#include "net/net.h"
#include "plans/plan.h"
#include "rules/rules.h"
#include "sdl/sdlmain.h"
#include "sdl/sdlmap.h"
#include "sdl/sdlscreen.h"
#include "setup/init.h"
#include "text/nlang.h"
#include "turns/run.h"
#include "ui/cmd.h"
#include "ui/ps.h"
#include "ui/ui.h"
#include "world/history.h"
#include "world/score.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

// The one vector the selection is answered in, made on first use.
a_unitvector *selection = nullptr;

}  // namespace

// The alert is a line of text, not a sound. Standard output is line buffered by main, so the
// newline sends it out at once.
void beep()
{
    fputs("Beep!\n", stdout);
}

// Accepts null, so the result of a failed lookup can be passed straight in. The type's range is
// tested as well because callers go on to use it as an index into the type tables.
bool unit_usable(const a_unit *unit)
{
    return unit != nullptr && unit->type >= 0 && unit->type < numutypes && unit->hp > 0
           && inside_area(unit->x, unit->y);
}

// Once the game is over the first test answers true for whatever is passed, null included, so a
// caller has to rule out null itself.
bool may_be_current(a_unit *unit)
{
    return endofgame || (unit_usable(unit) && dside != nullptr && side_controls_unit(dside, unit));
}

// The pointer alone cannot show that the unit is still the one selected: if its storage now holds
// another unit, the pointer matches but the id differs.
bool current_unit_still_valid(const a_screen *screen)
{
    return screen != nullptr && unit_usable(screen->curunit)
           && screen->curunit->id == screen->curunit_id;
}

// A refusal goes to the side at this display, whichever side the command
// named; the first since the last key also beeps.
void cmd_error(a_side *, const char *format, ...)
{
    // A null or empty format sends no text, but the refusal is still counted and can still beep.
    if (format != nullptr && format[0] != '\0') {
        va_list args;
        va_start(args, format);
        vnotify(dside, format, args);
        va_end(args);
    }
    if (ui == nullptr)
        return;
    // The old count is what is tested: 0 beeps and becomes 1, and a second refusal finds 1 and
    // stays silent.
    if (ui->errcount++ == 0)
        beep();
}

// The answer is one shared vector, cleared and refilled by the next call, so a caller must neither
// free it nor keep it. It is empty when there is no screen or the current unit is no longer valid.
a_unitvector *get_selected_units(a_side *)
{
    if (selection == nullptr)
        selection = make_unit_vector(2);
    clear_unit_vector(selection);
    a_screen *screen = ui != nullptr ? ui->curscreen : nullptr;
    // The pointer that comes back from the add replaces the stored one, so that later calls and
    // reset_sdl_commands work on the vector now in use.
    if (current_unit_still_valid(screen))
        selection = add_unit_to_vector(selection, screen->curunit, 0);
    return selection;
}

// The pointer is set to null after the release, which makes the next get_selected_units build a
// new vector instead of touching freed memory.
void reset_sdl_commands()
{
    if (selection != nullptr)
        free_unit_vector(selection);
    selection = nullptr;
}

// Commands
// --------

namespace {

a_screen *current_screen() { return ui != nullptr ? ui->curscreen : nullptr; }

// Needs a screen that is not null; the commands test theirs before they come here.
a_vp *main_vp(a_screen *screen) { return screen->map->vp; }

// Starts at the given screen and follows the links from there, so only the head of the list
// reaches every screen.
void redraw(a_screen *screen)
{
    for (a_screen *s = screen; s != nullptr; s = s->next)
        redraw_screen(s);
}

// Tells the player itself, so a caller that gets false just returns.
bool game_check()
{
    if (endofgame) {
        cmd_error(dside, "Cannot do after game is over!");
        return false;
    }
    return true;
}

// The screen's current unit when it may still be commanded; otherwise the
// screen forgets it.
a_unit *current_unit(a_screen *screen)
{
    if (screen == nullptr) {
        beep();
        return nullptr;
    }
    if (!current_unit_still_valid(screen)) {
        // Pointer and id are forgotten together, since current_unit_still_valid compares one with
        // the other.
        screen->curunit = nullptr;
        screen->curunit_id = 0;
        cmd_error(dside, "No current unit to command!");
        return nullptr;
    }
    return screen->curunit;
}

// Tests in order that the game goes on, that there is a valid current unit and that the display
// side controls it. Each failure has already been told to the player, so callers return quietly on
// null. A unit in return also proves that the screen is not null, which callers rely on.
a_unit *own_unit(a_screen *screen)
{
    if (!game_check())
        return nullptr;
    a_unit *unit = current_unit(screen);
    if (unit == nullptr)
        return nullptr;
    if (!side_controls_unit(dside, unit)) {
        cmd_error(dside, "The unit is not yours to command!");
        return nullptr;
    }
    return unit;
}

// The unit a question is about, found again, when it is still there and
// still ours.
a_unit *unit_still_ours(a_screen *screen)
{
    // Looks the unit up by the id stored when the question was put, because it may have died or
    // changed hands before the answer came. The messages go through notify, so they neither count
    // as refusals nor beep.
    a_unit *unit = find_unit(screen->cmd_unit_id);
    if (!unit_usable(unit)) {
        notify(dside, "Unit is gone!");
        return nullptr;
    }
    if (!side_controls_unit(dside, unit)) {
        notify(dside, "%s is no longer yours to command!", unit_handle(dside, unit));
        return nullptr;
    }
    return unit;
}

// The conversion keeps keys above 127 positive where char is signed: -23 becomes 233.
int screen_key(const a_screen *screen) { return static_cast<unsigned char>(screen->key); }

// Asks a question about the screen's current unit when it is the display
// side's to command; the answer finds the unit again by its id.
void ask_about_own_unit(a_screen *screen, void (*ask)(a_screen *screen))
{
    if (a_unit *unit = own_unit(screen)) {
        screen->cmd_unit_id = unit->id;
        ask(screen);
    }
}

// The top unit of a cell of the area, or null.
a_unit *top_unit(int x, int y) { return in_area(x, y) ? unit_at(x, y) : nullptr; }

bool is_designer(a_side *side) { return side != nullptr && side->designer; }

}  // namespace

// ---- The screen ----

void do_up(a_side *) { cmd_error(dside, "Not implemented."); }
void do_flash(a_side *) { cmd_error(dside, "Not implemented."); }
void do_orders_popup(a_side *) { cmd_error(dside, "Not implemented."); }
void do_side_closeup(a_side *) { cmd_error(dside, "Not implemented."); }
void do_unit_closeup(a_side *) { cmd_error(dside, "Not implemented."); }
void do_world_map(a_side *) { cmd_error(dside, "Not implemented."); }
void do_profile(a_side *) { cmd_error(dside, "Not implemented."); }
void do_new_map(a_side *) { cmd_error(dside, "Cannot have more than one SDL screen"); }

// This interface shows no help topics.
void do_help(a_side *) {}
void do_copying(a_side *) {}
void do_warranty(a_side *) {}
void do_escape(a_side *) {}

// Uses current_unit and not own_unit, so it also works after the end of the game and for a unit
// the side does not command. The map is reached only with a unit in hand, which means there is a
// screen.
void do_recenter(a_side *)
{
    a_screen *screen = current_screen();
    if (a_unit *unit = current_unit(screen))
        recenter(screen->map, unit->x, unit->y);
}

void do_set_view_angle(a_side *)
{
    a_screen *screen = current_screen();
    if (screen == nullptr)
        return;
    a_vp *vp = main_vp(screen);
    vp->isometric = !vp->isometric;
    // The limits are computed after the projection is switched and before the view is centred, so
    // that the centring does not work with those of the old projection.
    compute_scroll_limits(vp);
    // The two projections place cells apart: without centring again on the
    // focus, the view would show another part of the area, or none.
    center_on_focus(vp);
    redraw_screen(screen);
}

namespace {

void zoom_by(int step)
{
    a_screen *screen = current_screen();
    if (screen == nullptr)
        return;
    a_vp *vp = main_vp(screen);
    // The power stays within 0 to 6: zooming in at 6 gives 7, which is cut back to 6, and the
    // screen is still centred and redrawn.
    set_view_power(vp, std::clamp(vp->power + step, 0, 6));
    // The scroll position is in pixels of the old power: without centring
    // again on the focus, the view would show another part of the area.
    center_on_focus(vp);
    redraw_screen(screen);
}

}  // namespace

void do_zoom_out(a_side *) { zoom_by(-1); }
void do_zoom_in(a_side *) { zoom_by(1); }

// Rebuilds what the display is drawn from before it draws: coverage and views first, then the old
// legends go, the feature centres are computed again and the legends are placed anew. The redraw
// comes last so that it shows the result; do_design relies on this when a designer steps down.
void do_refresh(a_side *)
{
    reset_coverage();
    reset_all_views();
    drop_legends();
    compute_all_feature_centroids();
    place_legends(dside);
    if (ui != nullptr)
        redraw(ui->screens);
}

void do_survey(a_side *)
{
    a_screen *screen = current_screen();
    if (screen == nullptr)
        return;
    // After the game a screen that is surveying stays so, as there is nothing left to move.
    if (endofgame && screen->mode == CURSOR_SURVEY)
        return;
    bool designer = is_designer(dside);
    // For a player this switches between surveying and moving. A designer ends up surveying from
    // whichever mode the screen is in. A player in some third mode gets a beep, and nothing is
    // changed.
    if (screen->mode == CURSOR_SURVEY) {
        screen->mode = designer ? CURSOR_SURVEY : CURSOR_MOVE;
    } else if (screen->mode == CURSOR_MOVE || designer) {
        screen->mode = CURSOR_SURVEY;
    } else {
        beep();
        return;
    }
    // For players autoselect flips together with the mode, so the two stay in step; a designer's
    // setting is left alone.
    if (!designer)
        screen->autoselect = !screen->autoselect;
    set_tool_cursor(screen);
    if (!screen->autoselect && screen->curunit != nullptr)
        update_cell(screen, screen->curunit->x, screen->curunit->y);
    update_cursor(screen);
}

void do_follow_action(a_side *)
{
    a_screen *screen = current_screen();
    if (screen == nullptr || !game_check())
        return;
    screen->follow_action = !screen->follow_action;
    // The text is chosen after the flip and so tells the new state.
    notify(dside, screen->follow_action ? "Following the action on screen."
                                        : "Not following the action on screen.");
}

void do_map(a_side *)
{
    a_screen *screen = current_screen();
    if (screen == nullptr || cmdargstr == nullptr)
        return;
    a_vp *vp = main_vp(screen);
    const char *arg = cmdargstr;
    static const char contour[] = "contour-interval=";
    // The size less 1 leaves out the terminating zero: 17 characters are compared, and the value
    // starts right after the equals sign. The other arguments are compared as whole words.
    if (strncmp(arg, contour, sizeof contour - 1) == 0) {
        const char *value = arg + sizeof contour - 1;
        if (value[0] == '?') {
            notify(dside, "Contour interval is %d.", vp->contour_interval);
        } else {
            long n = strtol(value, nullptr, 10);
            // Clamped while still a long, before it is narrowed: 70000 becomes 32767 and -5
            // becomes 0. Text without leading digits reads as 0.
            set_contour_interval(vp, static_cast<int>(std::clamp<long>(n, 0, INT16_MAX)));
            redraw_screen(screen);
        }
    } else if (strcmp(arg, "iso") == 0 || arg[0] == '!') {
    } else if (strcmp(arg, "meridians") == 0) {
        // Each use turns the lines on or off; a positive prefix also sets their interval, so a
        // prefix of 15 does both at once.
        vp->draw_meridians = !vp->draw_meridians;
        if (screen->prefix > 0)
            set_meridian_interval(vp, screen->prefix);
        redraw_screen(screen);
    } else if (strcmp(arg, "rotl") == 0 || strcmp(arg, "rotr") == 0) {
        // A direction outside 0 to 5 is read as 0, which keeps the index into dirnames within
        // range.
        int dir = vp->view_direction >= 0 && vp->view_direction < 6 ? vp->view_direction : 0;
        notify(dside, "Now looking %s.", dirnames[dir]);
    } else if (strcmp(arg, "show-all") == 0) {
        if (!dside->may_set_show_all) {
            cmd_error(dside, "You are not permitted to see everything!");
            return;
        }
        redraw_screen(screen);
    } else if (strcmp(arg, "unit-colorize") == 0) {
        redraw_screen(screen);
    } else {
        cmd_error(dside, "Screen command \"%s\" not recognized!", arg);
    }
}

void do_trace(a_side *)
{
    // The dump comes before the flag is flipped, so it is made when tracing is switched off and
    // not when it is switched on.
    if (activity_trace)
        dump_activity_trace();
    activity_trace = !activity_trace;
}

void do_version(a_side *)
{
    notify(dside, "Pelko version %s", version_string());
    notify(dside, "%s", copyright_string());
}

// ---- Questions about places ----

namespace {

// How a place question takes an answer that names no place.
struct place_question {
    void (*ask)(a_screen *screen);  // asks it again
    std::string help;               // told for '?'; empty: '?' is a key like any other
    const char *complaint;          // told after the beep; null: none
    bool beep;
};

// 1 with the place of the answer; otherwise the question is asked again.
int answered_place(a_screen *screen, const place_question &question, int *xp, int *yp,
                   a_unit **unitp = nullptr)
{
    // Asking for help repeats the question without a beep. With an empty help text this test is
    // passed over, and '?' goes to grok_position like other keys.
    if (!question.help.empty() && screen_key(screen) == '?') {
        notify(dside, "%s", question.help.c_str());
        question.ask(screen);
        return 0;
    }
    // A result of 0 means the question has already been put again through its ask function, so the
    // caller must simply return and leave the screen's question alone.
    if (grok_position(screen, xp, yp, unitp))
        return 1;
    if (question.beep)
        beep();
    if (question.complaint != nullptr)
        notify(dside, "%s", question.complaint);
    question.ask(screen);
    return 0;
}

// Declared ahead because the two need each other: the question names its answer handler, and the
// handler puts the question again. The other place questions are paired in the same way.
void distance_answer(a_screen *screen, int cancelled);
void ask_distance(a_screen *screen) { ask_position(screen, "Distance to where?", distance_answer); }

void distance_answer(a_screen *screen, int cancelled)
{
    if (cancelled)
        return;
    int x, y;
    if (!answered_place(screen, {ask_distance, "Pick a location to which you want the distance.",
                                 nullptr, true},
                        &x, &y))
        return;
    // The unit may be gone by now, so it is looked up by id and tested. Control by this side is
    // not asked for, since measuring gives no order.
    a_unit *unit = find_unit(screen->cmd_unit_id);
    if (unit_usable(unit))
        notify(dside, "Distance from the current unit is %d cells.",
               distance(unit->x, unit->y, x, y));
    else
        cmd_error(dside, "Measurement failed.");
}

}  // namespace

// Goes through current_unit only, so distances can also be measured after the game is over.
void do_distance(a_side *)
{
    a_screen *screen = current_screen();
    a_unit *unit = current_unit(screen);
    if (unit == nullptr)
        return;
    screen->cmd_unit_id = unit->id;
    ask_distance(screen);
}

namespace {

void attack_answer(a_screen *screen, int cancelled);
void ask_attack(a_screen *screen) { ask_position(screen, "Attack where?", attack_answer); }

void attack_answer(a_screen *screen, int cancelled)
{
    if (cancelled)
        return;
    // Help, and the key is taken as the answer too.
    bool help = screen_key(screen) == '?';
    if (help)
        notify(dside, "Click on a location");
    int x, y;
    a_unit *target = nullptr;
    // The help text is left empty because '?' has been handled above; answered_place must still
    // see the key as a possible answer. If it names no place, the question returns without a beep
    // after help and with one otherwise.
    if (!answered_place(screen, {ask_attack, "", nullptr, !help}, &x, &y, &target))
        return;
    a_unit *unit = unit_still_ours(screen);
    if (unit == nullptr)
        return;
    // The place was good but held no unit that could be the target. The command ends here instead
    // of asking again.
    if (target == nullptr) {
        cmd_error(dside, "Nothing to attack!");
        return;
    }
    net_prep_attack_action(unit, unit, target, 100);
}

}  // namespace

void do_attack(a_side *) { ask_about_own_unit(current_screen(), ask_attack); }

// ---- Terrain ----

namespace {

void add_terrain_type_answer(a_screen *screen, int cancelled);
void remove_terrain_type_answer(a_screen *screen, int cancelled);
void add_terrain_place_answer(a_screen *screen, int cancelled);
void remove_terrain_place_answer(a_screen *screen, int cancelled);

// Reads cmd_ttype for the prompt, so the type has to be stored before this is called; asking again
// after a wrong answer then names the same type.
void ask_add_place(a_screen *screen)
{
    std::string prompt = std::string("Add ") + t_type_name(screen->cmd_ttype) + " where?";
    ask_position(screen, prompt.c_str(), add_terrain_place_answer);
}

void ask_remove_place(a_screen *screen)
{
    ask_position(screen, "Remove where?", remove_terrain_place_answer);
}

// What differs between adding and removing terrain.
struct terrain_work {
    int16_t (*acp)(int u, int t);
    const char *none;         // with the unit's handle
    const char *type_prompt;
    const char *type_help;
    void (*ask_place)(a_screen *screen);
    const char *place_help;   // before the type's name
    bool adding;
};

// These give both table lookups the same signature, so that the acp field can point to either.
int16_t acp_to_add(int u, int t) { return ut_acp_to_add_terrain(u, t); }
int16_t acp_to_remove(int u, int t) { return ut_acp_to_remove_terrain(u, t); }

// The first text is used as a format with the unit's handle as its one argument, so it must keep a
// single %s.
const terrain_work adding_terrain = {acp_to_add,
                                     "%s cannot add or alter terrain!",
                                     "Type to add:",
                                     "Type a key to select terrain type.",
                                     ask_add_place,
                                     "Pick a location to add ",
                                     true};
const terrain_work removing_terrain = {acp_to_remove,
                                       "%s cannot remove terrain!",
                                       "Type to remove:",
                                       "Type a key to select terrain type to remove.",
                                       ask_remove_place,
                                       "Pick a location to remove ",
                                       false};

void terrain_type_answer(a_screen *screen, int cancelled, const terrain_work &work,
                         a_modal_handler again)
{
    if (cancelled)
        return;
    // After the help text the key is still offered as an answer; help only silences the beep when
    // it names no terrain.
    bool help = screen_key(screen) == '?';
    if (help)
        notify(dside, "%s", work.type_help);
    int t;
    if (!grok_terrain_type(screen, &t)) {
        if (!help)
            beep();
        // Putting the handler back keeps the question open with the prompt and choices it already
        // has. It has to be the two-argument wrapper, because a modal handler cannot be given the
        // terrain_work.
        screen->modal_handler = again;
        return;
    }
    // Stored before the place is asked for, since both the prompt and terrain_place_answer read
    // it.
    screen->cmd_ttype = static_cast<int16_t>(t);
    work.ask_place(screen);
}

void add_terrain_type_answer(a_screen *screen, int cancelled)
{
    terrain_type_answer(screen, cancelled, adding_terrain, add_terrain_type_answer);
}

void remove_terrain_type_answer(a_screen *screen, int cancelled)
{
    terrain_type_answer(screen, cancelled, removing_terrain, remove_terrain_type_answer);
}

// Both place handlers end here. The unit is looked up again only after the place is accepted, and
// the terrain's subtype then decides whether the picked cell, a direction from the unit or the
// unit's own cell is worked on.
void terrain_place_answer(a_screen *screen, int cancelled, const terrain_work &work)
{
    if (cancelled)
        return;
    int t = screen->cmd_ttype;
    int x, y;
    std::string help = work.place_help + std::string(t_type_name(t)) + ".";
    if (!answered_place(screen, {work.ask_place, help, nullptr, true}, &x, &y))
        return;
    a_unit *unit = unit_still_ours(screen);
    if (unit == nullptr)
        return;
    int subtype = t_subtype(t);
    // Subtype 0 fills a whole cell: adding alters the picked cell, and removing is refused.
    if (subtype == 0) {
        if (work.adding)
            net_prep_alter_cell_action(unit, unit, x, y, t);
        else
            cmd_error(dside, "can't remove cell terrain!");
    } else if (subtype == 1 || subtype == 2) {
        // The unit's own cell gives an offset of 0, 0, which has no direction, so the place is
        // asked for again.
        if (work.adding && x == unit->x && y == unit->y) {
            beep();
            notify(dside, "Pick an adjacent location.");
            work.ask_place(screen);
            return;
        }
        // Only the direction of the pick counts, not how far away it is. For a unit at 10, 10 and
        // a pick at 13, 10 the offset is 3, 0, and the work is still ordered at 10, 10 on the side
        // facing the pick.
        int dir = closest_dir(x - unit->x, y - unit->y);
        if (work.adding)
            net_prep_add_terrain_action(unit, unit, unit->x, unit->y, dir, t);
        else
            net_prep_remove_terrain_action(unit, unit, unit->x, unit->y, dir, t);
    } else {
        // For the remaining subtypes the picked place does not matter: the work is ordered at the
        // unit's own cell with a fixed 1 in place of a direction.
        if (work.adding)
            net_prep_add_terrain_action(unit, unit, unit->x, unit->y, 1, t);
        else
            net_prep_remove_terrain_action(unit, unit, unit->x, unit->y, 1, t);
    }
}

void add_terrain_place_answer(a_screen *screen, int cancelled)
{
    terrain_place_answer(screen, cancelled, adding_terrain);
}

void remove_terrain_place_answer(a_screen *screen, int cancelled)
{
    terrain_place_answer(screen, cancelled, removing_terrain);
}

void start_terrain_work(const terrain_work &work, a_modal_handler type_answer)
{
    a_screen *screen = current_screen();
    a_unit *unit = own_unit(screen);
    if (unit == nullptr)
        return;
    // Marks each terrain the unit can work on with 1 in the shared scratch array, which is then
    // the list of choices for the question. The last match is remembered, so with a count of 1 it
    // is the single choice and the type question is skipped.
    int count = 0, only = -1;
    for (int t = 0; t < numttypes; ++t) {
        tmp_t_array[t] = work.acp(unit->type, t) >= 1 ? 1 : 0;
        if (tmp_t_array[t]) {
            ++count;
            only = t;
        }
    }
    if (count == 0) {
        cmd_error(dside, work.none, unit_handle(dside, unit));
        return;
    }
    // Stored ahead of both branches, because the place handler looks the unit up by this id
    // whichever way it is reached.
    screen->cmd_unit_id = unit->id;
    if (count == 1) {
        screen->cmd_ttype = static_cast<int16_t>(only);
        work.ask_place(screen);
    } else {
        ask_terrain_type(screen, work.type_prompt, tmp_t_array, type_answer);
    }
}

}  // namespace

void do_add_terrain(a_side *) { start_terrain_work(adding_terrain, add_terrain_type_answer); }
void do_remove_terrain(a_side *)
{
    start_terrain_work(removing_terrain, remove_terrain_type_answer);
}

// ---- Movement ----

void do_dir(a_side *)
{
    a_screen *screen = current_screen();
    a_unit *unit = own_unit(screen);
    // Both the action and the plan are needed to give a move order; a unit without either is
    // passed over silently.
    if (unit == nullptr || unit->act == nullptr || unit->plan == nullptr)
        return;
    int dir = -1, dir2 = -1, mod = 0;
    // Takes the direction from the key just typed. A result of 0 means the key is no direction,
    // and dir must not be used then.
    if (char_to_dir(tmpkey, &dir, &dir2, &mod) == 0) {
        cmd_error(dside, "what direction is that?!?");
        return;
    }
    // A prefix of 2 or more becomes a task the unit carries out by itself: 5 orders five steps in
    // that direction. Anything less is a single step, tried at once below.
    if (screen->prefix >= 2) {
        if (DebugG)
            debugg_printf("Ordering %s to move %d %s\n", unit_desig(unit), screen->prefix,
                          dirnames[dir]);
        net_set_move_dir_task(unit, dir, screen->prefix);
        return;
    }
    int nx, ny;
    // There is no neighbour in that direction at the edge of the area, and nx, ny must not be
    // used.
    if (!point_in_dir(unit->x, unit->y, dir, &nx, &ny)) {
        beep();
        return;
    }
    int reason = 0;
    // The unit found on top of the destination, or null for an empty cell, goes along with the
    // step. On failure the reason comes back as a code, which is turned into text for the player.
    if (!advance_into_cell(dside, unit, nx, ny, top_unit(nx, ny), &reason)) {
        char buf[BUFSIZE];
        advance_failure_desc(buf, sizeof buf, unit, reason);
        notify(dside, "%s", buf);
        beep();
    }
}

void do_dir_multiple(a_side *side)
{
    // The large prefix replaces one the player may have typed and puts do_dir on its task branch,
    // so the unit keeps going instead of taking one step.
    if (a_screen *screen = current_screen())
        screen->prefix = 9999;
    do_dir(side);
}

namespace {

void move_to_answer(a_screen *screen, int cancelled);
void ask_move_to(a_screen *screen) { ask_position(screen, "Move to where?", move_to_answer); }

void move_to_answer(a_screen *screen, int cancelled)
{
    if (cancelled)
        return;
    int x, y;
    if (!answered_place(screen,
                        {ask_move_to, "", "Invalid position. Please pick a new destination.", true},
                        &x, &y))
        return;
    a_unit *unit = unit_still_ours(screen);
    if (unit == nullptr)
        return;
    // A destination that cannot be ordered brings the question back, so the player can pick
    // another without repeating the command.
    if (!impl_move_to(dside, unit, x, y, 0)) {
        beep();
        ask_move_to(screen);
    }
}

}  // namespace

void do_move_to(a_side *)
{
    a_screen *screen = current_screen();
    // Tells the player at once that the unit is immobile instead of after a place has been picked.
    // Validity is tested first because the unit's type is read here; designers pass, whatever the
    // unit's speed.
    if (screen != nullptr && current_unit_still_valid(screen) && !is_designer(dside)
        && u_speed(screen->curunit->type) <= 0) {
        cmd_error(dside, "%s cannot move at all!", unit_handle(dside, screen->curunit));
        return;
    }
    ask_about_own_unit(screen, ask_move_to);
}

void do_occupant(a_side *)
{
    a_screen *screen = current_screen();
    a_unit *unit = current_unit(screen);
    if (unit == nullptr)
        return;
    // On along the cell's order, past the units this side may not make
    // current, until back at the current unit.  Every unit of the cell is
    // a live unit, so a walk that has not come back after that many steps
    // has lost its way.
    a_unit *next = find_next_occupant(unit);
    // With 5 live units the walk moves on at most five times and gives up at the sixth test. The
    // null test must come before may_be_current, which accepts null once the game is over.
    for (int32_t steps = 0; next != nullptr && next != unit && !may_be_current(next); ++steps) {
        if (steps >= numliveunits) {
            next = nullptr;
            break;
        }
        next = find_next_occupant(next);
    }
    // Null means the walk ended or was given up, and the unit itself means there is no other to
    // choose. In both cases the selection stays as it was.
    if (next == nullptr || next == unit) {
        beep();
        return;
    }
    set_current_unit(screen, next);
}

// ---- Unit orders ----

namespace {

// The answer to a unit type question: 1 with the type; otherwise the
// question stays, after the help for '?' (the choices are listed too) or a
// beep for a wrong key.
int answered_unit_type(a_screen *screen, int cancelled, const char *help_text,
                       a_modal_handler again, int *typep)
{
    // Cancelling a type question also has to undo its state on the screen, which a cancelled place
    // question does not need.
    if (cancelled) {
        cancel_unit_type(screen);
        return 0;
    }
    // A '?' counts as a call for help only while no type is chosen; otherwise a choice already
    // recorded in chosen_utype would be taken for one.
    bool help = screen_key(screen) == '?' && screen->chosen_utype == -1;
    if (help)
        notify(dside, "%s", help_text);
    if (grok_unit_type(screen, typep))
        return 1;
    if (!help)
        beep();
    // The handler must be set again to keep the question open, as its prompt and choices are not
    // put up a second time.
    screen->modal_handler = again;
    return 0;
}

void change_type_answer(a_screen *screen, int cancelled)
{
    int type;
    if (!answered_unit_type(screen, cancelled,
                            "Type a key or click in the unit list to select new type (or hit "
                            "<esc> to cancel).",
                            change_type_answer, &type))
        return;
    // The answer can be accepted and still name no type; nothing is changed then.
    if (type < 0)
        return;
    if (a_unit *unit = unit_still_ours(screen))
        impl_change_type(dside, unit, type);
}

}  // namespace

void do_change_type(a_side *)
{
    a_screen *screen = current_screen();
    // With no current unit at all the command ends silently, before own_unit would complain.
    if (screen == nullptr || screen->curunit == nullptr)
        return;
    a_unit *unit = own_unit(screen);
    if (unit == nullptr)
        return;
    // Control is not ownership: side_controls_unit can accept a unit of another side, but only the
    // display side's own units may change type here.
    if (unit->side != dside) {
        cmd_error(dside, "%s is not your unit!", unit_handle(dside, unit));
        return;
    }
    int count = 0, only = -1;
    for (int u = 0; u < numutypes; ++u) {
        // A nonzero entry in the table makes the type a choice. With one choice the change is
        // ordered at once, and with more the marks serve as the list for the question.
        tmp_u_array[u] = uu_acp_to_change_type(unit->type, u) != 0 ? 1 : 0;
        if (tmp_u_array[u]) {
            ++count;
            only = u;
        }
    }
    if (count == 0) {
        cmd_error(dside, "Cannot change to any type right now!");
    } else if (count == 1) {
        impl_change_type(dside, unit, only);
    } else {
        screen->cmd_unit_id = unit->id;
        ask_unit_type(screen, "Type to change into:", tmp_u_array, change_type_answer);
    }
}

namespace {

// The tests run from the plainest refusal to the full rules check. The unit itself is tested
// before its side, since its side would match as well and give the less exact message. The order
// is sent only after check_fire_at_action accepts it, so that the player hears why a shot is
// impossible.
void fire_at_cell(a_unit *unit, int x, int y)
{
    a_unit *target = top_unit(x, y);
    if (target == nullptr) {
        cmd_error(dside, "Nothing there to fire at!");
    } else if (target == unit) {
        cmd_error(dside, "You can't fire at yourself!");
    } else if (target->side == unit->side) {
        cmd_error(dside, "You can't fire at one of your own units!");
    } else if (int rslt = check_fire_at_action(unit, unit, target, -1); rslt != H_ACTION_OK) {
        cmd_error(dside, "%s fire at unit not valid: %s", unit_handle(dside, unit),
                  action_result_desc(rslt));
    } else {
        net_prep_fire_at_action(unit, unit, target, -1);
    }
}

// Needs no target, so an empty cell is acceptable; only the area's bounds and the rules check can
// refuse.
void fire_into_cell(a_unit *unit, int x, int y)
{
    if (!inside_area(x, y)) {
        cmd_error(dside, "Cannot fire outside the world!");
    } else if (int rslt = check_fire_into_action(unit, unit, x, y, 0, -1); rslt != H_ACTION_OK) {
        cmd_error(dside, "%s fire into %d,%d not valid: %s", unit_handle(dside, unit), x, y,
                  action_result_desc(rslt));
    } else {
        net_prep_fire_into_action(unit, unit, x, y, 0, -1);
    }
}

void fire_answer(a_screen *screen, int cancelled);
void fire_into_answer(a_screen *screen, int cancelled);
void ask_fire_at(a_screen *screen) { ask_position(screen, "Fire at what unit?", fire_answer); }
void ask_fire_into(a_screen *screen)
{
    ask_position(screen, "Fire into which location?", fire_into_answer);
}

void fire_answer(a_screen *screen, int cancelled)
{
    int x, y;
    // The cancel test comes first so that the key that cancels is not read as a place. This
    // question has neither help, complaint nor beep: a wrong answer just brings it back.
    if (cancelled || !answered_place(screen, {ask_fire_at, "", nullptr, false}, &x, &y))
        return;
    if (a_unit *unit = unit_still_ours(screen))
        fire_at_cell(unit, x, y);
}

void fire_into_answer(a_screen *screen, int cancelled)
{
    int x, y;
    if (cancelled || !answered_place(screen, {ask_fire_into, "", nullptr, false}, &x, &y))
        return;
    if (a_unit *unit = unit_still_ours(screen))
        fire_into_cell(unit, x, y);
}

// Whether the command runs for the key just typed, rather than for a line
// typed to "other".
bool from_key(const a_screen *screen) { return tmpkey != 0 && screen->key == tmpkey; }

}  // namespace

void do_fire(a_side *)
{
    a_screen *screen = current_screen();
    a_unit *unit = own_unit(screen);
    if (unit == nullptr)
        return;
    // Typed as a key, the command fires where the pointer was when the key was pressed. From a
    // typed command line there is no such position, so the target is asked for.
    if (!from_key(screen)) {
        screen->cmd_unit_id = unit->id;
        ask_fire_at(screen);
        return;
    }
    int x, y;
    // The recorded position is in screen coordinates and has to be turned into a cell first; x and
    // y are set only when this succeeds.
    if (!s_nearest_cell(screen, screen->key_sx, screen->key_sy, &x, &y)) {
        cmd_error(dside, "Cannot fire outside the world!");
        return;
    }
    fire_at_cell(unit, x, y);
}

void do_fire_into(a_side *)
{
    a_screen *screen = current_screen();
    a_unit *unit = own_unit(screen);
    if (unit == nullptr)
        return;
    if (!from_key(screen)) {
        screen->cmd_unit_id = unit->id;
        ask_fire_into(screen);
        return;
    }
    // Here the cell recorded with the key is used directly, and fire_into_cell refuses one outside
    // the world.
    fire_into_cell(unit, screen->key_x, screen->key_y);
}

namespace {

void formation_answer(a_screen *screen, int cancelled);
void ask_formation(a_screen *screen) { ask_position(screen, "Form up on who?", formation_answer); }

void formation_answer(a_screen *screen, int cancelled)
{
    int x, y;
    if (cancelled
        || !answered_place(screen,
                           {ask_formation, "Click on a unit that you want to follow.", nullptr, true},
                           &x, &y))
        return;
    a_unit *unit = unit_still_ours(screen);
    if (unit == nullptr)
        return;
    a_unit *leader = top_unit(x, y);
    // unit_usable also covers an empty cell, as top_unit then gives null. The leader may belong to
    // another side as long as it is trusted.
    if (unit_usable(leader) && leader != unit && trusted_side(unit->side, leader->side)) {
        // The first handle is copied, so the message stays right even if the second call to
        // unit_handle reuses the same storage.
        std::string handle = unit_handle(dside, unit);
        // The offset is the unit's present position relative to the leader: a unit at 12, 7 with
        // its leader at 10, 8 keeps 2, -1.
        net_set_formation(unit, leader, unit->x - leader->x, unit->y - leader->y, 1, 1);
        notify(dside, "%s to keep formation with %s.", handle.c_str(),
               unit_handle(dside, leader));
    } else if (unit->plan != nullptr && unit->plan->formation != nullptr) {
        // Picking a place without a fit leader, the unit's own cell included, ends a formation
        // that exists. Only a unit without one gets the error below.
        net_set_formation(unit, nullptr, 0, 0, 0, 0);
        notify(dside, "%s no longer keeping formation.", unit_handle(dside, unit));
    } else {
        cmd_error(dside, "Nobody here to form on!");
    }
}

}  // namespace

void do_set_formation(a_side *) { ask_about_own_unit(current_screen(), ask_formation); }

namespace {

// Shared by the prefix and the question of do_give_unit. Giving a unit to the side that has it
// already does nothing and says nothing.
void give_unit_to(a_unit *unit, a_side *side)
{
    if (unit == nullptr || unit->side == side)
        return;
    // A designer's change is made directly, without the rules check or the notice that players
    // get.
    if (is_designer(dside)) {
        net_designer_change_side(unit, side);
        return;
    }
    // No side and the independent side mean the same here. Both are turned into indepside before
    // the check, so the check and the order see the same side.
    const bool independence = side == nullptr || side == indepside;
    if (independence)
        side = indepside;
    // Told as given only when the change of side will be done as ordered.
    if (int rslt = check_change_side_action(unit, unit, side); rslt != H_ACTION_OK) {
        cmd_error(dside, "%s change side not valid: %s", unit_handle(dside, unit),
                  action_result_desc(rslt));
        return;
    }
    if (independence) {
        notify(dside, "You give %s its independence.", unit_handle(dside, unit));
    } else {
        std::string handle = unit_handle(dside, unit);
        notify(dside, "You give %s to %s.", handle.c_str(), short_side_title(side));
    }
    net_prep_change_side_action(unit, unit, side);
}

void give_unit_answer(a_screen *screen, int cancelled)
{
    if (cancelled)
        return;
    a_side *side = nullptr;
    if (!grok_side(screen, &side)) {
        // No side was recognised, so the handler is set again and the question stays open, without
        // a beep.
        screen->modal_handler = give_unit_answer;
        return;
    }
    if (current_unit_still_valid(screen))
        give_unit_to(screen->curunit, side);
}

}  // namespace

void do_give_unit(a_side *)
{
    a_screen *screen = current_screen();
    a_unit *unit = own_unit(screen);
    if (unit == nullptr)
        return;
    // A prefix from 0 to numsides names the receiver by number and skips the question: with 4
    // sides, 2 gives to side 2, while 7 or a negative prefix asks.
    if (screen->prefix >= 0 && screen->prefix <= numsides) {
        give_unit_to(unit, side_n(screen->prefix));
        return;
    }
    ask_side(screen, "To whom do you wish to give the unit?", nullptr, give_unit_answer);
}

void do_produce(a_side *)
{
    a_screen *screen = current_screen();
    a_unit *unit = current_unit(screen);
    if (unit == nullptr)
        return;
    if (!can_produce(unit)) {
        cmd_error(dside, "cannot do active production");
        return;
    }
    // Without a positive prefix the task gets a count of 9999, which in practice means to go on
    // producing.
    int count = screen->prefix > 0 ? screen->prefix : 9999;
    for (int m = 0; m < nummtypes; ++m) {
        // The first material in table order with a positive cost is taken: with costs 0, 1 and 3
        // the second is produced and the third is not considered.
        if (um_acp_to_produce(unit->type, m) > 0) {
            net_push_produce_task(unit, m, count);
            return;
        }
    }
}

namespace {

void build_place_answer(a_screen *screen, int cancelled);

// The prompt is built from chosen_utype, so the type must be set before this is called and kept
// until the place is settled.
void ask_build_place(a_screen *screen)
{
    std::string prompt = std::string("Build ") + u_type_name(screen->chosen_utype) + " where?";
    ask_position(screen, prompt.c_str(), build_place_answer);
}

// Builds the type at the unit's own cell, or asks where when the unit can
// move or create at a distance.
void build_type(a_screen *screen, a_unit *unit, int type)
{
    // A unit that can neither move nor create at a distance has only its own cell to build in, so
    // no place is asked for. Otherwise the type and the unit's id are stored for
    // build_place_answer, which runs later.
    if (u_speed(unit->type) >= 1 || uu_create_range(unit->type, type) >= 1) {
        screen->chosen_utype = static_cast<int16_t>(type);
        screen->cmd_unit_id = unit->id;
        ask_build_place(screen);
    } else if (impl_build(dside, unit, type, unit->x, unit->y, screen->prefix)) {
        screen->chosen_utype = -1;
    }
}

void build_place_answer(a_screen *screen, int cancelled)
{
    // The type being placed must not answer the next type question.
    if (cancelled) {
        screen->chosen_utype = -1;
        return;
    }
    int x, y;
    if (!answered_place(screen,
                        {ask_build_place,
                         "Pick a location where you would like to build (or hit <esc> to cancel).",
                         "Invalid position. Please pick a new location.", true},
                        &x, &y))
        return;
    a_unit *unit = unit_still_ours(screen);
    if (unit == nullptr)
        return;
    // The type is given up only after the build is ordered. On failure it is kept, and the place
    // is asked for again with the same prompt.
    if (impl_build(dside, unit, screen->chosen_utype, x, y, screen->prefix)) {
        screen->chosen_utype = -1;
    } else {
        beep();
        ask_build_place(screen);
    }
}

void build_type_answer(a_screen *screen, int cancelled)
{
    int type;
    if (!answered_unit_type(screen, cancelled,
                            "Type a key or click on a unit type to select build (or hit <esc> to "
                            "cancel).",
                            build_type_answer, &type))
        return;
    if (a_unit *unit = unit_still_ours(screen))
        build_type(screen, unit, type);
}

}  // namespace

void do_build(a_side *)
{
    a_screen *screen = current_screen();
    a_unit *unit = own_unit(screen);
    if (unit == nullptr)
        return;
    if (!can_build(unit)) {
        cmd_error(dside, "%s can't build anything!", unit_handle(dside, unit));
        return;
    }
    int count = 0, only = -1;
    for (int u = 0; u < numutypes; ++u) {
        // Marks the types that can be built now, for the question below; a single match is used
        // directly.
        tmp_u_array[u] = unit_can_build_type(unit, u) ? 1 : 0;
        if (tmp_u_array[u]) {
            ++count;
            only = u;
        }
    }
    // A unit inside another may build if the transport's type allows it, or if its single choice
    // can be work on the transport itself. That needs an incomplete transport, such as one with cp
    // 6 where its type needs 10, and a unit able to build that type. With nothing to build this
    // test is skipped, so that the plainer message is given.
    if (a_unit *transport = unit->transport; transport != nullptr && count > 0) {
        // Working on the transport that is still being built is allowed.
        bool on_transport = count == 1 && transport->cp < u_cp(transport->type)
                            && uu_acp_to_build(unit->type, transport->type) >= 1;
        if (!uu_occ_can_build(transport->type, unit->type) && !on_transport) {
            cmd_error(dside, "%s can't build anything while inside another unit!",
                      unit_handle(dside, unit));
            return;
        }
    }
    if (count == 0) {
        cmd_error(dside, "Nothing to build right now!");
    } else if (count == 1) {
        build_type(screen, unit, only);
    } else {
        screen->cmd_unit_id = unit->id;
        ask_unit_type(screen, "Type to build:", tmp_u_array, build_type_answer);
    }
}

void do_repair(a_side *)
{
    a_screen *screen = current_screen();
    a_unit *unit = own_unit(screen);
    if (unit == nullptr)
        return;
    // The unit is tried as its own repairer first, and its transport only if that is refused. The
    // same check is made for both, so the order sent has already passed it, and the repairer found
    // is the one that acts.
    a_unit *repairer = nullptr;
    if (check_repair_action(unit, unit, unit) == H_ACTION_OK)
        repairer = unit;
    else if (unit->transport != nullptr
             && check_repair_action(unit->transport, unit->transport, unit) == H_ACTION_OK)
        repairer = unit->transport;
    if (repairer == nullptr) {
        cmd_error(dside, "No repair possible right now");
        return;
    }
    net_prep_repair_action(repairer, repairer, unit);
}

void do_collect(a_side *)
{
    a_screen *screen = current_screen();
    a_unit *unit = own_unit(screen);
    if (unit == nullptr)
        return;
    if (nummtypes == 0) {
        cmd_error(dside, "No materials to collect");
        return;
    }
    // The material is the first word after the command, so without an argument there is nothing to
    // look up.
    if (cmdargstr == nullptr || cmdargstr[0] == '\0') {
        cmd_error(dside, "No material name given");
        return;
    }
    std::string word;
    get_next_arg(cmdargstr, word);
    int m = mtype_from_name(word.c_str());
    if (m < 0) {
        cmd_error(dside, "`%s' is not a recognized material name", word.c_str());
        return;
    }
    // The task is set for the unit's present cell, and a unit without a plan cannot hold one, so
    // nothing happens then.
    if (unit->plan != nullptr)
        net_set_collect_task(unit, m, unit->x, unit->y);
}

namespace {

void name_answer(a_screen *screen, int cancelled)
{
    if (cancelled)
        return;
    char *text = nullptr;
    // Until the text is complete the handler has to be set again. Once it succeeds the text
    // belongs to this function, which frees it even when the unit is gone; the other text handlers
    // follow the same rule.
    if (!grok_string(screen, &text)) {
        screen->modal_handler = name_answer;
        return;
    }
    if (a_unit *unit = unit_still_ours(screen))
        net_set_unit_name(dside, unit, text);
    free(text);
}

}  // namespace

void do_name(a_side *)
{
    a_screen *screen = current_screen();
    a_unit *unit = own_unit(screen);
    if (unit == nullptr)
        return;
    screen->cmd_unit_id = unit->id;
    std::string prompt = std::string("New name for ") + unit_handle(dside, unit) + ":";
    ask_string(screen, prompt.c_str(), unit->name, name_answer);
}

// ---- Side and game ----

namespace {

void message_answer(a_screen *screen, int cancelled)
{
    if (cancelled)
        return;
    char *text = nullptr;
    if (!grok_string(screen, &text)) {
        screen->modal_handler = message_answer;
        return;
    }
    // The addressee was stored by do_message when the question was put; null stands for everybody.
    a_side *to = screen->cmd_side;
    if (text[0] == '\0') {
        notify(dside, "You keep your mouth shut.");
    } else if (to != nullptr) {
        notify(dside, "You send the message.");
        // The receivers are a bit mask by side number: side 3 gives 1 << 3 = 8. The broadcast
        // below passes -1, which has every bit set.
        net_send_message(dside, int32_t{1} << side_number(to), text);
    } else {
        notify(dside, "You broadcast to everybody.");
        net_send_message(dside, -1, text);
    }
    free(text);
}

void other_answer(a_screen *screen, int cancelled)
{
    if (cancelled)
        return;
    char *text = nullptr;
    if (!grok_string(screen, &text)) {
        screen->modal_handler = other_answer;
        return;
    }
    // An empty line is answered with a notice, a lone '?' is dropped silently, and anything else
    // is run as a command.
    if (text[0] == '\0')
        notify(dside, "No command.");
    else if (strcmp(text, "?") != 0)
        execute_long_command(dside, text);
    free(text);
}

}  // namespace

void do_message(a_side *)
{
    a_screen *screen = current_screen();
    if (screen == nullptr)
        return;
    // The prefix picks the side to write to. If no side has that number the message becomes a
    // broadcast.
    a_side *to = side_n(screen->prefix);
    std::string prompt;
    if (to == dside)
        prompt = "Message to yourself: ";
    else if (to != nullptr)
        prompt = std::string("Message to ") + short_side_title(to) + ": ";
    else
        prompt = "Broadcast to all: ";
    // Kept for message_answer, so that a prefix changed before the answer comes cannot redirect
    // the message.
    screen->cmd_side = to;
    ask_string(screen, prompt.c_str(), nullptr, message_answer);
}

void do_other(a_side *)
{
    if (a_screen *screen = current_screen())
        ask_string(screen, "Command:", "", other_answer);
}

void do_standing_orders(a_side *)
{
    if (!game_check())
        return;
    // The order is parsed directly here and not sent through one of the net_ calls, so it is
    // refused where other copies of the game would have to hear of it.
    if (networked_game()) {
        cmd_error(dside, "Not available in a networked game.");
        return;
    }
    if (cmdargstr == nullptr || cmdargstr[0] == '\0') {
        cmd_error(dside, "No arguments given.");
        return;
    }
    std::string text = cmdargstr;
    if (parse_standing_order(dside, text.c_str()) < 0)
        cmd_error(dside, "Parse error");
}

// The display side's view of the whole map, in PostScript, written to
// "view.ps" in the current directory with the default settings.
void do_print_view(a_side *)
{
    a_print_parameters params{};
    init_ps_print(&params);
    dump_ps_view(dside, &params, "view.ps");
}

// Returns nonzero when the game was written. The file name belongs to the caller of
// saved_game_filename and is freed here whether or not the write succeeded.
int save_game_now()
{
    char *path = saved_game_filename();
    int ok = write_entire_game_state(path);
    free(path);
    return ok;
}

void do_save(a_side *)
{
    if (game_check())
        save_game_now();
}

// ---- Quitting and resigning ----

namespace {

// A modal handler gets only the screen and the cancel flag, so whether to exit afterwards is
// carried by which of these two is installed.
void surrender_then_exit(a_screen *screen, int cancelled);
void surrender_and_stay(a_screen *screen, int cancelled);

void surrender_answer(a_screen *screen, int cancelled, bool then_exit)
{
    if (cancelled)
        return;
    a_side *side = nullptr;
    if (!grok_side(screen, &side)) {
        // The same variant must be set again, or a second try would forget whether the program is
        // to end.
        screen->modal_handler = then_exit ? surrender_then_exit : surrender_and_stay;
        return;
    }
    // The resignation is sent before the program ends, as nothing could send it afterwards.
    net_resign_game(dside, side);
    if (then_exit)
        exit_pelko();
}

void surrender_then_exit(a_screen *screen, int cancelled)
{
    surrender_answer(screen, cancelled, true);
}

void surrender_and_stay(a_screen *screen, int cancelled)
{
    surrender_answer(screen, cancelled, false);
}

// Resigns: to nobody with fewer than 3 sides, else to the side asked for.
void resign_now(a_screen *screen, bool then_exit)
{
    // With 2 sides there is no choice of whom to surrender to, so the resignation goes out at
    // once; from 3 sides on the player is asked.
    if (numsides < 3) {
        net_resign_game(dside, nullptr);
        if (then_exit)
            exit_pelko();
        return;
    }
    ask_side(screen, "To whom do you wish to surrender?", nullptr,
             then_exit ? surrender_then_exit : surrender_and_stay);
}

void quit_answer(a_screen *screen, int cancelled)
{
    // Cancelling counts as no, and is tested first so that the cancelling key is not read as an
    // answer. The other yes-or-no handlers do the same.
    if (!cancelled && grok_bool(screen))
        exit_pelko();
}

void give_up_answer(a_screen *screen, int cancelled)
{
    if (!cancelled && grok_bool(screen))
        resign_now(screen, true);
}

void save_first_answer(a_screen *screen, int cancelled)
{
    if (cancelled)
        return;
    if (grok_bool(screen)) {
        // A save that fails has said why; the game is kept.
        if (save_game_now() && gamestatesafe)
            exit_pelko();
        // Reached when the write failed or gamestatesafe is still unset after it; the player stays
        // in the game.
        notify(dside, "Not quitting, since the game could not be saved.");
    } else {
        // Declining to save does not end the program yet: the player must agree to give up, and
        // resign_now then resigns before it exits.
        ask_bool(screen, "You cannot quit without resigning; give up now?", 0, give_up_answer);
    }
}

void leave_answer(a_screen *screen, int cancelled)
{
    if (!cancelled && grok_bool(screen)) {
        // Unlike quit_answer, this takes the side out of the game before exiting.
        remove_side_from_game(dside);
        exit_pelko();
    }
}

void resign_answer(a_screen *screen, int cancelled)
{
    if (!cancelled && grok_bool(screen))
        resign_now(screen, false);
}

void really_do_design(a_side *side)
{
    net_become_designer(side);
    if (ui == nullptr)
        return;
    // Puts every screen into the state do_survey keeps for designers: surveying, with autoselect
    // off.
    for (a_screen *screen = ui->screens; screen != nullptr; screen = screen->next) {
        redraw_screen(screen);
        screen->autoselect = 0;
        screen->mode = CURSOR_SURVEY;
    }
}

void design_answer(a_screen *screen, int cancelled)
{
    if (!cancelled && grok_bool(screen))
        really_do_design(dside);
}

}  // namespace

void do_quit(a_side *)
{
    a_screen *screen = current_screen();
    // Before play starts nothing is lost by leaving.  A game held for its
    // designers has started for them, on every copy alike: a client hears
    // of the first pass only once nobody designs.
    if (screen == nullptr || dside == nullptr || endofgame || (beforestart && numdesigners == 0))
        exit_pelko();
    // The exit above must not return, because it is also taken when dside is null, and dside is
    // read here.
    if (dside->ingame) {
        // The first case is a plain quit: the state is safe, the others agree, or the side is a
        // designer. Failing that, a game with scorekeepers and no designers offers to save first
        // and otherwise demands a resignation. Without scorekeepers, or with designers about, the
        // side may simply leave.
        if (gamestatesafe || all_others_willing_to_quit(dside) || is_designer(dside)) {
            ask_bool(screen, "Do you really want to quit?", 0, quit_answer);
        } else if (numscorekeepers > 0 && numdesigners == 0) {
            ask_bool(screen, "Do you want to save the game before quitting?", 0,
                     save_first_answer);
        } else {
            ask_bool(screen, "Do you want to leave this game?", 0, leave_answer);
        }
    } else if (all_others_willing_to_quit(dside) || num_active_displays() == 1) {
        // A side already out of the game may go if the others are willing to quit or if this is
        // the only active display left.
        exit_pelko();
    } else {
        notify(dside, "Your side is out of the game, which goes on: you can quit once the "
                      "others are willing to quit.");
        beep();
    }
}

void do_resign(a_side *)
{
    a_screen *screen = current_screen();
    if (screen == nullptr || dside == nullptr || endofgame) {
        notify(dside, "Game is already over.");
        beep();
    } else if (dside->ingame) {
        // Confirmed first; resign_answer then calls resign_now, which may go on to ask for the
        // side to surrender to.
        ask_bool(screen, "Are you sure you want to resign now?", 0, resign_answer);
    } else {
        notify(dside, "You are already out of the game.");
        beep();
    }
}

void do_design(a_side *)
{
    a_screen *screen = current_screen();
    if (screen == nullptr)
        return;
    // Stepping down happens at once, while becoming a designer has to be confirmed. ui is known to
    // exist here, because current_screen found a screen through it.
    if (is_designer(dside)) {
        net_become_nondesigner(dside);
        for (a_screen *s = ui->screens; s != nullptr; s = s->next) {
            s->mode = CURSOR_SURVEY;
            set_tool_cursor(s);
        }
        // Coverage and views are rebuilt and every screen redrawn, so that the display no longer
        // shows the state it had for the designer.
        do_refresh(dside);
    } else {
        ask_bool(screen, "Do you really want to start designing?", 0, design_answer);
    }
}
