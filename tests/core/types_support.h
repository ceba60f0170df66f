// Shared helpers for the type and type-table tests.
#ifndef PELKO_TESTS_CORE_TYPES_SUPPORT_H
#define PELKO_TESTS_CORE_TYPES_SUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tables.h"
#include "core/types.h"
#include "headless/frontend.h"
#include "tests/support/engine.h"
#include "tests/support/tempdir.h"

namespace types_test {

// Puts the type system and every table back into the start-up state.
inline void fresh_types()
{
    if (lispnil == nullptr)
        init_lisp();
    canaddutype = canaddmtype = canaddttype = canaddatype = 1;
    tmp_u_array = tmp_t_array = nullptr;
    next_auxt_type = next_bord_type = next_conn_type = nullptr;
    first_auxt_type = first_bord_type = first_conn_type = -1;
    curmaxutypes = 100;
    curmaxmtypes = 20;
    curmaxttypes = 40;
    curmaxatypes = 200;
    reset_tables();
    init_types();
}

// The texts of the reports made so far, in order.
inline std::vector<std::string> report_texts()
{
    std::vector<std::string> out;
    for (const headless::Report &r : headless::reports())
        out.push_back(r.text);
    return out;
}

// Each test starts from fresh types in its own directory, since warnings go
// to a log file there.
class TypesTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        dir.chdir_into();
        fresh_types();
        headless::clear();
    }
    pelko_test::TempDir dir;
};

}  // namespace types_test

#endif
