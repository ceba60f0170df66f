// Texts of events and action results, and the reports of combat, giving,
// taking and doctrines.  Texts from modules (notices, names) are appended
// as text and sent to notify as a "%s" argument, never used as formats.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/read.h"
#include "rules/actions.h"
#include "text/copy_text.h"
#include "text/nlang.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

// The longest text of a buffer of BUFSIZE bytes and its terminator.
constexpr size_t MAXTEXT = BUFSIZE - 1;

// The event kinds whose first argument is a unit that patterns and
// description lists may name.
bool names_past_unit(int32_t type) { return type == H_UNIT_VANISHED || type == H_UNIT_STARVED; }

// The texts of the action results that have their own, from action-ok on;
// null where the keyword itself serves.
const char *const result_texts[] = {
    "OK",                                  // action-ok
    "misc error",                          // action-error
    "can never do",                        // cannot-do
    "occupant cannot fight",               // occ-cannot-do
    "insufficient acp",                    // insufficient-acp
    "insufficient material",               // insufficient-material
    "insufficient ammo",                   // insufficient-ammo
    "too far",                             // too-far
    "too near",                            // too-near
    "done",                                // action-done
    "insufficient mp",                     // insufficient-mp
    "blocking ZOC present",                // blocking-zoc
    "cannot leave world",                  // cannot-leave-world
    "destination full",                    // destination-full
    nullptr,                               // unit-gone
    nullptr,                               // no-path
    "attack cannot hit or damage target",  // attack-cannot-hit
    "overrun cannot work",                 // overrun-cannot-hit
    "overrun failed",                      // overrun-failed
    "overrun succeeded",                   // overrun-succeeded
    "fire blocked by terrain",             // fire-blocked
    "fire cannot hit or damage target",    // fire-cannot-hit
    "cannot fire outside world",           // fire-into-outside-world
    "capture failed",                      // capture-failed
    "capture succeeded",                   // capture-succeeded
};
// Rows are reached by code minus H_ACTION_OK in action_result_desc, so their order must follow the
// event kinds, one row per kind. A null row still has to keep its place, since leaving it out
// would shift the texts after it. This count bounds that lookup.
constexpr int num_result_texts = sizeof result_texts / sizeof result_texts[0];

// The reasons a unit cannot act that have a sentence of their own.
struct a_failure_text {
    int code;
    const char *text;
};
// advance_failure_desc finds a row by its code, so the order is free here, unlike in result_texts.
// Each text begins with a blank because it is joined straight onto a unit's handle. A code without
// a row gets a general sentence ending in action_result_desc.
const a_failure_text failure_texts[] = {
    {H_UNDEFINED, " is unable to act, don't know why"},
    {H_CANNOT_DO, " can never do this!"},
    {H_INSUFFICIENT_ACP, " does not have enough ACP!"},
    {H_INSUFFICIENT_MATERIAL, " is out of some material!"},
    {H_INSUFFICIENT_AMMO, " is out of ammo!"},
    {H_INSUFFICIENT_MP, " does not have enough ACP!"},
    {H_BLOCKING_ZOC, " cannot enter a blocking ZOC!"},
    {H_CANNOT_LEAVE_WORLD, " can never leave the world!"},
    {H_DESTINATION_FULL, " cannot fit into the destination!"},
};

// The handle of the unit as the side sees it, copied out of the shared
// handle buffer.
std::string handle(a_side *side, a_unit *unit) { return unit_handle(side, unit); }

// ---- Combat ----

// Which handles a built-in combat sentence shows, in its order.
enum a_handle_order { first_second, second_first, second_only, first_only, no_notice };

// A built-in combat sentence: before, the first handle shown, between, the
// second handle shown (when the order has two), after.
struct a_combat_sentence {
    // Compared whole with the kind given to report_combat, so "hit" does not cover "hit-occupant".
    const char *kind;
    a_handle_order order;
    // An order with one handle skips between, so its row leaves that piece empty.
    const char *before, *between, *after;
};
// With units A and B, "destroy" gives "A destroys B!" and "resist" gives "B resists capture by
// A!". The occupant rows that have a text begin with " - and" and show only the second unit, so
// they read as the continuation of an earlier sentence.
const a_combat_sentence combat_sentences[] = {
    {"destroy", first_second, "", " destroys ", "!"},
    {"destroy-occupant", second_only, " - and destroys occupant ", "", "!"},
    {"hit", first_second, "", " hits ", "!"},
    {"hit-occupant", second_only, " - and hits occupant ", "", "!"},
    {"miss", first_second, "", " misses ", "."},
    {"miss-occupant", no_notice, "", "", ""},
    {"resist", second_first, "", " resists capture by ", "!"},
    {"resist/slaughter", second_first, "", " resists capture; ", " slaughtered!"},
    {"capture", first_second, "", " captures ", "!"},
    {"liberate", first_second, "", " liberates ", "!"},
    {"escape", second_only, "", "", " escapes!"},
    {"retreat", second_only, "", "", " retreats!"},
    {"detonate", first_only, "", "", " detonates!"},
};

// Null means that the kind has no row, which report_combat takes as nothing to say; a row with
// no_notice ends the same way.
const a_combat_sentence *find_combat_sentence(const char *kind)
{
    for (const a_combat_sentence &sentence : combat_sentences)
        if (strcmp(sentence.kind, kind) == 0)
            return &sentence;
    return nullptr;
}

// A side told of a combat: one with an active display that sees all or
// owns one of the units.
bool involved(a_side *side, a_unit *first, a_unit *second)
{
    // The display is tested first, so even a side that sees all is left out without an active one.
    // Either unit may be null and then does not count as owned by anyone.
    if (!active_display(side))
        return false;
    return side->see_all || (first != nullptr && first->side == side)
           || (second != nullptr && second->side == side);
}

std::string combat_sentence(const a_combat_sentence &sentence, a_side *side, a_unit *first,
                            a_unit *second)
{
    // Two handles are needed at once and unit_handle answers a shared buffer, so the copies made
    // by handle() keep the second call from overwriting the first text.
    std::string one = handle(side, first);
    std::string two = handle(side, second);
    std::string text = sentence.before;
    switch (sentence.order) {
    case first_second:
        text += one + sentence.between + two;
        break;
    case second_first:
        text += two + sentence.between + one;
        break;
    case second_only:
        text += two;
        break;
    case first_only:
        text += one;
        break;
    case no_notice:
        break;
    }
    return text + sentence.after;
}

// A module's notice assembled from its pieces for the side.
std::string assembled_notice(a_obj *pieces, a_side *side, a_unit *first, a_unit *second)
{
    std::string text;
    // Strings are taken as they stand, the symbols actor and actee become the handles of the first
    // and second unit, and numbers are written in decimal. Anything else leaves a visible mark
    // instead of ending the notice. The pieces (actor " hits " 3) give the first unit's handle and
    // then " hits 3".
    for (a_obj *rest = pieces; consp(rest); rest = cdr(rest)) {
        a_obj *item = car(rest);
        if (stringp(item)) {
            text += c_string(item);
        } else if (symbolp(item)) {
            const char *name = c_string(item);
            if (strcmp(name, "actor") == 0)
                text += handle(side, first);
            else if (strcmp(name, "actee") == 0)
                text += handle(side, second);
            else
                text += std::string(" ??") + name + "?? ";
        } else if (numberp(item)) {
            text += std::to_string(c_number(item));
        } else {
            text += " ????? ";
        }
        // Tested after each piece, so the last piece may carry the text past the limit, but no
        // further pieces are added once it has.
        if (text.size() > MAXTEXT)
            break;
    }
    return text;
}

// Tries the module's action notices; true when one matched and was sent.
bool module_combat_notice(a_unit *first, a_unit *second, const char *kind)
{
    // The second and third elements of an entry's head are type patterns for the first and second
    // unit. Both units must exist, as the patterns are held against their types; with either one
    // null no entry matches here and report_combat goes on to the built-in sentence.
    a_obj *entry = first_matching_entry(g_action_notices(), kind, true, [&](a_obj *head) {
        return first != nullptr && second != nullptr
               && type_matches_symbol(cadr(head), first->type)
               && type_matches_symbol(caddr(head), second->type);
    });
    if (entry == nullptr)
        return false;
    // The entry's second element is the notice. A string is the same for each side told, while a
    // list is assembled anew per side because the handles in it depend on who is looking.
    a_obj *notice = cadr(entry);
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (!involved(side, first, second))
            continue;
        if (stringp(notice))
            notify(side, "%s", c_string(notice));
        else if (listp(notice))
            notify(side, "%s", assembled_notice(notice, side, first, second).c_str());
    }
    // True even when no side was involved, so a matching entry replaces the built-in sentence
    // altogether.
    return true;
}

// " %d %s" for each material with an amount above 0; empty when none.
std::string amounts_list(const short *amounts)
{
    std::string text;
    if (amounts == nullptr)
        return text;
    // Each amount brings its own leading blank, so callers join the list directly to the word
    // before it. Amounts 5, 0 and 2 give two entries, the 0 leaving no trace.
    for (int m = 0; m < nummtypes; ++m)
        if (amounts[m] > 0)
            text += " " + std::to_string(amounts[m]) + " " + m_type_name(m);
    return text;
}

// ---- Doctrines ----

void show_doctrine(a_side *side, a_doctrine *doctrine)
{
    if (doctrine == nullptr)
        return;
    const char *state = doctrine->locked ? "fixed" : "adjustable";
    if (doctrine->name != nullptr && doctrine->name[0] != '\0')
        notify(side, "Doctrine '%s' (%s):", doctrine->name, state);
    else
        notify(side, "Doctrine #%d (%s):", doctrine->id, state);
    notify(side, "  Resupply at %d%% of storage", doctrine->resupply_percent);
    notify(side, "  Rearm at %d%% of storage", doctrine->rearm_percent);
    notify(side, "  Repair at %d%% of hp", doctrine->repair_percent);
    std::string line;
    int entries = 0;
    for (int u = 0; u < numutypes; ++u) {
        // A doctrine without an array of construction runs shows 0 for each type.
        int run = doctrine->construction_run != nullptr ? doctrine->construction_run[u] : 0;
        line += "  " + std::string(u_type_name(u)) + " " + std::to_string(run);
        if (line.size() > MAXTEXT)
            line.resize(MAXTEXT);
        // Four types fill one notice, and the line and its count are cleared together for the
        // next. Six types give a notice of four and, after the loop, one of two; with eight the
        // count is back at 0 and nothing is left to send.
        if (++entries == 4) {
            notify(side, "  Construction run:%s", line.c_str());
            line.clear();
            entries = 0;
        }
    }
    if (entries > 0)
        notify(side, "  Construction run:%s", line.c_str());
}

}  // namespace

// ---- Events and action results ----

int find_event_type(a_obj *symbol)
{
    // The answer is the index in hevtdefns, which serves as the event's type number. The table
    // ends at a null name; -1 stands for an unknown name and for an object that is not a symbol.
    if (!symbolp(symbol))
        return -1;
    const char *name = c_string(symbol);
    for (int i = 0; hevtdefns[i].name != nullptr; ++i)
        if (strcmp(hevtdefns[i].name, name) == 0)
            return i;
    return -1;
}

int pattern_matches_event(a_obj *pattern, a_histevent *event)
{
    if (!consp(pattern) || event == nullptr || find_event_type(car(pattern)) != event->type)
        return 0;
    // A pattern of the kind alone matches any event of that kind.
    if (cdr(pattern) == lispnil)
        return 1;
    a_obj *type = cadr(pattern);
    // A second element narrows the match to one unit type. That works only for the kinds of
    // names_past_unit, whose data[0] is the number of a past unit; for other kinds such a pattern
    // does not match.
    if (!symbolp(type) || !names_past_unit(event->type))
        return 0;
    // The type is taken from the past unit's record, so an event whose record cannot be found does
    // not match either.
    a_pastunit *past = find_past_unit(event->data[0]);
    return past != nullptr && past->type == utype_from_name(c_string(type));
}

void event_desc_from_list(a_side *side, a_obj *list, a_histevent *event, char *buf, size_t size)
{
    std::string text;
    // Stops once the text has reached the buffer's size, as copy_into would cut whatever followed.
    for (a_obj *rest = list; consp(rest) && text.size() < size; rest = cdr(rest)) {
        a_obj *item = car(rest);
        if (stringp(item)) {
            text += c_string(item);
        } else if (numberp(item)) {
            int n = c_number(item);
            if (n < 0 || n > 3) {
                text += " ??" + std::to_string(n) + "?? ";
            } else if (event != nullptr && names_past_unit(event->type)) {
                // Every reference in range names the first argument.
                if (a_pastunit *past = find_past_unit(event->data[0]))
                    text += past_unit_handle(side, past);
                else
                    text += std::to_string(event->data[0]) + "?";
            }
        } else {
            text += " ????? ";
        }
    }
    copy_into(buf, size, text);
}

const char *action_result_desc(int code)
{
    // The range is tested first because the last line indexes hevtdefns with the code.
    if (code < 0 || code >= NUMHEVTTYPES)
        return "???";
    // The code H_ACTION_OK + 7 gives row 7, "too far". Kinds before H_ACTION_OK give a negative
    // row and, like kinds past the table's end and null rows, fall through to the keyword.
    int row = code - H_ACTION_OK;
    if (row >= 0 && row < num_result_texts && result_texts[row] != nullptr)
        return result_texts[row];
    return hevtdefns[code].name;
}

void advance_failure_desc(char *buf, size_t size, a_unit *unit, int code)
{
    // A missing path gives an empty text, not a sentence, so callers must be ready for an empty
    // buffer.
    if (code == H_NO_PATH) {
        copy_into(buf, size, "");
        return;
    }
    std::string text = unit_handle(unit != nullptr ? unit->side : nullptr, unit);
    const char *reason = nullptr;
    for (const a_failure_text &failure : failure_texts)
        if (failure.code == code)
            reason = failure.text;
    if (reason != nullptr)
        text += reason;
    else
        text += std::string(" cannot act, reason is ") + action_result_desc(code);
    copy_into(buf, size, text);
}

// ---- Reports ----

int type_matches_symbol(a_obj *pattern, int u)
{
    // The type must be valid before u_type_name is asked for its name.
    if (!symbolp(pattern) || !is_unit_type(u))
        return 0;
    const char *name = c_string(pattern);
    // A type's own name and the wildcard "u*" are settled here, before any binding is looked at,
    // so neither has to be bound.
    if (strcmp(name, u_type_name(u)) == 0 || strcmp(name, "u*") == 0)
        return 1;
    // The value is read only after this test, so an unbound symbol simply does not match.
    if (!boundp(pattern))
        return 0;
    auto names_u = [u](a_obj *obj) {
        return (symbolp(obj) && strcmp(c_string(obj), u_type_name(u)) == 0)
               || (utypep(obj) && obj->v.typeindex == u);
    };
    a_obj *value = symbol_value(pattern);
    if (names_u(value))
        return 1;
    // A variable may also hold a list, searched one level deep, in which symbols and type objects
    // count alike. A symbol bound to a list of two types thus matches a unit of either.
    for (a_obj *rest = value; consp(rest); rest = cdr(rest))
        if (names_u(car(rest)))
            return 1;
    return 0;
}

void report_combat(a_unit *first, a_unit *second, const char *kind)
{
    if (kind == nullptr)
        return;
    // The module's notices come first, and the built-in table serves only when none of them
    // matched.
    if (g_action_notices() != lispnil && module_combat_notice(first, second, kind))
        return;
    const a_combat_sentence *sentence = find_combat_sentence(kind);
    if (sentence == nullptr || sentence->order == no_notice)
        return;
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (involved(side, first, second))
            notify(side, "%s", combat_sentence(*sentence, side, first, second).c_str());
}

void report_give(a_side *side, a_unit *giver, a_unit *receiver, const short *amounts)
{
    std::string text = handle(side, giver) + " gave";
    std::string list = amounts_list(amounts);
    // A list that is null or has no amount above 0 reads "gave nothing"; otherwise the list's
    // leading blank separates it from "gave".
    text += list.empty() ? " nothing" : list;
    if (receiver != nullptr)
        text += " to " + handle(side, receiver);
    notify(side, "%s.", text.c_str());
}

void report_take(a_side *side, a_unit *unit, int needed, const short *amounts)
{
    std::string name = handle(side, unit);
    // A need of 0 is told apart from needing something and getting none of it, and the amounts are
    // then not looked at.
    if (needed == 0) {
        notify(side, "%s needed nothing.", name.c_str());
        return;
    }
    std::string list = amounts_list(amounts);
    if (list.empty())
        notify(side, "%s got nothing.", name.c_str());
    else
        notify(side, "%s got%s.", name.c_str(), list.c_str());
}

void notify_doctrine(a_side *side, const char *spec)
{
    std::string name;
    if (spec != nullptr)
        get_next_arg(spec, name);
    // The name is tried as a doctrine first, then as a unit type, then as "default", so a doctrine
    // that shares a unit type's name hides that type here.
    if (a_doctrine *doctrine = find_doctrine_by_name(name.c_str())) {
        show_doctrine(side, doctrine);
        return;
    }
    int u = utype_from_name(name.c_str());
    if (is_unit_type(u)) {
        if (side != nullptr && side->doctrines != nullptr)
            show_doctrine(side, side->doctrines[u]);
        return;
    }
    if (name == "default") {
        if (side != nullptr)
            show_doctrine(side, side->default_doctrine);
        return;
    }
    // A word that matched nothing is reported, and then the list follows as it does for an empty
    // name.
    if (!name.empty())
        notify(side, "\"%s\" not recognized as doctrine name or unit type.", name.c_str());
    std::string names;
    for (a_doctrine *doctrine = doctrine_list; doctrine != nullptr; doctrine = doctrine->next) {
        if (doctrine != doctrine_list)
            names += ",";
        if (doctrine->name != nullptr && doctrine->name[0] != '\0')
            names += std::string(" ") + doctrine->name;
        else
            names += " #" + std::to_string(doctrine->id);
        if (names.size() > MAXTEXT)
            break;
    }
    notify(side, "Doctrines available:%s", names.c_str());
    // After the one-line list, each doctrine is shown in full.
    for (a_doctrine *doctrine = doctrine_list; doctrine != nullptr; doctrine = doctrine->next)
        show_doctrine(side, doctrine);
}
