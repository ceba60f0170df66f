// Stand-ins for the goal code and the machine players, behind ai/ai.h.
#include "ai/ai.h"
#include "ai/mplayer.h"

#include <cstdio>
#include <cstdlib>

#include "core/rows.h"
#include "core/types.h"
#include "core/util.h"

// Replaced by the machine players' ai_init_shared.
void ai_init_shared() {}

// The machine players themselves, until they are built: each fills its
// row's name and help, and an init that gives the side an empty strategy
// record; every other operation is left null, so the dispatchers do
// nothing for them.
namespace {

void give_empty_strategy(a_side *side)
{
    if (side != nullptr && side->ai == nullptr)
        side->ai = static_cast<a_ai *>(calloc(1, sizeof(a_strategy)));
}

void register_from_row(a_ai_op *op, const char *name)
{
    const int row = find_row<aitype_rows>(name);
    if (row < 0)
        return;
    op->name = aitype_rows[row].name;
    op->help = aitype_rows[row].help;
    op->init = give_empty_strategy;
}

}  // namespace

void register_iplayer(a_ai_op *op) { register_from_row(op, "iplayer"); }

// Replaced by the replanning checks, the roles, the build choice and the
// tests of blocked movement.
int bhw_max = 0;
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
int preferred_build_type(a_side *, a_unit *, int) { return -1; }
int build_depot_for_self(a_side *, a_unit *) { return 0; }
int can_develop_on(int, int) { return 0; }
int needs_develop(a_side *, int) { return 0; }
int assign_to_develop_on(a_side *, a_unit *, int) { return 0; }
int desired_direction_impassable(a_unit *, int, int) { return 0; }
int could_be_ferried(a_unit *, int, int) { return 0; }
int blocked_by_enemy(a_unit *, int, int, int) { return 0; }
int attack_blockage(a_side *, a_unit *, int, int, int) { return 0; }
int accelerator(int, int) { return 0; }
int accelerable(int) { return 0; }

// Replaced by the general machine player's theaters, reviews and decisions.
void review_unit_plans(a_side *) {}
void mplayer_decide_plan(a_side *, a_unit *) {}
int mplayer_adjust_plan(a_side *, a_unit *) { return 1; }
void mplayer_react_to_task_result(a_side *, a_unit *, a_task *, int) {}
void mplayer_finish_movement(a_side *) {}
