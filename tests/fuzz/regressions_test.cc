// Every input that once made a fuzz target fail, and every seed of the fuzz
// corpus, run through the target's own check on a fresh game; under the
// sanitized build a crash, an overflow or undefined behaviour fails the
// test as well.  Each target's inputs are the files of regressions/<target>
// and of fuzz/corpus/<target>.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/checks.h"
#include "tests/support/engine.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"

namespace {

namespace fs = std::filesystem;

using check_fn = std::string (*)(const uint8_t *, size_t);

struct target_row {
    const char *name;
    check_fn check;
};

const target_row targets[] = {
    {"read_form", fuzz::check_read_form},
    {"layer_rows", fuzz::check_layer_rows},
    {"module", fuzz::check_module},
    {"saved_game", fuzz::check_saved_game},
    {"cmdline", fuzz::check_cmdline},
    {"play", fuzz::check_play},
    {"gif", fuzz::check_gif},
    {"imf", fuzz::check_imf},
    {"prefs", fuzz::check_prefs},
    {"net_frames", fuzz::check_net_frames},
    {"net_dispatch", fuzz::check_net_dispatch},
};

// The files of one directory, in name order.
std::vector<fs::path> files_in(const fs::path &dir)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(dir, error))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class FuzzInputs : public pelko_test::EngineTest {
  protected:
    // Files the engine writes while reading, and the checkpoints of the
    // games played, go to a directory of the test's own.
    void SetUp() override
    {
        EngineTest::SetUp();
        scratch_.chdir_into();
        setenv("PELKO_HOME", scratch_.path().c_str(), 1);
    }

    // Runs every file of dir through check; answers how many there were.
    static int run_all(const target_row &target, const fs::path &dir)
    {
        int count = 0;
        for (const fs::path &file : files_in(dir)) {
            std::string bytes = pelko_test::read_file(file.string());
            std::string fault =
                target.check(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
            EXPECT_EQ(fault, "") << target.name << ": " << file.filename().string();
            ++count;
        }
        return count;
    }

    pelko_test::ProcessSettingsKept kept_;
    pelko_test::TempDir scratch_;
};

// The seeds of every target, then the inputs of earlier faults (a target
// without a fault so far has no regressions directory).
TEST_F(FuzzInputs, EverySeedAndRegressionInputPasses)
{
    const fs::path corpus = fs::path(PELKO_SOURCE_DIR) / "fuzz" / "corpus";
    const fs::path regressions = fs::path(PELKO_TEST_DATA_DIR) / "regressions";
    for (const target_row &target : targets) {
        EXPECT_GT(run_all(target, corpus / target.name), 0) << target.name;
        run_all(target, regressions / target.name);
    }
}

}  // namespace
