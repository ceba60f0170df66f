// The reader scans the bytes a stream has ready in place and takes runs of
// ordinary characters at once. Whatever the stream's buffer size (down to
// an unbuffered stream, where every character comes on its own) and
// wherever tokens, escapes, comments and CRLF pairs fall against the
// buffer's edges, a file reads to the same forms, warnings, line counters
// and stream positions; and a text without carriage returns reads the same
// from memory as from a file.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/limits.h"
#include "core/util.h"
#include "tests/core/lisp_support.h"

using namespace lisp_test;

namespace {

class LispScan : public LispTest {};

// What reading a text gave: per form its rendering, line counters and
// where the stream stood after it; then the warnings.
struct ReadLog {
    std::vector<std::string> forms;
    std::vector<std::string> warnings;
};

// A small generator of its own, so that the texts do not depend on the
// engine's random state.
struct TextGen {
    uint64_t state;
    explicit TextGen(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t next(uint32_t n)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (uint32_t)(state >> 33) % n;
    }
};

// A text of every lexical form, lists nested a few deep, a stray closing
// parenthesis now and then and an unclosed list at the end; now and then a
// symbol past the longest name kept or a long string; with_cr adds CRs
// alone, before LFs and inside strings.
std::string random_atom(TextGen &g, bool with_cr)
{
    static const char *const atoms[] = {
        " ", "\n", "\t", "; a comment ( with \"quotes\"\n", "#| block #| nested |# still |#",
        "\"str\\\"ing with \\\\ and \\0101\"", "\"two\nlines\"", "|bar\\|red sym|", "plain-sym",
        "a\\ b", "123", "-4.5", "2d6+1", "50%", "'q", "`(b (c))", "#", "nil", "()", ".5", "+7",
        "x1-y.z+", "\"\"", "(unit-type |infantry x| (hp 5) (speed 1.5))",
    };
    constexpr uint32_t natoms = sizeof atoms / sizeof atoms[0];
    uint32_t r = g.next(100);
    if (r < 2)
        return " " + std::string(max_token_length + 1 + g.next(300), 'k') + " ";
    if (r < 4)
        return "\"" + std::string(g.next(9000), 's') + "\"";
    if (with_cr && r < 12)
        return g.next(3) == 0 ? "\r" : "\r\n";
    if (with_cr && r < 14)
        return "\"cr\r\ninside\"";
    return atoms[g.next(natoms)];
}

std::string random_list(TextGen &g, bool with_cr, int depth)
{
    std::string text = "(";
    uint32_t n = g.next(8);
    for (uint32_t i = 0; i < n; ++i) {
        text += random_atom(g, with_cr);
        text += " ";
        if (depth < 4 && g.next(4) == 0)
            text += random_list(g, with_cr, depth + 1);
    }
    return text + ")";
}

std::string random_text(uint64_t seed, bool with_cr, size_t target)
{
    TextGen g(seed);
    std::string text;
    while (text.size() < target) {
        uint32_t r = g.next(20);
        if (r == 0)
            text += ")";
        else if (r < 8)
            text += random_atom(g, with_cr);
        else
            text += random_list(g, with_cr, 0);
        text += g.next(2) == 0 ? "\n" : " ";
    }
    return text + "(unclosed (list";
}

std::string counters_text(int start, int end) { return std::to_string(start) + "-" + std::to_string(end); }

// Reads the text from a file whose stream has the given buffer size (0:
// unbuffered), form by form.
ReadLog read_file(const std::string &text, size_t bufsize)
{
    headless::clear();
    // One text is one source of warnings, as a file read is.
    warning_source_scope source;
    ReadLog log;
    FILE *fp = tmpfile();
    EXPECT_NE(fp, nullptr);
    if (fp == nullptr)
        return log;
    fwrite(text.data(), 1, text.size(), fp);
    rewind(fp);
    std::vector<char> buffer(bufsize > 0 ? bufsize : 1);
    setvbuf(fp, bufsize > 0 ? buffer.data() : nullptr, bufsize > 0 ? _IOFBF : _IONBF, bufsize);
    int start = 1, end = 1;
    for (int i = 0; i < 100000; ++i) {
        a_obj *form = read_form(fp, &start, &end);
        std::string entry = describe(form) + " @" + counters_text(start, end) + " pos " +
                            std::to_string(ftell(fp));
        log.forms.push_back(entry);
        if (form == lispeof)
            break;
    }
    fclose(fp);
    log.warnings = report_texts();
    return log;
}

ReadLog read_memory(const std::string &text)
{
    headless::clear();
    warning_source_scope source;
    ReadLog log;
    const char *pos = text.c_str();
    int start = 1, end = 1;
    for (int i = 0; i < 100000; ++i) {
        const char *rest = nullptr;
        a_obj *form = read_form_from_string(pos, &start, &end, &rest);
        log.forms.push_back(describe(form) + " @" + counters_text(start, end) + " pos " +
                            std::to_string(rest - text.c_str()));
        pos = rest;
        if (form == lispeof)
            break;
    }
    log.warnings = report_texts();
    return log;
}

TEST_F(LispScan, EveryBufferSizeReadsAsOneCharacterAtATime)
{
    const size_t sizes[] = {1, 2, 3, 7, 64, 4096, 1 << 16};
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        std::string text = random_text(seed, true, 30000);
        ReadLog plain = read_file(text, 0);
        ASSERT_GT(plain.forms.size(), 10u);
        for (size_t size : sizes) {
            ReadLog scanned = read_file(text, size);
            EXPECT_EQ(scanned.forms, plain.forms) << "seed " << seed << " buffer " << size;
            EXPECT_EQ(scanned.warnings, plain.warnings) << "seed " << seed << " buffer " << size;
        }
    }
}

TEST_F(LispScan, MemoryAndFileReadTheSameText)
{
    for (uint64_t seed = 20; seed <= 30; ++seed) {
        // Longer than one stretch of a string looked at for its end.
        std::string text = random_text(seed, false, 150000);
        ReadLog file = read_file(text, 4096);
        ReadLog memory = read_memory(text);
        ASSERT_GT(file.forms.size(), 40u);
        EXPECT_EQ(memory.forms, file.forms) << "seed " << seed;
        EXPECT_EQ(memory.warnings, file.warnings) << "seed " << seed;
    }
}

// The stream is left just after the form, for whoever reads it next, even
// when the character that ended a token had to be put back across the
// edge of the stream's buffer.
TEST_F(LispScan, TheStreamStandsRightAfterEachForm)
{
    for (size_t size : {size_t(0), size_t(1), size_t(2), size_t(5), size_t(4096)}) {
        FILE *fp = tmpfile();
        ASSERT_NE(fp, nullptr);
        const char text[] = "abc)def\r\n(g h)\"s\"x";
        fputs(text, fp);
        rewind(fp);
        std::vector<char> buffer(size > 0 ? size : 1);
        setvbuf(fp, size > 0 ? buffer.data() : nullptr, size > 0 ? _IOFBF : _IONBF, size);
        EXPECT_EQ(describe(read_form(fp, nullptr, nullptr)), "Y|abc|");
        EXPECT_EQ(getc(fp), ')') << size;
        EXPECT_EQ(describe(read_form(fp, nullptr, nullptr)), "Y|def|");
        EXPECT_EQ(getc(fp), '\n') << size;
        EXPECT_EQ(describe(read_form(fp, nullptr, nullptr)), "(Y|g| Y|h|)");
        EXPECT_EQ(describe(read_form(fp, nullptr, nullptr)), "S\"s\"");
        EXPECT_EQ(ftell(fp), (long)strlen(text) - 1) << size;
        EXPECT_EQ(describe(read_form(fp, nullptr, nullptr)), "Y|x|");
        EXPECT_EQ(read_form(fp, nullptr, nullptr), lispeof);
        EXPECT_EQ(getc(fp), EOF);
        fclose(fp);
    }
}

}  // namespace
