// The checks after a machine player's decision: when they are skipped,
// whether a target is still there, whether a defender keeps defending,
// which transport a unit goes to defend, how far it looks for victims; and
// the random plan changes and research choice.
#include <functional>

#include "tests/ai/roles_fixture.h"

namespace rolestest {
namespace {

class ReplanTest : public RolesTest {
  protected:
    void SetUp() override
    {
        RolesTest::SetUp();
        if (HasFatalFailure())
            return;
        // Bases make units, as the worths would tell.
        utypes[utype("base")].zz_cm = 1;
    }
    // Gives the unit these tasks, the first first, after the plan type.
    static void tasks(a_unit *u, const std::vector<a_task *> &list)
    {
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            add_task(u, 0, *it);
    }
    static std::string review_debug(a_unit *u)
    {
        return pelko_test::debug_output(dmfp, DebugM,
                                        [&] { review_unit_after_decision(u->side, u); });
    }
    static std::string id(const a_unit *u) { return std::to_string(u->id); }
};

// On the way to repair or supplies, and for an immobile builder, nothing
// is checked: the unit inside an undefended base is not sent to defend it.
TEST_F(ReplanTest, ReviewIsSkippedOnTheWayToCareAndForImmobileBuilders)
{
    const int food = mtype("food");
    struct Case {
        const char *what;
        std::function<std::vector<a_task *>(a_unit *)> agenda;
        bool immobile;
        bool reviewed;
    };
    auto move = [](a_unit *u) { return create_move_to_task(u, 12, 5, 0); };
    const Case cases[] = {
        {"no task", [](a_unit *) { return std::vector<a_task *>{}; }, false, true},
        {"resupply", [&](a_unit *u) { return std::vector{create_resupply_task(u, food)}; }, false,
         false},
        {"repair", [](a_unit *u) { return std::vector{create_repair_task(u)}; }, false, false},
        {"move then resupply",
         [&](a_unit *u) { return std::vector{move(u), create_resupply_task(u, food)}; }, false,
         false},
        {"move then repair", [&](a_unit *u) { return std::vector{move(u), create_repair_task(u)}; },
         false, false},
        {"two moves then repair",
         [&](a_unit *u) { return std::vector{move(u), move(u), create_repair_task(u)}; }, false,
         true},
        {"sentry then repair",
         [](a_unit *u) { return std::vector{create_sentry_task(u, 2), create_repair_task(u)}; },
         false, true},
        {"immobile builder",
         [](a_unit *u) { return std::vector{create_build_task(u, utype("guard"), 1, -1, -1)}; },
         true, false},
        {"mobile builder",
         [](a_unit *u) { return std::vector{create_build_task(u, utype("guard"), 1, -1, -1)}; },
         false, true},
        {"immobile sentry", [](a_unit *u) { return std::vector{create_sentry_task(u, 2)}; }, true,
         true},
    };
    const int guard = utype("guard");
    const int speed = u_speed(guard);
    for (const Case &c : cases) {
        a_unit *base = put("base", ones, 9, 5);
        a_unit *g = put_in("guard", base);
        utypes[guard].speed = static_cast<int16_t>(c.immobile ? 0 : speed);
        g->plan->type = PLAN_OFFENSIVE;
        tasks(g, c.agenda(g));
        const std::string before = agenda(g);
        review_unit_after_decision(ones, g);
        if (c.reviewed) {
            EXPECT_EQ(plan(g), "Defensive") << c.what;
            EXPECT_EQ(goal(g), "occupy " + id(base) + " 0 0 0") << c.what;
        } else {
            EXPECT_EQ(plan(g), "Offensive") << c.what;
            EXPECT_EQ(goal(g), "none") << c.what;
            EXPECT_EQ(agenda(g), before) << c.what;
        }
        leave_cell(g);
        leave_cell(base);
    }
    utypes[guard].speed = static_cast<int16_t>(speed);
}

// The target is the first task's, or the next one's after a move; it holds
// while the side still finds an untrusted unit of its type at its cell:
// among the real units (occupants too) when it sees all, else among its
// views.
TEST_F(ReplanTest, TargetStaysValidWhileTheSideFindsIt)
{
    const int raider = utype("raider"), guard = utype("guard"), base = utype("base");
    enum Where { there, moved_on, inside_base };
    struct Case {
        const char *what;
        bool see_all;
        Where where;
        bool viewed;      // the Ones keep a view of the raider at (10,5)
        int target_type;
        int x;
        bool via_move;
        int task;
        bool valid;
    };
    const Case cases[] = {
        {"sees all, still there", true, there, false, raider, 10, false, TASK_HIT_UNIT, true},
        {"sees all, moved one cell", true, moved_on, false, raider, 10, false, TASK_HIT_UNIT, false},
        {"sees all, inside a base", true, inside_base, false, raider, 10, false, TASK_HIT_UNIT,
         true},
        {"sees all, base holds it", true, inside_base, false, base, 10, false, TASK_HIT_UNIT, true},
        {"sees all, other type", true, there, false, guard, 10, false, TASK_HIT_UNIT, false},
        {"sees all, after a move", true, moved_on, false, raider, 10, true, TASK_CAPTURE, false},
        {"after a move, still there", true, there, false, raider, 10, true, TASK_CAPTURE, true},
        {"views: gone but still viewed", false, moved_on, true, raider, 10, false, TASK_HIT_UNIT,
         true},
        {"views: there but not viewed", false, there, false, raider, 10, false, TASK_HIT_UNIT,
         false},
        {"outside the area", true, there, false, raider, 40, false, TASK_HIT_UNIT, false},
    };
    for (const Case &c : cases) {
        ones->see_all = c.see_all ? 1 : 0;
        a_unit *r = put("raider", twos, 10, 5);
        a_unit *holder = nullptr;
        if (c.viewed) {
            add_unit_view(ones, r);
        }
        if (c.where == moved_on) {
            leave_cell(r);
            ASSERT_EQ(enter_cell(r, 11, 5), 1);
        } else if (c.where == inside_base) {
            holder = put("base", twos, 10, 5);
            leave_cell(r);
            enter_transport(r, holder);
        }
        if (!c.see_all) {
            ASSERT_EQ(unit_view_at(ones, 10, 5) != nullptr, c.viewed) << c.what;
        }
        a_unit *g = put("guard", ones, 3, 5);
        g->plan->type = PLAN_OFFENSIVE;
        a_task *strike = c.task == TASK_HIT_UNIT ? create_hit_unit_task(g, c.x, 5, c.target_type, 2)
                                                 : create_capture_task(g, c.x, 5, c.target_type, 2);
        if (c.via_move)
            tasks(g, {create_move_to_task(g, 9, 5, 1), strike});
        else
            tasks(g, {strike});
        const std::string before = agenda(g);
        const std::string out = review_debug(g);
        if (c.valid) {
            EXPECT_EQ(agenda(g), before) << c.what;
            EXPECT_EQ(plan(g), "Offensive") << c.what;
        } else {
            EXPECT_EQ(agenda(g), "") << c.what;
            EXPECT_EQ(plan(g), "Passive") << c.what;
            EXPECT_NE(out.find("as target is no longer valid"), std::string::npos) << c.what;
        }
        for (a_unit *u : {g, r, holder})
            if (u != nullptr) {
                leave_cell(u);
                if (u->side == twos)
                    kill_unit(u, 0);
            }
        if (c.viewed)
            for (a_unit_view *v = unit_view_at(ones, 10, 5); v != nullptr;
                 v = unit_view_at(ones, 10, 5))
                remove_unit_view(ones, v);
    }
}

// keep_defending: a lost charge releases the defender; a captured one is
// taken back by capture from a chance of 21, by attack below it, or the
// defender is released when it cannot hurt it; an uncaptured one is
// garrisoned until enough others do.
TEST_F(ReplanTest, DefenderKeepsDefendingOrIsReleased)
{
    enum Setup { plain, gone, captured, garrisoned };
    struct Case {
        const char *what;
        const char *type;
        Setup setup;
        int chance;
        bool inside;
        int first;  // the defender's first task type, -1 none
        const char *want_plan;
        bool keeps_goal;
        const char *want_agenda;  // "$" stands for the base's cell and type
    };
    const char *same = "same";
    ones->see_all = 1;  // the captured base is seen as it is
    const Case cases[] = {
        {"charge gone", "guard", gone, 30, false, -1, "Passive", false, ""},
        {"cannot defend it", "raider", plain, 30, false, -1, "Passive", false, ""},
        {"captured, attack already given", "guard", captured, 30, false, TASK_HIT_UNIT,
         "Defensive", true, same},
        {"captured, move and capture already given", "guard", captured, 30, false, TASK_MOVE_TO,
         "Defensive", true, same},
        {"captured, chance 21", "guard", captured, 21, false, -1, "Defensive", true,
         "capture $;"},
        {"captured, chance 20", "guard", captured, 20, false, -1, "Defensive", true,
         "hit-unit $;"},
        {"captured, cannot hurt it", "sentry", captured, 30, false, -1, "Passive", false, ""},
        {"enough others garrison it", "guard", garrisoned, 30, false, -1, "Passive", false, ""},
        {"outside, busy elsewhere", "guard", plain, 30, false, TASK_SENTRY, "Defensive", true,
         "occupy @ 0;"},
        {"outside, nothing to do", "guard", plain, 30, false, -1, "Defensive", true, ""},
        {"outside, already going there", "guard", plain, 30, false, TASK_OCCUPY, "Defensive", true,
         same},
        {"inside it", "guard", plain, 30, true, TASK_SENTRY, "Defensive", true, same},
    };
    for (const Case &c : cases) {
        set_table("capture-chance", utype("guard"), utype("base"), c.chance);
        a_unit *base = put("base", ones, 9, 5);
        a_unit *d = c.inside ? put_in(c.type, base) : put(c.type, ones, 7, 5);
        assign_to_defend_unit(d, base);
        a_unit *other = nullptr;
        if (c.setup == garrisoned) {
            other = put_in("guard", base);
            assign_to_defend_unit(other, base);
        }
        const std::string cell = std::to_string(base->x) + " " + std::to_string(base->y) + " "
                                 + std::to_string(base->type) + " 2";
        if (c.first == TASK_HIT_UNIT)
            tasks(d, {create_hit_unit_task(d, 9, 5, base->type, 2)});
        else if (c.first == TASK_MOVE_TO)
            tasks(d, {create_move_to_task(d, 9, 5, 1), create_capture_task(d, 9, 5, base->type, 2)});
        else if (c.first == TASK_SENTRY)
            tasks(d, {create_sentry_task(d, 3)});
        else if (c.first == TASK_OCCUPY)
            tasks(d, {create_occupy_task(d, base)});
        if (c.setup == gone)
            kill_unit(base, 0);
        if (c.setup == captured)
            set_unit_side(base, twos);
        const std::string before = agenda(d);
        review_unit_after_decision(ones, d);
        EXPECT_EQ(plan(d), c.want_plan) << c.what;
        EXPECT_EQ(goal(d), c.keeps_goal ? "occupy " + id(base) + " 0 0 0" : "none") << c.what;
        std::string want = c.want_agenda == same ? before : c.want_agenda;
        for (size_t at; (at = want.find('$')) != std::string::npos;)
            want.replace(at, 1, cell);
        for (size_t at; (at = want.find('@')) != std::string::npos;)
            want.replace(at, 1, id(base));
        EXPECT_EQ(agenda(d), want) << c.what;
        for (a_unit *u : {d, other, base})
            if (u != nullptr && alive(u))
                kill_unit(u, 0);
    }
}

// The transport to defend: columns from the west, each from the south,
// each stack from the top; unseen cells only for a side that sees all;
// own, unfinished-defence bases within the tactical range only.
TEST_F(ReplanTest, TransportToDefendIsFoundInScanOrder)
{
    struct Spot {
        int x, y;
        bool enemy = false;
        bool defended = false;
    };
    struct Case {
        const char *what;
        std::vector<Spot> bases;
        std::vector<Cell> unseen;
        bool see_all;
        int want;  // index into bases, -1 none
        Cell guard{8, 5};
    };
    // The guard stands at (8,5), or where the case says, with a tactical
    // range of 3; units stand in rows 1 to 8 of the 20 x 10 area, east of
    // its cut western corner (x + y > 5).
    const Case cases[] = {
        {"western column first", {{8, 3}, {7, 7}}, {}, false, 1},
        {"southern cell first in a column", {{8, 7}, {8, 3}}, {}, false, 1},
        {"top of a stack first", {{9, 5}, {9, 5}}, {}, false, -2},
        {"unseen cell skipped", {{7, 7}, {8, 3}}, {{7, 7}}, false, 1},
        {"unseen cell counts when all is seen", {{7, 7}, {8, 3}}, {{7, 7}}, true, 0},
        {"enemy base skipped", {{7, 7, true}, {8, 3}}, {}, false, 1},
        {"defended base skipped", {{7, 7, false, true}, {8, 3}}, {}, false, 1},
        {"out of range", {{12, 5}, {4, 5}}, {}, false, -1},
        {"corner just within range", {{11, 2}, {5, 8}}, {}, false, 1},
        {"southern row", {{11, 1}, {12, 2}}, {}, false, 0, {10, 2}},
        {"southern row after a western column", {{11, 1}, {9, 1}}, {}, false, 1, {10, 2}},
        {"northern row", {{6, 8}, {7, 7}}, {}, false, 0, {5, 7}},
        {"northern row after the row below", {{6, 8}, {6, 7}}, {}, false, 1, {5, 7}},
        {"cut western corner", {{4, 2}, {3, 4}}, {}, false, 1, {5, 2}},
        {"beside the cut corner", {{4, 2}, {6, 1}}, {}, false, 0, {5, 2}},
    };
    for (const Case &c : cases) {
        ones->see_all = c.see_all ? 1 : 0;
        std::vector<a_unit *> made;
        for (const Spot &s : c.bases) {
            a_unit *b = put("base", s.enemy ? twos : ones, s.x, s.y);
            if (s.defended)
                assign_to_defend_unit(put_in("guard", b), b);
            made.push_back(b);
        }
        a_unit *g = put("guard", ones, c.guard.x, c.guard.y);
        g->plan->type = PLAN_OFFENSIVE;
        known_but(ones, c.unseen);
        review_unit_after_decision(ones, g);
        a_unit *want = c.want >= 0 ? made[c.want] : c.want == -2 ? unit_at(9, 5) : nullptr;
        EXPECT_EQ(goal(g), want != nullptr ? "occupy " + id(want) + " 0 0 0" : "none") << c.what;
        EXPECT_EQ(plan(g), want != nullptr ? "Defensive" : "Offensive") << c.what;
        kill_unit(g, 0);
        for (a_unit *b : made) {
            for (a_unit *o = b->occupant; o != nullptr; o = b->occupant)
                kill_unit(o, 0);
            kill_unit(b, 0);
        }
    }
}

// A neighbour transport counts the side's other defenders at least as
// close to it as this unit; enough of them leave the unit as it was.
TEST_F(ReplanTest, NeighbourTransportCountsCloserDefenders)
{
    struct Case {
        int other_x;  // the other guard, on the base's row
        bool assigned;
    };
    // The base stands at (9,5), this guard at (7,5), 2 cells off.
    for (const Case &c : {Case{8, false}, Case{11, false}, Case{12, true}}) {
        a_unit *base = put("base", ones, 9, 5);
        a_unit *other = put("guard", ones, c.other_x, 5);
        assign_to_defend_unit(other, base);
        a_unit *g = put("guard", ones, 7, 5);
        g->plan->type = PLAN_OFFENSIVE;
        review_unit_after_decision(ones, g);
        EXPECT_EQ(goal(g), c.assigned ? "occupy " + id(base) + " 0 0 0" : "none") << c.other_x;
        for (a_unit *u : {g, other, base})
            kill_unit(u, 0);
    }
}

// A unit looks for a neighbour base to defend only while some base makes
// units and its own type could defend one: the answer follows the tables as
// they stand at each review, in whatever order they change.
TEST_F(ReplanTest, NeighbourTransportIsSoughtOnlyByPossibleDefendersOfMakers)
{
    struct Case {
        const char *type;
        int makes;
        bool assigned;
    };
    const Case cases[] = {
        {"guard", 0, false}, {"guard", 1, true},   {"raider", 1, false},
        {"raider", 0, false}, {"guard", 0, false}, {"guard", 1, true},
    };
    for (const Case &c : cases) {
        utypes[utype("base")].zz_cm = static_cast<int16_t>(c.makes);
        a_unit *base = put("base", ones, 9, 5);
        a_unit *u = put(c.type, ones, 7, 5);
        u->plan->type = PLAN_OFFENSIVE;
        review_unit_after_decision(ones, u);
        EXPECT_EQ(goal(u), c.assigned ? "occupy " + id(base) + " 0 0 0" : "none")
            << c.type << " " << c.makes;
        kill_unit(u, 0);
        kill_unit(base, 0);
    }
    utypes[utype("base")].zz_cm = 1;
}

// A base that does not make units is not defended from inside.
TEST_F(ReplanTest, OwnTransportIsDefendedOnlyWhenItMakesUnits)
{
    for (int makes : {1, 0}) {
        utypes[utype("base")].zz_cm = static_cast<int16_t>(makes);
        a_unit *base = put("base", ones, 9, 5);
        a_unit *g = put_in("guard", base);
        g->plan->type = PLAN_OFFENSIVE;
        const std::string out = review_debug(g);
        EXPECT_EQ(goal(g), makes ? "occupy " + id(base) + " 0 0 0" : "none");
        EXPECT_EQ(out.find("assigned to defend own transport") != std::string::npos, makes == 1);
        kill_unit(g, 0);
        kill_unit(base, 0);
    }
}

// The victim search radius: 1 beside the defended transport or on the
// held cell, else the tactical range; no search while the unit already
// goes where its goal wants, or goes to fight or for care.
TEST_F(ReplanTest, VictimSearchRadiusAndSkips)
{
    enum Goal { none, occupy_transport, occupy_near, cell_here, cell_there, cell_outside };
    struct Case {
        const char *what;
        Goal goal;
        int first;   // first task, -1 none
        int second;  // task after a first move-to, -1 none
        int radius;  // -1: no search
    };
    const Case cases[] = {
        {"no goal", none, -1, -1, 3},
        {"inside the defended transport", occupy_transport, -1, -1, 1},
        {"near the defended unit", occupy_near, -1, -1, 3},
        {"already going to occupy it", occupy_near, TASK_OCCUPY, -1, -1},
        {"on the held cell", cell_here, -1, -1, 1},
        {"away from the held cell", cell_there, -1, -1, 3},
        {"moving to the held cell", cell_there, TASK_MOVE_TO, -1, -1},
        {"held cell outside the area", cell_outside, TASK_MOVE_TO, -1, 3},
        {"attacking", none, TASK_HIT_UNIT, -1, -1},
        {"hitting a position", none, TASK_HIT_POS, -1, -1},
        {"capturing", none, TASK_CAPTURE, -1, -1},
        {"moving to attack", none, TASK_MOVE_TO, TASK_HIT_UNIT, -1},
        {"moving to hit a position", none, TASK_MOVE_TO, TASK_HIT_POS, -1},
        {"moving to capture", none, TASK_MOVE_TO, TASK_CAPTURE, -1},
        {"moving, then sentry", none, TASK_MOVE_TO, TASK_SENTRY, 3},
        {"sentry", none, TASK_SENTRY, -1, 3},
    };
    ones->see_all = 1;
    utypes[utype("base")].zz_cm = 0;  // no base asks for defenders here
    a_unit *target = put("raider", twos, 16, 5);  // out of every search
    for (const Case &c : cases) {
        a_unit *base = put("base", ones, 9, 5);
        a_unit *g = c.goal == occupy_transport ? put_in("guard", base) : put("guard", ones, 7, 5);
        g->plan->type = PLAN_OFFENSIVE;
        a_goal *cell = create_goal(GOAL_CELL_IS_OCCUPIED, ones, 1);
        cell->args[0] = c.goal == cell_here ? g->x : c.goal == cell_outside ? 40 : 5;
        cell->args[1] = 5;
        if (c.goal == occupy_transport || c.goal == occupy_near)
            assign_to_defend_unit(g, base);
        if (c.goal == cell_here || c.goal == cell_there || c.goal == cell_outside)
            set_unit_main_goal(ones, g, cell);
        else
            release_goal(cell);
        const int gx = c.goal == cell_outside ? 40 : 5;
        auto make = [&](int type) -> a_task * {
            switch (type) {
            case TASK_OCCUPY: return create_occupy_task(g, base);
            case TASK_MOVE_TO: return create_move_to_task(g, gx, 5, 0);
            case TASK_HIT_UNIT: return create_hit_unit_task(g, 16, 5, target->type, 2);
            case TASK_HIT_POS: return create_move_to_task(g, 16, 5, 0);
            case TASK_CAPTURE: return create_capture_task(g, 16, 5, target->type, 2);
            default: return create_sentry_task(g, 3);
            }
        };
        std::vector<a_task *> list;
        if (c.first >= 0) {
            a_task *first = make(c.first);
            if (c.first == TASK_HIT_POS)
                first->type = TASK_HIT_POS;
            list.push_back(first);
        }
        if (c.second >= 0) {
            a_task *second = make(c.second);
            if (c.second == TASK_HIT_POS)
                second->type = TASK_HIT_POS;
            list.push_back(second);
        }
        tasks(g, list);
        const std::string out = review_debug(g);
        const std::string line = "seeking victim within radius ";
        const size_t at = out.find(line);
        if (c.radius < 0)
            EXPECT_EQ(at, std::string::npos) << c.what << ": " << out;
        else
            EXPECT_NE(out.find(line + std::to_string(c.radius) + "..."), std::string::npos)
                << c.what << ": " << out;
        for (a_unit *u : {g, base})
            kill_unit(u, 0);
    }
}

TEST_F(ReplanTest, PursuitWithoutVictimGivesNoTask)
{
    for (int through_network : {1, 0}) {
        a_unit *g = put("guard", ones, 7, 5);
        tasks(g, {create_sentry_task(g, 2)});
        int found = -1;
        const std::string out = pelko_test::debug_output(
            dmfp, DebugM, [&] { found = ai_go_after_victim(g, 3, through_network); });
        EXPECT_EQ(found, 0);
        EXPECT_EQ(agenda(g), "sentry 2;");
        EXPECT_EQ(victim_rating, 0);
        EXPECT_NE(out.find("seeking victim within radius 3... \n...and could not find one.\n"),
                  std::string::npos)
            << out;
        kill_unit(g, 0);
    }
}

// ---- Victim pursuit on the real victim search ----

// One cell of a unit-type table, set before the units are placed.
struct TableCell {
    const char *table, *row, *column;
    int value;
};

// One victim for a searcher at (5,5), in a fresh field for each row.
struct Pursuit {
    const char *what;
    int model;             // combat model
    const char *searcher;  // of the Ones, at (5,5)
    const char *victim;    // of the Twos
    int vx;                // the victim's column, on row 5
    bool encounter;        // the victim's type has an encounter result
    std::vector<TableCell> tables;
    int found;             // the answer
    int flags;             // the victim globals left by the search
    int dmgtypes;
    const char *agenda;    // "V" the victim's cell, "T" its type and side
    bool chancy = false;   // the search draws a coin that may reject it
};

std::ostream &operator<<(std::ostream &os, const Pursuit &p) { return os << p.what; }

class PursuitTest : public ReplanTest, public ::testing::WithParamInterface<Pursuit> {};

// What the search found and the tasks it led to: an encounter target is
// hit after a move beside it; a capturable one is hit, captured or
// approached as the combat model and the searcher's means allow; one that
// can be damaged or shaken is hit, from its reach; any other is walked to,
// and an immobile searcher gives up.  Over the network commands and
// straight to the agenda, the agenda ends the same.
TEST_P(PursuitTest, FoundVictimBecomesTheTasksOfItsCase)
{
    const Pursuit &c = GetParam();
    set_g_combat_model(c.model);
    ones->see_all = 1;
    if (c.encounter)
        utypes[utype(c.victim)].encounter_result = modtest::parse("(win)");
    for (const TableCell &t : c.tables)
        set_table(t.table, utype(t.row), utype(t.column), t.value);
    a_unit *victim = put(c.victim, twos, c.vx, 5);
    std::string want = c.agenda;
    const std::string cell = std::to_string(c.vx) + " 5";
    const std::string target = cell + " " + std::to_string(victim->type) + " 2";
    for (size_t at; (at = want.find('T')) != std::string::npos;)
        want.replace(at, 1, target);
    for (size_t at; (at = want.find('V')) != std::string::npos;)
        want.replace(at, 1, cell);
    int seen = 0, rejected = 0;
    for (int seed = 1; seed <= (c.chancy ? 12 : 1); ++seed) {
        for (int through_network : {1, 0}) {
            init_xrandom(seed);
            a_unit *u = put(c.searcher, ones, 5, 5);
            tasks(u, {create_sentry_task(u, 2)});
            int found = -1;
            const std::string out = pelko_test::debug_output(
                dmfp, DebugM, [&] { found = ai_go_after_victim(u, 3, through_network); });
            if (c.chancy && victim_rating <= 0) {
                // The coin rejected it: nothing found, nothing given.
                EXPECT_EQ(found, 0) << seed;
                EXPECT_EQ(agenda(u), "sentry 2;") << seed;
                kill_unit(u, 0);
                ++rejected;
                continue;
            }
            ++seen;
            const std::string how = " through network " + std::to_string(through_network);
            ASSERT_GT(victim_rating, 0) << how;
            EXPECT_EQ(victim_x, c.vx) << how;
            EXPECT_EQ(victim_y, 5) << how;
            EXPECT_EQ(victim_utype, victim->type) << how;
            EXPECT_EQ(victim_sidenum, 2) << how;
            EXPECT_EQ(victim_flags, c.flags) << how;
            EXPECT_EQ(victim_dmgtypes, c.dmgtypes) << how;
            EXPECT_EQ(found, c.found) << how;
            EXPECT_EQ(agenda(u), want) << how;
            EXPECT_NE(out.find("\n...and a victim is found!\n"), std::string::npos) << out;
            kill_unit(u, 0);
        }
    }
    EXPECT_GT(seen, 0);
    if (c.chancy) {
        EXPECT_GT(rejected, 0);
    }
}

const Pursuit pursuits[] = {
    {"damageable beside: hit, no move", 0, "guard", "raider", 6, false, {}, 1, 0, 1,
     "hit-unit T;"},
    {"damageable out of reach: move to the reach, then hit", 0, "guard", "raider", 8, false,
     {{"attack-range", "guard", "raider", 2}}, 1, 0, 1,
     "move-to V 0 2 0;hit-unit T;"},
    {"damageable within a longer reach: hit from here", 0, "guard", "raider", 7, false,
     {{"attack-range", "guard", "raider", 2}}, 1, 0, 1,
     "hit-unit T;"},
    {"encounter under model 1, beside: still moves first", 1, "guard", "raider", 6, true, {},
     1, 4, 0, "move-to V 0 1 0;hit-unit T;"},
    {"encounter under model 1, away", 1, "guard", "raider", 8, true, {}, 1, 4, 0,
     "move-to V 0 1 0;hit-unit T;"},
    {"capturable by attack, away", 0, "guard", "base", 8, false, {}, 1, 1, 1,
     "move-to V 0 1 0;hit-unit T;"},
    {"capturable by attack, beside", 0, "guard", "base", 6, false, {}, 1, 1, 1,
     "hit-unit T;"},
    {"capturable only by capture, away", 0, "guard", "base", 8, true,
     {{"acp-to-attack", "guard", "base", 0}}, 1, 5, 0,
     "move-to V 0 1 0;capture T;"},
    {"capturable only by capture, beside", 0, "guard", "base", 6, true,
     {{"acp-to-attack", "guard", "base", 0}}, 1, 5, 0,
     "capture T;"},
    {"capturable, but neither hit nor capture applies: approach", 2, "guard", "base", 8, true,
     {{"acp-to-attack", "guard", "base", 0}}, 1, 5, 0,
     "move-to V 0 1 0;"},
    {"occupants to shake out, away", 0, "guard", "base", 8, false,
     {{"damage", "guard", "base", 0},
      {"capture-chance", "guard", "base", 0},
      {"acp-to-capture", "settler", "base", 1},
      {"capture-chance", "settler", "base", 30},
      {"acp-to-build", "base", "guard", 1}},
     1, 2, 0, "move-to V 0 1 0;hit-unit T;", true},
    {"encounter it cannot hurt: walk onto it", 0, "guard", "raider", 8, true,
     {{"acp-to-attack", "guard", "raider", 0}}, 1, 4, 0,
     "move-to V 0 0 0;"},
    {"encounter, searcher cannot move: nothing", 0, "base", "raider", 6, true, {}, 0, 4, 0,
     "sentry 2;"},
};

INSTANTIATE_TEST_SUITE_P(Cases, PursuitTest, ::testing::ValuesIn(pursuits),
                         [](const ::testing::TestParamInfo<Pursuit> &info) {
                             return "row" + std::to_string(info.index);
                         });

// ---- The planning pass ----

// A machine-player type in a spare slot of the table that notes, at each
// decision, the unit and how many units of its side have been given
// tasks by then.
std::vector<std::pair<int, int>> decisions;
constexpr int PLANNER = 3;

int units_with_tasks(a_side *side)
{
    int n = 0;
    for (a_unit *u = side->unithead->next; u != side->unithead; u = u->next)
        if (u->plan != nullptr && u->plan->tasks != nullptr)
            ++n;
    return n;
}

void register_planner()
{
    ASSERT_NE(aitypes, nullptr);
    ASSERT_EQ(numaitypes, 2);
    aitypes[PLANNER] = a_ai_op{};
    aitypes[PLANNER].name = "planner";
    aitypes[PLANNER].decide_plan = [](a_side *side, a_unit *unit) {
        decisions.emplace_back(unit->id, units_with_tasks(side));
    };
    numaitypes = PLANNER;
}

// The pass decides for the side's units in play, complete and under the
// machine's control, in the side's list order, whether its machine player
// runs here or on another copy, and reviews each unit before the next
// decision: the review sends it after the raider in reach.
TEST_F(ReplanTest, PlanningPassDecidesForEligibleUnitsInListOrder)
{
    enum Ai { local, remote, none };
    a_remote_ai elsewhere{};
    register_planner();
    for (Ai ai : {local, remote, none}) {
        decisions.clear();
        ones->see_all = 1;
        ones->aitype = PLANNER;
        if (ai == local)
            strategy(ones);
        else
            free_strategy(ones);
        ones->remote_ai = ai == remote ? &elsewhere : nullptr;
        a_unit *raider = put("raider", twos, 6, 6);
        std::vector<a_unit *> eligible;
        for (int x : {4, 6, 5})
            eligible.push_back(put("guard", ones, x, 5));
        a_unit *manual = put("guard", ones, 8, 5);
        manual->plan->aicontrol = 0;
        a_unit *unfinished = put("guard", ones, 9, 5);
        unfinished->cp = 0;
        a_unit *off = put("guard", ones, 3, 5);
        leave_cell(off);  // alive and complete, but nowhere
        std::vector<std::pair<int, int>> want;
        for (a_unit *u = ones->unithead->next; u != ones->unithead; u = u->next)
            if (std::find(eligible.begin(), eligible.end(), u) != eligible.end())
                want.emplace_back(u->id, static_cast<int>(want.size()));
        ASSERT_EQ(want.size(), eligible.size());
        update_unit_plans(ones);
        if (ai == none) {
            EXPECT_TRUE(decisions.empty());
        } else {
            EXPECT_EQ(decisions, want) << ai;
        }
        const std::string strike = "hit-unit " + std::to_string(raider->x) + " 6 ";
        for (a_unit *u : eligible)
            EXPECT_EQ(agenda(u).find(strike) != std::string::npos, ai != none)
                << ai << ": " << agenda(u);
        EXPECT_EQ(agenda(manual), "") << ai;
        EXPECT_EQ(agenda(unfinished), "") << ai;
        for (a_unit *u : eligible)
            kill_unit(u, 0);
        kill_unit(manual, 0);
        kill_unit(unfinished, 0);
        kill_unit(off, 0);
        kill_unit(raider, 0);
        ones->remote_ai = nullptr;
    }
}

// Each unit a machine player plans for draws probability(10), xrandom(8)
// only when that succeeded, then probability(10) for the reserve; plan
// type 0 ends as a Passive plan.
TEST_F(ReplanTest, RandomPlanChangesDrawInOrder)
{
    strategy(ones);  // the side has a machine player
    bool saw[NUMPLANTYPES] = {};
    int reserved = 0;
    for (int seed = 1; seed <= 60; ++seed) {
        std::vector<a_unit *> units;
        for (int i = 0; i < 4; ++i)
            units.push_back(put("guard", ones, 3 + i, 5));
        a_unit *manual = put("guard", ones, 8, 5);
        manual->plan->aicontrol = 0;
        a_unit *unfinished = put("guard", ones, 9, 5);
        unfinished->cp = 0;
        // The side's list order, as the pass walks it.
        std::vector<a_unit *> order;
        for (a_unit *u = ones->unithead->next; u != ones->unithead; u = u->next)
            if (std::find(units.begin(), units.end(), u) != units.end())
                order.push_back(u);
        ASSERT_EQ(order.size(), units.size());
        init_xrandom(seed);
        const int32_t state = randstate;
        std::vector<int> want_type;
        std::vector<bool> want_reserve;
        uint64_t draws = 0;
        for (a_unit *u : order) {
            int type = u->plan->type;
            ++draws;
            if (probability(10)) {
                ++draws;
                type = xrandom(8);
                if (type == PLAN_NONE)
                    type = PLAN_PASSIVE;
            }
            want_type.push_back(type);
            ++draws;
            want_reserve.push_back(probability(10) != 0);
        }
        randstate = state;
        const uint64_t before = random_draws;
        update_unit_plans_randomly(ones);
        EXPECT_EQ(random_draws - before, draws);
        for (size_t i = 0; i < order.size(); ++i) {
            EXPECT_EQ(order[i]->plan->type, want_type[i]) << seed;
            EXPECT_EQ(order[i]->plan->reserve != 0, want_reserve[i]) << seed;
            saw[order[i]->plan->type] = true;
            reserved += want_reserve[i];
        }
        EXPECT_EQ(manual->plan->reserve, 0);
        for (a_unit *u : units)
            kill_unit(u, 0);
        kill_unit(manual, 0);
        kill_unit(unfinished, 0);
    }
    EXPECT_TRUE(saw[PLAN_PASSIVE]);
    EXPECT_TRUE(saw[PLAN_RANDOM]);
    EXPECT_GT(reserved, 0);
}

// A side without a machine player is left alone.
TEST_F(ReplanTest, RandomPlanChangesNeedAMachinePlayer)
{
    a_unit *g = put("guard", ones, 3, 5);
    const uint64_t before = random_draws;
    update_unit_plans_randomly(ones);
    update_unit_plans_randomly(nullptr);
    EXPECT_EQ(random_draws, before);
    EXPECT_EQ(g->plan->reserve, 0);
}

// The k-th advance the side may research, k drawn over their count; the
// draw is made even when there is none, and the research becomes -1.
TEST_F(ReplanTest, RandomResearchAmongAllowedAdvances)
{
    struct Case {
        std::vector<int> allowed;  // empty vector with null: every advance
        bool vector;
    };
    ASSERT_EQ(numatypes, 3);
    for (const Case &c : {Case{{}, false}, Case{{0, 2}, true}, Case{{1}, true}, Case{{}, true}}) {
        free(ones->canresearch);
        ones->canresearch = nullptr;
        std::vector<int> may = c.vector ? c.allowed : std::vector<int>{0, 1, 2};
        if (c.vector) {
            ones->canresearch = static_cast<int16_t *>(calloc(numatypes, sizeof(int16_t)));
            for (int a : c.allowed)
                ones->canresearch[a] = 1;
        }
        std::set<int> chosen;
        for (int seed = 1; seed <= 12; ++seed) {
            init_xrandom(seed);
            const int32_t state = randstate;
            const int k = xrandom(static_cast<int>(may.size()));
            randstate = state;
            const uint64_t before = random_draws;
            choose_random_research(ones);
            EXPECT_EQ(random_draws - before, 1u);
            EXPECT_EQ(ones->current_advance, may.empty() ? -1 : may[k]);
            chosen.insert(ones->current_advance);
        }
        EXPECT_EQ(chosen.size(), std::max<size_t>(may.size(), 1));
    }
}

}  // namespace
}  // namespace rolestest
