// Fuzz target of packets handed to the dispatcher, as the master and as a client.
// The check itself is in net_check.cc.
#include <cstddef>
#include <cstdint>

#include "fuzz/checks.h"
#include "fuzz/harness.h"

// A connection's bytes and packets are short: 64 KiB is plenty.
constexpr size_t max_net_input_size = 65536;

PELKO_FUZZ_TARGET(fuzz::check_net_dispatch, max_net_input_size)
