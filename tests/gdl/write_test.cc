// The frame of a saved game: the file-name part of a path, the whole-game
// save with its order of sections, header, notice and safe-save flag, the
// write selection of a module, units read with creation on, module texts
// of any length, and saves that must fail without harming the old file.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/limits.h"
#include "net/net.h"
#include "setup/init.h"
#include "turns/run.h"
#include "world/history.h"
#include "world/score.h"
#include "world/side.h"
#include "world/unit.h"
#include "tests/support/tempdir.h"
#include "write_fixture.h"

namespace {

using write_test::WriteTest;

// A small game of every game-wide kind, read as the main module.
const char small_game[] =
    "(game-module \"my game\" (title \"A \\\"small\\\" game\") (blurb \"b\")\n"
    "  (variants (see-all false) (\"World Size\" world-size (60 30 360)))\n"
    "  (instructions (\"i1\")) (notes (\"n1\")) (design-notes (\"d1\")))\n"
    "(unit-type ua (hp-max 2))\n"
    "(terrain-type plains)\n"
    "(table acp-to-build (ua ua 3))\n"
    "(set advantage-max 5)\n"
    "(scorekeeper 1 (title \"s\"))\n"
    "(world 40)\n"
    "(area 10 8)\n"
    "(doctrine careful (rearm-percent 10))\n"
    "(side 1 blue)\n";

class WriteGame : public WriteTest {
  protected:
    // Reads the small game and makes it the main module, with its terrain
    // layer and its one side's display active.
    void load_small_game()
    {
        mainmodule = read_back(small_game, "my game");
        allocate_area_terrain();
        ASSERT_NE(side_n(1), nullptr);
        headless::set_active(side_n(1), true);
        headless::clear();
    }

    static std::vector<std::string> notice_texts()
    {
        std::vector<std::string> out;
        for (const auto &n : headless::notices())
            out.push_back(n.text);
        return out;
    }

    // Names of the files in a directory.
    static std::vector<std::string> files_in(const std::string &dir)
    {
        std::vector<std::string> out;
        for (const auto &entry : std::filesystem::directory_iterator(dir))
            out.push_back(entry.path().filename().string());
        return out;
    }
};

// The file-name part of a path
// ----------------------------

TEST_F(WriteGame, FindNameTakesTheLastPieceWithoutLeadingDots)
{
    struct case_t {
        std::string path, name;
    } cases[] = {
        {"save.plk", "save.plk"},
        {"/home/me/games/save.plk", "save.plk"},
        {"dir/.file", "file"},
        {"disk:games:...file", "file"},
        {"c:\\games\\war.plk", "war.plk"},
        {"mixed/a:b\\c", "c"},
        {"ends/", ""},
        {"..", ""},
        {"", ""},
        // Only the first 8191 characters are looked at.
        {std::string(8189, 'a') + "/bcd", "b"},
        {std::string(8190, 'a') + "/bcd", ""},
        {std::string(9000, 'x'), std::string(8191, 'x')},
    };
    for (const case_t &c : cases)
        EXPECT_EQ(std::string(find_name(c.path.c_str())), c.name) << c.path.substr(0, 40);
    EXPECT_STREQ(find_name(nullptr), "");
}

// The whole-game save
// -------------------

TEST_F(WriteGame, SectionsInTheirFixedOrder)
{
    load_small_game();
    pelko_test::TempDir dir;
    ASSERT_EQ(write_game_state_sections(dir.file("save1.plk").c_str()), 1);
    std::string text = dir.read("save1.plk");
    const char *markers[] = {
        "(game-module \"my game\"",
        "(unit-type ua",
        "(terrain-type plains",
        "(table acp-to-build",
        "(set advantage-max 5)",
        "(scorekeeper 1",
        "(world 40",
        "(area 10 8",
        "(area (terrain",
        "(doctrine careful",
        " ; 2 sides including the independent 0 side.",
        "(side 1 blue",
        "(independent-units",
        "(game-module (instructions (\"i1\")))",
        "(game-module (notes (\"n1\")))",
        "(game-module (design-notes (\"d1\")))",
    };
    size_t last = 0;
    for (const char *marker : markers) {
        size_t at = text.find(marker);
        ASSERT_NE(at, std::string::npos) << marker << "\n" << text;
        EXPECT_GE(at, last) << marker;
        last = at;
    }
    // The writer itself allocates nothing while saving.
    EXPECT_TRUE(warnings().empty()) << warnings()[0];
    // No temporary file stays beside the save.
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"save1.plk"});
}

TEST_F(WriteGame, HeaderOfASave)
{
    load_small_game();
    pelko_test::TempDir dir;
    std::string path = dir.file(".hidden.plk");
    ASSERT_EQ(write_game_state_sections(path.c_str()), 1);
    std::string text = dir.read(".hidden.plk");
    std::vector<std::string> lines = pelko_test::lines_of(text);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "(game-module \"my game\"");
    EXPECT_EQ(lines[1], "  (title \"A \\\"small\\\" game\")");
    EXPECT_EQ(lines[2], "  (blurb \"b\")");
    EXPECT_EQ(lines[3], "  (filename \"hidden.plk\")");
    EXPECT_EQ(lines[4], "  (original-module \"my game\")");
    EXPECT_EQ(lines[5].rfind("  (original-variants (", 0), 0u) << lines[5];
    // The save is not itself a game with variants or a version.
    for (const char *absent : {"(variants", "(version", "(base-module", "(default-base-module"})
        EXPECT_FALSE(contains(text, absent)) << absent;

    // Read back, the header gives the same module texts and variants.
    a_variant *variants = mainmodule->variants;
    std::vector<std::string> before;
    for (a_variant *v = variants; v->id != lispnil; ++v) {
        char dflt[200];
        sprintlisp(dflt, v->dflt, sizeof dflt - 1);
        before.push_back(std::string(c_string(v->id)) + " " + v->name + " " + dflt);
    }
    fresh_engine();
    a_module *module = read_back(text, "my game");
    EXPECT_STREQ(module->title, "A \"small\" game");
    EXPECT_STREQ(module->blurb, "b");
    EXPECT_STREQ(module->filename, "hidden.plk");
    EXPECT_STREQ(module->original_module, "my game");
    std::vector<std::string> after;
    for (a_variant *v = module->original_variants; v != nullptr && v->id != lispnil; ++v) {
        char dflt[200];
        sprintlisp(dflt, v->dflt, sizeof dflt - 1);
        after.push_back(std::string(c_string(v->id)) + " " + v->name + " " + dflt);
    }
    EXPECT_EQ(after, before);
}

TEST_F(WriteGame, ASaveRecordsItsEventTellsTheSidesAndIsSafe)
{
    load_small_game();
    start_history();
    pelko_test::TempDir dir;
    std::string path = dir.file("save2.plk");
    gamestatesafe = 0;
    ASSERT_EQ(write_entire_game_state(path.c_str()), 1);
    EXPECT_EQ(gamestatesafe, 1);
    EXPECT_EQ(notice_texts(), std::vector<std::string>{"Game was saved to \"" + path + "\"."});
    ASSERT_NE(history->prev, history);
    EXPECT_EQ(history->prev->type, H_GAME_SAVED);
    EXPECT_EQ(history->prev->observers, -1);

    // The sections alone record nothing.
    a_histevent *newest = history->prev;
    headless::clear();
    ASSERT_EQ(write_game_state_sections(path.c_str()), 1);
    EXPECT_EQ(history->prev, newest);
    EXPECT_EQ(notice_texts().size(), 1u);

    // Neither while memory is exhausted or a state dump is written.
    for (int *flag : {&memory_exhausted, &debugging_state_sync}) {
        headless::clear();
        *flag = 1;
        int result = write_entire_game_state(path.c_str());
        *flag = 0;
        EXPECT_EQ(result, 1);
        EXPECT_EQ(history->prev, newest);
        EXPECT_TRUE(notice_texts().empty());
    }
}

// A save made by one copy of a networked game leaves the game as the other
// copies have it: no save event, the dead unit still listed, the side's
// list in its acting order and the checksum unchanged.  Its file is the one
// a save that flushes and sorts writes, but for that save's event.
TEST_F(WriteGame, ASaveOfOneCopyOfANetworkedGameChangesNothing)
{
    mainmodule = read_back(std::string(small_game)
                               + "(ua 1 1 1 (# 7)) (ua 2 1 1 (# 3)) (ua 3 1 1 (# 5)) (ua 4 1 1 (# 4))\n",
                           "my game");
    allocate_area_terrain();
    headless::set_active(side_n(1), true);
    start_history();
    ASSERT_NE(find_unit(5), nullptr);
    kill_unit(find_unit(5), H_UNIT_KILLED);
    // The side's list, dead units marked, and the game list.
    auto lists = [] {
        std::string out;
        a_unit *head = side_n(1)->unithead;
        for (a_unit *unit = head->next; unit != nullptr && unit != head; unit = unit->next)
            out += std::to_string(unit->id) + (alive(unit) ? " " : "d ");
        out += "/";
        for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
            out += " " + std::to_string(unit->id);
        return out;
    };
    const std::string before = lists();
    ASSERT_EQ(before.substr(0, before.find('/')), "4 5d 3 7 ");
    const int32_t sum = game_checksum();
    a_histevent *newest = history->prev;
    pelko_test::TempDir dir;
    const std::string path = dir.file("copy.plk");

    // A client of the game saves on its own.
    numremotes = 2;
    my_rid = 2;
    master_rid = 1;
    ASSERT_EQ(write_entire_game_state(path.c_str()), 1);
    const std::string networked = dir.read("copy.plk");
    EXPECT_EQ(lists(), before);
    EXPECT_EQ(game_checksum(), sum);
    EXPECT_EQ(history->prev, newest);
    // Saving again writes the same.
    ASSERT_EQ(write_entire_game_state(path.c_str()), 1);
    EXPECT_EQ(dir.read("copy.plk"), networked);

    // Alone, the save flushes, sorts and records its event.
    numremotes = 0;
    my_rid = master_rid = 0;
    ASSERT_EQ(write_entire_game_state(path.c_str()), 1);
    const std::string alone = dir.read("copy.plk");
    const std::string after = lists();
    EXPECT_EQ(after.substr(0, after.find('/')), "3 4 7 ");
    EXPECT_NE(game_checksum(), sum);
    ASSERT_NE(history->prev, newest);
    EXPECT_EQ(history->prev->type, H_GAME_SAVED);
    std::vector<std::string> without_event;
    for (const std::string &line : pelko_test::lines_of(alone))
        if (line.find("game-saved") == std::string::npos)
            without_event.push_back(line);
    EXPECT_EQ(without_event.size() + 1, pelko_test::lines_of(alone).size());
    EXPECT_EQ(without_event, pelko_test::lines_of(networked));
}

TEST_F(WriteGame, TheWriteSelectionChoosesTheSections)
{
    load_small_game();
    pelko_test::TempDir dir;
    std::string path = dir.file("part.plk");
    struct case_t {
        int16_t a_module::*flag;
        const char *present;
    } cases[] = {
        {&a_module::def_types, "(unit-type ua"},
        {&a_module::def_tables, "(table acp-to-build"},
        {&a_module::def_globals, "(set advantage-max 5)"},
        {&a_module::def_scoring, "(scorekeeper 1"},
        {&a_module::def_world, "(world 40"},
        {&a_module::def_areas, "(area 10 8"},
        {&a_module::def_sides, "(side 1 blue"},
    };
    for (const case_t &c : cases) {
        a_module module{};
        module.name = const_cast<char *>("part");
        module.filename = const_cast<char *>("part.plk");
        module.instructions = module.notes = module.design_notes = lispnil;
        module.*(c.flag) = 1;
        ASSERT_EQ(write_game_module(&module, path.c_str()), 1);
        std::string text = dir.read("part.plk");
        EXPECT_EQ(text.rfind("(game-module \"part\")\n", 0), 0u) << text;
        for (const case_t &other : cases)
            EXPECT_EQ(contains(text, other.present), &other == &c) << other.present << "\n" << text;
    }
    // Nothing to write to: no file name, no remote receiver.
    a_module nameless{};
    nameless.instructions = nameless.notes = nameless.design_notes = lispnil;
    nameless.def_all = 1;
    EXPECT_EQ(write_game_module(&nameless, path.c_str()), 0);
    nameless.filename = const_cast<char *>("x.plk");
    EXPECT_EQ(write_game_module(&nameless, nullptr), 0);
    // With a receiver the text goes out in packets instead.
    nameless.filename = nullptr;
    tmprid = 3;
    EXPECT_EQ(write_game_module(&nameless, nullptr), 1);
    tmprid = 0;
}

TEST_F(WriteGame, VariantsAsWritten)
{
    a_variant variants[4] = {};
    variants[0].id = intern_symbol("see-all");
    variants[0].name = const_cast<char *>("see-all");
    variants[0].help = const_cast<char *>("help is never written");
    variants[0].dflt = lispnil;
    variants[0].cases = lispnil;
    variants[1].id = intern_symbol("odd id");
    variants[1].name = const_cast<char *>("Odd \"one\"");
    variants[1].dflt = new_number(3);
    variants[1].cases = read_form_from_string("((true (set |x y| \"a\\\\b\")) (false))", nullptr,
                                              nullptr, nullptr);
    variants[2].id = intern_symbol("plain");
    variants[2].dflt = lispnil;
    variants[2].cases = lispnil;
    variants[3].id = lispnil;
    std::string text = captured([&] { write_variants(variants); });
    EXPECT_EQ(text, " (see-all) (\"Odd \\\"one\\\"\" |odd id| 3 (true (set |x y| \"a\\\\b\")) (false))"
                    " (plain)");
}

TEST_F(WriteGame, AReshapedOutputUsesTheFinalShape)
{
    load_small_game();
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            set_terrain_at(x, y, 0);
    a_module module{};
    module.name = const_cast<char *>("big");
    module.filename = const_cast<char *>("big.plk");
    module.instructions = module.notes = module.design_notes = lispnil;
    module.def_world = module.def_areas = module.def_area_terrain = 1;
    module.maybe_reshape = 1;
    module.subarea_width = 10;
    module.subarea_height = 8;
    module.scaled_width = module.final_width = 20;
    module.scaled_height = module.final_height = 16;
    module.final_circumference = 20;
    pelko_test::TempDir dir;
    ASSERT_EQ(write_game_module(&module, dir.file("big.plk").c_str()), 1);
    std::string text = dir.read("big.plk");
    EXPECT_TRUE(contains(text, "(world 20 ")) << text;
    EXPECT_TRUE(contains(text, "(area 20 16")) << text;
    int rows = 0;
    for (const std::string &line : pelko_test::lines_of(text))
        if (line.rfind("  \"", 0) == 0) {
            ++rows;
            EXPECT_EQ(line.size(), 20u + 4) << line;
        }
    EXPECT_EQ(rows, 16);
    EXPECT_EQ(reshaping_output, 0);
    EXPECT_EQ(reshaping_module, nullptr);
}

TEST_F(WriteGame, UnitsKeptAsSpecsAreReadBackAsUnits)
{
    load_small_game();
    set_g_create_units(0);
    pelko_test::TempDir dir;
    ASSERT_EQ(write_game_state_sections(dir.file("specs.plk").c_str()), 1);
    std::string text = dir.read("specs.plk");
    size_t global = text.find("(set create-units-from-specs 0)\n");
    size_t on = text.find("(set create-units-from-specs 1)\n");
    ASSERT_NE(global, std::string::npos) << text;
    ASSERT_NE(on, std::string::npos) << text;
    size_t off = text.find("(set create-units-from-specs 0)\n", on);
    ASSERT_NE(off, std::string::npos);
    EXPECT_LT(global, on);
    // A unit form where the unit section stands is read as a unit, and
    // the game keeps its setting.
    text.insert(on + strlen("(set create-units-from-specs 1)\n"), "(ua 2 3 1)\n");
    fresh_engine();
    read_back(text, "my game");
    EXPECT_EQ(g_create_units(), 0);
    int units = 0;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        ++units;
    EXPECT_EQ(units, 1);
}

TEST_F(WriteGame, ModuleTextsOfAnyLengthComeBackWhole)
{
    load_small_game();
    std::string note(5000, 'n');
    note[10] = '"';
    note[20] = '\\';
    note[30] = ' ';
    std::string symbol(1500, 's');
    mainmodule->notes = cons(new_string(copy_game_text(note.c_str())),
                             cons(intern_symbol(symbol.c_str()), lispnil));
    pelko_test::TempDir dir;
    ASSERT_EQ(write_game_state_sections(dir.file("long.plk").c_str()), 1);
    std::string saved = dir.read("long.plk");
    fresh_engine();
    a_module *module = read_back(saved, "my game");
    ASSERT_TRUE(consp(module->notes));
    EXPECT_EQ(std::string(c_string(car(module->notes))), note);
    // Symbols are still cut where the reader cuts them.
    EXPECT_EQ(strlen(c_string(cadr(module->notes))), (size_t)max_token_length);
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_EQ(warnings()[0].rfind("exceeded max sym/str length", 0), 0u) << warnings()[0];
}

// Type objects inside the values that other writers than the globals' put
// into a save are written by their names, and read back as symbols bound
// to those types.
TEST_F(WriteGame, TypesInsideValuesAreWrittenByTheirNames)
{
    load_small_game();
    a_obj *types = cons(new_utype(0), cons(new_ttype(0), lispnil));
    struct Place {
        const char *name;
        a_obj *&(*value)();
        const char *written;
    };
    const Place places[] = {
        {"module notes", [] () -> a_obj *& { return mainmodule->notes; },
         "(game-module (notes (ua plains)))"},
        {"side instructions", [] () -> a_obj *& { return side_n(1)->instructions; },
         "(instructions (ua plains))"},
        {"scorekeeper notes", [] () -> a_obj *& { return scorekeepers->notes; },
         "(notes (ua plains))"},
    };
    for (const Place &place : places)
        place.value() = types;
    pelko_test::TempDir dir;
    ASSERT_EQ(write_game_state_sections(dir.file("typed.plk").c_str()), 1);
    std::string saved = dir.read("typed.plk");
    fresh_engine();
    mainmodule = read_back(saved, "my game");
    for (const Place &place : places) {
        SCOPED_TRACE(place.name);
        EXPECT_TRUE(contains(saved, place.written)) << saved;
        a_obj *value = place.value();
        ASSERT_EQ(length(value), 2);
        ASSERT_TRUE(symbolp(car(value)) && boundp(car(value)));
        EXPECT_EQ(symbol_value(car(value))->type, UTYPE);
        ASSERT_TRUE(symbolp(cadr(value)) && boundp(cadr(value)));
        EXPECT_EQ(symbol_value(cadr(value))->type, TTYPE);
    }
}

// Saves that fail
// ---------------

// What a failed save says, on standard error and to the sides.
std::string failure_line(const std::string &path, const std::string &reason)
{
    return "Game could not be saved to \"" + path + "\": " + reason + ".";
}

// Each refusal says so, with the path and why, on standard error and to
// every side with a display.
TEST_F(WriteGame, ATargetThatIsNoRegularFileIsRefused)
{
    load_small_game();
    pelko_test::TempDir dir;
    std::filesystem::create_directory(dir.file("adir"));
    std::filesystem::create_symlink(dir.file("adir"), dir.file("alink"));
    const std::pair<const char *, const char *> targets[] = {
        {"adir", "Is a directory"},
        {"alink", "Not a regular file"},
        {"missing/save.plk", "No such file or directory"},
        {"adir/", "The path names no file"},
    };
    for (const auto &[target, reason] : targets) {
        gamestatesafe = 0;
        headless::clear();
        const std::string path = dir.file(target);
        testing::internal::CaptureStderr();
        EXPECT_EQ(write_entire_game_state(path.c_str()), 0) << target;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), failure_line(path, reason) + "\n");
        EXPECT_EQ(gamestatesafe, 0);
        EXPECT_STREQ(save_failure_reason(), reason);
        EXPECT_EQ(notice_texts(), std::vector<std::string>{failure_line(path, reason)});
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("adir")));
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("adir")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("alink")));
    std::vector<std::string> files = files_in(dir.path());
    EXPECT_EQ(files.size(), 2u);
}

TEST_F(WriteGame, AFullDiskLeavesTheOldSaveAsItWas)
{
    load_small_game();
    // A save larger than the limit below.
    allocate_area_elevations();
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            set_elev_at(x, y, x * 1000 + y);
    mainmodule->notes = cons(new_string(copy_game_text(std::string(20000, 'z').c_str())), lispnil);
    pelko_test::TempDir dir;
    dir.write("old.plk", "the old save\n");
    std::string path = dir.file("old.plk");
    gamestatesafe = 0;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(2);
        int result = write_entire_game_state(path.c_str());
        // The write that failed says why.
        bool ok = result == 0 && gamestatesafe == 0
                  && notice_texts() == std::vector<std::string>{failure_line(path, "File too large")};
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(dir.read("old.plk"), "the old save\n");
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"old.plk"});
    // Without the limit the same save replaces the old one, keeping its
    // permissions.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_EQ(write_entire_game_state(path.c_str()), 1);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(dir.read("old.plk").rfind("(game-module \"my game\"", 0), 0u);
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"old.plk"});
}

// A value nested deeper than the printer follows would be written with
// " ... " in place of its depths and read back as another value: the save
// fails instead, as any other failed save, with the printer's one warning.
// Up to the printer's depth the value is written whole.
TEST_F(WriteGame, AValueTooDeepToWriteWholeFailsTheSave)
{
    load_small_game();
    auto nested = [](int depth) {
        a_obj *value = intern_symbol("core");
        for (int i = 0; i < depth; ++i)
            value = cons(value, lispnil);
        return value;
    };
    pelko_test::TempDir dir;
    dir.write("old.plk", "the old save\n");
    std::string path = dir.file("old.plk");
    // A second value as deep, so that a warning per value would show.
    set_g_action_movies(nested(max_value_depth + 1));
    set_g_event_movies(nested(max_value_depth + 1));
    gamestatesafe = 0;
    headless::clear();
    EXPECT_EQ(write_entire_game_state(path.c_str()), 0);
    EXPECT_EQ(gamestatesafe, 0);
    EXPECT_EQ(notice_texts(),
              std::vector<std::string>{failure_line(path, "A value could not be written whole")});
    EXPECT_EQ(warnings(), std::vector<std::string>{"Value nested more than " +
                                                   std::to_string(max_value_depth) +
                                                   " deep in fprintlisp, stopping"});
    EXPECT_EQ(dir.read("old.plk"), "the old save\n");
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"old.plk"});

    set_g_action_movies(nested(max_value_depth));
    set_g_event_movies(lispnil);
    headless::clear();
    ASSERT_EQ(write_entire_game_state(path.c_str()), 1);
    EXPECT_TRUE(warnings().empty());
    std::string text = dir.read("old.plk");
    EXPECT_TRUE(contains(text, "(set action-movies '" + std::string(max_value_depth, '(') + "core" +
                                   std::string(max_value_depth, ')') + ")\n"));
    EXPECT_FALSE(contains(text, " ... "));
}

// A disk that takes some bytes and then refuses every write.
struct refusing_disk {
    size_t room = 0;
    size_t taken = 0;
    bool full = false;
    int refused = 0;
};

ssize_t refusing_write(void *cookie, const char *, size_t size)
{
    auto *disk = static_cast<refusing_disk *>(cookie);
    if (disk->full || disk->taken + size > disk->room) {
        disk->full = true;
        ++disk->refused;
        errno = ENOSPC;
        return -1;
    }
    disk->taken += size;
    return static_cast<ssize_t>(size);
}

// Writes the main module's sections to a disk with room for so many bytes;
// the writer's answer and the writes the disk refused.
std::pair<int, int> write_to_refusing_disk(size_t room)
{
    refusing_disk disk;
    disk.room = room;
    cookie_io_functions_t io{nullptr, refusing_write, nullptr, nullptr};
    FILE *fp = fopencookie(&disk, "w", io);
    if (fp == nullptr)
        return {-1, -1};
    // Every text goes to the disk as it is written.
    setvbuf(fp, nullptr, _IONBF, 0);
    int result = write_module_sections(mainmodule, fp);
    fclose(fp);
    return {result, disk.refused};
}

// Once a write has failed, nothing more is tried: the save stops there and
// answers 0, whichever section the disk refused, and however much of the
// game is still to be written.
TEST_F(WriteGame, TheWritingStopsAtTheFirstFailedWrite)
{
    load_small_game();
    mainmodule->def_all = 1;
    const size_t rooms[] = {0, 40, 800};
    std::vector<std::pair<int, int>> small;
    for (size_t room : rooms)
        small.push_back(write_to_refusing_disk(room));
    // Much more to write after the same first bytes.
    allocate_area_elevations();
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            set_elev_at(x, y, x * 1000 + y);
    for (int i = 0; i < 2000; ++i)
        mainmodule->notes = cons(new_string(copy_game_text("a note")), mainmodule->notes);
    for (size_t i = 0; i < std::size(rooms); ++i) {
        SCOPED_TRACE(rooms[i]);
        std::pair<int, int> large = write_to_refusing_disk(rooms[i]);
        EXPECT_EQ(small[i].first, 0);
        EXPECT_GT(small[i].second, 0);
        EXPECT_EQ(large, small[i]);
        EXPECT_EQ(write_output, nullptr);
    }
    // A disk with room for all of it takes the whole game.
    EXPECT_EQ(write_to_refusing_disk(SIZE_MAX), std::make_pair(1, 0));
}

TEST_F(WriteGame, AHostileModuleNameStaysInTheHomeDirectory)
{
    pelko_test::ProcessSettingsKept kept;
    pelko_test::TempDir dir;
    std::filesystem::create_directory(dir.file("home"));
    setenv("PELKO_HOME", dir.file("home").c_str(), 1);
    unsetenv("PELKOSAVEFILE");
    load_small_game();
    mainmodule->name = copy_game_text("../../escape/x");
    char *owned = saved_game_filename();
    std::string path = owned;
    free(owned);
    EXPECT_EQ(path.rfind(dir.file("home") + "/", 0), 0u) << path;
    ASSERT_EQ(write_entire_game_state(path.c_str()), 1);
    std::vector<std::string> saved = files_in(dir.file("home"));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].find('/'), std::string::npos);
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"home"});
    // The module name in the header is kept as the game's own name.
    EXPECT_TRUE(contains(dir.read("home/" + saved[0]), "(game-module \"../../escape/x\""));
    // A name that is not plain is refused by save_game.
    save_game("../outside.plk");
    EXPECT_FALSE(std::filesystem::exists(dir.file("outside.plk")));
    EXPECT_EQ(files_in(dir.file("home")).size(), 1u);
}

}  // namespace

namespace {

using write_test::WriteTest;

// Player ids start at 0.  The side whose player has id 0 (in a game of
// machine players alone, the independents') keeps it through a save, and a
// side without a player stays without one.
TEST_F(WriteGame, EverySidesPlayerComesBackFromASave)
{
    load_small_game();
    read_back("(side 2 green)", "more sides");
    ASSERT_NE(side_n(2), nullptr);
    auto bind = [](a_side *side, const char *ai) {
        a_player *player = add_player();
        player->ai_type_name = ai;
        player->side = side;
        side->player = player;
        return player->id;
    };
    ASSERT_EQ(bind(indepside, "iplayer"), 0);
    ASSERT_EQ(bind(side_n(1), "mplayer"), 1);
    pelko_test::TempDir dir;
    ASSERT_EQ(write_game_state_sections(dir.file("game.plk").c_str()), 1);
    const std::string text = dir.read("game.plk");

    fresh_engine();
    mainmodule = read_back(text, "my game");
    place_module_units();
    EXPECT_EQ(warnings(), std::vector<std::string>{});
    ASSERT_EQ(numsides, 2);
    EXPECT_EQ(numplayers, 2);
    ASSERT_NE(indepside->player, nullptr) << text;
    EXPECT_EQ(indepside->player->id, 0);
    EXPECT_STREQ(indepside->player->ai_type_name, "iplayer");
    ASSERT_NE(side_n(1)->player, nullptr) << text;
    EXPECT_EQ(side_n(1)->player->id, 1);
    EXPECT_STREQ(side_n(1)->player->ai_type_name, "mplayer");
    EXPECT_EQ(side_n(2)->player, nullptr) << text;
}

// Saves and modules read as they name their players: a side takes only the
// player it names, id 0 included; saves that left player 0 out, and
// modules that name no players, give sides without players.
TEST_F(WriteGame, ASideTakesOnlyThePlayerItNames)
{
    struct case_t {
        const char *forms;
        int indep, first, second;  // player ids, -1 for none
    } cases[] = {
        {"(player 0 (ai-type-name \"iplayer\")) (side 1) (side 2 (player 0))", -1, -1, 0},
        {"(player 0) (player 1) (side 1 (player 1)) (side 2)"
         " (independent-units (player 0))", 0, 1, -1},
        // Written before player 0 was named: the independents stay without.
        {"(player 0 (ai-type-name \"iplayer\")) (player 1) (side 1 (player 1)) (side 2)",
         -1, 1, -1},
        // Player 0 read after another keeps its id.
        {"(player 1) (player 0) (side 1 (player 0)) (side 2 (player 1))", -1, 0, 1},
        {"(side 1) (side 2)", -1, -1, -1},
        {"(player 0) (side 1 (player 4)) (side 2 (player -1))", -1, -1, -1},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.forms);
        fresh_engine();
        read_back(std::string("(unit-type ua) (terrain-type plains) (area 4 4) ") + c.forms);
        place_module_units();
        ASSERT_EQ(numsides, 2);
        int i = 0;
        for (a_side *side : {indepside, side_n(1), side_n(2)}) {
            const int want = i == 0 ? c.indep : i == 1 ? c.first : c.second;
            SCOPED_TRACE(i++);
            ASSERT_NE(side, nullptr);
            if (want < 0) {
                EXPECT_EQ(side->player, nullptr);
            } else {
                ASSERT_NE(side->player, nullptr);
                EXPECT_EQ(side->player->id, want);
                EXPECT_EQ(side->player, find_player(want));
            }
        }
    }
}

class WriteAgain : public WriteTest {};

// The game-wide sections of a save read back and saved again under the
// same file name give the same text.
TEST_F(WriteAgain, ASaveReadBackIsSavedTheSame)
{
    std::string game = small_game;
    game.insert(game.find("(table"),
                "(material-type fuel) (terrain-type sea) (terrain-type snow (subtype 3))\n");
    mainmodule = read_back(game, "my game");
    ASSERT_EQ(nummtypes, 1);
    ASSERT_EQ(numttypes, 3);
    allocate_area_terrain();
    allocate_area_elevations();
    allocate_area_material(0);
    allocate_area_aux_terrain(2);
    allocate_area_winds();
    create_feature("lake", "The \"Lake\"");
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            set_terrain_at(x, y, (x + y) % 2);
            set_elev_at(x, y, x * 100 - y * 7);
            set_material_at(x, y, 0, x * y * 50);
            set_aux_terrain_at(x, y, 2, (x * 3 + y) % 40);
            set_raw_wind_at(x, y, force_dir_to_wind(x % 9, y % 6));
            set_raw_feature_at(x, y, x > y ? 1 : 0);
        }
    pelko_test::set_table("damage", 0, 0, make_dice(3, 6, 2));
    a_doctrine *numbered = new_doctrine(4);
    numbered->repair_percent = 80;
    // Both games pass the same set-up step.
    calculate_world_globals();
    pelko_test::TempDir first, second;
    ASSERT_EQ(write_game_state_sections(first.file("game.plk").c_str()), 1);
    std::string t1 = first.read("game.plk");
    fresh_engine();
    mainmodule = read_back(t1, "my game");
    calculate_world_globals();
    ASSERT_EQ(write_game_state_sections(second.file("game.plk").c_str()), 1);
    EXPECT_EQ(second.read("game.plk"), t1);
}

}  // namespace
