// The table of action types, the executor and the one table of check and do
// operations it dispatches through, the none action, the prepare helper the
// prepare operations share, and the description of an action.  Notices and
// movies live in notices.cc, action points in acp.cc.
//
// The operations of the action types take typed arguments (units, sides,
// numbers) in the order of their type's letters; each row of the table
// adapts one pair of them to the executor's single calling shape, and the
// compiler checks each pair's parameters against its type's letters.
#include "rules/actions.h"

#include <array>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/plan.h"
#include "rules/move.h"
#include "rules/rules.h"
#include "world/history.h"
#include "world/score.h"
#include "world/side.h"
#include "world/unit.h"

// The table is indexed by type code, so the entries of action.def must stand in the order of their
// codes. The extra last row ends the table; its null name and letters must not be read as a
// type's.
const a_actiondefn actiondefns[NUMACTIONTYPES + 1] = {
#define DEF_ACTION(code, name, argtypes, reaction) {code, name, argtypes, reaction},
#include "rules/action.def"
#undef DEF_ACTION
    {-1, nullptr, nullptr, REACT_NEVER},
};

a_action latest_action = {};

namespace {

// Result codes the executor itself gives.
constexpr int ACTION_OK = 36;
constexpr int ACTION_ERROR = 37;
constexpr int ACTION_DONE = 45;
// Renumbering the result codes elsewhere stops the build here, instead of letting the executor
// misread what a check returns.
static_assert(H_ACTION_OK == ACTION_OK && H_ACTION_ERROR == ACTION_ERROR
              && H_ACTION_DONE == ACTION_DONE);

// The description buffer: 255 bytes, the text cut at 254 characters.
constexpr size_t DESIG_SIZE = 255;
// Shared by successive calls of action_desig: each new description overwrites the last, so a
// caller that keeps one must copy it.
char desigbuf[DESIG_SIZE];

// ---- Adapting typed operations to the table's shape ----

constexpr const char *action_letters[] = {
#define DEF_ACTION(code, name, argtypes, reaction) argtypes,
#include "rules/action.def"
#undef DEF_ACTION
};

// Left without a general definition, so an operation can take only the parameter types specialised
// below.
template <typename T> T arg_as(const a_action_arg &arg);
template <> int arg_as<int>(const a_action_arg &arg) { return arg.n; }
template <> a_unit *arg_as<a_unit *>(const a_action_arg &arg) { return arg.unit; }
template <> a_side *arg_as<a_side *>(const a_action_arg &arg) { return arg.side; }

// The letter class a parameter type takes: 'U' units, 'S' sides, 'n' the
// numbers of every other letter.
template <typename T> constexpr char param_class();
template <> constexpr char param_class<int>() { return 'n'; }
template <> constexpr char param_class<a_unit *>() { return 'U'; }
template <> constexpr char param_class<a_side *>() { return 'S'; }

// Letters other than 'U' and 'S' fall together, so the compile-time check cannot tell one number
// from another. The order of an operation's number parameters must be kept by hand.
constexpr char letter_class(char letter)
{
    return letter == 'U' || letter == 'S' ? letter : 'n';
}

template <auto Fn> struct adapt;

// Matches only operations that return int and take the acting unit and the actee first; A holds
// whatever parameters follow.
template <typename... A, int (*Fn)(a_unit *, a_unit *, A...)>
struct adapt<Fn> {
    static int call(a_unit *unit, a_unit *actee, const a_action_arg *args)
    {
        return call_with(unit, actee, args, std::index_sequence_for<A...>{});
    }
    template <size_t... I>
    static int call_with(a_unit *unit, a_unit *actee, const a_action_arg *args,
                         std::index_sequence<I...>)
    {
        // Each parameter's type picks the member read from its slot: parameters (int, a_unit *)
        // become Fn(unit, actee, args[0].n, args[1].unit).
        return Fn(unit, actee, arg_as<A>(args[I])...);
    }
    // 1 when the parameters after the two units follow the letters.
    static constexpr bool fits(const char *letters)
    {
        constexpr std::array<char, sizeof...(A)> classes = {param_class<A>()...};
        size_t i = 0;
        // The size test comes first, so classes is never read past its end, even for an operation
        // with no extra parameters. Letters "Un" against (a_unit *, int) end with i = 2 and fit;
        // against (a_unit *) alone they fail at i = 1, and a third parameter fails the final
        // comparison, 2 against 3.
        for (; letters[i] != '\0'; ++i)
            if (i >= classes.size() || classes[i] != letter_class(letters[i]))
                return false;
        return i == classes.size();
    }
};

template <int Code, auto Check, auto Do>
constexpr a_action_ops ops_row()
{
    static_assert(adapt<Check>::fits(action_letters[Code]),
                  "a check operation's parameters differ from its type's letters");
    static_assert(adapt<Do>::fits(action_letters[Code]),
                  "a do operation's parameters differ from its type's letters");
    return {Code, &adapt<Check>::call, &adapt<Do>::call};
}

// The stem names both functions of a row and need not resemble the code, as with alter_cell for
// ACTION_ALTER_TERRAIN.
#define ACTION_ROW(code, stem) ops_row<code, check_##stem##_action, do_##stem##_action>()

}  // namespace

constexpr a_action_ops action_ops[NUMACTIONTYPES] = {
    ACTION_ROW(ACTION_NONE, none),
    ACTION_ROW(ACTION_MOVE, move),
    ACTION_ROW(ACTION_ENTER, enter),
    ACTION_ROW(ACTION_ATTACK, attack),
    ACTION_ROW(ACTION_OVERRUN, overrun),
    ACTION_ROW(ACTION_FIRE_AT, fire_at),
    ACTION_ROW(ACTION_FIRE_INTO, fire_into),
    ACTION_ROW(ACTION_CAPTURE, capture),
    ACTION_ROW(ACTION_DETONATE, detonate),
    ACTION_ROW(ACTION_PRODUCE, produce),
    ACTION_ROW(ACTION_EXTRACT, extract),
    ACTION_ROW(ACTION_TRANSFER, transfer),
    ACTION_ROW(ACTION_DEVELOP, develop),
    ACTION_ROW(ACTION_TOOLUP, toolup),
    ACTION_ROW(ACTION_CREATE_IN, create_in),
    ACTION_ROW(ACTION_CREATE_AT, create_at),
    ACTION_ROW(ACTION_BUILD, build),
    ACTION_ROW(ACTION_REPAIR, repair),
    ACTION_ROW(ACTION_DISBAND, disband),
    ACTION_ROW(ACTION_TRANSFER_PART, transfer_part),
    ACTION_ROW(ACTION_CHANGE_TYPE, change_type),
    ACTION_ROW(ACTION_CHANGE_SIDE, change_side),
    ACTION_ROW(ACTION_ALTER_TERRAIN, alter_cell),
    ACTION_ROW(ACTION_ADD_TERRAIN, add_terrain),
    ACTION_ROW(ACTION_REMOVE_TERRAIN, remove_terrain),
};

#undef ACTION_ROW

namespace {

// The executor finds a row by index alone. A row left out at the end is zero-filled, so its code 0
// differs from its index and is caught here too.
constexpr bool rows_in_code_order()
{
    for (int i = 0; i < NUMACTIONTYPES; ++i)
        if (action_ops[i].code != i)
            return false;
    return true;
}
static_assert(rows_in_code_order(), "the operations must be in the order of the codes");

// The name of a result code, "?" for a number that is none.
const char *result_name(int result)
{
    if (result < 0 || result >= NUMHEVTTYPES)
        return "?";
    return hevtdefns[result].name;
}

bool general_debugging()
{
    return Debug && dfp != nullptr;
}

int acp_or_none(const a_unit *unit)
{
    return unit->act != nullptr ? unit->act->acp : -9999;
}

// The caller must have made sure that the unit has a plan.
void record_in_plan(a_unit *unit, const a_action &action, int result)
{
    unit->plan->last_action = action;
    unit->plan->last_action_result = static_cast<int16_t>(result);
}

}  // namespace

// Slots beyond the type's letters stay cleared. A number that names no side becomes indepside, but
// a unit that is not found stays null, which the check operations must allow for.
void decode_action_args(const char *letters, const a_action *action, a_action_arg out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = a_action_arg{};
    for (int i = 0; i < 4 && letters[i] != '\0'; ++i) {
        int32_t value = action->args[i];
        switch (letters[i]) {
        case 'S':
            out[i].side = side_n(value);
            if (out[i].side == nullptr)
                out[i].side = indepside;
            break;
        case 'U':
            out[i].unit = find_unit(value);
            break;
        case 'd':
        case 'm':
        case 'n':
        case 't':
        case 'u':
        case 'x':
        case 'y':
        case 'z':
            out[i].n = value;
            break;
        // A new letter in action.def needs a case above: letter_class accepts it as a number, so
        // the compiler does not report it missing.
        default:
            case_panic("action argument type", letters[i]);
            break;
        }
    }
}

int execute_action(a_unit *unit, const a_action *action)
{
    return execute_action_using(action_ops, unit, action);
}

// The table passed in must be indexed by type code, like action_ops. Returns ACTION_ERROR for a
// unit that cannot act, the check's result when that refuses, and otherwise the result of perform.
int execute_action_using(const a_action_ops *ops, a_unit *unit, const a_action *given)
{
    assert(unit != nullptr && given != nullptr);
    // The operations may free or replace the record the action came from.
    const a_action action = *given;
    if (general_debugging())
        debug_printf("%s doing %s with %d acp left\n", unit_desig(unit), action_desig(&action),
                     acp_or_none(unit));
    // These refusals leave the plan untouched. A unit exactly at its minimum still passes: with a
    // minimum of -2, -2 points go on and -3 are refused. The cost of the action itself is not
    // tested here.
    if (unit->hp <= 0 || unit->act == nullptr || unit->act->acp < u_acp_min(unit->type))
        return ACTION_ERROR;
    // A type from a packet or a saved game is tested before any table is
    // read: it runs no check and its refusal is recorded.
    bool known = valid_action_type(action.type);
    a_action_arg args[4] = {};
    if (known)
        decode_action_args(actiondefns[action.type].argtypes, &action, args);
    // An actee of 0 means the unit acts on itself; any other id must still name a unit.
    a_unit *actee = action.actee == 0 ? unit : find_unit(action.actee);
    if (actee == nullptr)
        return ACTION_ERROR;
    // An unknown type keeps this value and leaves through the refusal branch, so ops is never
    // indexed with it.
    int result = ACTION_ERROR;
    if (known)
        result = ops[action.type].check(unit, actee, args);
    // Anything but ACTION_OK stops here, ACTION_DONE included: the none action ends with its
    // check, and 45 is recorded as its result.
    if (result != ACTION_OK) {
        if (unit->plan != nullptr)
            record_in_plan(unit, action, result);
        if (general_debugging())
            debug_printf("%s action %s can't be done, result is %s\n", unit_desig(unit),
                         action_desig(&action), result_name(result));
        return result;
    }
    // Notices and movies wait for the check, so a refused action shows none, and precede perform,
    // which may change or remove the units they depict.
    if (g_action_notices() != lispnil)
        show_action_notice(unit, &action);
    if (g_action_movies() != lispnil)
        play_action_movie(unit, &action);
    result = ops[action.type].perform(unit, actee, args);
    if (general_debugging())
        debug_printf("%s action %s result is %s, %d acp left\n", unit_desig(unit),
                     action_desig(&latest_action), result_name(result), acp_or_none(unit));
    // Perform may have taken away the plan or the action state, so both are tested again. The unit
    // itself is still read from here on, so an operation must leave its record allocated even when
    // the unit dies.
    if (unit->plan != nullptr && unit->act != nullptr)
        record_in_plan(unit, action, result);
    // Read only after perform, so that a unit which changed sides reports to its new one.
    a_side *side = unit->side;
    if (side != nullptr && (side->ui != nullptr || side->remote_ui != nullptr))
        update_action_result_display(side, unit, result, 1);
    update_side_display_all_sides(side, 1);
    if (any_post_action_scores)
        check_post_action_scores();
    return result;
}

int check_none_action(a_unit *, a_unit *)
{
    return ACTION_DONE;
}

int do_none_action(a_unit *, a_unit *)
{
    return ACTION_DONE;
}

// The flag lets prepare_action tell a null unit from an ordinary number 0.
a_prep_arg::a_prep_arg(a_unit *unit)
    : value(unit != nullptr ? unit->id : 0), missing(unit == nullptr)
{
}

// Fills the unit's nextaction and returns 1, or returns 0 and leaves it as it was; nothing is
// checked or carried out yet.
int prepare_action(a_unit *unit, a_unit *actee, int type,
                   std::initializer_list<a_prep_arg> args)
{
    assert(valid_action_type(type) && args.size() == strlen(actiondefns[type].argtypes));
    if (unit == nullptr || unit->act == nullptr || actee == nullptr)
        return 0;
    // All arguments are tested before the first write, so a refusal never leaves a half-filled
    // action.
    for (const a_prep_arg &arg : args)
        if (arg.missing)
            return 0;
    a_action &next = unit->act->nextaction;
    next.type = type;
    // Slots past the given arguments keep their old numbers, which do no harm because readers stop
    // at the end of the type's letters.
    int i = 0;
    for (const a_prep_arg &arg : args)
        next.args[i++] = arg.value;
    next.actee = actee->id;
    return 1;
}

// For a type with one number argument, the value 7 and actee 12 give "[", the type's name, then "
// 7 (#12)]". Sides appear as plain numbers, and an actee of 0 is left out.
const char *action_desig(const a_action *action)
{
    if (action == nullptr)
        return "?null action?";
    if (action->type == ACTION_NONE)
        return "[]";
    std::string text;
    char num[32];
    // Tested before the table is read, so a damaged action can still be described: type -5 gives
    // "[?-5]".
    if (!valid_action_type(action->type)) {
        snprintf(num, sizeof num, "[?%d]", action->type);
        text = num;
    } else {
        const a_actiondefn &defn = actiondefns[action->type];
        text = "[";
        text += defn.name;
        for (int i = 0; i < 4 && defn.argtypes[i] != '\0'; ++i) {
            if (defn.argtypes[i] == 'U') {
                text += " \"";
                text += unit_desig(find_unit(action->args[i]));
                text += "\"";
            } else {
                snprintf(num, sizeof num, " %d", action->args[i]);
                text += num;
            }
        }
        if (action->actee != 0) {
            snprintf(num, sizeof num, " (#%d)", action->actee);
            text += num;
        }
        text += "]";
    }
    // Leaves room for the terminator: a text of 300 characters is copied up to 254, and the zero
    // goes into the last byte, desigbuf[254].
    size_t n = text.size() < DESIG_SIZE - 1 ? text.size() : DESIG_SIZE - 1;
    memcpy(desigbuf, text.data(), n);
    desigbuf[n] = '\0';
    return desigbuf;
}

void init_actions() {}

void reset_actions()
{
    // Clears what would otherwise carry over; a pointer got earlier from the description buffer
    // then reads as an empty string.
    latest_action = a_action{};
    desigbuf[0] = '\0';
}
