// A game started for designers between copies: the master's word that
// every side with a display designs ("aDESIGN", before the player setup),
// how a client takes it and the master's other word of that kind (-noai,
// "aNOAI"), the master's word that the sides of a copy that
// left design no more, and games of the headless and window programs as
// processes on 127.0.0.1 in which every copy makes the same sides
// designers, tells the player so, and plays the first turn once every
// designer has left design mode, or once a copy whose side still designs
// is gone.  Every wait follows the copies' output or
// their end, within a bound; a copy still running then is killed by its
// process id.
#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "core/frontend.h"
#include "headless/frontend.h"
#include "net/departures.h"
#include "net/packets.h"
#include "net/setup.h"
#include "setup/cmdline.h"
#include "setup/init.h"
#include "tests/gdl/module_support.h"
#include "tests/net/net_fixture.h"
#include "tests/net/program_copies.h"
#include "tests/support/copies.h"
#include "tests/support/engine.h"
#include "tests/support/text.h"
#include "world/side.h"

namespace nettest {
namespace {

using pelko_test::Copy;

bool refused()
{
    for (const std::string &r : pelko_test::report_texts())
        if (r.find("Refused packet from #") != std::string::npos)
            return true;
    return false;
}

class DesignersPacket : public NetTest {
  public:
    void TearDown() override
    {
        allbedesigners = 0;
        initially_no_ai = 0;
        NetTest::TearDown();
    }
    // A fresh copy of the role, its stage and its own -design.
    void start(role r, int stage, int designers)
    {
        reset_net();
        reset_dispatch();
        reset_departures();
        load_game();
        become(r);
        current_stage = stage;
        allbedesigners = designers;
        initially_no_ai = 0;
        headless::clear();
    }
};

// The master's settings that every copy takes before its player setup,
// each with its packet: -design and -noai.
struct host_setting {
    const char *option;
    std::string packet;
    int *setting;
};
const host_setting host_settings[] = {
    {"-design", "aDESIGN", &allbedesigners},
    {"-noai", "aNOAI", &initially_no_ai},
};

// The master says each of its settings before the player setup, in the
// order of the table, and says nothing more without them.
TEST_F(DesignersPacket, TheMasterSaysItBeforeThePlayerSetup)
{
    for (int designers : {0, 1}) {
        for (int no_ai : {0, 1}) {
            SCOPED_TRACE(std::to_string(designers) + " " + std::to_string(no_ai));
            start(role::master, STAGE_PLAYER_PRE_SETUP, designers);
            initially_no_ai = no_ai;
            start_player_setup_stage();
            std::vector<std::string> texts;
            for (const sent_packet &p : sent())
                texts.push_back(p.text);
            std::vector<std::string> expected;
            if (designers)
                expected.push_back("aDESIGN");
            if (no_ai)
                expected.push_back("aNOAI");
            expected.push_back("aSTART");
            EXPECT_EQ(texts, expected);
            for (const sent_packet &p : sent())
                EXPECT_EQ(p.rid, 2);
        }
    }
}

// A client takes the master's word exactly as it is sent, from the master,
// once the master's module is here and before its player setup; anything
// else is refused with a warning and changes nothing.  No client may give
// it to the master.
TEST_F(DesignersPacket, AClientTakesItWholeFromTheMasterBeforeItsPlayerSetup)
{
    for (const host_setting &h : host_settings) {
        std::string lowercase = h.packet;
        for (char &c : lowercase)
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        struct case_t {
            const char *what;
            role as;
            int32_t from;
            std::string packet;
            int stage;
            bool taken;
        } cases[] = {
            {"in the variant setup", role::client, 1, h.packet, STAGE_VARIANT_SETUP, true},
            {"in the player pre-setup", role::client, 1, h.packet, STAGE_PLAYER_PRE_SETUP, true},
            {"in the player setup", role::client, 1, h.packet, STAGE_PLAYER_SETUP, false},
            {"once ready", role::client, 1, h.packet, STAGE_GAME_READY, false},
            {"from another copy", role::client, 3, h.packet, STAGE_PLAYER_PRE_SETUP, false},
            {"with a number", role::client, 1, h.packet + " 1", STAGE_PLAYER_PRE_SETUP, false},
            {"with a letter more", role::client, 1, h.packet + "S", STAGE_PLAYER_PRE_SETUP, false},
            {"cut short", role::client, 1, h.packet.substr(0, h.packet.size() - 1), STAGE_PLAYER_PRE_SETUP,
             false},
            {"in lowercase", role::client, 1, lowercase, STAGE_PLAYER_PRE_SETUP, false},
            {"to the master", role::master, 2, h.packet, STAGE_NOT_STARTED, false},
            {"to the master in its player pre-setup", role::master, 2, h.packet, STAGE_PLAYER_PRE_SETUP, false},
        };
        for (const case_t &c : cases) {
            SCOPED_TRACE(std::string(h.option) + ": " + c.what);
            start(c.as, c.stage, 0);
            receive_packet(c.from, c.packet.c_str());
            for (const host_setting &other : host_settings)
                EXPECT_EQ(*other.setting, c.taken && other.setting == h.setting ? 1 : 0) << other.option;
            EXPECT_EQ(refused(), !c.taken);
            EXPECT_EQ(current_stage, c.stage);
            EXPECT_TRUE(sent().empty()) << sent().front();
        }
        // Before the master's module is here, nothing of its game is taken.
        modtest::init_engine();
        become(role::client);
        current_stage = STAGE_GAME_LOAD;
        headless::clear();
        receive_packet(1, h.packet.c_str());
        EXPECT_EQ(*h.setting, 0);
        EXPECT_TRUE(refused());
    }
}

// A client started with -design of its own designs only as its master
// says: the master's start of the game load sets it aside.
TEST_F(DesignersPacket, AClientsOwnDesignOptionGivesWayToTheMasters)
{
    start(role::client, STAGE_NOT_STARTED, 1);
    receive_packet(1, "s");
    EXPECT_EQ(current_stage, STAGE_GAME_LOAD);
    EXPECT_EQ(allbedesigners, 0);
    EXPECT_FALSE(refused());
}

// The side played from the copy rid, made a designer.
void designing(a_side *side, int32_t rid)
{
    a_player *player = add_player();
    player->rid = rid;
    side->player = player;
    become_designer(side);
}

// A copy that leaves while its side designs: once the master has taken its
// quit (the copy's own, or the master's for a copy it lost) and relayed
// it, it takes the side out of design mode as the design command would,
// for every copy still in the game; the master's own designer stays.  Once
// the master's play has ended, nothing more goes out.
TEST_F(DesignersPacket, TheMasterTakesTheSidesOfACopyThatLeftOutOfDesignMode)
{
    struct case_t {
        const char *what;
        int32_t from;
        int play_ended;
        std::vector<std::string> texts;
    } cases[] = {
        {"its own quit", 2, 0, {"Q2", "S2 designer 0"}},
        {"lost by the master", 1, 0, {"Q2", "S2 designer 0"}},
        {"after the master's play", 2, 1, {"Q2"}},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.what);
        start(role::master, STAGE_GAME_READY, 1);
        online[3] = 1;
        designing(side_n(1), 1);
        designing(side_n(2), 2);
        ASSERT_EQ(numdesigners, 2);
        play_ended = c.play_ended;
        receive_packet(c.from, "Q2");
        std::vector<std::string> texts;
        for (const sent_packet &p : sent()) {
            texts.push_back(p.text);
            EXPECT_EQ(p.rid, 3) << p;
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(side_n(2)->designer, c.play_ended);
        EXPECT_EQ(side_n(1)->designer, 1);
        EXPECT_EQ(numdesigners, c.play_ended ? 2 : 1);
        EXPECT_FALSE(refused());
    }
}

// A client takes a copy's quit from the master without taking the copy's
// sides out of design mode itself: the master's word that follows does,
// once, however often it comes.
TEST_F(DesignersPacket, AClientLeavesDesignModeForACopyThatLeftOnlyAsTheMasterSays)
{
    start(role::client, STAGE_GAME_READY, 0);
    designing(side_n(2), 3);
    receive_packet(1, "Q3");
    EXPECT_EQ(side_n(2)->designer, 1);
    EXPECT_EQ(numdesigners, 1);
    for (int time = 0; time < 2; ++time) {
        receive_packet(1, "S2 designer 0");
        EXPECT_EQ(side_n(2)->designer, 0);
        EXPECT_EQ(numdesigners, 0);
    }
    EXPECT_FALSE(refused());
    EXPECT_TRUE(sent().empty()) << sent().front();
}

// ---- Copies as processes ----

const std::string batch_program = PELKO_BATCH;
const std::string game_program = PELKO_GAME;

// A headless host of "net-play" with -design, waiting for the joiners,
// playing to the turn; its side leaves design mode as soon as it can.
std::unique_ptr<Copy> start_designing_host(int turns, int joiners = 1)
{
    return std::make_unique<Copy>(
        batch_program, std::vector<std::string>{"--turns", std::to_string(turns), "--port-file", "port",
                                                "--pass-log", "passes", "--player", "hal,mplayer@host",
                                                "--leave-design", "-design", "-g", "net-play", "-R", "5"}
                           + game_library()
                           + std::vector<std::string>{"-host", "127.0.0.1:0", "-h", std::to_string(joiners)});
}

// A headless joiner of the player, playing to the turn, with options of
// its own first.
std::unique_ptr<Copy> start_joiner(Copy &host, const std::string &name, int turns,
                                   const std::vector<std::string> &extra = {})
{
    const std::string address = "127.0.0.1:" + pelko_test::port_of(host, 20000);
    return std::make_unique<Copy>(
        batch_program, std::vector<std::string>{"--turns", std::to_string(turns), "--player",
                                                name + ",mplayer@" + name}
                           + extra + game_library() + std::vector<std::string>{"-join", address});
}

// A host started with -design and a joiner, headless both: each copy makes
// the same two sides designers at launch (each says once that each player
// resumed the game as its designer left design mode through the design
// command), neither is refused, and once both have left, the game plays to
// its third turn in step on both copies.
TEST(Designers, AGameBetweenCopiesStartsOnceEveryDesignerHasLeft)
{
    auto host = start_designing_host(3);
    auto joiner = std::make_unique<Copy>(
        batch_program, std::vector<std::string>{"--turns", "3", "--pass-log", "passes", "--player",
                                                "ann,mplayer@ann", "--leave-design"}
                           + game_library()
                           + std::vector<std::string>{"-join", "127.0.0.1:" + pelko_test::port_of(*host, 20000)});
    ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), joiner.get()}, 60000));
    const std::string passes = host->file("passes");
    const std::vector<std::string> lines = pelko_test::lines_of(passes);
    ASSERT_FALSE(lines.empty()) << host->result().err;
    // "serial turn checksum randstate": the last pass is at the third turn.
    EXPECT_EQ(lines.back().substr(lines.back().find(' ') + 1, 2), "3 ");
    for (Copy *copy : {host.get(), joiner.get()}) {
        const pelko_test::ChildRun run = copy->result();
        SCOPED_TRACE(run.err);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(copy->file("passes"), passes);
        EXPECT_EQ(pelko_test::count_of(run.err, "#1 (hal) resumed the game\n"), 1u);
        EXPECT_EQ(pelko_test::count_of(run.err, "#2 (ann) resumed the game\n"), 1u);
        EXPECT_EQ(run.err.find("paused the game"), std::string::npos);
        // Neither the master's word on who designs nor a designer's
        // leaving is refused anywhere.  (A machine player's order that
        // crossed a change on the master may be, as in any game.)
        for (const char *kind : {"(a): ", "(S): "})
            EXPECT_EQ(run.warnings.find(kind), std::string::npos) << kind << run.warnings;
        EXPECT_EQ(run.warnings.find("out of sync"), std::string::npos) << run.warnings;
    }
}

// A host started with -design and two joiners, headless all: the first
// joiner stays in design mode, and is killed once the host and the other
// joiner have left it, while nothing has been played.  The host, which
// lost it, and the other joiner are told that it left and that the game
// goes on without it, in that order; its side leaves design mode on both,
// and both play to the third turn in step and end with status 0.
TEST(Designers, TheGameGoesOnWithoutAJoinerKilledWhileItDesigns)
{
    auto host = start_designing_host(3, 2);
    auto ann = start_joiner(*host, "ann", 3);
    ASSERT_TRUE(wait_for_output(*ann, "Waiting for the host to start the game", 20000)) << ann->result().err;
    auto bob = start_joiner(*host, "bob", 3, {"--pass-log", "passes", "--leave-design"});
    for (const char *left : {"#1 (hal) resumed the game\n", "#3 (bob) resumed the game\n"})
        ASSERT_TRUE(wait_for_error(*ann, left, 60000)) << left << ann->result().err;
    // The game waits for the designer still designing.
    EXPECT_TRUE(host->file("passes").empty()) << host->file("passes");
    ann->kill_now();
    ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), bob.get()}, 60000));
    const std::string side = "; the Blues (side 2) stays in the game with nobody to play it, and its turns "
                             "end by themselves\n";
    nettest::expect_played_on_without({{host.get(), "Lost connection to #2 (ann)" + side},
                                       {bob.get(), "#2 (ann) has left the game" + side}},
                                      "The game goes on without #2 (ann)\n", 3);
    for (Copy *copy : {host.get(), bob.get()})
        EXPECT_EQ(copy->result().err.find("(ann) resumed the game"), std::string::npos) << copy->result().err;
}

using WindowDesigners = OnTheDummyDriver;

// The window program joining a host started with -design is told at
// launch that its own side and the host's are designers; when the host's
// player leaves design mode it is told that too, and its own side still
// designs, so that no turn begins.  The test then ends both copies.
TEST_F(WindowDesigners, AWindowJoinerIsToldItDesigns)
{
    auto host = start_designing_host(3);
    Copy window(game_program,
                game_library() + std::vector<std::string>{"-join", "127.0.0.1:" + pelko_test::port_of(*host, 20000)});
    const std::string host_left = "To 2: Reds is no longer a designer.\n";
    EXPECT_TRUE(wait_for_output(window, host_left, 60000)) << window.result().out << window.result().err;
    const std::string out = window.result().out;
    const size_t told = out.find("To 2: Blues IS NOW A DESIGNER.\n");
    EXPECT_NE(told, std::string::npos) << out;
    EXPECT_NE(out.find("To 2: Reds IS NOW A DESIGNER.\n"), std::string::npos) << out;
    EXPECT_LT(told, out.find(host_left)) << out;
    EXPECT_EQ(out.find("Blues is no longer a designer"), std::string::npos) << out;
    // While the joiner designs, the host plays no turn.
    EXPECT_TRUE(host->file("passes").empty()) << host->file("passes");
    window.kill_now();
    host->kill_now();
}

}  // namespace
}  // namespace nettest
