// The sections of the statistics file: the results heading with the
// winner and loser words, the gains and losses by cause and type (blanks
// for counts of 0 and below, the whole game summing every side), and the
// average damage of combat, with rows and columns only for the types that
// can occur.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/types.h"
#include "core/util.h"
#include "setup/init.h"
#include "tests/support/engine.h"
#include "tests/support/tempdir.h"
#include "tests/support/world_build.h"
#include "text/nlang.h"
#include "world/score.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

// Checks the exact text of the statistics sections by letting a writer print into a file in a
// temporary directory and comparing what is read back. SetUp makes four unit types, closes them,
// and only then makes the independent side and two named sides. The tests put counters straight
// into those sides, so no game has to be played. A writer is given one side, or null for the whole
// game, and the tables are checked both ways to show how the sides' numbers are put together.
class StatsTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        pelko_test::start_bare_engine();
        infantry = pelko_test::new_utype("infantry");
        ghost = pelko_test::new_utype("ghost");
        armor = pelko_test::new_utype("armored-car");
        // The rows of the unit record show this short name. The full name has eleven characters,
        // one more than the ten columns the name gets there.
        utypes[armor].short_name = "armor";
        town = pelko_test::new_utype("town");
        pelko_test::close_types();
        init_sides();
        ASSERT_EQ(create_side(), indepside);  // the first side made
        reds = create_side();
        blues = create_side();
        ASSERT_NE(blues, nullptr);
        reds->name = "Reds";
        blues->name = "Blues";
        // One flag per unit type, so the array can only be sized once all types exist. Clearing
        // the flag of ghost alone is what the tests rely on to keep it out of rows and columns.
        u_possible = static_cast<short *>(xmalloc(numutypes * sizeof(short)));
        for (int u = 0; u < numutypes; ++u)
            u_possible[u] = u != ghost;
    }
    void TearDown() override { reset_engine(); }

    // What a writer writes for the side (null: the game as a whole).
    static std::string written(void (*writer)(FILE *, a_side *), a_side *side)
    {
        pelko_test::TempDir dir;
        FILE *fp = fopen(dir.file("out").c_str(), "w");
        EXPECT_NE(fp, nullptr);
        writer(fp, side);
        // Closing flushes the stream, so the text is complete in the file before it is read back.
        fclose(fp);
        return dir.read("out");
    }
    // A type's four counters lie side by side in the order of the Ini, Bld, Cap and Oth columns,
    // so those of type 1 start at index 4. The counts replace what was there, and a list of more
    // than four would run into the next type's.
    static void gains(a_side *side, int u, std::vector<int16_t> counts)
    {
        for (size_t r = 0; r < counts.size(); ++r)
            side->gain_counts[u * 4 + r] = counts[r];
    }
    // As for gains, but with seven counters per type, in the order Cbt, Cap, Stv, Acc, Att, Dis,
    // Oth: those of type 1 start at index 7.
    static void losses(a_side *side, int u, std::vector<int16_t> counts)
    {
        for (size_t r = 0; r < counts.size(); ++r)
            side->loss_counts[u * 7 + r] = counts[r];
    }
    // A row of the two tables is made when its attacker first fights and is zeroed for every
    // defender. A row that exists is kept, so a second call for the same attacker adds a defender
    // without losing the first.
    static void fought(a_side *side, int a, int d, int attacks, int damage)
    {
        for (int32_t **stats : {side->attack_stats, side->hit_stats})
            if (stats[a] == nullptr) {
                stats[a] = static_cast<int32_t *>(xmalloc(numutypes * sizeof(int32_t)));
                std::fill(stats[a], stats[a] + numutypes, 0);
            }
        side->attack_stats[a][d] = attacks;
        side->hit_stats[a][d] = damage;
    }

    int infantry = 0, ghost = 0, armor = 0, town = 0;
    a_side *reds = nullptr, *blues = nullptr;
};

TEST_F(StatsTest, ResultsHeadings)
{
    EXPECT_EQ(written(write_side_results, nullptr), "Results for game as a whole:\n\n");
    struct Case {
        int ingame, status;
        const char *word;
    };
    // The word needs both fields: a status of 1 or -1 shows only when ingame is 0, and a status of
    // 0 gives no word.
    const Case cases[] = {
        {0, 1, " (WINNER)"}, {0, -1, " (LOSER)"}, {0, 0, ""}, {1, 1, ""}, {1, -1, ""},
    };
    for (const Case &c : cases) {
        reds->ingame = static_cast<int16_t>(c.ingame);
        reds->status = static_cast<int16_t>(c.status);
        EXPECT_EQ(written(write_side_results, reds),
                  std::string("Results for Reds") + c.word + ", played by :\n\n")
            << c.ingame << " " << c.status;
    }
    // Scores follow the words; the player's title ends the line.
    int16_t scores[2] = {12, -3};
    const int numscores_kept = numscores;
    numscores = 2;
    blues->scores = scores;
    a_player player{};
    player.ai_type_name = "mplayer";
    blues->player = &player;
    blues->ingame = 0;
    blues->status = -1;
    EXPECT_EQ(written(write_side_results, blues),
              "Results for Blues (LOSER) 12 -3, played by AI mplayer:\n\n");
    // Scores and player point to locals of this test, which are gone by the time TearDown resets
    // the engine, so the side must let go of them here. The global numscores gets its old value
    // back.
    blues->scores = nullptr;
    blues->player = nullptr;
    numscores = numscores_kept;
}

TEST_F(StatsTest, GainsAndLossesByCauseAndType)
{
    gains(reds, infantry, {3, 0, 1, 0});
    losses(reds, infantry, {2, 0, 0, 0, 0, 0, -1});  // a negative counter
    gains(reds, town, {1, 0, 0, 0});
    gains(blues, infantry, {2, 5, 0, 0});
    losses(blues, infantry, {1, 0, 0, 0, 4, 0, 0});
    losses(blues, town, {0, 1, 0, 0, 0, 0, 0});
    // Seen only in the table of the whole game, where the town's gains become 1 + 1 = 2.
    gains(indepside, town, {0, 0, 0, 1});
    gains(reds, ghost, {9, 9, 9, 9});  // never shown
    const std::string head = "Unit Record (gains and losses by cause and unit type)\n"
                             " Unit Type  Ini Bld Cap Oth Gain | Cbt Cap Stv Acc Att Dis Oth"
                             " Loss | Total\n";
    // Infantry gains 3 + 1 = 4. The -1 prints as a blank and is left out of the sum too, so the
    // losses stay 2 and the total is 4 - 2 = 2. A possible type without counts still gets its row.
    EXPECT_EQ(written(write_unit_record, reds),
              head
                  + "  infantry    3       1        4 |   2                            2 |    2\n"
                    "     armor                     0 |                                0 |    0\n"
                    "      town    1                1 |                                0 |    1\n"
                    "\n");
    // A total may be negative, unlike a count: the town has 0 - 1 = -1.
    EXPECT_EQ(written(write_unit_record, blues),
              head
                  + "  infantry    2   5            7 |   1               4            5 |    2\n"
                    "     armor                     0 |                                0 |    0\n"
                    "      town                     0 |       1                        1 |   -1\n"
                    "\n");
    // The game sums every side, the independents too; a sum below 1 is
    // a blank.
    EXPECT_EQ(written(write_unit_record, nullptr),
              head
                  + "  infantry    5   5   1       11 |   3               4            7 |    4\n"
                    "     armor                     0 |                                0 |    0\n"
                    "      town    1           1    2 |       1                        1 |    1\n"
                    "\n");
}

TEST_F(StatsTest, AverageDamageByAttackerAndDefender)
{
    fought(reds, infantry, armor, 4, 10);
    fought(reds, ghost, armor, 4, 10);  // never shown
    fought(blues, armor, infantry, 3, 7);
    fought(blues, infantry, armor, 1, 2);
    fought(blues, infantry, town, 0, 5);  // no attacks: blank
    const std::string head =
        "Unit Combat Results (average damage over # attacks against enemy, by type)\n"
        " A  D-> infa  armo  town \n";
    // Every attacker takes two lines, the averages and below them the numbers of attacks: 10 / 4 =
    // 2.50 over 4.
    EXPECT_EQ(written(write_combat_results, reds),
              head
                  + " infa         2.50      \n"
                    "               4       \n"
                    " armo                   \n"
                    "                       \n"
                    " town                   \n"
                    "                       \n"
                    "\n");
    // Damage and attacks are summed over the sides before dividing: (10 + 2) / (4 + 1) = 2.40, not
    // 2.25, the mean of the sides' averages. The blues alone give 7 / 3 = 2.33.
    EXPECT_EQ(written(write_combat_results, nullptr),
              head
                  + " infa         2.40      \n"
                    "               5       \n"
                    " armo   2.33            \n"
                    "         3             \n"
                    " town                   \n"
                    "                       \n"
                    "\n");
}

}  // namespace
