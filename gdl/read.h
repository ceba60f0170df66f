// Keywords of the game-definition language, reader diagnostics, the small
// lookups and value-list readers shared by the form readers, and the
// top-level form interpreter that dispatches every form of a module.  The
// keyword codes, the form rows and the standard variants, and their counts,
// are made from the rows of keyword.def, form.def and standard_variant.def.
#pragma once

#include <cstddef>
#include <cstdint>

struct a_obj;
struct a_module;
struct a_variant;

// One row of the keyword table; a row's code is its position.
struct a_key {
    const char *name;
    int16_t code;
};

// Keyword codes, named after the keyword text; a code is its row's position.
enum keyword_code_value : int16_t {
#define DEF_KEYWORD(code, text) code,
#include "gdl/keyword.def"
#undef DEF_KEYWORD
};

// Number of keywords, one per row; the table has one more row, whose name is
// null.
constexpr int NUMKEYWORDS = 0
#define DEF_KEYWORD(code, text) +1
#include "gdl/keyword.def"
#undef DEF_KEYWORD
    ;

extern const a_key keywordtable[NUMKEYWORDS + 1];

// The code of the keyword whose text is name (byte comparison), or -1.
int keyword_code(const char *name);
// The text of a keyword; code must lie in 0..NUMKEYWORDS-1.
const char *keyword_name(int code);

// Binds the predefined constants, interns u*, m*, t* and a*, empties the
// side defaults and unit specs and makes readerrbuf.
void init_predefined_symbols();
void define_number_constant(int code, int value);
void define_self_constant(int code);

// Size of readerrbuf: a printed form of at most 255 characters and the
// terminator.
constexpr size_t READERRBUF_SIZE = 256;
// Scratch text into which forms are printed before they are reported.
extern char *readerrbuf;
// The scratch text, made on first use.
char *reader_error_buffer();
// Prints a form into the scratch text, cut to fit, and answers the text.
char *print_into_readerrbuf(a_obj *obj);

// Writes "name:line: " or "name:start-end: " for the module's current form
// into buf (at most cap bytes with the terminator); the empty text without
// a module.  A module without a name (a file given by name) is named by its
// file.
void read_location_prefix(a_module *module, char *buf, size_t cap);

// A problem in the definition being read: prefixed with the location of
// curmodule's current form, cut at 255 characters, logged under "READ" when
// warnings are logged and shown unless warnings are suppressed.
void read_warning(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// "syntax error in `FORM' - WHAT" and "type error in `VALUE' - WHAT".
void syntax_error(a_obj *form, const char *what);
void type_error(a_obj *value, const char *what);
// "The KIND form NAME has no property named PROPERTY".
void unknown_property_warning(const char *formkind, const char *name,
                              const char *property);

// Name lookups in the static tables.  Action and task lookups answer -1 for
// an unknown name, goal and plan lookups 0.
int lookup_action_type(const char *name);
int lookup_goal_type(const char *name);
int lookup_plan_type(const char *name);
int lookup_task_type(const char *name);

// Per-unit-type selection from an evaluated form; a null array does nothing.
void interp_utype_flag_list(int16_t *flags, a_obj *form);
// A number bound for a 16-bit list entry: outside -32768..32767 it is held
// to the nearer limit, with a read warning.
int16_t checked_short(int n);
// Type-indexed value lists; a null array does nothing.
void interp_utype_value_list(int16_t *values, a_obj *list);
void interp_mtype_value_list(int16_t *values, a_obj *list);
void interp_mtype_long_list(int32_t *values, a_obj *list);
void interp_atype_value_list(int16_t *values, a_obj *list);

// Type lookups by name (-1 when none).
int utype_from_name(const char *name);
int utype_from_symbol(a_obj *sym);
int mtype_from_name(const char *name);

// Reading state shared by the form readers.
// The module being read: the reader state's module by its own name.
extern a_module *&curmodule;
extern a_obj *side_defaults;
extern a_obj *unit_specs;
extern a_obj *last_unit_spec;
extern a_obj *default_unit_spec;

// One row of formdefns: the top-level form headed by a keyword and its
// reader.  With needs_types set the default game is loaded first when no unit
// type exists yet.
struct a_formdefn {
    int16_t code;
    bool needs_types;
    void (*read)(a_obj *form, a_module *module);
};

// Number of top-level forms with a keyword of their own, one per row of
// form.def; the table has one more row, code -1, no reader.
constexpr int NUMFORMS = 0
#define DEF_FORM(code, needs_types, ...) +1
#include "gdl/form.def"
#undef DEF_FORM
    ;

extern const a_formdefn formdefns[NUMFORMS + 1];

// The row of the form headed by the keyword, or null.
const a_formdefn *form_row(int code);

// The top-level form interpreter.  Answers whether the form meant
// something: false for a useless form (and for one skipped inside the
// false branch of a conditional).
bool interp_form(a_module *module, a_obj *form);
void useless_form_warning(a_module *module, a_obj *form);
void interp_if(a_obj *form, a_module *module);
void interp_else(a_obj *form, a_module *module);
void interp_end_if(a_obj *form, a_module *module);
void interp_include(a_obj *form, a_module *module);
void interp_game_module(a_obj *form, a_module *module);
// A variant array ended by an entry whose id is the empty list, or null
// when entries is empty.
a_variant *interp_variants(a_obj *entries);

// One row of standard_variants: a variant the engine knows by its keyword,
// its name and help, and the setter of the global its value goes to.
struct a_standard_variant {
    int16_t code;
    const char *name;
    const char *help;
    void (*set)(int value);
};

// Number of standard variants, one per row of standard_variant.def; the
// table has one more row, code -1, null name.
constexpr int NUMSTANDARDVARIANTS = 0
#define DEF_STANDARD_VARIANT(code, name, help, set) +1
#include "gdl/standard_variant.def"
#undef DEF_STANDARD_VARIANT
    ;

extern const a_standard_variant standard_variants[NUMSTANDARDVARIANTS + 1];

// The standard variant of the keyword, or null.
const a_standard_variant *standard_variant_row(int code);
void add_standard_variant(a_variant *variants, int code,
                          const char *name, const char *help);

// Cell layers as text: descriptors, then one string per row of runs.
// Stores one decoded value into an area cell.
using layer_setter = void (*)(int x, int y, int value);
// A layer whose setter stores each value into one area-sized array, as a
// byte (masked to 8 or to 6 bits) or a 16-bit number: runs of cells can be
// stored there at once.  array answers the array, made as the setter would
// make it on its first cell inside the area, or null when the setter would
// store nothing.
enum class direct_kind { byte, byte6, int16 };
struct a_direct_layer {
    layer_setter setter;
    void *(*array)();
    direct_kind kind;
};
// Reads a layer's descriptors and rows, handing each cell inside the area
// to setter, or, with a direct form of that setter, storing runs of cells
// into its array with the same result.
void read_layer(a_obj *contents, layer_setter setter, const a_direct_layer *direct = nullptr);
// The direct form of a side view layer's setter, or null.
const a_direct_layer *direct_side_view_layer(layer_setter setter);
// Decodes rows (the first string and every element after it) with the
// 256-entry character table, or with the default alphabet when table is
// null.
void read_layer_rows(a_obj *rows, layer_setter setter, const int32_t *table);
// Brackets the reading of a whole load: inside, work that depends only on a
// layer's final cells (the elevation bounds) is done once, when the
// outermost bracket ends, instead of after every form.
void begin_area_forms();
void end_area_forms();
// Reading state of the layer being read, set up afresh for each layer.
extern int layer_multiplier;
extern int layer_adder;
extern int ignore_specials;
extern int16_t layer_area_w, layer_area_h;
extern int16_t layer_area_x, layer_area_y;
// The reading half of the layer coding as in a fresh process.
void reset_layer_reading();

// World and area forms.
void interp_world(a_obj *form);
void interp_area(a_obj *form);
// The elements after "area add": X Y [W [H]] KEYWORD VALUE.
void interp_area_add(a_obj *rest);
// Layer readers, each given the elements after the layer keyword.
void interp_terrain_layer(a_obj *rest);
void interp_aux_terrain_layer(a_obj *rest);
void interp_people_sides_layer(a_obj *rest);
void interp_control_sides_layer(a_obj *rest);
void interp_features_layer(a_obj *rest);
void interp_elevations_layer(a_obj *rest);
void interp_material_layer(a_obj *rest);
void interp_temperatures_layer(a_obj *rest);
void interp_clouds_layer(a_obj *rest);
void interp_cloud_bottoms_layer(a_obj *rest);
void interp_cloud_heights_layer(a_obj *rest);
void interp_winds_layer(a_obj *rest);
void interp_users_layer(a_obj *rest);
// Form readers of the sides, the units and the history.
struct a_side;
struct a_unit;
void interp_side(a_obj *form, a_side *side);
void interp_doctrine(a_obj *form);
void interp_player(a_obj *form);
void interp_unit_defaults(a_obj *props);
a_unit *interp_unit(a_obj *form);
void interp_scorekeeper(a_obj *form);
void interp_past_unit(a_obj *form);
void interp_history_event(a_obj *form);
void interp_namer(a_obj *form);

// Unit defaults and side lists (read_side.cc).
// The defaults that "unit-defaults" sets for later unit forms (-1: none).
extern int16_t default_unit_side, default_unit_origside, default_unit_cp,
    default_unit_hp, default_unit_cxp, default_unit_z, default_unit_transport;
extern int16_t *default_tooling;
extern int32_t uxoffset, uyoffset;
// Values per side number into an array of count entries; nothing is stored
// past the array or past sides-max.
void interp_side_value_list(int16_t *values, a_obj *list, int count);
void interp_side_mask_list(int32_t *mask, a_obj *list);
// The property engine of side forms and of game setup; restricted refuses
// the properties only a saved game may set.
void fill_in_side(a_side *side, a_obj *props, int restricted);
void check_name_in_use(a_side *side, const char *name, const char *label);
void interp_attack_stats(a_side *side, a_obj *list);
void interp_hit_stats(a_side *side, a_obj *list);
// Side sub-forms, each given the binding's elements after its keyword.
void interp_unit_views(a_side *side, a_obj *rest);
void interp_side_view_layer(a_side *side, a_obj *rest, layer_setter setter);
void interp_aux_terrain_view_layer(a_side *side, a_obj *rest, layer_setter setter);
void interp_material_view_layer(a_side *side, a_obj *rest, layer_setter setter);
void interp_standing_order(a_side *side, a_obj *rest);
void interp_unit_namers(a_side *side, a_obj *rest);
void interp_default_doctrine(a_side *side, a_obj *rest);
void interp_doctrines(a_side *side, a_obj *rest);
struct a_doctrine;
struct a_player;
void fill_in_doctrine(a_doctrine *doctrine, a_obj *bindings);
void fill_in_player(a_player *player, a_obj *bindings);
// The side reading state (side defaults excepted) as in a fresh process.
void reset_side_reading();

// Unit forms and the forms nested in them (read_unit.cc).  The spec
// lookups answer the (FORM DEFAULTS) entry of unit_specs, or the empty list.
struct a_action;
struct a_task;
struct a_goal;
a_obj *find_unit_spec_by_name(const char *name);
a_obj *find_unit_spec_by_number(int number);
// Forgets the index of the unit specs.
void reset_unit_reading();
void interp_action(a_action *action, a_obj *form);
void interp_unit_plan(a_unit *unit, a_obj *form);
a_task *interp_task(a_obj *form);
a_goal *interp_goal(a_obj *form);

// The reading state shared by the form readers as at process start.
void reset_read();
