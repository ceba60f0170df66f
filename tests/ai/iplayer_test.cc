// The player for independent units: its row of the machine-player types,
// the empty record it keeps for a side, its turn start and its reduced
// review of the units' plans.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ai/iplayer.h"
#include "ai/mplayer_internal.h"
#include "core/frontend.h"
#include "tests/ai/review_support.h"

namespace movetest {
namespace {

bool has(const std::string &text, const std::string &line)
{
    return text.find(line) != std::string::npos;
}

// The Blues are run by the independents' player.
class IplayerTest : public ReviewTest {
  protected:
    void SetUp() override
    {
        ReviewTest::SetUp();
        run_blues();
    }
    void run_blues()
    {
        blues->aitype = find_ai_type("iplayer");
        iplayer_init(blues);
        ASSERT_NE(blues->ai, nullptr);
    }
    static int progress_calls(int sidenum)
    {
        int n = 0;
        for (const auto &c : headless::calls())
            n += c.name == "update_all_progress_displays" && c.args.size() == 1
                 && c.args[0] == sidenum;
        return n;
    }
    a_unit *blue(const char *type, int plantype, bool aicontrol = true)
    {
        return put(type, plantype, blues, aicontrol);
    }
};

// ---- The type's row and its operations ----

TEST_F(IplayerTest, RowAndOperationTable)
{
    const int index = find_ai_type("iplayer");
    ASSERT_GE(index, 1);
    a_ai_op fresh{};
    register_iplayer(&fresh);
    for (const a_ai_op *op : std::vector<const a_ai_op *>{&aitypes[index], &fresh}) {
        SCOPED_TRACE(op == &fresh ? "registered again" : "the table's row");
        EXPECT_STREQ(op->name, "iplayer");
        EXPECT_STREQ(op->help, "AI for independent units only");
        EXPECT_EQ(op->init, &iplayer_init);
        EXPECT_EQ(op->init_turn, &iplayer_init_turn);
        EXPECT_EQ(op->decide_plan, &iplayer_decide_plan);
        EXPECT_EQ(op->react_to_task_result, &iplayer_react_to_task_result);
        EXPECT_EQ(op->adjust_plan, &iplayer_adjust_plan);
        // Provided, and doing nothing.
        EXPECT_NE(op->react_to_new_side, nullptr);
        EXPECT_NE(op->finish_movement, nullptr);
        // Not provided.
        EXPECT_EQ(op->test_compat, nullptr);
        EXPECT_EQ(op->save_state, nullptr);
        EXPECT_EQ(op->theater_at, nullptr);
        EXPECT_EQ(op->at_desig, nullptr);
    }

    // A new side and the end of movement leave everything as it was.
    a_unit *u = blue("guard", PLAN_DEFENSIVE);
    u->plan->waitingfortasks = 1;
    headless::clear();
    const uint64_t before = random_draws;
    const std::vector<unsigned char> record(reinterpret_cast<unsigned char *>(blues->ai),
                                            reinterpret_cast<unsigned char *>(blues->ai)
                                                + sizeof(a_strategy));
    const std::string debug = review(
        [](a_side *side) {
            ai_react_to_new_side(side, side_n(1));
            call_finish_movement(side);
        },
        blues);
    EXPECT_EQ(debug, "");
    EXPECT_EQ(random_draws, before);
    EXPECT_TRUE(headless::calls().empty());
    EXPECT_EQ(plan(u), "Defensive");
    EXPECT_EQ(u->plan->waitingfortasks, 1);
    EXPECT_EQ(memcmp(blues->ai, record.data(), record.size()), 0);
    EXPECT_EQ(ai_save_state(blues), lispnil);
    EXPECT_EQ(ai_at_desig(blues, u->x, u->y), nullptr);
}

// ---- The side's record ----

// The record stays zero-filled: no goals, no theaters, no development.
// Starting again replaces it, and the general player's release gives it
// back (the leak checker of the sanitized build sees the rest).
TEST_F(IplayerTest, InitGivesAnEmptyRecordThatIsGivenBack)
{
    const a_strategy zero{};
    ASSERT_NE(side_strategy(blues), nullptr);
    EXPECT_EQ(memcmp(side_strategy(blues), &zero, sizeof zero), 0);
    aitypes[blues->aitype].init(blues);
    ASSERT_NE(side_strategy(blues), nullptr);
    EXPECT_EQ(memcmp(side_strategy(blues), &zero, sizeof zero), 0);
    EXPECT_EQ(find_goal(blues, GOAL_WON_GAME), nullptr);
    free_strategy(blues);
    EXPECT_EQ(blues->ai, nullptr);

    // Through the player, as the game's set-up does; switching the side to
    // human control gives the record back.
    a_player *player = add_player();
    player->side = blues;
    player->ai_type_name = copy_game_text("iplayer");
    blues->player = player;
    init_ai(blues);
    ASSERT_NE(blues->ai, nullptr);
    EXPECT_EQ(blues->aitype, find_ai_type("iplayer"));
    EXPECT_EQ(memcmp(side_strategy(blues), &zero, sizeof zero), 0);
    set_side_ai(blues, nullptr);
    EXPECT_EQ(blues->ai, nullptr);
}

// With no theaters, a unit given a defensive role defends in none.
TEST_F(IplayerTest, RolesFindNoTheater)
{
    a_unit *u = blue("guard", PLAN_PASSIVE);
    const std::string debug =
        pelko_test::debug_output(dmfp, DebugM, [&] { assign_to_defense(blues, u); });
    EXPECT_EQ(plan(u), "Defensive");
    EXPECT_EQ(u->theater, nullptr);
    EXPECT_EQ(u->plan->goal, nullptr);
    EXPECT_EQ(debug, desig(u) + " now assigned to defense in no theater\n");
}

// ---- The turn start ----

TEST_F(IplayerTest, TurnStartRunsOnlyWhenItMay)
{
    struct Case {
        const char *what;
        bool ingame, units, compromised, debug;
        bool runs;
    };
    const std::vector<Case> cases = {
        {"plays", true, true, false, false, true},
        {"out of the game", false, true, false, false, false},
        {"no units", true, false, false, false, false},
        {"a designer took over", true, true, true, false, false},
        {"a designer, with debugging", true, true, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        run_blues();
        blues->ingame = c.ingame ? 1 : 0;
        explored(blues);
        a_unit *u = nullptr;
        if (c.units) {
            u = blue("guard", PLAN_OFFENSIVE);
            give_goal(u, GOAL_WORLD_IS_KNOWN);
        }
        compromised = c.compromised ? 1 : 0;
        headless::clear();
        std::string debug;
        if (c.debug)
            debug = review(iplayer_init_turn, blues);
        else
            iplayer_init_turn(blues);
        compromised = 0;
        EXPECT_EQ(progress_calls(side_number(blues)), c.runs ? 2 : 0);
        if (u != nullptr) {
            EXPECT_EQ(replanned(u), c.runs);
        }
        if (c.debug) {
            EXPECT_TRUE(has(debug, std::string(side_desig(blues)) + " iplayer init turn\n")) << debug;
            EXPECT_TRUE(has(debug, std::string(side_desig(blues)) + " iplayer init turn done\n"))
                << debug;
        }
    }
}

// The progress display first and last; in between the review, then every
// unit's decision with the checks after it (the victim search writes its
// line).
TEST_F(IplayerTest, TurnStartInOrder)
{
    explored(blues);
    a_unit *u = blue("guard", PLAN_OFFENSIVE);
    give_goal(u, GOAL_WORLD_IS_KNOWN);
    headless::clear();
    const std::string debug = review(iplayer_init_turn, blues);
    const std::string side = side_desig(blues);
    std::vector<size_t> at;
    for (const std::string &line :
         {side + " iplayer init turn\n", desig(u) + " <goal s2 world-is-known> satisfied, removing\n",
          desig(u) + " (iplayer) seeking victim within radius ", side + " iplayer init turn done\n"}) {
        at.push_back(debug.find(line));
        EXPECT_NE(at.back(), std::string::npos) << line << "\n" << debug;
    }
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << debug;
    std::vector<std::string> names;
    for (const auto &c : headless::calls())
        names.push_back(c.name);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "update_all_progress_displays");
    EXPECT_EQ(names.back(), "update_all_progress_displays");
    EXPECT_EQ(progress_calls(side_number(blues)), 2);
}

// ---- The review ----

// A reached goal is dropped with the independents' own line; the unit
// keeps its theater, and nothing else of the general review runs: no area
// check, no development, no line about theaters.
TEST_F(IplayerTest, ReviewDropsReachedGoalsAndTouchesNoTheater)
{
    game_class = gc_time;
    explored(blues);
    a_theater front{};
    snprintf(front.name, sizeof front.name, "Front");
    front.size = 100;
    front.unexplored = 0;
    a_unit *done = blue("guard", PLAN_OFFENSIVE);
    a_goal *goal = give_goal(done, GOAL_WORLD_IS_KNOWN);
    const std::string goaltext = goal_desig(goal);
    a_unit *open = blue("guard", PLAN_OFFENSIVE);
    give_goal(open, GOAL_POSITIONS_KNOWN);
    a_unit *explorer = blue("guard", PLAN_EXPLORATORY);
    a_unit *idle = blue("works", PLAN_OFFENSIVE);
    a_unit *outside = blue("guard", PLAN_OFFENSIVE, false);
    give_goal(outside, GOAL_WORLD_IS_KNOWN);
    for (a_unit *u : {done, open, explorer})
        u->theater = &front;
    const uint64_t before = random_draws;
    const std::string debug = review(iplayer_review_plans, blues);
    EXPECT_EQ(random_draws, before);
    EXPECT_EQ(debug, desig(done) + " " + goaltext + " satisfied, removing\n");
    EXPECT_TRUE(replanned(done));
    for (a_unit *u : {done, open, explorer})
        EXPECT_EQ(u->theater, &front);
    EXPECT_EQ(plan(open), "Offensive");
    EXPECT_EQ(plan(explorer), "Exploratory");
    EXPECT_EQ(plan(idle), "Offensive");
    EXPECT_EQ(agenda(idle), "");
    EXPECT_EQ(plan(outside), "Offensive");
    EXPECT_NE(outside->plan->goal, nullptr);
    for (a_unit *u : {done, open, explorer})
        u->theater = nullptr;
}

// The surplus-defender check of the general review, with the independents'
// own line; the draw comes only when every other test holds.
TEST_F(IplayerTest, ReviewThinsOutSurplusDefenders)
{
    struct Case {
        const char *what;
        int attackers;
        const char *defender_type;
        int goal;  // -1 none
        int draws;
    };
    const std::vector<Case> cases = {
        {"3 attackers, 2 defenders", 3, "guard", -1, 2},
        {"6 attackers, 2 defenders", 6, "guard", -1, 0},
        {"immobile defenders", 0, "tower", -1, 0},
        {"defenders that occupy a unit", 3, "guard", GOAL_OCCUPY, 0},
        {"defenders whose goal is reached", 3, "guard", GOAL_WORLD_IS_KNOWN, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        run_blues();
        explored(blues);
        for (int i = 0; i < c.attackers; ++i)
            blue("guard", PLAN_OFFENSIVE);
        std::vector<a_unit *> defenders;
        for (int i = 0; i < 2; ++i) {
            defenders.push_back(blue(c.defender_type, PLAN_DEFENSIVE));
            if (c.goal >= 0)
                give_goal(defenders.back(), c.goal, {1});
        }
        defenders = in_side_order(defenders);
        init_xrandom(2);
        const int32_t state = randstate;
        const uint64_t before = random_draws;
        const std::string debug = review(iplayer_review_plans, blues);
        ASSERT_EQ(random_draws - before, static_cast<uint64_t>(c.draws)) << debug;
        const std::vector<bool> odd = flips_from(state, random_draws - before);
        // Under this seed one of two goes and the other stays.
        EXPECT_EQ(std::find(odd.begin(), odd.end(), true) != odd.end(), c.draws > 0);
        for (size_t i = 0; i < defenders.size(); ++i) {
            const bool surplus = i < odd.size() && odd[i];
            EXPECT_EQ(replanned(defenders[i]), surplus || c.goal == GOAL_WORLD_IS_KNOWN) << i;
            const std::string line = desig(defenders[i]) + " one of too many on defense ("
                                     + std::to_string(c.attackers) + " off, 2 def), replanning\n";
            EXPECT_EQ(has(debug, line), surplus) << line << debug;
        }
        EXPECT_FALSE(has(debug, "Forced replan")) << debug;
    }
}

}  // namespace
}  // namespace movetest
