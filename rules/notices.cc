// The action notices and movies: game-defined lists, searched in order, that
// choose per action type (and optionally per unit type) a text for the
// acting unit's side, or a sound to play, as the executor performs an
// action.  Texts are composed in a std::string and sent as one "%s"
// argument, so nothing from a module is ever a format.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/read.h"
#include "rules/actions.h"
#include "text/nlang.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

bool symbol_named(a_obj *obj, const char *name)
{
    return symbolp(obj) && strcmp(c_string(obj), name) == 0;
}

bool names_type(a_obj *sym, int u)
{
    return symbolp(sym) && strcmp(c_string(sym), u_type_name(u)) == 0;
}

// The unit that performs the action as a notice names it: the acting unit
// itself, else the living unit with the actee's id, else none.
a_unit *notice_actee(a_unit *unit, const a_action *action)
{
    if (action->actee == 0 || action->actee == unit->id)
        return unit;
    return find_unit(action->actee);
}

}  // namespace

namespace {

// What searches have learnt of one list of notices or movies: the cells
// whose elements are lists, in order, as far as the list has been read.  A
// search goes over these and reads the list further only past them, so an
// element that is not a list is met, and warned about, once in a run, and
// never walked again.
struct a_read_list {
    a_obj *list = nullptr;
    a_obj *last_read = nullptr;  // the last cell read, nullptr before the first
    std::vector<a_obj *> entry_cells;
};

// The lists searched so far: a module has two, a test may set many; the
// oldest is forgotten past the few kept.
constexpr size_t kept_read_lists = 8;
std::vector<a_read_list> read_lists;
int64_t notice_cells_read = 0;

a_read_list &read_list_for(a_obj *list)
{
    for (a_read_list &known : read_lists)
        if (known.list == list)
            return known;
    if (read_lists.size() >= kept_read_lists)
        read_lists.erase(read_lists.begin());
    read_lists.push_back({list, nullptr, {}});
    return read_lists.back();
}

// Reads the list one cell further; false at its end.  Elements that are not
// lists are passed over here, and only here.
bool read_one_more(a_read_list &known, bool warn_non_list)
{
    a_obj *next = known.last_read == nullptr ? known.list : cdr(known.last_read);
    if (!consp(next))
        return false;
    known.last_read = next;
    ++notice_cells_read;
    if (listp(car(next)))
        known.entry_cells.push_back(next);
    else if (warn_non_list)
        run_warning("Non-list in action-notices");
    return true;
}

}  // namespace

a_obj *first_matching_entry(a_obj *list, const char *keyword, bool warn_non_list,
                            const std::function<bool(a_obj *head)> &types_match)
{
    if (!consp(list))
        return nullptr;
    a_read_list &known = read_list_for(list);
    for (size_t i = 0;; ++i) {
        while (i >= known.entry_cells.size())
            if (!read_one_more(known, warn_non_list))
                return nullptr;
        ++notice_cells_read;
        a_obj *entry = car(known.entry_cells[i]);
        if (!listp(entry))
            continue;
        a_obj *head = car(entry);
        if (symbolp(head) ? symbol_named(head, keyword)
                          : consp(head) && symbol_named(car(head), keyword) && types_match(head))
            return entry;
    }
}

int64_t action_notice_cells_read()
{
    return notice_cells_read;
}

void reset_notices()
{
    read_lists.clear();
    notice_cells_read = 0;
}

int action_notice_types_match(a_obj *item, a_unit *unit)
{
    if (unit == nullptr || item == nullptr || !symbolp(item))
        return 0;
    int u = unit->type;
    if (names_type(item, u) || keyword_code(c_string(item)) == K_U_STAR)
        return 1;
    if (!boundp(item))
        return 0;
    a_obj *value = symbol_value(item);
    if (symbolp(value))
        return names_type(value, u);
    if (numberp(value))
        return value->v.num == u;
    if (utypep(value))
        return value->v.typeindex == u;
    return 0;
}

std::string format_action_notice(a_obj *list, a_side *side, a_unit *unit, a_unit *actee)
{
    std::string text;
    for (a_obj *rest = list; consp(rest); rest = cdr(rest)) {
        a_obj *item = car(rest);
        if (stringp(item)) {
            text += c_string(item);
        } else if (symbol_named(item, "unit")) {
            text += unit_handle(side, unit);
        } else if (symbol_named(item, "actee")) {
            if (actee != nullptr)
                text += unit_handle(side, actee);
        } else if (symbolp(item)) {
            text += " ??";
            text += c_string(item);
            text += "?? ";
        } else if (numberp(item)) {
            text += std::to_string(item->v.num);
        } else {
            text += " ????? ";
        }
    }
    return text;
}

void show_action_notice(a_unit *unit, const a_action *action)
{
    if (!valid_action_type(action->type))
        return;
    const char *keyword = actiondefns[action->type].name;
    a_unit *actee = notice_actee(unit, action);
    a_obj *entry = first_matching_entry(g_action_notices(), keyword, true, [&](a_obj *head) {
        return action_notice_types_match(cadr(head), unit) && actee != nullptr
               && action_notice_types_match(caddr(head), actee);
    });
    if (entry == nullptr)
        return;
    a_obj *notice = cadr(entry);
    a_side *side = unit->side;
    if (stringp(notice))
        notify(side, "%s", c_string(notice));
    else if (listp(notice))
        notify(side, "%s", format_action_notice(notice, side, unit, actee).c_str());
}

void play_action_movie(a_unit *unit, const a_action *action)
{
    if (!valid_action_type(action->type))
        return;
    const char *keyword = actiondefns[action->type].name;
    a_obj *entry = first_matching_entry(g_action_movies(), keyword, false, [&](a_obj *head) {
        return cdr(head) == lispnil || action_notice_types_match(cadr(head), unit);
    });
    if (entry == nullptr)
        return;
    a_obj *movie = cadr(entry);
    a_side *side = unit->side;
    if (stringp(movie)) {
        notify(side, "%s", c_string(movie));
    } else if (consp(movie) && symbol_named(car(movie), "sound") && stringp(cadr(movie))) {
        schedule_movie(side, "sound", c_string(cadr(movie)));
        // Only the side's own bit; bit 0 without a side.
        play_movies(side_bit(side != nullptr ? side_number(side) : 0));
    }
}
