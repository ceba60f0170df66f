// A start-up that fails names its cause: the game program, started on SDL's
// dummy driver with a file that is missing or holds no game (empty, a
// picture, a text or forms that mean nothing), ends with status 1 and one
// error naming the file, before any turn is played; before the error it
// shows the first warnings that led to it (which file was looked for and
// where) and where the rest are.  A file of unit forms alone still plays,
// on the standard game.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/copies.h"
#include "tests/support/text.h"

namespace {

std::string big_endian(uint32_t value)
{
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
    return out;
}

// A chunk of a PNG file: length, type, data and the CRC of type and data.
std::string png_chunk(const std::string &type, const std::string &data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : type + data) {
        crc ^= static_cast<unsigned char>(ch);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return big_endian(static_cast<uint32_t>(data.size())) + type + data + big_endian(~crc);
}

// A small picture, 4 by 4 red pixels, as a PNG file holds it (the pixels in
// one stored deflate block).
std::string small_png()
{
    std::string pixels;
    for (int row = 0; row < 4; ++row) {
        pixels += '\0';
        for (int col = 0; col < 4; ++col)
            pixels += std::string("\xC8\x1E\x1E", 3);
    }
    uint32_t a = 1, b = 0;
    for (char ch : pixels) {
        a = (a + static_cast<unsigned char>(ch)) % 65521;
        b = (b + a) % 65521;
    }
    const uint16_t n = static_cast<uint16_t>(pixels.size());
    std::string deflated = std::string("\x78\x01\x01", 3);
    deflated += static_cast<char>(n & 0xFF);
    deflated += static_cast<char>(n >> 8);
    deflated += static_cast<char>(~n & 0xFF);
    deflated += static_cast<char>((~n >> 8) & 0xFF);
    deflated += pixels + big_endian((b << 16) | a);
    const std::string header = big_endian(4) + big_endian(4) + std::string("\x08\x02\0\0\0", 5);
    return std::string("\x89PNG\r\n\x1A\n", 8) + png_chunk("IHDR", header)
           + png_chunk("IDAT", deflated) + png_chunk("IEND", "");
}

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

std::vector<std::string> library_options()
{
    return {"-L", std::string(PELKO_SOURCE_DIR) + "/lib", "-L",
            std::string(PELKO_SOURCE_DIR) + "/images"};
}

TEST(FailedStart, AFileThatIsMissingOrHoldsNoGameEndsTheProgramNamingIt)
{
    ASSERT_TRUE(std::filesystem::exists(game_program()))
        << "the game program is built beside the tests: " << game_program();
    std::string binary;
    for (int i = 0; i < 600; ++i)
        binary += static_cast<char>((i * 37 + 1) % 256 == 'P' ? 1 : (i * 37 + 1) % 256);
    const std::string none = "holds no saved game: it does not begin with a game-module form";
    const std::string meaningless = " forms means anything.";
    struct Case {
        const char *what;
        std::string file, bytes;
        std::string cause;  // the first warning, after the file's name
        bool more;          // more warnings than are shown
        std::string error;  // the error's text after the file's name; a
                            // count of forms is left out when it ends in
                            // the meaningless ending
    } cases[] = {
        {"missing", "nosuch.plk", "", "", false,
         " was not found, so there is no game to play."},
        {"empty", "empty.plk", "", none, false, " holds no game: not one form could be read from it."},
        {"text", "notes.plk", "these are notes\nabout nothing\n", none, true,
         " holds no game: not one of its 5 forms means anything."},
        {"binary", "blob.plk", binary, none, true, meaningless},
        {"picture", "picture.png", small_png(), none, true, meaningless},
        // Forms that name nothing: the one with a head loads the standard
        // game on its way, which is not played either.
        {"garbage forms", "garbage.g", "(frobnicate 1)\n(this is no game)\n\"a string\"\n42\n",
         none, false, " holds no game: not one of its 4 forms means anything."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<std::string, std::string>> files;
        if (c.cause.empty() == false)
            files.emplace_back(c.file, c.bytes);
        std::vector<std::string> args = library_options();
        args.insert(args.end(), {"-f", c.file});
        pelko_test::ChildRun run = run_game(args, files);
        EXPECT_EQ(run.status, 1) << run.err;
        // Nothing of a game was shown: no notice, no date of a turn.
        EXPECT_EQ(run.out.find("To "), std::string::npos) << run.out;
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
        // One error, the last line, names the file; nothing else is blamed.
        int errors = 0;
        for (const std::string &line : lines)
            errors += line.rfind("Error: ", 0) == 0;
        EXPECT_EQ(errors, 1) << run.err;
        const std::string named = "Error: The file \"" + c.file + "\"";
        EXPECT_EQ(lines.back().rfind(named, 0), 0u) << run.err;
        const std::string rest = lines.back().substr(std::min(named.size(), lines.back().size()));
        if (c.error == meaningless) {
            EXPECT_EQ(rest.rfind(" holds no game: not one of its ", 0), 0u) << rest;
            EXPECT_TRUE(rest.size() > c.error.size()
                        && rest.compare(rest.size() - c.error.size(), c.error.size(), c.error) == 0)
                << rest;
        } else {
            EXPECT_EQ(rest, c.error);
        }
        EXPECT_EQ(run.err.find("no unit types"), std::string::npos) << run.err;
        // Whatever of the file the warnings quote reaches neither stream
        // nor log with a control byte.
        EXPECT_EQ(pelko_test::first_control_byte(run.err), "") << run.err;
        EXPECT_EQ(pelko_test::first_control_byte(run.out), "") << run.out;
        EXPECT_EQ(pelko_test::first_control_byte(run.warnings), "") << run.warnings;
        // The log holds the same first warning, and the error last.
        const std::vector<std::string> logged = pelko_test::lines_of(run.warnings);
        ASSERT_FALSE(logged.empty());
        EXPECT_EQ(logged.front(), "INIT: " + lines[1].substr(2));
        const std::string shown = lines.back().substr(7);
        EXPECT_EQ(logged.back() + ".", "INIT ERROR: " + shown);
    }
}

// A text whose forms hold escapes, bells and carriage returns, and whose
// last form is never closed: the warnings quote the forms and the reader's
// context with each such byte shown as '?', on standard error and in the
// log alike.
TEST(FailedStart, TheWarningsAboutAFileShowItsControlBytesAsQuestionMarks)
{
    ASSERT_TRUE(std::filesystem::exists(game_program()))
        << "the game program is built beside the tests: " << game_program();
    std::vector<std::string> args = library_options();
    args.insert(args.end(), {"-f", "bells.g"});
    pelko_test::ChildRun run =
        run_game(args, {{"bells.g", "(frob \"\x1b[2J\x07\rx\")\r\n(zap \"\x1b]0;x\x07\r\n"}});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(pelko_test::first_control_byte(run.err), "") << run.err;
    EXPECT_EQ(pelko_test::first_control_byte(run.warnings), "") << run.warnings;
    EXPECT_NE(run.warnings.find("INIT: bells.g:1: A useless form: (frob \"?[2J??x\")"), std::string::npos)
        << run.warnings;
    EXPECT_NE(run.warnings.find("missing a close paren, returning EOF (lines 2 to 3, context \""),
              std::string::npos)
        << run.warnings;
    EXPECT_NE(run.warnings.find("?]0;x?\n"), std::string::npos) << run.warnings;
}

// A file of unit forms alone is played on the standard game, which is
// loaded before its first unit: the window program launches it and plays
// on until it is ended.
TEST(FailedStart, AFileOfUnitFormsAlonePlaysOnTheStandardGame)
{
    ASSERT_TRUE(std::filesystem::exists(game_program()))
        << "the game program is built beside the tests: " << game_program();
    pelko_test::TempDir source;
    source.write("units.g", "(infantry 5 5 0)\n(town 8 8 0)\n");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::vector<std::string> args = library_options();
    args.insert(args.end(), {"-R", "7", "-f", source.file("units.g")});
    pelko_test::Copy game(game_program(), args);
    unsetenv("SDL_VIDEODRIVER");
    // The launch's first notice; a game that ended would never give it.
    for (int waited = 0; game.result().out.find("To 1: ") == std::string::npos; waited += 10) {
        ASSERT_FALSE(game.wait(10)) << "ended with status " << game.status() << ": "
                                    << game.result().err;
        ASSERT_LT(waited, 60000) << game.result().out;
    }
    EXPECT_FALSE(game.wait(0)) << game.result().err;
    game.kill_now();
    const std::string log = game.result().warnings;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_EQ(log.find("useless"), std::string::npos) << log;
}

}  // namespace
