// A fresh reading state for the tests of the keyword table, the reader
// diagnostics and the form interpreter.
#ifndef PELKO_TESTS_GDL_READ_FIXTURE_H
#define PELKO_TESTS_GDL_READ_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "gdl/write.h"
#include "world/side.h"
#include "world/world.h"
#include "headless/frontend.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "net/net.h"
#include "setup/init.h"

namespace read_test {

// Every test starts without types, tables, modules or reports, with the
// conditional flag set and nothing written to the warnings log.
class ReadTest : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        saved_logged_ = warnings_logged;
        saved_suppressed_ = warnings_suppressed;
        saved_libs_ = pelko_libs;
        init_lisp();
        forget_game();
        warnings_logged = 0;
        warnings_suppressed = 0;
        actually_read_lisp = 1;
        curmodule = nullptr;
        my_rid = 0;
        numremotes = 0;
        Debug = 0;
        pelko_libs = nullptr;
        side_defaults = lispnil;
        headless::clear();
        // The independents' record exists, no side has been made yet.
        saved_indepside_ = indepside;
        init_sides();
    }
    // Later tests in the same program find the switches as they were.
    void TearDown() override
    {
        actually_read_lisp = 1;
        curmodule = nullptr;
        my_rid = 0;
        numremotes = 0;
        Debug = 0;
        warnings_logged = saved_logged_;
        warnings_suppressed = saved_suppressed_;
        // A list a test made gives its entries back.
        while (pelko_libs != nullptr && pelko_libs != saved_libs_) {
            a_library_path *next = pelko_libs->next;
            free(pelko_libs->path);
            free(pelko_libs);
            pelko_libs = next;
        }
        pelko_libs = saved_libs_;
        // The sides go back while their types are known: their arrays per
        // type are sized by them.
        free_sides_and_players();
        forget_game();
        side_defaults = lispnil;
        headless::clear();
        indepside = saved_indepside_;
    }

    // No types, tables, modules, game symbols or world; globals at their
    // defaults.
    static void forget_game()
    {
        unbind_game_symbols();
        init_types();
        canaddutype = canaddmtype = canaddttype = canaddatype = 1;
        reset_tables();
        init_globals();
        clear_game_modules();
        reset_world();
        init_world();
        reset_layer_coding();
    }

    // Symbols bound by earlier tests (types, defines, type lists) lose
    // their values; the predefined constants keep theirs.
    static void unbind_game_symbols()
    {
        for (int i = 0; i < 256; ++i)
            for (a_symbol *s = symboltable[i]; s != nullptr; s = s->next)
                if (!s->constantp)
                    makunbound(s->symbol);
    }

    // A unit type with the given name, bound to the symbol of that name.
    static int add_utype(const char *name)
    {
        int u = pelko_test::new_utype(name);
        setq(intern_symbol(name), new_utype(u));
        return u;
    }
    static int add_mtype(const char *name)
    {
        int m = pelko_test::new_mtype(name);
        setq(intern_symbol(name), new_mtype(m));
        return m;
    }
    static int add_atype(const char *name)
    {
        int a = create_advance_type();
        default_advance_type(a);
        atypes[a].name = copy_game_text(name);
        setq(intern_symbol(name), new_atype(a));
        return a;
    }

    // Makes dir the only library directory.
    static void use_library(const std::string &dir)
    {
        auto *lib = static_cast<a_library_path *>(xmalloc(sizeof(a_library_path)));
        lib->path = copy_string(dir.c_str());
        pelko_libs = lib;
    }

    // Reads one form from text.
    static a_obj *form(const char *text)
    {
        return read_form_from_string(text, nullptr, nullptr, nullptr);
    }

    // Texts of every report, in order.
    static std::vector<std::string> texts()
    {
        std::vector<std::string> out;
        for (const auto &r : headless::reports())
            out.push_back(r.text);
        return out;
    }

    // Reads a module held in memory form by form through the module's
    // own line counters, as the network receiver does.
    static a_module *read_text_module(const char *name, const char *text)
    {
        a_module *module = get_game_module(name);
        free(module->contents);
        module->contents = copy_string(text);
        if (open_module(module, 1)) {
            read_forms(module);
            close_module(module);
        }
        return module;
    }

  private:
    int saved_logged_ = 0;
    int saved_suppressed_ = 0;
    a_library_path *saved_libs_ = nullptr;
    a_side *saved_indepside_ = nullptr;
};

}  // namespace read_test

#endif
