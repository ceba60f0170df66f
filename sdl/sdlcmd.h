// The interface's own part of every command: reporting a command that
// cannot run, and the units the generic commands act on (at most the
// current screen's current unit).
#pragma once

#include "core/frontend.h"

struct a_screen;

// Writes "Beep!" to standard output.
void beep();

// Whether the screen's current unit may still be commanded: a real type,
// hit points above 0, inside the area and still the unit first chosen.
bool current_unit_still_valid(const a_screen *screen);

// Gives back the selection's vector.
void reset_sdl_commands();
