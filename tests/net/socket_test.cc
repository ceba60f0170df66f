// The socket layer and the receiving loop with a raw peer on 127.0.0.1:
// split frames and frames sharing a read, acknowledgements, giving up,
// refused connects, peers that close, reset or flood, malformed streams,
// the bounds on buffers and queues, and the admission of joiners.
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <netinet/in.h>
#include <thread>

#include "core/timestuff.h"
#include "core/util.h"
#include "setup/init.h"
#include "tests/net/wire_peer.h"
#include "tests/support/clocks.h"
#include "tests/support/ports.h"
#include "tests/support/tempdir.h"

namespace wiretest {
namespace {

using packets = std::vector<std::pair<int32_t, std::string>>;
using pelko_test::StepClock;
using pelko_test::times_slept;

// Waits, for many seconds at most, until the descriptor has something to
// read: what a peer wrote is then there for the engine to take.
bool readable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 60000) == 1;
}

// What the peer reads until the bytes hold the text (for many seconds at
// most).
std::string read_until(Peer &p, const std::string &text)
{
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (got.find(text) == std::string::npos && std::chrono::steady_clock::now() < end)
        got += p.read_for(10);
    return got;
}

// A socket bound to a port of 127.0.0.1 that does not listen, so that the
// port refuses every connect, until listen_now makes it listen.
struct RefusingPort {
    int fd = -1;
    int port = 0;

    RefusingPort()
    {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        socklen_t len = sizeof addr;
        getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    RefusingPort(const RefusingPort &) = delete;
    RefusingPort &operator=(const RefusingPort &) = delete;
    ~RefusingPort() { close(fd); }
    std::string spec() const { return "127.0.0.1:" + std::to_string(port); }
    void listen_now() { EXPECT_EQ(listen(fd, 4), 0); }
};

TEST_F(WireTest, HostingOnPortZeroTakesAPacketAndAcknowledgesIt)
{
    const int port = host();
    ASSERT_GT(port, 0);
    Peer p = joined_peer(port, 2);
    p.send_packet("M0 1 hello");
    receive_data(2000, 32767);
    EXPECT_EQ(received(), (packets{{2, "M0 1 hello"}}));
    EXPECT_EQ(p.read_for(50), "+");
}

TEST_F(WireTest, ASpecWithoutAPortOpensNothing)
{
    EXPECT_EQ(open_remote_connection("some-device", 1), 0);
    EXPECT_TRUE(has_report("Could not open remote device"));
    EXPECT_EQ(open_remote_connection("127.0.0.1:65536", 1), 0);
    // A port left out is refused, not picked by the system.
    EXPECT_EQ(open_remote_connection("127.0.0.1:", 1), 0);
    EXPECT_EQ(open_remote_connection(":", 1), 0);
    EXPECT_FALSE(public_fd_valid);
    EXPECT_EQ(hosted_port(), 0);
}

TEST_F(WireTest, SplitFrameIsDecodedWhenItsDigitsArriveAndTwoFramesTakeTwoCalls)
{
    Peer p = client_of_pair();
    const std::string f = frame("M1 -1 a$b^c!d");
    p.write(f.substr(0, 5));
    receive_data(50, 32767);
    EXPECT_TRUE(received().empty());
    p.write(f.substr(5, f.size() - 6));
    receive_data(50, 32767);
    EXPECT_TRUE(received().empty());
    p.write(f.substr(f.size() - 1));
    receive_data(1000, 32767);
    EXPECT_EQ(received(), (packets{{1, "M1 -1 a$b^c!d"}}));

    received().clear();
    p.write(frame("first") + frame("second"));
    receive_data(1000, 32767);
    EXPECT_EQ(received(), (packets{{1, "first"}}));
    receive_data(1000, 32767);
    EXPECT_EQ(received(), (packets{{1, "first"}, {1, "second"}}));
    EXPECT_EQ(p.read_for(100), "+++");
}

// The packets already read whole are dispatched together on request,
// without a wait and up to the count asked for; a partial frame stays
// until its rest comes.
TEST_F(WireTest, ThePacketsOfOneReadAreDispatchedTogetherWithoutAWait)
{
    const int port = host();
    Peer a = joined_peer(port, 2);
    const std::string last = frame("M0 1 fourth");
    a.write(frame("M0 1 first") + frame("M0 1 second") + frame("M0 1 third") + last.substr(0, 5));
    receive_data(1000, 32767);
    ASSERT_EQ(received(), (packets{{2, "M0 1 first"}}));
    // No call waits: this thread never sleeps meanwhile.
    const long slept = times_slept();
    ASSERT_GE(slept, 0);
    receive_buffered(1);
    EXPECT_EQ(received(), (packets{{2, "M0 1 first"}, {2, "M0 1 second"}}));
    receive_buffered(32767);
    receive_buffered(32767);
    EXPECT_EQ(times_slept(), slept) << "a call waited";
    EXPECT_EQ(received(), (packets{{2, "M0 1 first"}, {2, "M0 1 second"}, {2, "M0 1 third"}}));
    a.write(last.substr(5));
    for (int i = 0; i < 100 && received().size() < 4; ++i)
        receive_data(10, 32767);
    EXPECT_EQ(received().back(), (std::pair<int32_t, std::string>{2, "M0 1 fourth"}));
    EXPECT_EQ(a.read_for(100), "++++");
}

TEST_F(WireTest, APacketArrivingDuringTheWaitIsQueuedAcknowledgedAndFlushedByTheTrailingAck)
{
    Peer p = client_of_pair();
    sendnow = 1;
    // The peer's answer is written ahead: a packet of its own, then the ack.
    p.write(frame("Sfromhost") + "+");
    EXPECT_EQ(send_packet(1, "Mrequest"), 1);
    EXPECT_FALSE(expecting_ack);
    EXPECT_EQ(received(), (packets{{1, "Sfromhost"}}));
    EXPECT_EQ(incoming_queue_length(), 0);
    EXPECT_EQ(p.read_for(100), frame("Mrequest") + "+");
}

TEST_F(WireTest, AClientQueuesUntilTheFlushAndSendsInOrder)
{
    Peer p = client_of_pair();
    EXPECT_EQ(send_packet(1, "one"), 1);
    EXPECT_EQ(send_packet(1, "two"), 1);
    EXPECT_EQ(outgoing_queue_length(), 2);
    EXPECT_EQ(p.read_for(50), "");
    std::thread answer([&] {
        for (int i = 0; i < 2; ++i) {
            std::string got = p.read_for(300);
            (void)got;
            p.write("+");
        }
    });
    flush_outgoing_queue();
    answer.join();
    EXPECT_EQ(outgoing_queue_length(), 0);
    EXPECT_FALSE(sendnow);
}

// While copies set up, each frame is awaited: an acknowledgement from
// another connection does not end the wait, and a peer that leaves the
// frame unacknowledged past the limit is named and dropped.
TEST_F(WireTest, OnlyTheAwaitedConnectionsAckEndsTheWait)
{
    const int port = host();
    Peer a = joined_peer(port, 2);
    Peer b = joined_peer(port, 3);
    ack_wait_ms = 150;
    b.write("+");
    EXPECT_EQ(send_packet(2, "Mhello"), 0);
    EXPECT_TRUE(has_notice("Timed out waiting for ack from #2"));
    EXPECT_FALSE(fd_valid[2]);
    EXPECT_TRUE(fd_valid[3]);
}

// A peer that stays silent is named every notice time while this copy waits
// for it, then dropped with the reason; its quit is applied as the master's
// own packet.
TEST_F(WireTest, ASilentPeerIsNamedWhileWaitedForThenDropped)
{
    const int port = host();
    Peer a = joined_peer(port, 2);
    // While copies set up, each frame is awaited.
    current_stage = STAGE_PLAYER_SETUP;
    ack_wait_ms = 700;
    waiting_notice_ms = 200;
    headless::clear();
    // Time passes as the engine reads its clock, a millisecond a reading.
    StepClock clock(1);
    const int64_t start = clock.now_ms();
    EXPECT_EQ(send_packet(2, "Mhello"), 0);
    // Dropped once its time was up by the engine's clock, and within a
    // notice time or two of it.
    const int64_t waited = clock.now_ms() - start;
    EXPECT_GE(waited, ack_wait_ms);
    EXPECT_LT(waited, ack_wait_ms + 2 * waiting_notice_ms);
    int waits = 0, timeouts = 0;
    for (const headless::Notice &n : headless::notices()) {
        waits += n.text == "Waiting for #2...";
        timeouts += n.text == "Timed out waiting for ack from #2";
    }
    EXPECT_GE(waits, 2 * sides());
    EXPECT_EQ(timeouts, sides());
    EXPECT_FALSE(fd_valid[2]);
    EXPECT_EQ(received(), (packets{{1, "Q2"}}));
    EXPECT_TRUE(a.closed_by_engine());
    EXPECT_TRUE(has_report("Closing connection to #2: no acknowledgement in time"));
}

// Once the game runs, frames below the window go out without waiting, in
// as few writes as the peer's reads show; a full window waits for the
// peer's acknowledgement, or for its loss.
TEST_F(WireTest, InPlayAWindowOfFramesGoesWithoutWaiting)
{
    const int port = host();
    Peer a = joined_peer(port, 2);
    current_stage = STAGE_GAME_READY;
    std::string all;
    // Nothing waits: this thread never sleeps meanwhile.
    const long slept = times_slept();
    ASSERT_GE(slept, 0);
    for (int i = 0; i < ACK_WINDOW; ++i) {
        const std::string text = "M0 1 n" + std::to_string(i);
        ASSERT_EQ(send_packet(2, text.c_str()), 1);
        all += frame(text);
    }
    EXPECT_EQ(times_slept(), slept) << "a frame waited";
    EXPECT_EQ(frames_unacknowledged(2), ACK_WINDOW);
    EXPECT_FALSE(expecting_ack);
    write_frames_now();
    EXPECT_EQ(a.read_for(100), all);

    // The next waits until the peer acknowledges one, which it does once
    // the wait has lasted 150 ms by the engine's clock, moving a
    // millisecond a reading (and the engine goes on once the acknowledgement
    // is there to read).
    StepClock clock(1);
    const int64_t waited_from = clock.now_ms();
    clock.at(waited_from + 150, [&] {
        a.write("+");
        EXPECT_TRUE(readable(remote_fd[2]));
    });
    EXPECT_EQ(send_packet(2, "M0 1 last"), 1);
    const int64_t waited = clock.now_ms() - waited_from;
    EXPECT_GE(waited, 150);
    EXPECT_EQ(frames_unacknowledged(2), ACK_WINDOW);

    // A peer that stays silent is lost instead.
    ack_wait_ms = 300;
    EXPECT_EQ(send_packet(2, "M0 1 more"), 0);
    EXPECT_FALSE(fd_valid[2]);
    EXPECT_EQ(frames_unacknowledged(2), 0);
    EXPECT_TRUE(has_report("Closing connection to #2: no acknowledgement in time"));
    EXPECT_FALSE(clock.ran_out());
}

// A client acknowledges each frame at once while the copies set up; in
// play it gathers its acknowledgements and writes them once a good part
// of the master's window waits on them, once it has read all there was,
// or when it is about to wait itself, in the order of the frames.  The
// clock stands still, so that no acknowledgement goes for its age.
TEST_F(WireTest, InPlayAClientGathersItsAcknowledgementsUntilItWaits)
{
    Peer p = client_of_pair();
    const auto saved_clock = elapsed_clock;
    elapsed_clock = [](struct timeval *tv) {
        tv->tv_sec = 1000;
        tv->tv_usec = 0;
        return 0;
    };
    p.send_packet("Ssetting up");
    receive_data(0, 1);
    EXPECT_EQ(p.read_for(100), "+");

    current_stage = STAGE_GAME_READY;
    std::string few;
    for (int i = 0; i < 3; ++i)
        few += frame("S" + std::to_string(i));
    p.write(few);
    // The frames may come in more than one read.
    for (int i = 0; i < 100 && received().size() < 4; ++i)
        receive_data(0, 1);
    ASSERT_EQ(received().size(), 4u);
    EXPECT_EQ(p.read_for(50), "");
    // A read that finds nothing more.
    receive_data(0, 1);
    EXPECT_EQ(p.read_for(100), "+++");

    // A long run of frames: part of the acknowledgements go while the
    // client reads on, the rest when it would wait.
    const int many = ACK_WINDOW + 3;
    std::string run;
    for (int i = 0; i < many; ++i)
        run += frame("Srun " + std::to_string(i));
    p.write(run);
    for (int i = 0; i < 100 * many && received().size() < 4u + many; ++i)
        receive_data(0, 1);
    ASSERT_EQ(received().size(), 4u + many);
    const std::string early = p.read_for(100);
    EXPECT_GT(early.size(), 0u);
    EXPECT_LT(early.size(), static_cast<size_t>(many));
    EXPECT_EQ(early, std::string(early.size(), '+'));
    receive_data(1, 1);
    EXPECT_EQ(early + p.read_for(100), std::string(many, '+'));
    elapsed_clock = saved_clock;
}

// Frames sent to a connection and acknowledged by it are counted from its
// opening, so that a wait can tell when the peer has read up to a point.
TEST_F(WireTest, TheFramesSentAndAcknowledgedAreCounted)
{
    const int port = host();
    Peer a = joined_peer(port, 2);
    current_stage = STAGE_GAME_READY;
    const int64_t sent = frames_sent_to(2), acked = frames_acknowledged_by(2);
    EXPECT_EQ(sent, acked);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(send_packet(2, "M0 1 counted"), 1);
    EXPECT_EQ(frames_sent_to(2), sent + 5);
    EXPECT_EQ(frames_acknowledged_by(2), acked);
    write_frames_now();
    a.read_for(100);
    a.write("+++");
    for (int i = 0; i < 10 && frames_acknowledged_by(2) < acked + 3; ++i)
        receive_data(100, 32767);
    EXPECT_EQ(frames_acknowledged_by(2), acked + 3);
    EXPECT_EQ(frames_unacknowledged(2), 2);
    EXPECT_EQ(frames_sent_to(2), sent + 5);
}

// Acknowledgements that come in one read end a wait at once, however many
// of them there are: the caller looks again at what it waits for instead
// of waiting out the rest of its time.
TEST_F(WireTest, AcknowledgementsReadTogetherEndTheWaitAtOnce)
{
    const int port = host();
    Peer a = joined_peer(port, 2);
    current_stage = STAGE_GAME_READY;
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(send_packet(2, "M0 1 counted"), 1);
    write_frames_now();
    a.read_for(100);
    const int64_t acked = frames_acknowledged_by(2);
    for (const char *acks : {"+", "+++"}) {
        SCOPED_TRACE(acks);
        const int64_t want = frames_acknowledged_by(2) + static_cast<int64_t>(strlen(acks));
        a.write(acks);
        ASSERT_TRUE(readable(remote_fd[2]));
        // One call takes them all, and this thread never sleeps in it.
        const long slept = times_slept();
        ASSERT_GE(slept, 0);
        receive_data(5000, 32767);
        EXPECT_EQ(times_slept(), slept) << "the wait went on";
        EXPECT_EQ(frames_acknowledged_by(2), want);
    }
    EXPECT_EQ(frames_acknowledged_by(2), acked + 4);
    EXPECT_EQ(frames_unacknowledged(2), 0);
}

// A joined peer that holds back an acknowledgement and then sends a bad
// frame is closed, and the wait for it ends at once.
TEST_F(WireTest, ABadFrameDuringTheWaitEndsTheWaitAtOnce)
{
    const int port = host();
    Peer a = joined_peer(port, 2);
    Peer b = joined_peer(port, 3);
    // The engine's clock stands still, so that nothing but the bad frame
    // can end the wait, neither for #2 nor for the other connections.
    StepClock clock(0);
    const std::string awaited = frame("M0 1 hello");
    std::thread spoil([&] {
        // The bad frame comes once the frame awaited has come.
        if (read_until(a, awaited).find(awaited) != std::string::npos)
            a.write("$bad$frame^00");
    });
    EXPECT_EQ(send_packet(2, "M0 1 hello"), 0);
    spoil.join();
    EXPECT_FALSE(clock.ran_out()) << "the wait went on after the bad frame";
    EXPECT_FALSE(fd_valid[2]);
    EXPECT_TRUE(fd_valid[3]);
    EXPECT_TRUE(has_report("Closing connection to #2: bad escape"));
}

// Waits that nothing but time could end, for peers that never answer, on
// a test clock that stands still: each ends once the clock has run out
// (here after a fifth of a second of real time), since from then on every
// reading moves it two seconds, and the grace that this copy's seeming
// pauses give a silent peer is given once, not at every reading.  The
// waits are as long as the game has them.
TEST_F(WireTest, WaitsOnlyTimeCouldEndEndOnceTheTestClockRunsOut)
{
    struct a_case {
        const char *what;
        // Runs the wait: whether it ended as it should.
        std::function<bool()> wait;
        int limit_ms;
    };
    const a_case cases[] = {
        {"a frame's acknowledgement while copies set up",
         [this] {
             Peer a = joined_peer(host(), 2);
             current_stage = STAGE_PLAYER_SETUP;
             return send_packet(2, "Mhello") == 0 && !fd_valid[2]
                    && has_report("Closing connection to #2: no acknowledgement in time");
         },
         30000},
        {"the host's answer to a join",
         [] {
             FakeHost silent("", 60000);
             default_player_spec = copy_string("ann@a");
             const std::string spec = "127.0.0.1:" + std::to_string(silent.port);
             return connect_to_host(spec.c_str()) == 1 && complete_join() == 0
                    && strcmp(join_failure_reason(), "the host sent no answer") == 0;
         },
         10000},
    };
    for (const a_case &c : cases) {
        SCOPED_TRACE(c.what);
        ack_wait_ms = 30000;
        ASSERT_EQ(join_answer_ms, 10000);
        {
            StepClock clock(0, std::chrono::milliseconds(200));
            const int64_t start = clock.now_ms();
            EXPECT_TRUE(c.wait());
            EXPECT_TRUE(clock.ran_out());
            // Ended by its own limit, once: a few loops of the wait past
            // it, each of which reads the clock several times.
            EXPECT_GE(clock.now_ms() - start, c.limit_ms);
            EXPECT_LT(clock.now_ms() - start, 3 * c.limit_ms);
        }
        TearDown();
        SetUp();
    }
}

// A peer that reads nothing fills its connection: a write to it cannot
// finish.  While a write waits for room, what the peer sends is still
// read (so that a peer flooding this copy is dropped by the bound on its
// queued packets), and a peer that takes nothing in for the time a frame
// may go unacknowledged is dropped: this copy never waits on a full socket
// for ever.  Frames that do not fit, or acknowledgements owed to a flood,
// make the write wait.
TEST_F(WireTest, APeerThatReadsNothingIsDroppedInsteadOfBlockingAWrite)
{
    struct a_case {
        const char *name;
        bool flood;
        const char *reason;
    };
    for (const a_case &c : {a_case{"silent", false, "Closing connection to #2: it reads nothing"},
                            a_case{"flooding", true, "Closing connection to #2: too many packets queued"}}) {
        SCOPED_TRACE(c.name);
        headless::clear();
        Peer a = pair_at(2);
        numremotes = 2;
        online[2] = 1;
        my_rid = master_rid = 1;
        current_stage = STAGE_GAME_READY;
        ack_wait_ms = 600;
        const int fd = a.fd();
        const int small = 4096;
        setsockopt(remote_fd[2], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        // The silent peer sends a burst first, whose acknowledgements it
        // leaves unread with the frames.
        std::atomic<bool> writing{true};
        std::thread flood([&] {
            std::string frames;
            for (int i = 0; i < 100; ++i)
                frames += frame("M0 1 flood");
            for (int burst = 0; writing && (c.flood || burst < 30); ++burst)
                if (::send(fd, frames.data(), frames.size(), MSG_NOSIGNAL) <= 0)
                    break;
        });
        // Should this copy block in a write for good, the peer's end is
        // shut after a while, which lets the write fail, and the test fails.
        std::atomic<bool> done{false};
        std::atomic<bool> rescued{false};
        std::thread watchdog([&] {
            for (int i = 0; i < 1000 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!done) {
                rescued = true;
                shutdown(fd, SHUT_RDWR);
            }
        });
        const auto start = std::chrono::steady_clock::now();
        const std::string text = "M0 1 " + std::string(240, 'w');
        for (int i = 0; i < ACK_WINDOW; ++i)
            send_packet(2, text.c_str());
        write_frames_now();
        for (int i = 0; i < 100000 && fd_valid[2]; ++i) {
            received().clear();
            receive_data(1, 32767);
        }
        done = true;
        watchdog.join();
        writing = false;
        shutdown(fd, SHUT_RDWR);
        flood.join();
        EXPECT_FALSE(rescued);
        EXPECT_FALSE(fd_valid[2]);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_TRUE(has_report(c.reason));
        reset_sockets();
        reset_packets();
        packet_receiver = record_received;
    }
}

TEST_F(WireTest, AJoinToARefusingHostTriesFiveTimesThenFails)
{
    RefusingPort refusing;
    refused_connect_pause_ms = 40;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(open_remote_connection(refusing.spec().c_str(), 0), 0);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds((JOIN_ATTEMPTS - 1) * 40));
    // The pauses are the shortened ones, not a second each.
    EXPECT_LT(took, std::chrono::milliseconds((JOIN_ATTEMPTS - 1) * 1000));
    EXPECT_FALSE(fd_valid[1]);
}

// A join whose host never answers gives up once its connects have lasted
// CONNECT_PHASE_MS (10 s) by the engine's clock, with the system's reason;
// one whose host's name has no address ends at once with the resolver's.
// The engine's clock leaps a second at each reading.
TEST_F(WireTest, AJoinThatReachesNoHostEndsByItsDeadlineWithTheReason)
{
    EXPECT_EQ(CONNECT_PHASE_MS, 10000);
    SilentListener silent;
    const std::string unknown = "nosuchhost.invalid";
    const std::string unresolved = pelko_test::resolver_failure(unknown, "1234");
    struct a_case {
        const char *what;
        std::string spec;
        std::string reason;
        int64_t least_ms;
        int64_t most_ms;
    };
    std::vector<a_case> cases = {
        {"a host that never answers", silent.spec(), strerror(ETIMEDOUT), CONNECT_PHASE_MS,
         CONNECT_PHASE_MS + 2000},
    };
    // A resolver that finds the name (one that makes up addresses) has
    // nothing to say about it.
    if (!unresolved.empty())
        cases.push_back({"a name with no address", unknown + ":1234", unresolved, 0, 1000});
    for (const a_case &c : cases) {
        SCOPED_TRACE(c.what);
        pelko_test::StepClock clock(1000);
        const int64_t start = clock.now_ms();
        EXPECT_EQ(open_remote_connection(c.spec.c_str(), 0), 0);
        const int64_t took = clock.now_ms() - start;
        EXPECT_FALSE(clock.ran_out());
        EXPECT_STREQ(connect_failure_reason(), c.reason.c_str());
        EXPECT_GE(took, c.least_ms);
        EXPECT_LE(took, c.most_ms);
        EXPECT_FALSE(fd_valid[1]);
    }
}

// One deadline covers the whole of a join's connects and the pauses
// between them: refused attempts do not give the join a new 10 s each.
// The engine's clock leaps STEP_MS at each reading, so that every refused
// attempt lasts a few seconds by it and the five a join may make would
// together last more than CONNECT_PHASE_MS.  A host that refuses
// throughout is given up once the phase has lasted CONNECT_PHASE_MS (and
// the few readings that find the deadline passed); a host that starts to
// listen only after that is never reached, since the join has stopped
// trying; one that starts after the first refusal, well within the phase,
// is reached by the next attempt.
TEST_F(WireTest, OneDeadlineCoversEveryAttemptOfAJoinToARefusingHost)
{
    constexpr int64_t STEP_MS = 2000;
    static_assert(JOIN_ATTEMPTS * 2 * STEP_MS > CONNECT_PHASE_MS);
    struct a_case {
        const char *what;
        int64_t listens_after_ms;  // by the engine's clock from the call; -1: never
        bool joins;
    };
    const a_case cases[] = {
        {"a host that refuses throughout", -1, false},
        {"a host that listens once the phase is over", CONNECT_PHASE_MS + 2 * STEP_MS, false},
        {"a host that listens after the first refusal", STEP_MS + 1, true},
    };
    for (const a_case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            RefusingPort refusing;
            refused_connect_pause_ms = 10;
            pelko_test::StepClock clock(STEP_MS);
            const int64_t start = clock.now_ms();
            if (c.listens_after_ms >= 0)
                clock.at(start + c.listens_after_ms, [&refusing] { refusing.listen_now(); });
            EXPECT_EQ(open_remote_connection(refusing.spec().c_str(), 0), c.joins ? 1 : 0);
            const int64_t took = clock.now_ms() - start;
            EXPECT_FALSE(clock.ran_out());
            EXPECT_EQ(fd_valid[1] != 0, c.joins);
            if (!c.joins) {
                // Refused at the last attempt, or timed out in it.
                const std::string reason = connect_failure_reason();
                EXPECT_TRUE(reason == strerror(ECONNREFUSED) || reason == strerror(ETIMEDOUT))
                    << reason;
                EXPECT_GE(took, CONNECT_PHASE_MS);
                EXPECT_LE(took, CONNECT_PHASE_MS + 3 * STEP_MS);
            }
        }
        TearDown();
        SetUp();
    }
}

TEST_F(WireTest, AJoinReachesTheHostAndTheyExchangeFrames)
{
    const int port = host();
    // The joining side is played by the engine too: its connection is
    // remote id 1, and the host's accepted end remote id 2.
    const std::string spec = "127.0.0.1:" + std::to_string(port);
    ASSERT_EQ(open_remote_connection(spec.c_str(), 0), 1);
    EXPECT_TRUE(fd_valid[1]);
    EXPECT_EQ(wait_for_remote_data(1000), 0);
    EXPECT_EQ(accept_remote_connection(), 1);
    // It waits in a slot of its own until it joins.
    EXPECT_TRUE(fd_valid[FIRST_UNJOINED_SLOT]);
    EXPECT_FALSE(fd_valid[2]);
    const std::string f = encode_frame("jme");
    EXPECT_EQ(low_send(1, f.data(), f.size()), 1);
    receive_data(1000, 32767);
    EXPECT_EQ(received(), (packets{{2, "jme"}}));
    EXPECT_TRUE(fd_valid[2]);
    EXPECT_FALSE(fd_valid[FIRST_UNJOINED_SLOT]);
}

TEST_F(WireTest, APeerClosingMidFrameOrBetweenFramesIsLostAndQuits)
{
    for (bool mid_frame : {true, false}) {
        SCOPED_TRACE(mid_frame ? "mid-frame" : "between frames");
        const int port = host();
        Peer p = joined_peer(port, 2);
        headless::clear();
        p.write(mid_frame ? frame("M0 1 whole") + "$M0 1 hal" : frame("M0 1 whole") + frame("M0 1 next"));
        p.close_now();
        for (int i = 0; i < 4 && fd_valid[2]; ++i)
            receive_data(500, 32767);
        EXPECT_FALSE(fd_valid[2]);
        EXPECT_TRUE(has_notice("Lost connection to #2"));
        // What came whole before the end is used.
        packets expected = {{2, "M0 1 whole"}, {1, "Q2"}};
        if (!mid_frame)
            expected.insert(expected.begin() + 1, {2, "M0 1 next"});
        EXPECT_EQ(received(), expected);
        TearDown();
        SetUp();
    }
}

// The master tells the other copies that a lost copy quit, and its sides
// go on without it.
TEST_F(WireTest, TheMasterRelaysTheQuitOfALostCopy)
{
    const int port = host();
    Peer lost = joined_peer(port, 2);
    Peer other = joined_peer(port, 3);
    packet_receiver = receive_packet;
    a_player *player = add_player();
    player->rid = 2;
    side_n(1)->player = player;
    static a_remote_ai machine{};
    side_n(1)->remote_ai = &machine;
    // The other copy's acknowledgement is written ahead.
    other.write("+");
    lost.close_now();
    for (int i = 0; i < 3 && fd_valid[2]; ++i)
        receive_data(500, 32767);
    EXPECT_FALSE(fd_valid[2]);
    EXPECT_EQ(online[2], 0);
    EXPECT_EQ(side_n(1)->remote_ai, nullptr);
    EXPECT_EQ(other.read_for(50), frame("Q2"));
    EXPECT_FALSE(expecting_ack);
}

// A copy lost while the master cannot apply packets (a broadcast or a pass
// is under way, or an acknowledgement is awaited) stays online until its
// quit is applied in turn, as it does on the other copies until the relay
// reaches them; the relay never goes out in the middle of another packet's
// wait.
TEST_F(WireTest, ALostCopyQuitsInTurnAmongTheMastersPackets)
{
    for (bool awaiting : {false, true}) {
        SCOPED_TRACE(awaiting ? "while an acknowledgement is awaited" : "while packets are held");
        const int port = host();
        Peer other = joined_peer(port, 2);
        Peer lost = joined_peer(port, 3);
        packet_receiver = receive_packet;
        lost.close_now();
        if (awaiting) {
            // The other copy acknowledges the packet only after the loss
            // has been read, and then the relay.
            std::string before_ack, after_ack;
            std::thread acks([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                before_ack = other.read_for(50);
                other.write("+");
                after_ack = other.read_for(300);
                other.write("+");
            });
            EXPECT_EQ(send_packet(2, "M0 1 hi"), 1);
            acks.join();
            EXPECT_EQ(before_ack, frame("M0 1 hi"));
            EXPECT_EQ(after_ack, frame("Q3"));
        } else {
            process_packets = 0;
            for (int i = 0; i < 3 && fd_valid[3]; ++i)
                receive_data(500, 32767);
            process_packets = 1;
            EXPECT_FALSE(fd_valid[3]);
            EXPECT_EQ(online[3], 1);
            EXPECT_EQ(incoming_queue_length(), 1);
            EXPECT_EQ(other.read_for(50), "");
            // The next read applies the quit and relays it.
            other.write("+");
            receive_data(500, 32767);
            EXPECT_EQ(other.read_for(50), frame("Q3"));
        }
        EXPECT_FALSE(fd_valid[3]);
        EXPECT_EQ(online[3], 0);
        EXPECT_FALSE(expecting_ack);
        EXPECT_EQ(incoming_queue_length(), 0);
        TearDown();
        SetUp();
    }
}

// Every packet handed to the dispatcher is recorded, then applied.
void record_and_apply(int32_t rid, const char *text)
{
    record_received(rid, text);
    receive_packet(rid, text);
}

// A copy that gives up its side, says "Q" and closes (or resets), whose
// packets the master has read, or holds whole, but could not apply yet when
// it saw the end (packets were held, or it awaited that copy's
// acknowledgement), has them applied before its end counts: its side is
// given up, it is said to have quit, never to be lost, and the other
// copies are relayed both.
TEST_F(WireTest, PacketsReadBeforeACopysEndAreAppliedBeforeTheEndCounts)
{
    struct a_case {
        const char *name;
        bool awaiting;  // else the packets are held
        bool reset;     // the copy closes with a reset, not an orderly end
    };
    const a_case cases[] = {
        {"held, orderly end", false, false},
        {"held, reset", false, true},
        {"awaiting its acknowledgement, orderly end", true, false},
    };
    for (const a_case &c : cases) {
        SCOPED_TRACE(c.name);
        const int port = host();
        AckingPeer other(joined_peer(port, 2));
        Peer leaving = joined_peer(port, 3);
        packet_receiver = record_and_apply;
        a_player *player = add_player();
        player->rid = 3;
        side_n(1)->player = player;
        headless::clear();
        leaving.write(frame("S1 resign 0") + frame("Q3"));
        if (c.reset)
            leaving.reset_now();
        else
            leaving.close_now();
        if (c.awaiting) {
            EXPECT_EQ(send_packet(3, "M0 1 hi"), 0);
        } else {
            process_packets = 0;
            for (int i = 0; i < 10 && fd_valid[3]; ++i)
                receive_data(500, 32767);
            process_packets = 1;
        }
        EXPECT_FALSE(fd_valid[3]);
        // Nothing the copy sent has been applied yet.
        EXPECT_EQ(received(), packets{});
        for (int i = 0; i < 10 && (online[3] || incoming_queue_length() > 0); ++i)
            receive_data(500, 32767);
        EXPECT_EQ(received(), (packets{{3, "S1 resign 0"}, {3, "Q3"}}));
        EXPECT_EQ(online[3], 0);
        EXPECT_FALSE(side_n(1)->ingame);
        EXPECT_TRUE(has_notice("#3 has quit the game")) << testing::PrintToString(pelko_test::notice_texts());
        EXPECT_FALSE(has_notice("Lost connection to #3"));
        EXPECT_TRUE(other.wait_for(frame("S1 resign 0") + frame("Q3")));
        EXPECT_EQ(other.received(), frame("S1 resign 0") + frame("Q3"));
        EXPECT_EQ(incoming_queue_length(), 0);
        TearDown();
        SetUp();
    }
}

// A copy that said "Q" and then closes is gone quietly: its quit is
// relayed once, and no loss is told.
TEST_F(WireTest, AConnectionClosingAfterItsQuitSendsNoSecondOne)
{
    const int port = host();
    Peer leaving = joined_peer(port, 2);
    Peer other = joined_peer(port, 3);
    packet_receiver = receive_packet;
    headless::clear();
    other.write("+");
    leaving.send_packet("Q2");
    receive_data(500, 32767);
    EXPECT_EQ(online[2], 0);
    EXPECT_EQ(other.read_for(50), frame("Q2"));
    leaving.close_now();
    for (int i = 0; i < 3 && fd_valid[2]; ++i)
        receive_data(300, 32767);
    EXPECT_FALSE(fd_valid[2]);
    EXPECT_FALSE(has_notice("Lost connection to #2"));
    EXPECT_EQ(other.read_for(50), "");
}

TEST_F(WireTest, AClientLosingTheHostStopsWithoutSpinning)
{
    Peer p = client_of_pair();
    p.close_now();
    receive_data(500, 32767);
    EXPECT_FALSE(fd_valid[1]);
    EXPECT_TRUE(has_notice("Lost connection to the game host"));
    // With nothing left to wait on, a wait without limit returns at once:
    // this thread never sleeps in it.
    const long slept = times_slept();
    ASSERT_GE(slept, 0);
    receive_data(-1, 32767);
    EXPECT_EQ(times_slept(), slept);
    sendnow = 1;
    EXPECT_EQ(send_packet(1, "Mhello"), 0);
}

TEST_F(WireTest, APeerResettingWhileTheEngineSendsLeavesTheProcessAlive)
{
    // Without MSG_NOSIGNAL the second send would raise SIGPIPE and end the
    // test program.
    const int port = host();
    Peer p = joined_peer(port, 2);
    p.reset_now();
    std::string big(200, 'x');
    for (int i = 0; i < 50 && fd_valid[2]; ++i)
        send_packet(2, ("M0 1 " + big).c_str());
    EXPECT_FALSE(fd_valid[2]);
    EXPECT_TRUE(has_notice("Lost connection to #2"));
}

TEST_F(WireTest, AFloodingPeerDoesNotStarveAnother)
{
    Peer flood = pair_at(2);
    Peer quiet = pair_at(3);
    my_rid = master_rid = 1;
    numremotes = 3;
    online[1] = online[2] = online[3] = 1;
    std::string burst;
    for (int i = 0; i < 60; ++i)
        burst += frame("M0 1 flood");
    flood.write(burst);
    quiet.send_packet("M0 1 quiet");
    for (int i = 0; i < 4; ++i)
        receive_data(200, 32767);
    bool served = false;
    for (const auto &r : received())
        served = served || r == std::pair<int32_t, std::string>{3, "M0 1 quiet"};
    EXPECT_TRUE(served);
}

// Each malformed stream closes its connection with its reason, and the
// other connection is still served.
TEST_F(WireTest, MalformedFramesCloseTheirConnectionWithTheirReason)
{
    const std::string escaped254(254 * 2, '!');
    std::string too_long = "$";
    for (int i = 0; i < MAXPACKETTEXT + 1; ++i)
        too_long += "!%";
    struct case_t {
        std::string bytes;
        const char *reason;
    } cases[] = {
        {"$abc^00", "checksum error, received 0, calced 26"},
        {"$abc^27", "checksum error, received 27, calced 26"},
        {"$abc^2A", "checksum error, received 20, calced 26"},
        {"$a!xb^00", "bad escape"},
        {"$ab$c^00", "bad escape"},
        {std::string("$a\0b^c3", 7), "zero byte in packet"},
        {too_long, "frame too long"},
        {"$" + std::string(300, 'a'), "frame too long"},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.reason);
        Peer bad = pair_at(2);
        Peer good = pair_at(3);
        my_rid = master_rid = 1;
        numremotes = 3;
        online[1] = online[2] = online[3] = 1;
        headless::clear();
        received().clear();
        bad.write(c.bytes);
        good.send_packet("M0 1 fine");
        for (int i = 0; i < 4; ++i)
            receive_data(100, 32767);
        EXPECT_FALSE(fd_valid[2]);
        EXPECT_TRUE(has_report(std::string("Closing connection to #2: ") + c.reason));
        EXPECT_EQ(bad.read_for(50), "");
        EXPECT_TRUE(fd_valid[3]);
        bool served = false;
        for (const auto &r : received())
            served = served || r == std::pair<int32_t, std::string>{3, "M0 1 fine"};
        EXPECT_TRUE(served);
        TearDown();
        SetUp();
    }
}

TEST_F(WireTest, LowReceiveReadsAtMostOneLessThanItsSize)
{
    Peer p = client_of_pair();
    p.write("0123456789");
    char buf[5];
    int32_t rid = 0;
    EXPECT_EQ(low_receive(&rid, buf, sizeof buf, 500), 4);
    EXPECT_EQ(std::string(buf), "0123");
    EXPECT_EQ(rid, 1);
}

TEST_F(WireTest, AConnectionWhoseQueuePassesItsBoundIsClosed)
{
    Peer p = pair_at(2);
    my_rid = master_rid = 1;
    numremotes = 2;
    online[1] = online[2] = 1;
    for (int i = 0; i < MAXQUEUEDPACKETS; ++i)
        queue_incoming(2, "M0 1 x");
    EXPECT_TRUE(fd_valid[2]);
    queue_incoming(2, "M0 1 x");
    EXPECT_FALSE(fd_valid[2]);
    EXPECT_TRUE(has_report("Closing connection to #2: too many packets queued"));
    // Its undispatched packets go with it.
    EXPECT_EQ(incoming_queue_length(), 0);
}

// An unjoined connection is named by its peer's address, never by the
// slot it waits in, which would look like a remote id.
TEST_F(WireTest, AnUnjoinedConnectionMaySendOnlyAJoinInTime)
{
    const int port = host();
    auto closing = [](const Peer &p, const std::string &reason) {
        return "Closing the connection from " + p.local_address() + ", which had not joined: " + reason;
    };
    {
        Peer p = Peer::connect_to(port);
        p.send_packet("M0 1 hello");
        receive_data(300, 32767);
        EXPECT_FALSE(fd_valid[FIRST_UNJOINED_SLOT]);
        EXPECT_TRUE(has_report(closing(p, "packet before joining")));
        EXPECT_TRUE(received().empty());
    }
    {
        Peer p = Peer::connect_to(port);
        p.write("$" + std::string(MAXFRAMEBYTES, 'a'));
        for (int i = 0; i < 10 && !has_report(closing(p, "frame too long")); ++i)
            receive_data(300, 32767);
        EXPECT_FALSE(fd_valid[FIRST_UNJOINED_SLOT]);
        EXPECT_TRUE(has_report(closing(p, "frame too long")));
    }
    {
        unjoined_limit_ms = 80;
        Peer p = Peer::connect_to(port);
        receive_data(300, 32767);
        EXPECT_FALSE(fd_valid[FIRST_UNJOINED_SLOT]);
        EXPECT_TRUE(has_report(closing(p, "no join in time")));
        EXPECT_TRUE(p.closed_by_engine());
    }
    {
        // After setup started a join is answered with "B" and closed.
        current_stage = 1;
        Peer p = Peer::connect_to(port);
        p.send_packet("jlate");
        receive_data(300, 32767);
        receive_data(200, 32767);
        EXPECT_FALSE(fd_valid[FIRST_UNJOINED_SLOT]);
        EXPECT_EQ(p.read_for(50), "+" + frame("B"));
        EXPECT_TRUE(received().empty());
        EXPECT_TRUE(has_report(closing(p, "join after setup started")));
    }
    // None of them took a remote id, nor was named as if it had one.
    EXPECT_EQ(nextrid, 2);
    for (const std::string &r : pelko_test::report_texts())
        EXPECT_EQ(r.find("#"), std::string::npos) << r;
}

// Connections that have not joined hold slots of their own: past the slots,
// the oldest one is closed to make room; a join when no remote id is left
// is refused and said.
TEST_F(WireTest, UnjoinedConnectionsHaveAFewSlotsAndJoinsTakeTheRemoteIds)
{
    const int port = host();
    std::vector<Peer> waiting;
    for (int i = 0; i <= UNJOINED_SLOTS; ++i) {
        waiting.push_back(Peer::connect_to(port));
        ASSERT_EQ(wait_for_remote_data(1000), 0);
        ASSERT_EQ(accept_remote_connection(), 1);
    }
    EXPECT_TRUE(waiting.front().closed_by_engine());
    EXPECT_TRUE(has_report("too many connections waiting to join"));
    EXPECT_EQ(nextrid, 2);
    // The newest joins and takes remote id 2.
    waiting.back().send_packet("jlast");
    receive_data(500, 1);
    EXPECT_TRUE(fd_valid[2]);
    EXPECT_EQ(received(), (packets{{2, "jlast"}}));
    EXPECT_EQ(nextrid, 3);

    nextrid = FIRST_UNJOINED_SLOT;
    waiting[1].send_packet("jnoroom");
    receive_data(500, 1);
    EXPECT_TRUE(waiting[1].closed_by_engine());
    EXPECT_TRUE(has_report("no remote id left for its join"));
}

// A packet whose connection has no remote id is neither acknowledged nor
// used, and the copies that have one are served as before.
TEST_F(WireTest, APacketFromRemoteIdZeroIsDiscarded)
{
    Peer master = client_of_pair();
    Peer nobody = pair_at(0);
    const std::string bytes = frame("S1 fin 0");
    take_bytes(0, bytes.data(), static_cast<int>(bytes.size()));
    master.send_packet("M0 1 fine");
    receive_data(100, 32767);
    receive_data(100, 32767);
    EXPECT_TRUE(has_report("Packet from rid == 0, discarded \"S1 fin 0\""));
    EXPECT_EQ(received(), (packets{{1, "M0 1 fine"}}));
    // The one acknowledgement is the master's.
    EXPECT_EQ(master.read_for(50), "+");
    EXPECT_EQ(nobody.read_for(50), "");
    close(remote_fd[0]);
    remote_fd[0] = -1;
    fd_valid[0] = 0;
}

// With debugging on, every read goes to the debug file, and a run of reads
// that found nothing with one time-out is one line.
TEST_F(WireTest, EmptyReadsAreSummarisedInTheDebugFile)
{
    pelko_test::TempDir dir;
    dir.chdir_into();
    Peer master = client_of_pair();
    toggle_debugging(&Debug);
    for (int i = 0; i < 3; ++i)
        receive_data(0, 32767);
    master.write("$M0 1 hi");
    receive_data(100, 32767);
    receive_data(0, 32767);
    toggle_debugging(&Debug);
    const std::string log = dir.read("Pelko-Client.DebugOut");
    const size_t quiet = log.find("Rcvd nothing 3 times (timeout 0 secs)\n");
    const size_t read = log.find("Rcvd: 1 \"$M0 1 hi\"\n");
    ASSERT_NE(quiet, std::string::npos) << log;
    ASSERT_NE(read, std::string::npos) << log;
    EXPECT_LT(quiet, read);
    // After the read, the frame's missing end is awaited for 100 ms, then
    // a read without a wait starts a run of its own, which closes the
    // first; the last run is told only when another starts.
    size_t runs = 0;
    for (size_t at = read; (at = log.find("Rcvd nothing", at + 1)) != std::string::npos;)
        ++runs;
    EXPECT_EQ(runs, 1u) << log;
}

}  // namespace
}  // namespace wiretest
