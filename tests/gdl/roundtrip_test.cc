// Saved games read back give the same game.  A rich game (the module
// roundtrip.g and the run-time state the tests add: views, dead units,
// weather that varies, scores) is written; a separate process (the
// round-trip driver) reads the save, takes it through the same start-up
// steps and writes it again under the same file name in another directory.
// The two texts must be the same byte for byte, and the canonical dumps of
// the two games the same line for line.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "gdl/write.h"
#include "headless/frontend.h"
#include "setup/init.h"
#include "tests/support/engine.h"
#include "tests/support/state_dump.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"
#include "world/history.h"
#include "world/score.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace {

namespace fs = std::filesystem;

std::string fixture_lib() { return std::string(PELKO_TEST_DATA_DIR) + "/lib"; }

std::string joined_reports()
{
    std::string all;
    for (const auto &r : headless::reports())
        all += r.text + "\n";
    return all;
}

// What the driver made of a save: its exit status, the text it wrote, the
// dump of the game it read and the reports it made.
struct reread {
    int status = -1;
    std::string text;
    std::string dump;
    std::string reports;
};

// Runs the driver on save, writing into outdir.
reread read_in_fresh_process(const std::string &save, const std::string &outdir)
{
    reread r;
    pid_t pid = fork();
    if (pid == 0) {
        execl(PELKO_ROUNDTRIP_DRIVER, PELKO_ROUNDTRIP_DRIVER, save.c_str(), outdir.c_str(),
              static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::string out = outdir + "/" + fs::path(save).filename().string();
    r.text = pelko_test::read_file(out);
    r.dump = pelko_test::read_file(out + ".dump");
    r.reports = pelko_test::read_file(out + ".reports");
    return r;
}

// The first line where two texts differ, with its neighbours, for a
// readable failure.
std::string first_difference(const std::string &a, const std::string &b)
{
    std::vector<std::string> la = pelko_test::lines_of(a);
    std::vector<std::string> lb = pelko_test::lines_of(b);
    size_t n = std::min(la.size(), lb.size());
    for (size_t i = 0; i < n; ++i)
        if (la[i] != lb[i])
            return "line " + std::to_string(i + 1) + ":\n  wrote: " + la[i] + "\n  read:  " + lb[i];
    if (la.size() != lb.size())
        return "lengths differ: " + std::to_string(la.size()) + " and " +
               std::to_string(lb.size()) + " lines";
    return "";
}

class RoundTrip : public pelko_test::EngineTest {
  protected:
    // Loads the module from the fixture library as the main module and
    // takes it through the start-up steps.
    static void load_main_module(const char *name)
    {
        pelko_test::start_fresh_game(fixture_lib());
        mainmodule = get_game_module(name);
        load_game_module(mainmodule, 1);
        pelko_test::start_up_loaded_game();
    }
};

// The fixture reads without a single warning, and what it sets is there.
TEST_F(RoundTrip, FixtureReadsCleanly)
{
    load_main_module("roundtrip");
    EXPECT_EQ(joined_reports(), "");
    EXPECT_EQ(numutypes, 5);
    EXPECT_EQ(nummtypes, 2);
    EXPECT_EQ(numttypes, 7);
    EXPECT_EQ(numatypes, 2);
    EXPECT_EQ(numsides, 3);
    EXPECT_EQ(area.width, 20);
    EXPECT_EQ(area.height, 8);
    EXPECT_NE(unit_with_id(30), nullptr);
}

}  // namespace
