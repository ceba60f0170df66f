// Runs part of the program in a forked child, the way a separate process
// would: in a temporary directory of its own, which is also its current
// directory, its game home (PELKO_HOME) and its library ("ZODUVEVO"), with
// its standard output, standard error and exit status captured.  A child
// may give up the powers by which the superuser reads and writes past a
// file's permissions, so that it meets them as any other user does.
#ifndef PELKO_TESTS_SUPPORT_CHILD_H
#define PELKO_TESTS_SUPPORT_CHILD_H

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <linux/capability.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "headless/startup.h"
#include "tests/support/headless_start.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"

namespace pelko_test {

struct ChildRun {
    std::string out;       // standard output
    std::string err;       // standard error
    std::string warnings;  // the warnings log the child left in its home
    int status = -1;       // exit status; -1 when it did not exit normally
    // Why the child could not give up its powers over permissions, when it
    // was asked to (it then ran nothing); "" when it gave them up.
    std::string powers_kept;
};

// Settings of one run: files copied into the child's directory, and
// environment variables set (a null value unsets one) after PELKO_HOME and
// "ZODUVEVO" are pointed at the directory.
struct ChildSettings {
    std::vector<std::string> files;
    std::vector<std::pair<std::string, const char *>> environment;
    // The child gives up its powers over permissions before it runs
    // anything (give_up_permission_powers).
    bool bound_by_permissions = false;
};

// Gives up, for the calling process (a single thread, as a forked child
// is), the capabilities that let the superuser pass over read, write and
// search permissions: root keeps its user id, and with it what it owns.
// They go from the effective, permitted and inheritable sets, which any
// process may do; a program that the superuser then runs would take them
// again from the bounding set.  "" when done, else why not.
inline std::string give_up_permission_powers()
{
    const int powers[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, sets) != 0)
        return std::string("the capabilities cannot be read: ") + strerror(errno);
    for (int power : powers) {
        __user_cap_data_struct &set = sets[CAP_TO_INDEX(power)];
        set.effective &= ~CAP_TO_MASK(power);
        set.permitted &= ~CAP_TO_MASK(power);
        set.inheritable &= ~CAP_TO_MASK(power);
    }
    if (syscall(SYS_capset, &header, sets) != 0)
        return std::string("the capabilities cannot be given up: ") + strerror(errno);
    return "";
}

// Runs body in the child; a body that returns ends the child with status 0.
inline ChildRun run_in_child(const std::function<void()> &body,
                             const ChildSettings &settings = {})
{
    TempDir dir;
    TempDir capture;
    for (const std::string &file : settings.files)
        std::filesystem::copy_file(file, dir.file(std::filesystem::path(file).filename()));
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(capture.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(capture.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0
            || chdir(dir.path().c_str()) != 0)
            _exit(99);
        if (settings.bound_by_permissions) {
            const std::string kept = give_up_permission_powers();
            if (!kept.empty()) {
                FILE *why = fopen(capture.file("powers").c_str(), "w");
                if (why != nullptr) {
                    fputs(kept.c_str(), why);
                    fclose(why);
                }
                _exit(98);
            }
        }
        setenv("PELKO_HOME", dir.path().c_str(), 1);
        setenv("ZODUVEVO", dir.path().c_str(), 1);
        unsetenv("PELKOSTANDARDGAME");
        for (const auto &[name, value] : settings.environment) {
            if (value != nullptr)
                setenv(name.c_str(), value, 1);
            else
                unsetenv(name.c_str());
        }
        body();
        fflush(stdout);
        fflush(stderr);
        _exit(0);
    }
    ChildRun run;
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return run;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        ADD_FAILURE() << "waitpid failed";
        return run;
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = read_file(capture.file("out"));
    run.err = read_file(capture.file("err"));
    if (std::filesystem::exists(capture.file("powers")))
        run.powers_kept = read_file(capture.file("powers"));
    if (std::filesystem::exists(dir.file("Pelko.Warnings")))
        run.warnings = read_file(dir.file("Pelko.Warnings"));
    return run;
}

// The headless start-up on a command line (its program name first), in a
// child; then, when the start-up returns, after.
inline ChildRun run_startup(const std::vector<std::string> &args,
                            const ChildSettings &settings = {},
                            const std::function<void()> &after = {})
{
    return run_in_child(
        [&] {
            start_up_headless(args);
            if (after)
                after();
        },
        settings);
}

}  // namespace pelko_test

#endif
