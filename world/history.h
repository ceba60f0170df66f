// History of events and past units, and the death and side change of
// units that record into it.  The event types are the rows of
// world/history.def.  Until the history code is built the functions below
// are stand-ins in world/standin.cc.
#ifndef PELKO_WORLD_HISTORY_H
#define PELKO_WORLD_HISTORY_H

#include <cstdint>

struct a_side;
struct a_unit;
struct a_histevent;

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
    char *name;
    int32_t number;
    int16_t x, y, z;
    a_side *side;
    a_pastunit *next;
};

// Kills a living unit; reason is an event type, negative for none.  The
// unit leaves its cell and the live counts go down.
void kill_unit(a_unit *unit, int reason);
// Moves the unit to another side; reason as for kill_unit.
void change_unit_side(a_unit *unit, a_side *newside, int reason,
                      a_unit *capturer);
// 1 when the first unit's side is the second's or trusts it.
int unit_trusts_unit(a_unit *unit1, a_unit *unit2);
// 1 when units of the type may belong to the side.
int type_allowed_on_side(int u, a_side *side);
// A past unit standing for the unit's present identity.
a_pastunit *change_unit_to_past_unit(a_unit *unit);
// Records an event seen by the observers (a side mask, -1 all) with its
// integer parameters.
a_histevent *record_event(int type, int observers, ...);
void count_gain(a_side *side, int u, int reason);
void count_loss(a_side *side, int u, int reason);

// No events and no past units, as at process start.
void reset_history();

#endif
