// The machine players' registry and driver: the table of types, binding
// sides to them here and on other copies, switching a side's player, the
// dispatchers, the steps of run_local_ai and the flags each clears, the
// saved state, the canned chat, draw and resignation answers, the game
// class, and a game played by the stand-in machine players.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/mplayer.h"
#include "gdl/module.h"
#include "headless/driver.h"
#include "plans/plan.h"
#include "plans/task.h"
#include "tests/rules/rules_fixture.h"
#include "tests/support/tempdir.h"

namespace movetest {
namespace {

// ---- A machine-player type that records every call ----

struct Recorder {
    std::vector<std::string> log;
    // test_compat's answer; the operation is present only when set.
    bool has_compat = false;
    int compat = 1;
    // adjust_plan's answer by unit id, 1 for the others.
    std::map<int, int> adjust;
    a_obj *state = nullptr;
};
Recorder rec;

// The trigger flags as "N I P A F": new side, init turn, planning, action
// reaction, finish movement.
std::string flags()
{
    return std::to_string(need_ai_for_new_side) + std::to_string(need_ai_init_turn)
           + std::to_string(need_ai_planning) + std::to_string(need_ai_action_reaction)
           + std::to_string(need_ai_finish_movement);
}

std::string sn(const a_side *side) { return "s" + std::to_string(side != nullptr ? side->id : -1); }
std::string un(const a_unit *unit) { return "u" + std::to_string(unit->id); }

void note(const std::string &text) { rec.log.push_back(text + " " + flags()); }

constexpr int RECORDER = 3;

void register_recorder()
{
    ASSERT_NE(aitypes, nullptr);
    ASSERT_EQ(numaitypes, 2);
    a_ai_op &op = aitypes[RECORDER];
    op = a_ai_op{};
    op.name = "recorder";
    op.help = "records its calls";
    if (rec.has_compat)
        op.test_compat = [] { return rec.compat; };
    op.init = [](a_side *side) {
        note("init " + sn(side));
        side->ai = static_cast<a_ai *>(calloc(1, sizeof(a_strategy)));
    };
    op.init_turn = [](a_side *side) { note("init_turn " + sn(side)); };
    op.decide_plan = [](a_side *side, a_unit *unit) { note("decide " + sn(side) + " " + un(unit)); };
    op.react_to_task_result = [](a_side *side, a_unit *unit, a_task *task, int outcome) {
        note("react " + sn(side) + " " + un(unit) + " " + taskdefns[task->type].name + " "
             + std::to_string(outcome));
    };
    op.react_to_new_side = [](a_side *side, a_side *other) {
        note("new_side " + sn(side) + " " + sn(other));
    };
    op.adjust_plan = [](a_side *side, a_unit *unit) {
        note("adjust " + sn(side) + " " + un(unit));
        auto it = rec.adjust.find(unit->id);
        return it != rec.adjust.end() ? it->second : 1;
    };
    op.finish_movement = [](a_side *side) { note("finish " + sn(side)); };
    op.save_state = [](a_side *) { return rec.state; };
    op.at_desig = [](a_side *, int x, int y) {
        static std::string text;
        text = "at " + std::to_string(x) + "," + std::to_string(y);
        return text.c_str();
    };
    numaitypes = RECORDER;
}

std::string form_text(a_obj *obj)
{
    char buf[BUFSIZE];
    sprintlisp(buf, obj, BUFSIZE);
    return buf;
}

class DriverTest : public RulesTest {
  protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        load("driver-world");
        reds = side_n(1);
        blues = side_n(2);
        greens = side_n(3);
        ASSERT_NE(reds, nullptr);
        ASSERT_NE(greens, nullptr);
        rec = Recorder{};
        rec.state = lispnil;
    }

    // Gives the side a player of that AI type (null: none) living on the
    // copy with that remote id.
    static a_player *give_player(a_side *side, const char *ai, int rid = 0)
    {
        a_player *player = add_player();
        player->side = side;
        player->ai_type_name = ai != nullptr ? copy_game_text(ai) : nullptr;
        player->rid = rid;
        side->player = player;
        return player;
    }
    // The side played by the recording type, started here.
    void recorded(a_side *side)
    {
        give_player(side, "recorder");
        init_ai(side);
        ASSERT_NE(side->ai, nullptr);
        rec.log.clear();
    }
    static void clear_flags()
    {
        need_ai_for_new_side = need_ai_init_turn = need_ai_planning = 0;
        need_ai_action_reaction = need_ai_finish_movement = 0;
    }
    static std::vector<std::string> notices_to(a_side *side, const std::string &prefix = "")
    {
        std::vector<std::string> out;
        for (const auto &n : headless::notices())
            if (n.side == side && n.text.compare(0, prefix.size(), prefix) == 0)
                out.push_back(n.text);
        return out;
    }
    static int side_display_updates(a_side *viewer, a_side *about)
    {
        int n = 0;
        for (const auto &c : headless::calls())
            if (c.name == "update_side_display" && c.side == viewer && c.other == about)
                ++n;
        return n;
    }

    a_side *reds = nullptr, *blues = nullptr, *greens = nullptr;
};

// ---- The registry ----

TEST_F(DriverTest, TheTableHoldsTheTwoTypesAndAnswersByNameAndIndex)
{
    ASSERT_EQ(numaitypes, 2);
    EXPECT_STREQ(ai_type_name(1), "mplayer");
    EXPECT_STREQ(ai_type_help(1), "general AI that can play any game");
    EXPECT_STREQ(ai_type_name(2), "iplayer");
    EXPECT_STREQ(ai_type_help(2), "AI for independent units only");
    // Index 0 and the spare slots are empty records.
    for (int i : {0, 3, MAXAITYPES - 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(aitypes[i].name, nullptr);
        EXPECT_EQ(aitypes[i].init, nullptr);
        EXPECT_EQ(aitypes[i].decide_plan, nullptr);
    }
    for (int i : {-1, 0, 3, MAXAITYPES}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ai_type_name(i), nullptr);
        EXPECT_EQ(ai_type_help(i), nullptr);
    }

    struct Find {
        const char *name;
        int index;
    };
    for (const Find &f : {Find{"mplayer", 1}, Find{"iplayer", 2}, Find{"ai", 0},
                          Find{"Mplayer", 0}, Find{"mplayer ", 0}, Find{"", 0},
                          Find{nullptr, 0}}) {
        SCOPED_TRACE(f.name != nullptr ? f.name : "null");
        EXPECT_EQ(find_ai_type(f.name), f.index);
    }

    struct Next {
        const char *name;
        const char *next;
    };
    for (const Next &n : {Next{nullptr, "mplayer"}, Next{"mplayer", "iplayer"},
                          Next{"iplayer", nullptr}, Next{"nobody", nullptr}}) {
        SCOPED_TRACE(n.name != nullptr ? n.name : "null");
        const char *got = next_ai_type_name(n.name);
        if (n.next == nullptr)
            EXPECT_EQ(got, nullptr);
        else
            EXPECT_STREQ(got, n.next);
    }

    // A type registered in a spare slot is found like the others.
    register_recorder();
    EXPECT_EQ(find_ai_type("recorder"), RECORDER);
    EXPECT_STREQ(next_ai_type_name("iplayer"), "recorder");
    EXPECT_EQ(next_ai_type_name("recorder"), nullptr);
}

// The engine's reset empties the table and the count, and gives back the
// sides with their states and placeholders (the leak checker sees a state
// left behind).
TEST_F(DriverTest, ResetEmptiesTheTableAndGivesBackTheSidesStates)
{
    give_player(reds, "mplayer");
    give_player(blues, "iplayer");
    init_ai(reds);
    init_ai(blues);
    ASSERT_NE(reds->ai, nullptr);
    ASSERT_NE(blues->ai, nullptr);
    numremotes = 1;
    my_rid = 1;
    give_player(greens, "mplayer", 2);
    init_ai(greens);
    ASSERT_NE(greens->remote_ai, nullptr);
    local_ai_count = 2;
    game_class = gc_time;

    reset_engine();
    EXPECT_EQ(sidelist, nullptr);
    EXPECT_EQ(aitypes, nullptr);
    EXPECT_EQ(numaitypes, 0);
    EXPECT_EQ(local_ai_count, -1);
    EXPECT_EQ(game_class, gc_none);
    EXPECT_EQ(find_ai_type("mplayer"), 0);
    EXPECT_EQ(next_ai_type_name(nullptr), nullptr);
}

// ---- Binding a side ----

TEST_F(DriverTest, InitAiStartsTheTypeHereOrAPlaceholderForAnotherCopy)
{
    struct Case {
        const char *what;
        const char *name;       // the player's type name
        int numremotes, my_rid, player_rid;
        int compat;             // -1: the recorder has no compatibility test
        const char *stored;     // the player's type name afterwards
        int aitype;
        bool local, remote, init_called, warned;
    };
    const Case cases[] = {
        {"the recorder here", "recorder", 0, 0, 0, -1, "recorder", RECORDER, true, false, true, false},
        {"\"ai\" is the general player", "ai", 0, 0, 0, -1, "mplayer", 1, true, false, false, false},
        {"the independents' player", "iplayer", 0, 0, 0, -1, "iplayer", 2, true, false, false, false},
        {"a player on another copy", "recorder", 1, 1, 2, -1, "recorder", 0, false, true, false, false},
        {"\"ai\" on another copy is renamed too", "ai", 2, 3, 1, -1, "mplayer", 0, false, true, false, false},
        {"a player on this copy of a networked game", "recorder", 1, 2, 2, -1, "recorder", RECORDER, true, false, true, false},
        {"a remote id without other copies", "recorder", 0, 1, 2, -1, "recorder", RECORDER, true, false, true, false},
        {"a compatible type", "recorder", 0, 0, 0, 1, "recorder", RECORDER, true, false, true, false},
        {"an incompatible type", "recorder", 0, 0, 0, 0, "recorder", 0, false, false, false, true},
        {"an unknown type", "nobody", 0, 0, 0, -1, "nobody", 0, false, false, false, true},
        {"no type", nullptr, 0, 0, 0, -1, nullptr, 0, false, false, false, false},
        {"an empty type", "", 0, 0, 0, -1, "", 0, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        load("driver-world");
        reds = side_n(1);
        rec = Recorder{};
        rec.has_compat = c.compat >= 0;
        rec.compat = c.compat;
        register_recorder();
        numremotes = c.numremotes;
        my_rid = c.my_rid;
        a_player *player = give_player(reds, c.name, c.player_rid);
        init_ai(reds);
        if (c.stored == nullptr)
            EXPECT_EQ(player->ai_type_name, nullptr);
        else
            EXPECT_STREQ(player->ai_type_name, c.stored);
        EXPECT_EQ(reds->aitype, c.aitype);
        EXPECT_EQ(reds->ai != nullptr, c.local);
        EXPECT_EQ(reds->remote_ai != nullptr, c.remote);
        if (c.remote) {
            EXPECT_EQ(reds->remote_ai->rid, c.player_rid);
        }
        EXPECT_EQ(rec.log.size(), c.init_called ? 1u : 0u);
        const std::string warning = std::string("could not make an AI (type ")
                                    + (c.name != nullptr ? c.name : "") + ") for "
                                    + side_desig(reds);
        EXPECT_EQ(warning_texts(), c.warned ? std::vector<std::string>{warning}
                                            : std::vector<std::string>{});
    }
}

// A side without a player is left alone.
TEST_F(DriverTest, InitAiWithoutAPlayerDoesNothing)
{
    register_recorder();
    reds->player = nullptr;
    init_ai(reds);
    EXPECT_EQ(reds->ai, nullptr);
    EXPECT_EQ(reds->aitype, 0);
    EXPECT_TRUE(warning_texts().empty());
}

// ---- Switching a side's player ----

TEST_F(DriverTest, SwitchingToAnAiBeforePlayTellsEveryoneAndRaisesTheFlags)
{
    register_recorder();
    a_player *player = give_player(reds, nullptr);
    headless::set_active(reds, true);
    headless::set_active(greens, true);
    a_unit *soldier = unit("red-a");
    soldier->plan->type = PLAN_OFFENSIVE;
    local_ai_count = 0;
    clear_flags();
    headless::clear();

    const std::string out = pelko_test::debug_output(dmfp, DebugM, [&] { set_side_ai(reds, "ai"); });
    EXPECT_STREQ(player->ai_type_name, "mplayer");
    EXPECT_EQ(flags(), "11000");
    EXPECT_EQ(local_ai_count, -1);
    // The AI itself is made by the driver's next run, not here.
    EXPECT_EQ(reds->ai, nullptr);
    EXPECT_EQ(reds->aitype, 0);
    EXPECT_NE(out.find(std::string(side_desig(reds)) + " switches to mplayer control.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("replanning"), std::string::npos) << out;
    // No run pass yet: the units keep their plans.
    EXPECT_EQ(soldier->plan->type, PLAN_OFFENSIVE);
    const std::string told = std::string("AI mplayer is running ") + short_side_title(reds) + ".";
    EXPECT_EQ(notices_to(reds, "AI "), std::vector<std::string>{told});
    EXPECT_EQ(notices_to(greens, "AI "), std::vector<std::string>{told});
    // Each side with a display is shown the switched side.
    EXPECT_EQ(side_display_updates(reds, reds), 1);
    EXPECT_EQ(side_display_updates(greens, reds), 1);
    EXPECT_EQ(side_display_updates(blues, reds), 0);
}

TEST_F(DriverTest, SwitchingDuringPlayReplansTheCompleteUnitsInPlay)
{
    register_recorder();
    give_player(reds, nullptr);
    gameinited = 1;
    a_unit *a = unit("red-a"), *b = unit("red-b"), *far = unit("red-far");
    a_unit *blue = unit("blue-a");
    for (a_unit *u : {a, b, far, blue}) {
        u->plan->type = PLAN_OFFENSIVE;
        set_move_to_task(u, 1, 1, 0);
        u->theater = reinterpret_cast<a_theater *>(&rec);
    }
    // An incomplete unit is left as it is.
    b->cp = 0;
    ASSERT_FALSE(completed(b));
    clear_flags();
    const std::string out =
        pelko_test::debug_output(dmfp, DebugM, [&] { set_side_ai(reds, "recorder"); });
    EXPECT_NE(out.find(std::string(side_desig(reds))
                       + " is replanning all units after ai switch.\n"),
              std::string::npos)
        << out;
    for (a_unit *u : {a, far}) {
        SCOPED_TRACE(unit_desig(u));
        EXPECT_EQ(u->plan->type, PLAN_PASSIVE);
        EXPECT_EQ(u->plan->tasks, nullptr);
        EXPECT_EQ(u->theater, nullptr);
    }
    for (a_unit *u : {b, blue}) {
        SCOPED_TRACE(unit_desig(u));
        EXPECT_EQ(u->plan->type, PLAN_OFFENSIVE);
        EXPECT_NE(u->plan->tasks, nullptr);
        EXPECT_NE(u->theater, nullptr);
        u->theater = nullptr;
    }
    EXPECT_EQ(need_ai_planning, 1);
}

TEST_F(DriverTest, SwitchingToHumanControlFreesTheStateButKeepsTypeAndData)
{
    register_recorder();
    recorded(reds);
    headless::set_active(blues, true);
    reds->ai_data = modtest::parse("((\"recorder\" 1))");
    clear_flags();
    local_ai_count = 1;

    for (const char *none : {static_cast<const char *>(nullptr), ""}) {
        SCOPED_TRACE(none == nullptr ? "null" : "empty");
        if (reds->ai == nullptr)
            reds->ai = static_cast<a_ai *>(calloc(1, sizeof(a_strategy)));
        headless::clear();
        const std::string out =
            pelko_test::debug_output(dmfp, DebugM, [&] { set_side_ai(reds, none); });
        EXPECT_EQ(reds->player->ai_type_name, nullptr);
        EXPECT_EQ(reds->ai, nullptr);
        EXPECT_EQ(reds->aitype, RECORDER);
        EXPECT_EQ(form_text(reds->ai_data), "((\"recorder\" 1))");
        EXPECT_EQ(flags(), "00000");
        EXPECT_EQ(local_ai_count, -1);
        EXPECT_NE(out.find(std::string(side_desig(reds)) + " switches to human control.\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(notices_to(blues, "No AI"),
                  std::vector<std::string>{std::string("No AI is running ")
                                           + short_side_title(reds) + "."});
        EXPECT_EQ(side_display_updates(blues, reds), 1);
    }
    // Without a state the data is not touched when the game is saved.
    EXPECT_EQ(form_text(ai_save_state(reds)), "((\"recorder\" 1))");
}

// A player on another copy: only the placeholder changes; this copy's
// flags and state are not touched.
TEST_F(DriverTest, SwitchingAPlayerOnAnotherCopyChangesOnlyThePlaceholder)
{
    register_recorder();
    numremotes = 1;
    my_rid = 1;
    give_player(reds, "recorder", 2);
    init_ai(reds);
    a_remote_ai *first = reds->remote_ai;
    ASSERT_NE(first, nullptr);
    clear_flags();

    set_side_ai(reds, "iplayer");
    EXPECT_STREQ(reds->player->ai_type_name, "iplayer");
    ASSERT_NE(reds->remote_ai, nullptr);
    EXPECT_EQ(reds->remote_ai->rid, 2);
    EXPECT_EQ(reds->ai, nullptr);
    EXPECT_EQ(flags(), "00000");
    EXPECT_EQ(local_ai_count, -1);

    set_side_ai(reds, "");
    EXPECT_EQ(reds->remote_ai, nullptr);
    EXPECT_EQ(reds->player->ai_type_name, nullptr);
    EXPECT_TRUE(rec.log.empty());
}

// ---- The driver ----

// Every step in order, with the flags as each operation saw them: each
// flag is cleared at the end of its own step.
TEST_F(DriverTest, RunLocalAiRunsItsStepsInOrderClearingEachFlagAfterItsStep)
{
    register_recorder();
    give_player(reds, "recorder");
    give_player(greens, "recorder");
    a_unit *a = unit("red-a"), *b = unit("red-b"), *far = unit("red-far");
    a_unit *tower = unit("red-tower"), *green = unit("green-a");
    // red-b's last move failed; green's last task failed too.
    for (a_unit *u : {b, green}) {
        u->plan->last_task = a_task{};
        u->plan->last_task.type = TASK_MOVE_TO;
        u->plan->last_task_outcome = TASK_FAILED;
    }
    taskexecs = 1;
    // The action vectors: the tower acts without action points and is
    // never adjusted; the adjustment of red-b ends the walk of the Reds.
    for (a_side *side : {reds, greens})
        side->actionvector = make_unit_vector(10);
    for (a_unit *u : {tower, a, b, far})
        reds->actionvector = add_unit_to_vector(reds->actionvector, u, 0);
    greens->actionvector = add_unit_to_vector(greens->actionvector, green, 0);
    rec.adjust[b->id] = 0;
    need_ai_for_new_side = need_ai_init_turn = need_ai_planning = 1;
    need_ai_action_reaction = need_ai_finish_movement = 1;
    local_ai_count = 0;

    EXPECT_EQ(run_local_ai(1, 20), 0);
    const std::vector<std::string> want = {
        "init s1 11111",
        "init s3 11111",
        "init_turn s1 01111",
        "init_turn s3 01111",
        // The side's list holds its units newest first.
        "decide s1 " + un(far) + " 00111",
        "decide s1 " + un(b) + " 00111",
        "decide s1 " + un(a) + " 00111",
        "decide s3 " + un(green) + " 00111",
        "react s1 " + un(b) + " move-to 1 00011",
        "react s3 " + un(green) + " move-to 1 00011",
        "adjust s1 " + un(a) + " 00001",
        "adjust s1 " + un(b) + " 00001",
        "adjust s3 " + un(green) + " 00001",
        "finish s1 00001",
        "finish s3 00001",
    };
    EXPECT_EQ(rec.log, want);
    EXPECT_EQ(flags(), "00000");
    // The failed outcomes were answered and cleared.
    EXPECT_EQ(b->plan->last_task_outcome, TASK_UNKNOWN);
    EXPECT_EQ(green->plan->last_task_outcome, TASK_UNKNOWN);
    // Making the AIs left the count to be taken again.
    EXPECT_EQ(local_ai_count, -1);
    EXPECT_EQ(taskexecs, 1);
    EXPECT_EQ(reds->aitype, RECORDER);
}

// The run is recorded as an activity with its first argument, except when
// there is nothing to do: no AI here and none to make.  The count is kept
// between runs; it is taken again only when it is -1.
TEST_F(DriverTest, WithoutLocalAisTheDriverReturnsAtOnceOnItsCachedCount)
{
    register_recorder();
    pelko_test::TempDir dir;
    dir.chdir_into();
    activity_trace = 1;
    need_ai_init_turn = 1;
    EXPECT_EQ(run_local_ai(7, 20), 0);
    EXPECT_EQ(local_ai_count, 0);
    EXPECT_EQ(need_ai_init_turn, 1);

    // A side started here while the count says none is not run...
    recorded(reds);
    EXPECT_EQ(run_local_ai(8, 20), 0);
    EXPECT_TRUE(rec.log.empty());
    EXPECT_EQ(need_ai_init_turn, 1);
    // ... until the count is taken again.
    local_ai_count = -1;
    EXPECT_EQ(run_local_ai(9, 20), 0);
    EXPECT_EQ(rec.log, std::vector<std::string>{"init_turn s1 01000"});
    EXPECT_EQ(local_ai_count, 1);
    EXPECT_EQ(need_ai_init_turn, 0);

    // A pending new side runs the driver even with no AI here.
    free_strategy(reds);
    local_ai_count = -1;
    need_ai_for_new_side = 1;
    need_ai_init_turn = 1;
    EXPECT_EQ(run_local_ai(10, 20), 0);
    EXPECT_EQ(flags(), "00000");
    activity_trace = 0;
    dump_activity_trace();
    std::vector<std::string> names;
    for (const std::string &line : pelko_test::lines_of(pelko_test::read_file(dir.file("pelko.trace"))))
        names.push_back(line.substr(line.find(' ', line.find(' ') + 1) + 1));
    EXPECT_EQ(names, (std::vector<std::string>{"run_local_ai 9 1", "run_local_ai 10 1"}));
}

// Switching a side to an AI during play while no other side has one here:
// the next run makes it, and the runs after keep it going.
TEST_F(DriverTest, AnAiSwitchedOnDuringPlayIsMadeOnTheNextRunAndKeepsRunning)
{
    register_recorder();
    give_player(reds, nullptr);
    gameinited = 1;
    clear_flags();
    EXPECT_EQ(run_local_ai(1, 20), 0);
    EXPECT_EQ(local_ai_count, 0);

    set_side_ai(reds, "recorder");
    ASSERT_TRUE(rec.log.empty());
    EXPECT_EQ(run_local_ai(1, 20), 0);
    ASSERT_NE(reds->ai, nullptr);
    EXPECT_EQ(rec.log.front(), "init s1 11100");
    EXPECT_EQ(rec.log[1], "init_turn s1 01100");
    EXPECT_EQ(flags(), "00000");

    for (int turn = 0; turn < 2; ++turn) {
        rec.log.clear();
        need_ai_init_turn = 1;
        EXPECT_EQ(run_local_ai(1, 20), 0);
        EXPECT_EQ(rec.log, std::vector<std::string>{"init_turn s1 01000"});
    }
    EXPECT_EQ(local_ai_count, 1);
}

// Which units the planning step hands to the AI.
TEST_F(DriverTest, PlanningAsksOnlyForEligibleUnits)
{
    register_recorder();
    recorded(reds);
    a_unit *a = unit("red-a");
    struct Case {
        const char *what;
        std::function<void()> change, undo;
        bool asked;
    };
    const int hp = a->hp, cp = a->cp, x = a->x;
    a_plan *spare = nullptr;
    const Case cases[] = {
        {"an eligible unit", [] {}, [] {}, true},
        {"a dead unit", [&] { a->hp = 0; }, [&] { a->hp = static_cast<int16_t>(hp); }, false},
        {"outside the area", [&] { a->x = -1; }, [&] { a->x = static_cast<int16_t>(x); }, false},
        {"incomplete", [&] { a->cp = 0; }, [&] { a->cp = static_cast<int16_t>(cp); }, false},
        {"not under AI control", [&] { a->plan->aicontrol = 0; }, [&] { a->plan->aicontrol = 1; }, false},
        {"asleep", [&] { a->plan->asleep = 1; }, [&] { a->plan->asleep = 0; }, false},
        {"in reserve", [&] { a->plan->reserve = 1; }, [&] { a->plan->reserve = 0; }, true},
        {"without a plan", [&] { std::swap(a->plan, spare); }, [&] { std::swap(a->plan, spare); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        rec.log.clear();
        need_ai_planning = 1;
        run_local_ai(1, 20);
        c.undo();
        bool asked = false;
        for (const std::string &line : rec.log)
            asked = asked || line.rfind("decide s1 " + un(a) + " ", 0) == 0;
        EXPECT_EQ(asked, c.asked);
        // The tower acts without action points: never asked.
        for (const std::string &line : rec.log)
            EXPECT_EQ(line.find(un(unit("red-tower")) + " "), std::string::npos) << line;
    }
}

// Which failed tasks the driver hands back to the AI: a failed move or
// resupply of an eligible unit only, its outcome then cleared.
TEST_F(DriverTest, FailedMovesAreAnsweredOnlyForEligibleUnits)
{
    register_recorder();
    recorded(reds);
    a_unit *a = unit("red-a");
    struct Case {
        const char *what;
        int task, outcome;
        std::function<void()> change, undo;
        bool answered;
    };
    const int hp = a->hp, cp = a->cp, x = a->x;
    a_plan *spare = nullptr;
    const auto none = [] {};
    const Case cases[] = {
        {"a failed move", TASK_MOVE_TO, TASK_FAILED, none, none, true},
        {"a failed resupply", TASK_RESUPPLY, TASK_FAILED, none, none, true},
        {"a failed sentry", TASK_SENTRY, TASK_FAILED, none, none, false},
        {"a completed move", TASK_MOVE_TO, TASK_IS_COMPLETE, none, none, false},
        {"a dead unit", TASK_MOVE_TO, TASK_FAILED, [&] { a->hp = 0; },
         [&] { a->hp = static_cast<int16_t>(hp); }, false},
        {"outside the area", TASK_MOVE_TO, TASK_FAILED, [&] { a->x = -1; },
         [&] { a->x = static_cast<int16_t>(x); }, false},
        {"incomplete", TASK_RESUPPLY, TASK_FAILED, [&] { a->cp = 0; },
         [&] { a->cp = static_cast<int16_t>(cp); }, false},
        {"not under AI control", TASK_MOVE_TO, TASK_FAILED, [&] { a->plan->aicontrol = 0; },
         [&] { a->plan->aicontrol = 1; }, false},
        {"asleep", TASK_MOVE_TO, TASK_FAILED, [&] { a->plan->asleep = 1; },
         [&] { a->plan->asleep = 0; }, true},
        {"without a plan", TASK_MOVE_TO, TASK_FAILED, [&] { std::swap(a->plan, spare); },
         [&] { std::swap(a->plan, spare); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        a->plan->last_task = a_task{};
        a->plan->last_task.type = static_cast<decltype(a->plan->last_task.type)>(c.task);
        a->plan->last_task_outcome = static_cast<decltype(a->plan->last_task_outcome)>(c.outcome);
        c.change();
        rec.log.clear();
        clear_flags();
        taskexecs = 1;
        run_local_ai(1, 20);
        c.undo();
        int answers = 0;
        for (const std::string &line : rec.log)
            if (line.rfind("react ", 0) == 0) {
                EXPECT_EQ(line.rfind("react s1 " + un(a) + " ", 0), 0u) << line;
                ++answers;
            }
        EXPECT_EQ(answers, c.answered ? 1 : 0);
        EXPECT_EQ(a->plan->last_task_outcome, c.answered ? TASK_UNKNOWN : c.outcome);
    }
}

// After an action, the units within their "ai-tactical-range" (2 for the
// soldiers) of its cell review their plans; the others do not.
TEST_F(DriverTest, ActionReactionReachesExactlyTheTacticalRange)
{
    register_recorder();
    recorded(reds);
    a_unit *a = unit("red-a"), *b = unit("red-b"), *far = unit("red-far");
    struct Case {
        int x, y;
        std::vector<a_unit *> reviewed;
    };
    const Case cases[] = {
        {5, 3, {a, b}},
        {6, 3, {b, far}},
        {1, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "action at " << c.x << "," << c.y);
        for (a_unit *u : {a, b, far}) {
            const bool listed =
                std::find(c.reviewed.begin(), c.reviewed.end(), u) != c.reviewed.end();
            const int d = distance(u->x, u->y, c.x, c.y);
            // Every row holds a unit at exactly the range, or none near.
            ASSERT_TRUE(listed ? d <= 2 : d > 2) << unit_desig(u) << " at " << d;
        }
        clear_flags();
        latest_action_x = c.x;
        latest_action_y = c.y;
        need_ai_action_reaction = 1;
        std::string debug =
            pelko_test::debug_output(dmfp, DebugM, [] { run_local_ai(1, 20); });
        EXPECT_EQ(need_ai_action_reaction, 0);
        for (a_unit *u : {a, b, far}) {
            const bool listed =
                std::find(c.reviewed.begin(), c.reviewed.end(), u) != c.reviewed.end();
            const std::string seeks = std::string(unit_desig(u)) + " (recorder) seeking victim";
            EXPECT_EQ(debug.find(seeks) != std::string::npos, listed) << unit_desig(u) << debug;
        }
    }
}

// Which failed tasks the reaction step answers.
TEST_F(DriverTest, TaskReactionsAnswerFailedMovesAndResuppliesOnly)
{
    register_recorder();
    recorded(reds);
    a_unit *a = unit("red-a");
    struct Case {
        const char *what;
        int task, outcome, execs, aicontrol;
        bool answered;
    };
    const Case cases[] = {
        {"a failed move", TASK_MOVE_TO, TASK_FAILED, 3, 1, true},
        {"a failed resupply", TASK_RESUPPLY, TASK_FAILED, 1, 1, true},
        {"a failed hit", TASK_HIT_UNIT, TASK_FAILED, 1, 1, false},
        {"an incomplete move", TASK_MOVE_TO, TASK_IS_INCOMPLETE, 1, 1, false},
        {"a complete move", TASK_MOVE_TO, TASK_IS_COMPLETE, 1, 1, false},
        {"no task run in the pass", TASK_MOVE_TO, TASK_FAILED, 0, 1, false},
        {"a unit not under AI control", TASK_MOVE_TO, TASK_FAILED, 1, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        a->plan->last_task = a_task{};
        a->plan->last_task.type = c.task;
        a->plan->last_task_outcome = c.outcome;
        a->plan->aicontrol = static_cast<int16_t>(c.aicontrol);
        taskexecs = c.execs;
        rec.log.clear();
        run_local_ai(1, 20);
        const std::string answer =
            "react s1 " + un(a) + " " + taskdefns[c.task].name + " " + std::to_string(c.outcome) + " 00000";
        EXPECT_EQ(rec.log, c.answered ? std::vector<std::string>{answer} : std::vector<std::string>{});
        EXPECT_EQ(a->plan->last_task_outcome, c.answered ? TASK_UNKNOWN : c.outcome);
    }
}

// The adjustment walks the action vector of each AI side that has not
// finished its turn and stops at the first answer of 0.
TEST_F(DriverTest, AdjustmentWalksTheActionVectorUntilAZero)
{
    register_recorder();
    recorded(reds);
    a_unit *a = unit("red-a"), *b = unit("red-b"), *far = unit("red-far");
    // Without an action vector nothing is adjusted.
    run_local_ai(1, 20);
    EXPECT_TRUE(rec.log.empty());

    reds->actionvector = make_unit_vector(10);
    for (a_unit *u : {a, unit("red-tower"), b, far})
        reds->actionvector = add_unit_to_vector(reds->actionvector, u, 0);
    struct Case {
        const char *what;
        std::function<void()> change;
        std::vector<std::string> adjusted;
    };
    const Case cases[] = {
        {"all answer 1", [] {}, {un(a), un(b), un(far)}},
        {"red-b answers 0", [&] { rec.adjust[b->id] = 0; }, {un(a), un(b)}},
        {"the first answers 0", [&] { rec.adjust[a->id] = 0; }, {un(a)}},
        {"a unit not under AI control is passed", [&] { a->plan->aicontrol = 0; }, {un(b), un(far)}},
        {"a finished side is not adjusted", [&] { reds->finishedturn = 1; }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        rec.adjust.clear();
        a->plan->aicontrol = 1;
        reds->finishedturn = 0;
        c.change();
        rec.log.clear();
        run_local_ai(1, 20);
        std::vector<std::string> got;
        for (const std::string &line : rec.log)
            got.push_back(line.substr(strlen("adjust s1 "), line.rfind(' ') - strlen("adjust s1 ")));
        EXPECT_EQ(got, c.adjusted);
    }
}

// ---- Dispatchers ----

TEST_F(DriverTest, DispatchersReachTheSidesTypeAndAnswerNothingWithoutOne)
{
    register_recorder();
    a_unit *a = unit("red-a");
    a_task task{};
    task.type = TASK_MOVE_TO;
    struct Case {
        const char *what;
        int aitype;
        bool reaches;
    };
    // A registered type that provides no operation.
    aitypes[RECORDER + 1] = a_ai_op{};
    aitypes[RECORDER + 1].name = "idle";
    numaitypes = RECORDER + 1;
    for (const Case &c : {Case{"the recorder", RECORDER, true}, Case{"no type", 0, false},
                          Case{"a type without operations", RECORDER + 1, false},
                          Case{"past the registered types", RECORDER + 2, false},
                          Case{"a negative index", -1, false}}) {
        SCOPED_TRACE(c.what);
        reds->aitype = static_cast<int16_t>(c.aitype);
        rec.log.clear();
        call_init_turn(reds);
        call_decide_plan(reds, a);
        call_react_to_task_result(reds, a, &task, TASK_FAILED);
        ai_react_to_new_side(reds, greens);
        const int adjusted = call_adjust_plan(reds, a);
        call_finish_movement(reds);
        const char *desig = ai_at_desig(reds, 2, 5);
        if (c.reaches) {
            EXPECT_EQ(rec.log, (std::vector<std::string>{
                                   "init_turn s1 00000", "decide s1 " + un(a) + " 00000",
                                   "react s1 " + un(a) + " move-to 1 00000", "new_side s1 s3 00000",
                                   "adjust s1 " + un(a) + " 00000", "finish s1 00000"}));
            EXPECT_EQ(adjusted, 1);
            EXPECT_STREQ(desig, "at 2,5");
        } else {
            EXPECT_TRUE(rec.log.empty());
            EXPECT_EQ(adjusted, 0);
            EXPECT_EQ(desig, nullptr);
        }
    }
}

// ---- The saved state ----

TEST_F(DriverTest, SaveStateStoresTheStateUnderThePlayersTypeName)
{
    struct Case {
        const char *what;
        bool local;              // the side has a state here
        const char *state;       // what the type saves (null: nil)
        const char *player;      // the player's type name ("-": no player)
        const char *data;        // ai-data before
        const char *answer;      // the answer, and ai-data afterwards
    };
    const Case cases[] = {
        {"nothing to save and no data", true, nullptr, "recorder", "nil", "nil"},
        {"no state here and no data", false, "(x 1)", "recorder", "nil", "nil"},
        {"a new entry", true, "(x 1)", "recorder", "nil", "((\"recorder\" x 1))"},
        {"an entry in front of others", true, "(x 1)", "recorder", "((\"other\" 5))",
         "((\"recorder\" x 1) (\"other\" 5))"},
        {"the entry replaced", true, "(y 2)", "recorder", "((\"other\" 5) (\"recorder\" x 1))",
         "((\"other\" 5) (\"recorder\" y 2))"},
        {"nil stored over an entry", true, nullptr, "recorder", "((\"recorder\" x 1))",
         "((\"recorder\"))"},
        {"no state here: nil stored under the name", false, "(x 1)", "recorder",
         "((\"recorder\" x 1))", "((\"recorder\"))"},
        {"no player: the data stays", true, "(x 1)", "-", "((\"other\" 5))", "((\"other\" 5))"},
        {"a player without a type: the data stays", true, "(x 1)", nullptr, "((\"other\" 5))",
         "((\"other\" 5))"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        load("driver-world");
        reds = side_n(1);
        rec = Recorder{};
        register_recorder();
        reds->aitype = RECORDER;
        if (c.local)
            reds->ai = static_cast<a_ai *>(calloc(1, sizeof(a_strategy)));
        if (strcmp(c.player != nullptr ? c.player : "", "-") != 0)
            give_player(reds, c.player);
        rec.state = c.state != nullptr ? modtest::parse(c.state) : lispnil;
        reds->ai_data = strcmp(c.data, "nil") == 0 ? lispnil : modtest::parse(c.data);
        a_obj *answer = ai_save_state(reds);
        EXPECT_EQ(form_text(answer), c.answer);
        EXPECT_EQ(form_text(reds->ai_data), c.answer);
    }
}

// ---- Chat ----

// The answers of a side whose AI runs here, as sent to the one who spoke.
TEST_F(DriverTest, ChatIsAnsweredOnlyByALocalAiAndNeverToAllies)
{
    give_player(reds, "mplayer");
    init_ai(reds);
    ASSERT_NE(reds->ai, nullptr);
    a_remote_ai elsewhere{2};
    struct Case {
        const char *what;
        a_side *sender;
        const char *text;
        const char *answer;      // null: none
        bool local = true;       // the AI runs here, else on another copy
    };
    const Case cases[] = {
        {"idiot", greens, "you idiot", "Loser!"},
        {"loser", greens, "what a loser", "Idiot!"},
        {"both, loser first", greens, "loser and idiot", "Loser!"},
        {"both, idiot first", greens, "idiot and loser", "Loser!"},
        {"case matters", greens, "IDIOT LOSER", "Eh?"},
        {"anything else", greens, "hello", "Eh?"},
        {"its own answer", greens, "Eh?", nullptr},
        {"a longer question", greens, "Eh? what?", "Eh?"},
        {"an ally", blues, "you idiot", nullptr},
        {"no sender", nullptr, "you idiot", "Loser!"},
        {"an AI on another copy", greens, "you idiot", nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (a_side *side : {indepside, reds, blues, greens})
            headless::set_active(side, true);
        a_ai *mine = reds->ai;
        if (!c.local) {
            reds->ai = nullptr;
            reds->remote_ai = &elsewhere;
        }
        headless::clear();
        receive_message(reds, c.sender, c.text);
        reds->ai = mine;
        reds->remote_ai = nullptr;
        const std::vector<std::string> sent = notices_to(reds, "You send");
        if (c.answer == nullptr) {
            EXPECT_TRUE(sent.empty()) << sent.front();
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].rfind(std::string("You send \"") + c.answer + "\" to ", 0), 0u) << sent[0];
        // Only the one who spoke hears it (the independents with no sender).
        a_side *to = c.sender != nullptr ? c.sender : indepside;
        for (const auto &call : headless::calls())
            if (call.name == "update_message_display" && call.other == reds) {
                EXPECT_EQ(call.side, to);
            }
    }
}

// ---- Draws and resignation ----

TEST_F(DriverTest, TryToDrawActsWithoutADisplayOrWhenAllowedAndOtherwiseAdvises)
{
    struct Case {
        const char *what;
        int before, flag;
        bool display;
        int may_resign;
        int after;
        const char *advice;
    };
    const Case cases[] = {
        {"already so", 1, 1, false, 0, 1, nullptr},
        {"already not", 0, 0, true, 0, 0, nullptr},
        {"no display", 0, 1, false, 0, 1, nullptr},
        {"no display, unwilling", 1, 0, false, 0, 0, nullptr},
        {"allowed to resign", 0, 1, true, 1, 1, nullptr},
        {"advised to draw", 0, 1, true, 0, 0, "Your AI mplayer recommends being willing to draw."},
        {"advised not to", 1, 0, true, 0, 1, "Your AI mplayer recommends not being willing to draw."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        load("driver-world");
        reds = side_n(1);
        if (c.display)
            headless::set_active(reds, true);
        reds->willingtodraw = static_cast<int16_t>(c.before);
        reds->ai_may_resign = static_cast<int16_t>(c.may_resign);
        headless::clear();
        try_to_draw(reds, c.flag, "mplayer");
        EXPECT_EQ(reds->willingtodraw, c.after);
        EXPECT_EQ(notices_to(reds, "Your AI"),
                  c.advice != nullptr ? std::vector<std::string>{c.advice} : std::vector<std::string>{});
    }
}

TEST_F(DriverTest, GiveUpResignsToTheFirstAllyStillInTheGame)
{
    struct Case {
        const char *what;
        int side;                // who gives up
        bool display;
        int may_resign;
        bool blues_in;           // the ally is still in the game
        bool resigns;
        int heir;                // side number that gets the units, -1 none
        const char *notice;      // the notice to the side, null none
    };
    const Case cases[] = {
        {"the independents never resign", 0, false, 1, true, false, -1, nullptr},
        {"advised only", 1, true, 0, true, false, -1, "Your AI mplayer recommends resignation"},
        {"no display: to the ally", 1, false, 0, true, true, 2, nullptr},
        {"allowed, with a display", 1, true, 1, true, true, 2,
         "Your AI resigns, giving its assets to the Blues!"},
        {"the ally is out", 1, true, 1, false, true, -1, "Your AI resigns!"},
        {"no ally", 3, false, 0, true, true, -1, nullptr},
        {"no ally, with a display", 3, true, 1, true, true, -1, "Your AI resigns!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        load("driver-world");
        a_side *side = side_n(c.side);
        ASSERT_NE(side, nullptr);
        side->ingame = 1;
        if (c.display)
            headless::set_active(side, true);
        side->ai_may_resign = static_cast<int16_t>(c.may_resign);
        side_n(2)->ingame = c.blues_in ? 1 : 0;
        a_unit *soldier = c.side == 1 ? unit("red-a") : c.side == 3 ? unit("green-a") : nullptr;
        headless::clear();
        give_up(side, "mplayer");
        EXPECT_EQ(side->ingame == 0, c.resigns);
        std::vector<std::string> told;
        for (const std::string &text : notices_to(side, "Your AI"))
            told.push_back(text);
        if (c.notice == nullptr) {
            EXPECT_TRUE(told.empty()) << told.front();
        } else {
            ASSERT_EQ(told.size(), 1u);
            if (c.heir > 0)
                EXPECT_EQ(told[0], std::string("Your AI resigns, giving its assets to ")
                                       + short_side_title(side_n(c.heir)) + "!");
            else
                EXPECT_EQ(told[0], c.notice);
        }
        if (soldier != nullptr && c.resigns) {
            if (c.heir > 0)
                EXPECT_EQ(soldier->side, side_n(c.heir));
            else
                EXPECT_NE(soldier->side, side_n(2));
        }
    }
}

// ---- The kind of game ----

TEST_F(DriverTest, GameClassGoesByTheNewestModuleNamedTimeOrAdvanced)
{
    struct Case {
        const char *what;
        // Made in this order; each "name" or "name<original".
        std::vector<std::string> modules;
        int game_class;
    };
    const Case cases[] = {
        {"a plain game", {"plain"}, gc_standard},
        {"time", {"time"}, gc_time},
        {"advanced", {"advanced"}, gc_advanced},
        {"a game made from time", {"saved<time"}, gc_time},
        {"a game made from advanced", {"saved<advanced"}, gc_advanced},
        {"the newest first", {"time", "advanced"}, gc_advanced},
        {"the newest first again", {"advanced", "time"}, gc_time},
        {"one module both ways: time first", {"advanced<time"}, gc_time},
        {"names are exact", {"Time", "advanced-x"}, gc_standard},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reset_engine();
        for (const std::string &spec : c.modules) {
            const size_t lt = spec.find('<');
            a_module *m = create_game_module(spec.substr(0, lt).c_str());
            if (lt != std::string::npos)
                m->original_module = copy_game_text(spec.substr(lt + 1).c_str());
        }
        EXPECT_EQ(find_game_class(), c.game_class);
        // Only the general machine player stores it.
        EXPECT_EQ(game_class, gc_none);
    }
}

}  // namespace
}  // namespace movetest

namespace movetest {
namespace {

// What the headless driver's hooks see of the trigger flags.  Before a pass
// the flags show what the engine raised in the passes since the driver last
// ran; after a pass, a flag that the pass itself cannot raise must have been
// cleared by the driver that ran before it.
struct FlagWatch {
    bool starts = false;
    int passes = 0;
    int raised_init_turn = 0, raised_planning = 0, raised_finish = 0;
    int left_init_turn = 0, left_finish = 0;
    int turn_ends = 0;
};

void watch_before(void *context)
{
    FlagWatch *w = static_cast<FlagWatch *>(context);
    w->starts = beforestart || at_turn_start;
    w->raised_init_turn += need_ai_init_turn;
    w->raised_planning += need_ai_planning;
    w->raised_finish += need_ai_finish_movement;
}

void watch_after(void *context, int)
{
    FlagWatch *w = static_cast<FlagWatch *>(context);
    ++w->passes;
    // Only a pass that starts a turn raises the turn's flag.
    if (!w->starts && need_ai_init_turn)
        ++w->left_init_turn;
    // Only a pass that ends the turn raises the end of movement.
    if (at_turn_start && !w->starts)
        ++w->turn_ends;
    else if (need_ai_finish_movement)
        ++w->left_finish;
}

// Two sides played by the stand-in machine players: the engine raises the
// trigger flags, the driver clears them before each pass, and every turn is
// ended by the engine itself once no unit is left to act.
TEST_F(DriverTest, AGameOfStandInMachinePlayersEndsEveryTurnByItself)
{
    modtest::init_engine();
    warnings_logged = 0;
    a_module *m = modtest::load_main_module("driver-game");
    ASSERT_TRUE(m->loaded);
    check_game_validity();
    calculate_globals();
    init_xrandom(11);
    for (a_side *side : {side_n(1), side_n(2)}) {
        give_player(side, "mplayer");
        init_ai(side);
        ASSERT_NE(side->ai, nullptr);
    }
    pelko_test::give_display(side_n(1));
    headless::start_loaded_game();
    headless::clear();

    FlagWatch watch;
    headless::drive_options options;
    options.until_turn = 4;
    options.max_passes = 20000;
    options.finish_machine_sides = false;
    options.before_pass = watch_before;
    options.after_pass = watch_after;
    options.context = &watch;
    const headless::drive_result r = headless::drive_game(options);
    EXPECT_FALSE(r.capped);
    EXPECT_FALSE(r.ended);
    EXPECT_EQ(g_turn(), 4);
    // No turn needed the driver's finisher.
    EXPECT_EQ(r.idle_finishes, 0);
    EXPECT_EQ(watch.turn_ends, 4);
    // Raised by the engine every turn, cleared by the driver every time.
    EXPECT_GE(watch.raised_init_turn, 4);
    EXPECT_GE(watch.raised_planning, 4);
    EXPECT_GE(watch.raised_finish, 3);
    EXPECT_EQ(watch.left_init_turn, 0);
    EXPECT_EQ(watch.left_finish, 0);
    EXPECT_EQ(local_ai_count, 2);
    for (const headless::Report &report : headless::reports())
        ADD_FAILURE() << report.text;
}

}  // namespace
}  // namespace movetest

namespace movetest {
namespace {

// Neither side ends its turns by itself (no automatic finish): the finisher
// ends the turn of the side without a machine player, and that of the
// machine player's side only when asked to.
TEST_F(DriverTest, TheIdleFinisherLeavesMachineSidesAloneWhenAsked)
{
    for (const bool machines : {true, false}) {
        SCOPED_TRACE(machines ? "machine sides finished too" : "machine sides left alone");
        modtest::init_engine();
        warnings_logged = 0;
        a_module *m = modtest::load_main_module("driver-game");
        ASSERT_TRUE(m->loaded);
        check_game_validity();
        calculate_globals();
        init_xrandom(11);
        give_player(side_n(1), "mplayer");
        init_ai(side_n(1));
        ASSERT_NE(side_n(1)->ai, nullptr);
        pelko_test::give_display(side_n(1));
        pelko_test::give_display(side_n(2));
        ASSERT_FALSE(side_has_ai(side_n(2)));
        headless::start_loaded_game();
        headless::clear();
        side_n(1)->autofinish = 0;
        side_n(2)->autofinish = 0;

        headless::drive_options options;
        options.until_turn = 3;
        options.max_passes = machines ? 20000 : 300;
        options.finish_machine_sides = machines;
        const headless::drive_result r = headless::drive_game(options);
        if (machines) {
            EXPECT_FALSE(r.capped);
            EXPECT_EQ(g_turn(), 3);
            // Both sides, every turn of the game; the machine side's
            // finishes are the forced ones.
            EXPECT_EQ(r.idle_finishes, 2 * 3);
            EXPECT_EQ(r.forced_finishes, 3);
        } else {
            // The machine player's side never ends its first turn.
            EXPECT_TRUE(r.capped);
            EXPECT_EQ(g_turn(), 1);
            EXPECT_EQ(r.idle_finishes, 1);
            EXPECT_EQ(r.forced_finishes, 0);
            EXPECT_EQ(side_n(1)->finishedturn, 0);
            EXPECT_EQ(side_n(2)->finishedturn, 1);
        }
    }
}

}  // namespace
}  // namespace movetest
