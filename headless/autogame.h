// Plays a game for a number of turns without a screen and measures what a
// unit-turn costs: the game is either generated here for the size asked
// from the types of the module "autogame", or synthesised whole by the
// module for the world size asked; one side is shown, every side has a
// machine player, the clock is pinned and the front end only counts, and
// the final game is saved.
#ifndef PELKO_HEADLESS_AUTOGAME_H
#define PELKO_HEADLESS_AUTOGAME_H

#include <cstdint>
#include <string>

namespace headless {

struct autogame_options {
    int seed = 1;
    // The area's width; the height is half of it and each side has as many
    // units as the width.
    int size = 20;
    int sides = 2;
    int turns = 10;
    // Where the final game is saved, under save_name.
    std::string outdir = ".";
    std::string save_name = "autogame.plk";
    // The library directory holding the types module.
    std::string libdir;
    // The module of the unit, material, terrain and advance types; it
    // defines at least the types soldier, rider and town.
    std::string types = "autogame";
    // The world size given as the command line's "-M" value (width, then
    // "x" and height, then "W" and circumference for a wrapping world).
    // When given, the types module is the game: it has no area and
    // synthesises the world, its sides come from the players, and size is
    // not used.  When empty the game is generated with its area and units.
    std::string world;
    // Called before each pass that ends a turn, while the units still
    // hold what they did in it (action points, moves made), with
    // turn_end_context.
    void (*turn_end)(void *context) = nullptr;
    void *turn_end_context = nullptr;
};

struct autogame_figures {
    bool ok = false;
    std::string error;
    int turns_played = 0;
    int64_t passes = 0;
    // The cells of the area and the sides of the game (the independents
    // not counted).
    int cells = 0;
    int sides = 0;
    // Units alive at each turn start, summed over the turn starts counted;
    // and the units alive when play stopped.
    int64_t unit_turns = 0;
    int64_t turn_starts = 0;
    int64_t final_units = 0;
    // Seconds of play in turn starts, movement and turn ends.
    double start_seconds = 0, move_seconds = 0, end_seconds = 0;
    // Of those, the seconds the machine players thought before the passes;
    // and the turns of machine players' sides that the driver had to end.
    double ai_seconds = 0;
    int64_t forced_finishes = 0;
    // Seconds of set-up: the start-up to the player-setup stage, the
    // synthesis methods and the final initialisation.
    double startup_seconds = 0, synthesis_seconds = 0, final_init_seconds = 0;
    uint64_t digest = 0;
    std::string save_path;
};

// The module text of the game: the area with its terrain rows, the sides
// and their units, and an include of the types module.
std::string autogame_module_text(const autogame_options &options);

// Loads the generated or synthesised game, plays it and saves it.  The
// engine is reset first.  An output directory that does not exist, is no
// directory or cannot be written is refused before that: the error names
// it and gives the system's reason, and nothing is loaded or played.
autogame_figures play_autogame(const autogame_options &options);

}  // namespace headless

#endif
