// The turn-start and turn-end drivers: their order as the front end and the
// debug stream see it, the last turn, requested sides, tech leakage,
// attrition of tooling and construction points, the counters, the points
// of the first turn, checkpoints and the player spec text.
#include "tests/turns/turns_fixture.h"

#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "ai/ai.h"
#include "core/tables.h"
#include "plans/plan.h"
#include "tests/support/tempdir.h"
#include "text/nlang.h"
#include "world/history.h"

namespace turnstest {
namespace {

namespace fs = std::filesystem;

// Positions of the items in out, in order; -1 for one missing.
std::vector<long> positions(const std::string &out, const std::vector<std::string> &items)
{
    std::vector<long> at;
    for (const std::string &item : items) {
        // Each search starts again at the head of the text, so the result is the first occurrence
        // of every item, whatever the order of the items asked for.
        size_t p = out.find(item);
        at.push_back(p == std::string::npos ? -1 : static_cast<long>(p));
    }
    return at;
}

TEST_F(TurnsTest, TurnStartOrderSeenThroughDisplaysAndDebug)
{
    load();
    std::string out = debug_of([] { run_game(10); });
    auto names = call_names();
    // The progress display opens the turn's calculations, the sides' turn
    // displays follow, the points are shown unit by unit, and the pass's
    // own progress display and research displays close it.
    auto first = [&](const std::string &name) {
        // A name that was not called gives names.size(), which is less than no other position, so
        // it fails as the earlier side of a comparison.
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    // Counted from the back: for the calls a, b, a the reverse search stops at once and 3 - 0 - 1
    // gives 2, the place of the last a.
    auto last = [&](const std::string &name) {
        return names.rend() - std::find(names.rbegin(), names.rend(), name) - 1;
    };
    ASSERT_FALSE(names.empty());
    EXPECT_LT(first("update_all_progress_displays"), first("update_turn_display"));
    EXPECT_LT(first("update_turn_display"), first("place_legends"));
    EXPECT_LT(first("place_legends"), first("update_area_display"));
    EXPECT_LT(last("update_area_display"), first("update_unit_acp_display"));
    // The progress display is called both at the start and at the end of the calculations, so its
    // first call is compared above and its last call here.
    EXPECT_LT(last("update_unit_acp_display"), last("update_all_progress_displays"));
    EXPECT_LT(last("update_all_progress_displays"), first("update_research_display"));
    // One turn display per side, points for every unit that can act.
    EXPECT_EQ(count_calls("update_turn_display"), numtotsides);
    EXPECT_EQ(count_calls("update_unit_acp_display"), 5);
    std::string banner = "##### TURN 1 (" + std::string(absolute_date_string(1)) + ") #####\n";
    auto at = positions(out, {banner, "seconds to calc at turn start\n",
                              "Action vector for"});
    // A missing item has position -1, which would pass the less-than checks below as the earlier
    // one, so presence is checked first.
    for (long p : at)
        EXPECT_GE(p, 0) << out;
    EXPECT_LT(at[0], at[1]);
    EXPECT_LT(at[1], at[2]);
}

TEST_F(TurnsTest, TurnStartSortsUnitsGivesPointsClearsCountersAndTheSavedFlag)
{
    load();
    a_unit *soldier = unit("red-soldier");
    a_unit *scout = unit("red-scout");
    // Out of id order in the side's list, with leftovers of an earlier turn.
    unlink_unit(soldier);
    // The list is a ring through unithead, whose prev is the last unit: the soldier goes behind
    // the scout and only sorting can bring it back to the front.
    insert_unit_after(side_n(1)->unithead->prev, soldier);
    // Seven is more than the soldier gets in a turn, so a carry-over on turn 1 would show as
    // something other than the 2 expected below.
    soldier->act->acp = 7;
    soldier->buildingdone = 1;
    soldier->researchdone = 1;
    soldier->plan->reserve = 1;
    side_n(1)->finishedturn = 1;
    // The flag says the saved game matches the one in memory; starting a turn changes the game, so
    // it must be 0 afterwards.
    gamestatesafe = 1;
    run_game(10);
    auto units = pelko_test::side_units(side_n(1));
    ASSERT_GE(units.size(), 2u);
    EXPECT_EQ(units[0], soldier);
    EXPECT_EQ(units[1], scout);
    // Turn 1: nothing carries over.
    EXPECT_EQ(soldier->act->acp, 2);
    EXPECT_EQ(soldier->act->initacp, 2);
    EXPECT_EQ(scout->act->acp, 4);
    EXPECT_EQ(soldier->buildingdone, 0);
    EXPECT_EQ(soldier->researchdone, 0);
    EXPECT_EQ(soldier->plan->reserve, 0);
    EXPECT_EQ(side_n(1)->finishedturn, 0);
    EXPECT_EQ(gamestatesafe, 0);
}

TEST_F(TurnsTest, PointsCarryOverFromTheSecondTurn)
{
    load();
    start_first_turn();
    a_unit *soldier = unit("red-soldier");
    // A debt of one point: the second turn adds the soldier's 2 points to it, -1 + 2 = 1, where a
    // fresh start would give 2.
    soldier->act->acp = -1;
    run_turn_start();
    EXPECT_EQ(g_turn(), 2);
    EXPECT_EQ(soldier->act->acp, 1);
}

TEST_F(TurnsTest, TurnEndOrderAndFlushOfDeadUnits)
{
    load();
    start_first_turn();
    a_unit *scout = unit("blue-scout");
    // The id is copied while the unit still exists, because the turn end drops dead units and the
    // pointer must not be followed after that.
    int32_t id = scout->id;
    kill_unit(scout, -1);
    // Killing the unit may have called displays of its own; they are cleared so that the front of
    // the list is the turn end's first call.
    headless::clear();
    run_turn_end();
    EXPECT_EQ(call_names().front(), "update_all_progress_displays");
    EXPECT_EQ(find_unit_dead_or_alive(id), nullptr);
}

// ---- The last turn ----

TEST_F(TurnsTest, LastTurnWithoutExtraChanceEndsAfterItsEnd)
{
    load();
    set_g_last_turn(2);
    headless::drive_options options;
    // The limit lies well past the last turn, so a game stopped by the limit rather than by its
    // own end would show in ended and in g_turn().
    options.until_turn = 5;
    auto r = headless::drive_game(options);
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.capped);
    EXPECT_EQ(g_turn(), 2);
    auto n = pelko_test::undated_notice_texts_of(side_n(1));
    std::vector<std::string> expected = {"This is the last turn in the game!",
                                         "This is the end of the last turn in the game!",
                                         "END OF THE GAME!"};
    // The whole list is compared, so a notice given twice, out of order or in the "may be the last
    // turn" form fails as well.
    EXPECT_EQ(n, expected);
}

TEST_F(TurnsTest, ExtraTurnChanceRollsOncePerTurnEnd)
{
    load();
    set_g_last_turn(1);
    set_g_extra_turn(50);
    run_game(10);
    EXPECT_TRUE(has_notice("This may be the last turn in the game!"));
    // With every side finished, the next pass runs the end of turn 1, where the chance of an extra
    // turn is rolled.
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        finish_turn(side);
    // Count and state are taken right before that pass, so that its single draw can be both
    // counted and repeated.
    uint64_t before = random_draws;
    int32_t state = randstate;
    run_game(10);
    EXPECT_EQ(random_draws, before + 1);
    // The same roll decides as a draw of the same state.
    int32_t saved = randstate;
    // The generator is set back to the state before the turn end and rolled with the same chance;
    // the state the game had reached is then put back, so the replay leaves no trace in it.
    randstate = state;
    bool extra = probability(50);
    randstate = saved;
    // A successful roll grants another turn and the game goes on; a failed one ends it.
    EXPECT_EQ(endofgame, extra ? 0 : 1);
}

// ---- Requested sides ----

TEST_F(TurnsTest, RequestedSideJoinsAtTheNextTurnStart)
{
    load();
    start_first_turn();
    int sides = numsides;
    // The spec gives all the parts checked below: Carol is the name, ai the machine player's type,
    // host the display and 3 the advantage.
    request_additional_side("Carol,ai@host+3");
    EXPECT_TRUE(has_notice(
        "Will add a new side (player \"Carol,ai@host+3\") at the start of the next turn"));
    EXPECT_EQ(numsides, sides) << "nothing before the turn starts";
    run_turn_start();
    ASSERT_EQ(numsides, sides + 1);
    a_side *added = lastside;
    ASSERT_NE(added->player, nullptr);
    EXPECT_STREQ(added->player->name, "Carol");
    EXPECT_STREQ(added->player->ai_type_name, "ai");
    EXPECT_EQ(added->player->initial_advantage, 3);
    EXPECT_EQ(added->player->side, added);
    EXPECT_EQ(need_ai_for_new_side, 1);
    std::string joined = std::string("A new side ") + side_desig(added);
    bool told = false;
    // Searching backwards from position 0 can match only at the very start, so the notice must
    // begin with this text but may go on after it.
    for (const std::string &t : pelko_test::notice_texts_of(side_n(1)))
        told |= t.rfind(joined, 0) == 0;
    EXPECT_TRUE(told);
    // A request is used up once its side is made; left in the queue it would add another side at
    // the following turn start.
    EXPECT_EQ(requested_side_count(), 0);
}

TEST_F(TurnsTest, RequestsBeyondTheRoomAreRefusedAndShortfallsReported)
{
    load();
    start_first_turn();
    // Room for exactly one more side. The first request takes it although no side exists yet, so
    // requests still waiting must count against the limit when the second one comes.
    set_g_sides_max(numsides + 1);
    request_additional_side("");
    request_additional_side("Dave");
    auto n = pelko_test::undated_notice_texts_of(side_n(1));
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[0], "Will add a new side (player \",ai\") at the start of the next turn");
    EXPECT_EQ(n[1], "Additional side requested (player \"Dave\"), but not possible to add");
    // The refused request is not queued, which is why the shortfall reported later is 1 and not 2.
    EXPECT_EQ(requested_side_count(), 1);
    // The room is gone by the turn start: the side is not made.
    set_g_sides_max(numsides);
    headless::clear();
    int sides = numsides;
    run_turn_start();
    EXPECT_EQ(numsides, sides);
    EXPECT_TRUE(has_notice("Cannot create 1 of the requested new sides"));
}

// ---- Tech, tooling and construction points ----

TEST_F(TurnsTest, TechLeaksFromEverySideAheadInListOrder)
{
    load();
    int soldier = utype("soldier");
    // The rate is in hundredths of a level: 150 gives one level for certain and a second one half
    // of the time. It has to be set before the first turn starts, since that start already applies
    // it.
    utypes[soldier].tech_leakage = 150;
    utypes[soldier].tech_max = 32767;
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        ASSERT_NE(side->tech, nullptr);
    // Independents 0, reds 5, blues 32767: the independents are behind two
    // sides, the reds behind one.
    side_n(1)->tech[soldier] = 5;
    side_n(2)->tech[soldier] = 32767;
    start_first_turn();
    // Computed once: 1 or 2 levels from each side ahead, saturating.
    int indep = indepside->tech[soldier], reds = side_n(1)->tech[soldier];
    // Two sides ahead give 1 or 2 levels each, so 0 becomes 2 to 4; the reds gain from the blues
    // alone and go from 5 to 6 or 7.
    EXPECT_GE(indep, 2);
    EXPECT_LE(indep, 4);
    EXPECT_TRUE(reds == 6 || reds == 7) << reds;
    EXPECT_EQ(side_n(2)->tech[soldier], 32767);
    EXPECT_EQ(any_tech_leakage, 1);
    // Three rolls, in the order of the pairs.
    indepside->tech[soldier] = 0;
    side_n(1)->tech[soldier] = 5;
    int32_t state = randstate;
    uint64_t before = random_draws;
    std::string out = debug_of([] { run_turn_start(); });
    (void) out;
    // Checked before the replay below, which draws numbers itself. It also shows that nothing else
    // in this turn start draws.
    EXPECT_EQ(random_draws - before, 3u);
    int32_t after = randstate;
    randstate = state;
    // The replay follows the game's order: independents from reds, independents from blues, reds
    // from blues. In another order the same rolls could land on other sides and the levels would
    // differ.
    int16_t i1 = static_cast<int16_t>(0 + prob_fraction(150));
    int16_t i2 = static_cast<int16_t>(i1 + prob_fraction(150));
    int16_t r1 = static_cast<int16_t>(5 + prob_fraction(150));
    randstate = after;
    EXPECT_EQ(indepside->tech[soldier], i2);
    EXPECT_EQ(side_n(1)->tech[soldier], r1);
    // The levels at the start of the turn are saved.
    EXPECT_EQ(side_n(1)->init_tech[soldier], r1);
    // Sides at equal levels are not behind each other: no gain, no draw.
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        side->tech[soldier] = 100;
    // The leakage rate is still 150 here, so only the equal levels can keep the draw count at 0.
    before = random_draws;
    out = debug_of([] { run_turn_start(); });
    EXPECT_EQ(random_draws - before, 0u);
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        EXPECT_EQ(side->tech[soldier], 100) << side_number(side);
}

TEST_F(TurnsTest, ToolingNeverGoesBelowZero)
{
    load();
    int soldier = utype("soldier"), scout = utype("scout");
    pelko_test::set_table("tp-attrition", soldier, scout, 250);
    a_unit *u = unit("red-soldier");
    // The unit's tooling must be set up before its entries can be written.
    init_unit_tooling(u);
    // One point is less than the attrition takes, so plain subtraction would leave a negative
    // level. No attrition was set for the soldier entry, and its 4 points must stay.
    u->tooling[scout] = 1;
    u->tooling[soldier] = 4;
    std::string out = debug_of([] { run_game(10); });
    EXPECT_EQ(u->tooling[scout], 0);
    EXPECT_EQ(u->tooling[soldier], 4);
    EXPECT_NE(out.find("Any tooling attrition: 1\n"), std::string::npos);
}

TEST_F(TurnsTest, IncompleteUnitLosingItsLastPointDies)
{
    load();
    utypes[utype("camp")].cp_attrition = 10000;
    utypes[utype("camp")].cp = 5;
    // The threshold for being complete is held apart from the type's cp, so both are set to 5; the
    // camp with its 1 point is then incomplete.
    completenesses[utype("camp")] = 5;
    a_unit *camp = unit("red-camp");
    camp->cp = 1;
    EXPECT_FALSE(completed(camp));
    std::string out = debug_of([] { run_game(10); });
    EXPECT_FALSE(alive(camp));
    EXPECT_NE(out.find("Any cp attrition: 1\nRunning cp attrition\n"), std::string::npos) << out;
}

// ---- Checkpoints ----

class Checkpoints : public TurnsTest {
  protected:
    pelko_test::TempDir home;
    pelko_test::ProcessSettingsKept kept;
    void SetUp() override
    {
        TurnsTest::SetUp();
        // Checkpoints are written to the directory this variable names, so each test finds only
        // its own files there.
        setenv("PELKO_HOME", home.path().c_str(), 1);
    }
};

TEST_F(Checkpoints, WrittenAtTheIntervalAndThePreviousOneDeleted)
{
    load();
    want_checkpoints = 1;
    // With an interval of 2, turns 2 and 4 write a checkpoint and turns 1 and 3 do not.
    checkpoint_interval = 2;
    headless::drive_options options;
    options.until_turn = 1;
    headless::drive_game(options);
    EXPECT_FALSE(fs::exists(home.path() + "/check1.plk"));
    EXPECT_STREQ(last_checkpoint_name(), "");
    run_game(10);
    EXPECT_EQ(g_turn(), 2);
    EXPECT_TRUE(fs::exists(home.path() + "/check2.plk"));
    options.until_turn = 3;
    headless::drive_game(options);
    // Turn 3 writes nothing, so the checkpoint of turn 2 must stay: it goes only when a newer one
    // has been written.
    EXPECT_TRUE(fs::exists(home.path() + "/check2.plk"));
    run_game(10);
    EXPECT_EQ(g_turn(), 4);
    EXPECT_FALSE(fs::exists(home.path() + "/check2.plk"));
    EXPECT_TRUE(fs::exists(home.path() + "/check4.plk"));
    EXPECT_EQ(std::string(last_checkpoint_name()), home.path() + "/check4.plk");
}

TEST_F(Checkpoints, FailedSaveKeepsThePreviousCheckpointAndWarns)
{
    load();
    want_checkpoints = 1;
    checkpoint_interval = 1;
    start_first_turn();
    std::string first = home.path() + "/check1.plk";
    ASSERT_TRUE(fs::exists(first));
    // Files may not grow past a few bytes while the next turn starts.
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        finish_turn(side);
    // This pass only ends turn 1. Turn 2 and its checkpoint start in the next pass, which is the
    // one run under the file size limit.
    run_game(10);
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered; the hard limit is copied unchanged, so the old value can be
    // set again afterwards.
    struct rlimit small = old;
    small.rlim_cur = 64;
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that the
    // save can report.
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    // Standard error goes to a pipe meanwhile: no file could take it.
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    // Text still buffered from before goes to the real standard error and not into the pipe, whose
    // content is compared exactly.
    fflush(stderr);
    const int kept_stderr = dup(STDERR_FILENO);
    dup2(pipe_ends[1], STDERR_FILENO);
    setrlimit(RLIMIT_FSIZE, &small);
    run_game(10);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, old_handler);
    // Flushed while the descriptor still leads to the pipe, so the message cannot slip out to the
    // restored standard error.
    fflush(stderr);
    dup2(kept_stderr, STDERR_FILENO);
    close(kept_stderr);
    // With descriptor 2 restored, this is the last writing end. Left open, it would keep the read
    // loop below waiting for an end of file that never comes.
    close(pipe_ends[1]);
    std::string err;
    char chunk[256];
    for (ssize_t n; (n = read(pipe_ends[0], chunk, sizeof chunk)) > 0;)
        err.append(chunk, static_cast<size_t>(n));
    close(pipe_ends[0]);
    // The checkpoint that failed says where and why.
    EXPECT_EQ(err, "Game could not be saved to \"" + home.path() + "/check2.plk\": File too large.\n");
    // The failed save does not hold up the game: turn 2 has begun all the same.
    EXPECT_EQ(g_turn(), 2);
    EXPECT_TRUE(fs::exists(first));
    EXPECT_FALSE(fs::exists(home.path() + "/check2.plk"));
    EXPECT_EQ(std::string(last_checkpoint_name()), first);
    EXPECT_TRUE(has_report("Checkpoint " + home.path() + "/check2.plk was not saved"))
        << ::testing::PrintToString(pelko_test::report_texts());
}

// ---- Player specs ----

TEST_F(TurnsTest, PlayerSpecForms)
{
    // Expected fields for one spec. A null pointer means that the parser cleared the field, as
    // "Bob@" does with the display, while "keep" means it left the field alone.
    struct row {
        const char *spec;
        const char *name, *ai, *config, *display;
        int advantage;
    };
    // Fields the spec does not name keep "keep" / 7.
    const row rows[] = {
        {"*", "keep", "keep", "keep", "keep", 7},
        {nullptr, "keep", "keep", "keep", "keep", 7},
        {"Ann,mplayer/cfg@host+2", "Ann", "mplayer", "cfg", "host", 2},
        {"host", "keep", "keep", "keep", "host", 7},
        {",ai", "keep", "ai", "keep", "keep", 7},
        {"Bob@", "Bob", "keep", "keep", nullptr, 7},
        {"Ann@host", "Ann", "keep", "keep", "host", 7},
        {"/cfg@host", "keep", "keep", "cfg", "host", 7},
        {"+0", "keep", "keep", "keep", "keep", 1},
        {"host+-3", "keep", "keep", "keep", "host", 1},
        {"host+99999999999", "keep", "keep", "keep", "host", 32767},
        {"host+5x", "keep", "keep", "keep", "host", 5},
        {"a,b,c@d", "a", "b,c", "keep", "d", 7},
        {"x@y@z", "x", "keep", "keep", "y@z", 7},
        {",@h", "keep", nullptr, "keep", "h", 7},
    };
    // The rows fix the splitting rules: the first comma and the first @ divide, so "x@y@z" gives x
    // and "y@z", and a bare word is a display. Advantages are held to 1 through 32767, and reading
    // one stops at the first character that is no digit, so "+5x" gives 5.
    for (const row &r : rows) {
        SCOPED_TRACE(r.spec ? r.spec : "null");
        a_player p{};
        p.name = p.ai_type_name = p.config_name = p.display_name = "keep";
        p.initial_advantage = 7;
        // Copied before the call, so that a parser writing terminators into the text it was given
        // would be noticed.
        std::string copy = r.spec ? r.spec : "";
        EXPECT_EQ(parse_player_spec(&p, r.spec), &p);
        // Either side may be null, and null matches only null; a std::string must not be built
        // from a null pointer.
        auto same = [](const char *got, const char *want) {
            return got == nullptr ? want == nullptr : want != nullptr && std::string(got) == want;
        };
        EXPECT_TRUE(same(p.name, r.name)) << (p.name ? p.name : "null");
        EXPECT_TRUE(same(p.ai_type_name, r.ai)) << (p.ai_type_name ? p.ai_type_name : "null");
        EXPECT_TRUE(same(p.config_name, r.config)) << (p.config_name ? p.config_name : "null");
        EXPECT_TRUE(same(p.display_name, r.display)) << (p.display_name ? p.display_name : "null");
        EXPECT_EQ(p.initial_advantage, r.advantage);
        if (r.spec) {
            EXPECT_EQ(copy, r.spec) << "the caller's text is not cut";
        }
    }
}

}  // namespace
}  // namespace turnstest
