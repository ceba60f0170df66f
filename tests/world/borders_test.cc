// Borders and connections: both halves of an edge set and cleared
// together, the repair of half-recorded edges, and edges on the outside.
#include "tests/world/world_fixture.h"

namespace world_test {
namespace {

// Checks that an edge between two hexes is recorded on both sides, as one direction bit in the
// value each cell holds in the layer of a terrain type. The tests take their types from SetUp,
// write edges through the border and connection setters or straight into a layer, and then read
// both cells back with aux_terrain_at. Refused writes show up in the collected report texts and in
// layers that stay unallocated.
class BorderTest : public WorldTest {
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // The number after a name decides which setter takes the type: river (1) works with
        // set_border_at and road (2) with set_connection_at, while set_border_at refuses snow (3)
        // and plains.
        plains = add_ttype("plains");
        river = add_ttype("river", 1);
        road = add_ttype("road", 2);
        snow = add_ttype("snow", 3);
    }
    int plains = 0, river = 0, road = 0, snow = 0;
};

TEST_F(BorderTest, BothHalvesSetAndCleared)
{
    struct Case {
        int t;
        void (*set)(int, int, int, int, int);
    };
    const Case cases[] = {{river, set_border_at}, {road, set_connection_at}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.t);
        reset_world();
        init_world();
        hex_area(10, 10);
        for (int dir = 0; dir < NUMDIRS; ++dir) {
            // Opposite directions lie three apart, so the E edge (1) of a cell is the W edge of
            // its neighbour: (1 + 3) % 6 = 4.
            int back = (dir + 3) % NUMDIRS;
            int nx = 5 + dirx[dir], ny = 5 + diry[dir];
            // A nonzero value just means "set": the 7 is not stored, only the direction bit is.
            c.set(5, 5, dir, c.t, 7);
            ASSERT_TRUE(aux_terrain_defined(c.t));
            // Only this bit is compared, since (5,5) still holds the edges of earlier rounds. The
            // neighbour is a new cell each round, so its whole value must match.
            EXPECT_EQ(aux_terrain_at(5, 5, c.t) & (1 << dir), 1 << dir);
            EXPECT_EQ(aux_terrain_at(nx, ny, c.t), 1 << back);
            c.set(5, 5, dir, c.t, 0);
            EXPECT_EQ(aux_terrain_at(5, 5, c.t) & (1 << dir), 0);
            EXPECT_EQ(aux_terrain_at(nx, ny, c.t), 0);
            // Set again to stay, so that the six rounds add up to 1 + 2 + 4 + 8 + 16 + 32 = 63.
            c.set(5, 5, dir, c.t, 1);
        }
        EXPECT_EQ(aux_terrain_at(5, 5, c.t), 63);
        // Clearing one edge leaves the others.
        c.set(5, 5, 1, c.t, 0);
        EXPECT_EQ(aux_terrain_at(5, 5, c.t), 63 & ~2);
        EXPECT_EQ(aux_terrain_at(6, 5, c.t), 0);
        // (6,4) lies SE of (5,5), so its half of their edge is the NW bit, and clearing the E edge
        // must not touch it.
        EXPECT_EQ(aux_terrain_at(6, 4, c.t), 1 << 5);
        EXPECT_TRUE(texts().empty());
    }
}

TEST_F(BorderTest, WrongSubtypeIgnored)
{
    hex_area(10, 10);
    set_border_at(5, 5, 1, road, 1);
    set_border_at(5, 5, 1, snow, 1);
    set_border_at(5, 5, 1, plains, 1);
    set_connection_at(5, 5, 1, river, 1);
    set_border_at(5, 5, 1, 99, 1);
    set_border_at(5, 5, 1, -1, 1);
    EXPECT_EQ(area.aux_terrain, nullptr);
    // Once road has a layer, a refusal can no longer come from a missing one, so the next call
    // tests the subtype check itself.
    allocate_area_aux_terrain(road);
    set_border_at(5, 5, 1, road, 1);
    EXPECT_EQ(aux_terrain_at(5, 5, road), 0);
    EXPECT_TRUE(texts().empty());
}

TEST_F(BorderTest, OutsideEdgesWarn)
{
    hex_area(10, 6);
    // East of column 9 would be (10,3), and SW of row 0 would be (3,-1): neither is in the 10 by 6
    // area.
    set_border_at(9, 3, 1, river, 1);
    set_connection_at(3, 0, 3, road, 1);
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "border on outside of world at 9,3, can't set",
                           "connection to outside of world at 3,0, can't set"}));
    EXPECT_EQ(kinds()[0], headless::ReportKind::RunWarning);
    EXPECT_FALSE(aux_terrain_defined(river));
    EXPECT_FALSE(aux_terrain_defined(road));
    // An edge of the outer ring whose neighbour is in the area is set.
    set_border_at(9, 3, 4, river, 1);
    EXPECT_EQ(aux_terrain_at(9, 3, river), 1 << 4);
    EXPECT_EQ(aux_terrain_at(8, 3, river), 1 << 1);
    // Across the seam of a wrapping area there is no outside.
    reset_world();
    init_world();
    wrap_area(10, 6);
    headless::clear();
    set_border_at(9, 3, 1, river, 1);
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(aux_terrain_at(9, 3, river), 1 << 1);
    EXPECT_EQ(aux_terrain_at(0, 3, river), 1 << 4);
    // Only x wraps: NE of row 5, the last of six, is still outside.
    set_connection_at(0, 5, 0, road, 1);
    EXPECT_EQ(texts(), std::vector<std::string>{
                           "connection to outside of world at 0,5, can't set"});
}

TEST_F(BorderTest, PatchingOnlyAdds)
{
    for (int t : {river, road}) {
        SCOPED_TRACE(t);
        reset_world();
        init_world();
        hex_area(10, 6);
        allocate_area_aux_terrain(t);
        // fn_set_aux_terrain_at takes no type and writes to the layer that tmpttype selects. It
        // stores the raw bits in one cell only, which is how a half edge can be made here.
        tmpttype = static_cast<int16_t>(t);
        // Half-recorded edges as a layer might be read.
        fn_set_aux_terrain_at(4, 2, 1 << 1);             // toward E only
        fn_set_aux_terrain_at(6, 3, 1 << 3);             // toward SW only
        fn_set_aux_terrain_at(2, 4, (1 << 0) | (1 << 2)); // NE and SE
        fn_set_aux_terrain_at(3, 3, 1 << 5);             // already agreeing with (2, 4)
        fn_set_aux_terrain_at(9, 3, 1 << 1);             // toward the outside
        fn_set_aux_terrain_at(2, 5, 1 << 3);             // the SW half alone
        patch_linear_terrain(t);
        EXPECT_EQ(aux_terrain_at(4, 2, t), 1 << 1);
        EXPECT_EQ(aux_terrain_at(5, 2, t), 1 << 4);
        EXPECT_EQ(aux_terrain_at(6, 3, t), 1 << 3);
        // (6,2) lies SW of (6,3), so it gains the opposite bit: (3 + 3) % 6 = 0.
        EXPECT_EQ(aux_terrain_at(6, 2, t), 1 << 0);
        EXPECT_EQ(aux_terrain_at(2, 4, t), (1 << 0) | (1 << 2));
        EXPECT_EQ(aux_terrain_at(2, 5, t), 1 << 3);
        EXPECT_EQ(aux_terrain_at(3, 3, t), 1 << 5);
        // No cell can hold the other half of this edge, yet the bit is kept and nothing is
        // reported.
        EXPECT_EQ(aux_terrain_at(9, 3, t), 1 << 1);
        EXPECT_TRUE(texts().empty());
        // Every recorded edge now agrees on both sides.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x)
                for (int d = 0; d < NUMDIRS; ++d) {
                    int nx, ny;
                    if (!in_area(x, y) || !(aux_terrain_at(x, y, t) & (1 << d)) ||
                        !point_in_dir(x, y, d, &nx, &ny))
                        continue;
                    EXPECT_TRUE(aux_terrain_at(nx, ny, t) & (1 << ((d + 3) % NUMDIRS)))
                        << x << "," << y << " dir " << d;
                }
    }
}

TEST_F(BorderTest, PatchingLeavesCoatingsAndCellTerrain)
{
    hex_area(10, 6);
    allocate_area_aux_terrain(snow);
    tmpttype = static_cast<int16_t>(snow);
    // Taken for an edge, 2 would be the E bit and would put 1 << 4 into (5,2). In a coating it is
    // no direction, so the neighbour must stay 0.
    fn_set_aux_terrain_at(4, 2, 2);
    patch_linear_terrain(snow);
    patch_linear_terrain(plains);
    patch_linear_terrain(road);  // no layer: nothing
    EXPECT_EQ(aux_terrain_at(4, 2, snow), 2);
    EXPECT_EQ(aux_terrain_at(5, 2, snow), 0);
    EXPECT_FALSE(aux_terrain_defined(road));
}

}  // namespace
}  // namespace world_test
