// The command table and its dispatch by key and by long name, and the
// commands that every front end shares.  Changes of the game go through the
// network command layer; the few that act on this copy only say so.
#include "ui/cmd.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "core/frontend.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/read.h"
#include "net/net.h"
#include "plans/plan.h"
#include "rules/rules.h"
#include "setup/cmdline.h"
#include "text/nlang.h"
#include "turns/run.h"
#include "ui/ui.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

// Turns a typed key or a command line into a call of one handler from a table, and holds the
// shared handlers. Dispatch sets tmpkey and cmdargstr, then calls the handler with the side; a
// numeric prefix reaches handlers through side->prefixarg. Unit commands pass a small per-unit
// function to apply_to_selected_units, which calls it for the selected units the side may command.
// Most changes are handed to net_ functions instead of being made here. Running free spans turns:
// do_run records the start and count, and end_running_free_turn, called again and again, ends the
// turns. The row of nulls stops the table searches.
const cmdtab commands[NUMCOMMANDS + 1] = {
#define DEF_CMD(key, name, fn, help) {key, name, fn, help},
#include "ui/cmd.def"
#undef DEF_CMD
    {0, nullptr, nullptr, nullptr},
};

// The key of the table row being run, set just before its handler is called. A command started by
// its long name sets it as well, and it is then 0 if the row has no key.
char tmpkey = 0;
// Null when the command came from a key or had no argument. Otherwise it points into
// last_command_line, so it lasts only until the next long command is parsed; code that needs the
// text longer must copy it.
const char *cmdargstr = nullptr;
// The free turns run from autofinish_start up to, but not including, autofinish_start +
// autofinish_count. A count of 0 means that none are under way.
int32_t autofinish_start = 0;
int32_t autofinish_count = 0;

namespace {

// The side running free on this copy (0: none), and the last turn whose end
// this copy asked for on its behalf: a client's request reaches the master
// some passes later, and the turn is ended once.
int running_free_side = 0;
int32_t running_free_ended_turn = 0;

// The copy of the last long command line; cmdargstr points into it.
std::string last_command_line;
// The amounts asked for and moved by give and take, one per material.
std::vector<int16_t> asked_amounts, moved_amounts;

// Unlike is_space, this does not take a newline. Leading newlines are therefore not skipped before
// a name: a line that begins with one has an empty name and is answered with "No command."
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Every generic command but a few refuses once the game is over.
bool refused_after_end(a_side *side)
{
    if (!endofgame)
        return false;
    cmd_error(side, "Cannot do after game is over!");
    return true;
}

bool has_arg() { return cmdargstr != nullptr && cmdargstr[0] != '\0'; }

// The unit's cell, and its altitude as the action checks take it.
int unit_z(const a_unit *unit) { return unit->z; }

}  // namespace

// ---- Dispatch ----

void execute_command_in(const cmdtab *table, a_side *side, int key)
{
    // 0 marks table rows that can be reached by long name alone, so it cannot stand for a typed
    // key.
    if (key == 0) {
        run_error("Character '\\0' in execute_command");
        return;
    }
    cmdargstr = nullptr;
    for (const cmdtab *row = table; row->name != nullptr; ++row) {
        // char may be signed, so the row's key is compared as unsigned char; otherwise keys from
        // 128 to 255 would not match. Keys outside 0 to 255 match no row and end in the error
        // below, instead of being cut down to some other command's key.
        if (row->key == 0 || static_cast<unsigned char>(row->key) != (key & 0xff)
            || key < 0 || key > 255)
            continue;
        if (row->fn != nullptr) {
            tmpkey = row->key;
            row->fn(side);
        } else {
            run_warning("no command function for %s (0x%x)?", row->name,
                        static_cast<unsigned>(key));
        }
        return;
    }
    cmd_error(side, "unrecognized command key '%c'", key);
}

void execute_command(a_side *side, int key) { execute_command_in(commands, side, key); }

// Splits a line into prefix, name and argument by writing terminators into buffer, so *namep and
// *argp point into it and fail once it changes. "3 run  5 " gives prefix 3, name "run" and
// argument "5"; without digits the prefix is -1. For null or empty text *prefixp is left
// untouched, so the caller must set it beforehand.
void parse_long_name_command(const char *text, int *prefixp, char **namep, char **argp,
                             std::string &buffer)
{
    *namep = nullptr;
    *argp = nullptr;
    if (text == nullptr || text[0] == '\0')
        return;
    buffer.assign(text);
    char *p = buffer.data();
    while (is_blank(*p))
        ++p;
    int prefix = -1;
    if (*p >= '0' && *p <= '9') {
        int64_t n = 0;
        while (*p >= '0' && *p <= '9') {
            // Held to INT32_MAX at each digit, so a long row of digits can neither overflow the
            // 64-bit sum nor the later cast to int.
            n = std::min<int64_t>(n * 10 + (*p - '0'), INT32_MAX);
            ++p;
        }
        prefix = static_cast<int>(n);
        while (is_blank(*p))
            ++p;
    }
    *prefixp = prefix;
    char *name = p;
    while (*p != '\0' && !is_space(*p))
        ++p;
    if (*p != '\0')
        *p++ = '\0';
    while (is_space(*p))
        ++p;
    char *arg = nullptr;
    if (*p != '\0') {
        arg = p;
        char *end = p + strlen(p);
        // Trailing blanks and newlines are cut, so commands can compare the whole argument: "help
        // " arrives as "help".
        while (end > arg && is_space(end[-1]))
            --end;
        *end = '\0';
    }
    *namep = name[0] != '\0' ? name : nullptr;
    *argp = arg;
    if (DebugG)
        debugg_printf("Command is \"%s\", argument is \"%s\", prefix is %d\n",
                      *namep != nullptr ? *namep : "<null>", arg != nullptr ? arg : "<null>",
                      prefix);
}

void execute_long_command_in(const cmdtab *table, a_side *side, const char *text)
{
    int prefix = -1;
    char *name = nullptr, *arg = nullptr;
    parse_long_name_command(text, &prefix, &name, &arg, last_command_line);
    // Set before the name is looked at, so a line without a name also replaces the argument of the
    // command before it.
    cmdargstr = arg;
    if (name == nullptr) {
        notify(side, "No command.");
        return;
    }
    for (const cmdtab *row = table; row->name != nullptr; ++row) {
        // The whole name must match, case included; abbreviations are not accepted. The first
        // matching row ends the search even if it has no function.
        if (strcmp(row->name, name) != 0)
            continue;
        if (row->fn != nullptr) {
            tmpkey = row->key;
            row->fn(side);
        } else {
            run_warning("no command function for %s?", row->name);
        }
        return;
    }
    cmd_error(side, "unrecognized command name \"%s\"", name);
}

void execute_long_command(a_side *side, const char *text)
{
    execute_long_command_in(commands, side, text);
}

// ---- Unit commands ----

int apply_to_selected_units(a_side *side, int (*handler)(a_side *side, a_unit *unit))
{
    a_unitvector *selected = get_selected_units(side);
    int result = 1;
    if (selected == nullptr)
        return result;
    for (int i = 0; i < selected->numunits; ++i) {
        a_unit *unit = selected->units[i].unit;
        // Tested afresh for each unit just before its handler runs, so one that an earlier call
        // has taken out of play is passed over. Units skipped here do not count as failures.
        if (unit == nullptr || !in_play(unit) || !side_controls_unit(side, unit))
            continue;
        if (!handler(side, unit))
            result = 0;
    }
    return result;
}

namespace {

int auto_handler(a_side *side, a_unit *unit)
{
    if (unit->plan == nullptr)
        return 0;
    // A typed prefix sets the control directly, 0 for off and anything else for on. Without one,
    // each unit's own setting is reversed, so a mixed selection stays mixed.
    int flag = side->prefixarg >= 0 ? side->prefixarg : !unit->plan->aicontrol;
    net_set_unit_ai_control(side, unit, flag, 0);
    net_force_replan(unit);
    return 1;
}

int clear_plan_handler(a_side *side, a_unit *unit)
{
    if (unit->plan == nullptr)
        return 0;
    net_set_unit_plan_type(side, unit, 0);
    return 1;
}

int delay_handler(a_side *, a_unit *unit)
{
    if (unit->plan == nullptr)
        return 0;
    net_delay_unit(unit, 1);
    return 1;
}

int detach_handler(a_side *side, a_unit *unit)
{
    if (!completed(unit)) {
        cmd_error(side, "%s is incomplete; cannot detach", unit_handle(side, unit));
        return 0;
    }
    // Half of the hit points, rounded down: a unit with 5 gives up 2. The unit is both the actor
    // and the one divided, and the check must receive the same arguments as the action prepared
    // after it.
    int parts = unit->hp / 2;
    if (check_transfer_part_action(unit, unit, parts, nullptr) == H_ACTION_OK) {
        net_prep_transfer_part_action(unit, unit, parts, nullptr);
        return 1;
    }
    notify(side, "can't detach for some reason?");
    return 0;
}

int detonate_handler(a_side *side, a_unit *unit)
{
    int x = unit->x, y = unit->y, z = unit_z(unit);
    if (check_detonate_action(unit, unit, x, y, z) == H_ACTION_OK) {
        net_prep_detonate_action(unit, unit, x, y, z);
        return 1;
    }
    notify(side, "can't detonate for some reason?");
    return 0;
}

int disband_handler(a_side *side, a_unit *unit)
{
    net_disband_unit(side, unit);
    return 1;
}

int disembark_handler(a_side *side, a_unit *unit)
{
    a_unit *transport = unit->transport;
    if (transport == nullptr) {
        cmd_error(side, "Not in a transport");
        return 0;
    }
    if (!in_play(transport)) {
        cmd_error(side, "Transport is nonsensical?");
        return 0;
    }
    // Tried first, so a unit leaving a transport that is itself carried moves one level out, into
    // the outer transport, if that can take it. Only otherwise does the terrain of the cell
    // matter.
    if (transport->transport != nullptr && can_occupy(unit, transport->transport)) {
        net_prep_enter_action(unit, unit, transport->transport);
        return 1;
    }
    if (!type_can_occupy_cell(unit->type, unit->x, unit->y)) {
        cmd_error(side, "Can't disembark here!");
        return 0;
    }
    // The destination is the cell the unit is already in; the move serves to take it out of its
    // transport, not to another place.
    net_prep_move_action(unit, unit, unit->x, unit->y, unit_z(unit));
    return 1;
}

int embark_handler(a_side *side, a_unit *unit)
{
    a_unit *transport = embarkation_unit(unit);
    if (transport == nullptr) {
        cmd_error(side, "Nothing for %s to enter!", unit_handle(side, unit));
        return 0;
    }
    net_prep_enter_action(unit, unit, transport);
    return 1;
}

// The amounts give and take ask for: the low 16 bits of the prefix for
// every material (so -1, as much as sensible, when none was typed).
void ask_prefix_amounts(a_side *side)
{
    // With no prefix, prefixarg is -1: masked it is 65535, and the cast to 16 bits makes it -1
    // again. The arrays are filled anew for each unit, so the amounts moved for one do not show up
    // in the report on the next.
    asked_amounts.assign(static_cast<size_t>(nummtypes),
                         static_cast<int16_t>(side->prefixarg & 0xffff));
    moved_amounts.assign(static_cast<size_t>(nummtypes), 0);
}

int give_handler(a_side *side, a_unit *unit)
{
    ask_prefix_amounts(side);
    a_unit *recipient = give_supplies(unit, asked_amounts.data(), moved_amounts.data());
    report_give(side, unit, recipient, moved_amounts.data());
    return 1;
}

int take_handler(a_side *side, a_unit *unit)
{
    ask_prefix_amounts(side);
    int needed = take_supplies(unit, asked_amounts.data(), moved_amounts.data());
    report_take(side, unit, needed, moved_amounts.data());
    return 1;
}

int idle_handler(a_side *side, a_unit *unit)
{
    net_set_sentry_task(unit, side->prefixarg);
    return 1;
}

int reserve_handler(a_side *side, a_unit *unit)
{
    net_set_unit_reserve(side, unit, 1, 0);
    return 1;
}

int return_handler(a_side *, a_unit *unit)
{
    net_set_resupply_task(unit, -1);
    return 1;
}

int sleep_handler(a_side *side, a_unit *unit)
{
    net_set_unit_asleep(side, unit, 1, 0);
    return 1;
}

int wake_units(a_side *side, a_unit *unit, int occupants_too)
{
    net_wake_unit(side, unit, occupants_too);
    // The area around the unit is woken only when a prefix was typed, and the prefix is handed on
    // with the unit's position. With several units selected this happens around each of them.
    if (side->prefixarg >= 0)
        net_wake_area(side, unit->x, unit->y, side->prefixarg, occupants_too);
    return 1;
}

int wake_handler(a_side *side, a_unit *unit) { return wake_units(side, unit, 0); }
int wake_all_handler(a_side *side, a_unit *unit) { return wake_units(side, unit, 1); }

// Runs a unit command: refused after the game, else its handler over the
// selected units.
void unit_command(a_side *side, int (*handler)(a_side *, a_unit *))
{
    if (refused_after_end(side))
        return;
    apply_to_selected_units(side, handler);
}

}  // namespace

void do_auto(a_side *side) { unit_command(side, auto_handler); }
void do_clear_plan(a_side *side) { unit_command(side, clear_plan_handler); }
void do_delay(a_side *side) { unit_command(side, delay_handler); }
void do_detach(a_side *side) { unit_command(side, detach_handler); }
void do_detonate(a_side *side) { unit_command(side, detonate_handler); }
void do_disband(a_side *side) { unit_command(side, disband_handler); }
void do_disembark(a_side *side) { unit_command(side, disembark_handler); }
void do_embark(a_side *side) { unit_command(side, embark_handler); }
void do_reserve(a_side *side) { unit_command(side, reserve_handler); }
void do_return(a_side *side) { unit_command(side, return_handler); }
void do_sleep(a_side *side) { unit_command(side, sleep_handler); }
void do_wake(a_side *side) { unit_command(side, wake_handler); }
void do_wake_all(a_side *side) { unit_command(side, wake_all_handler); }

namespace {

// give, take, c-rate and gdl change this copy alone, which would split a
// networked game from its master's.
bool refused_when_networked(a_side *side)
{
    if (!networked_game())
        return false;
    cmd_error(side, "Not available in a networked game.");
    return true;
}

void supply_command(a_side *side, int (*handler)(a_side *, a_unit *))
{
    if (refused_after_end(side) || refused_when_networked(side))
        return;
    // Refused before the handlers run, so the amount arrays they hand to give_supplies and
    // take_supplies hold at least one entry.
    if (nummtypes == 0) {
        cmd_error(side, "No materials in this game!");
        return;
    }
    apply_to_selected_units(side, handler);
}

}  // namespace

void do_give(a_side *side) { supply_command(side, give_handler); }
void do_take(a_side *side) { supply_command(side, take_handler); }

void do_idle(a_side *side)
{
    if (refused_after_end(side))
        return;
    // -1 stands for no prefix and is not a usable length, so a long one replaces it. It is stored
    // in the side before the loop because idle_handler reads it from there for each unit.
    if (side->prefixarg < 0)
        side->prefixarg = 9999;
    apply_to_selected_units(side, idle_handler);
}

// ---- Side and game commands ----

void do_add_player(a_side *side)
{
    if (refused_after_end(side))
        return;
    net_request_additional_side(cmdargstr);
}

void do_ai_side(a_side *side)
{
    if (refused_after_end(side))
        return;
    // Null asks for no AI. The string is declared out here because name may point into it and must
    // still be valid at the network call below.
    const char *name = nullptr;
    std::string word;
    if (has_arg()) {
        get_next_arg(cmdargstr, word);
        // The words "help", "?", "+" and "-" are handled here and return, so they do not reach the
        // network call. "none" leaves name null and thus takes the AI away.
        if (word == "help" || word == "?") {
            for (const char *n = next_ai_type_name(nullptr); n != nullptr;
                 n = next_ai_type_name(n))
                notify(side, " %s - %s", n, ai_type_help(find_ai_type(n)));
            return;
        }
        if (word == "+") {
            side->ai_may_resign = 1;
            notify(side, "AI may decide to draw or resign.");
            return;
        }
        if (word == "-") {
            side->ai_may_resign = 0;
            notify(side, "AI may only recommend whether to draw or resign.");
            return;
        }
        if (word != "none")
            name = word.c_str();
    } else if (side->player == nullptr || side->player->ai_type_name == nullptr) {
        // Without an argument the command acts as a switch: a side with no AI asks for this one,
        // while a side that has one keeps name null and gives it up.
        name = "mplayer";
    }
    if (name != nullptr)
        notify(side, "Want to have AI %s running this side.", name);
    else
        notify(side, "Want to have no AI running this side.");
    net_set_side_ai(side, name);
}

void do_c_rate(a_side *side)
{
    if (refused_after_end(side) || refused_when_networked(side))
        return;
    int source = -1;
    for (int m = 0; m < nummtypes; ++m)
        for (int n = 0; n < nummtypes; ++n)
            if (mm_conversion(m, n) > 0) {
                source = m;
                break;
            }
    if (source < 0)
        return;
    if (side->c_rates == nullptr)
        side->c_rates = static_cast<int16_t *>(xmalloc(sizeof(int16_t) * nummtypes));
    if (has_arg()) {
        const char *p = cmdargstr;
        for (int n = 0; n < nummtypes; ++n) {
            if (mm_conversion(source, n) <= 0)
                continue;
            // One number per target: blanks, a sign and digits.
            while (*p == ' ' || *p == '\t')
                ++p;
            // The number is read without moving p, so the lines after it step over the same sign
            // and digits by hand. If p stands on any other character it stays there, and the
            // remaining targets are read from that same place.
            int v = command_line_number(p);
            if (*p == '-' || *p == '+')
                ++p;
            while (*p >= '0' && *p <= '9')
                ++p;
            side->c_rates[n] = static_cast<int16_t>(std::clamp(v, -32768, 32767));
        }
    }
    int64_t sum = 0;
    for (int n = 0; n < nummtypes; ++n)
        if (mm_conversion(source, n) > 0)
            sum += side->c_rates[n];
    std::string rates;
    for (int n = 0; n < nummtypes; ++n) {
        if (mm_conversion(source, n) <= 0)
            continue;
        // Shares are cut to whole percents: rates 1 and 3 show as 25% and 75%, while three equal
        // rates show as 33% each and do not add up to 100. A sum of zero or less shows 0% and
        // avoids a division by zero.
        int64_t pct = sum > 0 ? 100 * static_cast<int64_t>(side->c_rates[n]) / sum : 0;
        rates += "  ";
        rates += mtypes[n].name != nullptr ? mtypes[n].name : "";
        rates += " " + std::to_string(pct) + "%";
    }
    notify(side, "%s conversion rates: %s", mtypes[source].name, rates.c_str());
}

namespace {

// The four lists of the trust summary, told in order when not empty.
void trust_summary(a_side *side)
{
    std::string lists[4];
    for (a_side *other = sidelist; other != nullptr; other = other->next) {
        if (other == side)
            continue;
        bool we = trusted_side(side, other) != 0, they = trusted_side(other, side) != 0;
        // Picks the list by who trusts whom: 0 for both, 1 for us alone, 2 for them alone, 3 for
        // neither. The order of texts below must stay the same as this numbering.
        int which = we ? (they ? 0 : 1) : (they ? 2 : 3);
        if (!lists[which].empty())
            lists[which] += ", ";
        lists[which] += short_side_title(other);
    }
    static const char *const texts[4] = {
        "We trust them, and vice versa: %s.",
        "We trust them, but they don't trust us: %s.",
        "They trust us, but we don't trust them: %s.",
        "We don't trust them, and vice versa: %s.",
    };
    for (int i = 0; i < 4; ++i)
        if (!lists[i].empty())
            notify(side, texts[i], lists[i].c_str());
}

void set_trust_command(a_side *side, int value)
{
    if (refused_after_end(side))
        return;
    // Without an argument both trust and distrust merely report, and nothing is changed.
    if (!has_arg()) {
        trust_summary(side);
        return;
    }
    a_side *other = parse_side_spec(cmdargstr);
    if (other == nullptr) {
        cmd_error(side, "No side matching \"%s\"", cmdargstr);
        return;
    }
    if (other == side) {
        cmd_error(side, "We're not confused about trusting ourselves!");
        return;
    }
    net_set_trust(side, other, value);
}

}  // namespace

void do_trust(a_side *side) { set_trust_command(side, 1); }
void do_distrust(a_side *side) { set_trust_command(side, 0); }

void do_doctrine(a_side *side)
{
    if (refused_after_end(side))
        return;
    if (!has_arg()) {
        notify_doctrine(side, cmdargstr != nullptr ? cmdargstr : "");
        return;
    }
    std::string arg = cmdargstr;
    // The parser cuts trailing blanks, so "set" typed without anything after it arrives as this
    // bare word. With more text, the four characters of "set " are dropped and the rest is passed
    // on, as in "set a b c" becoming "a b c".
    if (arg == "set") {
        notify(side, "Set what?");
    } else if (arg.compare(0, 4, "set ") == 0) {
        net_set_doctrine(side, cmdargstr + 4);
    } else if (arg == "help" || arg == "?") {
        notify(side, "doctrine set <doct-name> <property> <value>");
        notify(side, "\"doctrine\" alone to see current settings");
    }
}

void do_draw_willingness(a_side *side)
{
    if (refused_after_end(side))
        return;
    // Without a prefix the command means willing; a prefix of 0 takes the willingness back.
    if (side->prefixarg < 0)
        side->prefixarg = 1;
    net_set_willing_to_draw(side, side->prefixarg != 0);
}

void do_end_turn(a_side *side)
{
    if (refused_after_end(side))
        return;
    net_finish_turn(side);
}

void do_force_global_replan(a_side *side)
{
    if (refused_after_end(side))
        return;
    if (side->unithead == nullptr)
        return;
    // The units form a ring through the head element, which is not a unit to be handled, so the
    // walk starts after it and stops on reaching it again. The selection plays no part here.
    for (a_unit *unit = side->unithead->next; unit != side->unithead; unit = unit->next)
        if (alive(unit) && inside_area(unit->x, unit->y) && unit->plan != nullptr)
            net_force_replan(unit);
}

namespace {

// The other side the command's argument names, or null after telling why:
// no argument, no such side, or the commanding side itself.
a_side *other_side_argument(a_side *side, const char *none_text, const char *self_text)
{
    if (!has_arg()) {
        cmd_error(side, "%s", none_text);
        return nullptr;
    }
    a_side *other = parse_side_spec(cmdargstr);
    if (other == nullptr) {
        cmd_error(side, "Can't get a side from \"%s\"!", cmdargstr);
        return nullptr;
    }
    if (other == side) {
        cmd_error(side, "%s", self_text);
        return nullptr;
    }
    return other;
}

}  // namespace

void do_release(a_side *side)
{
    if (refused_after_end(side))
        return;
    a_side *other = other_side_argument(side, "No side given to release!",
                                        "Can't release ourselves!?");
    if (other == nullptr)
        return;
    // Only the side that holds the control may give it up. The controlled side goes first in the
    // call and the controller second, the reverse of the roles in do_submit, where the commanding
    // side is the one to be controlled.
    if (other->controlled_by == side)
        net_set_controlled_by(other, side, 0);
    else
        cmd_error(side, "You don't control %s!", short_side_title(other));
}

void do_submit(a_side *side)
{
    if (refused_after_end(side))
        return;
    if (side->controlled_by != nullptr)
        cmd_error(side, "You are already controlled by %s!",
                  short_side_title(side->controlled_by));
    a_side *other = other_side_argument(side, "No side given to submit to!",
                                        "Can't submit to ourselves!?");
    if (other == nullptr)
        return;
    net_set_controlled_by(side, other, 1);
}

void do_research(a_side *side)
{
    if (refused_after_end(side))
        return;
    if (numatypes == 0) {
        cmd_error(side, "No research in this game.");
        return;
    }
    if (has_arg()) {
        if (!g_side_can_research()) {
            cmd_error(side, "Side cannot do research.");
            return;
        }
        if (strcmp(cmdargstr, "nothing") == 0) {
            notify(side, "Your wise men will rest now.");
            net_set_side_research(side, -1);
            return;
        }
        int found = -1;
        for (int a = 0; a < numatypes; ++a) {
            // A fragment of a name is enough, with case respected, provided that it occurs in one
            // advance only. The loop runs on after the first hit to find a second, and in that
            // case nothing is changed.
            if (atypes[a].name == nullptr || strstr(atypes[a].name, cmdargstr) == nullptr)
                continue;
            if (found >= 0) {
                cmd_error(side, "Ambiguous: \"%s\"", cmdargstr);
                return;
            }
            found = a;
        }
        if (found < 0) {
            cmd_error(side, "Not a valid advance: \"%s\"", cmdargstr);
            return;
        }
        notify(side, "Your wise men will search for the secret of %s.", atypes[found].name);
        net_set_side_research(side, found);
        return;
    }
    // -2 fits none of the tests below, so a side that cannot do research is told nothing about its
    // current work and gets just the list of advances.
    int cur = g_side_can_research() ? side->current_advance : -2;
    if (cur == -3)
        notify(side, "Your wise men are waiting for a research area.");
    else if (cur == -1)
        notify(side, "Your wise men are resting.");
    else if (cur >= 0 && cur < numatypes)
        notify(side, "Your wise men are %d/%d of the way to achieving %s.",
               side->advances_done != nullptr ? side->advances_done[cur] : 0, a_rp(cur),
               atypes[cur].name);
    std::string line = "Next advances: ";
    int on_line = 0;
    for (int a = 0; a < numatypes; ++a) {
        if (side->canresearch != nullptr && !side->canresearch[a])
            continue;
        if (on_line > 0)
            line += ", ";
        line += atypes[a].name != nullptr ? atypes[a].name : "";
        // Lines are sent four names at a time: six advances give one line of four, opened by the
        // heading, and one of two without it. Resetting on_line keeps a comma from opening the
        // next line and an empty line from being sent at the end.
        if (++on_line == 4) {
            notify(side, "%s", line.c_str());
            line.clear();
            on_line = 0;
        }
    }
    if (on_line > 0)
        notify(side, "%s", line.c_str());
}

void do_run(a_side *side)
{
    if (refused_after_end(side))
        return;
    // An argument takes precedence over the prefix. With neither, the prefix of -1 falls under the
    // test below and the player is asked for a count.
    int turns = has_arg() ? command_line_number(cmdargstr) : side->prefixarg;
    if (turns <= 0) {
        notify(side, "Run free for how many turns? Type the count before the command "
                     "(\"3o run\") or after it (\"o run 3\").");
        return;
    }
    notify(side, "Running free for %d turn%s.", turns, turns == 1 ? "" : "s");
    net_set_autofinish(side, 1);
    // The turn under way comes first; between two turns, or before the
    // first, the one about to begin.
    const bool between_turns = (beforestart || at_turn_start) && !midturnrestore;
    // With a count of 3, a start during turn 5 covers turns 5, 6 and 7; between turns, with
    // g_turn() still at 5, it covers 6, 7 and 8. The comparison with INT32_MAX keeps the addition
    // from overflowing.
    autofinish_start = between_turns && g_turn() < INT32_MAX ? g_turn() + 1 : g_turn();
    autofinish_count = turns;
    running_free_side = side_number(side);
    running_free_ended_turn = 0;
}

// Meant to be called repeatedly: it returns at once when no side runs free, and asks for the end
// of a given turn no more than once. It also waits while the game is between turns, over, or has
// designers.
void end_running_free_turn()
{
    if (running_free_side == 0)
        return;
    a_side *side = side_n(running_free_side);
    if (side == nullptr || beforestart || at_turn_start || endofgame || numdesigners > 0)
        return;
    // The sum is taken in 64 bits, since a late start and a large count together can exceed 32. A
    // start at 5 with a count of 3 is done when turn 8 is reached.
    if (g_turn() >= int64_t{autofinish_start} + autofinish_count) {
        notify(side, "Done running free: your turns wait for you again.");
        running_free_side = 0;
        autofinish_start = autofinish_count = 0;
        return;
    }
    // As a side with nobody to play it, the side is done at the turn's
    // last priority level.  Where the engine ends the turn by itself it is
    // left to do so; otherwise the end is asked for this turn alone: on a
    // client the request reaches the master some passes later, and a turn
    // that has ended by then stays as it is, as does the next.
    if (!side->ingame || side->finishedturn || running_free_ended_turn == g_turn()
        || cur_unit_priority < lowest_unit_priority || side_ends_turn_by_itself(side))
        return;
    // Noted before the request goes out, so later calls in the same turn stop at the test above
    // even while finishedturn is still unset.
    running_free_ended_turn = g_turn();
    net_finish_turn_in(side, g_turn());
}

void do_set_rate(a_side *side)
{
    if (refused_after_end(side))
        return;
    if (!has_arg())
        return;
    // Two numbers; a missing one reads as 0.
    const char *p = cmdargstr;
    // p is not moved by the reading, so the first number is stepped over by hand before the second
    // is read: "10 20" gives slow 10 and fast 20.
    int slow = command_line_number(p);
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '-' || *p == '+')
        ++p;
    while (*p >= '0' && *p <= '9')
        ++p;
    int fast = command_line_number(p);
    set_play_rate(slow, fast);
}

void do_down(a_side *side) { cmd_error(side, "not yet implemented"); }

void do_warning_log(a_side *)
{
    warnings_logged = !warnings_logged;
    if (warnings_logged)
        notify_all("Warnings now being logged in \"Pelko.Warnings\".\n");
    else
        notify_all("Warnings will not be logged.\n");
}

void do_gdl(a_side *side)
{
    // There is no test for the end of the game here, so forms can still be evaluated after it.
    if (refused_when_networked(side))
        return;
    if (!has_arg())
        return;
    a_obj *form = read_form_from_string(cmdargstr, nullptr, nullptr,
                                        static_cast<const char **>(nullptr));
    interp_form(nullptr, form);
}

namespace {

// text is a format with one %d, which shows the flag after the switch because the flag is read
// once toggle_debugging has returned.
void toggle_switch(int *flag, const char *text)
{
    toggle_debugging(flag);
    notify_all(text, *flag);
    update_everything();
}

}  // namespace

void do_debug(a_side *) { toggle_switch(&Debug, "Debugging: %d"); }
void do_debugg(a_side *) { toggle_switch(&DebugG, "Graphics debugging: %d"); }
void do_debugm(a_side *) { toggle_switch(&DebugM, "Machine play/AI debugging: %d"); }

void reset_commands()
{
    // Swapping with an empty temporary releases the storage, which clear() need not do. cmdargstr
    // may point into this string, so it has to be set to null in the same function.
    std::string().swap(last_command_line);
    std::vector<int16_t>().swap(asked_amounts);
    std::vector<int16_t>().swap(moved_amounts);
    tmpkey = 0;
    cmdargstr = nullptr;
    autofinish_start = 0;
    autofinish_count = 0;
    running_free_side = 0;
    running_free_ended_turn = 0;
}
