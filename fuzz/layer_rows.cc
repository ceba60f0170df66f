// Fuzz target of the cell-layer text coding: three bytes of area and writing
// choices, then a layer that is read, written and read again.
// The check itself is in checks.cc.
#include <cstddef>
#include <cstdint>

#include "fuzz/checks.h"
#include "fuzz/harness.h"

PELKO_FUZZ_TARGET(fuzz::check_layer_rows, fuzz::max_input_size)
