// Looking at cells: terrain, certain and chance sightings with their draws
// counted, people who see, stale views, mistaken types, what every side
// does as units enter and leave cells, waking, tracking and borders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/world/vision_fixture.h"

namespace vision_test {
namespace {

// Adds two helpers to the vision fixture for tests that define types and tables, start the sides,
// place units and then look at a cell. Results are read back from the side's views, from the
// recorded cell_calls, and from randstate, whose movement shows how many random draws a look took.
// Because place and leave_cell can themselves cause looks, the tests clear the recorded calls or
// save randstate just before the step they measure.
class LookTest : public VisionTest {
  protected:
    // Sets every cell of a unit-by-unit table.
    static void fill_table(const char *name, int value)
    {
        // Covers the unit types that exist at the time of the call, including each type against
        // itself, so types have to be defined first.
        for (int i = 0; i < numutypes; ++i)
            for (int j = 0; j < numutypes; ++j)
                set_table(name, i, j, value);
    }
    // Writes the coverage count directly, replacing whatever units had contributed. A test can
    // thus give sight to a side without units, or take it away with 0. The side's coverage array
    // must already exist.
    static void cover(a_side *side, int x, int y, int count)
    {
        side->coverage[cell_index(x, y)] = static_cast<int16_t>(count);
    }
};

// A cell test that rejects every cell. Passed to search_around, it makes the search go through all
// its rings and take the same draws as a search inside see_cell that finds nobody.
int never(int, int) { return 0; }

TEST_F(LookTest, TerrainIsRecordedUnlessKnownAndAlwaysSeen)
{
    // The hill is defined second and is recorded as 2, the first type as 1, so that 0 can mean
    // unknown. A known value of 5 matches neither terrain and shows whether the look wrote to the
    // entry. Flags of 0 mean that no call at all is expected.
    struct Case {
        int always;
        int known_before;
        int want_view;
        int want_date;
        int want_flags;
    } cases[] = {
        {1, 5, 5, 2, 0},   // known, always seen: untouched
        {1, 0, 2, 2, 3},   // unknown: recorded, no date kept
        {0, 5, 2, 7, 3},   // seen as it goes: recorded with the date
        {0, 0, 2, 7, 3},
    };
    utype("scout");
    roomy_ttype("plain");
    int hill = roomy_ttype("hill");
    start(1);
    set_terrain_at(4, 4, hill);
    set_g_turn(7);
    for (const Case &c : cases) {
        set_g_see_terrain_always(c.always);
        a_side *s = sides[1];
        // The flag is off around init_view so that the terrain arrays exist even for the cases
        // that run with it on; the lines below write into both arrays.
        if (s->terrain_view == nullptr) {
            set_g_see_terrain_always(0);
            init_view(s);
            set_g_see_terrain_always(c.always);
        }
        cover(s, 4, 4, 1);
        s->terrain_view[cell_index(4, 4)] = static_cast<uint8_t>(c.known_before);
        // The old date 2 differs from the current turn 7, so afterwards 2 means the date was left
        // alone and 7 that it was written.
        s->terrain_view_dates[cell_index(4, 4)] = 2;
        headless::clear();
        // The result tells whether a unit was seen. It stays 0 here even when terrain is recorded,
        // because the cell is empty.
        EXPECT_EQ(see_cell(s, 4, 4), 0);
        EXPECT_EQ(s->terrain_view[cell_index(4, 4)], c.want_view) << c.always << c.known_before;
        EXPECT_EQ(s->terrain_view_dates[cell_index(4, 4)], c.want_date);
        std::vector<std::string> want;
        if (c.want_flags)
            want.push_back("s1 4 4 " + std::to_string(c.want_flags));
        EXPECT_EQ(cell_calls(), want) << c.always << c.known_before;
    }
    // Uncovered or outside the area: nothing.
    cover(sides[1], 4, 4, 0);
    // Set back to unknown, so that a look that recorded the terrain without coverage would show up
    // as a nonzero entry.
    sides[1]->terrain_view[cell_index(4, 4)] = 0;
    EXPECT_EQ(see_cell(sides[1], 4, 4), 0);
    EXPECT_EQ(sides[1]->terrain_view[cell_index(4, 4)], 0);
    EXPECT_EQ(see_cell(sides[1], -1, 4), 0);
}

TEST_F(LookTest, VisibilityDecidesWithoutSeeChances)
{
    // A chance of 100 or more, or of 0, is settled without a draw; one in between costs one draw.
    // No see chances are set here, so visibility alone decides.
    struct Case {
        int visibility;
        int road_visibility;  // -1: no road in the cell
        int draws;
    } cases[] = {
        {100, -1, 0}, {0, -1, 0}, {250, 40, 0}, {50, -1, 1}, {100, 30, 1}, {150, 0, 0},
    };
    for (const Case &c : cases) {
        // The framework calls SetUp once per test, so a loop that needs new types and tables for
        // each case resets the engine and calls it again itself.
        reset_engine();
        VisionTest::SetUp();
        int tank = utype("tank");
        int plain = roomy_ttype("plain");
        int road = ttype("road", 2);
        set_table("visibility", tank, plain, c.visibility);
        set_table("visibility", tank, road, c.road_visibility < 0 ? 100 : c.road_visibility);
        start(2);
        if (c.road_visibility >= 0) {
            allocate_area_aux_terrain(road);
            set_aux_terrain_at(CX, CY, road, 1);
        }
        views_for_all();
        a_unit *unit = place(tank, sides[1], CX, CY);
        // Side 2 has no units, so its only sight of the cell is this count of 1.
        cover(sides[2], CX, CY, 1);
        int32_t before = randstate;
        int seen = see_cell(sides[2], CX, CY);
        EXPECT_EQ(draws_between(before, randstate), c.draws) << c.visibility;
        // The road scales the visibility of the ground in percent: 250 * 40 / 100 = 100 is
        // certain, 100 * 30 / 100 = 30 needs a draw, and 150 * 0 / 100 = 0 can never succeed.
        int64_t chance = c.visibility;
        if (c.road_visibility >= 0)
            chance = chance * c.road_visibility / 100;
        int32_t after = randstate;
        // Rewinds the generator and repeats the decision by hand. Ending in the same state as
        // see_cell proves that both took the same draws, and it also requires probability(0) to
        // take none.
        randstate = before;
        int want = chance >= 100 ? 1 : probability(static_cast<int>(chance));
        EXPECT_EQ(randstate, after);
        EXPECT_EQ(seen, want) << c.visibility;
        EXPECT_EQ(view_ids_at(sides[2], CX, CY).size(), want ? 1u : 0u);
        ASSERT_NE(unit, nullptr);
    }
}

TEST_F(LookTest, SeeChancesAreTriedInTheStackThenAroundThenInTheCell)
{
    // A search with range 2 that finds nobody costs one draw for its turn and two for its rings, 3
    // in all; one that succeeds in the first ring costs 2. The third case has range 1, because
    // see-chance stays at 100 and only the chances in the stack and next door are lowered. Chances
    // of 0 and 100 add no draws of their own.
    struct Case {
        const char *what;
        int at, adj, see;  // see-chance-at, -adjacent and see-chance
        int visibility;
        int range;         // of the search around
        bool seen;
        int draws;         // the search draws its turn and one per ring
    } cases[] = {
        {"the same stack sees", 100, 0, 0, 100, 2, true, 0},
        {"the neighbour sees", 0, 100, 0, 100, 2, true, 2},
        {"only the cell itself", 0, 0, 100, 100, 1, true, 2},
        {"nobody", 0, 0, 0, 100, 2, false, 3},
        {"hidden by terrain, the same stack sees", 100, 0, 0, 0, 2, true, 0},
        {"hidden by terrain from the neighbour", 0, 100, 0, 0, 2, false, 3},
    };
    for (const Case &c : cases) {
        reset_engine();
        VisionTest::SetUp();
        int tank = utype("tank");
        int scout = utype("scout");
        int plain = roomy_ttype("plain");
        // The tank sees no further than its own cell, while the scout covers the target from next
        // door. That makes the scout the neighbour which the search around can find.
        utypes[scout].vision_range = 2;
        utypes[tank].vision_range = 0;
        set_table("visibility", tank, plain, c.visibility);
        fill_table("see-chance-at", c.at);
        fill_table("see-chance-adjacent", c.adj);
        fill_table("see-chance", c.see);
        start(2);
        views_for_all();
        place(tank, sides[1], CX, CY);
        place(tank, sides[2], CX, CY);
        place(scout, sides[2], CX + 1, CY);
        ASSERT_GE(sides[2]->coverage[cell_index(CX, CY)], 1);
        // Works out the globals from the tables just set, so that the search range, on which the
        // expected draws depend, is checked before the look.
        compute_see_chances();
        ASSERT_EQ(max_see_chance_range, c.range) << c.what;
        int32_t before = randstate;
        // The side's own unit there is always seen.
        EXPECT_EQ(see_cell(sides[2], CX, CY), 1) << c.what;
        EXPECT_EQ(draws_between(before, randstate), c.draws) << c.what;
        // The result of see_cell is 1 in every case because of the side's own tank, so only the
        // number of views tells whether the enemy was seen: 2 with it, 1 without.
        EXPECT_EQ(view_ids_at(sides[2], CX, CY).size(), c.seen ? 2u : 1u) << c.what;
    }
}

TEST_F(LookTest, ALookerMistakesTheTypeWithTheDrawsOfTheRules)
{
    int tank = utype("tank");
    int truck = utype("truck");
    int jeep = utype("jeep");
    int scout = utype("scout");
    roomy_ttype("plain");
    utypes[scout].vision_range = 2;
    utypes[tank].vision_range = 0;
    // Chances of mistakes are out of 10000, and a draw from 0 to 9999 is always below this one, so
    // each look at the tank is mistaken.
    set_table("see-mistake-chance", scout, tank, 10000);
    // The look-alikes are weighted 1 and 3, 4 in total: a draw of 0 gives the truck, and 1, 2 or 3
    // the jeep.
    set_table("looks-like", tank, truck, 1);
    set_table("looks-like", tank, jeep, 3);
    start(2);
    views_for_all();
    int picked_truck = 0, picked_jeep = 0;
    for (int seed = 1; seed <= 40; ++seed) {
        a_unit *unit = place(tank, sides[1], CX, CY);
        a_unit *looker = place(scout, sides[2], CX, CY);
        ASSERT_EQ(sides[2]->coverage[cell_index(CX, CY)], 1);
        // Seeded after both units are placed, so that looks made while placing them cannot shift
        // the draws under test.
        init_xrandom(seed);
        int32_t before = randstate;
        // The owner's own look at the cell was made already.
        a_unit_view *old = unit_view_with_id(sides[2], unit->id);
        if (old != nullptr)
            remove_unit_view(sides[2], old);
        EXPECT_EQ(see_cell(sides[2], CX, CY), 1);
        int32_t after = randstate;
        a_unit_view *view = unit_view_with_id(sides[2], unit->id);
        ASSERT_NE(view, nullptr);
        // By hand: the search around for a looker (none there), then the
        // mistake chance and the pick among the look-alikes.
        randstate = before;
        int rx, ry;
        search_around(CX, CY, max_see_mistake_range, never, &rx, &ry, 1);
        // Needed for the draw it takes: without it the pick below would be made from the wrong
        // place in the sequence.
        ASSERT_LT(xrandom(10000), 10000);
        int draw = xrandom(4);
        EXPECT_EQ(randstate, after);
        EXPECT_EQ(view->type, draw < 1 ? truck : jeep);
        (view->type == truck ? picked_truck : picked_jeep)++;
        // Both units leave so that the next seed again finds one target and one looker, with a
        // coverage of 1.
        leave_cell(unit);
        leave_cell(looker);
    }
    EXPECT_GT(picked_truck, 0);
    EXPECT_GT(picked_jeep, picked_truck);
}

TEST_F(LookTest, PeopleWhoAlwaysSeeShowEveryUnitInTheirCells)
{
    int tank = utype("tank");
    int plain = roomy_ttype("plain");
    // With a visibility of 0 an ordinary look would never find the tanks, so whatever is seen
    // below is seen by the people of side 2.
    set_table("visibility", tank, plain, 0);
    start(2);
    allocate_area_people_sides();
    set_people_side_at(CX, CY, sides[2]->id);
    views_for_all();
    // Side 2 has no units; this count comes from its people alone. It has to be there before the
    // tanks arrive, since the looks made on their entry are what the test checks.
    ASSERT_EQ(sides[2]->coverage[cell_index(CX, CY)], 1);
    place(tank, sides[1], CX, CY);
    place(tank, sides[1], CX, CY);
    place(tank, sides[1], CX + 1, CY);
    EXPECT_EQ(view_ids_at(sides[2], CX, CY).size(), 2u);
    EXPECT_EQ(view_ids_at(sides[2], CX + 1, CY).size(), 0u);
    EXPECT_EQ(people_always_see, 1);
    EXPECT_EQ(any_people_see_chances, 1);
}

TEST_F(LookTest, ALookReplacesStaleViewsThenSeesTheStackInOrder)
{
    int tank = utype("tank");
    roomy_ttype("plain");
    start(2);
    views_for_all();
    a_side *seer = sides[2];
    // Two units seen at C, which leave it unseen; two others come in, one
    // of them last seen at E.
    a_unit *a1 = place(tank, sides[1], CX, CY);
    a_unit *a2 = place(tank, sides[1], CX, CY);
    a_unit *b1 = place(tank, sides[1], CX - 2, CY);
    // The views are added by hand, because side 2 has no coverage and would not get them from the
    // units' arrival.
    a_unit_view *va1 = add_unit_view(seer, a1);
    a_unit_view *va2 = add_unit_view(seer, a2);
    a_unit_view *vb1 = add_unit_view(seer, b1);
    ASSERT_EQ(change_cell(a1, CX + 3, CY), 1);
    ASSERT_EQ(change_cell(a2, CX + 3, CY + 1), 1);
    ASSERT_EQ(change_cell(b1, CX, CY), 1);
    a_unit *b2 = place(tank, sides[1], CX, CY);
    // Without coverage nothing corrects the views: the units that left are still shown and the one
    // that came in is not.
    ASSERT_EQ(view_ids_at(seer, CX, CY), (std::vector<int>{a1->id, a2->id}));
    std::vector<int> stack = {unit_at(CX, CY)->id, unit_at(CX, CY)->nexthere->id};
    headless::clear();
    cover(seer, CX, CY, 1);
    EXPECT_EQ(see_cell(seer, CX, CY), 1);
    std::vector<int> now = view_ids_at(seer, CX, CY);
    // The stack order no longer matters here, as the views are compared by id in rising order.
    std::sort(stack.begin(), stack.end());
    EXPECT_EQ(now, stack);
    // The stale records went back first, a1's then a2's; then b1 (first in
    // the stack) gave back its view at E and took that record again, and b2
    // took a2's.
    ASSERT_EQ(unit_at(CX, CY), b1);
    // Free records are reused last in, first out. After va1 and va2 go back, the list is va2, va1;
    // b1 puts vb1 on top and takes it straight back, b2 takes va2, and va1 is left at the head.
    EXPECT_EQ(unit_view_with_id(seer, b1->id), vb1);
    EXPECT_EQ(unit_view_with_id(seer, b2->id), va2);
    EXPECT_EQ(freeviews, va1);
    // b1's view at E is dropped and E redrawn before the cell itself.
    EXPECT_EQ(cell_calls(), (std::vector<std::string>{"s2 3 5 1", "s2 5 5 3"}));
    EXPECT_EQ(unit_view_at(seer, CX - 2, CY), nullptr);
    ASSERT_NE(b2, nullptr);
}

TEST_F(LookTest, ASideSeeingAllOrLookingExactlyNeedsNoCoverage)
{
    int tank = utype("tank");
    int plain = roomy_ttype("plain");
    set_table("visibility", tank, plain, 0);
    start(3);
    views_for_all();
    // Stands in for both coverage and visibility: the two tanks are found although the table says
    // 0.
    sides[3]->see_all = 1;
    a_unit *unit = place(tank, sides[1], CX, CY);
    a_unit *other = place(tank, sides[1], CX, CY);
    headless::clear();
    EXPECT_EQ(see_cell(sides[3], CX, CY), 1);
    // An empty cell gives 0 but is still reported for redrawing, which is why two calls are
    // expected below.
    EXPECT_EQ(see_cell(sides[3], CX + 1, CY), 0);
    EXPECT_EQ(cell_calls(), (std::vector<std::string>{"s3 5 5 3", "s3 6 5 3"}));
    headless::clear();
    ASSERT_EQ(sides[2]->coverage[cell_index(CX, CY)], 0);
    // Even with terrain taken as always seen, a cell not yet known is recorded by an exact look.
    set_g_see_terrain_always(1);
    see_exact(sides[2], CX, CY);
    EXPECT_EQ(view_ids_at(sides[2], CX, CY).size(), 2u);
    EXPECT_EQ(sides[2]->terrain_view[cell_index(CX, CY)], 1);
    EXPECT_EQ(cell_calls(), std::vector<std::string>{"s2 5 5 3"});
    // Nothing new: no redraw.
    headless::clear();
    see_exact(sides[2], CX, CY);
    // The second look at an unchanged cell is expected to give the same single call as the first.
    EXPECT_EQ(cell_calls(), std::vector<std::string>{"s2 5 5 3"});
    // Coordinates outside the area must simply be ignored.
    see_exact(sides[2], -5, 99);
    ASSERT_NE(unit, other);
}

TEST_F(LookTest, LeavingAnUncoveredCellDropsTheSidesOwnViews)
{
    int tank = utype("tank");
    roomy_ttype("plain");
    // A range of -1 keeps a unit from covering even its own cell, where 0 would still cover that
    // one.
    utypes[tank].vision_range = -1;
    start(2);
    views_for_all();
    a_unit *own = place(tank, sides[1], CX, CY);
    a_unit *theirs = place(tank, sides[2], CX, CY);
    add_unit_view(sides[1], own);
    add_unit_view(sides[1], theirs);
    ASSERT_EQ(view_ids_at(sides[1], CX, CY).size(), 2u);
    headless::clear();
    leave_cell(theirs);
    // The other side's unit keeps its view; the own one goes.
    EXPECT_EQ(view_ids_at(sides[1], CX, CY), std::vector<int>{theirs->id});
    std::vector<std::string> calls = cell_calls();
    ASSERT_FALSE(calls.empty());
    // Only the last call is compared, since leaving the cell may report others before it.
    EXPECT_EQ(calls.back(), "s1 5 5 1");
    // A covered cell keeps its views.
    add_unit_view(sides[1], own);
    cover(sides[1], CX, CY, 1);
    a_unit *passer = place(tank, sides[1], CX + 1, CY);
    leave_cell(passer);
    reset_view(sides[1]);
    EXPECT_EQ(view_ids_at(sides[1], CX, CY).size(), 2u);
    // Once the count is back to 0, a reset drops the own view just as leaving did, and again keeps
    // that of the other side's unit.
    cover(sides[1], CX, CY, 0);
    reset_all_views();
    EXPECT_EQ(view_ids_at(sides[1], CX, CY), std::vector<int>{theirs->id});
}

TEST_F(LookTest, AnEnemyEnteringNextDoorWakesUnitsOnceTheGameRuns)
{
    int tank = utype("tank");
    int ship = utype("ship");
    roomy_ttype("plain");
    // The mover stops at C, next to both the guard and the carrier, so a range of 1 is enough for
    // either to notice it.
    utypes[tank].vision_range = 1;
    utypes[ship].vision_range = 1;
    utypes[ship].capacity = 3;
    struct Case {
        const char *what;
        int inited;
        bool trusting;
        bool awake;
    } cases[] = {
        {"during setup", 0, false, false},
        {"in play", 1, false, true},
        {"in play, trusting the mover", 1, true, false},
    };
    start(2);
    views_for_all();
    a_unit *guard = place(tank, sides[2], CX + 1, CY);
    a_unit *carrier = place(ship, sides[2], CX, CY + 1);
    // The passenger stands in no cell of its own, which checks that waking also reaches units
    // inside a transport.
    a_unit *passenger = loose_unit(tank, sides[2]);
    enter_transport(passenger, carrier);
    for (const Case &c : cases) {
        // Each case needs new sleeping plans, as the case in play wakes the old ones.
        a_plan *p1 = sleeping_plan(guard);
        a_plan *p2 = sleeping_plan(passenger);
        gameinited = c.inited;
        // It is the sleepers' side that must trust the mover's side, not the other way round.
        sides[2]->trusts[sides[1]->id] = c.trusting ? 1 : 0;
        a_unit *mover = place(tank, sides[1], CX, CY);
        EXPECT_EQ(p1->asleep == 0, c.awake) << c.what;
        EXPECT_EQ(p2->asleep == 0, c.awake) << c.what;
        leave_cell(mover);
    }
}

TEST_F(LookTest, SeeingAnEnemyWakesTheSeerUnlessAlliedOrDuringSetup)
{
    int tank = utype("tank");
    roomy_ttype("plain");
    utypes[tank].vision_range = 2;
    struct Case {
        const char *what;
        bool plan;
        bool allied;
        int suppress;
        bool woken;
    } cases[] = {
        {"an enemy comes into sight", true, false, 0, true},
        {"no plan", false, false, 0, false},
        {"an ally", true, true, 0, false},
        {"first views of the game", true, false, 1, false},
    };
    for (const Case &c : cases) {
        reset_engine();
        VisionTest::SetUp();
        tank = utype("tank");
        roomy_ttype("plain");
        utypes[tank].vision_range = 2;
        start(2);
        views_for_all();
        if (c.allied)
            sides[1]->trusts[sides[2]->id] = 1;
        place(tank, sides[1], CX + 2, CY);
        // The seer starts three cells from the enemy, just beyond its range of 2. The move to C
        // brings the distance down to 2, so the sighting happens during the move and not while
        // placing.
        a_unit *seer = place(tank, sides[2], CX - 1, CY);
        // An ally's vision is the seer's own; an enemy's cell is unseen yet.
        ASSERT_EQ(view_ids_at(sides[2], CX + 2, CY).empty(), !c.allied) << c.what;
        a_plan *plan = c.plan ? sleeping_plan(seer) : nullptr;
        // Set only now, so that it applies to the sighting made by the move. It holds back the
        // waking but not the view, which is expected in every case.
        suppress_see_wakeup = c.suppress;
        ASSERT_EQ(change_cell(seer, CX, CY), 1);
        EXPECT_EQ(view_ids_at(sides[2], CX + 2, CY).size(), 1u) << c.what;
        if (plan != nullptr) {
            EXPECT_EQ(plan->asleep == 0, c.woken) << c.what;
        }
    }
}

TEST_F(LookTest, TrackingIsGainedAndLostByItsRolls)
{
    int tank = utype("tank");
    int plain = roomy_ttype("plain");
    start(4, 14, 12);
    views_for_all();
    a_unit *target = place(tank, sides[1], 6, 6);
    place(tank, sides[1], 6, 7);             // own side: never rolls
    place(tank, sides[2], 6, 6);             // same cell
    place(tank, sides[3], 7, 6);             // next door
    place(tank, sides[4], 9, 6);             // too far
    struct Case {
        int chance;
        int32_t want;
        int draws;
    } gains[] = {{0, 0, 0}, {10000, side_bit(2) | side_bit(3), 2}};
    // Only sides 2 and 3 have a unit in or next to the target's cell, so a nonzero chance costs
    // two draws and a chance of 0 none. Both rolls succeed at 10000.
    for (const auto &c : gains) {
        set_table("track-chance", tank, tank, c.chance);
        // The value -1 marks the stored answer as unknown, so that it is worked out again from the
        // table just changed.
        any_tracking = -1;
        target->tracking = 0;
        int32_t before = randstate;
        maybe_track(target);
        EXPECT_EQ(target->tracking, c.want) << c.chance;
        EXPECT_EQ(draws_between(before, randstate), c.draws) << c.chance;
    }
    set_table("track-chance", tank, tank, 1);
    any_tracking = -1;
    int32_t before = randstate;
    maybe_track(target);
    EXPECT_EQ(draws_between(before, randstate), 2);
    // One draw is made for each side that is tracking, wherever its units are, and none when the
    // chance is 0. Side 4 alone therefore costs one draw, though it stands too far away to have
    // gained the track.
    struct Loss {
        int chance;
        int32_t start, want;
        int draws;
    } losses[] = {
        {10000, side_bit(2) | side_bit(3), 0, 2},
        {0, side_bit(2) | side_bit(3), side_bit(2) | side_bit(3), 0},
        {1, side_bit(4), side_bit(4), 1},
    };
    for (const Loss &c : losses) {
        set_table("lose-track-chance", tank, plain, c.chance);
        target->tracking = c.start;
        int32_t b = randstate;
        maybe_lose_track(target, 6, 6);
        EXPECT_EQ(target->tracking, c.want) << c.chance;
        EXPECT_EQ(draws_between(b, randstate), c.draws) << c.chance;
    }
}

// The track table is read (tracker, target); a draw equal to the chance of
// tracking or of losing the track does not succeed, one below it does.
TEST_F(LookTest, TrackingReadsTrackerFirstAndItsDrawsAtTheEdge)
{
    int tank = utype("tank");
    int scout = utype("scout");
    int plain = roomy_ttype("plain");
    start(2, 14, 12);
    views_for_all();
    a_unit *target = place(tank, sides[1], 6, 6);
    place(scout, sides[2], 7, 6);
    // The chances are opposite in the two directions, so reading the table as (target, tracker)
    // would swap the two results.
    struct Pair {
        int scout_on_tank, tank_on_scout;
        int32_t want;
    } pairs[] = {
        {10000, 0, side_bit(2)},
        {0, 10000, 0},
    };
    for (const Pair &c : pairs) {
        set_table("track-chance", scout, tank, c.scout_on_tank);
        set_table("track-chance", tank, scout, c.tank_on_scout);
        any_tracking = -1;
        target->tracking = 0;
        maybe_track(target);
        EXPECT_EQ(target->tracking, c.want) << c.scout_on_tank;
    }
    set_table("track-chance", tank, scout, 0);
    for (int32_t seed : {3, 17, 901}) {
        // Looks ahead at the draw that the roll will get. The state is set back before each roll,
        // and the scout is the only unit that can roll, so its draw is this one.
        randstate = seed;
        const int draw = xrandom(10000);
        // A chance of 0 is refused without a draw, so a draw of 0 could not test the edge.
        ASSERT_GT(draw, 0);
        struct Edge {
            int chance;
            bool succeeds;
        } edges[] = {{draw, false}, {draw + 1, true}};
        for (const Edge &e : edges) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", chance " + std::to_string(e.chance));
            set_table("track-chance", scout, tank, e.chance);
            any_tracking = -1;
            target->tracking = 0;
            randstate = seed;
            maybe_track(target);
            EXPECT_EQ(target->tracking, e.succeeds ? side_bit(2) : 0);
            set_table("lose-track-chance", tank, plain, e.chance);
            target->tracking = side_bit(2);
            // Tracking has used up the draw, so the state is set back once more to give the loss
            // the same one.
            randstate = seed;
            maybe_lose_track(target, 6, 6);
            EXPECT_EQ(target->tracking, e.succeeds ? 0 : side_bit(2));
        }
    }
}

// A mistake is made only when its draw is below the chance.
TEST_F(LookTest, AMistakeDrawEqualToTheChanceIsNoMistake)
{
    int tank = utype("tank");
    int truck = utype("truck");
    int scout = utype("scout");
    roomy_ttype("plain");
    utypes[scout].vision_range = 2;
    utypes[tank].vision_range = 0;
    set_table("see-mistake-chance", scout, tank, 5000);
    set_table("looks-like", tank, truck, 1);
    start(2);
    views_for_all();
    for (int32_t seed : {2, 11, 29}) {
        // The draw the mistake will get: after the search around for a
        // looker, which finds none.
        set_table("see-mistake-chance", scout, tank, 5000);
        // The last edge of the previous seed changed the table. The globals are worked out again
        // because the search below needs max_see_mistake_range.
        any_see_chances = -1;
        compute_see_chances();
        init_xrandom(seed);
        int rx, ry;
        search_around(CX, CY, max_see_mistake_range, never, &rx, &ry, 1);
        const int draw = xrandom(10000);
        ASSERT_GT(draw, 0);
        // If the draw is 1234, for example, a chance of 1234 shows the true tank and 1235 the
        // truck. The truck is the only look-alike, so the pick that follows cannot change the
        // result.
        struct Edge {
            int chance;
            bool mistaken;
        } edges[] = {{draw, false}, {draw + 1, true}};
        for (const Edge &e : edges) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", chance " + std::to_string(e.chance));
            set_table("see-mistake-chance", scout, tank, e.chance);
            any_see_chances = -1;
            a_unit *unit = place(tank, sides[1], CX, CY);
            a_unit *looker = place(scout, sides[2], CX, CY);
            a_unit_view *old = unit_view_with_id(sides[2], unit->id);
            if (old != nullptr)
                remove_unit_view(sides[2], old);
            init_xrandom(seed);
            EXPECT_EQ(see_cell(sides[2], CX, CY), 1);
            a_unit_view *view = unit_view_with_id(sides[2], unit->id);
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->type, e.mistaken ? truck : tank);
            leave_cell(unit);
            leave_cell(looker);
        }
    }
}

TEST_F(LookTest, ATrackingSideLooksWhereTheUnitGoes)
{
    int tank = utype("tank");
    roomy_ttype("plain");
    start(2);
    views_for_all();
    a_unit *unit = place(tank, sides[1], CX, CY);
    // Side 2 has no units. Its tracking and the coverage of the next cell are both set before the
    // move, so the look made on entry can show the unit there.
    unit->tracking = side_bit(2);
    cover(sides[2], CX + 1, CY, 1);
    ASSERT_EQ(change_cell(unit, CX + 1, CY), 1);
    EXPECT_EQ(view_ids_at(sides[2], CX + 1, CY), std::vector<int>{unit->id});
}

TEST_F(LookTest, BordersAreSeenWhenBothCellsAreKnown)
{
    utype("tank");
    roomy_ttype("plain");
    start(3, 12, 10);
    a_side *s = sides[1];
    // Only side 1 gets a terrain view. Side 2 stays without one, which counts as knowing every
    // cell.
    init_view(s);
    sides[3]->see_all = 1;
    s->terrain_view[cell_index(5, 5)] = 1;
    s->terrain_view[cell_index(6, 5)] = 1;
    // (5, 9) is on the top row: nothing lies north-east of it.
    s->terrain_view[cell_index(5, 9)] = 1;
    struct Case {
        a_side *side;
        int x, y, dir;
        int want;
    } cases[] = {
        {s, 5, 5, 1, 1},          // east: both known
        {s, 5, 5, 0, 0},          // north-east unknown
        {s, 4, 5, 1, 0},          // the cell itself unknown
        {s, 5, 9, 0, 1},          // toward the edge: the cell alone
        {sides[2], 5, 5, 0, 1},   // no terrain view: all known
        {sides[3], 0, 0, 0, 1},   // sees everything
    };
    for (const Case &c : cases)
        EXPECT_EQ(seen_border(c.side, c.x, c.y, c.dir), c.want) << c.x << "," << c.y << " " << c.dir;
}

TEST_F(LookTest, SeeChanceGlobalsFollowTheTables)
{
    int tank = utype("tank");
    int scout = utype("scout");
    roomy_ttype("plain");
    int folk = mtype("folk");
    mtypes[folk].people = 1;
    utypes[scout].vision_range = 3;
    // A range of -1 means that no search is needed, 0 the same cell, 1 the cells next to it, and 3
    // is the scout's vision range. Only a people chance strictly between 0 and 100 clears the last
    // field: 50 does, while 0 and 100 leave it at 1.
    struct Case {
        const char *what;
        const char *table;
        int i, j, value;
        int any, range, mistakes, mistake_range, people, always;
    } cases[] = {
        // People of a material (people-see-chance 100 by default) see.
        {"defaults", nullptr, 0, 0, 0, 0, -1, 0, -1, 1, 1},
        {"see-chance-at", "see-chance-at", scout, tank, 50, 1, 0, 0, -1, 1, 1},
        {"adjacent", "see-chance-adjacent", scout, tank, 50, 1, 1, 0, -1, 1, 1},
        {"at a distance", "see-chance", scout, tank, 50, 1, 3, 0, -1, 1, 1},
        {"mistakes without look-alikes", "see-mistake-chance", scout, tank, 10, 0, -1, 0, 3, 1,
         1},
        {"people who sometimes see", "people-see-chance", tank, folk, 50, 0, -1, 0, -1, 1, 0},
        {"people who never see", "people-see-chance", tank, folk, 0, 0, -1, 0, -1, 1, 1},
    };
    start(1);
    for (const Case &c : cases) {
        // This table pairs units with materials, so fill_table cannot reset it. Allocating it
        // again brings back its defaults and undoes the entry of an earlier case.
        for (int n = 0; tabledefns[n].name != nullptr; ++n)
            if (strcmp(tabledefns[n].name, "people-see-chance") == 0)
                allocate_table(n, 1);
        fill_table("see-chance-at", 100);
        fill_table("see-chance-adjacent", 100);
        fill_table("see-chance", 100);
        fill_table("see-mistake-chance", 0);
        if (c.table != nullptr)
            set_table(c.table, c.i, c.j, c.value);
        compute_see_chances();
        EXPECT_EQ(any_see_chances, c.any) << c.what;
        EXPECT_EQ(max_see_chance_range, c.range) << c.what;
        EXPECT_EQ(any_see_mistake_chances, c.mistakes) << c.what;
        EXPECT_EQ(max_see_mistake_range, c.mistake_range) << c.what;
        EXPECT_EQ(any_people_see_chances, c.people) << c.what;
        EXPECT_EQ(people_always_see, c.always) << c.what;
    }
    // A mistake chance counts only when the mistaken type also has something it looks like; with
    // the chance alone the same global was 0 above.
    set_table("see-mistake-chance", scout, tank, 10);
    set_table("looks-like", tank, scout, 1);
    compute_see_chances();
    EXPECT_EQ(any_see_mistake_chances, 1);
    // With no material marked as people the answer falls to 0; a layer of people sides alone
    // brings it back to 1.
    mtypes[folk].people = 0;
    compute_see_chances();
    EXPECT_EQ(any_people_see_chances, 0);
    allocate_area_people_sides();
    compute_see_chances();
    EXPECT_EQ(any_people_see_chances, 1);
}

TEST_F(LookTest, SeeAlwaysUnitsAreCountedWhereTheyEnterKnownCells)
{
    int beacon = utype("beacon");
    roomy_ttype("plain");
    utypes[beacon].see_always = 1;
    utypes[beacon].vision_range = -1;
    start(2);
    views_for_all();
    // The count depends on what side 2 knows of the terrain, so the cell is made known before the
    // beacon arrives.
    sides[2]->terrain_view[cell_index(CX, CY)] = 1;
    a_unit *unit = place(beacon, sides[1], CX, CY);
    // Entering adds one, the look that follows records the terrain and
    // adds one more for the unit in the stack.
    EXPECT_EQ(sides[2]->coverage[cell_index(CX, CY)], 2);
    EXPECT_EQ(view_ids_at(sides[2], CX, CY), std::vector<int>{unit->id});
    // An unknown cell gets no count; leaving takes nothing back.
    ASSERT_EQ(change_cell(unit, CX + 1, CY), 1);
    EXPECT_EQ(sides[2]->coverage[cell_index(CX + 1, CY)], 0);
    EXPECT_EQ(sides[2]->coverage[cell_index(CX, CY)], 2);
    // A rebuild counts the unit once where its cell is known.
    calc_coverage(sides[2]);
    EXPECT_EQ(sides[2]->coverage[cell_index(CX, CY)], 0);
    EXPECT_EQ(sides[2]->coverage[cell_index(CX + 1, CY)], 0);
    sides[2]->terrain_view[cell_index(CX + 1, CY)] = 1;
    calc_coverage(sides[2]);
    // The count is 1 and not 2, because a rebuild is not followed by a look that would add
    // another.
    EXPECT_EQ(sides[2]->coverage[cell_index(CX + 1, CY)], 1);
}

}  // namespace
}  // namespace vision_test
