// Stand-ins for turn execution, behind turns/run.h.
#include "turns/run.h"

#include "core/types.h"
#include "world/side.h"
#include "world/unit.h"

// The plainest part of ending a side's turn: the side is finished.
void finish_turn(a_side *side)
{
    if (side != nullptr)
        side->finishedturn = 1;
}

void kick_out_enemy_users(a_side *, int, int) {}

void update_cancarry_vector(a_side *) {}

// The plainest reading of the points per turn: the type's "acp-per-turn".
void compute_acp(a_unit *unit)
{
    if (unit->act == nullptr)
        return;
    unit->act->initacp = unit->act->acp = static_cast<int16_t>(u_acp(unit->type));
}

// ---- Stand-ins of the economy, needed by unit completion ----
// (owned by the material rules; drop this block where they define them)

void try_sharing(a_unit *, a_unit *, int) {}
