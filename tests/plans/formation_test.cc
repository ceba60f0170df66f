// Formations and standing orders: a unit that strays too far from its
// place beside its leader gets a move-to task back; a formation whose
// leader is gone ends with one notice; a side's standing orders give their
// tasks to the units that meet their conditions.
#include <cctype>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "tests/rules/rules_fixture.h"
#include "text/nlang.h"

namespace formationtest {
namespace {

using movetest::RulesTest;

class FormationTest : public RulesTest {
  public:
    void SetUp() override
    {
        RulesTest::SetUp();
        load("formation-field");
        ones = side_n(1);
        twos = side_n(2);
        threes = side_n(3);
        pelko_test::give_display(ones);
        pelko_test::give_display(twos);
        pelko_test::give_display(threes);
    }
    static void move_unit(a_unit *u, int x, int y)
    {
        leave_cell(u);
        ASSERT_EQ(enter_cell(u, x, y), 1) << x << "," << y;
    }
    static a_task *task(int type, std::vector<int> args)
    {
        a_task *t = create_task(type);
        for (size_t i = 0; i < args.size(); ++i)
            t->args[i] = args[i];
        return t;
    }
    static std::vector<a_task *> agenda(const a_unit *u)
    {
        std::vector<a_task *> out;
        for (a_task *t = u->plan->tasks; t != nullptr; t = t->next)
            out.push_back(t);
        return out;
    }
    // "TYPE a0 a1 a2 a3 a4 a5" of each task of the agenda.
    static std::vector<std::string> agenda_text(const a_unit *u)
    {
        std::vector<std::string> out;
        for (a_task *t = u->plan->tasks; t != nullptr; t = t->next) {
            std::string s = taskdefns[t->type].name;
            for (int a : t->args)
                s += " " + std::to_string(a);
            out.push_back(s);
        }
        return out;
    }
    static std::string move_to_text(int x, int y, int dist)
    {
        return std::string(taskdefns[TASK_MOVE_TO].name) + " " + std::to_string(x) + " "
               + std::to_string(y) + " 0 " + std::to_string(dist) + " 0 0";
    }
    // The notice of a broken formation, as the unit's side is told it.
    static std::string gone_notice(a_unit *u)
    {
        std::string text = std::string(unit_handle(u->side, u)) + " leader is gone, cancelling formation";
        text[0] = static_cast<char>(toupper(static_cast<unsigned char>(text[0])));
        return text;
    }
    // An order of the side for the named types (none named: all types),
    // linked at the end of its list as a saved game links them, whether or
    // not it has a task.
    a_standing_order *order(a_side *side, std::vector<const char *> types, int cond, int a1, int a2,
                            int a3, a_task *t)
    {
        a_standing_order *o = new_standing_order();
        for (int u = 0; u < numutypes; ++u)
            o->types[u] = types.empty() ? 1 : 0;
        for (const char *name : types)
            o->types[utype(name)] = 1;
        o->condtype = cond;
        o->a1 = a1;
        o->a2 = a2;
        o->a3 = a3;
        // A new order without a task is taken for a cancel request; one
        // read from a saved game is linked all the same.
        o->task = t != nullptr ? t : create_task(TASK_NONE);
        add_standing_order(side, o, 1);
        o->task = t;
        return o;
    }
    a_side *ones = nullptr;
    a_side *twos = nullptr;
    a_side *threes = nullptr;
};

// ---- Formations ----

// The unit's place is the leader's cell plus the goal's offset.  Within d
// cells of it (d itself included) the unit stays and its agenda is left
// alone; farther off its agenda becomes one move-to task to the place with
// arrival distance d.
TEST_F(FormationTest, StrayingFartherThanTheDistanceSendsTheUnitBack)
{
    struct Case {
        int dist;
        int x, y;  // where the follower stands
        bool moves;
    };
    // The leader stands at (10, 8), the place is (12, 7).
    const Case cases[] = {
        {2, 12, 7, false},  {2, 14, 7, false}, {2, 10, 9, false}, {2, 12, 9, false},
        {2, 15, 7, true},   {2, 10, 10, true}, {2, 12, 4, true},  {2, 9, 7, true},
        {0, 12, 7, false},  {0, 13, 7, true},  {0, 11, 8, true},  {5, 7, 7, false},
        {5, 6, 7, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("d " + std::to_string(c.dist) + " at " + std::to_string(c.x) + ","
                     + std::to_string(c.y));
        SetUp();
        a_unit *chief = unit("chief"), *aide = unit("aide");
        move_unit(aide, c.x, c.y);
        set_formation(aide, chief, 2, -1, c.dist, 0);
        a_task *sentry = task(TASK_SENTRY, {3});
        aide->plan->tasks = sentry;
        headless::clear();

        EXPECT_EQ(move_into_formation(aide), c.moves ? 1 : 0);

        if (c.moves)
            EXPECT_EQ(agenda_text(aide), std::vector<std::string>{move_to_text(12, 7, c.dist)});
        else
            EXPECT_EQ(agenda(aide), std::vector<a_task *>{sentry});
        EXPECT_EQ(aide->plan->leader, chief);
        ASSERT_NE(aide->plan->formation, nullptr);
        EXPECT_EQ(aide->plan->formation->args[0], chief->id);
        EXPECT_TRUE(notice_texts().empty());
        EXPECT_TRUE(warning_texts().empty());
    }
}

// The place follows the leader wherever it goes; a leader of a side the
// unit's side trusts keeps the formation as one of its own side does.
TEST_F(FormationTest, ThePlaceFollowsTheLeaderAndATrustedLeaderHolds)
{
    a_unit *aide = unit("aide"), *ally = unit("ally");
    ones->trusts[threes->id] = 1;
    set_formation(aide, ally, -1, 1, 1, 0);  // place (5, 11), aide at (10, 8)
    EXPECT_EQ(move_into_formation(aide), 1);
    EXPECT_EQ(agenda_text(aide), std::vector<std::string>{move_to_text(5, 11, 1)});

    move_unit(ally, 10, 7);  // place (9, 8): one cell from the aide
    EXPECT_EQ(move_into_formation(aide), 0);
    EXPECT_EQ(agenda_text(aide), std::vector<std::string>{move_to_text(5, 11, 1)});

    move_unit(ally, 12, 7);  // place (11, 8)
    move_unit(aide, 13, 8);  // two cells off
    EXPECT_EQ(move_into_formation(aide), 1);
    EXPECT_EQ(agenda_text(aide), std::vector<std::string>{move_to_text(11, 8, 1)});
    EXPECT_TRUE(notice_texts().empty());
}

// A leader out of play, one the unit does not trust, and one that no longer
// carries the id the goal keeps: each ends the formation with one notice
// to the unit's side, naming the unit as that side sees it; the plan keeps
// its type and agenda, and asking again says nothing more.
TEST_F(FormationTest, ALeaderGoneCancelsTheFormationWithOneNotice)
{
    struct Case {
        const char *what;
        const char *leader;
        void (*breakit)(FormationTest &t, a_unit *aide, a_unit *leader);
    };
    const Case cases[] = {
        {"the leader was killed", "chief", [](FormationTest &, a_unit *, a_unit *l) { kill_unit(l, 0); }},
        {"the leader went over to an untrusted side", "chief",
         [](FormationTest &t, a_unit *, a_unit *l) { set_unit_side(l, t.twos); }},
        {"the leader's side is no longer trusted", "ally",
         [](FormationTest &t, a_unit *, a_unit *) { t.ones->trusts[t.threes->id] = 0; }},
        {"the leader is of a side never trusted", "rival", [](FormationTest &, a_unit *, a_unit *) {}},
        {"the goal keeps another id", "chief",
         [](FormationTest &, a_unit *a, a_unit *l) { a->plan->formation->args[0] = l->id + 1; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ones->trusts[threes->id] = 1;
        a_unit *aide = unit("aide"), *leader = unit(c.leader);
        // Far from its place, so that a formation kept would move it.
        set_formation(aide, leader, 4, 4, 0, 0);
        set_unit_plan_type(ones, aide, PLAN_DEFENSIVE);
        a_task *sentry = task(TASK_SENTRY, {3});
        aide->plan->tasks = sentry;
        c.breakit(*this, aide, leader);
        headless::clear();

        EXPECT_EQ(move_into_formation(aide), 0);

        EXPECT_EQ(pelko_test::notice_texts_of(ones), std::vector<std::string>{gone_notice(aide)});
        EXPECT_EQ(notice_texts().size(), 1u);
        EXPECT_EQ(aide->plan->formation, nullptr);
        EXPECT_EQ(aide->plan->leader, nullptr);
        EXPECT_EQ(aide->plan->type, PLAN_DEFENSIVE);
        EXPECT_EQ(agenda(aide), std::vector<a_task *>{sentry});

        EXPECT_EQ(move_into_formation(aide), 0);
        EXPECT_EQ(notice_texts().size(), 1u);
        EXPECT_EQ(agenda(aide), std::vector<a_task *>{sentry});
    }
}

// The notice names the unit as its own side sees it, not as the leader's
// side does.
TEST_F(FormationTest, TheNoticeNamesTheUnitAsItsOwnSideSeesIt)
{
    a_unit *aide = unit("aide"), *rival = unit("rival");
    ASSERT_NE(std::string(unit_handle(ones, aide)), std::string(unit_handle(twos, aide)));
    set_formation(aide, rival, 0, 0, 0, 0);
    headless::clear();
    EXPECT_EQ(move_into_formation(aide), 0);
    ASSERT_EQ(headless::notices().size(), 1u);
    EXPECT_EQ(headless::notices()[0].side, ones);
    EXPECT_EQ(headless::notices()[0].text, gone_notice(aide));
}

// Without a leader, a formation goal or a plan there is nothing to keep:
// the answer is 0, nobody is told and the goal stays.
TEST_F(FormationTest, WithoutALeaderThereIsNothingToKeep)
{
    a_unit *aide = unit("aide"), *chief = unit("chief");
    set_formation(aide, chief, 5, 5, 0, 0);
    a_goal *goal = aide->plan->formation;
    aide->plan->leader = nullptr;
    EXPECT_EQ(move_into_formation(aide), 0);
    EXPECT_EQ(aide->plan->formation, goal);
    EXPECT_EQ(aide->plan->tasks, nullptr);

    a_unit *sentry = unit("sentry");
    sentry->plan->leader = chief;  // a leader but no goal
    EXPECT_EQ(move_into_formation(sentry), 0);
    EXPECT_EQ(sentry->plan->tasks, nullptr);

    a_unit *post = unit("post");
    ASSERT_EQ(post->plan, nullptr);
    EXPECT_EQ(move_into_formation(post), 0);
    EXPECT_TRUE(notice_texts().empty());
}

// ---- Standing orders ----

// Each condition against units that meet it and units that do not, asked
// as a question (add 0: the agenda stays empty) and then for real (add 1:
// a copy of the order's task goes on the agenda).  An unknown condition is
// warned about at every look and never applies.
TEST_F(FormationTest, EachConditionAppliesOnlyWhereItSays)
{
    enum Where { STAY, CELL, IN_LORRY, IN_VAN };
    struct Case {
        const char *what;
        std::vector<const char *> types;
        int cond, a1, a2, a3;  // a1 of -1 with condition 2 is the lorry's id
        const char *sym;
        Where where;
        int x, y;
        bool applies;
    };
    const Case cases[] = {
        {"at its cell", {"trooper"}, 1, 10, 12, 0, "sentry", STAY, 0, 0, true},
        {"at the cell north", {"trooper"}, 1, 10, 12, 0, "sentry", CELL, 10, 13, false},
        {"at the cell east", {"trooper"}, 1, 10, 12, 0, "sentry", CELL, 11, 12, false},
        {"at x and y swapped", {"trooper"}, 1, 12, 10, 0, "sentry", CELL, 10, 12, false},
        {"inside a truck at the cell", {"trooper"}, 1, 12, 10, 0, "rider", STAY, 0, 0, true},
        {"in the lorry", {"trooper"}, 2, -1, 0, 0, "rider", STAY, 0, 0, true},
        {"in the van, not the lorry", {"trooper"}, 2, -1, 0, 0, "rider", IN_VAN, 0, 0, false},
        {"beside the lorry, not in it", {"trooper"}, 2, -1, 0, 0, "sentry", CELL, 12, 10, false},
        {"within 3, at 0", {"trooper"}, 3, 10, 12, 3, "sentry", STAY, 0, 0, true},
        {"within 3, at 3", {"trooper"}, 3, 10, 12, 3, "sentry", CELL, 13, 12, true},
        {"within 3, at 3 to the south", {"trooper"}, 3, 10, 12, 3, "sentry", CELL, 10, 9, true},
        {"within 3, at 4", {"trooper"}, 3, 10, 12, 3, "sentry", CELL, 14, 12, false},
        {"within 0, at 1", {"trooper"}, 3, 10, 12, 0, "sentry", CELL, 11, 12, false},
        {"for trucks, not troopers", {"truck"}, 1, 10, 12, 0, "sentry", STAY, 0, 0, false},
        {"for every type", {}, 1, 10, 12, 0, "sentry", STAY, 0, 0, true},
        {"for a type without a plan", {"tower"}, 1, 10, 12, 0, "post", STAY, 0, 0, false},
        {"condition 0", {"trooper"}, 0, 10, 12, 3, "sentry", STAY, 0, 0, false},
        {"condition 4", {"trooper"}, 4, 10, 12, 3, "sentry", STAY, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        a_unit *u = unit(c.sym);
        if (c.where == CELL)
            move_unit(u, c.x, c.y);
        if (c.where == IN_VAN) {
            leave_cell(u);
            enter_transport(u, unit("van"));
            ASSERT_EQ(u->transport, unit("van"));
        }
        const int a1 = c.cond == 2 && c.a1 == -1 ? unit("lorry")->id : c.a1;
        a_task *t = task(TASK_MOVE_TO, {3, 9, 0, 1, 0});
        order(ones, c.types, c.cond, a1, c.a2, c.a3, t);
        const bool unknown = c.cond < 1 || c.cond > 3;
        const std::vector<std::string> warned =
            unknown ? std::vector<std::string>{"Unknown order condition type"}
                    : std::vector<std::string>{};
        headless::clear();

        EXPECT_EQ(execute_standing_order(u, 0), c.applies ? 1 : 0);
        if (u->plan != nullptr) {
            EXPECT_EQ(u->plan->tasks, nullptr);
        }
        EXPECT_EQ(warning_texts(), warned);

        headless::clear();
        EXPECT_EQ(execute_standing_order(u, 1), c.applies ? 1 : 0);
        EXPECT_EQ(warning_texts(), warned);
        if (u->plan == nullptr)
            continue;
        if (c.applies) {
            ASSERT_EQ(agenda_text(u), std::vector<std::string>{move_to_text(3, 9, 1)});
            EXPECT_NE(u->plan->tasks, t);
            EXPECT_EQ(u->plan->tasks->execnum, 0);
            EXPECT_EQ(ones->orders->task, t);
        } else {
            EXPECT_EQ(u->plan->tasks, nullptr);
        }
    }
}

// Orders are another side's business: a unit looks only at its own side's.
TEST_F(FormationTest, OnlyTheUnitsOwnSidesOrdersCount)
{
    a_unit *sentry = unit("sentry");
    order(twos, {}, 1, 10, 12, 0, task(TASK_MOVE_TO, {3, 9, 0, 1, 0}));
    EXPECT_EQ(execute_standing_order(sentry, 1), 0);
    EXPECT_EQ(sentry->plan->tasks, nullptr);
    EXPECT_EQ(execute_standing_order(unit("rival"), 0), 0);
}

// The first order that applies decides: when its task is already anywhere
// on the agenda the answer is 0 and a later order that would apply is not
// reached; otherwise its copy goes in front of what the agenda held and
// wakes the unit.  Orders that do not apply are passed over.
TEST_F(FormationTest, TheFirstOrderThatAppliesEndsTheScan)
{
    struct Case {
        const char *what;
        bool first_applies;
        std::vector<int> agenda;  // 0 the first order's task, 1 the second's, 2 a sentry task
        int want;
        std::vector<std::string> after;
    };
    const std::string first = move_to_text(3, 9, 1), second = move_to_text(15, 9, 0);
    const std::string sentry = std::string(taskdefns[TASK_SENTRY].name) + " 4 0 0 0 0 0";
    const Case cases[] = {
        {"empty agenda", true, {}, 1, {first}},
        {"a sentry task", true, {2}, 1, {first, sentry}},
        {"first order's task is current", true, {0}, 0, {first}},
        {"first order's task is second", true, {2, 0}, 0, {sentry, first}},
        {"second order's task on the agenda", true, {1}, 1, {first, second}},
        {"first does not apply", false, {}, 1, {second}},
        {"first does not apply, second's task there", false, {2, 1}, 0, {sentry, second}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        a_unit *u = unit("sentry");
        order(ones, {"trooper"}, 1, c.first_applies ? 10 : 11, 12, 0,
              task(TASK_MOVE_TO, {3, 9, 0, 1, 0}));
        order(ones, {"trooper"}, 3, 10, 12, 2, task(TASK_MOVE_TO, {15, 9, 0, 0, 0}));
        a_task **link = &u->plan->tasks;
        for (int which : c.agenda) {
            *link = which == 0   ? task(TASK_MOVE_TO, {3, 9, 0, 1, 0})
                    : which == 1 ? task(TASK_MOVE_TO, {15, 9, 0, 0, 0})
                                 : task(TASK_SENTRY, {4});
            link = &(*link)->next;
        }
        u->plan->asleep = 1;
        u->plan->reserve = 1;

        EXPECT_EQ(execute_standing_order(u, 0), c.want);
        EXPECT_EQ(u->plan->asleep, 1);

        EXPECT_EQ(execute_standing_order(u, 1), c.want);
        EXPECT_EQ(agenda_text(u), c.after);
        EXPECT_EQ(u->plan->asleep, c.want == 1 ? 0 : 1);
        EXPECT_EQ(u->plan->reserve, c.want == 1 ? 0 : 1);
    }
}

// An order without a task (a cancel request, or one read without its task)
// never applies: it neither gives anything nor ends the scan, and an unknown
// condition on it is still reported.
TEST_F(FormationTest, AnOrderWithoutATaskNeverApplies)
{
    a_unit *u = unit("sentry");
    order(ones, {}, 1, 10, 12, 0, nullptr);
    EXPECT_EQ(execute_standing_order(u, 0), 0);
    EXPECT_EQ(execute_standing_order(u, 1), 0);
    EXPECT_EQ(u->plan->tasks, nullptr);

    order(ones, {}, 3, 10, 12, 1, task(TASK_MOVE_TO, {15, 9, 0, 0, 0}));
    EXPECT_EQ(execute_standing_order(u, 0), 1);
    EXPECT_EQ(execute_standing_order(u, 1), 1);
    EXPECT_EQ(agenda_text(u), std::vector<std::string>{move_to_text(15, 9, 0)});

    SetUp();
    u = unit("sentry");
    order(ones, {}, 9, 10, 12, 0, nullptr);
    EXPECT_EQ(execute_standing_order(u, 1), 0);
    EXPECT_EQ(warning_texts(), std::vector<std::string>{"Unknown order condition type"});
}

}  // namespace
}  // namespace formationtest
