// Fuzz target of the bytes of one connection: frames, acknowledgements and garbage.
// The check itself is in net_check.cc.
#include <cstddef>
#include <cstdint>

#include "fuzz/checks.h"
#include "fuzz/harness.h"

// A connection's bytes and packets are short: 64 KiB is plenty.
constexpr size_t max_net_input_size = 65536;

PELKO_FUZZ_TARGET(fuzz::check_net_frames, max_net_input_size)
