// The general machine player's strategy: the goals read from the
// scorekeepers, the decision whether to win, the turn start, the review of
// trust, the need to explore and the operation table.
#include <algorithm>
#include <string>
#include <vector>

#include "core/frontend.h"
#include "core/timestuff.h"
#include "headless/driver.h"
#include "setup/init.h"
#include "tests/ai/mplayer_support.h"
#include "world/score.h"

namespace movetest {
namespace {

class StrategyTest : public MplayerTest {
  protected:
    // The side's goals as "type tf side args" texts.
    std::vector<std::string> goals(a_side *side)
    {
        std::vector<std::string> out;
        a_strategy *s = side_strategy(side);
        for (int i = 0; i < s->numgoals; ++i) {
            const a_goal *g = s->goals[i];
            std::string text = std::string(goaldefns[g->type].name) + " " + std::to_string(g->tf)
                               + " s" + std::to_string(side_number(g->side));
            for (int a = 0; a < static_cast<int>(strlen(goaldefns[g->type].argtypes)); ++a)
                text += " " + std::to_string(g->args[a]);
            out.push_back(text);
        }
        return out;
    }
    static int progress_calls(int sidenum)
    {
        int n = 0;
        for (const auto &c : headless::calls())
            n += c.name == "update_all_progress_displays" && c.args.size() == 1
                 && c.args[0] == sidenum;
        return n;
    }
};

TEST_F(StrategyTest, LastSideWinsGivesTheGoals)
{
    load("mplayer-field");
    reds = side_n(1);
    blues = side_n(2);
    indepside->ingame = 1;
    // Eleven valuable units, then one worth nothing.
    for (int i = 0; i < 11; ++i)
        place(utype("trooper"), reds, 10 + i, 20);
    place(utype("boulder"), reds, 10, 22);
    create_strategy(reds);
    strategy = side_strategy(reds);
    EXPECT_EQ(strategy->trytowin, 1);
    EXPECT_EQ(strategy->analyzegame, 0);
    EXPECT_EQ(strategy->report_not_understood, 0);
    EXPECT_EQ(reds->willingtosave, 1);
    std::vector<std::string> want = {"won-game 1 s1", "won-game 0 s0", "won-game 0 s2"};
    // The first ten valuable units in the side's list.
    std::vector<a_unit *> units = pelko_test::side_units(reds);
    int held = 0;
    for (a_unit *u : units) {
        if (u->type != utype("trooper") || held == 10)
            continue;
        want.push_back("vicinity-is-held 1 s1 " + std::to_string(u->x) + " " + std::to_string(u->y)
                       + " 2 2");
        ++held;
    }
    ASSERT_EQ(held, 10);
    for (const char *g : {"world-is-known 1 s1", "positions-known 1 s1 0",
                          "positions-known 1 s1 2", "positions-known 1 s1 0"})
        want.push_back(g);
    EXPECT_EQ(goals(reds), want);
    EXPECT_EQ(find_goal(reds, GOAL_POSITIONS_KNOWN), strategy->goals[14]);
    EXPECT_EQ(find_goal(reds, GOAL_HAS_UNIT_TYPE), nullptr);
    // Won-game is not yet true for the side; the world is known when seen.
    EXPECT_EQ(find_unsatisfied_goal(reds, GOAL_WON_GAME), strategy->goals[0]);

    // A side that sees all, trusting the other side, gets neither the
    // knowledge goals nor one against that side; the independents remain.
    TearDown();
    load("mplayer-field");
    reds = side_n(1);
    reds->see_all = 1;
    set_trust(reds, side_n(2), 1);
    create_strategy(reds);
    EXPECT_EQ(goals(reds), (std::vector<std::string>{"won-game 1 s1", "won-game 0 s0"}));
}

TEST_F(StrategyTest, FifteenSidesOverflowTheGoals)
{
    load("mplayer-crowd");
    a_side *first = side_n(1);
    place(utype("trooper"), first, 10, 10);
    std::string debug =
        pelko_test::debug_output(dmfp, DebugM, [&] { create_strategy(first); });
    a_strategy *s = side_strategy(first);
    EXPECT_EQ(s->numgoals, MAXGOALS);
    EXPECT_NE(debug.find("has no room for <goal"), std::string::npos) << debug;
    EXPECT_NE(debug.find("added <goal"), std::string::npos);
    // The last kept goals are the first positions-known ones; the rest were
    // released (a leak would show under the sanitizer).
    EXPECT_EQ(s->goals[MAXGOALS - 1]->type, GOAL_POSITIONS_KNOWN);
    const int added = static_cast<int>(std::count(debug.begin(), debug.end(), '\n'));
    EXPECT_GT(added, MAXGOALS);
}

TEST_F(StrategyTest, WillingnessToSaveAndToDraw)
{
    struct Case {
        const char *what;
        bool keeper_applies;
        int trytowin;
        size_t goals;
    };
    for (const Case &c : std::vector<Case>{{"keeper applies", true, 1, 3},
                                           {"no keeper for the side", false, 0, 0}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        load("mplayer-field");
        reds = side_n(1);
        reds->see_all = 1;  // keeps the goals to the won-game ones
        reds->willingtosave = 0;
        if (!c.keeper_applies)
            for (a_scorekeeper *k = scorekeepers; k != nullptr; k = k->next)
                k->whomask = side_bit(2);
        std::string debug = pelko_test::debug_output(dmfp, DebugM, [&] { create_strategy(reds); });
        a_strategy *s = side_strategy(reds);
        EXPECT_EQ(s->trytowin, c.trytowin);
        EXPECT_EQ(goals(reds).size(), c.goals);
        EXPECT_EQ(reds->willingtosave, 1);
        EXPECT_NE(debug.find(c.trytowin ? "will try to win this game\n"
                                        : "will try to have fun in this game\n"),
                  std::string::npos)
            << debug;
        // Nothing changes until the game is to be analysed again.
        s->trytowin = 7;
        decide_whether_to_win(reds);
        EXPECT_EQ(s->trytowin, 7);
    }
}

TEST_F(StrategyTest, ScoringNotUnderstoodIsReportedAtTheTurnStart)
{
    start();
    place(utype("trooper"), reds, 20, 20);
    a_scorekeeper *odd = create_scorekeeper();
    odd->whomask = ALLSIDES;
    odd->body = read_form_from_string("(if (> turn 5) win)", nullptr, nullptr,
                                      static_cast<const char **>(nullptr));
    scorekeepers->next = odd;
    pelko_test::give_display(blues);
    std::string debug = pelko_test::debug_output(dmfp, DebugM, [&] { create_strategy(reds); });
    strategy = side_strategy(reds);
    EXPECT_EQ(strategy->report_not_understood, 1);
    EXPECT_NE(debug.find("AI doesn't understand scoring in this game!"), std::string::npos);
    headless::clear();
    mplayer_init_turn(reds);
    EXPECT_EQ(strategy->report_not_understood, 0);
    std::vector<std::string> notices = pelko_test::notice_texts_of(blues);
    const std::string want = std::string(short_side_title(reds))
                             + " AI doesn't understand scoring in this game!";
    EXPECT_NE(std::find(notices.begin(), notices.end(), want), notices.end());
    headless::clear();
    mplayer_init_turn(reds);
    notices = pelko_test::notice_texts_of(blues);
    EXPECT_EQ(std::find(notices.begin(), notices.end(), want), notices.end());
}

// The turn start in order: the progress display, the debug lines, the
// theaters reviewed, the strategy updated, the display cleared.
TEST_F(StrategyTest, TurnStartInOrder)
{
    load("mplayer-field");
    reds = side_n(1);
    place(utype("trooper"), reds, 20, 20);
    reds->startx = reds->starty = 20;
    headless::clear();
    std::string debug = pelko_test::debug_output(dmfp, DebugM, [&] { mplayer_init_turn(reds); });
    // The record was missing and was made; the theaters exist now.
    strategy = side_strategy(reds);
    ASSERT_NE(strategy, nullptr);
    EXPECT_NE(strategy->theaters, nullptr);
    EXPECT_EQ(progress_calls(1), 2);
    std::vector<size_t> at;
    for (const char *line : {"mplayer init turn\n", "will try to win", "theater \"Home Front\"",
                             "updating strategy\n", "mplayer init turn done\n"}) {
        at.push_back(debug.find(line));
        EXPECT_NE(at.back(), std::string::npos) << line << "\n" << debug;
    }
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << debug;
    std::vector<std::string> names;
    for (const auto &c : headless::calls())
        if (c.name == "update_all_progress_displays")
            names.push_back(c.name);
    EXPECT_EQ(names.size(), 2u);
}

TEST_F(StrategyTest, TurnStartDoesNothingWhenItMayNot)
{
    struct Case {
        const char *what;
        bool ingame, units, compromised, debug;
        int calls;
    };
    for (const Case &c : std::vector<Case>{{"plays", true, true, false, false, 2},
                                           {"out of the game", false, true, false, false, 0},
                                           {"no units", true, false, false, false, 0},
                                           {"designer took over", true, true, true, false, 0},
                                           {"designer, debugging", true, true, true, true, 2}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        load("mplayer-field");
        reds = side_n(1);
        reds->ingame = c.ingame ? 1 : 0;
        if (c.units)
            place(utype("trooper"), reds, 20, 20);
        compromised = c.compromised ? 1 : 0;
        headless::clear();
        if (c.debug)
            pelko_test::debug_output(dmfp, DebugM, [&] { mplayer_init_turn(reds); });
        else
            mplayer_init_turn(reds);
        EXPECT_EQ(progress_calls(1), c.calls);
        EXPECT_EQ(side_strategy(reds) != nullptr, c.calls > 0);
        compromised = 0;
    }
}

TEST_F(StrategyTest, TrustNotReturnedIsWithdrawn)
{
    start();
    set_trust(reds, blues, 1);
    set_trust(blues, reds, 0);
    review_trust_and_resignation(reds);
    EXPECT_EQ(trusted_side(reds, blues), 0);
    // Trust that is returned stays.
    set_trust(reds, blues, 1);
    set_trust(blues, reds, 1);
    review_trust_and_resignation(reds);
    EXPECT_EQ(trusted_side(reds, blues), 1);
}

TEST_F(StrategyTest, ExploringNeededDraws)
{
    load("mplayer-crowd");
    a_side *first = side_n(1);
    create_strategy(first);
    a_strategy *s = side_strategy(first);
    struct Case {
        const char *what;
        int contacted, homes;  // the first sides 2.. marked
        int draws, low, high;  // answers of 1 over 200 seeds within [low, high]
    };
    for (const Case &c : std::vector<Case>{{"nobody contacted", 0, 0, 0, 200, 200},
                                           {"no home found", 3, 0, 1, 70, 130},
                                           {"some homes found", 3, 2, 1, 5, 40},
                                           {"every home found", 14, 14, 0, 0, 0}}) {
        SCOPED_TRACE(c.what);
        for (int n = 0; n <= MAXSIDES; ++n) {
            s->contacted[n] = n >= 2 && n < 2 + c.contacted;
            s->homefound[n] = n >= 2 && n < 2 + c.homes;
        }
        // Side 0 and the side itself never count.
        s->contacted[0] = s->contacted[1] = s->homefound[0] = s->homefound[1] = 1;
        int ones = 0;
        for (int seed = 1; seed <= 200; ++seed) {
            init_xrandom(seed);
            const uint64_t before = random_draws;
            ones += exploring_needed(first);
            ASSERT_EQ(random_draws - before, static_cast<uint64_t>(c.draws));
        }
        EXPECT_GE(ones, c.low);
        EXPECT_LE(ones, c.high);
    }
}

TEST_F(StrategyTest, OperationTable)
{
    start();
    place(utype("trooper"), reds, 20, 20);
    reds->startx = reds->starty = 20;
    a_ai_op op{};
    register_mplayer(&op);
    EXPECT_STREQ(op.name, "mplayer");
    EXPECT_STREQ(op.help, "general AI that can play any game");
    EXPECT_EQ(op.test_compat, nullptr);
    for (bool present : {op.init != nullptr, op.init_turn != nullptr, op.decide_plan != nullptr,
                         op.react_to_task_result != nullptr, op.react_to_new_side != nullptr,
                         op.adjust_plan != nullptr, op.finish_movement != nullptr,
                         op.save_state != nullptr, op.theater_at != nullptr,
                         op.at_desig != nullptr})
        EXPECT_TRUE(present);
    a_unit *unit = unit_at(20, 20);
    EXPECT_EQ(op.adjust_plan(reds, unit), 1);
    review_theaters(reds);
    EXPECT_EQ(op.theater_at(reds, 20, 20), strategy->homefront->id);
    EXPECT_STREQ(op.at_desig(reds, 20, 20), "Home Front");
    // Init makes the record, estimates and decides.
    free_strategy(reds);
    op.init(reds);
    ASSERT_NE(side_strategy(reds), nullptr);
    EXPECT_EQ(side_strategy(reds)->initial_done, 1);
    EXPECT_EQ(side_strategy(reds)->points[1], 2);
    EXPECT_EQ(side_strategy(reds)->trytowin, 1);
}

// In a game of the "time" class the strategy notes, for each type that can
// develop, the type it should develop (the last of those that still need
// it), and each turn start marks a development under way as done once the
// side's tech reaches the level.
TEST_F(StrategyTest, DevelopmentInTimeGames)
{
    load("time");
    reds = side_n(1);
    ASSERT_NE(reds->tech, nullptr);
    game_class = find_game_class();
    ASSERT_EQ(game_class, gc_time);
    const int engineer = utype("engineer"), tank = utype("tank"), ship = utype("ship"),
              depot = utype("depot");
    struct Case {
        const char *what;
        int gameclass;
        int tank_tech, ship_tech;
        int engineer_on;  // -1: nothing to develop
    };
    for (const Case &c : std::vector<Case>{{"both needed, the last wins", gc_time, 0, 0, ship},
                                           {"ship reached", gc_time, 0, 3, tank},
                                           {"tank reached", gc_time, 4, 2, ship},
                                           {"both reached", gc_time, 4, 3, -1},
                                           {"not a time game", gc_standard, 0, 0, -1}}) {
        SCOPED_TRACE(c.what);
        game_class = c.gameclass;
        reds->tech[tank] = static_cast<int16_t>(c.tank_tech);
        reds->tech[ship] = static_cast<int16_t>(c.ship_tech);
        std::string debug = pelko_test::debug_output(dmfp, DebugM, [&] { create_strategy(reds); });
        strategy = side_strategy(reds);
        for (int u = 0; u < numutypes; ++u) {
            const bool develops = u == engineer && c.engineer_on >= 0;
            EXPECT_EQ(strategy->develop_status[u], develops ? develop_needed : develop_none)
                << u_type_name(u);
            EXPECT_EQ(strategy->develop_on[u], develops ? c.engineer_on : 0) << u_type_name(u);
        }
        // One line for each type the engineer could develop, none for the
        // depot (too slow) or the plane (needs no development).
        for (int t : {tank, ship}) {
            const bool needed = reds->tech[t] < u_tech_to_build(t) && c.gameclass == gc_time;
            const std::string line = std::string("engineer can develop on ") + u_type_name(t)
                                     + " (to level " + std::to_string(u_tech_to_build(t)) + ")\n";
            EXPECT_EQ(debug.find(line) != std::string::npos, needed) << line << debug;
        }
        EXPECT_EQ(debug.find("depot can develop"), std::string::npos);
        EXPECT_EQ(debug.find("on plane"), std::string::npos);
    }

    // The turn start: a development under way ends when the tech is there;
    // one only needed stays as it is.
    game_class = gc_time;
    reds->tech[tank] = reds->tech[ship] = 0;
    place(engineer, reds, 5, 5);
    create_strategy(reds);
    strategy = side_strategy(reds);
    strategy->develop_status[engineer] = develop_running;
    strategy->develop_on[engineer] = static_cast<int16_t>(ship);
    strategy->develop_status[depot] = develop_needed;
    strategy->develop_on[depot] = static_cast<int16_t>(tank);
    reds->tech[tank] = 4;
    reds->tech[ship] = 2;
    const std::string done = std::string(side_desig(reds)) + " has completed develop on ship\n";
    std::string debug = pelko_test::debug_output(dmfp, DebugM, [&] { mplayer_init_turn(reds); });
    EXPECT_EQ(strategy->develop_status[engineer], develop_running);
    EXPECT_EQ(debug.find("has completed develop"), std::string::npos);
    reds->tech[ship] = 3;
    debug = pelko_test::debug_output(dmfp, DebugM, [&] { mplayer_init_turn(reds); });
    EXPECT_EQ(strategy->develop_status[engineer], develop_done);
    EXPECT_EQ(strategy->develop_on[engineer], ship);
    EXPECT_EQ(strategy->develop_status[depot], develop_needed);
    EXPECT_NE(debug.find(done), std::string::npos) << debug;
    // Outside a time game nothing is looked at.
    strategy->develop_status[engineer] = develop_running;
    game_class = gc_standard;
    mplayer_init_turn(reds);
    EXPECT_EQ(strategy->develop_status[engineer], develop_running);
    game_class = gc_none;
}

int64_t fixed_clock() { return 1000000; }

// What each turn start of the game below left behind, by side: read after
// every pass that ran the side's turn start (two progress displays each).
struct a_game_log {
    int turn_of_pass = -1;  // the turn as the pass began
    size_t progress[3] = {0, 0, 0};
    std::vector<int> turns[3];
    std::vector<int> theaters[3];
    std::vector<int> goals[3];
    std::vector<int32_t> enemy_points[3];
};

size_t progress_of(int sidenum)
{
    size_t n = 0;
    for (const auto &c : headless::calls())
        n += c.name == "update_all_progress_displays" && c.args.size() == 1 && c.args[0] == sidenum;
    return n;
}

void note_turn(void *context) { static_cast<a_game_log *>(context)->turn_of_pass = g_turn(); }

void log_turn_starts(void *context, int)
{
    auto *log = static_cast<a_game_log *>(context);
    for (int n = 1; n <= 2; ++n) {
        const size_t now = progress_of(n);
        if (now == log->progress[n])
            continue;
        log->progress[n] = now;
        a_strategy *s = side_strategy(side_n(n));
        int theaters = 0;
        for (a_theater *t = s != nullptr ? s->theaters : nullptr; t != nullptr; t = t->next)
            ++theaters;
        log->turns[n].push_back(log->turn_of_pass);
        log->theaters[n].push_back(theaters);
        log->goals[n].push_back(s != nullptr ? s->numgoals : -1);
        log->enemy_points[n].push_back(s != nullptr ? s->points[3 - n] : -1);
    }
}

// Where each of the text's lines that start with the prefix begins.
std::vector<size_t> lines_starting(const std::string &text, const std::string &prefix)
{
    std::vector<size_t> at;
    for (size_t i = text.find(prefix); i != std::string::npos; i = text.find(prefix, i + 1))
        if (i == 0 || text[i - 1] == '\n')
            at.push_back(i);
    return at;
}

// Ten turns of a game whose two sides are both played by the machine
// player, set up as the game program does it: both players name
// "mplayer", the assignment of players starts the strategies, and the
// driver's pass runs the turn start of each side every turn, which builds
// and reviews the theaters, the goals and the strength estimates.
TEST_F(StrategyTest, HeadlessGameOfTenTurns)
{
    load("mplayer-field");
    wall_clock = fixed_clock;
    reds = side_n(1);
    blues = side_n(2);
    for (const Cell &c : std::vector<Cell>{{8, 20}, {9, 20}, {8, 21}})
        place(utype("trooper"), reds, c.x, c.y);
    place(utype("town"), reds, 7, 20);
    for (const Cell &c : std::vector<Cell>{{30, 20}, {31, 20}})
        place(utype("trooper"), blues, c.x, c.y);
    place(utype("town"), blues, 32, 20);
    std::string debug = pelko_test::debug_output(dmfp, DebugM, [&] {
        make_trial_assignments();
        for (int row = 1; row <= 2; ++row)
            set_ai_for_player(row, "mplayer");
        // Play starts once some side has a display; its units still move
        // only as the machine player plans.
        pelko_test::give_display(reds);
        assign_players_to_sides();
    });
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        a_side *side = side_n(n);
        ASSERT_NE(side->player, nullptr);
        EXPECT_STREQ(side->player->ai_type_name, "mplayer");
        ASSERT_GE(side->aitype, 1);
        EXPECT_STREQ(ai_type_name(side->aitype), "mplayer");
        // The assignment started the strategy and made the first estimates.
        ASSERT_NE(side_strategy(side), nullptr);
        EXPECT_EQ(side_strategy(side)->initial_done, 1);
        EXPECT_EQ(side_strategy(side)->theaters, nullptr);
    }
    headless::start_loaded_game();
    headless::clear();
    a_game_log log;
    headless::drive_options options;
    options.until_turn = 11;  // stops as turn 11 begins
    options.max_passes = 20000;
    options.before_pass = note_turn;
    options.after_pass = log_turn_starts;
    options.context = &log;
    headless::drive_result result;
    debug += pelko_test::debug_output(dmfp, DebugM,
                                      [&] { result = headless::drive_game(options); });
    ASSERT_FALSE(result.capped);
    EXPECT_FALSE(result.ended);
    EXPECT_EQ(g_turn(), 11);
    // The switch to the machine player asked for a turn start before the
    // game began (turn 0); then each turn began with one, turn 11's too.
    const std::vector<int> every_turn{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        a_side *side = side_n(n);
        a_strategy *s = side_strategy(side);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(side->ingame);
        // One turn start a turn, each showing two progress displays.
        EXPECT_EQ(log.turns[n], every_turn);
        EXPECT_EQ(log.progress[n], 24u);
        for (int theaters : log.theaters[n])
            EXPECT_GT(theaters, 1);
        // Won-game for itself, against the other sides, the vicinities of
        // its units and what it wants to know.
        for (int goals : log.goals[n])
            EXPECT_GE(goals, 8);
        EXPECT_EQ(s->trytowin, 1);
        EXPECT_EQ(side->willingtodraw, 0);
        EXPECT_EQ(s->points0[n], n == 1 ? 16 : 14);
        // Each side began by counting the other's real units, and kept that
        // count until the review of turn 10 counted what it sees.
        EXPECT_EQ(s->points0[3 - n], n == 1 ? 14 : 16);
        ASSERT_EQ(log.enemy_points[n].size(), every_turn.size());
        for (size_t turn = 0; turn < 10; ++turn)
            EXPECT_EQ(log.enemy_points[n][turn], s->points0[3 - n]) << "turn " << turn;
        EXPECT_NE(s->homefront, nullptr);
        EXPECT_STREQ(mplayer_at_desig(side, side->startx, side->starty), "Home Front");
        // Every turn start ran to its end and reviewed the theaters; the
        // strengths were estimated again only by the turn-10 review.
        const std::string who = side_desig(side);
        const std::vector<size_t> starts = lines_starting(debug, who + " mplayer init turn\n");
        const std::vector<size_t> done = lines_starting(debug, who + " mplayer init turn done\n");
        ASSERT_EQ(starts.size(), every_turn.size());
        EXPECT_EQ(done.size(), every_turn.size());
        EXPECT_EQ(lines_starting(debug, who + " theater \"Home Front\" at").size(),
                  every_turn.size());
        const std::vector<size_t> estimates = lines_starting(debug, who + " est curr streng");
        ASSERT_FALSE(estimates.empty());
        EXPECT_LT(estimates.front(), starts.front());
        EXPECT_GT(estimates.back(), starts[10]);
        EXPECT_EQ(std::count_if(estimates.begin(), estimates.end(),
                                [&](size_t at) { return at > starts.front() && at < starts[10]; }),
                  0);
    }
    EXPECT_NE(debug.find("updating strategy\n"), std::string::npos);
}

}  // namespace
}  // namespace movetest
