// Fuzz target of whole game modules: the input is read as a module through the
// form interpreter and the game's validity check.
// The check itself is in checks.cc.
#include <cstddef>
#include <cstdint>

#include "fuzz/checks.h"
#include "fuzz/harness.h"

PELKO_FUZZ_TARGET(fuzz::check_module, fuzz::max_input_size)
