// Command errors and the selection of the SDL interface.
#include "sdl/sdlcmd.h"

#include <cstdarg>
#include <cstdio>

#include "core/types.h"
#include "sdl/sdlmain.h"
#include "sdl/sdlscreen.h"
#include "text/nlang.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

// The one vector the selection is answered in, made on first use.
a_unitvector *selection = nullptr;

}  // namespace

void beep()
{
    fputs("Beep!\n", stdout);
}

bool current_unit_still_valid(const a_screen *screen)
{
    if (screen == nullptr)
        return false;
    const a_unit *unit = screen->curunit;
    return unit != nullptr && unit->type >= 0 && unit->type < numutypes && unit->hp > 0
           && inside_area(unit->x, unit->y) && unit->id == screen->curunit_id;
}

// A refusal goes to the side at this display, whichever side the command
// named; the first since the last key also beeps.
void cmd_error(a_side *, const char *format, ...)
{
    if (format != nullptr && format[0] != '\0') {
        va_list args;
        va_start(args, format);
        vnotify(dside, format, args);
        va_end(args);
    }
    if (ui == nullptr)
        return;
    if (ui->errcount++ == 0)
        beep();
}

a_unitvector *get_selected_units(a_side *)
{
    if (selection == nullptr)
        selection = make_unit_vector(2);
    clear_unit_vector(selection);
    a_screen *screen = ui != nullptr ? ui->curscreen : nullptr;
    if (current_unit_still_valid(screen))
        selection = add_unit_to_vector(selection, screen->curunit, 0);
    return selection;
}

void reset_sdl_commands()
{
    if (selection != nullptr)
        free_unit_vector(selection);
    selection = nullptr;
}
