// Namers and names: the namer objects of game modules and their four
// methods (a grammar, a random or "junky" pick from a list, an in-order
// list), unit names and serial numbers, and the names and colours of
// sides (setup/mknames.cc).
#ifndef PELKO_SETUP_MKNAMES_H
#define PELKO_SETUP_MKNAMES_H

struct a_obj;
struct a_side;
struct a_unit;

// Every namer made, in the order made (null before init_namers), and its
// last cell, where the next is appended.
extern a_obj *namerlist;
extern a_obj *lastnamer;

// Forgets every namer and the weight totals of the side and colour
// libraries.
void init_namers();
// Makes a namer holding the symbol and the method as written, appends it
// to namerlist and answers it.
a_obj *make_namer(a_obj *symbol, a_obj *method);
// One new name from the namer, or one of the texts that signal trouble
// ("?format?", "?type?", "?method?", "?no more names?").  A namer asked
// again while it runs (through a grammar or the default namer) is not run
// again: a grammar takes its symbol's text, and the default namer gives
// "?no more names?".  A value that is not a namer gives "?format?".
const char *run_namer(a_obj *namer);

// The namer name for the unit: its side's "unit-namers" entry for its
// type, else the type's "namer"; null for no unit.
const char *unit_namer(a_unit *unit);
// A new name for the unit, not yet stored; null when it gets none.
const char *propose_unit_name(a_unit *unit);
// A proposed name from the side's namer, for a unit without one.
void make_up_unit_name(a_unit *unit);
// The next serial number of the unit's type on its side (numbered types on
// a side with numbers only; others keep 0).
void assign_unit_number(a_unit *unit);
// The synthesis method "name-units-randomly": numbers and names every
// unit; answers 1.
int name_units_randomly(int calls, int runs);

// Gives the side its names (from the side library, the side namer or a
// letter) and its colour scheme.
void make_up_side_name(a_side *side);
// 1 when a side other than side (the independents included) has the text
// as its name, noun, plural noun, adjective or colour; 0 for a null or
// empty text.
int name_in_use(a_side *side, const char *name);

// No namers, no totals and no name being made, as at process start.
void reset_namers();

#endif
