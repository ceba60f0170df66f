// The dispatcher beyond the commands' packets: the master's control kinds
// and the setup forms on a client, what the master accepts from a client
// and relays, the checks of numbers, types, cells and names, the quit of a
// copy, and build tasks arriving as the master applied them.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/util.h"
#include "headless/frontend.h"
#include "net/departures.h"
#include "net/packets.h"
#include "net/setup.h"
#include "net/socket.h"
#include "setup/cmdline.h"
#include "setup/init.h"
#include "tests/gdl/module_support.h"
#include "tests/net/net_fixture.h"
#include "tests/net/wire_peer.h"
#include "tests/support/engine.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"
#include "tests/support/world_build.h"
#include "turns/run.h"
#include "world/history.h"
#include "world/score.h"
#include "world/world.h"

namespace nettest {
namespace {

a_unit *U(const char *sym) { return pelko_test::unit_by_symbol(sym); }

bool reported(const std::string &text)
{
    for (const std::string &r : pelko_test::report_texts())
        if (r.find(text) != std::string::npos)
            return true;
    return false;
}

bool refused_warning()
{
    for (const std::string &r : pelko_test::report_texts())
        if (r.find("Refused packet from #") != std::string::npos
            || r.find("Packet not recognized") != std::string::npos)
            return true;
    return false;
}

// Hands the packet from the master to this client's dispatcher: true when
// the client ended because of it (with the error, as a program that ends
// on an init error), false when the dispatcher returned.
bool ends_the_client(const char *packet)
{
    headless::throw_init_errors(true);
    bool ended = false;
    try {
        receive_packet(1, packet);
    } catch (const headless::init_error_end &) {
        ended = true;
    }
    headless::throw_init_errors(false);
    return ended;
}

class Dispatch : public NetTest {
  public:
    // Dump files of checksum reports go to a directory of the test's own.
    void SetUp() override
    {
        NetTest::SetUp();
        dir.chdir_into();
    }
    pelko_test::TempDir dir;

    // The master with the client 2, whose player has side 1, and 3 online.
    void master_with_client()
    {
        become(role::master);
        online[3] = 1;
        a_player *player = add_player();
        player->rid = 2;
        player->side = side_n(1);
        side_n(1)->player = player;
        headless::clear();
    }
};

// What the master does with packets from the client 2 (side 1): the kinds
// and keys a command of this program sends are taken for the client's own
// sides and units and relayed to every copy online; the master's kinds, the
// kinds and keys nothing here sends, and another side's are refused.
TEST_F(Dispatch, TheMasterTakesFromAClientOnlyWhatThatCopyMayGive)
{
    struct case_t {
        const char *packet;
        bool taken;
        bool relayed;
    } cases[] = {
        {"U1 1 sleep 1 0", true, true},
        {"U2 5 sleep 1 0", false, false},
        {"U1 5 sleep 1 0", false, false},
        {"U1 1 clragenda 0", true, true},
        {"U2 5 clragenda 0", false, false},
        {"U1 1 curadvance 0", false, false},
        {"S1 fin 0", true, true},
        {"S2 fin 0", false, false},
        {"S1 self 5", false, false},
        {"S1 name Mine", false, false},
        {"S1 adjective mine", false, false},
        {"M1 4 hello", true, true},
        {"M2 4 hello", false, false},
        {"Padd bob,mplayer", true, true},
        {"Passign 1 1", false, false},
        {"Q2", true, true},
        {"Q2 the game has at most 1 side", false, false},
        {"Q3", false, false},
        {"E2 1 2 3", true, false},
        {"Echecksum 2 1 2", true, false},
        {"Echecksum 3 1 2", false, false},
        {"E3 1 2 3", false, false},
        {"Cwake-unit 1 1 0 0 0", true, true},
        {"Cwake-unit 2 5 0 0 0", false, false},
        {"Cdesigner-teleport 1 8 5 0 0", false, false},
        {"Cdesigner-create-unit 1 0 1 3 3", false, false},
        {"Wuser 0 4 3 1", true, true},
        {"Wuser 0 4 4 5", false, false},
        {"Wcell 1 4 3 0 1", false, false},
        {"A1 0 5 4 0", true, true},
        {"A5 0 5 4 0", false, false},
        {"A1/5 0 5 4 0", false, false},
        {"T1 99 15 0 0 9", true, true},
        {"T5 99 15 0 0 9", false, false},
        {"B", false, false},
        {"R12345", false, false},
        {"X1 2 3 4", false, false},
        {"Z2 5", false, false},
        {"r3", false, false},
        {"p3 carl", false, false},
        {"s", false, false},
        {"vSTART", false, false},
        {"v 1 1 0 0", false, false},
        {"aSTART", false, false},
        {"a1 update carl", false, false},
        {"f net-game.g", false, false},
        {"g net-game", false, false},
        {"wsaved.g", false, false},
        {"V1.0", false, false},
        {"c2 hello", false, false},
        {"?what", false, false},
        {"U1 1 plan 99", false, false},
        {"T1 5 15 0 0 9", false, false},
        {"T1 99 999 0 0 9", false, false},
        {"Cwake-area 1 99 99 1 0", false, false},
        {"Wuser 99 4 1 0", false, false},
        {"Q100", false, false},
        {"M2 99999999999 hello", false, false},
        {"wsub/dir.g", false, false},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.packet);
        reset_net();
        load_game();
        master_with_client();
        const std::string before = game_state();
        receive_packet(2, c.packet);
        EXPECT_EQ(refused_warning(), !c.taken);
        if (!c.taken) {
            EXPECT_EQ(game_state(), before);
        }
        std::vector<sent_packet> want;
        // The relay goes to every copy online, the sender too unless it
        // has just quit.
        if (c.relayed)
            for (int32_t rid : {2, 3})
                if (online[rid])
                    want.push_back({rid, c.packet, ""});
        EXPECT_EQ(sent(), want);
        // A refused packet keeps the connection: the same copy's next
        // command counts.
        if (!c.taken) {
            sent().clear();
            headless::clear();
            receive_packet(2, "U1 1 sleep 1 0");
            EXPECT_FALSE(refused_warning());
            EXPECT_EQ(U("digger")->plan->asleep, 1);
            EXPECT_EQ(texts_sent(), (std::vector<std::string>{"U1 1 sleep 1 0", "U1 1 sleep 1 0"}));
        }
    }
}

// The engine's end of a fresh socketpair as the connection of rid, so that
// closing it is seen; the test's end is closed at once, as nothing reads it.
void give_connection(int32_t rid)
{
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    close(fds[1]);
    remote_fd[rid] = fds[0];
    fd_valid[rid] = 1;
}

// Lines in which a copy's departure is told.
bool departure_told()
{
    for (const char *told : {"Lost connection", "has left", "has quit"})
        if (reported(told) || wiretest::has_notice(told))
            return true;
    return false;
}

// A connection joins once.  A copy's first join is taken (it is given its
// remote id and announced).  A "j" from a copy still in the game is
// refused and said, and the copy keeps its place: its connection stays
// open, nothing is sent to anyone, and nobody is told of a departure.  A
// "j" from a copy that has said it quit is refused and said too, the copy
// is told "B" as a late joiner is, and its connection is closed with the
// reason (its departure was told with its quit).  In no
// case is a remote id, an announcement or a spec given.  Each copy has a
// connection of its own, so that a close shows.
TEST_F(Dispatch, ACopyJoinsOnce)
{
    struct case_t {
        const char *what;
        std::vector<const char *> before;
        int stage;
        bool stays;
    } cases[] = {
        {"a joined copy", {}, STAGE_NOT_STARTED, true},
        {"a joined copy in play", {"S1 fin 0"}, STAGE_GAME_READY, true},
        {"a copy that quit", {"Q2"}, STAGE_NOT_STARTED, false},
        {"a copy that played, then quit", {"S1 fin 0", "Q2"}, STAGE_GAME_READY, false},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.what);
        reset_net();
        reset_dispatch();
        load_game();
        master_with_client();
        give_connection(2);
        current_stage = c.stage;
        for (const char *packet : c.before)
            receive_packet(2, packet);
        ASSERT_FALSE(refused_warning());
        sent().clear();
        headless::clear();
        const int32_t remotes = numremotes;
        receive_packet(2, "jbob,mplayer@bob");
        EXPECT_TRUE(reported("Refused packet from #2 (j): \"jbob,mplayer@bob\""));
        const std::vector<sent_packet> told_no = {{2, "B", ""}};
        EXPECT_EQ(sent(), c.stays ? std::vector<sent_packet>() : told_no);
        EXPECT_EQ(online[2], c.stays ? 1 : 0);
        EXPECT_EQ(fd_valid[2], c.stays ? 1 : 0);
        EXPECT_FALSE(departure_told());
        EXPECT_EQ(reported("Closing connection to #2: second join"), !c.stays);
        EXPECT_EQ(remote_player_specs[2], nullptr);
        EXPECT_EQ(numremotes, remotes);
        EXPECT_EQ(current_stage, c.stage);
        reset_sockets();
    }

    // A new connection's first join is taken; its second is not, and the
    // copy stays.
    reset_net();
    reset_dispatch();
    load_game();
    master_with_client();
    give_connection(4);
    current_stage = STAGE_NOT_STARTED;
    receive_packet(4, "jdee,mplayer@dee");
    EXPECT_FALSE(refused_warning());
    EXPECT_EQ(online[4], 1);
    ASSERT_NE(remote_player_specs[4], nullptr);
    EXPECT_STREQ(remote_player_specs[4], "dee,mplayer@dee");
    const std::vector<std::string> announced = texts_sent();
    ASSERT_FALSE(announced.empty());
    EXPECT_EQ(announced.front(), "r4");
    EXPECT_EQ(std::count(announced.begin(), announced.end(), "p4 dee,mplayer@dee"), 3);
    sent().clear();
    headless::clear();
    receive_packet(4, "jdee,mplayer@dee");
    EXPECT_TRUE(reported("Refused packet from #4 (j): \"jdee,mplayer@dee\""));
    EXPECT_TRUE(sent().empty()) << sent().front();
    EXPECT_EQ(online[4], 1);
    EXPECT_EQ(fd_valid[4], 1);
    EXPECT_FALSE(departure_told());
    EXPECT_FALSE(reported("Closing connection"));
    EXPECT_STREQ(remote_player_specs[4], "dee,mplayer@dee");
    reset_sockets();
}

// Once the master has played its last pass it saves the game as it stands:
// a client's command that arrives later is neither applied nor relayed, or
// the clients would save a game the master never had; a client's quit is
// still taken.
TEST_F(Dispatch, AMasterWhosePlayEndedTakesNoMoreCommands)
{
    struct case_t {
        const char *packet;
        bool taken;
    } cases[] = {
        {"U1 1 sleep 1 0", false},
        {"Wuser 0 4 3 1", false},
        {"T1 99 15 0 0 9", false},
        {"S1 fin 0", false},
        {"Cwake-unit 1 1 0 0 0", false},
        {"A1 0 5 4 0", false},
        {"Q2", true},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.packet);
        reset_net();
        load_game();
        master_with_client();
        play_ended = 1;
        const std::string before = game_state();
        receive_packet(2, c.packet);
        EXPECT_FALSE(refused_warning());
        if (c.taken) {
            EXPECT_EQ(texts_sent(), (std::vector<std::string>{c.packet}));
        } else {
            EXPECT_EQ(game_state(), before);
            EXPECT_EQ(U("digger")->plan->asleep, 0);
            EXPECT_TRUE(sent().empty());
        }
    }
    // While the game runs the same command is taken and relayed.
    reset_net();
    load_game();
    master_with_client();
    receive_packet(2, "U1 1 sleep 1 0");
    EXPECT_EQ(U("digger")->plan->asleep, 1);
    EXPECT_EQ(texts_sent(), (std::vector<std::string>{"U1 1 sleep 1 0", "U1 1 sleep 1 0"}));
}

// A packet from a copy that is not online counts for nothing.
TEST_F(Dispatch, ACopyThatIsNotOnlineIsNotHeard)
{
    master_with_client();
    online[2] = 0;
    const std::string before = game_state();
    receive_packet(2, "S1 fin 0");
    EXPECT_EQ(game_state(), before);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(refused_warning());
}

// On a client, the master's kinds in their stages: each is taken once its
// stage has come and refused out of order; nothing is relayed, and another
// copy than the master is not heard.
TEST_F(Dispatch, AClientTakesTheMastersKindsInTheirStages)
{
    struct case_t {
        const char *packet;
        int stage;
        bool taken;
        // A set-up packet refused before the game is ready, without
        // which the game cannot start, ends the client.
        bool ends = false;
    } cases[] = {
        {"s", STAGE_NOT_STARTED, true},
        {"s", STAGE_GAME_LOAD, false},
        {"vSTART", STAGE_GAME_LOAD, true},
        {"vOK", STAGE_VARIANT_SETUP, true},
        {"vOK", STAGE_GAME_LOAD, true},
        {"vOK", STAGE_NOT_STARTED, false},
        {"v 1 1 0 0", STAGE_PLAYER_PRE_SETUP, true},
        {"v 1 1 0 0", STAGE_GAME_READY, false},
        {"v 9 1 0 0", STAGE_PLAYER_PRE_SETUP, false},
        {"aSTART", STAGE_PLAYER_PRE_SETUP, true},
        {"aSTART", STAGE_PLAYER_SETUP, false},
        {"aOK", STAGE_PLAYER_SETUP, true},
        {"aOK", STAGE_GAME_READY, false},
        {"R77", STAGE_PLAYER_SETUP, true},
        {"R77", STAGE_GAME_READY, false},
        {"X1 2 3 4", STAGE_GAME_READY, true},
        {"X1 2 3 4", STAGE_PLAYER_SETUP, false},
        {"Z2 5", STAGE_GAME_READY, true},
        {"f", STAGE_GAME_LOAD, true},
        {"f", STAGE_GAME_READY, false},
        {"f ../net-game.g", STAGE_GAME_LOAD, false, true},
        {"g net-game", STAGE_PLAYER_SETUP, false, true},
        {"g net-game", STAGE_GAME_READY, false},
        {"j me", STAGE_NOT_STARTED, false},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(std::string(c.packet) + " at stage " + std::to_string(c.stage));
        reset_net();
        reset_dispatch();
        load_game();
        become(role::client);
        current_stage = c.stage;
        headless::clear();
        EXPECT_EQ(ends_the_client(c.packet), c.ends);
        EXPECT_EQ(refused_warning() || c.ends, !c.taken);
        // Nothing is relayed (a checksum that differs is answered).
        for (const sent_packet &p : sent())
            EXPECT_EQ(p.text.rfind("Echecksum 2 ", 0), 0u) << p.text;
        if (!c.taken) {
            EXPECT_EQ(current_stage, c.stage);
        }
        if (c.taken && c.packet[0] == 'R') {
            EXPECT_EQ(randstate, 77);
        }
    }
    // Before the master's module is here, no stage after its load.
    for (const char *packet : {"vOK", "aSTART", "aOK", "v 0 1 0 0", "R5"}) {
        SCOPED_TRACE(std::string(packet) + " before any module");
        modtest::init_engine();
        become(role::client);
        current_stage = STAGE_GAME_LOAD;
        receive_packet(1, packet);
        EXPECT_TRUE(refused_warning());
        EXPECT_EQ(current_stage, STAGE_GAME_LOAD);
    }
    load_game();
    reset_net();
    become(role::client);
    headless::clear();
    receive_packet(3, "S1 fin 0");
    EXPECT_TRUE(refused_warning());
    EXPECT_EQ(side_n(1)->finishedturn, 0);
}

// "r" sets the remote id only while it is unknown; "p" records a copy; "B"
// bounces this copy; "Q" takes a copy's sides off its displays and machine
// players, so that their turns end without it.
TEST_F(Dispatch, TheMastersControlPacketsOnAClient)
{
    become(role::client);
    my_rid = 0;
    // Remote id 1 is the host's: a joiner told it is refused.
    receive_packet(1, "r1");
    EXPECT_TRUE(refused_warning());
    EXPECT_EQ(my_rid, 0);
    receive_packet(1, "r0");
    EXPECT_EQ(my_rid, 0);
    receive_packet(1, "r4");
    EXPECT_EQ(my_rid, 4);
    receive_packet(1, "r5");
    EXPECT_EQ(my_rid, 4);
    receive_packet(1, "p7 carl,mplayer");
    EXPECT_EQ(online[7], 1);
    EXPECT_GE(numremotes, 7);
    ASSERT_NE(remote_player_specs[7], nullptr);
    EXPECT_STREQ(remote_player_specs[7], "carl,mplayer");
    // A copy no remote id names: the client refuses it, and, the game
    // being set up, ends, saying so.
    EXPECT_TRUE(ends_the_client("p100 dan"));
    EXPECT_TRUE(refused_warning());
    EXPECT_TRUE(reported("Cannot play the host's game: this copy refused the host's packet \"p100 dan\" (the "
                         "copies), and the game cannot start without it"));

    a_player *player = add_player();
    player->rid = 3;
    side_n(2)->player = player;
    static a_remote_ui shown{};
    side_n(2)->remote_ui = &shown;
    receive_packet(1, "Q3");
    EXPECT_EQ(online[3], 0);
    EXPECT_EQ(quitter, 3);
    EXPECT_EQ(side_n(2)->remote_ui, nullptr);

    receive_packet(1, "B");
    EXPECT_EQ(master_rid, 0);
    EXPECT_EQ(bounced, 1);
    EXPECT_TRUE(sent().empty());
}

// Numbers are decimal int32 (missing ones read 0); types, positions,
// cells and names are checked where the packet enters, and a refused
// packet changes nothing.
TEST_F(Dispatch, EveryNumberTypeCellAndNameIsChecked)
{
    const char *refused[] = {
        "U1 1 sleep 4294967297 0",
        "U1 99999999999 sleep 1 0",
        "U1 1 plan 99",
        "U1 1 maingoal 999 0 0 0 0",
        "U1 1 curadvance 5",
        "T1 5 15 0 0 9",
        "T1 99 999 0 0 9",
        "T1 99 1 0 0 99 0 0 1 6 4",
        "A1 999 5 4 0",
        "A1 0 1 2 3 4 5",
        "Cwake-area 1 99 99 1 0",
        "Wcell 1 99 3 0 1",
        "Wbord 1 4 3 9 1 1",
        "S1 trust 99 1",
        "S1 research 7",
        "M99 4 hello",
        "wsub/dir.g",
        "w../up.g",
    };
    for (const char *packet : refused) {
        SCOPED_TRACE(packet);
        reset_net();
        load_game();
        become(role::client);
        headless::clear();
        const std::string before = game_state();
        receive_packet(1, packet);
        EXPECT_TRUE(refused_warning());
        EXPECT_EQ(game_state(), before);
    }
    reset_net();
    load_game();
    become(role::client);
    headless::clear();
    receive_packet(1, "wsub/dir.g");
    bool named = false;
    for (const std::string &r : pelko_test::report_texts())
        named = named
                || r == "File name \"sub/dir.g\" in packet is not a plain file name, ignoring";
    EXPECT_TRUE(named);
    // A missing number reads 0.
    receive_packet(1, "U1 1 sleep 1");
    EXPECT_EQ(U("digger")->plan->asleep, 1);
}

// The lockstep clock of a client moves forward only, and by at most a day
// a run packet; a refused run packet runs no pass.
TEST_F(Dispatch, ARunPacketsClockIsChecked)
{
    become(role::client);
    current_stage = STAGE_GAME_READY;
    install_lockstep_clock();
    struct clock_case {
        const char *packet;
        bool taken;
        int64_t clock_after;
    };
    const clock_case cases[] = {
        {"X0 1 5 1000000", true, 1000000},
        {"X0 2 5 1000000", true, 1000000},
        {"X0 3 5 999999", false, 1000000},
        {"X0 4 5 1086400", true, 1086400},
        {"X0 5 5 1172801", false, 1086400},
        {"X0 6 5 9223372036854775807", false, 1086400},
        {"X0 7 5 -9223372036854775808", false, 1086400},
        {"X0 8 5 1086401", true, 1086401},
    };
    for (const clock_case &c : cases) {
        SCOPED_TRACE(c.packet);
        headless::clear();
        const int64_t replayed_before = passes_replayed();
        receive_packet(1, c.packet);
        EXPECT_EQ(refused_warning(), !c.taken);
        EXPECT_EQ(lockstep_clock_value(), c.clock_after);
        EXPECT_EQ(passes_replayed() - replayed_before, c.taken ? 1 : 0);
    }
}

std::vector<std::string> &console_lines()
{
    static std::vector<std::string> lines;
    return lines;
}

// A client's request to become a designer pauses every copy, so the master
// takes it only in a game started for designers; then the console hears
// which player paused the game, and which resumed it.
TEST_F(Dispatch, AClientBecomesADesignerOnlyInAGameForDesigners)
{
    console_lines().clear();
    net_notice_hook = [](const char *text) { console_lines().push_back(text); };
    for (int allowed : {0, 1}) {
        SCOPED_TRACE(allowed ? "allowed" : "not allowed");
        reset_net();
        load_game();
        become(role::master);
        net_notice_hook = [](const char *text) { console_lines().push_back(text); };
        a_player *player = add_player();
        player->rid = 2;
        player->name = copy_game_text("ann");
        side_n(1)->player = player;
        allbedesigners = allowed;
        headless::clear();
        receive_packet(2, "S1 designer 1");
        EXPECT_EQ(numdesigners, allowed);
        EXPECT_EQ(refused_warning(), !allowed);
        EXPECT_EQ(sent().size(), allowed ? 1u : 0u);
        // Leaving designer mode is always taken.
        receive_packet(2, "S1 designer 0");
        EXPECT_EQ(numdesigners, 0);
    }
    allbedesigners = 0;
    EXPECT_EQ(console_lines(), (std::vector<std::string>{"#2 (ann) paused the game to design",
                                                         "#2 (ann) resumed the game"}));
}

// A run or checksum packet holds exactly its numbers, parted by single
// blanks ("X<actions> <serial> <random state> <seconds>", "Z<sender>
// <checksum>", "Za<sender> <checksum>"), with a '-' only where the master
// writes signed values.  Any other form (a number missing, a blank before,
// after or doubled, a tab, a '+', another character) is refused as
// malformed, whether it is the copy's first run packet or one after it:
// no pass is played, the random state, the serial number and the clock
// stay, no checksum is compared, nothing is said to be out of sync and no
// dump is written; the refusal is said.  The well-formed packets are taken.
TEST_F(Dispatch, AMalformedRunOrChecksumPacketIsRefusedAndSaid)
{
    struct case_t {
        std::string packet;
        bool taken;
    };
    const case_t cases[] = {
        {"X", false},
        {"X0", false},
        {"X0 2", false},
        {"X0 2 5", false},
        {"X0\t1 2 3", false},
        {"X0 2 5\t1001", false},
        {"X0 2 5 1001 ", false},
        {"X 0 2 5 1001", false},
        {"X0  2 5 1001", false},
        {"X0 2 5 1001\r", false},
        {"X+0 2 5 1001", false},
        {"X0 2 5 +1001", false},
        {"X0 2 5 --1001", false},
        {"X0 2 5 -", false},
        {"X0 2 5 1e3", false},
        {"X0 2 5 1001x", false},
        {"X0 2 5x 1001", false},
        {"X0 2 5 1001 7", false},
        {"X0 99999999999 5 1001", false},
        {"X0 2 5 99999999999999999999", false},
        {"Xnone", false},
        {"Z", false},
        {"Z2", false},
        {"Za", false},
        {"Za2", false},
        {"Z 7", false},
        {"Z2 ", false},
        {"Z2  5", false},
        {"Z2\t5", false},
        {"Z2 5 ", false},
        {"Za 2 5", false},
        {"Z2 +5", false},
        {"Z+2 5", false},
        {"Z-2 5", false},
        {"Z2 5x", false},
        {"Z2 99999999999", false},
        {"Za2 x", false},
        {"Z2 5 6", false},
        {"X0 2 5 1001", true},
        {"X0 2 -5 1001", true},
        {"X0 -2 5 1001", true},
        {"Z2 5", true},
        {"Z2 -5", true},
        {"Za2 5", true},
    };
    // Each packet as the client's first run packet, and after one.
    for (const bool after_a_run : {false, true}) {
        for (const case_t &c : cases) {
            SCOPED_TRACE(c.packet + (after_a_run ? " after a run packet" : " as the first"));
            reset_net();
            reset_dispatch();
            reset_lockstep();
            load_game();
            std::filesystem::remove("Pelko-Client.Csums");
            become(role::client);
            current_stage = STAGE_GAME_READY;
            install_lockstep_clock();
            if (after_a_run) {
                receive_packet(1, "X0 1 5 1000");
                ASSERT_EQ(lockstep_clock_value(), 1000);
            }
            console_lines().clear();
            net_notice_hook = [](const char *text) { console_lines().push_back(text); };
            headless::clear();
            sent().clear();
            randstate = 4242;
            new_randstate = 4343;
            const int serial_before = g_run_serial_number();
            const int64_t replayed_before = passes_replayed();
            const int64_t checked_before = checksums_received();
            const int64_t clock_before = lockstep_clock_value();
            receive_packet(1, c.packet.c_str());
            const bool run = c.packet[0] == 'X';
            EXPECT_EQ(refused_warning(), !c.taken);
            EXPECT_EQ(passes_replayed() - replayed_before, c.taken && run ? 1 : 0);
            EXPECT_EQ(checksums_received() - checked_before, c.taken && !run ? 1 : 0);
            EXPECT_EQ(lockstep_clock_value(), c.taken && run ? 1001 : clock_before);
            if (c.taken) {
                if (run) {
                    EXPECT_EQ(new_randstate, c.packet.find(" -5 ") != std::string::npos ? -5 : 5);
                }
                continue;
            }
            const std::string shown = printable_text(c.packet.c_str(), MAXPACKETTEXT);
            EXPECT_TRUE(reported(std::string("Malformed ") + (run ? "run" : "checksum") + " packet \"" + shown
                                 + "\", refusing it"));
            EXPECT_TRUE(reported("Refused packet from #1 (" + shown.substr(0, 1) + "): \"" + shown + "\""));
            EXPECT_FALSE(reported("moves the clock"));
            EXPECT_EQ(randstate, 4242);
            EXPECT_EQ(new_randstate, 4343);
            EXPECT_EQ(g_run_serial_number(), serial_before);
            for (const std::string &text : pelko_test::notice_texts())
                EXPECT_EQ(text.find("out of sync"), std::string::npos) << text;
            for (const std::string &text : console_lines())
                EXPECT_EQ(text.find("out of sync"), std::string::npos) << text;
            EXPECT_FALSE(std::filesystem::exists("Pelko-Client.Csums"));
            // Nothing goes to the master: no checksum error.
            EXPECT_TRUE(sent().empty());
        }
    }
    net_notice_hook = nullptr;
}

bool printable(const std::string &text)
{
    for (unsigned char c : text)
        if (c < ' ' || c > '~')
            return false;
    return true;
}

// Names and texts from other copies, with terminal control sequences in
// them, as they enter: a joiner's spec on the master, the master's
// announcement of a copy, a player update, a side request, unit and side
// names, a message between players, another copy's error text and a
// refused packet.  What this copy keeps, shows and logs has "?" for each control
// character, a label shows at most 40 characters of a name, and no notice,
// report or console line holds a control character.  (A relay of a name
// goes as it came: every copy keeps what it takes in printable
// characters.  A message is relayed as the master keeps it.)
TEST_F(Dispatch, NamesFromOtherCopiesAreKeptAndShownInPrintableCharacters)
{
    const std::string forty(40, 'x');
    struct case_t {
        const char *what;
        role r;
        std::string packet;
        std::string (*shown)();
        std::string want;
    };
    const case_t cases[] = {
        // The master announces the joiner as it keeps it.
        {"a joiner's spec", role::master, "j\x1b[31mann\x07,mplayer@ann",
         [] {
             std::string announced = "none";
             for (const std::string &text : texts_sent())
                 if (text.rfind("p2 ", 0) == 0)
                     announced = text;
             return copy_desig(2) + " " + announced;
         },
         "#2 (?[31mann?) p2 ?[31mann?,mplayer@ann"},
        {"a long name", role::master, "j" + std::string(100, 'x') + ",mplayer@ann",
         [] { return copy_desig(2); }, "#2 (" + forty + ")"},
        {"an announced copy", role::client, "p3 \x1b]0;owned\x07" "bob,mplayer@bob",
         [] { return copy_desig(3) + " " + remote_player_specs[3]; },
         "#3 (?]0;owned?bob) ?]0;owned?bob,mplayer@bob"},
        {"a player update", role::client, "a1 update \x1b[2Jcy\x7f,mplayer@cy",
         [] {
             for (a_player *player = playerlist; player != nullptr; player = player->next)
                 if (player->name != nullptr && strstr(player->name, "cy") != nullptr)
                     return std::string(player->name);
             return std::string("none");
         },
         "?[2Jcy?"},
        {"a side request", role::master, "Padd \x1b[5mdan,mplayer",
         [] {
             for (const std::string &n : pelko_test::notice_texts_of(side_n(2)))
                 if (n.find("Will add") == 0)
                     return n;
             return std::string("none");
         },
         "Will add a new side (player \"?[5mdan,mplayer\") at the start of the next turn"},
        {"a unit name", role::master, "U1 1 name \x1b[8mDigger\x7f",
         [] { return std::string(U("digger")->name); }, "?[8mDigger?"},
        {"a side name", role::client, "S1 name \x1bOnes", [] { return std::string(side_n(1)->name); },
         "?Ones"},
        {"a message between players", role::master, "M1 4 \x1b[2Jhi\x07 there\r",
         [] {
             std::string relayed = "none";
             for (const std::string &text : texts_sent())
                 relayed = text;
             std::string heard = "none";
             for (const std::string &n : pelko_test::notice_texts_of(side_n(1)))
                 if (n.find("You send") == 0)
                     heard = n;
             return std::to_string(sent().size()) + " " + relayed + " / " + heard;
         },
         "2 M1 4 ?[2Jhi? there? / You send \"?[2Jhi? there?\" to \"Twos\"."},
        // Longer than any name: it is relayed whole.
        {"a long message between players", role::master, "M1 4 \x07" + std::string(400, 'w'),
         [] {
             std::string relayed = "none";
             for (const std::string &text : texts_sent())
                 relayed = text;
             return relayed;
         },
         "M1 4 ?" + std::string(400, 'w')},
        {"an error text", role::master, "Echecksum 2 5 \x1b[2J",
         [] { return console_lines().empty() ? std::string("none") : console_lines().back(); },
         "Error from #2, \"checksum 2 5 ?[2J\""},
        {"a refused packet", role::master, "Q\x1b[2J",
         [] {
             for (const std::string &r : pelko_test::report_texts())
                 if (r.find("Refused packet") == 0)
                     return r;
             return std::string("none");
         },
         "Refused packet from #2 (Q): \"Q?[2J\""},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.what);
        reset_net();
        reset_dispatch();
        load_game();
        console_lines().clear();
        net_notice_hook = [](const char *text) { console_lines().push_back(text); };
        if (c.r == role::master) {
            master_with_client();
            // A joiner is not yet online.
            if (c.packet[0] == 'j') {
                online[2] = 0;
                current_stage = STAGE_NOT_STARTED;
            }
        } else {
            become(role::client);
            // Players are described while the master assigns them.
            current_stage = c.packet[0] == 'a' ? STAGE_PLAYER_SETUP : STAGE_GAME_READY;
        }
        headless::clear();
        // The debugging log quotes each packet as it is kept.
        const std::string debugged = pelko_test::debug_output(
            dfp, Debug, [&] { receive_packet(c.r == role::master ? 2 : 1, c.packet.c_str()); });
        EXPECT_NE(debugged.find("From "), std::string::npos);
        for (const std::string &line : pelko_test::lines_of(debugged))
            EXPECT_TRUE(printable(line)) << line;
        EXPECT_EQ(c.shown(), c.want);
        for (const std::string &text : pelko_test::notice_texts())
            EXPECT_TRUE(printable(text)) << text;
        for (const std::string &text : pelko_test::report_texts())
            EXPECT_TRUE(printable(text)) << text;
        for (const std::string &text : console_lines())
            EXPECT_TRUE(printable(text)) << text;
    }
}

// What the others are told when a copy leaves, by what became of its
// sides: a side still in the game stays with nobody to play it; one its
// player gave up is said to be given up, also when the connection is lost
// afterwards; one that lost otherwise was already out.  A copy that has
// quit itself says nothing of the copies that leave after it.
TEST_F(Dispatch, ADepartureSaysWhatBecameOfTheCopysSides)
{
    const std::string stays = " stays in the game with nobody to play it, and its turns end by themselves";
    struct case_t {
        const char *what;
        role r;
        void (*leave)();
        std::vector<std::string> said;
    };
    const case_t cases[] = {
        {"quit while playing", role::master, [] { receive_packet(2, "Q2"); },
         {"#2 (ann) has quit the game; the Ones (side 1)" + stays}},
        {"quit after giving up", role::master,
         [] {
             receive_packet(2, "S1 resign -1");
             receive_packet(2, "Q2");
         },
         {"#2 (ann) has quit the game after giving up the Ones (side 1)"}},
        {"quit after giving up to another side", role::master,
         [] {
             receive_packet(2, "S1 resign 3");
             receive_packet(2, "Q2");
         },
         {"#2 (ann) has quit the game after giving up the Ones (side 1)"}},
        {"lost after giving up", role::master,
         [] {
             receive_packet(2, "S1 resign -1");
             announce_departure(2, departure::lost, "no acknowledgement in time");
         },
         {"Lost connection to #2 (ann) (no acknowledgement in time), which had given up the Ones (side 1)"}},
        {"one side given up, one playing", role::master,
         [] {
             side_n(3)->player = side_n(1)->player;
             receive_packet(2, "S1 resign -1");
             receive_packet(2, "Q2");
         },
         {"#2 (ann) has quit the game after giving up the Ones (side 1); the Threes (side 3)" + stays}},
        {"beaten before it quit", role::master,
         [] {
             side_loses(side_n(1), nullptr, -2);
             receive_packet(2, "Q2");
         },
         {"#2 (ann) has quit the game; the Ones (side 1) was already out of the game"}},
        {"a relayed quit after giving up", role::client,
         [] {
             receive_packet(1, "S1 resign -1");
             receive_packet(1, "Q3");
         },
         {"#3 (ann) has left the game after giving up the Ones (side 1)"}},
        {"a quit after this copy's own", role::master,
         [] {
             send_quit();
             receive_packet(2, "Q2");
         },
         {}},
        {"the host lost after this copy's quit", role::client,
         [] {
             send_quit();
             announce_departure(1, departure::lost);
         },
         {}},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.what);
        reset_net();
        load_game();
        if (c.r == role::master) {
            master_with_client();
        } else {
            become(role::client);
            side_n(1)->player = add_player();
            side_n(1)->player->rid = 3;
        }
        current_stage = STAGE_GAME_READY;
        // Losses go into the history, as in a game under way.
        start_history();
        side_n(1)->player->name = copy_game_text("ann");
        console_lines().clear();
        net_notice_hook = [](const char *text) { console_lines().push_back(text); };
        c.leave();
        EXPECT_EQ(console_lines(), c.said);
        EXPECT_EQ(host_has_left(), 0);
    }
}

// A finished turn's time is worked out with saturation, whatever the
// clocks say.
TEST_F(Dispatch, AFinishedTurnsTimeSaturates)
{
    install_lockstep_clock();
    a_side *side = side_n(1);
    for (int64_t start : {INT64_MIN, INT64_MAX}) {
        side->turn_start_time = start;
        side->total_time_used = 0;
        set_lockstep_clock(start == INT64_MIN ? INT64_MAX : INT64_MIN);
        finish_turn(side);
        EXPECT_EQ(side->total_time_used, start == INT64_MIN ? INT32_MAX : INT32_MIN);
        side->finishedturn = 0;
    }
}

// Packets naming what is missing keep their warnings to all sides.
TEST_F(Dispatch, MissingUnitsKeepTheirWarnings)
{
    become(role::client);
    receive_packet(1, "A77 0 5 4 0");
    receive_packet(1, "T77 99 15 0 0 9");
    receive_packet(1, "U1 77 sleep 1 0");
    receive_packet(1, "T6 99 15 0 0 9");
    std::vector<std::string> texts;
    for (const std::string &n : pelko_test::notice_texts_of(side_n(1)))
        texts.push_back(n);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "RUN WARNING: Packet A refers to missing unit #77, ignoring",
                         "RUN WARNING: Packet T refers to missing unit #77, ignoring",
                         "RUN WARNING: Packet with invalid unit id 77, ignoring packet",
                         "RUN WARNING: Packet T refers to non-planning unit " + std::string(unit_desig(U("post")))
                             + ", ignoring",
                     }));
}

// What becomes of the units before an order of the client 2 (side 1)
// reaches the master.
enum class fate {
    digger_died,         // side 1's unit 1 was killed
    digger_flushed,      // ... and the dead were flushed at the turn's end
    digger_went_over,    // ... was captured by side 2
    digger_died_long_ago,  // ... was killed two turns before
    rival_died,          // side 2's unit 5 was killed
    rival_went_over,     // ... was captured by side 3
    rival_came_over,     // ... was captured by side 1
};

void befall(fate f)
{
    a_unit *digger = U("digger"), *rival = U("rival");
    switch (f) {
    case fate::digger_died:
        kill_unit(digger, H_UNIT_KILLED);
        break;
    case fate::digger_flushed:
        kill_unit(digger, H_UNIT_STARVED);
        flush_dead_units();
        break;
    case fate::digger_went_over:
        change_unit_side(digger, side_n(2), H_UNIT_CAPTURED, rival);
        break;
    case fate::digger_died_long_ago:
        kill_unit(digger, H_UNIT_KILLED);
        set_g_turn(g_turn() + 2);
        break;
    case fate::rival_died:
        kill_unit(rival, H_UNIT_KILLED);
        break;
    case fate::rival_went_over:
        change_unit_side(rival, side_n(3), H_UNIT_CAPTURED, nullptr);
        break;
    case fate::rival_came_over:
        change_unit_side(rival, side_n(1), H_UNIT_CAPTURED, digger);
        break;
    }
    const bool digger_gone = f == fate::digger_died || f == fate::digger_flushed || f == fate::digger_died_long_ago;
    EXPECT_EQ(find_unit(1) == nullptr, digger_gone);
    EXPECT_EQ(find_unit(5) == nullptr, f == fate::rival_died);
    EXPECT_EQ(find_unit_dead_or_alive(1) == nullptr, f == fate::digger_flushed);
    if (f == fate::digger_went_over) {
        EXPECT_EQ(digger->side, side_n(2));
    }
    if (f == fate::rival_went_over || f == fate::rival_came_over) {
        EXPECT_EQ(rival->side, side_n(f == fate::rival_went_over ? 3 : 1));
    }
}

// The client's orders come in after what befell their units: an order it
// gave its own unit that has died or gone over since (it had not heard of
// it yet) is dropped without a word, applied and relayed nowhere; an order
// for a unit that was never the client's, living or dead, for a side not
// the client's, of a kind no command sends, or for a unit of its own that
// left before the turn before, is refused with the warning, as a forged
// packet is.
TEST_F(Dispatch, OrdersForUnitsThatLeftTheSendersSideSinceAreDroppedQuietly)
{
    enum class answer { taken, dropped, refused };
    struct case_t {
        fate befell;
        const char *packet;
        answer want;
    } cases[] = {
        {fate::digger_died, "U1 1 sleep 1 0", answer::dropped},
        {fate::digger_died, "U1 1 clroutcome 0", answer::dropped},
        {fate::digger_died, "U1 1 plan 2", answer::dropped},
        {fate::digger_died, "U1 1 forcereplan 0", answer::dropped},
        {fate::digger_died, "U-1 1 resv 1 0", answer::dropped},
        {fate::digger_died, "A1 0 5 4 0", answer::dropped},
        {fate::digger_died, "A3/1 0 5 4 0", answer::dropped},
        {fate::digger_died, "A1/3 0 5 4 0", answer::dropped},
        {fate::digger_died, "T1 99 15 0 0 9", answer::dropped},
        {fate::digger_died, "T1 99 7 0 0 4 4 0 2", answer::dropped},
        {fate::digger_died, "Cwake-unit 1 1 0 0 0", answer::dropped},
        {fate::digger_died, "Wuser 0 4 3 1", answer::dropped},
        {fate::digger_flushed, "U1 1 clroutcome 0", answer::dropped},
        {fate::digger_flushed, "T1 99 15 0 0 9", answer::dropped},
        {fate::digger_flushed, "A1 0 5 4 0", answer::dropped},
        {fate::digger_went_over, "U1 1 plan 2", answer::dropped},
        {fate::digger_went_over, "A1 0 5 4 0", answer::dropped},
        {fate::digger_went_over, "T1 99 15 0 0 9", answer::dropped},
        {fate::digger_went_over, "Cwake-unit 1 1 0 0 0", answer::dropped},
        {fate::digger_went_over, "Wuser 0 4 3 1", answer::dropped},
        // The side a packet names is the client's or the packet is forged,
        // whatever became of the unit; so is a key no command sends.
        {fate::digger_died, "U2 1 sleep 1 0", answer::refused},
        {fate::digger_went_over, "U2 1 sleep 1 0", answer::refused},
        {fate::digger_went_over, "Cwake-unit 2 1 0 0 0", answer::refused},
        {fate::digger_died, "U1 1 curadvance 0", answer::refused},
        {fate::digger_died, "Cwake-area 1 99 99 1 0", answer::refused},
        {fate::digger_died_long_ago, "U1 1 sleep 1 0", answer::refused},
        // Another side's unit was never the client's to order.
        {fate::rival_died, "U1 5 sleep 1 0", answer::refused},
        {fate::rival_died, "A5 0 5 4 0", answer::refused},
        {fate::rival_died, "A1/5 0 5 4 0", answer::refused},
        {fate::rival_died, "T5 99 15 0 0 9", answer::refused},
        {fate::rival_died, "Cwake-unit 1 5 0 0 0", answer::refused},
        {fate::rival_died, "Wuser 0 4 4 5", answer::refused},
        {fate::rival_went_over, "U1 5 sleep 1 0", answer::refused},
        {fate::digger_died, "U1 77 sleep 1 0", answer::refused},
        // A unit that came over to the client is its own to order.
        {fate::rival_came_over, "U1 5 sleep 1 0", answer::taken},
        {fate::digger_died, "U1 3 sleep 1 0", answer::taken},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.packet);
        reset_net();
        load_game();
        master_with_client();
        befall(c.befell);
        sent().clear();
        headless::clear();
        const std::string before = game_state();
        receive_packet(2, c.packet);
        EXPECT_EQ(refused_warning(), c.want == answer::refused);
        if (c.want == answer::taken) {
            EXPECT_NE(game_state(), before);
            EXPECT_EQ(texts_sent(), (std::vector<std::string>{c.packet, c.packet}));
            continue;
        }
        EXPECT_EQ(game_state(), before);
        EXPECT_TRUE(sent().empty());
        if (c.want == answer::dropped) {
            EXPECT_TRUE(pelko_test::report_texts().empty());
        }
    }
}

// A build request leaves the same state on a client, through the packet,
// as on the master through its command: a new build, a resumed one, and a
// pushed one.
TEST_F(Dispatch, BuildTasksArriveAsTheMasterAppliedThem)
{
    struct case_t {
        const char *what;
        void (*command)();
    } cases[] = {
        {"set", [] { net_set_build_task(U("digger"), 2, 3, 6, 4); }},
        {"resume", [] { net_resume_build_task(U("digger"), U("shed"), 1, 6, 3); }},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.what);
        reset_net();
        load_game();
        become(role::master);
        c.command();
        ASSERT_EQ(sent().size(), 1u);
        const std::string packet = sent()[0].text;
        const std::string on_master = game_state();
        reset_net();
        load_game();
        become(role::client);
        receive_packet(1, packet.c_str());
        EXPECT_EQ(game_state(), on_master);
    }
    reset_net();
    load_game();
    push_build_task(U("digger"), 2, 3, 6, 4);
    const std::string pushed = game_state();
    reset_net();
    load_game();
    become(role::client);
    receive_packet(1, "T1 0 1 0 0 2 0 0 3 6 4");
    EXPECT_EQ(game_state(), pushed);
}

// A worker building the unfinished hut is told to build something else:
// the hut is kept when the type is the same, and disbanded (where the game
// disbands unfinished units) when it is not, on the client as on the
// master.
TEST_F(Dispatch, TheKeepOrDisbandRuleHoldsOnEveryCopy)
{
    struct case_t {
        const char *what;
        int type;
        bool disbanded;
    } cases[] = {
        {"keep", 2, false},
        {"disband", 0, true},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.what);
        auto start = [&](role r) {
            reset_net();
            load_game();
            set_g_disband_unfinished_units(1);
            resume_build_task(U("digger"), U("shed"), 1, 6, 3);
            become(r);
        };
        start(role::master);
        net_set_build_task(U("digger"), c.type, 3, 6, 4);
        ASSERT_EQ(sent().size(), 1u);
        const std::string packet = sent()[0].text;
        const std::string on_master = game_state();
        EXPECT_EQ(on_master.find("#4 @6,3 s1 \"\" busy 0\n") == std::string::npos, c.disbanded);
        start(role::client);
        receive_packet(1, packet.c_str());
        EXPECT_EQ(game_state(), on_master);
    }
}

// With the traffic display on, every packet received and the flushes go
// to all sides too; it is off unless a program turns it on.
TEST_F(Dispatch, TheTrafficDisplayShowsPacketsWhenOn)
{
    EXPECT_EQ(show_traffic, 0);
    become(role::client);
    queue_incoming(1, "S1 fin 0");
    headless::clear();
    flush_incoming_queue(10);
    EXPECT_TRUE(pelko_test::notice_texts_of(side_n(1)).empty());
    show_traffic = 1;
    queue_incoming(1, "S1 fin 0");
    flush_incoming_queue(10);
    const std::vector<std::string> shown = pelko_test::notice_texts_of(side_n(1));
    EXPECT_EQ(shown, (std::vector<std::string>{"Starting to flush the incoming queue.",
                                                "1 packets flushed from the incoming queue.",
                                                "The incoming queue is empty."}));
}

// A copy that quits leaves its sides to the run pass, on the master that
// takes its "Q" and on a client that takes the relay: their turns end
// without them.  A side whose machine player is still there is waited for.
TEST_F(Dispatch, ACopyThatQuitsLeavesItsSidesToTheRunPass)
{
    struct case_t {
        role r;
        int32_t from;
        const char *packet;
        bool quits;
    } cases[] = {
        {role::master, 2, "Q2", true},
        {role::client, 1, "Q3", true},
        {role::client, 1, "Q4", false},
    };
    static a_remote_ui shown{};
    static a_remote_ai machine{};
    for (const case_t &c : cases) {
        SCOPED_TRACE(std::string(role_name(c.r)) + " " + c.packet);
        reset_net();
        load_game();
        if (c.r == role::master)
            master_with_client();
        else
            become(role::client);
        a_player *player = side_n(1)->player;
        if (player == nullptr) {
            player = add_player();
            side_n(1)->player = player;
        }
        player->rid = c.r == role::master ? 2 : 3;
        // No side ends its turn by itself.
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            side->autofinish = 0;
        side_n(1)->ui = nullptr;
        side_n(1)->remote_ui = &shown;
        side_n(1)->remote_ai = &machine;
        receive_packet(c.from, c.packet);
        EXPECT_FALSE(refused_warning());
        EXPECT_EQ(side_n(1)->remote_ui == nullptr, c.quits);
        EXPECT_EQ(side_n(1)->remote_ai == nullptr, c.quits);
        for (int pass = 0; pass < 20 && side_n(1)->finishedturn == 0; ++pass)
            run_game(10);
        EXPECT_EQ(side_n(1)->finishedturn, c.quits ? 1 : 0);
        EXPECT_EQ(side_n(2)->finishedturn, 0);
        side_n(1)->remote_ui = nullptr;
        side_n(1)->remote_ai = nullptr;
    }
}

// A main goal for a unit without a plan is released by the receiver (the
// leak checker sees it otherwise), and a unit with a plan keeps it.
TEST_F(Dispatch, AMainGoalNobodyKeepsIsReleased)
{
    become(role::client);
    receive_packet(1, "U1 6 maingoal 6 3 4 0 0");
    EXPECT_FALSE(refused_warning());
    EXPECT_EQ(U("post")->plan, nullptr);
    receive_packet(1, "U1 1 maingoal 6 3 4 0 0");
    ASSERT_NE(U("digger")->plan->goal, nullptr);
    EXPECT_EQ(U("digger")->plan->goal->type, 6);
}

// What the painters may have changed at a cell, layer by layer; a layer
// that was never made is left out.
std::string cell_layers(int x, int y)
{
    std::string s = "terrain " + std::to_string(terrain_at(x, y));
    for (int t = 0; t < numttypes; ++t)
        if (aux_terrain_defined(t))
            s += " aux" + std::to_string(t) + " " + std::to_string(aux_terrain_at(x, y, t));
    auto layer = [&](const char *name, bool made, int value) {
        if (made)
            s += std::string(" ") + name + " " + std::to_string(value);
    };
    layer("people", area.people_sides != nullptr, area.people_sides != nullptr ? people_side_at(x, y) : 0);
    layer("control", area.control_sides != nullptr, area.control_sides != nullptr ? control_side_at(x, y) : 0);
    layer("feature", area.features != nullptr, area.features != nullptr ? raw_feature_at(x, y) : 0);
    layer("elev", area.elevations != nullptr, area.elevations != nullptr ? elev_at(x, y) : 0);
    layer("temp", area.temperatures != nullptr, area.temperatures != nullptr ? temperature_at(x, y) : 0);
    layer("wind", area.winds != nullptr, area.winds != nullptr ? raw_wind_at(x, y) : 0);
    for (int m = 0; m < nummtypes; ++m)
        layer(("m" + std::to_string(m)).c_str(), cell_material_defined(m),
              cell_material_defined(m) ? material_at(x, y, m) : 0);
    return s;
}

// Every painter's packet, which only the master sends: a client applies
// it at the cell it names, and the master refuses it from a client.
TEST_F(Dispatch, ThePaintKindsApplyFromTheMasterOnly)
{
    struct case_t {
        const char *packet;
        const char *painted;  // in cell_layers at (4, 3) afterwards
    } cases[] = {
        {"Wcell 1 4 3 0 2", "terrain 2"},
        {"Wbord 1 4 3 2 3 1", "aux3 4"},
        {"Wconn 1 4 3 0 1 1", "aux1 1"},
        {"Wcoat 1 4 3 0 4 2", "aux4 2"},
        {"Wpeop 1 4 3 0 2", "people 2"},
        {"Wctrl 1 4 3 0 3", "control 3"},
        {"Wfeat 1 4 3 0 7", "feature 7"},
        {"Welev 1 4 3 0 0 50 0", "elev 50"},
        {"Wtemp 1 4 3 0 20", "temp 20"},
        {"Wm 1 4 3 0 0 9", "m0 9"},
        {"Wwind 1 4 3 0 2 3", "wind 26"},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.packet);
        reset_net();
        load_game();
        become(role::client);
        const std::string before = cell_layers(4, 3);
        EXPECT_EQ(before.find(c.painted), std::string::npos) << before;
        receive_packet(1, c.packet);
        EXPECT_FALSE(refused_warning());
        EXPECT_NE(cell_layers(4, 3).find(c.painted), std::string::npos) << cell_layers(4, 3);
        // A neighbour keeps its cell: radius 0 paints one cell.
        EXPECT_EQ(cell_layers(4, 4).find(c.painted), std::string::npos) << cell_layers(4, 4);
        EXPECT_TRUE(sent().empty());

        reset_net();
        load_game();
        master_with_client();
        const std::string on_master = cell_layers(4, 3);
        receive_packet(2, c.packet);
        EXPECT_TRUE(refused_warning());
        EXPECT_EQ(cell_layers(4, 3), on_master);
        EXPECT_TRUE(sent().empty());
    }
}

// The kinds and commands no command of a client sends, as a client takes
// them from the master: the designer's creation and disbanding, the
// version, chat and the save; names in saves are plain or refused.
TEST_F(Dispatch, TheMastersOwnKindsApplyOnAClient)
{
    pelko_test::ProcessSettingsKept kept;
    pelko_test::TempDir home;
    setenv("PELKO_HOME", home.path().c_str(), 1);
    const std::string own_version = std::string("V") + version_string();
    struct case_t {
        std::string packet;
        bool taken;
        bool (*applied)();
    } cases[] = {
        {"Cdesigner-create-unit 1 0 1 3 3", true,
         [] {
             a_unit *unit = unit_at(3, 3);
             return unit != nullptr && unit->type == 0 && unit->side == side_n(1);
         }},
        {"Cdesigner-create-unit 1 9 1 3 3", false, [] { return unit_at(3, 3) == nullptr; }},
        {"Cdesigner-disband 1 0 0 0 0", true, [] { return !alive(U("digger")); }},
        {own_version, true,
         [] { return !reported("should not link up"); }},
        {"Vold-0.1", true,
         [] {
             return reported(std::string("Pelko versions \"old-0.1\" and \"")
                                                + version_string() + "\" should not link up");
         }},
        {"c3 hello there", true,
         [] {
             for (const headless::Call &call : headless::calls())
                 if (call.name == "send_chat")
                     return call.args == std::vector<int>{3};
             return false;
         }},
        {"c100 hello", false, [] { return headless::calls().empty(); }},
        {"wnet-save.g", true,
         [] { return std::filesystem::exists(std::string(getenv("PELKO_HOME")) + "/net-save.g"); }},
        {"w.hidden.g", false,
         [] { return !std::filesystem::exists(std::string(getenv("PELKO_HOME")) + "/.hidden.g"); }},
        {"w", false, [] { return true; }},
        {"wnet-save.plk", true,
         [] { return std::filesystem::exists(std::string(getenv("PELKO_HOME")) + "/net-save.plk"); }},
        // Only a saved game's name is written.
        {"w Pelko.Warnings", false,
         [] { return !std::filesystem::exists(std::string(getenv("PELKO_HOME")) + "/ Pelko.Warnings"); }},
        {"wnotes.txt", false,
         [] { return !std::filesystem::exists(std::string(getenv("PELKO_HOME")) + "/notes.txt"); }},
        {"w.g", false, [] { return !std::filesystem::exists(std::string(getenv("PELKO_HOME")) + "/.g"); }},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.packet);
        reset_net();
        load_game();
        become(role::client);
        headless::clear();
        receive_packet(1, c.packet.c_str());
        EXPECT_EQ(refused_warning(), !c.taken);
        EXPECT_TRUE(c.applied());
        EXPECT_TRUE(sent().empty());
    }
}

// A client that takes a delay or an emptied agenda from the master shows it
// in the unit's panel at once, as the master does when it applies its own.
TEST_F(Dispatch, AUnitsDelayAndEmptiedAgendaTellItsDisplayOnAClient)
{
    for (const char *packet : {"U1 1 delay 1", "U1 1 clragenda 0"}) {
        SCOPED_TRACE(packet);
        reset_net();
        load_game();
        become(role::client);
        headless::clear();
        receive_packet(1, packet);
        EXPECT_FALSE(refused_warning());
        int told = 0;
        for (const headless::Call &call : headless::calls())
            told += call.name == "update_unit_display" && call.unit == U("digger");
        EXPECT_EQ(told, 1);
    }
}

std::vector<int> &assignment_rows_told()
{
    static std::vector<int> rows;
    return rows;
}

// After an update refused: no player is named dan, and two players made
// later take ids above the others.
bool players_made_later_take_valid_ids()
{
    for (const a_player *player = playerlist; player != nullptr; player = player->next)
        if (player->name != nullptr && std::string(player->name) == "dan")
            return false;
    const int before = nextplayerid;
    const int first = add_player()->id, second = add_player()->id;
    return first == before && second == before + 1 && first >= 0 && second > first;
}

// The assignment forms on a client during player setup, each through its
// operation, with the rows the interface is told of; "update" tells none.
TEST_F(Dispatch, TheAssignmentFormsOnAClient)
{
    struct case_t {
        const char *packet;
        bool taken;
        std::vector<int> told;
        bool (*applied)();
    } cases[] = {
        {"a-1 add", true, {4}, [] { return numsides == 4 && assignments[4].player != nullptr; }},
        {"a0 remove 3", true, {3, 3}, [] { return numsides == 2; }},
        {"a1 advantage 4", true, {1}, [] { return assignments[1].player->initial_advantage == 4; }},
        {"a2 ai mplayer", true, {2},
         [] {
             const char *name = assignments[2].player->ai_type_name;
             return name != nullptr && std::string(name) == "mplayer";
         }},
        {"a2 ai ", true, {2}, [] { return assignments[2].player->ai_type_name == nullptr; }},
        {"a1 exchange 2", true, {2, 1}, [] { return assignments[1].player->id == 1 && assignments[2].player->id == 0; }},
        {"a1 rename -1", true, {1}, [] { return std::string(side_n(1)->name) != "Ones"; }},
        {"a7 update bob,mplayer@here", true, {},
         [] {
             // No player has the id 7: a new one is made with that id, the
             // master's, and a player made later takes another.
             const a_player *bob = find_player(7);
             return bob != nullptr && bob->name != nullptr && std::string(bob->name) == "bob"
                    && numsides == 3 && add_player()->id > 7;
         }},
        {"a0 update carl,mplayer@there", true, {},
         [] { return find_player(0) != nullptr && std::string(find_player(0)->name) == "carl"; }},
        // Ids are 16 bits wide: the largest id a player may be given
        // leaves room for the next one made, which takes the id above.
        {"a32766 update dan,mplayer@there", true, {},
         [] { return find_player(32766) != nullptr && add_player()->id == 32767; }},
        // One that leaves none, or lies past every id, is refused, and
        // the players made later take valid ids.
        {"a32767 update dan,mplayer@there", false, {}, players_made_later_take_valid_ids},
        {"a32768 update dan,mplayer@there", false, {}, players_made_later_take_valid_ids},
        {"a-1 update dan,mplayer@there", false, {}, players_made_later_take_valid_ids},
        {"a1 advantage 99999999999", false, {}, [] { return assignments[1].player->initial_advantage == 1; }},
        {"a99 rename 0", false, {}, [] { return true; }},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.packet);
        reset_net();
        load_game();
        make_trial_assignments();
        for (int row = 1; row <= 3; ++row)
            assignments[row].player->initial_advantage = 1;
        become(role::client);
        current_stage = STAGE_PLAYER_PRE_SETUP;
        update_assignment_callback = [](int row) { assignment_rows_told().push_back(row); };
        assignment_rows_told().clear();
        headless::clear();
        // A form refused while the game is set up ends the client: the
        // game cannot start without its players.
        EXPECT_EQ(ends_the_client(c.packet), !c.taken);
        EXPECT_EQ(refused_warning(), !c.taken);
        EXPECT_EQ(reported("(the players), and the game cannot start without it"), !c.taken);
        EXPECT_TRUE(c.applied());
        EXPECT_EQ(assignment_rows_told(), c.told);
        EXPECT_TRUE(sent().empty());
    }
    update_assignment_callback = nullptr;
}

// "f" and "g" with a name load the master's module on a client in the
// game-load stage; a name from a packet is a plain file name or refused,
// and the client, which cannot start the game without it, ends saying so.
TEST_F(Dispatch, AClientLoadsTheModuleTheMasterNames)
{
    struct case_t {
        const char *packet;
        bool loaded;
        const char *name;
    } cases[] = {
        {"g net-game", true, "net-game"},
        {"f net-game.g", true, "net-game.g"},
        {"f ../lib/net-game.g", false, ""},
        {"f .net-game.g", false, ""},
        {"f lib/net-game.g", false, ""},
        {"f ", false, ""},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.packet);
        modtest::init_engine();
        become(role::client);
        current_stage = STAGE_GAME_LOAD;
        headless::clear();
        EXPECT_EQ(ends_the_client(c.packet), !c.loaded);
        EXPECT_EQ(reported("Cannot load the host's game \"" + std::string(c.packet + 2)
                           + "\": a copy takes from the host only a plain file name, without a directory and "
                             "not beginning with a dot"),
                  !c.loaded);
        ASSERT_EQ(mainmodule != nullptr && mainmodule->loaded, c.loaded);
        if (c.loaded) {
            EXPECT_STREQ(c.packet[0] == 'f' ? mainmodule->filename : mainmodule->name, c.name);
            EXPECT_NE(side_n(3), nullptr);
        }
        EXPECT_TRUE(sent().empty());
    }
}

}  // namespace
}  // namespace nettest
