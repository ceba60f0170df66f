// Maze terrain: a solid fill, rooms, joining paths, branching digs and the
// thinning of too open passages.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/types.h"
#include "core/util.h"
#include "setup/mkterr.h"
#include "tests/setup/synth_support.h"
#include "tests/support/engine.h"
#include "tests/support/world_build.h"
#include "world/world.h"

namespace {

using synthtest::for_interior;

class MazeTest : public pelko_test::EngineTest {
  protected:
    void TearDown() override { reset_engine(); }
};

// Types of maze-mix, in their order.
enum { rock, stone, hall, cellar, tunnel, gallery };

// The maze's sizes in 64 bits, up to the largest area: 10000 x 16,777,216
// is far past 32 bits.
TEST(MazeSizes, RoomsTargetAndTriesHoldUpToTheLargestArea)
{
    struct case_t {
        int room_density, passage_density;
        int64_t cells, rooms, target, tries;
    } cases[] = {
        {1000, 3000, 1350, 19, 405, 675},
        {0, 0, 1350, 0, 0, 675},
        {10000, 10000, 18, 2, 18, 9},
        {1000, 3000, 16777216, 239674, 5033164, 8388608},
        {10000, 10000, 16777216, 2396745, 16777216, 8388608},
        {6999, 1, 1, 0, 0, 0},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(testing::Message() << c.room_density << " " << c.cells);
        EXPECT_EQ(maze_room_count(c.room_density, c.cells), c.rooms);
        EXPECT_EQ(maze_passage_target(c.passage_density, c.cells), c.target);
        EXPECT_EQ(maze_try_count(c.cells), c.tries);
    }
}

// A maze needs two category memberships in all; one type may count in
// several categories.
TEST_F(MazeTest, FewerThanTwoMembershipsGiveTheWarningAndNoLayer)
{
    struct case_t {
        const char *what;
        int occurrence[3], room[3], passage[3];
        bool made;
    } cases[] = {
        {"one solid type", {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, false},
        {"no type at all", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, false},
        {"one room type", {0, 0, 0}, {0, 4, 0}, {0, 0, 0}, false},
        {"one solid and one passage type", {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, true},
        {"one type in two categories", {0, 0, 2}, {0, 0, 0}, {0, 0, 1}, true},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.what);
        synthtest::load_on_area("maze-plain", 12, 10, false);
        for (int t = 0; t < 3; ++t) {
            ttypes[t].occurrence = static_cast<int16_t>(c.occurrence[t]);
            ttypes[t].maze_room_occurrence = static_cast<int16_t>(c.room[t]);
            ttypes[t].maze_passage_occurrence = static_cast<int16_t>(c.passage[t]);
        }
        headless::clear();
        init_xrandom(1);
        EXPECT_EQ(make_maze_terrain(0, 0), c.made ? 1 : 0);
        EXPECT_EQ(area.terrain != nullptr, c.made);
        std::vector<std::string> warned = c.made ? std::vector<std::string>{}
                                                 : std::vector<std::string>{"No types to make maze with"};
        EXPECT_EQ(pelko_test::report_texts(), warned);
    }
}

// A category of one type answers it without a draw; with several, a draw
// over the sum of their weights picks the first type whose running sum
// passes it.  The choice is worked out from the types, so it holds on a
// second run in one process, when the tallies count the types twice.
TEST_F(MazeTest, TypeChoiceDrawsOverTheCategoryAndHoldsOnASecondRun)
{
    synthtest::load_on_area("maze-mix", 14, 10, false);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        if (run == 2) {
            // Give the area back its lack of terrain; the tallies stay.
            free(area.terrain);
            area.terrain = nullptr;
        }
        init_xrandom(11);
        ASSERT_EQ(make_maze_terrain(0, 0), 1);
        EXPECT_EQ(numsolidtypes, 2 * run);
        EXPECT_EQ(sumsolidoccur, 3 * run);
        EXPECT_EQ(sumroomoccur, 4 * run);
        EXPECT_EQ(sumpassageoccur, 3 * run);
        struct category_t {
            int (*choose)();
            int sum, first, first_weight, second;
        } categories[] = {
            {random_solid_type, 3, rock, 1, stone},
            {random_room_type, 4, hall, 3, cellar},
            {random_passage_type, 3, tunnel, 1, gallery},
        };
        for (const category_t &c : categories) {
            init_xrandom(40 + run);
            std::vector<int> got;
            for (int i = 0; i < 60; ++i)
                got.push_back(c.choose());
            init_xrandom(40 + run);
            std::vector<int> want;
            for (int i = 0; i < 60; ++i)
                want.push_back(xrandom(c.sum) < c.first_weight ? c.first : c.second);
            EXPECT_EQ(got, want);
        }
    }
    synthtest::load_on_area("maze-plain", 14, 10, false);
    init_xrandom(3);
    const uint64_t before = random_draws;
    EXPECT_EQ(random_solid_type(), 0);
    EXPECT_EQ(random_room_type(), 1);
    EXPECT_EQ(random_passage_type(), 2);
    EXPECT_EQ(random_draws, before);
}

// Every cell of the maze belongs to the category that filled it: the edge
// ring and what was never dug solid, rooms of the room types, dug cells of
// the passage types; and the thinning leaves no passage with five or six
// open neighbours.
TEST_F(MazeTest, EveryCellHoldsATypeOfItsCategory)
{
    for (bool wrap : {false, true}) {
        SCOPED_TRACE(wrap ? "wrapping" : "hexagonal");
        synthtest::load_on_area("maze-mix", 30, 20, wrap);
        init_xrandom(8);
        ASSERT_EQ(make_maze_terrain(0, 0), 1);
        int counts[6] = {0, 0, 0, 0, 0, 0};
        for_interior([&](int x, int y) {
            const int t = terrain_at(x, y);
            ASSERT_GE(t, 0);
            ASSERT_LT(t, 6);
            ++counts[t];
            if (t == tunnel || t == gallery) {
                EXPECT_LE(count_passage_neighbours(x, y), 4) << x << "," << y;
            }
        });
        for (int t = 0; t < 6; ++t)
            EXPECT_GT(counts[t], 0) << t_type_name(t);
        EXPECT_GT(numpassagecells, 0);
    }
}

// The densities: without rooms the digs start only from open cells, so a
// fill of solid types stays solid; without passages the rooms stay
// unjoined and nothing is dug or thinned.
TEST_F(MazeTest, DensitiesOfZeroLeaveOutTheirSteps)
{
    struct case_t {
        int room_density, passage_density;
        bool rooms, passages;
    } cases[] = {
        {0, 3000, false, false},
        {1000, 0, true, false},
        {1000, 3000, true, true},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(testing::Message() << c.room_density << "/" << c.passage_density);
        synthtest::load_on_area("maze-mix", 30, 20, false);
        set_g_maze_room(c.room_density);
        set_g_maze_passage(c.passage_density);
        init_xrandom(21);
        ASSERT_EQ(make_maze_terrain(0, 0), 1);
        bool rooms = false, passages = false;
        for_interior([&](int x, int y) {
            const int t = terrain_at(x, y);
            rooms = rooms || maze_room_type(t);
            passages = passages || maze_passage_type(t);
        });
        EXPECT_EQ(rooms, c.rooms);
        EXPECT_EQ(passages, c.passages);
        EXPECT_EQ(numpassagecells > 0, c.passages);
    }
}

// The thinning fills a passage with five open neighbours and keeps one
// with four.  It works in place: a passage filled earlier in the walk no
// longer counts as open for the later ones.
TEST_F(MazeTest, ThinningFillsPassagesWithFiveOpenNeighbours)
{
    struct case_t {
        int open_neighbours;
        bool filled;
    } cases[] = {{3, false}, {4, false}, {5, true}, {6, true}};
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.open_neighbours);
        synthtest::load_on_area("maze-plain", 12, 10, false);
        pelko_test::fill_terrain(0);
        const int x = 6, y = 5;
        set_terrain_at(x, y, 2);
        // Rooms around it: room cells are never thinned.
        for (int d = 0; d < c.open_neighbours; ++d) {
            int nx, ny;
            ASSERT_TRUE(interior_point_in_dir(x, y, d, &nx, &ny));
            set_terrain_at(nx, ny, 1);
        }
        ASSERT_EQ(count_passage_neighbours(x, y), c.open_neighbours);
        thin_maze_passages();
        EXPECT_EQ(terrain_at(x, y), c.filled ? 0 : 2);
    }
    // In place, column by column: the first of two neighbouring passages
    // filled leaves the second, of five open neighbours, only four.
    synthtest::load_on_area("maze-plain", 12, 10, false);
    pelko_test::fill_terrain(0);
    const int x1 = 5, y1 = 5, x2 = 5, y2 = 6;
    set_terrain_at(x1, y1, 2);
    set_terrain_at(x2, y2, 2);
    const struct {
        int x, y;
        std::vector<int> dirs;
    } rooms_around[] = {{x1, y1, {1, 2, 3, 4}}, {x2, y2, {0, 1, 4}}};
    for (const auto &r : rooms_around)
        for (int d : r.dirs) {
            int nx, ny;
            point_in_dir(r.x, r.y, d, &nx, &ny);
            set_terrain_at(nx, ny, 1);
        }
    ASSERT_EQ(count_passage_neighbours(x1, y1), 6);
    ASSERT_EQ(count_passage_neighbours(x2, y2), 5);
    thin_maze_passages();
    EXPECT_EQ(terrain_at(x1, y1), 0);
    EXPECT_EQ(terrain_at(x2, y2), 2);
}

// ---- The dig against a recursive reference ----

bool ref_open(int x, int y)
{
    const int t = terrain_at(x, y);
    return t_maze_room_occurrence(t) > 0 || t_maze_passage_occurrence(t) > 0;
}

int ref_open_around(int x, int y)
{
    int n = 0;
    for (int d = 0; d < NUMDIRS; ++d) {
        int nx, ny;
        if (point_in_dir(x, y, d, &nx, &ny) && ref_open(nx, ny))
            ++n;
    }
    return n;
}

bool ref_diggable(int x, int y, int d, int open, int *nx, int *ny)
{
    return interior_point_in_dir(x, y, d, nx, ny) && t_occurrence(terrain_at(*nx, *ny)) > 0
           && ref_open_around(*nx, *ny) == open;
}

// The dig as the walk is described, branches by recursion.
void ref_dig(int x, int y, int dir)
{
    int nx, ny;
    while (!interior_point_in_dir(x, y, dir, &nx, &ny))
        dir = xrandom(6);
    for (int i = 0; i < area.maxdim; ++i) {
        if (!interior_point_in_dir(x, y, dir, &nx, &ny))
            return;
        if (!(t_occurrence(terrain_at(nx, ny)) > 0 && ref_open_around(nx, ny) == 1)) {
            int found = -1;
            for (int d = 0; d < 6 && found < 0; ++d)
                if (ref_diggable(x, y, d, 1, &nx, &ny))
                    found = d;
            for (int d = 0; d < 6 && found < 0; ++d)
                if (ref_diggable(x, y, d, 2, &nx, &ny))
                    found = d;
            if (found < 0)
                return;
            dir = found;
            interior_point_in_dir(x, y, dir, &nx, &ny);
        }
        set_terrain_at(nx, ny, random_passage_type());
        ++numpassagecells;
        if (probability(20)) {
            ref_dig(nx, ny, (dir + 5) % 6);
            ref_dig(nx, ny, (dir + 1) % 6);
        } else {
            x = nx;
            y = ny;
            if (!probability(50))
                dir = xrandom(6);
        }
    }
}

std::vector<int> terrain_copy()
{
    return std::vector<int>(area.terrain, area.terrain + area.width * area.height);
}

void restore_terrain(const std::vector<int> &cells)
{
    for (size_t i = 0; i < cells.size(); ++i)
        area.terrain[i] = static_cast<int16_t>(cells[i]);
}

TEST_F(MazeTest, DigFromTheStackEqualsTheRecursionCellForCellAndDrawForDraw)
{
    struct shape_t {
        int width, height;
        bool wrap;
    } shapes[] = {{16, 12, false}, {14, 10, true}, {9, 7, false}};
    int branched = 0;
    for (const shape_t &s : shapes) {
        synthtest::load_on_area("maze-mix", s.width, s.height, s.wrap);
        allocate_area_terrain();
        // Solid rock and stone, with three rooms.
        for (int x = 0; x < area.width; ++x)
            for (int y = 0; y < area.height; ++y)
                if (in_area(x, y))
                    set_terrain_at(x, y, (x * 7 + y * 3) % 3 == 0 ? stone : rock);
        const std::vector<std::pair<int, int>> starts = {
            {s.width / 2, s.height / 2}, {s.width / 2 + 2, 2}, {s.width - 5, s.height - 3}};
        for (auto [x, y] : starts) {
            ASSERT_TRUE(inside_area(x, y)) << x << "," << y;
            set_terrain_at(x, y, hall);
        }
        const std::vector<int> start = terrain_copy();
        for (int seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << " seed " << seed);
            const auto [x, y] = starts[static_cast<size_t>(seed) % starts.size()];
            const int dir = seed % 6;
            restore_terrain(start);
            numpassagecells = 0;
            init_xrandom(seed);
            uint64_t before = random_draws;
            dig_passage(x, y, dir);
            const uint64_t draws = random_draws - before;
            const std::vector<int> dug = terrain_copy();
            const int64_t cells = numpassagecells;
            restore_terrain(start);
            numpassagecells = 0;
            init_xrandom(seed);
            before = random_draws;
            ref_dig(x, y, dir);
            EXPECT_EQ(draws, random_draws - before);
            EXPECT_EQ(dug, terrain_copy());
            EXPECT_EQ(cells, numpassagecells);
            // A walk that branched dug more cells than one walk could.
            if (cells > 1)
                ++branched;
        }
    }
    EXPECT_GT(branched, 10);
}

// The largest dig: a 1000 x 500 area dug at passage density 10000 runs on
// the default stack and digs a large part of the area.
TEST_F(MazeTest, DenseDigOfALargeAreaFinishesOnTheDefaultStack)
{
    synthtest::load_on_area("maze-mix", 1000, 500, false);
    set_g_maze_passage(10000);
    init_xrandom(17);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(make_maze_terrain(0, 0), 1);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("seconds", std::to_string(seconds));
    EXPECT_GT(numpassagecells, area.numcells / 10);
}

// Draws on tiny areas without digging: one per area cell for the fill of
// two solid types; per room its random cell (two draws a try) and one per
// room cell for two room types; no joining without passages.
TEST_F(MazeTest, DrawsOnTinyAreasMatchTheCount)
{
    for (bool wrap : {false, true}) {
        SCOPED_TRACE(wrap ? "wrapping" : "hexagonal");
        synthtest::load_on_area("maze-mix", 6, 4, wrap);
        set_g_maze_room(10000);
        set_g_maze_passage(0);
        const int64_t rooms = maze_room_count(10000, area.numcells);
        ASSERT_EQ(rooms, wrap ? 3 : 2);
        int area_cells = 0;
        for (int x = 0; x < area.width; ++x)
            for (int y = 0; y < area.height; ++y)
                area_cells += in_area(x, y) ? 1 : 0;
        ASSERT_EQ(area_cells, wrap ? 24 : 20);
        init_xrandom(6);
        // The rooms' cells and tries, drawn again after the fill's draws.
        for (int i = 0; i < area_cells; ++i)
            xrandom(3);
        uint64_t expected = static_cast<uint64_t>(area_cells);
        for (int64_t r = 0; r < rooms; ++r) {
            int x, y, tries = 0;
            do {
                x = xrandom(area.width);
                y = 1 + xrandom(area.height - 2);
                ++tries;
            } while (!inside_area(x, y));
            int room_cells = 0;
            for (int d = 0; d < NUMDIRS; ++d) {
                int nx, ny;
                if (point_in_dir(x, y, d, &nx, &ny) && ny >= 1 && ny <= area.height - 2)
                    ++room_cells;
            }
            expected += 2 * tries + 1 + room_cells;
            for (int i = 0; i < 1 + room_cells; ++i)
                xrandom(4);
        }
        init_xrandom(6);
        const uint64_t before = random_draws;
        ASSERT_EQ(make_maze_terrain(0, 0), 1);
        EXPECT_EQ(random_draws - before, expected);
    }
}

// A fixed seed and module give the same interior on every run; the
// recorded digests show any change of the draws or their order.
TEST_F(MazeTest, FixedSeedGivesTheRecordedInterior)
{
    struct case_t {
        bool wrap;
        uint64_t digest;
    } cases[] = {
        {false, 18370777224782200609ull},
        {true, 9362803739145542630ull},
    };
    for (const case_t &c : cases) {
        SCOPED_TRACE(c.wrap ? "wrapping" : "hexagonal");
        synthtest::expect_recorded_digest(c.digest, [&] {
            synthtest::load_on_area("maze-mix", 40, 24, c.wrap);
            init_xrandom(2024);
            return make_maze_terrain(0, 0);
        });
    }
}

}  // namespace
