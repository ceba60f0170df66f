// Stand-ins for the English phrases, behind text/nlang.h, until the text
// subsystem is written.  Each gives the plainest phrase its description
// asks for, deterministic and bounded, so that callers and their tests can
// build on it.  Phrases are made in a few fixed buffers of this file.
#include "text/nlang.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "plans/task.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

// Each phrase has its own buffer, so that a phrase of a side and one of a
// unit may be used in one notice.
char handlebuf[BUFSIZE + 1];
char shorthandlebuf[BUFSIZE + 1];
char titlebuf[BUFSIZE + 1];
char pluralbuf[BUFSIZE + 1];
char datebuf[BUFSIZE + 1];

bool present(const char *text)
{
    return text != nullptr && text[0] != '\0';
}

// Formats into buf, capitalises and hands the text to the side's display.
void show_notice(a_side *side, const char *text)
{
    char buf[BUFSIZE + 1];
    size_t n = strnlen(text, sizeof buf - 2);
    memcpy(buf, text, n);
    buf[n] = '\0';
    if (islower(static_cast<unsigned char>(buf[0])))
        buf[0] = static_cast<char>(toupper(static_cast<unsigned char>(buf[0])));
    low_notify(side, buf);
}

const char *type_name(int u)
{
    if (u < 0 || u >= numutypes)
        return "unit";
    const char *name = utypes[u].name;
    return present(name) ? name : "unit";
}

}  // namespace

void notify(a_side *side, const char *format, ...)
{
    if (side == nullptr || !active_display(side))
        return;
    char buf[BUFSIZE + 1];
    va_list args;
    va_start(args, format);
    vsnprintf(buf, sizeof buf - 1, format, args);
    va_end(args);
    show_notice(side, buf);
}

void notify_all(const char *format, ...)
{
    char buf[BUFSIZE + 1];
    va_list args;
    va_start(args, format);
    vsnprintf(buf, sizeof buf - 1, format, args);
    va_end(args);
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (active_display(side))
            show_notice(side, buf);
    }
}

// Replaced by the text subsystem's own wording.
void notify_all_of_resignation(a_side *side, a_side *to_side)
{
    if (to_side != nullptr)
        notify_all("%s resigns in favour of %s.", side_name(side), side_name(to_side));
    else
        notify_all("%s resigns.", side_name(side));
}

const char *ordinal_suffix(int n)
{
    int last2 = (n < 0 ? -(n % 100) : n % 100);
    if (last2 >= 11 && last2 <= 13)
        return "th";
    switch (last2 % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
    }
}

// Until the calendars exist every turn is its own date.
const char *absolute_date_string(int turn)
{
    snprintf(datebuf, sizeof datebuf - 1, "Turn %d", turn);
    return datebuf;
}

// The calendar keeps turn numbers: a date is "Turn n" or n.
void set_initial_date(const char *date) { set_g_initial_date(copy_game_text(date != nullptr ? date : "")); }

namespace {
int date_turn(const char *date)
{
    if (date == nullptr)
        return 0;
    if (strncmp(date, "Turn ", 5) == 0)
        date += 5;
    return atoi(date);
}
}  // namespace

int turns_between(const char *date1, const char *date2)
{
    int64_t n = static_cast<int64_t>(date_turn(date2)) - date_turn(date1);
    return n > 0 ? saturated<int>(n) : 0;
}

const char *shortest_side_title(a_side *side, char *buf, size_t size)
{
    if (size == 0)
        return buf;
    for (const char *text : {side->name, side->adjective, side->noun, side->plural_noun})
        if (present(text)) {
            snprintf(buf, size, "%s", text);
            return buf;
        }
    snprintf(buf, size, "(#%d)", side_number(side));
    return buf;
}

void create_game_help_nodes() {}
void notify_instructions() {}

const char *short_unit_handle(a_unit *unit)
{
    if (unit == nullptr)
        return "???";
    if (present(unit->name))
        snprintf(shorthandlebuf, sizeof shorthandlebuf - 1, "%s", unit->name);
    else
        snprintf(shorthandlebuf, sizeof shorthandlebuf - 1, "%d%s %s",
                 unit->number, ordinal_suffix(unit->number), type_name(unit->type));
    return shorthandlebuf;
}

const char *unit_handle(a_side *side, a_unit *unit)
{
    if (unit == nullptr)
        return "???";
    const char *owner = "the";
    if (unit->side != nullptr && unit->side == side)
        owner = "your";
    else if (unit->side != nullptr && present(side_adjective(unit->side)))
        owner = side_adjective(unit->side);
    if (present(unit->name))
        snprintf(handlebuf, sizeof handlebuf - 1, "%s %s %s", owner, type_name(unit->type),
                 unit->name);
    else
        snprintf(handlebuf, sizeof handlebuf - 1, "%s %d%s %s", owner, unit->number,
                 ordinal_suffix(unit->number), type_name(unit->type));
    return handlebuf;
}

// The plainest description of a cell: its coordinates.
void destination_desc(char *buf, size_t size, a_side *, a_unit *, int x, int y, int)
{
    if (size == 0)
        return;
    buf[0] = '\0';
    tprintf(buf, size, "%d,%d", x, y);
}

const char *side_name(a_side *side)
{
    if (side == nullptr)
        return "";
    for (const char *text : {side->name, side->adjective, side->plural_noun, side->noun})
        if (present(text))
            return text;
    return "";
}

const char *side_adjective(a_side *side)
{
    if (side == nullptr)
        return "";
    for (const char *text : {side->adjective, side->noun, side->plural_noun, side->name})
        if (present(text))
            return text;
    return "";
}

const char *short_side_title(a_side *side)
{
    if (side == nullptr)
        return "";
    if (present(side->name))
        return side->name;
    for (const char *text : {side->plural_noun, side->noun, side->adjective}) {
        if (present(text)) {
            snprintf(titlebuf, sizeof titlebuf - 1, "the %s", text);
            return titlebuf;
        }
    }
    return "";
}

int short_side_title_plural_p(a_side *side)
{
    if (side == nullptr || present(side->name))
        return 0;
    return present(side->plural_noun) ? 1 : 0;
}

char *sidemask_desc(char *buf, size_t size, int32_t mask)
{
    if (size == 0)
        return buf;
    buf[0] = '\0';
    bool all = true;
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if ((mask & side_bit(side->id)) == 0)
            all = false;
    if (mask == ALLSIDES || (all && sidelist != nullptr)) {
        tprintf(buf, size, "all");
        return buf;
    }
    bool first = true;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if ((mask & side_bit(side->id)) == 0)
            continue;
        tprintf(buf, size, "%s%s", first ? "" : ",", short_side_title(side));
        first = false;
    }
    return buf;
}

char *all_capitals(char *buf)
{
    if (buf == nullptr)
        return buf;
    for (char *p = buf; *p != '\0'; ++p)
        if (islower(static_cast<unsigned char>(*p)))
            *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
    return buf;
}

const char *plural_form(const char *noun)
{
    if (noun == nullptr) {
        run_warning("plural_form given NULL string");
        pluralbuf[0] = '\0';
        return pluralbuf;
    }
    size_t len = strlen(noun);
    bool keep = (len >= 1 && (noun[len - 1] == 's' || noun[len - 1] == 'h')) ||
                (len >= 2 && strcmp(noun + len - 2, "se") == 0);
    snprintf(pluralbuf, sizeof pluralbuf - 1, "%s%s", noun, keep ? "" : "s");
    return pluralbuf;
}

void task_desc(char *buf, size_t size, a_side *, a_unit *, a_task *task)
{
    if (size == 0)
        return;
    buf[0] = '\0';
    if (task == nullptr || task->type < 0 || task->type >= NUMTASKTYPES) {
        tprintf(buf, size, "no task");
        return;
    }
    const a_taskdefn &defn = taskdefns[task->type];
    tprintf(buf, size, "%s", defn.display_name);
    for (int i = 0; i < 6 && defn.argtypes[i] != '\0'; ++i)
        tprintf(buf, size, "%s%d", i == 0 ? " " : ",", task->args[i]);
}

int find_event_type(a_obj *symbol)
{
    if (!symbolp(symbol))
        return -1;
    const char *name = c_string(symbol);
    for (int i = 0; i < NUMHEVTTYPES; ++i)
        if (strcmp(hevtdefns[i].name, name) == 0)
            return i;
    return -1;
}

namespace {

// The type of the unit or past unit with the id, or -1.
int type_of_id(int32_t id)
{
    if (id == 0)
        return -1;
    if (a_unit *unit = find_unit_dead_or_alive(id))
        return unit->type;
    if (a_pastunit *past = find_past_unit(id))
        return past->type;
    return -1;
}

bool event_type_ok(a_histevent *event)
{
    return event != nullptr && event->type >= 0 && event->type < NUMHEVTTYPES;
}

}  // namespace

int pattern_matches_event(a_obj *pattern, a_histevent *event)
{
    if (!consp(pattern) || !event_type_ok(event) || find_event_type(car(pattern)) != event->type)
        return 0;
    a_obj *want = cadr(pattern);
    if (want == lispnil)
        return 1;
    int u = -1;
    if (utypep(want))
        u = want->v.typeindex;
    else if (symbolp(want) || stringp(want))
        for (int i = 0; i < numutypes; ++i)
            if (utypes[i].name != nullptr && strcmp(utypes[i].name, c_string(want)) == 0)
                u = i;
    if (u < 0 || hevtdefns[event->type].datadescs[0] != 'U')
        return 0;
    return type_of_id(event->data[0]) == u;
}

void event_desc_from_list(a_side *side, a_obj *list, a_histevent *event, char *buf, size_t size)
{
    if (size == 0)
        return;
    buf[0] = '\0';
    for (a_obj *rest = list; consp(rest); rest = cdr(rest)) {
        a_obj *item = car(rest);
        if (stringp(item)) {
            tprintf(buf, size, "%s", c_string(item));
            continue;
        }
        if (!numberp(item) || !event_type_ok(event))
            continue;
        int n = c_number(item);
        const char *letters = hevtdefns[event->type].datadescs;
        if (n < 0 || n >= MAXHEVTPARMS || n >= static_cast<int>(strlen(letters)))
            continue;
        int32_t val = event->data[n];
        if (letters[n] == 'U') {
            a_unit *unit = find_unit_dead_or_alive(val);
            a_pastunit *past = unit == nullptr ? find_past_unit(val) : nullptr;
            if (unit != nullptr)
                tprintf(buf, size, "%s", unit_handle(side, unit));
            else if (past != nullptr && present(past->name))
                tprintf(buf, size, "%s", past->name);
            else if (past != nullptr)
                tprintf(buf, size, "%d%s %s", past->number, ordinal_suffix(past->number),
                        type_name(past->type));
            else
                tprintf(buf, size, "%d", val);
        } else if (letters[n] == 'S' || letters[n] == 's') {
            tprintf(buf, size, "%s", short_side_title(side_n(val)));
        } else if (letters[n] == 'u') {
            tprintf(buf, size, "%s", type_name(val));
        } else {
            tprintf(buf, size, "%d", val);
        }
    }
}

void write_side_results(FILE *fp, a_side *side)
{
    if (fp == nullptr)
        return;
    if (side == nullptr) {
        fprintf(fp, "Results of the game, turn %d\n\n", g_turn());
        return;
    }
    const char *outcome = side->status > 0 ? "won" : side->status < 0 ? "lost" : "did not finish";
    fprintf(fp, "Side %d, %s: %s\n", side->id, side_name(side), outcome);
    if (side->player != nullptr && present(side->player->name))
        fprintf(fp, "Player: %s\n", side->player->name);
    fprintf(fp, "\n");
}

void write_unit_record(FILE *fp, a_side *side)
{
    if (fp == nullptr)
        return;
    if (side == nullptr) {
        fprintf(fp, "Unit gains (initial, built, captured, other) and losses (combat, captured, "
                    "starved, accident, attrition, disbanded, other)\n\n");
        return;
    }
    if (side->gain_counts == nullptr || side->loss_counts == nullptr)
        return;
    for (int u = 0; u < numutypes; ++u) {
        fprintf(fp, "%-16s", type_name(u));
        for (int r = 0; r < num_gain_reasons; ++r)
            fprintf(fp, " %4d", side->gain_counts[u * num_gain_reasons + r]);
        fprintf(fp, " |");
        for (int r = 0; r < num_loss_reasons; ++r)
            fprintf(fp, " %4d", side->loss_counts[u * num_loss_reasons + r]);
        fprintf(fp, "\n");
    }
    fprintf(fp, "\n");
}

void write_combat_results(FILE *fp, a_side *side)
{
    if (fp == nullptr)
        return;
    if (side == nullptr) {
        fprintf(fp, "Average damage by attacker and defender type\n\n");
        return;
    }
    if (side->attack_stats == nullptr || side->hit_stats == nullptr)
        return;
    for (int a = 0; a < numutypes; ++a) {
        if (side->attack_stats[a] == nullptr || side->hit_stats[a] == nullptr)
            continue;
        for (int d = 0; d < numutypes; ++d) {
            int32_t attacks = side->attack_stats[a][d];
            if (attacks > 0)
                fprintf(fp, "%s vs %s: %d attacks, %.2f hits each\n", type_name(a),
                        type_name(d), attacks,
                        static_cast<double>(side->hit_stats[a][d]) / attacks);
        }
    }
    fprintf(fp, "\n");
}

// The plainest report of combat: one notice to the unit's side naming the
// kind and the two units' ids (0 for none).
void report_combat(a_unit *unit, a_unit *other, const char *kind)
{
    if (unit == nullptr || kind == nullptr)
        return;
    char buf[BUFSIZE + 1];
    snprintf(buf, sizeof buf - 1, "combat %s: %d %d", kind, unit->id,
             other != nullptr ? other->id : 0);
    low_notify(unit->side, buf);
}

const char *const dirnames[6] = {"NE", "E", "SE", "SW", "W", "NW"};

void reset_text()
{
    handlebuf[0] = '\0';
    shorthandlebuf[0] = '\0';
    titlebuf[0] = '\0';
    pluralbuf[0] = '\0';
    datebuf[0] = '\0';
}

// Replaced by the text generators' own.
void init_nlang() {}

// Replaced by the help system's own.
void init_help() {}
