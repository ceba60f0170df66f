// The player for independent units: a reduced machine player that keeps no
// strategy of its own (its side's record stays zero-filled), reviews its
// units' plans each turn and gives every unit a role by a simpler rule
// than the general player's.
#pragma once

struct a_side;
struct a_task;
struct a_unit;

// Gives the side the zero-filled record that marks it as run here.
void iplayer_init(a_side *side);
void iplayer_init_turn(a_side *side);
void iplayer_review_plans(a_side *side);
void iplayer_decide_plan(a_side *side, a_unit *unit);
// Always 1: the adjustment pass over a side's units goes on.
int iplayer_adjust_plan(a_side *side, a_unit *unit);
void iplayer_react_to_task_result(a_side *side, a_unit *unit, a_task *task, int outcome);
// The independents' review counts as at process start.
void reset_iplayer();
