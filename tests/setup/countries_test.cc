// Countries: centres under the separations and terrain limits, the
// starting units in cells and transports, the independents near a new
// country, the people around it and the growth ring by ring.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "setup/init.h"
#include "setup/mkunits.h"
#include "tests/gdl/module_support.h"
#include "tests/support/engine.h"
#include "tests/setup/synth_support.h"
#include "tests/support/world_build.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

using synthtest::interior_cells;

class CountriesTest : public pelko_test::EngineTest {
  protected:
    void TearDown() override { reset_engine(); }

    static void load(const char *name)
    {
        modtest::load_checked_module(name);
        ASSERT_EQ(modtest::joined_reports(), "") << name;
        ASSERT_NE(area.terrain, nullptr) << name;
    }

    // Runs the method from a seeded generator; its answer.
    static int run(int seed, int runs = 0)
    {
        init_xrandom(seed);
        headless::clear();
        return make_countries(0, runs);
    }

    static int type(const char *name) { return pelko_test::utype_named(name); }
    static int terrain(const char *name) { return pelko_test::ttype_named(name); }

    static a_side *side(int n) { return side_n(n); }

    // The side's units of the type, in its list's order.
    static std::vector<a_unit *> units_of(a_side *s, int u)
    {
        std::vector<a_unit *> out;
        for (a_unit *unit : pelko_test::side_units(s))
            if (unit->type == u)
                out.push_back(unit);
        return out;
    }

    static int independents_of_type(int u)
    {
        int n = 0;
        for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
            if (unit->type == u && unit->side == indepside && in_play(unit))
                ++n;
        return n;
    }

};

// An area without terrain, or sides that already have their starting
// units, leave the method nothing to do: no unit, no people layer.
TEST_F(CountriesTest, NothingToDo)
{
    modtest::init_engine("");
    modtest::read_text("bare", R"(
(unit-type town (start-with 1))
(terrain-type plains)
(area 10 8)
(side 1 (name "Red"))
)");
    check_game_validity();
    ASSERT_EQ(area.terrain, nullptr);
    EXPECT_EQ(run(1), 0);
    EXPECT_EQ(unitlist, nullptr);
    EXPECT_EQ(area.people_sides, nullptr);

    reset_engine();
    modtest::init_engine("");
    modtest::read_text("ready", R"(
(unit-type town (start-with 1))
(terrain-type plains (country-people-chance 100))
(area 10 8 (terrain (by-name (plains 0)) "10a" "10a" "10a" "10a" "10a" "10a" "10a" "10a"))
(side 1 (name "Red"))
(side 2 (name "Blue"))
(town 4 3 1)
(town 6 5 2)
)");
    check_game_validity();
    ASSERT_NE(area.terrain, nullptr);
    uint64_t draws = random_draws;
    EXPECT_EQ(run(1), 0);
    EXPECT_EQ(random_draws - draws, 0u);
    EXPECT_EQ(area.people_sides, nullptr);
    EXPECT_EQ(numlivebytype[type("town")], 2);
}

// The base radius comes from "country-radius-min" or from the units to
// place, and a side's advantage over its own raises its radius and its
// starting units.
TEST_F(CountriesTest, RadiiAndAdvantages)
{
    struct Case {
        int towns, tanks, villages_near, radius_min, advantage;
        int base_radius, green_radius, green_towns, green_tanks;
    };
    const Case cases[] = {
        // 4 + 6 units to place: isqrt(30) / 2.
        {4, 6, 0, -1, 1, 2, 2, 4, 6},
        // Independents near the start count too: isqrt(30) / 2.
        {1, 0, 9, -1, 1, 2, 2, 1, 0},
        // 30 units: isqrt(90) / 2.
        {10, 20, 0, -1, 1, 4, 4, 10, 20},
        // Nothing that favours terrain to place: radius 1.
        {0, 0, 0, -1, 1, 1, 1, 0, 0},
        {1, 0, 0, 3, 1, 3, 3, 1, 0},
        // Advantage 2 over 1: (isqrt(200) * base + 9) / 10, twice the units.
        {4, 6, 0, -1, 2, 2, 3, 8, 12},
        {1, 0, 0, 5, 2, 5, 7, 2, 0},
        {1, 1, 0, 3, 3, 3, 6, 3, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "towns " << c.towns << " tanks " << c.tanks
                                        << " villages " << c.villages_near << " radius-min "
                                        << c.radius_min << " advantage " << c.advantage);
        reset_engine();
        load("countries-plain");
        utypes[type("town")].start_with = static_cast<int16_t>(c.towns);
        utypes[type("tank")].start_with = static_cast<int16_t>(c.tanks);
        utypes[type("village")].independent_near_start = static_cast<int16_t>(c.villages_near);
        // Pilots favour no terrain and so never count toward the radius.
        utypes[type("pilot")].start_with = 1;
        utypes[type("town")].capacity = 8;
        set_g_radius_min(c.radius_min);
        // Green, placed last, plays with the advantage.
        a_player *player = add_player();
        player->initial_advantage = static_cast<int16_t>(c.advantage);
        side(3)->player = player;
        EXPECT_EQ(run(7), 1);
        EXPECT_EQ(country_base_radius, c.base_radius);
        EXPECT_EQ(country_cur_radius, c.green_radius);
        EXPECT_EQ(units_of(side(3), type("town")).size(), static_cast<size_t>(c.green_towns));
        EXPECT_EQ(units_of(side(3), type("tank")).size(), static_cast<size_t>(c.green_tanks));
        EXPECT_EQ(units_of(side(1), type("town")).size(), static_cast<size_t>(c.towns));
        // Each side's units stand within its radius of its centre.
        for (int n = 1; n <= 3; ++n) {
            a_side *s = side(n);
            int radius = n == 3 ? c.green_radius : c.base_radius;
            for (a_unit *unit : pelko_test::side_units(s)) {
                ASSERT_TRUE(in_play(unit)) << unit_desig(unit);
                EXPECT_LE(distance(unit->x, unit->y, s->startx, s->starty), radius)
                    << unit_desig(unit);
            }
        }
        // The villages near each new country stay independent.
        EXPECT_EQ(independents_of_type(type("village")),
                  2 * c.villages_near + c.advantage * c.villages_near);
    }
}

// No centre lies nearer than the minimum to another; with a maximum, every
// centre after the first lies nearer than it to one placed before.
TEST_F(CountriesTest, Separations)
{
    struct Case {
        int sep_min, sep_max;
    };
    const Case cases[] = {{6, -1}, {10, -1}, {0, 4}, {0, 2}, {3, 6}};
    for (const Case &c : cases) {
        for (int seed : {1, 2, 3, 4}) {
            SCOPED_TRACE(testing::Message() << "min " << c.sep_min << " max " << c.sep_max
                                            << " seed " << seed);
            reset_engine();
            load("countries-plain");
            utypes[type("town")].start_with = 1;
            set_g_separation_min(c.sep_min);
            set_g_separation_max(c.sep_max);
            EXPECT_EQ(run(seed), 1);
            EXPECT_EQ(country_placed_randomly, 0);
            for (int i = 1; i <= 3; ++i) {
                a_side *si = side(i);
                ASSERT_TRUE(inside_area(si->startx, si->starty));
                bool near_earlier = false;
                for (int j = 1; j < i; ++j) {
                    int d = distance(si->startx, si->starty, side(j)->startx, side(j)->starty);
                    EXPECT_GE(d, c.sep_min) << i << " and " << j;
                    if (d < c.sep_max)
                        near_earlier = true;
                }
                if (c.sep_max >= 0 && i > 1) {
                    EXPECT_TRUE(near_earlier) << "side " << i;
                }
            }
        }
    }
}

// Without a "country-radius-max" no country grows; with one, the people
// spread beyond the first radius, and "growth-stop-chance" 100 stops every
// country at the base radius.
TEST_F(CountriesTest, GrowthRadii)
{
    struct Case {
        int radius_max, stop_chance, want_radius;
        bool spread;
    };
    const Case cases[] = {{0, 0, 0, false}, {6, 0, 6, true}, {6, 100, 2, false}, {99, 0, 30, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "radius-max " << c.radius_max << " stop "
                                        << c.stop_chance);
        reset_engine();
        load("countries-plain");
        utypes[type("town")].start_with = 1;
        ttypes[terrain("plains")].country_people_chance = 100;
        set_g_radius_min(2);
        set_g_separation_min(10);
        set_g_radius_max(c.radius_max);
        set_g_growth_stop(c.stop_chance);
        EXPECT_EQ(run(3), 1);
        bool beyond = false;
        for (a_side *s = sidelist; s != nullptr; s = s->next) {
            EXPECT_EQ(s->country_radius, c.want_radius) << side_desig(s);
            if (s == indepside)
                continue;
            for (auto [x, y] : interior_cells())
                if (people_side_at(x, y) == side_number(s)
                    && distance(x, y, s->startx, s->starty) > 3)
                    beyond = true;
        }
        EXPECT_EQ(beyond, c.spread);
    }
}

// Short unit types are reported in one warning: the first five names,
// " etc" once five are listed.
TEST_F(CountriesTest, ShortfallWarning)
{
    struct Case {
        int short_types;
        std::string want;
    };
    const Case cases[] = {
        {7, "could not put 7 units in Red country (short1 short2 short3 short4 short5 etc)"},
        {5, "could not put 5 units in Red country (short1 short2 short3 short4 short5 etc)"},
        {4, "could not put 4 units in Red country (short1 short2 short3 short4)"},
        {1, "could not put 1 units in Red country (short1)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.short_types);
        reset_engine();
        load("countries-short");
        for (int u = 0; u < c.short_types; ++u)
            utypes[u].start_with = 1;
        EXPECT_EQ(run(5), 1);
        EXPECT_EQ(modtest::report_texts(), std::vector<std::string>{c.want});
        EXPECT_EQ(unitlist, nullptr);
    }
}

// Long type names make the warning long: it is composed whole and cut only
// where every warning is cut.
TEST_F(CountriesTest, LongShortfallWarning)
{
    struct Case {
        int short_types, name_length;
    };
    const Case cases[] = {{4, 40}, {3, 60}, {6, 45}, {7, 120}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.short_types << " names of " << c.name_length);
        reset_engine();
        load("countries-short");
        std::string names;
        for (int u = 0; u < c.short_types; ++u) {
            utypes[u].start_with = 2;
            std::string name(static_cast<size_t>(c.name_length), static_cast<char>('a' + u));
            utypes[u].name = copy_game_text(name.c_str());
            if (u < 5)
                names += (u > 0 ? " " : "") + name;
        }
        std::string want = "could not put " + std::to_string(2 * c.short_types)
                           + " units in Red country (" + names
                           + (c.short_types >= 5 ? " etc" : "") + ")";
        want.resize(std::min<size_t>(want.size(), BUFSIZE - 1));
        EXPECT_EQ(run(5), 1);
        EXPECT_EQ(modtest::report_texts(), std::vector<std::string>{want});
    }
}

// Pilots favour no terrain: they go into the side's towns, placed before
// them, and fall short when no town has room.
TEST_F(CountriesTest, UnitsFavouringNoTerrainBecomeOccupants)
{
    struct Case {
        int towns, capacity, pilots, want_aboard;
    };
    const Case cases[] = {{1, 4, 3, 3}, {2, 2, 3, 3}, {1, 2, 3, 2}, {0, 4, 2, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.towns << " towns for " << c.pilots << " pilots");
        reset_engine();
        load("countries-plain");
        utypes[type("town")].start_with = static_cast<int16_t>(c.towns);
        utypes[type("town")].capacity = static_cast<int16_t>(c.capacity);
        utypes[type("pilot")].start_with = static_cast<int16_t>(c.pilots);
        EXPECT_EQ(run(11), 1);
        std::vector<std::string> want;
        for (int n = 1; n <= 3; ++n) {
            a_side *s = side(n);
            std::vector<a_unit *> pilots = units_of(s, type("pilot"));
            EXPECT_EQ(pilots.size(), static_cast<size_t>(c.want_aboard)) << n;
            for (a_unit *pilot : pilots) {
                ASSERT_NE(pilot->transport, nullptr);
                EXPECT_EQ(pilot->transport->type, type("town"));
                EXPECT_EQ(pilot->transport->side, s);
                EXPECT_EQ(pilot->x, pilot->transport->x);
                EXPECT_EQ(pilot->y, pilot->transport->y);
            }
            if (c.want_aboard < c.pilots)
                want.push_back("could not put " + std::to_string(c.pilots - c.want_aboard)
                               + " units in " + s->name + " country (pilot)");
        }
        EXPECT_EQ(modtest::report_texts(), want);
    }
}

// With no acceptable site anywhere the centre is taken at random, and the
// cells found for the towns, or the one the search finds, are made into
// the terrain towns favour.
TEST_F(CountriesTest, MungingAroundARandomCentre)
{
    for (int seed : {1, 2, 3}) {
        SCOPED_TRACE(seed);
        reset_engine();
        load("countries-sea");
        const int sea = terrain("sea"), plains = terrain("plains");
        int before = 0;
        for (auto [x, y] : interior_cells())
            before += terrain_at(x, y) == plains;
        ASSERT_EQ(before, 0);
        EXPECT_EQ(run(seed), 1);
        EXPECT_EQ(modtest::report_texts(),
                  std::vector<std::string>{"Not enough plains for all 2 sides"});
        EXPECT_EQ(country_placed_randomly, 1);
        int towns = 0;
        for (int n = 1; n <= 2; ++n) {
            for (a_unit *unit : units_of(side(n), type("town"))) {
                ++towns;
                ASSERT_TRUE(in_play(unit));
                EXPECT_EQ(terrain_at(unit->x, unit->y), plains) << unit_desig(unit);
                EXPECT_LE(distance(unit->x, unit->y, side(n)->startx, side(n)->starty),
                          country_base_radius);
            }
        }
        EXPECT_EQ(towns, 4);
        // Munging touches only the towns' cells and their neighbours.
        for (auto [x, y] : interior_cells()) {
            if (terrain_at(x, y) != plains)
                continue;
            bool near_town = false;
            for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
                near_town = near_town || distance(x, y, unit->x, unit->y) <= 1;
            EXPECT_TRUE(near_town) << x << "," << y;
        }
        EXPECT_EQ(terrain_at(0, area.height / 2), sea);
    }
}

// A border type, however much a unit favours it, never becomes the terrain
// the unit favours most: the cells munged for the towns are plains.
TEST_F(CountriesTest, MungingNeverMakesBorderTerrain)
{
    modtest::init_engine("");
    modtest::read_text("sea-and-walls", R"(
(unit-type town (start-with 2))
(terrain-type sea (capacity 4))
(terrain-type plains (capacity 4) (country-terrain-min 8))
(terrain-type wall (subtype border))
(table vanishes-on (town sea 1))
(table favored-terrain (town sea 0) (town plains 50) (town wall 100))
(area 20 10 (terrain (by-name (sea 0) (plains 1)) "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a" "20a"))
(side 1 (name "Red"))
(side 2 (name "Blue"))
)");
    check_game_validity();
    ASSERT_EQ(t_subtype(terrain("wall")), 1);
    EXPECT_EQ(run(1), 1);
    EXPECT_EQ(country_placed_randomly, 1);
    int towns = 0;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        ASSERT_TRUE(in_play(unit)) << unit_desig(unit);
        EXPECT_EQ(terrain_at(unit->x, unit->y), terrain("plains")) << unit_desig(unit);
        ++towns;
    }
    EXPECT_EQ(towns, 4);
    for (auto [x, y] : interior_cells())
        ASSERT_NE(terrain_at(x, y), terrain("wall")) << x << "," << y;
}

// In a world of sea, towns favour every terrain alike, so sea most: the
// last resort, which makes a cell of that terrain, puts a town there only
// when it survives on sea and has room; otherwise the towns fall short.
TEST_F(CountriesTest, TheLastResortNeverPutsAUnitWhereItCannotStay)
{
    struct Case {
        const char *sea;
        const char *tables;
        int towns;
    };
    const Case cases[] = {
        {"(capacity 4)", "", 2},
        {"(capacity 4)", "(table vanishes-on (town sea 1))", 0},
        {"(capacity 0)", "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.sea) + c.tables);
        reset_engine();
        modtest::init_engine("");
        modtest::read_text("all-sea", (std::string(R"(
(unit-type town (start-with 2))
(terrain-type sea )") + c.sea + ")\n(terrain-type plains (capacity 4))\n" + c.tables + R"(
(area 12 8 (terrain (by-name (sea 0)) "12a" "12a" "12a" "12a" "12a" "12a" "12a" "12a"))
(side 1 (name "Red"))
)").c_str());
        check_game_validity();
        EXPECT_EQ(run(3), 1);
        int towns = 0;
        for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
            ASSERT_TRUE(in_play(unit)) << unit_desig(unit);
            EXPECT_TRUE(type_survives_in_cell(unit->type, unit->x, unit->y)) << unit_desig(unit);
            ++towns;
        }
        EXPECT_EQ(towns, c.towns);
        std::vector<std::string> want;
        if (c.towns < 2)
            want.push_back("could not put 2 units in Red country (town)");
        EXPECT_EQ(modtest::report_texts(), want);
    }
}

// A candidate centre at exactly "country-separation-min" from a placed one
// is far enough; one at exactly "country-separation-max" is too far.
TEST_F(CountriesTest, SeparationBoundsAtTheirEquality)
{
    struct Case {
        int sep_min, sep_max, d;
        int ok;
    };
    const Case cases[] = {
        {6, -1, 6, 1}, {6, -1, 5, 0}, {6, -1, 7, 1},
        {0, 4, 3, 1},  {0, 4, 4, 0},  {3, 6, 3, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "min " << c.sep_min << " max " << c.sep_max << " at "
                                        << c.d);
        reset_engine();
        load("countries-plain");
        utypes[type("town")].start_with = 1;
        set_g_separation_min(c.sep_min);
        set_g_separation_max(c.sep_max);
        ASSERT_EQ(run(1), 1);
        // Only the first side's centre stays placed, in the middle.
        side(1)->startx = 12;
        side(1)->starty = 8;
        for (int n = 2; n <= 3; ++n)
            side(n)->startx = side(n)->starty = -1;
        ASSERT_EQ(distance(12 + c.d, 8, 12, 8), c.d);
        EXPECT_EQ(country_site_ok(12 + c.d, 8), c.ok);
    }
}

// Growth gives a side units of a type until its count reaches
// "country-units-max"; -1 sets no limit.
TEST_F(CountriesTest, CountryUnitsMaxIsReachedAtItsValue)
{
    struct Case {
        int max, count;
        int reached;
    };
    const Case cases[] = {{2, 1, 0}, {2, 2, 1}, {2, 3, 1}, {0, 0, 1}, {-1, 5, 0}};
    load("countries-plain");
    const int tank = type("tank");
    ASSERT_NE(side(1)->unit_counts, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " of at most " << c.max);
        utypes[tank].country_units_max = static_cast<int16_t>(c.max);
        side(1)->unit_counts[tank] = static_cast<int16_t>(c.count);
        EXPECT_EQ(country_units_max_reached(side(1), tank), c.reached);
    }
    EXPECT_EQ(country_units_max_reached(nullptr, tank), 0);
}

// "unit-separation-min" keeps starting units apart, in both orders of the
// pair, occupants included.
TEST_F(CountriesTest, UnitSeparation)
{
    load("countries-plain");
    utypes[type("town")].start_with = 3;
    utypes[type("tank")].start_with = 2;
    set_g_radius_min(4);
    set_g_separation_min(10);
    pelko_test::set_table("unit-separation-min", type("town"), type("town"), 3);
    pelko_test::set_table("unit-separation-min", type("tank"), type("town"), 2);
    EXPECT_EQ(run(9), 1);
    EXPECT_EQ(modtest::report_texts(), std::vector<std::string>{});
    std::vector<a_unit *> all;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        all.push_back(unit);
    ASSERT_EQ(all.size(), 15u);
    for (a_unit *a : all)
        for (a_unit *b : all) {
            if (a == b)
                continue;
            int need = std::max(uu_separation_min(a->type, b->type),
                                uu_separation_min(b->type, a->type));
            EXPECT_GE(distance(a->x, a->y, b->x, b->y), need)
                << unit_desig(a) << " " << unit_desig(b);
        }

    // Direct questions: a pilot aboard a town counts as standing there.
    a_unit *town = units_of(side(1), type("town")).front();
    a_unit *pilot = create_unit(type("pilot"), 1);
    ASSERT_NE(pilot, nullptr);
    enter_transport(pilot, town);
    pelko_test::set_table("unit-separation-min", type("pilot"), type("village"), 2);
    int nx, ny;
    ASSERT_TRUE(interior_point_in_dir(town->x, town->y, 0, &nx, &ny));
    EXPECT_EQ(unit_separation_ok(type("village"), nx, ny), 0);
    EXPECT_EQ(unit_separation_ok(type("village"), town->x + 2, town->y), 1);
}

// The independents near a new country stand within its radius.
TEST_F(CountriesTest, IndependentsNearStart)
{
    load("countries-plain");
    utypes[type("town")].start_with = 1;
    utypes[type("village")].independent_near_start = 3;
    EXPECT_EQ(run(2), 1);
    EXPECT_EQ(independents_of_type(type("village")), 9);
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (unit->side != indepside)
            continue;
        int nearest = 1 << 30;
        for (int n = 1; n <= 3; ++n)
            nearest = std::min(nearest, distance(unit->x, unit->y, side(n)->startx,
                                                 side(n)->starty));
        EXPECT_LE(nearest, country_base_radius) << unit_desig(unit);
    }
}

// Every draw of a small game, counted by hand.  The base gives Red its
// centre and carries the pilots, so the draws are the coin flips of the
// people step on the ring at radius 2 (12 cells) and, per empty cell a
// growth walk visits, one unit-growth and one independent-growth draw per
// unit type (2 types).  Red's walks visit 6 + 18 cells for radii 1 and 2
// and 18 twice for the final passes.  On the wrapping area the
// independents, whose centre stays at (-1, -1), also reach the three cells
// (9..11, 1) at distance 2: once for radius 2 and twice after.
TEST_F(CountriesTest, DrawsMatchAHandCount)
{
    struct Case {
        const char *module;
        uint64_t draws;
    };
    const Case cases[] = {
        {"countries-draws-hex", 12 + 4 * (6 + 18 + 2 * 18)},
        {"countries-draws-wrap", 12 + 4 * (6 + 18 + 2 * 18) + 4 * (3 + 2 * 3)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.module);
        reset_engine();
        load(c.module);
        init_xrandom(21);
        uint64_t before = random_draws;
        EXPECT_EQ(make_countries(0, 0), 1);
        EXPECT_EQ(random_draws - before, c.draws);
        EXPECT_EQ(side(1)->startx, 6);
        EXPECT_EQ(side(1)->starty, 3);
        EXPECT_EQ(units_of(side(1), type("pilot")).size(), 2u);
    }
}

// With no acceptable site on the wrapping 12 x 7 area (84 cells) the
// placement draws two numbers for each of its 84 / 5 random cells, the
// search's turn and one start per ring out to 6 + 3, and the last random
// cell; the people step then flips a coin for each cell of the area at
// distance 2 from wherever the centre fell.
TEST_F(CountriesTest, DrawsWhenNoSiteIsFound)
{
    for (int seed : {21, 22, 23}) {
        SCOPED_TRACE(seed);
        reset_engine();
        load("countries-draws-wrap");
        ttypes[terrain("plains")].country_terrain_min = 99;
        set_g_radius_max(0);
        init_xrandom(seed);
        uint64_t before = random_draws;
        EXPECT_EQ(make_countries(0, 0), 1);
        EXPECT_EQ(country_placed_randomly, 1);
        const int cx = side(1)->startx, cy = side(1)->starty;
        ASSERT_TRUE(inside_area(cx, cy));
        uint64_t ring = 0;
        for (int y = 1; y <= area.height - 2; ++y)
            for (int x = 0; x < area.width; ++x)
                ring += distance(x, y, cx, cy) == 2;
        EXPECT_EQ(random_draws - before, 2 * (84 / 5) + (1 + 9) + 2 + ring);
    }
}

// The same seed gives the same countries; another seed other ones.
TEST_F(CountriesTest, SameSeedSameCountries)
{
    auto world_of = [](int seed) {
        reset_engine();
        load("countries-plain");
        utypes[type("town")].start_with = 2;
        utypes[type("tank")].start_with = 1;
        utypes[type("village")].independent_near_start = 1;
        ttypes[terrain("plains")].country_people_chance = 60;
        set_g_radius_max(6);
        set_g_growth_stop(10);
        EXPECT_EQ(run(seed), 1);
        std::string text;
        for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
            text += std::to_string(unit->type) + "@" + std::to_string(unit->x) + ","
                    + std::to_string(unit->y) + "/" + std::to_string(side_number(unit->side))
                    + " ";
        for (auto [x, y] : interior_cells())
            text += std::to_string(people_side_at(x, y)) + ".";
        return text;
    };
    std::string first = world_of(17);
    EXPECT_EQ(world_of(17), first);
    EXPECT_NE(world_of(18), first);
}

// A side that already has its starting units keeps the centre it never
// got, (-1, -1), and the people step and the growth reach from there only
// the cells of the area within their radii; the independents likewise.
TEST_F(CountriesTest, SidesNeverPlacedWalkFromTheirOldCentre)
{
    struct Case {
        int radius_max;
    };
    for (const Case &c : {Case{0}, Case{4}}) {
        SCOPED_TRACE(c.radius_max);
        reset_engine();
        load("countries-unplaced");
        set_g_radius_max(c.radius_max);
        EXPECT_EQ(run(13), 1);
        a_side *red = side(1), *blue = side(2);
        EXPECT_EQ(red->startx, 12);
        EXPECT_EQ(red->starty, 4);
        EXPECT_EQ(blue->startx, -1);
        EXPECT_EQ(blue->starty, -1);
        EXPECT_EQ(indepside->startx, -1);
        EXPECT_EQ(indepside->starty, -1);
        // Red's radius, 2, is the one Blue's people step uses.
        const int reach = c.radius_max > 0 ? c.radius_max - 1 : 3;
        std::set<std::pair<int, int>> blue_units;
        for (a_unit *unit : pelko_test::side_units(blue))
            blue_units.insert({unit->x, unit->y});
        int blue_cells = 0, indep_cells = 0;
        for (int y = 1; y <= area.height - 2; ++y)
            for (int x = 0; x < area.width; ++x) {
                const int p = people_side_at(x, y);
                const int d = distance(x, y, -1, -1);
                if (p == 2 && !blue_units.count({x, y})) {
                    ++blue_cells;
                    EXPECT_LE(d, reach) << x << "," << y;
                }
                if (p == 0) {
                    ++indep_cells;
                    EXPECT_LE(d, reach) << x << "," << y;
                }
                if (d <= 2) {
                    EXPECT_EQ(p, 2) << x << "," << y;
                }
                if (d == 3 && c.radius_max > 0) {
                    EXPECT_TRUE(p == 0 || p == 2) << x << "," << y;
                }
            }
        EXPECT_GT(blue_cells, 0);
        EXPECT_EQ(indep_cells > 0, c.radius_max > 0);
    }
}

// Units the module gives a side, by its "units" list or by their "sides"
// property, make up its starting units before any country is made.
TEST_F(CountriesTest, PredefinedUnits)
{
    modtest::init_engine("");
    modtest::read_text("predefined", R"(
(unit-type town (start-with 1))
(terrain-type plains (capacity 4))
(area 10 8 (terrain (by-name (plains 0)) "10a" "10a" "10a" "10a" "10a" "10a" "10a" "10a"))
(side 1 (name "Red"))
(side 2 (name "Blue"))
(side 3 (name "Green"))
(town 3 3 0 (n "Oldtown"))
(town 5 4 0 (sides "Blue"))
(town 6 2 0 (sides "nobody" "Green"))
(town 7 5 0 (# 9))
)");
    check_game_validity();
    headless::clear();
    // The reader always makes a list; any other value is refused.
    if (find_unit(9)->extras == nullptr)
        init_unit_extras(find_unit(9));
    find_unit(9)->extras->sides = new_number(12);
    side(1)->units = cons(new_string(copy_game_text("Oldtown")), lispnil);
    EXPECT_EQ(run(3), 0);
    EXPECT_EQ(find_unit_by_name("Oldtown")->side, side(1));
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(units_of(side(n), type("town")).size(), 1u) << n;
    EXPECT_EQ(find_unit(9)->side, indepside);
    // Asked for each of the three sides.
    std::string warning = std::string("Unit ") + unit_desig(find_unit(9)) + " sides prop invalid, ignoring";
    EXPECT_EQ(modtest::report_texts(), std::vector<std::string>(3, warning));
}

}  // namespace
