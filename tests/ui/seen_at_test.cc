// What a side sees at a cell: the terrain of cells it ever saw, the unit
// there only while it covers the cell, and everything for a designer or a
// side shown all.
#include "tests/ui/sight_fixture.h"

namespace {

using sighttest::SightTest;

TEST_F(SightTest, SeenAtFollowsTerrainViewAndCoverage)
{
    ASSERT_TRUE(area.xwrap);
    forget_all(ones);
    cover_all(ones, 0);
    a_unit *camp1 = place(camp, twos, 2, 3);
    place(soldier, twos, 2, 3);
    // Never seen: nothing.
    EXPECT_EQ(terrain_seen_at(ones, 2, 3), -1);
    EXPECT_EQ(unit_seen_at(ones, 2, 3), nullptr);
    EXPECT_EQ(utype_seen_at(ones, 2, 3), -1);
    // Seen long ago: the terrain as it is now, no unit.
    know(ones, 2, 3);
    set_terrain_at(2, 3, hills);
    EXPECT_EQ(terrain_seen_at(ones, 2, 3), hills);
    EXPECT_EQ(unit_seen_at(ones, 2, 3), nullptr);
    EXPECT_EQ(utype_seen_at(ones, 2, 3), -1);
    // Covered now: the first unit of the stack.
    cover(ones, 2, 3, 1);
    EXPECT_EQ(unit_seen_at(ones, 2, 3), camp1);
    EXPECT_EQ(utype_seen_at(ones, 2, 3), camp);
    // Coverage alone does not show the terrain.
    forget_all(ones);
    EXPECT_EQ(terrain_seen_at(ones, 2, 3), -1);
    EXPECT_EQ(unit_seen_at(ones, 2, 3), camp1);
    // An empty covered cell, and cells outside the area.
    cover(ones, 4, 4, 1);
    EXPECT_EQ(unit_seen_at(ones, 4, 4), nullptr);
    EXPECT_EQ(utype_seen_at(ones, 4, 4), -1);
    for (auto [x, y] : {std::pair{0, -1}, {3, 6}, {0, 100}}) {
        EXPECT_EQ(terrain_seen_at(ones, x, y), -1);
        EXPECT_EQ(unit_seen_at(ones, x, y), nullptr);
        EXPECT_EQ(utype_seen_at(ones, x, y), -1);
    }
    // Wrapped columns are the same cells.
    EXPECT_EQ(unit_seen_at(ones, 2 + 8, 3), camp1);
}

TEST_F(SightTest, DesignerAndShowAllSeeEverything)
{
    forget_all(ones);
    cover_all(ones, 0);
    a_unit *s = place(soldier, twos, 5, 1);
    for (int which = 0; which < 2; ++which) {
        ones->designer = which == 0;
        ones->show_all = which == 1;
        EXPECT_EQ(terrain_seen_at(ones, 5, 1), plains) << which;
        EXPECT_EQ(unit_seen_at(ones, 5, 1), s) << which;
        EXPECT_EQ(utype_seen_at(ones, 5, 1), soldier) << which;
        EXPECT_EQ(terrain_seen_at(ones, 5, 6), -1) << which;
    }
    ones->designer = ones->show_all = 0;
    EXPECT_EQ(terrain_seen_at(ones, 5, 1), -1);
    // A side without a terrain view has seen every cell, but covers none
    // without a coverage layer.
    free(ones->terrain_view);
    ones->terrain_view = nullptr;
    EXPECT_EQ(terrain_seen_at(ones, 5, 1), plains);
}

}  // namespace
