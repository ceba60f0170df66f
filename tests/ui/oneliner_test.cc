// The one line that describes what lies under the pointer: the unit and
// its side, the people and control of the cell, the terrain and what
// covers it, the coordinates, the feature, latitude and longitude, the
// unit using the cell and the machine player's remark; never longer than
// the shared buffer holds.
#include <string>

#include "ai/ai.h"
#include "core/util.h"
#include "tests/ui/sight_fixture.h"
#include "text/nlang.h"
#include "world/view.h"

namespace {

class OnelinerTest : public sighttest::SightTest {
  public:
    void SetUp() override
    {
        SightTest::SetUp();
        for (a_side *side : {ones, twos, threes}) {
            know_all(side);
            cover_all(side, 1);
        }
    }
    // The middle of the cell's box.
    void pixel_of(int x, int y, int *sx, int *sy)
    {
        xform_cell(vp, x, y, sx, sy);
        *sx += vp->cell_width / 2;
        *sy += vp->cell_height / 2;
        int cx, cy;
        ASSERT_TRUE(nearest_cell(vp, *sx, *sy, &cx, &cy, nullptr, nullptr));
        ASSERT_EQ(cx, x);
        ASSERT_EQ(cy, y);
    }
    std::string line_at(int x, int y, a_side *side = nullptr)
    {
        int sx, sy;
        pixel_of(x, y, &sx, &sy);
        strcpy(tmpbuf, "stale");
        oneliner(side != nullptr ? side : ones, vp, sx, sy);
        return tmpbuf;
    }
    std::string line_at_pixel(int sx, int sy)
    {
        strcpy(tmpbuf, "stale");
        oneliner(ones, vp, sx, sy);
        return tmpbuf;
    }
    static void people(int x, int y, int n)
    {
        allocate_area_people_sides();
        set_people_side_at(x, y, n);
    }
    static void control(int x, int y, int n)
    {
        allocate_area_control_sides();
        set_control_side_at(x, y, n);
    }
};

TEST_F(OnelinerTest, OutsideTheViewAndTheArea)
{
    EXPECT_EQ(line_at_pixel(-1, 10), "");
    EXPECT_EQ(line_at_pixel(10, -1), "");
    EXPECT_EQ(line_at_pixel(vp->pixel_width + 1, 10), "");
    EXPECT_EQ(line_at_pixel(10, vp->pixel_height + 1), "");
    // Inside the view, below the area's last row.
    int x, y;
    ASSERT_FALSE(nearest_cell(vp, 10, vp->pixel_height, &x, &y, nullptr, nullptr));
    EXPECT_EQ(line_at_pixel(10, vp->pixel_height), "(nothing)");
    EXPECT_EQ(line_at(3, 2), " plains @3,2");
}

// An unseen cell: its coordinates, and still the latitude and longitude
// and the unit that uses the cell.
TEST_F(OnelinerTest, UnseenCell)
{
    a_unit *town = place(city, ones, 4, 2);
    place(soldier, twos, 3, 2);
    people(3, 2, 1);
    know(ones, 3, 2, false);
    EXPECT_EQ(line_at(3, 2), "(unknown) @3,2");
    vp->draw_meridians = 1;
    int sx, sy, cx, cy, xf, yf;
    pixel_of(3, 2, &sx, &sy);
    ASSERT_TRUE(nearest_cell(vp, sx, sy, &cx, &cy, &xf, &yf));
    char where[BUFSIZE + 1];
    latlong_desc(where, sizeof where, 3, 2, xf, yf, 3);
    ASSERT_NE(where[0], '\0');
    EXPECT_EQ(line_at(3, 2), "(unknown) @3,2 (" + std::string(where) + ")");
    vp->draw_meridians = 0;
    allocate_area_users();
    set_user_at(3, 2, town->id);
    EXPECT_EQ(line_at(3, 2),
              "(unknown) @3,2 (used by city u#" + std::to_string(town->id) + ")");
    copy_unit_name(town, "Keep");
    EXPECT_EQ(line_at(3, 2), "(unknown) @3,2 (used by Keep)");
    // A user that is no longer in play is left out.
    set_user_at(3, 2, 99999);
    EXPECT_EQ(line_at(3, 2), "(unknown) @3,2");
}

// People and control as the side names them.
TEST_F(OnelinerTest, PeopleAndControl)
{
    people(3, 2, 1);
    EXPECT_EQ(line_at(3, 2), " your plains @3,2");
    control(3, 2, 1);
    EXPECT_EQ(line_at(3, 2), " your plains @3,2");
    control(3, 2, 2);
    EXPECT_EQ(line_at(3, 2), " two-controlled your plains @3,2");
    EXPECT_EQ(line_at(3, 2, threes), " two-controlled one plains @3,2");
    EXPECT_EQ(line_at(3, 2, twos), " your-controlled one plains @3,2");
    control(3, 2, NOSIDE_CELL);
    EXPECT_EQ(line_at(3, 2), " uncontrolled-controlled your plains @3,2");
    // A side without an adjective, and a number no side has.
    people(3, 2, 3);
    control(3, 2, 3);
    EXPECT_EQ(line_at(3, 2), " s3 plains @3,2");
    people(3, 2, 7);
    control(3, 2, 2);
    EXPECT_EQ(line_at(3, 2), " two-controlled indep plains @3,2");
    people(3, 2, NOSIDE_CELL);
    EXPECT_EQ(line_at(3, 2), " two-controlled plains @3,2");
}

// Units as the side's views show them: an enemy among its own people, an
// immobile unit by its own name even from an old view, a mobile one by
// side and type only; with everything shown, the unit itself.
TEST_F(OnelinerTest, UnitsThroughViews)
{
    a_unit *s = place(soldier, twos, 3, 2);
    ASSERT_NE(unit_view_at(ones, 3, 2), nullptr);
    ASSERT_EQ(unit_view_at(ones, 3, 2)->unit, s);
    people(3, 2, 2);
    EXPECT_EQ(line_at(3, 2), " two soldier (in own plains) @3,2");
    people(3, 2, 1);
    EXPECT_EQ(line_at(3, 2), " two soldier (in your plains) @3,2");

    a_unit *town = place(city, twos, 5, 3);
    copy_unit_name(town, "Rome");
    a_unit_view *old = unit_view_at(ones, 5, 3);
    ASSERT_NE(old, nullptr);
    cover(ones, 5, 3, 0);
    std::string handle = apparent_unit_handle(ones, town, twos);
    ASSERT_NE(handle.find("Rome"), std::string::npos);
    EXPECT_EQ(line_at(5, 3), " " + handle + " (in plains) @5,3");
    // A camp has no action points: named by its handle too.
    a_unit *c = place(camp, twos, 6, 3);
    copy_unit_name(c, "Tents");
    handle = apparent_unit_handle(ones, c, twos);
    EXPECT_EQ(line_at(6, 3), " " + handle + " (in plains) @6,3");
    // The viewed unit gone from the cell: side and type from the view.
    leave_cell(town);
    EXPECT_EQ(line_at(5, 3), " two city (in plains) @5,3");

    // Everything shown: the unit itself, whatever the views say.
    vp->show_all = 1;
    people(3, 2, 2);
    EXPECT_EQ(line_at(3, 2), " " + std::string(unit_handle(ones, s)) + " (in own plains) @3,2");
    // The side's own unit.
    a_unit *mine = place(soldier, ones, 1, 1);
    EXPECT_EQ(line_at(1, 1), " " + std::string(unit_handle(ones, mine)) + " (in plains) @1,1");
    // Without views or everything shown, no unit is described.
    vp->show_all = 0;
    EXPECT_EQ(line_at(4, 4), " plains @4,4");
}

// Terrain as remembered, elevation, temperature, coatings and the feature.
TEST_F(OnelinerTest, TerrainLayersAndFeature)
{
    know(ones, 3, 2);
    set_terrain_at(3, 2, hills);
    EXPECT_EQ(line_at(3, 2), " plains @3,2");
    vp->show_all = 1;
    EXPECT_EQ(line_at(3, 2), " hills @3,2");
    vp->show_all = 0;
    // A side shown all still reads its memory in a view that is not.
    ones->show_all = 1;
    EXPECT_EQ(line_at(3, 2), " plains @3,2");
    ones->show_all = 0;
    know(ones, 3, 2);
    allocate_area_elevations();
    set_elev_at(3, 2, -40);
    allocate_area_temperatures();
    set_temperature_at(3, 2, 21);
    allocate_area_aux_terrain(snow);
    allocate_area_aux_terrain(ash);
    set_aux_terrain_at(3, 2, snow, 2);
    set_aux_terrain_at(3, 2, ash, 1);
    EXPECT_EQ(line_at(3, 2), " hills Elev -40 T 21deg snow 2 ash 1 @3,2");
    // The side's own memory of a coating.
    uint8_t *seen_snow = aux_terrain_view_for_writing(ones, snow);
    ASSERT_NE(seen_snow, nullptr);
    seen_snow[cell_index(3, 2)] = 5;
    seen_snow[cell_index(4, 2)] = 0;
    set_aux_terrain_at(4, 2, snow, 3);
    EXPECT_EQ(line_at(3, 2), " hills Elev -40 T 21deg snow 5 ash 1 @3,2");
    EXPECT_EQ(line_at(4, 2), " plains Elev 0 T 0deg @4,2");

    a_feature *lake = create_feature("lake", "Blue Lake");
    set_raw_feature_at(5, 5, lake->id);
    EXPECT_EQ(line_at(5, 5), " plains Elev 0 T 0deg @5,5");
    compute_all_feature_centroids();
    ASSERT_GT(lake->size, 0);
    EXPECT_EQ(line_at(5, 5), " plains Elev 0 T 0deg @5,5 (Blue Lake)");
    know(ones, 5, 5, false);
    EXPECT_EQ(line_at(5, 5), "(unknown) @5,5");
}

// Names from modules and players are as long as they like; the line stops
// at 254 characters.
TEST_F(OnelinerTest, LongNamesAreCut)
{
    vp->show_all = 1;
    a_unit *s = place(soldier, ones, 3, 2);
    std::string long_name(300, 'n');
    copy_unit_name(s, long_name.c_str());
    std::string line = line_at(3, 2);
    EXPECT_EQ(line.size(), 254u);
    std::string handle = unit_handle(ones, s);
    EXPECT_EQ(line, (" " + handle).substr(0, 254));

    a_feature *f = create_feature("lake", copy_game_text(std::string(400, 'f').c_str()));
    set_raw_feature_at(6, 2, f->id);
    compute_all_feature_centroids();
    line = line_at(6, 2);
    EXPECT_EQ(line.size(), 254u);
    EXPECT_EQ(line.substr(0, 15), " plains @6,2 (f");
}

// The machine player's remark on the cell, when the view asks for it.
TEST_F(OnelinerTest, MachinePlayerRemark)
{
    a_player *player = add_player();
    player->ai_type_name = copy_game_text("mplayer");
    player->side = ones;
    ones->player = player;
    init_ai(ones);
    ASSERT_NE(ones->ai, nullptr);
    const char *remark = ai_at_desig(ones, 3, 2);
    ASSERT_NE(remark, nullptr);
    std::string said = remark;
    EXPECT_EQ(line_at(3, 2), " plains @3,2");
    vp->draw_ai = 1;
    EXPECT_EQ(line_at(3, 2), " plains @3,2 " + said);
    EXPECT_EQ(line_at(3, 2, twos), " plains @3,2");
}

}  // namespace
