// The service tasks: sentry, produce and disband counting their executions;
// which units take collected material; reaching a cell by air, by land and
// by sea; collecting from the ground, from the side's holders and from
// independents, handing the load over and looking for a depot; the ways
// of repair and where a unit goes to be repaired; and resupply from the
// cell, a supplier at hand or one nearby.
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "core/util.h"
#include "gdl/write.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "rules/actions.h"
#include "setup/init.h"
#include "tests/plans/plans_support.h"
#include "tests/rules/rules_fixture.h"
#include "tests/support/tempdir.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace servicetest {
namespace {

using planstest::next_action;

class ServiceTest : public movetest::RulesTest {
  public:
    void SetUp() override
    {
        RulesTest::SetUp();
        reload();
    }
    // A fresh game; the land and water regions are made as when the world
    // is set up.
    void reload()
    {
        load("service-world");
        final_init_world();
        reds = side_n(1);
        blues = side_n(2);
        ore = mtype("ore");
        fuel = mtype("fuel");
    }

    a_unit *put(const char *type, int x, int y, a_side *side = nullptr)
    {
        a_unit *u = place(utype(type), side != nullptr ? side : reds, x, y);
        if (u->plan == nullptr)
            init_unit_plan(u);
        return u;
    }
    // A unit of the type inside the transport.
    a_unit *put_in(const char *type, a_unit *transport)
    {
        return planstest::carried(utype(type), transport->side, transport);
    }
    static a_task *task(int type, std::vector<int> args)
    {
        a_task *t = create_task(type);
        for (size_t i = 0; i < args.size() && i < 6; ++i)
            t->args[i] = args[i];
        return t;
    }
    // One execution as the task runner makes it; the draws go to draws.
    a_taskoutcome run(a_unit *unit, a_task *task) { return planstest::run_counted(unit, task, &draws); }
    // What probability(10) will answer after a search from the cell that
    // finds nothing, and how many draws that search makes; the generator
    // is left as it was.
    static int chance_after_search(int x, int y, int dist, int *search_draws)
    {
        int32_t state = randstate;
        uint64_t count = random_draws;
        int rx = 0, ry = 0;
        search_around(x, y, dist, [](int, int) { return 0; }, &rx, &ry, 1);
        *search_draws = static_cast<int>(random_draws - count);
        int hit = probability(10);
        randstate = state;
        random_draws = count;
        return hit;
    }
    // What probability(10) will answer next, the generator left as it was.
    static int coming_chance()
    {
        int32_t state = randstate;
        uint64_t count = random_draws;
        int hit = probability(10);
        randstate = state;
        random_draws = count;
        return hit;
    }
    // The first task of the agenda as "type x,y,dist", "none" for none.
    static std::string first_task(const a_unit *unit)
    {
        const a_task *t = unit->plan->tasks;
        if (t == nullptr)
            return "none";
        if (t->type != TASK_MOVE_TO)
            return taskdefns[t->type].name;
        return "move-to " + std::to_string(t->args[0]) + "," + std::to_string(t->args[1]) + ","
               + std::to_string(t->args[3]);
    }
    static std::string move_to(int x, int y, int dist)
    {
        return "move-to " + std::to_string(x) + "," + std::to_string(y) + ","
               + std::to_string(dist);
    }
    static bool reserved(const a_unit *unit) { return unit->plan->reserve != 0; }
    void ore_layer() { allocate_area_material(ore); }
    void fuel_layer() { allocate_area_material(fuel); }

    a_side *reds = nullptr, *blues = nullptr;
    int ore = -1, fuel = -1;
    int draws = -1;
};

// A sentry of two turns rests twice and is done on the third execution;
// none is always done.
TEST_F(ServiceTest, SentryRestsItsTurnsThenCompletes)
{
    a_unit *cart = put("cart", 3, 4);
    a_task *t = task(TASK_SENTRY, {2});
    const a_taskoutcome want[] = {TASK_IS_INCOMPLETE, TASK_IS_INCOMPLETE, TASK_IS_COMPLETE};
    const int left[] = {1, 0, 0};
    for (int i = 0; i < 3; ++i) {
        cart->plan->reserve = 0;
        EXPECT_EQ(run(cart, t), want[i]) << i;
        EXPECT_EQ(t->args[0], left[i]) << i;
        EXPECT_EQ(reserved(cart), want[i] == TASK_IS_INCOMPLETE) << i;
    }
    a_task *negative = task(TASK_SENTRY, {-3});
    EXPECT_EQ(run(cart, negative), TASK_IS_COMPLETE);
    EXPECT_EQ(run(cart, task(TASK_NONE, {})), TASK_IS_COMPLETE);
    EXPECT_EQ(draws, 0);
}

// Ten wanted at four a time: three actions, twelve produced, then done.
// A material outside the game or a unit that cannot produce fails without
// counting anything.
TEST_F(ServiceTest, ProduceCountsWhatEachActionMakes)
{
    a_unit *plant = put("plant", 3, 4);
    a_task *t = task(TASK_PRODUCE, {fuel, 10, 0});
    for (int want : {4, 8, 12}) {
        plant->act->nextaction = a_action{};
        EXPECT_EQ(run(plant, t), TASK_PREPPED_ACTION);
        EXPECT_EQ(t->args[2], want);
        EXPECT_EQ(next_action(plant), "produce " + std::to_string(fuel) + ",4");
    }
    EXPECT_EQ(run(plant, t), TASK_IS_COMPLETE);
    EXPECT_EQ(t->args[2], 12);

    for (int m : {-1, (int)nummtypes, INT_MIN, INT_MAX}) {
        a_task *bad = task(TASK_PRODUCE, {m, 10, 0});
        EXPECT_EQ(run(plant, bad), TASK_FAILED) << m;
        EXPECT_EQ(bad->args[2], 0);
    }
    a_unit *cart = put("cart", 4, 4);
    a_task *cannot = task(TASK_PRODUCE, {fuel, 10, 3});
    EXPECT_EQ(run(cart, cannot), TASK_FAILED);
    EXPECT_EQ(cannot->args[2], 3);
}

// A unit that may disband prepares it; one that may not waits four times
// and fails on the fifth.
TEST_F(ServiceTest, DisbandWaitsThenFails)
{
    a_unit *hulk = put("hulk", 3, 4);
    a_task *t = task(TASK_DISBAND, {});
    EXPECT_EQ(run(hulk, t), TASK_PREPPED_ACTION);
    EXPECT_EQ(next_action(hulk), "disband");

    a_unit *cart = put("cart", 4, 4);
    a_task *never = task(TASK_DISBAND, {});
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(run(cart, never), i < 5 ? TASK_IS_INCOMPLETE : TASK_FAILED) << i;
    EXPECT_EQ(next_action(cart), "none");
}

// Which units a full miner would carry its ore to: found three cells
// away, so the search decides and the miner is sent next to the cell.
TEST_F(ServiceTest, DepotDefinition)
{
    struct Case {
        const char *type;
        int side, stock;
        bool inside_truck;
        bool depot;
    };
    const Case cases[] = {
        {"store", 1, 0, false, true},    // room, stays put
        {"store", 1, 99, false, true},   // one short of full
        {"store", 1, 100, false, false}, // full
        {"store", 2, 0, false, false},   // does not trust the miner
        {"truck", 1, 0, false, false},   // room, but moves
        {"bank", 1, 0, false, true},     // no room, hands ore to the treasury
        {"mine", 1, 0, false, true},
        {"cart", 1, 0, false, false},    // no room and moves
        {"store", 1, 0, true, true},     // carried: found at any depth
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " side " + std::to_string(c.side) + " stock "
                     + std::to_string(c.stock) + (c.inside_truck ? " carried" : ""));
        reload();
        a_unit *miner = put("miner", 2, 4);
        miner->supply[ore] = 4;
        a_unit *holder = nullptr;
        if (c.inside_truck) {
            a_unit *truck = put("truck", 5, 4);
            truck->supply[ore] = 100;
            holder = put_in(c.type, truck);
        } else {
            holder = put(c.type, 5, 4, side_n(c.side));
        }
        holder->supply[ore] = static_cast<int16_t>(c.stock);
        a_task *t = task(TASK_COLLECT, {ore, 2, 4});
        int search_draws = -1;
        const int chance =
            chance_after_search(2, 4, real_operating_range_best(miner), &search_draws);
        a_taskoutcome got = run(miner, t);
        if (c.depot) {
            EXPECT_EQ(got, TASK_IS_INCOMPLETE);
            EXPECT_EQ(first_task(miner), move_to(5, 4, 1));
            EXPECT_FALSE(reserved(miner));
        } else {
            EXPECT_EQ(got, TASK_FAILED);
            EXPECT_EQ(first_task(miner), "none");
            EXPECT_EQ(draws, search_draws + 1);
            EXPECT_EQ(reserved(miner), chance != 0);
        }
    }
}

// Air goes anywhere; the ground stays on its own land; a boat reaches its
// own sea and the cells beside it, and from the shore the sea beside it.
// The outer ring and a world without regions belong to no region.
TEST_F(ServiceTest, DirectAccessByAirGroundAndSea)
{
    a_unit *kite = put("kite", 3, 4);
    a_unit *miner = put("miner", 3, 5);
    a_unit *boat = put("boat", 7, 4);
    a_unit *shore_boat = put("boat", 5, 5);
    struct Case {
        a_unit *unit;
        int x, y;
        int want;
        const char *what;
    };
    const Case cases[] = {
        {kite, 11, 4, 1, "kite to the other land"},
        {kite, 7, 4, 1, "kite over sea"},
        {kite, 1, 4, 1, "kite to the outer ring"},
        {miner, 5, 4, 1, "miner on its land"},
        {miner, 7, 4, 0, "miner into the sea"},
        {miner, 11, 4, 0, "miner across the strait"},
        {miner, 1, 4, 0, "miner to the outer ring of its land"},
        {boat, 9, 5, 1, "boat on its sea"},
        {boat, 5, 4, 1, "boat to the shore"},
        {boat, 3, 4, 0, "boat inland"},
        {boat, 10, 6, 1, "boat to the far shore"},
        {boat, 7, 0, 1, "boat to the outer ring beside its sea"},
        {boat, 1, 4, 0, "boat to the outer ring inland"},
        {shore_boat, 8, 5, 1, "beached boat to the sea beside it"},
        {shore_boat, 5, 4, 1, "beached boat to the shore of that sea"},
        {shore_boat, 2, 6, 0, "beached boat inland"},
    };
    for (const Case &c : cases) {
        tmpunit = c.unit;
        EXPECT_EQ(direct_access_to(c.x, c.y), c.want) << c.what;
    }
    // Without the region layer only the air goes.
    a_region **layer = area.landsea_regions;
    area.landsea_regions = nullptr;
    for (const Case &c : cases) {
        tmpunit = c.unit;
        EXPECT_EQ(direct_access_to(c.x, c.y), c.unit == kite ? 1 : 0) << c.what;
    }
    area.landsea_regions = layer;
    tmpunit = nullptr;
    EXPECT_EQ(direct_access_to(3, 4), 0);
}

// A store across the strait holds fuel within the cart's range, but a
// cart cannot get there; one on its own land can be reached, and so can
// the far store by a kite.
TEST_F(ServiceTest, ResupplyOnlyFromWhereTheUnitGetsDirectly)
{
    a_unit *cart = put("cart", 4, 5);
    a_unit *kite = put("kite", 4, 6);
    a_unit *far = put("store", 11, 5);
    far->supply[fuel] = 20;
    ASSERT_LE(distance(4, 5, 11, 5), real_operating_range_best(cart));
    EXPECT_EQ(can_be_resupplied(cart, fuel), 0);
    EXPECT_EQ(can_be_resupplied(kite, fuel), 1);
    a_unit *near = put("store", 2, 5);
    near->supply[fuel] = 20;
    EXPECT_EQ(can_be_resupplied(cart, fuel), 1);
}

// Away from its place the miner goes there; at the place it digs, else
// takes from its side's holder that cannot act.
TEST_F(ServiceTest, CollectGoesToThePlaceThenDigsOrTakes)
{
    ore_layer();
    a_unit *miner = put("miner", 2, 4);
    a_task *far = task(TASK_COLLECT, {ore, 5, 4});
    EXPECT_EQ(run(miner, far), TASK_IS_INCOMPLETE);
    EXPECT_EQ(first_task(miner), move_to(5, 4, 1));
    clear_task_agenda(miner);

    set_material_at(3, 4, ore, 5);
    a_task *dig = task(TASK_COLLECT, {ore, 3, 4});
    EXPECT_EQ(run(miner, dig), TASK_PREPPED_ACTION);
    EXPECT_EQ(next_action(miner), "extract 3,4," + std::to_string(ore) + ",1");
    miner->act->nextaction = a_action{};

    // No ore in the ground at (2,5): a blue mine is passed over, a red one
    // hands ore over.
    a_unit *blue_mine = put("mine", 2, 5, blues);
    blue_mine->supply[ore] = 5;
    a_unit *red_mine = put("mine", 2, 5);
    red_mine->supply[ore] = 5;
    a_task *take = task(TASK_COLLECT, {ore, 2, 5});
    EXPECT_EQ(run(miner, take), TASK_PREPPED_ACTION);
    EXPECT_EQ(next_action(miner),
              "transfer " + std::to_string(ore) + ",1," + std::to_string(miner->id));
    EXPECT_EQ(miner->act->nextaction.actee, red_mine->id);
    EXPECT_EQ(draws, 0);
}

// With nothing at the place the miner looks within three cells for ore in
// the ground or held by independents, and moves the place there.
TEST_F(ServiceTest, CollectSearchesGroundAndIndependents)
{
    struct Case {
        bool layer;
        int x, y;  // where the ore is
        bool in_independent;
        bool found;
    };
    const Case cases[] = {
        {true, 4, 4, false, true},   // two away in the ground
        {true, 2, 7, false, true},   // three away
        {true, 2, 8, false, false},  // four away
        {false, 4, 4, true, true},   // an independent holds it
        {false, 4, 4, false, false}, // a red holds it: not looked for
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        reload();
        ASSERT_EQ(distance(2, 4, c.x, c.y), c.x == 2 ? c.y - 4 : 2);
        if (c.layer) {
            ore_layer();
            set_material_at(c.x, c.y, ore, 3);
        } else {
            a_unit *holder = put("mine", c.x, c.y, c.in_independent ? indepside : reds);
            holder->supply[ore] = 3;
        }
        a_unit *miner = put("miner", 2, 4);
        a_task *t = task(TASK_COLLECT, {ore, 2, 4});
        int search_draws = -1;
        chance_after_search(2, 4, 3, &search_draws);
        EXPECT_EQ(run(miner, t), c.found ? TASK_IS_INCOMPLETE : TASK_FAILED);
        // Giving up here draws nothing more than the search.
        if (!c.found) {
            EXPECT_EQ(draws, search_draws);
        }
        if (c.found) {
            EXPECT_EQ(first_task(miner), move_to(c.x, c.y, 1));
            EXPECT_EQ(t->args[1], c.x);
            EXPECT_EQ(t->args[2], c.y);
        } else {
            EXPECT_EQ(first_task(miner), "none");
            EXPECT_EQ(t->args[1], 2);
        }
    }
}

// A full miner next to a store hands over its whole load at once and goes
// back to its place; a store that cannot take it all leaves it failed.
TEST_F(ServiceTest, CollectHandsTheLoadOverAndReturns)
{
    a_unit *miner = put("miner", 3, 4);
    miner->supply[ore] = 4;
    a_unit *store = put("store", 4, 4);
    a_task *t = task(TASK_COLLECT, {ore, 2, 6});
    EXPECT_EQ(run(miner, t), TASK_IS_INCOMPLETE);
    EXPECT_EQ(miner->supply[ore], 0);
    EXPECT_EQ(store->supply[ore], 4);
    EXPECT_EQ(first_task(miner), move_to(2, 6, 0));
    clear_task_agenda(miner);

    // Room for none: the miner stays full.
    miner->supply[ore] = 4;
    a_unit *bank = put("bank", 3, 3);
    store->supply[ore] = 100;
    (void)bank;
    EXPECT_EQ(run(miner, t), TASK_FAILED);
    EXPECT_EQ(miner->supply[ore], 4);
    EXPECT_EQ(first_task(miner), "none");
}

// A full miner with no depot anywhere fails and, one time in ten, rests.
TEST_F(ServiceTest, CollectWithoutDepotDrawsForReserve)
{
    int rested = 0, tries = 0;
    for (int seed = 1; seed <= 40; ++seed) {
        reload();
        init_xrandom(seed);
        a_unit *miner = put("miner", 3, 4);
        miner->supply[ore] = 4;
        put("store", 11, 4);  // across the sea, but a depot all the same
        put("store", 12, 4, blues);
        a_task *t = task(TASK_COLLECT, {ore, 3, 4});
        a_taskoutcome got = run(miner, t);
        // The red store is a depot whatever the sea: the search is by
        // range alone.
        EXPECT_EQ(got, TASK_IS_INCOMPLETE);
        EXPECT_EQ(first_task(miner), move_to(11, 4, 1));
        clear_task_agenda(miner);
        for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next)
            if (u->type == utype("store") && u->side == reds)
                kill_unit(u, 0);
        int search_draws = -1;
        const int chance =
            chance_after_search(3, 4, real_operating_range_best(miner), &search_draws);
        EXPECT_EQ(run(miner, t), TASK_FAILED);
        EXPECT_EQ(draws, search_draws + 1);
        EXPECT_EQ(reserved(miner), chance != 0);
        rested += reserved(miner);
        ++tries;
    }
    EXPECT_GT(rested, 0);
    EXPECT_LT(rested, tries);
}

// A unit at or above the doctrine's share of its hit points is repaired.
TEST_F(ServiceTest, RepairCompleteAtTheDoctrinesShare)
{
    struct Case {
        int percent, hp;
        bool complete;
    };
    const Case cases[] = {{100, 10, true}, {100, 9, false}, {50, 5, true},
                          {50, 4, false}, {0, 1, true},     {33, 3, true}, {33, 2, false}};
    for (const Case &c : cases) {
        reload();
        a_unit *wagon = put("wagon", 3, 4);
        if (reds->doctrines == nullptr)
            init_doctrine(reds);
        reds->doctrines[wagon->type]->repair_complete_percent = static_cast<int16_t>(c.percent);
        wagon->hp = static_cast<int16_t>(c.hp);
        a_task *t = task(TASK_REPAIR, {});
        a_taskoutcome got = run(wagon, t);
        // Not complete: with no repairer anywhere the search fails.
        EXPECT_EQ(got, c.complete ? TASK_IS_COMPLETE : TASK_FAILED) << c.percent << "% " << c.hp;
    }
}

// The ways of repair, each kept in the task's arguments: mending itself,
// healing at rest, resting inside a repairer, and boarding one in the
// cell; a repairer of another side is not boarded.
TEST_F(ServiceTest, RepairWaysKeptInTheArguments)
{
    a_unit *fixer = put("fixer", 3, 4);
    fixer->hp = 5;
    a_task *mend = task(TASK_REPAIR, {});
    EXPECT_EQ(run(fixer, mend), TASK_PREPPED_ACTION);
    EXPECT_EQ(mend->args[0], 1);
    EXPECT_EQ(next_action(fixer), "repair " + std::to_string(fixer->id));
    EXPECT_FALSE(reserved(fixer));

    a_unit *medic = put("medic", 4, 4);
    medic->hp = 5;
    a_task *heal = task(TASK_REPAIR, {});
    EXPECT_EQ(run(medic, heal), TASK_IS_INCOMPLETE);
    EXPECT_EQ(heal->args[0], 2);
    EXPECT_TRUE(reserved(medic));

    a_unit *home = put("store", 3, 6);
    a_unit *inside = put_in("wagon", home);
    inside->hp = 5;
    a_task *rest = task(TASK_REPAIR, {});
    EXPECT_EQ(run(inside, rest), TASK_IS_INCOMPLETE);
    EXPECT_EQ(std::vector<int>(rest->args, rest->args + 3), (std::vector<int>{3, 3, 6}));
    EXPECT_TRUE(reserved(inside));
    EXPECT_EQ(next_action(inside), "none");

    a_unit *blue_store = put("store", 4, 6, blues);
    a_unit *red_store = put("store", 4, 6);
    a_unit *wagon = put("wagon", 4, 6);
    wagon->hp = 5;
    a_task *board = task(TASK_REPAIR, {});
    EXPECT_EQ(run(wagon, board), TASK_PREPPED_ACTION);
    EXPECT_EQ(std::vector<int>(board->args, board->args + 3), (std::vector<int>{3, 4, 6}));
    EXPECT_EQ(next_action(wagon), "enter " + std::to_string(red_store->id));
    EXPECT_FALSE(reserved(wagon));
    (void)blue_store;
}

// Away from any repairer the unit goes to a cell its repairer's range
// covers, on its own land; none reachable, of its side, or any repair
// table at all: it fails.
TEST_F(ServiceTest, RepairSearchesForARepairer)
{
    a_unit *wagon = put("wagon", 2, 4);
    wagon->hp = 5;
    a_unit *store = put("store", 5, 5);
    a_task *t = task(TASK_REPAIR, {});
    std::string log =
        pelko_test::debug_output(dmfp, DebugM, [&] { EXPECT_EQ(run(wagon, t), TASK_IS_INCOMPLETE); });
    const int x = t->args[1], y = t->args[2];
    EXPECT_EQ(t->args[0], 3);
    EXPECT_LE(distance(x, y, store->x, store->y), 1);
    EXPECT_GE(distance(x, y, wagon->x, wagon->y), 2);
    EXPECT_EQ(first_task(wagon), move_to(x, y, 0));
    // After the line of the pushed task.
    EXPECT_TRUE(log.ends_with("\nRepair task: " + std::string(unit_desig(wagon))
                              + " is moving to (" + std::to_string(x) + ", " + std::to_string(y)
                              + ").\n"))
        << log;

    struct Case {
        const char *what;
        int side, x, y;
        bool table;
    };
    const Case fails[] = {{"across the sea", 1, 12, 4, true},
                          {"of another side", 2, 5, 5, true},
                          {"no table of repaired types", 1, 5, 5, false}};
    for (const Case &c : fails) {
        reload();
        a_unit *w = put("wagon", 2, 4);
        w->hp = 5;
        put("store", c.x, c.y, side_n(c.side));
        short *table = will_be_auto_repaired;
        if (!c.table)
            will_be_auto_repaired = nullptr;
        a_task *lost = task(TASK_REPAIR, {});
        std::string out =
            pelko_test::debug_output(dmfp, DebugM, [&] { EXPECT_EQ(run(w, lost), TASK_FAILED) << c.what; });
        will_be_auto_repaired = table;
        EXPECT_EQ(out, std::string(unit_desig(w)) + " repair task failed!\n") << c.what;
        EXPECT_EQ(first_task(w), "none") << c.what;
        EXPECT_EQ(lost->args[0], 0) << c.what;
    }
}

// A repairer of range 0 repairs in its own cell only: the unit goes there
// when it can stand in the cell or board the repairer.  Below 0 only
// boarding counts.
TEST_F(ServiceTest, RepairAtRangeZeroOrBelowByStandingOrBoarding)
{
    struct Case {
        const char *what;
        int range;
        bool stays, boards;  // the wagon on land; in the store
        bool found;
    };
    const Case cases[] = {
        {"range 0, stands there", 0, true, false, true},
        {"range 0, boards only", 0, false, true, true},
        {"range 0, neither", 0, false, false, false},
        {"range -1, boards", -1, true, true, true},
        {"range -1, stands there but cannot board", -1, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reload();
        a_unit *w = put("wagon", 2, 4);
        w->hp = 5;
        a_unit *store = put("store", 5, 5);
        const int wagon = utype("wagon"), st = utype("store");
        pelko_test::set_table("auto-repair-range", st, wagon, c.range);
        if (!c.stays)
            pelko_test::set_table("unit-size-in-terrain", wagon, ttype("land"), 20);
        if (!c.boards)
            utypes[st].capacity = 0;
        ASSERT_EQ(type_can_occupy_empty_type(wagon, st) != 0, c.boards);
        ASSERT_EQ(type_can_occupy_cell(wagon, store->x, store->y) != 0, c.stays);
        a_task *t = task(TASK_REPAIR, {});
        EXPECT_EQ(run(w, t), c.found ? TASK_IS_INCOMPLETE : TASK_FAILED);
        if (c.found) {
            EXPECT_EQ(first_task(w), move_to(store->x, store->y, 0));
        } else {
            EXPECT_EQ(first_task(w), "none");
        }
    }
}

// A material outside the game fails; no stock record, or nothing needed,
// is done.
TEST_F(ServiceTest, ResupplyChecksItsMaterialAndNeeds)
{
    a_unit *cart = put("cart", 3, 4);
    for (int m : {-2, (int)nummtypes, INT_MAX, INT_MIN})
        EXPECT_EQ(run(cart, task(TASK_RESUPPLY, {m, 0})), TASK_FAILED) << m;
    cart->supply[fuel] = 6;
    for (int m : {-1, fuel, ore})
        EXPECT_EQ(run(cart, task(TASK_RESUPPLY, {m, 0})), TASK_IS_COMPLETE) << m;
    cart->supply[fuel] = 5;
    EXPECT_EQ(run(cart, task(TASK_RESUPPLY, {ore, 0})), TASK_IS_COMPLETE);
    int16_t *stocks = cart->supply;
    cart->supply = nullptr;
    EXPECT_EQ(run(cart, task(TASK_RESUPPLY, {-1, 0})), TASK_IS_COMPLETE);
    cart->supply = stocks;
    EXPECT_EQ(draws, 0);
}

// One material is dug from the unit's own cell; for all of them nothing
// is dug.
TEST_F(ServiceTest, ResupplyDigsOneMaterialOnly)
{
    fuel_layer();
    set_material_at(3, 4, fuel, 9);
    a_unit *cart = put("cart", 3, 4);
    EXPECT_EQ(run(cart, task(TASK_RESUPPLY, {fuel, 0})), TASK_PREPPED_ACTION);
    EXPECT_EQ(next_action(cart), "extract 3,4," + std::to_string(fuel) + ",1");
    cart->act->nextaction = a_action{};
    // For all: no supplier anywhere, so the search fails.
    EXPECT_EQ(run(cart, task(TASK_RESUPPLY, {-1, 0})), TASK_FAILED);
    EXPECT_EQ(next_action(cart), "none");
}

// A unit whose cell feeds it, or that rides in a transport, waits in
// reserve and gives up one time in ten.
TEST_F(ServiceTest, ResupplyWaitsWhereItIsFed)
{
    int failed = 0;
    for (int seed = 1; seed <= 30; ++seed) {
        reload();
        init_xrandom(seed);
        a_unit *wagon = put("wagon", 3, 4);  // its land yields its fuel
        a_unit *store = put("store", 4, 4);
        a_unit *cart = put_in("cart", store);  // carried
        for (a_unit *unit : {wagon, cart}) {
            const int chance = coming_chance();
            a_taskoutcome got = run(unit, task(TASK_RESUPPLY, {-1, 0}));
            EXPECT_EQ(got, chance ? TASK_FAILED : TASK_IS_INCOMPLETE);
            EXPECT_EQ(draws, 1);
            EXPECT_TRUE(reserved(unit));
            EXPECT_EQ(next_action(unit), "none");
            failed += got == TASK_FAILED;
        }
    }
    EXPECT_GT(failed, 0);
    EXPECT_LT(failed, 60);
}

// A supplier in the cell is boarded when it trusts the unit and holds some
// of all it needs; else one is looked for on the unit's own land.
TEST_F(ServiceTest, ResupplyBoardsOrSeeksASupplier)
{
    a_unit *cart = put("cart", 3, 4);
    a_unit *empty = put("store", 3, 4);
    a_unit *blue = put("store", 3, 4, blues);
    blue->supply[fuel] = 20;
    a_unit *far = put("store", 5, 6);
    far->supply[fuel] = 20;
    std::string log = pelko_test::debug_output(dmfp, DebugM, [&] {
        EXPECT_EQ(run(cart, task(TASK_RESUPPLY, {-1, 0})), TASK_IS_INCOMPLETE);
    });
    EXPECT_EQ(first_task(cart), move_to(5, 6, 0));
    EXPECT_TRUE(log.ends_with("\nResupply task: " + std::string(unit_desig(cart))
                              + " is moving to (5, 6)."))
        << log;
    clear_task_agenda(cart);

    empty->supply[fuel] = 1;
    EXPECT_EQ(run(cart, task(TASK_RESUPPLY, {fuel, 0})), TASK_PREPPED_ACTION);
    EXPECT_EQ(next_action(cart), "enter " + std::to_string(empty->id));
    EXPECT_EQ(first_task(cart), "none");

    // Only across the sea: nothing to reach.
    reload();
    a_unit *lone = put("cart", 3, 4);
    put("store", 11, 4)->supply[fuel] = 20;
    std::string out = pelko_test::debug_output(dmfp, DebugM, [&] {
        EXPECT_EQ(run(lone, task(TASK_RESUPPLY, {fuel, 0})), TASK_FAILED);
    });
    EXPECT_EQ(out, std::string(unit_desig(lone)) + " resupply task failed!\n");
    EXPECT_EQ(first_task(lone), "none");
}

// The way of repair and the repairer's cell go into a saved game and come
// back from it, though the task has no argument letters.
TEST_F(ServiceTest, RepairStateIsSavedAndReadBack)
{
    struct Case {
        const char *type;
        bool carried;
        std::vector<int> args;
    };
    const Case cases[] = {{"fixer", false, {1, 0, 0}},
                          {"medic", false, {2, 0, 0}},
                          {"wagon", true, {3, 6, 3}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        reload();
        a_unit *unit = c.carried ? put_in(c.type, put("store", 6 - 1, 3)) : put(c.type, 3, 4);
        unit->hp = 5;
        set_repair_task(unit);
        a_task *t = unit->plan->tasks;
        ASSERT_NE(t, nullptr);
        ++t->execnum;
        taskdefns[TASK_REPAIR].exec(unit, t);
        const std::vector<int> chosen(t->args, t->args + 3);
        if (c.carried)
            EXPECT_EQ(chosen, (std::vector<int>{3, unit->x, unit->y}));
        else
            EXPECT_EQ(chosen, c.args);
        const int32_t id = unit->id;

        pelko_test::TempDir dir;
        ASSERT_EQ(write_entire_game_state(dir.file("svc.g").c_str()), 1);
        modtest::init_engine(dir.path());
        a_module *m = modtest::load_main_module("svc");
        ASSERT_TRUE(m->loaded);
        a_unit *back = find_unit(id);
        ASSERT_NE(back, nullptr);
        ASSERT_NE(back->plan, nullptr);
        ASSERT_NE(back->plan->tasks, nullptr);
        EXPECT_EQ(back->plan->tasks->type, TASK_REPAIR);
        EXPECT_EQ(back->plan->tasks->execnum, 1);
        EXPECT_EQ(std::vector<int>(back->plan->tasks->args, back->plan->tasks->args + 3), chosen);
    }
}

}  // namespace
}  // namespace servicetest
