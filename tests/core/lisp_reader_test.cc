// The definition-language reader.

#include <cstring>
#include <string>
#include <vector>

#include "core/limits.h"
#include "tests/core/lisp_support.h"

using namespace lisp_test;
using headless::ReportKind;

namespace {

// Checks the reader by comparing a text rendering of what it returns, the warnings it raises and
// the line counters it keeps with expected values. Table tests go through one helper that reads
// each text from memory and again from a file, while the counter tests call read_form directly and
// pass the same variables from call to call. Warnings pile up in shared report state, so a pass
// that follows one with warnings has to clear them first. Reading ends at lispeof, which is
// distinct from the nil that an empty list or a stray closing parenthesis gives.
class LispReader : public LispTest {};

// Forms are written in the notation of describe(): Y|..| for a symbol, S".." for a string, N: for
// a number and NIL for the empty list. Order matters in both lists, and an empty forms list means
// the text gives nothing before the end.
struct ReadCase {
    std::string text;
    std::vector<std::string> forms;
    std::vector<std::string> warnings;
};

// Every form of each text, read from memory and from a file, with the
// warnings given along the way.
void check_cases(const std::vector<ReadCase> &cases)
{
    for (const ReadCase &c : cases) {
        headless::clear();
        EXPECT_EQ(read_all(c.text), c.forms) << "text: " << c.text;
        EXPECT_EQ(report_texts(), c.warnings) << "text: " << c.text;
        for (auto kind : report_kinds())
            EXPECT_EQ(kind, ReportKind::InitWarning);

        // Without this second clear the warnings of the memory pass would still be in the report
        // and be counted against the file pass.
        headless::clear();
        FILE *fp = file_with(c.text);
        std::vector<std::string> forms;
        // The bound keeps a reader that never reaches lispeof from hanging the test; the surplus
        // forms then fail the comparison below. A case must therefore hold fewer than 1000 forms.
        for (int i = 0; i < 1000; ++i) {
            a_obj *form = read_form(fp, nullptr, nullptr);
            // The end is told by identity with lispeof, so a form that reads as nil, such as "()",
            // does not stop the loop.
            if (form == lispeof)
                break;
            forms.push_back(describe(form));
        }
        fclose(fp);
        EXPECT_EQ(forms, c.forms) << "file text: " << c.text;
        EXPECT_EQ(report_texts(), c.warnings) << "file text: " << c.text;
    }
}

TEST_F(LispReader, LexicalRules)
{
    // An atom ends at a delimiter, which is left for the next form: a;b gives only a, and x"y"
    // gives a symbol and a string. A bar inside a symbol is an ordinary character, so a|b is one
    // name. Numeric escapes are octal: \0101 is 65, the letter A, and \0777 is 511, of which the
    // low byte 255 is kept. At the end of input an unclosed string or bar symbol is accepted
    // silently, but an unclosed list is dropped with a warning.
    check_cases({
        {"", {}, {}},
        {"  \t\r\n ; only a comment\n#| block |#\n", {}, {}},
        {"(a (b c) \"d\" 5)", {"(Y|a| (Y|b| Y|c|) S\"d\" N:5)"}, {}},
        {"()", {"NIL"}, {}},
        {"( )", {"NIL"}, {}},
        {"nil", {"NIL"}, {}},
        {"|nil|", {"Y|nil|"}, {}},
        {"#| a #| b |# c |# x", {"Y|x|"}, {}},
        {"#| a", {}, {"comment not closed at eof"}},
        {"#| a |#", {}, {}},
        {"#| a |##| b |# x", {"Y|x|"}, {}},
        {"#foo", {"Y|#|", "Y|foo|"}, {}},
        {"# x", {"Y|#|", "Y|x|"}, {}},
        {"'x `y", {"(Y|quote| Y|x|)", "(Y|quote| Y|y|)"}, {}},
        {"'(a 'b)", {"(Y|quote| (Y|a| (Y|quote| Y|b|)))"}, {}},
        {"\"a\\\"b\"", {"S\"a\"b\""}, {}},
        {"\"a\\nb\"", {"S\"anb\""}, {}},
        {"\"\\0101\"", {"S\"A\""}, {}},
        {"\"\\0101x\"", {"S\"Ax\""}, {}},
        {"\"\\0777\"", {"S\"\xFF\""}, {}},  // 511 kept to one byte
        {"\"\\0141\\\\\"", {"S\"a\\\""}, {}},
        {"\"a;b(c)|d\"", {"S\"a;b(c)|d\""}, {}},
        {"\"line\nbreak\"", {"S\"line\nbreak\""}, {}},
        {"\"unclosed", {"S\"unclosed\""}, {}},
        {"|unclosed bar", {"Y|unclosed bar|"}, {}},
        {"|a \\| b|", {"Y|a | b|"}, {}},
        {"a|b", {"Y|a|b|"}, {}},
        {"a;b", {"Y|a|"}, {}},
        {"a\\ b", {"Y|a b|"}, {}},
        {"a\\(b", {"Y|a(b|"}, {}},
        {"x\"y\"", {"Y|x|", "S\"y\""}, {}},
        {"a'b", {"Y|a|", "(Y|quote| Y|b|)"}, {}},
        {"Foo foo", {"Y|Foo|", "Y|foo|"}, {}},
        {"-foo", {"N:0", "Y|foo|"}, {}},
        {"|-foo|", {"Y|-foo|"}, {}},
        {"3x", {"N:3", "Y|x|"}, {}},
        {"(a . b)", {"(Y|a| N:0 Y|b|)"}, {}},
        {"a b c", {"Y|a|", "Y|b|", "Y|c|"}, {}},
        {"\xFF", {"Y|\xFF|"}, {}},
        {"\"\xFF\xFE\"", {"S\"\xFF\xFE\""}, {}},
        {"(a b", {}, {"missing a close paren, returning EOF (context \"(a b\")"}},
        {"(a (b", {}, {"missing a close paren, returning EOF (context \"(a (b\")"}},
        {")x", {"NIL", "Y|x|"}, {"extra close paren, substituting nil (context \")\")"}},
        {"'", {}, {}},
        // A carriage return not before a line feed is a blank that ends atoms.
        {"a\rb 5\r6 \"s\"\r|t|\r\r(c\rd)\r", {"Y|a|", "Y|b|", "N:5", "N:6", "S\"s\"", "Y|t|", "(Y|c| Y|d|)"}, {}},
    });
}

TEST_F(LispReader, Numbers)
{
    // A decimal point makes the value count in hundredths, even with no digits after it: 7 stays
    // 7, but 3. is 300 and -.5 is -50. A percent sign is taken with the number and leaves it
    // unscaled. A minus among the digits starts the number over, so 10-5 is 5. Values past the int
    // range stop at its ends instead of wrapping, and a lone sign or point reads as 0.
    check_cases({
        {"0 7 -12 +5", {"N:0", "N:7", "N:-12", "N:5"}, {}},
        {"1.5 1.25 -.5 50% -", {"N:150", "N:125", "N:-50", "N:50", "N:0"}, {}},
        {"1.05 .5 3. -2.5 + .", {"N:105", "N:50", "N:300", "N:-250", "N:0", "N:0"}, {}},
        {"10-5", {"N:5"}, {}},
        // Only hundredths are kept.
        {"1.234 1.239 0.0015", {"N:123", "N:123", "N:0"}, {}},
        {"2147483647 2147483648 99999999999999999999",
         {"N:2147483647", "N:2147483647", "N:2147483647"},
         {}},
        {"-2147483648 -2147483649 -99999999999999999999",
         {"N:-2147483648", "N:-2147483648", "N:-2147483648"},
         {}},
        {"99999999999.99", {"N:2147483647"}, {}},
        {"5)", {"N:5", "NIL"}, {"extra close paren, substituting nil (context \")\")"}},
    });
}

TEST_F(LispReader, Dice)
{
    // The results fit 16384 + dice * 2048 + size * 128 + addon: 2d6+1 is 16384 + 4096 + 768 + 1 =
    // 21249, and the largest parts, 7d15+127, make 32767. With no dice only the addon is left, so
    // 0d6+3 is plain 3. A leading minus goes to the addon, which is why -2d6+1 reports -1 and ends
    // with addon 0. Each part out of range gets its own warning, in the order dice, size, addon.
    check_cases({
        {"2d6+1 2d6 2d6-1 1d1", {"N:21249", "N:21248", "N:21249", "N:18560"}, {}},
        {"0d6+3 0d6", {"N:3", "N:0"}, {}},
        {"7d15+127", {"N:32767"}, {}},
        // Out-of-range parts are reported, then brought into range.
        {"8d6", {"N:31488"}, {"Number of dice in 8d6+0 is 8, not between 0 and 7"}},
        {"2d16", {"N:22400"}, {"Dice size in 2d16+0 is 16, not between 0 and 15"}},
        {"2d6+200", {"N:21375"}, {"Dice addon in 2d6+200 is 200, not between 0 and 127"}},
        {"-2d6+1", {"N:21248"}, {"Dice addon in 2d6+-1 is -1, not between 0 and 127"}},
        {"9d20+130",
         {"N:32767"},
         {"Number of dice in 9d20+130 is 9, not between 0 and 7",
          "Dice size in 9d20+130 is 20, not between 0 and 15",
          "Dice addon in 9d20+130 is 130, not between 0 and 127"}},
    });
    // Ties the reader to make_dice, so the two cannot drift apart in how they pack the parts.
    EXPECT_EQ(c_number(read1("2d6+1")), make_dice(2, 6, 1));
}

TEST_F(LispReader, LongTokens)
{
    // The name limit does not apply to strings: 1200 characters come back whole and without a
    // warning.
    std::string s1200(1200, 'q');
    a_obj *str = read1("\"" + s1200 + "\"");
    ASSERT_TRUE(stringp(str));
    EXPECT_EQ(std::string(c_string(str)), s1200);
    EXPECT_TRUE(headless::reports().empty());

    // Exactly 1000 characters is still within the limit for a symbol, so nothing is cut or
    // reported.
    std::string n1000(1000, 'k');
    a_obj *sym = read1(n1000);
    EXPECT_EQ(std::string(c_string(sym)), n1000);
    EXPECT_TRUE(headless::reports().empty());

    const std::string warning = "exceeded max sym/str length (1000 chars), ignoring rest";
    // The 200 characters past the limit are consumed, not read as a second symbol, so the form
    // after the name is "next". Bare and barred names follow the same rule, and each gives one
    // warning.
    for (std::string text : {std::string(1200, 'w') + " next", "|" + std::string(1200, 'w') + "| next"}) {
        headless::clear();
        EXPECT_EQ(read_all(text), (std::vector<std::string>{"Y|" + std::string(1000, 'w') + "|", "Y|next|"}));
        EXPECT_EQ(report_texts(), std::vector<std::string>{warning});
    }
}

TEST_F(LispReader, NestingIsCapped)
{
    // The limit itself is still allowed; the cases further down go one level past it.
    const int limit = max_read_depth;
    std::string ok = std::string(limit, '(') + "x" + std::string(limit, ')');
    a_obj *form = read1(ok);
    int depth = 0;
    // Each list holds one element, so following car from the outermost list counts the levels and
    // ends at the innermost symbol.
    while (consp(form)) {
        ++depth;
        form = car(form);
    }
    EXPECT_EQ(depth, limit);
    EXPECT_EQ(describe(form), "Y|x|");
    EXPECT_TRUE(headless::reports().empty());

    const std::string skipped =
        "lists nested more than " + std::to_string(limit) + " deep, skipping the form";
    // The context holds only parentheses and no x, because the warning is given when the level
    // past the limit opens, before anything inside is read. It shows the last 127 characters, so
    // the limit must be at least 126 for this text to fit.
    const std::string expected = skipped + " (context \"" + std::string(127, '(') + "\")";
    std::string deep = std::string(limit + 1, '(') + "x" + std::string(limit + 1, ')');
    // The skipped form is not returned as nil: reading goes on after it, finds nothing more and
    // answers lispeof.
    EXPECT_EQ(read1(deep), lispeof);
    EXPECT_EQ(report_texts(), std::vector<std::string>{expected});

    headless::clear();
    // A module of open parentheses only.
    EXPECT_EQ(read1(std::string(100000, '(')), lispeof);
    // Still a single warning: running out of input while skipping does not add one about a missing
    // parenthesis.
    EXPECT_EQ(report_texts(), std::vector<std::string>{expected});

    headless::clear();
    // A quote opens a (quote ...) list, so each one costs a level just as a parenthesis does.
    std::string quotes = std::string(limit + 1, '\'') + "x";
    EXPECT_EQ(read1(quotes), lispeof);
    EXPECT_EQ(report_texts(),
              std::vector<std::string>{skipped + " (context \"" + std::string(127, '\'') + "\")"});
}

// A form nested too deep is passed over whole, as the reader would have
// read it: parentheses in strings, bar symbols and comments, quotes and
// numbers do not end it early. The forms after it are read, with their
// lines counted.
TEST_F(LispReader, AFormTooDeepIsSkippedAndReadingGoesOn)
{
    const int limit = max_read_depth;
    // Five levels past the limit, so the skip has to count parentheses it never reads as lists;
    // ending at the first closing one would leave the rest to be read as stray.
    const std::string open(limit + 5, '(');
    const std::string close(limit + 5, ')');
    // Only the parenthesis after 1d6+2, the pair around q and the last one are real. The first
    // closes a level and the last opens it again, so the text balances only when the ones in the
    // string, bar symbol, comments and escaped name are ignored.
    const std::string inner = " \"a ) string\" |a ) bar| 1d6+2) ; a ) comment\n"
                              " #| a ) block |# '(q) 'r `s 12.5% sym\\)bol (";
    struct row {
        const char *what;
        std::string text;
        std::vector<std::string> forms;
    };
    // In the quote chain the whole list after the last quote belongs to the form given up. In the
    // row with a quote at the limit, limit - 1 parentheses and the quote reach the limit exactly,
    // and the list (a) is the level too many.
    const row rows[] = {
        {"a list", open + "x" + close + " next", {"Y|next|"}},
        {"tokens that hold parentheses",
         open + inner + close + "\n(after 1)", {"(Y|after| N:1)"}},
        {"a quote chain", std::string(limit + 1, '\'') + "(a (b) c) next", {"Y|next|"}},
        {"a quote at the limit inside a list",
         std::string(limit - 1, '(') + "'(a)" + std::string(limit - 1, ')') + " next",
         {"Y|next|"}},
        {"two in a row", open + close + "\n" + open + close + " last", {"Y|last|"}},
    };
    for (const row &r : rows) {
        headless::clear();
        EXPECT_EQ(read_all(r.text), r.forms) << r.what;
        std::vector<std::string> reports = report_texts();
        EXPECT_FALSE(reports.empty()) << r.what;
        // Only the start of each warning is compared, since the context after it differs from row
        // to row; rfind from position 0 can match nowhere but at the start.
        for (const std::string &text : reports)
            EXPECT_EQ(text.rfind("lists nested more than " + std::to_string(limit) +
                                     " deep, skipping the form (context",
                                 0),
                      0u)
                << r.what << ": " << text;
    }

    // The line counters: the warning names the lines of the form given up,
    // and the next form starts on its own line.
    headless::clear();
    std::string text = "(a)\n" + open + "\n\"x\ny\"\n" + close + "\n(b)\n";
    FILE *fp = file_with(text);
    int start = 1, end = 1;
    EXPECT_EQ(describe(read_form(fp, &start, &end)), "(Y|a|)");
    // One call both drops the deep form and returns the next one, so the caller learns of the loss
    // only from the warning.
    EXPECT_EQ(describe(read_form(fp, &start, &end)), "(Y|b|)");
    EXPECT_EQ(start, 6);
    EXPECT_EQ(read_form(fp, &start, &end), lispeof);
    fclose(fp);
    std::vector<std::string> reports = report_texts();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("lists nested more than " + std::to_string(limit) +
                                   " deep, skipping the form (at line 2, context",
                               0),
              0u)
        << reports[0];

    // Given up at the end of the input: one warning, then the end.
    headless::clear();
    EXPECT_EQ(read_all(open + "\"unclosed"), std::vector<std::string>{});
    EXPECT_EQ(report_texts().size(), 1u);
}

TEST_F(LispReader, ContextShowsTheLast127CharactersAndLineCounters)
{
    // The list holds 201 characters and the context keeps the last 127, so the opening parenthesis
    // is no longer shown.
    std::string text = "(" + std::string(200, 'a');
    read1(text);
    EXPECT_EQ(report_texts(), std::vector<std::string>{"missing a close paren, returning EOF (context \"" +
                                                       std::string(127, 'a') + "\")"});

    headless::clear();
    FILE *fp = file_with("(foo)\n\n  )\n(a\n(b\n");
    int start = 1, end = 1;
    EXPECT_EQ(describe(read_form(fp, &start, &end)), "(Y|foo|)");
    // A stray closing parenthesis answers nil and not lispeof, so a caller's loop goes on to the
    // forms after it.
    EXPECT_EQ(read_form(fp, &start, &end), lispnil);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(read_form(fp, &start, &end), lispeof);
    fclose(fp);
    EXPECT_EQ(report_texts(),
              (std::vector<std::string>{
                  "extra close paren, substituting nil (at line 3, context \"\n\n  )\")",
                  "missing a close paren, returning EOF (lines 4 to 6, context \"\n(a\n(b\n\")"}));

    // Counters given but nothing consumed.
    headless::clear();
    start = end = 5;
    EXPECT_EQ(read_form_from_string("", &start, &end, static_cast<const char **>(nullptr)), lispeof);
    EXPECT_TRUE(headless::reports().empty());
}

// One module text with comments, blank lines, multi-line forms and strings,
// with the line range of each form.
const char *const counted_text =
    "; header comment\n"          // 1
    "\n"                          // 2
    "(a b\n"                      // 3
    "  c)   ; trailing\n"         // 4
    "#| block\n"                  // 5
    "   comment |#  x\n"          // 6
    "\"multi\n"                   // 7
    "line\" (y\n"                 // 8
    "\n"                          // 9
    "  z)\n"                      // 10
    "w\n";                        // 11

// Both line numbers are inclusive and count from 1: start is the line of the form's first
// character and end the line of its last. Blank lines and comments before a form do not belong to
// its range.
struct CountedForm {
    std::string form;
    int start, end;
};

const std::vector<CountedForm> counted_forms = {
    {"(Y|a| Y|b| Y|c|)", 3, 4}, {"Y|x|", 6, 6}, {"S\"multi\nline\"", 7, 8},
    {"(Y|y| Y|z|)", 8, 10},     {"Y|w|", 11, 11},
};

// Expects a stream at the start of the counted text and leaves it at the end; closing it is up to
// the caller.
void check_counted(FILE *fp)
{
    headless::clear();
    // Set once, before the loop: the reader goes on counting from the values it is handed, so a
    // reset between forms would lose the lines already passed.
    int start = 1, end = 1;
    for (const CountedForm &expected : counted_forms) {
        a_obj *form = read_form(fp, &start, &end);
        EXPECT_EQ(describe(form), expected.form);
        EXPECT_EQ(start, expected.start) << expected.form;
        EXPECT_EQ(end, expected.end) << expected.form;
    }
    EXPECT_EQ(read_form(fp, &start, &end), lispeof);
    // The text has eleven line ends, so a counter that starts at 1 stands at 12 once the last one
    // is consumed. The progress count is 11, one for each line.
    EXPECT_EQ(end, 12);
    EXPECT_LE(start, end);
    EXPECT_EQ(headless::read_progress_count(), 11);
    EXPECT_TRUE(headless::reports().empty());
}

TEST_F(LispReader, LineCountersFormByForm)
{
    FILE *fp = file_with(counted_text);
    check_counted(fp);
    fclose(fp);

    std::string crlf;
    for (const char *p = counted_text; *p != '\0'; ++p) {
        // Every line end becomes a CR LF pair, yet the same expectations hold. A pair must count
        // as one line and must read as a single line feed even inside the quoted string.
        if (*p == '\n')
            crlf += '\r';
        crlf += *p;
    }
    fp = file_with(crlf);
    check_counted(fp);
    fclose(fp);
}

TEST_F(LispReader, LineCountersFromMemoryAndOptional)
{
    // The counters are relative to what the caller sets: starting at 0 instead of 1 makes every
    // expected line one lower.
    int start = 0, end = 0;
    const char *pos = counted_text;
    for (const CountedForm &expected : counted_forms) {
        const char *rest = nullptr;
        a_obj *form = read_form_from_string(pos, &start, &end, &rest);
        EXPECT_EQ(describe(form), expected.form);
        EXPECT_EQ(start, expected.start - 1);
        EXPECT_EQ(end, expected.end - 1);
        // Each call goes on from where the last one stopped, while the counters carry the lines
        // passed so far.
        pos = rest;
    }
    // Without counters the same forms come back.
    std::vector<std::string> forms;
    for (const CountedForm &f : counted_forms)
        forms.push_back(f.form);
    EXPECT_EQ(read_all(counted_text), forms);

    // Only an end counter.
    end = 1;
    FILE *fp = file_with("a\nb\n");
    read_form(fp, nullptr, &end);
    read_form(fp, nullptr, &end);
    // The third read finds no form but consumes the line end after b, which takes the counter from
    // 2 to 3.
    read_form(fp, nullptr, &end);
    fclose(fp);
    EXPECT_EQ(end, 3);
}

TEST_F(LispReader, NewlinesInEscapesAndBarSymbolsCount)
{
    // Line ends inside bars and after a backslash become part of the name and still move the
    // counter, to 2 and then to 3. The escape \012 is octal for 10, a line feed that exists only
    // in the resulting string.
    FILE *fp = file_with("|two\nlines| a\\\nb \"\\012\" z");
    int start = 1, end = 1;
    EXPECT_EQ(describe(read_form(fp, &start, &end)), "Y|two\nlines|");
    EXPECT_EQ(end, 2);
    EXPECT_EQ(describe(read_form(fp, &start, &end)), "Y|a\nb|");
    EXPECT_EQ(end, 3);
    // A line end made by a numeric escape is no line of the text.
    EXPECT_EQ(describe(read_form(fp, &start, &end)), "S\"\n\"");
    EXPECT_EQ(end, 3);
    EXPECT_EQ(describe(read_form(fp, &start, &end)), "Y|z|");
    fclose(fp);
}

TEST_F(LispReader, DelimiterPushedBackIsReadByTheNextCall)
{
    // No blanks separate the forms, so each delimiter does double duty: the parenthesis that ends
    // a is read next as a stray one, the quote mark that ends b opens the string, and the
    // parenthesis that ends 3 opens the list.
    FILE *fp = file_with("a)b\"s\"3(c)");
    std::vector<std::string> forms;
    for (int i = 0; i < 10; ++i) {
        a_obj *form = read_form(fp, nullptr, nullptr);
        if (form == lispeof)
            break;
        forms.push_back(describe(form));
    }
    fclose(fp);
    EXPECT_EQ(forms, (std::vector<std::string>{"Y|a|", "NIL", "Y|b|", "S\"s\"", "N:3", "(Y|c|)"}));
    // The context is the parenthesis alone: a character put back counts towards the form that
    // reads it next, not the one it ended.
    EXPECT_EQ(report_texts(),
              std::vector<std::string>{"extra close paren, substituting nil (context \")\")"});
}

TEST_F(LispReader, StringReadingGivesTheRest)
{
    const char *text = "alpha (b c)  \"d\"";
    const char *rest = nullptr;
    EXPECT_EQ(describe(read_form_from_string(text, nullptr, nullptr, &rest)), "Y|alpha|");
    // The rest starts at the blank that ended the symbol, index 5. After a list it starts just
    // past the closing parenthesis, index 11.
    EXPECT_EQ(rest, text + 5);
    EXPECT_EQ(describe(read_form_from_string(rest, nullptr, nullptr, &rest)), "(Y|b| Y|c|)");
    EXPECT_EQ(rest, text + 11);
    EXPECT_EQ(describe(read_form_from_string(rest, nullptr, nullptr, &rest)), "S\"d\"");
    EXPECT_EQ(rest, text + strlen(text));
    // Reading at the end of the text is harmless: it answers lispeof and leaves the position where
    // it was.
    EXPECT_EQ(read_form_from_string(rest, nullptr, nullptr, &rest), lispeof);
    EXPECT_EQ(rest, text + strlen(text));

    // The form for writable texts answers a writable position.
    char buf[] = "x y";
    char *wrest = nullptr;
    EXPECT_EQ(describe(read_form_from_string(buf, nullptr, nullptr, &wrest)), "Y|x|");
    EXPECT_EQ(wrest, buf + 1);
}

TEST_F(LispReader, ConditionalReading)
{
    actually_read_lisp = 0;
    // With the flag at 0, symbols, strings and numbers read as nil, while else, end-if and # still
    // come back as symbols, so a caller can tell them from the rest. Lists keep their shape, so (a
    // "b" 3) has three nil elements. The text is still fully scanned: the dice range and a missing
    // parenthesis are reported although the values are dropped.
    check_cases({
        {"foo \"str\" 12 |bar| else end-if nil # (a \"b\" 3)",
         {"NIL", "NIL", "NIL", "NIL", "Y|else|", "Y|end-if|", "NIL", "Y|#|", "(NIL NIL NIL)"},
         {}},
        // A quote gives nil at once; the quoted form is the next read.
        {"'x '(a)", {"NIL", "NIL", "NIL", "(NIL)"}, {}},
        {"8d6 ; comment\n#| c |# y",
         {"NIL", "NIL"},
         {"Number of dice in 8d6+0 is 8, not between 0 and 7"}},
        {"(a", {}, {"missing a close paren, returning EOF (context \"(a\")"}},
    });
}

}  // namespace
