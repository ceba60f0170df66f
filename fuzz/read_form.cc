// Fuzz target of the definition-language reader and printer: the input is
// read as forms, and each form printed and read again must be equal to it.
// The check itself is in checks.cc.
#include <cstddef>
#include <cstdint>

#include "fuzz/checks.h"
#include "fuzz/harness.h"

PELKO_FUZZ_TARGET(fuzz::check_read_form, fuzz::max_input_size)
