// The commands every front end shares, run from the command table through
// the network command layer on a game that is not networked, so that their
// effect shows in the game state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ai.h"
#include "core/util.h"
#include "plans/task.h"
#include "rules/actions.h"
#include "tests/ui/ui_fixture.h"
#include "turns/run.h"
#include "turns/run2.h"
#include "world/side.h"

namespace {

using uitest::UiTest;

// The unit's prepared action, as "type arg arg ...", or "none".
std::string next_action(const a_unit *u)
{
    if (u->act == nullptr || u->act->nextaction.type == ACTION_NONE)
        return "none";
    std::string s = actiondefns[u->act->nextaction.type].name;
    for (int i = 0; i < 4; ++i)
        s += " " + std::to_string(u->act->nextaction.args[i]);
    return s;
}

// The unit's tasks in order.
std::string tasks(const a_unit *u)
{
    std::string s;
    if (u->plan == nullptr)
        return s;
    for (a_task *t = u->plan->tasks; t != nullptr; t = t->next)
        s += std::string(s.empty() ? "" : "; ") + task_desig(t);
    return s;
}

TEST_F(UiTest, PlanCommandsOfTheSelectedUnit)
{
    a_unit *t = unit("trooper");
    a_plan *plan = t->plan;
    ASSERT_NE(plan, nullptr);
    key(' ', t);
    EXPECT_EQ(plan->reserve, 1);
    key('s', t);
    EXPECT_EQ(plan->asleep, 1);
    key('w', t);
    EXPECT_EQ(plan->asleep, 0);
    key('d', t);
    EXPECT_EQ(plan->delayed, 1);
    // Clearing the plan leaves a passive one without tasks.
    plan->type = PLAN_OFFENSIVE;
    key('r', t);
    EXPECT_NE(tasks(t), "");
    key('C', t);
    EXPECT_EQ(plan->type, PLAN_PASSIVE);
    EXPECT_EQ(tasks(t), "");
    // Ctrl-A toggles the machine's control, or sets it to the prefix.
    int before = plan->aicontrol;
    key(1, t);
    EXPECT_EQ(plan->aicontrol, !before);
    key(1, t, 0);
    EXPECT_EQ(plan->aicontrol, 0);
    key(1, t, 1);
    EXPECT_EQ(plan->aicontrol, 1);
    // idle without a prefix sentries for 9999 turns and keeps 9999.
    key('I', t);
    EXPECT_EQ(ones->prefixarg, 9999);
    EXPECT_NE(tasks(t).find("sentry 9999"), std::string::npos) << tasks(t);
    key('I', t, 5);
    EXPECT_EQ(ones->prefixarg, 5);
    key('r', t);
    EXPECT_NE(tasks(t).find("resupply -1"), std::string::npos) << tasks(t);
    EXPECT_TRUE(errors().empty());
}

// wake with a prefix wakes the side's units within that many cells too;
// wakeall wakes occupants as well.
TEST_F(UiTest, WakeNearbyUnits)
{
    a_unit *t = unit("trooper"), *marine = unit("marine"), *flattop = unit("flattop");
    for (a_unit *u : {t, marine, flattop, unit("cutter")})
        u->plan->asleep = 1;
    key('w', t);
    EXPECT_EQ(t->plan->asleep, 0);
    EXPECT_EQ(flattop->plan->asleep, 1);
    t->plan->asleep = 1;
    key('w', t, 1);
    EXPECT_EQ(flattop->plan->asleep, 1);
    key('w', t, 2);
    EXPECT_EQ(flattop->plan->asleep, 0);
    EXPECT_EQ(marine->plan->asleep, 1);
    flattop->plan->asleep = 1;
    key('W', flattop);
    EXPECT_EQ(flattop->plan->asleep, 0);
    EXPECT_EQ(marine->plan->asleep, 0);
}

// The filters of the selection: only living units in the interior that
// the side commands.
TEST_F(UiTest, SelectionFilters)
{
    a_unit *t = unit("trooper"), *ally = unit("ally"), *enemy = unit("enemy");
    a_unit *dead = place(utype("soldier"), ones, 3, 3);
    dead->hp = 0;
    // A unit in no cell is outside the interior.
    a_unit *edge = place(utype("soldier"), ones, 3, 2);
    leave_cell(edge);
    headless::select_units({t, ally, enemy, dead, edge, nullptr});
    ones->prefixarg = -1;
    execute_command(ones, 's');
    EXPECT_EQ(t->plan->asleep, 1);
    EXPECT_EQ(ally->plan->asleep, 0);
    EXPECT_EQ(enemy->plan->asleep, 0);
    EXPECT_EQ(dead->plan != nullptr && dead->plan->asleep, false);
    EXPECT_EQ(edge->plan != nullptr && edge->plan->asleep, false);
    // A handler that fails for one unit does not stop the others.
    a_unit *t2 = place(utype("soldier"), ones, 3, 4);
    a_plan *keep = t->plan;
    t->plan = nullptr;
    headless::select_units({t, t2});
    ones->prefixarg = -1;
    execute_command(ones, 'd');
    t->plan = keep;
    EXPECT_EQ(t2->plan->delayed, 1);
}


// The commands that prepare an action for the unit, and their refusals.
TEST_F(UiTest, ActionCommands)
{
    a_unit *t = unit("trooper"), *marine = unit("marine"), *cutter = unit("cutter");
    // Nothing to enter, then a ship in the cell.
    key('e', t);
    EXPECT_EQ(errors(), std::vector<std::string>{std::string("Nothing for ") + unit_handle(ones, t) + " to enter!"});
    a_unit *boat = place(utype("ship"), ones, 4, 3);
    key('e', t);
    EXPECT_EQ(next_action(t), "enter " + std::to_string(boat->id) + " 0 0 0");
    // Out of a ship inside a carrier: the carrier takes no soldiers, so
    // the marine steps into its own cell.
    headless::clear();
    key(5, marine);
    EXPECT_EQ(next_action(marine), "move 6 3 0 0");
    // Without a transport.
    a_unit *lone = place(utype("soldier"), ones, 2, 5);
    key(5, lone);
    EXPECT_EQ(errors(), std::vector<std::string>{"Not in a transport"});
    // The carrier is not inside anything, so the ship goes out to the cell.
    key(5, cutter);
    EXPECT_EQ(next_action(cutter), "move 6 3 0 0");
    // Sappers detonate where they stand; soldiers cannot.
    headless::clear();
    a_unit *sapper = place(utype("sapper"), ones, 3, 4);
    key('!', sapper);
    EXPECT_EQ(next_action(sapper), "detonate 3 4 0 0");
    key('!', lone);
    EXPECT_EQ(notices(), std::vector<std::string>{"Can't detonate for some reason?"});
    EXPECT_EQ(next_action(lone), "none");
    // Detaching: refused for an incomplete unit, and a check that fails is
    // told plainly.
    headless::clear();
    key(4, lone);
    EXPECT_EQ(notices(), std::vector<std::string>{"Can't detach for some reason?"});
    a_unit *half = place(utype("town"), ones, 3, 5);
    half->cp = 0;
    completenesses[half->type] = 1;
    headless::clear();
    key(4, half);
    EXPECT_EQ(errors(), std::vector<std::string>{std::string(unit_handle(ones, half)) + " is incomplete; cannot detach"});
    // Disbanding goes through the command layer.
    headless::clear();
    key('D', lone);
    EXPECT_TRUE(errors().empty());
}

// give and take: half of what fits by default, halved again for a giver
// low on its own stock; take with no transport answers that it has room.
TEST_F(UiTest, GiveAndTake)
{
    int fuel = mtype("fuel");
    a_unit *t = unit("trooper");
    a_unit *ship = place(utype("ship"), ones, 4, 3);
    t->supply[fuel] = 10;
    ship->supply[fuel] = 0;
    key('g', t);
    // Room 20, available min(10, 20) = 10, half of it.
    EXPECT_EQ(t->supply[fuel], 5);
    EXPECT_EQ(ship->supply[fuel], 5);
    // Now below half its storage (5 < 10 / 2 is false: 5 is half), so the
    // next give is not halved; once at 4 it is.
    key('g', t);
    EXPECT_EQ(t->supply[fuel], 3);
    key('g', t);
    // available 3, half 1, giver below half: max(1, 1 / 2) = 1.
    EXPECT_EQ(t->supply[fuel], 2);
    // An explicit amount.
    key('g', t, 2);
    EXPECT_EQ(t->supply[fuel], 1);
    // take from the transport: the marine takes from the cutter, and
    // before it from the carrier.
    a_unit *marine = unit("marine"), *cutter = unit("cutter"), *flattop = unit("flattop");
    marine->supply[fuel] = 0;
    cutter->supply[fuel] = 20;
    flattop->supply[fuel] = 3;
    headless::clear();
    key('t', marine);
    // Wants 10: the carrier (below half, but it burns none) gives 3, the
    // ship the other 7.
    EXPECT_EQ(flattop->supply[fuel], 0);
    EXPECT_EQ(cutter->supply[fuel], 13);
    EXPECT_EQ(marine->supply[fuel], 10);
    // A ship low on the fuel it burns gives only half of what is asked.
    marine->supply[fuel] = 0;
    cutter->supply[fuel] = 8;
    key('t', marine);
    EXPECT_EQ(marine->supply[fuel], 5);
    EXPECT_EQ(cutter->supply[fuel], 3);
    // No transport: nothing moves, and the answer says there was room.
    std::vector<int16_t> want(nummtypes, -1), got(nummtypes, 9);
    t->supply[fuel] = 0;
    EXPECT_EQ(take_supplies(t, want.data(), got.data()), 1);
    EXPECT_EQ(got, std::vector<int16_t>(nummtypes, 0));
    // Full of all it can hold: no room, 0.
    t->supply[fuel] = 10;
    EXPECT_EQ(take_supplies(t, want.data(), got.data()), 0);
}

// Commands refused once the game is over: all but down, Wlog, gdl and the
// debugging switches.
TEST_F(UiTest, RefusedAfterTheEnd)
{
    endofgame = 1;
    int refused = 0;
    for (int i = 0; i < NUMCOMMANDS; ++i) {
        void (*fn)(a_side *) = commands[i].fn;
        // The front end's own commands answer for themselves.
        if (fn == do_debug || fn == do_debugg || fn == do_debugm || fn == do_warning_log
            || fn == do_gdl || fn == do_down)
            continue;
        bool generic = false;
        for (auto g : {do_reserve, do_detonate, do_auto, do_clear_plan, do_delay, do_disband,
                       do_detach, do_embark, do_disembark, do_give, do_idle, do_end_turn,
                       do_return, do_sleep, do_take, do_wake, do_wake_all, do_add_player,
                       do_ai_side, do_c_rate, do_distrust, do_doctrine, do_draw_willingness,
                       do_set_rate, do_release, do_force_global_replan, do_research, do_run,
                       do_submit, do_trust})
            generic |= g == fn;
        if (!generic)
            continue;
        SCOPED_TRACE(commands[i].name);
        headless::clear();
        headless::select_units({unit("trooper")});
        ones->prefixarg = 3;
        execute_long_command(ones, (std::string(commands[i].name) + " 1").c_str());
        EXPECT_EQ(errors(), std::vector<std::string>{"Cannot do after game is over!"});
        EXPECT_EQ(notices(), std::vector<std::string>{"Cannot do after game is over!"});
        ++refused;
    }
    EXPECT_EQ(refused, 31);
    EXPECT_EQ(ones->finishedturn, 0);
    EXPECT_EQ(unit("trooper")->plan->reserve, 0);
    // These still run.
    headless::clear();
    line("down");
    EXPECT_EQ(errors(), std::vector<std::string>{"not yet implemented"});
    int debug = Debug;
    line("DD");
    EXPECT_EQ(Debug, !debug);
    line("DD");
    line("gdl (set last-turn 77)");
    EXPECT_EQ(g_last_turn(), 77);
}

// A unit of parts splits off half of them as a new unit; replanning frees
// every unit of the side from its plan.
TEST_F(UiTest, DetachAndReplan)
{
    a_unit *lone = place(utype("soldier"), ones, 2, 5);
    utypes[lone->type].acp_to_transfer_part = 1;
    utypes[lone->type].parts_max = 4;
    key(4, lone);
    EXPECT_TRUE(notices().empty());
    EXPECT_EQ(next_action(lone), "transfer-part 2 0 0 0");
    // Every unit of the side in the area loses its tasks and sleep.
    a_unit *t = unit("trooper");
    net_set_move_to_task(t, 4, 6, 0);
    unit("cutter")->plan->asleep = 1;
    unit("marine")->plan->reserve = 1;
    line("replan");
    EXPECT_EQ(tasks(t), "");
    EXPECT_EQ(unit("cutter")->plan->asleep, 0);
    EXPECT_EQ(unit("marine")->plan->reserve, 0);
    // Not the other sides' units.
    unit("ally")->plan->asleep = 1;
    line("replan");
    EXPECT_EQ(unit("ally")->plan->asleep, 1);
}

// add-player asks for a side at the next turn, by the argument or a
// machine player.
TEST_F(UiTest, AddPlayer)
{
    line("add-player Kim,mplayer");
    line("add-player");
    EXPECT_EQ(requested_side_count(), 2);
    EXPECT_EQ(pelko_test::undated_notice_texts_of(twos),
              (std::vector<std::string>{
                  "Will add a new side (player \"Kim,mplayer\") at the start of the next turn",
                  "Will add a new side (player \",ai\") at the start of the next turn"}));
}

}  // namespace
