// The help topics: a ring of nodes, each with a title and, unless it is a
// heading, a generator that writes the topic's English text into a text
// buffer when a front end asks for it.  The fixed topics are made at
// start-up (init_help), the loaded game's at the last set-up step
// (create_game_help_nodes); both are declared in text/nlang.h.
//
// Also here: the text buffers, the table summaries and predicates the type
// and setup topics use, and the value formatters.
#pragma once

#include <obstack.h>

#include "core/util.h"

struct a_obj;
struct a_module;

// ---- Text buffers ----

// A topic's text as it grows: an obstack whose chunks come from xmalloc.
// Generators only append; whoever wants the text makes the buffer, calls
// the generator, then terminates and reads it.
using a_textbuffer = struct obstack;

void init_textbuffer(a_textbuffer *buf);
// Ends the text with a zero byte and answers it; it stays valid until
// free_textbuffer.
char *finish_textbuffer(a_textbuffer *buf);
// Gives back every chunk of the buffer.
void free_textbuffer(a_textbuffer *buf);

// Appends the text (nothing for null).
void tbcat(a_textbuffer *buf, const char *str);
// Appends the formatted text, however long.  Texts from modules go in as
// "%s" arguments, never as the format.
void tbprintf(a_textbuffer *buf, const char *format, ...) PRINTF_LIKE(2, 3);
// "----- str -----" and a blank line, when str is neither null nor empty.
void append_help_heading(a_textbuffer *buf, const char *str);
// A notes value: a non-empty string and a blank, an empty string a line
// break, a list each element by the same rule; anything else appends
// nothing and warns.
void append_notes(a_textbuffer *buf, a_obj *notes);

// Readers of a property, of a table entry, and writers of one value.
using a_property_reader = int (*)(int);
using a_table_reader = int (*)(int, int);
using a_value_formatter = void (*)(a_textbuffer *, int);

// ---- The ring ----

// A topic's text generator: the node's arg (the type index of a type
// topic), its key and the buffer to append to.
using a_help_text_fn = void (*)(int arg, const char *key, a_textbuffer *buf);

// What a node describes.
enum a_help_kind { HELP_GENERAL = 0, HELP_UTYPE, HELP_MTYPE, HELP_TTYPE, HELP_ATYPE };

struct a_helpnode {
    const char *key;          // the title; never null or empty
    a_help_text_fn text_fn;   // null for a heading
    int kind;                 // a_help_kind
    int arg;                  // the type index of a type topic, else 0
    char *text;               // room for text kept with the node; nothing here fills it
    a_helpnode *prev, *next;  // the ring, circular both ways
};

// The header ("--- BASIC HELP ---"), the last node (the header's prev),
// the node new topics go before ("copyright"), and three nodes that
// commands hand to the front end.
extern a_helpnode *first_help_node;
extern a_helpnode *last_help_node;
extern a_helpnode *default_prev_help_node;
extern a_helpnode *help_system_node;
extern a_helpnode *copying_help_node;
extern a_helpnode *warranty_help_node;

// A zeroed node linked to nothing.
a_helpnode *create_help_node();
// A new node of kind 0 linked after prev, or just before "copyright" when
// prev is null.  A null or empty key is a run error; the node is made all
// the same.
a_helpnode *add_help_node(const char *key, a_help_text_fn fn, int arg, a_helpnode *prev);

// Generators of the fixed topics.
void describe_help_system(int arg, const char *key, a_textbuffer *buf);
void describe_news(int arg, const char *key, a_textbuffer *buf);
void describe_concepts(int arg, const char *key, a_textbuffer *buf);
void describe_instructions(int arg, const char *key, a_textbuffer *buf);
void describe_copyright(int arg, const char *key, a_textbuffer *buf);
void describe_warranty(int arg, const char *key, a_textbuffer *buf);

// Generators of the game topics.
void describe_game_overview(int arg, const char *key, a_textbuffer *buf);
void describe_game_modules(int arg, const char *key, a_textbuffer *buf);
void describe_scoring(int arg, const char *key, a_textbuffer *buf);
void describe_world(int arg, const char *key, a_textbuffer *buf);
void describe_setup(int arg, const char *key, a_textbuffer *buf);
// One module and, a level deeper each, the modules it includes; each
// module once.
void describe_module_tree(a_textbuffer *buf, a_module *module, int depth);
// The design notes of the module and of those it includes, while there
// are designers; each module once.
void describe_design_notes(a_textbuffer *buf, a_module *module);
// The run note of the synthesis method with the keyword code.
void describe_synth_run(a_textbuffer *buf, int keyword);

// Generators of the type topics; arg is the type index.
void describe_utype(int u, const char *key, a_textbuffer *buf);
void describe_mtype(int m, const char *key, a_textbuffer *buf);
void describe_ttype(int t, const char *key, a_textbuffer *buf);
void describe_atype(int a, const char *key, a_textbuffer *buf);
// "label: " and "name:value " for each unit type whose value of the table
// at (u, m) is not dflt (only types that can fire when firing_only is
// set), then a blank line; "(none)" when no type is listed.
void list_um_values(a_textbuffer *buf, const char *label, a_table_reader fn, int m, int dflt,
                    int firing_only);

// ---- Predicates over properties and table rows ----

// 1 when some type of the kind gives a value other than dflt.
int u_property_nondefault(a_property_reader fn, int dflt);
int t_property_nondefault(a_property_reader fn, int dflt);
int uu_row_nondefault(int u, a_table_reader fn, int dflt);
int ut_row_nondefault(int u, a_table_reader fn, int dflt);
int um_row_nondefault(int u, a_table_reader fn, int dflt);
int tt_row_nondefault(int t, a_table_reader fn, int dflt);
int aa_row_nondefault(int a, a_table_reader fn, int dflt);
int uu_column_nondefault(int u, a_table_reader fn, int dflt);
int aa_column_nondefault(int a, a_table_reader fn, int dflt);

// Unit-type tests of the unit type topic.
int any_ut_capacity_x(int u);
int any_mp_to_enter_unit(int u);
int any_mp_to_leave_unit(int u);
int any_enter_indep(int u);
int may_detonate(int u);

// ---- Summaries ----
//
// The values of one property over the types of a kind, or of one row or
// column of a table, grouped by value: the most common first, "by default"
// when at least half the types share it, then each other value with the
// names of its types.  A null formatter writes decimals; a null connective
// is an empty word between its blanks.

void summarize_u_property(a_textbuffer *buf, a_property_reader fn, a_value_formatter formatter);
void summarize_t_property(a_textbuffer *buf, a_property_reader fn, a_value_formatter formatter);
void summarize_uu_row(a_textbuffer *buf, int u, a_table_reader fn, a_value_formatter formatter,
                      const char *connective);
void summarize_uu_column(a_textbuffer *buf, int u, a_table_reader fn,
                         a_value_formatter formatter, const char *connective);
void summarize_ut_row(a_textbuffer *buf, int u, a_table_reader fn, a_value_formatter formatter,
                      const char *connective);
void summarize_um_row(a_textbuffer *buf, int u, a_table_reader fn, a_value_formatter formatter);
void summarize_tt_row(a_textbuffer *buf, int t, a_table_reader fn, a_value_formatter formatter);
// The names of the advances whose value is not 0, grouped by value.
void summarize_aa_row(a_textbuffer *buf, int a, a_table_reader fn, a_value_formatter formatter);
void summarize_aa_column(a_textbuffer *buf, int a, a_table_reader fn,
                         a_value_formatter formatter);

// ---- Value formatters ----

void tbdec(a_textbuffer *buf, int value);
void tbhundredths(a_textbuffer *buf, int value);
void tbpercent(a_textbuffer *buf, int value);
void tbhundredths_percent(a_textbuffer *buf, int value);
void tbchance(a_textbuffer *buf, int value);
void tbdice(a_textbuffer *buf, int value);
void tbfactor(a_textbuffer *buf, int value);
void tbbool(a_textbuffer *buf, int value);

// ---- Resets ----

// No ring, as at process start; every node and title is given back.
void reset_help();
// The summaries' scratch tables given back.
void reset_help_summaries();
