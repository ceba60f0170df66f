// Fuzz target of saved games: a committed saved game with part of it
// replaced by the input is loaded, saved and loaded again.  The check itself
// is in checks.cc.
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
    return fuzz::report(fuzz::check_saved_game(data, size));
}
