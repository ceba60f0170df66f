// The saved-game writer's tests: capture what a section writes, start a
// fresh engine within the test, and read the written text back as a module.
#ifndef PELKO_TESTS_GDL_WRITE_FIXTURE_H
#define PELKO_TESTS_GDL_WRITE_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "area_fixture.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "gdl/module.h"
#include "gdl/write.h"
#include "tests/support/text.h"

namespace write_test {

class WriteTest : public area_test::AreaTest {
  protected:
    // What body writes to write_output, captured through a memory stream.
    template <class F> static std::string captured(F body) { return written_by(body); }

    // Everything as at the start of a test: the engine of a fresh process
    // with nothing read.
    void fresh_engine()
    {
        TearDown();
        SetUp();
    }

    // Reads every form of text as one module.
    static a_module *read_back(const std::string &text, const char *name = "written")
    {
        return read_text_module(name, text.c_str());
    }

    // Texts of the warnings reported so far.
    static std::vector<std::string> warnings()
    {
        std::vector<std::string> out;
        for (const auto &r : headless::reports())
            if (r.kind == headless::ReportKind::RunWarning
                || r.kind == headless::ReportKind::InitWarning)
                out.push_back(r.text);
        return out;
    }

    // The cells of a table, row by row.
    static std::vector<int> table_cells(const char *name)
    {
        int n = find_row<tabledefns>(name);
        std::vector<int> cells;
        if (n < 0)
            return cells;
        int rows = numtypes_from_index_type(tabledefns[n].index1);
        int cols = numtypes_from_index_type(tabledefns[n].index2);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
                cells.push_back(tabledefns[n].getter(i, j));
        return cells;
    }

    static bool contains(const std::string &text, const std::string &part)
    {
        return text.find(part) != std::string::npos;
    }
};

}  // namespace write_test

#endif
