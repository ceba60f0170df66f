// Side view layers read from a saved game that the game keeps no room for:
// the reader stores nothing and harms nothing beside them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/gdl/area_fixture.h"
#include "world/view.h"

namespace {

class ViewsRead : public area_test::AreaTest {
  protected:
    void SetUp() override
    {
        AreaTest::SetUp();
        add_utype("tank");
    }

    static a_side *new_side()
    {
        interp_form(nullptr, form("(side)"));
        return lastside;
    }
};

// A view of a material the side keeps no view of (its cells always show)
// is skipped; the view of a material it keeps, read in the same form,
// still lands.
TEST_F(ViewsRead, MaterialViewOfAMaterialWithoutViews)
{
    int plain = add_ttype("plain", 0);
    int fuel = add_mtype("fuel");
    int rock = add_mtype("rock");
    make_area(6, 3, true);
    interp_form(nullptr, form("(table terrain-storage-x (plain fuel 10) (plain rock 10))"));
    interp_form(nullptr, form("(table see-material-always (plain fuel 0) (plain rock 1))"));
    (void)plain;
    any_material_views = -1;
    set_g_see_terrain_always(0);
    a_side *side = new_side();
    fill_in_side(side, form("((material-view rock \"6e\") (material-view-dates rock \"6e\")"
                            " (material-view fuel \"6c\"))"),
                 0);
    ASSERT_NE(side->material_view, nullptr);
    ASSERT_NE(side->material_view[fuel], nullptr);
    EXPECT_EQ(side->material_view[fuel][cell_index(1, 2)], 2);
    EXPECT_EQ(side->material_view[rock], nullptr);
    ASSERT_NE(side->material_view_dates, nullptr);
    EXPECT_EQ(side->material_view_dates[rock], nullptr);
    EXPECT_EQ(side->material_view_dates[fuel], nullptr);
    EXPECT_EQ(texts(), std::vector<std::string>{});
}

// Dates of auxiliary terrain in a game that has no auxiliary terrain type:
// nothing is made, and the terrain view read beside them is whole.
TEST_F(ViewsRead, AuxTerrainViewDatesWithoutAuxTerrainTypes)
{
    add_ttype("plain", 0);
    add_ttype("sea", 0);
    make_area(6, 3, true);
    set_g_see_terrain_always(0);
    a_side *side = new_side();
    fill_in_side(side, form("((aux-terrain-view-dates plain \"6b\") (aux-terrain-view-dates \"6b\")"
                            " (terrain-view \"6c\"))"),
                 0);
    EXPECT_EQ(side->aux_terrain_view_dates, nullptr);
    EXPECT_EQ(side->aux_terrain_view, nullptr);
    ASSERT_NE(side->terrain_view, nullptr);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(side->terrain_view[cell_index(x, 2)], 2) << x;
    EXPECT_EQ(texts(), std::vector<std::string>{});
}

}  // namespace
