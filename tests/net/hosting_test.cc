// Hosting and joining on 127.0.0.1 with raw peers: the ids and player
// announcements joiners get, joins after setup started, and the joiner's
// answers to a host that accepts, refuses, or stays silent.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "core/util.h"
#include "net/setup.h"
#include "setup/init.h"
#include "tests/net/wire_peer.h"
#include "tests/support/ports.h"

namespace wiretest {
namespace {

class Hosting : public WireTest {
  protected:
    void SetUp() override
    {
        WireTest::SetUp();
        packet_receiver = receive_packet;
    }
    // Serves the engine until the condition holds (bounded).
    template <typename F>
    void serve_until(F done)
    {
        for (int i = 0; i < 40 && !done(); ++i)
            receive_data(50, 32767);
    }
};

TEST_F(Hosting, TwoJoinersGetTheirIdsAndEveryCopysPlayerInOrder)
{
    default_player_spec = copy_string("hal@host");
    ASSERT_EQ(host_the_game("127.0.0.1:0"), 1);
    EXPECT_EQ(hosting, 1);
    EXPECT_EQ(my_rid, 1);
    EXPECT_EQ(master_rid, 1);
    EXPECT_EQ(numremotes, 1);
    EXPECT_STREQ(remote_player_specs[1], "hal@host");
    const int port = hosted_port();
    ASSERT_GT(port, 0);

    AckingPeer first(Peer::connect_to(port));
    first.send_packet("jann@a");
    serve_until([] { return numremotes == 2; });
    EXPECT_EQ(online[2], 1);

    AckingPeer second(Peer::connect_to(port));
    second.send_packet("jbob@b");
    serve_until([] { return numremotes == 3; });
    EXPECT_EQ(online[3], 1);
    EXPECT_STREQ(remote_player_specs[3], "bob@b");

    const std::string all = frame("p1 hal@host") + frame("p2 ann@a") + frame("p3 bob@b");
    EXPECT_TRUE(first.wait_for(all));
    EXPECT_TRUE(second.wait_for(all));
    EXPECT_EQ(first.received(), "+" + frame("r2") + frame("p1 hal@host") + frame("p2 ann@a")
                                    + frame("p3 bob@b"));
    EXPECT_EQ(second.received(), "+" + frame("r3") + frame("p1 hal@host") + frame("p2 ann@a")
                                     + frame("p3 bob@b"));
    EXPECT_FALSE(expecting_ack);
}

// A copy that connected in time but joins once setup has started is
// answered "B" and closed; the one joined before is kept.
TEST_F(Hosting, AJoinAfterSetupStartedIsRefused)
{
    default_player_spec = copy_string("hal@host");
    ASSERT_EQ(host_the_game("127.0.0.1:0"), 1);
    const int port = hosted_port();
    Peer slow = Peer::connect_to(port);
    ASSERT_EQ(wait_for_remote_data(2000), 0);
    ASSERT_EQ(accept_remote_connection(), 1);
    current_stage = STAGE_GAME_LOAD;
    slow.write(frame("jlate@z") + "+");
    serve_until([] { return !fd_valid[FIRST_UNJOINED_SLOT]; });
    EXPECT_FALSE(fd_valid[FIRST_UNJOINED_SLOT]);
    EXPECT_FALSE(fd_valid[2]);
    EXPECT_EQ(slow.read_for(100), "+" + frame("B"));
    EXPECT_EQ(numremotes, 1);
    EXPECT_EQ(online[2], 0);
}

// The host's side of a join, played by a thread: it takes the join frame,
// answers with the given bytes, and waits until the joiner closes or a
// second has passed.
struct FakeHost {
    int listener = -1;
    int port = 0;
    std::string join;
    std::thread thread;

    explicit FakeHost(const std::string &answer)
    {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        EXPECT_EQ(listen(listener, 1), 0);
        socklen_t len = sizeof addr;
        getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
        port = ntohs(addr.sin_port);
        thread = std::thread([this, answer] {
            pollfd p{listener, POLLIN, 0};
            if (poll(&p, 1, 2000) <= 0)
                return;
            Peer peer(accept(listener, nullptr, nullptr));
            std::string got;
            for (int i = 0; i < 100 && (got.find('^') == std::string::npos
                                        || got.size() < got.find('^') + 3);
                 ++i)
                got += peer.read_for(20);
            join = got;
            if (!answer.empty())
                peer.write(answer);
            peer.closed_by_engine(1000);
        });
    }
    ~FakeHost()
    {
        if (thread.joinable())
            thread.join();
        close(listener);
    }
};

TEST_F(Hosting, AJoinerAnswersByWhatTheHostSays)
{
    struct case_t {
        const char *what;
        std::string answer;
        int result;
        int32_t rid;
    } cases[] = {
        {"joined", "+" + frame("r2"), 1, 2},
        {"refused", "+" + frame("B"), -2, 0},
        {"no acknowledgement", "", 0, 0},
        {"no remote id", "+", 0, 0},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.what);
        ack_wait_ms = 200;
        join_rid_wait_ms = 200;
        default_player_spec = copy_string("ann@a");
        FakeHost host(c.answer);
        const std::string spec = "127.0.0.1:" + std::to_string(host.port);
        EXPECT_EQ(try_join_game(spec.c_str()), c.result);
        EXPECT_EQ(my_rid, c.rid);
        EXPECT_EQ(master_rid, c.result == 1 ? 1 : 0);
        EXPECT_EQ(fd_valid[1] != 0, c.result == 1);
        EXPECT_EQ(bounced, 0);
        if (c.result == 1)
            close_remote_connection(1);
        if (host.thread.joinable())
            host.thread.join();
        EXPECT_EQ(host.join, frame("jann@a"));
        TearDown();
        SetUp();
    }
}

TEST_F(Hosting, AJoinWithNobodyListeningFailsAfterItsAttempts)
{
    const std::string spec = pelko_test::closed_loopback_port();
    ASSERT_FALSE(spec.empty());
    refused_connect_pause_ms = 10;
    EXPECT_EQ(try_join_game(spec.c_str()), 0);
    EXPECT_EQ(my_rid, 0);
    EXPECT_FALSE(fd_valid[1]);
}

}  // namespace
}  // namespace wiretest
