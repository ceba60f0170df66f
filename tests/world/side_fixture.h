// A small game for the side tests: a few unit types, a hexagonal area, the
// independents and player sides, units placed by hand in cell stacks, and
// readers of the notices and display calls the front end recorded.
#ifndef PELKO_TESTS_WORLD_SIDE_FIXTURE_H
#define PELKO_TESTS_WORLD_SIDE_FIXTURE_H

#include <gtest/gtest.h>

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
#include "text/nlang.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace side_test {

class SideTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        pelko_test::start_bare_engine();
        init_xrandom(4321);
        headless::clear();
    }
    void TearDown() override
    {
        for (a_unit *unit : units_made)
            free(unit);
        units_made.clear();
    }

    // Unit types by name, each with its own defaults.
    static void add_utypes(std::initializer_list<const char *> names)
    {
        for (const char *name : names)
            pelko_test::new_utype(name);
    }

    // The independents and n player sides, each made active on the front
    // end when asked.
    static std::vector<a_side *> make_sides(int n, bool active = true)
    {
        init_sides();
        std::vector<a_side *> sides;
        for (int i = 0; i <= n; ++i) {
            a_side *side = create_side();
            sides.push_back(side);
            if (active && side != nullptr)
                headless::set_active(side, true);
        }
        return sides;
    }

    static void set_table(const char *name, int i, int j, int value)
    {
        pelko_test::set_table(name, i, j, value);
    }

    // A zero-filled unit of the side, alive and complete, pushed on top of
    // the cell's stack and linked into its side's list.  Tests point its
    // records at their own; the fixture gives back the unit alone.
    static a_unit *put_unit(int type, a_side *side, int x, int y)
    {
        a_unit *unit = static_cast<a_unit *>(xmalloc(sizeof(a_unit)));
        units_made.push_back(unit);
        unit->type = static_cast<int16_t>(type);
        set_unit_id(unit, next_unit_id++);
        unit->unitlist_next = unitlist;
        unitlist = unit;
        index_new_unit(unit);
        unit->side = side;
        unit->hp = 1;
        unit->cp = 0;
        unit->x = static_cast<int16_t>(x);
        unit->y = static_cast<int16_t>(y);
        if (area.units == nullptr)
            area.units = static_cast<a_unit **>(xmalloc(sizeof(a_unit *) * area.width * area.height));
        unit->nexthere = unit_at(x, y);
        set_unit_at(x, y, unit);
        if (side != nullptr && side->unithead != nullptr) {
            a_unit *head = side->unithead;
            unit->prev = head->prev;
            unit->next = head;
            head->prev->next = unit;
            head->prev = unit;
        }
        return unit;
    }

    static std::vector<std::string> notices_of(a_side *side)
    {
        return pelko_test::notice_texts_of(side);
    }
    static std::vector<std::string> all_notices() { return pelko_test::notice_texts(); }
    static std::vector<std::string> report_texts() { return pelko_test::report_texts(); }
    static int count_calls(const char *name)
    {
        int n = 0;
        for (const auto &c : headless::calls())
            if (c.name == name)
                ++n;
        return n;
    }

    static inline int32_t next_unit_id = 1000;
    static inline std::vector<a_unit *> units_made;
};

}  // namespace side_test

#endif
