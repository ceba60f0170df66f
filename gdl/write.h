// Writing game state back out in the definition language: where the text
// goes, the small primitives every section is written with, the run-length
// coding of cell layers, the mapping between area cells and the cells of a
// reshaped output, and the sections of a saved game.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct a_module;
struct a_obj;
struct a_side;
struct a_unit;
struct a_player;
struct a_task;
struct a_goal;
struct a_pastunit;
struct a_histevent;
struct a_variant;

// Where written text goes.  Null means nowhere: nothing is written.
extern FILE *write_output;

// Whether the module being written is reshaped, and which module holds the
// reshape parameters.  Off until reshaped output is asked for.
extern int reshaping_output;
extern a_module *reshaping_module;

// Reads one cell of a layer (area coordinates); 0 outside the area.
using layer_getter = int (*)(int x, int y);

// Writes the rows of one layer to write_output, top row first, one quoted
// string per line.  Values are clamped to lo..hi (no clamping when lo > hi)
// and the number clamped is reported once.  compress joins equal
// neighbouring cells into runs.
void write_layer(layer_getter getter, int lo, int hi, int compress);
// Writes one run of count cells holding value.
void write_layer_run(int count, int value);

// Area cell to output cell under the reshape parameters of
// reshaping_module.
void reshape_xy(int x, int y, int *xout, int *yout);
// Output cell to area cell; answers 1 when the area cell lies in the
// interior of the area.
int unreshape_xy(int x, int y, int *xout, int *yout);

// ---- Primitives.  Each writes to write_output; with no file the same text
// goes to the outgoing game-text packet instead.  Once the writing has
// stopped they write nothing.

// Whether the writing has stopped: a write to the file failed, or a value
// could not be written whole (too deep or too large for the printer), so
// that what is written would not read back as the game.  A value not
// written whole is remembered after the text is done, until the next one
// starts (restart_writing).
bool write_stopped();
// Forgets that a value could not be written, for the next text.
void restart_writing();

// "(" and the name.
void start_form(const char *name);
// ")".
void end_form();
// A blank and the text.
void add_to_form(const char *text);
// The text alone.
void add_text_to_form(const char *text);
// One character.
void add_char_to_form(int c);
// A blank and n in decimal.
void add_num_to_form(int64_t n);
// n in decimal.
void add_count_to_form(int64_t n);
// A blank and v: a dice value (" NdS+A", " NdS") when dice is 1 and v is a
// dice cell, else v in decimal.
void add_value_to_form(int v, int dice);
// The text of a table value without the blank: NdS+A or NdS for a dice
// cell of a dice table that holds at least one die, else decimal.
std::string table_value_text(int v, int dice);
// The value printed as definition-language text (no leading blank), each
// type object in it by its name (type_object_symbol).
void add_obj_to_form(a_obj *value);
// A newline; a blank.
void newline_form();
void space_form();

// ---- Property writers: with force off a value equal to the default writes
// nothing; otherwise a blank, (name VALUE) and, with newline set, a newline
// and a blank.
void write_bool_prop(const char *name, int value, int dflt, int force, int newline);
void write_num_prop(const char *name, int64_t value, int64_t dflt, int force, int newline);
void write_str_prop(const char *name, const char *value, const char *dflt, int force,
                    int newline);
// 1 when value and dflt differ as strings; a null or empty default equals a
// null or empty value.
int string_differs(const char *value, const char *dflt);
// Structural equality against dflt; with list set a list value is written as
// its elements.  A null value is reported and left out.
void write_lisp_prop(const char *name, a_obj *value, a_obj *dflt, int force, int list,
                     int newline);
// (name V1 V2 ...) unless the array is absent or every entry equals dflt.
// Unit, material and advance types index the first three; side numbers 0 to
// numsides the side list.
void write_utype_value_list(const char *name, const int16_t *values, int dflt, int newline);
void write_mtype_value_list(const char *name, const int16_t *values, int dflt, int newline);
void write_mtype_long_list(const char *name, const int32_t *values, int32_t dflt, int newline);
void write_atype_value_list(const char *name, const int16_t *values, int dflt, int newline);
void write_side_value_list(const char *name, const int16_t *values, int count, int dflt,
                           int newline);
// One quoted string per unit type; entries equal dflt as pointers count as
// default.
void write_utype_string_list(const char *name, char *const *values, const char *dflt,
                             int newline);
// The unit type's internal name escaped as a symbol.
std::string escaped_utype_name(int u);
// The name of type i of the kind as a symbol that reads back as that type:
// the name its definition is written under, escaped.
std::string type_symbol(int kind, int i);
// A type object as a saved game holds it inside a value: by its name
// (type_symbol), which a quoted value reads back as the symbol bound to the
// type.
std::string type_object_symbol(a_obj *type);

// ---- The whole game.

// Makes the spare module the whole-game save writes through.
void init_write();
// The file-name part of a path: split at '/', ':' and '\', the last piece
// without its leading dots.
const char *find_name(const char *path);

// Writes the whole game to the file path; 1 on success, 0 when nothing
// could be written (the old file, if any, is then untouched), which it says
// (report_save_failure).
int write_entire_game_state(const char *path);
// The same, saying nothing when the save fails, for a caller that says it
// in its own place; save_failure_reason tells why.
int write_entire_game_state_quietly(const char *path);
// Says that the game could not be saved to path, and why
// (save_failure_reason): on standard error and, as a notice, on every
// side's display.  Nothing while the fatal handler saves: it says it
// itself.
void report_save_failure(const char *path);
// The writing steps of a whole-game save without recording the save event:
// what write_entire_game_state does after recording it.
int write_game_state_sections(const char *path);
// Writes the sections the module's write selection asks for; 1, or 0 when
// there is no output or it could not be written whole, having noted why
// (note_save_failure).
int write_game_module(a_module *module, const char *path);
// The sections of write_game_module, written to fp (null: the outgoing
// packet); 1 when all of them were written whole, 0 when the writing
// stopped (write_stopped) at a failed write or a value that could not be
// written whole.
int write_module_sections(a_module *module, FILE *fp);

// Sections of a saved game, in the order they are written.
void write_variants(a_variant *variants);
void write_type_definitions();
// The name a type is defined under in a save, unescaped: a unit type's
// internal name, the name of a type of another kind.
const char *type_head_name(int kind, int i);
void write_tables(int compress);
// One table: name, cell getter, default, the index kinds of rows and
// columns, whether it holds dice and whether to compress it.
void write_table(const char *name, int (*getter)(int, int), int dflt, int index1, int index2,
                 int dice, int compress);
void write_globals();
void write_scorekeepers();
void write_world();
void write_areas(a_module *module);
void write_doctrines();
void write_sides(a_module *module);
void write_side_properties(a_side *side);
void write_standing_orders(a_side *side);
void write_side_views(a_side *side, int compress);
void write_players();
void write_player(a_player *player);
void write_units(a_module *module);
void write_unit_properties(a_unit *unit);
void write_unit_act(a_unit *unit);
void write_unit_plan(a_unit *unit);
void write_task(a_task *task);
void write_goal(a_goal *goal, const char *keyword);
void write_history();
void write_past_unit(a_pastunit *pastunit);
void write_history_event(a_histevent *event);
void write_namers();
void write_image_families();

// The highest side number of any side, the independents' 0 when there is
// no other; lists kept per side number are written up to it.
int highest_side_number_in_use();
// One view layer of tmpside as a side form of its own: the keyword (with
// the type of tmpttype or tmpmtype for the per-type layers) and the rows.
void write_side_view_layer(const char *keyword, layer_getter getter, int compress);
// The view layers of tmpside as the layer writer reads them: a side
// without the layer reads the world's value (the terrain view the
// terrain type + 1), the dates 0.  Per-type layers use tmpttype and
// tmpmtype.
int fn_get_terrain_view(int x, int y);
int fn_get_terrain_view_date(int x, int y);
int fn_get_aux_terrain_view(int x, int y);
int fn_get_material_view(int x, int y);
int fn_get_material_view_date(int x, int y);
int fn_get_temp_view(int x, int y);
int fn_get_temp_view_date(int x, int y);
int fn_get_cloud_view(int x, int y);
int fn_get_cloud_bottom_view(int x, int y);
int fn_get_cloud_height_view(int x, int y);
int fn_get_cloud_view_date(int x, int y);
int fn_get_wind_view(int x, int y);
int fn_get_wind_view_date(int x, int y);

// The writer's own state (the spare module and the file-name buffer) as in
// a fresh process.
void reset_write();

// The layer coding's reading and writing state as in a fresh process.
void reset_layer_coding();
