// The host's game as a joiner reads it.  In the process: a joiner's "f"
// packet reads the host's saved game as the host's -f does, under the name
// the game declares.  Then with processes on 127.0.0.1: a joiner that
// cannot load the host's game says which game and where every copy needs
// it, and the host, the headless program or the game program, names the
// copy it lost before the game started and what becomes of the side it
// was to play; a host given a file whose name begins with a dot ends
// before it waits; and a resumed game, and one resumed from a joiner's save,
// keep the module's declared name on every copy.  Every wait is bounded,
// and a copy still running then is killed by its process id.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/util.h"
#include "gdl/module.h"
#include "headless/frontend.h"
#include "setup/cmdline.h"
#include "setup/init.h"
#include "tests/gdl/module_support.h"
#include "tests/net/net_fixture.h"
#include "tests/net/program_copies.h"
#include "tests/support/copies.h"
#include "tests/support/ports.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"
#include "turns/run.h"

namespace {

using nettest::operator+;
using nettest::wait_for_output;
using pelko_test::Copy;

const std::string batch_program = PELKO_BATCH;
const std::string game_program = PELKO_GAME;

const char *const mismatch = "does not match declared name";

std::string base_name(const std::string &path) { return path.substr(path.find_last_of('/') + 1); }

bool reported(const std::string &text)
{
    for (const std::string &report : pelko_test::report_texts())
        if (report.find(text) != std::string::npos)
            return true;
    return false;
}

class JoinerReadsTheHostsGame : public nettest::NetTest {};

// The host's "-f net-game.g" and a joiner's "f net-game.g" packet read the
// same file alike: the module takes the name it declares, without a
// word, and the game is saved under that name.
TEST_F(JoinerReadsTheHostsGame, AsTheHostsOwnFileUnderItsDeclaredName)
{
    struct Case {
        const char *what;
        void (*load)();
    } cases[] = {
        {"the host's -f",
         [] {
             nettest::become(nettest::role::master);
             add_a_module(nullptr, "net-game.g");
             load_all_modules();
         }},
        {"a joiner's f packet",
         [] {
             nettest::become(nettest::role::client);
             current_stage = STAGE_GAME_LOAD;
             receive_packet(1, "f net-game.g");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        modtest::init_engine();
        headless::clear();
        c.load();
        ASSERT_NE(mainmodule, nullptr);
        ASSERT_TRUE(mainmodule->loaded);
        EXPECT_STREQ(mainmodule->name, "net-game");
        EXPECT_STREQ(mainmodule->filename, "net-game.g");
        EXPECT_FALSE(reported(mismatch));
        char *path = saved_game_filename();
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(base_name(path), "net-game-" + std::to_string(g_turn()) + ".plk");
        free(path);
        nettest::become(nettest::role::alone);
    }
}

using JoinerGame = nettest::OnTheDummyDriver;

// The engine's library alone, without the network tests' modules.
std::vector<std::string> engine_library() { return {"-L", std::string(PELKO_SOURCE_DIR) + "/lib"}; }

using nettest::batch_words;
using nettest::start_with_file;

// A game of net-play hosted by hal and joined by ann, saved by the host
// at the end of turn 2 under the name the game program gives a save, once
// for the whole program.
const std::string &saved_game()
{
    static pelko_test::TempDir dir;
    static const std::string path = [] {
        dir.write("net-play-2.plk", nettest::two_copies_saved_game({}));
        return dir.file("net-play-2.plk");
    }();
    return path;
}

// A joiner that cannot load the host's game: a module outside its library,
// or a saved game that is not in its game home, hosted by the headless
// program and by the game program.  The joiner names the game and where it
// needs it and ends with status 1; the host names the copy it lost, by
// number and player, before the game started, and what becomes of the
// side it was to play, on standard error, and plays on without it.
TEST_F(JoinerGame, AJoinerThatCannotLoadTheHostsGameIsSaidOnTheHost)
{
    const std::string lost = "Lost connection to #2 (ann) before the game started; the game starts without it";
    const std::string new_game = lost + ", and a side that no copy plays goes to a machine player\n";
    const std::string resumed = lost + ", and a side played from a window that no copy takes stays in the game "
                                       "with nobody to play it, and its turns end by themselves\n";
    const std::string module_needed = "Error: Cannot load the host's game \"net-short\": every copy needs the "
                                      "host's game module in its library (-L).\n";
    const std::string save_needed = "Error: Cannot load the host's game \"net-play-2.plk\": every copy needs the "
                                    "host's saved game in its game home or its library (-L).\n";
    struct Case {
        const char *what;
        std::string program;
        std::vector<std::string> game;
        std::string host_says;
        std::string joiner_says;
    } cases[] = {
        {"the headless host of a module", batch_program, {"-g", "net-short"}, new_game, module_needed},
        {"the window host of a module", game_program, {"-g", "net-short"}, new_game, module_needed},
        {"the headless host of a saved game", batch_program, {"-f", "net-play-2.plk"}, resumed, save_needed},
        {"the window host of a saved game", game_program, {"-f", "net-play-2.plk"}, resumed, save_needed},
    };
    const std::string &saved = saved_game();
    ASSERT_FALSE(saved.empty());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const bool window = c.program == game_program;
        std::vector<std::string> words = nettest::game_library() + c.game;
        if (!window)
            words = batch_words(2, "hal,mplayer@host") + std::vector<std::string>{"--port-file", "port"} + words;
        // The game program hosts at an address of its own: "-host" with
        // port 0 tells nobody which port it took, so one is found free
        // first.
        const std::string address = window ? pelko_test::closed_loopback_port() : "127.0.0.1:0";
        ASSERT_FALSE(address.empty());
        auto host = start_with_file(c.program, c.game[0] == "-f" ? saved : "", "net-play-2.plk",
                                    words + std::vector<std::string>{"-host", address, "-h", "1"});
        std::string joined = address;
        if (window) {
            ASSERT_TRUE(wait_for_output(*host, "Now waiting for 1 to join", 20000)) << host->result().err;
        } else {
            joined = "127.0.0.1:" + pelko_test::port_of(*host, 20000);
        }
        Copy joiner(batch_program, batch_words(2, "ann,mplayer@ann") + engine_library()
                                       + std::vector<std::string>{"-join", joined});
        ASSERT_TRUE(pelko_test::wait_for_copies({&joiner}, 60000));
        EXPECT_EQ(joiner.status(), 1);
        EXPECT_NE(joiner.result().err.find(c.joiner_says), std::string::npos) << joiner.result().err;
        // The host plays on without the copy: the game program until it
        // has shown the game's instructions, the headless one to its end.
        if (window) {
            EXPECT_TRUE(wait_for_output(*host, "(no instructions supplied)", 60000)) << host->result().err;
            host->kill_now();
        } else {
            ASSERT_TRUE(pelko_test::wait_for_copies({host.get()}, 120000));
            EXPECT_EQ(host->status(), 0) << host->result().err;
        }
        const pelko_test::ChildRun run = host->result();
        EXPECT_EQ(pelko_test::count_of(run.err, c.host_says), 1u) << run.err;
    }
}

// A host given a saved game whose name begins with a dot, which no joiner
// would take from it, by the path into its game home or by the name: the
// headless program and the game program end with status 1 and an error
// that says why before they open their port or say that they wait, and
// the joiner started with the host finds nobody at the address.
TEST_F(JoinerGame, AHostGivenAFileNamedWithADotEndsBeforeItWaits)
{
    const std::string &saved = saved_game();
    ASSERT_FALSE(saved.empty());
    struct Case {
        const char *what;
        std::string program;
        bool by_path;
    } cases[] = {
        {"the headless host given the path", batch_program, true},
        {"the headless host given the name", batch_program, false},
        {"the game program given the path", game_program, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string address = pelko_test::closed_loopback_port();
        ASSERT_FALSE(address.empty());
        std::vector<std::string> words = nettest::game_library();
        if (c.program == batch_program)
            words = batch_words(2, "hal,mplayer@host") + std::vector<std::string>{"--port-file", "port"} + words;
        // The path is the host's game home, known to its shell alone.
        std::string command = "cp " + nettest::quoted(saved) + " .hidden.plk && exec " + nettest::quoted(c.program);
        for (const std::string &word : words + std::vector<std::string>{"-host", address, "-h", "1", "-f"})
            command += " " + nettest::quoted(word);
        command += c.by_path ? " \"$PELKO_HOME/.hidden.plk\"" : " .hidden.plk";
        Copy host("/bin/sh", {"-c", command});
        Copy joiner(batch_program, batch_words(2, "ann,mplayer@ann") + nettest::game_library()
                                       + std::vector<std::string>{"-join", address});
        ASSERT_TRUE(pelko_test::wait_for_copies({&host, &joiner}, 60000));
        const pelko_test::ChildRun run = host.result();
        EXPECT_EQ(run.status, 1) << run.err;
        const std::string given = c.by_path ? host.dir.path() + "/.hidden.plk" : ".hidden.plk";
        EXPECT_EQ(pelko_test::count_of(run.err, "Error: Cannot host the game in \"" + given
                                                    + "\": the copies that join take from the host only a "
                                                      "plain file name, and \".hidden.plk\" begins with a dot; "
                                                      "rename the file.\n"),
                  1u)
            << run.err;
        EXPECT_EQ(run.out.find("Now waiting"), std::string::npos) << run.out;
        EXPECT_FALSE(host.has_file("port"));
        EXPECT_EQ(joiner.status(), 1);
        EXPECT_NE(joiner.result().err.find("Cannot connect to the game host at \"" + address + "\""),
                  std::string::npos)
            << joiner.result().err;
    }
}

// The first line of a saved game: its game-module form and name.
std::string first_line(const std::string &save) { return save.substr(0, save.find('\n')); }

// A game resumed from the host's save, then from the joiner's save of that
// game as from its checkpoint: on both copies, each time, the game keeps
// the name it declares, without a word of another, and the copies save it
// alike.
TEST_F(JoinerGame, AResumedGameKeepsItsDeclaredNameOnEveryCopy)
{
    const std::string &saved = saved_game();
    ASSERT_FALSE(saved.empty());
    ASSERT_EQ(first_line(pelko_test::read_file(saved)).rfind("(game-module \"net-play\"", 0), 0u);
    pelko_test::TempDir dir;
    struct Case {
        const char *what;
        std::string file;
        std::string name;
        int turns;
    } cases[] = {
        {"resumed from the host's save", saved, "net-play-2.plk", 4},
        {"resumed from the joiner's save of that game", dir.file("check4.plk"), "check4.plk", 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(std::filesystem::exists(c.file));
        auto host = start_with_file(batch_program, c.file, c.name,
                                    batch_words(c.turns, "kim,mplayer@kim") + nettest::game_library()
                                        + std::vector<std::string>{"--port-file", "port", "-f", c.name, "-host",
                                                                   "127.0.0.1:0", "-h", "1"});
        auto joiner = start_with_file(batch_program, c.file, c.name,
                                      batch_words(c.turns, "lee,mplayer@lee") + nettest::game_library()
                                          + std::vector<std::string>{"-join", "127.0.0.1:"
                                                                                  + pelko_test::port_of(*host, 20000)});
        ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), joiner.get()}, 120000));
        for (Copy *copy : {host.get(), joiner.get()}) {
            const pelko_test::ChildRun run = copy->result();
            SCOPED_TRACE(run.err);
            EXPECT_EQ(run.status, 0);
            for (const std::string &text : {run.err, run.warnings})
                EXPECT_EQ(text.find(mismatch), std::string::npos) << text;
            EXPECT_EQ(first_line(copy->file("end.g")).rfind("(game-module \"net-play\"", 0), 0u)
                << first_line(copy->file("end.g"));
        }
        EXPECT_EQ(first_line(joiner->file("end.g")), first_line(host->file("end.g")));
        dir.write("check4.plk", joiner->file("end.g"));
    }
}

}  // namespace
