// Fuzz target of played games: the input is a game, a module that
// synthesises its world or a saved game, started as the program starts it,
// played a few turns by machine players, saved and read back.  The check
// itself is in play_check.cc.
#include <cstddef>
#include <cstdint>

#include "fuzz/checks.h"
#include "fuzz/harness.h"

PELKO_FUZZ_TARGET(fuzz::check_play, fuzz::max_input_size)
