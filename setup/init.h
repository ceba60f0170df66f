// Game setup: start-up of the engine (its hooks and its one reset), the
// data of a fresh game, the library directories, the default game, the
// validity check and the derived design globals (setup/init.cc).  The
// services that the synthesis and the players' set-up build later are
// stand-ins in setup/standin.cc.
#ifndef PELKO_SETUP_INIT_H
#define PELKO_SETUP_INIT_H

#include "core/hooks.h"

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

// Sets "synthesis-methods" to the default list of synthesis methods (for
// now the empty list).
void default_synthesis_methods();

// Checks a loaded design: closes the four index types, places the units the
// module defined, then reports each design fault as an init error (which
// ends the program) and each doubtful setting as an init warning.  Also
// derives the largest zone-of-control range.  Safe to repeat after variants
// and on a copy that downloads the master's module.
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

// Forgets every namer and the side library's totals.
void init_namers();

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
// The next serial number of the unit's type on its side (numbered types on
// a side with numbers only; others keep 0).
void assign_unit_number(a_unit *unit);
// A proposed name from the side's namer, for a unit without one.
void make_up_unit_name(a_unit *unit);

struct a_side;
struct a_obj;

// 1 when a side other than side (the independents included) has the text
// as its name, noun, plural noun, adjective or colour; 0 for a null or
// empty text.
int name_in_use(a_side *side, const char *name);

// Every namer made, in the order made; null when none was.
extern a_obj *namerlist;
// Makes a namer holding the symbol and the method as written, appends it
// to namerlist and answers it.
a_obj *make_namer(a_obj *symbol, a_obj *method);

// A new side for a player who joins during play, filled in with the
// module's side defaults; null when no side can be made.
a_side *make_up_a_side();
// Runs the synthesis methods of the game that have not run yet (for now
// nothing).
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

// Builds the trial rows of sides and players (for now nothing).
void make_trial_assignments();
// 1 when the independents' side needs a player (for now 0).
int indepside_needed();

#endif
