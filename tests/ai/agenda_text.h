// A unit's agenda as text, for the machine players' tests.
#ifndef PELKO_TESTS_AI_AGENDA_TEXT_H
#define PELKO_TESTS_AI_AGENDA_TEXT_H

#include <cstring>
#include <string>

#include "plans/plan.h"
#include "plans/task.h"
#include "world/unit.h"

// The agenda as "type args;" per task, the first task first.
inline std::string agenda_text(const a_unit *u)
{
    std::string out;
    for (a_task *t = u->plan->tasks; t != nullptr; t = t->next) {
        out += taskdefns[t->type].name;
        const int n = static_cast<int>(strlen(taskdefns[t->type].argtypes));
        for (int i = 0; i < n; ++i)
            out += " " + std::to_string(t->args[i]);
        out += ";";
    }
    return out;
}

#endif
