// Terrain change with its effects on materials, views and units; the
// designer's painting of each kind of cell data with its redraws and its
// refusals; and the cells that advanced units take and give up.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "tests/world/vision_fixture.h"
#include "world/history.h"

namespace vision_test {
namespace {

class PaintTest : public VisionTest {
  protected:
    // Redraws of cells as "side x y flags", in order.
    static std::vector<std::string> redraws() { return cell_calls(); }

    // A copy of every layer the painting may touch, null layers included.
    struct Layers {
        std::vector<std::vector<int>> data;
        bool operator==(const Layers &) const = default;
    };
    template <typename T> static std::vector<int> copy_layer(const T *layer)
    {
        std::vector<int> out;
        if (layer == nullptr)
            return {INT32_MIN};
        for (int i = 0; i < area.width * area.height; ++i)
            out.push_back(layer[i]);
        return out;
    }
    static Layers snapshot()
    {
        Layers l;
        l.data.push_back(copy_layer(area.terrain));
        l.data.push_back(copy_layer(area.people_sides));
        l.data.push_back(copy_layer(area.control_sides));
        l.data.push_back(copy_layer(area.features));
        l.data.push_back(copy_layer(area.elevations));
        l.data.push_back(copy_layer(area.temperatures));
        l.data.push_back(copy_layer(area.winds));
        for (int t = 0; t < numttypes; ++t)
            l.data.push_back(copy_layer(aux_terrain_defined(t) ? area.aux_terrain[t] : nullptr));
        for (int m = 0; m < nummtypes; ++m)
            l.data.push_back(copy_layer(cell_material_defined(m) ? area.material[m] : nullptr));
        l.data.push_back({area.min_elev, area.max_elev});
        return l;
    }

    // The fixture's start, with a unit type made when the test has none.
    std::vector<a_side *> begin(int n, int t)
    {
        if (numutypes == 0)
            utype("peasant");
        return start(n, 12, 10, t);
    }

    static int cells_with(std::function<bool(int, int)> test)
    {
        int n = 0;
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                if (in_area(x, y) && test(x, y))
                    ++n;
        return n;
    }
};

// ---- Terrain change ----

TEST_F(PaintTest, TheCellsMaterialsStartAgainForTheNewTerrain)
{
    int plains = roomy_ttype("plains");
    int sea = roomy_ttype("sea");
    int ore = mtype("ore");
    int fish = mtype("fish");
    int salt = mtype("salt");
    set_table("terrain-initial-supply", plains, ore, 5);
    set_table("terrain-storage-x", plains, ore, 9);
    set_table("terrain-initial-supply", sea, fish, 8);
    set_table("terrain-storage-x", sea, fish, 3);
    begin(1, plains);
    allocate_area_material(ore);
    set_material_at(CX, CY, ore, 5);
    set_material_at(CX + 1, CY, ore, 5);
    change_terrain_type(CX, CY, sea);
    EXPECT_EQ(terrain_at(CX, CY), sea);
    EXPECT_EQ(material_at(CX, CY, ore), 0);
    EXPECT_EQ(material_at(CX + 1, CY, ore), 5);
    // The new terrain's supply is made, up to what the cell holds.
    ASSERT_TRUE(cell_material_defined(fish));
    EXPECT_EQ(material_at(CX, CY, fish), 3);
    EXPECT_FALSE(cell_material_defined(salt));
    change_terrain_type(CX, CY, plains);
    EXPECT_EQ(material_at(CX, CY, ore), 5);
    EXPECT_EQ(material_at(CX, CY, fish), 0);
    // A cell outside the area changes nothing and has no units.
    headless::clear();
    change_terrain_type(0, 0, sea);
    EXPECT_TRUE(report_texts().empty());
    EXPECT_TRUE(redraws().empty());
}

TEST_F(PaintTest, SidesThatSeeTheCellSeeTheNewTerrain)
{
    struct Case {
        bool see_all;
        int coverage;
        int view_before;   // the side's terrain view of the cell
        bool always;       // "see-terrain-always"
        int want_view;
        int want_date;
        bool redraw;
    } cases[] = {
        {true, 0, 1, false, 1, 0, true},    // sees all: told even with nothing new
        {false, 0, 1, false, 1, 0, false},  // not covering: keeps the old view
        {false, 2, 1, false, 3, 7, true},
        {false, 2, 3, false, 3, 7, false},  // already believed: dated, no redraw
        {false, 2, 1, true, 3, 0, true},    // always seen: no date
    };
    for (const Case &c : cases) {
        SetUp();
        int plains = roomy_ttype("plains");
        roomy_ttype("hills");
        int swamp = roomy_ttype("swamp");
        begin(1, plains);
        views_for_all();
        set_g_turn(7);
        set_g_see_terrain_always(c.always ? 1 : 0);
        a_side *side = sides[1];
        side->see_all = c.see_all ? 1 : 0;
        int i = cell_index(CX, CY);
        side->coverage[i] = static_cast<int16_t>(c.coverage);
        side->terrain_view[i] = static_cast<uint8_t>(c.view_before);
        if (side->terrain_view_dates != nullptr)
            side->terrain_view_dates[i] = 0;
        headless::clear();
        change_terrain_type(CX, CY, swamp);
        EXPECT_EQ(side->terrain_view[i], c.want_view);
        if (side->terrain_view_dates != nullptr) {
            EXPECT_EQ(side->terrain_view_dates[i], c.want_date);
        }
        std::vector<std::string> want;
        if (c.redraw)
            want.push_back("s1 5 5 3");
        std::vector<std::string> got;
        for (const std::string &r : redraws())
            if (r.rfind("s1 ", 0) == 0)
                got.push_back(r);
        EXPECT_EQ(got, want);
    }
}

TEST_F(PaintTest, UnitsThatCannotStayVanishOrAreWrecked)
{
    int plains = roomy_ttype("plains");
    int sea = roomy_ttype("sea");
    int tank = utype("tank");    // vanishes at sea
    int jeep = utype("jeep");    // vanishes and wrecks: vanishing is tried first
    int truck = utype("truck");  // wrecks with no wrecked type
    int boat = utype("boat");    // survives
    int cart = utype("cart");    // wrecks into a raft, which survives
    int raft = utype("raft");
    int car = utype("car");      // wrecks into a hulk, which vanishes
    int hulk = utype("hulk");
    for (int u : {tank, jeep})
        set_table("vanishes-on", u, sea, 1);
    for (int u : {jeep, truck, cart, car})
        set_table("wrecks-on", u, sea, 1);
    set_table("vanishes-on", hulk, sea, 1);
    utypes[cart].wrecked_type = static_cast<int16_t>(raft);
    utypes[car].wrecked_type = static_cast<int16_t>(hulk);
    begin(2, plains);
    views_for_all();
    init_history();
    start_history();
    a_side *own = sides[1];
    a_side *quiet = sides[2];
    headless::set_active(own, true);
    std::vector<a_unit *> units;
    for (int u : {tank, jeep, truck, boat, cart, car})
        units.push_back(place(u, own, CX, CY));
    a_unit *unseen = place(tank, quiet, CX, CY);
    a_histevent *mark = history->prev;
    change_terrain_type(CX, CY, sea);
    EXPECT_FALSE(alive(units[0]));
    EXPECT_FALSE(alive(units[1]));
    EXPECT_FALSE(alive(units[2]));
    EXPECT_TRUE(alive(units[3]));
    EXPECT_TRUE(alive(units[4]));
    EXPECT_EQ(units[4]->type, raft);
    EXPECT_FALSE(alive(units[5]));
    EXPECT_FALSE(alive(unseen));
    // Each lost unit is told to its own side once, with the words that
    // name what happened.
    std::vector<std::string> want = {
        "Terrain change from plains to sea causes dead #1 to vanish",
        "Terrain change from plains to sea causes dead #2 to vanish",
        "Terrain change from plains to sea wrecks dead #3",
        "Terrain change from plains to sea wrecks your 1st raft",
        "Terrain change from plains to sea causes dead #6 to vanish",
    };
    EXPECT_EQ(notice_texts(own), want);
    EXPECT_TRUE(notice_texts(quiet).empty());
    // The cart's type change is recorded as its wreck.
    int vanished = 0, wrecked = 0;
    for (a_histevent *e = mark->next; e != history; e = e->next) {
        vanished += e->type == H_UNIT_VANISHED;
        wrecked += e->type == H_UNIT_WRECKED;
    }
    EXPECT_EQ(vanished, 4);
    EXPECT_EQ(wrecked, 2);
}

// ---- Painting ----

TEST_F(PaintTest, TerrainIsPaintedWhereItDiffersOnly)
{
    int plains = roomy_ttype("plains");
    int sea = roomy_ttype("sea");
    begin(1, plains);
    paint_cell(sides[1], CX, CY, 1, plains);
    EXPECT_TRUE(redraws().empty());
    paint_cell(sides[1], CX, CY, 1, sea);
    std::vector<std::string> got = redraws();
    ASSERT_EQ(got.size(), 7u);
    for (const std::string &r : got)
        EXPECT_EQ(r.substr(r.size() - 2), " 3");
    EXPECT_EQ(cells_with([&](int x, int y) { return terrain_at(x, y) == sea; }), 7);
    headless::clear();
    paint_cell(sides[1], CX, CY, 2, sea);
    EXPECT_EQ(redraws().size(), 12u);
}

TEST_F(PaintTest, SideLayersSkipTheEdgeRowsWhileTemperatureReachesThem)
{
    int plains = roomy_ttype("plains");
    ttypes[plains].temperature_min = -10;
    ttypes[plains].temperature_max = 40;
    begin(3, plains);
    paint_people(sides[1], 6, 1, 2, 2);
    EXPECT_EQ(cells_with([](int x, int y) { return y == 0 && people_side_at(x, y) == 2; }), 0);
    EXPECT_GT(cells_with([](int x, int y) { return y == 1 && people_side_at(x, y) == 2; }), 0);
    // Untouched cells keep the made layer's "no side".
    EXPECT_EQ(people_side_at(CX, 8), NOSIDE_CELL);
    paint_control(sides[1], 6, 1, 2, 3);
    EXPECT_EQ(cells_with([](int x, int y) { return y == 0 && control_side_at(x, y) == 3; }), 0);
    headless::clear();
    paint_temperature(sides[1], 6, 1, 2, 500);
    EXPECT_GT(cells_with([](int x, int y) { return y == 0 && temperature_at(x, y) == 40; }), 0);
    EXPECT_EQ(temperature_at(6, 1), 40);
    for (const std::string &r : redraws())
        EXPECT_EQ(r.substr(r.size() - 2), " 1");
    paint_temperature(sides[1], 6, 1, 0, -500);
    EXPECT_EQ(temperature_at(6, 1), -10);
}

TEST_F(PaintTest, BordersAndConnectionsToggleOnBothCells)
{
    int plains = roomy_ttype("plains");
    int river = ttype("river", 1);
    int road = ttype("road", 2);
    begin(1, plains);
    paint_border(sides[1], CX, CY, 1, river, -1);
    EXPECT_EQ(aux_terrain_at(CX, CY, river), 1 << 1);
    EXPECT_EQ(aux_terrain_at(CX + 1, CY, river), 1 << 4);
    EXPECT_EQ(redraws(), (std::vector<std::string>{"s1 5 5 3", "s1 6 5 3"}));
    headless::clear();
    paint_border(sides[1], CX, CY, 1, river, 1);
    EXPECT_TRUE(redraws().empty());
    paint_border(sides[1], CX, CY, 1, river, -1);
    EXPECT_EQ(aux_terrain_at(CX, CY, river), 0);
    EXPECT_EQ(aux_terrain_at(CX + 1, CY, river), 0);
    EXPECT_EQ(redraws().size(), 2u);
    headless::clear();
    paint_connection(sides[1], CX, CY, 0, road, 1);
    EXPECT_EQ(aux_terrain_at(CX, CY, road), 1);
    EXPECT_EQ(aux_terrain_at(CX, CY + 1, road), 1 << 3);
    // The outer ring is left alone.
    headless::clear();
    paint_border(sides[1], 5, 0, 0, river, -1);
    EXPECT_EQ(aux_terrain_at(5, 0, river), 0);
    EXPECT_TRUE(redraws().empty());
}

TEST_F(PaintTest, ElevationsAreSetOrRaisedWithTheirDraws)
{
    int plains = roomy_ttype("plains");
    ttypes[plains].elevation_min = 100;
    begin(1, plains);
    paint_elevation(sides[1], CX, CY, 1, 1, 10, 0);
    EXPECT_EQ(cells_with([](int x, int y) { return elev_at(x, y) == 110; }), 7);
    EXPECT_EQ(elev_at(CX + 2, CY), 100);
    EXPECT_EQ(area.max_elev, 110);
    EXPECT_EQ(redraws().size(), 7u);
    paint_elevation(sides[1], CX, CY, 0, 0, -50, 0);
    EXPECT_EQ(elev_at(CX, CY), -50);
    EXPECT_EQ(area.min_elev, -50);
    // A spread draws once per cell visited, changed or not.
    int32_t before = randstate;
    paint_elevation(sides[1], CX, CY, 1, 0, 110, 3);
    EXPECT_EQ(draws_between(before, randstate), 7);
    headless::clear();
    paint_elevation(sides[1], CX, CY, 1, 2, 10, 0);
    EXPECT_EQ(report_texts().size(), 7u);
    for (const std::string &w : report_texts())
        EXPECT_EQ(w, "bogus elevation paint code");
    EXPECT_EQ(cells_with([](int x, int y) { return elev_at(x, y) == 0; }), 7);
}

TEST_F(PaintTest, FeaturesMaterialsWindsAndCoatings)
{
    int plains = roomy_ttype("plains");
    int snow = ttype("snow", 3);
    int ore = mtype("ore");
    begin(1, plains);
    init_features();
    a_feature *f1 = create_feature("lake", "one");
    a_feature *f2 = create_feature("lake", "two");
    a_feature *f3 = create_feature("lake", "three");
    ASSERT_EQ(f2->id, 2);
    paint_feature(sides[1], CX, CY, 1, 2);
    EXPECT_EQ(f2->size, 7);
    paint_feature(sides[1], CX + 1, CY, 1, 3);
    // Four of feature 2's cells lie in the new hexagon.
    EXPECT_EQ(f3->size, 7);
    EXPECT_EQ(f2->size, 3);
    EXPECT_EQ(f1->size, 0);
    // An id naming no feature is painted all the same.
    paint_feature(sides[1], CX, CY, 0, 9);
    EXPECT_EQ(raw_feature_at(CX, CY), 9);
    EXPECT_EQ(f3->size, 6);
    EXPECT_EQ(f2->size, 3);

    headless::clear();
    paint_material(sides[1], CX, CY, 1, ore, 40);
    EXPECT_EQ(cells_with([&](int x, int y) { return material_at(x, y, ore) == 40; }), 7);
    EXPECT_EQ(redraws().size(), 7u);
    paint_winds(sides[1], CX, CY, 0, 5, 3);
    EXPECT_EQ(raw_wind_at(CX, CY), 3 * 8 + 5);
    paint_winds(sides[1], CX, CY, 0, 2, 70000);
    EXPECT_EQ(raw_wind_at(CX, CY), static_cast<int16_t>(70000 * 8 + 2));
    paint_coating(sides[1], CX, CY, 0, snow, 4);
    EXPECT_EQ(aux_terrain_at(CX, CY, snow), 4);
    headless::clear();
    paint_coating(sides[1], CX, CY, 0, snow, 4);
    EXPECT_TRUE(redraws().empty());
}

TEST_F(PaintTest, RefusedValuesChangeNoLayer)
{
    int plains = roomy_ttype("plains");
    int river = ttype("river", 1);
    int road = ttype("road", 2);
    int snow = ttype("snow", 3);
    int ore = mtype("ore");
    begin(2, plains);
    // Every layer exists, painted once, so a refusal has something to keep.
    paint_border(sides[1], CX, CY, 1, river, 1);
    paint_connection(sides[1], CX, CY, 1, road, 1);
    paint_coating(sides[1], CX, CY, 1, snow, 2);
    paint_people(sides[1], CX, CY, 1, 1);
    paint_control(sides[1], CX, CY, 1, 1);
    paint_feature(sides[1], CX, CY, 1, 1);
    paint_elevation(sides[1], CX, CY, 1, 0, 5, 0);
    paint_temperature(sides[1], CX, CY, 1, 5);
    paint_material(sides[1], CX, CY, 1, ore, 5);
    paint_winds(sides[1], CX, CY, 1, 1, 2);
    a_side *s = sides[1];
    struct Case {
        std::function<void()> paint;
        const char *warning;
    } cases[] = {
        {[&] { paint_cell(s, CX, CY, 1, -1); }, "paint_cell refuses terrain type -1"},
        {[&] { paint_cell(s, CX, CY, 1, 9); }, "paint_cell refuses terrain type 9"},
        {[&] { paint_cell(s, CX, CY, 1, river); }, "paint_cell refuses terrain type 1"},
        {[&] { paint_border(s, CX, CY, 1, road, 1); }, "paint_border refuses terrain type 2"},
        {[&] { paint_border(s, CX, CY, 6, river, 1); }, "paint_border refuses direction 6"},
        {[&] { paint_border(s, CX, CY, -1, river, 1); }, "paint_border refuses direction -1"},
        {[&] { paint_connection(s, CX, CY, 1, river, 0); },
         "paint_connection refuses terrain type 1"},
        {[&] { paint_connection(s, CX, CY, 7, road, 0); }, "paint_connection refuses direction 7"},
        {[&] { paint_coating(s, CX, CY, 1, plains, 3); }, "paint_coating refuses terrain type 0"},
        {[&] { paint_coating(s, CX, CY, 1, 4, 3); }, "paint_coating refuses terrain type 4"},
        {[&] { paint_people(s, CX, CY, 1, 3); }, "paint_people refuses side number 3"},
        {[&] { paint_people(s, CX, CY, 1, -1); }, "paint_people refuses side number -1"},
        {[&] { paint_control(s, CX, CY, 1, 59); }, "paint_control refuses side number 59"},
        {[&] { paint_feature(s, CX, CY, 1, -1); }, "paint_feature refuses feature id -1"},
        {[&] { paint_feature(s, CX, CY, 1, 32768); }, "paint_feature refuses feature id 32768"},
        {[&] { paint_elevation(s, CX, CY, 1, 0, 9, 32768); },
         "paint_elevation refuses elevation variation 32768"},
        {[&] { paint_material(s, CX, CY, 1, 1, 9); }, "paint_material refuses material type 1"},
        {[&] { paint_material(s, CX, CY, 1, -1, 9); }, "paint_material refuses material type -1"},
        {[&] { paint_winds(s, CX, CY, 1, 6, 9); }, "paint_winds refuses direction 6"},
    };
    for (const Case &c : cases) {
        Layers before = snapshot();
        int32_t draws = randstate;
        headless::clear();
        c.paint();
        EXPECT_EQ(report_texts(), (std::vector<std::string>{c.warning}));
        EXPECT_TRUE(snapshot() == before) << c.warning;
        EXPECT_TRUE(redraws().empty()) << c.warning;
        EXPECT_EQ(randstate, draws);
    }
    // The values at the edges of their ranges are taken.
    headless::clear();
    paint_people(s, CX, CY, 0, 2);
    paint_control(s, CX, CY, 0, NOSIDE_CELL);
    paint_feature(s, CX, CY, 0, 32767);
    EXPECT_TRUE(report_texts().empty());
    EXPECT_EQ(people_side_at(CX, CY), 2);
    EXPECT_EQ(control_side_at(CX, CY), NOSIDE_CELL);
    EXPECT_EQ(raw_feature_at(CX, CY), 32767);
}

// ---- Cell users ----

TEST_F(PaintTest, UsersAreCheckedInOrderAndRedrawnForThoseWhoSee)
{
    int plains = roomy_ttype("plains");
    int city = utype("city");
    utypes[city].advanced = 1;
    int tank = utype("tank");
    begin(5, plains);
    views_for_all();
    a_side *own = sides[1];
    a_side *blind = sides[2];
    a_side *seer = sides[3];
    a_side *tracker = sides[4];
    seer->see_all = 1;
    headless::set_active(own, true);
    a_unit *unit = place(city, own, CX, CY);
    set_unit_id(unit, 40000);
    unit->maxcells = 2;
    unit->tracking = side_bit(tracker->id);
    int x = CX + 1, y = CY;
    int i = cell_index(x, y);
    own->terrain_view[i] = 0;

    // No user layer: nothing at all.
    toggle_user_at(unit, x, y);
    EXPECT_EQ(unit->usedcells, 0);
    allocate_area_users();
    // A cell the side never saw.
    toggle_user_at(unit, x, y);
    EXPECT_EQ(user_at(x, y), 0);
    own->terrain_view[i] = static_cast<uint8_t>(plains + 1);
    // Used by another unit, even with no room left: the first refusal.
    set_user_at(x, y, 77);
    unit->usedcells = 2;
    headless::clear();
    toggle_user_at(unit, x, y);
    EXPECT_EQ(notice_texts(own), (std::vector<std::string>{"Cell at 6,5 is already in use"}));
    set_user_at(x, y, 0);
    headless::clear();
    toggle_user_at(unit, x, y);
    EXPECT_EQ(notice_texts(own), (std::vector<std::string>{"Cannot use any more cells"}));
    unit->usedcells = 1;
    // A unit of an untrusted side in the cell: silently refused.
    a_unit *stranger = place(tank, blind, x, y);
    headless::clear();
    toggle_user_at(unit, x, y);
    EXPECT_EQ(user_at(x, y), 0);
    EXPECT_TRUE(headless::notices().empty());
    own->trusts[blind->id] = 1;
    toggle_user_at(unit, x, y);
    EXPECT_EQ(user_at(x, y), 40000);
    EXPECT_EQ(unit->usedcells, 2);
    // The unit's side, the trusted side (which sees the unit), the side
    // that sees all and the tracking side redraw; the fifth does not.
    EXPECT_EQ(redraws(),
              (std::vector<std::string>{"s1 6 5 1", "s2 6 5 1", "s3 6 5 1", "s4 6 5 1"}));
    // At its limit the unit may still give the cell up; the id above the
    // old 16-bit range is recognised as its own.
    headless::clear();
    toggle_user_at(unit, x, y);
    EXPECT_EQ(user_at(x, y), 0);
    EXPECT_EQ(unit->usedcells, 1);
    EXPECT_TRUE(headless::notices().empty());
    (void)stranger;
    // A cell outside the area.
    toggle_user_at(unit, 0, 0);
    EXPECT_EQ(unit->usedcells, 1);
    // A side that sees all needs no view of the cell.
    own->see_all = 1;
    own->terrain_view[cell_index(CX - 1, CY)] = 0;
    toggle_user_at(unit, CX - 1, CY);
    EXPECT_EQ(user_at(CX - 1, CY), 40000);
}

}  // namespace
}  // namespace vision_test
