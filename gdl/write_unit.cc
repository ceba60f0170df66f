// Writing the sections of a saved game that follow the sides: players,
// units with their action states and plans, tasks and goals, past units,
// the history log, namers and image families.
#include "gdl/write.h"

#include <cstring>

#include "ai/ai.h"
#include "core/util.h"
#include "plans/task.h"
#include "world/side.h"

void write_task(a_task *task)
{
    if (task->type < 0 || task->type >= NUMTASKTYPES) {
        run_warning("Bad task type %d while writing, skipping it", task->type);
        return;
    }
    const a_taskdefn &defn = taskdefns[task->type];
    space_form();
    start_form(defn.name);
    add_num_to_form(task->execnum);
    add_num_to_form(task->retrynum);
    int nargs = static_cast<int>(strlen(defn.argtypes));
    for (int i = 0; i < nargs && i < 6; ++i)
        add_num_to_form(task->args[i]);
    end_form();
}

void write_goal(a_goal *goal, const char *keyword)
{
    space_form();
    start_form(keyword);
    add_num_to_form(side_number(goal->side));
    add_num_to_form(goal->tf);
    bool known = goal->type >= 0 && goal->type < NUMGOALTYPES;
    const a_goaldefn *defn = known ? &goaldefns[goal->type] : nullptr;
    add_to_form(defn != nullptr ? defn->name : "no-goal");
    int nargs = defn != nullptr ? static_cast<int>(strlen(defn->argtypes)) : 0;
    for (int i = 0; i < nargs && i < 6; ++i)
        add_num_to_form(goal->args[i]);
    end_form();
}
