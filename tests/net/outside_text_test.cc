// Text from other copies never reaches a console as it came: copies of the
// programs as processes on 127.0.0.1 are sent packets whose texts hold
// terminal control bytes (ESC, BEL, CR), each in a packet that a warning
// quotes or in a message between players, and no byte below 32 other than
// newline and tab, nor 127, shows on their standard output, their standard
// error or in their warnings log.  The warnings are given all the same,
// with "?" where the bytes were; a master relays a message between
// players in printable characters.  The other end of each connection is
// played by the test, speaking frames.  Every wait follows what the copies
// say or send, within a generous bound; a copy still running then is
// killed by its process id.  A module's own texts (its name, its title,
// what its print forms print) reach no console raw either, in both
// programs, whether the module is played alone or by a joiner whose host
// plays it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "setup/init.h"
#include "tests/net/program_copies.h"
#include "tests/net/wire_peer.h"
#include "tests/support/copies.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"

namespace {

using nettest::operator+;
using nettest::wait_for_output;
using pelko_test::Copy;
using wiretest::AckingPeer;
using wiretest::Peer;

const std::string batch_program = PELKO_BATCH;
const std::string game_program = PELKO_GAME;

// ESC, BEL and CR, as another copy might send them.
const std::string controls = "\x1b[31m\x07\r";
// The same as a console shows them.
const std::string shown_controls = "?[31m??";

std::vector<std::string> library() { return nettest::game_library(); }

// A game of two sides whose module name, title, blurb, instructions, a
// print form, a form the reader warns of, and side and unit names hold
// control bytes, in a library directory of its own as "hostile.g".
class HostileModule {
  public:
    HostileModule() { lib_.write("hostile.g", text()); }
    const std::string &dir() const { return lib_.path(); }
    // The game library, then this module's.
    std::vector<std::string> libraries() const { return library() + std::vector<std::string>{"-L", dir()}; }

    // What a console shows of them.
    static constexpr const char *printed = "\"pr?[2Jint?\"\n";
    static constexpr const char *variants_line = "Game variant options for \"ho?]0;x?stile\":";
    static constexpr const char *useless_form = ":29: A useless form: (bogus \"x?[5my\")";

  private:
    static std::string text()
    {
        return "(game-module \"ho\x1b]0;x\x07stile\"\n"
               "  (title \"Ho\x1b[31mstile\") (blurb \"Clears \x1b[2J the screen.\")\n"
               "  (instructions (\"Win\r\x1b]0;x\x07 now.\")))\n"
               "(print \"pr\x1b[2Jint\x07\")\n"
               "(terrain-type plains (char \"+\"))\n"
               "(unit-type infantry (char \"i\") (hp-max 3) (acp-per-turn 2) (cp 4) (vision-range 2)\n"
               "  (point-value 0))\n"
               "(unit-type town (char \"o\") (hp-max 10) (acp-per-turn 1) (cp 1) (vision-range 2)\n"
               "  (speed 0) (acp-to-move 0) (capacity 8) (point-value 5) (hp-recovery 100))\n"
               "(table unit-size-as-occupant 99 (infantry town 1))\n"
               "(table acp-to-create (town infantry 1))\n"
               "(table acp-to-build (town infantry 1))\n"
               "(table acp-to-attack (infantry u* 1) (town u* 0))\n"
               "(table hit-chance (infantry (infantry town) (60 40)) (town infantry 30))\n"
               "(table damage (infantry u* 1) (town infantry 1))\n"
               "(table hp-min (u* town 1))\n"
               "(table acp-to-capture (infantry town 1))\n"
               "(table capture-chance (infantry town 40))\n"
               "(area 20 10 (terrain (by-name \"a\" plains) \"20a\" \"20a\" \"20a\" \"20a\" \"20a\" \"20a\"\n"
               "  \"20a\" \"20a\" \"20a\" \"20a\"))\n"
               "(side 1 (name \"Re\x1b[7mds\") (adjective \"r\x07" "ed\"))\n"
               "(side 2 (name \"Bl\x1b]2;x\x07ues\") (adjective \"blue\"))\n"
               "(town 6 4 1 (n \"Ca\x1b[1mmp\"))\n"
               "(infantry 5 4 1 (n \"Ri\x07" "fle\"))\n"
               "(infantry 7 4 1)\n"
               "(town 14 4 2)\n"
               "(infantry 13 4 2)\n"
               "(infantry 15 4 2)\n"
               "(bogus \"x\x1b[5my\")\n";
    }

    pelko_test::TempDir lib_;
};

using OutsideText = nettest::OnTheDummyDriver;

// The packets in the bytes of a connection, decoded; acknowledgements and
// a frame not yet whole are passed over.
std::vector<std::string> frames_in(const std::string &bytes)
{
    std::vector<std::string> packets;
    size_t at = bytes.find('$');
    while (at != std::string::npos) {
        const size_t end = bytes.find('^', at);
        if (end == std::string::npos || end + 3 > bytes.size())
            break;
        std::string text;
        for (size_t i = at + 1; i < end; ++i) {
            if (bytes[i] == '!' && i + 1 < end) {
                const char code = bytes[++i];
                text += code == '%' ? '$' : code == '&' ? '^' : '!';
            } else {
                text += bytes[i];
            }
        }
        packets.push_back(text);
        at = bytes.find('$', end + 3);
    }
    return packets;
}

// Waits at most ms for the peer to have received a packet starting with
// prefix; the first such packet, or "" when none came.
std::string wait_for_packet(AckingPeer &peer, const std::string &prefix, int ms)
{
    for (int waited = 0;; waited += 10) {
        for (const std::string &packet : frames_in(peer.received()))
            if (packet.rfind(prefix, 0) == 0)
                return packet;
        if (waited >= ms)
            return "";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Every stream the copy writes for a person: none holds a control byte.
void expect_no_control_bytes(const pelko_test::ChildRun &run)
{
    EXPECT_EQ(pelko_test::first_control_byte(run.out), "") << run.out;
    EXPECT_EQ(pelko_test::first_control_byte(run.err), "") << run.err;
    EXPECT_EQ(pelko_test::first_control_byte(run.warnings), "") << run.warnings;
}

// A listening socket on 127.0.0.1 at a port the kernel chooses, closed
// when this goes.
class Listener {
  public:
    Listener() { fd_ = wiretest::listen_on_loopback(&port_); }
    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;
    ~Listener() { close(fd_); }

    int port() const { return port_; }
    // The connection of the joiner that came within ms, or one that is
    // not open (fd -1) when none came, or the joiner ended first.
    Peer accept_within(Copy &joiner, int ms)
    {
        for (int waited = 0; waited < ms && !joiner.wait(0); waited += 20) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 20) > 0)
                return Peer(accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC));
        }
        return Peer();
    }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// A port nobody listens on now, chosen by the system.
int free_port()
{
    Listener probe;
    return probe.port();
}

// The host's packets that take a joiner through the setup stages into the
// game "net-play", as a host sends them; spec is the joiner's own.
std::vector<std::string> setup_packets(const std::string &spec)
{
    return {"r2", "p1 hal,mplayer@host", "p2 " + spec, "s", "g net-play", "R5", "vOK",
            "a0 update ,/@+0", "a1 update ?,/@+0", "aSTART", "R5", "aOK"};
}

// A packet whose text a joiner's warning quotes, and the warning as the
// console shows it.
struct quoted_case {
    std::string packet;
    std::string warning;
};

std::vector<quoted_case> quoted_cases()
{
    const std::string c = controls, s = shown_controls;
    return {
        {"Cfoo" + c + " 1 2", "Unknown C packet \"Cfoo" + s + " 1 2\", ignoring"},
        {"S1 foo" + c + " 1", "Unknown S packet \"S1 foo" + s + " 1\", ignoring"},
        {"U1 1 foo" + c + " 1", "Unknown U packet \"U1 1 foo" + s + " 1\", ignoring"},
        {"Wfoo" + c + " 1 2 3", "Unknown W packet \"Wfoo" + s + " 1 2 3\", ignoring"},
        {"Pfoo" + c, "Unknown P packet \"Pfoo" + s + "\", ignoring"},
        {"wnotes" + c + ".txt", "Save name \"notes" + s + ".txt\" in packet is not a saved game's name, ignoring"},
        {"w../up" + c + ".g", "File name \"../up" + s + ".g\" in packet is not a plain file name, ignoring"},
        {"V9.9" + c, std::string("Pelko versions \"9.9") + s + "\" and \"" + version_string()
                         + "\" should not link up"},
        {"X0 1 5 1000" + c, "Malformed run packet \"X0 1 5 1000" + s + "\", refusing it"},
        {"X0 1 5 1000", ""},
        {"X0 2 5 999", "Run packet \"X0 2 5 999\" moves the clock from 1000, refusing it"},
    };
}

// A module whose texts hold control bytes, played alone and asked for
// help by both programs (the game program on SDL's dummy driver): the
// game program prints the module's print form, and both print the help's
// line naming the module, and the reader's warning quoting a form, all
// with "?" for each control byte; no stream holds one.  A copy playing
// alone is ended once it has shown the instructions, or by its last turn.
TEST_F(OutsideText, AModulesOwnTextsReachNoConsoleRaw)
{
    const HostileModule module;
    struct module_case {
        const char *what;
        std::string program;
        std::vector<std::string> args;
        std::vector<std::string> shown;  // on standard output
        bool ends;                       // by itself, with status 0
    };
    const std::string instructions = "\nWin??]0;x? now.\n";
    const module_case cases[] = {
        {"the game program's help", game_program, {"-f", "hostile.g", "--help"},
         {HostileModule::printed, HostileModule::variants_line}, true},
        {"the headless program's help", batch_program, {"-f", "hostile.g", "--help"},
         {HostileModule::variants_line}, true},
        {"the game program playing", game_program, {"-f", "hostile.g"},
         {HostileModule::printed, instructions}, false},
        {"the headless program playing", batch_program, {"--turns", "1", "-f", "hostile.g"}, {}, true},
    };
    for (const module_case &c : cases) {
        SCOPED_TRACE(c.what);
        Copy copy(c.program, module.libraries() + c.args);
        if (c.ends) {
            ASSERT_TRUE(pelko_test::wait_for_copies({&copy}, 60000));
            EXPECT_EQ(copy.status(), 0) << copy.result().err;
        } else {
            EXPECT_TRUE(wait_for_output(copy, instructions, 60000)) << copy.result().out << copy.result().err;
            copy.kill_now();
        }
        const pelko_test::ChildRun run = copy.result();
        for (const std::string &text : c.shown)
            EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
        EXPECT_NE(run.warnings.find(HostileModule::useless_form), std::string::npos) << run.warnings;
        expect_no_control_bytes(run);
    }
}

// The 8-bit controls and bytes that are no UTF-8 reach no console either:
// a module whose name holds a CSI written as UTF-8 (C2 9B), whose title
// holds a lone CSI byte and whose print form prints a next-line control
// (C2 85), asked for its help by both programs; and a picture given as the
// game to play, whose header's first byte (0x89) a warning quotes.  Each
// shows as "?", while an accented letter in the blurb stays whole.
TEST_F(OutsideText, EightBitControlsAndStrayBytesReachNoConsoleRaw)
{
    pelko_test::TempDir dir;
    dir.write("eightbit.g", "(game-module \"ev\xc2\x9bil\" (title \"Ti\x9btle\") (blurb \"Caf\xc3\xa9 \xc2\x85ok\"))\n"
                            "(print \"n\xc2\x85l\")\n"
                            "(terrain-type plains (char \"+\"))\n"
                            "(unit-type infantry (char \"i\"))\n");
    // A PNG file's signature and the start of its first chunk.
    static const char png[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\xff\xfe";
    dir.write("picture.png", std::string(png, sizeof png - 1));
    const std::vector<std::string> libraries = library() + std::vector<std::string>{"-L", dir.path()};
    const std::string variants_line = "Game variant options for \"ev?il\":";
    struct help_case {
        const char *what;
        std::string program;
        std::vector<std::string> shown;  // on standard output
    };
    const help_case helps[] = {
        {"the game program's help", game_program,
         {"\"n?l\"\n", "Ti?tle (ev?il)\n", "Caf\xc3\xa9 ?ok\n", variants_line}},
        {"the headless program's help", batch_program, {"Ti?tle (ev?il)\n", "Caf\xc3\xa9 ?ok\n", variants_line}},
    };
    for (const help_case &c : helps) {
        SCOPED_TRACE(c.what);
        Copy copy(c.program, libraries + std::vector<std::string>{"-f", "eightbit.g", "--help"});
        ASSERT_TRUE(pelko_test::wait_for_copies({&copy}, 60000));
        const pelko_test::ChildRun run = copy.result();
        EXPECT_EQ(run.status, 0) << run.err;
        for (const std::string &text : c.shown)
            EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
        expect_no_control_bytes(run);
    }
    // The game program given the picture: it warns of what it read, then
    // plays on or ends; it is stopped once the warning is in the log.
    Copy picture(game_program, libraries + std::vector<std::string>{"-f", dir.file("picture.png")});
    const std::string useless = "A useless form: ?PNG";
    for (int waited = 0; waited < 60000 && picture.result().warnings.find(useless) == std::string::npos
                         && !picture.wait(0);
         waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    picture.kill_now();
    const pelko_test::ChildRun run = picture.result();
    EXPECT_NE(run.warnings.find(useless), std::string::npos) << run.warnings << run.err;
    expect_no_control_bytes(run);
    for (const std::string *stream : {&run.out, &run.err, &run.warnings})
        for (unsigned char c : *stream)
            ASSERT_LT(c, 0x80) << *stream;
}

// A real joiner let in by a host the test plays, which then sends it
// packets holding control bytes, each in a text that a warning quotes, and
// quits: the joiner gives every warning, with "?" for each control byte,
// and no stream of its own holds one.  Both programs log their warnings;
// the headless program says them on standard error too, and the game
// program prints its notices on standard output.
TEST_F(OutsideText, AJoinerShowsNoControlByteOfWhatItsHostSends)
{
    struct joiner_case {
        const char *what;
        std::string program;
        std::vector<std::string> args;
        bool warns_on_stderr;
    };
    const joiner_case joiners[] = {
        {"the headless program", batch_program,
         {"--turns", "100000", "--player", "ann" + controls + ",mplayer@ann"}, true},
        {"the game program", game_program, {}, false},
    };
    for (const joiner_case &j : joiners) {
        SCOPED_TRACE(j.what);
        Listener host;
        Copy joiner(j.program, j.args + library()
                                   + std::vector<std::string>{"-join", "127.0.0.1:" + std::to_string(host.port())});
        Peer accepted = host.accept_within(joiner, 30000);
        ASSERT_GE(accepted.fd(), 0) << joiner.result().err;
        AckingPeer peer(std::move(accepted));
        const std::string join = wait_for_packet(peer, "j", 30000);
        ASSERT_FALSE(join.empty()) << joiner.result().err;
        for (const std::string &packet : setup_packets(join.substr(1)))
            peer.send_packet(packet);
        for (const quoted_case &c : quoted_cases())
            peer.send_packet(c.packet);
        peer.send_packet("Q1");
        ASSERT_TRUE(pelko_test::wait_for_copies({&joiner}, 60000));
        const pelko_test::ChildRun run = joiner.result();
        // The game was played here: the host's quit ends it.
        EXPECT_NE((run.out + run.err).find("The game host #1 (hal) has quit the game"), std::string::npos)
            << run.out << run.err;
        for (const quoted_case &c : quoted_cases()) {
            if (c.warning.empty())
                continue;
            if (j.warns_on_stderr) {
                EXPECT_NE(run.err.find(c.warning), std::string::npos) << c.warning << "\n" << run.err;
            }
            EXPECT_NE(run.warnings.find(c.warning), std::string::npos) << c.warning << "\n" << run.warnings;
        }
        expect_no_control_bytes(run);
    }
}

// A headless host plays the module whose texts hold control bytes, and
// the game program (on SDL's dummy driver) joins it: the joiner reads the
// host's module, prints its print form and warns of its useless form, all
// with "?" for each control byte, and no stream of either copy holds one.
// The host's quit after its last turn ends the game.
TEST_F(OutsideText, AWindowJoinerShowsNoControlByteOfItsHostsModule)
{
    const HostileModule module;
    Copy host(batch_program,
              std::vector<std::string>{"--turns", "2", "--port-file", "port", "--player", "hal,mplayer@host"}
                  + module.libraries()
                  + std::vector<std::string>{"-f", "hostile.g", "-host", "127.0.0.1:0", "-h", "1"});
    const std::string port = pelko_test::port_of(host, 30000);
    ASSERT_FALSE(port.empty());
    Copy joiner(game_program, module.libraries() + std::vector<std::string>{"-join", "127.0.0.1:" + port});
    ASSERT_TRUE(pelko_test::wait_for_copies({&host, &joiner}, 120000));
    EXPECT_EQ(host.status(), 0) << host.result().err;
    const pelko_test::ChildRun run = joiner.result();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(HostileModule::printed), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("has quit the game"), std::string::npos) << run.out;
    EXPECT_NE(run.warnings.find(HostileModule::useless_form), std::string::npos) << run.warnings;
    expect_no_control_bytes(run);
    expect_no_control_bytes(host.result());
}

// A real host with two joiners played by the test: the first sends a
// message between players holding control bytes to every side.  The
// master relays it to both joiners in printable characters, and shows it
// so: no stream of the host holds a control byte.  The game program shows
// the message to its player on standard output.
TEST_F(OutsideText, AMessageBetweenPlayersIsRelayedInPrintableCharacters)
{
    struct host_case {
        const char *what;
        std::string program;
        std::vector<std::string> args;
        std::string shown;  // the message as the host's player reads it
    };
    const int game_port = free_port();
    ASSERT_GT(game_port, 0);
    const host_case hosts[] = {
        {"the headless program", batch_program,
         {"--turns", "100000", "--port-file", "port", "--player", "hal,mplayer@host", "-g", "net-play",
          "-host", "127.0.0.1:0", "-h", "2"},
         ""},
        {"the game program", game_program,
         {"-g", "net-play", "-host", "127.0.0.1:" + std::to_string(game_port), "-h", "2"},
         "To 1: From Blues: \"?[31mhi? there?\"\n"},
    };
    const std::string message = "M2 -1 \x1b[31mhi\x07 there\r";
    const std::string relayed = "M2 -1 ?[31mhi? there?";
    for (const host_case &h : hosts) {
        SCOPED_TRACE(h.what);
        Copy host(h.program, library() + h.args);
        ASSERT_TRUE(wait_for_output(host, "Now waiting for 2 to join", 30000)) << host.result().err;
        const std::string port =
            h.program == batch_program ? pelko_test::port_of(host, 30000) : std::to_string(game_port);
        std::vector<std::unique_ptr<AckingPeer>> joiners;
        for (const char *spec : {"jbob@bob", "jcy@cy"}) {
            joiners.push_back(std::make_unique<AckingPeer>(Peer::connect_to(std::stoi(port))));
            joiners.back()->send_packet(spec);
        }
        // The game is under way once the host has said its players are
        // assigned.
        for (auto &joiner : joiners)
            ASSERT_EQ(wait_for_packet(*joiner, "aOK", 60000), "aOK") << host.result().err;
        joiners[0]->send_packet(message);
        for (auto &joiner : joiners)
            EXPECT_EQ(wait_for_packet(*joiner, "M2 ", 30000), relayed);
        if (!h.shown.empty()) {
            EXPECT_TRUE(wait_for_output(host, h.shown, 30000)) << host.result().out;
        }
        for (auto &joiner : joiners)
            joiner->stop();
        joiners.clear();
        host.kill_now();
        const pelko_test::ChildRun run = host.result();
        EXPECT_EQ(run.warnings.find("Refused packet"), std::string::npos) << run.warnings;
        expect_no_control_bytes(run);
    }
}

}  // namespace
