#include "ai/ai.h"

const a_goaldefn goaldefns[NUMGOALTYPES + 1] = {
    {"no-goal", "No goal", ""},
    {"won-game", "Won game", ""},
    {"lost-game", "Lost game", ""},
    {"world-is-known", "World is known", ""},
    {"vicinity-is-known", "Vicinity is known", "xywh"},
    {"positions-known", "Positions known", "S"},
    {"cell-is-occupied", "Cell is occupied", "xy"},
    {"occupy", "Occupy", "U"},
    {"find-spot-to-build", "Find spot to build", "u"},
    {"vicinity-is-held", "Vicinity is held", "xywh"},
    {"has-unit-type", "Has unit type", "un"},
    {"has-unit-type-near", "Has unit type near", "unxyr"},
    {"has-material-type", "Has material type", "mn"},
    {"keep-formation", "Keep formation", "Uxydf"},
    {nullptr, nullptr, nullptr},
};
