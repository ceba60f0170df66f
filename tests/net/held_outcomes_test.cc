// A unit of a machine side waits after a task until its outcome is let go,
// which a pass does when the pass before it ran a task.  The master runs
// passes it never sends; a client replays only the others, so it must let
// go of exactly what the master let go, at the same point between the
// commands, whatever passes it did not see.
#include <string>
#include <vector>

#include "core/timestuff.h"
#include "net/packets.h"
#include "net/setup.h"
#include "plans/task.h"
#include "setup/init.h"
#include "tests/net/net_fixture.h"
#include "tests/support/tempdir.h"
#include "turns/run.h"
#include "world/side.h"

namespace nettest {
namespace {

a_unit *U(const char *sym) { return pelko_test::unit_by_symbol(sym); }

bool out_of_sync_noticed()
{
    for (const headless::Notice &n : headless::notices())
        if (n.text.find("out of sync") != std::string::npos)
            return true;
    return false;
}

int64_t fixed_clock() { return 1900000000; }

// The Twos are played by a machine player on copy 2, on every copy.
a_remote_ai twos_player{2};

class HeldOutcomes : public NetTest {
  public:
    void SetUp() override
    {
        NetTest::SetUp();
        dir.chdir_into();
    }
    // The same start on every copy: no side ends its turn by itself, and
    // the rival, under its machine player or not, keeps a two-pass sentry.
    void prepare(bool machine_controlled)
    {
        init_run();
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            side->autofinish = 0;
        side_n(2)->remote_ai = &twos_player;
        a_unit *rival = U("rival");
        rival->plan->type = PLAN_DEFENSIVE;
        rival->plan->aicontrol = machine_controlled ? 1 : 0;
        push_sentry_task(rival, 2);
    }
    void become_master()
    {
        become(role::master);
        wall_clock = fixed_clock;
        install_lockstep_clock();
    }
    // Passes of the master until the rival's sentry ran: the outcome is
    // held from then on.
    void run_until_the_sentry_ran()
    {
        for (int i = 0; i < 10 && U("rival")->plan->last_task_outcome == TASK_UNKNOWN; ++i)
            net_run_game(10);
        ASSERT_EQ(U("rival")->plan->last_task_outcome, TASK_IS_INCOMPLETE);
    }
    // The same game loaded again on a client, which takes every packet the
    // master sent, in order.
    void replay_on_a_client(bool machine_controlled)
    {
        const std::vector<std::string> texts = texts_sent();
        reset_net();
        reset_lockstep();
        reset_timestuff();
        load_game();
        prepare(machine_controlled);
        become(role::client);
        wall_clock = fixed_clock;
        install_lockstep_clock();
        current_stage = STAGE_GAME_READY;
        headless::clear();
        for (const std::string &text : texts)
            receive_packet(1, text.c_str());
    }
    pelko_test::TempDir dir;
};

// A pass that only lets the outcome go, the rival staying in reserve, is
// replayed, and the client lets it go at the same point: after it, the
// master's commands give the rival a new task, which it runs at once on
// every copy.
TEST_F(HeldOutcomes, APassThatOnlyLetsAnOutcomeGoIsReplayed)
{
    prepare(true);
    become_master();
    run_until_the_sentry_ran();
    const int let_go = net_run_game(10);
    ASSERT_EQ(U("rival")->plan->last_task_outcome, TASK_UNKNOWN);
    EXPECT_GT(let_go, 0) << "the pass that let the outcome go counts as done";
    // Further passes change nothing, and go unsent.
    const size_t sent_before = sent().size();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(net_run_game(10), 0);
    EXPECT_EQ(sent().size(), sent_before);
    // The machine player on copy 2 wakes the rival and sends it on.
    const int x = U("rival")->x;
    net_set_unit_reserve(side_n(2), U("rival"), 0, 0);
    net_set_move_to_task(U("rival"), x + 4, U("rival")->y, 0);
    for (int i = 0; i < 3; ++i)
        net_run_game(10);
    const std::string on_master = game_state();
    const int32_t sum = game_checksum();
    EXPECT_GT(U("rival")->x, x) << "the rival moved on the master";

    replay_on_a_client(true);
    EXPECT_FALSE(out_of_sync_noticed());
    EXPECT_EQ(game_checksum(), sum);
    EXPECT_EQ(game_state(), on_master);
}

// Passes the master did not send ran no task: a client that replays the
// next one does not let go of outcomes on account of the pass it replayed
// before, just as the master does not.  Here the rival's outcome was not
// held when the master passed over it, and only then does the machine
// player take the rival over.
TEST_F(HeldOutcomes, APassAfterUnsentPassesLetsNothingGoAnywhere)
{
    prepare(false);
    become_master();
    run_until_the_sentry_ran();
    EXPECT_EQ(net_run_game(10), 0) << "nothing to let go, nothing done";
    net_set_unit_ai_control(side_n(2), U("rival"), 1, 0);
    // Another unit's new task makes the next pass one that is sent.
    net_set_move_to_task(U("digger"), U("digger")->x + 2, U("digger")->y, 0);
    const size_t sent_before = sent().size();
    net_run_game(10);
    ASSERT_EQ(sent().size(), sent_before + 2) << "the digger's pass was sent";
    EXPECT_EQ(U("rival")->plan->last_task_outcome, TASK_IS_INCOMPLETE) << "still held on the master";
    const std::string on_master = game_state();
    const int32_t sum = game_checksum();

    replay_on_a_client(false);
    EXPECT_FALSE(out_of_sync_noticed());
    EXPECT_EQ(game_checksum(), sum);
    EXPECT_EQ(U("rival")->plan->last_task_outcome, TASK_IS_INCOMPLETE);
    EXPECT_EQ(game_state(), on_master);
}

}  // namespace
}  // namespace nettest
