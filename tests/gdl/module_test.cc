// Game modules: registry, library search, loading, base modules, variants
// and file names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/generic.h"
#include "core/limits.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "net/net.h"
#include "setup/init.h"
#include "tests/gdl/module_support.h"
#include "tests/support/tempdir.h"
#include "turns/run.h"
#include "world/world.h"

using modtest::in_child;
using modtest::init_engine;
using modtest::joined_reports;
using modtest::read_file;
using modtest::read_text;
using modtest::report_texts;
using modtest::value_of;

namespace fs = std::filesystem;

namespace {

using Texts = std::vector<std::string>;

// Each fixture file defines the global `where` as a text naming itself, so this tells which file a
// load read. It gives "" when `where` is unbound or holds something other than a string, which
// lets a case that expects no file compare against "" like the others.
std::string where_read()
{
    a_obj *v = value_of("where");
    return v != nullptr && stringp(v) ? c_string(v) : "";
}

// The variants of a module are an array ended by an entry whose id is lispnil, so the count stops
// there. A module without variants has a null pointer instead of an array and counts as 0.
int count_variants(a_module *module)
{
    int n = 0;
    while (module->variants != nullptr && module->variants[n].id != lispnil)
        ++n;
    return n;
}

// Gives a pointer into the module's own array, so it is of use only until a game-module form gives
// the module other variants. Of several variants with one id it finds the first; the test with two
// variants named bonus indexes the array instead.
a_variant *find_variant(a_module *module, const char *id)
{
    for (int i = 0; i < count_variants(module); ++i)
        if (strcmp(c_string(module->variants[i].id), id) == 0)
            return &module->variants[i];
    return nullptr;
}

TEST(ModuleRegistry, CreateFindGetAndIncludeLists)
{
    in_child([] {
        // An empty library name adds no library directory, so what this test looks up can come
        // only from the registry.
        init_engine("");
        EXPECT_EQ(find_game_module("a"), nullptr);
        EXPECT_EQ(find_game_module(nullptr), nullptr);
        a_module *a = get_game_module("a");
        a_module *b = create_game_module("b");
        a_module *unnamed = create_game_module(nullptr);
        EXPECT_STREQ(unnamed->name, "");
        // Newest first.
        EXPECT_EQ(modulelist, unnamed);
        // The three modules were made in the order a, b, unnamed and each new one goes to the head
        // of the list, so the links run unnamed, b, a.
        EXPECT_EQ(unnamed->next, b);
        EXPECT_EQ(b->next, a);
        EXPECT_EQ(get_game_module("a"), a);
        EXPECT_EQ(find_game_module("b"), b);
        EXPECT_EQ(a->start_line, 1);
        EXPECT_EQ(a->end_line, 1);
        EXPECT_EQ(a->instructions, lispnil);
        EXPECT_EQ(a->notes, lispnil);
        EXPECT_EQ(a->design_notes, lispnil);

        a_module *x = add_game_module("x", a);
        a_module *y = add_game_module("y", a);
        // Adding x a second time gives back the same module and adds no second link: the list of a
        // stays x, y, and its last include stays y.
        EXPECT_EQ(add_game_module("x", a), x);
        EXPECT_EQ(a->includes, x);
        EXPECT_EQ(x->next_include, y);
        EXPECT_EQ(y->next_include, nullptr);
        EXPECT_EQ(a->last_include, y);
        // A module holds one link: a second includer does not take it over,
        // so neither list can loop.
        add_game_module("y", b);
        add_game_module("x", b);
        // Both x and y already hang in the list of a, so b gets no include at all, though each
        // call still handed in a module of that name.
        EXPECT_EQ(b->includes, nullptr);
        EXPECT_EQ(x->next_include, y);
        EXPECT_EQ(y->next_include, nullptr);
        // Without an includer the module is still made and given back, but it is linked into no
        // include list.
        EXPECT_EQ(add_game_module("z", nullptr)->next_include, nullptr);

        // A module made without a name is found by the name its game-module
        // form gives it; of two modules with one name the newer is found.
        a_module *renamed = create_game_module(nullptr);
        interp_game_module(modtest::parse("(game-module \"b\")"), renamed);
        EXPECT_STREQ(renamed->name, "b");
        EXPECT_EQ(find_game_module("b"), renamed);
        // The module now called b was made nameless after `unnamed`, and newer modules are found
        // first. That the empty name finds `unnamed` shows that a renamed module no longer answers
        // to its old name.
        EXPECT_EQ(find_game_module(""), unnamed);
        a_module *newest = create_game_module("b");
        EXPECT_EQ(find_game_module("b"), newest);
        a_module *renamed_later = create_game_module("");
        interp_game_module(modtest::parse("(game-module \"b\")"), renamed_later);
        EXPECT_EQ(find_game_module("b"), renamed_later);
        EXPECT_EQ(get_game_module("a"), a);
        clear_game_modules();
        EXPECT_EQ(find_game_module("a"), nullptr);
        EXPECT_EQ(find_game_module("b"), nullptr);
        EXPECT_EQ(modulelist, nullptr);
    });
}

// A temporary tree: cwd/, home/, lib1/, lib2/.
struct SearchCase {
    const char *what;
    // The first text is the path below the temporary root, the second what the file's `where`
    // definition says. They are the same but for the case of foo.g in the root itself, which is
    // labelled root/foo.g.
    std::vector<std::pair<const char *, const char *>> files;  // path, where
    const char *name;
    // Null means the module is searched for by its name alone. Otherwise this name is tried first,
    // and the module name is used when no such file turns up.
    const char *filename;
    // Copied into numremotes. Any value but 0 makes the game a networked one, which takes the
    // current directory out of the search.
    int remotes;
    const char *want;  // the file read, or "" when none
};

TEST(ModuleSearch, OrderAndRefusals)
{
    const SearchCase cases[] = {
        {"extension first in a directory", {{"lib1/foo.g", "lib1/foo.g"}, {"lib1/foo", "lib1/foo"}},
         "foo", nullptr, 0, "lib1/foo.g"},
        {"every directory with the extension before any without",
         {{"lib1/foo", "lib1/foo"}, {"lib2/foo.g", "lib2/foo.g"}}, "foo", nullptr, 0, "lib2/foo.g"},
        {"current directory first", {{"cwd/foo.g", "cwd/foo.g"}, {"lib1/foo.g", "lib1/foo.g"}},
         "foo", nullptr, 0, "cwd/foo.g"},
        {"bare name in the current directory before the libraries",
         {{"cwd/foo", "cwd/foo"}, {"lib1/foo.g", "lib1/foo.g"}}, "foo", nullptr, 0, "cwd/foo"},
        {"networked: no current directory",
         {{"cwd/foo.g", "cwd/foo.g"}, {"lib2/foo.g", "lib2/foo.g"}}, "foo", nullptr, 1,
         "lib2/foo.g"},
        {"networked: nothing elsewhere", {{"cwd/foo.g", "cwd/foo.g"}}, "foo", nullptr, 1, ""},
        {"a name already ending in .g", {{"lib1/foo.g", "lib1/foo.g"}}, "foo.g", nullptr, 0,
         "lib1/foo.g"},
        {"explicit file name before the name",
         {{"cwd/save.plk", "cwd/save.plk"}, {"lib1/foo.g", "lib1/foo.g"}}, "foo", "save.plk", 0,
         "cwd/save.plk"},
        {"explicit file name in the home directory",
         {{"home/save.plk", "home/save.plk"}, {"lib1/save.plk", "lib1/save.plk"}}, "foo",
         "save.plk", 0, "home/save.plk"},
        {"explicit file name in a library directory", {{"lib2/save.plk", "lib2/save.plk"}},
         "foo", "save.plk", 0, "lib2/save.plk"},
        {"networked explicit file name: home and libraries only",
         {{"cwd/save.plk", "cwd/save.plk"}, {"home/save.plk", "home/save.plk"}}, "foo",
         "save.plk", 1, "home/save.plk"},
        {"missing explicit file name: then by name", {{"lib1/foo.g", "lib1/foo.g"}}, "foo",
         "gone.plk", 0, "lib1/foo.g"},
        {"a name that climbs out", {{"foo.g", "root/foo.g"}}, "../foo", nullptr, 0, ""},
        {"a name with a directory", {{"cwd/sub/foo.g", "cwd/sub/foo.g"}}, "sub/foo", nullptr, 0,
         ""},
        {"a name with a backslash", {{"cwd/a\\b.g", "cwd/a\\b.g"}}, "a\\b", nullptr, 0, ""},
        {"a hidden name", {{"cwd/.foo.g", "cwd/.foo.g"}}, ".foo", nullptr, 0, ""},
    };
    for (const SearchCase &c : cases) {
        SCOPED_TRACE(c.what);
        pelko_test::TempDir root;
        // All directories are made for every case, also those that stay empty: in_child changes
        // into cwd and gives up when it can't.
        for (const char *d : {"cwd", "home", "lib1", "lib2", "cwd/sub"})
            fs::create_directories(root.file(d));
        for (const auto &[path, where] : c.files)
            root.write(path, std::string("(define where \"") + where + "\")\n");
        in_child([&c, &root] {
            // The environment belongs to the whole test process, so this stays set until in_child
            // puts the old one back at its end.
            setenv("PELKO_HOME", root.file("home").c_str(), 1);
            init_engine(root.file("lib1"));
            modtest::append_library(root.file("lib2"));
            // Set after init_engine, which begins with a reset of the engine's state.
            numremotes = c.remotes;
            a_module *module = get_game_module(c.name);
            if (c.filename != nullptr)
                module->filename = copy_game_text(c.filename);
            load_game_module(module, 1);
            EXPECT_EQ(where_read(), c.want);
            // A name that is refused, such as ../foo or .foo, gets the same report as a name that
            // matches no file, so one check serves both kinds of case.
            if (c.want[0] == '\0') {
                EXPECT_EQ(report_texts(),
                          Texts{std::string("Can't find module \"") + c.name + "\" anywhere"});
            } else {
                EXPECT_EQ(joined_reports(), "");
            }
            EXPECT_EQ(module->loaded, c.want[0] != '\0');
        }, root.file("cwd"));
    }
}

// Only regular files are read: a directory or a FIFO of the wanted name is
// not found, and the FIFO does not make the search wait for a writer.
TEST(ModuleSearch, OnlyRegularFiles)
{
    pelko_test::TempDir root;
    // The search meets this directory first, then the FIFO lib1/foo.g, and must pass over both to
    // reach lib2/foo.g. The FIFO lib1/foo plays no part in that, since names with .g go through
    // all libraries first; it is opened by its explicit path further down.
    fs::create_directories(root.file("cwd/foo.g"));
    fs::create_directories(root.file("lib1"));
    fs::create_directories(root.file("lib2"));
    ASSERT_EQ(mkfifo(root.file("lib1/foo.g").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(root.file("lib1/foo").c_str(), 0600), 0);
    root.write("lib2/foo.g", "(define where \"lib2/foo.g\")\n");
    in_child([&root] {
        // Opening a FIFO for reading waits until some process opens it for writing, and none does
        // here. The alarm ends the process after 20 seconds instead of letting the test hang;
        // in_child cancels it when the body returns in time.
        alarm(20);
        setenv("PELKO_HOME", root.file("home").c_str(), 1);
        init_engine(root.file("lib1"));
        modtest::append_library(root.file("lib2"));
        a_module *module = get_game_module("foo");
        load_game_module(module, 1);
        EXPECT_EQ(where_read(), "lib2/foo.g");
        a_module *fifo = get_game_module("fifo");
        // The module has the name "fifo" and an explicit file, and neither leads to a regular
        // file. The one report is about the file, not the module name, and lists the places in the
        // order they were searched.
        fifo->filename = copy_game_text(root.file("lib1/foo").c_str());
        EXPECT_EQ(open_module(fifo, 1), 0);
        // The file named is the one said to be missing, with where it was
        // looked for.
        EXPECT_EQ(report_texts(),
                  Texts{"Can't find the file \"" + root.file("lib1/foo") +
                        "\"; looked in the current directory, the home directory \"" +
                        root.file("home") + "\", the library \"" + root.file("lib1") +
                        "\", the library \"" + root.file("lib2") + "\""});
    }, root.file("cwd"));
}

TEST(ModuleSearch, UnnamedOpenAndLoadedModules)
{
    pelko_test::TempDir root;
    root.write("foo.g", "(define where \"foo\")\n(unit-type a)\n");
    in_child([&root] {
        init_engine(root.path());
        a_module *unnamed = create_game_module(nullptr);
        // With neither a name nor a file name there is nothing to search for. The second argument
        // asks for a report: the call with 1 makes the first of the three texts below, the call
        // with 0 fails in silence.
        EXPECT_EQ(open_module(unnamed, 1), 0);
        EXPECT_EQ(open_module(unnamed, 0), 0);
        a_module *foo = get_game_module("foo");
        // Line counters left at 9 show that opening sets them back to 1, rather than relying on a
        // new module having 1 already.
        foo->start_line = foo->end_line = 9;
        ASSERT_EQ(open_module(foo, 1), 1);
        EXPECT_TRUE(foo->open);
        EXPECT_NE(foo->file, nullptr);
        EXPECT_EQ(foo->start_line, 1);
        EXPECT_EQ(foo->end_line, 1);
        // A module that is open can't be opened twice: both calls give 0 and leave the open file
        // as it was, so the close that follows still ends the first opening.
        EXPECT_EQ(open_module(foo, 1), 0);
        EXPECT_EQ(open_module(foo, 0), 0);
        close_module(foo);
        EXPECT_FALSE(foo->open);
        EXPECT_EQ(foo->file, nullptr);
        load_game_module(foo, 1);
        EXPECT_TRUE(foo->loaded);
        // A module is read at most once.
        load_game_module(foo, 1);
        load_game_module(foo, 0);
        // Had one of the two later loads read the file again, the count of types or the reports
        // would show it. Each refusal is reported once, for the call whose second argument is 1.
        EXPECT_EQ(numutypes, 1);
        EXPECT_EQ(report_texts(), (Texts{
            "Can't find unnamed module anywhere",
            "Module \"foo\" is already open, ignoring attempt to reopen",
            "Module \"foo\" is already loaded, ignoring attempt to reload",
        }));
    }, root.path());
}

TEST(ModuleReading, FromMemoryText)
{
    in_child([] {
        init_engine("");
        a_module *module = get_game_module("*download*");
        // Text in `contents` is read instead of a file, so no search takes place even though no
        // library is set. It is a copy made on the heap because the module holds on to it;
        // read_text gives such a text back with free.
        module->contents = copy_string("(unit-type a)\n\n(set no-such 1)\n(unit-type b)\n");
        ASSERT_EQ(open_module(module, 1), 1);
        EXPECT_EQ(module->contents_pos, module->contents);
        read_forms(module);
        close_module(module);
        EXPECT_EQ(module->contents_pos, nullptr);
        EXPECT_FALSE(module->open);
        EXPECT_EQ(numutypes, 2);
        EXPECT_EQ(report_texts(), Texts{"*download*:3: Can't set unknown global named `no-such'"});
    });
}

// Reading counts a module's own top-level forms and those that meant
// something: a useless form, a value, a form skipped by a false condition
// or one that cannot be read means nothing; an include is its includer's
// one form, whatever the included module holds; a form that loads the
// default game on its way and is useless still means nothing.
TEST(ModuleReading, CountsTheFormsThatMeantSomething)
{
    pelko_test::TempDir root;
    root.write("inner.g", "(unit-type a)\n(unit-type b)\n(frobnicate)\n");
    // The only library is this directory, so this is the default game that a form needing one
    // pulls in. Its two types make that visible: the two nonsense forms alone end with 2 types,
    // though neither form meant anything.
    root.write("standard.g", "(unit-type s)\n(unit-type t)\n");
    struct Case {
        const char *text;
        // In the case with a false condition all three forms are read, but the type is skipped, so
        // 2 of 3 are taken. In the last case (frobnicate) brings in the default game and still
        // counts as nothing, while (s 1 1) then names a known type and counts: 1 of 2. An
        // unfinished form is not counted as read.
        int64_t read, taken;
        int types;
    } cases[] = {
        {"", 0, 0, 0},
        {"; only a comment\n", 0, 0, 0},
        {"(unit-type a", 0, 0, 0},
        {"(unit-type a)\n(set no-such 1)\n", 2, 2, 1},
        {"42\n\"text\"\nsymbol\n(\"head\" 1)\n()\n", 5, 0, 0},
        {"(frobnicate 1)\n(more nonsense)\n", 2, 0, 2},
        {"(if 0)\n(unit-type a)\n(end-if)\n", 3, 2, 0},
        {"(include \"inner\")\n(nonsense)\n", 2, 1, 2},
        {"(frobnicate)\n(s 1 1)\n", 2, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        root.write("given.g", c.text);
        in_child([&root, &c] {
            init_engine(root.path());
            a_module *module = modtest::load_main_file(root.file("given.g"));
            EXPECT_TRUE(module->loaded);
            EXPECT_EQ(module->forms_read, c.read);
            EXPECT_EQ(module->forms_taken, c.taken);
            EXPECT_EQ(numutypes, c.types);
            // The included module's forms are its own.
            a_module *inner = find_game_module("inner");
            // Only the case with the include makes this module; elsewhere the lookup gives null.
            // Its three forms are two types and one useless form, hence 3 read and 2 taken, while
            // its includer counts 2 and 1.
            if (inner != nullptr) {
                EXPECT_EQ(inner->forms_read, 3);
                EXPECT_EQ(inner->forms_taken, 2);
            }
        }, root.path());
    }
    // A module not found read nothing.
    in_child([&root] {
        init_engine(root.path());
        a_module *module = modtest::load_main_file(root.file("nowhere.g"));
        EXPECT_FALSE(module->loaded);
        EXPECT_EQ(module->forms_read, 0);
    }, root.path());
}

// Reading a module again from its start after its description was read
// counts lines from 1 again.
TEST(ModuleReading, LinesCountedFromOneOnEachOpen)
{
    pelko_test::TempDir root;
    root.write("lines.g",
               "(game-module \"lines\"\n  (title \"x\")\n  (colour 1))\n; a comment\n"
               "(set no-such 1)\n");
    in_child([&root] {
        init_engine(root.path());
        a_module *module = get_game_module("lines");
        load_game_module(module, 1);
        EXPECT_STREQ(module->title, "x");
        // The warning about `colour` comes twice, once from the reading of the description and
        // once from the full reading. The same 1-3 in both shows the counters started over;
        // counting on from the first reading would give higher lines.
        EXPECT_EQ(report_texts(), (Texts{
            "lines:1-3: The game module form lines has no property named colour",
            "lines:1-3: The game module form lines has no property named colour",
            "lines:5: Can't set unknown global named `no-such'",
        }));
        // Once a module is loaded, asking for its description gives 0, the same answer as for a
        // module that has none.
        EXPECT_EQ(load_game_description(module), 0);
    }, root.path());
}

TEST(ModuleReading, DescriptionOnly)
{
    pelko_test::TempDir root;
    root.write("desc.g",
               "(game-module (title \"Described\") (default-base-module \"none\"))\n"
               "(unit-type a)\n");
    root.write("plain.g", "(unit-type b)\n");
    in_child([&root] {
        init_engine(root.path());
        a_module *desc = get_game_module("desc");
        EXPECT_EQ(load_game_description(desc), 1);
        EXPECT_STREQ(desc->title, "Described");
        // The default base module is only noted down. No module called "none" exists here, and the
        // empty reports at the end show that nobody went looking for it.
        EXPECT_STREQ(desc->default_base_module, "none");
        EXPECT_FALSE(desc->open);
        EXPECT_FALSE(desc->loaded);
        EXPECT_EQ(numutypes, 0);
        // The first form of this file is a type, not a game-module form, so there is no
        // description. The form is not carried out either: the number of types stays 0. A missing
        // module gives 0 as well, and without a report.
        EXPECT_EQ(load_game_description(get_game_module("plain")), 0);
        EXPECT_EQ(load_game_description(get_game_module("missing")), 0);
        EXPECT_EQ(numutypes, 0);
        EXPECT_EQ(joined_reports(), "");
    }, root.path());
}

// A file that starts with a capital P is refused and ends the program.
TEST(ModuleReading, ObsoleteFileEndsTheProgram)
{
    struct Case {
        const char *name;
        const char *filename;
        // What the error calls the file: the explicit file name when there is one, otherwise the
        // module's name.
        const char *shown;
    };
    const Case cases[] = {{"old", nullptr, "old"}, {"older", "old.plk", "old.plk"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        pelko_test::TempDir root;
        root.write("old.g", "PELKO 7 game\n(unit-type a)\n");
        root.write("old.plk", "PELKO 7 save\n");
        // Empties the output buffer before the fork, or the child would hold a copy of any text
        // still waiting in it, which could then be written twice.
        fflush(stdout);
        // The refusal ends the whole process, so this case needs a real child instead of in_child,
        // which runs its body inside the test program.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The status 3 sets a failed change of directory apart from the 1 that the engine ends
            // with.
            if (chdir(root.path().c_str()) != 0)
                _exit(3);
            init_engine(root.path());
            a_module *module = get_game_module(c.name);
            if (c.filename != nullptr)
                module->filename = copy_string(c.filename);
            load_game_module(module, 1);
            // Reached only when the load returns, in which case the status 0 makes the parent's
            // check for 1 fail. _exit leaves without running the exit handlers the child took over
            // from the test program.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        // Reports kept by the front end are lost with the child's memory, so the parent reads the
        // message from the log the child left in its directory.
        EXPECT_EQ(read_file(root.file("Pelko.Warnings")),
                  std::string("INIT ERROR: \"") + c.shown
                      + "\" is probably an obsolete Pelko file; in any case, it cannot be used.\n");
    }
}

TEST(ModuleLoading, BaseChainsDeepestFirst)
{
    pelko_test::TempDir root;
    root.write("top.g", "(game-module (base-module \"middle\"))\n(unit-type from-top)\n");
    root.write("middle.g", "(game-module (base-module \"bottom\"))\n(unit-type from-middle)\n");
    root.write("bottom.g", "(unit-type from-bottom)\n");
    root.write("self.g", "(game-module (base-module \"self\"))\n(unit-type only)\n");
    // Loading ping first reads its base pong, whose own base is ping again. As ping is still being
    // read, pong gets nothing for it, defines its type and ends, and then ping defines its own:
    // from-pong, from-ping. No report is made, unlike with default base modules that name each
    // other.
    root.write("ping.g", "(game-module (base-module \"pong\"))\n(unit-type from-ping)\n");
    root.write("pong.g", "(game-module (base-module \"ping\"))\n(unit-type from-pong)\n");
    struct Case {
        const char *module;
        Texts types;
    };
    const Case cases[] = {
        {"top", {"from-bottom", "from-middle", "from-top"}},
        // A module naming itself reads its own forms once.
        {"self", {"only"}},
        // A module still being read gets nothing for its name.
        {"ping", {"from-pong", "from-ping"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.module);
        in_child([&c, &root] {
            init_engine(root.path());
            a_module *module = get_game_module(c.module);
            load_game_module(module, 1);
            Texts types;
            // Types are numbered as they are defined, so the names taken by rising number give the
            // order in which the modules were read.
            for (int u = 0; u < numutypes; ++u)
                types.push_back(u_type_name(u));
            EXPECT_EQ(types, c.types);
            EXPECT_TRUE(module->loaded);
            EXPECT_EQ(joined_reports(), "");
        }, root.path());
    }
}

// A save named by its path keeps that path: the file name it declares does
// not replace it.
TEST(ModuleLoading, ExplicitPathKeptOverDeclaredFileName)
{
    pelko_test::TempDir root;
    fs::create_directories(root.file("dir"));
    fs::create_directories(root.file("cwd"));
    // The declared file name matches the other x.plk in the current directory. The description is
    // read before the module is read from its start, so taking over the declared name would send
    // the second reading to that file and make `where` say "cwd".
    root.write("dir/x.plk",
               "(game-module \"x\" (filename \"x.plk\"))\n(define where \"dir\")\n");
    root.write("cwd/x.plk", "(define where \"cwd\")\n");
    in_child([&root] {
        init_engine("");
        a_module *module = create_game_module(nullptr);
        std::string path = root.file("dir/x.plk");
        module->filename = copy_game_text(path.c_str());
        load_game_module(module, 1);
        EXPECT_STREQ(module->name, "x");
        EXPECT_EQ(std::string(module->filename), path);
        EXPECT_EQ(where_read(), "dir");
        EXPECT_EQ(joined_reports(), "");
    }, root.file("cwd"));
}

// Module names from module text are searched only when they are plain.
TEST(ModuleLoading, NamesFromModulesMustBePlain)
{
    pelko_test::TempDir root;
    fs::create_directories(root.file("lib/sub"));
    fs::create_directories(root.file("cwd"));
    // This file lies one level above both lib and cwd, so "../evil" would reach it from either if
    // such a name were searched for. The number of types would then be 2.
    root.write("evil.g", "(unit-type from-evil)\n");
    root.write("lib/sub/inner.g", "(unit-type from-inner)\n");
    root.write("lib/main.g",
               "(game-module (base-module \"../evil\"))\n"
               "(include \"sub/inner\")\n"
               "(include \"/etc/passwd\")\n"
               "(unit-type from-main)\n");
    root.write("lib/other.g", "(game-module (default-base-module \"../evil\"))\n(unit-type x)\n");
    in_child([&root] {
        init_engine(root.file("lib"));
        load_game_module(get_game_module("main"), 1);
        ASSERT_EQ(numutypes, 1);
        EXPECT_STREQ(u_type_name(0), "from-main");
        // A base module or an include with such a name is passed over without a word, and the rest
        // of the module is read.
        EXPECT_EQ(joined_reports(), "");
    }, root.file("cwd"));
    in_child([&root] {
        init_engine(root.file("lib"));
        load_game_module(get_game_module("other"), 1);
        ASSERT_EQ(numutypes, 1);
        EXPECT_STREQ(u_type_name(0), "x");
        // A default base module with such a name is reported as not found, where a base module or
        // include is passed over in silence. The module's own type is defined all the same.
        EXPECT_EQ(report_texts(), Texts{"Can't find module \"../evil\" anywhere"});
    }, root.file("cwd"));
}

TEST(ModuleLoading, DerivedFixtureReadsBaseFirstAndReappliesIncludeSettings)
{
    in_child([] {
        init_engine();
        a_module *derived = get_game_module("derived");
        load_game_module(derived, 1);
        EXPECT_EQ(joined_reports(), "");
        a_module *base = find_game_module("base");
        ASSERT_NE(base, nullptr);
        EXPECT_TRUE(base->loaded);
        EXPECT_TRUE(derived->loaded);
        EXPECT_STREQ(base->title, "Base Rules");
        EXPECT_STREQ(derived->title, "Derived Game");
        EXPECT_EQ(derived->includes, base);
        // The link is held by the included module, so an empty one here means that the base is the
        // only include of the derived module.
        EXPECT_EQ(base->next_include, nullptr);
        // Base definitions come first; the include read nothing again.
        ASSERT_EQ(numutypes, 2);
        EXPECT_STREQ(u_type_name(0), "soldier");
        EXPECT_STREQ(u_type_name(1), "tank");
        EXPECT_EQ(nummtypes, 1);
        EXPECT_EQ(numttypes, 1);
        EXPECT_EQ(uu_hit(0, 1), 40);
        EXPECT_EQ(uu_hit(1, 0), 60);
        // The include applied its setting and the other variant's default,
        // without checking the design in between.
        EXPECT_EQ(g_last_turn(), 400);
        EXPECT_EQ(g_see_all(), 1);
        a_variant *extra = find_variant(base, "extra");
        ASSERT_NE(extra, nullptr);
        EXPECT_TRUE(extra->used);
        EXPECT_EQ(extra->intvalue, 2);
        // Checking the design closes every kind of type, so material and advance types that are
        // still open show that no check has run.
        EXPECT_TRUE(modtest::kinds_open());
        EXPECT_TRUE(canaddmtype);
        // Including it again applies the settings again.
        read_text("again", "(include \"base\" (extra 1))\n");
        EXPECT_EQ(g_last_turn(), 300);
        EXPECT_EQ(numutypes, 2);
        EXPECT_TRUE(modtest::kinds_open());
    });
}

TEST(ModuleLoading, DefaultGame)
{
    // No main module: the standard game becomes it.
    in_child([] {
        init_engine();
        load_default_game();
        ASSERT_NE(mainmodule, nullptr);
        EXPECT_STREQ(mainmodule->name, "standard");
        EXPECT_TRUE(mainmodule->loaded);
        EXPECT_STREQ(mainmodule->title, "Standard Game");
        EXPECT_EQ(count_variants(mainmodule), 4);
        EXPECT_EQ(numutypes, 3);
        EXPECT_STREQ(u_type_name(0), "Infantry");
        EXPECT_EQ(uu_damage(1, 2), 16384 + 1 * 2048 + 3 * 128 + 1);
        EXPECT_EQ(um_storage_x(2, 0), 50);
        EXPECT_EQ(g_last_turn(), 100);
        EXPECT_EQ(joined_reports(), "");
    });
    // A main module's default base module is the default game.
    in_child([] {
        init_engine();
        mainmodule = get_game_module("wanted");
        // Set by hand, as if the main module's description had named it. The main module itself is
        // not loaded here; load_default_game only needs its default base module.
        mainmodule->default_base_module = copy_game_text("base");
        load_default_game();
        EXPECT_STREQ(mainmodule->name, "wanted");
        EXPECT_TRUE(find_game_module("base")->loaded);
        // The standard game is not even looked up: a lookup through get_game_module would have
        // left a module of that name in the registry.
        EXPECT_EQ(find_game_module("standard"), nullptr);
        EXPECT_EQ(numutypes, 1);
    });
}

TEST(ModuleLoading, DefaultBaseModuleOnlyWithoutUnitTypes)
{
    pelko_test::TempDir root;
    root.write("child.g", "(game-module (default-base-module \"parent\"))\n(unit-type c)\n");
    root.write("parent.g", "(unit-type p)\n");
    in_child([&root] {
        init_engine(root.path());
        load_game_module(get_game_module("child"), 1);
        ASSERT_EQ(numutypes, 2);
        EXPECT_STREQ(u_type_name(0), "p");
        EXPECT_STREQ(u_type_name(1), "c");
    }, root.path());
    in_child([&root] {
        init_engine(root.path());
        // With one unit type defined beforehand, the default base module of child is not needed.
        // The registry holds no "parent" afterwards, so it was not merely left unread but not
        // asked for.
        read_text("first", "(unit-type early)\n");
        load_game_module(get_game_module("child"), 1);
        ASSERT_EQ(numutypes, 2);
        EXPECT_STREQ(u_type_name(1), "c");
        EXPECT_EQ(find_game_module("parent"), nullptr);
    }, root.path());
}

// Default base modules that name each other, or a module itself, end
// instead of loading each other for ever.
TEST(ModuleLoading, DefaultBaseModuleCycles)
{
    pelko_test::TempDir root;
    root.write("selfish.g", "(game-module (default-base-module \"selfish\"))\n(unit-type s)\n");
    // Reading yin asks for yang first, as no unit type exists yet. For the same reason yang asks
    // for yin, which is still open: that gives the one warning, yang goes on with its own type,
    // and yin follows with its type.
    root.write("yin.g", "(game-module (default-base-module \"yang\"))\n(unit-type from-yin)\n");
    root.write("yang.g", "(game-module (default-base-module \"yin\"))\n(unit-type from-yang)\n");
    struct Case {
        const char *module;
        Texts types;
        Texts warnings;
    };
    const Case cases[] = {
        {"selfish", {"s"}, {"Module \"selfish\" is already open, ignoring attempt to reopen"}},
        {"yin", {"from-yang", "from-yin"},
         {"Module \"yin\" is already open, ignoring attempt to reopen"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.module);
        in_child([&c, &root] {
            // Modules that load each other without end would be stopped here after 20 seconds.
            alarm(20);
            init_engine(root.path());
            load_game_module(get_game_module(c.module), 1);
            Texts types;
            for (int u = 0; u < numutypes; ++u)
                types.push_back(u_type_name(u));
            EXPECT_EQ(types, c.types);
            EXPECT_EQ(report_texts(), c.warnings);
            EXPECT_TRUE(get_game_module(c.module)->loaded);
        }, root.path());
    }
}

TEST(ModuleLoading, SavedGameTurnAndRandomState)
{
    pelko_test::TempDir root;
    root.write("turn5.g", "(set turn 5)\n");
    root.write("turn0.g", "(set turn 0)\n");
    root.write("seeded.g", "(set random-state 77)\n");
    root.write("zero.g", "(set random-state 0)\n");
    in_child([&root] {
        init_engine(root.path());
        // Cleared first, so that the 1 after the second load can come only from that load. A saved
        // turn of 0 leaves the flag alone, a later turn sets it.
        midturnrestore = 0;
        load_game_module(get_game_module("turn0"), 1);
        EXPECT_EQ(midturnrestore, 0);
        load_game_module(get_game_module("turn5"), 1);
        EXPECT_EQ(midturnrestore, 1);
    }, root.path());
    in_child([&root] {
        init_engine(root.path());
        init_xrandom(5);
        // One draw moves the generator on from its seed, so the state kept in `before` differs
        // from a newly seeded one unless the draw leaves it unchanged. A load that sets no random
        // state must leave it exactly there.
        xrandom(100);
        int32_t before = randstate;
        load_game_module(get_game_module("turn0"), 1);
        EXPECT_EQ(randstate, before);
        load_game_module(get_game_module("seeded"), 1);
        int32_t seeded = randstate;
        // Seeding by hand with the same number gives the state to compare with, so the test need
        // not know how a seed is turned into a state.
        init_xrandom(77);
        EXPECT_EQ(seeded, randstate);
        EXPECT_NE(seeded, before);
        // 0 is a seed too.
        xrandom(100);
        load_game_module(get_game_module("zero"), 1);
        int32_t zero = randstate;
        init_xrandom(0);
        EXPECT_EQ(zero, randstate);
        // Makes sure the check before it means something: if the seeds 0 and 77 led to the same
        // state, a load that skipped 0 could go unnoticed.
        init_xrandom(77);
        EXPECT_NE(zero, randstate);
    }, root.path());
}

// The variant module used below: one variant of each group.
const char *variant_module =
    "(game-module (variants\n"
    "  (see-all 0 (1 (set last-turn 77)))\n"
    "  (world-size (50 25 300))\n"
    "  (real-time (10 0 30))\n"
    "  (bonus 0 (1 (set last-turn 11)) (2 (set last-turn 22)) (2 (set sides-max 3)))))\n"
    // The check after the variants wants a sound design.
    "(unit-type walker)\n(terrain-type plains)\n";

TEST(ModuleVariants, ThreeGroupsOfIds)
{
    in_child([] {
        init_engine("");
        a_module *module = read_text("v", variant_module);
        ASSERT_EQ(count_variants(module), 4);
        area.width = 7;
        area.height = 8;
        set_g_rt_per_side(5);
        // The settings come in another order than the variants are declared and leave out
        // real-time, which is applied afterwards with its chosen values. The last argument asks
        // for a check of the design at the end.
        do_module_variants(module, modtest::parse("((see-all 1) (bonus 2) (world-size 80))"), 1);
        EXPECT_EQ(joined_reports(), "");
        // The first group sets its global and never looks at its clauses.
        EXPECT_EQ(g_see_all(), 1);
        a_variant *seeall = find_variant(module, "see-all");
        EXPECT_TRUE(seeall->hasintvalue);
        EXPECT_EQ(seeall->intvalue, 1);
        // Other ids run the clauses whose test equals the value, in order.
        EXPECT_EQ(g_last_turn(), 22);
        EXPECT_EQ(g_sides_max(), 3);
        EXPECT_EQ(find_variant(module, "bonus")->intvalue, 2);
        // One value for the world size: height and circumference come from
        // the chosen values.
        EXPECT_EQ(area.width, 80);
        EXPECT_EQ(area.height, 25);
        EXPECT_EQ(world.circumference, 300);
        a_variant *size = find_variant(module, "world-size");
        EXPECT_FALSE(size->hasintvalue);
        // Not named in the settings: applied with its chosen values; a
        // limit of 0 leaves its global alone.
        EXPECT_EQ(g_rt_for_game(), 10);
        EXPECT_EQ(g_rt_per_side(), 5);
        EXPECT_EQ(g_rt_per_turn(), 30);
        EXPECT_FALSE(find_variant(module, "real-time")->hasintvalue);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(module->variants[i].used) << i;
        EXPECT_TRUE(modtest::design_checked());
        // Nothing is left to apply: no second check.
        modtest::reopen_kinds();
        do_module_variants(module, lispnil, 1);
        // The check would have closed the kinds that were just opened again. All four variants are
        // marked as used by now, so this call applies nothing and therefore checks nothing,
        // although it asks for a check.
        EXPECT_TRUE(modtest::kinds_open());
    });
}

TEST(ModuleVariants, FirstGroupGlobals)
{
    struct Case {
        const char *id;
        int (*global)();
        // Chosen to differ from what the global holds at the start, so that applying the variant
        // shows; the test checks this before it begins. That is why economy and supply are set to
        // 0 and the others to 1.
        int value;
    };
    const Case cases[] = {
        {"world-seen", g_terrain_seen, 1}, {"see-all", g_see_all, 1},
        {"sequential", g_use_side_priority, 1}, {"people", g_people, 1},
        {"economy", g_economy, 0}, {"supply", g_supply, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        in_child([&c] {
            init_engine("");
            EXPECT_NE(c.global(), c.value);
            std::string text = std::string("(game-module (variants (") + c.id + " 0)))";
            a_module *module = read_text("g", text);
            std::string setting = std::string("((") + c.id + " " + std::to_string(c.value) + "))";
            do_module_variants(module, modtest::parse(setting.c_str()), 0);
            EXPECT_EQ(c.global(), c.value);
            EXPECT_EQ(joined_reports(), "");
        });
    }
}

TEST(ModuleVariants, WorldSizeEdgesAndChosenValues)
{
    in_child([] {
        init_engine("");
        a_module *module = read_text("v", variant_module);
        mainmodule = module;
        area.width = 7;
        area.height = 8;
        // A width of 0 leaves the shape alone but still sets the
        // circumference.
        do_module_variants(module, modtest::parse("((world-size 0 10 500))"), 0);
        EXPECT_EQ(area.width, 7);
        EXPECT_EQ(area.height, 8);
        EXPECT_EQ(world.circumference, 500);
        // Values chosen before applying (as from the command line or a
        // packet) take effect when no setting names the variant.
        a_module *other = read_text("v2", variant_module);
        mainmodule = other;
        // The index counts the variants of the main module from 0, in the order they are declared:
        // 1 is world-size and 3 is bonus. Hence `other` must be the main module before these
        // calls.
        set_variant_value(1, 90, 45, 720);
        set_variant_value(3, 1, 0, 0);
        // No settings are given, so every variant is applied with the values chosen for it. For
        // bonus that is 1, whose clause sets the last turn to 11.
        do_module_variants(other, lispnil, 0);
        EXPECT_EQ(area.width, 90);
        EXPECT_EQ(area.height, 45);
        EXPECT_EQ(world.circumference, 720);
        EXPECT_EQ(g_last_turn(), 11);
        EXPECT_EQ(joined_reports(), "");
        EXPECT_TRUE(modtest::kinds_open());
    });
}

TEST(ModuleVariants, MystifyingSettingsAndModulesWithoutVariants)
{
    in_child([] {
        init_engine("");
        a_module *module = read_text("v", variant_module);
        headless::clear();
        curmodule = module;
        // Warnings take their place from the current module and its line counters. Nothing is
        // being read at this moment, so both are set by hand to make the "v:3" expected below.
        module->start_line = module->end_line = 3;
        // The first setting names an unknown variant and the second is a number instead of a list.
        // Each gives one warning, and the third is applied regardless.
        do_module_variants(module, modtest::parse("((no-such 1) 5 (see-all 1))"), 0);
        EXPECT_EQ(report_texts(), (Texts{
            "v:3: Mystifying variant",
            "v:3: Mystifying variant",
        }));
        EXPECT_EQ(g_see_all(), 1);
        a_module *plain = read_text("plain", "(set last-turn 9)\n");
        headless::clear();
        // A module without variants ignores all settings, so even an unknown name gives no warning
        // here, and no check of the design follows although one is asked for.
        do_module_variants(plain, modtest::parse("((no-such 1))"), 1);
        EXPECT_EQ(joined_reports(), "");
        EXPECT_TRUE(modtest::kinds_open());
    });
}

// With general debugging on, each variant's values are traced; a long
// setting is cut to fit the scratch text.
TEST(ModuleVariants, DebugTraceOfValues)
{
    pelko_test::TempDir dir;
    in_child([&dir] {
        init_engine("");
        a_module *module = read_text("v", variant_module);
        // Each call flips the flag, so the second one below turns the trace off again and the log
        // covers just this one application.
        toggle_debugging(&Debug);
        ASSERT_TRUE(Debug);
        std::string setting = "((bonus 2";
        // Adds 200 times 10 characters, about 2000 in all, far more than the 255 that may be
        // printed.
        for (int i = 0; i < 200; ++i)
            setting += " 123456789";
        setting += "))";
        do_module_variants(module, modtest::parse(setting.c_str()), 0);
        toggle_debugging(&Debug);
        EXPECT_EQ(g_last_turn(), 22);
        std::string log = read_file(dir.file("Pelko.DebugOut"));
        const std::string head = "Module module v (no title) variant bonus being set to `(2 ";
        size_t at = log.find(head);
        ASSERT_NE(at, std::string::npos) << log;
        size_t end = log.find("'\n", at);
        ASSERT_NE(end, std::string::npos);
        // The last three characters of `head`, "(2 ", belong to the printed setting already. Going
        // back by 3 starts the count at the opening bracket, so the whole setting is measured up
        // to the closing quote.
        size_t printed = end - (at + head.size() - 3);
        EXPECT_LE(printed, 255u);
        EXPECT_GT(printed, 200u);
        // Variants applied without values show their chosen values.
        EXPECT_NE(log.find("variant world-size being set to `50 25 300'"), std::string::npos)
            << log;
    }, dir.path());
}

// A variant's clause may include its own module with a setting of the same
// variant; the variant being applied is not applied again inside itself.
TEST(ModuleVariants, ClauseThatReappliesItself)
{
    pelko_test::TempDir root;
    // With v set to 1 the clause includes its own module, which is loaded already, so only the
    // setting (v 1) is carried over. As v is being applied at that moment the inner setting does
    // nothing, and the clause goes on to set the last turn to 5.
    root.write("loop.g",
               "(game-module (variants (v 0 (1 (include \"loop\" (v 1)) (set last-turn 5)))))\n");
    in_child([&root] {
        alarm(20);
        init_engine(root.path());
        a_module *module = get_game_module("loop");
        load_game_module(module, 1);
        ASSERT_TRUE(module->loaded);
        do_module_variants(module, modtest::parse("((v 1))"), 0);
        EXPECT_EQ(g_last_turn(), 5);
        EXPECT_TRUE(module->variants[0].used);
        EXPECT_EQ(joined_reports(), "");
    }, root.path());
}

// A clause may give its module other variants or none; the settings after
// it are matched against what the module has then.
TEST(ModuleVariants, ClauseReplacingTheVariants)
{
    in_child([] {
        init_engine("");
        a_module *module = read_text("v",
                                     "(game-module (variants\n"
                                     "  (wipe 0 (1 (game-module (variants))))\n"
                                     "  (bonus 0 (1 (set last-turn 11)))))\n");
        curmodule = module;
        module->start_line = module->end_line = 9;
        do_module_variants(module, modtest::parse("((wipe 1) (bonus 1))"), 0);
        EXPECT_EQ(module->variants, nullptr);
        EXPECT_NE(g_last_turn(), 11);
        EXPECT_EQ(report_texts(), Texts{"v:9: Mystifying variant"});
        a_module *other = read_text("w",
                                    "(game-module (variants\n"
                                    "  (swap 0 (1 (game-module (variants (bonus 0 (2 (set last-turn 22)))))))\n"
                                    "  (bonus 0 (1 (set last-turn 11)))))\n");
        // Applying swap puts a new list with another bonus in place before the second setting is
        // looked up. The new bonus has a clause for 2, which sets 22; the old one knew only the
        // value 1, so nothing would have run.
        do_module_variants(other, modtest::parse("((swap 1) (bonus 2))"), 0);
        EXPECT_EQ(g_last_turn(), 22);
        ASSERT_EQ(count_variants(other), 1);
        EXPECT_TRUE(other->variants[0].used);
    });
}

// Every variant whose id the setting names is applied, in order.
// Warnings about an include's settings name the including form, also when
// the include has just read the module and applied a clause of it.
TEST(ModuleVariants, IncludeSettingWarningsNameTheIncluder)
{
    pelko_test::TempDir root;
    root.write("fresh.g", "(game-module (variants (v 0 (1 (set last-turn 5)))))\n(unit-type x)\n");
    in_child([&root] {
        init_engine(root.path());
        read_text("main", "(unit-type y)\n\n(include \"fresh\" (v 1) (bogus 1))\n(set bogus 2)\n");
        EXPECT_EQ(g_last_turn(), 5);
        EXPECT_EQ(report_texts(), (Texts{"main:3: Mystifying variant",
                                         "main:4: Can't set unknown global named `bogus'"}));
    }, root.path());
}

TEST(ModuleVariants, SettingAppliesEveryVariantOfItsId)
{
    in_child([] {
        init_engine("");
        a_module *module = read_text("twice",
                                     "(game-module (variants\n"
                                     "  (bonus 0 (1 (set last-turn 11)))\n"
                                     "  (other 0 (1 (set last-turn 33)))\n"
                                     "  (bonus 0 (1 (set sides-max 3)) (0 (set last-turn 44)))))\n");
        // First (bonus 1) sets the last turn to 11 through one variant and the number of sides to
        // 3 through the other. Then (other 0) runs no clause, as its only test is 1. Last, (bonus
        // 0) runs the clause that sets 44.
        do_module_variants(module, modtest::parse("((bonus 1) (other 0) (bonus 0))"), 0);
        EXPECT_EQ(joined_reports(), "");
        // The second setting of bonus applies both again: 0 runs no clause
        // of the first and the last clause of the second.
        EXPECT_EQ(g_sides_max(), 3);
        EXPECT_EQ(g_last_turn(), 44);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(module->variants[i].used) << i;
        EXPECT_EQ(module->variants[0].intvalue, 0);
        EXPECT_EQ(module->variants[2].intvalue, 0);
    });
}

// Variants whose clauses include their module with a setting of the next
// one nest only so deep: a long chain ends with one warning instead of
// running out of stack, and every variant is applied once.
constexpr int chain_length = 20000;

TEST(ModuleVariants, DeepNestingStops)
{
    pelko_test::TempDir root;
    const int count = chain_length;
    std::string text = "(game-module (variants\n";
    // Each clause leaves a mark of its own and then includes the module with the next variant set.
    // Without a limit, applying v0 alone would nest through all 20000 variants.
    for (int i = 0; i < count; ++i)
        text += "(v" + std::to_string(i) + " 0 (0 (define applied-" + std::to_string(i)
                + " 1) (include \"chain\" (v" + std::to_string(i + 1) + " 0))))\n";
    text += "))\n";
    root.write("chain.g", text);
    in_child([&root] {
        alarm(60);
        init_engine(root.path());
        a_module *module = get_game_module("chain");
        load_game_module(module, 1);
        ASSERT_TRUE(module->loaded);
        const int count = chain_length;
        ASSERT_EQ(count_variants(module), count);
        headless::clear();
        do_module_variants(module, lispnil, 0);
        int applied = 0;
        // The mark is tested along with the flag: a variant that was only marked as used, without
        // its clause being run, would not count.
        for (int i = 0; i < count; ++i)
            applied += module->variants[i].used
                       && value_of(("applied-" + std::to_string(i)).c_str()) != nullptr;
        EXPECT_EQ(applied, count);
        EXPECT_EQ(report_texts(), (Texts{"chain:1-20003: Variants nested more than 100 deep, ignoring"}));
        // The depth counts from the top again on the next call.
        a_module *again = read_text("again", "(game-module (variants (w 0 (0 (set last-turn 7)))))");
        do_module_variants(again, lispnil, 0);
        EXPECT_EQ(g_last_turn(), 7);
    }, root.path());
}

// The fixture "fanout" has 24 variants; each clause but the last includes
// the module twice with the next variant set, so setting variant k applies
// 2^(25-k) - 1 variants without nesting more than 24 deep.
namespace {

// A variant counts once for itself and twice for all that the next level applies: level 24 gives
// 1, level 23 gives 1 + 2 * 1 = 3 and level 22 gives 1 + 2 * 3 = 7. That is 2^(25-level) - 1, up
// to 16777215 for level 1.
int64_t fanout_applications(int level) { return (int64_t{1} << (25 - level)) - 1; }

// Variant applications are counted by their lines in the debug trace.
int64_t traced_applications(const std::string &dir)
{
    // The log lies in the directory the body runs in and grows over the whole test. Callers
    // therefore take the count before and after a step and use the difference.
    const std::string log = read_file(dir + "/Pelko.DebugOut");
    const std::string mark = "being set to";
    int64_t count = 0;
    for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
        ++count;
    return count;
}

}  // namespace

TEST(ModuleVariants, FanOutStopsAtTheBudget)
{
    pelko_test::TempDir dir;
    in_child([&dir] {
        init_engine();
        const std::string warning = "More than " + std::to_string(max_variant_applications)
                                    + " variant applications in one load, ignoring the rest";
        // The load applies up to the budget, warns once and reads on; the
        // counts below show the work is bounded (2^24 applications without
        // the budget).
        load_game_module(get_game_module("fanout-main"), 1);
        // The warning names the module whose clause was being applied.
        ASSERT_EQ(report_texts().size(), 1u) << joined_reports();
        // rfind with the start position 0 looks only at the beginning of the text, so this asks
        // whether the report starts with "fanout:".
        EXPECT_EQ(report_texts()[0].rfind("fanout:", 0), 0u) << report_texts()[0];
        EXPECT_TRUE(report_texts()[0].ends_with(": " + warning)) << report_texts()[0];
        EXPECT_EQ(g_sides_max(), 5);
        EXPECT_EQ(g_last_turn(), 77);
        ASSERT_EQ(numutypes, 1);
        a_module *fanout = find_game_module("fanout");
        ASSERT_NE(fanout, nullptr);
        ASSERT_EQ(count_variants(fanout), 24);
        // Each later setting starts a budget of its own, and the debug trace
        // shows each application: the deepest level past the budget is cut
        // there with a warning, the next one fits whole.
        int over = 1;
        // Ends at the last level that is still over the budget, so that level over + 1 fits. With
        // a budget of 1,000,000, for example, level 5 applies 1048575 and level 6 applies 524287,
        // which gives over = 5.
        while (over < 24 && fanout_applications(over + 1) > max_variant_applications)
            ++over;
        ASSERT_LT(over, 24) << "the budget is beyond what the fixture can reach";
        // Two includes read as one module share its budget.
        const std::string twice = "(include \"fanout\" (level" + std::to_string(over + 1)
                                  + " 1))\n(include \"fanout\" (level" + std::to_string(over + 1)
                                  + " 1))\n";
        struct Case {
            int level;
            const char *text;  // read as a module instead of setting the level
            int64_t applied;
            bool warned;
        } cases[] = {
            {over, nullptr, max_variant_applications, true},
            {over + 1, nullptr, fanout_applications(over + 1), false},
            {24, nullptr, 1, false},
            {over + 1, twice.c_str(),
             std::min<int64_t>(2 * fanout_applications(over + 1), max_variant_applications),
             2 * fanout_applications(over + 1) > max_variant_applications},
        };
        int reads = 0;
        for (const Case &c : cases) {
            SCOPED_TRACE("level" + std::to_string(c.level) + (c.text ? " twice" : ""));
            headless::clear();
            const int64_t before = traced_applications(dir.path());
            toggle_debugging(&Debug);
            if (c.text != nullptr) {
                // Each text needs a module name of its own. The forms are read as one load, so the
                // two includes in them draw on a single budget.
                read_text(("twice" + std::to_string(++reads)).c_str(), c.text);
            } else {
                const std::string setting = "((level" + std::to_string(c.level) + " 1))";
                do_module_variants(fanout, modtest::parse(setting.c_str()), 0);
            }
            toggle_debugging(&Debug);
            // One trace line is written for each variant applied, so the difference is the number
            // of applications in this case alone. For a case over the budget it must be the budget
            // exactly, neither one more nor one less.
            EXPECT_EQ(traced_applications(dir.path()) - before, c.applied);
            EXPECT_EQ(joined_reports().find(warning) != std::string::npos, c.warned)
                << joined_reports();
            EXPECT_EQ(report_texts().size(), c.warned ? 1u : 0u) << joined_reports();
        }
    }, dir.path());
}

TEST(ModuleVariants, SetVariantValueChecksItsIndex)
{
    in_child([] {
        init_engine("");
        // There is no main module yet, and after the next line there is one without variants. Both
        // leave no valid index, so even 0 is reported as out of range instead of being followed
        // through a null pointer.
        set_variant_value(0, 1, 2, 3);
        mainmodule = read_text("plain", "(set last-turn 9)\n");
        set_variant_value(0, 1, 2, 3);
        a_module *module = read_text("v", variant_module);
        mainmodule = module;
        // The module has four variants, numbered 0 to 3, so 4 is the first index past the end;
        // there the array holds its end mark.
        for (int bad : {-1, 4, 1000000})
            set_variant_value(bad, 1, 2, 3);
        EXPECT_EQ(report_texts(), (Texts{
            "Variant index 0 out of range, ignoring",
            "Variant index 0 out of range, ignoring",
            "Variant index -1 out of range, ignoring",
            "Variant index 4 out of range, ignoring",
            "Variant index 1000000 out of range, ignoring",
        }));
        set_variant_value(3, 4, 5, 6);
        EXPECT_EQ(module->variants[3].newvalues[0], 4);
        EXPECT_EQ(module->variants[3].newvalues[1], 5);
        EXPECT_EQ(module->variants[3].newvalues[2], 6);
        // The neighbouring variant, real-time, still has the 10 it was declared with, so the three
        // values went into variant 3 alone.
        EXPECT_EQ(module->variants[2].newvalues[0], 10);
    });
}

// The text of a file name its maker hands over, given back.
std::string taken(char *owned)
{
    std::string text = owned;
    free(owned);
    return text;
}

TEST(FileNames, MakersAndTheirEnvironment)
{
    pelko_test::TempDir root;
    std::string home = root.file("home");
    in_child([&home] {
        setenv("PELKO_HOME", home.c_str(), 1);
        // Whoever runs the tests may have these variables set, which would replace the names
        // expected below. in_child gives the old environment back afterwards.
        unsetenv("PELKOSAVEFILE");
        unsetenv("PELKOSTATSFILE");
        unsetenv("PELKOPREFERENCES");
        init_engine("");
        mainmodule = get_game_module("standard");
        set_g_turn(3);
        EXPECT_EQ(taken(saved_game_filename()), home + "/standard-3.plk");
        EXPECT_EQ(taken(checkpoint_filename(12)), home + "/check12.plk");
        EXPECT_EQ(taken(statistics_filename()), home + "/PelkoStats.txt");
        EXPECT_EQ(taken(preferences_filename()), home + "/PelkoPrefs.txt");

        setenv("PELKOSAVEFILE", "/x/y.plk", 1);
        setenv("PELKOSTATSFILE", "/x/stats", 1);
        setenv("PELKOPREFERENCES", "/x/prefs", 1);
        EXPECT_EQ(taken(saved_game_filename()), "/x/y.plk");
        EXPECT_EQ(taken(statistics_filename()), "/x/stats");
        EXPECT_EQ(taken(preferences_filename()), "/x/prefs");
        // A checkpoint takes its name from its number and the home directory; the variable for the
        // save file has no say in it.
        EXPECT_EQ(taken(checkpoint_filename(12)), home + "/check12.plk");
        // A variable that is set but empty counts as not set, so the name is composed from the
        // module and the turn again.
        setenv("PELKOSAVEFILE", "", 1);
        EXPECT_EQ(taken(saved_game_filename()), home + "/standard-3.plk");

        // The module's name cannot lead the save out of the home directory.
        mainmodule = get_game_module("../up/a\\b");
        // A dot at the very start and every slash or backslash become underscores, while other
        // dots stay. So "../up/a\b" turns into "_._up_a_b", which names a file in the home
        // directory and no longer a path.
        EXPECT_EQ(taken(saved_game_filename()), home + "/_._up_a_b-3.plk");
        mainmodule = get_game_module(".hidden");
        EXPECT_EQ(taken(saved_game_filename()), home + "/_hidden-3.plk");
        // The composed name is cut at 255 characters.
        std::string longname(300, 'n');
        mainmodule = get_game_module(longname.c_str());
        // The cut applies to the whole composed name, so with 300 letters the turn and the ending
        // .plk are lost, and 255 letters remain.
        EXPECT_EQ(taken(saved_game_filename()), home + "/" + std::string(255, 'n'));
        std::string shorter(249, 'n');
        mainmodule = get_game_module(shorter.c_str());
        // The longest name that is kept whole: 249 letters and the 6 characters of "-3.plk" make
        // exactly 255.
        EXPECT_EQ(taken(saved_game_filename()), home + "/" + shorter + "-3.plk");
    });
}

TEST(TypeLists, LazyBinding)
{
    in_child([] {
        init_engine("");
        a_obj *ustar = intern_symbol("u*");
        EXPECT_EQ(ustar->v.sym.value, lispunbound);
        // The symbol starts out unbound and gets its list when asked for. Without any types the
        // list is empty, but the symbol is bound to it, so the answer is 1 just as for a filled
        // list.
        EXPECT_EQ(lazy_bind(ustar), 1);
        EXPECT_EQ(ustar->v.sym.value, lispnil);
        a_obj *foo = intern_symbol("foo");
        EXPECT_EQ(lazy_bind(foo), 0);
        EXPECT_FALSE(boundp(foo));
        // A number is no symbol, so there is nothing to bind and the answer is 0, as for a symbol
        // that names no type list.
        EXPECT_EQ(lazy_bind(new_number(3)), 0);
        read_text("t", "(unit-type a)\n(unit-type b)\n(material-type m)\n(advance-type x)\n");
        struct Case {
            const char *name;
            int count;
            int (*kind)(a_obj *);
        };
        const Case cases[] = {
            {"u*", 2, utypep}, {"m*", 1, mtypep}, {"t*", 0, ttypep}, {"a*", 1, atypep}};
        for (const Case &c : cases) {
            a_obj *sym = intern_symbol(c.name);
            // Takes away any list the symbol may hold by now, so that lazy_bind has to build it
            // from the types defined so far.
            makunbound(sym);
            EXPECT_EQ(lazy_bind(sym), 1) << c.name;
            a_obj *list = sym->v.sym.value;
            ASSERT_EQ(length(list), c.count) << c.name;
            for (int i = 0; i < c.count; ++i) {
                EXPECT_TRUE(c.kind(elt(list, i))) << c.name;
                // The list runs in the order of definition, so the place of an element is also its
                // type number.
                EXPECT_EQ(elt(list, i)->v.typeindex, i) << c.name;
            }
        }
        EXPECT_EQ(joined_reports(), "");
    });
}

TEST(ModuleRecords, CopyDesigAndReshape)
{
    in_child([] {
        init_engine("");
        a_module *src = create_game_module("src");
        src->title = copy_game_text("Source");
        src->version = copy_game_text("2");
        src->contents = copy_string("(x)");
        // The text, the open flag and the loaded flag belong to the state of reading src, not to
        // its description. They are set here so that the checks below can tell that the copy did
        // not take them over.
        src->open = 1;
        src->loaded = 1;
        src->def_all = 1;
        src->start_line = 7;
        a_module *inc = add_game_module("inc", src);
        a_module *dst = create_game_module("dst");
        copy_module(dst, src);
        EXPECT_STREQ(dst->name, "dst");
        EXPECT_STREQ(dst->title, "Source");
        EXPECT_EQ(dst->def_all, 1);
        EXPECT_EQ(dst->start_line, 7);
        EXPECT_STREQ(dst->original_module, "src");
        EXPECT_STREQ(dst->original_version, "2");
        EXPECT_EQ(dst->contents, nullptr);
        EXPECT_FALSE(dst->open);
        EXPECT_FALSE(dst->loaded);
        // The copy keeps its own place in the registry: inc was made just before dst, so dst still
        // leads to it. Taking the link of src over would drop modules from the list.
        EXPECT_EQ(dst->next, inc);
        EXPECT_EQ(dst->includes, nullptr);
        EXPECT_EQ(src->includes, inc);
        // A copy of a saved game keeps what that game came from.
        a_module *again = create_game_module("again");
        copy_module(again, dst);
        EXPECT_STREQ(again->original_module, "src");
        // Copying from null puts the fields back to those of a new module, but the name and the
        // link in the registry stay.
        copy_module(again, nullptr);
        EXPECT_STREQ(again->name, "again");
        EXPECT_EQ(again->title, nullptr);
        EXPECT_EQ(again->notes, lispnil);
        EXPECT_EQ(again->start_line, 1);
        EXPECT_EQ(again->next, dst);

        EXPECT_STREQ(module_desig(src), "module src (Source)");
        EXPECT_STREQ(module_desig(inc), "module inc (no title)");
        inc->title = copy_game_text(std::string(400, 't').c_str());
        // The description of a module is cut to fit, here to 254 characters, however long the
        // title is.
        EXPECT_EQ(strlen(module_desig(inc)), 254u);

        area.width = 40;
        area.height = 20;
        world.circumference = 200;
        a_module *m = create_game_module("shape");
        // Makes the output shape equal to the present world: 40 by 20 with no offset and a
        // circumference of 200. From there a change to any one field is the only difference.
        auto same = [m] {
            m->subarea_width = m->scaled_width = m->final_width = 40;
            m->subarea_height = m->scaled_height = m->final_height = 20;
            m->subarea_x = m->subarea_y = m->out_x = m->out_y = 0;
            m->final_circumference = 200;
        };
        same();
        EXPECT_EQ(reshape_the_output(m), 0);
        m->maybe_reshape = 1;
        EXPECT_EQ(reshape_the_output(m), 0);
        // Every field that can ask for a new shape, changed one at a time. An increase of 1 in a
        // single field must be enough, and with maybe_reshape at 0 the same difference must be
        // ignored.
        int *fields[] = {&m->subarea_width, &m->subarea_height, &m->subarea_x, &m->subarea_y,
                         &m->scaled_width, &m->scaled_height, &m->out_x, &m->out_y,
                         &m->final_width, &m->final_height, &m->final_circumference};
        int which = 0;
        for (int *field : fields) {
            same();
            *field += 1;
            EXPECT_EQ(reshape_the_output(m), 1) << "field " << which++;
            m->maybe_reshape = 0;
            EXPECT_EQ(reshape_the_output(m), 0);
            m->maybe_reshape = 1;
        }
        EXPECT_EQ(load_side_config(nullptr), 0);
    });
}

// The fixture of problems gives its warnings log line by line; with -w the
// read warnings still reach the log but are not shown.
TEST(WarningsFixture, LogComparedLineByLine)
{
    for (int suppressed : {0, 1}) {
        SCOPED_TRACE(suppressed);
        pelko_test::TempDir dir;
        in_child([suppressed, &dir] {
            init_engine();
            warnings_logged = 1;
            warnings_suppressed = suppressed;
            load_game_module(get_game_module("warnings"), 1);
            Texts want = modtest::lines_of(read_file(modtest::fixture_lib() + "/warnings.log"));
            Texts got = modtest::lines_of(read_file(dir.file("Pelko.Warnings")));
            ASSERT_FALSE(want.empty());
            // Runs to the end of the longer list, so a line too few or too many is shown with its
            // number instead of only as a difference in length.
            for (size_t i = 0; i < std::max(want.size(), got.size()); ++i)
                EXPECT_EQ(i < got.size() ? got[i] : "(missing)", i < want.size() ? want[i] : "(extra)")
                    << "line " << i + 1;
            // Every warning is shown unless suppressed.
            int want_shown = 0, want_run = 0;
            for (const std::string &line : want) {
                // The start of a log line tells the kind of warning. Lines with READ and INIT both
                // reach the front end as InitWarning, so they are counted together; RUN lines
                // arrive as RunWarning.
                want_shown += line.rfind("READ: ", 0) == 0 || line.rfind("INIT: ", 0) == 0;
                want_run += line.rfind("RUN: ", 0) == 0;
            }
            int shown = 0, run = 0;
            for (const auto &r : headless::reports()) {
                shown += r.kind == headless::ReportKind::InitWarning;
                run += r.kind == headless::ReportKind::RunWarning;
            }
            EXPECT_EQ(shown, suppressed ? 0 : want_shown);
            EXPECT_EQ(run, suppressed ? 0 : want_run);
        }, dir.path());
    }
}

// Loading a module, a game description or a variant's clauses gives the
// reader's state back to the form that asked for it: its module, its line
// counters and its comment depth.  A conditional region left open at the
// end of the loaded module goes on.
TEST(ModuleLoading, ReaderStateIsGivenBackAfterEachLoad)
{
    pelko_test::TempDir root;
    // Ends inside an (if false) region that is not closed, so loading it leaves the reader
    // skipping forms. Its variant runs a definition, by which the test can tell later that a
    // clause was carried out.
    root.write("inner.g", "(game-module \"inner\" (variants (v 0 (0 (define in-clause 1)))))\n"
                          "(unit-type a)\n#| open |#\n(if false)\n");
    root.write("desc.g", "#| a comment |# (game-module \"desc\" (title \"D\"))\n");
    root.write("open-if.g", "(define before 1)\n(if false)\n");
    root.write("top.g", "(define x 1)\n");
    in_child([&root] {
        init_engine(root.path());
        struct Case {
            const char *what;
            void (*load)();
        } cases[] = {
            {"module", [] { load_game_module(get_game_module("inner"), 1); }},
            {"description", [] {
                 a_module *desc = get_game_module("desc");
                 EXPECT_EQ(load_game_description(desc), 1);
                 EXPECT_STREQ(desc->title, "D");
             }},
            {"variant clauses", [] {
                 // Finds the module that the first case loaded, so the order of the cases matters.
                 a_module *inner = find_game_module("inner");
                 ASSERT_NE(inner, nullptr);
                 ASSERT_NE(inner->variants, nullptr);
                 inner->variants[0].used = 0;
                 do_one_variant(inner, &inner->variants[0], lispnil);
             }},
        };
        a_module *outer = create_game_module("outer");
        // Stand for the line counters of the form that asked for the load. The test compares the
        // addresses, since the reader must point at these very variables again and not at others
        // with equal numbers.
        int first = 5, last = 6;
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            curmodule = outer;
            // A depth that no load here reaches by itself, so putting it back to 0 instead of to
            // the old value would be noticed.
            commentdepth = 3;
            reader_state.start_line = &first;
            reader_state.end_line = &last;
            // Set anew for each case, because the module loaded in the first one leaves its open
            // condition behind and the reader would skip the forms of the next.
            actually_read_lisp = 1;
            c.load();
            EXPECT_EQ(curmodule, outer);
            EXPECT_EQ(commentdepth, 3);
            EXPECT_EQ(reader_state.start_line, &first);
            EXPECT_EQ(reader_state.end_line, &last);
        }
        EXPECT_TRUE(boundp(intern_symbol("in-clause")));
        // The whole module was read: its open conditional goes on.
        reader_state.start_line = reader_state.end_line = nullptr;
        actually_read_lisp = 1;
        curmodule = outer;
        load_game_module(get_game_module("open-if"), 1);
        // Unlike the module, the counters and the comment depth, this is not put back: the region
        // opened by the last form of the file still holds for whatever is read next.
        EXPECT_EQ(actually_read_lisp, 0);
        EXPECT_EQ(curmodule, outer);
        // Without a module current before, the loaded one stays current.
        actually_read_lisp = 1;
        curmodule = nullptr;
        a_module *top = get_game_module("top");
        load_game_module(top, 1);
        EXPECT_TRUE(top->loaded);
        EXPECT_EQ(curmodule, top);
    });
}

}  // namespace
