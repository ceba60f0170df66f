// Definition-language values: objects, symbols, the reader, the printers
// and the small evaluator.

#ifndef PELKO_CORE_LISP_H
#define PELKO_CORE_LISP_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct a_symbol;

// Kinds of definition-language values.
enum lisp_type : int32_t {
    NIL = 0,
    CONS = 1,
    NUMBER = 2,
    STRING = 3,
    SYMBOL = 4,
    UTYPE = 5,
    MTYPE = 6,
    TTYPE = 7,
    ATYPE = 8,
    POINTER = 9,
    EOFOBJ = 10
};

// Objects live in one arena reserved once per process; a reference held
// inside an object is a 32-bit count of 4-byte units from the arena's base
// (0 standing for no object), so that an object takes 12 bytes.  The
// members below keep the names and behave like the pointers they stand for:
// each converts to its pointer, takes one in assignment, and reaches through
// with ->.
namespace lisp_store {
// The arena's first byte; set before the first object is made.
extern char *arena_base;
// The symbol entries and the data of pointer objects, by their references
// (entry 0 of each is null).
extern a_symbol **symbol_entries;
extern char **pointer_datas;
uint32_t symbol_entry_ref(a_symbol *entry);
uint32_t pointer_data_ref(char *data);
// Bytes of objects, symbol entries and texts made since the last reset, and
// bytes the arena can hold.
size_t arena_bytes_used();
size_t arena_bytes_reserved();
// Where the part of the arena asked to be backed by large pages begins: null
// until the objects have filled large_page_arena_bytes (core/limits.h), and
// where the system declined the advice.  Kept across resets.
const char *arena_large_pages_from();
}  // namespace lisp_store

struct a_obj;

// A reference to an object.
struct a_obj_ref {
    uint32_t ref;
    operator a_obj *() const {
        return ref == 0 ? nullptr
                        : reinterpret_cast<a_obj *>(lisp_store::arena_base + (uint64_t)ref * 4);
    }
    a_obj_ref &operator=(a_obj *obj) {
        ref = obj == nullptr ? 0
                             : (uint32_t)((reinterpret_cast<char *>(obj) - lisp_store::arena_base) / 4);
        return *this;
    }
    a_obj *operator->() const { return *this; }
};

// A text pointer kept in two 4-byte halves.
struct a_text_ref {
    uint32_t low;
    uint32_t high;
    operator char *() const { return reinterpret_cast<char *>(((uint64_t)high << 32) | low); }
    a_text_ref &operator=(char *text) {
        uint64_t bits = reinterpret_cast<uint64_t>(text);
        low = (uint32_t)bits;
        high = (uint32_t)(bits >> 32);
        return *this;
    }
};

// A pointer filed in one of the tables above, by its entry there: Table is
// the table's first entry and RefOf files a pointer and answers its entry.
template <typename T, T **const *Table, uint32_t (*RefOf)(T *)>
struct a_table_ref {
    uint32_t ref;
    operator T *() const { return (*Table)[ref]; }
    a_table_ref &operator=(T *p) {
        ref = RefOf(p);
        return *this;
    }
    T *operator->() const { return *this; }
};
// A symbol object's entry, and a pointer object's data.
using a_symbol_ref = a_table_ref<a_symbol, &lisp_store::symbol_entries, lisp_store::symbol_entry_ref>;
using a_data_ref = a_table_ref<char, &lisp_store::pointer_datas, lisp_store::pointer_data_ref>;

// One value: a 32-bit kind and two 32-bit words whose meaning depends on
// the kind.
struct a_obj {
    int32_t type;
    union {
        struct {
            a_obj_ref car;
            a_obj_ref cdr;
        } cons;
        int32_t num;
        a_text_ref str;
        struct {
            a_symbol_ref symentry;
            a_obj_ref value;
        } sym;
        int32_t typeindex;
        struct {
            a_obj_ref name;
            a_data_ref data;
        } ptr;
    } v;
};
static_assert(sizeof(a_obj) == 12 && alignof(a_obj) == 4, "objects take 12 bytes");

// One interned name.
struct a_symbol {
    char *name;
    a_obj *symbol;
    unsigned char constantp;
    a_symbol *next;
};

// Sentinels, compared by identity.
extern a_obj *lispnil;
extern a_obj *lispeof;
extern a_obj *lispclosingparen;
extern a_obj *lispunbound;

// 256 hash chains of interned symbols.
extern a_symbol **symboltable;

void init_lisp();
// While a module load is under way, list builders draw from one budget of
// cells for the whole load (max_built_cells_per_load); outside a load only
// the length of each list is capped.
void start_load_list_budget();
void end_load_list_budget();
// The definition language as at process start: no objects, no symbols and
// the reader at rest.  Every object and symbol made so far, with the texts
// of string objects and names, is freed: nothing may point at them after.
void reset_lisp();

// Constructors.
a_obj *new_object();
// Small values share one object each: numbers are never changed in place.
a_obj *new_number(int n);
a_obj *new_utype(int i);
a_obj *new_mtype(int i);
a_obj *new_ttype(int i);
a_obj *new_atype(int i);
a_obj *new_string(const char *text);  // keeps the pointer, makes no copy
a_obj *new_pointer(a_obj *name, char *data);
// A copy of a text that belongs to one game (a unit's name, say) and so
// lives, like the objects, until the engine is reset.
char *copy_game_text(const char *text);
a_obj *cons(a_obj *head, a_obj *tail);
int symbol_hash(const char *name);
a_symbol *lookup_symbol(const char *name);  // null when not interned
a_obj *intern_symbol(const char *name);

// Accessors.
a_obj *car(a_obj *obj);
a_obj *cdr(a_obj *obj);
a_obj *cadr(a_obj *obj);
a_obj *cddr(a_obj *obj);
a_obj *caddr(a_obj *obj);
a_obj *cdddr(a_obj *obj);
void set_cdr(a_obj *cell, a_obj *tail);
char *c_string(a_obj *obj);
// The text of a string object and the data of a pointer object, as plain
// pointers.
inline char *string_text(const a_obj *obj) { return obj->v.str; }
inline char *pointer_data(const a_obj *obj) { return obj->v.ptr.data; }
int c_number(a_obj *obj);
void type_warning(const char *funname, a_obj *obj, const char *kindname, a_obj *subst);

// Predicates (1 or 0).
int numberp(a_obj *obj);
int stringp(a_obj *obj);
int symbolp(a_obj *obj);
int consp(a_obj *obj);
int utypep(a_obj *obj);
int mtypep(a_obj *obj);
int ttypep(a_obj *obj);
int atypep(a_obj *obj);
int pointerp(a_obj *obj);
int listp(a_obj *obj);
int numberishp(a_obj *obj);

// Symbols and their global bindings.
a_obj *symbol_value(a_obj *sym);
a_obj *setq(a_obj *sym, a_obj *value);
void makunbound(a_obj *sym);
void flag_as_constant(a_obj *sym);
int constantp(a_obj *sym);
int boundp(a_obj *sym);

// Lists and structure.
int equal(a_obj *a, a_obj *b);
int length(a_obj *list);
a_obj *elt(a_obj *list, int n);
a_obj *reverse(a_obj *list);
a_obj *append_two_lists(a_obj *a, a_obj *b);
a_obj *append_lists(a_obj *lists);
a_obj *remove_from_list(a_obj *item, a_obj *list);
a_obj *find_at_key(a_obj *list, const char *key);
a_obj *replace_at_key(a_obj *list, const char *key, a_obj *value);
void push_binding(a_obj **list, a_obj *key, a_obj *value);
void push_cdr_binding(a_obj **list, a_obj *key, a_obj *value);
void push_key_int_binding(a_obj **list, int keyword, int n);

// Reader.

// The state of one read call.
struct a_read_source {
    int is_file;
    union {
        FILE *fp;
        const char *str;
    } source;
    // The bytes being scanned in place: [cur, lim) are ready to be read,
    // and for a file, base is where the stream itself stands (the bytes
    // from base to cur are read but not yet given out by the stream).
    const unsigned char *base;
    const unsigned char *cur;
    const unsigned char *lim;
    char context[129];
    int64_t nread;  // a single string token may pass 2^31 characters
    int depth;      // list and quote nesting of the form being read
    int failed;     // this read already failed and was reported
};

// The longest symbol name the reader keeps.
constexpr int max_token_length = 1000;

struct a_module;

// Where the reader stands, in one record so that loading a module can keep
// and give back the whole of it: the module whose forms are being read (the
// definition layer's curmodule), whether forms are read or skipped by a
// conditional region, the depth of nested block comments, and the line
// counters of the form being read (null between reads).
struct a_reader_state {
    a_module *module;
    int actually_read_lisp;
    int commentdepth;
    int *start_line;
    int *end_line;
};
extern a_reader_state reader_state;
// The record's fields by their own names.
extern int &commentdepth;
extern int &actually_read_lisp;

a_obj *read_form(FILE *fp, int *p1, int *p2);
a_obj *read_form_from_string(const char *str, int *p1, int *p2, const char **endstr);
a_obj *read_form_from_string(char *str, int *p1, int *p2, char **endstr);

// Printers.
// How a printer writes a type object.  Without one it is shown by its kind
// and index ("u#3", "m#0", "t#12", "a#1"), which is for the eye only: it
// does not read back.  The writers of saved games give the type's name
// instead.
using type_namer = std::string (*)(a_obj *type);
// False when the value was too deep or too large to print whole, so that
// some of it was printed as " ... ".
bool fprintlisp(FILE *fp, a_obj *obj, type_namer names = nullptr);
void fprint_list(FILE *fp, a_obj *list);
void sprintlisp(char *buf, a_obj *obj, int len, type_namer names = nullptr);
void sprint_list(char *buf, a_obj *list, int len);
const char *escaped_symbol(const char *name);
const char *escaped_string(const char *text);
char *safe_escaped_string(const char *text, int len);  // release with free()
// The symbol name and the string as the file printer writes them (bars and
// quotes where needed), whole, in storage of their own.
std::string printed_symbol(const char *name);
std::string printed_string(const char *text);
void print_form_and_value(FILE *fp, a_obj *form);

// Evaluator, weighted choice and interpolation.
a_obj *eval(a_obj *form);
a_obj *eval_symbol(a_obj *sym);
a_obj *eval_list(a_obj *list);
int eval_boolean_expression(a_obj *expr, int (*fn)(a_obj *), int dflt);
int eval_number(a_obj *form, int *valid);
a_obj *choose_from_weighted_list(a_obj *list, int *total, int flat);
int interpolate_in_list(int x, a_obj *list, int *result);
int interpolate_in_list_ext(int x, a_obj *list, int mindo, int minval, int lowval,
                            int maxdo, int maxval, int highval, int *result);
void interp_short_array(short *values, a_obj *list, int max);
void interp_long_array(int32_t *values, a_obj *list, int max);

#endif
