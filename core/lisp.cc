// Definition-language values: objects, symbols, the reader, the printers
// and the small evaluator.
//
// Design notes.
// - Symbols sit in 256 hash chains in the order they were interned, which is
//   what anything walking the table sees; a name index beside the chains
//   makes looking a name up take constant time.
// - Conditional reading: while actually_read_lisp is 0 (inside the false
//   branch of a module's conditional), the reader still scans every token to
//   keep its place and its line counts, but makes no objects and interns no
//   names; only "else" and "end-if" come back as symbols, so that the form
//   interpreter can find where the branch ends.
// - Nothing that outside text controls may exhaust the stack or the machine:
//   the reader gives up forms nested deeper than max_read_depth, and every
//   walk that recurses on a value (evaluation, comparison, printing, boolean
//   expressions) follows heads by recursion but tails by loops, stops past
//   max_value_depth, and shares one budget of cells per outermost walk, so
//   that a small value with much shared structure cannot make the work
//   exponential.  The limits are in core/limits.h.

#include "core/lisp.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/frontend.h"
#include "core/hooks.h"
#include "core/limits.h"
#include "core/platform.h"
#include "core/util.h"

a_obj *lispnil;
a_obj *lispeof;
a_obj *lispclosingparen;
a_obj *lispunbound;

a_symbol **symboltable;

a_reader_state reader_state = {nullptr, 1, 0, nullptr, nullptr};
int &commentdepth = reader_state.commentdepth;
int &actually_read_lisp = reader_state.actually_read_lisp;

namespace {

constexpr int escape_buffer_size = 255;
constexpr int message_room = 255;

// Shared by escaped_symbol and escaped_string.
char *escapebuf;

// Every interned name, keyed on the entry's own copy of it, so that a lookup
// costs one hash however full the chains of symboltable are. The chains stay
// as they are; this only finds an entry faster.
//
// Open addressing over a power-of-two table, at most half full: each slot
// keeps the name's hash and length beside the entry, so that a probe
// compares text only for the name itself.
class symbol_index {
  public:
    a_symbol *find(const char *name, size_t len) const {
        if (slots_.empty())
            return nullptr;
        uint64_t h = hash(name, len);
        for (size_t i = h & mask_;; i = (i + 1) & mask_) {
            const slot &s = slots_[i];
            if (s.entry == nullptr)
                return nullptr;
            if (s.hash == (uint32_t)h && s.len == len && memcmp(s.entry->name, name, len) == 0)
                return s.entry;
        }
    }

    // Files an entry whose name, of len characters, is not filed yet.
    void add(a_symbol *entry, size_t len) {
        if ((count_ + 1) * 2 > slots_.size())
            grow();
        place(entry, len, hash(entry->name, len));
        ++count_;
    }

    void clear() {
        std::vector<slot>().swap(slots_);
        mask_ = 0;
        count_ = 0;
    }

  private:
    struct slot {
        uint32_t hash;
        uint32_t len;
        a_symbol *entry;
    };

    // Eight bytes at a time; the order of names never depends on it.
    static uint64_t hash(const char *p, size_t n) {
        uint64_t h = (uint64_t)n * 0x9E3779B97F4A7C15ull;
        while (n >= 8) {
            uint64_t w;
            memcpy(&w, p, 8);
            h = (h ^ w) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
            p += 8;
            n -= 8;
        }
        if (n > 0) {
            uint64_t w = 0;
            memcpy(&w, p, n);
            h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
        }
        h ^= h >> 29;
        return h;
    }

    // The slot index takes the hash's low bits, which the slot keeps.
    void place(a_symbol *entry, size_t len, uint64_t h) {
        size_t i = h & mask_;
        while (slots_[i].entry != nullptr)
            i = (i + 1) & mask_;
        slots_[i] = slot{(uint32_t)h, (uint32_t)len, entry};
    }

    void grow() {
        std::vector<slot> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 1024 : old.size() * 2, slot{0, 0, nullptr});
        mask_ = slots_.size() - 1;
        for (const slot &s : old)
            if (s.entry != nullptr)
                place(s.entry, s.len, s.hash);
    }

    std::vector<slot> slots_;
    size_t mask_ = 0;
    size_t count_ = 0;
};
symbol_index symbolindex;

// The empty text that c_string answers for values without text.
char empty_text[1];

// Where every object lives, and beside the objects the symbol entries and
// the texts of string objects and names: one range of addresses reserved at
// the first object and kept for the life of the process, handed out front
// to back, so that a 32-bit reference reaches any object.  Reserving costs
// nothing until a page is touched: a page is taken as the objects reach it,
// readied a little ahead of them on a thread of its own, and only once they
// fill large_page_arena_bytes is the rest of the range asked to be backed by
// large pages.  reset_lisp empties it, keeps its first pages (cleared) for
// the next game and gives the rest back to the system, so that a process
// reading game after game neither grows nor takes every page anew.
class object_arena {
  public:
    // A zero-filled object.
    a_obj *take() {
        if (static_cast<size_t>(end_ - next_) < sizeof(a_obj))
            reserve();
        a_obj *obj = reinterpret_cast<a_obj *>(next_);
        advance(sizeof(a_obj));
        return obj;
    }

    // Zero-filled room for size bytes, aligned to 8 bytes.
    void *take_room(size_t size) {
        if (base_ == nullptr)
            reserve();
        size_t skip = round_up(next_ - base_, room_alignment) - (next_ - base_);
        if (size > static_cast<size_t>(end_ - next_) || skip > static_cast<size_t>(end_ - next_) - size)
            exhausted();
        next_ += skip;
        void *room = next_;
        advance(size);
        return room;
    }

    // Forgets every object: the kept pages are cleared, the others given
    // back, those readied ahead of the objects with them.
    void release() {
        if (base_ == nullptr)
            return;
        platform_stop_readying_pages();
        // The kept part ends on a page boundary, so that the rest is given
        // back in whole pages; pages readied and never written hold zeros.
        char *kept = std::min(touched_, base_ + round_up(first_ - base_ + kept_bytes, page_bytes));
        memset(first_, 0, kept - first_);
        char *given_from = base_ + round_up(kept - base_, page_bytes);
        char *given_to = base_ + round_up(std::max(touched_, readied_) - base_, page_bytes);
        if (!platform_give_back_pages(given_from, std::max(given_from, given_to)))
            memset(kept, 0, touched_ - kept);
        next_ = touched_ = ready_mark_ = readied_ = first_;
    }

    size_t used() const { return next_ - first_; }
    size_t capacity() const { return end_ - first_; }
    const char *large_pages_from() const { return large_from_; }

  private:
    static constexpr size_t largest = (size_t)16 << 30;
    static constexpr size_t smallest = (size_t)64 << 20;
    static constexpr size_t page_bytes = 4096;
    static constexpr size_t room_alignment = 8;
    static_assert(alignof(a_symbol) <= room_alignment && alignof(a_obj) <= room_alignment);
    // Kept, cleared, for the next game: a process that reads game after
    // game would otherwise give the same pages back and take them again.
    static constexpr size_t kept_bytes = (size_t)16 << 20;

    // Pages are readied ahead of the furthest object, on a thread of their
    // own, as far as the objects already reach, between these two, so that
    // a small game takes little more than it writes while a large read
    // seldom stops for a page; the next request comes when the objects have
    // gone half as far.
    static constexpr size_t ready_least = (size_t)64 << 10;
    static constexpr size_t ready_most = (size_t)2 << 20;

    static size_t round_up(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

    void advance(size_t size) {
        next_ += size;
        if (next_ > touched_) {
            touched_ = next_;
            if (touched_ >= ready_mark_)
                ready_ahead();
        }
    }

    // The pages just ahead of the objects made ready while the objects are
    // being made, on a thread of their own.
    void ready_ahead() {
        const size_t reach = touched_ - first_;
        if (!advised_ && reach >= static_cast<size_t>(large_page_arena_bytes)) {
            // Only advice: where the system declines, small pages serve.
            char *from = base_ + round_up(touched_ - base_, platform_large_page);
            if (end_ > from && platform_advise_large_pages(from, end_))
                large_from_ = from;
            advised_ = true;
        }
        const size_t ahead = std::clamp(round_up(reach, page_bytes), ready_least, ready_most);
        char *to = touched_ + std::min<size_t>(ahead, end_ - touched_);
        platform_ready_pages(touched_, to);
        readied_ = to;
        ready_mark_ = touched_ + std::min<size_t>(ahead / 2, end_ - touched_);
    }

    [[noreturn]] void exhausted() {
        run_error("Memory exhausted!! (%lld objects)", (long long)(capacity() / sizeof(a_obj)));
        exit(1);
    }

    void reserve() {
        if (base_ != nullptr)
            exhausted();
        for (size_t size = largest; size >= smallest; size /= 2) {
            void *room = platform_reserve(size);
            if (room == nullptr)
                continue;
            base_ = static_cast<char *>(room);
            // Reference 0 stands for no object, so the first object sits one
            // object's length in; references count 4-byte units, and the
            // last object must end within 2^32 of them.
            first_ = base_ + sizeof(a_obj);
            size_t usable = std::min(size, ((size_t)1 << 32) * 4) - sizeof(a_obj);
            end_ = first_ + usable / sizeof(a_obj) * sizeof(a_obj);
            next_ = touched_ = ready_mark_ = readied_ = first_;
            lisp_store::arena_base = base_;
            return;
        }
        memory_exhausted = 1;
        run_error("Memory exhausted!!");
        exit(1);
    }

    char *base_ = nullptr;
    char *first_ = nullptr;
    char *next_ = nullptr;
    char *end_ = nullptr;
    // Just past the furthest object handed out since the last release.
    char *touched_ = nullptr;
    // Where the furthest object asks for more pages to be readied, and the
    // end of the pages asked for so far.
    char *ready_mark_ = nullptr;
    char *readied_ = nullptr;
    // Whether the range past large_page_arena_bytes was advised for large
    // pages, and where the pages the system took the advice for begin.
    bool advised_ = false;
    char *large_from_ = nullptr;
};
object_arena value_arena;

// The symbol entries and the texts of string objects and names, handed out
// front to back from pieces of the arena and given back with it by
// reset_lisp, so that every game read or played leaves nothing behind.
// Nothing is freed one by one; a game's texts last until the engine is
// reset, as the engine's other records do.
class object_pool {
  public:
    // Zero-filled room for size bytes, aligned for any record made here; a
    // process that cannot have it ends, as when the objects fill the arena.
    void *take(size_t size) {
        size = (size + alignment - 1) & ~(alignment - 1);
        if (size > static_cast<size_t>(end_ - next_)) {
            // A long text gets room of its own, so that the piece being
            // filled is not left mostly empty.
            if (size > piece_size / 4)
                return own_room(size);
            char *piece = static_cast<char *>(own_room(piece_size));
            next_ = piece;
            end_ = piece + piece_size;
        }
        void *room = next_;
        next_ += size;
        return room;
    }

    // A copy of the text up to its first NUL.
    char *copy(const char *text) { return copy(text, strlen(text)); }

    // The first len bytes of text, with a NUL after them.
    char *copy(const char *text, size_t len) {
        char *room = static_cast<char *>(take(len + 1));
        memcpy(room, text, len);
        room[len] = '\0';
        copymalloc += static_cast<int64_t>(len + 1);
        return room;
    }

    // The bytes of the piece being filled that are still to be handed out,
    // where the pieces are taken from the arena.
    size_t arena_bytes_left() const {
#ifdef PELKO_SANITIZED
        return 0;
#else
        return static_cast<size_t>(end_ - next_);
#endif
    }

    // Forgets every piece; the arena's release that follows clears them.
    void release() {
        for (void *block : blocks_)
            free(block);
        std::vector<void *>().swap(blocks_);
        next_ = end_ = nullptr;
    }

  private:
    static constexpr size_t alignment = alignof(a_obj) > alignof(a_symbol) ? alignof(a_obj)
                                                                           : alignof(a_symbol);
    // Within the least the arena readies ahead of its objects, so that a
    // new piece finds its pages readied too.
    static constexpr size_t piece_size = (size_t)16 << 10;

    void *own_room(size_t size) {
#ifdef PELKO_SANITIZED
        // The sanitizers keep the books of every block: blocks of their own
        // there, so that writing past one is caught.
        void *block = calloc(1, size);
        if (block == nullptr) {
            memory_exhausted = 1;
            run_error("Memory exhausted!!");
            exit(1);
        }
        blocks_.push_back(block);
        return block;
#else
        return value_arena.take_room(size);
#endif
    }

    std::vector<void *> blocks_;
    char *next_ = nullptr;
    char *end_ = nullptr;
};
// Made once and never destroyed, so that the blocks stay reachable through
// it to the very end of the process, where the leak checker looks.
object_pool &value_pool = *new object_pool;

// Entries 1.. of the symbol entries and of the pointer data the objects
// refer to; entry 0 is null.  Never destroyed, as the pool, so that what
// they point at stays reachable to the end of the process.
std::vector<a_symbol *> &symbol_entry_table = *new std::vector<a_symbol *>(1, nullptr);
std::vector<char *> &pointer_data_table = *new std::vector<char *>(1, nullptr);

// The shared objects of small numbers, made on first use.
constexpr int smallest_shared_number = -1;
constexpr int largest_shared_number = 1023;
a_obj *shared_numbers[largest_shared_number - smallest_shared_number + 1];


// Prints an object for a message.
struct printed_obj {
    char text[message_room + 1];
    explicit printed_obj(a_obj *obj) { sprintlisp(text, obj, message_room); }
};

int32_t saturate32(int64_t v) {
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return (int32_t)v;
}

bool is_blank(int ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

bool is_digit(int ch) { return ch >= '0' && ch <= '9'; }

// Builds a proper list front to back in one pass.
struct list_builder {
    a_obj *head;
    a_obj *last = nullptr;
    list_builder() : head(lispnil) {}
    void add(a_obj *elem) {
        a_obj *cell = cons(elem, lispnil);
        if (last == nullptr)
            head = cell;
        else
            last->v.cons.cdr = cell;
        last = cell;
    }
};

// The cell budget of the outermost walk under way; walks started inside it
// share it, so that nesting them does not multiply the work.
struct walk_budget {
    int64_t cells = 0;
    bool exhausted = false;
};
walk_budget *active_budget;

// One walk over the structure of a value. Lists nest through recursion on
// their heads (tails are followed in loops), so the depth counts nested
// lists. Past max_value_depth, or past max_walk_cells cells, the walk stops
// for good with one warning naming it, and the caller gives its bounded
// result.
class value_walk {
  public:
    explicit value_walk(const char *name) : name_(name) {
        if (active_budget == nullptr) {
            active_budget = &own_;
            owner_ = true;
        }
        budget_ = active_budget;
    }
    ~value_walk() {
        if (owner_)
            active_budget = nullptr;
    }
    value_walk(const value_walk &) = delete;
    value_walk &operator=(const value_walk &) = delete;

    // Goes one list deeper; false once the walk has stopped.
    bool enter() {
        if (stopped())
            return false;
        if (depth_ >= max_value_depth) {
            too_deep_ = true;
            run_warning("Value nested more than %d deep in %s, stopping", max_value_depth, name_);
            return false;
        }
        ++depth_;
        return true;
    }
    void leave() { --depth_; }

    // Counts one cell; false once the walk has stopped.
    bool visit() {
        if (stopped())
            return false;
        if (++budget_->cells > max_walk_cells) {
            budget_->exhausted = true;
            run_warning("Value too large in %s, stopping", name_);
            return false;
        }
        return true;
    }

    bool stopped() const { return too_deep_ || budget_->exhausted; }

  private:
    const char *name_;
    int depth_ = 0;
    bool too_deep_ = false;
    bool owner_ = false;
    walk_budget own_;
    walk_budget *budget_;
};

// Cells the list builders may still make in the load under way, or -1
// when no load is under way; the budget warns once per load.
int64_t load_list_cells_left = -1;
bool load_list_budget_warned = false;

// Past the longest list that may be built, or past what is left of the
// load's budget: a warning naming the builder, and nothing is built.
bool too_long_to_build(int64_t n, const char *builder) {
    if (n > max_built_list_length) {
        run_warning("List of more than %lld elements in %s, returning nil",
                    (long long)max_built_list_length, builder);
        return true;
    }
    if (load_list_cells_left < 0)
        return false;
    if (n > load_list_cells_left) {
        if (!load_list_budget_warned)
            run_warning("More than %lld list cells built in one load, %s returns nil",
                        (long long)max_built_cells_per_load, builder);
        load_list_budget_warned = true;
        return true;
    }
    load_list_cells_left -= n;
    return false;
}

// The length of a list, counted no further than just past the longest list
// that may be built.
int64_t capped_length(a_obj *list, int64_t already) {
    int64_t n = already;
    for (; list->type == CONS && n <= max_built_list_length; list = list->v.cons.cdr)
        ++n;
    return n;
}

}  // namespace

void start_load_list_budget() {
    load_list_cells_left = max_built_cells_per_load;
    load_list_budget_warned = false;
}

void end_load_list_budget() {
    load_list_cells_left = -1;
    load_list_budget_warned = false;
}

// Objects and symbols.

void init_lisp() {
    // The sentinels are compared by identity everywhere, so a second call
    // must not replace them.
    if (lispnil != nullptr)
        return;
    lispnil = new_object();
    lispnil->type = NIL;
    lispnil->v.cons.car = lispnil;
    lispnil->v.cons.cdr = lispnil;
    lispeof = new_object();
    lispeof->type = EOFOBJ;
    lispclosingparen = new_object();
    lispunbound = new_object();
    symboltable = (a_symbol **)xmalloc(256 * sizeof(a_symbol *));
    numsymbols = 0;
    if (engine_hooks.predefined_symbols == nullptr)
        missing_hook(HOOK_PREDEFINED_SYMBOLS);
    else
        engine_hooks.predefined_symbols();
    escapebuf = (char *)xmalloc(escape_buffer_size);
}

namespace lisp_store {
char *arena_base;
a_symbol **symbol_entries = symbol_entry_table.data();
char **pointer_datas = pointer_data_table.data();

namespace {
// Files a pointer in one of the tables and answers its reference.
template <typename T>
uint32_t table_ref(std::vector<T *> &table, T **&entries, T *entry) {
    if (entry == nullptr)
        return 0;
    table.push_back(entry);
    entries = table.data();
    return (uint32_t)(table.size() - 1);
}
}  // namespace

uint32_t symbol_entry_ref(a_symbol *entry) { return table_ref(symbol_entry_table, symbol_entries, entry); }
uint32_t pointer_data_ref(char *data) { return table_ref(pointer_data_table, pointer_datas, data); }

size_t arena_bytes_used() { return value_arena.used() - value_pool.arena_bytes_left(); }
size_t arena_bytes_reserved() { return value_arena.capacity(); }
const char *arena_large_pages_from() { return value_arena.large_pages_from(); }
}  // namespace lisp_store

a_obj *new_object() {
    a_obj *obj = value_arena.take();
    lispmalloc += sizeof(a_obj);
    return obj;
}

static a_obj *make_number(int n) {
    a_obj *obj = new_object();
    obj->type = NUMBER;
    obj->v.num = n;
    return obj;
}

a_obj *new_number(int n) {
    if (n < smallest_shared_number || n > largest_shared_number)
        return make_number(n);
    a_obj *&shared = shared_numbers[n - smallest_shared_number];
    if (shared == nullptr)
        shared = make_number(n);
    return shared;
}

static a_obj *new_type_object(lisp_type kind, int i) {
    a_obj *obj = new_object();
    obj->type = kind;
    obj->v.typeindex = i;
    return obj;
}

a_obj *new_utype(int i) { return new_type_object(UTYPE, i); }
a_obj *new_mtype(int i) { return new_type_object(MTYPE, i); }
a_obj *new_ttype(int i) { return new_type_object(TTYPE, i); }
a_obj *new_atype(int i) { return new_type_object(ATYPE, i); }

a_obj *new_string(const char *text) {
    a_obj *obj = new_object();
    obj->type = STRING;
    obj->v.str = const_cast<char *>(text);
    return obj;
}

a_obj *new_pointer(a_obj *name, char *data) {
    a_obj *obj = new_object();
    obj->type = POINTER;
    obj->v.ptr.name = name;
    obj->v.ptr.data = data;
    return obj;
}

char *copy_game_text(const char *text) { return value_pool.copy(text); }

a_obj *cons(a_obj *head, a_obj *tail) {
    if (!listp(tail))
        run_error("cdr of cons is not a list");
    a_obj *obj = new_object();
    obj->type = CONS;
    obj->v.cons.car = head;
    obj->v.cons.cdr = tail;
    return obj;
}

int symbol_hash(const char *name) {
    int32_t h = 0;
    for (const char *p = name; *p != '\0'; ++p)
        h ^= (int32_t)(signed char)*p;
    if (h < 0)
        h = -h;
    return h & 0xFF;
}

a_symbol *lookup_symbol(const char *name) { return symbolindex.find(name, strlen(name)); }

// The symbol of a name of len characters; the name needs no NUL after it.
static a_obj *intern_symbol_n(const char *name, size_t len) {
    a_symbol *entry = symbolindex.find(name, len);
    if (entry != nullptr)
        return entry->symbol;
    a_obj *sym = new_object();
    sym->type = SYMBOL;
    sym->v.sym.value = lispunbound;
    entry = static_cast<a_symbol *>(value_pool.take(sizeof(a_symbol)));
    entry->name = value_pool.copy(name, len);
    entry->symbol = sym;
    entry->constantp = 0;
    int h = symbol_hash(entry->name);
    entry->next = symboltable[h];
    symboltable[h] = entry;
    symbolindex.add(entry, len);
    sym->v.sym.symentry = entry;
    ++numsymbols;
    return sym;
}

a_obj *intern_symbol(const char *name) { return intern_symbol_n(name, strlen(name)); }

// Accessors.

static a_obj *list_word(a_obj *obj, bool first, const char *accessor) {
    if (obj->type == CONS)
        return first ? obj->v.cons.car : obj->v.cons.cdr;
    if (obj->type == NIL)
        return lispnil;
    printed_obj p(obj);
    run_error("%s of non-%s `%s'", accessor, "list", p.text);
    return lispnil;
}

a_obj *car(a_obj *obj) { return list_word(obj, true, "car"); }
a_obj *cdr(a_obj *obj) { return list_word(obj, false, "cdr"); }
a_obj *cadr(a_obj *obj) { return car(cdr(obj)); }
a_obj *cddr(a_obj *obj) { return cdr(cdr(obj)); }
a_obj *caddr(a_obj *obj) { return car(cdr(cdr(obj))); }
a_obj *cdddr(a_obj *obj) { return cdr(cdr(cdr(obj))); }

void set_cdr(a_obj *cell, a_obj *tail) {
    if (cell->type == CONS) {
        cell->v.cons.cdr = tail;
        return;
    }
    printed_obj p(cell);
    run_error("%s of non-%s `%s'", "set_cdr", "cons", p.text);
}

char *c_string(a_obj *obj) {
    if (obj->type == STRING)
        return obj->v.str;
    if (obj->type == SYMBOL)
        return obj->v.sym.symentry->name;
    type_warning("c_string", obj, "string/symbol", lispnil);
    empty_text[0] = '\0';
    return empty_text;
}

int c_number(a_obj *obj) {
    switch (obj->type) {
    case NUMBER:
        return obj->v.num;
    case UTYPE:
    case MTYPE:
    case TTYPE:
    case ATYPE:
        return obj->v.typeindex;
    default:
        type_warning("c_number", obj, "number", lispnil);
        return 0;
    }
}

void type_warning(const char *funname, a_obj *obj, const char *kindname, a_obj *subst) {
    printed_obj p1(obj);
    printed_obj p2(subst);
    run_warning("%s of non-%s `%s' being taken, returning `%s' instead", funname, kindname, p1.text,
                p2.text);
}

// Predicates.

int numberp(a_obj *obj) { return obj->type == NUMBER; }
int stringp(a_obj *obj) { return obj->type == STRING; }
int symbolp(a_obj *obj) { return obj->type == SYMBOL; }
int consp(a_obj *obj) { return obj->type == CONS; }
int utypep(a_obj *obj) { return obj->type == UTYPE; }
int mtypep(a_obj *obj) { return obj->type == MTYPE; }
int ttypep(a_obj *obj) { return obj->type == TTYPE; }
int atypep(a_obj *obj) { return obj->type == ATYPE; }
int pointerp(a_obj *obj) { return obj->type == POINTER; }
int listp(a_obj *obj) { return obj->type == NIL || obj->type == CONS; }

int numberishp(a_obj *obj) {
    switch (obj->type) {
    case NUMBER:
    case UTYPE:
    case MTYPE:
    case TTYPE:
    case ATYPE:
        return 1;
    default:
        return 0;
    }
}

// Bindings.

// The type-list symbols are bound on first use (lazy_bind); every look at a
// binding binds them first, so that they look bound from the start.
static void bind_if_lazy(a_obj *sym) {
    if (sym->v.sym.value != lispunbound)
        return;
    if (engine_hooks.lazy_bind == nullptr)
        missing_hook(HOOK_LAZY_BIND);
    else
        engine_hooks.lazy_bind(sym);
}

a_obj *symbol_value(a_obj *sym) {
    bind_if_lazy(sym);
    a_obj *value = sym->v.sym.value;
    if (value == lispunbound) {
        run_warning("unbound symbol `%s', substituting nil", c_string(sym));
        return lispnil;
    }
    return value;
}

a_obj *setq(a_obj *sym, a_obj *value) {
    if (!symbolp(sym)) {
        printed_obj p(sym);
        run_error("%s of non-%s `%s'", "setq", "symbol", p.text);
        return value;
    }
    if (constantp(sym)) {
        run_warning("Can't alter the constant `%s', ignoring attempt", c_string(sym));
        return value;
    }
    sym->v.sym.value = value;
    return value;
}

void makunbound(a_obj *sym) { sym->v.sym.value = lispunbound; }
void flag_as_constant(a_obj *sym) { sym->v.sym.symentry->constantp = 1; }
int constantp(a_obj *sym) { return sym->v.sym.symentry->constantp != 0; }
int boundp(a_obj *sym) {
    bind_if_lazy(sym);
    return sym->v.sym.value != lispunbound;
}

// Lists and structure.

static int equal_in(value_walk &walk, a_obj *a, a_obj *b) {
    // Heads recurse; tails are followed in a loop, so long lists cost no stack.
    if (a->type == CONS && b->type == CONS && a != b) {
        if (!walk.enter())
            return 0;
        int same = 1;
        for (; a->type == CONS && b->type == CONS && a != b; a = a->v.cons.cdr, b = b->v.cons.cdr) {
            if (!walk.visit() || !equal_in(walk, a->v.cons.car, b->v.cons.car)) {
                same = 0;
                break;
            }
        }
        walk.leave();
        if (!same)
            return 0;
    }
    // Two atoms, or the tails where the lists stopped running side by side.
    if (a->type != b->type)
        return 0;
    if (a == b)
        return 1;
    switch (a->type) {
    case NUMBER:
    case UTYPE:
    case MTYPE:
    case TTYPE:
    case ATYPE:
        return c_number(a) == c_number(b);
    case STRING:
    case SYMBOL:
        return strcmp(c_string(a), c_string(b)) == 0;
    case POINTER:
        return 0;
    default:
        case_panic("lisp type", a->type);
        return 0;
}
}

int equal(a_obj *a, a_obj *b) {
    value_walk walk("equal");
    return equal_in(walk, a, b);
}

int length(a_obj *list) {
    int n = 0;
    for (; list->type == CONS; list = list->v.cons.cdr)
        ++n;
    return n;
}

a_obj *elt(a_obj *list, int n) {
    while (n > 0 && list != lispnil) {
        list = cdr(list);
        --n;
    }
    return car(list);
}

a_obj *reverse(a_obj *list) {
    a_obj *result = lispnil;
    for (; list->type == CONS; list = list->v.cons.cdr)
        result = cons(list->v.cons.car, result);
    return result;
}

// Appends two lists whose total length the caller has checked.
static a_obj *append_checked(a_obj *a, a_obj *b) {
    if (!listp(a))
        a = cons(a, lispnil);
    if (!listp(b))
        b = cons(b, lispnil);
    if (b == lispnil)
        return a;
    if (a == lispnil)
        return b;
    list_builder copy;
    for (; a->type == CONS; a = a->v.cons.cdr)
        copy.add(a->v.cons.car);
    copy.last->v.cons.cdr = b;
    return copy.head;
}

a_obj *append_two_lists(a_obj *a, a_obj *b) {
    int64_t n = listp(a) ? capped_length(a, 0) : 1;
    n = listp(b) ? capped_length(b, n) : n + 1;
    if (too_long_to_build(n, "append"))
        return lispnil;
    return append_checked(a, b);
}

a_obj *append_lists(a_obj *lists) {
    if (lists == lispnil)
        return lispnil;
    if (!consp(lists))
        return cons(lists, lispnil);
    // Same result as appending each element to the appended rest, built
    // from the end without recursion.
    std::vector<a_obj *> parts;
    a_obj *rest = lists;
    int64_t total = 0;
    for (; rest->type == CONS; rest = rest->v.cons.cdr) {
        a_obj *part = rest->v.cons.car;
        parts.push_back(part);
        total = listp(part) ? capped_length(part, total) : total + 1;
        if (too_long_to_build(total, "append"))
            return lispnil;
    }
    a_obj *result = (rest == lispnil) ? lispnil : cons(rest, lispnil);
    for (size_t i = parts.size(); i > 0; --i)
        result = append_checked(parts[i - 1], result);
    return result;
}

a_obj *remove_from_list(a_obj *item, a_obj *list) {
    // One budget for all the comparisons: an element that cannot be
    // compared within it is kept.
    value_walk walk("equal");
    list_builder kept;
    for (; list->type == CONS; list = list->v.cons.cdr) {
        if (!equal_in(walk, item, list->v.cons.car))
            kept.add(list->v.cons.car);
    }
    return kept.head;
}

static a_obj *find_entry(a_obj *list, const char *key) {
    for (; list->type == CONS; list = list->v.cons.cdr) {
        a_obj *entry = list->v.cons.car;
        if (consp(entry) && stringp(entry->v.cons.car) && strcmp(entry->v.cons.car->v.str, key) == 0)
            return entry;
    }
    return nullptr;
}

a_obj *find_at_key(a_obj *list, const char *key) {
    a_obj *entry = find_entry(list, key);
    return entry != nullptr ? entry->v.cons.cdr : lispnil;
}

a_obj *replace_at_key(a_obj *list, const char *key, a_obj *value) {
    a_obj *entry = find_entry(list, key);
    if (entry != nullptr) {
        entry->v.cons.cdr = value;
        return list;
    }
    // Callers pass keys they do not own, so the entry keeps its own copy.
    return cons(cons(new_string(value_pool.copy(key)), value), list);
}

void push_binding(a_obj **list, a_obj *key, a_obj *value) {
    *list = cons(cons(key, cons(value, lispnil)), *list);
}

void push_cdr_binding(a_obj **list, a_obj *key, a_obj *value) { *list = cons(cons(key, value), *list); }

void push_key_int_binding(a_obj **list, int keyword, int n) {
    if (engine_hooks.keyword_name == nullptr) {
        missing_hook(HOOK_KEYWORD_NAME);
        return;
    }
    push_binding(list, intern_symbol(engine_hooks.keyword_name(keyword)), new_number(n));
}

// Reader.

namespace {

// The line counters of the current read call.
int *&start_line = reader_state.start_line;
int *&end_line = reader_state.end_line;

// One token at a time; reused so that reading allocates only results.
std::string tokenbuf;

char *contextbuf;

// Characters come from the bytes ready in [cur, lim): the stream's own
// buffer, or a stretch of the string. Only the end of that run and a
// file's carriage returns (a CR before an LF is dropped, as text_getc
// does) take the slow path.

// Keeps the last characters read for the context of warnings.
inline void note_char(a_read_source *src, int ch) {
    src->context[src->nread & 127] = (char)ch;
    ++src->nread;
}

// Notes a run of n characters read at once.
void note_run(a_read_source *src, const unsigned char *run, size_t n) {
    size_t from = n > 128 ? n - 128 : 0;
    for (size_t i = from; i < n; ++i)
        src->context[(src->nread + (int64_t)i) & 127] = (char)run[i];
    src->nread += (int64_t)n;
}

// The first stretch of a string looked at for its end; later stretches are
// as long as what the read has taken so far, so that finding the end costs
// no more than twice the text read, however long the string runs on.
constexpr size_t first_string_stretch = 256;

// Gives the bytes a file's reader has taken back to the stream, which then
// stands where the reader does, and looks at the bytes it has ready.
void sync_stream(a_read_source *src) {
    FILE *fp = src->source.fp;
    platform_stream_take(fp, (size_t)(src->cur - src->base));
    const unsigned char *begin = nullptr;
    size_t n = platform_stream_window(fp, &begin);
    src->base = src->cur = begin;
    src->lim = begin + n;
}

void start_source(a_read_source *src) {
    if (src->is_file) {
        src->base = src->cur = src->lim = nullptr;
        sync_stream(src);
    } else {
        src->base = src->cur = src->lim = (const unsigned char *)src->source.str;
    }
}

// Where the source stands once the read is over.
void finish_source(a_read_source *src) {
    if (src->is_file)
        sync_stream(src);
    else
        src->source.str = (const char *)src->cur;
}

[[gnu::noinline]] int src_getc_slow(a_read_source *src) {
    int ch;
    if (src->is_file) {
        sync_stream(src);
        ch = text_getc(src->source.fp);
        sync_stream(src);
        if (ch == EOF)
            return EOF;
    } else {
        if (src->cur == src->lim) {
            if (*src->cur == 0)
                return EOF;
            size_t taken = (size_t)(src->cur - (const unsigned char *)src->source.str);
            src->lim = src->cur + strnlen((const char *)src->cur, std::max(first_string_stretch, taken));
        }
        ch = *src->cur++;
    }
    note_char(src, ch);
    return ch;
}

inline int src_getc(a_read_source *src) {
    if (src->cur < src->lim && *src->cur != '\r') {
        int ch = *src->cur++;
        note_char(src, ch);
        return ch;
    }
    return src_getc_slow(src);
}

// Puts back the character just read.
void src_ungetc(a_read_source *src, int ch) {
    if (ch == EOF)
        return;
    --src->nread;
    if (src->cur > src->base || !src->is_file) {
        --src->cur;
        return;
    }
    // It came from the stream before its bytes were last looked at, and
    // the stream stands where the reader does.
    ungetc(ch, src->source.fp);
    sync_stream(src);
}

// Where a run of characters none of the stop set (a table of 256 flags),
// starting at cur, ends within the bytes ready.
const unsigned char *run_end(const a_read_source *src, const bool *stops) {
    const unsigned char *p = src->cur;
    while (p < src->lim && !stops[*p])
        ++p;
    return p;
}

// Takes such a run from the bytes ready, noting it, and answers where it
// starts and its length. The run may be empty; the character after it is
// left.
size_t take_run(a_read_source *src, const bool *stops, const unsigned char **start) {
    const unsigned char *p = run_end(src, stops);
    size_t n = (size_t)(p - src->cur);
    *start = src->cur;
    if (n > 0) {
        note_run(src, src->cur, n);
        src->cur = p;
    }
    return n;
}

// Stop sets for take_run: every character that needs a look of its own.
struct stop_set {
    bool stops[256] = {};
    stop_set(const char *chars) {
        stops[(unsigned char)'\r'] = true;
        stops[(unsigned char)'\n'] = true;
        for (const char *c = chars; *c != '\0'; ++c)
            stops[(unsigned char)*c] = true;
    }
};
const stop_set string_stops("\"\\");
const stop_set bar_stops("|\\");
const stop_set plain_stops(" \t()\";'`#\\");
const stop_set line_comment_stops("");
const stop_set block_comment_stops("#|");

void count_newline() {
    if (end_line != nullptr)
        ++*end_line;
    announce_read_progress();
}

// The first character of a top-level form starts its line range.
void mark_form_start(a_read_source *src) {
    if (src->depth == 0 && start_line != nullptr && end_line != nullptr)
        *start_line = *end_line;
}

const char *read_error_context(a_read_source *src) {
    if (contextbuf == nullptr)
        contextbuf = (char *)xmalloc(escape_buffer_size);
    std::string text = " (";
    char num[64];
    bool counters = (start_line != nullptr && end_line != nullptr);
    if (counters) {
        if (*start_line == *end_line)
            snprintf(num, sizeof num, "at line %d", *start_line);
        else
            snprintf(num, sizeof num, "lines %d to %d", *start_line, *end_line);
        text += num;
    }
    if (counters && src->nread > 0)
        text += ", ";
    if (src->nread > 0) {
        int64_t n = src->nread < 127 ? src->nread : 127;
        text += "context \"";
        for (int64_t i = src->nread - n; i < src->nread; ++i)
            text += src->context[i & 127];
        text += "\"";
    }
    text += ")";
    size_t len = text.size() < (size_t)escape_buffer_size - 1 ? text.size() : escape_buffer_size - 1;
    memcpy(contextbuf, text.data(), len);
    contextbuf[len] = '\0';
    return contextbuf;
}

enum token_kind { string_token, bar_token, plain_token };

bool ends_token(token_kind kind, int ch) {
    switch (kind) {
    case string_token:
        return ch == '"';
    case bar_token:
        return ch == '|';
    default:
        return is_blank(ch) || ch == '(' || ch == ')' || ch == ';' || ch == '"' || ch == '\'' ||
               ch == '`' || ch == '#';
    }
}

// Collects one token into tokenbuf. Strings are kept whole; symbol names
// stop at max_token_length characters.
void read_delimited_token(a_read_source *src, token_kind kind) {
    tokenbuf.clear();
    bool warned = false;
    const bool capped = (kind != string_token);
    const bool *stops = kind == string_token ? string_stops.stops
                        : kind == bar_token  ? bar_stops.stops
                                             : plain_stops.stops;
    auto keep = [&](const char *text, size_t n) {
        if (capped && tokenbuf.size() + n > (size_t)max_token_length) {
            if (!warned) {
                init_warning("exceeded max sym/str length (%d chars), ignoring rest", max_token_length);
                warned = true;
            }
            n = (size_t)max_token_length - tokenbuf.size();
        }
        tokenbuf.append(text, n);
    };
    for (;;) {
        // Ordinary characters are taken a run at a time.
        const unsigned char *run;
        size_t n = take_run(src, stops, &run);
        if (n > 0)
            keep((const char *)run, n);
        int ch = src_getc(src);
        if (ch == EOF)
            return;
        if (ends_token(kind, ch)) {
            if (kind == plain_token)
                src_ungetc(src, ch);
            return;
        }
        if (ch == '\\') {
            ch = src_getc(src);
            if (ch == EOF)
                return;
            if (ch == '0') {
                int value = 0;
                for (;;) {
                    int d = src_getc(src);
                    if (!is_digit(d)) {
                        src_ungetc(src, d);
                        break;
                    }
                    value = (value * 8 + (d - '0')) & 0xFF;
                }
                ch = value | 0x100;  // marks a byte made by an escape
            }
        }
        if (ch == '\n')
            count_newline();
        char byte = (char)(ch & 0xFF);
        keep(&byte, 1);
    }
}

// A plain token that starts with the character just read and ends, with no
// escape, before the end of the bytes ready is named where it lies,
// without a copy; false leaves everything as it was for the general
// path. The name stops at a NUL byte, as a copied token's does.
bool plain_token_in_place(a_read_source *src, int first, std::string_view *name) {
    if (src->cur <= src->base || src->cur[-1] != first)
        return false;
    const unsigned char *p = run_end(src, plain_stops.stops);
    const unsigned char *start = src->cur - 1;
    size_t n = (size_t)(p - start);
    // A file's CR may be the first of a pair read as one LF, which the
    // general path takes and puts back whole.
    if (p == src->lim || *p == '\\' || (*p == '\r' && src->is_file) || n > (size_t)max_token_length)
        return false;
    note_run(src, src->cur, (size_t)(p - src->cur));
    src->cur = p;
    *name = std::string_view((const char *)start, strnlen((const char *)start, n));
    return true;
}

// Skips a block comment whose opening was just read. False at end of input.
bool skip_block_comment(a_read_source *src) {
    commentdepth = 1;
    for (;;) {
        const unsigned char *run;
        take_run(src, block_comment_stops.stops, &run);
        int ch = src_getc(src);
        if (ch == EOF) {
            init_warning("comment not closed at eof");
            return false;
        }
        if (ch == '\n') {
            count_newline();
        } else if (ch == '#') {
            int next = src_getc(src);
            if (next == '|')
                ++commentdepth;
            else
                src_ungetc(src, next);
        } else if (ch == '|') {
            int next = src_getc(src);
            if (next == '#') {
                if (--commentdepth == 0)
                    return true;
            } else {
                src_ungetc(src, next);
            }
        }
    }
}

a_obj *read_number(a_read_source *src, int first) {
    // Values are held in 64 bits and stop growing far beyond 32 bits, so
    // that the final result saturates instead of wrapping.
    constexpr int64_t cap = (int64_t)1 << 40;
    int64_t value = 0, dicecount = 0, dicesize = 0;
    int scale = 1;
    bool negative = false, dice = false, point = false;
    int fractiondigits = 0;
    if (first == '-') {
        negative = true;
    } else if (first == '.') {
        scale = 100;
        point = true;
    } else if (is_digit(first)) {
        value = first - '0';
    }
    int ch;
    for (;;) {
        ch = src_getc(src);
        if (is_digit(ch)) {
            if (point) {
                // Only hundredths are kept.
                if (fractiondigits >= 2)
                    continue;
                ++fractiondigits;
            }
            value = value * 10 + (ch - '0');
            if (value > cap)
                value = cap;
            if (scale > 1)
                scale /= 10;
        } else if (ch == '.') {
            scale = 100;
            point = true;
            fractiondigits = 0;
        } else if (ch == 'd') {
            dicecount = value;
            value = 0;
            dice = true;
            point = false;
        } else if (ch == '+' || ch == '-') {
            dicesize = value;
            value = 0;
            dice = false;
            point = false;
        } else {
            break;
        }
    }
    if (ch != '%')
        src_ungetc(src, ch);
    if (dice) {
        dicesize = value;
        value = 0;
    }
    if (negative)
        value = -value;
    int32_t result;
    if (dicecount > 0) {
        int n = saturate32(dicecount), s = saturate32(dicesize), a = saturate32(value);
        if (n > 7)
            init_warning("Number of dice in %dd%d+%d is %d, not between 0 and 7", n, s, a, n);
        if (s < 0 || s > 15)
            init_warning("Dice size in %dd%d+%d is %d, not between 0 and 15", n, s, a, s);
        if (a < 0 || a > 127)
            init_warning("Dice addon in %dd%d+%d is %d, not between 0 and 127", n, s, a, a);
        result = make_dice(n, s, a);
    } else {
        result = saturate32(value * scale);
    }
    if (!actually_read_lisp)
        return lispnil;
    return new_number(result);
}

a_obj *read_list(a_read_source *src);

// What a read call has run into (a_read_source.failed): the end of the
// input inside a form, already reported; or a form nested too deep, which
// is being skipped.
constexpr int read_hit_end = 1;
constexpr int read_too_deep = 2;

// Goes one level deeper into a list; past the deepest level the form is
// given up with a warning instead, so that no text can exhaust the stack.
bool enter_nesting(a_read_source *src) {
    if (src->depth >= max_read_depth) {
        init_warning("lists nested more than %d deep, skipping the form%s", max_read_depth,
                     read_error_context(src));
        src->failed = read_too_deep;
        return false;
    }
    ++src->depth;
    return true;
}

// Skips the rest of a line after a semicolon, counting its newline.
void skip_line_comment(a_read_source *src) {
    int ch;
    do {
        const unsigned char *run;
        take_run(src, line_comment_stops.stops, &run);
        ch = src_getc(src);
    } while (ch != EOF && ch != '\n');
    if (ch == '\n')
        count_newline();
}

// Reads on to the end of a form that is given up, making nothing: `open`
// lists are still to be closed and, with `quoted` set, a quote still waits
// for its form. Tokens are scanned as the reader scans them, so that
// parentheses inside strings, bar symbols and comments do not count, and
// lines are counted; nothing recurses. At the end of the input the read
// ends there.
void skip_given_up_form(a_read_source *src, int open, bool quoted) {
    while (open > 0 || quoted) {
        int ch = src_getc(src);
        switch (ch) {
        case EOF:
            src->failed = read_hit_end;
            return;
        case '\n':
            count_newline();
            continue;
        case ' ':
        case '\t':
        case '\r':
        case '\'':
        case '`':
            continue;
        case ';':
            skip_line_comment(src);
            continue;
        case '#': {
            int next = src_getc(src);
            if (next == '|') {
                if (!skip_block_comment(src)) {
                    src->failed = read_hit_end;
                    return;
                }
                continue;
            }
            src_ungetc(src, next);
            break;
        }
        case '(':
            ++open;
            continue;
        case ')':
            // A quote followed by a closing parenthesis reads as nothing.
            if (open == 0) {
                src_ungetc(src, ch);
                return;
            }
            --open;
            break;
        case '"':
            read_delimited_token(src, string_token);
            break;
        case '|':
            read_delimited_token(src, bar_token);
            break;
        default:
            if (is_digit(ch) || ch == '+' || ch == '-' || ch == '.') {
                // The characters a number is read with.
                do {
                    ch = src_getc(src);
                } while (is_digit(ch) || ch == '.' || ch == 'd' || ch == '+' || ch == '-');
                if (ch != '%')
                    src_ungetc(src, ch);
            } else {
                src_ungetc(src, ch);
                read_delimited_token(src, plain_token);
            }
            break;
        }
        // A whole form was passed over.
        if (open == 0)
            quoted = false;
    }
}

a_obj *read_form_aux(a_read_source *src) {
    for (;;) {
        int ch = src_getc(src);
        switch (ch) {
        case EOF:
            return lispeof;
        case '#': {
            int next = src_getc(src);
            if (next == '|') {
                if (!skip_block_comment(src))
                    return lispeof;
                continue;
            }
            src_ungetc(src, next);
            mark_form_start(src);
            return intern_symbol("#");
        }
        case ' ':
        case '\t':
        case '\r':
            continue;
        case '\n':
            count_newline();
            continue;
        case ';':
            skip_line_comment(src);
            continue;
        case '(':
            mark_form_start(src);
            return read_list(src);
        case ')':
            mark_form_start(src);
            return lispclosingparen;
        case '"':
            mark_form_start(src);
            read_delimited_token(src, string_token);
            if (!actually_read_lisp)
                return lispnil;
            return new_string(value_pool.copy(tokenbuf.c_str()));
        case '|':
            mark_form_start(src);
            read_delimited_token(src, bar_token);
            if (!actually_read_lisp)
                return lispnil;
            return intern_symbol_n(tokenbuf.data(), strnlen(tokenbuf.data(), tokenbuf.size()));
        case '\'':
        case '`': {
            mark_form_start(src);
            if (!actually_read_lisp)
                return lispnil;
            // A quote makes a list, so it counts as one level of nesting.
            if (!enter_nesting(src)) {
                skip_given_up_form(src, 0, true);
                return lispeof;
            }
            a_obj *form = read_form_aux(src);
            --src->depth;
            if (form == lispeof || form == lispclosingparen)
                return form;
            return cons(intern_symbol("quote"), cons(form, lispnil));
        }
        default:
            mark_form_start(src);
            if (is_digit(ch) || ch == '+' || ch == '-' || ch == '.')
                return read_number(src, ch);
            std::string_view name;
            if (!plain_token_in_place(src, ch, &name)) {
                src_ungetc(src, ch);
                read_delimited_token(src, plain_token);
                name = std::string_view(tokenbuf.data(), strnlen(tokenbuf.data(), tokenbuf.size()));
            }
            if (name == "nil")
                return lispnil;
            if (!actually_read_lisp && name != "else" && name != "end-if")
                return lispnil;
            return intern_symbol_n(name.data(), name.size());
        }
    }
}

a_obj *read_list(a_read_source *src) {
    if (!enter_nesting(src)) {
        skip_given_up_form(src, 1, false);
        return lispeof;
    }
    list_builder elements;
    for (;;) {
        a_obj *form = read_form_aux(src);
        if (form == lispeof) {
            if (src->failed == read_too_deep) {
                // What is inside was given up and passed over: so is the
                // rest of this list.
                skip_given_up_form(src, 1, false);
            } else if (!src->failed) {
                init_warning("missing a close paren, returning EOF%s", read_error_context(src));
                src->failed = read_hit_end;
            }
            --src->depth;
            return lispeof;
        }
        if (form == lispclosingparen)
            break;
        elements.add(form);
    }
    --src->depth;
    return elements.head;
}

a_obj *read_top_form(a_read_source *src, int *p1, int *p2) {
    commentdepth = 0;
    start_line = p1;
    end_line = p2;
    a_obj *form = read_form_aux(src);
    // A form given up was passed over whole: the next one is read instead.
    while (form == lispeof && src->failed == read_too_deep) {
        src->failed = 0;
        src->depth = 0;
        form = read_form_aux(src);
    }
    if (form == lispclosingparen) {
        init_warning("extra close paren, substituting nil%s", read_error_context(src));
        form = lispnil;
    }
    start_line = nullptr;
    end_line = nullptr;
    return form;
}

}  // namespace

a_obj *read_form(FILE *fp, int *p1, int *p2) {
    a_read_source src{};
    src.is_file = 1;
    src.source.fp = fp;
    start_source(&src);
    a_obj *form = read_top_form(&src, p1, p2);
    finish_source(&src);
    return form;
}

a_obj *read_form_from_string(const char *str, int *p1, int *p2, const char **endstr) {
    if (str == nullptr) {
        if (endstr != nullptr)
            *endstr = str;
        return lispeof;
    }
    a_read_source src{};
    src.is_file = 0;
    src.source.str = str;
    start_source(&src);
    a_obj *form = read_top_form(&src, p1, p2);
    finish_source(&src);
    if (endstr != nullptr)
        *endstr = src.source.str;
    return form;
}

a_obj *read_form_from_string(char *str, int *p1, int *p2, char **endstr) {
    const char *rest = str;
    a_obj *form = read_form_from_string((const char *)str, p1, p2, &rest);
    if (endstr != nullptr)
        *endstr = str + (rest - str);
    return form;
}

// Printers.

namespace {

// A symbol name that would not read back as the same symbol when
// written plain.
bool needs_bars(const char *name) {
    if (name[0] == '\0' || strcmp(name, "nil") == 0)
        return true;
    if (is_digit(name[0]) || name[0] == '+' || name[0] == '-' || name[0] == '.')
        return true;
    for (const char *p = name; *p != '\0'; ++p) {
        if (is_blank((unsigned char)*p) || strchr("()#\";'`|\\", *p) != nullptr)
            return true;
    }
    return false;
}

// Appends text between delimiters, with a backslash before the delimiter
// and before every backslash. A carriage return right before a line feed
// is written as a numeric escape, since reading a file drops it.
void append_quoted(std::string &out, const char *text, char delim) {
    out += delim;
    for (const char *p = text; *p != '\0'; ++p) {
        if (*p == delim || *p == '\\') {
            out += '\\';
            out += *p;
        } else if (*p == '\r' && p[1] == '\n') {
            out += "\\015";
        } else {
            out += *p;
        }
    }
    out += delim;
}

std::string symbol_text(const char *name) {
    if (!needs_bars(name))
        return name;
    std::string out;
    append_quoted(out, name, '|');
    return out;
}

// A result in the shared escape buffer, or, when too long for it, in a
// longer one that the next long result reuses.
const char *escape_result(const std::string &text) {
    if (text.size() < (size_t)escape_buffer_size) {
        memcpy(escapebuf, text.c_str(), text.size() + 1);
        return escapebuf;
    }
    static std::string &long_result = *new std::string;
    long_result = text;
    return long_result.c_str();
}

// A type object as the printer's caller names it, else shown by its kind
// and index: u#3, m#0, t#12, a#1.
std::string type_object_text(a_obj *obj, type_namer names) {
    if (names != nullptr)
        return names(obj);
    static const char letters[] = "umta";
    char text[32];
    snprintf(text, sizeof text, "%c#%d", letters[obj->type - UTYPE], (int)obj->v.typeindex);
    return text;
}

// Bounded writing into a caller's buffer: never past `cap` characters
// plus the terminator.
struct appender {
    char *buf;
    int cap;
    int pos;
};

void put(appender &a, int limit, const char *text, size_t n) {
    if (limit > a.cap)
        limit = a.cap;
    if (a.pos >= limit)
        return;
    size_t room = (size_t)(limit - a.pos);
    if (n > room)
        n = room;
    memcpy(a.buf + a.pos, text, n);
    a.pos += (int)n;
    a.buf[a.pos] = '\0';
}

void put(appender &a, int limit, const char *text) { put(a, limit, text, strlen(text)); }

const char ellipsis[] = " ... ";
// How a list that was cut short ends.
const char cut_list_end[] = " ... )";
constexpr int cut_list_end_length = sizeof cut_list_end - 1;

// Goes back to an earlier position, dropping what was written after it.
void rewind_to(appender &a, int pos) {
    a.pos = pos;
    a.buf[pos] = '\0';
}

// Writes a text whole when it fits the room, else the ellipsis (as much of
// it as fits). True when the text was written.
bool put_whole(appender &a, int room, const char *text, size_t n) {
    if (n <= (size_t)room) {
        put(a, a.pos + room, text, n);
        return true;
    }
    put(a, a.pos + room, ellipsis);
    return false;
}

bool sprint_elements(appender &a, value_walk &walk, type_namer names, a_obj *list, int room,
                     bool blank_first);

// Writes an object within its room. True when it was written whole; when it
// was shortened the output is the ellipsis (as much of it as fits) or a list
// that ends " ... )". No text is ever cut: a number, name or string that
// does not fit is shown as the ellipsis.
bool sprint_obj(appender &a, value_walk &walk, type_namer names, a_obj *obj, int room) {
    if (room < 0)
        room = 0;
    int limit = a.pos + room;
    char num[64];
    switch (obj->type) {
    case NIL:
        return put_whole(a, room, "nil", 3);
    case NUMBER:
        snprintf(num, sizeof num, "%d", obj->v.num);
        return put_whole(a, room, num, strlen(num));
    case STRING: {
        size_t n = strlen(obj->v.str);
        if (n + 2 > (size_t)room) {
            put(a, limit, ellipsis);
            return false;
        }
        put(a, limit, "\"");
        put(a, limit, obj->v.str, n);
        put(a, limit, "\"");
        return true;
    }
    case SYMBOL: {
        const char *name = obj->v.sym.symentry->name;
        return put_whole(a, room, name, strlen(name));
    }
    case UTYPE:
    case MTYPE:
    case TTYPE:
    case ATYPE: {
        std::string text = type_object_text(obj, names);
        return put_whole(a, room, text.data(), text.size());
    }
    case CONS: {
        // The opening parenthesis and the end of a cut list must fit.
        if (room < 1 + cut_list_end_length || !walk.enter()) {
            put(a, limit, ellipsis);
            return false;
        }
        put(a, limit, "(");
        bool whole = sprint_elements(a, walk, names, obj, limit - a.pos, false);
        walk.leave();
        return whole;
    }
    case POINTER: {
        snprintf(num, sizeof num, " #|0x%" PRIxPTR "|#", (uintptr_t)pointer_data(obj));
        int n = (int)strlen(num);
        int start = a.pos;
        if (room >= n && sprint_obj(a, walk, names, obj->v.ptr.name, room - n)) {
            put(a, limit, num);
            return true;
        }
        rewind_to(a, start);
        put(a, limit, ellipsis);
        return false;
    }
    default:
        case_panic("lisp type", obj->type);
        return true;
    }
}

// Writes the elements of a list from `list` on, each after a blank (but the
// first when `blank_first` is false), then the closing parenthesis. A list
// that does not fit ends with " ... )" within the room. True when every
// element was written whole.
bool sprint_elements(appender &a, value_walk &walk, type_namer names, a_obj *list, int room,
                     bool blank_first) {
    if (room < 0)
        room = 0;
    int limit = a.pos + room;
    bool first = !blank_first;
    for (; list->type == CONS; list = list->v.cons.cdr, first = false) {
        int start = a.pos;
        // An element needs 10 characters of room besides its blank and the
        // closing parenthesis.
        if (limit - a.pos < 12 || !walk.visit()) {
            put(a, limit, cut_list_end);
            return false;
        }
        a_obj *elem = list->v.cons.car;
        // After the element stays room for the closing parenthesis, or for
        // the end of a cut list when more follows or the element is a list
        // that may be cut itself.
        bool last_atom = list->v.cons.cdr->type != CONS && elem->type != CONS;
        int keep = last_atom ? 1 : cut_list_end_length;
        if (!first)
            put(a, limit, " ");
        int elem_start = a.pos;
        if (sprint_obj(a, walk, names, elem, limit - a.pos - keep))
            continue;
        // A list cut short stays as far as it got; an ellipsis gives way to
        // the end of this list.
        if (a.pos == elem_start || a.buf[elem_start] != '(')
            rewind_to(a, start);
        put(a, limit, cut_list_end);
        return false;
    }
    put(a, limit, ")");
    return true;
}

void fprint_obj(FILE *fp, value_walk &walk, type_namer names, a_obj *obj);

// Writes the elements of a list from `list` on, each after a blank (but the
// first when `blank_first` is false), then the closing parenthesis.
void fprint_elements(FILE *fp, value_walk &walk, type_namer names, a_obj *list,
                     bool blank_first) {
    bool first = !blank_first;
    for (; list->type == CONS; list = list->v.cons.cdr, first = false) {
        if (!walk.visit()) {
            fputs(ellipsis, fp);
            break;
        }
        if (!first)
            fputc(' ', fp);
        fprint_obj(fp, walk, names, list->v.cons.car);
    }
    fputc(')', fp);
}

void fprint_obj(FILE *fp, value_walk &walk, type_namer names, a_obj *obj) {
    if (obj == nullptr) {
        run_warning("Trying to print NULL as object, skipping");
        return;
    }
    switch (obj->type) {
    case NIL:
        fputs("nil", fp);
        break;
    case CONS:
        if (!walk.enter()) {
            fputs(ellipsis, fp);
            break;
        }
        fputc('(', fp);
        fprint_elements(fp, walk, names, obj, false);
        walk.leave();
        break;
    case NUMBER:
        fprintf(fp, "%d", obj->v.num);
        break;
    case STRING: {
        std::string out;
        append_quoted(out, obj->v.str, '"');
        fwrite(out.data(), 1, out.size(), fp);
        break;
    }
    case SYMBOL: {
        std::string out = symbol_text(obj->v.sym.symentry->name);
        fwrite(out.data(), 1, out.size(), fp);
        break;
    }
    case UTYPE:
    case MTYPE:
    case TTYPE:
    case ATYPE: {
        std::string text = type_object_text(obj, names);
        fwrite(text.data(), 1, text.size(), fp);
        break;
    }
    case POINTER:
        fprint_obj(fp, walk, names, obj->v.ptr.name);
        fprintf(fp, " #|0x%" PRIxPTR "|#", (uintptr_t)pointer_data(obj));
        break;
    default:
        case_panic("lisp type", obj->type);
        break;
    }
}

}  // namespace

bool fprintlisp(FILE *fp, a_obj *obj, type_namer names) {
    value_walk walk("fprintlisp");
    fprint_obj(fp, walk, names, obj);
    return !walk.stopped();
}

void fprint_list(FILE *fp, a_obj *list) {
    value_walk walk("fprint_list");
    fprint_elements(fp, walk, nullptr, list, true);
}

void sprintlisp(char *buf, a_obj *obj, int len, type_namer names) {
    if (len < 0)
        len = 0;
    buf[0] = '\0';
    appender a{buf, len, 0};
    if (len < 10) {
        put(a, len, ellipsis);
        return;
    }
    value_walk walk("sprintlisp");
    sprint_obj(a, walk, names, obj, len);
}

void sprint_list(char *buf, a_obj *list, int len) {
    if (len < 0)
        len = 0;
    buf[0] = '\0';
    appender a{buf, len, 0};
    value_walk walk("sprint_list");
    sprint_elements(a, walk, nullptr, list, len, true);
}

const char *escaped_symbol(const char *name) {
    size_t n = strlen(name);
    if (n >= 2 && name[0] == '|' && name[n - 1] == '|')
        return name;
    if (!needs_bars(name))
        return name;
    return escape_result(symbol_text(name));
}

const char *escaped_string(const char *text) {
    std::string out;
    append_quoted(out, text != nullptr ? text : "", '"');
    return escape_result(out);
}

char *safe_escaped_string(const char *text, int len) {
    std::string out;
    append_quoted(out, text != nullptr ? text : "", '"');
    size_t size = 2 * (size_t)(len > 0 ? len : 0) + 3;
    if (size < out.size() + 1)
        size = out.size() + 1;
    char *buf = (char *)malloc(size);
    if (buf == nullptr) {
        debug_printf("Unable to allocate %d bytes.\n", (int)size);
        run_error("Memory exhausted!!");
        exit(1);
    }
    memcpy(buf, out.c_str(), out.size() + 1);
    return buf;
}

std::string printed_symbol(const char *name) { return symbol_text(name != nullptr ? name : ""); }

std::string printed_string(const char *text) {
    std::string out;
    append_quoted(out, text != nullptr ? text : "", '"');
    return out;
}

void print_form_and_value(FILE *fp, a_obj *form) {
    fprintlisp(fp, form);
    if (symbolp(form)) {
        if (boundp(form)) {
            fputs(" -> ", fp);
            fprintlisp(fp, symbol_value(form));
        } else {
            fputs(" <unbound>", fp);
        }
    }
    fputc('\n', fp);
}

// Evaluator.

static bool named(a_obj *sym, const char *name) { return strcmp(sym->v.sym.symentry->name, name) == 0; }

static a_obj *eval_list_in(value_walk &walk, a_obj *list);

static a_obj *eval_in(value_walk &walk, a_obj *form) {
    if (symbolp(form))
        return eval_symbol(form);
    if (!consp(form))
        return form;
    if (!walk.enter())
        return lispnil;
    a_obj *result;
    a_obj *head = form->v.cons.car;
    // The list operators, unless their names are bound.
    bool op = symbolp(head) && !boundp(head);
    if (op && named(head, "quote")) {
        result = cadr(form);
    } else if (op && named(head, "list")) {
        result = eval_list_in(walk, cdr(form));
    } else if (op && named(head, "append")) {
        result = append_lists(eval_list_in(walk, cdr(form)));
    } else if (op && named(head, "remove")) {
        a_obj *list = eval_in(walk, caddr(form));
        a_obj *item = eval_in(walk, cadr(form));
        result = walk.stopped() ? lispnil : remove_from_list(item, list);
    } else {
        result = eval_list_in(walk, form);
    }
    walk.leave();
    return result;
}

// The values of the elements of a list, the last evaluated first.
static a_obj *eval_list_in(value_walk &walk, a_obj *list) {
    int64_t n = 0;
    for (a_obj *rest = list; rest->type == CONS; rest = rest->v.cons.cdr) {
        if (!walk.visit())
            return lispnil;
        ++n;
    }
    if (too_long_to_build(n, "list"))
        return lispnil;
    // Short lists, the usual ones, need no allocation for their elements.
    a_obj *few[8];
    std::vector<a_obj *> many;
    a_obj **elements = few;
    if (n > 8) {
        many.resize((size_t)n);
        elements = many.data();
    }
    int64_t k = 0;
    for (a_obj *rest = list; rest->type == CONS; rest = rest->v.cons.cdr)
        elements[k++] = rest->v.cons.car;
    // Built from its end.
    a_obj *result = lispnil;
    for (int64_t i = n; i > 0; --i) {
        a_obj *value = eval_in(walk, elements[i - 1]);
        if (walk.stopped())
            return lispnil;
        result = cons(value, result);
    }
    return result;
}

a_obj *eval(a_obj *form) {
    value_walk walk("eval");
    a_obj *result = eval_in(walk, form);
    return walk.stopped() ? lispnil : result;
}

a_obj *eval_symbol(a_obj *sym) {
    if (boundp(sym))
        return symbol_value(sym);
    run_warning("`%s' is unbound, returning self", c_string(sym));
    return sym;
}

a_obj *eval_list(a_obj *list) {
    value_walk walk("eval");
    a_obj *result = eval_list_in(walk, list);
    return walk.stopped() ? lispnil : result;
}

static int eval_boolean_in(value_walk &walk, a_obj *expr, int (*fn)(a_obj *), int dflt) {
    if (expr == lispnil)
        return dflt;
    if (consp(expr) && symbolp(expr->v.cons.car)) {
        a_obj *head = expr->v.cons.car;
        int op = named(head, "and") ? 'a' : named(head, "or") ? 'o' : named(head, "not") ? 'n' : 0;
        if (op != 0) {
            if (!walk.enter() || !walk.visit())
                return dflt;
            int result;
            int first = eval_boolean_in(walk, cadr(expr), fn, dflt);
            if (op == 'n')
                result = first ? 0 : 1;
            else if (op == 'a')
                result = first && eval_boolean_in(walk, caddr(expr), fn, dflt) ? 1 : 0;
            else
                result = first || eval_boolean_in(walk, caddr(expr), fn, dflt) ? 1 : 0;
            walk.leave();
            return result;
        }
    }
    return fn(expr);
}

int eval_boolean_expression(a_obj *expr, int (*fn)(a_obj *), int dflt) {
    // An expression too deep or too large to finish answers the default.
    value_walk walk("eval_boolean_expression");
    int result = eval_boolean_in(walk, expr, fn, dflt);
    return walk.stopped() ? dflt : result;
}

int eval_number(a_obj *form, int *valid) {
    if (numberp(form)) {
        *valid = 1;
        return form->v.num;
    }
    if (symbolp(form) && boundp(form) && numberp(form->v.sym.value)) {
        *valid = 1;
        return form->v.sym.value->v.num;
    }
    *valid = 0;
    return 0;
}

// Calls fn(weight, choice) for each element of a weighted list in order,
// until fn answers true. In the flat layout a number weighs the element after
// it, and a number with nothing after it offers lispnil; in the nested layout
// (W . rest) weighs W and offers rest. Anything else weighs 1 and offers
// itself.
template <typename Fn>
static void walk_weighted_list(a_obj *list, int flat, Fn fn) {
    for (a_obj *rest = list; rest->type == CONS; rest = rest->v.cons.cdr) {
        a_obj *elem = rest->v.cons.car;
        if (flat) {
            if (!numberp(elem)) {
                if (fn(1, elem))
                    return;
                continue;
            }
            a_obj *next = rest->v.cons.cdr;
            if (next->type != CONS) {
                fn(elem->v.num, lispnil);
                return;
            }
            rest = next;
            if (fn(elem->v.num, rest->v.cons.car))
                return;
        } else if (consp(elem) && numberp(elem->v.cons.car)) {
            if (fn(elem->v.cons.car->v.num, elem->v.cons.cdr))
                return;
        } else if (fn(1, elem)) {
            return;
        }
    }
}

a_obj *choose_from_weighted_list(a_obj *list, int *total, int flat) {
    if (*total <= 0) {
        int64_t sum = *total;
        walk_weighted_list(list, flat, [&sum](int weight, a_obj *) {
            sum += weight;
            return false;
        });
        *total = saturate32(sum);
    }
    if (*total == 0) {
        printed_obj p(list);
        run_warning("Sum of weights in weighted list `%s' is 0", p.text);
    }
    int r = xrandom(*total);
    int64_t sum = 0;
    a_obj *result = lispnil;
    walk_weighted_list(list, flat, [&](int weight, a_obj *choice) {
        sum += weight;
        if (sum <= r)
            return false;
        result = choice;
        return true;
    });
    return result;
}

int interpolate_in_list(int x, a_obj *list, int *result) {
    if (!consp(list))
        return -1;
    a_obj *point = car(list);
    int64_t px = c_number(car(point));
    int64_t py = c_number(cadr(point));
    bool first = true;
    for (a_obj *rest = list; consp(rest); rest = rest->v.cons.cdr, first = false) {
        a_obj *next = rest->v.cons.cdr;
        if (!consp(next)) {
            if (first) {
                if (x == px) {
                    *result = (int)py;
                    return 0;
                }
                return x < px ? -1 : 1;
            }
            return 1;
        }
        if (x < px)
            return -1;
        a_obj *point2 = next->v.cons.car;
        int64_t px2 = c_number(car(point2));
        int64_t py2 = c_number(cadr(point2));
        if (x <= px2) {
            if (x == px)
                *result = (int)py;
            else if (x == px2)
                *result = (int)py2;
            else
                // The product can pass 64 bits when both spans are near
                // 2^32; the quotient lies between Y and Y2.
                *result = (int)(py + (int64_t)((__int128)(x - px) * (py2 - py) / (px2 - px)));
            return 0;
        }
        px = px2;
        py = py2;
    }
    return 1;
}

int interpolate_in_list_ext(int x, a_obj *list, int, int, int, int, int, int, int *result) {
    return interpolate_in_list(x, list, result);
}

template <typename T>
static void fill_array(T *values, a_obj *list, int max) {
    if (values == nullptr)
        return;
    int n = 0;
    for (; list->type == CONS; list = list->v.cons.cdr) {
        a_obj *elem = list->v.cons.car;
        if (!numberp(elem))
            continue;
        if (n >= max) {
            init_warning("too many numbers in list");
            return;
        }
        values[n++] = (T)elem->v.num;
    }
}

void interp_short_array(short *values, a_obj *list, int max) { fill_array(values, list, max); }

void interp_long_array(int32_t *values, a_obj *list, int max) { fill_array(values, list, max); }

// Reset.

void reset_lisp() {
    // Every object, symbol entry and text made so far goes back at once; the
    // engine's other resets have dropped what pointed at them.
    value_pool.release();
    value_arena.release();
    std::vector<a_symbol *>(1, nullptr).swap(symbol_entry_table);
    lisp_store::symbol_entries = symbol_entry_table.data();
    std::vector<char *>(1, nullptr).swap(pointer_data_table);
    lisp_store::pointer_datas = pointer_data_table.data();
    std::fill(std::begin(shared_numbers), std::end(shared_numbers), nullptr);
    lispnil = nullptr;
    lispeof = nullptr;
    lispclosingparen = nullptr;
    lispunbound = nullptr;
    free(symboltable);
    symboltable = nullptr;
    reader_state = a_reader_state{nullptr, 1, 0, nullptr, nullptr};
    free(escapebuf);
    escapebuf = nullptr;
    free(contextbuf);
    contextbuf = nullptr;
    std::string().swap(tokenbuf);
    empty_text[0] = '\0';
    symbolindex.clear();
    active_budget = nullptr;
    load_list_cells_left = -1;
    load_list_budget_warned = false;
}
