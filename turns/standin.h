// Turn-execution services used before the turn code is built.
#pragma once

struct a_side;

// Replaced by the turn code: ends the side's turn.
void finish_turn(a_side *side);
// Replaced by the used-cells code: frees a cell of enemy users.
void kick_out_enemy_users(a_side *side, int x, int y);
// Replaced by the research code: recomputes the side's carrying vector.
void update_cancarry_vector(a_side *side);
