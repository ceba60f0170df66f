// English phrases for players: notices, names of sides and units, plurals
// and descriptions of tasks.  Texts answered as const char * lie in buffers
// of this folder that a later call may overwrite; callers use or copy them
// at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/util.h"

struct a_side;
struct a_unit;
struct a_task;
struct a_obj;
struct a_histevent;

// Formats a message (cut at BUFSIZE - 1 characters), capitalises its first
// letter and shows it to the side when the side has an active display.
void notify(a_side *side, const char *format, ...) PRINTF_LIKE(2, 3);
// The same for every side with an active display.
void notify_all(const char *format, ...) PRINTF_LIKE(1, 2);

// The unit as the side sees it: "your" or the owner's adjective, then the
// name, or the serial number and the type.
const char *unit_handle(a_side *side, a_unit *unit);
// The unit's name, else its serial number with an ordinal suffix and its
// type.
const char *short_unit_handle(a_unit *unit);
// The cell (x, y) as a place the unit goes to or stands at, as the side
// sees it, into buf of size bytes.
void destination_desc(char *buf, size_t size, a_side *side, a_unit *unit, int x, int y,
                      int flag);

// The names of the six hex directions, NE first, clockwise.
extern const char *const dirnames[6];

// The side's name, else its adjective, plural noun or noun, else "".
const char *side_name(a_side *side);
// The side's adjective, else its noun, plural noun or name, else "".
const char *side_adjective(a_side *side);
// A short title for sentences: the name, else "the" and the plural noun,
// noun or adjective.
const char *short_side_title(a_side *side);
// 1 when short_side_title's title is plural.
int short_side_title_plural_p(a_side *side);
// The short titles of the sides in the mask, separated by commas ("all" for
// every side), into buf of size bytes; answers buf.
char *sidemask_desc(char *buf, size_t size, int32_t mask);
// Turns every lower-case letter of the caller's own text into upper case.
char *all_capitals(char *buf);
// The noun's plural in a buffer the next call overwrites.
const char *plural_form(const char *noun);
// The task in words, into buf of size bytes.
void task_desc(char *buf, size_t size, a_side *side, a_unit *unit, a_task *task);
// The ordinal suffix of n: "st", "nd", "rd" or "th".
const char *ordinal_suffix(int n);
// The calendar date of the turn, in a buffer the next call overwrites.
const char *absolute_date_string(int turn);
// Makes the date the game's first turn.
void set_initial_date(const char *date);
// The number of turns from the first date to the second (0 when the
// second is not later).
int turns_between(const char *date1, const char *date2);
// The side's shortest title (name, adjective, noun or plural noun, else
// "(#%d)" with its number) into buf of size bytes; answers buf.
const char *shortest_side_title(a_side *side, char *buf, size_t size);

// The event type whose name is the symbol's name, or -1.
int find_event_type(a_obj *symbol);
// 1 when a list pattern (an event type symbol, optionally followed by a
// unit type name compared with the type of the event's first unit) matches
// the event.
int pattern_matches_event(a_obj *pattern, a_histevent *event);
// A notice built from a list of strings and numbers into buf of size bytes;
// a number n stands for the event's parameter n (the unit, side or value
// it names).
void event_desc_from_list(a_side *side, a_obj *list, a_histevent *event,
                          char *buf, size_t size);
// The sections of the statistics file: one side's, or the game's heading
// for a null side.
void write_side_results(FILE *fp, a_side *side);
void write_unit_record(FILE *fp, a_side *side);
void write_combat_results(FILE *fp, a_side *side);

// Tells the sides involved what happened between unit and other (other may
// be null): kind is "hit", "miss", "destroy", their "-occupant" forms,
// "retreat", "detonate", "escape" and the like.
void report_combat(a_unit *unit, a_unit *other, const char *kind);

// Tells every side that side resigned, to to_side when not null.
void notify_all_of_resignation(a_side *side, a_side *to_side);

// Makes the text generators ready at start-up (for now nothing).
void init_nlang();
// Makes the help nodes at start-up (for now nothing).
void init_help();
// Appends the loaded game's help topics (for now nothing).
void create_game_help_nodes();
// Tells every side with a display how to get help (for now nothing).
void notify_instructions();

// The phrase buffers as at process start.
void reset_text();
