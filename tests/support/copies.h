// Copies of the headless program run as processes: each in a temporary
// directory of its own, which is its current directory and its game home
// (PELKO_HOME), with its standard output and standard error captured as
// the child-process helper captures them, and a time limit after which it
// is killed by its process id.
#ifndef PELKO_TESTS_SUPPORT_COPIES_H
#define PELKO_TESTS_SUPPORT_COPIES_H

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/tempdir.h"

namespace pelko_test {

class Copy {
  public:
    // Starts program with the arguments in a fresh directory.
    Copy(const std::string &program, const std::vector<std::string> &args)
    {
        std::vector<std::string> words = {program};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (std::string &w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        fflush(stdout);
        fflush(stderr);
        pid_ = fork();
        if (pid_ == 0) {
            int out = open(dir.file("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = open(dir.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0
                || chdir(dir.path().c_str()) != 0)
                _exit(99);
            setenv("PELKO_HOME", dir.path().c_str(), 1);
            unsetenv("PELKOSTANDARDGAME");
            execv(program.c_str(), argv.data());
            _exit(98);
        }
        EXPECT_GT(pid_, 0) << "fork failed";
    }
    Copy(const Copy &) = delete;
    Copy &operator=(const Copy &) = delete;
    ~Copy() { kill_now(); }

    // Waits at most ms for the copy to exit; true when it has.
    bool wait(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (running()) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // Ends a copy that is still running, by its process id.
    void kill_now()
    {
        if (running()) {
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
            killed_ = true;
            pid_ = -1;
        }
    }
    bool killed() const { return killed_; }
    // Sends a signal to the copy while it runs, by its process id.
    void signal(int sig)
    {
        if (running())
            kill(pid_, sig);
    }
    // The processor time (user and system) the copy has used so far, in
    // seconds; -1 once it has ended.
    double processor_seconds()
    {
        if (!running())
            return -1;
        const std::string stat = read("/proc/" + std::to_string(pid_) + "/stat");
        // The fields after the command name, which ends at the last ")":
        // utime and stime are the 12th and 13th of them.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos)
            return -1;
        std::istringstream fields(stat.substr(close + 1));
        std::string field;
        long long ticks = 0;
        for (int i = 1; i <= 13 && fields >> field; ++i)
            if (i >= 12)
                ticks += std::atoll(field.c_str());
        return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    // The exit status; -1 while it runs or when it did not exit normally.
    int status() const { return status_; }
    ChildRun result() const
    {
        ChildRun run;
        run.status = status_;
        run.out = read(dir.file("stdout"));
        run.err = read(dir.file("stderr"));
        run.warnings = read(dir.file("Pelko.Warnings"));
        return run;
    }
    std::string file(const std::string &name) const { return read(dir.file(name)); }
    bool has_file(const std::string &name) const { return std::filesystem::exists(dir.file(name)); }
    // Waits at most ms for a file of the copy to appear whole.
    std::string wait_for_file(const std::string &name, int ms)
    {
        for (int waited = 0; waited < ms && running(); waited += 5) {
            if (has_file(name))
                return file(name);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return has_file(name) ? file(name) : "";
    }

    TempDir dir;

  private:
    bool running()
    {
        if (pid_ <= 0)
            return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_)
            return true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = -1;
        return false;
    }
    static std::string read(const std::string &path)
    {
        return std::filesystem::exists(path) ? read_file(path) : "";
    }

    pid_t pid_ = -1;
    int status_ = -1;
    bool killed_ = false;
};

// The port a host copy listening on a port the system chose wrote to its
// file "port", waited for at most ms.
inline std::string port_of(Copy &host, int ms)
{
    std::string port = host.wait_for_file("port", ms);
    while (!port.empty() && port.back() == '\n')
        port.pop_back();
    EXPECT_FALSE(port.empty()) << host.result().err;
    return port;
}

// Waits for every copy within ms in all; those still running then are
// killed, and the test fails showing each copy's standard error.
inline bool wait_for_copies(const std::vector<Copy *> &copies, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    bool all = true;
    for (Copy *copy : copies) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (!copy->wait(static_cast<int>(std::max<int64_t>(0, left.count()))))
            all = false;
    }
    if (!all) {
        for (size_t i = 0; i < copies.size(); ++i) {
            copies[i]->kill_now();
            ADD_FAILURE() << "copy " << i << (copies[i]->killed() ? " killed" : " exited")
                          << ", its standard error:\n"
                          << copies[i]->result().err;
        }
    }
    return all;
}

}  // namespace pelko_test

#endif
