#include "plans/task.h"

// The executors are filled in with the task execution code.
const a_taskdefn taskdefns[NUMTASKTYPES + 1] = {
    {"none", "None", "", nullptr},
    {"build", "Build", "uUnnxy", nullptr},
    {"capture", "Capture", "xyus", nullptr},
    {"collect", "Collect", "mxy", nullptr},
    {"develop", "Develop", "un", nullptr},
    {"disband", "Disband", "", nullptr},
    {"hit-pos", "Hit position", "xyz", nullptr},
    {"hit-unit", "Hit", "xyus", nullptr},
    {"move-dir", "Move dir", "dn", nullptr},
    {"move-to", "Move to", "xyznc", nullptr},
    {"occupy", "Occupy", "Uc", nullptr},
    {"pickup", "Pickup", "Uc", nullptr},
    {"produce", "Produce", "mnn", nullptr},
    {"repair", "Repair", "", nullptr},
    {"resupply", "Resupply", "mU", nullptr},
    {"sentry", "Sentry", "n", nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};
