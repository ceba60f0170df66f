#include "setup/standin.h"

#include "core/generic.h"
#include "core/types.h"

// Replaced by game setup's own, which makes the designator buffers exist.
void prealloc_debug() {}

// Replaced by the synthesis methods' own default list when game setup is
// built.
void set_g_synth_methods_default() { set_g_synth_methods(lispnil); }

// Replaced by game setup's validity check.
int check_game_validity_calls = 0;
void check_game_validity()
{
    ++check_game_validity_calls;
    if (canaddutype)
        disallow_more_unit_types();
    if (canaddttype)
        disallow_more_terrain_types();
    canaddmtype = 0;
    canaddatype = 0;
}

// Replaced by the name that game setup's init_library_path sets.
const char *standard_game_name = "standard";
