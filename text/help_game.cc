// The topics that describe the loaded game as a whole: its overview, its
// modules, its scoring, its world, and how the world was set up.
#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "rules/rules.h"
#include "setup/init.h"
#include "setup/mkterr.h"
#include "text/help.h"
#include "world/score.h"
#include "world/side.h"
#include "world/world.h"

namespace {

// Null and empty texts count alike as missing here, so callers need one test before they quote or
// bracket a text.
bool present(const char *text) { return text != nullptr && text[0] != '\0'; }

// Turns null into an empty string, because a null pointer must not reach a "%s" argument; the
// module names, colours and file names below pass through it for that reason.
const char *or_empty(const char *text) { return text != nullptr ? text : ""; }

// An unset Lisp value can be a null pointer or lispnil, and both have to be tested before notes,
// the method list or the side library are used.
bool empty_value(a_obj *value) { return value == nullptr || value == lispnil; }

// The module's title, or its name when it has none.
const char *module_title(const a_module *module)
{
    // The answer is never null: with neither title nor name it is an empty string, so callers can
    // hand it straight to "%s".
    return present(module->title) ? module->title : or_empty(module->name);
}

// " (%s)" with the help text when it is not empty, then the line's end.
void help_suffix(a_textbuffer *buf, const char *help)
{
    if (present(help))
        tbprintf(buf, " (%s)", help);
    // The line's end is written whether or not there was help text, so a caller must not add its
    // own.
    tbcat(buf, "\n");
}

void image_item(a_textbuffer *buf, const char *image)
{
    // The item brings its own leading comma, so a missing image name leaves out comma and label
    // together.
    if (present(image))
        tbprintf(buf, ", image \"%s\"", image);
}

// Writes label and text as in "char 'T'"; for a null or empty text it writes the absent string as
// it stands, so that string must read well without the label.
void char_item(a_textbuffer *buf, const char *text, const char *absent, const char *label)
{
    if (present(text))
        tbprintf(buf, "%s '%s'", label, text);
    else
        tbcat(buf, absent);
}

// Walks the module and those it includes, depth first in include order,
// each module once, calling visit(module, depth).
template <class Visit> void walk_modules(a_module *module, Visit visit)
{
    // Modules already visited. The set is what makes the walk end when modules include each other
    // in a circle, and what keeps a module reached by two paths from being described twice.
    std::unordered_set<const a_module *> seen;
    // An explicit stack takes the place of recursion, so a long chain of includes does not use up
    // the call stack.
    std::vector<std::pair<a_module *, int>> stack = {{module, 0}};
    std::vector<a_module *> includes;
    while (!stack.empty()) {
        // The pair is copied, not bound by reference, because the pop on the next line destroys
        // the stack's last element.
        auto [m, depth] = stack.back();
        stack.pop_back();
        // The test has to be made here as well as at the push: a module can be waiting on the
        // stack twice before its first visit. Say the main module includes A and B, and A includes
        // B too. B is visited under A at depth 2, and the entry pushed earlier at depth 1 is
        // dropped here. A null starting module also ends here, with no visit.
        if (m == nullptr || !seen.insert(m).second)
            continue;
        // The visit comes before the includes are read, so a module's text stands above that of
        // the modules it includes.
        visit(m, depth);
        includes.clear();
        for (a_module *sub = m->includes; sub != nullptr; sub = sub->next_include) {
            // Saves pushing modules already visited; correctness rests on the insert test above,
            // not on this one.
            if (seen.count(sub) != 0)
                continue;
            includes.push_back(sub);
        }
        // Pushed in reverse because the stack gives back the last entry first: for includes A, B,
        // C the pushes are C, B, A, and A is popped next, which keeps include order.
        for (auto it = includes.rbegin(); it != includes.rend(); ++it)
            stack.emplace_back(*it, depth + 1);
    }
}

// The name of terrain type t, which the caller has checked.
const char *terrain_name(int t) { return t >= 0 && t < numttypes ? t_type_name(t) : ""; }

// label, the summary of the property and ".\n".
void property_line(a_textbuffer *buf, const char *label, void (*summary)(a_textbuffer *, a_property_reader, a_value_formatter),
                   a_property_reader fn, a_value_formatter formatter = nullptr)
{
    // The label must carry its own indent and trailing blank, since nothing is put between it and
    // the summary.
    tbcat(buf, label);
    summary(buf, fn, formatter);
    tbcat(buf, ".\n");
}

// Leaves the line out when every unit type has the value dflt. So dflt has to be the value that
// means nothing worth telling for that property: with -1, as for u_country_units_max, a type with
// 0 still brings the line out.
void u_line_if(a_textbuffer *buf, const char *label, a_property_reader fn, int dflt,
               a_value_formatter formatter = nullptr)
{
    if (u_property_nondefault(fn, dflt))
        property_line(buf, label, summarize_u_property, fn, formatter);
}

// The terrain counterpart of u_line_if. With dflt 100, as for t_country_growth, the line appears
// as soon as one terrain type differs from 100, and the summary then covers the types still at 100
// too.
void t_line_if(a_textbuffer *buf, const char *label, a_property_reader fn, int dflt,
               a_value_formatter formatter = nullptr)
{
    if (t_property_nondefault(fn, dflt))
        property_line(buf, label, summarize_t_property, fn, formatter);
}

void edge_terrain_line(a_textbuffer *buf)
{
    // An edge terrain outside 0 to numttypes - 1 prints as an empty name, because terrain_name
    // checks the range before it looks the name up.
    tbprintf(buf, "  Terrain around edge is %s.\n", terrain_name(edge_terrain_type()));
}

// " name(n)" for each terrain type whose occurrence is above 0.
void occurrences(a_textbuffer *buf, a_property_reader fn)
{
    for (int t = 0; t < numttypes; ++t)
        if (fn(t) > 0)
            tbprintf(buf, " %s(%d)", t_type_name(t), fn(t));
    // The closing period is written even when no type qualified. With values 20, 0 and 5 for types
    // a, b and c the result is " a(20) c(5).".
    tbcat(buf, ".\n");
}

void country_lines(a_textbuffer *buf)
{
    // A radius counts cells on either side of a centre cell, so a radius of 3 prints as 2 * 3 + 1
    // = 7 cells across. The cast comes before the doubling so that a large radius cannot overflow
    // int.
    tbprintf(buf, "  %lld cells across, between %d and %d cells apart.\n",
             2 * static_cast<long long>(g_radius_min()) + 1, g_separation_min(),
             g_separation_max());
    t_line_if(buf, "  Minimum terrain in each country: ", t_country_min, 0);
    t_line_if(buf, "  Maximum terrain in each country: ", t_country_max, -1);
    u_line_if(buf, "  Start with: ", u_start_with, 0);
    u_line_if(buf, "  Independents nearby: ", u_indep_near_start, 0);
    tbcat(buf, "  Favored terrain:\n");
    for (int u = 0; u < numutypes; ++u) {
        // Favoured terrain is listed just for unit types that take part in the country's start;
        // the remaining types get no line.
        if (u_start_with(u) > 0 || u_indep_near_start(u) != 0) {
            tbprintf(buf, "  %s: ", u_type_name(u));
            summarize_ut_row(buf, u, ut_favored, tbdec, nullptr);
            tbcat(buf, "\n");
        }
    }
    // A maximum radius of 0 leaves out the whole growth part, including chances that are set to
    // something else.
    if (g_radius_max() != 0) {
        tbcat(buf, "Country growth:\n");
        // -1 stands for no limit and has to be caught before the width formula, which would turn
        // it into -1 cells; a radius of 10 gives 21.
        if (g_radius_max() == -1)
            tbcat(buf, "  Up to entire world");
        else
            tbprintf(buf, "  Up to %lld cells across", 2 * static_cast<long long>(g_radius_max()) + 1);
        tbprintf(buf, ", %d chance to stop if blocked.\n", g_growth_stop());
        t_line_if(buf, "  Growth chance, by terrain: ", t_country_growth, 100, tbpercent);
        t_line_if(buf, "  Takeover chance, by terrain: ", t_country_takeover, 0);
        u_line_if(buf, "  Chance for additional unit: ", u_unit_growth, 0);
        u_line_if(buf, "  Chance for additional independent unit: ", u_indep_growth, 0);
        u_line_if(buf, "  Chance to take over units: ", u_unit_takeover, 0);
        u_line_if(buf, "  Chance to take over independent unit: ", u_indep_takeover, 0);
        u_line_if(buf, "  Maximum units in country: ", u_country_units_max, -1);
        t_line_if(buf, "  People takeover chance, by terrain: ", t_country_people, 0);
        t_line_if(buf, "  Independent people chance: ", t_indep_people, 0);
    }
}

// Describes two sets of blobs, alt and wet, in the same form: the blob figures, the smoothing
// passes, then the percentile bounds by terrain. The percentile lines go through property_line
// directly, so they are printed even when the types all share one value.
void fractal_lines(a_textbuffer *buf)
{
    tbprintf(buf, "  Alt blobs density %d, size %d, height %d\n", g_alt_blob_density(),
             g_alt_blob_size(), g_alt_blob_height());
    tbprintf(buf, "    %d smoothing passes\n", g_alt_smoothing());
    property_line(buf, "    Lower percentiles: ", summarize_t_property, t_alt_min);
    property_line(buf, "    Upper percentiles: ", summarize_t_property, t_alt_max);
    tbprintf(buf, "  Wet blobs density %d, size %d, height %d\n", g_wet_blob_density(),
             g_wet_blob_size(), g_wet_blob_height());
    tbprintf(buf, "    %d smoothing passes\n", g_wet_smoothing());
    property_line(buf, "    Lower percentiles: ", summarize_t_property, t_wet_min);
    property_line(buf, "    Upper percentiles: ", summarize_t_property, t_wet_max);
    edge_terrain_line(buf);
}

void independent_lines(a_textbuffer *buf)
{
    for (int u = 0; u < numutypes; ++u) {
        // Unit types whose densities are 0 on every terrain are passed over, so the topic does not
        // fill with empty lines.
        if (ut_row_nondefault(u, ut_indep_density, 0)) {
            tbprintf(buf, "  Chance of independent %s:", u_type_name(u));
            summarize_ut_row(buf, u, ut_indep_density, tbhundredths_percent, "in");
            tbcat(buf, ".\n");
        }
    }
}

void maze_lines(a_textbuffer *buf)
{
    // The setting is in hundredths of a percent, split into whole and fractional parts: 705 gives
    // 705 / 100 = 7 and 705 % 100 = 5, printed as 7.05%. The precision in %2.2d supplies the zero;
    // without it the line would read 7.5%.
    tbprintf(buf, "  %d.%2.2d%% of maze is room.\n", g_maze_room() / 100, g_maze_room() % 100);
    // No trailing blank here, because occurrences puts a blank before each name it writes.
    tbcat(buf, "Room terrain types will be");
    occurrences(buf, t_maze_room_occurrence);
    tbprintf(buf, "  %d.%2.2d%% of maze is passageway.\n", g_maze_passage() / 100,
             g_maze_passage() % 100);
    tbcat(buf, "Passageway terrain types will be");
    occurrences(buf, t_maze_passage_occurrence);
    edge_terrain_line(buf);
}

void random_terrain_lines(a_textbuffer *buf)
{
    tbcat(buf, "  Terrain types will be");
    occurrences(buf, t_occurrence);
    edge_terrain_line(buf);
}

void river_lines(a_textbuffer *buf)
{
    if (t_property_nondefault(t_river_chance, 0)) {
        property_line(buf, "  Chance to be river source: ", summarize_t_property, t_river_chance,
                      tbhundredths_percent);
        // The sink setting is a Lisp value and has to be resolved to a terrain index first; a
        // negative answer means no terrain type, and t_type_name must not be called with it.
        const int sink = type_valued(TERRAIN_KIND, g_river_sink_terrain(), "river-sink-terrain",
                                     nullptr);
        if (sink < 0)
            tbcat(buf, "  No special sink terrain.\n");
        else
            tbprintf(buf, "  Sink is %s.\n", t_type_name(sink));
    }
    for (int t = 0; t < numttypes; ++t) {
        // -1 in this table means no effect, so 0 counts as an effect. For a row of -1, 0 and 3 the
        // line names the second and third terrain types. This part does not depend on the river
        // chance above.
        if (!tt_row_nondefault(t, tt_adj_terr_effect, -1))
            continue;
        tbprintf(buf, "  River of type %s incompatible with", t_type_name(t));
        for (int t2 = 0; t2 < numttypes; ++t2)
            if (tt_adj_terr_effect(t, t2) >= 0)
                tbprintf(buf, " %s", t_type_name(t2));
        tbcat(buf, "\n");
    }
}

void road_lines(a_textbuffer *buf)
{
    tbcat(buf, "  Chance to run:\n");
    for (int u = 0; u < numutypes; ++u) {
        // The road chances are a row of the table for the unit type the road starts from; the "to"
        // connective joins a chance to the destination types.
        if (uu_row_nondefault(u, uu_road_chance, 0)) {
            tbprintf(buf, "  From %s: ", u_type_name(u));
            summarize_uu_row(buf, u, uu_road_chance, tbpercent, "to");
            tbcat(buf, "\n");
        }
        if (u_spur_chance(u) > 0)
            tbprintf(buf, "    %d%% chance of spur, if within %d of road.\n", u_spur_chance(u),
                     u_spur_range(u));
        if (u_road_to_edge_chance(u) > 0)
            tbprintf(buf, "    %d%% chance of road to edge.\n", u_road_to_edge_chance(u));
    }
    for (int t = 0; t < numttypes; ++t) {
        // Terrain types with a nonzero subtype are left out, as are those whose routing values are
        // all 0.
        if (t_subtype(t) != 0 || !tt_row_nondefault(t, tt_road_into_chance, 0))
            continue;
        tbprintf(buf, "  Routing of road from %s: ", t_type_name(t));
        summarize_tt_row(buf, t, tt_road_into_chance, tbdec);
        tbcat(buf, ".\n");
    }
    if (g_edge_road_density() > 0) {
        tbcat(buf, "  ");
        // The density is in hundredths of a percent, so it goes through the formatter and not
        // through a plain "%d%%".
        tbhundredths_percent(buf, g_edge_road_density());
        tbcat(buf, "  of edge gets road run to another edge.\n");
    }
}

// The synthesis methods this topic knows: heading and parameter lines.
struct SynthTopic {
    // Compared with the keyword_code of the method's name in describe_setup.
    int keyword;
    // Begins with a line break, which sets the method apart from the text before it; the run note
    // follows on the same line.
    const char *heading;
    // Writes the method's parameters below the heading. Null when there are none to show, so it
    // must be tested before the call.
    void (*lines)(a_textbuffer *);
};

// A method without a row here is still reported by describe_setup, under its own symbol name and
// without parameters. Keep one row to a keyword: the search does not stop at a match, so a later
// duplicate would win.
const SynthTopic synth_topics[] = {
    {K_MAKE_COUNTRIES, "\nCountries:", country_lines},
    {K_MAKE_EARTHLIKE_TERRAIN, "\nEarthlike terrain:", edge_terrain_line},
    {K_MAKE_FRACTAL_PERCENTILE_TERRAIN, "\nFractal percentile terrain:", fractal_lines},
    {K_MAKE_INDEPENDENT_UNITS, "\nIndependent units:", independent_lines},
    {K_MAKE_INITIAL_MATERIALS, "\nMaterials:", nullptr},
    {K_MAKE_MAZE_TERRAIN, "\nMaze terrain:", maze_lines},
    {K_MAKE_RANDOM_DATE, "\nRandom date:", nullptr},
    {K_MAKE_RANDOM_TERRAIN, "\nRandom terrain:", random_terrain_lines},
    {K_MAKE_RIVERS, "\nRivers:", river_lines},
    {K_MAKE_ROADS, "\nRoads:", road_lines},
    {K_MAKE_WEATHER, "\nWeather:", nullptr},
    {K_NAME_GEOGRAPHICAL_FEATURES, "\nNames for geographical features:", nullptr},
    {K_NAME_UNITS_RANDOMLY, "\nNames for units:", nullptr},
};

}  // namespace

// ---- Overview ----

void describe_game_overview(int, const char *, a_textbuffer *buf)
{
    if (mainmodule != nullptr)
        tbprintf(buf, "*** %s ***\n", module_title(mainmodule));
    tbcat(buf, "\n");
    tbprintf(buf, "This game includes %d unit types and %d terrain types", numutypes, numttypes);
    if (nummtypes > 0)
        tbprintf(buf, ", along with %d material types", nummtypes);
    if (numatypes > 0)
        tbprintf(buf, ", and it has %d types of advances", numatypes);
    tbcat(buf, ".\n");
    // Equal bounds get their own wording, so the text never reads "From 4 up to 4".
    if (g_sides_max() == g_sides_min())
        tbprintf(buf, "Exactly %d sides may play.\n", g_sides_min());
    else
        tbprintf(buf, "From %d up to %d sides may play.\n", g_sides_min(), g_sides_max());
    tbcat(buf, "\n");
    if (g_advantage_max() == g_advantage_min())
        tbcat(buf, "Player advantages are fixed.\n");
    else
        tbprintf(buf, "Player advantages may range from %d to %d, defaulting to %d.\n",
                 g_advantage_min(), g_advantage_max(), g_advantage_default());
    tbcat(buf, "\n");
    // When everything is seen, the finer view settings add nothing and are not mentioned.
    if (g_see_all()) {
        tbcat(buf, "Everything is always seen by all sides.\n");
    } else {
        if (g_see_terrain_always())
            tbcat(buf, "Terrain view is always accurate once seen.\n");
        // The weather setting is worth a line just when the game has some weather that can vary.
        if ((any_temp_variation || any_wind_variation || any_clouds) && g_see_weather_always())
            tbcat(buf, "Weather view is always accurate once terrain seen.\n");
        if (g_terrain_seen())
            tbcat(buf, "World terrain is already seen by all sides.\n");
    }
    tbcat(buf, "\n");
    // A last turn of 9999 or more is treated as no limit, and nothing is said about the game's
    // length.
    if (g_last_turn() < 9999) {
        tbprintf(buf, "Game can go for up to %d turns", g_last_turn());
        if (g_extra_turn() > 0)
            tbprintf(buf, ", with %d%% chance of additional turn thereafter.", g_extra_turn());
        tbcat(buf, ".\n");
    }
    // The setting is divided by 60 for a line given in minutes, and integer division drops the
    // rest: 150 prints as 2. A value of 0 or less means no limit and no line.
    if (g_rt_for_game() > 0)
        tbprintf(buf, "Entire game can last up to %d minutes.\n", g_rt_for_game() / 60);
    if (g_rt_per_turn() > 0)
        tbprintf(buf, "Each turn can last up to %d minutes.\n", g_rt_per_turn() / 60);
    if (g_rt_per_side() > 0)
        tbprintf(buf, "Each side gets a total %d minutes to act.\n", g_rt_per_side() / 60);
    // Unlike the time limits, 0 is a real limit here and is printed; a negative value means
    // unlimited.
    if (g_units_in_game_max() >= 0)
        tbprintf(buf, "Limited to no more than %d units in all.\n", g_units_in_game_max());
    if (g_units_per_side_max() >= 0)
        tbprintf(buf, "Limited to no more than %d units per side.\n", g_units_per_side_max());
    if (g_use_side_priority())
        tbcat(buf, "Sides move sequentially, in priority order.\n");
    else
        tbcat(buf, "Sides move simultaneously.\n");
    if (any_temp_variation) {
        tbprintf(buf, "Lowest possible temperature is %d, at an elevation of %d.\n",
                 g_temp_floor(), g_temp_floor_elev());
        tbprintf(buf, "Temperatures averaged to range %d.\n", g_temp_mod_range());
    }
    // Fixed once for the whole topic: with at least one designer, the type lists gain a bracketed
    // line on characters and images, and a section for designers closes the text.
    const bool designers = numdesigners > 0;
    tbcat(buf, "\nUnit Types:\n");
    for (int u = 0; u < numutypes; ++u) {
        tbprintf(buf, "  %s", u_type_name(u));
        help_suffix(buf, u_help(u));
        if (!designers)
            continue;
        tbcat(buf, "    [");
        char_item(buf, u_uchar(u), "no char", "char");
        char_item(buf, u_gchar(u), "no generic char", "generic char");
        image_item(buf, u_image_name(u));
        if (present(u_generic_name(u)))
            tbprintf(buf, ", generic name \"%s\"", u_generic_name(u));
        if (!empty_value(u_desc_format(u)))
            tbcat(buf, ", special format");
        tbcat(buf, "]\n");
    }
    tbcat(buf, "\nTerrain Types:\n");
    for (int t = 0; t < numttypes; ++t) {
        tbprintf(buf, "  %s", t_type_name(t));
        help_suffix(buf, t_help(t));
        if (!designers)
            continue;
        tbcat(buf, "    [");
        char_item(buf, t_char(t), "no char", "char");
        image_item(buf, t_image_name(t));
        tbcat(buf, "]\n");
    }
    if (nummtypes > 0) {
        tbcat(buf, "\nMaterial Types:\n");
        for (int m = 0; m < nummtypes; ++m) {
            tbprintf(buf, "  %s", m_type_name(m));
            help_suffix(buf, m_help(m));
            if (!designers)
                continue;
            tbcat(buf, "    [");
            char_item(buf, m_char(m), "no char", "char");
            image_item(buf, m_image_name(m));
            tbcat(buf, "]\n");
        }
    }
    if (numatypes > 0) {
        tbcat(buf, "\nAdvances:\n");
        for (int a = 0; a < numatypes; ++a) {
            tbprintf(buf, "  %s", a_type_name(a));
            help_suffix(buf, a_help(a));
            if (!designers)
                continue;
            tbcat(buf, "    [");
            image_item(buf, a_image_name(a));
            tbcat(buf, "]\n");
        }
    }
    if (designers) {
        tbcat(buf, "FOR DESIGNERS:\n");
        tbprintf(buf, "Unseen terrain char is \"%s\".\n", or_empty(g_unseen_char()));
        tbprintf(buf, "Scorefile name is \"%s\".\n", or_empty(g_scorefile_name()));
    }
}

// ---- Modules ----

void describe_game_modules(int, const char *, a_textbuffer *buf)
{
    if (mainmodule == nullptr) {
        tbcat(buf, "(No game module information is available.)");
        return;
    }
    // The tree and the design notes are two separate walks, each with its own record of visited
    // modules, so the design notes come together after the whole tree.
    describe_module_tree(buf, mainmodule, 0);
    describe_design_notes(buf, mainmodule);
}

void describe_module_tree(a_textbuffer *buf, a_module *module, int depth)
{
    walk_modules(module, [&](a_module *m, int level) {
        // The caller's depth is added to the level within the walk: a module two includes below
        // the start, with depth 0, gets "-- -- ".
        for (int i = 0; i < depth + level; ++i)
            tbcat(buf, "-- ");
        tbprintf(buf, "\"%s\"", module_title(m));
        // The name follows in parentheses when it adds something. Without a title, module_title
        // has already printed the name, and the first test keeps it from appearing twice.
        if (present(m->title) && strcmp(m->title, or_empty(m->name)) != 0)
            tbprintf(buf, " (\"%s\")", or_empty(m->name));
        if (m->version != nullptr)
            tbprintf(buf, " (version \"%s\")", m->version);
        tbcat(buf, "\n");
        tbprintf(buf, "          %s\n", m->blurb != nullptr ? m->blurb : "(no description)");
        if (!empty_value(m->notes)) {
            tbprintf(buf, "Notes to \"%s\":\n", or_empty(m->name));
            append_notes(buf, m->notes);
            tbcat(buf, "\n\n");
        }
    });
}

void describe_design_notes(a_textbuffer *buf, a_module *module)
{
    walk_modules(module, [&](a_module *m, int) {
        if (numdesigners > 0 && !empty_value(m->design_notes)) {
            tbprintf(buf, "\nDesign Notes to \"%s\":\n", or_empty(m->name));
            append_notes(buf, m->design_notes);
        }
    });
}

// ---- Scoring ----

void describe_scoring(int, const char *, a_textbuffer *buf)
{
    if (scorekeepers == nullptr) {
        tbcat(buf, "No scores are being kept.");
        return;
    }
    // A single scorekeeper is shown without a number; two or more are numbered from 1.
    const bool numbered = scorekeepers->next != nullptr;
    int position = 0;
    for (a_scorekeeper *keeper = scorekeepers; keeper != nullptr; keeper = keeper->next) {
        if (numbered)
            tbprintf(buf, "%d.  ", ++position);
        // A missing body becomes lispnil so that symbolp is given a real object.
        a_obj *body = keeper->body != nullptr ? keeper->body : lispnil;
        // symbolp must come first, since a body can be a list and its text is taken as a symbol's
        // name. Any body other than the two known symbols gets the general wording below.
        if (symbolp(body) && strcmp(c_string(body), "last-side-wins") == 0)
            tbcat(buf, "The last side left in the game wins.");
        else if (symbolp(body) && strcmp(c_string(body), "last-alliance-wins") == 0)
            tbcat(buf, "The last alliance left in the game wins.");
        else
            tbcat(buf, "(an indescribably complicated scorekeeper)");
        tbcat(buf, "\n");
    }
}

// ---- World ----

void describe_world(int, const char *, a_textbuffer *buf)
{
    tbprintf(buf, "World circumference: %d.\n", world.circumference);
    tbcat(buf, "\n");
    tbprintf(buf, "Area in world: %d wide x %d high", area.width, area.height);
    if (area.width == world.circumference)
        tbcat(buf, " (wraps completely around world).  ");
    else
        tbcat(buf, ".  ");
    tbprintf(buf, "Latitude: %d.  Longitude: %d.\n", area.latitude, area.longitude);
    tbcat(buf, "\n");
    // The elevation and cell size lines depend on the elevation layer having been allocated.
    if (area.elevations != nullptr) {
        tbprintf(buf, "Elevations range from %d to %d, averaging %d\n", area.min_elev,
                 area.max_elev, area.avg_elev);
        tbprintf(buf, "Cells are %d across.\n", area.cell_width);
    }
    if (world.year_length > 1)
        tbprintf(buf, "Length of year: %d turns.\n", world.year_length);
    if (world.day_length != 1) {
        tbprintf(buf, "Length of day: %d turns.\n", world.day_length);
        tbprintf(buf, "Percentage daylight: %d%%.\n", world.daylight_fraction);
        // The twilight fraction includes the daylight, so the difference is the share of twilight
        // alone: 60 and 50 print as 10%. The cast keeps the subtraction from overflowing int.
        tbprintf(buf, "Percentage twilight: %lld%%.\n",
                 static_cast<long long>(world.twilight_fraction) - world.daylight_fraction);
    }
    if (numdesigners > 0) {
        tbcat(buf, "FOR DESIGNERS:\n");
        tbprintf(buf, "Area projection is %d.\n", area.projection);
        const std::pair<const char *, const char *> colors[] = {
            {"contour line", g_contour_color()},   {"country border", g_country_border_color()},
            {"frontline", g_frontline_color()},    {"grid", g_grid_color()},
            {"meridian", g_meridian_color()},      {"shoreline", g_shoreline_color()},
            {"unit name", g_unit_name_color()},    {"unseen", g_unseen_color()},
        };
        for (const auto &[what, color] : colors)
            tbprintf(buf, "Default %s color is \"%s\".\n", what, or_empty(color));
    }
}

// ---- Setup ----

void describe_synth_run(a_textbuffer *buf, int keyword)
{
    int calls = 0, runs = 0;
    // A false answer means there are no counts for this method, and question marks are shown. They
    // are escaped in the string because two question marks and a closing parenthesis form a
    // trigraph, which older C++ standards replace with a bracket.
    if (!get_synth_method_uses(keyword, &calls, &runs))
        tbcat(buf, " (?\?\?)");
    else if (calls < 1)
        tbcat(buf, " (not attempted)");
    else if (calls == 1 && runs == 1)
        tbcat(buf, " (was run)");
    else if (calls == 1 && runs == 0)
        tbcat(buf, " (was not run)");
    else
        tbprintf(buf, " (was called %d times, was run %d times)", calls, runs);
}

void describe_setup(int, const char *, a_textbuffer *buf)
{
    a_obj *methods = g_synth_methods();
    if (empty_value(methods))
        tbcat(buf, "No synthesis done when setting up this game.\n");
    else
        tbcat(buf, "Synthesis done when setting up this game:\n");
    // Stops at the first thing that is not a list cell, so an empty or null method list simply
    // gives no entries.
    for (a_obj *rest = methods; rest != nullptr && consp(rest); rest = cdr(rest)) {
        a_obj *method = car(rest);
        // Entries that are not symbols have no name to look up and are passed over silently.
        if (!symbolp(method))
            continue;
        const int code = keyword_code(c_string(method));
        const SynthTopic *topic = nullptr;
        for (const SynthTopic &row : synth_topics)
            if (row.keyword == code)
                topic = &row;
        // No row for this method: its own name serves as the heading, and the run note is still
        // looked up by its code.
        if (topic == nullptr) {
            tbprintf(buf, "\n%s:", c_string(method));
            describe_synth_run(buf, code);
            tbcat(buf, "\n");
            continue;
        }
        tbcat(buf, topic->heading);
        describe_synth_run(buf, code);
        tbcat(buf, "\n");
        if (topic->lines != nullptr)
            topic->lines(buf);
    }
    tbcat(buf, "\n");
    a_obj *library = g_side_lib();
    // The library is tested first, so length is not called on a null value, and an empty library
    // gets no line.
    if (!empty_value(library))
        tbprintf(buf, "%d choices in side library.\n", length(library));
}
