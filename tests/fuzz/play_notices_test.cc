// The playing fuzz target's game with action notices: its machine players'
// actions are looked up in the notices and movies, elements that are not
// lists among them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/checks.h"
#include "rules/actions.h"
#include "tests/support/engine.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"

namespace {

namespace fs = std::filesystem;

class PlayNotices : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        scratch_.chdir_into();
        setenv("PELKO_HOME", scratch_.path().c_str(), 1);
    }

    pelko_test::ProcessSettingsKept kept_;
    pelko_test::TempDir scratch_;
};

TEST_F(PlayNotices, TheSeedWithNoticesReachesThem)
{
    const fs::path seed = fs::path(PELKO_SOURCE_DIR) / "fuzz" / "corpus" / "play" / "notices.g";
    const std::string bytes = pelko_test::read_file(seed.string());
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(fuzz::check_play(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()),
              "");
    // The turn played from the read-back game looked in the lists.
    EXPECT_GT(action_notice_cells_read(), 0);
}

}  // namespace
