// Fuzz target of image families: the input is read as image-family forms,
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

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::start(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > max_imf_input)
        return -1;
    fuzz::before_input();
    return fuzz::report(fuzz::check_imf(data, size));
}
