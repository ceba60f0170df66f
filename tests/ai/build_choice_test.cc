// The build choice of a machine player's builder: which types are
// eligible, the two surveys (the explored frontier and the known enemies),
// the transport need of the theaters, the weights of each plan type, the
// placement test beside the builder, the unfinished occupants taken on a
// coin flip, the debug line; the depot a unit builds for itself; and the
// development decisions.
#include <climits>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/mplayer.h"
#include "core/util.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "tests/rules/rules_fixture.h"
#include "world/view.h"

namespace buildchoicetest {
namespace {

using pelko_test::debug_output;
using pelko_test::set_table;

class BuildChoiceTest : public movetest::RulesTest {
  protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        load("build-field");
        final_init();
        reds = side_n(1);
        blues = side_n(2);
        city = utype("city");
        infantry = utype("infantry");
        tank = utype("tank");
        plane = utype("plane");
        ship = utype("ship");
        barge = utype("barge");
        chopper = utype("chopper");
        fort = utype("fort");
        settler = utype("settler");
        coastal = unit("coastal");
        inland = unit("inland");
        set_worths();
    }
    void TearDown() override
    {
        free_strategy(reds);
        RulesTest::TearDown();
    }

    // The machine players' worths as the tests reckon with them: basic hit
    // worths out of a largest of 40, a capture worth against cities, and
    // the classes of movement.
    void set_worths()
    {
        bhw_max = 40;
        set_table("zz-basic-hit-worth", infantry, tank, 20);
        set_table("zz-basic-hit-worth", plane, tank, 40);
        set_table("zz-basic-hit-worth", settler, tank, 10);
        set_table("zz-basic-hit-worth", ship, tank, -9999);
        set_table("zz-basic-capture-worth", infantry, city, 7);
        set_table("zz-basic-capture-worth", ship, tank, -9999);
        for (int u = 0; u < numutypes; ++u) {
            utypes[u].ground = utypes[u].naval = utypes[u].air = 0;
            utypes[u].zz_cw = 0;
        }
        for (int u : {infantry, tank, settler})
            utypes[u].ground = 1;
        for (int u : {ship, barge})
            utypes[u].naval = 1;
        for (int u : {plane, chopper})
            utypes[u].air = 1;
        utypes[settler].zz_cw = 5;
    }

    // The reds know of the blues' two tanks and their city (and of the
    // greens' tank, whom they trust).
    void reds_see_enemies()
    {
        for (const char *sym : {"blue-tank", "blue-tank-2", "blue-city", "green-tank"})
            ASSERT_NE(add_unit_view(reds, unit(sym)), nullptr) << sym;
    }

    struct Choice {
        int type;
        std::string debug;
        uint64_t draws;
    };
    Choice choose(a_unit *builder, int plantype)
    {
        Choice c{};
        const uint64_t before = random_draws;
        c.debug = debug_output(dmfp, DebugM, [&] { c.type = preferred_build_type(reds, builder, plantype); });
        c.draws = random_draws - before;
        return c;
    }
    // The debug line of a choice from the weights given, as "name,weight"
    // in type order.
    static std::string line_for(a_unit *builder, int chosen, const std::string &weights)
    {
        return std::string(unit_desig(builder)) + " preferred build type is " + u_type_name(chosen)
               + " (choices were " + weights + ")\n";
    }
    // The weights shown in the debug line, "" when there were none.
    static std::string shown_weights(const std::string &debug)
    {
        size_t at = debug.find("(choices were ");
        if (at == std::string::npos)
            return "";
        at += 14;
        return debug.substr(at, debug.find(')', at) - at);
    }

    // A theater of the reds' strategy (made when they have none) with the
    // waiting and assigned counts given by type.
    a_theater *theater(std::map<int, int> waiting_by_type, std::map<int, int> assigned_by_type)
    {
        if (side_strategy(reds) == nullptr)
            create_strategy(reds);
        a_theater *th = create_theater(reds);
        EXPECT_NE(th, nullptr);
        for (auto [u, n] : waiting_by_type)
            th->units_waiting[u] = static_cast<int16_t>(n);
        for (auto [u, n] : assigned_by_type)
            th->units_assigned[u] = static_cast<int16_t>(n);
        return th;
    }

    // A new unfinished unit of the type inside the builder.
    a_unit *unfinished_in(int type, a_unit *builder)
    {
        a_unit *u = create_unit(type, 1);
        EXPECT_NE(u, nullptr);
        set_unit_side(u, reds);
        u->cp = 1;
        enter_transport(u, builder);
        EXPECT_EQ(u->transport, builder);
        EXPECT_FALSE(completed(u));
        return u;
    }

    static int cap_of_fixture() { return INT32_MAX / numutypes; }

    a_side *reds = nullptr, *blues = nullptr;
    int city = -1, infantry = -1, tank = -1, plane = -1, ship = -1, barge = -1, chopper = -1,
        fort = -1, settler = -1;
    a_unit *coastal = nullptr, *inland = nullptr;
};

TEST_F(BuildChoiceTest, CompletionTimesOfTheFixture)
{
    // The weights below divide by these times over 8: the plane's 16 turns
    // halve its weight; a tank has no time (the city cannot work on it).
    EXPECT_EQ(est_completion_time(coastal, infantry), 8);
    EXPECT_EQ(est_completion_time(coastal, plane), 16);
    EXPECT_EQ(est_completion_time(coastal, fort), 4);
    EXPECT_EQ(est_completion_time(coastal, tank), -1);
    EXPECT_EQ(est_completion_time(coastal, city), -1);
}

// Without known enemies every eligible type weighs 1; what cannot be put
// next to the builder drops out, and the draw is one select among the rest.
TEST_F(BuildChoiceTest, NoEnemiesGiveEveryPlaceableEligibleTypeOne)
{
    Choice c = choose(inland, PLAN_OFFENSIVE);
    EXPECT_EQ(shown_weights(c.debug), "infantry,1 plane,1 chopper,1 fort,1 settler,1");
    EXPECT_EQ(c.debug, line_for(inland, c.type, shown_weights(c.debug)));
    EXPECT_EQ(c.draws, 1u);

    // By the sea the ships and the barge can be put down too.
    c = choose(coastal, PLAN_OFFENSIVE);
    EXPECT_EQ(shown_weights(c.debug),
              "infantry,1 plane,1 ship,1 barge,1 chopper,1 fort,1 settler,1");

    // Each placeable type comes up, the others never.
    std::map<int, int> seen;
    init_xrandom(11);
    for (int i = 0; i < 200; ++i)
        ++seen[preferred_build_type(reds, inland, PLAN_OFFENSIVE)];
    EXPECT_EQ(seen.size(), 5u);
    for (int u : {infantry, plane, chopper, fort, settler})
        EXPECT_GT(seen[u], 15) << u_type_name(u);
}

TEST_F(BuildChoiceTest, EligibilityNeedsCreationTimeAndPermission)
{
    // The side may not build settlers or forts now.
    ASSERT_NE(reds->canbuild, nullptr);
    for (int u = 0; u < numutypes; ++u)
        ASSERT_EQ(reds->canbuild[u], 1) << u_type_name(u);
    reds->canbuild[settler] = reds->canbuild[fort] = 0;
    EXPECT_EQ(shown_weights(choose(inland, PLAN_OFFENSIVE).debug), "infantry,1 plane,1 chopper,1");

    // Nothing at all: no draw, and the line says so.
    for (int u = 0; u < numutypes; ++u)
        reds->canbuild[u] = 0;
    Choice c = choose(inland, PLAN_OFFENSIVE);
    EXPECT_EQ(c.type, -1);
    EXPECT_EQ(c.debug, std::string(unit_desig(inland)) + " preferred build type is nothing (no choices)\n");
    EXPECT_EQ(c.draws, 0u);

    // A side without the vector may build everything.
    int16_t *canbuild = reds->canbuild;
    reds->canbuild = nullptr;
    EXPECT_EQ(shown_weights(choose(inland, PLAN_OFFENSIVE).debug),
              "infantry,1 plane,1 chopper,1 fort,1 settler,1");
    reds->canbuild = canbuild;

    // A builder that makes nothing, and no builder.
    a_unit *soldier = place(infantry, reds, 3, 3);
    EXPECT_EQ(choose(soldier, PLAN_OFFENSIVE).type, -1);
    EXPECT_EQ(preferred_build_type(reds, nullptr, PLAN_OFFENSIVE), -1);
    EXPECT_EQ(preferred_build_type(nullptr, inland, PLAN_OFFENSIVE), -1);
}

// Known enemies: two blue tanks and a blue city seen; the greens' tank is
// trusted.  Per tank the infantry is worth 20 x 100 / 40 = 50, the plane
// 100 (halved by its 16 turns), the settler 25; a city is worth a capture
// of 7 to the infantry.
TEST_F(BuildChoiceTest, WeightsOfEachPlanType)
{
    reds_see_enemies();
    struct Case {
        const char *what;
        a_unit *builder;
        int plantype;
        const char *weights;
    };
    const Case cases[] = {
        {"offensive", coastal, PLAN_OFFENSIVE,
         "infantry,107 plane,100 ship,1 barge,1 chopper,1 fort,1 settler,50"},
        {"offensive inland drops the ships", inland, PLAN_OFFENSIVE,
         "infantry,107 plane,100 chopper,1 fort,1 settler,50"},
        {"defensive keeps them anyway", inland, PLAN_DEFENSIVE,
         "infantry,107 plane,100 ship,1 barge,1 chopper,1 fort,1 settler,50"},
        {"random counts as offensive", inland, PLAN_RANDOM,
         "infantry,107 plane,100 chopper,1 fort,1 settler,50"},
        {"passive counts as offensive", inland, PLAN_PASSIVE,
         "infantry,107 plane,100 chopper,1 fort,1 settler,50"},
        {"colonizing wants colonizing worth", coastal, PLAN_COLONIZING, "settler,50"},
        {"improving wants what stays put", coastal, PLAN_IMPROVING, "fort,1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Choice got = choose(c.builder, c.plantype);
        EXPECT_EQ(shown_weights(got.debug), c.weights);
        EXPECT_EQ(got.debug, line_for(c.builder, got.type, c.weights));
    }
}

TEST_F(BuildChoiceTest, ColonizingWithoutEnemiesStillWeighsOne)
{
    EXPECT_EQ(shown_weights(choose(coastal, PLAN_COLONIZING).debug), "settler,1");
    utypes[settler].zz_cw = 0;
    utypes[plane].zz_cw = 3;
    Choice c = choose(coastal, PLAN_COLONIZING);
    EXPECT_EQ(shown_weights(c.debug), "plane,1");
    EXPECT_EQ(c.type, plane);
}

// The survey of enemies reads the views of a side that does not see all,
// and the real units with their occupants for one that does.
TEST_F(BuildChoiceTest, EnemySurveyByViewsOrByRealUnits)
{
    reds_see_enemies();
    // The tank leaves without the reds seeing it go; a blue tank they never
    // saw rides in the blue city.
    a_unit *gone = unit("blue-tank");
    ASSERT_EQ(change_cell(gone, 8, 1), 1);
    a_unit *hidden = create_unit(tank, 1);
    set_unit_side(hidden, blues);
    enter_transport(hidden, unit("blue-city"));
    ASSERT_EQ(hidden->transport, unit("blue-city"));

    // Views: still two tanks where they were seen.
    EXPECT_EQ(shown_weights(choose(inland, PLAN_OFFENSIVE).debug),
              "infantry,107 plane,100 chopper,1 fort,1 settler,50");
    // Everything real: three tanks (one an occupant) and the city.
    reds->see_all = 1;
    EXPECT_EQ(shown_weights(choose(inland, PLAN_OFFENSIVE).debug),
              "infantry,157 plane,150 chopper,1 fort,1 settler,75");
    // Trusting the blues leaves nobody to fight.
    set_trust(reds, blues, 1);
    EXPECT_EQ(shown_weights(choose(inland, PLAN_OFFENSIVE).debug),
              "infantry,1 plane,1 chopper,1 fort,1 settler,1");
}

// The survey finds the side's views through the cells that hold any as
// the walk of every cell does: random stacks of views of every side and
// type, in the edge rows too, added and removed, with and without trust.
TEST_F(BuildChoiceTest, EnemySurveyByViewCellsAgreesWithTheWalk)
{
    std::mt19937 pick(5);
    auto below = [&](int n) { return static_cast<int>(pick() % static_cast<unsigned>(n)); };
    std::vector<a_unit_view *> held;
    int64_t counted = 0;
    for (int step = 0; step < 400; ++step) {
        if (held.empty() || below(4) != 0) {
            a_unit_view *v = create_bare_unit_view();
            v->id = 1000 + step;
            v->type = static_cast<int16_t>(below(numutypes));
            v->siden = static_cast<int16_t>(below(3));
            v->unit = nullptr;
            v->occupant = v->transport = v->nexthere = nullptr;
            // Crowded cells now and then.
            const int x = below(2) == 0 ? 2 : below(area.width);
            const int y = below(2) == 0 ? 1 : below(area.height);
            add_unit_view_raw(reds, v, x, y);
            held.push_back(v);
        } else {
            const size_t k = static_cast<size_t>(below(static_cast<int>(held.size())));
            ASSERT_EQ(remove_unit_view(reds, held[k]), 1);
            held.erase(held.begin() + static_cast<long>(k));
        }
        if (step % 40 != 39)
            continue;
        set_trust(reds, blues, step % 80 == 79 ? 1 : 0);
        const std::vector<int64_t> walked = enemy_survey(reds, true);
        EXPECT_EQ(enemy_survey(reds, false), walked) << step;
        for (int64_t n : walked)
            counted += n;
    }
    EXPECT_GT(counted, 100);
}

// The frontier: seen cells with an unseen neighbour, by terrain.  The
// reds have seen the coastal city's cell and its six neighbours: four of
// plain and two of sea on the rim.
TEST_F(BuildChoiceTest, ExploratoryWeightsFromTheFrontier)
{
    ASSERT_NE(reds->terrain_view, nullptr);
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y)
            reds->terrain_view[cell_index(x, y)] = 0;
    reds->terrain_view[cell_index(7, 4)] = 1;
    for (int dir = 0; dir < NUMDIRS; ++dir) {
        int nx = 0, ny = 0;
        ASSERT_TRUE(point_in_dir(7, 4, dir, &nx, &ny));
        reds->terrain_view[cell_index(nx, ny)] = static_cast<uint8_t>(terrain_at(nx, ny) + 1);
    }
    // Plain 4 of 6: 80 / 6 = 13 for those who walk; sea 2 of 6: 40 / 6 = 6
    // for the boats; 20 for those who fly, the plane's halved; the fort
    // reaches nothing and keeps 1.  Enemies count for nothing here.
    reds_see_enemies();
    const std::string frontier_weights =
        "infantry,13 plane,10 ship,6 barge,6 chopper,20 fort,1 settler,13";
    EXPECT_EQ(shown_weights(choose(coastal, PLAN_EXPLORATORY).debug), frontier_weights);

    // Without a terrain view every cell counts as seen: the frontier is the
    // two edge rows, the southern of sea and the northern of plain.
    uint8_t *view = reds->terrain_view;
    reds->terrain_view = nullptr;
    const std::string edge_weights =
        "infantry,10 plane,10 ship,10 barge,10 chopper,20 fort,1 settler,10";
    EXPECT_EQ(shown_weights(choose(coastal, PLAN_EXPLORATORY).debug), edge_weights);
    reds->terrain_view = view;

    // Nothing seen: no frontier at all, and every type reaches all of it.
    for (int x = 0; x < area.width; ++x)
        for (int y = 0; y < area.height; ++y)
            reds->terrain_view[cell_index(x, y)] = 0;
    EXPECT_EQ(shown_weights(choose(coastal, PLAN_EXPLORATORY).debug),
              "infantry,20 plane,10 ship,20 barge,20 chopper,20 fort,20 settler,20");
}

// The frontier taken from the last survey when the layers are the same
// equals the walk of the area: random seen layers and terrain, changed a
// cell or a few at a time (or not at all) between surveys of both sides,
// one of them now and then without a seen layer; no survey draws.
TEST_F(BuildChoiceTest, FrontierFromTheLastSurveyEqualsTheWalk)
{
    ASSERT_NE(reds->terrain_view, nullptr);
    ASSERT_NE(blues->terrain_view, nullptr);
    std::mt19937 pick(11);
    auto below = [&](int n) { return static_cast<int>(pick() % static_cast<unsigned>(n)); };
    const int cells = area.width * area.height;
    for (a_side *side : {reds, blues})
        for (int i = 0; i < cells; ++i)
            side->terrain_view[i] = static_cast<uint8_t>(below(2) == 0 ? 0 : area.terrain[i] + 1);
    int64_t counted = 0;
    int changed_surveys = 0;
    for (int step = 0; step < 300; ++step) {
        a_side *side = below(4) == 0 ? blues : reds;
        uint8_t *view = side->terrain_view;
        switch (below(5)) {
        case 0:  // nothing changed since the last survey
            break;
        case 1:
            area.terrain[below(cells)] = static_cast<int16_t>(below(numttypes));
            ++changed_surveys;
            break;
        case 2:
            side->terrain_view = nullptr;
            break;
        default:
            for (int n = 1 + below(3); n > 0; --n) {
                const int i = below(cells);
                view[i] = static_cast<uint8_t>(view[i] != 0 ? 0 : area.terrain[i] + 1);
            }
            ++changed_surveys;
            break;
        }
        const int32_t state = randstate;
        const uint64_t draws = random_draws;
        const std::vector<int64_t> taken = frontier_survey(side, false);
        const std::vector<int64_t> walked = frontier_survey(side, true);
        ASSERT_EQ(taken, walked) << "step " << step;
        EXPECT_EQ(randstate, state);
        EXPECT_EQ(random_draws, draws);
        side->terrain_view = view;
        for (int64_t n : walked)
            counted += n;
    }
    EXPECT_GT(changed_surveys, 100);
    EXPECT_GT(counted, 1000);
}

// Units waiting for transport where nobody assigned could carry them: the
// carriers are weighed by the waiting units they could take, over all
// theaters.
TEST_F(BuildChoiceTest, TransportNeedDecidesWhenSomeCarrierFits)
{
    reds_see_enemies();
    // Three soldiers wait with no carrier (a city there has room but does
    // not move); two more and four tanks wait where a barge is assigned.
    theater({{infantry, 3}}, {{city, 1}, {fort, 2}});
    theater({{infantry, 2}, {tank, 4}}, {{barge, 1}});
    Choice c = choose(coastal, PLAN_OFFENSIVE);
    EXPECT_EQ(shown_weights(c.debug), "barge,9 chopper,5");
    EXPECT_EQ(c.debug, line_for(coastal, c.type, "barge,9 chopper,5"));
    // The need holds for every plan type.
    EXPECT_EQ(shown_weights(choose(coastal, PLAN_IMPROVING).debug), "barge,9 chopper,5");
    // Inland the barge cannot be put down, even for a defender.
    EXPECT_EQ(shown_weights(choose(inland, PLAN_DEFENSIVE).debug), "chopper,5");
    // With no carrier that can be put down the plan type decides.
    reds->canbuild[chopper] = 0;
    EXPECT_EQ(shown_weights(choose(inland, PLAN_IMPROVING).debug), "fort,1");
}

TEST_F(BuildChoiceTest, NoTransportNeedWhileAssignedCarriersSuffice)
{
    reds_see_enemies();
    const std::string plan_weights = "infantry,107 plane,100 ship,1 barge,1 chopper,1 fort,1 settler,50";
    // Soldiers with a helicopter, tanks with a barge: nothing lacks.
    theater({{infantry, 3}}, {{chopper, 1}});
    theater({{tank, 4}}, {{barge, 1}});
    EXPECT_EQ(shown_weights(choose(coastal, PLAN_OFFENSIVE).debug), plan_weights);
    // A helicopter cannot take tanks: now the tanks lack a carrier.
    theater({{tank, 1}}, {{chopper, 2}});
    EXPECT_EQ(shown_weights(choose(coastal, PLAN_OFFENSIVE).debug), "barge,8 chopper,3");
    // Waiting forts, which nobody carries: the need gives no weight, and
    // the plan type decides.
    free_strategy(reds);
    theater({{fort, 2}}, {});
    EXPECT_EQ(shown_weights(choose(coastal, PLAN_OFFENSIVE).debug), plan_weights);
}

// A ship goes only where its builder touches a sea of at least the
// builder's "minimal-sea-for-docks" cells; this sea has 8.
TEST_F(BuildChoiceTest, NavalPlacementNeedsSeaForDocks)
{
    struct Case {
        int docks;
        a_unit *builder;
        int plantype;
        bool ships;
    };
    const Case cases[] = {
        {8, coastal, PLAN_OFFENSIVE, true},  {9, coastal, PLAN_OFFENSIVE, false},
        {0, coastal, PLAN_OFFENSIVE, true},  {0, inland, PLAN_OFFENSIVE, false},
        {9, coastal, PLAN_DEFENSIVE, true},  {99, inland, PLAN_DEFENSIVE, true},
        {9, coastal, PLAN_EXPLORATORY, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.docks) + (c.builder == coastal ? " coastal " : " inland ")
                     + plantypenames[c.plantype]);
        utypes[city].minimal_sea_for_docks = static_cast<int16_t>(c.docks);
        const std::string w = shown_weights(choose(c.builder, c.plantype).debug);
        EXPECT_EQ(w.find("ship,") != std::string::npos, c.ships) << w;
        EXPECT_EQ(w.find("barge,") != std::string::npos, c.ships) << w;
        EXPECT_NE(w.find("chopper,"), std::string::npos) << w;
    }
}

// A mobile type also needs a neighbouring cell it survives in, fits and
// can afford to enter.
TEST_F(BuildChoiceTest, PlacementNeedsACellToStepInto)
{
    // Helicopters cannot fly into plain from the city any more: none
    // inland, but the coastal city can still put them on the sea.
    set_table("mp-to-enter-terrain", chopper, ttype("plain"), 99);
    EXPECT_EQ(shown_weights(choose(inland, PLAN_OFFENSIVE).debug), "infantry,1 plane,1 fort,1 settler,1");
    EXPECT_EQ(shown_weights(choose(coastal, PLAN_OFFENSIVE).debug),
              "infantry,1 plane,1 ship,1 barge,1 chopper,1 fort,1 settler,1");
    // A type that belongs to no class of movement is never placed.
    utypes[plane].air = 0;
    EXPECT_EQ(shown_weights(choose(inland, PLAN_OFFENSIVE).debug), "infantry,1 fort,1 settler,1");
    // Too small a sea for docks keeps the boats off it, unless a boat also
    // counts as moving on the ground.
    utypes[city].minimal_sea_for_docks = 99;
    utypes[ship].ground = 1;
    EXPECT_EQ(shown_weights(choose(coastal, PLAN_OFFENSIVE).debug),
              "infantry,1 ship,1 chopper,1 fort,1 settler,1");
}

// Unfinished occupants of a type with weight: one coin flip each, in their
// order; the first odd flip takes that type; otherwise the weighted draw.
TEST_F(BuildChoiceTest, UnfinishedOccupantsAreFinishedOnACoinFlip)
{
    a_unit *first = unfinished_in(ship, coastal);
    a_unit *done = unfinished_in(plane, coastal);
    done->cp = static_cast<int16_t>(u_cp(plane));
    a_unit *second = unfinished_in(fort, coastal);
    a_unit *weightless = unfinished_in(tank, coastal);
    ASSERT_TRUE(completed(done));
    // Occupants come in the order the builder holds them.
    std::vector<a_unit *> flipped;
    for (a_unit *o = coastal->occupant; o != nullptr; o = o->nexthere)
        if (o == first || o == second)
            flipped.push_back(o);
    ASSERT_EQ(flipped.size(), 2u);
    (void)weightless;

    int taken[3] = {0, 0, 0};
    for (int seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        // The flips this seed gives, drawn ahead and replayed.
        init_xrandom(seed);
        const bool odd1 = xrandom(257) % 2 == 1;
        const bool odd2 = xrandom(257) % 2 == 1;
        init_xrandom(seed);
        Choice c = choose(coastal, PLAN_OFFENSIVE);
        if (odd1) {
            EXPECT_EQ(c.type, flipped[0]->type);
            EXPECT_EQ(c.draws, 1u);
            EXPECT_EQ(c.debug, std::string(unit_desig(coastal)) + " preferred build type is "
                                   + u_type_name(flipped[0]->type) + " (incomplete occupant)\n");
            ++taken[0];
        } else if (odd2) {
            EXPECT_EQ(c.type, flipped[1]->type);
            EXPECT_EQ(c.draws, 2u);
            ++taken[1];
        } else {
            EXPECT_EQ(c.draws, 3u);
            EXPECT_EQ(c.debug, line_for(coastal, c.type,
                                        "infantry,1 plane,1 ship,1 barge,1 chopper,1 fort,1 settler,1"));
            ++taken[2];
        }
    }
    // All three outcomes happen over the seeds, the first occupant about
    // half of the time.
    for (int n : taken)
        EXPECT_GT(n, 0);
    EXPECT_GT(taken[0], 15);
    EXPECT_LT(taken[0], 45);
}

TEST_F(BuildChoiceTest, UnfinishedOccupantOfAWeightlessTypeIsPassedOver)
{
    unfinished_in(infantry, coastal);
    for (int seed = 1; seed <= 20; ++seed) {
        init_xrandom(seed);
        Choice c = choose(coastal, PLAN_IMPROVING);
        EXPECT_EQ(c.type, fort);
        EXPECT_EQ(c.draws, 1u);
    }
}

// Weights are held to a share of the 32-bit range so that their sum fits.
TEST_F(BuildChoiceTest, HugeWeightsAreCapped)
{
    bhw_max = 1;
    set_table("zz-basic-hit-worth", infantry, tank, 32767);
    set_table("zz-basic-hit-worth", plane, tank, 32767);
    ASSERT_GT(int64_t{3276700} * 80, cap_of_fixture());
    // 80 tanks seen in one cell: 80 x 3276700 would pass the cap.
    for (int i = 0; i < 80; ++i) {
        a_unit_view *v = create_bare_unit_view();
        ASSERT_NE(v, nullptr);
        v->type = static_cast<int16_t>(tank);
        v->siden = 2;
        v->id = 100000 + i;
        v->complete = 1;
        add_unit_view_raw(reds, v, 4, 5);
    }
    const int cap = cap_of_fixture();
    Choice c = choose(inland, PLAN_OFFENSIVE);
    // The plane's 16 turns halve its sum below the cap; settlers are worth
    // 10 x 100 per tank.
    EXPECT_EQ(shown_weights(c.debug), "infantry," + std::to_string(cap)
                                          + " plane,131068000 chopper,1 fort,1 settler,80000");
    EXPECT_EQ(c.draws, 1u);
    EXPECT_TRUE(c.type == infantry || c.type == plane || c.type == chopper || c.type == fort
                || c.type == settler);
}

TEST_F(BuildChoiceTest, DepotForSelf)
{
    struct Case {
        const char *what;
        int infantry_create;  // acp-to-create (city, infantry)
        int want;             // the type of the build task
    };
    // The first type in index order that the city can create and either
    // makes whole at once (and may build) or can work on: the city can
    // create tanks but neither work on them nor make them whole.
    const Case cases[] = {
        {"works on infantry", 1, infantry},
        {"infantry cannot be created: past the tank to the plane", 0, plane},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        set_table("acp-to-create", city, infantry, c.infantry_create);
        a_unit *depot = place(city, reds, 4, 3);
        init_unit_plan(depot);
        std::string debug;
        int got = 0;
        debug = debug_output(dmfp, DebugM, [&] { got = build_depot_for_self(reds, depot); });
        ASSERT_EQ(got, 1);
        ASSERT_NE(depot->plan->tasks, nullptr);
        const a_task *task = depot->plan->tasks;
        EXPECT_EQ(task->type, TASK_BUILD);
        EXPECT_EQ(task->args[0], c.want);
        EXPECT_EQ(task->args[3], 1);
        EXPECT_EQ(task->args[4], 0);
        EXPECT_EQ(task->args[5], 0);
        EXPECT_EQ(task->next, nullptr);
        // The line comes before whatever the task's own setting writes.
        const std::string line =
            std::string(unit_desig(depot)) + " building " + u_type_name(c.want) + " as a depot for itself\n";
        EXPECT_EQ(debug.substr(0, line.size()), line);
    }
}

// Only the fort is offered below: whole at once and allowed, or worked on.
TEST_F(BuildChoiceTest, DepotForSelfWholeAtOnceOrWorkedOn)
{
    for (int u = 0; u < numutypes; ++u)
        if (u != fort)
            set_table("acp-to-create", city, u, 0);
    ASSERT_NE(reds->canbuild, nullptr);
    struct Case {
        const char *what;
        int may_build, creation_cp, build_acp, want;
    };
    const Case cases[] = {
        {"worked on", 1, 1, 1, 1},
        {"worked on though not allowed", 0, 1, 1, 1},
        {"whole at once", 1, 5, 0, 1},
        {"whole at once but not allowed", 0, 5, 0, 0},
        {"neither", 1, 4, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reds->canbuild[fort] = static_cast<int16_t>(c.may_build);
        set_table("cp-on-creation", city, fort, c.creation_cp);
        set_table("acp-to-build", city, fort, c.build_acp);
        clear_task_agenda(inland);
        EXPECT_EQ(build_depot_for_self(reds, inland), c.want);
        if (c.want)
            ASSERT_NE(inland->plan->tasks, nullptr);
        else
            EXPECT_EQ(inland->plan->tasks, nullptr);
    }
}

TEST_F(BuildChoiceTest, CanDevelopOnAndNeedsDevelop)
{
    // A city has 1 acp: developing at 1 acp is within it, at 2 not.
    struct DevCase {
        int acp, want;
    };
    for (const DevCase &c : {DevCase{0, 0}, DevCase{1, 1}, DevCase{2, 0}}) {
        set_table("acp-to-develop", city, settler, c.acp);
        EXPECT_EQ(can_develop_on(city, settler), c.want) << c.acp;
    }
    EXPECT_EQ(can_develop_on(-1, settler), 0);
    EXPECT_EQ(can_develop_on(city, numutypes), 0);

    // A second city type to build: the settler then creates two types.
    set_table("acp-to-create", settler, city, 1);
    set_table("acp-to-create", settler, fort, 1);
    if (reds->tech == nullptr)
        reds->tech = static_cast<int16_t *>(xmalloc(numutypes * sizeof(int16_t)));
    struct NeedCase {
        const char *what;
        int game_class, tech, to_build, tech_max, creates_fort, want;
    };
    const NeedCase cases[] = {
        {"time game, below", gc_time, 2, 5, 5, 1, 1},
        {"to-build above max", gc_time, 2, 6, 5, 1, 1},
        {"reached", gc_time, 5, 5, 5, 1, 0},
        {"to-build below max", gc_time, 2, 4, 5, 1, 0},
        {"creates only one type", gc_time, 2, 5, 5, 0, 0},
        {"plain game", gc_none, 2, 5, 5, 1, 0},
        {"standard game", gc_standard, 2, 5, 5, 1, 0},
        {"advanced game", gc_advanced, 2, 5, 5, 1, 0},
    };
    for (const NeedCase &c : cases) {
        SCOPED_TRACE(c.what);
        game_class = c.game_class;
        reds->tech[settler] = static_cast<int16_t>(c.tech);
        utypes[settler].tech_to_build = static_cast<int16_t>(c.to_build);
        utypes[settler].tech_max = static_cast<int16_t>(c.tech_max);
        set_table("acp-to-create", settler, fort, c.creates_fort);
        EXPECT_EQ(needs_develop(reds, settler), c.want);
    }
    game_class = gc_time;
    EXPECT_EQ(needs_develop(reds, -1), 0);
    EXPECT_EQ(needs_develop(nullptr, settler), 0);
    game_class = 0;
}

TEST_F(BuildChoiceTest, AssignToDevelopOn)
{
    utypes[settler].tech_to_build = 4;
    int got = 0;
    std::string debug = debug_output(dmfp, DebugM, [&] { got = assign_to_develop_on(reds, inland, settler); });
    EXPECT_EQ(got, 0);
    EXPECT_EQ(debug, std::string(unit_desig(inland)) + " cannot develop on settler!\n");
    EXPECT_EQ(inland->plan->tasks, nullptr);

    set_table("acp-to-develop", city, settler, 1);
    std::string who = unit_desig(inland);
    debug = debug_output(dmfp, DebugM, [&] { got = assign_to_develop_on(reds, inland, settler); });
    EXPECT_EQ(got, 1);
    const std::string line = who + " will develop for " + side_desig(reds) + " on settler (to level 4)\n";
    EXPECT_EQ(debug.substr(0, line.size()), line);
    EXPECT_EQ(inland->plan->type, PLAN_IMPROVING);
    ASSERT_NE(inland->plan->tasks, nullptr);
    EXPECT_EQ(inland->plan->tasks->type, TASK_DEVELOP);
    EXPECT_EQ(inland->plan->tasks->args[0], settler);
    EXPECT_EQ(inland->plan->tasks->args[1], 4);
}

}  // namespace
}  // namespace buildchoicetest
