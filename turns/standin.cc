// Stand-ins for turn execution, behind turns/run.h.
#include "turns/run.h"
#include "turns/run2.h"

#include "core/frontend.h"
#include "core/generic.h"
#include "core/lisp.h"
#include "core/tables.h"
#include "core/types.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

void kick_out_enemy_users(a_side *, int, int) {}

void update_cancarry_vector(a_side *) {}

void allocate_used_cells(a_unit *) {}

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

// Research, construction, people and advanced units; each is replaced by
// its process, and does nothing until then.
void run_research() {}

// Upkeep, hazards, losses and consumption; replaced by their processes.
