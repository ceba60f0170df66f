// A player who designs in a networked game and quits it: the game program
// joins a headless host started with -design, in a child process of its
// own, and is given "Q" and "y" as key events once the host's player and
// the other joiner's have left design mode.  The host and the other joiner
// play on to the end of their turns.  Every wait follows the copies'
// output, their end or the child's own passes, within a bound; a copy still
// running then is killed by its process id.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "sdl/sdlmain.h"
#include "tests/net/program_copies.h"
#include "tests/support/child.h"
#include "tests/support/copies.h"
#include "tests/support/text.h"
#include "world/side.h"

namespace {

using nettest::operator+;
using pelko_test::Copy;

const std::string source_lib = std::string(PELKO_SOURCE_DIR) + "/lib";
const std::string net_lib = std::string(PELKO_SOURCE_DIR) + "/tests/net/lib";

std::vector<std::string> library() { return {"-L", source_lib, "-L", net_lib}; }

// The child's statuses when it did not quit.
constexpr int STILL_DESIGNING = 3;
constexpr int DID_NOT_QUIT = 4;

// A key pressed and released, as SDL gives it to the main loop.
void press(SDLKey sym, SDLMod mod, char character)
{
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = sym;
    down.key.keysym.mod = mod;
    down.key.keysym.unicode = static_cast<Uint16>(character);
    SDL_PushEvent(&down);
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    SDL_PushEvent(&up);
}

// The game program joining at the port, in the child: its main loop's
// passes until its side is the only one that designs, then "Q" and "y".
void join_and_quit_while_designing(const std::string &port)
{
    std::vector<std::string> words = {"pelko"};
    words = words + library() + std::vector<std::string>{"-join", "127.0.0.1:" + port};
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    sdl_start_up(static_cast<int>(words.size()), argv.data());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (dside == nullptr || !dside->designer || numdesigners != 1) {
        if (std::chrono::steady_clock::now() >= end) {
            fflush(stdout);
            _exit(STILL_DESIGNING);
        }
        ui_mainloop_pass();
    }
    printf("Only this side designs\n");
    press(SDLK_q, KMOD_LSHIFT, 'Q');
    press(SDLK_y, KMOD_NONE, 'y');
    for (int pass = 0; pass < 100; ++pass)
        ui_mainloop_pass();
    fflush(stdout);
    _exit(DID_NOT_QUIT);
}

// A host of "net-play" started with -design and a headless joiner, both
// leaving design mode at once and playing to the third turn; the game
// program joins third and its player, who designs, answers yes to "Q".
// The quit is asked as a designer's; the game program ends with status 0.
// On the host and the other joiner its side leaves design mode after its
// quit is told, and both play on to the third turn in step and end with
// status 0.
TEST(DesignerQuits, TheOthersPlayOnWhenADesigningPlayerQuits)
{
    auto host = std::make_unique<Copy>(
        PELKO_BATCH, std::vector<std::string>{"--turns", "3", "--port-file", "port", "--pass-log", "passes",
                                              "--player", "hal,mplayer@host", "--leave-design", "-design",
                                              "-g", "net-play", "-R", "5"}
                         + library() + std::vector<std::string>{"-host", "127.0.0.1:0", "-h", "2"});
    const std::string port = pelko_test::port_of(*host, 20000);
    auto bob = std::make_unique<Copy>(
        PELKO_BATCH, std::vector<std::string>{"--turns", "3", "--pass-log", "passes", "--player",
                                              "bob,mplayer@bob", "--leave-design"}
                         + library() + std::vector<std::string>{"-join", "127.0.0.1:" + port});
    ASSERT_TRUE(nettest::wait_for_output(*bob, "Waiting for the host to start the game", 20000))
        << bob->result().err;
    pelko_test::ChildSettings settings;
    settings.environment = {{"ZODUVEVO", source_lib.c_str()},
                            {"SDL_VIDEODRIVER", "dummy"},
                            {"PELKOPREFERENCES", "/nonexistent/prefs"}};
    const pelko_test::ChildRun window =
        pelko_test::run_in_child([&] { join_and_quit_while_designing(port); }, settings);
    EXPECT_EQ(window.status, 0) << window.out << window.err;
    const size_t only = window.out.find("Only this side designs\n");
    ASSERT_NE(only, std::string::npos) << window.out;
    EXPECT_NE(window.out.find("ask_bool_mode Do you really want to quit? 0\n", only), std::string::npos)
        << window.out;
    ASSERT_TRUE(pelko_test::wait_for_copies({host.get(), bob.get()}, 60000));
    const std::string side = " the game; the Greens (side 3) stays in the game with nobody to play it, and "
                             "its turns end by themselves\n";
    nettest::expect_played_on_without({{host.get(), "#3 has quit" + side}, {bob.get(), "#3 has left" + side}},
                                      "The game goes on without #3", 3);
}

}  // namespace
