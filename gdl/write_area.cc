// The sections of a saved game about the planet and who plays on it: the
// world form, the area form with one form per cell layer (each with the
// head its reader needs and the bounds its values are kept in), the
// doctrines, and the frame of the side forms, whose contents come from
// write_side.cc.
#include "gdl/write.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

// Terrain types with an index above this are written as explicit numbers
// and get no entry in the terrain head: a head entry for a higher index
// would name a character the lower indices already use.
constexpr int max_named_terrain_cell = 63;

// Entries of a by-name head per line.
constexpr int head_entries_per_line = 5;

bool is_set(a_obj *value) { return value != nullptr && value != lispnil; }

// The lowest elevation of the area, subtracted from every written cell.
int lowest_elevation = 0;

int relative_elevation_at(int x, int y) { return fn_elevation_at(x, y) - lowest_elevation; }

// (area (KEYWORD: the open part of a layer form.
void start_layer_form(const char *keyword)
{
    start_form("area");
    space_form();
    start_form(keyword);
}

// The rows and the end of a layer form.
void finish_layer_form(layer_getter getter, int lo, int hi, int compress)
{
    newline_form();
    write_layer(getter, lo, hi, compress);
    end_form();
    end_form();
    newline_form();
}

// Starts line k of a head's entries: a fresh line every few entries.
void head_entry_break(int k)
{
    if (k > 0 && k % head_entries_per_line == 0) {
        newline_form();
        add_text_to_form("   ");
    }
}

// Which terrain types the terrain head names by their own names: those
// whose names, read back, are the types themselves.  Reading binds each
// name to the type defined last under it.  A save that defines the types
// defines terrain types after units and materials and before advances;
// otherwise the game's own definitions are read first, so the names are
// bound as they are now.  A type whose name reads back as another is named
// by its index, which reads back as itself.
std::vector<bool> terrain_names_reading_back(bool types_written)
{
    std::vector<bool> reads_back(static_cast<size_t>(std::max<int>(numttypes, 0)));
    if (!types_written) {
        for (int t = 0; t < numttypes; ++t) {
            const char *name = t_type_name(t);
            a_symbol *sym = name != nullptr ? lookup_symbol(name) : nullptr;
            a_obj *value = sym != nullptr && boundp(sym->symbol) ? symbol_value(sym->symbol)
                                                                 : nullptr;
            reads_back[static_cast<size_t>(t)] =
                value != nullptr && ttypep(value) && value->v.typeindex == t;
        }
        return reads_back;
    }
    std::unordered_set<std::string_view> taken_later;
    for (int a = 0; a < numatypes; ++a)
        taken_later.insert(type_head_name(ADVANCE_KIND, a));
    for (int t = numttypes - 1; t >= 0; --t)
        reads_back[static_cast<size_t>(t)] =
            taken_later.insert(type_head_name(TERRAIN_KIND, t)).second;
    return reads_back;
}

void write_terrain_layer(int compress, bool types_written)
{
    start_layer_form("terrain");
    newline_form();
    add_text_to_form("  (by-name");
    const std::vector<bool> reads_back = terrain_names_reading_back(types_written);
    for (int t = 0; t < numttypes && t <= max_named_terrain_cell; ++t) {
        head_entry_break(t);
        space_form();
        add_char_to_form('(');
        if (reads_back[static_cast<size_t>(t)])
            add_text_to_form(printed_symbol(type_head_name(TERRAIN_KIND, t)).c_str());
        else
            add_text_to_form(std::to_string(t).c_str());
        add_num_to_form(t);
        end_form();
    }
    end_form();
    finish_layer_form(fn_terrain_at, 0, numttypes - 1, compress);
}

void write_side_layer(const char *keyword, layer_getter getter, int compress)
{
    start_layer_form(keyword);
    newline_form();
    add_text_to_form("  (by-name");
    int k = 0;
    for (a_side *side = sidelist; side != nullptr; side = side->next, ++k) {
        head_entry_break(k);
        space_form();
        add_char_to_form('(');
        add_count_to_form(side_number(side));
        add_num_to_form(side_number(side));
        end_form();
    }
    end_form();
    finish_layer_form(getter, 0, NOSIDE_CELL, compress);
}

void write_features_layer(int compress)
{
    start_layer_form("features");
    newline_form();
    add_text_to_form("  (");
    int k = 0;
    for (a_feature *f = featurelist; f != nullptr; f = f->next, ++k) {
        if (k > 0) {
            newline_form();
            add_text_to_form("   ");
        }
        add_char_to_form('(');
        add_count_to_form(f->id);
        add_to_form(printed_string(f->type_name).c_str());
        add_to_form(printed_string(f->name).c_str());
        end_form();
    }
    end_form();
    finish_layer_form(fn_feature_at, 0, -1, compress);
}

void write_elevation_layer(int compress)
{
    // The bounds are taken from the cells themselves, so that bounds left
    // stale by a change of elevations cannot clamp any cell.
    int lo = 0, hi = 0;
    bool first = true;
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            if (!in_area(x, y))
                continue;
            int e = elev_at(x, y);
            if (first || e < lo)
                lo = e;
            if (first || e > hi)
                hi = e;
            first = false;
        }
    lowest_elevation = lo;
    start_layer_form("elevations");
    if (lo != 0) {
        newline_form();
        add_text_to_form("  (xform 1");
        add_num_to_form(lo);
        end_form();
    }
    finish_layer_form(relative_elevation_at, 0, hi - lo, compress);
}

void write_named_layer(const char *keyword, const std::string &name, layer_getter getter,
                       int lo, int hi, int compress)
{
    start_layer_form(keyword);
    add_to_form(name.c_str());
    finish_layer_form(getter, lo, hi, compress);
}

void write_plain_layer(const char *keyword, layer_getter getter, int lo, int hi, int compress)
{
    start_layer_form(keyword);
    finish_layer_form(getter, lo, hi, compress);
}

void write_area_header(a_module *module)
{
    bool reshaped = reshaping_output && module != nullptr;
    int width = reshaped ? module->final_width : area.width;
    int height = reshaped ? module->final_height : area.height;
    start_form("area");
    if (area.width > 0 || area.height > 0) {
        add_num_to_form(width);
        add_num_to_form(height);
    }
    write_num_prop("latitude", area.latitude, 0, 0, 0);
    write_num_prop("longitude", area.longitude, 0, 0, 0);
    write_num_prop("projection", area.projection, 0, 0, 0);
    write_num_prop("cell-width", area.cell_width, 0, 0, 0);
    if (area.sun_x != area.width / 2 || area.sun_y != area.halfheight) {
        space_form();
        start_form("sun");
        add_num_to_form(area.sun_x);
        add_num_to_form(area.sun_y);
        end_form();
    }
    if (is_set(area.temperature_year_cycle))
        write_lisp_prop("temperature-year-cycle", area.temperature_year_cycle, lispnil, 0, 0, 0);
    write_str_prop("image-name", area.image_name, "", 0, 0);
    end_form();
    newline_form();
}

}  // namespace

void write_world()
{
    int circumference = world.circumference;
    if (reshaping_output && reshaping_module != nullptr)
        circumference = reshaping_module->final_circumference;
    start_form("world");
    add_num_to_form(circumference);
    write_num_prop("day-length", world.day_length, 1, 0, 0);
    write_num_prop("year-length", world.year_length, 1, 0, 0);
    write_num_prop("axial-tilt", world.axial_tilt, 0, 0, 0);
    // A world read without these gets other values than 0, so they are
    // always written.
    write_num_prop("daylight-fraction", world.daylight_fraction, 0, 1, 0);
    write_num_prop("twilight-fraction", world.twilight_fraction, 0, 1, 0);
    end_form();
    newline_form();
}

void write_areas(a_module *module)
{
    write_area_header(module);
    bool all = module == nullptr || module->def_all;
    int compress = module != nullptr ? module->compress_layers : 1;
    bool terrain = all || module->def_area_terrain;
    bool misc = all || module->def_area_misc;
    bool material = all || module->def_area_material;
    bool weather = all || module->def_area_weather;
    if (terrain && area.terrain != nullptr)
        write_terrain_layer(compress, all || module->def_types);
    if (terrain) {
        for (int t = 0; t < numttypes; ++t) {
            if (!aux_terrain_defined(t))
                continue;
            tmpttype = (int16_t)t;
            write_named_layer("aux-terrain", printed_symbol(t_type_name(t)), fn_aux_terrain_at, 0,
                              127, compress);
        }
    }
    if (misc && featurelist != nullptr && area.features != nullptr)
        write_features_layer(compress);
    if (misc && area.elevations != nullptr)
        write_elevation_layer(compress);
    if (misc && area.people_sides != nullptr)
        write_side_layer("people-sides", fn_people_side_at, compress);
    if (misc && area.control_sides != nullptr)
        write_side_layer("control-sides", fn_control_side_at, compress);
    if (material) {
        for (int m = 0; m < nummtypes; ++m) {
            if (!cell_material_defined(m))
                continue;
            tmpmtype = (int16_t)m;
            write_named_layer("material", printed_symbol(m_type_name(m)), fn_material_at, 0,
                              32767, compress);
        }
    }
    if (weather && area.temperatures != nullptr)
        write_plain_layer("temperatures", fn_temperature_at, -9999, 9999, compress);
    if (weather && area.clouds != nullptr)
        write_plain_layer("clouds", fn_raw_cloud_at, 0, 127, compress);
    if (weather && area.cloud_bottoms != nullptr)
        write_plain_layer("cloud-bottoms", fn_raw_cloud_bottom_at, 0, 9999, compress);
    if (weather && area.cloud_heights != nullptr)
        write_plain_layer("cloud-heights", fn_raw_cloud_height_at, 0, 9999, compress);
    if (weather && area.winds != nullptr)
        write_plain_layer("winds", fn_raw_wind_at, -32767, 32767, compress);
    if (terrain && area.user != nullptr)
        write_plain_layer("user", fn_user_at, 0, nextid, compress);
}

void write_doctrines()
{
    for (a_doctrine *d = doctrine_list; d != nullptr; d = d->next) {
        start_form("doctrine");
        if (d->name != nullptr && d->name[0] != '\0')
            add_to_form(printed_symbol(d->name).c_str());
        else
            add_num_to_form(d->id);
        newline_form();
        space_form();
        write_num_prop("resupply-percent", d->resupply_percent, 50, 0, 1);
        write_num_prop("rearm-percent", d->rearm_percent, 20, 0, 1);
        write_num_prop("repair-percent", d->repair_percent, 35, 0, 1);
        write_utype_value_list("construction-run", d->construction_run, 0, 1);
        write_num_prop("locked", d->locked, 0, 0, 1);
        end_form();
        newline_form();
    }
}

namespace {

// The side's symbol, when it has one, after the head of its form.
void write_side_symbol(a_side *side)
{
    if (side->symbol != nullptr && symbolp(side->symbol))
        add_to_form(printed_symbol(c_string(side->symbol)).c_str());
}

}  // namespace

void write_sides(a_module *module)
{
    add_text_to_form(" ;");
    add_num_to_form(numtotsides);
    add_to_form("sides including the independent 0 side.");
    newline_form();
    bool views = module == nullptr || module->def_all || module->def_side_views;
    int compress = module != nullptr ? module->compress_layers : 1;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (side == indepside)
            continue;
        start_form("side");
        add_num_to_form(side_number(side));
        write_side_symbol(side);
        newline_form();
        space_form();
        write_side_properties(side);
        end_form();
        newline_form();
        if (views)
            write_side_views(side, compress);
    }
    // A game that never made its sides has no independents to write: their
    // form would make them (with their names) and, without a record, a
    // side more.
    if (indepside == nullptr || nextsideid == 0)
        return;
    // The independents' symbol too, which their units may name as their side.
    start_form("independent-units");
    write_side_symbol(indepside);
    newline_form();
    space_form();
    write_side_properties(indepside);
    end_form();
    newline_form();
}
