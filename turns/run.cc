// The run pass: a small amount of the game's work per call, advancing the
// turn state machine (before start, turn start, movement by priority
// level, turn end, game over); the unit sweep of each side and the acting
// loop of one unit; the end of a side's turn and of the game.
#include "turns/run.h"

#include <algorithm>

#include "ai/ai.h"
#include "core/frontend.h"
#include "core/generic.h"
#include "core/timestuff.h"
#include "core/types.h"
#include "core/util.h"
#include "net/net.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "rules/actions.h"
#include "text/nlang.h"
#include "turns/research.h"
#include "turns/run2.h"
#include "world/history.h"
#include "world/score.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

// These globals carry the state machine from one call of run_game to the next. reset_run puts back
// the same starting values, so a default changed here has to be changed there as well.
int midturnrestore = 0;
int at_turn_start = 0;
int debugging_state_sync = 0;
int need_post_event_scores = 0;
int gameinited = 0;
int daynight = 0;
int sunx = 0, suny = 0;
int gamestatesafe = 0;
int64_t game_start_in_real_time = 0;
int64_t turn_play_start_in_real_time = 0;
int beforestart = 1;
int in_run_game = 0;
// Priorities count upward from the most urgent, so "highest" is the smallest number in use and
// "lowest" the largest. The starting values are deliberately the wrong way round, so that the
// first priority init_run counts replaces both.
int highest_unit_priority = 9999;
int lowest_unit_priority = -1;
int cur_unit_priority = 0;
int curpriority = 9999;
int planexecs = 0;
int slow_play_rate = 240;
int fast_play_rate = 0;
int ok_to_exit = 0;

namespace {

// Passes in a row that did nothing, for the debug report.
int idle_passes = 0;

// The serial number the last pass of this copy left, or -1 before any.
int serial_after_last_pass = -1;

// The name of the pass in the activity trace, compared by address.
const char *const run_game_activity = "run_game";



// The unit list is a ring closed by the side's head unit, which is not itself visited. The next
// link is read after fn returns, so fn must not unlink or free the unit it is given.
template <typename Fn> void for_each_unit_of(a_side *side, Fn fn)
{
    if (side->unithead == nullptr)
        return;
    for (a_unit *unit = side->unithead->next; unit != nullptr && unit != side->unithead;
         unit = unit->next)
        fn(unit);
}

bool valid_unit_type(const a_unit *unit)
{
    return unit->type >= 0 && unit->type < numutypes;
}

// Alive, in the interior of the area and complete.
bool present_and_complete(const a_unit *unit)
{
    return in_play(unit) && completed(unit);
}

bool acp_independent(const a_unit *unit)
{
    return valid_unit_type(unit) && u_acp_independent(unit->type) != 0;
}

bool waits_for_tasks(const a_unit *unit)
{
    return unit->plan != nullptr && unit->plan->waitingfortasks;
}

// An acp-independent builder that may build without points.
bool builds_without_acp(const a_unit *unit)
{
    return acp_independent(unit) && can_build(unit)
           && (unit->buildingdone != 1 || waits_for_tasks(unit));
}

// Whether the unit could do something at this moment, leaving aside whether it wants to. The side
// must be in the game with its turn still open, so finish_turn stops a side's units at once,
// whatever points they have left.
bool can_act_now(const a_unit *unit)
{
    if (!present_and_complete(unit))
        return false;
    const a_side *side = unit->side;
    if (side == nullptr || !side->ingame || side->finishedturn)
        return false;
    if (unit->act == nullptr)
        return false;
    // A builder that needs no points does nothing with the points it has
    // (its acting stops before any action or plan step), so only its
    // building lets it act: once that is done for the turn it is not asked
    // again, points or not, and its side's turn can end.
    if (acp_independent(unit))
        return builds_without_acp(unit);
    return unit->act->acp > 0;
}

// Stricter than builds_without_acp: only a buildingdone of exactly 0 counts here, while that test
// also accepts a unit with buildingdone 1 whose plan waits for tasks.
bool builds_now(const a_unit *unit)
{
    return acp_independent(unit) && can_build(unit) && unit->buildingdone == 0;
}

bool has_prepared_action(const a_unit *unit)
{
    return unit->act != nullptr && unit->act->nextaction.type != ACTION_NONE;
}

// An idle plan stops act_with_unit unless an action is already prepared. Of the three flags,
// delayed is the passing one: compose_action_vectors and move_units_of_side clear it again.
bool plan_idle(const a_plan *plan)
{
    return plan->asleep || plan->reserve || plan->delayed;
}

// ---- Priorities and action vectors ----

int unit_action_priority(const a_unit *unit)
{
    // The most specific setting wins: the unit's own priority, then its side's for the type, then
    // the type's. A negative value in the first two means unset; with -1 on the unit, 3 on the
    // side and 5 on the type the answer is 3. The type is used as an index, so callers check it
    // first.
    if (unit->extras != nullptr && unit->extras->priority >= 0)
        return unit->extras->priority;
    const a_side *side = unit->side;
    if (side != nullptr && side->action_priorities != nullptr
        && side->action_priorities[unit->type] >= 0)
        return side->action_priorities[unit->type];
    return u_action_priority(unit->type);
}

// Opens the turn for the sides. It runs after the turn start work and before the action vectors
// are composed, and it stamps one common start time on the sides, from which finish_turn measures
// the time they used.
void init_side_priorities()
{
    int64_t now = wall_clock();
    curpriority = 9999;
    // Independents that can neither research nor build and have no machine player would have
    // nothing to do, so their turn is closed at once and the other sides do not wait for them.
    if (!g_indepside_can_research() && !g_indepside_can_build() && !g_indepside_has_ai()
        && indepside != nullptr)
        indepside->finishedturn = 1;
    int next = 1;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (side->ingame)
            side->everingame = 1;
        side->turn_start_time = now;
        // Only sides without a priority take a number, in list order: priorities of -1, 4 and -1
        // become 1, 4 and 2. The cap keeps the number within the 16-bit field.
        if (g_use_side_priority() && side->priority < 0)
            side->priority = static_cast<int16_t>(std::min(next++, 32767));
        if (side_has_display(side))
            update_action_display(side, 1);
    }
    // The side priority to move first is the smallest among the sides still open. With none open
    // it stays 9999.
    if (g_use_side_priority())
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            if (!side->finishedturn)
                curpriority = std::min<int>(curpriority, side->priority);
}

// Refills the vectors with the units of the current priority level, so it must run again whenever
// cur_unit_priority changes. The test uses initacp, the points at the start, rather than acp, so a
// unit that has already spent its points is still listed.
void compose_action_vectors()
{
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (side->actionvector == nullptr)
            side->actionvector = make_unit_vector(std::max<int>(100, numunits));
        clear_unit_vector(side->actionvector);
        for_each_unit_of(side, [&](a_unit *unit) {
            if (unit->act != nullptr && valid_unit_type(unit)
                && (unit->act->initacp > 0 || acp_independent(unit))
                && unit_action_priority(unit) == cur_unit_priority) {
                // The vector is stored back because adding may hand over a different one when the
                // old has no room.
                side->actionvector = add_unit_to_vector(side->actionvector, unit, 0);
                if (unit->plan != nullptr)
                    unit->plan->delayed = 0;
                if (unit->busy) {
                    if (Debug)
                        debug_printf("Busy flag still set for %s at start of turn.\n",
                                     unit_desig(unit));
                    unit->busy = 0;
                }
            }
            // This applies to any unit with a plan, listed or not, and so happens again at each
            // new priority level and not just once a turn.
            if (unit->plan != nullptr)
                unit->plan->execs_this_turn = 0;
        });
        if (Debug)
            debug_printf("Action vector for %s has %d units, at priority %d\n",
                         side_desig(side), side->actionvector->numunits, cur_unit_priority);
    }
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side_has_display(side))
            for (a_side *other = sidelist; other != nullptr; other = other->next)
                update_side_display(side, other, 1);
}

// Answers the outcomes let go; a prepared action's holds nothing, and
// stays.
int clear_ai_task_outcomes()
{
    // Only units under their side's machine player are looked at. While such a plan holds an
    // outcome act_with_unit refuses to go on with the unit, so clearing it here is what lets the
    // unit move again.
    int cleared = 0;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        if (unit->plan != nullptr && unit->plan->aicontrol && unit->side != nullptr
            && side_has_ai(unit->side) && task_outcome_holds(unit->plan)) {
            clear_task_outcome(unit);
            ++cleared;
        }
    return cleared;
}

// Each side that may move gets the whole of maxactions, not a share of it: with a limit of 10 and
// three sides moving, the pass may carry out up to 30 actions. Under side priorities only the
// sides at curpriority move, and sides of equal priority move in the same pass.
int move_all_units(int maxactions)
{
    int sum = 0;
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (!g_use_side_priority() || side->priority == curpriority)
            sum += move_units_of_side(side, maxactions);
    return sum;
}

// ---- Tests of the state machine ----

void test_for_game_start()
{
    // Play starts as soon as one side has both a display and units. The first side with a display
    // is remembered only so that the error below can name it when no side qualifies.
    a_side *idle_display = nullptr;
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (!side_has_display(side))
            continue;
        if (idle_display == nullptr)
            idle_display = side;
        if (!side_has_units(side))
            continue;
        beforestart = 0;
        at_turn_start = 1;
        // The vectors are not saved: a new game and a restored one alike
        // compute them as play starts.
        for (a_side *s = sidelist; s != nullptr; s = s->next)
            update_side_vectors(s);
        if (midturnrestore) {
            record_event(H_GAME_RESTARTED, ALLSIDES);
        } else {
            record_event(H_GAME_STARTED, ALLSIDES);
            set_g_elapsed_time(0);
        }
        // A game saved before any time was counted holds -1.
        game_start_in_real_time = wall_clock() - std::max(0, g_elapsed_time());
        return;
    }
    if (idle_display == nullptr) {
        init_warning("No sides have a display");
        return;
    }
    // Only a designer could give the sides with displays units; without
    // one the game would wait at turn 0 for ever.
    if (numdesigners == 0)
        init_error("The game cannot start: %s has a display but no units in play, and no "
                   "designer is present to place any",
                   side_desig(idle_display));
}

void test_for_game_end()
{
    if (endofgame)
        return;
    // With no side to leave out, the draw needs the consent of every side in the list, including
    // those already out of the game.
    if (all_others_willing_to_quit(nullptr)) {
        notify_all("All sides have agreed to declare a draw.");
        all_sides_draw();
        end_the_game();
        return;
    }
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side->ingame && side_has_display(side))
            return;
    notify_all("All sides with displays are out of the game.");
    end_the_game();
}

// Sides out of the game are not waited for, so a side that resigns in mid-turn does not hold the
// turn open.
bool all_sides_finished()
{
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side->ingame && !side->finishedturn)
            return false;
    return true;
}

bool game_time_exceeded()
{
    return g_rt_for_game() > 0 && wall_clock() - game_start_in_real_time > g_rt_for_game();
}

bool turn_time_exceeded()
{
    return g_rt_per_turn() > 0
           && wall_clock() - turn_play_start_in_real_time > g_rt_per_turn();
}

// A limit of zero or less means no limit, and using exactly the allowed time is still within it.
// The limits differ in effect: the game limit ends the game, the side limit removes the one side,
// and the turn limit is applied by move_in_pass, which closes the turn.
void check_realtime_limits()
{
    if (!realtime_game())
        return;
    if (game_time_exceeded()) {
        notify_all("Time has run out!");
        end_the_game();
    }
    if (g_rt_per_side() > 0)
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            if (side->ingame && side->total_time_used > g_rt_per_side())
                remove_side_from_game(side);
}

// True for a unit that waits for tasks that nobody will give: it has
// nothing prepared and builds nothing now, its side has no display to
// order it, its plan is not under its side's machine player, and neither a
// formation nor a standing order of its side hands it a task.  Such a unit
// wants to act but never does.
bool left_without_orders(a_unit *unit)
{
    // The tests run from the cheap to the dear, and the standing order is tried last, only for a
    // plan that has no tasks on a side that has orders. A unit that passes them all would keep its
    // side's turn open for ever, so holds_turn_open leaves it out.
    const a_plan *plan = unit->plan;
    a_side *side = unit->side;
    if (plan == nullptr || !plan->waitingfortasks || has_prepared_action(unit) || builds_now(unit)
        || side_has_display(side))
        return false;
    if (plan->aicontrol && side_has_ai(side))
        return false;
    if (plan->formation != nullptr)
        return false;
    return side == nullptr || side->orders == nullptr || plan->tasks != nullptr
           || !execute_standing_order(unit, 0);
}

// The unit keeps its side's turn open.
bool holds_turn_open(a_side *side, a_unit *unit)
{
    return unit_wants_to_act(unit) && side_controls_unit(side, unit) && !left_without_orders(unit);
}

// Whether the side's turn has a reason to stay open. Only units in the action vector are asked,
// that is those of the current priority level, so a no means that this level is done and not yet
// that the turn is.
bool side_can_still_act(a_side *side)
{
    if (!side->ingame)
        return false;
    if (a_unitvector *vec = side->actionvector) {
        // The unit where the last sweep stopped is the likeliest to have work left. Asking it
        // first often saves the walk over the whole vector, and the answer is the same either way.
        int i = side->last_unit_index;
        if (i >= 0 && i < vec->numunits && holds_turn_open(side, vec->units[i].unit))
            return true;
        for (int j = 0; j < vec->numunits; ++j)
            if (holds_turn_open(side, vec->units[j].unit))
                return true;
    }
    // A side with no topic chosen (-3) keeps its turn open while some advance can still be
    // researched, so that its player gets to pick one. A side without a canresearch vector is
    // taken to be able to research any advance.
    if (numatypes > 0 && g_side_can_research() && side->current_advance == -3) {
        if (side_has_display(side))
            update_research_display(side);
        for (int a = 0; a < numatypes; ++a)
            if (side->canresearch == nullptr || side->canresearch[a])
                return true;
    }
    return false;
}

// ---- Branches of the pass ----

// Answers the "other" work done.
int start_turn_in_pass()
{
    // The order matters: the level must be set before compose_action_vectors picks units by it,
    // and the end of the game is tested only after the turn start work, which may have put sides
    // out. When the game ends here at_turn_start stays set and the pass counts as no work.
    if (midturnrestore)
        run_restored_turn_start();
    else
        run_turn_start();
    check_all_units();
    init_side_priorities();
    cur_unit_priority = highest_unit_priority;
    compose_action_vectors();
    update_all_progress_displays("", -1);
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side_has_display(side))
            update_research_display(side);
    test_for_game_end();
    if (endofgame) {
        if (Debug)
            debug_printf("run_game: game ended by new turn init.\n");
        return 0;
    }
    // The clock for the turn limit starts only now, so the time spent on the turn start work is
    // not taken from the players.
    turn_play_start_in_real_time = wall_clock();
    at_turn_start = 0;
    need_ai_init_turn = 1;
    need_ai_planning = 1;
    return 1;
}

// The movement phase's pass: answers the actions in *actions and the
// "other" work done.
int move_in_pass(int maxactions, int previous_taskexecs, int *actions)
{
    int other = 0;
    if (realtime_game())
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            if (side->ingame && side_has_display(side))
                update_clock_display(side, 1);
    // The turn closes when no side in the game is still open or when its time is up, even with
    // units still able to act. The next pass then goes to start_turn_in_pass through
    // at_turn_start.
    if (all_sides_finished() || turn_time_exceeded()) {
        run_turn_end();
        if (Debug)
            debug_printf("run_game: at turn end.\n");
        at_turn_start = 1;
        ++other;
        need_ai_finish_movement = 1;
    } else {
        run_research();
        // The other copies of a networked game replay only the passes that
        // did something, so letting go of outcomes counts: a pass that did
        // nothing else would let them go on the master alone.  (Alone the
        // count would only put off the end of idle sides' turns.)
        if (previous_taskexecs > 0 && clear_ai_task_outcomes() > 0 && networked_game())
            ++other;
        *actions += move_all_units(maxactions);
        // Before the last level the pass climbs one level once no open side can act. With levels 2
        // to 5 it goes 2, 3, 4, 5, one step a pass, stopping also at numbers that no unit uses.
        // Ending turns automatically waits for the last level, since units of later levels have
        // not yet had their chance.
        if (cur_unit_priority < lowest_unit_priority) {
            bool can_act = false;
            for (a_side *side = sidelist; side != nullptr && !can_act; side = side->next)
                if (!side->finishedturn && side_can_still_act(side))
                    can_act = true;
            if (!can_act) {
                if (Debug)
                    debug_printf("run_game: increment unit priority to %d\n",
                                 cur_unit_priority + 1);
                ++cur_unit_priority;
                compose_action_vectors();
                ++other;
            }
        } else {
            for (a_side *side = sidelist; side != nullptr; side = side->next) {
                if (side->finishedturn)
                    continue;
                if (side_ends_turn_by_itself(side)) {
                    if (Debug)
                        debug_printf("run_game: %s auto-finishes.\n", side_desig(side));
                    finish_turn(side);
                    ++other;
                }
            }
        }
    }
    // The limits are checked after the turn's work in either branch, and the end of the game after
    // them, because a side removed for its time may have been the last one with a display.
    check_realtime_limits();
    test_for_game_end();
    return other;
}

void report_pass(int result, int actions, int maxactions, int other, int32_t randstart)
{
    // Passes that did nothing are only counted, and the count is printed as one line when a pass
    // does something again or when it has reached 1000. This keeps a waiting game from flooding
    // the debug output.
    if (result > 0) {
        if (idle_passes > 0) {
            debug_printf("run_game: Did nothing %d times\n", idle_passes);
            idle_passes = 0;
        }
        char line[BUFSIZE + 1] = "";
        tprintf(line, sizeof line, "run_game #%d: %d/%d actions", g_run_serial_number(),
                actions, maxactions);
        if (planexecs > 0)
            tprintf(line, sizeof line, ", %d plan execs", planexecs);
        if (taskexecs > 0)
            tprintf(line, sizeof line, ", %d task execs", taskexecs);
        if (other > 0)
            tprintf(line, sizeof line, ", %d other", other);
        debug_printf("%s\n", line);
        // The random state before and after the pass lets the logs of two copies be compared to
        // find the pass where they parted.
        if (networked_game())
            debug_printf("run_game: Randstate started at %ld, is now %ld\n",
                         static_cast<long>(randstart), static_cast<long>(randstate));
    } else if (idle_passes >= 1000) {
        debug_printf("run_game: Did nothing %d times\n", idle_passes);
        idle_passes = 0;
    } else {
        ++idle_passes;
    }
}

}  // namespace

// Either the side has run out of things to do, wants its turn finished for it and is not
// designing, or it has neither a display nor a machine player. In the second case the turn ends
// even if its units could still act, as nobody is there to command them.
bool side_ends_turn_by_itself(a_side *side)
{
    return (!side_can_still_act(side) && side->autofinish && !side->designer)
           || (!side_has_display(side) && !side_has_ai(side));
}

// Finds the range of levels that a turn walks through. Types with priorities 2 and 5 and one unit
// set to 7 give a highest of 2 and a lowest of 7. Negative values mean unset and are skipped. The
// range holds for the priorities as they are at this call.
void init_run()
{
    highest_unit_priority = 9999;
    lowest_unit_priority = -1;
    auto count = [](int priority) {
        if (priority < 0)
            return;
        highest_unit_priority = std::min(highest_unit_priority, priority);
        lowest_unit_priority = std::max(lowest_unit_priority, priority);
    };
    for (int u = 0; u < numutypes; ++u) {
        count(u_action_priority(u));
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            if (side->action_priorities != nullptr)
                count(side->action_priorities[u]);
    }
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        if (unit->extras != nullptr)
            count(unit->extras->priority);
}

int run_game(int maxactions)
{
    // A pass that follows another pass of this copy looks at the tasks that
    // one ran.  A networked client replays only the master's passes that
    // did something: one whose serial number skips some follows passes that
    // ran no task.
    const int previous_taskexecs = g_run_serial_number() == serial_after_last_pass ? taskexecs : 0;
    in_run_game = 1;
    record_activity_start(run_game_activity, maxactions);
    gameinited = 1;
    int32_t randstart = randstate;
    int64_t started = wall_clock();
    // The counters cover one pass only. The count of the pass before had to be read above, before
    // this clears it.
    taskexecs = 0;
    planexecs = 0;
    int actions = 0, other = 0;
    need_ai_planning = 0;
    // A successful test clears beforestart and sets at_turn_start, so the same pass goes on to the
    // first turn start below. A failed one leaves beforestart set, and the pass falls into the
    // empty branch and does nothing.
    if (beforestart) {
        test_for_game_start();
        if (Debug)
            debug_printf("run_game: tested for game start.\n");
    }
    if (endofgame) {
        if (Debug)
            debug_printf("run_game: at end of game.\n");
    } else if (numdesigners > 0) {
        if (Debug)
            debug_printf("run_game: designing.\n");
    } else if (beforestart) {
    } else if (at_turn_start) {
        other += start_turn_in_pass();
    } else {
        other += move_in_pass(maxactions, previous_taskexecs, &actions);
    }
    if (need_post_event_scores)
        check_post_event_scores();
    // Zero means that the pass did nothing. A networked client replays only passes with a result
    // above zero, so work that changes the game has to be counted in one of these four.
    int result = actions + planexecs + taskexecs + other;
    if (Debug)
        report_pass(result, actions, maxactions, other, randstart);
    int64_t took = wall_clock() - started;
    if (took >= 1 && Debug)
        debug_printf("run_game: runtime seconds = %d\n",
                     static_cast<int>(std::min<int64_t>(took, INT32_MAX)));
    in_run_game = 0;
    // The serial number stops growing at the cap rather than overflowing. It is noted after the
    // increase, so the next call finds it equal exactly when no pass was skipped in between.
    if (g_run_serial_number() < 2000000000)
        set_g_run_serial_number(g_run_serial_number() + 1);
    serial_after_last_pass = g_run_serial_number();
    record_activity_end(run_game_activity, result);
    return result;
}

// ---- Unit order and acting ----

namespace {

// Whether a unit that can act now has an action ready: building, or one
// prepared.
bool ready_when_able(const a_unit *unit)
{
    return builds_now(unit) || has_prepared_action(unit);
}

// Whether a unit that can act now wants to: awake, not in reserve, and
// with something to do or a plan to find it.
bool wants_when_able(const a_unit *unit)
{
    // Sleep or reserve wins even over a prepared action here. ready_when_able does not look at
    // those flags, which is why an action given to a sleeping unit is still carried out by the
    // second test in move_units_of_side.
    if (unit->plan != nullptr && (unit->plan->asleep || unit->plan->reserve))
        return false;
    return ready_when_able(unit) || unit->plan != nullptr;
}

}  // namespace

bool unit_wants_to_act(a_unit *unit)
{
    return unit != nullptr && can_act_now(unit) && wants_when_able(unit);
}

bool unit_has_prepared_action(a_unit *unit)
{
    return unit != nullptr && can_act_now(unit) && ready_when_able(unit);
}

// Sweeps the side's action vector until the budget is spent or there is nothing left to try, and
// answers the actions done. When the budget runs out it notes the unit it stopped at, so that the
// next pass can go on from there instead of favouring the front of the vector.
int move_units_of_side(a_side *side, int budget)
{
    a_unitvector *vec = side->actionvector;
    if (vec == nullptr)
        return 0;
    auto forget = [side]() {
        side->last_unit_index = 0;
        side->last_unit = nullptr;
        side->last_unit_id = 0;
    };
    int start = 0;
    int i = side->last_unit_index;
    // The noted place is used only if the same unit, by address and by id, is still there, since
    // the vector may have been composed anew. A networked game starts from the front every time,
    // so the order does not depend on a place noted in one copy.
    if (!networked_game() && i >= 0 && i < vec->numunits) {
        a_unit *unit = vec->units[i].unit;
        if (unit != nullptr && unit == side->last_unit && side->last_unit_id == unit->id)
            start = i;
    }
    int sum = 0;
    // A sweep is repeated for two reasons: it began in the middle and found nothing, so the front
    // has yet to be tried, or nobody acted but some plans were delayed. With A idle and B delayed,
    // the first sweep passes over both, B's flag is cleared, and the second sweep tries B.
    for (;;) {
        bool acted = false;
        int delayed = 0;
        for (int j = start; j < vec->numunits; ++j) {
            a_unit *unit = vec->units[j].unit;
            a_plan *plan = unit->plan;
            if (plan != nullptr && plan->delayed) {
                ++delayed;
                continue;
            }
            const bool can_act = can_act_now(unit);
            // Until the unit acts (or a standing order is looked at) what
            // it could do stays as first found, and is not asked again.
            bool as_found = side->orders == nullptr;
            // A unit in a formation is given its move even while its plan waits for tasks, which
            // the ordinary test below would refuse, since act_with_unit can find it a place in the
            // formation.
            if (can_act && plan != nullptr && plan->formation != nullptr) {
                sum += act_with_unit(unit, budget - sum);
                acted = true;
                as_found = false;
            }
            // The plan is read afresh from the unit because the formation move above may have
            // changed it. A standing order that applies ends the wait for tasks, so that
            // act_with_unit does not turn the unit away.
            if (side->orders != nullptr && unit->plan != nullptr && unit->plan->tasks == nullptr
                && execute_standing_order(unit, 0)) {
                unit->plan->waitingfortasks = 0;
                sum += act_with_unit(unit, budget - sum);
                acted = true;
            }
            // A unit that could not act, with no standing order that might
            // have changed that, neither wants to act nor has an action ready.
            const bool may_act = can_act || side->orders != nullptr;
            auto wants = [&] {
                return as_found ? can_act && wants_when_able(unit) : unit_wants_to_act(unit);
            };
            if (may_act && wants() && !waits_for_tasks(unit)) {
                sum += act_with_unit(unit, budget - sum);
                acted = true;
                as_found = false;
            } else if (may_act
                       && (as_found ? can_act && ready_when_able(unit)
                                    : unit_has_prepared_action(unit))) {
                sum += act_with_unit(unit, budget - sum);
                acted = true;
                as_found = false;
            }
            // A unit that still wants to act counts as having acted, even if it did nothing. That
            // keeps the place for the next pass when the budget is spent and prevents a needless
            // second sweep.
            if (may_act && wants())
                acted = true;
            if (sum >= budget) {
                if (acted) {
                    side->last_unit_index = static_cast<int16_t>(std::min(j, 32767));
                    side->last_unit = unit;
                    side->last_unit_id = static_cast<int16_t>(unit->id);
                } else {
                    forget();
                }
                return sum;
            }
        }
        if (!acted && start > 0) {
            start = 0;
            continue;
        }
        if (acted || delayed == 0) {
            forget();
            return sum;
        }
        // Reached only when a whole sweep from the front found nobody to act and some plans
        // delayed. Their delay is lifted so that they get their turn now that the others have
        // nothing to do.
        for (int j = 0; j < vec->numunits; ++j)
            if (vec->units[j].unit->plan != nullptr)
                vec->units[j].unit->plan->delayed = 0;
        start = 0;
    }
}

// Runs one unit through prepared actions and plan steps until it has no points, nothing to do or
// no budget. Actions (done) and plan steps (buzz) are limited separately, so a plan that produces
// no action still stops after budget steps. Only the actions are answered; the steps reach
// run_game through planexecs.
int act_with_unit(a_unit *unit, int budget)
{
    if (unit->act == nullptr || (unit->act->initacp < 1 && !acp_independent(unit)))
        return 0;
    const int entry_acp = unit->act->acp;
    int done = 0, buzz = 0;
    for (;;) {
        // Asked again on each round, because the action or plan step just run may have killed the
        // unit or taken away its act.
        if (!present_and_complete(unit) || unit->act == nullptr)
            return done;
        if (unit->act->acp < 1) {
            if (!acp_independent(unit) || !can_build(unit))
                return done;
            if (unit->buildingdone == 1 && !waits_for_tasks(unit))
                return done;
        }
        a_plan *plan = unit->plan;
        if ((plan == nullptr || plan_idle(plan)) && !has_prepared_action(unit))
            return done;
        if (done >= budget || buzz >= budget)
            return done;
        if (Debug)
            debug_printf("  Moving %s (%d/%d, buzz %d) with plan %s\n", unit_desig(unit), done,
                         budget, buzz, plan_desig(plan));
        // The machine player has yet to see how the last task came out, so the unit waits. A later
        // pass lets the outcome go in clear_ai_task_outcomes.
        if (plan != nullptr && plan->aicontrol && unit->side != nullptr && side_has_ai(unit->side)
            && task_outcome_holds(plan))
            return done;
        // A unit that needs no points only builds here, at most once a call, and reports no
        // actions. Returning at once matters: its points do not limit it, so the loop could not
        // rely on them running out.
        if (acp_independent(unit)) {
            if (unit->buildingdone == 0) {
                run_construction(unit);
                gamestatesafe = 0;
            }
            return 0;
        }
        if (has_prepared_action(unit)) {
            // The action is run from a copy, because executing it may change or remove the unit's
            // act. The place is noted beforehand, as the action may move the unit.
            a_action action = unit->act->nextaction;
            latest_action = action;
            latest_action_x = unit->x;
            latest_action_y = unit->y;
            int result = execute_action(unit, &action);
            need_ai_action_reaction = action_needs_ai_reaction(action.type, result) ? 1 : 0;
            // Cleared after execution, whatever the result, so that a refused action is not tried
            // again on the next round.
            if (unit->act != nullptr)
                unit->act->nextaction.type = ACTION_NONE;
            unit->busy = 0;
            gamestatesafe = 0;
            ++done;
        } else if (plan == nullptr) {
            run_warning("Planless \"%s\" was asked to act", unit_desig(unit));
            ++buzz;
        } else {
            bool stepped = false;
            // A plan without tasks looks for work in a fixed order: the side's standing orders,
            // then its place in the formation, then the plan itself. The first that applies uses
            // up this round, and only the last is barred by waiting for tasks or an idle plan.
            if (unit->side != nullptr && unit->side->orders != nullptr && plan->tasks == nullptr
                && execute_standing_order(unit, 1)) {
                planexecs += execute_plan(unit);
                gamestatesafe = 0;
                ++buzz;
                stepped = true;
            }
            if (!stepped && plan->formation != nullptr && move_into_formation(unit)) {
                planexecs += execute_plan(unit);
                gamestatesafe = 0;
                ++buzz;
                stepped = true;
            }
            if (!stepped) {
                if (plan->waitingfortasks || plan_idle(plan))
                    return done;
                planexecs += execute_plan(unit);
                record_ms();
                gamestatesafe = 0;
                ++buzz;
            }
        }
        // A unit its own action killed is past trying anything.
        if (alive(unit) && unit->act != nullptr && unit->act->acp == entry_acp && done > 1) {
            // At least two actions have been done and the points are what they were on entry, so
            // the actions cost nothing and were probably refused. For example, entering with 4
            // points and still having 4 after two actions gets here. The passive plan breaks the
            // repetition.
            unit->act->nextaction.type = ACTION_NONE;
            set_unit_plan_type(unit->side, unit, PLAN_PASSIVE);
            run_warning("\"%s\" trying multiple bad actions, clearing its plan",
                        unit_desig(unit));
        }
    }
}

// Tells whether the machine players should respond to an action just executed. Overruns, captures
// and completed builds that succeeded count whatever the action type; for other types the table of
// action definitions decides, and only when the action was done.
bool action_needs_ai_reaction(int type, int result)
{
    if (result == H_OVERRUN_SUCCEEDED || result == H_CAPTURE_SUCCEEDED
        || result == H_BUILD_COMPLETED)
        return true;
    if (result != H_ACTION_DONE || !valid_action_type(type))
        return false;
    switch (actiondefns[type].reaction) {
    case REACT_WHEN_DONE:
        return true;
    case REACT_WHEN_DEADLY: {
        // History is a ring around its head, so prev of the head is the newest event, and a head
        // that is its own prev means there is none. Only that newest event is looked at, so the
        // test has to come right after the action.
        if (history == nullptr || history->prev == history)
            return false;
        int newest = history->prev->type;
        return newest == H_UNIT_KILLED || newest == H_UNIT_CAPTURED;
    }
    default:
        return false;
    }
}

// ---- Turn end, play rate, resignation and game end ----

void finish_turn_in(a_side *side, int32_t turn)
{
    // Turn 0 means whichever turn it is now. Any other number must name the current turn while its
    // movement is under way, so a request that arrives late cannot close the turn after the one it
    // was meant for.
    if (turn == 0)
        finish_turn(side);
    else if (side != nullptr && turn == g_turn() && !at_turn_start && !side->finishedturn)
        finish_turn(side);
}

void finish_turn(a_side *side)
{
    if (side == nullptr)
        return;
    // Set before the priorities are worked out below, so that this side no longer counts among the
    // open ones.
    side->finishedturn = 1;
    // Clocks from outside may be anything: the time is worked out with
    // saturation.
    int64_t spent = 0;
    // On overflow the sign of the start time gives the direction: subtracting a negative start can
    // only overflow upward, and a positive one only downward. The sum below goes by the sign of
    // the time spent in the same way.
    if (__builtin_sub_overflow(wall_clock(), side->turn_start_time, &spent))
        spent = side->turn_start_time < 0 ? INT64_MAX : INT64_MIN;
    int64_t used = 0;
    if (__builtin_add_overflow(int64_t{side->total_time_used}, spent, &used))
        used = spent < 0 ? INT64_MIN : INT64_MAX;
    side->total_time_used = static_cast<int32_t>(std::clamp<int64_t>(used, INT32_MIN, INT32_MAX));
    if (g_use_side_priority()) {
        int lowest = 9999;
        for (a_side *s = sidelist; s != nullptr; s = s->next)
            if (!s->finishedturn)
                lowest = std::min<int>(lowest, s->priority);
        for (a_side *s = sidelist; s != nullptr; s = s->next)
            if (!s->finishedturn && s->priority < curpriority)
                run_warning("%s not finished, but priority is %d, less than current %d",
                            side_desig(s), s->priority, curpriority);
        // The current priority only rises during a turn. With sides at 1, 1 and 2, the first to
        // finish leaves it at 1 and the second raises it to 2. When no side is open it becomes
        // 9999, until init_side_priorities sets it for the next turn.
        if (lowest > curpriority)
            curpriority = lowest;
        for (a_side *s = sidelist; s != nullptr; s = s->next)
            for (a_side *t = sidelist; t != nullptr; t = t->next)
                update_side_display(s, t, 1);
    } else {
        for (a_side *s = sidelist; s != nullptr; s = s->next)
            update_side_display(s, side, 1);
    }
    if (Debug)
        debug_printf("%s finished its turn.\n", side_desig(side));
}

void set_play_rate(int slow, int fast)
{
    // The two rates are changed together or not at all: a bad pair leaves the old ones in force.
    if (slow < 0 || fast < 0 || fast < slow) {
        run_warning("Bad play rates slow=%d fast=%d, ignoring", slow, fast);
        return;
    }
    slow_play_rate = slow;
    fast_play_rate = fast;
}

void resign_game(a_side *side, a_side *to_side)
{
    if (side == nullptr || !side->ingame)
        return;
    // The announcement comes first, while the side is still in the game; side_loses then takes it
    // out, to the benefit of to_side if one is given.
    notify_all_of_resignation(side, to_side);
    side_loses(side, to_side, -1);
}

int realtime_game()
{
    return g_rt_for_game() > 0 || g_rt_per_side() > 0 || g_rt_per_turn() > 0;
}

// The side passed is the one asking, and its own willingness is not tested. Passing null leaves
// nobody out, as test_for_game_end does.
int all_others_willing_to_quit(a_side *side)
{
    for (a_side *s = sidelist; s != nullptr; s = s->next)
        if (s != side && !s->willingtodraw)
            return 0;
    return 1;
}

// Closes the game for good. The end is recorded before the history is closed, and endofgame keeps
// later passes from running any more turns. ok_to_exit is set last, once the scores and statistics
// have been dealt with.
void end_the_game()
{
    if (Debug)
        debug_printf("The game is over.\n");
    notify_all("END OF THE GAME!");
    record_event(H_GAME_ENDED, ALLSIDES);
    endofgame = 1;
    end_history();
    record_into_scorefile();
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        // Only sides that did not already see everything gain the right to switch the full view on
        // and off, while the view itself is turned on for every side.
        if (!side->see_all)
            side->may_set_show_all = 1;
        side->show_all = 1;
        if (side_has_display(side)) {
            update_turn_display(side, 1);
            update_side_display(side, side, 1);
        }
    }
    dump_statistics();
    ok_to_exit = 1;
}

void reset_run()
{
    midturnrestore = 0;
    at_turn_start = 0;
    debugging_state_sync = 0;
    need_post_event_scores = 0;
    gameinited = 0;
    daynight = 0;
    sunx = suny = 0;
    gamestatesafe = 0;
    game_start_in_real_time = 0;
    turn_play_start_in_real_time = 0;
    beforestart = 1;
    in_run_game = 0;
    highest_unit_priority = 9999;
    lowest_unit_priority = -1;
    cur_unit_priority = 0;
    curpriority = 9999;
    planexecs = 0;
    slow_play_rate = 240;
    fast_play_rate = 0;
    ok_to_exit = 0;
    idle_passes = 0;
    // With no pass on record, the next run_game takes the earlier task count as 0 and so ignores
    // whatever the previous game left in taskexecs.
    serial_after_last_pass = -1;
}
