// Stand-ins for the goal code and the machine players, behind ai/ai.h.
#include "ai/ai.h"
#include "ai/mplayer.h"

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

// Replaced by the registry of machine-player types, their dispatchers and
// driver, the replanning checks, the roles, the build choice and the tests
// of blocked movement.
a_ai_op *aitypes = nullptr;
int numaitypes = 0;
int local_ai_count = -1;
int game_class = 0;
int bhw_max = 0;
void register_iplayer(a_ai_op *) {}
const char *ai_type_name(int) { return nullptr; }
const char *ai_type_help(int) { return nullptr; }
void call_init_turn(a_side *) {}
void call_decide_plan(a_side *, a_unit *) {}
void call_react_to_task_result(a_side *, a_unit *, a_task *, int) {}
int call_adjust_plan(a_side *, a_unit *) { return 0; }
void call_finish_movement(a_side *) {}
const char *ai_at_desig(a_side *, int, int) { return nullptr; }
int run_local_ai(int, int) { return 0; }
void try_to_draw(a_side *, int, const char *) {}
void give_up(a_side *, const char *) {}
int find_game_class() { return 0; }
void update_unit_plans(a_side *) {}
void update_unit_plans_randomly(a_side *) {}
void review_unit_after_decision(a_side *, a_unit *) {}
int ai_go_after_victim(a_unit *, int, int) { return 0; }
void choose_random_research(a_side *) {}
int need_this_type_to_collect(a_side *, int, int) { return 0; }
void assign_to_collection(a_side *, a_unit *, int) {}
void assign_to_colonize(a_side *, a_unit *) {}
void assign_to_defense(a_side *, a_unit *) {}
void assign_to_defend_unit(a_unit *, a_unit *) {}
void assign_to_exploration(a_side *, a_unit *) {}
void assign_explorer_to_theater(a_side *, a_unit *, a_theater *) {}
void assign_to_offense(a_side *, a_unit *) {}
void assign_to_explorer_construction(a_side *, a_unit *) {}
void assign_to_offense_support(a_side *, a_unit *) {}
void assign_to_colonization_support(a_side *, a_unit *) {}
void assign_to_defense_support(a_side *, a_unit *) {}

// Replaced by the general machine player's theaters, reviews and decisions.
void review_unit_plans(a_side *) {}
void mplayer_decide_plan(a_side *, a_unit *) {}
int mplayer_adjust_plan(a_side *, a_unit *) { return 1; }
void mplayer_react_to_task_result(a_side *, a_unit *, a_task *, int) {}
void mplayer_finish_movement(a_side *) {}
