// Roles: collecting, colonizing, defending an area or a unit, exploring
// and attacking, with the theaters of a strategy record built by hand, the
// weights that choose among them and the counts of units sent to each.
#include <set>

#include "tests/ai/roles_fixture.h"

namespace rolestest {
namespace {

TEST_F(RolesTest, OnlyVillagersAreSentToCollect)
{
    for (int u = 0; u < numutypes; ++u)
        EXPECT_EQ(need_this_type_to_collect(ones, u, mtype("food")),
                  strcmp(u_type_name(u), "villager") == 0 ? 1 : 0)
            << u_type_name(u);
}

// The nearest granary's cell within 10, the unit's own cell when none
// gives the material.
TEST_F(RolesTest, CollectorGoesToTheNearestSource)
{
    put("granary", ones, 13, 4);
    put("granary", ones, 10, 6);
    put("granary", twos, 9, 5);  // another side's store does not serve
    struct Case {
        const char *material;
        Cell want;
    };
    for (const Case &c : {Case{"food", {10, 6}}, Case{"wood", {8, 5}}}) {
        a_unit *v = put("villager", ones, 8, 5);
        assign_to_collection(ones, v, mtype(c.material));
        EXPECT_EQ(plan(v), "Improving");
        EXPECT_EQ(agenda(v), "collect " + std::to_string(mtype(c.material)) + " "
                                 + std::to_string(c.want.x) + " " + std::to_string(c.want.y) + ";")
            << c.material;
    }
}

// Candidates are the products the side may build that are advanced or can
// make the colonizer again; one is drawn among them.
TEST_F(RolesTest, ColonizerBuildsAnAllowedProductOrGoesPassive)
{
    const int town = utype("town"), city = utype("city"), shack = utype("shack");
    struct Case {
        std::vector<int> allowed;  // empty: no build vector at all
        std::vector<int> candidates;
    };
    for (const Case &c : {Case{{}, {town, city}}, Case{{city, shack}, {city}},
                          Case{{town}, {town}}, Case{{shack}, {}}}) {
        if (c.allowed.empty()) {
            free(ones->canbuild);
            ones->canbuild = nullptr;
        } else {
            if (ones->canbuild == nullptr)
                ones->canbuild = static_cast<int16_t *>(calloc(numutypes, sizeof(int16_t)));
            for (int u = 0; u < numutypes; ++u)
                ones->canbuild[u] = 0;
            for (int u : c.allowed)
                ones->canbuild[u] = 1;
        }
        std::set<int> picked;
        for (int seed = 1; seed <= 12; ++seed) {
            a_unit *settler = put("settler", ones, 6, 5);
            init_xrandom(seed);
            const int32_t state = randstate;
            const int k = c.candidates.empty() ? -1 : xrandom(static_cast<int>(c.candidates.size()));
            randstate = state;
            const uint64_t before = random_draws;
            assign_to_colonize(ones, settler);
            EXPECT_EQ(random_draws - before, c.candidates.empty() ? 0u : 1u);
            if (c.candidates.empty()) {
                EXPECT_EQ(plan(settler), "Passive");
                EXPECT_EQ(goal(settler), "none");
                continue;
            }
            const int want = c.candidates[k];
            EXPECT_EQ(plan(settler), "Colonizing");
            EXPECT_EQ(goal(settler), "find-spot-to-build " + std::to_string(want) + " 0 0 0");
            EXPECT_EQ(settler->plan->goal->side, ones);
            EXPECT_EQ(settler->plan->goal->tf, 1);
            picked.insert(want);
            leave_cell(settler);
        }
        EXPECT_EQ(picked, std::set<int>(c.candidates.begin(), c.candidates.end()));
    }
}

TEST_F(RolesTest, DefenceHoldsTheTheaterWhereTheUnitStands)
{
    a_theater *west = theater(ones, {2, 2, 8, 6});
    theater(ones, {12, 2, 16, 6});
    a_unit *g = put("guard", ones, 4, 4);
    assign_to_defense(ones, g);
    EXPECT_EQ(plan(g), "Defensive");
    EXPECT_EQ(g->theater, west);
    EXPECT_EQ(goal(g), "vicinity-is-held 5 4 3 2");
    EXPECT_EQ(west->units_assigned[utype("guard")], 1);
    assign_to_defense(ones, put("guard", ones, 5, 4));
    EXPECT_EQ(west->units_assigned[utype("guard")], 2);

    // Outside every theater: no theater, no goal.
    a_unit *out = put("guard", ones, 10, 4);
    assign_to_defense(ones, out);
    EXPECT_EQ(plan(out), "Defensive");
    EXPECT_EQ(out->theater, nullptr);
    EXPECT_EQ(goal(out), "none");
}

// A side whose list of theaters is empty has no theater anywhere, even
// where a cell still names one.
TEST_F(RolesTest, EmptyTheaterListMeansNoTheater)
{
    a_theater *t = theater(ones, {2, 2, 8, 6});
    a_strategy *s = side_strategy(ones);
    s->theaters = nullptr;
    a_unit *g = put("guard", ones, 4, 4);
    assign_to_defense(ones, g);
    EXPECT_EQ(g->theater, nullptr);
    EXPECT_EQ(goal(g), "none");
    EXPECT_EQ(t->units_assigned[utype("guard")], 0);
    s->theaters = t;  // given back with the record
}

TEST_F(RolesTest, DefenderOfAUnitOccupiesIt)
{
    a_unit *base = put("base", ones, 9, 5);
    a_unit *g = put("guard", ones, 7, 5);
    assign_to_defend_unit(g, base);
    EXPECT_EQ(plan(g), "Defensive");
    EXPECT_EQ(goal(g), "occupy " + std::to_string(base->id) + " 0 0 0");
    EXPECT_EQ(g->plan->goal->side, ones);
    EXPECT_EQ(g->plan->goal->tf, 1);
}

// Exploration weights: unexplored share, divided by the distance factor,
// four times for the home front, rounded down to tens; the pick is drawn
// among the theaters that share the top weight, in list order.
TEST_F(RolesTest, ExplorerPicksAmongTheBestRoundedWeights)
{
    struct Spec {
        Box box;
        int size, unexplored;
        bool home;
    };
    struct Case {
        const char *what;
        std::vector<Spec> theaters;  // in creation order: the list is reversed
        std::vector<int> best;       // creation indices that share the top weight
    };
    // The scout stands at (1,5); every box is 2x2 and its centre lies
    // within 7 cells unless it is the far one (16 cells: factor 2 with
    // size 100 on this 20-cell-wide area).
    const Box a{3, 3, 4, 4}, b{6, 3, 7, 4}, c{8, 5, 9, 6}, far{17, 4, 18, 5};
    const Case cases[] = {
        {"37 and 32 both round to 30", {{a, 100, 37, false}, {b, 100, 32, false}}, {0, 1}},
        {"41 rounds to 40 and wins", {{a, 100, 37, false}, {b, 100, 41, false}}, {1}},
        {"home front counts four times", {{a, 100, 12, true}, {b, 100, 39, false}}, {0}},
        {"distance halves 90 to 45, 40", {{far, 100, 90, false}, {b, 100, 41, false}}, {0, 1}},
        {"empty or explored theaters are left out",
         {{a, 0, 50, false}, {b, 100, 0, false}, {c, 100, 5, false}},
         {2}},
    };
    for (const Case &cs : cases) {
        std::set<int> picked;
        for (int seed = 1; seed <= 10; ++seed) {
            free_strategy(ones);
            std::vector<a_theater *> made;
            for (const Spec &sp : cs.theaters) {
                made.push_back(theater(ones, sp.box, sp.unexplored, sp.size));
                if (sp.home)
                    side_strategy(ones)->homefront = made.back();
            }
            std::vector<Cell> unknown;
            for (int x = 1; x < area.width - 1; ++x)
                for (int y = 1; y < area.height - 1; ++y)
                    unknown.push_back({x, y});
            known_but(ones, unknown);
            a_unit *scout = put("scout", ones, 1, 5);
            // The list is newest first: the tied theaters in list order.
            std::vector<a_theater *> tied;
            for (auto it = cs.best.rbegin(); it != cs.best.rend(); ++it)
                tied.push_back(made[*it]);
            init_xrandom(seed);
            const int32_t state = randstate;
            a_theater *want = tied[xrandom(static_cast<int>(tied.size()))];
            randstate = state;
            assign_to_exploration(ones, scout);
            EXPECT_EQ(plan(scout), "Exploratory");
            EXPECT_EQ(scout->theater, want) << cs.what << " seed " << seed;
            for (size_t i = 0; i < made.size(); ++i)
                if (made[i] == scout->theater)
                    picked.insert(static_cast<int>(i));
            leave_cell(scout);
        }
        EXPECT_EQ(picked.size(), cs.best.size()) << cs.what;
    }
}

TEST_F(RolesTest, ExplorerWithoutTheatersKeepsItsPlanWithoutGoal)
{
    a_unit *scout = put("scout", ones, 4, 5);
    const uint64_t before = random_draws;
    assign_to_exploration(ones, scout);
    EXPECT_EQ(random_draws, before);
    EXPECT_EQ(plan(scout), "Exploratory");
    EXPECT_EQ(goal(scout), "none");
}

// The random tries land near the middle of the box and never on its last
// column or row; only the full scan finds a cell there.
TEST_F(RolesTest, ExplorerTriesRandomCellsThenScansTheBox)
{
    a_theater *t = theater(ones, {4, 2, 8, 6});
    const int s = utype("scout");
    {
        known_but(ones, {{8, 6}});
        a_unit *scout = put("scout", ones, 3, 3);
        const uint64_t before = random_draws;
        assign_explorer_to_theater(ones, scout, t);
        EXPECT_EQ(random_draws - before, 4u * 2u * static_cast<uint64_t>(t->size));
        EXPECT_EQ(goal(scout), "vicinity-is-known 8 6 2 2");
        EXPECT_EQ(scout->theater, t);
        EXPECT_EQ(t->units_assigned[s], 1);
    }
    {
        // Every cell unknown: the first try succeeds, x's draws before y's.
        std::vector<Cell> all;
        for (int x = 4; x <= 8; ++x)
            for (int y = 2; y <= 6; ++y)
                all.push_back({x, y});
        known_but(ones, all);
        a_unit *scout = put("scout", ones, 3, 3);
        init_xrandom(7);
        const int32_t state = randstate;
        const int x1 = xrandom(4), x2 = xrandom(4);
        const int y1 = xrandom(4), y2 = xrandom(4);
        randstate = state;
        const uint64_t before = random_draws;
        assign_explorer_to_theater(ones, scout, t);
        EXPECT_EQ(random_draws - before, 4u);
        EXPECT_EQ(goal(scout), "vicinity-is-known " + std::to_string(4 + (x1 + x2) / 2) + " "
                                   + std::to_string(2 + (y1 + y2) / 2) + " 2 2");
        EXPECT_EQ(t->units_assigned[s], 2);
    }
}

// A cell is explorable when some interior neighbour is unknown, or seen
// as terrain the unit's type fits into and survives.
TEST_F(RolesTest, ExplorableCellNeedsAReachableOrUnknownNeighbour)
{
    const int plains = ttype("plains"), water = ttype("water"), marsh = ttype("marsh");
    struct Case {
        const char *what;
        int ring;            // terrain of the six neighbours, all seen
        int odd;             // terrain of the NE neighbour, -1 as the ring
        bool odd_unknown;    // the NE neighbour never seen
        bool capacity_x;     // scouts always fit in water
        bool explorable;
    };
    const Case cases[] = {
        {"only water around", water, -1, false, false, false},
        {"only marsh, where scouts vanish", marsh, -1, false, false, false},
        {"one plains neighbour", water, plains, false, false, true},
        {"one water neighbour never seen", water, water, true, false, true},
        {"water with room for scouts", water, -1, false, true, true},
    };
    const int s = utype("scout");
    for (const Case &c : cases) {
        free_strategy(ones);
        a_theater *t = theater(ones, {9, 4, 9, 4});  // one cell, (9,4)
        set_table("terrain-capacity-x", s, water, c.capacity_x ? 1 : 0);
        std::vector<Cell> unknown = {{9, 4}};
        if (c.odd_unknown)
            unknown.push_back({9, 5});
        known_but(ones, unknown);
        for (int dir = 0; dir < NUMDIRS; ++dir) {
            const int nx = 9 + dirx[dir], ny = 4 + diry[dir];
            const int terrain = dir == 0 && c.odd >= 0 ? c.odd : c.ring;
            set_terrain_at(nx, ny, static_cast<int16_t>(terrain));
            if (ones->terrain_view[cell_index(nx, ny)] != 0)
                ones->terrain_view[cell_index(nx, ny)] = static_cast<uint8_t>(terrain + 1);
        }
        a_unit *scout = put("scout", ones, 3, 3);
        scout->plan->type = PLAN_EXPLORATORY;
        assign_explorer_to_theater(ones, scout, t);
        EXPECT_EQ(goal(scout), c.explorable ? "vicinity-is-known 9 4 0 0" : "none") << c.what;
        EXPECT_EQ(scout->theater, c.explorable ? t : nullptr) << c.what;
        EXPECT_EQ(plan(scout), "Exploratory") << c.what;
    }
}

// Moving an explorer from one theater to another takes it off the first
// count; exploration starts by forgetting the theater without counting.
TEST_F(RolesTest, AssignedCountsGoUpAndDown)
{
    a_theater *a = theater(ones, {2, 2, 4, 4});
    a_theater *b = theater(ones, {12, 2, 14, 4});
    known_but(ones, {{2, 2}, {3, 2}, {12, 2}, {13, 2}});
    const int s = utype("scout");
    a_unit *scout = put("scout", ones, 3, 5);
    assign_explorer_to_theater(ones, scout, a);
    EXPECT_EQ(a->units_assigned[s], 1);
    assign_explorer_to_theater(ones, scout, b);
    EXPECT_EQ(a->units_assigned[s], 0);
    EXPECT_EQ(b->units_assigned[s], 1);
    EXPECT_EQ(scout->theater, b);
    assign_explorer_to_theater(ones, scout, nullptr);
    EXPECT_EQ(b->units_assigned[s], 0);
    EXPECT_EQ(scout->theater, nullptr);

    scout->theater = a;
    a->units_assigned[s] = 5;
    assign_to_exploration(ones, scout);  // both theaters are fully explored
    EXPECT_EQ(a->units_assigned[s], 5);
    EXPECT_EQ(scout->theater, nullptr);
}

// Offence: the home front first when it holds enemies, then the theater
// the unit stands in, then the best weight; only the last counts the unit.
TEST_F(RolesTest, OffenceGoesWhereTheEnemyIs)
{
    const int g = utype("guard");
    a_theater *here = theater(ones, {2, 2, 6, 6});
    a_theater *home = theater(ones, {10, 2, 14, 6});
    a_theater *other = theater(ones, {15, 2, 17, 6});
    other->enemy_strength0 = 9;
    other->enemy_strength = 1;
    side_strategy(ones)->homefront = home;

    home->enemy_strength = 3;
    a_unit *u1 = put("guard", ones, 4, 4);
    assign_to_offense(ones, u1);
    EXPECT_EQ(plan(u1), "Offensive");
    EXPECT_EQ(u1->theater, home);
    EXPECT_EQ(goal(u1), "vicinity-is-held 12 4 5 5");  // isqrt(25) both ways

    home->enemy_strength = 0;
    here->enemy_strength = 2;
    a_unit *u2 = put("guard", ones, 4, 4);
    assign_to_offense(ones, u2);
    EXPECT_EQ(u2->theater, here);
    EXPECT_EQ(goal(u2), "vicinity-is-held 4 4 2 2");

    here->enemy_strength = 0;
    a_unit *u3 = put("guard", ones, 4, 4);
    assign_to_offense(ones, u3);
    EXPECT_EQ(u3->theater, other);
    EXPECT_EQ(goal(u3), "vicinity-is-held 16 4 1 2");
    EXPECT_EQ(other->units_assigned[g], 1);
    EXPECT_EQ(home->units_assigned[g] + here->units_assigned[g], 0);
}

// The weights: enemy_strength0 x 20, halved beyond half the larger
// dimension (20 here), plus the unexplored share x 10; ties go to the
// first in list order.
TEST_F(RolesTest, OffensiveWeights)
{
    struct Spec {
        Box box;
        int strength, strength0, unexplored;
    };
    struct Case {
        const char *what;
        std::vector<Spec> theaters;  // creation order
        int want;                    // creation index, -1: the one here
    };
    // The guard stands at (2,5); near boxes lie within 10, far ones beyond.
    const Box near1{4, 4, 4, 4}, near2{6, 4, 6, 4}, far1{15, 4, 15, 4}, far2{17, 4, 17, 4};
    // Exactly 10 from the guard, and 11.
    const Box at_half{12, 5, 12, 5}, past_half{13, 5, 13, 5};
    const Case cases[] = {
        {"strength decides", {{near1, 1, 2, 0}, {near2, 1, 3, 0}}, 1},
        {"far strength is halved", {{near1, 1, 2, 0}, {far1, 1, 3, 0}}, 0},
        {"at exactly half the larger dimension: not halved", {{near1, 1, 3, 0}, {at_half, 1, 4, 0}}, 1},
        {"one beyond half the larger dimension: halved", {{near1, 1, 3, 0}, {past_half, 1, 4, 0}}, 0},
        {"unexplored share adds", {{near1, 1, 2, 0}, {near2, 0, 2, 1}}, 1},
        {"only unexplored counts too", {{near1, 0, 5, 0}, {far2, 0, 0, 1}}, 1},
        {"equal weights: first in list order", {{near1, 1, 2, 0}, {near2, 1, 2, 0}}, 1},
        {"no candidate: the theater here", {{near1, 0, 5, 0}}, -1},
    };
    const int g = utype("guard");
    for (const Case &c : cases) {
        free_strategy(ones);
        a_theater *here = theater(ones, {1, 4, 2, 6});
        std::vector<a_theater *> made;
        for (const Spec &sp : c.theaters) {
            made.push_back(theater(ones, sp.box, sp.unexplored));
            made.back()->enemy_strength = sp.strength;
            made.back()->enemy_strength0 = sp.strength0;
        }
        a_unit *u = put("guard", ones, 2, 5);
        assign_to_offense(ones, u);
        a_theater *want = c.want < 0 ? here : made[c.want];
        EXPECT_EQ(u->theater, want) << c.what;
        EXPECT_EQ(want->units_assigned[g], 1) << c.what;
    }
}

TEST_F(RolesTest, OffenceWithNoTheaterAtAll)
{
    a_unit *u = put("guard", ones, 2, 5);
    assign_to_offense(ones, u);
    EXPECT_EQ(plan(u), "Offensive");
    EXPECT_EQ(u->theater, nullptr);
    EXPECT_EQ(goal(u), "none");
}

TEST_F(RolesTest, SupportRolesSetOnlyThePlanType)
{
    struct Case {
        void (*assign)(a_side *, a_unit *);
        const char *plan;
    };
    for (const Case &c : {Case{assign_to_explorer_construction, "Exploratory"},
                          Case{assign_to_offense_support, "Offensive"},
                          Case{assign_to_colonization_support, "Colonizing"},
                          Case{assign_to_defense_support, "Defensive"}}) {
        a_unit *b = put("base", ones, 9, 5);
        c.assign(ones, b);
        EXPECT_EQ(plan(b), c.plan);
        EXPECT_EQ(goal(b), "none");
    }
}

}  // namespace
}  // namespace rolestest
