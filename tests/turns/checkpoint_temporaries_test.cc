// A checkpoint written whole removes what earlier saves of the same
// checkpoint left half-written when their processes were killed, and
// nothing else: not the temporaries of a save still running, of another
// checkpoint or of another form, and never anything a link points to.
#include "tests/turns/turns_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/tempdir.h"

namespace turnstest {
namespace {

namespace fs = std::filesystem;

// The id of a process that has ended and been waited for.
long ended_process()
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    int status = 0;
    waitpid(pid, &status, 0);
    return static_cast<long>(pid);
}

class CheckpointTemporaries : public TurnsTest {
  protected:
    pelko_test::TempDir home;
    pelko_test::TempDir elsewhere;
    pelko_test::ProcessSettingsKept kept;
    void SetUp() override
    {
        TurnsTest::SetUp();
        setenv("PELKO_HOME", home.path().c_str(), 1);
    }
};

TEST_F(CheckpointTemporaries, TheNextCheckpointRemovesStaleOnesOfItsOwnName)
{
    const std::string dead = std::to_string(ended_process());
    const std::string mine = std::to_string(static_cast<long>(getpid()));
    const std::string running = std::to_string(static_cast<long>(getppid()));
    struct Case {
        std::string name;
        bool removed;
    };
    const std::vector<Case> cases = {
        {"check2.plk.tmp-" + dead + "-1", true},
        {"check2.plk.tmp-" + dead + "-17", true},
        {"check2.plk.tmp-" + mine + "-3", true},
        {"check2.plk.tmp-" + running + "-1", false},  // its writer may still finish it
        {"check4.plk.tmp-" + dead + "-1", false},     // another checkpoint's
        {"check2.plk.tmp-" + dead, false},
        {"check2.plk.tmp-" + dead + "-1x", false},
        {"check2.plk.tmp--1", false},
        {"xcheck2.plk.tmp-" + dead + "-1", false},
        {"check2.plk.tmp-" + dead + "-2.keep", false},
    };
    for (const Case &c : cases)
        home.write(c.name, "(half a game");
    // A link of the name and a directory of the name stay, and so does
    // what the link points to.
    elsewhere.write("precious", "kept");
    const std::string link = "check2.plk.tmp-" + dead + "-5";
    fs::create_symlink(elsewhere.file("precious"), home.file(link));
    const std::string dir = "check2.plk.tmp-" + dead + "-6";
    fs::create_directory(home.file(dir));

    load();
    want_checkpoints = 1;
    checkpoint_interval = 2;
    start_first_turn();
    // The first turn's start writes no checkpoint: nothing is removed yet.
    for (const Case &c : cases)
        EXPECT_TRUE(fs::exists(home.file(c.name))) << c.name;
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        finish_turn(side);
    run_game(10);
    run_game(10);
    ASSERT_EQ(g_turn(), 2);
    ASSERT_TRUE(fs::exists(home.file("check2.plk")));
    for (const Case &c : cases)
        EXPECT_EQ(fs::exists(home.file(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_symlink(home.file(link)));
    EXPECT_EQ(elsewhere.read("precious"), "kept");
    EXPECT_TRUE(fs::is_directory(home.file(dir)));
}

TEST_F(CheckpointTemporaries, AFailedCheckpointRemovesNothing)
{
    const std::string stale = "check1.plk.tmp-" + std::to_string(ended_process()) + "-1";
    home.write(stale, "(half a game");
    // A directory in the checkpoint's place: the save is refused.
    fs::create_directory(home.file("check1.plk"));
    load();
    want_checkpoints = 1;
    checkpoint_interval = 1;
    run_game(0);
    ASSERT_EQ(g_turn(), 1);
    EXPECT_TRUE(has_report("Checkpoint " + home.file("check1.plk") + " was not saved"));
    EXPECT_TRUE(fs::is_directory(home.file("check1.plk")));
    EXPECT_TRUE(fs::exists(home.file(stale)));
}

}  // namespace
}  // namespace turnstest
