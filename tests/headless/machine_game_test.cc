// Games played by machine players alone, without a screen, each in a
// process of its own: two nations of the isles game under the general
// machine player and its free towns under the independents' player play
// fifty turns in which every turn ends by the engine's rules, and two
// processes write the same saved game; a game of the "time" class takes
// its builders through development to the developed type; and a game
// saved halfway and loaded again plays on with the first strength
// estimates it saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/mplayer.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/timestuff.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "gdl/write.h"
#include "headless/digest.h"
#include "headless/driver.h"
#include "headless/startup.h"
#include "plans/plan.h"
#include "plans/task.h"
#include "setup/init.h"
#include "tests/support/child.h"
#include "tests/support/headless_start.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"
#include "tests/support/world_build.h"
#include "turns/run.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

constexpr int kTurns = 50;
constexpr int kHalf = 25;

int64_t pinned_clock() { return 946684800; }

std::string fixture_lib() { return std::string(PELKO_TEST_DATA_DIR) + "/lib"; }
// The machine players' own test modules, among them "time".
std::string ai_lib() { return std::string(PELKO_SOURCE_DIR) + "/tests/ai/lib"; }

// The start of the program on a command line, up to the launch of the game
// and its first pass.  Side 1 is watched on the headless display; every
// side has a machine player.
bool start_game(std::vector<std::string> words)
{
    reset_engine();
    wall_clock = pinned_clock;
    warnings_logged = 0;
    words.insert(words.begin(), "pelko");
    pelko_test::start_up_headless(words);
    if (mainmodule == nullptr || !mainmodule->loaded)
        return false;
    return headless::launch_game() == 1;
}

std::vector<std::string> new_game_words(const char *module, int seed, int sides)
{
    std::vector<std::string> words = {"-g",     module, "-L", fixture_lib(), "-L", ai_lib(),
                                      "-R",     std::to_string(seed),        "-r",
                                      "watch,mplayer@headless"};
    for (int s = 2; s <= sides; ++s)
        words.push_back(",mplayer");
    return words;
}

// What the machine players did, gathered after every pass.
struct Watch {
    std::map<int, std::pair<int, int>> start;  // unit id -> first cell
    int moved = 0;                              // units seen off their first cell
    std::set<int> seen_moving;
    std::set<int> seen_carried;
    int carried = 0;                            // units seen aboard a unit that moves
    int develop_assigned = 0;   // passes with a builder whose first task develops
    int develop_running = 0;    // passes with a development under way
    int develop_done = 0;       // passes with a development finished
};

void remember_start(Watch *w)
{
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        if (in_play(unit))
            w->start[unit->id] = {unit->x, unit->y};
}

void watch_pass(void *context, int)
{
    Watch *w = static_cast<Watch *>(context);
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (!in_play(unit))
            continue;
        if (unit->transport != nullptr && u_speed(unit->transport->type) > 0
            && w->seen_carried.insert(unit->id).second)
            ++w->carried;
        if (w->seen_moving.count(unit->id) != 0)
            continue;
        auto it = w->start.find(unit->id);
        if (it != w->start.end() && it->second != std::make_pair<int, int>(unit->x, unit->y)) {
            w->seen_moving.insert(unit->id);
            ++w->moved;
        }
    }
    a_side *side = side_n(1);
    a_strategy *s = side_strategy(side);
    if (s == nullptr || s->develop_status == nullptr)
        return;
    bool assigned = false, running = false, done = false;
    for (int u = 0; u < numutypes; ++u) {
        running |= s->develop_status[u] == develop_running;
        done |= s->develop_status[u] == develop_done;
    }
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        if (unit->side == side && in_play(unit) && unit->plan != nullptr
            && unit->plan->tasks != nullptr)
            assigned |= unit->plan->tasks->type == TASK_DEVELOP
                        && unit->plan->type == PLAN_IMPROVING;
    w->develop_assigned += assigned;
    w->develop_running += running;
    w->develop_done += done;
}

// The facts a child prints about its game, one a line: a word and a value.
void print_facts(const headless::drive_result &r, const Watch &w)
{
    printf("turn %d\n", g_turn());
    printf("ended %d\n", endofgame ? 1 : 0);
    printf("capped %d\n", r.capped ? 1 : 0);
    printf("forced %lld\n", static_cast<long long>(r.forced_finishes));
    printf("idle %lld\n", static_cast<long long>(r.idle_finishes));
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        printf("player %d %s %d\n", side_number(side),
               side->player != nullptr && side->player->ai_type_name != nullptr
                   ? side->player->ai_type_name
                   : "none",
               side->ai != nullptr ? 1 : 0);
    printf("moved %d\n", w.moved);
    printf("carried %d\n", w.carried);
    int built = 0, fought = 0;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (side->gain_counts == nullptr || side->loss_counts == nullptr)
            continue;
        for (int u = 0; u < numutypes; ++u) {
            built += side->gain_counts[u * num_gain_reasons + build_gain];
            fought += side->loss_counts[u * num_loss_reasons + combat_loss]
                      + side->loss_counts[u * num_loss_reasons + capture_loss];
        }
    }
    // Hits that killed nobody count too.
    if (history != nullptr)
        for (a_histevent *e = history->next; e != history; e = e->next)
            fought += e->type == H_UNIT_DAMAGED;
    printf("built %d\n", built);
    printf("fought %d\n", fought);
    printf("develop %d %d %d\n", w.develop_assigned > 0, w.develop_running > 0,
           w.develop_done > 0);
}

// The sides of the isles game, the independents first.
constexpr int kSides = 3;

// One side's estimates as "SIDE done D: points by side | units by side and
// type".
std::string estimates_line(int side, int done, const int32_t *points, int32_t *const *strengths)
{
    std::ostringstream line;
    line << side << " done " << done << ":";
    for (int n = 0; n < kSides; ++n)
        line << " " << points[n];
    line << " |";
    for (int n = 0; n < kSides; ++n)
        for (int u = 0; u < numutypes; ++u)
            line << " " << strengths[n][u];
    return line.str();
}

// The first estimates of every side with a strategy record, as "first
// ...", and what a count of the complete units now would give in their
// place, as "now ...".
void print_first_estimates()
{
    std::vector<int32_t> counted(static_cast<size_t>(kSides * numutypes), 0);
    int32_t points[kSides] = {};
    int32_t *rows[kSides];
    for (int n = 0; n < kSides; ++n)
        rows[n] = counted.data() + n * numutypes;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        const int n = side_number(unit->side);
        if (n >= 0 && n < kSides && unit->hp > 0 && completed(unit)) {
            ++rows[n][unit->type];
            points[n] += u_point_value(unit->type);
        }
    }
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        a_strategy *s = side_strategy(side);
        if (s == nullptr || s->strengths0[0] == nullptr)
            continue;
        printf("first %s\n",
               estimates_line(side_number(side), s->initial_done, s->points0, s->strengths0).c_str());
        printf("now %s\n", estimates_line(side_number(side), 1, points, rows).c_str());
    }
}

headless::drive_result drive_to(int turn, Watch *w)
{
    headless::drive_options options;
    options.until_turn = turn;
    options.max_passes = 200000;
    options.finish_machine_sides = true;
    options.after_pass = watch_pass;
    options.context = w;
    return headless::drive_game(options);
}

void save_and_digest(const std::string &path)
{
    uint64_t digest = 0;
    if (!write_entire_game_state(path.c_str()) || !headless::fnv1a_file(path.c_str(), &digest))
        std::exit(4);
    printf("digest %016llx\n", static_cast<unsigned long long>(digest));
}

struct Game {
    std::map<std::string, std::vector<std::string>> facts;  // word -> values in order
    std::string save;
    std::string err;
    int status = -1;

    std::string fact(const std::string &word, size_t i = 0) const
    {
        auto it = facts.find(word);
        return it != facts.end() && i < it->second.size() ? it->second[i] : "?";
    }
    int number(const std::string &word) const { return std::atoi(fact(word).c_str()); }
};

Game collect(const pelko_test::ChildRun &run, const std::string &save)
{
    Game g;
    g.status = run.status;
    g.err = run.err;
    g.save = save;
    for (const std::string &line : pelko_test::lines_of(run.out)) {
        size_t space = line.find(' ');
        if (space != std::string::npos)
            g.facts[line.substr(0, space)].push_back(line.substr(space + 1));
    }
    return g;
}

// The isles game for fifty turns from the seed.
Game play_isles(int seed)
{
    pelko_test::TempDir out;
    pelko_test::ChildRun run = pelko_test::run_in_child([&] {
        if (!start_game(new_game_words("machine-isles", seed, 2)))
            std::exit(3);
        Watch w;
        remember_start(&w);
        headless::drive_result r = drive_to(kTurns, &w);
        print_facts(r, w);
        save_and_digest(out.file("isles.plk"));
    });
    return collect(run, out.read("isles.plk"));
}

// Turn 50 reached, or the game over by its scorekeeper, with no turn ended
// by the driver for a machine player.
void expect_played_out(const Game &g)
{
    ASSERT_EQ(g.status, 0) << g.err;
    EXPECT_EQ(g.number("capped"), 0);
    EXPECT_EQ(g.number("forced"), 0);
    EXPECT_EQ(g.number("idle"), 0);
    if (g.number("ended") == 0) {
        EXPECT_EQ(g.number("turn"), kTurns);
    }
}

TEST(MachineGame, TwoNationsAndTheIndependentsPlayFiftyTurnsAlike)
{
    const Game first = play_isles(3);
    expect_played_out(first);
    EXPECT_EQ(first.number("ended"), 0);
    // Both nations under the general player and the free towns under the
    // independents' player, each with its state here.
    EXPECT_EQ(first.facts.at("player"),
              (std::vector<std::string>{"0 iplayer 1", "1 mplayer 1", "2 mplayer 1"}));
    // The players moved units, carried some across the water, built and
    // fought.
    EXPECT_GT(first.number("moved"), 3);
    EXPECT_GT(first.number("carried"), 0);
    EXPECT_GT(first.number("built"), 0);
    EXPECT_GT(first.number("fought"), 0);

    const Game again = play_isles(3);
    expect_played_out(again);
    EXPECT_EQ(first.fact("digest"), again.fact("digest"));
    EXPECT_TRUE(first.save == again.save) << "the saved games differ";
    EXPECT_EQ(first.facts, again.facts);

    const Game other = play_isles(4);
    expect_played_out(other);
    EXPECT_NE(first.fact("digest"), other.fact("digest"));
}

// The game of the "time" class, with builders for both sides: a builder is
// set to develop the ship, the side reaches the ship's level and the
// development is done, and the builders then turn to building ships.
TEST(MachineGame, TheTimeClassDevelopsAndUpgrades)
{
    pelko_test::ChildRun run = pelko_test::run_in_child([&] {
        if (!start_game(new_game_words("machine-time", 3, 2)))
            std::exit(3);
        printf("class %d\n", find_game_class());
        Watch w;
        remember_start(&w);
        headless::drive_result r;
        const std::string said =
            pelko_test::debug_output(dmfp, DebugM, [&] { r = drive_to(12, &w); });
        print_facts(r, w);
        const int ship = pelko_test::utype_named("ship");
        printf("tech %d\n", side_n(1)->tech[ship]);
        for (const char *line :
             {"will develop for s1 Reds on ship (to level 3)", "s1 Reds has completed develop on ship",
              "will start upgrading to ship", "will develop for s2 Blues on ship (to level 3)",
              "s2 Blues has completed develop on ship"})
            printf("said %d %s\n", said.find(line) != std::string::npos ? 1 : 0, line);
    });
    const Game g = collect(run, "");
    ASSERT_EQ(g.status, 0) << g.err;
    EXPECT_EQ(g.number("class"), 2);
    EXPECT_EQ(g.number("capped"), 0);
    EXPECT_EQ(g.number("forced"), 0);
    EXPECT_EQ(g.number("turn"), 12);
    // Assigned to develop, developing, done; the side at the ship's level.
    EXPECT_EQ(g.fact("develop"), "1 1 1");
    EXPECT_EQ(g.number("tech"), 3);
    for (const std::string &said : g.facts.at("said"))
        EXPECT_EQ(said.substr(0, 2), "1 ") << said;
}

// A game saved at turn 25 and loaded again: the machine players start
// anew from the loaded game, take their first estimates from the saved
// ai-data rather than from the units now in play, and play on to turn 50.
TEST(MachineGame, AGameSavedHalfwayPlaysOnWithItsFirstEstimates)
{
    pelko_test::TempDir out;
    const std::string half = out.file("half.g");
    pelko_test::ChildRun first_half = pelko_test::run_in_child([&] {
        if (!start_game(new_game_words("machine-isles", 9, 2)))
            std::exit(3);
        Watch w;
        remember_start(&w);
        headless::drive_result r = drive_to(kHalf, &w);
        print_facts(r, w);
        print_first_estimates();
        if (!write_entire_game_state(half.c_str()))
            std::exit(4);
    });
    const Game saved = collect(first_half, out.read("half.g"));
    ASSERT_EQ(saved.status, 0) << saved.err;
    ASSERT_EQ(saved.number("ended"), 0) << "the game ended before it could be saved";
    ASSERT_EQ(saved.number("turn"), kHalf);
    EXPECT_EQ(saved.number("forced"), 0);
    ASSERT_NE(saved.save.find("ai-data"), std::string::npos);

    pelko_test::ChildRun second_half = pelko_test::run_in_child([&] {
        if (!start_game({"-f", half, "-L", fixture_lib(), "-r", "watch,mplayer@headless",
                         ",mplayer"}))
            std::exit(3);
        print_first_estimates();
        Watch w;
        remember_start(&w);
        headless::drive_result r = drive_to(kTurns, &w);
        print_facts(r, w);
    });
    const Game resumed = collect(second_half, "");
    expect_played_out(resumed);
    // The free towns under the independents' player again (its id is 0),
    // and no side made anew for it.
    EXPECT_EQ(resumed.facts.at("player"),
              (std::vector<std::string>{"0 iplayer 1", "1 mplayer 1", "2 mplayer 1"}));
    // Both nations under the general player again.
    const std::vector<std::string> &players = resumed.facts.at("player");
    EXPECT_NE(std::find(players.begin(), players.end(), "1 mplayer 1"), players.end());
    EXPECT_NE(std::find(players.begin(), players.end(), "2 mplayer 1"), players.end());
    // The estimates of both nations' players, restored from the saved
    // game; estimated anew they would count what is there now.
    ASSERT_EQ(saved.facts.at("first").size(), 2u);
    EXPECT_NE(saved.facts.at("first"), saved.facts.at("now"));
    EXPECT_EQ(resumed.facts.at("first"), saved.facts.at("first"));
    EXPECT_GT(resumed.number("moved"), 0);
}

}  // namespace
