// The world changing by itself through the run pass: a game with day and
// night, seasons, a temperature year, weather, spies, hazards, upkeep and a
// side that loses, played for many turns by the headless driver.  The
// processes say in the debug stream that they ran, and two plays from the
// same seed write the same saved game.
#include "tests/turns/started_game.h"

#include <fstream>
#include <sstream>

#include "tests/support/tempdir.h"
#include "turns/weather.h"
#include "world/score.h"
#include "world/world.h"

namespace turnstest {
namespace {

constexpr int TURNS = 16;

class WorldProcesses : public TurnsTest {
  protected:
    static void load_game(int seed)
    {
        start_game_from_fresh_engine("world_processes", seed);
        // The module's own scorekeeper decides who has lost.
        ASSERT_NE(scorekeepers, nullptr);
        headless::set_counting_only(true);
    }
    static void play()
    {
        headless::drive_options options;
        options.until_turn = TURNS;
        headless::drive_result result = headless::drive_game(options);
        ASSERT_FALSE(result.capped);
        ASSERT_EQ(g_turn(), TURNS);
    }
    static std::string saved_game(const std::string &path)
    {
        EXPECT_EQ(game_state_writer(path.c_str()), 1);
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static int occurrences(const std::string &text, const std::string &item)
    {
        int n = 0;
        for (size_t p = text.find(item); p != std::string::npos; p = text.find(item, p + 1))
            ++n;
        return n;
    }
};

TEST_F(WorldProcesses, ManyTurnsShowEveryProcessAndTheSameSeedPlaysTheSameGame)
{
    pelko_test::TempDir one, two, three;
    load_game(17);
    std::string out = debug_of([] { play(); });
    std::string first = saved_game(one.path() + "/game.plk");

    // The sun moved every turn, the weather ran every turn and the
    // temperature year was found once.
    EXPECT_EQ(occurrences(out, "Sun is now at "), TURNS) << out.substr(0, 4000);
    EXPECT_EQ(occurrences(out, "Running weather\n"), TURNS);
    EXPECT_EQ(occurrences(out, "Any annual temperature change: 1\n"), 1);
    // The processes of upkeep, hazards and losses that have work in this
    // game ran every turn, each finding its work once.
    for (const char *line :
         {"Running spies\n", "Running accidents\n", "Running attrition\n",
          "Running revolts\n", "Running surrenders\n", "Running hp recovery\n",
          "Running auto repair\n", "Running auto unit type changes.\n",
          "Running unit base consumption\n", "Running unit starvation\n"})
        EXPECT_EQ(occurrences(out, line), TURNS) << line;
    for (const char *line :
         {"Any spying: 1\n", "Any accidents: 1\n", "Any attrition: 1\n", "Any revolts: 1\n",
          "Any surrenders: 1\n", "Any hp recovery: 1\n", "Any unit base consumption: 1\n",
          "Any unit starvation: 1\n"})
        EXPECT_EQ(occurrences(out, line), 1) << line;
    // The turn banners carry the season and, on evenly lit turns, the light.
    EXPECT_NE(out.find("(winter)"), std::string::npos);
    EXPECT_NE(out.find("(summer)"), std::string::npos);
    EXPECT_NE(out.find(" (day)) #####"), std::string::npos);
    EXPECT_NE(out.find(" (night)) #####"), std::string::npos);
    // The weather left its marks.
    EXPECT_NE(area.temperatures, nullptr);
    EXPECT_NE(area.clouds, nullptr);
    EXPECT_NE(area.winds, nullptr);
    EXPECT_EQ(any_annual_temp_change, 1);
    // The worthless side has lost.
    EXPECT_LT(side_n(3)->status, 0);

    load_game(17);
    play();
    std::string second = saved_game(two.path() + "/game.plk");
    EXPECT_FALSE(first.empty());
    // The saved game holds the weather's layers.
    for (const char *layer : {"temperatures", "clouds", "winds"})
        EXPECT_NE(first.find(layer), std::string::npos) << layer;
    EXPECT_TRUE(first == second) << "the saves differ";

    load_game(18);
    play();
    std::string other = saved_game(three.path() + "/game.plk");
    EXPECT_FALSE(first == other) << "another seed plays another game";
}

}  // namespace
}  // namespace turnstest
