// Reading a saved game back in a process of its own: the round-trip driver
// (tests/support/roundtrip_driver.cc) reads the save, takes it through the
// start-up steps of a loaded game and writes it again, with the dump of the
// state it read and its reports, into another directory.  Only the
// definition-language tests, which know where the driver is, include this.
#ifndef PELKO_TESTS_SUPPORT_ROUNDTRIP_H
#define PELKO_TESTS_SUPPORT_ROUNDTRIP_H

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/text.h"

namespace pelko_test {

// What the driver made of a save: its exit status, the text it wrote, the
// dump of the game it read and the reports it made.
struct reread {
    int status = -1;
    std::string text;
    std::string dump;
    std::string reports;
};

// Runs the driver on save, writing into outdir; the driver runs in cwd
// with home as its home directory when these are given.
// With history set the driver starts the history log before it reads.
inline reread read_in_fresh_process(const std::string &save, const std::string &outdir,
                                    const std::string &cwd = "", const std::string &home = "",
                                    bool history = false)
{
    reread r;
    pid_t pid = fork();
    if (pid == 0) {
        if (!cwd.empty() && chdir(cwd.c_str()) != 0)
            _exit(126);
        if (!home.empty()) {
            setenv("HOME", home.c_str(), 1);
            unsetenv("PELKO_HOME");
        }
        if (history)
            execl(PELKO_ROUNDTRIP_DRIVER, PELKO_ROUNDTRIP_DRIVER, "--history", save.c_str(),
                  outdir.c_str(), static_cast<char *>(nullptr));
        else
            execl(PELKO_ROUNDTRIP_DRIVER, PELKO_ROUNDTRIP_DRIVER, save.c_str(), outdir.c_str(),
                  static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::string out = outdir + "/" + std::filesystem::path(save).filename().string();
    r.text = read_file(out);
    r.dump = read_file(out + ".dump");
    r.reports = read_file(out + ".reports");
    return r;
}

// The first line where two texts differ, for a readable failure; empty
// when they are the same.
inline std::string first_difference(const std::string &a, const std::string &b)
{
    std::vector<std::string> la = lines_of(a);
    std::vector<std::string> lb = lines_of(b);
    size_t n = std::min(la.size(), lb.size());
    for (size_t i = 0; i < n; ++i)
        if (la[i] != lb[i])
            return "line " + std::to_string(i + 1) + ":\n  wrote: " + la[i] + "\n  read:  " + lb[i];
    if (la.size() != lb.size())
        return "lengths differ: " + std::to_string(la.size()) + " and " +
               std::to_string(lb.size()) + " lines";
    return "";
}

}  // namespace pelko_test

#endif
