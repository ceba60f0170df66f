// A networked machine side whose only unit keeps watch (tests/sdl/lib/
// net-watch.g): the tower's sentry holds its outcome for its machine
// player, which never looks at it, so from the second turn on the side
// keeps its turn open doing nothing.  The master ends such a turn after
// its idle passes, whichever program plays the game: here the window's
// game step as the master of a game whose other copy is only recorded,
// and both programs as the host of a real game with a joiner's machine
// player.  The passes of a game paused while a player designs, or of one
// that has ended, are not idle ones.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "core/generic.h"
#include "net/idle_turns.h"
#include "net/net.h"
#include "sdl/sdlmain.h"
#include "sdl/sdlscreen.h"
#include "setup/init.h"
#include "tests/gdl/module_support.h"
#include "tests/sdl/sdl_fixture.h"
#include "tests/support/copies.h"
#include "tests/support/ports.h"
#include "turns/run.h"
#include "world/history.h"
#include "world/score.h"
#include "world/side.h"

namespace {

using pelko_test::Copy;

// Who plays the Blues, the tower's side, and whether the game has another
// copy.
enum class blues { other_copys_machine, own_machine, person_elsewhere, own_machine_alone };

// What stops the game for a while, one pass short of the end of the
// Blues' stalled turn: the window's player designing, or the game's end.
enum class pause_kind { none, design, game_end };

struct idle_case {
    const char *name;
    blues who;
    // The master's passes in a row that did nothing, the last of them
    // included, when the Blues' turn ends (-1: it stays open); after a
    // pause, counted from its end.
    int passes;
    pause_kind stop = pause_kind::none;
    // The idle passes of the stalled turn before the pause.
    int idle_before_pause = 0;
};

std::vector<std::string> packets;
int record_packet(int32_t, const char *text)
{
    packets.emplace_back(text);
    return 1;
}

// The passes of the master stepped so far: the idle ones in a row, the
// last pass that did something sent as a run packet, and the number of
// them when the Blues' turn ended (sent to the other copy; 0 when that
// pass did something, -1 while the turn stays open).
struct stepped {
    int idle = 0;
    int ended_after = -1;
    bool ran_any = false;
};

// Steps the window's game step pass by pass, at most `limit` passes, until
// the Blues' turn ends or `stop_at_idle` passes in a row did nothing.
void step_passes(stepped &s, int limit, int stop_at_idle)
{
    for (int pass = 0; pass < limit && s.ended_after < 0 && s.idle != stop_at_idle; ++pass) {
        const size_t before = packets.size();
        advance_game();
        bool ran = false;
        for (size_t k = before; k < packets.size(); ++k) {
            ran = ran || packets[k][0] == 'X';
            if (packets[k].rfind("S2 fin", 0) == 0)
                s.ended_after = ran ? 0 : s.idle + 1;
        }
        s.ran_any = s.ran_any || ran;
        s.idle = ran ? 0 : s.idle + 1;
    }
}

class WindowMaster : public sdl_test::SdlTest, public ::testing::WithParamInterface<idle_case> {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        packets.clear();
        setenv("PELKOPREFERENCES", "/nonexistent/prefs", 1);
        modtest::init_engine();
        start_sdl();
        ASSERT_TRUE(modtest::load_main_module("net-watch")->loaded);
        check_game_validity();
        calculate_globals();
        init_xrandom(77);
        const blues who = GetParam().who;
        if (who != blues::own_machine_alone) {
            // This copy is the master; the copy with remote id 2 takes
            // part, and what is sent to it is recorded.
            my_rid = master_rid = 1;
            numremotes = 2;
            online[1] = online[2] = 1;
            packet_sender = record_packet;
        }
        a_player *reds = add_player();
        reds->display_name = copy_game_text("WinSDL");
        reds->rid = my_rid;
        side_n(1)->player = reds;
        a_player *blue = add_player();
        blue->name = copy_game_text("ann");
        blue->rid = who == blues::own_machine || who == blues::own_machine_alone ? my_rid : 2;
        if (who != blues::person_elsewhere)
            blue->ai_type_name = copy_game_text("mplayer");
        side_n(2)->player = blue;
        // A player on the other copy sees the Blues there.
        if (blue->rid == 2) {
            blue->display_name = copy_game_text("ann");
            init_remote_ui(side_n(2));
        }
        init_ui(side_n(1));
        ASSERT_EQ(dside, side_n(1));
        dside->ui->active = 1;
        init_ai(side_n(2));
        init_scores();
        final_init_world();
        init_run();
        start_history();
        open_window(800, 600);
        open_screen();
        // The person ends the Blues' turns, and has yet to end this one.
        if (who == blues::person_elsewhere)
            side_n(2)->autofinish = 0;
    }
    void TearDown() override
    {
        packet_sender = send_packet;
        SdlTest::TearDown();
    }
};

// Each pass of the window's game step runs one pass of the master.  Once
// the stalled turn is under way, the passes are stepped one by one: the
// Blues' turn ends, sent to the other copy, in the pass that many passes
// after the last one that did something (the last run packet sent), or
// not at all; the turn after it stalls and ends alike.  A pause one pass
// short of that end ends no turn, however long it lasts, and the count
// starts again after it.
TEST_P(WindowMaster, EndsAStalledMachineSidesTurnAfterItsIdlePasses)
{
    const idle_case &c = GetParam();
    a_side *blues_side = side_n(2);
    ASSERT_EQ(side_has_ai(blues_side), c.who != blues::person_elsewhere);
    // The tower stalls from the second turn on; the person keeps the first
    // open.
    const int turn = c.who == blues::person_elsewhere ? 1 : 2;
    for (int i = 0; i < 100 && (beforestart || g_turn() < turn || at_turn_start); ++i)
        advance_game();
    ASSERT_EQ(g_turn(), turn);
    ASSERT_FALSE(beforestart || at_turn_start);
    stepped s;
    if (c.stop != pause_kind::none) {
        step_passes(s, 1000, c.idle_before_pause);
        ASSERT_EQ(s.idle, c.idle_before_pause);
        ASSERT_EQ(s.ended_after, -1);
        ASSERT_TRUE(s.ran_any) << "no pass did anything before the stall";
        if (c.stop == pause_kind::design)
            net_become_designer(side_n(1));
        else
            end_the_game();
        ASSERT_TRUE(numdesigners > 0 || endofgame);
        step_passes(s, 1000, -1);
        EXPECT_EQ(s.ended_after, -1) << "the Blues' turn ended during the pause";
        EXPECT_FALSE(blues_side->finishedturn);
        if (c.stop == pause_kind::design) {
            net_become_nondesigner(side_n(1));
            ASSERT_EQ(numdesigners, 0);
        }
        s.idle = 0;
    }
    step_passes(s, 1000, -1);
    EXPECT_EQ(s.ended_after, c.passes);
    EXPECT_EQ(g_turn(), turn);
    EXPECT_EQ(blues_side->finishedturn != 0, c.passes > 0);
    if (c.passes <= 0)
        return;
    EXPECT_TRUE(s.ran_any) << "no pass did anything before the stall";
    for (int i = 0; i < 3 * c.passes && g_turn() < turn + 2; ++i)
        advance_game();
    EXPECT_EQ(g_turn(), turn + 2);
}

const idle_case idle_cases[] = {
    {"AnotherCopysMachinePlayer", blues::other_copys_machine, IDLE_MACHINE_PASSES},
    {"ThisCopysMachinePlayer", blues::own_machine, IDLE_OWN_MACHINE_PASSES},
    {"APersonOnAnotherCopy", blues::person_elsewhere, -1},
    {"ThisCopysMachinePlayerInAGameAlone", blues::own_machine_alone, -1},
    {"ThisCopysMachinePlayerWhileAPlayerDesigns", blues::own_machine, IDLE_OWN_MACHINE_PASSES,
     pause_kind::design, IDLE_OWN_MACHINE_PASSES - 1},
    {"AnotherCopysMachinePlayerWhileAPlayerDesigns", blues::other_copys_machine,
     IDLE_MACHINE_PASSES, pause_kind::design, IDLE_MACHINE_PASSES - 1},
    {"ThisCopysMachinePlayerOnceTheGameHasEnded", blues::own_machine, -1, pause_kind::game_end,
     IDLE_OWN_MACHINE_PASSES - 1},
};

INSTANTIATE_TEST_SUITE_P(Blues, WindowMaster, ::testing::ValuesIn(idle_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Real copies ----

const std::string game_program = PELKO_GAME;
const std::string batch_program = PELKO_BATCH;

std::vector<std::string> library()
{
    return {"-L", std::string(PELKO_SOURCE_DIR) + "/lib", "-L", std::string(PELKO_TEST_DATA_DIR) + "/lib"};
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Waits at most ms for the copy's standard output to hold the text while
// it runs; true when the text is there.
bool wait_for_output(Copy &copy, const std::string &text, int ms)
{
    for (int waited = 0; waited < ms; waited += 10) {
        if (copy.result().out.find(text) != std::string::npos)
            return true;
        if (copy.wait(10))
            break;
    }
    return copy.result().out.find(text) != std::string::npos;
}

constexpr int kTurns = 5;

// The window program hosting on a port that was free a moment ago (tried
// again on another if it was taken meanwhile); "Now waiting" once it
// listens.  Its own side is shown in the window, with nobody at the keys.
std::unique_ptr<Copy> start_window_host(std::string &address)
{
    std::unique_ptr<Copy> host;
    for (int attempt = 0; attempt < 3; ++attempt) {
        address = pelko_test::closed_loopback_port();
        host = std::make_unique<Copy>(game_program,
                                      library() + std::vector<std::string>{"-g", "net-watch", "-host",
                                                                           address, "-h", "1"});
        if (wait_for_output(*host, "Now waiting for 1 to join", 60000))
            return host;
    }
    ADD_FAILURE() << "the window program did not host: " << host->result().err;
    return host;
}

std::unique_ptr<Copy> start_batch_host(std::string &address)
{
    auto host = std::make_unique<Copy>(
        batch_program,
        std::vector<std::string>{"--turns", std::to_string(kTurns), "--port-file", "port", "--save",
                                 "end.g", "--player", "hal@host"}
            + library() + std::vector<std::string>{"-g", "net-watch", "-host", "127.0.0.1:0", "-h", "1"});
    address = "127.0.0.1:" + pelko_test::port_of(*host, 60000);
    return host;
}

class StalledTurns : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
};

// A game of both programs' copies: the host's own side has nothing that
// acts, and the joiner's machine player plays the tower.  Every turn the
// tower stalls ends on the host, each said in its warnings, and the joiner
// plays every turn it was asked to and leaves with the game saved at the
// last of them.
TEST_P(StalledTurns, EndOnTheHostWhicheverProgramHostsIt)
{
    const bool window = GetParam();
    std::string address;
    auto host = window ? start_window_host(address) : start_batch_host(address);
    ASSERT_FALSE(address.empty());
    auto joiner = std::make_unique<Copy>(
        batch_program, std::vector<std::string>{"--turns", std::to_string(kTurns), "--save", "end.g",
                                                "--player", "ann,mplayer@ann"}
                           + library() + std::vector<std::string>{"-join", address});
    std::vector<Copy *> waited = {joiner.get()};
    if (!window)
        waited.push_back(host.get());
    ASSERT_TRUE(pelko_test::wait_for_copies(waited, 120000));
    EXPECT_EQ(joiner->status(), 0) << joiner->result().err;
    EXPECT_NE(joiner->file("end.g").find("\n(set turn " + std::to_string(kTurns) + ")\n"),
              std::string::npos);
    if (!window) {
        EXPECT_EQ(host->status(), 0) << host->result().err;
    }
    // The window program plays on after the joiner left, until it is
    // ended here.
    host->kill_now();
    const std::string warnings = host->result().warnings;
    // The tower stalls from the second turn on.
    const std::string stalled = "RUN: s2 Blues did nothing for 400 passes; its turn ends\n";
    size_t count = 0;
    for (size_t at = warnings.find(stalled); at != std::string::npos; at = warnings.find(stalled, at + 1))
        ++count;
    EXPECT_GE(count, static_cast<size_t>(kTurns - 1)) << warnings;
}

INSTANTIATE_TEST_SUITE_P(Hosts, StalledTurns, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "Window" : "Headless"; });

}  // namespace
