// Fuzz target of the preferences file: the input's first form is applied as
// the preferences, then applied again.  The check itself is in checks.cc.
#include <cstddef>
#include <cstdint>

#include "fuzz/checks.h"
#include "fuzz/harness.h"

namespace {

// Longest input read; fuzz/run.sh gives the same bound.
constexpr size_t max_prefs_input = (size_t)64 << 10;

}  // namespace

PELKO_FUZZ_TARGET(fuzz::check_prefs, max_prefs_input)
