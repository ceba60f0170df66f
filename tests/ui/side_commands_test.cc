// The commands about sides and the game: trust, control, the machine
// player, conversion rates, doctrine, research, running free, the play
// rate, the draw, and the switches; and the copy-local commands refused in
// a networked game.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "core/tables.h"
#include "core/timestuff.h"
#include "core/util.h"
#include "tests/ui/ui_fixture.h"
#include "turns/run.h"
#include "world/side.h"

namespace {

using uitest::UiTest;

std::string title(a_side *side) { return short_side_title(side); }

// The summary tells each non-empty list in a fixed order, the sides of each
// in the order of the side list (the independents first).
TEST_F(UiTest, TrustAndItsSummary)
{
    line("trust");
    EXPECT_EQ(notices(), (std::vector<std::string>{
                             "We trust them, and vice versa: " + title(twos) + ".",
                             "We don't trust them, and vice versa: " + title(indepside) + ", "
                                 + title(threes) + ".",
                         }));
    line("trust Threes");
    EXPECT_TRUE(trusted_side(ones, threes));
    line("distrust Twos");
    EXPECT_FALSE(trusted_side(ones, twos));
    line("trust Independents");
    line("trust Ones", indepside);
    headless::clear();
    line("distrust");
    EXPECT_EQ(notices(), (std::vector<std::string>{
                             "We trust them, and vice versa: " + title(indepside) + ".",
                             "We trust them, but they don't trust us: " + title(threes) + ".",
                             "They trust us, but we don't trust them: " + title(twos) + ".",
                         }));
    headless::clear();
    line("trust nobody");
    line("trust Ones");
    line("distrust 1");
    EXPECT_EQ(errors(), (std::vector<std::string>{"No side matching \"nobody\"",
                                                  "We're not confused about trusting ourselves!",
                                                  "We're not confused about trusting ourselves!"}));
}

TEST_F(UiTest, SubmitAndRelease)
{
    line("release");
    line("release Nobody");
    line("release Ones");
    line("release Twos");
    line("submit");
    line("submit Ones");
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "No side given to release!", "Can't get a side from \"Nobody\"!",
                            "Can't release ourselves!?", "You don't control " + title(twos) + "!",
                            "No side given to submit to!", "Can't submit to ourselves!?"}));
    EXPECT_EQ(ones->controlled_by, nullptr);
    headless::clear();
    line("submit Twos");
    EXPECT_EQ(ones->controlled_by, twos);
    // Already controlled: told so, and the command goes on (to a request
    // that the rules refuse).
    line("submit Nobody");
    EXPECT_EQ(errors(), (std::vector<std::string>{"You are already controlled by " + title(twos) + "!",
                                                  "Can't get a side from \"Nobody\"!"}));
    line("submit Threes");
    EXPECT_EQ(ones->controlled_by, twos);
    headless::clear();
    line("release Ones", twos);
    EXPECT_EQ(ones->controlled_by, nullptr);
    EXPECT_TRUE(errors().empty());
}

TEST_F(UiTest, MachinePlayerOfTheSide)
{
    ones->player = add_player();
    line("ai");
    EXPECT_STREQ(ones->player->ai_type_name, "mplayer");
    line("ai");
    EXPECT_EQ(ones->player->ai_type_name, nullptr);
    line("ai mplayer");
    EXPECT_STREQ(ones->player->ai_type_name, "mplayer");
    line("ai none");
    EXPECT_EQ(ones->player->ai_type_name, nullptr);
    // The request is told to the side, then every side hears the change.
    std::vector<std::string> wants;
    for (const std::string &n : pelko_test::undated_notice_texts_of(ones))
        if (n.rfind("Want", 0) == 0)
            wants.push_back(n);
    EXPECT_EQ(wants, (std::vector<std::string>{
                             "Want to have AI mplayer running this side.",
                             "Want to have no AI running this side.",
                             "Want to have AI mplayer running this side.",
                             "Want to have no AI running this side.",
                         }));
    headless::clear();
    line("ai +");
    EXPECT_EQ(ones->ai_may_resign, 1);
    line("ai -");
    EXPECT_EQ(ones->ai_may_resign, 0);
    line("ai ?");
    std::vector<std::string> expected = {"AI may decide to draw or resign.",
                                         "AI may only recommend whether to draw or resign."};
    for (const char *n = next_ai_type_name(nullptr); n != nullptr; n = next_ai_type_name(n))
        expected.push_back(std::string(" ") + n + " - " + ai_type_help(find_ai_type(n)));
    EXPECT_GE(expected.size(), 3u);
    EXPECT_EQ(notices(), expected);
    EXPECT_EQ(ones->player->ai_type_name, nullptr);
}

TEST_F(UiTest, ConversionRates)
{
    int ore = mtype("ore"), coal = mtype("coal");
    line("c-rate 30 10");
    ASSERT_NE(ones->c_rates, nullptr);
    EXPECT_EQ(ones->c_rates[ore], 30);
    EXPECT_EQ(ones->c_rates[coal], 10);
    // Fewer numbers than targets: the rest are 0; huge ones are clamped.
    line("c-rate 99999999999");
    EXPECT_EQ(ones->c_rates[ore], 32767);
    EXPECT_EQ(ones->c_rates[coal], 0);
    line("c-rate");
    line("c-rate 0 0");
    EXPECT_EQ(notices(), (std::vector<std::string>{"Fuel conversion rates:   ore 75%  coal 25%",
                                                   "Fuel conversion rates:   ore 100%  coal 0%",
                                                   "Fuel conversion rates:   ore 100%  coal 0%",
                                                   "Fuel conversion rates:   ore 0%  coal 0%"}));
}

TEST_F(UiTest, Doctrine)
{
    line("doctrine set steady resupply 70");
    EXPECT_EQ(ones->default_doctrine->resupply_percent, 70);
    line("doctrine set");
    line("doctrine help");
    line("doctrine other things");
    EXPECT_EQ(notices(), (std::vector<std::string>{"Set what?",
                                                   "Doctrine set <doct-name> <property> <value>",
                                                   "\"doctrine\" alone to see current settings"}));
    headless::clear();
    line("doctrine");
    std::vector<std::string> listing = notices();
    ASSERT_FALSE(listing.empty());
    EXPECT_EQ(listing[0], "Doctrines available: steady");
    EXPECT_GT(listing.size(), 1u);
}

TEST_F(UiTest, Research)
{
    set_g_side_can_research(1);
    line("research iron");
    line("research zinc");
    EXPECT_EQ(errors(), (std::vector<std::string>{"Ambiguous: \"iron\"",
                                                  "Not a valid advance: \"zinc\""}));
    headless::clear();
    line("research whe");
    EXPECT_EQ(ones->current_advance, 2);
    line("research");
    line("research nothing");
    EXPECT_EQ(ones->current_advance, -1);
    line("research");
    EXPECT_EQ(notices(), (std::vector<std::string>{
                             "Your wise men will search for the secret of wheel.",
                             "Your wise men are 0/5 of the way to achieving wheel.",
                             "Next advances: iron, iron-working, wheel, copper",
                             "Bronze, steel",
                             "Your wise men will rest now.",
                             "Your wise men are resting.",
                             "Next advances: iron, iron-working, wheel, copper",
                             "Bronze, steel",
                         }));
    set_g_side_can_research(0);
    headless::clear();
    line("research wheel");
    EXPECT_EQ(errors(), std::vector<std::string>{"Side cannot do research."});
}

const char *const how_to_run_free =
    "Run free for how many turns? Type the count before the command (\"3o run\") or after it "
    "(\"o run 3\").";

// The count of turns is the argument, else the prefix; a side given a
// count runs free from the turn under way, or between two turns from the
// next.  Without a count (none, 0 or less) nothing runs, and the side is
// told how to give one.
TEST_F(UiTest, RunningFreeTakesItsCountFromTheArgumentOrThePrefix)
{
    struct run_case {
        const char *text;
        int prefix;
        bool between_turns;
        const char *told;
        int32_t count;  // 0: nothing runs
    } cases[] = {
        {"run 1", -1, false, "Running free for 1 turn.", 1},
        {"run", 3, false, "Running free for 3 turns.", 3},
        {"run 2", 5, false, "Running free for 2 turns.", 2},
        {"run 4", -1, true, "Running free for 4 turns.", 4},
        {"run 9999999999", -1, false, "Running free for 2147483647 turns.", INT32_MAX},
        {"run", -1, false, how_to_run_free, 0},
        {"run 0", -1, false, how_to_run_free, 0},
        {"run", 0, false, how_to_run_free, 0},
        {"run -5", 7, false, how_to_run_free, 0},
    };
    beforestart = 0;
    set_g_turn(6);
    for (const run_case &c : cases) {
        SCOPED_TRACE(c.text + std::string(" prefix ") + std::to_string(c.prefix));
        reset_commands();
        headless::clear();
        ones->autofinish = 0;
        at_turn_start = c.between_turns ? 1 : 0;
        line(c.text, ones, c.prefix);
        EXPECT_EQ(notices(), std::vector<std::string>{c.told});
        EXPECT_EQ(autofinish_count, c.count);
        EXPECT_EQ(ones->autofinish, c.count > 0 ? 1 : 0);
        EXPECT_EQ(autofinish_start, c.count == 0 ? 0 : c.between_turns ? 7 : 6);
    }
}

// The Ones still have something to do: their research waits for an
// area.
void give_ones_something_to_do()
{
    set_g_side_can_research(1);
    side_n(1)->current_advance = -3;
}

// After each pass, the turn of the side running free on this copy ends
// once it has reached its last priority level, once a turn, while the
// game is under way and the side in it; a turn past the count tells the
// side, and its turns wait for it again.  A side that has nothing left to
// do ends its turn by itself there.
TEST_F(UiTest, ARunningFreeSidesTurnEndsAtTheLastPriorityLevelForItsCount)
{
    give_ones_something_to_do();
    struct pass_case {
        const char *what;
        void (*set)();
        bool ends;
    } cases[] = {
        {"the last level of a turn under way", [] {}, true},
        {"nothing left to do", [] { side_n(1)->current_advance = -1; }, false},
        {"a lower level", [] { cur_unit_priority = lowest_unit_priority - 1; }, false},
        {"before the start", [] { beforestart = 1; }, false},
        {"between two turns", [] { at_turn_start = 1; }, false},
        {"while a side designs", [] { numdesigners = 1; }, false},
        {"once the game is over", [] { endofgame = 1; }, false},
        {"the side out of the game", [] { side_n(1)->ingame = 0; }, false},
    };
    for (const pass_case &c : cases) {
        SCOPED_TRACE(c.what);
        reset_commands();
        beforestart = at_turn_start = endofgame = numdesigners = 0;
        ones->ingame = 1;
        ones->finishedturn = 0;
        ones->current_advance = -3;
        cur_unit_priority = lowest_unit_priority = 2;
        set_g_turn(3);
        line("run 2");
        headless::clear();
        c.set();
        end_running_free_turn();
        EXPECT_EQ(ones->finishedturn != 0, c.ends);
        EXPECT_EQ(notices(), std::vector<std::string>{});
        EXPECT_EQ(autofinish_count, 2);
    }
    reset_commands();
    numdesigners = endofgame = 0;
    ones->ingame = 1;
    ones->finishedturn = 0;
    ones->current_advance = -3;
    line("run 2");
    headless::clear();
    end_running_free_turn();
    EXPECT_EQ(ones->finishedturn, 1);
    // The end of a turn is asked for once: on a client the master's answer
    // takes some passes to come back.
    ones->finishedturn = 0;
    end_running_free_turn();
    EXPECT_EQ(ones->finishedturn, 0);
    // The next turn, the last of the count, ends too.
    set_g_turn(4);
    end_running_free_turn();
    EXPECT_EQ(ones->finishedturn, 1);
    EXPECT_EQ(notices(), std::vector<std::string>{});
    // The turn after it is the player's again, and the side is told once.
    ones->finishedturn = 0;
    set_g_turn(5);
    end_running_free_turn();
    end_running_free_turn();
    EXPECT_EQ(ones->finishedturn, 0);
    EXPECT_EQ(notices(), std::vector<std::string>{"Done running free: your turns wait for you again."});
    EXPECT_EQ(autofinish_count, 0);
    set_g_turn(6);
    end_running_free_turn();
    EXPECT_EQ(ones->finishedturn, 0);
    EXPECT_EQ(notices().size(), 1u);
}

TEST_F(UiTest, RateAndDraw)
{
    line("rate 10 20");
    EXPECT_EQ(slow_play_rate, 10);
    EXPECT_EQ(fast_play_rate, 20);
    // A missing number reads as 0, which the play rate refuses.
    line("rate 7");
    EXPECT_EQ(slow_play_rate, 10);
    EXPECT_EQ(pelko_test::report_texts(),
              std::vector<std::string>{"Bad play rates slow=7 fast=0, ignoring"});
    line("rate 0 9999999999");
    EXPECT_EQ(fast_play_rate, INT32_MAX);
    line("draw");
    EXPECT_EQ(ones->willingtodraw, 1);
    EXPECT_EQ(ones->prefixarg, 1);
    line("draw", ones, 0);
    EXPECT_EQ(ones->willingtodraw, 0);
}

TEST_F(UiTest, Switches)
{
    int logged = warnings_logged;
    line("Wlog");
    EXPECT_EQ(warnings_logged, !logged);
    line("Wlog");
    EXPECT_EQ(warnings_logged, logged);
    int g = DebugG;
    line("DG");
    EXPECT_EQ(DebugG, !g);
    line("DG");
    // Every side with a display is told.
    const long shown = num_active_displays();
    EXPECT_EQ(shown, 4);
    std::vector<std::string> n = notices();
    EXPECT_EQ(std::count(n.begin(), n.end(), "Warnings now being logged in \"Pelko.Warnings\".\n")
                  + std::count(n.begin(), n.end(), "Warnings will not be logged.\n"),
              2 * shown);
    EXPECT_EQ(std::count(n.begin(), n.end(), "Graphics debugging: 1"), shown);
    headless::set_active(twos, false);
    EXPECT_EQ(num_active_displays(), 3);
    int redraws = 0;
    for (const auto &c : headless::calls())
        redraws += c.name == "update_everything";
    EXPECT_EQ(redraws, 2);
}

// On a client, running free asks the master to end the turn it was asked
// in, by its number; every copy ends the side's turn for such a request
// only while that turn is under way and the side has not ended it, so a
// request that comes late changes nothing.  A finish without a turn ends
// the turn under way, whichever it is.
TEST_F(UiTest, RunningFreeEndsOnlyTheTurnItAskedFor)
{
    give_ones_something_to_do();
    beforestart = at_turn_start = 0;
    cur_unit_priority = lowest_unit_priority = 2;
    set_g_turn(3);
    line("run 2");
    std::vector<std::string> sent;
    static std::vector<std::string> *log;
    log = &sent;
    my_rid = 2;
    master_rid = 1;
    numremotes = 2;
    online[1] = online[2] = 1;
    packet_sender = [](int32_t, const char *text) {
        log->push_back(text);
        return 1;
    };
    end_running_free_turn();
    EXPECT_EQ(sent, std::vector<std::string>{"S1 fin 3"});
    EXPECT_EQ(ones->finishedturn, 0);
    my_rid = 0;
    numremotes = 0;
    struct finish_case {
        const char *what;
        int32_t turn;         // the turn asked for
        int turn_now;         // the turn under way here
        bool between_turns;
        bool finished;        // the side has ended the turn already
        bool ends;
    } cases[] = {
        {"the turn asked for", 3, 3, false, false, true},
        {"a turn that is over", 3, 4, false, false, false},
        {"a turn to come", 5, 4, false, false, false},
        {"the turn asked for, once over", 3, 3, true, false, false},
        {"the turn asked for, already ended", 3, 3, false, true, false},
        {"any turn", 0, 4, false, false, true},
    };
    for (const finish_case &c : cases) {
        SCOPED_TRACE(c.what);
        set_g_turn(c.turn_now);
        at_turn_start = c.between_turns ? 1 : 0;
        ones->finishedturn = c.finished ? 1 : 0;
        ones->total_time_used = 0;
        ones->turn_start_time = wall_clock() - 1000;
        finish_turn_in(ones, c.turn);
        EXPECT_EQ(ones->finishedturn != 0, c.ends || c.finished);
        // A turn ended already is not ended again: its time is not taken
        // twice.
        EXPECT_EQ(ones->total_time_used > 0, c.ends);
    }
}

// give, take, c-rate and gdl change this copy only, so a networked game
// refuses them; the other commands go to the master as packets.
TEST_F(UiTest, CopyLocalCommandsInANetworkedGame)
{
    std::vector<std::string> sent;
    static std::vector<std::string> *log;
    log = &sent;
    my_rid = master_rid = 1;
    numremotes = 2;
    online[1] = online[2] = 1;
    packet_sender = [](int32_t, const char *text) {
        log->push_back(text);
        return 1;
    };
    a_unit *t = unit("trooper");
    int fuel = mtype("fuel");
    t->supply[fuel] = 10;
    place(utype("ship"), ones, 4, 3);
    key('g', t);
    key('t', t);
    line("c-rate 5 5");
    line("gdl (set last-turn 77)");
    EXPECT_EQ(errors(), std::vector<std::string>(4, "Not available in a networked game."));
    EXPECT_EQ(t->supply[fuel], 10);
    EXPECT_TRUE(ones->c_rates == nullptr || ones->c_rates[mtype("ore")] == 0);
    EXPECT_NE(g_last_turn(), 77);
    EXPECT_TRUE(sent.empty());
    line("trust Threes");
    EXPECT_TRUE(trusted_side(ones, threes));
    EXPECT_EQ(sent.size(), 1u);
}

}  // namespace
