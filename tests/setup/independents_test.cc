// Independent units and people scattered cell by cell by terrain.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "setup/init.h"
#include "setup/mkunits.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "tests/setup/synth_support.h"
#include "tests/support/world_build.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

using synthtest::interior_cells;

class IndependentsTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        modtest::load_checked_module("indeps-plain");
        ASSERT_EQ(modtest::joined_reports(), "");
        ASSERT_NE(area.terrain, nullptr);
    }
    void TearDown() override { reset_engine(); }

    static int run(int seed, int runs = 0)
    {
        init_xrandom(seed);
        headless::clear();
        return make_independent_units(0, runs);
    }

    static int type(const char *name) { return pelko_test::utype_named(name); }
    static int terrain(const char *name) { return pelko_test::ttype_named(name); }

    // Units standing directly in the cell, by type.
    static std::vector<int> stack_types(int x, int y)
    {
        std::vector<int> out;
        for (a_unit *unit = unit_at(x, y); unit != nullptr; unit = unit->nexthere)
            out.push_back(unit->type);
        return out;
    }

};

// No density where a type could live and no people chance: nothing to do,
// and no draw.  A second run does nothing either.
TEST_F(IndependentsTest, NothingToDo)
{
    struct Case {
        int village_on_plains, village_on_sea, people_chance, runs, want;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},
        // Villages vanish on sea: a density there makes no candidate.
        {0, 500, 0, 0, 0},
        {500, 0, 0, 0, 1},
        {0, 0, 30, 0, 1},
        {500, 0, 30, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.village_on_plains << " " << c.village_on_sea << " "
                                        << c.people_chance << " runs " << c.runs);
        reset_engine();
        SetUp();
        pelko_test::set_table("independent-density", type("village"), terrain("plains"),
                              c.village_on_plains);
        pelko_test::set_table("independent-density", type("village"), terrain("sea"),
                              c.village_on_sea);
        ttypes[terrain("plains")].independent_people_chance = static_cast<int16_t>(c.people_chance);
        init_xrandom(3);
        uint64_t before = random_draws;
        EXPECT_EQ(make_independent_units(0, c.runs), c.want);
        if (c.want == 0) {
            EXPECT_EQ(random_draws, before);
            EXPECT_EQ(unitlist, nullptr);
            EXPECT_EQ(area.people_sides, nullptr);
        }
    }
}

// At density 10000 every cell of the terrain that has room and keeps the
// separation gets a unit; several types can share a cell; the units stay
// independent.
TEST_F(IndependentsTest, FullDensity)
{
    struct Case {
        int separation;
    };
    for (const Case &c : {Case{0}, Case{2}, Case{3}}) {
        SCOPED_TRACE(c.separation);
        reset_engine();
        SetUp();
        const int village = type("village"), camp = type("camp"), boat = type("boat");
        pelko_test::set_table("independent-density", village, terrain("plains"), 10000);
        pelko_test::set_table("independent-density", camp, terrain("plains"), 10000);
        pelko_test::set_table("independent-density", boat, terrain("sea"), 10000);
        pelko_test::set_table("unit-separation-min", village, village, c.separation);
        EXPECT_EQ(run(8), 1);
        for (auto [x, y] : interior_cells()) {
            std::vector<int> types = stack_types(x, y);
            if (terrain_at(x, y) == terrain("sea")) {
                EXPECT_EQ(types, std::vector<int>{boat}) << x << "," << y;
                continue;
            }
            bool has_village = std::count(types.begin(), types.end(), village) == 1;
            if (c.separation == 0) {
                EXPECT_TRUE(has_village) << x << "," << y;
            }
            // A camp everywhere; a village where no other is too near.
            EXPECT_EQ(std::count(types.begin(), types.end(), camp), 1) << x << "," << y;
            EXPECT_EQ(types.size(), has_village ? 2u : 1u) << x << "," << y;
            bool near = false;
            for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
                EXPECT_EQ(unit->side, indepside);
                if (unit->type != village || (unit->x == x && unit->y == y))
                    continue;
                if (distance(x, y, unit->x, unit->y) < c.separation)
                    near = true;
            }
            // Scanned column by column, a village is refused exactly when
            // one stands too near.
            EXPECT_EQ(has_village, !near) << x << "," << y;
        }
    }
}

// Independent people go only into a layer the method makes; units never
// change the people side of their cells.
TEST_F(IndependentsTest, PeopleOnlyIntoANewLayer)
{
    struct Case {
        bool layer_before;
    };
    for (const Case &c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.layer_before);
        reset_engine();
        SetUp();
        pelko_test::set_table("independent-density", type("village"), terrain("plains"), 5000);
        ttypes[terrain("plains")].independent_people_chance = 100;
        ttypes[terrain("sea")].independent_people_chance = 100;
        if (c.layer_before) {
            allocate_area_people_sides();
            set_people_side_at(4, 3, 1);
        }
        EXPECT_EQ(run(6), 1);
        ASSERT_NE(area.people_sides, nullptr);
        int villages = 0;
        for (auto [x, y] : interior_cells()) {
            int want = c.layer_before ? ((x == 4 && y == 3) ? 1 : NOSIDE_CELL) : 0;
            EXPECT_EQ(people_side_at(x, y), want) << x << "," << y;
            villages += unit_at(x, y) != nullptr;
        }
        EXPECT_GT(villages, 0);
        // Cells of the outer ring are never looked at.
        EXPECT_EQ(people_side_at(area.halfheight, 0), NOSIDE_CELL);
    }
}

// The draws on small areas, counted by hand: per interior cell one draw
// for the one candidate type and one for the people chance of 50.  The
// 12 x 7 hexagon has 8 + 9 + 10 + 9 + 8 interior cells, the wrapping area
// 12 per row.
TEST(IndependentsDraws, MatchAHandCount)
{
    struct Case {
        const char *module;
        uint64_t draws;
    };
    const Case cases[] = {
        {"indeps-draws-hex", 2 * (8 + 9 + 10 + 9 + 8)},
        {"indeps-draws-wrap", 2 * 12 * 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.module);
        reset_engine();
        modtest::load_checked_module(c.module);
        ASSERT_EQ(modtest::joined_reports(), "");
        init_xrandom(5);
        uint64_t before = random_draws;
        EXPECT_EQ(make_independent_units(0, 0), 1);
        EXPECT_EQ(random_draws - before, c.draws);
        int villages = 0;
        for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
            villages += in_play(unit);
        EXPECT_GT(villages, 0);
        reset_engine();
    }
}

// The same seed scatters the same units and people.
TEST_F(IndependentsTest, SameSeedSameScatter)
{
    auto scatter = [this](int seed) {
        reset_engine();
        SetUp();
        pelko_test::set_table("independent-density", type("village"), terrain("plains"), 3000);
        pelko_test::set_table("independent-density", type("boat"), terrain("sea"), 4000);
        ttypes[terrain("plains")].independent_people_chance = 40;
        EXPECT_EQ(run(seed), 1);
        std::string text;
        for (auto [x, y] : interior_cells()) {
            for (int t : stack_types(x, y))
                text += std::to_string(t);
            text += std::to_string(people_side_at(x, y)) + ".";
        }
        return text;
    };
    std::string first = scatter(31);
    EXPECT_EQ(scatter(31), first);
    EXPECT_NE(scatter(32), first);
}

}  // namespace
