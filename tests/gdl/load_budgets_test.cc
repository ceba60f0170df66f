// What a module or saved game can make one load do: area-add forms write a
// bounded number of cells, a table form that starts a table afresh gives
// back the old cells, and a game read again after a reset leaves nothing of
// the last reading behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "area_fixture.h"
#include "core/limits.h"
#include "core/tables.h"
#include "gdl/write.h"
#include "tests/gdl/module_support.h"
#include "tests/support/heap.h"
#include "tests/support/tempdir.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

using area_test::AreaTest;
using headless::ReportKind;

class LoadBudgets : public AreaTest {
  protected:
    void SetUp() override
    {
        AreaTest::SetUp();
        use_library(dir_.path());
    }

    // Writes the module file of that name and loads it.
    static void load(const pelko_test::TempDir &dir, const std::string &name,
                     const std::string &text)
    {
        dir.write(name + ".g", text);
        load_game_module(get_game_module(name.c_str()), 1);
    }
    void load(const std::string &name, const std::string &text) { load(dir_, name, text); }

    // Every report's text, a read warning's without the place of the form
    // (what stands before its first ": ").
    static std::vector<std::string> read_warnings()
    {
        std::vector<std::string> out;
        for (const auto &r : headless::reports()) {
            size_t at = r.text.find(": ");
            out.push_back(r.kind == ReportKind::InitWarning && at != std::string::npos
                              ? r.text.substr(at + 2)
                              : r.text);
        }
        return out;
    }

    // The budget's warning for an area of that many cells.
    static std::string budget_warning(int64_t area_cells)
    {
        return "More than " + std::to_string(max_area_cells_written_per_load(area_cells))
               + " cells written by area forms in one load, ignoring the rest";
    }

    // How many cells of the area hold terrain t.
    static int64_t cells_of(int t)
    {
        int64_t n = 0;
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                if (in_area(x, y) && terrain_at(x, y) == t)
                    ++n;
        return n;
    }
    static int64_t cells_in_area() { return cells_of(0) + cells_of(1) + cells_of(2); }

    pelko_test::TempDir dir_;
};

// Terrain 0 is sea, 1 plains and 2 forest.
class AreaAddBudget : public LoadBudgets {
  protected:
    void SetUp() override
    {
        LoadBudgets::SetUp();
        for (const char *name : {"sea", "plains", "forest"})
            add_ttype(name);
    }
};

// Forms from..to (counted from 1) that each cover a rectangle of the given
// size from the area's corner, the k-th painting forest when k is odd and
// plains when it is even.
std::string painting_forms(int from, int to, const std::string &size)
{
    std::string text;
    for (int k = from; k <= to; ++k)
        text += "(area add 0 0 " + size + " terrain " + (k % 2 ? "forest" : "plains") + ")\n";
    return text;
}

// 1,550 forms that each ask for the whole of a large area: the load writes
// what its budget allows, warns once and skips the rest, the last form
// (which would have made every cell sea) among them.
TEST_F(AreaAddBudget, OneLoadStopsAtItsBudget)
{
    load("painted", "(area 1024 1024)\n" + painting_forms(1, 1549, "4096 4096")
                        + "(area add 0 0 4096 4096 terrain sea)\n");
    ASSERT_EQ(max_area_cells_written_per_load(1024 * 1024), (int64_t)1 << 24);
    // The seventeenth form, on line 18, is the first one skipped.
    EXPECT_EQ(texts_of(ReportKind::InitWarning),
              std::vector<std::string>{"painted:18: More than 16777216 cells written by area "
                                       "forms in one load, ignoring the rest"});
    EXPECT_EQ(headless::reports().size(), 1u);
    // Sixteen whole areas fit; the sixteenth form painted plains.
    EXPECT_EQ(cells_of(1), cells_in_area());
    EXPECT_EQ(cells_of(0), 0);
}

// Where the budget ends, for areas whose sixteen copies are below, at and
// above 2^24 cells: every form that fits is written whole, the first one
// past the budget and all after it are skipped, small ones included, and a
// load that stays within the budget says nothing.
TEST_F(AreaAddBudget, TheBudgetFollowsTheArea)
{
    struct case_t {
        int width, height;
        int forms_that_fit;  // whole-area forms
    } cases[] = {
        {512, 512, 64},    // 2^24 cells at the least: 64 areas
        {1024, 1024, 16},  // 2^24 cells, also sixteen areas
        {1100, 1100, 16},  // sixteen areas, more than 2^24 cells
    };
    int loads = 0;
    for (const case_t &c : cases) {
        for (int past : {0, 1, 2}) {
            std::string size = std::to_string(c.width) + " " + std::to_string(c.height);
            SCOPED_TRACE(size + ", " + std::to_string(past) + " forms past the budget");
            fresh_world();
            headless::clear();
            // Past the budget, forms would paint sea over the whole area
            // and then over one cell.
            std::string text = "(area " + size + ")\n" + painting_forms(1, c.forms_that_fit, size);
            for (int k = 0; k < past; ++k)
                text += "(area add 0 0 " + size + " terrain sea)\n(area add 256 256 terrain sea)\n";
            load("fit" + std::to_string(++loads), text);
            int64_t cells = (int64_t)c.width * c.height;
            if (past == 0)
                EXPECT_TRUE(read_warnings().empty());
            else
                EXPECT_EQ(read_warnings(), std::vector<std::string>{budget_warning(cells)});
            EXPECT_EQ(cells_of(0), 0);
            EXPECT_EQ(cells_of(c.forms_that_fit % 2 ? 2 : 1), cells_in_area());
        }
    }
}

// The budget belongs to the outermost load: an included module draws on
// its includer's, and the next load starts afresh.
TEST_F(AreaAddBudget, IncludedModulesShareTheBudgetOfTheirLoad)
{
    // Sixteen whole areas of 1024 x 1024, half written by the includer and
    // half by its first include, use the budget up; the second include is
    // past it.
    dir_.write("eight.g", painting_forms(9, 16, "1024 1024"));
    dir_.write("one-more.g", "(area add 512 512 terrain sea)\n");
    load("includer", "(area 1024 1024)\n" + painting_forms(1, 8, "1024 1024")
                         + "(include \"eight\")\n(include \"one-more\")\n");
    EXPECT_EQ(read_warnings(), std::vector<std::string>{budget_warning(1024 * 1024)});
    EXPECT_EQ(cells_of(1), cells_in_area());
    // A load of its own writes again.
    headless::clear();
    load("alone", "(area add 512 512 terrain sea)\n");
    EXPECT_TRUE(read_warnings().empty());
    EXPECT_EQ(terrain_at(512, 512), 0);
    EXPECT_EQ(cells_of(0), 1);
}

// 1,700 table forms over a thousand unit types, each starting the table
// afresh: each old block of a million cells goes back, and the table holds
// what the last forms said.
TEST_F(LoadBudgets, ATableStartedAfreshGivesBackItsOldCells)
{
    const int types = 1000, forms = 1700;
    std::string text;
    for (int u = 0; u < types; ++u)
        text += "(unit-type kind-" + std::to_string(u) + ")\n";
    for (int k = 1; k <= forms; ++k)
        text += "(table hit-chance (kind-" + std::to_string(k % types) + " kind-"
                + std::to_string(k * 7 % types) + " " + std::to_string(k % 100 + 1) + "))\n";
    // The last form adds to the table instead of starting it afresh.
    text += "(table hit-chance add (kind-1 kind-2 9))\n";
    size_t before = pelko_test::heap_bytes_in_use();
    load("tables", text);
    size_t after = pelko_test::heap_bytes_in_use();
    ASSERT_EQ(numutypes, types);
    // One block of 2 MB is in use; the 1,700 made before it would be
    // 3.4 GB.
    EXPECT_LT(after - before, (size_t)64 << 20);
    std::vector<std::string> cells;
    for (int i = 0; i < types; ++i)
        for (int j = 0; j < types; ++j)
            if (uu_hit(i, j) != 0)
                cells.push_back(std::to_string(i) + " " + std::to_string(j) + " "
                                + std::to_string(uu_hit(i, j)));
    EXPECT_EQ(cells, (std::vector<std::string>{"1 2 9", "700 900 1"}));
    EXPECT_TRUE(read_warnings().empty());
}

// The engine as a fresh process starts it, before a game is read.
void fresh_engine()
{
    reset_engine();
    warnings_logged = 0;
    warnings_suppressed = 0;
    init_lisp();
    init_world();
    init_types();
    init_globals();
    init_sides();
    clear_game_modules();
    actually_read_lisp = 1;
    curmodule = nullptr;
}

// What a reading of the saved game gave: its sides, units, names, terrain
// and a table.
std::string game_read()
{
    std::string out = std::to_string(numsides) + " sides, " + std::to_string(numunits) + " units\n";
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        out += std::string(side->name != nullptr ? side->name : "-") + "\n";
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        out += std::to_string(unit->id) + " " + std::to_string(unit->type) + " "
               + std::to_string(unit->x) + "," + std::to_string(unit->y) + " "
               + (unit->name != nullptr ? unit->name : "-") + "\n";
    uint64_t terrain = 0;
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            terrain = terrain * 3 + static_cast<uint64_t>(in_area(x, y) ? terrain_at(x, y) : 0);
    out += "terrain " + std::to_string(terrain) + " hit " + std::to_string(uu_hit(1, 0)) + "\n";
    return out;
}

// A saved game read again and again in one process: every reading gives
// the same game, and what a reading made goes back at the next reset.
TEST(SavedGameRereads, EveryReadingGivesItsMemoryBack)
{
    pelko_test::TempDir dir;
    std::string save = dir.file("game.g");
    fresh_engine();
    a_module *built = get_game_module("built");
    std::string text = "(game-module \"built\")\n"
                     "(unit-type infantry (hp-max 3) (acp-per-turn 2))\n"
                     "(unit-type armor (hp-max 5) (acp-per-turn 3))\n"
                     "(terrain-type sea (liquid 1) (capacity 16))\n"
                     "(terrain-type plains (capacity 16))\n(terrain-type hills (capacity 16))\n"
                     "(table hit-chance (armor infantry 70))\n"
                     "(scorekeeper 1 (title \"last one standing\"))\n"
                     "(world 120)\n(area 120 60)\n"
                     "(side 1 (name \"North\"))\n(side 2 (name \"South\"))\n";
    built->contents = copy_string(text.c_str());
    ASSERT_EQ(open_module(built, 1), 1);
    read_forms(built);
    close_module(built);
    mainmodule = built;
    check_game_validity();
    calculate_world_globals();
    allocate_area_terrain();
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            set_terrain_at(x, y, (x / 3 + y) % 5 == 0 ? 0 : 1 + (x + y / 2) % 2);
    int made = 0;
    for (int y = 1; y + 1 < area.height; y += 2)
        for (int x = y % 4; x < area.width; x += 3) {
            if (terrain_at(x, y) == 0)
                continue;
            a_unit *unit = create_unit(made % 2, 1);
            ASSERT_NE(unit, nullptr);
            a_side *side = side_n(1 + made % 2);
            set_unit_side(unit, side);
            set_unit_origside(unit, side);
            std::string name = "Unit number " + std::to_string(made) + " of the long war";
            set_unit_name(side, unit, name.c_str());
            ASSERT_EQ(enter_cell(unit, x, y), 1);
            ++made;
        }
    ASSERT_GT(made, 800);
    ASSERT_EQ(write_entire_game_state(save.c_str()), 1);

    const int readings = 10;
    std::string first;
    std::vector<size_t> held;
    size_t one_reading = 0;
    for (int n = 0; n < readings; ++n) {
        fresh_engine();
        size_t before = pelko_test::heap_bytes_in_use();
        modtest::load_main_file(save);
        size_t after = pelko_test::heap_bytes_in_use();
        std::string game = game_read();
        if (n == 0) {
            first = game;
            one_reading = after - before;
            EXPECT_EQ(numunits, made);
        } else {
            EXPECT_EQ(game, first) << "reading " << n + 1;
        }
        held.push_back(after);
    }
    // Had each reading left its objects behind, the last would hold nine
    // readings more than the first.
    EXPECT_LT(held.back(), held.front() + one_reading / 4)
        << "one reading " << one_reading << ", held after the first " << held.front()
        << ", after the last " << held.back();
    reset_engine();
}

}  // namespace
