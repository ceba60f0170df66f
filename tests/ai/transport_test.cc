// Carriers for the general player's units: which carrier of the side comes
// for a unit, what both are told to do, and the end of the movement, when
// units waiting for transport and units far from the enemy they go for
// look for one.
#include <functional>
#include <string>
#include <vector>

#include "tests/ai/react_fixture.h"

namespace reacttest {
namespace {

using pelko_test::debug_output;

class TransportTest : public ReactTest {
  protected:
    void SetUp() override
    {
        ReactTest::SetUp();
        rider = put(trooper, reds, 10, 6, PLAN_EXPLORATORY);
        net_set_move_to_task(rider, 16, 6, 0);
    }
    // Reds' trucks at (10 + d, 6) for each d, made so that the side's list
    // (newest first) holds them in the order given.
    std::vector<a_unit *> trucks_at(const std::vector<int> &dists)
    {
        std::vector<a_unit *> out(dists.size());
        for (size_t i = dists.size(); i-- > 0;)
            out[i] = put(truck, reds, 10 + dists[i], 6);
        if (!out.empty()) {
            EXPECT_EQ(reds->unithead->next, out[0]);
        }
        return out;
    }
    // find_transport_for with its draws counted in draws and its debug
    // text in text.
    a_unit *find(a_unit *unit, int faster_only)
    {
        a_unit *found = nullptr;
        const uint64_t before = random_draws;
        text = debug_output(dmfp, DebugM, [&] { found = find_transport_for(unit, faster_only); });
        draws = static_cast<int>(random_draws - before);
        return found;
    }
    std::string finish()
    {
        const uint64_t before = random_draws;
        std::string out = debug_output(dmfp, DebugM, [&] { mplayer_finish_movement(reds); });
        draws = static_cast<int>(random_draws - before);
        return out;
    }
    static int index_of(const std::vector<a_unit *> &units, const a_unit *u)
    {
        for (size_t i = 0; i < units.size(); ++i)
            if (units[i] == u)
                return static_cast<int>(i);
        return -1;
    }

    a_unit *rider = nullptr;
    std::string text;
    int draws = -1;
};

// The nearest candidate comes; the draws only settle ties, and the search
// ends at the first carrier closer than 2.
TEST_F(TransportTest, NearestCarrier)
{
    struct Case {
        const char *what;
        std::vector<int> dists;  // in the side's list order
        std::vector<Want> wants;
        int draws;
        int chosen;  // index into dists, -1 none
    };
    const Case cases[] = {
        {"the nearest, without a draw", {4, 3, 5}, {}, 0, 1},
        {"a tie keeps the first on an even draw", {4, 2, 2}, {even}, 1, 1},
        {"and takes the second on an odd one", {4, 2, 2}, {odd}, 1, 2},
        {"each tie draws", {3, 3, 3}, {odd, even}, 2, 1},
        {"a nearer one after a tie", {3, 3, 2}, {odd}, 1, 2},
        {"2 is not close enough to stop", {2, 2}, {odd}, 1, 1},
        {"below 2 the search ends", {1, 1, 0}, {}, 0, 0},
        {"in the same cell too", {5, 0, 0, 1}, {}, 0, 1},
        {"no carrier", {}, {}, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const std::vector<a_unit *> trucks = trucks_at(c.dists);
        randstate = state_for(c.wants);
        a_unit *got = find(rider, 0);
        EXPECT_EQ(draws, c.draws);
        EXPECT_EQ(index_of(trucks, got), c.chosen);
        EXPECT_EQ(got == nullptr, c.chosen < 0);
    }
}

// Both units' agendas in order, the carrier's plan and goal, and the
// theater counts.
TEST_F(TransportTest, CarrierAndRiderAreTold)
{
    for (bool in_theater : {true, false}) {
        SCOPED_TRACE(in_theater ? "in a theater" : "in none");
        SetUp();
        a_theater *waiting_in = theater_of(reds, 30, 8);
        a_theater *elsewhere = theater_of(reds, 2, 8);
        waiting_in->units_waiting[trooper] = 2;
        rider->theater = in_theater ? waiting_in : nullptr;
        a_unit *carrier = trucks_at({3})[0];
        carrier->theater = elsewhere;
        set_hit_unit_task(carrier, 20, 6, trooper, 2);
        net_set_unit_main_goal(reds, carrier, create_goal(GOAL_VICINITY_IS_HELD, reds, 1));
        const std::string rider_before = agenda(rider);
        const std::string who = unit_desig(rider);
        const std::string which = unit_desig(carrier);

        ASSERT_EQ(find(rider, 0), carrier);
        EXPECT_EQ(agenda(carrier), "move-to 10 6 0 1 0;pickup " + id(rider) + " 0;");
        EXPECT_EQ(agenda(rider), "occupy " + id(carrier) + " 0;" + rider_before);
        EXPECT_EQ(carrier->plan->type, PLAN_EXPLORATORY);
        EXPECT_EQ(carrier->plan->goal, nullptr);
        EXPECT_EQ(waiting_in->units_waiting[trooper], in_theater ? 1 : 2);
        EXPECT_EQ(carrier->theater, in_theater ? waiting_in : elsewhere);
        EXPECT_EQ(elsewhere->units_waiting[trooper], 0);
        EXPECT_NE(text.find(who + " will be picked up by closest transport " + which + "\n"),
                  std::string::npos);
        // Asked again, the carrier on its way answers and nothing changes.
        const std::string carrier_before = agenda(carrier);
        ASSERT_EQ(find(rider, 0), carrier);
        EXPECT_EQ(agenda(carrier), carrier_before);
        EXPECT_EQ(waiting_in->units_waiting[trooper], in_theater ? 1 : 2);
    }
}

// A carrier already coming for the unit answers at once, however far it
// is, and nobody's orders change.
TEST_F(TransportTest, PickupAlreadyPlanned)
{
    struct Case {
        const char *what;
        bool move_first;  // a move-to before the pickup
        bool this_unit;   // the pickup is of the rider
        bool comes;       // the far carrier answers
    };
    const Case cases[] = {
        {"a pickup first", false, true, true},
        {"a move-to, then the pickup", true, true, true},
        {"a pickup of another unit", false, false, false},
        {"a move-to, then a pickup of another", true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        a_unit *other = put(trooper, reds, 20, 8);
        const std::vector<a_unit *> trucks = trucks_at({3, 3, 6});
        push_pickup_task(trucks[2], c.this_unit ? rider : other);
        if (c.move_first)
            push_move_to_task(trucks[2], 10, 6, 1);
        const std::vector<a_unit *> all = {trucks[0], trucks[1], trucks[2], rider};
        std::vector<std::string> before;
        for (a_unit *u : all)
            before.push_back(agenda(u));
        randstate = state_for({even});
        a_unit *got = find(rider, 0);
        EXPECT_EQ(draws, 1);  // the tie of the first two
        ASSERT_EQ(got, c.comes ? trucks[2] : trucks[0]);
        if (c.comes) {
            for (size_t i = 0; i < all.size(); ++i)
                EXPECT_EQ(agenda(all[i]), before[i]);
        } else {
            EXPECT_EQ(agenda(rider), "occupy " + id(trucks[0]) + " 0;" + before[3]);
        }
    }
}

// Carriers that cannot come are passed over for one farther away.
TEST_F(TransportTest, WhoMayCome)
{
    struct Case {
        const char *what;
        std::function<a_unit *()> near;  // made at distance 1
        int faster_only;
        bool near_comes;
    };
    auto near_truck = [this] { return put(truck, reds, 11, 6); };
    const Case cases[] = {
        {"a truck of ours", near_truck, 0, true},
        {"a truck of another side",
         [this] { return put(truck, blues, 11, 6); }, 0, false},
        {"a full truck",
         [&] {
             a_unit *u = near_truck();
             put_in(trooper, u);
             put_in(trooper, u);
             return u;
         }, 0, false},
        {"a truck not yet complete",
         [&] {
             a_unit *u = near_truck();
             u->cp = 0;
             return u;
         }, 0, false},
        {"a truck under its player's control",
         [&] {
             a_unit *u = near_truck();
             u->plan->aicontrol = 0;
             return u;
         }, 0, false},
        {"a truck going for repair",
         [&] {
             a_unit *u = near_truck();
             set_repair_task(u);
             return u;
         }, 0, false},
        {"a truck on its way to resupply",
         [&] {
             a_unit *u = near_truck();
             set_resupply_task(u, 0);
             push_move_to_task(u, 20, 6, 0);
             return u;
         }, 0, false},
        {"a truck on its way to something else",
         [&] {
             a_unit *u = near_truck();
             set_sentry_task(u, 2);
             push_move_to_task(u, 20, 6, 0);
             return u;
         }, 0, true},
        {"a post with room never moves",
         [this] {
             pelko_test::set_table("unit-capacity-x", post, trooper, 2);
             return put(post, reds, 11, 6);
         }, 0, false},
        {"a golem carries nobody", [this] { return put(golem, reds, 11, 6); }, 0, false},
        {"a barge may carry",
         [this] {
             set_terrain_at(11, 6, sea);
             return put(barge, reds, 11, 6);
         }, 0, true},
        {"but does not speed a trooper up",
         [this] {
             set_terrain_at(11, 6, sea);
             return put(barge, reds, 11, 6);
         }, 1, false},
        {"a truck does", near_truck, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        a_unit *far = put(truck, reds, 15, 6);
        a_unit *near = c.near();
        ASSERT_NE(near, nullptr);
        EXPECT_EQ(find(rider, c.faster_only), c.near_comes ? near : far);
    }
    // A carrier without action points' state cannot come either.
    SetUp();
    a_unit *far = put(truck, reds, 15, 6);
    a_unit *near = put(truck, reds, 11, 6);
    a_actorstate *act = near->act;
    near->act = nullptr;
    EXPECT_EQ(find(rider, 0), far);
    near->act = act;
    // Nor does anybody come for a golem.
    a_unit *g = put(golem, reds, 12, 6);
    EXPECT_EQ(find(g, 0), nullptr);
}

// At the end of the movement, the units waiting for transport look for a
// carrier, once some theater counts units waiting, and stop waiting.
TEST_F(TransportTest, WaitingUnitsLookForCarriers)
{
    for (bool counted : {true, false}) {
        SCOPED_TRACE(counted ? "counted" : "not counted");
        SetUp();
        a_theater *here = theater_of(reds, 10, 6);
        rider->theater = here;
        here->units_waiting[trooper] = counted ? 1 : 0;
        net_set_unit_reserve(reds, rider, 1, 0);
        net_set_unit_waiting_for_transport(reds, rider, 1);
        a_unit *idle = put(trooper, reds, 8, 6);
        a_unit *carrier = trucks_at({4})[0];
        const std::string rider_before = agenda(rider);
        const std::string idle_before = agenda(idle);
        finish();
        EXPECT_EQ(agenda(idle), idle_before);
        if (!counted) {
            EXPECT_EQ(rider->plan->wait_transport, 1);
            EXPECT_EQ(agenda(rider), rider_before);
            EXPECT_EQ(agenda(carrier), "");
            continue;
        }
        EXPECT_EQ(rider->plan->wait_transport, 0);
        EXPECT_EQ(agenda(rider), "occupy " + id(carrier) + " 0;" + rider_before);
        EXPECT_EQ(agenda(carrier), "move-to 10 6 0 1 0;pickup " + id(rider) + " 0;");
        EXPECT_EQ(here->units_waiting[trooper], 0);
    }
}

// A unit on its way to hit an enemy at least 4 x its acp cells away looks
// for a carrier that would take it there faster, and waits a while for it
// to come: the distance over the carrier's acp, at least 1 turn.
TEST_F(TransportTest, FarFromTheEnemy)
{
    struct Case {
        const char *what;
        int d;                // to the enemy (or the move-to before the hit)
        bool move_first;      // a move-to to that distance, then the hit
        int carrier_acp;      // 0: no carrier at all
        const char *state;    // "" or "reserve", "asleep", "waiting", "in truck",
                              // "in post", "golem"
        int sentry;           // -1: no look; 0: looked and found nothing
    };
    const Case cases[] = {
        {"20 cells with acp 4", 20, false, 8, "", 2},
        {"16 cells", 16, false, 8, "", 2},
        {"15 cells are not far", 15, false, 8, "", -1},
        {"a slower carrier", 20, false, 5, "", 4},
        {"a carrier quicker than the way", 20, false, 30, "", 1},
        {"a move-to before the hit", 20, true, 8, "", 2},
        {"no carrier", 20, false, 0, "", 0},
        {"in reserve", 20, false, 8, "reserve", -1},
        {"asleep", 20, false, 8, "asleep", -1},
        {"already waiting", 20, false, 8, "waiting", -1},
        {"carried by a truck", 20, false, 8, "in truck", -1},
        {"sheltered in a post", 20, false, 8, "in post", 2},
        {"a golem is never carried", 20, false, 8, "golem", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const std::string state = c.state;
        a_unit *u = nullptr;
        if (state == "in truck" || state == "in post") {
            pelko_test::set_table("unit-capacity-x", post, trooper, 2);
            u = put_in(trooper, put(state == "in truck" ? truck : post, reds, 10, 4));
        } else {
            u = put(state == "golem" ? golem : trooper, reds, 10, 4);
        }
        const int tx = 10 + c.d;
        set_hit_unit_task(u, c.move_first ? tx + 5 : tx, 4, trooper, 2);
        if (c.move_first)
            push_move_to_task(u, tx, 4, 1);
        if (state == "reserve")
            u->plan->reserve = 1;
        if (state == "asleep")
            u->plan->asleep = 1;
        if (state == "waiting")
            u->plan->wait_transport = 1;
        a_unit *carrier = nullptr;
        if (c.carrier_acp > 0) {
            utypes[truck].acp_per_turn = static_cast<int16_t>(c.carrier_acp);
            carrier = put(truck, reds, 13, 4);
        }
        const std::string before = agenda(u);
        const std::string who = unit_desig(u);
        const std::string out = finish();
        EXPECT_EQ(out.find(who + " looking for transport to accelerate with;\n") != std::string::npos,
                  c.sentry >= 0);
        EXPECT_EQ(out.find("  found nothing\n") != std::string::npos, c.sentry == 0);
        if (c.sentry <= 0) {
            EXPECT_EQ(agenda(u), before);
            continue;
        }
        ASSERT_NE(carrier, nullptr);
        EXPECT_EQ(agenda(u), "sentry " + std::to_string(c.sentry) + ";occupy " + id(carrier) + " 0;" + before);
        EXPECT_EQ(agenda(carrier), "move-to " + std::to_string(u->x) + " 4 0 1 0;pickup " + id(u) + " 0;");
        EXPECT_EQ(u->plan->wait_transport, 0);
    }
}

}  // namespace
}  // namespace reacttest
