// The game-wide sections of a saved game that come from the static rows of
// the engine: type definitions (one form per type, properties that differ
// from their row's default), the type tables (plain or compressed by
// columns or by rows), the global variables and the scorekeepers.
//
// The compressed tables are worked out in vectors sized by the type
// counts, so a table of any size is written whole; where two values are
// equally frequent in a row the first one met decides, so that one table
// always gives one text.
#include "gdl/write.h"

#include <cassert>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/timestuff.h"
#include "core/types.h"
#include "core/util.h"
#include "turns/run.h"
#include "world/score.h"

// The name written after the head of a type's definition form, unescaped:
// a unit type's internal name, the name of a type of another kind.
const char *type_head_name(int kind, int i)
{
    if (kind == UNIT_KIND)
        return u_internal_name(i);
    const a_typekind &desc = typekind(kind);
    const char *name = *reinterpret_cast<const char *const *>(desc.record(i) + desc.name_offset);
    return name != nullptr ? name : "";
}

namespace {

bool is_debug_row(const char *name) { return strncmp(name, "zz-", 3) == 0; }

void write_type_form(int kind, const char *head, int i)
{
    const char *name = type_head_name(kind, i);
    start_form(head);
    add_to_form(type_symbol(kind, i).c_str());
    newline_form();
    space_form();
    for (const propertydefn *row = typekind(kind).rows; row->name != nullptr; ++row) {
        if (is_debug_row(row->name) && !Debug)
            continue;
        if (row->intgetter != nullptr) {
            write_num_prop(row->name, row->intgetter(i), row->dflt, 0, 1);
        } else if (row->strgetter != nullptr) {
            const char *value = row->strgetter(i);
            bool is_name_row =
                strcmp(row->name, "name") == 0 || strcmp(row->name, "name-internal") == 0;
            if (is_name_row && value != nullptr && strcmp(value, name) == 0)
                continue;
            write_str_prop(row->name, value, row->dfltstr, 0, 1);
        } else {
            a_obj *value = row->objgetter(i);
            if (value != nullptr && value == lispnil)
                continue;
            write_lisp_prop(row->name, value, lispnil, 0, 0, 1);
        }
    }
    end_form();
    newline_form();
}

// One type name alone, or several in parentheses.
std::string type_list_text(int kind, const std::vector<int> &types)
{
    if (types.size() == 1)
        return type_symbol(kind, types[0]);
    std::string text = "(";
    for (size_t k = 0; k < types.size(); ++k) {
        if (k > 0)
            text += ' ';
        text += type_symbol(kind, types[k]);
    }
    return text + ")";
}

// One value, or several in parentheses.
std::string value_list_text(const std::vector<int> &values, int dice)
{
    if (values.size() == 1)
        return table_value_text(values[0], dice);
    std::string text = "(";
    for (size_t k = 0; k < values.size(); ++k) {
        if (k > 0)
            text += ' ';
        text += table_value_text(values[k], dice);
    }
    return text + ")";
}

// (ROWS COLUMNS VALUES) on a line of its own.
void write_table_clause(const std::string &rows, const std::string &columns,
                        const std::string &values)
{
    newline_form();
    add_text_to_form("  ");
    add_text_to_form(("(" + rows + " " + columns + " " + values + ")").c_str());
}

// The cells of a table, row by row.
struct table_cells {
    int nrows, ncols;
    std::vector<int> cells;
    int at(int r, int c) const { return cells[(size_t)r * ncols + c]; }
    bool same_rows(int r1, int r2) const
    {
        for (int c = 0; c < ncols; ++c)
            if (at(r1, c) != at(r2, c))
                return false;
        return true;
    }
};

// Column mode: one clause per column that is not all default.
void write_table_by_columns(const table_cells &t, int index1, int index2, int dflt, int dice)
{
    const char *all_rows = typekind(index1).list_symbol;
    std::vector<int> column((size_t)t.nrows);
    for (int c = 0; c < t.ncols; ++c) {
        bool one_value = true;
        for (int r = 0; r < t.nrows; ++r) {
            column[(size_t)r] = t.at(r, c);
            if (column[(size_t)r] != column[0])
                one_value = false;
        }
        if (one_value && column[0] == dflt)
            continue;
        std::string values = one_value ? table_value_text(column[0], dice)
                                       : value_list_text(column, dice);
        write_table_clause(all_rows, type_symbol(index2, c), values);
    }
}

// Row mode: the row shared by the row types of one group.
void write_table_row_group(const table_cells &t, int r, const std::vector<int> &group,
                           int index1, int index2, int dflt, int dice)
{
    if (t.ncols == 0)
        return;
    // Distinct values with their counts, in the order first met.
    std::vector<std::pair<int, int>> counts;
    std::unordered_map<int, size_t> position;
    for (int c = 0; c < t.ncols; ++c) {
        int v = t.at(r, c);
        auto [it, fresh] = position.emplace(v, counts.size());
        if (fresh)
            counts.push_back({v, 1});
        else
            ++counts[it->second].second;
    }
    if (counts.size() == 1 && counts[0].first == dflt)
        return;
    size_t top = 0;
    for (size_t k = 1; k < counts.size(); ++k)
        if (counts[k].second > counts[top].second)
            top = k;
    std::string rows = type_list_text(index1, group);
    bool has_base = counts.size() == 1 || counts[top].second >= (t.ncols * 3) / 4;
    int base = counts[top].first;
    if (has_base && base != dflt)
        write_table_clause(rows, typekind(index2).list_symbol, table_value_text(base, dice));
    std::vector<int> exceptions;
    for (int c = 0; c < t.ncols; ++c)
        if (!has_base || t.at(r, c) != base)
            exceptions.push_back(c);
    if (exceptions.empty())
        return;
    bool shared = true;
    for (int c : exceptions)
        if (t.at(r, c) != t.at(r, exceptions[0]))
            shared = false;
    if (shared) {
        write_table_clause(rows, type_list_text(index2, exceptions),
                           table_value_text(t.at(r, exceptions[0]), dice));
        return;
    }
    for (int c : exceptions)
        write_table_clause(rows, type_symbol(index2, c), table_value_text(t.at(r, c), dice));
}

void write_table_by_rows(const table_cells &t, int index1, int index2, int dflt, int dice)
{
    std::vector<int> group;
    for (int r = 0; r < t.nrows; ++r) {
        group.push_back(r);
        if (r + 1 < t.nrows && t.same_rows(r, r + 1))
            continue;
        write_table_row_group(t, r, group, index1, index2, dflt, dice);
        group.clear();
    }
}

void write_table_plain(const table_cells &t, int index1, int index2, int dice)
{
    std::vector<int> row((size_t)t.ncols);
    for (int r = 0; r < t.nrows; ++r) {
        for (int c = 0; c < t.ncols; ++c)
            row[(size_t)c] = t.at(r, c);
        std::string values = "(";
        for (int c = 0; c < t.ncols; ++c) {
            if (c > 0)
                values += ' ';
            values += table_value_text(row[(size_t)c], dice);
        }
        values += ")";
        write_table_clause(type_symbol(index1, r), typekind(index2).list_symbol, values);
    }
}

// The seconds of real time since the game began, within the variable's
// range.
int32_t seconds_since_start()
{
    int64_t seconds = wall_clock() - game_start_in_real_time;
    if (seconds < 0)
        seconds = 0;
    if (seconds > 2000000000)
        seconds = 2000000000;
    return (int32_t)seconds;
}

}  // namespace

void write_type_definitions()
{
    for (int u = 0; u < numutypes; ++u)
        write_type_form(UNIT_KIND, "unit-type", u);
    for (int m = 0; m < nummtypes; ++m)
        write_type_form(MATERIAL_KIND, "material-type", m);
    for (int t = 0; t < numttypes; ++t)
        write_type_form(TERRAIN_KIND, "terrain-type", t);
    for (int a = 0; a < numatypes; ++a)
        write_type_form(ADVANCE_KIND, "advance-type", a);
}

void write_tables(int compress)
{
    for (int n = 0; tabledefns[n].name != nullptr; ++n) {
        const tabledefn &def = tabledefns[n];
        if (is_debug_row(def.name) && !Debug)
            continue;
        if (*def.table == nullptr)
            continue;
        write_table(def.name, def.getter, def.dflt, def.index1, def.index2, def.valtype,
                    compress);
    }
}

void write_table(const char *name, int (*getter)(int, int), int dflt, int index1, int index2,
                 int dice, int compress)
{
    table_cells t;
    t.nrows = numtypes_from_index_type(index1);
    t.ncols = numtypes_from_index_type(index2);
    if (t.nrows < 0)
        t.nrows = 0;
    if (t.ncols < 0)
        t.ncols = 0;
    t.cells.resize((size_t)t.nrows * (size_t)t.ncols);
    for (int r = 0; r < t.nrows; ++r)
        for (int c = 0; c < t.ncols; ++c)
            t.cells[(size_t)r * t.ncols + c] = getter(r, c);
    start_form("table");
    add_to_form(name);
    add_text_to_form("  ;");
    add_num_to_form(dflt);
    if (!compress)
        write_table_plain(t, index1, index2, dice);
    else if (t.nrows > t.ncols)
        write_table_by_columns(t, index1, index2, dflt, dice);
    else
        write_table_by_rows(t, index1, index2, dflt, dice);
    newline_form();
    end_form();
    newline_form();
}

void write_globals()
{
    // The clock of the game runs from its first turn on; a game written
    // before that (a loaded game not yet started) keeps the time it holds.
    if (g_elapsed_time() >= 0 && !beforestart)
        set_g_elapsed_time(seconds_since_start());
    for (const vardefn *row = vardefns; row->name != nullptr; ++row) {
        if (debugging_state_sync && strcmp(row->name, "elapsed-real-time") == 0)
            continue;
        if (row->intgetter != nullptr) {
            int value = row->intgetter();
            if (value == row->dflt)
                continue;
            start_form("set");
            add_to_form(row->name);
            add_num_to_form(value);
        } else if (row->strgetter != nullptr) {
            const char *value = row->strgetter();
            if (!string_differs(value, row->dfltstr))
                continue;
            start_form("set");
            add_to_form(row->name);
            add_to_form(printed_string(value).c_str());
        } else {
            assert(row->objgetter != nullptr);
            a_obj *value = row->objgetter();
            if (value == nullptr)
                continue;
            if (value == lispnil && row->dfltfn == nullptr)
                continue;
            start_form("set");
            add_to_form(row->name);
            add_to_form("'");
            add_obj_to_form(value);
        }
        end_form();
        newline_form();
    }
}

void write_scorekeepers()
{
    for (a_scorekeeper *sk = scorekeepers; sk != nullptr; sk = sk->next) {
        start_form("scorekeeper");
        add_num_to_form(sk->id);
        newline_form();
        space_form();
        write_str_prop("title", sk->title, "", 0, 1);
        write_lisp_prop("when", sk->when, lispnil, 0, 0, 1);
        write_lisp_prop("applies-to", sk->applies_to, lispnil, 0, 0, 1);
        write_lisp_prop("known-to", sk->known_to, lispnil, 0, 0, 1);
        write_lisp_prop("trigger", sk->trigger, lispnil, 0, 0, 1);
        write_lisp_prop("do", sk->body, lispnil, 0, 0, 1);
        write_num_prop("triggered", sk->triggered, 0, 0, 1);
        write_num_prop("initial", sk->initial, NO_INITIAL_SCORE, 0, 1);
        write_lisp_prop("notes", sk->notes, lispnil, 0, 0, 1);
        end_form();
        newline_form();
    }
}
