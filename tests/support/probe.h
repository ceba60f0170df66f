// A test's probe on the engine's work (core/probe.h), watching for the life
// of the scope; the probe watching before comes back after it.
#ifndef PELKO_TESTS_SUPPORT_PROBE_H
#define PELKO_TESTS_SUPPORT_PROBE_H

#include <cstdint>

#include "core/probe.h"

namespace pelko_test {

class probe_scope {
  public:
    probe_scope() : outer_(test_probe) { test_probe = &probe_; }
    ~probe_scope() { test_probe = outer_; }
    probe_scope(const probe_scope &) = delete;
    probe_scope &operator=(const probe_scope &) = delete;

    // The steps counted since the scope began or was last zeroed.
    int64_t operator[](a_probe_count what) const { return probe_.counts[what]; }
    void zero()
    {
        for (int64_t &count : probe_.counts)
            count = 0;
    }
    // Shows every carrier chosen for a read unit to watch.
    void on_carrier_chosen(void (*watch)(a_unit *, int, int, a_unit *))
    {
        probe_.carrier_chosen = watch;
    }

  private:
    a_test_probe probe_;
    a_test_probe *outer_;
};

}  // namespace pelko_test

#endif
