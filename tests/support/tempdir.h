// A fresh temporary directory for a test, removed afterwards.
#ifndef PELKO_TESTS_SUPPORT_TEMPDIR_H
#define PELKO_TESTS_SUPPORT_TEMPDIR_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "tests/support/text.h"

namespace pelko_test {

class TempDir {
  public:
    TempDir()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pelko-test-XXXXXX").string();
        // mkdtemp creates the directory and replaces the six X's in place, so it needs the
        // string's own writable buffer; pattern holds the real path only afterwards.
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path_ = pattern;
    }
    ~TempDir()
    {
        // An empty old_cwd_ means chdir_into was never called. Otherwise the process steps back
        // out first, so that it is not left inside a removed directory.
        if (!old_cwd_.empty() && chdir(old_cwd_.c_str()) != 0)
            std::abort();
        // Passing an error code keeps remove_all from throwing out of the destructor; a failed
        // removal is ignored.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the same directory a second time, while the other object still used it.
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

    // Makes this directory the current one until the object goes away.
    void chdir_into()
    {
        old_cwd_ = std::filesystem::current_path().string();
        if (chdir(path_.c_str()) != 0)
            std::abort();
    }

    void write(const std::string &name, const std::string &text) const
    {
        std::ofstream out(file(name), std::ios::binary);
        out << text;
    }

    std::string read(const std::string &name) const { return read_file(file(name)); }

  private:
    std::string path_;
    std::string old_cwd_;
};

}  // namespace pelko_test

#endif
