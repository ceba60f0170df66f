// Decisions on single units by both machine players: the role a unit
// without one takes (and the draws each row makes), the general player's
// checks before deciding, and the adjustment that keeps builders busy and
// stops units that loop.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ai/iplayer.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/util.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "tests/ai/mplayer_support.h"
#include "tests/support/world_build.h"

namespace movetest {
namespace {

// Draws a row may make, with the result it should give; ANY is a draw of
// another search on the way whose result does not matter.  P60_EDGE is the
// 60 percent draw at its edge: holding at 60 but not at 59, or failing at
// 60 but not at 61.
enum Draw { P60, P50, ODD, ANY, P60_EDGE };

// How exploring_needed answers: no contact (1 without a draw), contact but
// no home found (a 50 percent draw) or every home found (0).
enum Explore { no_contact, contact_only, homes_found };

class DecideTest : public MplayerTest {
  protected:
    void SetUp() override
    {
        MplayerTest::SetUp();
        start("decide-field");
        clear_goals();
        strategy->trytowin = 1;
        game_class = gc_standard;
        for (int u = 0; u < numutypes; ++u) {
            utypes[u].zz_cw = utypes[u].zz_ow = utypes[u].zz_ew = 0;
            utypes[u].zz_dw = utypes[u].zz_sw = 0;
        }
    }

    void clear_goals()
    {
        for (int i = 0; i < strategy->numgoals; ++i)
            release_goal(strategy->goals[i]);
        strategy->numgoals = 0;
    }
    void add(int type, std::vector<int32_t> args = {})
    {
        a_goal *g = create_goal(type, reds, 1);
        for (size_t i = 0; i < args.size(); ++i)
            g->args[i] = args[i];
        add_goal(reds, g);
    }
    // The side's goals as "type args" texts.
    std::vector<std::string> goal_texts()
    {
        std::vector<std::string> out;
        for (int i = 0; i < strategy->numgoals; ++i) {
            const a_goal *g = strategy->goals[i];
            std::string text = goaldefns[g->type].name;
            for (size_t a = 0; a < strlen(goaldefns[g->type].argtypes); ++a)
                text += " " + std::to_string(g->args[a]);
            out.push_back(text);
        }
        return out;
    }

    // A complete unit with a plan of the given type under machine control.
    a_unit *put(const char *type, a_side *side, int x, int y, int plantype = PLAN_PASSIVE)
    {
        a_unit *u = place(utype(type), side, x, y);
        if (u->plan == nullptr)
            init_unit_plan(u);
        EXPECT_NE(u->plan, nullptr) << type;
        u->plan->aicontrol = 1;
        u->plan->type = plantype;
        return u;
    }

    // The worths that make the products count: which of colonizers ('c'),
    // attackers ('o'), explorers ('e') and defenders ('d') can be built.
    void products(const std::string &kinds)
    {
        utypes[utype("colonist")].zz_cw = kinds.find('c') != std::string::npos;
        utypes[utype("soldier")].zz_ow = kinds.find('o') != std::string::npos;
        utypes[utype("explorer")].zz_ew = kinds.find('e') != std::string::npos;
        utypes[utype("guard")].zz_dw = kinds.find('d') != std::string::npos;
    }

    void exploring(Explore e)
    {
        strategy->contacted[2] = e != no_contact;
        strategy->homefound[2] = e == homes_found;
    }

    // A vicinity-is-held goal of radius 2: around (16, 9), held, or around
    // (10, 4), with an enemy seen next to its centre.
    void vicinity_goal(bool held)
    {
        if (held) {
            add(GOAL_VICINITY_IS_HELD, {16, 9, 2, 2});
            return;
        }
        add(GOAL_VICINITY_IS_HELD, {10, 4, 2, 2});
        if (enemy == nullptr) {
            enemy = place(utype("soldier"), blues, 11, 4);
            add_unit_view(reds, enemy);
        }
    }
    a_unit *enemy = nullptr;

    // Seeds the generator so that the draws give the results wanted, in
    // this order.
    static void seed_for(const std::vector<std::pair<Draw, bool>> &wanted)
    {
        for (int seed = 1; seed < 100000; ++seed) {
            init_xrandom(seed);
            bool ok = true;
            for (const auto &[draw, result] : wanted) {
                bool got = false;
                if (draw == P60)
                    got = probability(60) != 0;
                else if (draw == P50)
                    got = probability(50) != 0;
                else if (draw == ODD)
                    got = xrandom(257) % 2 == 1;
                else if (draw == P60_EDGE) {
                    const int32_t state = randstate;
                    const bool at = probability(60) != 0;
                    const int32_t after = randstate;
                    randstate = state;
                    const bool beside = probability(result ? 59 : 61) != 0;
                    randstate = after;
                    got = at == result && beside != result ? result : !result;
                }
                else {
                    xrandom(2);
                    got = result;
                }
                ok = ok && got == result;
            }
            if (ok) {
                init_xrandom(seed);
                return;
            }
        }
        ADD_FAILURE() << "no seed gives the draws";
    }

    // Runs fn with the debug output on; the text it wrote and its draws.
    template <typename Fn> std::pair<std::string, uint64_t> run(Fn fn)
    {
        const uint64_t before = random_draws;
        std::string text = pelko_test::debug_output(dmfp, DebugM, fn);
        return {text, random_draws - before};
    }

    static std::string plan(const a_unit *u) { return plantypenames[u->plan->type]; }
    static std::string agenda(const a_unit *u)
    {
        std::string out;
        for (a_task *t = u->plan->tasks; t != nullptr; t = t->next) {
            out += taskdefns[t->type].name;
            for (size_t i = 0; i < strlen(taskdefns[t->type].argtypes); ++i)
                out += " " + std::to_string(t->args[i]);
            out += ";";
        }
        return out;
    }
};

// One row of a decide table: the situation, the draws to force, and the
// role that should come out with the draws made and a debug line.
struct RoleCase {
    const char *name;
    std::string kinds;      // products that count (see products())
    int own[5];             // the unit's own worths: cw, ow, ew, dw, sw
    bool world_goal;
    int vicinity;           // 0 no goal, 1 held, 2 an enemy in it
    Explore explore;
    std::vector<std::pair<Draw, bool>> draws;
    const char *plan;
    uint64_t ndraws;
    const char *debug;      // a line the decision writes, "" for none looked at
    const char *no_debug;   // a line it must not write, "" for none
    int material_goal = 0;  // 1 ore short, 2 ore in store, 3 no such material
};

class DecideTableTest : public DecideTest {
  protected:
    // Each case's unit stands on a cell of its own in row 6.
    void check(const RoleCase &c, const char *type, bool general)
    {
        const int x = 2 + cases_run++;
        ASSERT_LT(x, 18);
        SCOPED_TRACE(c.name);
        clear_goals();
        products(c.kinds);
        const int u = utype(type);
        utypes[u].zz_cw = static_cast<int16_t>(c.own[0]);
        utypes[u].zz_ow = static_cast<int16_t>(c.own[1]);
        utypes[u].zz_ew = static_cast<int16_t>(c.own[2]);
        utypes[u].zz_dw = static_cast<int16_t>(c.own[3]);
        utypes[u].zz_sw = static_cast<int16_t>(c.own[4]);
        if (c.world_goal)
            add(GOAL_WORLD_IS_KNOWN);
        if (c.vicinity > 0)
            vicinity_goal(c.vicinity == 1);
        if (c.material_goal > 0) {
            add(GOAL_HAS_MATERIAL_TYPE, {c.material_goal == 3 ? nummtypes : mtype("ore"), 5});
            reds->treasury[mtype("ore")] = c.material_goal == 2 ? 5 : 4;
            // A store of ore next to the unit.
            place(utype("totem"), reds, x + 1, 6);
        }
        exploring(c.explore);
        a_unit *unit = put(type, reds, x, 6);
        seed_for(c.draws);
        auto [text, draws] = run([&] {
            if (general)
                mplayer_decide_plan(reds, unit);
            else
                iplayer_decide_plan(reds, unit);
        });
        EXPECT_EQ(plan(unit), c.plan);
        EXPECT_EQ(draws, c.ndraws);
        if (c.debug[0] != '\0') {
            EXPECT_NE(text.find(c.debug), std::string::npos) << text;
        }
        if (c.no_debug[0] != '\0') {
            EXPECT_EQ(text.find(c.no_debug), std::string::npos) << text;
        }
        if (strcmp(c.plan, "Improving") == 0) {
            EXPECT_EQ(agenda(unit), "collect " + std::to_string(mtype("ore")) + " "
                                     + std::to_string(x + 1) + " 6;");
        }
    }
    int cases_run = 0;
};

// Every row of the general player's table for units that cannot move, and
// the draws each makes: the 60 percent draw only for a builder of
// colonizers, exploring_needed's draw only under a world-is-known goal and
// before the test for explorers.
TEST_F(DecideTableTest, GeneralPlayerImmobileTable)
{
    // Whether a vicinity is held is a search around its centre: a draw of
    // the turn, then one per ring walked (one to the enemy next to the
    // centre, two for the whole held vicinity).
    const std::pair<Draw, bool> any{ANY, true};
    const RoleCase cases[] = {
        {"colonizers on the 60 percent draw", "co", {0}, false, 0, no_contact, {{P60, true}},
         "Colonizing", 1, "", ""},
        {"colonizers missed go on to attackers", "co", {0}, false, 0, no_contact, {{P60, false}},
         "Offensive", 1, "", ""},
        {"no colonizers, no draw", "o", {0}, false, 0, contact_only, {}, "Offensive", 0, "", ""},
        {"colonizers on a draw that holds at 60 only", "co", {0}, false, 0, no_contact,
         {{P60_EDGE, true}}, "Colonizing", 1, "", ""},
        {"colonizers missed on a draw that fails at 60 only", "co", {0}, false, 0, no_contact,
         {{P60_EDGE, false}}, "Offensive", 1, "", ""},
        {"enemy in a held vicinity before explorers", "oe", {0}, true, 2, contact_only, {any, any},
         "Offensive", 2, "", "explorer construction"},
        {"vicinity held: explorers when exploring is needed", "oe", {0}, true, 1, contact_only,
         {any, any, any, {P50, true}}, "Exploratory", 4, "assigned to explorer construction", ""},
        {"exploring not needed", "oe", {0}, true, 1, contact_only, {any, any, any, {P50, false}},
         "Offensive", 4, "", "explorer construction"},
        {"exploring needed without a draw", "e", {0}, true, 0, no_contact, {}, "Exploratory", 0,
         "assigned to explorer construction", ""},
        {"no world-is-known goal: no exploring draw", "oe", {0}, false, 0, contact_only, {},
         "Offensive", 0, "", ""},
        {"exploring draws before the test for explorers", "d", {0}, true, 0, contact_only,
         {{P50, true}}, "Defensive", 1, "", "now assigned to defense"},
        {"enemy in the vicinity, but no attackers", "d", {0}, false, 2, no_contact, {any, any},
         "Defensive", 2, "", "now assigned to defense"},
        {"defends itself", "", {0, 0, 0, 1, 0}, false, 0, no_contact, {}, "Defensive", 0,
         "now assigned to defense in no theater", ""},
        {"nothing to do", "", {0}, true, 1, homes_found, {any, any, any}, "Passive", 3,
         "mplayer_decide_plan failed for", ""},
    };
    for (const RoleCase &c : cases)
        check(c, "works", true);
}

// The independents' table lacks the goal rows: no vicinity or exploration
// row, and so no exploring draw.
TEST_F(DecideTableTest, IndependentsImmobileTable)
{
    const RoleCase cases[] = {
        {"colonizers on the 60 percent draw", "co", {0}, false, 0, no_contact, {{P60, true}},
         "Colonizing", 1, "", ""},
        {"colonizers missed go on to attackers", "co", {0}, true, 2, contact_only, {{P60, false}},
         "Offensive", 1, "", ""},
        {"no colonizers, no draw", "od", {0}, false, 0, no_contact, {}, "Offensive", 0, "", ""},
        {"colonizers on a draw that holds at 60 only", "co", {0}, false, 0, no_contact,
         {{P60_EDGE, true}}, "Colonizing", 1, "", ""},
        {"colonizers missed on a draw that fails at 60 only", "co", {0}, true, 2, contact_only,
         {{P60_EDGE, false}}, "Offensive", 1, "", ""},
        {"explorers alone are no role", "e", {0}, true, 1, contact_only, {}, "Passive", 0,
         "iplayer_decide_plan failed for", "mplayer"},
        {"defenders", "d", {0}, true, 2, contact_only, {}, "Defensive", 0, "",
         "now assigned to defense"},
        {"defends itself", "", {0, 0, 0, 1, 0}, false, 0, no_contact, {}, "Defensive", 0,
         "now assigned to defense in no theater", ""},
        {"nothing to do", "", {0}, false, 0, no_contact, {}, "Passive", 0,
         "iplayer_decide_plan failed for", ""},
    };
    for (const RoleCase &c : cases)
        check(c, "works", false);
}

// Every row of the general player's table for mobile units: the odd draw
// only after the world-is-known goal, exploring_needed and a positive
// exploring worth; collection only for an unsatisfied material goal.
TEST_F(DecideTableTest, GeneralPlayerMobileTable)
{
    std::vector<RoleCase> cases = {
        {"colonizer", "", {1, 1, 1, 1, 0}, true, 0, no_contact, {}, "Colonizing", 1,
         "will colonize by building works", ""},
        {"explores on the odd draw", "", {0, 1, 1, 0, 0}, true, 0, no_contact, {{ODD, true}},
         "Exploratory", 1, "", ""},
        {"even draw goes on to attack", "", {0, 1, 1, 0, 0}, true, 0, no_contact, {{ODD, false}},
         "Offensive", 1, "", ""},
        {"exploring draw, then the odd draw", "", {0, 1, 1, 0, 0}, true, 0, contact_only,
         {{P50, true}, {ODD, true}}, "Exploratory", 2, "", ""},
        {"exploring not needed: no odd draw", "", {0, 1, 1, 0, 0}, true, 0, contact_only,
         {{P50, false}}, "Offensive", 1, "", ""},
        {"no exploring worth: no odd draw", "", {0, 1, 0, 0, 0}, true, 0, contact_only,
         {{P50, true}}, "Offensive", 1, "", ""},
        {"no world-is-known goal: no draw", "", {0, 1, 1, 0, 0}, false, 0, contact_only, {},
         "Offensive", 0, "", ""},
        // The search for the store draws its turn and the first ring.
        {"collects ore the side lacks", "", {0, 1, 0, 1, 0}, false, 0, no_contact, {},
         "Improving", 2, "assigned to collecting ore at", "", 1},
        {"ore in store: no collecting", "", {0, 1, 0, 0, 0}, false, 0, no_contact, {},
         "Offensive", 0, "now assigned to offensive", "collecting", 2},
        {"a saved goal's unknown material: no collecting", "", {0, 1, 0, 0, 0}, false, 0,
         no_contact, {}, "Offensive", 0, "now assigned to offensive", "collecting", 3},
        {"siege worth alone attacks", "", {0, 0, 0, 0, 1}, false, 0, no_contact, {}, "Offensive",
         0, "now assigned to offensive", ""},
        {"explores without the goal", "", {0, 0, 1, 1, 0}, false, 0, contact_only, {},
         "Exploratory", 0, "", ""},
        {"defends", "", {0, 0, 0, 1, 0}, false, 0, no_contact, {}, "Defensive", 0,
         "now assigned to defense", ""},
        {"builds attackers", "od", {0}, false, 0, no_contact, {}, "Offensive", 0, "", "now assigned to offensive"},
        {"builds defenders", "d", {0}, false, 0, no_contact, {}, "Defensive", 0, "",
         "now assigned to defense"},
        {"nothing to do", "", {0}, false, 0, no_contact, {}, "Passive", 0,
         "mplayer_decide_plan failed for", ""},
    };
    for (const RoleCase &c : cases)
        check(c, "villager", true);
}

// The independents' table for mobile units: no exploration draw and no
// collection, whatever the side's goals.
TEST_F(DecideTableTest, IndependentsMobileTable)
{
    const RoleCase cases[] = {
        {"colonizer", "", {1, 1, 1, 1, 0}, true, 0, no_contact, {}, "Colonizing", 1,
         "will colonize by building works", ""},
        {"attacks before exploring, without a draw", "", {0, 1, 1, 0, 0}, true, 0, contact_only,
         {}, "Offensive", 0, "now assigned to offensive", ""},
        {"explores", "", {0, 0, 1, 1, 0}, true, 0, contact_only, {}, "Exploratory", 0, "", ""},
        {"no collecting for the independents", "", {0, 0, 0, 1, 0}, false, 0, no_contact, {},
         "Defensive", 0, "now assigned to defense", "collecting", 1},
        {"siege worth alone attacks", "", {0, 0, 0, 0, 1}, false, 0, no_contact, {}, "Offensive",
         0, "now assigned to offensive", ""},
        {"builds attackers", "od", {0}, false, 0, no_contact, {}, "Offensive", 0, "",
         "now assigned to offensive"},
        {"builds defenders", "d", {0}, false, 0, no_contact, {}, "Defensive", 0, "",
         "now assigned to defense"},
        {"nothing to do", "", {0}, false, 0, no_contact, {}, "Passive", 0,
         "iplayer_decide_plan failed for", ""},
    };
    for (const RoleCase &c : cases)
        check(c, "villager", false);
}

// A world where everything is seen sends no explorer out by its worth
// alone; the goal row still may.
TEST_F(DecideTableTest, SeeAllSkipsTheExploringWorthRow)
{
    set_g_see_all(1);
    const RoleCase general[] = {
        {"seen all: defends", "", {0, 0, 1, 1, 0}, false, 0, no_contact, {}, "Defensive", 0,
         "now assigned to defense", ""},
        {"seen all, goal and odd draw: explores", "", {0, 0, 1, 1, 0}, true, 0, no_contact,
         {{ODD, true}}, "Exploratory", 1, "", ""},
    };
    for (const RoleCase &c : general)
        check(c, "villager", true);
    check({"independents, seen all: defend", "", {0, 0, 1, 1, 0}, true, 0, no_contact, {},
           "Defensive", 0, "now assigned to defense", ""},
          "villager", false);
}

// Before deciding, the general player leaves alone a type busy with its
// development in a "time" game, gives every unit the Random plan while it
// does not try to win, and decides only for None and Passive plans.  The
// independents' player never gives the Random plan.
TEST_F(DecideTest, GeneralPlayerChecksBeforeDeciding)
{
    utypes[utype("works")].zz_dw = 1;  // decided, it defends
    const int works = utype("works"), soldier = utype("soldier");
    enum Agenda { empty, build, develop };
    struct Case {
        const char *name;
        int game_class;
        int status;
        Agenda agenda;
        int trytowin;
        int plantype;
        bool independents;
        const char *want;
    };
    const Case cases[] = {
        {"time, developed, building", gc_time, develop_done, build, 1, PLAN_PASSIVE, false,
         "Passive"},
        {"time, developing, developing", gc_time, develop_running, develop, 1, PLAN_NONE, false,
         "None"},
        {"time, developed, developing", gc_time, develop_done, develop, 1, PLAN_PASSIVE, false,
         "Defensive"},
        {"time, developing, building", gc_time, develop_running, build, 1, PLAN_PASSIVE, false,
         "Defensive"},
        {"time, developing, no task", gc_time, develop_running, empty, 1, PLAN_PASSIVE, false,
         "Defensive"},
        {"standard game, developed, building", gc_standard, develop_done, build, 1, PLAN_PASSIVE,
         false, "Defensive"},
        {"not trying to win", gc_standard, develop_none, empty, 0, PLAN_PASSIVE, false, "Random"},
        {"not trying to win, offensive", gc_standard, develop_none, empty, 0, PLAN_OFFENSIVE,
         false, "Random"},
        {"offensive plan kept", gc_standard, develop_none, empty, 1, PLAN_OFFENSIVE, false,
         "Offensive"},
        {"none decided", gc_standard, develop_none, empty, 1, PLAN_NONE, false, "Defensive"},
        {"independents, not trying to win", gc_standard, develop_none, empty, 0, PLAN_PASSIVE,
         true, "Defensive"},
        {"independents, offensive plan kept", gc_standard, develop_none, empty, 0,
         PLAN_OFFENSIVE, true, "Offensive"},
    };
    int x = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        game_class = c.game_class;
        strategy->develop_status[works] = static_cast<int16_t>(c.status);
        strategy->trytowin = c.trytowin;
        a_unit *unit = put("works", reds, x++, 6, c.plantype);
        if (c.agenda == build)
            set_build_task(unit, soldier, 1, 0, 0);
        else if (c.agenda == develop)
            push_develop_task(unit, soldier, 1);
        ASSERT_EQ(unit->plan->tasks != nullptr, c.agenda != empty);
        if (c.independents)
            iplayer_decide_plan(reds, unit);
        else
            mplayer_decide_plan(reds, unit);
        EXPECT_EQ(plan(unit), c.want);
    }
}

class AdjustTest : public DecideTest {
  protected:
    // The side may build soldiers only, or nothing at all.
    void buildable(bool soldiers, a_side *side = nullptr)
    {
        side = side != nullptr ? side : reds;
        for (int u = 0; u < numutypes; ++u)
            side->canbuild[u] = 0;
        side->canbuild[utype("soldier")] = soldiers;
    }
    // Runs the player's adjustment; the debug text, with the answer checked.
    std::string adjust(a_unit *unit, bool general)
    {
        int answer = 0;
        std::string text = pelko_test::debug_output(dmfp, DebugM, [&] {
            answer = general ? mplayer_adjust_plan(unit->side, unit)
                             : iplayer_adjust_plan(unit->side, unit);
        });
        EXPECT_EQ(answer, 1);
        return text;
    }
    // A unit whose type has no action points, with a plan given by hand.
    a_unit *put_totem(int x, int y)
    {
        a_unit *u = place(utype("totem"), reds, x, y);
        EXPECT_EQ(u->plan, nullptr);
        u->plan = allocate_plan();
        u->plan->aicontrol = 1;
        u->plan->type = PLAN_OFFENSIVE;
        return u;
    }
    void TearDown() override
    {
        for (a_unit *u : totems)
            free_plan(u);
        DecideTest::TearDown();
    }
    std::vector<a_unit *> totems;
};

// The steps of the adjustment, for both players: an idle builder resumes
// an incomplete unit or is told to build; a mobile collector that is done
// replans (the general player only); a plan waiting for tasks replans; a
// unit in reserve stays; more than 10 x acp plan executions put the unit
// into reserve.  The answer is always 1; the independents' player writes
// no debug line on the forced replan or reserve.
TEST_F(AdjustTest, StepsOfBothPlayers)
{
    struct Case {
        const char *name;
        const char *type;
        int plantype;
        const char *setup;      // letters: a asleep, h human control, t a task,
                                // w waiting for tasks, r reserve, i incomplete
                                // soldier beside it, s soldiers may be built
        int execs;
        const char *plan;       // after, for both players
        const char *iplan;      // after, for the independents' player when it differs
        const char *agenda;     // what the agenda starts with: "" empty, "build S",
                                // "resume", "sentry"
        int reserve;
        const char *debug;      // the general player's line, "" none
    };
    const Case cases[] = {
        {"builder resumes an incomplete unit", "works", PLAN_OFFENSIVE, "is", 0, "Offensive",
         nullptr, "resume", 0, ": %s resumes building %s.\n"},
        {"builder told to build", "works", PLAN_OFFENSIVE, "s", 0, "Offensive", nullptr,
         "build", 0, "%s directed to build soldier\n"},
        {"exploring builder told to build", "works", PLAN_EXPLORATORY, "s", 0, "Exploratory",
         nullptr, "build", 0, "%s directed to build soldier\n"},
        {"improving builder told to build", "works", PLAN_IMPROVING, "s", 0, "Improving",
         nullptr, "", 0, ""},
        {"builder with nothing to build goes on to the loop check", "works", PLAN_OFFENSIVE, "",
         31, "Offensive", nullptr, "", 1, "Forced reserve: %s did more than 10 plan execs"},
        {"defensive unit builds nothing", "works", PLAN_DEFENSIVE, "s", 0, "Defensive", nullptr,
         "", 0, ""},
        {"asleep builder builds nothing", "works", PLAN_OFFENSIVE, "as", 0, "Offensive", nullptr,
         "", 0, ""},
        {"builder under human control builds nothing", "works", PLAN_OFFENSIVE, "hs", 0,
         "Offensive", nullptr, "", 0, ""},
        {"busy builder builds nothing", "works", PLAN_OFFENSIVE, "ts", 0, "Offensive", nullptr,
         "sentry", 0, ""},
        {"mobile builder builds nothing", "villager", PLAN_OFFENSIVE, "s", 0, "Offensive",
         nullptr, "", 0, ""},
        {"collector done", "villager", PLAN_IMPROVING, "", 0, "Passive", "Improving", "", 0,
         "Forced replan: %s done collecting.\n"},
        {"collector at work", "villager", PLAN_IMPROVING, "t", 0, "Improving", nullptr, "sentry",
         0, ""},
        {"collector under human control", "villager", PLAN_IMPROVING, "h", 0, "Improving",
         nullptr, "", 0, ""},
        {"waiting for tasks", "villager", PLAN_OFFENSIVE, "w", 0, "Passive", nullptr, "", 0,
         "Forced replan: %s under ai-control & waiting for tasks.\n"},
        {"waiting under human control", "villager", PLAN_OFFENSIVE, "wh", 0, "Offensive", nullptr,
         "", 0, ""},
        {"reserve is left alone", "villager", PLAN_OFFENSIVE, "r", 100, "Offensive", nullptr, "",
         1, ""},
        {"21 executions at acp 2", "villager", PLAN_OFFENSIVE, "", 21, "Offensive", nullptr, "",
         1, "Forced reserve: %s did more than 10 plan execs this turn.\n"},
        {"20 executions at acp 2", "villager", PLAN_OFFENSIVE, "", 20, "Offensive", nullptr, "", 0,
         ""},
        {"11 executions at acp 0", "totem", PLAN_OFFENSIVE, "", 11, "Offensive", nullptr, "", 1,
         "Forced reserve: %s did more than 10 plan execs this turn.\n"},
        {"10 executions at acp 0", "totem", PLAN_OFFENSIVE, "", 10, "Offensive", nullptr, "", 0,
         ""},
    };
    reds->see_all = 1;  // the incomplete units are in sight
    int x = 2;
    for (bool general : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (general ? "" : ", independents"));
            const std::string setup = c.setup;
            auto has = [&](char k) { return setup.find(k) != std::string::npos; };
            buildable(has('s'));
            const int y = general ? 6 : 8;
            a_unit *unit = nullptr;
            if (strcmp(c.type, "totem") == 0) {
                unit = put_totem(x, y);
                totems.push_back(unit);
            } else {
                unit = put(c.type, reds, x, y, c.plantype);
            }
            a_unit *incomplete = nullptr;
            if (has('i')) {
                incomplete = place(utype("soldier"), reds, x, y + 1);
                incomplete->cp = 1;
                ASSERT_EQ(incomplete_build_target(unit), incomplete);
            }
            if (has('t'))
                push_sentry_task(unit, 2);
            unit->plan->asleep = has('a');
            unit->plan->aicontrol = !has('h');
            unit->plan->reserve = has('r');
            if (has('w'))
                set_waiting_for_tasks(unit, 1);
            unit->plan->execs_this_turn = static_cast<int16_t>(c.execs);
            const std::string desig = unit_desig(unit);
            const std::string text = adjust(unit, general);

            EXPECT_EQ(plan(unit), !general && c.iplan != nullptr ? c.iplan : c.plan);
            EXPECT_EQ(unit->plan->reserve, c.reserve);
            const std::string tasks = agenda(unit);
            const std::string soldier = std::to_string(utype("soldier"));
            std::string want;
            if (strcmp(c.agenda, "resume") == 0)
                want = "build " + soldier + " " + std::to_string(incomplete->id) + " 0 1 ";
            else if (strcmp(c.agenda, "build") == 0)
                want = "build " + soldier + " 0 0 2 ";
            else
                want = c.agenda;
            EXPECT_EQ(tasks.substr(0, want.size()), want) << tasks;
            if (want.empty()) {
                EXPECT_EQ(tasks, "");
            }

            // The line the general player writes; the independents' player
            // writes its own resume line, the same build line and no other.
            std::string line = c.debug;
            if (strcmp(c.agenda, "resume") == 0) {
                line = (general ? "mplayer" : "iplayer") + line;
                line.replace(line.find("%s"), 2, desig);
                line.replace(line.find("%s"), 2, unit_desig(incomplete));
            } else if (!line.empty()) {
                line.replace(line.find("%s"), 2, desig);
            }
            const bool written = general || strcmp(c.agenda, "build") == 0
                                 || strcmp(c.agenda, "resume") == 0;
            if (!line.empty() && written) {
                EXPECT_NE(text.find(line), std::string::npos) << text;
            }
            for (const char *other : {"Forced replan", "Forced reserve", "directed to build",
                                      "resumes building"}) {
                if (line.find(other) == std::string::npos || !written) {
                    EXPECT_EQ(text.find(other), std::string::npos) << other << " in " << text;
                }
            }
            ++x;
            if (x > 16)
                x = 2;
        }
    }
}

// A builder told to build soldiers, which use up ore, gold, food and iron,
// makes the general player want 3 times the ore and iron in store: the
// treasury keeps them and the builder takes them from there.  Gold is kept
// but never taken, food not kept.  The goals stop at 30; the independents'
// treasury counts only when they have one; the independents' player adds
// no goals.
TEST_F(AdjustTest, IdleBuilderWantsTheTreasuryMaterialsItUses)
{
    const std::string ore = std::to_string(mtype("ore")), iron = std::to_string(mtype("iron"));
    const std::vector<std::string> both = {"has-material-type " + ore + " 6",
                                           "has-material-type " + iron + " 3"};
    struct Case {
        const char *name;
        bool general;
        bool independents;
        int indep_treasury;
        int goals_before;
        std::vector<std::string> added;
    };
    const Case cases[] = {
        {"general player", true, false, 0, 0, both},
        {"room for one more goal", true, false, 0, 29, {both[0]}},
        {"goals full", true, false, 0, 30, {}},
        {"independents' player", false, false, 0, 0, {}},
        {"independents without a treasury", true, true, 0, 0, {}},
        {"independents with a treasury", true, true, 1, 0, both},
    };
    int x = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        a_side *side = c.independents ? indepside : reds;
        set_g_indepside_has_treasury(c.indep_treasury);
        if (c.independents && side_strategy(indepside) == nullptr)
            create_strategy(indepside);
        a_strategy *s = side_strategy(side);
        ASSERT_NE(s, nullptr);
        for (int i = 0; i < s->numgoals; ++i)
            release_goal(s->goals[i]);
        s->numgoals = 0;
        for (int i = 0; i < c.goals_before; ++i) {
            a_goal *g = create_goal(GOAL_POSITIONS_KNOWN, side, 1);
            g->args[0] = i;
            add_goal(side, g);
        }
        buildable(true, side);
        a_unit *unit = put("works", side, x++, 6, PLAN_OFFENSIVE);
        adjust(unit, c.general);
        EXPECT_EQ(agenda(unit), "build " + std::to_string(utype("soldier")) + " 0 0 2 0 0;");
        ASSERT_EQ(s->numgoals, c.goals_before + static_cast<int>(c.added.size()));
        for (size_t i = 0; i < c.added.size(); ++i) {
            const a_goal *g = s->goals[c.goals_before + static_cast<int>(i)];
            EXPECT_EQ(g->side, side);
            EXPECT_EQ(g->tf, 1);
            EXPECT_EQ(std::string(goaldefns[g->type].name) + " " + std::to_string(g->args[0])
                          + " " + std::to_string(g->args[1]),
                      c.added[i]);
        }
    }
}

// The independents' player on its own side's empty record: a role from
// its table, never the Random plan, and no theater for a defender.
TEST_F(DecideTest, IndependentsOnTheirEmptyRecord)
{
    indepside->ai = static_cast<a_ai *>(calloc(1, sizeof(a_strategy)));
    utypes[utype("villager")].zz_dw = 1;
    utypes[utype("villager")].zz_ew = 1;
    a_unit *defender = put("villager", indepside, 4, 6);
    std::string text = pelko_test::debug_output(dmfp, DebugM,
                                                [&] { iplayer_decide_plan(indepside, defender); });
    EXPECT_EQ(plan(defender), "Exploratory");
    EXPECT_EQ(defender->plan->goal, nullptr);
    EXPECT_EQ(defender->theater, nullptr);
    utypes[utype("villager")].zz_ew = 0;
    a_unit *guard = put("villager", indepside, 5, 6);
    text = pelko_test::debug_output(dmfp, DebugM, [&] { iplayer_decide_plan(indepside, guard); });
    EXPECT_EQ(plan(guard), "Defensive");
    EXPECT_EQ(guard->plan->goal, nullptr);
    EXPECT_EQ(guard->theater, nullptr);
    EXPECT_NE(text.find(std::string(unit_desig(guard)) + " now assigned to defense in no theater\n"),
              std::string::npos)
        << text;
    free(indepside->ai);
    indepside->ai = nullptr;
}

}  // namespace
}  // namespace movetest
