// Fuzz target of command lines: each line of the input is one argument.
// The check itself is in cmdline_check.cc.
#include <cstddef>
#include <cstdint>

#include "fuzz/checks.h"
#include "fuzz/harness.h"

PELKO_FUZZ_TARGET(fuzz::check_cmdline, fuzz::max_input_size)
