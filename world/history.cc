// The game's log of events, the past units the log refers to once a unit
// is gone or changed, the notices and movies that recording an event sends
// to the observing sides, the gain and loss counts of the sides and the
// statistics file.
//
// The log is a circular list through its head.  Two indexes keep the cost
// of a long game linear: past units by id, and for every unit id the event
// slots that hold it, so that turning a unit into a past unit rewrites only
// the events naming it.  Every event enters the log through
// append_historical_event, which keeps the slot index in step.
#include "world/history.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "text/nlang.h"
#include "turns/run.h"
#include "world/score.h"
#include "world/side.h"
#include "world/unit.h"

// Keeps the event log of the game and tells the sides about it. The recorders for deaths, side
// changes and renamings first freeze the unit into a past unit, which moves older log references
// to it, and then call record_event, which fills the parameters, appends the event and sends
// display updates, notices and movies. The log, the past-unit list and the two id indexes point
// into memory held by all_events and all_past_units, so they live and die together in
// reset_history. Recording has to be turned on by start_history first, while the gain and loss
// counts run whether it is on or not.
const a_hevt_defn hevtdefns[NUMHEVTTYPES + 1] = {
#define DEF_HEVT(code, name, letters) {name, letters},
#include "world/history.def"
#undef DEF_HEVT
    {nullptr, nullptr},
};

a_histevent *history = nullptr;
a_pastunit *past_unit_list = nullptr;
a_pastunit *last_past_unit = nullptr;
int32_t next_past_unit_id = -2;
int history_recording = 0;
int statistics_dumped = 0;
int statistics_wanted = 0;
int32_t tmphevtdata1 = 0;

namespace {

// The lowest id a past unit can take; a reader refuses anything below it.
constexpr int32_t lowest_past_unit_id = INT32_MIN + 1;
// Whether running out of past-unit ids has been reported.
bool past_ids_exhausted_reported = false;

// One parameter of one event.
struct a_slot {
    // Borrowed from all_events; index is the position in the event's data array.
    a_histevent *event;
    int index;
};

// Every event and past unit made, for the reset to give back.  Never
// destroyed, so that what they hold stays reachable until the process ends.
std::vector<a_histevent *> &all_events = *new std::vector<a_histevent *>;
// Owns the past units; past_unit_list, last_past_unit and past_by_id hold bare pointers to the
// same records.
std::vector<a_pastunit *> &all_past_units = *new std::vector<a_pastunit *>;
// Past units by id.
std::unordered_map<int32_t, a_pastunit *> past_by_id;
// For each unit or past-unit id, the unit parameters of the log holding it.
std::unordered_map<int32_t, std::vector<a_slot>> slots_by_id;

// The type's parameter letters; none for a type outside the table.
const char *letters_of(int type)
{
    // create_historical_event merely warns about an unknown type, so such an event can exist. An
    // empty string makes the loops over its letters run zero times, and the test also keeps
    // callers off the closing row of nulls.
    if (type < 0 || type >= NUMHEVTTYPES)
        return "";
    return hevtdefns[type].datadescs;
}

const char *name_of(int type)
{
    // Same range test as letters_of, so the debug line can print an event of unknown type.
    if (type < 0 || type >= NUMHEVTTYPES)
        return "?";
    return hevtdefns[type].name;
}

void index_event(a_histevent *event)
{
    // With letters "SU" and data {2, 57}, one slot {event, 1} goes under id 57; the side number is
    // not indexed. A 0 means no unit and gets no slot.
    const char *letters = letters_of(event->type);
    for (int i = 0; i < MAXHEVTPARMS && letters[i] != '\0'; ++i)
        if (letters[i] == 'U' && event->data[i] != 0)
            slots_by_id[event->data[i]].push_back(a_slot{event, i});
}

// The past unit's id; 0 when no past unit could be made.
int32_t past_id(const a_pastunit *past)
{
    // A 0 in a unit parameter passes record_event without a warning and is not indexed, so an
    // event can still be recorded after the past-unit ids run out.
    return past != nullptr ? past->id : 0;
}

bool valid_unit_ref(int32_t id)
{
    // Both kinds of id are accepted because unit parameters name living, dead and past units
    // alike.
    return find_unit_dead_or_alive(id) != nullptr || find_past_unit(id) != nullptr;
}

int32_t side_bit_of(a_side *side)
{
    // A null side takes the bit of side number 0, so the recorders can combine masks without
    // testing for null.
    return side_bit(side != nullptr ? side_number(side) : 0);
}

// The built-in notices of a few event types.
void builtin_notice(a_side *side, a_histevent *event)
{
    a_side *evside = side_n(event->data[0]);
    std::string who = evside != nullptr ? side_desig(evside) : "";
    // Chooses between wording in the second person and wording that names the other side.
    bool self = evside == side;
    switch (event->type) {
    case H_SIDE_LOST:
        if (self)
            notify(side, "You lost!");
        else
            notify(side, "%s lost!", who.c_str());
        break;
    case H_SIDE_WON:
        if (self)
            notify(side, "You won!");
        else
            notify(side, "%s won!", who.c_str());
        break;
    case H_UNIT_CREATED:
    case H_UNIT_COMPLETED: {
        // The notice needs a living unit for its handle; a missing or dead one gives no notice.
        a_unit *unit = find_unit_dead_or_alive(event->data[1]);
        if (unit == nullptr || !alive(unit))
            break;
        const char *verb = event->type == H_UNIT_CREATED ? "created" : "completed";
        if (self) {
            std::string handle = unit_handle(side, unit);
            notify(side, "You %s %s.", verb, handle.c_str());
        } else {
            std::string handle = unit_handle(evside, unit);
            notify(side, "%s %s %s.", who.c_str(), verb, handle.c_str());
        }
        break;
    }
    default:
        break;
    }
}

// A global list, empty while the globals are not set up.
a_obj *global_list(a_obj *value)
{
    // The walkers loop while consp holds, so lispnil makes them end at once.
    return value != nullptr ? value : lispnil;
}

// 1 when the object is a symbol naming the event's type.
bool names_type(a_obj *obj, a_histevent *event)
{
    // The symbol test comes first, so strings, numbers and lists are not looked up as type names.
    return symbolp(obj) && find_event_type(obj) == event->type;
}

}  // namespace

void init_history()
{
    // The head is not appended or indexed. Linked to itself it is the empty log, and the date -1
    // sets it apart from dated events. Events made earlier stay owned by all_events until
    // reset_history, and the recording flag is left as it is.
    history = create_historical_event(H_LOG_HEAD);
    history->start_date = history->end_date = -1;
    history->next = history->prev = history;
    past_unit_list = last_past_unit = nullptr;
    past_by_id.clear();
    slots_by_id.clear();
    next_past_unit_id = -2;
    past_ids_exhausted_reported = false;
}

void start_history()
{
    // A second call must not add another start event.
    if (history_recording)
        return;
    // Set before the call, since record_event returns null while the flag is off.
    history_recording = 1;
    record_event(H_LOG_STARTED, ALLSIDES);
}

void end_history()
{
    // Recorded before the flag is cleared, or the closing event would be dropped.
    record_event(H_LOG_ENDED, ALLSIDES);
    history_recording = 0;
}

a_histevent *create_historical_event(int type)
{
    // The event is still made with the unknown type; letters_of and name_of cope with it.
    if (type < 0 || type >= NUMHEVTTYPES)
        run_warning("unknown hist event type %d", type);
    // The zero fill leaves both links null and all parameters 0. Memory must come from the malloc
    // family because reset_history gives it back with free.
    auto *event = static_cast<a_histevent *>(calloc(1, sizeof(a_histevent)));
    if (event == nullptr) {
        run_error("no memory for a history event");
        abort();
    }
    // From here on the list owns the event, so callers must not free it.
    all_events.push_back(event);
    event->type = type;
    event->observers = ALLSIDES;
    return event;
}

void append_historical_event(a_histevent *event)
{
    assert(event != nullptr);
    // init_history also empties the past-unit list and both indexes, so the log should exist
    // before past units are made that are to be kept.
    if (history == nullptr)
        init_history();
    // Inserts just before the head. The old newest event is reached through history->prev, so that
    // link has to change last. In an empty log history->prev is the head itself, and the event
    // becomes both its next and its prev.
    event->next = history;
    event->prev = history->prev;
    history->prev->next = event;
    history->prev = event;
    // Reads the parameters as they are now, so they must be filled in before the append; later
    // changes should go through replace_unit_id_in_history to keep the slots true.
    index_event(event);
}

a_histevent *record_event(int type, int32_t observers, std::initializer_list<int32_t> parms)
{
    // Callers must be ready for null; nothing is checked or reported in this case.
    if (!history_recording)
        return nullptr;
    a_histevent *event = create_historical_event(type);
    event->start_date = event->end_date = static_cast<int16_t>(g_turn());
    event->observers = observers;
    const char *letters = letters_of(type);
    if (strlen(letters) > MAXHEVTPARMS)
        run_error("hevt type %d has too many parameters", type);
    const int32_t *given = parms.begin();
    size_t count = parms.size();
    // With three letters and the parameters {5, 7}, data becomes {5, 7, 0, 0}. The bound on i
    // keeps the writes inside data even for a row with too many letters.
    for (int i = 0; i < MAXHEVTPARMS && letters[i] != '\0'; ++i) {
        int32_t val = static_cast<size_t>(i) < count ? given[i] : 0;
        event->data[i] = val;
        // A bad side number or unit id is reported but stays in the event.
        if (letters[i] == 'S' && (val < 0 || val > numsides))
            run_warning("invalid side number %d in hist event", val);
        else if (letters[i] == 'U' && val != 0 && !valid_unit_ref(val))
            run_warning("invalid unit/pastunit id %d in hist event", val);
    }
    // Appended before any side is told, so display code that looks at the log finds the event
    // there.
    append_historical_event(event);
    if (Debug)
        debug_printf("Recorded event %s (observed by %d)\n", name_of(type), observers);
    if (observers != 0) {
        // Looked up once, so that a game without movies skips the search for each side.
        bool movies = global_list(g_event_movies()) != lispnil;
        for (a_side *side = sidelist; side != nullptr; side = side->next) {
            // Sides without an active display still count as observers in the event, but get no
            // update, notice or movie.
            if ((observers & side_bit(side_number(side))) == 0 || !active_display(side))
                continue;
            update_event_display(side, event, 1);
            notify_event(side, event);
            if (movies)
                play_event_movies(side, event);
        }
    }
    // Just sets a flag; scores are not computed in the middle of whatever caused the event. Events
    // during setup or after the end do not set it.
    if (any_post_event_scores && gameinited && !endofgame)
        need_post_event_scores = 1;
    return event;
}

void notify_event(a_side *side, a_histevent *event)
{
    char buf[BUFSIZE + 1];
    // The first entry that fits supplies the notice, so the order of the list matters. An entry is
    // a type symbol or a pattern list, followed by the notice.
    for (a_obj *rest = global_list(g_event_notices()); consp(rest); rest = cdr(rest)) {
        a_obj *entry = car(rest);
        if (!consp(entry))
            continue;
        a_obj *head = car(entry);
        a_obj *notice = cadr(entry);
        // Emptied for each entry, because a pattern whose notice is neither a string nor a list
        // writes nothing, and the side is then sent empty text.
        buf[0] = '\0';
        if (symbolp(head)) {
            if (find_event_type(head) != event->type)
                continue;
            if (stringp(notice))
                snprintf(buf, sizeof buf, "%s", c_string(notice));
            else
                sprintlisp(buf, notice, 50);
        } else if (consp(head) && symbolp(car(head))) {
            // A list head is a pattern that can also test the event's parameters, unlike a plain
            // symbol, which compares the type alone.
            if (!pattern_matches_event(head, event))
                continue;
            if (stringp(notice))
                snprintf(buf, sizeof buf, "%s", c_string(notice));
            else if (consp(notice))
                event_desc_from_list(side, notice, event, buf, sizeof buf);
        } else {
            continue;
        }
        // Passed as an argument and not as the format, so percent signs in a notice are printed as
        // they stand.
        notify(side, "%s", buf);
        return;
    }
    // Reached when no entry fits, so an entry for a type replaces its built-in notice.
    builtin_notice(side, event);
}

void play_event_movies(a_side *side, a_histevent *event)
{
    for (a_obj *rest = global_list(g_event_movies()); consp(rest); rest = cdr(rest)) {
        a_obj *entry = car(rest);
        if (!consp(entry))
            continue;
        a_obj *head = car(entry);
        // Accepts the type symbol or a list holding just that symbol. A list with further elements
        // does not match here, unlike in notify_event.
        bool match = names_type(head, event)
                     || (consp(head) && names_type(car(head), event) && cdr(head) == lispnil);
        if (!match)
            continue;
        a_obj *movie = cadr(entry);
        // A string movie is shown as a notice; a list starting with "sound" and a string is
        // scheduled and played for this side alone.
        if (stringp(movie)) {
            notify(side, "%s", c_string(movie));
        } else if (consp(movie) && symbolp(car(movie))
                   && strcmp(c_string(car(movie)), "sound") == 0 && stringp(cadr(movie))) {
            schedule_movie(side, "sound", c_string(cadr(movie)));
            play_movies(side_bit(side_number(side)));
        }
        // The first matching entry ends the search, even if its movie has neither form.
        return;
    }
}

a_pastunit *create_past_unit(int type, int32_t id)
{
    // Only automatic ids run out. Once INT32_MIN + 1 is taken the counter stands at INT32_MIN,
    // below the lowest id, and later automatic requests get null; a caller's own id is still
    // accepted.
    if (id == 0 && next_past_unit_id < lowest_past_unit_id) {
        if (!past_ids_exhausted_reported)
            run_warning("No more past unit ids");
        past_ids_exhausted_reported = true;
        return nullptr;
    }
    auto *past = static_cast<a_pastunit *>(calloc(1, sizeof(a_pastunit)));
    if (past == nullptr) {
        run_error("no memory for a past unit");
        abort();
    }
    all_past_units.push_back(past);
    past->type = static_cast<int16_t>(type);
    // The counter stays at the lowest id once that is taken.
    if (id == 0)
        id = next_past_unit_id;
    // Keeps automatic ids below the ids given by callers. With the counter at -2, a given id of
    // -10 moves it to -11, while a later -3 leaves it there. The 64-bit subtraction avoids
    // overflow at INT32_MIN.
    if (int64_t{id} - 1 < next_past_unit_id)
        next_past_unit_id = saturated<int32_t>(int64_t{id} - 1);
    past->id = id;
    if (last_past_unit != nullptr)
        last_past_unit->next = past;
    else
        past_unit_list = past;
    last_past_unit = past;
    // emplace keeps the first entry, so a second past unit with the same id joins the list but is
    // not found by id.
    past_by_id.emplace(id, past);
    return past;
}

a_pastunit *find_past_unit(int32_t id)
{
    auto it = past_by_id.find(id);
    return it == past_by_id.end() ? nullptr : it->second;
}

a_pastunit *change_unit_to_past_unit(a_unit *unit)
{
    assert(unit != nullptr);
    // Must run while the unit still has its old name, side and place, since those are what gets
    // copied.
    a_pastunit *past = create_past_unit(unit->type, 0);
    if (past == nullptr)
        return nullptr;
    past->name = unit->name;
    past->number = unit->number;
    past->x = unit->x;
    past->y = unit->y;
    past->z = unit->z;
    past->side = unit->side;
    // The unit keeps its own id. If unit 57 becomes past unit -2, events that held 57 now hold -2,
    // and later events can use 57 for its new identity.
    replace_unit_id_in_history(unit->id, past->id);
    return past;
}

void replace_unit_id_in_history(int32_t id1, int32_t id2)
{
    // An id of 0 means no unit and has no slots to move.
    if (id1 == id2 || id1 == 0)
        return;
    auto it = slots_by_id.find(id1);
    if (it == slots_by_id.end())
        return;
    // Taken out and erased before slots_by_id[id2] is used, since that insertion may rehash the
    // map and invalidate the iterator.
    std::vector<a_slot> moved = std::move(it->second);
    slots_by_id.erase(it);
    std::vector<a_slot> &dest = slots_by_id[id2];
    for (const a_slot &slot : moved) {
        // Skips a slot whose parameter was changed without going through the index.
        if (slot.event->data[slot.index] != id1)
            continue;
        slot.event->data[slot.index] = id2;
        if (id2 != 0)
            dest.push_back(slot);
    }
    // The lookup of id2 may have made an empty entry; it is dropped so that the map holds no ids
    // without slots.
    if (dest.empty())
        slots_by_id.erase(id2);
}

void record_unit_death(a_unit *unit, int reason)
{
    assert(unit != nullptr);
    // Comes first so that the death event names the past unit, whose data stays fixed when the
    // unit's record changes.
    a_pastunit *past = change_unit_to_past_unit(unit);
    // Only a garrisoning death carries the unit it went into, which the caller left in
    // tmphevtdata1.
    int32_t second = reason == H_UNIT_GARRISONED ? tmphevtdata1 : -1;
    record_event(reason, side_bit_of(unit->side), {past_id(past), second});
    int loss;
    switch (reason) {
    case H_UNIT_KILLED:
    case H_UNIT_WRECKED:
        loss = combat_loss;
        break;
    case H_UNIT_DIED_IN_ACCIDENT:
    case H_UNIT_WRECKED_IN_ACCIDENT:
    case H_UNIT_VANISHED:
        loss = accident_loss;
        break;
    case H_UNIT_DISBANDED:
        loss = disband_loss;
        break;
    case H_UNIT_STARVED:
        loss = starvation_loss;
        break;
    case H_UNIT_DIED_FROM_ATTRITION:
    case H_UNIT_WRECKED_FROM_ATTRITION:
        loss = attrition_loss;
        break;
    // Garrisoned units, and reasons without a case above, count as other losses.
    default:
        loss = other_loss;
        break;
    }
    count_loss(unit->side, unit->type, loss);
}

void record_unit_side_change(a_unit *unit, a_side *newside, int reason, a_unit *capturer)
{
    assert(unit != nullptr);
    // A unit that changes hands because its side lost is logged as acquired; the side's defeat has
    // its own event type.
    if (reason == H_SIDE_LOST)
        reason = H_UNIT_ACQUIRED;
    a_pastunit *past = change_unit_to_past_unit(unit);
    // The old side, the new side and the capturer's side are told. The masks are combined, so a
    // capturer from the new side adds nothing.
    int32_t observers = side_bit_of(unit->side) | side_bit_of(newside);
    if (capturer != nullptr)
        observers |= side_bit_of(capturer->side);
    int32_t newnum = newside != nullptr ? side_number(newside) : 0;
    if (reason == H_UNIT_CAPTURED || reason == H_UNIT_SURRENDERED) {
        // Capture and surrender carry three parameters, with the capturer in the middle; the other
        // reasons carry two.
        record_event(reason, observers,
                     {past_id(past), capturer != nullptr ? capturer->id : 0, newnum});
        // Relies on unit->side still being the old side, so this must run before the change. A
        // null new side is skipped by count_gain.
        count_loss(unit->side, unit->type, capture_loss);
        count_gain(newside, unit->type, capture_gain);
    } else {
        record_event(reason, observers, {past_id(past), newnum});
        count_loss(unit->side, unit->type, other_loss);
        count_gain(newside, unit->type, other_gain);
    }
}

void record_unit_name_change(a_unit *unit, const char *)
{
    assert(unit != nullptr);
    a_pastunit *past = change_unit_to_past_unit(unit);
    // The past unit holds the old name, and the live id leads to the name the unit takes
    // afterwards.
    record_event(H_UNIT_NAME_CHANGED, ALLSIDES, {past_id(past), unit->id});
}

void count_gain(a_side *side, int u, int reason)
{
    if (reason < 0 || reason >= num_gain_reasons) {
        run_error("Invalid gain reason given for historical record.");
        return;
    }
    if (u < 0 || u >= numutypes) {
        run_error("Invalid unit type given for historical record.");
        return;
    }
    if (side == nullptr || side->gain_counts == nullptr)
        return;
    // One row per unit type and one column per reason: type 3 with capture_gain (2) is at 3 * 4 +
    // 2 = 14.
    int16_t &count = side->gain_counts[u * num_gain_reasons + reason];
    // Stops at 32767 instead of wrapping to a negative count.
    count = saturated<int16_t>(count + 1);
}

void count_loss(a_side *side, int u, int reason)
{
    if (reason < 0 || reason >= num_loss_reasons) {
        run_error("Invalid loss reason given for historical record.");
        return;
    }
    if (u < 0 || u >= numutypes) {
        run_error("Invalid unit type given for historical record.");
        return;
    }
    if (side == nullptr || side->loss_counts == nullptr)
        return;
    // Rows are seven wide here: type 3 with accident_loss (3) is at 3 * 7 + 3 = 24.
    int16_t &count = side->loss_counts[u * num_loss_reasons + reason];
    count = saturated<int16_t>(count + 1);
}

int total_gain(a_side *side, int u)
{
    // Unlike count_gain, a bad type is not reported and simply totals 0.
    if (side == nullptr || side->gain_counts == nullptr || u < 0 || u >= numutypes)
        return 0;
    int sum = 0;
    for (int r = 0; r < num_gain_reasons; ++r)
        sum += side->gain_counts[u * num_gain_reasons + r];
    return sum;
}

int total_loss(a_side *side, int u)
{
    if (side == nullptr || side->loss_counts == nullptr || u < 0 || u >= numutypes)
        return 0;
    // Summed as int, since several 16-bit counts together can exceed 32767.
    int sum = 0;
    for (int r = 0; r < num_loss_reasons; ++r)
        sum += side->loss_counts[u * num_loss_reasons + r];
    return sum;
}

void dump_statistics()
{
    if (!statistics_wanted)
        return;
    char *owned = statistics_filename();
    // Copied so that the buffer can be freed at once and the early returns below need no cleanup.
    std::string name = owned != nullptr ? owned : "";
    free(owned);
    if (name.empty())
        return;
    FILE *fp = fopen(name.c_str(), "w");
    if (fp == nullptr) {
        // statistics_dumped stays as it was, so the file does not count as written.
        run_warning("Can't open statistics file \"%s\"", name.c_str());
        return;
    }
    write_side_results(fp, nullptr);
    write_unit_record(fp, nullptr);
    write_combat_results(fp, nullptr);
    fputs("\f\n", fp);
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        write_side_results(fp, side);
        write_unit_record(fp, side);
        write_combat_results(fp, side);
        // Form feeds stand between sections and not after the last one: with two sides the order
        // is the general part, a break, side one, a break, side two.
        if (side->next != nullptr)
            fputs("\f\n", fp);
    }
    statistics_dumped = 1;
    fclose(fp);
}

void reset_history()
{
    // The log head is in this list too, so it goes with the events. Pointers to events or past
    // units kept elsewhere are invalid after this call.
    for (a_histevent *event : all_events)
        free(event);
    // Swapping with an empty container also releases its storage, which clear would keep.
    std::vector<a_histevent *>().swap(all_events);
    for (a_pastunit *past : all_past_units)
        free(past);
    std::vector<a_pastunit *>().swap(all_past_units);
    past_unit_list = last_past_unit = nullptr;
    std::unordered_map<int32_t, a_pastunit *>().swap(past_by_id);
    std::unordered_map<int32_t, std::vector<a_slot>>().swap(slots_by_id);
    // A null head makes the next append build a new log. The sides' gain and loss counts are not
    // touched here.
    history = nullptr;
    next_past_unit_id = -2;
    history_recording = 0;
    past_ids_exhausted_reported = false;
    statistics_dumped = 0;
    statistics_wanted = 0;
    tmphevtdata1 = 0;
}
