// Library and home directories, file names, saving and the score file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/util.h"
#include "headless/frontend.h"
#include "setup/init.h"
#include "tests/support/engine.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// Runs a check in a newly started copy of this program (the home directory
// is computed once per process).  The check answers "" when all is well,
// otherwise what went wrong; the child's exit status carries the verdict.
[[noreturn]] void exit_with_verdict(const std::function<std::string()> &check)
{
    // The answer becomes the exit status: 0 for an empty text, 3 with the reason on standard error
    // for any other.
    std::string why = check();
    if (!why.empty()) {
        fprintf(stderr, "%s\n", why.c_str());
        // _exit runs no exit handlers and flushes no streams, so the reason is pushed out here
        // before the process ends.
        fflush(stderr);
        _exit(3);
    }
    _exit(0);
}

// The "threadsafe" style starts the test program anew for the child, so nothing this process has
// already computed is inherited. The macro takes variable arguments because a comma inside the
// lambda would otherwise split it into several. The empty pattern accepts whatever the child
// prints; only exit status 0 counts.
#define EXPECT_IN_FRESH_PROCESS(...)                                               \
    do {                                                                           \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                            \
        EXPECT_EXIT(exit_with_verdict(__VA_ARGS__), ::testing::ExitedWithCode(0), \
                    "");                                                           \
    } while (0)

// Runs a check on a fresh engine within this process; the environment and
// the current directory are given back afterwards.  The check answers ""
// when all is well, otherwise what went wrong.
void expect_on_fresh_engine(const std::function<std::string()> &check)
{
    // Declared first and destroyed last, so both resets run before the environment and the
    // directory are given back.
    pelko_test::ProcessSettingsKept kept;
    reset_engine();
    std::string why = check();
    // The check's own ChildDir is already gone here, although the process may still have it as its
    // current directory.
    reset_engine();
    EXPECT_EQ(why, "");
}

// A scratch directory made for one check; it does not outlive the check.
struct ChildDir {
    std::string path;
    ChildDir()
    {
        // mkdtemp writes the letters it chose over the six X's in place, so the pattern must be a
        // string that may be changed.
        std::string pattern = (fs::temp_directory_path() / "pelko-files-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        // Any symbolic link on the way to the temporary directory is resolved, so the path is the
        // real location.
        path = fs::canonical(pattern).string();
    }
    ~ChildDir()
    {
        // File system errors land in this variable instead of being thrown; an exception leaving a
        // destructor would end the program.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// The text of an answer its maker hands over, given back.
std::string taken(char *owned)
{
    // The text is copied before its storage is freed. A null answer reads as "" and free does
    // nothing with it, so a caller sees no difference between null and an empty text.
    std::string text = owned != nullptr ? owned : "";
    free(owned);
    return text;
}

// Answers a text instead of failing a test itself, so that a check can hand it on as its verdict,
// from a child process too. For example, expect_eq("first", "a", "b") gives: first: got "a", want
// "b". Equal texts give "".
std::string expect_eq(const std::string &what, const std::string &got, const std::string &want)
{
    if (got == want)
        return "";
    return what + ": got \"" + got + "\", want \"" + want + "\"";
}

// Sets or unsets an environment variable; null unsets.
void set_env(const char *name, const char *value)
{
    // An empty value is still set, which is not the same as unsetting; the home directory cases
    // depend on the difference.
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

// Saves and restores the library list around a test that builds its own.
class LibraryList {
  public:
    // The list in force is put aside and the test starts with none. Dropping or setting a list
    // then frees only entries built here, not the saved ones.
    LibraryList() : saved_(pelko_libs) { pelko_libs = nullptr; }
    ~LibraryList()
    {
        // The built list must go before the saved one is put back; in the other order drop would
        // free the saved entries.
        drop();
        pelko_libs = saved_;
    }
    // Gives back the list built here.
    static void drop()
    {
        // The link is read before its entry is freed. Both path and entry go to free, so set takes
        // them from copy_string and xmalloc.
        while (pelko_libs != nullptr) {
            a_library_path *next = pelko_libs->next;
            free(pelko_libs->path);
            free(pelko_libs);
            pelko_libs = next;
        }
    }
    // Builds the list by hand, in the order given.
    void set(const std::vector<std::string> &dirs)
    {
        drop();
        // tail is the address of the link that receives the next entry: at first pelko_libs
        // itself, later the next field of the entry just added. That keeps the given order and
        // needs no special case for the first entry.
        a_library_path **tail = &pelko_libs;
        *tail = nullptr;
        for (const std::string &dir : dirs) {
            auto *lib = static_cast<a_library_path *>(xmalloc(sizeof(a_library_path)));
            lib->path = copy_string(dir.c_str());
            *tail = lib;
            tail = &lib->next;
        }
    }

  private:
    // The head of the list that was in force when the object was made; it is only held here, not
    // freed.
    a_library_path *saved_;
};

std::string read_first_line(FILE *fp)
{
    char line[256] = "";
    if (fgets(line, sizeof line, fp) == nullptr)
        return "";
    // strcspn gives the place of the newline, or of the closing zero when the line has none, so
    // the write stays inside the buffer either way. A line longer than 255 characters comes back
    // cut.
    line[strcspn(line, "\n")] = '\0';
    return line;
}

}  // namespace

// The extension is added unless the name already ends in a dot and that extension: "a.txt.g" stays
// as it is, while "foog", "foo.gg" and "a.g.txt" each gain ".g". A null or empty directory adds no
// slash, and a null or empty extension adds no dot.
TEST(Paths, MakePathname)
{
    const std::string long_dir(600, 'd');
    struct Case {
        const char *dir, *name, *ext, *want;
    } cases[] = {
        {"lib", "foo", "g", "lib/foo.g"},
        {"lib", "foo.g", "g", "lib/foo.g"},
        {"lib", "foo.txt", "g", "lib/foo.txt.g"},
        {"lib", "a.g.txt", "g", "lib/a.g.txt.g"},
        {"lib", "a.txt.g", "g", "lib/a.txt.g"},
        {"lib", "foo.gg", "g", "lib/foo.gg.g"},
        {"lib", "foog", "g", "lib/foog.g"},
        {"lib", "foo.", "g", "lib/foo..g"},
        {"", "foo", "g", "foo.g"},
        {nullptr, "foo.g", "g", "foo.g"},
        {"", "foo", nullptr, "foo"},
        {"a/b", "foo", "", "a/b/foo"},
        {"a/b", "foo", nullptr, "a/b/foo"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(make_pathname(c.dir, c.name, c.ext), c.want)
            << "dir " << (c.dir ? c.dir : "(null)") << ", name " << c.name << ", ext "
            << (c.ext ? c.ext : "(null)");
    }
    // Nothing is cut, however long the parts.
    const std::string long_name(400, 'n');
    // The joined name is 600 + 1 + 400 + 2 = 1003 characters long.
    EXPECT_EQ(make_pathname(long_dir.c_str(), long_name.c_str(), "g"),
              long_dir + "/" + long_name + ".g");
}

TEST(Paths, DefaultLibraryAndImagesDirectories)
{
    char *lib = default_library_pathname();
    EXPECT_STREQ(lib, "./lib");
    // Null stands for the default library, so the answer is "./lib" with "/../images" joined on.
    char *images = default_images_pathname(nullptr);
    EXPECT_STREQ(images, "./lib/../images");
    EXPECT_EQ(taken(default_images_pathname("/opt/game/lib")), "/opt/game/lib/../images");
    // Each answer is a text of its own.
    lib[0] = 'X';
    EXPECT_EQ(taken(default_library_pathname()), "./lib");
    EXPECT_EQ(taken(default_images_pathname(nullptr)), "./lib/../images");
    // Both are freed only after the second round of calls; had they been freed earlier, a new
    // answer could reuse the storage and the changed letter would prove nothing.
    free(lib);
    free(images);
}

TEST(Paths, OpenLibraryFileSearchOrder)
{
    pelko_test::TempDir tmp;
    // The current directory is tried before the libraries, so it has to be the scratch directory
    // for "mod.g" to be found there.
    tmp.chdir_into();
    LibraryList libs;
    fs::create_directories(tmp.file("first"));
    fs::create_directories(tmp.file("second"));
    // Each file holds the name of its place as its first line, so the line read back tells which
    // copy was opened. "mod.g" lies in three places, "both.g" in two and "only.g" in one.
    tmp.write("mod.g", "current\n");
    tmp.write("first/mod.g", "first\n");
    tmp.write("second/mod.g", "second\n");
    tmp.write("first/both.g", "first\n");
    tmp.write("second/both.g", "second\n");
    tmp.write("second/only.g", "second\n");
    // A directory whose joined names pass 255 characters.
    std::string deep = tmp.file(std::string(120, 'x') + "/" + std::string(120, 'y') + "/" +
                                std::string(120, 'z'));
    fs::create_directories(deep);
    {
        FILE *fp = fopen((deep + "/deep.g").c_str(), "w");
        ASSERT_NE(fp, nullptr);
        fputs("deep\n", fp);
        fclose(fp);
    }

    // The directories are listed in search order. Swapping them for "both.g" swaps the copy found,
    // and a directory that does not exist is passed over without ending the search.
    struct Case {
        std::vector<std::string> dirs;
        const char *name;
        const char *want;  // first line of the file opened, or null for none
    } cases[] = {
        {{tmp.file("first"), tmp.file("second")}, "mod.g", "current"},
        {{tmp.file("first"), tmp.file("second")}, "both.g", "first"},
        {{tmp.file("second"), tmp.file("first")}, "both.g", "second"},
        {{tmp.file("first"), tmp.file("second")}, "only.g", "second"},
        {{tmp.file("first"), tmp.file("second")}, "missing.g", nullptr},
        {{}, "only.g", nullptr},
        {{tmp.file("first"), "no-such-dir", deep}, "deep.g", "deep"},
        // A relative name containing a directory is tried as given first.
        {{}, "second/only.g", "second"},
    };
    for (const Case &c : cases) {
        libs.set(c.dirs);
        FILE *fp = open_library_file(c.name);
        if (c.want == nullptr) {
            EXPECT_EQ(fp, nullptr) << c.name;
        } else {
            // A null file must end the test here, because the next line reads from it.
            ASSERT_NE(fp, nullptr) << c.name;
            EXPECT_EQ(read_first_line(fp), c.want) << c.name;
        }
        // Also closes a file that was opened where none was expected.
        if (fp)
            fclose(fp);
    }
}

TEST(Paths, NewsFileLivesInFirstLibraryDirectory)
{
    LibraryList libs;
    // The second directory is there to show that only the first one counts.
    libs.set({"/games/lib", "/games/images"});
    const char *news = news_filename();
    EXPECT_STREQ(news, "/games/lib/PelkoNews.txt");
    // The path is its own text: the shared scratch text may be reused.
    snprintf(spbuf, sizeof spbuf, "something else");
    EXPECT_STREQ(news, "/games/lib/PelkoNews.txt");

    // The name is asked for again after each change of the list, since it follows the list in
    // force. Here it has 401 + 14 = 415 characters.
    const std::string long_dir = "/" + std::string(400, 'L');
    libs.set({long_dir});
    EXPECT_EQ(std::string(news_filename()), long_dir + "/PelkoNews.txt");

    // With no library at all the bare name remains, which is relative to the current directory.
    libs.set({});
    EXPECT_STREQ(news_filename(), "PelkoNews.txt");
}

// A plain name is not null or empty, does not begin with a dot and holds neither slash nor
// backslash. Dots further on are allowed, even at the end, and so are blanks.
TEST(Paths, PlainFileNames)
{
    struct Case {
        const char *name;
        bool plain;
    } cases[] = {
        {"save.plk", true},     {"check12.plk", true}, {"x", true},
        {"a.b.c", true},        {"x.", true},          {"name with blanks", true},
        {nullptr, false},       {"", false},           {".hidden", false},
        {".", false},           {"..", false},         {"../x.plk", false},
        {"/tmp/x.plk", false},  {"dir/x.plk", false},  {"x/", false},
        {"dir\\x.plk", false},  {"\\x", false},        {"x\\", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(is_plain_file_name(c.name), c.plain) << (c.name ? c.name : "(null)");
}

TEST(Paths, OpenFileAndRemoveFile)
{
    pelko_test::TempDir tmp;
    EXPECT_EQ(open_file(tmp.file("absent").c_str(), "r"), nullptr);
    FILE *fp = open_file(tmp.file("made").c_str(), "w");
    ASSERT_NE(fp, nullptr);
    fclose(fp);
    EXPECT_TRUE(fs::exists(tmp.file("made")));
    EXPECT_EQ(remove_file(tmp.file("made").c_str()), 1);
    // The answer 1 does not show that a file was removed, as a missing file gives 1 too, so the
    // disk itself is looked at.
    EXPECT_FALSE(fs::exists(tmp.file("made")));
    // Removing what is not there still answers 1.
    EXPECT_EQ(remove_file(tmp.file("made").c_str()), 1);
}

// The home directory rules, each in its own process.
TEST(HomeDirectory, ChoiceAndCreation)
{
    struct Case {
        const char *label;
        const char *pelko_home;  // "@" stands for the scratch directory; null unsets
        const char *home;
        const char *want_home;   // expected home; "@" is the scratch directory
        bool created;            // whether the home must exist afterwards
    } cases[] = {
        {"PELKO_HOME names a new directory", "@/g", "@/a", "@/g", true},
        {"PELKO_HOME names an existing directory", "@", "@/a", "@", true},
        {"HOME only", nullptr, "@/a", "@/a/pelko", true},
        {"empty PELKO_HOME counts as unset", "", "@/a", "@/a/pelko", true},
        {"neither", nullptr, nullptr, "./save", true},
        {"empty PELKO_HOME and no HOME", "", nullptr, "./save", true},
        {"empty HOME counts as unset", nullptr, "", "./save", true},
        {"empty PELKO_HOME and empty HOME", "", "", "./save", true},
        {"PELKO_HOME with an empty HOME", "@/g", "", "@/g", true},
        {"home that cannot be made", "@/file/sub", "@/a", "@/file/sub", false},
    };
    // The order of choice is PELKO_HOME as given, then "pelko" inside HOME, then "./save"; an
    // empty variable is passed over like an unset one. A home that cannot be made is still the
    // answer, without falling back to the next choice.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // All cases run in this one process, so they rely on the engine reset before each check to
        // make game_homedir choose again.
        expect_on_fresh_engine([&c]() -> std::string {
            ChildDir dir;
            // "./save" is relative, so the scratch directory must be the current one for it to be
            // made and looked for there.
            if (chdir(dir.path.c_str()) != 0)
                return "chdir failed";
            fs::create_directories(dir.path + "/a");
            // An ordinary file stands where "@/file/sub" would need a directory, so that home
            // cannot be made.
            FILE *blocker = fopen((dir.path + "/file").c_str(), "w");
            if (blocker)
                fclose(blocker);
            // "@" alone becomes the scratch directory and "@/g" becomes "g" inside it; other
            // texts, the empty one included, are left as they are.
            auto expand = [&dir](const char *text) -> std::string {
                std::string s = text;
                if (!s.empty() && s[0] == '@')
                    s = dir.path + s.substr(1);
                return s;
            };
            std::string pelko_home = c.pelko_home ? expand(c.pelko_home) : "";
            std::string home = c.home ? expand(c.home) : "";
            // Whether to unset is decided by the case's own pointer, because null and "" both
            // expand to an empty text.
            set_env("PELKO_HOME", c.pelko_home ? pelko_home.c_str() : nullptr);
            set_env("HOME", c.home ? home.c_str() : nullptr);
            std::string want = expand(c.want_home);
            std::string why = expect_eq("game_homedir", game_homedir(), want);
            if (why.empty())
                why = expect_eq("game_filename", taken(game_filename(nullptr, "x")), want + "/x");
            // Compared both ways: a home that should exist must be a directory, and the blocked
            // one must not have appeared.
            if (why.empty() && fs::is_directory(want) != c.created)
                why = want + (c.created ? " was not created" : " should not exist");
            return why;
        });
    }
}

TEST(HomeDirectory, ComputedOnce)
{
    EXPECT_IN_FRESH_PROCESS([]() -> std::string {
        // Its destructor runs when the check returns, before exit_with_verdict calls _exit, which
        // would not run it.
        ChildDir dir;
        set_env("PELKO_HOME", (dir.path + "/one").c_str());
        // This first call fixes the answer for the rest of the process. The text is not freed
        // here, unlike the answers of game_filename, which go through taken.
        char *first = game_homedir();
        std::string why = expect_eq("first", first, dir.path + "/one");
        set_env("PELKO_HOME", (dir.path + "/two").c_str());
        set_env("HOME", nullptr);
        if (why.empty())
            why = expect_eq("after change", game_homedir(), dir.path + "/one");
        if (why.empty())
            why = expect_eq("file", taken(game_filename(nullptr, "x")), dir.path + "/one/x");
        if (why.empty() && fs::exists(dir.path + "/two"))
            why = "the second directory was made";
        return why;
    });
}

TEST(HomeDirectory, FileEnvironmentVariables)
{
    expect_on_fresh_engine([]() -> std::string {
        ChildDir dir;
        const std::string home = dir.path + "/h";
        set_env("PELKO_HOME", home.c_str());
        // Only the name is compared; neither this file nor its directory is made.
        const std::string custom = dir.path + "/elsewhere/custom.plk";
        // The call is kept as a function object so that one table can hold error_save_filename,
        // which takes no arguments, beside game_filename with its two. A variable that is set and
        // not empty is the whole answer; otherwise the file name is joined to the home directory.
        struct Case {
            const char *label;
            const char *var;    // the variable set before the call
            const char *value;  // its value (null unsets it)
            std::function<char *()> call;
            std::string want;
        } cases[] = {
            {"error file named", "PELKOERRORFILE", custom.c_str(), error_save_filename, custom},
            {"error file empty", "PELKOERRORFILE", "", error_save_filename,
             home + "/ErrorSave.plk"},
            {"error file unset", "PELKOERRORFILE", nullptr, error_save_filename,
             home + "/ErrorSave.plk"},
            {"save file named", "PELKOSAVEFILE", "/x/y.plk",
             [] { return game_filename("PELKOSAVEFILE", "game-3.plk"); }, "/x/y.plk"},
            {"save file empty", "PELKOSAVEFILE", "",
             [] { return game_filename("PELKOSAVEFILE", "game-3.plk"); }, home + "/game-3.plk"},
            {"no variable asked for", "PELKOSAVEFILE", "/x/y.plk",
             [] { return game_filename(nullptr, "game-3.plk"); }, home + "/game-3.plk"},
            {"statistics unset", "PELKOSTATSFILE", nullptr,
             [] { return game_filename("PELKOSTATSFILE", "PelkoStats.txt"); },
             home + "/PelkoStats.txt"},
        };
        // A variable stays set for the cases after it, so each case first sets the one it depends
        // on.
        for (const Case &c : cases) {
            set_env(c.var, c.value);
            std::string why = expect_eq(c.label, taken(c.call()), c.want);
            if (!why.empty())
                return why;
        }
        // The answer is a copy, not the environment's own text: change the
        // text that putenv hands to the environment and the answer stays.
        static char entry[] = "PELKOERRORFILE=/first.plk";
        // putenv keeps the array itself in the environment, which is why it is static. It is
        // filled again here because the change below would still be in it if the test ran a second
        // time in this process.
        memcpy(entry, "PELKOERRORFILE=/first.plk", sizeof entry);
        putenv(entry);
        char *first = error_save_filename();
        // Five letters replace five just after the slash, turning "/first.plk" into "/other.plk"
        // without moving the ending or the closing zero.
        memcpy(entry + strlen("PELKOERRORFILE=/"), "other", 5);
        std::string why = expect_eq("copy kept", taken(first), "/first.plk");
        if (why.empty())
            why = expect_eq("read afresh", taken(error_save_filename()), "/other.plk");
        return why;
    });
}

namespace {

// Kept outside the test because record_save is a plain function and is given nothing but the path.
std::vector<std::string> saved_paths;

// Takes the place of the game's writer: it notes the path it was given and writes no file.
int record_save(const char *path)
{
    saved_paths.push_back(path);
    return 1;
}

}  // namespace

TEST(Saving, OnlyPlainNamesInTheHomeDirectory)
{
    expect_on_fresh_engine([]() -> std::string {
        ChildDir dir;
        if (chdir(dir.path.c_str()) != 0)  // the warnings log goes here
            return "chdir failed";
        const std::string home = dir.path + "/h";
        set_env("PELKO_HOME", home.c_str());
        game_state_writer = record_save;
        headless::clear();

        save_game("check4.plk");
        if (saved_paths != std::vector<std::string>{home + "/check4.plk"})
            return "plain name not saved in the home directory";
        if (!headless::reports().empty())
            return "plain name gave a report";

        const char *refused[] = {"../up.plk", "/tmp/abs.plk", "sub/x.plk", "a\\b.plk",
                                 ".hidden", ""};
        // Reports and paths are emptied for every name, so the single report counted below belongs
        // to this name alone.
        for (const char *name : refused) {
            headless::clear();
            saved_paths.clear();
            save_game(name);
            if (!saved_paths.empty())
                return std::string("saved under ") + name;
            const auto &reports = headless::reports();
            if (reports.size() != 1 || reports[0].kind != headless::ReportKind::RunWarning)
                return std::string("no single run warning for ") + name;
            // The name is quoted with a backquote before it and an apostrophe after it, as in: Not
            // saving to `../up.plk': not a plain file name.
            std::string why = expect_eq(name, reports[0].text,
                                        std::string("Not saving to `") + name +
                                            "': not a plain file name");
            if (!why.empty())
                return why;
        }
        return "";
    });
}

// The line every failed save says, cut to its buffer and never past it,
// with the system's words for the error.
TEST(Saving, TheLineOfAFailedSave)
{
    EXPECT_STREQ(system_reason(ENOENT), "No such file or directory");
    EXPECT_STREQ(system_reason(ENOSPC), "No space left on device");
    // -1 is no error number; the words are expected without the number that the GNU library's
    // strerror would add.
    EXPECT_STREQ(system_reason(-1), "Unknown error");
    const std::string whole = "Game could not be saved to \"/h/x.plk\": No space left on device.";
    // The whole line has 63 characters. Size 1 leaves room for the closing zero only, 10 gives
    // "Game coul", 63 loses the final dot, 64 is an exact fit and 113 has room to spare.
    for (size_t size : {size_t{1}, size_t{10}, whole.size(), whole.size() + 1, whole.size() + 50}) {
        SCOPED_TRACE(size);
        // One byte more than the function is told of, filled with '#', so that a write past the
        // end shows.
        std::vector<char> buf(size + 1, '#');
        size_t length = save_failure_line(buf.data(), size, "/h/x.plk", system_reason(ENOSPC));
        // The length returned is that of the text actually stored, not of the whole line as
        // snprintf would give. Every size here is at least 1, so size - 1 cannot wrap round.
        const size_t fits = std::min(whole.size(), size - 1);
        EXPECT_EQ(length, fits);
        EXPECT_EQ(std::string(buf.data()), whole.substr(0, fits));
        EXPECT_EQ(buf[size], '#');
    }
    EXPECT_EQ(save_failure_line(nullptr, 10, "p", "r"), 0u);
}

TEST(Saving, ScoreFileAppendsInTheHomeDirectory)
{
    expect_on_fresh_engine([]() -> std::string {
        ChildDir dir;
        if (chdir(dir.path.c_str()) != 0)
            return "chdir failed";
        const std::string home = dir.path + "/h";
        set_env("PELKO_HOME", home.c_str());
        // The file is opened and closed once for each record; if the second opening cut the file
        // short, only "(g two)" would be left.
        for (const char *record : {"(g one)\n", "(g two)\n"}) {
            FILE *fp = open_scorefile_for_writing("scores.txt");
            if (fp == nullptr)
                return "score file did not open";
            fputs(record, fp);
            close_scorefile_for_writing(fp);
        }
        std::ifstream in(home + "/scores.txt");
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string why = expect_eq("score file", all, "(g one)\n(g two)\n");
        if (!why.empty())
            return why;
        const std::string absolute = dir.path + "/abs.txt";
        // One name for each way of not being plain: a step upwards, an absolute path, a backslash,
        // a leading dot and no name at all.
        for (const std::string &name :
             {std::string("../scores.txt"), absolute, std::string("x\\s.txt"),
              std::string(".s"), std::string("")}) {
            FILE *fp = open_scorefile_for_writing(name.c_str());
            if (fp != nullptr) {
                fclose(fp);
                return "opened " + name;
            }
        }
        // The home is the directory "h" inside the scratch directory, so "../scores.txt" would
        // have landed right beside it.
        if (fs::exists(dir.path + "/scores.txt") || fs::exists(absolute))
            return "wrote outside the home directory";
        return "";
    });
}
