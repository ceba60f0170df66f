#include "turns/standin.h"

// Replaced by the turn code's finish_turn.
void finish_turn(a_side *) {}

// Replaced by the used-cells code's kick_out_enemy_users.
void kick_out_enemy_users(a_side *, int, int) {}

// Replaced by the research code's update_cancarry_vector.
void update_cancarry_vector(a_side *) {}
