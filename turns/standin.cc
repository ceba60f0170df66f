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

void kick_out_enemy_users(a_side *, int, int) {}

void update_cancarry_vector(a_side *) {}

void update_canresearch_vector(a_side *) {}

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

void allocate_used_cells(a_unit *) {}

void maybe_starve(a_unit *, int) {}

// The plainest reading of the build and develop flags: a type needs cp
// and a place on the side; tech thresholds and advances narrow it.
void update_canbuild_vector(a_side *side)
{
    if (side == nullptr || side->canbuild == nullptr || side->candevelop == nullptr)
        return;
    for (int u = 0; u < numutypes; ++u) {
        int build = 1, develop = 1;
        if (u_cp(u) == 0 || !type_allowed_on_side(u, side)) {
            build = develop = 0;
        } else if (u_tech_to_build(u) > 0) {
            int tech = side->tech != nullptr ? side->tech[u] : 0;
            if (tech < u_tech_to_own(u) || tech < u_tech_to_build(u))
                build = 0;
            if (tech >= u_tech_max(u))
                develop = 0;
        }
        if (numatypes > 0 && side->advances_done != nullptr) {
            int obsolete = u_obsolete(u);
            bool blocked = obsolete >= 0 && obsolete < numatypes
                           && side->advances_done[obsolete] == -2;
            for (int a = 0; a < numatypes && !blocked; ++a)
                if (ua_needed_to_build(u, a) != 0 && side->advances_done[a] != -2)
                    blocked = true;
            if (blocked)
                build = develop = 0;
        }
        side->canbuild[u] = static_cast<int16_t>(build);
        side->candevelop[u] = static_cast<int16_t>(develop);
    }
}

// The economy's sharing rule moves nothing until the economy is built.
void try_sharing(a_unit *, a_unit *, int) {}

// Research, construction, people and advanced units; each is replaced by
// its process, and does nothing until then.
void run_research() {}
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
