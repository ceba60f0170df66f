// A start-up that fails names its cause: the game program, started on SDL's
// dummy driver with a file that is missing or holds no saved game, says
// which file was looked for and where, and before its init error shows the
// first warnings that led to it and where the rest are.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/text.h"

namespace {

// The game program, built beside this test program.
std::string game_program()
{
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "";
    self[n] = '\0';
    return (std::filesystem::path(self).parent_path() / "pelko").string();
}

// Runs the game program in a directory of its own (also its home and its
// library) holding the given files, on SDL's dummy driver, for at most 30 s.
pelko_test::ChildRun run_game(const std::vector<std::string> &args,
                              const std::vector<std::pair<std::string, std::string>> &files)
{
    pelko_test::TempDir source;
    pelko_test::ChildSettings settings;
    for (const auto &[name, bytes] : files) {
        source.write(name, bytes);
        settings.files.push_back(source.file(name));
    }
    settings.environment = {{"SDL_VIDEODRIVER", "dummy"}};
    const std::string program = game_program();
    return pelko_test::run_in_child(
        [&] {
            std::vector<std::string> words = {program};
            words.insert(words.end(), args.begin(), args.end());
            std::vector<char *> argv;
            for (std::string &word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            alarm(30);
            execv(program.c_str(), argv.data());
            _exit(98);
        },
        settings);
}

TEST(FailedStart, AFileThatIsMissingOrHoldsNoSavedGameIsNamed)
{
    ASSERT_TRUE(std::filesystem::exists(game_program()))
        << "the game program is built beside the tests: " << game_program();
    std::string binary;
    for (int i = 0; i < 600; ++i)
        binary += static_cast<char>((i * 37 + 1) % 256 == 'P' ? 1 : (i * 37 + 1) % 256);
    const std::string none = "holds no saved game: it does not begin with a game-module form";
    struct Case {
        const char *what;
        std::string file, bytes;
        std::string cause;  // the first warning, after the file's name
        bool more;          // more warnings than are shown
    } cases[] = {
        {"missing", "nosuch.plk", "", "", false},
        {"empty", "empty.plk", "", none, false},
        {"text", "notes.plk", "these are notes\nabout nothing\n", none, true},
        {"binary", "blob.plk", binary, none, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<std::string, std::string>> files;
        if (c.cause.empty() == false)
            files.emplace_back(c.file, c.bytes);
        pelko_test::ChildRun run =
            run_game({"-L", std::string(PELKO_SOURCE_DIR) + "/lib", "-L",
                      std::string(PELKO_SOURCE_DIR) + "/images", "-f", c.file},
                     files);
        EXPECT_EQ(run.status, 1) << run.err;
        std::vector<std::string> lines = pelko_test::lines_of(run.err);
        ASSERT_GE(lines.size(), 4u) << run.err;
        EXPECT_EQ(lines.front().rfind("The start-up gave ", 0), 0u) << run.err;
        if (c.cause.empty()) {
            // Where it was looked for: the current directory, the home and
            // the library, which are all the child's own directory here.
            EXPECT_EQ(lines[1].rfind("  Can't find the file \"nosuch.plk\"; looked in the "
                                     "current directory, the home directory \"",
                                     0),
                      0u)
                << run.err;
            EXPECT_NE(lines[1].find("\", the library \""), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(lines[1], "  The file \"" + c.file + "\" " + c.cause) << run.err;
        }
        EXPECT_EQ(lines[lines.size() - 2], c.more ? "The rest are in Pelko.Warnings."
                                                  : "They are also in Pelko.Warnings.")
            << run.err;
        EXPECT_EQ(lines.back(), "Error: no unit types have been defined.");
        // The log holds the same first warning.
        EXPECT_EQ(pelko_test::lines_of(run.warnings).front(), "INIT: " + lines[1].substr(2));
    }
}

}  // namespace
