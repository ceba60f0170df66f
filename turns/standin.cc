// Stand-ins for turn execution, behind turns/run.h.
#include "turns/run.h"

#include "world/side.h"

// The plainest part of ending a side's turn: the side is finished.
void finish_turn(a_side *side)
{
    if (side != nullptr)
        side->finishedturn = 1;
}

void kick_out_enemy_users(a_side *, int, int) {}

void update_cancarry_vector(a_side *) {}
