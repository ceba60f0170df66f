// Unit plans: making, starting over and freeing a plan, the setters with
// the displays they refresh, the waiting count, waking and delaying,
// formations, replanning, the agenda operations and the plan's text.
#include <functional>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "tests/rules/rules_fixture.h"

namespace plantest {
namespace {

using movetest::RulesTest;

class PlanTest : public RulesTest {
  public:
    void SetUp() override
    {
        RulesTest::SetUp();
        load("plan-base");
        ones = sides[1];
        twos = sides[2];
    }
    // The unit display refreshes so far, as "sSIDE uID RIGHTNOW".
    static std::vector<std::string> refreshes()
    {
        return pelko_test::display_calls_of("update_unit_display");
    }
    static std::string refresh(a_side *side, a_unit *unit, int rightnow)
    {
        return "s" + std::to_string(side != nullptr ? side->id : -1) + " u"
               + std::to_string(unit->id) + " " + std::to_string(rightnow);
    }
    // An agenda of tasks of the types, first to last, put straight on the
    // plan.
    static std::vector<a_task *> give_agenda(a_unit *unit, std::vector<int> types)
    {
        std::vector<a_task *> made;
        a_task **link = &unit->plan->tasks;
        for (int type : types) {
            a_task *task = create_task(type);
            *link = task;
            link = &task->next;
            made.push_back(task);
        }
        return made;
    }
    static int agenda_length(const a_plan *plan)
    {
        int n = 0;
        for (const a_task *t = plan->tasks; t != nullptr; t = t->next)
            ++n;
        return n;
    }
    // The next n records the pool hands out.
    static std::vector<a_task *> next_from_pool(int n)
    {
        std::vector<a_task *> out;
        for (int i = 0; i < n; ++i)
            out.push_back(create_task(TASK_NONE));
        return out;
    }
    // Every field of the plan, in order.
    static std::string fields(const a_plan *p)
    {
        std::string out;
        auto add = [&out](const char *name, int64_t v) {
            out += std::string(name) + "=" + std::to_string(v) + " ";
        };
        add("type", p->type);
        add("creation", p->creation_turn);
        add("initial", p->initial_turn);
        add("final", p->final_turn);
        add("asleep", p->asleep);
        add("reserve", p->reserve);
        add("delayed", p->delayed);
        add("waiting", p->waitingfortasks);
        add("aicontrol", p->aicontrol);
        add("alarm", p->supply_alarm);
        add("low", p->supply_is_low);
        add("transport", p->wait_transport);
        add("goal", p->goal != nullptr);
        add("formation", p->formation != nullptr);
        add("tasks", p->tasks != nullptr);
        add("leader", p->leader != nullptr);
        add("action", p->last_action.type);
        for (int a : p->last_action.args)
            add("arg", a);
        add("actee", p->last_action.actee);
        add("result", p->last_action_result);
        add("last task", p->last_task.type);
        for (int a : p->last_task.args)
            add("arg", a);
        add("exec", p->last_task.execnum);
        add("retry", p->last_task.retrynum);
        add("outcome", p->last_task_outcome);
        add("execs", p->execs_this_turn);
        return out;
    }
    a_side *ones = nullptr;
    a_side *twos = nullptr;
};

// Who gets a plan: a type with action points, or one that acts on its
// materials alone; a type with neither loses the plan it had.
TEST_F(PlanTest, OnlyUnitsThatCanActKeepAPlan)
{
    set_g_turn(7);
    struct Case {
        const char *sym;
        bool had_plan;  // give the unit a plan record first
        bool planned;
    };
    const Case cases[] = {
        {"alpha", false, true}, {"roamer", false, true}, {"store", false, false},
        {"store", true, false}, {"cart", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.sym) + (c.had_plan ? " with a plan" : ""));
        a_unit *u = unit(c.sym);
        if (u->plan != nullptr)
            free_plan(u);
        u->plan = c.had_plan ? allocate_plan() : nullptr;
        init_unit_plan(u);
        ASSERT_EQ(u->plan != nullptr, c.planned);
        if (!c.planned)
            continue;
        EXPECT_EQ(u->plan->type, PLAN_PASSIVE);
        EXPECT_EQ(u->plan->creation_turn, 7);
        EXPECT_EQ(u->plan->aicontrol, 1);
        EXPECT_EQ(u->plan->supply_alarm, 1);
        EXPECT_EQ(u->plan->asleep + u->plan->reserve + u->plan->delayed
                      + u->plan->waitingfortasks + u->plan->supply_is_low
                      + u->plan->wait_transport,
                  0);
        EXPECT_EQ(u->plan->tasks, nullptr);
        EXPECT_EQ(u->plan->goal, nullptr);
    }
    EXPECT_TRUE(refreshes().empty());
}

// Starting an old plan over keeps the record, gives the agenda back to the
// pool and clears everything else; the side's waiting count is not told.
TEST_F(PlanTest, InitStartsAnOldPlanOver)
{
    a_unit *u = unit("alpha");
    a_plan *plan = u->plan;
    ASSERT_NE(plan, nullptr);
    std::vector<a_task *> agenda = give_agenda(u, {TASK_SENTRY, TASK_REPAIR, TASK_DISBAND});
    plan->type = PLAN_OFFENSIVE;
    plan->initial_turn = 3;
    plan->final_turn = 9;
    plan->asleep = plan->reserve = plan->delayed = 1;
    set_waiting_for_tasks(u, 1);
    plan->aicontrol = 0;
    plan->supply_alarm = 0;
    plan->supply_is_low = plan->wait_transport = 1;
    plan->goal = create_goal(GOAL_OCCUPY, ones, 1);
    plan->formation = create_goal(GOAL_KEEP_FORMATION, ones, 1);
    plan->leader = unit("bravo");
    plan->last_action.type = 2;
    plan->last_action.args[3] = 5;
    plan->last_action.actee = 8;
    plan->last_action_result = 40;
    plan->last_task.type = TASK_SENTRY;
    plan->last_task.args[5] = 6;
    plan->last_task.retrynum = 2;
    plan->last_task_outcome = TASK_FAILED;
    plan->execs_this_turn = 4;
    ASSERT_EQ(ones->numwaiting, 1);
    set_g_turn(12);

    init_unit_plan(u);

    ASSERT_EQ(u->plan, plan);
    a_plan fresh{};
    fresh.type = PLAN_PASSIVE;
    fresh.creation_turn = 12;
    fresh.aicontrol = 1;
    fresh.supply_alarm = 1;
    EXPECT_EQ(fields(plan), fields(&fresh));
    EXPECT_EQ(ones->numwaiting, 1);
    // Freed first to last, so the last comes back first.
    EXPECT_EQ(next_from_pool(3), (std::vector<a_task *>{agenda[2], agenda[1], agenda[0]}));
}

// free_plan gives the agenda back and leaves the field to its caller; a
// unit without a plan is an error that changes nothing, as it is for
// clear_task_outcome.
TEST_F(PlanTest, FreeingAndClearingTheOutcomeNeedAPlan)
{
    a_unit *u = unit("alpha");
    std::vector<a_task *> agenda = give_agenda(u, {TASK_SENTRY, TASK_REPAIR});
    u->plan->last_task_outcome = TASK_IS_COMPLETE;
    clear_task_outcome(u);
    EXPECT_EQ(u->plan->last_task_outcome, TASK_UNKNOWN);
    free_plan(u);
    u->plan = nullptr;
    EXPECT_EQ(next_from_pool(2), (std::vector<a_task *>{agenda[1], agenda[0]}));
    EXPECT_TRUE(warning_texts().empty());

    free_plan(u);
    clear_task_outcome(unit("store"));
    EXPECT_EQ(warning_texts(), (std::vector<std::string>{"no plan here?", "no plan here?"}));
    EXPECT_EQ(headless::reports()[0].kind, headless::ReportKind::RunError);
}

// Every setter, for its own side, another side and none: what it writes,
// and the display it refreshes (only a flag setter or the plan type, only
// for a change, and only with a side).
TEST_F(PlanTest, EverySetterWritesItsFieldAndRefreshesTheSidesDisplay)
{
    a_goal *goal = create_goal(GOAL_CELL_IS_OCCUPIED, ones, 1);
    struct Row {
        const char *what;
        std::function<void(a_side *, a_unit *)> set;
        std::function<int64_t(a_unit *)> read;
        int64_t want;
        bool refreshes;
    };
    auto goal_of = [goal](a_unit *u) -> int64_t { return u->plan->goal == goal; };
    const Row rows[] = {
        {"asleep", [](a_side *s, a_unit *u) { set_unit_asleep(s, u, 1, 0); },
         [](a_unit *u) { return u->plan->asleep; }, 1, true},
        {"asleep as before", [](a_side *s, a_unit *u) { set_unit_asleep(s, u, 0, 0); },
         [](a_unit *u) { return u->plan->asleep; }, 0, false},
        {"asleep, any non-zero", [](a_side *s, a_unit *u) { set_unit_asleep(s, u, -4, 0); },
         [](a_unit *u) { return u->plan->asleep; }, 1, true},
        {"reserve", [](a_side *s, a_unit *u) { set_unit_reserve(s, u, 1, 0); },
         [](a_unit *u) { return u->plan->reserve; }, 1, true},
        {"ai control off", [](a_side *s, a_unit *u) { set_unit_ai_control(s, u, 0, 0); },
         [](a_unit *u) { return u->plan->aicontrol; }, 0, true},
        {"ai control as before", [](a_side *s, a_unit *u) { set_unit_ai_control(s, u, 1, 0); },
         [](a_unit *u) { return u->plan->aicontrol; }, 1, false},
        {"plan type", [](a_side *s, a_unit *u) { set_unit_plan_type(s, u, PLAN_EXPLORATORY); },
         [](a_unit *u) { return u->plan->type; }, PLAN_EXPLORATORY, true},
        {"plan type as before", [](a_side *s, a_unit *u) { set_unit_plan_type(s, u, PLAN_PASSIVE); },
         [](a_unit *u) { return u->plan->type; }, PLAN_PASSIVE, false},
        {"main goal", [goal](a_side *s, a_unit *u) { set_unit_main_goal(s, u, goal); }, goal_of,
         1, false},
        {"waiting for transport",
         [](a_side *s, a_unit *u) { set_unit_waiting_for_transport(s, u, 3); },
         [](a_unit *u) { return u->plan->wait_transport; }, 1, false},
        {"advance", [](a_side *s, a_unit *u) { set_unit_curadvance(s, u, 3); },
         [](a_unit *u) { return u->curadvance; }, 3, false},
        {"advance beyond 16 bits", [](a_side *s, a_unit *u) { set_unit_curadvance(s, u, -70000); },
         [](a_unit *u) { return u->curadvance; }, -32768, false},
        {"autoplan", [](a_side *s, a_unit *u) { set_unit_autoplan(s, u, 1); },
         [](a_unit *u) { return u->autoplan; }, 1, false},
        {"autoresearch", [](a_side *s, a_unit *u) { set_unit_autoresearch(s, u, 2); },
         [](a_unit *u) { return u->autoresearch; }, 1, false},
        {"autobuild", [](a_side *s, a_unit *u) { set_unit_autobuild(s, u, 1); },
         [](a_unit *u) { return u->autobuild; }, 1, false},
        {"building done", [](a_side *s, a_unit *u) { set_unit_buildingdone(s, u, 5); },
         [](a_unit *u) { return u->buildingdone; }, 5, false},
        {"building done beyond 16 bits",
         [](a_side *s, a_unit *u) { set_unit_buildingdone(s, u, 100000); },
         [](a_unit *u) { return u->buildingdone; }, 32767, false},
    };
    a_side *actors[] = {ones, twos, nullptr};
    for (const Row &row : rows) {
        for (a_side *actor : actors) {
            SCOPED_TRACE(std::string(row.what) + " for side "
                         + std::to_string(actor != nullptr ? actor->id : -1));
            a_unit *u = unit("alpha");
            init_unit_plan(u);
            u->plan->goal = nullptr;
            headless::clear();
            row.set(actor, u);
            EXPECT_EQ(row.read(u), row.want);
            std::vector<std::string> want;
            if (row.refreshes && actor != nullptr)
                want.push_back(refresh(actor, u, 1));
            EXPECT_EQ(refreshes(), want);
            u->plan->goal = nullptr;
        }
    }
    release_goal(goal);
}

// A unit without a plan: the plan's setters change nothing and refresh
// nothing; the unit's own fields are still written.
TEST_F(PlanTest, PlanSettersLeaveAUnitWithoutAPlanAlone)
{
    a_unit *store = unit("store");
    ASSERT_EQ(store->plan, nullptr);
    a_goal *goal = create_goal(GOAL_OCCUPY, ones, 1);
    set_unit_asleep(ones, store, 1, 0);
    set_unit_reserve(ones, store, 1, 0);
    set_unit_ai_control(ones, store, 0, 0);
    set_unit_plan_type(ones, store, PLAN_OFFENSIVE);
    set_unit_main_goal(ones, store, goal);
    set_unit_waiting_for_transport(ones, store, 1);
    set_waiting_for_tasks(store, 1);
    delay_unit(store, 1);
    force_replan(store);
    set_formation(store, unit("alpha"), 1, 1, 1, 1);
    EXPECT_EQ(store->plan, nullptr);
    EXPECT_TRUE(refreshes().empty());
    EXPECT_EQ(ones->numwaiting, 0);
    EXPECT_EQ(need_ai_planning, 0);
    set_unit_autobuild(ones, store, 1);
    set_unit_buildingdone(ones, store, 2);
    EXPECT_EQ(store->autobuild, 1);
    EXPECT_EQ(store->buildingdone, 2);
    // The goal is still the caller's.
    release_goal(goal);
}

// The recursive flag setters go down through units without plans: the
// depot and its wagon have none, the trooper two levels down and its scout
// below it are set, each with its refresh, in occupant order.
TEST_F(PlanTest, RecursionReachesOccupantsBelowUnitsWithoutPlans)
{
    a_unit *store = unit("store"), *cart = unit("cart"), *rider = unit("rider"),
           *lookout = unit("lookout");
    ASSERT_EQ(cart->transport, store);
    ASSERT_EQ(rider->transport, cart);
    ASSERT_EQ(lookout->transport, rider);
    ASSERT_EQ(cart->plan, nullptr);
    ASSERT_NE(lookout->plan, nullptr);
    struct Row {
        const char *what;
        void (*set)(a_side *, a_unit *, int, int);
        int16_t a_plan::*field;
        int value;
    };
    const Row rows[] = {
        {"asleep", set_unit_asleep, &a_plan::asleep, 1},
        {"reserve", set_unit_reserve, &a_plan::reserve, 1},
        {"ai control", set_unit_ai_control, &a_plan::aicontrol, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const int before = rider->plan->*row.field;
        headless::clear();
        row.set(twos, store, row.value, 0);
        EXPECT_EQ(rider->plan->*row.field, before);
        EXPECT_TRUE(refreshes().empty());

        row.set(twos, store, row.value, 1);
        EXPECT_EQ(rider->plan->*row.field, row.value);
        EXPECT_EQ(lookout->plan->*row.field, row.value);
        EXPECT_EQ(refreshes(), (std::vector<std::string>{refresh(twos, rider, 1),
                                                          refresh(twos, lookout, 1)}));
        // A unit whose flag has the value is left alone; its occupant is
        // still reached.
        lookout->plan->*row.field = static_cast<int16_t>(!row.value);
        headless::clear();
        row.set(ones, rider, row.value, 1);
        EXPECT_EQ(lookout->plan->*row.field, row.value);
        EXPECT_EQ(refreshes(), (std::vector<std::string>{refresh(ones, lookout, 1)}));
    }
}

// The side's count of waiting plans follows changes only, each with a
// refresh of the unit's own side that is not immediate.
TEST_F(PlanTest, WaitingCountFollowsChangesOnly)
{
    a_unit *alpha = unit("alpha"), *bravo = unit("bravo"), *stranger = unit("stranger");
    struct Step {
        a_unit *u;
        int flag;
        int ones_waiting, twos_waiting;
        bool refreshed;
    };
    const Step steps[] = {
        {alpha, 1, 1, 0, true},  {alpha, 1, 1, 0, false},   {bravo, 7, 2, 0, true},
        {bravo, 1, 2, 0, false}, {stranger, 1, 2, 1, true}, {alpha, 0, 1, 1, true},
        {alpha, 0, 1, 1, false}, {bravo, 0, 0, 1, true},
    };
    int n = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE("step " + std::to_string(n++));
        headless::clear();
        set_waiting_for_tasks(s.u, s.flag);
        EXPECT_EQ(s.u->plan->waitingfortasks, s.flag != 0);
        EXPECT_EQ(ones->numwaiting, s.ones_waiting);
        EXPECT_EQ(twos->numwaiting, s.twos_waiting);
        std::vector<std::string> want;
        if (s.refreshed)
            want.push_back(refresh(s.u->side, s.u, 0));
        EXPECT_EQ(refreshes(), want);
    }
    // A replan stops the waiting and counts it.
    set_waiting_for_tasks(alpha, 1);
    ASSERT_EQ(ones->numwaiting, 1);
    force_replan(alpha);
    EXPECT_EQ(ones->numwaiting, 0);
}

// Waking: only units in play; a refused unit keeps sleeping and gets the
// warning, from either waking function.
TEST_F(PlanTest, WakingRefusesUnitsNotInPlay)
{
    struct Case {
        const char *what;
        std::function<a_unit *()> make;
    };
    // The units are spoilt one by one and left so.
    const Case cases[] = {
        {"on the area's edge",
         [this] {
             a_unit *u = unit("faraway");
             u->y = 0;
             return u;
         }},
        {"dead",
         [this] {
             a_unit *u = unit("bravo");
             u->hp = 0;
             return u;
         }},
        {"of a bad type",
         [this] {
             a_unit *u = unit("roamer");
             u->type = numutypes;
             return u;
         }},
    };
    for (const Case &c : cases) {
        for (int selective = 0; selective < 2; ++selective) {
            SCOPED_TRACE(std::string(c.what) + (selective ? ", selectively" : ""));
            a_unit *u = c.make();
            u->plan->asleep = 1;
            u->plan->reserve = 1;
            headless::clear();
            if (selective)
                selectively_wake_unit(ones, u, 1, 1);
            else
                wake_unit(ones, u, 1);
            EXPECT_EQ(u->plan->asleep, 1);
            EXPECT_EQ(u->plan->reserve, 1);
            EXPECT_EQ(warning_texts(),
                      std::vector<std::string>{"Attempted to wake an invalid unit."});
            EXPECT_EQ(headless::reports()[0].kind, headless::ReportKind::RunWarning);
            EXPECT_TRUE(refreshes().empty());
        }
    }
    headless::clear();
    wake_unit(ones, nullptr, 0);
    selectively_wake_unit(ones, nullptr, 0, 0);
    EXPECT_EQ(warning_texts().size(), 2u);
    unit("roamer")->type = utype("rover");
    unit("faraway")->y = 4;
}

// A wake ends sleep and reserve, not the waiting; occupants wake only when
// asked, through units without plans too.
TEST_F(PlanTest, WakeEndsSleepAndReserveAndReachesOccupantsWhenAsked)
{
    a_unit *alpha = unit("alpha");
    alpha->plan->asleep = alpha->plan->reserve = 1;
    set_waiting_for_tasks(alpha, 1);
    headless::clear();
    wake_unit(twos, alpha, 0);
    EXPECT_EQ(alpha->plan->asleep, 0);
    EXPECT_EQ(alpha->plan->reserve, 0);
    EXPECT_EQ(alpha->plan->waitingfortasks, 1);
    EXPECT_EQ(refreshes(), std::vector<std::string>{refresh(twos, alpha, 1)});

    a_unit *store = unit("store"), *rider = unit("rider"), *lookout = unit("lookout");
    for (int wakeocc = 0; wakeocc < 2; ++wakeocc) {
        SCOPED_TRACE(wakeocc);
        rider->plan->asleep = lookout->plan->reserve = 1;
        headless::clear();
        wake_unit(ones, store, wakeocc);
        EXPECT_EQ(rider->plan->asleep, wakeocc ? 0 : 1);
        EXPECT_EQ(lookout->plan->reserve, wakeocc ? 0 : 1);
        EXPECT_EQ(refreshes().size(), wakeocc ? 2u : 0u);
    }
    EXPECT_TRUE(warning_texts().empty());
}

// The selective wake ignores the side and flag it is given: a unit in no
// transport wakes, an occupant only when its transport's table entry lets
// it; the refresh goes to the unit's own side.
TEST_F(PlanTest, SelectiveWakeFollowsTheTransportsTable)
{
    struct Case {
        const char *sym;
        bool wakes;
    };
    const Case cases[] = {{"alpha", true}, {"marine", true}, {"spotter", false}, {"stranger", true}};
    for (const Case &c : cases) {
        for (a_side *given : {ones, twos, static_cast<a_side *>(nullptr)}) {
            SCOPED_TRACE(std::string(c.sym) + " for side "
                         + std::to_string(given != nullptr ? given->id : -1));
            a_unit *u = unit(c.sym);
            u->plan->asleep = 1;
            headless::clear();
            selectively_wake_unit(given, u, 0, 0);
            EXPECT_EQ(u->plan->asleep, c.wakes ? 0 : 1);
            std::vector<std::string> want;
            if (c.wakes)
                want.push_back(refresh(u->side, u, 1));
            EXPECT_EQ(refreshes(), want);
        }
    }
}

// Waking an area: the side's units directly in the stacks within the
// radius; occupants only through the occupant flag.
TEST_F(PlanTest, WakeAreaWakesTheSidesUnitsInTheStacks)
{
    const char *syms[] = {"alpha", "bravo", "roamer", "stranger", "ark", "marine", "spotter"};
    struct Case {
        int radius, wakeocc;
        const char *woken;  // one letter per unit above: 1 woken, 0 asleep
    };
    const Case cases[] = {
        {0, 1, "1000000"},
        {1, 0, "1100000"},
        {2, 0, "1110100"},
        {2, 1, "1110111"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("radius " + std::to_string(c.radius) + " wakeocc "
                     + std::to_string(c.wakeocc));
        for (const char *sym : syms)
            unit(sym)->plan->asleep = 1;
        wake_area(ones, 4, 3, c.radius, c.wakeocc);
        std::string woken;
        for (const char *sym : syms)
            woken += unit(sym)->plan->asleep ? "0" : "1";
        EXPECT_EQ(woken, c.woken);
    }
    EXPECT_EQ(distance(4, 3, 3, 5), 2);
    EXPECT_EQ(distance(4, 3, 4, 4), 1);
}

// Delaying needs a unit in play with a plan; the value is not read.
TEST_F(PlanTest, DelayMarksInPlayUnitsWithPlans)
{
    a_unit *alpha = unit("alpha"), *bravo = unit("bravo");
    delay_unit(alpha, 0);
    EXPECT_EQ(alpha->plan->delayed, 1);
    bravo->hp = 0;
    delay_unit(bravo, 1);
    EXPECT_EQ(bravo->plan->delayed, 0);
    EXPECT_TRUE(refreshes().empty());
}

// The formation goal: a keep-formation goal of the unit's side, true, its
// arguments in the order of the letters "Uxydf"; a new one replaces the
// old, a null leader ends it, a leader not in play changes nothing.
TEST_F(PlanTest, FormationGoalHoldsItsArgumentsInLetterOrder)
{
    ASSERT_STREQ(goaldefns[GOAL_KEEP_FORMATION].argtypes, "Uxydf");
    a_unit *alpha = unit("alpha"), *bravo = unit("bravo"), *stranger = unit("stranger");
    set_formation(bravo, alpha, 2, -1, 3, 40);
    a_goal *goal = bravo->plan->formation;
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->type, GOAL_KEEP_FORMATION);
    EXPECT_EQ(goal->side, ones);
    EXPECT_EQ(goal->tf, 1);
    EXPECT_EQ(std::vector<int>(goal->args, goal->args + 6),
              (std::vector<int>{alpha->id, 2, -1, 3, 40, 0}));
    EXPECT_EQ(bravo->plan->leader, alpha);

    set_formation(bravo, stranger, 0, 1, 1, 0);
    ASSERT_NE(bravo->plan->formation, nullptr);
    EXPECT_EQ(bravo->plan->formation->args[0], stranger->id);
    EXPECT_EQ(bravo->plan->leader, stranger);

    a_goal *held = bravo->plan->formation;
    alpha->hp = 0;
    set_formation(bravo, alpha, 5, 5, 5, 5);
    EXPECT_EQ(bravo->plan->formation, held);
    EXPECT_EQ(bravo->plan->formation->args[0], stranger->id);
    EXPECT_EQ(bravo->plan->leader, stranger);

    // A unit not in play keeps its formation.
    bravo->hp = 0;
    set_formation(bravo, nullptr, 0, 0, 0, 0);
    EXPECT_EQ(bravo->plan->formation, held);
    bravo->hp = 4;
    set_formation(bravo, nullptr, 0, 0, 0, 0);
    EXPECT_EQ(bravo->plan->formation, nullptr);
    EXPECT_EQ(bravo->plan->leader, nullptr);
    EXPECT_TRUE(refreshes().empty());
}

// A replan sets every field it names and keeps the rest.
TEST_F(PlanTest, ForceReplanSetsEveryFieldAndAsksForPlanning)
{
    a_unit *u = unit("alpha");
    a_plan *plan = u->plan;
    give_agenda(u, {TASK_SENTRY, TASK_REPAIR});
    plan->type = PLAN_COLONIZING;
    plan->goal = create_goal(GOAL_OCCUPY, ones, 1);
    set_formation(u, unit("bravo"), 1, 0, 2, 0);
    plan->asleep = plan->reserve = plan->delayed = 1;
    set_waiting_for_tasks(u, 1);
    plan->last_task_outcome = TASK_IS_INCOMPLETE;
    plan->creation_turn = 2;
    plan->initial_turn = 3;
    plan->final_turn = 4;
    plan->aicontrol = 0;
    plan->supply_is_low = 1;
    plan->wait_transport = 1;
    plan->execs_this_turn = 6;
    ASSERT_EQ(need_ai_planning, 0);
    headless::clear();

    force_replan(u);

    EXPECT_EQ(plan->type, PLAN_PASSIVE);
    EXPECT_EQ(plan->tasks, nullptr);
    EXPECT_EQ(plan->goal, nullptr);
    EXPECT_EQ(plan->formation, nullptr);
    EXPECT_EQ(plan->leader, nullptr);
    EXPECT_EQ(plan->asleep, 0);
    EXPECT_EQ(plan->reserve, 0);
    EXPECT_EQ(plan->waitingfortasks, 0);
    EXPECT_EQ(plan->delayed, 0);
    EXPECT_EQ(plan->last_task_outcome, TASK_UNKNOWN);
    EXPECT_EQ(need_ai_planning, 1);
    EXPECT_EQ(ones->numwaiting, 0);
    // Untouched.
    EXPECT_EQ(plan->creation_turn, 2);
    EXPECT_EQ(plan->initial_turn, 3);
    EXPECT_EQ(plan->final_turn, 4);
    EXPECT_EQ(plan->aicontrol, 0);
    EXPECT_EQ(plan->supply_alarm, 1);
    EXPECT_EQ(plan->supply_is_low, 1);
    EXPECT_EQ(plan->wait_transport, 1);
    EXPECT_EQ(plan->execs_this_turn, 6);
    // Only the waiting flag's own refresh.
    EXPECT_EQ(refreshes(), std::vector<std::string>{refresh(ones, u, 0)});
}

// The plan type: the same type keeps the agenda; another clears it; None
// is not stored but replans to Passive and says so in the machine-player
// log; a type outside the table is refused.
TEST_F(PlanTest, PlanTypeSetterKeepsReplacesOrReplans)
{
    a_unit *u = unit("alpha");
    give_agenda(u, {TASK_SENTRY, TASK_REPAIR});
    set_unit_plan_type(ones, u, PLAN_PASSIVE);
    EXPECT_EQ(agenda_length(u->plan), 2);
    EXPECT_TRUE(refreshes().empty());

    set_unit_plan_type(ones, u, PLAN_DEFENSIVE);
    EXPECT_EQ(u->plan->type, PLAN_DEFENSIVE);
    EXPECT_EQ(u->plan->tasks, nullptr);
    EXPECT_EQ(refreshes(), std::vector<std::string>{refresh(ones, u, 1)});

    give_agenda(u, {TASK_SENTRY});
    u->plan->goal = create_goal(GOAL_OCCUPY, ones, 1);
    u->plan->asleep = 1;
    std::string desig = unit_desig(u);
    std::string log = pelko_test::debug_output(dmfp, DebugM, [&] {
        set_unit_plan_type(nullptr, u, PLAN_NONE);
    });
    EXPECT_EQ(log, "Forced replan: " + desig + " lacks plan.\n");
    EXPECT_EQ(u->plan->type, PLAN_PASSIVE);
    EXPECT_EQ(u->plan->tasks, nullptr);
    EXPECT_EQ(u->plan->goal, nullptr);
    EXPECT_EQ(u->plan->asleep, 0);
    EXPECT_EQ(need_ai_planning, 1);

    // From Passive too, None replans.
    need_ai_planning = 0;
    give_agenda(u, {TASK_SENTRY});
    set_unit_plan_type(nullptr, u, PLAN_NONE);
    EXPECT_EQ(u->plan->tasks, nullptr);
    EXPECT_EQ(need_ai_planning, 1);
    EXPECT_EQ(refreshes().size(), 1u);

    for (int bad : {-1, NUMPLANTYPES}) {
        headless::clear();
        set_unit_plan_type(ones, u, bad);
        EXPECT_EQ(u->plan->type, PLAN_PASSIVE);
        EXPECT_EQ(warning_texts().size(), 1u) << bad;
        EXPECT_TRUE(refreshes().empty());
    }
}

// The machine-player log gets its line only when it is on and open.
TEST_F(PlanTest, ForcedReplanLineNeedsTheLogOnAndOpen)
{
    a_unit *u = unit("alpha");
    u->plan->type = PLAN_OFFENSIVE;
    DebugM = 0;
    std::string off = pelko_test::debug_output(dmfp, Debug, [&] {
        DebugM = 0;
        set_unit_plan_type(ones, u, PLAN_NONE);
    });
    EXPECT_EQ(off, "");
    EXPECT_EQ(u->plan->type, PLAN_PASSIVE);
    u->plan->type = PLAN_OFFENSIVE;
    DebugM = 1;
    dmfp = nullptr;
    set_unit_plan_type(ones, u, PLAN_NONE);
    DebugM = 0;
    EXPECT_EQ(u->plan->type, PLAN_PASSIVE);
}

// The agenda operations give records back to the pool: popping the
// current task, or clearing all of them first to last with their count.
TEST_F(PlanTest, AgendaOperationsGiveTasksBackToThePool)
{
    a_unit *u = unit("alpha");
    std::vector<a_task *> agenda = give_agenda(u, {TASK_SENTRY, TASK_REPAIR, TASK_DISBAND});
    pop_task(u->plan);
    ASSERT_EQ(u->plan->tasks, agenda[1]);
    EXPECT_EQ(agenda_length(u->plan), 2);
    EXPECT_EQ(next_from_pool(1), std::vector<a_task *>{agenda[0]});

    agenda = give_agenda(u, {TASK_SENTRY, TASK_REPAIR, TASK_DISBAND});
    EXPECT_EQ(clear_task_agenda(u), 3);
    EXPECT_EQ(u->plan->tasks, nullptr);
    EXPECT_EQ(next_from_pool(3), (std::vector<a_task *>{agenda[2], agenda[1], agenda[0]}));

    // Nothing to give back.
    a_task *top = create_task(TASK_NONE);
    free_task(top);
    EXPECT_EQ(clear_task_agenda(u), 0);
    pop_task(u->plan);
    pop_task(nullptr);
    EXPECT_EQ(clear_task_agenda(unit("store")), 0);
    EXPECT_EQ(clear_task_agenda(nullptr), 0);
    EXPECT_EQ(u->plan->tasks, nullptr);
    EXPECT_EQ(next_from_pool(1), std::vector<a_task *>{top});
    EXPECT_TRUE(warning_texts().empty());
}

// Matching tasks compares types and all six arguments, never the counters.
TEST_F(PlanTest, TasksMatchOnTypeAndArguments)
{
    a_task *a = create_task(TASK_HIT_UNIT);
    a_task *b = create_task(TASK_HIT_UNIT);
    struct Case {
        const char *what;
        std::function<void(a_task *)> change;
        int match;
    };
    const Case cases[] = {
        {"same", [](a_task *) {}, 1},
        {"other counters",
         [](a_task *t) {
             t->execnum = 5;
             t->retrynum = 2;
         },
         1},
        {"other type", [](a_task *t) { t->type = TASK_CAPTURE; }, 0},
        {"first argument", [](a_task *t) { t->args[0] = 9; }, 0},
        {"last argument", [](a_task *t) { t->args[5] = -1; }, 0},
        {"unknown type", [](a_task *t) { t->type = 99; }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (a_task *t : {a, b}) {
            t->type = TASK_HIT_UNIT;
            for (int i = 0; i < 6; ++i)
                t->args[i] = 10 + i;
            t->execnum = t->retrynum = 0;
        }
        c.change(b);
        EXPECT_EQ(tasks_match(a, b), c.match);
        EXPECT_EQ(tasks_match(b, a), c.match);
    }
    // Two tasks of a type outside the table compare by their numbers.
    a->type = b->type = 99;
    EXPECT_EQ(tasks_match(a, b), 1);

    a_unit *u = unit("alpha");
    std::vector<a_task *> agenda = give_agenda(u, {TASK_SENTRY, TASK_HIT_UNIT});
    agenda[1]->args[0] = 4;
    a_task *probe = create_task(TASK_HIT_UNIT);
    EXPECT_EQ(task_is_in_agenda(u->plan, probe), 0);
    probe->args[0] = 4;
    probe->execnum = 3;
    EXPECT_EQ(task_is_in_agenda(u->plan, probe), 1);
    EXPECT_EQ(task_is_in_agenda(nullptr, probe), 0);
}

// The plan's text: the two fixed texts, a fresh plan, the flags in their
// order, the goals, and an agenda cut after 100 characters.
TEST_F(PlanTest, PlanTextNamesTypeGoalsFlagsAndTasks)
{
    EXPECT_STREQ(plan_desig(nullptr), "no plan");
    a_unit *u = unit("alpha");
    EXPECT_STREQ(plan_desig(u->plan), "type Passive <null goal> supply_alarm no tasks");
    u->plan->type = PLAN_NONE;
    EXPECT_STREQ(plan_desig(u->plan), "unformed plan");

    a_plan *plan = u->plan;
    plan->type = PLAN_RANDOM;
    plan->asleep = plan->reserve = plan->delayed = plan->waitingfortasks = 1;
    plan->supply_is_low = 1;
    EXPECT_STREQ(plan_desig(plan), "type Random <null goal> asleep reserve delayed waiting "
                                   "supply_alarm supply_is_low no tasks");
    plan->asleep = plan->delayed = plan->supply_alarm = 0;
    EXPECT_STREQ(plan_desig(plan), "type Random <null goal> reserve waiting supply_is_low no tasks");

    plan->reserve = plan->waitingfortasks = plan->supply_is_low = 0;
    plan->goal = create_goal(GOAL_CELL_IS_OCCUPIED, ones, 0);
    plan->goal->args[0] = 3;
    plan->goal->args[1] = 4;
    const std::string main = goal_desig(plan->goal);
    EXPECT_EQ(std::string(plan_desig(plan)), "type Random " + main + " no tasks");
    set_formation(u, unit("bravo"), 1, 0, 2, 0);
    const std::string formation = goal_desig(plan->formation);
    std::vector<a_task *> agenda = give_agenda(u, {TASK_SENTRY, TASK_MOVE_DIR});
    agenda[0]->args[0] = 3;
    agenda[1]->args[1] = 2;
    agenda[1]->retrynum = 1;
    const std::string first = task_desig(agenda[0]);
    const std::string second = task_desig(agenda[1]);
    EXPECT_EQ(std::string(plan_desig(plan)),
              "type Random " + main + " " + formation + " " + first + " " + second);
    EXPECT_EQ(std::string(tmpbuf), " " + first + " " + second);
}

// Tasks are shown while the text is shorter than 100 characters; the rest
// are counted.
TEST_F(PlanTest, PlanTextShowsTasksUntilOneHundredCharacters)
{
    a_unit *u = unit("alpha");
    struct Case {
        int tasks;
        int shown;
    };
    // Designators of 30 characters: after three the text is 93 long and a
    // fourth still goes in.
    const Case cases[] = {{1, 1}, {3, 3}, {4, 4}, {5, 4}, {12, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.tasks) + " tasks");
        clear_task_agenda(u);
        std::vector<a_task *> agenda = give_agenda(u, std::vector<int>(c.tasks, TASK_MOVE_TO));
        std::string want = "type Passive <null goal> supply_alarm";
        for (int i = 0; i < c.tasks; ++i) {
            a_task *t = agenda[i];
            t->args[0] = 1000 + i;
            t->args[1] = 2000;
            t->args[3] = 1;
            t->execnum = 10;
            ASSERT_EQ(std::string(task_desig(t)).size(), 30u) << task_desig(t);
            if (i < c.shown)
                want += std::string(" ") + task_desig(t);
        }
        if (c.tasks > c.shown)
            want += " ... " + std::to_string(c.tasks - c.shown) + " more ...";
        EXPECT_EQ(std::string(plan_desig(u->plan)), want);
    }
}

// The longest text a plan can have: two goals that name sides with long
// names, every flag, and an agenda of the widest designators, comes out
// whole, far beyond one scratch text, with its task part within one.
TEST_F(PlanTest, LongestPlanTextComesOutWhole)
{
    a_unit *u = unit("alpha");
    ones->name = copy_game_text(std::string(400, 'o').c_str());
    twos->name = copy_game_text(std::string(400, 't').c_str());
    a_plan *plan = u->plan;
    plan->type = PLAN_EXPLORATORY;
    plan->goal = create_goal(GOAL_POSITIONS_KNOWN, ones, 0);
    plan->goal->args[0] = 1;
    plan->formation = create_goal(GOAL_POSITIONS_KNOWN, twos, 1);
    plan->formation->args[0] = 2;
    plan->asleep = plan->reserve = plan->delayed = plan->waitingfortasks = 1;
    plan->supply_is_low = 1;
    std::vector<a_task *> agenda = give_agenda(u, std::vector<int>(9, TASK_BUILD));
    for (a_task *t : agenda) {
        for (int &arg : t->args)
            arg = -2147483647 - 1;
        t->execnum = -32768;
        t->retrynum = 32767;
    }
    // One character short, so that after it the text is still short of
    // 100 and the widest designator follows.
    agenda[0]->execnum = 32767;
    const std::string main = goal_desig(plan->goal);
    const std::string formation = goal_desig(plan->formation);
    const std::string first = task_desig(agenda[0]);
    const std::string widest = task_desig(agenda[1]);
    ASSERT_EQ(main.size(), 254u);
    ASSERT_EQ(formation.size(), 254u);
    ASSERT_EQ(first.size(), 98u);
    ASSERT_EQ(widest.size(), 99u);
    const std::string tasks = " " + first + " " + widest + " ... 7 more ...";
    const std::string want = "type Exploratory " + main + " " + formation
                             + " asleep reserve delayed waiting supply_alarm supply_is_low"
                             + tasks;
    EXPECT_EQ(std::string(plan_desig(plan)), want);
    EXPECT_GT(want.size(), 600u);
    EXPECT_LT(tasks.size(), 255u);
    EXPECT_EQ(std::string(tmpbuf), tasks);
}

// Plans own their goals: setting, replacing and dropping them in every way
// over and over gives each back once (the sanitizer build finds a goal
// freed twice, read after release or never freed).
TEST_F(PlanTest, ReplanLoopsGiveEveryGoalBackOnce)
{
    a_unit *u = unit("alpha");
    a_unit *leader = unit("bravo");
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        a_goal *goal = create_goal(GOAL_CELL_IS_OCCUPIED, ones, 1);
        goal->args[0] = round;
        set_unit_main_goal(ones, u, goal);
        set_unit_main_goal(ones, u, goal);
        set_formation(u, leader, round, 0, 1, 0);
        set_formation(u, leader, round, 1, 1, 0);
        ASSERT_EQ(u->plan->goal, goal);
        EXPECT_EQ(u->plan->goal->args[0], round);
        EXPECT_EQ(u->plan->formation->args[2], 1);
        switch (round % 5) {
        case 0: force_replan(u); break;
        case 1: init_unit_plan(u); break;
        case 2:
            u->plan->type = PLAN_OFFENSIVE;
            set_unit_plan_type(ones, u, PLAN_NONE);
            break;
        case 3:
            set_unit_main_goal(ones, u, create_goal(GOAL_OCCUPY, ones, 1));
            set_formation(u, nullptr, 0, 0, 0, 0);
            EXPECT_NE(u->plan->goal, goal);
            break;
        case 4:
            free_plan(u);
            u->plan = nullptr;
            init_unit_plan(u);
            break;
        }
        EXPECT_FALSE(std::string(plan_desig(u->plan)).empty());
        if (round % 5 != 3) {
            EXPECT_EQ(u->plan->goal, nullptr);
        }
        EXPECT_EQ(u->plan->formation, nullptr);
    }
}

}  // namespace
}  // namespace plantest
