// Networked play as friends play it, with processes on 127.0.0.1: a side
// for every copy that joins and a refusal, naming the limit, for the copy
// beyond the game's sides, told on every copy; who left told by player and
// side, and a copy lost before the start by what became of the side it
// would have played, and a joiner that refuses a packet of the host's
// set-up it cannot start without, which ends at once saying why, as a
// copy lost before the start; a joiner whose host leaves saved and ended, or only
// told, once the game is over; a joiner its host dropped told why, and
// one whose host ended with an error told the error; and addresses that
// cannot be used.
// The game program runs on SDL's dummy video driver, where it prints its
// notices on standard output ("To N: ...").  Every wait follows the
// copies' output or their end, within a bound; a copy still running then
// is killed by its process id.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/socket.h"
#include "tests/net/program_copies.h"
#include "tests/net/wire_peer.h"
#include "tests/support/copies.h"
#include "tests/support/ports.h"
#include "tests/support/text.h"

namespace {

using nettest::operator+;
using nettest::wait_for_output;
using pelko_test::Copy;

const std::string batch_program = PELKO_BATCH;
const std::string game_program = PELKO_GAME;

std::vector<std::string> library() { return nettest::game_library(); }

using Leaving = nettest::OnTheDummyDriver;

// A headless host playing to the turn, waiting for the joiners.
std::unique_ptr<Copy> start_host(const std::string &game, int joiners, int turns,
                                 const std::vector<std::string> &extra = {})
{
    return std::make_unique<Copy>(
        batch_program, std::vector<std::string>{"--turns", std::to_string(turns), "--port-file", "port",
                                                "--save", "end.g", "--player", "hal,mplayer@host"}
                           + extra + library()
                           + std::vector<std::string>{"-g", game, "-host", "127.0.0.1:0", "-h",
                                                      std::to_string(joiners)});
}

std::string port_of(Copy &host) { return pelko_test::port_of(host, 20000); }

std::unique_ptr<Copy> start_joiner(const std::string &port, const std::string &name, int turns)
{
    return std::make_unique<Copy>(
        batch_program, std::vector<std::string>{"--turns", std::to_string(turns), "--save", "end.g",
                                                "--player", name + ",mplayer@" + name}
                           + library() + std::vector<std::string>{"-join", "127.0.0.1:" + port});
}

// The game program joining, with no player of its own given.
std::unique_ptr<Copy> start_window_joiner(const std::string &port)
{
    return std::make_unique<Copy>(game_program,
                                  library() + std::vector<std::string>{"-join", "127.0.0.1:" + port});
}

// With "-h 2" three copies play a game whose sides are made up: each
// copy's player has a side of its own on every copy, and no copy warns of
// a player too many.
TEST_F(Leaving, EveryCopyOfThreePlaysASideOfItsOwn)
{
    auto host = start_host("standard", 2, 2, {"-M", "30x20"});
    const std::string port = port_of(*host);
    auto ann = start_joiner(port, "ann", 2);
    auto bob = start_joiner(port, "bob", 2);
    ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), ann.get(), bob.get()}, 120000));
    for (Copy *copy : {host.get(), ann.get(), bob.get()}) {
        const pelko_test::ChildRun run = copy->result();
        SCOPED_TRACE(run.err);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.warnings.find("not given a side"), std::string::npos) << run.warnings;
        EXPECT_EQ(run.warnings.find("too many players"), std::string::npos) << run.warnings;
        const std::vector<std::string> save = pelko_test::lines_of(copy->file("end.g"));
        ASSERT_FALSE(save.empty());
        // Players 1 to 3 are the copies' (0 the independents'), each named
        // by its side.
        for (int player = 1; player <= 3; ++player)
            EXPECT_NE(std::find(save.begin(), save.end(), "  (player " + std::to_string(player) + ")"),
                      save.end())
                << "no side of player " << player;
        for (const char *name : {"(name \"hal\")", "(name \"ann\")", "(name \"bob\")"})
            EXPECT_NE(std::find(save.begin(), save.end(), std::string(" ") + name), save.end()) << name;
    }
}

// A game of three sides at most, a host waiting for three joiners: the
// fourth copy is refused before the game starts, with the limit told on
// the host, on that copy, and on the two other joiners, which say that the
// host refused it (not that it left), and the three others play it.
TEST_F(Leaving, ACopyBeyondTheGamesSidesIsRefusedNamingTheLimit)
{
    auto host = start_host("net-three", 3, 2);
    const std::string port = port_of(*host);
    std::vector<std::unique_ptr<Copy>> joiners;
    for (const char *name : {"ann", "bob", "cy"}) {
        joiners.push_back(start_joiner(port, name, 2));
        // Joined in this order, so that the last is the one refused: each
        // is let in before the next starts.
        ASSERT_TRUE(wait_for_output(*joiners.back(), "Waiting for the host to start the game", 20000))
            << joiners.back()->result().err;
    }
    std::vector<Copy *> all = {host.get()};
    for (auto &joiner : joiners)
        all.push_back(joiner.get());
    ASSERT_TRUE(pelko_test::wait_for_copies(all, 120000));
    const std::string limit = "the game has at most 3 sides, one for each copy";
    EXPECT_EQ(host->status(), 0) << host->result().err;
    EXPECT_NE(host->result().err.find("Refusing #4 (cy): " + limit), std::string::npos)
        << host->result().err;
    Copy &refused = *joiners.back();
    EXPECT_EQ(refused.status(), 1);
    EXPECT_NE(refused.result().err.find("Cannot join the game at \"127.0.0.1:" + port + "\": " + limit),
              std::string::npos)
        << refused.result().err;
    for (Copy *copy : {joiners[0].get(), joiners[1].get()}) {
        const std::string err = copy->result().err;
        const std::string told = "The game host refused #4 (cy): " + limit + "; the game starts without it\n";
        EXPECT_EQ(pelko_test::count_of(err, told), 1u) << err;
        EXPECT_EQ(err.find("#4 (cy) has left"), std::string::npos) << err;
    }
    // The three others play the game's three sides, without the refused
    // copy's player.
    for (Copy *copy : {host.get(), joiners[0].get(), joiners[1].get()}) {
        SCOPED_TRACE(copy->result().err);
        EXPECT_EQ(copy->status(), 0);
        EXPECT_EQ(copy->result().warnings.find("not given a side"), std::string::npos);
        const std::vector<std::string> save = pelko_test::lines_of(copy->file("end.g"));
        for (int player = 1; player <= 3; ++player)
            EXPECT_NE(std::find(save.begin(), save.end(), "  (player " + std::to_string(player) + ")"),
                      save.end())
                << "no side of player " << player;
        EXPECT_EQ(std::find(save.begin(), save.end(), " (name \"cy\")"), save.end());
    }
}

// A host, a joiner that leaves at turn 2 and the game program joined as
// the third copy: the game program is told who left and what became of
// its side; when the host then quits at turn 4, the game program says so,
// saves the game in its home as a checkpoint would and ends with status 0.
TEST_F(Leaving, AJoinerLeavingIsToldAndAHostQuittingLeavesTheJoinerSaved)
{
    auto host = start_host("net-play", 2, 4);
    const std::string port = port_of(*host);
    auto ann = start_joiner(port, "ann", 2);
    ASSERT_TRUE(wait_for_output(*ann, "Waiting for the host to start the game", 20000)) << ann->result().err;
    auto window = start_window_joiner(port);
    ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), ann.get(), window.get()}, 120000));
    EXPECT_EQ(host->status(), 0) << host->result().err;
    EXPECT_EQ(ann->status(), 0) << ann->result().err;
    const pelko_test::ChildRun run = window->result();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("To 3: #2 (ann) has left the game; the Blues (side 2) stays in the game with "
                           "nobody to play it, and its turns end by themselves\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("To 3: The game host #1 (hal) has quit the game: the game cannot go on "
                           "without it\n"),
              std::string::npos)
        << run.out;
    const std::string saved = window->dir.file("check4.plk");
    EXPECT_NE(run.out.find("The game is saved as \"" + saved + "\""), std::string::npos) << run.out;
    // The saved game is the host's last one, from where play stopped.
    ASSERT_TRUE(window->has_file("check4.plk"));
    EXPECT_NE(window->file("check4.plk").find("\n(set turn 4)\n"), std::string::npos);
}

// A host that quits at its last turn, with the game program joined: the
// game program is told that the host quit, and then quits too; the host,
// which left first, says nothing of the copies that leave after it.  (The
// host saves nothing, so that it reads the game program's quit while it
// still waits for its own to be acknowledged.)
TEST_F(Leaving, AHostThatQuitsIsSaidToHaveQuitAndSaysNothingOfThoseLeavingAfterIt)
{
    auto host = std::make_unique<Copy>(
        batch_program,
        std::vector<std::string>{"--turns", "2", "--port-file", "port", "--player", "hal,mplayer@host"}
            + library() + std::vector<std::string>{"-g", "net-play", "-host", "127.0.0.1:0", "-h", "1"});
    const std::string port = port_of(*host);
    auto window = start_window_joiner(port);
    ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), window.get()}, 120000));
    EXPECT_EQ(host->status(), 0) << host->result().err;
    const pelko_test::ChildRun run = window->result();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("To 2: The game host #1 (hal) has quit the game: the game cannot go on "
                           "without it\n"),
              std::string::npos)
        << run.out;
    const std::string err = host->result().err;
    for (const char *departure :
         {"has quit the game", "has left the game", "Lost connection to", "in the game with nobody"})
        EXPECT_EQ(err.find(departure), std::string::npos) << departure << "\n" << err;
}

// A headless joiner asked for more turns than its host plays: the host
// quits at its last turn, and the joiner says that it quit, to the last
// line, and never that its connection was lost; it saves the game and ends
// with status 1, since it could not play the turns it was asked for.
TEST_F(Leaving, AHeadlessJoinerWhoseHostQuitsSaysSoToTheLastLine)
{
    auto host = start_host("net-play", 1, 2);
    auto ann = start_joiner(port_of(*host), "ann", 6);
    ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), ann.get()}, 120000));
    EXPECT_EQ(host->status(), 0) << host->result().err;
    const pelko_test::ChildRun run = ann->result();
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("The game host #1 (hal) has quit the game: the game cannot go on without it\n"),
              std::string::npos)
        << run.err;
    const std::string last = "\nThe game host has quit the game\n";
    ASSERT_GE(run.err.size(), last.size()) << run.err;
    EXPECT_EQ(run.err.substr(run.err.size() - last.size()), last) << run.err;
    EXPECT_EQ(run.err.find("Lost connection"), std::string::npos) << run.err;
    EXPECT_TRUE(ann->has_file("check2.plk")) << run.out;
}

// A joiner whose player is named with terminal control sequences gives up
// its side and quits while the others play on: the host and the other
// joiner name it in printable characters, say that it left after giving
// up, and not that its side stays in the game.
TEST_F(Leaving, AJoinerThatGivesUpAndQuitsIsSaidToHaveGivenUpInPrintableCharacters)
{
    auto host = start_host("net-play", 2, 4);
    const std::string port = port_of(*host);
    auto ann = std::make_unique<Copy>(
        batch_program, std::vector<std::string>{"--turns", "2", "--give-up", "--player",
                                                "\x1b[31mann\x07,mplayer@ann"}
                           + library() + std::vector<std::string>{"-join", "127.0.0.1:" + port});
    ASSERT_TRUE(wait_for_output(*ann, "Waiting for the host to start the game", 20000)) << ann->result().err;
    auto bob = start_joiner(port, "bob", 4);
    ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), ann.get(), bob.get()}, 120000));
    for (Copy *copy : {host.get(), ann.get(), bob.get()})
        EXPECT_EQ(copy->status(), 0) << copy->result().err;
    const std::string left = "#2 (?[31mann?) has left the game after giving up the Blues (side 2)\n";
    const std::string quit = "#2 (?[31mann?) has quit the game after giving up the Blues (side 2)\n";
    EXPECT_NE(host->result().err.find(quit), std::string::npos) << host->result().err;
    EXPECT_NE(bob->result().err.find(left), std::string::npos) << bob->result().err;
    for (Copy *copy : {host.get(), bob.get()}) {
        const pelko_test::ChildRun run = copy->result();
        EXPECT_EQ(run.err.find("in the game with nobody"), std::string::npos) << run.err;
        for (const std::string &text : {run.out, run.err, run.warnings})
            EXPECT_EQ(text.find_first_of("\x1b\x07"), std::string::npos) << text;
    }
}

// The saved games a copy left in its home to resume the game from.
std::vector<std::string> checkpoints_of(const Copy &copy)
{
    std::vector<std::string> found;
    for (const auto &entry : std::filesystem::directory_iterator(copy.dir.path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("check", 0) == 0 && entry.path().extension() == ".plk")
            found.push_back(name);
    }
    return found;
}

// A game played to its end (net-short is over at the end of its third
// turn) by a headless host and a joiner of either program: once the host
// has left, the joiner says only that, and nothing of a game that cannot
// go on; it saves no game to resume and ends with status 0.
TEST_F(Leaving, AJoinerWhoseGameIsOverSaysOnlyThatTheHostLeft)
{
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "the game program" : "the headless program");
        auto host = std::make_unique<Copy>(
            batch_program,
            std::vector<std::string>{"--port-file", "port", "--player", "hal,mplayer@host"} + library()
                + std::vector<std::string>{"-g", "net-short", "-host", "127.0.0.1:0", "-h", "1"});
        const std::string port = port_of(*host);
        const std::vector<std::string> ann =
            std::vector<std::string>{"--turns", "10", "--pass-log", "passes", "--player", "ann,mplayer@ann"}
            + library() + std::vector<std::string>{"-join", "127.0.0.1:" + port};
        auto joiner = window ? start_window_joiner(port) : std::make_unique<Copy>(batch_program, ann);
        ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), joiner.get()}, 120000));
        EXPECT_EQ(host->status(), 0) << host->result().err;
        const pelko_test::ChildRun run = joiner->result();
        SCOPED_TRACE(run.out + run.err);
        EXPECT_EQ(run.status, 0);
        // The game was over here before the host left.
        if (window) {
            const std::string end = "To 2: This is the end of the last turn in the game!\n";
            EXPECT_NE(run.out.find(end), std::string::npos);
        } else {
            const std::vector<std::string> passes = pelko_test::lines_of(joiner->file("passes"));
            ASSERT_FALSE(passes.empty());
            EXPECT_EQ(passes.back().substr(passes.back().find(' ') + 1, 2), "3 ");
        }
        const std::string left = "The game host #1 (hal) has left the game\n";
        EXPECT_NE((window ? run.out : run.err).find(window ? "To 2: " + left : left), std::string::npos);
        EXPECT_NE(run.out.find("The game is over, and the game host has left.\n"), std::string::npos);
        for (const std::string &text : {run.out, run.err})
            for (const char *lost : {"cannot go on", "has quit the game", "Lost connection", "saved as"})
                EXPECT_EQ(text.find(lost), std::string::npos) << lost;
        EXPECT_EQ(checkpoints_of(*joiner), std::vector<std::string>{});
    }
}

// A host whose game file is empty, or whose module holds no game, opens
// its port and waits as for any game; once a copy has joined, it reads
// the game and ends with the error, which it tells the joiner before it
// closes.  The joiner says the host's error and ends with status 1.  The
// headless host and the game program alike.
TEST_F(Leaving, AHostThatEndsWithAnErrorTellsItsJoinerTheError)
{
    const std::string error = "The file \"empty.plk\" holds no game: not one form could be read from it";
    for (const std::string &program : {batch_program, game_program}) {
        SCOPED_TRACE(program);
        const bool window = program == game_program;
        // The game program hosts at an address of its own: port 0 tells
        // nobody which port it took.
        const std::string address = window ? pelko_test::closed_loopback_port() : "127.0.0.1:0";
        ASSERT_FALSE(address.empty());
        const std::vector<std::string> port_file =
            window ? std::vector<std::string>{} : std::vector<std::string>{"--port-file", "port"};
        std::string words = ": > empty.plk && exec " + nettest::quoted(program);
        for (const std::string &word :
             port_file + library() + std::vector<std::string>{"-f", "empty.plk", "-host", address, "-h", "1"})
            words += " " + nettest::quoted(word);
        Copy host("/bin/sh", {"-c", words});
        std::string joined = address;
        if (window) {
            ASSERT_TRUE(wait_for_output(host, "Now waiting for 1 to join", 20000)) << host.result().err;
        } else {
            joined = "127.0.0.1:" + port_of(host);
        }
        Copy ann(batch_program, std::vector<std::string>{"--turns", "2", "--player", "ann,mplayer@ann"} + library()
                                    + std::vector<std::string>{"-join", joined});
        ASSERT_TRUE(pelko_test::wait_for_copies({&host, &ann}, 60000));
        EXPECT_EQ(host.status(), 1);
        EXPECT_NE(host.result().err.find("Error: " + error + "."), std::string::npos) << host.result().err;
        const pelko_test::ChildRun run = ann.result();
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("The game host ended with an error: " + error + "\n"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("Lost connection"), std::string::npos) << run.err;
    }
}

// "-h 2", and one of the two joiners cannot load the host's game (its
// library lacks the module): the host and the other joiner say that it
// left before the game started and what became of the side it would have
// played, which is what the game they save holds: a game whose sides are
// made for the copies is made without it (standard), and in one whose
// sides are there anyway (net-play), a machine player takes the side, or
// nobody where the host was given -noai.
TEST_F(Leaving, ACopyLostBeforeTheStartIsSaidAsTheGameIsMade)
{
    struct Case {
        const char *what;
        std::vector<std::string> game;
        std::string becomes;
        int sides;
        bool machine;
    } cases[] = {
        {"a game whose sides are made for the copies", {"-g", "standard", "-M", "30x20"},
         ", and is made without the side it would have played", 2, false},
        {"a game of three sides", {"-g", "net-play"}, ", and a side that no copy plays goes to a machine player", 3,
         true},
        // The host's -noai holds on every copy.
        {"a game of three sides with -noai on the host", {"-g", "net-play", "-noai"},
         ", and a side that no copy plays stays in the game with nobody to play it, and its turns end by "
         "themselves",
         3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto host = start_host(c.game[1], 2, 1, std::vector<std::string>(c.game.begin() + 2, c.game.end()));
        const std::string port = port_of(*host);
        // Its library holds none of the games given here.
        Copy ann(batch_program, std::vector<std::string>{"--turns", "1", "--player", "ann,mplayer@ann", "-L", "-",
                                                         "-L", std::string(PELKO_SOURCE_DIR) + "/tests/ai/lib",
                                                         "-join", "127.0.0.1:" + port});
        ASSERT_TRUE(wait_for_output(ann, "Waiting for the host to start the game", 20000)) << ann.result().err;
        auto bob = start_joiner(port, "bob", 1);
        ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), &ann, bob.get()}, 120000));
        EXPECT_EQ(ann.status(), 1) << ann.result().err;
        const std::string left = " before the game started; the game starts without it" + c.becomes + "\n";
        EXPECT_EQ(pelko_test::count_of(host->result().err, "Lost connection to #2 (ann)" + left), 1u)
            << host->result().err;
        EXPECT_EQ(pelko_test::count_of(bob->result().err, "#2 (ann) has left the game" + left), 1u)
            << bob->result().err;
        for (Copy *copy : {host.get(), bob.get()}) {
            EXPECT_EQ(copy->status(), 0) << copy->result().err;
            const std::string save = copy->file("end.g");
            const std::vector<std::string> lines = pelko_test::lines_of(save);
            // A side's record begins with "(side N" alone on its line; a
            // player with a machine player and neither a name nor a
            // display is no copy's.
            int sides = 0, machines = 0;
            for (size_t i = 0; i < lines.size(); ++i) {
                const std::string &line = lines[i];
                sides += line.rfind("(side ", 0) == 0 && line.find_first_not_of("0123456789", 6) == std::string::npos;
                machines += line.rfind("(player ", 0) == 0 && i + 1 < lines.size()
                            && lines[i + 1] == " (ai-type-name \"mplayer\"))";
            }
            EXPECT_EQ(sides, c.sides) << save;
            EXPECT_EQ(machines, c.machine ? 1 : 0) << save;
            EXPECT_EQ(save.find("\"ann\""), std::string::npos);
        }
    }
}

// A go-between on 127.0.0.1 for one joiner and its host: it passes on
// every byte, but each packet of the host reaches the joiner as the
// rewrite makes it; once either end closes, it closes the other.  Its
// thread waits at most 30 seconds for the joiner, and ends with the
// connections or when the go-between goes.
class Rewriter {
  public:
    Rewriter(int host_port, std::function<std::string(const std::string &)> rewrite)
        : rewrite_(std::move(rewrite))
    {
        listener_ = wiretest::listen_on_loopback(&port);
        thread_ = std::thread([this, host_port] { serve(host_port); });
    }
    Rewriter(const Rewriter &) = delete;
    Rewriter &operator=(const Rewriter &) = delete;
    ~Rewriter()
    {
        stopping_ = true;
        thread_.join();
        close(listener_);
    }
    int port = 0;

  private:
    // The host's bytes as the joiner gets them: whole frames rewritten,
    // acknowledgements as they are; a partial frame waits in pending.
    std::string rewritten(std::string &pending)
    {
        std::string out;
        while (!pending.empty()) {
            if (pending[0] != '$') {
                out += pending[0];
                pending.erase(0, 1);
                continue;
            }
            const size_t end = pending.find('^');
            if (end == std::string::npos || pending.size() < end + 3)
                break;
            std::string text;
            for (size_t i = 1; i < end; ++i) {
                if (pending[i] == '!' && i + 1 < end) {
                    const char code = pending[++i];
                    text += code == '%' ? '$' : code == '&' ? '^' : '!';
                } else {
                    text += pending[i];
                }
            }
            out += wiretest::frame(rewrite_(text));
            pending.erase(0, end + 3);
        }
        return out;
    }
    void serve(int host_port)
    {
        pollfd waiting{listener_, POLLIN, 0};
        for (int waited = 0; poll(&waiting, 1, 20) <= 0; waited += 20)
            if (stopping_ || waited >= 30000)
                return;
        wiretest::Peer joiner(accept(listener_, nullptr, nullptr));
        wiretest::Peer host = wiretest::Peer::connect_to(host_port);
        std::string pending;
        while (!stopping_) {
            pollfd ends[2] = {{joiner.fd(), POLLIN, 0}, {host.fd(), POLLIN, 0}};
            if (poll(ends, 2, 20) <= 0)
                continue;
            char buf[4096];
            if (ends[0].revents != 0) {
                const ssize_t n = ::recv(joiner.fd(), buf, sizeof buf, 0);
                if (n <= 0)
                    return;
                host.write(std::string(buf, static_cast<size_t>(n)));
            }
            if (ends[1].revents != 0) {
                const ssize_t n = ::recv(host.fd(), buf, sizeof buf, 0);
                if (n <= 0)
                    return;
                pending.append(buf, static_cast<size_t>(n));
                const std::string out = rewritten(pending);
                if (!out.empty())
                    ::send(joiner.fd(), out.data(), out.size(), MSG_NOSIGNAL);
            }
        }
    }

    std::function<std::string(const std::string &)> rewrite_;
    int listener_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// The packet with its start replaced, when it has that start.
std::function<std::string(const std::string &)> replacing(const std::string &start, const std::string &by)
{
    return [start, by](const std::string &text) {
        return text.rfind(start, 0) == 0 ? by + text.substr(start.size()) : text;
    };
}

// A joiner that refuses a packet of the host's set-up that the game cannot
// start without (its game's file name, not a plain one; the copies), as a
// go-between makes it: it ends at once with status 1, naming the name or
// the packet it refused; the host, and the other copy that had joined,
// name it as a copy lost before the start (a host still waiting for its
// joiners waits for another in its place, and the copies that join then
// never hear of it), and the others play on without it.
TEST_F(Leaving, AJoinerThatRefusesTheHostsSetUpEndsAndIsSaidLost)
{
    struct Case {
        const char *what;
        std::function<std::string(const std::string &)> rewrite;
        std::string ann_says;
        std::string host_says;
        // The copies that join once ann is in, or, when none is, once the
        // host lost it; and what they say of ann (nothing, when empty).
        std::vector<std::string> others;
        bool after_ann_is_in;
        std::string others_say;
    } cases[] = {
        {"a file name that begins with a dot", replacing("g net-play", "f .net-play.g"),
         "Error: Cannot load the host's game \".net-play.g\": a copy takes from the host only a plain file name, "
         "without a directory and not beginning with a dot.",
         "Lost connection to #2 (ann) before the game started; the game starts without it, and a side that no "
         "copy plays goes to a machine player\n",
         {"bob"}, true,
         "#2 (ann) has left the game before the game started; the game starts without it, and a side that no "
         "copy plays goes to a machine player\n"},
        {"a copy with no remote id", replacing("p2 ", "p0 "),
         "Error: Cannot play the host's game: this copy refused the host's packet \"p0 ann,mplayer@ann\" (the "
         "copies), and the game cannot start without it.",
         "Lost connection to #2 (ann) before the game started; the host waits for another copy to join in its "
         "place\n",
         {"bob", "cy"}, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto host = start_host("net-play", 2, 1);
        const std::string port = port_of(*host);
        Rewriter between(std::stoi(port), c.rewrite);
        Copy ann(batch_program, std::vector<std::string>{"--turns", "1", "--player", "ann,mplayer@ann"} + library()
                                    + std::vector<std::string>{"-join", "127.0.0.1:" + std::to_string(between.port)});
        ASSERT_TRUE(c.after_ann_is_in ? wait_for_output(ann, "Waiting for the host to start the game", 20000)
                                      : nettest::wait_for_error(*host, "Lost connection to #2", 20000))
            << ann.result().err << host->result().err;
        std::vector<std::unique_ptr<Copy>> others;
        std::vector<Copy *> all = {host.get(), &ann};
        for (const std::string &name : c.others) {
            others.push_back(start_joiner(port, name, 1));
            all.push_back(others.back().get());
        }
        ASSERT_TRUE(pelko_test::wait_for_copies(all, 120000));
        const pelko_test::ChildRun run = ann.result();
        EXPECT_EQ(run.status, 1) << run.err;
        const std::vector<std::string> lines = pelko_test::lines_of(run.err);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.ann_says) << run.err;
        EXPECT_EQ(pelko_test::count_of(host->result().err, c.host_says), 1u) << host->result().err;
        for (const auto &other : others) {
            const std::string err = other->result().err;
            if (c.others_say.empty())
                EXPECT_EQ(err.find("(ann)"), std::string::npos) << err;
            else
                EXPECT_EQ(pelko_test::count_of(err, c.others_say), 1u) << err;
        }
        for (Copy *copy : all) {
            if (copy == &ann)
                continue;
            EXPECT_EQ(copy->status(), 0) << copy->result().err;
            EXPECT_FALSE(copy->file("end.g").empty());
        }
    }
}

// A port nobody listens on now, chosen by the system.
int free_port()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<struct sockaddr *>(&addr), sizeof addr) == 0
        && getsockname(fd, reinterpret_cast<struct sockaddr *>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    if (fd >= 0)
        close(fd);
    return port;
}

// A joiner dropped by a host that plays on (the window program, stopped
// for longer than the host waits for a silent copy, then continued): the
// host sends it the reason before it closes, and the joiner, once it reads
// again, says that it lost the connection to the host, which dropped it,
// why, and that the game goes on without it, never that the host left or
// that the game cannot go on; it saves the game and ends with status 0,
// as for any host it lost.
TEST_F(Leaving, AWindowJoinerItsHostDroppedSaysWhyAndThatTheGameGoesOn)
{
    auto host = start_host("net-play", 1, 100000, {"--peer-timeout", "7000"});
    auto window = start_window_joiner(port_of(*host));
    // Once the window program shows its instructions, the game is under
    // way on it.
    ASSERT_TRUE(wait_for_output(*window, "(no instructions supplied)", 60000)) << window->result().out;
    window->signal(SIGSTOP);
    EXPECT_TRUE(nettest::wait_for_error(*host, "Lost connection to #2", 60000)) << host->result().err;
    window->signal(SIGCONT);
    ASSERT_TRUE(pelko_test::wait_for_copies({window.get()}, 60000));
    host->kill_now();
    const pelko_test::ChildRun run = window->result();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("To 2: Lost connection to the game host #1 (hal): it dropped this copy (no "
                           "acknowledgement in time), and the game goes on without this copy\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("The game host dropped this copy (no acknowledgement in time), and the game goes on "
                           "without it.\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("The game is saved as \""), std::string::npos) << run.out;
    for (const std::string &text : {run.out, run.err})
        for (const char *untrue : {"has left", "has quit", "cannot go on"})
            EXPECT_EQ(text.find(untrue), std::string::npos) << untrue << "\n" << text;
}

// A join to a port on which nobody listens: both programs end with status
// 1 and the system's reason, after the connects they try (with short
// pauses between them, as a test may ask of either program).
TEST_F(Leaving, AJoinToAPortNobodyListensOnEndsWithTheSystemsReason)
{
    const int port = free_port();
    ASSERT_GT(port, 0);
    const std::string spec = "127.0.0.1:" + std::to_string(port);
    for (const std::string &program : {batch_program, game_program}) {
        SCOPED_TRACE(program);
        Copy copy(program, library() + std::vector<std::string>{"--connect-pause", "20", "-join", spec});
        ASSERT_TRUE(pelko_test::wait_for_copies({&copy}, 60000));
        const pelko_test::ChildRun run = copy.result();
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("Cannot connect to the game host at \"" + spec + "\": Connection refused\n"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find("No response from host"), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("Connected to game host"), std::string::npos) << run.out;
    }
}

// A join to a host that never answers (a listener whose full queue drops
// every further connect) ends, in both programs, once its connects have
// lasted their 10 s, and a join to a name that has no address ends with
// the resolver's reason: each with status 1 and the reason on the line
// that ends the join.  The four copies run side by side, so the wait is
// paid once.
TEST_F(Leaving, AJoinThatReachesNoHostEndsWithTheReason)
{
    wiretest::SilentListener silent;
    const std::string unknown = "nosuchhost.invalid";
    const std::string unresolved = pelko_test::resolver_failure(unknown, "1234");
    struct a_case {
        std::string program;
        std::string spec;
        std::string reason;
        bool waits;
    };
    std::vector<a_case> cases;
    for (const std::string &program : {batch_program, game_program}) {
        cases.push_back({program, silent.spec(), "Connection timed out", true});
        // A resolver that makes up an address for every name has no
        // reason to give.
        if (!unresolved.empty())
            cases.push_back({program, unknown + ":1234", unresolved, false});
    }
    using steady = std::chrono::steady_clock;
    const steady::time_point started = steady::now();
    std::vector<std::unique_ptr<Copy>> copies;
    for (const a_case &c : cases)
        copies.push_back(
            std::make_unique<Copy>(c.program, library() + std::vector<std::string>{"-join", c.spec}));
    // When each copy ended, within a generous bound for all.
    std::vector<steady::duration> took(copies.size(), steady::duration::max());
    for (bool running = true; running && steady::now() - started < std::chrono::seconds(60);) {
        running = false;
        for (size_t i = 0; i < copies.size(); ++i) {
            if (took[i] == steady::duration::max() && copies[i]->wait(0))
                took[i] = steady::now() - started;
            running = running || took[i] == steady::duration::max();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (size_t i = 0; i < copies.size(); ++i) {
        const a_case &c = cases[i];
        SCOPED_TRACE(c.program + " joining " + c.spec);
        copies[i]->kill_now();
        ASSERT_NE(took[i], steady::duration::max()) << "still running after 60 s";
        const pelko_test::ChildRun run = copies[i]->result();
        EXPECT_EQ(run.status, 1);
        const std::vector<std::string> lines = pelko_test::lines_of(run.err);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "Cannot connect to the game host at \"" + c.spec + "\": " + c.reason)
            << run.err;
        EXPECT_EQ(run.out.find("Connected to game host"), std::string::npos) << run.out;
        if (c.waits) {
            EXPECT_GE(took[i], std::chrono::milliseconds(CONNECT_PHASE_MS));
        }
    }
}

// The game program hosting: a joiner whose connection ends is named on
// the host by its number, player and side, with what becomes of the side.
TEST_F(Leaving, TheHostNamesAJoinerItLost)
{
    const int port = free_port();
    ASSERT_GT(port, 0);
    Copy host(game_program, library() + std::vector<std::string>{"-g", "net-play", "-host",
                                                                 "127.0.0.1:" + std::to_string(port),
                                                                 "-h", "1"});
    ASSERT_TRUE(wait_for_output(host, "Now waiting for 1 to join", 20000)) << host.result().err;
    auto ann = start_joiner(std::to_string(port), "ann", 1000);
    // The host has launched the game once it printed the instructions.
    ASSERT_TRUE(wait_for_output(host, "(no instructions supplied)", 60000)) << host.result().err;
    ann->kill_now();
    EXPECT_TRUE(wait_for_output(host,
                                "To 1: Lost connection to #2 (ann); the Blues (side 2) stays in the game "
                                "with nobody to play it, and its turns end by themselves\n",
                                20000))
        << host.result().out;
    host.kill_now();
}

// A networked game resumed from a file that lies only in the host's
// working directory: every copy looks such a file up in its game home and
// library alone, so that all of them read the same one.  The host says
// which file it looked for and where, and ends with status 1 before it
// opens its port: no copy can join a game that is not there.
TEST_F(Leaving, AResumedFileOutsideTheHomeIsNamedWithThePlacesLookedIn)
{
    const std::string game = std::string(PELKO_SOURCE_DIR) + "/tests/net/lib/net-play.g";
    std::string words;
    for (const std::string &word : library())
        words += " '" + word + "'";
    Copy host("/bin/sh", {"-c", "mkdir home && cp '" + game + "' mygame.g && PELKO_HOME=\"$PWD/home\" exec '"
                                    + batch_program + "'" + words
                                    + " --port-file port -f mygame.g -host 127.0.0.1:0 -h 1"});
    ASSERT_TRUE(pelko_test::wait_for_copies({&host}, 60000));
    const pelko_test::ChildRun run = host.result();
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_FALSE(host.has_file("port"));
    EXPECT_EQ(run.out.find("Now waiting"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("Can't find the file \"mygame.g\"; looked in the home directory \""), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("/home\", the library \""), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("the current directory"), std::string::npos) << run.err;
}

// Addresses that cannot be used, for hosting and for joining, by both
// programs: status 1 and the form the program takes.
TEST_F(Leaving, AnAddressThatCannotBeUsedEndsWithStatusOneAndTheForm)
{
    struct Case {
        const char *what;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"a game name in place of the address", {"-host", "standard@127.0.0.1", "-h", "1"},
         "Cannot host a game at \"standard@127.0.0.1\": give the address as HOST:PORT"},
        {"joining a game by its name", {"-join", "standard@127.0.0.1"},
         "Cannot join a game at \"standard@127.0.0.1\": give the address as HOST:PORT"},
        {"a port out of range", {"-host", "127.0.0.1:70000"},
         "Cannot host a game at \"127.0.0.1:70000\": give the address as HOST:PORT"},
        {"a port that is no number", {"-join", "127.0.0.1:x1"},
         "Cannot join a game at \"127.0.0.1:x1\": give the address as HOST:PORT"},
    };
    for (const std::string &program : {batch_program, game_program})
        for (const Case &c : cases) {
            SCOPED_TRACE(program + ": " + c.what);
            Copy copy(program, library() + c.args);
            ASSERT_TRUE(pelko_test::wait_for_copies({&copy}, 60000));
            EXPECT_EQ(copy.status(), 1);
            EXPECT_NE(copy.result().err.find(c.message), std::string::npos) << copy.result().err;
        }
}

// A port that another program listens on: the address has the form, so
// both programs say that the port cannot be opened and why, not how to
// write an address.
TEST_F(Leaving, APortThatIsTakenIsSaidToBeTakenNotMisspelt)
{
    const int taken = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(taken, 0);
    struct sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(bind(taken, reinterpret_cast<struct sockaddr *>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(taken, 1), 0);
    ASSERT_EQ(getsockname(taken, reinterpret_cast<struct sockaddr *>(&addr), &len), 0);
    const std::string spec = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    for (const std::string &program : {batch_program, game_program}) {
        SCOPED_TRACE(program);
        Copy copy(program, library() + std::vector<std::string>{"-host", spec, "-h", "1"});
        ASSERT_TRUE(pelko_test::wait_for_copies({&copy}, 60000));
        const pelko_test::ChildRun run = copy.result();
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("Cannot host a game at \"" + spec
                               + "\": the port cannot be opened: Address already in use\n"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find("HOST:PORT"), std::string::npos) << run.err;
    }
    close(taken);
}

}  // namespace
