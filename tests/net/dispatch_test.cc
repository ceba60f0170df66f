// The dispatcher beyond the commands' packets: the master's control kinds
// and the setup forms on a client, what the master accepts from a client
// and relays, the checks of numbers, types, cells and names, the quit of a
// copy, and build tasks arriving as the master applied them.
#include <string>
#include <vector>

#include "core/generic.h"
#include "headless/frontend.h"
#include "net/packets.h"
#include "setup/init.h"
#include "tests/net/net_fixture.h"

namespace nettest {
namespace {

a_unit *U(const char *sym) { return pelko_test::unit_by_symbol(sym); }

bool refused_warning()
{
    for (const std::string &r : pelko_test::report_texts())
        if (r.find("Refused packet from #") != std::string::npos
            || r.find("Packet not recognized") != std::string::npos)
            return true;
    return false;
}

class Dispatch : public NetTest {
  public:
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
        {"U1 1 clragenda 0", false, false},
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
        {"Q3", false, false},
        {"E2 1 2 3", true, false},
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
        {"X1 2 3", false, false},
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
    }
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
    } cases[] = {
        {"s", STAGE_NOT_STARTED, true},
        {"s", STAGE_GAME_LOAD, false},
        {"vSTART", STAGE_GAME_LOAD, true},
        {"vOK", STAGE_VARIANT_SETUP, true},
        {"vOK", STAGE_GAME_LOAD, false},
        {"v 1 1 0 0", STAGE_PLAYER_PRE_SETUP, true},
        {"v 1 1 0 0", STAGE_GAME_READY, false},
        {"v 9 1 0 0", STAGE_PLAYER_PRE_SETUP, false},
        {"aSTART", STAGE_PLAYER_PRE_SETUP, true},
        {"aSTART", STAGE_PLAYER_SETUP, false},
        {"aOK", STAGE_PLAYER_SETUP, true},
        {"aOK", STAGE_GAME_READY, false},
        {"R77", STAGE_PLAYER_SETUP, true},
        {"R77", STAGE_GAME_READY, false},
        {"X1 2 3", STAGE_GAME_READY, true},
        {"X1 2 3", STAGE_PLAYER_SETUP, false},
        {"Z2 5", STAGE_GAME_READY, true},
        {"f", STAGE_GAME_LOAD, true},
        {"f", STAGE_GAME_READY, false},
        {"f ../net-game.g", STAGE_GAME_LOAD, false},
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
        receive_packet(1, c.packet);
        EXPECT_EQ(refused_warning(), !c.taken);
        EXPECT_TRUE(sent().empty());
        if (c.taken && c.packet[0] == 'R') {
            EXPECT_EQ(randstate, 77);
        }
    }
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
    receive_packet(1, "r4");
    EXPECT_EQ(my_rid, 4);
    receive_packet(1, "r5");
    EXPECT_EQ(my_rid, 4);
    receive_packet(1, "p7 carl,mplayer");
    EXPECT_EQ(online[7], 1);
    EXPECT_GE(numremotes, 7);
    ASSERT_NE(remote_player_specs[7], nullptr);
    EXPECT_STREQ(remote_player_specs[7], "carl,mplayer");
    receive_packet(1, "p100 dan");
    EXPECT_TRUE(refused_warning());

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

}  // namespace
}  // namespace nettest
