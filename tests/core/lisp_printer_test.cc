// The definition-language printers, and reading back what they write.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/core/lisp_support.h"

using namespace lisp_test;

namespace {

// Checks the two printed forms of lisp objects against each other, against the reader and against
// the room they are given. The file form, from fprintlisp, must read back as an equal object, so
// it adds quotes, bars and backslashes where the reader needs them. The buffer form, from
// sprintlisp, is for display: it leaves out bars and backslashes and shortens with an ellipsis
// what does not fit. TreeMaker supplies random trees for the read-back test, while atoms_of and
// in_order_within take shortened text apart. The escaping functions are tested on their own too,
// including who owns the text they return.
class LispPrinter : public LispTest {};

TEST_F(LispPrinter, FileFormByKind)
{
    // The file column escapes so that reading gives the same object; the buffer column shows the
    // bare text. They differ just for strings and names that hold special characters or would read
    // as something else, such as 2x, nil or a lone dot.
    struct Case {
        a_obj *obj;
        std::string file, buffer;
    };
    std::vector<Case> cases = {
        {lispnil, "nil", "nil"},
        {L("(1 2 3)"), "(1 2 3)", "(1 2 3)"},
        {L("(a (b c))"), "(a (b c))", "(a (b c))"},
        {cons(new_string("a\"b"), cons(new_number(5), lispnil)), "(\"a\\\"b\" 5)", "(\"a\"b\" 5)"},
        {new_string("a\\b"), "\"a\\\\b\"", "\"a\\b\""},
        {new_number(INT32_MIN), "-2147483648", "-2147483648"},
        {new_number(make_dice(2, 6, 1)), "21249", "21249"},
        {new_utype(3), "u#3", "u#3"},
        {new_mtype(0), "m#0", "m#0"},
        {new_ttype(12), "t#12", "t#12"},
        {new_atype(1), "a#1", "a#1"},
        {new_pointer(intern_symbol("foo"), (char *)16), "foo #|0x10|#", "foo #|0x10|#"},
        {intern_symbol("abc"), "abc", "abc"},
        {intern_symbol("2x"), "|2x|", "2x"},
        {intern_symbol("-x"), "|-x|", "-x"},
        {intern_symbol("+"), "|+|", "+"},
        {intern_symbol("."), "|.|", "."},
        {intern_symbol("nil"), "|nil|", "nil"},
        {intern_symbol(""), "||", ""},
        {intern_symbol("x y"), "|x y|", "x y"},
        {intern_symbol("a'b"), "|a'b|", "a'b"},
        {intern_symbol("a`b"), "|a`b|", "a`b"},
        {intern_symbol("a|b"), "|a\\|b|", "a|b"},
        {intern_symbol("a\\b"), "|a\\\\b|", "a\\b"},
        {intern_symbol("a;b"), "|a;b|", "a;b"},
        {intern_symbol("a#b"), "|a#b|", "a#b"},
        {intern_symbol("tab\there"), "|tab\there|", "tab\there"},
        {intern_symbol("x1-y.z+"), "x1-y.z+", "x1-y.z+"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(fprinted(c.obj), c.file);
        EXPECT_EQ(sprinted(c.obj), c.buffer);
    }
    EXPECT_TRUE(headless::reports().empty());
}

// A namer given to the printers writes each type object as it says, at any
// depth and in both forms; without one the type is shown by kind and index.
TEST_F(LispPrinter, TypesAreWrittenAsTheNamerSays)
{
    // Indexing "umta" relies on the four type kinds being numbered consecutively from UTYPE in the
    // order u, m, t, a. An m-type is UTYPE + 1, so index 0 gives "<m0>". Another kind inserted
    // among them would break the namer.
    type_namer names = [](a_obj *type) {
        return std::string("<") + "umta"[type->type - UTYPE] + std::to_string(type->v.typeindex)
               + ">";
    };
    struct Case {
        a_obj *obj;
        std::string named, shown;
    };
    const Case cases[] = {
        {new_utype(3), "<u3>", "u#3"},
        {new_mtype(0), "<m0>", "m#0"},
        {new_ttype(12), "<t12>", "t#12"},
        {new_atype(1), "<a1>", "a#1"},
        {cons(intern_symbol("a"), cons(cons(new_mtype(0), cons(new_ttype(2), lispnil)), lispnil)),
         "(a (<m0> <t2>))", "(a (m#0 t#2))"},
        {new_pointer(new_atype(4), (char *)16), "<a4> #|0x10|#", "a#4 #|0x10|#"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(captured([&c, names](FILE *fp) { fprintlisp(fp, c.obj, names); }), c.named);
        EXPECT_EQ(fprinted(c.obj), c.shown);
        // One byte more than the room passed below, because the room does not count the
        // terminating null.
        std::vector<char> buf(101, 'Z');
        sprintlisp(buf.data(), c.obj, 100, names);
        EXPECT_EQ(std::string(buf.data()), c.named);
        // Printed again without a namer, which also shows that the namer applies to a single call
        // and is not remembered.
        EXPECT_EQ(sprinted(c.obj), c.shown);
    }
}

TEST_F(LispPrinter, NullAndImpossibleObjects)
{
    EXPECT_EQ(fprinted(nullptr), "");
    EXPECT_EQ(report_texts(), std::vector<std::string>{"Trying to print NULL as object, skipping"});
    headless::clear();
    // Both printers write nothing for the end-of-file sentinel, but each reports it, hence the two
    // identical messages.
    EXPECT_EQ(fprinted(lispeof), "");
    EXPECT_EQ(sprinted(lispeof), "");
    EXPECT_EQ(report_texts(), (std::vector<std::string>{"Panic! Unknown lisp type 10",
                                                        "Panic! Unknown lisp type 10"}));
}

// A deterministic generator of trees holding every awkward case.
class TreeMaker {
  public:
    // std::mt19937 gives the same sequence for the same seed everywhere, so the seed in a failure
    // message is enough to rebuild its tree.
    explicit TreeMaker(unsigned seed) : rng_(seed) {}

    // Picks 7 to 9 make lists and are drawn only while depth is above 0, so the recursion ends:
    // tree(4) nests lists at most four deep. Pointers are never made, since a pointer equals only
    // itself and could not pass a read-back test.
    a_obj *tree(int depth)
    {
        int pick = below(depth > 0 ? 10 : 7);
        switch (pick) {
        case 0:
        case 1:
            // new_string keeps the pointer it is given and text() returns a temporary, so the
            // characters need a copy that outlives this statement.
            return new_string(copy_game_text(text().c_str()));
        case 2:
        case 3:
            return intern_symbol(name().c_str());
        case 4:
            return new_number(number());
        case 5:
            return lispnil;
        case 6: {
            static const int dice[][3] = {{2, 6, 1}, {0, 0, 0}, {7, 15, 127}, {1, 4, 0}};
            // The 4 must match the number of rows in dice; below(6) in number() is tied to its
            // table in the same way.
            const int *d = dice[below(4)];
            return new_number(make_dice(d[0], d[1], d[2]));
        }
        default: {
            // Zero to four elements; with zero the result is plain nil.
            int n = below(5);
            a_obj *list = lispnil;
            for (int i = 0; i < n; ++i)
                list = cons(tree(depth - 1), list);
            return list;
        }
        }
    }

  private:
    // Gives 0 to n - 1, so n must be positive. Every choice draws from the one generator, so
    // adding or removing a draw changes the trees of all seeds.
    int below(int n) { return (int)(rng_() % (unsigned)n); }

    std::string text()
    {
        // The 0xFF byte stands last because a hex escape takes in any hex digits that follow it.
        static const char alphabet[] = "ab \"\\\n0\r|();#'`\t\xFF";
        std::string s;
        int n = below(12);
        // The - 1 leaves out the terminating null of the alphabet, which would cut the text short
        // when passed on as a C string.
        for (int i = 0; i < n; ++i)
            s += alphabet[below(sizeof alphabet - 1)];
        // Backslash-zero sequences, which the reader would take as a numeric
        // escape if written unescaped.
        if (below(3) == 0)
            s += "\\0101";
        // A carriage return and line feed together are what text mode may translate, so the pair
        // is added on purpose and not left to chance.
        if (below(4) == 0)
            s += "\r\n";
        return s;
    }

    // Half of the names come from a table of those that are hard to write as symbols, the others
    // are arbitrary text.
    std::string name()
    {
        static const char *const fixed[] = {"2x", "-x", "+", ".", "nil", "a'b", "x y",
                                            "a|b", "a\\b", "", "plain", "|bar|", "#",
                                            "else", "e\r\nf", "-", "1.5", "\xFF"};
        if (below(2) == 0)
            return fixed[below(sizeof fixed / sizeof fixed[0])];
        return text();
    }

    int number()
    {
        static const int fixed[] = {INT32_MIN, INT32_MAX, 0, -1, 150, -250};
        if (below(2) == 0)
            return fixed[below(6)];
        // Takes all bits of the draw, so negative numbers come up as well.
        return (int)rng_();
    }

    std::mt19937 rng_;
};

TEST_F(LispPrinter, FileFormReadsBackEqual)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        TreeMaker maker(seed);
        a_obj *tree = maker.tree(4);
        std::string written = fprinted(tree);

        // Through a file, in text mode.
        FILE *fp = file_with(written + "\n");
        a_obj *back = read_form(fp, nullptr, nullptr);
        // A second read must find only the end of the file; otherwise the first form was written
        // so that the reader stopped too early.
        EXPECT_EQ(read_form(fp, nullptr, nullptr), lispeof);
        fclose(fp);
        // Compared with equal, as reading builds new cells and strings.
        EXPECT_TRUE(equal(tree, back)) << "seed " << seed << ": " << written << " -> " << describe(back);

        // And from memory.
        a_obj *back2 = read1(written);
        EXPECT_TRUE(equal(tree, back2)) << "seed " << seed << ": " << written;
    }
    EXPECT_TRUE(headless::reports().empty());
}

TEST_F(LispPrinter, FileFormOfCarriageReturnLineFeedReadsBack)
{
    // Covers a return before a line feed, before a letter and before a digit; a numeric escape of
    // open length would swallow the 5.
    a_obj *s = new_string("one\r\ntwo\rthree\r5");
    std::string written = fprinted(s);
    FILE *fp = file_with(written);
    a_obj *back = read_form(fp, nullptr, nullptr);
    fclose(fp);
    // c_string gives an empty text for other kinds, so the kind is settled first.
    ASSERT_TRUE(stringp(back));
    EXPECT_STREQ(c_string(back), "one\r\ntwo\rthree\r5");
}

TEST_F(LispPrinter, DeepestListsPrintCompareAndEvaluate)
{
    // One symbol inside 1000 nested lists, which makes every function that descends into lists go
    // 1000 levels down.
    std::string text = std::string(1000, '(') + "deep-x" + std::string(1000, ')');
    a_obj *tree = read1(text);
    ASSERT_TRUE(consp(tree));
    std::string written = fprinted(tree);
    EXPECT_EQ(written, text);
    EXPECT_TRUE(equal(tree, read1(written)));
    std::string shown = sprinted(tree, 255);
    // Only part of the nesting fits into 255 characters, so the printer has to keep room for a
    // closing parenthesis for each list it opens.
    EXPECT_LE(shown.size(), 255u);
    EXPECT_NE(shown.find(" ... "), std::string::npos);
    // Every list opened is closed within the room.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '('), std::count(shown.begin(), shown.end(), ')'));
    // Evaluation gets down to the innermost symbol, which is unbound and stands for itself, so the
    // value is an equal tree and there is exactly one report.
    a_obj *value = eval(tree);
    EXPECT_TRUE(equal(value, tree));
    EXPECT_EQ(report_texts(), std::vector<std::string>{"`deep-x' is unbound, returning self"});
}

TEST_F(LispPrinter, LongNamesComeBackWhole)
{
    // The first name needs no bars and the second does because it starts with a digit. In the
    // third all 500 bars are escaped as well, so it is written with 500 + 1000 + 2 = 1502
    // characters.
    for (std::string name : {std::string(1000, 'n'), "9" + std::string(999, 'n'),
                             std::string(500, ' ') + std::string(500, '|')}) {
        a_obj *sym = intern_symbol(name.c_str());
        a_obj *back = read1(fprinted(sym));
        // Interning gives one object per name, so pointer equality proves that no character was
        // lost; a name cut short would be another symbol.
        EXPECT_EQ(back, sym);
        const char *esc = escaped_symbol(name.c_str());
        EXPECT_EQ(read1(esc), sym);
    }
    EXPECT_TRUE(headless::reports().empty());
}

TEST_F(LispPrinter, BufferFormStaysWithinItsRoom)
{
    a_obj *hundred = lispnil;
    // Counts down because cons adds in front, so the list reads 1 to 100.
    for (int i = 100; i >= 1; --i)
        hundred = cons(new_number(i), hundred);
    std::vector<a_obj *> objects = {
        hundred,
        L("((a b (c d (e f (g h)))) \"a string of some length\" -2147483648 u#3)"),
        new_string(copy_game_text(std::string(300, 's').c_str())),
        intern_symbol(std::string(60, 'y').c_str()),
        new_number(INT32_MIN),
        new_pointer(intern_symbol("foo"), (char *)~(uintptr_t)0),
        cons(new_pointer(L("(a b c d e f)"), (char *)0x1234), hundred),
        L("(((((((((((((((((((((x)))))))))))))))))))))"),
    };
    for (a_obj *obj : objects) {
        for (int len = 0; len <= 80; ++len) {
            // The fill of Z marks untouched memory. With a room of 10 the text and its null may
            // use indexes 0 to 10, and 11 to 41 must still hold Z.
            std::vector<char> buf(len + 32, 'Z');
            sprintlisp(buf.data(), obj, len);
            std::string shown = buf.data();
            EXPECT_LE(shown.size(), (size_t)len) << describe(obj) << " room " << len;
            // Below 10 only the ellipsis or a piece of it is written, so there are no parentheses
            // to balance.
            if (len >= 10) {
                EXPECT_EQ(std::count(shown.begin(), shown.end(), '('),
                          std::count(shown.begin(), shown.end(), ')'))
                    << shown;
            }
            for (size_t i = len + 1; i < buf.size(); ++i)
                ASSERT_EQ(buf[i], 'Z') << "written past the room " << len;
            // Filled again so that nothing left by sprintlisp can pass for output of the next
            // call.
            std::fill(buf.begin(), buf.end(), 'Z');
            // Only the bounds are checked here: sprint_list writes the rest of a list without its
            // opening parenthesis, so the counts would not match.
            sprint_list(buf.data(), obj, len);
            EXPECT_LE(strlen(buf.data()), (size_t)len);
            for (size_t i = len + 1; i < buf.size(); ++i)
                ASSERT_EQ(buf[i], 'Z');
        }
    }
    EXPECT_TRUE(headless::reports().empty());
}

TEST_F(LispPrinter, BufferFormShortensWithAnEllipsis)
{
    // With a room below 10 even an object that would fit, such as 1, is shown as the ellipsis.
    for (a_obj *obj : {L("(a b)"), new_number(1), lispnil})
        EXPECT_EQ(sprinted(obj, 9), " ... ");
    // The ellipsis has five characters, blanks included, and is itself cut: a room of 3 leaves "
    // ..".
    EXPECT_EQ(sprinted(new_number(1), 3), " ..");
    EXPECT_EQ(sprinted(new_number(1), 0), "");

    a_obj *s300 = new_string(copy_game_text(std::string(300, 's').c_str()));
    EXPECT_EQ(sprinted(s300, 255), " ... ");
    // Two characters for the quotes, so 302 is the smallest room that shows this string whole.
    EXPECT_EQ(sprinted(s300, 302), "\"" + std::string(300, 's') + "\"");
    a_obj *sym = intern_symbol(std::string(20, 'y').c_str());
    EXPECT_EQ(sprinted(sym, 19), " ... ");
    EXPECT_EQ(sprinted(sym, 20), std::string(20, 'y'));

    a_obj *hundred = lispnil;
    for (int i = 100; i >= 1; --i)
        hundred = cons(new_number(i), hundred);
    std::string out = sprinted(hundred, 40);
    // The text takes 36 of the 40 characters; the exact string pins down where the printer stops.
    EXPECT_EQ(out, "(1 2 3 4 5 6 7 8 9 10 11 12 13 ... )");

    char buf[64];
    sprint_list(buf, L("(a b c)"), 60);
    // The blank before the first element and the final parenthesis are part of what sprint_list
    // writes; the caller supplies the opening one.
    EXPECT_STREQ(buf, " a b c)");
}

// Splits printed text into its atoms: what lies between blanks and
// parentheses.
std::vector<std::string> atoms_of(const std::string &text)
{
    std::vector<std::string> out;
    std::string atom;
    // The added blank makes sure that the last atom is pushed as well. A string with blanks or
    // parentheses in it would be split, so the objects used with this function hold none.
    for (char ch : text + " ") {
        if (ch == ' ' || ch == '(' || ch == ')') {
            if (!atom.empty())
                out.push_back(atom);
            atom.clear();
        } else {
            atom += ch;
        }
    }
    return out;
}

// True when every character of `part` appears in `whole` in the same order.
bool in_order_within(const std::string &part, const std::string &whole)
{
    size_t at = 0;
    for (char ch : part) {
        // Taking the earliest match for each character is enough to decide this. For "(a)" within
        // "(a b)" it finds positions 0, 1 and 4.
        at = whole.find(ch, at);
        if (at == std::string::npos)
            return false;
        // Steps past the match so that one character of whole is not used twice.
        ++at;
    }
    return true;
}

TEST_F(LispPrinter, ShortenedTextShowsNoFalseValue)
{
    a_obj *hundred = lispnil;
    // Numbers of four to six digits give the room a chance to end in the middle of one.
    for (int i = 100; i >= 1; --i)
        hundred = cons(new_number(i * 1111), hundred);
    const std::vector<a_obj *> objects = {
        new_number(INT32_MIN),
        new_number(INT32_MAX),
        new_number(-7),
        new_string("a-string-without-blanks"),
        intern_symbol("a-rather-long-symbol-name"),
        L("(1 (22 (333 (4444 \"fifty\") sym) -2147483648) 2147483647 last)"),
        L("((a b c) (d e f) (g h i) (j k l))"),
        L("(((((((((((((((((((((x)))))))))))))))))))))"),
        L("(a (b c d e f g h i j k l m n) z)"),
        L("(-2147483648 -2147483648 -2147483648 -2147483648)"),
        hundred,
    };
    for (a_obj *obj : objects) {
        // Far more room than any of these objects needs, so this is the complete text.
        const std::string full = sprinted(obj, 100000);
        const std::vector<std::string> full_atoms = atoms_of(full);
        for (int room = 0; room <= 80; ++room) {
            SCOPED_TRACE(full + " in room " + std::to_string(room));
            const std::string shown = sprinted(obj, room);
            ASSERT_LE(shown.size(), (size_t)room);
            if (room < 10) {
                EXPECT_EQ(shown, std::string(" ... ").substr(0, room));
                continue;
            }
            EXPECT_EQ(std::count(shown.begin(), shown.end(), '('), std::count(shown.begin(), shown.end(), ')'));
            if (shown == full)
                continue;
            // Shortened: the whole is the ellipsis, or a list that ends with
            // it, and no list closes right after a shortened element.
            if (shown != " ... ") {
                // Atoms are shown whole or replaced by the ellipsis, so a shortened text with
                // anything else in it must come from a list.
                ASSERT_TRUE(consp(obj));
                // " ... )" has six characters; on a shorter text the unsigned subtraction below
                // would wrap around.
                ASSERT_GE(shown.size(), 6u);
                EXPECT_EQ(shown.substr(shown.size() - 6), " ... )");
            }
            // Once an inner list is shortened the outer one must end with an ellipsis too, even if
            // nothing followed: "(a (b c d e ... ) ... )" in a room of 28.
            EXPECT_EQ(shown.find("... ))"), std::string::npos);
            // Every atom shown is whole: a number, name or string as
            // written in full, or the ellipsis.
            for (const std::string &atom : atoms_of(shown)) {
                if (atom != "...") {
                    EXPECT_NE(std::find(full_atoms.begin(), full_atoms.end(), atom), full_atoms.end())
                        << atom;
                }
            }
            // What is shown comes in the order of the full text.
            std::string rest = shown;
            // The ellipses are not part of the full text, so they go first: "(a ... )" becomes
            // "(a)". Each erase shortens rest, so the loop ends.
            for (size_t at; (at = rest.find(" ... ")) != std::string::npos;)
                rest.erase(at, 5);
            EXPECT_TRUE(in_order_within(rest, full)) << shown;
        }
    }
    // Numbers come whole or not at all.
    struct Case {
        a_obj *obj;
        int room;
        const char *shown;
    } cases[] = {
        {new_number(INT32_MIN), 10, " ... "},
        {new_number(INT32_MIN), 11, "-2147483648"},
        {new_number(INT32_MAX), 10, "2147483647"},
        {L("(-2147483648 5)"), 16, "( ... )"},
        {L("(5 -2147483648)"), 14, "(5 ... )"},
        {L("(5 -2147483648)"), 15, "(5 -2147483648)"},
        {L("(a (b c d e f g h i j k l m n) z)"), 24, "(a (b c ... ) ... )"},
        {L("(a (b c d e f g h i j k l m n))"), 28, "(a (b c d e ... ) ... )"},
        {L("(a \"a-long-string\")"), 16, "(a ... )"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sprinted(c.obj, c.room), c.shown) << describe(c.obj) << " in room " << c.room;
    EXPECT_TRUE(headless::reports().empty());
}

TEST_F(LispPrinter, EscapedSymbol)
{
    const char *barred = "|x y|";
    // A name that needs no change, or already has its bars, comes back as the same pointer, so the
    // result may be the caller's own text and lives only as long as that does.
    EXPECT_EQ(escaped_symbol(barred), barred);
    const char *plain = "abc";
    EXPECT_EQ(escaped_symbol(plain), plain);
    EXPECT_STREQ(escaped_symbol("x y"), "|x y|");
    EXPECT_STREQ(escaped_symbol("2x"), "|2x|");
    EXPECT_STREQ(escaped_symbol("-x"), "|-x|");
    EXPECT_STREQ(escaped_symbol("a|b"), "|a\\|b|");
    EXPECT_STREQ(escaped_symbol("nil"), "|nil|");
    EXPECT_STREQ(escaped_symbol(""), "||");

    // A result too long for the shared buffer is its own memory.
    std::string longname = "0" + std::string(299, 'x');
    const char *first = escaped_symbol(longname.c_str());
    // Copied before the next call, so that the last check can tell whether that call overwrote the
    // long result.
    std::string copy = first;
    EXPECT_EQ(copy, "|" + longname + "|");
    escaped_symbol("another name");
    EXPECT_EQ(std::string(first), copy);
}

TEST_F(LispPrinter, EscapedStrings)
{
    EXPECT_STREQ(escaped_string("a\\b"), "\"a\\\\b\"");
    EXPECT_STREQ(escaped_string("say \"hi\""), "\"say \\\"hi\\\"\"");
    // Null is written like an empty text instead of being refused.
    EXPECT_STREQ(escaped_string(nullptr), "\"\"");
    EXPECT_STREQ(escaped_string(""), "\"\"");
    // Up to 126 characters of quotes come back in the shared buffer whole.
    std::string quotes(126, '"');
    std::string expected = "\"";
    // Each quote takes two characters, so the whole is 2 * 126 + 2 = 254, or 255 with the
    // terminating null.
    for (int i = 0; i < 126; ++i)
        expected += "\\\"";
    expected += "\"";
    EXPECT_EQ(std::string(escaped_string(quotes.c_str())), expected);
    // Longer texts are never cut.
    std::string text(400, '\\');
    // 400 backslashes doubled and two quotes make 802.
    EXPECT_EQ(strlen(escaped_string(text.c_str())), 802u);

    // The length counts the characters of the source, not of the result. The memory returned
    // belongs to the caller, who frees it.
    char *safe = safe_escaped_string("a\"b\\c", 5);
    EXPECT_STREQ(safe, "\"a\\\"b\\\\c\"");
    free(safe);
    safe = safe_escaped_string(nullptr, 0);
    EXPECT_STREQ(safe, "\"\"");
    free(safe);
    // What the escapes write reads back as the same text.
    std::string tricky = "q\"\\0101\n|x";
    char *out = safe_escaped_string(tricky.c_str(), (int)tricky.size());
    // The backslash before 0101 is what makes this text tricky: left single, it would be read back
    // as a numeric escape.
    EXPECT_EQ(std::string(c_string(read1(out))), tricky);
    free(out);
}

TEST_F(LispPrinter, FormAndValue)
{
    a_obj *foo = intern_symbol("printed-foo");
    // Captures what is written to a stream, since print_form_and_value returns no text.
    auto shown = [](a_obj *form) {
        return captured([form](FILE *fp) { print_form_and_value(fp, form); });
    };
    // Must run before the first setq, while the symbol has no value yet.
    EXPECT_EQ(shown(foo), "printed-foo <unbound>\n");
    setq(foo, new_number(3));
    EXPECT_EQ(shown(foo), "printed-foo -> 3\n");
    setq(foo, L("(a \"b\")"));
    EXPECT_EQ(shown(foo), "printed-foo -> (a \"b\")\n");
    // Anything but a symbol is printed alone, without an arrow or value.
    EXPECT_EQ(shown(new_number(7)), "7\n");
    EXPECT_TRUE(headless::reports().empty());
}

}  // namespace
