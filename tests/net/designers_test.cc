// A game started for designers between copies: the master's word that
// every side with a display designs ("aDESIGN", before the player setup),
// how a client takes it, and games of the headless and window programs as
// processes on 127.0.0.1 in which every copy makes the same sides
// designers, tells the player so, and plays the first turn once every
// designer has left design mode.  Every wait follows the copies' output or
// their end, within a bound; a copy still running then is killed by its
// process id.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/frontend.h"
#include "headless/frontend.h"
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
        NetTest::TearDown();
    }
    // A fresh copy of the role, its stage and its own -design.
    void start(role r, int stage, int designers)
    {
        reset_net();
        reset_dispatch();
        load_game();
        become(r);
        current_stage = stage;
        allbedesigners = designers;
        headless::clear();
    }
};

// The master with -design says so before the player setup, and says
// nothing more without it.
TEST_F(DesignersPacket, TheMasterSaysItBeforeThePlayerSetup)
{
    for (int designers : {0, 1}) {
        SCOPED_TRACE(designers);
        start(role::master, STAGE_PLAYER_PRE_SETUP, designers);
        start_player_setup_stage();
        std::vector<std::string> texts;
        for (const sent_packet &p : sent())
            texts.push_back(p.text);
        EXPECT_EQ(texts, designers ? (std::vector<std::string>{"aDESIGN", "aSTART"})
                                   : (std::vector<std::string>{"aSTART"}));
        for (const sent_packet &p : sent())
            EXPECT_EQ(p.rid, 2);
    }
}

// A client takes the master's word exactly as it is sent, from the master,
// once the master's module is here and before its player setup; anything
// else is refused with a warning and changes nothing.  No client may give
// it to the master.
TEST_F(DesignersPacket, AClientTakesItWholeFromTheMasterBeforeItsPlayerSetup)
{
    struct case_t {
        const char *what;
        role as;
        int32_t from;
        const char *packet;
        int stage;
        bool taken;
    } cases[] = {
        {"in the variant setup", role::client, 1, "aDESIGN", STAGE_VARIANT_SETUP, true},
        {"in the player pre-setup", role::client, 1, "aDESIGN", STAGE_PLAYER_PRE_SETUP, true},
        {"in the player setup", role::client, 1, "aDESIGN", STAGE_PLAYER_SETUP, false},
        {"once ready", role::client, 1, "aDESIGN", STAGE_GAME_READY, false},
        {"from another copy", role::client, 3, "aDESIGN", STAGE_PLAYER_PRE_SETUP, false},
        {"with a number", role::client, 1, "aDESIGN 1", STAGE_PLAYER_PRE_SETUP, false},
        {"with a letter more", role::client, 1, "aDESIGNS", STAGE_PLAYER_PRE_SETUP, false},
        {"cut short", role::client, 1, "aDESIG", STAGE_PLAYER_PRE_SETUP, false},
        {"in lowercase", role::client, 1, "adesign", STAGE_PLAYER_PRE_SETUP, false},
        {"to the master", role::master, 2, "aDESIGN", STAGE_NOT_STARTED, false},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.what);
        start(c.as, c.stage, 0);
        receive_packet(c.from, c.packet);
        EXPECT_EQ(allbedesigners, c.taken ? 1 : 0);
        EXPECT_EQ(refused(), !c.taken);
        EXPECT_EQ(current_stage, c.stage);
        EXPECT_TRUE(sent().empty()) << sent().front();
    }
    // Before the master's module is here, nothing of its game is taken.
    modtest::init_engine();
    become(role::client);
    current_stage = STAGE_GAME_LOAD;
    headless::clear();
    receive_packet(1, "aDESIGN");
    EXPECT_EQ(allbedesigners, 0);
    EXPECT_TRUE(refused());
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

// ---- Copies as processes ----

const std::string batch_program = PELKO_BATCH;
const std::string game_program = PELKO_GAME;

// A headless host of "net-play" with -design, waiting for one joiner,
// playing to the turn; its side leaves design mode as soon as it can.
std::unique_ptr<Copy> start_designing_host(int turns)
{
    return std::make_unique<Copy>(
        batch_program, std::vector<std::string>{"--turns", std::to_string(turns), "--port-file", "port",
                                                "--pass-log", "passes", "--player", "hal,mplayer@host",
                                                "--leave-design", "-design", "-g", "net-play", "-R", "5"}
                           + game_library() + std::vector<std::string>{"-host", "127.0.0.1:0", "-h", "1"});
}

size_t count_of(const std::string &text, const std::string &part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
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
        EXPECT_EQ(count_of(run.err, "#1 (hal) resumed the game\n"), 1u);
        EXPECT_EQ(count_of(run.err, "#2 (ann) resumed the game\n"), 1u);
        EXPECT_EQ(run.err.find("paused the game"), std::string::npos);
        // Neither the master's word on who designs nor a designer's
        // leaving is refused anywhere.  (A machine player's order that
        // crossed a change on the master may be, as in any game.)
        for (const char *kind : {"(a): ", "(S): "})
            EXPECT_EQ(run.warnings.find(kind), std::string::npos) << kind << run.warnings;
        EXPECT_EQ(run.warnings.find("out of sync"), std::string::npos) << run.warnings;
    }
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
