// The headless program's "--save" at the end of its play: a save that is
// written ends the program with status 0; one that is not (its game home
// is missing) says so on standard error, with the path and the system's
// reason, and ends it with status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/net/program_copies.h"
#include "tests/support/copies.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"

namespace {

using nettest::operator+;
using nettest::quoted;
using pelko_test::Copy;

// The headless program playing "net-play" alone for two turns and saving
// it as "end.g", with its game home at home.
std::unique_ptr<Copy> play_alone(const std::string &home)
{
    std::string command = "PELKO_HOME=" + quoted(home) + " exec " + quoted(PELKO_BATCH);
    for (const std::string &word : std::vector<std::string>{"--turns", "2", "--save", "end.g", "-g", "net-play",
                                                            "-R", "5"}
                                       + nettest::game_library())
        command += " " + quoted(word);
    return std::make_unique<Copy>("/bin/sh", std::vector<std::string>{"-c", command});
}

TEST(BatchSave, ASaveThatIsNotWrittenSaysWhereAndWhyAndFailsTheRun)
{
    pelko_test::TempDir dir;
    struct save_case {
        std::string home;
        int status;
        std::string err;  // what it says of the save
    };
    const std::string missing = dir.file("no/such/home");
    const save_case cases[] = {
        {dir.path(), 0, ""},
        {missing, 1, "Game could not be saved to \"" + missing + "/end.g\": No such file or directory.\n"},
    };
    for (const save_case &c : cases) {
        SCOPED_TRACE(c.home);
        auto batch = play_alone(c.home);
        ASSERT_TRUE(batch->wait(60000));
        const pelko_test::ChildRun run = batch->result();
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(pelko_test::count_of(run.err, "could not be saved"), c.err.empty() ? 0u : 1u) << run.err;
        if (!c.err.empty()) {
            EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        }
        EXPECT_EQ(std::filesystem::exists(c.home + "/end.g"), c.status == 0);
    }
}

}  // namespace
