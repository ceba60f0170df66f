// Helpers for the module and type-form tests.  Each case runs on a fresh
// engine (reset_engine) in a directory of its own, within the test's own
// process.
#ifndef PELKO_TESTS_GDL_MODULE_SUPPORT_H
#define PELKO_TESTS_GDL_MODULE_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "headless/frontend.h"
#include "net/net.h"
#include "setup/init.h"
#include "tests/support/engine.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"
#include "tests/support/world_build.h"
#include "turns/run.h"
#include "world/unit.h"
#include "world/world.h"

namespace modtest {

inline std::string fixture_lib() { return std::string(PELKO_TEST_DATA_DIR) + "/lib"; }

// Runs body on a fresh engine in dir (a scratch directory when none is
// given), then goes back to the directory and the environment the test had.
// The name stays from when each body ran in a process of its own.
template <class F> void in_child(F body, const std::string &dir = "")
{
    // Logs go to a directory of the test's own.
    pelko_test::TempDir scratch;
    const std::string &where = dir.empty() ? scratch.path() : dir;
    pelko_test::ProcessSettingsKept kept;
    ASSERT_EQ(chdir(where.c_str()), 0);
    reset_engine();
    body();
    // A guard the body set against a hang ends with it.
    alarm(0);
    reset_engine();
}

// Appends a library directory after the others.
inline void append_library(const std::string &dir)
{
    auto *lib = static_cast<a_library_path *>(xmalloc(sizeof(a_library_path)));
    lib->path = copy_string(dir.c_str());
    a_library_path **tail = &pelko_libs;
    while (*tail != nullptr)
        tail = &(*tail)->next;
    *tail = lib;
}

// A fresh engine whose only library directory is libdir (none when empty).
inline void init_engine(const std::string &libdir = fixture_lib())
{
    reset_engine();
    init_data_structures();
    if (!libdir.empty())
        add_library_path(libdir.c_str());
}

// A fresh engine reading from the fixture library, the sides started and
// the named module loaded and checked.  Reports stay with the front end,
// never in a file.
inline void load_checked_module(const char *name)
{
    init_engine(fixture_lib());
    warnings_logged = 0;
    load_game_module(get_game_module(name), 1);
    check_game_validity();
}

// Loads the named module as the game's main module; the caller checks
// that it loaded.
inline a_module *load_main_module(const char *name)
{
    a_module *m = get_game_module(name);
    mainmodule = m;
    load_game_module(m, 1);
    return m;
}

// Loads the game file at path as the game's main module; the caller
// checks that it loaded.
inline a_module *load_main_file(const std::string &path)
{
    a_module *m = create_game_module(nullptr);
    m->filename = copy_game_text(path.c_str());
    mainmodule = m;
    load_game_module(m, 1);
    return m;
}

// Reads every form of text as the module named name.
inline a_module *read_text(const char *name, const std::string &text)
{
    a_module *module = get_game_module(name);
    // A module read again gives back the text it was read from before.
    free(module->contents);
    module->contents = copy_string(text.c_str());
    if (open_module(module, 1)) {
        read_forms(module);
        close_module(module);
    }
    return module;
}

// 1 when the game's design has been checked: the check closes all four
// kinds of types, which nothing else in these tests does.
inline bool design_checked()
{
    return !canaddutype && !canaddmtype && !canaddttype && !canaddatype;
}

// 1 while the design has not been checked: material and advance types,
// which no table of these tests closes, are still open.
inline bool kinds_open()
{
    return canaddmtype && canaddatype;
}

// Opens every kind again, so that a later check shows.
inline void reopen_kinds()
{
    canaddutype = canaddmtype = canaddttype = canaddatype = 1;
}

inline a_obj *parse(const char *text)
{
    return read_form_from_string(text, nullptr, nullptr, static_cast<const char **>(nullptr));
}

using pelko_test::report_texts;

inline std::string joined_reports()
{
    std::string all;
    for (const auto &r : headless::reports())
        all += r.text + "\n";
    return all;
}

// The last steps before a game set up by hand is played: the generator
// seeded, the short type names worked out (their debug lines written
// once), nothing reported on the way, and the front end's record started
// empty.
inline void begin_play(int seed)
{
    init_xrandom(seed);
    shortest_unique_name(0);
    EXPECT_EQ(joined_reports(), "");
    headless::clear();
}

inline a_obj *value_of(const char *name)
{
    a_obj *sym = intern_symbol(name);
    return boundp(sym) ? static_cast<a_obj *>(sym->v.sym.value) : nullptr;
}

using pelko_test::read_file;

using pelko_test::lines_of;

}  // namespace modtest

#endif
