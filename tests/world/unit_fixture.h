// A small game for the unit tests: unit and terrain types made by hand, a
// hexagonal area of one terrain, the independents and player sides, and
// readers of the reports, notices and display calls the front end recorded.
#ifndef PELKO_TESTS_WORLD_UNIT_FIXTURE_H
#define PELKO_TESTS_WORLD_UNIT_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "headless/frontend.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace unit_test {

class UnitTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        pelko_test::start_bare_engine();
        init_xrandom(777);
        headless::clear();
    }
    void TearDown() override { Debug = 0; }

    static int utype(const char *name) { return pelko_test::new_utype(name); }
    static int ttype(const char *name, int subtype = 0)
    {
        return pelko_test::new_ttype(name, subtype);
    }
    static int mtype(const char *name) { return pelko_test::new_mtype(name); }

    static void set_table(const char *name, int i, int j, int value)
    {
        pelko_test::set_table(name, i, j, value);
    }

    // Closes the types, makes a w x h hexagon of terrain t (with its unit
    // stacks), the independents and n more sides, and the unit pool.
    // Without a terrain type of its own the test gets "open", with room for
    // 16 units.
    std::vector<a_side *> start(int n = 1, int w = 12, int h = 10, int t = 0)
    {
        if (numttypes == 0)
            ttypes[ttype("open")].capacity = 16;
        pelko_test::close_types();
        EXPECT_EQ(set_area_shape(w, h, 1), 1);
        pelko_test::fill_terrain(t);
        init_sides();
        sides = pelko_test::create_sides(n + 1);
        init_units();
        EXPECT_TRUE(headless::reports().empty());
        headless::clear();
        return sides;
    }

    // An interior cell of the area made by start.
    static constexpr int CX = 5, CY = 5;

    static std::vector<std::string> report_texts() { return pelko_test::report_texts(); }
    static std::vector<std::string> notice_texts(a_side *side)
    {
        return pelko_test::notice_texts_of(side);
    }
    // The display calls as "name side-id arg arg ...".
    static std::vector<std::string> call_texts()
    {
        std::vector<std::string> out;
        for (const auto &c : headless::calls()) {
            std::string s = c.name;
            s += " s" + std::to_string(c.side != nullptr ? c.side->id : -1);
            if (c.unit != nullptr)
                s += " u" + std::to_string(c.unit->id);
            for (int a : c.args)
                s += " " + std::to_string(a);
            out.push_back(s);
        }
        return out;
    }

    // The ids of the units of a cell's stack or of a transport's occupants.
    static std::vector<int> ids_from(a_unit *first)
    {
        std::vector<int> out;
        for (a_unit *u = first; u != nullptr; u = u->nexthere)
            out.push_back(u->id);
        return out;
    }
    static std::vector<int> stack_ids(int x, int y) { return ids_from(unit_at(x, y)); }
    // The ids of a side's list, head first excluded.
    static std::vector<int> side_ids(a_side *side)
    {
        std::vector<int> out;
        for (a_unit *u : pelko_test::side_units(side))
            out.push_back(u->id);
        return out;
    }

    // Captures the debug stream while fn runs.
    template <typename Fn>
    static std::string debug_output(Fn fn)
    {
        return pelko_test::debug_output(dfp, Debug, fn);
    }

    std::vector<a_side *> sides;
};

}  // namespace unit_test

#endif
