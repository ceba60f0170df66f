// The evaluator, weighted choice, interpolation and number arrays.

#include <string>
#include <vector>

#include "core/types.h"
#include "tests/core/lisp_support.h"

using namespace lisp_test;
using headless::ReportKind;

namespace {

class LispEval : public LispTest {};

TEST_F(LispEval, ListOperators)
{
    setq(intern_symbol("ev-a"), new_number(5));
    // Expected values use the notation of describe: N:5 is a number, Y|x| a symbol, S"text" a
    // string. An argument of append that is no list joins as one element, as the 2 in (append
    // (list 1) 2) does. remove compares by structure, so a separately read (b) still matches. The
    // last row's head is a number, no operator, so its elements are evaluated in place.
    struct Case {
        const char *form, *value;
    } cases[] = {
        {"(list ev-a 1)", "(N:5 N:1)"},
        {"(quote (x y))", "(Y|x| Y|y|)"},
        {"'(x y)", "(Y|x| Y|y|)"},
        {"(append (list 1) 2)", "(N:1 N:2)"},
        {"(append (list 1 2) (quote (3)) ev-a)", "(N:1 N:2 N:3 N:5)"},
        {"(remove 2 (list 1 2 3 2))", "(N:1 N:3)"},
        {"(remove (quote (b)) (quote (a (b) c)))", "(Y|a| Y|c|)"},
        {"(list)", "NIL"},
        {"7", "N:7"},
        {"\"text\"", "S\"text\""},
        {"()", "NIL"},
        {"ev-a", "N:5"},
        {"(1 ev-a (list ev-a))", "(N:1 N:5 (N:5))"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(describe(eval(L(c.form))), c.value) << c.form;
    }
    EXPECT_TRUE(headless::reports().empty());

    headless::clear();
    // A type object evaluates to the very same object, which the pointer comparison shows, and
    // without a warning.
    a_obj *type = new_utype(2);
    EXPECT_EQ(eval(type), type);
    EXPECT_TRUE(headless::reports().empty());
}

TEST_F(LispEval, UnboundSymbolsStandForThemselvesAndWarnInReverseOrder)
{
    EXPECT_EQ(describe(eval(L("(ev-foo 1)"))), "(Y|ev-foo| N:1)");
    EXPECT_EQ(report_texts(), std::vector<std::string>{"`ev-foo' is unbound, returning self"});
    EXPECT_EQ(headless::reports()[0].kind, ReportKind::RunWarning);

    headless::clear();
    // The warnings show that the rest of a list is evaluated before its head: ev-s first, then
    // ev-r before ev-q in the inner list, and ev-p last. The result still has its elements in the
    // written order.
    EXPECT_EQ(describe(eval(L("(list ev-p (ev-q ev-r) ev-s)"))), "(Y|ev-p| (Y|ev-q| Y|ev-r|) Y|ev-s|)");
    EXPECT_EQ(report_texts(), (std::vector<std::string>{
                                  "`ev-s' is unbound, returning self",
                                  "`ev-r' is unbound, returning self",
                                  "`ev-q' is unbound, returning self",
                                  "`ev-p' is unbound, returning self",
                              }));
}

TEST_F(LispEval, TypeListSymbolsAreBoundOnFirstUse)
{
    a_obj *mstar = intern_symbol("m*");
    // Unbound first, so that the binding found afterwards can only come from the eval.
    makunbound(mstar);
    a_obj *value = eval(mstar);
    EXPECT_TRUE(headless::reports().empty());
    EXPECT_TRUE(boundp(mstar));
    // The loop below would also pass on a list that ends early, so the length is checked on its
    // own.
    EXPECT_EQ(length(value), nummtypes);
    int i = 0;
    for (a_obj *rest = value; consp(rest); rest = cdr(rest), ++i) {
        EXPECT_TRUE(mtypep(car(rest)));
        EXPECT_EQ(c_number(car(rest)), i);
    }
    makunbound(mstar);
}

TEST_F(LispEval, OperatorNamesBoundToValuesAreOrdinarySymbols)
{
    a_obj *list = intern_symbol("list");
    // A value bound to the name wins over the operator: the 9 becomes the first element of an
    // ordinary list. It has to be unbound again before the next eval, or the operator would stay
    // hidden.
    setq(list, new_number(9));
    EXPECT_EQ(describe(eval(L("(list 1 2)"))), "(N:9 N:1 N:2)");
    makunbound(list);
    EXPECT_EQ(describe(eval(L("(list 1 2)"))), "(N:1 N:2)");
    // (remove ITEM LIST) evaluates the list before the item.
    EXPECT_EQ(describe(eval(L("(remove ev-item ev-lst)"))), "NIL");
    EXPECT_EQ(report_texts(), (std::vector<std::string>{"`ev-lst' is unbound, returning self",
                                                        "`ev-item' is unbound, returning self"}));
}

TEST_F(LispEval, BooleanExpressions)
{
    // Static because the lambda captures nothing and can still use them. They keep their contents
    // between cases, so the loop resets both before each call.
    static std::vector<std::string> tested;
    static std::vector<std::string> truths;
    // Records each expression it is asked about, in order. The name "seven" answers 7 instead of
    // 1, so that a case can tell a leaf's own value from a plain truth value.
    auto leaf = [](a_obj *expr) -> int {
        std::string name = symbolp(expr) ? c_string(expr) : describe(expr);
        tested.push_back(name);
        for (const auto &t : truths)
            if (t == name)
                return name == "seven" ? 7 : 1;
        return 0;
    };
    // The tested column shows where evaluation stops: (or a b) with a true leaves b alone. A
    // missing second operand counts as dflt, so (or a) with a false gives 1 for dflt 1, while (and
    // a) with a true gives 0 for dflt 0. A third operand is ignored. A bare leaf passes its 7
    // through, but and/or turn it into 1. A list with an unknown head goes to the leaf whole.
    struct Case {
        const char *expr;
        std::vector<std::string> truths;
        int dflt;
        int result;
        std::vector<std::string> tested;
    } cases[] = {
        {"(and a (not b))", {"a"}, 0, 1, {"a", "b"}},
        {"(and a (not b))", {"a", "b"}, 0, 0, {"a", "b"}},
        {"(and a (not b))", {}, 0, 0, {"a"}},
        {"(or a b)", {"a"}, 0, 1, {"a"}},
        {"(or a b)", {"b"}, 0, 1, {"a", "b"}},
        {"(or a b)", {}, 1, 0, {"a", "b"}},
        {"(or a)", {"a"}, 0, 1, {"a"}},
        {"(or a)", {}, 0, 0, {"a"}},
        {"(or a)", {}, 1, 1, {"a"}},
        {"(and a)", {"a"}, 0, 0, {"a"}},
        {"(and a b extra)", {"a", "b"}, 0, 1, {"a", "b"}},
        {"(and seven seven)", {"seven"}, 0, 1, {"seven", "seven"}},
        {"(and a seven)", {"a", "seven"}, 0, 1, {"a", "seven"}},
        {"(or seven b)", {"seven"}, 0, 1, {"seven"}},
        {"(not (not a))", {"a"}, 0, 1, {"a"}},
        {"()", {}, 3, 3, {}},
        {"seven", {"seven"}, 0, 7, {"seven"}},
        {"(other a)", {}, 0, 0, {"(Y|other| Y|a|)"}},
    };
    for (const Case &c : cases) {
        tested.clear();
        truths = c.truths;
        EXPECT_EQ(eval_boolean_expression(L(c.expr), leaf, c.dflt), c.result) << c.expr;
        EXPECT_EQ(tested, c.tested) << c.expr;
    }
    EXPECT_TRUE(headless::reports().empty());
}

TEST_F(LispEval, Numbers)
{
    // Starts at a value that is neither answer, so that the 1 below must have been written by the
    // call.
    int valid = -1;
    EXPECT_EQ(eval_number(new_number(42), &valid), 42);
    EXPECT_EQ(valid, 1);
    a_obj *sym = intern_symbol("ev-num");
    setq(sym, new_number(-3));
    EXPECT_EQ(eval_number(sym, &valid), -3);
    EXPECT_EQ(valid, 1);
    setq(sym, new_utype(2));
    EXPECT_EQ(eval_number(sym, &valid), 0);
    EXPECT_EQ(valid, 0);
    // Set back to 1 before each failing call; otherwise the 0 left by the previous one would hide
    // a call that writes nothing.
    valid = 1;
    // Unlike eval, this gives no warning for an unbound symbol; the check of the reports at the
    // end covers it.
    EXPECT_EQ(eval_number(intern_symbol("ev-unbound-num"), &valid), 0);
    EXPECT_EQ(valid, 0);
    valid = 1;
    EXPECT_EQ(eval_number(new_utype(4), &valid), 0);
    EXPECT_EQ(valid, 0);
    valid = 1;
    EXPECT_EQ(eval_number(L("(1)"), &valid), 0);
    EXPECT_EQ(valid, 0);
    EXPECT_TRUE(headless::reports().empty());
}

// The draws a fresh generator with this seed gives for n.
std::vector<int> draws(int seed, int n, int count)
{
    // This reseeds the one generator that the tested code draws from too, so callers must call
    // init_xrandom again with the same seed before the call they compare.
    init_xrandom(seed);
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        out.push_back(xrandom(n));
    return out;
}

TEST_F(LispEval, WeightedChoiceNested)
{
    a_obj *list = L("((1 a) (3 b))");
    int total = 0;
    bool saw[4] = {};
    // The weights 1 and 3 sum to 4, so a draw of 0 picks a and 1 to 3 pick b. The chosen element
    // comes back without its weight. The first pass fills in total, and later passes hand the 4
    // back in.
    for (int seed = 1; seed <= 60; ++seed) {
        std::vector<int> expected = draws(seed, 4, 2);
        init_xrandom(seed);
        a_obj *choice = choose_from_weighted_list(list, &total, 0);
        EXPECT_EQ(total, 4);
        saw[expected[0]] = true;
        EXPECT_EQ(describe(choice), expected[0] == 0 ? "(Y|a|)" : "(Y|b|)") << "r " << expected[0];
        // Exactly one draw was made.
        EXPECT_EQ(xrandom(4), expected[1]);
    }
    // Makes sure the sixty seeds reached all four draws, so both sides of the border between a and
    // b were tried.
    EXPECT_TRUE(saw[0] && saw[1] && saw[2] && saw[3]);

    // Unweighted elements weigh 1 and come back themselves.
    a_obj *mixed = L("((50 capture) (30 destroy) flee)");
    // The sum is 50 + 30 + 1 = 81: draws 0 to 49 give capture, 50 to 79 destroy, and 80 flee.
    int mtotal = 0;
    for (int seed = 1; seed <= 60; ++seed) {
        int r = draws(seed, 81, 1)[0];
        init_xrandom(seed);
        a_obj *choice = choose_from_weighted_list(mixed, &mtotal, 0);
        const char *expected = r < 50 ? "(Y|capture|)" : r < 80 ? "(Y|destroy|)" : "Y|flee|";
        EXPECT_EQ(describe(choice), expected);
    }
    EXPECT_EQ(mtotal, 81);

    // A total already known is not recomputed.
    int given = 1;
    // With a total of 1 the draw can only be 0, which falls to a whatever the seed.
    init_xrandom(5);
    EXPECT_EQ(describe(choose_from_weighted_list(list, &given, 0)), "(Y|a|)");
    EXPECT_EQ(given, 1);
    // A total below zero has the weights added to it.
    int negative = -3;
    // The sum starts from the given value: -3 + 1 + 3 = 1.
    init_xrandom(5);
    choose_from_weighted_list(list, &negative, 0);
    EXPECT_EQ(negative, 1);
    EXPECT_TRUE(headless::reports().empty());
}

TEST_F(LispEval, WeightedChoiceFlat)
{
    // In the flat form a number is the weight of the element after it, and c, which has none,
    // weighs 1. Of the 31 draws, 0 to 9 give a, 10 to 29 give b, and 30 gives c.
    a_obj *list = L("(10 a 20 b c)");
    int total = 0;
    for (int seed = 1; seed <= 60; ++seed) {
        int r = draws(seed, 31, 1)[0];
        init_xrandom(seed);
        a_obj *choice = choose_from_weighted_list(list, &total, 1);
        EXPECT_EQ(describe(choice), r < 10 ? "Y|a|" : r < 30 ? "Y|b|" : "Y|c|");
    }
    EXPECT_EQ(total, 31);

    // A trailing weight counts in the sum but names nothing.
    a_obj *trailing = L("(a 5)");
    // The a weighs 1 and the lone 5 adds 5, so draws 1 to 5 of the 6 land on nothing and give NIL.
    int ttotal = 0;
    for (int seed = 1; seed <= 40; ++seed) {
        int r = draws(seed, 6, 1)[0];
        init_xrandom(seed);
        a_obj *choice = choose_from_weighted_list(trailing, &ttotal, 1);
        EXPECT_EQ(describe(choice), r < 1 ? "Y|a|" : "NIL");
    }
    EXPECT_EQ(ttotal, 6);
}

TEST_F(LispEval, WeightedChoiceWithZeroTotal)
{
    a_obj *list = L("((0 a) (0 b))");
    int total = 0;
    std::vector<int> after = draws(9, 1000, 2);
    // If the seed's first two draws were equal, the check below could not tell whether one had
    // been used up.
    ASSERT_NE(after[0], after[1]);
    init_xrandom(9);
    EXPECT_EQ(choose_from_weighted_list(list, &total, 0), lispnil);
    // The one draw was still made: the next one is the seed's second.
    EXPECT_EQ(xrandom(1000), after[1]);
    EXPECT_EQ(total, 0);
    EXPECT_EQ(report_texts(),
              std::vector<std::string>{"Sum of weights in weighted list `((0 a) (0 b))' is 0"});
    EXPECT_EQ(headless::reports()[0].kind, ReportKind::RunWarning);
}

TEST_F(LispEval, Interpolation)
{
    // The answer is -1 below the first point, 1 past the last and 0 in between; an empty list
    // answers -1. The step from the lower point is truncated toward zero before it is added: for
    // ((0 100) (3 0)) at 1 it is -100/3 = -33, giving 67, and at 2 it is -200/3 = -66, giving 34.
    struct Case {
        const char *list;
        int x;
        int answer;
        int result;  // stored when the answer is 0; otherwise left alone
    } cases[] = {
        {"((0 0) (10 100))", 5, 0, 50},
        {"((0 0) (10 100))", 10, 0, 100},
        {"((0 0) (10 100))", 0, 0, 0},
        {"((0 0) (10 100))", 11, 1, -999},
        {"((0 0) (10 100))", -1, -1, -999},
        {"((0 100) (3 0))", 1, 0, 67},
        {"((0 100) (3 0))", 2, 0, 34},
        {"((0 0) (50 2) (100 6))", 75, 0, 4},
        {"((0 0) (50 2) (100 6))", 50, 0, 2},
        {"((0 0) (50 2) (100 6))", 101, 1, -999},
        {"((5 7))", 5, 0, 7},
        {"((5 7))", 4, -1, -999},
        {"((5 7))", 6, 1, -999},
        {"()", 0, -1, -999},
        {"((0 0) (100000 2000000000))", 50000, 0, 1000000000},
        {"((-10 -5) (10 5))", -3, 0, -2},  // -5 + 70/20, truncated
        // Spans near 2^32 on both axes: the product passes 64 bits.
        {"((-2147483648 -2147483648) (2147483647 2147483647))", 2147483646, 0, 2147483646},
        {"((-2147483648 2147483647) (2147483647 -2147483648))", 2147483646, 0, -2147483647},
    };
    for (const Case &c : cases) {
        a_obj *list = L(c.list);
        // No row stores -999, so finding it afterwards proves that the call wrote nothing.
        int result = -999;
        EXPECT_EQ(interpolate_in_list(c.x, list, &result), c.answer) << c.list << " x " << c.x;
        EXPECT_EQ(result, c.result) << c.list << " x " << c.x;
        int ext = -999;
        // The six extra numbers change neither the answer nor the stored value in these cases.
        EXPECT_EQ(interpolate_in_list_ext(c.x, list, 1, 2, 3, 4, 5, 6, &ext), c.answer);
        EXPECT_EQ(ext, c.result);
    }
    EXPECT_TRUE(headless::reports().empty());

    // Type objects stand for their index.
    a_obj *typed = cons(cons(new_utype(0), cons(new_number(10), lispnil)),
                        cons(cons(new_utype(2), cons(new_number(30), lispnil)), lispnil));
    // The types stand for 0 and 2, so at 1 the value is halfway from 10 to 30.
    int result = -999;
    EXPECT_EQ(interpolate_in_list(1, typed, &result), 0);
    EXPECT_EQ(result, 20);
    EXPECT_TRUE(headless::reports().empty());

    result = -999;
    // The symbol x in a value's place is reported and counts as 0, so the result is 0 + 5 * 100 /
    // 10 = 50.
    EXPECT_EQ(interpolate_in_list(5, L("((0 x) (10 100))"), &result), 0);
    EXPECT_EQ(result, 50);
    EXPECT_EQ(report_texts(), std::vector<std::string>{
                                  "c_number of non-number `x' being taken, returning `nil' instead"});
}

TEST_F(LispEval, NumberArrays)
{
    // Filled with -1 so that a slot written past the limit would show.
    short shorts[4] = {-1, -1, -1, -1};
    // The limit counts the numbers stored, not the elements: x is skipped, 1 and 2 fill the two
    // places, and the 3 brings the warning and is not written.
    interp_short_array(shorts, L("(1 x 2 3)"), 2);
    EXPECT_EQ(shorts[0], 1);
    EXPECT_EQ(shorts[1], 2);
    EXPECT_EQ(shorts[2], -1);
    EXPECT_EQ(report_texts(), std::vector<std::string>{"too many numbers in list"});
    EXPECT_EQ(headless::reports()[0].kind, ReportKind::InitWarning);

    headless::clear();
    int32_t longs[3] = {0, 0, 0};
    // The string and the inner list are skipped without a report, so only two numbers are stored
    // and the limit of 3 is not reached.
    interp_long_array(longs, L("(100000 \"s\" (5) -2000000000)"), 3);
    EXPECT_EQ(longs[0], 100000);
    EXPECT_EQ(longs[1], -2000000000);
    EXPECT_EQ(longs[2], 0);
    EXPECT_TRUE(headless::reports().empty());

    // A null array is accepted and nothing is reported, although the list holds more numbers than
    // the limit of 1.
    interp_short_array(nullptr, L("(1 2 3)"), 1);
    EXPECT_TRUE(headless::reports().empty());
}

}  // namespace
