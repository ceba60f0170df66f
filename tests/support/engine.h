// The one fixture of the engine tests: every test starts from the state of
// a freshly started process (reset_engine, which also installs the engine's
// hooks).  Plain TEST()s get the same start from the listener that
// tests/support/engine.cc adds to every test program, so a program run
// whole passes exactly as its tests do one per process.
#ifndef PELKO_TESTS_SUPPORT_ENGINE_H
#define PELKO_TESTS_SUPPORT_ENGINE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/rows.h"
#include "core/tables.h"
#include "core/types.h"
#include "setup/init.h"

namespace pelko_test {

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_engine(); }
};

// Keeps the environment and the current directory and gives them back when
// it goes away, for a test that changes them within the test's own process.
class ProcessSettingsKept {
  public:
    ProcessSettingsKept() : cwd_(std::filesystem::current_path().string())
    {
        for (char **var = environ; *var != nullptr; ++var)
            environment_.emplace_back(*var);
    }
    ~ProcessSettingsKept()
    {
        if (chdir(cwd_.c_str()) != 0)
            std::abort();
        clearenv();
        for (const std::string &var : environment_) {
            size_t eq = var.find('=');
            if (eq != std::string::npos)
                setenv(var.substr(0, eq).c_str(), var.substr(eq + 1).c_str(), 1);
        }
    }
    ProcessSettingsKept(const ProcessSettingsKept &) = delete;
    ProcessSettingsKept &operator=(const ProcessSettingsKept &) = delete;

  private:
    std::string cwd_;
    std::vector<std::string> environment_;
};

// Sets one entry of the named type table, making the table first.
inline void set_table(const char *name, int i, int j, int value)
{
    int n = find_row<tabledefns>(name);
    ASSERT_GE(n, 0) << "no table " << name;
    allocate_table(n, 0);
    int columns = numtypes_from_index_type(tabledefns[n].index2);
    (*tabledefns[n].table)[i * columns + j] = static_cast<int16_t>(value);
}

}  // namespace pelko_test

#endif
