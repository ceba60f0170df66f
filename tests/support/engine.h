// The one fixture of the engine tests: every test starts from the state of
// a freshly started process (reset_engine, which also installs the engine's
// hooks).  Plain TEST()s get the same start from the listener that
// tests/support/engine.cc adds to every test program, so a program run
// whole passes exactly as its tests do one per process.
#ifndef PELKO_TESTS_SUPPORT_ENGINE_H
#define PELKO_TESTS_SUPPORT_ENGINE_H

#include <gtest/gtest.h>

#include "setup/init.h"

namespace pelko_test {

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_engine(); }
};

}  // namespace pelko_test

#endif
