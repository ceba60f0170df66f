// The game step of a networked game without a screen, and the headless
// program's own settings: they come from options that the program removes
// from its command line before the engine reads it, and none of them
// enters the engine.
#ifndef PELKO_HEADLESS_NETPLAY_H
#define PELKO_HEADLESS_NETPLAY_H

#include <cstdint>
#include <string>

namespace headless {

struct batch_settings {
    // Stop once this turn has ended (0: at the end of the game).
    int turns = 0;
    // The most passes (replayed ones on a client) before giving up.
    int64_t max_passes = 1000000;
    // A file that gets one line per pass run (or replayed): serial number,
    // turn, checksum and random state.
    std::string pass_log;
    // The host writes the port it listens on into this file.
    std::string port_file;
    // The game is saved under this name in the home directory at the end.
    std::string save_name;
    // Test hooks: after replaying the pass that ends with this run serial
    // number, a client changes one unit's hit points (-1: never); the
    // copy's own clock runs this many milliseconds ahead; once in play, a
    // client sends packets it may not send.
    int desync_serial = -1;
    int64_t clock_offset_ms = 0;
    bool hostile = false;
    // Test hook: after every pass whose run serial number is a multiple of
    // this, the copy saves the game on its own as "mid.g" (0: never).
    int save_every = 0;
    // Test hook: the copy draws this many numbers from the random
    // generator between its setup and the launch of the game, as a player
    // option or an interface may, on that copy alone.
    int draws_before_launch = 0;
    // Test hook: the master finishes the turn of a side without a machine
    // player only once this many seconds of the side's turn have passed
    // on the game's clock (0: at once), so that the side uses real time.
    int finish_idle_after = 0;
    // Measurements: at the end, the passes, turns, packets and bytes this
    // copy sent go to the stats file; a client with a command stream first
    // gives that many sleep commands to one of its units, one after the
    // other, and writes how long each took to take effect here.
    std::string stats_file;
    int command_stream = 0;
    // Test hooks: a client reads what arrives only after sleeping this
    // many milliseconds each step (0: never sleeps); once in play, a client
    // asks for its side to become a designer.
    int slow_reads_ms = 0;
    bool ask_to_design = false;
    // Test hook: once in play, the copy's side, when it designs, leaves
    // design mode through the design command, as a player at the window
    // does.
    bool leave_design = false;
    // Test hook: a client gives up its sides before it quits, as a player
    // leaving a game that cannot be saved does.
    bool give_up = false;
    // Test hook: the master stops itself (SIGSTOP) right after the pass
    // with this run serial number, until it is continued (0: never).
    int stop_after_pass = 0;
};

batch_settings &batch();

// Takes the program's own options ("--turns N", "--pass-log FILE",
// "--port-file FILE", "--save NAME", "--player SPEC", "--desync-at N",
// "--clock-offset-ms N", "--hostile", "--save-every N",
// "--draws-before-launch N", "--finish-idle-after N", "--stats FILE",
// "--command-stream N", "--give-up", "--stop-after-pass N", "--leave-design")
// out of argv;
// answers the new argc, or -1 with a line on standard error for a malformed
// one.  The start-up that every front end shares takes "--connect-pause MS".
int take_batch_options(int argc, char **argv);

// Before the start: the front end only counts, and every pass of a
// networked game goes to the pass log.
void prepare_batch_game();

// Called once this copy hosts: writes the port file.
void note_hosted();

// Between the setup and the launch: the test hook's draws.
void before_launch();

// Plays the launched game to its stop test through the game step and
// ends it: the save, the quit to the other copies.  Answers the exit
// status: 0, or 1 when a client lost its host before the stop, the cap
// was reached, or the save asked for was not written.
int play_batch_game();

}  // namespace headless

#endif
