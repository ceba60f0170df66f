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
// another search on the way whose result does not matter.
enum Draw { P60, P50, ODD, ANY };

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
    int material_goal = 0;  // 1 ore short, 2 ore in store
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
            add(GOAL_HAS_MATERIAL_TYPE, {mtype("ore"), 5});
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

}  // namespace
}  // namespace movetest
