// The cells advanced units work: the quota and its order of terms, the
// choice of the best free cells, human-played cities keeping their cells
// and machine-played ones choosing afresh, cells of untrusted units, the
// eviction of enemy users, and the scan of a wrapping area.
#include "tests/turns/turns_fixture.h"

#include <set>
#include <utility>

#include "turns/research.h"
#include "turns/usedcells.h"
#include "world/world.h"

namespace turnstest {
namespace {

class UsedCells : public TurnsTest {
  protected:
    void SetUp() override
    {
        TurnsTest::SetUp();
        load("econ");
        ASSERT_NE(area.user, nullptr) << "a game with advanced types has the user layer";
        red = side_n(1);
        blue = side_n(2);
        city = unit("red-city");
        for (int m = 0; m < nummtypes; ++m)
            if (std::string(m_type_name(m)) == "gold")
                gold = m;
        plains = 0;
        forest = 1;
        // Forest east of the city.
        set_terrain_at(4, 2, forest);
        headless::clear();
    }

    // The cells the city works, in scan order.
    std::vector<std::pair<int, int>> worked() const
    {
        std::vector<std::pair<int, int>> cells;
        for_each_cell_in_reach(city, [&](int x, int y) {
            if (user_at(x, y) == city->id)
                cells.emplace_back(x, y);
        });
        return cells;
    }
    void clear_users()
    {
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                if (in_area(x, y))
                    set_user_at(x, y, 0);
        city->usedcells = 0;
    }
    static void move_to(a_unit *unit, int x, int y)
    {
        leave_cell(unit);
        ASSERT_EQ(enter_cell(unit, x, y), 1);
    }

    a_side *red = nullptr, *blue = nullptr;
    a_unit *city = nullptr;
    int gold = -1, plains = 0, forest = 1;
};

using cells = std::vector<std::pair<int, int>>;

// The cells within reach 1 of the red city at (3, 2), in scan order:
// west to east, south to north.
TEST_F(UsedCells, TheScanRunsByColumnsFromSouthToNorth)
{
    cells seen;
    for_each_cell_in_reach(city, [&](int x, int y) { seen.emplace_back(x, y); });
    EXPECT_EQ(seen, (cells{{2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}, {4, 1}, {4, 2}}));
}

// size, +1 with use-own-cell, + occupants' and advances' additions, then
// × the occupants' and the advances' factors, each truncated.
TEST_F(UsedCells, TheQuotaInItsOrder)
{
    a_unit *soldier = unit("red-soldier");
    int ctype = city->type, stype = soldier->type;
    int pottery = 0;
    struct case_t {
        const char *what;
        int size, own, occ_add, adv_add, occ_mult, adv_mult;
        bool occupant, known;
        int quota;
    } cases[] = {
        {"size alone", 2, 0, 0, 0, 100, 100, false, false, 2},
        {"own cell", 2, 1, 0, 0, 100, 100, false, false, 3},
        {"occupant adds", 2, 1, 2, 0, 100, 100, true, false, 5},
        {"advance adds", 2, 1, 2, 1, 100, 100, true, true, 6},
        // 6 × 150 / 100 = 9, then 9 × 33 / 100 = 2; adding last would give
        // 4 and the factors the other way round 1.
        {"factors after the additions", 2, 1, 2, 1, 150, 33, true, true, 2},
        {"an unknown advance counts for nothing", 2, 1, 2, 1, 150, 33, true, false, 7},
        {"no occupant", 2, 1, 2, 1, 150, 33, false, true, 1},
    };
    for (const case_t &c : cases) {
        clear_users();
        if (soldier->transport != nullptr)
            move_to(soldier, 4, 2);
        if (c.occupant) {
            leave_cell(soldier);
            enter_transport(soldier, city);
        }
        city->size = static_cast<int16_t>(c.size);
        utypes[ctype].use_own_cell = static_cast<int16_t>(c.own);
        pelko_test::set_table("occ-add-maxcells", ctype, stype, c.occ_add);
        pelko_test::set_table("advance-add-maxcells", ctype, pottery, c.adv_add);
        pelko_test::set_table("occ-multiply-maxcells", ctype, stype, c.occ_mult);
        pelko_test::set_table("advance-mult-maxcells", ctype, pottery, c.adv_mult);
        red->advances_done[pottery] = static_cast<int16_t>(c.known ? -2 : 0);
        allocate_used_cells(city);
        EXPECT_EQ(city->maxcells, c.quota) << c.what;
        EXPECT_EQ(static_cast<int>(worked().size()), std::min(c.quota, 7)) << c.what;
        EXPECT_EQ(city->usedcells, static_cast<int>(worked().size())) << c.what;
    }
}

// The key material is the one the city eats most per size; the best cells
// for it win, the first of equals in scan order.
TEST_F(UsedCells, TheBestCellsForTheKeyMaterial)
{
    // Size 1 with its own cell: the own cell and one more.
    city->size = 1;
    allocate_used_cells(city);
    EXPECT_EQ(city->maxcells, 2);
    // Food: plains 2 and forest 1; (2, 2) is the first plains cell.
    EXPECT_EQ(worked(), (cells{{2, 2}, {3, 2}}));
    // Gold becomes the key and only forest gives it: (4, 2) is forest.
    pelko_test::set_table("unit-consumption-per-size", city->type, gold, 3);
    pelko_test::set_table("terrain-production", forest, gold, 1);
    red->remote_ai = nullptr;
    clear_users();
    allocate_used_cells(city);
    EXPECT_EQ(worked(), (cells{{3, 2}, {4, 2}}));
}

// Without use-own-cell, when no cell gives the key material, the own cell
// is taken first and then the cells in scan order.
TEST_F(UsedCells, WithNothingToGainTheOwnCellComesFirst)
{
    utypes[city->type].use_own_cell = 0;
    for (int t = 0; t < numttypes; ++t)
        pelko_test::set_table("terrain-production", t, 0, 0);
    city->size = 3;
    allocate_used_cells(city);
    EXPECT_EQ(city->maxcells, 3);
    EXPECT_EQ(worked(), (cells{{2, 2}, {2, 3}, {3, 2}}));
    // The own cell was the first taken: with quota 1 it is the only one.
    clear_users();
    city->size = 1;
    allocate_used_cells(city);
    EXPECT_EQ(worked(), (cells{{3, 2}}));
}

// A cell holding a unit of a side the city's side does not trust is never
// picked; a trusted side's unit is no obstacle.
TEST_F(UsedCells, CellsOfUntrustedUnitsAreNeverPicked)
{
    city->size = 1;
    move_to(unit("blue-soldier"), 2, 2);
    allocate_used_cells(city);
    EXPECT_EQ(worked(), (cells{{2, 3}, {3, 2}}));
    clear_users();
    set_trust(red, blue, 1);
    allocate_used_cells(city);
    EXPECT_EQ(worked(), (cells{{2, 2}, {3, 2}}));
}

// A cell whose terrain the side has never seen is not picked.
TEST_F(UsedCells, UnseenCellsAreNotPicked)
{
    std::vector<uint8_t> view(static_cast<size_t>(area.width * area.height), 1);
    uint8_t *held = red->terrain_view;
    int16_t see_all = red->see_all;
    red->terrain_view = view.data();
    red->see_all = 0;
    view[cell_index(2, 2)] = 0;
    city->size = 1;
    allocate_used_cells(city);
    EXPECT_EQ(worked(), (cells{{2, 3}, {3, 2}}));
    // A side that sees everything has seen it.
    clear_users();
    red->see_all = 1;
    allocate_used_cells(city);
    EXPECT_EQ(worked(), (cells{{2, 2}, {3, 2}}));
    red->terrain_view = held;
    red->see_all = see_all;
}

// Human-played cities keep their cells, even better ones appearing or the
// quota shrinking; machine-played cities and the independents choose
// afresh each time.
TEST_F(UsedCells, HumanCitiesKeepTheirCellsMachineCitiesChooseAfresh)
{
    a_remote_ai remote{};
    city->size = 1;
    allocate_used_cells(city);
    ASSERT_EQ(worked(), (cells{{2, 2}, {3, 2}}));
    // Forest becomes the best land.
    pelko_test::set_table("terrain-production", forest, 0, 9);
    allocate_used_cells(city);
    EXPECT_EQ(worked(), (cells{{2, 2}, {3, 2}}));
    EXPECT_EQ(city->usedcells, 2);
    // A shrinking quota takes nothing away and adds nothing.
    city->size = 3;
    allocate_used_cells(city);
    EXPECT_EQ(worked().size(), 4u);
    city->size = 1;
    allocate_used_cells(city);
    EXPECT_EQ(city->maxcells, 2);
    EXPECT_EQ(city->usedcells, 4);
    EXPECT_EQ(worked().size(), 4u);
    // A machine-played city lets them all go and takes the best.
    red->remote_ai = &remote;
    allocate_used_cells(city);
    EXPECT_EQ(city->usedcells, 2);
    EXPECT_EQ(worked(), (cells{{3, 2}, {4, 2}}));
    red->remote_ai = nullptr;
    // So does an independent city.
    city->side = indepside;
    pelko_test::set_table("terrain-production", forest, 0, 0);
    allocate_used_cells(city);
    EXPECT_EQ(worked(), (cells{{2, 2}, {3, 2}}));
    city->side = red;
}

// Allocation evicts enemy users from cells where its side's units stand.
TEST_F(UsedCells, AllocationEvictsEnemyUsersWhereItsUnitsStand)
{
    a_unit *blue_city = unit("blue-city");
    blue_city->size = 1;
    clear_users();
    set_user_at(4, 2, blue_city->id);
    blue_city->usedcells = 1;
    ASSERT_EQ(unit_at(4, 2), unit("red-soldier"));
    city->size = 0;
    utypes[city->type].use_own_cell = 0;
    allocate_used_cells(city);
    EXPECT_EQ(user_at(4, 2), 0);
    EXPECT_EQ(blue_city->usedcells, 0);
}

TEST_F(UsedCells, EvictionFreesCellsFromUntrustingUsers)
{
    city->size = 1;
    allocate_used_cells(city);
    ASSERT_EQ(user_at(2, 2), city->id);
    // The red city's own side, and a side red trusts, leave it.
    kick_out_enemy_users(red, 2, 2);
    EXPECT_EQ(user_at(2, 2), city->id);
    set_trust(red, blue, 1);
    kick_out_enemy_users(blue, 2, 2);
    EXPECT_EQ(user_at(2, 2), city->id);
    set_trust(red, blue, 0);
    kick_out_enemy_users(blue, 2, 2);
    EXPECT_EQ(user_at(2, 2), 0);
    EXPECT_EQ(city->usedcells, 1);
    // A free cell stays free; an id of no living unit is simply cleared.
    kick_out_enemy_users(blue, 2, 2);
    EXPECT_EQ(city->usedcells, 1);
    set_user_at(2, 2, 9999);
    kick_out_enemy_users(red, 2, 2);
    EXPECT_EQ(user_at(2, 2), 0);
    // An enemy unit entering a worked cell frees it.
    ASSERT_EQ(user_at(2, 3), 0);
    set_user_at(2, 3, city->id);
    city->usedcells = 2;
    move_to(unit("blue-soldier"), 2, 3);
    EXPECT_EQ(user_at(2, 3), 0);
    EXPECT_EQ(city->usedcells, 1);
}

// On a wrapping area every cell within reach is scanned once: the columns
// from x - reach to x + reach, each taken modulo the width, south to north
// within a column, however far the reach.
TEST_F(UsedCells, AWrappingAreaIsScannedOnceByColumn)
{
    clear_users();
    area.xwrap = 1;
    world.circumference = area.width;
    move_to(city, 1, 2);
    struct case_t {
        int reach;
        std::vector<int> columns;
    } cases[] = {
        {1, {0, 1, 2}},
        {2, {9, 0, 1, 2, 3}},
        {4, {7, 8, 9, 0, 1, 2, 3, 4, 5}},
        {6, {5, 6, 7, 8, 9, 0, 1, 2, 3, 4}},
        {40, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}},
    };
    for (const case_t &c : cases) {
        city->reach = static_cast<int16_t>(c.reach);
        cells seen;
        for_each_cell_in_reach(city, [&](int x, int y) { seen.emplace_back(x, y); });
        std::set<std::pair<int, int>> distinct(seen.begin(), seen.end());
        EXPECT_EQ(distinct.size(), seen.size()) << "reach " << c.reach;
        std::vector<int> columns;
        for (auto [x, y] : seen) {
            if (columns.empty() || columns.back() != x)
                columns.push_back(x);
            EXPECT_LE(distance(1, 2, x, y), c.reach);
        }
        EXPECT_EQ(columns, c.columns) << "reach " << c.reach;
        for (size_t i = 1; i < seen.size(); ++i) {
            if (seen[i].first == seen[i - 1].first) {
                EXPECT_GT(seen[i].second, seen[i - 1].second);
            }
        }
        // Every cell inside the area within reach is among them.
        size_t within = 0;
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                within += inside_area(x, y) && distance(1, 2, x, y) <= c.reach;
        EXPECT_EQ(seen.size(), within) << "reach " << c.reach;
    }
    // A city whose quota passes the cells counts each used cell once.
    city->reach = 40;
    city->size = 200;
    allocate_used_cells(city);
    EXPECT_EQ(city->usedcells, static_cast<int>(worked().size()));
    // Every cell inside the area but the two where blue units stand; the
    // edge rows are never worked.
    EXPECT_EQ(worked().size(), static_cast<size_t>(area.width * (area.height - 2)) - 2);
}

}  // namespace
}  // namespace turnstest
