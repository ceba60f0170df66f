// Shared helpers for the definition-language tests.
#ifndef PELKO_TESTS_CORE_LISP_SUPPORT_H
#define PELKO_TESTS_CORE_LISP_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/lisp.h"
#include "core/util.h"
#include "headless/frontend.h"
#include "tests/support/engine.h"
#include "tests/support/text.h"

namespace lisp_test {

// Sets up the definition language once and starts each test with an empty
// report record. Nothing is written to the warnings log.
class LispTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        init_lisp();
        warnings_logged = 0;
        warnings_suppressed = 0;
        actually_read_lisp = 1;
        headless::clear();
    }
    void TearDown() override { actually_read_lisp = 1; }
};

inline std::vector<std::string> report_texts()
{
    std::vector<std::string> texts;
    for (const auto &r : headless::reports())
        texts.push_back(r.text);
    return texts;
}

inline std::vector<headless::ReportKind> report_kinds()
{
    std::vector<headless::ReportKind> kinds;
    for (const auto &r : headless::reports())
        kinds.push_back(r.kind);
    return kinds;
}

// An unambiguous rendering of a tree, independent of the printers under
// test: N:5, S"text", Y|name|, U#1 M#1 T#1 A#1, P(name), EOF, NIL, (x y).
inline std::string describe(a_obj *obj)
{
    switch (obj->type) {
    case NIL:
        if (obj == lispnil)
            return "NIL";
        return obj == lispunbound ? "UNBOUND" : "OTHER-NIL";
    case CONS: {
        std::string out = "(";
        bool first = true;
        for (a_obj *rest = obj; rest->type == CONS; rest = rest->v.cons.cdr) {
            if (!first)
                out += " ";
            out += describe(rest->v.cons.car);
            first = false;
        }
        return out + ")";
    }
    case NUMBER:
        return "N:" + std::to_string(obj->v.num);
    case STRING:
        return std::string("S\"") + string_text(obj) + "\"";
    case SYMBOL:
        return std::string("Y|") + obj->v.sym.symentry->name + "|";
    case UTYPE:
        return "U#" + std::to_string(obj->v.typeindex);
    case MTYPE:
        return "M#" + std::to_string(obj->v.typeindex);
    case TTYPE:
        return "T#" + std::to_string(obj->v.typeindex);
    case ATYPE:
        return "A#" + std::to_string(obj->v.typeindex);
    case POINTER:
        return "P(" + describe(obj->v.ptr.name) + ")";
    case EOFOBJ:
        return "EOF";
    default:
        return "?";
    }
}

// Reads forms from a text until the end, describing each.
inline std::vector<std::string> read_all(const std::string &text)
{
    std::vector<std::string> forms;
    const char *pos = text.c_str();
    for (int guard = 0; guard < 10000; ++guard) {
        const char *rest = nullptr;
        a_obj *form = read_form_from_string(pos, nullptr, nullptr, &rest);
        if (form == lispeof)
            break;
        forms.push_back(describe(form));
        pos = rest;
    }
    return forms;
}

// Reads one form from a text.
inline a_obj *read1(const std::string &text)
{
    return read_form_from_string(text.c_str(), nullptr, nullptr,
                                 static_cast<const char **>(nullptr));
}

// Builds a tree from a text, for fixtures.
inline a_obj *L(const char *text) { return read1(text); }

// What a printer writes to a stream.
template <typename Print>
std::string captured(Print print)
{
    return pelko_test::stream_text(print);
}

// What fprintlisp writes for an object.
inline std::string fprinted(a_obj *obj)
{
    return captured([obj](FILE *fp) { fprintlisp(fp, obj); });
}

// What sprintlisp writes for an object with the given room.
inline std::string sprinted(a_obj *obj, int len = 1000)
{
    std::vector<char> buf(len + 1, 'Z');
    sprintlisp(buf.data(), obj, len);
    return std::string(buf.data());
}

// A temporary file holding the given bytes, positioned at its start.
inline FILE *file_with(const std::string &bytes)
{
    FILE *fp = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), fp);
    rewind(fp);
    return fp;
}

}  // namespace lisp_test

#endif
