// The steps of the program's start that every front end takes alike: the
// engine's data and the command line, joining another copy's game or
// loading (and, when asked, hosting) this copy's own, the ready stage with
// the world's synthesis, and the instructions and first pass of play.  The
// front ends call them around their own steps (the window, the displays,
// the signals); none of them shows anything but lines on the standard
// streams.  The bodies that the front ends' players and display records
// share are here too.
#ifndef PELKO_SETUP_STARTUP_H
#define PELKO_SETUP_STARTUP_H

struct a_player;
struct a_side;

// The most copies a host waits for: the remote ids below the slots of
// connections that have not joined yet (net/socket.h).
constexpr int MAXJOINERS = 90;

// Clears the modules, makes the engine's data and the library path and
// reads the command line in its four passes (general, variant, player
// options, then the check for options nobody took).  Help, version and
// command-line errors end the program with the status the command line
// documents.  "--connect-pause MS" sets the pause between the connects of
// a join that the host refused (refused_connect_pause_ms), in every front
// end.
void start_engine_from_command_line(int argc, char *argv[]);

// Brings the game the command line names to the player-setup stage, or,
// joining, follows the master's packets to the ready stage.  A join that
// fails ends the program with status 1 after saying why on standard
// error; so does a game file or module that holds no game (an init error
// naming it), before anything of a game loaded on the way is played.  A
// -f file or -g module that cannot be found ends it so at once, alone or
// hosting, before the host opens its port, and so does a hosted -f file
// whose name the joiners would not take from the host (one that begins
// with a dot); a found game is loaded after the joiners are in.  When
// this copy hosts, after_hosting (if given) is called before it waits for
// the joiners.
void bring_game_to_player_setup(void (*after_hosting)() = nullptr);

// Waits until the count of joiners the command line asked for
// (option_num_to_wait_for) have joined, polling every millisecond, and
// says on standard output how many are still awaited.  A count past
// MAXJOINERS is cut to it with a warning.
void wait_for_remote_players();

// Joins the game at spec and follows the master's packets until the game
// is ready.  Says on standard output as soon as it is connected, and once
// the host has let it in.  Answers 1 when the game is ready; else writes
// why on standard error ("Cannot connect to the game host at ...: " and
// the resolver's reason when the host's name has no address, or the
// system's when the connection failed, "Connection timed out" among them
// when the host never answered; "Cannot join the game at ...: the host
// sent no answer" and the like when it gave no useful answer in time,
// "Cannot join ongoing game at ...", "Lost connection to the game host",
// "The game host has quit the game") and answers 0.  A packet of the
// host's set-up that this copy refuses and that the game cannot start
// without (the game's file name or module, the copies, the players) ends
// the program at once with an error naming it.
int join_and_follow(const char *spec);
// Says on standard error why the host is gone: it quit, or its connection
// was lost (with the reason the connection ended, when there was one).
void say_host_gone();

// The seconds the world's synthesis and the final initialisation took, by
// the steady clock, which nothing of the game reads.
struct launch_seconds {
    double synthesis = 0;
    double final_init = 0;
};

// The first steps of a launch: in a networked game the players that no
// copy owns go to the master; the game is made ready, synthesised and
// finally initialised, and the players are bound to their sides (which
// gives the display side its record through init_ui).  Given seconds, the
// synthesis and the final initialisation are timed into it.
void make_game_ready(launch_seconds *seconds = nullptr);

// The sides played through a display, here or on another copy.  With none,
// says "Must have at least one display to start." on standard error when
// console reporting is on.
int count_displays_at_launch();

// The last steps of a launch: every side gets the instructions as notices
// and, unless this copy is a networked client, one pass runs with no
// actions.
void send_instructions_and_first_pass();

// What the front ends' own definitions share.
// 1 when the side has a display record and it is active.
int side_display_active(const a_side *side);
// 1 when the side's player names a display: init_ui gives the first such
// side the display.
int side_wants_display(const a_side *side);
// A new player named from the environment ("USER"; the configuration from
// "VIZIZURUZID"), shown on the display named.
a_player *add_player_from_environment(const char *display_name);
// Makes spec this copy's own player spec.
void set_default_player_spec(const char *spec);

#endif
