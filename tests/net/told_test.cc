// Every copy is told what happened to it, with the wire fixtures and the
// fake clock: a copy the host drops for its silence is sent why before the
// close, and a client reads the host's last words (why it was dropped, the
// error its host ended with, why another copy was refused) before it takes
// the end of the host's connection, even when a write of its own fails
// first; a host that ends with an error sends it to every copy online;
// a host says on standard error which copy it refused for coming after
// the start, and why.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "gdl/module.h"
#include "net/departures.h"
#include "setup/init.h"
#include "setup/startup.h"
#include "tests/net/wire_peer.h"
#include "tests/support/engine.h"
#include "tests/support/tempdir.h"

namespace wiretest {
namespace {

using nettest::fake_ms;

std::vector<std::string> &said()
{
    static std::vector<std::string> notices;
    return notices;
}

void note_said(const char *text) { said().emplace_back(text); }

class Told : public WireTest {
  protected:
    void SetUp() override
    {
        WireTest::SetUp();
        kept.emplace();
        home.emplace();
        setenv("PELKO_HOME", home->path().c_str(), 1);
        fake_clock.emplace(100000);
        said().clear();
        net_notice_hook = note_said;
    }
    void TearDown() override
    {
        fake_clock.reset();
        said().clear();
        WireTest::TearDown();
        kept.reset();
        home.reset();
    }
    // A client of a game under way, its host the test's end of a
    // socketpair, whose packets go to the dispatcher.
    Peer playing_client()
    {
        Peer host = client_of_pair();
        packet_receiver = receive_packet;
        current_stage = STAGE_GAME_READY;
        return host;
    }
    // The copy looks at its sockets until the connection of rid is gone
    // (the clock moving step by step), at most a number of times.
    static void attend_until_gone(int32_t rid, int step = 100)
    {
        for (int i = 0; i < 2000 && fd_valid[rid]; ++i) {
            fake_ms += step;
            receive_data(0, 32767);
        }
    }

    std::optional<pelko_test::ProcessSettingsKept> kept;
    std::optional<pelko_test::TempDir> home;

  private:
    std::optional<nettest::FakeClock> fake_clock;
};

// The host drops a copy in play that acknowledges nothing for the drop
// wait: the copy is sent "B" and the reason, the last thing on its
// connection, and the others are told it left, as for any copy lost.
TEST_F(Told, ACopyTheHostDropsIsSentWhyBeforeTheClose)
{
    const int port = host();
    Peer ann = joined_peer(port, 2);
    current_stage = STAGE_GAME_READY;
    ASSERT_EQ(send_packet(2, "M0 1 never acknowledged"), 1);
    write_frames_now();
    EXPECT_EQ(ann.read_for(50), frame("M0 1 never acknowledged"));
    attend_until_gone(2);
    ASSERT_FALSE(fd_valid[2]);
    EXPECT_EQ(ann.read_for(200), frame("Bno acknowledgement in time"));
    EXPECT_TRUE(ann.closed_by_engine());
    EXPECT_EQ(received(), (std::vector<std::pair<int32_t, std::string>>{{1, "Q2"}}));
}

// What a client in play says when its host dropped it, with the reason
// the host sent: that the host dropped it, why, and that the game goes on
// without it, never that the game cannot go on; it saves the game as for
// any host it lost.  The reason is read whether the end of the stream
// comes first or a write of the client's own fails on the closed
// connection first.
TEST_F(Told, AClientTheHostDroppedSaysWhyAndThatTheGameGoesOn)
{
    for (const bool writes_first : {false, true}) {
        SCOPED_TRACE(writes_first ? "a write fails first" : "the end is read first");
        Peer host = playing_client();
        host.write(frame("Bno acknowledgement in time"));
        host.close_now();
        testing::internal::CaptureStdout();
        if (writes_first) {
            EXPECT_EQ(write_frame(1, "M0 1 hello"), 0);
        }
        attend_until_gone(1);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(fd_valid[1]);
        EXPECT_EQ(said(), (std::vector<std::string>{"Lost connection to the game host #1: it dropped this copy "
                                                    "(no acknowledgement in time), and the game goes on without "
                                                    "this copy"}));
        EXPECT_NE(out.find("The game host dropped this copy (no acknowledgement in time), and the game goes on "
                           "without it.\n"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("The game is saved as \""), std::string::npos) << out;
        EXPECT_EQ(out.find("cannot go on"), std::string::npos) << out;
        EXPECT_TRUE(host_has_left());
        EXPECT_EQ(master_rid, 1);
        testing::internal::CaptureStderr();
        say_host_gone();
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Lost connection to the game host: it dropped this copy (no acknowledgement in time), and the "
                  "game goes on without this copy\n");
        TearDown();
        SetUp();
    }
}

// A host that ends with an error while copies wait for the game: every
// copy online is sent the host's quit with the error, and its end of each
// connection is closed for writing once the quit is acknowledged.
TEST_F(Told, AHostThatEndsWithAnErrorSendsItToEveryCopy)
{
    const int port = host();
    AckingPeer ann(joined_peer(port, 2));
    AckingPeer bob(joined_peer(port, 3));
    current_stage = STAGE_GAME_LOAD;
    const std::string error = "The file \"empty.plk\" holds no game: not one form could be read from it";
    tell_copies_of_error(error.c_str());
    for (AckingPeer *copy : {&ann, &bob}) {
        EXPECT_TRUE(copy->wait_for(frame("Q1 " + error)));
        copy->stop();
    }
    EXPECT_EQ(frames_unacknowledged(2), 0);
    EXPECT_EQ(frames_unacknowledged(3), 0);
}

// The host's last words as a client waiting for the game takes them: the
// error the host ended with, said as the host's end and by the start-up;
// another copy refused, with the reason it was given.
TEST_F(Told, AClientWaitingForTheGameIsToldTheHostsErrorAndAnotherCopysRefusal)
{
    Peer host = client_of_pair();
    packet_receiver = receive_packet;
    current_stage = STAGE_PLAYER_PRE_SETUP;
    host.write(frame("Q3 the game has at most 2 sides, one for each copy"));
    host.write(frame("Q1 The file \"empty.plk\" holds no game"));
    host.close_now();
    attend_until_gone(1);
    EXPECT_EQ(said(), (std::vector<std::string>{
                          "The game host refused #3: the game has at most 2 sides, one for each copy; the game "
                          "starts without it",
                          "The game host #1 has ended with an error (The file \"empty.plk\" holds no game): the "
                          "game cannot go on without it"}));
    EXPECT_EQ(online[3], 0);
    testing::internal::CaptureStderr();
    say_host_gone();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "The game host ended with an error: The file \"empty.plk\" holds no game\n");
}

// A client that its host dropped and whose game home is missing cannot
// save its checkpoint: it says so, where to and why, and the game program
// ends without a word that it was saved.
TEST_F(Told, AClientWhoseCheckpointCannotBeSavedSaysWhy)
{
    const std::string missing = home->file("no/such/home");
    setenv("PELKO_HOME", missing.c_str(), 1);
    Peer host = playing_client();
    char *owned = checkpoint_filename(g_turn());
    const std::string checkpoint = owned;
    free(owned);
    ASSERT_EQ(checkpoint.rfind(missing + "/", 0), 0u) << checkpoint;
    host.write(frame("Bno acknowledgement in time"));
    host.close_now();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    attend_until_gone(1);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(err, "Game could not be saved to \"" + checkpoint + "\": No such file or directory.\n");
    EXPECT_NE(out.find("The game could not be saved.\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("The game is saved as"), std::string::npos) << out;
}

// A copy whose join comes after the game has started, on a connection
// accepted after the start and on one accepted before it: the host says
// on standard error that it refuses it, by its connection or its number
// and its player's name, and why; the copy gets "B" and is closed, and
// the copy in the game hears nothing of it, as it never heard of it.
using LateJoin = WireTest;

TEST_F(LateJoin, TheHostSaysWhichCopyItRefusesAndWhy)
{
    for (const bool accepted_before : {false, true}) {
        SCOPED_TRACE(accepted_before ? "accepted before the start" : "accepted after the start");
        const int port = host();
        AckingPeer ann(joined_peer(port, 2));
        packet_receiver = receive_packet;
        Peer cy = Peer::connect_to(port);
        if (!accepted_before)
            current_stage = STAGE_GAME_READY;
        ASSERT_EQ(wait_for_remote_data(2000), 0);
        ASSERT_EQ(accept_remote_connection(), 1);
        current_stage = STAGE_GAME_READY;
        testing::internal::CaptureStderr();
        cy.send_packet("jcy,mplayer@cy");
        // Its connection, in the slot of one that has not joined, or with
        // the remote id its join took.
        for (int i = 0; i < 50 && (fd_valid[FIRST_UNJOINED_SLOT] || fd_valid[3]); ++i)
            receive_data(100, 32767);
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string who = accepted_before ? "#3" : "the connection from " + cy.local_address();
        EXPECT_EQ(err, "Warning: Refusing " + who + " (cy): the game has already started.\n");
        EXPECT_EQ(cy.read_for(100), "+" + frame("B"));
        EXPECT_TRUE(cy.closed_by_engine());
        EXPECT_EQ(online[3], 0);
        EXPECT_EQ(ann.received(), "");
        ann.stop();
        TearDown();
        SetUp();
    }
}

}  // namespace
}  // namespace wiretest
