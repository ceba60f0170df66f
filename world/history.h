// History of events and past units, the recorders that the death, side
// change and renaming of units call, and the gain and loss counts of the
// sides.  The event types are the rows of world/history.def.
#ifndef PELKO_WORLD_HISTORY_H
#define PELKO_WORLD_HISTORY_H

#include <cstdint>
#include <initializer_list>

struct a_side;
struct a_unit;

// Event types, one per row of history.def.
enum HistEventType {
#define DEF_HEVT(code, name, letters) code,
#include "world/history.def"
#undef DEF_HEVT
};

// Number of event types, one per row.
constexpr int NUMHEVTTYPES = 0
#define DEF_HEVT(code, name, letters) +1
#include "world/history.def"
#undef DEF_HEVT
    ;

// Most parameters an event holds.
constexpr int MAXHEVTPARMS = 4;

// One row of the event table: the type's name in saved games and in event
// patterns, and its parameter letters.
struct a_hevt_defn {
    const char *name;
    const char *datadescs;
};

// The rows of history.def followed by a row of nulls.
extern const a_hevt_defn hevtdefns[NUMHEVTTYPES + 1];

// One entry of the log.
struct a_histevent {
    int32_t type;
    int16_t start_date;
    int16_t end_date;
    int32_t observers;       // side mask, -1 for all sides
    a_histevent *next;
    a_histevent *prev;
    int32_t data[MAXHEVTPARMS];
};

// Causes of gains and losses of units, counted per side and type.
enum a_gain_reason { initial_gain, build_gain, capture_gain, other_gain };
enum a_loss_reason {
    combat_loss, capture_loss, starvation_loss, accident_loss,
    attrition_loss, disband_loss, other_loss
};
constexpr int num_gain_reasons = other_gain + 1;
constexpr int num_loss_reasons = other_loss + 1;

// A unit that is gone or whose identity changed; its id is negative.
struct a_pastunit {
    int16_t type;
    int32_t id;
    char *name;              // the unit's name at the time, shared
    int32_t number;
    int16_t x, y, z;
    a_side *side;
    a_pastunit *next;
};

// The log head (type H_LOG_HEAD): head.next is the oldest event, head.prev
// the newest.  Null before init_history.
extern a_histevent *history;
// Past units in the order made.
extern a_pastunit *past_unit_list;
extern a_pastunit *last_past_unit;
// The id the next past unit made without one takes; counts down from -2.
extern int32_t next_past_unit_id;
// Events are recorded only while set.
extern int history_recording;
// Set once the statistics file was written; set to ask for it.
extern int statistics_dumped;
extern int statistics_wanted;
// The unit a garrisoning unit went into, set by the caller before it kills
// the garrisoning unit with the reason H_UNIT_GARRISONED.
extern int32_t tmphevtdata1;

// A new empty log and no past units.
void init_history();
// Turns recording on (once) and records "log-started".
void start_history();
// Records "log-ended" and turns recording off.
void end_history();

// A zero-filled unlinked event of the type, seen by all sides.
a_histevent *create_historical_event(int type);
// Records an event seen by the observers (a side mask, -1 all), one
// parameter per letter of the type; missing parameters count as 0, extra
// ones are ignored.  Null while recording is off.
a_histevent *record_event(int type, int32_t observers,
                          std::initializer_list<int32_t> parms = {});
// Appends an event, filled in and validated by the caller, as the newest in
// the log, keeping the index of unit ids in step.  Tells no one.
void append_historical_event(a_histevent *event);

// A past unit with the id (0: the next automatic id), appended to the list.
// Null, with one run warning in the run, when no automatic id is left.
a_pastunit *create_past_unit(int type, int32_t id);
// The past unit with the id, or null.
a_pastunit *find_past_unit(int32_t id);
// A past unit standing for the unit's present identity; the log's
// references to the unit's id move to it.  Null when no id is left: the
// references then stay.
a_pastunit *change_unit_to_past_unit(a_unit *unit);
// Moves every unit-id parameter of the log holding id1 to id2.
void replace_unit_id_in_history(int32_t id1, int32_t id2);

// Records the death of a unit, before its record changes (reason an event
// type); the side's loss is counted.
void record_unit_death(a_unit *unit, int reason);
// Records a unit's change to another side, before the side changes; the
// capturer may be null.  Gains and losses are counted.
void record_unit_side_change(a_unit *unit, a_side *newside, int reason,
                             a_unit *capturer);
// Records the unit's new name, before the unit takes it.
void record_unit_name_change(a_unit *unit, const char *newname);

void count_gain(a_side *side, int u, int reason);
void count_loss(a_side *side, int u, int reason);
// The side's gains of the type for every reason.
int total_gain(a_side *side, int u);
// The side's losses of the type for every reason.
int total_loss(a_side *side, int u);

// Writes the statistics file when it is wanted.
void dump_statistics();

// Tells the side about the event: the "event-notices" entries, else the
// built-in notices.
void notify_event(a_side *side, a_histevent *event);
// Plays the "event-movies" entry of the event's type for the side.
void play_event_movies(a_side *side, a_histevent *event);

// No log, no events and no past units, as at process start.
void reset_history();

#endif
