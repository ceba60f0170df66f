// The worlds the standard game makes for itself, at fixed seeds, through
// the start-up and launch as a player starts it: their terrain, rivers,
// countries, places, names and roads, and the saved game written the same
// byte for byte when the same seed is given again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/timestuff.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/write.h"
#include "headless/digest.h"
#include "headless/frontend.h"
#include "headless/startup.h"
#include "setup/cmdline.h"
#include "setup/init.h"
#include "tests/setup/synth_support.h"
#include "tests/support/engine.h"
#include "tests/support/headless_start.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"
#include "text/nlang.h"
#include "turns/run.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

int64_t pinned_clock() { return 946684800; }

struct World {
    const char *size;  // the "-M" value
    int sides;
    int seed;
    uint64_t digest;   // of the saved game at the first turn
};

// The five worlds: 60 x 30 with two and four sides, 80 x 40 with four,
// 120 x 60 with six, and 90 x 45 wrapping with five.
const World worlds[] = {
    {"60x30", 2, 1, 0x874144cd074e5fdcull},
    {"60x30", 4, 2, 0x0f071ceb800c06f8ull},
    {"80x40", 4, 1, 0x0337aa6f5ce136d9ull},
    {"120x60", 6, 1, 0x9ed2f8973d72cc99ull},
    {"90x45W90", 5, 1, 0x932cd36ca4b9a84aull},
};

// Runs the start-up of the standard game on the world, with machine
// players on every side, to the player-setup stage.
void start(const World &w)
{
    reset_engine();
    throw_command_line_exits(true);
    headless::throw_init_errors(true);
    wall_clock = pinned_clock;
    warnings_logged = 0;
    std::vector<std::string> words = {"pelko", "-g", "standard", "-M", w.size, "-L",
                                      std::string(PELKO_SOURCE_DIR) + "/lib", "-R",
                                      std::to_string(w.seed), "-r", "bench,mplayer@headless"};
    for (int s = 2; s <= w.sides; ++s)
        words.push_back(",mplayer");
    pelko_test::start_up_headless(words);
}

// A digest of the terrain and heights of every cell.
uint64_t world_digest()
{
    headless::fnv1a h;
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            if (in_area(x, y)) {
                h.add(terrain_at(x, y));
                h.add(area.elevations != nullptr ? elev_at(x, y) : -1);
            }
    return h.value;
}

// The centres of the countries as the country method chose them, before
// the final initialisation moves each side's start to the middle of its
// units; and the world they lie in.
struct Centres {
    std::vector<std::pair<int, int>> cells;
    uint64_t world = 0;
};

Centres country_centres(const World &w)
{
    start(w);
    start_game_ready_stage();
    calculate_globals();
    run_synth_methods();
    Centres centres;
    for (int s = 1; s <= w.sides; ++s) {
        a_side *side = side_n(s);
        EXPECT_NE(side, nullptr);
        if (side != nullptr)
            centres.cells.emplace_back(side->startx, side->starty);
    }
    centres.world = world_digest();
    return centres;
}

// The standard game launched to its first turn on the world and saved;
// answers the saved game's digest (0 when it could not be written).
uint64_t synthesise(const World &w, const std::string &dir)
{
    start(w);
    EXPECT_EQ(headless::launch_game(), 1);
    std::string path = dir + "/standard.plk";
    uint64_t digest = 0;
    if (!write_entire_game_state(path.c_str()) || !headless::fnv1a_file(path.c_str(), &digest))
        return 0;
    return digest;
}

using pelko_test::ttype_named;
using pelko_test::utype_named;
using synthtest::for_interior;

bool is_sea(int x, int y) { return t_liquid(terrain_at(x, y)) != 0; }

std::vector<a_unit *> units_in_play()
{
    std::vector<a_unit *> out;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        if (in_play(unit))
            out.push_back(unit);
    return out;
}

class StandardSynthesis : public pelko_test::EngineTest {
  protected:
    void TearDown() override { reset_engine(); }
};

void check_warnings_and_methods()
{
    for (const headless::Report &report : headless::reports())
        ADD_FAILURE() << "report: " << report.text;
    std::vector<std::string> done;
    for (a_obj *rest = g_synth_done(); consp(rest); rest = cdr(rest)) {
        a_obj *entry = car(rest);
        done.push_back(std::string(c_string(car(entry))) + " " + std::to_string(c_number(cadr(entry)))
                       + " " + std::to_string(c_number(car(cddr(entry)))));
    }
    // Every method ran once; only the initial materials found nothing to
    // do, there being no stocks in the ground.  The random date is a month
    // of 1950 to 1954.
    const std::vector<std::string> expected = {
        "make-fractal-percentile-terrain 1 1", "make-rivers 1 1",
        "make-countries 1 1",                  "make-independent-units 1 1",
        "make-initial-materials 1 0",          "name-units-randomly 1 1",
        "name-geographical-features 1 1",      "make-roads 1 1",
        "make-weather 1 1",                    "make-random-date 1 1"};
    EXPECT_EQ(done, expected);
    const std::string date = g_initial_date();
    EXPECT_EQ(date.size(), 8u) << date;
    EXPECT_GE(date.substr(4), "1950") << date;
    EXPECT_LE(date.substr(4), "1954") << date;
    EXPECT_EQ(turns_between("Jan 1950", date.c_str()) + turns_between(date.c_str(), "Dec 1954"),
              59)
        << date;
}

void check_terrain()
{
    const int sea = ttype_named("sea"), river = ttype_named("river");
    // Shares of the interior, in percent, with the bounds of the design.
    std::map<int, int> counts;
    int interior = 0;
    for_interior([&](int x, int y) {
        ++counts[terrain_at(x, y)];
        ++interior;
    });
    ASSERT_GT(interior, 0);
    struct Share {
        const char *type;
        int lo, hi;
    };
    const Share shares[] = {{"sea", 46, 52},    {"plains", 13, 24}, {"desert", 3, 11},
                            {"forest", 5, 17},  {"hills", 8, 14},   {"mountains", 3, 6}};
    std::string table;
    for (const Share &s : shares)
        table += std::string(s.type) + " "
                 + std::to_string(counts[ttype_named(s.type)] * 100 / interior) + "% ";
    for (const Share &s : shares) {
        int percent = counts[ttype_named(s.type)] * 100 / interior;
        EXPECT_GE(percent, s.lo) << s.type << " in " << table;
        EXPECT_LE(percent, s.hi) << s.type << " in " << table;
    }
    // The outer ring is sea.
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            if (in_area(x, y) && !inside_area(x, y)) {
                EXPECT_EQ(terrain_at(x, y), sea) << x << "," << y;
            }
    // Heights: every land cell lies within its type's elevation range.
    ASSERT_NE(area.elevations, nullptr);
    for_interior([&](int x, int y) {
        int t = terrain_at(x, y);
        if (t_liquid(t))
            return;
        EXPECT_GE(elev_at(x, y), t_elev_min(t)) << ttypes[t].name << " at " << x << "," << y;
        EXPECT_LE(elev_at(x, y), t_elev_max(t)) << ttypes[t].name << " at " << x << "," << y;
    });
    // Rivers run along land only.
    ASSERT_TRUE(aux_terrain_defined(river));
    int river_cells = 0;
    for_interior([&](int x, int y) {
        if (aux_terrain_at(x, y, river) == 0)
            return;
        ++river_cells;
        EXPECT_FALSE(is_sea(x, y)) << "a river edge on the sea at " << x << "," << y;
    });
    EXPECT_GT(river_cells, 0);
}

// The cruiser's fire over the cell between it and a target two cells away
// at elevation 100, from each sea cell's own height: the arc's height over
// the middle cell, worked out as the line-of-fire test does.
int arc_over_middle(int sea_elevation)
{
    const int weapon = 400, target = 100;
    const int w = std::max(area.cell_width, 1);
    const int d = 2 * w, s = w;
    const int h0 = sea_elevation + weapon;
    return ((((target - h0) * s) / d) * s) / d + h0;
}

// The figures of the bombardment design against the seas this world has.
// The fix-ups could raise a sea to the height of its coast, which would
// lift the arc; these seas lie at their own elevation everywhere, so the
// design's figures hold as written.
void check_fire_arcs()
{
    const int forest = ttype_named("forest"), hills = ttype_named("hills");
    const int mountains = ttype_named("mountains");
    int lowest = 32767, highest = -32768;
    for_interior([&](int x, int y) {
        if (!is_sea(x, y))
            return;
        lowest = std::min(lowest, elev_at(x, y));
        highest = std::max(highest, elev_at(x, y));
    });
    ASSERT_LE(lowest, highest);
    SCOPED_TRACE("seas from " + std::to_string(lowest) + " to " + std::to_string(highest));
    const int arc_low = arc_over_middle(lowest), arc_high = arc_over_middle(highest);
    // From a sea at 0 the shell passes 325 over the middle cell.
    EXPECT_EQ(arc_over_middle(0), 325);
    EXPECT_EQ(arc_low, 325);
    EXPECT_EQ(arc_high, 325);
    // The tallest forest, trees included, stays below every arc.
    EXPECT_LT(t_elev_max(forest) + t_thickness(forest), arc_low);
    // Hills reach from below the arc to above it: those above 325 block.
    EXPECT_LT(t_elev_min(hills), arc_low);
    EXPECT_GT(t_elev_max(hills), arc_high);
    // Every mountain stands above every arc.
    EXPECT_GT(t_elev_min(mountains), arc_high);
}

void check_countries(int sides, const Centres &centres)
{
    const int town = utype_named("town"), city = utype_named("city");
    const int inf = utype_named("infantry"), arm = utype_named("armor");
    const int ftr = utype_named("fighter");
    ASSERT_EQ(numsides, sides);
    ASSERT_EQ(centres.cells.size(), static_cast<size_t>(sides));
    std::vector<a_unit *> units = units_in_play();
    int with_free_town = 0;
    std::vector<std::pair<int, int>> earlier;
    for (int s = 1; s <= sides; ++s) {
        SCOPED_TRACE("side " + std::to_string(s));
        a_side *side = side_n(s);
        ASSERT_NE(side, nullptr);
        auto [cx, cy] = centres.cells[static_cast<size_t>(s - 1)];
        ASSERT_TRUE(inside_area(cx, cy));
        int cities = 0, towns = 0, free_towns = 0;
        for (a_unit *unit : units) {
            if (world_distance(cx, cy, unit->x, unit->y) > 4)
                continue;
            if (unit->side == side && unit->type == city) {
                ++cities;
                std::map<int, int> inside;
                for (a_unit *occ = unit->occupant; occ != nullptr; occ = occ->nexthere)
                    ++inside[occ->type];
                EXPECT_EQ(inside, (std::map<int, int>{{inf, 2}, {arm, 1}, {ftr, 1}}));
            }
            towns += unit->side == side && unit->type == town;
            free_towns += unit->side == indepside && unit->type == town;
        }
        EXPECT_EQ(cities, 1);
        EXPECT_EQ(towns, 1);
        with_free_town += free_towns > 0;
        // Capitals keep their distance, and each later one lies within
        // reach of an earlier one.
        bool near_earlier = earlier.empty();
        for (const auto &[x, y] : earlier) {
            EXPECT_GE(world_distance(cx, cy, x, y), 14);
            near_earlier = near_earlier || world_distance(cx, cy, x, y) < 40;
        }
        EXPECT_TRUE(near_earlier);
        earlier.emplace_back(cx, cy);
        // The side's people live in its country.
        ASSERT_NE(area.people_sides, nullptr);
        int people = 0;
        for_interior([&](int x, int y) { people += people_side_at(x, y) == s; });
        EXPECT_GT(people, 0);
    }
    EXPECT_GE(with_free_town * 2, sides);
}

void check_places()
{
    const int town = utype_named("town"), city = utype_named("city");
    std::vector<a_unit *> places;
    for (a_unit *unit : units_in_play())
        if (unit->type == town || unit->type == city)
            places.push_back(unit);
    ASSERT_GT(places.size(), 0u);
    for (size_t i = 0; i < places.size(); ++i) {
        a_unit *a = places[i];
        EXPECT_EQ(a->transport, nullptr);
        EXPECT_FALSE(is_sea(a->x, a->y)) << "a place at sea at " << a->x << "," << a->y;
        for (size_t j = i + 1; j < places.size(); ++j) {
            a_unit *b = places[j];
            int d = world_distance(a->x, a->y, b->x, b->y);
            EXPECT_GE(d, 3) << a->x << "," << a->y << " and " << b->x << "," << b->y;
            if (a->type == city && b->type == city) {
                EXPECT_GE(d, 5) << a->x << "," << a->y << " and " << b->x << "," << b->y;
            }
        }
        // A capitalised name that is no signal text.
        ASSERT_NE(a->name, nullptr);
        std::string name = a->name;
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(isupper(static_cast<unsigned char>(name[0]))) << name;
        EXPECT_EQ(name.find('?'), std::string::npos) << name;
    }
}

// The land cells joined to (x, y) by land, in the area.
std::vector<std::pair<int, int>> land_region(int x0, int y0, std::vector<char> &seen)
{
    std::vector<std::pair<int, int>> region, stack = {{x0, y0}};
    seen[static_cast<size_t>(cell_index(x0, y0))] = 1;
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        region.emplace_back(x, y);
        for (int dir = 0; dir < 6; ++dir) {
            int nx = 0, ny = 0;
            if (!point_in_dir(x, y, dir, &nx, &ny) || !in_area(nx, ny) || is_sea(nx, ny))
                continue;
            char &mark = seen[static_cast<size_t>(cell_index(nx, ny))];
            if (!mark) {
                mark = 1;
                stack.emplace_back(nx, ny);
            }
        }
    }
    return region;
}

void check_features()
{
    // Every island of 1 to 30 cells is named as one: each of its cells
    // holds its island feature, or a peak named over it.
    std::vector<char> seen(static_cast<size_t>(area.width) * area.height, 0);
    int islands = 0;
    for_interior([&](int x, int y) {
        if (is_sea(x, y) || seen[static_cast<size_t>(cell_index(x, y))])
            return;
        std::vector<std::pair<int, int>> region = land_region(x, y, seen);
        if (region.size() > 30)
            return;
        ++islands;
        std::set<int> island_ids;
        for (const auto &[rx, ry] : region) {
            a_feature *f = feature_at(rx, ry);
            ASSERT_NE(f, nullptr) << "island cell " << rx << "," << ry << " has no feature";
            if (std::string(f->type_name) == "peak")
                continue;
            EXPECT_STREQ(f->type_name, "island") << rx << "," << ry;
            island_ids.insert(f->id);
        }
        EXPECT_EQ(island_ids.size(), 1u) << "island at " << x << "," << y;
    });
    EXPECT_GT(islands, 0);
    // Features have names from their grammars; peaks are not named after
    // their heights.
    std::map<std::string, int> kinds;
    for (a_feature *f = featurelist; f != nullptr; f = f->next) {
        ASSERT_NE(f->name, nullptr);
        std::string name = f->name;
        ++kinds[f->type_name];
        EXPECT_EQ(name.find('?'), std::string::npos) << name;
        EXPECT_TRUE(isupper(static_cast<unsigned char>(name[0]))) << name;
        if (std::string(f->type_name) == "peak") {
            EXPECT_NE(name.compare(0, 3, "Pk "), 0) << name;
        }
    }
    for (const char *kind : {"continent", "sea", "range", "wood", "island", "peak"})
        EXPECT_GT(kinds[kind], 0) << kind;
}

// Roads: none at sea, and one joining a city to a town.
void check_roads()
{
    const int road = ttype_named("road");
    const int town = utype_named("town"), city = utype_named("city");
    ASSERT_TRUE(aux_terrain_defined(road));
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            if (in_area(x, y) && is_sea(x, y)) {
                EXPECT_EQ(aux_terrain_at(x, y, road), 0) << "a road at sea at " << x << "," << y;
            }
    // Follow the roads out of every city; some reach a town.
    bool city_to_town = false;
    for (a_unit *unit : units_in_play()) {
        if (unit->type != city || city_to_town)
            continue;
        std::vector<char> seen(static_cast<size_t>(area.width) * area.height, 0);
        std::vector<std::pair<int, int>> stack = {{unit->x, unit->y}};
        seen[static_cast<size_t>(cell_index(unit->x, unit->y))] = 1;
        while (!stack.empty() && !city_to_town) {
            auto [x, y] = stack.back();
            stack.pop_back();
            for (a_unit *here = unit_at(x, y); here != nullptr; here = here->nexthere)
                city_to_town = city_to_town || (here->type == town && here != unit);
            int bits = aux_terrain_at(x, y, road);
            for (int dir = 0; dir < 6; ++dir) {
                int nx = 0, ny = 0;
                if (!(bits & (1 << dir)) || !point_in_dir(x, y, dir, &nx, &ny))
                    continue;
                char &mark = seen[static_cast<size_t>(cell_index(nx, ny))];
                if (!mark) {
                    mark = 1;
                    stack.emplace_back(nx, ny);
                }
            }
        }
    }
    EXPECT_TRUE(city_to_town);
}

TEST_F(StandardSynthesis, FiveWorldsAtFixedSeeds)
{
    for (const World &w : worlds) {
        SCOPED_TRACE(std::string(w.size) + " with " + std::to_string(w.sides) + " sides");
        Centres centres = country_centres(w);
        pelko_test::TempDir dir;
        uint64_t digest = synthesise(w, dir.path());
        EXPECT_EQ(world_digest(), centres.world) << "the launch made another world";
        ASSERT_NE(digest, 0u);
        check_warnings_and_methods();
        check_terrain();
        check_fire_arcs();
        check_countries(w.sides, centres);
        check_places();
        check_features();
        check_roads();
        EXPECT_EQ(area.xwrap, std::string(w.size).find('W') != std::string::npos ? 1 : 0);

        // The same seed again writes the same saved game, whose digest is
        // the recorded one.
        pelko_test::TempDir again;
        EXPECT_EQ(synthesise(w, again.path()), digest);
        EXPECT_TRUE(pelko_test::read_file(dir.path() + "/standard.plk")
                    == pelko_test::read_file(again.path() + "/standard.plk"));
        EXPECT_EQ(digest, w.digest) << std::hex << digest;
    }
}

}  // namespace
