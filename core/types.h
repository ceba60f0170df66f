// Unit, material, terrain and advance types: the type records and their
// arrays, the property rows that describe each record field by field, one
// accessor per property, creation of types, and the closing of an index type
// once data sized by its count exists.
//
// Index types are numbered 0 unit, 1 material, 2 terrain, 3 advance, the rows
// of kind.def; one descriptor per kind (a_typekind) lets code that treats the
// kinds alike index them instead of switching on the number.
// Creating a type may move its array: keep type indices, never pointers to
// records.
#ifndef PELKO_CORE_TYPES_H
#define PELKO_CORE_TYPES_H

#include <cstddef>
#include <cstdint>

#include "core/lisp.h"

// The one empty text that every string property starts with.  It is never
// written through; a definition replaces the pointer.
extern const char shared_empty_text[];

// Type records: one field per property row, in row order, nothing else.
#define PROP_FIELD_NUM int16_t
#define PROP_FIELD_STR const char *
#define PROP_FIELD_OBJ a_obj *
#define DEF_PROP(kind, key, field, acc, dflt, lo, hi, doc) PROP_FIELD_##kind field;

struct utype {
#include "core/utype.def"
};

struct mtype {
#include "core/mtype.def"
};

struct ttype {
#include "core/ttype.def"
};

struct atype {
#include "core/atype.def"
};

#undef DEF_PROP
#undef PROP_FIELD_NUM
#undef PROP_FIELD_STR
#undef PROP_FIELD_OBJ

// Counts of types of each index type.
extern int16_t numutypes, nummtypes, numttypes, numatypes;

// Whether a number from outside names a unit type.
inline bool is_unit_type(int u) { return u >= 0 && u < numutypes; }

// The record arrays and their capacities in records.
extern utype *utypes;
extern mtype *mtypes;
extern ttype *ttypes;
extern atype *atypes;
extern int32_t curmaxutypes, curmaxmtypes, curmaxttypes, curmaxatypes;

// 1 while types of the kind may still be created, 0 once it is closed.
extern int16_t canaddutype, canaddmtype, canaddttype, canaddatype;

// Scratch arrays of one int per unit type and per terrain type, made when
// the kind is closed; users fill them within one operation.
extern int32_t *tmp_u_array;
extern int32_t *tmp_t_array;

// Terrain classes by subtype: 0 cell terrain, 1 border, 2 connection,
// 3 coating.  The chains run in type order; -1 ends a chain and a first
// element of -1 means an empty chain.  Coatings have no chain.
extern int32_t numcelltypes, numbordtypes, numconntypes, numcoattypes;
extern int16_t first_auxt_type, first_bord_type, first_conn_type;
extern int16_t *next_auxt_type, *next_bord_type, *next_conn_type;

// One property row.  Exactly one getter is set; it tells the kind.
struct propertydefn {
    const char *name;
    int (*intgetter)(int);
    const char *(*strgetter)(int);
    a_obj *(*objgetter)(int);
    int16_t offset;
    const char *doc;
    int16_t dflt;
    const char *dfltstr;
    int16_t lo, hi;
};

// Numbers of property rows per kind, counted from their .def files.
#define DEF_PROP(kind, key, field, acc, dflt, lo, hi, doc) +1
constexpr int NUMUTYPEPROPS = 0
#include "core/utype.def"
    ;
constexpr int NUMMTYPEPROPS = 0
#include "core/mtype.def"
    ;
constexpr int NUMTTYPEPROPS = 0
#include "core/ttype.def"
    ;
constexpr int NUMATYPEPROPS = 0
#include "core/atype.def"
    ;
#undef DEF_PROP

// The property tables, each ended by a row whose name is null.
extern const propertydefn utypedefns[NUMUTYPEPROPS + 1];
extern const propertydefn mtypedefns[NUMMTYPEPROPS + 1];
extern const propertydefn ttypedefns[NUMTTYPEPROPS + 1];
extern const propertydefn atypedefns[NUMATYPEPROPS + 1];

// The kind numbers, one per row of kind.def.
enum a_kindcode {
#define DEF_KIND(code, l, word, capacity) code,
#include "core/kind.def"
#undef DEF_KIND
};

// Number of type kinds, one per row.
constexpr int NUMTYPEKINDS = 0
#define DEF_KIND(code, l, word, capacity) +1
#include "core/kind.def"
#undef DEF_KIND
    ;

// What code that treats the kinds alike needs of one kind.
struct a_typekind {
    const char *name;                // "unit", "material", "terrain", "advance"
    char letter;                     // 'u', 'm', 't', 'a'
    int16_t *count;                  // numutypes and kin
    int32_t *capacity;               // curmaxutypes and kin
    char *(*record)(int i);          // record i as bytes; records may move
    size_t name_offset;              // of the record's name field
    const propertydefn *rows;        // utypedefns and kin
    int16_t *canadd;                 // canaddutype and kin
    int (*create)();                 // create_unit_type and kin
    void (*defaults)(int i);         // default_unit_type and kin
    void (*close)();                 // disallow_more_unit_types and kin
    void (*bad_index)(int i);        // utype_error and kin
    a_obj *(*make_object)(int i);    // new_utype and kin
    int (*is_type)(a_obj *obj);      // utypep and kin
    const char *list_symbol;         // "u*" and kin
};

extern const a_typekind typekinds[NUMTYPEKINDS];

// The descriptor of kind number kind; any number outside the kinds answers
// the advance kind, the last row.
const a_typekind &typekind(int kind);

// Bad-index reports ("Bad utype %d" and the like), as run warnings.
void utype_error(int u);
void mtype_error(int m);
void ttype_error(int t);
void atype_error(int a);

void init_types();
// No type of any kind, nothing allocated and every kind open, as at process
// start; the records' arrays are freed.
void reset_types();

// Each answers the new type's index, or -1 when the kind is closed or
// already holds 32767 types.
int create_unit_type();
int create_material_type();
int create_terrain_type();
int create_advance_type();

void default_unit_type(int u);
void default_material_type(int m);
void default_terrain_type(int t);
void default_advance_type(int a);

const char *index_type_name(int kind);
int numtypes_from_index_type(int kind);

// Closing a kind: no more types of it may be created.  Unit and terrain
// types also get their scratch arrays, terrain types their chains.
void disallow_more_unit_types();
void disallow_more_material_types();
void disallow_more_terrain_types();
void disallow_more_advance_types();
void count_terrain_subtypes();

// Property accessors: one range test and one load.  After a bad index they
// answer the row's default: its number, the shared empty text or nil.
#define PROP_RESULT_NUM int
#define PROP_RESULT_STR const char *
#define PROP_RESULT_OBJ a_obj *
#define PROP_BAD_NUM(dflt) (dflt)
#define PROP_BAD_STR(dflt) shared_empty_text
#define PROP_BAD_OBJ(dflt) lispnil
#define PROP_ACCESSOR(k, kind, field, acc, dflt)       \
    inline PROP_RESULT_##kind acc(int i)               \
    {                                                  \
        if (i < 0 || i >= num##k##types) {             \
            k##type_error(i);                          \
            return PROP_BAD_##kind(dflt);              \
        }                                              \
        return k##types[i].field;                      \
    }

#define DEF_PROP(kind, key, field, acc, dflt, lo, hi, doc) PROP_ACCESSOR(u, kind, field, acc, dflt)
#include "core/utype.def"
#undef DEF_PROP
#define DEF_PROP(kind, key, field, acc, dflt, lo, hi, doc) PROP_ACCESSOR(m, kind, field, acc, dflt)
#include "core/mtype.def"
#undef DEF_PROP
#define DEF_PROP(kind, key, field, acc, dflt, lo, hi, doc) PROP_ACCESSOR(t, kind, field, acc, dflt)
#include "core/ttype.def"
#undef DEF_PROP
#define DEF_PROP(kind, key, field, acc, dflt, lo, hi, doc) PROP_ACCESSOR(a, kind, field, acc, dflt)
#include "core/atype.def"
#undef DEF_PROP

#undef PROP_ACCESSOR
#undef PROP_RESULT_NUM
#undef PROP_RESULT_STR
#undef PROP_RESULT_OBJ
#undef PROP_BAD_NUM
#undef PROP_BAD_STR
#undef PROP_BAD_OBJ

#endif
