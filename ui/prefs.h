// The player's preferences file: display defaults for new maps, the font
// the interface would like, and the checkpoint interval.  It is read once,
// when the displayed side gets its display, and never written.
#pragma once

#include <cstdint>
#include <span>

#include "ui/ui.h"

struct a_obj;

// The view settings the file gave; the drawing flags, the power and the
// meridian interval hold the file's numbers saturated at the int16 range.
extern a_vp default_vp;
extern int default_draw_terrain_images;
extern int default_draw_transitions;
extern int default_font_size;
// A copy of the file's string, or null.
extern char *default_font_family;

// One keyword of the file and where its value goes: a field of default_vp,
// an int, or (neither) the font family.
struct a_preference {
    const char *keyword;
    int16_t a_vp::*view_field;
    int *number;
};
// The keywords in the order they are matched.
std::span<const a_preference> preference_table();

// Reads the first form of the preferences file (preferences_filename) and
// applies it; a file that cannot be opened changes nothing.
void get_preferences();
// Applies every binding of a list of (keyword value) bindings, in order;
// wrong bindings are skipped (with a debug line while debugging is on).
void interpret_preferences(a_obj *form);
// Starts a new map's view from what the file gave: its power (held to
// 0..6), drawing flags and meridian interval.  What the file did not give
// keeps the view's own value.
void apply_preferred_view(a_vp *vp);

// No preferences read, as at process start.
void reset_prefs();
