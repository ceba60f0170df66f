// The game's global variables: one record, one field per variable row, read
// and written only through one getter and one setter per variable.
#ifndef PELKO_CORE_GENERIC_H
#define PELKO_CORE_GENERIC_H

#include <cstdint>

#include "core/types.h"

// Number variables are 32-bit, string variables point at text the record
// does not own, object variables hold definition-language values.
#define VAR_FIELD_NUM int32_t
#define VAR_FIELD_STR const char *
#define VAR_FIELD_OBJ a_obj *
#define DEF_VAR(kind, key, field, get, set, dflt, lo, hi, dfltstr, dfltfn, doc) VAR_FIELD_##kind field;
struct a_globals {
#include "core/globals.def"
};
#undef DEF_VAR
#undef VAR_FIELD_NUM
#undef VAR_FIELD_STR
#undef VAR_FIELD_OBJ

extern a_globals globals;

// One variable row.  Exactly one getter and the matching setter are set;
// they tell the kind.  dfltfn, where set, sets the variable to its default
// itself.
struct vardefn {
    const char *name;
    int (*intgetter)();
    const char *(*strgetter)();
    a_obj *(*objgetter)();
    void (*intsetter)(int);
    void (*strsetter)(const char *);
    void (*objsetter)(a_obj *);
    const char *doc;
    int32_t dflt;
    const char *dfltstr;
    void (*dfltfn)();
    int32_t lo, hi;
};

// Number of global variables, one per row of globals.def.
constexpr int NUMGLOBALVARS = 0
#define DEF_VAR(kind, key, field, get, set, dflt, lo, hi, dfltstr, dfltfn, doc) +1
#include "core/globals.def"
#undef DEF_VAR
    ;

// The variables in order, ended by a row whose name is null.
extern const vardefn vardefns[NUMGLOBALVARS + 1];

// Sets every variable to its default, walking the rows in order.
void init_globals();
// The default of "synthesis-methods", which game setup chooses.
void set_g_synth_methods_default();
// Every variable zero, as at process start.
void reset_generic();

// Getters and setters: a plain load or store.  Setters test no bounds and
// copy no text.
#define VAR_ACCESSORS_NUM(field, get, set)                 \
    inline int get() { return globals.field; }             \
    inline void set(int v) { globals.field = v; }
#define VAR_ACCESSORS_STR(field, get, set)                 \
    inline const char *get() { return globals.field; }     \
    inline void set(const char *v) { globals.field = v; }
#define VAR_ACCESSORS_OBJ(field, get, set)                 \
    inline a_obj *get() { return globals.field; }          \
    inline void set(a_obj *v) { globals.field = v; }
#define DEF_VAR(kind, key, field, get, set, dflt, lo, hi, dfltstr, dfltfn, doc) \
    VAR_ACCESSORS_##kind(field, get, set)
#include "core/globals.def"
#undef DEF_VAR
#undef VAR_ACCESSORS_NUM
#undef VAR_ACCESSORS_STR
#undef VAR_ACCESSORS_OBJ

#endif
