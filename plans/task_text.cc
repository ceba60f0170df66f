// The text forms of tasks: the short designator of debug lines and
// warnings, and the command syntax in which players type the task of a
// standing order, with the readers of locations and units it uses.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/types.h"
#include "core/util.h"
#include "gdl/read.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "text/nlang.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

// The designator's text; the next call overwrites it.
char taskbuf[BUFSIZE];

// Direction letters, NE first, in the order of dirnames.
constexpr const char *dirchars = "ulnbhy";

// A number starts with a digit, or with '-' and a digit.
bool starts_number(const char *text)
{
    // A lone "-" or an empty text leaves p at the terminator, which is no digit, so both give
    // false. The cast keeps isdigit defined for characters with negative values.
    const char *p = text[0] == '-' ? text + 1 : text;
    return isdigit(static_cast<unsigned char>(*p)) != 0;
}

// A typed number, held to 32 bits; other words are told to the side and
// read as 0.
int32_t number_arg(a_side *side, const std::string &word)
{
    // Only the start of the word is tested, so "12abc" is handed to parse_decimal as well.
    if (starts_number(word.c_str()))
        return parse_decimal(word.c_str());
    notify(side, "argument \"%s\" not recognized", word.c_str());
    return 0;
}

// A direction by name or letter, -1 for neither.
int direction_from_word(const std::string &word)
{
    for (int dir = 0; dir < 6; ++dir) {
        if (word == dirnames[dir])
            return dir;
    }
    if (word.size() == 1) {
        // strchr also finds the terminator, so a word holding a single null character would give
        // 6; the test of word[0] below rules that out. "u" gives 0 and "y" gives 5.
        const char *at = strchr(dirchars, word[0]);
        if (at != nullptr && word[0] != '\0')
            return static_cast<int>(at - dirchars);
    }
    return -1;
}

bool named(const a_unit *unit, const char *name)
{
    return alive(unit) && unit->name != nullptr && strcmp(unit->name, name) == 0;
}

}  // namespace

void reset_task_text() { taskbuf[0] = '\0'; }

// A known type whose argument letters are "xy", with arguments 3 and 4, executed twice and failed
// once, reads "{name 3,4 x 2 fail 1}"; an unknown type 99 reads "{?99 x 0}".
const char *task_desig(a_task *task)
{
    std::string text;
    if (task == nullptr) {
        text = "no task";
    } else {
        // The type is checked before it indexes taskdefns, so a task with a bad type can still be
        // printed.
        bool known = task->type >= 0 && task->type < NUMTASKTYPES;
        if (known) {
            text = "{" + std::string(taskdefns[task->type].name);
            const char *letters = taskdefns[task->type].argtypes;
            for (int i = 0; i < 6 && letters[i] != '\0'; ++i)
                text += (i == 0 ? " " : ",") + std::to_string(task->args[i]);
        } else {
            text = "{?" + std::to_string(task->type);
        }
        text += " x " + std::to_string(task->execnum);
        if (task->retrynum > 0)
            text += " fail " + std::to_string(task->retrynum);
        text += "}";
    }
    // Longer text is cut to leave room for the terminator.
    size_t n = std::min(text.size(), sizeof taskbuf - 1);
    memcpy(taskbuf, text.data(), n);
    taskbuf[n] = '\0';
    return taskbuf;
}

// The side's own units win over others of the same name. Units of other sides are found only if
// the side sees their image, so a name can't reveal a hidden unit.
a_unit *parse_unit(a_side *side, const char *name)
{
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    if (side != nullptr && side->unithead != nullptr) {
        // The list is a ring through unithead, which is its end mark and not a unit to be named.
        for (a_unit *unit = side->unithead->next; unit != side->unithead; unit = unit->next) {
            if (named(unit, name))
                return unit;
        }
    }
    if (side == nullptr)
        return nullptr;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (unit->side != side && named(unit, name) && side_sees_image(side, unit))
            return unit;
    }
    return nullptr;
}

// Returns 1 with both coordinates set, or 0 after a notice with x and y untouched. "12,7" gives 12
// and 7; other text is tried as a unit's name and gives that unit's cell.
int parse_location(a_side *side, const char *text, int *x, int *y)
{
    if (text == nullptr)
        text = "";
    // What the notice names: the whole text, or what follows the comma
    // when only the second number is missing.
    const char *unread = text;
    if (starts_number(text)) {
        // Skips the sign or the first digit, which starts_number has vouched for.
        const char *p = text + 1;
        while (isdigit(static_cast<unsigned char>(*p)))
            ++p;
        if (*p == ',') {
            if (starts_number(p + 1)) {
                *x = parse_decimal(text);
                *y = parse_decimal(p + 1);
                return 1;
            }
            unread = p + 1;
        }
    }
    // The whole text is looked up, even when it began like a coordinate pair.
    if (a_unit *unit = parse_unit(side, text)) {
        *x = unit->x;
        *y = unit->y;
        return 1;
    }
    notify(side, "location \"%s\" not recognized", unread);
    return 0;
}

// Returns the text after the words it read, or null on failure. A null task with a non-null return
// means the player typed "nil" or "nothing". A task stored through taskp is left to the caller to
// free.
const char *parse_task(a_side *side, const char *text, a_task **taskp)
{
    if (taskp != nullptr)
        *taskp = nullptr;
    if (text == nullptr)
        return nullptr;
    std::string word;
    const char *rest = get_next_arg(text, word);
    if (word == "nil" || word == "nothing")
        return rest;
    int x = 0, y = 0;
    a_task *task = nullptr;
    // "move-near 5,6 2" makes a move task to 5,6 with 2 as its last argument.
    if (word == "move-near") {
        rest = get_next_arg(rest, word);
        if (parse_location(side, word.c_str(), &x, &y)) {
            rest = get_next_arg(rest, word);
            task = create_move_to_task(nullptr, x, y, number_arg(side, word));
        }
        // Otherwise the word read as a location is taken as a task type.
    }
    if (task == nullptr) {
        int type = lookup_task_type(word.c_str());
        if (type < 0 || type >= NUMTASKTYPES) {
            notify(side, "task type \"%s\" not recognized", word.c_str());
            return nullptr;
        }
        if (type == TASK_MOVE_TO) {
            rest = get_next_arg(rest, word);
            if (!parse_location(side, word.c_str(), &x, &y))
                return nullptr;
            task = create_move_to_task(nullptr, x, y, 0);
        } else {
            // Arguments start at 0, and an unrecognized number, direction, unit type or unit name
            // leaves its 0 in place after a notice; the task is still made. Only a bad location
            // gives up.
            int32_t args[6] = {0, 0, 0, 0, 0, 0};
            const char *letters = taskdefns[type].argtypes;
            for (int i = 0; i < 6 && letters[i] != '\0'; ++i) {
                rest = get_next_arg(rest, word);
                switch (letters[i]) {
                case 'x':
                    // An "x" followed by "y" takes one word for two arguments; an "x" alone is a
                    // plain number.
                    if (letters[i + 1] != 'y') {
                        args[i] = number_arg(side, word);
                        break;
                    }
                    if (!parse_location(side, word.c_str(), &x, &y))
                        return nullptr;
                    args[i] = x;
                    // Stepping i past the "y" keeps the loop from reading another word for it.
                    // With letters "xyu", "4,9" fills arguments 0 and 1, and the next word goes to
                    // argument 2.
                    args[++i] = y;
                    break;
                case 'd': {
                    int dir = direction_from_word(word);
                    if (dir < 0)
                        notify(side, "direction \"%s\" not recognized", word.c_str());
                    else
                        args[i] = dir;
                    break;
                }
                case 'u': {
                    int u = utype_from_name(word.c_str());
                    if (u < 0 || u >= numutypes)
                        notify(side, "unit type \"%s\" not recognized", word.c_str());
                    else
                        args[i] = u;
                    break;
                }
                case 'U':
                    // The task holds the unit's id, not a pointer to it.
                    if (a_unit *unit = parse_unit(side, word.c_str()))
                        args[i] = unit->id;
                    else
                        notify(side, "unit called \"%s\" not recognized", word.c_str());
                    break;
                default:
                    args[i] = number_arg(side, word);
                    break;
                }
            }
            // Made only once every word is read, so the early returns above have no task to free.
            task = create_task(type);
            std::copy(std::begin(args), std::end(args), task->args);
        }
    }
    // Without a place to store it the task is freed, so a caller can use the parser just to step
    // over a task's text.
    if (taskp != nullptr)
        *taskp = task;
    else
        free_task(task);
    return rest;
}
