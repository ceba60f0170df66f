// Built into every test program: installs the engine's hooks when the
// program starts (before any test environment runs) and starts each test
// from a fresh engine, as a new process would.
#include <gtest/gtest.h>

#include "setup/init.h"

namespace {

class FreshEngine : public ::testing::EmptyTestEventListener {
    void OnTestProgramStart(const ::testing::UnitTest &) override { install_engine_hooks(); }
    void OnTestStart(const ::testing::TestInfo &) override { reset_engine(); }
};

// Registered before main runs the tests.
[[maybe_unused]] const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshEngine);
    return true;
}();

}  // namespace
