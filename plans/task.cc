// The table of task types, made from the rows of task.def; the pool the
// task records come from; putting a task on a unit's agenda; the
// constructors of the tasks that plans, players and machine players give;
// and running the current task once, with what follows from its outcome.
#include "plans/task.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/frontend.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "plans/victim_index.h"
#include "rules/actions.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

const a_taskdefn taskdefns[NUMTASKTYPES + 1] = {
#define DEF_TASK(code, name, display_name, argtypes, exec) {name, display_name, argtypes, exec},
#include "plans/task.def"
#undef DEF_TASK
    {nullptr, nullptr, nullptr, nullptr},
};

a_task *freetasks = nullptr;

namespace {

// The blocks handed out so far; the reset gives them back whole.
// Never destroyed, so that what it owns stays reachable to the end of
// the process, where the leak checker looks.
std::vector<a_task *> &task_blocks = *new std::vector<a_task *>;

int agenda_length(const a_task *task)
{
    int n = 0;
    for (; task != nullptr; task = task->next)
        ++n;
    return n;
}

}  // namespace

// ---- The pool ----

void init_tasks() { refill_task_pool(); }

void refill_task_pool()
{
    auto *block = static_cast<a_task *>(xmalloc(sizeof(a_task) * TASK_BLOCK_SIZE));
    task_blocks.push_back(block);
    for (int i = 0; i < TASK_BLOCK_SIZE - 1; ++i)
        block[i].next = &block[i + 1];
    // Whatever was still free stays reachable behind the new block.
    block[TASK_BLOCK_SIZE - 1].next = freetasks;
    freetasks = block;
}

uint64_t strike_tasks_made = 0;

a_task *create_task(int type)
{
    if (type == TASK_HIT_UNIT || type == TASK_CAPTURE)
        ++strike_tasks_made;
    if (freetasks == nullptr)
        refill_task_pool();
    a_task *task = freetasks;
    freetasks = task->next;
    task->type = type;
    std::fill(std::begin(task->args), std::end(task->args), 0);
    task->execnum = 0;
    task->retrynum = 0;
    task->next = nullptr;
    if (type == TASK_HIT_UNIT || type == TASK_CAPTURE)
        note_strike(task, nullptr);
    return task;
}

a_task *clone_task(a_task *task)
{
    if (task == nullptr)
        return nullptr;
    a_task *copy = create_task(task->type);
    std::copy(std::begin(task->args), std::end(task->args), copy->args);
    return copy;
}

void free_task(a_task *task)
{
    if (task == nullptr)
        return;
    task->next = freetasks;
    freetasks = task;
}

void reset_plans()
{
    taskexecs = 0;
    strike_tasks_made = 0;
    // Units still point at their tasks; the units' own reset, later, reads
    // none.  The plan records have their own reset.
    for (a_task *block : task_blocks)
        free(block);
    std::vector<a_task *>().swap(task_blocks);
    freetasks = nullptr;
    reset_task_text();
}

// ---- The agenda ----

void add_task(a_unit *unit, int position, a_task *task)
{
    if (task == nullptr)
        return;
    if (unit != nullptr && unit->plan == nullptr && is_unit_type(unit->type) && !completed(unit))
        init_unit_plan(unit);
    if (unit == nullptr || !in_play(unit) || unit->plan == nullptr) {
        // The two designators use buffers of their own.
        run_warning("Trying to do %s task with bad %s", task_desig(task), unit_desig(unit));
        return;
    }
    a_plan *plan = unit->plan;
    const bool debugging = debugm_on();
    std::string line;
    if (debugging) {
        line = unit_desig(unit);
        line += " add task ";
        line += task_desig(task);
    }
    if (position == 99) {
        if (debugging)
            line += " (cleared " + std::to_string(agenda_length(plan->tasks)) + " existing tasks)";
        clear_task_agenda(unit);
    }
    if (debugging)
        debugm_printf("%s\n", line.c_str());
    if (task->type == TASK_HIT_UNIT || task->type == TASK_CAPTURE) {
        ++strike_tasks_made;
        note_strike(task, unit);
    }
    if (position == 0 || position == 99) {
        task->next = plan->tasks;
        plan->tasks = task;
    } else {
        run_error("can't do this yet");
    }
    plan->asleep = 0;
    plan->reserve = 0;
    set_waiting_for_tasks(unit, 0);
    update_unit_display(unit->side, unit, 0);
}

// ---- Constructors ----

namespace {

// A new task of the type with its first arguments in order; the rest stay 0.
a_task *task_with(int type, std::initializer_list<int32_t> args)
{
    a_task *task = create_task(type);
    std::copy(args.begin(), args.end(), task->args);
    return task;
}

constexpr int SET_POSITION = 99;
constexpr int PUSH_POSITION = 0;

// Material room left in the builder for m, never below 0.
int64_t room_for(const a_unit *builder, int m)
{
    return std::max<int64_t>(0, int64_t{um_storage_x(builder->type, m)} - builder->supply[m]);
}

// What the builder gets back from an unfinished unit it gives up.
void salvage_unfinished(a_unit *builder, const a_unit *old)
{
    if (g_salvage_unfinished_cps()) {
        builder->cp_stash = saturated<int16_t>(int64_t{builder->cp_stash} + old->cp);
        return;
    }
    if (!g_salvage_unfinished_materials() || builder->supply == nullptr)
        return;
    for (int m = 0; m < nummtypes; ++m) {
        int64_t on_creation = um_consumption_on_creation(old->type, m);
        if (on_creation > 0) {
            int64_t add = std::min(on_creation, room_for(builder, m));
            builder->supply[m] = saturated<int16_t>(builder->supply[m] + add);
        }
        int64_t per_cp = um_consumption_per_cp(old->type, m);
        if (per_cp > 0) {
            int64_t cps = std::max<int64_t>(0, int64_t{old->cp} - uu_creation_cp(builder->type, old->type));
            int64_t add = std::min(per_cp * cps, room_for(builder, m));
            builder->supply[m] = saturated<int16_t>(builder->supply[m] + add);
        }
    }
}

// set_build_task and push_build_task: an unfinished unit of the type that
// the current build task works on is kept; one of another type may be
// disbanded, with salvage, before the new task goes on.
void add_build_task(a_unit *unit, int position, int u, int run, int x, int y)
{
    if (unit != nullptr && unit->plan != nullptr && unit->plan->tasks != nullptr
        && unit->plan->tasks->type == TASK_BUILD) {
        a_unit *old = find_unit(unit->plan->tasks->args[1]);
        if (old != nullptr && is_unit_type(old->type) && !completed(old)) {
            if (old->type == u)
                return;
            if (side_can_disband(old->side, old) && g_disband_unfinished_units()) {
                salvage_unfinished(unit, old);
                kill_unit(old, H_UNIT_DISBANDED);
            }
        }
    }
    add_task(unit, position, create_build_task(unit, u, run, x, y));
    if (unit != nullptr)
        set_unit_buildingdone(unit->side, unit, 0);
}

}  // namespace

a_task *create_build_task(a_unit *, int u, int run, int x, int y)
{
    return task_with(TASK_BUILD, {u, 0, 0, run, x, y});
}

void set_build_task(a_unit *unit, int u, int run, int x, int y)
{
    add_build_task(unit, SET_POSITION, u, run, x, y);
}

void push_build_task(a_unit *unit, int u, int run, int x, int y)
{
    add_build_task(unit, PUSH_POSITION, u, run, x, y);
}

void resume_build_task(a_unit *unit, a_unit *incomplete, int run, int x, int y)
{
    if (unit == nullptr || incomplete == nullptr)
        return;
    set_build_task(unit, incomplete->type, run, x, y);
    if (unit->plan != nullptr && unit->plan->tasks != nullptr)
        unit->plan->tasks->args[1] = incomplete->id;
    set_unit_buildingdone(unit->side, unit, 0);
}

a_task *create_capture_task(a_unit *, int x, int y, int u, int s)
{
    return task_with(TASK_CAPTURE, {x, y, u, s});
}

void set_capture_task(a_unit *unit, int x, int y, int u, int s)
{
    add_task(unit, SET_POSITION, create_capture_task(unit, x, y, u, s));
}

a_task *create_collect_task(a_unit *, int m, int x, int y)
{
    return task_with(TASK_COLLECT, {m, x, y});
}

void set_collect_task(a_unit *unit, int m, int x, int y)
{
    add_task(unit, SET_POSITION, create_collect_task(unit, m, x, y));
}

a_task *create_disband_task(a_unit *) { return create_task(TASK_DISBAND); }

void set_disband_task(a_unit *unit)
{
    add_task(unit, SET_POSITION, create_disband_task(unit));
}

a_task *create_hit_unit_task(a_unit *, int x, int y, int u, int s)
{
    return task_with(TASK_HIT_UNIT, {x, y, u, s});
}

void set_hit_unit_task(a_unit *unit, int x, int y, int u, int s)
{
    add_task(unit, SET_POSITION, create_hit_unit_task(unit, x, y, u, s));
}

void push_hit_unit_task(a_unit *unit, int x, int y, int u, int s)
{
    add_task(unit, PUSH_POSITION, create_hit_unit_task(unit, x, y, u, s));
}

a_task *create_move_dir_task(a_unit *, int dir, int n)
{
    return task_with(TASK_MOVE_DIR, {dir, n});
}

void set_move_dir_task(a_unit *unit, int dir, int n)
{
    add_task(unit, SET_POSITION, create_move_dir_task(unit, dir, n));
}

a_task *create_move_to_task(a_unit *, int x, int y, int dist)
{
    if (!in_area(x, y)) {
        run_warning("move-to task with bad dest %d,%d, replacing", x, y);
        x = area.width / 2;
        y = area.height / 2;
    }
    return task_with(TASK_MOVE_TO, {x, y, 0, dist, 0});
}

void set_move_to_task(a_unit *unit, int x, int y, int dist)
{
    add_task(unit, SET_POSITION, create_move_to_task(unit, x, y, dist));
}

void push_move_to_task(a_unit *unit, int x, int y, int dist)
{
    add_task(unit, PUSH_POSITION, create_move_to_task(unit, x, y, dist));
}

a_task *create_occupy_task(a_unit *, a_unit *transport)
{
    return task_with(TASK_OCCUPY, {transport != nullptr ? transport->id : 0, 0});
}

void set_occupy_task(a_unit *unit, a_unit *transport)
{
    add_task(unit, SET_POSITION, create_occupy_task(unit, transport));
}

void push_occupy_task(a_unit *unit, a_unit *transport)
{
    add_task(unit, PUSH_POSITION, create_occupy_task(unit, transport));
}

a_task *create_pickup_task(a_unit *, a_unit *occ)
{
    return task_with(TASK_PICKUP, {occ != nullptr ? occ->id : 0});
}

void push_pickup_task(a_unit *unit, a_unit *occ)
{
    add_task(unit, PUSH_POSITION, create_pickup_task(unit, occ));
}

a_task *create_produce_task(a_unit *, int m, int n)
{
    return task_with(TASK_PRODUCE, {m, n});
}

void push_produce_task(a_unit *unit, int m, int n)
{
    add_task(unit, PUSH_POSITION, create_produce_task(unit, m, n));
}

a_task *create_repair_task(a_unit *) { return create_task(TASK_REPAIR); }

void set_repair_task(a_unit *unit)
{
    add_task(unit, SET_POSITION, create_repair_task(unit));
}

a_task *create_develop_task(a_unit *, int u, int techgoal)
{
    return task_with(TASK_DEVELOP, {u, techgoal});
}

void push_develop_task(a_unit *unit, int u, int techgoal)
{
    add_task(unit, PUSH_POSITION, create_develop_task(unit, u, techgoal));
}

a_task *create_resupply_task(a_unit *, int m)
{
    return task_with(TASK_RESUPPLY, {m, 0});
}

void set_resupply_task(a_unit *unit, int m)
{
    add_task(unit, SET_POSITION, create_resupply_task(unit, m));
}

a_task *create_sentry_task(a_unit *, int n)
{
    return task_with(TASK_SENTRY, {n});
}

void set_sentry_task(a_unit *unit, int n)
{
    add_task(unit, SET_POSITION, create_sentry_task(unit, n));
}

void push_sentry_task(a_unit *unit, int n)
{
    add_task(unit, PUSH_POSITION, create_sentry_task(unit, n));
}

// ---- Execution ----

int taskexecs = 0;

namespace {

// The 16-bit counters stop at their top: a wrapped count would make a
// long-lived task read as new.
void count_up(int16_t &n)
{
    if (n < INT16_MAX)
        ++n;
}

// A machine player has yet to look at the plan's last outcome, so the task
// waits.  Prepared actions and units whose actions cost no acp go on.
bool outcome_held(const a_unit *unit)
{
    const a_plan *plan = unit->plan;
    return plan->aicontrol && side_has_ai(unit->side) && task_outcome_holds(plan)
           && !(is_unit_type(unit->type) && u_acp_independent(unit->type));
}

}  // namespace

a_taskoutcome run_task(a_unit *unit, a_task *task)
{
    if (unit == nullptr || unit->hp <= 0 || task == nullptr)
        return TASK_UNKNOWN;
    if (debugm_on()) {
        std::string who = unit_desig(unit);
        debugm_printf("%s doing task %s\n", who.c_str(), task_desig(task));
    }
    // A type from a saved game or a packet may be anything; a row without
    // an executor cannot run either.
    if (task->type < 0 || task->type >= NUMTASKTYPES || taskdefns[task->type].exec == nullptr) {
        run_warning("Unknown task type %d", task->type);
        return TASK_FAILED;
    }
    count_up(task->execnum);
    return taskdefns[task->type].exec(unit, task);
}

int execute_task(a_unit *unit)
{
    if (unit == nullptr || unit->plan == nullptr) {
        run_error("???");
        return TASK_UNKNOWN;
    }
    if (outcome_held(unit))
        return unit->plan->last_task_outcome;
    a_task *task = unit->plan->tasks;
    if (task == nullptr)
        return TASK_UNKNOWN;
    ++taskexecs;
    const a_taskoutcome outcome = run_task(unit, task);
    a_plan *plan = unit->plan;
    // Nothing to record in a plan the executor took away.
    if (plan == nullptr)
        return outcome;
    const bool debugging = debugm_on();
    std::string line;
    if (debugging) {
        line = unit_desig(unit);
        line += " did task ";
        line += task_desig(task);
        line += ", ";
    }
    plan->last_task = *task;
    plan->last_task.next = nullptr;
    plan->last_task_outcome = outcome;
    switch (outcome) {
    case TASK_UNKNOWN:
        if (debugging)
            line += "???unknown outcome???";
        break;
    case TASK_FAILED: {
        count_up(task->retrynum);
        if (debugging)
            line += "failed try " + std::to_string(task->retrynum) + ", ";
        // The chance is drawn on every failure, before the count is looked at.
        const bool dropped = probability(g_ai_badtask_remove_chance()) != 0;
        if (dropped || task->retrynum >= g_ai_badtask_max_retries()) {
            pop_task(plan);
            if (debugging)
                line += "removed it";
            if (probability(g_ai_badtask_reserve_chance())) {
                plan->reserve = 1;
                if (debugging)
                    line += " and went into reserve";
            }
        } else if (debugging) {
            line += "will retry";
        }
        break;
    }
    case TASK_IS_INCOMPLETE:
        if (debugging)
            line += "incomplete";
        break;
    case TASK_PREPPED_ACTION:
        if (debugging) {
            line += "prepped action ";
            line += action_desig(unit->act != nullptr ? &unit->act->nextaction : nullptr);
        }
        break;
    case TASK_IS_COMPLETE:
        if (debugging)
            line += "completed after " + std::to_string(task->execnum) + " executions";
        pop_task(plan);
        break;
    }
    if (debugging)
        debugm_printf("%s\n", line.c_str());
    return outcome;
}
