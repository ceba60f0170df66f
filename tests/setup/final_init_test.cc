// Final initialisation: its steps in order, the check of terrain and
// sides, the unit types that can occur, and the starting supplies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "setup/init.h"
#include "setup/mkterr.h"
#include "tests/gdl/module_support.h"
#include "tests/support/child.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

using pelko_test::utype_named;

class FinalInitTest : public pelko_test::EngineTest {
  protected:
    void TearDown() override { reset_engine(); }
};

// A module read from text, checked, its globals derived and the record of
// the load forgotten.
void load_text(const std::string &text)
{
    modtest::init_engine("");
    warnings_logged = 0;
    modtest::read_text("final", text);
    check_game_validity();
    calculate_globals();
    init_xrandom(5);
    headless::clear();
}

int initial_gains(a_side *side, int u)
{
    return side->gain_counts[u * num_gain_reasons + initial_gain];
}

const char *const types_text = R"(
(unit-type soldier (char "s") (hp-max 2) (acp-per-turn 1))
(unit-type fort (char "f") (hp-max 5) (acp-per-turn 1))
(unit-type barge (char "b") (hp-max 3) (acp-per-turn 1))
(terrain-type plains (char "+"))
(terrain-type sea (char "."))
)";

// The kill of misplaced units comes after the possible types and before
// the gains and the views; terrain and sides are checked before and after.
TEST_F(FinalInitTest, StepsComeInTheirOrder)
{
    load_text(std::string(types_text) + R"(
(area 8 6)
(area (terrain (by-name (plains 0)) "8a" "8a" "8a" "8a" "8a" "8a"))
(player 1) (player 2) (player 3) (player 4)
(side 1 (player 1))
(side 2 (player 2))
(soldier 3 3 1 (# 1))
(fort 0 3 2 (# 2))
(barge 0 2 1 (# 3) (appear 5))
(soldier 7 0 2 (# 4) (appear -1))
)");
    int soldier = utype_named("soldier"), fort = utype_named("fort"),
        barge = utype_named("barge");
    a_side *north = side_n(1), *south = side_n(2);
    ASSERT_NE(find_unit(2), nullptr);
    final_init();
    // A unit on the outer ring is gone unless it waits to appear.
    EXPECT_NE(find_unit(1), nullptr);
    EXPECT_EQ(find_unit(2), nullptr);
    EXPECT_NE(find_unit(3), nullptr);
    EXPECT_EQ(find_unit(4), nullptr);
    // Its type still counts as possible: the types were settled first.
    ASSERT_NE(u_possible, nullptr);
    EXPECT_EQ(u_possible[fort], 1);
    // Neither a gain nor a view: both come after the kill.
    EXPECT_EQ(initial_gains(north, soldier), 1);
    EXPECT_EQ(initial_gains(north, barge), 1);
    EXPECT_EQ(initial_gains(south, fort), 0);
    EXPECT_EQ(initial_gains(south, soldier), 0);
    EXPECT_EQ(unit_view_at(north, 0, 3), nullptr);
    // The two checks, each giving its warning.
    // The independents count among the sides made.
    std::vector<std::string> want = {"Only made 3 of the 4 sides requested",
                                     "Only made 3 of the 4 sides requested"};
    EXPECT_EQ(modtest::report_texts(), want);
    // The views were computed between them.
    EXPECT_EQ(pelko_test::display_calls_of("announce_lengthy_process").size(), 2u);
    EXPECT_NE(north->coverage, nullptr);
}

// Units of a saved game have their gains already; a new game counts them.
TEST_F(FinalInitTest, InitialGainsAreCountedOnlyForANewGame)
{
    for (bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "saved game" : "new game");
        load_text(std::string(types_text) + R"(
(area 8 6)
(area (terrain (by-name (plains 0)) "8a" "8a" "8a" "8a" "8a" "8a"))
(side 1)
(side 2)
(soldier 3 3 1)
(soldier 4 3 1)
(fort 4 2 2)
)");
        int soldier = utype_named("soldier"), fort = utype_named("fort");
        a_side *north = side_n(1), *south = side_n(2);
        if (saved)
            south->gain_counts[fort * num_gain_reasons + capture_gain] = 1;
        final_init();
        EXPECT_EQ(initial_gains(north, soldier), saved ? 0 : 2);
        EXPECT_EQ(initial_gains(south, fort), saved ? 0 : 1);
    }
}

// Without a terrain layer every cell gets type 0 and the edge is made as
// the edge step makes it; the warning comes once, as the second check finds
// terrain.
TEST_F(FinalInitTest, MissingTerrainBecomesTypeZeroWithItsEdge)
{
    load_text(std::string(types_text) + R"(
(set edge-terrain 1)
(area 9 7)
(side 1)
)");
    ASSERT_EQ(area.terrain, nullptr);
    final_init();
    EXPECT_EQ(modtest::report_texts(),
              std::vector<std::string>{"No terrain defined, substituting type 0"});
    ASSERT_NE(area.terrain, nullptr);
    std::vector<int> made;
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y)
            if (in_area(x, y)) {
                made.push_back(terrain_at(x, y));
                if (inside_area(x, y)) {
                    EXPECT_EQ(terrain_at(x, y), 0) << x << "," << y;
                }
            }
    // The edge step applied again to the uniform world changes nothing.
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y)
            if (inside_area(x, y))
                set_terrain_at(x, y, 0);
    add_edge_terrain();
    std::vector<int> again;
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y)
            if (in_area(x, y))
                again.push_back(terrain_at(x, y));
    EXPECT_EQ(made, again);
}

// A game without sides cannot be played: the program ends.
TEST(FinalInitErrors, NoSidesEndsTheProgram)
{
    pelko_test::ChildRun run = pelko_test::run_in_child([] {
        load_text(std::string(types_text) + R"(
(area 8 6)
(area (terrain (by-name (plains 0)) "8a" "8a" "8a" "8a" "8a" "8a"))
)");
        warnings_logged = 1;
        final_init();
    });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.warnings, "INIT ERROR: There are no player sides at all in this game\n");
}

// Types reached by creation from an existing type are possible however far
// down the chain, whatever the order of the types; others are not.
TEST_F(FinalInitTest, PossibleTypesFollowCreationChains)
{
    load_text(R"(
(unit-type depot (char "d"))
(unit-type works (char "w"))
(unit-type camp (char "c"))
(unit-type ruin (char "r"))
(unit-type yard (char "y"))
(terrain-type plains (char "+"))
(table acp-to-create (camp works 1) (works depot 2) (yard ruin 1))
(area 8 6)
(area (terrain (by-name (plains 0)) "8a" "8a" "8a" "8a" "8a" "8a"))
(side 1)
(camp 3 3 1)
)");
    final_init();
    ASSERT_NE(u_possible, nullptr);
    struct Case {
        const char *type;
        int possible;
    } cases[] = {{"camp", 1}, {"works", 1}, {"depot", 1}, {"yard", 0}, {"ruin", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(u_possible[utype_named(c.type)], c.possible) << c.type;
}

// A unit read from a module starts with its type's initial supply, capped
// by its storage; the same fill serves a unit made later.
TEST_F(FinalInitTest, InitialSupplyIsCappedByStorage)
{
    modtest::load_checked_module("synth-world");
    int food = pelko_test::mtype_named("food"), water = pelko_test::mtype_named("water");
    struct Case {
        const char *type;
        int food, water;
    } cases[] = {{"soldier", 4, 0}, {"fort", 6, 0}, {"barge", 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        int u = utype_named(c.type);
        for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
            if (unit->type == u) {
                EXPECT_EQ(unit->supply[food], c.food);
                EXPECT_EQ(unit->supply[water], c.water);
            }
        }
        a_unit *made = create_unit(u, 1);
        ASSERT_NE(made, nullptr);
        made->supply[food] = 99;
        made->supply[water] = 99;
        init_supply(made);
        EXPECT_EQ(made->supply[food], c.food);
        EXPECT_EQ(made->supply[water], c.water);
    }
}

}  // namespace
