// The engine's one reset: after reset_engine, loading a game gives exactly
// the state that the same load gives in a process started for it, and the
// definition language starts anew.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "core/generic.h"
#include "core/hooks.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/timestuff.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "headless/frontend.h"
#include "net/net.h"
#include "setup/init.h"
#include "turns/run.h"
#include "tests/support/engine.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"

namespace {

// A module with every kind of type, property settings, tables, a global,
// variants, a definition and an include of a module with a variant of its
// own.
const char first_module[] =
    "(game-module \"first\"\n"
    "  (variants (see-all true)\n"
    "    (\"Long\" long \"A longer game.\" 1 (1 (set last-turn 250)))))\n"
    "(unit-type infantry (hp-max 3) (speed 50))\n"
    "(unit-type armor (hp-max 10))\n"
    "(material-type fuel)\n"
    "(terrain-type plains (char \"+\"))\n"
    "(terrain-type river (subtype 1))\n"
    "(advance-type wheel (rp 10))\n"
    "(table hit-chance (infantry armor 60) (armor infantry 40))\n"
    "(table mp-to-enter-terrain ((infantry armor) plains 1))\n"
    "(define first-only 7)\n"
    "(include \"extras\" (fast 1))\n";

// Another game, smaller in some kinds and larger in others.
const char second_module[] =
    "(game-module \"second\"\n"
    "  (variants (\"Wide\" wide \"A wider game.\" 0 (1 (set last-turn 90)))))\n"
    "(unit-type ship (hp-max 4))\n"
    "(material-type food)\n"
    "(material-type ore)\n"
    "(terrain-type sea)\n"
    "(table hit-chance (ship ship 25))\n"
    "(define second-only 3)\n"
    "(set last-turn 33)\n"
    "(include \"extras\")\n";

const char extras_module[] =
    "(game-module \"extras\"\n"
    "  (variants (\"Fast\" fast \"A shorter game.\" 0 (1 (define fast-on 1)))))\n"
    "(terrain-type hills)\n";

std::string printed(a_obj *obj)
{
    if (obj == nullptr)
        return "<null>";
    char buf[256];
    sprintlisp(buf, obj, 255);
    return buf;
}

// Every property of every type of a kind, one line per type.
void describe_types(std::string &out, const char *kind, int count, const propertydefn *rows)
{
    out += std::string(kind) + " count " + std::to_string(count) + "\n";
    for (int i = 0; i < count; ++i) {
        out += std::string(kind) + " " + std::to_string(i) + ":";
        for (const propertydefn *row = rows; row->name != nullptr; ++row) {
            out += " ";
            if (row->intgetter != nullptr)
                out += std::to_string(row->intgetter(i));
            else if (row->strgetter != nullptr)
                out += row->strgetter(i) != nullptr ? row->strgetter(i) : "<null>";
            else
                out += printed(row->objgetter(i));
        }
        out += "\n";
    }
}

// Everything a load decides: type counts and records, every table block,
// every global, every bound symbol, the kinds still open and the modules.
std::string engine_state()
{
    std::string out;
    describe_types(out, "u", numutypes, utypedefns);
    describe_types(out, "m", nummtypes, mtypedefns);
    describe_types(out, "t", numttypes, ttypedefns);
    describe_types(out, "a", numatypes, atypedefns);
    out += "open " + std::to_string(canaddutype) + std::to_string(canaddmtype)
           + std::to_string(canaddttype) + std::to_string(canaddatype) + "\n";
    for (const tabledefn *row = tabledefns; row->name != nullptr; ++row) {
        if (*row->table == nullptr)
            continue;
        out += std::string("table ") + row->name + ":";
        int rows = numtypes_from_index_type(row->index1);
        int cols = numtypes_from_index_type(row->index2);
        for (int k = 0; k < rows * cols; ++k)
            out += " " + std::to_string((*row->table)[k]);
        out += "\n";
    }
    for (const vardefn *row = vardefns; row->name != nullptr; ++row) {
        out += std::string("global ") + row->name + " ";
        if (row->intgetter != nullptr)
            out += std::to_string(row->intgetter());
        else if (row->strgetter != nullptr)
            out += row->strgetter() != nullptr ? row->strgetter() : "<null>";
        else
            out += printed(row->objgetter());
        out += "\n";
    }
    // Symbols by chain and position: interning order shows too.
    for (int i = 0; i < 256; ++i) {
        for (a_symbol *s = symboltable[i]; s != nullptr; s = s->next) {
            out += std::string("symbol ") + s->name + (s->constantp ? " constant" : "");
            if (boundp(s->symbol))
                out += " = " + printed(s->symbol->v.sym.value);
            out += "\n";
        }
    }
    out += "symbols " + std::to_string(numsymbols) + "\n";
    for (a_module *m = modulelist; m != nullptr; m = m->next)
        out += std::string("module ") + (m->name ? m->name : "") + " loaded "
               + std::to_string(m->loaded) + "\n";
    out += "main " + std::string(mainmodule && mainmodule->name ? mainmodule->name : "") + "\n";
    out += "random " + std::to_string(randstate) + "\n";
    for (const auto &r : headless::reports())
        out += "report " + r.text + "\n";
    return out;
}

// Starts the engine as the game does and loads the module, variants
// included.
void start_and_load(const std::string &lib, const char *name)
{
    init_lisp();
    init_types();
    init_globals();
    clear_game_modules();
    add_library_path(lib.c_str());
    a_module *module = get_game_module(name);
    mainmodule = module;
    load_game_module(module, 1);
    do_module_variants(module, lispnil, 1);
}

// The state after the load in a process that did nothing before it.
std::string fresh_process_state(const pelko_test::TempDir &dir, const char *name)
{
    std::string out_path = dir.file(std::string("fresh-") + name);
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.path().c_str()) != 0)
            _exit(3);
        start_and_load(dir.path(), name);
        FILE *fp = fopen(out_path.c_str(), "w");
        if (fp == nullptr)
            _exit(4);
        std::string state = engine_state();
        fwrite(state.data(), 1, state.size(), fp);
        fclose(fp);
        _exit(0);
    }
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return pelko_test::read_file(out_path);
}

class EngineReset : public pelko_test::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        dir.chdir_into();
        dir.write("first.g", first_module);
        dir.write("second.g", second_module);
        dir.write("extras.g", extras_module);
    }
    pelko_test::TempDir dir;
};

// The forked child loads in a process that was never used; this process
// loads the other module first and resets in between.
TEST_F(EngineReset, ALoadAfterResetEqualsTheSameLoadInAFreshProcess)
{
    for (const auto &[before, after] : {std::pair{"first", "second"}, std::pair{"second", "first"}}) {
        SCOPED_TRACE(std::string(before) + " then " + after);
        std::string fresh = fresh_process_state(dir, after);
        ASSERT_NE(fresh.find("u count"), std::string::npos);
        reset_engine();
        start_and_load(dir.path(), before);
        std::string earlier = engine_state();
        reset_engine();
        start_and_load(dir.path(), after);
        std::string again = engine_state();
        EXPECT_EQ(again, fresh);
        // The comparison sees what the earlier game leaves behind when
        // there is no reset in between.
        EXPECT_NE(earlier, fresh);
        reset_engine();
    }
}

TEST_F(EngineReset, WithoutResetTheEarlierGameShows)
{
    std::string fresh = fresh_process_state(dir, "second");
    start_and_load(dir.path(), "first");
    // Everything the game start clears, without the reset.  The first
    // game's check closed the type kinds for good, so the second module
    // defines no unit types and its check stops with an init error, here
    // thrown rather than ending the test program.
    headless::throw_init_errors(true);
    try {
        start_and_load(dir.path(), "second");
        ADD_FAILURE() << "the second check passed";
    } catch (const headless::init_error_end &end) {
        EXPECT_EQ(end.text, "no unit types have been defined");
    }
    headless::throw_init_errors(false);
    std::string state = engine_state();
    EXPECT_NE(state, fresh);
    EXPECT_NE(state.find("symbol first-only = 7"), std::string::npos);
    EXPECT_EQ(fresh.find("first-only"), std::string::npos);
}

// Each area's switches, counters, caches and records are as at process
// start after the reset.
TEST_F(EngineReset, EachAreaStartsAsInAFreshProcess)
{
    pelko_test::ProcessSettingsKept kept;
    // The fatal handlers name the error save in the home directory.
    setenv("PELKO_HOME", dir.file("home").c_str(), 1);
    struct Case {
        const char *area;
        void (*change)();
        bool (*fresh)();
    } cases[] = {
        {"reporting switches", [] { warnings_logged = 0; warnings_suppressed = 1; },
         [] { return warnings_logged == 1 && warnings_suppressed == 0; }},
        {"debug output", [] { toggle_debugging(&Debug); },
         [] { return Debug == 0 && dfp == nullptr; }},
        {"random state", [] { init_xrandom(77); }, [] { return randstate == -1 && initrandstate == -1; }},
        {"network ids", [] { my_rid = 2; master_rid = 1; numremotes = 3; },
         [] { return my_rid == 0 && master_rid == 0 && numremotes == 0; }},
        {"library list", [] { add_library_path("somewhere"); },
         [] { return pelko_libs == nullptr && last_user_pelko_lib == nullptr; }},
        {"derived design globals",
         [] { max_zoc_range = 3; max_detonate_on_approach_range = 2; any_auto_change_types = 1; },
         [] { return max_zoc_range == -1 && max_detonate_on_approach_range == -1 && any_auto_change_types == 0; }},
        {"turn flags", [] { midturnrestore = 1; need_post_event_scores = 1; },
         [] { return midturnrestore == 0 && need_post_event_scores == 0; }},
        {"reader state", [] { init_lisp(); actually_read_lisp = 0; curmodule = create_game_module("m"); },
         [] { return actually_read_lisp == 1 && curmodule == nullptr && commentdepth == 0; }},
        {"modules", [] { init_lisp(); mainmodule = create_game_module("kept"); },
         [] { return mainmodule == nullptr && modulelist == nullptr && find_game_module("kept") == nullptr; }},
        {"globals", [] { init_lisp(); init_globals(); set_g_last_turn(12); }, [] { return g_last_turn() == 0; }},
        {"clock", [] { n_seconds_elapsed(0); }, [] { return reallasttime.tv_sec == 0 && realcurtime.tv_sec == 0; }},
        {"fatal-signal handlers", [] { init_signal_handlers(); }, [] {
             struct sigaction now = {};
             sigaction(SIGTERM, nullptr, &now);
             return now.sa_handler == SIG_DFL;
         }},
        {"front end record", [] { run_warning("noted"); use_stdio = 0; },
         [] { return headless::reports().empty(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.area);
        c.change();
        EXPECT_FALSE(c.fresh());
        reset_engine();
        EXPECT_TRUE(c.fresh());
    }
}

// After the reset the warnings log starts afresh, as in a new run, and the
// home directory is read from the environment again.
TEST_F(EngineReset, LogAndHomeStartAnew)
{
    pelko_test::ProcessSettingsKept kept;
    run_warning("first run");
    run_warning("first run again");
    reset_engine();
    run_warning("second run");
    EXPECT_EQ(pelko_test::read_file(dir.file("Pelko.Warnings")), "RUN: second run\n");
    setenv("PELKO_HOME", dir.file("one").c_str(), 1);
    EXPECT_EQ(std::string(game_homedir()), dir.file("one"));
    setenv("PELKO_HOME", dir.file("two").c_str(), 1);
    EXPECT_EQ(std::string(game_homedir()), dir.file("one"));
    reset_engine();
    EXPECT_EQ(std::string(game_homedir()), dir.file("two"));
}

// A second init_lisp changes nothing; after a reset it builds anew.
TEST_F(EngineReset, InitLispBuildsAnewOnlyAfterAReset)
{
    init_lisp();
    a_obj *nil = lispnil;
    a_obj *sym = intern_symbol("kept");
    setq(sym, new_number(5));
    init_lisp();
    EXPECT_EQ(lispnil, nil);
    EXPECT_EQ(intern_symbol("kept"), sym);
    EXPECT_EQ(symbol_value(sym)->v.num, 5);
    reset_engine();
    EXPECT_EQ(lispnil, nullptr);
    init_lisp();
    // Built anew: the old nil's room may be used again, so what it holds
    // tells, not where it is.
    ASSERT_NE(lispnil, nullptr);
    EXPECT_EQ(lispnil->type, NIL);
    EXPECT_EQ(lispnil->v.cons.car, lispnil);
    EXPECT_EQ(lispnil->v.cons.cdr, lispnil);
    EXPECT_EQ(lookup_symbol("kept"), nullptr);
    // The predefined constants are there again.
    a_symbol *t = lookup_symbol("true");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(symbol_value(t->symbol)->v.num, 1);
}

// Each hook called while unset is a case panic with its number and a safe
// answer; installed again, each works.
TEST_F(EngineReset, UnsetHooksPanic)
{
    pelko_test::ProcessSettingsKept kept;
    // The save is named in the home directory before the writer is asked.
    setenv("PELKO_HOME", dir.file("home").c_str(), 1);
    reset_hooks();
    struct Case {
        const char *what;
        void (*call)();
        int number;
    } cases[] = {
        {"predefined symbols", [] { init_lisp(); }, HOOK_PREDEFINED_SYMBOLS},
        {"lazy binding", [] { eval(intern_symbol("u*")); }, HOOK_LAZY_BIND},
        {"keyword name", [] {
             a_obj *list = lispnil;
             push_key_int_binding(&list, 12, 40);
             EXPECT_EQ(list, lispnil);
         }, HOOK_KEYWORD_NAME},
        {"library paths", [] { EXPECT_EQ(open_library_file("no-such-file.g"), nullptr); },
         HOOK_LIBRARY_PATHS},
        {"synthesis default", [] { set_g_synth_methods_default(); }, HOOK_SYNTH_METHODS_DEFAULT},
        {"game-state writer", [] { save_game("game"); }, HOOK_GAME_STATE_WRITER},
        {"network role", [] { toggle_debugging(nullptr); }, HOOK_NETWORK_ROLE},
        {"debug buffers", [] { toggle_debugging(nullptr); }, HOOK_PREALLOC_DEBUG},
        {"read location", [] { read_warning("odd form"); }, HOOK_READ_LOCATION},
    };
    warnings_logged = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        headless::clear();
        c.call();
        std::string want = "Panic! Unknown engine hook " + std::to_string(c.number);
        bool found = false;
        for (const auto &r : headless::reports())
            found = found || (r.kind == headless::ReportKind::RunError && r.text == want);
        EXPECT_TRUE(found) << want;
    }
    install_engine_hooks();
    headless::clear();
    a_obj *list = lispnil;
    push_key_int_binding(&list, 12, 40);
    EXPECT_EQ(printed(list), "((action-priorities 40))");
    EXPECT_TRUE(headless::reports().empty());
}

}  // namespace

namespace {

// The engine keeps its asserts in the builds the tests run: a caller's bug
// stops the program instead of passing quietly.
TEST(EngineAsserts, ACallersBugStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(copy_module(nullptr, nullptr), "dst != nullptr");
    char buf[4];
    EXPECT_DEATH(read_location_prefix(nullptr, buf, 0), "buf != nullptr");
}

}  // namespace
