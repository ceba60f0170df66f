// A side that joins during play: every unit's opinions of the sides
// already in the game stay as they were, and the new side's entry starts
// at 0.
#include "tests/turns/turns_fixture.h"

namespace turnstest {
namespace {

TEST_F(TurnsTest, OpinionsOfEverySideAreKeptWhenASideJoins)
{
    load("opinions");
    a_unit *soldier = unit("red-soldier");
    ASSERT_NE(soldier->opinions, nullptr);
    ASSERT_EQ(numsides, 2);
    const int16_t before[] = {4, -3, 5};
    for (int s = 0; s <= numsides; ++s)
        ASSERT_EQ(soldier->opinions[s], before[s]) << "side " << s;
    start_first_turn();
    request_additional_side(",ai");
    run_turn_start();
    ASSERT_EQ(numsides, 3);
    ASSERT_NE(soldier->opinions, nullptr);
    for (int s = 0; s <= 2; ++s)
        EXPECT_EQ(soldier->opinions[s], before[s]) << "side " << s;
    EXPECT_EQ(soldier->opinions[3], 0);
    // Twice, so that the side that joined first is kept in its turn.
    soldier->opinions[3] = -2;
    request_additional_side(",ai");
    run_turn_start();
    ASSERT_EQ(numsides, 4);
    const int16_t after[] = {4, -3, 5, -2, 0};
    for (int s = 0; s <= numsides; ++s)
        EXPECT_EQ(soldier->opinions[s], after[s]) << "side " << s;
}

}  // namespace
}  // namespace turnstest
