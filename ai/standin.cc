// Stand-ins for the goal code and the machine players, behind ai/ai.h.
#include "ai/ai.h"
#include "ai/mplayer.h"
#include "ai/mplayer_internal.h"

#include <cstdio>
#include <cstdlib>

#include "core/types.h"
#include "core/util.h"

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
    fill_ai_type_row(op, name);
    op->init = give_empty_strategy;
}

}  // namespace

void register_iplayer(a_ai_op *op) { register_from_row(op, "iplayer"); }

// Replaced by the general machine player's reviews and decisions for
// single units.
void review_unit_plans(a_side *) {}
void mplayer_decide_plan(a_side *, a_unit *) {}
int mplayer_adjust_plan(a_side *, a_unit *) { return 1; }

// Replaced by the decisions both players share.
void decide_unit_role(a_side *, a_unit *, bool) {}
int adjust_unit_plan(a_side *, a_unit *, bool) { return 1; }
