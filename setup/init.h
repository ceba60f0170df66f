// Game setup: start-up of the engine (its hooks and its one reset), the
// data of a fresh game, the library directories, the default game, the
// validity check and the derived design globals (setup/init.cc).
#ifndef PELKO_SETUP_INIT_H
#define PELKO_SETUP_INIT_H

#include <cstdint>
#include <vector>

#include "core/hooks.h"
#include "setup/mknames.h"

// Fills in every hook of core/hooks.h and the game-state writer.  The game's
// main, the headless front end's users and every test program call it once
// before anything else.
void install_engine_hooks();

// Returns the whole engine to the state of a fresh process, with its hooks
// installed again: every area's reset in one ordered table, the front end's
// record last.
void reset_engine();

// Makes the designator buffers exist.
void prealloc_debug();

// Sets "synthesis-methods" to the default list: every synthesis method on
// by default, in the order of the methods' table.
void default_synthesis_methods();

// After the start-up's load: the game module the command line named (the
// file of -f, the module of -g, or the standard game) must have given the
// game something.  When it was not found, holds nothing, or not one of its
// forms meant anything (a picture, a text that is no game), an init error
// names it, even though a default game was loaded on the way.
void check_main_module_read();
// Checks a loaded design: closes the four index types, refuses a game with
// more unit types than the machine players' worth tables can hold (before
// any other work), places the units the module defined, then reports each
// design fault as an init error (which ends the program) and each doubtful
// setting as an init warning.  Also derives the largest zone-of-control
// range.  Safe to repeat after variants and on a copy that downloads the
// master's module.
void check_game_validity();
// Puts the units a module defined into their cells and transports and
// makes their numbering, action state, plan and formation consistent.
// Safe to repeat: placed units keep their place.
void place_module_units();
// The values the rules derive once from the whole design, computed when
// the game is launched: the world's derived values, the approach-detonation
// range, every side's capability vectors and the automatic repair and
// type-change flags.
void calculate_globals();

// The largest "zoc-range" over all pairs of unit types, -1 without unit
// types (and until the design is checked); zone searches look no farther.
extern int max_zoc_range;
// The largest "detonate-on-approach-range" over all pairs of unit types;
// -1 (as until the game is launched) turns detonation on approach off.
extern int max_detonate_on_approach_range;

// 1 when some unit type repairs another automatically; then the two
// per-type arrays exist: whether some type repairs the type automatically,
// and the largest range over the types that do (-1 when none).
extern short any_auto_repair;
extern short *will_be_auto_repaired;
extern short *auto_repair_range_max;
// 1 when some unit type upgrades automatically into a valid unit type.
extern short any_auto_change_types;

// Every area's data as at the start of a game, in a fixed order: the
// generator seeded from the clock, the definition language, types,
// globals, namers, world, history, sides (the independents' side and the
// empty assignment rows), units, texts, help, scorekeepers, actions, tasks,
// machine-player types and the writer; the date text emptied.
void init_data_structures();

// The module played when none is named.
extern const char *standard_game_name;

// The library directories in search order, and the last one given on the
// command line.
extern a_library_path *pelko_libs;
extern a_library_path *last_user_pelko_lib;

// Builds the list anew: the library directory ("ZODUVEVO" when set and not
// empty, else dir when given and not empty, else the default), then the
// images directory beside it; sets standard_game_name from
// "PELKOSTANDARDGAME" (when set and not empty) or "standard".
void init_library_path(const char *dir);
// Adds a command-line directory after those added before it and ahead of
// the built-in ones; null empties the whole list.
void add_library_path(const char *dir);
// Empties the list, freeing its entries.
void free_library_paths();

struct a_unit;

// Each of the unit's stocks becomes the smaller of its type's initial
// amount and its storage for the material.
void init_supply(a_unit *unit);
struct a_side;
struct a_obj;

// A new side, filled in with the module's side defaults, named and given
// its advantage range; null (with a run error) when no side can be made.
// Used before play and for players who join during play.
a_side *make_up_a_side();
// Runs the synthesis methods of "synthesis-methods" that have not run yet
// (none once the game has run) and rebuilds "synthesis-done".
void run_synth_methods();
// When a synthesis method has the keyword code, stores how often it was
// called and how often it did its work and answers 1; else answers 0.
int get_synth_method_uses(int keyword, int *calls, int *runs);

// Setup's state as at process start.
void reset_setup();

// ---- Setup stages and the build's texts (setup/stages.cc) ----

// The stages every copy passes before play, in this order; current_stage
// only grows during start-up.
enum setup_stage {
    STAGE_NOT_STARTED = 0,
    STAGE_GAME_LOAD = 1,
    STAGE_VARIANT_SETUP = 2,
    STAGE_PLAYER_PRE_SETUP = 3,
    STAGE_PLAYER_SETUP = 4,
    STAGE_GAME_READY = 5,
};
extern int current_stage;

// Each enters its stage: its effect first (the main module's variants are
// applied before stage 3, the trial assignments made before stage 4), then
// the stage is set, and a networked master announces it to the others.
void start_game_load_stage();
void start_variant_setup_stage();
void start_player_pre_setup_stage();
void start_player_setup_stage();
void start_game_ready_stage();

// The release and its date, and the one-line copyright notice; both are
// constants of the build.
const char *version_string();
const char *copyright_string();

// Stage 0, as at process start.
void reset_stages();

// ---- Sides, players and assignments ----

// Builds the trial rows of sides and players: makes up the sides the game
// wants, adds the players still missing and binds each row to a player.
void make_trial_assignments();
// Before the trial assignments: whether the game read gives a side other
// than the independents its player, as a saved game gives each side.  The
// sides then keep their players, each with its kind: played from a window
// (its player names a display) or not.  In a networked game the copies
// take the sides played from a window, and no side is made for a copy.
bool sides_keep_their_players();
// The sides in the game other than the independents whose player names a
// display, in side order, each player once (before the trial assignments):
// the seats the copies of a networked game take.  With false, those of the
// sides out of the game instead, which are no seats.
std::vector<a_side *> sides_played_from_a_window(bool in_the_game = true);
// 1 when the independents' side takes part in the game.
int indepside_needed();
// Makes up a side with a new machine player; answers its row, or -1.
int add_side_and_player();
// Gives the row's side a made-up name (n < 0) or the n-th entry of
// "side-library".
void rename_side_for_player(int row, int n);
// Sets the machine-player type of the row's player (empty or null: human).
void set_ai_for_player(int row, const char *name);
// Swaps the players of two rows (row2 < 0: the next row that takes part);
// answers row2, or -1 when nothing changed.
int exchange_players(int row1, int row2);
// Removes a side and its player during setup; 1 when removed.
int remove_side_and_player(int number);
// Makes the binding of players to sides final: advantages, displays,
// designers and machine players.
void assign_players_to_sides();

// ---- Final initialisation and the starting state ----

// The last start-up step before the players are bound to their sides.
void final_init();
// Whether the unit outlasts final_init: it stands in the area's interior,
// or it will appear later.  final_init removes every other unit.
bool unit_kept_at_launch(const a_unit *unit);
// Per unit type, 1 when a unit of the type can occur in this game
// (allocated by final_init).
extern short *u_possible;
// Computes every side's initial view of the world.
void init_all_views();
// The percentage chance that the side knows the unit at the start.
int already_seen_chance(a_side *side, a_unit *unit);
// Synthesis methods of the starting state; each answers 1 when it did its
// work.
int make_initial_materials(int calls, int runs);
int make_weather(int calls, int runs);
int make_random_date(int calls, int runs);

#endif
