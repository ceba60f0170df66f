// Hosting and joining on 127.0.0.1 with raw peers: the ids and player
// announcements joiners get, joins after setup started, and the joiner's
// answers to a host that accepts, refuses, or stays silent.  Then both
// programs as processes, hosting a game that is not there, and a host
// given its saved game by a path.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/timestuff.h"
#include "core/util.h"
#include "net/setup.h"
#include "setup/init.h"
#include "tests/net/program_copies.h"
#include "tests/net/wire_peer.h"
#include "tests/support/copies.h"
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
        join_answer_ms = 200;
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

// The fake clock of the join tests: it moves 50 ms at every reading, but
// once the host is to answer (answer_at_ms by this clock) it stands still,
// when an acknowledgement is awaited, until the host has answered and the
// joiner has taken the acknowledgement, so that the joiner's wait runs by
// it alone.  The host is let answer at the first reading at or past
// answer_at_ms.
bool clock_awaits_ack = false;
int64_t answer_at_ms = 0;
wiretest::FakeHost *answering_host = nullptr;

int join_clock(struct timeval *tv)
{
    bool still = false;
    if (answering_host != nullptr && nettest::fake_ms >= answer_at_ms) {
        answering_host->release();
        still = clock_awaits_ack && (!answering_host->answered || frames_acknowledged_by(1) == 0);
    }
    if (!still)
        nettest::fake_ms += 50;
    return nettest::read_fake_clock(tv);
}

// A joiner whose host answers nothing useful gives up, with the reason,
// once the join has lasted the time of the host's answers (10 s on the
// fake clock) from its start, however late the host's answers came; one
// whose host answered wrongly, or closed, gives up at once.
TEST_F(Hosting, AJoinerWhoseHostAnswersNothingUsefulGivesUpWithTheReason)
{
    struct case_t {
        const char *what;
        std::string answer;
        bool closes;
        bool waits;
        const char *reason;
        int answer_after_ms = 0;  // by the joiner's clock, from the connection
    } cases[] = {
        {"silent after accepting", "", false, true, "the host sent no answer"},
        {"acknowledges, then a truncated frame", "+$r", false, true, "the host sent a broken frame"},
        {"acknowledges, then r1", "+" + frame("r1"), false, false,
         "the host gave this copy the remote id 1, which is the host's own"},
        {"acknowledges, then garbage", "+GET / HTTP/1.0\r\n\r\n", false, true,
         "the host sent bytes that are not frames"},
        {"acknowledges only", "+", false, true,
         "the host acknowledged the join but gave this copy no remote id"},
        {"acknowledges after 8 s, then nothing", "+", false, true,
         "the host acknowledged the join but gave this copy no remote id", 8000},
        {"acknowledges, then a bad checksum", "+$r2^00", false, false,
         "the host sent a broken frame (checksum error, received 0, calced a4)"},
        {"acknowledges, then r0", "+" + frame("r0"), false, false,
         "the host gave this copy the remote id 0, which no joining copy can have"},
        {"acknowledges, then closes", "+", true, false,
         "the host closed the connection without giving this copy a remote id"},
    };
    const auto saved_clock = elapsed_clock;
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(join_answer_ms, 10000);
        default_player_spec = copy_string("ann@a");
        // Held, the host answers when the clock lets it (or after a minute).
        FakeHost host(c.answer, 1000, c.closes, c.answer_after_ms > 0 ? 60000 : 0);
        const std::string spec = "127.0.0.1:" + std::to_string(host.port);
        nettest::fake_ms = 1000000;
        clock_awaits_ack = !c.answer.empty();
        answer_at_ms = nettest::fake_ms + c.answer_after_ms;
        answering_host = &host;
        elapsed_clock = join_clock;
        ASSERT_EQ(connect_to_host(spec.c_str()), 1);
        const int64_t connected = nettest::fake_ms;
        EXPECT_EQ(complete_join(), 0);
        const int64_t ended = nettest::fake_ms;
        elapsed_clock = saved_clock;
        answering_host = nullptr;
        host.release();
        EXPECT_STREQ(join_failure_reason(), c.reason);
        if (c.waits) {
            EXPECT_GE(ended - connected, join_answer_ms);
            EXPECT_LT(ended - connected, join_answer_ms + 1000);
        } else {
            EXPECT_LT(ended - connected, 1000);
        }
        EXPECT_EQ(my_rid, 0);
        EXPECT_EQ(master_rid, 0);
        EXPECT_FALSE(fd_valid[1]);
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
    // The system's reason for the last attempt is kept for the message.
    EXPECT_STREQ(connect_failure_reason(), strerror(ECONNREFUSED));
}

// The text with every list of the places a file was looked in cut off
// (the warning shows only so much of its line).
std::string without_places(const std::string &text)
{
    const std::string looked = "; looked in ";
    std::string cut;
    for (const std::string &line : pelko_test::lines_of(text)) {
        const size_t at = line.find(looked);
        cut += (at == std::string::npos ? line : line.substr(0, at + looked.size())) + "\n";
    }
    return cut;
}

// The text with the copy's game home written as "<home>".
std::string in_home(const pelko_test::Copy &copy, std::string text)
{
    for (size_t at = text.find(copy.dir.path()); at != std::string::npos; at = text.find(copy.dir.path(), at))
        text.replace(at, copy.dir.path().size(), "<home>");
    return text;
}

using HostedGame = nettest::OnTheDummyDriver;

// A host, of either program, whose -f file or -g module is not there ends
// at once with status 1 and the error that the same game played alone
// ends with, word for word, before it opens its port or waits for anyone:
// no "Now waiting" line, no port written.  Only the places a file was
// looked in differ: a networked game never looks in the current
// directory for a plain name.  A -f path (absolute, or with a directory
// part) is looked for where it leads, hosted or alone, so a host given a
// path to nothing, or to a directory, ends with the very error of the game
// alone, places and all.  A host still waiting at the time limit is killed
// by its process id and fails the case.
TEST_F(HostedGame, NotThereEndsTheHostWithTheErrorOfTheGameAloneBeforeItWaits)
{
    using nettest::operator+;
    const pelko_test::TempDir nowhere;
    const std::string missing = nowhere.file("nosuch.plk");
    auto not_found = [](const std::string &what) {
        return "Error: " + what + " was not found, so there is no game to play.\n";
    };
    struct Case {
        const char *what;
        std::vector<std::string> game;
        std::string error;
        bool path;
    } cases[] = {
        {"a -f file", {"-f", "nosuch.plk"}, not_found("The file \"nosuch.plk\""), false},
        {"a -g module", {"-g", "nosuchmod"}, not_found("The module \"nosuchmod\""), false},
        {"a -f absolute path to nothing", {"-f", missing}, not_found("The file \"" + missing + "\""), true},
        {"a -f path to a directory", {"-f", nowhere.path()}, not_found("The file \"" + nowhere.path() + "\""),
         true},
    };
    const std::string batch_program = PELKO_BATCH;
    for (const std::string &program : {batch_program, std::string(PELKO_GAME)}) {
        const bool batch = program == batch_program;
        for (const Case &c : cases) {
            SCOPED_TRACE(program + ", " + c.what);
            const std::vector<std::string> game = nettest::game_library() + c.game;
            pelko_test::Copy host(program, (batch ? std::vector<std::string>{"--port-file", "port"}
                                                  : std::vector<std::string>{})
                                               + game
                                               + std::vector<std::string>{"-host", "127.0.0.1:0", "-h", "1"});
            pelko_test::Copy alone(program, game);
            if (!pelko_test::wait_for_copies({&host, &alone}, 60000))
                continue;
            const pelko_test::ChildRun hosted = host.result(), played = alone.result();
            EXPECT_EQ(hosted.status, 1) << hosted.err;
            EXPECT_EQ(played.status, 1) << played.err;
            EXPECT_EQ(hosted.out.find("Now waiting"), std::string::npos) << hosted.out;
            if (batch) {
                EXPECT_FALSE(host.has_file("port"));
            }
            ASSERT_GE(hosted.err.size(), c.error.size()) << hosted.err;
            EXPECT_EQ(hosted.err.substr(hosted.err.size() - c.error.size()), c.error) << hosted.err;
            EXPECT_EQ(without_places(hosted.err), without_places(played.err));
            if (c.path) {
                EXPECT_EQ(in_home(host, hosted.err), in_home(alone, played.err));
            } else if (c.game[0] == "-f") {
                // The home directory first: not the current one.
                EXPECT_NE(hosted.err.find("; looked in the home directory \""), std::string::npos) << hosted.err;
            }
        }
    }
}

// The same hosts with a game that is there, a -f file or a -g module of
// the library: each waits for the copy that joins, then loads the game and
// sends it, and the joiner plays it (its pass log begins).
TEST_F(HostedGame, ThereIsLoadedOnceTheCopiesHaveJoined)
{
    using nettest::operator+;
    const std::vector<std::vector<std::string>> games = {{"-f", "net-play.g"}, {"-g", "net-play"}};
    const std::string batch_program = PELKO_BATCH;
    for (const std::string &program : {batch_program, std::string(PELKO_GAME)}) {
        for (const std::vector<std::string> &game : games) {
            SCOPED_TRACE(program + " " + game[0]);
            const std::vector<std::string> hosted =
                nettest::game_library() + game + std::vector<std::string>{"-host"};
            std::unique_ptr<pelko_test::Copy> host;
            std::string address;
            if (program == batch_program) {
                host = std::make_unique<pelko_test::Copy>(
                    program, std::vector<std::string>{"--port-file", "port", "--player", "hal,mplayer@host"}
                                 + hosted + std::vector<std::string>{"127.0.0.1:0", "-h", "1"});
                address = "127.0.0.1:" + pelko_test::port_of(*host, 60000);
            } else {
                address = pelko_test::closed_loopback_port();
                host = std::make_unique<pelko_test::Copy>(
                    program, hosted + std::vector<std::string>{address, "-h", "1"});
            }
            ASSERT_TRUE(nettest::wait_for_output(*host, "Now waiting for 1 to join\n", 60000))
                << host->result().err;
            pelko_test::Copy joiner(batch_program,
                                    std::vector<std::string>{"--pass-log", "passes", "--player", "ann,mplayer@ann"}
                                        + nettest::game_library() + std::vector<std::string>{"-join", address});
            for (int waited = 0; waited < 60000 && joiner.file("passes").empty() && !joiner.wait(10); waited += 10) {
            }
            EXPECT_FALSE(joiner.file("passes").empty()) << joiner.result().err;
            EXPECT_NE(host->result().out.find("Now waiting for 0 to join\n"), std::string::npos)
                << host->result().out;
            joiner.kill_now();
            host->kill_now();
        }
    }
}

// The first line of a saved game: its game-module form and name.
std::string first_line(const std::string &save) { return save.substr(0, save.find('\n')); }

// A headless host given -f with the absolute path of a saved game in its
// game home, as the window program's save line gives it, and a joiner whose
// game home has the same file under the same name: the host hosts that
// file and sends the joiner its plain name, and both play the game on and
// save it alike.
TEST_F(HostedGame, ASaveNamedByItsPathIsHostedAndSentByItsName)
{
    using nettest::operator+;
    using nettest::quoted;
    const std::string batch_program = PELKO_BATCH;
    const std::string name = "net-play-2.plk";
    pelko_test::TempDir dir;
    dir.write(name, nettest::two_copies_saved_game({}));
    ASSERT_EQ(first_line(dir.read(name)).rfind("(game-module \"net-play\"", 0), 0u);
    // The copy's own game home is known to its shell only.
    std::string command = "cp " + quoted(dir.file(name)) + " " + quoted(name) + " && exec " + quoted(batch_program);
    for (const std::string &word : nettest::batch_words(4, "kim,mplayer@kim") + nettest::game_library()
                                       + std::vector<std::string>{"--port-file", "port", "-f"})
        command += " " + quoted(word);
    command += " \"$PELKO_HOME\"/" + quoted(name) + " -host 127.0.0.1:0 -h 1";
    pelko_test::Copy host("/bin/sh", {"-c", command});
    auto joiner = nettest::start_with_file(
        batch_program, dir.file(name), name,
        nettest::batch_words(4, "lee,mplayer@lee") + nettest::game_library()
            + std::vector<std::string>{"-join", "127.0.0.1:" + pelko_test::port_of(host, 20000)});
    ASSERT_TRUE(pelko_test::wait_for_copies({&host, joiner.get()}, 120000));
    for (pelko_test::Copy *copy : {&host, joiner.get()}) {
        const pelko_test::ChildRun run = copy->result();
        SCOPED_TRACE(run.err);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(first_line(copy->file("end.g")).rfind("(game-module \"net-play\"", 0), 0u)
            << first_line(copy->file("end.g"));
    }
    EXPECT_EQ(first_line(joiner->file("end.g")), first_line(host.file("end.g")));
    const std::vector<std::string> passes = pelko_test::lines_of(host.file("passes"));
    ASSERT_FALSE(passes.empty());
    // "serial turn ...": the game went on to its fourth turn.
    EXPECT_EQ(passes.back().substr(passes.back().find(' ') + 1, 2), "4 ") << passes.back();
    EXPECT_EQ(joiner->file("passes"), host.file("passes"));
}

}  // namespace
}  // namespace wiretest
