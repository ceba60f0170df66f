// A small game for the vision tests: the unit fixture's types, area and
// sides, plus units placed through the real placement, view layers made
// for the sides, the counts of a side's coverage as a map, and a replay of
// the generator for counting draws.
#ifndef PELKO_TESTS_WORLD_VISION_FIXTURE_H
#define PELKO_TESTS_WORLD_VISION_FIXTURE_H

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "headless/frontend.h"
#include "plans/plan.h"
#include "tests/world/unit_fixture.h"
#include "turns/run.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace vision_test {

using Cell = std::pair<int, int>;

class VisionTest : public unit_test::UnitTest {
  protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        set_g_see_terrain_always(0);
        set_g_see_weather_always(1);
    }

    // A wrapping area: the circumference equals the width.
    std::vector<a_side *> start_wrap(int n, int w, int h, int t = 0)
    {
        set_world_circumference(w);
        std::vector<a_side *> made = start(n, w, h, t);
        EXPECT_EQ(area.xwrap, 1);
        return made;
    }

    // Terrain types with room for many units.
    static int roomy_ttype(const char *name)
    {
        int t = ttype(name);
        ttypes[t].capacity = 50;
        return t;
    }

    // View layers for every side (with coverage), and its counts from
    // scratch.
    static void views_for_all()
    {
        for (a_side *s = sidelist; s != nullptr; s = s->next) {
            init_view(s);
            calc_coverage(s);
        }
    }

    // A unit of the side made, put in the side's list and placed.
    a_unit *place(int type, a_side *side, int x, int y)
    {
        a_unit *unit = create_unit(type, 0);
        EXPECT_NE(unit, nullptr);
        if (unit == nullptr)
            return nullptr;
        unlink_unit(unit);
        insert_unit_after(side->unithead, unit);
        unit->side = side;
        EXPECT_EQ(enter_cell(unit, x, y), 1) << "at " << x << "," << y;
        return unit;
    }

    // A unit of the side that is in no cell.
    static a_unit *loose_unit(int type, a_side *side)
    {
        a_unit *unit = create_unit(type, 0);
        unlink_unit(unit);
        insert_unit_after(side->unithead, unit);
        unit->side = side;
        return unit;
    }

    // A fresh plan for the unit, asleep, in place of the one it had; the
    // plans' reset gives it back.
    static a_plan *sleeping_plan(a_unit *unit)
    {
        release_plan(unit->plan);
        unit->plan = allocate_plan();
        unit->plan->asleep = 1;
        return unit->plan;
    }

    // Every area cell with its count, when not zero.
    static std::map<Cell, int> coverage_map(a_side *side)
    {
        std::map<Cell, int> out;
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                if (in_area(x, y) && side->coverage[cell_index(x, y)] != 0)
                    out[{x, y}] = side->coverage[cell_index(x, y)];
        return out;
    }

    // The area cells within r of (x0, y0), each once.
    static std::vector<Cell> cells_within(int x0, int y0, int r)
    {
        std::vector<Cell> out;
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                if (in_area(x, y) && distance(x0, y0, x, y) <= r)
                    out.push_back({x, y});
        return out;
    }

    // Display calls of one name as "side x y flags".
    static std::vector<std::string> cell_calls(const char *name = "update_cell_display")
    {
        std::vector<std::string> out;
        for (const auto &c : headless::calls()) {
            if (c.name != name)
                continue;
            std::string s = "s" + std::to_string(c.side != nullptr ? c.side->id : -1);
            for (int a : c.args)
                s += " " + std::to_string(a);
            out.push_back(s);
        }
        return out;
    }
    static int count_calls(const char *name)
    {
        int n = 0;
        for (const auto &c : headless::calls())
            if (c.name == name)
                ++n;
        return n;
    }

    // The ids of the views a side holds at a cell, in walk order.
    static std::vector<int> view_ids_at(a_side *side, int x, int y)
    {
        std::vector<int> out;
        for (a_unit_view *v = unit_view_at(side, x, y); v != nullptr;
             v = unit_view_next(side, x, y, v))
            out.push_back(v->id);
        return out;
    }

    // Every view in the side's table.
    static std::vector<a_unit_view *> all_views(a_side *side)
    {
        std::vector<a_unit_view *> out;
        if (side->unit_views == nullptr)
            return out;
        for (int b = 0; b < NUM_VIEW_BUCKETS; ++b)
            for (a_unit_view *v = unit_view_chain(side, b); v != nullptr; v = v->next_in_bucket)
                out.push_back(v);
        return out;
    }

    static int free_count()
    {
        int n = 0;
        for (a_unit_view *v = freeviews; v != nullptr; v = v->nexthere)
            ++n;
        return n;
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

    // Trust both ways between two sides.
    static void mutual_trust(a_side *a, a_side *b)
    {
        a->trusts[b->id] = 1;
        b->trusts[a->id] = 1;
    }
};

}  // namespace vision_test

#endif
