// Game modules: the registry of modules, finding a module's file along the
// library directories, reading a module form by form, base modules and
// default games, variants, and the names of files the program writes.
#pragma once

#include <cstdint>
#include <cstdio>

struct a_obj;
struct a_side;

// One variant of a module.  A module's variants are one array ended by an
// entry whose id is the empty list.
struct a_variant {
    a_obj *id;          // a symbol, such as world-size or see-all
    char *name;         // display name
    char *help;         // help text
    a_obj *dflt;        // default value form
    a_obj *range;       // always the empty list
    a_obj *cases;       // clauses (TEST FORM...)
    int used;           // applied already
    int hasintvalue;
    int intvalue;
    int newvalues[3];   // values chosen before the variant is applied
};

// One game module: a library module, an included module, a saved game or a
// game text received over the network.
struct a_module {
    char *name;
    char *title;
    char *blurb;
    char *picture_name;
    char *base_module;
    char *default_base_module;
    char *base_game;
    a_obj *instructions;
    a_obj *notes;
    a_obj *design_notes;
    char *version;
    a_variant *variants;
    char *original_module;
    a_variant *original_variants;
    char *original_version;
    char *contents;           // the whole text, when read from memory: a
                              // copy_string copy the module gives back in
                              // the engine's reset
    char *contents_pos;       // where reading from contents has got to
    char *filename;           // an explicit file to read
    FILE *file;               // while open for reading
    int start_line;           // first line of the form being read
    int end_line;             // last line of the form being read
    // What a written module holds.
    int16_t def_all;
    int16_t def_types;
    int16_t def_tables;
    int16_t compress_tables;
    int16_t def_globals;
    int16_t def_scoring;
    int16_t def_world;
    int16_t def_areas;
    int16_t def_area_terrain;
    int16_t def_area_misc;
    int16_t def_area_weather;
    int16_t def_area_material;
    int16_t compress_layers;
    int16_t def_sides;
    int16_t def_side_views;
    int16_t def_players;
    int16_t def_units;
    int16_t def_unit_ids;
    int16_t def_unit_props;
    int16_t def_unit_acts;
    int16_t def_unit_plans;
    int16_t def_history;
    int16_t maybe_reshape;
    // Reshape parameters.
    int subarea_width;
    int subarea_height;
    int subarea_x;
    int subarea_y;
    int scaled_width;
    int scaled_height;
    int out_x;
    int out_y;
    int final_width;
    int final_height;
    int final_circumference;
    int16_t open;             // open for reading
    int16_t loaded;           // read completely; never cleared
    // The top-level forms read from it, and those of them that meant
    // something (not useless, unreadable or skipped), so that a file that
    // holds no game can be told from one that does.
    int64_t forms_read;
    int64_t forms_taken;
    a_module *next;           // next in modulelist
    a_module *includes;       // first module included by this one
    a_module *last_include;   // last module included by this one
    a_module *next_include;   // link in the includer's list
};

extern a_module *modulelist;
extern a_module *mainmodule;
extern char *moduledesigbuf;

// Registry.
void clear_game_modules();
// No module and every index empty, as at process start.
void reset_module();
a_module *create_game_module(const char *name);
// A module read from the named file (a saved game, say), as the host's
// -f and a joiner's copy of the host's game both read it: made without a
// name, so that it takes the one its game-module form declares.
a_module *create_file_module(const char *filename);
a_module *find_game_module(const char *name);
a_module *get_game_module(const char *name);
a_module *add_game_module(const char *name, a_module *includer);

// Loading.
void load_game_module(a_module *module, int warn);
int load_game_description(a_module *module);
void load_default_game();
void load_base_module(a_module *module);
int open_module(a_module *module, int warn);
// 1 when the module's text is there to be read: in memory, read or being
// read already, or a file that open_module would open were the game
// networked or not, as asked (the file is closed again).  A module not
// found gives, when warn is set, the warning open_module would give.
int find_module(a_module *module, bool networked, int warn);
void read_forms(a_module *module);
void close_module(a_module *module);
int load_side_config(a_side *side);

// Variants.  The index of set_variant_value is checked against the main
// module's variants.  do_module_variants checks the game's design again
// afterwards only when validate is not 0; called from within a variant's
// clause (an include with settings) it nests at most 100 deep. One load
// applies at most max_variant_applications variants, nested ones included.
void set_variant_value(int index, int first, int second, int third);
void do_module_variants(a_module *module, a_obj *settings, int validate);
void do_one_variant(a_module *module, a_variant *variant, a_obj *values);

// Records, designations and file names.
void copy_module(a_module *dst, a_module *src);
int reshape_the_output(a_module *module);
char *module_desig(a_module *module);
char *saved_game_filename();
char *checkpoint_filename(int turn);
char *statistics_filename();
char *preferences_filename();

// Binds u*, m*, t* and a* to the lists of all types of their kind; 1 when
// it bound the symbol.
int lazy_bind(a_obj *symbol);
