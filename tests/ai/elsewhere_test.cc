// A machine player on another copy of a networked game: which of its units
// wait for its plans once their passive plan has handed them back, and the
// master that takes its answer after such a pass, before the next one,
// without waiting long for an answer that does not come.
#include <functional>
#include <string>

#include "ai/ai.h"
#include "net/net.h"
#include "net/packets.h"
#include "net/setup.h"
#include "net/socket.h"
#include "plans/plan.h"
#include "plans/task.h"
#include "setup/init.h"
#include "tests/net/wire_peer.h"
#include "tests/rules/rules_fixture.h"
#include "tests/support/clocks.h"
#include "world/side.h"
#include "world/unit.h"

namespace movetest {
namespace {

class Elsewhere : public RulesTest {
  public:
    void SetUp() override
    {
        RulesTest::SetUp();
        load("driver-world");
        greens = side_n(3);
        ASSERT_NE(greens, nullptr);
        // This copy is the master (1); the greens' machine player decides
        // on the copy 2.
        my_rid = master_rid = 1;
        numremotes = 2;
        online[1] = online[2] = 1;
        a_player *player = add_player();
        player->side = greens;
        player->ai_type_name = copy_game_text("mplayer");
        player->rid = 2;
        greens->player = player;
        init_ai(greens);
        ASSERT_EQ(greens->ai, nullptr);
        ASSERT_NE(greens->remote_ai, nullptr);
        // The reds play at a display, so that the game starts.
        headless::set_active(side_n(1), true);
        soldier = unit("green-a");
        ASSERT_NE(soldier, nullptr);
        hand_back(soldier);
    }
    void TearDown() override
    {
        reset_sockets();
        reset_packets();
        reset_net();
    }
    // The unit as its passive plan leaves it for its machine player.
    static void hand_back(a_unit *unit)
    {
        ASSERT_NE(unit->plan, nullptr);
        ASSERT_NE(unit->act, nullptr);
        unit->plan->aicontrol = 1;
        force_replan(unit);
        unit->act->acp = 2;
    }
    a_side *greens = nullptr;
    a_unit *soldier = nullptr;
};

TEST_F(Elsewhere, AUnitHandedBackToAMachinePlayerOnAnotherCopyWaitsForIt)
{
    struct Case {
        const char *what;
        std::function<void(Elsewhere &)> change;
        bool awaited;
    };
    const Case cases[] = {
        {"handed back, with points", [](Elsewhere &) {}, true},
        {"asleep", [](Elsewhere &t) { t.soldier->plan->asleep = 1; }, false},
        {"in reserve", [](Elsewhere &t) { t.soldier->plan->reserve = 1; }, false},
        {"delayed", [](Elsewhere &t) { t.soldier->plan->delayed = 1; }, false},
        {"waiting for tasks", [](Elsewhere &t) { t.soldier->plan->waitingfortasks = 1; }, false},
        {"given a task", [](Elsewhere &t) { set_move_to_task(t.soldier, 1, 1, 0); }, false},
        {"given another plan", [](Elsewhere &t) { t.soldier->plan->type = PLAN_OFFENSIVE; }, false},
        {"under its side's player", [](Elsewhere &t) { t.soldier->plan->aicontrol = 0; }, false},
        {"without points", [](Elsewhere &t) { t.soldier->act->acp = 0; }, false},
        {"its side done with the turn", [](Elsewhere &t) { t.greens->finishedturn = 1; }, false},
        {"its side out of the game", [](Elsewhere &t) { t.greens->ingame = 0; }, false},
        {"the other copy gone", [](Elsewhere &) { online[2] = 0; }, false},
        {"the player on this copy's id", [](Elsewhere &t) { t.greens->remote_ai->rid = my_rid; }, false},
        {"its side with no machine player", [](Elsewhere &t) { t.greens->remote_ai = nullptr; }, false},
        {"a tower, which acts without points",
         [](Elsewhere &t) {
             a_unit *tower = t.unit("red-tower");
             t.soldier->plan->type = PLAN_OFFENSIVE;
             designer_change_side(tower, t.greens);
             hand_back(tower);
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(decision_awaited_elsewhere());
        c.change(*this);
        EXPECT_EQ(decision_awaited_elsewhere(), c.awaited);
        EXPECT_EQ(decision_awaited_from(2), c.awaited);
        EXPECT_FALSE(decision_awaited_from(3));
        TearDown();
    }
}

// The master after a pass: the answer of the copy 2, already on its way
// when the pass starts, is taken before net_run_game returns; the wait
// ends as soon as the copy has read the pass (its acknowledgements of the
// run and checksum frames), answer or not; an answer of several packets
// that came together is taken whole, though its first already gives the
// unit a plan; a copy that reads nothing holds the master only for the
// wait's bound.  Time passes as the master reads its clock, a millisecond
// a reading, so that the wait lasts as long in its own terms however fast
// the machine runs it.
TEST_F(Elsewhere, TheMasterTakesTheAnswerToItsPassBeforeTheNextPass)
{
    struct Case {
        const char *what;
        bool answers;
        bool reserves;
        bool reads;
        int wait_ms;
        // Whether the wait lasts its bound.
        bool waits_out;
    };
    const Case cases[] = {
        {"the copy answers", true, false, false, 10000, false},
        {"the copy answers, then reads the pass", true, false, true, 10000, false},
        {"the copy answers with a plan and a reserve", true, true, false, 10000, false},
        {"the copy reads the pass and does not answer", false, false, true, 10000, false},
        {"the copy is silent", false, false, false, 50, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (HasFatalFailure())
            return;
        current_stage = STAGE_GAME_READY;
        decision_wait_ms = c.wait_ms;
        wiretest::Peer peer = wiretest::pair_at(2);
        const std::string answer =
            "U3 " + std::to_string(soldier->id) + " plan " + std::to_string(PLAN_RANDOM);
        const std::string reserve = "U3 " + std::to_string(soldier->id) + " resv 1 0";
        if (c.answers)
            peer.write(wiretest::frame(answer) + (c.reserves ? wiretest::frame(reserve) : ""));
        // The acknowledgements of the pass's run and checksum frames.
        if (c.reads)
            peer.write("++");
        int n = 0;
        int64_t took = 0;
        {
            pelko_test::StepClock clock(1);
            const int64_t start = clock.now_ms();
            for (int i = 0; i < 5 && n <= 0; ++i)
                n = net_run_game(10);
            took = clock.now_ms() - start;
            EXPECT_FALSE(clock.ran_out());
        }
        ASSERT_GT(n, 0);
        EXPECT_EQ(soldier->plan->type, c.answers ? PLAN_RANDOM : PLAN_PASSIVE);
        EXPECT_EQ(soldier->plan->reserve, c.reserves ? 1 : 0);
        if (c.waits_out) {
            EXPECT_GE(took, c.wait_ms);
            EXPECT_LT(took, 2 * c.wait_ms);
        } else {
            EXPECT_LT(took, c.wait_ms);
        }
        // The pass went to the copy first, then the relay of its answer.
        const std::string got = peer.read_for(100);
        const size_t run = got.find("$X10 ");
        EXPECT_NE(run, std::string::npos) << got;
        const size_t relay = got.find(wiretest::frame(answer));
        EXPECT_EQ(relay != std::string::npos, c.answers) << got;
        if (c.answers) {
            EXPECT_GT(relay, run) << got;
        }
        TearDown();
    }
}

// With a third copy whose machine players were not asked, the master
// waits for the copy it asked alone: a third copy that reads slowly does
// not hold it: the wait ends before its bound by the master's clock, which
// moves a millisecond a reading.
TEST_F(Elsewhere, TheMasterWaitsOnlyForTheCopyWhoseMachinePlayerItAsked)
{
    current_stage = STAGE_GAME_READY;
    decision_wait_ms = 4000;
    numremotes = 3;
    online[3] = 1;
    wiretest::Peer asked = wiretest::pair_at(2);
    wiretest::Peer other = wiretest::pair_at(3);
    // The asked copy reads the pass's run and checksum frames; the other
    // reads nothing.
    asked.write("++");
    int n = 0;
    pelko_test::StepClock clock(1);
    const int64_t start = clock.now_ms();
    for (int i = 0; i < 5 && n <= 0; ++i)
        n = net_run_game(10);
    ASSERT_GT(n, 0);
    EXPECT_LT(clock.now_ms() - start, decision_wait_ms);
    EXPECT_NE(other.read_for(100).find("$X10 "), std::string::npos);
}

}  // namespace
}  // namespace movetest
