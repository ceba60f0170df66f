// The choice of movement directions: the candidate directions toward a
// cell (bearing, flanks, the test and the order), whether a direction is
// worth trying, the ranking of neighbouring cells with its coin flip on a
// tie, and the one-call choice.
#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "plans/plans.h"
#include "tests/rules/rules_fixture.h"
#include "text/nlang.h"
#include "turns/people.h"

namespace movetest {
namespace {

// The directions by name, for readable failures.
std::string names(const int *dirs, int n)
{
    if (n < 0)
        return "none (" + std::to_string(n) + ")";
    std::string out;
    for (int i = 0; i < n; ++i)
        out += (i > 0 ? " " : "") + std::string(dirnames[dirs[i]]);
    return out;
}
std::string names(const std::vector<int> &dirs) { return names(dirs.data(), (int)dirs.size()); }

class DirsTest : public RulesTest {
  public:
    void SetUp() override
    {
        RulesTest::SetUp();
        load("dirs-plain");
        hiker = unit("hiker");
        ASSERT_NE(hiker, nullptr);
    }
    // Terrain of the neighbour of the hiker in direction dir.
    void terrain_toward(int dir, const char *name)
    {
        int nx = 0, ny = 0;
        point_in_dir(hiker->x, hiker->y, dir, &nx, &ny);
        set_terrain_at(nx, ny, ttype(name));
    }
    // choose_move_dirs toward the hiker's cell plus (dx, dy), by name.
    std::string dirs_toward(int dx, int dy, int strict, move_dir_test_fn test = nullptr,
                            move_dir_order_fn order = nullptr)
    {
        int dirs[4] = {-9, -9, -9, -9};
        int n = choose_move_dirs(hiker, hiker->x + dx, hiker->y + dy, strict, test, order, dirs);
        return names(dirs, n);
    }
    a_unit *hiker = nullptr;
};

// The test and order functions record what they were asked.
std::vector<int> tested;
std::vector<std::vector<int>> ordered;
int refused = -1;
int record_test(a_unit *, int dir)
{
    tested.push_back(dir);
    return dir != refused;
}
void record_reverse(a_unit *, int *dirs, int n)
{
    ordered.emplace_back(dirs, dirs + n);
    std::reverse(dirs, dirs + n);
}

// Every sign pattern of (dx, dy): straight lines give one direction, the
// rest the pair around the bearing, the lesser direction first; |dx| = |dy|
// lies on a line only along NW-SE.
TEST_F(DirsTest, BearingGivesOneDirectionOrThePairAroundIt)
{
    struct Case {
        int dx, dy;
        const char *want;
    };
    const Case cases[] = {
        {0, 2, "NE"},      {0, -2, "SW"},     {2, 0, "E"},       {-2, 0, "W"},
        {-2, 2, "NW"},     {2, -2, "SE"},     {1, -1, "SE"},     {-1, 1, "NW"},
        {1, 2, "NE E"},    {2, 1, "NE E"},    {2, 2, "NE E"},    {3, -1, "E SE"},
        {2, -1, "E SE"},   {1, -2, "SE SW"},  {1, -3, "SE SW"},  {-1, -2, "SW W"},
        {-2, -1, "SW W"},  {-2, -2, "SW W"},  {-3, 1, "W NW"},   {-2, 1, "W NW"},
        {-1, 2, "NW NE"},  {-1, 3, "NW NE"},  {0, 0, "none (-1)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dirs_toward(c.dx, c.dy, 1), c.want) << c.dx << "," << c.dy;
}

// On a world 80 cells around, the shorter way round is taken whichever
// side of the seam the target lies.
TEST_F(RulesTest, WrappingAreaTakesTheShorterWayRound)
{
    load("dirs-wrap");
    ASSERT_TRUE(area.xwrap);
    int dirs[4];
    a_unit *east = unit("east-walker");
    EXPECT_EQ(names(dirs, choose_move_dirs(east, 1, 2, 1, nullptr, nullptr, dirs)), "E");
    EXPECT_EQ(names(dirs, choose_move_dirs(east, 1, 4, 1, nullptr, nullptr, dirs)), "NE E");
    a_unit *west = unit("west-walker");
    EXPECT_EQ(names(dirs, choose_move_dirs(west, 78, 3, 1, nullptr, nullptr, dirs)), "W");
    EXPECT_EQ(names(dirs, choose_move_dirs(west, 78, 2, 1, nullptr, nullptr, dirs)), "SW W");
    EXPECT_EQ(choose_move_direction(east, 1, 2, 0), 1);
}

// Flanks: taken only beyond one cell and when not strict, computed from the
// pair whether or not it passed the test, kept behind the direct
// candidates and ordered among themselves only when both were taken.
TEST_F(DirsTest, FlanksFollowTheDirectCandidates)
{
    struct Case {
        const char *what;
        int dx, dy, strict;
        int refuse;        // direction the test refuses, -1 none, -2 no test at all
        bool order;
        const char *want;
        const char *tests;   // directions the test was asked about, in order
        const char *orders;  // lists handed to the order, "|" between calls
    };
    const Case cases[] = {
        {"two cells east", 2, 0, 0, -2, false, "E NE SE", "", ""},
        {"two cells east, ordered", 2, 0, 0, -2, true, "E SE NE", "", "NE SE"},
        {"pair, no order", 2, 1, 0, -2, false, "NE E NW SE", "", ""},
        {"pair, ordered", 2, 1, 0, -2, true, "E NE SE NW", "", "NE E|NW SE"},
        {"pair, first refused", 2, 1, 0, 0, true, "E SE NW", "NE E NW SE", "NW SE"},
        {"pair, a flank refused", 2, 1, 0, 5, true, "E NE SE", "NE E NW SE", "NE E"},
        {"strict", 2, 1, 1, -1, true, "E NE", "NE E", "NE E"},
        {"one cell away", 1, 0, 0, -1, true, "E", "E", ""},
        {"one cell away on the pair's line", 1, -1, 0, -1, true, "SE", "SE", ""},
        {"single refused, flanks still from it", 0, -3, 0, 3, true, "W SE", "SW SE W", "SE W"},
    };
    for (const Case &c : cases) {
        tested.clear();
        ordered.clear();
        refused = c.refuse;
        move_dir_test_fn test = c.refuse == -2 ? nullptr : record_test;
        EXPECT_EQ(dirs_toward(c.dx, c.dy, c.strict, test, c.order ? record_reverse : nullptr),
                  c.want)
            << c.what;
        EXPECT_EQ(names(tested), c.tests) << c.what;
        std::string orders;
        for (const auto &o : ordered)
            orders += (orders.empty() ? "" : "|") + names(o);
        EXPECT_EQ(orders, c.orders) << c.what;
    }
}

// Each branch of the plausibility test, for the step east onto a cell made
// for the case.
TEST_F(DirsTest, PlausibilityTakesEachBranch)
{
    const int walker = utype("walker");
    struct Case {
        const char *what;
        const char *terrain;
        std::function<void(DirsTest &)> setup;
        int want;
    };
    auto road_east = [](DirsTest &t) { set_connection_at(t.hiker->x, t.hiker->y, 1, t.ttype("road"), 1); };
    auto road_northeast = [](DirsTest &t) {
        set_connection_at(t.hiker->x, t.hiker->y, 0, t.ttype("road"), 1);
    };
    auto set_walker = [walker](auto field, int value) {
        return [walker, field, value](DirsTest &t) {
            (void)t;
            utypes[walker].*field = static_cast<int16_t>(value);
        };
    };
    // A road along the step, the walker without speed, and one entry of a
    // table for the walker on the road.
    auto slow_road = [walker, road_east](const char *table, int value) {
        return [walker, road_east, table, value](DirsTest &t) {
            road_east(t);
            utypes[walker].speed = 0;
            pelko_test::set_table(table, walker, t.ttype("road"), value);
        };
    };
    const Case cases[] = {
        {"plain", "plains", [](DirsTest &) {}, 1},
        {"vanishing terrain", "lava", [](DirsTest &) {}, 0},
        {"wrecking terrain", "pit", [](DirsTest &) {}, 0},
        {"vanishing terrain with a unit in it",
         "lava",
         [](DirsTest &t) { t.place(t.utype("post"), t.sides[1], t.hiker->x + 1, t.hiker->y); },
         1},
        {"vanishing terrain with a road along the step", "lava", road_east, 1},
        {"vanishing terrain with a road elsewhere", "lava", road_northeast, 0},
        {"dear terrain, points of one turn", "peak", [](DirsTest &) {}, 0},
        {"dear terrain, debt to pay it", "peak", set_walker(&utype::acp_min, -5), 1},
        {"dear terrain, a point short of debt", "peak", set_walker(&utype::acp_min, -4), 0},
        {"dear terrain, acp-max to pay it", "peak", set_walker(&utype::acp_max, 9), 1},
        {"dear terrain, acp-max a point short", "peak", set_walker(&utype::acp_max, 8), 0},
        {"dear terrain, acp-max 0 is unset", "peak",
         [walker](DirsTest &) {
             utypes[walker].acp_max = 0;
             utypes[walker].acp_min = -5;
         },
         1},
        {"dear terrain, free mp", "peak", set_walker(&utype::free_mp, 5), 1},
        {"dear terrain, speed to pay it", "peak", set_walker(&utype::speed, 225), 1},
        {"dear terrain, speed rounded down", "peak", set_walker(&utype::speed, 224), 0},
        {"dearest terrain, the widest span of points at top speed", "peak",
         [walker](DirsTest &t) {
             utypes[walker].speed = 32767;
             utypes[walker].acp_max = 32767;
             utypes[walker].acp_min = -32768;
             pelko_test::set_table("mp-to-enter-terrain", walker, t.ttype("peak"), 32767);
         },
         1},
        {"dear terrain, no speed, road in reach", "peak", slow_road("mp-to-enter-terrain", 1), 1},
        {"dear terrain, no speed, road too dear", "peak", slow_road("mp-to-enter-terrain", 5), 0},
        {"dear terrain, no speed, road not traversable", "peak", slow_road("mp-to-traverse", -1),
         0},
        {"dear terrain, no speed, road the other way", "peak",
         [walker, road_northeast](DirsTest &t) {
             road_northeast(t);
             utypes[walker].speed = 0;
         },
         0},
    };
    for (const Case &c : cases) {
        reset_engine();
        sides.clear();
        load("dirs-plain");
        hiker = unit("hiker");
        terrain_toward(1, c.terrain);
        c.setup(*this);
        EXPECT_EQ(plausible_move_dir(hiker, 1), c.want) << c.what;
    }
}

// Each criterion decides when those before it are equal, and the earlier
// decides over the later.
TEST_F(DirsTest, EachCriterionDecidesInItsTurn)
{
    struct Case {
        const char *what;
        std::function<void(DirsTest &)> setup;
        int want;  // sign of comparing east with west
    };
    const int E = 1, W = 4;
    auto terrains = [](const char *east, const char *west) {
        return [east, west](DirsTest &t) {
            t.terrain_toward(1, east);
            t.terrain_toward(4, west);
        };
    };
    auto people = [](int east, int west, bool flagged) {
        return [east, west, flagged](DirsTest &t) {
            allocate_area_people_sides();
            set_people_side_at(t.hiker->x + 1, t.hiker->y, east);
            set_people_side_at(t.hiker->x - 1, t.hiker->y, west);
            any_people_surrenders = static_cast<short *>(calloc(numutypes, sizeof(short)));
            any_people_surrenders[t.hiker->type] = flagged ? 1 : 0;
        };
    };
    auto control = [](int east, int west) {
        return [east, west](DirsTest &t) {
            allocate_area_control_sides();
            set_control_side_at(t.hiker->x + 1, t.hiker->y, east);
            set_control_side_at(t.hiker->x - 1, t.hiker->y, west);
        };
    };
    const Case cases[] = {
        {"all equal", [](DirsTest &) {}, 0},
        {"cost", terrains("plains", "rough"), -1},
        {"productivity", terrains("fertile", "plains"), -1},
        {"leave cost", terrains("steep", "plains"), -1},
        {"accident", terrains("risky", "plains"), -1},
        {"visibility", terrains("plains", "open"), 1},
        {"cost before productivity", terrains("rough", "fertile"), 1},
        {"productivity before leave cost", terrains("steep", "fertile"), 1},
        {"leave cost before accident", terrains("risky", "steep"), 1},
        {"accident before visibility", terrains("open", "risky"), 1},
        {"people of another side", people(2, NOSIDE_CELL, true), -1},
        {"people of the own side", people(1, NOSIDE_CELL, true), 0},
        {"people of another side, nobody surrenders to the type", people(2, NOSIDE_CELL, false), 0},
        {"people of another side, no surrender table", 
         [people](DirsTest &t) {
             people(2, NOSIDE_CELL, true)(t);
             free(any_people_surrenders);
             any_people_surrenders = nullptr;
         },
         0},
        {"people after visibility",
         [people, terrains](DirsTest &t) {
             people(2, NOSIDE_CELL, true)(t);
             terrains("plains", "open")(t);
         },
         1},
        {"control by another side", control(NOSIDE_CELL, 2), 1},
        {"control by the own side", control(1, NOSIDE_CELL), 0},
        {"people before control",
         [people, control](DirsTest &t) {
             people(NOSIDE_CELL, 2, true)(t);
             control(2, NOSIDE_CELL)(t);
         },
         1},
    };
    for (const Case &c : cases) {
        reset_engine();
        sides.clear();
        load("dirs-plain");
        hiker = unit("hiker");
        c.setup(*this);
        const int got = compare_directions(hiker, E, W);
        EXPECT_EQ((got > 0) - (got < 0), c.want) << c.what;
        const int back = compare_directions(hiker, W, E);
        EXPECT_EQ((back > 0) - (back < 0), -c.want) << c.what;
    }
}

// The coin flip on a tie of the two best: one draw, made only then; an odd
// number swaps them.  The shared search unit is left alone.
TEST_F(DirsTest, TieOfTheTwoBestIsSettledByOneDraw)
{
    tmpunit = hiker;
    bool seen[2] = {false, false};
    for (int seed = 1; seed <= 12; ++seed) {
        for (int n : {2, 3}) {
            init_xrandom(seed);
            const int draw = xrandom(257);
            init_xrandom(seed);
            int dirs[3] = {1, 4, 0};
            terrain_toward(0, "rough");
            const uint64_t before = random_draws;
            sort_directions(hiker, dirs, n);
            EXPECT_EQ(random_draws - before, 1u);
            const bool swapped = dirs[0] == 4;
            EXPECT_EQ(swapped, draw % 2 == 1) << seed;
            EXPECT_EQ(dirs[1], swapped ? 1 : 4);
            if (n == 3) {
                EXPECT_EQ(dirs[2], 0);
            }
            seen[swapped] = true;
        }
    }
    EXPECT_TRUE(seen[0] && seen[1]);
    // No tie among the first two: no draw, though the later ones tie.
    for (int n : {2, 3, 4}) {
        terrain_toward(4, "rough");
        terrain_toward(3, "rough");
        int dirs[4] = {4, 1, 3, 0};
        const uint64_t before = random_draws;
        sort_directions(hiker, dirs, n);
        EXPECT_EQ(random_draws - before, 0u) << n;
        EXPECT_EQ(dirs[0], 1) << n;
    }
    EXPECT_EQ(tmpunit, hiker);
}

// Against a plain insertion sort, stable by construction, on random lists
// of any length over cells of random terrain, with the same rule for a tie
// of the first two.
TEST_F(DirsTest, LongListsSortAsAStableReferenceSort)
{
    const char *kinds[] = {"plains", "rough", "fertile", "steep", "risky", "open", "plains"};
    std::mt19937 gen(12345);
    int tie_draws = 0;
    for (int round = 0; round < 200; ++round) {
        for (int dir = 0; dir < NUMDIRS; ++dir)
            terrain_toward(dir, kinds[gen() % 7]);
        const int n = 3 + static_cast<int>(gen() % 40);
        std::vector<int> dirs(n);
        for (int &d : dirs)
            d = static_cast<int>(gen() % NUMDIRS);
        std::vector<int> want = dirs;
        for (int i = 1; i < n; ++i)
            for (int j = i; j > 0 && compare_directions(hiker, want[j - 1], want[j]) > 0; --j)
                std::swap(want[j - 1], want[j]);
        const int seed = round + 1;
        init_xrandom(seed);
        const bool tie = compare_directions(hiker, want[0], want[1]) == 0;
        if (tie && xrandom(257) % 2 == 1)
            std::swap(want[0], want[1]);
        tie_draws += tie;
        init_xrandom(seed);
        const uint64_t before = random_draws;
        sort_directions(hiker, dirs.data(), n);
        EXPECT_EQ(random_draws - before, tie ? 1u : 0u);
        EXPECT_EQ(names(dirs), names(want)) << "round " << round;
    }
    EXPECT_GT(tie_draws, 0);
    EXPECT_LT(tie_draws, 200);
}

// The one-call choice: strict candidates, plausible and ranked, the first
// that the side believes the unit can be put into; none at the target.
TEST_F(DirsTest, ChoiceTakesTheFirstCellTheSideBelievesIn)
{
    int dirs[4];
    EXPECT_EQ(choose_move_dirs(hiker, hiker->x, hiker->y, 0, nullptr, nullptr, dirs), -1);
    EXPECT_EQ(choose_move_direction(hiker, hiker->x, hiker->y, 0), -1);
    // Toward (x + 2, y + 1): NE and E; NE ranks first on its better
    // terrain, but no room is there.
    terrain_toward(0, "fertile");
    const int tx = hiker->x + 2, ty = hiker->y + 1;
    EXPECT_EQ(choose_move_direction(hiker, tx, ty, 0), 0);
    terrain_toward(0, "cramped");
    pelko_test::set_table("productivity", hiker->type, ttype("cramped"), 200);
    for (int ignored : {0, 5, -1})
        EXPECT_EQ(choose_move_direction(hiker, tx, ty, ignored), 1);
    // Neither fits: the flanks are never tried.
    terrain_toward(1, "cramped");
    EXPECT_EQ(choose_move_direction(hiker, tx, ty, 0), -1);
    // A step out of reach is not tried even where the unit would fit.
    terrain_toward(0, "peak");
    EXPECT_EQ(choose_move_direction(hiker, tx, ty, 0), -1);
    terrain_toward(1, "plains");
    EXPECT_EQ(choose_move_direction(hiker, tx, ty, 0), 1);
}

}  // namespace
}  // namespace movetest
