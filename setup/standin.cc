// Stand-ins for game setup, behind setup/init.h.
#include "setup/init.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/generic.h"
#include "core/lisp.h"
#include "core/types.h"
#include "core/util.h"
#include "core/tables.h"
#include "ai/ai.h"
#include "gdl/read.h"
#include "plans/plan.h"
#include "plans/plans.h"
#include "world/world.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/history.h"
#include "world/score.h"
#include "rules/actions.h"
#include "gdl/write.h"
#include "turns/run.h"
#include "turns/run2.h"
#include "setup/mknames.h"
#include "setup/mkrivers.h"
#include "setup/mkroads.h"
#include "setup/mkterr.h"
#include "setup/mkunits.h"
#include "text/nlang.h"

// Replaced by the synthesis methods' own default list when game setup is
// built.
void default_synthesis_methods() { set_g_synth_methods(lispnil); }

// Replaced by the final initialisation: only the world, the scores, the
// run's bounds and the history are made ready.
void final_init()
{
    init_scores();
    final_init_world();
    init_run();
    start_history();
}

int already_seen_chance(a_side *side, a_unit *unit)
{
    bool independent = unit->side == nullptr || unit->side == indepside;
    int16_t *chances = side == nullptr ? nullptr
                       : independent   ? side->already_seen_independent
                                       : side->already_seen;
    if (chances != nullptr && chances[unit->type] >= 0)
        return chances[unit->type];
    return independent ? u_already_seen_indep(unit->type) : u_already_seen(unit->type);
}

// Replaced by the terrain synthesis.
int make_fractal_terrain(int, int) { return 0; }
int make_random_terrain(int, int) { return 0; }
int make_earthlike_terrain(int, int) { return 0; }
int make_maze_terrain(int, int) { return 0; }
int name_geographical_features(int, int) { return 0; }
void add_edge_terrain() {}

// Replaced by the unit synthesis.
int make_countries(int, int) { return 0; }
int make_independent_units(int, int) { return 0; }

// Replaced by the rivers and the roads.
int make_rivers(int, int) { return 0; }
int make_roads(int, int) { return 0; }

// Replaced by game setup's own.
void init_supply(a_unit *unit)
{
    if (unit->supply == nullptr)
        return;
    for (int m = 0; m < nummtypes; ++m)
        unit->supply[m] = static_cast<int16_t>(
            std::min(um_initial(unit->type, m), um_storage_x(unit->type, m)));
}

// Replaced by game setup's own, which also names the side.
a_side *make_up_a_side()
{
    if (numsides >= g_sides_max())
        return nullptr;
    a_side *side = create_side();
    if (side != nullptr && side_defaults != nullptr)
        fill_in_side(side, side_defaults, 0);
    return side;
}

// Replaced by the synthesis driver.
void run_synth_methods() {}

// Replaced by the synthesis driver's table, whose rows count their uses;
// until then the methods are known by name and none has run.
int get_synth_method_uses(int keyword, int *calls, int *runs)
{
    static const int methods[] = {
        K_MAKE_FRACTAL_PERCENTILE_TERRAIN, K_MAKE_RANDOM_TERRAIN, K_MAKE_EARTHLIKE_TERRAIN,
        K_MAKE_MAZE_TERRAIN, K_MAKE_RIVERS, K_MAKE_COUNTRIES, K_MAKE_INDEPENDENT_UNITS,
        K_MAKE_INITIAL_MATERIALS, K_NAME_UNITS_RANDOMLY, K_NAME_GEOGRAPHICAL_FEATURES,
        K_MAKE_ROADS, K_MAKE_WEATHER, K_MAKE_RANDOM_DATE,
    };
    for (int method : methods) {
        if (method == keyword) {
            *calls = *runs = 0;
            return 1;
        }
    }
    return 0;
}

// Replaced by the players' set-up: no trial rows are made yet.
void make_trial_assignments() {}

// Replaced by the players' set-up.
int indepside_needed() { return 0; }
