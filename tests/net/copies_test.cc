// Games of several copies of the headless program as processes on
// 127.0.0.1: the host listens on a port the kernel chooses and writes it to
// a file, the others join it; every copy logs each pass, and the logs must
// be the same.  Each test bounds its waits, and a copy that outlives them
// is killed.
#include <algorithm>
#include <atomic>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstdlib>
#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "net/packets.h"
#include "tests/net/program_copies.h"
#include "tests/support/clocks.h"
#include "tests/net/wire_peer.h"
#include "tests/support/copies.h"
#include "tests/support/text.h"

namespace nettest {
namespace {

using pelko_test::Copy;

const std::string batch_program = PELKO_BATCH;

std::vector<std::string> library()
{
    return {"-L", std::string(PELKO_TEST_DATA_DIR) + "/lib", "-L",
            std::string(PELKO_SOURCE_DIR) + "/tests/ai/lib"};
}

// A host waiting for joiners, playing the game ("net-play") until the turn.
std::unique_ptr<Copy> start_host(int joiners, int turns, const std::vector<std::string> &extra = {},
                                 const std::string &game = "net-play")
{
    return std::make_unique<Copy>(
        batch_program, std::vector<std::string>{"--turns", std::to_string(turns), "--port-file", "port",
                                                "--pass-log", "passes", "--player", "hal,mplayer@host"}
                           + extra + std::vector<std::string>{"-g", game, "-R", "5"} + library()
                           + std::vector<std::string>{"-host", "127.0.0.1:0", "-h",
                                                      std::to_string(joiners)});
}

std::string port_of(Copy &host) { return pelko_test::port_of(host, 10000); }

std::unique_ptr<Copy> start_joiner(const std::string &port, const std::string &name, int turns,
                                   const std::vector<std::string> &extra = {})
{
    return std::make_unique<Copy>(
        batch_program, std::vector<std::string>{"--turns", std::to_string(turns), "--pass-log", "passes",
                                                "--player", name + ",mplayer@" + name}
                           + extra + library()
                           + std::vector<std::string>{"-join", "127.0.0.1:" + port});
}

// The saved game without the machine players' own state, which each copy
// keeps only for the sides it plays.
std::vector<std::string> shared_part_of_save(const std::string &save)
{
    std::vector<std::string> out;
    for (const std::string &line : pelko_test::lines_of(save))
        if (line.find("(ai-data ") == std::string::npos)
            out.push_back(line);
    return out;
}

void expect_same_saves(const std::vector<Copy *> &copies)
{
    const std::vector<std::string> first = shared_part_of_save(copies[0]->file("end.g"));
    ASSERT_GT(first.size(), 20u);
    for (size_t i = 1; i < copies.size(); ++i) {
        const std::vector<std::string> other = shared_part_of_save(copies[i]->file("end.g"));
        for (size_t l = 0; l < std::max(first.size(), other.size()); ++l) {
            const std::string a = l < first.size() ? first[l] : "(end)";
            const std::string b = l < other.size() ? other[l] : "(end)";
            if (a != b) {
                ADD_FAILURE() << "copy " << i << " saved another game; first difference at line "
                              << l + 1 << ":\n  " << a << "\n  " << b;
                break;
            }
        }
    }
}

// Every copy ended with status 0 after the same passes as the first, out
// of sync nowhere.
void expect_same_passes(const std::vector<Copy *> &copies)
{
    const std::string first = copies[0]->file("passes");
    ASSERT_GT(pelko_test::lines_of(first).size(), 10u);
    for (size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE("copy " + std::to_string(i));
        const pelko_test::ChildRun run = copies[i]->result();
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(copies[i]->file("passes"), first);
        EXPECT_EQ(run.warnings.find("out of sync"), std::string::npos);
        for (const char *dump : {"Pelko-Master.Csums", "Pelko-Client.Csums", "Pelko.Csums"})
            EXPECT_FALSE(copies[i]->has_file(dump)) << dump;
    }
}

void expect_in_step(const std::vector<Copy *> &copies, int turns)
{
    std::vector<std::string> lines = pelko_test::lines_of(copies[0]->file("passes"));
    ASSERT_GT(lines.size(), 10u);
    // "serial turn checksum randstate": the last pass is at the last turn.
    EXPECT_EQ(lines.back().substr(lines.back().find(' ') + 1, std::to_string(turns).size() + 1),
              std::to_string(turns) + " ");
    expect_same_passes(copies);
}

TEST(Copies, TwoCopiesPlayAHundredTurnsInStep)
{
    auto host = start_host(1, 100, {"--save", "end.g"});
    auto joiner = start_joiner(port_of(*host), "ann", 100, {"--save", "end.g"});
    ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), joiner.get()}, 60000));
    expect_in_step({host.get(), joiner.get()}, 100);
    expect_same_saves({host.get(), joiner.get()});
    EXPECT_NE(host->result().out.find("Now waiting for 1 to join\nNow waiting for 0 to join\n"),
              std::string::npos);
    EXPECT_NE(joiner->result().out.find("Connected to game host\n"), std::string::npos);
}

// Two copies of the standard game, a machine player on each: the joiner's
// machine player orders its units from what its copy has seen, and some of
// those units die (starving at the turn's end, say) or go over to the
// host's side before the order reaches the master.  No such order is
// refused as a forged one would be, on either copy, and the copies stay
// in step to the end of the game (a side may win before the last turn).
TEST(Copies, LateOrdersOfAMachinePlayerAreNotRefused)
{
    const std::vector<std::string> words = {"--save", "end.g", "-L", std::string(PELKO_SOURCE_DIR) + "/lib"};
    auto host = start_host(1, 200, words + std::vector<std::string>{"-M", "30x20"}, "standard");
    auto joiner = start_joiner(port_of(*host), "ann", 200, words);
    ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), joiner.get()}, 300000));
    expect_same_passes({host.get(), joiner.get()});
    expect_same_saves({host.get(), joiner.get()});
    for (Copy *copy : {host.get(), joiner.get()}) {
        const pelko_test::ChildRun run = copy->result();
        EXPECT_EQ(run.err.find("Refused packet"), std::string::npos) << run.err;
        EXPECT_EQ(run.warnings.find("Refused packet"), std::string::npos) << run.warnings;
    }
}

TEST(Copies, ThreeCopiesPlayAHundredTurnsInStep)
{
    auto host = start_host(2, 100, {"--save", "end.g"});
    const std::string port = port_of(*host);
    auto first = start_joiner(port, "ann", 100, {"--save", "end.g"});
    auto second = start_joiner(port, "bob", 100, {"--save", "end.g"});
    ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), first.get(), second.get()}, 60000));
    expect_in_step({host.get(), first.get(), second.get()}, 100);
    expect_same_saves({host.get(), first.get(), second.get()});
}

// A joiner after the game has started is refused; one with nobody to join
// gives up after its attempts, with the system's reason for the last.
TEST(Copies, JoinsThatCannotBeServed)
{
    // A game long enough to be running still when the late joiner comes;
    // it is ended by the test.
    auto host = start_host(1, 100000);
    const std::string port = port_of(*host);
    auto joiner = start_joiner(port, "ann", 100000);
    // The host leaves the joining stage once the first has joined.
    for (int i = 0; i < 4000 && host->file("passes").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto late = start_joiner(port, "cy", 60);
    ASSERT_TRUE(pelko_test::wait_for_copies({late.get()}, 20000));
    EXPECT_EQ(late->status(), 1);
    EXPECT_NE(late->result().err.find("Cannot join ongoing game at \"127.0.0.1:" + port + "\""),
              std::string::npos)
        << late->result().err;
    // The host says on standard error which copy it refused, and why; the
    // copy in the game, which never heard of it, hears nothing of it.
    EXPECT_TRUE(nettest::wait_for_error(*host, "(cy): the game has already started.\n", 5000))
        << host->result().err;
    host->kill_now();
    joiner->kill_now();
    const std::regex refusal(
        R"(Warning: Refusing the connection from 127\.0\.0\.1:[0-9]+ \(cy\): the game has already started\.)");
    const std::vector<std::string> said = pelko_test::lines_of(host->result().err);
    EXPECT_EQ(std::count_if(said.begin(), said.end(),
                            [&](const std::string &line) { return std::regex_match(line, refusal); }),
              1)
        << host->result().err;
    EXPECT_EQ(joiner->result().err.find("cy"), std::string::npos) << joiner->result().err;

    // The host is gone now, and its port closed.
    auto lonely = start_joiner(port, "dee", 10, {"--connect-pause", "20"});
    ASSERT_TRUE(pelko_test::wait_for_copies({lonely.get()}, 20000));
    EXPECT_EQ(lonely->status(), 1);
    EXPECT_NE(lonely->result().err.find("Cannot connect to the game host at \"127.0.0.1:" + port
                                        + "\": Connection refused\n"),
              std::string::npos)
        << lonely->result().err;
    EXPECT_EQ(lonely->result().err.find("No response from host"), std::string::npos)
        << lonely->result().err;
}

// Every line of a dump is one of its forms, in its order of sections.
// The serial number is the pass's, or (on the master, whose next passes
// may have run before the report arrived) a later one.
void expect_dump_form(const std::string &dump, const std::string &title, int serial, int latest)
{
    const std::vector<std::string> lines = pelko_test::lines_of(dump);
    ASSERT_GT(lines.size(), 20u);
    EXPECT_EQ(lines[0], title);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "GAME  net-play");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4].rfind("TURN ", 0), 0u);
    const size_t run = lines[4].find("  RUN #");
    ASSERT_NE(run, std::string::npos) << lines[4];
    const int reported = std::atoi(lines[4].c_str() + run + 7);
    EXPECT_GE(reported, serial) << lines[4];
    EXPECT_LE(reported, latest) << lines[4];
    EXPECT_EQ(lines[6].rfind("RANDSTATE ", 0), 0u);
    static const char *const forms[] = {
        "SIDE ", "self_unit_id ", "controlled_by_id ", "ingame ", "everingame ", "status ",
        "willingtodraw ", "autofinish ", "finishedturn ", "advantage ", "UNIT #", "side ",
        "type ", "number ", "x ", "y ", "z ", "hp ", "transport ", "\tPLAN ", "\tasleep ",
        "\treserve ", "\tdelayed ", "\twaitingfortasks ", "\taicontrol ", "\t\tTASK ",
        "\t\targs ", "\t\texecnum ", "\t\tretrynum "};
    size_t sides = 0, units = 0;
    for (size_t i = 8; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        if (line.empty())
            continue;
        bool known = false;
        for (const char *form : forms)
            known = known || line.rfind(form, 0) == 0;
        EXPECT_TRUE(known) << "line " << i << ": " << line;
        sides += line.rfind("SIDE ", 0) == 0;
        units += line.rfind("UNIT #", 0) == 0;
    }
    EXPECT_EQ(sides, 4u);
    EXPECT_GE(units, 10u);
}

// A client whose state is changed behind the game's back is out of step
// from that pass on: it and the master each dump once, at that pass, and
// both play on.  The master plays to the end; the client, whose own game
// no longer follows the master's, may not have met its end when the master
// quits, and then stops as a client whose host quit does.
TEST(Copies, ACopyOutOfStepIsReportedAndDumpedOnce)
{
    auto host = start_host(1, 20);
    auto joiner = start_joiner(port_of(*host), "ann", 20, {"--desync-at", "30"});
    ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), joiner.get()}, 60000));
    EXPECT_EQ(host->status(), 0) << host->result().err;
    if (joiner->status() != 0) {
        EXPECT_EQ(joiner->status(), 1);
        EXPECT_NE(joiner->result().err.find("The game host has quit the game\n"), std::string::npos)
            << joiner->result().err;
        EXPECT_EQ(joiner->result().err.find("Lost connection"), std::string::npos)
            << joiner->result().err;
    }
    const std::string client_dump = joiner->file("Pelko-Client.Csums");
    const std::string master_dump = host->file("Pelko-Master.Csums");
    EXPECT_EQ(pelko_test::count_of(client_dump, "checksums at first sync error"), 1u);
    EXPECT_EQ(pelko_test::count_of(master_dump, "checksums at first sync error"), 1u);
    expect_dump_form(client_dump, "CLIENT (rid 2) checksums at first sync error:", 30, 30);
    // The master may have run a window of passes more before the report came.
    expect_dump_form(master_dump, "MASTER (rid 1) checksums at first sync error:", 30, 30 + ACK_WINDOW);
    // The logs agree up to that pass.
    const std::vector<std::string> ours = pelko_test::lines_of(host->file("passes"));
    const std::vector<std::string> theirs = pelko_test::lines_of(joiner->file("passes"));
    ASSERT_GT(ours.size(), 30u);
    ASSERT_GT(theirs.size(), 30u);
    for (size_t i = 0; i < ours.size() && ours[i].rfind("30 ", 0) != 0; ++i)
        EXPECT_EQ(ours[i], theirs[i]);
}

// A joined client that sends what it may not (another copy's side and
// unit, a designer's command, the master's kinds) is refused each time,
// and the game goes on in step.
TEST(Copies, ARefusedClientDoesNotSplitTheGame)
{
    auto host = start_host(1, 30);
    auto joiner = start_joiner(port_of(*host), "ann", 30, {"--hostile"});
    ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), joiner.get()}, 60000));
    expect_in_step({host.get(), joiner.get()}, 30);
    const std::string warnings = host->result().warnings;
    for (const char *refused : {"(S): \"S1 fin 0\"", "(C): \"Cdesigner-teleport ", "(X): \"X10 1 1 1\"",
                                "(Z): \"Z1 5\"", "(s): \"s\"", "(a): \"aOK\"", "(B): \"B\"",
                                "(r): \"r7\"", "(p): \"p9 x\"", "(W): \"Wcell 1 1 1 0 0\""})
        EXPECT_NE(warnings.find(std::string("Refused packet from #2 ") + refused), std::string::npos)
            << refused << "\n"
            << warnings.substr(0, 2000);
}

// A client that saves on its own between passes, in the middle of turns
// with dead units about and side lists out of their sorted order, leaves
// its game as the other copy has it: the copies stay in step.
TEST(Copies, SavesOfOneClientKeepTheCopiesInStep)
{
    auto host = start_host(1, 60);
    auto joiner = start_joiner(port_of(*host), "ann", 60, {"--save-every", "5"});
    ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), joiner.get()}, 60000));
    expect_in_step({host.get(), joiner.get()}, 60);
    EXPECT_NE(joiner->file("mid.g").find("(game-module \"net-play\""), std::string::npos);
    EXPECT_FALSE(host->has_file("mid.g"));
}

// A draw made on the host alone between the stages does not split the
// copies: each makes its world at the start from the random state the
// master sends before the players are assigned, and so draws the same
// first month.
TEST(Copies, ADrawOnTheHostBeforeTheStartLeavesTheWorldsEqual)
{
    auto host = start_host(1, 10, {"--save", "end.g", "--draws-before-launch", "3"}, "net-drawn");
    auto joiner = start_joiner(port_of(*host), "ann", 10, {"--save", "end.g"});
    ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), joiner.get()}, 60000));
    expect_in_step({host.get(), joiner.get()}, 10);
    expect_same_saves({host.get(), joiner.get()});
    EXPECT_NE(host->file("end.g").find("(set initial-date "), std::string::npos);
}

// Real time in a networked game is the master's: with the client's clock
// decades and half a second ahead, the side whose player has no machine player (its turns are
// finished a second into each turn) uses up its time and is removed, and
// the turns end, in the same passes on both copies.
TEST(Copies, TheRealTimeLimitsActAloneOnTheMastersClock)
{
    auto host = start_host(1, 5, {"--save", "end.g", "--finish-idle-after", "1"}, "net-timed");
    auto joiner = start_joiner(port_of(*host), "ann", 5,
                               {"--save", "end.g", "--player", "ann@ann", "--clock-offset-ms", "1000000000500"});
    ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), joiner.get()}, 60000));
    expect_in_step({host.get(), joiner.get()}, 5);
    expect_same_saves({host.get(), joiner.get()});
    // The side that used up its time left the game.
    EXPECT_NE(host->file("end.g").find("  (active false)\n  (ever-active true)\n"), std::string::npos)
        << host->file("end.g");
}

// When a client is killed, the master notices, tells the other client, and
// the killed copy's side is finished each turn: the two copies left reach
// the last turn in step.  While the client left is stopped, the master has
// nothing to do and uses next to no processor time.  The kill comes once
// both clients have joined (the host waits for joiners without end) and
// may land anywhere after that, in setup or in play.
TEST(Copies, TheGameGoesOnWithoutAKilledCopy)
{
    auto host = start_host(2, 100);
    const std::string port = port_of(*host);
    auto first = start_joiner(port, "ann", 100);
    auto second = start_joiner(port, "bob", 100);
    for (int i = 0; i < 4000 && host->result().out.find("Now waiting for 0 to join") == std::string::npos;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_NE(host->result().out.find("Now waiting for 0 to join"), std::string::npos)
        << host->result().out;
    // The kill comes once the second client has replayed passes, however
    // long that takes under load.
    for (int i = 0; i < 12000 && pelko_test::lines_of(second->file("passes")).size() < 100
                    && !second->wait(0);
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    second->kill_now();
    first->signal(SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double busy_before = host->processor_seconds();
    // Against a thread that spins meanwhile, which a busy host would keep
    // up with however loaded the machine is.
    const double spun = pelko_test::spinner_seconds_during(
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(2000)); });
    const double busy_after = host->processor_seconds();
    first->signal(SIGCONT);
    ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), first.get()}, 60000));
    expect_in_step({host.get(), first.get()}, 100);
    EXPECT_TRUE(second->killed());
    ASSERT_GE(busy_before, 0);
    EXPECT_LT(busy_after - busy_before, spun / 4) << "a spinning thread took " << spun << " s";
}

// The passes of the copy so far.
size_t passes_of(Copy &copy) { return pelko_test::lines_of(copy.file("passes")).size(); }

// Connections that come and go before they join use up no remote id: after
// 120 of them, two real joiners both join and the game starts with both.
TEST(Copies, ConnectionsThatNeverJoinLockNobodyOut)
{
    auto host = start_host(2, 5);
    const std::string port = port_of(*host);
    for (int i = 0; i < 120; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(std::stoi(port)));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        close(fd);
    }
    auto first = start_joiner(port, "ann", 5);
    auto second = start_joiner(port, "bob", 5);
    ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), first.get(), second.get()}, 60000));
    expect_in_step({host.get(), first.get(), second.get()}, 5);
    const std::string out = host->result().out;
    EXPECT_EQ(out.rfind("Now waiting for 2 to join\n", 0), 0u) << out;
    EXPECT_NE(out.find("Now waiting for 0 to join\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Now waiting for -"), std::string::npos) << out;
}

// A client that reads slowly fills the master's window: the master waits
// for it, and the three copies end together and in step.
TEST(Copies, AClientThatReadsSlowlyHoldsTheMasterBackWithoutSplittingTheGame)
{
    auto host = start_host(2, 20, {"--save", "end.g"});
    const std::string port = port_of(*host);
    auto first = start_joiner(port, "ann", 20, {"--save", "end.g", "--slow-reads", "3"});
    auto second = start_joiner(port, "bob", 20, {"--save", "end.g"});
    ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), first.get(), second.get()}, 90000));
    expect_in_step({host.get(), first.get(), second.get()}, 20);
    expect_same_saves({host.get(), first.get(), second.get()});
}

// A client that stops answering is named on the master while the master
// waits for it, then dropped with the reason; the master plays on and
// tells the console.  The stopped client, woken, learns it lost its host,
// which dropped it, why, and that the game goes on without it, and says so
// to its last line: not that the host left, nor that the game cannot go
// on.
TEST(Copies, ASilentClientIsNamedThenDropped)
{
    auto host = start_host(1, 100000, {"--peer-timeout", "7000"});
    const std::string port = port_of(*host);
    auto joiner = start_joiner(port, "ann", 100000);
    for (int i = 0; i < 12000 && passes_of(*joiner) < 20 && !joiner->wait(0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(passes_of(*joiner), 20u) << joiner->result().err;
    joiner->signal(SIGSTOP);
    const std::string waiting = "Waiting for #2 (ann)...";
    const std::string dropped = "Timed out waiting for ack from #2 (ann)";
    const std::string lost = "Lost connection to #2 (ann)";
    // The drop is said in two lines, written one after the other.
    for (int i = 0; i < 4000
                    && (host->result().err.find(dropped) == std::string::npos
                        || host->result().err.find(lost) == std::string::npos);
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::string err = host->result().err;
    EXPECT_NE(err.find(waiting), std::string::npos) << err.substr(0, 3000);
    EXPECT_NE(err.find(dropped), std::string::npos) << err.substr(0, 3000);
    EXPECT_LT(err.find(waiting), err.find(dropped));
    EXPECT_NE(err.find(lost), std::string::npos) << err.substr(0, 3000);
    // The master plays on alone.
    const size_t after_drop = passes_of(*host);
    for (int i = 0; i < 4000 && passes_of(*host) < after_drop + 50; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(passes_of(*host), after_drop + 50);
    EXPECT_FALSE(host->wait(0));
    joiner->signal(SIGCONT);
    ASSERT_TRUE(pelko_test::wait_for_copies({joiner.get()}, 20000));
    const pelko_test::ChildRun run = joiner->result();
    EXPECT_EQ(run.status, 1);
    const std::string why = "it dropped this copy (no acknowledgement in time), and the game goes on without "
                            "this copy";
    EXPECT_NE(run.err.find("Lost connection to the game host #1 (hal): " + why + "\n"), std::string::npos)
        << run.err;
    const std::vector<std::string> lines = pelko_test::lines_of(run.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Lost connection to the game host: " + why) << run.err;
    EXPECT_NE(run.out.find("The game host dropped this copy (no acknowledgement in time), and the game goes on "
                           "without it.\n"),
              std::string::npos)
        << run.out;
    for (const std::string &text : {run.out, run.err})
        for (const char *untrue : {"has left", "cannot go on"})
            EXPECT_EQ(text.find(untrue), std::string::npos) << untrue << "\n" << text;
    host->kill_now();
}

// Where a stream of frames and acknowledgements stands: between items, or
// in a frame (its first letter known once read).
struct frame_stream {
    enum { between, text, sum1, sum2 } at = between;
    char kind = '\0';

    // Takes one byte: true when it was an acknowledgement; whole is set
    // when it ended a frame.
    bool take(char c, bool &whole)
    {
        whole = false;
        switch (at) {
        case between:
            if (c == '$') {
                at = text;
                kind = '\0';
            }
            return c == '+';
        case text:
            if (c == '^')
                at = sum1;
            else if (kind == '\0')
                kind = c;
            return false;
        case sum1:
            at = sum2;
            return false;
        case sum2:
            at = between;
            whole = true;
            return false;
        }
        return false;
    }
};

// A relay between one joiner and its host, run by a thread: it passes
// every byte on both ways, except that once the host has sent the joiner
// its third pass ("X"), it slips the joiner's own join in between two of
// the joiner's frames, as if the joiner had sent it again, and keeps from
// the joiner the one acknowledgement the host gives that frame, so that
// each end counts the frames and acknowledgements it sent and received.
// It ends when either end closes.
class SecondJoinRelay {
  public:
    SecondJoinRelay(const std::string &host_port, const std::string &join)
    {
        listener_ = wiretest::listen_on_loopback(&port);
        thread_ = std::thread([this, host_port, join] { relay(std::stoi(host_port), join); });
    }
    SecondJoinRelay(const SecondJoinRelay &) = delete;
    SecondJoinRelay &operator=(const SecondJoinRelay &) = delete;
    ~SecondJoinRelay()
    {
        stopping_ = true;
        if (thread_.joinable())
            thread_.join();
        close(listener_);
    }

    int port = 0;
    std::atomic<bool> injected{false};

  private:
    static bool send_all(int fd, const std::string &bytes)
    {
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    void relay(int host_port, const std::string &join)
    {
        pollfd waiting{listener_, POLLIN, 0};
        if (poll(&waiting, 1, 30000) <= 0)
            return;
        wiretest::Peer joiner(accept(listener_, nullptr, nullptr));
        wiretest::Peer host = wiretest::Peer::connect_to(host_port);
        frame_stream from_joiner, from_host;
        int passes = 0;
        bool ack_kept = false;
        while (!stopping_) {
            if (passes >= 3 && !injected && from_joiner.at == frame_stream::between) {
                if (!send_all(host.fd(), wiretest::frame(join)))
                    return;
                injected = true;
            }
            pollfd fds[2] = {{joiner.fd(), POLLIN, 0}, {host.fd(), POLLIN, 0}};
            if (poll(fds, 2, 20) <= 0)
                continue;
            for (int side = 0; side < 2; ++side) {
                if (fds[side].revents == 0)
                    continue;
                char bytes[4096];
                const ssize_t n = recv(fds[side].fd, bytes, sizeof bytes, 0);
                if (n <= 0)
                    return;
                std::string out;
                for (ssize_t i = 0; i < n; ++i) {
                    bool whole = false;
                    if (side == 0) {
                        from_joiner.take(bytes[i], whole);
                    } else if (from_host.take(bytes[i], whole) && injected && !ack_kept) {
                        ack_kept = true;
                        continue;
                    } else if (whole && from_host.kind == 'X') {
                        ++passes;
                    }
                    out += bytes[i];
                }
                // An end that closed while the other still spoke ends the
                // relay as its reading would.
                if (!send_all((side == 0 ? host : joiner).fd(), out))
                    return;
            }
        }
    }

    int listener_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// A joined copy that sends its join again while the game is played is
// refused, and the master says so; the copy keeps its place and plays on
// to the end with the others, in step, and no copy hears of anyone lost
// or gone.
TEST(Copies, ACopyThatJoinsAgainIsRefusedAndPlaysOn)
{
    auto host = start_host(2, 5);
    const std::string port = port_of(*host);
    SecondJoinRelay relay(port, "jann,mplayer@ann");
    auto ann = start_joiner(std::to_string(relay.port), "ann", 5);
    // Let in first, the copy through the relay is #2.
    ASSERT_TRUE(wait_for_output(*ann, "Waiting for the host to start the game", 20000)) << ann->result().err;
    auto bob = start_joiner(port, "bob", 5);
    ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), ann.get(), bob.get()}, 60000));
    EXPECT_TRUE(relay.injected);
    expect_in_step({host.get(), ann.get(), bob.get()}, 5);
    const std::string warnings = host->result().warnings;
    EXPECT_NE(warnings.find("Refused packet from #2 (j): \"jann,mplayer@ann\""), std::string::npos)
        << warnings.substr(0, 2000);
    // Only the host's quit at the end is told, as at the end of any game.
    for (Copy *copy : {host.get(), ann.get(), bob.get()}) {
        const pelko_test::ChildRun run = copy->result();
        for (const std::string &text : {run.out, run.err, run.warnings})
            for (const char *told : {"Lost connection", "Closing connection", "(ann) has", "(bob) has"})
                EXPECT_EQ(text.find(told), std::string::npos) << told << "\n" << text.substr(0, 3000);
    }
}

// A client asking to pause everyone as a designer, in a game not started
// to allow designers, is refused: the game goes on in step to its end.
TEST(Copies, AClientCannotPauseAGameNotStartedForDesigners)
{
    auto host = start_host(1, 10);
    auto joiner = start_joiner(port_of(*host), "ann", 10, {"--ask-to-design"});
    ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), joiner.get()}, 60000));
    expect_in_step({host.get(), joiner.get()}, 10);
    EXPECT_NE(host->result().warnings.find("Refused packet from #2 (S): \"S2 designer 1\""),
              std::string::npos)
        << host->result().warnings.substr(0, 2000);
    EXPECT_EQ(host->result().err.find("paused the game"), std::string::npos);
}

// Lines in which a copy names another as silent, or drops it.
void expect_nobody_named_or_dropped(Copy &copy)
{
    const std::string err = copy.result().err;
    for (const char *line : {"Waiting for #", "Timed out", "Lost connection", "Closing connection"})
        EXPECT_EQ(err.find(line), std::string::npos) << line << "\n" << err.substr(0, 3000);
}

// A host stopped for longer than it waits for a silent peer (shortened to
// 2 s here) while a joiner plays does not take its own pause for the
// joiner's silence when it is continued: both copies play on to the end
// in step, and neither names nor drops the other.  The host stops itself
// right after a pass, with frames to the joiner not yet acknowledged, and
// the test continues it once the stop has lasted 3 s.
TEST(Copies, AHostStoppedLongerThanItsDropWaitDropsNobody)
{
    auto host = start_host(1, 100, {"--peer-timeout", "2000", "--stop-after-pass", "50"});
    auto joiner = start_joiner(port_of(*host), "ann", 100);
    // The host logs the pass, then stops.
    for (int i = 0; i < 12000 && passes_of(*host) < 50 && !host->wait(0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(passes_of(*host), 50u) << host->result().err;
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    EXPECT_EQ(passes_of(*host), 50u);
    host->signal(SIGCONT);
    ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), joiner.get()}, 120000));
    expect_in_step({host.get(), joiner.get()}, 100);
    EXPECT_GT(passes_of(*host), 50u);
    expect_nobody_named_or_dropped(*host);
    expect_nobody_named_or_dropped(*joiner);
}

// A joiner whose host does not let it in says at once that it is
// connected, and ends with status 1, its last line naming what the host
// did, a host that acknowledges only after 8 s among them.  How long the
// join lasts is not measured here, where a loaded machine may stretch it:
// Hosting.AJoinerWhoseHostAnswersNothingUsefulGivesUpWithTheReason bounds
// it on the test clock, the late acknowledgement included.  The hosts are
// played by the test, one for each joiner, all at once.
TEST(Copies, AJoinerThatItsHostDoesNotLetInEndsWithTheReason)
{
    struct a_case {
        const char *what;
        std::string answer;
        const char *reason;
        int answer_after_ms = 0;
    };
    const a_case cases[] = {
        {"silent after accepting", "", "the host sent no answer"},
        {"acknowledges, then a truncated frame", "+$r", "the host sent a broken frame"},
        {"acknowledges, then r1", "+" + wiretest::frame("r1"),
         "the host gave this copy the remote id 1, which is the host's own"},
        {"acknowledges, then garbage", "+GET / HTTP/1.0\r\n\r\n", "the host sent bytes that are not frames"},
        {"acknowledges after 8 s, then nothing", "+",
         "the host acknowledged the join but gave this copy no remote id", 8000},
    };
    std::vector<std::unique_ptr<wiretest::FakeHost>> hosts;
    std::vector<std::unique_ptr<Copy>> joiners;
    std::vector<Copy *> all;
    for (const a_case &c : cases) {
        hosts.push_back(std::make_unique<wiretest::FakeHost>(c.answer, 60000, false, c.answer_after_ms));
        joiners.push_back(start_joiner(std::to_string(hosts.back()->port), "ann", 5));
        all.push_back(joiners.back().get());
    }
    ASSERT_TRUE(pelko_test::wait_for_copies(all, 60000));
    for (size_t i = 0; i < joiners.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const pelko_test::ChildRun run = joiners[i]->result();
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.out, "Connected to game host\n");
        const std::vector<std::string> lines = pelko_test::lines_of(run.err);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "Cannot join the game at \"127.0.0.1:" + std::to_string(hosts[i]->port)
                                    + "\": " + cases[i].reason)
            << run.err;
        EXPECT_EQ(run.err.find("No response from host"), std::string::npos) << run.err;
    }
}

// A joiner that cannot load the host's game says so and ends at once.
TEST(Copies, AJoinerThatCannotLoadTheHostsGameEndsAtOnce)
{
    auto host = start_host(1, 5);
    const std::string port = port_of(*host);
    auto joiner = std::make_unique<Copy>(
        batch_program, std::vector<std::string>{"--turns", "5", "--player", "ann,mplayer@ann", "-join",
                                                "127.0.0.1:" + port});
    ASSERT_TRUE(pelko_test::wait_for_copies({joiner.get()}, 20000));
    EXPECT_EQ(joiner->status(), 1);
    EXPECT_NE(joiner->result().err.find("Cannot load the host's game \"net-play\""), std::string::npos)
        << joiner->result().err;
    host->kill_now();
}

}  // namespace
}  // namespace nettest
