// Plays a game through the run pass without a screen: the start steps a
// loaded game goes through before its first pass, and a loop of passes
// that stops at a turn, at the end of the game or at a cap on the passes.
#ifndef PELKO_HEADLESS_DRIVER_H
#define PELKO_HEADLESS_DRIVER_H

#include <cstdint>

struct a_side;

namespace headless {

// The start of play for a game whose module is loaded and checked: the
// scores of the module's scorekeepers, the world's final values, the
// priority bounds of the run pass, and the start of the history.  The
// history and the scorekeepers were made empty by the data initialisation
// before the module was read.
void start_loaded_game();

struct drive_options {
    // The budget of each pass (10 as the main loop gives).
    int budget = 10;
    // Stop once this turn's end has run (0: only the end of the game or
    // the cap stops).
    int until_turn = 0;
    // Most passes; reaching it is a failure, reported on standard error.
    int64_t max_passes = 100000;
    // After a movement pass that did nothing, end the turn of every side
    // still in the game that has not finished and has no machine player,
    // as its player would.
    bool finish_idle_sides = true;
    // The finisher also ends the turns of sides played by machine players.
    // Their turns end by the engine's rules, so this is off unless a game
    // wants the count of turns the driver would have had to end
    // (drive_result::forced_finishes, 0 in a sound game).
    bool finish_machine_sides = false;
    // The step run in place of the machine players' thinking and the pass
    // (a networked game's step): it answers the pass's result, or -1 when
    // it ran no pass, which does not count toward the cap.
    int (*step)(void *context, int budget) = nullptr;
    // Ends a side's turn for the finisher (finish_turn when null).
    void (*finish)(a_side *side) = nullptr;
    // A stop test of the caller's, checked before every step.
    bool (*stop_now)(void *context) = nullptr;
    // Called before every pass with the turn and whether it starts a turn.
    void (*before_pass)(void *context) = nullptr;
    void (*after_pass)(void *context, int result) = nullptr;
    void *context = nullptr;
};

struct drive_result {
    int64_t passes = 0;
    bool capped = false;
    bool ended = false;
    // Turns the driver ended for idle sides without a machine player (one
    // for each side each time).
    int64_t idle_finishes = 0;
    // Of those, the turns of sides played by machine players: a game whose
    // machine players end their own turns has none.
    int64_t forced_finishes = 0;
    // Seconds spent in the machine players' thinking before the passes.
    double ai_seconds = 0;
};

// Runs passes until a stop test holds.
drive_result drive_game(const drive_options &options);

}  // namespace headless

#endif
