// The weather of a turn: the early return, temperatures with variation,
// the floor and smoothing, the snow and mud coatings and their depth bound,
// drifting and carried clouds, turning and mixing winds with their draws,
// a temperature year, and the same layers from the same seed.
#include "tests/turns/started_game.h"

#include <cstring>

#include "core/tables.h"
#include "turns/season.h"
#include "turns/weather.h"
#include "world/world.h"

namespace turnstest {
namespace {

// These are indexes into ttypes and the terrain tables. Plains and hills are set as the terrain of
// cells, while the other three are laid over it as coatings through the aux terrain calls.
constexpr int PLAINS = 0, HILLS = 1, SNOW = 2, MUD = 3, FROST = 4;

// Each test starts from a newly started "weather" game with seed 77, so a test may overwrite
// globals, ttypes and tables without restoring them. Tests that count or replay draws seed the
// generator again themselves, just before the run they measure.
class Weather : public TurnsTest {
  protected:
    void SetUp() override
    {
        TurnsTest::SetUp();
        start_game_from_fresh_engine("weather", 77);
    }
    // Only the temperatures vary.
    static void temperatures_only()
    {
        // With both flags at 0 the clouds and winds take no random draws, so a test can count the
        // draws of the temperatures alone. The range from mintemp to maxtemp must stay open, or
        // run_environment would return early.
        any_clouds = 0;
        any_wind_variation_in_layer = 0;
    }
    // With the default variability of 0 each cell of the terrain gets exactly the average, before
    // floor, bounds and smoothing. A variability of 10 spreads it from 5 below to 4 above.
    static void fill_temperature_terrain(int t, int average, int variability = 0)
    {
        ttypes[t].temperature_average = static_cast<int16_t>(average);
        ttypes[t].temperature_variability = static_cast<int16_t>(variability);
    }
    // The walk goes column by column with y rising inside each column. The variation test relies
    // on this order to replay the draws cell for cell, so the two loops cannot be swapped.
    // Positions that in_area refuses are skipped.
    template <typename Fn> static void for_area(Fn fn)
    {
        for (int x = 0; x < area.width; ++x)
            for (int y = 0; y < area.height; ++y)
                if (in_area(x, y))
                    fn(x, y);
    }
    static int area_cells()
    {
        int n = 0;
        for_area([&](int, int) { ++n; });
        return n;
    }
    // The smaller count, without the outer ring, is the one to use for winds, which change in
    // interior cells only. Temperature and cloud draws are counted with area_cells instead.
    static int interior_cells()
    {
        int n = 0;
        for_area([&](int x, int y) { n += inside_area(x, y); });
        return n;
    }
    // Force and direction share one raw value, so both are set together. The outer ring is filled
    // too, which lets a test see that the ring was left alone.
    static void fill_winds(int force, int dir)
    {
        for_area([&](int x, int y) { set_raw_wind_at(x, y, force_dir_to_wind(force, dir)); });
    }
    static void fill_clouds(int density)
    {
        for_area([&](int x, int y) { set_raw_cloud_at(x, y, density); });
    }
    static int sides_in_list()
    {
        int n = 0;
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            ++n;
        return n;
    }
};

// ---- The early return ----

TEST_F(Weather, NothingVariesNothingRunsNothingRedrawn)
{
    // Equal extremes leave the temperatures no room to vary. Together with the two flags at 0 this
    // meets the whole condition for the early return.
    mintemp = maxtemp = 20;
    any_clouds = 0;
    any_wind_variation_in_layer = 0;
    uint64_t before = random_draws;
    std::string out = debug_of([] { run_environment(); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(random_draws, before);
    EXPECT_EQ(count_calls("update_area_display"), 0);
    // -1 stands for "not computed yet". The early return must leave it so, and the first real run
    // below turns it into 0 or 1.
    EXPECT_EQ(any_annual_temp_change, -1);
    // Temperatures that may vary: the weather runs and every side's map is
    // redrawn once.
    mintemp = -50;
    out = debug_of([] { run_environment(); });
    EXPECT_EQ(out, "Running weather\nAny annual temperature change: 0\n");
    // The call count was still 0 after the first run, so this total belongs to the second run
    // alone: one redraw for each side in the list.
    EXPECT_EQ(count_calls("update_area_display"), sides_in_list());
    EXPECT_EQ(any_annual_temp_change, 0);
}

// ---- Temperatures ----

TEST_F(Weather, TemperatureFloorAndBounds)
{
    struct temp_case {
        const char *what;
        int average, min, max;
        int floor, floor_elev, elev;
        int expected;
    };
    // Below the floor elevation the result is average + (floor - average) x elev / floor_elev,
    // with the last term truncated toward zero. At 3999 of 4000 that is -60 x 3999 / 4000 = -59,
    // giving -39. A floor elevation of 0 turns the floor off, and the terrain's bounds are applied
    // last: 20 - 118 = -98 is held to -50.
    const temp_case cases[] = {
        {"the average without a floor", 20, -50, 50, -40, 0, 2000, 20},
        {"half way to the floor elevation", 20, -50, 50, -40, 4000, 2000, -10},
        {"a quarter of the way", 20, -50, 50, -40, 4000, 1000, 5},
        {"the term truncates", 20, -50, 50, -40, 4000, 3999, -39},
        {"a small height changes nothing", 20, -50, 50, -40, 4000, 1, 20},
        {"at the floor elevation the base stays", 20, -50, 50, -40, 4000, 4000, 20},
        {"above it too", 20, -50, 50, -40, 4000, 6000, 20},
        {"sea level", 20, -50, 50, -40, 4000, 0, 20},
        {"the terrain's highest", 60, -50, 50, -40, 0, 0, 50},
        {"the terrain's lowest", -70, -50, 50, -40, 0, 0, -50},
        {"a floor below the terrain's lowest", 20, -50, 50, -100, 100, 99, -50},
        {"a floor far away is taken wide", 20, -50, 50, -2000000000, 2, 1, -50},
    };
    temperatures_only();
    allocate_area_elevations();
    for (const temp_case &c : cases) {
        SCOPED_TRACE(c.what);
        // Only plains are set up, yet every cell is checked, so the test depends on the started
        // map being plains throughout.
        fill_temperature_terrain(PLAINS, c.average);
        ttypes[PLAINS].temperature_min = static_cast<int16_t>(c.min);
        ttypes[PLAINS].temperature_max = static_cast<int16_t>(c.max);
        set_g_temp_floor(c.floor);
        set_g_temp_floor_elev(c.floor_elev);
        for_area([&](int x, int y) { set_elev_at(x, y, c.elev); });
        run_environment();
        // A failed ASSERT inside the lambda returns from the lambda only, so the walk goes on and
        // each wrong cell is reported with its position.
        for_area([&](int x, int y) { ASSERT_EQ(temperature_at(x, y), c.expected) << x << "," << y; });
    }
}

TEST_F(Weather, VariationDrawsOncePerCellColumnByColumn)
{
    temperatures_only();
    fill_temperature_terrain(PLAINS, 20, 10);
    init_xrandom(31);
    // The state is kept after seeding and before the run, so that putting it back makes the loop
    // below see exactly the numbers the weather drew.
    int32_t start = randstate;
    uint64_t before = random_draws;
    run_environment();
    // The count covers the outer ring as well, and it also shows that nothing else in the run
    // draws while clouds and winds are off.
    EXPECT_EQ(random_draws - before, static_cast<uint64_t>(area_cells()));
    // The same draws in the same order give each cell its offset of -5..4.
    randstate = start;
    int low = 99, high = -99;
    for_area([&](int x, int y) {
        int offset = xrandom(10) - 5;
        low = std::min(low, offset);
        high = std::max(high, offset);
        EXPECT_EQ(temperature_at(x, y), 20 + offset) << x << "," << y;
    });
    EXPECT_GE(low, -5);
    EXPECT_LE(high, 4);
}

TEST_F(Weather, ModerationAveragesTheSixNeighboursFromTheOldValues)
{
    temperatures_only();
    fill_temperature_terrain(PLAINS, 0);
    fill_temperature_terrain(HILLS, 7);
    struct mod_case {
        const char *what;
        int range;
        int hot_x, hot_y;
        int hills_min;
        // (x, y, expected) after the smoothing.
        std::vector<std::array<int, 3>> cells;
    };
    // One hill of 7 among plains of 0 makes the sum over a cell and its six neighbours 7, so the
    // average is 7 / 7 = 1 wherever the hill is included. If (4, 2) read the already smoothed 1 at
    // (3, 2), its sum would fall below 7 and truncate to 0. In the row with a least of 3, the
    // hill's own average of 1 is raised to 3 while its neighbour still gets 1.
    const mod_case cases[] = {
        {"an interior cell and its neighbours", 1, 3, 2, -50,
         {{3, 2, 1}, {4, 2, 1}, {3, 3, 1}, {2, 2, 1}, {3, 1, 1}, {5, 2, 0}, {1, 2, 0}}},
        {"a wider range still takes six neighbours", 2, 3, 2, -50,
         {{3, 2, 1}, {4, 2, 1}, {5, 2, 0}, {3, 4, 0}}},
        {"the outer ring keeps its own", 1, 0, 4, -50, {{0, 4, 7}, {1, 4, 1}, {1, 3, 1}}},
        {"the average is held to the terrain's bounds", 1, 3, 2, 3, {{3, 2, 3}, {4, 2, 1}}},
        {"no smoothing at range 0", 0, 3, 2, -50, {{3, 2, 7}, {4, 2, 0}}},
    };
    for (const mod_case &c : cases) {
        SCOPED_TRACE(c.what);
        // The hill of the case before has to be removed first, since a second 7 on the map would
        // change the sums.
        for_area([](int x, int y) { set_terrain_at(x, y, PLAINS); });
        set_terrain_at(c.hot_x, c.hot_y, HILLS);
        ttypes[HILLS].temperature_min = static_cast<int16_t>(c.hills_min);
        set_g_temp_mod_range(c.range);
        run_environment();
        for (const auto &cell : c.cells)
            EXPECT_EQ(temperature_at(cell[0], cell[1]), cell[2]) << cell[0] << "," << cell[1];
    }
}

// ---- Coatings ----

TEST_F(Weather, SnowAndMudFollowTheTemperatureWithinTheirDepths)
{
    struct coat_case {
        const char *what;
        int temp, snow_max, snow_min;
        int snow, mud;
    };
    // The rows pin the limits: snow below 4, mud from 4 to 9, nothing from 10. Snow starts as 1,
    // is cut to the greatest depth, raised to the least, and finally held to 63, so a least of 70
    // ends as 63. The second row expects 1 again although the test never clears the first row's
    // snow, so depth does not add up from run to run.
    const coat_case cases[] = {
        {"cold gives snow", 3, 5, 0, 1, 0},
        {"very cold gives snow", -20, 5, 0, 1, 0},
        {"4 gives mud", 4, 5, 0, 0, 1},
        {"9 gives mud", 9, 5, 0, 0, 1},
        {"10 gives neither", 10, 5, 0, 0, 0},
        {"no room for snow over the terrain", 3, 0, 0, 0, 0},
        {"a least depth lays snow when warm", 10, 5, 2, 2, 0},
        {"the least depth wins over the greatest", 3, 5, 10, 10, 0},
        {"a depth the layer cannot keep is held to 63", 3, 100, 70, 63, 0},
        {"a depth past 8 bits too", 3, 300, 200, 63, 0},
    };
    temperatures_only();
    for (const coat_case &c : cases) {
        SCOPED_TRACE(c.what);
        fill_temperature_terrain(PLAINS, c.temp);
        pelko_test::set_table("coating-depth-max", SNOW, PLAINS, c.snow_max);
        pelko_test::set_table("coating-depth-min", SNOW, PLAINS, c.snow_min);
        // Frost is a coating the weather never touches.
        allocate_area_aux_terrain(FROST);
        // A single marked cell is enough to show both errors: its 2 must survive the run, and the
        // 0 beside it must not be changed.
        set_aux_terrain_at(3, 2, FROST, 2);
        run_environment();
        ASSERT_TRUE(aux_terrain_defined(SNOW));
        ASSERT_TRUE(aux_terrain_defined(MUD));
        for_area([&](int x, int y) {
            ASSERT_EQ(aux_terrain_at(x, y, SNOW), c.snow) << x << "," << y;
            ASSERT_EQ(aux_terrain_at(x, y, MUD), c.mud) << x << "," << y;
        });
        EXPECT_EQ(aux_terrain_at(3, 2, FROST), 2);
        EXPECT_EQ(aux_terrain_at(4, 2, FROST), 0);
    }
}

// ---- Clouds ----

TEST_F(Weather, DriftStaysWithinTheTerrainsBounds)
{
    // Equal extremes keep the temperatures from varying, while the cloud flag stays as the game
    // set it, so the clouds are what makes the weather run.
    mintemp = maxtemp;
    any_wind_variation_in_layer = 0;
    ttypes[PLAINS].clouds_max = 20;
    // The clouds start at the terrain's greatest density, so any upward drift that was not held
    // back would show at once. The calm winds set next carry nothing, which leaves drift as the
    // only cause of change.
    fill_clouds(20);
    fill_winds(0, 0);
    init_xrandom(5);
    int below = 0;
    // A cell drifts with a chance of one in ten per turn, so a single turn could show little.
    // Twenty turns give both directions ample chance to occur.
    for (int turn = 0; turn < 20; ++turn) {
        run_environment();
        for_area([&](int x, int y) { ASSERT_LE(raw_cloud_at(x, y), 20) << x << "," << y; });
    }
    for_area([&](int x, int y) { below += raw_cloud_at(x, y) < 20; });
    EXPECT_GT(below, 0);
}

TEST_F(Weather, CloudsCarriedByTheWind)
{
    mintemp = maxtemp;
    any_wind_variation_in_layer = 0;
    // A seed whose first draw for every cell misses the one-in-ten drift.
    int cells = area_cells();
    // Seeds are tried until one gives as many draws of 10 or more as the area has cells. This
    // matches the run only because temperatures and winds take no draws here, so the first draws
    // all belong to the clouds.
    int seed = 1;
    for (;; ++seed) {
        init_xrandom(seed);
        bool calm = true;
        for (int i = 0; i < cells && calm; ++i)
            calm = xrandom(100) >= 10;
        if (calm)
            break;
    }
    struct cloud_case {
        const char *what;
        int x, y, density;
        // Neighbours: direction from the cell, density, wind force and
        // direction.
        std::vector<std::array<int, 4>> around;
        // The cell under test is made a hill, so its greatest density can be lowered without
        // limiting the carriers on plains. In the last row the 17 of the first row is held to 12
        // this way.
        int hills_max;
        int expected;
    };
    // East is direction 1, whose wind toward the cell blows west (4);
    // north-east is 0, blowing south-west (3).
    const cloud_case cases[] = {
        {"two upwind neighbours, remainder exactly 50", 3, 2, 10,
         {{1, 40, 1, 4}, {0, 40, 2, 3}}, 60, 17},
        {"a remainder above 50 adds one", 3, 2, 0, {{1, 4, 1, 4}}, 60, 1},
        {"a calm neighbour does not carry", 3, 2, 10, {{1, 40, 0, 4}}, 60, 10},
        {"a neighbour blowing elsewhere does not carry", 3, 2, 10, {{1, 40, 3, 1}}, 60, 10},
        {"the outer ring keeps its clouds", 0, 4, 10, {{1, 40, 1, 4}}, 60, 10},
        {"held to the cell's terrain", 3, 2, 10, {{1, 40, 1, 4}, {0, 40, 2, 3}}, 12, 12},
    };
    for (const cloud_case &c : cases) {
        SCOPED_TRACE(c.what);
        fill_clouds(0);
        fill_winds(0, 0);
        for_area([](int x, int y) { set_terrain_at(x, y, PLAINS); });
        set_terrain_at(c.x, c.y, HILLS);
        ttypes[HILLS].clouds_max = static_cast<int16_t>(c.hills_max);
        set_raw_cloud_at(c.x, c.y, c.density);
        for (const auto &n : c.around) {
            int nx, ny;
            // The neighbour's position is derived from the direction, and the assertion stops a
            // case that names a neighbour off the area before nx and ny are used.
            ASSERT_TRUE(point_in_dir(c.x, c.y, n[0], &nx, &ny));
            set_raw_cloud_at(nx, ny, n[1]);
            set_raw_wind_at(nx, ny, force_dir_to_wind(n[2], n[3]));
        }
        // Seeding comes right before each run so that every case meets the same drift-free draws.
        // A cloud that did drift would take further draws, which the count below would reveal.
        init_xrandom(seed);
        uint64_t before = random_draws;
        run_environment();
        EXPECT_EQ(random_draws - before, static_cast<uint64_t>(cells)) << "a cloud drifted";
        EXPECT_EQ(raw_cloud_at(c.x, c.y), c.expected);
        // The carriers keep theirs: nothing blows toward them.
        for (const auto &n : c.around) {
            int nx, ny;
            point_in_dir(c.x, c.y, n[0], &nx, &ny);
            EXPECT_EQ(raw_cloud_at(nx, ny), n[1]);
        }
    }
}

// ---- Winds ----

TEST_F(Weather, TurningAndForceChangesDrawPerInteriorCell)
{
    struct wind_case {
        const char *what;
        int variability, force_variability;
        int draws_per_cell;  // -1: one for each cell plus one for each turn
    };
    // A chance of 0 takes no draw and 100 takes one per interior cell. At 50 each cell takes one
    // draw to decide, and each wind that does turn takes a second, which is why that count depends
    // on the outcome.
    const wind_case cases[] = {
        {"nothing varies", 0, 0, 0},
        {"every wind turns", 100, 0, 1},
        {"every force changes", 0, 100, 1},
        {"both", 100, 100, 2},
        {"half the winds turn", 50, 0, -1},
    };
    int interior = interior_cells();
    for (const wind_case &c : cases) {
        SCOPED_TRACE(c.what);
        ttypes[PLAINS].wind_variability = static_cast<int16_t>(c.variability);
        ttypes[PLAINS].wind_force_variability = static_cast<int16_t>(c.force_variability);
        fill_winds(5, 2);
        init_xrandom(12);
        uint64_t before = random_draws;
        // The step is called on its own, so the difference in random_draws holds no draws of
        // temperatures, clouds or wind mixing.
        run_winds();
        uint64_t draws = random_draws - before;
        int turned = 0, forced = 0;
        for_area([&](int x, int y) {
            int w = raw_wind_at(x, y);
            if (!inside_area(x, y)) {
                EXPECT_EQ(w, force_dir_to_wind(5, 2)) << x << "," << y;
                return;
            }
            // A wind turns by one direction at most, from 2 to 1 or 3, and a force moves by one,
            // from 5 to 4 or 6. Starting in the middle leaves room both ways, so no change is
            // hidden by a limit.
            if (wind_dir(w) != 2) {
                ++turned;
                EXPECT_TRUE(wind_dir(w) == 1 || wind_dir(w) == 3) << x << "," << y;
            }
            if (wind_force(w) != 5) {
                ++forced;
                EXPECT_TRUE(wind_force(w) == 4 || wind_force(w) == 6) << x << "," << y;
            }
        });
        if (c.draws_per_cell >= 0) {
            EXPECT_EQ(draws, static_cast<uint64_t>(c.draws_per_cell) * interior);
            EXPECT_EQ(turned, c.variability >= 100 ? interior : 0);
            EXPECT_EQ(forced, c.force_variability >= 100 ? interior : 0);
        } else {
            EXPECT_EQ(draws, static_cast<uint64_t>(interior + turned));
            EXPECT_GT(turned, 0);
            EXPECT_LT(turned, interior);
        }
    }
}

// Both parts start at an upper limit with every force due to change, so a rise has to be refused
// and a fall of one is the only visible change.
TEST_F(Weather, ForceChangesAreHeldToTheTerrainAndTheLayer)
{
    ttypes[PLAINS].wind_force_variability = 100;
    // At the terrain's greatest force a rise is refused.
    fill_winds(10, 0);
    init_xrandom(3);
    run_winds();
    int lowered = 0;
    for_area([&](int x, int y) {
        int f = wind_force(raw_wind_at(x, y));
        EXPECT_TRUE(f == 10 || f == 9) << x << "," << y;
        lowered += f == 9;
    });
    EXPECT_GT(lowered, 0);
    // A terrain allowing more than the layer holds: forces stop at 4095.
    ttypes[PLAINS].wind_force_max = 32767;
    fill_winds(4095, 5);
    run_winds();
    for_area([&](int x, int y) {
        // The whole value is checked as well as the force: a rise to 4096 that was let through
        // could show as a negative value or a changed direction.
        int w = raw_wind_at(x, y);
        EXPECT_GE(w, 0) << x << "," << y;
        EXPECT_GE(wind_force(w), 4094);
        EXPECT_EQ(wind_dir(w), 5);
    });
}

TEST_F(Weather, MixingDrawsAndTruncation)
{
    // On a wrapping area every random cell is interior at the first try.
    set_world_circumference(area.width);
    ASSERT_EQ(area.xwrap, 1);
    int picks = area.width * area.height / 6;
    struct mix_case {
        const char *what;
        int force, dir, force_min;
        // Two draws for the cell, a third when the vectors cancel.
        int fewest_draws, most_draws;
        bool unchanged;
    };
    // Each pick takes two draws for its cell. An even east wind of 3 sums to 21, and (21 + 6) / 7
    // gives 3 again without a third draw. In the raised calm, the first pick must cancel, hence at
    // least 2 x picks + 1, and the upper limit demands that at least one later pick does not.
    const mix_case cases[] = {
        // All vectors cancel: a random direction and no force.
        {"calm everywhere", 0, 0, 0, 3 * picks, 3 * picks, false},
        // Raised to the least force, a picked cell's wind no longer cancels
        // for the picks next to it.
        {"calm raised to the terrain's least", 0, 0, 2, 2 * picks + 1, 3 * picks - 1, false},
        {"an even wind stays", 2, 0, 0, 2 * picks, 2 * picks, true},
        {"an even east wind stays", 3, 1, 0, 2 * picks, 2 * picks, true},
        // Seven west winds of 1 average (-7 + 6) / 7, truncated to 0.
        {"a weak west wind dies out", 1, 4, 0, 3 * picks, 3 * picks, false},
    };
    for (const mix_case &c : cases) {
        SCOPED_TRACE(c.what);
        ttypes[PLAINS].wind_force_min = static_cast<int16_t>(c.force_min);
        fill_winds(c.force, c.dir);
        init_xrandom(8);
        uint64_t before = random_draws;
        mix_winds();
        uint64_t draws = random_draws - before;
        EXPECT_GE(draws, static_cast<uint64_t>(c.fewest_draws));
        EXPECT_LE(draws, static_cast<uint64_t>(c.most_draws));
        int changed = 0;
        for_area([&](int x, int y) {
            int w = raw_wind_at(x, y);
            // Cells that were never picked keep the starting wind. So does a calm cell whose
            // random direction comes out as the old one, which is why only the presence of changes
            // is tested and not their number.
            if (w == force_dir_to_wind(c.force, c.dir))
                return;
            ++changed;
            EXPECT_EQ(wind_force(w), c.force_min) << x << "," << y;
        });
        if (c.unchanged)
            EXPECT_EQ(changed, 0);
        else
            EXPECT_GT(changed, 0);
    }
}

// ---- A temperature year ----

TEST_F(Weather, KeyPointsGiveTheBaseOfATemperatureYear)
{
    // The single cell (3, 2) carries the key points, yet its value is the base for the whole area,
    // as the check of every cell shows.
    temperatures_only();
    world.year_length = 12;
    area.temperature_year_cycle = modtest::parse("(((3 2) (0 -10) (11 30)))");
    set_g_turn(5);
    // The date has to be brought up to the new turn before the weather runs, because the place in
    // the year decides between which key points the base is taken.
    update_season_and_date();
    // -10 + 40 x 5 / 11, truncated.
    std::string out = debug_of([] { run_environment(); });
    EXPECT_NE(out.find("Any annual temperature change: 1\n"), std::string::npos) << out;
    for_area([&](int x, int y) { ASSERT_EQ(temperature_at(x, y), 8) << x << "," << y; });
    // The next turn's key points are refilled; the flag is not computed
    // again.
    set_g_turn(11);
    update_season_and_date();
    out = debug_of([] { run_environment(); });
    EXPECT_EQ(out.find("Any annual"), std::string::npos) << out;
    EXPECT_EQ(temperature_at(3, 2), 30);
    // Only the engine's reset forgets the flag and the key points.
    reset_engine();
    EXPECT_EQ(any_annual_temp_change, -1);
    EXPECT_EQ(key_points, nullptr);
    EXPECT_EQ(numkeypoints, 0);
}

// ---- The same seed ----

struct layers {
    std::vector<int> temps, clouds, winds, snow, mud;
    // The defaulted comparison takes the five vectors in turn, lengths included, so one differing
    // cell in any layer makes two results unequal.
    bool operator==(const layers &) const = default;
};

// Starts its own game in place of the fixture's, so the settings must follow the start and two
// calls with one seed begin alike. Plains vary around 6 and hills stay near 2, on both sides of
// the limit of 4 between snow and mud, so both coatings can appear.
layers weather_turns(int seed)
{
    start_game_from_fresh_engine("weather", seed);
    ttypes[PLAINS].temperature_variability = 12;
    ttypes[PLAINS].temperature_average = 6;
    ttypes[HILLS].temperature_average = 2;
    ttypes[PLAINS].wind_variability = 30;
    ttypes[PLAINS].wind_force_variability = 40;
    set_g_temp_mod_range(1);
    set_g_wind_mix_range(1);
    for (int x = 0; x < area.width; x += 3)
        for (int y = 0; y < area.height; ++y)
            set_terrain_at(x, y, HILLS);
    for (int turn = 1; turn <= 6; ++turn) {
        set_g_turn(turn);
        run_environment();
    }
    layers out;
    // Every position of the rectangle is read in one fixed order, without the in_area test, so
    // equal indexes in two results mean the same cell.
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            out.temps.push_back(temperature_at(x, y));
            out.clouds.push_back(raw_cloud_at(x, y));
            out.winds.push_back(raw_wind_at(x, y));
            out.snow.push_back(aux_terrain_at(x, y, SNOW));
            out.mud.push_back(aux_terrain_at(x, y, MUD));
        }
    }
    return out;
}

TEST_F(Weather, SameSeedSameLayers)
{
    layers first = weather_turns(21);
    layers second = weather_turns(21);
    EXPECT_TRUE(first == second);
    // A different seed has to give different layers. Otherwise the equality above would also hold
    // for weather that ignored its draws.
    layers other = weather_turns(22);
    EXPECT_FALSE(first == other);
    // The weather did something: some snow, some mud, some wind.
    auto any = [](const std::vector<int> &v) {
        return std::any_of(v.begin(), v.end(), [](int n) { return n != 0; });
    };
    EXPECT_TRUE(any(first.snow));
    EXPECT_TRUE(any(first.mud));
    EXPECT_TRUE(any(first.winds));
}

}  // namespace
}  // namespace turnstest
