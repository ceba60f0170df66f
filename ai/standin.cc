// Stand-ins for the goal code and the machine players, behind ai/ai.h.
#include "ai/ai.h"

#include <cstdio>
#include <cstdlib>

#include "core/rows.h"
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

const an_aitype_row aitype_rows[NUMAITYPES + 1] = {
#define DEF_AITYPE(name, help) {name, help},
#include "ai/aitype.def"
#undef DEF_AITYPE
    {nullptr, nullptr},
};

// Replaced by the machine players' table of types, registered from the same
// rows.
int find_ai_type(const char *name) { return find_row<aitype_rows>(name) + 1; }

const char *next_ai_type_name(const char *name)
{
    int n = find_ai_type(name);
    return aitype_rows[n > 0 && n < NUMAITYPES ? n : 0].name;
}

// Replaced by the machine players' own.
void init_ai(a_side *) {}
void set_side_ai(a_side *, const char *) {}
