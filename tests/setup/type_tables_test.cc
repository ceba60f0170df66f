// The tables the engine makes at the number of unit types squared, whatever
// the module asks: within their byte budget the machine players' worth
// tables hold an entry for every pair; past it the design check refuses
// the game as soon as the unit types are closed, naming the count and the
// limit, before any table is made and before any step walks every pair of
// types.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "ai/ai.h"
#include "core/generic.h"
#include "core/limits.h"
#include "core/tables.h"
#include "core/types.h"
#include "headless/driver.h"
#include "headless/frontend.h"
#include "headless/startup.h"
#include "setup/init.h"
#include "tests/gdl/module_support.h"
#include "tests/support/child.h"
#include "tests/support/engine.h"
#include "tests/support/headless_start.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"
#include "world/unit.h"
#include "world/view.h"

namespace {

const char *const worth_tables[] = {"zz-basic-hit-worth", "zz-basic-fire-worth",
                                    "zz-basic-capture-worth", "zz-basic-transport-worth"};

// Entries of the worth tables made so far.
int64_t worth_entries()
{
    int64_t entries = 0;
    for (int row = 0; row < NUMTABLES; ++row)
        for (const char *name : worth_tables)
            if (strcmp(tabledefns[row].name, name) == 0 && *tabledefns[row].table != nullptr)
                entries += int64_t{numutypes} * numutypes;
    return entries;
}

// A module of n unit types that can attack and carry one another.
std::string module_of(int types)
{
    std::string text = "(terrain-type plains (char \"+\"))\n";
    for (int u = 0; u < types; ++u)
        text += "(unit-type u" + std::to_string(u) + " (hp-max 2) (acp-per-turn 1))\n";
    text += "(table acp-to-attack (u* u* 1))\n(add u* capacity 1)\n";
    return text;
}

// The refusal of a game of so many unit types.
std::string refusal_of(int types)
{
    return std::to_string(types) + " unit types would need "
           + std::to_string(8 * int64_t{types} * types) + " bytes of worth tables; the limit is "
           + std::to_string(max_type_square_table_bytes) + " bytes, enough for 4096 unit types";
}

class TypeTables : public pelko_test::EngineTest {};

TEST_F(TypeTables, WorthTablesWithinTheBudgetHoldEveryPairAndBeyondAreRefusedFirst)
{
    const int64_t most = max_type_square_table_bytes / (4 * int64_t{sizeof(int16_t)});
    for (int types : {8, 64, 256, 4097, 5000}) {
        SCOPED_TRACE(types);
        modtest::init_engine("");
        headless::throw_init_errors(true);
        modtest::read_text("many-types", module_of(types));
        ASSERT_EQ(numutypes, types);
        headless::clear();
        std::string error;
        try {
            check_game_validity();
            ai_init_shared();
        } catch (const headless::init_error_end &end) {
            error = end.text;
        }
        const bool within = int64_t{types} * types <= most;
        if (within) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(worth_entries(), 4 * int64_t{types} * types);
            // Every type can carry every other, so the transport table says so.
            EXPECT_EQ(uu_zz_btw(types - 1, 0), 1);
        } else {
            EXPECT_EQ(error, refusal_of(types));
            EXPECT_EQ(worth_entries(), 0);
            // The design check's own walk over every pair of types, which
            // derives the largest zone-of-control range, had not begun.
            EXPECT_EQ(max_zoc_range, -1);
        }
    }
}

// A module file of n unit types, one form each, on a small area with two
// sides and a unit each.  The second type upgrades to the first by itself,
// which the launch's globals find out after their walks over the pairs.
std::string game_of(int types)
{
    std::string text = "(game-module \"many\")\n(terrain-type plains (char \"+\"))\n";
    for (int u = 0; u < types; ++u)
        text += "(unit-type u" + std::to_string(u) + " (hp-max 2) (acp-per-turn 1))\n";
    text += "(area 10 10 (terrain (by-name (plains 0))";
    for (int y = 0; y < 10; ++y)
        text += " \"10a\"";
    text += "))\n(side 1 (name \"North\"))\n(side 2 (name \"South\"))\n";
    text += "(add u1 auto-upgrade-to u0)\n(u0 5 4 1)\n(u0 6 6 2)\n";
    return text;
}

// What each start-up step that walks every pair of unit types leaves
// behind, one line each: the stage reached (the launch's globals, views
// and machine players come at stage 5), the largest zone-of-control range
// (the design check), whether some type changes by itself (the launch's
// globals, after their walks), whether any see chances exist (the initial
// views) and the longest shortest type name (the type names told apart).
// Each stays at its value of a fresh start until its step has run.
void print_pair_walk_traces()
{
    printf("stage %d\nzoc %d\nauto-change %d\nsee %d\nshortest %d\n", current_stage,
           max_zoc_range, static_cast<int>(any_auto_change_types),
           static_cast<int>(any_see_chances), static_cast<int>(longest_shortest));
    fflush(stdout);
}

// The whole start of the headless program on a module of 32,767 unit types,
// two sides with machine players: the design check refuses it with status
// 1 and its reason while the start-up is still at the load stage, and no
// step that walks every pair of types has run (they took 13 to 16 seconds
// before the refusal came).  A module of 4,000 unit types starts, its
// launch takes every one of those steps, and it plays its first turns.
// The alarm only ends a child that would hang.
TEST(TypeTablesAtStartUp, TooManyUnitTypesAreRefusedBeforeAnyWalkOfTypePairs)
{
    struct Case {
        int types;
        bool refused;
    };
    for (const Case &c : {Case{32767, true}, Case{4000, false}}) {
        SCOPED_TRACE(c.types);
        pelko_test::TempDir source;
        source.write("many.g", game_of(c.types));
        pelko_test::ChildSettings settings;
        settings.files = {source.file("many.g")};
        pelko_test::ChildRun run = pelko_test::run_in_child(
            [] {
                alarm(600);
                atexit(print_pair_walk_traces);
                std::vector<std::string> words = {"pelko", "-g",          "many",
                                                  "-R",    "1",           "-r",
                                                  "bench,mplayer@headless", ",mplayer"};
                pelko_test::start_up_headless(words);
                if (!headless::launch_game()) {
                    printf("not launched\n");
                    _exit(3);
                }
                headless::drive_options d;
                d.until_turn = 2;
                headless::drive_result r = headless::drive_game(d);
                printf("played to turn %d capped %d\n", g_turn(), r.capped ? 1 : 0);
                print_pair_walk_traces();
            },
            settings);
        // The traces of a start that took none of the steps.
        const std::vector<std::string> untouched = {"zoc -1", "auto-change 0", "see -1",
                                                    "shortest 0"};
        const std::vector<std::string> lines = pelko_test::lines_of(run.out);
        if (c.refused) {
            EXPECT_EQ(run.status, 1) << run.err;
            ASSERT_EQ(lines.size(), 5u) << run.out;
            EXPECT_EQ(lines[0], "stage 1");
            EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), untouched);
            const std::vector<std::string> logged = pelko_test::lines_of(run.warnings);
            ASSERT_FALSE(logged.empty());
            EXPECT_EQ(logged.back(), "INIT ERROR: " + refusal_of(c.types));
        } else {
            EXPECT_EQ(run.status, 0) << run.err << run.warnings;
            ASSERT_EQ(lines.size(), 6u) << run.out;
            EXPECT_EQ(lines[0], "played to turn 2 capped 0");
            EXPECT_EQ(lines[1], "stage 5");
            // Every step ran and left its trace.
            for (size_t i = 0; i < untouched.size(); ++i)
                EXPECT_NE(lines[i + 2], untouched[i]);
            EXPECT_EQ(run.warnings.find("INIT ERROR"), std::string::npos) << run.warnings;
        }
    }
}

}  // namespace
