// The lists of all unit, material, terrain and advance types are bound on
// first use, yet a module sees them as if every type definition had bound
// them at once: printing, defining, setting and testing them all find the
// list of the types defined so far.

#include <string>
#include <vector>

#include "tests/gdl/read_fixture.h"
#include "tests/support/text.h"

namespace {

using read_test::ReadTest;

class LazyLists : public ReadTest {
  protected:
    // What the interface's print form would show for the last form printed.
    static std::string last_printed()
    {
        const std::vector<a_obj *> &forms = headless::printed_forms();
        if (forms.empty())
            return "(nothing printed)";
        return pelko_test::stream_text([&](FILE *fp) { print_form_and_value(fp, forms.back()); });
    }

    // Whether some report holds the text.
    static bool reported(const std::string &text)
    {
        for (const std::string &t : texts())
            if (t.find(text) != std::string::npos)
                return true;
        return false;
    }
};

struct Kind {
    const char *definitions;  // two types of one kind
    const char *list;         // the symbol of their list
    const char *printed;      // the list as printed
};

const Kind kinds[] = {
    {"(unit-type a)\n(unit-type b)\n", "u*", "(u#0 u#1)"},
    {"(material-type m)\n(material-type n)\n", "m*", "(m#0 m#1)"},
    {"(terrain-type t)\n(terrain-type s)\n", "t*", "(t#0 t#1)"},
    {"(advance-type x)\n(advance-type y)\n", "a*", "(a#0 a#1)"},
};

TEST_F(LazyLists, PrintShowsTheListOfTypesDefinedSoFar)
{
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.list);
        forget_game();
        headless::clear();
        std::string text = std::string(k.definitions) + "(print " + k.list + ")\n";
        read_text_module("lazy-print", text.c_str());
        EXPECT_EQ(last_printed(), std::string(k.list) + " -> " + k.printed + "\n");
        EXPECT_TRUE(texts().empty());
    }
}

TEST_F(LazyLists, DefineWarnsThatTheListIsBoundAlready)
{
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.list);
        forget_game();
        headless::clear();
        std::string text = std::string(k.definitions) + "(define " + k.list + " 5)\n";
        read_text_module("lazy-define", text.c_str());
        EXPECT_TRUE(reported(std::string("Symbol `") + k.list + "' has been bound already, overwriting"));
        EXPECT_EQ(texts().size(), 1u);
        EXPECT_EQ(c_number(symbol_value(intern_symbol(k.list))), 5);
    }
}

TEST_F(LazyLists, SetRebindsTheList)
{
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.list);
        forget_game();
        headless::clear();
        std::string text = std::string(k.definitions) + "(set " + k.list + " 7)\n(print " + k.list + ")\n";
        read_text_module("lazy-set", text.c_str());
        EXPECT_TRUE(texts().empty());
        EXPECT_EQ(last_printed(), std::string(k.list) + " -> 7\n");
    }
}

TEST_F(LazyLists, TheListIsBoundAfterEachDefinition)
{
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.list);
        forget_game();
        headless::clear();
        read_text_module("lazy-bound", k.definitions);
        a_obj *sym = intern_symbol(k.list);
        EXPECT_TRUE(boundp(sym));
        char shown[64];
        sprintlisp(shown, symbol_value(sym), 63);
        EXPECT_STREQ(shown, k.printed);
        EXPECT_TRUE(texts().empty());
    }
}

}  // namespace
