// Namers and names.  A namer is a pointer object of the definition
// language holding its symbol and its method form; list methods hand out
// the names they hold, a grammar builds a new name each time.  Units are
// named by their side's or their type's namer and numbered per side and
// type; sides take their names from the side library, the side namer or a
// letter, and their colours from the colour library.
#include "setup/mknames.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/generic.h"
#include "core/limits.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "text/nlang.h"
#include "world/side.h"
#include "world/unit.h"

a_obj *namerlist = nullptr;
a_obj *lastnamer = nullptr;

namespace {

// The depth limit of the grammar run last started; one value for all.
int grammar_depth_limit = 5;

// Totals of the weights of the side library and the colour library, summed
// on first use.
int side_library_total = 0;
int color_library_total = 0;

// Namers whose run has not ended; a namer reached again meanwhile is not
// run.  Only asked about, never walked.
std::unordered_set<a_obj *> namers_running;

// The budget of one name's expansion, grammars run from inside others
// sharing it: the levels in progress, the steps taken, and whether the
// budget ran out (it is then reported once, and nothing expands further).
int grammar_runs = 0;
int grammar_nesting = 0;
int grammar_steps = 0;
bool grammar_budget_spent = false;

const char *const no_more_names = "?no more names?";

bool is_namer(a_obj *obj) { return obj != nullptr && pointerp(obj); }

bool nonempty_list(a_obj *obj) { return obj != nullptr && consp(obj); }

// The list after its first n elements, nil where it ends early; a form
// from a module may be cut short or end in a dotted tail.
a_obj *tail_after(a_obj *list, int n)
{
    for (; n > 0 && consp(list); --n)
        list = cdr(list);
    return n == 0 && consp(list) ? list : lispnil;
}

// The element at position n (from 0), or nil.
a_obj *element(a_obj *list, int n) { return car(tail_after(list, n)); }

// The namer a name's symbol is bound to, when the symbol exists and is
// bound to a namer that may run now; null otherwise.
a_obj *runnable_namer_named(const char *name)
{
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    a_symbol *entry = lookup_symbol(name);
    if (entry == nullptr || !boundp(entry->symbol))
        return nullptr;
    a_obj *value = symbol_value(entry->symbol);
    if (!is_namer(value) || namers_running.count(value) != 0)
        return nullptr;
    return value;
}

// Marks a namer as running for as long as it lives.
class namer_running {
  public:
    explicit namer_running(a_obj *namer) : namer_(namer) { namers_running.insert(namer_); }
    ~namer_running() { namers_running.erase(namer_); }
    namer_running(const namer_running &) = delete;
    namer_running &operator=(const namer_running &) = delete;

  private:
    a_obj *namer_;
};

// The name when the list is used up.
const char *default_namer_name()
{
    a_obj *fallback = runnable_namer_named(g_default_namer());
    return fallback != nullptr ? run_namer(fallback) : no_more_names;
}

bool is_lower(char ch) { return ch >= 'a' && ch <= 'z'; }

char upper(char ch) { return is_lower(ch) ? static_cast<char>(ch - 'a' + 'A') : ch; }

// The text of a symbol or a string; nothing for anything else.
const char *text_of(a_obj *obj)
{
    if (stringp(obj))
        return obj->v.str;
    if (symbolp(obj))
        return c_string(obj);
    return nullptr;
}

// ---- Grammars ----

using a_rule_index = std::unordered_map<a_obj *, a_obj *>;

// Each grammar's rules by their symbols, made on the grammar's first run:
// a grammar is never changed by naming, so one index serves every name it
// makes.  Only asked about, never walked.
std::unordered_map<a_obj *, a_rule_index> grammar_indexes;

// One grammar run: its rules (indexed by their symbols) and the name it
// builds, which no other run touches.
struct a_grammar_run {
    a_obj *method;
    a_obj *rules;
    const a_rule_index *rule_of_symbol;
    std::string text;

    void append(const char *more)
    {
        if (more == nullptr)
            return;
        size_t room = grammar_name_size - 1 - text.size();
        text.append(more, strnlen(more, room));
    }
};

void expand_grammar_form(a_obj *form, int depth, a_grammar_run &run);

// Counts one level of expansion against the budget; false when it is
// spent.  A level entered must be left.
bool enter_grammar_level(const a_grammar_run &run)
{
    if (grammar_budget_spent)
        return false;
    if (grammar_nesting >= max_grammar_nesting || grammar_steps >= max_grammar_steps) {
        grammar_budget_spent = true;
        char printed[BUFSIZE + 1];
        sprintlisp(printed, run.method, BUFSIZE);
        run_warning("Grammar `%s' nests too deep or runs too long, name cut short", printed);
        return false;
    }
    ++grammar_nesting;
    ++grammar_steps;
    return true;
}

void leave_grammar_level() { --grammar_nesting; }

// The rule for a symbol or text: the first whose first element equals it.
a_obj *grammar_rule_for(a_obj *key, const a_grammar_run &run)
{
    if (symbolp(key)) {
        auto it = run.rule_of_symbol->find(key);
        return it != run.rule_of_symbol->end() ? it->second : nullptr;
    }
    for (a_obj *rest = run.rules; consp(rest); rest = cdr(rest)) {
        a_obj *rule = car(rest);
        if (consp(rule) && equal(car(rule), key))
            return rule;
    }
    return nullptr;
}

void expand_grammar_symbol(a_obj *symbol, int depth, a_grammar_run &run)
{
    if (!enter_grammar_level(run))
        return;
    if (a_obj *rule = grammar_rule_for(symbol, run)) {
        expand_grammar_form(element(rule, 1), depth, run);
    } else {
        a_obj *namer = nullptr;
        if (symbolp(symbol))
            namer = runnable_namer_named(c_string(symbol));
        run.append(namer != nullptr ? run_namer(namer) : text_of(symbol));
    }
    leave_grammar_level();
}

void grammar_warning(const char *format, a_obj *form)
{
    char printed[BUFSIZE + 1];
    sprintlisp(printed, form, BUFSIZE);
    run_warning(format, printed);
}

// (capitalize FORM)
void expand_capitalize(a_obj *form, int depth, a_grammar_run &run)
{
    if (!consp(tail_after(form, 1))) {
        run_warning("`capitalize' form missing argument");
        return;
    }
    size_t start = run.text.size();
    expand_grammar_form(element(form, 1), depth + 1, run);
    if (run.text.size() > start)
        run.text[start] = upper(run.text[start]);
}

// (or [WEIGHT] FORM ...)
void expand_or(a_obj *form, int depth, a_grammar_run &run)
{
    int total = 0;
    a_obj *choice = choose_from_weighted_list(tail_after(form, 1), &total, 1);
    expand_grammar_form(choice, depth + 1, run);
}

// Whether the text added since start holds one of the rejected texts.
bool holds_rejected_text(const a_grammar_run &run, size_t start, a_obj *rejects)
{
    const char *added = run.text.c_str() + start;
    for (a_obj *rest = rejects; consp(rest); rest = cdr(rest)) {
        const char *text = text_of(car(rest));
        if (text != nullptr && text[0] != '\0' && strstr(added, text) != nullptr)
            return true;
    }
    return false;
}

// (reject FORM TEXT ...)
void expand_reject(a_obj *form, int depth, a_grammar_run &run)
{
    if (!consp(tail_after(form, 1))) {
        run_warning("`reject' form missing argument");
        return;
    }
    for (int tries = 0;; ++tries) {
        size_t start = run.text.size();
        expand_grammar_form(element(form, 1), depth + 1, run);
        if (!holds_rejected_text(run, start, tail_after(form, 2)))
            return;
        if (tries == max_reject_tries - 1) {
            char printed[BUFSIZE + 1];
            sprintlisp(printed, form, BUFSIZE);
            run_warning("Grammar rule `%s' still got rejects after %d tries, accepting last try",
                        printed, tries);
            return;
        }
        run.text.resize(start);
    }
}

void expand_grammar_list(a_obj *form, int depth, a_grammar_run &run)
{
    a_obj *head = car(form);
    if (symbolp(head)) {
        switch (keyword_code(c_string(head))) {
        case K_CAPITALIZE:
            expand_capitalize(form, depth, run);
            return;
        case K_OR:
            expand_or(form, depth, run);
            return;
        case K_REJECT:
            expand_reject(form, depth, run);
            return;
        default:
            break;
        }
    } else if (!stringp(head)) {
        grammar_warning("Grammar rule `%s' does not begin with a symbol or string", form);
        return;
    }
    for (a_obj *rest = form; consp(rest); rest = cdr(rest))
        expand_grammar_form(car(rest), depth + 1, run);
}

void expand_grammar_form(a_obj *form, int depth, a_grammar_run &run)
{
    if (depth >= grammar_depth_limit || !enter_grammar_level(run))
        return;
    if (form == lispnil) {
        // Nothing.
    } else if (stringp(form)) {
        run.append(form->v.str);
    } else if (symbolp(form)) {
        expand_grammar_symbol(form, depth, run);
    } else if (consp(form)) {
        expand_grammar_list(form, depth, run);
    } else {
        grammar_warning("`%s' is not a valid grammar rule", form);
    }
    leave_grammar_level();
}

// (grammar ROOT DEPTH RULE ...): a new name.
const char *run_grammar_namer(a_obj *method)
{
    if (grammar_runs == 0) {
        grammar_nesting = grammar_steps = 0;
        grammar_budget_spent = false;
    }
    ++grammar_runs;
    a_grammar_run run;
    run.method = method;
    run.rules = tail_after(method, 3);
    auto [entry, made] = grammar_indexes.try_emplace(method);
    if (made) {
        for (a_obj *rest = run.rules; consp(rest); rest = cdr(rest)) {
            a_obj *rule = car(rest);
            if (consp(rule) && symbolp(car(rule)))
                entry->second.emplace(car(rule), rule);
        }
    }
    run.rule_of_symbol = &entry->second;
    a_obj *depth = element(method, 2);
    grammar_depth_limit = numberp(depth) ? c_number(depth) : 5;
    expand_grammar_symbol(element(method, 1), 0, run);
    --grammar_runs;
    if (!run.text.empty())
        run.text[0] = upper(run.text[0]);
    return copy_game_text(run.text.c_str());
}

// ---- Lists ----

// Unlinks the k-th name (from 1) of the method's list and answers its text.
const char *take_name(a_obj *method, int k)
{
    a_obj *before = method;
    for (int i = 1; i < k; ++i)
        before = cdr(before);
    a_obj *name = cadr(before);
    set_cdr(before, cddr(before));
    return c_string(name);
}

// ---- Sides ----

// Every string value of a property list is free for the side.
bool side_names_free(a_side *side, a_obj *props)
{
    for (a_obj *rest = props; consp(rest); rest = cdr(rest)) {
        a_obj *pair = car(rest);
        if (stringp(element(pair, 1)) && name_in_use(side, c_string(element(pair, 1))))
            return false;
    }
    return true;
}

bool has_string_value(a_obj *props)
{
    for (a_obj *rest = props; consp(rest); rest = cdr(rest)) {
        a_obj *pair = car(rest);
        if (stringp(element(pair, 1)))
            return true;
    }
    return false;
}

int side_name_tries() { return numsides * side_name_tries_per_side; }

// An entry of the side library whose names no other side uses, or nil.
a_obj *pick_from_side_library(a_side *side)
{
    a_obj *library = g_side_lib();
    if (!nonempty_list(library) || side == indepside)
        return lispnil;
    for (int i = 0; i < side_name_tries(); ++i) {
        a_obj *entry = choose_from_weighted_list(library, &side_library_total, 0);
        if (side_names_free(side, entry))
            return entry;
    }
    return lispnil;
}

// A side's text as made: cut to fit side_name_size with its terminator.
std::string side_text(std::string text)
{
    if (text.size() > static_cast<size_t>(side_name_size - 1))
        text.resize(side_name_size - 1);
    return text;
}

// The name pair and the noun pair made from a name, in front of the list.
a_obj *with_name_and_noun(a_obj *props, const std::string &name)
{
    push_binding(&props, intern_symbol(keyword_name(K_NOUN)),
                 new_string(copy_game_text(side_text(name + "ian").c_str())));
    push_binding(&props, intern_symbol(keyword_name(K_NAME)),
                 new_string(copy_game_text(name.c_str())));
    return props;
}

// Names from the side namer, or from the side's letter when there is no
// side namer.
a_obj *with_side_namer_names(a_side *side, a_obj *props)
{
    a_module *module = add_game_module("ng-sides", mainmodule);
    if (!module->loaded)
        load_game_module(module, 0);
    a_obj *namer = runnable_namer_named(g_side_namer());
    if (namer == nullptr)
        return with_name_and_noun(props, std::string(1, static_cast<char>(64 + side_number(side))));
    for (int i = 0; i < side_name_tries(); ++i) {
        std::string name = side_text(run_namer(namer));
        if (!name_in_use(side, name.c_str()))
            return with_name_and_noun(props, name);
    }
    return props;
}

bool needs_color(a_side *side)
{
    return side->color == nullptr || side->color[0] == '\0'
           || strcmp(side->color, "black,black,white") == 0;
}

void pick_side_color(a_side *side)
{
    a_obj *library = g_side_color_lib();
    if (!nonempty_list(library) || !needs_color(side))
        return;
    for (int i = 0; i < side_name_tries(); ++i) {
        a_obj *choice = choose_from_weighted_list(library, &color_library_total, 0);
        if (consp(choice))
            choice = car(choice);
        if (stringp(choice) && !name_in_use(side, c_string(choice))) {
            side->color = c_string(choice);
            return;
        }
    }
}

}  // namespace

// ---- Namers ----

void init_namers()
{
    namerlist = lastnamer = lispnil;
    side_library_total = color_library_total = 0;
    grammar_indexes.clear();
}

a_obj *make_namer(a_obj *symbol, a_obj *method)
{
    a_obj *namer = new_pointer(symbol, reinterpret_cast<char *>(method));
    a_obj *cell = cons(namer, lispnil);
    if (namerlist == nullptr || !consp(namerlist)) {
        namerlist = cell;
    } else {
        if (lastnamer == nullptr || !consp(lastnamer) || consp(cdr(lastnamer)))
            for (lastnamer = namerlist; consp(cdr(lastnamer)); lastnamer = cdr(lastnamer)) {
            }
        set_cdr(lastnamer, cell);
    }
    lastnamer = cell;
    return namer;
}

const char *run_namer(a_obj *namer)
{
    if (!is_namer(namer))
        return "?format?";
    if (namers_running.count(namer) != 0)
        return no_more_names;
    namer_running running(namer);
    a_obj *method = reinterpret_cast<a_obj *>(pointer_data(namer));
    if (method == nullptr || !listp(method))
        return "?format?";
    if (!symbolp(car(method)))
        return "?type?";
    switch (keyword_code(c_string(car(method)))) {
    case K_GRAMMAR:
        return run_grammar_namer(method);
    case K_IN_ORDER:
        if (!consp(tail_after(method, 1)))
            return default_namer_name();
        return take_name(method, 1);
    case K_RANDOM:
    case K_JUNKY: {
        int n = length(tail_after(method, 1));
        if (n == 0)
            return default_namer_name();
        int k = xrandom(n - 1) + 1;
        return take_name(method, k);
    }
    default:
        return "?method?";
    }
}

// ---- Units ----

const char *unit_namer(a_unit *unit)
{
    if (unit == nullptr)
        return nullptr;
    a_side *side = unit->side;
    if (side != nullptr && side->unit_namers != nullptr && side->unit_namers[unit->type] != nullptr)
        return side->unit_namers[unit->type];
    return u_namer(unit->type);
}

const char *propose_unit_name(a_unit *unit)
{
    const char *method = unit_namer(unit);
    if (method == nullptr || method[0] == '\0')
        return nullptr;
    a_symbol *entry = lookup_symbol(method);
    if (entry != nullptr && boundp(entry->symbol) && is_namer(symbol_value(entry->symbol)))
        return run_namer(symbol_value(entry->symbol));
    if (strcmp(method, keyword_name(K_JUNKY)) == 0) {
        char name[BUFSIZE + 1];
        const char *sidename = side_name(unit->side);
        const char *type = utype_name_n(unit->type, 3);
        if (strlen(sidename) >= 2)
            snprintf(name, sizeof name, "%c%c-%s-%02d", upper(sidename[0]), upper(sidename[1]),
                     type, unit->number);
        else
            snprintf(name, sizeof name, "%s-%d", type, unit->id);
        return copy_game_text(name);
    }
    init_warning("No naming method `%s', ignoring", method);
    return nullptr;
}

void make_up_unit_name(a_unit *unit)
{
    if (unit == nullptr || unit->name != nullptr)
        return;
    copy_unit_name(unit, propose_unit_name(unit));
}

void assign_unit_number(a_unit *unit)
{
    a_side *side = unit->side;
    if (side == nullptr || side == indepside || !u_assign_number(unit->type)
        || side->next_numbers == nullptr) {
        set_unit_number(unit, 0);
        return;
    }
    if (unit->number != 0)
        return;
    // The counter stays at the highest number once it gets there.
    int16_t &next = side->next_numbers[unit->type];
    set_unit_number(unit, next);
    next = saturated<int16_t>(next + 1);
}

int name_units_randomly(int, int)
{
    sort_units(1);
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (side->unithead == nullptr)
            continue;
        for (a_unit *unit = side->unithead->next; unit != side->unithead; unit = unit->next) {
            assign_unit_number(unit);
            make_up_unit_name(unit);
        }
    }
    return 1;
}

// ---- Sides ----

void make_up_side_name(a_side *side)
{
    if (side == nullptr)
        return;
    a_obj *props = pick_from_side_library(side);
    if (!has_string_value(props) && side != indepside)
        props = with_side_namer_names(side, props);
    fill_in_side(side, props, 0);
    pick_side_color(side);
}

int name_in_use(a_side *side, const char *name)
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    for (a_side *side2 = sidelist; side2 != nullptr; side2 = side2->next) {
        if (side2 == side)
            continue;
        for (const char *text : {side2->name, side2->noun, side2->plural_noun, side2->adjective,
                                 side2->color})
            if (text != nullptr && strcmp(text, name) == 0)
                return 1;
    }
    return 0;
}

void reset_namers()
{
    namerlist = lastnamer = nullptr;
    grammar_depth_limit = 5;
    side_library_total = color_library_total = 0;
    namers_running.clear();
    grammar_indexes.clear();
    grammar_runs = grammar_nesting = grammar_steps = 0;
    grammar_budget_spent = false;
}
