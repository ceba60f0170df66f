// The general machine player's review of its units' plans at the start of
// each turn: development kept going in games where tech is raised type by
// type, builders switched to the types their side has developed, plans
// dropped whose goal is reached or whose area is mostly known, and surplus
// defenders sent to do something else.  The parts the independents'
// player shares are here too.
#include "ai/mplayer.h"

#include <utility>

#include "ai/ai.h"
#include "ai/mplayer_internal.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "net/net.h"
#include "plans/plan.h"
#include "plans/task.h"
#include "world/side.h"
#include "world/unit.h"

namespace {

// The general player's counts, kept from one review to the next.
a_review_counts general_counts;

// Invested work at or above this makes a builder unavailable for
// development.
constexpr int most_work_to_drop = 9999;

// In play with a plan under machine control.
bool planned_by_machine(const a_unit *unit)
{
    return in_play(unit) && unit->plan != nullptr && unit->plan->aicontrol;
}

const a_task *first_task_of(const a_unit *unit)
{
    return unit->plan != nullptr ? unit->plan->tasks : nullptr;
}

// The unit that the builder's current build task works on, null when its
// first task is no build task or the unit cannot be found.
a_unit *project_of(a_unit *unit)
{
    a_task *first = unit->plan != nullptr ? unit->plan->tasks : nullptr;
    if (first == nullptr || first->type != TASK_BUILD)
        return nullptr;
    return find_unit_to_complete(unit, first);
}

// The work put into the project so far, counted in build actions of the
// developed type; 0 without a project.
int invested_work(const a_unit *unit, const a_unit *project, int developed)
{
    if (project == nullptr)
        return 0;
    int work = project->cp - uu_creation_cp(unit->type, project->type);
    const int per_build = uu_cp_per_build(unit->type, developed);
    if (per_build > 0)
        work /= per_build;
    return work;
}

bool developing_on(const a_unit *unit, int developed)
{
    const a_task *first = first_task_of(unit);
    return first != nullptr && first->type == TASK_DEVELOP && first->args[0] == developed;
}

template <typename Fn> void for_side_units_of_type(a_side *side, int u, Fn fn)
{
    if (side->unithead == nullptr)
        return;
    for (a_unit *unit = side->unithead->next; unit != side->unithead; unit = unit->next)
        if (unit->type == u)
            fn(unit);
}

// Step one of the review for the type u: a development under way that has
// lost its developer is needed again, and a needed one gets the builder
// of the type that has invested least in its current project.
void review_development(a_side *side, a_strategy *strategy, int u)
{
    const int developed = strategy->develop_on[u];
    if (!is_unit_type(developed))
        return;
    if (strategy->develop_status[u] == develop_running) {
        a_unit *developer = nullptr;
        for_side_units_of_type(side, u, [&](a_unit *unit) {
            if (takes_part_in_review(unit) && developing_on(unit, developed))
                developer = unit;
        });
        if (developer == nullptr) {
            if (debugm_on())
                debugm_printf("no %s is developing for %s on %s!\n", u_type_name(u),
                              side_desig(side), u_type_name(developed));
            strategy->develop_status[u] = develop_needed;
        } else if (debugm_on()) {
            debugm_printf("%s is developing for %s on %s (level %d/%d)\n", unit_desig(developer),
                          side_desig(side), u_type_name(developed),
                          side->tech != nullptr ? side->tech[developed] : 0,
                          u_tech_to_build(developed));
        }
    }
    if (strategy->develop_status[u] != develop_needed || !needs_develop(side, developed))
        return;
    a_unit *chosen = nullptr;
    int least = most_work_to_drop;
    bool any = false;
    for_side_units_of_type(side, u, [&](a_unit *unit) {
        if (!planned_by_machine(unit))
            return;
        any = true;
        const int work = invested_work(unit, project_of(unit), developed);
        if (work < least) {
            least = work;
            chosen = unit;
        }
    });
    if (chosen != nullptr) {
        if (assign_to_develop_on(side, chosen, developed))
            strategy->develop_status[u] = develop_running;
    } else if (any && debugm_on()) {
        debugm_printf("no %s is available to develop for %s on %s!\n", u_type_name(u),
                      side_desig(side), u_type_name(developed));
    }
}

// A builder of a type whose development is finished starts on the
// developed type at once when it has invested less than a quarter of that
// type's cp in its current project, and otherwise finishes it first.
void review_upgrade(a_side *side, a_strategy *strategy, a_unit *unit)
{
    const int developed = strategy->develop_on[unit->type];
    if (!is_unit_type(developed))
        return;
    a_unit *project = project_of(unit);
    const int work = invested_work(unit, project, developed);
    if (project != nullptr && project->type == developed) {
        if (debugm_on())
            debugm_printf("%s is upgrading to %s (%d/%d cp)\n", unit_desig(unit),
                          u_type_name(developed), project->cp, u_cp(project->type));
    } else if (work < u_cp(developed) / 4) {
        if (debugm_on()) {
            if (project == nullptr || completed(project))
                debugm_printf("%s will start upgrading to %s\n", unit_desig(unit),
                              u_type_name(developed));
            else
                debugm_printf("%s will drop work on %s (%d/%d cp) and immediately start "
                              "upgrading to %s\n",
                              unit_desig(unit), u_type_name(project->type), project->cp,
                              u_cp(project->type), u_type_name(developed));
        }
        net_set_unit_plan_type(side, unit, PLAN_IMPROVING);
        net_set_build_task(unit, developed, 1, 0, 0);
    } else if (project != nullptr && debugm_on()) {
        debugm_printf("%s will complete %s (now %d/%d cp) before upgrading to %s\n",
                      unit_desig(unit), u_type_name(project->type), project->cp,
                      u_cp(project->type), u_type_name(developed));
    }
}

// An explorer whose theater has fewer unexplored cells than a tenth of its
// size is replanned and leaves the theater.
void review_area_known(a_unit *unit)
{
    a_theater *theater = unit->theater;
    if (unit->plan->type != PLAN_EXPLORATORY || theater == nullptr
        || theater->unexplored >= theater->size / 10)
        return;
    if (debugm_on())
        debugm_printf("Forced replan: %s theater %s is mostly known\n", unit_desig(unit),
                      theater->name);
    net_force_replan(unit);
    unit->theater = nullptr;
}

const char *theater_name_or_none(const a_theater *theater)
{
    return theater != nullptr ? theater->name : "no theater";
}

}  // namespace

bool takes_part_in_review(const a_unit *unit)
{
    return unit != nullptr && planned_by_machine(unit) && side_has_ai(unit->side);
}

void for_units_taking_part(a_side *side, const std::function<void(a_unit *)> &fn)
{
    if (side == nullptr || side->unithead == nullptr)
        return;
    for (a_unit *unit = side->unithead->next; unit != side->unithead;) {
        a_unit *next = unit->next;
        if (takes_part_in_review(unit))
            fn(unit);
        unit = next;
    }
}

void count_review_plans(a_side *side, a_review_counts *counts)
{
    const size_t types = numutypes > 0 ? static_cast<size_t>(numutypes) : 0;
    counts->offensive.assign(types, 0);
    counts->defensive.assign(types, 0);
    for_units_taking_part(side, [&](a_unit *unit) {
        const size_t u = static_cast<size_t>(unit->type);
        switch (unit->plan->type) {
        case PLAN_DEFENSIVE: ++counts->defensive[u]; break;
        case PLAN_EXPLORATORY:
        case PLAN_OFFENSIVE: ++counts->offensive[u]; break;
        default: break;
        }
    });
}

bool replan_if_goal_reached(a_side *side, a_unit *unit, const char *prefix, a_vicinity_memo *memo)
{
    a_goal *goal = unit->plan != nullptr ? unit->plan->goal : nullptr;
    if (goal == nullptr || goal_truth(side, goal, memo) != 100)
        return false;
    if (debugm_on())
        debugm_printf("%s%s %s satisfied, removing\n", prefix, unit_desig(unit), goal_desig(goal));
    net_force_replan(unit);
    return true;
}

bool replan_if_too_many_defenders(a_unit *unit, const a_review_counts &counts, const char *prefix)
{
    const a_plan *plan = unit->plan;
    const size_t u = static_cast<size_t>(unit->type);
    if (plan == nullptr || plan->type != PLAN_DEFENSIVE || u_speed(unit->type) <= 0
        || u >= counts.offensive.size() || u >= counts.defensive.size())
        return false;
    const int offense = counts.offensive[u], defense = counts.defensive[u];
    if (offense / 3 >= defense)
        return false;
    const a_goal *goal = plan->goal;
    if (goal != nullptr && (goal->type == GOAL_OCCUPY || goal->type == GOAL_CELL_IS_OCCUPIED))
        return false;
    // The draw comes last, so that only a unit every other test picked
    // draws.
    if (xrandom(257) % 2 == 0)
        return false;
    if (debugm_on())
        debugm_printf("%s%s one of too many on defense (%d off, %d def), replanning\n", prefix,
                      unit_desig(unit), offense, defense);
    net_force_replan(unit);
    return true;
}

void review_unit_plans(a_side *side)
{
    a_strategy *strategy = side_strategy(side);
    if (strategy == nullptr)
        return;
    const bool developing = game_class == gc_time && strategy->develop_status != nullptr
                            && strategy->develop_on != nullptr;
    if (developing)
        for (int u = 0; u < numutypes; ++u)
            review_development(side, strategy, u);
    count_review_plans(side, &general_counts);
    // Nothing in the review changes what the side sees.
    a_vicinity_memo boxes(side);
    for_units_taking_part(side, [&](a_unit *unit) {
        a_theater *was = unit->theater;
        if (developing && strategy->develop_status[unit->type] == develop_done)
            review_upgrade(side, strategy, unit);
        if (replan_if_goal_reached(side, unit, "Forced replan: ", &boxes))
            unit->theater = nullptr;
        review_area_known(unit);
        replan_if_too_many_defenders(unit, general_counts, "Forced replan: ");
        if (debugm_on()) {
            debugm_printf("%s currently assigned to %s", unit_desig(unit),
                          theater_name_or_none(unit->theater));
            if (unit->theater != was)
                debugm_printf(" (was %s)", theater_name_or_none(was));
            debugm_printf("\n");
        }
    });
}

void reset_review()
{
    a_review_counts empty;
    std::swap(general_counts, empty);
}
