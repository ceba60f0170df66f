// A copy's own pause on the fake clock: the time a copy spends away from
// its sockets (stopped, or busy in one long step) is not its peers'
// silence.  When it comes back after more than a second away, every peer's
// waits start again (once for a run of such returns with no look between);
// a frame is waited for from its write, not from when it was gathered.
// The clock moves only by the tests' hand, or by a fixed step at each
// reading, and every time asserted is the fake clock's.
#include <string>
#include <utility>
#include <vector>

#include "setup/init.h"
#include "tests/net/wire_peer.h"

namespace wiretest {
namespace {

using nettest::fake_ms;

// What the copy said about its peers, each with the fake time it was said.
std::vector<std::pair<int64_t, std::string>> &said()
{
    static std::vector<std::pair<int64_t, std::string>> notices;
    return notices;
}

void note_said(const char *text) { said().emplace_back(fake_ms, text); }

class Pause : public WireTest {
  protected:
    void SetUp() override
    {
        WireTest::SetUp();
        fake_clock.emplace(100000);
        said().clear();
        net_notice_hook = note_said;
        // The waits as the game has them.
        ack_wait_ms = 30000;
        waiting_notice_ms = 5000;
        unjoined_limit_ms = 30000;
    }
    void TearDown() override
    {
        fake_clock.reset();
        said().clear();
        WireTest::TearDown();
    }
    // The copy looks at its sockets every step of the clock until the
    // clock reads until, or the connection of rid is gone.
    static void attend_until(int64_t until, int32_t rid, int step = 100)
    {
        while (fake_ms < until && fd_valid[rid]) {
            fake_ms += step;
            receive_data(0, 32767);
        }
    }
    // The fake time of the first notice holding the text, or -1.
    static int64_t said_at(const std::string &text)
    {
        for (const auto &[at, notice] : said())
            if (notice.find(text) != std::string::npos)
                return at;
        return -1;
    }
    // A joined peer in a game under way.
    Peer playing_peer()
    {
        const int port = host();
        Peer p = joined_peer(port, 2);
        current_stage = STAGE_GAME_READY;
        said().clear();
        return p;
    }

  private:
    std::optional<nettest::FakeClock> fake_clock;
};

// A copy away from its sockets for longer than the drop wait, stopped
// between two looks or in the middle of a wait, comes back to a peer that
// acknowledged everything at once: it keeps the peer and names nobody.
TEST_F(Pause, ACopyAwayLongerThanTheDropWaitKeepsItsPeer)
{
    for (bool in_a_wait : {false, true}) {
        SCOPED_TRACE(in_a_wait ? "stopped in a wait" : "stopped between looks");
        Peer a = playing_peer();
        ASSERT_EQ(send_packet(2, "M0 1 before the pause"), 1);
        write_frames_now();
        EXPECT_EQ(a.read_for(50), frame("M0 1 before the pause"));
        // The acknowledgement waits unread while the copy is away.
        a.write("+");
        const int64_t stopped = fake_ms;
        fake_ms += 40000;
        if (in_a_wait)
            note_wait_ended(stopped, 200);
        attend_until(fake_ms + 1000, 2);
        EXPECT_TRUE(fd_valid[2]);
        EXPECT_EQ(frames_unacknowledged(2), 0);
        EXPECT_TRUE(said().empty()) << said().front().second;
        TearDown();
        SetUp();
    }
}

// The grace after a pause starts the waits again; it does not end them: a
// peer that stays silent after the copy came back is named after the
// notice time and dropped after the drop wait, both counted from the
// return.
TEST_F(Pause, APeerSilentAfterTheReturnIsNamedAndDroppedOnTime)
{
    Peer a = playing_peer();
    ASSERT_EQ(send_packet(2, "M0 1 never acknowledged"), 1);
    write_frames_now();
    fake_ms += 40000;
    receive_data(0, 32767);
    const int64_t back = fake_ms;
    EXPECT_TRUE(fd_valid[2]);
    attend_until(back + ack_wait_ms + 1000, 2);
    EXPECT_FALSE(fd_valid[2]);
    const int64_t named = said_at("Waiting for #2");
    const int64_t dropped = said_at("Timed out waiting for ack from #2");
    ASSERT_GE(named, 0);
    ASSERT_GE(dropped, 0);
    EXPECT_GE(named, back + waiting_notice_ms);
    EXPECT_LT(named, back + waiting_notice_ms + 200);
    EXPECT_GE(dropped, back + ack_wait_ms);
    EXPECT_LT(dropped, back + ack_wait_ms + 200);
    EXPECT_TRUE(has_report("Closing connection to #2: no acknowledgement in time"));
}

// The clock of a copy each of whose looks at its sockets comes more than
// a second after the one before, as if it had paused before each: it
// moves a second and a half at every reading.
int leaping_clock(struct timeval *tv)
{
    fake_ms += 1500;
    return nettest::read_fake_clock(tv);
}

// A copy whose every look at its sockets seems to come back from a pause
// gives a silent peer the grace of the first return only: the peer is
// dropped once the drop wait has passed from there, instead of being
// waited for as long as the looks go on.  (A copy back from a real pause
// looks again at once, and its next pause gives a fresh grace.)
TEST_F(Pause, ACopyThatSeemsAwayAtEveryLookGivesASilentPeerOneGrace)
{
    Peer a = playing_peer();
    ASSERT_EQ(send_packet(2, "M0 1 never acknowledged"), 1);
    write_frames_now();
    EXPECT_EQ(a.read_for(50), frame("M0 1 never acknowledged"));
    const auto saved_clock = elapsed_clock;
    elapsed_clock = leaping_clock;
    const int64_t leaping_from = fake_ms;
    for (int look = 0; look < 1000 && fd_valid[2]; ++look)
        receive_data(0, 32767);
    elapsed_clock = saved_clock;
    EXPECT_FALSE(fd_valid[2]);
    const int64_t dropped = said_at("Timed out waiting for ack from #2");
    ASSERT_GE(dropped, 0);
    EXPECT_GE(dropped, leaping_from + ack_wait_ms);
    EXPECT_LT(dropped, leaping_from + ack_wait_ms + 10 * 1500);
}

// A frame's age starts at its write: a frame gathered, then held back by a
// step shorter than a pause, is waited for the whole drop wait from the
// moment it went out.
TEST_F(Pause, AFrameIsWaitedForFromItsWrite)
{
    Peer a = playing_peer();
    ack_wait_ms = 2000;
    const int64_t gathered = fake_ms;
    ASSERT_EQ(send_packet(2, "M0 1 gathered"), 1);
    EXPECT_EQ(a.read_for(20), "");
    fake_ms += 900;
    receive_data(0, 32767);
    const int64_t written = fake_ms;
    EXPECT_EQ(a.read_for(50), frame("M0 1 gathered"));
    attend_until(written + ack_wait_ms + 500, 2);
    EXPECT_FALSE(fd_valid[2]);
    const int64_t dropped = said_at("Timed out waiting for ack from #2");
    ASSERT_GE(dropped, 0);
    EXPECT_GE(dropped, gathered + 900 + ack_wait_ms);
    EXPECT_LT(dropped, written + ack_wait_ms + 200);
}

// A connection that sent its join while the host was away is taken in when
// the host comes back, though it was accepted longer ago than an unjoined
// connection may wait; one that stays silent after the return is closed a
// whole wait later.
TEST_F(Pause, AJoinThatCameWhileTheHostWasAwayIsTakenIn)
{
    const int port = host();
    Peer joining = Peer::connect_to(port);
    Peer silent = Peer::connect_to(port);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(wait_for_remote_data(2000), 0);
        ASSERT_EQ(accept_remote_connection(), 1);
    }
    joining.send_packet("jann");
    fake_ms += 40000;
    receive_data(0, 32767);
    const int64_t back = fake_ms;
    for (int i = 0; i < 10 && received().empty(); ++i)
        receive_data(20, 32767);
    EXPECT_EQ(received(), (std::vector<std::pair<int32_t, std::string>>{{2, "jann"}}));
    EXPECT_TRUE(fd_valid[2]);
    const int32_t slot = fd_valid[FIRST_UNJOINED_SLOT] ? FIRST_UNJOINED_SLOT : FIRST_UNJOINED_SLOT + 1;
    ASSERT_TRUE(fd_valid[slot]);
    attend_until(back + unjoined_limit_ms - 200, slot);
    EXPECT_TRUE(fd_valid[slot]);
    attend_until(back + unjoined_limit_ms + 200, slot);
    EXPECT_FALSE(fd_valid[slot]);
    EXPECT_TRUE(silent.closed_by_engine());
    EXPECT_TRUE(fd_valid[2]);
}

}  // namespace
}  // namespace wiretest
