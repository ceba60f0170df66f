// Forms that define types, add properties to them, fill type tables and set
// global variables and symbols.
#include "gdl/read_types.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/rows.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/read.h"

namespace {

// What one index type looks like to the readers below.
struct type_kind {
    int index;                    // 0 unit, 1 material, 2 terrain, 3 advance
    const propertydefn *defs;     // its property rows
    const char *kindname;         // "unit type" and kin, for messages
    const char *lengthwhat;       // "utype property" and kin
    const char *notatype;         // the type error for a wrong element
    int (*find_property)(const char *name);  // position in defs, or -1
};

const type_kind utype_kind = {UNIT_KIND, utypedefns, "unit type", "utype property",
                              "not a unit type",
                              [](const char *name) { return find_row<utypedefns>(name); }};
const type_kind mtype_kind = {MATERIAL_KIND, mtypedefns, "material type", "mtype property",
                              "not a material type",
                              [](const char *name) { return find_row<mtypedefns>(name); }};
const type_kind ttype_kind = {TERRAIN_KIND, ttypedefns, "terrain type", "ttype property",
                              "not a terrain type",
                              [](const char *name) { return find_row<ttypedefns>(name); }};
const type_kind atype_kind = {ADVANCE_KIND, atypedefns, "advance type", "atype property",
                              "not an advance type",
                              [](const char *name) { return find_row<atypedefns>(name); }};

// The record of type i of the kind, as bytes, for storing through a row's
// offset.  Records may move when a type is created: never keep the result.
char *type_record(int kind, int i) { return typekind(kind).record(i); }

// Where the name of type i of the kind is kept.
const char **type_name_field(int kind, int i)
{
    return reinterpret_cast<const char **>(type_record(kind, i) + typekind(kind).name_offset);
}

// The type's name as set so far, for messages.
const char *type_name_text(int kind, int i)
{
    const char *name = *type_name_field(kind, i);
    return name != nullptr ? name : "";
}

// Whether obj is a type object of the kind with an index that exists.
bool is_type_of_kind(a_obj *obj, int kind)
{
    const a_typekind &desc = typekind(kind);
    if (!desc.is_type(obj))
        return false;
    int i = obj->v.typeindex;
    return i >= 0 && i < *desc.count;
}

bool begins_with_zz(const char *name) { return strncmp(name, "zz-", 3) == 0; }

enum binding_result { BINDING_SET, BINDING_NO_PROPERTY, BINDING_BAD_VALUE };

// Sets one property of type i from the value form, as a binding of a type
// form does: numbers and strings are evaluated, objects kept as written.
binding_result set_type_property(const type_kind &kind, int i, a_obj *prop,
                                 a_obj *value)
{
    const char *propname = c_string(prop);
    if (begins_with_zz(propname))
        return BINDING_SET;
    int position = kind.find_property(propname);
    const propertydefn *def = position >= 0 ? &kind.defs[position] : nullptr;
    if (def == nullptr) {
        unknown_property_warning(kind.kindname, type_name_text(kind.index, i),
                                 propname);
        return BINDING_NO_PROPERTY;
    }
    if (def->intgetter != nullptr) {
        a_obj *result = eval(value);
        if (!numberishp(result)) {
            read_warning("%s %s property %s value not a number", kind.kindname,
                         type_name_text(kind.index, i), propname);
            return BINDING_BAD_VALUE;
        }
        int n = c_number(result);
        if (n < def->lo || n > def->hi)
            read_warning("%s %s property %s value %d not between %d and %d",
                         kind.kindname, type_name_text(kind.index, i), propname, n,
                         def->lo, def->hi);
        int16_t stored = static_cast<int16_t>(n);
        memcpy(type_record(kind.index, i) + def->offset, &stored, sizeof stored);
    } else if (def->strgetter != nullptr) {
        a_obj *result = eval(value);
        if (!stringp(result)) {
            read_warning("%s %s property %s value not a string", kind.kindname,
                         type_name_text(kind.index, i), propname);
            return BINDING_BAD_VALUE;
        }
        const char *text = c_string(result);
        memcpy(type_record(kind.index, i) + def->offset, &text, sizeof text);
    } else {
        memcpy(type_record(kind.index, i) + def->offset, &value, sizeof value);
    }
    return BINDING_SET;
}

// Reads the bindings of a type form.  Unit types pass over a bad value and
// go on; the other kinds stop there.
void read_type_properties(const type_kind &kind, int i, a_obj *bindings)
{
    for (a_obj *rest = bindings; consp(rest); rest = cdr(rest)) {
        a_obj *binding = car(rest);
        if (!consp(binding) || !symbolp(car(binding))) {
            syntax_error(binding, "property binding");
            return;
        }
        binding_result result = set_type_property(kind, i, car(binding), cadr(binding));
        if (result == BINDING_BAD_VALUE && kind.index != UNIT_KIND)
            return;
    }
}

// The type definition forms share all but their kind and two texts.
struct type_form_kind {
    const type_kind *kind;
    const char *nameerror;
    const char *closedwarning;
};

void interp_type_form(const type_form_kind &tf, a_obj *form)
{
    a_obj *name = cadr(form);
    if (!symbolp(name)) {
        type_error(name, tf.nameerror);
        return;
    }
    // Tables and per-type arrays are sized once the kind is closed, so a
    // further type would not fit them: the form is passed over.
    const a_typekind &desc = typekind(tf.kind->index);
    if (*desc.canadd == 0) {
        read_warning("%s", tf.closedwarning);
        return;
    }
    int i = desc.create();
    if (i < 0)
        return;
    a_obj *typeobj = desc.make_object(i);
    desc.defaults(i);
    setq(name, typeobj);
    read_type_properties(*tf.kind, i, cddr(form));
    if (tf.kind->index == UNIT_KIND) {
        utype &u = utypes[i];
        if (u.name_internal == nullptr || u.name_internal[0] == '\0')
            u.name_internal = c_string(name);
        if (u.name == nullptr || u.name[0] == '\0')
            u.name = u.name_internal;
        if (strcmp(u.name, u.name_internal) != 0)
            setq(intern_symbol(u.name), typeobj);
    } else {
        const char **typename_field = type_name_field(tf.kind->index, i);
        if (*typename_field == nullptr || (*typename_field)[0] == '\0')
            *typename_field = c_string(name);
    }
    // The kind's list is made afresh, with the new type, when it is next
    // evaluated.  Making it here already would cost a list of every type
    // after each definition, so that n definitions in a row would make n*n
    // cells for lists nothing reads.
    makunbound(intern_symbol(desc.list_symbol));
}

const type_form_kind unit_type_form = {
    &utype_kind, "unit-type name not a symbol", "Should not be defining more unit types"};
const type_form_kind material_type_form = {
    &mtype_kind, "material-type name not a symbol", "Should not be defining more material types"};
const type_form_kind terrain_type_form = {
    &ttype_kind, "terrain-type name not a symbol", "Should not be defining more terrain types"};
const type_form_kind advance_type_form = {
    &atype_kind, "advance type name not a symbol", "Should not be defining more advance types"};

// Adds the property to each type of a list or to a single type.  Unit types
// stop at the first property they lack; the other kinds report it per type.
void add_to_types(const type_kind &kind, a_obj *types, a_obj *prop, a_obj *value)
{
    if (!consp(types)) {
        if (!is_type_of_kind(types, kind.index)) {
            type_error(types, kind.notatype);
            return;
        }
        if (kind.index == UNIT_KIND) {
            set_utype_property(types->v.typeindex, prop, value);
        } else {
            a_obj *binding = cons(prop, cons(value, lispnil));
            read_type_properties(kind, types->v.typeindex, cons(binding, lispnil));
        }
        return;
    }
    bool paired = consp(value);
    if (paired && !check_same_length(types, value, kind.lengthwhat, prop))
        return;
    a_obj *values = value;
    for (a_obj *rest = types; consp(rest); rest = cdr(rest)) {
        a_obj *type = car(rest);
        a_obj *v = paired ? car(values) : value;
        if (paired)
            values = cdr(values);
        if (!is_type_of_kind(type, kind.index)) {
            type_error(type, kind.notatype);
            return;
        }
        if (kind.index == UNIT_KIND) {
            if (!set_utype_property(type->v.typeindex, prop, v))
                return;
        } else {
            a_obj *binding = cons(prop, cons(v, lispnil));
            read_type_properties(kind, type->v.typeindex, cons(binding, lispnil));
        }
    }
}

// Whether types selects the kind: a type of it, or a list headed by one.
bool selects_kind(a_obj *types, int kind)
{
    return is_type_of_kind(types, kind)
           || (consp(types) && is_type_of_kind(car(types), kind));
}

// Tables.

// Checks a value before it goes into a cell.
bool table_value_ok(const tabledefn &def, a_obj *value, int *n)
{
    if (!numberishp(value)) {
        read_warning("table %s value is not a number, skipping clause", def.name);
        return false;
    }
    *n = c_number(value);
    if (*n < def.lo || *n > def.hi) {
        read_warning("table %s value %d not within bounds %d to %d, skipping clause",
                     def.name, *n, def.lo, def.hi);
        return false;
    }
    return true;
}

// Whether obj can index the table's rows (which 1) or columns (which 2);
// warns when it cannot.
bool table_index_ok(const tabledefn &def, int which, a_obj *obj)
{
    int kind = which == 1 ? def.index1 : def.index2;
    if (is_type_of_kind(obj, kind))
        return true;
    print_into_readerrbuf(obj);
    if (which == 1)
        read_warning("table %s index 1 value `%s' has wrong type, skipping clause",
                     def.name, readerrbuf);
    else
        read_warning("table %s index 2 value `%s' has wrong type, skipping clause",
                     def.name, readerrbuf);
    return false;
}

// Stores a cell whose row and column types were checked.  The block was
// made for the counts of its kinds, which closed them.
void store_cell(int tbl, a_obj *row, a_obj *col, int value)
{
    const tabledefn &def = tabledefns[tbl];
    int16_t *block = *def.table;
    if (block == nullptr)
        return;
    int64_t cell = static_cast<int64_t>(row->v.typeindex) * numtypes_from_index_type(def.index2)
                   + col->v.typeindex;
    block[cell] = static_cast<int16_t>(value);
}

bool table_number_ok(int tbl)
{
    if (tbl >= 0 && tbl < NUMTABLES)
        return true;
    run_warning("Bad table index %d", tbl);
    return false;
}

// One row type r: stores into its cells over index2 from the value vr.
// Answers false when a warning ended the clause.
bool table_row(a_obj *name, int tbl, a_obj *r, a_obj *index2, a_obj *vr)
{
    const tabledefn &def = tabledefns[tbl];
    int n;
    if (!listp(index2)) {
        if (!table_index_ok(def, 2, index2) || !table_value_ok(def, vr, &n))
            return false;
        store_cell(tbl, r, index2, n);
        return true;
    }
    if (listp(vr)) {
        // Only a list with elements pairs with the columns; the empty list
        // offers each column a value that is no number.
        if (consp(vr) && !check_same_length(index2, vr, "table", name))
            return false;
        a_obj *values = vr;
        for (a_obj *rest = index2; consp(rest); rest = cdr(rest), values = cdr(values)) {
            if (!table_index_ok(def, 2, car(rest)) || !table_value_ok(def, car(values), &n))
                return false;
            store_cell(tbl, r, car(rest), n);
        }
        return true;
    }
    if (!table_value_ok(def, vr, &n))
        return false;
    for (a_obj *rest = index2; consp(rest); rest = cdr(rest)) {
        if (!table_index_ok(def, 2, car(rest)))
            return false;
        store_cell(tbl, r, car(rest), n);
    }
    return true;
}

void fill_table(int tbl, int value)
{
    const tabledefn &def = tabledefns[tbl];
    if (*def.table == nullptr)
        allocate_table(tbl, 0);
    int16_t *block = *def.table;
    if (block == nullptr)
        return;
    int64_t cells = static_cast<int64_t>(numtypes_from_index_type(def.index1))
                    * numtypes_from_index_type(def.index2);
    for (int64_t k = 0; k < cells; ++k)
        block[k] = static_cast<int16_t>(value);
}

}  // namespace

// Type definitions.

void interp_unit_type(a_obj *form) { interp_type_form(unit_type_form, form); }
void interp_material_type(a_obj *form) { interp_type_form(material_type_form, form); }
void interp_terrain_type(a_obj *form) { interp_type_form(terrain_type_form, form); }
void interp_advance_type(a_obj *form) { interp_type_form(advance_type_form, form); }

void read_utype_properties(int u, a_obj *bindings)
{
    if (u < 0 || u >= numutypes)
        return;
    read_type_properties(utype_kind, u, bindings);
}

int set_utype_property(int u, a_obj *prop, a_obj *value)
{
    if (u < 0 || u >= numutypes || !symbolp(prop))
        return 0;
    return set_type_property(utype_kind, u, prop, value) != BINDING_NO_PROPERTY;
}

void read_mtype_properties(int m, a_obj *bindings)
{
    if (m < 0 || m >= nummtypes)
        return;
    read_type_properties(mtype_kind, m, bindings);
}

void read_ttype_properties(int t, a_obj *bindings)
{
    if (t < 0 || t >= numttypes)
        return;
    read_type_properties(ttype_kind, t, bindings);
}

void read_atype_properties(int a, a_obj *bindings)
{
    if (a < 0 || a >= numatypes)
        return;
    read_type_properties(atype_kind, a, bindings);
}

// Adding to existing types.

void interp_add(a_obj *form)
{
    a_obj *types = eval(cadr(form));
    a_obj *prop = caddr(form);
    if (!symbolp(prop)) {
        syntax_error(form, "not a property name in third position");
        return;
    }
    a_obj *rest = cdddr(form);
    if (!consp(rest)) {
        syntax_error(form, "no property values supplied");
        return;
    }
    a_obj *value = eval(car(rest));
    if (cdr(rest) != lispnil) {
        print_into_readerrbuf(form);
        read_warning("Extra junk at the end of `%s', ignoring", readerrbuf);
    }
    // The first kind, in kind order, that the types select.
    for (const type_kind *kind : {&utype_kind, &mtype_kind, &ttype_kind, &atype_kind}) {
        if (selects_kind(types, kind->index)) {
            add_to_types(*kind, types, prop, value);
            return;
        }
    }
    print_into_readerrbuf(form);
    read_warning("No types to add to in `%s'", readerrbuf);
}

void add_to_utypes(a_obj *types, a_obj *prop, a_obj *value)
{
    add_to_types(utype_kind, types, prop, value);
}

void add_to_mtypes(a_obj *types, a_obj *prop, a_obj *value)
{
    add_to_types(mtype_kind, types, prop, value);
}

void add_to_ttypes(a_obj *types, a_obj *prop, a_obj *value)
{
    add_to_types(ttype_kind, types, prop, value);
}

void add_to_atypes(a_obj *types, a_obj *prop, a_obj *value)
{
    add_to_types(atype_kind, types, prop, value);
}

int check_same_length(a_obj *list, a_obj *values, const char *what, a_obj *name)
{
    int n1 = length(list);
    int n2 = length(values);
    if (n1 == n2)
        return 1;
    read_warning("Lists of differing lengths (%d vs %d) in %s `%s'", n1, n2, what,
                 symbolp(name) || stringp(name) ? c_string(name) : "");
    return 0;
}

// Tables.

void interp_table(a_obj *form)
{
    a_obj *name = cadr(form);
    if (!symbolp(name)) {
        type_error(name, "table name not a symbol");
        return;
    }
    const char *tablename = c_string(name);
    if (begins_with_zz(tablename))
        return;
    int tbl = find_row<tabledefns>(tablename);
    if (tbl < 0) {
        read_warning("Undefined table `%s'", tablename);
        return;
    }
    a_obj *clauses = cddr(form);
    int reset = 1;
    if (symbolp(car(clauses)) && strcmp(c_string(car(clauses)), "add") == 0) {
        clauses = cdr(clauses);
        reset = 0;
    }
    allocate_table(tbl, reset);
    interp_table_clauses(name, tbl, clauses);
}

void interp_table_clauses(a_obj *name, int tbl, a_obj *clauses)
{
    if (!table_number_ok(tbl))
        return;
    const tabledefn &def = tabledefns[tbl];
    int nrows = numtypes_from_index_type(def.index1);
    int ncols = numtypes_from_index_type(def.index2);
    for (a_obj *rest = clauses; consp(rest); rest = cdr(rest)) {
        a_obj *clause = car(rest);
        if (symbolp(clause)) {
            clause = eval(clause);
            if (!numberp(clause)) {
                type_error(clause, "table clause does not eval to number");
                return;
            }
        }
        if (numberp(clause)) {
            int n = c_number(clause);
            if (n < def.lo || n > def.hi) {
                read_warning("table %s value %d not within bounds %d to %d, skipping clause",
                             def.name, n, def.lo, def.hi);
                continue;
            }
            fill_table(tbl, n);
        } else if (consp(clause)) {
            if (length(clause) > 3) {
                print_into_readerrbuf(clause);
                read_warning("In table `%s', extra junk at end of clause `%s', ignoring",
                             def.name, readerrbuf);
            }
            a_obj *index1 = eval(car(clause));
            a_obj *index2 = eval(cadr(clause));
            a_obj *value = eval(caddr(clause));
            interp_table_clause(name, tbl, nrows, ncols, index1, index2, value);
        }
    }
}

// The row and column counts are the table's own: the checked types index
// its block.
void interp_table_clause(a_obj *name, int tbl, int, int, a_obj *index1, a_obj *index2,
                         a_obj *value)
{
    if (!table_number_ok(tbl))
        return;
    const tabledefn &def = tabledefns[tbl];
    if (listp(index1)) {
        bool paired = consp(value);
        if (paired && !check_same_length(index1, value, "table", name))
            return;
        a_obj *values = value;
        for (a_obj *rest = index1; consp(rest); rest = cdr(rest)) {
            a_obj *vr = paired ? car(values) : value;
            if (paired)
                values = cdr(values);
            if (!table_index_ok(def, 1, car(rest)))
                return;
            if (!table_row(name, tbl, car(rest), index2, vr))
                return;
        }
        return;
    }
    if (!table_index_ok(def, 1, index1))
        return;
    table_row(name, tbl, index1, index2, value);
}

// Global variables and symbols.

namespace {

// The globals whose values count sides: the arrays per side have room for
// their largest legal value and no more.
bool sizes_arrays(const char *varname)
{
    for (const char *name : {"sides-max", "sides-min", "sides-wanted"})
        if (strcmp(name, varname) == 0)
            return true;
    return false;
}

}  // namespace

void interp_variable(a_obj *form, int define)
{
    a_obj *value = eval(caddr(form));
    a_obj *name = cadr(form);
    if (!symbolp(name)) {
        syntax_error(form, "variable is not a symbol");
        return;
    }
    const char *varname = c_string(name);
    if (define) {
        if (boundp(name))
            read_warning("Symbol `%s' has been bound already, overwriting", varname);
        setq(name, value);
        return;
    }
    for (const vardefn *row = vardefns; row->name != nullptr; ++row) {
        if (strcmp(row->name, varname) != 0)
            continue;
        if (row->intgetter != nullptr) {
            if (!numberishp(value)) {
                type_error(value, "is not a number or type");
                return;
            }
            int n = c_number(value);
            if (n < row->lo || n > row->hi) {
                read_warning("global %s value %d not between %d and %d", varname, n,
                             row->lo, row->hi);
                // A count that sizes arrays is held within them.
                if (sizes_arrays(varname))
                    n = std::clamp(n, row->lo, row->hi);
            }
            row->intsetter(n);
        } else if (row->strgetter != nullptr) {
            if (!stringp(value)) {
                type_error(value, "is not a string");
                return;
            }
            row->strsetter(c_string(value));
        } else {
            row->objsetter(value);
        }
        return;
    }
    if (boundp(name))
        setq(name, value);
    else
        read_warning("Can't set unknown global named `%s'", varname);
}

void interp_undefine(a_obj *form)
{
    a_obj *name = cadr(form);
    if (symbolp(name))
        makunbound(name);
    else
        read_warning("Can't undefine a non-symbol!");
}
