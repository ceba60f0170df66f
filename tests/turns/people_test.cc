// Units that build themselves, the temperature's damage, the people going
// over to a unit's side (with the coverage and redraws that follow, and
// after a capture), and the people held to their terrain's limit.
#include "tests/turns/market_fixture.h"

#include <algorithm>

#include "rules/capture.h"
#include "turns/people.h"
#include "turns/run.h"
#include "turns/run2.h"
#include "world/history.h"

namespace markettest {
namespace {

class People : public MarketTest {
  protected:
    static std::vector<std::string> notices() { return pelko_test::notice_texts(); }
};

TEST_F(People, SelfBuildTable)
{
    struct Case {
        const char *what;
        int parts, cp, want_cp, want_hp;
        bool shown;  // the display refreshed rather than the unit completed
    };
    // A hut needs 6 cp, builds 2 a turn once it has 2.  Its hp is 1 while
    // it is being built; completion gives it its full 4 (per part).
    const Case cases[] = {
        {"below cp-to-self-build: nothing", 1, 1, 1, 1, false},
        {"at cp-to-self-build: one step", 1, 2, 4, 1, true},
        {"the step completes it, never past the type's cp", 1, 5, 6, 4, false},
        {"complete at the type's cp: nothing", 1, 6, 6, 1, false},
        {"one part of two complete: it builds on, not completed again", 2, 3, 5, 1, true},
    };
    for (const Case &c : cases) {
        restart();
        utypes[HUT].hp_max = 4;
        utypes[HUT].parts_max = static_cast<int16_t>(c.parts);
        a_unit *hut = place(HUT, sides[1]);
        hut->cp = static_cast<int16_t>(c.cp);
        hut->hp = hut->hp2 = 1;
        headless::clear();
        run_self_builds();
        EXPECT_EQ(hut->cp, c.want_cp) << c.what;
        EXPECT_EQ(hut->hp, c.want_hp) << c.what;
        const auto shown = calls_of("update_unit_display");
        EXPECT_EQ(std::find(shown.begin(), shown.end(), "s1 u" + std::to_string(hut->id) + " 1")
                      != shown.end(),
                  c.shown)
            << c.what;
    }
}

TEST_F(People, SelfBuildsDebugLines)
{
    std::string out = debug_of([] { run_self_builds(); });
    EXPECT_EQ(out, "Any self builds: 1\nRunning self builds\n");
    out = debug_of([] { run_self_builds(); });
    EXPECT_EQ(out, "Running self builds\n");
}

// Beasts lose (300 at -20, 150 at 0, 0 at 10) hundredths of hp.
TEST_F(People, TemperatureTable)
{
    struct Case {
        const char *what;
        int temp, hp;
        int least, most;  // hp afterwards over the seeds
        int draws;
    };
    const Case cases[] = {
        {"150 costs 1 or 2", 0, 5, 3, 4, 1},
        {"75 costs nothing or 1", 5, 5, 4, 5, 1},
        {"0 costs nothing", 10, 5, 5, 5, 0},
        {"above the list: nothing", 30, 5, 5, 5, 0},
        {"below the list: nothing", -40, 5, 5, 5, 0},
        {"225 at 2 hp kills", -10, 2, 0, 0, 1},
        {"exactly 300 at 3 hp kills", -20, 3, 0, 0, 0},
    };
    for (const Case &c : cases) {
        int least = 99, most = -99;
        for (int seed = 1; seed <= 40; ++seed) {
            restart();
            allocate_area_temperatures();
            set_temperature_at(5, 4, c.temp);
            a_unit *beast = place(BEAST, sides[1]);
            beast->hp = beast->hp2 = static_cast<int16_t>(c.hp);
            pelko_test::give_display(sides[1]);
            init_xrandom(seed);
            headless::clear();
            const uint64_t draws = random_draws;
            run_environment_effects();
            ASSERT_EQ(random_draws - draws, static_cast<uint64_t>(c.draws)) << c.what;
            least = std::min<int>(least, beast->hp);
            most = std::max<int>(most, beast->hp);
            const int lost = c.hp - beast->hp;
            if (alive(beast)) {
                EXPECT_EQ(beast->hp2, beast->hp) << c.what;
                const auto n = notices();
                if (lost > 0) {
                    EXPECT_NE(std::find(n.begin(), n.end(),
                                        "Your beast loses "
                                            + std::to_string(lost) + " HP due to the temperature"),
                              n.end())
                        << c.what;
                } else {
                    EXPECT_TRUE(n.empty()) << c.what;
                }
            } else {
                EXPECT_EQ(history->prev->type, H_UNIT_DIED_FROM_TEMPERATURE) << c.what;
            }
        }
        EXPECT_EQ(least, c.least) << c.what;
        EXPECT_EQ(most, c.most) << c.what;
    }
}

TEST_F(People, TemperatureSparesShieldedOccupantsAndIncompleteUnits)
{
    allocate_area_temperatures();
    set_temperature_at(5, 4, -20);
    a_unit *giver = place(GIVER, sides[1]);
    a_unit *inside = place_in(BEAST, giver);
    a_unit *building = place(BEAST, sides[1]);
    building->cp = 0;
    utypes[BEAST].cp = 2;
    completenesses[BEAST] = 2;
    inside->cp = 2;
    run_environment_effects();
    EXPECT_EQ(inside->hp, 5);
    EXPECT_EQ(building->hp, 5);
    // Without the protection the occupant suffers.
    set_table("temperature-protection", GIVER, BEAST, 0);
    run_environment_effects();
    EXPECT_EQ(inside->hp, 2);
    EXPECT_EQ(building->hp, 5);
}

TEST_F(People, OccupantsEscapeAFreezingTransport)
{
    allocate_area_temperatures();
    set_temperature_at(5, 4, -20);
    utypes[GIVER].hp_max = 2;
    utypes[GIVER].temperature_attrition = modtest::parse("((-20 300))");
    set_table("temperature-protection", GIVER, BEAST, 0);
    a_unit *giver = place(GIVER, sides[1]);
    giver->hp = giver->hp2 = 2;
    place_in(TAKER, giver);
    run_environment_effects();
    EXPECT_FALSE(alive(giver));
    EXPECT_EQ(history->prev->type, H_UNIT_DIED_FROM_TEMPERATURE);
}

TEST_F(People, SurrenderChanceTable)
{
    struct Case {
        const char *what;
        int folk, serfs, chance;
    };
    const Case cases[] = {
        {"no people: the terrain's chance", 0, 0, 100},
        {"folk present halve it", 4, 0, 50},
        {"serfs add their own effect", 4, 7, 25},
        {"the amount does not matter", 1, 1000, 25},
    };
    for (const Case &c : cases) {
        restart();
        set_table("people-surrender-chance", BEAST, PLAIN, 100);
        set_table("people-surrender-effect", BEAST, FOLK, 50);
        set_table("people-surrender-effect", BEAST, SERFS, 50);
        set_material_at(5, 4, FOLK, c.folk);
        set_material_at(5, 4, SERFS, c.serfs);
        EXPECT_EQ(people_surrender_chance(BEAST, 5, 4), c.chance) << c.what;
    }
    // The terrain outside the area counts as the first.
    EXPECT_EQ(people_surrender_chance(BEAST, -5, -5), 100);
}

// Side 2's people where a beast of side 1 stands, at 50 percent.
TEST_F(People, PeopleGoOverAtTheirChance)
{
    int changed = 0;
    const int tries = 200;
    for (int seed = 1; seed <= tries; ++seed) {
        restart();
        set_table("people-surrender-chance", BEAST, PLAIN, 100);
        set_table("people-surrender-effect", BEAST, FOLK, 50);
        allocate_area_people_sides();
        for (int x = 0; x < area.width; ++x)
            for (int y = 0; y < area.height; ++y)
                set_people_side_at(x, y, NOSIDE_CELL);
        set_people_side_at(5, 4, 2);
        set_material_at(5, 4, FOLK, 3);
        place(BEAST, sides[1], 5, 4);
        place(BEAST, sides[1], 3, 4);
        init_xrandom(seed);
        const uint64_t draws = random_draws;
        run_people_side_changes();
        // One draw for the beast among side 2's people, one for the beast
        // among nobody's (the chance is 100 there: no folk).
        EXPECT_EQ(random_draws - draws, 1u);
        EXPECT_EQ(people_side_at(3, 4), NOSIDE_CELL);
        changed += people_side_at(5, 4) == 1;
    }
    EXPECT_GT(changed, tries * 35 / 100);
    EXPECT_LT(changed, tries * 65 / 100);
}

TEST_F(People, EveryUnitOfTheStackTriesAndTheFlagsAreWritten)
{
    set_table("people-surrender-chance", TAKER, PLAIN, 100);
    allocate_area_people_sides();
    set_people_side_at(5, 4, 2);
    set_people_side_at(6, 4, 3);
    place(GIVER, sides[1], 5, 4);
    place(TAKER, sides[1], 5, 4);
    // Not looked at: the unit's state.
    a_unit *dead = place(TAKER, sides[1], 6, 4);
    dead->hp = 0;
    std::string out = debug_of([] { run_people_side_changes(); });
    EXPECT_EQ(out, "Any people side changes: 1\nRunning people side changes\n");
    EXPECT_EQ(people_side_at(5, 4), 1);
    EXPECT_EQ(people_side_at(6, 4), 1);
    ASSERT_NE(any_people_surrenders, nullptr);
    EXPECT_EQ(any_people_surrenders[GIVER], 0);
    EXPECT_EQ(any_people_surrenders[TAKER], 1);
}

// The new side and those it trusts gain a watcher of the cell; the old
// side and those it trusts, unless the new side trusts them, lose one.
TEST_F(People, CoverageAndRedrawsAfterAChange)
{
    allocate_area_people_sides();
    set_people_side_at(5, 4, 2);
    for (a_side *side : sides) {
        init_view(side);
        ASSERT_NE(side->coverage, nullptr);
        side->coverage[cell_index(5, 4)] = 5;
        if (side->terrain_view != nullptr)
            side->terrain_view[cell_index(5, 4)] = 1;
    }
    set_trust(sides[1], sides[3], 1);
    set_trust(sides[2], sides[3], 1);
    set_trust(sides[2], indepside, 1);
    headless::clear();
    change_people_side_around(5, 4, BEAST, sides[1]);
    EXPECT_EQ(people_side_at(5, 4), 1);
    EXPECT_EQ(side_coverage_at(sides[1], 5, 4), 6);
    EXPECT_EQ(side_coverage_at(sides[3], 5, 4), 6);
    EXPECT_EQ(side_coverage_at(sides[2], 5, 4), 4);
    EXPECT_EQ(side_coverage_at(indepside, 5, 4), 4);
    const std::vector<std::string> want = {
        "s0 5 4 3", "s1 5 4 3", "s2 5 4 3", "s3 5 4 3", "s0 5 4 4", "s2 5 4 4",
    };
    EXPECT_EQ(calls_of("update_cell_display"), want);
    // Nothing for the side that has them already, one trusted by the new
    // side, or a cell of nobody's people.
    headless::clear();
    change_people_side_around(5, 4, BEAST, sides[1]);
    set_people_side_at(5, 4, 3);
    change_people_side_around(5, 4, BEAST, sides[1]);
    set_people_side_at(5, 4, NOSIDE_CELL);
    change_people_side_around(5, 4, BEAST, sides[1]);
    EXPECT_TRUE(calls_of("update_cell_display").empty());
    EXPECT_EQ(side_coverage_at(sides[1], 5, 4), 6);
}

TEST_F(People, RedrawForEverySideThatKnowsTheCell)
{
    for (a_side *side : sides) {
        init_view(side);
        ASSERT_NE(side->terrain_view, nullptr);
        side->terrain_view[cell_index(5, 4)] = 0;
    }
    // Side 1 has seen the cell, side 2 has not, side 3 sees everything
    // and the independents are out of the game.
    sides[1]->terrain_view[cell_index(5, 4)] = 1;
    sides[3]->see_all = 1;
    indepside->ingame = 0;
    headless::clear();
    update_cell_display_all_sides(5, 4, 7);
    EXPECT_EQ(calls_of("update_cell_display"), (std::vector<std::string>{"s1 5 4 7", "s3 5 4 7"}));
    // A side without a terrain view knows every cell.
    uint8_t *kept = sides[2]->terrain_view;
    sides[2]->terrain_view = nullptr;
    headless::clear();
    update_cell_display_all_sides(5, 4, 1);
    EXPECT_EQ(calls_of("update_cell_display"),
              (std::vector<std::string>{"s1 5 4 1", "s2 5 4 1", "s3 5 4 1"}));
    sides[2]->terrain_view = kept;
}

// Ice holds 10 people: r = 10 x 100 / n, each kind cut to r percent.
TEST_F(People, PeopleLimitTable)
{
    struct Case {
        const char *what;
        int terrain, folk, serfs, want_folk, want_serfs;
    };
    const Case cases[] = {
        {"30 of one kind: r = 33", ICE, 30, 0, 9, 0},
        {"20 and 10: 6 and 3", ICE, 20, 10, 6, 3},
        {"at the limit: unchanged", ICE, 6, 4, 6, 4},
        {"a terrain without a limit", PLAIN, 3000, 10, 3000, 10},
        {"1000 times the limit: r = 0", ICE, 10000, 0, 0, 0},
    };
    for (const Case &c : cases) {
        restart();
        set_terrain_at(5, 4, c.terrain);
        set_material_at(5, 4, FOLK, c.folk);
        set_material_at(5, 4, SERFS, c.serfs);
        set_material_at(5, 4, FOOD, 500);
        std::string out = debug_of([] { run_people_limits(); });
        EXPECT_EQ(out, "Any people max: 1\nRunning people limits\n") << c.what;
        EXPECT_EQ(material_at(5, 4, FOLK), c.want_folk) << c.what;
        EXPECT_EQ(material_at(5, 4, SERFS), c.want_serfs) << c.what;
        EXPECT_EQ(material_at(5, 4, FOOD), 500) << c.what << ": not people";
    }
}

// Capturing a unit may give the captor's side the people of its cell; the
// chance is the captured unit type's.
TEST_F(People, CaptureWinsThePeople)
{
    set_table("people-surrender-chance", TAKER, PLAIN, 100);
    allocate_area_people_sides();
    set_people_side_at(6, 4, 2);
    a_unit *captor = place(GIVER, sides[1], 5, 4);
    a_unit *target = place(TAKER, sides[2], 6, 4);
    ASSERT_EQ(any_people_side_changes, -1);
    capture_unit(captor, target, H_UNIT_CAPTURED);
    EXPECT_EQ(target->side, sides[1]);
    EXPECT_EQ(people_side_at(6, 4), 1);
    // With no chance for the captured type, the people stay.
    set_people_side_at(6, 4, 2);
    a_unit *other = place(GIVER, sides[2], 6, 4);
    capture_unit(captor, other, H_UNIT_CAPTURED);
    EXPECT_EQ(other->side, sides[1]);
    EXPECT_EQ(people_side_at(6, 4), 2);
}

TEST_F(People, ResetStartsTheFlagsAgain)
{
    allocate_area_people_sides();
    allocate_area_temperatures();
    run_self_builds();
    run_environment_effects();
    run_people_side_changes();
    run_people_limits();
    EXPECT_EQ(any_self_builds, 1);
    EXPECT_EQ(any_environment_effects, 1);
    EXPECT_EQ(any_people_side_changes, 0);
    EXPECT_EQ(any_people_max, 1);
    reset_engine();
    EXPECT_EQ(any_self_builds, -1);
    EXPECT_EQ(any_environment_effects, -1);
    EXPECT_EQ(any_people_side_changes, -1);
    EXPECT_EQ(any_people_max, -1);
    EXPECT_EQ(any_people_surrenders, nullptr);
}

}  // namespace
}  // namespace markettest
