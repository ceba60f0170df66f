// Fuzz target of the GIF reader: the input is a picture file read from
// memory; what decodes must lie within the reader's limits.  The check
// itself is in checks.cc.
#include <cstddef>
#include <cstdint>

#include "fuzz/checks.h"
#include "fuzz/harness.h"

namespace {

// Longest input read; fuzz/run.sh gives the same bound.
constexpr size_t max_gif_input = (size_t)256 << 10;

}  // namespace

PELKO_FUZZ_TARGET(fuzz::check_gif, max_gif_input)
