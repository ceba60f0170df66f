// The command line: four passes over the same arguments (general options,
// variant options, player options, then whatever nobody recognised), the
// usage texts, loading the game the command line names, applying the
// remembered variant and player options once the module is known, and the
// game's instructions.
#ifndef PELKO_SETUP_CMDLINE_H
#define PELKO_SETUP_CMDLINE_H

#include <string>
#include <vector>

#include "core/limits.h"

struct a_obj;

enum option_match { OPTION_EXACT, OPTION_PREFIX };

// One row of option_table.
struct a_command_option {
    const char *name;
    option_match match;
    const char *argument;  // nullptr: the option takes none
    int pass;
    void (*effect)(const char *option, const char *argument);
};

// Number of options, one per row of cmdline.def; the table has one more
// row, with a null name.
constexpr int NUMOPTIONS = 0
#define DEF_OPTION(name, match, argument, pass, effect) +1
#include "setup/cmdline.def"
#undef DEF_OPTION
    ;

extern const a_command_option option_table[NUMOPTIONS + 1];

// The option an argument beginning with "-" selects, or null.
const a_command_option *find_command_option(const char *arg);

// Longest argument kept; a longer one is cut in place.
constexpr int max_argument_length = 1023;

// Options that take effect at once and are read elsewhere.
extern int allbedesigners;
extern int option_popup_new_game_dialog;
// Arguments of "-host" and "-join", null when not given.
extern char *option_game_to_host;
extern char *option_game_to_join;
extern int option_num_to_wait_for;
// "-noai": the players made up for the sides nobody plays get no machine
// player, and the players of this copy's command line lose theirs.  In a
// networked game it is the host's: a joining copy drops its own and takes
// the host's with the game (follow_the_host).
extern int initially_no_ai;

// Player specs: the default local player's (the last plain argument
// beginning with "+" or "@", empty when none), and every other plain
// argument and the specs "-e" and "-h" add, in order.
extern std::string raw_default_player_spec;
extern std::vector<std::string> raw_player_specs;

// Every argument consumed so far, each after one blank.
extern std::string args_used;

// Remembered until the module's variants can be set.
extern int option_world_width, option_world_height, option_world_circumference;
extern int option_game_time_limit, option_side_time_limit, option_turn_time_limit;
extern int option_add_default_player;
// (variant-symbol value) entries, the newest first.
extern a_obj *variant_settings;

// A decimal number as the command line reads it: blanks, an optional sign
// and the leading digits; anything else is 0, and numbers beyond the int
// range stop at its ends.
int command_line_number(const char *text);

// Sets the options' starting values; pass 0 calls it.
void init_options();
// One pass (0, 1, 2 or 4) over the arguments; consumed arguments become
// empty texts (options) or null (plain arguments).  It may end the program.
void parse_command_line(int argc, char *argv[], int pass);

// Makes the module of the name (a new unnamed one without a name) the
// main module, with the file name when given.
void add_a_module(const char *name, const char *filename);
// Loads the main module, or the standard game when none was named.
void load_all_modules();
// Applies the remembered variant options to the main module.
void set_variants_from_options();
// Makes and fills the players from the remembered player options.
void set_players_from_options();
// A joining copy takes the game, its variants and its players from the
// host: it says once, on standard error, which of its own options it
// ignores for that, and drops its own -noai for the host's.
void follow_the_host();
// Prints the main module's instructions.
void print_instructions();

// The usage texts.
void print_general_options();
void print_player_options();
void print_variant_options();

// How the command line ends the program: normally exit(status).  A caller
// that runs many command lines in one process (the fuzz target) may ask for
// a command_line_exit to be thrown instead.
struct command_line_exit {
    int status;
};
[[noreturn]] void end_program(int status);
void throw_command_line_exits(bool on);

// The options as at process start; what they hold is freed.
void reset_cmdline();

#endif
