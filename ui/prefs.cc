// The preferences file: one form, a list of (keyword value) bindings.
#include "ui/prefs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/lisp.h"
#include "core/util.h"
#include "gdl/module.h"
#include "turns/run2.h"

// Loads a player's display defaults from a list form and later copies them onto a map view. A
// binding is looked up in one table, which says whether its value goes to a field of default_vp,
// to an int, or to the font family. View fields that were set are also remembered in given_fields,
// so that apply_preferred_view can tell a stored 0 from an absent setting. Bindings must therefore
// be interpreted before a view is started from them, and reset_prefs drops values and memory
// together.
a_vp default_vp;
int default_draw_terrain_images = 0;
int default_draw_transitions = 0;
int default_font_size = 0;
char *default_font_family = nullptr;

namespace {

// The first match wins, so "default-draw-elevations" sets the coverage flag
// as "default-draw-coverage" does.
const a_preference preferences[] = {
    {"default-power", &a_vp::power, nullptr},
    {"default-draw-grid", &a_vp::draw_grid, nullptr},
    {"default-draw-coverage", &a_vp::draw_coverage, nullptr},
    {"default-draw-elevations", &a_vp::draw_coverage, nullptr},
    {"default-draw-lighting", &a_vp::draw_lighting, nullptr},
    {"default-draw-people", &a_vp::draw_people, nullptr},
    {"default-draw-control", &a_vp::draw_control, nullptr},
    {"default-draw-temperature", &a_vp::draw_temperature, nullptr},
    {"default-draw-winds", &a_vp::draw_winds, nullptr},
    {"default-draw-clouds", &a_vp::draw_clouds, nullptr},
    {"default-draw-unit-names", &a_vp::draw_unit_names, nullptr},
    {"default-draw-feature-names", &a_vp::draw_feature_names, nullptr},
    {"default-draw-feature-boundaries", &a_vp::draw_feature_boundaries, nullptr},
    {"default-draw-meridians", &a_vp::draw_meridians, nullptr},
    {"default-meridian-interval", &a_vp::meridian_interval, nullptr},
    {"default-draw-ai", &a_vp::draw_ai, nullptr},
    {"default-draw-terrain-images", nullptr, &default_draw_terrain_images},
    {"default-draw-transitions", nullptr, &default_draw_transitions},
    {"default-font-family", nullptr, nullptr},
    {"default-font-size", nullptr, &default_font_size},
    {"checkpoint-interval", nullptr, &checkpoint_interval},
};

// The fields of default_vp that some binding gave, by field.
std::vector<int16_t a_vp::*> given_fields;

// Pointers to members can be compared for equality but have no order, so a linear search stands in
// for a set. The push in apply_binding is guarded by this test, which keeps the list free of
// duplicates.
bool given(int16_t a_vp::*field)
{
    return std::find(given_fields.begin(), given_fields.end(), field) != given_fields.end();
}

void apply_binding(const char *keyword, a_obj *value)
{
    // The value is converted before the keyword is known. A string given to a numeric keyword
    // therefore stores 0, and a number given to the font family clears it, both without a debug
    // line.
    int number = 0;
    const char *text = nullptr;
    if (numberp(value)) {
        number = c_number(value);
    } else if (stringp(value)) {
        text = c_string(value);
    } else if (Debug) {
        debug_printf("Preference property `%s' not a number or string, setting to zero\n",
                     keyword);
    }
    for (const a_preference &pref : preferences) {
        if (strcmp(pref.keyword, keyword) != 0)
            continue;
        if (pref.view_field != nullptr) {
            // Too large a number is held at the end of the range: 40000 is stored as 32767 instead
            // of wrapping to a negative value.
            default_vp.*pref.view_field = saturated<int16_t>(number);
            if (!given(pref.view_field))
                given_fields.push_back(pref.view_field);
        } else if (pref.number != nullptr) {
            *pref.number = number;
            // A positive interval asks for checkpoints.
            if (pref.number == &checkpoint_interval && number > 0)
                want_checkpoints = 1;
        } else {
            // With repeated font bindings the last one wins, and the earlier copy is released here
            // first.
            free(default_font_family);
            default_font_family = text != nullptr ? copy_string(text) : nullptr;
        }
        return;
    }
    if (Debug)
        debug_printf("Preference binding `%s' unrecognized\n", keyword);
}

}  // namespace

std::span<const a_preference> preference_table() { return preferences; }

void interpret_preferences(a_obj *form)
{
    // The walk ends at the first tail that is not a cons, so a form that is a bare atom applies
    // nothing.
    for (a_obj *rest = form; consp(rest); rest = cdr(rest)) {
        a_obj *binding = car(rest);
        if (!consp(binding)) {
            if (Debug)
                debug_printf("Syntax error in preference binding?\n");
            continue;
        }
        if (!symbolp(car(binding))) {
            if (Debug)
                debug_printf("Syntax error in preference binding head?\n");
            continue;
        }
        apply_binding(c_string(car(binding)), cadr(binding));
    }
}

void get_preferences()
{
    char *name = preferences_filename();
    FILE *fp = open_file(name, "r");
    free(name);
    if (fp == nullptr)
        return;
    int start = 0, end = 0;
    a_obj *form = read_form(fp, &start, &end);
    if (form != lispeof)
        interpret_preferences(form);
    fclose(fp);
}

void apply_preferred_view(a_vp *vp)
{
    for (const a_preference &pref : preferences) {
        // The power is left out of the plain copy because it has to go through set_view_power
        // below.
        if (pref.view_field == nullptr || pref.view_field == &a_vp::power
            || !given(pref.view_field))
            continue;
        vp->*pref.view_field = default_vp.*pref.view_field;
    }
    // The renderer derives its own intervals from a new one.
    if (given(&a_vp::meridian_interval)) {
        vp->lat_meridian_interval = 0;
        vp->lon_meridian_interval = 0;
    }
    // Power 7 is beyond the zoom-in limit.
    if (given(&a_vp::power))
        set_view_power(vp, std::clamp<int>(default_vp.power, 0, NUMPOWERS - 2));
}

void reset_prefs()
{
    default_vp = a_vp{};
    // Swapping with an empty temporary also gives back the storage, which clear() would keep.
    std::vector<int16_t a_vp::*>().swap(given_fields);
    default_draw_terrain_images = 0;
    default_draw_transitions = 0;
    default_font_size = 0;
    free(default_font_family);
    default_font_family = nullptr;
}
