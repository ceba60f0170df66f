// Keywords, reader diagnostics, the shared lookups and value-list readers,
// the top-level form interpreter and the reading of variants.  The keywords,
// the top-level forms and the standard variants are rows of keyword.def,
// form.def and standard_variant.def; this file only turns the rows into
// tables and walks them, so a new entry of any of them is one row there.
#include "gdl/read.h"

#include <array>
#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "core/frontend.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/rows.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read_types.h"
#include "net/net.h"
#include "plans/plan.h"
#include "plans/task.h"
#include "rules/actions.h"
#include "ui/ui.h"
#include "world/side.h"
#include "world/unit.h"

// The keywords by code, one per row of keyword.def.
const a_key keywordtable[NUMKEYWORDS + 1] = {
#define DEF_KEYWORD(code, text) {text, code},
#include "gdl/keyword.def"
#undef DEF_KEYWORD
    {nullptr, -1},
};

// Longest report text, without the terminator.
static constexpr size_t REPORT_MAX = 255;

// Null until reader_error_buffer first allocates it, and null again after reset_read, so code here
// reaches it through that function rather than directly.
char *readerrbuf = nullptr;

// An alias, not a copy: assigning curmodule in interp_form changes reader_state.module itself.
a_module *&curmodule = reader_state.module;
// These four hold null at process start and after reset_read; init_predefined_symbols makes them
// empty Lisp lists.
a_obj *side_defaults = nullptr;
a_obj *unit_specs = nullptr;
a_obj *last_unit_spec = nullptr;
a_obj *default_unit_spec = nullptr;

// Keywords
// --------

int keyword_code(const char *name)
{
    // A text that is no keyword gives -1, which form_row turns into a null row and the property
    // switch in interp_game_module sends to its default case.
    return find_row<keywordtable>(name, -1);
}

const char *keyword_name(int code)
{
    // The code -1 of the ending row is out of range as well and gets the empty string. The result
    // is never null for a bad code, so it can be compared or interned without a test.
    if (code < 0 || code >= NUMKEYWORDS)
        return "";
    return keywordtable[code].name;
}

void define_number_constant(int code, int value)
{
    a_obj *sym = intern_symbol(keyword_name(code));
    setq(sym, new_number(value));
    flag_as_constant(sym);
}

void define_self_constant(int code)
{
    // Bound to itself, the symbol evaluates to itself, so a form can use it as a plain marker
    // without quoting it and it survives eval.
    a_obj *sym = intern_symbol(keyword_name(code));
    setq(sym, sym);
    flag_as_constant(sym);
}

void init_predefined_symbols()
{
    define_number_constant(K_FALSE, 0);
    define_number_constant(K_TRUE, 1);
    // The four non-type constants share the value -1 that the type lookups below return for no
    // match, which lies outside the range of type indexes.
    define_number_constant(K_NON_UNIT, -1);
    define_number_constant(K_NON_MATERIAL, -1);
    define_number_constant(K_NON_TERRAIN, -1);
    define_number_constant(K_NON_ADVANCE, -1);
    define_number_constant(K_CELL, 0);
    define_number_constant(K_BORDER, 1);
    define_number_constant(K_CONNECTION, 2);
    define_number_constant(K_COATING, 3);
    define_number_constant(K_RIVER_X, 10);
    define_number_constant(K_VALLEY_X, 11);
    define_number_constant(K_ROAD_X, 12);
    define_number_constant(K_OVER_NOTHING, 0);
    define_number_constant(K_OVER_OWN, 1);
    define_number_constant(K_OVER_BORDER, 2);
    define_number_constant(K_OVER_ALL, 3);
    define_number_constant(K_WIN, 1);
    define_number_constant(K_LOSE, -1);
    define_number_constant(K_DRAW, 0);
    define_self_constant(K_AND);
    define_self_constant(K_OR);
    define_self_constant(K_NOT);
    define_self_constant(K_RESET);
    define_self_constant(K_USUAL);
    // The type lists stay unbound until first evaluated.
    intern_symbol(keyword_name(K_U_STAR));
    intern_symbol(keyword_name(K_M_STAR));
    intern_symbol(keyword_name(K_T_STAR));
    intern_symbol(keyword_name(K_A_STAR));
    side_defaults = lispnil;
    unit_specs = lispnil;
    last_unit_spec = lispnil;
    default_unit_spec = lispnil;
    reader_error_buffer();
}

// Diagnostics
// -----------

char *reader_error_buffer()
{
    // Allocating on demand lets a warning be printed before init_predefined_symbols has run or
    // after reset_read has freed the buffer.
    if (readerrbuf == nullptr)
        readerrbuf = static_cast<char *>(xmalloc(READERRBUF_SIZE));
    return readerrbuf;
}

char *print_into_readerrbuf(a_obj *obj)
{
    // There is one buffer for all callers, so the returned text lasts only until the next call.
    // Two calls within one read_warning would print the same text twice; copy the first result if
    // both are needed.
    char *buf = reader_error_buffer();
    sprintlisp(buf, obj, READERRBUF_SIZE - 1);
    return buf;
}

void read_location_prefix(a_module *module, char *buf, size_t cap)
{
    assert(buf != nullptr && cap > 0);
    // Emptied before the null test, so that a caller without a module can still print the prefix,
    // as useless_form_warning does.
    buf[0] = '\0';
    if (module == nullptr)
        return;
    // A module made from a file has no name until its game-module form is read; until then its
    // file name identifies it in messages.
    const char *name = module->name != nullptr ? module->name : "";
    if (name[0] == '\0' && module->filename != nullptr)
        name = module->filename;
    if (module->start_line == module->end_line)
        snprintf(buf, cap, "%s:%d: ", name, module->start_line);
    else
        snprintf(buf, cap, "%s:%d-%d: ", name, module->start_line,
                 module->end_line);
}

void read_warning(const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    vreport_diagnostic(DIAG_READ_WARNING, fmt, args);
    va_end(args);
}

void syntax_error(a_obj *form, const char *what)
{
    read_warning("syntax error in `%s' - %s", print_into_readerrbuf(form), what);
}

void type_error(a_obj *value, const char *what)
{
    read_warning("type error in `%s' - %s", print_into_readerrbuf(value), what);
}

void unknown_property_warning(const char *formkind, const char *name,
                              const char *property)
{
    read_warning("The %s form %s has no property named %s", formkind,
                 name != nullptr ? name : "", property);
}

// Lookups in the static tables
// ----------------------------

int lookup_action_type(const char *name)
{
    return find_row<actiondefns>(name, -1);
}

int lookup_goal_type(const char *name)
{
    // An unknown goal name gives 0, as does an unknown plan name below, while the action and task
    // lookups give -1. A test for a negative result therefore works only for the latter two.
    return find_row<goaldefns>(name, 0);
}

int lookup_plan_type(const char *name)
{
    return find_row<plantypenames>(name, 0);
}

int lookup_task_type(const char *name)
{
    return find_row<taskdefns>(name, -1);
}

// Type lookups by name
// --------------------

static bool same_text(const char *a, const char *b)
{
    // Type names may be unset, so null matches nothing, not even another null.
    return a != nullptr && b != nullptr && strcmp(a, b) == 0;
}

// The unit type a symbol is bound to, else -1.
static int bound_utype(a_obj *sym)
{
    // The order matters: the value is fetched only once the object is known to be a bound symbol,
    // and the index is read only from a unit type object.
    if (sym == nullptr || !symbolp(sym) || !boundp(sym))
        return -1;
    a_obj *value = symbol_value(sym);
    if (!utypep(value))
        return -1;
    int u = value->v.typeindex;
    return (u >= 0 && u < numutypes) ? u : -1;
}

// The first unit type whose name is the text, else -1.
static int utype_by_own_name(const char *name)
{
    for (int u = 0; u < numutypes; ++u)
        if (same_text(utypes[u].name, name))
            return u;
    return -1;
}

// The first unit type whose short name, else the first whose long name, is
// the text; else -1.
static int utype_by_short_or_long_name(const char *name)
{
    // Two full passes, so that a short name wins over a long one whatever the order of the types:
    // if type 0 has the long name "tank" and type 3 the short name "tank", the result is 3.
    for (int u = 0; u < numutypes; ++u)
        if (same_text(utypes[u].short_name, name))
            return u;
    for (int u = 0; u < numutypes; ++u)
        if (same_text(utypes[u].long_name, name))
            return u;
    return -1;
}

int utype_from_name(const char *name)
{
    if (name == nullptr || name[0] == '\0')
        return -1;
    // A type's own name comes before the symbol's binding here. If type 2 is named "tank" while
    // the symbol tank is bound to type 5, this gives 2, whereas utype_from_symbol gives 5.
    int u = utype_by_own_name(name);
    if (u >= 0)
        return u;
    a_symbol *entry = lookup_symbol(name);
    if (entry != nullptr) {
        u = bound_utype(entry->symbol);
        if (u >= 0)
            return u;
    }
    return utype_by_short_or_long_name(name);
}

int utype_from_symbol(a_obj *sym)
{
    if (sym == nullptr || !symbolp(sym))
        return -1;
    // The binding comes first, so a game that rebinds a symbol to another type gets that type; the
    // names are tried only when the symbol is bound to no valid unit type.
    int u = bound_utype(sym);
    if (u < 0)
        u = utype_by_own_name(c_string(sym));
    if (u < 0)
        u = utype_by_short_or_long_name(c_string(sym));
    return u;
}

int mtype_from_name(const char *name)
{
    if (name == nullptr)
        return -1;
    // Materials are matched by name and then by the symbol's binding; unlike unit types, they are
    // not looked up by short or long names.
    for (int m = 0; m < nummtypes; ++m)
        if (same_text(mtypes[m].name, name))
            return m;
    a_symbol *entry = lookup_symbol(name);
    if (entry != nullptr && boundp(entry->symbol)) {
        a_obj *value = symbol_value(entry->symbol);
        if (mtypep(value) && value->v.typeindex >= 0
            && value->v.typeindex < nummtypes)
            return value->v.typeindex;
    }
    return -1;
}

// Value lists indexed by type
// ---------------------------

void interp_utype_flag_list(int16_t *flags, a_obj *form)
{
    // The form may evaluate to one type, a list of types, or a list with one number for each type.
    // Naming types only sets flags to 1 and leaves the others as they were, so the caller must
    // clear the array first if it wants the unnamed types off.
    if (flags == nullptr)
        return;
    a_obj *value = eval(form);
    // A single type becomes a list of one, so that the code below has just lists to deal with.
    if (!listp(value))
        value = cons(value, lispnil);
    // The length must match exactly, which also keeps u inside the array. With three types, (1 0
    // 1) sets the flags to 1, 0 and 1; (1 0) falls through to the loop below, which finds no types
    // in it and changes nothing.
    if (numberp(car(value)) && length(value) == numutypes) {
        int u = 0;
        for (a_obj *rest = value; rest != lispnil; rest = cdr(rest))
            flags[u++] = checked_short(c_number(car(rest)));
        return;
    }
    for (a_obj *rest = value; rest != lispnil; rest = cdr(rest)) {
        a_obj *elt = car(rest);
        if (utypep(elt) && elt->v.typeindex >= 0
            && elt->v.typeindex < numutypes)
            flags[elt->v.typeindex] = 1;
    }
}

int16_t checked_short(int n)
{
    // The warning does not stop the caller: a value is returned in either case, and the reading of
    // the list goes on.
    if (n < INT16_MIN || n > INT16_MAX)
        read_warning("list value %d not between %d and %d", n, INT16_MIN, INT16_MAX);
    return saturated<int16_t>(n);
}

namespace {

// Every variant table read since the reset; the modules point at them
// until the reset gives them back.
// Never destroyed, so that the tables stay reachable to the end of the
// process.
std::vector<a_variant *> &variant_tables = *new std::vector<a_variant *>;

// The element type of the array picks the overload: 16-bit entries pass through the range check,
// 32-bit ones are stored as they are.
void store_number(int16_t &entry, int n) { entry = checked_short(n); }
void store_number(int32_t &entry, int n) { entry = n; }

// What sets one member of the family of value-list readers apart.
struct value_list_kind {
    // A reference, and the count is read through a pointer at each use, so types defined after
    // this table was set up are counted too.
    const a_typekind &kind;
    const char *error_text;
};

const value_list_kind utype_list = {typekinds[UNIT_KIND], "not a unit type"};
const value_list_kind mtype_list = {typekinds[MATERIAL_KIND], "not a material type"};
const value_list_kind atype_list = {typekinds[ADVANCE_KIND], "not an advance"};

// The index of a type object of the kind, or -1.
int type_index_of(const value_list_kind &list, a_obj *obj)
{
    if (!list.kind.is_type(obj))
        return -1;
    int i = obj->v.typeindex;
    return (i >= 0 && i < *list.kind.count) ? i : -1;
}

// Reads a list of values into an array of T by the kind's types.
template <typename T>
void interp_type_value_list(const value_list_kind &kind, T *values,
                            a_obj *list)
{
    if (values == nullptr)
        return;
    int numtypes = *kind.kind.count;
    // The index the next bare number goes to. It follows the last type assigned, so numbers and
    // pairs can be mixed: with five types, (7 (t3 9) 4), where t3 is type 3, stores 7 at index 0,
    // 9 at index 3 and 4 at index 4. Entries not mentioned keep their old values.
    int counter = 0;
    for (a_obj *rest = list; consp(rest); rest = cdr(rest)) {
        a_obj *elt = car(rest);
        if (numberp(elt)) {
            if (counter < numtypes) {
                store_number(values[counter++], elt->v.num);
            } else {
                init_warning("too many numbers in list");
            }
        } else if (consp(elt)) {
            // Both halves of a pair are evaluated, so either may be a symbol bound to a type, a
            // number or a list. Bare elements of the outer list are not evaluated.
            a_obj *types = eval(car(elt));
            a_obj *value = eval(cadr(elt));
            int t = type_index_of(kind, types);
            if (t >= 0) {
                store_number(values[t], c_number(value));
                counter = t + 1;
                continue;
            }
            // A lone value that is not a type of this kind is wrapped as well, so that the loop
            // below reports it with type_error.
            if (!listp(types))
                types = cons(types, lispnil);
            // A list of values pairs up with the types until either ends;
            // any other value goes to every type.
            bool paired = listp(value);
            // With types (t0 t1 t2), the value (5 6) gives 5 to t0 and 6 to t1 and leaves t2
            // alone, the value 5 gives 5 to all three, and an empty list stores nothing.
            a_obj *vals = value;
            for (a_obj *ts = types; consp(ts); ts = cdr(ts)) {
                if (paired && !consp(vals))
                    break;
                t = type_index_of(kind, car(ts));
                if (t < 0) {
                    type_error(car(ts), kind.error_text);
                    // One bad type ends the reading of the whole list, not just of this pair;
                    // values stored before it stay.
                    return;
                }
                store_number(values[t], c_number(paired ? car(vals) : value));
                counter = t + 1;
                if (paired)
                    vals = cdr(vals);
            }
        }
        // Anything else is passed over.
    }
}

}  // namespace

void interp_utype_value_list(int16_t *values, a_obj *list)
{
    interp_type_value_list(utype_list, values, list);
}

void interp_mtype_value_list(int16_t *values, a_obj *list)
{
    interp_type_value_list(mtype_list, values, list);
}

void interp_mtype_long_list(int32_t *values, a_obj *list)
{
    interp_type_value_list(mtype_list, values, list);
}

void interp_atype_value_list(int16_t *values, a_obj *list)
{
    interp_type_value_list(atype_list, values, list);
}

// The top-level form interpreter
// ------------------------------

// Keyword code of a symbol, or -1.
static int symbol_keyword(a_obj *sym)
{
    if (!symbolp(sym))
        return -1;
    return keyword_code(c_string(sym));
}

static void trace_form(a_module *module, a_obj *form)
{
    // Prints the head and at most two arguments, with "..." standing for the rest. It takes the
    // head's text with c_string, so it must run after interp_form has checked that the head is a
    // symbol.
    std::string line;
    char num[32];
    if (module != nullptr) {
        snprintf(num, sizeof(num), "Line %d", module->start_line);
        line += num;
        if (module->end_line != module->start_line) {
            snprintf(num, sizeof(num), "-%d", module->end_line);
            line += num;
        }
    }
    char printed[REPORT_MAX + 1];
    line += ": (";
    line += c_string(car(form));
    line += " ";
    sprintlisp(printed, cadr(form), REPORT_MAX);
    line += printed;
    if (consp(cddr(form))) {
        line += " ";
        sprintlisp(printed, caddr(form), REPORT_MAX);
        line += printed;
        if (consp(cdddr(form)))
            line += " ...";
    }
    line += ")\n";
    // The line holds text from the game, which may contain percent signs, so it is passed as an
    // argument and not as the format.
    debug_printf("%s", line.c_str());
}

const a_formdefn formdefns[NUMFORMS + 1] = {
#define DEF_FORM(code, needs_types, ...) {code, needs_types, __VA_ARGS__},
#include "gdl/form.def"
#undef DEF_FORM
    {-1, false, nullptr},
};

const a_formdefn *form_row(int code)
{
    // The rows by keyword code, made once.
    static const auto by_code = [] {
        std::array<const a_formdefn *, NUMKEYWORDS> made{};
        // The walk ends at the row with no reader. Keywords that have no row keep the null pointer
        // that the array was initialized with.
        for (const a_formdefn *row = formdefns; row->read != nullptr; ++row)
            made[row->code] = row;
        return made;
    }();
    // The code -1, which symbol_keyword gives for a head that is no keyword, is accepted and
    // yields null.
    return (code >= 0 && code < NUMKEYWORDS) ? by_code[code] : nullptr;
}

// True means that the form was handed to a reader, even if that reader then rejected it with a
// warning; false means that nobody recognized it.
bool interp_form(a_module *module, a_obj *form)
{
    curmodule = module;
    // Any form may define types or change their tables.
    note_type_tables_may_change();
    if (!consp(form) || !symbolp(car(form))) {
        useless_form_warning(module, form);
        return false;
    }
    a_obj *head = car(form);
    if (Debug && dfp != nullptr)
        trace_form(module, form);
    const a_formdefn *row = form_row(symbol_keyword(head));
    if (row != nullptr) {
        // Readers of such forms look up unit types, so when none is defined yet the default game
        // is loaded first to supply them.
        if (row->needs_types && numutypes == 0)
            load_default_game();
        row->read(form, module);
        return true;
    }
    // A head with no row of its own may name a unit type.
    if (numutypes == 0)
        load_default_game();
    // This point is reached only when the head has no row in the form table, so a unit type that
    // shares its name with a form cannot be addressed this way. Short and long type names are
    // accepted too, through utype_from_name.
    if (bound_utype(head) >= 0 || utype_from_name(c_string(head)) >= 0) {
        interp_unit(form);
        return true;
    }
    useless_form_warning(module, form);
    return false;
}

void useless_form_warning(a_module *module, a_obj *form)
{
    // Quiet while a conditional has switched reading off, since forms in the branch not taken are
    // not expected to make sense.
    if (actually_read_lisp != 1)
        return;
    char prefix[REPORT_MAX + 1];
    read_location_prefix(module, prefix, sizeof(prefix));
    char printed[REPORT_MAX + 1];
    sprintlisp(printed, form, REPORT_MAX);
    init_warning("%sA useless form: %s", prefix, printed);
}

void interp_if(a_obj *form, a_module *)
{
    a_obj *value = eval(cadr(form));
    // Only the number 1 counts as true; any other number, a list or a symbol switches reading off.
    actually_read_lisp = (numberp(value) && value->v.num == 1) ? 1 : 0;
}

void interp_else(a_obj *, a_module *)
{
    // The flag is flipped, so this form and the one ending the conditional must still be
    // interpreted while reading is off; otherwise nothing here would switch it on again.
    actually_read_lisp = actually_read_lisp ? 0 : 1;
}

void interp_end_if(a_obj *, a_module *)
{
    actually_read_lisp = 1;
}

void interp_include(a_obj *form, a_module *module)
{
    // In (include "foo" (see-all 1)), the second element names the module and the remaining list,
    // ((see-all 1)), is passed on as the variant settings.
    a_obj *name = cadr(form);
    if (!symbolp(name) && !stringp(name)) {
        syntax_error(name, "included module name not a string or symbol");
        return;
    }
    const char *text = c_string(name);
    if (Debug)
        debug_printf("Including \"%s\" ...\n", text);
    a_module *included = add_game_module(text, module);
    load_game_module(included, 0);
    // The settings are checked with the whole design after loading.
    if (included->loaded)
        do_module_variants(included, cddr(form), 0);
    if (Debug)
        debug_printf("... Done including \"%s\".\n", text);
}

// The text of a binding's value, or null when it is not a string.
static char *binding_text(a_obj *binding)
{
    // Callers store the result unconditionally, so a value that is not a string resets the
    // property to null.
    a_obj *value = cadr(binding);
    return stringp(value) ? copy_game_text(c_string(value)) : nullptr;
}

void interp_game_module(a_obj *form, a_module *module)
{
    if (module == nullptr)
        return;
    a_obj *rest = cdr(form);
    if (stringp(car(rest))) {
        const char *declared = c_string(car(rest));
        // Only a nameless module takes the declared name. For any other, a different declared name
        // is dropped with a warning, and the properties after it are still read.
        if (module->name == nullptr || module->name[0] == '\0') {
            module->name = copy_game_text(declared);
        } else if (strcmp(module->name, declared) != 0) {
            read_warning("Module name `%s' does not match declared name "
                         "`%s', ignoring declared name",
                         module->name, declared);
        }
        rest = cdr(rest);
    }
    for (; consp(rest); rest = cdr(rest)) {
        a_obj *binding = car(rest);
        if (!consp(binding) || !symbolp(car(binding))) {
            syntax_error(binding, "property binding");
            // A malformed binding ends the form: properties before it stay set, those after it are
            // lost. An unknown property, by contrast, is reported and passed over.
            return;
        }
        const char *prop = c_string(car(binding));
        switch (keyword_code(prop)) {
        case K_TITLE:
            module->title = binding_text(binding);
            break;
        case K_BLURB:
            module->blurb = binding_text(binding);
            break;
        case K_PICTURE_NAME:
            module->picture_name = binding_text(binding);
            break;
        case K_BASE_MODULE:
            module->base_module = binding_text(binding);
            break;
        case K_DEFAULT_BASE_MODULE:
            module->default_base_module = binding_text(binding);
            break;
        case K_BASE_GAME:
            module->base_game = binding_text(binding);
            break;
        case K_FILENAME: {
            // A file name already given (a save named on the command line,
            // a checkpoint) is kept; a module may only name a plain file.
            if (module->filename != nullptr && module->filename[0] != '\0')
                break;
            a_obj *value = cadr(binding);
            if (!stringp(value)) {
                // The stored name is null or empty at this point, so no usable file name is lost
                // here.
                module->filename = nullptr;
            } else if (is_plain_file_name(c_string(value))) {
                module->filename = copy_game_text(c_string(value));
            } else {
                read_warning("File name `%s' is not a plain file name, "
                             "ignoring", c_string(value));
            }
            break;
        }
        case K_VERSION:
            module->version = binding_text(binding);
            break;
        case K_ORIGINAL_MODULE:
            module->original_module = binding_text(binding);
            break;
        case K_ORIGINAL_VERSION:
            module->original_version = binding_text(binding);
            break;
        case K_INSTRUCTIONS:
            // The instructions and both kinds of notes are kept as Lisp objects, unevaluated,
            // unlike the text properties, which are copied strings.
            module->instructions = cadr(binding);
            break;
        case K_NOTES:
            module->notes = cadr(binding);
            break;
        case K_DESIGN_NOTES:
            module->design_notes = cadr(binding);
            break;
        case K_VARIANTS:
            // The entries follow the keyword directly, as in (variants see-all world-size), so the
            // whole rest of the binding is passed and not just its second element.
            module->variants = interp_variants(cdr(binding));
            break;
        case K_ORIGINAL_VARIANTS:
            module->original_variants = interp_variants(cdr(binding));
            break;
        default:
            unknown_property_warning("game module", module->name, prop);
            break;
        }
    }
}

// Variants
// --------

const a_standard_variant standard_variants[NUMSTANDARDVARIANTS + 1] = {
#define DEF_STANDARD_VARIANT(code, name, help, set) {code, name, help, set},
#include "gdl/standard_variant.def"
#undef DEF_STANDARD_VARIANT
    {-1, nullptr, nullptr, nullptr},
};

const a_standard_variant *standard_variant_row(int code)
{
    for (const a_standard_variant *row = standard_variants; row->name != nullptr; ++row)
        if (row->code == code)
            return row;
    return nullptr;
}

namespace {

// The number in a list element, 0 for an element that is absent.
int list_number(a_obj *list, int n)
{
    // From (40 20), position 1 gives 20 and position 2 gives 0; the walk stops at the end of a
    // short list.
    a_obj *rest = list;
    for (int i = 0; i < n && consp(rest); ++i)
        rest = cdr(rest);
    return consp(rest) ? c_number(car(rest)) : 0;
}

}  // namespace

a_variant *interp_variants(a_obj *entries)
{
    // With no entries there is no table at all, not one holding just the ending record, so users
    // of a module's variants must allow for null.
    if (!consp(entries))
        return nullptr;
    // The extra place is for the ending record. Fields such as help, used and newvalues are relied
    // on below without being set first, so the memory from xmalloc has to come zeroed.
    int count = length(entries);
    a_variant *variants =
        static_cast<a_variant *>(xmalloc(sizeof(a_variant) * (count + 1)));
    variant_tables.push_back(variants);
    // The count of accepted entries, and so the next free slot, while position counts all entries
    // from 0 for the warnings. In (see-all 5 world-size), the 5 is reported as #1 and world-size
    // lands in slot 1.
    int made = 0;
    int position = 0;
    for (a_obj *rest = entries; consp(rest); rest = cdr(rest), ++position) {
        a_obj *entry = car(rest);
        a_variant *var = &variants[made];
        var->dflt = lispnil;
        var->range = lispnil;
        var->cases = lispnil;
        if (symbolp(entry)) {
            var->id = entry;
            var->name = copy_game_text(c_string(entry));
            ++made;
        } else if (consp(entry)) {
            // The parts come in a fixed order: an optional display string, the symbol, an optional
            // help string, an optional default, then the clauses. Each part found is stepped over,
            // so that what remains at the end is the clauses.
            a_obj *parts = entry;
            const char *display = nullptr;
            if (stringp(car(parts))) {
                display = c_string(car(parts));
                parts = cdr(parts);
            }
            if (!symbolp(car(parts))) {
                read_warning("variant with no symbol (#%d), ignoring",
                             position);
                // The slot is not counted as made, so the next entry overwrites it and the table
                // has no gap.
                continue;
            }
            var->id = car(parts);
            parts = cdr(parts);
            var->name = copy_game_text(display != nullptr ? display
                                                       : c_string(var->id));
            if (stringp(car(parts))) {
                var->help = copy_game_text(c_string(car(parts)));
                parts = cdr(parts);
            }
            if (consp(parts)) {
                int code = keyword_code(c_string(var->id));
                bool list_default = (code == K_WORLD_SIZE || code == K_REAL_TIME);
                // A list here is normally the first clause, so (see-all (1 ...)) has no default
                // while (see-all 1 (1 ...)) has the default 1. The defaults of world-size and
                // real-time are themselves lists, so for these two the first part is taken as the
                // default whatever it is; clauses must come after one.
                if (!listp(car(parts)) || list_default) {
                    var->dflt = car(parts);
                    parts = cdr(parts);
                }
            }
            var->cases = parts;
            ++made;
        } else {
            read_warning("bad variant (#%d), ignoring", position);
        }
    }
    // The ending record.
    variants[made].id = lispnil;
    variants[made].dflt = lispnil;
    variants[made].range = lispnil;
    variants[made].cases = lispnil;
    // This has to come after the ending record is written, because add_standard_variant walks up
    // to it, and before the loop below, whose placeholder help would keep the standard help text
    // out.
    for (const a_standard_variant *std_var = standard_variants; std_var->name != nullptr;
         ++std_var)
        add_standard_variant(variants, std_var->code, std_var->name, std_var->help);
    for (a_variant *var = variants; var->id != lispnil; ++var) {
        if (var->help == nullptr)
            var->help = copy_game_text("(No help is available.)");
        // An omitted default is the empty list, which is no number, so hasintvalue stays 0 for
        // such a variant.
        a_obj *value = eval(var->dflt);
        int code = keyword_code(c_string(var->id));
        if (numberp(value)) {
            var->hasintvalue = 1;
            var->intvalue = value->v.num;
            var->newvalues[0] = value->v.num;
        } else if (code == K_WORLD_SIZE && listp(value)) {
            // World-size without a default, or with an empty one, gets 60, 30 and, from the line
            // after this branch, 360.
            if (value == lispnil) {
                var->newvalues[0] = 60;
                var->newvalues[1] = 30;
            } else {
                var->newvalues[0] = list_number(value, 0);
                var->newvalues[1] = list_number(value, 1);
            }
            // The third number may be left out: (40 20) gives 40, 20 and 360, while (40 20 100)
            // gives 40, 20 and 100.
            var->newvalues[2] = length(value) < 3 ? 360 : list_number(value, 2);
        } else if (code == K_REAL_TIME && consp(value)) {
            var->newvalues[0] = list_number(value, 0);
            var->newvalues[1] = list_number(value, 1);
            var->newvalues[2] = list_number(value, 2);
        }
    }
    return variants;
}

void add_standard_variant(a_variant *variants, int code, const char *name,
                          const char *help)
{
    if (variants == nullptr)
        return;
    const char *idname = keyword_name(code);
    // Nothing is added to the table: this completes the first entry with the given id, and if the
    // module does not list that variant it has no effect.
    for (a_variant *var = variants; var->id != lispnil; ++var) {
        if (!symbolp(var->id) || strcmp(c_string(var->id), idname) != 0)
            continue;
        // interp_variants uses the symbol's own text as the name when no display string was given,
        // so a name equal to the id counts as missing and is replaced. A display name chosen by
        // the module is kept.
        if (var->name == nullptr || strcmp(var->name, idname) == 0)
            var->name = copy_game_text(name);
        if (var->help == nullptr)
            var->help = copy_game_text(help);
        return;
    }
}

// Reset
// -----

void reset_read()
{
    // Only the arrays are freed here, not the name and help copies they point to. No module's
    // variants may be used after this.
    for (a_variant *table : variant_tables)
        free(table);
    variant_tables.clear();
    variant_tables.shrink_to_fit();
    free(readerrbuf);
    // Cleared so that reader_error_buffer allocates a new buffer the next time a diagnostic needs
    // one.
    readerrbuf = nullptr;
    // Null is not the empty Lisp list, so init_predefined_symbols has to run again before these
    // are used as lists.
    side_defaults = nullptr;
    unit_specs = nullptr;
    last_unit_spec = nullptr;
    default_unit_spec = nullptr;
}
