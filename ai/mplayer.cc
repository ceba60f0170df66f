// The general machine player: its strategy record, the decision whether to
// try to win, the goals it reads from the scorekeepers and its turn start.
#include "ai/mplayer.h"

#include <cstdlib>
#include <cstring>

#include "ai/ai.h"
#include "ai/mplayer_internal.h"
#include "core/frontend.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "net/net.h"
#include "text/nlang.h"
#include "world/score.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

// Scorekeepers whose rule the player understands: the last side or the
// last alliance standing wins.
bool keeper_understood(const a_scorekeeper *keeper)
{
    // A rule is recognised only when the whole body is a single symbol. An empty body or a list
    // form counts as not understood, whatever it contains.
    a_obj *body = keeper->body;
    if (body == nullptr || !symbolp(body))
        return false;
    const char *name = c_string(body);
    return strcmp(name, "last-side-wins") == 0 || strcmp(name, "last-alliance-wins") == 0;
}

void debug_goals(a_side *side)
{
    a_strategy *strategy = side_strategy(side);
    if (!debugm_on() || strategy == nullptr)
        return;
    for (int i = 0; i < strategy->numgoals; ++i)
        debugm_printf("%s has %s\n", side_desig(side), goal_desig(strategy->goals[i]));
}

template <typename T> T *zeroed(size_t n) { return mplayer_zeroed<T>(n); }

}  // namespace

bool mplayer_understood_keeper(const a_scorekeeper *keeper) { return keeper_understood(keeper); }

// Never returns null, so callers use the block unchecked. A count of 0 is raised to 1 because
// calloc may answer a request for nothing with null, which would be mistaken here for running out
// of memory. The block comes from calloc and must be released with free.
void *mplayer_zeroed(size_t n, size_t size)
{
    void *block = calloc(n > 0 ? n : 1, size);
    if (block == nullptr) {
        run_error("Memory exhausted!!");
        exit(1);
    }
    return block;
}

void mplayer_init(a_side *side)
{
    // This has to be settled before create_strategy, since reset_strategy fills the develop tables
    // only when the class is gc_time.
    if (game_class == gc_none)
        game_class = find_game_class();
    create_strategy(side);
    if (side_has_units(side)) {
        estimate_strengths(side);
        decide_whether_to_win(side);
    }
}

// Replaces any record the side already has. The arrays are allocated here once, and reset_strategy
// then gives them their starting contents, so a reset can be repeated without allocating them
// again.
void create_strategy(a_side *side)
{
    if (side == nullptr)
        return;
    free_strategy(side);
    a_strategy *strategy = zeroed<a_strategy>(1);
    const size_t types = numutypes > 0 ? static_cast<size_t>(numutypes) : 1;
    // The bound is inclusive: there are MAXSIDES + 1 rows, from 0 to MAXSIDES, so a side number
    // indexes them directly. free_strategy must walk the same range.
    for (int s = 0; s <= MAXSIDES; ++s) {
        strategy->strengths[s] = zeroed<int32_t>(types);
        strategy->alstrengths[s] = zeroed<int32_t>(types);
        strategy->strengths0[s] = zeroed<int32_t>(types);
        strategy->alstrengths0[s] = zeroed<int32_t>(types);
    }
    strategy->develop_status = zeroed<int16_t>(types);
    strategy->develop_on = zeroed<int16_t>(types);
    strategy->theatertable = zeroed<a_theater *>(MAXTHEATERS);
    // One byte for each cell: an area of 60 by 30 gets 1800. The factors are widened before
    // multiplying, so the product is not limited to the range of int. Without an area, one byte is
    // still allocated.
    const size_t cells = area.width > 0 && area.height > 0
                             ? static_cast<size_t>(area.width) * static_cast<size_t>(area.height)
                             : 1;
    strategy->areatheaters = zeroed<uint8_t>(cells);
    // The zero fill leaves a null pointer here, which is not the same as the empty Lisp list.
    strategy->writable_state = lispnil;
    // The record must be attached before the reset, which finds it through the side and would
    // otherwise return without doing anything.
    side->ai = reinterpret_cast<a_ai *>(strategy);
    reset_strategy(side);
}

// Brings an existing record back to its starting state and decides again whether to win. Goals are
// released and their slots cleared before numgoals drops to 0, so none is leaked and none can be
// released twice.
void reset_strategy(a_side *side)
{
    a_strategy *strategy = side_strategy(side);
    if (strategy == nullptr)
        return;
    strategy->creation_turn = g_turn();
    for (int i = 0; i < strategy->numgoals && i < MAXGOALS; ++i) {
        release_goal(strategy->goals[i]);
        strategy->goals[i] = nullptr;
    }
    strategy->numgoals = 0;
    forget_theaters(side);
    for (int u = 0; u < numutypes; ++u) {
        strategy->develop_status[u] = develop_none;
        strategy->develop_on[u] = 0;
    }
    if (game_class == gc_time) {
        for (int u = 0; u < numutypes; ++u) {
            // The inner loop does not stop at the first match, so the highest numbered type wins.
            // If u can develop on types 3 and 7 and the side needs both, develop_on[u] is first 3
            // and ends as 7. A type with no match stays at develop_none.
            for (int t = 0; t < numutypes; ++t) {
                if (!needs_develop(side, t) || !can_develop_on(u, t))
                    continue;
                strategy->develop_status[u] = develop_needed;
                strategy->develop_on[u] = static_cast<int16_t>(t);
                if (debugm_on())
                    debugm_printf("%s can develop on %s (to level %d)\n", u_type_name(u),
                                  u_type_name(t), u_tech_to_build(t));
            }
        }
    }
    // Without this flag decide_whether_to_win returns at once. The goals were emptied above, so
    // the ones it adds start from a clean list.
    strategy->analyzegame = 1;
    decide_whether_to_win(side);
}

// Runs its analysis once for each setting of analyzegame, which it clears near the end. That makes
// it cheap to call at every turn start: later calls return early until reset_strategy raises the
// flag again.
void decide_whether_to_win(a_side *side)
{
    a_strategy *strategy = side_strategy(side);
    if (strategy == nullptr || !strategy->analyzegame)
        return;
    if (should_try_to_win(side)) {
        strategy->trytowin = 1;
        add_goal(side, create_goal(GOAL_WON_GAME, side, 1));
        analyze_scoring(side);
    } else {
        strategy->trytowin = 0;
    }
    if (!side->willingtosave)
        net_set_willing_to_save(side, 1);
    // Willingness to draw is the opposite of trying to win: trytowin 1 gives draw 0, and trytowin
    // 0 gives draw 1. try_to_draw is called only when that differs from the side's present
    // setting.
    const int draw = strategy->trytowin ? 0 : 1;
    if (draw != side->willingtodraw)
        try_to_draw(side, draw, "mplayer");
    strategy->analyzegame = 0;
    if (debugm_on())
        debugm_printf("%s will try to %s this game\n", side_desig(side),
                      strategy->trytowin ? "win" : "have fun in");
    debug_goals(side);
}

// Turns the scorekeepers into goals, then adds goals of exploration for a side that cannot see
// everything. Slots are filled in that order, so when MAXGOALS is reached it is the later,
// exploring goals that are dropped.
void analyze_scoring(a_side *side)
{
    a_strategy *strategy = side_strategy(side);
    if (strategy == nullptr)
        return;
    for (a_scorekeeper *keeper = scorekeepers; keeper != nullptr; keeper = keeper->next) {
        if (!keeper_understood(keeper)) {
            // Only noted here; mplayer_init_turn tells the players and clears the flag, so several
            // unknown scorekeepers give one notice.
            strategy->report_not_understood = 1;
            if (debugm_on())
                debugm_printf("%s AI doesn't understand scoring in this game!",
                              side_desig(side));
            continue;
        }
        for (a_side *other = sidelist; other != nullptr; other = other->next) {
            if (!trusted_side(side, other) && other->ingame)
                add_goal(side, create_goal(GOAL_WON_GAME, other, 0));
        }
        int held = 0;
        if (side->unithead != nullptr) {
            // The unit list is a ring whose head is a marker and not a unit, so the walk starts
            // after the head and ends on meeting it again. At most ten units with a point value
            // give a goal for each understood scorekeeper; units that are not in play or are worth
            // nothing don't use up that allowance.
            for (a_unit *unit = side->unithead->next; unit != side->unithead && held < 10;
                 unit = unit->next) {
                if (!in_play(unit) || u_point_value(unit->type) <= 0)
                    continue;
                a_goal *goal = create_goal(GOAL_VICINITY_IS_HELD, side, 1);
                // The goal stores the place and not the unit, so it stays where it is if the unit
                // later moves.
                goal->args[0] = unit->x;
                goal->args[1] = unit->y;
                goal->args[2] = 2;
                goal->args[3] = 2;
                add_goal(side, goal);
                ++held;
            }
        }
    }
    if (side->see_all)
        return;
    if (!g_terrain_seen())
        add_goal(side, create_goal(GOAL_WORLD_IS_KNOWN, side, 1));
    for (a_side *other = sidelist; other != nullptr; other = other->next) {
        if (other == side)
            continue;
        a_goal *goal = create_goal(GOAL_POSITIONS_KNOWN, side, 1);
        goal->args[0] = side_number(other);
        add_goal(side, goal);
    }
    // One more goal of this type, with no side number written into its args, follows those for the
    // particular sides.
    add_goal(side, create_goal(GOAL_POSITIONS_KNOWN, side, 1));
}

// Takes ownership of the goal in every case: it is either stored in the record or released, so the
// caller must not use the pointer afterwards. Duplicates are not looked for.
void add_goal(a_side *side, a_goal *goal)
{
    a_strategy *strategy = side_strategy(side);
    if (strategy == nullptr) {
        release_goal(goal);
        return;
    }
    if (strategy->numgoals < MAXGOALS) {
        strategy->goals[strategy->numgoals++] = goal;
        if (debugm_on())
            debugm_printf("%s added %s\n", side_desig(side), goal_desig(goal));
        return;
    }
    // The message reads the goal, so it has to come before the release.
    if (debugm_on())
        debugm_printf("%s has no room for %s\n", side_desig(side), goal_desig(goal));
    release_goal(goal);
}

// Gives the earliest added goal of the type, or null. The record still owns it, and reset_strategy
// or free_strategy ends its life.
a_goal *find_goal(a_side *side, int goaltype)
{
    a_strategy *strategy = side_strategy(side);
    if (strategy == nullptr)
        return nullptr;
    for (int i = 0; i < strategy->numgoals; ++i)
        if (strategy->goals[i]->type == goaltype)
            return strategy->goals[i];
    return nullptr;
}

// Like find_goal, but passes over goals whose truth has reached 100: one at 99 is still returned,
// one at 100 is not.
a_goal *find_unsatisfied_goal(a_side *side, int goaltype)
{
    a_strategy *strategy = side_strategy(side);
    if (strategy == nullptr)
        return nullptr;
    for (int i = 0; i < strategy->numgoals; ++i)
        if (strategy->goals[i]->type == goaltype && goal_truth(side, strategy->goals[i]) < 100)
            return strategy->goals[i];
    return nullptr;
}

// The need falls as the side learns about the others. With four sides there are three others: no
// contact gives 1; contact but no home found leaves it to probability(50); one or two homes found
// leave it to probability(10); all three give 0. The middle cases are drawn anew, so two calls in
// one turn may disagree.
int exploring_needed(a_side *side)
{
    a_strategy *strategy = side_strategy(side);
    if (strategy == nullptr)
        return 1;
    const int me = side_number(side);
    int contacted = 0, homes = 0;
    for (int s = 1; s <= numsides && s <= MAXSIDES; ++s) {
        if (s == me)
            continue;
        if (strategy->contacted[s])
            ++contacted;
        if (strategy->homefound[s])
            ++homes;
    }
    // Contact is tested first, so homes found count for nothing until some side has been
    // contacted.
    if (contacted == 0)
        return 1;
    if (homes == 0)
        return probability(50) ? 1 : 0;
    if (homes < numsides - 1)
        return probability(10) ? 1 : 0;
    return 0;
}

void update_strategy(a_side *side)
{
    if (debugm_on())
        debugm_printf("%s updating strategy\n", side_desig(side));
}

void review_trust_and_resignation(a_side *side, const a_view_census *census)
{
    for (a_side *other = sidelist; other != nullptr; other = other->next) {
        if (other == side)
            continue;
        // Trust is only withdrawn here, never granted: it ends where this side trusts another that
        // does not trust it back.
        if (!trusted_side(other, side) && trusted_side(side, other))
            net_set_trust(side, other, 0);
    }
    debug_goals(side);
    if (g_ai_may_resign() && scorekeepers != nullptr && numdesigners == 0) {
        for (a_scorekeeper *keeper = scorekeepers; keeper != nullptr; keeper = keeper->next)
            if (keeper_understood(keeper))
                consider_resignation(side, side->ingame ? census : nullptr);
    }
}

void mplayer_init_turn(a_side *side)
{
    if (side == nullptr || !side->ingame || !side_has_units(side) || (compromised && !DebugM))
        return;
    const int sidenum = side_number(side);
    update_all_progress_displays("ai turn init start", sidenum);
    if (debugm_on())
        debugm_printf("%s mplayer init turn\n", side_desig(side));
    // A side can reach its first turn without a record. It is made here because everything below
    // uses the strategy without testing for null.
    if (side_strategy(side) == nullptr)
        create_strategy(side);
    decide_whether_to_win(side);
    a_strategy *strategy = side_strategy(side);
    if (strategy->report_not_understood) {
        notify_all("%s AI doesn't understand scoring in this game!", short_side_title(side));
        strategy->report_not_understood = 0;
    }
    if (game_class == gc_time) {
        for (int u = 0; u < numutypes; ++u) {
            // Only a running development can be completed. It stays running for as long as the
            // side still needs to develop the type in develop_on.
            if (strategy->develop_status[u] != develop_running
                || needs_develop(side, strategy->develop_on[u]))
                continue;
            strategy->develop_status[u] = develop_done;
            if (debugm_on())
                debugm_printf("%s has completed develop on %s\n", side_desig(side),
                              u_type_name(strategy->develop_on[u]));
        }
    }
    if (strategy->trytowin) {
        // Nothing from here to the review of theaters changes what the
        // side sees.
        a_view_census census;
        // Taken once and shared by the resignation and theater reviews, which saves each from
        // gathering the same view.
        census.take(side);
        review_trust_and_resignation(side, &census);
        // The review just made may have ended in resignation, and a side that is out of the game
        // must not go on to plan.
        if (side->ingame) {
            review_theaters(side, &census);
            review_unit_plans(side);
            update_strategy(side);
            update_unit_plans(side);
        }
    } else {
        update_unit_plans_randomly(side);
    }
    update_all_progress_displays("", sidenum);
    if (debugm_on())
        debugm_printf("%s mplayer init turn done\n", side_desig(side));
}

namespace {
int mplayer_theater_op(a_side *side, int x, int y) { return mplayer_theater_at(side, x, y); }
}  // namespace

void register_mplayer(a_ai_op *op)
{
    if (op == nullptr)
        return;
    fill_ai_type_row(op, "mplayer");
    op->test_compat = nullptr;
    op->init = mplayer_init;
    op->init_turn = mplayer_init_turn;
    op->decide_plan = mplayer_decide_plan;
    op->react_to_task_result = mplayer_react_to_task_result;
    op->react_to_new_side = mplayer_react_to_new_side;
    op->adjust_plan = mplayer_adjust_plan;
    op->finish_movement = mplayer_finish_movement;
    op->save_state = mplayer_save_state;
    op->theater_at = mplayer_theater_op;
    op->at_desig = mplayer_at_desig;
}

// Also serves the independents' record, whose arrays were never allocated: free accepts null, and
// numgoals is 0. A side without a record is left alone, so it can be called before any new record
// is made.
void free_strategy(a_side *side)
{
    a_strategy *strategy = side_strategy(side);
    if (strategy == nullptr)
        return;
    for (int s = 0; s <= MAXSIDES; ++s) {
        free(strategy->strengths[s]);
        free(strategy->alstrengths[s]);
        free(strategy->strengths0[s]);
        free(strategy->alstrengths0[s]);
    }
    // This is given the side and not the record, so it runs while side->ai and the theater tables
    // are still in place.
    forget_theaters(side);
    free(strategy->theatertable);
    free(strategy->areatheaters);
    for (int i = 0; i < strategy->numgoals && i < MAXGOALS; ++i)
        release_goal(strategy->goals[i]);
    free(strategy->develop_status);
    free(strategy->develop_on);
    free(strategy);
    // Clearing the pointer keeps the side from reaching the freed record, and lets a second call
    // find nothing to free.
    side->ai = nullptr;
}
