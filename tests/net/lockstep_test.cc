// The master's passes and what follows them: run packets, checksums, the
// lockstep clock, out-of-step reports and their dump files; the stage
// announcements and game texts in packets.
#include <cstdio>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "core/generic.h"
#include "core/timestuff.h"
#include "core/util.h"
#include "gdl/module.h"
#include "net/packets.h"
#include "net/setup.h"
#include "setup/init.h"
#include "tests/net/net_fixture.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"
#include "world/side.h"

namespace nettest {
namespace {

a_unit *U(const char *sym) { return pelko_test::unit_by_symbol(sym); }

bool noticed(const std::string &text)
{
    for (const headless::Notice &n : headless::notices())
        if (n.text.find(text) != std::string::npos)
            return true;
    return false;
}

int64_t fixed_clock() { return 1900000000; }

class Lockstep : public NetTest {
  public:
    void SetUp() override
    {
        NetTest::SetUp();
        dir.chdir_into();
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            side->autofinish = 0;
    }
    // The master's productive first pass; its packets.
    std::vector<std::string> master_pass()
    {
        become(role::master);
        wall_clock = fixed_clock;
        install_lockstep_clock();
        set_g_run_serial_number(41);
        int n = 0;
        for (int i = 0; i < 5 && n <= 0; ++i) {
            serial_before = g_run_serial_number();
            rand_before = randstate;
            n = net_run_game(10);
        }
        EXPECT_GT(n, 0);
        return texts_sent();
    }
    // The same game loaded again, on a client in play.
    void become_a_client_of_the_same_game()
    {
        reset_net();
        reset_timestuff();
        load_game();
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            side->autofinish = 0;
        become(role::client);
        install_lockstep_clock();
        current_stage = STAGE_GAME_READY;
    }
    pelko_test::TempDir dir;
    int serial_before = 0;
    int32_t rand_before = 0;
};

TEST_F(Lockstep, AloneAPassSendsNothing)
{
    become(role::alone);
    for (int i = 0; i < 5; ++i)
        net_run_game(10);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(process_packets, 1);
}

// A productive pass sends the run packet with the serial number, random
// state and clock noted before it, then the checksum after it; a client
// runs no pass of its own.
TEST_F(Lockstep, AProductivePassSendsItsRunAndChecksum)
{
    const std::vector<std::string> texts = master_pass();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "X10 " + std::to_string(serial_before) + " " + std::to_string(rand_before)
                            + " 1900000000");
    EXPECT_EQ(texts[1], "Z1 " + std::to_string(game_checksum()));
    for (const sent_packet &p : sent())
        EXPECT_EQ(p.rid, 2);
    EXPECT_EQ(wall_clock(), 1900000000);

    become(role::client);
    EXPECT_EQ(net_run_game(10), 0);
    EXPECT_TRUE(sent().empty());
}

TEST_F(Lockstep, AfterTheEndOfTheGameARunGoesWithoutItsChecksum)
{
    become(role::master);
    endofgame = 1;
    int n = 0;
    for (int i = 0; i < 5 && n <= 0; ++i)
        n = net_run_game(10);
    if (n > 0) {
        ASSERT_EQ(texts_sent().size(), 1u);
        EXPECT_EQ(texts_sent()[0][0], 'X');
    } else {
        EXPECT_TRUE(sent().empty());
    }
    endofgame = 0;
}

// A client that replays the master's pass from its run packet reaches the
// same state: the checksum packet matches, and the lockstep clock reads
// what the master read.
TEST_F(Lockstep, AClientReplaysThePassToTheSameChecksum)
{
    const std::vector<std::string> texts = master_pass();
    ASSERT_EQ(texts.size(), 2u);
    const std::string on_master = game_state();
    const int32_t sum = game_checksum();

    become_a_client_of_the_same_game();
    headless::clear();
    for (const std::string &text : texts)
        receive_packet(1, text.c_str());
    EXPECT_EQ(game_checksum(), sum);
    EXPECT_EQ(game_state(), on_master);
    EXPECT_FALSE(noticed("out of sync"));
    EXPECT_EQ(wall_clock(), 1900000000);
    EXPECT_TRUE(sent().empty());
}

// A client whose machine players decide only after it has replayed several
// of the master's passes still has them plan for a turn that began among
// those passes, although the passes after the turn's start cleared the call
// (on the master its machine players decide between every two passes).
TEST_F(Lockstep, AClientPlansForATurnThatBeganAmongThePassesItReplayed)
{
    // The master's pass that begins the first turn, then the run packet of
    // its next pass, which clears the call to plan there.
    std::vector<std::string> texts = master_pass();
    ASSERT_EQ(need_ai_planning, 1);
    const std::string next = "X10 " + std::to_string(g_run_serial_number()) + " "
                             + std::to_string(randstate) + " 1900000000";
    net_run_game(10);
    ASSERT_EQ(need_ai_planning, 0);
    texts.push_back(next);

    become_a_client_of_the_same_game();
    need_ai_planning = 0;
    for (const std::string &text : texts)
        receive_packet(1, text.c_str());
    EXPECT_EQ(g_run_serial_number(), serial_before + 2);
    EXPECT_EQ(need_ai_planning, 1);
}

// The checksum counts each field as a signed number: a task argument
// changed by d changes the sum by d.
TEST_F(Lockstep, TheChecksumFollowsEachFieldItSums)
{
    push_build_task(U("digger"), 2, 3, 6, 4);
    const int32_t before = game_checksum();
    U("digger")->plan->tasks->args[3] += 5;
    EXPECT_EQ(game_checksum(), before + 5);
    U("digger")->plan->tasks->args[3] -= 1000;
    EXPECT_EQ(game_checksum(), before - 995);
    U("rider")->hp -= 1;
    EXPECT_EQ(game_checksum(), before - 996);
    side_n(2)->finishedturn = 1;
    EXPECT_EQ(game_checksum(), before - 995);
}

// A client out of step tells the master and everybody at every differing
// checksum and dumps its state once; the master, told, dumps once too.
TEST_F(Lockstep, OutOfStepIsReportedEveryTimeAndDumpedOnce)
{
    become(role::client);
    current_stage = STAGE_GAME_READY;
    const int32_t sum = game_checksum();
    const std::string wrong = std::to_string(sum + 7);
    receive_packet(1, ("Z1 " + wrong).c_str());
    const std::string told = "Game is out of sync! (received " + wrong + " from #1, computed "
                             + std::to_string(sum) + ")";
    EXPECT_TRUE(noticed(told));
    EXPECT_TRUE(noticed("Checksums dumped into Pelko-Client.Csums"));
    EXPECT_EQ(texts_sent(), (std::vector<std::string>{"Echecksum 2 " + std::to_string(sum) + " " + wrong}));
    const std::string dump = dir.read("Pelko-Client.Csums");
    std::vector<std::string> lines = pelko_test::lines_of(dump);
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(lines[0], "CLIENT (rid 2) checksums at first sync error:");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "GAME  net-game");
    EXPECT_EQ(lines[4], "TURN " + std::to_string(g_turn()) + "  RUN #" + std::to_string(g_run_serial_number()));
    EXPECT_EQ(lines[6], "RANDSTATE " + std::to_string(randstate));
    EXPECT_EQ(lines[8].rfind("SIDE 0 ", 0), 0u);
    EXPECT_EQ(lines[9], "self_unit_id 0");
    // A unit with its plan and a task.
    EXPECT_NE(dump.find("UNIT #1 "), std::string::npos);
    EXPECT_NE(dump.find("\nside 1\ntype worker\nnumber "), std::string::npos) << dump;
    EXPECT_NE(dump.find("\thp 3\n") == std::string::npos ? dump.find("\nhp 3\n") : 0, std::string::npos);
    EXPECT_NE(dump.find("UNIT #3 "), std::string::npos);
    EXPECT_NE(dump.find("\ntransport 2\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\n\tPLAN "), std::string::npos);
    EXPECT_NE(dump.find("\n\taicontrol "), std::string::npos);

    // Again: told, not dumped.
    sent().clear();
    headless::clear();
    receive_packet(1, ("Za1 " + wrong).c_str());
    EXPECT_TRUE(noticed(told.substr(0, told.size() - 1) + ", before run_game)"));
    EXPECT_FALSE(noticed("Checksums dumped"));
    EXPECT_EQ(dir.read("Pelko-Client.Csums"), dump);
    EXPECT_EQ(sent().size(), 1u);

    // A matching checksum says nothing.
    headless::clear();
    receive_packet(1, ("Z1 " + std::to_string(sum)).c_str());
    EXPECT_TRUE(headless::notices().empty());

    // The master told of it.
    reset_net();
    reset_lockstep();
    load_game();
    become(role::master);
    headless::clear();
    receive_packet(2, "Echecksum 2 5 6");
    EXPECT_TRUE(noticed("Error from #2, \"checksum 2 5 6\""));
    EXPECT_TRUE(noticed("Checksums dumped into Pelko-Master.Csums"));
    EXPECT_EQ(pelko_test::lines_of(dir.read("Pelko-Master.Csums"))[0],
              "MASTER (rid 1) checksums at first sync error:");
    EXPECT_TRUE(sent().empty());
}

// A task's dump: its display name capitalised and its counters.
TEST_F(Lockstep, TheDumpShowsEachTask)
{
    push_build_task(U("digger"), 2, 3, 6, 4);
    become(role::alone);
    dump_checksums("TITLE");
    const std::string dump = dir.read("Pelko.Csums");
    const size_t at = dump.find("\t\tTASK ");
    ASSERT_NE(at, std::string::npos) << dump;
    EXPECT_TRUE(isupper(static_cast<unsigned char>(dump[at + 7])));
    EXPECT_NE(dump.find("\t\targs 0: 2\n\t\targs 1: 0\n\t\targs 2: 0\n\t\targs 3: 3\n", at), std::string::npos) << dump;
    EXPECT_NE(dump.find("\t\targs 5: ", at), std::string::npos);
    EXPECT_NE(dump.find("\t\texecnum 0\n\t\tretrynum 0\n", at), std::string::npos);
}

// The stage announcements: the random state before "vOK" and before
// "aOK", so that every copy synthesises from the master's.
TEST_F(Lockstep, TheStagesAreAnnouncedWithTheRandomState)
{
    become(role::master);
    randstate = 12345;
    start_game_load_stage();
    start_variant_setup_stage();
    start_player_pre_setup_stage();
    start_player_setup_stage();
    randstate = 777;
    start_game_ready_stage();
    EXPECT_EQ(texts_sent(), (std::vector<std::string>{"s", "vSTART", "R12345", "vOK", "aSTART", "R777", "aOK"}));
}

// The module the master tells the others to load: its file when it was
// read from one, else its name; to every other copy online.
TEST_F(Lockstep, TheModuleIsNamedByFileOrByName)
{
    become(role::master);
    online[3] = 1;
    broadcast_game_module();
    mainmodule->filename = copy_game_text("net-game.g");
    broadcast_game_module();
    EXPECT_EQ(texts_sent(), (std::vector<std::string>{"g net-game", "g net-game", "f net-game.g",
                                                      "f net-game.g"}));
    EXPECT_EQ(sent()[0].rid, 2);
    EXPECT_EQ(sent()[1].rid, 3);
}

TEST_F(Lockstep, GameTextGoesInPacketsOfTwoHundred)
{
    become(role::master);
    const std::string text(450, 'x');
    add_to_packet(text.c_str());
    EXPECT_EQ(texts_sent(), (std::vector<std::string>{std::string(200, 'x'), std::string(200, 'x')}));
    flush_write();
    ASSERT_EQ(texts_sent().size(), 3u);
    EXPECT_EQ(texts_sent()[2], std::string(50, 'x'));
    // A buffer that would pass the size goes first.
    add_to_packet(std::string(150, 'a').c_str());
    add_to_packet(std::string(60, 'b').c_str());
    EXPECT_EQ(texts_sent().size(), 4u);
    EXPECT_EQ(texts_sent()[3], std::string(150, 'a'));
    flush_write();
    flush_write();
    EXPECT_EQ(texts_sent().size(), 5u);
    EXPECT_EQ(texts_sent()[4], std::string(60, 'b'));
    for (const sent_packet &p : sent())
        EXPECT_EQ(p.rid, 0);
}

// Every copy gives each copy taking part a player from its spec, reusing
// the players named "?" in list order first.
TEST_F(Lockstep, RemotePlayersReuseTheUnnamedOnesInOrder)
{
    become(role::client);
    a_player *first = add_player();
    first->name = copy_game_text("?");
    a_player *named = add_player();
    named->name = copy_game_text("ann");
    a_player *second = add_player();
    second->name = copy_game_text("?");
    receive_packet(1, "p1 hal,mplayer@host");
    receive_packet(1, "p2 bob@there");
    receive_packet(1, "p3 cy@far");
    const int before = numplayers;
    add_remote_players();
    EXPECT_EQ(first->rid, 1);
    EXPECT_STREQ(first->name, "hal");
    EXPECT_STREQ(first->ai_type_name, "mplayer");
    EXPECT_EQ(second->rid, 2);
    EXPECT_STREQ(second->name, "bob");
    EXPECT_EQ(named->rid, 0);
    EXPECT_EQ(numplayers, before + 1);
    EXPECT_EQ(find_player(numplayers - 1)->rid, 3);
    // A side played on another copy gets that copy's remote display.
    side_n(2)->player = second;
    init_remote_ui(side_n(2));
    ASSERT_NE(side_n(2)->remote_ui, nullptr);
    EXPECT_EQ(side_n(2)->remote_ui->rid, 2);
}

}  // namespace
}  // namespace nettest
