// The small wrapping world of tests/ui/lib/sight.g, loaded through the
// reader and the setup steps, with a view of it and helpers that set what a
// side knows of a cell.
#ifndef PELKO_TESTS_UI_SIGHT_FIXTURE_H
#define PELKO_TESTS_UI_SIGHT_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>

#include "tests/rules/rules_fixture.h"
#include "ui/ui.h"
#include "world/view.h"

namespace sighttest {

class SightTest : public movetest::RulesTest {
  public:
    void SetUp() override
    {
        RulesTest::SetUp();
        load("sight");
        // The sides keep their views as a started game's do.
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            init_view(side);
        ones = side_n(1);
        twos = side_n(2);
        threes = side_n(3);
        sea = ttype("sea");
        plains = ttype("plains");
        hills = ttype("hills");
        river = ttype("river");
        snow = ttype("snow");
        ash = ttype("ash");
        soldier = utype("soldier");
        city = utype("city");
        camp = utype("camp");
        // A view of the whole area at power 4, from its top-left corner.
        vp = new_vp();
        set_view_size(vp, 400, 300);
        set_view_power(vp, 4);
        set_view_position(vp, 0, 0);
    }
    void TearDown() override
    {
        free_vp(vp);
        vp = nullptr;
        reset_engine();
    }

    // The side knows the cell's terrain (as it is now), or not.
    static void know(a_side *side, int x, int y, bool known = true)
    {
        ASSERT_NE(side->terrain_view, nullptr);
        side->terrain_view[cell_index(x, y)] =
            static_cast<uint8_t>(known ? terrain_at(x, y) + 1 : 0);
    }
    static void know_all(a_side *side)
    {
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                know(side, x, y);
    }
    static void forget_all(a_side *side)
    {
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                know(side, x, y, false);
    }
    // The side's coverage of the cell now.
    static void cover(a_side *side, int x, int y, int n)
    {
        ASSERT_NE(side->coverage, nullptr);
        side->coverage[cell_index(x, y)] = static_cast<int16_t>(n);
    }
    static void cover_all(a_side *side, int n)
    {
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                cover(side, x, y, n);
    }

    a_vp *vp = nullptr;
    a_side *ones = nullptr, *twos = nullptr, *threes = nullptr;
    int sea = -1, plains = -1, hills = -1, river = -1, snow = -1, ash = -1;
    int soldier = -1, city = -1, camp = -1;
};

}  // namespace sighttest

#endif
