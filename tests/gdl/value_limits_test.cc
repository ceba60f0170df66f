// Modules that build values too deep, too widely shared or too long for the
// walks over them: each is read to its end, quickly, with one warning where
// a walk stops.

#include <string>
#include <vector>

#include "core/limits.h"
#include "tests/gdl/read_fixture.h"

namespace {

using read_test::ReadTest;

class ValueLimits : public ReadTest {
  protected:
    // Reads the text followed by a last form that shows the end was reached.
    static void read_to_end(const std::string &text)
    {
        std::string whole = text + "(define reached-the-end 1)\n";
        read_text_module("value-limits", whole.c_str());
        a_obj *end = intern_symbol("reached-the-end");
        EXPECT_TRUE(boundp(end));
        makunbound(end);
    }

    // Report texts holding the given text, without their file and line.
    static int count_reports(const std::string &text)
    {
        int n = 0;
        for (const std::string &t : texts())
            n += t.find(text) != std::string::npos;
        return n;
    }

    static std::string repeated(const std::string &line, int times)
    {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += line;
        return out;
    }
};

std::string too_deep(const char *walk)
{
    return "Value nested more than " + std::to_string(max_value_depth) + " deep in " + walk + ", stopping";
}

// Lists each under the length cap, doubled and copied by many forms, would
// together still fill the memory; one load builds at most its budget of
// cells, and a list evaluated outside a load is capped by length only.
TEST_F(ValueLimits, OneLoadBuildsAtMostItsBudgetOfListCells)
{
    // 2^19 elements; then each copy of b is 2^20 cells, so the budget runs
    // out after a few copies and the later ones give nil.
    const int64_t half = int64_t{1} << 19;
    ASSERT_LE(2 * half, max_built_list_length);
    ASSERT_GT(40 * 2 * half, max_built_cells_per_load);
    std::string text = "(define a (list 1 2))\n" + repeated("(set a (append a a))\n", 18) +
                       "(define b 0)\n" + repeated("(set b (append a a))\n", 40);
    read_to_end(text);
    const std::string warning = "More than " + std::to_string(max_built_cells_per_load) +
                                " list cells built in one load, append returns nil";
    EXPECT_EQ(count_reports(warning), 1) << texts().size();
    EXPECT_EQ(length(symbol_value(intern_symbol("a"))), half);
    EXPECT_EQ(symbol_value(intern_symbol("b")), lispnil);
    // The next load starts with a whole budget.
    headless::clear();
    read_to_end("(define c (append a a))\n");
    EXPECT_EQ(length(symbol_value(intern_symbol("c"))), 2 * half);
    EXPECT_EQ(count_reports(warning), 0);
    // Outside a load only the length cap holds: nine copies pass the budget.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(length(eval(read_form_from_string("(append a a)", nullptr, nullptr, nullptr))), 2 * half);
}

TEST_F(ValueLimits, DeepValuesBuiltByTheModule)
{
    // Each set adds a level; five thousand levels pass the limit fivefold.
    const int levels = 5 * max_value_depth;
    std::string text = "(define x 1)\n" + repeated("(set x (list x))\n", levels) + "(define y 1)\n" +
                       repeated("(set y (list y))\n", levels);
    read_to_end(text);
    ASSERT_TRUE(texts().empty());

    struct Case {
        const char *forms;
        const char *walk;
    } cases[] = {
        {"(unit-type u)\n(add u* speed x)\n", "eval"},
        {"(define z (remove x (list y)))\n", "equal"},
        {"(define w (list x (list x) x))\n", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.forms);
        headless::clear();
        read_to_end(c.forms);
        if (c.walk != nullptr)
            EXPECT_EQ(count_reports(too_deep(c.walk)), 1);
        else
            EXPECT_TRUE(texts().empty());
    }
    // The element that could not be compared stays; building lists of deep
    // values walks no value.
    EXPECT_EQ(length(symbol_value(intern_symbol("z"))), 1);
    EXPECT_EQ(length(symbol_value(intern_symbol("w"))), 3);

    headless::clear();
    read_to_end("(print x)\n");
    ASSERT_FALSE(headless::printed_forms().empty());
    FILE *out = tmpfile();
    print_form_and_value(out, headless::printed_forms().back());
    fclose(out);
    EXPECT_EQ(count_reports(too_deep("fprintlisp")), 1);
}

struct ShapeCase {
    std::string text;
    std::string warning;
};

std::string repeated_line(const std::string &line, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += line;
    return out;
}

const ShapeCase shape_cases[] = {
    // 2^40 paths through a few kilobytes, compared element by element.
    {"(define a 1)\n" + repeated_line("(set a (list a a))\n", 40) + "(define b 1)\n" +
         repeated_line("(set b (list b b))\n", 40) + "(define c (remove a (list b)))\n",
     "Value too large in equal, stopping"},
    // The same shape evaluated once more as a property value.
    {"(define a 1)\n" + repeated_line("(set a (list a a))\n", 40) + "(unit-type u)\n(add u speed a)\n",
     "Value too large in eval, stopping"},
    // Doubling a list forty times asks for 2^40 cells.
    {"(define d (quote (1)))\n" + repeated_line("(set d (append d d))\n", 40),
     "List of more than " + std::to_string(max_built_list_length) + " elements in append, returning nil"},
};

class Shapes : public ValueLimits, public ::testing::WithParamInterface<size_t> {};

TEST_P(Shapes, ReadToTheEndWithOneWarning)
{
    const ShapeCase &c = shape_cases[GetParam()];
    SCOPED_TRACE(c.warning);
    read_to_end(c.text);
    EXPECT_EQ(count_reports(c.warning), 1);
}

INSTANTIATE_TEST_SUITE_P(ValueLimits, Shapes,
                         ::testing::Range((size_t)0, sizeof shape_cases / sizeof shape_cases[0]));

}  // namespace
