// Stand-ins for the goal code and the machine players, behind ai/ai.h.
#include "ai/ai.h"

#include <cstdio>
#include <cstdlib>

#include "core/types.h"
#include "core/util.h"

// Replaced by the machine players' ai_save_state.
void ai_save_state(a_side *) {}

// Replaced by the machine players' ai_receive_message.
void ai_receive_message(a_side *, a_side *, const char *) {}

// Replaced by the machine players' ai_init_shared.
void ai_init_shared() {}

// Replaced by the machine players' ai_react_to_new_side.
void ai_react_to_new_side(a_side *, a_side *) {}

int need_ai_init_turn = 0;
int need_ai_planning = 0;
int need_ai_finish_movement = 0;
int need_ai_action_reaction = 0;
int need_ai_for_new_side = 0;
int latest_action_x = 0;
int latest_action_y = 0;

// Replaced by the machine players' own.
void init_ai_types() {}
