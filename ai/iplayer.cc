// The player for independent units.
#include "ai/iplayer.h"

#include <utility>

#include "ai/ai.h"
#include "ai/mplayer.h"
#include "ai/mplayer_internal.h"
#include "core/frontend.h"
#include "core/util.h"
#include "plans/plan.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

// The independents' own counts, kept from one review to the next.
a_review_counts independent_counts;

void ignore_new_side(a_side *, a_side *) {}
void no_finish_movement(a_side *) {}

}  // namespace

// The two events that independents ignore get functions that do nothing. The entries set to null
// have no function at all, so they have to be tested before a call.
void register_iplayer(a_ai_op *op)
{
    if (op == nullptr)
        return;
    fill_ai_type_row(op, "iplayer");
    op->test_compat = nullptr;
    op->init = iplayer_init;
    op->init_turn = iplayer_init_turn;
    op->decide_plan = iplayer_decide_plan;
    op->react_to_task_result = iplayer_react_to_task_result;
    op->react_to_new_side = ignore_new_side;
    op->adjust_plan = iplayer_adjust_plan;
    op->finish_movement = no_finish_movement;
    op->save_state = nullptr;
    op->theater_at = nullptr;
    op->at_desig = nullptr;
}

void iplayer_init(a_side *side)
{
    if (side == nullptr)
        return;
    free_strategy(side);
    // Only the record itself is allocated, so its array pointers are null and numgoals is 0. The
    // frees in free_strategy cope with that, but code that indexes strengths or develop_status
    // must not be run on such a side.
    side->ai = reinterpret_cast<a_ai *>(mplayer_zeroed<a_strategy>(1));
}

void iplayer_init_turn(a_side *side)
{
    if (side == nullptr || !side->ingame || !side_has_units(side) || (compromised && !DebugM))
        return;
    const int sidenum = side_number(side);
    update_all_progress_displays("ai turn init start", sidenum);
    if (debugm_on())
        debugm_printf("%s iplayer init turn\n", side_desig(side));
    // Reviewing comes first, so that update_unit_plans works on plans already reviewed this turn.
    iplayer_review_plans(side);
    update_unit_plans(side);
    update_all_progress_displays("", sidenum);
    if (debugm_on())
        debugm_printf("%s iplayer init turn done\n", side_desig(side));
}

void iplayer_review_plans(a_side *side)
{
    // The counts must be taken before the loop, because the test for too many defenders reads them
    // for each unit.
    count_review_plans(side, &independent_counts);
    for_units_taking_part(side, [&](a_unit *unit) {
        replan_if_goal_reached(side, unit, "");
        replan_if_too_many_defenders(unit, independent_counts, "");
    });
}

void iplayer_decide_plan(a_side *side, a_unit *unit)
{
    if (unit == nullptr || unit->plan == nullptr)
        return;
    // A unit with any other type of plan keeps it; only an idle or passive one is given a role.
    if (unit->plan->type == PLAN_NONE || unit->plan->type == PLAN_PASSIVE)
        decide_unit_role(side, unit, false);
}

int iplayer_adjust_plan(a_side *side, a_unit *unit) { return adjust_unit_plan(side, unit, false); }

void iplayer_react_to_task_result(a_side *side, a_unit *unit, a_task *task, int outcome)
{
    react_to_failed_task(side, unit, task, outcome, false);
}

void reset_iplayer()
{
    // The old counts pass to the local, which destroys them on return along with any storage they
    // hold.
    a_review_counts empty;
    std::swap(independent_counts, empty);
}
