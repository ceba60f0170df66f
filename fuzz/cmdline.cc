// Fuzz target of command lines: each line of the input is one argument.
// The check itself is in cmdline_check.cc.
#include <cstddef>
#include <cstdint>

#include "fuzz/checks.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::start(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > fuzz::max_input_size)
        return -1;
    fuzz::before_input();
    return fuzz::report(fuzz::check_cmdline(data, size));
}
