// Set-up and synthesis whose work the input could make unbounded: a country
// radius far beyond the area, fractal terrain on a world too large for it,
// and read units placed into one crowded cell.  Each is held to a budget
// whatever the module asks, and is checked by the work it did.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include <unistd.h>

#include "core/generic.h"
#include "core/limits.h"
#include "core/util.h"
#include "headless/autogame.h"
#include "setup/init.h"
#include "setup/mkterr.h"
#include "setup/mkunits.h"
#include "tests/gdl/module_support.h"
#include "tests/setup/terrain_fixture.h"
#include "tests/support/child.h"
#include "tests/support/engine.h"
#include "tests/support/probe.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

using terrain_test::TerrainTest;

class BoundedSetup : public TerrainTest {};

// A radius of 3000 on a 20 x 10 area asked for 45 million tries of up to
// 500 draws to place a boat that likes no terrain there.  The tries are
// held to five a cell: the boat is still not placed, the town is, and the
// draws stay within the tries' share.
TEST_F(BoundedSetup, CountryRadiusFarBeyondTheAreaEnds)
{
    modtest::load_checked_module("countries-far-radius");
    ASSERT_EQ(modtest::joined_reports(), "");
    headless::clear();
    init_xrandom(3);
    const uint64_t before = random_draws;
    EXPECT_EQ(make_countries(0, 0), 1);
    const uint64_t draws = random_draws - before;
    int towns = 0, boats = 0;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (!in_play(unit))
            continue;
        towns += unit->type == pelko_test::utype_named("town");
        boats += unit->type == pelko_test::utype_named("boat");
    }
    EXPECT_EQ(towns, 1);
    EXPECT_EQ(boats, 0);
    EXPECT_EQ(modtest::joined_reports(), "could not put 1 units in Red country (boat)\n");
    // The boat's tries: five for each cell, each of up to 500 cells drawn
    // by two draws; the rest of the method draws far less than that.
    const uint64_t tries = static_cast<uint64_t>(area.numcells) * country_place_tries_per_cell;
    EXPECT_LE(draws, tries * 1000 + 10000);
}

// The work of a field: its blobs' cells (3 r^2 + r for radius r, one for
// radius 0) and its smoothing passes over the cells; nothing for a field
// of density 0.  The blob counts and radii are those of the parameter
// table of the fractal tests.
TEST(FractalWork, BlobsAndSmoothingOfEachField)
{
    struct Case {
        int64_t density, size, smoothing, numcells, work;
    };
    const Case cases[] = {
        // A 60 x 30 hexagon: 135 blobs of radius 1, 13 of radius 2.
        {1000, 30, 2, 1350, 135 * 4 + 2 * 1350},
        {100, 100, 2, 1350, 13 * 14 + 2 * 1350},
        // Too few cells for a blob: one blob of radius 0, one cell.
        {30, 30, 0, 60, 1},
        {0, 30, 2, 1350, 0},
        // The largest area: 1677721 blobs of radius 129.
        {1000, 30, 0, 16777216, int64_t{1677721} * (3 * 129 * 129 + 129)},
        // Passes by the billion.
        {1, 1, 2000000000, 16777216,
         int64_t{1677} * (3 * 23 * 23 + 23) + int64_t{2000000000} * 16777216},
        // The largest settings: INT_MAX blobs of radius 23170.
        {2000000000, 2000000000, 2000000000, 16777216,
         int64_t{INT_MAX} * (3 * int64_t{23170} * 23170 + 23170)
             + int64_t{2000000000} * 16777216},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.density << ", " << k.size << ", " << k.smoothing
                                        << " on " << k.numcells);
        EXPECT_EQ(fractal_field_work(k.density, k.size, k.smoothing, k.numcells), k.work);
    }
}

// The size asked for and the largest one allowed, read from the error.
struct Refusal {
    int width = 0, height = 0, largest_width = 0, largest_height = 0;
};

Refusal refusal_of(const std::string &log)
{
    Refusal r;
    sscanf(log.c_str(),
           "INIT ERROR: fractal terrain for a %d x %d area would take too long; the largest "
           "area of that shape allowed is %d x %d",
           &r.width, &r.height, &r.largest_width, &r.largest_height);
    return r;
}

// A world whose blobs would take too long is refused before the first
// draw, with an init error naming its size and the largest of its shape
// allowed; that one is within the budget and one column more is not.  The
// standard sizes pass.
TEST_F(BoundedSetup, FractalTerrainOfAWorldTooLargeIsRefused)
{
    struct Case {
        int width, height;
        bool wrap;
        const char *setting;  // a global set before synthesis, or null
    };
    const Case cases[] = {
        {4096, 2048, true, nullptr},
        {60, 30, false, "alt-blob-density"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.width << "x" << k.height);
        pelko_test::ChildRun run = pelko_test::run_in_child([&k] {
            start("fractal-land", k.width, k.height, k.wrap);
            if (k.setting != nullptr)
                set_g_alt_blob_density(2000000000);
            warnings_logged = 1;
            const uint64_t before = random_draws;
            make_fractal_terrain(0, 0);
            printf("made, %llu draws\n", static_cast<unsigned long long>(random_draws - before));
        });
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_EQ(run.out, "");
        Refusal r = refusal_of(run.warnings);
        EXPECT_EQ(r.width, k.width) << run.warnings;
        EXPECT_EQ(r.height, k.height) << run.warnings;
        EXPECT_GE(r.largest_width, 3) << run.warnings;
        EXPECT_LT(r.largest_width, k.width);
        EXPECT_EQ(r.largest_height,
                  std::max<int64_t>(3, int64_t{k.height} * r.largest_width / k.width));
        reset_engine();
        modtest::load_checked_module("fractal-land");
        if (k.setting != nullptr)
            set_g_alt_blob_density(2000000000);
        EXPECT_LE(fractal_terrain_work(r.largest_width, r.largest_height, k.wrap),
                  max_fractal_terrain_work);
        const int wider = r.largest_width + 1;
        EXPECT_GT(fractal_terrain_work(wider, static_cast<int>(std::max<int64_t>(
                                                  3, int64_t{k.height} * wider / k.width)),
                                       k.wrap),
                  max_fractal_terrain_work);
        reset_engine();
    }
    // The sizes our games use, the largest of the benchmark among them, are
    // made as before.
    reset_engine();
    modtest::load_checked_module("fractal-land");
    for (auto [w, h] : {std::pair{360, 180}, std::pair{1000, 500}, std::pair{1024, 1024}})
        EXPECT_LE(fractal_terrain_work(w, h, false), max_fractal_terrain_work) << w << "x" << h;
}

// A cell holding 4000 units that carry nothing, and 4000 more units read
// into it that fit neither the cell nor any unit there: each of those was
// checked against every unit of the stack, first as a carrier and then as
// cargo.  The stack's per-type counts show that no unit there can carry or
// be carried, so no unit of the stack is looked at.
TEST_F(BoundedSetup, CrowdedCellUnitsThatFitNowhereLookAtNoStack)
{
    modtest::init_engine("");
    warnings_logged = 0;
    std::string text = R"(
(unit-type post)
(unit-type soldier)
(unit-type truck (capacity 1))
(terrain-type plains (capacity 0))
(table terrain-capacity-x (post plains 32767) (truck plains 1))
(table unit-size-as-occupant (u* truck 2) (soldier truck 1))
(area 5 5 (terrain (by-name (plains 0)) "5a" "5a" "5a" "5a" "5a"))
(side 1 (name "North"))
(soldier 3 2 1)
(soldier 3 2 1)
(truck 3 2 1)
)";
    for (int i = 0; i < 8000; ++i)
        text += i % 2 == 0 ? "(post 2 2 1)\n" : "(soldier 2 2 1)\n";
    modtest::read_text("crowd", text);
    headless::clear();
    pelko_test::probe_scope probe;
    const int64_t warned_before = warnings_written + warnings_counted;
    check_game_validity();
    int posts = 0, soldiers = 0, aboard = 0;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (unit->x == 2 && unit->y == 2 && unit->transport == nullptr)
            (unit->type == pelko_test::utype_named("post") ? posts : soldiers) += 1;
        aboard += unit->transport != nullptr;
    }
    EXPECT_EQ(posts, 4000);
    EXPECT_EQ(soldiers, 0);
    // In the truck's cell the first soldier goes aboard, the second finds
    // it full: the search still runs where a carrier stands.
    EXPECT_EQ(aboard, 1);
    // One warning for each unit that fits nowhere (past the log's cap for
    // one source they are counted, not shown).
    EXPECT_EQ(warnings_written + warnings_counted - warned_before, 4001);
    // Only the truck's stack was looked at.
    EXPECT_GT(probe[PROBE_CARRIER_VISITS], 0);
    EXPECT_LE(probe[PROBE_CARRIER_VISITS] + probe[PROBE_BOARDER_VISITS], 10);
}

}  // namespace

namespace {

// "-M 3x3" passed the area check, the fractal terrain could not be made,
// no side got a unit and the first turn waited for ever.  The size is
// refused at once, with the least size the synthesis needs; the alarm only
// ends a child that would still wait.
TEST(TooSmallWorld, RefusedAtOnceNeverWaits)
{
    pelko_test::ChildRun run = pelko_test::run_in_child([] {
        alarm(60);
        // The start-up resets the engine: the reports are printed as the
        // program ends.
        atexit([] {
            for (const auto &r : headless::reports())
                printf("%s\n", r.text.c_str());
            fflush(stdout);
        });
        headless::autogame_options o;
        o.world = "3x3";
        o.seed = 1;
        o.sides = 2;
        o.turns = 2;
        o.libdir = std::string(PELKO_SOURCE_DIR) + "/bench/lib";
        headless::autogame_figures f = headless::play_autogame(o);
        printf("ok %d turns %d\n", f.ok ? 1 : 0, f.turns_played);
    });
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.out, "cannot generate fractal terrain for a 3 x 3 area, must be at least 9x9\n");
}

}  // namespace

namespace {

// A circumference from a module is range-checked as it is read: a negative
// one is warned about and left out, one past the largest world is warned
// about and held to it, so the world never holds (and a save never writes)
// either.
TEST(WorldCircumference, NegativeOrHugeHeldWhereItEnters)
{
    struct Case {
        const char *form;
        int circumference;
        const char *warning;  // or null
    };
    const Case cases[] = {
        {"(world 500)", 500, nullptr},
        {"(world 0)", 0, nullptr},
        {"(world -5)", 360, "world circumference -5 is negative, ignored"},
        {"(world (circumference -2000000000))", 360,
         "world circumference -2000000000 is negative, ignored"},
        {"(world 2000000000)", max_world_circumference,
         "world circumference 2000000000 is too large, using 16777216"},
        {"(world (circumference 16777217))", max_world_circumference,
         "world circumference 16777217 is too large, using 16777216"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.form);
        reset_engine();
        modtest::init_engine("");
        modtest::read_text("round", std::string("(world 360)\n") + k.form);
        EXPECT_EQ(world.circumference, k.circumference);
        std::string want = k.warning != nullptr ? std::string(k.warning) + "\n" : "";
        EXPECT_EQ(modtest::joined_reports(), want);
    }
}

}  // namespace
