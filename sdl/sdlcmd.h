// The interface's own part of every command: reporting a command that
// cannot run, the units the generic commands act on (at most the current
// screen's current unit), and the commands this interface carries out
// itself.
#pragma once

#include "core/frontend.h"

struct a_screen;
struct a_unit;

// Writes "Beep!" to standard output.
void beep();

// Whether the screen's current unit may still be commanded: a real type,
// hit points above 0, inside the area and still the unit first chosen.
bool current_unit_still_valid(const a_screen *screen);

// Gives back the selection's vector.
void reset_sdl_commands();

// The interface's commands (declared in core/frontend.h) act on the current
// screen and its current unit for the display side, whatever side the
// command table passes.  A command that needs more asks a question and
// finishes in its answer handler, which finds its unit again by the id
// kept in cmd_unit_id.

// Whether a unit may be given orders at all: a real type, hit points
// above 0, in the interior of the area.
bool unit_usable(const a_unit *unit);

// Whether the display side may make the unit its current one: a usable
// unit it controls, or any unit once the game is over.
bool may_be_current(a_unit *unit);

// Saves the whole game under the saved-game name; 1 when written.
int save_game_now();
