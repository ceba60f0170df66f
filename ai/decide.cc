// Decisions for single units that the general machine player and the
// independents' player share: the role a unit without one takes, and the
// adjustment on every machine-player pass that keeps builders busy and
// units out of useless loops.  The general player's own checks before a
// decision are here too.
#include <algorithm>

#include "ai/ai.h"
#include "ai/mplayer.h"
#include "ai/mplayer_internal.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "net/net.h"
#include "plans/plan.h"
#include "plans/task.h"
#include "rules/create.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

bool coin_flip() { return xrandom(257) % 2 == 1; }

bool immobile(const a_unit *unit) { return u_speed(unit->type) < 1; }

bool first_task_is(const a_unit *unit, int tasktype)
{
    return unit->plan->tasks != nullptr && unit->plan->tasks->type == tasktype;
}

// The name the player writes in its debug lines.
const char *player_name(bool general) { return general ? "mplayer" : "iplayer"; }

void decision_failed(a_unit *unit, bool general)
{
    if (debugm_on())
        debugm_printf("%s_decide_plan failed for %s.\n", player_name(general), unit_desig(unit));
}

// A builder of attackers supports the offense, else one of defenders the
// defense; false for neither.
bool support_by_building(a_side *side, a_unit *unit)
{
    if (can_build_attackers(side, unit->type)) {
        assign_to_offense_support(side, unit);
        return true;
    }
    if (can_build_defenders(side, unit->type)) {
        assign_to_defense_support(side, unit);
        return true;
    }
    return false;
}

// A unit that cannot move supports the others by what it builds, or
// defends where it stands.  Each row's draw comes only once its earlier
// conditions hold.
void decide_immobile(a_side *side, a_unit *unit, bool general)
{
    const int u = unit->type;
    if (can_build_colonizers(side, u)) {
        const bool drawn = probability(60);
        if (drawn) {
            assign_to_colonization_support(side, unit);
            return;
        }
    }
    if (general && find_unsatisfied_goal(side, GOAL_VICINITY_IS_HELD) != nullptr
        && can_build_attackers(side, u)) {
        assign_to_offense_support(side, unit);
        return;
    }
    if (general && find_goal(side, GOAL_WORLD_IS_KNOWN) != nullptr) {
        const int needed = exploring_needed(side);
        if (needed && can_build_explorers(side, u)) {
            assign_to_explorer_construction(side, unit);
            return;
        }
    }
    if (support_by_building(side, unit))
        return;
    if (u_defensive_worth(u) >= 1)
        assign_to_defense(side, unit);
    else
        decision_failed(unit, general);
}

void decide_mobile(a_side *side, a_unit *unit, bool general)
{
    const int u = unit->type;
    if (u_colonizer_worth(u) > 0) {
        assign_to_colonize(side, unit);
        return;
    }
    if (general && find_goal(side, GOAL_WORLD_IS_KNOWN) != nullptr) {
        const int needed = exploring_needed(side);
        if (needed && u_explorer_worth(u) > 0) {
            const bool odd = coin_flip();
            if (odd) {
                assign_to_exploration(side, unit);
                return;
            }
        }
    }
    if (general) {
        a_goal *goal = find_unsatisfied_goal(side, GOAL_HAS_MATERIAL_TYPE);
        // A goal read from a saved game may name no material of this game.
        if (goal != nullptr && goal->args[0] >= 0 && goal->args[0] < nummtypes
            && need_this_type_to_collect(side, u, goal->args[0])) {
            assign_to_collection(side, unit, goal->args[0]);
            return;
        }
    }
    if (u_offensive_worth(u) >= 1 || u_siege_worth(u) >= 1) {
        assign_to_offense(side, unit);
        return;
    }
    if (u_explorer_worth(u) >= 1 && !g_see_all()) {
        assign_to_exploration(side, unit);
        return;
    }
    if (u_defensive_worth(u) >= 1) {
        assign_to_defense(side, unit);
        return;
    }
    if (!support_by_building(side, unit))
        decision_failed(unit, general);
}

// Each material that making a t uses up from the side's treasury becomes a
// goal of having three times that amount in store.
void want_materials_for(a_side *side, const a_unit *builder, int t)
{
    for (int m = 0; m < nummtypes; ++m) {
        const int used = um_consumption_on_creation(t, m);
        if (used <= 0 || !side_has_treasury(side, m) || !um_takes_from_treasury(builder->type, m))
            continue;
        a_goal *goal = create_goal(GOAL_HAS_MATERIAL_TYPE, side, 1);
        goal->args[0] = m;
        goal->args[1] = 3 * used;
        add_goal(side, goal);
    }
}

bool builder_plan(int plantype)
{
    return plantype == PLAN_EXPLORATORY || plantype == PLAN_OFFENSIVE
           || plantype == PLAN_COLONIZING || plantype == PLAN_IMPROVING;
}

bool idle_under_ai(const a_plan *plan)
{
    return plan->aicontrol && !plan->asleep && plan->tasks == nullptr;
}

// An idle builder that cannot move finishes an incomplete unit nearby or
// starts on the type its plan wants; true when it got work.
bool keep_builder_busy(a_side *side, a_unit *unit, bool general)
{
    a_plan *plan = unit->plan;
    if (!builder_plan(plan->type) || !immobile(unit) || !idle_under_ai(plan))
        return false;
    if (a_unit *incomplete = incomplete_build_target(unit)) {
        if (debugm_on())
            debugm_printf("%s: %s resumes building %s.\n", player_name(general),
                          unit_desig(unit), unit_desig(incomplete));
        net_resume_build_task(unit, incomplete, 1, 0, 0);
        return true;
    }
    const int t = preferred_build_type(side, unit, plan->type);
    if (!is_unit_type(t))
        return false;
    if (debugm_on())
        debugm_printf("%s directed to build %s\n", unit_desig(unit), u_type_name(t));
    net_set_build_task(unit, t, 2, 0, 0);
    if (general)
        want_materials_for(side, unit, t);
    return true;
}

}  // namespace

void mplayer_decide_plan(a_side *side, a_unit *unit)
{
    a_strategy *strategy = side_strategy(side);
    if (unit == nullptr || unit->plan == nullptr || strategy == nullptr)
        return;
    if (game_class == gc_time && strategy->develop_status != nullptr
        && is_unit_type(unit->type)) {
        const int status = strategy->develop_status[unit->type];
        if ((status == develop_done && first_task_is(unit, TASK_BUILD))
            || (status == develop_running && first_task_is(unit, TASK_DEVELOP)))
            return;
    }
    if (!strategy->trytowin) {
        net_set_unit_plan_type(side, unit, PLAN_RANDOM);
        return;
    }
    if (unit->plan->type == PLAN_NONE || unit->plan->type == PLAN_PASSIVE)
        decide_unit_role(side, unit, true);
}

int mplayer_adjust_plan(a_side *side, a_unit *unit) { return adjust_unit_plan(side, unit, true); }

void decide_unit_role(a_side *side, a_unit *unit, bool general)
{
    if (unit == nullptr || unit->plan == nullptr || !is_unit_type(unit->type))
        return;
    if (immobile(unit))
        decide_immobile(side, unit, general);
    else
        decide_mobile(side, unit, general);
}

int adjust_unit_plan(a_side *side, a_unit *unit, bool general)
{
    if (unit == nullptr || unit->plan == nullptr || !is_unit_type(unit->type))
        return 1;
    a_plan *plan = unit->plan;
    if (keep_builder_busy(side, unit, general))
        return 1;
    if (general && !immobile(unit) && plan->type == PLAN_IMPROVING && idle_under_ai(plan)) {
        if (debugm_on())
            debugm_printf("Forced replan: %s done collecting.\n", unit_desig(unit));
        net_force_replan(unit);
    }
    if (plan->waitingfortasks && plan->aicontrol) {
        if (general && debugm_on())
            debugm_printf("Forced replan: %s under ai-control & waiting for tasks.\n",
                          unit_desig(unit));
        net_force_replan(unit);
    }
    if (plan->reserve)
        return 1;
    const int64_t most = int64_t{10} * std::max(u_acp(unit->type), 1);
    if (plan->execs_this_turn > most) {
        if (general && debugm_on())
            debugm_printf("Forced reserve: %s did more than 10 plan execs this turn.\n",
                          unit_desig(unit));
        net_set_unit_reserve(side, unit, 1, 0);
    }
    return 1;
}
