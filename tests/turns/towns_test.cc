// The economy and the people through the run pass: the game "towns"
// (tests/turns/lib) played for several turns with the headless driver, and
// two plays of it with the same seed writing the same saved game.
#include "tests/turns/turns_fixture.h"

#include <fstream>
#include <sstream>

#include "gdl/write.h"
#include "tests/support/tempdir.h"
#include "turns/economy.h"
#include "turns/people.h"

namespace turnstest {
namespace {

enum { FOOD, GOLD, FOLK };

std::string file_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class Towns : public TurnsTest {
  protected:
    // Loads the game and plays it to the end of the turn; answers the
    // saved game's text.
    std::string play(int turns, const std::string &dir)
    {
        load("towns");
        headless::drive_options options;
        options.until_turn = turns;
        headless::drive_result r = headless::drive_game(options);
        EXPECT_FALSE(r.capped);
        EXPECT_EQ(g_turn(), turns);
        const std::string path = dir + "/towns.plk";
        EXPECT_TRUE(write_entire_game_state(path.c_str()));
        return file_text(path);
    }
    static int folk_on_ice_above(int most)
    {
        int over = 0;
        for (int x = 0; x < area.width; ++x)
            for (int y = 0; y < area.height; ++y)
                if (in_area(x, y) && terrain_at(x, y) == 2 && material_at(x, y, FOLK) > most)
                    ++over;
        return over;
    }
};

TEST_F(Towns, SeveralTurnsOfTheEconomy)
{
    pelko_test::TempDir dir;
    play(5, dir.path());
    a_side *reds = side_n(1), *blues = side_n(2);
    ASSERT_NE(reds, nullptr);
    ASSERT_NE(blues, nullptr);
    // Gold goes to the treasuries every turn: at least 2 for each farm and
    // turn (3 at 75 percent on a hill, 3 at 130 percent on plain).
    EXPECT_GE(reds->treasury[GOLD], 2 * 2 * 5);
    EXPECT_GE(blues->treasury[GOLD], 2 * 5);
    // The farms are kept at their capacity and feed the towns.
    EXPECT_LE(unit("red-farm-1")->supply[FOOD], 20);
    EXPECT_GT(unit("red-town")->supply[FOOD], 0);
    EXPECT_GT(unit("blue-town")->supply[FOOD], 0);
    // Nothing is stored past the capacity.
    EXPECT_LE(unit("red-camp")->supply[FOOD], 10);
    // The people grew in every cell, and the ice holds 12 at turn end.
    EXPECT_GT(material_at(6, 3, FOLK), 5);
    EXPECT_EQ(folk_on_ice_above(12), 0);
    // Cells make food up to what they hold.
    EXPECT_EQ(material_at(6, 3, FOOD), 5);
    // The camps' chance of 60 percent took their cells within five turns
    // ends (unless the seed is very unlucky).
    EXPECT_EQ(people_side_at(5, 2), 1);
    EXPECT_EQ(people_side_at(2, 3), 2);
    EXPECT_EQ(any_unit_production, 1);
    EXPECT_EQ(any_people_production, 1);
    EXPECT_EQ(any_people_side_changes, 1);
    EXPECT_EQ(any_people_max, 1);
}

TEST_F(Towns, SameSeedWritesTheSameSavedGame)
{
    pelko_test::TempDir one, two;
    const std::string first = play(4, one.path());
    reset_engine();
    SetUp();
    const std::string second = play(4, two.path());
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == second) << "the saves differ";
    // The economy drew: another seed gives another game.
    reset_engine();
    SetUp();
    load("towns");
    init_xrandom(78);
    headless::drive_options options;
    options.until_turn = 4;
    headless::drive_game(options);
    const std::string path = one.path() + "/other.plk";
    ASSERT_TRUE(write_entire_game_state(path.c_str()));
    EXPECT_FALSE(first == file_text(path));
}

}  // namespace
}  // namespace turnstest
