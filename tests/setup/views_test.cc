// The starting state: each side's first view of the world, the initial
// materials and weather, and the random starting date.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/plan.h"
#include "setup/init.h"
#include "text/nlang.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

using pelko_test::ttype_named;
using pelko_test::utype_named;
using Cell = std::pair<int, int>;

class ViewsTest : public pelko_test::EngineTest {
  protected:
    void TearDown() override { reset_engine(); }

    // The fixture loaded and checked, its globals derived, the generator
    // seeded and the record of the load forgotten.
    static void load(const char *name)
    {
        modtest::load_checked_module(name);
        calculate_globals();
        init_xrandom(3);
        headless::clear();
    }

    // The cells whose terrain the side knows.
    static std::set<Cell> known_cells(a_side *side)
    {
        std::set<Cell> cells;
        for (int x = 0; x < area.width; ++x)
            for (int y = 0; y < area.height; ++y)
                if (in_area(x, y) && side->terrain_view[cell_index(x, y)] != 0)
                    cells.insert({x, y});
        return cells;
    }

    static std::set<Cell> cells_within(int x0, int y0, int lo, int hi)
    {
        std::set<Cell> cells;
        for (int x = 0; x < area.width; ++x)
            for (int y = 0; y < area.height; ++y)
                if (in_area(x, y) && distance(x, y, x0, y0) >= lo && distance(x, y, x0, y0) <= hi)
                    cells.insert({x, y});
        return cells;
    }

    static std::set<Cell> inner_rows(std::set<Cell> cells)
    {
        std::erase_if(cells, [](const Cell &c) { return c.second < 1 || c.second > area.height - 2; });
        return cells;
    }

    static int cells_in_area() { return static_cast<int>(cells_within(0, 0, 0, 1 << 20).size()); }
};

TEST_F(ViewsTest, SeeAllMakesNoLayersAndShowsAll)
{
    load("views-field");
    set_g_see_all(1);
    final_init();
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        SCOPED_TRACE(side->id);
        EXPECT_EQ(side->see_all, 1);
        EXPECT_EQ(side->show_all, 1);
        EXPECT_EQ(side->may_set_show_all, 0);
        EXPECT_EQ(side->terrain_view, nullptr);
        EXPECT_EQ(side->coverage, nullptr);
    }
    EXPECT_EQ(suppress_see_wakeup, 0);
    EXPECT_TRUE(pelko_test::display_calls_of("announce_lengthy_process").empty());
}

// With the terrain seen every cell gets its first view: a unit is known by
// its chance unless the side's unit views came from a saved game, and a
// unit always seen is seen exactly.
TEST_F(ViewsTest, TerrainSeenShowsEveryCellAndUnitsByChance)
{
    struct Case {
        const char *what;
        int chance;
        bool views_read;
        bool tower_known;
    } cases[] = {
        {"chance 100", 100, false, true},
        {"chance 0", 0, false, false},
        {"chance 100, views read", 100, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        load("views-field");
        set_g_terrain_seen(1);
        set_g_see_terrain_always(0);
        utypes[utype_named("tower")].already_seen = static_cast<int16_t>(c.chance);
        a_side *north = side_n(1);
        north->unit_views_read = c.views_read;
        final_init();
        EXPECT_EQ(known_cells(north).size(), static_cast<size_t>(cells_in_area()));
        EXPECT_EQ(unit_view_at(north, 10, 5) != nullptr, c.tower_known);
        // The beacon, always seen, with its cell counted as covered.
        a_unit_view *beacon = unit_view_at(north, 6, 8);
        ASSERT_NE(beacon, nullptr);
        EXPECT_EQ(beacon->type, utype_named("beacon"));
        EXPECT_GE(north->coverage[cell_index(6, 8)], 1);
        EXPECT_EQ(north->show_all, 0);
    }
}

// Without the terrain seen a side knows what lies within the first-view
// radius of its units (the outer rows excepted): its own cell only for 0,
// everything from the larger dimension of the area on.
TEST_F(ViewsTest, InitialSeenRadiusBoundsTheFirstView)
{
    for (int radius : {0, 2, 13, 14, 40}) {
        SCOPED_TRACE(radius);
        load("views-field");
        utypes[utype_named("scout")].initial_seen_radius = static_cast<int16_t>(radius);
        final_init();
        a_side *north = side_n(1);
        std::set<Cell> want = radius >= area.maxdim ? cells_within(0, 0, 0, 1 << 20)
                                                    : inner_rows(cells_within(4, 4, 0, radius));
        EXPECT_EQ(known_cells(north), want);
        EXPECT_EQ(known_cells(side_n(2)), (std::set<Cell>{{10, 5}, {6, 8}}));
    }
}

// People of a side show their cell and its neighbours to every side that
// side trusts; a trusting side's units show theirs too.
TEST_F(ViewsTest, PeopleShowTheirSurroundingsToTrustedSides)
{
    for (bool trusting : {false, true}) {
        SCOPED_TRACE(trusting);
        load("views-field");
        allocate_area_people_sides();
        for (int x = 0; x < area.width; ++x)
            for (int y = 0; y < area.height; ++y)
                set_people_side_at(x, y, NOSIDE_CELL);
        set_people_side_at(11, 2, 1);
        a_side *north = side_n(1), *south = side_n(2);
        north->trusts[south->id] = trusting;
        final_init();
        std::set<Cell> north_sees = cells_within(11, 2, 0, 1);
        for (const Cell &cell : cells_within(4, 4, 0, 2))
            north_sees.insert(cell);
        EXPECT_EQ(known_cells(north), north_sees);
        std::set<Cell> south_sees = {{10, 5}, {6, 8}};
        if (trusting)
            south_sees.insert(north_sees.begin(), north_sees.end());
        EXPECT_EQ(known_cells(south), south_sees);
    }
}

// A side's country shows its inside; its fringe, from two cells within
// the radius to two beyond, shows by one draw per cell next to known
// terrain.
TEST_F(ViewsTest, CountryShowsItsInsideAndDrawsItsFringe)
{
    for (int radius : {1, 3, 4}) {
        SCOPED_TRACE(radius);
        load("views-field");
        // Only the south's country: the north has a unit, the south's
        // units are gone.
        for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
            if (unit->side == side_n(2))
                kill_unit(unit, -1);
        flush_dead_units();
        a_side *south = side_n(2);
        south->startx = 8;
        south->starty = 4;
        south->country_radius = static_cast<int16_t>(radius);
        uint64_t before = random_draws;
        final_init();
        uint64_t draws = random_draws - before;
        std::set<Cell> known = known_cells(south);
        // Everything within the radius but one is known; nothing beyond
        // the fringe's neighbours.
        for (const Cell &cell : cells_within(8, 4, 1, radius - 1))
            EXPECT_EQ(known.count(cell), 1u) << cell.first << "," << cell.second;
        for (const Cell &cell : known)
            EXPECT_LE(distance(cell.first, cell.second, 8, 4), radius + 3);
        // Cells next to the known inside certainly draw; no cell outside
        // the fringe does.
        size_t fringe = 0, sure = 0;
        for (const Cell &cell : cells_within(8, 4, std::max(0, radius - 2), radius + 2)) {
            if (!inside_area(cell.first, cell.second))
                continue;
            ++fringe;
            sure += radius > 1 && distance(cell.first, cell.second, 8, 4) <= radius;
        }
        EXPECT_GE(draws, sure);
        EXPECT_LE(draws, fringe);
        if (radius > 1) {
            EXPECT_GT(known.size(), cells_within(8, 4, 1, radius - 1).size());
        } else {
            EXPECT_EQ(draws, 0u);  // nothing known to start the fringe from
        }
    }
}

// Progress goes out every 100 cells of the current views, and after each
// side of the ranged views.
TEST_F(ViewsTest, ProgressIsReportedByCellsAndBySides)
{
    load("views-field");
    final_init();
    int sides = numtotsides;
    int total = sides * cells_in_area();
    std::vector<std::string> names;
    std::vector<int> progress;
    for (const headless::Call &call : headless::calls()) {
        if (call.name.find("lengthy_process") != std::string::npos)
            names.push_back(call.name);
        if (call.name == "announce_progress")
            progress.push_back(call.args.at(0));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"announce_lengthy_process", "finish_lengthy_process",
                                               "announce_lengthy_process", "finish_lengthy_process"}));
    std::vector<int> want;
    for (int count = 100; count <= total; count += 100)
        want.push_back(count * 100 / total);
    for (int i = 1; i <= sides; ++i)
        want.push_back(i * 100 / sides);
    EXPECT_EQ(progress, want);
    ASSERT_GE(total, 200);
}

// A sleeping unit that sees an enemy in its first view stays asleep; the
// same sight during play wakes it.
TEST_F(ViewsTest, FirstViewsWakeNobodyButPlayDoes)
{
    load("views-field");
    a_unit *scout = find_unit(1), *tower = find_unit(2);
    ASSERT_TRUE(scout != nullptr && tower != nullptr);
    utypes[scout->type].vision_range = 2;
    ASSERT_NE(change_cell(tower, 5, 5), 0);
    if (scout->plan == nullptr)
        scout->plan = static_cast<a_plan *>(xmalloc(sizeof(a_plan)));
    scout->plan->asleep = 1;
    final_init();
    EXPECT_EQ(suppress_see_wakeup, 0);
    EXPECT_NE(unit_view_at(side_n(1), 5, 5), nullptr);
    EXPECT_EQ(scout->plan->asleep, 1);
    // In play: the tower goes out of sight, the scout comes up to it.
    ASSERT_NE(change_cell(tower, 10, 5), 0);
    ASSERT_NE(change_cell(scout, 9, 5), 0);
    EXPECT_EQ(scout->plan->asleep, 0);
}

// Each cell gets its terrain's starting amount of a material, capped by
// what the terrain holds and replacing what was there; a material that no
// terrain starts with gets no layer.
TEST_F(ViewsTest, InitialMaterialsFollowTheTerrain)
{
    load("synth-world");
    int food = pelko_test::mtype_named("food"), water = pelko_test::mtype_named("water");
    int plains = ttype_named("plains");
    allocate_area_material(food);
    set_material_at(2, 3, food, 99);
    EXPECT_EQ(make_initial_materials(0, 0), 1);
    EXPECT_FALSE(cell_material_defined(water));
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y)
            if (in_area(x, y)) {
                EXPECT_EQ(material_at(x, y, food), terrain_at(x, y) == plains ? 5 : 2)
                    << x << "," << y;
            }

    load("views-field");
    EXPECT_EQ(make_initial_materials(0, 0), 0);
}

// Clouds are drawn only where the terrain gives them a range; winds take
// the terrain's average force, capped, and a direction per cell or one for
// the whole area.
TEST_F(ViewsTest, WeatherDrawsCloudsByRangeAndWindsByMix)
{
    struct Case {
        int mix;
        int hills_force;
        int want_force;
    } cases[] = {{0, 7, 7}, {1, 7, 7}, {2, 32767, 4095}, {0, 4096, 4095}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.mix) + " " + std::to_string(c.hills_force));
        load("synth-world");
        int plains = ttype_named("plains"), hills = ttype_named("hills");
        ttypes[hills].wind_force_average = static_cast<int16_t>(c.hills_force);
        set_g_wind_mix_range(c.mix);
        uint64_t before = random_draws;
        EXPECT_EQ(make_weather(0, 0), 1);
        uint64_t draws = random_draws - before;
        ASSERT_NE(area.clouds, nullptr);
        ASSERT_NE(area.winds, nullptr);
        int cells = 0, hill_cells = 0;
        std::set<int> directions;
        for (int x = 0; x < area.width; ++x) {
            for (int y = 0; y < area.height; ++y) {
                if (!in_area(x, y))
                    continue;
                ++cells;
                int t = terrain_at(x, y), clouds = raw_cloud_at(x, y), wind = raw_wind_at(x, y);
                if (t == plains) {
                    EXPECT_EQ(clouds, 20);
                    EXPECT_EQ(wind >> 3, 2);
                } else {
                    ++hill_cells;
                    EXPECT_GE(clouds, 10);
                    EXPECT_LE(clouds, 30);
                    EXPECT_EQ(wind >> 3, c.want_force);
                }
                EXPECT_GE(wind, 0);
                directions.insert(wind & 7);
            }
        }
        EXPECT_EQ(draws, static_cast<uint64_t>(hill_cells + (c.mix > 0 ? 1 : cells)));
        if (c.mix > 0) {
            EXPECT_EQ(directions.size(), 1u);
        } else {
            EXPECT_GT(directions.size(), 1u);
        }
        EXPECT_LT(*directions.rbegin(), 6);
        // Layers already there are left alone.
        set_raw_cloud_at(4, 4, 77);
        EXPECT_EQ(make_weather(0, 0), 1);
        EXPECT_EQ(raw_cloud_at(4, 4), 77);
    }
}

// The starting date is drawn between the two bounds only when no date is
// given and both bounds are.
TEST_F(ViewsTest, RandomDateNeedsBothBoundsAndNoDate)
{
    struct Case {
        const char *date, *first, *last;
        int answer;
        bool bounded;  // the drawn date checked against the bounds
    } cases[] = {
        {"", "1", "40", 1, true},
        {"Turn 5", "1", "40", 0, false},
        {"", "", "40", 0, false},
        {"", "1", "", 0, false},
        {"", "7", "7", 1, false},  // no choice, still one draw
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.date) + "|" + c.first + "|" + c.last);
        load("views-field");
        set_g_initial_date(c.date);
        set_g_initial_date_min(c.first);
        set_g_initial_date_max(c.last);
        uint64_t before = random_draws;
        EXPECT_EQ(make_random_date(0, 0), c.answer);
        EXPECT_EQ(random_draws - before, static_cast<uint64_t>(c.answer));
        if (c.answer == 0) {
            EXPECT_STREQ(g_initial_date(), c.date);
        }
        if (c.bounded) {
            // Between the bounds: the turns from the first to it and from
            // it to the last make up the whole span.
            const char *date = g_initial_date();
            EXPECT_EQ(turns_between(c.first, date) + turns_between(date, c.last),
                      turns_between(c.first, c.last))
                << date;
        }
    }
}

// A side's own chance for a type wins over the type's, when it has one;
// units of the independents use the independent chances.
TEST_F(ViewsTest, AlreadySeenChanceTakesTheSidesOwnFirst)
{
    load("views-field");
    int tower = utype_named("tower");
    utypes[tower].already_seen = 30;
    utypes[tower].already_seen_independent = 70;
    a_side *north = side_n(1);
    a_unit *unit = find_unit(2);
    ASSERT_NE(unit, nullptr);
    ASSERT_EQ(north->already_seen, nullptr);
    ASSERT_EQ(north->already_seen_independent, nullptr);
    // The side's arrays live in the test and are taken back at the end.
    std::vector<int16_t> own, own_independent;
    struct Case {
        const char *what;
        bool independent;
        int own, own_independent;  // -2: the side has no array
        int want;
    } cases[] = {
        {"no arrays", false, -2, -2, 30},
        {"no arrays, independent", true, -2, -2, 70},
        {"entry unset", false, -1, 5, 30},
        {"own entry", false, 0, 90, 0},
        {"own independent entry", true, 10, 90, 90},
        {"independent entry unset", true, 10, -1, 70},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        own.assign(numutypes, -1);
        own_independent.assign(numutypes, -1);
        north->already_seen = c.own == -2 ? nullptr : own.data();
        north->already_seen_independent = c.own_independent == -2 ? nullptr : own_independent.data();
        if (c.own != -2)
            north->already_seen[tower] = static_cast<int16_t>(c.own);
        if (c.own_independent != -2)
            north->already_seen_independent[tower] = static_cast<int16_t>(c.own_independent);
        unit->side = c.independent ? indepside : side_n(2);
        EXPECT_EQ(already_seen_chance(north, unit), c.want);
        EXPECT_EQ(already_seen_chance(nullptr, unit), c.independent ? 70 : 30);
    }
    unit->side = side_n(2);
    north->already_seen = north->already_seen_independent = nullptr;
}

}  // namespace
