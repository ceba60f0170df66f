// Theaters of the general machine player: the grid and ring layouts, the
// radii, the people near the start, the merge of small theaters, the
// review's counts, the draws of an explorer's move, the designators, the
// start taken from the units and the limit on theater ids.
#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/ai/mplayer_support.h"

namespace movetest {
namespace {

class TheatersTest : public MplayerTest {
  protected:
    // Puts troopers of the side at the cells.
    void troopers(a_side *side, const std::vector<Cell> &cells)
    {
        for (const Cell &c : cells)
            place(utype("trooper"), side, c.x, c.y);
    }
    // The ring layout around (20, 20) with the default radii 5, 10, 15.
    void ring_at_centre()
    {
        reds->startx = reds->starty = 20;
        troopers(reds, {{20, 20}});
        create_theaters(reds);
        ASSERT_NE(strategy->homefront, nullptr);
    }
    int listed() const
    {
        int n = 0;
        for (a_theater *t = strategy->theaters; t != nullptr; t = t->next)
            ++n;
        return n;
    }
};

TEST_F(TheatersTest, GridWhenUnitsSpreadInBothDirectionsElseRing)
{
    struct Case {
        const char *module;
        std::vector<Cell> units;
        bool grid;
        int cellw, cellh;
    };
    const std::vector<Case> cases = {
        {"mplayer-field", {{5, 20}, {30, 5}, {20, 35}}, true, 13, 13},
        {"mplayer-field", {{18, 18}, {22, 22}}, false, 0, 0},
        {"mplayer-field", {{5, 20}, {30, 20}}, false, 0, 0},     // wide but flat
        {"mplayer-small", {{5, 12}, {14, 3}, {10, 17}}, true, 8, 8},
        {"mplayer-wide", {{5, 10}, {100, 3}, {60, 17}}, true, 18, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.module) + (c.grid ? " grid" : " ring"));
        TearDown();
        start(c.module);
        troopers(reds, c.units);
        create_theaters(reds);
        if (!c.grid) {
            ASSERT_NE(strategy->homefront, nullptr);
            EXPECT_STREQ(strategy->homefront->name, "Home Front");
            continue;
        }
        EXPECT_EQ(strategy->homefront, nullptr);
        std::set<std::string> names;
        int cells = 0;
        for (int x = 0; x < area.width; ++x) {
            for (int y = 1; y <= area.height - 2; ++y) {
                if (!inside_area(x, y))
                    continue;
                std::string want =
                    "Grid " + std::to_string(x / c.cellw) + "," + std::to_string(y / c.cellh);
                ASSERT_EQ(theater_name(reds, x, y), want) << x << "," << y;
                names.insert(want);
                ++cells;
            }
        }
        EXPECT_EQ(listed(), static_cast<int>(names.size()));
        EXPECT_EQ(strategy->numtheaters, static_cast<int>(names.size()) + 1);
        // A grid is not merged: its theaters are counted only when reviewed.
        compute_theater_extents(reds);
        int sum = 0;
        for (a_theater *t = strategy->theaters; t != nullptr; t = t->next)
            sum += t->size;
        EXPECT_EQ(sum, cells);
        if (std::string(c.module) == "mplayer-small") {
            EXPECT_LE(names.size(), 9u);
        }
    }
}

TEST_F(TheatersTest, RingRadii)
{
    start();
    struct Case {
        int radius_min, separation_min, startx;
        int r1, r2, r3;
    };
    // Area 40 cells wide.
    for (const Case &c : std::vector<Case>{
             {3, 20, 20, 5, 15, 17},
             {3, 20, 0, 5, 15, 27},
             {3, 20, 40, 5, 15, 27},
             {8, 10, 20, 8, 13, 16},
             {-1, 0, 0, 5, 10, 20},
             {-1, 0, 20, 5, 10, 15},
             {6, 40, 20, 6, 34, 27},  // a midrange that is never reached
         }) {
        set_g_radius_min(c.radius_min);
        set_g_separation_min(c.separation_min);
        int r1 = 0, r2 = 0, r3 = 0;
        theater_radii(&r1, &r2, &r3, c.startx);
        EXPECT_EQ(r1, c.r1) << c.radius_min << " " << c.separation_min << " " << c.startx;
        EXPECT_EQ(r2, c.r2) << c.radius_min << " " << c.separation_min << " " << c.startx;
        EXPECT_EQ(r3, c.r3) << c.radius_min << " " << c.separation_min << " " << c.startx;
    }
}

TEST_F(TheatersTest, RingLayoutFollowsTheRadiiAndDirections)
{
    start();
    ring_at_centre();
    const std::string east = dirnames[approx_dir(1, 0)];
    const std::string west = dirnames[approx_dir(-1, 0)];
    struct Case {
        int x;
        std::string want;
    };
    for (const Case &c : std::vector<Case>{{24, "Home Front"},
                                           {25, "Perimeter " + east},
                                           {29, "Perimeter " + east},
                                           {30, "Midrange " + east},
                                           {34, "Midrange " + east},
                                           {35, "Remote " + east},
                                           {16, "Home Front"},
                                           {15, "Perimeter " + west},
                                           {10, "Midrange " + west},
                                           {5, "Remote " + west}})
        EXPECT_EQ(theater_name(reds, c.x, 20), c.want) << c.x;
    // Every interior cell has a theater, and only large ones are left.
    for (int x = 0; x < area.width; ++x) {
        for (int y = 1; y <= area.height - 2; ++y) {
            if (inside_area(x, y)) {
                EXPECT_NE(theater_at(reds, x, y), nullptr) << x << "," << y;
            }
        }
    }
    for (a_theater *t = strategy->theaters; t != nullptr; t = t->next)
        EXPECT_GT(t->size, 5) << t->name;
    // The side's unit was given the theater of its cell.
    EXPECT_EQ(unitlist->theater, strategy->homefront);
}

TEST_F(TheatersTest, TheSidesPeopleNearTheStartBelongToTheHomeFront)
{
    start();
    allocate_area_people_sides();
    set_people_side_at(26, 20, side_number(reds));   // d 6 < r2 - 3
    set_people_side_at(27, 20, side_number(reds));   // d 7, not below r2 - 3
    set_people_side_at(14, 20, side_number(blues));  // another side's people
    ring_at_centre();
    EXPECT_EQ(theater_name(reds, 26, 20), "Home Front");
    EXPECT_EQ(theater_name(reds, 27, 20), std::string("Perimeter ") + dirnames[approx_dir(1, 0)]);
    EXPECT_EQ(theater_name(reds, 14, 20), std::string("Perimeter ") + dirnames[approx_dir(-1, 0)]);
    EXPECT_EQ(theater_name(reds, 25, 20), std::string("Perimeter ") + dirnames[approx_dir(1, 0)]);
}

TEST_F(TheatersTest, SmallTheatersGoToTheirLastNeighbour)
{
    start();
    a_theater *big = create_theater(reds);
    a_theater *other = create_theater(reds);
    a_theater *small = create_theater(reds);
    a_theater *lonely = create_theater(reds);
    ASSERT_NE(lonely, nullptr);
    auto set = [&](int x, int y, const a_theater *t) {
        strategy->areatheaters[cell_index(x, y)] = static_cast<uint8_t>(t != nullptr ? t->id : 0);
    };
    for (int x = 0; x < area.width; ++x)
        for (int y = 1; y <= area.height - 2; ++y)
            if (inside_area(x, y))
                set(x, y, y >= 30 ? other : big);
    // The small theater's cell has the big one in the first three directions
    // and the other one in the last three.
    set(20, 20, small);
    small->x = small->y = 20;
    int lowest = 20;
    for (int dir = 3; dir < 6; ++dir) {
        int nx, ny;
        ASSERT_TRUE(point_in_dir(20, 20, dir, &nx, &ny));
        set(nx, ny, other);
        lowest = std::min(lowest, ny);
    }
    // The lonely theater has no neighbour in a theater.
    set(30, 10, lonely);
    lonely->x = 30;
    lonely->y = 10;
    for (int dir = 0; dir < 6; ++dir) {
        int nx, ny;
        ASSERT_TRUE(point_in_dir(30, 10, dir, &nx, &ny));
        set(nx, ny, nullptr);
    }
    const int small_id = small->id;
    merge_small_theaters(reds);
    EXPECT_EQ(theater_at(reds, 20, 20), other);
    EXPECT_EQ(strategy->theatertable[small_id], nullptr);
    EXPECT_EQ(strategy->numtheaters, 4);
    EXPECT_EQ(listed(), 3);
    EXPECT_EQ(theater_at(reds, 30, 10), lonely);
    EXPECT_EQ(lonely->size, 1);
    int other_cells = 0;
    for (int x = 0; x < area.width; ++x)
        for (int y = 1; y <= area.height - 2; ++y)
            other_cells += inside_area(x, y) && theater_at(reds, x, y) == other;
    EXPECT_EQ(other->size, other_cells);
    EXPECT_EQ(other->ymin, lowest);
}

// A theater of at most five cells is merged into its neighbours; one of
// six stays.
TEST_F(TheatersTest, TheatersOfAtMostFiveCellsAreMerged)
{
    struct Case {
        int cells;
        bool merged;
    };
    const Case cases[] = {{1, true}, {5, true}, {6, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.cells << " cells");
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            free_strategy(side);
        start();
        a_theater *big = create_theater(reds);
        a_theater *small = create_theater(reds);
        ASSERT_NE(small, nullptr);
        for (int x = 0; x < area.width; ++x)
            for (int y = 1; y <= area.height - 2; ++y)
                if (inside_area(x, y))
                    strategy->areatheaters[cell_index(x, y)] = static_cast<uint8_t>(big->id);
        // A row of cells from (20, 20) eastwards, big all around.
        for (int i = 0; i < c.cells; ++i)
            strategy->areatheaters[cell_index(20 + i, 20)] = static_cast<uint8_t>(small->id);
        small->x = small->y = 20;
        const int small_id = small->id;
        merge_small_theaters(reds);
        if (c.merged) {
            EXPECT_EQ(strategy->theatertable[small_id], nullptr);
            EXPECT_EQ(listed(), 1);
            for (int i = 0; i < c.cells; ++i)
                EXPECT_EQ(theater_at(reds, 20 + i, 20), big) << i;
        } else {
            EXPECT_EQ(strategy->theatertable[small_id], small);
            EXPECT_EQ(listed(), 2);
            EXPECT_EQ(small->size, c.cells);
            for (int i = 0; i < c.cells; ++i)
                EXPECT_EQ(theater_at(reds, 20 + i, 20), small) << i;
        }
    }
}

// What the review counts in the home front around (20, 20).
TEST_F(TheatersTest, ReviewCountsForSidesThatSeeAllAndThoseThatDoNot)
{
    struct Case {
        const char *what;
        bool see_all;
        bool view_trooper, view_town;
        bool blue_people;
        int enemies_trooper, enemies_town, seen_trooper, seen_town, unexplored;
        int contacted, homefound;
    };
    for (const Case &c : std::vector<Case>{
             {"sees all", true, false, false, false, 1, 1, 0, 0, 0, 1, 1},
             {"sees all, people", true, false, false, true, 1, 1, 0, 0, 0, 1, 1},
             {"views of both", false, true, true, false, 0, 0, 1, 1, 2, 1, 1},
             {"view of a trooper", false, true, false, false, 0, 0, 1, 0, 2, 1, 0},
             {"trooper and people", false, true, false, true, 0, 0, 1, 0, 2, 1, 1},
             {"nothing seen", false, false, false, false, 0, 0, 0, 0, 2, 0, 0},
         }) {
        SCOPED_TRACE(c.what);
        TearDown();
        start();
        allocate_area_people_sides();
        set_people_side_at(20, 21, side_number(reds));
        if (c.blue_people)
            set_people_side_at(21, 21, side_number(blues));
        a_unit *scout = place(utype("trooper"), blues, 22, 20);
        a_unit *town = place(utype("town"), blues, 23, 20);
        place(utype("boulder"), indepside, 21, 20);
        reds->see_all = c.see_all ? 1 : 0;
        if (!c.see_all) {
            explored(reds);
            // Beyond what the side's own unit at the start sees.
            reds->terrain_view[cell_index(16, 20)] = 0;
            reds->terrain_view[cell_index(20, 16)] = 0;
            if (c.view_trooper) {
                ASSERT_NE(add_unit_view(reds, scout), nullptr);
            }
            if (c.view_town) {
                ASSERT_NE(add_unit_view(reds, town), nullptr);
            }
        }
        ring_at_centre();
        a_unit *own = unit_at(20, 20);
        ASSERT_NE(own, nullptr);
        own->plan->wait_transport = 1;
        std::string debug = pelko_test::debug_output(dmfp, DebugM, [&] { review_theaters(reds); });
        a_theater *home = strategy->homefront;
        const int t = utype("trooper"), k = utype("town"), b = utype("boulder");
        EXPECT_EQ(home->enemies[t], c.enemies_trooper);
        EXPECT_EQ(home->enemies[k], c.enemies_town);
        EXPECT_EQ(home->enemies[b], 0);
        EXPECT_EQ(home->enemies_seen[t], c.seen_trooper);
        EXPECT_EQ(home->enemies_seen[k], c.seen_town);
        EXPECT_EQ(home->unexplored, c.unexplored);
        EXPECT_EQ(home->enemy_strength, c.enemies_trooper + c.enemies_town + c.seen_trooper
                                            + c.seen_town);
        EXPECT_EQ(home->enemy_strength0, home->enemy_strength);
        EXPECT_EQ(strategy->contacted[2], c.contacted);
        EXPECT_EQ(strategy->homefound[2], c.homefound);
        EXPECT_EQ(strategy->contacted[0], 0);  // the boulder is worth nothing
        EXPECT_EQ(home->units_assigned[t], 1);
        EXPECT_EQ(home->units_waiting[t], 1);
        EXPECT_EQ(home->people[1], 1);
        EXPECT_EQ(home->people[2], c.blue_people ? 1 : 0);
        EXPECT_EQ(home->x, (home->xmin + home->xmax) / 2);
        EXPECT_NE(debug.find("theater \"Home Front\" at "), std::string::npos);
        EXPECT_NE(debug.find("has 1 trooper (1 awaiting transport)"), std::string::npos) << debug;
        EXPECT_EQ(debug.find(" unexplored 2") != std::string::npos, !c.see_all) << debug;
        const std::string contact = c.homefound ? "contacted s2, home found\n" : "contacted s2\n";
        EXPECT_EQ(debug.find(contact) != std::string::npos, c.contacted == 1) << debug;
    }
}

// An explorer's move between ring theaters: the chances are drawn first,
// then the theater's existence is tested; the coin comes only when the
// chances chose nothing.
TEST_F(TheatersTest, ChangeTheaterDraws)
{
    start();
    enum Ring { perimeter, midrange, remote, home };
    struct Case {
        Ring ring;
        bool inner, outer;               // the theater of the same direction inward, outward
        std::vector<bool> chances;       // outcomes of the 20 percent draws in turn
        int draws;
    };
    const std::vector<Case> cases = {
        {perimeter, false, true, {true}, 1},
        {perimeter, false, true, {false}, 2},
        {perimeter, false, false, {true}, 2},
        {midrange, true, true, {true}, 1},
        {midrange, false, true, {true, true}, 2},
        {midrange, false, false, {true, true}, 3},
        {midrange, true, true, {false, true}, 2},
        {midrange, true, true, {false, false}, 3},
        {remote, true, false, {true}, 1},
        {remote, false, false, {true}, 2},
        {remote, true, false, {false}, 2},
        {home, false, false, {}, 0},
    };
    // A seed under which the 20 percent draws come out as listed.
    auto seed_for = [](const std::vector<bool> &chances) {
        for (int seed = 1; seed < 100000; ++seed) {
            init_xrandom(seed);
            bool all = true;
            for (bool want : chances)
                all = all && (probability(20) != 0) == want;
            if (all)
                return seed;
        }
        return -1;
    };
    a_unit *unit = place(utype("trooper"), reds, 20, 20);
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "ring " << c.ring << " case " << (&c - &cases[0]));
        forget_theaters(reds);
        a_theater *homefront = create_theater(reds);
        a_theater **rings[3] = {strategy->perimeters, strategy->midranges, strategy->remotes};
        const int dir = 2;
        for (int r = 0; r < 3; ++r)
            for (int d = 0; d < 6; ++d)
                if (d != dir)
                    rings[r][d] = create_theater(reds);
        if (c.ring != home)
            rings[c.ring][dir] = create_theater(reds);
        if (c.ring != home && c.ring > perimeter && c.inner)
            rings[c.ring - 1][dir] = create_theater(reds);
        if (c.ring != home && c.ring < remote && c.outer)
            rings[c.ring + 1][dir] = create_theater(reds);
        unit->theater = c.ring == home ? homefront : rings[c.ring][dir];
        const int seed = seed_for(c.chances);
        ASSERT_GT(seed, 0);
        init_xrandom(seed);
        const uint64_t before = random_draws;
        change_theater(reds, unit);
        EXPECT_EQ(random_draws - before, static_cast<uint64_t>(c.draws));
    }
    unit->theater = nullptr;
}

// When the chances choose nothing, the coin moves the explorer round its
// ring: to the next direction on an even draw, to the previous on an odd.
TEST_F(TheatersTest, ChangeTheaterCoinPicksTheNeighbourDirection)
{
    start();
    struct Case {
        int ring;  // 0 perimeter, 1 midrange, 2 remote
        bool even;
        int step;
    };
    const Case cases[] = {{0, true, 1}, {0, false, 5}, {1, true, 1},
                          {1, false, 5}, {2, true, 1}, {2, false, 5}};
    a_unit *unit = place(utype("trooper"), reds, 20, 20);
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "ring " << c.ring << (c.even ? " even" : " odd"));
        forget_theaters(reds);
        create_theater(reds);
        a_theater **rings[3] = {strategy->perimeters, strategy->midranges, strategy->remotes};
        const int dir = 2;
        for (int r = 0; r < 3; ++r)
            for (int d = 0; d < 6; ++d) {
                rings[r][d] = create_theater(reds);
                snprintf(rings[r][d]->name, sizeof rings[r][d]->name, "ring %d dir %d", r, d);
            }
        unit->theater = rings[c.ring][dir];
        // Every 20 percent chance misses (two of them in the midrange),
        // then the coin comes up as asked.
        int seed = 1;
        for (; seed < 100000; ++seed) {
            init_xrandom(seed);
            bool miss = probability(20) == 0;
            if (c.ring == 1)
                miss = miss && probability(20) == 0;
            if (miss && (xrandom(257) % 2 == 0) == c.even)
                break;
        }
        init_xrandom(seed);
        // The theaters have no cells: the explorer finds nothing there, and
        // the debug line names the theater it was sent to.
        std::string debug = pelko_test::debug_output(dmfp, DebugM, [&] { change_theater(reds, unit); });
        const std::string want =
            "in ring " + std::to_string(c.ring) + " dir " + std::to_string((dir + c.step) % 6) + "\n";
        EXPECT_NE(debug.find(want), std::string::npos) << debug;
    }
    unit->theater = nullptr;
}

TEST_F(TheatersTest, DesignatorsAndIds)
{
    start();
    EXPECT_STREQ(mplayer_at_desig(blues, 20, 20), "");
    EXPECT_EQ(mplayer_theater_at(blues, 20, 20), 0);
    EXPECT_EQ(mplayer_theater_at(reds, 20, 20), 0);  // no theaters yet
    ring_at_centre();
    EXPECT_STREQ(mplayer_at_desig(reds, 20, 20), "Home Front");
    EXPECT_EQ(mplayer_theater_at(reds, 20, 20), strategy->homefront->id);
    EXPECT_STREQ(mplayer_at_desig(reds, 0, 0), "<no theater>");  // outside the area
    EXPECT_STREQ(mplayer_at_desig(reds, 20, 0), "<no theater>"); // the edge row
    EXPECT_EQ(mplayer_theater_at(reds, 20, 0), 0);
}

TEST_F(TheatersTest, StartFromUnitsOnAWrappingArea)
{
    start("mplayer-field", "((wrap true))");
    ASSERT_TRUE(area.xwrap);
    reds->startx = reds->starty = -1;
    set_start_from_units(reds);
    EXPECT_EQ(reds->startx, -1);  // no units: nothing happens
    EXPECT_EQ(reds->starty, -1);
    troopers(reds, {{38, 10}, {2, 10}, {1, 13}});
    a_unit *dead = place(utype("trooper"), reds, 30, 30);
    dead->hp = 0;
    set_start_from_units(reds);
    EXPECT_EQ(reds->startx, 13);
    EXPECT_EQ(reds->starty, 11);
    // A ring layout with no start takes it from the units.
    reds->startx = reds->starty = -1;
    create_theaters(reds);
    ASSERT_NE(strategy->homefront, nullptr);
    EXPECT_EQ(reds->startx, 13);
    EXPECT_EQ(strategy->homefront->id, 1);
    EXPECT_STREQ(mplayer_at_desig(reds, 13, 11), "Home Front");
}

TEST_F(TheatersTest, NoMoreThan98Theaters)
{
    start();
    std::set<int> ids;
    for (int i = 0; i < 98; ++i) {
        a_theater *t = create_theater(reds);
        ASSERT_NE(t, nullptr) << i;
        EXPECT_STREQ(t->name, "?");
        ids.insert(t->id);
    }
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), 98);
    EXPECT_EQ(ids.size(), 98u);
    EXPECT_EQ(create_theater(reds), nullptr);
    EXPECT_EQ(strategy->numtheaters, 99);

    // With 96 made, a grid gets two theaters; the rest of its cells have none.
    forget_theaters(reds);
    for (int i = 0; i < 96; ++i)
        ASSERT_NE(create_theater(reds), nullptr);
    troopers(reds, {{5, 20}, {30, 5}, {20, 35}});
    create_theaters(reds);
    EXPECT_EQ(theater_name(reds, 1, 20), "Grid 0,1");
    EXPECT_EQ(theater_name(reds, 1, 30), "Grid 0,2");
    EXPECT_EQ(mplayer_theater_at(reds, 1, 20), 97);
    EXPECT_EQ(mplayer_theater_at(reds, 10, 10), 0);
    EXPECT_EQ(mplayer_theater_at(reds, 20, 20), 0);
    EXPECT_STREQ(mplayer_at_desig(reds, 20, 20), "<no theater>");
}

// The census of a side's views serves the review of theaters and the
// estimates of strengths as the walks of the area do (the plain forms,
// called without a census, are the reference): on random views, unknown
// cells and people, on a plain and on a wrapping area, every count, the
// contacts and the debug output are the same.
TEST_F(TheatersTest, ViewCensusServesAsTheWalksOfTheArea)
{
    std::mt19937 pick(17);
    auto below = [&](int n) { return static_cast<int>(pick() % static_cast<unsigned>(n)); };
    int views_seen = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        TearDown();
        start("mplayer-field", round % 2 == 0 ? nullptr : "((wrap true))");
        explored(reds);
        allocate_area_people_sides();
        const char *types[] = {"trooper", "town", "boulder"};
        for (int i = 0; i < 60; ++i) {
            const int x = below(area.width), y = 1 + below(area.height - 2);
            if (!inside_area(x, y) || unit_at(x, y) != nullptr)
                continue;
            a_side *side = below(4) == 0 ? indepside : below(5) == 0 ? reds : blues;
            a_unit *u = place(utype(types[below(3)]), side, x, y);
            if (side != reds && below(3) != 0)
                add_unit_view(reds, u);
            if (below(4) == 0)
                set_people_side_at(x, y, side_number(side));
        }
        for (int i = below(40); i > 0; --i)
            reds->terrain_view[cell_index(below(area.width), below(area.height))] = 0;
        reds->startx = reds->starty = 20;
        troopers(reds, {{20, 20}});
        create_theaters(reds);
        strategy->initial_done = 1;
        // Everything the review and the estimates set, with the debug lines.
        auto outcome = [&](const a_view_census *census) {
            std::string out = pelko_test::debug_output(dmfp, DebugM, [&] {
                review_theaters(reds, census);
                estimate_strengths(reds, census);
            });
            for (a_theater *t = strategy->theaters; t != nullptr; t = t->next) {
                out += std::to_string(t->unexplored) + " " + std::to_string(t->enemy_strength);
                for (int u = 0; u < numutypes; ++u)
                    out += " " + std::to_string(t->enemies[u]) + "/"
                           + std::to_string(t->enemies_seen[u]);
                for (int n = 0; n <= MAXSIDES; ++n)
                    out += " " + std::to_string(t->people[n]);
                out += "\n";
            }
            for (int n = 0; n <= MAXSIDES; ++n) {
                out += std::to_string(strategy->contacted[n]) + std::to_string(strategy->homefound[n])
                       + " " + std::to_string(strategy->points[n]) + " "
                       + std::to_string(strategy->alpoints[n]);
                for (int u = 0; u < numutypes; ++u)
                    out += " " + std::to_string(strategy->strengths[n][u]);
                out += "\n";
            }
            return out;
        };
        const std::string plain = outcome(nullptr);
        std::fill_n(strategy->contacted, MAXSIDES + 1, 0);
        std::fill_n(strategy->homefound, MAXSIDES + 1, 0);
        a_view_census census;
        census.take(reds);
        views_seen += static_cast<int>(census.views.size());
        // Taken from the cells holding views, as by the walk of every cell.
        a_view_census walked;
        walked.take_by_walk(reds);
        ASSERT_EQ(census.views.size(), walked.views.size());
        for (size_t i = 0; i < census.views.size(); ++i) {
            EXPECT_EQ(census.views[i].cell, walked.views[i].cell) << i;
            EXPECT_EQ(census.views[i].siden, walked.views[i].siden) << i;
            EXPECT_EQ(census.views[i].type, walked.views[i].type) << i;
        }
        EXPECT_EQ(outcome(&census), plain);
        // A census of another side is not used.
        a_view_census others;
        others.take(blues);
        others.views.push_back({a_view_census::key(20, 21), 2, static_cast<int16_t>(utype("town"))});
        EXPECT_EQ(outcome(&others), plain);
    }
    EXPECT_GT(views_seen, 100);
}

}  // namespace
}  // namespace movetest
