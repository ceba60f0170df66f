// The date drawn for a game between two bounds is kept with the game, and
// bounds given in reverse give the first bound after the one draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/generic.h"
#include "core/util.h"
#include "gdl/write.h"
#include "setup/init.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "tests/support/tempdir.h"
#include "tests/support/world_build.h"
#include "text/nlang.h"

namespace {

// After each test the engine is reset, so the date drawn in one test and the bounds set in another
// are not carried over.
class RandomDateTest : public pelko_test::EngineTest {
  protected:
    void TearDown() override { reset_engine(); }

    static std::vector<std::string> dates()
    {
        std::vector<std::string> out;
        // Turns 2, 13 and 100 show that later dates, counted from the drawn one, come back too,
        // not just the starting date.
        for (int turn : {1, 2, 13, 100})
            out.push_back(absolute_date_string(turn));
        return out;
    }
};

TEST_F(RandomDateTest, ADrawnDateSurvivesASaveAndALoad)
{
    pelko_test::TempDir dir;
    const std::string path = dir.path() + "/dated.g";
    modtest::load_checked_module("random-date");
    init_xrandom(7);
    // The global draw counter is compared before and after, so the check holds whatever was drawn
    // while the module loaded.
    uint64_t before = random_draws;
    ASSERT_EQ(make_random_date(0, 0), 1);
    EXPECT_EQ(random_draws - before, 1u);
    const std::string drawn = g_initial_date();
    const std::vector<std::string> texts = dates();
    // Turn 1 falls on the initial date itself.
    EXPECT_EQ(texts[0], drawn);
    EXPECT_NE(drawn, "Jan 1950");
    ASSERT_EQ(write_entire_game_state(path.c_str()), 1);

    // The engine is set up again before the load, and the texts taken before the save serve as the
    // reference.
    modtest::init_engine();
    modtest::load_main_file(path);
    EXPECT_STREQ(g_initial_date(), drawn.c_str());
    EXPECT_EQ(dates(), texts);
    // The method does not draw again for a game that has its date.
    EXPECT_EQ(make_random_date(0, 0), 0);
    EXPECT_EQ(pelko_test::report_texts(), std::vector<std::string>{});
}

TEST_F(RandomDateTest, BoundsInReverseGiveTheFirstBound)
{
    // Equal bounds are run beside reversed ones: both leave no span to pick from, yet one draw is
    // still counted and the first bound is the result.
    struct Case {
        const char *first, *last;
    } cases[] = {{"Dec 1954", "Jan 1950"}, {"Mar 1950", "Mar 1950"}};
    for (const Case &c : cases) {
        modtest::load_checked_module("random-date");
        set_g_initial_date_min(c.first);
        set_g_initial_date_max(c.last);
        init_xrandom(3);
        headless::clear();
        uint64_t before = random_draws;
        EXPECT_EQ(make_random_date(0, 0), 1);
        EXPECT_EQ(random_draws - before, 1u);
        EXPECT_STREQ(g_initial_date(), c.first);
        EXPECT_STREQ(absolute_date_string(1), c.first);
        EXPECT_EQ(pelko_test::report_texts(), std::vector<std::string>{}) << c.first;
    }
}

}  // namespace
