// Final initialisation: the last checks and computations before the
// players are bound to their sides, and the starting supplies of units.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ai/ai.h"
#include "core/generic.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "gdl/module.h"
#include "plans/plan.h"
#include "plans/task.h"
#include "setup/init.h"
#include "setup/mkterr.h"
#include "text/nlang.h"
#include "turns/run.h"
#include "world/history.h"
#include "world/score.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/view.h"
#include "world/world.h"

short *u_possible = nullptr;

namespace {

// Without a terrain layer the world becomes uniform terrain of type 0 with
// its edge; without sides the game cannot go on.
void check_terrain_and_sides()
{
    if (area.terrain == nullptr) {
        init_warning("No terrain defined, substituting type 0");
        allocate_area_terrain();
        if (area.terrain != nullptr) {
            for (int x = 0; x < area.width; ++x)
                for (int y = 0; y < area.height; ++y)
                    if (inside_area(x, y))
                        set_terrain_at(x, y, 0);
            add_edge_terrain();
        }
    }
    if (numtotsides <= 0)
        init_error("There are no player sides at all in this game");
    else if (numtotsides < numplayers)
        init_warning("Only made %d of the %d sides requested", numtotsides, numplayers);
}

// Every type of which a unit exists, then every type a possible type can
// create, until nothing changes.  The closure is the same whatever the
// order, so each type's row is read once, when it becomes possible.
void compute_possible_types()
{
    free(u_possible);
    u_possible = static_cast<short *>(xmalloc(std::max(1, int{numutypes}) * sizeof(short)));
    std::fill(u_possible, u_possible + numutypes, short{0});
    std::vector<int> to_read;
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next) {
        if (unit->type >= 0 && unit->type < numutypes && !u_possible[unit->type]) {
            u_possible[unit->type] = 1;
            to_read.push_back(unit->type);
        }
    }
    while (!to_read.empty()) {
        int i = to_read.back();
        to_read.pop_back();
        for (int j = 0; j < numutypes; ++j) {
            if (!u_possible[j] && uu_acp_to_create(i, j) > 0) {
                u_possible[j] = 1;
                to_read.push_back(j);
            }
        }
    }
}

// Units outside the area's interior that will not appear later are gone.
void remove_misplaced_units()
{
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        if (alive(unit) && !unit_kept_at_launch(unit))
            kill_unit(unit, -1);
    flush_dead_units();
}

// Only a new game, in which no side has a gain yet, counts its units as
// initial gains.
void count_initial_gains()
{
    for (a_side *side = sidelist; side != nullptr; side = side->next) {
        if (side->gain_counts == nullptr)
            continue;
        for (int i = 0; i < numutypes * num_gain_reasons; ++i)
            if (side->gain_counts[i] > 0)
                return;
    }
    for (a_unit *unit = unitlist; unit != nullptr; unit = unit->unitlist_next)
        count_gain(unit->side, unit->type, initial_gain);
}

}  // namespace

bool unit_kept_at_launch(const a_unit *unit)
{
    return inside_area(unit->x, unit->y) || (unit->extras != nullptr && unit->extras->appear >= 0);
}

void final_init()
{
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        init_doctrine(side);
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        init_self_unit(side);
    check_terrain_and_sides();
    compute_possible_types();
    remove_misplaced_units();
    count_initial_gains();
    init_all_views();
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        load_side_config(side);
    check_terrain_and_sides();
    create_game_help_nodes();
    init_scores();
    final_init_world();
    init_run();
    start_history();
    ai_init_shared();
    if (Debug || DebugG || DebugM)
        prealloc_debug();
    if (Debug && dfp != nullptr) {
        fprintf(dfp, "Record sizes: side %zu, unit %zu, plan %zu, task %zu, unit view %zu, "
                     "history event %zu, past unit %zu\n",
                sizeof(a_side), sizeof(a_unit), sizeof(a_plan), sizeof(a_task),
                sizeof(a_unit_view), sizeof(a_histevent), sizeof(a_pastunit));
    }
    if (Debug)
        report_malloc();
}

void init_supply(a_unit *unit)
{
    if (unit == nullptr || unit->supply == nullptr)
        return;
    for (int m = 0; m < nummtypes; ++m)
        unit->supply[m] = static_cast<int16_t>(
            std::min(um_initial(unit->type, m), um_storage_x(unit->type, m)));
}

void reset_final_init()
{
    free(u_possible);
    u_possible = nullptr;
}
