// English phrases for players: notices, names of sides and units, plurals
// and descriptions of tasks.  Texts answered as const char * lie in buffers
// of this folder that a later call may overwrite; callers use or copy them
// at once.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/util.h"

struct a_side;
struct a_unit;
struct a_task;
struct a_obj;
struct a_histevent;
struct a_pastunit;
struct a_player;
struct a_scorekeeper;

// Notices.  A notice is formatted (cut at 254 characters), its first letter
// made upper case, and shown to the side when the side has an active
// display; the first notice a side gets in a turn above 0 comes after a
// date line, the turn's date and ":".  Nothing is composed for a side
// without an active display.
void notify(a_side *side, const char *format, ...) PRINTF_LIKE(2, 3);
void vnotify(a_side *side, const char *format, va_list args) PRINTF_LIKE(2, 0);
// The same for every side with an active display, formatted anew for each.
void notify_all(const char *format, ...) PRINTF_LIKE(1, 2);
// Tells every other side that side gives up, and to whom it donates
// everything when to_side is not null.  Draws one xrandom(257) per other
// side, shown to it or not.
void notify_all_of_resignation(a_side *side, a_side *to_side);
// The text of the last date line sent ("" before the first).
const char *last_date_line();

// Sides.  Texts answered as const char * are the side's own or lie in this
// folder's title buffer, which the next title overwrites.
// The side's name, else its adjective, plural noun or noun, else "".
const char *side_name(a_side *side);
// The side's adjective, else its noun, plural noun or name, else "".
const char *side_adjective(a_side *side);
// A short title for sentences: the name, else "the" and the plural noun (or
// the noun's plural), else "the" and the adjective and "side", else " - ".
const char *short_side_title(a_side *side);
// The same with word put before the name or noun ("the wimpy Romans").
const char *short_side_title_with_adjective(a_side *side, const char *word);
// 1 when short_side_title's title is plural.
int short_side_title_plural_p(a_side *side);
// The side's shortest title: its name, adjective, noun or plural noun, else
// "(#n)" with its number written into buf of size bytes.
const char *shortest_side_title(a_side *side, char *buf, size_t size);
// The short titles of the sides in the mask, separated by ", " ("all" for
// every side but the independents, or a negative mask), into buf of size
// bytes; answers buf.
char *sidemask_desc(char *buf, size_t size, int32_t mask);
// The keeper's title (or "Score" and its id) and the side's score by it,
// into buf of size bytes; answers buf.
char *side_score_desc(char *buf, size_t size, a_side *side, a_scorekeeper *keeper);

// Players, into buf of size bytes; both answer buf.  "You" stands for a
// player of this copy.
char *long_player_title(char *buf, size_t size, a_player *player, const char *display_name);
char *simple_player_title(char *buf, size_t size, a_player *player);

// Units.  The four handles share one buffer, which the next of them
// overwrites; a caller that needs two at once copies the first.
// 1 when a self unit of type u is called its side's capital (it hardly
// moves, or is advanced), 0 when it is called its leader.
bool self_unit_is_capital(int u);
// The unit as the side sees it: "your" or the owner's adjective, then the
// name, or the serial number and the type ("dead #id" once dead).
const char *unit_handle(a_side *side, a_unit *unit);
// The same as though the unit belonged to apparent; a type's
// "description-format" shapes it.
const char *apparent_unit_handle(a_side *side, a_unit *unit, a_side *apparent);
// The unit's name, else its serial number with an ordinal suffix and its
// short name or type.
const char *short_unit_handle(a_unit *unit);
// The owner's adjective, then the type and the name or number.
const char *medium_long_unit_handle(a_unit *unit);
// The unit's name, else its number with an ordinal suffix, else "", into
// buf of size bytes; answers buf.
char *name_or_number(a_unit *unit, char *buf, size_t size);
// A unit of the past as the side sees it, in a buffer of its own.
const char *past_unit_handle(a_side *side, a_pastunit *past);
// The cell (x, y) as a place the unit goes to or stands at, as the side
// sees it, into buf of size bytes: "self (x,y)" or a unit of the side there
// by name or type, else the direction from a unit of the side next to it
// ("NE of Rome (x,y)"), else "x,y" (and ",z" when z is not 0); "?x,y?"
// outside the area.
void destination_desc(char *buf, size_t size, a_side *side, a_unit *unit, int x, int y,
                      int z);

// The names of the six hex directions, NE first, clockwise.
extern const char *const dirnames[6];

// Places, into buf of size bytes.
struct a_feature;
// " + road,river": the connection types present in the cell, in type
// order; "" when none.
void linear_desc(char *buf, size_t size, int x, int y);
// The feature's name for players: the name itself when it has no "%"; else
// the name written into buf with "%t" standing for the type name and "%T"
// for it with the text capitalised; "unnamed" and the type name for a
// feature without a name; "anonymous feature" without either; null for no
// feature.
const char *feature_desc(a_feature *feature, char *buf, size_t size);
// The feature_desc of the feature at the cell, in a buffer of this folder
// the next call overwrites; null where there is none.
const char *feature_name_at(int x, int y);
// Where the unit (or a unit of type u, or nothing when u is -1 and unit is
// null) is at (x, y), as the side sees the cell: "In" the transport or the
// terrain, or "Empty" terrain or "Unknown" for a bare cell, then feature,
// elevation, temperature and wind, and " at x,y".
void location_desc(char *buf, size_t size, a_side *side, a_unit *unit, int u, int x, int y);
// The other units of the unit's stack by type ("2(1) inf here also"), ""
// when it stands alone.
void others_here_desc(char *buf, size_t size, a_unit *unit);
// The unit's direct occupants by type ("Occs 2 inf"), "" without any.
void occupants_desc(char *buf, size_t size, a_unit *unit);

// Small texts.
// The ordinal suffix of n: "st", "nd", "rd" or "th".
const char *ordinal_suffix(int n);
// The noun's plural in a buffer the next call overwrites.
const char *plural_form(const char *noun);
// Turns the first letter of the caller's own text into upper case.
char *capitalize(char *buf);
// Turns every lower-case letter of the caller's own text into upper case.
char *all_capitals(char *buf);
// A table value as dice ("2d6+1") or as a number, into buf of size bytes.
void dice_desc(char *buf, size_t size, int value);
// Counts an image of kind (0 unit, 2 terrain, 3 emblem; 1 is counted but
// not summarised) that was not found, and lists its name.
void record_missing_image(int kind, const char *name);
// 0 when no image was missing; else the summary into buf of size bytes
// (it starts with a blank) and 1.
int missing_images(char *buf, size_t size);

// Calendar and dates.  The calendar is read from the game's "calendar" and
// "initial-date" on first use and kept for the run.
// The date text of the turn, in a buffer the next call overwrites.
const char *absolute_date_string(int turn);
// Makes the date the game's first turn and keeps it as "initial-date".
void set_initial_date(const char *date);
// The number of turns from the first date to the second (negative when the
// second is earlier).
int turns_between(const char *date1, const char *date2);

// Events and action results.  History events and action results share
// one numbering, the rows of hevtdefns.
// The event kind whose keyword is the symbol's name, or -1.
int find_event_type(a_obj *symbol);
// 1 when a pattern (an event kind symbol, optionally followed by a unit
// type name) matches the event.  The type is compared only for
// unit-vanished and unit-starved, with the past unit the event's first
// argument names; for any other kind a pattern with a type never matches.
int pattern_matches_event(a_obj *pattern, a_histevent *event);
// The text of a description list into buf of size bytes: strings as they
// are; a number 0..3 the past unit of the event's first argument as the
// side sees it (unit-vanished and unit-starved only; "%d?" with the id
// when it is not known); other numbers " ??%d?? ", anything else " ????? ".
void event_desc_from_list(a_side *side, a_obj *list, a_histevent *event,
                          char *buf, size_t size);
// The short text of an action result: its own, or its keyword, or "???"
// for a code that names no row.
const char *action_result_desc(int code);
// Why the unit cannot act, after its handle as its side sees it, into buf
// of size bytes; empty for no-path.
void advance_failure_desc(char *buf, size_t size, a_unit *unit, int code);

// The sections of the statistics file: one side's, or the game's heading
// for a null side.
void write_side_results(FILE *fp, a_side *side);
void write_unit_record(FILE *fp, a_side *side);
void write_combat_results(FILE *fp, a_side *side);

// Reports.  The sides told of a combat are those with an active display
// that see all or own one of the two units, each with the units' handles
// as it sees them.
// Tells them one outcome between first and second (null for a
// detonation): kind is "destroy", "hit", "miss", their "-occupant" forms,
// "resist", "resist/slaughter", "capture", "liberate", "escape", "retreat"
// or "detonate".  The first matching entry of "action-notices" replaces
// the built-in sentence; "miss-occupant" is never told.
void report_combat(a_unit *first, a_unit *second, const char *kind);
// 1 when a type pattern of "action-notices" accepts type u: its name, u*,
// or a bound symbol holding a type's name, the type, or a list of these.
int type_matches_symbol(a_obj *pattern, int u);
// Tells the side what giver gave (amounts per material) to receiver, which
// may be null.
void report_give(a_side *side, a_unit *giver, a_unit *receiver, const short *amounts);
// Tells the side what the unit got, or that it needed nothing.
void report_take(a_side *side, a_unit *unit, int needed, const short *amounts);
// Shows the side the doctrine the first word of spec names (a doctrine, a
// unit type or "default"), else the list of doctrines and each of them.
void notify_doctrine(a_side *side, const char *spec);

// Status texts of a unit, into buf of size bytes.  With label set, each
// value comes after its label ("HP ", "ACP ", "  cXP ", "  Mor ",
// "  Value "); a value short of its most reads "%d/%d".
// "(%d)" with the size of a unit of an advanced type, else "".
void size_desc(char *buf, size_t size, a_unit *unit, int label);
void hp_desc(char *buf, size_t size, a_unit *unit, int label);
// An incomplete unit shows its construction ("%d/%d done") instead, with
// or without label; a unit that cannot act shows nothing.
void acp_desc(char *buf, size_t size, a_unit *unit, int label);
// Empty for a type without experience or morale, or a unit without a
// point value.
void cxp_desc(char *buf, size_t size, a_unit *unit, int label);
void morale_desc(char *buf, size_t size, a_unit *unit, int label);
void point_value_desc(char *buf, size_t size, a_unit *unit, int label);
// The line-th group of three of the materials the unit's type can store,
// "name amount/capacity  " each; 1 when anything was written.
int supply_desc(char *buf, size_t size, a_unit *unit, int line);
// The unit's tooling for each type it has any for ("No tooling" when
// none); 0 and "" for a unit without tooling.
int tooling_desc(char *buf, size_t size, a_unit *unit);
// The latitude (which & 2) and longitude (which & 1) of a position in the
// cell, as "30d15m S 10d E"; "" when the world has no circumference.
void latlong_desc(char *buf, size_t size, int x, int y, int xf, int yf, int which);

// Plans, tasks and goals in words, into buf of size bytes.
struct a_goal;
// "Plan: " and the plan type, its flags, its goal and formation, the
// number of tasks and "."; "" for a unit without a plan.
void plan_desc(char *buf, size_t size, a_unit *unit);
// The task's display name and its arguments in words ("Move to adj 5,6");
// "" for no task.  The side and unit, either may be null, are the ones
// the task is for.  With Debug on, the execution and failure counts follow.
void task_desc(char *buf, size_t size, a_side *side, a_unit *unit, a_task *task);
// The goal in words ("Vicinity is known 10,12 5x3"), "null goal" for
// none; answers buf.
char *goal_desc(char *buf, size_t size, a_goal *goal);

// Makes the text generators ready at start-up.
void init_nlang();
// Makes the fixed help topics at start-up (text/help.h).
void init_help();
// Adds the loaded game's help topics, at the last set-up step.
void create_game_help_nodes();
// Sends the game's instructions to every side with a display as notices.
void notify_instructions();

// The phrase, notice and date-line buffers and the missing images as at
// process start.
void reset_text();
// The calendar as at process start: not yet read.
void reset_calendar();
// The feature name buffer as at process start.
void reset_status_text();
