// Tests of supply distribution: the material classes, the spread of the
// supply potential with its losses and interdiction, the supply zones and
// the order their units are met in, the shuffle's draws, and the exact
// balancing of stocks with the flow and connectedness figures.
//
// The game is tests/rules/lib/supply.g; each test makes its own area,
// sides and units.  Potentials are read from the pass's own debug output
// (every unit surveyed in a zone is reported with the potential of its
// cell), and compared with a plain computation by repeated relaxation.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/read.h"
#include "headless/frontend.h"
#include "rules/supply.h"
#include "setup/init.h"
#include "tests/support/engine.h"
#include "tests/support/text.h"
#include "tests/support/world_build.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

struct a_surveyed {
    int type, x, y, p;
    bool operator==(const a_surveyed &o) const
    {
        return type == o.type && x == o.x && y == o.y && p == o.p;
    }
};

// What one class pass of one side wrote to the debug output.
struct a_class_pass {
    int side = -1;
    int m0 = -1;
    std::vector<std::pair<int, int>> zones;
    // Per zone, the units surveyed and whether each took part.
    std::vector<std::vector<a_surveyed>> surveyed;
    std::vector<std::vector<bool>> took_part;
    std::vector<int> materials_balanced;  // "Net balance" lines in order
};

class SupplyTest : public pelko_test::EngineTest {
  public:
    void SetUp() override
    {
        EngineTest::SetUp();
        pelko_test::start_bare_engine();
        clear_game_modules();
        pelko_libs = nullptr;
        actually_read_lisp = 1;
        curmodule = nullptr;
        headless::clear();
        std::ifstream in(std::string(PELKO_TEST_DATA_DIR) + "/lib/supply.g");
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_FALSE(text.str().empty());
        a_module *module = get_game_module("supply");
        module->contents = copy_string(text.str().c_str());
        ASSERT_TRUE(open_module(module, 1));
        read_forms(module);
        close_module(module);
        ASSERT_TRUE(headless::reports().empty()) << headless::reports()[0].text;
        depot = utype_from_name("depot");
        soldier = utype_from_name("soldier");
        truck = utype_from_name("truck");
        raider = utype_from_name("raider");
        hungry = utype_from_name("hungry");
        stoic = utype_from_name("stoic");
        fuel = find_mtype("fuel");
        ammo = find_mtype("ammo");
        food = find_mtype("food");
        water = find_mtype("water");
        plain = find_ttype("plain");
        swamp = find_ttype("swamp");
        river = find_ttype("river");
        road = find_ttype("road");
        ASSERT_GE(stoic, 0);
        ASSERT_GE(water, 0);
        ASSERT_GE(road, 0);
        init_xrandom(4242);
    }
    void TearDown() override { Debug = 0; }

    static int find_mtype(const char *name)
    {
        for (int m = 0; m < nummtypes; ++m)
            if (strcmp(mtypes[m].name, name) == 0)
                return m;
        return -1;
    }
    static int find_ttype(const char *name)
    {
        for (int t = 0; t < numttypes; ++t)
            if (strcmp(ttypes[t].name, name) == 0)
                return t;
        return -1;
    }

    static void set_table(const char *name, int i, int j, int value)
    {
        pelko_test::set_table(name, i, j, value);
    }

    // Closes the types and makes a w x h area (wrapping when asked) of
    // plain, the independents and n more sides that trust nobody.
    void start(int n = 3, int w = 14, int h = 10, bool wrap = false)
    {
        pelko_test::close_types();
        canaddatype = 0;
        if (wrap)
            set_world_circumference(w);
        ASSERT_EQ(set_area_shape(w, h, 1), 1);
        ASSERT_EQ(area.xwrap != 0, wrap);
        pelko_test::fill_terrain(plain);
        init_sides();
        sides = pelko_test::create_sides(n + 1);
        init_units();
        headless::clear();
    }

    // Every area cell's control goes to side number s.
    static void control_all(int s)
    {
        allocate_area_control_sides();
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                set_control_side_at(x, y, s);
    }

    a_unit *place(int type, a_side *side, int x, int y, std::vector<int> stocks = {})
    {
        a_unit *unit = create_unit(type, 0);
        EXPECT_NE(unit, nullptr);
        if (unit == nullptr)
            return nullptr;
        set_unit_side(unit, side);
        EXPECT_EQ(enter_cell(unit, x, y), 1) << "at " << x << "," << y;
        for (size_t m = 0; m < stocks.size(); ++m)
            unit->supply[m] = static_cast<int16_t>(stocks[m]);
        return unit;
    }
    a_unit *load(int type, a_side *side, a_unit *transport, std::vector<int> stocks = {})
    {
        a_unit *unit = create_unit(type, 0);
        EXPECT_NE(unit, nullptr);
        if (unit == nullptr)
            return nullptr;
        set_unit_side(unit, side);
        enter_transport(unit, transport);
        EXPECT_EQ(unit->transport, transport);
        for (size_t m = 0; m < stocks.size(); ++m)
            unit->supply[m] = static_cast<int16_t>(stocks[m]);
        return unit;
    }

    // Only fuel is supplied: one class of one material.
    void fuel_only()
    {
        set_table("supply-potential", depot, ammo, 0);
        set_table("supply-potential", depot, food, 0);
    }

    // Runs fn with the debug output captured.
    template <typename Fn>
    static std::string debug_output(Fn fn)
    {
        return pelko_test::debug_output(dfp, Debug, fn);
    }

    static std::vector<std::string> lines_of(const std::string &text)
    {
        return pelko_test::lines_of(text);
    }

    // The class passes of a supply pass's debug output.
    static std::vector<a_class_pass> class_passes(const std::string &text)
    {
        std::vector<a_class_pass> out;
        int side = -1;
        for (const std::string &line : lines_of(text)) {
            int a, b, c, d;
            if (sscanf(line.c_str(), "Running supply for side %d.", &a) == 1) {
                side = a;
            } else if (sscanf(line.c_str(), "Processing material class related to material %d.",
                              &a) == 1) {
                out.push_back({});
                out.back().side = side;
                out.back().m0 = a;
            } else if (sscanf(line.c_str(), "Supply zone found at (%d, %d).", &a, &b) == 2) {
                out.back().zones.push_back({a, b});
                out.back().surveyed.emplace_back();
                out.back().took_part.emplace_back();
            } else if (sscanf(line.c_str(),
                              "Processing supply for a unit of type %d at (%d, %d) with "
                              "potential %d;",
                              &a, &b, &c, &d) == 4) {
                out.back().surveyed.back().push_back({a, b, c, d});
                out.back().took_part.back().push_back(false);
            } else if (line.rfind("Material ", 0) == 0 && line.find(" status:") != std::string::npos) {
                out.back().took_part.back().back() = true;
            } else if (sscanf(line.c_str(), "Net balance for material %d:", &a) == 1) {
                out.back().materials_balanced.push_back(a);
            }
        }
        return out;
    }

    // The potential of every surveyed cell of one class pass.
    static std::map<std::pair<int, int>, int> surveyed_potentials(const a_class_pass &pass)
    {
        std::map<std::pair<int, int>, int> out;
        for (const auto &zone : pass.surveyed)
            for (const a_surveyed &s : zone)
                out[{s.x, s.y}] = s.p;
        return out;
    }

    // The one class pass of side s (a game with one class).
    static a_class_pass pass_of(const std::vector<a_class_pass> &passes, int s)
    {
        a_class_pass found;
        int count = 0;
        for (const a_class_pass &p : passes) {
            if (p.side == s) {
                found = p;
                ++count;
            }
        }
        EXPECT_EQ(count, 1) << "class passes of side " << s;
        return found;
    }

    static std::vector<a_unit *> side_units(a_side *side) { return pelko_test::side_units(side); }

    // ---- A plain computation of the potential map, by relaxation ----

    static int64_t ref_interdiction(a_side *side, int x, int y, int m)
    {
        int t = terrain_at(x, y);
        int64_t total = 0;
        if (area.control_sides != nullptr) {
            int c = control_side_at(x, y);
            if (c == NOSIDE_CELL)
                total += tm_supply_neutral_interdiction(t, m);
            else if (c != side->id && !trusted_side(side, side_n(c)))
                total += tm_supply_enemy_interdiction(t, m);
        }
        for (a_unit *u = unit_at(x, y); u != nullptr; u = u->nexthere)
            if (u->side != side && !trusted_side(side, u->side))
                total += int64_t{um_supply_interdiction_at_for_material(u->type, m)}
                         * ut_supply_interdiction_at(u->type, t) / 100;
        for (int d = 0; d < NUMDIRS; ++d) {
            int ax, ay;
            if (!point_in_dir(x, y, d, &ax, &ay))
                continue;
            for (a_unit *u = unit_at(ax, ay); u != nullptr; u = u->nexthere)
                if (u->side != side && !trusted_side(side, u->side))
                    total += int64_t{um_supply_interdiction_adjacent_for_material(u->type, m)}
                             * ut_supply_interdiction_adjacent(u->type, t) / 100;
        }
        return total;
    }

    static int64_t ref_loss(int x, int y, int dir, int nx, int ny, int m)
    {
        int64_t loss = tm_supply_deterioration(terrain_at(nx, ny), m);
        bool road_here = false;
        int64_t road_loss = INT64_MAX;
        for (int t = 0; t < numttypes; ++t) {
            if (!aux_terrain_defined(t) || !(aux_terrain_at(x, y, t) & (1 << dir)))
                continue;
            if (t_subtype(t) == 1)
                loss += tm_supply_deterioration(t, m);
            if (t_subtype(t) == 2) {
                road_here = true;
                road_loss = std::min<int64_t>(road_loss, tm_supply_deterioration(t, m));
            }
        }
        return road_here ? std::min(loss, road_loss) : loss;
    }

    // Potential of every cell (index x + y * width) for the side and m.
    static std::vector<int64_t> ref_potentials(a_side *side, int m)
    {
        std::vector<int64_t> pot(static_cast<size_t>(area.width) * area.height, 0);
        for (a_unit *u : side_units(side)) {
            if (!in_area(u->x, u->y) || um_supply_potential(u->type, m) == 0)
                continue;
            int64_t p = int64_t{um_supply_potential(u->type, m)}
                        * ut_supply_potential_terrain_effect(u->type, terrain_at(u->x, u->y));
            if (u->transport != nullptr)
                p = p * uu_occupant_supply_potential(u->type, u->transport->type) / 10000;
            else
                p /= 100;
            int64_t &here = pot[cell_index(u->x, u->y)];
            here = std::max(here, std::min<int64_t>(p, 32767));
        }
        bool changed = true;
        while (changed) {
            changed = false;
            for (int y = 0; y < area.height; ++y) {
                for (int x = 0; x < area.width; ++x) {
                    if (!in_area(x, y) || pot[cell_index(x, y)] <= 0)
                        continue;
                    for (int d = 0; d < NUMDIRS; ++d) {
                        int nx, ny;
                        if (!point_in_dir(x, y, d, &nx, &ny))
                            continue;
                        int64_t cand = pot[cell_index(x, y)] - ref_interdiction(side, nx, ny, m)
                                       - ref_loss(x, y, d, nx, ny, m);
                        if (cand > pot[cell_index(nx, ny)]) {
                            pot[cell_index(nx, ny)] = cand;
                            changed = true;
                        }
                    }
                }
            }
        }
        return pot;
    }

    // The zones of a potential map: the first cell of each in the column
    // scan, and its units in the order of a depth-first walk done by
    // recursion, occupants before their transport.
    static void ref_zones(a_side *side, std::vector<int64_t> pot,
                          std::vector<std::pair<int, int>> *zones,
                          std::vector<std::vector<a_surveyed>> *units)
    {
        std::function<void(a_unit *, int)> survey = [&](a_unit *u, int p) {
            for (a_unit *o = u->occupant; o != nullptr; o = o->nexthere)
                survey(o, p);
            units->back().push_back({u->type, u->x, u->y, p});
        };
        std::function<void(int, int)> walk = [&](int x, int y) {
            int p = static_cast<int>(pot[cell_index(x, y)]);
            pot[cell_index(x, y)] = 0;
            for (a_unit *u = unit_at(x, y); u != nullptr; u = u->nexthere)
                if (u->side == side)
                    survey(u, p);
            for (int d = 0; d < NUMDIRS; ++d) {
                int nx, ny;
                if (point_in_dir(x, y, d, &nx, &ny) && pot[cell_index(nx, ny)] != 0)
                    walk(nx, ny);
            }
        };
        for (int x = 0; x < area.width; ++x) {
            for (int y = 0; y < area.height; ++y) {
                if (!in_area(x, y) || pot[cell_index(x, y)] == 0)
                    continue;
                zones->push_back({x, y});
                units->emplace_back();
                walk(x, y);
            }
        }
    }

    std::vector<a_side *> sides;
    int depot = -1, soldier = -1, truck = -1, raider = -1, hungry = -1, stoic = -1;
    int fuel = -1, ammo = -1, food = -1, water = -1;
    int plain = -1, swamp = -1, river = -1, road = -1;
};

// ---------------------------------------------------------------- edge cases

// Without any supplying unit type there are no classes: a pass changes no
// stock and no figure and draws nothing.
TEST_F(SupplyTest, GameWithoutClassesChangesNothing)
{
    for (int m = 0; m < 3; ++m)
        set_table("supply-potential", depot, m, 0);
    start();
    a_unit *d = place(depot, sides[1], 5, 5, {50, 50, 50});
    a_unit *s = place(soldier, sides[1], 6, 5, {0, 0, 0});
    d->supply_flow = s->supply_flow = 77;
    s->supply_connectedness = 99;
    int32_t before = randstate;
    std::string out = debug_output([] { run_supply(); });
    EXPECT_EQ(supply_system_in_use(), 0);
    EXPECT_EQ(randstate, before);
    EXPECT_EQ(s->supply[fuel], 0);
    EXPECT_EQ(d->supply[fuel], 50);
    EXPECT_EQ(d->supply_flow, 77);
    EXPECT_EQ(s->supply_flow, 77);
    EXPECT_EQ(s->supply_connectedness, 99);
    EXPECT_NE(out.find("Supply system not needed with this material."), std::string::npos);
    EXPECT_EQ(out.find("Running supply for side"), std::string::npos);
}

// A game without material types at all has no classes either.
TEST_F(SupplyTest, NoMaterialTypesNoClasses)
{
    reset_engine();
    init_lisp();
    init_types();
    init_globals();
    init_world();
    pelko_test::new_utype("lone");
    pelko_test::new_ttype("flat");
    pelko_test::close_types();
    ASSERT_EQ(set_area_shape(8, 6, 1), 1);
    allocate_area_terrain();
    init_sides();
    create_side();
    init_units();
    std::string out = debug_output([] { run_supply(); });
    EXPECT_EQ(supply_system_in_use(), 0);
    EXPECT_NE(out.find("Initializing the supply system."), std::string::npos);
    EXPECT_EQ(out.find("Analyzing material"), std::string::npos);
}

// The debug output of a small pass, line by line: one depot of potential 3
// (one ring of 1 around it) and one soldier next to it.  Pops of equal
// potential may come in any order, and so may the lines of the shuffled
// entries; the rest is fixed.
TEST_F(SupplyTest, DebugOutputOfASmallPass)
{
    fuel_only();
    set_table("supply-potential", depot, fuel, 3);
    start(1);
    place(depot, sides[1], 5, 5, {50});
    place(soldier, sides[1], 6, 5, {0});
    std::vector<std::string> lines = lines_of(debug_output([] { run_supply(); }));
    auto header = [](int side) {
        return std::vector<std::string>{
            "Running supply for side " + std::to_string(side) + ".",
            "Processing material class related to material 0.",
            "Initializing scratch layers.",
            "Looking for applicable units.",
        };
    };
    std::vector<std::string> expected = {
        "Initializing the supply system.",
        "Analyzing material 0.",
        "New equivalence class established.",
        "Analyzing material 1.",
        "Supply system not needed with this material.",
        "Analyzing material 2.",
        "Supply system not needed with this material.",
        "Analyzing material 3.",
        "Supply system not needed with this material.",
        "MEMORY",
    };
    for (const std::string &l : header(0))
        expected.push_back(l);
    for (const char *l : {"Now expanding supply zones.", "", "Complete. Establishing supply zones:",
                          "Finished processing this supply class."})
        expected.push_back(l);
    for (const std::string &l : header(1))
        expected.push_back(l);
    for (const char *l : {
             "Potential 3, modified to 3, found in a unit of type 0 at (5, 5).",
             "Now expanding supply zones.",
             "",
             "Potential 3 at (5, 5).",
             "POP", "POP", "POP", "POP", "POP", "POP",
             "Complete. Establishing supply zones:",
             "Supply zone found at (4, 5). Processing:",
             "Processing supply for a unit of type 1 at (6, 5) with potential 1;",
             "Material 0 status: supply=0, demand=20, weighted demand=20.",
             "Processing supply for a unit of type 0 at (5, 5) with potential 3;",
             "Material 0 status: supply=40, demand=0, weighted demand=0.",
             "Net balance for material 0: supply=40, demand=20, weighted demand=20.",
             "There's a total of 2 units in this supply zone.",
             "ENTRY", "ENTRY",
             "Finished processing this supply class.",
         })
        expected.push_back(l);
    ASSERT_EQ(lines.size(), expected.size());
    std::vector<std::string> pops, entries;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (expected[i] == "MEMORY") {
            int bytes = -1;
            char tail[16] = "";
            EXPECT_EQ(sscanf(lines[i].c_str(),
                             "Initialization complete. Memory allocated = %d bytes%15s", &bytes,
                             tail),
                      1)
                << lines[i];
            EXPECT_GT(bytes, 0);
        } else if (expected[i] == "POP") {
            pops.push_back(lines[i]);
        } else if (expected[i] == "ENTRY") {
            entries.push_back(lines[i]);
        } else {
            EXPECT_EQ(lines[i], expected[i]) << "line " << i;
        }
    }
    std::sort(pops.begin(), pops.end());
    EXPECT_EQ(pops, (std::vector<std::string>{
                        "Potential 1 at (4, 5).", "Potential 1 at (4, 6).",
                        "Potential 1 at (5, 4).", "Potential 1 at (5, 6).",
                        "Potential 1 at (6, 4).", "Potential 1 at (6, 5).",
                    }));
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"Gave 20 of material 0 to (6, 5).",
                                                 "Took 20 of material 0 from (5, 5)."}));
}

// ------------------------------------------------------------------- classes

// Classes form from the six tables: equal tables join one class, one
// differing entry gives a class of its own, and a material that nobody
// supplies gets no record.  Classes run last established first, and the
// materials of a class last added first.
TEST_F(SupplyTest, ClassesFromTheSixTables)
{
    struct a_case {
        const char *name;
        std::function<void(SupplyTest &)> change;
        std::vector<std::vector<int>> classes;  // materials, in the order processed
    };
    // Materials: fuel 0, ammo 1, food 2, water 3.
    const std::vector<a_case> cases = {
        {"fixture", [](SupplyTest &) {}, {{2}, {1, 0}}},
        {"food like the others",
         [](SupplyTest &t) { t.set_table("supply-deterioration", t.swamp, t.food, 30); },
         {{2, 1, 0}}},
        {"water supplied alike",
         [](SupplyTest &t) {
             t.set_table("supply-potential", t.depot, t.water, 60);
             for (int tt : {t.plain, t.river})
                 t.set_table("supply-deterioration", tt, t.water, tt == t.plain ? 2 : 7);
             t.set_table("supply-deterioration", t.swamp, t.water, 30);
             t.set_table("supply-enemy-interdiction", t.plain, t.water, 20);
             t.set_table("supply-neutral-interdiction", t.plain, t.water, 10);
         },
         {{2}, {3, 1, 0}}},
        {"ammo potential differs",
         [](SupplyTest &t) { t.set_table("supply-potential", t.depot, t.ammo, 61); },
         {{2}, {1}, {0}}},
        {"ammo interdiction-at differs",
         [](SupplyTest &t) {
             t.set_table("supply-interdiction-at-for-material", t.raider, t.ammo, 99);
         },
         {{2}, {1}, {0}}},
        {"ammo interdiction-adjacent differs",
         [](SupplyTest &t) {
             t.set_table("supply-interdiction-adjacent-for-material", t.stoic, t.ammo, 0);
         },
         {{2}, {1}, {0}}},
        {"fuel enemy interdiction differs",
         [](SupplyTest &t) { t.set_table("supply-enemy-interdiction", t.swamp, t.fuel, 1); },
         {{2}, {1}, {0}}},
        {"fuel neutral interdiction differs",
         [](SupplyTest &t) { t.set_table("supply-neutral-interdiction", t.swamp, t.fuel, 1); },
         {{2}, {1}, {0}}},
        {"only food supplied",
         [](SupplyTest &t) {
             t.set_table("supply-potential", t.depot, t.fuel, 0);
             t.set_table("supply-potential", t.depot, t.ammo, 0);
         },
         {{2}}},
    };
    for (const a_case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a fresh engine, without the last case's supply tables
        c.change(*this);
        start();
        place(depot, sides[1], 5, 5, {50, 50, 50, 50});
        place(soldier, sides[1], 6, 5, {0, 0, 0, 0});
        std::string out = debug_output([] { run_supply(); });
        std::vector<a_class_pass> passes = class_passes(out);
        std::vector<std::vector<int>> got;
        for (const a_class_pass &p : passes) {
            if (p.side != 1)
                continue;
            EXPECT_EQ(p.zones.size(), 1u);
            got.push_back(p.materials_balanced);
            ASSERT_FALSE(p.materials_balanced.empty());
            EXPECT_EQ(p.m0, p.materials_balanced.front());
        }
        EXPECT_EQ(got, c.classes);
        // Materials left out of every class are the unsupplied ones.
        std::vector<int> not_needed;
        for (int m = 0; m < nummtypes; ++m) {
            bool in = false;
            for (const auto &cl : c.classes)
                in = in || std::count(cl.begin(), cl.end(), m) > 0;
            if (!in && um_supply_potential(depot, m) == 0)
                not_needed.push_back(m);
        }
        size_t count = 0;
        for (size_t at = out.find("Supply system not needed"); at != std::string::npos;
             at = out.find("Supply system not needed", at + 1))
            ++count;
        EXPECT_EQ(count, not_needed.size());
        EXPECT_EQ(supply_system_in_use(), 1);
    }
}

// The tables are built once; reset_supply forgets them, so that a second
// game loaded in the same process gets its own classes.
TEST_F(SupplyTest, TablesKeptUntilReset)
{
    start();
    EXPECT_EQ(supply_system_in_use(), 1);
    for (int m = 0; m < 3; ++m)
        set_table("supply-potential", depot, m, 0);
    EXPECT_EQ(supply_system_in_use(), 1);
    std::string again = debug_output([] { supply_system_in_use(); });
    EXPECT_EQ(again.find("Initializing the supply system."), std::string::npos);
    reset_supply();
    EXPECT_EQ(supply_system_in_use(), 0);
}

// --------------------------------------------------------------- potential

// Seeds take the terrain effect and, inside a transport, the occupant
// effect (both percent, divided once); a larger product beyond 16 bits is
// stored as the largest potential instead of wrapping.
TEST_F(SupplyTest, SeedsWithTerrainAndOccupantEffects)
{
    struct a_case {
        const char *name;
        int potential, terrain_effect, occupant_effect;
        bool in_truck, on_swamp;
        int expected;  // at the depot's own cell
    };
    const std::vector<a_case> cases = {
        {"plain", 60, 100, 100, false, false, 60},
        {"swamp effect", 60, 50, 100, false, true, 30},
        {"in truck", 60, 100, 80, true, false, 48},
        {"both", 61, 50, 80, true, true, 61 * 50 * 80 / 10000},
        {"rounded down once", 33, 33, 33, true, true, 33 * 33 * 33 / 10000},
        {"beyond 16 bits", 32767, 32767, 32767, true, true, 32767},
        {"beyond 32 bits", 32767, 32767, 32767, true, false, 32767},
    };
    for (const a_case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a fresh engine, without the last case's supply tables
        fuel_only();
        set_table("supply-potential", depot, fuel, c.potential);
        set_table("supply-potential-terrain-effect", depot, c.on_swamp ? swamp : plain,
                  c.terrain_effect);
        set_table("occupant-supply-potential", depot, truck, c.occupant_effect);
        start();
        if (c.on_swamp)
            set_terrain_at(5, 5, swamp);
        a_unit *d;
        if (c.in_truck) {
            a_unit *t = place(truck, sides[1], 5, 5);
            d = load(depot, sides[1], t, {50});
        } else {
            d = place(depot, sides[1], 5, 5, {50});
        }
        place(soldier, sides[1], 5, 5, {0});
        std::vector<a_class_pass> passes = class_passes(debug_output([] { run_supply(); }));
        auto pots = surveyed_potentials(pass_of(passes, 1));
        EXPECT_EQ((pots[{5, 5}]), c.expected);
        EXPECT_EQ(ref_potentials(sides[1], fuel)[cell_index(5, 5)], c.expected);
        EXPECT_GE(d->supply[fuel], 0);
    }
}

// Only units of the side that stand in the area seed: a depot of the side
// that is in no cell, and depots of other sides, give it no zone.
TEST_F(SupplyTest, OnlyPlacedUnitsOfTheSideSeed)
{
    fuel_only();
    start(2);
    a_unit *loose = create_unit(depot, 0);
    set_unit_side(loose, sides[1]);
    loose->supply[fuel] = 50;
    place(depot, sides[2], 5, 5, {50});
    a_unit *s = place(soldier, sides[1], 5, 5, {0});
    std::vector<a_class_pass> passes = class_passes(debug_output([] { run_supply(); }));
    EXPECT_TRUE(pass_of(passes, 1).zones.empty());
    EXPECT_EQ(pass_of(passes, 2).zones.size(), 1u);
    EXPECT_EQ(s->supply[fuel], 0);
    EXPECT_EQ(loose->supply[fuel], 50);
}

// One step from a depot: the potential next to it is what the depot emits
// less the cell's interdiction and the loss of the step.  All other
// cells are swamp, so no detour is cheaper.
TEST_F(SupplyTest, InterdictionAndLossOfOneStep)
{
    // Depot at A = (5, 5) emits 60; B = (6, 5) is east of it; C = (6, 6)
    // is next to B but not to A.
    struct a_case {
        const char *name;
        std::function<void(SupplyTest &)> setup;
        int expected;  // at B
    };
    const int A = 5, B = 6, Y = 5;
    const std::vector<a_case> cases = {
        {"plain step", [](SupplyTest &) {}, 58},
        {"own control", [](SupplyTest &) { control_all(1); }, 58},
        {"nobody controls B",
         [](SupplyTest &) {
             control_all(1);
             set_control_side_at(6, 5, NOSIDE_CELL);
         },
         48},
        {"enemy controls B",
         [](SupplyTest &) {
             control_all(1);
             set_control_side_at(6, 5, 2);
         },
         38},
        {"trusted side controls B",
         [](SupplyTest &t) {
             control_all(1);
             set_control_side_at(6, 5, 3);
             set_trust(t.sides[1], t.sides[3], 1);
         },
         58},
        {"side trusting us controls B (trust is one way)",
         [](SupplyTest &t) {
             control_all(1);
             set_control_side_at(6, 5, 3);
             set_trust(t.sides[3], t.sides[1], 1);
         },
         38},
        {"enemy raider at B", [](SupplyTest &t) { t.place(t.raider, t.sides[2], 6, 5); }, 28},
        {"two enemy raiders at B",
         [](SupplyTest &t) {
             t.place(t.raider, t.sides[2], 6, 5);
             t.place(t.raider, t.sides[3], 6, 5);
         },
         0},
        {"raider at B, half for fuel",
         [](SupplyTest &t) {
             t.set_table("supply-interdiction-at-for-material", t.raider, t.fuel, 50);
             t.place(t.raider, t.sides[2], 6, 5);
         },
         43},
        {"independent raider at B",
         [](SupplyTest &t) { t.place(t.raider, t.sides[0], 6, 5); }, 28},
        {"enemy raider next to B", [](SupplyTest &t) { t.place(t.raider, t.sides[2], 6, 6); },
         46},
        {"enemy raider inside our truck at B",
         [](SupplyTest &t) {
             a_unit *tr = t.place(t.truck, t.sides[1], 6, 5);
             t.load(t.raider, t.sides[2], tr);
         },
         58},
        {"trusted raider at B",
         [](SupplyTest &t) {
             set_trust(t.sides[1], t.sides[3], 1);
             t.place(t.raider, t.sides[3], 6, 5);
         },
         58},
        {"trusted raider next to B",
         [](SupplyTest &t) {
             set_trust(t.sides[1], t.sides[3], 1);
             t.place(t.raider, t.sides[3], 6, 6);
         },
         58},
        {"own raider at B", [](SupplyTest &t) { t.place(t.raider, t.sides[1], 6, 5); }, 58},
        {"border on the edge", [](SupplyTest &t) { set_border_at(5, 5, 1, t.river, 1); }, 51},
        {"road replaces the loss", [](SupplyTest &t) { set_connection_at(5, 5, 1, t.road, 1); },
         60},
        {"road replaces border and terrain",
         [](SupplyTest &t) {
             set_border_at(5, 5, 1, t.river, 1);
             set_connection_at(5, 5, 1, t.road, 1);
         },
         60},
        {"costly road never adds",
         [](SupplyTest &t) {
             t.set_table("supply-deterioration", t.road, t.fuel, 9);
             set_connection_at(5, 5, 1, t.road, 1);
         },
         58},
        {"road cheaper than border",
         [](SupplyTest &t) {
             t.set_table("supply-deterioration", t.road, t.fuel, 4);
             set_border_at(5, 5, 1, t.river, 1);
             set_connection_at(5, 5, 1, t.road, 1);
         },
         56},
        {"road elsewhere does not help",
         [](SupplyTest &t) { set_connection_at(5, 5, 0, t.road, 1); }, 58},
        {"interdiction and road",
         [](SupplyTest &t) {
             control_all(1);
             set_control_side_at(6, 5, NOSIDE_CELL);
             set_connection_at(5, 5, 1, t.road, 1);
         },
         50},
    };
    for (const a_case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a fresh engine, without the last case's supply tables
        fuel_only();
        start(3);
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                set_terrain_at(x, y, swamp);
        set_terrain_at(A, Y, plain);
        set_terrain_at(B, Y, plain);
        place(depot, sides[1], A, Y, {50});
        c.setup(*this);
        a_unit *probe = place(soldier, sides[1], B, Y, {0});
        std::vector<a_class_pass> passes = class_passes(debug_output([] { run_supply(); }));
        int got = 0;
        for (const a_class_pass &p : passes)
            if (p.side == 1)
                got = surveyed_potentials(p)[std::make_pair(B, Y)];
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(ref_potentials(sides[1], fuel)[cell_index(B, Y)], c.expected);
        // Without potential the probe is in no zone and gets nothing.
        if (c.expected == 0)
            EXPECT_EQ(probe->supply[fuel], 0);
        else
            EXPECT_GT(probe->supply[fuel], 0);
    }
}

// Interdiction summed beyond 16 bits blocks as fully as its whole value
// would; it never wraps into a small or negative loss.
TEST_F(SupplyTest, InterdictionBeyond16Bits)
{
    fuel_only();
    set_table("supply-potential", depot, fuel, 32767);
    set_table("supply-interdiction-at-for-material", raider, fuel, 32767);
    set_table("supply-interdiction-at", raider, plain, 200);  // 65534 each
    set_table("supply-interdiction-adjacent-for-material", raider, fuel, 0);
    start(2);
    place(depot, sides[1], 5, 5, {50});
    // 65534 alone wraps to -2 in 16 bits; 65534 + 65534 + 2 wraps to 2.
    place(raider, sides[2], 6, 5);
    place(raider, sides[2], 6, 5);
    a_unit *probe = place(soldier, sides[1], 6, 5, {0});
    // A second probe one cell further sees potential only by a detour.
    a_unit *beyond = place(soldier, sides[1], 7, 5, {0});
    std::vector<a_class_pass> passes = class_passes(debug_output([] { run_supply(); }));
    auto pots = surveyed_potentials(pass_of(passes, 1));
    EXPECT_EQ(pots.count({6, 5}), 0u);
    EXPECT_EQ(probe->supply[fuel], 0);
    std::vector<int64_t> ref = ref_potentials(sides[1], fuel);
    EXPECT_EQ(ref[cell_index(6, 5)], 0);
    EXPECT_EQ((pots[{7, 5}]), ref[cell_index(7, 5)]);
    EXPECT_GT(beyond->supply[fuel], 0);
}

// A cell first reached cheaply is reached again better by a road from a
// weaker source: it is queued twice, the older entry is stale and skipped,
// and the map is the same as the plain computation's.
TEST_F(SupplyTest, StaleQueueEntriesSkipped)
{
    fuel_only();
    start(1);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            set_terrain_at(x, y, swamp);
    // Strong depot at (3, 5): its swamp step to (4, 5) leaves 30.  A
    // weaker depot two cells away reaches (4, 5) by road, with 50.
    set_table("supply-potential-terrain-effect", depot, swamp, 100);
    place(depot, sides[1], 3, 5, {50});
    // The weak depot sits in a truck: 60 * 80 / 100 = 48.
    a_unit *t = place(truck, sides[1], 6, 5);
    load(depot, sides[1], t, {50});
    set_connection_at(6, 5, 4, road, 1);
    set_connection_at(5, 5, 4, road, 1);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            if (inside_area(x, y))
                place(soldier, sides[1], x, y, {0});
    std::string out = debug_output([] { run_supply(); });
    std::vector<a_class_pass> passes = class_passes(out);
    auto pots = surveyed_potentials(pass_of(passes, 1));
    EXPECT_EQ((pots[{4, 5}]), 48);
    int pops = 0;
    for (const std::string &line : lines_of(out)) {
        int p, x, y;
        if (sscanf(line.c_str(), "Potential %d at (%d, %d).", &p, &x, &y) == 3 && x == 4 && y == 5)
            ++pops;
    }
    EXPECT_EQ(pops, 2);
    std::vector<int64_t> ref = ref_potentials(sides[1], fuel);
    for (const auto &[cell, p] : pots)
        EXPECT_EQ(p, ref[cell_index(cell.first, cell.second)]) << cell.first << "," << cell.second;
}

// A random game on a small area: terrain, borders, roads, control by
// every kind of side, foreign and trusted units, depots with random
// potentials in and out of transports, and a probe on every cell.  The
// map, the zones in the column scan and the depth-first order of the
// units must equal a plain computation, for both classes and every side.
TEST_F(SupplyTest, MatchesPlainComputationOnRandomGames)
{
    struct a_case {
        unsigned seed;
        int w, h;
        bool wrap;
    };
    const std::vector<a_case> cases = {
        {1, 14, 10, false}, {2, 14, 10, true}, {3, 12, 12, false}, {4, 16, 8, true},
        {5, 10, 10, false}, {6, 20, 12, true}, {7, 14, 10, false}, {8, 18, 9, false},
    };
    for (const a_case &c : cases) {
        SCOPED_TRACE(c.seed);
        SetUp();  // a fresh engine, without the last case's supply tables
        std::mt19937 rng(c.seed);
        auto roll = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        set_table("supply-potential", depot, fuel, 20 + roll(60));
        set_table("supply-potential", depot, ammo, um_supply_potential(depot, fuel));
        set_table("supply-potential", depot, food, 20 + roll(60));
        set_table("supply-deterioration", plain, food, roll(4));
        set_table("supply-deterioration", swamp, fuel, 3 + roll(10));
        set_table("supply-deterioration", swamp, ammo, tm_supply_deterioration(swamp, fuel));
        set_table("supply-interdiction-at", raider, plain, 5 + roll(40));
        set_table("supply-interdiction-adjacent", raider, swamp, roll(20));
        start(4, c.w, c.h, c.wrap);
        set_trust(sides[1], sides[3], 1);
        set_trust(sides[2], sides[4], 1);
        allocate_area_control_sides();
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                if (!in_area(x, y))
                    continue;
                set_terrain_at(x, y, roll(4) == 0 ? swamp : plain);
                int r = roll(10);
                set_control_side_at(x, y, r < 5 ? 1 + r % 4 : r < 7 ? NOSIDE_CELL : 1 + roll(2));
                for (int d = 0; d < 3; ++d) {
                    int nx, ny;
                    if (!point_in_dir(x, y, d, &nx, &ny))
                        continue;
                    if (roll(8) == 0)
                        set_border_at(x, y, d, river, 1);
                    if (roll(6) == 0)
                        set_connection_at(x, y, d, road, 1);
                }
            }
        }
        auto interior = [&](int *x, int *y) {
            do {
                *x = roll(c.w);
                *y = 1 + roll(c.h - 2);
            } while (!inside_area(*x, *y));
        };
        for (int i = 0; i < 10; ++i) {
            int x, y;
            interior(&x, &y);
            a_side *side = sides[1 + roll(4)];
            if (roll(3) == 0) {
                a_unit *t = place(truck, side, x, y, {roll(20), roll(20), roll(20)});
                load(depot, side, t, {roll(60), roll(60), roll(60)});
                a_unit *inner = load(truck, side, t);
                load(soldier, sides[1 + roll(4)], inner, {roll(30), roll(30), roll(30)});
                load(raider, sides[1 + roll(4)], t);
            } else {
                place(depot, side, x, y, {roll(60), roll(60), roll(60)});
            }
        }
        for (int i = 0; i < 12; ++i) {
            int x, y;
            interior(&x, &y);
            place(raider, sides[roll(5)], x, y);
        }
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                if (inside_area(x, y))
                    place(soldier, sides[1 + (x + y) % 4], x, y, {roll(25), roll(25), roll(25)});
        // Every side's maps are taken before the pass changes any stock;
        // stocks do not bear on potentials.
        std::map<std::pair<int, int>, std::vector<int64_t>> refs;
        for (int s = 1; s <= 4; ++s)
            for (int m : {ammo, food})
                refs[{s, m}] = ref_potentials(sides[s], m);
        std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> ref_zone_starts;
        std::map<std::pair<int, int>, std::vector<std::vector<a_surveyed>>> ref_units;
        for (auto &[key, pot] : refs)
            ref_zones(sides[key.first], pot, &ref_zone_starts[key], &ref_units[key]);
        std::string out = debug_output([] { run_supply(); });
        std::vector<a_class_pass> passes = class_passes(out);
        int checked = 0;
        size_t zones = 0, surveyed = 0;
        for (const a_class_pass &p : passes) {
            if (p.side < 1)
                continue;
            std::pair<int, int> key{p.side, p.m0};
            ASSERT_EQ(refs.count(key), 1u) << p.side << " " << p.m0;
            EXPECT_EQ(p.zones, ref_zone_starts[key]);
            EXPECT_EQ(p.surveyed, ref_units[key]);
            // Cells with a probe of the side and no potential are in no zone.
            auto pots = surveyed_potentials(p);
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    if (inside_area(x, y) && (x + y) % 4 == p.side - 1) {
                        EXPECT_EQ((pots.count({x, y}) ? pots[{x, y}] : 0),
                                  refs[key][cell_index(x, y)]);
                    }
            ++checked;
            zones += p.zones.size();
            for (const auto &z : p.surveyed)
                surveyed += z.size();
        }
        EXPECT_EQ(checked, 8);
        // The games are not empty: zones of every side, many units met.
        EXPECT_GE(zones, 8u);
        EXPECT_GE(surveyed, static_cast<size_t>(area.numcells / 8));
    }
}

// Passes that work on the cells their spread reached play as passes that
// clear and scan the whole area (the plain form, kept as the reference):
// on random games of a few passes, with units moved and stocks changed
// between them, the debug output, every stock and figure, randstate and
// random_draws are the same.  Sparse depots on a large area take the
// reached cells; strong ones reach most of it and take the scan.
TEST_F(SupplyTest, ReachedCellsPlayAsTheWholeAreaScan)
{
    struct a_case {
        unsigned seed;
        int w, h;
        bool wrap;
        int strength;  // potential of a depot
    };
    const std::vector<a_case> cases = {
        {11, 48, 24, false, 12}, {12, 50, 20, true, 16}, {13, 40, 24, true, 9},
        {14, 30, 20, false, 200},
    };
    struct a_result {
        std::string debug;
        std::vector<std::vector<int>> units;  // x, y, stocks, flow, connectedness
        int32_t state;
        uint64_t draws;
        int64_t cells;
    };
    auto play = [&](const a_case &c, bool whole_area) {
        SetUp();  // a fresh engine, without the last game's supply tables
        set_supply_whole_area_passes(whole_area);
        std::mt19937 rng(c.seed);
        auto roll = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        set_table("supply-potential", depot, fuel, c.strength);
        set_table("supply-potential", depot, food, c.strength / 2 + roll(4));
        set_table("supply-deterioration", plain, food, 1);
        set_table("supply-deterioration", swamp, fuel, 3 + roll(4));
        set_table("supply-interdiction-at", raider, plain, 2 + roll(4));
        set_table("supply-interdiction-adjacent", raider, swamp, roll(3));
        set_table("supply-enemy-interdiction", plain, fuel, 1 + roll(2));
        set_table("supply-enemy-interdiction", plain, food, 1);
        set_table("supply-neutral-interdiction", plain, fuel, roll(2));
        start(3, c.w, c.h, c.wrap);
        set_trust(sides[1], sides[3], 1);
        allocate_area_control_sides();
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                if (!in_area(x, y))
                    continue;
                if (roll(5) == 0)
                    set_terrain_at(x, y, swamp);
                const int r = roll(5);
                set_control_side_at(x, y, r < 3 ? 1 + r : r == 3 ? NOSIDE_CELL : 0);
            }
        }
        auto interior = [&](int *x, int *y) {
            do {
                *x = roll(c.w);
                *y = 1 + roll(c.h - 2);
            } while (!inside_area(*x, *y));
        };
        std::vector<a_unit *> units;
        for (int i = 0; i < 60; ++i) {
            int x, y;
            interior(&x, &y);
            const int r = roll(8);
            const int type = r < 2 ? depot : r < 3 ? raider : r < 4 ? truck : soldier;
            a_unit *u = place(type, sides[roll(4)], x, y, {roll(40), roll(40), roll(40)});
            units.push_back(u);
            if (type == truck)
                units.push_back(load(depot, u->side, u, {roll(40), roll(40), roll(40)}));
        }
        init_xrandom(static_cast<int>(c.seed));
        a_result out;
        for (int pass = 0; pass < 3; ++pass) {
            out.debug += debug_output([] { run_supply(); });
            for (int i = 0; i < 12; ++i) {
                a_unit *u = units[static_cast<size_t>(roll(static_cast<int>(units.size())))];
                if (u->transport != nullptr)
                    continue;
                int x, y;
                interior(&x, &y);
                leave_cell(u);
                EXPECT_EQ(enter_cell(u, x, y), 1);
                u->supply[fuel] = static_cast<int16_t>(roll(40));
            }
        }
        for (a_unit *u : units)
            out.units.push_back({u->x, u->y, u->supply[fuel], u->supply[ammo], u->supply[food],
                                 u->supply_flow, u->supply_connectedness});
        out.state = randstate;
        out.draws = random_draws;
        out.cells = supply_counts().cells;
        return out;
    };
    for (const a_case &c : cases) {
        SCOPED_TRACE(c.seed);
        const a_result plain_form = play(c, true);
        const a_result reached = play(c, false);
        // The first line that differs (a diff of the whole texts is slow).
        const std::vector<std::string> got = lines_of(reached.debug),
                                       want = lines_of(plain_form.debug);
        const auto differ = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
        EXPECT_TRUE(differ.first == got.end() && differ.second == want.end())
            << "line " << (differ.first - got.begin()) << ": "
            << (differ.first != got.end() ? *differ.first : "(end)") << " against "
            << (differ.second != want.end() ? *differ.second : "(end)");
        EXPECT_EQ(reached.units, plain_form.units);
        EXPECT_EQ(reached.state, plain_form.state);
        EXPECT_EQ(reached.draws, plain_form.draws);
        EXPECT_EQ(reached.cells, plain_form.cells);
        // Not empty games: zones were taken and stocks moved.
        EXPECT_GT(plain_form.cells, 100);
        EXPECT_NE(plain_form.debug.find("Gave "), std::string::npos);
    }
}

// ----------------------------------------------------------------- zones

// Separate zones are found in the column scan, x first, then y.
TEST_F(SupplyTest, ZonesFoundInColumnScan)
{
    fuel_only();
    set_table("supply-potential", depot, fuel, 3);
    start(1, 16, 10);
    // Potential 3 with loss 2 reaches one ring; depots far apart.
    std::vector<std::pair<int, int>> at = {{12, 2}, {4, 7}, {8, 4}, {4, 3}};
    for (auto [x, y] : at)
        place(depot, sides[1], x, y, {50});
    std::vector<a_class_pass> passes = class_passes(debug_output([] { run_supply(); }));
    ASSERT_EQ(passes.size(), 2u);
    std::vector<std::pair<int, int>> expected;
    std::vector<int64_t> ref = ref_potentials(sides[1], fuel);
    std::vector<std::vector<a_surveyed>> units;
    ref_zones(sides[1], ref, &expected, &units);
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_EQ(passes[1].zones, expected);
    // The counts of the pass: every cell with potential, every zone, and
    // one entry per depot (the only units taking part) and material.
    EXPECT_EQ(supply_counts().zones, 4);
    EXPECT_EQ(supply_counts().cells, std::count_if(ref.begin(), ref.end(),
                                                   [](int64_t p) { return p > 0; }));
    EXPECT_EQ(supply_counts().entries, 4);
    reset_supply();
    EXPECT_EQ(supply_counts().cells, 0);
    // Each zone starts at its westernmost column, southernmost row there.
    for (auto [x, y] : passes[1].zones) {
        int nx, ny;
        EXPECT_TRUE(point_in_dir(x, y, 4, &nx, &ny) == 0 || ref[cell_index(nx, ny)] == 0);
        EXPECT_TRUE(ref[cell_index(x, y - 1)] == 0);
    }
}

// Units are met depth first: a cell's own stack (occupants before their
// transport, whatever the occupants' side), then the neighbours in
// direction order, each finished before the next.
TEST_F(SupplyTest, DepthFirstUnitOrder)
{
    fuel_only();
    start(2);
    a_unit *d = place(depot, sides[1], 6, 5, {50});
    a_unit *t1 = place(truck, sides[1], 6, 5, {0});
    a_unit *t2 = load(truck, sides[1], t1, {0});
    a_unit *s1 = load(soldier, sides[2], t2, {0});
    a_unit *s2 = load(stoic, sides[1], t1, {0});
    a_unit *h = place(hungry, sides[1], 7, 5, {0});
    a_unit *e = place(soldier, sides[2], 7, 5, {0});  // not ours, standing
    a_unit *r = place(raider, sides[1], 5, 6);
    std::vector<a_class_pass> passes = class_passes(debug_output([] { run_supply(); }));
    ASSERT_EQ(passes.size(), 3u);
    std::vector<std::pair<int, int>> zones;
    std::vector<std::vector<a_surveyed>> units;
    ref_zones(sides[1], ref_potentials(sides[1], fuel), &zones, &units);
    EXPECT_EQ(passes[1].zones, zones);
    EXPECT_EQ(passes[1].surveyed, units);
    // Within the depot's cell: t2's occupant, t2, t1's other occupant, t1.
    std::vector<int> cell_types;
    for (const auto &zone : passes[1].surveyed)
        for (const a_surveyed &s : zone)
            if (s.x == 6 && s.y == 5)
                cell_types.push_back(s.type);
    std::vector<int> expected_cell;
    for (a_unit *u = unit_at(6, 5); u != nullptr; u = u->nexthere) {
        if (u == t1) {
            for (a_unit *o = t1->occupant; o != nullptr; o = o->nexthere) {
                if (o == t2)
                    expected_cell.insert(expected_cell.end(), {soldier, truck});
                else if (o == s2)
                    expected_cell.push_back(stoic);
            }
            expected_cell.push_back(truck);
        } else if (u == d) {
            expected_cell.push_back(depot);
        }
    }
    EXPECT_EQ(expected_cell.size(), 5u);
    EXPECT_EQ(cell_types, expected_cell);
    bool enemy_surveyed = false;
    for (const auto &zone : passes[1].surveyed)
        for (const a_surveyed &s : zone)
            enemy_surveyed = enemy_surveyed || (s.x == 7 && s.y == 5 && s.type == soldier);
    EXPECT_FALSE(enemy_surveyed);
    EXPECT_GT(s1->supply[fuel], 0);  // a foreign occupant shares the zone
    EXPECT_EQ(e->supply[fuel], 0);
    (void)h;
    (void)r;
}

// The shuffle draws xrandom(k) for k = n down to 1 for every material of
// every zone, also when nothing is balanced; the generator's state after a
// pass is that of exactly those draws.
TEST_F(SupplyTest, ShuffleDrawCount)
{
    struct a_case {
        const char *name;
        std::function<void(SupplyTest &)> setup;
    };
    const std::vector<a_case> cases = {
        {"one zone, both classes",
         [](SupplyTest &t) {
             t.place(t.depot, t.sides[1], 5, 5, {50, 50, 50});
             t.place(t.soldier, t.sides[1], 6, 5, {0, 0, 0});
             t.place(t.hungry, t.sides[1], 4, 5, {0, 0, 0});
         }},
        {"nothing to balance: everyone full",
         [](SupplyTest &t) {
             t.place(t.depot, t.sides[1], 5, 5, {50, 50, 50});
             t.place(t.soldier, t.sides[1], 6, 5, {30, 30, 30});
         }},
        {"nothing to give",
         [](SupplyTest &t) {
             t.place(t.depot, t.sides[1], 5, 5, {5, 5, 5});
             t.place(t.soldier, t.sides[1], 6, 5, {0, 0, 0});
             t.place(t.soldier, t.sides[1], 6, 5, {0, 0, 0});
         }},
        {"depot alone keeps nothing back: one entry",
         [](SupplyTest &t) { t.place(t.depot, t.sides[1], 5, 5, {50, 50, 50}); }},
        {"nobody takes part: no entries",
         [](SupplyTest &t) { t.place(t.depot, t.sides[1], 5, 5, {0, 0, 0}); }},
        {"two sides, two zones each",
         [](SupplyTest &t) {
             t.set_table("supply-potential", t.depot, t.fuel, 3);
             t.set_table("supply-potential", t.depot, t.ammo, 3);
             t.set_table("supply-potential", t.depot, t.food, 3);
             for (int s : {1, 2}) {
                 t.place(t.depot, t.sides[s], 2 + s, 3, {50, 50, 50});
                 t.place(t.depot, t.sides[s], 8 + s, 7, {50, 50, 50});
                 t.place(t.soldier, t.sides[s], 8 + s, 7, {0, 0, 0});
                 t.place(t.stoic, t.sides[s], 8 + s, 7, {0, 0, 0});
             }
         }},
    };
    for (const a_case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a fresh engine, without the last case's supply tables
        start(2);
        c.setup(*this);
        init_xrandom(97531);
        std::vector<a_class_pass> passes = class_passes(debug_output([] { run_supply(); }));
        int32_t after = randstate;
        std::vector<int> ks;
        for (const a_class_pass &p : passes) {
            for (size_t z = 0; z < p.zones.size(); ++z) {
                int n = static_cast<int>(
                    std::count(p.took_part[z].begin(), p.took_part[z].end(), true));
                // Every material of the class shuffles the zone's list.
                size_t materials = p.materials_balanced.size() / p.zones.size();
                for (size_t m = 0; m < materials; ++m)
                    for (int k = n; k >= 1; --k)
                        ks.push_back(k);
            }
        }
        init_xrandom(97531);
        for (int k : ks)
            xrandom(k);
        EXPECT_EQ(after, randstate) << ks.size() << " draws expected";
    }
}

// A zone of more than 50,000 cells is collected without deep recursion:
// every unit, however far from the depot, is reached and balanced.
TEST_F(SupplyTest, HugeZoneCollectedIteratively)
{
    fuel_only();
    set_table("supply-potential", depot, fuel, 32767);
    set_table("supply-deterioration", plain, fuel, 0);
    start(1, 300, 200, true);
    ASSERT_GT(area.numcells, 50000);
    a_unit *d = place(depot, sides[1], 0, 1, {10000});
    std::vector<a_unit *> far;
    for (int i = 0; i < 20; ++i)
        far.push_back(place(soldier, sides[1], 150 + i, 100 + (i % 5) * 10, {0}));
    // The pass runs on a thread with a small stack: a walk that recursed
    // once per cell would overflow it.
    std::string out = debug_output([] {
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, 512 * 1024);
        pthread_t thread;
        ASSERT_EQ(pthread_create(
                      &thread, &attr,
                      [](void *) -> void * {
                          run_supply();
                          return nullptr;
                      },
                      nullptr),
                  0);
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attr);
    });
    std::vector<a_class_pass> passes = class_passes(out);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[1].zones.size(), 1u);
    EXPECT_EQ(supply_counts().cells, area.numcells);
    for (a_unit *s : far)
        EXPECT_EQ(s->supply[fuel], 20);
    EXPECT_EQ(d->supply[fuel], 10000 - 20 * 20);
}

// -------------------------------------------------------------- balancing

// Replays the zone's shuffle from the generator's state before the pass:
// the list in survey order, then the swaps.
static std::vector<a_unit *> replay_shuffle(std::vector<a_unit *> list, int seed)
{
    init_xrandom(seed);
    int n = static_cast<int>(list.size());
    for (int i = 0; i < n; ++i) {
        int j = i + xrandom(n - i);
        std::swap(list[i], list[j]);
    }
    return list;
}

// Supply 7 for three units wanting 4 at equal weights: each gets 2 and the
// one left goes to the first of them in the shuffled list.
TEST_F(SupplyTest, ShortageRemainderToFirstOfShuffledList)
{
    for (int seed : {1, 2, 3, 5, 8, 13, 21, 34}) {
        SCOPED_TRACE(seed);
        SetUp();  // a fresh engine, without the last case's supply tables
        fuel_only();
        start(1);
        a_unit *d = place(depot, sides[1], 5, 5, {17});
        std::vector<a_unit *> soldiers = {place(soldier, sides[1], 6, 5, {16}),
                                          place(soldier, sides[1], 4, 5, {16}),
                                          place(soldier, sides[1], 5, 6, {16})};
        init_xrandom(seed);
        std::vector<a_class_pass> passes = class_passes(debug_output([] { run_supply(); }));
        ASSERT_EQ(passes.size(), 2u);
        ASSERT_EQ(passes[1].surveyed.size(), 1u);
        std::vector<a_unit *> order;
        for (const a_surveyed &s : passes[1].surveyed[0])
            order.push_back(unit_at(s.x, s.y));
        ASSERT_EQ(order.size(), 4u);
        std::vector<a_unit *> shuffled = replay_shuffle(order, seed);
        a_unit *first = nullptr;
        for (a_unit *u : shuffled)
            if (u != d && first == nullptr)
                first = u;
        EXPECT_EQ(d->supply[fuel], 10);
        for (a_unit *s : soldiers)
            EXPECT_EQ(s->supply[fuel], s == first ? 19 : 18);
    }
}

// Supply 10 against demand 6: every demand is met, and the givers give 6
// in proportion to their supplies, the last unit from the largest
// remainder.
TEST_F(SupplyTest, SurplusTakenInProportion)
{
    struct a_case {
        const char *name;
        std::vector<int> depot_stocks;  // each keeps 10
        std::vector<int> wants;         // each wants up to 20
        std::vector<int> depot_after;
    };
    const std::vector<a_case> cases = {
        // 7 and 3 give 6: 4 rem 2 and 1 rem 8; the second gives the last.
        {"seven and three give six", {17, 13}, {4, 2}, {13, 11}},
        {"exact", {15, 15}, {6, 4}, {10, 10}},
        {"three givers", {13, 13, 14}, {1, 2}, {12, 12, 13}},
        {"supply equals demand", {12, 19}, {5, 6}, {10, 10}},
    };
    for (const a_case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a fresh engine, without the last case's supply tables
        fuel_only();
        start(1);
        std::vector<a_unit *> depots, wanting;
        int x = 3;
        for (int s : c.depot_stocks)
            depots.push_back(place(depot, sides[1], x++, 5, {s}));
        for (int w : c.wants)
            wanting.push_back(place(soldier, sides[1], x++, 5, {20 - w}));
        run_supply();
        for (a_unit *w : wanting)
            EXPECT_EQ(w->supply[fuel], 20);
        int given = 0, wanted = 0;
        for (size_t i = 0; i < depots.size(); ++i) {
            EXPECT_EQ(depots[i]->supply[fuel], c.depot_after[i]) << i;
            given += c.depot_stocks[i] - depots[i]->supply[fuel];
        }
        for (int w : c.wants)
            wanted += w;
        EXPECT_EQ(given, wanted);
    }
}

// A share that reaches its demand: the unit gets just its demand and the
// others share what is left, the total handed out stays exactly the supply,
// and units of weight 0 take what the weighted ones leave.
TEST_F(SupplyTest, SharesReachingTheirDemand)
{
    struct a_case {
        const char *name;
        int supply;                    // given by the depot
        std::vector<int> hungry_wants; // weight 10
        std::vector<int> soldier_wants;// weight 1
        std::vector<int> stoic_wants;  // weight 0
        std::vector<int> hungry_get, soldier_get;
        int stoic_total;               // shared among the stoics
    };
    const std::vector<a_case> cases = {
        // W = 40 + 6 + 6; the hungry share 40 * 10 / 52 = 7 reaches 4; the
        // rest, 6 for W' 12, gives 3 and 3.
        {"one satisfied", 10, {4}, {6, 6}, {}, {4}, {3, 3}, 0},
        // W = 20 + 30 + 30 + 3: every hungry share reaches its demand in
        // any order (20 * 16 / 83 = 3, 30 * 16 / 83 = 5), leaving 8 for a
        // soldier's W' of 3; it takes 3 and the stoics share the last 5.
        {"all weighted satisfied, stoics take the rest", 16, {2, 3, 3}, {3}, {6, 6},
         {2, 3, 3}, {3}, 5},
        {"nothing weighted, stoics only", 5, {}, {}, {4, 4, 4}, {}, {}, 5},
        {"weighted satisfied exactly, nothing left", 7, {2}, {5}, {3}, {2}, {5}, 0},
        // No share reaches its demand: plain proportional shortage.
        {"none satisfied", 5, {}, {4, 4, 4}, {}, {}, {}, 0},
    };
    for (const a_case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a fresh engine, without the last case's supply tables
        fuel_only();
        start(1, 20, 10);
        a_unit *d = place(depot, sides[1], 3, 5, {10 + c.supply});
        std::vector<a_unit *> hs, ss, st;
        int x = 4;
        for (int w : c.hungry_wants)
            hs.push_back(place(hungry, sides[1], x++, 5, {20 - w}));
        for (int w : c.soldier_wants)
            ss.push_back(place(soldier, sides[1], x++, 5, {20 - w}));
        for (int w : c.stoic_wants)
            st.push_back(place(stoic, sides[1], x++, 5, {20 - w}));
        run_supply();
        EXPECT_EQ(d->supply[fuel], 10);
        int total = 0;
        for (size_t i = 0; i < hs.size(); ++i) {
            EXPECT_EQ(hs[i]->supply[fuel] - (20 - c.hungry_wants[i]), c.hungry_get[i]);
            total += hs[i]->supply[fuel] - (20 - c.hungry_wants[i]);
        }
        for (size_t i = 0; i < ss.size(); ++i) {
            int got = ss[i]->supply[fuel] - (20 - c.soldier_wants[i]);
            if (!c.soldier_get.empty()) {
                EXPECT_EQ(got, c.soldier_get[i]);
            }
            total += got;
        }
        int stoic_got = 0;
        for (size_t i = 0; i < st.size(); ++i) {
            int got = st[i]->supply[fuel] - (20 - c.stoic_wants[i]);
            EXPECT_GE(got, 0);
            EXPECT_LE(got, c.stoic_wants[i]);
            stoic_got += got;
        }
        if (c.soldier_get.empty() && !ss.empty()) {
            // Equal weights: shares differ by at most one.
            int lo = INT_MAX, hi = INT_MIN;
            for (size_t i = 0; i < ss.size(); ++i) {
                int got = ss[i]->supply[fuel] - (20 - c.soldier_wants[i]);
                lo = std::min(lo, got);
                hi = std::max(hi, got);
            }
            EXPECT_LE(hi - lo, 1);
        } else {
            EXPECT_EQ(stoic_got, c.stoic_total);
        }
        EXPECT_EQ(total + stoic_got, c.supply);
    }
}

// Products beyond 32 bits: large stocks and weights, where 32-bit
// arithmetic would overflow, and remainders above 32767 that must decide
// who gets the units left over.  The expected shares come from a plain
// largest-remainder computation.
TEST_F(SupplyTest, SharesWith64BitProducts)
{
    struct a_case {
        const char *name;
        int weight;
        std::vector<int> wants;
        int supply;
    };
    const std::vector<a_case> cases = {
        {"large weights", 30000, {30000, 29999, 29000}, 20000},
        {"remainders above 16 bits", 32767, {30001, 12345, 777, 29999}, 30011},
        {"small stocks, large weight", 32767, {3, 5, 7}, 8},
    };
    for (const a_case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a fresh engine, without the last case's supply tables
        fuel_only();
        for (int m = 0; m < 1; ++m) {
            set_table("supply-in-weight", hungry, m, c.weight);
            set_table("supply-starve-weight", hungry, m, c.weight);
            set_table("supply-in-threshold", hungry, m, 32767);
            set_table("unit-storage-x", hungry, m, 32767);
            set_table("unit-storage-x", depot, m, 32767);
        }
        start(1, 20, 10);
        a_unit *d = place(depot, sides[1], 3, 5, {10 + c.supply});
        std::vector<a_unit *> hs;
        int x = 4;
        for (int w : c.wants)
            hs.push_back(place(hungry, sides[1], x++, 5, {32767 - w}));
        run_supply();
        // Largest remainders of wants * supply / total wants.
        int64_t total = 0;
        for (int w : c.wants)
            total += w;
        ASSERT_LT(c.supply, total);
        std::vector<int64_t> share(c.wants.size()), rem(c.wants.size());
        int64_t left = c.supply;
        for (size_t i = 0; i < c.wants.size(); ++i) {
            int64_t wd = int64_t{c.wants[i]} * c.weight;
            share[i] = wd * c.supply / (total * c.weight);
            rem[i] = wd * c.supply % (total * c.weight);
            left -= share[i];
        }
        std::vector<size_t> idx(c.wants.size());
        for (size_t i = 0; i < idx.size(); ++i)
            idx[i] = i;
        std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return rem[a] > rem[b]; });
        for (size_t k = 0; k + 1 < idx.size(); ++k)
            ASSERT_NE(rem[idx[k]], rem[idx[k + 1]]);
        for (size_t k = 0; k < static_cast<size_t>(left); ++k)
            share[idx[k]] += 1;
        EXPECT_EQ(d->supply[fuel], 10);
        for (size_t i = 0; i < hs.size(); ++i)
            EXPECT_EQ(hs[i]->supply[fuel] - (32767 - c.wants[i]), share[i]) << i;
    }
}

// Surplus with products beyond 32 bits: many givers of large stocks and a
// demand whose product with a supply passes 2^31.
TEST_F(SupplyTest, SurplusWith64BitProducts)
{
    fuel_only();
    set_table("supply-in-threshold", soldier, fuel, 32767);
    set_table("unit-storage-x", soldier, fuel, 32767);
    set_table("unit-storage-x", depot, fuel, 32767);
    start(1, 30, 10);
    std::vector<a_unit *> depots, soldiers;
    std::vector<int> stocks;
    for (int i = 0; i < 12; ++i) {
        stocks.push_back(32767 - 7 * i);
        depots.push_back(place(depot, sides[1], 3 + i, 4, {stocks.back()}));
    }
    for (int i = 0; i < 11; ++i)
        soldiers.push_back(place(soldier, sides[1], 3 + i, 6, {2 + i}));
    run_supply();
    int64_t S = 0, D = 0;
    for (int s : stocks)
        S += s - 10;
    for (int i = 0; i < 11; ++i)
        D += 32767 - (2 + i);
    ASSERT_GT(int64_t{32757} * D, int64_t{INT32_MAX});
    std::vector<int64_t> take(12), rem(12);
    int64_t left = D;
    for (int i = 0; i < 12; ++i) {
        take[i] = (stocks[i] - 10) * D / S;
        rem[i] = (stocks[i] - 10) * D % S;
        left -= take[i];
    }
    std::vector<int> idx(12);
    for (int i = 0; i < 12; ++i)
        idx[i] = i;
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return rem[a] > rem[b]; });
    // Distinct remainders: the order of equals plays no part.
    for (int k = 0; k + 1 < 12; ++k)
        ASSERT_NE(rem[idx[k]], rem[idx[k + 1]]);
    for (int k = 0; k < left; ++k)
        take[idx[k]] += 1;
    for (a_unit *s : soldiers)
        EXPECT_EQ(s->supply[fuel], 32767);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(depots[i]->supply[fuel], stocks[i] - take[i]) << i;
}

// ------------------------------------------------------- flow and figures

// Soldiers weigh fuel 3 and ammo 1 (sum 4): fuel's share of the flow is
// 12288, ammo's 4096; connectedness grows by capacity x 256 per share.
// Types without importance end every pass at 16384 and 25600.
TEST_F(SupplyTest, FlowAndConnectedness)
{
    struct a_case {
        const char *name;
        int depot_fuel, depot_ammo;
        int soldier_fuel, soldier_ammo;
        int capacity_threshold;  // 0 = full capacity everywhere
        int flow, connectedness;
    };
    const std::vector<a_case> cases = {
        // All wants met: full flow.
        {"all met", 50, 50, 0, 0, 0, 16384, 25600},
        // Already full of both: shares counted in the survey.
        {"already full", 50, 50, 20, 20, 0, 16384, 25600},
        // No ammo to give; fuel met: the fuel share only.
        {"ammo short of all", 50, 10, 0, 0, 0, 12288, 25600},
        // Fuel 5 for a want of 20: 12288 * 5 / 20; ammo met.
        {"fuel partly", 15, 50, 0, 0, 0, 12288 * 5 / 20 + 4096, 25600},
        // Ammo 3 for a want of 10: 4096 * 3 / 10 plus nothing from the
        // remainder step; fuel full already.
        {"ammo partly", 50, 13, 20, 10, 0, 12288 + 4096 * 3 / 10, 25600},
        // Capacity: the soldier stands one step from the depot (60 - 2 =
        // 58); below a threshold of 100, capacity falls to 58 percent.
        {"capacity", 50, 50, 20, 20, 100, 16384, (3 * 58 * 256 / 4) + (1 * 58 * 256 / 4)},
    };
    for (const a_case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a fresh engine, without the last case's supply tables
        set_table("supply-potential", depot, food, 0);
        if (c.capacity_threshold > 0) {
            for (int m : {fuel, ammo}) {
                set_table("supply-capacity-threshold", soldier, m, c.capacity_threshold);
                set_table("supply-capacity-deterioration", soldier, m, 0);
            }
        }
        start(1);
        a_unit *d = place(depot, sides[1], 5, 5, {c.depot_fuel, c.depot_ammo});
        a_unit *s = place(soldier, sides[1], 6, 5, {c.soldier_fuel, c.soldier_ammo});
        s->supply_flow = 999;
        s->supply_connectedness = 999;
        d->supply_flow = 1;
        d->supply_connectedness = 1;
        run_supply();
        EXPECT_EQ(s->supply_flow, c.flow);
        EXPECT_EQ(s->supply_connectedness, c.connectedness);
        EXPECT_EQ(d->supply_flow, 16384);
        EXPECT_EQ(d->supply_connectedness, 25600);
    }
}

// What one unit gives and wants, read from its status line: the want is
// capped by what the unit can store, a giver's "supply-out-max" shrinks with
// its capacity, and a want between empty and the threshold weighs a blend of
// the starving and the plain weight.
TEST_F(SupplyTest, AmountsOfOneUnit)
{
    struct a_case {
        const char *name;
        std::function<void(SupplyTest &)> tables;
        bool hungry_consumer;  // else a soldier
        int consumer_fuel;
        bool depot_line;       // the depot's line, else the consumer's
        const char *want;
    };
    const std::vector<a_case> cases = {
        {"the want up to the threshold", [](SupplyTest &) {}, false, 0, false,
         "supply=0, demand=20, weighted demand=20."},
        {"the want capped by storage",
         [](SupplyTest &t) { set_table("unit-storage-x", t.soldier, t.fuel, 15); }, false, 0,
         false, "supply=0, demand=15, weighted demand=15."},
        {"the want capped by storage, partly full",
         [](SupplyTest &t) { set_table("unit-storage-x", t.soldier, t.fuel, 15); }, false, 6,
         false, "supply=0, demand=9, weighted demand=9."},
        {"out-max at full capacity",
         [](SupplyTest &t) { set_table("supply-out-max", t.depot, t.fuel, 20); }, false, 0, true,
         "supply=20, demand=0, weighted demand=0."},
        // Potential 60 under a threshold of 100: capacity 60 percent.
        {"out-max at lower capacity",
         [](SupplyTest &t) {
             set_table("supply-out-max", t.depot, t.fuel, 20);
             set_table("supply-capacity-threshold", t.depot, t.fuel, 100);
             set_table("supply-capacity-deterioration", t.depot, t.fuel, 0);
         }, false, 0, true, "supply=12, demand=0, weighted demand=0."},
        {"equal weights", [](SupplyTest &) {}, true, 5, false,
         "supply=0, demand=15, weighted demand=150."},
        // (30 x (20 - 5) + 5 x 10) / 20 = 25.
        {"a starving weight above the plain one",
         [](SupplyTest &t) { set_table("supply-starve-weight", t.hungry, t.fuel, 30); }, true, 5,
         false, "supply=0, demand=15, weighted demand=375."},
        // (2 x 15 + 5 x 10) / 20 = 4.
        {"a starving weight below the plain one",
         [](SupplyTest &t) { set_table("supply-starve-weight", t.hungry, t.fuel, 2); }, true, 5,
         false, "supply=0, demand=15, weighted demand=60."},
    };
    for (const a_case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a fresh engine, without the last case's supply tables
        fuel_only();
        c.tables(*this);
        start(1);
        place(depot, sides[1], 5, 5, {50});
        const int consumer = c.hungry_consumer ? hungry : soldier;
        place(consumer, sides[1], 6, 5, {c.consumer_fuel});
        std::vector<std::string> lines = lines_of(debug_output([] { run_supply(); }));
        const std::string head = "Processing supply for a unit of type "
                                 + std::to_string(c.depot_line ? depot : consumer) + " at ("
                                 + (c.depot_line ? "5" : "6") + ", 5)";
        std::string status;
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].rfind(head, 0) == 0)
                status = lines[i + 1];
        EXPECT_EQ(status, std::string("Material 0 status: ") + c.want);
    }
}

// A unit that gives in a surplus zone and wants nothing more has its share
// counted once, never twice.
TEST_F(SupplyTest, GiverFlowCountedOnce)
{
    set_table("supply-potential", depot, food, 0);
    set_table("supply-importance", depot, fuel, 1);
    set_table("supply-in-threshold", depot, fuel, 5);
    start(1);
    a_unit *d = place(depot, sides[1], 5, 5, {50, 50});
    a_unit *s = place(soldier, sides[1], 6, 5, {10, 20});
    run_supply();
    EXPECT_EQ(s->supply[fuel], 20);
    EXPECT_EQ(d->supply[fuel], 40);
    EXPECT_EQ(d->supply_flow, 16384);
    EXPECT_EQ(d->supply_connectedness, 25600);
    // A second pass gives the same figures.
    run_supply();
    EXPECT_EQ(d->supply_flow, 16384);
    EXPECT_EQ(s->supply_flow, 16384);
}

// Each material of a class is balanced at the units' own potentials: the
// second material sees the same capacities as the first.
TEST_F(SupplyTest, SecondMaterialOfClassUsesPotentials)
{
    set_table("supply-potential", depot, food, 0);
    for (int m : {fuel, ammo}) {
        set_table("supply-capacity-threshold", soldier, m, 100);
        set_table("supply-capacity-deterioration", soldier, m, 0);
        set_table("supply-in-max", soldier, m, 10);
    }
    start(1);
    place(depot, sides[1], 5, 5, {50, 50});
    // Potential 58 next to the depot: capacity 58, so in-max 10 gives 5.
    a_unit *s = place(soldier, sides[1], 6, 5, {0, 0});
    run_supply();
    EXPECT_EQ(s->supply[fuel], 10 * 58 / 100);
    EXPECT_EQ(s->supply[ammo], 10 * 58 / 100);
}

}  // namespace
