// Fuzz target of saved games: a committed saved game with part of it
// replaced by the input is loaded, saved and loaded again.  The check itself
// is in checks.cc.
#include <cstddef>
#include <cstdint>

#include "fuzz/checks.h"
#include "fuzz/harness.h"

PELKO_FUZZ_TARGET(fuzz::check_saved_game, fuzz::max_input_size)
