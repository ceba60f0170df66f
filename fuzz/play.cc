// Fuzz target of played games: the input is a game, a module that
// synthesises its world or a saved game, started as the program starts it,
// played a few turns by machine players, saved and read back.  The check
// itself is in play_check.cc.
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
    return fuzz::report(fuzz::check_play(data, size));
}
