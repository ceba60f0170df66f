// The start of a fresh game: the data every area starts from, the library
// directories and the module played when none is named.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/timestuff.h"
#include "core/types.h"
#include "core/util.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "turns/run2.h"
#include "world/history.h"
#include "world/score.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

int64_t clock_at_start() { return 1234567890; }

using Texts = std::vector<std::string>;

Texts library_list()
{
    Texts dirs;
    for (a_library_path *lib = pelko_libs; lib != nullptr; lib = lib->next)
        dirs.push_back(lib->path);
    return dirs;
}

class StartupTest : public pelko_test::EngineTest {
  protected:
    pelko_test::ProcessSettingsKept kept_;
};

// The state a fresh game starts from: the generator seeded from the clock,
// no types yet and more allowed, only the independents' side with empty
// assignment rows, no units, an empty history log, no scorekeepers, no
// namers and an empty date text.
TEST_F(StartupTest, DataStructuresAsAFreshGameStarts)
{
    wall_clock = clock_at_start;
    // What a game left behind must not show.
    strcpy(curdatestr, "left over");
    init_data_structures();

    EXPECT_EQ(randstate, 67890);
    EXPECT_EQ(initrandstate, 67890);
    EXPECT_EQ(numutypes + nummtypes + numttypes + numatypes, 0);
    EXPECT_TRUE(canaddutype && canaddmtype && canaddttype && canaddatype);
    EXPECT_EQ(g_turn(), 0);

    ASSERT_NE(indepside, nullptr);
    EXPECT_EQ(sidelist, indepside);
    EXPECT_EQ(indepside->next, nullptr);
    EXPECT_EQ(numsides, 0);
    EXPECT_EQ(numplayers, 0);
    EXPECT_EQ(playerlist, nullptr);
    for (const Assign &row : assignments) {
        EXPECT_EQ(row.side, nullptr);
        EXPECT_EQ(row.player, nullptr);
        EXPECT_EQ(row.locked, 0);
    }
    EXPECT_EQ(unitlist, nullptr);
    // The independents can hold units at once.
    ASSERT_NE(indepside->unithead, nullptr);
    EXPECT_EQ(indepside->unithead->next, indepside->unithead);

    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->next, history);
    EXPECT_EQ(history->prev, history);
    EXPECT_EQ(scorekeepers, nullptr);
    EXPECT_EQ(numscorekeepers, 0);

    EXPECT_EQ(namerlist, lispnil);
    EXPECT_STREQ(curdatestr, "");
}

// A module read into the fresh start finds its sides after the
// independents and its units held by the sides.
TEST_F(StartupTest, AModuleReadsIntoTheFreshStart)
{
    modtest::init_engine(std::string(PELKO_TEST_DATA_DIR) + "/lib");
    warnings_logged = 0;
    a_module *module = get_game_module("sound");
    load_game_module(module, 1);
    ASSERT_TRUE(module->loaded);
    EXPECT_EQ(modtest::joined_reports(), "");
    EXPECT_EQ(sidelist, indepside);
    EXPECT_EQ(numsides, 2);
    ASSERT_NE(side_n(1), nullptr);
    EXPECT_STREQ(side_n(1)->name, "Red");
}

// The library directories: "ZODUVEVO" (when set and not empty), else the
// directory given (when not empty), else ./lib; the images directory beside
// it; the "-L" directories ahead of both in the order given; "-" (null)
// empties the whole list.
TEST_F(StartupTest, LibraryDirectories)
{
    struct Case {
        const char *env;  // null: unset
        const char *dir;
        std::vector<const char *> added;  // null stands for "-L -"
        Texts list;
        const char *last_added;
    };
    const Case cases[] = {
        {nullptr, nullptr, {}, {"./lib", "./lib/../images"}, nullptr},
        {"", nullptr, {}, {"./lib", "./lib/../images"}, nullptr},
        {"", "", {}, {"./lib", "./lib/../images"}, nullptr},
        {nullptr, "mine", {}, {"mine", "mine/../images"}, nullptr},
        {"", "mine", {}, {"mine", "mine/../images"}, nullptr},
        {"/data/d", "mine", {}, {"/data/d", "/data/d/../images"}, nullptr},
        {"D", nullptr, {}, {"D", "D/../images"}, nullptr},
        {"D", nullptr, {"a", "b"}, {"a", "b", "D", "D/../images"}, "b"},
        {nullptr, nullptr, {"a"}, {"a", "./lib", "./lib/../images"}, "a"},
        {nullptr, nullptr, {nullptr, "c"}, {"c"}, "c"},
        {"D", nullptr, {"a", nullptr, "c", "d"}, {"c", "d"}, "d"},
        {nullptr, nullptr, {"a", nullptr}, {}, nullptr},
        // Nothing tests whether a directory exists.
        {"/no/such/place", nullptr, {}, {"/no/such/place", "/no/such/place/../images"},
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.env ? c.env : "(unset)") + " / "
                     + (c.dir ? c.dir : "(none)") + " / " + std::to_string(c.added.size()));
        reset_engine();
        if (c.env != nullptr)
            setenv("ZODUVEVO", c.env, 1);
        else
            unsetenv("ZODUVEVO");
        init_library_path(c.dir);
        EXPECT_EQ(last_user_pelko_lib, nullptr);
        for (const char *dir : c.added)
            add_library_path(dir);
        EXPECT_EQ(library_list(), c.list);
        if (c.last_added == nullptr)
            EXPECT_EQ(last_user_pelko_lib, nullptr);
        else if (last_user_pelko_lib == nullptr)
            ADD_FAILURE() << "no last directory";
        else
            EXPECT_STREQ(last_user_pelko_lib->path, c.last_added);
    }
}

// The list is built anew each time, forgetting the "-L" directories; one
// given later goes ahead of the new list.
TEST_F(StartupTest, LibraryListBuiltAnew)
{
    unsetenv("ZODUVEVO");
    init_library_path(nullptr);
    add_library_path("a");
    setenv("ZODUVEVO", "E", 1);
    init_library_path(nullptr);
    EXPECT_EQ(library_list(), (Texts{"E", "E/../images"}));
    EXPECT_EQ(last_user_pelko_lib, nullptr);
    add_library_path("b");
    EXPECT_EQ(library_list(), (Texts{"b", "E", "E/../images"}));
    // The entries hold their own copies of the texts.
    std::string given = "c";
    add_library_path(given.c_str());
    given = "x";
    EXPECT_EQ(library_list(), (Texts{"b", "c", "E", "E/../images"}));
    reset_engine();
    EXPECT_EQ(pelko_libs, nullptr);
    EXPECT_EQ(last_user_pelko_lib, nullptr);
}

// A module is looked up along the list: the first directory that has it.
TEST_F(StartupTest, ModulesFoundAlongTheList)
{
    pelko_test::TempDir root;
    std::filesystem::create_directories(root.file("one"));
    std::filesystem::create_directories(root.file("two"));
    root.write("one/where.g", "(define where \"one\")\n");
    root.write("two/where.g", "(define where \"two\")\n");
    root.write("two/only.g", "(define only \"two\")\n");
    unsetenv("ZODUVEVO");
    struct Case {
        std::vector<std::string> dirs;
        const char *module, *symbol, *value;
    };
    const Case cases[] = {
        {{"one", "two"}, "where", "where", "one"},
        {{"two", "one"}, "where", "where", "two"},
        {{"one", "two"}, "only", "only", "two"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dirs[0] + " " + c.module);
        reset_engine();
        init_data_structures();
        init_library_path(root.file("nowhere").c_str());
        for (const std::string &dir : c.dirs)
            add_library_path(root.file(dir).c_str());
        load_game_module(get_game_module(c.module), 1);
        a_obj *value = modtest::value_of(c.symbol);
        ASSERT_NE(value, nullptr);
        ASSERT_TRUE(stringp(value));
        EXPECT_STREQ(c_string(value), c.value);
    }
}

// The module played when none is named: "PELKOSTANDARDGAME" when set and
// not empty, else "standard"; the reset forgets it.
TEST_F(StartupTest, StandardGameName)
{
    struct Case {
        const char *env;
        const char *name;
    };
    const Case cases[] = {
        {nullptr, "standard"}, {"", "standard"}, {"mygame", "mygame"}, {"standard", "standard"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.env ? c.env : "(unset)");
        reset_engine();
        if (c.env != nullptr)
            setenv("PELKOSTANDARDGAME", c.env, 1);
        else
            unsetenv("PELKOSTANDARDGAME");
        init_library_path(nullptr);
        EXPECT_STREQ(standard_game_name, c.name);
        // Set once: a later change of the environment is not seen.
        setenv("PELKOSTANDARDGAME", "later", 1);
        EXPECT_STREQ(standard_game_name, c.name);
    }
    // A second start reads the environment again.
    setenv("PELKOSTANDARDGAME", "again", 1);
    init_library_path(nullptr);
    EXPECT_STREQ(standard_game_name, "again");
    reset_engine();
    EXPECT_STREQ(standard_game_name, "standard");
}

// The default game is the one standard_game_name names.
TEST_F(StartupTest, DefaultGameIsTheStandardGame)
{
    pelko_test::TempDir root;
    root.write("standard.g", "(define which \"standard\")\n");
    root.write("mine.g", "(define which \"mine\")\n");
    struct Case {
        const char *env, *which;
    };
    for (const Case &c : {Case{"", "standard"}, Case{"mine", "mine"}}) {
        SCOPED_TRACE(c.env);
        reset_engine();
        init_data_structures();
        setenv("ZODUVEVO", root.path().c_str(), 1);
        setenv("PELKOSTANDARDGAME", c.env, 1);
        init_library_path(nullptr);
        load_default_game();
        a_obj *value = modtest::value_of("which");
        ASSERT_NE(value, nullptr);
        EXPECT_STREQ(c_string(value), c.which);
    }
}

}  // namespace
