// The fighting tasks: capture, hit-position and hit-unit, each called with
// a unit and a task as the task execution will call them, and the
// questions they ask: whether an attack or a shot could do anything, the
// capture chance after protections and whether a target is still seen.
// The game is tests/plans/lib/combat-field.g; the blue trooper "hero"
// stands at (8, 5) and the blues see only what a test shows them.
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plans/plan.h"
#include "plans/task.h"
#include "rules/capture.h"
#include "rules/combat.h"
#include "tests/plans/plans_support.h"
#include "tests/rules/rules_fixture.h"
#include "world/view.h"

namespace combattask {
namespace {

using Executor = a_taskoutcome (*)(a_unit *, a_task *);

// The prepared action in words: its name and its arguments.
std::string prepared(const a_unit *unit)
{
    if (unit->act == nullptr)
        return "no action state";
    const a_action &a = unit->act->nextaction;
    if (!valid_action_type(a.type))
        return "bad action " + std::to_string(a.type);
    std::string out = actiondefns[a.type].name;
    for (int i = 0; i < 4 && actiondefns[a.type].argtypes[i] != '\0'; ++i)
        out += " " + std::to_string(a.args[i]);
    return out;
}

// The agenda in words, first task first.
std::string agenda(const a_unit *unit)
{
    std::string out;
    for (a_task *t = unit->plan != nullptr ? unit->plan->tasks : nullptr; t != nullptr;
         t = t->next) {
        out += out.empty() ? "" : "; ";
        bool known = t->type >= 0 && t->type < NUMTASKTYPES;
        out += known ? taskdefns[t->type].name : "?";
        for (int i = 0; known && i < 6 && taskdefns[t->type].argtypes[i] != '\0'; ++i)
            out += " " + std::to_string(t->args[i]);
    }
    return out;
}

std::string id(const a_unit *unit) { return std::to_string(unit->id); }

// Streams of the generator, tried on a copy: the next xrandom(257) is odd
// or even, the next probability(90) holds or not.
bool odd() { return (xrandom(257) & 1) != 0; }
bool even() { return (xrandom(257) & 1) == 0; }
bool hit90() { return probability(90) != 0; }
bool miss90() { return probability(90) == 0; }

// One row of the draws of an approach from (8, 7): the mover's type and
// its transport (or null), the stream the generator is seeded for, and
// what comes of it.
struct ApproachCase {
    const char *what;
    const char *mover;
    const char *carrier;
    bool (*first)();
    bool (*second)();
    a_taskoutcome outcome;
    uint64_t draws;
    bool approach;      // a move-to task went in front
};

class CombatTaskTest : public movetest::RulesTest {
  public:
    void SetUp() override
    {
        RulesTest::SetUp();
        fresh();
    }

    // A new game: the module as it stands in its file.
    void fresh(const char *module = "combat-field")
    {
        reset_engine();
        sides.clear();
        load(module);
        blues = side_n(1);
        reds = side_n(2);
        greens = side_n(3);
        hero = unit("hero");
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(hero->plan, nullptr);
        for (a_side *side : sides)
            make_unit_view_table(side);
        forget_all_views();
    }

    // Nothing the sides saw while the game was set up.
    void forget_all_views()
    {
        for (a_side *side : sides)
            for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next)
                while (a_unit_view *v = unit_view_with_id(side, u->id))
                    if (!remove_unit_view(side, v))
                        break;
    }

    // A complete unit of the type and side at the cell, ready to act.
    a_unit *put(const char *type, a_side *side, int x, int y)
    {
        a_unit *u = place(utype(type), side, x, y);
        if (u != nullptr && u->plan == nullptr)
            init_unit_plan(u);
        return u;
    }
    // The same, carried by the transport.
    a_unit *put_in(const char *type, a_side *side, a_unit *transport)
    {
        return planstest::carried(utype(type), side, transport);
    }
    // The blues see the unit as it stands now.
    void seen(a_unit *u) { ASSERT_NE(add_unit_view(blues, u), nullptr); }

    // A task of the type with these arguments, executed n times with this
    // one, made the whole agenda of the unit.
    a_task *give(a_unit *unit, int type, std::vector<int> args, int execnum = 1)
    {
        a_task *t = create_task(type);
        for (size_t i = 0; i < args.size() && i < 6; ++i)
            t->args[i] = args[i];
        t->execnum = static_cast<int16_t>(execnum);
        clear_task_agenda(unit);
        unit->plan->tasks = t;
        return t;
    }

    struct Result {
        a_taskoutcome outcome;
        uint64_t draws;
        std::string action;
    };
    // One execution from no prepared action, with the draws it made.
    static Result run(Executor exec, a_unit *unit, a_task *task)
    {
        if (unit->act != nullptr)
            unit->act->nextaction = a_action{};
        uint64_t before = random_draws;
        a_taskoutcome outcome = exec(unit, task);
        return {outcome, random_draws - before, prepared(unit)};
    }

    // Seeds the generator so that its next draws pass the test.
    static void seed_where(bool (*first)(), bool (*second)() = nullptr)
    {
        for (int seed = 1; seed < 100000; ++seed) {
            init_xrandom(seed);
            if (first() && (second == nullptr || second())) {
                init_xrandom(seed);
                return;
            }
        }
        FAIL() << "no seed gives those draws";
    }

    // Runs a task of the type toward (tx, 7), holding a red target of the
    // type named (seen or not), for the row's mover on a fresh game.
    void check_approach(const ApproachCase &c, int type, int tx, const char *target,
                        bool see_target, const std::string &move_to)
    {
        fresh();
        a_unit *mover = c.carrier != nullptr
                            ? put_in(c.mover, blues, put(c.carrier, blues, 8, 7))
                            : put(c.mover, blues, 8, 7);
        a_unit *other = put(target, reds, tx, 7);
        if (see_target)
            seen(other);
        a_task *t = give(mover, type, {tx, 7, -1, -1});
        const std::string words = agenda(mover);
        seed_where(c.first, c.second);
        Result r = run(taskdefns[type].exec, mover, t);
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
        EXPECT_EQ(r.draws, c.draws) << c.what;
        EXPECT_EQ(r.action, "none") << c.what;
        EXPECT_EQ(agenda(mover), (c.approach ? move_to + "; " : "") + words) << c.what;
    }

    a_side *blues = nullptr, *reds = nullptr, *greens = nullptr;
    a_unit *hero = nullptr;
};

// ---------------------------------------------------------------- capture

// Next to the cell the first unit of the stack that matches by side (a
// number, or -1 for any side the unit's side does not trust) and by type
// (or -1) is taken; no match is complete.  Stacks keep creation order
// here, so the trusted green crate and the own crate come first.
TEST_F(CombatTaskTest, CaptureNextToTheCellMatchesBySideAndType)
{
    a_unit *green = put("crate", greens, 9, 5);
    put("crate", blues, 9, 5);
    a_unit *red = put("crate", reds, 9, 5);
    a_unit *truck = put("truck", reds, 9, 5);
    a_unit *indep = put("crate", indepside, 9, 5);
    const int crate = utype("crate"), trucks = utype("truck"), bunker = utype("bunker");
    struct Case {
        const char *what;
        int type, side;
        a_taskoutcome outcome;
        std::string action;
    };
    const Case cases[] = {
        {"any untrusted unit", -1, -1, TASK_PREPPED_ACTION, "capture " + id(red)},
        {"untrusted crate", crate, -1, TASK_PREPPED_ACTION, "capture " + id(red)},
        {"untrusted truck", trucks, -1, TASK_PREPPED_ACTION, "capture " + id(truck)},
        {"any unit of the reds", -1, 2, TASK_PREPPED_ACTION, "capture " + id(red)},
        {"crate of the trusted greens named", crate, 3, TASK_PREPPED_ACTION,
         "capture " + id(green)},
        {"crate of the independents", crate, 0, TASK_PREPPED_ACTION, "capture " + id(indep)},
        {"no bunker there", bunker, -1, TASK_IS_COMPLETE, "none"},
        {"no truck of the greens", trucks, 3, TASK_IS_COMPLETE, "none"},
        {"side without units", -1, 7, TASK_IS_COMPLETE, "none"},
        {"side below -1 matches none", -1, -2, TASK_IS_COMPLETE, "none"},
        // Its own crate matches when named; neither action can take it.
        {"own crate named", crate, 1, TASK_IS_INCOMPLETE, "none"},
    };
    for (const Case &c : cases) {
        hero->plan->reserve = 0;
        a_task *t = give(hero, TASK_CAPTURE, {9, 5, c.type, c.side});
        Result r = run(do_capture_task, hero, t);
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
        EXPECT_EQ(r.action, c.action) << c.what;
        EXPECT_EQ(r.draws, 0u) << c.what;
        EXPECT_EQ(hero->plan->reserve != 0, c.outcome == TASK_IS_INCOMPLETE) << c.what;
        EXPECT_EQ(agenda(hero), "capture 9 5 " + std::to_string(c.type) + " "
                                    + std::to_string(c.side))
            << c.what;
    }
}

// When the capture does not check out the attack is tried; when neither
// does the unit rests in reserve and the task fails from its fifth
// execution on.  The unit's own cell counts as next to it.
TEST_F(CombatTaskTest, CaptureFallsBackToAttackThenToReserve)
{
    a_unit *gunner = put("gunner", reds, 9, 5);
    a_task *t = give(hero, TASK_CAPTURE, {9, 5, -1, -1});
    Result r = run(do_capture_task, hero, t);
    EXPECT_EQ(r.outcome, TASK_PREPPED_ACTION);
    EXPECT_EQ(r.action, "attack " + id(gunner) + " 100");
    EXPECT_EQ(hero->plan->reserve, 0);

    // Without action points neither checks out.
    set_acp(hero, 0);
    struct Case {
        int execnum;
        a_taskoutcome outcome;
    };
    for (Case c : {Case{1, TASK_IS_INCOMPLETE}, Case{4, TASK_IS_INCOMPLETE},
                   Case{5, TASK_FAILED}, Case{9, TASK_FAILED}}) {
        hero->plan->reserve = 0;
        t->execnum = static_cast<int16_t>(c.execnum);
        r = run(do_capture_task, hero, t);
        EXPECT_EQ(r.outcome, c.outcome) << c.execnum;
        EXPECT_EQ(r.action, "none") << c.execnum;
        EXPECT_EQ(hero->plan->reserve, 1) << c.execnum;
        EXPECT_EQ(r.draws, 0u);
    }

    // The hero's own cell, with a red crate in it.
    set_acp(hero, 4);
    a_unit *crate = put("crate", reds, 8, 5);
    t = give(hero, TASK_CAPTURE, {8, 5, utype("crate"), -1});
    r = run(do_capture_task, hero, t);
    EXPECT_EQ(r.outcome, TASK_PREPPED_ACTION);
    EXPECT_EQ(r.action, "capture " + id(crate));
    // With the crate gone nothing is left to take.
    kill_unit(crate, H_UNIT_KILLED);
    r = run(do_capture_task, hero, t);
    EXPECT_EQ(r.outcome, TASK_IS_COMPLETE);
    EXPECT_EQ(agenda(hero), "capture 8 5 " + std::to_string(utype("crate")) + " -1");
}

// Two cells and more away: a unit in a moving transport first waits for it
// on an odd xrandom(257); then only a unit whose own type moves draws
// probability(90) and, when it holds, goes to the cell with a move-to task
// of arrival distance 1 in front.  Each branch makes exactly its draws.
TEST_F(CombatTaskTest, CaptureApproachDrawsOnlyWhereTheyDecide)
{
    const ApproachCase cases[] = {
        {"on foot, 90 holds", "trooper", nullptr, hit90, nullptr, TASK_IS_INCOMPLETE, 1, true},
        {"on foot, 90 fails", "trooper", nullptr, miss90, nullptr, TASK_FAILED, 1, false},
        {"in a truck, odd: waits", "trooper", "truck", odd, nullptr, TASK_IS_INCOMPLETE, 1,
         false},
        {"in a truck, even, 90 holds", "trooper", "truck", even, hit90, TASK_IS_INCOMPLETE, 2,
         true},
        {"in a truck, even, 90 fails", "trooper", "truck", even, miss90, TASK_FAILED, 2, false},
        {"in a depot that stays", "trooper", "depot", hit90, nullptr, TASK_IS_INCOMPLETE, 1,
         true},
        {"in a depot, 90 fails", "trooper", "depot", miss90, nullptr, TASK_FAILED, 1, false},
        {"a turret never moves", "turret", nullptr, odd, nullptr, TASK_FAILED, 0, false},
        {"a turret in a truck, odd", "turret", "truck", odd, nullptr, TASK_IS_INCOMPLETE, 1,
         false},
        {"a turret in a truck, even", "turret", "truck", even, nullptr, TASK_FAILED, 1, false},
    };
    for (const ApproachCase &c : cases)
        check_approach(c, TASK_CAPTURE, 11, "crate", false, "move-to 11 7 0 1 0");
}

// About nine times in ten, not always and not half the time.
TEST_F(CombatTaskTest, CaptureApproachesNineTimesInTen)
{
    put("crate", reds, 10, 5);
    init_xrandom(77);
    int approaches = 0;
    for (int i = 0; i < 400; ++i) {
        a_task *t = give(hero, TASK_CAPTURE, {10, 5, -1, -1});
        if (run(do_capture_task, hero, t).outcome == TASK_IS_INCOMPLETE)
            ++approaches;
    }
    EXPECT_GE(approaches, 340);
    EXPECT_LE(approaches, 380);
}

// ----------------------------------------------------------- hit-position

// The gunner at (8, 7) bombards (11, 7), three cells away.
TEST_F(CombatTaskTest, HitPositionFiresIntoTheCellOnlyWithoutFriendsSeenThere)
{
    struct Case {
        const char *what;
        std::function<void(CombatTaskTest &)> scene;
        a_taskoutcome outcome;
        const char *action;
    };
    const Case cases[] = {
        {"empty cell", [](CombatTaskTest &) {}, TASK_PREPPED_ACTION, "fire-into 11 7 0 -1"},
        {"enemy seen", [](CombatTaskTest &f) { f.seen(f.put("trooper", f.reds, 11, 7)); },
         TASK_PREPPED_ACTION, "fire-into 11 7 0 -1"},
        {"trusted unit seen",
         [](CombatTaskTest &f) {
             f.seen(f.put("trooper", f.reds, 11, 7));
             f.seen(f.put("trooper", f.greens, 11, 7));
         },
         TASK_FAILED, "none"},
        {"own unit seen", [](CombatTaskTest &f) { f.seen(f.put("crate", f.blues, 11, 7)); },
         TASK_FAILED, "none"},
        {"trusted unit there but not seen",
         [](CombatTaskTest &f) { f.put("trooper", f.greens, 11, 7); }, TASK_PREPPED_ACTION,
         "fire-into 11 7 0 -1"},
    };
    for (const Case &c : cases) {
        fresh();
        a_unit *gunner = put("gunner", blues, 8, 7);
        c.scene(*this);
        a_task *t = give(gunner, TASK_HIT_POS, {11, 7, 0});
        Result r = run(do_hit_position_task, gunner, t);
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
        EXPECT_EQ(r.action, c.action) << c.what;
        EXPECT_EQ(r.draws, 0u) << c.what;
    }
}

// A bombardment lasts three executions: the fourth completes whatever the
// cell holds.
TEST_F(CombatTaskTest, HitPositionIsCompleteOnItsFourthExecution)
{
    a_unit *gunner = put("gunner", blues, 8, 7);
    seen(put("trooper", greens, 11, 7));
    for (int n : {1, 3}) {
        a_task *t = give(gunner, TASK_HIT_POS, {11, 7, 0}, n);
        EXPECT_EQ(run(do_hit_position_task, gunner, t).outcome, TASK_FAILED) << n;
    }
    for (int n : {4, 5}) {
        a_task *t = give(gunner, TASK_HIT_POS, {11, 7, 0}, n);
        Result r = run(do_hit_position_task, gunner, t);
        EXPECT_EQ(r.outcome, TASK_IS_COMPLETE) << n;
        EXPECT_EQ(r.draws, 0u);
        EXPECT_EQ(r.action, "none");
    }
}

// Out of range (or unable to fire) a unit whose type moves draws one
// xrandom(257) and on odd closes in to its range (1 without one); a unit
// that never moves draws nothing.
TEST_F(CombatTaskTest, HitPositionApproachDrawsOnlyForUnitsThatMove)
{
    struct Case {
        const char *what;
        const char *type;
        bool (*stream)();
        a_taskoutcome outcome;
        uint64_t draws;
        const char *approach;
    };
    const Case cases[] = {
        {"gunner out of range, odd", "gunner", odd, TASK_IS_INCOMPLETE, 1, "move-to 17 7 0 4 0; "},
        {"gunner out of range, even", "gunner", even, TASK_FAILED, 1, ""},
        {"truck without range, odd", "truck", odd, TASK_IS_INCOMPLETE, 1, "move-to 17 7 0 1 0; "},
        {"turret never moves", "turret", odd, TASK_FAILED, 0, ""},
    };
    for (const Case &c : cases) {
        fresh();
        a_unit *u = put(c.type, blues, 8, 7);
        a_task *t = give(u, TASK_HIT_POS, {17, 7, 0});
        seed_where(c.stream);
        Result r = run(do_hit_position_task, u, t);
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
        EXPECT_EQ(r.draws, c.draws) << c.what;
        EXPECT_EQ(agenda(u), std::string(c.approach) + "hit-pos 17 7 0") << c.what;
    }
}

// --------------------------------------------------------------- hit-unit

// Next to the cell, or in it, the first action that checks out is
// prepared: the attacks on the seen units in view order, then the overrun
// (not in the unit's own cell), then the shots.  The attack must be able
// to do something; views of units that no longer live are passed over.
TEST_F(CombatTaskTest, HitUnitCloseByPreparesTheFirstActionThatChecksOut)
{
    struct Case {
        const char *what;
        int d;                  // distance of the cell: 0 or 1
        const char *wanted;     // type name, or null for any
        // Builds the cell's units at (x, y) and answers the action wanted.
        std::function<std::string(CombatTaskTest &, int x, int y)> scene;
    };
    const Case cases[] = {
        {"bunker undamageable, gunner attacked", 1, nullptr,
         [](CombatTaskTest &f, int x, int y) {
             f.seen(f.put("bunker", f.reds, x, y));
             a_unit *g = f.put("gunner", f.reds, x, y);
             f.seen(g);
             return "attack " + id(g) + " 100";
         }},
        {"first of two damageable in view order", 1, nullptr,
         [](CombatTaskTest &f, int x, int y) {
             a_unit *first = f.put("sniper", f.reds, x, y);
             a_unit *second = f.put("gunner", f.reds, x, y);
             f.seen(second);
             f.seen(first);
             return "attack " + id(first) + " 100";
         }},
        {"only the bunker: overrun", 1, nullptr,
         [](CombatTaskTest &f, int x, int y) {
             f.seen(f.put("bunker", f.reds, x, y));
             return "overrun " + std::to_string(x) + " " + std::to_string(y) + " 0 100";
         }},
        {"only the bunker, own cell: no overrun, a shot", 0, nullptr,
         [](CombatTaskTest &f, int x, int y) {
             a_unit *b = f.put("bunker", f.reds, x, y);
             f.seen(b);
             return "fire-at " + id(b) + " -1";
         }},
        {"a crate stops the overrun: a shot at the bunker", 1, nullptr,
         [](CombatTaskTest &f, int x, int y) {
             a_unit *b = f.put("bunker", f.reds, x, y);
             f.seen(b);
             f.seen(f.put("crate", f.reds, x, y));
             return "fire-at " + id(b) + " -1";
         }},
        {"unseen gunner is not attacked", 1, nullptr,
         [](CombatTaskTest &f, int x, int y) {
             f.put("gunner", f.reds, x, y);
             f.seen(f.put("bunker", f.reds, x, y));
             return "overrun " + std::to_string(x) + " " + std::to_string(y) + " 0 100";
         }},
        {"dead view passed over", 1, nullptr,
         [](CombatTaskTest &f, int x, int y) {
             a_unit *dead = f.put("gunner", f.reds, x, y);
             f.seen(dead);
             const int32_t dead_id = dead->id;
             kill_unit(dead, H_UNIT_KILLED);
             EXPECT_NE(unit_view_with_id(f.blues, dead_id), nullptr);
             a_unit *g = f.put("gunner", f.reds, x, y);
             f.seen(g);
             return "attack " + id(g) + " 100";
         }},
        {"trusted gunner left alone", 1, nullptr,
         [](CombatTaskTest &f, int x, int y) {
             f.seen(f.put("gunner", f.greens, x, y));
             f.seen(f.put("crate", f.reds, x, y));
             return std::string("none");
         }},
        {"wanted type only", 1, "gunner",
         [](CombatTaskTest &f, int x, int y) {
             f.seen(f.put("sniper", f.reds, x, y));
             a_unit *g = f.put("gunner", f.reds, x, y);
             f.seen(g);
             return "attack " + id(g) + " 100";
         }},
        {"wanted type absent: overrun", 1, "truck",
         [](CombatTaskTest &f, int x, int y) {
             f.seen(f.put("sniper", f.reds, x, y));
             return "overrun " + std::to_string(x) + " " + std::to_string(y) + " 0 100";
         }},
    };
    for (const Case &c : cases) {
        fresh();
        const int x = 8 + c.d, y = 5;
        std::string want = c.scene(*this, x, y);
        a_task *t = give(hero, TASK_HIT_UNIT, {x, y, c.wanted ? utype(c.wanted) : -1, -1});
        Result r = run(do_hit_unit_task, hero, t);
        EXPECT_EQ(r.action, want) << c.what;
        EXPECT_EQ(r.outcome, want == "none" ? TASK_FAILED : TASK_PREPPED_ACTION) << c.what;
        EXPECT_EQ(r.draws, 0u) << c.what;
        EXPECT_EQ(agenda(hero).substr(0, 8), "hit-unit") << c.what;
    }
}

// Units that only fire: next to the cell they shoot only from their
// "range-min" on; between one cell and "range-min" the task fails.
TEST_F(CombatTaskTest, HitUnitShootersRespectTheirShortestRange)
{
    struct Case {
        const char *what;
        const char *shooter;
        int dx;
        const char *target;
        bool fires;
    };
    const Case cases[] = {
        {"sniper next to the cell", "sniper", 1, "trooper", true},
        {"gunner next to the cell", "gunner", 1, "trooper", false},
        {"gunner two cells off, below range-min", "gunner", 2, "trooper", false},
        // Within range it would close in to take the crate.
        {"gunner two cells off a crate, below range-min", "gunner", 2, "crate", false},
        {"gunner at range-min", "gunner", 3, "trooper", true},
        {"gunner at range", "gunner", 4, "trooper", true},
    };
    for (const Case &c : cases) {
        fresh();
        a_unit *shooter = put(c.shooter, blues, 8, 7);
        a_unit *target = put(c.target, reds, 8 + c.dx, 7);
        seen(target);
        a_task *t = give(shooter, TASK_HIT_UNIT, {8 + c.dx, 7, -1, -1});
        Result r = run(do_hit_unit_task, shooter, t);
        EXPECT_EQ(r.outcome, c.fires ? TASK_PREPPED_ACTION : TASK_FAILED) << c.what;
        EXPECT_EQ(r.action, c.fires ? "fire-at " + id(target) + " -1" : "none") << c.what;
        EXPECT_EQ(r.draws, 0u) << c.what;
        EXPECT_EQ(agenda(shooter), "hit-unit " + std::to_string(8 + c.dx) + " 7 -1 -1")
            << c.what;
    }
}

// The attacks and the overrun belong to units that can attack at all: a
// sniper allowed to spend points on a crate it can never hit does not
// overrun it, though the overrun itself would check out.
TEST_F(CombatTaskTest, HitUnitOverrunsOnlyWithAUnitThatCanAttack)
{
    pelko_test::set_table("acp-to-attack", utype("sniper"), utype("crate"), 1);
    a_unit *sniper = put("sniper", blues, 8, 7);
    seen(put("crate", reds, 9, 7));
    ASSERT_EQ(check_overrun_action(sniper, sniper, 9, 7, 0, 100), H_ACTION_OK);
    a_task *t = give(sniper, TASK_HIT_UNIT, {9, 7, -1, -1});
    Result r = run(do_hit_unit_task, sniper, t);
    EXPECT_EQ(r.outcome, TASK_FAILED);
    EXPECT_EQ(r.action, "none");
    // A trooper may.
    pelko_test::set_table("acp-to-attack", utype("trooper"), utype("crate"), 1);
    a_unit *trooper = put("trooper", blues, 10, 7);
    t = give(trooper, TASK_HIT_UNIT, {9, 7, -1, -1});
    EXPECT_EQ(run(do_hit_unit_task, trooper, t).action, "overrun 9 7 0 100");
}

// Within range and beyond one cell: with nothing seen there that could
// shoot back, a unit that could capture something at the cell closes in
// (arrival distance: the distance now); otherwise it fires at the first
// wanted unit a shot could damage.  The gunner stands three cells off.
TEST_F(CombatTaskTest, HitUnitWithinRangeClosesInUnlessADefenderIsDangerous)
{
    const int x = 11, y = 5;
    struct Case {
        const char *what;
        const char *wanted;
        // Builds the cell; answers the expected action, or "approach".
        std::function<std::string(CombatTaskTest &)> scene;
    };
    // A red crate the gunner could take, and a sniper of the side at the
    // cell, seen or not.
    auto crate_and_sniper = [](CombatTaskTest &f, a_side *side, bool see) {
        f.put("crate", f.reds, 11, 5);
        a_unit *s = f.put("sniper", side, 11, 5);
        if (see)
            f.seen(s);
        return s;
    };
    const Case cases[] = {
        {"crate alone", nullptr,
         [](CombatTaskTest &f) {
             f.put("crate", f.reds, 11, 5);
             return std::string("approach");
         }},
        {"dangerous sniper seen", nullptr,
         [&](CombatTaskTest &f) {
             return "fire-at " + id(crate_and_sniper(f, f.reds, true)) + " -1";
         }},
        {"sniper not seen", nullptr,
         [&](CombatTaskTest &f) {
             crate_and_sniper(f, f.reds, false);
             return std::string("approach");
         }},
        {"sniper incomplete", nullptr,
         [&](CombatTaskTest &f) {
             a_unit *s = crate_and_sniper(f, f.reds, true);
             s->cp = 0;
             completenesses[s->type] = 5;
             return std::string("approach");
         }},
        {"sniper of the trusted greens", nullptr,
         [&](CombatTaskTest &f) {
             crate_and_sniper(f, f.greens, true);
             return std::string("approach");
         }},
        {"sniper cannot hit gunners", nullptr,
         [&](CombatTaskTest &f) {
             crate_and_sniper(f, f.reds, true);
             pelko_test::set_table("hit-chance", f.utype("sniper"), f.utype("gunner"), 0);
             return std::string("approach");
         }},
        {"sniper cannot damage gunners", nullptr,
         [&](CombatTaskTest &f) {
             crate_and_sniper(f, f.reds, true);
             pelko_test::set_table("damage", f.utype("sniper"), f.utype("gunner"), 0);
             return std::string("approach");
         }},
        {"crate that hits and damages but never acts", nullptr,
         [](CombatTaskTest &f) {
             f.seen(f.put("crate", f.reds, 11, 5));
             pelko_test::set_table("hit-chance", f.utype("crate"), f.utype("gunner"), 50);
             pelko_test::set_table("damage", f.utype("crate"), f.utype("gunner"), 1);
             return std::string("approach");
         }},
        {"dangerous sniper in a truck", nullptr,
         [](CombatTaskTest &f) {
             f.put("crate", f.reds, 11, 5);
             a_unit *k = f.put("truck", f.reds, 11, 5);
             a_unit *s = f.put_in("sniper", f.reds, k);
             f.seen(k);
             f.seen(s);
             return "fire-at " + id(k) + " -1";
         }},
        {"nothing to capture: fire at the truck", nullptr,
         [](CombatTaskTest &f) {
             a_unit *k = f.put("truck", f.reds, 11, 5);
             return "fire-at " + id(k) + " -1";
         }},
        {"only the wanted type is fired at", "truck",
         [](CombatTaskTest &f) {
             f.seen(f.put("sniper", f.reds, 11, 5));
             a_unit *k = f.put("truck", f.reds, 11, 5);
             return "fire-at " + id(k) + " -1";
         }},
        {"wanted crate cannot be hit by fire", "crate",
         [&](CombatTaskTest &f) {
             crate_and_sniper(f, f.reds, true);
             return std::string("none");
         }},
        {"trusted crate is not a reason to close in", nullptr,
         [](CombatTaskTest &f) {
             f.put("crate", f.greens, 11, 5);
             a_unit *k = f.put("truck", f.reds, 11, 5);
             return "fire-at " + id(k) + " -1";
         }},
        {"undamageable bunker with nothing seen inside", nullptr,
         [](CombatTaskTest &f) {
             f.put("bunker", f.reds, 11, 5);
             return std::string("none");
         }},
    };
    for (const Case &c : cases) {
        fresh();
        a_unit *gunner = put("gunner", blues, 8, 5);
        std::string want = c.scene(*this);
        a_task *t = give(gunner, TASK_HIT_UNIT, {x, y, c.wanted ? utype(c.wanted) : -1, -1});
        Result r = run(do_hit_unit_task, gunner, t);
        EXPECT_EQ(r.draws, 0u) << c.what;
        std::string task_words = "hit-unit 11 5 " + std::to_string(t->args[2]) + " -1";
        if (want == "approach") {
            EXPECT_EQ(r.outcome, TASK_IS_INCOMPLETE) << c.what;
            EXPECT_EQ(r.action, "none") << c.what;
            EXPECT_EQ(agenda(gunner), "move-to 11 5 0 3 0; " + task_words) << c.what;
        } else {
            EXPECT_EQ(r.outcome, want == "none" ? TASK_FAILED : TASK_PREPPED_ACTION) << c.what;
            EXPECT_EQ(r.action, want) << c.what;
            EXPECT_EQ(agenda(gunner), task_words) << c.what;
        }
    }
}

// Beyond range: nothing is drawn unless the target is still seen; then a
// unit in a moving transport waits on an odd xrandom(257); then a unit
// whose type moves closes in on an odd xrandom(257).
TEST_F(CombatTaskTest, HitUnitBeyondRangeDrawsOnlyForASeenTarget)
{
    const ApproachCase unseen[] = {
        {"target not seen", "trooper", nullptr, odd, nullptr, TASK_FAILED, 0, false},
        {"not seen, in a truck", "trooper", "truck", odd, nullptr, TASK_FAILED, 0, false},
    };
    for (const ApproachCase &c : unseen)
        check_approach(c, TASK_HIT_UNIT, 12, "gunner", false, "");
    const ApproachCase cases[] = {
        {"on foot, odd", "trooper", nullptr, odd, nullptr, TASK_IS_INCOMPLETE, 1, true},
        {"on foot, even", "trooper", nullptr, even, nullptr, TASK_FAILED, 1, false},
        {"in a truck, odd: waits", "trooper", "truck", odd, nullptr, TASK_IS_INCOMPLETE, 1,
         false},
        {"in a truck, even, odd", "trooper", "truck", even, odd, TASK_IS_INCOMPLETE, 2, true},
        {"in a truck, even, even", "trooper", "truck", even, even, TASK_FAILED, 2, false},
        {"in a depot, odd", "trooper", "depot", odd, nullptr, TASK_IS_INCOMPLETE, 1, true},
        {"turret on its own", "turret", nullptr, odd, nullptr, TASK_FAILED, 0, false},
        {"turret in a truck, odd", "turret", "truck", odd, nullptr, TASK_IS_INCOMPLETE, 1,
         false},
        {"turret in a truck, even", "turret", "truck", even, nullptr, TASK_FAILED, 1, false},
    };
    for (const ApproachCase &c : cases)
        check_approach(c, TASK_HIT_UNIT, 12, "gunner", true, "move-to 12 7 0 1 0");
}

// The arrival distance of the approach: the range (1 without one), or a
// quarter of the rest of the way when the cell lies farther than range
// plus a turn's action points and that quarter is at least the range.
TEST_F(CombatTaskTest, HitUnitApproachStopsAtRangeOrAQuarterOfTheWay)
{
    struct Case {
        const char *mover;
        int dx;
        int arrival;
    };
    const Case cases[] = {
        {"trooper", 2, 1},  {"trooper", 5, 1},  {"trooper", 6, 1}, {"trooper", 9, 2},
        {"trooper", 12, 2}, {"trooper", 13, 3}, {"trooper", 14, 3},
        {"gunner", 5, 4},   {"gunner", 8, 4},   {"gunner", 9, 4}, {"gunner", 14, 4},
        // A quarter of the rest below the range, though a quarter of the
        // whole way is not.
        {"gunner", 16, 4},  {"gunner", 19, 4},
        // Twelve action points: a quarter of the way is not taken while
        // the cell lies within range plus a turn's points.
        {"truck", 3, 1},    {"truck", 9, 1},    {"truck", 13, 1}, {"truck", 14, 3},
    };
    for (const Case &c : cases) {
        fresh();
        a_unit *mover = put(c.mover, blues, 3, 5);
        const int tx = 3 + c.dx;
        seen(put("bunker", reds, tx, 5));
        a_task *t = give(mover, TASK_HIT_UNIT, {tx, 5, -1, -1});
        seed_where(odd);
        Result r = run(do_hit_unit_task, mover, t);
        std::string what = std::string(c.mover) + " at " + std::to_string(c.dx);
        EXPECT_EQ(r.outcome, TASK_IS_INCOMPLETE) << what;
        EXPECT_EQ(agenda(mover), "move-to " + std::to_string(tx) + " 5 0 "
                                     + std::to_string(c.arrival) + " 0; hit-unit "
                                     + std::to_string(tx) + " 5 -1 -1")
            << what;
    }
}

// The type argument is checked first: a bad one fails the task, even one
// that would be complete by its count, without a draw or an action; -1
// means any type.  A hit-unit task ends after three executions.
TEST_F(CombatTaskTest, HitUnitChecksItsTypeAndLastsThreeExecutions)
{
    a_unit *gunner = put("gunner", reds, 9, 5);
    seen(gunner);
    for (int bad : {-2, static_cast<int>(numutypes), 32767, INT_MIN, INT_MAX}) {
        for (int n : {1, 4}) {
            a_task *t = give(hero, TASK_HIT_UNIT, {9, 5, bad, -1}, n);
            Result r = run(do_hit_unit_task, hero, t);
            EXPECT_EQ(r.outcome, TASK_FAILED) << bad << " x " << n;
            EXPECT_EQ(r.action, "none") << bad;
            EXPECT_EQ(r.draws, 0u) << bad;
        }
    }
    a_task *t = give(hero, TASK_HIT_UNIT, {9, 5, -1, -1}, 3);
    EXPECT_EQ(run(do_hit_unit_task, hero, t).action, "attack " + id(gunner) + " 100");
    t->execnum = 4;
    Result r = run(do_hit_unit_task, hero, t);
    EXPECT_EQ(r.outcome, TASK_IS_COMPLETE);
    EXPECT_EQ(r.action, "none");
}

// ------------------------------------------------------------- predicates

// Protections, in order: the defender's seen occupants, the other seen
// units of its side in its stack, then every seen unit of the cell, at any
// depth, whose side trusts the defender's, each against the attacker and
// then for the defender.  Only
// units in play and complete count.  The chance is cut by integer
// division at each step, so the order shows in the result.
TEST_F(CombatTaskTest, RealCaptureChanceAppliesProtectionsInOrder)
{
    struct Case {
        const char *what;
        int base;
        int occ, stack, against, for_;     // protection values
        std::function<void(CombatTaskTest &, a_unit *truck)> scene;
        int want;
    };
    auto occupant = [](bool see, bool complete) {
        return [see, complete](CombatTaskTest &f, a_unit *truck) {
            a_unit *g = f.put_in("gunner", f.reds, truck);
            if (see)
                f.seen(g);
            if (!complete) {
                g->cp = 0;
                completenesses[g->type] = 5;
            }
        };
    };
    auto stacked = [](a_side *CombatTaskTest::*side, bool see) {
        return [side, see](CombatTaskTest &f, a_unit *truck) {
            a_unit *c = f.put("crate", f.*side, truck->x, truck->y);
            if (see)
                f.seen(c);
        };
    };
    // A green crate in the truck's cell, seen or not, and the trust.
    enum Trust { GREENS_TRUST_REDS, REDS_TRUST_GREENS };
    auto green = [](bool see, Trust trust) {
        return [see, trust](CombatTaskTest &f, a_unit *truck) {
            a_unit *c = f.put("crate", f.greens, truck->x, truck->y);
            if (see)
                f.seen(c);
            if (trust == GREENS_TRUST_REDS)
                set_trust(f.greens, f.reds, 1);
            else
                set_trust(f.reds, f.greens, 1);
        };
    };
    const Case cases[] = {
        {"nothing around", 50, 50, 50, 50, 50, [](CombatTaskTest &, a_unit *) {}, 50},
        {"seen occupant", 50, 50, 100, 100, 100, occupant(true, true), 25},
        {"occupant protection 100", 50, 100, 100, 100, 100, occupant(true, true), 50},
        {"unseen occupant", 50, 50, 100, 100, 100, occupant(false, true), 50},
        {"incomplete occupant", 50, 50, 100, 100, 100, occupant(true, false), 50},
        {"seen stack of its side", 50, 100, 50, 100, 100,
         stacked(&CombatTaskTest::reds, true), 25},
        {"stack of another side", 50, 100, 50, 100, 100,
         stacked(&CombatTaskTest::greens, true), 50},
        {"unseen stack", 50, 100, 50, 100, 100, stacked(&CombatTaskTest::reds, false), 50},
        {"cellwide against and for", 50, 100, 100, 50, 50, green(true, GREENS_TRUST_REDS), 12},
        {"cellwide by a side that does not trust the defender's", 50, 100, 100, 50, 50,
         green(true, REDS_TRUST_GREENS), 50},
        {"cellwide by an unseen unit", 50, 100, 100, 50, 50, green(false, GREENS_TRUST_REDS),
         50},
        {"cellwide by a seen occupant of its own side", 50, 100, 100, 50, 100,
         [](CombatTaskTest &f, a_unit *truck) { f.seen(f.put_in("crate", f.reds, truck)); },
         25},
        // 7, then occupant 50: 3, then stack 200: 6 (the other way, 7).
        {"occupant before stack", 7, 50, 200, 100, 100,
         [](CombatTaskTest &f, a_unit *truck) {
             f.seen(f.put_in("crate", f.reds, truck));
             f.seen(f.put("crate", f.reds, truck->x, truck->y));
         },
         6},
        // 7, then against 200: 14, then for 50: 7 (the other way, 6).
        {"against before for", 7, 100, 100, 200, 50, green(true, GREENS_TRUST_REDS), 7},
        // Chances far past 100 are kept whole and saturate.
        {"huge protections", 100, 32767, 32767, 32767, 32767,
         [](CombatTaskTest &f, a_unit *truck) {
             f.seen(f.put_in("crate", f.reds, truck));
             f.seen(f.put("crate", f.reds, truck->x, truck->y));
             f.seen(f.put("depot", f.reds, truck->x, truck->y));
         },
         INT_MAX},
    };
    const int trooper = utype("trooper"), truck_type = utype("truck");
    for (const Case &c : cases) {
        fresh();
        a_unit *truck = put("truck", reds, 9, 5);
        c.scene(*this, truck);
        pelko_test::set_table("capture-chance", trooper, truck_type, c.base);
        for (int u = 0; u < numutypes; ++u) {
            pelko_test::set_table("protection", u, truck_type, c.occ);
            pelko_test::set_table("stack-protection", u, truck_type, c.stack);
            pelko_test::set_table("cellwide-protection-against", u, trooper, c.against);
            pelko_test::set_table("cellwide-protection-for", u, truck_type, c.for_);
        }
        EXPECT_EQ(real_capture_chance(hero, truck), c.want) << c.what;
    }
}

// An attack or a shot can do something when it could capture, or hit and
// damage the unit itself, or else hit it and reach a seen occupant (at any
// depth) that it could hit and damage, every unit holding that occupant
// being one it can hit.
TEST_F(CombatTaskTest, AttackAndFireCanDamageThroughHittableContainers)
{
    enum Shape { ALONE, HOLDS, HOLDS_UNSEEN, NESTED };
    struct Case {
        const char *what;
        const char *attacker, *target, *inner;
        Shape shape;
        int attack, fire;          // expected answers
    };
    const Case cases[] = {
        {"damageable", "trooper", "gunner", nullptr, ALONE, 1, 1},
        {"capturable, never hit", "trooper", "crate", nullptr, ALONE, 1, 1},
        {"gunner cannot attack", "gunner", "trooper", nullptr, ALONE, 0, 1},
        {"empty bunker", "trooper", "bunker", nullptr, ALONE, 0, 1},
        {"bunker with a seen gunner", "trooper", "bunker", "gunner", HOLDS, 1, 1},
        {"bunker with an unseen gunner", "trooper", "bunker", "gunner", HOLDS_UNSEEN, 0, 1},
        {"bunker with a seen crate", "trooper", "bunker", "crate", HOLDS, 0, 1},
        {"gunner shoots at an empty bunker", "gunner", "bunker", nullptr, ALONE, 0, 0},
        {"gunner, bunker with a seen trooper", "gunner", "bunker", "trooper", HOLDS, 0, 1},
        {"gunner, bunker with an unseen trooper", "gunner", "bunker", "trooper", HOLDS_UNSEEN, 0,
         0},
        {"gunner, trooper in a truck in a bunker", "gunner", "bunker", "trooper", NESTED, 0, 1},
        {"trooper, gunner in a truck in a bunker", "trooper", "bunker", "gunner", NESTED, 1, 1},
    };
    for (const Case &c : cases) {
        fresh();
        a_unit *attacker = put(c.attacker, blues, 8, 7);
        a_unit *target = put(c.target, reds, 9, 7);
        a_unit *holder = target;
        if (c.shape == NESTED) {
            holder = put_in("truck", reds, target);
            seen(holder);
        }
        if (c.inner != nullptr) {
            a_unit *inner = put_in(c.inner, reds, holder);
            if (c.shape != HOLDS_UNSEEN)
                seen(inner);
        }
        EXPECT_EQ(attack_can_damage_or_capture(attacker, target), c.attack) << c.what;
        EXPECT_EQ(fire_can_damage_or_capture(attacker, target), c.fire) << c.what;
    }
}

// The containers between a damageable occupant and the outermost transport
// must all be hittable: with the truck in between proof against the
// attack, or against the shot, the occupant cannot be reached.
TEST_F(CombatTaskTest, OccupantWalkNeedsEveryContainerHittable)
{
    a_unit *trooper = hero;
    a_unit *gunner = put("gunner", blues, 8, 7);
    a_unit *bunker = put("bunker", reds, 9, 6);
    a_unit *truck = put_in("truck", reds, bunker);
    a_unit *inner_gunner = put_in("gunner", reds, truck);
    a_unit *inner_trooper = put_in("trooper", reds, truck);
    for (a_unit *u : {bunker, truck, inner_gunner, inner_trooper})
        seen(u);
    ASSERT_EQ(attack_can_damage_or_capture(trooper, bunker), 1);
    ASSERT_EQ(fire_can_damage(gunner, bunker), 1);
    pelko_test::set_table("hit-chance", utype("trooper"), utype("truck"), 0);
    EXPECT_EQ(attack_can_damage_or_capture(trooper, bunker), 0);
    EXPECT_EQ(fire_can_damage(gunner, bunker), 1);
    pelko_test::set_table("fire-hit-chance", utype("gunner"), utype("truck"), 0);
    EXPECT_EQ(fire_can_damage(gunner, bunker), 0);
    // The bunker itself must be hittable before any occupant counts.
    pelko_test::set_table("hit-chance", utype("trooper"), utype("truck"), 50);
    pelko_test::set_table("hit-chance", utype("trooper"), utype("bunker"), 0);
    EXPECT_EQ(attack_can_damage_or_capture(trooper, bunker), 0);
}

// Out of hit points, either unit: nothing to do; a capture chance answers
// before anything else.
TEST_F(CombatTaskTest, DeadUnitsCanDoNothingAndCaptureAnswersFirst)
{
    a_unit *gunner = put("gunner", reds, 9, 5);
    a_unit *crate = put("crate", reds, 9, 5);
    ASSERT_EQ(attack_can_damage_or_capture(hero, gunner), 1);
    gunner->hp = 0;
    EXPECT_EQ(attack_can_damage_or_capture(hero, gunner), 0);
    EXPECT_EQ(fire_can_damage_or_capture(hero, gunner), 0);
    gunner->hp = 2;
    hero->hp = 0;
    EXPECT_EQ(attack_can_damage_or_capture(hero, gunner), 0);
    EXPECT_EQ(fire_can_damage_or_capture(hero, gunner), 0);
    hero->hp = 4;
    // The crate is never hit, by attack or fire, but can be taken.
    EXPECT_EQ(fire_can_damage(hero, crate), 0);
    EXPECT_EQ(attack_can_damage_or_capture(hero, crate), 1);
    EXPECT_EQ(fire_can_damage_or_capture(hero, crate), 1);
    pelko_test::set_table("capture-chance", utype("trooper"), utype("crate"), 0);
    EXPECT_EQ(attack_can_damage_or_capture(hero, crate), 0);
    EXPECT_EQ(fire_can_damage_or_capture(hero, crate), 0);
}

// The first view at the cell of a side the unit's side does not trust
// decides, when its type is the task's (or the task's is -1); other views
// are passed over.
TEST_F(CombatTaskTest, TargetVisibleLooksAtUntrustedViewsOfTheType)
{
    const int gunner = utype("gunner");
    struct Case {
        const char *what;
        int x, y, type;
        std::function<void(CombatTaskTest &)> scene;
        int want;
    };
    const Case cases[] = {
        {"nothing seen", 10, 5, -1, [](CombatTaskTest &) {}, 0},
        {"red gunner there, unseen", 10, 5, -1,
         [](CombatTaskTest &f) { f.put("gunner", f.reds, 10, 5); }, 0},
        {"own and trusted seen", 10, 5, -1,
         [](CombatTaskTest &f) {
             f.seen(f.put("gunner", f.blues, 10, 5));
             f.seen(f.put("gunner", f.greens, 10, 5));
         },
         0},
        {"red crate seen, any type", 10, 5, -1,
         [](CombatTaskTest &f) { f.seen(f.put("crate", f.reds, 10, 5)); }, 1},
        {"red crate seen, gunner wanted", 10, 5, gunner,
         [](CombatTaskTest &f) { f.seen(f.put("crate", f.reds, 10, 5)); }, 0},
        {"trusted gunner, then red crate, then independent gunner", 10, 5, gunner,
         [](CombatTaskTest &f) {
             f.seen(f.put("gunner", f.greens, 10, 5));
             f.seen(f.put("crate", f.reds, 10, 5));
             f.seen(f.put("gunner", indepside, 10, 5));
         },
         1},
        {"view stays after the unit left", 10, 5, gunner,
         [](CombatTaskTest &f) {
             a_unit *g = f.put("gunner", f.reds, 10, 5);
             f.seen(g);
             leave_cell(g);
         },
         1},
        {"occupant seen in a transport", 10, 5, gunner,
         [](CombatTaskTest &f) {
             a_unit *k = f.put("truck", f.greens, 10, 5);
             f.seen(k);
             f.seen(f.put_in("gunner", f.reds, k));
         },
         1},
        {"cell outside the area", -3, 5, -1, [](CombatTaskTest &) {}, 0},
        {"a view filed outside the area is not read", -3, 5, -1,
         [](CombatTaskTest &f) {
             a_unit_view *v = create_bare_unit_view();
             v->type = static_cast<int16_t>(f.utype("gunner"));
             v->siden = 2;
             v->name = nullptr;
             v->size = 1;
             v->complete = 1;
             v->date = 0;
             v->id = 999;
             v->unit = nullptr;
             v->transport = v->occupant = v->nexthere = nullptr;
             add_unit_view_raw(f.blues, v, -3, 5);
             ASSERT_EQ(unit_view_at(f.blues, -3, 5), v);
         },
         0},
        {"cell far outside", 40000, -40000, -1, [](CombatTaskTest &) {}, 0},
    };
    for (const Case &c : cases) {
        fresh();
        c.scene(*this);
        a_task *t = give(hero, TASK_HIT_UNIT, {c.x, c.y, c.type, -1});
        EXPECT_EQ(target_visible(hero, t), c.want) << c.what;
    }
    // A side that sees everything is answered from the units themselves.
    fresh();
    put("crate", greens, 10, 5);
    put("gunner", reds, 10, 5);
    blues->see_all = 1;
    EXPECT_EQ(target_visible(hero, give(hero, TASK_HIT_UNIT, {10, 5, gunner, -1})), 1);
    EXPECT_EQ(target_visible(hero, give(hero, TASK_HIT_UNIT, {10, 5, utype("sniper"), -1})), 0);
}

// A side that sees everything walks the real units through one shared
// view record; the walks of hit-unit still see every unit of the cell.
TEST_F(CombatTaskTest, HitUnitWalksEveryUnitForASideThatSeesAll)
{
    blues->see_all = 1;
    put("bunker", reds, 9, 5);
    put("crate", greens, 9, 5);
    a_unit *gunner = put("gunner", reds, 9, 5);
    a_task *t = give(hero, TASK_HIT_UNIT, {9, 5, -1, -1});
    EXPECT_EQ(run(do_hit_unit_task, hero, t).action, "attack " + id(gunner) + " 100");
}

// ---------------------------------------------- arguments from outside

// Tasks read from a saved game and made directly with types -1, the count
// of types, 32767 and out-of-range values and with cells outside the area
// fail or act cleanly: no reads past the tables (the sanitizer build), no
// action on a bad type, stacks and views read only inside the area.
TEST_F(CombatTaskTest, TasksWithBadTypesAndCellsActCleanly)
{
    fresh("combat-saved");
    ASSERT_EQ(numutypes, 8);
    struct Case {
        const char *sym;
        a_taskoutcome outcome;      // TASK_UNKNOWN: either outcome of an approach
        uint64_t draws;
    };
    const Case cases[] = {
        {"capture-type-32767", TASK_FAILED, 0},
        {"capture-type-count", TASK_FAILED, 0},
        {"capture-type-below", TASK_FAILED, 0},
        {"capture-any-outside", TASK_UNKNOWN, 1},
        {"capture-any-far-outside", TASK_UNKNOWN, 1},
        {"hit-type-32767", TASK_FAILED, 0},
        {"hit-type-count", TASK_FAILED, 0},
        {"hit-any-outside", TASK_FAILED, 0},
        {"hit-any-far-outside", TASK_FAILED, 0},
        {"hit-pos-outside", TASK_UNKNOWN, 1},
        {"gun-hit-pos-far-outside", TASK_UNKNOWN, 1},
        {"gun-hit-any-far-outside", TASK_FAILED, 0},
    };
    for (const Case &c : cases) {
        a_unit *u = unit(c.sym);
        ASSERT_NE(u, nullptr) << c.sym;
        ASSERT_NE(u->plan, nullptr) << c.sym;
        a_task *t = u->plan->tasks;
        ASSERT_NE(t, nullptr) << c.sym;
        Executor exec = taskdefns[t->type].exec;
        ASSERT_NE(exec, nullptr) << c.sym;
        Result r = run(exec, u, t);
        if (c.outcome == TASK_UNKNOWN)
            EXPECT_TRUE(r.outcome == TASK_IS_INCOMPLETE || r.outcome == TASK_FAILED) << c.sym;
        else
            EXPECT_EQ(r.outcome, c.outcome) << c.sym;
        EXPECT_EQ(r.draws, c.draws) << c.sym;
        EXPECT_EQ(r.action, "none") << c.sym;
        // An approach goes to a cell inside the area.
        for (a_task *m = u->plan->tasks; m != nullptr && m->type == TASK_MOVE_TO; m = m->next)
            EXPECT_TRUE(in_area(m->args[0], m->args[1])) << c.sym;
    }
}

// The same tasks made directly, next to a seen red trooper.
TEST_F(CombatTaskTest, DirectTasksWithBadArgumentsActCleanly)
{
    seen(put("trooper", reds, 9, 5));
    const int count = numutypes;
    struct Case {
        int type, x, y, kind;
        a_taskoutcome outcome;      // TASK_UNKNOWN: either outcome of an approach
        uint64_t draws;
    };
    const Case cases[] = {
        {TASK_CAPTURE, 9, 5, count, TASK_FAILED, 0},
        {TASK_CAPTURE, 9, 5, 32767, TASK_FAILED, 0},
        {TASK_CAPTURE, 9, 5, INT_MIN, TASK_FAILED, 0},
        {TASK_HIT_UNIT, 9, 5, count, TASK_FAILED, 0},
        {TASK_HIT_UNIT, 9, 5, 32767, TASK_FAILED, 0},
        {TASK_HIT_UNIT, INT_MAX, INT_MIN, -1, TASK_FAILED, 0},
        {TASK_HIT_UNIT, -1, -1, -1, TASK_FAILED, 0},
        {TASK_HIT_POS, INT_MIN, INT_MAX, 0, TASK_UNKNOWN, 1},
        {TASK_CAPTURE, INT_MIN, 5, -1, TASK_UNKNOWN, 1},
    };
    for (const Case &c : cases) {
        a_task *t = give(hero, c.type, {c.x, c.y, c.kind, -1});
        std::string what = agenda(hero);
        Result r = run(taskdefns[c.type].exec, hero, t);
        if (c.outcome == TASK_UNKNOWN)
            EXPECT_TRUE(r.outcome == TASK_IS_INCOMPLETE || r.outcome == TASK_FAILED) << what;
        else
            EXPECT_EQ(r.outcome, c.outcome) << what;
        EXPECT_EQ(r.action, "none") << what;
        EXPECT_EQ(r.draws, c.draws) << what;
    }
}

}  // namespace
}  // namespace combattask
