// A fresh world for each test: no types, no tables, no layers, the world
// and area records as at start-up, and no reports.
#ifndef PELKO_TESTS_WORLD_WORLD_FIXTURE_H
#define PELKO_TESTS_WORLD_WORLD_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/read.h"
#include "headless/frontend.h"
#include "tests/support/world_build.h"
#include "world/world.h"

namespace world_test {

using Cell = std::pair<int, int>;

class WorldTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        saved_logged_ = warnings_logged;
        saved_suppressed_ = warnings_suppressed;
        warnings_logged = 0;
        warnings_suppressed = 0;
        Debug = 0;
        curmodule = nullptr;
        init_lisp();
        init_types();
        canaddutype = canaddmtype = canaddttype = canaddatype = 1;
        reset_tables();
        init_globals();
        reset_world();
        init_world();
        init_xrandom(12345);
        headless::clear();
    }
    void TearDown() override
    {
        reset_world();
        headless::clear();
        warnings_logged = saved_logged_;
        warnings_suppressed = saved_suppressed_;
    }

    // A terrain type of the given name and subtype (0 cell terrain,
    // 1 border, 2 connection, 3 coating).
    static int add_ttype(const char *name, int subtype = 0)
    {
        return pelko_test::new_ttype(name, subtype);
    }
    static int add_mtype(const char *name) { return pelko_test::new_mtype(name); }

    // A hexagonal area (the circumference left at 0 unless the width
    // equals it) or a wrapping one.
    static void hex_area(int w, int h)
    {
        ASSERT_EQ(set_area_shape(w, h, 1), 1);
        ASSERT_EQ(area.xwrap, 0);
    }
    static void wrap_area(int w, int h)
    {
        set_world_circumference(w);
        ASSERT_EQ(set_area_shape(w, h, 1), 1);
        ASSERT_EQ(area.xwrap, 1);
    }

    static std::vector<std::string> texts()
    {
        std::vector<std::string> out;
        for (const auto &r : headless::reports())
            out.push_back(r.text);
        return out;
    }
    static std::vector<headless::ReportKind> kinds()
    {
        std::vector<headless::ReportKind> out;
        for (const auto &r : headless::reports())
            out.push_back(r.kind);
        return out;
    }

    // The number of draws that took the generator from one state to
    // another, or -1 when more than limit.
    static int draws_between(int32_t from, int32_t to, int limit = 100000)
    {
        int32_t saved = randstate;
        randstate = from;
        int n = 0;
        while (randstate != to && n <= limit) {
            xrandom(2);
            ++n;
        }
        randstate = saved;
        return n > limit ? -1 : n;
    }

  private:
    int saved_logged_ = 0;
    int saved_suppressed_ = 0;
};

}  // namespace world_test

#endif
