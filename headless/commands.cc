// The headless front end's half of the command table: each command of its
// own only records that it was called, with the side, the key, the prefix
// and the argument text; cmd_error records and notifies; the selected units
// are the ones a test chose.
#include "headless/commands.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "core/frontend.h"
#include "core/util.h"
#include "headless/frontend.h"
#include "net/net.h"
#include "text/nlang.h"
#include "ui/cmd.h"
#include "world/side.h"
#include "world/unit.h"

namespace headless {
namespace {

std::vector<a_unitvectorentry> chosen;
a_unitvector selection{0, 0, nullptr};

}  // namespace

void select_units(const std::vector<a_unit *> &units)
{
    chosen.clear();
    for (a_unit *unit : units)
        chosen.push_back(a_unitvectorentry{unit, 0});
}

void forget_commands()
{
    std::vector<a_unitvectorentry>().swap(chosen);
    selection = a_unitvector{0, 0, nullptr};
}

}  // namespace headless

a_unitvector *get_selected_units(a_side *)
{
    headless::selection.size = static_cast<int32_t>(headless::chosen.size());
    headless::selection.numunits = headless::selection.size;
    headless::selection.units = headless::chosen.data();
    return &headless::selection;
}

void cmd_error(a_side *side, const char *format, ...)
{
    char text[BUFSIZE];
    text[0] = '\0';
    if (format != nullptr && format[0] != '\0') {
        va_list args;
        va_start(args, format);
        vsnprintf(text, sizeof text, format, args);
        va_end(args);
    }
    headless::record_command("cmd_error", side, text);
    if (text[0] != '\0')
        notify(side, "%s", text);
}

#define HEADLESS_COMMAND(fn)                                  \
    void fn(a_side *side) { headless::record_command(#fn, side, cmdargstr); }
HEADLESS_COMMAND(do_distance)
HEADLESS_COMMAND(do_up)
HEADLESS_COMMAND(do_recenter)
HEADLESS_COMMAND(do_help)
HEADLESS_COMMAND(do_set_view_angle)
HEADLESS_COMMAND(do_escape)
HEADLESS_COMMAND(do_zoom_out)
HEADLESS_COMMAND(do_zoom_in)
HEADLESS_COMMAND(do_attack)
HEADLESS_COMMAND(do_add_terrain)
HEADLESS_COMMAND(do_dir)
HEADLESS_COMMAND(do_dir_multiple)
HEADLESS_COMMAND(do_change_type)
HEADLESS_COMMAND(do_fire)
HEADLESS_COMMAND(do_set_formation)
HEADLESS_COMMAND(do_fire_into)
HEADLESS_COMMAND(do_give_unit)
HEADLESS_COMMAND(do_occupant)
HEADLESS_COMMAND(do_move_to)
HEADLESS_COMMAND(do_message)
HEADLESS_COMMAND(do_other)
HEADLESS_COMMAND(do_produce)
HEADLESS_COMMAND(do_build)
HEADLESS_COMMAND(do_repair)
HEADLESS_COMMAND(do_quit)
HEADLESS_COMMAND(do_remove_terrain)
HEADLESS_COMMAND(do_refresh)
HEADLESS_COMMAND(do_save)
HEADLESS_COMMAND(do_flash)
HEADLESS_COMMAND(do_survey)
HEADLESS_COMMAND(do_collect)
HEADLESS_COMMAND(do_copying)
HEADLESS_COMMAND(do_follow_action)
HEADLESS_COMMAND(do_standing_orders)
HEADLESS_COMMAND(do_map)
HEADLESS_COMMAND(do_name)
HEADLESS_COMMAND(do_new_map)
HEADLESS_COMMAND(do_orders_popup)
HEADLESS_COMMAND(do_print_view)
HEADLESS_COMMAND(do_resign)
HEADLESS_COMMAND(do_side_closeup)
HEADLESS_COMMAND(do_unit_closeup)
HEADLESS_COMMAND(do_version)
HEADLESS_COMMAND(do_warranty)
HEADLESS_COMMAND(do_world_map)
HEADLESS_COMMAND(do_profile)
HEADLESS_COMMAND(do_trace)
#undef HEADLESS_COMMAND

// The design command: a designer leaves design mode, as at the window.
// Starting to design asks the player first, which this front end cannot:
// that is only recorded.
void do_design(a_side *side)
{
    headless::record_command("do_design", side, cmdargstr);
    if (side != nullptr && side->designer)
        net_become_nondesigner(side);
}
