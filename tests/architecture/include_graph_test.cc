// The folder graph of the engine: every quoted #include of the engine's
// sources must follow an edge of folders.txt (or stay in its own folder).
// The checker takes the tree's root as a parameter, so the same code that
// guards the real tree is tried on small trees made here, one with an upward
// include from core/ that must be caught.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// The engine's folders, bottom first; front ends and tests are not checked.
const std::vector<std::string> engine_folders = {"core",  "gdl",  "world", "rules",
                                                 "turns", "setup", "plans", "net",
                                                 "ai",    "text", "ui"};

bool is_engine_folder(const std::string &name)
{
    return std::find(engine_folders.begin(), engine_folders.end(), name) != engine_folders.end();
}

using edge = std::pair<std::string, std::string>;

struct folder_table {
    std::set<edge> edges;
    std::vector<std::string> problems;  // lines that are no valid edge
};

// Reads "FROM TO REASON..." lines; '#' starts a comment line.
folder_table read_folder_table(std::istream &in)
{
    folder_table table;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string from, to, reason;
        if (!(words >> from) || from[0] == '#')
            continue;
        words >> to;
        std::getline(words >> std::ws, reason);
        std::string where = "folders.txt:" + std::to_string(number) + ": ";
        if (!is_engine_folder(from) || !is_engine_folder(to))
            table.problems.push_back(where + "not an engine folder: " + line);
        else if (from == to)
            table.problems.push_back(where + "a folder needs no edge to itself");
        else if (reason.empty())
            table.problems.push_back(where + "edge without a reason");
        else if (!table.edges.insert({from, to}).second)
            table.problems.push_back(where + "edge written twice");
    }
    return table;
}

struct violation {
    std::string file;  // relative to the root
    int line;
    std::string from, to;
};

std::string describe(const violation &v)
{
    return v.file + ":" + std::to_string(v.line) + ": " + v.from + " may not include " + v.to;
}

// The folder an include names: its first component, or the includer's own
// folder for a bare file name.
std::string included_folder(const std::string &path, const std::string &own)
{
    size_t slash = path.find('/');
    return slash == std::string::npos ? own : path.substr(0, slash);
}

// The quoted file of an #include line, or the empty text for any other line.
std::string quoted_include(const std::string &line)
{
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#')
        return "";
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0)
        return "";
    size_t open = line.find_first_not_of(" \t", at + 7);
    if (open == std::string::npos || line[open] != '"')
        return "";
    size_t close = line.find('"', open + 1);
    return close == std::string::npos ? "" : line.substr(open + 1, close - open - 1);
}

// Every include of the engine sources under root that the table does not allow.
std::vector<violation> check_tree(const fs::path &root, const std::set<edge> &edges)
{
    std::vector<violation> found;
    for (const std::string &folder : engine_folders) {
        fs::path dir = root / folder;
        if (!fs::is_directory(dir))
            continue;
        std::vector<fs::path> files;
        for (const auto &entry : fs::directory_iterator(dir)) {
            std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cc" || ext == ".def"))
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path &file : files) {
            std::ifstream in(file);
            std::string line;
            int number = 0;
            while (std::getline(in, line)) {
                ++number;
                std::string path = quoted_include(line);
                if (path.empty())
                    continue;
                std::string to = included_folder(path, folder);
                if (to == folder || edges.count({folder, to}) != 0)
                    continue;
                found.push_back({folder + "/" + file.filename().string(), number, folder, to});
            }
        }
    }
    return found;
}

folder_table project_table()
{
    std::ifstream in(std::string(PELKO_SOURCE_DIR) + "/tests/architecture/folders.txt");
    EXPECT_TRUE(in.good()) << "folders.txt is missing";
    return read_folder_table(in);
}

TEST(FolderTable, EveryLineIsOneReasonedEdgeBetweenEngineFolders)
{
    folder_table table = project_table();
    EXPECT_EQ(table.problems, std::vector<std::string>{});
    EXPECT_FALSE(table.edges.empty());
}

TEST(FolderTable, CoreIncludesNothingAboveIt)
{
    for (const edge &e : project_table().edges)
        EXPECT_NE(e.first, "core") << "core may not include " << e.second;
}

TEST(FolderTable, BadLinesAreReported)
{
    struct case_t {
        const char *text;
        const char *problem;  // empty: the line is a good edge
    } cases[] = {
        {"gdl core reading needs the foundation\n", ""},
        {"# gdl sdl a comment\n\n", ""},
        {"gdl sdl the front end\n", "folders.txt:1: not an engine folder: gdl sdl the front end"},
        {"gdl headless\n", "folders.txt:1: not an engine folder: gdl headless"},
        {"gdl core\n", "folders.txt:1: edge without a reason"},
        {"gdl gdl itself\n", "folders.txt:1: a folder needs no edge to itself"},
        {"gdl core one\ngdl core two\n", "folders.txt:2: edge written twice"},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        folder_table table = read_folder_table(in);
        std::vector<std::string> want;
        if (c.problem[0] != '\0')
            want.push_back(c.problem);
        EXPECT_EQ(table.problems, want);
    }
}

TEST(IncludeGraph, TheCheckerCatchesIncludesOffTheTable)
{
    pelko_test::TempDir tree;
    fs::create_directories(tree.file("core"));
    fs::create_directories(tree.file("gdl"));
    fs::create_directories(tree.file("headless"));
    // An upward include from core/, a bare name, a system header, commented
    // and spaced forms of the directive.
    tree.write("core/low.cc",
               "// #include \"world/world.h\"\n"
               "#include <cstdio>\n"
               "#include \"core/low.h\"\n"
               "#include \"low.h\"\n"
               "  #  include   \"world/world.h\"\n");
    tree.write("core/low.h", "#pragma once\n#include \"gdl/read.h\"\n");
    tree.write("core/rows.def", "#include \"setup/init.h\"\n");
    tree.write("core/notes.txt", "#include \"ui/ui.h\"\n");
    tree.write("gdl/read.cc",
               "#include \"core/low.h\"\n#include \"world/world.h\"\n"
               "#include \"headless/frontend.h\"\n");
    // Front ends are not engine folders: their includes are not checked.
    tree.write("headless/frontend.cc", "#include \"sdl/screen.h\"\n");

    const std::set<edge> edges = {{"gdl", "core"}, {"gdl", "world"}};
    std::vector<std::string> got;
    for (const violation &v : check_tree(tree.path(), edges))
        got.push_back(describe(v));
    EXPECT_EQ(got, (std::vector<std::string>{
                       "core/low.cc:5: core may not include world",
                       "core/low.h:2: core may not include gdl",
                       "core/rows.def:1: core may not include setup",
                       "gdl/read.cc:3: gdl may not include headless",
                   }));

    // With the project's own table the upward includes from core/ still fail.
    std::vector<std::string> from_core;
    for (const violation &v : check_tree(tree.path(), project_table().edges))
        if (v.from == "core")
            from_core.push_back(describe(v));
    EXPECT_EQ(from_core.size(), 3u);
}

TEST(IncludeGraph, TheEngineFollowsTheTable)
{
    std::vector<std::string> got;
    for (const violation &v : check_tree(PELKO_SOURCE_DIR, project_table().edges))
        got.push_back(describe(v));
    EXPECT_EQ(got, std::vector<std::string>{});
}

}  // namespace
