// Tests of the executor: its fourteen steps in order, which refusals are
// recorded in the plan, the displays, scorekeepers and debug lines after an
// action, and the arguments it decodes.  Most cases run through a table of
// probe operations in place of the action types' own, so that a check can
// pass and a do step can pay, kill or change its unit as a case needs.
#include <array>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "plans/plan.h"
#include "rules/rules.h"
#include "tests/rules/exec_fixture.h"
#include "world/history.h"
#include "world/score.h"

namespace exec_test {
namespace {

// What the probe operations saw and what they do.
struct Probe {
    int checks = 0;
    int dos = 0;
    a_unit *check_actee = nullptr;
    a_action_arg check_args[4] = {};
    size_t notices_at_do = 0;
    size_t calls_at_do = 0;
    // The check answers this, or (when 0) 36 if the unit can pay one point
    // now and 40 if not.
    int check_result = 36;
    int do_result = 45;
    int pay = 0;
    void (*during_do)(a_unit *unit) = nullptr;
};

Probe probe;

// The types of the history's events, in order.
std::vector<int> event_types()
{
    std::vector<int> out;
    for (a_histevent *e = history->next; e != history; e = e->next)
        out.push_back(e->type);
    return out;
}

int probe_check(a_unit *unit, a_unit *actee, const a_action_arg *args)
{
    ++probe.checks;
    probe.check_actee = actee;
    for (int i = 0; i < 4; ++i)
        probe.check_args[i] = args[i];
    if (probe.check_result == 0)
        return has_enough_acp(unit, 1) ? 36 : 40;
    return probe.check_result;
}

int probe_do(a_unit *unit, a_unit *, const a_action_arg *)
{
    ++probe.dos;
    probe.notices_at_do = headless::notices().size();
    probe.calls_at_do = headless::calls().size();
    if (probe.pay != 0)
        use_up_acp(unit, probe.pay);
    if (probe.during_do != nullptr)
        probe.during_do(unit);
    return probe.do_result;
}

std::array<a_action_ops, NUMACTIONTYPES> probe_table()
{
    std::array<a_action_ops, NUMACTIONTYPES> ops;
    for (int i = 0; i < NUMACTIONTYPES; ++i)
        ops[i] = a_action_ops{action_ops[i].code, probe_check, probe_do};
    return ops;
}

class Executor : public ExecTest {
  protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        probe = Probe{};
        ops = probe_table();
    }
    int run(a_unit *unit, const a_action &action)
    {
        return execute_action_using(ops.data(), unit, &action);
    }
    // A scorekeeper that adds 1 to every side's score after each action,
    // the scores started.
    static void count_actions_in_scores()
    {
        a_scorekeeper *keeper = create_scorekeeper();
        keeper->when = form("after-action");
        keeper->body = form("(add 1)");
        keeper->initial = 0;
        init_scores();
    }
    // Marks the unit's plan record so that a new record shows; a unit that
    // cannot act gets a record by hand, to show that nothing reaches it.
    static void mark_plan(a_unit *unit)
    {
        if (unit->plan == nullptr)
            unit->plan = allocate_plan();
        ASSERT_NE(unit->plan, nullptr);
        unit->plan->last_action = make_action(ACTION_MOVE, 7, 7, 7, 7, 7);
        unit->plan->last_action_result = -1;
    }
    static bool same_action(const a_action &a, const a_action &b)
    {
        return memcmp(&a, &b, sizeof a) == 0;
    }
    std::array<a_action_ops, NUMACTIONTYPES> ops;
};

// Every refusal answers before anything is spent, noticed or displayed;
// the executor's own refusals (a dead unit, no action state, points below
// "acp-min", a performer gone) leave the plan alone, while a failed check,
// the none action and a type outside the table are recorded.
TEST_F(Executor, RefusalsThatRecordNothingAndRefusalsRecorded)
{
    give_display(sides[1]);
    struct Case {
        const char *name;
        int type;          // the unit's type
        int acp;
        int action_type;
        int check_result;  // the probe check's answer (0: can it pay 1?)
        bool real_table;   // through the action types' own operations
        void (*change)(a_unit *unit, a_action &action, std::vector<a_unit *> &others);
        int result;
        bool recorded;
        int checks;
    } cases[] = {
        {"hp 0", SOLDIER, 4, ACTION_DISBAND, 36, false,
         [](a_unit *unit, a_action &, std::vector<a_unit *> &) { unit->hp = 0; }, 37, false, 0},
        {"no action state", DEPOT, 4, ACTION_DISBAND, 36, false, nullptr, 37, false, 0},
        {"one point below acp-min", SCOUT, -4, ACTION_DISBAND, 36, false, nullptr, 37, false, 0},
        {"performer died meanwhile", SOLDIER, 4, ACTION_DISBAND, 36, false,
         [](a_unit *, a_action &action, std::vector<a_unit *> &others) {
             kill_unit(others[0], H_UNIT_KILLED);
             action.actee = others[0]->id;
         },
         37, false, 0},
        {"performer never existed", SOLDIER, 4, ACTION_DISBAND, 36, false,
         [](a_unit *, a_action &action, std::vector<a_unit *> &) { action.actee = 123456; }, 37,
         false, 0},
        {"failed check", SOLDIER, 4, ACTION_DISBAND, 40, false, nullptr, 40, true, 1},
        {"points at acp-min reach the check", SCOUT, -3, ACTION_DISBAND, 0, false, nullptr, 40,
         true, 1},
        {"none action", SOLDIER, 4, ACTION_NONE, 36, true, nullptr, 45, true, 0},
        {"type just past the table", SOLDIER, 4, NUMACTIONTYPES, 36, false, nullptr, 37, true, 0},
        {"negative type", SOLDIER, 4, -1, 36, false, nullptr, 37, true, 0},
        {"largest type", SOLDIER, 4, INT_MAX, 36, false, nullptr, 37, true, 0},
        {"smallest type", SOLDIER, 4, INT_MIN, 36, false, nullptr, 37, true, 0},
        {"bad type through the own table", SOLDIER, 4, 1000, 36, true, nullptr, 37, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        probe = Probe{};
        probe.check_result = c.check_result;
        a_unit *unit = place(c.type, sides[1], 5, 5, c.acp);
        std::vector<a_unit *> others = {place(SOLDIER, sides[1], 6, 5)};
        mark_plan(unit);
        a_action action = make_action(c.action_type);
        if (c.change != nullptr)
            c.change(unit, action, others);
        int acp_before = unit->act != nullptr ? unit->act->acp : 0;
        headless::clear();
        int result = c.real_table ? execute_action(unit, &action) : run(unit, action);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(probe.checks, c.checks);
        EXPECT_EQ(probe.dos, 0);
        ASSERT_NE(unit->plan, nullptr);
        if (c.recorded) {
            EXPECT_TRUE(same_action(unit->plan->last_action, action));
            EXPECT_EQ(unit->plan->last_action_result, c.result);
        } else {
            EXPECT_EQ(unit->plan->last_action.type, ACTION_MOVE);
            EXPECT_EQ(unit->plan->last_action_result, -1);
        }
        if (unit->act != nullptr) {
            EXPECT_EQ(unit->act->acp, acp_before);
        }
        EXPECT_EQ(call_texts(), std::vector<std::string>{});
        EXPECT_EQ(notice_texts(), std::vector<std::string>{});
        EXPECT_EQ(report_texts(), std::vector<std::string>{});
    }
}

// A passed check: the notice, then the movie, then the do step (which pays),
// then the plan record, the result display for the acting side, the side
// displays and the after-action scorekeepers.
TEST_F(Executor, PassedActionRunsTheStepsInOrder)
{
    give_display(sides[1]);
    count_actions_in_scores();
    ASSERT_EQ(any_post_action_scores, 1);
    a_unit *unit = place(SOLDIER, sides[1], 5, 5, 4);
    a_unit *other = place(SCOUT, sides[2], 6, 5);
    probe.pay = 3;
    probe.do_result = 45;
    a_action action = make_action(ACTION_TRANSFER, FUEL, 5, other->id);
    int randstate_before = randstate;
    EXPECT_EQ(run(unit, action), 45);
    EXPECT_EQ(probe.checks, 1);
    EXPECT_EQ(probe.dos, 1);
    EXPECT_EQ(probe.check_actee, unit);
    EXPECT_EQ(probe.check_args[0].n, FUEL);
    EXPECT_EQ(probe.check_args[1].n, 5);
    EXPECT_EQ(probe.check_args[2].unit, other);
    // No notice or movie matches a transfer; a disband has both.
    EXPECT_EQ(probe.notices_at_do, 0u);
    // No test of control: a unit of another side may be the performer, and
    // the check decides.
    probe = Probe{};
    unit->act->acp = 4;
    action = make_action(ACTION_TRANSFER, FUEL, 5, unit->id, 0, other->id);
    EXPECT_EQ(run(unit, action), 45);
    EXPECT_EQ(probe.checks, 1);
    EXPECT_EQ(probe.check_actee, other);
    EXPECT_EQ(randstate, randstate_before);
    probe = Probe{};
    probe.pay = 3;
    action = make_action(ACTION_DISBAND);
    unit->act->nextaction = action;
    init_history();
    start_history();
    std::vector<int> events_before = event_types();
    headless::clear();
    unit->act->acp = 4;
    EXPECT_EQ(run(unit, action), 45);
    EXPECT_EQ(notice_texts(), std::vector<std::string>{"Disbanding your soldier."});
    EXPECT_EQ(headless::notices()[0].side, sides[1]);
    EXPECT_EQ(probe.notices_at_do, 1u);
    EXPECT_EQ(probe.calls_at_do, 2u);
    std::vector<std::string> expected = {
        "schedule_movie s1 sound thud",
        "play_movies s-1 2",
        "update_unit_acp_display s1 u1 1",
        "update_action_result_display s1 u1 45 1",
        "update_side_display s1 o1 1",
    };
    EXPECT_EQ(call_texts(), expected);
    EXPECT_TRUE(same_action(unit->plan->last_action, action));
    EXPECT_EQ(unit->plan->last_action_result, 45);
    EXPECT_EQ(unit->act->acp, 1);
    // The executor neither clears the prepared action nor records history,
    // and draws no number.
    EXPECT_TRUE(same_action(unit->act->nextaction, action));
    EXPECT_EQ(event_types(), events_before);
    EXPECT_EQ(randstate, randstate_before);
    // One after-action pass for each of the three actions.
    EXPECT_EQ(sides[1]->scores[0], 3);
    EXPECT_EQ(sides[2]->scores[0], 3);
}

// A failed check sends no notice and plays no movie, and the after-action
// scorekeepers do not run.
TEST_F(Executor, FailedCheckSendsNeitherNoticeNorMovie)
{
    give_display(sides[1]);
    count_actions_in_scores();
    set_g_action_movies(form("((disband \"Thud.\"))"));
    a_unit *unit = place(SOLDIER, sides[1]);
    probe.check_result = 46;
    EXPECT_EQ(run(unit, make_action(ACTION_DISBAND)), 46);
    EXPECT_EQ(notice_texts(), std::vector<std::string>{});
    EXPECT_EQ(call_texts(), std::vector<std::string>{});
    EXPECT_EQ(sides[1]->scores[0], 0);
}

// With both lists set the notice comes before the movie, both before the
// do step.
TEST_F(Executor, NoticeBeforeMovieBeforeTheAction)
{
    give_display(sides[1]);
    set_g_action_movies(form("((disband \"Thud.\"))"));
    a_unit *unit = place(SOLDIER, sides[1]);
    EXPECT_EQ(run(unit, make_action(ACTION_DISBAND)), 45);
    std::vector<std::string> expected = {"Disbanding your soldier.", "Thud."};
    EXPECT_EQ(notice_texts(), expected);
    EXPECT_EQ(probe.notices_at_do, 2u);
    // Empty lists show nothing.
    set_g_action_notices(lispnil);
    set_g_action_movies(lispnil);
    headless::clear();
    EXPECT_EQ(run(unit, make_action(ACTION_DISBAND)), 45);
    EXPECT_EQ(notice_texts(), std::vector<std::string>{});
}

// The result display goes only to an acting side with a local or a remote
// display; the side displays go to every side that has one.
TEST_F(Executor, ResultDisplayOnlyForASideWithADisplay)
{
    static a_remote_ui remote{2};
    static a_ui marker{1};
    struct Case {
        bool local;
        bool remote;
        std::vector<std::string> calls;
    } cases[] = {
        {false, false, {}},
        {true, false, {"update_action_result_display s1 u1 45 1", "update_side_display s1 o1 1"}},
        {false, true, {"update_action_result_display s1 u1 45 1", "update_side_display s1 o1 1"}},
        {true, true, {"update_action_result_display s1 u1 45 1", "update_side_display s1 o1 1"}},
    };
    a_unit *unit = place(SOLDIER, sides[1]);
    set_g_action_movies(lispnil);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.local) + std::to_string(c.remote));
        sides[1]->ui = c.local ? &marker : nullptr;
        sides[1]->remote_ui = c.remote ? &remote : nullptr;
        headless::clear();
        EXPECT_EQ(run(unit, make_action(ACTION_DISBAND)), 45);
        EXPECT_EQ(call_texts(), c.calls);
    }
    // Another side's display gets the acting side's display only.
    sides[1]->ui = nullptr;
    sides[1]->remote_ui = nullptr;
    sides[2]->remote_ui = &remote;
    headless::clear();
    EXPECT_EQ(run(unit, make_action(ACTION_DISBAND)), 45);
    EXPECT_EQ(call_texts(), std::vector<std::string>{"update_side_display s2 o1 1"});
}

// The displays after the action go to the unit's side as it is then.
TEST_F(Executor, DisplaysUseTheSideAfterTheAction)
{
    give_display(sides[1]);
    give_display(sides[2]);
    set_g_action_movies(lispnil);
    a_unit *unit = place(SOLDIER, sides[1]);
    probe.during_do = [](a_unit *u) { set_unit_side(u, side_n(2)); };
    EXPECT_EQ(run(unit, make_action(ACTION_DISBAND)), 45);
    std::vector<std::string> expected = {
        "update_action_result_display s2 u1 45 1",
        "update_side_display s1 o2 1",
        "update_side_display s2 o2 1",
    };
    EXPECT_EQ(call_texts(), expected);
}

// A unit that dies in its action loses its plan, and one left without an
// action state is not recorded; the debug line then shows -9999 points.
TEST_F(Executor, UnitsGoneOrWithoutActionStateAfterTheirActionAreNotRecorded)
{
    set_g_action_notices(lispnil);
    set_g_action_movies(lispnil);
    struct Case {
        const char *name;
        void (*during_do)(a_unit *unit);
        bool has_plan;
        const char *last_line;
    } cases[] = {
        {"killed", [](a_unit *u) { kill_unit(u, H_UNIT_KILLED); }, false,
         "s1 so 1 (-1,-1) action [disband] result is action-done, 4 acp left\n"},
        {"action state taken", [](a_unit *u) {
             free(u->act);
             u->act = nullptr;
         },
         true, "s1 so 2 (5,5) action [disband] result is action-done, -9999 acp left\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        a_unit *unit = place(SOLDIER, sides[1]);
        mark_plan(unit);
        probe.during_do = c.during_do;
        latest_action = make_action(ACTION_DISBAND);
        std::string out =
            debug_output([&] { EXPECT_EQ(run(unit, make_action(ACTION_DISBAND)), 45); });
        EXPECT_EQ(unit->plan != nullptr, c.has_plan);
        if (unit->plan != nullptr) {
            EXPECT_EQ(unit->plan->last_action.type, ACTION_MOVE);
            EXPECT_EQ(unit->plan->last_action_result, -1);
        }
        size_t cut = out.find('\n');
        ASSERT_NE(cut, std::string::npos);
        EXPECT_EQ(out.substr(cut + 1), c.last_line);
    }
}

// The three debug lines, byte for byte; the line after a performed action
// describes latest_action, the action the unit loop copied.
TEST_F(Executor, DebugLinesByteForByte)
{
    set_g_action_notices(lispnil);
    set_g_action_movies(lispnil);
    a_unit *soldier = place(SOLDIER, sides[1], 5, 5, 4);
    a_unit *depot = place(DEPOT, sides[2], 6, 5);
    struct Case {
        const char *name;
        a_unit *unit;
        a_action action;
        a_action latest;
        int check_result;
        std::string out;
    } cases[] = {
        {"performed", soldier, make_action(ACTION_DISBAND), make_action(ACTION_DISBAND), 36,
         "s1 so 1 (5,5) doing [disband] with 4 acp left\n"
         "s1 so 1 (5,5) action [disband] result is action-done, 2 acp left\n"},
        {"performed, another latest action", soldier, make_action(ACTION_DISBAND),
         make_action(ACTION_PRODUCE, 0, 9), 36,
         "s1 so 1 (5,5) doing [disband] with 2 acp left\n"
         "s1 so 1 (5,5) action [produce 0 9] result is action-done, 0 acp left\n"},
        {"check failed", soldier, make_action(ACTION_DISBAND, 0, 0, 0, 0, 1), make_action(0), 40,
         "s1 so 1 (5,5) doing [disband (#1)] with 0 acp left\n"
         "s1 so 1 (5,5) action [disband (#1)] can't be done, result is insufficient-acp\n"},
        {"bad type", soldier, make_action(77), make_action(0), 36,
         "s1 so 1 (5,5) doing [?77] with 0 acp left\n"
         "s1 so 1 (5,5) action [?77] can't be done, result is action-error\n"},
        {"no action state", depot, make_action(ACTION_DISBAND), make_action(0), 36,
         "s2 d 2 (6,5) doing [disband] with -9999 acp left\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        probe = Probe{};
        probe.check_result = c.check_result;
        probe.pay = 2;
        latest_action = c.latest;
        int32_t before = randstate;
        EXPECT_EQ(debug_output([&] { run(c.unit, c.action); }), c.out);
        // Writing the lines draws nothing.
        EXPECT_EQ(randstate, before);
    }
    // Without a debug file nothing is written, and the result is the same.
    Debug = 1;
    FILE *saved = dfp;
    dfp = nullptr;
    probe.check_result = 40;
    EXPECT_EQ(run(soldier, make_action(ACTION_DISBAND)), 40);
    dfp = saved;
    Debug = 0;
}

// The executor decodes each argument by its type's letter: sides by
// number (unknown numbers become the independents), living units by id,
// everything else as the number itself.
TEST_F(Executor, ArgumentsDecodedByLetter)
{
    a_unit *unit = place(SOLDIER, sides[1]);
    a_unit *other = place(SCOUT, sides[2], 6, 5);
    a_unit *dead = place(SCOUT, sides[2], 7, 5);
    kill_unit(dead, H_UNIT_KILLED);
    struct Case {
        const char *letters;
        std::array<int, 4> args;
        std::array<a_side *, 4> sides;
        std::array<a_unit *, 4> units;
        std::array<int, 4> numbers;
        std::vector<std::string> reports;
    } cases[] = {
        {"S", {2, 0, 0, 0}, {sides[2]}, {}, {}, {}},
        {"S", {0, 0, 0, 0}, {sides[0]}, {}, {}, {}},
        {"S", {9, 0, 0, 0}, {indepside}, {}, {}, {}},
        {"S", {-5, 0, 0, 0}, {indepside}, {}, {}, {}},
        {"U", {other->id, 0, 0, 0}, {}, {other}, {}, {}},
        {"U", {dead->id, 0, 0, 0}, {}, {nullptr}, {}, {}},
        {"U", {-1, 0, 0, 0}, {}, {nullptr}, {}, {}},
        {"dmnt", {5, 2, -7, 3}, {}, {}, {5, 2, -7, 3}, {}},
        {"uxyz", {1, 4, 6, 2}, {}, {}, {1, 4, 6, 2}, {}},
        {"xq", {4, 9, 0, 0}, {}, {}, {4, 0, 0, 0}, {"Panic! Unknown action argument type 113"}},
        {"", {4, 9, 1, 1}, {}, {}, {0, 0, 0, 0}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.letters);
        headless::clear();
        a_action action = make_action(0, c.args[0], c.args[1], c.args[2], c.args[3]);
        a_action_arg out[4];
        for (a_action_arg &arg : out)
            arg = a_action_arg{99, unit, sides[1]};
        decode_action_args(c.letters, &action, out);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(out[i].side, c.sides[i]) << i;
            EXPECT_EQ(out[i].unit, c.units[i]) << i;
            EXPECT_EQ(out[i].n, c.numbers[i]) << i;
        }
        EXPECT_EQ(report_texts(), c.reports);
    }
}

// The none action passes through the executor without effect: its check
// and its do step both answer 45.
TEST_F(Executor, NoneActionIsRecordedAndDoesNothing)
{
    a_unit *unit = place(SOLDIER, sides[1]);
    EXPECT_EQ(check_none_action(unit, unit), 45);
    EXPECT_EQ(do_none_action(unit, unit), 45);
    give_display(sides[1]);
    set_g_action_notices(form("((none \"Nothing.\"))"));
    a_action action = make_action(ACTION_NONE, 1, 2, 3, 4);
    EXPECT_EQ(execute_action(unit, &action), 45);
    EXPECT_TRUE(same_action(unit->plan->last_action, action));
    EXPECT_EQ(unit->plan->last_action_result, 45);
    EXPECT_EQ(unit->act->acp, 4);
    EXPECT_EQ(notice_texts(), std::vector<std::string>{});
    EXPECT_EQ(call_texts(), std::vector<std::string>{});
}

// Every check of the action table draws no number and changes no action
// points, stocks or positions, whether it passes or not.  Each argument
// is a plausible one for its letter: the other unit, the other side, a
// neighbouring cell at altitude 0, the fuel, the soldier type, one.
TEST_F(Executor, ChecksDrawAndChangeNothing)
{
    a_unit *unit = place(SOLDIER, sides[1], 5, 5, 4);
    a_unit *other = place(SCOUT, sides[2], 6, 5, 6);
    a_unit *far = place(ENGINEER, sides[1], 3, 6, 4);
    for (a_unit *u : {unit, other, far})
        u->supply[FUEL] = 3;
    struct Snapshot {
        int32_t randstate;
        std::vector<int> values;
        bool operator==(const Snapshot &) const = default;
    };
    auto snapshot = [&] {
        Snapshot s{randstate, {}};
        for (a_unit *u : {unit, other, far})
            s.values.insert(s.values.end(), {u->act->acp, u->supply[FUEL], u->x, u->y, u->z,
                                             u->hp, u->hp2, u->type, u->side->id});
        return s;
    };
    for (a_unit *performer : {unit, far}) {
        for (int code = 0; code < NUMACTIONTYPES; ++code) {
            SCOPED_TRACE(actiondefns[code].name);
            const char *letters = actiondefns[code].argtypes;
            a_action action = make_action(code);
            for (int i = 0; letters[i] != '\0'; ++i) {
                switch (letters[i]) {
                case 'U': action.args[i] = other->id; break;
                case 'S': action.args[i] = 2; break;
                case 'x': action.args[i] = 6; break;
                case 'y': action.args[i] = 5; break;
                case 'm': action.args[i] = FUEL; break;
                case 'u': action.args[i] = SOLDIER; break;
                case 'n': action.args[i] = 1; break;
                default: action.args[i] = 0; break;
                }
            }
            a_action_arg args[4];
            decode_action_args(letters, &action, args);
            Snapshot before = snapshot();
            headless::clear();
            int result = action_ops[code].check(unit, performer, args);
            EXPECT_GE(result, 36);
            EXPECT_LE(result, 62);
            EXPECT_TRUE(snapshot() == before);
            EXPECT_EQ(call_texts(), std::vector<std::string>{});
            EXPECT_EQ(notice_texts(), std::vector<std::string>{});
        }
    }
}

// A prepare operation stores the type, its arguments (units as ids) and
// the performer's id, and keeps the words after the type's letters.
TEST_F(Executor, PrepareStoresOrRefuses)
{
    a_unit *unit = place(SOLDIER, sides[1]);
    a_unit *other = place(SCOUT, sides[2], 6, 5);
    a_unit *depot = place(DEPOT, sides[2], 7, 5);
    a_unit *none = nullptr;
    struct Case {
        const char *name;
        int answer;
        std::array<int, 6> next;  // type, args, actee after the call
        int (*call)(a_unit *unit, a_unit *other, a_unit *depot, a_unit *none);
    } cases[] = {
        {"transfer", 1, {ACTION_TRANSFER, 0, 5, 2, 8, 2},
         [](a_unit *u, a_unit *o, a_unit *, a_unit *) {
             return prepare_action(u, o, ACTION_TRANSFER, {0, 5, o});
         }},
        {"move keeps the fourth word", 1, {ACTION_MOVE, 3, 4, 0, 8, 1},
         [](a_unit *u, a_unit *, a_unit *, a_unit *) {
             return prepare_action(u, u, ACTION_MOVE, {3, 4, 0});
         }},
        {"disband", 1, {ACTION_DISBAND, 8, 8, 8, 8, 1},
         [](a_unit *u, a_unit *, a_unit *, a_unit *) {
             return prepare_action(u, u, ACTION_DISBAND, {});
         }},
        {"missing unit argument", 0, {8, 8, 8, 8, 8, 8},
         [](a_unit *u, a_unit *, a_unit *, a_unit *n) {
             return prepare_action(u, u, ACTION_ENTER, {n});
         }},
        {"missing performer", 0, {8, 8, 8, 8, 8, 8},
         [](a_unit *u, a_unit *, a_unit *, a_unit *n) {
             return prepare_action(u, n, ACTION_DISBAND, {});
         }},
        {"missing unit", 0, {8, 8, 8, 8, 8, 8},
         [](a_unit *, a_unit *, a_unit *, a_unit *n) {
             return prepare_action(n, n, ACTION_DISBAND, {});
         }},
        {"no action state", 0, {8, 8, 8, 8, 8, 8},
         [](a_unit *, a_unit *o, a_unit *d, a_unit *) {
             return prepare_action(d, o, ACTION_DISBAND, {});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        unit->act->nextaction = make_action(8, 8, 8, 8, 8, 8);
        EXPECT_EQ(c.call(unit, other, depot, none), c.answer);
        const a_action &next = unit->act->nextaction;
        std::array<int, 6> got = {next.type, next.args[0], next.args[1],
                                  next.args[2], next.args[3], next.actee};
        EXPECT_EQ(got, c.next);
        EXPECT_EQ(next.reserved, 0);
    }
}

// After the engine's reset the action being executed is none again.
TEST_F(Executor, ResetForgetsTheLatestAction)
{
    latest_action = make_action(ACTION_MOVE, 1, 2, 3, 4, 5);
    action_desig(&latest_action);
    reset_engine();
    a_action none{};
    EXPECT_TRUE(same_action(latest_action, none));
}

}  // namespace
}  // namespace exec_test
