// The year and the day: the sun's cell by day length, tilt and latitude;
// the lighting of the area with its announcements, coverage rebuild and
// redraw; the date text with season and lighting words, cut whole
// characters at a time; the key points of a temperature year; and the
// season's effect on action points.
#include "tests/turns/started_game.h"

#include <climits>
#include <cstring>

#include "core/frontend.h"
#include "text/nlang.h"
#include "turns/season.h"
#include "world/view.h"
#include "world/world.h"

namespace turnstest {
namespace {

class Season : public TurnsTest {
  protected:
    void SetUp() override
    {
        TurnsTest::SetUp();
        start_game_from_fresh_engine("twosides", 77);
    }
    // A world of that circumference and day, its light widths set as given
    // (a negative width keeps the one the fractions give).
    static void set_world(int circumference, int day_length, int daylight = -1,
                          int twilight = -1)
    {
        set_world_circumference(circumference);
        world.day_length = day_length;
        if (daylight >= 0)
            world.daylight_width = daylight;
        if (twilight >= 0)
            world.twilight_width = twilight;
    }
    static std::string date_of(int turn) { return absolute_date_string(turn); }
    // Runs the sun of the turn; the front end's record is cleared first.
    static void sun_at(int turn)
    {
        set_g_turn(turn);
        headless::clear();
        run_sun();
    }
    static int sides_in_list()
    {
        int n = 0;
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            ++n;
        return n;
    }
};

// ---- The sun's cell ----

struct sun_case {
    const char *what;
    int circumference, day_length, tilt, latitude, day_part, sun_x, sun_y;
    int turn;
    int sunx, suny;
};

TEST_F(Season, SunCellByDayLengthTiltAndLatitude)
{
    const sun_case cases[] = {
        // Four turns a day over 360 cells: a quarter of the way each turn.
        {"day 4, turn 0", 360, 4, 0, 0, 0, 0, 3, 0, 0, 3},
        {"day 4, turn 1", 360, 4, 0, 0, 0, 0, 3, 1, 90, 3},
        {"day 4, turn 2", 360, 4, 0, 0, 0, 0, 3, 2, 180, 3},
        {"day 4, turn 3", 360, 4, 0, 0, 0, 0, 3, 3, 270, 3},
        {"day 4, turn 4 starts the next day", 360, 4, 0, 0, 0, 0, 3, 4, 0, 3},
        {"the sun cell's column is added", 360, 4, 0, 0, 0, 5, 3, 1, 95, 3},
        {"the latitude is taken off the row", 360, 4, 0, 7, 0, 0, 3, 2, 180, -4},
        {"a day part moves the start", 360, 4, 0, 0, 50, 0, 3, 0, 45, 3},
        // Tilt 90 over 360 cells swings 90 rows: lowest at dawn, back at
        // the quarter, highest at noon, back at three quarters.
        {"tilt 90 at the day's start", 360, 4, 90, 0, 0, 0, 3, 0, 0, -87},
        {"tilt 90 at a quarter day", 360, 4, 90, 0, 0, 0, 3, 1, 90, 3},
        {"tilt 90 at half day", 360, 4, 90, 0, 0, 0, 3, 2, 180, 93},
        {"tilt 90 at three quarters", 360, 4, 90, 0, 0, 0, 3, 3, 270, 3},
        // Tilt 23: 23 rows; an eighth of the day climbs 50 x 46 / 200 = 11.
        {"tilt 23 truncates the climb", 360, 4, 23, 0, 50, 0, 3, 0, 45, -9},
        {"tilt 23 truncates the fall", 360, 4, 23, 0, 50, 0, 3, 2, 225, 15},
        {"tilt with latitude", 360, 4, 23, 10, 0, 0, 3, 1, 90, -7},
        // Two turns a day: the sun jumps half way round.
        {"day 2", 360, 2, 0, 0, 0, 0, 3, 1, 180, 3},
        // Sizes no 64-bit product holds: the column lands half way round and
        // the row saturates.
        {"huge day and tilt", 2000000000, 1000000000, 2000000000, 0, 0, 0, 3, 500000000,
         1000000000, INT_MAX},
    };
    for (const sun_case &c : cases) {
        SCOPED_TRACE(c.what);
        set_world(c.circumference, c.day_length);
        // The setter holds a circumference to the largest world; the sun's
        // arithmetic is tried on any stored value all the same.
        world.circumference = c.circumference;
        world.axial_tilt = c.tilt;
        area.latitude = c.latitude;
        area.sun_x = static_cast<int16_t>(c.sun_x);
        area.sun_y = static_cast<int16_t>(c.sun_y);
        set_g_initial_day_part(c.day_part);
        sunx = 1234;
        suny = 4321;
        compute_sun_position(c.turn);
        EXPECT_EQ(daynight, 1);
        EXPECT_EQ(sunx, c.sunx);
        EXPECT_EQ(suny, c.suny);
        // The sun's cell before the move is kept.
        EXPECT_EQ(lastsunx, 1234);
        EXPECT_EQ(lastsuny, 4321);
    }
}

TEST_F(Season, SunStandsStillOrIsAbsentByDayLength)
{
    // Day length 0: the sun stands over the area's sun cell.
    set_world(360, 0);
    area.sun_x = 4;
    area.sun_y = 2;
    lastsunx = lastsuny = -7;
    compute_sun_position(3);
    EXPECT_EQ(daynight, 1);
    EXPECT_EQ(sunx, 4);
    EXPECT_EQ(suny, 2);
    EXPECT_EQ(lastsunx, -7);
    // Day length 1: no day and night, and the sun's cell is left alone.
    set_world(360, 1);
    sunx = 11;
    compute_sun_position(3);
    EXPECT_EQ(daynight, 0);
    EXPECT_EQ(sunx, 11);
    // A world narrower than the area: day and night, but the sun stays.
    set_world(8, 4);
    compute_sun_position(1);
    EXPECT_EQ(daynight, 1);
    EXPECT_EQ(sunx, 11);
    EXPECT_EQ(lastsunx, -7);
}

TEST_F(Season, SunPositionDebugLineOnlyWithDayAndNight)
{
    set_world(360, 4);
    area.sun_x = 0;
    area.sun_y = 3;
    std::string out = debug_of([] { compute_sun_position(1); });
    EXPECT_EQ(out, "Sun is now at 90,3\n");
    set_world(360, 1);
    out = debug_of([] { compute_sun_position(1); });
    EXPECT_EQ(out, "");
}

// ---- Lighting of the area ----

TEST_F(Season, NoSunNoScanNoWord)
{
    set_world(360, 1);
    sun_at(1);
    EXPECT_EQ(daynight, 0);
    EXPECT_EQ(area_lighting, -1);
    EXPECT_TRUE(headless::calls().empty());
    EXPECT_TRUE(headless::notices().empty());
    update_season_and_date();
    EXPECT_STREQ(curdatestr, date_of(1).c_str());
    // Day length 0: the sun stands still and nothing more happens either.
    set_world(360, 0, 1000, 2000);
    sun_at(2);
    EXPECT_EQ(daynight, 1);
    EXPECT_EQ(area_lighting, -1);
    EXPECT_TRUE(headless::calls().empty());
}

TEST_F(Season, EvenLightingIsAnnouncedOnEveryChange)
{
    // Four turns a day over 360 cells with the sun cell in the area's
    // middle: by day every cell is within 8 of the sun, at the quarters
    // 85 to 98 away, at night 175 or more.
    set_world(360, 4, 50, 150);
    struct step {
        int turn;
        int lighting;
        const char *notice;
        const char *word;
    };
    const step steps[] = {
        {4, 2, "The sun is up.", "day"},     {5, 1, "Twilight.", "twilight"},
        {6, 0, "Night has fallen.", "night"}, {7, 1, "Twilight.", "twilight"},
        {8, 2, "The sun is up.", "day"},
    };
    sunx = 5;
    suny = 3;
    for (const step &s : steps) {
        SCOPED_TRACE(s.turn);
        sun_at(s.turn);
        EXPECT_EQ(area_lighting, s.lighting);
        EXPECT_EQ(pelko_test::notice_texts(), std::vector<std::string>{s.notice});
        EXPECT_EQ(date_of(s.turn) + " (" + s.word + ")", curdatestr);
        EXPECT_EQ(count_calls("update_turn_display"), sides_in_list());
    }
    // The first turn starts from -1: the first even lighting is announced
    // even when it is the same as some earlier turn's.
    area_lighting = -1;
    sun_at(8);
    EXPECT_EQ(pelko_test::notice_texts(), std::vector<std::string>{"The sun is up."});
    // The same lighting again: the date and turn displays, no notice.
    sun_at(12);
    EXPECT_EQ(area_lighting, 2);
    EXPECT_TRUE(headless::notices().empty());
    EXPECT_EQ(count_calls("update_turn_display"), sides_in_list());
}

TEST_F(Season, PartlyLitAreaIsNotAnnouncedAndKeepsNoWord)
{
    // Daylight 90 and twilight 108: at the quarters the area is split.
    set_world(360, 4, 90, 108);
    sunx = 5;
    suny = 3;
    sun_at(4);
    ASSERT_EQ(area_lighting, 2);
    sun_at(5);
    EXPECT_EQ(area_lighting, -1);
    EXPECT_TRUE(headless::notices().empty());
    EXPECT_EQ(count_calls("update_turn_display"), 0);
    // The next turn start's date has no lighting word.
    update_season_and_date();
    EXPECT_STREQ(curdatestr, date_of(5).c_str());
}

TEST_F(Season, ChangedCellLightingRebuildsCoverageAndRedrawsOnce)
{
    set_world(360, 4, 90, 108);
    sunx = 5;
    suny = 3;
    sun_at(5);
    ASSERT_EQ(area_lighting, -1);
    // From the first quarter to the third: still split, but the cells on
    // the west turn from twilight to day and those on the east back.
    sun_at(7);
    EXPECT_EQ(area_lighting, -1);
    EXPECT_EQ(count_calls("update_area_display"), sides_in_list());
    EXPECT_TRUE(headless::notices().empty());
    // The same sun again: no cell changed, nothing is redrawn.
    sun_at(11);
    EXPECT_EQ(count_calls("update_area_display"), 0);
}

// A side whose units see nothing at night: the rebuild changes coverage,
// and the cells it changes are not redrawn one by one.
TEST_F(Season, CoverageRebuildSendsNoCellRedraws)
{
    pelko_test::set_table("vision-night-effect", utype("soldier"), 0, 0);
    pelko_test::set_table("vision-night-effect", utype("scout"), 0, 0);
    pelko_test::set_table("vision-night-effect", utype("camp"), 0, 0);
    set_world(360, 4, 50, 150);
    a_side *red = side_n(1);
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        init_view(side);
    really_reset_coverage();
    sunx = 5;
    suny = 3;
    sun_at(4);
    auto seen = [red] {
        int n = 0;
        for (int x = 0; x < area.width; ++x)
            for (int y = 0; y < area.height; ++y)
                n += side_coverage_at(red, x, y) > 0;
        return n;
    };
    int lit = seen();
    sun_at(6);
    ASSERT_EQ(area_lighting, 0);
    EXPECT_LT(seen(), lit);
    EXPECT_EQ(count_calls("update_cell_display"), 0);
    EXPECT_EQ(count_calls("update_area_display"), sides_in_list());
    EXPECT_EQ(suppress_update_cell_display, 0);
}

TEST_F(Season, SuppressedCellRedrawsAreNotRecordedAndResetClearsTheSwitch)
{
    a_side *red = side_n(1);
    suppress_update_cell_display = 1;
    update_cell_display(red, 1, 1, 1);
    EXPECT_TRUE(headless::calls().empty());
    suppress_update_cell_display = 0;
    update_cell_display(red, 1, 1, 1);
    EXPECT_EQ(count_calls("update_cell_display"), 1);
    suppress_update_cell_display = 1;
    reset_engine();
    EXPECT_EQ(suppress_update_cell_display, 0);
}

// ---- Year, season and date ----

TEST_F(Season, YearPartAndSeasonName)
{
    set_g_season_names(modtest::parse(
        "((0 5 \"winter\") (3 8 \"spring\") (9 11) (x 11 \"odd\") (9 11 \"summer\") (10 11 7)"
        " \"loose\")"));
    struct year_case {
        const char *what;
        int year_length, initial_part, turn;
        int part;
        const char *season;
    };
    const year_case cases[] = {
        {"one turn a year has no season", 1, 0, 5, 0, nullptr},
        {"no year at all", 0, 3, 5, 0, nullptr},
        {"the first entry alone", 12, 0, 1, 1, "winter"},
        {"two entries: the later wins", 12, 0, 4, 4, "spring"},
        {"a season's first year part belongs to it", 12, 0, 3, 3, "spring"},
        {"a season's last year part belongs to it", 12, 0, 8, 8, "spring"},
        {"the year's part 0 begins the first season", 12, 0, 12, 0, "winter"},
        {"malformed entries are passed over", 12, 0, 10, 10, "summer"},
        {"the initial part is added and wraps", 12, 7, 6, 1, "winter"},
        {"a year longer than the names", 20, 0, 15, 15, nullptr},
    };
    for (const year_case &c : cases) {
        SCOPED_TRACE(c.what);
        world.year_length = c.year_length;
        set_g_initial_year_part(c.initial_part);
        set_g_turn(c.turn);
        update_season_and_date();
        EXPECT_EQ(curyearpart, c.part);
        if (c.season == nullptr) {
            EXPECT_EQ(curseasonname, nullptr);
            EXPECT_EQ(date_of(c.turn), curdatestr);
        } else {
            ASSERT_NE(curseasonname, nullptr);
            EXPECT_STREQ(curseasonname, c.season);
            EXPECT_EQ(date_of(c.turn) + " (" + c.season + ")", curdatestr);
        }
    }
}

TEST_F(Season, DateTextCarriesSeasonThenLighting)
{
    world.year_length = 12;
    set_g_season_names(modtest::parse("((0 11 \"dry season\"))"));
    set_g_turn(3);
    const char *words[] = {"night", "twilight", "day"};
    for (int lighting = 0; lighting <= 2; ++lighting) {
        area_lighting = lighting;
        update_season_and_date();
        EXPECT_EQ(date_of(3) + " (dry season) (" + words[lighting] + ")", curdatestr);
    }
}

// Long season names: the text is cut to 254 bytes, backing up to the start
// of a character that would be split.
TEST_F(Season, LongDateTextIsCutAtWholeCharacters)
{
    world.year_length = 12;
    set_g_turn(3);
    std::string head = date_of(3) + " (";
    struct cut_case {
        const char *what;
        const char *character;
        int split_after;  // bytes of the character that would fit
        size_t kept;
    };
    const cut_case cases[] = {
        {"plain letters end exactly at the limit", "a", 1, 254},
        {"a two-byte letter would be split after its first byte", "\xC3\xA9", 1, 253},
        {"a three-byte sign split after one byte", "\xE2\x82\xAC", 1, 253},
        {"a three-byte sign split after two bytes", "\xE2\x82\xAC", 2, 252},
        {"a four-byte sign split after three bytes", "\xF0\x9F\x8C\x99", 3, 251},
        {"a two-byte letter that fits whole", "\xC3\xA9", 2, 254},
    };
    for (const cut_case &c : cases) {
        SCOPED_TRACE(c.what);
        // Plain letters up to the byte where the character starts.
        size_t fill = 254 - head.size() - static_cast<size_t>(c.split_after);
        std::string name(fill, 'x');
        name += c.character;
        name += std::string(40, 'y');
        std::string form = "((0 11 \"" + name + "\"))";
        set_g_season_names(modtest::parse(form.c_str()));
        area_lighting = 2;
        update_season_and_date();
        std::string full = head + name + ") (day)";
        size_t n = strlen(curdatestr);
        EXPECT_EQ(n, c.kept);
        EXPECT_EQ(full.substr(0, n), curdatestr);
        EXPECT_NE(static_cast<unsigned char>(full[n]) & 0xC0, 0x80);
    }
    // A name far past the buffer.
    std::string huge = "((0 11 \"" + std::string(5000, 'z') + "\"))";
    set_g_season_names(modtest::parse(huge.c_str()));
    update_season_and_date();
    EXPECT_EQ(strlen(curdatestr), 254u);
}

// ---- Key points ----

TEST_F(Season, KeyPointTemperatures)
{
    struct key_case {
        const char *what;
        const char *cycle;
        int yearpart, x, y;
        int temp;
    };
    const key_case cases[] = {
        {"one point gives its temperature everywhere", "(((2 2) (0 10) (10 30)))", 5, 8, 4,
         20},
        {"one point at another cell", "(((2 2) (0 10) (10 30)))", 5, 2, 2, 20},
        {"equal distances average", "(((1 2) (0 10) (10 10)) ((5 2) (0 20) (10 20)))", 0, 3, 2,
         15},
        {"each weighs with the other's distance",
         "(((1 2) (0 10) (10 10)) ((5 2) (0 20) (10 20)))", 0, 2, 2, 12},
        {"only the two nearest count",
         "(((1 2) (0 10) (10 10)) ((9 2) (0 90) (10 90)) ((5 2) (0 20) (10 20)))", 0, 2, 2, 12},
        {"a later point strictly nearer pushes the nearest to second",
         "(((9 2) (0 90) (10 90)) ((1 2) (0 10) (10 10)) ((5 2) (0 20) (10 20)))", 0, 2, 2, 12},
        {"two points on the asked cell: the first found", "(((3 2) (0 40) (9 40)) ((3 2) (0 50) (9 50)))",
         4, 3, 2, 40},
        {"one point on the asked cell, the other away",
         "(((3 2) (0 40) (9 40)) ((6 2) (0 50) (9 50)))", 4, 3, 2, 40},
        {"interpolated at the year part", "(((1 1) (0 0) (10 100)))", 3, 1, 1, 30},
    };
    for (const key_case &c : cases) {
        SCOPED_TRACE(c.what);
        area.temperature_year_cycle = modtest::parse(c.cycle);
        update_key_points(c.yearpart);
        EXPECT_EQ(numkeypoints, length(area.temperature_year_cycle));
        EXPECT_EQ(key_point_temperature(c.x, c.y), c.temp);
    }
    EXPECT_TRUE(pelko_test::report_texts().empty());
}

TEST_F(Season, YearPartOutsideAKeyPointWarnsAndGivesZero)
{
    area.temperature_year_cycle = modtest::parse("(((1 1) (2 10) (8 30)) ((5 2) (0 20) (11 20)))");
    update_key_points(9);
    ASSERT_EQ(numkeypoints, 2);
    EXPECT_EQ(key_points[0].temp, 0);
    EXPECT_EQ(key_points[1].temp, 20);
    EXPECT_TRUE(has_report("Year part 9 not within range of temp_year list"))
        << ::testing::PrintToString(pelko_test::report_texts());
    // A longer list later gets room for every entry.
    area.temperature_year_cycle = modtest::parse(
        "(((1 1) (0 1) (11 1)) ((2 1) (0 2) (11 2)) ((3 1) (0 3) (11 3)) ((4 1) (0 4) (11 4)))");
    update_key_points(2);
    ASSERT_EQ(numkeypoints, 4);
    EXPECT_EQ(key_points[3].x, 4);
    EXPECT_EQ(key_points[3].temp, 4);
}

// ---- The season's effect on action points ----

TEST_F(Season, SeasonScalesActionPointsThroughComputeAcp)
{
    a_unit *soldier = unit("red-soldier");
    utypes[soldier->type].acp_per_turn = 10;
    utypes[soldier->type].acp_season_effect = modtest::parse("((0 50) (6 100) (9 100))");
    world.year_length = 12;
    struct acp_case {
        int turn;
        int acp;
    };
    // Part 3 of the year: 75 percent; part 0: half; part 10 lies outside
    // the list: no effect.
    const acp_case cases[] = {{3, 7}, {0, 5}, {12, 5}, {7, 10}, {10, 10}};
    for (const acp_case &c : cases) {
        SCOPED_TRACE(c.turn);
        set_g_turn(c.turn);
        update_season_and_date();
        soldier->act->acp = 0;
        compute_acp(soldier);
        EXPECT_EQ(soldier->act->acp, c.acp);
    }
    // Before any date the effect computes the year part itself.
    curyearpart = -1;
    set_g_turn(3);
    EXPECT_EQ(season_acp_effect(soldier->type), 75);
    EXPECT_EQ(curyearpart, 3);
    // A type without the list keeps its points.
    EXPECT_EQ(season_acp_effect(utype("scout")), 100);
}

}  // namespace
}  // namespace turnstest
