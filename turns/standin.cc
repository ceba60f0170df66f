// Stand-ins for turn execution, behind turns/run.h.
#include "turns/run.h"

void finish_turn(a_side *) {}

void kick_out_enemy_users(a_side *, int, int) {}

void update_cancarry_vector(a_side *) {}
