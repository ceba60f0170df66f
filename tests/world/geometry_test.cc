// Hex geometry: distances and directions, neighbours, the ring searches and
// area walks against cells enumerated independently, random cells against
// models of their draws, the path walk, the straight line and latitude and
// longitude.
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include "tests/world/world_fixture.h"

namespace world_test {
namespace {

// The callbacks of these tests take no context argument, so they report through namespace-level
// variables such as visited, applied and path_calls. Those keep their contents from one search to
// the next and from test to test, so a test clears what it is about to compare before it runs a
// search.
class GeometryTest : public WorldTest {};

// Hex steps of a displacement: the larger of |dx|, |dy| and |dx + dy|.
int hex_len(int dx, int dy)
{
    // A step that raises one coordinate and lowers the other moves along both at once, so opposite
    // signs overlap while equal signs add up: (3, -3) gives max(3, 3, 0) = 3, but (3, 3) gives
    // max(3, 3, 6) = 6.
    return std::max({std::abs(dx), std::abs(dy), std::abs(dx + dy)});
}

TEST_F(GeometryTest, DistanceOnHexagon)
{
    hex_area(20, 20);
    struct Case {
        int x1, y1, x2, y2, d;
    };
    const Case cases[] = {
        {0, 0, 3, -3, 3}, {0, 0, 3, 3, 6},   {5, 5, 5, 5, 0},   {0, 0, -2, 2, 2},
        {0, 0, -2, -2, 4}, {4, 4, 1, 9, 5},  {0, 0, 0, -7, 7},  {0, 0, 19, 0, 19},
        {3, 1, 1, 2, 2},  {1, 2, 3, 1, 2},   {0, 0, 4, -1, 4},  {0, 0, -4, 1, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + " " +
                     std::to_string(c.x2) + "," + std::to_string(c.y2));
        EXPECT_EQ(distance(c.x1, c.y1, c.x2, c.y2), c.d);
        // Swapping the ends must not change the result. The check after it holds hex_len to the
        // same table, because the ring enumeration further down rests on hex_len and not on
        // distance().
        EXPECT_EQ(distance(c.x2, c.y2, c.x1, c.y1), c.d);
        EXPECT_EQ(hex_len(c.x2 - c.x1, c.y2 - c.y1), c.d);
    }
}

TEST_F(GeometryTest, DistanceOnWrappingAreaCorrectsOnce)
{
    struct Case {
        int width;
        int x1, y1, x2, y2, d;
    };
    // The width is added or subtracted once when |dx| exceeds width / 2, before the hex length is
    // taken. Width 10 from (9, 3) to (0, 4): dx = -9 becomes 1, dy = 1, so the length is 2. From
    // (0, 0) to (6, -6) the correction turns dx into -4, which makes |dx + dy| 10, although the
    // uncorrected length would be 6.
    const Case cases[] = {
        {10, 1, 5, 9, 5, 2},
        {10, 0, 0, 9, 0, 1},
        {10, 0, 0, 5, 0, 5},   // exactly half: no correction
        {10, 0, 0, -5, 0, 5},
        {10, 0, 0, -6, 0, 4},
        {11, 0, 0, 6, 0, 5},
        {11, 0, 0, 5, 0, 5},
        // One correction only: not the shortest way.
        {10, 0, 0, 6, -6, 10},
        {10, 0, 0, 25, 0, 15},
        {10, 9, 3, 0, 4, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x2) + "," + std::to_string(c.y2));
        // Each row needs its own width, so the world is torn down and set up again before the area
        // is made.
        reset_world();
        init_world();
        wrap_area(c.width, 8);
        EXPECT_EQ(distance(c.x1, c.y1, c.x2, c.y2), c.d);
    }
}

TEST_F(GeometryTest, WorldDistanceAlwaysWraps)
{
    hex_area(20, 20);
    struct Case {
        int circumference;
        int x1, y1, x2, y2, d;
    };
    // The correction here goes by world.circumference and not by the area, which is a plain
    // hexagon. With 360, x 0 to 350 becomes dx = -10; dy = 5 then gives 10 and dy = -5 gives 15. A
    // circumference of 0 means no correction, so dx = 5 stays 5.
    const Case cases[] = {
        {360, 0, 0, 350, 0, 10}, {360, 0, 0, 180, 0, 180}, {360, 0, 0, 181, 0, 179},
        {360, 350, 0, 0, 0, 10}, {360, 0, 0, 350, 5, 10},  {360, 0, 0, 350, -5, 15},
        {0, 0, 0, 5, 0, 5},      {20, 0, 0, 15, 3, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.circumference);
        world.circumference = c.circumference;
        EXPECT_EQ(world_distance(c.x1, c.y1, c.x2, c.y2), c.d);
    }
}

TEST_F(GeometryTest, ApproxDirAndClosestDir)
{
    struct Case {
        int dx, dy, dir;
    };
    // Arbitrary displacements map to one of the six directions, which run 0 (0, 1), 1 (1, 0), 2
    // (1, -1), 3 (0, -1), 4 (-1, 0), 5 (-1, 1). The pairs on either side of a switch matter most:
    // (-5, 2) gives 5 while (-5, 1) gives 4. Only the zero displacement has no direction and gives
    // -1.
    const Case approx[] = {
        {0, 0, -1}, {0, 4, 0},   {0, -4, 3},  {3, 0, 1},   {3, -3, 2},  {2, 3, 0},
        {2, -1, 1}, {4, -2, 1},  {2, -3, 2},  {3, -5, 2},  {1, -3, 3},  {1, -2, 3},
        {2, 2, 1},  {-3, 0, 4},  {-3, 3, 5},  {-2, 5, 0},  {-2, 4, 5},  {-2, 1, 5},
        {-3, 1, 5}, {-2, -1, 4}, {-4, 1, 4},  {-5, 2, 5},  {-5, 1, 4},  {-2, -2, 3},
        {-2, -5, 3}, {1, 1, 1},  {-1, 2, 5},  {-1, 3, 0},
    };
    for (const Case &c : approx) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        EXPECT_EQ(approx_dir(c.dx, c.dy), c.dir);
    }
    // Unlike approx_dir, closest_dir accepts just the six unit steps. A longer displacement along
    // a direction, such as (2, 0), gives -1, and so does (1, 1), which is two steps away.
    const Case closest[] = {
        {0, 1, 0}, {1, 0, 1}, {1, -1, 2}, {0, -1, 3}, {-1, 0, 4}, {-1, 1, 5},
        {0, 0, -1}, {1, 1, -1}, {2, 0, -1}, {-1, -1, -1},
    };
    for (const Case &c : closest) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        EXPECT_EQ(closest_dir(c.dx, c.dy), c.dir);
    }
    // Five steps straight along a direction must map back to that direction, which ties approx_dir
    // to the dirx and diry tables.
    for (int d = 0; d < NUMDIRS; ++d)
        EXPECT_EQ(approx_dir(5 * dirx[d], 5 * diry[d]), d);
}

TEST_F(GeometryTest, PointInDirAtEdges)
{
    struct Case {
        bool wrap;
        int x, y, dir;
        int nx, ny, in, inside;
    };
    // The target is stored even when the answer is 0: from (4, 0) in direction 3 the outputs are
    // (4, -1). On a wrapping area x is reduced, so (9, 3) in direction 1 gives (0, 3). The last
    // two columns differ where the target is an edge cell: (5, 0) is in the area but not interior.
    const Case cases[] = {
        {true, 9, 3, 1, 0, 3, 1, 1},   {true, 0, 3, 4, 9, 3, 1, 1},
        {true, 0, 4, 5, 9, 5, 1, 0},   {true, 4, 5, 0, 4, 6, 0, 0},
        {true, 4, 0, 3, 4, -1, 0, 0},  {false, 9, 3, 1, 10, 3, 0, 0},
        {false, 0, 3, 4, -1, 3, 0, 0}, {false, 4, 2, 2, 5, 1, 1, 1},
        {false, 4, 1, 2, 5, 0, 1, 0},  {false, 3, 0, 3, 3, -1, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " dir " +
                     std::to_string(c.dir) + (c.wrap ? " wrapping" : " hexagon"));
        reset_world();
        init_world();
        if (c.wrap)
            wrap_area(10, 6);
        else
            hex_area(10, 6);
        // No row of the table expects -99, so an output that was left unwritten shows up as a
        // mismatch. The values are set again before the second call for the same reason.
        int nx = -99, ny = -99;
        EXPECT_EQ(point_in_dir(c.x, c.y, c.dir, &nx, &ny), c.in);
        EXPECT_EQ(nx, c.nx);
        EXPECT_EQ(ny, c.ny);
        nx = ny = -99;
        EXPECT_EQ(interior_point_in_dir(c.x, c.y, c.dir, &nx, &ny), c.inside);
        EXPECT_EQ(nx, c.nx);
        EXPECT_EQ(ny, c.ny);
    }
}

// The ring of radius d around (x0, y0), enumerated from the cells at hex
// distance d: each cell belongs to the side that starts at corner k and
// runs toward corner k + 1 (turn -1) or k - 1 (turn +1), at offset j from
// corner k; the walk takes the sides from corner s on.
std::vector<Cell> ring_cells(int x0, int y0, int d, int s, int turn)
{
    // Sorting the tuples yields the walk order: first the side, counted from the starting one,
    // then the offset along it. The radius d must be at least 1, since a centre cell has no side
    // and would fail the count below.
    std::vector<std::tuple<int, int, Cell>> keyed;
    for (int y = y0 - d; y <= y0 + d; ++y)
        for (int x = x0 - d; x <= x0 + d; ++x) {
            if (hex_len(x - x0, y - y0) != d)
                continue;
            int found = 0;
            for (int k = 0; k < NUMDIRS; ++k) {
                int other = (k - turn + NUMDIRS) % NUMDIRS;
                int kx = x0 + d * dirx[k], ky = y0 + d * diry[k];
                int ox = x0 + d * dirx[other], oy = y0 + d * diry[other];
                int j = hex_len(x - kx, y - ky);
                // A cell lies on a side when its distances to the two corners add up to the side
                // length d. The condition j < d leaves the far corner to the next side, where its
                // offset is 0; without it each corner would be listed twice.
                if (j < d && j + hex_len(x - ox, y - oy) == d) {
                    // Sides are renumbered so that corner s comes first: with s = 4, corner 4 gets
                    // key 0, corner 5 gets 1 and corner 1 gets (1 - 4 + 6) % 6 = 3. For a turn of
                    // +1 the corners are walked downward, yet the keys still rise with k.
                    keyed.emplace_back((k - s + NUMDIRS) % NUMDIRS, j, Cell{x, y});
                    ++found;
                }
            }
            EXPECT_EQ(found, 1) << x << "," << y;
        }
    std::sort(keyed.begin(), keyed.end());
    std::vector<Cell> out;
    for (auto &k : keyed)
        out.push_back(std::get<2>(k));
    // A hex ring of radius d has 6 * d cells, so this catches a cell that was missed by the scan
    // or counted on two sides.
    EXPECT_EQ(out.size(), static_cast<size_t>(6 * d));
    return out;
}

// What a ring search visits from the current generator state: the interior
// candidates in order (x reduced), the turn, and the state after its draws.
struct RingPlan {
    std::vector<Cell> interior;
    int turn;
    int32_t end_state;
};

// The plan makes the draws a search is expected to make and then puts the generator back, so that
// a search started right afterwards sees the same numbers. The order is one draw for the turn,
// then one per ring for its starting corner.
RingPlan plan_rings(int x0, int y0, int dist)
{
    int32_t saved = randstate;
    RingPlan plan;
    plan.turn = (xrandom(257) & 1) ? 1 : -1;
    // Rings beyond area.maxdim are neither walked nor drawn for, so a radius of 1000 costs no more
    // draws than maxdim.
    int limit = std::min<int>(dist, area.maxdim);
    for (int d = 1; d <= limit; ++d) {
        // The corner is drawn even when the ring turns out to have no interior cell. Skipping the
        // draw for such rings would shift the start of the later ones and the final state.
        int s = xrandom(6);
        for (const Cell &c : ring_cells(x0, y0, d, s, plan.turn))
            if (inside_area(c.first, c.second))
                plan.interior.push_back({wrapx(c.first), c.second});
    }
    plan.end_state = randstate;
    // Callers rely on this restore: they run the real search straight after planning, without
    // seeding again, and compare its final state with end_state.
    randstate = saved;
    return plan;
}

std::vector<Cell> visited;
std::set<Cell> passing;
// Rejecting each cell forces a search through its whole order, which leaves the complete list of
// tested cells in visited.
int never(int x, int y)
{
    visited.push_back({x, y});
    return 0;
}
// The cell is recorded before the answer is given, so the accepted cell is the last entry of
// visited. Cells in passing must be given with reduced x, which is how the plan stores them.
int in_passing(int x, int y)
{
    visited.push_back({x, y});
    return passing.count({x, y}) ? 1 : 0;
}

struct RingCase {
    bool wrap;
    int w, h;
    int x0, y0, dist;
};
// Besides ordinary centres, the table has a radius of 0, radii above the area's size, centres
// outside the area such as (-3, 20), and wrapping areas narrower than the rings, where the same
// cell can come up more than once in a single search.
const RingCase ring_cases[] = {
    {false, 12, 10, 6, 5, 4},    {false, 12, 10, 1, 8, 7},   {false, 12, 10, 11, 1, 30},
    {false, 12, 10, 6, 5, 0},    {false, 12, 10, -3, 20, 6}, {false, 12, 10, 9, 0, 12},
    {true, 8, 10, 0, 5, 3},      {true, 8, 10, 7, 1, 10},    {true, 8, 10, 3, 8, 6},
    {true, 8, 10, -20, 4, 9},    {true, 8, 10, 4, -3, 10},   {true, 5, 12, 2, 6, 40},
};

TEST_F(GeometryTest, RingWalkOrderAndDraws)
{
    // Indexed by turn + 1: slot 0 counts turns of -1 and slot 2 turns of +1, while slot 1 stays 0.
    // The checks at the end make sure that the seeds exercised both ways round.
    int turns_seen[3] = {0, 0, 0};
    for (const RingCase &c : ring_cases) {
        reset_world();
        init_world();
        if (c.wrap)
            wrap_area(c.w, c.h);
        else
            hex_area(c.w, c.h);
        for (int seed = 0; seed < 12; ++seed) {
            SCOPED_TRACE(std::to_string(c.x0) + "," + std::to_string(c.y0) + " r" +
                         std::to_string(c.dist) + " seed " + std::to_string(seed));
            init_xrandom(seed * 7919 + 3);
            RingPlan plan = plan_rings(c.x0, c.y0, c.dist);
            ++turns_seen[plan.turn + 1];
            visited.clear();
            int rx = -1, ry = -1;
            // plan_rings has restored the generator, so this search starts from the state the plan
            // was computed from. Order, repeats and final state can therefore be compared exactly.
            EXPECT_EQ(search_around(c.x0, c.y0, c.dist, never, &rx, &ry, 1), 0);
            EXPECT_EQ(visited, plan.interior);
            EXPECT_EQ(randstate, plan.end_state);
            // The centre is never tested.
            if (c.dist < c.w / 2 || !c.wrap) {
                // The check is skipped for wide rings on a wrapping area, as these can come back
                // to the centre's own cell: with width 8, the ring of radius 8 contains x0 + 8,
                // which reduces to x0.
                EXPECT_EQ(std::count(visited.begin(), visited.end(),
                                     Cell{wrapx(c.x0), c.y0}),
                          0);
            }
            // The first passing cell in that order is found.
            if (plan.interior.size() > 3) {
                // With more than three candidates the middle index and the last index differ; for
                // four they are 2 and 3. Two passing cells show that the search takes the earlier
                // one.
                passing = {plan.interior[plan.interior.size() / 2],
                           plan.interior[plan.interior.size() - 1]};
                // The earliest match is looked up instead of assuming the middle cell, because on
                // a wrapping area the last cell may also occur further forward in the order.
                auto first = std::find_if(plan.interior.begin(), plan.interior.end(),
                                          [](const Cell &cell) { return passing.count(cell); });
                // The first search has moved the generator on, so the seed is set again to get the
                // same order.
                init_xrandom(seed * 7919 + 3);
                visited.clear();
                EXPECT_EQ(search_around(c.x0, c.y0, c.dist, in_passing, &rx, &ry, 1), 1);
                EXPECT_EQ(Cell(rx, ry), *first);
                EXPECT_EQ(visited.back(), *first);
            }
        }
    }
    EXPECT_GT(turns_seen[0], 0);
    EXPECT_GT(turns_seen[2], 0);
}

TEST_F(GeometryTest, SearchAroundWithNoRings)
{
    hex_area(10, 10);
    int32_t before = randstate;
    visited.clear();
    int rx = 77, ry = 77;
    EXPECT_EQ(search_around(5, 5, 0, never, &rx, &ry, 1), 0);
    EXPECT_TRUE(visited.empty());
    // The turn is drawn even with no rings to walk. The result variables keep their 77 when
    // nothing is found.
    EXPECT_EQ(draws_between(before, randstate), 1);
    EXPECT_EQ(rx, 77);
    // A radius beyond maxdim walks maxdim rings: one draw each, plus the
    // turn, even when the rings lie outside the area.
    before = randstate;
    search_around(5, 5, 1000, never, &rx, &ry, 1);
    EXPECT_EQ(draws_between(before, randstate), 1 + area.maxdim);
    before = randstate;
    search_around(500, -400, 6, never, &rx, &ry, 1);
    EXPECT_EQ(draws_between(before, randstate), 1 + 6);
}

int counting_calls = 0;
int count_raise = 1;
std::set<Cell> counting_pass;
// The callback adds count_raise to the search's counter whether or not the cell passes. Tests set
// count_raise and counting_pass beforehand to choose how quickly the limit is reached and which
// cells are accepted.
int counting_test(int x, int y, int *counter)
{
    ++counting_calls;
    visited.push_back({x, y});
    *counter += count_raise;
    return counting_pass.count({x, y}) ? 1 : 0;
}

TEST_F(GeometryTest, LimitedSearchCounterRule)
{
    hex_area(12, 10);
    struct Case {
        int raise, limit;
        int calls;  // -1: every interior candidate
    };
    // The search stops after the first test that brings the counter to the limit or past it. With
    // a raise of 2 and a limit of 5 the counter runs 2, 4, 6, hence three calls. A raise of 0
    // stays below 1, and four rings hold at most 6 + 12 + 18 + 24 = 60 cells, so a limit of 1000
    // is out of reach.
    const Case cases[] = {
        {1, 5, 5}, {1, 1, 1}, {3, 3, 1}, {2, 5, 3}, {0, 1, -1}, {1, 1000, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.raise) + " to " + std::to_string(c.limit));
        init_xrandom(99);
        RingPlan plan = plan_rings(6, 5, 4);
        visited.clear();
        counting_calls = 0;
        count_raise = c.raise;
        counting_pass.clear();
        int rx, ry;
        EXPECT_EQ(limited_search_around(6, 5, 4, counting_test, &rx, &ry, 1, c.limit), 0);
        size_t want = c.calls < 0 ? plan.interior.size() : static_cast<size_t>(c.calls);
        EXPECT_EQ(visited.size(), want);
        // Whatever was tested must be a prefix of the unrestricted ring order: the limit cuts the
        // walk short but does not change its sequence.
        EXPECT_TRUE(std::equal(visited.begin(), visited.end(), plan.interior.begin()));
    }
    // A passing cell ends the search with 1 even when it also reaches the
    // limit.
    init_xrandom(99);
    RingPlan plan = plan_rings(6, 5, 4);
    // The third candidate passes in the same call that raises the counter to the limit of 3, so
    // both endings apply at once.
    counting_pass = {plan.interior[2]};
    count_raise = 1;
    visited.clear();
    int rx = -1, ry = -1;
    EXPECT_EQ(limited_search_around(6, 5, 4, counting_test, &rx, &ry, 1, 3), 1);
    EXPECT_EQ(Cell(rx, ry), plan.interior[2]);
    // A limit of 0 or less: the first candidate, interior or not, ends the
    // search after the turn and the first ring's draws; an interior one is
    // tested first, and passing it finds the cell.
    struct LimitCase {
        int y0, limit;
        bool passes;
        size_t calls;
        int found;
    };
    const LimitCase limit_cases[] = {
        {5, 0, false, 1, 0},   {5, -3, false, 1, 0},  {5, 0, true, 1, 1},
        {5, -1, true, 1, 1},   {-50, 0, false, 0, 0}, {-50, -2, true, 0, 0},
    };
    for (const LimitCase &c : limit_cases) {
        SCOPED_TRACE("centre row " + std::to_string(c.y0) + ", limit " + std::to_string(c.limit)
                     + (c.passes ? ", passing" : ""));
        init_xrandom(7);
        // The plan uses row 5 even when the case has its centre at row -50. There no candidate is
        // interior, so the callback is not called and the cell put into counting_pass has no
        // effect.
        RingPlan first = plan_rings(6, 5, 1);
        ASSERT_FALSE(first.interior.empty());
        counting_pass.clear();
        if (c.passes)
            counting_pass = {first.interior[0]};
        init_xrandom(7);
        int32_t before = randstate;
        visited.clear();
        rx = ry = -1;
        EXPECT_EQ(limited_search_around(6, c.y0, 4, counting_test, &rx, &ry, 1, c.limit), c.found);
        EXPECT_EQ(visited.size(), c.calls);
        if (c.calls > 0) {
            EXPECT_EQ(visited[0], first.interior[0]);
        }
        if (c.found) {
            EXPECT_EQ(Cell(rx, ry), first.interior[0]);
        }
        EXPECT_EQ(draws_between(before, randstate), 2);
    }
    counting_pass.clear();
    // With the counter below the limit, non-interior rings do not end it.
    count_raise = 0;
    int32_t before = randstate;
    visited.clear();
    EXPECT_EQ(limited_search_around(6, -50, 4, counting_test, &rx, &ry, 1, 1), 0);
    EXPECT_TRUE(visited.empty());
    // One draw for the turn and one for each of the four rings: the walk ran to its full radius
    // although no cell could be tested.
    EXPECT_EQ(draws_between(before, randstate), 5);
}

std::vector<Cell> applied;
void record_apply(int x, int y) { applied.push_back({x, y}); }

TEST_F(GeometryTest, SearchAndApplyStopsAtFirstFailure)
{
    for (bool wrap : {false, true}) {
        SCOPED_TRACE(wrap ? "wrapping" : "hexagon");
        reset_world();
        init_world();
        if (wrap)
            wrap_area(8, 10);
        else
            hex_area(12, 10);
        init_xrandom(4242);
        RingPlan plan = plan_rings(4, 5, 3);
        // The test uses plan entries up to index 4, so the plan must be long enough. A radius of 3
        // spans seven columns, fewer than the wrapping width of 8, so no cell repeats and the
        // fifth is truly absent from the passing set.
        ASSERT_GT(plan.interior.size(), 8u);
        // Centre first, then the rings; the fifth ring cell fails.
        passing.clear();
        passing.insert({4, 5});
        for (int i = 0; i < 4; ++i)
            passing.insert(plan.interior[i]);
        init_xrandom(4242);
        visited.clear();
        applied.clear();
        int rx = -1, ry = -1;
        // The return value is 0 although five cells were applied, since a later cell failed. What
        // was applied before the failure stays applied, and the outputs hold the last cell that
        // passed, not the one that failed.
        EXPECT_EQ(search_and_apply(4, 5, 3, in_passing, &rx, &ry, 1, record_apply), 0);
        std::vector<Cell> want_applied = {{4, 5}};
        want_applied.insert(want_applied.end(), plan.interior.begin(), plan.interior.begin() + 4);
        EXPECT_EQ(applied, want_applied);
        std::vector<Cell> want_tested = want_applied;
        want_tested.push_back(plan.interior[4]);
        EXPECT_EQ(visited, want_tested);
        EXPECT_EQ(Cell(rx, ry), plan.interior[3]);
        // A failing centre ends it at once, after the turn's draw.
        passing.clear();
        // The generator is not seeded again here, because only the number of draws matters: the
        // failing centre ends the search before any ring corner is drawn.
        int32_t before = randstate;
        visited.clear();
        applied.clear();
        rx = ry = -1;
        EXPECT_EQ(search_and_apply(4, 5, 3, in_passing, &rx, &ry, 1, record_apply), 0);
        EXPECT_EQ(visited, std::vector<Cell>{Cell(4, 5)});
        EXPECT_TRUE(applied.empty());
        EXPECT_EQ(rx, -1);
        EXPECT_EQ(draws_between(before, randstate), 1);
        // Everything passes: the whole ring order is applied.
        init_xrandom(4242);
        passing.clear();
        passing.insert({4, 5});
        for (const Cell &cell : plan.interior)
            passing.insert(cell);
        applied.clear();
        visited.clear();
        search_and_apply(4, 5, 3, in_passing, &rx, &ry, 1, record_apply);
        EXPECT_EQ(applied.size(), 1 + plan.interior.size());
        // Matching the plan's end state shows that testing and applying the centre costs no draw
        // of its own.
        EXPECT_EQ(randstate, plan.end_state);
    }
}

// The walks as defined: every row of the hexagon, every column of each
// row, nothing skipped before the membership test.
std::vector<Cell> reference_walk(int x0, int y0, int dist, int ylo, int yhi, int mindist)
{
    // Repeated cells are kept, since the walks are expected to hand them over repeatedly as well.
    // A negative dist gives an empty list because the row loop starts beyond its end.
    std::vector<Cell> out;
    if (dist > area.maxdim)
        dist = area.maxdim;
    // The inner bounds trim a square to a hexagon, taking columns off the left below the centre
    // and off the right above it. With dist 1 the row y0 - 1 covers x0 to x0 + 1, and the row y0 +
    // 1 covers x0 - 1 to x0, which makes 2 + 3 + 2 = 7 cells.
    for (int y = y0 - dist; y <= y0 + dist; ++y)
        for (int x = x0 - dist + std::max(0, y0 - y); x <= x0 + dist - std::max(0, y - y0); ++x)
            if (in_area(x, y) && y >= ylo && y <= yhi && distance(x, y, x0, y0) >= mindist)
                out.push_back({wrapx(x), y});
    return out;
}

int stop_after = -1;
void walk_record(int x, int y)
{
    applied.push_back({x, y});
    // A negative stop_after means the walk is not asked to stop. Otherwise the request is raised
    // once that many cells have been recorded, counting whatever applied held before, so applied
    // has to be cleared first.
    if (stop_after >= 0 && static_cast<int>(applied.size()) >= stop_after)
        stop_apply = 1;
}

TEST_F(GeometryTest, AreaWalksMatchUnclippedWalk)
{
    struct Case {
        bool wrap;
        int w, h;
    };
    const Case areas[] = {{false, 12, 10}, {true, 8, 10}, {false, 5, 10}, {true, 3, 20}};
    // Some centres lie outside the areas, such as (-5, 3) and (3, 40), so a walk may overlap an
    // area only in part or not at all. The radii run from -1, which visits nothing, to 100, which
    // must be cut to maxdim.
    const int centres[][2] = {{4, 5}, {0, 0}, {11, 9}, {-5, 3}, {3, 40}, {7, 1}, {2, 8}};
    const int radii[] = {-1, 0, 1, 2, 4, 5, 7, 12, 100};
    bool repeated = false;
    for (const Case &a : areas) {
        reset_world();
        init_world();
        if (a.wrap)
            wrap_area(a.w, a.h);
        else
            hex_area(a.w, a.h);
        for (auto &c : centres)
            for (int r : radii) {
                SCOPED_TRACE(std::to_string(a.w) + "x" + std::to_string(a.h) + " at " +
                             std::to_string(c[0]) + "," + std::to_string(c[1]) + " r" +
                             std::to_string(r));
                stop_after = -1;
                applied.clear();
                apply_to_area(c[0], c[1], r, walk_record);
                // The plain walk covers rows 1 to height - 2 and the one with the edge rows 0 to
                // height - 1. INT_MIN as the minimum distance switches that filter off.
                EXPECT_EQ(applied, reference_walk(c[0], c[1], r, 1, a.h - 2, INT_MIN));
                // Cells are counted by their reduced coordinates, so two columns that differ by
                // the width fall on the same key and show up as a repeat.
                std::map<Cell, int> seen;
                for (const Cell &cell : applied)
                    repeated |= ++seen[cell] > 1;
                applied.clear();
                apply_to_area_plus_edge(c[0], c[1], r, walk_record);
                EXPECT_EQ(applied, reference_walk(c[0], c[1], r, 0, a.h - 1, INT_MIN));
                // A minimum of 0 keeps the centre. With 2 the distance is the wrapped one: on
                // width 8 a cell seven columns away measures 1 and is left out, although its
                // offset exceeds the minimum.
                for (int mind : {0, 2}) {
                    applied.clear();
                    apply_to_ring(c[0], c[1], mind, r, walk_record);
                    EXPECT_EQ(applied, reference_walk(c[0], c[1], r, 1, a.h - 2, mind));
                }
            }
    }
    // A radius above width / 2 on a wrapping area hands cells over more
    // than once.
    EXPECT_TRUE(repeated);
}

TEST_F(GeometryTest, AreaWalkEdgesAndStopping)
{
    hex_area(10, 6);
    applied.clear();
    stop_after = -1;
    // Row 1 with radius 1: row 0 is left out, but the hexagon's left edge
    // cell (2, 1) and the cells of row 2 are visited.
    apply_to_area(3, 1, 1, walk_record);
    EXPECT_EQ(applied, (std::vector<Cell>{{2, 1}, {3, 1}, {4, 1}, {2, 2}, {3, 2}}));
    EXPECT_FALSE(inside_area(2, 1));
    applied.clear();
    apply_to_area_plus_edge(3, 1, 1, walk_record);
    EXPECT_EQ(applied,
              (std::vector<Cell>{{3, 0}, {4, 0}, {2, 1}, {3, 1}, {4, 1}, {2, 2}, {3, 2}}));
    // The callback ends the walk through stop_apply.
    applied.clear();
    stop_after = 3;
    apply_to_area(4, 3, 3, walk_record);
    EXPECT_EQ(applied.size(), 3u);
    EXPECT_EQ(stop_apply, 1);
    // The next walk clears it first; the other walks cannot be stopped.
    applied.clear();
    stop_after = -1;
    apply_to_area(4, 3, 1, walk_record);
    EXPECT_EQ(applied.size(), 7u);
    applied.clear();
    stop_after = 2;
    apply_to_area_plus_edge(4, 3, 1, walk_record);
    EXPECT_EQ(applied.size(), 7u);
    applied.clear();
    // With a minimum distance of 0 the ring walk covers the same seven cells, the centre and its
    // six neighbours. The callback still asks to stop after two, and the request is not honoured.
    apply_to_ring(4, 3, 0, 1, walk_record);
    EXPECT_EQ(applied.size(), 7u);
    stop_after = -1;
}

// Models of the random-cell functions, written from their definitions.
int model_random_point(int *x, int *y)
{
    // Each try costs two draws, rejected or not, and at most 500 are made. After a failure the
    // outputs hold the last rejected cell, which the comparison with the real function also
    // covers.
    for (int i = 0; i < 500; ++i) {
        *x = xrandom(area.width);
        *y = 1 + xrandom(area.height - 2);
        if (inside_area(*x, *y))
            return 1;
    }
    return 0;
}

int model_random_edge_point(int *x, int *y)
{
    // A wrapping area has edge cells only in its top and bottom rows, so any column will do and no
    // try is rejected.
    if (area.xwrap) {
        *x = xrandom(area.width);
        int odd = xrandom(257) % 2;
        *y = odd ? 0 : area.height - 1;
        return 1;
    }
    // The top and bottom edges of the hexagon each have e = width - hh cells, and each of the four
    // other sides is drawn from hh positions.
    int hh = area.halfheight, e = area.width - hh;
    for (int i = 0; i < 500; ++i) {
        int pct = e * 100 / (hh + area.width);
        // The percentage draw is made only when pct lies between 1 and 99. With hh = 5 and width
        // 12, e is 7 and pct is 700 / 17 = 41. With width 5, e is 0, so pct is 0 and the draw is
        // skipped; this also keeps xrandom(e) from being called with 0.
        bool horizontal = pct > 0 && (pct >= 100 || xrandom(100) < pct);
        if (horizontal) {
            // Row 0 is cut off on the left, so its columns run from hh to width - 1. The top row
            // is cut off on the right and runs from 0 to e - 1.
            if (xrandom(257) % 2) {
                *x = hh + xrandom(e);
                *y = 0;
            } else {
                *x = xrandom(e);
                *y = area.height - 1;
            }
        } else if (xrandom(257) % 2) {
            if (xrandom(257) % 2) {
                // One draw fixes both coordinates here, since x + y stays at width - 1 + hh all
                // along this side. The lower left side works the same way, with x + y = hh.
                int r = xrandom(hh);
                *x = area.width - 1 - r;
                *y = hh + r;
            } else {
                *x = area.width - 1;
                *y = xrandom(hh);
            }
        } else if (xrandom(257) % 2) {
            *x = 0;
            *y = hh + xrandom(hh);
        } else {
            int r = xrandom(hh);
            *x = r;
            *y = hh - r;
        }
        // A drawn position that is not an edge cell of the area is rejected, and the whole choice
        // of side starts over with fresh draws.
        if (in_area(*x, *y) && !inside_area(*x, *y))
            return 1;
    }
    return 0;
}

int model_near(int x0, int y0, int dx, int dy, int within, int *x, int *y)
{
    // Offsets are drawn from a box, -dx to dx by -dy to dy, and then rejected unless the cell is
    // interior and close enough. The x is left unreduced, so on a wrapping area it may be negative
    // or beyond the width.
    for (int i = 0; i < 500; ++i) {
        *x = x0 + xrandom(2 * dx + 1) - dx;
        *y = y0 + xrandom(2 * dy + 1) - dy;
        if (inside_area(*x, *y) && distance(x0, y0, *x, *y) <= within)
            return 1;
    }
    return 0;
}

TEST_F(GeometryTest, RandomCellsDrawAsModelled)
{
    struct Case {
        bool wrap;
        int w, h;
    };
    // Height 3 leaves row 1 as the only interior row. The two searches centred on (4, 5) draw rows
    // 2 to 8 and 3 to 7 there, so they use up all 500 tries and the failure path is compared as
    // well.
    const Case areas[] = {{false, 12, 10}, {true, 8, 10}, {false, 5, 10}, {false, 9, 3},
                          {true, 20, 3}};
    for (const Case &a : areas) {
        reset_world();
        init_world();
        if (a.wrap)
            wrap_area(a.w, a.h);
        else
            hex_area(a.w, a.h);
        for (int seed = 0; seed < 60; ++seed) {
            SCOPED_TRACE(std::to_string(a.w) + "x" + std::to_string(a.h) + " seed " +
                         std::to_string(seed));
            struct Op {
                const char *name;
                std::function<int(int *, int *)> real, model;
                bool edge;
            };
            // The distance bound given to the model is the difference of the two ranges: 5 and 2
            // give 3, while 2 and 2 give 0, which only the centre itself can meet.
            const Op ops[] = {
                {"random_point", random_point, model_random_point, false},
                {"random_edge_point", random_edge_point, model_random_edge_point, true},
                {"random_point_near",
                 [](int *x, int *y) { return random_point_near(4, 5, 3, x, y); },
                 [](int *x, int *y) { return model_near(4, 5, 3, 3, 3, x, y); }, false},
                {"random_point_in_area",
                 [](int *x, int *y) { return random_point_in_area(4, 5, 5, 2, x, y); },
                 [](int *x, int *y) { return model_near(4, 5, 5, 2, 3, x, y); }, false},
                {"random_point_in_area equal",
                 [](int *x, int *y) { return random_point_in_area(3, 1, 2, 2, x, y); },
                 [](int *x, int *y) { return model_near(3, 1, 2, 2, 0, x, y); }, false},
            };
            for (const Op &op : ops) {
                SCOPED_TRACE(op.name);
                init_xrandom(seed * 31 + 1);
                int mx = -1, my = -1;
                int mr = op.model(&mx, &my);
                int32_t model_end = randstate;
                // Model and function start from the same seed, so equal results and equal final
                // states mean that they made the same number of draws, including those for
                // rejected tries.
                init_xrandom(seed * 31 + 1);
                int rx = -1, ry = -1;
                EXPECT_EQ(op.real(&rx, &ry), mr);
                EXPECT_EQ(Cell(rx, ry), Cell(mx, my));
                EXPECT_EQ(randstate, model_end);
                if (mr && op.edge) {
                    EXPECT_TRUE(in_area(rx, ry));
                    EXPECT_FALSE(inside_area(rx, ry));
                } else if (mr) {
                    EXPECT_TRUE(inside_area(rx, ry));
                }
            }
        }
    }
}

TEST_F(GeometryTest, RandomCellSpecialCases)
{
    {
        // Without an area nothing is found and nothing crashes.
        int x = 0, y = 0;
        EXPECT_EQ(random_edge_point(&x, &y), 0);
        EXPECT_EQ(random_point(&x, &y), 0);
    }
    hex_area(12, 10);
    int x = -1, y = -1;
    int32_t before = randstate;
    // A radius of 0 or less fails for random_point_near without touching the generator.
    EXPECT_EQ(random_point_near(5, 5, 0, &x, &y), 0);
    EXPECT_EQ(random_point_near(5, 5, -3, &x, &y), 0);
    EXPECT_EQ(randstate, before);
    // With no positive range random_point_in_area stores the centre and draws nothing. It returns
    // 1 for the interior cell (5, 5) and 0 for (0, 5) on the edge, but the outputs are written in
    // both cases.
    EXPECT_EQ(random_point_in_area(5, 5, 0, -2, &x, &y), 1);
    EXPECT_EQ(Cell(x, y), Cell(5, 5));
    EXPECT_EQ(random_point_in_area(0, 5, -1, 0, &x, &y), 0);
    EXPECT_EQ(Cell(x, y), Cell(0, 5));
    EXPECT_EQ(randstate, before);
    // Equal ranges: only the centre qualifies.
    int successes = 0;
    // The box is 7 by 7, so a try hits the centre about once in 49. Several seeds are used, as a
    // run of 500 tries may still miss it.
    for (int seed = 0; seed < 50; ++seed) {
        init_xrandom(seed);
        if (random_point_in_area(5, 5, 3, 3, &x, &y)) {
            ++successes;
            EXPECT_EQ(Cell(x, y), Cell(5, 5));
        }
    }
    EXPECT_GT(successes, 0);
    // On a wrapping area the x of a cell near the seam is not reduced.
    reset_world();
    init_world();
    wrap_area(8, 10);
    bool negative = false;
    // The loop ends at the first negative x, which a centre in column 0 with radius 3 yields
    // readily; -3 is the lowest it can be. distance() still measures such a column correctly, as
    // the bound on it shows.
    for (int seed = 0; seed < 50 && !negative; ++seed) {
        init_xrandom(seed);
        ASSERT_EQ(random_point_near(0, 5, 3, &x, &y), 1);
        negative = x < 0;
        EXPECT_GE(x, -3);
        EXPECT_LE(distance(0, 5, x, y), 3);
    }
    EXPECT_TRUE(negative);
    // Every wrapping edge point is accepted at once: one draw of the
    // column, one of the row.
    before = randstate;
    ASSERT_EQ(random_edge_point(&x, &y), 1);
    EXPECT_EQ(draws_between(before, randstate), 2);
    EXPECT_TRUE(y == 0 || y == 9);
}

// Path walks: every call of the step callback, and its answers.
struct PathCall {
    int x, y, dir, j, count;
    bool operator==(const PathCall &o) const
    {
        return x == o.x && y == o.y && dir == o.dir && j == o.j && count == o.count;
    }
};
std::vector<PathCall> path_calls;
std::function<int(const PathCall &)> path_answer;
int path_step(int x, int y, int dir, int j, int count)
{
    // The call is recorded before the answer is asked for, so a call that ends the walk is listed
    // too. path_answer must be set first, because calling an empty std::function throws.
    path_calls.push_back({x, y, dir, j, count});
    return path_answer(path_calls.back());
}
std::set<int> refused_dirs;
int path_dirtest(int, int, int dir) { return refused_dirs.count(dir) ? 0 : 1; }
int sort_calls = 0;
// Returning count unchanged keeps the whole list and alters only its order.
int path_reverse_sort(int, int, int *dirs, int count)
{
    ++sort_calls;
    std::reverse(dirs, dirs + count);
    return count;
}
// The array is left alone, so returning 1 keeps just the first candidate.
int path_shorten_sort(int, int, int *, int)
{
    ++sort_calls;
    return 1;
}

TEST_F(GeometryTest, PathCandidates)
{
    hex_area(20, 20);
    struct Case {
        int dx, dy;
        std::vector<int> list;   // candidates in order
        std::vector<int> extra;  // appended when none is taken
    };
    // A displacement along a direction has one shortest candidate, and one between two directions
    // has both. The extras are the directions just outside that list: for {0, 1} they are 5 and 2,
    // and for {5, 0} they are 4 and 1.
    const std::vector<Case> cases = {
        {0, 3, {0}, {5, 1}},   {0, -3, {3}, {2, 4}}, {3, 0, {1}, {0, 2}},
        {-3, 0, {4}, {3, 5}},  {-3, 3, {5}, {4, 0}}, {3, -3, {2}, {1, 3}},
        {3, 1, {0, 1}, {5, 2}}, {3, -1, {1, 2}, {0, 3}}, {1, -3, {2, 3}, {1, 4}},
        {-3, -1, {3, 4}, {2, 5}}, {-3, 1, {4, 5}, {3, 0}}, {-1, 3, {5, 0}, {4, 1}},
        {2, 2, {0, 1}, {5, 2}}, {-2, -2, {3, 4}, {2, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        path_calls.clear();
        path_answer = [](const PathCall &) { return 0; };
        refused_dirs.clear();
        apply_to_path(8, 8, 8 + c.dx, 8 + c.dy, nullptr, nullptr, path_step, 0);
        // Offered again and again from the same cell for 500 steps.
        size_t per_step = c.list.size() + c.extra.size();
        ASSERT_EQ(path_calls.size(), 500 * per_step);
        std::vector<PathCall> want;
        // The index j runs on from the list into the extras, while count is the length of the
        // group being offered. For (0, 3) the calls carry j and count of 0 and 1, then 1 and 2,
        // then 2 and 2.
        for (size_t j = 0; j < c.list.size(); ++j)
            want.push_back({8, 8, c.list[j], static_cast<int>(j), static_cast<int>(c.list.size())});
        for (size_t k = 0; k < c.extra.size(); ++k)
            want.push_back({8, 8, c.extra[k], static_cast<int>(c.list.size() + k),
                            static_cast<int>(c.extra.size())});
        EXPECT_EQ(std::vector<PathCall>(path_calls.begin(), path_calls.begin() + per_step),
                  want);
        EXPECT_EQ(std::vector<PathCall>(path_calls.end() - per_step, path_calls.end()), want);
        // Shortest only: no extra candidates.
        path_calls.clear();
        apply_to_path(8, 8, 8 + c.dx, 8 + c.dy, nullptr, nullptr, path_step, 1);
        EXPECT_EQ(path_calls.size(), 500 * c.list.size());
    }
}

TEST_F(GeometryTest, PathCallbacksChooseAndEnd)
{
    hex_area(20, 20);
    // dirtest filters every candidate, the extra ones too.
    refused_dirs = {0, 5};
    path_calls.clear();
    path_answer = [](const PathCall &) { return 0; };
    sort_calls = 0;
    apply_to_path(8, 8, 11, 9, path_dirtest, path_reverse_sort, path_step, 0);
    ASSERT_GE(path_calls.size(), 2u);
    // Only E is left of (NE, E); of the extras (NW, SE) only SE.
    EXPECT_EQ(path_calls[0], (PathCall{8, 8, 1, 0, 1}));
    EXPECT_EQ(path_calls[1], (PathCall{8, 8, 2, 1, 1}));
    // Once the filter has run, both groups are down to a single direction, and the sort callback
    // is not called for a group of one.
    EXPECT_EQ(sort_calls, 0);
    // dirsort reorders the list and the extras, and may shorten the list.
    refused_dirs.clear();
    path_calls.clear();
    apply_to_path(8, 8, 11, 9, path_dirtest, path_reverse_sort, path_step, 0);
    EXPECT_EQ(std::vector<PathCall>(path_calls.begin(), path_calls.begin() + 4),
              (std::vector<PathCall>{{8, 8, 1, 0, 2}, {8, 8, 0, 1, 2}, {8, 8, 2, 2, 2},
                                     {8, 8, 5, 3, 2}}));
    // The sort runs for the list and again for the extras in each of the 500 steps, which makes
    // 1000 calls.
    EXPECT_EQ(sort_calls, 1000);
    path_calls.clear();
    apply_to_path(8, 8, 11, 9, nullptr, path_shorten_sort, path_step, 0);
    // The returned length of 1 shortens the list but not the extras: both are still offered with a
    // count of 2, and j continues from the shortened list at 1.
    EXPECT_EQ(std::vector<PathCall>(path_calls.begin(), path_calls.begin() + 3),
              (std::vector<PathCall>{{8, 8, 0, 0, 1}, {8, 8, 5, 1, 2}, {8, 8, 2, 2, 2}}));
    // A negative answer ends the walk at once.
    path_calls.clear();
    path_answer = [](const PathCall &) { return -1; };
    apply_to_path(8, 8, 11, 9, nullptr, nullptr, path_step, 0);
    EXPECT_EQ(path_calls.size(), 1u);
    // Taking the first candidate each time walks a shortest path and
    // arrives.
    path_calls.clear();
    path_answer = [](const PathCall &c) { return c.j == 0 ? 1 : 0; };
    apply_to_path(3, 12, 11, 9, nullptr, nullptr, path_step, 0);
    EXPECT_EQ(static_cast<int>(path_calls.size()), distance(3, 12, 11, 9));
    // Taking only the second extra candidate when it is offered: a detour
    // that still makes a step per turn.
    path_calls.clear();
    // An index of 3 exists only when the list holds two directions, so this takes the last extra.
    // From (8, 8) that is direction 2, (1, -1), and the next offer therefore comes from (9, 7).
    path_answer = [](const PathCall &c) { return c.count == 2 && c.j == 3 ? 1 : 0; };
    apply_to_path(8, 8, 11, 9, nullptr, nullptr, path_step, 0);
    EXPECT_EQ(path_calls[3], (PathCall{8, 8, 2, 3, 2}));
    EXPECT_EQ(path_calls[4].x, 9);
    EXPECT_EQ(path_calls[4].y, 7);
    // From a cell outside the interior nothing is offered.
    path_calls.clear();
    path_answer = [](const PathCall &) { return 1; };
    // Column 0 is an edge column, so (0, 15) is not interior and the walk ends before its first
    // offer.
    apply_to_path(0, 15, 3, 15, nullptr, nullptr, path_step, 0);
    EXPECT_TRUE(path_calls.empty());
    // Starting at the end: nothing.
    apply_to_path(8, 8, 8, 8, nullptr, nullptr, path_step, 0);
    EXPECT_TRUE(path_calls.empty());
}

TEST_F(GeometryTest, PathCrossesSeamTheShortWay)
{
    wrap_area(10, 6);
    path_answer = [](const PathCall &c) { return c.j == 0 ? 1 : 0; };
    struct Case {
        int x1, y1, x2, y2;
        std::vector<Cell> cells;  // where the callback was asked
    };
    // The cells are the ones the walk leaves from, so the destination is missing. From (8, 3) to
    // (1, 3) on width 10, dx = -7 becomes 3, giving columns 8, 9 and 0. In the last row, 11 and -9
    // both reduce to 1, so start and end are the same cell.
    const std::vector<Case> cases = {
        {8, 3, 1, 3, {{8, 3}, {9, 3}, {0, 3}}},
        {1, 3, 8, 3, {{1, 3}, {0, 3}, {9, 3}}},
        {9, 2, 0, 4, {{9, 2}, {9, 3}, {9, 4}}},
        {2, 2, 5, 2, {{2, 2}, {3, 2}, {4, 2}}},
        // Called with an x outside 0..width-1, the walk still arrives.
        {-2, 3, 1, 3, {{8, 3}, {9, 3}, {0, 3}}},
        {11, 3, -9, 3, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x1) + " to " + std::to_string(c.x2));
        path_calls.clear();
        apply_to_path(c.x1, c.y1, c.x2, c.y2, nullptr, nullptr, path_step, 0);
        std::vector<Cell> cells;
        for (const PathCall &p : path_calls)
            cells.push_back({p.x, p.y});
        EXPECT_EQ(cells, c.cells);
    }
}

TEST_F(GeometryTest, StraightLine)
{
    hex_area(20, 20);
    visited.clear();
    int rx = -1, ry = -1;
    // Neighbouring cells have nothing between them. The walk takes the steps strictly between the
    // ends, so a distance of 1 or 0 tests no cell.
    EXPECT_EQ(search_straight_line(5, 5, 6, 5, never, &rx, &ry), 0);
    EXPECT_EQ(search_straight_line(5, 5, 5, 5, never, &rx, &ry), 0);
    EXPECT_TRUE(visited.empty());
    EXPECT_EQ(search_straight_line(2, 10, 8, 10, never, &rx, &ry), 0);
    EXPECT_EQ(visited, (std::vector<Cell>{{3, 10}, {4, 10}, {5, 10}, {6, 10}, {7, 10}}));
    // n = 6 steps; x and y by truncating division.
    visited.clear();
    EXPECT_EQ(search_straight_line(10, 10, 14, 12, never, &rx, &ry), 0);
    // Step i from 1 to 5 gives x = 10 + 4i / 6 and y = 10 + 2i / 6. Step 1 is thus the starting
    // cell again, and steps 3 and 4 both give (12, 11), so a callback must cope with repeats.
    EXPECT_EQ(visited,
              (std::vector<Cell>{{10, 10}, {11, 10}, {12, 11}, {12, 11}, {13, 11}}));
    passing = {{12, 11}};
    visited.clear();
    EXPECT_EQ(search_straight_line(10, 10, 14, 12, in_passing, &rx, &ry), 1);
    EXPECT_EQ(Cell(rx, ry), Cell(12, 11));
    EXPECT_EQ(visited.size(), 3u);
    // On a wrapping area the line does not wrap: it runs through the
    // middle although the distance is measured across the seam.
    reset_world();
    init_world();
    wrap_area(10, 6);
    visited.clear();
    EXPECT_EQ(search_straight_line(1, 3, 9, 3, never, &rx, &ry), 0);
    // Across the seam the distance is 2, so there is one step between the ends, at x = 1 + 8 * 1 /
    // 2 = 5.
    EXPECT_EQ(visited, std::vector<Cell>{Cell(5, 3)});
}

TEST_F(GeometryTest, LatitudeAndLongitude)
{
    hex_area(10, 6);
    int lat = 1, lon = 1;
    // Until the test sets a circumference both outputs come back as 0; they start at 1 so that the
    // write is visible.
    xy_to_latlong(4, 3, 500, 0, &lat, &lon);
    EXPECT_EQ(lat, 0);
    EXPECT_EQ(lon, 0);
    world.circumference = 21600;  // one minute per cell
    struct Case {
        int x, y, xf, yf, latitude, longitude;
        int lat, lon;
    };
    // Longitudes are brought into -10799 to 10800 by whole turns of 21600: 10801 becomes -10799,
    // and 50000 - 2 * 21600 = 6800. Fractions of a minute are dropped, so half a cell up from the
    // middle row still gives latitude 0.
    const Case cases[] = {
        // (4, 3) + 500 is the middle: u = 0.
        {4, 3, 500, 0, 0, 0, 0, 0},
        {4, 4, 500, 0, 0, 0, 1, 0},
        {4, 3, 500, 500, 0, 0, 0, 0},
        {7, 3, 500, 0, 0, 0, 0, 3},
        {4, 5, 0, 0, 10, 0, 12, 0},
        {4, 3, 500, 0, 0, 10800, 0, 10800},
        {4, 3, 500, 0, 0, 10801, 0, -10799},
        {4, 3, 500, 0, 0, -10800, 0, 10800},
        {4, 3, 500, 0, 0, -10799, 0, -10799},
        {4, 3, 500, 0, 0, 50000, 0, 6800},
        {4, 3, 500, 0, 0, -50000, 0, -6800},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " lon " +
                     std::to_string(c.longitude));
        area.latitude = c.latitude;
        area.longitude = c.longitude;
        xy_to_latlong(c.x, c.y, c.xf, c.yf, &lat, &lon);
        EXPECT_EQ(lat, c.lat);
        EXPECT_EQ(lon, c.lon);
    }
    // Coarser cells: 60 minutes each on a world of 360.
    world.circumference = 360;
    area.latitude = 0;
    area.longitude = 0;
    xy_to_latlong(6, 4, 0, 0, &lat, &lon);
    EXPECT_EQ(lat, 60);
    // u = 6000 - 4000 = 2000 thousandths: 120 minutes.
    EXPECT_EQ(lon, 120);
    // Projection divides the offset by the cosine of the latitude: at 60
    // degrees (3600 minutes) it doubles, near enough.
    area.projection = 1;
    // The area's latitude is counted in cells and not in minutes: 60 cells of 60 minutes each make
    // the 3600 expected below.
    area.latitude = 60;
    xy_to_latlong(6, 3, 0, 0, &lat, &lon);
    EXPECT_EQ(lat, 3600);
    // The offset without projection is 6000 - 4500 = 1500 thousandths of a cell, or 90 minutes, so
    // about 180 is expected. One minute of slack allows for rounding in the cosine.
    int plain = (6 * 1000 - ((3 + 10 - 3) * 1000 / 2 - 500)) * 21600 / 360 / 1000;
    EXPECT_NEAR(lon, 2 * plain, 1);
    // At the pole the cosine is nearly 0: the longitude is still whole
    // turns into range and nothing overflows.
    area.latitude = 90;
    xy_to_latlong(9, 3, 999, 0, &lat, &lon);
    EXPECT_EQ(lat, 5400);
    EXPECT_GE(lon, -10799);
    EXPECT_LE(lon, 10800);
    double u = 9 * 1000 + 999 - ((3 + 10 - 3) * 1000 / 2 - 500);
    double big = std::trunc(u / std::cos(5400 * 0.000290888));
    // The division by the tiny cosine gives a value in the billions, more than a 32-bit int holds,
    // so the product is taken in double and stored in 64 bits.
    int64_t want = static_cast<int64_t>(21600.0 * big) / 360 / 1000;
    // Shifting by 10799 maps the wanted range onto 0 to 21599. The second addition of 21600 is
    // needed because % keeps the sign of a negative operand: for -10800 the remainder is -1, which
    // becomes 21599 and ends as 10800.
    want = ((want + 10799) % 21600 + 21600) % 21600 - 10799;
    EXPECT_EQ(lon, want);
    // Far past any real value: clamped, still in range.
    area.longitude = INT_MAX;
    area.latitude = INT_MAX / 2;
    xy_to_latlong(INT_MAX / 2, -5, 0, 0, &lat, &lon);
    EXPECT_GE(lon, -10799);
    EXPECT_LE(lon, 10800);
}

TEST_F(GeometryTest, PeopleInCell)
{
    int food = add_mtype("food");
    int folk = add_mtype("folk");
    int more = add_mtype("more");
    mtypes[folk].people = 100;
    mtypes[more].people = 3;
    hex_area(8, 8);
    // Counting must work before any material layer has been allocated, and gives 0 then.
    EXPECT_EQ(num_people_at(4, 4), 0);
    allocate_area_material(food);
    allocate_area_material(folk);
    set_material_at(4, 4, food, 50);
    set_material_at(4, 4, folk, 7);
    // Amounts are weighted by the people value of their material: 7 * 100 = 700, and the 50 food
    // adds nothing. The later layer adds 5 * 3 = 15, so one allocated after the first count is
    // picked up too.
    EXPECT_EQ(num_people_at(4, 4), 700);
    allocate_area_material(more);
    set_material_at(4, 4, more, 5);
    EXPECT_EQ(num_people_at(4, 4), 715);
    EXPECT_EQ(num_people_at(0, 0), 0);
}

}  // namespace
}  // namespace world_test
