// Stand-ins for turn execution, behind turns/run.h.
#include "turns/run.h"
#include "turns/run2.h"

#include "core/frontend.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

int any_people_side_changes = 0;

int people_surrender_chance(int, int, int) { return 0; }

// The plainest part of the change: the cell's people belong to the side.
void change_people_side_around(int x, int y, int, a_side *side)
{
    if (area.people_sides != nullptr && side != nullptr && inside_area(x, y)
        && people_side_at(x, y) != NOSIDE_CELL)
        set_people_side_at(x, y, side_number(side));
}

void update_cell_display_all_sides(int x, int y, int flags)
{
    for (a_side *side = sidelist; side != nullptr; side = side->next)
        if (side->ui != nullptr || side->remote_ui != nullptr)
            update_cell_display(side, x, y, flags);
}

void maybe_starve(a_unit *, int) {}

// The economy's sharing rule moves nothing until the economy is built.
void try_sharing(a_unit *, a_unit *, int) {}

// Research, construction, people and advanced units; each is replaced by
// its process, and does nothing until then.
void run_construction(a_unit *) {}
void run_people() {}
void run_advanced_units() {}
void run_economy() {}
void run_self_builds() {}
void run_environment_effects() {}
void run_people_side_changes() {}
void run_people_limits() {}

// Season, sun and weather; replaced by their processes.
void update_season_and_date() {}
void compute_sun_position(int) {}
void run_sun() {}
// Without seasons every type keeps its full points.
int season_acp_effect(int) { return 100; }
void run_environment() {}

// Upkeep, hazards, losses and consumption; replaced by their processes.
void run_hp_recovery() {}
void run_auto_repair() {}
void run_morale_recovery() {}
void run_auto_change_types() {}
void run_appearances() {}
void run_disappearances() {}
void run_accidents() {}
void run_attrition() {}
void run_revolts() {}
void run_surrenders() {}
void run_spies() {}
void run_lost_units() {}
void run_detonation_accidents() {}
void run_acp_forfeit() {}
void run_people_consumption() {}
void run_cell_consumption() {}
void run_unit_base_consumption() {}
void run_unit_starvation() {}
