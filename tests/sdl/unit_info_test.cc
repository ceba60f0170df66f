// The unit panel's text: the current unit's handle and state, where it is
// and what is with it, its plan and tasks, and its supplies, in two columns
// of five rows; nothing without a current unit or for one on the edge.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "plans/task.h"
#include "rules/supply.h"
#include "tests/sdl/command_fixture.h"

namespace {

// A depot that stores four materials and spreads food, holding a soldier,
// with a second soldier in its cell; a scout on the area's edge row.
const char *supply_game = R"(
(game-module "info-game" (title "Info"))
(unit-type soldier (char "s") (hp-max 4) (acp-per-turn 4))
(unit-type depot (char "@") (hp-max 10) (acp-per-turn 4) (speed 0))
(unit-type scout (char "c") (hp-max 2) (acp-per-turn 4))
(material-type food)
(material-type stone)
(material-type ore)
(material-type wood)
(terrain-type plains (char "+") (capacity 16))
(table unit-size-in-terrain (u* t* 1))
(table unit-size-as-occupant (u* u* 1))
(table unit-capacity-x (depot soldier 4))
(table unit-storage-x (depot m* 20) (soldier food 5))
(table supply-potential (depot food 10))
(table acp-to-create (depot soldier 1))
(table acp-to-build (depot soldier 1))
(table acp-to-produce (depot food 1))
(set see-all true)
(area 12 8 (terrain "12a" "12a" "12a" "12a" "12a" "12a" "12a" "12a"))
(side 1 (name "Ones") (adjective "onish") (noun "Onian") (plural-noun "Onians"))
(side 2 (name "Twos") (adjective "twoish") (noun "Twoer") (plural-noun "Twoers"))
(depot 6 3 1 (sym store) (n "Granary") (m 12 3 0 7))
(soldier 6 3 1 (sym inside) (in store))
(soldier 6 3 1 (sym beside))
(scout 6 0 1 (sym edge))
)";

class UnitInfoTest : public sdl_test::CommandTest {
  protected:
    const char *game_text() const override { return supply_game; }

    // What draw_panel drew in the unit panel's text area, by row and column.
    std::map<std::pair<int, int>, std::string> draw_texts()
    {
        drawn.clear();
        draw_string_observer = note;
        draw_panel(screen, screen->panels);
        draw_string_observer = nullptr;
        std::map<std::pair<int, int>, std::string> cells;
        a_panel *panel = screen->panels;
        for (const auto &[x, y, text] : drawn) {
            int column = x == panel->x + 5 ? 0 : x == panel->x + 205 ? 1 : -1;
            int dy = y - (panel->y + 5);
            // Button labels lie elsewhere.
            if (column < 0 || dy < 0 || dy % 16 != 0 || dy / 16 > 4)
                continue;
            EXPECT_EQ(cells.count({dy / 16, column}), 0u) << text;
            cells[{dy / 16, column}] = text;
        }
        return cells;
    }

    static void note(int x, int y, const char *text) { drawn.push_back({x, y, text}); }
    struct a_drawn {
        int x, y;
        std::string text;
    };
    static inline std::vector<a_drawn> drawn;
};

TEST_F(UnitInfoTest, PanelDescribesTheCurrentUnitInTwoColumns)
{
    ASSERT_TRUE(supply_system_in_use());
    a_unit *store = unit("store");
    ASSERT_NE(store->plan, nullptr);
    store->supply_flow = 163 * 40 + 100;
    store->supply_connectedness = 254 * 75 + 200;
    push_produce_task(store, pelko_test::mtype_named("food"), 3);
    push_build_task(store, utype("soldier"), 2, store->x, store->y);
    select(store);
    auto cells = draw_texts();

    char expect[500];
    const std::pair<std::pair<int, int>, std::string> rows[] = {
        {{0, 0}, "Your depot Granary"},
        {{0, 1}, "HP 10   ACP 4   Supply in flow=40% connectedness=75%"},
        {{1, 0}, "In plains at 6,3"},
        {{1, 1}, "1 s here also"},
        {{2, 0}, "Occs 1 s"},
        {{2, 1}, "food 12/20  stone 3/20  ore 0/20  "},
        {{3, 1}, "wood 7/20  "},
    };
    for (const auto &[cell, text] : rows)
        EXPECT_EQ(cells[cell], text) << cell.first << "," << cell.second;
    // The plan and tasks as their own writers put them.
    plan_desc(expect, sizeof expect, store);
    ASSERT_NE(expect[0], '\0');
    EXPECT_EQ(cells[std::make_pair(3, 0)], expect);
    std::string tasks;
    task_desc(expect, sizeof expect, dside, store, store->plan->tasks);
    tasks = std::string(expect) + "; then ";
    task_desc(expect, sizeof expect, dside, store, store->plan->tasks->next);
    tasks += expect;
    EXPECT_EQ(cells[std::make_pair(4, 0)], tasks);
    EXPECT_NE(tasks.find("Build"), std::string::npos) << tasks;
    // Without a third line of supplies, the tooling: none kept, no text.
    EXPECT_EQ(cells[std::make_pair(4, 1)], "");
    EXPECT_EQ(cells.size(), 10u);
}

TEST_F(UnitInfoTest, SingleTaskAndNoTasksReadAlone)
{
    a_unit *inside = unit("inside");
    select(inside);
    auto cells = draw_texts();
    EXPECT_EQ(cells[std::make_pair(0, 0)], "Your soldier");
    EXPECT_EQ(cells[std::make_pair(1, 0)], "In Granary at 6,3");
    EXPECT_EQ(cells[std::make_pair(2, 0)], "");
    EXPECT_EQ(cells[std::make_pair(2, 1)], "food 0/5  ");
    EXPECT_EQ(cells[std::make_pair(4, 0)], "");

    set_move_to_task(inside, 8, 4, 0);
    cells = draw_texts();
    char expect[500];
    task_desc(expect, sizeof expect, dside, inside, inside->plan->tasks);
    EXPECT_EQ(cells[std::make_pair(4, 0)], expect);
    EXPECT_EQ(cells[std::make_pair(4, 0)].find("; then"), std::string::npos);
}

TEST_F(UnitInfoTest, NothingIsWrittenWithoutAUsableCurrentUnit)
{
    struct a_case {
        const char *name;
        a_unit *unit;
        int id_offset;
    };
    const a_case cases[] = {
        {"no current unit", nullptr, 0},
        {"a unit on the edge row", unit("edge"), 0},
        {"a unit whose id is not the one chosen", unit("beside"), 1},
    };
    for (const a_case &c : cases) {
        select(c.unit);
        screen->curunit_id += c.id_offset;
        EXPECT_TRUE(draw_texts().empty()) << c.name;
    }
    // The same units drawn normally do write.
    select(unit("beside"));
    EXPECT_FALSE(draw_texts().empty());
}

}  // namespace
