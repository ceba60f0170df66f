// Units looking after themselves: which stock is low under the side's
// doctrine, the low-supply test that movement and the economy use, who can
// supply or repair a unit and whether it can get there, and the plan step's
// three pre-checks, which either fix the unit on the spot, send it out, or
// let the step go on.
#include <string>
#include <vector>

#include "core/tables.h"
#include "core/util.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "setup/init.h"
#include "tests/plans/plans_support.h"
#include "tests/rules/rules_fixture.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace movetest {
namespace {

using planstest::board;

class SelfCareTest : public RulesTest {
  public:
    void SetUp() override
    {
        RulesTest::SetUp();
        load("care-world");
        ones = side_n(1);
        twos = side_n(2);
        truck = utype("truck");
        medic = utype("medic");
        tower = utype("tower");
        depot = utype("depot");
        post = utype("post");
        crane = utype("crane");
        yard = utype("yard");
        hut = utype("hut");
        fuel = mtype("fuel");
        food = mtype("food");
        shells = mtype("shells");
        rock = ttype("rock");
        ASSERT_FALSE(trusted_side(twos, ones));
        // The sides' doctrines, as the game's start gives them.
        init_doctrine(ones);
        init_doctrine(twos);
        ASSERT_NE(will_be_auto_repaired, nullptr);
    }

    // A complete unit with full stocks, full hit points and a plan.
    a_unit *put(int type, a_side *side, int x, int y)
    {
        a_unit *u = place(type, side, x, y);
        for (int m = 0; m < nummtypes; ++m)
            u->supply[m] = static_cast<int16_t>(um_storage_x(type, m));
        if (u->plan == nullptr)
            init_unit_plan(u);
        return u;
    }
    static int first_type(const a_unit *u)
    {
        return u->plan->tasks != nullptr ? u->plan->tasks->type : -1;
    }
    static int first_arg(const a_unit *u)
    {
        return u->plan->tasks != nullptr ? u->plan->tasks->args[0] : -99;
    }
    // The task that ran last, which the task's own steps may since have
    // put behind another (a trip to the supplier, say).
    static int ran_type(const a_unit *u) { return u->plan->last_task.type; }
    static int ran_arg(const a_unit *u) { return u->plan->last_task.args[0]; }
    // How many tasks of the type the agenda holds.
    static int count_of(const a_unit *u, int type)
    {
        int n = 0;
        for (a_task *t = u->plan->tasks; t != nullptr; t = t->next)
            n += t->type == type ? 1 : 0;
        return n;
    }
    // The first line of a debug log.
    static std::string first_line(const std::string &log) { return log.substr(0, log.find('\n') + 1); }
    static bool searched(const std::string &log) { return log.find("looking for") != std::string::npos; }
    // Runs a pre-check with the machine players' debug lines caught.
    static int checked(int (*check)(a_unit *), a_unit *u, std::string *log)
    {
        int answer = -1;
        *log = pelko_test::debug_output(dmfp, DebugM, [&] { answer = check(u); });
        return answer;
    }

    a_side *ones = nullptr, *twos = nullptr;
    int truck = -1, medic = -1, tower = -1, depot = -1, post = -1, crane = -1, yard = -1, hut = -1;
    int fuel = -1, food = -1, shells = -1, rock = -1;
};

// ---- Which stock is low ----

TEST_F(SelfCareTest, LowStockIsAtOrBelowTheDoctrineShareLowestMaterialFirst)
{
    struct Case {
        const char *what;
        int fuel, food, shells, resupply, rearm;
        int supplies, ammo;
    };
    const Case cases[] = {
        {"all full", 100, 100, 10, 50, 20, -1, -1},
        {"fuel at half is low", 50, 100, 10, 50, 20, 0, -1},
        {"fuel just above half is not", 51, 100, 10, 50, 20, -1, -1},
        {"both low: fuel first", 50, 10, 10, 50, 20, 0, -1},
        {"food alone", 100, 50, 10, 50, 20, 1, -1},
        {"shells are not supplies", 100, 100, 0, 50, 20, -1, 2},
        {"shells at the rearm share", 100, 100, 2, 50, 20, -1, 2},
        {"shells above it", 100, 100, 3, 50, 20, -1, -1},
        {"doctrine at 30: 31 is enough", 31, 100, 10, 30, 20, -1, -1},
        {"doctrine at 30: 30 is low", 30, 100, 10, 30, 20, 0, -1},
        {"rearm at 50: 5 shells low", 100, 100, 5, 50, 50, -1, 2},
    };
    a_unit *u = put(truck, ones, 5, 4);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        u->supply[fuel] = static_cast<int16_t>(c.fuel);
        u->supply[food] = static_cast<int16_t>(c.food);
        u->supply[shells] = static_cast<int16_t>(c.shells);
        ones->doctrines[truck]->resupply_percent = static_cast<int16_t>(c.resupply);
        ones->doctrines[truck]->rearm_percent = static_cast<int16_t>(c.rearm);
        EXPECT_EQ(low_on_supplies_one(u), c.supplies);
        EXPECT_EQ(low_on_ammo_one(u), c.ammo);
    }
}

TEST_F(SelfCareTest, PastHalfwayPointNeedsNoStorageUsesFiftyWithoutASideAndNeverInATransport)
{
    // A medic consumes food but stores none: no stock to find low, but past
    // halfway all the same.
    a_unit *m = put(medic, ones, 5, 4);
    EXPECT_EQ(low_on_supplies_one(m), -1);
    EXPECT_EQ(past_halfway_point(m), 1);

    a_unit *t = put(truck, ones, 7, 4);
    EXPECT_EQ(past_halfway_point(t), 0);
    t->supply[food] = 50;
    EXPECT_EQ(past_halfway_point(t), 1);
    t->supply[food] = 100;
    t->supply[shells] = 0;  // ammunition is not consumed per turn or move
    EXPECT_EQ(past_halfway_point(t), 0);

    // The side's doctrine sets the share; a unit without a side uses 50.
    ones->doctrines[truck]->resupply_percent = 30;
    t->supply[fuel] = 40;
    EXPECT_EQ(past_halfway_point(t), 0);
    a_unit *loose = put(truck, ones, 9, 4);
    loose->side = nullptr;
    loose->supply[fuel] = 40;
    EXPECT_EQ(past_halfway_point(loose), 1);
    loose->supply[fuel] = 50;
    EXPECT_EQ(past_halfway_point(loose), 1);
    loose->supply[fuel] = 51;
    EXPECT_EQ(past_halfway_point(loose), 0);
    loose->side = ones;

    // Inside a transport nothing is past halfway, even an empty tank.
    a_unit *d = put(depot, ones, 5, 6);
    t->supply[fuel] = 0;
    EXPECT_EQ(past_halfway_point(t), 1);
    board(t, d);
    EXPECT_EQ(past_halfway_point(t), 0);
    board(m, d);
    EXPECT_EQ(past_halfway_point(m), 0);
    EXPECT_EQ(past_halfway_point(nullptr), 0);
}

// ---- Suppliers ----

TEST_F(SelfCareTest, SupplierAtFailsOnEachCondition)
{
    a_unit *u = put(truck, ones, 5, 4);
    struct Case {
        const char *what;
        int type;
        a_side *side;
        int m;
        int stock;
        int expected;
    };
    const Case cases[] = {
        {"a trusted post with fuel", post, ones, fuel, 5, 1},
        {"an untrusting post", post, twos, fuel, 5, 0},
        {"a post without fuel", post, ones, fuel, 0, 0},
        {"a post that keeps its food", post, ones, food, 5, 0},
        {"a depot that hands food out", depot, ones, food, 5, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        a_unit *s = put(c.type, c.side, 7, 4);
        s->supply[c.m] = static_cast<int16_t>(c.stock);
        EXPECT_EQ(supplier_at(u, 7, 4, c.m), c.expected);
        leave_cell(s);
    }
    // The unit does not supply itself; cells outside the area hold nobody.
    EXPECT_EQ(supplier_at(u, 5, 4, fuel), 0);
    EXPECT_EQ(supplier_at(u, -3, 4, fuel), 0);
    EXPECT_EQ(supplier_at(u, 5, 4, nummtypes), 0);

    // Only the stack counts, not the occupants.
    a_unit *d = put(depot, ones, 7, 4);
    d->supply[food] = 0;
    a_unit *inside = put(truck, ones, 7, 4);
    board(inside, d);
    ASSERT_GT(inside->supply[food], 0);
    EXPECT_EQ(supplier_at(u, 7, 4, food), 0);
    d->supply[food] = 1;
    EXPECT_EQ(supplier_at(u, 7, 4, food), 1);
}

TEST_F(SelfCareTest, CanBeResuppliedFailsOnEachCondition)
{
    a_unit *u = put(truck, ones, 5, 4);
    u->supply[food] = 3;  // three moves' worth: the operating range
    const int r = real_operating_range_best(u);
    ASSERT_EQ(r, 3);
    struct Case {
        const char *what;
        int type;
        a_side *side;
        int x, y;
        int stock, cp, hp;
        int expected;
    };
    const Case cases[] = {
        {"a depot in reach", depot, ones, 8, 4, 50, -1, -1, 1},
        {"an untrusting depot", depot, twos, 8, 4, 50, -1, -1, 0},
        {"an empty depot", depot, ones, 8, 4, 0, -1, -1, 0},
        {"a depot beyond the range", depot, ones, 9, 4, 50, -1, -1, 0},
        {"a post the truck cannot enter", post, ones, 8, 4, 50, -1, -1, 0},
        {"an unfinished depot", depot, ones, 8, 4, 50, 0, -1, 0},
        {"a dead depot", depot, ones, 8, 4, 50, -1, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        a_unit *s = put(c.type, c.side, c.x, c.y);
        s->supply[fuel] = static_cast<int16_t>(c.stock);
        if (c.cp >= 0)
            s->cp = static_cast<int16_t>(c.cp);
        if (c.hp >= 0)
            s->hp = static_cast<int16_t>(c.hp);
        EXPECT_EQ(can_be_resupplied(u, fuel), c.expected);
        EXPECT_EQ(tmpunit, u);
        s->hp = 0;  // out of play for the next case
    }
    EXPECT_EQ(can_be_resupplied(u, -1), 0);
    EXPECT_EQ(can_be_resupplied(u, nummtypes), 0);
}

// ---- Repairers ----

TEST_F(SelfCareTest, RepairerAtLooksThroughTheStackAndItsOccupants)
{
    a_unit *u = put(truck, ones, 5, 4);
    EXPECT_EQ(repairer_at(u, 5, 4), 0);  // not itself
    EXPECT_EQ(repairer_at(u, 99, 4), 0);
    a_unit *p = put(post, ones, 7, 4);
    EXPECT_EQ(repairer_at(u, 7, 4), 0);  // a post repairs nothing
    a_unit *foe = put(hut, twos, 7, 4);
    EXPECT_EQ(repairer_at(u, 7, 4), 0);  // untrusting
    // A crane aboard a depot of the other side: found at depth.
    a_unit *d = put(depot, twos, 7, 4);
    d->hp = 10;
    a_unit *c = put(crane, ones, 7, 4);
    board(c, d);
    EXPECT_EQ(repairer_at(u, 7, 4), 1);
    // The same crane repairs trucks and towers, not medics.
    a_unit *m = put(medic, ones, 5, 4);
    EXPECT_EQ(repairer_at(m, 7, 4), 0);
    // A crane repairs cranes, but not itself.
    a_unit *lone = put(crane, ones, 9, 4);
    EXPECT_EQ(repairer_at(lone, 9, 4), 0);
    put(crane, ones, 9, 4);
    EXPECT_EQ(repairer_at(lone, 9, 4), 1);
    (void)p;
    (void)foe;
}

TEST_F(SelfCareTest, RepairSourceDecidedByTheFirstCandidateInReach)
{
    a_unit *u = put(truck, ones, 5, 4);
    u->supply[food] = 3;
    ASSERT_EQ(real_operating_range_best(u), 3);
    // Nothing repairs trucks nearby yet.
    EXPECT_EQ(repair_source_reachable(u), 0);

    struct Case {
        const char *what;
        int type;
        a_side *side;
        int x, y;
        bool on_rock;
        int expected;
    };
    const Case cases[] = {
        {"a depot three cells off, truck can enter", depot, ones, 8, 4, false, 1},
        {"a hut on plain: the truck fits its cell", hut, ones, 8, 4, false, 1},
        {"a hut on rock: neither fits nor enters", hut, ones, 8, 4, true, 0},
        {"a crane five cells off, repairing two around", crane, ones, 10, 4, false, 1},
        {"a crane six cells off", crane, ones, 11, 4, false, 0},
        {"a yard without room for the truck", yard, ones, 6, 4, false, 0},
        {"a depot four cells off", depot, ones, 9, 4, false, 0},
        {"an untrusting depot", depot, twos, 6, 4, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.on_rock)
            set_terrain_at(c.x, c.y, rock);
        a_unit *r = put(c.type, c.side, c.x, c.y);
        EXPECT_EQ(repair_source_reachable(u), c.expected);
        leave_cell(r);  // out of play for the next case
        set_terrain_at(c.x, c.y, 0);
    }
}

TEST_F(SelfCareTest, ALaterGoodRepairerIsNeverReached)
{
    a_unit *u = put(truck, ones, 5, 4);
    a_unit *good = put(depot, ones, 6, 4);
    EXPECT_EQ(repair_source_reachable(u), 1);
    // Units newer than the depot come first in the list: a yard the truck
    // cannot enter now decides, although the depot is still there.
    a_unit *bad = put(yard, ones, 7, 4);
    ASSERT_EQ(unitlist, bad);
    EXPECT_EQ(repair_source_reachable(u), 0);
    // A newer unit that repairs nothing, or one out of reach, is passed by.
    bad->hp = 0;
    put(post, ones, 7, 4);
    EXPECT_EQ(repair_source_reachable(u), 1);
    (void)good;
}

TEST_F(SelfCareTest, RepairSourceNeedsTheRepairedTypesTable)
{
    a_unit *u = put(truck, ones, 5, 4);
    put(depot, ones, 6, 4);
    ASSERT_EQ(repair_source_reachable(u), 1);
    a_unit *m = put(medic, ones, 5, 4);
    EXPECT_EQ(will_be_auto_repaired[medic], 0);
    EXPECT_EQ(repair_source_reachable(m), 0);
    short *table = will_be_auto_repaired;
    will_be_auto_repaired = nullptr;
    EXPECT_EQ(repair_source_reachable(u), 0);
    will_be_auto_repaired = table;
}

// ---- The pre-checks ----

TEST_F(SelfCareTest, LowSuppliesSendTheUnitToASupplierOrLetThePlanGoOn)
{
    a_unit *u = put(truck, ones, 5, 4);
    std::string log;
    // Nothing low: the plan goes on and nothing runs.
    int execs = taskexecs;
    EXPECT_EQ(checked(check_low_supplies, u, &log), 0);
    EXPECT_EQ(taskexecs, execs);
    EXPECT_EQ(first_type(u), -1);

    // Low on fuel with nobody to give it: the plan goes on.
    u->supply[fuel] = 20;
    EXPECT_EQ(checked(check_low_supplies, u, &log), 0);
    EXPECT_EQ(taskexecs, execs);
    EXPECT_EQ(first_type(u), -1);

    // A depot in reach: a resupply task for fuel runs and takes the step.
    a_unit *d = put(depot, ones, 7, 4);
    EXPECT_EQ(checked(check_low_supplies, u, &log), 1);
    EXPECT_EQ(taskexecs, execs + 1);
    EXPECT_EQ(ran_type(u), TASK_RESUPPLY);
    EXPECT_EQ(ran_arg(u), fuel);
    EXPECT_EQ(count_of(u, TASK_RESUPPLY), 1);
    EXPECT_EQ(first_line(log), std::string(unit_desig(u)) + " low on fuel, looking for source\n");

    // Already on its way: the task runs again, no new one and no line.
    EXPECT_EQ(checked(check_low_supplies, u, &log), 1);
    EXPECT_EQ(taskexecs, execs + 2);
    EXPECT_EQ(count_of(u, TASK_RESUPPLY), 1);
    EXPECT_FALSE(searched(log)) << log;

    // A resupply task for another material is replaced.
    set_resupply_task(u, food);
    EXPECT_EQ(checked(check_low_supplies, u, &log), 1);
    EXPECT_EQ(ran_type(u), TASK_RESUPPLY);
    EXPECT_EQ(ran_arg(u), fuel);
    EXPECT_TRUE(searched(log)) << log;

    // A trip to the supplier's cell goes on; a trip elsewhere does not.
    set_move_to_task(u, 7, 4, 0);
    EXPECT_EQ(checked(check_low_supplies, u, &log), 1);
    EXPECT_EQ(first_type(u), TASK_MOVE_TO);
    EXPECT_FALSE(searched(log)) << log;
    set_move_to_task(u, 5, 6, 0);
    EXPECT_EQ(checked(check_low_supplies, u, &log), 1);
    EXPECT_EQ(ran_type(u), TASK_RESUPPLY);
    (void)d;
}

// A trip that can no longer be made fails: the whole agenda goes, the
// outcome is forgotten and the plan step goes on.
TEST_F(SelfCareTest, AFailedResupplyEmptiesTheAgendaAndLetsThePlanGoOn)
{
    a_unit *u = put(truck, ones, 5, 4);
    u->supply[fuel] = 20;
    add_task(u, 99, create_sentry_task(u, 3));
    add_task(u, 0, create_resupply_task(u, fuel));
    ASSERT_EQ(count_of(u, TASK_RESUPPLY), 1);
    ASSERT_EQ(count_of(u, TASK_SENTRY), 1);
    std::string log;
    const int execs = taskexecs;
    // Already on its way, so the task runs; with nobody holding fuel it fails.
    EXPECT_EQ(checked(check_low_supplies, u, &log), 0);
    EXPECT_EQ(taskexecs, execs + 1);
    EXPECT_EQ(ran_type(u), TASK_RESUPPLY);
    EXPECT_NE(log.find("resupply task failed!"), std::string::npos) << log;
    EXPECT_EQ(u->plan->tasks, nullptr);
    EXPECT_EQ(u->plan->last_task_outcome, TASK_UNKNOWN);
}

TEST_F(SelfCareTest, LowSuppliesAreTakenFromTheOwnCellFirstEvenByAnImmobileUnit)
{
    allocate_area_material(fuel);
    a_unit *w = put(tower, ones, 5, 4);
    w->supply[fuel] = 10;
    a_unit *d = put(depot, ones, 5, 4);  // a supplier in its own cell
    std::string log;
    // Nothing in the ground, and a tower cannot move: the plan goes on.
    EXPECT_EQ(checked(check_low_supplies, w, &log), 0);
    EXPECT_EQ(first_type(w), -1);
    // Fuel under it: a resupply task, with no search line.
    set_material_at(5, 4, fuel, 5);
    const int execs = taskexecs;
    EXPECT_EQ(checked(check_low_supplies, w, &log), 1);
    EXPECT_EQ(taskexecs, execs + 1);
    EXPECT_EQ(first_type(w), TASK_RESUPPLY);
    EXPECT_EQ(first_arg(w), fuel);
    EXPECT_FALSE(searched(log)) << log;
    (void)d;
}

TEST_F(SelfCareTest, LowAmmoLooksForShellsOnly)
{
    a_unit *u = put(truck, ones, 5, 4);
    a_unit *d = put(depot, ones, 6, 4);
    std::string log;
    EXPECT_EQ(checked(check_low_ammo, u, &log), 0);
    u->supply[fuel] = 10;  // low on fuel, which is not ammunition
    EXPECT_EQ(checked(check_low_ammo, u, &log), 0);
    EXPECT_EQ(first_type(u), -1);
    u->supply[fuel] = 100;
    u->supply[shells] = 1;
    d->supply[shells] = 0;
    EXPECT_EQ(checked(check_low_ammo, u, &log), 0);  // no shells anywhere
    d->supply[shells] = 4;
    EXPECT_EQ(checked(check_low_ammo, u, &log), 1);
    EXPECT_EQ(ran_type(u), TASK_RESUPPLY);
    EXPECT_EQ(ran_arg(u), shells);
    EXPECT_EQ(first_line(log), std::string(unit_desig(u)) + " low on shells, looking for source\n");
}

TEST_F(SelfCareTest, RepairNeededBelowTheDoctrineShare)
{
    struct Case {
        const char *what;
        int type;
        int hp;
        bool repairer;
        int expected;
        bool search_line;
    };
    const Case cases[] = {
        {"35 hp does not seek repair", truck, 35, true, 0, false},
        {"34 hp goes to the depot", truck, 34, true, 1, true},
        {"34 hp with nobody to repair", truck, 34, false, 0, false},
        {"a medic heals by itself", medic, 10, false, 1, false},
        {"a tower mends itself", tower, 10, false, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        a_unit *u = put(c.type, ones, 5, 4);
        a_unit *d = c.repairer ? put(depot, ones, 6, 4) : nullptr;
        u->hp = static_cast<int16_t>(c.hp);
        const int execs = taskexecs;
        std::string log;
        EXPECT_EQ(checked(check_repair_needed, u, &log), c.expected);
        EXPECT_EQ(taskexecs, execs + c.expected);
        if (c.expected)
            EXPECT_EQ(ran_type(u), TASK_REPAIR);
        else
            EXPECT_EQ(first_type(u), -1);
        if (c.search_line)
            EXPECT_EQ(first_line(log), std::string(unit_desig(u)) + " badly damaged, looking for repairs\n");
        else
            EXPECT_FALSE(searched(log)) << log;
        u->hp = 0;
        if (d != nullptr)
            d->hp = 0;
    }
}

TEST_F(SelfCareTest, RepairGoesOnWithATripAlreadyMadeAndAnImmobileUnitWaits)
{
    a_unit *u = put(truck, ones, 5, 4);
    put(depot, ones, 7, 4);
    u->hp = 10;
    std::string log;
    set_move_to_task(u, 7, 4, 0);
    EXPECT_EQ(checked(check_repair_needed, u, &log), 1);
    EXPECT_EQ(first_type(u), TASK_MOVE_TO);
    EXPECT_FALSE(searched(log)) << log;
    set_repair_task(u);
    EXPECT_EQ(checked(check_repair_needed, u, &log), 1);
    EXPECT_EQ(count_of(u, TASK_REPAIR), 1);
    EXPECT_FALSE(searched(log)) << log;
    // A trip somewhere else is replaced by a repair task.
    set_move_to_task(u, 5, 6, 0);
    EXPECT_EQ(checked(check_repair_needed, u, &log), 1);
    EXPECT_EQ(ran_type(u), TASK_REPAIR);
    EXPECT_TRUE(searched(log)) << log;

    // A tower without the action points to mend itself cannot move either:
    // the plan goes on, depot or not.
    a_unit *w = put(tower, ones, 6, 4);
    w->hp = 10;
    set_acp(w, 0);
    w->act->initacp = 0;
    const int execs = taskexecs;
    EXPECT_EQ(checked(check_repair_needed, w, &log), 0);
    EXPECT_EQ(taskexecs, execs);
    EXPECT_EQ(first_type(w), -1);
}

}  // namespace
}  // namespace movetest
