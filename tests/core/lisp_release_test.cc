// What the definition language made goes back when the engine is reset:
// objects, symbols and the texts of strings and names, so that one process
// can read any number of games; and the language starts again as a fresh
// process starts it.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/core/lisp_support.h"
#include "tests/support/heap.h"

using namespace lisp_test;

namespace {

class LispRelease : public LispTest {};

// The names in the symbol table's chains, chain by chain in chain order.
std::vector<std::string> interned_names()
{
    std::vector<std::string> names;
    for (int h = 0; h < 256; ++h)
        for (a_symbol *entry = symboltable[h]; entry != nullptr; entry = entry->next)
            names.push_back(entry->name);
    return names;
}

// One game's worth of objects: forms with many new names, long strings and
// numbers, read and bound as a module's definitions would be.
void build_objects(int game)
{
    std::string text = "(";
    for (int i = 0; i < 4000; ++i) {
        text += " (name-" + std::to_string(game) + "-" + std::to_string(i) + " \"";
        text += std::string(200, static_cast<char>('a' + i % 26));
        text += "\" " + std::to_string(i) + " (1 2 3 4 5))";
    }
    text += ")";
    a_obj *form = read1(text);
    ASSERT_EQ(length(form), 4000);
    setq(intern_symbol("all-of-the-game"), form);
    ASSERT_EQ(strlen(c_string(cadr(elt(form, 3999)))), 200u);
}

TEST_F(LispRelease, EveryResetGivesBackWhatTheGameMade)
{
    std::vector<std::string> fresh_names = interned_names();
    int fresh_count = numsymbols;
    const int games = 12;
    std::vector<size_t> held;
    for (int game = 0; game < games; ++game) {
        reset_engine();
        init_lisp();
        // The language as a fresh process has it: the predefined symbols
        // only, in the same chains, and nothing of the last game.
        EXPECT_EQ(numsymbols, fresh_count);
        EXPECT_EQ(interned_names(), fresh_names);
        EXPECT_EQ(lookup_symbol("all-of-the-game"), nullptr);
        EXPECT_EQ(lookup_symbol(("name-" + std::to_string(game - 1) + "-7").c_str()), nullptr);
        build_objects(game);
        size_t after = pelko_test::heap_bytes_in_use();
        held.push_back(after);
    }
    // A game makes more than a megabyte of objects, symbols and texts (a few
    // blocks of which the reset keeps, cleared, for the next game); had they
    // stayed, the last game would start eleven megabytes higher.
    EXPECT_LT(held.back(), held.front() + ((size_t)1 << 18))
        << "held after the first game " << held.front() << ", after the last " << held.back();
    EXPECT_TRUE(headless::reports().empty());
}

TEST_F(LispRelease, StringsAndNamesAreKeptUntilTheReset)
{
    // The reader's strings and the symbols' names are copies of their own:
    // the source text may go away at once.
    std::string source = "(\"a string read\" |a name read| (\"nested string\"))";
    a_obj *form = read1(source);
    std::fill(source.begin(), source.end(), 'x');
    source.clear();
    source.shrink_to_fit();
    EXPECT_STREQ(c_string(car(form)), "a string read");
    EXPECT_STREQ(c_string(cadr(form)), "a name read");
    EXPECT_EQ(lookup_symbol("a name read")->symbol, cadr(form));
    EXPECT_STREQ(c_string(car(caddr(form))), "nested string");
    // A string longer than the pool's blocks comes out whole.
    std::string big(1 << 20, 'q');
    big[12345] = 'r';
    a_obj *long_string = read1("\"" + big + "\"");
    EXPECT_EQ(std::string(c_string(long_string)), big);
    // Many small objects after it keep their own values.
    std::vector<a_obj *> numbers;
    for (int i = 0; i < 100000; ++i)
        numbers.push_back(new_number(i));
    for (int i = 0; i < 100000; ++i)
        ASSERT_EQ(numbers[i]->v.num, i);
    // An entry added by key keeps its own copy of the key.
    std::string key = "kept-key";
    a_obj *list = replace_at_key(lispnil, key.c_str(), cons(new_number(5), lispnil));
    key[0] = 'X';
    EXPECT_EQ(c_number(car(find_at_key(list, "kept-key"))), 5);
    EXPECT_STREQ(c_string(car(car(list))), "kept-key");
    EXPECT_EQ(report_texts(), std::vector<std::string>{});
}

}  // namespace
