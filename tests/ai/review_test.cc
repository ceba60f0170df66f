// The general machine player's review of its units' plans at the start of
// a turn: development, upgrades to developed types, goals reached, areas
// known, surplus defenders and the theater each unit is left with.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ai/mplayer_internal.h"
#include "tests/ai/review_support.h"

namespace movetest {
namespace {

bool has(const std::string &text, const std::string &line)
{
    return text.find(line) != std::string::npos;
}

// ---- Who takes part, and the counts ----

TEST_F(ReviewTest, TakesPartOnlyInPlayUnderMachineControlWithAnAiSide)
{
    struct Case {
        const char *what;
        std::function<a_unit *()> make;
        bool takes_part;
    };
    const std::vector<Case> cases = {
        {"in play under machine control", [&] { return put("guard", PLAN_OFFENSIVE); }, true},
        {"not under machine control",
         [&] { return put("guard", PLAN_OFFENSIVE, reds, false); }, false},
        {"without a plan",
         [&] {
             a_unit *u = put("guard", PLAN_OFFENSIVE);
             release_plan(u->plan);
             u->plan = nullptr;
             return u;
         },
         false},
        {"dead",
         [&] {
             a_unit *u = put("guard", PLAN_OFFENSIVE);
             u->hp = 0;
             return u;
         },
         false},
        {"of a side without a machine player",
         [&] { return put("guard", PLAN_OFFENSIVE, blues); }, false},
        {"of a side whose player is on another copy",
         [&] {
             a_unit *u = put("guard", PLAN_OFFENSIVE, blues);
             blues->remote_ai = static_cast<a_remote_ai *>(calloc(1, sizeof(a_remote_ai)));
             return u;
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        a_unit *u = c.make();
        EXPECT_EQ(takes_part_in_review(u), c.takes_part);
        free(blues->remote_ai);
        blues->remote_ai = nullptr;
    }
}

TEST_F(ReviewTest, CountsAttackersAndDefendersByType)
{
    const int guard = utype("guard"), tower = utype("tower"), jeep = utype("jeep");
    put("guard", PLAN_OFFENSIVE);
    put("guard", PLAN_EXPLORATORY);
    put("guard", PLAN_DEFENSIVE);
    put("guard", PLAN_COLONIZING);
    put("guard", PLAN_IMPROVING);
    put("guard", PLAN_PASSIVE);
    put("guard", PLAN_DEFENSIVE, reds, false);
    put("guard", PLAN_OFFENSIVE, reds, false);
    put("tower", PLAN_DEFENSIVE);
    put("tower", PLAN_DEFENSIVE);
    put("jeep", PLAN_OFFENSIVE);
    put("guard", PLAN_OFFENSIVE, blues);
    a_review_counts counts;
    // Counts left from an earlier side are replaced.
    counts.offensive.assign(static_cast<size_t>(numutypes), 7);
    count_review_plans(reds, &counts);
    ASSERT_EQ(counts.offensive.size(), static_cast<size_t>(numutypes));
    ASSERT_EQ(counts.defensive.size(), static_cast<size_t>(numutypes));
    for (int u = 0; u < numutypes; ++u) {
        SCOPED_TRACE(u_type_name(u));
        EXPECT_EQ(counts.offensive[u], u == guard ? 2 : u == jeep ? 1 : 0);
        EXPECT_EQ(counts.defensive[u], u == guard ? 1 : u == tower ? 2 : 0);
    }
}

// ---- Surplus defenders ----

// Each mobile defender of a type whose defenders outnumber a third of its
// attackers, and whose goal is neither to occupy a unit nor a cell, draws
// once and is replanned on an odd draw; no other unit draws at all.
TEST_F(ReviewTest, SurplusDefendersDrawOnlyWhenEveryOtherTestHolds)
{
    struct Case {
        const char *what;
        int attackers, explorers, colonizers, uncontrolled, jeeps;
        int defenders;
        const char *defender_type;
        int goal;  // of each defender, -1 none
        int draws;
    };
    const std::vector<Case> cases = {
        {"3 attackers, 2 defenders: each defender draws", 3, 0, 0, 0, 0, 2, "guard", -1, 2},
        {"6 attackers, 2 defenders: none draws", 6, 0, 0, 0, 0, 2, "guard", -1, 0},
        {"explorers count as attackers", 3, 3, 0, 0, 0, 2, "guard", -1, 0},
        {"colonizers do not count", 3, 0, 3, 0, 0, 2, "guard", -1, 2},
        {"attackers not under machine control do not count", 3, 0, 0, 3, 0, 2, "guard", -1, 2},
        {"attackers of another type do not count", 0, 0, 0, 0, 6, 2, "guard", -1, 2},
        {"no attackers, one defender", 0, 0, 0, 0, 0, 1, "guard", -1, 1},
        {"an immobile type never", 0, 0, 0, 0, 0, 2, "tower", -1, 0},
        {"a goal to occupy a unit keeps the defender", 3, 0, 0, 0, 0, 2, "guard", GOAL_OCCUPY, 0},
        {"a goal to occupy a cell keeps the defender", 3, 0, 0, 0, 0, 2, "guard",
         GOAL_CELL_IS_OCCUPIED, 0},
        {"another goal does not", 3, 0, 0, 0, 0, 2, "guard", GOAL_POSITIONS_KNOWN, 2},
        {"a defender whose goal is reached is replanned before it could draw", 3, 0, 0, 0, 0, 2,
         "guard", GOAL_WORLD_IS_KNOWN, 0},
        {"15 attackers, 6 defenders", 15, 0, 0, 0, 0, 6, "guard", -1, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        explored(reds);
        for (int i = 0; i < c.attackers; ++i)
            put("guard", PLAN_OFFENSIVE);
        for (int i = 0; i < c.explorers; ++i)
            put("guard", PLAN_EXPLORATORY);
        for (int i = 0; i < c.colonizers; ++i)
            put("guard", PLAN_COLONIZING);
        for (int i = 0; i < c.uncontrolled; ++i)
            put("guard", PLAN_OFFENSIVE, reds, false);
        for (int i = 0; i < c.jeeps; ++i)
            put("jeep", PLAN_OFFENSIVE);
        std::vector<a_unit *> defenders;
        for (int i = 0; i < c.defenders; ++i) {
            defenders.push_back(put(c.defender_type, PLAN_DEFENSIVE));
            if (c.goal >= 0)
                give_goal(defenders.back(), c.goal, {defenders.back()->x, defenders.back()->y});
        }
        const int32_t state = randstate;
        const uint64_t before = random_draws;
        const std::string debug = review(review_unit_plans, reds);
        ASSERT_EQ(random_draws - before, static_cast<uint64_t>(c.draws)) << debug;
        const std::vector<bool> odd = flips_from(state, random_draws - before);
        const int attackers = c.attackers + c.explorers;
        defenders = in_side_order(defenders);
        for (size_t i = 0; i < defenders.size(); ++i) {
            a_unit *d = defenders[i];
            const bool reached = c.goal == GOAL_WORLD_IS_KNOWN;
            const bool surplus = i < odd.size() && odd[i];
            EXPECT_EQ(replanned(d), reached || surplus) << i << "\n" << debug;
            const std::string line = "Forced replan: " + desig(d)
                                     + " one of too many on defense ("
                                     + std::to_string(attackers) + " off, "
                                     + std::to_string(c.defenders) + " def), replanning\n";
            EXPECT_EQ(has(debug, line), surplus) << line << debug;
        }
    }
}

// With 3 attackers and 2 defenders each defender goes with a chance of
// 128 in 257: over many reviews both answers come, about equally often.
TEST_F(ReviewTest, SurplusDefenderGoesOnAnOddDraw)
{
    int gone = 0, kept = 0;
    for (int round = 0; round < 40; ++round) {
        restart();
        init_xrandom(100 + round);
        for (int i = 0; i < 3; ++i)
            put("guard", PLAN_OFFENSIVE);
        const std::vector<a_unit *> two =
            in_side_order({put("guard", PLAN_DEFENSIVE), put("guard", PLAN_DEFENSIVE)});
        a_unit *a = two[0], *b = two[1];
        const int32_t state = randstate;
        review_unit_plans(reds);
        const std::vector<bool> odd = flips_from(state, 2);
        EXPECT_EQ(replanned(a), odd[0]);
        EXPECT_EQ(replanned(b), odd[1]);
        gone += replanned(a) + replanned(b);
        kept += !replanned(a) + !replanned(b);
    }
    EXPECT_GT(gone, 20);
    EXPECT_GT(kept, 20);
}

// ---- Goals reached, areas known, the theater line ----

TEST_F(ReviewTest, GoalReachedAndAreaKnownReplanAndClearTheTheater)
{
    struct Case {
        const char *what;
        int plantype;
        int goal;            // -1 none
        int size, unexplored;  // of its theater; size -1: no theater
        bool aicontrol;
        bool replanned;
        const char *why;     // "goal", "area" or ""
    };
    const std::vector<Case> cases = {
        {"goal reached", PLAN_OFFENSIVE, GOAL_WORLD_IS_KNOWN, 100, 50, true, true, "goal"},
        {"goal not known to be reached", PLAN_OFFENSIVE, GOAL_POSITIONS_KNOWN, 100, 50, true,
         false, ""},
        {"explorer in a mostly known area", PLAN_EXPLORATORY, -1, 100, 9, true, true, "area"},
        {"explorer with a tenth unknown", PLAN_EXPLORATORY, -1, 100, 10, true, false, ""},
        {"small theater: a tenth rounds down", PLAN_EXPLORATORY, -1, 19, 0, true, true, "area"},
        {"small theater with one unknown cell", PLAN_EXPLORATORY, -1, 19, 1, true, false, ""},
        {"attacker in a known area", PLAN_OFFENSIVE, -1, 100, 0, true, false, ""},
        {"explorer without a theater", PLAN_EXPLORATORY, -1, -1, 0, true, false, ""},
        {"explorer whose goal is reached in a known area", PLAN_EXPLORATORY,
         GOAL_WORLD_IS_KNOWN, 100, 0, true, true, "goal"},
        {"not under machine control", PLAN_EXPLORATORY, GOAL_WORLD_IS_KNOWN, 100, 0, false,
         false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        explored(reds);
        a_unit *u = put("guard", c.plantype, reds, c.aicontrol);
        a_goal *goal = c.goal >= 0 ? give_goal(u, c.goal, {1}) : nullptr;
        const std::string goaltext = goal != nullptr ? goal_desig(goal) : "";
        a_theater *theater = nullptr;
        if (c.size >= 0) {
            theater = create_theater(reds);
            ASSERT_NE(theater, nullptr);
            snprintf(theater->name, sizeof theater->name, "Front");
            theater->size = c.size;
            theater->unexplored = static_cast<int16_t>(c.unexplored);
            u->theater = theater;
        }
        const uint64_t before = random_draws;
        const std::string debug = review(review_unit_plans, reds);
        EXPECT_EQ(random_draws, before);
        EXPECT_EQ(replanned(u), c.replanned) << debug;
        EXPECT_EQ(u->theater, c.replanned ? nullptr : theater);
        const std::string why = c.why;
        EXPECT_EQ(has(debug, "Forced replan: " + desig(u) + " " + goaltext + " satisfied, removing\n"),
                  why == "goal")
            << debug;
        EXPECT_EQ(has(debug, "Forced replan: " + desig(u) + " theater Front is mostly known\n"),
                  why == "area")
            << debug;
        // The last line says where the unit stands now, and where it stood
        // when that changed.
        std::string where = desig(u) + " currently assigned to ";
        if (!c.aicontrol) {
            where = "";
        } else if (c.replanned) {
            where += "no theater (was Front)\n";
        } else {
            where += theater != nullptr ? "Front\n" : "no theater\n";
        }
        EXPECT_TRUE(debug.size() >= where.size()
                    && debug.compare(debug.size() - where.size(), where.size(), where) == 0)
            << "want the last line " << where << "got\n" << debug;
        if (!c.aicontrol) {
            EXPECT_EQ(debug, "");
        }
    }
}

// ---- Development ----

// A builder of the review: its type, what its build task works on ("" no
// task, "lost" a build task whose unit cannot be found, "develop" a
// develop task on the developed type, "develop jeep" one on the jeep),
// the project's cp and whether the machine controls it.
struct Builder {
    const char *type;
    const char *project;
    int cp;
    bool aicontrol;
};

class DevelopmentTest : public ReviewTest {
  protected:
    a_unit *make(const Builder &b)
    {
        a_unit *u = put(b.type, PLAN_OFFENSIVE, reds, b.aicontrol);
        const std::string what = b.project;
        if (what == "lost") {
            set_build_task(u, utype("truck"), 1, 0, 0);
        } else if (what == "develop") {
            push_develop_task(u, utype("tank"), 4);
        } else if (what == "develop jeep") {
            push_develop_task(u, utype("jeep"), 1);
        } else if (!what.empty()) {
            project(u, b.project, b.cp);
        }
        return u;
    }
    // The Reds develop tanks with their builders of the type.
    void develop_tanks(const char *builder, int status)
    {
        game_class = gc_time;
        strategy->develop_status[utype(builder)] = static_cast<int16_t>(status);
        strategy->develop_on[utype(builder)] = static_cast<int16_t>(utype("tank"));
    }
};

// A needed development goes to the builder of the type that has put least
// work into its current project, counted in build actions of the developed
// type; it then runs.
TEST_F(DevelopmentTest, NeededDevelopmentGoesToTheBuilderWithLeastWorkInvested)
{
    constexpr int first_of_two = -2;  // whichever of the two comes first
    struct Case {
        const char *what;
        std::vector<Builder> builders;
        int tech;     // the Reds' tech for tanks
        int chosen;   // index in builders, -1 none
        bool unavailable;  // the "no works is available" line
    };
    const std::vector<Case> cases = {
        {"no project is no work", {{"works", "truck", 22, true}, {"works", "", 0, true}}, 0, 1, false},
        // (22 - 4) / 2 = 9 against 24 / 2 = 12: the divisor is the entry
        // for tanks, not for the types under construction.
        {"divided by the entry for the developed type",
         {{"works", "truck", 22, true}, {"works", "jeep", 24, true}}, 0, 0, false},
        // 24 / 2 = 12 against (26 - 4) / 2 = 11.
        {"the cp a project starts with is not work",
         {{"works", "jeep", 24, true}, {"works", "truck", 26, true}}, 0, 1, false},
        {"equal work: the first in the side's list",
         {{"works", "jeep", 24, true}, {"works", "jeep", 24, true}}, 0, first_of_two, false},
        {"a project that cannot be found is no work",
         {{"works", "truck", 22, true}, {"works", "lost", 0, true}}, 0, 1, false},
        // A shop's entry for tanks is 0: no division.
        {"no entry: no division", {{"shop", "truck", 22, true}, {"shop", "jeep", 20, true}}, 0, 1,
         false},
        {"9998 is little enough", {{"works", "fort", 19996, true}}, 0, 0, false},
        {"9999 is too much", {{"works", "fort", 19998, true}}, 0, -1, true},
        {"not under machine control", {{"works", "", 0, false}, {"works", "truck", 22, true}}, 0, 1,
         false},
        {"only builders out of control: no line", {{"works", "", 0, false}}, 0, -1, false},
        {"no builders: no line", {}, 0, -1, false},
        {"the tech is there", {{"works", "", 0, true}}, 4, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        const char *type = c.builders.empty() ? "works" : c.builders[0].type;
        develop_tanks(type, develop_needed);
        reds->tech[utype("tank")] = static_cast<int16_t>(c.tech);
        std::vector<a_unit *> units;
        std::vector<std::string> agendas;
        for (const Builder &b : c.builders) {
            units.push_back(make(b));
            agendas.push_back(agenda(units.back()));
        }
        const std::string debug = review(review_unit_plans, reds);
        const int u = utype(type);
        int chosen = c.chosen;
        if (chosen == first_of_two)
            chosen = in_side_order(units)[0] == units[0] ? 0 : 1;
        EXPECT_EQ(strategy->develop_status[u], chosen >= 0 ? develop_running : develop_needed);
        for (size_t i = 0; i < units.size(); ++i) {
            SCOPED_TRACE(i);
            if (static_cast<int>(i) == chosen) {
                EXPECT_EQ(plan(units[i]), "Improving");
                // The new plan type empties the agenda first.
                EXPECT_EQ(agenda(units[i]), "develop " + std::to_string(utype("tank")) + " 4;");
                EXPECT_TRUE(has(debug, desig(units[i]) + " will develop for "
                                           + side_desig(reds) + " on tank (to level 4)\n"))
                    << debug;
            } else {
                EXPECT_EQ(plan(units[i]), "Offensive");
                EXPECT_EQ(agenda(units[i]), agendas[i]);
            }
        }
        EXPECT_EQ(has(debug, std::string("no ") + type + " is available to develop for "
                                 + side_desig(reds) + " on tank!\n"),
                  c.unavailable)
            << debug;
    }
}

// A development under way is looked after: the last developer is named;
// one that lost its developer is needed again and handed out at once.
TEST_F(DevelopmentTest, RunningDevelopmentNamesItsDeveloperOrFindsAnother)
{
    constexpr int last_of_two = -2;  // whichever of the first two comes last
    struct Case {
        const char *what;
        std::vector<Builder> builders;
        int named;     // the developer named, -1 none
        int chosen;    // the builder given the development now, -1 none
        int status;    // afterwards
    };
    const std::vector<Case> cases = {
        {"one developer", {{"works", "", 0, true}, {"works", "develop", 0, true}}, 1, -1,
         develop_running},
        {"two developers: the last in the side's list is named",
         {{"works", "develop", 0, true}, {"works", "develop", 0, true}, {"works", "", 0, true}},
         last_of_two, -1, develop_running},
        {"none: needed again, and handed out",
         {{"works", "truck", 22, true}, {"works", "", 0, true}}, -1, 1, develop_running},
        {"developing another type is no developer", {{"works", "develop jeep", 0, true}}, -1, 0,
         develop_running},
        {"a developer out of control is none, nor a candidate",
         {{"works", "develop", 0, false}}, -1, -1, develop_needed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        develop_tanks("works", develop_running);
        reds->tech[utype("tank")] = 1;
        std::vector<a_unit *> units;
        for (const Builder &b : c.builders)
            units.push_back(make(b));
        int named = c.named;
        if (named == last_of_two)
            named = in_side_order({units[0], units[1]})[1] == units[0] ? 0 : 1;
        const std::string debug = review(review_unit_plans, reds);
        EXPECT_EQ(strategy->develop_status[utype("works")], c.status);
        const std::string side = side_desig(reds);
        if (named >= 0) {
            EXPECT_TRUE(has(debug, desig(units[named]) + " is developing for " + side
                                       + " on tank (level 1/4)\n"))
                << debug;
        }
        EXPECT_EQ(has(debug, " on tank (level "), named >= 0) << debug;
        EXPECT_EQ(has(debug, "no works is developing for " + side + " on tank!\n"), named < 0)
            << debug;
        for (size_t i = 0; i < units.size(); ++i)
            EXPECT_EQ(has(debug, desig(units[i]) + " will develop for "),
                      static_cast<int>(i) == c.chosen)
                << i << "\n" << debug;
    }
}

// Outside a game of the "time" class the review leaves development alone.
TEST_F(DevelopmentTest, NothingOutsideTimeGames)
{
    for (int status : {develop_needed, develop_running, develop_done}) {
        SCOPED_TRACE(status);
        restart();
        develop_tanks("works", status);
        game_class = gc_standard;
        a_unit *u = make({"works", "truck", 22, true});
        const std::string before = agenda(u);
        const std::string debug = review(review_unit_plans, reds);
        EXPECT_EQ(strategy->develop_status[utype("works")], status);
        EXPECT_EQ(plan(u), "Offensive");
        EXPECT_EQ(agenda(u), before);
        // Only the lines that say where each unit stands.
        size_t lines = 0, where = 0;
        for (size_t at = 0; (at = debug.find('\n', at)) != std::string::npos; ++at)
            ++lines;
        for (size_t at = 0; (at = debug.find(" currently assigned to ", at)) != std::string::npos;
             ++at)
            ++where;
        EXPECT_EQ(lines, where) << debug;
        EXPECT_TRUE(has(debug, desig(u) + " currently assigned to no theater\n")) << debug;
    }
}

// A builder of a type whose development is finished switches to the
// developed type at once when it has invested less than a quarter of that
// type's cp (40 / 4 = 10 build actions of a works for tanks) in its
// current project, and otherwise finishes that first.
TEST_F(DevelopmentTest, FinishedDevelopmentUpgradesTheBuilders)
{
    struct Case {
        const char *what;
        Builder builder;
        int status;
        const char *line;   // after the unit's name; "" none
        bool switched;
    };
    const std::vector<Case> cases = {
        {"already on tanks", {"works", "tank", 5, true}, develop_done,
         " is upgrading to tank (5/40 cp)\n", false},
        {"idle", {"works", "", 0, true}, develop_done, " will start upgrading to tank\n", true},
        {"lost its project", {"works", "lost", 0, true}, develop_done,
         " will start upgrading to tank\n", true},
        // (22 - 4) / 2 = 9
        {"little work", {"works", "truck", 22, true}, develop_done,
         " will drop work on truck (22/30 cp) and immediately start upgrading to tank\n", true},
        // (26 - 4) / 2 = 11
        {"much work", {"works", "truck", 26, true}, develop_done,
         " will complete truck (now 26/30 cp) before upgrading to tank\n", false},
        // 20 / 2 = 10: not below a quarter; the jeep's own entry would
        // make it 5.
        {"a quarter exactly", {"works", "jeep", 20, true}, develop_done,
         " will complete jeep (now 20/30 cp) before upgrading to tank\n", false},
        {"no entry for tanks: cp counted whole", {"shop", "truck", 9, true}, develop_done,
         " will drop work on truck (9/30 cp) and immediately start upgrading to tank\n", true},
        {"no entry for tanks, more cp", {"shop", "truck", 12, true}, develop_done,
         " will complete truck (now 12/30 cp) before upgrading to tank\n", false},
        {"development still running", {"works", "truck", 22, true}, develop_running, "", false},
        {"not under machine control", {"works", "truck", 22, false}, develop_done, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        develop_tanks(c.builder.type, c.status);
        reds->tech[utype("tank")] = 4;
        a_unit *u = make(c.builder);
        const std::string before = agenda(u);
        const std::string debug = review(review_unit_plans, reds);
        const std::string line = c.line;
        if (!line.empty()) {
            EXPECT_TRUE(has(debug, desig(u) + line)) << debug;
        }
        for (const char *any : {" is upgrading to ", " will start upgrading to ", " will drop work on ",
                                " will complete "})
            EXPECT_EQ(has(debug, any), has(line, any)) << any << "\n" << debug;
        if (c.switched) {
            EXPECT_EQ(plan(u), "Improving");
            EXPECT_EQ(agenda(u), "build " + std::to_string(utype("tank")) + " 0 0 1 0 0;");
        } else {
            EXPECT_EQ(plan(u), "Offensive");
            EXPECT_EQ(agenda(u), before);
        }
    }
}

// ---- Through the turn start ----

// In the "time" game the turn start runs the review: the engineer, which
// should develop on ships, gets the development, and an explorer whose
// goal is reached is replanned, both between the turn start's first line
// and the strategy's update.
TEST_F(ReviewTest, TheTurnStartReviewsThePlans)
{
    restart("time");
    game_class = find_game_class();
    ASSERT_EQ(game_class, gc_time);
    free_strategy(reds);
    reds->tech[utype("tank")] = 0;
    reds->tech[utype("ship")] = 0;
    a_unit *engineer = put("engineer", PLAN_OFFENSIVE);
    a_unit *plane = put("plane", PLAN_EXPLORATORY);
    explored(reds);
    give_goal(plane, GOAL_WORLD_IS_KNOWN);
    create_strategy(reds);
    strategy = side_strategy(reds);
    ASSERT_EQ(strategy->develop_status[utype("engineer")], develop_needed);
    const std::string debug = review(mplayer_init_turn, reds);
    EXPECT_EQ(strategy->develop_status[utype("engineer")], develop_running);
    EXPECT_EQ(plan(engineer), "Improving");
    EXPECT_EQ(agenda(engineer).rfind("develop " + std::to_string(utype("ship")) + " 3;", 0), 0u)
        << agenda(engineer);
    std::vector<size_t> at;
    for (const std::string &line :
         {std::string(" mplayer init turn\n"), desig(engineer) + " will develop for ",
          "Forced replan: " + desig(plane) + " ", desig(plane) + " currently assigned to ",
          std::string(" updating strategy\n")}) {
        at.push_back(debug.find(line));
        EXPECT_NE(at.back(), std::string::npos) << line << "\n" << debug;
    }
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << debug;
}

}  // namespace
}  // namespace movetest
