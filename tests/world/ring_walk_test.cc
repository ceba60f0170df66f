// apply_to_ring skips, in each row, the span of cells nearer than the
// inner radius; the cells it hands over, their order and (on a wrapping
// area) their repeats are those of the walk that tests every cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "tests/world/world_fixture.h"
#include "world/world.h"

namespace {

using world_test::Cell;

class RingWalkTest : public world_test::WorldTest {};

std::vector<Cell> visited;
void record(int x, int y) { visited.push_back({x, y}); }

// The ring as defined: every cell of the hexagon of radius maxdist in the
// interior rows, row by row, handed over when its distance from the centre
// is at least mindist.
std::vector<Cell> full_ring(int x0, int y0, int mindist, int maxdist)
{
    std::vector<Cell> out;
    int dist = std::min(maxdist, static_cast<int>(area.maxdim));
    for (int y = y0 - dist; y <= y0 + dist; ++y) {
        if (y < 1 || y > area.height - 2)
            continue;
        for (int x = x0 - dist + std::max(0, y0 - y); x <= x0 + dist - std::max(0, y - y0); ++x)
            if (in_area(x, y) && distance(x, y, x0, y0) >= mindist)
                out.push_back({wrapx(x), y});
    }
    return out;
}

TEST_F(RingWalkTest, SkippingTheInnerSpanEqualsTheFullWalk)
{
    struct Shape {
        int width, height;
        bool wrap;
    };
    const Shape shapes[] = {{20, 14, false}, {16, 12, true}, {9, 20, true},
                            {7, 9, true},    {31, 10, false}, {10, 20, false}};
    std::mt19937 gen(31);
    int repeats = 0, wrapped_skips = 0;
    for (const Shape &s : shapes) {
        if (s.wrap)
            wrap_area(s.width, s.height);
        else
            hex_area(s.width, s.height);
        for (int trial = 0; trial < 400; ++trial) {
            int x0 = static_cast<int>(gen() % (s.width + 6)) - 3;
            int y0 = static_cast<int>(gen() % (s.height + 6)) - 3;
            int maxdist = static_cast<int>(gen() % (s.width + 4)) - 1;
            int mindist = static_cast<int>(gen() % (maxdist + 4)) - 2;
            visited.clear();
            apply_to_ring(x0, y0, mindist, maxdist, record);
            std::vector<Cell> want = full_ring(x0, y0, mindist, maxdist);
            ASSERT_EQ(visited, want) << s.width << "x" << s.height << " centre " << x0 << ","
                                     << y0 << " radii " << mindist << ".." << maxdist;
            std::vector<Cell> sorted = want;
            std::sort(sorted.begin(), sorted.end());
            repeats += std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
            wrapped_skips += s.wrap && mindist > s.width / 2 && !want.empty();
        }
    }
    // Rings reaching round a wrapping world, whose far columns distance
    // brings near again, were among the cases.
    EXPECT_GT(repeats, 0);
    EXPECT_GT(wrapped_skips, 0);
}

TEST_F(RingWalkTest, RingOfTwoLeavesOutTheCentreAndItsNeighbours)
{
    hex_area(12, 10);
    visited.clear();
    apply_to_ring(6, 5, 2, 2, record);
    EXPECT_EQ(visited.size(), 12u);
    for (auto [x, y] : visited)
        EXPECT_EQ(distance(x, y, 6, 5), 2) << x << "," << y;
}

}  // namespace
