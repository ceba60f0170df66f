// Fuzz target of image families: the input is looked up as the display
// looks families up, several times over, and read as image-family forms,
// written, read and written again, and read as an imf.dir index.  The check
// itself is in checks.cc.
#include <cstddef>
#include <cstdint>

#include "fuzz/checks.h"
#include "fuzz/harness.h"

namespace {

// Longest input read; fuzz/run.sh gives the same bound.
constexpr size_t max_imf_input = (size_t)64 << 10;

}  // namespace

PELKO_FUZZ_TARGET(fuzz::check_imf, max_imf_input)
