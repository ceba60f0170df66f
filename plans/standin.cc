// Stand-ins for the plans and tasks, behind plans/plans.h.
#include "plans/plans.h"

#include <cctype>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "core/frontend.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/util.h"
#include "gdl/read.h"
#include "plans/plan.h"
#include "plans/task.h"
#include "text/nlang.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

namespace {

a_task *freetasks = nullptr;
// The blocks the tasks come from, given back whole by the reset.
std::vector<a_task *> task_blocks;
// The designator's buffer, made on first use.
char *taskbuf = nullptr;

}  // namespace

// Replaced by the task pool's create_task.
a_task *create_task(int type)
{
    if (freetasks == nullptr) {
        constexpr int block = 100;
        a_task *tasks = static_cast<a_task *>(xmalloc(sizeof(a_task) * block));
        task_blocks.push_back(tasks);
        for (int i = 0; i < block - 1; ++i)
            tasks[i].next = &tasks[i + 1];
        tasks[block - 1].next = nullptr;
        freetasks = tasks;
    }
    a_task *task = freetasks;
    freetasks = task->next;
    task->type = type;
    for (int &arg : task->args)
        arg = 0;
    task->execnum = 0;
    task->retrynum = 0;
    task->next = nullptr;
    return task;
}

// Replaced by the task texts' task_desig.
const char *task_desig(a_task *task)
{
    constexpr size_t size = 255;
    if (taskbuf == nullptr)
        taskbuf = static_cast<char *>(xmalloc(size));
    if (task == nullptr) {
        snprintf(taskbuf, size, "no task");
        return taskbuf;
    }
    bool known = task->type >= 0 && task->type < NUMTASKTYPES;
    const char *name = known ? taskdefns[task->type].name : "?";
    const char *letters = known ? taskdefns[task->type].argtypes : "";
    taskbuf[0] = '\0';
    tprintf(taskbuf, size, "{%s", name);
    for (int i = 0; letters[i] != '\0' && i < 6; ++i)
        tprintf(taskbuf, size, "%c%d", i == 0 ? ' ' : ',', task->args[i]);
    tprintf(taskbuf, size, " x %d", task->execnum);
    if (task->retrynum > 0)
        tprintf(taskbuf, size, " fail %d", task->retrynum);
    tprintf(taskbuf, size, "}");
    return taskbuf;
}

// Replaced by the supply planning's own: for now never.
int past_halfway_point(a_unit *) { return 0; }

// Replaced by the task constructors' set_disband_task.
void set_disband_task(a_unit *) {}

// Replaced by the task texts' parse_task.  Reads "nil" or "nothing" (no
// task: a cancel request) or a task keyword followed by up to as many
// decimal arguments as the type takes.
const char *parse_task(a_side *side, const char *text, a_task **task)
{
    if (task != nullptr)
        *task = nullptr;
    if (text == nullptr)
        return nullptr;
    std::string word;
    const char *rest = get_next_arg(text, word);
    if (word == "nil" || word == "nothing")
        return rest;
    int type = lookup_task_type(word.c_str());
    if (type < 0 || type >= NUMTASKTYPES) {
        notify(side, "Task type \"%s\" not recognized", word.c_str());
        return nullptr;
    }
    a_task *made = create_task(type);
    const char *letters = taskdefns[type].argtypes;
    for (int i = 0; i < 6 && letters[i] != '\0'; ++i) {
        const char *after = get_next_arg(rest, word);
        if (word.empty())
            break;
        size_t start = (word[0] == '-' || word[0] == '+') ? 1 : 0;
        bool numeric = word.size() > start;
        for (size_t j = start; j < word.size(); ++j)
            if (!isdigit(static_cast<unsigned char>(word[j])))
                numeric = false;
        if (!numeric) {
            notify(side, "Task argument \"%s\" not recognized", word.c_str());
            return nullptr;
        }
        made->args[i] = parse_decimal(word.c_str());
        rest = after;
    }
    if (task != nullptr)
        *task = made;
    return rest;
}

int taskexecs = 0;

// Replaced by the plan code's execute_plan.
int execute_plan(a_unit *) { return 0; }

// Replaced by the standing orders' own.
int execute_standing_order(a_unit *, int) { return 0; }

// Replaced by the formation code's own.
int move_into_formation(a_unit *) { return 0; }

// Replaced by the task execution: for now no task gets done.
int execute_task(a_unit *)
{
    ++taskexecs;
    return TASK_UNKNOWN;
}

// Replaced by the plan code's clear_task_agenda: the tasks go back to the
// free list.
int clear_task_agenda(a_unit *unit)
{
    if (unit == nullptr || unit->plan == nullptr)
        return 0;
    int n = 0;
    a_task *task = unit->plan->tasks;
    while (task != nullptr) {
        a_task *next = task->next;
        task->next = freetasks;
        freetasks = task;
        task = next;
        ++n;
    }
    unit->plan->tasks = nullptr;
    return n;
}

// Replaced by the task constructors' set_build_task: the agenda becomes
// the one build task (type, unit 0, none built, count, x, y).
void set_build_task(a_unit *unit, int u, int count, int x, int y)
{
    if (unit == nullptr || unit->plan == nullptr)
        return;
    clear_task_agenda(unit);
    a_task *task = create_task(TASK_BUILD);
    task->args[0] = u;
    task->args[3] = count;
    task->args[4] = x;
    task->args[5] = y;
    unit->plan->tasks = task;
}

// Replaced by the task constructors' resume_build_task.
void resume_build_task(a_unit *unit, a_unit *incomplete, int count, int x, int y)
{
    if (unit == nullptr || unit->plan == nullptr || incomplete == nullptr)
        return;
    set_build_task(unit, incomplete->type, count, x, y);
    unit->plan->tasks->args[1] = incomplete->id;
    unit->buildingdone = 0;
}

void reset_plans()
{
    taskexecs = 0;
    // Units still point at their plans and tasks; the units' own reset,
    // later, reads neither.
    release_all_plans();
    for (a_task *block : task_blocks)
        free(block);
    std::vector<a_task *>().swap(task_blocks);
    freetasks = nullptr;
    free(taskbuf);
    taskbuf = nullptr;
}

// Replaced by the tasks' own.
void init_tasks() {}
