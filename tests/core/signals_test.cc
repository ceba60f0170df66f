// The fatal-signal handler, watched from outside: each case starts a fresh
// copy of this program that installs the handlers and then meets a signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/util.h"
#include "headless/frontend.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"

// Read by run_child, which hands the child a filtered copy.
extern char **environ;

namespace {

namespace fs = std::filesystem;

// ---- The child's side ----

const char *const kScenarioVar = "PELKO_TEST_SIGNAL_SCENARIO";
// Carries the log's path to the child, whose notes must reach the watcher even when it ends
// abruptly.
const char *const kLogVar = "PELKO_TEST_SIGNAL_LOG";

// Filled by run_scenario before any handler is installed, so logging from inside a handler needs
// no allocation or environment lookup.
char child_log_path[4096];

// Appends a line to the child's log with plain system calls.
void child_log(const char *text)
{
    // The file is opened anew for each note and appended to, so earlier notes survive and nothing
    // waits in a buffer when the process ends.
    int fd = open(child_log_path, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd < 0)
        return;
    ssize_t ignored = write(fd, text, strlen(text));
    (void) ignored;
    close(fd);
}

// Notes each save, whether the displays were closed first, then meets a
// second fatal signal in the middle of the save.
int save_then_fault(const char *path)
{
    // Only the latest recorded call is looked at: closing the displays must be the last thing done
    // before the save.
    const auto &calls = headless::calls();
    bool closed = !calls.empty() && calls.back().name == "close_displays";
    child_log(closed ? "save after close_displays: " : "save with displays open: ");
    child_log(path);
    child_log("\n");
    // The handler is expected to end the process here. If it came back, the next note would show
    // up in the log and break the exact comparison in the test.
    raise(SIGSEGV);
    child_log("returned from the second signal\n");
    return 1;
}

// A save that never finishes.
int save_forever(const char *)
{
    child_log("save entered\n");
    // pause returns after any handled signal, so the loop is what keeps the save from ever
    // finishing.
    for (;;)
        pause();
}

// Plays one scenario in the child and never returns. A branch prepares its settings, installs the
// handlers and meets the signal; falling out of the branches means that the signal did not end the
// process.
[[noreturn]] void run_scenario(const char *scenario)
{
    const char *log = getenv(kLogVar);
    snprintf(child_log_path, sizeof child_log_path, "%s", log ? log : "/dev/null");
    int sig = 0;
    if (sscanf(scenario, "raise %d", &sig) == 1) {
        // The process must end without clean-up: no exit handlers, no
        // flushing of stdio buffers.
        atexit([] { child_log("exit handlers ran\n"); });
        // Standard output is a file here, so this text without a newline stays in the stdio
        // buffer. It reaches the file only if something flushes on the way out.
        printf("unflushed output");
        init_signal_handlers();
        raise(sig);
    } else if (strcmp(scenario, "fault") == 0) {
        init_signal_handlers();
        // Read through a volatile so the compiler cannot see the address.
        static volatile uintptr_t wild_address = 16;
        // Unlike raise, a real fault repeats its instruction if the handler returns, so the
        // handler has to end the process itself.
        volatile int *wild = reinterpret_cast<volatile int *>(wild_address);
        *wild = 1;
    } else if (strcmp(scenario, "path fixed at install") == 0) {
        init_signal_handlers();
        // Changes the variable after the handlers were installed; a save under this name would
        // show that the path was looked up too late. PELKO_HOME is set by run_child.
        std::string late = std::string(getenv("PELKO_HOME")) + "/late.plk";
        setenv("PELKOERRORFILE", late.c_str(), 1);
        raise(SIGTERM);
    } else if (strcmp(scenario, "fault during save") == 0) {
        game_state_writer = save_then_fault;
        init_signal_handlers();
        raise(SIGTERM);
    } else if (strcmp(scenario, "hanging save") == 0) {
        game_state_writer = save_forever;
        // Shortened before the handlers are installed, so the test takes about a second.
        fatal_watchdog_seconds = 1;
        init_signal_handlers();
        raise(SIGTERM);
    }
    // Also reached for an unknown scenario name. Status 7 can't be mistaken for the handler's 1 or
    // for run_child's 120 and 121.
    child_log("survived\n");
    _exit(7);
}

// Takes over a copy of this program started for a scenario, before any test.
class ScenarioEnvironment : public ::testing::Environment {
  public:
    // Googletest sets up environments before the first test. In an ordinary run the variable is
    // unset and this does nothing; in a child it must not return, or the child would run the tests
    // and start children of its own.
    void SetUp() override
    {
        if (const char *scenario = getenv(kScenarioVar))
            run_scenario(scenario);
    }
};

::testing::Environment *const scenario_environment =
    ::testing::AddGlobalTestEnvironment(new ScenarioEnvironment);

// ---- The watching side ----

struct Outcome {
    // Set when the child had to be killed; signal is then SIGKILL, which is not a result of the
    // scenario.
    bool timed_out = false;
    bool exited = false;
    int code = -1;    // exit status when exited
    int signal = 0;   // killing signal otherwise
    double seconds = 0;
    std::string out;  // standard output
    std::string err;  // standard error
    std::string log;  // what the child's save functions noted
};

using pelko_test::read_file;

// Starts this program anew for the scenario, with PELKO_HOME in the scratch
// directory, and waits for it (at most 60 s).
Outcome run_child(const pelko_test::TempDir &tmp, const std::string &scenario,
                  const char *error_file = nullptr)
{
    const std::string home = tmp.file("home");
    std::vector<std::string> env;
    // Inherited settings are dropped first, so that a PELKOERRORFILE from the developer's shell
    // can't move the save and no name appears twice.
    for (char **e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        if (name != "PELKO_HOME" && name != "PELKOERRORFILE" && name != kScenarioVar &&
            name != kLogVar)
            env.push_back(entry);
    }
    env.push_back(std::string(kScenarioVar) + "=" + scenario);
    env.push_back(std::string(kLogVar) + "=" + tmp.file("log"));
    env.push_back("PELKO_HOME=" + home);
    if (error_file)
        env.push_back(std::string("PELKOERRORFILE=") + error_file);
    // These pointers refer to the strings inside env, so env must not change from here until
    // execve.
    std::vector<char *> envp;
    for (std::string &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string out_path = tmp.file("out");
    const std::string err_path = tmp.file("err");
    // In the child this link leads to the same program, since fork copies the process. No
    // arguments are passed on, so test filters given to the parent do not reach it.
    char self[] = "/proc/self/exe";
    char *argv[] = {self, nullptr};

    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Output goes to files rather than pipes, so the parent has nothing to drain while it
        // waits. Status 120 marks a failed redirection, and 121 below a failed execve, which
        // returns only on failure.
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || err_fd < 0 || dup2(err_fd, STDERR_FILENO) < 0)
            _exit(120);
        execve(self, argv, envp.data());
        _exit(121);
    }
    Outcome outcome;
    if (pid < 0)
        return outcome;
    int status = 0;
    for (;;) {
        // Polled without blocking, because a plain wait could not enforce the time limit.
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) {
            kill(pid, SIGKILL);
            // Collects the killed child, so that no zombie is left and status holds its end.
            waitpid(pid, &status, 0);
            outcome.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.exited = WIFEXITED(status);
    // The exit status has a meaning only for a process that exited; otherwise code stays -1 and
    // signal tells the cause.
    outcome.code = outcome.exited ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    outcome.out = read_file(out_path);
    outcome.err = read_file(err_path);
    outcome.log = read_file(tmp.file("log"));
    return outcome;
}

int count_of(const std::string &text, const std::string &part)
{
    int n = 0;
    // The search resumes one character further on, so overlapping matches count too: "aa" is found
    // twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The closing newline is part of the match; without it, the line for signal 1 would also be found
// in the line for signal 11 or 15.
std::string fatal_line(int sig)
{
    return "Fatal error encountered. Signal " + std::to_string(sig) + "\n";
}

}  // namespace

TEST(FatalSignals, EachFatalSignalPrintsSavesAndExitsWithStatus1)
{
    for (int sig : {SIGINT, SIGSEGV, SIGFPE, SIGILL, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        pelko_test::TempDir tmp;
        Outcome o = run_child(tmp, "raise " + std::to_string(sig));
        ASSERT_FALSE(o.timed_out);
        EXPECT_TRUE(o.exited);
        EXPECT_EQ(o.code, 1);
        // The first count allows a single announcement for whatever signal, the second requires
        // that it names this one.
        EXPECT_EQ(count_of(o.out, "Fatal error encountered."), 1) << o.out;
        EXPECT_EQ(count_of(o.out, fatal_line(sig)), 1) << o.out;
        EXPECT_TRUE(fs::exists(tmp.file("home/ErrorSave.plk")));
        // An empty log means that neither the exit handlers ran nor the child survived the signal.
        EXPECT_EQ(o.log, "");
        EXPECT_EQ(count_of(o.out, "unflushed output"), 0);
    }
}

TEST(FatalSignals, RealMemoryFaultIsCaught)
{
    pelko_test::TempDir tmp;
    Outcome o = run_child(tmp, "fault");
    ASSERT_FALSE(o.timed_out);
    EXPECT_TRUE(o.exited);
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(count_of(o.out, fatal_line(SIGSEGV)), 1) << o.out;
    EXPECT_TRUE(fs::exists(tmp.file("home/ErrorSave.plk")));
}

TEST(FatalSignals, AbortIsLeftToItsDefault)
{
    pelko_test::TempDir tmp;
    Outcome o = run_child(tmp, "raise " + std::to_string(SIGABRT));
    ASSERT_FALSE(o.timed_out);
    // No handler takes SIGABRT, so the process is killed by it: no exit status, no message, no
    // save.
    EXPECT_FALSE(o.exited);
    EXPECT_EQ(o.signal, SIGABRT);
    EXPECT_EQ(count_of(o.out, "Fatal error"), 0) << o.out;
    EXPECT_FALSE(fs::exists(tmp.file("home/ErrorSave.plk")));
}

TEST(FatalSignals, ErrorFileVariableNamesTheSave)
{
    pelko_test::TempDir tmp;
    const std::string custom = tmp.file("custom.plk");
    Outcome o = run_child(tmp, "raise " + std::to_string(SIGTERM), custom.c_str());
    EXPECT_EQ(o.code, 1);
    EXPECT_TRUE(fs::exists(custom));
    EXPECT_FALSE(fs::exists(tmp.file("home/ErrorSave.plk")));
}

// An error save that cannot be written says so on standard error, with the
// path and the system's reason, after the handler's line; one that is
// written says nothing more.
TEST(FatalSignals, AnErrorSaveThatFailsSaysWhy)
{
    pelko_test::TempDir tmp;
    // The directories in this path do not exist and are not created for the save, so opening the
    // file fails with the reason expected below.
    const std::string missing = tmp.file("no/such/dir/error.plk");
    Outcome o = run_child(tmp, "raise " + std::to_string(SIGTERM), missing.c_str());
    ASSERT_FALSE(o.timed_out);
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(count_of(o.out, fatal_line(SIGTERM)), 1) << o.out;
    EXPECT_EQ(count_of(o.err, "Game could not be saved to \"" + missing +
                                  "\": No such file or directory.\n"),
              1)
        << o.err;
    // Counts the bare phrase as well, so a second complaint in other words or with another path
    // would be noticed.
    EXPECT_EQ(count_of(o.err, "could not be saved"), 1) << o.err;
    EXPECT_FALSE(fs::exists(missing));

    // A fresh directory keeps the first child's log and output out of the second check.
    pelko_test::TempDir written;
    o = run_child(written, "raise " + std::to_string(SIGTERM));
    EXPECT_EQ(o.code, 1);
    EXPECT_TRUE(fs::exists(written.file("home/ErrorSave.plk")));
    EXPECT_EQ(count_of(o.err, "could not be saved"), 0) << o.err;
}

TEST(FatalSignals, SavePathIsFixedWhenHandlersAreInstalled)
{
    pelko_test::TempDir tmp;
    Outcome o = run_child(tmp, "path fixed at install");
    EXPECT_EQ(o.code, 1);
    EXPECT_TRUE(fs::exists(tmp.file("home/ErrorSave.plk")));
    EXPECT_FALSE(fs::exists(tmp.file("home/late.plk")));
}

TEST(FatalSignals, SignalDuringTheSaveEndsWithoutASecondSave)
{
    pelko_test::TempDir tmp;
    Outcome o = run_child(tmp, "fault during save");
    ASSERT_FALSE(o.timed_out);
    EXPECT_TRUE(o.exited);
    EXPECT_EQ(o.code, 1);
    // The exact match proves several things at once: one save, begun after the displays were
    // closed, given the default path, and no return from the second signal.
    EXPECT_EQ(o.log, "save after close_displays: " + tmp.file("home/ErrorSave.plk") + "\n");
    // Only SIGTERM is announced; the SIGSEGV raised during the save adds no line.
    EXPECT_EQ(count_of(o.out, "Fatal error encountered."), 1) << o.out;
    EXPECT_EQ(count_of(o.out, fatal_line(SIGTERM)), 1) << o.out;
}

TEST(FatalSignals, HangingSaveIsEndedByTheWatchdog)
{
    pelko_test::TempDir tmp;
    Outcome o = run_child(tmp, "hanging save");
    // run_child gives up after 60 seconds, far beyond the watchdog's one, so a timeout means that
    // the watchdog never acted.
    ASSERT_FALSE(o.timed_out) << "the save was never ended";
    EXPECT_TRUE(o.exited);
    EXPECT_EQ(o.code, 1);
    // The save was entered once, and the process ended inside it.
    EXPECT_EQ(o.log, "save entered\n");
    EXPECT_EQ(count_of(o.out, fatal_line(SIGTERM)), 1) << o.out;
    // The watchdog waits its second before ending the process.
    EXPECT_GE(o.seconds, 0.9);
}
