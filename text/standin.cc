// Stand-ins for the English phrases, behind text/nlang.h, until the text
// subsystem is written.  Each gives the plainest phrase its description
// asks for, deterministic and bounded, so that callers and their tests can
// build on it.  Phrases are made in a few fixed buffers of this file.
#include "text/nlang.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/frontend.h"
#include "core/types.h"
#include "plans/task.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

// Each phrase has its own buffer, so that a phrase of a side and one of a
// unit may be used in one notice.
char handlebuf[BUFSIZE + 1];
char shorthandlebuf[BUFSIZE + 1];
char titlebuf[BUFSIZE + 1];
char pluralbuf[BUFSIZE + 1];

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

void reset_text()
{
    handlebuf[0] = '\0';
    shorthandlebuf[0] = '\0';
    titlebuf[0] = '\0';
    pluralbuf[0] = '\0';
}
