// The other end of a connection, played by a test: a raw TCP socket (or
// one end of a socketpair) with a frame encoder of its own, a recorder in
// place of the dispatcher, and a fixture that hosts on 127.0.0.1 and leaves
// no socket open.
#ifndef PELKO_TESTS_NET_WIRE_PEER_H
#define PELKO_TESTS_NET_WIRE_PEER_H

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "headless/frontend.h"
#include "net/net.h"
#include "net/packets.h"
#include "net/socket.h"
#include "tests/net/net_fixture.h"
#include "tests/support/world_build.h"

namespace wiretest {

// A frame as the wire carries it, written without the engine's encoder.
inline std::string frame(const std::string &text)
{
    std::string out = "$";
    unsigned sum = 0;
    for (unsigned char c : text) {
        sum += c;
        if (c == '$')
            out += "!%";
        else if (c == '^')
            out += "!&";
        else if (c == '!')
            out += "!@";
        else
            out += static_cast<char>(c);
    }
    static const char digits[] = "0123456789abcdef";
    out += '^';
    out += digits[(sum / 16) % 16];
    out += digits[sum % 16];
    return out;
}

class Peer {
  public:
    Peer() = default;
    explicit Peer(int fd) : fd_(fd) {}
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;
    Peer(Peer &&o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    ~Peer() { close_now(); }

    // Connects to the host on 127.0.0.1.
    static Peer connect_to(int port)
    {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        return Peer(fd);
    }

    void write(const std::string &bytes)
    {
        ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    void send_packet(const std::string &text) { write(frame(text)); }

    // What arrives within ms milliseconds (until the peer closes).
    std::string read_for(int ms)
    {
        std::string got;
        pollfd p{fd_, POLLIN, 0};
        while (poll(&p, 1, ms) > 0) {
            char buf[4096];
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }
    // True when the engine closed its end.
    bool closed_by_engine(int ms = 500)
    {
        pollfd p{fd_, POLLIN, 0};
        while (poll(&p, 1, ms) > 0) {
            char buf[4096];
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0)
                return true;
        }
        return false;
    }
    // Closes with a reset instead of an orderly end.
    void reset_now()
    {
        linger l{1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        close_now();
    }
    void close_now()
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }
    int fd() const { return fd_; }
    // "127.0.0.1:port" of this end, as the engine sees its peer.
    std::string local_address() const
    {
        sockaddr_in addr{};
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr *>(&addr), &len);
        char host[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, &addr.sin_addr, host, sizeof host);
        return std::string(host) + ":" + std::to_string(ntohs(addr.sin_port));
    }

  private:
    int fd_ = -1;
};

// A peer that acknowledges every frame it receives, from a thread of its
// own, as a copy of the program would; what it received is kept.  The
// thread ends when the engine closes the connection or the peer is
// stopped.
class AckingPeer {
  public:
    explicit AckingPeer(Peer peer) : peer_(std::move(peer))
    {
        thread_ = std::thread([this] { serve(); });
    }
    AckingPeer(const AckingPeer &) = delete;
    AckingPeer &operator=(const AckingPeer &) = delete;
    ~AckingPeer() { stop(); }

    void send_packet(const std::string &text)
    {
        std::lock_guard<std::mutex> hold(lock_);
        peer_.send_packet(text);
    }
    // Everything received so far, acknowledgements included.
    std::string received()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return got_;
    }
    // Waits (at most ms) until the received bytes hold the text.
    bool wait_for(const std::string &text, int ms = 2000)
    {
        for (int waited = 0; waited < ms; waited += 10) {
            if (received().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void stop()
    {
        stopping_ = true;
        if (thread_.joinable())
            thread_.join();
    }

  private:
    void serve()
    {
        std::string pending;
        while (!stopping_) {
            pollfd p{peer_.fd(), POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            char buf[4096];
            ssize_t n = ::recv(peer_.fd(), buf, sizeof buf, 0);
            if (n <= 0)
                return;
            std::lock_guard<std::mutex> hold(lock_);
            got_.append(buf, static_cast<size_t>(n));
            pending.append(buf, static_cast<size_t>(n));
            // Each whole frame is acknowledged; "+" from the engine is not.
            for (;;) {
                const size_t end = pending.find('^');
                if (end == std::string::npos || pending.size() < end + 3)
                    break;
                pending.erase(0, end + 3);
                ::send(peer_.fd(), "+", 1, MSG_NOSIGNAL);
            }
        }
    }

    Peer peer_;
    std::mutex lock_;
    std::string got_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// A socket listening on 127.0.0.1 at a port the kernel chooses, which
// *port is set to, with the backlog given.
inline int listen_on_loopback(int *port, int backlog = 1)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    EXPECT_EQ(listen(fd, backlog), 0);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    *port = ntohs(addr.sin_port);
    return fd;
}

// A listener on 127.0.0.1 that never accepts: its queue (a backlog of 0)
// is filled by connections of its own at once, so that the kernel drops
// every further attempt to connect, as a host that drops every packet
// does; such a connect gets no answer at all.
struct SilentListener {
    int listener = -1;
    int port = 0;
    std::vector<int> fillers;

    SilentListener()
    {
        listener = listen_on_loopback(&port, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The first fills the queue; the second makes sure of it where a
        // backlog of 0 holds one more.
        for (int i = 0; i < 2; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
            fillers.push_back(fd);
        }
    }
    SilentListener(const SilentListener &) = delete;
    SilentListener &operator=(const SilentListener &) = delete;
    ~SilentListener()
    {
        for (int fd : fillers)
            close(fd);
        close(listener);
    }
    std::string spec() const { return "127.0.0.1:" + std::to_string(port); }
};

// The host's side of a join, played by a thread: it takes the join frame,
// answers with the given bytes (once answer_after_ms of real time have
// passed since the join came, or once released, whichever is first), and
// then waits until the joiner closes or hold_ms have passed, or closes at
// once; answered is set once the answer is written (and the connection
// closed, when it closes).
struct FakeHost {
    int listener = -1;
    int port = 0;
    std::string join;
    std::thread thread;
    std::atomic<bool> released{false};
    std::atomic<bool> answered{false};

    explicit FakeHost(const std::string &answer, int hold_ms = 1000, bool close_after_answer = false,
                      int answer_after_ms = 0)
    {
        listener = listen_on_loopback(&port);
        // A joiner that is a process of its own may be slow to come.
        thread = std::thread([this, answer, hold_ms, close_after_answer, answer_after_ms] {
            pollfd p{listener, POLLIN, 0};
            if (poll(&p, 1, 30000) <= 0)
                return;
            Peer peer(accept(listener, nullptr, nullptr));
            std::string got;
            for (int i = 0; i < 1000 && (got.find('^') == std::string::npos
                                         || got.size() < got.find('^') + 3);
                 ++i)
                got += peer.read_for(20);
            join = got;
            const auto answer_at =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(answer_after_ms);
            while (!released && std::chrono::steady_clock::now() < answer_at)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!answer.empty())
                peer.write(answer);
            if (close_after_answer)
                peer.close_now();
            answered = true;
            if (!close_after_answer)
                peer.closed_by_engine(hold_ms);
        });
    }
    FakeHost(const FakeHost &) = delete;
    FakeHost &operator=(const FakeHost &) = delete;
    // Lets the host answer now.
    void release() { released = true; }
    ~FakeHost()
    {
        if (thread.joinable())
            thread.join();
        close(listener);
    }
};

// The packets handed to the dispatcher.
inline std::vector<std::pair<int32_t, std::string>> &received()
{
    static std::vector<std::pair<int32_t, std::string>> packets;
    return packets;
}
inline void record_received(int32_t rid, const char *text) { received().emplace_back(rid, text); }

// Hands the engine's end of a fresh socketpair to remote id rid and gives
// back the test's end.
inline Peer pair_at(int32_t rid)
{
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    remote_fd[rid] = fds[0];
    fd_valid[rid] = 1;
    if (nextrid <= rid)
        nextrid = rid + 1;
    return Peer(fds[1]);
}

inline bool has_report(const std::string &text)
{
    for (const std::string &r : pelko_test::report_texts())
        if (r.find(text) != std::string::npos)
            return true;
    return false;
}

inline bool has_notice(const std::string &text)
{
    for (const headless::Notice &n : headless::notices())
        if (n.text.find(text) != std::string::npos)
            return true;
    return false;
}

// The command layer's small game, loaded so that notices have sides to go
// to; packets go to the sockets and arrive at the recorder.
class WireTest : public nettest::NetTest {
  protected:
    void SetUp() override
    {
        NetTest::SetUp();
        headless::clear();
        received().clear();
        packet_receiver = record_received;
        ack_wait_ms = 2000;
    }
    void TearDown() override
    {
        reset_sockets();
        reset_packets();
        reset_net();
        received().clear();
        NetTest::TearDown();
    }
    static int sides()
    {
        int n = 0;
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            ++n;
        return n;
    }
    // Hosts on 127.0.0.1 with a port the kernel chooses, as the master.
    int host()
    {
        EXPECT_EQ(open_remote_connection("127.0.0.1:0", 1), 1);
        my_rid = master_rid = 1;
        numremotes = 1;
        online[1] = 1;
        return hosted_port();
    }
    // A peer that connected and whose connection the engine accepted as rid
    // (it is then joined and online).
    Peer joined_peer(int port, int32_t rid)
    {
        Peer p = Peer::connect_to(port);
        EXPECT_EQ(wait_for_remote_data(2000), 0);
        EXPECT_EQ(accept_remote_connection(), 1);
        p.send_packet("jplayer" + std::to_string(rid));
        receive_data(2000, 1);
        // The connection takes its remote id when it joins.
        EXPECT_TRUE(fd_valid[rid]);
        EXPECT_EQ(p.read_for(50), "+");
        numremotes = std::max(numremotes, rid);
        online[rid] = 1;
        received().clear();
        return p;
    }
    // A client whose master (remote id 1) is the test's end of a socketpair.
    Peer client_of_pair()
    {
        Peer p = pair_at(1);
        my_rid = 2;
        master_rid = 1;
        numremotes = 2;
        online[1] = online[2] = 1;
        return p;
    }
};

}  // namespace wiretest

#endif
