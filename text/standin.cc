// Stand-ins for the English phrases, behind text/nlang.h, until the text
// subsystem is written.  Each gives the plainest phrase its description
// asks for, deterministic and bounded, so that callers and their tests can
// build on it.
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

bool present(const char *text)
{
    return text != nullptr && text[0] != '\0';
}

const char *type_name(int u)
{
    if (u < 0 || u >= numutypes)
        return "unit";
    const char *name = utypes[u].name;
    return present(name) ? name : "unit";
}

}  // namespace

void create_game_help_nodes() {}
void notify_instructions() {}

// The plainest description of a cell: its coordinates.
void destination_desc(char *buf, size_t size, a_side *, a_unit *, int x, int y, int)
{
    if (size == 0)
        return;
    buf[0] = '\0';
    tprintf(buf, size, "%d,%d", x, y);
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

// Replaced by the help system's own.
void init_help() {}
