// A builder that needs no action points acts only through its building:
// whatever points it holds, once its building is done for the turn it
// wants to act no more (unless its plan waits for tasks), so its side's
// turn can end by itself.
#include "tests/turns/turns_fixture.h"

#include "plans/plan.h"

namespace turnstest {
namespace {

TEST_F(TurnsTest, ABuilderDoneForTheTurnWantsNothingWhateverItsPoints)
{
    start_with_independent_builders();
    a_unit *camp = unit("red-camp");
    ASSERT_TRUE(can_build(camp));
    ASSERT_NE(camp->plan, nullptr);

    struct Case {
        int acp, done, waiting;
        bool wants, prepared;
    };
    const Case cases[] = {
        {1, 0, 0, true, true},    // building this turn
        {0, 0, 0, true, true},
        {1, 1, 0, false, false},  // done, its point of no use to it
        {3, 1, 0, false, false},
        {0, 1, 0, false, false},
        {1, 1, 1, true, false},   // its plan waits for tasks
        {0, 1, 1, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "acp " << c.acp << " done " << c.done << " waiting "
                                        << c.waiting);
        camp->act->acp = c.acp;
        camp->buildingdone = c.done;
        camp->plan->waitingfortasks = c.waiting;
        EXPECT_EQ(unit_wants_to_act(camp), c.wants);
        EXPECT_EQ(unit_has_prepared_action(camp), c.prepared);
    }

    // The side's other units rest; the camp keeps its point and is done
    // building: the side finishes its turn by itself.
    unit("red-soldier")->plan->reserve = 1;
    unit("red-scout")->plan->reserve = 1;
    camp->act->acp = 1;
    camp->buildingdone = 1;
    camp->plan->waitingfortasks = 0;
    ASSERT_EQ(side_n(1)->finishedturn, 0);
    for (int pass = 0; pass < 5 && side_n(1)->finishedturn == 0; ++pass)
        run_game(10);
    EXPECT_EQ(side_n(1)->finishedturn, 1);
    EXPECT_EQ(camp->act->acp, 1);
}

}  // namespace
}  // namespace turnstest
