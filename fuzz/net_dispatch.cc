// Fuzz target of packets handed to the dispatcher, as the master and as a client.
// The check itself is in net_check.cc.
#include <cstddef>
#include <cstdint>

#include "fuzz/checks.h"
#include "fuzz/harness.h"

// A connection's bytes and packets are short: 64 KiB is plenty.
constexpr size_t max_net_input_size = 65536;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::start(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > max_net_input_size)
        return -1;
    fuzz::before_input();
    return fuzz::report(fuzz::check_net_dispatch(data, size));
}
