// Top-level forms that define types, fill type tables and set globals:
// "unit-type", "material-type", "terrain-type", "advance-type", "add",
// "table", "define", "set" and "undefine".
#pragma once

struct a_obj;

// Type definition forms; each takes the whole form, head included.
void interp_unit_type(a_obj *form);
void interp_material_type(a_obj *form);
void interp_terrain_type(a_obj *form);
void interp_advance_type(a_obj *form);

// Property bindings of one type.  set_utype_property answers 1 when unit
// types have the property, 0 when they do not.
void read_utype_properties(int u, a_obj *bindings);
int set_utype_property(int u, a_obj *prop, a_obj *value);
void read_mtype_properties(int m, a_obj *bindings);
void read_ttype_properties(int t, a_obj *bindings);
void read_atype_properties(int a, a_obj *bindings);

// ("add" TYPES PROPERTY VALUE)
void interp_add(a_obj *form);
void add_to_utypes(a_obj *types, a_obj *prop, a_obj *value);
void add_to_mtypes(a_obj *types, a_obj *prop, a_obj *value);
void add_to_ttypes(a_obj *types, a_obj *prop, a_obj *value);
void add_to_atypes(a_obj *types, a_obj *prop, a_obj *value);
// 1 when both lists have the same length; otherwise a read warning naming
// what and name, and 0.
int check_same_length(a_obj *list, a_obj *values, const char *what,
                      a_obj *name);

// ("table" NAME ["add"] CLAUSE...)
void interp_table(a_obj *form);
void interp_table_clauses(a_obj *name, int tbl, a_obj *clauses);
void interp_table_clause(a_obj *name, int tbl, int nrows, int ncols,
                         a_obj *index1, a_obj *index2, a_obj *value);

// ("define" NAME VALUE) with define 1, ("set" NAME VALUE) with define 0.
void interp_variable(a_obj *form, int define);
// ("undefine" NAME)
void interp_undefine(a_obj *form);
