// Type records, property rows, the kind descriptors, creation and closing of
// index types.  What is the same for every kind is written once and expanded
// per row of kind.def; only closing differs by kind and is written out.
//
// Closing a kind: once a kind is closed no type of it can be added, because
// tables and per-type arrays are sized by the count at that moment.  Closing
// unit and terrain types also makes their scratch arrays, and closing terrain
// makes the three chains that link the auxiliary terrain (borders,
// connections, coatings) in type order, then counts the subtypes.  The
// chains keep the size they were made with and link only the types within
// it; a type beyond it is counted but not linked.
#include "core/types.h"

#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "core/util.h"

const char shared_empty_text[] = "";

int16_t numutypes, nummtypes, numttypes, numatypes;

#define DEF_KIND(code, l, word, first_capacity) \
    l##type *l##types;                          \
    int32_t curmax##l##types = first_capacity;  \
    int16_t canadd##l##type = 1;
#include "core/kind.def"
#undef DEF_KIND

int32_t *tmp_u_array;
int32_t *tmp_t_array;

int32_t numcelltypes, numbordtypes, numconntypes, numcoattypes;
int16_t first_auxt_type = -1, first_bord_type = -1, first_conn_type = -1;
int16_t *next_auxt_type, *next_bord_type, *next_conn_type;

// Records are reached through byte offsets held in 16 bits.
static_assert(std::is_standard_layout_v<utype> && std::is_standard_layout_v<mtype> &&
              std::is_standard_layout_v<ttype> && std::is_standard_layout_v<atype>);
static_assert(sizeof(utype) < 32768 && sizeof(mtype) < 32768 && sizeof(ttype) < 32768 &&
              sizeof(atype) < 32768);

// The most types of one kind; counts are 16-bit.
static constexpr int max_types_of_a_kind = 32767;

#define PROP_GETTERS_NUM(acc) acc, nullptr, nullptr
#define PROP_GETTERS_STR(acc) nullptr, acc, nullptr
#define PROP_GETTERS_OBJ(acc) nullptr, nullptr, acc
#define PROP_DFLTSTR_NUM nullptr
#define PROP_DFLTSTR_STR shared_empty_text
#define PROP_DFLTSTR_OBJ nullptr
#define DEF_PROP(kind, key, field, acc, dflt, lo, hi, doc)                                 \
    {key, PROP_GETTERS_##kind(acc), static_cast<int16_t>(offsetof(PROP_RECORD, field)), doc, \
     dflt, PROP_DFLTSTR_##kind, lo, hi},

#define PROP_RECORD utype
const propertydefn utypedefns[] = {
#include "core/utype.def"
    {nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0},
};
#undef PROP_RECORD

#define PROP_RECORD mtype
const propertydefn mtypedefns[] = {
#include "core/mtype.def"
    {nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0},
};
#undef PROP_RECORD

#define PROP_RECORD ttype
const propertydefn ttypedefns[] = {
#include "core/ttype.def"
    {nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0},
};
#undef PROP_RECORD

#define PROP_RECORD atype
const propertydefn atypedefns[] = {
#include "core/atype.def"
    {nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0},
};
#undef PROP_RECORD
#undef DEF_PROP

static_assert(std::size(utypedefns) == NUMUTYPEPROPS + 1);
static_assert(std::size(mtypedefns) == NUMMTYPEPROPS + 1);
static_assert(std::size(ttypedefns) == NUMTTYPEPROPS + 1);
static_assert(std::size(atypedefns) == NUMATYPEPROPS + 1);

// "Bad utype %d" and kin.
#define DEF_KIND(code, l, word, first_capacity) \
    void l##type_error(int i) { run_warning("Bad " #l "type %d", i); }
#include "core/kind.def"
#undef DEF_KIND

namespace {

template <typename T>
void release(T *&block)
{
    free(block);
    block = nullptr;
}

}  // namespace

void init_types()
{
    numutypes = nummtypes = numttypes = numatypes = 0;
    // A second start without a reset makes the records anew.
    release(utypes);
    release(mtypes);
    release(ttypes);
    release(atypes);
    utypes = static_cast<utype *>(xmalloc(static_cast<size_t>(curmaxutypes) * sizeof(utype)));
    mtypes = static_cast<mtype *>(xmalloc(static_cast<size_t>(curmaxmtypes) * sizeof(mtype)));
    ttypes = static_cast<ttype *>(xmalloc(static_cast<size_t>(curmaxttypes) * sizeof(ttype)));
    atypes = static_cast<atype *>(xmalloc(static_cast<size_t>(curmaxatypes) * sizeof(atype)));
}

// Appends one zeroed record to a kind's array, doubling the array when it is
// full.  A closed kind, or one at the most types, gets nothing: tables and
// per-type arrays sized at closing would otherwise be read past their ends.
template <typename T>
static int create_type(int kind, T *&array, int32_t &capacity, int16_t &count, int16_t canadd)
{
    if (!canadd)
        return -1;
    if (count >= max_types_of_a_kind) {
        init_warning("Too many %s types, at most %d", index_type_name(kind), max_types_of_a_kind);
        return -1;
    }
    if (count >= capacity) {
        size_t newcap = static_cast<size_t>(capacity) * 2;
        T *grown = static_cast<T *>(xmalloc(newcap * sizeof(T)));
        if (count > 0)
            memcpy(grown, array, static_cast<size_t>(count) * sizeof(T));
        free(array);
        array = grown;
        capacity = static_cast<int32_t>(newcap);
    }
    return count++;
}

#define DEF_KIND(code, l, word, first_capacity)                                            \
    int create_##word##_type()                                                           \
    {                                                                                    \
        return create_type(code, l##types, curmax##l##types, num##l##types, canadd##l##type); \
    }
#include "core/kind.def"
#undef DEF_KIND

// Walks a kind's rows and stores each default into the record.
static void fill_defaults(char *record, const propertydefn *rows)
{
    for (const propertydefn *row = rows; row->name != nullptr; ++row) {
        char *slot = record + row->offset;
        if (row->intgetter != nullptr) {
            if (row->dflt != 0)
                memcpy(slot, &row->dflt, sizeof(int16_t));
        } else if (row->strgetter != nullptr) {
            if (row->dfltstr != nullptr)
                memcpy(slot, &row->dfltstr, sizeof(const char *));
        } else {
            memcpy(slot, &lispnil, sizeof(a_obj *));
        }
    }
}

// Fills the defaults of record i of a kind, after its range test.
template <typename T>
static void default_type(T *array, int count, int i, void (*error)(int), const propertydefn *rows)
{
    if (i < 0 || i >= count) {
        error(i);
        return;
    }
    fill_defaults(reinterpret_cast<char *>(&array[i]), rows);
}

#define DEF_KIND(code, l, word, first_capacity)                                  \
    void default_##word##_type(int i)                                          \
    {                                                                          \
        default_type(l##types, num##l##types, i, l##type_error, l##typedefns); \
    }
#include "core/kind.def"
#undef DEF_KIND

// The descriptors.
#define DEF_KIND(code, l, word, first_capacity) \
    static char *word##_record(int i) { return reinterpret_cast<char *>(&l##types[i]); }
#include "core/kind.def"
#undef DEF_KIND

#define DEF_KIND(code, l, word, first_capacity)                                              \
    {#word,                    #l[0],                  &num##l##types,                       \
     &curmax##l##types,        word##_record,          offsetof(l##type, name),              \
     l##typedefns,             &canadd##l##type,       create_##word##_type,                 \
     default_##word##_type,    disallow_more_##word##_types, l##type_error,                  \
     new_##l##type,            l##typep,               #l "*"},
const a_typekind typekinds[NUMTYPEKINDS] = {
#include "core/kind.def"
};
#undef DEF_KIND

const a_typekind &typekind(int kind)
{
    return typekinds[(kind >= 0 && kind < NUMTYPEKINDS) ? kind : NUMTYPEKINDS - 1];
}

const char *index_type_name(int kind) { return typekind(kind).name; }

int numtypes_from_index_type(int kind) { return *typekind(kind).count; }

void disallow_more_unit_types()
{
    canaddutype = 0;
    if (tmp_u_array == nullptr)
        tmp_u_array = static_cast<int32_t *>(xmalloc(static_cast<size_t>(numutypes) * sizeof(int32_t)));
}

void disallow_more_material_types() { canaddmtype = 0; }

void disallow_more_advance_types() { canaddatype = 0; }

// Size in entries of the terrain chain arrays, fixed when they are made.
static int16_t terrain_chain_size;

void disallow_more_terrain_types()
{
    canaddttype = 0;
    size_t n = static_cast<size_t>(numttypes);
    if (tmp_t_array == nullptr)
        tmp_t_array = static_cast<int32_t *>(xmalloc(n * sizeof(int32_t)));
    if (next_auxt_type == nullptr || next_bord_type == nullptr || next_conn_type == nullptr)
        terrain_chain_size = numttypes;
    if (next_auxt_type == nullptr)
        next_auxt_type = static_cast<int16_t *>(xmalloc(n * sizeof(int16_t)));
    if (next_bord_type == nullptr)
        next_bord_type = static_cast<int16_t *>(xmalloc(n * sizeof(int16_t)));
    if (next_conn_type == nullptr)
        next_conn_type = static_cast<int16_t *>(xmalloc(n * sizeof(int16_t)));
    count_terrain_subtypes();
}

// Appends t to the chain given by its first element and next array; last
// holds the chain's current last member.
static void chain_append(int16_t &first, int16_t *next, int16_t &last, int t)
{
    assert(next != nullptr && t >= 0 && t < terrain_chain_size);
    if (last < 0)
        first = static_cast<int16_t>(t);
    else
        next[last] = static_cast<int16_t>(t);
    last = static_cast<int16_t>(t);
}

void count_terrain_subtypes()
{
    first_auxt_type = first_bord_type = first_conn_type = -1;
    numcelltypes = numbordtypes = numconntypes = numcoattypes = 0;
    // The chains exist only once terrain types are closed; before that only
    // the classes are counted.
    bool chains = next_auxt_type != nullptr && next_bord_type != nullptr &&
                  next_conn_type != nullptr;
    int16_t last_auxt = -1, last_bord = -1, last_conn = -1;
    for (int t = 0; t < numttypes; ++t) {
        int s = ttypes[t].subtype;
        bool linked = chains && t < terrain_chain_size;
        if (linked && s >= 1 && s <= 3)
            chain_append(first_auxt_type, next_auxt_type, last_auxt, t);
        switch (s) {
        case 0:
            ++numcelltypes;
            break;
        case 1:
            ++numbordtypes;
            if (linked)
                chain_append(first_bord_type, next_bord_type, last_bord, t);
            break;
        case 2:
            ++numconntypes;
            if (linked)
                chain_append(first_conn_type, next_conn_type, last_conn, t);
            break;
        case 3:
            ++numcoattypes;
            break;
        default:
            break;
        }
    }
    if (last_auxt >= 0)
        next_auxt_type[last_auxt] = -1;
    if (last_bord >= 0)
        next_bord_type[last_bord] = -1;
    if (last_conn >= 0)
        next_conn_type[last_conn] = -1;
}


void reset_types()
{
    numutypes = nummtypes = numttypes = numatypes = 0;
    release(utypes);
    release(mtypes);
    release(ttypes);
    release(atypes);
    curmaxutypes = 100;
    curmaxmtypes = 20;
    curmaxttypes = 40;
    curmaxatypes = 200;
    canaddutype = canaddmtype = canaddttype = canaddatype = 1;
    release(tmp_u_array);
    release(tmp_t_array);
    numcelltypes = numbordtypes = numconntypes = numcoattypes = 0;
    first_auxt_type = first_bord_type = first_conn_type = -1;
    release(next_auxt_type);
    release(next_bord_type);
    release(next_conn_type);
    terrain_chain_size = 0;
}
