// Hazards and upkeep through the run pass: a game of ours played for
// several turns by the game driver names every process as it runs, and the
// same seed plays the same game to the byte.
#include "tests/turns/turns_fixture.h"

#include <fstream>
#include <sstream>

#include "gdl/write.h"
#include "tests/support/tempdir.h"

namespace turnstest {
namespace {

constexpr int turns_played = 8;

// Plays the game from its start to the end of the turn; answers what the
// general debug stream took in.
std::string play()
{
    headless::drive_options options;
    options.until_turn = turns_played;
    options.max_passes = 10000;
    std::string out = pelko_test::debug_output(dfp, Debug, [&] {
        headless::drive_result r = headless::drive_game(options);
        EXPECT_FALSE(r.capped);
    });
    EXPECT_EQ(g_turn(), turns_played);
    return out;
}

std::string file_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class HazardRun : public TurnsTest {
  protected:
    std::string play_and_save(const std::string &path)
    {
        reset_engine();
        load("hazardrun");
        std::string out = play();
        EXPECT_TRUE(write_entire_game_state(path.c_str()));
        return out;
    }
};

TEST_F(HazardRun, EveryProcessRunsAndTheSameSeedPlaysTheSameGame)
{
    // The two saves go into two directories under one name, which the
    // saved game records.
    pelko_test::TempDir one, two;
    std::string out = play_and_save(one.path() + "/game.plk");
    for (const char *line :
         {"Running spies\n", "Running accidents\n", "Running attrition\n", "Running revolts\n",
          "Running surrenders\n", "Running hp recovery\n", "Running auto repair\n",
          "Running morale recovery\n", "Running auto unit type changes.\n",
          "Running appearances\n", "Running disappearances\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line;
    for (const char *line : {"Any spying: 1\n", "Any accidents: 1\n", "Any attrition: 1\n",
                             "Any revolts: 1\n", "Any surrenders: 1\n", "Any hp recovery: 1\n",
                             "Any morale recovery: 1\n", "Any appearances: 1\n",
                             "Any disappearances: 1\n"}) {
        size_t first = out.find(line);
        EXPECT_NE(first, std::string::npos) << line;
        EXPECT_EQ(out.find(line, first + 1), std::string::npos) << line << " more than once";
    }
    // The latecomer came (the reds were told), the blue soldier left.
    bool appeared = false;
    for (const std::string &text : pelko_test::notice_texts_of(side_n(1)))
        appeared |= text.find(" has appeared at ") != std::string::npos;
    EXPECT_TRUE(appeared);
    a_unit *left = find_unit_by_symbol(intern_symbol("blue-soldier"));
    EXPECT_TRUE(left == nullptr || !alive(left));
    play_and_save(two.path() + "/game.plk");
    std::string first = file_text(one.path() + "/game.plk");
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == file_text(two.path() + "/game.plk")) << "the saves differ";
}

}  // namespace
}  // namespace turnstest
