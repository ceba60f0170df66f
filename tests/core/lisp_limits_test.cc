// Values too deep, too large or too long for the walks over them: the
// evaluator, comparison and the printers stop with one warning and a bounded
// result instead of exhausting the stack, the memory or the time.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/limits.h"
#include "tests/core/lisp_support.h"

namespace {

using namespace lisp_test;

using LispLimits = LispTest;

// Evaluates (list SYM) and binds SYM to the result, `levels` times, so that
// the value gains one level of nesting each time.
a_obj *nest_by_evaluation(const char *name, int levels)
{
    a_obj *sym = intern_symbol(name);
    setq(sym, new_number(1));
    std::string text = std::string("(list ") + name + ")";
    a_obj *form = L(text.c_str());
    for (int i = 0; i < levels; ++i)
        setq(sym, eval(form));
    return symbol_value(sym);
}

// (not (not ... (not leaf))) with the given number of nots.
a_obj *nested_nots(int levels)
{
    a_obj *expr = intern_symbol("lim-leaf");
    a_obj *nots = intern_symbol("not");
    for (int i = 0; i < levels; ++i)
        expr = cons(nots, cons(expr, lispnil));
    return expr;
}

int leaf_true(a_obj *) { return 1; }

std::string too_deep(const char *walk)
{
    return "Value nested more than " + std::to_string(max_value_depth) + " deep in " + walk + ", stopping";
}

std::string too_large(const char *walk) { return std::string("Value too large in ") + walk + ", stopping"; }

// What a printer writes into a file, without keeping it in memory when only
// its size and ends matter.
struct Written {
    std::string head, tail;
    size_t size = 0;
    long opened = 0, closed = 0;
};

Written written_by(const std::function<void(FILE *)> &print)
{
    FILE *fp = tmpfile();
    print(fp);
    Written w;
    w.size = (size_t)ftell(fp);
    rewind(fp);
    std::string all;
    char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, fp)) > 0) {
        for (size_t i = 0; i < n; ++i) {
            w.opened += chunk[i] == '(';
            w.closed += chunk[i] == ')';
        }
        if (w.head.size() < 64)
            w.head.append(chunk, std::min(n, (size_t)64));
        w.tail = (w.tail + std::string(chunk, n));
        if (w.tail.size() > 64)
            w.tail = w.tail.substr(w.tail.size() - 64);
    }
    fclose(fp);
    return w;
}

TEST_F(LispLimits, EveryWalkStopsOnAValueNestedTooDeep)
{
    const int levels = 200000;
    a_obj *deep = nest_by_evaluation("lim-deep", levels);
    ASSERT_TRUE(headless::reports().empty());
    // A second value of the same shape, to compare with.
    a_obj *other = new_number(1);
    for (int i = 0; i < levels; ++i)
        other = cons(other, lispnil);
    setq(intern_symbol("lim-other"), other);
    a_obj *deep_sym = intern_symbol("lim-deep");
    a_obj *nots = nested_nots(levels);

    struct Case {
        const char *walk;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"eval", [&] { EXPECT_EQ(eval(deep), lispnil); }},
        {"eval", [&] { EXPECT_EQ(eval_list(cons(deep, lispnil)), lispnil); }},
        {"equal", [&] { EXPECT_EQ(equal(deep, other), 0); }},
        {"equal",
         [&] {
             // Through remove: the element that cannot be compared stays.
             a_obj *kept = eval(L("(remove lim-deep (list lim-other))"));
             ASSERT_EQ(length(kept), 1);
             EXPECT_EQ(car(kept), other);
         }},
        {"fprintlisp",
         [&] {
             EXPECT_EQ(fprinted(deep),
                       std::string(max_value_depth, '(') + " ... " + std::string(max_value_depth, ')'));
         }},
        {"fprint_list",
         [&] {
             Written w = written_by([&](FILE *fp) { fprint_list(fp, cons(deep, lispnil)); });
             EXPECT_EQ(w.opened + 1, w.closed);
         }},
        {"fprintlisp",
         [&] {
             Written w = written_by([&](FILE *fp) { print_form_and_value(fp, deep_sym); });
             EXPECT_EQ(w.head, "lim-deep -> " + std::string(52, '('));
             EXPECT_EQ(w.opened, w.closed);
         }},
        {"sprintlisp",
         [&] {
             std::vector<char> buf(50001 + 16, 'Z');
             sprintlisp(buf.data(), deep, 50000);
             std::string shown = buf.data();
             EXPECT_LE(shown.size(), 50000u);
             EXPECT_EQ(buf[50001], 'Z');
             EXPECT_EQ(std::count(shown.begin(), shown.end(), '('),
                       std::count(shown.begin(), shown.end(), ')'));
             ASSERT_GE(shown.size(), 6u);
             EXPECT_EQ(shown.substr(shown.size() - 6), " ... )");
         }},
        {"sprint_list",
         [&] {
             std::vector<char> buf(50001, 'Z');
             sprint_list(buf.data(), cons(deep, lispnil), 50000);
             std::string shown = buf.data();
             EXPECT_EQ(shown.substr(shown.size() - 6), " ... )");
         }},
        // Too deep to finish, the expression answers its default.
        {"eval_boolean_expression", [&] { EXPECT_EQ(eval_boolean_expression(nots, leaf_true, 5), 5); }},
        {"eval_boolean_expression", [&] { EXPECT_EQ(eval_boolean_expression(nots, leaf_true, 0), 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.walk);
        headless::clear();
        c.run();
        EXPECT_EQ(report_texts(), std::vector<std::string>{too_deep(c.walk)});
    }
}

TEST_F(LispLimits, TheDeepestLevelAllowedIsWalkedWhole)
{
    // Built by evaluation from a number: levels lists around it.
    for (int levels : {max_value_depth - 1, max_value_depth}) {
        SCOPED_TRACE(levels);
        headless::clear();
        a_obj *a = nest_by_evaluation("lim-edge-a", levels);
        a_obj *b = nest_by_evaluation("lim-edge-b", levels);
        EXPECT_EQ(equal(a, b), 1);
        EXPECT_EQ(equal(eval(a), b), 1);
        std::string text = std::string(levels, '(') + "1" + std::string(levels, ')');
        EXPECT_EQ(fprinted(a), text);
        EXPECT_EQ(sprinted(a, 2 * levels + 1 + 6 * levels), text);
        EXPECT_EQ(eval_boolean_expression(nested_nots(levels), leaf_true, 9), levels % 2 ? 0 : 1);
        EXPECT_TRUE(headless::reports().empty());
    }
    headless::clear();
    a_obj *a = nest_by_evaluation("lim-edge-a", max_value_depth + 1);
    a_obj *b = nest_by_evaluation("lim-edge-b", max_value_depth + 1);
    EXPECT_EQ(equal(a, b), 0);
    EXPECT_EQ(report_texts(), std::vector<std::string>{too_deep("equal")});
}

TEST_F(LispLimits, AMillionElementsPrintCompareAndEvaluate)
{
    const int n = 1000000;
    a_obj *list = lispnil;
    for (int i = n; i >= 1; --i)
        list = cons(new_number(i % 10), list);
    // Evaluating the list copies it.
    a_obj *value = eval(list);
    EXPECT_NE(value, list);
    EXPECT_EQ(length(value), n);
    EXPECT_EQ(equal(value, list), 1);
    EXPECT_EQ(equal(value, cdr(list)), 0);
    Written w = written_by([&](FILE *fp) { fprintlisp(fp, list); });
    EXPECT_EQ(w.size, 2 * (size_t)n + 1);
    EXPECT_EQ(w.head.substr(0, 10), "(1 2 3 4 5");
    EXPECT_EQ(w.tail.substr(w.tail.size() - 6), "8 9 0)");
    EXPECT_EQ(sprinted(list, 30), "(1 2 3 4 5 6 7 8 9 0 ... )");
    EXPECT_TRUE(headless::reports().empty());
}

// Forty levels of (define a (list a a)) reach 2^40 cells through sharing in a
// few kilobytes. Each walk over such a value stops at its budget.
struct SharedCase {
    const char *walk;
    void (*run)(a_obj *va, a_obj *vb);
};

const SharedCase shared_cases[] = {
    // A second value of the same shape cannot be told apart within it.
    {"equal", [](a_obj *va, a_obj *vb) { EXPECT_EQ(equal(va, vb), 0); }},
    // Elements that cannot be compared within the budget stay.
    {"equal",
     [](a_obj *va, a_obj *vb) {
         a_obj *kept = remove_from_list(va, cons(vb, cons(vb, cons(new_number(3), lispnil))));
         EXPECT_EQ(length(kept), 3);
     }},
    // The budget spent inside an evaluation stops the evaluation too.
    {"equal",
     [](a_obj *, a_obj *) { EXPECT_EQ(eval(L("(remove lim-shared-a (list lim-shared-b 3))")), lispnil); }},
    {"eval", [](a_obj *va, a_obj *) { EXPECT_EQ(eval(va), lispnil); }},
    {"fprintlisp",
     [](a_obj *va, a_obj *) {
         Written w = written_by([&](FILE *fp) { fprintlisp(fp, va); });
         EXPECT_EQ(w.opened, w.closed);
         EXPECT_EQ(w.tail.substr(w.tail.size() - 6), " ... )");
         EXPECT_LT(w.size, 4 * (size_t)max_walk_cells);
     }},
    {"eval_boolean_expression",
     [](a_obj *, a_obj *) {
         // (and X X) with X the same expression one level down.
         a_obj *expr = intern_symbol("lim-leaf");
         for (int i = 0; i < 40; ++i)
             expr = cons(intern_symbol("and"), cons(expr, cons(expr, lispnil)));
         EXPECT_EQ(eval_boolean_expression(expr, leaf_true, 4), 4);
     }},
};

class SharedStructure : public LispTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(SharedStructure, IsWalkedWithinTheBudget)
{
    const SharedCase &c = shared_cases[GetParam()];
    SCOPED_TRACE(c.walk);
    a_obj *a = intern_symbol("lim-shared-a");
    a_obj *b = intern_symbol("lim-shared-b");
    setq(a, new_number(1));
    setq(b, new_number(1));
    for (int i = 0; i < 40; ++i) {
        setq(a, eval(L("(list lim-shared-a lim-shared-a)")));
        setq(b, eval(L("(list lim-shared-b lim-shared-b)")));
    }
    ASSERT_TRUE(headless::reports().empty());
    a_obj *va = symbol_value(a);
    // The same shared value is one object, equal to itself at once.
    EXPECT_EQ(equal(va, va), 1);
    c.run(va, symbol_value(b));
    EXPECT_EQ(report_texts(), std::vector<std::string>{too_large(c.walk)});
}

INSTANTIATE_TEST_SUITE_P(LispLimits, SharedStructure,
                         ::testing::Range((size_t)0, sizeof shared_cases / sizeof shared_cases[0]));

TEST_F(LispLimits, ListsLongerThanTheCapAreNotBuilt)
{
    const std::string warning =
        "List of more than " + std::to_string(max_built_list_length) + " elements in append, returning nil";
    // Doubling by (define d (append d d)) forty times.
    a_obj *d = intern_symbol("lim-double");
    setq(d, L("(1)"));
    a_obj *form = L("(append lim-double lim-double)");
    std::vector<a_obj *> made;
    for (int i = 0; i < 40; ++i) {
        setq(d, eval(form));
        if (symbol_value(d) != lispnil)
            made.push_back(symbol_value(d));
    }
    ASSERT_GE(made.size(), 2u);
    a_obj *longest = made.back();
    EXPECT_LE(length(longest), max_built_list_length);
    EXPECT_GT(2 * length(longest), max_built_list_length);
    EXPECT_EQ(symbol_value(d), lispnil);
    EXPECT_EQ(report_texts(), std::vector<std::string>{warning});

    // The cap holds for two lists and for many at once; at the cap the list
    // is made, one past it it is not.
    a_obj *half = made[made.size() - 2];
    ASSERT_EQ(2 * (int64_t)length(half), max_built_list_length);
    headless::clear();
    EXPECT_EQ(length(append_two_lists(half, half)), max_built_list_length);
    EXPECT_EQ(append_two_lists(half, cons(new_number(1), half)), lispnil);
    EXPECT_EQ(append_lists(cons(half, cons(new_number(7), cons(half, lispnil)))), lispnil);
    EXPECT_EQ(report_texts(), (std::vector<std::string>{warning, warning}));
}

}  // namespace
