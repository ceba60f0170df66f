// Goals: the constructor, the truth of each goal type for a side (the
// game's end, what the side knows of the world and of a vicinity, who
// holds a vicinity as the side's views tell, its stocks), the text of a
// goal and goals read from saved forms.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "gdl/read.h"
#include "plans/plan.h"
#include "tests/rules/rules_fixture.h"
#include "world/view.h"

namespace movetest {
namespace {

class GoalsTest : public RulesTest {
  protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        load("goals-world");
        ones = side_n(1);
        ASSERT_NE(ones, nullptr);
        owned.clear();
    }
    void TearDown() override
    {
        for (a_goal *goal : owned)
            release_goal(goal);
    }
    // A goal of the type for the side, with the arguments given, released
    // at the end of the test.
    a_goal *goal(int type, a_side *side, std::vector<int32_t> args = {}, int tf = 1)
    {
        a_goal *g = create_goal(type, side, tf);
        owned.push_back(g);
        for (size_t i = 0; i < args.size(); ++i)
            g->args[i] = args[i];
        return g;
    }
    // Every cell of the area known to the side, then the cells given not.
    void known_but(a_side *side, std::vector<Cell> unknown)
    {
        if (side->terrain_view == nullptr)
            init_view(side);
        ASSERT_NE(side->terrain_view, nullptr);
        memset(side->terrain_view, 1, static_cast<size_t>(area.width) * area.height);
        for (const Cell &c : unknown)
            side->terrain_view[cell_index(c.x, c.y)] = 0;
    }
    a_side *ones = nullptr;
    std::vector<a_goal *> owned;
};

TEST_F(GoalsTest, NewGoalHasItsFieldsAndNoArguments)
{
    a_goal *g = create_goal(GOAL_OCCUPY, ones, 0);
    EXPECT_EQ(g->type, GOAL_OCCUPY);
    EXPECT_EQ(g->side, ones);
    EXPECT_EQ(g->tf, 0);
    for (int32_t arg : g->args)
        EXPECT_EQ(arg, 0);
    release_goal(g);
    release_goal(nullptr);
    struct Case {
        int tf, want;
    };
    for (const Case &c : {Case{1, 1}, Case{-1, -1}, Case{70000, 32767}, Case{-70000, -32768}}) {
        a_goal *t = goal(GOAL_WON_GAME, ones, {}, c.tf);
        EXPECT_EQ(t->tf, c.want) << c.tf;
    }
}

// Each goal type's truth, with the panic for those nobody may ask about.
TEST_F(GoalsTest, TruthOfEveryType)
{
    known_but(ones, {});
    const int food = mtype("food"), ore = mtype("ore");
    ASSERT_NE(ones->treasury, nullptr);
    ASSERT_EQ(ones->treasury[food], 25);
    ASSERT_EQ(ones->treasury[ore], 0);
    struct Case {
        const char *what;
        int type;
        a_side *side;     // the goal's side
        std::vector<int32_t> args;
        int ingame, status;  // of side 1
        int want;
        const char *panic;   // the report, "" for none
    };
    const Case cases[] = {
        {"won, still playing", GOAL_WON_GAME, ones, {}, 1, 1, -100, ""},
        {"won, out and won", GOAL_WON_GAME, ones, {}, 0, 1, 100, ""},
        {"won, out and drawn", GOAL_WON_GAME, ones, {}, 0, 0, -100, ""},
        {"won, out and lost", GOAL_WON_GAME, ones, {}, 0, -1, -100, ""},
        {"won, no side", GOAL_WON_GAME, nullptr, {}, 0, 1, 0, ""},
        {"lost, still playing", GOAL_LOST_GAME, ones, {}, 1, -1, -100, ""},
        {"lost, out and lost", GOAL_LOST_GAME, ones, {}, 0, -1, 100, ""},
        {"lost, out and won", GOAL_LOST_GAME, ones, {}, 0, 1, -100, ""},
        {"lost, no side", GOAL_LOST_GAME, nullptr, {}, 0, -1, 0, ""},
        {"world known", GOAL_WORLD_IS_KNOWN, ones, {}, 1, 0, 100, ""},
        {"vicinity known", GOAL_VICINITY_IS_KNOWN, ones, {4, 4, 2, 2}, 1, 0, 100, ""},
        {"vicinity held", GOAL_VICINITY_IS_HELD, ones, {4, 4, 2, 2}, 1, 0, 100, ""},
        {"food enough", GOAL_HAS_MATERIAL_TYPE, ones, {food, 25}, 1, 0, 100, ""},
        {"food short", GOAL_HAS_MATERIAL_TYPE, ones, {food, 26}, 1, 0, -100, ""},
        {"no ore needed", GOAL_HAS_MATERIAL_TYPE, ones, {ore, 0}, 1, 0, 100, ""},
        {"ore short", GOAL_HAS_MATERIAL_TYPE, ones, {ore, 1}, 1, 0, -100, ""},
        {"material out of range", GOAL_HAS_MATERIAL_TYPE, ones, {7, 1}, 1, 0, -100, ""},
        {"negative material", GOAL_HAS_MATERIAL_TYPE, ones, {-1, 0}, 1, 0, 100, ""},
        {"positions known", GOAL_POSITIONS_KNOWN, ones, {2}, 1, 0, 0, ""},
        {"cell occupied", GOAL_CELL_IS_OCCUPIED, ones, {4, 4}, 1, 0, 0, ""},
        {"occupy", GOAL_OCCUPY, ones, {1}, 1, 0, 0, ""},
        {"spot to build", GOAL_FIND_SPOT_TO_BUILD, ones, {0}, 1, 0, 0, ""},
        {"unit type", GOAL_HAS_UNIT_TYPE, ones, {0, 1}, 1, 0, 0, ""},
        {"unit type near", GOAL_HAS_UNIT_TYPE_NEAR, ones, {0, 1, 4, 4, 2}, 1, 0, 0, ""},
        {"no goal", GOAL_NO_GOAL, ones, {}, 1, 0, 0, "Panic! Unknown goal type 0"},
        {"formation", GOAL_KEEP_FORMATION, ones, {}, 1, 0, 0, "Panic! Unknown goal type 13"},
        {"past the table", NUMGOALTYPES, ones, {}, 1, 0, 0, "Panic! Unknown goal type 14"},
        {"negative", -1, ones, {}, 1, 0, 0, "Panic! Unknown goal type -1"},
    };
    for (const Case &c : cases) {
        ones->ingame = static_cast<int16_t>(c.ingame);
        ones->status = static_cast<int16_t>(c.status);
        headless::clear();
        tmpside = nullptr;
        EXPECT_EQ(goal_truth(ones, goal(c.type, c.side, c.args)), c.want) << c.what;
        std::vector<std::string> reports = warning_texts();
        EXPECT_EQ(reports, *c.panic ? std::vector<std::string>{c.panic}
                                    : std::vector<std::string>{})
            << c.what;
    }
    EXPECT_EQ(goal_truth(ones, nullptr), 0);
    // The cell tests' side is the side asked for, not the goal's.
    a_side *twos = side_n(2);
    known_but(twos, {{5, 5}});
    EXPECT_EQ(goal_truth(twos, goal(GOAL_WORLD_IS_KNOWN, ones)), -100);
    EXPECT_EQ(tmpside, twos);
    EXPECT_EQ(goal_truth(ones, goal(GOAL_WORLD_IS_KNOWN, twos)), 100);
}

// The scan covers every cell inside the area, the edge rows and the
// columns outside the hexagon left out; a side that sees all or keeps no
// terrain view knows everything.
TEST_F(GoalsTest, WorldIsKnownScansTheInsideOfTheArea)
{
    struct Case {
        const char *what;
        std::vector<Cell> unknown;
        int want;
    };
    ASSERT_EQ(area.width, 10);
    ASSERT_EQ(area.height, 8);
    const Case cases[] = {
        {"all known", {}, 100},
        {"first inside cell", {{4, 1}}, -100},
        {"an inner cell", {{5, 3}}, -100},
        {"last inside column", {{8, 1}}, -100},
        {"last inside cell of the top row", {{6, 6}}, -100},
        {"bottom edge row", {{5, 0}}, 100},
        {"top edge row", {{5, 7}}, 100},
        {"edge column", {{0, 5}, {9, 3}}, 100},
        {"corner outside the hexagon", {{3, 1}, {7, 6}}, 100},
    };
    a_goal *g = goal(GOAL_WORLD_IS_KNOWN, ones);
    for (const Case &c : cases) {
        known_but(ones, c.unknown);
        EXPECT_EQ(goal_truth(ones, g), c.want) << c.what;
    }
    known_but(ones, {{5, 3}});
    ones->see_all = 1;
    EXPECT_EQ(goal_truth(ones, g), 100);
    ones->see_all = 0;
    uint8_t *view = ones->terrain_view;
    ones->terrain_view = nullptr;
    EXPECT_EQ(goal_truth(ones, g), 100);
    ones->terrain_view = view;
    EXPECT_EQ(goal_truth(ones, g), -100);
}

// Known within distance w of the centre: one unseen cell inside the
// distance is enough to make it false.
TEST_F(GoalsTest, VicinityIsKnownWithinItsDistance)
{
    struct Case {
        const char *what;
        std::vector<Cell> unknown;
        int w;
        int want;
    };
    const Case cases[] = {
        {"all seen", {}, 2, 100},
        {"unseen next to the centre", {{5, 4}}, 2, -100},
        {"unseen at the distance", {{6, 4}}, 2, -100},
        {"unseen at the distance, diagonal", {{2, 6}}, 2, -100},
        {"unseen just beyond", {{7, 4}}, 2, 100},
        {"unseen beyond, larger distance", {{7, 4}}, 3, -100},
        {"distance 0", {{5, 4}}, 0, 100},
    };
    for (const Case &c : cases) {
        known_but(ones, c.unknown);
        EXPECT_EQ(goal_truth(ones, goal(GOAL_VICINITY_IS_KNOWN, ones, {4, 4, c.w, c.w})), c.want)
            << c.what;
    }
    known_but(ones, {{5, 4}});
    ones->see_all = 1;
    EXPECT_EQ(goal_truth(ones, goal(GOAL_VICINITY_IS_KNOWN, ones, {4, 4, 2, 2})), 100);
}

// Held: no view the side keeps within the distance shows a unit of a side
// it does not trust.  The views decide, not the units themselves.
TEST_F(GoalsTest, VicinityIsHeldAsTheSidesViewsShowIt)
{
    a_unit *ally = unit("ally-scout");     // (5, 4), side 2, trusted
    a_unit *enemy = unit("enemy-scout");   // (6, 4), side 3
    make_unit_view_table(ones);
    auto held = [&](int w) {
        return goal_truth(ones, goal(GOAL_VICINITY_IS_HELD, ones, {4, 4, w, w}));
    };
    // The enemy stands within 2 cells, but the side has not seen it.
    EXPECT_EQ(held(2), 100);
    add_unit_view(ones, ally);
    EXPECT_EQ(held(2), 100);
    add_unit_view(ones, enemy);
    EXPECT_EQ(held(2), -100);
    EXPECT_EQ(held(1), 100);
    // The view stays after the unit has gone.
    leave_cell(enemy);
    EXPECT_EQ(unit_at(6, 4), nullptr);
    EXPECT_EQ(held(2), -100);
    // Trust changes the answer for the same view.
    set_trust(ones, side_n(3), 1);
    EXPECT_EQ(held(2), 100);
    // A side that sees all is answered from the units themselves.
    a_side *threes = side_n(3);
    threes->see_all = 1;
    EXPECT_EQ(goal_truth(threes, goal(GOAL_VICINITY_IS_HELD, threes, {4, 4, 1, 1})), -100);
    EXPECT_EQ(goal_truth(threes, goal(GOAL_VICINITY_IS_HELD, threes, {8, 4, 1, 1})), 100);
}

// The text, letter by letter for every type, with the bad values shown as
// such and long texts cut.
TEST_F(GoalsTest, DesignatorShowsEachArgumentByItsLetter)
{
    a_unit *scout = unit("own-scout");
    const int32_t id = scout->id;
    const std::string scout_text = unit_desig(scout);
    const std::string twos_text = side_desig(side_n(2));
    const std::string nobody_text = side_desig(nullptr);
    const std::string missing_text = unit_desig(nullptr);
    struct Case {
        int type;
        std::vector<int32_t> args;
        int tf;
        std::string want;
    };
    const Case cases[] = {
        {GOAL_NO_GOAL, {}, 1, "<goal s1 no-goal>"},
        {GOAL_WON_GAME, {}, 0, "<goal s1 not won-game>"},
        {GOAL_LOST_GAME, {}, 1, "<goal s1 lost-game>"},
        {GOAL_WORLD_IS_KNOWN, {}, 1, "<goal s1 world-is-known>"},
        {GOAL_VICINITY_IS_KNOWN, {3, 4, 2, 1}, 1, "<goal s1 vicinity-is-known 3,4 2x1>"},
        {GOAL_POSITIONS_KNOWN, {2}, 1, "<goal s1 positions-known `" + twos_text + "'>"},
        {GOAL_POSITIONS_KNOWN, {99}, 1, "<goal s1 positions-known `" + nobody_text + "'>"},
        {GOAL_CELL_IS_OCCUPIED, {-3, 7}, 1, "<goal s1 cell-is-occupied -3,7>"},
        {GOAL_OCCUPY, {id}, 1, "<goal s1 occupy `" + scout_text + "'>"},
        {GOAL_OCCUPY, {40000}, 0, "<goal s1 not occupy `" + missing_text + "'>"},
        {GOAL_FIND_SPOT_TO_BUILD, {1}, 1, "<goal s1 find-spot-to-build fort>"},
        {GOAL_FIND_SPOT_TO_BUILD, {2}, 1, "<goal s1 find-spot-to-build m2?>"},
        {GOAL_FIND_SPOT_TO_BUILD, {-1}, 1, "<goal s1 find-spot-to-build m-1?>"},
        {GOAL_VICINITY_IS_HELD, {5, 6, 3, 2}, 1, "<goal s1 vicinity-is-held 5,6 3x2>"},
        {GOAL_HAS_UNIT_TYPE, {0, 100000}, 1, "<goal s1 has-unit-type scout 100000>"},
        {GOAL_HAS_UNIT_TYPE_NEAR, {0, 2, 5, 6, 3}, 1, "<goal s1 has-unit-type-near scout 2 5,6 3>"},
        {GOAL_HAS_MATERIAL_TYPE, {1, 10}, 1, "<goal s1 has-material-type ore 10>"},
        {GOAL_HAS_MATERIAL_TYPE, {7, 10}, 1, "<goal s1 has-material-type m7? 10>"},
        {GOAL_KEEP_FORMATION, {id, 1, -1, 2, 1}, 1,
         "<goal s1 keep-formation `" + scout_text + "' 1,-1 2 1>"},
        {NUMGOALTYPES, {1, 2}, 1, "<goal s1 ?14>"},
        {-3, {1}, 0, "<goal s1 not ?-3>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(goal_desig(goal(c.type, ones, c.args, c.tf)), c.want);
    EXPECT_STREQ(goal_desig(nullptr), "<null goal>");
    EXPECT_STREQ(goal_desig(goal(GOAL_WON_GAME, nullptr)), "<goal s-1 won-game>");
}

// A side's name past the buffer: the text is cut at 254 characters.
TEST_F(GoalsTest, DesignatorCutsLongTexts)
{
    a_side *twos = side_n(2);
    twos->name = copy_game_text(std::string(400, 'n').c_str());
    const std::string named = side_desig(twos);
    const std::string full = "<goal s1 positions-known `" + named + "'>";
    ASSERT_GT(full.size(), 254u);
    const std::string got = goal_desig(goal(GOAL_POSITIONS_KNOWN, ones, {2}));
    EXPECT_EQ(got, full.substr(0, 254));
}

// Goals read from forms keep 32-bit arguments; a goal refused midway and a
// plan's goal read twice leave nothing behind (the leak checker sees
// every goal).
TEST_F(GoalsTest, ReadGoalsKeepWideArgumentsAndTheirOwnership)
{
    auto read = [](const char *text) {
        return interp_goal(read_form_from_string(text, nullptr, nullptr,
                                                 static_cast<const char **>(nullptr)));
    };
    a_goal *g = read("(1 1 occupy 40000)");
    ASSERT_NE(g, nullptr);
    owned.push_back(g);
    EXPECT_EQ(g->args[0], 40000);
    g = read("(2 0 has-unit-type-near 0 -70000 2147483647 -2147483648 4)");
    ASSERT_NE(g, nullptr);
    owned.push_back(g);
    EXPECT_EQ(g->args[1], -70000);
    EXPECT_EQ(g->args[2], INT32_MAX);
    EXPECT_EQ(g->args[3], INT32_MIN);
    headless::clear();
    EXPECT_EQ(read("(1 1 has-unit-type 0 many)"), nullptr);
    EXPECT_FALSE(warning_texts().empty());

    a_unit *scout = unit("own-scout");
    interp_unit_plan(scout, read_form_from_string(
                                "(Passive 0 (goal 1 1 occupy 5) (goal 1 1 occupy 6)"
                                " (formation 1 1 keep-formation 7) (formation 1 1 keep-formation 8))",
                                nullptr, nullptr, static_cast<const char **>(nullptr)));
    ASSERT_NE(scout->plan, nullptr);
    ASSERT_NE(scout->plan->goal, nullptr);
    ASSERT_NE(scout->plan->formation, nullptr);
    EXPECT_EQ(scout->plan->goal->args[0], 6);
    EXPECT_EQ(scout->plan->formation->args[0], 8);
    owned.push_back(scout->plan->goal);
    owned.push_back(scout->plan->formation);
    scout->plan->goal = scout->plan->formation = nullptr;
}

// The memo of vicinity boxes answers as the searches themselves, draw for
// draw, on random views and boxes: the plain goal_truth, each goal searched
// again, is the reference.
TEST_F(GoalsTest, VicinityMemoAnswersAndDrawsAsTheSearches)
{
    std::mt19937 pick(5);
    auto below = [&](int n) { return static_cast<int>(pick() % static_cast<unsigned>(n)); };
    make_unit_view_table(ones);
    a_side *threes = side_n(3);
    int hits = 0;
    for (int round = 0; round < 40; ++round) {
        // Views of enemy scouts on a few cells, some cells unknown.
        for (int i = below(4); i > 0; --i) {
            const int x = 1 + below(area.width - 2), y = 1 + below(area.height - 2);
            if (inside_area(x, y) && unit_at(x, y) == nullptr)
                add_unit_view(ones, place(utype("scout"), threes, x, y));
        }
        std::vector<Cell> unknown;
        for (int i = below(3); i > 0; --i)
            unknown.push_back({below(area.width), below(area.height)});
        known_but(ones, unknown);
        // Boxes from a few centres and radii, so that some come again.
        std::vector<a_goal *> goals;
        for (int i = 0; i < 12; ++i) {
            const int type = below(2) != 0 ? GOAL_VICINITY_IS_HELD : GOAL_VICINITY_IS_KNOWN;
            const int w = below(3) == 0 ? 20 : 1 + below(2);
            goals.push_back(goal(type, below(2) != 0 ? ones : threes,
                                 {3 + below(2) * 3, 2 + below(2) * 3, w, w}));
        }
        init_xrandom(1 + round);
        const int32_t state = randstate;
        const uint64_t draws = random_draws;
        struct after {
            int truth;
            int32_t state;
            uint64_t draws;
            bool operator==(const after &) const = default;
        };
        std::vector<after> plain, memo;
        for (a_goal *g : goals) {
            const int truth = goal_truth(ones, g);
            plain.push_back({truth, randstate, random_draws});
        }
        randstate = state;
        random_draws = draws;
        a_vicinity_memo boxes(ones);
        a_vicinity_memo others(threes);
        for (size_t i = 0; i < goals.size(); ++i) {
            // A memo of another side is not used.
            const int truth = goal_truth(ones, goals[i], i % 2 == 0 ? &boxes : &others);
            memo.push_back({truth, randstate, random_draws});
        }
        EXPECT_TRUE(others.boxes.empty());
        hits += static_cast<int>(goals.size() - boxes.boxes.size() - goals.size() / 2);
        for (size_t i = 0; i < goals.size(); ++i)
            EXPECT_EQ(memo[i], plain[i]) << "round " << round << ", goal " << i << " "
                                         << goal_desig(goals[i]);
    }
    // The memo was used.
    EXPECT_GT(hits, 20);
}

}  // namespace
}  // namespace movetest
