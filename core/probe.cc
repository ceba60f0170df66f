// The test programs' view of the engine's work; see core/probe.h.
#include "core/probe.h"

a_test_probe *test_probe = nullptr;
