// Unit plans: the plan record and the plan types.  The types are the rows
// of plan.def; their codes, names and count are made from the rows.
#pragma once

#include <cstdint>

#include "plans/task.h"
#include "rules/actions.h"

struct a_goal;
struct a_unit;

// Plan types, one per row of plan.def; positions in plantypenames.
enum a_plantype {
#define DEF_PLAN(code, name) code,
#include "plans/plan.def"
#undef DEF_PLAN
};

// Number of plan types, one per row.
constexpr int NUMPLANTYPES = 0
#define DEF_PLAN(code, name) +1
#include "plans/plan.def"
#undef DEF_PLAN
    ;

// The plan type names by plan type, then a null entry.
extern const char *const plantypenames[NUMPLANTYPES + 1];

// How a unit that can act behaves when nobody commands it.
struct a_plan {
    int32_t type;               // a_plantype
    int16_t creation_turn;
    int16_t initial_turn;
    int16_t final_turn;
    int16_t asleep;
    int16_t reserve;
    int16_t delayed;
    int16_t waitingfortasks;
    int16_t aicontrol;
    int16_t supply_alarm;
    int16_t supply_is_low;
    int16_t wait_transport;
    a_goal *goal;               // main goal
    a_goal *formation;          // keep-formation goal
    a_task *tasks;              // the agenda; the first task is current
    a_unit *leader;             // unit this one keeps formation with
    a_action last_action;
    int16_t last_action_result;
    a_task last_task;
    int32_t last_task_outcome;  // a_taskoutcome
    int16_t execs_this_turn;
};

// A new zero-filled plan record.  Records are held until release_plan gives
// one back, or release_all_plans (the plans' reset) every one still held,
// each with the goals it holds.
a_plan *allocate_plan();
void release_plan(a_plan *plan);
void release_all_plans();
