// Where explorers go and how units wander: the nearest unseen cell next to
// known land the unit could enter, ring by ring; the random step and its
// give-up; transports that go where an occupant's goal or task points;
// the base a builder builds for itself and the building that supports the
// side's offense, colonisation and exploration; colony sites; and the
// turns a build takes, tooling included.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "tests/plans/plans_support.h"
#include "tests/rules/rules_fixture.h"
#include "tests/support/world_build.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

namespace movetest {
namespace {

using planstest::board;

// The agenda as "type a0,a1,..." per task, the arguments the type has.
std::vector<std::string> agenda(const a_unit *u)
{
    std::vector<std::string> out;
    if (u->plan == nullptr)
        return out;
    for (const a_task *t = u->plan->tasks; t != nullptr; t = t->next) {
        std::string text = taskdefns[t->type].name;
        const int n = static_cast<int>(strlen(taskdefns[t->type].argtypes));
        for (int i = 0; i < n; ++i)
            text += (i == 0 ? " " : ",") + std::to_string(t->args[i]);
        out.push_back(text);
    }
    return out;
}

std::string move_to(int x, int y, int dist)
{
    return "move-to " + std::to_string(x) + "," + std::to_string(y) + ",0," + std::to_string(dist)
           + ",0";
}

std::string build(int u, int id, int run)
{
    return "build " + std::to_string(u) + "," + std::to_string(id) + ",0," + std::to_string(run)
           + ",0,0";
}

// The lines of a debug log, each with its newline.
std::vector<std::string> lines(const std::string &log)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        end = end == std::string::npos ? log.size() : end + 1;
        out.push_back(log.substr(start, end - start));
        start = end;
    }
    return out;
}

bool has_line(const std::string &log, const std::string &line)
{
    const std::vector<std::string> all = lines(log);
    return std::find(all.begin(), all.end(), line) != all.end();
}

// ---- Exploration, random walks and transports ----

class LandTest : public RulesTest {
  public:
    void SetUp() override
    {
        RulesTest::SetUp();
        load("explore-land");
        reds = side_n(1);
        scout = utype("scout");
        ferry = utype("ferry");
        crate = utype("crate");
        plain = ttype("plain");
        peak = ttype("peak");
        sea = ttype("sea");
        init_view(reds);
        ASSERT_NE(reds->terrain_view, nullptr);
        ASSERT_TRUE(terrain_always_impassable(scout, peak));
        ASSERT_TRUE(terrain_always_impassable(scout, sea));
        ASSERT_FALSE(terrain_always_impassable(ferry, sea));
    }
    // Every cell known to the reds but those given.
    void known_but(const std::vector<Cell> &unknown)
    {
        memset(reds->terrain_view, 1, static_cast<size_t>(area.width) * area.height);
        for (const Cell &c : unknown)
            reds->terrain_view[cell_index(c.x, c.y)] = 0;
    }
    // The six neighbours of the cell become the terrain.
    static void ring_of(int x, int y, int t)
    {
        for (int dir = 0; dir < NUMDIRS; ++dir) {
            int nx = 0, ny = 0;
            point_in_dir(x, y, dir, &nx, &ny);
            set_terrain_at(nx, ny, t);
        }
    }
    a_unit *put(int type, int x, int y)
    {
        a_unit *u = place(type, reds, x, y);
        if (u->plan == nullptr)
            init_unit_plan(u);
        return u;
    }

    a_side *reds = nullptr;
    int scout = -1, ferry = -1, crate = -1, plain = -1, peak = -1, sea = -1;
};

TEST_F(LandTest, NothingToExploreWhenTerrainIsSeenOrEverythingIs)
{
    known_but({{7, 3}});
    a_unit *s = put(scout, 5, 3);
    for (auto set : {set_g_terrain_seen, set_g_see_all}) {
        set(1);
        const uint64_t before = random_draws;
        std::string log;
        int got = -1;
        log = pelko_test::debug_output(dmfp, DebugM,
                                       [&] { got = search_for_exploration_cell(s, 5); });
        EXPECT_EQ(got, 0);
        EXPECT_EQ(random_draws, before) << "searched anyway";
        EXPECT_EQ(log, "");
        EXPECT_TRUE(agenda(s).empty());
        set(0);
    }
}

// The neighbour test: only inside neighbours the side has seen count, and
// only those whose actual terrain the type can ever enter.
TEST_F(LandTest, SeenPassableNeighbour)
{
    struct Case {
        const char *what;
        int x, y;
        std::vector<Cell> unknown;
        int ring;   // terrain of the six neighbours, -1 to leave them plain
        std::vector<std::pair<Cell, int>> cells;   // then these terrains
        bool ferry;
        int want;
    };
    const int P = peak, S = sea, L = plain;
    const Case cases[] = {
        {"seen plain all round", 5, 3, {}, -1, {}, false, 1},
        {"peaks all round", 5, 3, {}, P, {}, false, 0},
        {"sea all round: not for a scout", 5, 3, {}, S, {}, false, 0},
        {"sea all round: a ferry sails it", 5, 3, {}, S, {}, true, 1},
        {"one plain among peaks", 5, 3, {}, P, {{{6, 3}, L}}, false, 1},
        {"that plain unseen", 5, 3, {{6, 3}}, P, {{{6, 3}, L}}, false, 0},
        // (1,4) has inside neighbours NE, E and SE only; those outside
        // the interior are plain and seen but do not count.
        {"plain only outside the interior", 1, 4, {}, -1,
         {{{1, 5}, P}, {{2, 4}, P}, {{2, 3}, P}}, false, 0},
        {"a cell outside the interior", 4, 0, {}, -1, {}, false, 0},
        {"a cell off the area", 0, 0, {}, -1, {}, false, 0},
    };
    for (const Case &c : cases) {
        for (int x = 0; x < area.width; ++x)
            for (int y = 0; y < area.height; ++y)
                set_terrain_at(x, y, plain);
        known_but(c.unknown);
        if (c.ring >= 0)
            ring_of(c.x, c.y, c.ring);
        for (const auto &[cell, t] : c.cells)
            set_terrain_at(cell.x, cell.y, t);
        EXPECT_EQ(seen_passable_neighbour(c.x, c.y, reds, c.ferry ? ferry : scout), c.want)
            << c.what;
    }
}

// Rings of growing distance: the nearer unseen cell wins whatever the
// draws, a target past the range is not found, and a cell ringed by peaks
// is no target at all.
TEST_F(LandTest, ExplorationSearchTakesTheNearestRingFirst)
{
    // (7,3) is 2 from the scout, (2,3) is 3.
    known_but({{7, 3}, {2, 3}});
    a_unit *s = put(scout, 5, 3);
    for (int seed = 1; seed <= 12; ++seed) {
        init_xrandom(seed);
        clear_task_agenda(s);
        EXPECT_EQ(search_for_exploration_cell(s, 6), 1) << seed;
        EXPECT_EQ(agenda(s), std::vector<std::string>{move_to(7, 3, 1)}) << seed;
        EXPECT_EQ(exploration_cell_here(7, 3), 1);
        EXPECT_EQ(exploration_cell_here(6, 3), 0) << "a seen cell";
    }
    clear_task_agenda(s);
    EXPECT_EQ(search_for_exploration_cell(s, 1), 0) << "nothing within 1";
    EXPECT_TRUE(agenda(s).empty());

    // Peaks round (7,3): seen, but the scout can never enter them.
    ring_of(7, 3, peak);
    for (int seed = 1; seed <= 6; ++seed) {
        init_xrandom(seed);
        clear_task_agenda(s);
        EXPECT_EQ(search_for_exploration_cell(s, 6), 1) << seed;
        EXPECT_EQ(agenda(s), std::vector<std::string>{move_to(2, 3, 1)}) << seed;
    }
    clear_task_agenda(s);
    EXPECT_EQ(search_for_exploration_cell(s, 2), 0) << "the ringed cell is no target";
    EXPECT_EQ(exploration_cell_here(7, 3), 0);
}

TEST_F(LandTest, ExplorationSearchDebugLines)
{
    known_but({{7, 3}});
    a_unit *s = put(scout, 5, 3);
    const std::string who = unit_desig(s);
    std::string log = pelko_test::debug_output(dmfp, DebugM, [&] {
        EXPECT_EQ(search_for_exploration_cell(s, 4), 1);
    });
    EXPECT_EQ(lines(log).front(),
              who + " searching within 4 for cell to explore -found one at 7,3\n");
    a_unit *t = put(scout, 5, 3);
    log = pelko_test::debug_output(dmfp, DebugM, [&] {
        EXPECT_EQ(search_for_exploration_cell(t, 1), 0);
    });
    EXPECT_EQ(log, std::string(unit_desig(t))
                       + " searching within 1 for cell to explore -found nothing\n");
}

// A random step goes to the neighbour of the first direction drawn that
// is inside the area's interior, arriving in the cell itself.
TEST_F(LandTest, RandomWalkTakesTheFirstDrawnInteriorNeighbour)
{
    struct Case {
        int x, y;
    };
    // All six neighbours of (5,3) are inside; only NE, E and SE of (1,4).
    for (const Case &c : {Case{5, 3}, Case{1, 4}}) {
        a_unit *s = put(scout, c.x, c.y);
        for (int seed = 1; seed <= 16; ++seed) {
            // The directions the generator will give, in order.
            init_xrandom(seed);
            int draws = 0, dir = -1, nx = 0, ny = 0;
            do {
                dir = xrandom(NUMDIRS);
                ++draws;
            } while (!interior_point_in_dir(c.x, c.y, dir, &nx, &ny));
            init_xrandom(seed);
            clear_task_agenda(s);
            const uint64_t before = random_draws;
            walk_randomly(s);
            EXPECT_EQ(static_cast<int>(random_draws - before), draws) << c.x << "," << c.y;
            EXPECT_EQ(agenda(s), std::vector<std::string>{move_to(nx, ny, 0)})
                << c.x << "," << c.y << " seed " << seed;
            EXPECT_TRUE(inside_area(nx, ny));
            EXPECT_EQ(distance(c.x, c.y, nx, ny), 1);
        }
    }
    EXPECT_TRUE(warning_texts().empty());
}

// Both branches of following the occupants: a vicinity-is-held goal the
// transport is outside of, else the first move-to or hit-unit task that
// points more than one cell away.
TEST_F(LandTest, TransportGoesWhereItsOccupantWants)
{
    struct Case {
        const char *what;
        int goal_type;                 // -1 for no goal
        int gx, gy, w;
        std::vector<std::string> tasks;   // pushed last first: agenda order
        int result;
        std::string want;              // the transport's task
    };
    const Case cases[] = {
        {"held goal 4 away, w 2", GOAL_VICINITY_IS_HELD, 9, 3, 2, {}, 1, move_to(9, 3, 1)},
        {"held goal 5 away, w 4: w/2", GOAL_VICINITY_IS_HELD, 10, 3, 4, {}, 1, move_to(10, 3, 2)},
        {"held goal 1 away, w 0: at least 1", GOAL_VICINITY_IS_HELD, 6, 3, 0, {}, 1,
         move_to(6, 3, 1)},
        {"within w of the goal", GOAL_VICINITY_IS_HELD, 9, 3, 4, {}, 0, ""},
        {"within w, so the task counts", GOAL_VICINITY_IS_HELD, 9, 3, 4, {"move-to 5 6"}, 1,
         move_to(5, 6, 1)},
        {"a goal of another type", GOAL_VICINITY_IS_KNOWN, 10, 3, 1, {}, 0, ""},
        {"the goal before a task", GOAL_VICINITY_IS_HELD, 9, 3, 2, {"move-to 5 6"}, 1,
         move_to(9, 3, 1)},
        {"move-to 3 away", -1, 0, 0, 0, {"move-to 8 3"}, 1, move_to(8, 3, 1)},
        {"move-to 1 away", -1, 0, 0, 0, {"move-to 6 3"}, 0, ""},
        {"move-to the transport's cell", -1, 0, 0, 0, {"move-to 5 3"}, 0, ""},
        {"hit-unit 3 away", -1, 0, 0, 0, {"hit-unit 5 6"}, 1, move_to(5, 6, 1)},
        {"a sentry task points nowhere", -1, 0, 0, 0, {"sentry"}, 0, ""},
        {"first far task in agenda order", -1, 0, 0, 0,
         {"move-to 6 3", "sentry", "hit-unit 2 3", "move-to 8 3"}, 1, move_to(2, 3, 1)},
    };
    a_unit *f = put(ferry, 5, 3);
    a_unit *s = put(scout, 5, 3);
    board(s, f);
    for (const Case &c : cases) {
        clear_task_agenda(f);
        clear_task_agenda(s);
        set_unit_main_goal(reds, s, nullptr);
        if (c.goal_type >= 0) {
            a_goal *g = create_goal(c.goal_type, reds, 1);
            g->args[0] = c.gx;
            g->args[1] = c.gy;
            g->args[2] = c.w;
            g->args[3] = c.w;
            set_unit_main_goal(reds, s, g);
        }
        for (auto it = c.tasks.rbegin(); it != c.tasks.rend(); ++it) {
            int x = 0, y = 0;
            if (sscanf(it->c_str(), "move-to %d %d", &x, &y) == 2)
                push_move_to_task(s, x, y, 0);
            else if (sscanf(it->c_str(), "hit-unit %d %d", &x, &y) == 2)
                push_hit_unit_task(s, x, y, scout, 2);
            else
                push_sentry_task(s, 3);
        }
        ASSERT_EQ(agenda(s).size(), c.tasks.size()) << c.what;
        EXPECT_EQ(follow_occupant_wishes(f), c.result) << c.what;
        std::vector<std::string> want;
        if (!c.want.empty())
            want.push_back(c.want);
        EXPECT_EQ(agenda(f), want) << c.what;
        EXPECT_EQ(agenda(s).size(), c.tasks.size()) << c.what << ": the occupant keeps its agenda";
    }
}

// Occupants are asked in occupant order; one without a plan is passed
// over, and so is one without a wish.
TEST_F(LandTest, OccupantsAreAskedInOrder)
{
    a_unit *f = put(ferry, 5, 3);
    a_unit *box = put(crate, 5, 3);
    a_unit *a = put(scout, 5, 3);
    a_unit *b = put(scout, 5, 3);
    a_unit *c = put(scout, 5, 3);
    for (a_unit *u : {box, a, b, c})
        board(u, f);
    ASSERT_EQ(box->plan, nullptr);
    std::vector<a_unit *> order;
    for (a_unit *o = f->occupant; o != nullptr; o = o->nexthere)
        order.push_back(o);
    ASSERT_EQ(order.size(), 4u);
    // The scouts in occupant order: the first wants nothing far, the next
    // two want different cells.
    std::vector<a_unit *> scouts;
    for (a_unit *o : order)
        if (o != box)
            scouts.push_back(o);
    push_move_to_task(scouts[0], 6, 3, 0);
    push_move_to_task(scouts[1], 2, 3, 0);
    push_move_to_task(scouts[2], 9, 3, 0);
    EXPECT_EQ(follow_occupant_wishes(f), 1);
    EXPECT_EQ(agenda(f), std::vector<std::string>{move_to(2, 3, 1)});
    const std::string who = unit_desig(f);
    const std::string occ = unit_desig(scouts[1]);
    const std::string task = task_desig(scouts[1]->plan->tasks);
    std::string log =
        pelko_test::debug_output(dmfp, DebugM, [&] { EXPECT_EQ(follow_occupant_wishes(f), 1); });
    EXPECT_EQ(lines(log).back(),
              who + " will go where occupant " + occ + " wants to go (task " + task + ")\n");

    // The goal's line names the goal.
    a_goal *g = create_goal(GOAL_VICINITY_IS_HELD, reds, 1);
    g->args[0] = 10;
    g->args[1] = 3;
    g->args[2] = 1;
    g->args[3] = 1;
    set_unit_main_goal(reds, scouts[0], g);
    const std::string goal = goal_desig(g);
    const std::string first = unit_desig(scouts[0]);
    log = pelko_test::debug_output(dmfp, DebugM, [&] { EXPECT_EQ(follow_occupant_wishes(f), 1); });
    EXPECT_EQ(lines(log).back(),
              who + " will go where occupant " + first + " wants to go (goal " + goal + ")\n");
    EXPECT_EQ(agenda(f), std::vector<std::string>{move_to(10, 3, 1)});

    a_unit *empty = put(ferry, 7, 4);
    EXPECT_EQ(follow_occupant_wishes(empty), 0);
}

// ---- The smallest area: no inside neighbour at all ----

class TinyTest : public RulesTest {};

TEST_F(TinyTest, RandomWalkGivesUpAfterFiveHundredRedraws)
{
    load("explore-tiny");
    a_unit *s = unit("lonely");
    ASSERT_NE(s->plan, nullptr);
    const uint64_t before = random_draws;
    walk_randomly(s);
    EXPECT_EQ(random_draws - before, 501u) << "one draw and 500 redraws";
    EXPECT_EQ(warning_texts(), std::vector<std::string>{"something is wrong"});
    EXPECT_TRUE(agenda(s).empty());
}

// ---- Builders ----

class BuilderTest : public RulesTest {
  public:
    void SetUp() override
    {
        RulesTest::SetUp();
        load("explore-build");
        reds = side_n(1);
        camp = utype("camp");
        works = utype("works");
        hut = utype("hut");
        wall = utype("wall");
        tank = utype("tank");
        tower = utype("tower");
        jet = utype("jet");
        settler = utype("settler");
        scout = utype("scout");
        town = utype("town");
        city = utype("city");
        ASSERT_EQ(hut, 2);
        ASSERT_EQ(tower, 5);
        ASSERT_NE(reds->canbuild, nullptr);
        for (int t = 0; t < numutypes; ++t)
            reds->canbuild[t] = 1;
        // The machine players' worths, as the game's set-up would leave
        // them for these types.
        for (int t = 0; t < numutypes; ++t)
            utypes[t].zz_ow = utypes[t].zz_cw = utypes[t].zz_ew = 0;
        utypes[tank].zz_ow = 10;
        utypes[jet].zz_ow = 5;
        utypes[wall].zz_ow = 7;
        utypes[settler].zz_cw = 3;
        utypes[scout].zz_ew = 2;
        utypes[hut].zz_ew = 9;
        utypes[hut].zz_cw = 9;
        reds->see_all = 1;
    }
    a_unit *put(int type, int x, int y)
    {
        a_unit *u = place(type, reds, x, y);
        if (u->plan == nullptr)
            init_unit_plan(u);
        return u;
    }

    a_side *reds = nullptr;
    int camp = -1, works = -1, hut = -1, wall = -1, tank = -1, tower = -1, jet = -1;
    int settler = -1, scout = -1, town = -1, city = -1;
};

// The first type in index order that the unit can make whole at once and
// its side may build now, or that it can work on.
TEST_F(BuilderTest, BaseForSelf)
{
    struct Case {
        const char *what;
        bool may_build_hut;
        bool no_canbuild;
        int hut_cp;
        int camp_builds_tower;
        int want;    // -1 for none
    };
    const Case cases[] = {
        {"a hut, whole at once", true, false, 1, 1, 2},
        {"hut not allowed: the tower it works on", false, false, 1, 1, 5},
        {"hut not allowed, tower not workable", false, false, 1, 0, -1},
        {"no build flags at all: the hut", false, true, 1, 1, 2},
        {"a hut not whole at once and not workable", true, false, 2, 1, 5},
        {"neither", true, false, 2, 0, -1},
    };
    for (const Case &c : cases) {
        reds->canbuild[hut] = c.may_build_hut ? 1 : 0;
        int16_t *saved = reds->canbuild;
        if (c.no_canbuild)
            reds->canbuild = nullptr;
        utypes[hut].cp = static_cast<int16_t>(c.hut_cp);
        pelko_test::set_table("acp-to-build", camp, tower, c.camp_builds_tower);
        a_unit *u = put(camp, 5, 5);
        push_sentry_task(u, 2);
        const std::string who = unit_desig(u);
        int got = -1;
        std::string log =
            pelko_test::debug_output(dmfp, DebugM, [&] { got = build_base_for_self(u); });
        reds->canbuild = saved;
        if (c.want < 0) {
            EXPECT_EQ(got, 0) << c.what;
            EXPECT_EQ(agenda(u), std::vector<std::string>{"sentry 2"}) << c.what;
            EXPECT_EQ(log, "") << c.what;
        } else {
            EXPECT_EQ(got, 1) << c.what;
            EXPECT_EQ(agenda(u), std::vector<std::string>{build(c.want, 0, 1)}) << c.what;
            EXPECT_EQ(lines(log).front(),
                      who + " building " + u_type_name(c.want) + " as a base for itself\n")
                << c.what;
        }
    }
}

// Each of the three efforts: go on with an unfinished unit nearby; else
// push a build of a type drawn from those the builder can build and the
// effort values; else replan.
TEST_F(BuilderTest, SupportingTheSidesEfforts)
{
    struct Op {
        const char *name;
        void (*fn)(a_unit *);
        std::vector<int> types;   // what the works may be drawn to build
        const char *support, *replan;
    };
    const Op ops[] = {
        {"plan_offense", plan_offense, {tank, jet}, " supporting offense by building ",
         " cannot build attackers, replanning.\n"},
        {"plan_colonize", plan_colonize, {settler}, " supporting colonization by building ",
         " cannot build colonizers, replanning.\n"},
        {"plan_explorer", plan_explorer, {scout}, " supporting exploration by building ",
         " cannot build explorers, replanning.\n"},
    };
    int row = 2;
    for (const Op &op : ops) {
        SCOPED_TRACE(op.name);
        // Resuming: an unfinished tank in the works' own cell.
        a_unit *w1 = put(works, 5, row);
        a_unit *half = put(tank, 5, row);
        half->cp = 1;
        push_sentry_task(w1, 2);
        std::string who = unit_desig(w1);
        std::string what = unit_desig(half);
        const uint64_t before = random_draws;
        std::string log = pelko_test::debug_output(dmfp, DebugM, [&] { op.fn(w1); });
        EXPECT_EQ(random_draws, before);
        EXPECT_EQ(agenda(w1), std::vector<std::string>{build(tank, half->id, 1)});
        EXPECT_TRUE(
            has_line(log, std::string(op.name) + ": " + who + " resumes building " + what + ".\n"))
            << log;

        // Supporting: a build pushed in front of what the works had.
        for (int seed = 1; seed <= 6; ++seed) {
            init_xrandom(seed);
            const int want = op.types[xrandom(static_cast<int>(op.types.size()))];
            init_xrandom(seed);
            a_unit *w2 = put(works, 9, row);
            push_sentry_task(w2, 2);
            who = unit_desig(w2);
            const uint64_t start = random_draws;
            log = pelko_test::debug_output(dmfp, DebugM, [&] { op.fn(w2); });
            EXPECT_EQ(random_draws - start, 1u);
            EXPECT_EQ(agenda(w2), (std::vector<std::string>{build(want, 0, 1), "sentry 2"}));
            EXPECT_TRUE(has_line(log, who + op.support + u_type_name(want) + "\n")) << log;
        }

        // Replanning: a camp builds nothing any effort values.
        a_unit *c = put(camp, 11, row);
        c->plan->type = PLAN_OFFENSIVE;
        push_sentry_task(c, 2);
        need_ai_planning = 0;
        who = unit_desig(c);
        log = pelko_test::debug_output(dmfp, DebugM, [&] { op.fn(c); });
        EXPECT_EQ(c->plan->type, PLAN_PASSIVE);
        EXPECT_TRUE(agenda(c).empty());
        EXPECT_EQ(need_ai_planning, 1);
        EXPECT_TRUE(has_line(log, who + op.replan)) << log;
        row += 3;
    }
}

// Whether a new advanced unit could go at a cell: far enough from every
// advanced unit, and enough of every material its size needs within its
// reach, for each advanced type.
TEST_F(BuilderTest, ColonySiteProduction)
{
    struct Case {
        const char *what;
        int x, y;
        int town_goal, city_goal;
        std::vector<Cell> used;    // cells some unit already works
        std::vector<Cell> fields;
        bool user_layer;
        int want;
    };
    // Plains give 2 food and 1 ore.  At (8,5) a town (reach 1) sees 7
    // cells, 14 food for 1 a size: 14; a city (reach 2) 19 cells, 38 food
    // for 2 a size and 19 ore for 1: 19.
    const Case cases[] = {
        {"enough for both", 8, 5, 12, 19, {}, {}, false, 1},
        {"town at its goal", 8, 5, 14, 19, {}, {}, false, 1},
        {"town short", 8, 5, 15, 19, {}, {}, false, 0},
        {"city short", 8, 5, 12, 20, {}, {}, false, 0},
        {"a used cell is not counted", 8, 5, 12, 19, {{9, 5}}, {}, true, 0},
        {"a used cell, goals met", 8, 5, 12, 18, {{9, 5}}, {}, true, 1},
        {"town: 6 cells short of 13", 8, 5, 13, 18, {{9, 5}}, {}, true, 0},
        {"used cells out of reach", 8, 5, 12, 19, {{11, 5}}, {}, true, 1},
        {"a user layer with no user", 8, 5, 12, 19, {}, {}, true, 1},
        {"a field: more food, ore the lesser", 8, 5, 16, 18, {}, {{8, 6}}, false, 1},
        {"a field: ore still 18", 8, 5, 16, 19, {}, {{8, 6}}, false, 0},
        // (7,1): NE, E, W and NW are inside, SE and SW on the edge.
        {"edge cells do not count", 7, 1, 10, 0, {}, {}, false, 1},
        {"edge: 5 cells, 10 food", 7, 1, 11, 0, {}, {}, false, 0},
    };
    allocate_area_users();
    int32_t *layer = area.user;
    ASSERT_NE(layer, nullptr);
    for (const Case &c : cases) {
        utypes[town].minimal_size_goal = static_cast<int16_t>(c.town_goal);
        utypes[city].minimal_size_goal = static_cast<int16_t>(c.city_goal);
        std::fill_n(layer, area.width * area.height, 0);
        for (const Cell &cell : c.used)
            set_user_at(cell.x, cell.y, 77);
        area.user = c.user_layer ? layer : nullptr;
        for (const Cell &cell : c.fields)
            set_terrain_at(cell.x, cell.y, ttype("field"));
        EXPECT_EQ(good_colony_site(c.x, c.y), c.want) << c.what;
        for (const Cell &cell : c.fields)
            set_terrain_at(cell.x, cell.y, ttype("plain"));
        area.user = layer;
    }
}

TEST_F(BuilderTest, ColonySiteSeparation)
{
    // Production does not matter here.
    utypes[town].minimal_size_goal = 0;
    utypes[city].minimal_size_goal = 0;
    struct Case {
        const char *what;
        int type;
        int dist;
        bool dead;
        int separation;
        int want;
    };
    const Case cases[] = {
        {"a town 2 away, separation 3", town, 2, false, 3, 0},
        {"a town 3 away", town, 3, false, 3, 1},
        {"a town 2 away, separation 2", town, 2, false, 2, 1},
        {"a city in the cell", city, 0, false, 3, 0},
        {"a dead city next to it still counts", city, 1, true, 3, 0},
        {"a camp is not advanced", camp, 1, false, 3, 1},
    };
    int x = 2;
    for (const Case &c : cases) {
        const int sy = 4;
        a_unit *u = put(c.type, x + c.dist, sy);
        if (c.dead) {
            // Gone from the map, still in the game's list where it stood.
            kill_unit(u, 0);
            ASSERT_FALSE(alive(u));
            u->x = static_cast<int16_t>(x + c.dist);
            u->y = static_cast<int16_t>(sy);
        }
        set_g_ai_advanced_unit_separation(c.separation);
        EXPECT_EQ(good_colony_site(x, sy), c.want) << c.what;
        // Out of the way of the next case.
        if (c.dead)
            u->x = u->y = -1;
        else
            kill_unit(u, 0);
        x += 2;
    }
}

// The turns one build takes: the tooling up first when the builder lacks
// tooling, then the build itself.
TEST_F(BuilderTest, BuildTurnsAndCompletionTime)
{
    struct Case {
        const char *what;
        int acp, cp, on_creation, per_build, to_create;
        int tooling;   // -1: no tooling array
        int tp_to_build, acp_to_toolup, tp_per_toolup;
        int turns, estimate;
    };
    const Case cases[] = {
        {"(10 - 1) / (3 x 1)", 3, 10, 1, 1, 1, -1, 0, 0, 0, 3, 3},
        {"truncated", 4, 10, 1, 1, 1, -1, 0, 0, 0, 2, 2},
        {"two points a build", 3, 10, 1, 2, 1, -1, 0, 0, 0, 1, 1},
        {"whole on creation", 3, 10, 10, 1, 1, -1, 0, 0, 0, 0, 0},
        {"more than whole: toward zero", 3, 10, 12, 1, 1, -1, 0, 0, 0, 0, 0},
        {"more than whole by 4", 3, 10, 14, 1, 1, -1, 0, 0, 0, -1, -1},
        {"no acp", 0, 10, 1, 1, 1, -1, 0, 0, 0, -1, -1},
        {"no acp, tooling needed", 0, 10, 1, 1, 1, 0, 4, 2, 1, -1, -1},
        {"no points a build", 3, 10, 1, 0, 1, -1, 0, 0, 0, -1, -1},
        {"cannot create", 3, 10, 1, 1, 0, -1, 0, 0, 0, 3, -1},
        {"tooling 2 x 4 / (3 x 1) first", 3, 10, 1, 1, 1, 0, 4, 2, 1, 3, 5},
        {"no tooling array: same", 3, 10, 1, 1, 1, -1, 4, 2, 1, 3, 5},
        {"part tooled: 2 x 1 / 3", 3, 10, 1, 1, 1, 3, 4, 2, 1, 3, 3},
        {"part tooled, 2 points a toolup", 3, 10, 1, 1, 1, 1, 4, 6, 2, 3, 6},
        {"tooled up: toolup not asked", 3, 10, 1, 1, 1, 4, 4, 0, 0, 3, 3},
        {"no acp to tool up", 3, 10, 1, 1, 1, 0, 4, 0, 1, 3, -1},
        {"no points a toolup", 3, 10, 1, 1, 1, 0, 4, 2, 0, 3, -1},
        {"large", 32767, 32767, 0, 32767, 1, 0, 32767, 32767, 1, 0, 32767},
    };
    a_unit *w = put(works, 5, 5);
    init_unit_tooling(w);
    ASSERT_NE(w->tooling, nullptr);
    int16_t *tooling = w->tooling;
    for (const Case &c : cases) {
        utypes[works].acp_per_turn = static_cast<int16_t>(c.acp);
        utypes[tank].cp = static_cast<int16_t>(c.cp);
        pelko_test::set_table("cp-on-creation", works, tank, c.on_creation);
        pelko_test::set_table("cp-per-build", works, tank, c.per_build);
        pelko_test::set_table("acp-to-create", works, tank, c.to_create);
        pelko_test::set_table("tp-to-build", works, tank, c.tp_to_build);
        pelko_test::set_table("acp-to-toolup", works, tank, c.acp_to_toolup);
        pelko_test::set_table("tp-per-toolup", works, tank, c.tp_per_toolup);
        w->tooling = c.tooling < 0 ? nullptr : tooling;
        if (c.tooling >= 0)
            tooling[tank] = static_cast<int16_t>(c.tooling);
        EXPECT_EQ(build_turns(works, tank), c.turns) << c.what;
        EXPECT_EQ(est_completion_time(w, tank), c.estimate) << c.what;
    }
    w->tooling = tooling;
    EXPECT_EQ(build_turns(-1, tank), -1);
    EXPECT_EQ(build_turns(works, numutypes), -1);
    EXPECT_EQ(est_completion_time(w, numutypes), -1);
}

}  // namespace
}  // namespace movetest
