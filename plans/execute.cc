// One step of a unit's plan.  Each plan type has its own step: look after
// supplies and damage, run the agenda, follow the main goal, hunt for
// victims, explore, colonise or build; a step that finds nothing to do
// hands the unit back to its machine player by forcing a replan.
#include <algorithm>
#include <cstring>

#include "ai/ai.h"
#include "ai/aiutil.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/task.h"
#include "rules/capture.h"
#include "rules/rules.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

// Steps run in one turn beyond which the unit goes into reserve.
constexpr int max_execs_per_turn = 1000;

bool debugging() { return DebugM && dmfp != nullptr; }

// If draws run from 0 to 256, 128 of the 257 are odd, so true comes up just under half the time.
bool coin_flip() { return (xrandom(257) & 1) != 0; }

bool mobile(const a_unit *unit) { return u_speed(unit->type) > 0; }

// An empty agenda gives -1, so callers can compare the result with a task type without testing for
// null first.
int first_task_type(const a_plan *plan) { return plan->tasks != nullptr ? plan->tasks->type : -1; }

// Lets a caller see what a leading move is for: an agenda of TASK_MOVE_TO then TASK_RESUPPLY
// counts as resupplying. With fewer than two tasks the result is -1.
int second_task_type(const a_plan *plan)
{
    return plan->tasks != nullptr && plan->tasks->next != nullptr ? plan->tasks->next->type : -1;
}

// Runs the current task, or when there is none hands the unit back to its
// machine player; what names the plan type in the debug line.
void finish_step(a_unit *unit, const char *what)
{
    // Callers set a task and then come here, so a task chosen in this step also starts in this
    // step. Only an agenda that is still empty leads to a replan.
    if (unit->plan->tasks != nullptr) {
        execute_task(unit);
        return;
    }
    force_replan(unit);
    if (debugging())
        debugm_printf("%s found nothing to do %s, replanning.\n", unit_desig(unit), what);
}

// The goals of being at a cell or inside a unit, which several plan types
// share: a task toward the cell or the unit.  False for other goals.
bool went_for_place_goal(a_unit *unit, const a_goal *goal)
{
    // True means the goal was of a kind handled here, not that a task was set. A unit already on
    // the cell gets no task, and a caller that ends in finish_step then replans if the agenda is
    // empty.
    if (goal->type == GOAL_CELL_IS_OCCUPIED) {
        const int x = goal->args[0], y = goal->args[1];
        if (unit->x != x || unit->y != y)
            set_move_to_task(unit, x, y, 0);
        return true;
    }
    if (goal->type == GOAL_OCCUPY) {
        a_unit *target = find_unit(goal->args[0]);
        // A target that is gone, out of play or already carrying the unit sets no task, yet the
        // goal still counts as handled.
        if (target != nullptr && in_play(target) && target != unit->transport)
            set_occupy_task(unit, target);
        return true;
    }
    return false;
}

// A cell within dist of (x, y) in place of (x, y), when one is found.
void scatter_near(int dist, int *x, int *y)
{
    // The copies start at the given cell and are written back only on success, so a failed search
    // leaves the caller's coordinates as they were.
    int nx = *x, ny = *y;
    if (random_point_near(*x, *y, dist, &nx, &ny)) {
        *x = nx;
        *y = ny;
    }
}

// The Exploratory step has already run a task, replanned or otherwise ended the turn's step, so a
// caller that gets VICINITY_EXPLORED must return without calling finish_step, or the unit would
// act twice. VICINITY_DONE promises nothing about a task having been set.
enum vicinity_result { VICINITY_DONE, VICINITY_EXPLORED };

// The vicinity-is-held goal of an Offensive (offensive true) or Defensive
// unit.  VICINITY_EXPLORED when the Exploratory step ran in place of the
// rest of the caller's step.
vicinity_result hold_vicinity(a_unit *unit, const a_goal *goal, bool offensive)
{
    int x = goal->args[0], y = goal->args[1];
    const int w = goal->args[2], h = goal->args[3];
    // The larger side serves as a radius around the goal cell. With w 6 and h 10, m is 10: a unit
    // 11 cells away heads for a cell picked within 3 of the centre, and its move task gets 5 as
    // its last argument.
    const int m = std::max(w, h);
    if (distance(unit->x, unit->y, x, y) > m) {
        scatter_near(w / 2, &x, &y);
        if (debugging())
            debugm_printf(offensive ? "%s to go on offensive to %d,%d\n"
                                    : "%s to go on defensive to %d,%d\n",
                          unit_desig(unit), x, y);
        set_move_to_task(unit, x, y, m / 2);
        // A carrier that can move is given the same destination, after scattering, so that it and
        // its occupant do not head for different cells. One without a plan has no agenda to put
        // the task on.
        a_unit *transport = unit->transport;
        if (transport != nullptr && u_speed(transport->type) > 0 && transport->plan != nullptr)
            set_move_to_task(transport, x, y, m / 2);
        return VICINITY_DONE;
    }
    // The hunt reaches m cells, or about half the time twice that: 10 or 20 for an m of 10. The
    // doubling is done in 64 bits and saturated so that a huge goal size cannot overflow.
    int r = m;
    if (probability(50))
        r = saturated<int>(int64_t{r} * 2);
    // From here the first call that succeeds ends the search: occupants' wishes come before
    // victims, and victims before building a base, which is tried only about one time in five.
    if (follow_occupant_wishes(unit))
        return VICINITY_DONE;
    if (ai_go_after_victim(unit, r, 0))
        return VICINITY_DONE;
    if (probability(20) && build_base_for_self(unit))
        return VICINITY_DONE;
    // The Exploratory step reads the same goal and treats a vicinity to hold like one to know, so
    // it may search the area or even clear the goal. Code below this block runs only when
    // everything is seen.
    if (!g_see_all()) {
        if (debugging())
            debugm_printf("%s will explore instead\n", unit_desig(unit));
        execute_exploratory_plan(unit);
        return VICINITY_EXPLORED;
    }
    // A Defensive unit stays where it is instead, possibly with no task at all.
    if (offensive) {
        if (debugging())
            debugm_printf("%s to walk randomly\n", unit_desig(unit));
        walk_randomly(unit);
    }
    return VICINITY_DONE;
}

// The three checks before a combat unit's step; true when one took it.
bool looked_after_itself(a_unit *unit, bool ammo)
{
    // Supplies come first, then ammunition, then repair. The first check that acts ends the
    // caller's step, so the later ones wait for another step.
    if (check_low_supplies(unit))
        return true;
    if (ammo && check_low_ammo(unit))
        return true;
    return check_repair_needed(unit) != 0;
}

bool is_attack_task(int type) { return type == TASK_HIT_UNIT || type == TASK_HIT_POS || type == TASK_CAPTURE; }

bool main_module_is_intro()
{
    if (mainmodule == nullptr)
        return false;
    const char *name = mainmodule->name;
    const char *original = mainmodule->original_module;
    return (name != nullptr && std::strcmp(name, "intro") == 0)
           || (original != nullptr && std::strcmp(original, "intro") == 0);
}

bool is_town_type(int u)
{
    const char *name = u_type_name(u);
    return name != nullptr && (std::strcmp(name, "city") == 0 || std::strcmp(name, "town") == 0);
}

// A successful search sets the move task itself, so the random walk must not follow it and replace
// that task.
void walk_unless_cell_found(a_unit *unit, int range)
{
    if (search_for_exploration_cell(unit, range))
        return;
    if (debugging())
        debugm_printf("%s to walk randomly\n", unit_desig(unit));
    walk_randomly(unit);
}

// The lost target of a failed hit task is looked for near where it was.
void look_for_lost_target(a_unit *unit)
{
    a_plan *plan = unit->plan;
    const a_task last = plan->last_task;
    if (plan->last_task_outcome != TASK_FAILED || last.type != TASK_HIT_UNIT || last.args[2] == -1)
        return;
    // The lookups below are handed a pointer to this copy, so whatever they do to it, last still
    // holds the failed task's own arguments for the comparison and the new task.
    a_task probe = last;
    if (target_visible(unit, &probe))
        return;
    if (debugging())
        debugm_printf("%s hit target has disappeared, looking for it; ", unit_desig(unit));
    int x = 0, y = 0;
    if (!find_alternate_hit_target(unit, &probe, &x, &y)) {
        if (debugging())
            debugm_printf(" not found\n");
        return;
    }
    // If the failed task still heads the agenda with the same four arguments, it is dropped first.
    // Otherwise the new task would be pushed on top of it and the unit would go back to the old
    // position afterwards.
    a_task *first = plan->tasks;
    if (first != nullptr && first->type == last.type
        && std::equal(first->args, first->args + 4, last.args))
        pop_task(plan);
    push_hit_unit_task(unit, x, y, last.args[2], last.args[3]);
    if (debugging())
        debugm_printf(" found at %d,%d\n", x, y);
}

}  // namespace

// Returns 0 when no step is run: no plan, not in play or incomplete, asleep, or already in
// reserve. Returns 1 when a step was counted, even an empty PLAN_NONE one, or when the unit has
// just been put into reserve.
int execute_plan(a_unit *unit)
{
    if (unit == nullptr || unit->plan == nullptr)
        return 0;
    if (!in_play(unit) || !completed(unit)) {
        if (debugging())
            debugm_printf("%s shouldn't be planning yet\n", unit_desig(unit));
        return 0;
    }
    a_plan *plan = unit->plan;
    if (debugging())
        debugm_printf("%s using plan %s\n", unit_desig(unit), plan_desig(plan));
    if (plan->asleep || plan->reserve)
        return 0;
    // The count goes up after each step, so a count of 1000 still lets a step run and 1001 does
    // not. This bounds a unit that keeps replanning without using up its turn.
    if (plan->execs_this_turn > max_execs_per_turn) {
        if (debugging())
            debugm_printf("%s executed plan 1000 times this turn, going into reserve\n",
                          unit_desig(unit));
        plan->reserve = 1;
        return 1;
    }
    switch (plan->type) {
    case PLAN_NONE:
        break;
    case PLAN_PASSIVE:
        execute_passive_plan(unit);
        break;
    case PLAN_DEFENSIVE:
        execute_defensive_plan(unit);
        break;
    case PLAN_EXPLORATORY:
        execute_exploratory_plan(unit);
        break;
    case PLAN_OFFENSIVE:
        execute_offensive_plan(unit);
        break;
    case PLAN_COLONIZING:
        execute_colonizing_plan(unit);
        break;
    case PLAN_IMPROVING:
        execute_improving_plan(unit);
        break;
    case PLAN_RANDOM:
        execute_random_plan(unit);
        break;
    default:
        case_panic("plan type", plan->type);
        break;
    }
    // The step may have ended the plan (a unit that disbanded, say).
    if (unit->plan != nullptr)
        unit->plan->execs_this_turn = saturated<int16_t>(int64_t{unit->plan->execs_this_turn} + 1);
    return 1;
}

void execute_passive_plan(a_unit *unit)
{
    a_plan *plan = unit->plan;
    // A passive step waits for tasks from outside, which would leave a unit run by a machine
    // player idle, so it is handed back for a new plan.
    if (plan->aicontrol && side_has_ai(unit->side)) {
        if (debugging())
            debugm_printf("Forced replan: %s is ai-controlled & passive.\n", unit_desig(unit));
        force_replan(unit);
        return;
    }
    // An introductory game's towns start building at once.
    if (g_turn() <= 1 && main_module_is_intro() && is_town_type(unit->type))
        push_build_task(unit, 0, 99, 0, 0);
    // The alarm is cleared as it is handled, so the agenda is wiped once per alarm and tasks given
    // afterwards survive, even while supplies stay low. A unit already on its way to resupply
    // keeps its agenda.
    if (plan->supply_is_low && plan->supply_alarm) {
        plan->supply_alarm = 0;
        const bool resupplying =
            first_task_type(plan) == TASK_RESUPPLY
            || (first_task_type(plan) == TASK_MOVE_TO && second_task_type(plan) == TASK_RESUPPLY);
        if (!resupplying) {
            clear_task_agenda(unit);
            set_waiting_for_tasks(unit, 1);
        }
    }
    // The tests run in order and stop at the first that holds: existing tasks, then a standing
    // order, then a place in the formation. The last two are relied on to provide the task that is
    // then executed.
    if (plan->tasks != nullptr
        || (unit->side != nullptr && unit->side->orders != nullptr && execute_standing_order(unit, 1))
        || (plan->formation != nullptr && move_into_formation(unit)))
        execute_task(unit);
    else
        set_waiting_for_tasks(unit, 1);
}

void execute_offensive_plan(a_unit *unit)
{
    if (looked_after_itself(unit, true))
        return;
    a_plan *plan = unit->plan;
    if (plan->tasks != nullptr) {
        // The lost target is looked for only after the task has run, because the test reads the
        // outcome recorded for the last task. A replacement hit task waits for the next step.
        execute_task(unit);
        look_for_lost_target(unit);
        return;
    }
    const int u = unit->type;
    // An immobile unit skips its goal, since these goals are pursued by moving, and goes on to the
    // branch below.
    if (plan->goal != nullptr && mobile(unit)) {
        const a_goal *goal = plan->goal;
        if (goal->type == GOAL_VICINITY_IS_HELD) {
            if (hold_vicinity(unit, goal, true) == VICINITY_EXPLORED)
                return;
        } else if (!went_for_place_goal(unit, goal) && debugging()) {
            debugm_printf("offensive unit has some goal\n");
        }
        finish_step(unit, "offensively");
        return;
    }
    if (!mobile(unit)) {
        // With no victim in reach, an immobile unit supports the offensive by building. A build
        // task pushed by plan_offense is started at once by finish_step.
        if (!ai_go_after_victim(unit, u_ai_tactical_range(u), 0))
            plan_offense(unit);
        finish_step(unit, "offensively");
        return;
    }
    // With a tactical range of 4, an operating range of 20 and 5 action points, r is min(12, 20) =
    // 12, and about half the time it drops to min(12, 10) = 10.
    int r = std::min(saturated<int>(int64_t{u_ai_tactical_range(u)} * 3), real_operating_range_best(unit));
    if (probability(50))
        r = std::min(r, saturated<int>(int64_t{u_acp(u)} * 2));
    if (!follow_occupant_wishes(unit) && !ai_go_after_victim(unit, r, 0) && !g_see_all()) {
        if (debugging())
            debugm_printf("%s will explore instead\n", unit_desig(unit));
        execute_exploratory_plan(unit);
        return;
    }
    finish_step(unit, "offensively");
}

void execute_defensive_plan(a_unit *unit)
{
    if (looked_after_itself(unit, true))
        return;
    a_plan *plan = unit->plan;
    if (plan->tasks != nullptr) {
        execute_task(unit);
        return;
    }
    const int u = unit->type;
    if (plan->goal != nullptr) {
        // A task set for the goal runs at the next step.
        const a_goal *goal = plan->goal;
        if (goal->type == GOAL_VICINITY_IS_HELD)
            hold_vicinity(unit, goal, false);
        else if (!went_for_place_goal(unit, goal) && debugging())
            debugm_printf("defensive unit has some goal\n");
        // There is no finish_step on this path, so a unit already holding its place keeps its plan
        // instead of replanning for want of a task.
        return;
    }
    if (can_attack(unit) || can_fire(unit) || could_capture_any(u)) {
        if (ai_go_after_victim(unit, u_ai_tactical_range(u), 0)) {
            execute_task(unit);
            return;
        }
        int x = unit->x, y = unit->y;
        // The odds are drawn only for a unit that can move, so about one idle step in ten shifts
        // it, to a cell no farther off than its type's action points.
        if (mobile(unit) && probability(10) && random_point_near(unit->x, unit->y, u_acp(u), &x, &y)) {
            if (debugging())
                debugm_printf("%s to shift defensive position to %d,%d\n", unit_desig(unit), x, y);
            set_move_to_task(unit, x, y, 0);
            execute_task(unit);
            return;
        }
    }
    finish_step(unit, "defensively");
}

void execute_colonizing_plan(a_unit *unit)
{
    if (check_low_supplies(unit) || check_repair_needed(unit))
        return;
    a_plan *plan = unit->plan;
    // An attack, or a move leading to one, is carried through before the site test below, which
    // could otherwise set a build task in the middle of it.
    if (is_attack_task(first_task_type(plan))
        || (first_task_type(plan) == TASK_MOVE_TO && is_attack_task(second_task_type(plan)))) {
        execute_task(unit);
        return;
    }
    // This runs before the agenda, so a colonizer that is still walking tests each cell it stops
    // at and settles at the first that fits. The type is validated before it is used, and another
    // unit after this one in the cell's list rules the cell out.
    if (plan->goal != nullptr && plan->goal->type == GOAL_FIND_SPOT_TO_BUILD) {
        const int t = plan->goal->args[0];
        if (is_unit_type(t) && good_colony_site(unit->x, unit->y)
            && check_create_at_action(unit, unit, t, unit->x, unit->y, 0) == H_ACTION_OK
            && unit->nexthere == nullptr) {
            set_build_task(unit, t, 1, 0, 0);
            if (debugging())
                debugm_printf("%s colonizing by building %s\n", unit_desig(unit), u_type_name(t));
        }
    }
    if (plan->tasks != nullptr) {
        execute_task(unit);
        return;
    }
    if (plan->goal != nullptr) {
        const a_goal *goal = plan->goal;
        if (goal->type == GOAL_FIND_SPOT_TO_BUILD) {
            // No site here, so the unit heads off in a random direction for 0 to 19 steps, and the
            // site test is repeated on its next steps.
            const int steps = xrandom(20);
            const int dir = xrandom(6);
            set_move_dir_task(unit, dir, steps);
        } else if (!went_for_place_goal(unit, goal) && debugging()) {
            debugm_printf("Colonizer %s has weird goal %s\n", unit_desig(unit), goal_desig(plan->goal));
        }
    } else if (!mobile(unit)) {
        plan_colonize(unit);
    } else if (debugging()) {
        debugm_printf("Colonizer %s has no goal\n", unit_desig(unit));
    }
    finish_step(unit, "colonizing");
}

void execute_exploratory_plan(a_unit *unit)
{
    // Nothing is unexplored when everything is seen.
    if (g_see_all()) {
        force_replan(unit);
        return;
    }
    if (check_low_supplies(unit) || check_repair_needed(unit))
        return;
    a_plan *plan = unit->plan;
    const int u = unit->type;
    // Only the first two tasks are looked at, enough to spot an attack behind a leading move. An
    // explorer already hunting is not diverted to another victim; one with other tasks may be, and
    // its new task then waits for the next step.
    const bool hunting = first_task_type(plan) == TASK_CAPTURE || first_task_type(plan) == TASK_HIT_UNIT
                         || second_task_type(plan) == TASK_CAPTURE
                         || second_task_type(plan) == TASK_HIT_UNIT;
    if (plan->tasks != nullptr && !hunting && ai_go_after_victim(unit, u_ai_tactical_range(u), 0))
        return;
    if (plan->tasks != nullptr) {
        execute_task(unit);
        return;
    }
    if (plan->goal != nullptr) {
        const a_goal *goal = plan->goal;
        switch (goal->type) {
        case GOAL_WORLD_IS_KNOWN:
            if (mobile(unit))
                walk_unless_cell_found(unit, area.maxdim);
            else
                plan_explorer(unit);
            break;
        case GOAL_VICINITY_IS_KNOWN:
        case GOAL_VICINITY_IS_HELD: {
            if (!mobile(unit)) {
                plan_explorer(unit);
                break;
            }
            int x = goal->args[0], y = goal->args[1];
            const int m = std::max(goal->args[2], goal->args[3]);
            if (distance(unit->x, unit->y, x, y) > m) {
                scatter_near(m / 2, &x, &y);
                if (debugging())
                    debugm_printf("%s to explore towards %d,%d\n", unit_desig(unit), x, y);
                set_move_to_task(unit, x, y, m / 2);
                break;
            }
            // The search reaches two cells past the vicinity's edge, so a goal of size 5 is
            // searched out to 7.
            if (search_for_exploration_cell(unit, saturated<int>(int64_t{m} + 2)))
                break;
            // Nothing is left to explore in reach. About half the time the goal is dropped so that
            // later steps are free of it, and the unit wanders either way. The local goal pointer
            // must not be read after the goal is cleared.
            if (coin_flip()) {
                if (debugging())
                    debugm_printf("%s clearing goal\n", unit_desig(unit));
                set_unit_main_goal(unit->side, unit, nullptr);
            }
            if (debugging())
                debugm_printf("%s to walk randomly\n", unit_desig(unit));
            walk_randomly(unit);
            break;
        }
        case GOAL_CELL_IS_OCCUPIED:
        case GOAL_OCCUPY:
            went_for_place_goal(unit, goal);
            break;
        default:
            if (debugging())
                debugm_printf("%s goal %s?\n", unit_desig(unit), goal_desig(plan->goal));
            break;
        }
    } else if (mobile(unit)) {
        // Without a goal the search covers only half the area's larger dimension, against all of
        // it for GOAL_WORLD_IS_KNOWN.
        walk_unless_cell_found(unit, area.maxdim / 2);
    } else {
        plan_explorer(unit);
    }
    finish_step(unit, "exploring");
}

void execute_improving_plan(a_unit *unit)
{
    // An empty agenda is left alone: unlike the other working plans, this one neither looks for
    // work nor replans.
    if (unit->plan->tasks != nullptr)
        execute_task(unit);
}
