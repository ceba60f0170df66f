// Writing a side into a saved game: its property list (standing orders
// included), and its views as further side forms, one per view layer plus
// one holding the unit views.  What is written here is read back by the
// side forms, so every value goes out in the shape those readers take.
//
// The view getters read the layers of tmpside (the terrain and material
// type of a per-type layer come from tmpttype and tmpmtype); a side that
// lacks a layer reads the world instead.  Nothing here keeps state of its
// own: the side, types and compression flag a view form needs are passed
// along or set in the shared tmp* globals just before the layer writer runs.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/write.h"
#include "plans/task.h"
#include "turns/run.h"
#include "world/score.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

// Starts a property: a blank, "(" and the name.
void open_prop(const char *name)
{
    space_form();
    start_form(name);
}

// Ends a property: ")", a newline and a blank.
void close_prop()
{
    end_form();
    newline_form();
    space_form();
}

void write_numbers_prop(const char *name, const int16_t *values, int count)
{
    open_prop(name);
    for (int i = 0; i < count; ++i)
        add_num_to_form(values[i]);
    close_prop();
}


void write_unit_namers(a_side *side)
{
    if (side->unit_namers == nullptr)
        return;
    open_prop("unit-namers");
    for (int u = 0; u < numutypes; ++u)
        add_to_form(printed_string(side->unit_namers[u]).c_str());
    close_prop();
}

// What the side started with in its treasury: each material kept in a
// treasury gives its initial amount, on the independents' side only when
// the independents keep a treasury.
int32_t initial_treasury(a_side *side, int m)
{
    if (!m_treasury(m))
        return 0;
    if (side == indepside && !g_indepside_has_treasury())
        return 0;
    return m_initial_treasury(m);
}

// The treasury is left out only when it is empty and the side would not
// start with anything in it, since a side read back starts with its
// initial amounts.
void write_treasury(a_side *side)
{
    if (nummtypes <= 0 || side->treasury == nullptr)
        return;
    bool needed = false;
    for (int m = 0; m < nummtypes; ++m)
        if (side->treasury[m] != 0 || initial_treasury(side, m) != 0)
            needed = true;
    if (!needed)
        return;
    open_prop("treasury");
    for (int m = 0; m < nummtypes; ++m)
        add_num_to_form(side->treasury[m]);
    close_prop();
}

// A doctrine by its name when it has one, else by its id.
std::string doctrine_ref(const a_doctrine *doctrine)
{
    if (doctrine->name != nullptr && doctrine->name[0] != '\0')
        return printed_symbol(doctrine->name);
    return std::to_string(doctrine->id);
}

// The types whose doctrine is not the side's default, each with its own.
void write_doctrine_assignments(a_side *side)
{
    if (side->doctrines == nullptr)
        return;
    bool any = false;
    for (int u = 0; u < numutypes; ++u)
        if (side->doctrines[u] != nullptr && side->doctrines[u] != side->default_doctrine)
            any = true;
    if (!any)
        return;
    open_prop("doctrines");
    for (int u = 0; u < numutypes; ++u) {
        a_doctrine *doctrine = side->doctrines[u];
        if (doctrine == nullptr || doctrine == side->default_doctrine)
            continue;
        space_form();
        start_form(escaped_utype_name(u).c_str());
        add_to_form(doctrine_ref(doctrine).c_str());
        end_form();
    }
    close_prop();
}

// One value per side number from 0 up to the highest in use.
void write_side_numbers_prop(const char *name, const int16_t *values)
{
    write_side_value_list(name, values, highest_side_number_in_use() + 1, 0, 1);
}

void write_scores(a_side *side)
{
    if (side->scores == nullptr)
        return;
    open_prop("scores");
    for (int i = 0; i < numscores; ++i)
        add_num_to_form(side->scores[i]);
    close_prop();
}

// The keyword, then one row per attacker type that has one, each on a
// line of its own: the type and one number per defender type.
void write_stats_rows(const char *name, int32_t **rows)
{
    if (rows == nullptr)
        return;
    space_form();
    start_form(name);
    for (int u = 0; u < numutypes; ++u) {
        if (rows[u] == nullptr)
            continue;
        newline_form();
        add_text_to_form("   ");
        start_form(escaped_utype_name(u).c_str());
        for (int u2 = 0; u2 < numutypes; ++u2)
            add_num_to_form(rows[u][u2]);
        end_form();
    }
    close_prop();
}

// The side's number as the view forms name it.
void open_view_form(const char *keyword)
{
    newline_form();
    start_form("side");
    add_num_to_form(side_number(tmpside));
    space_form();
    start_form(keyword);
}

void close_view_form()
{
    add_text_to_form("  ))");
    newline_form();
}

// The layer of tmpside at an area cell, or the world's value when the
// side has no such layer.
template <class T>
int side_layer_value(const T *layer, int x, int y, int (*world_value)(int, int))
{
    if (layer == nullptr)
        return world_value != nullptr ? world_value(x, y) : 0;
    return in_area(x, y) ? static_cast<int>(layer[cell_index(x, y)]) : 0;
}

template <class T>
const T *type_layer(T *const *table, int i, int count)
{
    if (table == nullptr || i < 0 || i >= count)
        return nullptr;
    return table[i];
}

int world_terrain_view(int x, int y) { return fn_terrain_at(x, y) + 1; }

// Signed 8-bit, as the terrain views are kept in a byte.
int signed_byte(const uint8_t *layer, int x, int y)
{
    return in_area(x, y) ? static_cast<int>(static_cast<int8_t>(layer[cell_index(x, y)])) : 0;
}

// The unit views of the side, in the order a walk of the area by columns
// and each cell's views in table order would meet them.
std::vector<a_unit_view *> views_in_cell_order(a_side *side)
{
    std::vector<a_unit_view *> views;
    for (int b = 0; b < NUM_VIEW_BUCKETS; ++b)
        for (a_unit_view *v = unit_view_chain(side, b); v != nullptr; v = v->next_in_bucket)
            if (in_area(v->x, v->y))
                views.push_back(v);
    // The views of one cell share a bucket and keep their chain order.
    std::stable_sort(views.begin(), views.end(), [](const a_unit_view *a, const a_unit_view *b) {
        return a->x != b->x ? a->x < b->x : a->y < b->y;
    });
    return views;
}

void write_unit_views(a_side *side)
{
    open_view_form("unit-views");
    newline_form();
    for (a_unit_view *view : views_in_cell_order(side)) {
        if (view->type < 0 || view->type >= numutypes)
            continue;
        add_text_to_form("  ");
        start_form(escaped_utype_name(view->type).c_str());
        add_num_to_form(view->siden);
        if (view->name != nullptr)
            add_to_form(printed_string(view->name).c_str());
        add_num_to_form(view->size);
        add_num_to_form(view->x);
        add_num_to_form(view->y);
        add_num_to_form(view->complete);
        add_num_to_form(view->date);
        add_num_to_form(view->id);
        end_form();
        newline_form();
    }
    close_view_form();
}

}  // namespace

namespace {

// A text a side is made with (the independents' name, nouns, adjective and
// colour): one its form took away is written as nil, and one given empty
// as the empty text, so that it reads back as it was and not as made.
void write_made_text(const char *name, const char *value)
{
    if (value == nullptr)
        write_lisp_prop(name, lispnil, lispnil, 1, 0, 1);
    else
        write_str_prop(name, value, "", value[0] == '\0', 1);
}

}  // namespace

void write_side_properties(a_side *side)
{
    const bool independents = side == indepside;
    auto write_text = [independents](const char *name, const char *value) {
        if (independents)
            write_made_text(name, value);
        else
            write_str_prop(name, value, "", 0, 1);
    };
    write_text("name", side->name);
    write_str_prop("long-name", side->long_name, "", 0, 1);
    write_str_prop("short-name", side->short_name, "", 0, 1);
    write_text("noun", side->noun);
    write_text("plural-noun", side->plural_noun);
    write_text("adjective", side->adjective);
    write_text("color", side->color);
    // Every side is made with an emblem name (its colour's, or "none" for
    // the independents); one whose form took it away is written with an
    // empty one, so that it reads back without.
    const bool no_emblem = side->emblem_name == nullptr || side->emblem_name[0] == '\0';
    write_str_prop("emblem-name", no_emblem ? "" : side->emblem_name, "", no_emblem, 1);
    write_unit_namers(side);
    write_lisp_prop("units", side->units, lispnil, 0, 0, 1);
    write_str_prop("class", side->sideclass, "", 0, 1);
    write_bool_prop("active", side->ingame, 1, 0, 1);
    // A side that has played says so even while still in the game, since a
    // side read back has not played yet.
    write_bool_prop("ever-active", side->everingame, side->ingame,
                    side->everingame != 0, 1);
    write_num_prop("priority", side->priority, -1, 0, 1);
    write_num_prop("status", side->status, 0, 0, 1);
    if (!debugging_state_sync) {
        write_num_prop("turn-time-used", side->turn_time_used, 0, 0, 1);
        write_num_prop("total-time-used", side->total_time_used, 0, 0, 1);
    }
    write_num_prop("timeouts", side->timeouts, 0, 0, 1);
    write_num_prop("timeouts-used", side->timeouts_used, 0, 0, 1);
    write_num_prop("finished-turn", side->finishedturn, 0, 0, 1);
    write_num_prop("willing-to-draw", side->willingtodraw, 0, 0, 1);
    // Left out only at the value a new side starts with, so that a side
    // whose advantage is 1 gets it back.
    write_num_prop("advantage", side->advantage, 0, 0, 1);
    write_num_prop("advantage-min", side->advantage_min, 0, 0, 1);
    write_num_prop("advantage-max", side->advantage_max, 0, 0, 1);
    write_num_prop("controlled-by",
                   side->controlled_by != nullptr ? side_number(side->controlled_by) : 0, 0, 0, 1);
    write_num_prop("self-unit", side->self_unit != nullptr ? side->self_unit->id : 0, 0, 0, 1);
    // Player ids start at 0, so a side's player is always named.
    if (side->player != nullptr)
        write_num_prop("player", side->player->id, 0, 1, 1);
    write_num_prop("default-doctrine",
                   side->default_doctrine != nullptr ? side->default_doctrine->id : 0, 0, 0, 1);
    write_num_prop("current-advance", side->current_advance, -3, 0, 1);
    write_atype_value_list("advances-done", side->advances_done, 0, 1);
    write_treasury(side);
    write_doctrine_assignments(side);
    write_side_numbers_prop("trusts", side->trusts);
    write_side_numbers_prop("trades", side->trades);
    write_utype_value_list("start-with", side->start_with, 0, 1);
    write_utype_value_list("next-numbers", side->next_numbers, 0, 1);
    write_utype_value_list("tech", side->tech, 0, 1);
    write_utype_value_list("init-tech", side->init_tech, 0, 1);
    write_utype_value_list("already-seen", side->already_seen, -1, 1);
    write_utype_value_list("already-seen-independent", side->already_seen_independent, -1, 1);
    write_standing_orders(side);
    write_scores(side);
    write_lisp_prop("instructions", side->instructions, lispnil, 0, 0, 1);
    if (side->gain_counts != nullptr)
        write_numbers_prop("gain-counts", side->gain_counts, numutypes * 4);
    if (side->loss_counts != nullptr)
        write_numbers_prop("loss-counts", side->loss_counts, numutypes * 7);
    write_stats_rows("attack-stats", side->attack_stats);
    write_stats_rows("hit-stats", side->hit_stats);
    if (side->ai != nullptr)
        ai_save_state(side);
    write_lisp_prop("ai-data", side->ai_data, lispnil, 0, 1, 1);
    write_lisp_prop("ui-data", side->ui_data, lispnil, 0, 1, 1);
}

void write_standing_orders(a_side *side)
{
    for (a_standing_order *order = side->orders; order != nullptr; order = order->next) {
        if (order->condtype < 0 || order->condtype > ORDER_COND_WITHIN) {
            // The reader knows only the four conditions: the order is left
            // out so that the rest of the list reads back.
            case_panic("standing order condition type", order->condtype);
            continue;
        }
        if (order->task == nullptr || order->task->type < 0 || order->task->type >= NUMTASKTYPES) {
            // Without its task the order would read back as a cancel.
            run_warning("Standing order without a usable task, leaving it out");
            continue;
        }
        int flagged = 0, last = -1;
        for (int u = 0; u < numutypes; ++u)
            if (order->types[u]) {
                ++flagged;
                last = u;
            }
        open_prop("standing-order");
        if (flagged == 1) {
            add_to_form(escaped_utype_name(last).c_str());
        } else if (flagged == numutypes) {
            add_to_form("u*");
        } else {
            space_form();
            add_char_to_form('(');
            for (int u = 0; u < numutypes; ++u) {
                if (u > 0)
                    space_form();
                add_count_to_form(order->types[u] ? 1 : 0);
            }
            add_char_to_form(')');
        }
        space_form();
        switch (order->condtype) {
        case 0:
            start_form("always");
            break;
        case ORDER_COND_AT:
            start_form("@");
            add_num_to_form(order->a1);
            add_num_to_form(order->a2);
            break;
        case ORDER_COND_IN:
            start_form("in");
            add_num_to_form(order->a1);
            break;
        default:
            start_form("near");
            add_num_to_form(order->a1);
            add_num_to_form(order->a2);
            add_num_to_form(order->a3);
            break;
        }
        end_form();
        write_task(order->task);
        close_prop();
    }
}

void write_side_views(a_side *side, int compress)
{
    // The independents' views are never saved.
    if (side == indepside)
        return;
    tmpside = side;
    if (side->terrain_view != nullptr)
        write_side_view_layer("terrain-view", fn_get_terrain_view, compress);
    if (!g_see_terrain_always()) {
        if (side->terrain_view != nullptr)
            write_side_view_layer("terrain-view-dates", fn_get_terrain_view_date, compress);
        if (numcelltypes < numttypes && side->aux_terrain_view != nullptr) {
            for (int t = 0; t < numttypes; ++t) {
                if (t_subtype(t) == 0 || side->aux_terrain_view[t] == nullptr)
                    continue;
                tmpttype = static_cast<int16_t>(t);
                write_side_view_layer("aux-terrain-view", fn_get_aux_terrain_view, compress);
            }
        }
    }
    if (side->material_view != nullptr) {
        for (int m = 0; m < nummtypes; ++m) {
            tmpmtype = static_cast<int16_t>(m);
            if (side->material_view[m] != nullptr)
                write_side_view_layer("material-view", fn_get_material_view, compress);
            if (side->material_view_dates != nullptr && side->material_view_dates[m] != nullptr)
                write_side_view_layer("material-view-dates", fn_get_material_view_date, compress);
        }
    }
    if (!side->see_all && side->unit_views != nullptr)
        write_unit_views(side);
    if (!g_see_weather_always()) {
        if (side->temperature_view != nullptr) {
            write_side_view_layer("temperature-view", fn_get_temp_view, compress);
            write_side_view_layer("temperature-view-dates", fn_get_temp_view_date, compress);
        }
        if (side->cloud_view != nullptr) {
            write_side_view_layer("cloud-view", fn_get_cloud_view, compress);
            write_side_view_layer("cloud-bottom-view", fn_get_cloud_bottom_view, compress);
            write_side_view_layer("cloud-height-view", fn_get_cloud_height_view, compress);
            write_side_view_layer("cloud-view-dates", fn_get_cloud_view_date, compress);
        }
        if (side->wind_view != nullptr) {
            write_side_view_layer("wind-view", fn_get_wind_view, compress);
            write_side_view_layer("wind-view-dates", fn_get_wind_view_date, compress);
        }
    }
}

void write_side_view_layer(const char *keyword, layer_getter getter, int compress)
{
    open_view_form(keyword);
    std::string keyword_text = keyword;
    if (keyword_text == "aux-terrain-view")
        add_to_form(printed_symbol(t_type_name(tmpttype)).c_str());
    else if (keyword_text == "material-view" || keyword_text == "material-view-dates")
        add_to_form(printed_symbol(m_type_name(tmpmtype)).c_str());
    newline_form();
    write_layer(getter, -32767, 32767, compress);
    close_view_form();
}

// ---- View getters ----

int fn_get_terrain_view(int x, int y)
{
    const uint8_t *layer = tmpside != nullptr ? tmpside->terrain_view : nullptr;
    if (layer == nullptr)
        return world_terrain_view(x, y);
    return signed_byte(layer, x, y);
}

int fn_get_terrain_view_date(int x, int y)
{
    return side_layer_value<int16_t>(tmpside != nullptr ? tmpside->terrain_view_dates : nullptr, x,
                                     y, nullptr);
}

int fn_get_aux_terrain_view(int x, int y)
{
    const uint8_t *layer =
        tmpside != nullptr ? type_layer(tmpside->aux_terrain_view, tmpttype, numttypes) : nullptr;
    if (layer == nullptr)
        return fn_aux_terrain_at(x, y);
    return signed_byte(layer, x, y);
}

int fn_get_material_view(int x, int y)
{
    const int16_t *layer =
        tmpside != nullptr ? type_layer(tmpside->material_view, tmpmtype, nummtypes) : nullptr;
    return side_layer_value(layer, x, y, fn_material_at);
}

int fn_get_material_view_date(int x, int y)
{
    const int16_t *layer = tmpside != nullptr
                               ? type_layer(tmpside->material_view_dates, tmpmtype, nummtypes)
                               : nullptr;
    return side_layer_value(layer, x, y, nullptr);
}

#define PELKO_VIEW_GETTER(fn, field, world_value)                                           \
    int fn(int x, int y)                                                                    \
    {                                                                                       \
        return side_layer_value<int16_t>(tmpside != nullptr ? tmpside->field : nullptr, x, y, \
                                         world_value);                                      \
    }
PELKO_VIEW_GETTER(fn_get_temp_view, temperature_view, fn_temperature_at)
PELKO_VIEW_GETTER(fn_get_temp_view_date, temperature_view_dates, nullptr)
PELKO_VIEW_GETTER(fn_get_cloud_view, cloud_view, fn_raw_cloud_at)
PELKO_VIEW_GETTER(fn_get_cloud_bottom_view, cloud_bottom_view, fn_raw_cloud_bottom_at)
PELKO_VIEW_GETTER(fn_get_cloud_height_view, cloud_height_view, fn_raw_cloud_height_at)
PELKO_VIEW_GETTER(fn_get_cloud_view_date, cloud_view_dates, nullptr)
PELKO_VIEW_GETTER(fn_get_wind_view, wind_view, fn_raw_wind_at)
PELKO_VIEW_GETTER(fn_get_wind_view_date, wind_view_dates, nullptr)
#undef PELKO_VIEW_GETTER
