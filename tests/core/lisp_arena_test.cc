// Objects live in one arena and refer to each other by 32-bit references:
// a reference reaches any object however far apart the two were made, the
// engine's reset empties the arena and starts it over, large pages are
// asked for only past the objects' first part, and small numbers share one
// object per value.  The pages the system holds for the arena depend on it
// and on the machine's load: bench_pages shows them.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/limits.h"
#include "core/platform.h"
#include "tests/core/lisp_support.h"

using namespace lisp_test;

namespace {

class LispArena : public LispTest {};


// Numbers past the shared ones, each its own object.
a_obj *big_number(int i) { return new_number(100000 + i); }

// One mapping of the process as the system lists it: its range, and
// whether it was advised to be backed by large pages.
struct mapping {
    uintptr_t from = 0, to = 0;
    bool large_advised = false;
};

// The mappings that overlap [from, to).
std::vector<mapping> mappings_over(const char *from, const char *to)
{
    std::vector<mapping> found;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    mapping *current = nullptr;
    while (std::getline(smaps, line)) {
        unsigned long lo = 0, hi = 0;
        char dash = 0;
        std::istringstream in(line);
        if (in >> std::hex >> lo >> dash >> hi && dash == '-' && line.find(':') > line.find(' ')) {
            current = nullptr;
            if (lo < reinterpret_cast<uintptr_t>(to) && hi > reinterpret_cast<uintptr_t>(from)) {
                found.push_back(mapping{lo, hi, false});
                current = &found.back();
            }
            continue;
        }
        if (current == nullptr)
            continue;
        if (line.rfind("VmFlags:", 0) == 0)
            current->large_advised = (line + " ").find(" hg ") != std::string::npos;
    }
    return found;
}

// Whether the system backs advised ranges by large pages at all.
bool system_has_large_pages()
{
    std::ifstream enabled("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    return std::getline(enabled, modes) && modes.find("[never]") == std::string::npos;
}

TEST_F(LispArena, ReferencesReachObjectsMadeFarApart)
{
    // A million objects span thousands of pages; each cell's head is an
    // object made at the other end of the run, and some tails jump across.
    const int n = 1 << 20;
    std::vector<a_obj *> numbers;
    numbers.reserve(n);
    for (int i = 0; i < n; ++i)
        numbers.push_back(big_number(i));
    std::vector<a_obj *> cells(n);
    a_obj *list = lispnil;
    for (int i = 0; i < n; ++i) {
        list = cons(numbers[n - 1 - i], list);
        cells[i] = list;
    }
    // The first cell made (the list's end) points at the last one made.
    set_cdr(cells[0], cons(numbers[0], lispnil));
    a_obj *sym = intern_symbol("far-value");
    setq(sym, cells[0]);
    a_obj *name = intern_symbol("far-name");
    a_obj *ptr = new_pointer(name, reinterpret_cast<char *>(numbers[n / 2]));
    ASSERT_GT(static_cast<size_t>(reinterpret_cast<char *>(list) - reinterpret_cast<char *>(numbers[0])),
              (size_t)20 << 20);

    a_obj *cell = list;
    for (int i = n - 1; i >= 0; --i) {
        ASSERT_EQ(cell, cells[i]);
        ASSERT_EQ(static_cast<a_obj *>(cell->v.cons.car), numbers[n - 1 - i]);
        ASSERT_EQ(cell->v.cons.car->v.num, 100000 + n - 1 - i);
        cell = cell->v.cons.cdr;
    }
    EXPECT_EQ(c_number(car(cell)), 100000);
    EXPECT_EQ(cdr(cell), lispnil);
    EXPECT_EQ(symbol_value(sym), cells[0]);
    EXPECT_EQ(sym->v.sym.symentry->symbol, sym);
    EXPECT_STREQ(c_string(sym), "far-value");
    EXPECT_EQ(static_cast<a_obj *>(ptr->v.ptr.name), name);
    EXPECT_EQ(reinterpret_cast<a_obj *>(pointer_data(ptr)), numbers[n / 2]);
    // No object and no data read back as null.
    a_obj *blank = new_object();
    EXPECT_EQ(static_cast<a_obj *>(blank->v.cons.car), nullptr);
    EXPECT_EQ(pointer_data(new_pointer(name, nullptr)), nullptr);
    // Texts keep all their bits.
    char text[] = "a text";
    EXPECT_EQ(string_text(new_string(text)), text);
    EXPECT_TRUE(headless::reports().empty());
}

TEST_F(LispArena, ResetStartsOverOnClearedMemory)
{
    a_obj *first_nil = lispnil;
    // Far more than the reset keeps: about 48 MiB of objects.
    const int n = 4 << 20;
    a_obj *list = lispnil;
    for (int i = 0; i < n; ++i)
        list = cons(lispnil, list);
    size_t used = lisp_store::arena_bytes_used();
    ASSERT_GE(used, (size_t)n * sizeof(a_obj));
    const char *base = lisp_store::arena_base;

    reset_engine();
    init_lisp();
    // The next game's objects start where the first game's did, on cleared
    // memory.
    EXPECT_EQ(lispnil, first_nil);
    EXPECT_EQ(lisp_store::arena_base, base);
    EXPECT_LT(lisp_store::arena_bytes_used(), used / 4);
    a_obj *fresh = new_object();
    EXPECT_LT(reinterpret_cast<char *>(fresh), base + ((size_t)1 << 20));
    EXPECT_EQ(fresh->type, 0);
    EXPECT_EQ(static_cast<a_obj *>(fresh->v.cons.cdr), nullptr);
    // Objects made again past the kept part read zero-filled too.
    for (int i = 0; i < n; ++i) {
        a_obj *obj = new_object();
        if (obj->type != 0 || obj->v.num != 0 || static_cast<a_obj *>(obj->v.cons.cdr) != nullptr)
            FAIL() << "object " << i << " not cleared";
    }
    EXPECT_TRUE(headless::reports().empty());
}

// Only once objects, names and texts together fill large_page_arena_bytes
// is the range past the objects made by then asked to be backed by large
// pages.
TEST_F(LispArena, LargePagesAreAskedForOnlyOnceTheObjectsFillTheirBudget)
{
    reset_engine();
    init_lisp();
    const char *base = lisp_store::arena_base;
    const size_t budget = static_cast<size_t>(large_page_arena_bytes);
    // Lists of numbers, each named by a symbol, and texts between them.
    std::vector<a_obj *> kept;
    auto make_until = [&](size_t bytes) {
        for (int i = 0; lisp_store::arena_bytes_used() < bytes; ++i) {
            a_obj *list = lispnil;
            for (int k = 0; k < 64; ++k)
                list = cons(big_number(k), list);
            char name[48];
            snprintf(name, sizeof name, "list-%d-of-the-arena-test", i);
            setq(intern_symbol(name), list);
            kept.push_back(new_string(copy_game_text("a text beside the objects, long enough to show")));
        }
    };
    make_until(budget);
    // The furthest object made by the time the budget was filled.
    const char *reached = reinterpret_cast<const char *>(kept.back()) + sizeof(a_obj);
    for (const mapping &m : mappings_over(base, reached))
        EXPECT_FALSE(m.large_advised) << "at " << m.from - reinterpret_cast<uintptr_t>(base);
    const char *advised = lisp_store::arena_large_pages_from();
    if (advised != nullptr) {
        EXPECT_GE(advised, reached) << "advised by an earlier game, and from too soon";
    }

    make_until(budget + ((size_t)4 << 20));
    for (const mapping &m : mappings_over(base, reached))
        EXPECT_FALSE(m.large_advised) << "at " << m.from - reinterpret_cast<uintptr_t>(base);
    advised = lisp_store::arena_large_pages_from();
    if (!system_has_large_pages())
        GTEST_SKIP() << "the system has no large pages to advise";
    ASSERT_NE(advised, nullptr);
    EXPECT_GE(advised, reached);
    EXPECT_LE(advised, reached + 2 * platform_large_page);
    std::vector<mapping> past = mappings_over(advised, advised + 1);
    ASSERT_EQ(past.size(), 1u);
    EXPECT_TRUE(past[0].large_advised);
    // What was made reads back.
    EXPECT_STREQ(c_string(kept.back()), "a text beside the objects, long enough to show");
    EXPECT_EQ(c_number(car(symbol_value(intern_symbol("list-0-of-the-arena-test")))), 100063);
    EXPECT_TRUE(headless::reports().empty());
}

TEST_F(LispArena, SmallNumbersShareOneObjectPerValue)
{
    struct Case {
        int value;
        bool shared;
    } cases[] = {{-2, false}, {-1, true}, {0, true}, {1, true}, {7, true},
                 {1023, true}, {1024, false}, {-100000, false}, {INT32_MAX, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        int64_t before = lispmalloc;
        a_obj *a = new_number(c.value);
        a_obj *b = new_number(c.value);
        EXPECT_EQ(a == b, c.shared);
        EXPECT_TRUE(numberp(a) && numberp(b));
        EXPECT_EQ(c_number(a), c.value);
        EXPECT_EQ(c_number(b), c.value);
        EXPECT_TRUE(equal(a, b));
        // Only objects actually made are counted.
        EXPECT_LE(lispmalloc - before, (int64_t)(2 * sizeof(a_obj)));
    }
    EXPECT_NE(new_number(3), new_number(4));
    EXPECT_FALSE(equal(new_number(3), new_number(4)));
    // A list of shared numbers removes every equal element, as before.
    a_obj *list = cons(new_number(5), cons(new_number(6), cons(new_number(5), lispnil)));
    EXPECT_EQ(length(remove_from_list(new_number(5), list)), 1);
    // After the reset the shared objects are made anew, in the new game's
    // objects, never the last game's.
    a_obj *five = new_number(5);
    reset_engine();
    init_lisp();
    std::vector<a_obj *> filler;
    for (int i = 0; i < 1000; ++i)
        filler.push_back(cons(lispnil, lispnil));
    a_obj *again = new_number(5);
    EXPECT_NE(again, five);
    EXPECT_EQ(again, new_number(5));
    EXPECT_TRUE(numberp(again));
    EXPECT_EQ(c_number(again), 5);
    EXPECT_TRUE(headless::reports().empty());
}

}  // namespace
