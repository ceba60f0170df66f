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

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::start(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > max_prefs_input)
        return -1;
    fuzz::before_input();
    return fuzz::report(fuzz::check_prefs(data, size));
}
