// The canonical dump of the game state.  Each section walks its records in
// the order the game keeps them (types by index, sides by number, units in
// each side's list, events oldest first), so two games that hold the same
// state give the same text and a difference shows as the lines that differ.
// Layers are listed cell by cell, row by row, for cells inside the area.
#include "tests/support/state_dump.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ai/ai.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "gdl/write.h"
#include "plans/plan.h"
#include "plans/task.h"
#include "rules/actions.h"
#include "setup/init.h"
#include "world/history.h"
#include "world/score.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace pelko_test {

// A null handle prints as "<null>", which keeps it apart from a nil object that goes through the
// engine's printer; callers for which the two mean the same pass lispnil instead of null.
std::string printed_object(a_obj *obj)
{
    if (obj == nullptr)
        return "<null>";
    char *text = nullptr;
    size_t size = 0;
    FILE *fp = open_memstream(&text, &size);
    if (fp == nullptr)
        return "<unprintable>";
    fprintlisp(fp, obj);
    // The stream is closed before text and size are read, because open_memstream only makes them
    // valid on a flush or close. The buffer outlives the stream and belongs to the caller, so it
    // is freed once out holds its copy.
    fclose(fp);
    std::string out(text, size);
    free(text);
    return out;
}

namespace {

// Collects the dump in one growing string. Each call appends whole lines, and nesting is shown
// only by the spaces that callers put at the front of a name, so a line can be compared on its
// own.
class dumper {
  public:
    std::string out;

    void line(const std::string &text)
    {
        out += text;
        out += '\n';
    }

    // Widening to int64_t lets counts, flags and narrow integers share one path and print as
    // decimal numbers; a bool that is set gives 1.
    void field(const std::string &name, int64_t value)
    {
        line(name + " " + std::to_string(value));
    }

    // A text with its bytes shown as they are, quoted; null apart from "".
    void text(const std::string &name, const char *value)
    {
        if (value == nullptr)
            line(name + " <null>");
        else
            line(name + " \"" + value + "\"");
    }

    // A text where null and empty mean the same (none).
    void text_or_none(const std::string &name, const char *value)
    {
        // An empty text is turned into a null pointer, so both forms come out as "<null>". Use
        // text() instead where the difference between null and "" is part of the state.
        text(name, (value != nullptr && value[0] != '\0') ? value : nullptr);
    }

    void object(const std::string &name, a_obj *value)
    {
        line(name + " " + printed_object(value));
    }

    template <typename T>
    void array(const std::string &name, const T *values, int count)
    {
        if (values == nullptr) {
            line(name + " <none>");
            return;
        }
        std::string row = name;
        for (int i = 0; i < count; ++i)
            row += " " + std::to_string(static_cast<int64_t>(values[i]));
        line(row);
    }

    // A layer of the area through its reader, or <none> when it is absent.
    template <typename Get>
    void layer(const std::string &name, bool present, Get get)
    {
        // The getter is called only past this test and only for cells that in_area accepts, so a
        // getter may index its layer directly without checking for null.
        if (!present) {
            line(name + " <none>");
            return;
        }
        line(name);
        // Rows run from the highest y down to 0. Cells outside the area are skipped without a
        // placeholder, so a number's position is not its x: if in_area rejects x 0 and 1 in a row,
        // the first number shown belongs to x 2.
        for (int y = area.height - 1; y >= 0; --y) {
            std::string row = "  " + std::to_string(y) + ":";
            for (int x = 0; x < area.width; ++x)
                if (in_area(x, y))
                    row += " " + std::to_string(get(x, y));
            line(row);
        }
    }
};

// Driven by the engine's own property rows, so a property added to a kind's table is dumped with
// no change here. For each row the first getter that is set decides the format, integer before
// text before object, and a null name ends the rows.
void dump_types(dumper &d)
{
    for (int kind = 0; kind < NUMTYPEKINDS; ++kind) {
        const a_typekind &k = typekind(kind);
        d.field(std::string("types ") + k.name, *k.count);
        for (int i = 0; i < *k.count; ++i) {
            d.line(std::string(k.name) + "-type " + std::to_string(i));
            for (const propertydefn *row = k.rows; row->name != nullptr; ++row) {
                std::string name = std::string("  ") + row->name;
                if (row->intgetter != nullptr)
                    d.field(name, row->intgetter(i));
                else if (row->strgetter != nullptr)
                    d.text_or_none(name, row->strgetter(i));
                else if (row->objgetter != nullptr)
                    d.object(name, row->objgetter(i));
            }
        }
    }
}

// Only entries that differ from the table's default get a line, which keeps large tables short.
// With a default of 0, a value of 5 at row 2, column 3 gives "table NAME 2 3 5", while a table
// holding nothing but its default gives no line.
void dump_tables(dumper &d)
{
    for (int n = 0; tabledefns[n].name != nullptr; ++n) {
        const tabledefn &t = tabledefns[n];
        int rows = numtypes_from_index_type(t.index1);
        int columns = numtypes_from_index_type(t.index2);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j) {
                int v = t.getter(i, j);
                if (v != t.dflt)
                    d.line(std::string("table ") + t.name + " " + std::to_string(i) + " "
                           + std::to_string(j) + " " + std::to_string(v));
            }
    }
}

void dump_globals(dumper &d)
{
    for (int n = 0; vardefns[n].name != nullptr; ++n) {
        const vardefn &v = vardefns[n];
        std::string name = std::string("global ") + v.name;
        // As with type properties, the first getter that is set picks the format. A null object is
        // printed as nil here, though, so a variable left null and one set to nil compare equal.
        if (v.intgetter != nullptr)
            d.field(name, v.intgetter());
        else if (v.strgetter != nullptr)
            d.text_or_none(name, v.strgetter());
        else if (v.objgetter != nullptr)
            d.object(name, v.objgetter() != nullptr ? v.objgetter() : lispnil);
    }
}

// Follows the list's own order, so two games that hold the same keepers in a different order give
// different dumps. The triggered and initial values are written along with the definition.
void dump_scorekeepers(dumper &d)
{
    for (a_scorekeeper *k = scorekeepers; k != nullptr; k = k->next) {
        d.field("scorekeeper", k->id);
        d.text_or_none("  title", k->title);
        d.object("  when", k->when);
        d.object("  applies-to", k->applies_to);
        d.object("  known-to", k->known_to);
        d.object("  trigger", k->trigger);
        d.object("  do", k->body);
        d.field("  triggered", k->triggered);
        d.field("  initial", k->initial);
        d.object("  notes", k->notes);
    }
}

void dump_world_and_area(dumper &d)
{
    d.field("world circumference", world.circumference);
    d.field("world day-length", world.day_length);
    d.field("world year-length", world.year_length);
    d.field("world axial-tilt", world.axial_tilt);
    d.field("world daylight-fraction", world.daylight_fraction);
    d.field("world twilight-fraction", world.twilight_fraction);
    d.field("area width", area.width);
    d.field("area height", area.height);
    d.field("area xwrap", area.xwrap);
    d.field("area latitude", area.latitude);
    d.field("area longitude", area.longitude);
    d.field("area projection", area.projection);
    d.field("area cell-width", area.cell_width);
    d.field("area sun-x", area.sun_x);
    d.field("area sun-y", area.sun_y);
    // Null and nil both stand for no cycle in the dump, so a null pointer is swapped for lispnil
    // before printing.
    d.object("area temperature-year-cycle",
             area.temperature_year_cycle != nullptr ? area.temperature_year_cycle : lispnil);
    d.text_or_none("area image-name", area.image_name);
    d.layer("terrain", area.terrain != nullptr, terrain_at);
    for (int t = 0; t < numttypes; ++t)
        d.layer("aux-terrain " + std::to_string(t), aux_terrain_defined(t),
                [t](int x, int y) { return aux_terrain_at(x, y, t); });
    d.layer("features", area.features != nullptr, raw_feature_at);
    d.layer("elevations", area.elevations != nullptr, elev_at);
    d.layer("people-sides", area.people_sides != nullptr, people_side_at);
    d.layer("control-sides", area.control_sides != nullptr, control_side_at);
    for (int m = 0; m < nummtypes; ++m)
        d.layer("material " + std::to_string(m), cell_material_defined(m),
                [m](int x, int y) { return material_at(x, y, m); });
    d.layer("temperatures", area.temperatures != nullptr, temperature_at);
    d.layer("clouds", area.clouds != nullptr, raw_cloud_at);
    d.layer("cloud-bottoms", area.cloud_bottoms != nullptr, raw_cloud_bottom_at);
    d.layer("cloud-heights", area.cloud_heights != nullptr, raw_cloud_height_at);
    d.layer("winds", area.winds != nullptr, raw_wind_at);
    d.layer("user", area.user != nullptr, user_at);
    // Type and name go through text(), so a null name and an empty one count as different here,
    // unlike most names in the dump.
    for (a_feature *f = featurelist; f != nullptr; f = f->next) {
        d.field("feature", f->id);
        d.text("  type", f->type_name);
        d.text("  name", f->name);
    }
}

// Names a doctrine by its name, or by its id when it has none: an unnamed doctrine with id 3 gives
// "3". Pointers are never printed, as they differ from one process to the next. The full record
// appears once, in dump_doctrines.
std::string doctrine_ref(a_doctrine *doctrine)
{
    if (doctrine == nullptr)
        return "<none>";
    if (doctrine->name != nullptr)
        return doctrine->name;
    return std::to_string(doctrine->id);
}

void dump_doctrines(dumper &d)
{
    for (a_doctrine *doc = doctrine_list; doc != nullptr; doc = doc->next) {
        d.field("doctrine", doc->id);
        d.text("  name", doc->name);
        d.field("  resupply-percent", doc->resupply_percent);
        d.field("  rearm-percent", doc->rearm_percent);
        d.field("  repair-percent", doc->repair_percent);
        d.field("  repair-complete-percent", doc->repair_complete_percent);
        d.array("  construction-run", doc->construction_run, numutypes);
        d.field("  locked", doc->locked);
    }
}

void dump_task(dumper &d, const std::string &name, a_task *task)
{
    if (task == nullptr) {
        d.line(name + " <none>");
        return;
    }
    std::string row = name + " " + std::to_string(task->type) + " exec "
                      + std::to_string(task->execnum) + " retry "
                      + std::to_string(task->retrynum);
    // The argument letters of the task type decide how many arguments are printed, so slots the
    // type does not use cannot cause a difference. With three letters, args[0] to args[2] appear.
    // A type out of range gets no letters, and so no arguments, instead of an index outside
    // taskdefns.
    const char *letters = task->type >= 0 && task->type < NUMTASKTYPES
                              ? taskdefns[task->type].argtypes
                              : "";
    for (int i = 0; letters[i] != '\0' && i < 6; ++i)
        row += " " + std::to_string(task->args[i]);
    d.line(row);
}

// Works like dump_task, with the goal's side and tf added; -1 stands for no side. The argument
// letters may be null for a goal type, so the loop tests the pointer before reading it.
void dump_goal(dumper &d, const std::string &name, a_goal *goal)
{
    if (goal == nullptr) {
        d.line(name + " <none>");
        return;
    }
    std::string row = name + " " + std::to_string(goal->type) + " side "
                      + std::to_string(goal->side != nullptr ? goal->side->id : -1) + " tf "
                      + std::to_string(goal->tf);
    const char *letters = goal->type >= 0 && goal->type < NUMGOALTYPES
                              ? goaldefns[goal->type].argtypes
                              : "";
    for (int i = 0; letters != nullptr && letters[i] != '\0' && i < 6; ++i)
        row += " " + std::to_string(goal->args[i]);
    d.line(row);
}

// Dumps what one side knows of the area, as opposed to the true layers in dump_world_and_area. The
// views are raw arrays of differing element types, so generic lambdas adapt each to the getter
// that layer() expects.
void dump_side_layers(dumper &d, a_side *side)
{
    auto per_cell = [](auto *layer) {
        // The closure keeps the raw pointer and finds a cell through cell_index. It must not be
        // called for a null layer, which is why view tests for null before building it.
        return [layer](int x, int y) { return static_cast<int>(layer[cell_index(x, y)]); };
    };
    auto view = [&](const std::string &name, auto *layer) {
        if (layer == nullptr)
            d.line("  " + name + " <none>");
        else
            d.layer("  " + name, true, per_cell(layer));
    };
    view("terrain-view", side->terrain_view);
    view("terrain-view-dates", side->terrain_view_dates);
    for (int t = 0; t < numttypes; ++t)
        if (side->aux_terrain_view != nullptr && side->aux_terrain_view[t] != nullptr)
            view("aux-terrain-view " + std::to_string(t), side->aux_terrain_view[t]);
    for (int m = 0; m < nummtypes; ++m) {
        if (side->material_view != nullptr && side->material_view[m] != nullptr)
            view("material-view " + std::to_string(m), side->material_view[m]);
        if (side->material_view_dates != nullptr && side->material_view_dates[m] != nullptr)
            view("material-view-dates " + std::to_string(m), side->material_view_dates[m]);
    }
    view("temperature-view", side->temperature_view);
    view("temperature-view-dates", side->temperature_view_dates);
    view("cloud-view", side->cloud_view);
    view("cloud-bottom-view", side->cloud_bottom_view);
    view("cloud-height-view", side->cloud_height_view);
    view("cloud-view-dates", side->cloud_view_dates);
    view("wind-view", side->wind_view);
    view("wind-view-dates", side->wind_view_dates);
    // A side that sees everything ends here, so its unit views are left out of the dump even if
    // some exist. Anything added below this return is skipped for such sides too.
    if (side->see_all)
        return;
    // Unit views go column by column, x outside and y inside, unlike the layers. Several views in
    // one cell follow the order of the chain that unit_view_next walks.
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y) {
            if (!in_area(x, y))
                continue;
            for (a_unit_view *v = unit_view_at(side, x, y); v != nullptr;
                 v = unit_view_next(side, x, y, v)) {
                std::string row = "  unit-view type " + std::to_string(v->type) + " side "
                                  + std::to_string(v->siden) + " name "
                                  + (v->name != nullptr ? "\"" + std::string(v->name) + "\""
                                                        : std::string("<none>"))
                                  + " size " + std::to_string(v->size) + " at "
                                  + std::to_string(v->x) + "," + std::to_string(v->y)
                                  + " complete " + std::to_string(v->complete) + " date "
                                  + std::to_string(v->date) + " id " + std::to_string(v->id);
                d.line(row);
            }
        }
}

void dump_stats_rows(dumper &d, const std::string &name, int32_t **rows)
{
    if (rows == nullptr) {
        d.line(name + " <none>");
        return;
    }
    for (int u = 0; u < numutypes; ++u)
        if (rows[u] != nullptr)
            d.array(name + " " + std::to_string(u), rows[u], numutypes);
}

void dump_side(dumper &d, a_side *side)
{
    d.field("side", side->id);
    // c_string is applied only to a real symbol; a missing or non-symbol value is shown as
    // "<null>".
    d.text("  symbol", side->symbol != nullptr && symbolp(side->symbol)
                           ? c_string(side->symbol)
                           : nullptr);
    d.text_or_none("  name", side->name);
    d.text_or_none("  long-name", side->long_name);
    d.text_or_none("  short-name", side->short_name);
    d.text_or_none("  noun", side->noun);
    d.text_or_none("  plural-noun", side->plural_noun);
    d.text_or_none("  adjective", side->adjective);
    d.text_or_none("  color", side->color);
    d.text_or_none("  emblem-name", side->emblem_name);
    if (side->unit_namers == nullptr) {
        d.line("  unit-namers <none>");
    } else {
        for (int u = 0; u < numutypes; ++u)
            d.text_or_none("  unit-namer " + std::to_string(u), side->unit_namers[u]);
    }
    d.object("  units", side->units != nullptr ? side->units : lispnil);
    d.text_or_none("  class", side->sideclass);
    d.field("  active", side->ingame);
    d.field("  ever-active", side->everingame);
    d.field("  priority", side->priority);
    d.field("  status", side->status);
    d.field("  turn-time-used", side->turn_time_used);
    d.field("  total-time-used", side->total_time_used);
    d.field("  timeouts", side->timeouts);
    d.field("  timeouts-used", side->timeouts_used);
    d.field("  finished-turn", side->finishedturn);
    d.field("  willing-to-draw", side->willingtodraw);
    d.field("  advantage", side->advantage);
    d.field("  advantage-min", side->advantage_min);
    d.field("  advantage-max", side->advantage_max);
    // A reference may be bound to a pointer or still be held as an id. Taking the pointer's id
    // first and the stored id otherwise makes both forms print alike: a bound side 2 and a pending
    // id of 2 each give "controlled-by 2". The self-unit and player lines follow the same rule.
    d.field("  controlled-by", side->controlled_by != nullptr ? side->controlled_by->id
                                                              : side->controlled_by_id);
    d.field("  self-unit", side->self_unit != nullptr ? side->self_unit->id
                                                      : side->self_unit_id);
    d.field("  player", side->player != nullptr ? side->player->id : side->player_id);
    d.line("  default-doctrine " + doctrine_ref(side->default_doctrine));
    d.field("  current-advance", side->current_advance);
    d.array("  advances-done", side->advances_done, numatypes);
    d.array("  treasury", side->treasury, nummtypes);
    if (side->doctrines == nullptr) {
        d.line("  doctrines <none>");
    } else {
        for (int u = 0; u < numutypes; ++u)
            d.line("  doctrine " + std::to_string(u) + " " + doctrine_ref(side->doctrines[u]));
    }
    // Arrays indexed by side number run from 0 to numsides inclusive, so a game with 3 sides
    // prints 4 numbers here. The unit opinions use the same length.
    d.array("  trusts", side->trusts, numsides + 1);
    d.array("  trades", side->trades, numsides + 1);
    d.array("  start-with", side->start_with, numutypes);
    d.array("  next-numbers", side->next_numbers, numutypes);
    d.array("  tech", side->tech, numutypes);
    d.array("  init-tech", side->init_tech, numutypes);
    d.array("  already-seen", side->already_seen, numutypes);
    d.array("  already-seen-independent", side->already_seen_independent, numutypes);
    // The unit types an order covers become one digit each, in type order: with four types and
    // only 1 and 3 covered, the flags read 0101. The order's task follows on a line of its own.
    for (a_standing_order *o = side->orders; o != nullptr; o = o->next) {
        std::string flags;
        for (int u = 0; u < numutypes; ++u)
            flags += o->types[u] ? '1' : '0';
        d.line("  standing-order " + flags + " cond " + std::to_string(o->condtype) + " "
               + std::to_string(o->a1) + " " + std::to_string(o->a2) + " "
               + std::to_string(o->a3));
        dump_task(d, "    task", o->task);
    }
    d.array("  scores", side->scores, numscores);
    d.object("  instructions", side->instructions != nullptr ? side->instructions : lispnil);
    // These counts are one flat block rather than an array of rows, so the length is the product:
    // 4 unit types and 3 reasons give 12 numbers on a single line.
    d.array("  gain-counts", side->gain_counts, numutypes * num_gain_reasons);
    d.array("  loss-counts", side->loss_counts, numutypes * num_loss_reasons);
    dump_stats_rows(d, "  attack-stats", side->attack_stats);
    dump_stats_rows(d, "  hit-stats", side->hit_stats);
    d.object("  ai-data", side->ai_data != nullptr ? side->ai_data : lispnil);
    d.object("  ui-data", side->ui_data != nullptr ? side->ui_data : lispnil);
    d.field("  see-all", side->see_all);
    // The independent side gets its record but no view layers; leaving the test out would add a
    // block of layer lines for it.
    if (side != indepside)
        dump_side_layers(d, side);
}

void dump_player(dumper &d, a_player *p)
{
    d.field("player", p->id);
    d.text_or_none("  name", p->name);
    d.text_or_none("  config-name", p->config_name);
    d.text_or_none("  display-name", p->display_name);
    d.text_or_none("  ai-type-name", p->ai_type_name);
    // A side of -1 marks a player with no side, so the line is present either way.
    d.field("  side", p->side != nullptr ? p->side->id : -1);
}

// In the order a save keeps: the players of the sides in side order, then
// those without a side in list order.
void dump_players(dumper &d)
{
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side->player != nullptr)
            dump_player(d, side->player);
    // Players with a side are passed over here, which keeps those already written by the first
    // loop from appearing twice.
    for (a_player *p = playerlist; p != nullptr; p = p->next)
        if (p->side == nullptr)
            dump_player(d, p);
}

void dump_unit(dumper &d, a_unit *unit)
{
    d.line("unit " + std::to_string(unit->id) + " type " + std::to_string(unit->type));
    d.text_or_none("  name", unit->name);
    d.field("  number", unit->number);
    d.line("  at " + std::to_string(unit->x) + "," + std::to_string(unit->y) + " z "
           + std::to_string(unit->z));
    // A negative x means the unit is not on the map. Its previous position is then printed as the
    // place where it waits; for a unit on the map that position is left out, so it cannot cause a
    // difference.
    if (unit->x < 0)
        d.line("  waiting at " + std::to_string(unit->prevx) + ","
               + std::to_string(unit->prevy));
    d.field("  side", unit->side != nullptr ? unit->side->id : -1);
    d.field("  origside", unit->origside != nullptr ? unit->origside->id : -1);
    d.field("  hp", unit->hp);
    d.field("  cp", unit->cp);
    d.field("  cxp", unit->cxp);
    d.field("  morale", unit->morale);
    // A missing transport is written as 0, whereas a missing side is written as -1. The plan's
    // leader follows the transport's rule.
    d.field("  transport", unit->transport != nullptr ? unit->transport->id : 0);
    std::string occupants = "  occupants";
    // Occupants are listed by id in the order of the nexthere chain, so a changed stacking order
    // shows even when the same units are aboard.
    for (a_unit *occ = unit->occupant; occ != nullptr; occ = occ->nexthere)
        occupants += " " + std::to_string(occ->id);
    d.line(occupants);
    d.field("  tracking", unit->tracking);
    d.array("  supply", unit->supply, nummtypes);
    d.array("  tooling", unit->tooling, numutypes);
    d.array("  opinions", unit->opinions, numsides + 1);
    if (unit->extras != nullptr) {
        d.field("  point-value", unit->extras->point_value);
        d.field("  appear", unit->extras->appear);
        d.field("  disappear", unit->extras->disappear);
        d.object("  sym", unit->extras->sym != nullptr ? unit->extras->sym : lispnil);
        d.object("  sides", unit->extras->sides != nullptr ? unit->extras->sides : lispnil);
    } else {
        d.line("  extras <none>");
    }
    // These fields are dumped only for unit types that u_advanced accepts; on other types a
    // difference in them goes unreported.
    if (u_advanced(unit->type)) {
        d.field("  size", unit->size);
        d.field("  reach", unit->reach);
        d.field("  usedcells", unit->usedcells);
        d.field("  maxcells", unit->maxcells);
        d.field("  curadv", unit->curadvance);
        d.field("  popul", unit->population);
        d.array("  prod", unit->production, nummtypes);
        d.field("  autoplan", unit->autoplan);
        d.field("  cpstash", unit->cp_stash);
        d.field("  autobuild", unit->autobuild);
        d.field("  autoresearch", unit->autoresearch);
        d.field("  creation-id", unit->creation_id);
    }
    if (unit->act != nullptr) {
        d.line("  act acp0 " + std::to_string(unit->act->initacp) + " acp "
               + std::to_string(unit->act->acp) + " am "
               + std::to_string(unit->act->actualmoves));
        const a_action &a = unit->act->nextaction;
        std::string row = "  action " + std::to_string(a.type);
        // Type 0 and types out of range print only their number, so leftover arguments of a unit
        // with no pending action do not count. For other types, the letters limit the arguments
        // shown to at most four.
        if (a.type > 0 && a.type < NUMACTIONTYPES) {
            const char *letters = actiondefns[a.type].argtypes;
            for (int i = 0; letters[i] != '\0' && i < 4; ++i)
                row += " " + std::to_string(a.args[i]);
            // An actee of 0 and the unit's own id mean the same.
            row += " actee " + std::to_string(a.actee == unit->id ? 0 : a.actee);
        }
        d.line(row);
    } else {
        d.line("  act <none>");
    }
    a_plan *plan = unit->plan;
    // The plan comes last in a unit's record because this return ends the function. A field added
    // after the plan would be missing for every unit without one.
    if (plan == nullptr) {
        d.line("  plan <none>");
        return;
    }
    d.line("  plan " + std::to_string(plan->type) + " created "
           + std::to_string(plan->creation_turn) + " turns "
           + std::to_string(plan->initial_turn) + " " + std::to_string(plan->final_turn));
    d.line("    flags asleep " + std::to_string(plan->asleep) + " reserve "
           + std::to_string(plan->reserve) + " delayed " + std::to_string(plan->delayed)
           + " wait " + std::to_string(plan->waitingfortasks) + " ai-control "
           + std::to_string(plan->aicontrol) + " supply-alarm "
           + std::to_string(plan->supply_alarm) + " supply-is-low "
           + std::to_string(plan->supply_is_low) + " wait-transport "
           + std::to_string(plan->wait_transport));
    dump_goal(d, "    goal", plan->goal);
    dump_goal(d, "    formation", plan->formation);
    d.field("    leader", plan->leader != nullptr ? plan->leader->id : 0);
    int n = 0;
    // The counter bounds the walk, so a task chain that loops back on itself still gives a finite
    // dump, cut off after 100000 tasks.
    for (a_task *task = plan->tasks; task != nullptr && n < 100000; task = task->next, ++n)
        dump_task(d, "    task", task);
}

void dump_units(dumper &d)
{
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        d.field("units of side", side->id);
        if (side->unithead == nullptr)
            continue;
        // The head is a marker and not a unit, so the walk begins after it and stops on coming
        // back to it or on a null link. Units that are not alive are skipped; the heading for the
        // side is printed even when it has no list.
        for (a_unit *unit = side->unithead->next; unit != nullptr && unit != side->unithead;
             unit = unit->next)
            if (alive(unit))
                dump_unit(d, unit);
    }
}

void dump_history(dumper &d)
{
    for (a_pastunit *p = past_unit_list; p != nullptr; p = p->next) {
        d.line("past-unit " + std::to_string(p->id) + " type " + std::to_string(p->type)
               + " at " + std::to_string(p->x) + "," + std::to_string(p->y) + " z "
               + std::to_string(p->z) + " side "
               + std::to_string(p->side != nullptr ? p->side->id : -1) + " number "
               + std::to_string(p->number));
        d.text_or_none("  name", p->name);
    }
    // Past units are written above this test because they do not depend on the log. Without a
    // started log the section ends here, and no event lines appear.
    if (history == nullptr)
        return;
    // The log is a ring whose head is history itself, so reaching it again ends the walk. Events
    // with a negative start date are passed over.
    for (a_histevent *e = history->next; e != nullptr && e != history; e = e->next) {
        if (e->start_date < 0)
            continue;
        std::string row = "event " + std::to_string(e->start_date) + " "
                          + (e->type >= 0 && e->type < NUMHEVTTYPES ? hevtdefns[e->type].name
                                                                     : "<bad>")
                          + " observers " + std::to_string(e->observers);
        // The event type's data letters set how many numbers follow, up to MAXHEVTPARMS: two
        // letters print data[0] and data[1]. An unknown type is named "<bad>" and prints no data,
        // which keeps the index inside hevtdefns.
        const char *letters = e->type >= 0 && e->type < NUMHEVTTYPES
                                  ? hevtdefns[e->type].datadescs
                                  : "";
        for (int i = 0; letters[i] != '\0' && i < MAXHEVTPARMS; ++i)
            row += " " + std::to_string(e->data[i]);
        d.line(row);
    }
}

void dump_namers(dumper &d)
{
    if (namerlist == nullptr)
        return;
    for (a_obj *rest = namerlist; consp(rest); rest = cdr(rest)) {
        a_obj *namer = car(rest);
        // A list element may be a plain value or a pointer object. Plain values are printed as
        // they stand; for a pointer object, the name and the data behind it are printed instead,
        // and that data must itself be an a_obj for the cast to hold.
        if (!pointerp(namer)) {
            d.object("namer", namer);
            continue;
        }
        d.line("namer " + printed_object(namer->v.ptr.name) + " "
               + printed_object(reinterpret_cast<a_obj *>(pointer_data(namer))));
    }
}

void dump_module(dumper &d)
{
    a_module *m = mainmodule;
    if (m == nullptr) {
        d.line("module <none>");
        return;
    }
    d.text_or_none("module name", m->name);
    d.text_or_none("module title", m->title);
    d.text_or_none("module blurb", m->blurb);
    d.text_or_none("module picture-name", m->picture_name);
    d.text_or_none("module base-game", m->base_game);
    d.object("module instructions", m->instructions != nullptr ? m->instructions : lispnil);
    d.object("module notes", m->notes != nullptr ? m->notes : lispnil);
    d.object("module design-notes", m->design_notes != nullptr ? m->design_notes : lispnil);
}

}  // namespace

// Call this before a module is created or loaded, since it resets the engine and then builds its
// data structures anew. An empty libdir adds no library path.
void start_fresh_game(const std::string &libdir)
{
    reset_engine();
    init_data_structures();
    warnings_logged = 0;
    if (!libdir.empty())
        add_library_path(libdir.c_str());
}

// Runs after load_game_module and before dump_game_state. The steps go in order: the validity
// check places the units, and players are bound to sides before the scores are set up.
void start_up_loaded_game()
{
    check_game_validity();
    // The players are bound to the sides as the player-setup stage does.
    make_trial_assignments();
    calculate_world_globals();
    init_scores();
}

// The order of the sections is part of the format, so both texts in a comparison must come from
// the same sequence. Doctrines come before the sides that refer to them by name or id.
std::string dump_game_state()
{
    dumper d;
    dump_module(d);
    dump_types(d);
    dump_tables(d);
    dump_globals(d);
    dump_scorekeepers(d);
    dump_world_and_area(d);
    dump_doctrines(d);
    d.field("sides", numsides);
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        dump_side(d, side);
    dump_players(d);
    dump_units(d);
    dump_history(d);
    dump_namers(d);
    return d.out;
}

}  // namespace pelko_test
